/*
 * Splits a logical line into tokens and prints them for the debug file. tokenize picks the kind
 * from the first one or two characters, each branch sets only where the token ends, and a shared
 * tail checks the separator and stores the text. Calls are kept whole, with balancing_paren
 * finding their end, so their inside is not examined here.
 */
#include "patchedit/lang/tokens.h"

#include <cstdio>
#include <cstring>

#include "patchedit/lang/calculator.h"
#include "patchedit/lang/line_reader.h"
#include "patchedit/lang/numbers.h"

namespace patchedit::lang {

// Rows must stand in the order of the Keyword enum, because a token carries its row index. The
// first row that matches wins, so a keyword that begins another would have to come after it.
// Without or_more, types has one letter for each parameter.
const KeywordSpec KEYWORDS[KW_COUNT] = {
    {"INCLUDE", 1, false, "S"},
    {"EDITOR", 1, true, "SN"},
    {"LISTDEF", 1, false, "N"},
    {"LISTEND", 0, false, ""},
    {"PAGE", 3, true, "NSSN"},
    {"MULTIBOX", 3, false, "NNN"},
    {"BOX", 8, true, "NNSVVVVSN"},
    {"SEPARATOR", 2, false, "NS"},
    {"NUM", 8, false, "NNSVVVVS"},
    {"STRING", 8, false, "NNSVVVSS"},
    {"CHOICE", 10, false, "NNSNVVVVVS"},
    {"TABLE/N", 11, false, "NNSNVVVVVVS"},
    {"TABLE/C", 13, false, "NNSNVVNVVVVVS"},
    {"GLOBAL", 3, false, "NXS"},
    {"BUFFER", 3, false, "NVS"},
    {"OUT", 1, true, "N"},
    {"REQ", 1, true, "N"},
    {"CHGNUM", 2, false, "NX"},
    {"CHGBUF", 1, true, "N"},
    {"SEND", 5, false, "NNSNS"},
    {"RECEIVE", 11, false, "NNSNNVVVVVS"},
    {"SAVE", 7, false, "NNSVSNS"},
    {"LOAD", 12, false, "NNSVSNVVVVVS"},
};

// Must start on the "(" itself, which brings the depth to 1: for "(a(b)c)" and open 0 the inner
// ")" leaves depth 1 and the result is 6.
std::size_t balancing_paren(std::string_view text, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // An unclosed quote is left for the item parser to report.
            std::size_t close = text.find('"', i + 1);
            if (close != std::string_view::npos) i = close;
        } else if (c == '\'' && i + 2 < text.size() && text[i + 2] == '\'') {
            i += 2;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) return i;
        }
    }
    return std::string_view::npos;
}

namespace {

std::size_t run_to_separator(std::string_view s, std::size_t i) {
    while (i < s.size() && !is_separator(s[i])) ++i;
    return i;
}

}  // namespace

std::optional<std::vector<Token>> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    for (;;) {
        while (i < s.size() && is_separator(s[i])) ++i;
        if (i >= s.size()) break;
        // Tested only once another token has been found, so a line of exactly LINE_MAX_TOKENS
        // tokens passes.
        if (out.size() >= LINE_MAX_TOKENS) return std::nullopt;
        Token t;
        const char c = s[i];
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        std::size_t end;
        // Must come before the prefix test, or "&(" would be read as a name.
        if (is_operator_letter(c) && next == '(') {
            std::size_t close = balancing_paren(s, i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            t.kind = TokenKind::call;
            end = close + 1;
        } else if (c == '@' || c == '&' || c == '$' || c == '#') {
            t.kind = TokenKind::name;
            // The prefix is stored as its position, 0 for "@" up to 3 for "#"; trace_token turns
            // it back through prefix_char, so both must keep the same order.
            t.prefix = static_cast<std::uint8_t>(std::strchr("@&$#", c) - "@&$#");
            end = run_to_separator(s, i + 1);
            // Only `name` is cut; `end` stays behind the whole run, so surplus characters do not
            // become a token of their own.
            t.name = std::string(s.substr(i + 1, std::min(end - i - 1, NAME_MAX_CHARS)));
        } else if (c == '\'') {
            // The middle character is taken by position, so it may be a space or a quote itself.
            if (i + 2 >= s.size() || s[i + 2] != '\'') return std::nullopt;
            t.kind = TokenKind::character;
            end = i + 3;
        } else if (c == '"') {
            std::size_t close = s.find('"', i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            t.kind = TokenKind::string;
            end = close + 1;
        } else if (c == '{' || c == '}') {
            t.kind = TokenKind::marker;
            end = run_to_separator(s, i);
        } else {
            end = std::string_view::npos;
            for (int k = 0; k < KW_COUNT; ++k) {
                const std::size_t len = std::strlen(KEYWORDS[k].text);
                // Matching the start is enough: "NUMX" is taken as NUM and then fails the
                // separator test below, instead of passing as a number.
                if (s.substr(i, len) == KEYWORDS[k].text) {
                    t.kind = TokenKind::keyword;
                    t.keyword = k;
                    end = i + len;
                    break;
                }
            }
            if (end == std::string_view::npos) {
                t.kind = TokenKind::number;
                end = run_to_separator(s, i);
            }
        }
        if (end < s.size() && !is_separator(s[end])) return std::nullopt;
        t.text = std::string(s.substr(i, end - i));
        out.push_back(std::move(t));
        i = end;
    }
    return out;
}

std::string trace_token(const Token& t) {
    char buf[32];
    switch (t.kind) {
    case TokenKind::keyword:
        std::snprintf(buf, sizeof buf, "(%d)", t.keyword);
        return t.text + buf;
    case TokenKind::name:
        return std::string(1, prefix_char(t.prefix)) + t.name;
    case TokenKind::string:
        return t.text;
    case TokenKind::call:
        return "f(" + t.text + ")";
    case TokenKind::marker:
        return "CS(" + t.text + ")";
    case TokenKind::character:
        return "'" + std::string(1, t.text[1]) + "'";
    case TokenKind::number:
        if (auto v = parse_number(t.text)) {
            // The 16-bit cast comes first, so -1 prints as FFFF.
            std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(static_cast<std::uint16_t>(*v)));
            return buf;
        }
        return "???";
    }
    return "???";
}

}  // namespace patchedit::lang
