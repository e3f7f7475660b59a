/*
 * Verifies that the indexes, array lengths, expressions and screen layout of a Description agree
 * with each other, and names the first fault found. The order of the steps matters: item lists
 * must name existing nodes before the nodes are walked as trees, and nodes and elements are
 * checked one by one before pages, boxes and fields are compared. Ownership in the layout is
 * checked from both ends, container to member and member to container. Nothing is repaired or
 * changed; decode_compiled replaces its caller's description only after this check returns an
 * empty string.
 */
#include "patchedit/lang/check.h"

#include "patchedit/lang/calculator.h"
#include "patchedit/lang/items.h"

namespace patchedit::lang {

namespace {

// Borrows the description by reference, so the object must not outlive it; check_description uses
// a temporary for a single run.
class Checker {
public:
    explicit Checker(const Description& d) : d_(d) {}

    std::string run() {
        // The size test comes first because the loop below indexes elements 0 to 3 directly.
        if (d_.elements.size() < 4) return "predefined elements missing";
        static const char* const specials[] = {"@page", "@box", "@var", "@channel"};
        // The predefined elements are tied to fixed positions: @page is element 0, @box 1, @var 2
        // and @channel 3. Reordering them in one place alone makes descriptions fail here.
        for (int i = 0; i < 4; ++i)
            if (d_.elements[i].kind != Kind::special || d_.elements[i].name != specials[i])
                return "predefined elements out of place";
        // trees() uses these indexes on its seen array without testing them, so this loop has to
        // run before it.
        for (const ItemList& l : d_.item_lists)
            for (Index n : l)
                if (!node(n)) return "item list names a missing node";
        if (!trees()) return "expressions are not trees";
        for (std::size_t i = 0; i < d_.nodes.size(); ++i)
            if (auto f = check_node(d_.nodes[i]); !f.empty()) return f;
        for (std::size_t i = 0; i < d_.elements.size(); ++i)
            if (auto f = check_element(static_cast<Index>(i)); !f.empty()) return f;
        if (auto f = check_layout(); !f.empty()) return f;
        return {};
    }

private:
    template <class T> static bool in(const std::vector<T>& v, Index i) {
        // The sign is tested before the cast, which would turn a negative index into a very large
        // size.
        return i >= 0 && static_cast<std::size_t>(i) < v.size();
    }
    bool node(Index i) const { return in(d_.nodes, i); }
    bool element(Index i) const { return in(d_.elements, i); }
    bool items(Index i) const { return in(d_.item_lists, i); }
    // For optional links: NONE passes, anything else must satisfy the given member check.
    bool opt(Index i, bool (Checker::*valid)(Index) const) const { return i == NONE || (this->*valid)(i); }

    // Every node is reached from at most one place, never deeper than the
    // parser goes: no loops, no sharing, bounded recursion.
    bool trees() {
        std::vector<char> seen(d_.nodes.size(), 0);
        struct Step { Index n; int depth; };
        // An explicit stack keeps the walk off the call stack, however deep or looped the nodes
        // are.
        std::vector<Step> todo;
        for (const ItemList& l : d_.item_lists)
            for (Index n : l) todo.push_back({n, 0});
        while (!todo.empty()) {
            Step s = todo.back();
            todo.pop_back();
            // A node popped twice is shared or part of a loop: one that lists itself as an
            // argument is marked on its first visit and refused on the second. Since a node is
            // expanded once at most, the walk ends even on looped input.
            if (seen[s.n] || s.depth > ITEM_MAX_DEPTH + 1) return false;
            seen[s.n] = 1;
            for (Index a : d_.nodes[s.n].args) {
                // Tested before the push, because the index is used on seen as soon as it is
                // popped.
                if (!node(a)) return false;
                todo.push_back({a, s.depth + 1});
            }
        }
        return true;
    }

    std::string check_node(const Node& n) const {
        switch (n.kind) {
        case NodeKind::number:
        case NodeKind::character:
        case NodeKind::string:
        case NodeKind::marker:
            break;
        case NodeKind::call:
            if (!is_operator_letter(n.letter)) return "unknown operator";
            break;
        case NodeKind::scalar_ref:
        case NodeKind::bytes_ref:
        case NodeKind::words_ref:
        case NodeKind::message_ref: {
            if (!element(n.element)) return "reference to a missing element";
            const Kind k = d_.elements[n.element].kind;
            // Calculator::evaluate picks text or words by the node's kind, while array_at picks by
            // the element's kind, so the two have to agree.
            const bool fits = (n.kind == NodeKind::scalar_ref && kind_is_scalar(k)) ||
                              (n.kind == NodeKind::bytes_ref && kind_is_bytes(k)) ||
                              (n.kind == NodeKind::words_ref && kind_is_words(k)) ||
                              (n.kind == NodeKind::message_ref && kind_is_message(k));
            if (!fits) return "reference of the wrong kind";
            break;
        }
        // decode_compiled casts the kind byte without testing it, so an unknown value is caught
        // here.
        default: return "unknown node kind";
        }
        if (n.prefix > HASH) return "unknown prefix";
        // Only call nodes own arguments.
        if (n.kind != NodeKind::call && !n.args.empty()) return "arguments on a plain node";
        return {};
    }

    std::string check_element(Index ei) const {
        const Element& e = d_.elements[ei];
        if (!kind_is_known(static_cast<int>(e.kind))) return "unknown element kind";
        if (e.name.size() > NAME_MAX_CHARS) return "element name too long";
        if (kind_is_bytes(e.kind)) {
            // The text must fill its declared length exactly, and that length is at least 1, so a
            // cursor from 0 to display_len - 1 always has a byte under it.
            if (e.display_len <= 0 || e.text.size() != static_cast<std::size_t>(e.display_len))
                return "text of the wrong length";
            if (e.value < 0 || e.value >= e.display_len) return "cursor outside its text";
        } else if (!e.text.empty()) {
            return "text on an element without one";
        }
        if (kind_is_words(e.kind)) {
            if (e.words.empty()) return "empty word array";
            // Word arrays in general just have to be non-empty; a table's value is also an index
            // into its words.
            if (kind_is_table(e.kind) && (e.value < 0 || static_cast<std::size_t>(e.value) >= e.words.size()))
                return "table selection outside the table";
        } else if (!e.words.empty()) {
            return "words on an element without them";
        }
        // Here and below, a link is required on the kinds that use it and must be NONE on the
        // others, so a stray index is refused even where it would be in range.
        if (e.kind == Kind::choice || e.kind == Kind::table_c) {
            if (!in(d_.lists, e.list)) return "missing list";
        } else if (e.list != NONE) {
            return "list on an element without one";
        }
        if (kind_is_table(e.kind) && !(element(e.ref) && kind_is_scalar(d_.elements[e.ref].kind)))
            return "table without its index element";
        if ((e.kind == Kind::send || e.kind == Kind::receive || e.kind == Kind::save) &&
            !(element(e.ref) && kind_is_message(d_.elements[e.ref].kind)))
            return "field without its message";
        if (e.kind == Kind::receive || e.kind == Kind::load) {
            if (!(element(e.buffer) && kind_is_words(d_.elements[e.buffer].kind))) return "transfer without its buffer";
        } else if (e.buffer != NONE) {
            return "buffer on an element without one";
        }
        if (e.kind == Kind::global || kind_is_message(e.kind)) {
            // Calculator::evaluate_expression indexes item_lists with this value without testing
            // it.
            if (!items(e.items)) return "missing expression";
        } else if (e.items != NONE) {
            return "expression on an element without one";
        }
        for (Index c : e.changes)
            if (!items(c)) return "missing change expression";
        for (const DependencyLink& l : e.links) {
            // The dependent is required, while the expression and the source node may be NONE.
            if (!element(l.dependent) || !opt(l.items, &Checker::items) || !opt(l.ref, &Checker::node))
                return "broken link";
            // A link is stored on the element it starts from, so its node must refer back to that
            // same element.
            if (l.ref != NONE && d_.nodes[l.ref].element != ei) return "link from a node naming another element";
            if (l.kind > HASH) return "unknown link kind";
        }
        for (const BoxSelector& s : e.selectors)
            if (!in(d_.boxes, s.box) || !d_.boxes[s.box].is_multibox() || s.kind > HASH) return "broken box selector";
        if (e.box != NONE && !in(d_.boxes, e.box)) return "element in a missing box";
        return {};
    }

    // Pages hold boxes, boxes hold fields or sub-boxes, each exactly once.
    std::string check_layout() const {
        std::vector<char> page_seen(d_.pages.size(), 0), box_seen(d_.boxes.size(), 0),
            element_seen(d_.elements.size(), 0);
        for (Index p : d_.editor.pages) {
            if (!in(d_.pages, p) || page_seen[p]) return "page listed twice or missing";
            page_seen[p] = 1;
        }
        // current is a position in the editor's page list, not a page index, and it is not
        // examined when the list is empty.
        if (!d_.editor.pages.empty() && (d_.editor.current < 0 || static_cast<std::size_t>(d_.editor.current) >= d_.editor.pages.size()))
            return "current page outside the editor";
        if (!opt(d_.editor.start_message, &Checker::element) ||
            (d_.editor.start_message != NONE && !kind_is_message(d_.elements[d_.editor.start_message].kind)))
            return "bad start message";
        for (const Page& pg : d_.pages) {
            if (pg.name.size() > NAME_MAX_CHARS) return "page name too long";
            if (!pg.boxes.empty() && (pg.current < 0 || static_cast<std::size_t>(pg.current) >= pg.boxes.size()))
                return "current box outside the page";
            if (auto f = message_or_none(pg.entry_message); !f.empty()) return f;
            for (Index b : pg.boxes) {
                if (!in(d_.boxes, b) || box_seen[b] || d_.boxes[b].parent != NONE) return "box listed twice or missing";
                box_seen[b] = 1;
                // The entries of a multibox are box indexes, those of a plain box are element
                // indexes. Sub-boxes must point back to this parent and cannot be multiboxes
                // themselves, which limits nesting to one level.
                if (d_.boxes[b].is_multibox())
                    for (Index sub : d_.boxes[b].entries) {
                        if (!in(d_.boxes, sub) || box_seen[sub] || d_.boxes[sub].is_multibox() ||
                            d_.boxes[sub].parent != b)
                            return "sub-box listed twice or missing";
                        box_seen[sub] = 1;
                    }
            }
        }
        for (std::size_t bi = 0; bi < d_.boxes.size(); ++bi) {
            const Box& b = d_.boxes[bi];
            if (b.name.size() > NAME_MAX_CHARS) return "box name too long";
            if (auto f = message_or_none(b.entry_message); !f.empty()) return f;
            if (b.is_multibox()) {
                if (!element(b.selector) || b.parent != NONE) return "bad multibox";
                // The field checks below would misread a multibox's entries as elements.
                continue;
            }
            if (b.parent != NONE && !(in(d_.boxes, b.parent) && d_.boxes[b.parent].is_multibox())) return "bad sub-box";
            if (!b.entries.empty() && (b.current < 0 || static_cast<std::size_t>(b.current) >= b.entries.size()))
                return "current field outside the box";
            for (Index ei : b.entries) {
                if (!element(ei) || element_seen[ei]) return "field listed twice or missing";
                element_seen[ei] = 1;
                const Element& e = d_.elements[ei];
                // The field must name this box as its own, which the reverse check below depends
                // on.
                if (e.box != static_cast<Index>(bi)) return "field in the wrong box";
                if (e.kind == Kind::global || e.kind == Kind::buffer || kind_is_message(e.kind) || e.kind == Kind::special)
                    return "variable drawn in a box";
            }
        }
        // The reverse direction: an element that names a box must have been met among some box's
        // fields, and the test above ensured that this was its own box.
        for (std::size_t ei = 0; ei < d_.elements.size(); ++ei)
            if (d_.elements[ei].box != NONE && !element_seen[ei]) return "field missing from its box";
        return {};
    }

    // Messages run on entry are optional, but one that is named must exist and be of a message
    // kind.
    std::string message_or_none(Index m) const {
        if (m == NONE) return {};
        if (!element(m) || !kind_is_message(d_.elements[m].kind)) return "bad entry message";
        return {};
    }

    const Description& d_;
};

}  // namespace

std::string check_description(const Description& d) { return Checker(d).run(); }

}  // namespace patchedit::lang
