/*
 * Passes each graphic to the freeGraphic callback, if set, and nulls its entry.
 */
#include "Game/Animation.h"

#include "Game/WorldServices.h"

void FreeAnimation(CAnimation& animation) {
    for (CBankSprite*& graphic : animation) {
        if (graphic && g_WorldServices.freeGraphic)
            g_WorldServices.freeGraphic(graphic);
        graphic = nullptr;
    }
}
