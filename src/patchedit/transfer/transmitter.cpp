/*
 * Walks a message's item list and turns each item into bytes for the sink. Markers and the special
 * calls are handled first, then arrays are expanded, and what remains is evaluated as a single
 * value. Values are split into bytes that pass through the open encoding and only then into the
 * checksum, so the sum covers encoded bytes. Messages nested as plain items share this state with
 * the outer one, and a negative status ends the whole walk.
 */
#include "patchedit/transfer/transmitter.h"

namespace patchedit::transfer {

using namespace patchedit::lang;

void Transmitter::out(std::uint8_t b) {
    if (checksum_open_) sum_ += b;
    sink_.emit(b);
}

void Transmitter::byte(std::uint8_t b) {
    switch (encoding_) {
    case 'e':
        out(b & 0x7F);
        out((b >> 7) & 0x7F);
        break;
    case 'k':
        // The header goes out before the seven bytes it describes, so they are held until the
        // group fills. 0x81 followed by 0x02 sets header bit 0 and leaves bit 1 clear.
        held_[group_] = b & 0x7F;
        carry_ = static_cast<std::uint8_t>(carry_ | (((b >> 7) & 1) << group_));
        if (++group_ == 7) {
            out(carry_);
            for (std::uint8_t h : held_) out(h);
            carry_ = 0;
            group_ = 0;
        }
        break;
    case 'r':
        // carry_ holds the top group_ bits of the byte before, which fill the low end here. In a
        // fresh group 0x81 sends 0x01 and carries 1; 0xFF then sends 0x7E | 1 = 0x7F and carries
        // 3.
        out(static_cast<std::uint8_t>(((b << group_) & 0x7F) | carry_));
        carry_ = static_cast<std::uint8_t>(b >> (7 - group_));
        if (++group_ == 7) {
            out(carry_);
            carry_ = 0;
            group_ = 0;
        }
        break;
    default:
        out(b);
        break;
    }
}

void Transmitter::flush_encoding() {
    // Mended: closing after a complete group sends nothing, so a dump of
    // whole groups (7 n bytes) keeps its length; a partial group is flushed.
    if (group_ == 0) {
        encoding_ = 0;
        carry_ = 0;
        return;
    }
    if (encoding_ == 'k') {
        out(carry_);
        for (int i = 0; i < group_; ++i) out(held_[i]);
    } else if (encoding_ == 'r') {
        out(carry_);
    }
    encoding_ = 0;
    group_ = 0;
    carry_ = 0;
}

// 300 goes out as 0x2C 0x02 with width 1, as 0x2C 0x01 with width 2, and as 0x2C alone with width
// 0.
void Transmitter::value(Value v, int width) {
    const auto u = static_cast<std::uint16_t>(v);
    if (width == 1) {
        byte(u & 0x7F);
        byte((u >> 7) & 0x7F);
    } else if (width == 2) {
        byte(u & 0xFF);
        byte((u >> 8) & 0xFF);
    } else {
        byte(u & 0xFF);
    }
}

// Returns 0 only for a node that is no array, which tells the caller to evaluate it; an empty
// string returns 1 and sends nothing.
int Transmitter::emit_array(const Node& n, int width, int depth) {
    Description& d = calc_.description();
    switch (n.kind) {
    case NodeKind::string:
        for (unsigned char c : n.text) value(c, width);
        return 1;
    case NodeKind::bytes_ref:
        for (unsigned char c : d.elements[n.element].text) value(c, width);
        return 1;
    case NodeKind::words_ref:
        for (Value w : d.elements[n.element].words) value(w, width);
        return 1;
    case NodeKind::message_ref: {
        if (depth >= MESSAGE_MAX_DEPTH) return CALC_NO_ARGUMENTS;
        const Element& m = d.elements[n.element];
        if (width == 0) return items(m.items, depth + 1);
        for (Index i : d.item_lists[m.items]) {
            CalcResult r = calc_.evaluate(i);
            if (r.status < 0) return r.status;
            if (r.status == 1) value(r.value, width);
        }
        return 1;
    }
    default:
        return 0;  // not an array: the caller emits its value
    }
}

int Transmitter::item(Index index, int depth) {
    const Node& n = calc_.description().nodes[index];
    if (n.kind == NodeKind::marker) {
        switch (n.letter) {
        case 'c':
            if (checksum_open_) return SEND_BAD_CHECKSUM;
            checksum_open_ = true;
            sum_ = 0;
            return 1;
        case 'C': {
            if (!checksum_open_) return SEND_BAD_CHECKSUM;
            // Closed before the check byte is sent, so that byte stays out of the sum.
            checksum_open_ = false;
            // A sum of 300 leaves 44 and gives 84, and 300 + 84 is 3 * 128.
            unsigned d = sum_ & 0x7F;
            if (d != 0) d = 128 - d;
            byte(static_cast<std::uint8_t>(d));
            return 1;
        }
        case 'e': case 'k': case 'r':
            flush_encoding();
            encoding_ = n.letter;
            return 1;
        case 'E': case 'K': case 'R':
            flush_encoding();
            return 1;
        default:
            return 1;
        }
    }
    if (n.kind == NodeKind::call && (n.letter == 'i' || n.letter == 'I') && !n.args.empty()) {
        const int width = n.letter == 'i' ? 1 : 2;
        const Node& x = calc_.description().nodes[n.args[0]];
        const int st = emit_array(x, width, depth);
        if (st != 0) return st;
        CalcResult r = calc_.evaluate(n.args[0]);
        if (r.status < 0) return r.status;
        if (r.status == 1) value(r.value, width);
        return 1;
    }
    if (n.kind == NodeKind::call && n.letter == 'P') {
        CalcResult r = calc_.evaluate(index);
        if (r.status < 0) return r.status;
        if (sink_.to_midi()) {
            // Bytes sent so far have to leave before the wait begins, or the pause would come too
            // early in the stream.
            sink_.flush();
            clock_.wait_ticks(clock_.now(), r.value);  // mended: n <= 0 waits nothing
        }
        return 1;
    }
    if (const int st = emit_array(n, 0, depth); st != 0) return st;
    CalcResult r = calc_.evaluate(index);
    if (r.status < 0) return r.status;
    if (r.status == 1) value(r.value, 0);
    return 1;
}

int Transmitter::items(Index list, int depth) {
    if (list == NONE) return 1;
    for (Index i : calc_.description().item_lists[list]) {
        const int st = item(i, depth);
        if (st < 0) return st;
    }
    return 1;
}

int Transmitter::send_message(Index message) {
    // A send that ended on an error can leave a checksum open or a group half filled, so each send
    // resets this state.
    checksum_open_ = false;
    sum_ = 0;
    encoding_ = 0;
    group_ = 0;
    carry_ = 0;
    calc_.set_computing(message);
    const int st = items(calc_.description().elements[message].items, 0);
    // An encoding still open at the end is dropped with the bytes it holds.
    encoding_ = 0;
    sink_.flush();
    sink_.count_message();
    return st;
}

}  // namespace patchedit::transfer
