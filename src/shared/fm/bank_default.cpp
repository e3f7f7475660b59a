#include "shared/fm/bank_default.h"

#include <algorithm>
#include <cstring>

#include "shared/fm/bank_default_voices.h"

namespace shared::fm {
namespace {

// The block as it lies in the executable: marker, zero byte, 131 records.
struct DefaultFmBlock {
    char marker[FM_BLOCK_MARKER_SIZE];
    std::uint8_t records[FM_BLOCK_SIZE];
};
static_assert(sizeof(DefaultFmBlock) == FM_BLOCK_MARKER_SIZE + FM_BLOCK_SIZE);

constexpr DefaultFmBlock make_block() {
    DefaultFmBlock block{{'f', 'M', 'i', 'N', 'S', '\0'}, {}};
    for (int r = 0; r < FM_BANK_SIZE; ++r)
        for (int i = 0; i < FM_RECORD_SIZE; ++i) block.records[r * FM_RECORD_SIZE + i] = DEFAULT_VOICES[r].bytes[i];
    return block;
}

}  // namespace

// Writable and external, so it lands in the initialised data where the
// configurator rewrites it; the marker's bytes exist nowhere else in the file.
[[gnu::used]] DefaultFmBlock kolm_default_fm_block = make_block();

FmBank default_fm_bank() {
    // Read through an opaque pointer: the compiler may not assume the stored
    // bytes are the ones it compiled, since the file may have been rewritten.
    const DefaultFmBlock* block = &kolm_default_fm_block;
    asm volatile("" : "+r"(block));
    FmBank bank;
    for (int r = 0; r < FM_BANK_SIZE; ++r) {
        std::memcpy(bank[r].bytes.data(), block->records + r * FM_RECORD_SIZE, FM_RECORD_SIZE);
        // A rewritten block may hold any bytes: the transposition is brought into -48..48.
        int tr = std::clamp(bank[r].transposition(), -48, 48);
        bank[r].bytes[12] = static_cast<std::uint8_t>(tr & 0xFF);
    }
    return bank;
}

}  // namespace shared::fm
