#include "platform/term/end_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::term {
namespace {

// Runs `body` in a child and gives its wait status.
template <typename Body>
int in_child(Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The first signal is only noted; a second while it is pending ends the
// program at once; end_by ends it as the signal itself would.
TEST(EndSignals, TheFirstIsNotedTheSecondEndsAndEndByEndsAsTheSignal) {
    int status = in_child([] {
        install_end_signals({SIGHUP, SIGTERM});
        raise(SIGTERM);
        if (pending_end_signal() != SIGTERM) _exit(1);
        raise(SIGHUP);
        _exit(2);  // not reached: the second signal ended the program
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);

    status = in_child([] {
        install_end_signals({SIGQUIT});
        raise(SIGQUIT);
        end_by(pending_end_signal());
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGQUIT);
    EXPECT_FALSE(WCOREDUMP(status)) << "no core for an orderly end";

    status = in_child([] {
        install_end_signals({SIGTERM});
        remove_end_signals();
        raise(SIGTERM);  // the default action again
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace platform::term
