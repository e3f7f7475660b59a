#pragma once
// Libraries of the field opened when first used rather than at every start.
//
// JACK, ALSA, libsndfile, the OPL emulators and FluidSynth each bring other
// libraries with them; loading and linking them all was most of what a
// program did before its first screen, though -x, the console tools and most
// sessions need few of them. Each is reached through a table of pointers
// named like its functions (table.jack_activate(...)), filled once, on the
// first use, from any thread.

#include <functional>
#include <initializer_list>
#include <string>

namespace platform::libs {

// Resolves names in one opened library; remembers the first it lacks.
class Symbols {
public:
    explicit Symbols(void* handle) : handle_(handle) {}
    template <typename Function>
    void resolve(Function& slot, const char* name) {
        slot = reinterpret_cast<Function>(find(name));
    }
    const std::string& missing() const { return missing_; }

private:
    void* find(const char* name);
    void* handle_;
    std::string missing_;
};

// Opens the first of `sonames` that loads and lets `fill` resolve the table.
// "" when every name resolved; otherwise why not: "cannot load SONAME
// (install PACKAGE)" or "SONAME lacks NAME". The library stays loaded.
std::string open_library(std::initializer_list<const char*> sonames, const char* package,
                         const std::function<void(Symbols&)>& fill);

// The table of one library, filled by the first call from any thread; null,
// with `error` set, when the library did not load whole.
template <typename Table, typename Fill>
const Table* loaded_table(Table& table, std::initializer_list<const char*> sonames, const char* package, Fill fill,
                          std::string& error) {
    static const std::string failure = open_library(sonames, package, [&](Symbols& symbols) { fill(table, symbols); });
    if (failure.empty()) return &table;
    error = failure;
    return nullptr;
}

}  // namespace platform::libs

// A table member for each function: KOLM_X_FUNCTIONS(KOLM_LIBRARY_MEMBER).
#define KOLM_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
// Inside a fill, with `table` and `symbols` in scope.
#define KOLM_LIBRARY_RESOLVE(name) symbols.resolve(table.name, #name);
