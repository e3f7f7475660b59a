/*
 * Carries the change of one element on to the elements that depend on it. propagate walks the
 * links of the changed element, lets recompute evaluate each dependent, and calls itself for those
 * the change travels through, with path_ holding the chain now in progress. initial_computation is
 * a separate pass over all elements that sets starting values and boxes. Both work on the
 * calculator's description and tell it which element is being computed.
 */
#include "patchedit/lang/propagate.h"

#include <algorithm>

namespace patchedit::lang {

namespace {
// Answers for two prefixes: that of the reference, to decide on recomputing, and that of the
// link's kind, to decide on travelling further. AT gives false whatever the flags.
bool follows(int prefix, int flags) {
    if (prefix == AMP || prefix == HASH) return (flags & (PROPAGATE_EDITED | PROPAGATE_COMMAND)) != 0;
    if (prefix == DOLLAR) return (flags & PROPAGATE_COMMAND) != 0;
    return false;
}
}  // namespace

bool Propagator::recompute(Index t, Index items) {
    Description& d = calc_.description();
    Element& e = d.elements[t];
    calc_.set_computing(t);
    // A link without items only has a table take its value again from table_selection; other kinds
    // stay as they are.
    if (items == NONE) {
        if (!kind_is_table(e.kind)) return false;
        const Value sel = table_selection(d, e);
        const bool changed = sel != e.value;
        e.value = sel;
        return changed;
    }
    switch (e.kind) {
    case Kind::num:
    case Kind::choice:
    case Kind::global: {
        CalcResult r = calc_.evaluate_expression(items);
        if (r.status != 1) return false;
        Value v = r.value;
        // The clamp comes before the comparison: with a max of 127 and a stored 127, a result of
        // 200 counts as no change. A global keeps the raw result.
        if (e.kind != Kind::global) v = std::clamp(v, e.min, e.max);
        const bool changed = v != e.value;
        d.elements[t].value = v;
        return changed;
    }
    case Kind::string:
    case Kind::table_n:
    case Kind::table_c:
    case Kind::buffer: {
        std::vector<Value> values;
        const bool text = e.kind == Kind::string;
        const std::size_t capacity = text ? e.text.size() : e.words.size();
        if (calc_.build_values(items, values, capacity) < 0) return false;
        Element& w = d.elements[t];
        bool changed = false;
        for (std::size_t i = 0; i < values.size() && i < capacity; ++i) {
            Value v = values[i];
            if (text) {
                // Only the low byte counts, and it is cut before the clamp: 0x141 is clamped as
                // 0x41.
                const char c = static_cast<char>(std::clamp<Value>(static_cast<Value>(v & 0xFF), w.min, w.max));
                changed |= w.text[i] != c;
                w.text[i] = c;
            } else {
                if (w.kind != Kind::buffer) v = std::clamp(v, w.min, w.max);
                changed |= w.words[i] != v;
                w.words[i] = v;
            }
        }
        return changed;
    }
    case Kind::out:
        // No old value is compared here, so a message always counts as recomputed, which lets
        // propagate send it.
        calc_.evaluate_items(items);
        return true;
    default:
        return false;
    }
}

int Propagator::propagate(Index v, int flags) {
    Description& d = calc_.description();
    // path_ holds only the current chain, so an element reached by two separate branches is
    // handled twice; only coming back to one still on the chain, or a chain that is too deep,
    // stops here. An earlier error is not overwritten.
    if (std::find(path_.begin(), path_.end(), v) != path_.end() ||
        static_cast<int>(path_.size()) >= PROPAGATE_MAX_DEPTH) {
        CalcError& err = calc_.first_error();
        if (err.code == 0) err = {CALC_CYCLE, v};
        return 0;
    }
    path_.push_back(v);
    int outcome = 0;
    // Links may be added to no element while we run, but copy: a send may
    // reach code that looks at the description.
    const std::vector<DependencyLink> links = d.elements[v].links;
    for (const DependencyLink& l : links) {
        const Index t = l.dependent;
        const int r = l.ref == NONE ? -1 : d.nodes[l.ref].prefix;
        bool recomputed = false;
        if (l.ref == NONE) {
            recomputed = recompute(t, NONE);
        } else if (follows(r, flags)) {
            recomputed = recompute(t, l.items);
            if (recomputed && d.elements[t].kind == Kind::out && (r == DOLLAR || r == HASH) &&
                !(flags & PROPAGATE_NO_SEND) && send_) {
                if (send_(t) >= 0) outcome |= PROPAGATE_SENT;
            }
        }
        if (recomputed) outcome |= PROPAGATE_CHANGED;
        // Travelling on does not depend on `recomputed`: dependents further down are visited even
        // when this value stayed the same.
        if (follows(l.kind, flags)) {
            const int sub = flags | ((l.kind == AT || l.kind == AMP) ? PROPAGATE_NO_SEND : 0);
            outcome |= propagate(t, sub);
        }
    }
    for (const BoxSelector& s : d.elements[v].selectors) {
        // An "&" selector needs an explicit command, unlike an "&" reference, which also follows
        // an edit.
        const bool follow = ((s.kind == AMP || s.kind == DOLLAR) && (flags & PROPAGATE_COMMAND)) ||
                            (s.kind == HASH && (flags & (PROPAGATE_EDITED | PROPAGATE_COMMAND)));
        if (!follow) continue;
        Box& b = d.boxes[s.box];
        if (b.current != d.elements[v].value) {
            b.current = d.elements[v].value;
            outcome |= PROPAGATE_MULTIBOX;
        }
    }
    path_.pop_back();
    return outcome;
}

int Propagator::initial_computation() {
    Description& d = calc_.description();
    for (std::size_t i = 0; i < d.elements.size(); ++i) {
        Element& e = d.elements[i];
        const Index ei = static_cast<Index>(i);
        calc_.set_computing(ei);
        int status = 1;
        if (e.kind == Kind::global && e.items != NONE) {
            if (std::string* t = calc_.trace()) *t += "CALC " + e.name + " ";
            CalcResult r = calc_.evaluate_expression(e.items);
            // Status 0 still stores its value although it ends the walk; a negative status keeps
            // the old one.
            if (r.status >= 0) d.elements[i].value = r.value;
            status = r.status;
            if (std::string* t = calc_.trace()) *t += "\n";
        } else if (kind_is_message(e.kind) && e.items != NONE) {
            std::string* t = calc_.trace();
            const std::size_t before = t ? t->size() : 0;
            status = calc_.evaluate_items(e.items);
            if (t && t->size() != before) *t += "\n";
        }
        // Done before the status test, so the element that ends the walk still sets its boxes.
        for (const BoxSelector& s : d.elements[i].selectors) d.boxes[s.box].current = d.elements[i].value;
        // Quirk: a z() as a GLOBAL or as the last item of a message (status 0)
        // ends the walk as an error does.
        if (status != 1) return status;
    }
    return 1;
}

}  // namespace patchedit::lang
