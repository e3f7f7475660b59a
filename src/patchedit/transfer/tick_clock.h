#pragma once
// kolpe's clock: the 18.2 Hz ticks of the PC's system timer, counted from the
// one monotonic clock. Pauses in messages and the time-out of a request are
// given in these ticks. Tests replace it with a clock of their own.

#include <chrono>
#include <cstdint>
#include <thread>

namespace patchedit::transfer {

inline constexpr double TICKS_PER_SECOND = 1193182.0 / 65536.0;  // 18.2

class TickClock {
public:
    virtual ~TickClock() = default;
    // Ticks since the clock started.
    virtual std::int64_t now() const = 0;
    // Sleeps about ms milliseconds (the waits poll between sleeps).
    virtual void sleep_ms(int ms) = 0;
    // Waits until `ticks` ticks have passed since `start` (never for ticks <= 0).
    void wait_ticks(std::int64_t start, std::int64_t ticks) {
        while (ticks > 0 && now() - start < ticks) sleep_ms(5);
    }
};

class SteadyTickClock : public TickClock {
public:
    std::int64_t now() const override {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_);
        return static_cast<std::int64_t>(static_cast<double>(ns.count()) * TICKS_PER_SECOND / 1e9);
    }
    void sleep_ms(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace patchedit::transfer
