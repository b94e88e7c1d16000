/*
 * Helpers that keep an object's position, draw origin and hotspot consistent: position is draw
 * origin plus hotspot, and one helper solves this for each side.
 */
#include "World/ObjectShape.h"

#include "Base/FloorPolygon.h"
#include "World/BaseObject.h"
#include "World/BaseType.h"

void AssignShape(CFloorPolygon& out, const CFloorPolygon* shape, float dx, float dy) {
    if (shape)
        out.AssignTranslated(*shape, dx, dy);
    else
        out.Clear();
}

void PlaceAtDrawOrigin(CBaseObject& object) {
    object.m_fPosX = object.m_fDrawX + static_cast<float>(object.m_iHotX);
    object.m_fPosY = object.m_fDrawY + static_cast<float>(object.m_iHotY);
    object.UpdateFootprint();
    object.UpdateGridBox();
}

// Without a type the object keeps its present hotspot, which still offsets the draw origin.
void TakeHotspot(CBaseObject& object, const CBaseType* type, float x, float y) {
    if (type) {
        object.m_iHotX = type->m_iHotX;
        object.m_iHotY = type->m_iHotY;
    }
    object.m_fDrawX = x - static_cast<float>(object.m_iHotX);
    object.m_fDrawY = y - static_cast<float>(object.m_iHotY);
}
