#pragma once
// A headless session's surroundings for tests: a scratch directory, the key
// script written there and named by KOLMKEYS, KOLMTERM=none so the test's own
// terminal never types, and the environment given back afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform::term {

class HeadlessFixture : public ::testing::Test {
protected:
    explicit HeadlessFixture(const char* dir_prefix) : prefix_(dir_prefix) {}

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        if (const char* t = std::getenv("KOLMTERM")) old_term = t;
        setenv("KOLMTERM", "none", 1);
    }
    void TearDown() override {
        unsetenv("KOLMKEYS");
        unsetenv("KOLMSCREEN");
        if (old_term.empty())
            unsetenv("KOLMTERM");
        else
            setenv("KOLMTERM", old_term.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    void script(const std::string& text) {
        std::ofstream(dir / "keys") << text;
        setenv("KOLMKEYS", (dir / "keys").c_str(), 1);
    }

    std::filesystem::path dir;
    std::string old_term;

private:
    std::string prefix_;
};

}  // namespace platform::term
