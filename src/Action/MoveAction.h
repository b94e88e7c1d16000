#pragma once
#include <cstdint>

#include "Action/Action.h"

// The target of a go action (143) or an object seek (148), which the queue follows and
// hands on when it turns a seek into a go.
struct SMoveTarget {
    CBaseObject** target = nullptr; // may be empty
    int32_t targetId = -1;
    double followX = 0.0;
    double followY = 0.0;
    int32_t range = 0;
};

// Base of the movement actions 143 to 149.
class CMoveAction : public CAction {
public:
    explicit CMoveAction(CBaseObject** owner);
    // Clears the owner's moving bit unless a movement action runs next.
    ~CMoveAction() override;

    // The base record, then the move record: x, y, flags, heading, x2, y2.
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    // The target of the go and seek actions; null for the others.
    virtual SMoveTarget* GetMoveTarget() { return nullptr; }
    // A move's target is the one it follows.
    CBaseObject** GetTargetHandle(int32_t* id) const override;

    double m_dX = 0.0;
    double m_dY = 0.0;
    int32_t m_iFlags = 0;
    int32_t m_iHeading = -1;
    double m_dX2 = 0.0;
    double m_dY2 = 0.0;
    // What the last collision query of this action found in the way; not saved.
    CBaseObject** m_ppBlocker = nullptr;
};
