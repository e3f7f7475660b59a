/*
 * Decodes a whole sound file through libsndfile, then keeps only its first channel, leaving
 * samples at 16-bit integer scale.
 */
#include "wav_file.h"

#include <sndfile.h>

namespace kolm_test {

std::vector<double> read_wav_left(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<short> frames(static_cast<std::size_t>(info.frames) * info.channels);
    sf_readf_short(f, frames.data(), info.frames);
    sf_close(f);
    std::vector<double> left;
    // Samples are interleaved, so in stereo frame 3 starts at index 6.
    for (sf_count_t i = 0; i < info.frames; ++i) left.push_back(frames[static_cast<std::size_t>(i * info.channels)]);
    return left;
}

}  // namespace kolm_test
