/*
 * Turns the raw bytes of a manual into CP437 text, then indexes it by line and by marked title.
 * decode_manual has to run first, because the index counts line feeds and looks for the CP437 byte
 * of the title mark. The ManualText constructor records the line starts and then builds the
 * contents; after that the object is only read, and line() and find() work from the recorded
 * starts.
 */
#include "tools/manual/manual_text.h"

#include <algorithm>
#include <cctype>

#include "platform/files/data_files.h"
#include "shared/screen/cp437.h"

namespace tools::manual {

namespace {

constexpr char CTRL_Z = 0x1A;
constexpr int TAB_STOP = 8;

// The code point of a valid UTF-8 sequence at s[i] (advancing i), or -1.
long utf8_at(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, so two-byte leads start at 0xC2. On any
    // failure i stays where it was.
    if (b >= 0xC2 && b < 0xE0)
        extra = 1;
    else if (b >= 0xE0 && b < 0xF0)
        extra = 2;
    else if (b >= 0xF0 && b < 0xF5)
        extra = 3;
    else
        return -1;
    if (i + static_cast<std::size_t>(extra) >= s.size()) return -1;
    // The lead keeps 5, 4 or 3 payload bits for 1, 2 or 3 following bytes. E2 94 82 gives 2, then
    // 0x94, then 0x2502.
    long cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// True when the text holds multi-byte UTF-8 and nothing that is not UTF-8.
bool is_utf8(std::string_view s) {
    bool wide = false;
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        if (utf8_at(s, i) < 0) return false;
        wide = true;
    }
    // Plain ASCII answers false too, which is harmless: decode_manual then copies the bytes
    // unchanged.
    return wide;
}

bool same_folded(char a, char b) {
    // The casts keep bytes from 0x80 up from reaching tolower as negative values, which is
    // undefined.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

std::string decode_manual(std::string_view bytes) {
    // Without a Ctrl+Z, find gives npos and min keeps the whole length.
    bytes = bytes.substr(0, std::min(bytes.size(), bytes.find(CTRL_Z)));
    std::string cp;
    if (is_utf8(bytes)) {
        for (std::size_t i = 0; i < bytes.size();) {
            if (static_cast<unsigned char>(bytes[i]) < 0x80) {
                cp += bytes[i++];
                continue;
            }
            // is_utf8 has already accepted these bytes, so the result needs no check for -1 and i
            // always advances.
            const long u = utf8_at(bytes, i);
            const int c = shared::screen::unicode_to_cp437(static_cast<char32_t>(u));
            cp += c < 0 ? '?' : static_cast<char>(c);
        }
    } else {
        cp.assign(bytes);
    }
    // Tabs are expanded after the conversion, when one byte is one screen column.
    std::string out;
    out.reserve(cp.size());
    int column = 0;
    for (std::size_t i = 0; i < cp.size(); ++i) {
        const char c = cp[i];
        if (c == '\r' && i + 1 < cp.size() && cp[i + 1] == '\n') continue;
        if (c == '\t') {
            // At least one blank is written: a tab at column 3 adds five, one at column 8 adds
            // eight.
            do out += ' ';
            while (++column % TAB_STOP);
            continue;
        }
        out += c;
        column = c == '\n' ? 0 : column + 1;
    }
    return out;
}

std::optional<std::string> find_manual(const std::optional<std::string>& named, std::string& tried) {
    tried = named ? *named : "KOL.TXT";
    return platform::files::find_data_file(tried);
}

ManualText::ManualText(std::string text) : text_(std::move(text)) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (text_[i] == '\n' && i + 1 < text_.size()) starts_.push_back(i + 1);
    build_contents();
}

std::string_view ManualText::line(long n) const {
    if (n < 0 || n >= line_count()) return {};
    const std::size_t start = starts_[static_cast<std::size_t>(n)];
    std::size_t end = text_.find('\n', start);
    if (end == std::string::npos) end = text_.size();
    // The view points into text_ and is valid only while this object lives unchanged.
    return std::string_view(text_).substr(start, end - start);
}

void ManualText::build_contents() {
    contents_.push_back({0, "TOP"});
    const auto mark = static_cast<char>(TITLE_MARK);
    long line = 0;
    std::size_t i = 0;
    while (i < text_.size() && static_cast<int>(contents_.size()) < MAX_ENTRIES) {
        const char c = text_[i++];
        if (c == '\n') {
            ++line;
            continue;
        }
        if (c != mark) continue;
        // The title runs to the closing mark, the line's end or 79 characters.
        ContentsEntry e{line - 1, {}};
        while (i < text_.size() && text_[i] != mark && text_[i] != '\n' &&
               static_cast<int>(e.title.size()) < MAX_TITLE)
            e.title += text_[i++];
        // The closing mark is consumed so that it doesn't open another title. A line feed is left
        // for the outer loop, which counts it.
        if (i < text_.size() && text_[i] == mark) ++i;
        contents_.push_back(std::move(e));
    }
}

long ManualText::find(std::string_view needle, long from) const {
    if (needle.empty()) return -1;
    for (long n = std::max(from + 1, 0L); n < line_count(); ++n) {
        const std::string_view l = line(n);
        if (std::search(l.begin(), l.end(), needle.begin(), needle.end(), same_folded) != l.end()) return n;
    }
    return -1;
}

}  // namespace tools::manual
