/*
 * Turns the argument list into Options in a single pass and holds the usage text. It stops at the
 * first argument it cannot use and describes it in error; no file is opened or looked for here.
 */
#include "patchedit/frame/command_line.h"

namespace patchedit::frame {

const char* const USAGE =
    "HELP: kolpe [-t<debug_file>] [-c] [-l<load_file>] [-s<save_file>] <desc_file>\n"
    "  -t: create a verbose debug file in <debug_file>\n"
    "  -c: force compilation of <file> in <file>.KPE\n"
    "  -l: load file using @load variable\n"
    "  -s: save file using @save variable\n";

ParsedCommandLine parse_command_line(const std::vector<std::string>& args) {
    ParsedCommandLine r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" counts as a description name, and further names after the first are ignored.
        if (a.size() < 2 || a[0] != '-') {
            if (o.description.empty()) o.description = a;
            continue;
        }
        const char letter = a[1];
        std::string value = a.substr(2);
        auto take_value = [&]() -> bool {
            // Both "-lbank" and "-l bank" give "bank". The next argument is consumed whatever it
            // looks like, so "-l -c" names a file "-c".
            if (value.empty() && i + 1 < args.size()) value = args[++i];
            if (value.empty()) {
                r.error = std::string("option -") + letter + " needs a file name";
                return false;
            }
            return true;
        };
        switch (letter) {
        case 'h': o.help = true; break;
        case 'c': o.force_compile = true; break;
        case 'x': o.no_card = true; break;
        case 't':
        case 'w':
            if (!take_value()) return r;
            o.debug_file = value;
            // Run::go ends after the dump at level 1 and goes on to the editor at level 3.
            o.debug_level = letter == 't' ? 1 : 3;
            break;
        case 'l':
            if (!take_value()) return r;
            o.load_file = value;
            break;
        case 's':
            if (!take_value()) return r;
            o.save_file = value;
            break;
        default:
            r.error = "unknown option " + a;
            return r;
        }
    }
    return r;
}

}  // namespace patchedit::frame
