#pragma once
#include <cstdint>
#include <string>

namespace Platform {
class BinaryReader;
}
class CBaseObject;

constexpr int32_t kWaitPointSlots = 64;

// A named circle of the level that makes persons wait, lets cars pick them up or
// shows a hint once.
class CWaitPoint {
public:
    CWaitPoint();

    // The level record, versions 0 to 4; false for another version.
    bool LoadInstance(Platform::BinaryReader& in);
    void SetName(const char* text);
    // The per-tick tracking of the units inside.
    void Update();

    // Queries over the current world.
    bool IsTaskforcePersonInside(int32_t layer) const;
    bool IsGangsterInside() const;
    CBaseObject** FindCivilCarInside() const;
    bool IsTaskforceCarInside(int32_t layer) const;
    bool IsObjectInside(CBaseObject** handle) const;
    CBaseObject** FindCarTypeInside(int32_t typeNumber) const;
    CBaseObject** FindTaskforceInside() const;
    CBaseObject** FindPersonInside(bool any) const;

    int32_t m_iCount = 0;
    // The units inside; an entry counts only while its handle still holds that id.
    CBaseObject** m_ahSlots[kWaitPointSlots] = {};
    int32_t m_aiSlotIds[kWaitPointSlots] = {};
    std::string m_pName;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    // Milliseconds once read (the file gives seconds).
    int32_t m_iTime = 0;
    float m_fRadius = 0;
    float m_fRadiusSquared = 0;
    int32_t m_iMode = 0;
    int32_t m_iTurnDirection = -1;
    int32_t m_iVersion = 0;
    std::string m_pText; // empty: none
    uint8_t m_bTextPending = 1;

private:
    // The slot of the unit, -1 when it is not tracked.
    int32_t FindSlot(CBaseObject** handle) const;
    // A free slot for the unit (a slot whose unit is gone counts as free); -1 when all are taken.
    int32_t TakeSlot(CBaseObject** handle);
    void Release(int32_t slot);
    bool Inside(const CBaseObject* unit) const;
    void TrackPerson(CBaseObject** handle);
    void TrackCar(CBaseObject** handle);
};
