#pragma once
// Change propagation: when an element V changes, the elements that depend on
// it (through its DependencyLinks) are recomputed, messages that depend on it
// are sent, and multiboxes it selects show their new sub-box.
//
// The reference prefix says when a dependent follows: "&" on every edit
// (flags bit 0) and on explicit commands (bit 1), "$" only on explicit
// commands, "#" like "&" but also sends the dependent message; "@" makes no
// link at all. The prefix of the dependent's own name says whether the
// change travels on from it, and "@" or "&" there stops sending further down
// (bit 2).
//
// A chain of links that comes back to an element still being recomputed is
// stopped there and reported as calculation error -6, instead of recursing
// for ever.

#include <functional>

#include "patchedit/lang/calculator.h"

namespace patchedit::lang {

enum PropagateFlag { PROPAGATE_EDITED = 1, PROPAGATE_COMMAND = 2, PROPAGATE_NO_SEND = 4 };
enum PropagateOutcome { PROPAGATE_SENT = 1, PROPAGATE_CHANGED = 2, PROPAGATE_MULTIBOX = 4 };

// Sends a message element; returns its status (1 good, negative an error).
using SendMessage = std::function<int(Index message)>;

inline constexpr int PROPAGATE_MAX_DEPTH = 256;

class Propagator {
public:
    Propagator(Calculator& calc, SendMessage send) : calc_(calc), send_(std::move(send)) {}

    // Propagates a change of v; returns PropagateOutcome bits.
    int propagate(Index v, int flags);

    // Evaluates every GLOBAL and message in creation order and sets the
    // multiboxes their selectors choose. Stops after the first evaluation
    // that does not end with status 1, and returns that status (1 when all did).
    int initial_computation();

    // Recomputes t through one link; true when t changed (or was sent).
    bool recompute(Index t, Index items);

private:
    Calculator& calc_;
    SendMessage send_;
    std::vector<Index> path_;
};

}  // namespace patchedit::lang
