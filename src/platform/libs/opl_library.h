#pragma once
// The OPL emulators of AdPlug's library, loaded when first used (runtime_library.h).

extern "C" {
#include <adplug/fmopl.h>
#include <adplug/nukedopl.h>
}

#include <string>

#include "platform/libs/runtime_library.h"

namespace platform::libs {

struct OplLibrary {
#define KOLM_OPL_FUNCTIONS(X) \
    X(OPL3_WriteReg) X(OPL3_GenerateStream) X(OPL3_Reset) X(OPLWrite) X(YM3812UpdateOne) X(OPLCreate) X(OPLDestroy)
    KOLM_OPL_FUNCTIONS(KOLM_LIBRARY_MEMBER)
};

// Loads the library on the first call; null, with `error` set, when it
// cannot be loaded or lacks one of the functions.
const OplLibrary* opl_library(std::string& error);
// The table, for code that runs only once opl_library has succeeded.
const OplLibrary& opl_emulators();

}  // namespace platform::libs
