#pragma once
// A scratch directory for one test: made fresh under the system's temporary
// directory, named after the test, and removed at the end unless the test
// failed (then it stays for a look).

#include <filesystem>
#include <string>

namespace kolm_test {

class Scratch {
public:
    // One directory per test; `suffix` tells apart several in one test.
    explicit Scratch(const std::string& suffix = "");
    ~Scratch();
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    void write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path dir_;
};

}  // namespace kolm_test
