// BlockPool: the one store of song data.
//
// The pool is an array of N blocks of 512 bytes (128 cells). Every slot that
// holds cells or text owns one contiguous run of 1..128 blocks. Runs are packed
// from the bottom without gaps (blocks 0..used-1); temporary buffers are lent
// from the top (blocks top..N-1) and given back last-taken first. Free blocks
// are used..top-1, so the pool never fragments: growing, shrinking or freeing
// a run moves the runs above it by whole blocks, and the pool rewrites the
// moved slots' `events` addresses.
//
// Block addresses always come from the block table. The blocks themselves are
// one contiguous allocation, so a run's cells are contiguous in memory.
//
// All operations run in the foreground (command context). Failures change
// nothing and return false / null.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "seq/song/cell.h"
#include "seq/song/track_header.h"

namespace seq::song {

inline constexpr int BLOCK_BYTES = 512;
inline constexpr int BLOCK_CELLS = 128;
inline constexpr int MAX_RUN_BLOCKS = 128;     // one slot, one temporary buffer
inline constexpr int POOL_RESERVED_BYTES = 3000;  // left to the program by the block count rule
inline constexpr int POOL_BYTES_PER_BLOCK = BLOCK_BYTES + 4;  // block plus its table entry
inline constexpr std::uint16_t NO_RUN = 0xFFFF;  // run table: slot owns no run
// First-block numbers are 16-bit with 0xFFFF reserved, so blocks are 0..0xFFFE.
inline constexpr int MAX_POOL_BLOCKS = 0xFFFF;

// Song memory figure that start-up hands to pool_create: every slot full
// (45 x 128 blocks) plus two full temporary buffers, plus slack.
inline constexpr int DEFAULT_POOL_BLOCKS = SLOT_COUNT * MAX_RUN_BLOCKS + 2 * MAX_RUN_BLOCKS + 128;
inline constexpr std::uint32_t DEFAULT_FREE_BYTES =
    POOL_RESERVED_BYTES + DEFAULT_POOL_BLOCKS * POOL_BYTES_PER_BLOCK;

// N = floor((F - 3000) / 516), at most MAX_POOL_BLOCKS; 0 when F is too small.
int block_count_for(std::uint64_t free_bytes);

// Blocks a list of `cells` cells needs: floor((c - 1) / 128) + 1 (1 for c <= 1).
inline constexpr int blocks_for_cells(int cells) { return cells <= 1 ? 1 : (cells - 1) / BLOCK_CELLS + 1; }

using SlotTable = std::array<TrackHeader, SLOT_COUNT>;

struct RunEntry {
    std::uint16_t first = NO_RUN;  // first block number
    std::uint16_t count = 0;       // blocks in the run
    bool empty() const { return first == NO_RUN; }
};

// A buffer lent by the pool: its lowest block's address and its size in blocks.
struct PoolBuffer {
    EventCell* address = nullptr;
    int count = 0;
};

class BlockPool {
public:
    // The pool rewrites `events` (and `cells` on run_free) of these slots.
    explicit BlockPool(SlotTable& slots) : slots_(slots) {}
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool() { pool_destroy(); }

    // Sizes the pool by the block count rule, takes the table, then the
    // blocks (freeing what was taken if either fails), fills the table and
    // resets. A pool that already exists is destroyed first.
    bool pool_create(std::uint64_t free_bytes);
    void pool_destroy();
    bool created() const { return blocks_ != nullptr; }

    // used = 0, top = N, every run entry empty.
    void pool_reset();
    // Keeps only the clipboard's run (slot 43), moved to the bottom if it is
    // not there already; runs of slots 0..42 and 44 are dropped and those
    // slots' `events` and `cells` cleared.
    void pool_clear_song();

    // Gives a slot that owns no run a run of exactly count (1..128) blocks at
    // the bottom. Fails for a slot that already owns one.
    bool run_alloc(int slot, int count);
    // Removes the slot's run; runs above move down. A slot without run is left alone.
    void run_free(int slot);
    // Resizes the slot's run in place to count (1..128) blocks; runs above
    // move. Growing fails unless enough blocks are free.
    bool run_resize(int slot, int count);

    // Loading areas at the bottom, not owned by a slot: takes up to `wanted`
    // free blocks (count 0 = none free).
    PoolBuffer bottom_take(int wanted);
    void bottom_give(int count);

    // Temporary buffers at the top, strictly last-taken first-given.
    EventCell* top_take(int count);   // exactly count blocks (1..128) or null
    PoolBuffer top_take_up_to_128();  // as many as free, up to 128; count 0 = none
    void top_give(int count);         // top += count, never beyond N
    // A top buffer of `count` blocks at `address` whose last used cell is
    // `last_used` keeps only the floor((last_used - address) / 128) + 1 blocks
    // it needs: it is given back, retaken smaller (so higher) and its data
    // copied up. Updates count and returns the buffer's new address.
    EventCell* top_shrink(EventCell* address, const EventCell* last_used, int& count);

    // Run table entries belong to slots: these shift slots slot..39 together
    // with their records (insert/delete track slot). No block moves.
    void run_entries_insert(int slot);  // slot..38 -> slot+1..39, slot empty
    void run_entries_delete(int slot);  // slot+1..39 -> slot..38, 39 empty (slot's run must be freed)

    int block_count() const { return block_count_; }
    int used() const { return used_; }
    int top() const { return top_; }
    int free_blocks() const { return top_ - used_; }
    const RunEntry& run(int slot) const { return runs_[slot]; }
    bool has_run(int slot) const { return is_slot(slot) && !runs_[slot].empty(); }
    int run_blocks(int slot) const { return has_run(slot) ? runs_[slot].count : 0; }
    EventCell* block_address(int block) const { return table_[block]; }

private:
    // Moves blocks from..used-1 by d (negative = down), whole blocks through
    // the table, in the order that never overwrites unread data, and updates
    // entries and `events` of the runs starting at or above `from`.
    void move_runs_above(int from, int d);
    void copy_block(int to, int from);

    SlotTable& slots_;
    std::unique_ptr<EventCell*[]> table_;
    // Mapped from the kernel, not taken from the heap: its zeroed pages are
    // only made when a run first touches them, so a pool of any size costs
    // nothing at start-up (calloc clears a heap-sized pool page by page).
    struct FreeBlocks {
        std::size_t bytes;  // value-initialised (0) with an empty pool
        void operator()(EventCell* p) const;
    };
    std::unique_ptr<EventCell[], FreeBlocks> blocks_;
    std::array<RunEntry, SLOT_COUNT> runs_{};
    int block_count_ = 0;
    int used_ = 0;
    int top_ = 0;
};

}  // namespace seq::song
