#pragma once
// The terminal presenter writing into a scratch file, as xterm would receive
// it (80 x 50, no frame limit), and the bytes it has sent so far.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/term/curses_presenter.h"

struct FileTerminal {
    std::FILE* out = std::tmpfile();
    std::unique_ptr<platform::term::CursesPresenter> presenter;

    FileTerminal() {
        setenv("LINES", "50", 1);  // a file has no window size
        setenv("COLUMNS", "80", 1);
        static std::FILE* in = std::fopen("/dev/null", "r");
        platform::term::CursesOptions o;
        o.out = out;
        o.in = in;
        o.term_type = "xterm-256color";
        o.keyboard_protocols = false;
        o.frame_limit = false;
        o.arm_restore = false;
        std::string error;
        if (out) presenter = platform::term::CursesPresenter::open(o, error);
    }
    ~FileTerminal() {
        presenter.reset();
        if (out) std::fclose(out);
    }
    FileTerminal(const FileTerminal&) = delete;
    FileTerminal& operator=(const FileTerminal&) = delete;

    std::size_t bytes_sent() const {
        std::fflush(out);
        return static_cast<std::size_t>(lseek(fileno(out), 0, SEEK_CUR));
    }
};
