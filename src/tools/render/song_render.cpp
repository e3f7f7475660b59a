/*
 * Renders one song to a sound file by running the sequencer's engine on a hand-driven timer
 * instead of a real one. The renderer and the optional synthesizer are built first, then a Player
 * that is wired to both, and the song is loaded before the output file is opened. After the
 * initial settings are sent, each timer tick lets the engine send its events, and the renderer
 * then produces sound up to the same virtual moment. The samples collect in one buffer that is
 * written in blocks, and a tail follows the last beat before the file takes its final name.
 */
#include "tools/render/song_render.h"

#include "platform/libs/sndfile_library.h"
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/audio/gm_synth.h"
#include "platform/audio/offline_renderer.h"
#include "platform/clock/time_base.h"
#include "platform/clock/timer.h"
#include "seq/clock/clock_control.h"
#include "seq/clock/clock_rates.h"
#include "seq/clock/clock_wiring.h"
#include "seq/engine/devices.h"
#include "seq/engine/hooks.h"
#include "seq/engine/realtime.h"
#include "seq/files/song_loader.h"
#include "seq/song/song.h"
#include "shared/config/config_defaults.h"
#include "shared/fm/fm_driver.h"
#include "shared/midi/midi_port.h"

namespace tools::render {

using platform::libs::sndfile;
namespace {

namespace fs = std::filesystem;
using platform::audio::OfflineRenderer;

// Counted in frames, so it is one second at a rate of 48000 and a little longer at 44100.
constexpr std::size_t FLUSH_FRAMES = 48000;  // written to the file a second at a time

// The sound file, written under a temporary name beside the target and
// renamed into place when complete, so a failed render leaves no half file.
class SoundFile {
public:
    // Checks that the library is there before the first call through sndfile(). The format comes
    // from the target's extension, matched in all lower or all upper case, so a name ending in
    // .Wav is refused.
    bool open(const std::string& path, int rate, std::string& error) {
        path_ = path;
        if (!platform::libs::sndfile_library(error)) return false;
        const std::string ext = fs::path(path).extension().string();
        int format = 0;
        if (ext == ".wav" || ext == ".WAV") format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        else if (ext == ".flac" || ext == ".FLAC") format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        else {
            error = path + ": the name must end in .wav or .flac";
            return false;
        }
        // For song.wav and process 123 this gives .song.wav.part123 in the same directory, so the
        // later rename need not move data between file systems.
        temp_ = (fs::path(path).parent_path() / ("." + fs::path(path).filename().string() + ".part" +
                                                 std::to_string(::getpid()))).string();
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 2;
        info.format = format;
        file_ = sndfile().sf_open(temp_.c_str(), SFM_WRITE, &info);
        // No handle exists after a failed open, so the library's message is asked for with a null
        // one.
        if (!file_) {
            error = path + ": " + sndfile().sf_strerror(nullptr);
            return false;
        }
        return true;
    }
    // The vector holds left and right samples in turn, and the library counts frames: 96000 values
    // are 48000 frames. Fewer frames taken than offered counts as failure.
    bool write(const std::vector<std::int16_t>& stereo) {
        const auto frames = static_cast<sf_count_t>(stereo.size() / 2);
        return sndfile().sf_writef_short(file_, stereo.data(), frames) == frames;
    }
    bool finish(std::string& error) {
        // Closing completes the file, so it has to come before the rename. The handle is cleared
        // so that the destructor does not close it a second time.
        const int closed = sndfile().sf_close(file_);
        file_ = nullptr;
        std::error_code ec;
        if (closed != 0) error = path_ + ": " + sndfile().sf_error_number(closed);
        else fs::rename(temp_, path_, ec);
        if (closed == 0 && ec) error = path_ + ": " + ec.message();
        if (!error.empty()) fs::remove(temp_, ec);
        return error.empty();
    }
    // Acts only when finish was not reached after a successful open, as when an exception unwinds
    // the render.
    ~SoundFile() {
        if (file_) {
            sndfile().sf_close(file_);
            std::error_code ec;
            fs::remove(temp_, ec);
        }
    }

private:
    SNDFILE* file_ = nullptr;
    std::string path_, temp_;
};

// The sequencer's real-time half, as kol assembles it, on a timer driven by hand.
struct Player {
    // The renderer and the tap are used by reference and pointer, so both must outlive the Player.
    // The tap is null when no synthesizer is wanted.
    explicit Player(OfflineRenderer& r, platform::midi::MidiTap* tap)
        : fm(r.chip(), &r.controls()), output(port, &fm, nullptr), input(port, song.state),
          rt(song, output, services, input), hooks(rt), clock(timer, song.state, hooks) {
        port.set_tap(tap);
    }
    // Clock and port are stopped while the song, engine and driver they work with still exist; the
    // members are destroyed only after this body.
    ~Player() {
        clock.clock_stop();
        port.port_stop();
    }

    // Members are constructed in the order they are declared here, whatever the initializer list
    // says. Keep owner before song, and song, port and fm before the parts that are built from
    // them.
    std::unique_ptr<seq::song::Song> owner = std::make_unique<seq::song::Song>();
    seq::song::Song& song = *owner;
    shared::config::ConfigBlock config = shared::config::shipped_config();
    shared::midi::MidiPort port;
    shared::fm::FmDriver fm;
    seq::engine::DeviceOutput output;
    seq::engine::PortInput input;
    platform::clock::ManualTimer timer;
    seq::engine::ClockServices services{clock};
    seq::engine::Realtime rt;
    seq::engine::EngineHooks hooks;
    seq::clock::Clock clock;
};

// The beats to render: the longest track with its loops, where an endless
// loop plays as long as the longest other track (at least once through).
std::int32_t render_length(const seq::song::Song& song) {
    std::int32_t longest = 0;
    for (int s = 0; s < seq::song::TRACK_COUNT; ++s) {
        const seq::song::TrackHeader& h = song.slots[s];
        // The loop start must lie before the track's end for the loop to count as endless.
        const bool endless = h.looping_on() && h.looping_beat < h.beats && h.loop_count() == seq::song::LOOPS_ENDLESS;
        const std::int32_t beats = seq::song::Song::track_play_length(h);
        // An endless 4-beat track beside a 32-beat one gives 32; alone it gives 4, one pass.
        longest = std::max(longest, endless ? std::int32_t(h.beats) : beats);
    }
    return longest;
}

}  // namespace

// Each early return leaves ok false with the reason in error. Renderer and synthesizer are
// declared before the Player, so they are also destroyed after it on those paths.
RenderResult render_song(const RenderOptions& o) {
    RenderResult result;
    // Frame 0 of the file is moment 0 of the virtual clock.
    platform::clock::ManualTimer time_base;
    // A temporary time base for building the renderer and the synthesizer; it is released before
    // the Player's own timer takes over.
    time_base.use_as_time_base(true);
    OfflineRenderer renderer(o.core, o.rate);
    std::unique_ptr<platform::audio::GmSynth> synth;
    if (o.synth) {
        const std::string font = o.soundfont.empty() ? platform::audio::default_soundfont() : o.soundfont;
        // The outcome is not tested here: without a synthesizer the render goes on, and synth_note
        // tells the user why.
        synth = platform::audio::GmSynth::open(font, o.rate, platform::audio::SynthMode::on, result.synth_note);
        renderer.set_layer(synth.get());
    }
    time_base.use_as_time_base(false);

    auto p = std::make_unique<Player>(renderer, synth.get());
    p->timer.use_as_time_base(true);
    seq::song::Song& song = p->song;
    if (!song.pool.pool_create(seq::song::DEFAULT_FREE_BYTES) || !song.init_slots()) {
        result.error = "Not enough memory left...";
        return result;
    }
    const seq::files::LoadResult loaded = seq::files::load_song("", o.song, false, song, p->config);
    if (!loaded.ok()) {
        result.error = o.song + ": Loading error";
        return result;
    }
    SoundFile file;
    // Opened only after the song has loaded, so a song that cannot be read creates no temporary
    // file.
    if (!file.open(o.out, o.rate, result.error)) return result;

    p->port.set_stamp_source(seq::clock::song_stamp_source(song.state));
    p->port.port_start();
    p->clock.set_tasks(&p->rt.idle, &p->rt.playback);
    p->clock.set_card_present(true);
    p->clock.clock_save_start();
    p->clock.clock_idle();
    p->fm.fm_init(true, p->config.BLASTERTYPE());
    p->fm.set_mixer(p->config.master_volume(), p->config.fm_volume());
    p->rt.settings.load(p->config);
    // Must follow the load, which fills the settings from the configuration; the file gets no
    // metronome.
    p->rt.settings.metronome = 0;
    // The clamped tempo is stored back, so the song state, the clock and the length estimate start
    // from the same value.
    const int tempo = seq::clock::clamp_tempo(song.state.current_tempo.load());
    song.state.current_tempo = tempo;
    p->rt.send_all_initial_settings();

    const std::int64_t length_ticks = static_cast<std::int64_t>(render_length(song)) * seq::song::TICKS_PER_BEAT;
    // Beats times 60 over the starting tempo: 32 beats at 100 give 19.2 seconds. Tempo changes
    // within the song are not counted, so this serves only the progress report.
    const double length_s = length_ticks * 60.0 / (tempo * seq::song::TICKS_PER_BEAT);
    // The initial settings took virtual time of their own (their pauses): that
    // sound is rendered and dropped, so the file starts with the song.
    std::vector<std::int16_t> pending;
    renderer.render_until(platform::clock::now_us(), pending);
    pending.clear();

    song.build_playlist(0);
    song.state.pass_mode = seq::song::PASS_PLAY;
    // One tick before beat 0, so the first tick of the clock reaches the start of the song.
    song.state.set_transport(-1, seq::song::TICKS_PER_BEAT - 1);
    p->clock.clock_play(tempo);

    bool written = true;
    // Holds samples back until a full block of 96000 values is there, unless all is set for the
    // last, shorter one. After a failed write, written stays false and no later block is offered
    // to the file.
    const auto flush = [&](bool all) {
        if (pending.size() < 2 * FLUSH_FRAMES && !all) return;
        written = written && file.write(pending);
        result.frames += pending.size() / 2;
        pending.clear();
        if (o.progress) o.progress(static_cast<double>(result.frames) / o.rate, length_s);
    };
    // Tick by tick: the engine sends what falls due, the sound follows up to that moment.
    while (p->clock.mode() == seq::clock::ClockMode::play) {
        p->timer.fire(1);
        renderer.render_until(platform::clock::now_us(), pending);
        flush(false);
        if (song.state.transport().absolute() >= length_ticks) break;
    }
    // Notes still held (a loop cut at the song's length) end as at a stop; the
    // panic's own pauses fall inside the tail.
    const std::uint64_t song_end_us = platform::clock::now_us();
    p->rt.panic(0);
    p->clock.clock_idle();
    // The tail counts from the song's end, not from after the panic: 2.0 seconds become 2000000
    // microseconds.
    const std::uint64_t end_us = song_end_us + static_cast<std::uint64_t>(o.tail_seconds * 1e6);
    renderer.render_until(end_us, pending);
    flush(true);
    p.reset();
    if (!written) result.error = o.out + ": the file could not be written whole";
    if (!file.finish(result.error)) return result;
    result.ok = result.error.empty();
    return result;
}

}  // namespace tools::render
