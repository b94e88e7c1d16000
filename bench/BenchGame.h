#pragma once
#include "BenchDevice.h"

#include "Base/BankMgr.h"
#include "Base/Config.h"
#include "Platform/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

// A new game directory below /tmp (named after prefix) as the game path and the
// current directory, with the graphics device and the bank manager open.
inline std::string OpenBenchGameDir(const char* prefix) {
    std::string tmpl = std::string("/tmp/") + prefix + "XXXXXX";
    const std::string dir = mkdtemp(tmpl.data());
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.c_str());
    Platform::SetCurrentDir(dir);
    if (!OpenBenchDevice())
        std::abort();
    g_pBankMgr = new CBankMgr();
    return dir;
}

// The CPU time of the calling thread: a shared machine's other loads do not count.
inline double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
