#pragma once
// Measuring rendered sound: loudness and pitch of a stretch of stereo samples.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform::audio::testing {

inline constexpr int RATE = 48000;

// The left channel of frames [from, to) of interleaved stereo samples.
inline std::vector<double> left(const std::vector<std::int16_t>& stereo, std::size_t from, std::size_t to) {
    std::vector<double> out;
    to = std::min(to, stereo.size() / 2);
    for (std::size_t i = from; i < to; ++i) out.push_back(stereo[2 * i]);
    return out;
}

inline double rms(const std::vector<double>& x) {
    double sum = 0;
    for (double v : x) sum += v * v;
    return x.empty() ? 0.0 : std::sqrt(sum / x.size());
}

inline std::size_t frame_at_ms(double ms) { return static_cast<std::size_t>(ms * RATE / 1000.0); }

// Fundamental by normalised autocorrelation: the shortest lag whose correlation
// comes within 10% of the best, refined by a parabola through its neighbours.
inline double pitch_hz(const std::vector<double>& x, double lo_hz = 40, double hi_hz = 4000) {
    const int min_lag = static_cast<int>(RATE / hi_hz), max_lag = static_cast<int>(RATE / lo_hz);
    // Lags go up to max_lag + 1 (the parabola's right neighbour).
    const int n = static_cast<int>(x.size()) - max_lag - 1;
    if (n <= 0) return 0;
    std::vector<double> r(max_lag + 2, 0.0);
    double e0 = 0;
    for (int i = 0; i < n; ++i) e0 += x[i] * x[i];
    if (e0 == 0) return 0;
    for (int lag = min_lag; lag <= max_lag + 1; ++lag) {
        double s = 0, e1 = 0;
        for (int i = 0; i < n; ++i) {
            s += x[i] * x[i + lag];
            e1 += x[i + lag] * x[i + lag];
        }
        r[lag] = e1 > 0 ? s / std::sqrt(e0 * e1) : 0;
    }
    double best = *std::max_element(r.begin() + min_lag, r.begin() + max_lag + 1);
    for (int lag = min_lag + 1; lag <= max_lag; ++lag) {
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            double d = a - 2 * b + c;
            double shift = d != 0 ? 0.5 * (a - c) / d : 0;
            return RATE / (lag + shift);
        }
    }
    return 0;
}

// The first frame from `from` on whose left sample exceeds threshold.
inline std::size_t onset(const std::vector<std::int16_t>& stereo, std::size_t from, int threshold) {
    for (std::size_t i = from; i < stereo.size() / 2; ++i)
        if (std::abs(stereo[2 * i]) > threshold) return i;
    return stereo.size() / 2;
}

}  // namespace platform::audio::testing
