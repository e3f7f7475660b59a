#pragma once
// The two foreground contexts: command and display, in strict alternation.
//
// The command context (keys, editing, files, the pass loop) and the display
// context (the redraw loop) hand control to each other explicitly and never
// run at the same time, so the song and UI state they share needs no locks.
// The display task is written as a loop that redraws what changed and calls
// display_yield_to_command() once per pass; the command context calls
// command_yield_to_display() once per round of its loops and key waits.
//
// The display context runs on a thread of its own, but only ever while the
// command context is blocked in command_yield_to_display() (a baton passed
// through two gates, which also orders their memory), so the program
// behaves as the two stacks of one thread did. If the task returns, the
// display context is gone and yields to it return at once.
//
// Only the command context (the thread that called display_start) calls
// command_yield_to_display(); only the display task calls
// display_yield_to_command().

#include <functional>
#include <memory>

namespace seq::clock {

class Contexts {
public:
    Contexts();
    // A display task still running at destruction is abandoned where it
    // yielded (the program is ending); one that has returned is joined.
    ~Contexts();
    Contexts(const Contexts&) = delete;
    Contexts& operator=(const Contexts&) = delete;

    // Starts the display context and runs `task` until its first yield (or
    // its end); then returns to the caller. Only once.
    void display_start(std::function<void()> task);
    // Continues the display task where it yielded; returns when it yields
    // again or ends. Returns at once when there is no display context.
    void command_yield_to_display();
    // Called by the display task: continues the command context.
    void display_yield_to_command();

    // True from display_start until the task returns.
    bool display_exists() const;

    struct Baton;

private:
    std::shared_ptr<Baton> baton_;
};

}  // namespace seq::clock
