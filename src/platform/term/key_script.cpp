/*
 * Turns script text into a flat list of items in one pass. The lexer skips blanks and comments and
 * hands over one quoted text or one word at a time; parse_key_script then tries a word as a
 * directive, a decimal code and a key, in that order. Quoted text becomes one key item per
 * character that has a code. The first error stops the parse with its line, and items appended
 * before it stay in the caller's list.
 */
#include "platform/term/key_script.h"

#include <cctype>
#include <charconv>

#include "shared/screen/cp437.h"
#include "shared/screen/key_names.h"

namespace platform::term {
namespace {

using namespace shared::screen;

// A cursor over text it only views, so the text must outlive both the lexer and the words it
// returns. Line ends are counted in next_token_start alone; the other methods stop before one or
// fail on it.
class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    // Skips blanks and comments; false at the end of the text.
    bool next_token_start() {
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c == '\n') {
                ++line_;
                ++at_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++at_;
            } else if (c == '#') {
                while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            } else {
                return true;
            }
        }
        return false;
    }
    // Reads without a bounds check, so it is valid only after next_token_start returned true.
    bool at_quote() const { return text_[at_] == '"'; }
    // True when the word ahead is an even number of hex digits.
    bool peek_hex() const {
        // Looks ahead without moving: "90" and "903C64" pass, while "9" (odd length) and "90x"
        // (the word goes on) do not.
        std::size_t end = at_;
        while (end < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[end]))) ++end;
        bool word_ends = end == text_.size() || std::isspace(static_cast<unsigned char>(text_[end]));
        return end > at_ && word_ends && (end - at_) % 2 == 0;
    }
    // True when the next token starts on the current line.
    bool more_on_line() {
        // Stops before the line end, so that next_token_start still counts it.
        while (at_ < text_.size() && text_[at_] != '\n' &&
               std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
        return at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '#';
    }
    std::string_view word() {
        std::size_t start = at_;
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
        return text_.substr(start, at_ - start);
    }
    // The text inside quotes, escapes resolved; false when the quote is not closed.
    bool quoted(std::string& out) {
        ++at_;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            // This line end is not counted, so the error names the line on which the quote opened.
            if (c == '\n') return false;
            // A backslash before any other character stays as typed: a\b is three characters.
            if (c == '\\' && at_ < text_.size() && (text_[at_] == '"' || text_[at_] == '\\')) c = text_[at_++];
            out += c;
        }
        if (at_ >= text_.size()) return false;
        ++at_;
        return true;
    }
    int line() const { return line_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
};

bool parse_int(std::string_view s, int& value) {
    if (s.empty()) return false;
    // The number must fill the whole word: "12x" fails, and so does a value too large for int. A
    // minus sign is accepted, a plus sign is not.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

bool plain_file_name(std::string_view s) {
    if (s.empty() || s[0] == '.' || s.size() > 200) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

// The code of a key token, or NO_KEY.
KeyCode key_token(std::string_view t) {
    KeyCode named = key_code_of(t);
    // Names come first, so a name that also fits one of the shapes below keeps its own code.
    if (named != NO_KEY) return named;
    // A single byte is its own code. Of the shapes that follow, ^Y gives 'Y' - 'A' + 1 = 25, in
    // either case of the letter, and [1] gives 49, the character rather than the code 1.
    if (t.size() == 1) return static_cast<unsigned char>(t[0]);
    if (t.size() == 2 && t[0] == '^' && std::isalpha(static_cast<unsigned char>(t[1])))
        return std::toupper(static_cast<unsigned char>(t[1])) - 'A' + 1;
    if (t.size() == 3 && t[0] == '[' && t[2] == ']') return static_cast<unsigned char>(t[1]);
    return NO_KEY;
}

// Decodes UTF-8 text into CP437 codes; characters without a code are skipped.
void append_text_keys(std::string_view s, int line, std::vector<ScriptItem>& items) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t cp = b;
        std::size_t n = 1;
        // The lead byte gives the length, and the mask keeps its payload bits. For é (C3 A9) n is
        // 2, C3 & 1F is 3, and (3 << 6) | 29 makes E9. The bound on i + k keeps a sequence cut off
        // by the end of the text from reading past it.
        if (b >= 0xC0) {
            n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            cp = b & (0x3F >> (n - 1));
            for (std::size_t k = 1; k < n && i + k < s.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        i += n;
        int code = cp < 0x80 ? static_cast<int>(cp) : unicode_to_cp437(cp);
        // The test also drops code 0, so a NUL in the text makes no key.
        if (code > 0) items.push_back({ScriptItem::Kind::key, code, 0, {}, {}, line});
    }
}

bool parse_hex(std::string_view t, std::vector<std::uint8_t>& out) {
    if (t.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < t.size(); i += 2) {
        unsigned v = 0;
        auto [end, ec] = std::from_chars(t.data() + i, t.data() + i + 2, v, 16);
        // Checking the end matters: for "9x" from_chars reports no error but stops after the 9.
        if (ec != std::errc() || end != t.data() + i + 2) return false;
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

}  // namespace

bool parse_key_script(std::string_view text, std::vector<ScriptItem>& items, ScriptError& error) {
    Lexer lex(text);
    auto fail = [&](std::string message) {
        error = {lex.line(), std::move(message)};
        return false;
    };
    while (lex.next_token_start()) {
        const int line = lex.line();
        if (lex.at_quote()) {
            std::string s;
            if (!lex.quoted(s)) return fail("unclosed quote");
            append_text_keys(s, line, items);
            continue;
        }
        std::string_view t = lex.word();
        // A lone @ is no directive and goes on to be an ordinary key.
        if (t[0] == '@' && t.size() > 1) {
            ScriptItem item;
            item.line = line;
            std::string_view arg;
            if (t == "@idle") {
                item.kind = ScriptItem::Kind::idle;
            } else if (t == "@wait" || t == "@snap" || t == "@shot" || t == "@save") {
                // The argument must stand on the same line, or the first word of the next line
                // would be taken for it.
                if (!lex.more_on_line()) return fail(std::string(t) + " needs an argument");
                arg = lex.word();
                if (t == "@wait") {
                    item.kind = ScriptItem::Kind::wait;
                    if (!parse_int(arg, item.ms) || item.ms < 0)
                        return fail("bad time \"" + std::string(arg) + "\"");
                } else {
                    item.kind = t == "@snap"   ? ScriptItem::Kind::snap
                                : t == "@shot" ? ScriptItem::Kind::shot
                                               : ScriptItem::Kind::save;
                    if (!plain_file_name(arg)) return fail("bad name \"" + std::string(arg) + "\"");
                    item.name = arg;
                }
            } else if (t == "@midi") {
                item.kind = ScriptItem::Kind::midi;
                while (lex.more_on_line() && lex.peek_hex()) parse_hex(lex.word(), item.bytes);
                // Tells a word that is no hex from a missing argument, which the next check
                // reports.
                if (lex.more_on_line() && item.bytes.empty())
                    return fail("bad hex \"" + std::string(lex.word()) + "\"");
                if (item.bytes.empty()) return fail("@midi needs bytes");
            } else {
                return fail("unknown directive \"" + std::string(t) + "\"");
            }
            items.push_back(std::move(item));
            continue;
        }
        int number = 0;
        // Numbers are tried before keys, so "1" is code 1 here. A word that only starts like a
        // number goes on to key_token, and a lone minus is the key itself.
        if ((std::isdigit(static_cast<unsigned char>(t[0])) || (t[0] == '-' && t.size() > 1)) &&
            parse_int(t, number)) {
            if (number == -1) continue;
            if (number < 0 || number > 0x7FFF) return fail("bad key code " + std::string(t));
            items.push_back({ScriptItem::Kind::key, number, 0, {}, {}, line});
            continue;
        }
        KeyCode k = key_token(t);
        if (k == NO_KEY) return fail("unknown key \"" + std::string(t) + "\"");
        items.push_back({ScriptItem::Kind::key, k, 0, {}, {}, line});
    }
    return true;
}

}  // namespace platform::term
