/*
 * Fills one process-wide table of ALSA function pointers; alsa() returns it unchecked, with null
 * members until a load resolves them.
 */
#include "platform/libs/alsa_library.h"

namespace platform::libs {
namespace {

AlsaLibrary table;

}  // namespace

const AlsaLibrary* alsa_library(std::string& error) {
    return loaded_table(
        table, {KOLM_ALSA_SONAME}, KOLM_ALSA_PACKAGE,
        [](AlsaLibrary& table, Symbols& symbols) { KOLM_ALSA_FUNCTIONS(KOLM_LIBRARY_RESOLVE) }, error);
}

const AlsaLibrary& alsa() { return table; }

}  // namespace platform::libs
