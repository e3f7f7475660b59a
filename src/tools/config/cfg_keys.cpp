/*
 * Turns the values of one settings line into bytes of a packed configuration block. cfg_apply
 * finds the key's offset by summing the sizes in KEYS, then takes one of three paths: colour
 * attribute, macro, or the per-key rules of apply_value_key. Values hands out the tokens in order,
 * and the first one missing or unreadable ends the line. Nothing is rolled back then, so fields
 * stored before the failure stay in the block. Numbers out of range are clamped or cut to their
 * low bits, not refused.
 */
#include "tools/config/cfg_keys.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tools::config {
namespace {

using shared::config::ConfigBlock;
namespace off = shared::config::offset;

// The order is the block's layout: a key's offset is the sum of the sizes before it, so
// BLASTERADD, after 29 one-byte colours, lies at 29 and BLASTERINT at 31. Moving or resizing an
// entry shifts all that follow, while apply_value_key writes through the separate off:: constants,
// so the two must agree.
constexpr std::array<CfgKey, 60> KEYS = {{
    {"A_GEN", 1},        {"A_FILE", 1},      {"A_TIME", 1},     {"A_TEMPO", 1},      {"A_STATUS", 1},
    {"A_SSRECORD", 1},   {"A_SSPLAY", 1},    {"A_SSEDIT", 1},   {"A_MEM", 1},        {"A_MEMHI", 1},
    {"A_MACROREC", 1},   {"A_MACROPLAY", 1}, {"A_PARAMHI", 1},  {"A_CURSOFF", 1},    {"A_CURSON", 1},
    {"A_NOTEHI", 1},     {"A_STEP", 1},      {"A_ASK", 1},      {"A_MENUHI", 1},     {"A_MENUHISEL", 1},
    {"A_GSPEC", 1},      {"A_GLOOP", 1},     {"A_GSEL", 1},     {"A_GREC", 1},       {"A_GPUNCH", 1},
    {"A_JOKER", 1},      {"A_MSINFO", 1},    {"A_MSERR", 1},    {"A_MSWORK", 1},     {"BLASTERADD", 2},
    {"BLASTERINT", 2},   {"SYSEXPAUSE", 4},  {"METRONOME", 1},  {"METROBEEP", 4},    {"METROMIDI", 6},
    {"MIDITHRU", 1},     {"MIDIFLASH", 1},   {"BACKUP", 1},     {"TEMPO", 2},        {"LOCALCTRL", 2},
    {"SYNCHRO", 1},      {"PANIC", 1},       {"COUNTDOWN", 4},  {"FILENAME", 82},    {"AUTO", 1},
    {"MACRO0", 96},      {"MACRO1", 96},     {"MACRO2", 96},    {"MACRO3", 96},      {"MACRO4", 96},
    {"MACRO5", 96},      {"MACRO6", 96},     {"MACRO7", 96},    {"MACRO8", 96},      {"MACRO9", 96},
    {"ZAP", 1},          {"BLASTERTYPE", 2}, {"MIXER", 2},      {"KEYBOARD", 15},    {"METROBLINK", 1},
}};

constexpr std::size_t total_size() {
    std::size_t n = 0;
    for (const CfgKey& k : KEYS) n += k.size;
    return n;
}
// Checks the sum only; two entries swapped by mistake would still pass.
static_assert(total_size() == shared::config::CONFIG_BLOCK_SIZE);

constexpr std::size_t FILENAME_TOKEN_MAX = 44;

// Reads the values of one line in order; every read either yields a value or
// marks the line failed.
class Values {
public:
    explicit Values(std::span<const std::string> v) : v_(v) {}
    // A token that fails to parse is not consumed, and out keeps its old value.
    bool next(long& out, bool hex = false) {
        if (i_ >= v_.size() || !cfg_number(v_[i_], out, hex)) return fail();
        ++i_;
        return true;
    }
    bool clamped(long& out, long lo, long hi) {
        if (!next(out)) return false;
        out = std::clamp(out, lo, hi);
        return true;
    }
    bool token(std::string& out) {
        if (i_ >= v_.size()) return fail();
        out = v_[i_++];
        return true;
    }
    bool ok() const { return ok_; }

private:
    bool fail() { ok_ = false; return false; }
    std::span<const std::string> v_;
    std::size_t i_ = 0;
    bool ok_ = true;
};

// Keeps the low byte, so 300 becomes 44 and -1 becomes 255.
std::uint8_t u8(long v) { return static_cast<std::uint8_t>(v & 0xFF); }
std::uint16_t u16(long v) { return static_cast<std::uint16_t>(v & 0xFFFF); }

// Fields that take clamped (or unclamped) small numbers, one after another.
struct Field {
    std::size_t offset;
    long lo, hi;  // lo > hi: no clamping
    int width;    // bytes
};

// Stores as it reads: if the second value is bad, the first field has already changed. A width
// other than 1 or 2 writes four bytes.
bool store_fields(Values& in, ConfigBlock& b, std::initializer_list<Field> fields) {
    for (const Field& f : fields) {
        long v = 0;
        if (!in.next(v)) return false;
        if (f.lo <= f.hi) v = std::clamp(v, f.lo, f.hi);
        if (f.width == 1) b.put_u8(f.offset, u8(v));
        else if (f.width == 2) b.put_u16(f.offset, u16(v));
        else b.put_u32(f.offset, static_cast<std::uint32_t>(v));
    }
    return true;
}

constexpr long NO_CLAMP_LO = 1, NO_CLAMP_HI = 0;

bool apply_value_key(std::string_view key, Values& in, ConfigBlock& b) {
    long v = 0, w = 0, x = 0;
    if (key == "BLASTERADD") {
        // The address is read as hexadecimal without a prefix: "220" stores 544.
        if (!in.next(v, true)) return false;
        b.put_u16(off::BLASTERADD, u16(v));
    } else if (key == "BLASTERINT") {
        return store_fields(in, b, {{off::BLASTERINT, NO_CLAMP_LO, NO_CLAMP_HI, 2}});
    } else if (key == "SYSEXPAUSE") {
        if (!in.clamped(v, 0, 200)) return false;
        // Scaled by 1000, so the top value 200 becomes 200000, which needs the four-byte field.
        b.put_u32(off::SYSEXPAUSE, static_cast<std::uint32_t>(v * 1000));
    } else if (key == "METRONOME") {
        if (!in.next(v) || !in.next(w)) return false;
        // Two switches in one byte: 1 and 1 give 3. Neither is clamped, so a first value of 2
        // would count as the second switch.
        b.put_u8(off::METRONOME, u8(v + 2 * w));
    } else if (key == "METROBEEP") {
        return store_fields(in, b, {{off::beat_divisor, 200, 10000, 2}, {off::bar_divisor, 200, 10000, 2}});
    } else if (key == "METROMIDI") {
        if (!in.clamped(v, 1, 32)) return false;
        // One number from 1 to 32 becomes a bank and a zero-based channel: 16 gives 0 and 15, 17
        // gives 1 and 0.
        b.put_u8(off::metro_bank, u8((v - 1) / 16));
        b.put_u8(off::metro_channel, u8((v - 1) % 16));
        // Velocities start at 1 because MIDI takes a note-on with velocity 0 as a note-off.
        return store_fields(in, b, {{off::bar_note, 0, 127, 1}, {off::bar_velocity, 1, 127, 1},
                                    {off::beat_note, 0, 127, 1}, {off::beat_velocity, 1, 127, 1}});
    } else if (key == "MIDITHRU" || key == "MIDIFLASH" || key == "BACKUP") {
        const std::size_t at = key == "MIDITHRU" ? off::MIDITHRU : key == "MIDIFLASH" ? off::MIDIFLASH : off::BACKUP;
        return store_fields(in, b, {{at, NO_CLAMP_LO, NO_CLAMP_HI, 1}});
    } else if (key == "TEMPO") {
        return store_fields(in, b, {{off::TEMPO, 6, 239, 2}});
    } else if (key == "LOCALCTRL") {
        if (!in.clamped(v, 0, 2)) return false;
        // Stored before the second value is read, so a line with only one value changes the mode
        // and still fails.
        b.put_u8(off::local_mode, u8(v));
        if (!in.clamped(w, 1, 16)) return false;
        // Maps 1..16 to 16..31.
        b.put_u8(off::local_state, u8(w + 15));
    } else if (key == "SYNCHRO") {
        return store_fields(in, b, {{off::SYNCHRO, 0, 3, 1}});
    } else if (key == "PANIC") {
        if (!in.clamped(v, 0, 1) || !in.clamped(w, 0, 1) || !in.clamped(x, 0, 1)) return false;
        // The clamps to 0 or 1 keep each switch in its own bit: 1, 0, 1 gives 5.
        b.put_u8(off::PANIC, u8(v + 2 * w + 4 * x));
    } else if (key == "COUNTDOWN") {
        return store_fields(in, b, {{off::record_countdown, 0, 1000, 2}, {off::play_countdown, 0, 1000, 2}});
    } else if (key == "FILENAME") {
        std::string name;
        if (!in.token(name)) return false;
        name.resize(std::min(name.size(), FILENAME_TOKEN_MAX));
        // Writes the whole field, with zeros after the name, so no tail of a longer earlier name
        // survives.
        for (std::size_t i = 0; i < shared::config::FILENAME_SIZE; ++i)
            b.put_u8(off::FILENAME + i, i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
        return store_fields(in, b, {{off::save_format, 0, 2, 1}});
    } else if (key == "AUTO") {
        if (!in.clamped(v, 0, 1) || !in.clamped(w, 0, 1) || !in.clamped(x, 0, 1)) return false;
        b.put_u8(off::AUTO, u8(v | w << 1 | x << 2));
    } else if (key == "ZAP") {
        if (!in.clamped(v, 0, 1) || !in.clamped(w, 0, 127)) return false;
        // The switch is stored inverted: 0 sets ZAP_OFF and 1 leaves it out. The number, at most
        // 127, takes bits 0 to 6.
        b.put_u8(off::ZAP, u8((v == 0 ? shared::config::ZAP_OFF : 0) | w));
    } else if (key == "BLASTERTYPE") {
        return store_fields(in, b, {{off::BLASTERTYPE, NO_CLAMP_LO, NO_CLAMP_HI, 2}});
    } else if (key == "MIXER") {
        return store_fields(in, b, {{off::master_volume, 0, 7, 1}, {off::fm_volume, 0, 7, 1}});
    } else if (key == "KEYBOARD") {
        std::string row;
        // The row must have exactly KEYBOARD_SIZE characters; otherwise none of it is written.
        if (!in.token(row) || row.size() != shared::config::KEYBOARD_SIZE) return false;
        for (std::size_t i = 0; i < row.size(); ++i) b.put_u8(off::KEYBOARD + i, static_cast<std::uint8_t>(row[i]));
    } else if (key == "METROBLINK") {
        return store_fields(in, b, {{off::METROBLINK, 0, 1, 1}});
    } else {
        // A key added to KEYS that is neither colour nor macro ends here until it gets a branch
        // above.
        return false;
    }
    return true;
}

}  // namespace

std::span<const CfgKey> cfg_keys() { return KEYS; }

std::size_t cfg_key_offset(std::string_view name) {
    std::size_t at = 0;
    for (const CfgKey& k : KEYS) {
        if (k.name == name) return at;
        at += k.size;
    }
    return NO_KEY;
}

int cfg_macro_number(std::string_view name) {
    // The length test keeps out names such as "MACRO10".
    if (name.size() == 6 && name.substr(0, 5) == "MACRO" && name[5] >= '0' && name[5] <= '9') return name[5] - '0';
    return -1;
}

bool cfg_number(std::string_view token, long& value, bool hex) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
    const auto digit = [hex](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // At least one digit must follow the optional sign, so "" and "-" fail and value stays
    // untouched.
    if (i >= token.size() || digit(token[i]) < 0) return false;
    long v = 0;
    // Stops at the first character that is no digit and ignores the rest: "12x" reads as 12.
    for (; i < token.size() && digit(token[i]) >= 0; ++i) {
        // Saturate rather than overflow: every field clamps or keeps low bits.
        if (v < (1L << 40)) v = v * (hex ? 16 : 10) + digit(token[i]);
    }
    value = negative ? -v : v;
    return true;
}

CfgApply cfg_apply(std::string_view key, std::span<const std::string> values, ConfigBlock& block) {
    CfgApply r;
    const std::size_t at = cfg_key_offset(key);
    if (at == NO_KEY) return r;
    Values in(values);
    // The one-byte colours head the table, so an offset below ATTRIBUTE_COUNT is enough to
    // recognise one.
    if (at < static_cast<std::size_t>(shared::config::ATTRIBUTE_COUNT)) {
        long fg = 0, bg = 0, blink = 0;
        // All three are read before the write, so a bad colour line leaves the block alone.
        if (!in.next(fg) || !in.next(bg) || !in.next(blink)) return r;
        // Packs the text attribute: 15, 1, 1 gives 15 + 16 + 128 = 159. Parts are not clamped, so
        // a foreground of 16 counts as background 1.
        r.attribute = static_cast<unsigned>((fg + 16 * bg + 128 * blink) & 0xFF);
        block.put_u8(at, static_cast<std::uint8_t>(r.attribute));
        r.colour = true;
        r.ok = true;
        return r;
    }
    if (const int m = cfg_macro_number(key); m >= 0) {
        const std::size_t base = shared::config::offset::MACRO0 + shared::config::MACRO_SIZE * m;
        for (int w = 0; w < shared::config::MACRO_WORDS; ++w) {
            long code = 0;
            // A line that breaks off here leaves the codes read so far in the block, without a new
            // end mark.
            if (!in.next(code)) return r;
            block.put_s16(base + 2 * w, static_cast<std::int16_t>(code));
            // The end mark is stored before the loop stops; words after it keep what the block
            // held.
            if (code == shared::config::MACRO_END) {
                r.ok = true;
                return r;
            }
        }
        return r;  // 48 codes and no end mark
    }
    r.ok = apply_value_key(key, in, block);
    return r;
}

}  // namespace tools::config
