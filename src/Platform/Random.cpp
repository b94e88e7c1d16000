/*
 * Advances one process-wide 32-bit state and returns its bits 16 to 30.
 */
#include "Platform/Random.h"

namespace Platform {

namespace {
uint32_t g_state = 1;
}

int Rand() {
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

void SRand(uint32_t seed) { g_state = seed; }

} // namespace Platform
