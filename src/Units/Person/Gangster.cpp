/*
 * Runs the behaviour of a hostile person. Each tick, Update picks a step by m_iMode and by whether
 * an action is running, and then lets the base class carry the actions out. Most steps end in
 * FindTarget, and a target found there replaces the action queue with a new sequence. m_bAttacked
 * links the steps: while it is set, attack searches cover the full circle out to the view
 * distance, so it is cleared only after a search has used it. StartEscape raises a lasting alarm
 * and can move the person to a more aggressive mode. The ray is a row of world objects held by
 * handle and id, which FireAlienRay creates, MoveRay shifts and ClearAlienRay fades out.
 */
#include "Units/Person/Gangster.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Movement/MoverFacts.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Person/PersonServices.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/TypeHolder.h"

#include <cmath>
#include <cstring>
#include <strings.h>

bool QueueBoarding(CPerson& person, CBaseObject** carHandle, bool replace); // PersonLinks.cpp

namespace {

// The longest warning text a savegame may hold.
constexpr int32_t kWarningTextMax = 4096;

const char* const kDefaultWarning = "Noch einen Schritt, und ich schieße! Verschwindet!";

bool IsCarNamedTransporter(const CBaseObject* o) {
    return o->m_iKind == kKindCar && strcasecmp(o->GetName(), "transporter") == 0;
}

// A service hook that is not set counts as a transporter that is not standing.
bool TransporterStanding() {
    return g_PersonServices.isTransporterStanding && g_PersonServices.isTransporterStanding();
}

} // namespace

// FindTarget passes over persons of this role unless it runs in object mode, which keeps gangsters
// from shooting one another.
CGangster::CGangster(int32_t tableIndex) : CPerson(tableIndex) { m_iRole = kRoleHostile; }

// The ray's objects belong to the world and would outlast the person, so they are told to fade out
// here.
CGangster::~CGangster() { ClearAlienRay(); }

// Records the post that GuardIdle returns to. The position is cut to whole numbers because
// GuardIdle compares it in that form.
void CGangster::InitInstance() {
    CPerson::InitInstance();
    m_iHomeX = TruncToInt(m_fPosX);
    m_iHomeY = TruncToInt(m_fPosY);
    m_iHomeDir = GetDirection();
    m_bArmedAtStart = IsArmed() ? 1 : 0;
}

// Looks at the current type, so the answer can differ from m_bArmedAtStart, which keeps the state
// at the start.
bool CGangster::IsArmed() const {
    const CPersonType* type = GetPersonType();
    if (!type)
        return false;
    for (const char* name : {"MafiosoWithGun", "MercenaryWithGun", "Civil - Man1WithGun", "Alien"})
        if (type->m_pName == name)
            return true;
    return false;
}

// Null and an empty text differ: null brings back the default warning, while an empty text is kept
// and shown as empty.
void CGangster::SetWarningText(const char* text) {
    m_bHasWarningText = text != nullptr;
    m_pszWarningText = text ? text : "";
}

const char* CGangster::GetWarningText() const { return m_bHasWarningText ? m_pszWarningText.c_str() : kDefaultWarning; }

// ---- the tick ----

void CGangster::Update() {
    // Own behaviour stops while the person is in a leading link, injured or on layer 1.
    // UpdatePerson still runs at the end in every case.
    const bool free = !GetLeader() && !GetLed() && !m_bInjured && m_iLayer != 1;
    if (free) {
        // A positive weight in either of these two escape slots is taken as an attack, before any
        // step reads the flag.
        if (m_aEscape[4].weight > 0 || m_aEscape[5].weight > 0)
            m_bAttacked = 1;
        const CAction* front = GetFrontAction();
        // A running idle action counts as not busy, so the idle step may replace it.
        const bool busy = front && front->m_iNumber != kActIdle;
        if (busy && front->m_iNumber == kActFreeze) {
            // frozen: nothing of its own
        } else {
            // The steps' return values are not used here; they matter only where one step calls
            // another. A mode outside 0 to 7 adds nothing to the base update.
            switch (m_iMode) {
            case 0:
            case 1:
            case 7:
                busy ? PassiveBusy() : PassiveIdle();
                break;
            case 2:
                busy ? GuardAttack() : GuardIdle();
                break;
            case 3:
                busy ? WarnAndAttack() : WarnIdle();
                break;
            case 4:
                busy ? PatrolAttack() : PatrolIdle();
                break;
            case 5:
                busy ? Hunt() : HuntIdle();
                break;
            case 6:
                busy ? AlienAttack() : AlienIdle();
                break;
            default:
                break;
            }
        }
    }
    UpdatePerson();
}

// The flag stays set here, unlike in the idle step. Repeated calls do no harm, since StartEscape
// returns at once when the alarm is already raised.
bool CGangster::PassiveBusy() {
    if (m_bAttacked)
        StartEscape();
    return false;
}

bool CGangster::PassiveIdle() {
    if (m_bAttacked)
        StartEscape();
    m_bAttacked = 0;
    FollowPath(false);
    return true;
}

// Takes effect once, because m_bAlarmed blocks later calls. Modes 1 and 2 become 4 and mode 3
// becomes 5, while the other modes stay as they are.
void CGangster::StartEscape() {
    if (m_bAlarmed)
        return;
    m_bAlarmed = 1;
    ClearActions();
    if (m_iMode == 1 || m_iMode == 2)
        m_iMode = 4;
    else if (m_iMode == 3)
        m_iMode = 5;
    // The second path is taken up at its nearest point.
    if (m_iPath2 != -1 && GetActivePath()) {
        TakeNearestPathPoint(GetActivePath());
        m_iPath2State = 1;
    }
}

// Shared by guard, patrol and hunt. A shot or a weapon draw already at the front returns true at
// once, so the queue is not rebuilt on every tick.
bool CGangster::AttackStep(bool playerUnitsOnly, bool waitAfterShot) {
    const int32_t front = GetActionNumber();
    if (front == kActShoot || front == kActDragWeapon)
        return true;
    const float range = static_cast<float>(m_bAttacked ? m_iViewDistance : m_iAttackRange);
    const int32_t cone = m_bAttacked ? 360 : m_iAttackCone;
    CBaseObject** target = FindTarget(range, cone, playerUnitsOnly, false, false);
    if (!target)
        return false;
    // The queue is cleared only when there is a target, so a fruitless search does not interrupt a
    // walk.
    ClearActions();
    // Someone unarmed at the start gets the sequence draw, shoot, perhaps wait, drop. Clearing the
    // queue may have removed an earlier drop, so IsArmed is asked again to avoid drawing twice.
    if (!m_bArmedAtStart && !IsArmed())
        AddAction(4, kActDragWeapon);
    AddAction(4, kActShoot, ActionArgs().Handle(target).Int(1));
    if (waitAfterShot)
        AddAction(4, kActWait, ActionArgs().Int(5000));
    if (!m_bArmedAtStart)
        AddAction(4, kActDropWeapon);
    return true;
}

bool CGangster::GuardAttack() { return AttackStep(true, true); }
// Patrol and hunt leave out the pause after a shot once the alarm is raised, whereas a guard keeps
// it. Hunt also accepts targets other than the player's units.
bool CGangster::PatrolAttack() { return AttackStep(true, m_bAlarmed == 0); }
bool CGangster::Hunt() { return AttackStep(false, m_bAlarmed == 0); }

bool CGangster::GuardIdle() {
    // WarnIdle comes through here as well, so the mode decides whether to warn or to shoot.
    if (m_iMode == 3 ? WarnAndAttack() : GuardAttack())
        return true;
    m_bAttacked = 0;
    if (TruncToInt(m_fPosX) == m_iHomeX && TruncToInt(m_fPosY) == m_iHomeY && GetDirection() == m_iHomeDir)
        return false;
    const float hx = static_cast<float>(m_iHomeX), hy = static_cast<float>(m_iHomeY);
    // A home direction of -1 means that no facing has to be restored, so the walk back is enough.
    if (m_iHomeDir == -1) {
        QueueMoveTo(0, hx, hy, -1);
        return true;
    }
    // The move is queued before the turn, so the person faces its home direction after arriving.
    ClearActions();
    QueueMoveTo(4, hx, hy, -1);
    QueueTurnAt(4, hx, hy, m_iHomeDir, 1);
    return true;
}

bool CGangster::WarnIdle() { return GuardIdle(); }

bool CGangster::PatrolIdle() {
    if (!PatrolAttack()) {
        // Cleared after the attack step, which reads the flag to choose its range and cone.
        // Clearing it earlier would narrow that search.
        m_bAttacked = 0;
        FollowPath(false);
    }
    return true;
}

bool CGangster::HuntIdle() {
    if (!Hunt()) {
        m_bAttacked = 0;
        FollowPath(false);
    }
    return true;
}

bool CGangster::AlienIdle() {
    if (!AlienAttack()) {
        m_bAttacked = 0;
        FollowPath(false);
    }
    return true;
}

bool CGangster::WarnAndAttack() {
    // An attacked person skips the warning. StartEscape turns mode 3 into 5, and the flag stays
    // set so that the first hunting search is still the wide one.
    if (m_bAttacked) {
        StartEscape();
        return true;
    }
    const int32_t front = GetActionNumber();
    if (front == kActThreaten || front == kActDragWeapon)
        return true;
    // Asks for the nearest target, so the random choice in FindTarget does not apply to warnings.
    CBaseObject** target = FindTarget(static_cast<float>(m_iAttackRange), m_iAttackCone, true, true, false);
    if (!target)
        return false;
    // A target that can move loses its queued actions and is put in its standing animation, so it
    // halts for the warning.
    if (CMovedObject* unit = dynamic_cast<CMovedObject*>(*target)) {
        unit->ClearActions();
        unit->SetStayAnimation();
    }
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage(GetWarningText(), 10000, 0);
    ClearActions();
    if (!m_bArmedAtStart && !IsArmed())
        AddAction(4, kActDragWeapon);
    // The same draw and drop frame as in AttackStep, with a threat in place of the shot.
    AddAction(4, kActThreaten, ActionArgs().Handle(target).Int(15000));
    AddAction(4, kActWait, ActionArgs().Int(5000));
    if (!m_bArmedAtStart)
        AddAction(4, kActDropWeapon);
    return true;
}

// ---- targets ----

float CGangster::GetAngleToTarget(CBaseObject** target) const {
    // Without a target the angle is 0, which reads the same as straight ahead.
    if (!target || !*target)
        return 0.0f;
    // The mask keeps the index within rows 0 to 15.
    const SDirectionRow& row = g_DirectionTable[m_cActDir & 15];
    return static_cast<float>(GetAngleBetween((*target)->m_fPosX - m_fPosX, (*target)->m_fPosY - m_fPosY,
                                              1000.0f * row.fDirX, 1000.0f * row.fDirY));
}

// Returns the handle of a target that passes every filter, or null. The filters run one after
// another for each candidate, with the line of sight last, and only then are distances compared.
CBaseObject** CGangster::FindTarget(float range, int32_t cone, bool playerUnitsOnly, bool nearestOnly,
                                    bool objectMode) {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return nullptr;
    // The search uses truncated coordinates and range, so the exact distance is checked again
    // further down.
    const auto candidates =
        world->GetObjectsInRadius(static_cast<float>(TruncToInt(m_fPosX)), static_cast<float>(TruncToInt(m_fPosY)),
                                  static_cast<float>(TruncToInt(range)), m_iLayer);
    // In mission 20 a car named transporter is ignored until it stands. After that it is returned
    // as soon as it passes the filters, ahead of any other choice.
    const bool mission20 = GetCurrentMissionNumber() == 20;
    CBaseObject** best = nullptr;
    float bestDistance = 100000.0f;
    CBaseObject** victim = nullptr;
    float victimDistance = 100000.0f;
    const bool inHouse = GetHouse() != nullptr;
    for (CBaseObject** handle : candidates) {
        CBaseObject* o = handle ? *handle : nullptr;
        if (!o || o == this)
            continue;
        if (mission20 && IsCarNamedTransporter(o) && !TransporterStanding())
            continue;
        const CPerson* person = dynamic_cast<const CPerson*>(o);
        // In object mode plain objects count only when named "X", while persons and cars pass
        // without the checks on role, injury or car mode. Otherwise only cars not in mode 1 and
        // uninjured, non-hostile persons remain.
        if (objectMode) {
            if (o->m_iKind == kKindObject && strcasecmp(o->GetName(), "X") != 0)
                continue;
        } else if ((person && (person->m_bInjured || person->m_iRole == kRoleHostile)) ||
                   (o->m_iKind == kKindCar && GetCarMode(o) == 1) || (!person && o->m_iKind != kKindCar)) {
            continue;
        }
        // Object mode skips the role check above, so this test is what stops persons in mode 6
        // from striking each other.
        if (m_iMode == 6 && person && person->m_iRole == kRoleHostile && person->m_iMode == 6)
            continue;
        // Limits the choice to cars in mode 2 and persons with the player role, less one person
        // type, which is allowed in mission 20, and one car type.
        if (playerUnitsOnly) {
            if ((o->m_iKind == kKindCar && GetCarMode(o) != 2) || (person && person->m_iRole != kRolePlayer))
                continue;
            if (!mission20 && person && person->GetPersonType() && person->GetPersonType()->m_pName == "Psychologist")
                continue;
            if (o->m_iKind == kKindCar && o->m_pType && strcasecmp(o->m_pType->m_pName.c_str(), "F307") == 0)
                continue;
        }
        // When both are indoors they must share house and door. If only one of them is inside,
        // this test does not apply.
        if (person && inHouse && person->GetHouse() && (person->m_iHouseId != m_iHouseId || person->m_iDoor != m_iDoor))
            continue;
        // Half the cone lies on each side: a cone of 90 accepts up to 45 degrees, and 360 accepts
        // up to 180, which is every direction.
        if (std::fabs(GetAngleToTarget(handle)) > static_cast<float>(cone) * 0.5f)
            continue;
        const float d = DistanceXY(m_fPosX, m_fPosY, o->m_fPosX, o->m_fPosY);
        if (d > range)
            continue;
        // Null or the target itself means a clear view; any other handle is something in between.
        CBaseObject** seen = CheckLineOfSight(handle);
        if (seen && seen != handle)
            continue;
        // The nearest victim is tracked apart from the best target and wins at the end, even over
        // a closer person or car.
        if (!playerUnitsOnly && person && person->m_iRole == kRoleVictim && d < victimDistance) {
            victim = handle;
            victimDistance = d;
        }
        if (mission20 && IsCarNamedTransporter(o))
            return handle;
        // The first candidate within reach becomes the best. A later one that is no closer still
        // has a one in five chance to be taken and end the search, so with distances 100 and then
        // 150 the second is sometimes chosen.
        if (d < bestDistance) {
            best = handle;
            bestDistance = d;
        } else if (!nearestOnly && Platform::Rand() % 5 == 0) {
            best = handle;
            break;
        }
    }
    if (!playerUnitsOnly && victim)
        return victim;
    return best;
}

// ---- the alien's ray ----

bool CGangster::MoveRay() {
    // False means there is no ray to move, either because none is active or because its target is
    // gone.
    CBaseObject* target = Resolve(m_hRayTarget, m_iRayTargetId);
    if (!m_bRayActive || !target)
        return false;
    m_iRayPhase = (m_iRayPhase + 1) % 16;
    const int32_t n = m_iRayCount;
    if (n <= 0)
        return true;
    const float px = static_cast<float>(TruncToInt(m_fPosX)), py = static_cast<float>(TruncToInt(m_fPosY));
    const float tx = static_cast<float>(TruncToInt(target->m_fPosX));
    const float ty = static_cast<float>(TruncToInt(target->m_fPosY));
    // Each object has a base point one step further along the line. With n of 4 and a target 64 to
    // the right, the base points lie at 16, 32, 48 and 64, and sine and cosine shift them by at
    // most one step.
    const float sx = (tx - px) / static_cast<float>(n), sy = (ty - py) / static_cast<float>(n);
    const float q = static_cast<float>(m_iRayPhase) * 0.015625f;
    for (int32_t i = 0; i < n; ++i) {
        // An object that no longer resolves is skipped, and the others keep their places because
        // the index sets the position.
        CBaseObject* ray = Resolve(m_phRayObjects[static_cast<size_t>(i)], m_aiRayIds[static_cast<size_t>(i)]);
        if (!ray)
            continue;
        // The product wraps in 32 bits, as the clock does.
        const uint32_t ti = g_dwGameTime * static_cast<uint32_t>(i);
        const float x = px + static_cast<float>(i + 1) * sx + std::sin(q + static_cast<float>(ti) * 0.0025f) * sx;
        const float y = py + static_cast<float>(i + 1) * sy + std::cos(q + static_cast<float>(ti) * 0.0033333334f) * sy;
        ray->SetPosition(x, y, false, 0);
    }
    return true;
}

bool CGangster::AlienAttack() {
    // A ray in progress already answers the attack, so the flag is dropped and the search below
    // uses the normal range and cone.
    if (MoveRay())
        m_bAttacked = 0;
    const int32_t front = GetActionNumber();
    if (front == kActAlienAttack || front == kActDragWeapon) {
        m_bAttacked = 0;
        return true;
    }
    const float range = static_cast<float>(m_bAttacked ? m_iViewDistance : m_iAttackRange);
    const int32_t cone = m_bAttacked ? 360 : m_iAttackCone;
    CBaseObject** target = FindTarget(range, cone, false, false, true);
    // Range and cone have been taken from the flag by now, so it can be cleared whether or not a
    // target was found.
    m_bAttacked = 0;
    if (!target)
        return false;
    ClearActions();
    if (!m_bArmedAtStart && !IsArmed())
        AddAction(4, kActDragWeapon);
    AddAction(4, kActAlienAttack, ActionArgs().Handle(target).Int(1));
    if (!m_bArmedAtStart)
        AddAction(4, kActDropWeapon);
    return true;
}

// The old ray is faded out first, which also empties both lists, so the new objects start at index
// 0.
void CGangster::FireAlienRay(CBaseObject** target) {
    ClearAlienRay();
    m_bRayActive = 1;
    SetHandle(target, m_hRayTarget, m_iRayTargetId);
    m_iRayPhase = 0;
    CEnvironment* world = GetCurrentWorld();
    if (!world || !target || !*target)
        return;
    const int32_t px = TruncToInt(m_fPosX), py = TruncToInt(m_fPosY);
    const int32_t tx = TruncToInt((*target)->m_fPosX), ty = TruncToInt((*target)->m_fPosY);
    const double dx = tx - px, dy = ty - py;
    // One object for every 16 units of distance and at least one: a distance of 100 gives 6.25,
    // cut to 6. The minimum also keeps the divisions by n below valid.
    int32_t n = TruncToInt(std::sqrt(dx * dx + dy * dy) * 0.0625);
    if (n < 1)
        n = 1;
    CObjectType* type = FindObjectTypeNamed("alienshot", "misc");
    for (int32_t i = 1; i <= n; ++i) {
        // These are whole-number divisions: for a difference of 100 and n of 6 the step is 16 and
        // the last object starts at 96. MoveRay later spaces them with fractions.
        CBaseObject** ray = world->CreateObject(type, static_cast<float>(px + (tx - px) / n * i),
                                                static_cast<float>(py + (ty - py) / n * i));
        if (ray && *ray)
            (*ray)->m_iHeight = 25;
        // A failed creation is stored too, with id -1, so both lists keep exactly n entries.
        // MoveRay indexes them up to m_iRayCount and relies on this.
        m_phRayObjects.push_back(ray);
        m_aiRayIds.push_back(ray && *ray ? (*ray)->m_iId : -1);
    }
    m_iRayCount = n;
}

void CGangster::ClearAlienRay() {
    m_bRayActive = 0;
    // The fade argument rises by one every three objects: indexes 0 to 2 get 1, and 3 to 5 get 2.
    // The list starts at the person's end of the ray.
    for (size_t i = 0; i < m_phRayObjects.size(); ++i)
        if (CBaseObject* ray = Resolve(m_phRayObjects[i], m_aiRayIds[i]))
            ray->AddAction(0, kActFadeOut, ActionArgs().Int(static_cast<int32_t>(i) / 3 + 1));
    m_phRayObjects.clear();
    m_aiRayIds.clear();
    m_iRayCount = 0;
}

// ---- the way out ----

CBaseObject** CGangster::FleeByCar(CBaseObject** carHandle) {
    CCar* car = carHandle ? dynamic_cast<CCar*>(*carHandle) : nullptr;
    // A car is usable when its type has a crew, at least one of its two exit sets is present and a
    // crew seat is empty.
    auto usable = [](const CCar* c) {
        const CCarType* t = c->GetCarType();
        if (!t || t->m_iCrew < 1 || !(t->m_ExitSets[0].bPresent || t->m_ExitSets[1].bPresent))
            return false;
        for (CBaseObject** seat : c->m_pCrew)
            if (!seat || !*seat)
                return true;
        return false;
    };
    // A car handed in is put into mode 1, the same mode the search asks for. Without one, the
    // nearest usable car in that mode is taken.
    if (car) {
        car->SetMode(1);
    } else if (CEnvironment* world = GetCurrentWorld()) {
        float best = 100000.0f;
        for (int32_t i = 0; i < world->Cars().GetHighWater(); ++i) {
            CCar* c = dynamic_cast<CCar*>(world->Cars().At(i));
            if (!c || c->m_iMode != 1 || !usable(c))
                continue;
            const float dx = m_fPosX - c->m_fPosX, dy = m_fPosY - c->m_fPosY;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < best) {
                // The handle moves along with the car, since it is used for boarding and returned
                // to the caller.
                best = d;
                car = c;
                carHandle = world->Cars().Slot(i);
            }
        }
    }
    if (!car)
        return nullptr;
    // A car handed in may have no free seat. Its handle is still returned then, so a result that
    // is not null does not prove that boarding was queued.
    if (usable(car)) {
        ClearActions();
        QueueBoarding(*this, carHandle, true);
    }
    const CPersonType* type = GetPersonType();
    if (type && type->m_pGoUp) {
        // A person in the use animation, or on the way down, has to stand up first. On the way
        // down, the frames still left are passed on: 10 frames at frame 3 give 7.
        if (m_pActAnim && m_pActAnim == type->m_pUse)
            AddAction(2, kActStandUp, ActionArgs().Int(0));
        else if (m_pActAnim && m_pActAnim == type->m_pGoDown && HasGraphic(m_pActAnim, m_cActDir))
            AddAction(2, kActStandUp,
                      ActionArgs().Int(GetGraphicFrameCount((*m_pActAnim)[static_cast<size_t>(m_cActDir)]) - m_iFrame));
    }
    return carHandle;
}

// ---- savegame ----

bool CGangster::SaveState(Platform::BinaryWriter& out) {
    // The base state comes first and the actions last. LoadState reads in the same order, so a
    // field added to one must be added to the other at the same place.
    if (!CPerson::SaveState(out))
        return false;
    out.I32(m_iHomeX);
    out.I32(m_iHomeY);
    out.I32(m_iHomeDir);
    out.U8(m_bArmedAtStart);
    out.U8(m_bAttacked);
    // The stored length includes the closing zero byte, so an empty custom text has length 1 and 0
    // is left to mean the default text.
    if (m_bHasWarningText) {
        out.I32(static_cast<int32_t>(m_pszWarningText.size()) + 1);
        out.Bytes(m_pszWarningText.c_str(), m_pszWarningText.size() + 1);
    } else {
        out.I32(0);
    }
    SaveActions(out);
    return true;
}

bool CGangster::LoadState(Platform::BinaryReader& in) {
    if (!CPerson::LoadState(in))
        return false;
    m_iHomeX = in.I32();
    m_iHomeY = in.I32();
    m_iHomeDir = in.I32();
    m_bArmedAtStart = in.U8();
    m_bAttacked = in.U8();
    std::string text;
    int32_t length = 0;
    // A text that cannot be read ends the load before the actions; the fields read so far keep
    // their new values.
    if (!in.CountedString(text, kWarningTextMax, &length))
        return false;
    // The flag is set from the length and not from the text, which keeps an empty custom text
    // apart from the default.
    m_bHasWarningText = length > 0;
    m_pszWarningText = text;
    return LoadActions(in);
}
