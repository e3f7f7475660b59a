// A settings block patched by anyone: mending always gives a block in range,
// and a mended block needs no more mending. Locating a block never reads
// outside the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shared/config/config_image.h"
#include "shared/config/config_mend.h"

using namespace shared::config;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)locate_config_block(std::span(data, size));

    ConfigBlock block;
    std::memcpy(block.bytes().data(), data, size < CONFIG_BLOCK_SIZE ? size : CONFIG_BLOCK_SIZE);
    config_mend(block);
    ConfigBlock again = block;
    if (config_mend(again) != 0) std::abort();
    const bool in_range = block.TEMPO() >= TEMPO_MIN && block.TEMPO() <= TEMPO_MAX &&
                          block.beat_divisor() >= DIVISOR_MIN && block.bar_divisor() >= DIVISOR_MIN &&
                          block.record_countdown() >= 0 && block.play_countdown() <= COUNTDOWN_MAX &&
                          block.master_volume() <= VOLUME_MAX && block.fm_volume() <= VOLUME_MAX &&
                          block.SYNCHRO() <= SYNCHRO_MAX && block.METRONOME() <= 3 &&
                          block.FILENAME().size() < FILENAME_SIZE && (block.AUTO() & AUTO_PASSED) == 0;
    if (!in_range) std::abort();
    for (int n = 0; n < MACRO_COUNT; ++n)
        if (block.MACRO(n).size() >= static_cast<std::size_t>(MACRO_WORDS)) std::abort();
    return 0;
}
