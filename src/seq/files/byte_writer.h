#pragma once
// Appends numbers to a file image in memory, in either byte order.

#include <cstdint>
#include <string_view>
#include <vector>

namespace seq::files {

class ByteWriter {
public:
    std::vector<std::uint8_t>& bytes() { return out_; }
    std::size_t size() const { return out_.size(); }

    void u8(unsigned v) { out_.push_back(static_cast<std::uint8_t>(v)); }
    void le16(unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void be16(unsigned v) {
        u8((v >> 8) & 0xFF);
        u8(v & 0xFF);
    }
    void be32(std::uint32_t v) {
        be16(v >> 16);
        be16(v & 0xFFFF);
    }
    // A MIDI variable-length quantity (at most 0x0FFFFFFF).
    void vlq(std::uint32_t v) {
        std::uint8_t groups[4];
        int n = 0;
        v &= 0x0FFFFFFF;
        do {
            groups[n++] = static_cast<std::uint8_t>(v & 0x7F);
            v >>= 7;
        } while (v && n < 4);
        while (n > 1) u8(groups[--n] | 0x80);
        u8(groups[0]);
    }
    // Room for n more bytes, for loops that write through a local pointer;
    // they hand back how many they used with used().
    std::uint8_t* grow(std::size_t n) {
        std::size_t at = out_.size();
        out_.resize(at + n);
        return out_.data() + at;
    }
    void used(const std::uint8_t* end) { out_.resize(static_cast<std::size_t>(end - out_.data())); }
    void reserve(std::size_t n) { out_.reserve(n); }
    void text(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }
    // Overwrites a big-endian 32-bit number written earlier at pos.
    void patch_be32(std::size_t pos, std::uint32_t v) {
        out_[pos] = static_cast<std::uint8_t>(v >> 24);
        out_[pos + 1] = static_cast<std::uint8_t>(v >> 16);
        out_[pos + 2] = static_cast<std::uint8_t>(v >> 8);
        out_[pos + 3] = static_cast<std::uint8_t>(v);
    }

private:
    std::vector<std::uint8_t> out_;
};

}  // namespace seq::files
