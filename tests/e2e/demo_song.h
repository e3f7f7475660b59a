#pragma once
// The demo song that `make run` opens (data/demo.kol), built here and written
// through the program's own save_song; the golden test keeps the shipped file
// equal to what this builds.
//
// Eight measures in A minor at tempo 100 that speeds up to 112 at beat 16:
// piano and bass on MIDI channels 1 and 2, a one-measure drum pattern on
// channel 10 that loops to the end, and lead, pad and bell voices on the FM
// channels 17 to 19.

#include "seq/song/song.h"

namespace kolm_e2e {

inline constexpr int DEMO_BEATS = 32;
inline constexpr int DEMO_TEMPO = 100;
inline constexpr int DEMO_TEMPO_LATER = 112;
inline constexpr int DEMO_TEMPO_BEAT = 16;

// Fills a song whose pool is created and whose slots are initialised.
bool build_demo_song(seq::song::Song& song);

}  // namespace kolm_e2e
