/*
 * Provides the basic operations on the Description tables: charging memory, finding objects by
 * name, resetting to the predefined elements, and sorting element kinds into groups. The parser
 * and the dump rely on the groups and the prefix order agreeing with the enums in the header.
 * Charging is separate from storing, so code that adds an object calls Arena::take first and
 * stores only if it succeeds.
 */
#include "patchedit/lang/description.h"

#include <algorithm>

namespace patchedit::lang {

// Tells whether a number may be cast to Kind. 11 and 12 are gaps in the enum, and a new kind has
// to be added here as well.
bool kind_is_known(int k) { return (k >= 0 && k <= 10) || (k >= 13 && k <= 16); }

const char* kind_keyword(Kind k) {
    switch (k) {
    case Kind::separator: return "SEPARATOR";
    case Kind::num: return "NUM";
    case Kind::string: return "STRING";
    case Kind::choice: return "CHOICE";
    case Kind::global: return "GLOBAL";
    case Kind::table_n: return "TABLE/N";
    case Kind::table_c: return "TABLE/C";
    case Kind::buffer: return "BUFFER";
    case Kind::out: return "OUT";
    case Kind::req: return "REQ";
    case Kind::special: return "SPEC";
    case Kind::send: return "SEND";
    case Kind::receive: return "RECEIVE";
    case Kind::save: return "SAVE";
    case Kind::load: return "LOAD";
    }
    return "???";
}

// The string follows the order of Prefix. The mask keeps the index within its four characters
// whatever number is passed.
char prefix_char(int prefix) { return "@&$#"[prefix & 3]; }

bool Arena::take(std::uint64_t bytes) {
    // Written with a subtraction because used + bytes could wrap around. The first test keeps size
    // - bytes from going below zero. With size 100 and used 90, 10 bytes fit and 11 do not.
    if (bytes > size || used > size - bytes) return false;
    used += bytes;
    return true;
}

namespace {
// Linear search, case-sensitive; the first of several equal names wins.
template <class T> Index find_named(const std::vector<T>& v, const std::string& name) {
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i].name == name) return static_cast<Index>(i);
    return NONE;
}
}  // namespace

Index Description::find_element(const std::string& name) const { return find_named(elements, name); }
Index Description::find_box(const std::string& name) const { return find_named(boxes, name); }
Index Description::find_page(const std::string& name) const { return find_named(pages, name); }
Index Description::find_list(const std::string& name) const { return find_named(lists, name); }

bool Description::reset() {
    // The assignment below clears the arena too, so the budget is saved first and put back before
    // anything is charged.
    const std::uint64_t size = arena.size;
    *this = Description{};
    arena.size = size;
    if (!arena.take(charge::EDITOR + charge::text(editor.name))) return false;
    static const char* const names[] = {"@page", "@box", "@var", "@channel"};
    static const char* const helps[] = {"(current page number)", "(current box number)",
                                        "(current variable number)",
                                        "(current MIDI thru channel [0...15])"};
    // The order of creation gives these elements the indexes SPECIAL_PAGE to SPECIAL_CHANNEL, so
    // they must go into the empty table first. A false return leaves the later ones missing.
    for (int i = 0; i < 4; ++i) {
        Element e;
        e.kind = Kind::special;
        e.name = names[i];
        e.help = helps[i];
        if (!arena.take(charge::ELEMENT + charge::text(*e.help))) return false;
        elements.push_back(std::move(e));
    }
    return true;
}

// The scalar, bytes, words and message groups do not overlap, and a separator belongs to none of
// them.
bool kind_is_scalar(Kind k) {
    return k == Kind::num || k == Kind::choice || k == Kind::global || k == Kind::send ||
           k == Kind::receive || k == Kind::special;
}
bool kind_is_bytes(Kind k) { return k == Kind::string || k == Kind::save || k == Kind::load; }
bool kind_is_words(Kind k) { return k == Kind::table_n || k == Kind::table_c || k == Kind::buffer; }
bool kind_is_message(Kind k) { return k == Kind::out || k == Kind::req; }
bool kind_is_table(Kind k) { return k == Kind::table_n || k == Kind::table_c; }

Value table_selection(const Description& d, const Element& table) {
    // An empty table would give std::clamp an upper bound of -1, below its lower bound, which is
    // undefined.
    if (table.words.empty()) return 0;
    int index = table.offset;
    if (table.ref >= 0 && static_cast<std::size_t>(table.ref) < d.elements.size())
        index += d.elements[table.ref].value;
    // The sum is made in int, so it cannot wrap before clamping. For 4 words and offset -1, an
    // index value of 0 gives -1 and selects 0, while 9 gives 8 and selects 3.
    index = std::clamp(index, 0, static_cast<int>(table.words.size()) - 1);
    return static_cast<Value>(index);
}

}  // namespace patchedit::lang
