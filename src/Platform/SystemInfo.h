#pragma once
#include <cstdint>
#include <string>

namespace Platform {

// What the information report says of the machine.
struct SystemInfo {
    bool ok = false;
    std::string systemName; // kernel name, release and version
    int processorCount = 0;
    int processorType = 0; // the architecture code of the report: 8664 x86-64, 586 x86, 0 others
    uint64_t totalVirtual = 0;
    uint64_t totalPhysical = 0;
    uint64_t availableVirtual = 0;
    uint64_t availablePhysical = 0;
};
SystemInfo QuerySystemInfo();

} // namespace Platform
