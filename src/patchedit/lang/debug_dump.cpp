/*
 * Writes a compiled Description as plain text without changing or evaluating anything, so the
 * values shown are the ones stored at the time of the call. dump_description walks editor, pages
 * and boxes, then the elements and the lists, and appends to one string. An element is written as
 * its own line from element_line followed by its dependencies from element_links, and both reach
 * expressions through the recursive dump_item. Objects refer to each other by index; NONE is
 * handled where a reference is optional, and other indexes must be valid for the tables of d.
 */
#include "patchedit/lang/debug_dump.h"

#include <cstdarg>
#include <cstdio>

namespace patchedit::lang {

namespace {

// The attribute makes the compiler check each call's arguments against its format, which is why a
// Value is printed with %d or passed through hex first and sizes are cast to int.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats in two passes: the first call writes nothing and returns the length, the second fills a
// string of that size. An empty result or a formatting error gives an empty string.
std::string format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    // The measuring pass uses up ap, so the writing pass needs its own copy, taken before ap is
    // read.
    va_copy(ap2, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    // The size includes the terminating zero, which lands on the string's own terminator; without
    // the + 1 the last character would be cut off.
    std::vsnprintf(s.data(), s.size() + 1, fmt, ap2);
    va_end(ap2);
    return s;
}

// Going through 16 unsigned bits keeps the sign from spreading: -1 prints as FFFF, not FFFFFFFF.
unsigned hex(Value v) { return static_cast<std::uint16_t>(v); }
const char* help_of(const Element& e) { return e.help ? e.help->c_str() : ""; }
// The pointer belongs to the name stored in d, so it is valid only while that element stays
// unchanged and in place.
const char* name_of(const Description& d, Index e) { return e == NONE ? "" : d.elements[e].name.c_str(); }
const char* list_of(const Description& d, Index l) { return l == NONE ? "" : d.lists[l].name.c_str(); }

// Writes each item followed by its stored value in decimal and hexadecimal. A reference &a whose
// node holds 65 comes out as "&a=65/41 ", and a string "AB" shows the code of its first character.
std::string items_with_values(const Description& d, Index items) {
    std::string s;
    if (items == NONE) return s;
    for (Index i : d.item_lists[items]) {
        const Node& n = d.nodes[i];
        s += dump_item(d, i);
        // These nodes stand for a whole word array, a marker or a message, so there is no single
        // value to print.
        if (n.kind == NodeKind::words_ref || n.kind == NodeKind::marker || n.kind == NodeKind::message_ref)
            s += " ";
        else
            s += format("=%d/%X ", n.value, hex(n.value));
    }
    return s;
}

// One line for each kind, with no default case so that the compiler can warn when a new Kind is
// not handled here.
std::string element_line(const Description& d, const Element& e) {
    switch (e.kind) {
    case Kind::separator: return format("SEPARATOR [%s]\n", e.label.c_str());
    case Kind::num:
        return format("NUM %s[%s] =%X [%X...%X] def=%X step=%d len=%d help=[%s]\n", e.name.c_str(), e.label.c_str(),
                      hex(e.value), hex(e.min), hex(e.max), hex(e.def), e.step, e.display_len, help_of(e));
    case Kind::string:
        return format("STRING %s[%s] =\"%s\" [%X...%X] def=\"%s\"(%d) help=[%s]\n", e.name.c_str(), e.label.c_str(),
                      e.text.c_str(), hex(e.min), hex(e.max), e.default_text.c_str(), e.display_len, help_of(e));
    case Kind::choice:
        return format("CHOICE %s[%s] =%d list=%s [%d...%d] def=%d step=%d len=(%d,%d) help=[%s]\n", e.name.c_str(),
                      e.label.c_str(), e.value, list_of(d, e.list), e.min, e.max, e.def, e.step, e.display_len,
                      e.number_width, help_of(e));
    // The stored value comes first, then the expression it is computed from. Only item 0 of the
    // list counts in an expression, and the list may be absent or empty.
    case Kind::global: {
        std::string s = format("GLOBAL %s =%X help=[%s] ", e.name.c_str(), hex(e.value), help_of(e));
        if (e.items != NONE && !d.item_lists[e.items].empty()) s += dump_item(d, d.item_lists[e.items][0]);
        return s + "\n";
    }
    case Kind::table_n:
        return format("TABLE/N %s [%s] index=[%s] offset=%d len=%d (%d...%d) step=%d def=%d help=[%s]\n",
                      e.name.c_str(), e.label.c_str(), name_of(d, e.ref), e.offset, static_cast<int>(e.words.size()),
                      e.min, e.max, e.step, e.def, help_of(e));
    case Kind::table_c:
        return format("TABLE/C %s [%s] index=[%s] offset=%d size=%d list=%s (%d...%d) step=%d def=%d len=%d help=[%s]\n",
                      e.name.c_str(), e.label.c_str(), name_of(d, e.ref), e.offset, static_cast<int>(e.words.size()),
                      list_of(d, e.list), e.min, e.max, e.step, e.def, e.display_len, help_of(e));
    case Kind::buffer: return format("BUFFER %s size=%d\n", e.name.c_str(), static_cast<int>(e.words.size()));
    case Kind::out: return "OUT " + e.name + " " + items_with_values(d, e.items) + "\n";
    case Kind::req: return "REQ " + e.name + " " + items_with_values(d, e.items) + "\n";
    case Kind::special: return format("SPEC %s =%X help=[%s]\n", e.name.c_str(), hex(e.value), help_of(e));
    case Kind::send:
        return format("SEND %s [%s] mess=[%s] help=[%s]\n", e.name.c_str(), e.label.c_str(), name_of(d, e.ref),
                      help_of(e));
    // RECEIVE and LOAD reuse general fields: offset is the first sysex number, min and max are the
    // byte range, and step holds the decode letter, hence the cast to char.
    case Kind::receive:
        return format("RECEIVE %s [%s] mess=[%s] buf=[%s] nsysex=%d (%d...%d) decode=%c help=[%s]\n", e.name.c_str(),
                      e.label.c_str(), name_of(d, e.ref), name_of(d, e.buffer), e.offset, e.min, e.max,
                      static_cast<char>(e.step), help_of(e));
    case Kind::save:
        return format("SAVE %s [%s] =\"%s\" def=\"%s\"(%d) mess=[%s] help=[%s]\n", e.name.c_str(), e.label.c_str(),
                      e.text.c_str(), e.default_text.c_str(), e.display_len, name_of(d, e.ref), help_of(e));
    case Kind::load:
        return format("LOAD %s [%s] =\"%s\" def=\"%s\"(%d) buf=[%s] nsysex=%d (%d...%d) decode=%c help=[%s]\n",
                      e.name.c_str(), e.label.c_str(), e.text.c_str(), e.default_text.c_str(), e.display_len,
                      name_of(d, e.buffer), e.offset, e.min, e.max, static_cast<char>(e.step), help_of(e));
    }
    // Reached only when kind holds a number that is not one of the enumerators.
    return "???\n";
}

// Lists what follows from a change of e: the dependents to recompute, the change item lists and
// the multiboxes it selects. An element with none of these adds nothing.
std::string element_links(const Description& d, const Element& e) {
    std::string s;
    for (const DependencyLink& l : e.links) {
        s += "     link";
        // The character in parentheses is the prefix used where e is mentioned; the one after the
        // arrow is the prefix of the dependent's name. A mention &a in the line of $b gives
        // "link(&)-> $b".
        if (l.ref != NONE) s += format("(%c)", prefix_char(d.nodes[l.ref].prefix));
        s += format("-> %c%s\n", prefix_char(l.kind), name_of(d, l.dependent));
    }
    for (Index c : e.changes) s += "     chg= " + items_with_values(d, c) + "\n";
    if (!e.selectors.empty()) {
        s += "     linkboxes-> ";
        // The selector's prefix is printed as its number here, so & shows as (1).
        for (const BoxSelector& b : e.selectors) s += format("%s(%d) ", d.boxes[b.box].name.c_str(), b.kind);
        s += "\n";
    }
    return s;
}

// The entries of a multibox are indexes into boxes, those of a plain box indexes into elements.
// The kind of box must therefore be tested before any entry is used, and the multibox branch must
// return. Sub-boxes are written by recursion with no depth limit, so a multibox must not contain
// itself.
void dump_box(const Description& d, Index bi, std::string& s) {
    const Box& b = d.boxes[bi];
    if (b.is_multibox()) {
        s += format("  MULTIBOX %s var=%s\n", b.name.c_str(), name_of(d, b.selector));
        for (Index sub : b.entries) dump_box(d, sub, s);
        return;
    }
    s += format("  BOX %s %s (%d,%d,%d,%d) help=[%s]\n", b.name.c_str(), b.title.c_str(), b.x, b.y, b.w, b.h,
                b.help ? b.help->c_str() : "");
    for (Index ei : b.entries) {
        const Element& e = d.elements[ei];
        s += "    " + element_line(d, e) + element_links(d, e);
    }
}

}  // namespace

// Rebuilds the source form of one node, going down into the arguments of a call. Numbers are
// written in hexadecimal without a mark, so 65 reads "41" and -1 reads "FFFF".
std::string dump_item(const Description& d, Index node) {
    const Node& n = d.nodes[node];
    switch (n.kind) {
    case NodeKind::number: return format("%X", hex(n.value));
    case NodeKind::character: return format("'%c'", static_cast<char>(n.value));
    case NodeKind::string: return "\"" + n.text + "\"";
    case NodeKind::scalar_ref:
    case NodeKind::bytes_ref:
    case NodeKind::words_ref:
    case NodeKind::message_ref: return std::string(1, prefix_char(n.prefix)) + name_of(d, n.element);
    case NodeKind::call: {
        std::string s(1, n.letter);
        s += "(";
        for (std::size_t i = 0; i < n.args.size(); ++i) {
            if (i) s += ",";
            s += dump_item(d, n.args[i]);
        }
        return s + ")";
    }
    // Both marker forms are written with an opening brace. The item parser stores the letter of a
    // closing marker in upper case, so "{c" is dumped as {c} and "}c" as {C}. A marker without a
    // letter shows a question mark.
    case NodeKind::marker: return format("{%c}", n.letter ? n.letter : '?');
    }
    return "???";
}

std::string dump_description(const Description& d) {
    std::string s = "---------- EDITOR:\n";
    s += "EDITOR " + d.editor.name;
    if (d.editor.start_message != NONE) s += std::string(" ") + name_of(d, d.editor.start_message);
    s += "\n";
    for (Index pi : d.editor.pages) {
        const Page& p = d.pages[pi];
        s += format(" PAGE %s %s help=[%s]\n", p.name.c_str(), p.title.c_str(), p.help ? p.help->c_str() : "");
        for (Index bi : p.boxes) dump_box(d, bi, s);
    }
    s += "---------- VARIABLES:\n";
    // Fields were written with their boxes above, so this pass picks the kinds that act as plain
    // variables. It follows creation order, which puts the predefined elements first.
    for (const Element& e : d.elements) {
        if (e.kind == Kind::global || e.kind == Kind::buffer || kind_is_message(e.kind) || e.kind == Kind::special)
            s += element_line(d, e) + element_links(d, e);
    }
    s += "---------- LISTS:\n";
    for (const List& l : d.lists) {
        s += "LIST " + l.name + "\n";
        for (const ListEntry& en : l.entries) s += format(" (%d)=\"%s\"\n", en.number, en.text.c_str());
    }
    return s;
}

}  // namespace patchedit::lang
