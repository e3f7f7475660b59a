/*
 * Computes 16-bit values from the expression nodes of a Description and expands item lists into
 * sequences of such values. Evaluation recurses: evaluate hands call nodes to call, which sends
 * the arguments through evaluate again, and a successful result is stored back into its node. A
 * value travels with a status, so a negative one unwinds through the enclosing calls while
 * note_error keeps the first code with the element named by set_computing. The recursion relies on
 * nodes forming trees with valid indexes, which check_description verifies.
 */
#include "patchedit/lang/calculator.h"

#include <cstring>

namespace patchedit::lang {

// strchr also matches the terminating zero of OPERATOR_LETTERS, so a zero character has to be
// excluded first.
bool is_operator_letter(char c) { return c != 0 && std::strchr(OPERATOR_LETTERS, c) != nullptr; }

// Keeps the low 16 bits and reads them as two's complement: 40000 becomes -25536 and 65537 becomes
// 1.
Value wrap16(long v) { return static_cast<Value>(static_cast<std::uint16_t>(static_cast<unsigned long>(v))); }

Value shift_left(Value x, int n) {
    if (n < 0) return x;
    if (n >= 16) return 0;
    // Going through uint16_t drops the sign, so the shift works on an unsigned pattern: -1 shifted
    // by 4 is 0xFFFF0, which wraps to 0xFFF0, or -16.
    return wrap16(static_cast<long>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) << n));
}

Value shift_right(Value x, int n) {
    if (n < 0) return x;
    // Large counts are answered apart because shifting by the width of the promoted int or more is
    // undefined in C++.
    if (n >= 16) return x < 0 ? -1 : 0;
    return static_cast<Value>(x >> n);
}

namespace {

// Undoes the sign extension of a byte: -1 gives 255. Values from 0 up pass unchanged, even above
// 255, so this is not a mask.
int unsigned_byte(Value x) { return x < 0 ? x + 256 : x; }

// The element array a reference node reads, for element operators.
const Element* referenced(const Description& d, const Node& n) {
    if (n.element < 0 || static_cast<std::size_t>(n.element) >= d.elements.size()) return nullptr;
    return &d.elements[n.element];
}

// Counts bytes or words by the element's kind, the same choice array_at makes, so an index below
// this length is valid there.
int array_length(const Element& e) {
    return kind_is_bytes(e.kind) ? static_cast<int>(e.text.size()) : static_cast<int>(e.words.size());
}

// Bytes are sign-extended: a stored 0x80 reads as -128. The index is not checked here; callers
// establish its range first.
Value array_at(const Element& e, int i) {
    return kind_is_bytes(e.kind) ? static_cast<Value>(static_cast<signed char>(e.text[i])) : e.words[i];
}

void trace_value(std::string* t, Value v) {
    if (t) *t += std::to_string(v) + " ";
}

}  // namespace

// ERR is written even when detailed tracing is off, since trace_ is tested directly and not
// through trace(). A failure in nested calls passes here once per level, but the code recorded
// first stays.
void Calculator::note_error(int code) {
    if (trace_) *trace_ += "ERR";
    if (error_.code == 0) {
        error_.code = code;
        error_.element = computing_;
    }
}

CalcResult Calculator::evaluate(Index index) {
    Node& n = d_.nodes[index];
    CalcResult r{n.value, 1};
    switch (n.kind) {
    case NodeKind::number:
    case NodeKind::character:
    case NodeKind::string:
        return r;
    case NodeKind::scalar_ref:
    case NodeKind::bytes_ref:
    case NodeKind::words_ref: {
        // References read the element afresh at each evaluation. An array used as a plain value
        // yields its first entry, or 0 when it is empty.
        const Element& e = d_.elements[n.element];
        if (n.kind == NodeKind::scalar_ref) r.value = e.value;
        else if (n.kind == NodeKind::bytes_ref) r.value = e.text.empty() ? 0 : array_at(e, 0);
        else r.value = e.words.empty() ? 0 : e.words[0];
        break;
    }
    case NodeKind::message_ref:
    case NodeKind::marker:
        r.value = 0;
        break;
    case NodeKind::call:
        r = call(n);
        // The error result carries the node's previous value in place of the one the failing call
        // returned, and leaving here skips the store below.
        if (r.status < 0) {
            note_error(r.status);
            r.value = n.value;
            return r;
        }
        break;
    }
    n.value = r.value;
    return r;
}

// Reads one entry for ':' and ';', and for 'S' when a slice is evaluated as a single value, which
// is then the entry at the slice's start. The first argument is inspected as a node, not
// evaluated, because the array itself is needed.
CalcResult Calculator::array_access(Node& n) {
    if (n.args.empty()) return {0, CALC_NO_ARGUMENTS};
    const Node& a = d_.nodes[n.args[0]];
    if (a.kind != NodeKind::bytes_ref && a.kind != NodeKind::words_ref) return {0, CALC_WRONG_KIND};
    if (n.args.size() < 2) return {0, CALC_ARGUMENT_COUNT};
    CalcResult i = evaluate(n.args[1]);
    if (i.status < 0) return i;
    const Element& e = d_.elements[a.element];
    if (i.value < 0 || i.value >= array_length(e)) return {0, CALC_RANGE};
    Value v = array_at(e, i.value);
    // A byte 0xF0 arrives as -16 and leaves ';' as 240.
    if (n.letter == ';' && v < 0) v = static_cast<Value>(v + 256);
    trace_value(trace(), v);
    return {v, 1};
}

// p and v read the element itself rather than its value.
CalcResult Calculator::element_operator(Node& n) {
    if (n.args.empty()) return {0, CALC_NO_ARGUMENTS};
    const Node& a = d_.nodes[n.args[0]];
    const Element* e = (a.kind == NodeKind::scalar_ref || a.kind == NodeKind::bytes_ref ||
                        a.kind == NodeKind::words_ref || a.kind == NodeKind::message_ref)
                           ? referenced(d_, a) : nullptr;
    if (n.letter == 'p') {
        if (!e || !(kind_is_bytes(e->kind) || kind_is_table(e->kind))) return {0, CALC_WRONG_KIND};
        return {e->value, 1};
    }
    if (n.args.size() > 1) return {0, CALC_ARGUMENT_COUNT};
    if (e && kind_is_bytes(e->kind)) {
        // A cursor outside the text gives 0 here, where array_access would report CALC_RANGE.
        int i = e->value;
        return {(i >= 0 && i < array_length(*e)) ? array_at(*e, i) : Value(0), 1};
    }
    if (e && kind_is_table(e->kind)) {
        int i = e->value;
        return {(i >= 0 && i < array_length(*e)) ? e->words[i] : Value(0), 1};
    }
    if (e && (e->kind == Kind::send || e->kind == Kind::receive)) return {e->value, 1};
    // Other arguments, such as literals and nested calls, are evaluated in the ordinary way.
    return evaluate(n.args[0]);
}

CalcResult Calculator::call(Node& n) {
    std::string* t = trace();
    if (t) *t += std::string(1, n.letter) + "(";
    // Closes the trace entry opened above. A failing call stays open and is followed by the ERR
    // that note_error writes.
    auto finish = [&](CalcResult r) {
        if (t && r.status >= 0) *t += ")=" + std::to_string(r.value) + " ";
        return r;
    };
    const char op = n.letter;
    // These operators need their first argument as a node, so they are dispatched before the
    // common path reduces it to a number.
    if (op == ':' || op == ';' || op == 'S') return finish(array_access(n));
    if (op == 'p' || op == 'v') return finish(element_operator(n));
    if (n.args.empty()) return {0, CALC_NO_ARGUMENTS};
    if (op == 'z') {
        for (Index a : n.args) {
            // Later arguments run even after one fails. Only the error record is restored; an ERR
            // already traced stays in the trace.
            CalcError saved = error_;
            evaluate(a);
            error_ = saved;  // z discards errors among its arguments
        }
        return finish({0, 0});
    }
    // The argument count is settled before any argument is evaluated, so a call with a wrong count
    // leaves its argument nodes untouched.
    const std::size_t further = n.args.size() - 1;
    switch (op) {
    case 's': case '!': case 'b': case 'B': case 'i': case 'I':
        if (further > 0) return {0, CALC_ARGUMENT_COUNT};
        break;
    case 'm': case 'M': case '?':
        if (further > static_cast<std::size_t>(op == '?' ? 2 : 1)) return {0, CALC_ARGUMENT_COUNT};
        break;
    case 'c':
        if (further > 2) return {0, CALC_ARGUMENT_COUNT};
        break;
    case 'n':
        if (n.args.size() % 2 != 0) return {0, CALC_ARGUMENT_COUNT};
        break;
    default:
        break;
    }
    CalcResult f = evaluate(n.args[0]);
    if (f.status < 0) return f;
    trace_value(t, f.value);
    const Value first = f.value;
    const int u = unsigned_byte(first);
    long acc;
    // acc starts as the result for a single argument. Comparisons start at 1 because further
    // arguments can only clear it; the selectors and n start at 0, the result when nothing is
    // chosen or added. The splitters take bits of the first value: for 300, b gives 44 and B gives
    // 2, while y gives 44 and Y gives 1.
    switch (op) {
    case '=': case '<': case '>': case 'd': case 't': acc = 1; break;
    case '.': case '?': case 'j': case 'J': case 'n': acc = 0; break;
    case 's': acc = static_cast<signed char>(first & 0xFF); break;
    case '!': acc = first == 0; break;
    case 'b': acc = first & 127; break;
    case 'B': acc = shift_right(first, 7) & 127; break;
    case 'y': acc = first & 255; break;
    case 'Y': acc = shift_right(first, 8) & 255; break;
    case 'm': case 'M': acc = u; break;
    default: acc = first; break;
    }
    // A first argument without a value ends the call: the starting result goes out with status 0
    // and the other arguments are not evaluated.
    if (f.status == 0) return finish({wrap16(acc), 0});
    int status = 1;
    Value held = 0;  // threshold of j, base of J, value of an n pair
    for (std::size_t k = 0; k < further; ++k) {
        // Arguments are evaluated before the operator looks at them, so an error in a branch that
        // '?' or '.' would not choose still fails the call.
        CalcResult r = evaluate(n.args[k + 1]);
        if (r.status < 0) return r;
        trace_value(t, r.value);
        const Value dv = r.value;
        const long x = acc;
        switch (op) {
        case '=': acc = x && first == dv; break;
        case '+': acc = wrap16(x + dv); break;
        case '*': acc = wrap16(x * dv); break;
        case '-': acc = wrap16(x - dv); break;
        case '/':
            if (dv == 0) return {0, CALC_DIVISION};
            acc = wrap16(x / dv);  // -32768 / -1 wraps to -32768
            break;
        case '%':
            if (dv == 0) return {0, CALC_DIVISION};
            acc = wrap16(x % dv);
            break;
        case '&': acc = wrap16(x & dv); break;
        case '|': acc = wrap16(x | dv); break;
        case '>': acc = x && first > dv; break;
        case '<': acc = x && first < dv; break;
        case 'd': acc = x && first != dv; break;
        case 't': acc = x && dv >= 0 && dv < 16 && ((static_cast<std::uint16_t>(first) >> dv) & 1); break;
        case 'c':
            // Shift first, then width: c(300, 2, 3) shifts 300 down to 75 and keeps its low three
            // bits, giving 3.
            if (k == 0) acc = shift_right(first, dv);
            else acc = dv <= 0 ? 0 : dv >= 16 ? x : (x & ((1L << dv) - 1));
            break;
        case 'l': acc = shift_left(wrap16(x), dv); break;
        case 'r': acc = shift_right(wrap16(x), dv); break;
        case '?':
            if ((k == 0 && first != 0) || (k == 1 && first == 0)) acc = dv;
            break;
        case '.':
            // The choice counts from zero: .(1, 10, 20, 30) gives 20, and an index past the list
            // leaves 0.
            if (static_cast<long>(k) == first) acc = dv;
            break;
        case 'j':
            // Arguments pair a threshold with a value, and later matches overwrite earlier ones:
            // j(5, 0, 10, 4, 20, 8, 30) gives 20.
            if (k % 2 == 0) held = dv;
            else if (first >= held) acc = dv;
            break;
        case 'J':
            // The base is subtracted from the first value to pick an entry: J(62, 60, 1, 2, 3) has
            // offset 2 and gives 3.
            if (k == 0) held = dv;
            else if (static_cast<long>(k) - 1 == static_cast<long>(first) - held) acc = dv;
            break;
        // For example, n(1, 4, 2, 0) adds 1 << 4 and 2 << 0, giving 18.
        case 'n':
            // pairs (value, shift): first pairs with the second argument.
            if (k == 0) acc = wrap16(x + shift_left(static_cast<Value>(u), dv));
            else if (k % 2 == 1) held = dv;
            else acc = wrap16(x + shift_left(static_cast<Value>(unsigned_byte(held)), dv));
            break;
        // Joins what b and B split: m(44, 2) is 44 + 256 = 300.
        case 'm': acc = wrap16(x + 128L * unsigned_byte(dv)); break;
        case 'M': acc = wrap16(x + 256L * unsigned_byte(dv)); break;
        default: break;  // y, Y, P: further arguments are evaluated and ignored
        }
        // The operator has already applied this argument's value; status 0 stops the arguments
        // after it and marks the whole result as no value.
        if (r.status == 0) {
            status = 0;
            break;
        }
    }
    return finish({wrap16(acc), status});
}

// Items after the first are ignored. An empty list is reported through the status alone, without
// note_error.
CalcResult Calculator::evaluate_expression(Index items) {
    const ItemList& list = d_.item_lists[items];
    if (list.empty()) return {0, CALC_NO_ARGUMENTS};
    return evaluate(list[0]);
}

// An empty list counts as success. Nodes evaluated before a failing item keep their new values.
int Calculator::evaluate_items(Index items) {
    int status = 1;
    for (Index i : d_.item_lists[items]) {
        status = evaluate(i).status;
        if (status < 0) return status;
    }
    return status;
}

// Appends the entries from start up to, but not including, end. The start must lie inside the
// source, while the end is cut to its length: with 5 entries, start 3 and end 9 give entries 3 and
// 4. An end at or before the start appends nothing and still succeeds.
int Calculator::slice_values(Node& n, std::vector<Value>& out, std::size_t capacity) {
    if (n.args.size() < 3) return CALC_ARGUMENT_COUNT;
    const Node& a = d_.nodes[n.args[0]];
    const Element* e = nullptr;
    if (a.kind == NodeKind::bytes_ref || a.kind == NodeKind::words_ref) e = referenced(d_, a);
    else if (a.kind != NodeKind::string) return CALC_WRONG_KIND;
    CalcResult s = evaluate(n.args[1]);
    if (s.status < 0) return s.status;
    CalcResult en = evaluate(n.args[2]);
    if (en.status < 0) return en.status;
    const int length = e ? array_length(*e) : static_cast<int>(a.text.size());
    if (s.value < 0 || s.value >= length) return CALC_RANGE;
    const int end = en.value > length ? length : en.value;
    // Literal text is read as unsigned bytes but element text is sign-extended, so 0x80 gives 128
    // from one and -128 from the other.
    for (int i = s.value; i < end && out.size() < capacity; ++i)
        out.push_back(e ? array_at(*e, i) : static_cast<Value>(static_cast<unsigned char>(a.text[i])));
    return 1;
}

// Appends to out without clearing it, so capacity includes what out already held. Reaching
// capacity ends quietly with 1; after an error the values appended so far remain.
int Calculator::build_values(Index items, std::vector<Value>& out, std::size_t capacity) {
    for (Index i : d_.item_lists[items]) {
        if (out.size() >= capacity) break;
        Node& n = d_.nodes[i];
        if (n.kind == NodeKind::string) {
            for (unsigned char c : n.text)
                if (out.size() < capacity) out.push_back(c);
        } else if (n.kind == NodeKind::bytes_ref || n.kind == NodeKind::words_ref) {
            const Element& e = d_.elements[n.element];
            for (int k = 0; k < array_length(e) && out.size() < capacity; ++k) out.push_back(array_at(e, k));
        } else if (n.kind == NodeKind::call && n.letter == 'S') {
            int st = slice_values(n, out, capacity);
            if (st < 0) {
                // slice_values returns its own range and kind errors unrecorded, so they are
                // recorded here.
                note_error(st);
                return st;
            }
        } else if (n.kind == NodeKind::message_ref) {
            // A message is expanded one level deep. Its items go through evaluate, so an array
            // inside it gives its first entry and not its whole contents.
            const Element& m = d_.elements[n.element];
            if (m.items < 0) continue;
            for (Index item : d_.item_lists[m.items]) {
                if (out.size() >= capacity) break;
                CalcResult r = evaluate(item);
                if (r.status < 0) return r.status;
                out.push_back(r.value);
            }
        } else {
            CalcResult r = evaluate(i);
            if (r.status < 0) return r.status;
            // Items with status 0, such as z, ran for their effect and add nothing.
            if (r.status == 1) out.push_back(r.value);
        }
    }
    return 1;
}

}  // namespace patchedit::lang
