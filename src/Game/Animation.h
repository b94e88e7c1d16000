#pragma once
#include <array>
#include <cstddef>

class CBankSprite;

// An animation: one graphic per direction 0 to 15, null where the type has none.
using CAnimation = std::array<CBankSprite*, 16>;

// Frees every graphic of the animation (through the bank sprites) and empties it.
void FreeAnimation(CAnimation& animation);
// True when the animation has a graphic for direction d.
inline bool HasGraphic(const CAnimation* animation, int d) {
    return animation && d >= 0 && d < 16 && (*animation)[static_cast<std::size_t>(d)] != nullptr;
}
