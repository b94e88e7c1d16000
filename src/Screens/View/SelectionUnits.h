#pragma once
// What the world view's selection asks of a world-table slot: which kind of unit it
// holds and whether a click or the band may take it.
#include "Units/Car/Car.h"
#include "Units/Person/Person.h"
#include "World/MovedObject.h"

class CGameView;

namespace selection {

constexpr int32_t kCarModeWreck = 3;
constexpr int32_t kLayerInVehicle = 1;
constexpr int32_t kLayerInHouse = 2;

CPerson* PersonIn(CBaseObject** slot);
CCar* CarIn(CBaseObject** slot);
// A person or a car that is not a wreck: what a click selects.
CMovedObject* ClickableUnitIn(CBaseObject** slot);
bool BandMaySelect(const CPerson& person);
bool BandMaySelect(const CCar& car);
// Whether the view's selection holds the slot.
bool IsSelected(const CGameView& view, CBaseObject** slot);
// Whether Ctrl is held now (read from the keyboard, not from the view's flag).
bool CtrlHeld();

} // namespace selection
