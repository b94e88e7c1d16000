#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class CFloorPolygon;
class CMaterial;

// Root of every type record: what all objects of one kind share. Loaded once per name
// by the type holder and referenced, not owned, by the objects.
class CBaseType {
public:
    explicit CBaseType(std::string_view name);
    virtual ~CBaseType();
    CBaseType(const CBaseType&) = delete;
    CBaseType& operator=(const CBaseType&) = delete;

    // House and object types answer from their terrain.
    virtual bool HasFreeTerrain();

    // Smallest and largest of the 16 extents along and across.
    void CalcExtents();
    // The square of the extent along the direction whose sector holds 0.12345 radians
    // (direction 0); the arguments are not used.
    int32_t GetLengthSquared(int32_t unused1 = 0, int32_t unused2 = 0) const;

    std::string m_pName;
    // Footprints relative to the hotspot, one per direction (houses and objects use
    // entry 0); set and freed by the concrete types.
    CFloorPolygon* m_ppFootprints[16] = {};
    int32_t m_aiAlong[16] = {1};
    int32_t m_aiAcross[16] = {1};
    int32_t m_iMinLength = 0;
    int32_t m_iMaxLength = 0;
    int32_t m_iMinWidth = 0;
    int32_t m_iMaxWidth = 0;
    int32_t m_iHotX = 0;
    int32_t m_iHotY = 0;
    // Passage class 0 to 8: the column of the passage tables that applies to this type.
    int32_t m_iPassClass = 7;
    CMaterial* m_pMaterial = nullptr;

    // What the record is beyond its root, set by the classes' constructors: the objects
    // ask for their type many times a tick, and a cast costs more than the question.
    bool IsMovedType() const { return m_bMovedType; }
    bool IsCarType() const { return m_bCarType; }

protected:
    bool m_bMovedType = false;
    bool m_bCarType = false;
};
