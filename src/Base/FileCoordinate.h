#pragma once

// A coordinate, height or speed read from a file: finite and no farther from the map
// than this, so truncating it and adding whole-unit offsets stays inside int32.
constexpr double kMaxFileCoordinate = 1 << 20;

// NaN fails both comparisons.
inline bool IsFileCoordinate(double v) { return v >= -kMaxFileCoordinate && v <= kMaxFileCoordinate; }
