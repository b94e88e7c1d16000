// CPerson: the tick (role behaviour, flight, path walking, animals, the rescue dog's search).
#include "Units/Person/Person.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Movement/MoverFacts.h"
#include "Platform/Random.h"
#include "Shell/Shell.h"
#include "Units/Object/Object.h"
#include "Units/Person/PersonServices.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/GazerTarget.h"
#include "World/Path.h"

#include <algorithm>
#include <cmath>
#include <strings.h>
#include <typeinfo>

namespace {

// The birds of the program flap and glide together.
struct SBirdState {
    int32_t phase = 0; // 0 flapping, 1 gliding
    // In phase 0 it falls when a bird's animation comes round to frame 0, in phase 1 at each
    // bird's call, so several birds use it up faster.
    int32_t counter = 5;
    // Set once frame 0 has been counted, so a frame 0 that lasts several ticks lowers the counter
    // only once.
    uint8_t latch = 0;
};
SBirdState g_Bird;

bool NamedIgnoringCase(const CBaseObject* object, const char* name) { return strcasecmp(object->GetName(), name) == 0; }

// The positions are cut to whole pixels first and the root is cut again: from (0, 0) to (3.9, 4.9)
// counts as 3 and 4, giving 5. The 64-bit differences keep the squares from overflowing.
int32_t IntDistance(const CBaseObject& a, const CBaseObject& b) {
    const int64_t dx = TruncToInt(a.m_fPosX) - TruncToInt(b.m_fPosX);
    const int64_t dy = TruncToInt(a.m_fPosY) - TruncToInt(b.m_fPosY);
    return static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

} // namespace

void ResetBirdState() { g_Bird = SBirdState{}; }

void CPerson::Update() { UpdatePerson(); }

// True means the tick is done; false comes before anything is written, so Update can still run in
// full. A new branch in UpdatePerson that changes a person needs a matching test here, or persons
// at rest will miss it.
bool CPerson::TickQuietly() {
    // A well person standing still without a round, a task or a push: Update would only
    // write the values below and the queue would change nothing, so only the
    // animation runs (which draws the same random numbers and deletes nothing). Each test
    // stands for a branch of Update that would change something.
    if (typeid(*this) != typeid(CPerson) || !QueueHoldsStill() || HasPushes() || m_bInjured || m_cContamination != 0 ||
        m_iEnergy <= 0)
        return false;
    // The roles refused here have behaviour of their own in UpdatePerson, which may queue actions
    // or take energy even from a person standing still.
    switch (m_iRole) {
    case kRoleOnlooker:
    case kRoleWalker:
    case kRoleAnimal:
    case kRoleInWater:
        return false;
    case kRolePlayer:
        if (m_bDogSearch)
            return false;
        break;
    default:
        break;
    }
    // Without a push the heat is 0: a type that burns below that hurts every tick.
    const auto* type = static_cast<const CPersonType*>(m_pType);
    if (type && type->m_iTypeParamB < 0)
        return false;
    m_bHealthEnded = false;
    if (!m_bInvulnerable) {
        m_iMedicalState = 0;
        m_bHeartMonitor = 0;
    }
    Animate();
    return true;
}

void CPerson::UpdatePerson() {
    m_bHealthEnded = false;
    const CPersonType* type = GetPersonType();
    // A person in a lead, on either end, does not follow its role's behaviour; the health and
    // contamination steps below still run for it.
    if (!GetLeader() && !GetLed()) {
        switch (m_iRole) {
        case kRoleOnlooker:
            StayInArea();
            break;
        case kRoleWalker:
            FollowPath(true);
            break;
        case kRoleAnimal:
            if (type && type->m_pName.find("Bird - ") != std::string::npos) {
                // Birds end their tick here, before contamination and health, so the pushes have
                // to be cleared on this way out too.
                UpdateBird();
                ClearEscapeVectors();
                return;
            }
            // Runs before the animal's own behaviour. Graze and UpdateChimpanzee do nothing while
            // actions are queued, so path moves hold them back, while UpdateShark may throw those
            // moves away for an attack.
            FollowPath(true);
            if (!m_bInjured) {
                switch (GetTypeNumber()) {
                case kPtCaveBear:
                    UpdateCaveBear();
                    break;
                case kPtChimpanzee:
                    UpdateChimpanzee();
                    break;
                case kPtCow:
                    UpdateCow();
                    break;
                case kPtHorse:
                    UpdateHorse();
                    break;
                case kPtShark:
                    UpdateShark();
                    break;
                case kPtSheep:
                    UpdateSheep();
                    break;
                default:
                    break;
                }
            }
            break;
        case kRoleInWater:
            UpdateDrowning();
            break;
        default:
            break;
        }
    }
    // Stands outside the lead test above, so a dog that is being led searches as well.
    if (m_iRole == kRolePlayer && m_bDogSearch)
        UpdateDogSearch();
    if (m_cContamination != 0)
        UpdateContamination();
    if (!m_bInvulnerable) {
        HealthStep();
        // When HealthStep has ended the tick, the medical state stays as that step left it, and
        // the heart monitor test below works with that value.
        if (!m_bHealthEnded) {
            m_iMedicalState = MedicalStateFor(m_bInjured != 0, m_iEnergy);
            UpdateCries();
        }
        // A critical patient or one to revive keeps the heart monitor until he is well.
        if (m_iMedicalState >= 4)
            m_bHeartMonitor = 1;
        else if (!m_bInjured)
            m_bHeartMonitor = 0;
    }
    // Pushes count for one tick, also after a health event that ended the tick.
    ClearEscapeVectors();
}

// ---- flight ----

void CPerson::FlightStep() {
    const int32_t mission = GetCurrentMissionNumber();
    // From slot 5 down to 1, and the first push that applies ends the method, so the higher slot
    // wins and one call handles at most one push.
    for (int32_t slot = 5; slot >= 1; --slot) {
        const SEscapeVector& v = m_aEscape[slot];
        if ((v.x == 0.0f && v.y == 0.0f) || m_iRole == kRolePlayer || GetLeader() || v.weight < 0)
            continue;
        if (mission == 9 && NamedIgnoringCase(this, "crew") && (slot == 1 || slot == 3))
            continue;
        if (mission == 11 && NamedIgnoringCase(this, "shocked") && (slot == 1 || slot == 5))
            continue;
        if (m_iRole == kRoleHostile && slot == 3)
            continue;
        // In mission 9 such a walker gives up its round for good: as a civilian without a first
        // path it no longer gets FollowPath from the tick.
        if (mission == 9 && m_iRole == kRoleWalker && slot == 1) {
            m_iRole = kRoleCivilian;
            m_iPath = -1;
        }
        int32_t heading = static_cast<int32_t>(GetEscapeAngle(slot));
        // Brings a negative angle into the positive range: -90 becomes 270.
        if (heading < 0)
            heading += 360;
        CAction* front = GetFrontAction();
        if (front && front->m_iNumber == kActFlee) {
            int32_t oldHeading = 0, oldSlot = -1;
            // Only a flee that came from the same slot gets a new heading. One from another slot
            // runs on unchanged, and no second flee is queued behind it.
            if (g_PersonServices.readFlee && g_PersonServices.readFlee(front, &oldHeading, &oldSlot) &&
                oldSlot == slot) {
                int32_t renewed = oldHeading;
                if (oldHeading != heading) {
                    const int32_t sum = oldHeading + heading;
                    // The mean of both headings, 80 and 100 giving 90. A sum of exactly 360 is set
                    // apart: 10 and 350 would average to 180, the opposite way, so the old heading
                    // turns by 90 to 100. With 300 and 60 that makes 390, brought back to 30
                    // below.
                    renewed = sum == 360 ? oldHeading + 90 : sum / 2;
                    if (renewed > 360)
                        renewed -= 360;
                }
                if (g_PersonServices.renewFlee)
                    g_PersonServices.renewFlee(front, renewed, 8);
            }
        } else {
            AddAction(0, kActFlee, ActionArgs().Int(heading).Int(slot));
        }
        // Looks at slot 1 whichever slot was handled. The wait is 10000 to 14999, and the test of
        // the last action keeps waits from piling up tick after tick.
        if (m_aEscape[1].weight > 0 && GetLastActionNumber() != kActWait)
            AddAction(4, kActWait, ActionArgs().Int(10000 + Platform::Rand() % 5000));
        return;
    }
}

// ---- path walking ----

void CPerson::FollowPath(bool waitFirst) {
    if (m_bInjured || m_bDying || m_iLayer == 1)
        return;
    CPath* path = GetActivePath();
    if (!path || path->m_Points.empty())
        return;
    // References, so that the steps below change the point and state of the active path and leave
    // the other path where it was.
    int32_t& point = m_bAlarmed ? m_iPath2Point : m_iPathPoint;
    int32_t& state = m_bAlarmed ? m_iPath2State : m_iPathState;
    const int32_t count = static_cast<int32_t>(path->m_Points.size());
    const int32_t last = count - 1;
    // A point from a record or of a shorter path starts the path again.
    if (point < 0 || point > last)
        point = 0;
    auto goTo = [&](int32_t mode) {
        const SPoint16 p = path->m_Points[static_cast<size_t>(point)];
        QueueMoveTo(mode, p.x, p.y, -1);
    };

    if (GetActionCount() > 0) {
        // The idle action queued at the end of this method marks the arrival: once it is current,
        // the next point is due. Any other action is left to finish first.
        if (GetActionNumber() == kActIdle && NextPathPoint(path))
            goTo(0);
        return;
    }
    ClearActions();
    // A person in a house comes out before walking on; the path is then handled in this same call.
    if (m_iLayer == 2 && GetHouse())
        LeaveHouse();
    // A restart runs through in one call: state 2 picks the point and becomes 1, and the block
    // below turns 1 into 0 and queues the move.
    if (state == 2) {
        TakeNearestPathPoint(path);
        state = 1;
    }
    if (state == 1) {
        state = 0;
        goTo(4);
        return;
    }
    const SPoint16 p = path->m_Points[static_cast<size_t>(point)];
    // Compared in whole pixels. This is how arrival shows after a move queued without an idle
    // action behind it: the queue is empty and the person stands on the point.
    if (TruncToInt(m_fPosX) == p.x && TruncToInt(m_fPosY) == p.y) {
        if (NextPathPoint(path))
            goTo(4);
        return;
    }
    // Reached with an empty queue away from the point, for instance after something has moved the
    // person off its path. The wait comes before the return when asked for.
    if (waitFirst)
        AddAction(4, kActWait, ActionArgs().Int(3000));
    goTo(4);
    AddAction(4, kActIdle);
}

void CPerson::TakeNearestPathPoint(CPath* path) {
    if (!path || path->m_Points.empty())
        return;
    int32_t& point = m_bAlarmed ? m_iPath2Point : m_iPathPoint;
    const int32_t forward = m_bAlarmed ? m_iPath2Forward : m_iPathForward;
    const int32_t count = static_cast<int32_t>(path->m_Points.size());
    const int32_t last = count - 1;
    // The points are joined into a ring to search for the nearest edge, so the edge from the last
    // point back to the first takes part even for an open path.
    CFloorPolygon ring;
    for (int32_t i = 0; i < count; ++i)
        ring.InsertVertex(i, path->m_Points[static_cast<size_t>(i)].x, path->m_Points[static_cast<size_t>(i)].y);
    point = ring.m_iCount > 0 ? ring.FindNearestEdge(TruncToInt(m_fPosX), TruncToInt(m_fPosY)) : 0;
    // Catches a search result that is no index of the path, so the steps below start from a valid
    // point.
    if (point < 0 || point > last)
        point = 0;
    // Walking forward takes the point after the edge's index, walking back the index itself: edge
    // 1 gives point 2 or point 1. On 4 points, edge 3 wraps to point 0.
    if (forward == 1)
        point = point >= last ? 0 : point + 1;
    // An open path is not joined at the end it is heading for, but at the other one. With 4 points
    // and walking forward, edge 2 gives point 3 and therefore 0.
    if (!path->m_bClosed) {
        if (forward == 1 && point == last)
            point = 0;
        else if (forward == 0 && point == 0)
            point = last;
    }
}

bool CPerson::NextPathPoint(CPath* path) {
    if (!path || path->m_Points.empty())
        return false;
    int32_t& point = m_bAlarmed ? m_iPath2Point : m_iPathPoint;
    int32_t& forward = m_bAlarmed ? m_iPath2Forward : m_iPathForward;
    const int32_t last = static_cast<int32_t>(path->m_Points.size()) - 1;
    // Called after the point and direction have changed, so a false answer withholds the caller's
    // move but does not take the step back. Without a mission the answer is yes.
    auto ask = [&] {
        if (g_pCurrentMission)
            return g_pCurrentMission->OnPathPointReached(m_ppHandle);
        return true;
    };
    // A closed path asks the mission at each point, an open one only where it turns.
    if (path->m_bClosed) {
        if (forward == 1)
            point = point >= last ? 0 : point + 1;
        else
            point = point <= 0 ? last : point - 1;
        return ask();
    }
    // An open path turns at its ends; a path of one point stays on it.
    if (forward == 1) {
        // With points 0 to 3, the step from 3 gives 4, so the person turns and heads for 2; on the
        // way back, the step from 0 turns to 1.
        if (++point > last) {
            point = std::max(last - 1, 0);
            forward = 0;
            return ask();
        }
        return true;
    }
    if (--point < 0) {
        point = std::min(1, last);
        forward = 1;
        return ask();
    }
    return true;
}

// ---- onlookers, the drowning, birds ----

void CPerson::StayInArea() {
    CEnvironment* world = GetCurrentWorld();
    // The actions queued below fill the queue, so an onlooker on its way is not sent again until
    // they are done.
    if (m_bInjured || m_iLayer == 1 || GetActionCount() > 0 || !world)
        return;
    const CGazerTarget* target =
        world->FindNearestGazerTarget(static_cast<float>(TruncToInt(m_fPosX)), static_cast<float>(TruncToInt(m_fPosY)));
    if (!target)
        return;
    const float gx = static_cast<float>(target->m_iX), gy = static_cast<float>(target->m_iY);
    const float r = static_cast<float>(target->m_iRadius);
    const float d = DistanceXY(m_fPosX, m_fPosY, gx, gy);
    // A radius above 10 gets 20 of slack, so small shifts at the edge start no walk: with 100, a
    // distance of 110 is still inside and 121 is not. Smaller radii are taken exactly.
    if (!(r > 10.0f ? d > r + 20.0f : d > r))
        return;
    // 3000 to 6999, so onlookers at the same target do not all set off together.
    AddAction(0, kActWait, ActionArgs().Int(3000 + Platform::Rand() % 4000));
    QueueMoveToPoint(4, gx, gy, target->m_iRadius);
    AddAction(4, kActTurnToPoint, ActionArgs().Int(target->m_iX).Int(target->m_iY));
}

void CPerson::UpdateDrowning() {
    FollowPath(true);
    // Also taken from an injured person, for whom FollowPath does nothing. From kFullHealth this
    // loss alone needs 50000 ticks to reach 0; HealthStep sees the lowered value in the same tick.
    m_iEnergy -= 20;
}

void CPerson::UpdateBird() {
    const CPersonType* type = GetPersonType();
    if (type && type->m_pGo && m_pActAnim != type->m_pGo)
        SetAnimation(type->m_pGo);
    // Queued actions steer the bird; the free flight below only fills the time without any.
    if (GetActionCount() > 0)
        return;
    const SDirectionRow& row = g_DirectionTable[m_cActDir & 15];
    // The position is moved directly by one step of the current speed, without a queued move, so
    // the bird keeps its direction.
    SetPosition(m_fPosX + m_fCurSpeed * row.fDirX, m_fPosY + m_fCurSpeed * row.fDirY, false, 0);
    if (g_Bird.phase == 1) {
        m_iPlayMode = 0;
        if (--g_Bird.counter <= 0) {
            g_Bird.phase = 0;
            // The next flapping phase lasts 3 to 7 wingbeats, shared by all birds.
            g_Bird.counter = 3 + Platform::Rand() % 5;
        }
        return;
    }
    m_iPlayMode = 1;
    // Any other frame releases the latch, so the next return to frame 0 counts as a new beat.
    if (m_iFrame != 0) {
        g_Bird.latch = 0;
        return;
    }
    if (!g_Bird.latch) {
        g_Bird.latch = 1;
        if (--g_Bird.counter <= 0) {
            g_Bird.phase = 1;
            // 20 to 39 calls of gliding.
            g_Bird.counter = 20 + Platform::Rand() % 20;
        }
    }
}

// ---- animals ----

namespace {

// The first person around the animal that it may attack.
CPerson* FindVictim(CPerson& animal, float radius, bool inWaterOnly) {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return nullptr;
    for (CBaseObject** handle : world->GetObjectsInRadius(animal.m_fPosX, animal.m_fPosY, radius, animal.m_iLayer)) {
        CPerson* p = handle ? dynamic_cast<CPerson*>(*handle) : nullptr;
        if (!p || p == &animal || p->m_bInjured || p->m_iLayer != animal.m_iLayer)
            continue;
        // With inWaterOnly just persons of the in-water role count; otherwise anyone but animals,
        // player units included. The search order decides, not the distance.
        if (inWaterOnly ? p->m_iRole == kRoleInWater : p->m_iRole != kRoleAnimal)
            return p;
    }
    return nullptr;
}

// Empties the animal's queue first, so a path move or wait under way is lost. The attack follows
// once the animal has come within the given distance.
void Attack(CPerson& animal, CPerson& victim, int32_t within) {
    animal.ClearActions();
    animal.QueueMoveToObject(4, victim.m_ppHandle, within);
    animal.AddAction(4, kActAttack, ActionArgs().Handle(victim.m_ppHandle));
}

void Graze(CPerson& animal, int32_t reach) {
    if (animal.GetActionCount() > 0)
        return;
    // About half the calls add a short stroll, in direction 0 to 14 and less than reach long: 0 to
    // 49 for the cow. reach must be above 0 for the modulo.
    if (Platform::Rand() % 32 % 2 == 1) {
        const int32_t d = Platform::Rand() % 15;
        const int32_t s = Platform::Rand() % reach;
        const SDirectionRow& row = g_DirectionTable[d];
        animal.QueueStraightMove3(4, animal.m_fPosX + static_cast<float>(s) * row.fDirX,
                                  animal.m_fPosY + static_cast<float>(s) * row.fDirY);
    }
    // Queued with or without a stroll, which leaves the queue filled and lets the animal rest
    // 10000 to 19999 before the next draw.
    animal.AddAction(4, kActWait, ActionArgs().Int(10000 + Platform::Rand() % 10000));
}

} // namespace

void CPerson::UpdateCaveBear() {
    const CAction* front = GetFrontAction();
    // A bear that is moving, along its path included, or already attacking looks for no victim;
    // one that is waiting does.
    if (front && (front->m_bMovement || front->m_iNumber == kActAttack))
        return;
    if (CPerson* victim = FindVictim(*this, 150, false)) {
        Attack(*this, *victim, 40);
        PlayPersonSound(Platform::Rand() % 100 % 2 == 1 ? 106 : 107);
    }
}

void CPerson::UpdateCow() { Graze(*this, 50); }
void CPerson::UpdateHorse() { Graze(*this, 150); }
void CPerson::UpdateSheep() { Graze(*this, 80); }

void CPerson::UpdateShark() {
    // At least 300 ticks lie between two attacks. As m_iLastAttack starts at 0, there is none
    // before tick 300 either. An attack still at the end of the queue is not replaced.
    if (!g_pCurrentMission || GetLastActionNumber() == kActAttack || g_pCurrentMission->m_iTicks - m_iLastAttack < 300)
        return;
    if (CPerson* victim = FindVictim(*this, 300, true)) {
        Attack(*this, *victim, 40);
        m_iLastAttack = g_pCurrentMission->m_iTicks;
    }
}

void CPerson::UpdateChimpanzee() {
    CEnvironment* world = GetCurrentWorld();
    if (m_bCaught || !m_bAlarmed || m_iLayer == 1 || GetActionCount() > 0 || !world)
        return;
    const int32_t x = TruncToInt(m_fPosX), y = TruncToInt(m_fPosY);
    CBaseObject* nearestCar = nullptr;
    int32_t carDistance = 400;
    CPerson* target = nullptr;
    int32_t targetDistance = 600;
    bool closeThreat = false, threat = false;
    CBaseObject* banana = nullptr;
    const auto objects = world->GetObjectsInRect(x - 300, y - 300, x + 300, y + 300, 0);
    for (CBaseObject** handle : objects) {
        CBaseObject* o = handle ? *handle : nullptr;
        if (o && o->m_iKind == kKindCar && IntDistance(*this, *o) < carDistance) {
            carDistance = IntDistance(*this, *o);
            nearestCar = o;
        }
    }
    threat = nearestCar != nullptr;
    // A car within 400 is a threat on its own and persons are then not looked at, so target stays
    // null and closeThreat false.
    if (!threat) {
        for (CBaseObject** handle : objects) {
            CPerson* p = handle ? dynamic_cast<CPerson*>(*handle) : nullptr;
            if (!p || p->m_iRole != kRolePlayer)
                continue;
            const int32_t d = IntDistance(*this, *p);
            if (d >= 600)
                continue;
            // Below 200 is close; with m_bBanana set, anything below 400 is. So a unit at 250
            // makes the animal flee without the flag and attack with it.
            if (d < 200 || (d < 400 && m_bBanana))
                closeThreat = true;
            else if (d < 400)
                threat = true;
            if (d < targetDistance) {
                targetDistance = d;
                target = p;
            }
        }
    }
    for (CBaseObject** handle : objects) {
        CBaseObject* o = handle ? *handle : nullptr;
        if (o && o->m_iKind == kKindObject && o->m_pType && strcasecmp(o->m_pType->m_pName.c_str(), "Banana") == 0 &&
            IntDistance(*this, *o) < 600) {
            banana = o;
            break;
        }
    }
    // A banana goes before any threat: all ways through this block return, so neither attack nor
    // flight follows.
    if (banana) {
        const auto* fruit = dynamic_cast<const CObject*>(banana);
        CBaseObject** parent =
            fruit && IsHandleValid(fruit->m_ppParent, fruit->m_iParentId) ? fruit->m_ppParent : nullptr;
        if (GetCurrentMissionNumber() == 21 && parent) {
            // In state 1 the animal leaves the fruit alone and also does nothing else in this
            // tick.
            if (g_PersonServices.cageState && g_PersonServices.cageState(*parent) == 1)
                return;
            AddAction(0, kActGoToSide, ActionArgs().Handle(parent).Int(2).Int(1).Int(10));
            AddAction(4, kActM21EnterCage, ActionArgs().Handle(parent).Int(x).Int(y));
            return;
        }
        ClearActions();
        QueueMoveToObject(4, banana->m_ppHandle, 32);
        AddAction(4, kActEat, ActionArgs().Handle(banana->m_ppHandle));
        // The target is worked out now, while queueing, so after eating the animal returns to
        // where it stands at this moment.
        QueueMoveTo(4, m_fPosX, m_fPosY, -1);
        return;
    }
    auto attack = [&] {
        if (target)
            Attack(*this, *target, 20);
    };
    if (closeThreat) {
        attack();
        return;
    }
    if (!threat)
        return;
    // Not null here: a threat comes either from a car, which leaves target empty, or from a unit
    // below 400, which has also set target.
    const CBaseObject* from = target ? static_cast<CBaseObject*>(target) : nearestCar;
    float dx = m_fPosX - from->m_fPosX, dy = m_fPosY - from->m_fPosY;
    const float l = std::sqrt(dx * dx + dy * dy);
    // Standing exactly on the same spot gives no direction and would divide by zero, so a random
    // one of the 16 is taken.
    if (l == 0.0f) {
        const SDirectionRow& row = g_DirectionTable[Platform::Rand() % 16];
        dx = row.fDirX;
        dy = row.fDirY;
    } else {
        dx /= l;
        dy /= l;
    }
    const float gx = m_fPosX + 200.0f * dx, gy = m_fPosY + 200.0f * dy;
    // The flight goes 200 straight away from the threat. If that would leave the map, the animal
    // turns on the unit instead; with a car as the threat there is no target and nothing is
    // queued.
    if (gx >= 0 && gy >= 0 && gx <= static_cast<float>(world->m_iPixelWidth) &&
        gy <= static_cast<float>(world->m_iPixelHeight)) {
        ClearActions();
        QueueMoveTo(0, gx, gy, -1);
    } else {
        attack();
    }
}

// ---- the rescue dog ----

void CPerson::UpdateDogSearch() {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return;
    std::vector<CPerson*> found;
    for (CBaseObject** handle : world->GetObjectsInRadius(m_fPosX, m_fPosY, 200, 0)) {
        CPerson* p = handle ? dynamic_cast<CPerson*>(*handle) : nullptr;
        // Persons with medical state 0 are of no interest. The type test leaves out the searching
        // dog itself and other rescue dogs.
        if (!p || p->m_iMedicalState == 0 || p->GetTypeNumber() == kPtRescueDog || p->m_iLayer == 1)
            continue;
        found.push_back(p);
        if (found.size() == 60)
            break;
    }
    // m_bDogSearch stays set, so the search is repeated in the next tick until someone is found.
    if (found.empty())
        return;
    // Invisible persons come before visible ones, and the nearer first within each group: a hidden
    // one at 150 goes before a visible one at 20. Equal ones keep the search order.
    std::stable_sort(found.begin(), found.end(), [&](const CPerson* a, const CPerson* b) {
        if ((a->m_bVisible == 0) != (b->m_bVisible == 0))
            return a->m_bVisible == 0;
        return DistanceXY(m_fPosX, m_fPosY, a->m_fPosX, a->m_fPosY) <
               DistanceXY(m_fPosX, m_fPosY, b->m_fPosX, b->m_fPosY);
    });
    // The find ends the search. The flag must go, or the next tick would search again and clear
    // the queue filled below.
    m_bDogSearch = 0;
    ClearActions();
    QueueMoveToObject(4, found.front()->m_ppHandle, 50);
    AddAction(4, kActDogReport, ActionArgs().Handle(found.front()->m_ppHandle));
}
