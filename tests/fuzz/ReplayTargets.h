// The fuzz targets the replayer knows, by name (the table is written by CMake).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv2fuzz {

struct ReplayTarget {
    const char* name;
    int (*entry)(const uint8_t* data, size_t size);
};

// Ends with an entry whose name is null.
extern const ReplayTarget kReplayTargets[];

} // namespace kv2fuzz
