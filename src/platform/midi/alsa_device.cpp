// alsa — an ALSA sequencer client "KOLM" with the ports "midi_in" (others write
// into it) and "midi_out" (others subscribe to it), both visible to aconnect.
// alsa:CLIENT:PORT also connects both directions to that port.
//
// Output goes through snd_midi_event's encoder, which follows running status and
// real-time bytes inside messages and cuts long dumps into pieces; events are
// sent directly to the subscribers. Input events are decoded back into full
// bytes (no running status) on the reader thread. The client and its
// subscriptions live as long as the device, across stop/start of input.

#include "platform/libs/alsa_library.h"

#include <chrono>
#include <mutex>
#include <vector>

#include "platform/midi/backends.h"
#include "platform/midi/reader_thread.h"

namespace platform::midi {

using platform::libs::alsa;
namespace {

constexpr std::size_t kEncodeBuffer = 256;  // longest sysex piece per event

void quiet(const char*, int, const char*, int, const char*, ...) {}

// alsa-lib prints its errors to stderr, which would garble a full-screen program.
void silence_alsa() {
    static std::once_flag once;
    std::call_once(once, [] { alsa().snd_lib_error_set_handler(quiet); });
}

std::string alsa_error(const char* what, int err) { return std::string(what) + ": " + alsa().snd_strerror(err); }

class AlsaDevice final : public MidiDevice {
public:
    AlsaDevice() : MidiDevice(MidiBackend::alsa, "alsa") {}

    ~AlsaDevice() override {
        reader_.stop();
        if (encoder_) alsa().snd_midi_event_free(encoder_);
        if (decoder_) alsa().snd_midi_event_free(decoder_);
        if (seq_) alsa().snd_seq_close(seq_);
    }

    bool open(const std::string& address, std::string& error) {
        silence_alsa();
        int err = alsa().snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
        if (err < 0) {
            seq_ = nullptr;
            error = alsa_error("cannot open the ALSA sequencer", err);
            return false;
        }
        alsa().snd_seq_set_client_name(seq_, "KOLM");
        client_ = alsa().snd_seq_client_id(seq_);
        const unsigned type = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
        in_port_ = alsa().snd_seq_create_simple_port(seq_, "midi_in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, type);
        out_port_ = alsa().snd_seq_create_simple_port(seq_, "midi_out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, type);
        if (in_port_ < 0 || out_port_ < 0) {
            error = alsa_error("cannot create the ALSA sequencer ports", in_port_ < 0 ? in_port_ : out_port_);
            return false;
        }
        if (alsa().snd_midi_event_new(kEncodeBuffer, &encoder_) < 0 || alsa().snd_midi_event_new(kEncodeBuffer, &decoder_) < 0) {
            error = "cannot create the ALSA MIDI event coder";
            return false;
        }
        alsa().snd_midi_event_no_status(decoder_, 1);
        // The descriptors a full pool is waited on, once: send() runs on the
        // timer thread and must not allocate.
        const int n = alsa().snd_seq_poll_descriptors_count(seq_, POLLOUT);
        out_fds_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        alsa().snd_seq_poll_descriptors(seq_, out_fds_.data(), static_cast<unsigned>(out_fds_.size()), POLLOUT);
        return address.empty() || connect(address, error);
    }

    bool write(const std::uint8_t* bytes, std::size_t count) override {
        std::lock_guard lock(write_mutex_);
        if (failed()) return false;
        for (std::size_t i = 0; i < count; ++i) {
            snd_seq_event_t ev;
            snd_seq_ev_clear(&ev);
            if (alsa().snd_midi_event_encode_byte(encoder_, bytes[i], &ev) != 1) continue;
            snd_seq_ev_set_source(&ev, out_port_);
            snd_seq_ev_set_subs(&ev);
            snd_seq_ev_set_direct(&ev);
            if (!send(ev)) return false;
        }
        return true;
    }

    bool start_input(InputSink& sink) override {
        clear_failure();
        const int n = alsa().snd_seq_poll_descriptors_count(seq_, POLLIN);
        std::vector<pollfd> fds(n > 0 ? n : 0);
        alsa().snd_seq_poll_descriptors(seq_, fds.data(), fds.size(), POLLIN);
        InputSink* target = &sink;
        std::string error;
        bool ok = reader_.start(std::move(fds), [this, target](std::vector<pollfd>&) { return read_events(*target); }, error);
        if (!ok) set_failure(error);
        return ok;
    }

    void stop_input() override { reader_.stop(); }
    bool has_input() const override { return true; }

    bool output_connected() const override {
        snd_seq_query_subscribe_t* query;
        KOLM_ALSA_ALLOCA(snd_seq_query_subscribe, &query);
        snd_seq_addr_t us{static_cast<unsigned char>(client_), static_cast<unsigned char>(out_port_)};
        alsa().snd_seq_query_subscribe_set_root(query, &us);
        alsa().snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_READ);
        alsa().snd_seq_query_subscribe_set_index(query, 0);
        return alsa().snd_seq_query_port_subscribers(seq_, query) >= 0;
    }

    std::string describe() const override {
        std::string text = "alsa KOLM " + std::to_string(client_) + ":" + std::to_string(in_port_) + " in, " +
                           std::to_string(client_) + ":" + std::to_string(out_port_) + " out";
        if (!peer_.empty()) text += ", connected to " + peer_;
        return text;
    }

private:
    bool connect(const std::string& address, std::string& error) {
        snd_seq_addr_t addr;
        if (alsa().snd_seq_parse_address(seq_, &addr, address.c_str()) < 0) {
            error = "no ALSA sequencer port " + address;
            return false;
        }
        const bool to = alsa().snd_seq_connect_to(seq_, out_port_, addr.client, addr.port) >= 0;
        const bool from = alsa().snd_seq_connect_from(seq_, in_port_, addr.client, addr.port) >= 0;
        if (!to && !from) {
            error = "cannot connect to ALSA sequencer port " + address;
            return false;
        }
        peer_ = std::to_string(addr.client) + ":" + std::to_string(addr.port);
        if (!to) peer_ += " (input only)";
        if (!from) peer_ += " (output only)";
        return true;
    }

    // Sends one event, waiting at most kStuckWriteMs while the kernel's pool is full.
    bool send(snd_seq_event_t& ev) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStuckWriteMs);
        for (;;) {
            int err = alsa().snd_seq_event_output_direct(seq_, &ev);
            if (err >= 0) return true;
            if (err != -EAGAIN) {
                set_failure(alsa_error("cannot send", err));
                return false;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) {
                set_failure("the sequencer takes no more events (nobody reading?)");
                return false;
            }
            for (auto& p : out_fds_) p.revents = 0;
            poll(out_fds_.data(), out_fds_.size(), static_cast<int>(left) + 1);
        }
    }

    // Reader thread: hands the bytes of every waiting event to the sink.
    bool read_events(InputSink& sink) {
        std::uint8_t buffer[64];
        for (;;) {
            snd_seq_event_t* ev = nullptr;
            int err = alsa().snd_seq_event_input(seq_, &ev);
            if (err == -EAGAIN) return true;
            if (err == -ENOSPC) continue;  // the kernel dropped input; go on with what follows
            if (err < 0 || !ev) return err != -ENODEV && err != -EBADFD;
            if (ev->type == SND_SEQ_EVENT_SYSEX) {
                const auto* p = static_cast<const std::uint8_t*>(ev->data.ext.ptr);
                for (unsigned i = 0; i < ev->data.ext.len; ++i) sink.on_midi_byte(p[i]);
                continue;
            }
            long n = alsa().snd_midi_event_decode(decoder_, buffer, sizeof buffer, ev);
            for (long i = 0; i < n; ++i) sink.on_midi_byte(buffer[i]);
        }
    }

    snd_seq_t* seq_ = nullptr;
    snd_midi_event_t* encoder_ = nullptr;  // writers only, under write_mutex_
    snd_midi_event_t* decoder_ = nullptr;  // reader thread only
    int client_ = -1;
    int in_port_ = -1;
    int out_port_ = -1;
    std::string peer_;
    std::mutex write_mutex_;
    std::vector<pollfd> out_fds_;  // writers only, under write_mutex_
    ReaderThread reader_;
};

}  // namespace

std::unique_ptr<MidiDevice> open_alsa_device(const std::string& address, std::string& error) {
    if (!platform::libs::alsa_library(error)) return nullptr;
    auto device = std::make_unique<AlsaDevice>();
    if (!device->open(address, error)) return nullptr;
    return device;
}

bool alsa_sequencer_available() {
    std::string unloaded;
    if (!platform::libs::alsa_library(unloaded)) return false;
    silence_alsa();
    snd_seq_t* seq = nullptr;
    if (alsa().snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) return false;
    alsa().snd_seq_close(seq);
    return true;
}

}  // namespace platform::midi
