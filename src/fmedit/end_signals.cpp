/*
 * Builds the rescue file's name from the output path by text alone, without touching the disk.
 */
#include "fmedit/end_signals.h"

#include <cctype>
#include <filesystem>

namespace fmedit {

std::string rescue_path(const std::string& output) {
    const std::filesystem::path p(output);
    const std::string ext = p.extension().string();
    // Lowered for the comparison only: "BANK.CMF" becomes "BANK.rescue.CMF".
    std::string lower = ext;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != ".cmf") return output + ".rescue.cmf";
    std::filesystem::path stem = p;
    return stem.replace_extension().string() + ".rescue" + ext;
}

}  // namespace fmedit
