/*
 * Takes names from next_file until it returns nothing, loads each into the same song and counts
 * successes and failures. The number loaded so far decides whether the next file replaces or
 * extends the song. Any callback in the report may be left empty, as each is tested before its
 * call.
 */
#include "seq/frame/bring_up_songs.h"

#include "seq/files/song_loader.h"
#include "seq/clock/clock_rates.h"
#include "seq/frame/song_names.h"

namespace seq::frame {

CommandLineSongs load_command_line_songs(const std::function<std::optional<std::string>()>& next_file,
                                         const std::string& music_dir, song::Song& song,
                                         shared::config::ConfigBlock& config, const SongLoadReport& report) {
    CommandLineSongs done;
    while (const auto arg = next_file()) {
        const std::string name = with_song_extension(*arg);
        if (report.loading) report.loading(name);
        const bool first = done.loaded == 0;
        const files::LoadResult r = files::load_song(music_dir, name, !first, song, config);
        if (!r.ok()) {
            ++done.failed;
            if (report.failed) report.failed(r);
        } else {
            ++done.loaded;
            if (first) {
                // The clamped value is stored back, so a file tempo of 300 leaves both the current
                // and the initial tempo at 239.
                const int tempo = clock::clamp_tempo(song.state.current_tempo.load(std::memory_order_relaxed));
                song.state.current_tempo.store(tempo, std::memory_order_relaxed);
                song.state.initial_tempo = tempo;
                // The name as typed (or as found in the music directory), case kept.
                song.state.file_name = r.path;
                song.state.save_format = r.type;
            }
        }
        if (report.loaded) report.loaded();
    }
    return done;
}

}  // namespace seq::frame
