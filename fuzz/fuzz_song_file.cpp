// libFuzzer target: the native song file reader, loading and appending, in
// a roomy pool and a small one. What loads must write and read back stably.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_common.h"
#include "seq/files/song_file_write.h"

using namespace fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<Song> big, small, again;
    // Inputs are song files: give the reader its magic.
    std::vector<std::uint8_t> image = {'K', 'O', 'L', 'M'};
    image.insert(image.end(), data, data + size);

    shared::config::ConfigBlock config = shared::config::shipped_config();
    Song& song = fresh_song(big, DEFAULT_FREE_BYTES);
    seq::files::LoadResult r = seq::files::load_song_image(image, false, song, config);
    check_song(song);
    seq::files::load_song_image(image, true, song, config);
    check_song(song);

    Song& tight = fresh_song(small, POOL_RESERVED_BYTES + 40 * POOL_BYTES_PER_BLOCK);
    seq::files::load_song_image(image, false, tight, config);
    check_song(tight);

    if (r.ok()) {
        // Written once more, the song reads back and writes the same bytes.
        Song& s1 = fresh_song(big, DEFAULT_FREE_BYTES);
        seq::files::load_song_image(image, false, s1, config);
        std::vector<std::uint8_t> first = seq::files::write_song_file(s1, config);
        Song& s2 = fresh_song(again, DEFAULT_FREE_BYTES);
        shared::config::ConfigBlock c2 = shared::config::shipped_config();
        if (!seq::files::load_song_image(first, false, s2, c2).ok()) std::abort();
        check_song(s2);
        std::vector<std::uint8_t> second = seq::files::write_song_file(s2, c2);
        Song& s3 = fresh_song(big, DEFAULT_FREE_BYTES);
        shared::config::ConfigBlock c3 = shared::config::shipped_config();
        if (seq::files::load_song_image(second, false, s3, c3).ok() &&
            seq::files::write_song_file(s3, c3) != second)
            std::abort();
    }
    return 0;
}
