// The fire fighting actions: water jets, the hand extinguisher, hoses and the arsonist.
#include "Action/Actions/FireActions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/UnitPose.h"
#include "Base/BankSprite.h"
#include "Base/ConsoleOut.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Platform/Stream.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Fire.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/WaterStream.h"
#include "World/Environment/Environment.h"
#include "World/Material.h"

using namespace unitpose;

namespace {
// Fights and starts fires by handing heat to a target through ReceiveHeat, where a negative amount
// cools. The water jet action collects aim points in Start; each Update then tests the target,
// turns the unit one sector or, once it faces the target, lets Spray move the aim, keep the jet up
// to date and cool the target and its neighbours. The jet is held by both the action and its unit,
// so either may find that the other has dropped it. The hand extinguisher and the arsonist work
// from given standing points. Plugging a hose keeps a count in an action on the hydrant, and the
// person remembers that hydrant so that the hose can be released later.
constexpr int32_t kPersonNozzleHeight = 20;
constexpr int32_t kCannonSlack = 50;
constexpr int32_t kMoveSlack = 5;
// The way the aim moves along its path in one call of Sweep, in the units of the aim points.
constexpr float kSweepStep = 0.8f;
constexpr int32_t kNeighbourRadius = 200;
constexpr int32_t kCarCooling = -20000;
constexpr int32_t kPlugRange = 30;
constexpr int32_t kHandSlack = 5;

// The id is checked before the handle is followed, so a target that has gone comes back as null.
CBaseObject* Valid(CBaseObject** handle, int32_t id) { return IsHandleValid(handle, id) ? *handle : nullptr; }

// The first frame of the picture a house or object shows now; null without one.
const CBankFrame* FirstFrameOf(const CBaseObject& target) {
    CBankSprite* picture = nullptr;
    if (const CHouse* house = AsHouse(const_cast<CBaseObject*>(&target)))
        picture = house->m_pPicture;
    else if (const CObject* thing = AsThing(const_cast<CBaseObject*>(&target)))
        picture = thing->m_pPicture;
    // The first frame is used, not the running one, so the size WaterAmount works with does not
    // change while the picture animates.
    return picture ? picture->GetFrame(0) : nullptr;
}

// The frame a house or object shows now; null without one.
const CBankFrame* CurrentFrameOf(CBaseObject& target) {
    if (CHouse* house = AsHouse(&target))
        return house->m_pPicture ? house->m_pPicture->GetFrame(house->m_iFrame) : nullptr;
    if (CObject* thing = AsThing(&target))
        return thing->m_pPicture ? thing->m_pPicture->GetFrame(thing->m_iFrame) : nullptr;
    return nullptr;
}

const CPersonType* OwnPersonType(const CBaseObject* owner) { return PersonTypeOf(owner); }
} // namespace

KV2_REGISTER_ACTION(kActExtinguish, CAction_Extinguish);
KV2_REGISTER_ACTION(kActSmallExtinguish, CAction_SmallExtinguish);
KV2_REGISTER_ACTION(kActPlugHose, CAction_PlugHose);
KV2_REGISTER_ACTION(kActHoseConnected, CAction_HoseConnected);
KV2_REGISTER_ACTION(kActMB2SetOnFire, CAction_MB2_SetOnFire);

// ---- 30 ----

CAction_Extinguish::CAction_Extinguish(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    m_bCooling = args.Byte();
    if (CBaseObject* target = Valid(m_hTarget, m_iTargetId)) {
        m_iTargetX = IntX(*target);
        m_iTargetY = IntY(*target);
    }
}

CAction_Extinguish::~CAction_Extinguish() { RemoveJet(); }

void CAction_Extinguish::RemoveJet() {
    // The destructor calls this too, perhaps after Update has already done so. Both pointers are
    // cleared before the checks below, so a second call finds nothing to do.
    if (!m_pJet)
        return;
    CWaterStream* jet = m_pJet;
    CEnvironment* world = m_pJetWorld;
    m_pJet = nullptr;
    m_pJetWorld = nullptr;
    // A world being emptied deletes the jets itself; a jet of a world that is gone, or
    // whose owner is being destroyed (its own destructor deleted the jet), is forgotten.
    if (!world || world->m_bClearing || GetWorldOf(m_ppOwner) != world)
        return;
    // A unit that no longer shows the jet has deleted it (a type change does).
    auto* unit = dynamic_cast<CMovedObject*>(GetOwner());
    if (!unit || unit->m_pWaterJet != jet)
        return;
    // The unit lets go of the jet before it is deleted, so it is not left holding a dead pointer.
    unit->m_pWaterJet = nullptr;
    unit->UpdateScreenRect();
    world->DeleteWaterStream(jet);
}

int32_t CAction_Extinguish::WaterAmount(int32_t u, const CBaseObject& target) {
    // Other kinds take the full amount; houses and objects take less the larger their picture is.
    if (target.m_iKind != kKindHouse && target.m_iKind != kKindObject)
        return u;
    const CBankFrame* frame = FirstFrameOf(target);
    const int32_t size = frame ? frame->iWidth + frame->iHeight : 0;
    // A frame of 300 by 100 has size 400, so 200 units of water become 200 * 100 / 400 = 50. A
    // size of 0 would divide by zero and leaves the amount as it is.
    return size != 0 ? u * 100 / size : u;
}

int32_t CAction_Extinguish::LaunchAngle(int32_t nozzleHeight, int32_t targetHeight, float groundDistance) {
    const double a =
        std::atan2(static_cast<double>(std::abs(nozzleHeight - targetHeight)), static_cast<double>(groundDistance)) *
        180.0 / 3.14159265358979323846;
    // The slope to the target is rounded up to one of three steps. Equal heights give 0 degrees
    // and so 25; a difference of 60 over a distance of 60 gives 45 and so 50; from 50 degrees on
    // it is 75.
    return a < 25.0 ? 25 : (a < 50.0 ? 50 : 75);
}

CBaseObject* CAction_Extinguish::Test() {
    CBaseObject* target = Valid(m_hTarget, m_iTargetId);
    CBaseObject* owner = GetOwner();
    if (!target || !owner)
        return nullptr;
    // Range is tested for cars alone. It is measured to the nearest edge of the target's
    // footprint, so a big house can be reached although its centre is far off. A car type without
    // a cannon has range 0 and is left with the slack of 50.
    if (CCar* car = AsCar(owner)) {
        const CCarType* type = car->GetCarType();
        const int32_t range = type && type->m_pCannon ? type->m_pCannon->sRange : 0;
        int distance = 0;
        target->m_Footprint.FindNearestEdge(IntX(*owner), IntY(*owner), &distance);
        if (distance > range + kCannonSlack)
            return nullptr;
    }
    // Outside the tutorial a target that does not burn ends the action unless it is being cooled.
    // If a cooled target catches fire the flag is dropped, so from then on the action ends when
    // that fire is out.
    if (!IsTutorialRunning()) {
        if (target->m_iFireState == kFireNone && !m_bCooling)
            return nullptr;
        if (target->m_iFireState != kFireNone)
            m_bCooling = 0;
    }
    // Update stores the new position after each accepted move, so the slack applies to one tick: a
    // slowly moving target is followed, a jump of more than 5 on either axis ends the action.
    if (std::abs(IntX(*target) - m_iTargetX) > kMoveSlack || std::abs(IntY(*target) - m_iTargetY) > kMoveSlack)
        return nullptr;
    return target;
}

void CAction_Extinguish::AddPoint(int32_t x, int32_t y) {
    // The rest of a long flame list is left out.
    if (m_iPointCount >= kMaxAimPoints)
        return;
    m_aPoints[m_iPointCount++] = {x, y};
}

void CAction_Extinguish::AddFlames(const std::vector<CFlameRecord>& list) {
    // The handle is followed without a check, so this may run only after Test has accepted the
    // target, as in Start.
    const CBaseObject* target = *m_hTarget;
    // Flame positions are relative to the draw origin, and the aim goes to the middle of the
    // flame: origin 100, offset 20 and width 16 give 128.
    for (const CFlameRecord& flame : list)
        AddPoint(TruncToInt(target->m_fDrawX + static_cast<float>(flame.m_sX + flame.m_iWidth / 2)),
                 TruncToInt(target->m_fDrawY + static_cast<float>(flame.m_sY + flame.m_iHeight / 2)));
}

int32_t CAction_Extinguish::Start() {
    CBaseObject* target = Test();
    if (!target)
        return ActCancelled;
    m_iPointCount = 0;
    // This is the same as a person's nozzle height, so a person's jet at anything but a car leaves
    // at the lowest angle. Cars replace it below.
    m_iTargetHeight = 20;
    const int32_t x = IntX(*target), y = IntY(*target);
    if (CHouse* house = AsHouse(target)) {
        if (const CHouseType* type = house->GetHouseType()) {
            AddFlames(type->m_aFlames[0]);
            AddFlames(type->m_aFlames[1]);
        }
        // A house without flame records is swept across its position, an eighth of the current
        // frame's width to each side: a width of 160 gives 20 either way. Without a frame the
        // three points coincide.
        if (m_iPointCount == 0) {
            const CBankFrame* frame = CurrentFrameOf(*target);
            const int32_t w8 = (frame ? frame->iWidth : 0) / 8;
            AddPoint(x, y);
            AddPoint(x + w8, y);
            AddPoint(x - w8, y);
        }
    } else if (CObject* thing = AsThing(target)) {
        if (const CObjectType* type = thing->GetObjectType()) {
            AddFlames(type->m_SmallFires);
            AddFlames(type->m_BigFires);
        }
        // One or two flames are too few for a sweep, so four points around the middle of the image
        // join them. For an image of 80 by 40 they lie 10 to the side and 5 above or below.
        if (m_iPointCount <= 2) {
            const int32_t w = thing->GetImageWidth(), h = thing->GetImageHeight();
            const int32_t cx = TruncToInt(thing->m_fDrawX + static_cast<float>(w / 2));
            const int32_t cy = TruncToInt(thing->m_fDrawY + static_cast<float>(h / 2));
            AddPoint(cx - w / 8, cy - h / 8);
            AddPoint(cx + w / 8, cy - h / 8);
            AddPoint(cx + w / 8, cy + h / 8);
            AddPoint(cx - w / 8, cy + h / 8);
        }
    } else if (CCar* car = AsCar(target)) {
        AddPoint(x, y);
        m_iTargetHeight = car->GetActFrameHeight() / 2;
    } else {
        AddPoint(x, y);
    }
    // A single point is widened by points 10 off it on both axes, because Sweep holds the aim
    // still when it has fewer than two.
    if (m_iPointCount == 1) {
        const SAimPoint p = m_aPoints[0];
        AddPoint(p.x - 10, p.y - 10);
        AddPoint(p.x + 10, p.y - 10);
        AddPoint(p.x - 10, p.y + 10);
        AddPoint(p.x - 10, p.y + 10);
    }
    m_iPointIndex = 0;
    m_iAimX = m_aPoints[0].x;
    m_iAimY = m_aPoints[0].y;
    m_fProgress = 0.0f;
    return ActRunning;
}

void CAction_Extinguish::Sweep() {
    // With fewer than two points there is no path to follow, and the clamp keeps the index inside
    // the array.
    if (m_iPointCount < 2) {
        const SAimPoint& p = m_aPoints[std::clamp(m_iPointIndex, 0, kMaxAimPoints - 1)];
        m_iAimX = p.x;
        m_iAimY = p.y;
        return;
    }
    const SAimPoint& p = m_aPoints[m_iPointIndex];
    const SAimPoint& n = m_iPointIndex + 1 < m_iPointCount - 1 ? m_aPoints[m_iPointIndex + 1] : m_aPoints[0];
    float d =
        DistanceXY(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(n.x), static_cast<float>(n.y));
    // Two points may coincide; the small distance avoids a division by zero in the next step.
    if (d == 0.0f)
        d = 0.1f;
    // Progress is a fraction of the stretch between two points, so dividing by its length keeps
    // the speed even: over a length of 40 it grows by 0.8 / 40 = 0.02 a call.
    m_fProgress += kSweepStep / d;
    m_iAimX = TruncToInt(static_cast<float>(p.x) + static_cast<float>(n.x - p.x) * m_fProgress);
    m_iAimY = TruncToInt(static_cast<float>(p.y) + static_cast<float>(n.y - p.y) * m_fProgress);
    // The aim is cut to whole numbers and the progress need not land exactly on 1, so coming
    // closer than 3 counts as arriving. The next stretch then starts from zero.
    if (DistanceXY(static_cast<float>(m_iAimX), static_cast<float>(m_iAimY), static_cast<float>(n.x),
                   static_cast<float>(n.y)) < 3.0f) {
        if (++m_iPointIndex >= m_iPointCount - 1)
            m_iPointIndex = 0;
        m_fProgress = 0.0f;
    }
}

int32_t CAction_Extinguish::Update() {
    CBaseObject* target = Test();
    auto* owner = dynamic_cast<CMovedObject*>(GetOwner());
    if (!target || !owner) {
        RemoveJet();
        return ActCancelled;
    }
    // 2: the direction to the target, again whenever it has moved.
    if (m_iWantedDir == -1 || IntX(*target) != m_iTargetX || IntY(*target) != m_iTargetY) {
        m_iTargetX = IntX(*target);
        m_iTargetY = IntY(*target);
        m_iWantedDir = GetDirectionFromTo(owner->m_fPosX, owner->m_fPosY, target->m_fPosX, target->m_fPosY);
    }
    // 3: one sector a tick, no water meanwhile.
    const int32_t current = owner->GetAimDirection();
    if (current != m_iWantedDir) {
        // The turn takes the shorter way round the 16 sectors. From 14 to 2 the difference is -12,
        // which becomes 4, so it counts up through 15, 0 and 1; from 1 to 15 it is 14, more than
        // half a circle, so it counts down.
        int32_t d = m_iWantedDir - current;
        if (d < 0)
            d += 16;
        // Adding 16 before the remainder keeps a step down from 0 from going negative: -1 becomes
        // 15.
        owner->SetAimDirection(((d <= 8 ? current + 1 : current - 1) + 16) % 16);
        return ActRunning;
    }
    Spray(*owner, *target);
    return ActRunning;
}

void CAction_Extinguish::Spray(CBaseObject& ownerObject, CBaseObject& target) {
    auto& owner = static_cast<CMovedObject&>(ownerObject);
    CCar* car = AsCar(&owner);
    const CCarCannon* cannon = car && car->GetCarType() ? car->GetCarType()->m_pCannon.get() : nullptr;
    // 4: the nozzle.
    int32_t nozzleX = IntX(owner), nozzleY = IntY(owner), nozzleHeight = kPersonNozzleHeight;
    // For a car the water starts at the cannon: draw origin, plus the cannon's offset on the car,
    // plus the graphic's frame offset and the nozzle point for the aimed sector. The mask keeps
    // the sector within 0 to 15 for the nozzle table. A car without a cannon keeps the person's
    // nozzle height.
    if (car) {
        int32_t ox = 0, oy = 0, fx = 0, fy = 0;
        car->GetCannonOffset(&ox, &oy);
        const int32_t aim = car->GetAimDirection() & 15;
        if (cannon) {
            GetGraphicFrameOffset(cannon->pGraphic.get(), aim, &fx, &fy);
            fx += cannon->Nozzle[aim].x;
            fy += cannon->Nozzle[aim].y;
            nozzleHeight = cannon->sNozzleHeight;
        }
        nozzleX = TruncToInt(car->m_fDrawX + static_cast<float>(ox + fx));
        nozzleY = TruncToInt(car->m_fDrawY + static_cast<float>(oy + fy));
    }
    // 5, 6
    Sweep();
    const float ground = DistanceXY(static_cast<float>(nozzleX), static_cast<float>(nozzleY),
                                    static_cast<float>(m_iAimX), static_cast<float>(m_iAimY));
    const int32_t angle = LaunchAngle(nozzleHeight, m_iTargetHeight, ground);
    // 7: the jet; one the unit dropped meanwhile is gone.
    if (m_pJet && owner.m_pWaterJet != m_pJet) {
        m_pJet = nullptr;
        m_pJetWorld = nullptr;
    }
    // A new jet is entered in both the action and the unit; RemoveJet later compares the two to
    // see whether the jet is still there to delete. The world is kept as well, because that same
    // world has to delete it.
    if (!m_pJet) {
        CEnvironment* world = GetCurrentWorld();
        m_pJet = world ? world->CreateWaterStream() : nullptr;
        if (m_pJet) {
            m_pJetWorld = world;
            m_pJet->Init(nozzleX, nozzleY, m_iAimX, m_iAimY, nozzleHeight, m_iTargetHeight, static_cast<float>(angle));
            owner.m_pWaterJet = m_pJet;
            owner.UpdateScreenRect();
        }
    } else {
        // An existing jet is moved along instead of being made anew, so it follows the nozzle and
        // the sweeping aim.
        m_pJet->m_iStartX = nozzleX;
        m_pJet->m_iStartY = nozzleY;
        m_pJet->m_iEndX = m_iAimX;
        m_pJet->m_iEndY = m_iAimY;
        m_pJet->m_iEndHeight = m_iTargetHeight;
        m_pJet->m_fAngle = static_cast<float>(angle);
    }
    // 8, 9: the heat taken from the target.
    const int32_t u = cannon ? cannon->sWaterPower : (car ? 200 : (AsPerson(&owner) ? 10 : 200));
    const int32_t w = WaterAmount(u, target);
    // In the tutorial the target itself is not cooled here. A car in cooling mode uses the fixed
    // large amount in place of the water amount.
    if (!IsTutorialRunning())
        ReceiveHeat(target, owner.m_fPosX, owner.m_fPosY, m_bCooling && car ? kCarCooling : -w);
    // 10: the neighbours' share.
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return;
    const float tx = static_cast<float>(IntX(target)), ty = static_cast<float>(IntY(target));
    for (CBaseObject** handle : world->GetObjectsInRadius(tx, ty, static_cast<float>(kNeighbourRadius), 0)) {
        CBaseObject* other = handle ? *handle : nullptr;
        if (!other || other == &target || other == &owner)
            continue;
        // Capping the distance matters because the share is squared: at 300 it would be -0.5, and
        // its square would count as much as a neighbour at 100.
        const float d = std::min(DistanceXY(other->m_fPosX, other->m_fPosY, target.m_fPosX, target.m_fPosY),
                                 static_cast<float>(kNeighbourRadius));
        // The share falls from 1 at the target to 0 at the radius, and squaring makes it fall
        // faster. At distance 100 it is 0.5, so with 200 units of water the neighbour loses 0.25 *
        // 200 = 50.
        const double share = (kNeighbourRadius - d) * 0.005;
        const int32_t amount = static_cast<int32_t>(share * share * w);
        // Small shares are cut to zero and then left out altogether.
        if (amount != 0)
            ReceiveHeat(*other, target.m_fPosX, target.m_fPosY, -amount);
    }
}

bool CAction_Extinguish::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTarget(out, ETargetFields::KindIndexId, m_hTarget, m_iTargetId);
    // Load reads the fields back in this same order. The jet is not written; Spray makes one
    // whenever the action has none.
    const int32_t values[] = {m_iTargetX, m_iTargetY, m_iTargetHeight, m_iAimX, m_iAimY};
    SaveInts(out, values, 5);
    out.U8(m_bCooling);
    out.I32(m_iWantedDir);
    out.F32(m_fProgress);
    out.I32(m_iPointCount);
    // Just the points in use are written, so the count has to stand before them for Load to know
    // how many follow.
    for (int32_t i = 0; i < m_iPointCount; ++i) {
        out.I32(m_aPoints[i].x);
        out.I32(m_aPoints[i].y);
    }
    out.I32(m_iPointIndex);
    return true;
}

bool CAction_Extinguish::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTarget(in, ETargetFields::KindIndexId, m_hTarget, &m_iTargetId);
    int32_t values[5] = {};
    LoadInts(in, values, 5);
    m_iTargetX = values[0];
    m_iTargetY = values[1];
    m_iTargetHeight = values[2];
    m_iAimX = values[3];
    m_iAimY = values[4];
    m_bCooling = in.U8();
    m_iWantedDir = in.I32();
    m_fProgress = in.F32();
    const int32_t count = in.I32();
    // The count is checked before the loop, as a larger one would write past the end of the point
    // array.
    if (!in.Ok() || count < 0 || count > kMaxAimPoints) {
        in.Fail();
        return false;
    }
    m_iPointCount = count;
    for (int32_t i = 0; i < count; ++i) {
        m_aPoints[i].x = in.I32();
        m_aPoints[i].y = in.I32();
    }
    m_iPointIndex = in.I32();
    // Sweep uses the index directly as a subscript, so one outside the list fails the record. An
    // empty list may carry the index 0 and nothing else.
    if (in.Ok() && (m_iPointIndex < 0 || (m_iPointIndex >= count && !(count == 0 && m_iPointIndex == 0))))
        in.Fail();
    return in.Ok();
}

// ---- 63 ----

CAction_SmallExtinguish::CAction_SmallExtinguish(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    m_Points.Read(args, 4);
    if (CBaseObject* target = Valid(m_hTarget, m_iTargetId)) {
        m_iTargetX = IntX(*target);
        m_iTargetY = IntY(*target);
    }
}

CBaseObject* CAction_SmallExtinguish::Test() const {
    CBaseObject* target = Valid(m_hTarget, m_iTargetId);
    const CBaseObject* owner = GetOwner();
    // Here the target's position must match exactly, unlike the slack of the water jet: any move
    // ends the work, since the standing points belong to the old place.
    if (!target || !owner || IntX(*target) != m_iTargetX || IntY(*target) != m_iTargetY ||
        !m_Points.Holds(*owner, kHandSlack, EReach::Strict))
        return nullptr;
    return target->m_iFireState != kFireNone ? target : nullptr;
}

int32_t CAction_SmallExtinguish::Start() {
    CPerson* unit = AsPerson(GetOwner());
    // A failed test reports finished, not cancelled as the water jet does.
    if (!unit || !Test())
        return ActFinished;
    if (const CPersonType* type = OwnPersonType(unit); type && type->m_pUse)
        unit->SetAnimation(type->m_pUse);
    return ActRunning;
}

int32_t CAction_SmallExtinguish::Update() {
    if (CBaseObject* target = Test()) {
        // The stored point is the target's own: only the weight counts then.
        ReceiveHeat(*target, static_cast<float>(m_iTargetX), static_cast<float>(m_iTargetY), -1);
        return ActRunning;
    }
    if (CPerson* unit = AsPerson(GetOwner())) {
        // The pose is reset only if the person still plays the use animation, so one set by
        // something else meanwhile is left alone.
        const CPersonType* type = OwnPersonType(unit);
        if (type && IsCurrent(*unit, type->m_pUse))
            Stay(*unit);
    }
    return ActFinished;
}

bool CAction_SmallExtinguish::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveLoaderRecord(out, m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY, m_Points);
    return true;
}

bool CAction_SmallExtinguish::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadLoaderRecord(in, m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY, m_Points);
    return in.Ok();
}

// ---- 96 and 129 ----

CAction_HoseConnected* HoseCounterOf(CBaseObject* hydrant) {
    // Only the front action is looked at. A null hydrant, or one with some other action in front,
    // gives null, and callers must be ready for that.
    return hydrant ? dynamic_cast<CAction_HoseConnected*>(hydrant->GetFrontAction()) : nullptr;
}

CAction_PlugHose::CAction_PlugHose(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
}

CBaseObject* CAction_PlugHose::Test() const {
    CBaseObject* hydrant = Valid(m_hTarget, m_iTargetId);
    const CBaseObject* owner = GetOwner();
    if (!hydrant || !owner)
        return nullptr;
    const float d = DistanceXY(static_cast<float>(IntX(*owner)), static_cast<float>(IntY(*owner)),
                               static_cast<float>(IntX(*hydrant)), static_cast<float>(IntY(*hydrant)));
    // The distance is a straight line, and exactly 30 still counts as in range.
    if (d > static_cast<float>(kPlugRange)) {
        ConsolePrint("CAction_PlugHose cleared: out of range");
        return nullptr;
    }
    const int32_t direction = owner->GetDirection();
    // Four directions are accepted, four sectors apart, which is a quarter turn in a circle of 16.
    if (direction != 2 && direction != 6 && direction != 10 && direction != 14) {
        ConsolePrint("CAction_PlugHose cleared: wrong direction %i", direction);
        return nullptr;
    }
    return hydrant;
}

int32_t CAction_PlugHose::Start() { return Test() ? ActRunning : ActCancelled; }

void CAction_PlugHose::Connect(CBaseObject& hydrant) {
    // Counted once the hose is in: a plug broken off half-way leaves the count alone.
    if (CAction_HoseConnected* counter = HoseCounterOf(&hydrant))
        ++counter->m_iHoseCount;
    else
        hydrant.AddAction(0, kActHoseConnected);
    if (CPerson* unit = AsPerson(GetOwner())) {
        // The person keeps the hydrant's handle; CAction_DropEquipment uses it to find this
        // counter and take the hose off again.
        SetHandle(m_hTarget, unit->m_hHoseStart, unit->m_iHoseStartId);
        Stay(*unit);
    }
}

int32_t CAction_PlugHose::Update() {
    CBaseObject* hydrant = Test();
    CPerson* unit = AsPerson(GetOwner());
    if (!hydrant || !unit)
        return ActCancelled;
    // This runs on each tick, but once the type has changed it no longer has a row in the table.
    // The type is read afterwards, so that the use animation is the one of the person with the
    // plugged hose.
    SwapType(*unit, {{"FirefighterCarryHose", "FirefighterHose"}, {"Firefighter2CarryHose", "Firefighter2Hose"}});
    const CPersonType* type = OwnPersonType(unit);
    // Without a use animation there is no frame to wait for, so the hose is connected at once.
    if (!type || !type->m_pUse) {
        Connect(*hydrant);
        return ActFinished;
    }
    // Set only when it is not already running; setting it on each tick could hold it at its start,
    // and the last frame would not be reached.
    if (!IsCurrent(*unit, type->m_pUse))
        unit->SetAnimation(type->m_pUse);
    if (unit->m_iFrame + 1 != FrameCount(*unit, type->m_pUse))
        return ActRunning;
    Connect(*hydrant);
    return ActFinished;
}

int32_t CAction_HoseConnected::Start() {
    // On a hydrant this does nothing; the owner is put into the standing pose only if it is a
    // person who is not injured.
    if (CPerson* person = AsPerson(GetOwner()); person && !person->IsInjured())
        Stay(*person);
    return ActRunning;
}

bool CAction_HoseConnected::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.I32(m_iHoseCount);
    return true;
}

bool CAction_HoseConnected::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iHoseCount = in.I32();
    return in.Ok();
}

// ---- 51 ----

CAction_MB2_SetOnFire::CAction_MB2_SetOnFire(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    // The number of points is itself an argument and is taken just after the target, before the
    // points are read.
    m_Points.Read(args, args.Int());
}

bool CAction_MB2_SetOnFire::Test() const {
    const CBaseObject* owner = GetOwner();
    return owner && Valid(m_hTarget, m_iTargetId) && m_Points.Holds(*owner, kHandSlack, EReach::Strict);
}

int32_t CAction_MB2_SetOnFire::Start() {
    CPerson* unit = AsPerson(GetOwner());
    if (!unit || !Test())
        return ActFinished;
    const CPersonType* type = OwnPersonType(unit);
    if (type && type->m_pUse) {
        unit->SetAnimation(type->m_pUse);
        // The animation starts from its first frame, because Update takes the last frame as the
        // sign that the fire is laid.
        unit->m_iFrame = 0;
    } else {
        Stay(*unit);
    }
    return ActRunning;
}

int32_t CAction_MB2_SetOnFire::Update() {
    CPerson* unit = AsPerson(GetOwner());
    if (!unit)
        return ActFinished;
    const CPersonType* type = OwnPersonType(unit);
    const bool using_ = type && IsCurrent(*unit, type->m_pUse);
    // A target that is gone, or a person who has left the standing points, ends the action before
    // any heat is given.
    if (!Test()) {
        if (using_)
            Stay(*unit);
        return ActFinished;
    }
    if (using_ && unit->m_iFrame < LastFrame(*unit))
        return ActRunning;
    // Past this line the use animation has reached its end, or the person is standing, as when the
    // type has no use animation. During some other animation the action waits.
    if (!using_ && !(type && IsCurrent(*unit, type->m_pStand)))
        return ActRunning;
    Stay(*unit);
    CBaseObject* target = *m_hTarget;
    const CMaterial* material = target->m_pType ? target->m_pType->m_pMaterial : nullptr;
    if (!material)
        return ActFinished;
    // Heat depends on the kind of target. For an object or house with ignition heat 300 and
    // cooling 50 it is 300 + 50 + 100 = 450, which is 100 above the two together; a car gets twice
    // its material's energy. Other kinds stay at 0 and receive nothing.
    int32_t heat = 0;
    if (target->m_iKind == kKindObject || target->m_iKind == kKindHouse)
        heat = material->m_iIgnitionHeat + material->m_iCooling + 100;
    else if (target->m_iKind == kKindCar)
        heat = 2 * material->m_iEnergy;
    if (heat != 0)
        ReceiveHeat(*target, unit->m_fPosX, unit->m_fPosY, heat);
    return ActFinished;
}
