// The JACK output on JACK's frame clock: when the stream is placed afresh, and
// notes heard by a JACK peer exactly as many samples apart as their stamps.
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "support/jack_server.h"
#include "platform/audio/audio_sink.h"
#include "platform/audio/cycle_clock.h"
#include "platform/audio/write_queue.h"
#include "platform/clock/time_base.h"

namespace platform::audio {
namespace {

TEST(CycleClock, PlacedAtStartAndOnlyAfterADiscontinuity) {
    constexpr std::int64_t LATENCY = 3167, BLOCK = 2667;
    // One cycle after another: where the server's estimate of the cycle's start
    // lies against the stream's steady course (`shift`), and whether the stream
    // must move.
    struct Step { const char* what; std::uint32_t first_frame; std::uint32_t frames; std::int64_t shift; bool fresh; };
    constexpr std::int64_t LIMIT = CycleClock::DRIFT_LIMIT_US;
    const Step steps[] = {
        {"the first cycle", 1000, 128, 0, true},
        {"the next", 1128, 128, 0, false},
        {"the server's estimate wanders a little", 1256, 128, 2, false},
        {"... either way", 1384, 128, -LIMIT, false},
        {"the clocks have drifted apart", 1512, 128, LIMIT + 1, true},
        {"steady again, on the new course", 1640, 128, LIMIT + 1, false},
        {"an xrun: frames lost", 2024, 128, LIMIT + 1, true},
        {"frames repeated (a restarted server)", 0, 128, LIMIT + 1, true},
        {"the cycle grows", 128, 256, LIMIT + 1, true},
        {"steady", 384, 256, LIMIT + 1, false},
        {"the frame counter jumps to its end", 0xFFFFFF80u, 256, LIMIT + 1, true},
        {"and wraps", 0x80, 256, LIMIT + 1, false},
    };
    CycleClock clock;
    std::int64_t stream = 0, course = 50000;
    for (const Step& s : steps) {
        const std::int64_t start = course + s.shift;
        auto at = clock.place({s.first_frame, start, s.frames}, stream, LATENCY);
        EXPECT_EQ(at.has_value(), s.fresh) << s.what;
        if (at) {
            EXPECT_EQ(*at, start - LATENCY) << s.what;
            stream = *at;
        }
        stream += BLOCK;
        course += BLOCK;
    }
    EXPECT_EQ(clock.placements(), 6u);
    clock.forget();
    EXPECT_TRUE(clock.place({0x180, course + LIMIT + 1, 256}, stream, LATENCY)) << "forgotten, placed again";
}

constexpr int RATE = 48000;

// A JACK client that records the first frames of a port once armed, with
// JACK's own time of each cycle's first frame.
class Recorder {
public:
    explicit Recorder(std::size_t frames) : samples_(frames), cycle_us_(frames) {}
    ~Recorder() {
        if (client_) jack_client_close(client_);
    }

    std::string open(const char* source_port) {
        jack_status_t status{};
        client_ = jack_client_open("kolm-timing-recorder", JackNoStartServer, &status);
        if (!client_) return "cannot open the recording client";
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!in_) return "cannot register the recording port";
        jack_set_process_callback(client_, &Recorder::process_entry, this);
        jack_set_xrun_callback(client_, &Recorder::xrun_entry, this);
        if (jack_activate(client_) != 0) return "cannot activate the recording client";
        if (jack_connect(client_, source_port, jack_port_name(in_)) != 0) return std::string("cannot connect ") + source_port;
        return {};
    }

    void arm() { armed_.store(true, std::memory_order_release); }
    // Cycles the server lost while armed (a loaded machine): the stream is
    // then re-placed and the stamps no longer line up, by design.
    unsigned xruns() const { return xruns_.load(std::memory_order_acquire); }
    bool full() const { return done_.load(std::memory_order_acquire) == samples_.size(); }
    // Valid once full().
    const std::vector<float>& samples() const { return samples_; }
    // The recorded frame that JACK's clock puts at moment t_us (fractional):
    // the server's estimate of each cycle's start, frames at the nominal rate within it.
    double frame_at(double t_us) const {
        std::size_t c = 0;
        while (c + 1 < cycles_ && static_cast<double>(cycle_us_[c + 1]) <= t_us) ++c;
        return static_cast<double>(c * period_) + (t_us - static_cast<double>(cycle_us_[c])) * RATE / 1e6;
    }

private:
    static int process_entry(jack_nframes_t n, void* self) {
        static_cast<Recorder*>(self)->process(n);
        return 0;
    }
    static int xrun_entry(void* self) {
        auto* r = static_cast<Recorder*>(self);
        if (r->armed_.load(std::memory_order_acquire)) r->xruns_.fetch_add(1, std::memory_order_acq_rel);
        return 0;
    }

    void process(jack_nframes_t n) {
        if (!armed_.load(std::memory_order_acquire)) return;
        const std::size_t done = done_.load(std::memory_order_relaxed);
        if (done == samples_.size()) return;
        jack_nframes_t frames = 0;
        jack_time_t start = 0, next = 0;
        float period = 0;
        jack_get_cycle_times(client_, &frames, &start, &next, &period);
        period_ = n;
        cycle_us_[cycles_++] = start;
        const auto* in = static_cast<const float*>(jack_port_get_buffer(in_, n));
        const std::size_t take = std::min<std::size_t>(n, samples_.size() - done);
        std::copy(in, in + take, samples_.begin() + static_cast<std::ptrdiff_t>(done));
        done_.store(done + take, std::memory_order_release);
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::vector<float> samples_;
    std::vector<jack_time_t> cycle_us_;  // one per recorded cycle
    std::size_t cycles_ = 0;
    std::size_t period_ = 1;
    std::atomic<bool> armed_{false};
    std::atomic<std::size_t> done_{0};
    std::atomic<unsigned> xruns_{0};
};

// Short notes on voice 0 of the fast core (instant attack, quick release), each
// starting from silence: its first loud sample lies a fixed number of frames
// after its key-on, so the notes' onsets are exactly as far apart as their writes.
constexpr std::uint64_t NOTE_US = 3000;
constexpr float LOUD = 0.05f;
constexpr std::size_t QUIET_FRAMES = 96;  // longer than any zero crossing of the tone

std::vector<StampedWrite> instrument(std::uint64_t t) {
    const std::pair<int, int> regs[] = {{0x01, 0x20}, {0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x43, 0x00},
                                        {0x60, 0xF0}, {0x63, 0xF0}, {0x80, 0x00}, {0x83, 0x0F}, {0xC0, 0x00},
                                        {0xA0, 0x44}};
    std::vector<StampedWrite> w;
    for (auto [r, v] : regs) w.push_back({t, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(v)});
    return w;
}
StampedWrite key_on(std::uint64_t t) { return {t, 0xB0, 0x32}; }
StampedWrite key_off(std::uint64_t t) { return {t, 0xB0, 0x12}; }

// Frames at which sound starts after at least QUIET_FRAMES of quiet.
std::vector<std::size_t> onsets(const std::vector<float>& x) {
    std::vector<std::size_t> found;
    std::size_t quiet = QUIET_FRAMES;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) < LOUD) {
            ++quiet;
            continue;
        }
        if (quiet >= QUIET_FRAMES) found.push_back(i);
        quiet = 0;
    }
    return found;
}

class ListSource final : public WriteSource {
public:
    const StampedWrite* front() override { return writes.empty() ? nullptr : &writes.front(); }
    void pop() override { writes.pop_front(); }
    std::deque<StampedWrite> writes;
};

// Key-ons at whole milliseconds (48 frames each), so their distance in frames
// is exact; none a whole number of 128-frame periods apart.
const std::uint64_t NOTE_AT_MS[] = {0, 9, 17, 31, 38, 52, 61, 75, 83, 97};
constexpr std::size_t NOTES = std::size(NOTE_AT_MS);

// The same writes rendered offline: where the instrument's own onset lies.
std::vector<std::size_t> offline_onsets(std::uint64_t t0) {
    ListSource source;
    OutputControls controls;
    OplRenderer renderer(OplCoreKind::fast, RATE, source, controls);
    renderer.anchor(t0);
    for (const StampedWrite& w : instrument(t0)) source.writes.push_back(w);
    for (std::uint64_t ms : NOTE_AT_MS) {
        source.writes.push_back(key_on(t0 + ms * 1000));
        source.writes.push_back(key_off(t0 + ms * 1000 + NOTE_US));
    }
    std::vector<std::int16_t> out(2 * RATE / 5);
    renderer.render(out.data(), out.size() / 2);
    std::vector<float> left;
    for (std::size_t i = 0; i < out.size(); i += 2) left.push_back(out[i] / 32768.0f);
    return onsets(left);
}

// A write is pushed shortly before its stamp, as a driver's write stamped "now"
// reaches the queue; each must still sound at its own sample, through block
// after block, and the whole stream the declared latency after the stamps.
TEST(JackTiming, WritesSoundAsManySamplesApartAsTheirStamps) {
    kolm_test::JackServer jack(128);
    std::string why;
    if (!jack.start(why)) GTEST_SKIP() << why;
    std::string error;
    std::unique_ptr<AudioSink> sink = open_jack_sink(error);
    ASSERT_TRUE(sink) << error;
    ASSERT_EQ(sink->rate(), RATE);
    auto queue = std::make_unique<WriteQueue>();
    QueueSource source(*queue);
    OutputControls controls;
    OplRenderer renderer(OplCoreKind::fast, RATE, source, controls);
    ASSERT_EQ(sink->start(renderer), "");
    Recorder recorder(RATE / 5);
    ASSERT_EQ(recorder.open("KOLM-FM:left"), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // connections and latencies settle

    const std::vector<std::size_t> expected = offline_onsets(1000000);
    ASSERT_EQ(expected.size(), NOTES) << "the fixture: one onset per note";
    for (std::size_t k = 0; k < NOTES; ++k)
        ASSERT_EQ(expected[k] - expected[0], NOTE_AT_MS[k] * RATE / 1000) << "the fixture, offline, note " << k;
    const std::size_t instrument_frames = expected[0];

    // JACK's clock minus the time base's.
    const std::uint64_t a = platform::clock::now_us();
    const jack_time_t j = jack_get_time();
    const std::uint64_t b = platform::clock::now_us();
    const auto offset = static_cast<std::int64_t>(j) - static_cast<std::int64_t>((a + b) / 2);

    recorder.arm();
    const std::uint64_t t0 = platform::clock::now_us() + 20000;
    for (const StampedWrite& w : instrument(t0 - 10000)) queue->push(w);
    std::uint64_t worst_push_us = 0;  // how long after its stamp a write was pushed
    auto push_at = [&](const StampedWrite& w) {
        sleep_until_us(w.time_us - 200);
        queue->push(w);
        const std::uint64_t now = platform::clock::now_us();
        if (now > w.time_us) worst_push_us = std::max(worst_push_us, now - w.time_us);
    };
    for (std::uint64_t ms : NOTE_AT_MS) {
        push_at(key_on(t0 + ms * 1000));
        push_at(key_off(t0 + ms * 1000 + NOTE_US));
    }
    for (int i = 0; i < 100 && !recorder.full(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(recorder.full());
    sink->stop();
    if (worst_push_us >= SAFETY_US) GTEST_SKIP() << "the test itself pushed a write " << worst_push_us << " µs late";
    if (recorder.xruns() > 0) GTEST_SKIP() << "the server lost " << recorder.xruns() << " cycles while the notes played";

    // Each key-on sounds at our port (before JACK's playback latency) one
    // cycle and SAFETY_US after its stamp, on JACK's clock, to the sample: the
    // notes lie as far apart as their stamps. (JACK's frames run at the
    // server's pace, which may be some hundred ppm off the time base: under load
    // the dummy driver's sleeps stretch. So the gaps are counted on its clock.)
    const std::vector<std::size_t> heard = onsets(recorder.samples());
    ASSERT_EQ(heard.size(), NOTES);
    const double latency_us = 128 * 1e6 / RATE + SAFETY_US;
    const double tolerance = 1 + CycleClock::DRIFT_LIMIT_US * RATE / 1e6;
    const double first_due = recorder.frame_at(static_cast<double>(static_cast<std::int64_t>(t0) + offset) + latency_us);
    EXPECT_NEAR(static_cast<double>(heard[0] - instrument_frames), first_due, tolerance) << "the first note";
    for (std::size_t k = 1; k < NOTES; ++k) {
        const double stamp_us = static_cast<double>(static_cast<std::int64_t>(t0 + NOTE_AT_MS[k] * 1000) + offset);
        const double due = recorder.frame_at(stamp_us + latency_us);
        EXPECT_NEAR(static_cast<double>(heard[k] - heard[0]), due - first_due, tolerance)
            << "note " << k << " after the first (nominally " << NOTE_AT_MS[k] * RATE / 1000 << " frames)";
    }
}

}  // namespace
}  // namespace platform::audio
