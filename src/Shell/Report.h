#pragma once
#include <string>

// What the report says of the graphics adapter; empty when no device exists.
struct SAdapterInfo {
    bool present = false;
    std::string driver;
    std::string description;
    int version[4] = {0, 0, 0, 0};
    int deviceType = 0; // 1 HAL, 2 REF, 3 SW
};

// Writes "report.txt" under the game path, replacing an earlier one.
void WriteInfoReport(const char* argument);
// The graphics layer fills the adapter part.
void SetAdapterInfoSource(SAdapterInfo (*source)());
