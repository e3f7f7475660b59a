#include "tools/fmconv/instrument_text.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace tools::fmconv {
namespace {

using shared::fm::FmInstrument;

// The five format pieces of one operator: A V E K Mu, S Lv, At Dc, Su Rl, W.
void append_operator(std::string& out, std::uint8_t r20, std::uint8_t r40, std::uint8_t r60, std::uint8_t r80,
                     std::uint8_t rE0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "   %1.1d %1.1d %1.1d %1.1d %2.2d %1.1d %2.2d %2.2d %2.2d %2.2d %2.2d %1.1d ",
                  r20 >> 7 & 1, r20 >> 6 & 1, r20 >> 5 & 1, r20 >> 4 & 1, r20 & 15, r40 >> 6, r40 & 63, r60 >> 4,
                  r60 & 15, r80 >> 4, r80 & 15, rE0 & 3);
    out += buf;
}

// One decimal number as the C library's %d reads it: blanks skipped, an
// optional sign, at least one digit. False when none stands at `at`, or when
// it does not fit an int (mended: the old reader wrapped it silently).
bool read_number(std::string_view s, std::size_t& at, int& value, bool& overflow) {
    std::size_t i = at;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    long long v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        if (v <= INT_MAX) v = v * 10 + (s[i] - '0');
    }
    if (negative) v = -v;
    if (v > INT_MAX || v < INT_MIN) overflow = true;
    value = static_cast<int>(overflow ? 0 : v);
    at = i;
    return true;
}

std::uint8_t low_byte(long long v) { return static_cast<std::uint8_t>(v & 0xFF); }

}  // namespace

std::string text_preamble(std::string_view cmf_name) {
    std::string out = "Transcription of the instruments block of CMF file ";
    out += cmf_name;
    out += ":\n";
    out += std::string(80, '-');
    out += "\nNum M(A V E K Mu S Lv At Dc Su Rl W) C(A V E K Mu S Lv At Dc Su Rl W) F C V Tr\n";
    out += "\nSounds (0-127):\n";
    return out;
}

std::string text_line(int number, const FmInstrument& record) {
    const auto& b = record.bytes;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03d", number);
    std::string out = buf;
    append_operator(out, b[0], b[2], b[4], b[6], b[8]);
    append_operator(out, b[1], b[3], b[5], b[7], b[9]);
    // Tr: byte values 64..255 are the negative transpositions.
    std::snprintf(buf, sizeof buf, " %1.1d %1.1d %1.1d %+3.3d\n", b[10] >> 1 & 7, b[10] & 1, b[11] & 1,
                  record.transposition());
    out += buf;
    return out;
}

std::string initialiser_line(int number, const FmInstrument& record) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "/*%03d*/ { ", number);
    std::string out = buf;
    for (int i = 0; i < shared::fm::FM_RECORD_SIZE; ++i) {
        std::snprintf(buf, sizeof buf, "0x%2.2X%s", record.bytes[i], i + 1 < shared::fm::FM_RECORD_SIZE ? "," : " ");
        out += buf;
    }
    out += "},\n";
    return out;
}

std::string missing_text_line(int number) {
    char buf[96];
    std::snprintf(buf, sizeof buf,
                  "%03d   0 0 0 0 00 0 00 00 00 00 00 0    0 0 0 0 00 0 00 00 00 00 00 0  0 0 0 +00\n", number);
    return buf;
}

std::string text_section_after(int number) {
    switch (number) {
        case 127: return "\nBass Drum:\n";
        case 128: return "\nHit-Hat / Snare:\n";
        case 129: return "\nTom / Cymbal:\n";
        default: return {};
    }
}

TextLine parse_text_line(std::string_view line) {
    TextLine out;
    int count = 0;
    bool overflow = false;
    std::size_t at = 0;
    int value = 0;
    // A thirtieth number makes the line no instrument, so one more is looked for.
    while (count <= TEXT_FIELDS && read_number(line, at, value, overflow)) {
        if (count < TEXT_FIELDS) out.numbers[count] = value;
        ++count;
    }
    out.used = count == TEXT_FIELDS && !overflow;
    return out;
}

FmInstrument pack_text_fields(const int* f) {
    // Plain arithmetic, each byte modulo 256: a field out of range spills over.
    // (64-bit sums: the fields are whole ints and the sum must not overflow.)
    // An operator's bytes are every other one: the modulator's 0, 2, 4, 6, 8,
    // the carrier's 1, 3, 5, 7, 9.
    auto op = [](const int* p, std::uint8_t* b) {
        b[0] = low_byte(128LL * p[0] + 64LL * p[1] + 32LL * p[2] + 16LL * p[3] + p[4]);
        b[2] = low_byte(64LL * p[5] + p[6]);
        b[4] = low_byte(16LL * p[7] + p[8]);
        b[6] = low_byte(16LL * p[9] + p[10]);
        b[8] = low_byte(p[11]);
    };
    FmInstrument r{};
    std::uint8_t* b = r.bytes.data();
    op(f, b);
    op(f + 12, b + 1);
    b[10] = low_byte(2LL * f[24] + f[25]);
    b[11] = low_byte(f[26]);
    b[12] = low_byte(f[27]);
    return r;
}

TextBank read_instrument_text(std::string_view text) {
    TextBank out;
    if (!text.empty() && text.back() == '\x1A') text.remove_suffix(1);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        // Mended: a line is one line whatever its length (the old reader cut it
        // after 99 characters and read the rest as a line of its own).
        TextLine parsed = parse_text_line(line);
        if (!parsed.used) continue;
        const int number = parsed.numbers[0];
        if (number < 0 || number >= shared::fm::FM_BANK_SIZE) continue;
        out.bank[number] = pack_text_fields(parsed.numbers + 1);
        ++out.instruments;
    }
    return out;
}

}  // namespace tools::fmconv
