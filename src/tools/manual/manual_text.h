#pragma once
// The manual as kolhelp reads it: one text of code page 437 bytes, its lines,
// and the table of contents built from the titles marked in it.
//
// A title stands between two light vertical lines (CP437 B3h); its entry
// points at the line before the one holding the opening mark, so the title's
// box top shows first. Entry 0 is "TOP" at line 0; at most 49 entries.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::manual {

inline constexpr std::uint8_t TITLE_MARK = 0xB3;
inline constexpr int MAX_ENTRIES = 49;
inline constexpr int MAX_TITLE = 79;

struct ContentsEntry {
    long line = 0;
    std::string title;
};

// The manual's bytes made ready to show: CR before LF dropped, the text ends
// at a Ctrl+Z, tabs become blanks to the next multiple of 8, and a text in
// UTF-8 (a manual edited on Linux) is turned into code page 437, a character
// that page lacks becoming '?'.
std::string decode_manual(std::string_view bytes);

// Where the manual is: `named` (KOLMTXT) when given, else "KOL.TXT" in the
// current directory, else among the shipped files. The name to report when
// nothing is found is in `tried`.
std::optional<std::string> find_manual(const std::optional<std::string>& named, std::string& tried);

class ManualText {
public:
    explicit ManualText(std::string text);

    const std::string& text() const { return text_; }
    long line_count() const { return static_cast<long>(starts_.size()); }
    // Line n without its line feed (n in 0..line_count-1).
    std::string_view line(long n) const;
    const std::vector<ContentsEntry>& contents() const { return contents_; }
    // The first line after `from` holding `needle` (ASCII case ignored), or -1.
    long find(std::string_view needle, long from) const;

private:
    void build_contents();

    std::string text_;
    std::vector<std::size_t> starts_;
    std::vector<ContentsEntry> contents_;
};

}  // namespace tools::manual
