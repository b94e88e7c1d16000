#pragma once
#include "Movement/PathFollower.h"

#include <cstdint>
#include <string>
#include <vector>

#include "World/Animation.h"
#include "World/HeldHandle.h"
class CCarType;
class CFloorPolygon;
class CObjectType;
class CPath;
struct CCarTypeLight;
struct SCarSkillEntry;

namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform

// The per-car state of one light of the car type.
struct CCarLightState {
    uint8_t bEnabled = 1;
    uint8_t bDayState = 0;
    uint8_t bOn = 0;
    uint8_t bInFront = 0;
    int32_t iTimer = 0;
    const CCarTypeLight* pRecord = nullptr;
};

// A vehicle of the world (object kind 3): player units, traffic and wrecks. Its
// members and set-up are in Car.cpp, the level and savegame records in CarRecord.cpp,
// the seats in CarCrew.cpp, the per-tick work in CarUpdate.cpp, lights and drawing in
// CarDraw.cpp.
class CCar : public CPathFollower {
public:
    CCar();
    ~CCar() override;

    // Every member to its empty value.
    void Init();
    // Set-up of a car the world made: type, mode, the pose with its position at (x, y).
    // A null type leaves the car without set-up (the world refuses it).
    void InitFromType(CCarType* type, CAnimation* animation, int32_t mode, float x, float y, int8_t direction);
    // One car record of a level file; stage -1, or the campaign position that filters
    // the base screen's numbered cars. True when the car stays in the world.
    bool LoadInstance(Platform::BinaryReader& in, int32_t stage);
    virtual void InitInstance();
    void InitType(CBaseType* type) override;
    void SetMode(int32_t mode);
    // The fire-fighting plane's pass over (x, y).
    void FlyOver(int32_t x, int32_t y);
    void SetupSkills() override;
    // Appends the skills of the list by name with their sounds (names without a skill are skipped).
    void AddSkillEntries(const std::vector<SCarSkillEntry>& list);
    bool SaveState(Platform::BinaryWriter& out) override;
    bool LoadState(Platform::BinaryReader& in) override;
    // The ids of seats read from a savegame, once every person is read.
    void BindLoadedHandles();
    // Set by LoadState until BindLoadedHandles ran: only a read car has handles to bind.
    bool m_bBindPending = false;

    // Seats (CarCrew.cpp).
    void AllocCrew();
    CBaseObject** GetCrew(int32_t seat) const;
    void SetCrew(int32_t seat, CBaseObject** person);
    void SetF204Crew(int32_t seat, CBaseObject** person);
    int32_t EnterCar(CBaseObject** person);
    int32_t EnterF204Car(CBaseObject** person);
    bool IsCarFull() const;
    bool IsCarEmpty() const;
    bool IsF204CarFull() const;
    bool IsF204CarEmpty() const;
    bool CrewGetOut(int32_t seat);
    // The seat arrays exist once AllocCrew ran (a type without seats has an empty one).
    bool SeatsMade() const { return m_iF204Seats > 0; }

    // Per tick (CarUpdate.cpp).
    void Update() override;
    void UpdateF114();
    void UpdateF303();
    void UpdateF204();
    void UpdateF109();

    // Lights and drawing (CarDraw.cpp). The root's Draw draws at camera (0, 0), zoom 1.
    void Animate() override;
    bool TickQuietly() override;
    void Draw() override { Draw(0.0f, 0.0f, 1.0f, 0, false); }
    // Camera in world pixels, zoom, the colour argument of the sprites, and whether
    // the screen draws selection markers.
    void Draw(float cx, float cy, float zoom, int32_t colorArg, bool markers);
    void DrawLit(int32_t x, int32_t y, int32_t lightX, int32_t lightY, int32_t radius, uint32_t argb);
    void DrawSelectionMarker(float cx, float cy, float zoom);
    void UpdateScreenRect() override;
    // The rubber band (screen pixels) against the current frame.
    bool IsInSelectionRect(int32_t left, int32_t top, int32_t right, int32_t bottom, float cx, float cy,
                           float zoom) const;
    void SetColor(uint32_t argb) override;

    // Shared small operations.
    CCarType* GetCarType() const;
    bool IsType(const char* name) const;
    const CFloorPolygon* GetFootprintPolygon() const override;
    void UpdateFootprint() override;
    void GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const override;
    void GetFootprintAt(CFloorPolygon& out, float x, float y, int32_t selector) const override;
    bool GetFootprintSourceAt(float x, float y, int32_t selector, const CFloorPolygon** source, float* dx,
                              float* dy) const override;
    int32_t GetMinLength() const override;
    int32_t GetMaxLength() const override;
    int32_t GetMinWidth() const override;
    int32_t GetMaxWidth() const override;
    int32_t GetLengthForDirection(int32_t direction) const override;
    int32_t GetLengthSquared(int32_t a, int32_t b) const override;
    int32_t GetAimDirection() const override { return m_iTurretDir; }
    void SetAimDirection(int32_t direction) override;
    // The offset of frame 0 of the STAY graphic for the body direction (0, 0 without).
    void GetStayOffset(int32_t* x, int32_t* y) const;
    // The cannon graphic's place relative to the draw origin.
    void GetCannonOffset(int32_t* x, int32_t* y) const;

    // What the movement code reads of a car.
    int32_t GetUnitMode() const override { return m_iMode; }
    int32_t GetTypeOrder() const override;
    int32_t GetTypeNumber() const override;
    CBaseObject** GetCarriedObject() const override { return m_hCarried; }

    int32_t m_iRecordVersion = 4;
    // 0 inactive, 1 civilian, 2 player unit, 3 wreck, 4 traffic.
    int32_t m_iMode = 0;
    // Crew seats, as many as the type has; an empty seat holds none.
    int32_t m_iCrew = 0;
    std::vector<SHeldHandle> m_pCrew;
    CPath* m_pTrafficPath = nullptr;
    // The second seat array of every car, used by the casualty carrier.
    int32_t m_iF204Seats = 0;
    std::vector<SHeldHandle> m_pF204Crew;
    int32_t m_iTurretDir = 0;
    // The F114 on an F118, the F116 on an F117, the person on an F109.
    SHeldHandle m_hCarried;
    int32_t m_iLightCount = 0;
    std::vector<CCarLightState> m_pLights;
    uint8_t m_bSirenOn = 0;
    int32_t m_iSirenSound = -1;
    uint8_t m_bWaterOn = 0;
    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iAimDir = -1;
    int32_t m_iAimX = 0;
    int32_t m_iAimY = 0;
    int32_t m_iSprayTime = 0;
    uint8_t m_bRedirected = 0;
    uint8_t m_bInstalled = 0;
    SHeldHandle m_hInstalledAt;
    int32_t& m_iInstalledAtId = m_hInstalledAt.id;
    SHeldHandle m_hPushed;
    int32_t& m_iPushedId = m_hPushed.id;
    uint8_t m_bPontoon = 0;
    SHeldHandle m_hPontoon;
    int32_t& m_iPontoonId = m_hPontoon.id;
    int32_t m_iPontoonDir = 0;
    // Made by the base screen; only such cars open its main gates. Never saved.
    uint8_t m_bBase = 0;

    // The halo drawn for every lit light, shared by all cars.
    static CObjectType* GetHaloType();

private:
    // The light states of the type, timers from the mission's tick counter.
    void BuildLights(int32_t ticks, bool haveTicks);
    void StartRotor();
    // The F114 of an F118, the F116 of an F117: made on top of the carrier.
    void CreateCarried(const char* typeName);
    bool ApplyDamage();
};

// The pose footprint of a car or person moved by its draw origin plus (dx, dy).
void GetMoverFootprintOffset(const CBaseObject& mover, const CFloorPolygon* pose, CFloorPolygon& out, float dx,
                             float dy, int32_t selector);
// What GetMoverFootprintOffset moves where; false when it writes nothing.
bool GetMoverFootprintSource(const CBaseObject& mover, const CFloorPolygon* pose, float dx, float dy, int32_t selector,
                             const CFloorPolygon** source, float* outX, float* outY);

// Width of the green part of a selected car's health bar (60 at full health).
int32_t CarHealthBarWidth(int32_t energy);
// The frame after this one by play mode (1 loop, 3 once, 4 loop backward, 5 once
// backward; any other mode stays).
int32_t NextAnimationFrame(int32_t playMode, int32_t frame, int32_t count);

// The skills of a car type in a mode as names and sound lists, in the order the car
// gets them; the skill registry turns the names into its skill objects.
struct SCarSkillEntry {
    const char* name;
    std::vector<int32_t> sounds;
};
std::vector<SCarSkillEntry> GetCarSkillList(const CCarType* type, int32_t mode, bool installed);
// The two skills of a turntable ladder that is set up at a house.
std::vector<SCarSkillEntry> GetInstalledLadderSkills();
