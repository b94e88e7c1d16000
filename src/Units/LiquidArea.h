#pragma once
#include "World/BaseObject.h"

// A surface of water or oil on the map (object kind 6); its mesh and drawing come
// with its own work.
class CLiquidArea : public CBaseObject {
public:
    CLiquidArea() { m_iKind = 6; }
    ~CLiquidArea() override = default;
    // The world view draws liquid areas in a pass of their own.
    void Draw() override {}
    void Animate() override {}
};
