#pragma once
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
class CMaterial;
class CObjectType;
struct CObjectChild;
struct CFlameRecord;

// Graphic states of an object.
constexpr uint8_t kObjNormal = 1;
constexpr uint8_t kObjFire = 2;
constexpr uint8_t kObjSmallFire = 4;
constexpr uint8_t kObjHalfburned = 8;
constexpr uint8_t kObjFullburned = 16;

constexpr int32_t kObjectRecordVersion = 15;

// A shown child of one of the type's child groups.
struct SObjectChildEntry {
    int32_t iFrame = 0;
    uint8_t bVisible = 0;
    uint8_t cPlayMode = 1;
    int32_t iLastFrameTime = 0;
    uint8_t bForward = 1;
    std::unique_ptr<CEmitter> pEmitter; // for a child of a particle type
    uint8_t bLit = 0;
    const CObjectChild* pRecord = nullptr;
};

// The animation state of one flame of the fire lists.
struct SFireTimer {
    int32_t iLastFrameTime = 0;
    int32_t iFrame = 0;
    uint8_t bLit = 0;
    uint32_t dwLightColor = 0;
};

// A placed thing of the world (object kind 1): pictures by graphic state, children,
// flames, fire and fire source, house link and parent. On a cache line of its own, so
// that a quiet tick reads three lines of it.
class alignas(64) CObject : public CBaseObject {
public:
    explicit CObject(int32_t tableIndex);
    ~CObject() override;

    void AffectNeighbours() override;
    void Update() override;
    void UpdateScreenRect() override;
    void InitType(CBaseType* type) override;
    void Draw() override;
    void Animate() override;
    bool TickQuietly() override;
    // TickQuietly of a plain object (its class is CObject itself), without that test;
    // inline in ObjectQuiet.h.
    inline bool QuietTick();
    void UpdateDrawOrigin() override;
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
    int32_t GetSightBlock() const override;
    const SHouseLink* GetHouseLink() const override;
    virtual void InitInstance();

    // Set-up for an object made during play, with its draw origin at (x, y).
    void InitFromType(CObjectType* type, float x, float y);
    // One object record of a level file; false (with its message) when it cannot be used.
    bool LoadInstance(Platform::BinaryReader& in);
    CObjectType* GetObjectType() const;
    bool IsBurnedDown() const { return m_iEnergy == 0 && m_bBurnt; }

    // Graphic state and picture, with the type's fallbacks; the fire cells follow
    // unless kept.
    void SetAnimation(uint8_t state, bool keepFireCells);
    void SetParent(CBaseObject** handle);
    void SetInHouse(CBaseObject** house);
    void SetHouseDoor(int32_t door);
    const CObjectChild* FindChildRecord(int32_t id) const;
    // A free place on rings around (x, y) on the allowed sides (bit 2 right, 1 left,
    // 8 down, 4 up on screen); the object ends at (x, y) in any case.
    bool FindFreeSpot(int32_t& x, int32_t& y, int32_t radiusLimit, int32_t sideMask);
    // Size of the emitter's particle bounds or of the current frame.
    int32_t GetImageWidth() const;
    int32_t GetImageHeight() const;

    // Fire.
    void UpdateFire();
    void UpdateFireSource();
    void Ignite(bool big);
    void Extinguish();
    void SetFireSource(bool on, CMaterial* material, int32_t x, int32_t y);

    // Drawing with the view offset, zoom, coverage depth and the skip-effects flag.
    void Draw(float viewX, float viewY, float zoom, int32_t depth, bool skipEffects);
    void DrawLit(int32_t lightX, int32_t lightY, int32_t radius, uint32_t argb);

    // What the quiet tick of a cold object reads comes first (see QuietTick) and fits
    // the rest of the cache line the root's members end in; a fire source's material
    // and the flames follow.
    CBankSprite* m_pPicture = nullptr;
    std::unique_ptr<CEmitter> m_pEmitter;
    std::vector<SObjectChildEntry> m_Children;
    int32_t m_iFrame = 0;
    uint8_t m_bFireSource = 0;
    uint8_t m_cGraphicState = kObjNormal;
    CMaterial* m_pFireSourceMaterial = nullptr;
    std::vector<SFireTimer> m_FireTimers;
    int32_t m_iReserved = 0;
    int32_t m_iFireSourceX = 0;
    int32_t m_iFireSourceY = 0;
    int32_t m_iRecordVersion = kObjectRecordVersion;
    // Flags 1 to 8; flag 4 the damage flag, flag 8 the opacity in percent.
    uint8_t m_abFlags[8] = {1, 0, 0, 0, 0, 0, 0, 100};
    int32_t m_iHouseDoor = 0;
    int32_t m_iChildCount = 0;
    int32_t m_iHouseId = 0;
    CBaseObject** m_ppHouse = nullptr;
    int32_t m_iTableIndex;
    CBaseObject** m_ppParent = nullptr;
    int32_t m_iParentId = 0;

private:
    void Init();
    // The type's picture of a slot, or null.
    CBankSprite* Picture(int32_t slot) const;
    const std::vector<CFlameRecord>* FlameList(bool big) const;
    // The list whose flames show in the current state; null when no flames show.
    const std::vector<CFlameRecord>* ShownFlames() const;
    void MakeChildren(); // every plain child of the type, as for old records
    void StartChild(SObjectChildEntry& entry, const CObjectChild& record);
    void RestartEmitters();
    void FireFromGraphicState();
    bool ReadChildren(Platform::BinaryReader& in);
    void DrawChildren(float x, float y, float zoom, int32_t depth);
    void DrawSoot(float viewX, float viewY, float zoom);
    void DrawSootOf(const std::vector<CFlameRecord>& list, float viewX, float viewY, float zoom) const;
    void DrawFlames(float x, float y, float zoom, const std::vector<CFlameRecord>& list);

    mutable SHouseLink m_HouseLinkView;
};
