// CCar: members, set-up after placement, mode, skills, the plane's pass and the small
// operations that cars share with persons.
#include "Units/Car/Car.h"
#include "Units/Car/HaloHold.h"

#include <cmath>
#include <cstring>

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Action/BridgeCrossings.h"
#include "Base/FloorPolygon.h"
#include "Mission/BaseMission.h"
#include "Platform/Text.h"
#include "Shell/Shell.h"
#include "Sound/SoundManager.h"
#include "Units/Car/CarType.h"
#include "Units/Object/ObjectType.h"
#include "World/Environment.h"
#include "World/ObjectShape.h"
#include "World/TypeHolder.h"
#include "World/WorldServices.h"

namespace {
constexpr int32_t kRotorSound = 2;

// Cars and halo holds alive: the halo type goes with the last.
int32_t g_iCarCount = 0;
// Null while g_iCarCount is 0, so a pointer from GetHaloType must not outlive the last car or
// hold.
CObjectType* g_pHaloType = nullptr;

// Only the step from 0 to 1 loads the type, so each call needs exactly one ReleaseHalo; CCar and
// CHaloHold pair them in constructor and destructor.
void AcquireHalo() {
    if (g_iCarCount++ == 0) {
        g_pHaloType = new CObjectType("smallhalo", "Halos");
        g_pHaloType->Load();
    }
}

void ReleaseHalo() {
    if (--g_iCarCount == 0) {
        delete g_pHaloType;
        g_pHaloType = nullptr;
    }
}

// Compares whole names without regard to case and gives false for a null type, so callers may pass
// GetCarType() unchecked.
bool Named(const CBaseType* type, const char* name) { return type && Platform::EqualsNoCase(type->m_pName, name); }
} // namespace

CObjectType* CCar::GetHaloType() { return g_pHaloType; }

// A hold keeps the halo type loaded through moments when no car exists, sparing a reload when the
// next one is made.
CHaloHold::CHaloHold() { AcquireHalo(); }

CHaloHold::~CHaloHold() { ReleaseHalo(); }

CCar::CCar() {
    m_iKind = kKindCar;
    Init();
    AcquireHalo();
}

CCar::~CCar() {
    m_pCrew.clear();
    m_pF204Crew.clear();
    m_pLights.clear();
    ReleaseHalo();
}

void CCar::Init() {
    m_pType = nullptr;
    m_pActAnim = nullptr;
    m_iFrame = 0;
    m_cActDir = 0;
    m_iMode = 0;
    m_iRecordVersion = 4;
    m_iCrew = 0;
    m_pCrew.clear();
    m_iF204Seats = 0;
    m_pF204Crew.clear();
    m_iTurretDir = 0;
    m_iLightCount = 0;
    m_pLights.clear();
    m_iSirenSound = -1;
    m_bSirenOn = 0;
    m_bWaterOn = 0;
    m_hCarried = SHeldHandle();
    m_hTarget = m_hInstalledAt = m_hPushed = m_hPontoon = nullptr;
    m_iTargetId = m_iInstalledAtId = m_iPushedId = m_iPontoonId = -1;
    m_iAimDir = -1;
    m_bVisible = 1;
    m_bVehicle = 1;
    m_iHeight = 0;
    m_bSelected = 0;
    m_bGone = 0;
    m_iHeat = 0;
    m_iEnergy = 0;
    m_dwFrameTime = g_dwGameTime;
    m_fCurSpeed = 1.0f;
}

CCarType* CCar::GetCarType() const {
    return m_pType && m_pType->IsCarType() ? static_cast<CCarType*>(m_pType) : nullptr;
}

bool CCar::IsType(const char* name) const { return Named(m_pType, name); }

int32_t CCar::GetTypeOrder() const {
    const CCarType* type = GetCarType();
    return type ? type->m_iPriority : 2;
}

int32_t CCar::GetTypeNumber() const {
    const CCarType* type = GetCarType();
    return type ? type->m_iTypeNumber : 0;
}

// Places a car of the given type with its hot spot at (x, y). SetType comes first because
// InitInstance, called last, reads type, mode, direction and animation to set up energy, crew,
// sound and lights. A null type leaves the car as it was.
void CCar::InitFromType(CCarType* type, CAnimation* animation, int32_t mode, float x, float y, int8_t direction) {
    if (!type)
        return;
    SetType(type);
    m_iHotX = type->m_iHotX;
    m_iHotY = type->m_iHotY;
    m_dwFrameTime = g_dwGameTime;
    m_iMode = mode;
    m_fCurSpeed = type->m_fSpeed;
    m_bVisible = 1;
    m_bVehicle = 1;
    m_bSelected = 0;
    m_bGone = 0;
    m_bRedirected = 0;
    m_iFrame = 0;
    // Directions run from 0 to 15; anything else falls back to 0 instead of wrapping, so 17
    // becomes 0, not 1.
    m_cActDir = direction >= 0 && direction < 16 ? direction : 0;
    // The draw origin is the position less the hot spot: x 500 with m_iHotX 60 gives 440.
    m_fDrawX = x - static_cast<float>(m_iHotX);
    m_fDrawY = y - static_cast<float>(m_iHotY);
    SetAnimation(animation ? animation : type->m_pStand);
    m_iTurretDir = m_cActDir;
    m_iHeight = 0;
    InitInstance();
}

void CCar::StartRotor() {
    if (!g_pSoundManager)
        return;
    CSample* rotor = g_pSoundManager->PlaySound(kRotorSound, g_iCurrentLocationId, 0, this);
    if (rotor)
        SetSound(rotor);
}

// Makes a second car at this one's position and direction in mode 2, attaches it to this car and
// remembers its handle in m_hCarried. Call it after the car has been placed, since it reads
// m_fPosX and m_fPosY; without a world, a type or a created car, m_hCarried stays as it was.
void CCar::CreateCarried(const char* typeName) {
    CEnvironment* world = GetCurrentWorld();
    CCarType* type = g_pTypeHolder ? g_pTypeHolder->LoadCarType(typeName, kOnDemand) : nullptr;
    if (!world || !type)
        return;
    CBaseObject** carried = world->CreateCar(type, 2, m_fPosX, m_fPosY, m_cActDir);
    if (!carried)
        return;
    (*carried)->AttachTo(IsHandleValid(m_ppHandle, m_iId) ? m_ppHandle : nullptr, true);
    m_hCarried = carried;
}

// Resets what belongs to one placed car, then builds crew, rotor sound and lights. Type, mode,
// direction, animation and draw origin must be set already, as InitFromType does.
void CCar::InitInstance() {
    PlaceAtDrawOrigin(*this);
    // The pose the movement continues from.
    ResetWaypoints();

    m_bInstalled = 0;
    m_hInstalledAt = nullptr;
    m_iInstalledAtId = -1;
    m_bRedirected = 0;
    m_hPushed = nullptr;
    m_iPushedId = -1;
    m_bPontoon = 0;
    m_hPontoon = nullptr;
    m_iPontoonId = -1;
    m_iPontoonDir = 0;
    m_iHeat = 0;
    m_iEnergy = m_iMode == 3 ? 0 : 1000000;
    m_iTurretDir = m_cActDir;
    m_hCarried = SHeldHandle();
    m_pWaterJet = nullptr;
    m_hTarget = nullptr;
    m_iTargetId = -1;

    AllocCrew();

    // Without a car type the set-up ends here, before rotor, siren and lights.
    CCarType* type = GetCarType();
    if (!type)
        return;
    // Only the standing and moving animations put these types on layer 4 with a running rotor;
    // with another one, layer and sound stay untouched here.
    if ((Named(type, "F203") || Named(type, "F304") || Named(type, "Civil - Helicopter")) && m_pActAnim &&
        (m_pActAnim == type->m_pStand || m_pActAnim == type->m_pGo)) {
        m_iLayer = 4;
        StartRotor();
    }
    if (type->m_pName == "F118")
        CreateCarried("F114");
    else if (type->m_pName == "F117")
        CreateCarried("F116");
    m_iSirenSound = CCarType::GetSirenSound(type->m_pName);
    BuildLights(g_pCurrentMission ? g_pCurrentMission->m_iTicks : 0, g_pCurrentMission != nullptr);
}

// Makes one light state per record of the type. Each state points into the type's own list, so
// that list must stay unchanged while the states live. With ticks of 1000 and a phase of 30 the
// timer starts at 970, and without ticks at 30.
void CCar::BuildLights(int32_t ticks, bool haveTicks) {
    const CCarType* type = GetCarType();
    m_pLights.clear();
    m_iLightCount = type ? static_cast<int32_t>(type->m_pLights.size()) : 0;
    for (int32_t i = 0; i < m_iLightCount; ++i) {
        CCarLightState state;
        state.pRecord = &type->m_pLights[static_cast<size_t>(i)];
        state.iTimer = haveTicks ? ticks - state.pRecord->iPhase : state.pRecord->iPhase;
        m_pLights.push_back(state);
    }
}

void CCar::InitType(CBaseType* type) {
    CBaseObject::InitType(type);
    SetupSkills();
    SetStayAnimation();
    BuildLights(g_pCurrentMission ? g_pCurrentMission->m_iTicks : 0, g_pCurrentMission != nullptr);
    SetupSkills();
    SetStayAnimation();
}

// Restarts the lights in step with the mission clock and switched off. Skills also depend on the
// mode but are not touched here; they follow at the next SetupSkills.
void CCar::SetMode(int32_t mode) {
    m_iMode = mode;
    for (CCarLightState& light : m_pLights) {
        if (g_pCurrentMission && light.pRecord)
            light.iTimer = g_pCurrentMission->m_iTicks - light.pRecord->iPhase;
        light.bDayState = 0;
        light.bOn = 0;
    }
}

// ---- skills ----

std::vector<SCarSkillEntry> GetCarSkillList(const CCarType* type, int32_t mode, bool installed) {
    std::vector<SCarSkillEntry> list;
    // Only mode 2 offers skills, and F111 has none in any mode.
    if (mode != 2 || !type || Named(type, "F111"))
        return list;
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (Named(type, n))
                return true;
        return false;
    };
    const std::vector<int32_t> drive = {10, 11, 12, 13, 14, 15};
    list.push_back({"Skill_Go", drive});
    if (!is({"F116", "F111", "F115", "F203", "F203WithInjured", "F304"}))
        list.push_back({"Skill_UseBridge", drive});
    if (!is({"F114", "F116", "F203WithInjured"}))
        list.push_back({"Skill_ReturnToBase", drive});
    if (type->m_iCrew >= 1)
        list.push_back({"Skill_CrewGetOut", {20, 21}});
    bool pickupDrowning = false;
    // The first matching name decides, and names match as a whole, so F110 and F110Covered get
    // different skills.
    if (is({"F104", "F105", "F107"})) {
        list.push_back({"Skill_Extinguish", {36, 37}});
        list.push_back({"Skill_CoolDown", {32, 33}});
    } else if (is({"F115"})) {
        list.push_back({"Skill_Extinguish", {36, 37}});
        list.push_back({"Skill_CoolDown", {36, 37}});
    } else if (is({"F110"})) {
        list.push_back({"Skill_LoadUp", {28, 29}});
    } else if (is({"F110Covered", "F110WithObj", "F118"})) {
        list.push_back({"Skill_Unload", {32, 33}});
    } else if (is({"F113"})) {
        list.push_back({"Skill_InstallPontoon", {26, 27}});
        list.push_back({"Skill_DeinstallPontoon", {26, 27}});
    } else if (is({"F114"})) {
        list.push_back({"Skill_ClearWay", {36, 37}});
    } else if (is({"F116"})) {
        list.push_back({"Skill_BoatLanding", drive});
        list.push_back({"Skill_LoadUpBoat", {28, 29}});
        pickupDrowning = true;
    } else if (is({"F117"})) {
        list.push_back({"Skill_UnloadBoat", {32, 33}});
    } else if (is({"F119"})) {
        list.push_back({"Skill_LoadUpBulldozer", {36, 37}});
        list.push_back({"Skill_LoadUpBoat", {36, 37}});
    } else if (is({"F203"})) {
        list.push_back({"Skill_HeliLanding", drive});
        list.push_back({"Skill_F203Pickup", {28, 29}});
    } else if (is({"F203WithInjured"})) {
        list.push_back({"Skill_F203Drop", {36, 37}});
    } else if (is({"F303"})) {
        list.push_back({"Skill_F303WaterOn", {36, 37}});
        list.push_back({"Skill_F303WaterOff", {36, 37}});
    } else if (is({"F304"})) {
        list.push_back({"Skill_HeliLanding", drive});
        list.push_back({"Skill_HeliObserve", {16, 17}});
        list.push_back({"Skill_F304_Light", {}});
        list.push_back({"Skill_F304_LightOff", {}});
    } else if (is({"F106"})) {
        list.push_back({"Skill_F106Install", {36, 37}});
        list.push_back({"Skill_F106Deinstall", {36, 37}});
    } else if (is({"F120"})) {
        list.push_back({"Skill_F120Light", {28, 28}});
    } else if (is({"F120Light"})) {
        list.push_back({"Skill_F120LightOff", {28, 29}});
    } else if (is({"F112"})) {
        list.push_back({"Skill_F112Drag", {36, 37}});
    }
    if (pickupDrowning)
        list.push_back({"Skill_PickupDrowning", {26, 27}});
    // An installed F106 cannot drive: the list is replaced, not extended, which also drops
    // Skill_Go and Skill_ReturnToBase.
    if (is({"F106"}) && installed)
        list = GetInstalledLadderSkills();
    return list;
}

// Unlike the general list, this one offers Skill_CrewGetOut without looking at m_iCrew.
std::vector<SCarSkillEntry> GetInstalledLadderSkills() {
    return {{"Skill_F106Deinstall", {36, 37}}, {"Skill_CrewGetOut", {20, 21}}};
}

namespace {
// A pontoon vehicle is carrying the car across its bridge (the crossing has started).
bool IsCarriedAcross(const CCar& car) {
    CEnvironment* world = GetBridgeCrossingCount() > 0 ? GetWorldOf(car.m_ppHandle) : nullptr;
    if (!world)
        return false;
    CObjectTable<CBaseObject>& cars = world->Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
        const CBaseObject* other = cars.At(i);
        // Only the front action counts: it must be the crossing, already started, with this car as
        // its target. A crossing that still waits to start leaves the car its skills.
        const CAction* front = other && other != &car ? other->GetFrontAction() : nullptr;
        if (front && front->m_iNumber == kActTraverseBridge && !front->m_bStartPending &&
            front->GetTargetObject() == &car)
            return true;
    }
    return false;
}
} // namespace

void CCar::AddSkillEntries(const std::vector<SCarSkillEntry>& list) {
    for (const SCarSkillEntry& entry : list) {
        CSkill* skill = g_WorldServices.findSkill ? g_WorldServices.findSkill(entry.name) : nullptr;
        if (!skill)
            continue; // the skill class is not there yet
        // The count from before the call is the slot the new skill lands in, and it also shows
        // whether AddSkill took it: with three skills present the slot is 3, and a count still at
        // 3 afterwards means no sounds are stored.
        const int32_t slot = m_iSkillCount;
        AddSkill(skill, {});
        if (m_iSkillCount == slot)
            continue;
        int32_t n = 0;
        // Sounds beyond kMaxSkillSounds are dropped, and the stored count covers only those kept.
        for (int32_t sound : entry.sounds)
            if (n < kMaxSkillSounds)
                m_aiSounds[slot][n++] = sound;
        m_aiSoundCount[slot] = n;
    }
}

void CCar::SetupSkills() {
    // Cleared before any return, so that a carried car ends up with none and repeated calls do not
    // pile up entries.
    ClearSkills();
    // A car carried across a bridge has no skills, and a built bridge leaves its vehicle
    // the one skill that takes it in, also after a savegame is loaded.
    if (IsCarriedAcross(*this))
        return;
    const std::vector<SCarSkillEntry> list = m_bPontoon
                                                 ? std::vector<SCarSkillEntry>{{"Skill_DeinstallPontoon", {26, 27}}}
                                                 : GetCarSkillList(GetCarType(), m_iMode, m_bInstalled != 0);
    AddSkillEntries(list);
    // Mission skills follow the car's own; a built bridge is left out, which keeps its single
    // skill single.
    if (g_pCurrentMission && !m_bPontoon)
        g_pCurrentMission->AddMissionSkills(m_ppHandle);
}

// ---- the plane's pass ----

void CCar::FlyOver(int32_t x, int32_t y) {
    // This point p, 260 less than the target on both axes, is what the flight line runs through
    // and where the first flight goes, while the splash gets the unshifted x and y.
    const float px = static_cast<float>(x - 260), py = static_cast<float>(y - 260);
    const SDirectionRow& six = g_DirectionTable[6];
    const float dx6 = six.fDirX, dy6 = six.fDirY;
    CEnvironment* world = GetCurrentWorld();
    const float W = world ? static_cast<float>(world->m_iPixelWidth) : 0.0f;
    const float H = world ? static_cast<float>(world->m_iPixelHeight) : 0.0f;
    // Where the line through p in direction 6 enters at the top or left and leaves at
    // the bottom or right.
    int32_t ex = TruncToInt(px - py * dx6 / dy6), ey = 0;
    // A negative x means the line comes in over the left edge. With a direction twice as wide as
    // high, p (740, 340) enters at (60, 0), while p (400, 340) would give x -280 and so enters at
    // (0, 140).
    if (ex < 0) {
        ex = 0;
        ey = TruncToInt(py - dy6 * (px / dx6));
    }
    // The far side works alike: in that direction, with W 2000, H 1000 and p (740, 340), the
    // bottom is met at x 2060, past the right edge, so the exit becomes (2000, 970).
    int32_t qx = TruncToInt(px + dx6 * (H - py) / dy6), qy = TruncToInt(H);
    if (static_cast<float>(qx) > W) {
        qx = TruncToInt(W);
        qy = TruncToInt(py + dy6 * (W - px) / dx6);
    }
    m_iLayer = 5;
    SetGoAnimation();
    // Starts 300 left of and 150 above the entry, and the last flight ends as far beyond the exit,
    // so the plane comes and goes outside the map.
    SetPositionFacing(static_cast<float>(ex - 300), static_cast<float>(ey - 150), false, 6);
    const int32_t pxi = x - 260, pyi = y - 260;
    AddAction(0, kActF111Fly, ActionArgs().Int(pxi).Int(pyi));
    AddAction(4, kActF111Splash, ActionArgs().Int(1500).Int(x).Int(y));
    AddAction(4, kActF111Fly, ActionArgs().Int(qx + 300).Int(qy + 150));
    AddAction(4, kActDisappear);
}

// ---- shared small operations ----

const CFloorPolygon* CCar::GetFootprintPolygon() const {
    // The mask keeps the index within 16 entries even for a negative direction: -1 reads entry 15.
    return m_pType ? m_pType->m_ppFootprints[m_cActDir & 15] : nullptr;
}

void CCar::UpdateFootprint() {
    UpdateScreenRect();
    AssignShape(m_Footprint, GetFootprintPolygon(), m_fDrawX, m_fDrawY);
}

// Takes a shift from the car's present place, whereas GetFootprintAt takes an absolute position.
void CCar::GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const {
    GetMoverFootprintOffset(*this, GetFootprintPolygon(), out, dx, dy, selector);
}

void CCar::GetFootprintAt(CFloorPolygon& out, float x, float y, int32_t selector) const {
    const CFloorPolygon* source = nullptr;
    float dx = 0.0f, dy = 0.0f;
    if (GetFootprintSourceAt(x, y, selector, &source, &dx, &dy))
        AssignShape(out, source, dx, dy);
}

// Finds the polygon and where to put it if the car stood at (x, y). Footprint polygons count from
// the draw origin, so the hot spot is subtracted: x 500 with m_iHotX 60 gives 440. The two boxes
// count from the position and take x and y as they are. An unknown selector gives false and leaves
// the outputs alone.
bool CCar::GetFootprintSourceAt(float x, float y, int32_t selector, const CFloorPolygon** source, float* dx,
                                float* dy) const {
    const CMovedObjectType* type = GetMovedType();
    if (selector == kFootprintPose) {
        const float hx = type ? static_cast<float>(type->m_iHotX) : 0.0f;
        const float hy = type ? static_cast<float>(type->m_iHotY) : 0.0f;
        *source = GetFootprintPolygon();
        *dx = x - hx;
        *dy = y - hy;
        return true;
    }
    if (type && (selector == kFootprintOuterBox || selector == kFootprintInnerBox)) {
        *source = selector == kFootprintOuterBox ? &type->m_OuterBox : &type->m_InnerBox;
        *dx = x;
        *dy = y;
        return true;
    }
    return false;
}

int32_t CCar::GetMinLength() const { return m_pType ? m_pType->m_iMinLength : 0; }
int32_t CCar::GetMaxLength() const { return m_pType ? m_pType->m_iMaxLength : 0; }
int32_t CCar::GetMinWidth() const { return m_pType ? m_pType->m_iMinWidth : 0; }
int32_t CCar::GetMaxWidth() const { return m_pType ? m_pType->m_iMaxWidth : 0; }

// A direction out of range gives 0 here instead of wrapping as the footprint index does.
int32_t CCar::GetLengthForDirection(int32_t direction) const {
    return m_pType && direction >= 0 && direction < 16 ? m_pType->m_aiAlong[direction] : 0;
}

int32_t CCar::GetLengthSquared(int32_t a, int32_t b) const { return m_pType ? m_pType->GetLengthSquared(a, b) : 0; }

// Sets the turret only; m_iAimDir is a separate field and keeps its value.
void CCar::SetAimDirection(int32_t direction) { m_iTurretDir = direction; }

// Reads the first frame of the standing animation in the present direction, whatever animation is
// running; the result is (0, 0) without a car type or standing animation.
void CCar::GetStayOffset(int32_t* x, int32_t* y) const {
    *x = *y = 0;
    const CCarType* type = GetCarType();
    if (type && type->m_pStand)
        GetGraphicFrameOffset((*type->m_pStand)[static_cast<size_t>(m_cActDir & 15)], 0, x, y);
}

// Adds the cannon's mount point to the stay offset: (4, 6) with a mount of (10, -3) gives (14, 3).
// Without a cannon the stay offset remains.
void CCar::GetCannonOffset(int32_t* x, int32_t* y) const {
    GetStayOffset(x, y);
    const CCarType* type = GetCarType();
    if (type && type->m_pCannon) {
        *x += type->m_pCannon->Mount[m_cActDir & 15].x;
        *y += type->m_pCannon->Mount[m_cActDir & 15].y;
    }
}

void GetMoverFootprintOffset(const CBaseObject& mover, const CFloorPolygon* pose, CFloorPolygon& out, float dx,
                             float dy, int32_t selector) {
    const CFloorPolygon* source = nullptr;
    float x = 0.0f, y = 0.0f;
    if (GetMoverFootprintSource(mover, pose, dx, dy, selector, &source, &x, &y))
        AssignShape(out, source, x, y);
}

// Here dx and dy shift the mover from where it stands. With m_fDrawX 440, m_fPosX 500 and dx 8,
// the pose polygon goes to 448 but a box to 508, because the two have different origins.
bool GetMoverFootprintSource(const CBaseObject& mover, const CFloorPolygon* pose, float dx, float dy, int32_t selector,
                             const CFloorPolygon** source, float* outX, float* outY) {
    if (selector == kFootprintPose) {
        *source = pose;
        *outX = mover.m_fDrawX + dx;
        *outY = mover.m_fDrawY + dy;
        return true;
    }
    // The boxes around the footprints of all directions are centred on the position.
    const CMovedObjectType* type =
        mover.m_pType && mover.m_pType->IsMovedType() ? static_cast<const CMovedObjectType*>(mover.m_pType) : nullptr;
    if (!type || (selector != kFootprintOuterBox && selector != kFootprintInnerBox))
        return false;
    *source = selector == kFootprintOuterBox ? &type->m_OuterBox : &type->m_InnerBox;
    *outX = mover.m_fPosX + dx;
    *outY = mover.m_fPosY + dy;
    return true;
}
