/*
 * Gathers one report of the machine from uname, sysconf, sysinfo and getrlimit. A failed uname
 * returns the defaults with ok false, while a failed sysinfo only leaves the memory figures at
 * zero.
 */
#include "Platform/SystemInfo.h"

#include <cstring>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace Platform {

SystemInfo QuerySystemInfo() {
    SystemInfo info;
    struct utsname u;
    if (uname(&u) != 0)
        return info;
    info.ok = true;
    info.systemName = std::string(u.sysname) + " " + u.release + " " + u.version;
    info.processorCount = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    // The second character is skipped, so i386 through i686 all give 586.
    if (std::strcmp(u.machine, "x86_64") == 0)
        info.processorType = 8664;
    else if (u.machine[0] == 'i' && std::strcmp(u.machine + 2, "86") == 0)
        info.processorType = 586;
    struct sysinfo si;
    if (sysinfo(&si) == 0) {
        // The kernel counts memory in units of mem_unit bytes; a unit of 0 is taken as 1.
        uint64_t unit = si.mem_unit ? si.mem_unit : 1;
        info.totalPhysical = si.totalram * unit;
        info.availablePhysical = (si.freeram + si.bufferram) * unit;
        // Virtual memory: what the process may address (RAM plus swap when unlimited).
        struct rlimit rl;
        uint64_t swapTotal = si.totalswap * unit, swapFree = si.freeswap * unit;
        // A failed getrlimit counts as unlimited.
        if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
            info.totalVirtual = rl.rlim_cur;
            info.availableVirtual = rl.rlim_cur;
        } else {
            info.totalVirtual = info.totalPhysical + swapTotal;
            info.availableVirtual = info.availablePhysical + swapFree;
        }
    }
    return info;
}

} // namespace Platform
