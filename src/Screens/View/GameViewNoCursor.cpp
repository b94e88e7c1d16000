/*
 * Takes the cursor away from a screen by setting null; a null screen is ignored.
 */
#include "Screens/View/GameViewNoCursor.h"

#include "Ui/Location.h"

void ChooseNoCursor(CLocation* screen) {
    if (screen)
        screen->SetCursor(nullptr);
}
