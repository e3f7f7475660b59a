#pragma once
// kolpe's transfers: messages sent, requests answered over MIDI, patch files
// written by SAVE fields and read by LOAD fields, and the settings files of
// F2 and F3.

#include <functional>
#include <span>
#include <string>

#include "patchedit/lang/calculator.h"
#include "patchedit/transfer/byte_sink.h"
#include "patchedit/transfer/receive_ring.h"
#include "patchedit/transfer/tick_clock.h"

namespace patchedit::transfer {

inline constexpr int REQUEST_TIMEOUT_TICKS = 40;

// Results of request_answer and load_file.
enum TransferResult {
    TRANSFER_DONE = 1,
    TRANSFER_START_AFTER_END = 0,
    TRANSFER_TIMEOUT = -1,        // request: no answer (or Esc); load: cannot open
    TRANSFER_SHORT = -2,          // load: the file ended before the capture did
    TRANSFER_NO_MEMORY = -3,      // the capture area does not fit
};

class PatchIo {
public:
    PatchIo(lang::Calculator& calc, ByteSink& sink, ReceiveRing& ring, TickClock& clock)
        : calc_(calc), sink_(sink), ring_(ring), clock_(clock) {}

    int send_message(lang::Index message);
    // Sends R's request and captures the answer into its buffer. `cancel` is
    // asked while waiting (Esc ends the wait as a time-out would).
    int request_answer(lang::Index receive, const std::function<bool()>& cancel);
    int load_file(lang::Index load);
    // Writes the SAVE field's message into its file (atomically); 1, or 0
    // with `error` saying why.
    int save_file(lang::Index save, std::string& error);

    // The file a SAVE or LOAD text names: up to its first space.
    static std::string file_name_of(const std::string& text);

    ByteSink& sink() { return sink_; }
    ReceiveRing& ring() { return ring_; }
    TickClock& clock() { return clock_; }

private:
    int decode_into(lang::Index element, const class Capture& capture);

    lang::Calculator& calc_;
    ByteSink& sink_;
    ReceiveRing& ring_;
    TickClock& clock_;
};

// The settings file: every value the user can set, by element name.
// 0 or an errno value.
int settings_write(const lang::Description& d, const std::string& path);
// Reads values back (unknown names and excess values skipped); false when
// the file cannot be read. The caller runs the initial computation.
bool settings_read(lang::Description& d, const std::string& path);
// The same on bytes in memory: reading stops at their end.
void settings_apply(lang::Description& d, std::span<const std::uint8_t> bytes);

}  // namespace patchedit::transfer
