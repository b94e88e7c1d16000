#include "Game/WorldServices.h"

WorldServices g_WorldServices;

int32_t GetGraphicFrameCount(const CBankSprite* graphic) {
    if (!graphic)
        return 0;
    return g_WorldServices.graphicFrameCount ? g_WorldServices.graphicFrameCount(graphic) : 1;
}

bool GetGraphicFrameOffset(const CBankSprite* graphic, int32_t frame, int32_t* x, int32_t* y) {
    if (x)
        *x = 0;
    if (y)
        *y = 0;
    if (!graphic || !g_WorldServices.graphicFrameOffset)
        return false;
    return g_WorldServices.graphicFrameOffset(graphic, frame, x, y);
}
