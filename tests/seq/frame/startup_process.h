#pragma once
// Runs a built program as a child process and collects what it printed.

#include <string>
#include <vector>

namespace seq::frame::test {

struct ProcessResult {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string out;  // standard output and standard error together
};

struct ProcessSpec {
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> env;  // NAME=VALUE added to a clean environment
    std::string cwd;               // empty: the test's own
    bool remove_cwd = false;       // the child deletes its directory before exec
};

ProcessResult run_process(const ProcessSpec& spec);

}  // namespace seq::frame::test
