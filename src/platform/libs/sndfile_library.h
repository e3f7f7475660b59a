#pragma once
// Libsndfile, for WAV files, loaded when first used (runtime_library.h).

#include <sndfile.h>

#include <string>

#include "platform/libs/runtime_library.h"

namespace platform::libs {

struct SndfileLibrary {
#define KOLM_SNDFILE_FUNCTIONS(X) \
    X(sf_close) X(sf_command) X(sf_error_number) X(sf_open) X(sf_strerror) X(sf_writef_short)
    KOLM_SNDFILE_FUNCTIONS(KOLM_LIBRARY_MEMBER)
};

// Loads the library on the first call; null, with `error` set, when it
// cannot be loaded or lacks one of the functions.
const SndfileLibrary* sndfile_library(std::string& error);
// The table, for code that runs only once sndfile_library has succeeded.
const SndfileLibrary& sndfile();

}  // namespace platform::libs
