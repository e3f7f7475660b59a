// The File view's listing of a large directory: reading it, sorting it and
// formatting every line, as the browser does each time it opens a directory.
// The checksum of the lines guards against an optimisation that changes them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/files/directory.h"
#include "seq/files/listing.h"

namespace {

namespace fs = std::filesystem;

class Directory {
public:
    explicit Directory(int files) : path_(fs::temp_directory_path() / ("kolm-bench-listing-" + std::to_string(getpid()))) {
        fs::create_directories(path_);
        for (int i = 0; i < files; ++i) {
            char name[48];
            std::snprintf(name, sizeof name, "take%05d.%s", (i * 7919) % files, i % 3 == 0 ? "mid" : "kol");
            std::ofstream(path_ / name) << i;
        }
    }
    ~Directory() { fs::remove_all(path_); }
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
};

void BM_ListDirectory(benchmark::State& state) {
    const Directory dir(static_cast<int>(state.range(0)));
    std::uint64_t checksum = 0;
    for (auto _ : state) {
        int error = 0;
        const auto raw = platform::files::read_directory(dir.path(), error);
        std::vector<seq::files::RawEntry> entries;
        for (const auto& e : *raw) entries.push_back({e.name, e.directory, e.size, 0});
        const seq::files::Listing l = seq::files::make_listing(entries, {}, false);
        checksum = 0;
        for (const auto& e : l.entries)
            for (unsigned char c : seq::files::listing_line(e, 0)) checksum = checksum * 31 + c;
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["entries"] = static_cast<double>(state.range(0));
    state.counters["checksum"] = static_cast<double>(checksum % 1000000);
}
BENCHMARK(BM_ListDirectory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
