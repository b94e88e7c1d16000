#pragma once
#include <cstdint>

namespace Platform {

// The C runtime's generator the game was balanced on: 15-bit results
// (0 to 32767), state = state * 214013 + 2531011, initial state 1.
constexpr int kRandMax = 32767;

int Rand();
void SRand(uint32_t seed);

} // namespace Platform
