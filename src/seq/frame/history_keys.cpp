/*
 * Names a step, treating an empty or unchanged message as silence.
 */
#include "seq/frame/history_keys.h"

namespace seq::frame {

std::string step_name(const std::string& before, const std::string& after) {
    if (after.empty() || after == before) return "the last change";
    return after;
}

}  // namespace seq::frame
