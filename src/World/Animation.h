#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

class CBankSprite;

// An animation: one graphic per direction 0 to 15, null where the type has none.
using CAnimation = std::array<CBankSprite*, 16>;

// Deletes every graphic of the animation and empties it.
void FreeAnimation(CAnimation& animation);
// True when the animation has a graphic for direction d.
inline bool HasGraphic(const CAnimation* animation, int d) {
    return animation && d >= 0 && d < 16 && (*animation)[static_cast<std::size_t>(d)] != nullptr;
}
// The frame count of a graphic, 0 for none.
int32_t GetGraphicFrameCount(const CBankSprite* graphic);
// The offsets of one frame; false (and zeros) without that frame.
bool GetGraphicFrameOffset(const CBankSprite* graphic, int32_t frame, int32_t* x, int32_t* y);
