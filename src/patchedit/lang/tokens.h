#pragma once
// Tokens of a logical line and the keyword table.
//
// Separators are space, tab and "\". A token's first character decides its
// kind: "@&$#" a prefixed name (but "&(" is the AND operator), "'" a
// character constant, a double quote a string, "{" "}" a marker, an operator
// letter followed by "(" an operator call (to its balancing ")"), the start
// of a keyword a keyword, anything else a number. A token must be followed by
// a separator or the end of the line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patchedit/lang/description.h"

namespace patchedit::lang {

enum class TokenKind { name, character, string, marker, call, keyword, number };

struct Token {
    TokenKind kind = TokenKind::number;
    std::string text;         // as written
    std::uint8_t prefix = 0;  // of a name
    std::string name;         // of a name: the rest, cut to 11 characters
    int keyword = -1;         // of a keyword: its index in KEYWORDS
};

inline constexpr std::size_t LINE_MAX_TOKENS = 1099;

// The tokens of a line, or nullopt for a syntax error (an unterminated quote,
// unbalanced parentheses, a token not followed by a separator, too many
// tokens).
std::optional<std::vector<Token>> tokenize(std::string_view line);

// Keyword parameters: N prefixed name, S string, V number or character,
// X any token.
struct KeywordSpec {
    const char* text;
    int count;
    bool or_more;
    const char* types;
};

enum Keyword {
    KW_INCLUDE, KW_EDITOR, KW_LISTDEF, KW_LISTEND, KW_PAGE, KW_MULTIBOX, KW_BOX, KW_SEPARATOR,
    KW_NUM, KW_STRING, KW_CHOICE, KW_TABLE_N, KW_TABLE_C, KW_GLOBAL, KW_BUFFER, KW_OUT, KW_REQ,
    KW_CHGNUM, KW_CHGBUF, KW_SEND, KW_RECEIVE, KW_SAVE, KW_LOAD, KW_COUNT
};
extern const KeywordSpec KEYWORDS[KW_COUNT];

// The debug file's form of a token.
std::string trace_token(const Token& t);

// End of a balanced operator call starting at text[open] == "(": the index of
// its ")" (quoted characters and strings skipped), or npos.
std::size_t balancing_paren(std::string_view text, std::size_t open);

}  // namespace patchedit::lang
