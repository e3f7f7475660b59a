/*
 * Checks a pool that hands out fixed-size blocks of event cells from both ends: slot runs are
 * packed without gaps from block 0 upward, temporary buffers come off the highest blocks downward,
 * and the free blocks lie between. The pool writes each run's address into the slot table it was
 * built with, so freeing or resizing a run shifts the runs above it and changes their slots'
 * pointers. Tests of such moves stamp a pattern into the cells first, then check block numbers and
 * contents together. The fixture's pool has 1000 blocks, and the expected numbers rest on that.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "seq/song/pool.h"
#include "song_fixture.h"

namespace seq::song {
namespace {

using testing::bytes_for_blocks;

// Writes a recognisable pattern into every cell of a slot's run.
void stamp(const BlockPool& pool, const SlotTable& slots, int slot, int seed) {
    EventCell* c = slots[slot].events;
    // The low seven bits of the index go into the tick and the rest into data1, so no two cells of
    // a run are equal and a block that lands in the wrong place is noticed. The seed tells one
    // slot's cells from another's.
    for (int i = 0; i < pool.run_blocks(slot) * BLOCK_CELLS; ++i)
        c[i] = make_event(i & 0x7F, seed, i >> 7, (i * 7 + seed) & 0xFF);
}

// Takes the number of blocks to compare, because after a shrink only the surviving front part
// still holds the pattern. A run shorter than that counts as a mismatch and is not read past its
// end.
bool stamped(const BlockPool& pool, const SlotTable& slots, int slot, int seed, int blocks) {
    const EventCell* c = slots[slot].events;
    if (pool.run_blocks(slot) < blocks || !c) return false;
    for (int i = 0; i < blocks * BLOCK_CELLS; ++i)
        if (!(c[i] == make_event(i & 0x7F, seed, i >> 7, (i * 7 + seed) & 0xFF))) return false;
    return true;
}

struct PoolTest : ::testing::Test {
    // Must stay declared before the pool, which is constructed from it; members are initialised in
    // declaration order.
    SlotTable slots{};
    BlockPool pool{slots};
    void SetUp() override { ASSERT_TRUE(pool.pool_create(bytes_for_blocks(1000))); }
};

TEST(BlockCount, FollowsTheRuleAndTheSixteenBitCap) {
    // The expected count is (bytes - 3000) / 516 rounded down: 3000 + 5160 + 515 bytes give 10
    // blocks, and the 515 left over are lost. Fewer than 3000 bytes must give 0, not wrap around.
    struct Case {
        std::uint64_t bytes;
        int blocks;
    } cases[] = {
        {0, 0},
        {3000, 0},
        {3000 + 515, 0},
        {3000 + 516, 1},
        {3000 + 516 * 10 + 515, 10},
        {DEFAULT_FREE_BYTES, DEFAULT_POOL_BLOCKS},
        {3000 + 516ull * 0xFFFF, 0xFFFF},
        {3000 + 516ull * 0x10000, 0xFFFF},  // 0xFFFF is "no run": block numbers stop below it
        {1ull << 40, 0xFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(block_count_for(c.bytes), c.blocks) << c.bytes;
    // The default pool has room for a full run of 128 blocks in each slot plus two 128-block
    // buffers.
    EXPECT_GE(DEFAULT_POOL_BLOCKS, SLOT_COUNT * 128 + 2 * 128);
}

TEST(BlockCount, CreateFailsWithoutOneBlockAndKeepsNothing) {
    SlotTable slots{};
    BlockPool pool{slots};
    EXPECT_FALSE(pool.pool_create(3000));
    EXPECT_FALSE(pool.created());
    EXPECT_EQ(pool.block_count(), 0);
    // Without blocks, requests fail with false, null or a zero count, and a later create with
    // enough memory still works.
    EXPECT_FALSE(pool.run_alloc(0, 1));
    EXPECT_EQ(pool.top_take(1), nullptr);
    EXPECT_EQ(pool.top_take_up_to_128().count, 0);
    ASSERT_TRUE(pool.pool_create(bytes_for_blocks(7)));
    EXPECT_EQ(pool.block_count(), 7);
    EXPECT_EQ(pool.used(), 0);
    EXPECT_EQ(pool.top(), 7);
    for (int k = 1; k < 7; ++k)
        EXPECT_EQ(pool.block_address(k) - pool.block_address(k - 1), BLOCK_CELLS);
}

TEST_F(PoolTest, AllocPacksRunsFromTheBottom) {
    // Runs are placed in order of allocation, not of slot number: slot 5 gets blocks 0 to 2 and
    // slot 2 gets 3 to 130.
    ASSERT_TRUE(pool.run_alloc(5, 3));
    ASSERT_TRUE(pool.run_alloc(2, 128));
    EXPECT_EQ(pool.run(5).first, 0);
    EXPECT_EQ(pool.run(2).first, 3);
    EXPECT_EQ(slots[2].events, pool.block_address(3));
    EXPECT_EQ(pool.used(), 131);
}

TEST_F(PoolTest, AllocRefusesBadCountsAndASecondRun) {
    EXPECT_FALSE(pool.run_alloc(0, 129));
    EXPECT_FALSE(pool.run_alloc(0, 0));
    EXPECT_FALSE(pool.run_alloc(SLOT_COUNT, 1));
    EXPECT_EQ(pool.used(), 0);
    ASSERT_TRUE(pool.run_alloc(0, 2));
    EXPECT_FALSE(pool.run_alloc(0, 1));  // would orphan the first run
    EXPECT_EQ(pool.run(0).count, 2);
    EXPECT_EQ(pool.used(), 2);
    EXPECT_FALSE(pool.run_resize(0, 129));
    EXPECT_FALSE(pool.run_resize(1, 1));  // no run to resize
}

TEST_F(PoolTest, FreeingTheLowestOfThreeMovesTheOthersDown) {
    // The two sizes give two kinds of move. With 1, slot 9's run goes from block 6 to block 5 and
    // overlaps its own old place, so the copy has to cope with overlap. With 128 it goes from 133
    // to 5, clear of its old blocks.
    for (int size : {128, 1}) {
        pool.pool_reset();
        ASSERT_TRUE(pool.run_alloc(7, size));
        ASSERT_TRUE(pool.run_alloc(3, 5));
        ASSERT_TRUE(pool.run_alloc(9, 128));
        stamp(pool, slots, 3, 3);
        stamp(pool, slots, 9, 9);
        // A nonzero count is planted so that the reset by run_free can be seen.
        slots[7].cells = 99;
        pool.run_free(7);
        EXPECT_EQ(slots[7].events, nullptr);
        EXPECT_EQ(slots[7].cells, 0);
        EXPECT_FALSE(pool.has_run(7));
        EXPECT_EQ(pool.run(3).first, 0) << size;
        EXPECT_EQ(pool.run(9).first, 5) << size;
        EXPECT_EQ(slots[3].events, pool.block_address(0));
        EXPECT_EQ(slots[9].events, pool.block_address(5));
        EXPECT_TRUE(stamped(pool, slots, 3, 3, 5));
        EXPECT_TRUE(stamped(pool, slots, 9, 9, 128));
        EXPECT_EQ(pool.used(), 133);
        pool.run_free(7);  // no run: left alone
        EXPECT_EQ(pool.used(), 133);
    }
}

TEST_F(PoolTest, ResizeKeepsTheOwnFirstBlockAndMovesTheRunsAbove) {
    ASSERT_TRUE(pool.run_alloc(0, 128));
    ASSERT_TRUE(pool.run_alloc(1, 128));
    ASSERT_TRUE(pool.run_alloc(2, 3));
    stamp(pool, slots, 0, 1);
    stamp(pool, slots, 1, 2);
    stamp(pool, slots, 2, 3);
    EventCell* own = slots[0].events;
    ASSERT_TRUE(pool.run_resize(0, 1));  // shrink a full run
    EXPECT_EQ(slots[0].events, own);
    EXPECT_EQ(pool.run(1).first, 1);
    EXPECT_EQ(pool.run(2).first, 129);
    EXPECT_TRUE(stamped(pool, slots, 0, 1, 1));
    EXPECT_TRUE(stamped(pool, slots, 1, 2, 128));
    EXPECT_TRUE(stamped(pool, slots, 2, 3, 3));
    // This brings slot 2's run down to block 2. Growing slot 0 from 1 to 128 then lifts the other
    // two by 127, from 1 to 128 and from 2 to 129.
    ASSERT_TRUE(pool.run_resize(1, 1));
    ASSERT_TRUE(pool.run_resize(0, 128));  // grow by 127 over the other two
    EXPECT_EQ(pool.run(1).first, 128);
    EXPECT_EQ(pool.run(2).first, 129);
    EXPECT_TRUE(stamped(pool, slots, 1, 2, 1));
    EXPECT_TRUE(stamped(pool, slots, 2, 3, 3));
    EXPECT_EQ(pool.used(), 132);
}

TEST_F(PoolTest, GrowingIntoExactlyTheFreeBlocksSucceedsAndFailsBeyond) {
    ASSERT_TRUE(pool.run_alloc(0, 10));
    ASSERT_NE(pool.top_take(100), nullptr);
    ASSERT_TRUE(pool.run_alloc(1, 100));
    // 1000 - 10 - 100 - 100 = 790 free; fill them with runs of 128 and one of 22.
    int slot = 2;
    while (pool.free_blocks() >= 128) ASSERT_TRUE(pool.run_alloc(slot++, 128));
    // Six runs of 128 have taken 768 of the 790. Slot 0 can grow by exactly the 22 left, so 10 +
    // 23 = 33 is refused and leaves the run as it was, while 32 fits and closes the gap at block
    // 900.
    ASSERT_EQ(pool.free_blocks(), 22);
    EXPECT_FALSE(pool.run_resize(0, 33));
    EXPECT_EQ(pool.run(0).count, 10);
    EXPECT_TRUE(pool.run_resize(0, 32));
    EXPECT_EQ(pool.top(), pool.used());
    EXPECT_FALSE(pool.run_alloc(slot, 1));
    EXPECT_EQ(pool.bottom_take(5).count, 0);
    EXPECT_EQ(pool.top_take_up_to_128().count, 0);
}

TEST_F(PoolTest, TopBufferKeepsItsDataWhileRunsGrowBelowIt) {
    EventCell* buf = pool.top_take(4);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf, pool.block_address(996));
    for (int i = 0; i < 4 * BLOCK_CELLS; ++i) buf[i] = make_event(i % 192, 0x90, i & 0x7F, 1);
    ASSERT_TRUE(pool.run_alloc(0, 100));
    ASSERT_TRUE(pool.run_alloc(1, 100));
    ASSERT_TRUE(pool.run_resize(0, 128));
    for (int i = 0; i < 4 * BLOCK_CELLS; ++i) ASSERT_EQ(buf[i], make_event(i % 192, 0x90, i & 0x7F, 1));

    // The data ends in the second block: the buffer keeps two blocks, moved up.
    int count = 4;
    // The pointer names the last used cell itself, not the one after it. Index BLOCK_CELLS + 5
    // lies in the second block, so two blocks are kept and the buffer moves from 996 to 998. The
    // count is passed in as the old size and comes back as the new one.
    EventCell* last = buf + BLOCK_CELLS + 5;
    EventCell* moved = pool.top_shrink(buf, last, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(moved, pool.block_address(998));
    EXPECT_EQ(pool.top(), 998);
    for (int i = 0; i <= BLOCK_CELLS + 5; ++i) ASSERT_EQ(moved[i], make_event(i % 192, 0x90, i & 0x7F, 1)) << i;
    // Already as small as it can be: nothing changes.
    EXPECT_EQ(pool.top_shrink(moved, moved + BLOCK_CELLS + 5, count), moved);
    EXPECT_EQ(count, 2);
    pool.top_give(2);
    EXPECT_EQ(pool.top(), 1000);
    pool.top_give(5);  // never beyond N
    EXPECT_EQ(pool.top(), 1000);
}

TEST_F(PoolTest, TopBuffersAreLimitedAndCountedFromTheTop) {
    EXPECT_EQ(pool.top_take(129), nullptr);
    EXPECT_EQ(pool.top_take(0), nullptr);
    PoolBuffer rec = pool.top_take_up_to_128();
    EXPECT_EQ(rec.count, 128);
    EXPECT_EQ(rec.address, pool.block_address(872));
    ASSERT_TRUE(pool.run_alloc(0, 128));
    // A request for more than is free is cut down to the gap, here 744 blocks starting right above
    // slot 0's run. Until it is given back, nothing is left for a top buffer.
    PoolBuffer load = pool.bottom_take(1000);
    EXPECT_EQ(load.count, 1000 - 128 - 128);
    EXPECT_EQ(load.address, pool.block_address(128));
    EXPECT_EQ(pool.top_take_up_to_128().count, 0);
    pool.bottom_give(load.count);
    EXPECT_EQ(pool.used(), 128);
    PoolBuffer rest = pool.top_take_up_to_128();
    EXPECT_EQ(rest.count, 128);
}

TEST_F(PoolTest, ClearSongKeepsOnlyTheClipboard) {
    ASSERT_TRUE(pool.run_alloc(SLOT_CLIPBOARD, 3));
    ASSERT_TRUE(pool.run_alloc(0, 10));
    ASSERT_TRUE(pool.run_alloc(SLOT_NOTES, 2));
    stamp(pool, slots, SLOT_CLIPBOARD, 43);
    pool.pool_clear_song();
    EXPECT_EQ(pool.used(), 3);
    EXPECT_FALSE(pool.has_run(0));
    EXPECT_FALSE(pool.has_run(SLOT_NOTES));
    EXPECT_EQ(slots[0].events, nullptr);
    EXPECT_TRUE(stamped(pool, slots, SLOT_CLIPBOARD, 43, 3));

    // A clipboard that is not the lowest run is brought down with its cells.
    pool.pool_reset();
    ASSERT_TRUE(pool.run_alloc(0, 10));
    ASSERT_TRUE(pool.run_alloc(SLOT_CLIPBOARD, 3));
    stamp(pool, slots, SLOT_CLIPBOARD, 7);
    pool.pool_clear_song();
    EXPECT_EQ(pool.used(), 3);
    EXPECT_EQ(pool.run(SLOT_CLIPBOARD).first, 0);
    EXPECT_TRUE(stamped(pool, slots, SLOT_CLIPBOARD, 7, 3));
}

}  // namespace
}  // namespace seq::song
