#pragma once
// Runs a built program as a child for a test: a clean environment (only the
// variables given, plus PATH), standard input at its end, standard output and
// standard error collected together, a time limit, and optionally a signal
// sent after a while (how a test closes a window or shuts a machine down).

#include <string>
#include <vector>

namespace kolm_test {

struct ChildSpec {
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> env;  // NAME=VALUE on top of a clean environment
    std::string cwd;               // empty: the test's own
    int timeout_ms = 30000;        // then SIGKILL, and timed_out is set
    int signal_after_ms = 0;       // 0: never
    int signal = 0;                // sent at signal_after_ms, e.g. SIGTERM
    bool new_session = false;      // setsid(): no controlling terminal to find
    bool remove_cwd = false;       // the child deletes cwd (empty) before exec
};

struct ChildResult {
    int status = -1;  // exit status; -1 when it did not exit normally
    int signal = 0;   // the signal that ended it, if any
    bool timed_out = false;
    std::string out;  // standard output and standard error together
};

ChildResult run_child(const ChildSpec& spec);

}  // namespace kolm_test
