#include "Mission/Mission09.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Mission/MissionHelpers.h"
#include "Platform/Text.h"
#include "Units/Car/Car.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cmath>

CMission09::CMission09() { m_iMissionNumber = 9; }

void CMission09::OnPollerPlaced(CBaseObject** bollard) { (void)bollard; }

namespace {
constexpr int32_t kGondolaShearsMs = 2000;
// Each side of the hole, facing along it.
constexpr int32_t kHoleSides[] = {2, 6, 10, 14};
constexpr int32_t kMooringSide = 6;
constexpr int32_t kMooringFacing = 14;
} // namespace

int32_t CMission09::FindNearestRope(int32_t x, int32_t y) const {
    int32_t best = -1;
    int64_t bestDistance = 9999999;
    for (int32_t i = 0; i < std::clamp(m_iRopeCount, 0, kMaxRopes); ++i) {
        const CBaseObject* rope = m_Ropes[i].Object();
        if (!rope)
            continue;
        const int64_t dx = IntX(*rope) - x, dy = IntY(*rope) - y;
        const int64_t d = static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        if (d < bestDistance)
            best = i, bestDistance = d;
    }
    return best;
}

int32_t CMission09::FindHole(CBaseObject** target) const {
    const CBaseObject* t = target ? *target : nullptr;
    for (int32_t i = 0; t && i < std::clamp(m_iHoleCount, 0, kMaxHoles); ++i)
        if (m_Holes[i].Object() == t)
            return i;
    return -1;
}

bool CMission09::CanUnloadPoller(CBaseObject** target, CBaseObject** unit) const {
    const CBaseObject* t = target ? *target : nullptr;
    const CCar* loader = AsCar(unit ? *unit : nullptr);
    const CBaseObject* load = loader ? loader->m_hCarried.Object() : nullptr;
    return t && t->m_iKind == kKindObject && FindHole(target) >= 0 && load &&
           Platform::EqualsNoCase(load->GetName(), "poller");
}

bool CMission09::UnloadPoller(CBaseObject** unitHandle, CBaseObject** target) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !target || !*target)
        return false;
    ActionArgs nearest, unload;
    nearest.Int(4);
    unload.Handle(target);
    for (int32_t d : kHoleSides) {
        int32_t x = 0, y = 0;
        unit->GetPointBesideObject(target, d, &x, &y);
        nearest.Double(x).Double(y).Int(d);
        unload.Int(x).Int(y).Int(d);
    }
    nearest.Int(0);
    unit->ClearActions();
    unit->AddAction(0, kActGoNearest, nearest);
    unit->AddAction(4, kActM09UnloadPoller, unload);
    return true;
}

bool CMission09::CanKnotRope(CBaseObject** target) const {
    const CBaseObject* t = target ? *target : nullptr;
    return t && Platform::EqualsNoCase(t->GetName(), "deadpoller") && FindNearestRope(IntX(*t), IntY(*t)) >= 0;
}

// The unit walks to the rope and ties it to the bollard.
bool CMission09::KnotRope(CBaseObject** target, CBaseObject** unitHandle) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    const CBaseObject* t = target ? *target : nullptr;
    if (!unit || !t)
        return false;
    const int32_t r = FindNearestRope(IntX(*t), IntY(*t));
    if (r < 0)
        return false;
    const CBaseObject& rope = *m_Ropes[r].Object();
    const int32_t x = IntX(rope), y = IntY(rope);
    unit->ClearActions();
    unit->QueueMoveTo(4, static_cast<float>(x), static_cast<float>(y), -1);
    unit->AddAction(4, kActTurnToObject, ActionArgs().Handle(target));
    unit->AddAction(4, kActUseObject, ActionArgs().Handle(target).Int(1).Int(x).Int(y).Int(-1));
    return true;
}

bool CMission09::OpenGondel(CBaseObject** unitHandle, CBaseObject** target) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !m_pGondolaPoint)
        return false;
    const CWaitPoint& wp = *m_pGondolaPoint;
    unit->ClearActions();
    QueueWalkToWaitPoint(*unit, wp);
    unit->AddAction(
        4, kActUseShears,
        ActionArgs().Handle(target).Int(kGondolaShearsMs).Int(1).Int(wp.m_iX).Int(wp.m_iY).Int(wp.m_iTurnDirection));
    return true;
}

bool CMission09::CanLoosenRope(CBaseObject** target) const {
    const CBaseObject* t = target ? *target : nullptr;
    if (!t || t->m_iKind != kKindObject || m_iPhase != 1)
        return false;
    return (m_hSmallA.Object() == t && !m_bRopeALoosened) || (m_hSmallB.Object() == t && !m_bRopeBLoosened);
}

bool CMission09::LoosenRope(CBaseObject** unitHandle, CBaseObject** target) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !target || !*target)
        return false;
    int32_t x = 0, y = 0;
    unit->GetPointBesideObject(target, kMooringSide, &x, &y);
    unit->ClearActions();
    unit->QueueMoveTo(4, static_cast<float>(x), static_cast<float>(y), -1);
    unit->QueueTurnAt(4, static_cast<float>(x), static_cast<float>(y), kMooringFacing, 1);
    unit->AddAction(4, kActTurnToObject, ActionArgs().Handle(target));
    unit->AddAction(4, kActUseObject, ActionArgs().Handle(target).Int(1).Int(x).Int(y).Int(-1));
    return true;
}
