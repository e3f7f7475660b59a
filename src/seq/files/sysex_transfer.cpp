/*
 * Carries sysex files out to a SysexLink and incoming dumps back from it. Sending finds the item's
 * path, reads the whole file, then either loads it as a bank or scans it for messages and sends
 * those piece by piece. Receiving lends the link a buffer and polls its capture state until a
 * message gap, a time limit, Esc or a full buffer ends the loop.
 */
#include "seq/files/sysex_transfer.h"

#include "platform/files/directory.h"
#include "platform/files/path_lookup.h"
#include "platform/files/whole_file.h"
#include "seq/files/sysex_file.h"

namespace seq::files {

std::string sysex_item_path(const std::string& directory, const std::string& item) {
    namespace pf = platform::files;
    if (!item.empty() && item[0] == '/' && pf::readable_file(item)) return item;
    const std::string under = pf::resolve_stored_name(item, directory);
    if (pf::readable_file(under)) return under;
    // The item as given, relative to the working directory, is the last resort; if that is
    // unreadable too, the path under the directory is returned and the caller's read fails on it.
    return pf::readable_file(item) ? item : under;
}

SendResult send_sysex_file(const std::string& directory, const std::string& item, std::uint32_t pause,
                           SysexLink& link) {
    SendResult r;
    std::vector<std::uint8_t> bytes;
    if (item.empty() || platform::files::read_file(sysex_item_path(directory, item), bytes) != 0) {
        r.status = SendStatus::cannot_open;
        return r;
    }
    if (is_cmf_bank(bytes)) {
        r.instruments = link.load_cmf(bytes);
        r.status = r.instruments < 0 ? SendStatus::bad_cmf : SendStatus::fm_loaded;
        if (r.instruments < 0) r.instruments = 0;
        return r;
    }
    std::vector<SysexSpan> messages;
    if (scan_sysex(bytes, messages) != SysexScan::ok) {
        r.status = SendStatus::bad_sysex;
        return r;
    }
    static constexpr std::uint8_t END[1] = {SYSEX_STOP};
    for (const SysexSpan& m : messages) {
        // A message of 600 bytes goes out as pieces of 256, 256 and 88.
        for (std::size_t at = 0; at < m.length; at += SEND_PIECE) {
            const std::size_t n = std::min(SEND_PIECE, m.length - at);
            link.send(std::span<const std::uint8_t>(bytes).subspan(m.offset + at, n));
            if (link.stop_pressed()) {
                // After the last piece the message's own 0xF7 is already out, so the extra one is
                // sent only when bytes remain.
                if (at + n < m.length) link.send(END);
                r.status = SendStatus::stopped;
                return r;
            }
        }
        if (!link.pause(pause)) {
            r.status = SendStatus::stopped;
            return r;
        }
    }
    return r;
}

ReceiveStatus receive_dump(SysexLink& link, std::vector<std::uint8_t>& bytes, std::size_t limit) {
    // The link holds a raw pointer into this vector, so it must keep its size until
    // disarm_capture; the resize to the received length comes after that.
    bytes.assign(limit, 0);
    link.arm_capture(bytes.data(), limit);
    const std::uint32_t start = link.elapsed();
    std::uint32_t last_end = start;
    std::uint32_t messages = 0;
    bool begun = false;
    ReceiveStatus status = ReceiveStatus::received;
    for (;;) {
        const bool esc = link.wait_round();
        const CaptureState st = link.capture();
        const std::uint32_t now = link.elapsed();
        if (esc) {
            status = ReceiveStatus::stopped;
            break;
        }
        if (link.overflowed()) {
            status = ReceiveStatus::overflow;
            break;
        }
        if (st.count >= limit) {
            status = ReceiveStatus::too_big;
            break;
        }
        if (!begun && (st.inside || st.messages > 0 || st.count > 0)) {
            begun = true;
            link.receiving();
        }
        // The gap is timed from the round that first sees a message complete, not from the arrival
        // of its last byte.
        if (st.messages != messages) {
            messages = st.messages;
            last_end = now;
        }
        if (!begun) {
            if (now - start > RECEIVE_FIRST_WAIT) {
                status = ReceiveStatus::time_out;
                break;
            }
        } else if (!st.inside && messages > 0 && now - last_end > RECEIVE_GAP) {
            break;  // the normal end
        }
    }
    // The count is read afresh to include bytes stored since the last round, and whatever was
    // captured is handed back for each status, not just received.
    const std::size_t got = std::min(link.capture().count, limit);
    link.disarm_capture();
    bytes.resize(got);
    return status;
}

}  // namespace seq::files
