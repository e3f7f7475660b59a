// Block pool: sizing, runs at the bottom, buffers at the top.
#include "seq/song/pool.h"

#include <cstring>
#include <new>
#include <type_traits>

#include <sys/mman.h>

namespace seq::song {

// Keeps song data in fixed-size blocks: slot runs are packed from block 0 up to `used_`, and
// temporary buffers are lent downwards from the end to `top_`. An allocation succeeds only if the
// gap between the two holds it. Freeing or resizing a run goes through `move_runs_above`, which
// shifts the later blocks and rewrites their slots' `events`, so a caller must read `events` again
// after either. Buffers have no run entry, so their holders must give back the right count in the
// right order.
void BlockPool::FreeBlocks::operator()(EventCell* p) const { ::munmap(p, bytes); }

int block_count_for(std::uint64_t free_bytes) {
    // Tested before the unsigned subtraction, which would wrap round to a huge count. 3515 bytes
    // still give 0 blocks, 3516 give 1.
    if (free_bytes <= static_cast<std::uint64_t>(POOL_RESERVED_BYTES)) return 0;
    std::uint64_t n = (free_bytes - POOL_RESERVED_BYTES) / POOL_BYTES_PER_BLOCK;
    return n > MAX_POOL_BLOCKS ? MAX_POOL_BLOCKS : static_cast<int>(n);
}

bool BlockPool::pool_create(std::uint64_t free_bytes) {
    pool_destroy();
    int n = block_count_for(free_bytes);
    if (n == 0) return false;
    table_.reset(new (std::nothrow) EventCell*[n]);
    if (!table_) return false;
    static_assert(std::is_trivially_copyable_v<EventCell> && sizeof(EventCell) == 4);
    const std::size_t bytes = std::size_t(n) * BLOCK_BYTES;
    void* area = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null, so it must not reach `blocks_`, where
    // it would pass for a created pool.
    if (area != MAP_FAILED) blocks_ = {static_cast<EventCell*>(area), FreeBlocks{bytes}};
    if (!blocks_) {
        table_.reset();
        return false;
    }
    for (int k = 0; k < n; ++k) table_[k] = blocks_.get() + std::size_t(k) * BLOCK_CELLS;
    block_count_ = n;
    pool_reset();
    return true;
}

void BlockPool::pool_destroy() {
    // Must run before `runs_` is cleared, since the entries tell which slots hold pool addresses.
    // The destructor comes through here too, so the slot table must still exist then.
    for (int s = 0; s < SLOT_COUNT; ++s)
        if (!runs_[s].empty()) slots_[s].events = nullptr;
    blocks_.reset();
    table_.reset();
    block_count_ = used_ = top_ = 0;
    runs_.fill(RunEntry{});
}

void BlockPool::pool_reset() {
    used_ = 0;
    top_ = block_count_;
    runs_.fill(RunEntry{});
}

void BlockPool::pool_clear_song() {
    RunEntry clip = runs_[SLOT_CLIPBOARD];
    for (int s = 0; s < SLOT_COUNT; ++s) {
        if (s == SLOT_CLIPBOARD || runs_[s].empty()) continue;
        runs_[s] = RunEntry{};
        slots_[s].events = nullptr;
        slots_[s].cells = 0;
    }
    if (clip.empty()) {
        used_ = 0;
        return;
    }
    // The clipboard normally is the lowest run; if a caller freed and
    // re-allocated it, bring it down so the song's blocks really go.
    if (clip.first != 0) {
        // Ascending order is right for a downward move even when the places overlap: from first =
        // 1, block 1 goes to 0, then 2 to 1.
        for (int k = 0; k < clip.count; ++k) copy_block(k, clip.first + k);
        runs_[SLOT_CLIPBOARD].first = 0;
        slots_[SLOT_CLIPBOARD].events = table_[0];
    }
    used_ = clip.count;
}

bool BlockPool::run_alloc(int slot, int count) {
    if (!created() || !is_slot(slot) || count < 1 || count > MAX_RUN_BLOCKS) return false;
    // A second run would orphan the first and break the packing.
    if (!runs_[slot].empty()) return false;
    if (top_ - used_ < count) return false;
    runs_[slot] = RunEntry{static_cast<std::uint16_t>(used_), static_cast<std::uint16_t>(count)};
    slots_[slot].events = table_[used_];
    used_ += count;
    return true;
}

void BlockPool::run_free(int slot) {
    if (!is_slot(slot) || runs_[slot].empty()) return;
    RunEntry r = runs_[slot];
    runs_[slot] = RunEntry{};
    slots_[slot].events = nullptr;
    slots_[slot].cells = 0;
    move_runs_above(r.first + r.count, -int(r.count));
}

bool BlockPool::run_resize(int slot, int count) {
    if (!is_slot(slot) || runs_[slot].empty() || count < 1 || count > MAX_RUN_BLOCKS) return false;
    RunEntry& r = runs_[slot];
    int d = count - r.count;
    if (d == 0) return true;
    if (d > 0 && top_ - used_ < d) return false;
    // Taken from the old count, before it is overwritten: a run at 2 growing from 3 to 5 blocks
    // moves block 5 and up by 2. The slot's own start stays put.
    int above = r.first + r.count;
    r.count = static_cast<std::uint16_t>(count);
    move_runs_above(above, d);
    return true;
}

void BlockPool::copy_block(int to, int from) {
    std::memcpy(static_cast<void*>(table_[to]), static_cast<const void*>(table_[from]), BLOCK_BYTES);
}

void BlockPool::move_runs_above(int from, int d) {
    if (d < 0) {
        for (int k = from; k < used_; ++k) copy_block(k + d, k);
    } else if (d > 0) {
        for (int k = used_ - 1; k >= from; --k) copy_block(k + d, k);
    }
    // Runs need not lie in slot order, so every slot is checked. Only `events` is rewritten; other
    // pointers into a moved run go stale.
    for (int s = 0; s < SLOT_COUNT; ++s) {
        RunEntry& e = runs_[s];
        if (e.empty() || e.first < from) continue;
        e.first = static_cast<std::uint16_t>(e.first + d);
        slots_[s].events = table_[e.first];
    }
    used_ += d;
}

// The lent blocks count as used but have no entry, so freeing or resizing a run meanwhile would
// shift their contents without updating the holder's address.
PoolBuffer BlockPool::bottom_take(int wanted) {
    int n = wanted < free_blocks() ? wanted : free_blocks();
    if (!created() || n <= 0) return {};
    PoolBuffer b{table_[used_], n};
    used_ += n;
    return b;
}

void BlockPool::bottom_give(int count) {
    if (count <= 0) return;
    used_ = count > used_ ? 0 : used_ - count;
}

EventCell* BlockPool::top_take(int count) {
    if (!created() || count < 1 || count > MAX_RUN_BLOCKS || free_blocks() < count) return nullptr;
    top_ -= count;
    return table_[top_];
}

PoolBuffer BlockPool::top_take_up_to_128() {
    int n = free_blocks() < MAX_RUN_BLOCKS ? free_blocks() : MAX_RUN_BLOCKS;
    if (!created() || n <= 0) return {};
    top_ -= n;
    return PoolBuffer{table_[top_], n};
}

void BlockPool::top_give(int count) {
    if (count <= 0) return;
    top_ = count > block_count_ - top_ ? block_count_ : top_ + count;
}

// Works only on the most recently taken buffer, as it moves `top_`. With `top_` 90, count 8 and
// the last used cell at offset 300, 3 blocks are needed: `top_` goes to 98, then 95, and blocks
// 90..92 are copied to 95..97.
EventCell* BlockPool::top_shrink(EventCell* address, const EventCell* last_used, int& count) {
    long used_cells = last_used - address;
    int needed = used_cells < 0 ? 1 : static_cast<int>(used_cells / BLOCK_CELLS) + 1;
    if (needed >= count) return address;
    top_give(count);
    top_ -= needed;
    EventCell* moved = table_[top_];
    // The new place lies higher and may overlap the old one: copy highest first.
    std::memmove(static_cast<void*>(moved), static_cast<const void*>(address),
                 std::size_t(needed) * BLOCK_BYTES);
    count = needed;
    return moved;
}

void BlockPool::run_entries_insert(int slot) {
    if (!is_track_slot(slot)) return;
    // Runs downwards so each entry is read before it is overwritten. The last track slot's entry
    // is lost, so it must own no run, or its blocks would stay used without an owner.
    for (int s = TRACK_COUNT - 1; s > slot; --s) runs_[s] = runs_[s - 1];
    runs_[slot] = RunEntry{};
}

void BlockPool::run_entries_delete(int slot) {
    if (!is_track_slot(slot)) return;
    for (int s = slot; s < TRACK_COUNT - 1; ++s) runs_[s] = runs_[s + 1];
    // Without this the last two track slots would both claim the same run.
    runs_[TRACK_COUNT - 1] = RunEntry{};
}

}  // namespace seq::song
