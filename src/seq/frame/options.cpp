/*
 * Sorts the arguments in one sweep into option letters, unknown options and song files;
 * next_song_file then hands the files out through an index that only moves forward.
 */
#include "seq/frame/options.h"

namespace seq::frame {

namespace {
constexpr std::string_view KNOWN_LETTERS = "hxiysq";
}  // namespace

Options Options::parse(std::span<const std::string_view> args) {
    Options o;
    for (std::string_view a : args) {
        if (a.empty()) continue;  // no file has an empty name
        if (a.front() == '-') {
            // A lone "-" fails both size tests, so it is dropped without being listed as unknown.
            if (a.size() > 1 && KNOWN_LETTERS.find(a[1]) != std::string_view::npos) {
                o.letters_.set(static_cast<unsigned char>(a[1]));
            } else if (a.size() > 1) {
                o.unknown_.emplace_back(a);
            }
            continue;
        }
        o.files_.emplace_back(a);
    }
    return o;
}

Options Options::parse(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse(args);
}

std::optional<std::string> Options::next_song_file() {
    // Once the list is used up, further calls keep returning nullopt.
    if (next_file_ >= files_.size()) return std::nullopt;
    return files_[next_file_++];
}

}  // namespace seq::frame
