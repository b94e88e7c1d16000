#pragma once

class CLocation;

// The cursor slot of the screens that show no mouse cursor of their own (pause,
// credits, mission end): the screen base's render then draws none for them.
void ChooseNoCursor(CLocation* screen);
