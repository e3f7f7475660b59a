#pragma once
// kolpe's command line: options anywhere, each "-" and one letter, a value
// written right after the letter (or, for -t -w -l -s, as the next argument);
// the first other argument is the description.

#include <optional>
#include <string>
#include <vector>

namespace patchedit::frame {

struct Options {
    bool help = false;
    std::string debug_file;   // -t or -w
    int debug_level = 0;      // 1 with -t, 3 with -w
    bool force_compile = false;  // -c
    std::string load_file;    // -l
    std::string save_file;    // -s
    bool no_card = false;     // -x
    std::string description;  // empty: none
};

struct ParsedCommandLine {
    Options options;
    std::string error;  // empty when the line was understood
};

ParsedCommandLine parse_command_line(const std::vector<std::string>& args);

extern const char* const USAGE;

}  // namespace patchedit::frame
