#pragma once
#include <cstdint>

namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform
class ActionArgReader;
class CBaseObject;
struct SHeldHandle;

// A place the skill sent the unit to and the direction it faces there.
struct SStandPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t heading = 0;
};

// How a tolerance is compared on each axis: |d| <= tolerance, or |d| < tolerance.
enum class EReach : uint8_t { Inclusive, Strict };
// The heading the owner must face: that of the point it stands at, that of any of the
// points, or none.
enum class EFacing : uint8_t { Matched, AnyPoint, None };

// The stand points an action keeps (up to 16), and the test that the owner still stands
// at one of them.
class CStandPoints {
public:
    static constexpr int32_t kMax = 16;

    int32_t Count() const { return m_iCount; }
    const SStandPoint& operator[](int32_t i) const { return m_aPoints[i]; }
    SStandPoint& operator[](int32_t i) { return m_aPoints[i]; }
    // Ignored when full.
    void Add(int32_t x, int32_t y, int32_t heading = 0);
    // Reads count points from the factory parameters: (x, y, heading) each, or (x, y).
    void Read(ActionArgReader& args, int32_t count, bool withHeading = true);

    // The owner's truncated position lies within tolerance of a point on both axes (in
    // point order) and it faces the heading facing asks for. False with no points.
    bool Holds(const CBaseObject& owner, int32_t tolerance, EReach reach, EFacing facing = EFacing::Matched) const;
    // The same test for one point.
    static bool Near(const CBaseObject& owner, int32_t x, int32_t y, int32_t tolerance, EReach reach);

    // slots x (int32 x, int32 y) then slots int32 headings, whatever the count (the
    // stand-point record writes 16 slots, the loader record 4).
    void SaveSlots(Platform::BinaryWriter& out, int32_t slots) const;
    void LoadSlots(Platform::BinaryReader& in, int32_t slots);
    // The first n slots as (x, y, heading) triples or (x, y) pairs, whatever the count.
    void SaveList(Platform::BinaryWriter& out, int32_t n, bool withHeading = true) const;
    void LoadList(Platform::BinaryReader& in, int32_t n, bool withHeading = true);
    void SetCount(int32_t n) { m_iCount = n < 0 ? 0 : (n > kMax ? kMax : n); }
    // A count read from a record: outside lo..hi (or above kMax) fails the reader.
    void LoadCount(Platform::BinaryReader& in, int32_t lo, int32_t hi);

private:
    int32_t m_iCount = 0;
    SStandPoint m_aPoints[kMax] = {};
};

// The stand-point record after the base record: int32 index, kind, id of the target
// (ETargetFields::IndexKindId), int32 count (0 to 16), 16 points, 16 headings.
void SaveStandPointsRecord(Platform::BinaryWriter& out, CBaseObject** target, int32_t id, const CStandPoints& points);
void LoadStandPointsRecord(Platform::BinaryReader& in, SHeldHandle& target, int32_t& id, CStandPoints& points);
// The loader record: index, kind, id, the target's position at creation (x, y), four
// points and four headings.
void SaveLoaderRecord(Platform::BinaryWriter& out, CBaseObject** target, int32_t id, int32_t targetX, int32_t targetY,
                      const CStandPoints& points);
void LoadLoaderRecord(Platform::BinaryReader& in, SHeldHandle& target, int32_t& id, int32_t& targetX, int32_t& targetY,
                      CStandPoints& points);
