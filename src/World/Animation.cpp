/*
 * Frees a set of direction graphics and reads frame counts and offsets, with a missing graphic or
 * frame counting as 0 throughout.
 */
#include "World/Animation.h"

#include "Base/BankSprite.h"

void FreeAnimation(CAnimation& animation) {
    for (CBankSprite*& graphic : animation) {
        // delete accepts null, so directions without a graphic need no test.
        delete graphic;
        graphic = nullptr;
    }
}

int32_t GetGraphicFrameCount(const CBankSprite* graphic) { return graphic ? graphic->GetFrameCount() : 0; }

bool GetGraphicFrameOffset(const CBankSprite* graphic, int32_t frame, int32_t* x, int32_t* y) {
    const CBankFrame* f = graphic && graphic->m_pFrames && frame >= 0 && frame < graphic->m_iFrameCount
                              ? &graphic->m_pFrames[frame]
                              : nullptr;
    if (x)
        *x = f ? f->iXOffset : 0;
    if (y)
        *y = f ? f->iYOffset : 0;
    return f != nullptr;
}
