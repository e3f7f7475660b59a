#pragma once
// fmlist (CMF bank to text table) and fmbuild (text table to CMF bank) as
// functions of their arguments: what they write, the message for the user and
// the exit status. The programs in apps/ print the message.
//
//   fmlist <cmffile> <textfile> [-]   any third argument: array initialiser rows
//   fmbuild <textfile> <cmffile>
//
// Both check what they read before they write, and write their output
// atomically, so a failed or mistaken run never destroys a file: swapped
// arguments to fmlist find the text file is no CMF file and leave the bank
// alone. The status is 0 on success and 1 on any failure; -h (or --help)
// as the first argument prints the usage text with status 0.

#include <string>
#include <vector>

namespace tools::fmconv {

struct ToolResult {
    int status = 0;
    std::string message;  // for standard output, lines ending with "\n"
};

// The usage texts, also the answer to --help.
const char* fmlist_usage();
const char* fmbuild_usage();

// args: the arguments after the program name.
ToolResult run_fmlist(const std::vector<std::string>& args);
ToolResult run_fmbuild(const std::vector<std::string>& args);

}  // namespace tools::fmconv
