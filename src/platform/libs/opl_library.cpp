/*
 * Resolves the emulator functions into one shared table; a failed load is remembered, so later
 * calls repeat its error without retrying.
 */
#include "platform/libs/opl_library.h"

namespace platform::libs {
namespace {

OplLibrary table;

}  // namespace

const OplLibrary* opl_library(std::string& error) {
    return loaded_table(
        table, {KOLM_ADPLUG_SONAME}, KOLM_ADPLUG_PACKAGE,
        [](OplLibrary& table, Symbols& symbols) { KOLM_OPL_FUNCTIONS(KOLM_LIBRARY_RESOLVE) }, error);
}

const OplLibrary& opl_emulators() { return table; }

}  // namespace platform::libs
