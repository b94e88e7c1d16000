#pragma once

namespace Platform {
class GraphicsDevice;
}

// Questions about the device's states that decide whether texels of alpha 0 can change
// a pixel: drawing that cannot change one may be left out.

// The fragment's alpha is the texel's alpha (times the diffuse), on one texture stage.
bool AlphaIsTexelAlpha(const Platform::GraphicsDevice& d);
// A fragment of alpha 0 blends to nothing and writes no depth.
bool ZeroAlphaBlendsAway(const Platform::GraphicsDevice& d);
