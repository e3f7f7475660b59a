// The terminal bell: asked for from any thread, rung by the next frame, once
// however often it was asked since; never rung without being asked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "headless_fixture.h"
#include "platform/term/curses_presenter.h"
#include "platform/term/term_session.h"

namespace platform::term {
namespace {

using shared::screen::Screen;

TEST(Bell, HeadlessTakesOneBellPerRequestAndNoneWithout) {
    HeadlessPresenter p;
    Screen screen;
    p.present(screen, false);
    p.present(screen, true);
    EXPECT_EQ(p.bells(), 0u) << "frames alone ring nothing";

    p.request_bell();
    p.present(screen, false);
    EXPECT_EQ(p.bells(), 1u);
    p.present(screen, false);
    EXPECT_EQ(p.bells(), 1u) << "a request is taken once";

    p.request_bell();
    p.request_bell();
    p.present(screen, false);
    EXPECT_EQ(p.bells(), 2u) << "two requests before one frame ring once";

    // The clicks come from the timer thread.
    std::thread([&] { p.request_bell(); }).join();
    // The join has finished the thread by now, so the request is surely pending. This shows that a
    // request from another thread counts, not what happens when it meets a frame halfway.
    p.present(screen, false);
    EXPECT_EQ(p.bells(), 3u);
    // Six presents in all: two without a request, two around the first request, one for the
    // doubled request and one for the thread's.
    EXPECT_EQ(p.frames(), 6u);
}

// The terminal presenter writing into a file, as the terminal would receive it.
class CursesBell : public ::testing::Test {
protected:
    void SetUp() override {
        // A temporary file can be written and read back, which bel_bytes needs, and it disappears
        // once closed.
        out = std::tmpfile();
        in = std::fopen("/dev/null", "r");
        ASSERT_TRUE(out && in);
        // These belong to the whole process and must be set before open(). TearDown removes them,
        // so later tests do not see a made-up size.
        setenv("LINES", "50", 1);  // a file has no window size
        setenv("COLUMNS", "80", 1);
    }
    void TearDown() override {
        // The presenter was opened on both files, so it has to go before they are closed.
        presenter.reset();
        unsetenv("LINES");
        unsetenv("COLUMNS");
        if (out) std::fclose(out);
        if (in) std::fclose(in);
    }
    // Without the frame limit a test can present frames back to back and none is held back. The
    // ASSERT at the end leaves only this function, not the test that called it.
    void open(bool frame_limit) {
        CursesOptions o;
        o.out = out;
        o.in = in;
        o.term_type = "xterm-256color";
        o.keyboard_protocols = false;
        o.frame_limit = frame_limit;
        o.arm_restore = false;
        std::string error;
        presenter = CursesPresenter::open(o, error);
        ASSERT_TRUE(presenter) << error;
    }
    // Counts the BEL bytes in everything written so far, so tests take a count after the first
    // frame and compare with it. The flush brings in what stdio still holds, and the last seek
    // returns to the end, where the next output belongs.
    long bel_bytes() {
        std::fflush(out);
        std::rewind(out);
        long n = 0;
        for (int c; (c = std::fgetc(out)) != EOF;) n += c == 0x07;
        std::fseek(out, 0, SEEK_END);
        return n;
    }

    std::FILE* out = nullptr;
    std::FILE* in = nullptr;
    std::unique_ptr<CursesPresenter> presenter;
    Screen screen;
};

TEST_F(CursesBell, OneBelPerRequestBetweenFrames) {
    open(false);
    presenter->present(screen);
    const long base = bel_bytes();
    // A changed cell gives the frame something to send, so the unchanged count shows that output
    // alone rings nothing.
    screen.put_char_at('x', 3, 3);
    presenter->present(screen);
    EXPECT_EQ(bel_bytes(), base) << "a frame without a request rings nothing";

    presenter->request_bell();
    presenter->request_bell();
    screen.put_char_at('y', 4, 3);
    presenter->present(screen);
    EXPECT_EQ(bel_bytes(), base + 1) << "two requests, one frame: one bell";
    presenter->present(screen);
    EXPECT_EQ(bel_bytes(), base + 1);

    // Counts bells rung and not requests: two requests have given one.
    EXPECT_EQ(presenter->bells(), 1u);
}

TEST_F(CursesBell, ATerminalTooSmallStillRings) {
    // Replaces the 50 lines from SetUp, and does so before open() so that the presenter starts out
    // too small.
    setenv("LINES", "20", 1);
    open(false);
    presenter->present(screen);
    ASSERT_TRUE(presenter->too_small());
    const long base = bel_bytes();
    presenter->request_bell();
    presenter->present(screen);
    EXPECT_EQ(bel_bytes(), base + 1);
}

TEST_F(CursesBell, AFrameSkippedByTheLimitKeepsTheBell) {
    open(true);
    presenter->present(screen);
    const long base = bel_bytes();
    presenter->request_bell();
    presenter->present(screen);  // most likely within the frame limit: nothing sent
    // Longer than the limit, so the next present is not held back. Whichever of the two frames
    // carried the bell, exactly one must have been written by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(FRAME_MS + 5));
    presenter->present(screen);
    EXPECT_EQ(bel_bytes(), base + 1);
}

// The frame limit lets two frames go in a row (the screen, then the notice
// drawn just after it) and holds the third back until its time, saying when.
TEST_F(CursesBell, TheFrameLimitLetsTwoFramesGoInARowThenPaces) {
    open(true);
    // After the flush the file position is the number of bytes written so far, so a larger value
    // means that a frame went out. This holds as long as the test does not rewind the file.
    auto written = [&] {
        std::fflush(out);
        return std::ftell(out);
    };
    const auto t0 = std::chrono::steady_clock::now();
    long sent = written();
    for (int frame = 0; frame < 2; ++frame) {
        screen.put_char_at('a' + frame, 3, 3);
        presenter->present(screen);
        EXPECT_GT(written(), sent) << "frame " << frame << " went out";
        sent = written();
        // Here -1 means that no frame is waiting; from 0 up it is the time in milliseconds until
        // the held one may go.
        EXPECT_EQ(presenter->frame_due_ms(), -1) << "nothing held back";
    }
    screen.put_char_at('c', 3, 3);
    presenter->present(screen);
    // The clock is read after the third present, so a shorter time proves that all three fell
    // within one frame's time. With a longer one the third could rightly have gone out, and the
    // test could not tell.
    if (std::chrono::steady_clock::now() - t0 >= std::chrono::milliseconds(FRAME_MS))
        GTEST_SKIP() << "the machine took a frame's time for three frames";
    EXPECT_EQ(written(), sent) << "the third is held back";
    const int due = presenter->frame_due_ms();
    EXPECT_GE(due, 0);
    EXPECT_LE(due, FRAME_MS);
    // One millisecond more than asked, as the value is in whole milliseconds. The screen is not
    // touched again, so what goes out next is the held 'c'.
    std::this_thread::sleep_for(std::chrono::milliseconds(due + 1));
    presenter->present(screen);
    EXPECT_GT(written(), sent) << "the held frame goes once due";
    EXPECT_EQ(presenter->frame_due_ms(), -1);
}

class BellSession : public HeadlessFixture {
protected:
    BellSession() : HeadlessFixture("kolm_bell_") {}
    // The base SetUp has to be called, since this override hides it and the session would
    // otherwise lose its terminal mode "none".
    void SetUp() override {
        HeadlessFixture::SetUp();
        env.screen_dir = dir.string();
    }
};

TEST_F(BellSession, TheExitDumpCountsTheBellsRung) {
    {
        // The inner block ends the first session's life before a second one is opened on the same
        // directory.
        Screen screen;
        std::string error;
        auto session = TermSession::open(&screen, env, {}, error);
        ASSERT_TRUE(session) << error;
        for (int i = 0; i < 2; ++i) {
            session->request_bell();
            session->present();
        }
        session->request_bell();  // still pending when the session closes: rung by its last frame
        session->close();
        // One bell for each of the two frames in the loop and one for the request left to close().
        // The count can still be read after closing.
        EXPECT_EQ(session->bells(), 3u);
        std::ifstream in(dir / "exit.bells");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "3\n");
    }
    // A session that rang nothing leaves no count.
    std::filesystem::remove(dir / "exit.bells");
    Screen screen;
    std::string error;
    auto session = TermSession::open(&screen, env, {}, error);
    ASSERT_TRUE(session) << error;
    session->present();
    session->close();
    // The first session's file was removed above, so one found here could only come from the
    // second.
    EXPECT_FALSE(std::filesystem::exists(dir / "exit.bells"));
    EXPECT_TRUE(session->warnings().empty());
}

}  // namespace
}  // namespace platform::term
