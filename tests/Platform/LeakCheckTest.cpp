// Sanitizer builds only: the leak checker must survive a run-time library's thread-local block
// that the heap happens to place 16 bytes into a page.
#if defined(__SANITIZE_ADDRESS__)

#include "BuildPaths.h"

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>
#include <vector>

namespace {
void CheckWithBlockAtPageOffset16() {
    void* lib = dlopen(KV2_BINARY_DIR "/tests/libkv2tlsblock.so", RTLD_NOW);
    if (!lib)
        std::_Exit(2);
    auto touch = reinterpret_cast<long* (*)()>(dlsym(lib, "TouchBlock"));
    // Chunks of one size class come in address order: stop when the next one starts 16 bytes
    // into a page, so the loader's allocation of the block gets it.
    std::vector<void*> held;
    held.reserve(8192);
    for (;;) {
        void* p = std::malloc(16);
        held.push_back(p);
        if ((reinterpret_cast<std::uintptr_t>(p) & 4095) == 4096 - 16)
            break;
        if (held.size() == held.capacity())
            std::_Exit(3);
    }
    long* block = touch();
    if ((reinterpret_cast<std::uintptr_t>(block) & 4095) != 16)
        std::_Exit(4); // the heap did not line up; nothing was checked
    __lsan_do_leak_check();
    for (void* p : held)
        std::free(p);
    std::_Exit(0);
}
} // namespace

TEST(LeakCheck, SurvivesThreadLocalBlockAtPageOffset16) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckWithBlockAtPageOffset16(), testing::ExitedWithCode(0), "");
}

#endif
