/*
 * Holds the steps that mission scripts share, from scoring, voices and level look-ups to moving
 * units, contamination and the change to a second phase. No state is kept here: the functions work
 * on their arguments, the current world and the global managers and screen hooks, and mostly skip
 * their work when one of these is absent. Path walks and laying down clear a unit's queue first,
 * while the walk to a wait point only appends to it.
 */
#include "Mission/MissionHelpers.h"

#include "Base/Config.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/MissionScreens.h"
#include "Platform/Random.h"
#include "Platform/Text.h"
#include "Shell/Shell.h"
#include "Sound/Sample.h"
#include "Sound/SoundManager.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/MovedObject.h"
#include "World/Path.h"
#include "World/TypeHolder.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Mission control's briefing page, where a second phase begins.
constexpr int32_t kSecondBriefingPage = 4;
} // namespace

namespace {
// The game screen's id is the sound zone of mission voices.
constexpr int32_t kVoiceZone = 3;
constexpr int32_t kVoiceLoadFlags = 2;
// Adds an order behind those already queued, which is why the path walks clear the queue before
// their first point.
constexpr int32_t kAppend = 4;
constexpr int32_t kLyingDirections[4] = {2, 6, 10, 14};
constexpr float kDriverStart = -60.0f;
constexpr int32_t kDriverSide = 6;
constexpr int32_t kDriverLaySteps = 23;
constexpr int32_t kDriverLaySides = 8;
// With a loss of 5 a tick this lasts 60000 ticks.
constexpr int32_t kTrappedHealth = 300000;
constexpr int32_t kTrappedHealthLoss = 5;
constexpr int32_t kPlaceOutside = 0;
constexpr int32_t kPlaceInVehicle = 1;
} // namespace

int32_t MoneyPoints(const CBaseMission& mission, int32_t allowance, int32_t step) {
    const int64_t spent = int64_t{mission.m_iBudget} - mission.m_iMoney;
    // The division drops fractions, so only full steps cost a point. With an allowance of 5000 and
    // a step of 100, spending 6000 gives 50 - 10 = 40, and 5099 still gives 50. Spending less than
    // the allowance can push the value above 50, which the clamp takes back. The step must not be
    // 0.
    return static_cast<int32_t>(std::clamp<int64_t>(50 - (spent - allowance) / step, 0, 50));
}

bool PlayMissionVoice(const char* file, int32_t playFlags) {
    if (!file || !g_pSoundManager)
        return false;
    CSample* sample = g_pSoundManager->LoadSample(file, kVoiceZone, nullptr, kVoiceLoadFlags);
    return sample && sample->Play(playFlags);
}

bool AnyArmedUnit() {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return false;
    CObjectTable<CBaseObject>& persons = world->Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        const CPerson* p = AsPerson(persons.At(i));
        // A slot without a person gets type 0, which lies outside the armed range 71 to 74.
        const int32_t type = p ? p->GetTypeNumber() : 0;
        if (p && p->m_iRole == kRolePlayer && type >= 71 && type <= 74)
            return true;
    }
    return false;
}

void ShowMissionMessage(const char* text) {
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage(text, 3000, 1);
}

void LayPersonDownAt(CPerson& person, int32_t x, int32_t y, int32_t steps, int32_t sideFlags) {
    int32_t direction = kLyingDirections[Platform::Rand() % 4];
    person.ClearActions();
    // The search rewrites x, y and direction through the pointers, and the next line places the
    // person by them.
    person.FindLayPlace(&x, &y, &direction, steps, sideFlags);
    person.SetPositionFacing(static_cast<float>(x), static_cast<float>(y), false, direction);
    if (CPersonType* type = person.GetPersonType())
        person.SetAnimation(type->m_pLay);
}

void LayPersonDown(CPerson& person, int32_t steps, int32_t sideFlags) {
    LayPersonDownAt(person, static_cast<int32_t>(person.m_fPosX), static_cast<int32_t>(person.m_fPosY), steps,
                    sideFlags);
}

int32_t NearestPathPoint(const CPath& path, float x, float y) {
    int32_t best = -1;
    // Squared distances order the points just as real ones do, so no root is needed. The start
    // value stands for only about 3162 units; the best < 0 test below accepts the first point even
    // when it is farther away.
    double bestDistance = 9999999.0;
    for (size_t i = 0; i < path.m_Points.size(); ++i) {
        const double dx = path.m_Points[i].x - static_cast<double>(x);
        const double dy = path.m_Points[i].y - static_cast<double>(y);
        const double d = dx * dx + dy * dy;
        if (best < 0 || d < bestDistance) {
            best = static_cast<int32_t>(i);
            bestDistance = d;
        }
    }
    return best;
}

namespace {
void QueuePoint(CBaseObject& unit, const SPoint16& p) {
    unit.QueueMoveTo(kAppend, static_cast<float>(p.x), static_cast<float>(p.y), -1);
}
} // namespace

void WalkPathFromNearest(CBaseObject& unit, const CPath& path) {
    const int32_t first = NearestPathPoint(path, unit.m_fPosX, unit.m_fPosY);
    // Cleared even when the path has no points, so the unit then drops its old orders and gets no
    // new ones.
    unit.ClearActions();
    if (first < 0)
        return;
    for (size_t i = static_cast<size_t>(first); i < path.m_Points.size(); ++i)
        QueuePoint(unit, path.m_Points[i]);
}

void WalkPath(CBaseObject& unit, const CPath& path, bool backwards) {
    unit.ClearActions();
    const size_t n = path.m_Points.size();
    // Backwards with three points the indices run 2, 1, 0.
    for (size_t i = 0; i < n; ++i)
        QueuePoint(unit, path.m_Points[backwards ? n - 1 - i : i]);
}

void QueueWalkToWaitPoint(CBaseObject& unit, const CWaitPoint& point) {
    const float x = static_cast<float>(point.m_iX), y = static_cast<float>(point.m_iY);
    unit.QueueMoveTo(4, x, y, -1);
    // A direction of -1 means none. The turn is appended behind the move with the same
    // coordinates, so it comes up once the move is done.
    if (point.m_iTurnDirection != -1)
        unit.QueueTurnAt(4, x, y, point.m_iTurnDirection, 1);
}

bool IsInsideScenery(CBaseObject** scenery, const CBaseObject& unit) {
    // A dynamic_cast of null gives null, so an empty slot and an object of another class both fail
    // the same test below.
    const CVObject* area = scenery ? dynamic_cast<const CVObject*>(*scenery) : nullptr;
    return area && IsPointInPolygon(area->m_Outline, IntX(unit), IntY(unit));
}

void ExposeAround(float x, float y, float range, int32_t perTick, int32_t kind) {
    constexpr int32_t kFullExposure = 10000;
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return;
    for (CBaseObject** handle : world->GetObjectsInRadius(x, y, range, 0)) {
        CPerson* person = AsPerson(handle ? *handle : nullptr);
        if (!person || person->m_cContamination != 0 || person->m_bProtected)
            continue;
        const double d = std::hypot(static_cast<double>(person->m_fPosX) - x, static_cast<double>(person->m_fPosY) - y);
        // Needed before the squaring: beyond the range the share turns negative, and its square
        // would count again. At twice the range it would be -1 and give the full perTick.
        if (d > range)
            continue;
        const double share = (range - d) / range;
        // With a range of 100, a distance of 50 and perTick 200, the share is 0.5 and the gain 50,
        // so 10000 is reached after 200 calls. Gains below 1 are cut to 0, so the outer rim may
        // add nothing.
        person->m_iExposure += static_cast<int32_t>(perTick * share * share);
        if (person->m_iExposure >= kFullExposure) {
            person->m_iExposure = kFullExposure;
            person->SetContamination(kind);
        }
    }
}

void SetUpMission(CBaseMission& mission, const char* title, const char* level, const char* video, int32_t track,
                  int32_t budgetPerDifficulty) {
    mission.SetTitle(title);
    mission.SetLevelName(level);
    mission.SetVideoName(video);
    mission.m_iCDTrack = track;
    // Difficulty is read once here, so a later change leaves this budget as it is; 2 times 50000
    // gives 100000. The mission's m_iMoney is not touched.
    mission.m_iBudget = g_Config.Difficulty * budgetPerDifficulty;
    mission.m_iCountdown = 0;
    mission.m_bCountdownOn = 0;
}

void HideInLevel(CBaseObject* object) {
    if (object) {
        object->m_iLayer = 3;
        object->m_bVisible = 0;
    }
}

void ShowInLevel(CBaseObject* object) {
    if (object) {
        // The layer goes to 0 whatever it was before HideInLevel, which does not remember it.
        object->m_iLayer = 0;
        object->m_bVisible = 1;
    }
}

bool IsHandleTarget(CBaseObject** target, const SObjectHandle& handle) {
    // The ids are compared, not the slots, so another object that now occupies the slot does not
    // match.
    return target && *target && handle.IsValid() && (*target)->m_iId == handle.id;
}

CMovedObject* UnitOfType(CBaseObject** unit, std::initializer_list<const char*> typeNames) {
    CMovedObject* moved = unit && *unit ? dynamic_cast<CMovedObject*>(*unit) : nullptr;
    if (!moved || !moved->m_pType)
        return nullptr;
    for (const char* name : typeNames)
        if (Platform::EqualsNoCase(moved->m_pType->m_pName, name))
            return moved;
    return nullptr;
}

std::string FormatName(const char* pattern, int32_t a, int32_t b) {
    char name[64];
    // Both numbers are passed even when the pattern uses one; printf ignores surplus arguments.
    // The pattern may take at most two integers, and a result longer than 63 characters is cut.
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

void FreeWalkersOnArrest(CBaseObject** unit, CBaseObject** target) {
    // Each slot is tested by itself, so one null or non-walking party does not keep the other from
    // being freed.
    for (CBaseObject** slot : {unit, target})
        if (CPerson* person = AsPerson(slot ? *slot : nullptr); person && person->m_iRole == kRoleWalker) {
            person->m_iRole = kRoleCivilian;
            person->m_iPath = -1;
        }
}

bool ReportMissing(const char* source, const char* what, const char* name) {
    // __LINE__ is the line of this call for every look-up, so only the source and the name tell
    // which one failed.
    ReportError(source, __LINE__, 0, "Can't find %s \"%s\"", what, name);
    return false;
}

bool FindLevelObject(const char* source, const char* name, SObjectHandle& out) {
    // ReportMissing runs only when the search fails, and its constant false becomes the answer.
    return CBaseMission::FindObject(name, out) || ReportMissing(source, "object", name);
}

bool FindLevelPerson(const char* source, const char* name, SObjectHandle& out) {
    return CBaseMission::FindPerson(name, out) || ReportMissing(source, "person", name);
}

CWaitPoint* FindLevelWaitPoint(const char* source, const char* name) {
    CEnvironment* world = GetCurrentWorld();
    CWaitPoint* found = world ? world->FindWaitPoint(name) : nullptr;
    if (!found && source)
        ReportMissing(source, "waitpoint", name);
    return found;
}

CPath* FindLevelPath(const char* source, const char* name) {
    CEnvironment* world = GetCurrentWorld();
    CPath* found = world ? world->FindPath(name) : nullptr;
    if (!found && source)
        ReportMissing(source, "path", name);
    return found;
}

CBaseObject** FindLevelScenery(const char* source, const char* name) {
    CEnvironment* world = GetCurrentWorld();
    CBaseObject** slot = world ? world->FindVObject(name) : nullptr;
    // A slot that is found but empty counts as missing, so callers can dereference the result
    // twice.
    if (slot && *slot)
        return slot;
    if (source)
        ReportMissing(source, "vobject", name);
    return nullptr;
}

CPerson* MakeTrappedDriver() {
    CEnvironment* world = GetCurrentWorld();
    CPersonType* civil = g_pTypeHolder ? g_pTypeHolder->LoadPersonType("Civil - Man1", kOnDemand) : nullptr;
    // Without a world or the person type no person is created, so civil is known to be set once a
    // driver exists.
    CBaseObject** slot =
        world && civil ? world->CreatePerson(civil, kRoleCivilian, kDriverStart, kDriverStart, 6) : nullptr;
    CPerson* driver = slot ? AsPerson(*slot) : nullptr;
    if (!driver)
        return nullptr;
    driver->SetInjured(true, kTrappedHealth);
    driver->SetAnimation(civil->m_pLay);
    driver->m_sHealthLoss = kTrappedHealthLoss;
    driver->m_ppLink = nullptr;
    driver->m_iLinkId = -1;
    // Marked as inside a vehicle although his link is empty; FreeTrappedDriver sets the layer back
    // to outside.
    driver->m_iLayer = kPlaceInVehicle;
    CBaseMission::SetDisplayName(driver, "Autofahrer");
    return driver;
}

void FreeTrappedDriver(CPerson& driver, CBaseObject** wreck) {
    int32_t x = 0, y = 0;
    driver.GetPointBesideObject(wreck, kDriverSide, &x, &y);
    driver.m_ppLink = nullptr;
    driver.m_iLinkId = -1;
    driver.m_iLayer = kPlaceOutside;
    // The search works on copies, so the point beside the wreck survives in x and y for the
    // fallback when no lying place is found.
    int32_t lx = x, ly = y, direction = kDriverSide;
    if (!driver.FindLayPlace(&lx, &ly, &direction, kDriverLaySteps, kDriverLaySides)) {
        lx = x, ly = y, direction = kDriverSide;
    }
    driver.SetPositionFacing(static_cast<float>(lx), static_cast<float>(ly), false, direction);
    driver.CreateBloodPuddle();
}

void HoldOnSecondBriefing(int32_t number) {
    HoldMissionInControl(kSecondBriefingPage);
    if (g_MissionScreens.reloadMissionTexts)
        g_MissionScreens.reloadMissionTexts(number);
}

bool ExchangeLevelKeepingUnits(int32_t number, const char* level, const char* mapPicture) {
    CEnvironment* world = GetGameWorld();
    if (!world)
        return false;
    // Lives until the return, so the hooks and the level read below all run within it.
    CCurrentWorldScope scope(world);
    // The still picture has to be drawn before the level read, as it is what shows during the
    // exchange.
    if (g_MissionScreens.showMissionControlStill)
        g_MissionScreens.showMissionControlStill(kSecondBriefingPage, number);
    // The result is kept for the return, and the map picture is loaded even when the read failed.
    const bool read = world->ReloadLevelKeepUnits(level, -1);
    if (g_MissionScreens.loadMapPicture)
        g_MissionScreens.loadMapPicture(mapPicture);
    return read;
}
