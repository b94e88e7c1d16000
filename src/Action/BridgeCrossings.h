#pragma once
#include <cstdint>

// The bridge crossings (TraverseBridge actions) that exist; none means no vehicle is
// being carried across a pontoon bridge.
int32_t GetBridgeCrossingCount();
