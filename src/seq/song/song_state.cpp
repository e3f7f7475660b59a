// Song-wide state: the joker list.
#include "seq/song/song_state.h"

namespace seq::song {

int Jokers::find(int beat) const {
    for (int i = 0; i < count_; ++i)
        if (beats_[i] == beat) return i;
    return -1;
}

bool Jokers::add(int beat) {
    // Equal beats may stand twice: each is its own joker letter.
    if (full() || beat < 0 || beat >= MAX_BEATS) return false;
    int i = count_;
    while (i > 0 && beats_[i - 1] > beat) {
        beats_[i] = beats_[i - 1];
        --i;
    }
    beats_[i] = static_cast<std::int16_t>(beat);
    ++count_;
    return true;
}

bool Jokers::remove_at(int i) {
    if (i < 0 || i >= count_) return false;
    for (int k = i; k + 1 < count_; ++k) beats_[k] = beats_[k + 1];
    --count_;
    return true;
}

}  // namespace seq::song
