#pragma once
// kol's command line: option letters and song files.
//
// An option is an argument whose first character is '-'; its second character
// is the letter (compared exactly, so "-S" is not "-s", and "-sq" is -s only).
// Options may stand anywhere among the file names and each letter counts once
// however often it is given. Every argument that does not begin with '-' is a
// song file, in order; an unknown option is never taken as a file: it is kept
// for a warning and otherwise ignored. (--help and --version are answered
// before, by every program alike: shared/config/gnu_options.h.)

#include <bitset>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace seq::frame {

class Options {
public:
    // Reads the arguments after the program name.
    static Options parse(std::span<const std::string_view> args);
    static Options parse(int argc, const char* const* argv);  // argv[0] is skipped

    // Whether the option letter was on the command line.
    bool option_given(char letter) const { return letters_.test(static_cast<unsigned char>(letter)); }

    // The options given that kol does not know, as typed ("-z", "--verbose").
    const std::vector<std::string>& unknown() const { return unknown_; }

    // The song files in the order given.
    const std::vector<std::string>& song_files() const { return files_; }
    // The next song-file argument in order; empty when all have been taken.
    std::optional<std::string> next_song_file();

private:
    std::bitset<256> letters_;
    std::vector<std::string> unknown_;
    std::vector<std::string> files_;
    std::size_t next_file_ = 0;
};

}  // namespace seq::frame
