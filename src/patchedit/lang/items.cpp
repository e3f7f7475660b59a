/*
 * Turns the text of a parameter into expression nodes stored in the Description, and reports the
 * first error as a code that item_error_text words for the user. ItemParser has two methods that
 * call each other: parse splits a list and stores its nodes, item reads one item and calls parse
 * again for the arguments of an operator. References are resolved while parsing, so an element
 * must exist before it is mentioned. collect_references later walks the finished nodes to find
 * those that mention an element.
 */
#include "patchedit/lang/items.h"

#include <cstring>

#include "patchedit/lang/calculator.h"
#include "patchedit/lang/line_reader.h"
#include "patchedit/lang/numbers.h"
#include "patchedit/lang/tokens.h"

namespace patchedit::lang {

std::string item_error_text(ItemError e, int param) {
    // The syntax message is the starting value, so it also serves a code without a case. Each
    // format must take exactly one int.
    const char* fmt = "syntax error in parameter %d";
    switch (e) {
    case ItemError::none: return {};
    case ItemError::no_memory: fmt = "no memory left for parameter %d"; break;
    case ItemError::unknown_variable: fmt = "unknown variable in parameter %d"; break;
    case ItemError::unknown_type: fmt = "unknown variable type in parameter %d"; break;
    case ItemError::parentheses: fmt = "bad number of parenthesis in parameter %d"; break;
    case ItemError::bad_number: fmt = "unreadable constant number in parameter %d"; break;
    case ItemError::char_quote: fmt = "no ending quote in constant char in parameter %d"; break;
    case ItemError::string_quote: fmt = "no ending double-quote in constant string in parameter %d"; break;
    case ItemError::syntax: break;
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, param);
    return buf;
}

namespace {

bool ends_item(char c) { return c == ',' || is_separator(c); }

class ItemParser {
public:
    explicit ItemParser(Description& d) : d_(d) {}

    // Appends the index of each item at this level to out. Arguments are stored before their call:
    // "+(&a,1)" on an empty node table stores &a as 0, 1 as 1 and the call as 2, and the outer
    // list receives just 2. Runs of commas and separators count as one break, so empty text gives
    // an empty list without error.
    ItemError parse(std::string_view s, int depth, std::vector<Index>& out) {
        if (depth > ITEM_MAX_DEPTH) return ItemError::syntax;
        std::size_t i = 0;
        for (;;) {
            while (i < s.size() && ends_item(s[i])) ++i;
            if (i >= s.size()) return ItemError::none;
            // Built as a local because item may add argument nodes to d_.nodes, which can move the
            // vector's storage.
            Node n;
            ItemError e = item(s, i, depth, n);
            if (e != ItemError::none) return e;
            // A quoted item or a call ends at its closing character, so text stuck to it, as in
            // 'a'b, is caught here.
            if (i < s.size() && !ends_item(s[i])) return ItemError::syntax;
            // The charge comes before the node is stored. A string pays for its text as well: "AB"
            // costs 25 + 3 = 28 bytes.
            if (!d_.arena.take(charge::NODE + (n.kind == NodeKind::string ? charge::text(n.text) : 0)))
                return ItemError::no_memory;
            d_.nodes.push_back(std::move(n));
            out.push_back(static_cast<Index>(d_.nodes.size() - 1));
        }
    }

private:
    // Reads the item starting at s[i], which must exist, and on success leaves i just past it.
    // Quotes and calls are tested before the plain word because they may contain commas and
    // separators.
    ItemError item(std::string_view s, std::size_t& i, int depth, Node& n) {
        const char c = s[i];
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (c == '\'') {
            // Exactly one character must stand between the quotes. Three quotes in a row are
            // therefore the quote character itself, and two alone are an error.
            if (i + 2 >= s.size() || s[i + 2] != '\'') return ItemError::char_quote;
            n.kind = NodeKind::character;
            // Through unsigned char, codes above 127 stay positive: byte E9 gives 233, not -23.
            n.value = static_cast<unsigned char>(next);
            i += 3;
            return ItemError::none;
        }
        if (c == '"') {
            // There is no escape, so a string cannot contain a double quote.
            std::size_t close = s.find('"', i + 1);
            if (close == std::string_view::npos) return ItemError::string_quote;
            n.kind = NodeKind::string;
            n.text = std::string(s.substr(i + 1, close - i - 1));
            n.value = n.text.empty() ? 0 : static_cast<unsigned char>(n.text[0]);
            // Keeps the low byte of the length: 300 characters give 44.
            n.letter = static_cast<char>(n.text.size() & 0xFF);
            i = close + 1;
            return ItemError::none;
        }
        // The parenthesis must follow the letter directly; otherwise the text goes on to the tests
        // below.
        if (is_operator_letter(c) && next == '(') {
            std::size_t close = balancing_paren(s, i + 1);
            if (close == std::string_view::npos) return ItemError::parentheses;
            n.kind = NodeKind::call;
            n.letter = c;
            std::vector<Index> args;
            // Passes the text between the parentheses: for "+(&a,1)" close is 6, and the 4
            // characters from position 2 are "&a,1". The depth grows with each nested call, and
            // parse refuses to go beyond ITEM_MAX_DEPTH.
            ItemError e = parse(s.substr(i + 2, close - i - 2), depth + 1, args);
            if (e != ItemError::none) return e;
            n.args = std::move(args);
            i = close + 1;
            return ItemError::none;
        }
        std::size_t end = i;
        while (end < s.size() && !ends_item(s[end])) ++end;
        const std::string_view word = s.substr(i, end - i);
        // i moves on before the word is examined, so the returns below need not set it.
        i = end;
        if (c == '@' || c == '&' || c == '$' || c == '#') {
            n.prefix = static_cast<std::uint8_t>(std::strchr("@&$#", c) - "@&$#");
            const Index e = d_.find_element(std::string(word.substr(1)));
            if (e == NONE) return ItemError::unknown_variable;
            const Kind k = d_.elements[e].kind;
            n.element = e;
            // The element's kind fixes the kind of the node. A separator is the one known kind
            // that ends in unknown_type.
            if (kind_is_scalar(k)) n.kind = NodeKind::scalar_ref;
            else if (kind_is_bytes(k)) n.kind = NodeKind::bytes_ref;
            else if (kind_is_words(k)) n.kind = NodeKind::words_ref;
            else if (kind_is_message(k)) n.kind = NodeKind::message_ref;
            else return ItemError::unknown_type;
            return ItemError::none;
        }
        if (c == '{' || c == '}') {
            n.kind = NodeKind::marker;
            // Only the character after the brace counts. Opening and closing markers share one
            // node kind and differ by case: "{c" keeps 'c' and "}c" becomes 'C' (99 - 32 = 67). A
            // lone brace stores 0.
            char letter = word.size() > 1 ? word[1] : '\0';
            if (c == '}' && letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
            n.letter = letter;
            return ItemError::none;
        }
        // Any other word has to be a number, so a name written without its prefix is not looked up
        // as a variable.
        auto v = parse_number(word);
        if (!v) return ItemError::bad_number;
        n.kind = NodeKind::number;
        n.value = wrap16(*v);
        return ItemError::none;
    }

    Description& d_;
};

// Adds the node before its arguments, in reading order. Parsed nodes lie at depths 0 to
// ITEM_MAX_DEPTH, so the limit cuts off none of them.
void collect(const Description& d, Index node, std::vector<Index>& out, int depth) {
    if (depth > ITEM_MAX_DEPTH + 1) return;
    const Node& n = d.nodes[node];
    if (n.element != NONE) out.push_back(node);
    for (Index a : n.args) collect(d, a, out, depth + 1);
}

}  // namespace

// On failure items may hold what was read before the error, and the nodes already stored stay in d
// with their charge, so check error first.
ParsedItems parse_items(Description& d, std::string_view text) {
    ParsedItems r;
    ItemParser p(d);
    r.error = p.parse(text, 0, r.items);
    return r;
}

// Appends node indexes, not element indexes, without clearing out. An element mentioned twice
// appears twice, and @ references are included, so a caller interested in dependencies must look
// at the prefix.
void collect_references(const Description& d, const std::vector<Index>& items, std::vector<Index>& out) {
    for (Index i : items) collect(d, i, out, 0);
}

}  // namespace patchedit::lang
