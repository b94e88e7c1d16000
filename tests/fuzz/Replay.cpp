// The fuzz targets' main without libFuzzer: `fuzz_replay <target> <folder or file>...`
// feeds every file given to the named target once, so the tests replay the whole corpus.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ReplayTargets.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_replay <target> <folder or file>...\n");
        return 1;
    }
    // Stays null when no table entry has the given name, which is how an unknown target is
    // noticed.
    int (*entry)(const uint8_t*, size_t) = nullptr;
    for (const kv2fuzz::ReplayTarget* t = kv2fuzz::kReplayTargets; t->name; ++t)
        if (std::string(t->name) == argv[1])
            entry = t->entry;
    if (!entry) {
        std::fprintf(stderr, "unknown fuzz target %s\n", argv[1]);
        return 1;
    }
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        // Folders are searched with all their subfolders. Any other argument is taken as a file
        // without a check, so a missing one shows up only when it is read.
        if (fs::is_directory(argv[i])) {
            for (const auto& e : fs::recursive_directory_iterator(argv[i]))
                if (e.is_regular_file())
                    inputs.push_back(e.path());
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    // Directory iteration has no fixed order, so sorting makes every replay run the same way.
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    for (const fs::path& p : inputs) {
        std::ifstream f(p, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // A file that cannot be opened sets the fail bit without the end-of-file bit. An empty
        // file passes and is replayed with size 0.
        if (!f.good() && !f.eof()) {
            std::fprintf(stderr, "cannot read %s\n", p.c_str());
            return 1;
        }
        std::printf("%s (%zu bytes)\n", p.filename().c_str(), bytes.size());
        // Flushed before the target runs, so the name of the input is already out if the target
        // crashes.
        std::fflush(stdout);
        entry(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
