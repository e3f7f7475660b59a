// libFuzzer target: the Standard MIDI File reader, loading and appending,
// in a roomy pool and a small one; what loads must also write as a MIDI
// file that reads back.
#include <cstdint>
#include <vector>

#include "fuzz_common.h"
#include "seq/files/midi_file_write.h"

using namespace fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<Song> big, small, again;
    std::vector<std::uint8_t> image = {'M', 'T', 'h', 'd'};
    image.insert(image.end(), data, data + size);

    shared::config::ConfigBlock config = shared::config::shipped_config();
    Song& song = fresh_song(big, DEFAULT_FREE_BYTES);
    seq::files::LoadResult r = seq::files::load_song_image(image, false, song, config);
    check_song(song);
    if (r.ok()) {
        for (int format : {0, 1}) {
            std::vector<std::uint8_t> out = seq::files::write_midi_file(song, format);
            Song& back = fresh_song(again, DEFAULT_FREE_BYTES);
            seq::files::load_song_image(out, false, back, config);
            check_song(back);
        }
    }
    seq::files::load_song_image(image, true, song, config);
    check_song(song);

    Song& tight = fresh_song(small, POOL_RESERVED_BYTES + 40 * POOL_BYTES_PER_BLOCK);
    seq::files::load_song_image(image, false, tight, config);
    check_song(tight);
    return 0;
}
