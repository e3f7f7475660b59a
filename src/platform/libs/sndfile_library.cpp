/*
 * Resolves libsndfile's functions into one shared table; concurrent first callers wait for a
 * single load, because loaded_table keeps its result in a static.
 */
#include "platform/libs/sndfile_library.h"

namespace platform::libs {
namespace {

SndfileLibrary table;

}  // namespace

const SndfileLibrary* sndfile_library(std::string& error) {
    return loaded_table(
        table, {KOLM_SNDFILE_SONAME}, KOLM_SNDFILE_PACKAGE,
        [](SndfileLibrary& table, Symbols& symbols) { KOLM_SNDFILE_FUNCTIONS(KOLM_LIBRARY_RESOLVE) }, error);
}

const SndfileLibrary& sndfile() { return table; }

}  // namespace platform::libs
