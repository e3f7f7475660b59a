#pragma once
// Where kolfm keeps a changed bank when it is ended from outside (SIGHUP,
// SIGTERM, SIGINT: platform/term/end_signals.h): beside the output file.

#include <string>

namespace fmedit {

// "bank.cmf" -> "bank.rescue.cmf", "x" -> "x.rescue.cmf".
std::string rescue_path(const std::string& output);

}  // namespace fmedit
