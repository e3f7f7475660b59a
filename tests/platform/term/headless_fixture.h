#pragma once
// A headless session's surroundings for tests: a scratch directory, the key
// script written there and named by the environment's KOLMKEYS, and
// KOLMTERM=none so the test's own terminal never types. The environment is a
// value (`env`) handed to the session; the process environment is untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/env/environment.h"
#include "support/temp_dir.h"

namespace platform::term {

class HeadlessFixture : public ::testing::Test {
protected:
    explicit HeadlessFixture(const char* dir_prefix) : tmp(dir_prefix), dir(tmp.path()) {}

    void SetUp() override { env.term_mode = "none"; }
    void script(const std::string& text) {
        std::ofstream(dir / "keys") << text;
        env.keys = (dir / "keys").string();
    }

    kolm_test::TempDir tmp;
    std::filesystem::path dir;
    platform::env::Environment env;
};

}  // namespace platform::term
