#pragma once
// The debug file's dump of a compiled description: the editor with its pages,
// boxes and fields, the variables (GLOBAL, BUFFER, OUT, REQ and predefined
// elements) and the lists, each element followed by its links.

#include <string>

#include "patchedit/lang/description.h"

namespace patchedit::lang {

std::string dump_description(const Description& d);

// One item as the dump writes it ("+(&a,1)", "{c}", "41").
std::string dump_item(const Description& d, Index node);

}  // namespace patchedit::lang
