#pragma once
// A headless session's surroundings for tests: a scratch directory, the key
// script written there and named by the environment's KOLMKEYS, and
// KOLMTERM=none so the test's own terminal never types. The environment is a
// value (`env`) handed to the session; the process environment is untouched.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/env/environment.h"

namespace platform::term {

class HeadlessFixture : public ::testing::Test {
protected:
    explicit HeadlessFixture(const char* dir_prefix) : prefix_(dir_prefix) {}

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        env.term_mode = "none";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void script(const std::string& text) {
        std::ofstream(dir / "keys") << text;
        env.keys = (dir / "keys").string();
    }

    std::filesystem::path dir;
    platform::env::Environment env;

private:
    std::string prefix_;
};

}  // namespace platform::term
