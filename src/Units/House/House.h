#pragma once
#include "Base/FloorPolygon.h"
#include "Units/Emitter.h"
#include "World/BaseObject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform
class CBankSprite;
class CHouseType;
struct CHouseChild;
struct CFlameRecord;

constexpr int32_t kHouseDoors = 5;
constexpr int32_t kHouseRecordVersion = 8;
// A house shows at most this many children of each side.
constexpr int32_t kHouseChildSlots = 64;

// Graphic states of a house: outside 1 to 8, inside 16 to 128.
constexpr uint8_t kOutStandardState = 1;
constexpr uint8_t kOutHalfburned1State = 2;
constexpr uint8_t kOutHalfburned2State = 4;
constexpr uint8_t kOutFullburnedState = 8;
constexpr uint8_t kInStandardState = 16;
constexpr uint8_t kInHalfburned1State = 32;
constexpr uint8_t kInHalfburned2State = 64;
constexpr uint8_t kInFullburnedState = 128;

// Entry settings.
constexpr int32_t kHouseClosed = 0;
constexpr int32_t kHouseLocked = 1;
constexpr int32_t kHouseOpen = 2;

// A person or object inside a house.
struct CObjectLink {
    int32_t iKind = 0; // 1 object, 2 person
    int32_t iId = 0;
    CBaseObject** ppHandle = nullptr;
    int32_t iDoor = 0;

    // Puts a link in front of the list.
    static void Add(std::vector<CObjectLink>& list, CBaseObject** handle, int32_t kind, int32_t door);
    // Removes the first link to the object in the handle.
    static void Remove(std::vector<CObjectLink>& list, CBaseObject** handle);
};

struct SHouseChildEntry {
    int32_t iFrame = 0;
    uint8_t bVisible = 0;
    uint8_t bLit = 0;
    int32_t iStartFrame = 0; // -1 a random one
    int32_t iLastFrameTime = 0;
    uint8_t bForward = 1;
    uint8_t cPlayMode = 1;
    const CHouseChild* pRecord = nullptr;
};

struct SFlameTimer {
    int32_t iFrame = 0;
    int32_t iLastFrameTime = 0;
    uint8_t bLit = 0;
    uint32_t dwLightColor = 0;
};

// A building of the level (object kind 4): pictures by graphic state, children of
// both sides, flames, doors, the persons and objects inside, and its fire.
class CHouse : public CBaseObject {
public:
    CHouse();
    ~CHouse() override;

    void AffectNeighbours() override;
    void Update() override;
    void UpdateScreenRect() override;
    void InitType(CBaseType* type) override;
    void Draw() override;
    void Animate() override;
    bool TickQuietly() override;
    void UpdateFootprint() override;
    int32_t GetMinLength() const override;
    int32_t GetMaxLength() const override;
    int32_t GetMinWidth() const override;
    int32_t GetMaxWidth() const override;
    int32_t GetLengthSquared(int32_t, int32_t) const override;
    void GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const override;
    void GetFootprintAt(CFloorPolygon& out, float x, float y, int32_t selector) const override;
    void SetColor(uint32_t argb) override;
    bool SaveState(Platform::BinaryWriter& out) override;
    bool LoadState(Platform::BinaryReader& in) override;
    virtual void InitInstance();

    // One house record of a level file; false (with its message) when it cannot be used.
    bool LoadInstance(Platform::BinaryReader& in);
    CHouseType* GetHouseType() const;
    bool IsBurnedDown() const { return m_iEnergy == 0 && m_bBurnt; }

    void SetAnimation(uint8_t state);
    // The graphic state from the fire state; the fire cells follow.
    void UpdateAnimation();
    void SetInterior(bool inside);
    // The first door whose area holds the point; -1 when none.
    int32_t GetDoorAt(float x, float y) const;
    void Ignite(int32_t heat);
    // True when the type has the picture or its flames leave soot for that state.
    bool Offers(uint8_t state) const;

    void Draw(float viewX, float viewY, float zoom, int32_t depth, bool skipEffects);
    void DrawLit(int32_t lightX, int32_t lightY, int32_t radius, uint32_t argb);

    int32_t m_iRecordVersion = kHouseRecordVersion;
    uint8_t m_bCoolDown = 1;
    uint8_t m_cReserved = 100;
    int32_t m_iEntry = kHouseOpen;
    uint8_t m_bBurning = 0;
    uint8_t m_bInterior = 0;
    uint8_t m_bKeepInterior = 0;
    CBankSprite* m_pPicture = nullptr;
    int32_t m_iFrame = 0;
    uint8_t m_cGraphicState = kOutStandardState;
    // By the type's flame lists: inside 1, inside 2 and 3, outside 1, outside 2 and 3.
    std::vector<SFlameTimer> m_aFlameTimers[4];
    std::vector<SHouseChildEntry> m_InsideChildren;
    std::vector<SHouseChildEntry> m_OutsideChildren;
    int32_t m_iInsideChildCount = 0;
    int32_t m_iOutsideChildCount = 0;
    std::vector<CObjectLink> m_Links;
    // One per outside child; used by children of particle types.
    std::vector<std::unique_ptr<CEmitter>> m_Emitters;
    // The type's door areas placed at the draw origin.
    CFloorPolygon m_aDoors[kHouseDoors];

private:
    CBankSprite* Picture(uint8_t state) const;
    void PlaceDoors();
    void StartChildren();
    void RestartEmitters();
    void FireFromGraphicState();
    int32_t FlameList() const; // the list of the current fire state and side, or -1
    bool ShowsFullburned() const;
    CBankSprite* ChildPicture(const SHouseChildEntry& entry) const;
    bool ChildShown(const SHouseChildEntry& entry) const;
    void ChildOrigin(float& x, float& y) const;
    // The flame list whose soot stains show in the current state, or -1.
    int32_t SootList() const;
    void DrawSoot(float viewX, float viewY, float zoom) const;
};
