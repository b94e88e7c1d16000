// CPerson: construction, set-up after placement, paths and the small shared operations.
#include "Units/Person/Person.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Platform/Random.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/PersonServices.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/ObjectShape.h"
#include "World/Path.h"
#include "World/TypeHolder.h"

#include <strings.h>

// Sets persons up and answers the basic questions about them. The constructor fills in defaults,
// InitFromType gives a placed person its type, role and pose, and InitInstance then derives what
// depends on these and enters the person in the mission's counters, so it has to run last. Links
// to other objects are held as a slot with an id, and the getters read them through Resolve, which
// yields null once the two no longer match. The path methods work on two sets of path values, with
// m_bAlarmed choosing the active one.
PersonServices g_PersonServices;
Platform::Texture* CPerson::s_pHoseTexture = nullptr;

void MakeHoseTexture(); // PersonDraw.cpp

CPersonType* FindPersonTypeNamed(const std::string& name) {
    return g_pTypeHolder ? g_pTypeHolder->LoadPersonType(name, kOnDemand) : nullptr;
}

CObjectType* FindObjectTypeNamed(const std::string& name, const std::string& category) {
    return g_pTypeHolder ? g_pTypeHolder->LoadObjectType(name, category, kOnDemand) : nullptr;
}

// A slot that is empty at the moment counts as no object, so the id is read only from an object
// that is there.
void SetHandle(CBaseObject** object, CBaseObject**& slot, int32_t& id) {
    slot = object && *object ? object : nullptr;
    id = slot ? (*slot)->m_iId : -1;
}

void SetHandle(CBaseObject** object, SHeldHandle& handle, int32_t& id) {
    handle = object && *object ? object : nullptr;
    // Read after the assignment above, which settles the handle's id. Where id is the alias of
    // that same field, this writes the value onto itself.
    id = handle.id;
}

// Builds a temporary handle from the bare pair, so that it passes the same check as a stored
// SHeldHandle.
CBaseObject* CPerson::Resolve(CBaseObject** handle, int32_t id) {
    SHeldHandle held;
    held.slot = handle;
    held.id = id;
    return held.Object();
}

void CPerson::BindLoadedHandles() {
    // Goes over the addresses of the members, so Bind works on the person's own handles and not on
    // copies.
    for (const SHeldHandle* h : {&m_hCarried, &m_hLed, &m_hLeader, &m_hHoseStart})
        h->Bind();
}

// Leaves the person without type or pose. Init does not touch m_iTableIndex, so the index given
// here survives a later Init.
CPerson::CPerson(int32_t tableIndex) : m_iTableIndex(tableIndex) {
    m_iKind = kKindPerson;
    Init();
}

CPerson::~CPerson() {
    CEnvironment* world = GetCurrentWorld();
    // While the world is being cleared the lead partner may be going away as well, so the lead is
    // not released then. Without a current world it still is.
    if (!world || !world->m_bClearing)
        ReleaseLead(true);
}

void CPerson::Init() {
    m_iRecordVersion = kPersonRecordVersion;
    m_bBeingCarried = m_bInjured = 0;
    m_iRole = kRoleCivilian;
    m_iMode = 0;
    m_cContamination = 0;
    m_iExposure = 0;
    m_bProtected = 0;
    m_iMedicalState = 0;
    // -1 stands for no path. State 1 below makes the first FollowPath with an empty queue head for
    // point 0.
    m_iPath = m_iPath2 = -1;
    m_iPathState = m_iPath2State = 1;
    m_iPathPoint = m_iPath2Point = 0;
    m_bDying = 0;
    m_bInvulnerable = 0;
    m_bBleeds = 1;
    m_iReserved = 0;
    m_sHealthLoss = 20;
    m_sHealing = 300;
    m_bAlarmed = 0;
    m_iAttackRange = 250;
    m_iAttackCone = 360;
    m_iViewDistance = 250;
    m_iViewAngle = 15;
    m_iShotStrength = 100;
    m_iShotInterval = 1000;
    m_bDiagnosed = m_bReserved = m_bInTreatment = m_bDogSearch = 0;
    m_hHouse = nullptr;
    // This is an alias of m_hHouse.id, so it is written after the handle is cleared; in the other
    // order the assignment would have the last word on the id.
    m_iHouseId = 0;
    m_iDoor = 0;
    m_hCarried = m_hLed = m_hLeader = m_hHoseStart = nullptr;
    m_bCaught = m_bBanana = 0;
    m_dwLastCry = 0;
    m_iLastAttack = 0;
    m_pType = nullptr;
    m_pActAnim = nullptr;
    m_iFrame = 0;
    m_cActDir = 0;
    m_dwFrameTime = g_dwGameTime;
    m_bVisible = 1;
    m_bVehicle = 0;
    m_iHeight = 0;
    m_fDrawX = m_fDrawY = 0.0f;
    m_bSelected = 0;
    m_iSelectCandidate = 0;
    m_fCurSpeed = 1.0f;
    // Shared by all persons, so it is made only while the pointer is null; if making it leaves the
    // pointer null, the next person tries again.
    if (!s_pHoseTexture)
        MakeHoseTexture();
}

CPersonType* CPerson::GetPersonType() const { return static_cast<CPersonType*>(m_pType); }

// A person without a type gives 0, which is none of the EPersonTypeNumber values, so it matches no
// special case.
int32_t CPerson::GetTypeNumber() const {
    const CPersonType* type = GetPersonType();
    return type ? type->m_iTypeNumber : 0;
}

void CPerson::InitFromType(CPersonType* type, int32_t role, float x, float y, int8_t direction) {
    SetType(type);
    m_bVisible = 1;
    m_bBleeds = 1;
    m_iRole = role;
    // The sniper's rifle reaches farther than every other weapon.
    m_iAttackRange = type && type->m_pName == "Sniper" ? 400 : 250;
    m_iViewDistance = 250;
    m_bVehicle = 0;
    m_fCurSpeed = type ? type->m_fSpeed : 1.0f;
    m_bBeingCarried = 0;
    m_bInjured = 0;
    m_iEnergy = kFullHealth;
    m_iReserved = 0;
    m_sHealthLoss = 20;
    m_sHealing = 300;
    m_cContamination = 0;
    m_iExposure = 0;
    m_bProtected = 0;
    m_bReserved = 0;
    m_bSelected = 0;
    m_bAlarmed = 0;
    m_iAttackCone = 360;
    m_iViewAngle = 15;
    m_iShotStrength = 100;
    m_iShotInterval = 1000;
    m_bDiagnosed = 0;
    m_iFrame = 0;
    // Values outside 0 to 15 become 0, since the direction serves as an index into animations and
    // footprints: both -1 and 16 give 0.
    m_cActDir = direction >= 0 && direction < 16 ? direction : 0;
    m_dwFrameTime = g_dwGameTime;
    TakeHotspot(*this, type, x, y);
    SetAnimation(type ? type->m_pStand : nullptr);
    m_iSelectCandidate = 0;
    m_iHeight = 0;
    // Taken a second time because the stand animation and the height have been set since; this
    // call works with the final pose.
    TakeHotspot(*this, type, x, y);
    // Reads the type, role, pose and flags set above, so it comes last. Contamination and injury
    // are 0 on this way in, so it raises no mission counter.
    InitInstance();
}

namespace {

bool NameContains(const CPersonType* type, const char* part) {
    return type && type->m_pName.find(part) != std::string::npos;
}

bool NameIs(const CPersonType* type, const char* name) { return type && strcasecmp(type->m_pName.c_str(), name) == 0; }

// Contamination kind 1 to 3 of a role into the current counters (role 6 none).
void CountCurrentContamination(CMissionCounters& c, int32_t kind, int32_t role) {
    if (role == kRoleAnimal)
        return;
    // Only the player role counts as task force; hostile persons go into the civilian counters
    // here, unlike in the injury counts of InitInstance.
    const bool force = role == kRolePlayer;
    switch (kind) {
    case 1:
        ++(force ? c.CurrentRadioActiveContaminatedTaskforce : c.CurrentRadioActiveContaminatedCivils);
        break;
    case 2:
        ++(force ? c.CurrentBiologicalContaminatedTaskforce : c.CurrentBiologicalContaminatedCivils);
        break;
    case 3:
        ++(force ? c.CurrentChemicalChemicalContaminatedTaskforce : c.CurrentChemicalContaminatedCivils);
        break;
    default:
        break;
    }
}

} // namespace

// The interior rule: a house shows its interior while a player unit or a led person
// is inside (the house itself refuses when its type has only the fourth interior graphic).
void ShowHouseInterior(CBaseObject* house) {
    if (auto* h = dynamic_cast<CHouse*>(house))
        h->SetInterior(true);
}

void CPerson::InitInstance() {
    // 1, 2: place at the draw origin; the path follower starts here.
    PlaceAtDrawOrigin(*this);
    ResetWaypoints();
    const CPersonType* type = GetPersonType();
    // 3: persons in the water do not bob in step.
    if (m_iRole == kRoleInWater && HasGraphic(m_pActAnim, m_cActDir)) {
        int32_t frames = GetGraphicFrameCount((*m_pActAnim)[static_cast<size_t>(m_cActDir)]);
        // Keeps the modulo below from dividing by zero when the graphic has no frames.
        if (frames > 0)
            m_iFrame = Platform::Rand() % frames;
    }
    // 4
    m_bDiagnosed = m_bInTreatment = m_bDogSearch = 0;
    // A jet from before goes to the world for deletion. The pointer is cleared even without a
    // world, so the person starts with none.
    if (m_pWaterJet) {
        if (CEnvironment* world = GetCurrentWorld())
            world->DeleteWaterStream(m_pWaterJet);
        m_pWaterJet = nullptr;
    }
    // 5, 6
    if (type && strncasecmp(type->m_pName.c_str(), "Firefighter3", 12) == 0)
        m_bProtected = 1;
    // Has to follow the name test above, which compares 12 characters and so also protects types
    // whose names merely begin that way. A protected person starts at 0 even with contamination 1
    // to 3.
    m_iExposure = m_cContamination >= 1 && m_cContamination <= 3 && !m_bProtected ? 10000 : 0;
    // 7
    if (NameContains(type, "Bird - ") && m_iRole == kRoleAnimal)
        m_iLayer = 5;
    // 8
    if (NameIs(type, "Sniper")) {
        // Replaces the range and angle the person came with; types not named here keep theirs.
        m_iViewDistance = 400;
        m_iViewAngle = 2;
    } else if (NameIs(type, "Shooter") || NameIs(type, "ShooterWithGun") || NameIs(type, "ShooterWithFlashGrenade")) {
        m_iViewDistance = 250;
        m_iViewAngle = 10;
    }
    // 9, 10
    m_iMedicalState = 0;
    m_iPathState = 1;
    // The pause is 1000 to 4999, so walkers placed together do not all set off at once. FollowPath
    // queues no move while it runs.
    if (m_iRole == kRoleWalker)
        AddAction(0, kActWait, ActionArgs().Int(1000 + Platform::Rand() % 4000));
    // 11
    m_bInvulnerable = 0;
    if (m_bInjured && m_bVisible)
        CreateBloodPuddle();
    m_bDying = 0;
    // 12
    if (m_iRole == kRolePlayer && m_iLayer == 2)
        if (CBaseObject* house = GetHouse())
            ShowHouseInterior(house);
    // 13
    if (g_pCurrentMission) {
        // These are plain increments, so running InitInstance twice on the same person would count
        // it twice.
        CMissionCounters& c = *g_pCurrentMission;
        CountCurrentContamination(c, m_cContamination, m_iRole);
        if (m_bInjured && m_iRole != kRoleAnimal) {
            // Dead means flagged injured with energy at 0 or below; without the injured flag
            // nothing is counted. A dead victim shares CurrentDeadCivils with the default roles.
            const bool alive = m_iEnergy > 0;
            switch (m_iRole) {
            case kRolePlayer:
                ++(alive ? c.CurrentInjuredTaskforce : c.CurrentDeadTaskforce);
                break;
            case kRoleHostile:
                ++(alive ? c.CurrentInjuredGangsters : c.CurrentDeadGangsters);
                break;
            case kRoleVictim:
                ++(alive ? c.CurrentInjuredRole3 : c.CurrentDeadCivils);
                break;
            default:
                ++(alive ? c.CurrentInjuredCivils : c.CurrentDeadCivils);
                break;
            }
        }
    }
}

// ---- paths ----

void CPerson::SetPath(int32_t index) {
    m_iPath = index;
    if (m_bAlarmed && m_iPath2 != -1)
        m_iPath2State = 2;
    else if (index != -1)
        m_iPathState = 2;
}

// Only the active path is dropped; the other stays for when the alarm changes. The whole action
// queue goes with it, not just the path's moves.
void CPerson::ClearPath() {
    (m_bAlarmed ? m_iPath2 : m_iPath) = -1;
    ClearActions();
}

// State 2 takes effect in FollowPath once the queue is empty, which then joins the path at the
// point chosen by TakeNearestPathPoint.
void CPerson::RestartPath() {
    if (m_bAlarmed) {
        if (m_iPath2 != -1)
            m_iPath2State = 2;
    } else if (m_iPath != -1) {
        m_iPathState = 2;
    }
}

CPath* CPerson::GetActivePath() const {
    const CEnvironment* world = GetCurrentWorld();
    const int32_t index = m_bAlarmed ? m_iPath2 : m_iPath;
    // Covers -1 as well as an index beyond the world's list; FollowPath takes the null as nothing
    // to walk.
    if (!world || index < 0 || index >= static_cast<int32_t>(world->m_Paths.size()))
        return nullptr;
    return world->m_Paths[static_cast<size_t>(index)];
}

// ---- shared operations ----

int32_t CPerson::GetMinLength() const { return m_pType ? m_pType->m_iMinLength : 0; }
int32_t CPerson::GetMaxLength() const { return m_pType ? m_pType->m_iMaxLength : 0; }
int32_t CPerson::GetMinWidth() const { return m_pType ? m_pType->m_iMinWidth : 0; }
int32_t CPerson::GetMaxWidth() const { return m_pType ? m_pType->m_iMaxWidth : 0; }

int32_t CPerson::GetLengthSquared(int32_t a, int32_t b) const { return m_pType ? m_pType->GetLengthSquared(a, b) : 0; }

const CFloorPolygon* CPerson::GetFootprintPolygon() const {
    const CPersonType* type = GetPersonType();
    if (!type)
        return nullptr;
    // The test for a set animation matters: a type without a lay animation would otherwise match a
    // person without any. Lying has a footprint per direction, while all upright poses share entry
    // 0.
    if (m_pActAnim && (m_pActAnim == type->m_pLay || m_pActAnim == type->m_pFallDown))
        return &type->m_LyingFootprint[m_cActDir & 15];
    return type->m_ppFootprints[0];
}

bool CPerson::IsLying() const {
    const CPersonType* type = GetPersonType();
    return type && m_pActAnim && (m_pActAnim == type->m_pLay || m_pActAnim == type->m_pFallDown);
}

void CPerson::UpdateFootprint() {
    UpdateScreenRect();
    // Placed at the draw origin, whereas GetFootprintSourceAt works with offsets from the
    // position.
    AssignShape(m_Footprint, GetFootprintPolygon(), m_fDrawX, m_fDrawY);
}

void CPerson::GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const {
    GetMoverFootprintOffset(*this, GetFootprintPolygon(), out, dx, dy, selector);
}

bool CPerson::GetFootprintSourceAt(float x, float y, int32_t selector, const CFloorPolygon** source, float* dx,
                                   float* dy) const {
    // As the path follower's GetFootprintAt: the offset from the position.
    return GetMoverFootprintSource(*this, GetFootprintPolygon(), x - m_fPosX, y - m_fPosY, selector, source, dx, dy);
}

void CPerson::GetView(int32_t* distance, float* halfAngle) const {
    if (distance)
        *distance = m_iViewDistance;
    // The stored angle is in degrees and already the half angle: 15 gives about 0.26 radians.
    if (halfAngle)
        *halfAngle = static_cast<float>(m_iViewAngle) * 0.017453292f;
}

int32_t CPerson::GetSkillVoice() const {
    const CPersonType* type = GetPersonType();
    return type ? type->m_cVoice : 0;
}

const SHouseLink* CPerson::GetHouseLink() const {
    // Rebuilt at each call in one member, so a pointer kept from an earlier call shows the new
    // values.
    m_HouseLinkView = SHouseLink{m_hHouse, m_iHouseId, m_iDoor};
    return &m_HouseLinkView;
}

// Hands out the slot and not the object, but only while the slot still holds the object with the
// remembered id.
CBaseObject** CPerson::GetCarriedObject() const { return Resolve(m_hCarried, m_iCarriedId) ? m_hCarried : nullptr; }

// The cast also turns an object that is not a person into null.
CPerson* CPerson::GetLeader() const { return dynamic_cast<CPerson*>(Resolve(m_hLeader, m_iLeaderId)); }
CPerson* CPerson::GetLed() const { return dynamic_cast<CPerson*>(Resolve(m_hLed, m_iLedId)); }

CBaseObject* CPerson::GetLeadPartner() const {
    // The leader comes first; the led person is returned only when there is no leader.
    if (CPerson* leader = GetLeader())
        return leader;
    return GetLed();
}
