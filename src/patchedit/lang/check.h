#pragma once
// The invariants every part of kolpe relies on in a Description: every index
// names an object of the right kind, every array has the length its element
// declares, every expression is a tree of bounded depth. The compiler builds
// only sound descriptions; a compiled file is accepted only when it passes.

#include <string>

#include "patchedit/lang/description.h"

namespace patchedit::lang {

// Empty when sound, else what is wrong.
std::string check_description(const Description& d);

}  // namespace patchedit::lang
