// Drives random run and buffer sequences against a plain reference model and
// checks after every step that every slot's cells and every buffer survived.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "seq/song/pool.h"
#include "song_fixture.h"

namespace seq::song {
namespace {

// What the pool should hold, changed by the test alongside the pool and compared by verify(). Runs
// are kept without an address because the pool may move them; the address is worked out from the
// run table instead.
struct Model {
    std::vector<EventCell> runs[SLOT_COUNT];  // empty = no run
    struct Buffer {
        EventCell* address;
        std::vector<EventCell> data;
    };
    // The order matters: buffers stack downwards from the end of the pool, and the test shrinks or
    // gives back just the last one.
    std::vector<Buffer> top;  // last taken at the back
};

// One 32-bit draw supplies the four bytes, so cells can hold any bit pattern and the pool must
// treat them as plain data.
EventCell random_cell(std::mt19937& rng) {
    std::uint32_t v = rng();
    return EventCell{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// Writes the same new cells to the pool and the model, starting at from. Earlier cells are left
// alone, so a later comparison shows whether the pool preserved them.
void fill(std::mt19937& rng, EventCell* at, std::vector<EventCell>& model, std::size_t from) {
    for (std::size_t i = from; i < model.size(); ++i) at[i] = model[i] = random_cell(rng);
}

bool same(const std::vector<EventCell>& want, const EventCell* got) {
    return std::memcmp(want.data(), got, want.size() * sizeof(EventCell)) == 0;
}

// Returns an empty string when pool and model agree, otherwise the first difference. Slots come
// first, then the layout of the runs, then the top buffers; the bottom buffer step relies on this
// order.
std::string verify(const BlockPool& pool, const SlotTable& slots, const Model& m) {
    std::vector<std::pair<int, int>> spans;  // (first, slot)
    for (int s = 0; s < SLOT_COUNT; ++s) {
        const auto& want = m.runs[s];
        if (want.empty()) {
            if (pool.has_run(s)) return "slot " + std::to_string(s) + " owns an unexpected run";
            if (slots[s].events) return "slot " + std::to_string(s) + " keeps a cell address";
            continue;
        }
        if (!pool.has_run(s)) return "slot " + std::to_string(s) + " lost its run";
        const RunEntry& r = pool.run(s);
        if (r.count * std::size_t(BLOCK_CELLS) != want.size()) return "slot " + std::to_string(s) + " run size";
        if (slots[s].events != pool.block_address(r.first)) return "slot " + std::to_string(s) + " stale address";
        if (!same(want, slots[s].events))
            return "slot " + std::to_string(s) + " cells changed";
        spans.push_back({r.first, s});
    }
    std::sort(spans.begin(), spans.end());
    int next = 0;
    for (auto [first, s] : spans) {
        // Sorted by first block, the runs must follow one another from block 0: after a run of 3
        // blocks at 0, the next has to start at 3.
        if (first != next) return "gap or overlap before slot " + std::to_string(s);
        next += pool.run(s).count;
    }
    if (next != pool.used()) return "used=" + std::to_string(pool.used()) + " but runs end at " + std::to_string(next);
    int top = pool.block_count();
    for (const auto& b : m.top) {
        // Walks down from the end of the pool: with 900 blocks, buffers of 10 and 5 blocks must
        // start at 890 and 885.
        top -= int(b.data.size() / BLOCK_CELLS);
        if (b.address != pool.block_address(top)) return "top buffer address";
        if (!same(b.data, b.address)) return "top buffer data changed";
    }
    if (top != pool.top()) return "top=" + std::to_string(pool.top()) + " expected " + std::to_string(top);
    if (pool.used() > pool.top()) return "used above top";
    return "";
}

TEST(PoolRandom, EveryMoveKeepsEverySlotsCells) {
    // Fixed seeds make a failure repeatable from the seed and step in its message.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 rng(seed);
        SlotTable slots{};
        BlockPool pool{slots};
        // Runs of up to 128 blocks can fill 900 blocks after a few steps, so refusals get tested
        // as well as successes.
        ASSERT_TRUE(pool.pool_create(testing::bytes_for_blocks(900)));
        Model m;
        for (int step = 0; step < 1200; ++step) {
            const int slot = int(rng() % SLOT_COUNT);
            const int count = 1 + int(rng() % 128);
            auto& run = m.runs[slot];
            std::string op;
            switch (rng() % 8) {
            case 0:
            case 1: {
                op = "alloc";
                bool ok = pool.run_alloc(slot, count);
                // The free count is read after the call, so a success adds count back to get the
                // earlier figure: 100 free, 30 taken, 70 + 30. A slot that already has a run must
                // be refused.
                bool expect = run.empty() && pool.free_blocks() + (ok ? count : 0) >= count;
                ASSERT_EQ(ok, expect) << "seed " << seed << " step " << step;
                if (ok) {
                    run.resize(std::size_t(count) * BLOCK_CELLS);
                    fill(rng, slots[slot].events, run, 0);
                }
                break;
            }
            case 2:
                op = "free";
                // The slot may have no run; the call must then change nothing.
                pool.run_free(slot);
                run.clear();
                break;
            case 3:
            case 4: {
                op = "resize";
                int before = pool.free_blocks();
                int old = int(run.size() / BLOCK_CELLS);
                bool ok = pool.run_resize(slot, count);
                // Just the growth has to fit: going from 10 to 25 blocks needs 15 free, and
                // shrinking gives a negative need. A slot without a run must be refused.
                bool expect = !run.empty() && count - old <= before;
                ASSERT_EQ(ok, expect) << "seed " << seed << " step " << step;
                if (ok) {
                    // These cells must survive the resize. After growth only the added part gets
                    // new values; after shrinking nothing is left to fill.
                    std::size_t kept = std::min(run.size(), std::size_t(count) * BLOCK_CELLS);
                    run.resize(std::size_t(count) * BLOCK_CELLS);
                    fill(rng, slots[slot].events, run, kept);
                }
                break;
            }
            case 5: {
                op = "top_take";
                int want = 1 + int(rng() % 40);
                EventCell* at = pool.top_take(want);
                ASSERT_EQ(at != nullptr, pool.free_blocks() + (at ? want : 0) >= want);
                if (at) {
                    m.top.push_back({at, std::vector<EventCell>(std::size_t(want) * BLOCK_CELLS)});
                    fill(rng, at, m.top.back().data, 0);
                }
                break;
            }
            case 6:
                op = "top_give";
                if (!m.top.empty()) {
                    auto& b = m.top.back();
                    if (rng() % 2) {
                        int n = int(b.data.size() / BLOCK_CELLS);
                        int keep_cells = 1 + int(rng() % b.data.size());
                        // n goes in as the old block count and comes back as the new one. The kept
                        // cells must move up against the buffer above, so the address changes too:
                        // 300 cells need 299 / 128 + 1 = 3 blocks.
                        EventCell* moved = pool.top_shrink(b.address, b.address + keep_cells - 1, n);
                        b.data.resize(std::size_t(n) * BLOCK_CELLS);
                        b.address = moved;
                        ASSERT_EQ(n, (keep_cells - 1) / BLOCK_CELLS + 1);
                    } else {
                        pool.top_give(int(b.data.size() / BLOCK_CELLS));
                        m.top.pop_back();
                    }
                }
                break;
            case 7: {
                op = "bottom";
                PoolBuffer b = pool.bottom_take(count);
                // Sized by b.count, not by the count asked for; with 0 blocks the fill writes
                // nothing.
                std::vector<EventCell> scratch(std::size_t(b.count) * BLOCK_CELLS);
                fill(rng, b.address, scratch, 0);
                if (b.count > 0) {
                    // The model does not know this buffer, so used() must exceed the end of the
                    // runs and the message must begin with "used". Had the fill overwritten a run,
                    // a slot message would come first.
                    ASSERT_EQ(verify(pool, slots, m).find("used"), 0u) << "bottom buffer not counted";
                }
                pool.bottom_give(b.count);
                break;
            }
            }
            ASSERT_EQ(verify(pool, slots, m), "") << "seed " << seed << " step " << step << " after " << op;
        }
    }
}

}  // namespace
}  // namespace seq::song
