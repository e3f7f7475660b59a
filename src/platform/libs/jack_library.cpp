/*
 * Resolves JACK's functions into one shared table, which jack() hands out without checking that a
 * load succeeded.
 */
#include "platform/libs/jack_library.h"

namespace platform::libs {
namespace {

JackLibrary table;

}  // namespace

const JackLibrary* jack_library(std::string& error) {
    return loaded_table(
        table, {KOLM_JACK_SONAME}, KOLM_JACK_PACKAGE,
        [](JackLibrary& table, Symbols& symbols) { KOLM_JACK_FUNCTIONS(KOLM_LIBRARY_RESOLVE) }, error);
}

const JackLibrary& jack() { return table; }

}  // namespace platform::libs
