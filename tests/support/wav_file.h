#pragma once
// Reading back the WAV files our programs render.

#include <string>
#include <vector>

namespace kolm_test {

// The left channel of a 16-bit WAV file as samples; empty when it cannot be read.
std::vector<double> read_wav_left(const std::string& path);

}  // namespace kolm_test
