#pragma once
#include <cstdint>

class CBaseObject;
class CBaseType;
class CFloorPolygon;

// Small bodies that several object classes share.

// out := shape moved by (dx, dy); empty without a shape.
void AssignShape(CFloorPolygon& out, const CFloorPolygon* shape, float dx, float dy);
// The position from the draw origin and the hotspot, then the footprint and the cell box.
void PlaceAtDrawOrigin(CBaseObject& object);
// The hotspot of the type (none without a type) and the draw origin that puts the
// position on (x, y).
void TakeHotspot(CBaseObject& object, const CBaseType* type, float x, float y);
