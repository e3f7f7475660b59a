#pragma once
// A bounded cursor over a file held in memory.
//
// Every read checks what is left and fails instead of reading past the end;
// a failed read consumes nothing. The song file is little-endian, Standard
// MIDI Files are big-endian, so both orders are offered.

#include <cstddef>
#include <cstdint>
#include <span>

namespace seq::files {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool at_end() const { return pos_ >= data_.size(); }

    bool u8(std::uint8_t& v) {
        if (remaining() < 1) return false;
        v = data_[pos_++];
        return true;
    }
    bool peek(std::uint8_t& v) const {
        if (remaining() < 1) return false;
        v = data_[pos_];
        return true;
    }
    bool le16(std::uint16_t& v) {
        if (remaining() < 2) return false;
        v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool le16s(std::int16_t& v) {
        std::uint16_t u;
        if (!le16(u)) return false;
        v = static_cast<std::int16_t>(u);
        return true;
    }
    bool be16(std::uint16_t& v) {
        if (remaining() < 2) return false;
        v = static_cast<std::uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
        pos_ += 2;
        return true;
    }
    bool be32(std::uint32_t& v) {
        if (remaining() < 4) return false;
        v = (static_cast<std::uint32_t>(data_[pos_]) << 24) |
            (static_cast<std::uint32_t>(data_[pos_ + 1]) << 16) |
            (static_cast<std::uint32_t>(data_[pos_ + 2]) << 8) | data_[pos_ + 3];
        pos_ += 4;
        return true;
    }
    // The next n bytes, or an empty span (nothing consumed) when fewer are left.
    bool bytes(std::size_t n, std::span<const std::uint8_t>& out) {
        if (remaining() < n) return false;
        out = data_.subspan(pos_, n);
        pos_ += n;
        return true;
    }
    bool skip(std::size_t n) {
        if (remaining() < n) return false;
        pos_ += n;
        return true;
    }

    // The bytes not yet read, for loops that keep their cursor in a local;
    // they hand back how far they got with advance().
    std::span<const std::uint8_t> rest() const { return data_.subspan(pos_); }
    void advance(std::size_t n) { pos_ += n < remaining() ? n : remaining(); }
    void seek(std::size_t pos) { pos_ = pos < data_.size() ? pos : data_.size(); }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

}  // namespace seq::files
