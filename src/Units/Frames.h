#pragma once
#include "Base/BankSprite.h"

#include <algorithm>
#include <cstdint>

class CFloorPolygon;
class CObjectType;

// Frame stepping shared by houses, objects and their children.

// Frame of a record: past the end the last frame, -1 a random one, other negatives 0;
// 0 without a picture.
int32_t ClampRecordFrame(int32_t frame, const CBankSprite* picture);
// Steps a frame by a play mode (1 loop, 2 once then the end flag, 3 once then stop,
// 4 loop back, 5 once back then stop, 6 ping-pong); true when mode 2 reached its end.
// Inline: many still objects step a frame every tick.
inline bool StepFrame(int32_t& frame, int32_t count, uint8_t& mode, uint8_t& forward) {
    if (count <= 0)
        return false;
    const int32_t last = count - 1;
    switch (mode) {
    case 1:
        frame = frame >= last ? 0 : frame + 1;
        break;
    case 2:
        if (frame >= last)
            return true;
        ++frame;
        break;
    case 3:
        if (frame >= last)
            mode = 0;
        else
            ++frame;
        break;
    case 4:
        frame = frame <= 0 ? last : frame - 1;
        break;
    case 5:
        if (frame <= 0)
            mode = 0;
        else
            --frame;
        break;
    case 6:
        if (forward && frame >= last)
            forward = 0;
        else if (!forward && frame <= 0)
            forward = 1;
        frame = forward ? std::min(frame + 1, last) : std::max(frame - 1, 0);
        break;
    default:
        break;
    }
    return false;
}
// True when the frame's duration has passed since the last frame time. Inline: every
// still object asks it every tick.
inline bool FrameDue(const CBankSprite* picture, int32_t frame, int32_t lastFrameTime, uint32_t now) {
    const CBankFrame* f = picture ? const_cast<CBankSprite*>(picture)->GetFrame(frame) : nullptr;
    const int32_t duration = f ? f->iValue : 100;
    return static_cast<int32_t>(now - static_cast<uint32_t>(lastFrameTime)) > duration;
}
// Adds d = (12 - rand() % 24) * flicker to red, green and blue, each kept in 0..255.
uint32_t FlickerColor(uint32_t base, int32_t flicker);

// The normal picture of an object type; null without one.
CBankSprite* NormalOf(const CObjectType* type);
// Grows a screen rectangle to hold the given one.
void WidenRect(CFloorPolygon& r, int left, int top, int right, int bottom);
// Grows a screen rectangle to hold a frame of a picture drawn at (x, y); no frame, no change.
void WidenByFrame(CFloorPolygon& r, CBankSprite* picture, int32_t frame, int x, int y);
