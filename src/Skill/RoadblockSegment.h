#pragma once
// What the roadblock skill reads of a segment: the action that keeps a segment in its
// chain (action 54) answers its neighbours and roll direction through this, besides
// being a CAction.
#include <cstdint>

class CBaseObject;

class IRoadblockSegment {
public:
    // The neighbour's handle and the id kept with it; null when there is none.
    virtual CBaseObject** GetPreviousSegment(int32_t* id) const = 0;
    virtual CBaseObject** GetNextSegment(int32_t* id) const = 0;
    virtual int32_t GetRollDirection() const = 0;

protected:
    ~IRoadblockSegment() = default;
};
