#pragma once
// The object graph a description file compiles into.
//
// A description declares one editor: pages of boxes of fields, the values
// behind them, the messages built from those values and how a change to one
// value recomputes others. Everything lives in one Description, in tables
// addressed by index (NONE for "no object"), so the graph can be written to
// and read back from a compiled file without pointers and checked on load.
//
// Memory is budgeted as in an arena of fixed size: each object is charged
// the bytes its stored record takes (Arena), and a compile that would exceed
// the budget fails with "no memory left" instead of growing without bound.
// Values are 16-bit, wrapping like the instrument's own arithmetic.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace patchedit::lang {

using Index = std::int32_t;
inline constexpr Index NONE = -1;
using Value = std::int16_t;

// Element kinds; the numbers are those stored in settings and compiled files.
enum class Kind : std::uint8_t {
    separator = 0, num = 1, string = 2, choice = 3, global = 4, table_n = 5,
    table_c = 6, buffer = 7, out = 8, req = 9, special = 10,
    send = 13, receive = 14, save = 15, load = 16,
};
bool kind_is_known(int k);
const char* kind_keyword(Kind k);  // "NUM", "TABLE/N", ...

// Reference prefixes: "@" reads a value without depending on it; "&", "$"
// and "#" make the reader depend on it (see propagate.h).
enum Prefix : std::uint8_t { AT = 0, AMP = 1, DOLLAR = 2, HASH = 3 };
char prefix_char(int prefix);

// Expression nodes (calculator.h evaluates them).
enum class NodeKind : std::uint8_t {
    number = 1, character = 2, string = 3, scalar_ref = 5, bytes_ref = 6,
    words_ref = 7, call = 8, marker = 9, message_ref = 10,
};

struct Node {
    NodeKind kind = NodeKind::number;
    std::uint8_t prefix = AT;   // of a reference
    Value value = 0;            // constant, or the last computed value
    std::string text;           // of a string constant
    char letter = 0;            // operator or marker letter
    Index element = NONE;       // of a reference
    std::vector<Index> args;    // of an operator call
};

// An expression (its first item counts) or an item list (every item counts).
using ItemList = std::vector<Index>;

// Kept on an element V: when V changes, `dependent` is recomputed from
// `items` (NONE for a table's index link or a transfer's buffer link).
struct DependencyLink {
    std::uint8_t kind = AT;     // prefix of the dependent's name on its line
    Index items = NONE;         // the item list that mentions V
    Index ref = NONE;           // the node that mentions V
    Index dependent = NONE;
};

// Kept on an element V: the multibox whose shown sub-box follows V.
struct BoxSelector {
    std::uint8_t kind = AT;
    Index box = NONE;
};

struct Element {
    Kind kind = Kind::separator;
    std::string name;           // at most 11 characters; empty for a separator
    std::string label;          // separator: its text
    Value min = 0, max = 0;     // STRING: character range; RECEIVE/LOAD: first, last byte
    Value def = 0;              // RECEIVE/LOAD: sysex count
    Value value = 0;            // strings: cursor; tables: selected index
    std::string default_text;
    std::string text;           // STRING, SAVE, LOAD: exactly display_len characters
    Value step = 0;             // RECEIVE/LOAD: decode letter
    std::uint8_t column = 0, row = 0;  // value position in description coordinates
    Value display_len = 0;
    std::optional<std::string> help;
    std::vector<Value> words;   // TABLE/N, TABLE/C, BUFFER
    Index buffer = NONE;        // RECEIVE, LOAD: the element receiving the data
    Index list = NONE;          // CHOICE, TABLE/C
    Value number_width = 0;     // CHOICE with a negative width
    Value offset = 0;           // tables: index offset; RECEIVE/LOAD: first sysex number
    Index items = NONE;         // GLOBAL: expression; OUT/REQ: item list
    Index ref = NONE;           // tables: index element; SEND/RECEIVE/SAVE: message
    std::vector<DependencyLink> links;
    std::vector<BoxSelector> selectors;
    std::vector<Index> changes;  // CHGNUM/CHGBUF item lists
    Index box = NONE;            // the box it is drawn in, NONE when not in a box
};

struct Box {
    std::string name;
    std::string title;
    Index selector = NONE;      // multibox: the element choosing the shown sub-box
    std::uint8_t x = 0, y = 0, w = 0, h = 0;
    std::vector<Index> entries;  // elements and separators, or sub-boxes of a multibox
    Value current = 0;           // current entry, or shown sub-box
    std::optional<std::string> help;
    Index entry_message = NONE;
    Index parent = NONE;         // a sub-box: its multibox
    bool is_multibox() const { return selector != NONE; }
};

struct Page {
    std::string name;
    std::string title;
    std::vector<Index> boxes;
    Value current = 0;
    std::optional<std::string> help;
    Index entry_message = NONE;
};

struct ListEntry {
    Value number = 0;
    std::string text;
};

struct List {
    std::string name;
    std::vector<ListEntry> entries;
};

struct Editor {
    std::string name = "no editor";
    std::vector<Index> pages;
    Value current = 0;
    Index start_message = NONE;
};

// The memory budget of a description (see the top of this file).
struct Arena {
    std::uint64_t size = 0;
    std::uint64_t used = 0;
    // Charges bytes; false (nothing charged) when they do not fit.
    bool take(std::uint64_t bytes);
};

inline constexpr std::size_t NAME_MAX_CHARS = 11;

struct Description {
    Arena arena;
    Editor editor;
    std::vector<Page> pages;
    std::vector<Box> boxes;
    std::vector<Element> elements;   // the overall chain, in creation order
    std::vector<Node> nodes;
    std::vector<ItemList> item_lists;
    std::vector<List> lists;

    // Element, box, page or list by exact name; NONE when absent.
    Index find_element(const std::string& name) const;
    Index find_box(const std::string& name) const;
    Index find_page(const std::string& name) const;
    Index find_list(const std::string& name) const;

    // Empties everything but the arena size, and creates the predefined
    // elements; false when they do not fit.
    bool reset();
};

// Bytes a record is charged (the size of its stored form).
namespace charge {
inline constexpr std::uint64_t EDITOR = 16, PAGE = 36, BOX = 48, ELEMENT = 79, NODE = 25,
                               LIST = 24, ENTRY = 10, LINK = 17, SELECTOR = 9, CHANGE = 8;
inline std::uint64_t text(const std::string& s) { return s.size() + 1; }
}  // namespace charge

// Predefined elements, in creation order.
inline constexpr Index SPECIAL_PAGE = 0, SPECIAL_BOX = 1, SPECIAL_VAR = 2, SPECIAL_CHANNEL = 3;

// Kind groups the calculator reads elements by.
bool kind_is_scalar(Kind k);      // NUM, CHOICE, GLOBAL, SEND, RECEIVE, predefined
bool kind_is_bytes(Kind k);       // STRING, SAVE, LOAD
bool kind_is_words(Kind k);       // TABLE/N, TABLE/C, BUFFER
bool kind_is_message(Kind k);     // OUT, REQ
bool kind_is_table(Kind k);       // TABLE/N, TABLE/C

// The selected element of a table: value of its index element + offset,
// clamped to the table.
Value table_selection(const Description& d, const Element& table);

}  // namespace patchedit::lang
