/*
 * Reads the arguments in one pass into a KolfmOptions, where a later option replaces an earlier
 * one of the same letter. Bad volumes are collected as messages for the caller to print, and
 * parsing goes on.
 */
#include "fmedit/options.h"

namespace fmedit {

const char KOLFM_BANNER[] = "KOLMFM 1.0\n";

std::string KolfmOptions::output_file() const {
    if (!output.empty()) return output;
    if (!input.empty()) return input;
    return "NONAME.CMF";
}

KolfmOptions parse_kolfm_options(const std::vector<std::string>& args) {
    KolfmOptions o;
    for (const std::string& a : args) {
        // A lone "-" is skipped too, so a[1] and substr(2) below have their two characters.
        if (a.size() < 2 || a[0] != '-') continue;
        const std::string rest = a.substr(2);
        switch (a[1]) {
        case 'h': o.help = true; break;
        case 'x': o.simulate = true; break;
        case 'i':
            // A bare "-i" leaves an earlier file name standing.
            if (!rest.empty()) o.input = rest;
            break;
        case 'o':
            if (!rest.empty()) o.output = rest;
            break;
        case 'v':
            // Two digits 0..7; anything else would reach the mixer out of range.
            if (rest.size() >= 2 && rest[0] >= '0' && rest[0] <= '7' && rest[1] >= '0' && rest[1] <= '7')
                o.volumes = MixerVolumes{rest[0] - '0', rest[1] - '0'};
            else
                o.refused.push_back(a + ": two digits 0-7 expected (master and FM volume), ignored");
            break;
        default: break;
        }
    }
    return o;
}

std::string kolfm_help_text() {
    return std::string("HELP:\nkolfm [-h] [-x] [-vMF] [-i<infile>.CMF] [-o<outfile>.CMF]...\n"
                       " -h : display this help.\n"
                       " -x : don't use the SB card, just simulate.\n"
                       " -v : set SB master M(0-7) and FM F(0-7) volumes.\n\n") +
           KOLFM_BANNER;
}

}  // namespace fmedit
