#pragma once
// kolfm's command line: kolfm [-h] [-x] [-vMF] [-i<infile>.CMF] [-o<outfile>.CMF]
//
// Options stand anywhere among the arguments and are found by their letter
// (lower case) after '-'; a file name or the two volume digits follow the
// letter directly. Arguments that are no option are ignored.

#include <optional>
#include <string>
#include <vector>

namespace fmedit {

struct MixerVolumes {
    int master = 5;  // 0..7
    int fm = 5;
};

struct KolfmOptions {
    bool help = false;
    bool simulate = false;                 // -x
    std::optional<MixerVolumes> volumes;   // -vMF
    std::string input;                     // -i: empty for none
    std::string output;                    // -o: empty for the default
    // Option arguments that were refused, for standard error ("-v9x: ...").
    std::vector<std::string> refused;

    // F2's file: -o, else the input file, else "NONAME.CMF".
    std::string output_file() const;
};

KolfmOptions parse_kolfm_options(const std::vector<std::string>& args);

// The -h text and the banner line.
std::string kolfm_help_text();
extern const char KOLFM_BANNER[];

}  // namespace fmedit
