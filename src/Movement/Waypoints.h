#pragma once
#include <cstdint>

// The ring of precomputed ticks of motion and the trail of past positions that
// every path follower keeps.

constexpr int kWaypointCount = 25;
constexpr int kTrailCount = 40;
// Trail index of a trail that has never been written.
constexpr int32_t kTrailEmpty = 41;
// Look-ahead direction meaning "none".
constexpr uint8_t kNoLookAheadDir = 0x80;

struct SWaypoint {
    int8_t cDir;     // heading the mover has at this entry
    int8_t cWantDir; // where it was turning to
    float fX;
    float fY;
};

// Followers walk along the trail of the unit they follow.
struct STrailEntry {
    uint8_t cDir;
    float fX;
    float fY;
    int32_t iLayer;
    int32_t iDoor;
};

// i modulo 25, never negative: entry tail + j of the ring is
// WrapWaypointIndex(tail + j).
inline int WrapWaypointIndex(int8_t i) {
    const int r = i % kWaypointCount;
    return r < 0 ? r + kWaypointCount : r;
}

// The ring holds at most 24 pending entries: full when the write index stands one
// entry before the read index.
inline bool IsWaypointRingFull(int32_t write, int32_t read) { return ((read - write) % 25 + 25) % 25 == 1; }
inline int NextWaypointIndex(int i) { return i >= kWaypointCount - 1 ? 0 : i + 1; }
