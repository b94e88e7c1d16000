#pragma once
#include "Movement/PathFollower.h"

#include <cstdint>
#include <string>
#include <vector>

#include "World/HeldHandle.h"

namespace Platform {
class BinaryReader;
class BinaryWriter;
class Texture;
} // namespace Platform

class CFloorPolygon;
class CPath;
class CPersonType;

// Roles of persons.
constexpr int32_t kRoleCivilian = 0;
constexpr int32_t kRoleOnlooker = 1;
constexpr int32_t kRoleWalker = 2;
constexpr int32_t kRoleVictim = 3;
constexpr int32_t kRoleHostile = 4;
constexpr int32_t kRolePlayer = 5;
constexpr int32_t kRoleAnimal = 6;
constexpr int32_t kRoleInWater = 7;

constexpr int32_t kFullHealth = 1000000;
constexpr int32_t kPersonRecordVersion = 8;
// The id of a handle read from a savegame before its object: whatever the slot holds.
constexpr int32_t kIdFromSlot = SHeldHandle::kIdOnFirstUse;

// Person type numbers the person code tests.
enum EPersonTypeNumber : int32_t {
    kPtAlien = 1,
    kPtCaveBear = 2,
    kPtChimpanzee = 3,
    kPtCow = 4,
    kPtHorse = 5,
    kPtShark = 6,
    kPtSheep = 7,
    kPtDoctor = 32,
    kPtFirefighter2Hose = 38,
    kPtFirefighter2WithPerson = 41,
    kPtFirefighter3WithPerson = 44,
    kPtFirefighterHose = 49,
    kPtFirefighterWithPerson = 53,
    kPtMercenaryPrison = 60,
    kPtParamedicWithInjured = 63,
    kPtRescueDog = 68,
};

// One skill of a person's skill list: the skill class name and its voice sounds
// first..last (-1 none).
struct SPersonSkill {
    const char* name;
    int32_t firstSound;
    int32_t lastSound;
};

// A person or animal of the world (object kind 2): its type, role, health with the
// injured flag and medical state, contamination, paths, house and lead links and the
// thing it carries. Spread over several files: this one and Person.cpp (members,
// set-up, paths), PersonRecord.cpp (level and savegame records), PersonHealth.cpp
// (injury and contamination), PersonBehaviour.cpp (the tick), PersonLinks.cpp
// (skills, houses, cars, leads, free places) and PersonDraw.cpp (drawing, animation).
class CPerson : public CPathFollower {
public:
    explicit CPerson(int32_t tableIndex);
    ~CPerson() override;

    // Construction values of every member.
    void Init();
    // Set-up after the world entered the person in its table: role and pose at the
    // world point (x, y); then InitInstance.
    void InitFromType(CPersonType* type, int32_t role, float x, float y, int8_t direction);
    virtual void InitInstance();
    // Reads one person record of a level; false when the person does not stay
    // (dropped by the stage filter, a bad version, an unknown type, a short record).
    bool LoadInstance(Platform::BinaryReader& in, int32_t stage);

    CPersonType* GetPersonType() const;
    int32_t GetTypeNumber() const override;

    // Root and moved-object operations.
    void Update() override;
    bool TickQuietly() override;
    void UpdateScreenRect() override;
    void Draw() override;
    // Draws with the view's camera offset and zoom; the value goes to the sprite drawing.
    // markers: the view shows unit markers (the marker, the health bar and the status icons).
    void DrawAt(float cameraX, float cameraY, float zoom, int32_t value, bool markers = true);
    void Animate() override;
    void UpdateFootprint() override;
    int32_t GetMinLength() const override;
    int32_t GetMaxLength() const override;
    int32_t GetMinWidth() const override;
    int32_t GetMaxWidth() const override;
    int32_t GetLengthSquared(int32_t a, int32_t b) const override;
    void GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const override;
    bool GetFootprintSourceAt(float x, float y, int32_t selector, const CFloorPolygon** source, float* dx,
                              float* dy) const override;
    void SetColor(uint32_t argb) override;
    bool SaveState(Platform::BinaryWriter& out) override;
    bool LoadState(Platform::BinaryReader& in) override;
    void SetupSkills() override;
    const CFloorPolygon* GetFootprintPolygon() const override;
    void GetView(int32_t* distance, float* halfAngle) const override;
    int32_t GetSkillVoice() const override;
    const SHouseLink* GetHouseLink() const override;
    // Lying: the centre of the lying footprint of the direction.
    bool GetPoseHotspot(const CAnimation* animation, int32_t direction, int32_t* x, int32_t* y) const override;

    // What the movement code reads of a person.
    bool IsInjured() const override { return m_bInjured != 0; }
    int32_t GetUnitMode() const override { return m_iRole; }
    CBaseObject** GetCarriedObject() const override;
    CBaseObject* GetLeadPartner() const override;
    bool IsLying() const override;
    bool IsCarried() const override { return m_bBeingCarried != 0; }
    void LieDown() override;

    // Level paths: the active one is the second while alarmed.
    void SetPath(int32_t index);
    void ClearPath();
    void RestartPath();
    CPath* GetActivePath() const;

    // Injury and contamination.
    void Injure(bool secondary, bool noBlood, bool critical);
    void InjureCritically();
    void SetInjured(bool injured, int32_t health);
    void Resuscitate();
    void SetContamination(int32_t kind);
    void UpdateContamination();
    // Medical state of an injured person from its health.
    static int32_t MedicalStateFor(bool injured, int32_t health);

    // Behaviour.
    void FollowPath(bool waitFirst);
    // The active path's point nearest to the person, in its walking direction.
    void TakeNearestPathPoint(CPath* path);
    bool NextPathPoint(CPath* path);
    void StayInArea();
    void UpdateDrowning();
    void UpdateBird();
    void UpdateCaveBear();
    void UpdateCow();
    void UpdateHorse();
    void UpdateSheep();
    void UpdateShark();
    void UpdateChimpanzee();
    void UpdateDogSearch();

    // Skills and links.
    // The skills the person gets for its type and state, before the mission's own.
    std::vector<SPersonSkill> GetSkillSet() const;
    void RevertToBaseType();
    void SetInHouse(CBaseObject** house);
    void SetHouseDoor(int32_t door);
    void EnterHouse(CBaseObject** house, int32_t door, bool force);
    void UseHouseDoor(int32_t door);
    void LeaveHouse();
    void BoardCar(CBaseObject** car);
    void ReleaseLead(bool wait);
    bool FindFreeSpot(int32_t flags, float* x, float* y, float radius);
    bool FindLayPlace(int32_t* x, int32_t* y, int32_t* direction, int32_t passes, int32_t flags);

    // Drawing.
    void CreateBloodPuddle();
    void DrawSelectionMarker();
    void DrawStatusIcons();
    // Width of the health bar over the black bar of 30 (0 when none is shown).
    int32_t GetHealthBarWidth() const;

    // The object of a remembered handle, or null when the slot no longer holds it.
    static CBaseObject* Resolve(CBaseObject** handle, int32_t id);
    static CBaseObject* Resolve(const SHeldHandle& handle, int32_t id) {
        return IsHandleValid(handle, id) ? *handle.slot : nullptr;
    }
    // After a savegame's world is read: the handles read as bare slots take the ids of
    // the objects in them (an empty slot names nothing).
    void BindLoadedHandles();
    CPerson* GetLeader() const;
    CPerson* GetLed() const;
    CBaseObject* GetHouse() const { return Resolve(m_hHouse, m_iHouseId); }

    // The one hose texture of all persons; made with the first person.
    static Platform::Texture* s_pHoseTexture;

    int32_t m_iRecordVersion = kPersonRecordVersion;
    uint8_t m_bBeingCarried = 0;
    uint8_t m_bInjured = 0;
    int32_t m_iRole = kRoleCivilian;
    int32_t m_iMode = 0;
    // Made by the base screen (a crew person of a dispatch); never saved.
    uint8_t m_bBase = 0;
    // 0 clean, 1 radioactive, 2 biological, 3 chemical.
    uint8_t m_cContamination = 0;
    int32_t m_iExposure = 0;
    uint8_t m_bProtected = 0;
    // 0 healthy, 1 to 4 injured, 5 dead or in need of reanimation.
    int32_t m_iMedicalState = 0;
    int32_t m_iPath = -1;
    // 0 walking, 1 go to the current point, 2 restart at the nearest point.
    int32_t m_iPathState = 1;
    int32_t m_iPathPoint = 0;
    int32_t m_iPathForward = 1;
    uint8_t m_bDying = 0;
    int32_t m_iPath2 = -1;
    int32_t m_iPath2State = 1;
    int32_t m_iPath2Point = 0;
    int32_t m_iPath2Forward = 1;
    uint8_t m_bInvulnerable = 0;
    uint8_t m_bBleeds = 1;
    int32_t m_iReserved = 0;
    int16_t m_sHealthLoss = 20;
    int16_t m_sHealing = 300;
    uint8_t m_bAlarmed = 0;
    int32_t m_iAttackRange = 250;
    int32_t m_iAttackCone = 360;
    int32_t m_iViewDistance = 250;
    int32_t m_iViewAngle = 15;
    int32_t m_iShotStrength = 100;
    int32_t m_iShotInterval = 1000;
    uint8_t m_bDiagnosed = 0;
    uint8_t m_bReserved = 0;
    uint8_t m_bInTreatment = 0;
    uint8_t m_bDogSearch = 0;
    // The house the person is in: its slot and id (0 for a person never in one), and door.
    SHeldHandle m_hHouse;
    int32_t& m_iHouseId = m_hHouse.id;
    int32_t m_iDoor = 0;
    int32_t m_iTableIndex;
    // Handles, each id under its record name.
    SHeldHandle m_hCarried;
    int32_t& m_iCarriedId = m_hCarried.id;
    SHeldHandle m_hLed;
    int32_t& m_iLedId = m_hLed.id;
    SHeldHandle m_hLeader;
    int32_t& m_iLeaderId = m_hLeader.id;
    SHeldHandle m_hHoseStart;
    int32_t& m_iHoseStartId = m_hHoseStart.id;
    uint8_t m_bCaught = 0;
    uint8_t m_bBanana = 0;
    // The selection panel shows the heart monitor for a treated patient only while set:
    // from the update that finds him critical (medical state 4 or 5) until he is well.
    uint8_t m_bHeartMonitor = 0;
    // Real-time clock of the last cry of pain.
    uint32_t m_dwLastCry = 0;
    // Mission tick of the shark's last attack.
    int32_t m_iLastAttack = 0;

protected:
    // Runs the person's tick (behaviour, contamination, health, flight, medical state).
    void UpdatePerson();
    void HealthStep();
    void FlightStep();
    void UpdateCries();
    void CountDead();
    void PlayPersonSound(int32_t index);
    bool IsSilent() const;
    void SetDownCarried(CBaseObject** carriedHandle, int32_t layer, bool noBlood, bool injure);
    void DisappearSilently();
    void ApplyDoctorsCare();
    // Set by a health event that ends the tick early.
    bool m_bHealthEnded = false;

private:
    mutable SHouseLink m_HouseLinkView;
    // The view of the draw under way.
    float m_fCameraX = 0.0f;
    float m_fCameraY = 0.0f;
    float m_fZoom = 1.0f;
};

// Types found or loaded through the world's type service; null when it cannot be had.
CPersonType* FindPersonTypeNamed(const std::string& name);
class CObjectType;
CObjectType* FindObjectTypeNamed(const std::string& name, const std::string& category);

// The remembered handle of an object (its slot and id); null slot and id -1 for none.
void SetHandle(CBaseObject** object, CBaseObject**& slot, int32_t& id);
// The same for a checked handle and its id (its alias, or a copy of it).
void SetHandle(CBaseObject** object, SHeldHandle& handle, int32_t& id);
