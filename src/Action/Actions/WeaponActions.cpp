// Armed force: the line of fire, the sniper's aim, the flash grenade and the threat.
#include "Action/Actions/WeaponActions.h"
#include "Action/ShotHooks.h"

#include <cmath>
#include <cstring>

#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/PoliceActions.h"
#include "Action/Actions/UnitPose.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Mission/Mission20.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Gangster.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/Material.h"
#include "World/VObject.h"

KV2_REGISTER_ACTION(kActShoot, CAction_Shoot);
KV2_REGISTER_ACTION(kActSniperTarget, CAction_SniperTarget);
KV2_REGISTER_ACTION(kActThrowFlashGrenade, CAction_ThrowFlashGrenade);
KV2_REGISTER_ACTION(kActThreaten, CAction_Threaten);

// Hooks that other code may set. FireBullet tests the hook before calling it.
SShotHooks g_ShotHooks;

namespace {
constexpr int kPlayOnce = 3;
constexpr int kLoop = 1;
constexpr int32_t kDamageSlot = 4;
constexpr int32_t kShotSound = 6;
// In milliseconds, so 15 seconds.
constexpr int32_t kStunMs = 15000;
constexpr int32_t kFlashRadius = 300;
// One tick stands for 50 ms, so a vehicle reloads for 20 ticks. EndOfShot divides a person's shot
// interval by the same 50.
constexpr int32_t kVehicleReloadTicks = 1000 / 50;
constexpr int32_t kMissionBridges = 7;
constexpr int32_t kMissionParliament = 13;
constexpr int32_t kMissionTransporter = 20;
constexpr int32_t kMissionChase = 23;
constexpr int32_t kAttackableMode = 6;
// The 0.01 of the damage percentage as the single-precision value it is.
constexpr float kPercent = 0.01f;

int32_t MissionNumber() {
    const CBaseMission* mission = GetCurrentMission();
    // Without a mission the answer is -1, which matches none of the mission numbers above.
    return mission ? mission->m_iMissionNumber : -1;
}

CEnvironment* WorldOf(CBaseObject** owner) {
    CEnvironment* world = GetWorldOf(owner);
    return world ? world : GetCurrentWorld();
}

CBaseObject* Alive(CBaseObject** handle, int32_t id) { return IsHandleValid(handle, id) ? *handle : nullptr; }

bool IsInjuredPerson(const CBaseObject* o) {
    const CPerson* p = AsPerson(const_cast<CBaseObject*>(o));
    return p && p->IsInjured();
}

bool IsTank(const CBaseObject& o) { return o.m_iKind == kKindCar && unitpose::TypeNameIs(o, "Tank"); }
bool IsSniper(const CBaseObject& o) { return o.m_iKind == kKindPerson && unitpose::TypeNameIs(o, "Sniper"); }
bool IsPrisonMercenary(const CBaseObject& o) {
    const CPersonType* t = unitpose::PersonTypeOf(&o);
    return t && t->m_iTypeNumber == kPtMercenaryPrison;
}

// The person type's protection and the frame of its SHOOT animation at which the bullet
// leaves: the two values its file keeps for them.
int32_t Protection(const CPersonType* type) { return type ? type->m_sDamageDivisor : 0; }
int32_t ShotFrame(const CPersonType* type) { return type ? type->m_iValue7 : 0; }

// Persons and cars keep their SHOOT animation in different type classes, so both are tried. Null
// means the shooter has none, and Update then fires without waiting for a frame.
CAnimation* ShootAnimation(const CBaseObject& o) {
    if (const CPersonType* t = unitpose::PersonTypeOf(&o))
        return t->m_pShoot;
    if (const auto* t = dynamic_cast<const CCarType*>(o.m_pType))
        return t->m_pShoot;
    return nullptr;
}

// A sniper rests in USE, everyone else in STAY.
void RestPose(CMovedObject& unit) {
    const CPersonType* t = unitpose::PersonTypeOf(&unit);
    // A sniper whose type has no USE animation falls back to STAY, because Show reports false
    // then.
    if (!(IsSniper(unit) && t && unitpose::Show(unit, t->m_pUse, kLoop)))
        unitpose::Stay(unit, kLoop);
}

// The scale of a person shooter's damage percentage.
int32_t Scaled(const CPerson* shooter, int32_t damage) {
    if (!shooter)
        return damage;
    // The product is formed in double, so it cannot overflow an integer. The single-precision 0.01
    // is slightly too small: strength 50 with damage 333000 gives 166499, not 166500.
    return TruncToInt(static_cast<double>(shooter->m_iShotStrength) * damage * static_cast<double>(kPercent));
}

struct SBulletHit {
    CBaseObject** handle;
    double distance;
};

// Whether an object in the rectangle of the line of fire can stop the bullet.
bool Counts(const CBaseObject& shooter, const CBaseObject& target, const CBaseObject& o) {
    const int32_t mission = MissionNumber();
    const bool badboy = mission == kMissionBridges && target.m_pName == "badboy";
    const bool bridgeTarget = mission == kMissionBridges && (badboy || target.m_pName == "präsi");
    // Shooter and object have to be on the same layer, except when the shot is aimed at one of the
    // two named targets of the bridge mission.
    if (o.m_iLayer != shooter.m_iLayer && !bridgeTarget)
        return false;
    const CPerson* gunman = AsPerson(const_cast<CBaseObject*>(&shooter));
    switch (o.m_iKind) {
    case kKindPerson: {
        const CPerson* p = AsPerson(const_cast<CBaseObject*>(&o));
        // Bullets pass over the injured, even when one of them is the target.
        if (p->IsInjured())
            return false;
        // A vehicle has no side here: every uninjured person on its layer stops its bullet.
        if (!gunman)
            return true;
        // A gunman inside a house reaches only persons in the same house and at the same door
        // number. For a gunman outside this test does not apply.
        if (gunman->GetHouse() && (p->GetHouse() != gunman->GetHouse() || p->m_iDoor != gunman->m_iDoor))
            return false;
        // Two players or two hostiles count as one side and do not block each other, unless the
        // other one is the target. Persons of any other role always block.
        const bool sameSide = (p->m_iRole == kRolePlayer && gunman->m_iRole == kRolePlayer) ||
                              (p->m_iRole == kRoleHostile && gunman->m_iRole == kRoleHostile);
        return &o == &target || !sameSide;
    }
    case kKindCar: {
        if (!gunman)
            return true;
        // This comes before the test for the target, so with this target no car stops a gunman's
        // bullet.
        if (badboy)
            return false;
        const CCar* car = AsCar(const_cast<CBaseObject*>(&o));
        if (&o == &target)
            return true;
        // Cars of mode 2 let a player's bullet through and cars of mode 1 a hostile's; the car
        // aimed at has been accepted already.
        return !((gunman->m_iRole == kRolePlayer && car->m_iMode == 2) ||
                 (gunman->m_iRole == kRoleHostile && car->m_iMode == 1));
    }
    case kKindObject:
    case kKindVObject: {
        if (IsPrisonMercenary(shooter) || badboy)
            return false;
        // Flag 3 outweighs the sight block. FireBullet also does damage only to objects that carry
        // it.
        if (const CObject* thing = AsThing(const_cast<CBaseObject*>(&o)); thing && thing->m_abFlags[3])
            return true;
        const auto* scenery = dynamic_cast<const CVObject*>(&o);
        const int32_t sight = scenery ? scenery->m_cSightBlock : o.GetSightBlock();
        // A sight block of 0 lets every bullet through, 1 stops all shooters but the sniper, and
        // any other value stops the sniper too.
        return sight != 0 && !(sight == 1 && IsSniper(shooter));
    }
    case kKindHouse:
        return true;
    default:
        return false;
    }
}
} // namespace

// ---- 17 ----

CAction_Shoot::CAction_Shoot(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    // Mode 0 keeps firing and follows the target; mode 1 is the single shot.
    m_iMode = args.Int();
}

// A person's range comes from the person. Vehicles have 300, the tank in the parliament mission
// 400, and any other shooter has 0.
int32_t CAction_Shoot::Range() const {
    const CBaseObject* shooter = GetOwner();
    if (const CPerson* p = AsPerson(const_cast<CBaseObject*>(shooter)))
        return p->m_iAttackRange;
    if (shooter && shooter->m_iKind == kKindCar)
        return MissionNumber() == kMissionParliament && IsTank(*shooter) ? 400 : 300;
    return 0;
}

// More than a test: when the target is out of range it may also queue a pursuit for the gunman.
// True means that the present shot may go on.
bool CAction_Shoot::RangeTest() {
    CBaseObject* shooter = GetOwner();
    CBaseObject* target = Alive(m_hTarget, m_iTargetId);
    if (!shooter || !target || IsInjuredPerson(target))
        return false;
    const int32_t range = Range();
    // The distance is cut to a whole number, so 300.9 still lies within a range of 300.
    const int32_t d = TruncToInt(DistanceXY(shooter->m_fPosX, shooter->m_fPosY, target->m_fPosX, target->m_fPosY));
    if (d > range) {
        // In mode 0 the pursuit replaces this action, which ends with false. In mode 1 a pursuit
        // happens only in the chase mission, and there the shot carries on beside it.
        const bool chaseOn = MissionNumber() == kMissionChase && m_iMode == 1;
        CPerson* gunman = AsPerson(shooter);
        if (!gunman || !(chaseOn || m_iMode == 0))
            return false;
        if (!m_bChaseQueued) {
            // When the target is in a house, the gunman is first sent to the same house and door;
            // the move towards the target follows.
            if (CPerson* p = AsPerson(target); p && p->GetHouse())
                gunman->EnterHouse(p->m_hHouse, p->m_iDoor, false);
            // The move is given 80 percent of the range, for example 240 of 300, so a small step
            // by the target does not put it out of reach again at once.
            gunman->QueueMoveToObject(4, m_hTarget, TruncToInt(range * 0.8));
            // The new shot is queued behind the move and carries the same target and mode.
            gunman->AddAction(4, kActShoot, ActionArgs().Handle(m_hTarget).Int(m_iMode));
            // The single shot goes on meanwhile: the chase is queued only once.
            m_bChaseQueued = chaseOn;
        }
        return chaseOn;
    }
    const CBaseMission* mission = GetCurrentMission();
    return !(mission && mission->m_bTutorial && m_bTutorialDone);
}

int32_t CAction_Shoot::Start() {
    if (!RangeTest())
        return ActFinished;
    // An aim of -1 means that nothing has been aimed at yet, and makes the first Update work out
    // place and heading.
    m_iAim = -1;
    m_iDelay = 0;
    m_bFired = 0;
    return ActRunning;
}

int32_t CAction_Shoot::Update() {
    CMovedObject* shooter = dynamic_cast<CMovedObject*>(GetOwner());
    if (!shooter)
        return ActFinished;
    CAnimation* shoot = ShootAnimation(*shooter);
    const bool person = shooter->m_iKind == kKindPerson;
    // The target is lost or out of reach. The pose is changed only if the shooter is still in
    // SHOOT, so that an animation begun by something else is left alone.
    if (!RangeTest()) {
        if (unitpose::IsCurrent(*shooter, shoot)) {
            const CPersonType* t = unitpose::PersonTypeOf(shooter);
            if (person && IsSniper(*shooter)) {
                if (!(t && unitpose::Show(*shooter, t->m_pUse, kLoop)))
                    unitpose::Stay(*shooter, kLoop);
                // The sniper shoots lying down, so a type with a GoUp animation also gets an order
                // to stand up.
                if (t && t->m_pGoUp)
                    shooter->AddAction(3, kActStandUp, ActionArgs().Int(0));
            } else {
                unitpose::Stay(*shooter, kLoop);
            }
        }
        return ActFinished;
    }
    // RangeTest has just returned true, which it does only for a valid handle.
    const CBaseObject* target = *m_hTarget;
    const bool inShoot = unitpose::IsCurrent(*shooter, shoot);
    // The heading is worked out again when the target has moved, but not while SHOOT is running: a
    // shot under way keeps its aim.
    if (m_iAim == -1 || (!inShoot && (IntX(*target) != m_iTargetX || IntY(*target) != m_iTargetY))) {
        m_iTargetX = IntX(*target);
        m_iTargetY = IntY(*target);
        m_iAim = HeadingTowards(*shooter, target->m_fPosX, target->m_fPosY);
        if (const CMovedObjectType* type = shooter->GetMovedType(); type && shooter->m_pActAnim != type->m_pStand)
            unitpose::Stay(*shooter, kLoop);
    }
    const bool prison = IsPrisonMercenary(*shooter);
    // Persons turn one step per Update. Vehicles do not turn for a shot, so the action ends if
    // they face the wrong way. The prison mercenary fires without turning.
    if (shooter->m_cActDir != m_iAim) {
        if (!person)
            return ActFinished;
        if (!prison)
            shooter->SetDirection(OneStepTurn(shooter->m_cActDir, m_iAim));
    }
    // Turning above goes on during the reload. A delay of 20 holds back 19 calls, and the
    // twentieth gets past this line.
    if (--m_iDelay > 0)
        return ActRunning;
    m_iDelay = 0;
    if (!prison && shooter->m_cActDir != m_iAim)
        return EndOfShot();
    if (shoot && !unitpose::IsCurrent(*shooter, shoot)) {
        unitpose::Show(*shooter, shoot, kPlayOnce);
        // The frame is set back to 0, because the moment of the shot is counted in frames from the
        // start of the animation.
        shooter->m_iFrame = 0;
    }
    // The bullet leaves at the frame given by the person's type, for vehicles at frame 1.
    const int32_t shotFrame = person ? ShotFrame(unitpose::PersonTypeOf(shooter)) : 1;
    // The animation runs over several updates, and m_bFired limits it to one bullet.
    if ((shoot && shooter->m_iFrame < shotFrame) || m_bFired)
        return EndOfShot();
    // Set before firing, so the remaining frames of this shot go straight to EndOfShot.
    m_bFired = 1;
    if (!FireBullet())
        return ActFinished;
    return EndOfShot();
}

// Lets the animation play out, then chooses between reloading and ending. It follows the shooter
// without a test and so may be called only after Update has checked the owner.
int32_t CAction_Shoot::EndOfShot() {
    CMovedObject* shooter = dynamic_cast<CMovedObject*>(GetOwner());
    if (ShootAnimation(*shooter) && shooter->m_iFrame < unitpose::LastFrame(*shooter))
        return ActRunning;
    RestPose(*shooter);
    if (m_iMode == 0) {
        const CPerson* p = AsPerson(shooter);
        // The interval is in milliseconds and becomes ticks: 1000 gives 20. Clearing m_bFired
        // allows the next bullet.
        m_iDelay = p ? p->m_iShotInterval / 50 : kVehicleReloadTicks;
        m_bFired = 0;
        return ActRunning;
    }
    return m_iMode == 1 ? ActFinished : ActRunning;
}

// Sends one bullet along a straight line and applies its effect to the nearest thing that stops
// it. False means that the whole action has to end; a miss also gives true.
bool CAction_Shoot::FireBullet() {
    CBaseObject* shooter = GetOwner();
    CBaseObject* target = *m_hTarget;
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return true;
    CPerson* gunman = AsPerson(shooter);
    const int32_t mission = MissionNumber();
    const bool bigGun = IsTank(*shooter) && mission == kMissionParliament;
    int32_t spread;
    if (gunman) {
        // The spread is up to half the view angle, to either side. A view angle of 60 gives at
        // most 29 degrees.
        const int32_t half = gunman->m_iViewAngle / 2;
        spread = half > 0 ? Platform::Rand() % half : 0; // a spread of 0 or 1 aims straight
    } else {
        // Vehicles always miss by 10 degrees to one side or the other, except the tank in the
        // parliament mission, which aims exactly.
        spread = bigGun ? 0 : 10;
    }
    const double sign = Platform::Rand() % 2 == 0 ? -1.0 : 1.0;
    const float sx = shooter->m_fPosX, sy = shooter->m_fPosY;
    // The arguments of atan2 are x before y, so the angle is measured from the y axis and the end
    // point takes sine for x and cosine for y. A target straight along y gives angle 0 and the end
    // point (sx, sy + range). The factor turns degrees into radians.
    const double angle = std::atan2(target->m_fPosX - sx, target->m_fPosY - sy) + sign * spread * 0.017453292;
    const double range = Range();
    // The line runs over the full range and not just to the target, so a bullet that misses can
    // hit something behind it.
    const int32_t ex = TruncToInt(sx + range * std::sin(angle)), ey = TruncToInt(sy + range * std::cos(angle));
    const int32_t ix = TruncToInt(sx), iy = TruncToInt(sy);

    SBulletHit hits[kMaxBulletHits];
    int32_t count = 0;
    // The rectangle around the line is a coarse choice; the line may run towards smaller
    // coordinates, hence the min and max. Counts and the footprint test then sort out what is
    // really hit.
    for (CBaseObject** h :
         world->GetObjectsInRect(std::min(ix, ex), std::min(iy, ey), std::max(ix, ex), std::max(iy, ey), -1)) {
        if (count >= kMaxBulletHits)
            break; // the first 64 found
        CBaseObject* o = h ? *h : nullptr;
        // The line starts inside the shooter, who would otherwise be the nearest hit.
        if (!o || o == shooter || !Counts(*shooter, *target, *o))
            continue;
        int cx = 0, cy = 0;
        if (!IntersectSegmentPolygon(ix, iy, ex, ey, o->m_Footprint, &cx, &cy))
            continue;
        // The distance is taken to the point where the line meets the footprint, not to the middle
        // of the object, so a large house is judged by its near wall.
        hits[count++] = {h, std::hypot(static_cast<double>(cx - ix), static_cast<double>(cy - iy))};
    }
    // Sorts by distance, nearest first. Only the first entry is used below, so a bullet never goes
    // through one thing into the next.
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            if (hits[j].distance < hits[i].distance)
                std::swap(hits[i], hits[j]);
    // The shot is heard whether or not it hits.
    unitpose::PlayFor(*shooter, kShotSound);
    if (count == 0)
        return true;
    CBaseObject* hit = *hits[0].handle;
    const CBaseMission* current = GetCurrentMission();
    if (current && current->m_bTutorial && hit->m_iKind == kKindObject &&
        unitpose::TypeNameIs(*hit, "ShootingStandTarget"))
        static_cast<CObject*>(hit)->m_iFrame = 1;

    if (CPerson* p = AsPerson(hit)) {
        // The sniper and the tank's big gun put a person down at once, without regard to
        // protection or shot strength.
        if (IsSniper(*shooter) || bigGun) {
            if (!p->m_bInvulnerable)
                p->InjureCritically();
        } else {
            // Each point of protection takes away just under 60000. Protection 15 leaves a little
            // less than 300000 before scaling, and from 20 upwards nothing is left.
            int32_t damage = TruncToInt((20 - Protection(p->GetPersonType())) * 59999.99999999999);
            damage = Scaled(gunman, damage);
            // Without damage the person is neither pushed nor made to bleed.
            if (damage > 0) {
                p->AddPushVector(kDamageSlot, sx, sy, damage);
                p->AddAction(2, kActBleed, ActionArgs().Handle(shooter->m_ppHandle));
            }
        }
        // The mission is told of every hit on a person, also when it did no damage.
        if (CBaseMission* m = GetCurrentMission())
            m->OnShoot(shooter->m_ppHandle, p->m_ppHandle);
    } else if (CCar* car = AsCar(hit)) {
        if (mission == kMissionTransporter && Platform::EqualsNoCase(car->m_pName, "transporter")) {
            // The hit on the transporter goes to mission 20's own class; the shot ends either way.
            if (CMission20* m20 = GetCurrentMissionAs<CMission20>(kMissionTransporter);
                m20 && m20->IsTransporterStanding())
                m20->OnShotAt(shooter->m_ppHandle);
            return false;
        }
        // The vehicle types carry no protection value.
        int32_t damage = Scaled(gunman, 333 * 1000);
        // The big gun's damage equals all the energy the car has left, in place of the fixed
        // value.
        if (bigGun)
            damage = car->m_iEnergy;
        // The push starts from the shooter's position, as it does for persons and objects.
        if (damage > 0)
            car->AddPushVector(kDamageSlot, sx, sy, damage);
    } else if (CObject* thing = AsThing(hit); thing && thing->m_abFlags[3]) {
        const CMaterial* material = thing->m_pType ? thing->m_pType->m_pMaterial : nullptr;
        // The whole-number division comes first, so damage moves in steps of 1000: energy 7000
        // gives 2 and so 2000, and anything below 3000 gives 0 and no push.
        const int32_t damage = 1000 * ((material ? material->m_iEnergy : 0) / 3000);
        if (damage > 0)
            thing->AddPushVector(kDamageSlot, sx, sy, damage);
    }
    // The hook gets what was really hit, which need not be the target. A miss does not get this
    // far.
    if (current && current->m_bTutorial && g_ShotHooks.tutorialTargetShot)
        g_ShotHooks.tutorialTargetShot(hit->m_ppHandle);
    return true;
}

bool CAction_Shoot::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveKindTarget(out, m_hTarget, m_iTargetId);
    // The order of this list is the file format; Load takes the values apart by the same
    // positions.
    const int32_t values[] = {m_iTargetX, m_iTargetY, m_iAim, m_iMode, m_iDelay};
    SaveInts(out, values, 5);
    out.U8(m_bFired);
    return true;
}

bool CAction_Shoot::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hTarget, m_iTargetId);
    int32_t values[5] = {};
    LoadInts(in, values, 5);
    m_iTargetX = values[0];
    m_iTargetY = values[1];
    m_iAim = values[2];
    m_iMode = values[3];
    m_iDelay = values[4];
    m_bFired = in.U8();
    // A heading is 0 to 15, and -1 stands for not aimed yet. Anything else marks the record as
    // bad.
    if (m_iAim < -1 || m_iAim > 15)
        in.Fail();
    return in.Ok();
}

// ---- 59 ----

CAction_SniperTarget::CAction_SniperTarget(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    m_bKeepAiming = args.Byte();
}

namespace {
bool TargetStands(CBaseObject** handle, int32_t id) {
    CBaseObject* t = Alive(handle, id);
    return t && !IsInjuredPerson(t);
}
} // namespace

int32_t CAction_SniperTarget::Start() {
    CMovedObject* sniper = dynamic_cast<CMovedObject*>(GetOwner());
    if (!sniper || !TargetStands(m_hTarget, m_iTargetId))
        return ActCancelled;
    const CPersonType* t = unitpose::PersonTypeOf(sniper);
    // A sniper who is already in USE is down and does not go down again.
    if (t && !unitpose::IsCurrent(*sniper, t->m_pUse) && t->m_pGoDown) {
        unitpose::Show(*sniper, t->m_pGoDown, kPlayOnce);
        sniper->m_iFrame = 0;
    }
    m_fLastX = m_fLastY = 0.0f;
    // With -1 the first Update always works out the heading, so the zero coordinates above are
    // never taken for a real last place.
    m_iAim = -1;
    return ActRunning;
}

int32_t CAction_SniperTarget::Update() {
    CMovedObject* sniper = dynamic_cast<CMovedObject*>(GetOwner());
    if (!sniper)
        return ActFinished;
    const CPersonType* t = unitpose::PersonTypeOf(sniper);
    CAnimation* down = t ? t->m_pGoDown : nullptr;
    // When the target has fallen or gone, standing up is queued and told the frame to begin from.
    // A sniper still going down passes the frame reached, one already down passes the last: 7 for
    // 8 frames.
    if (!TargetStands(m_hTarget, m_iTargetId)) {
        int32_t frame = 0;
        if (unitpose::IsCurrent(*sniper, down))
            frame = sniper->m_iFrame;
        else if (down)
            frame = unitpose::FrameCount(*sniper, down) - 1;
        // Without frames in this direction the sum above gives -1, which is raised to 0.
        sniper->AddAction(3, kActStandUp, ActionArgs().Int(frame < 0 ? 0 : frame));
        return ActFinished;
    }
    // Aiming starts only when the sniper is down. IsCurrent is false for a null animation, so t is
    // certain to be set inside this block.
    if (unitpose::IsCurrent(*sniper, down)) {
        if (sniper->m_iFrame < unitpose::LastFrame(*sniper))
            return ActRunning;
        if (!unitpose::Show(*sniper, t->m_pUse, kLoop))
            unitpose::Stay(*sniper, kLoop);
    }
    const CBaseObject* target = *m_hTarget;
    // Positions are compared exactly, so even a tiny move of the target leads to a new heading.
    if (m_iAim == -1 || target->m_fPosX != m_fLastX || target->m_fPosY != m_fLastY) {
        m_iAim = HeadingTowards(*sniper, target->m_fPosX, target->m_fPosY);
        m_fLastX = target->m_fPosX;
        m_fLastY = target->m_fPosY;
    }
    if (sniper->m_cActDir != m_iAim) {
        sniper->SetDirection(OneStepTurn(sniper->m_cActDir, m_iAim));
        return ActRunning;
    }
    // With the flag set the action stays alive and keeps following the target until it falls.
    // Otherwise it ends once the sniper faces it.
    return m_bKeepAiming ? ActRunning : ActFinished;
}

bool CAction_SniperTarget::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveKindTarget(out, m_hTarget, m_iTargetId);
    out.F32(m_fLastX);
    out.F32(m_fLastY);
    out.I32(m_iAim);
    out.U8(m_bKeepAiming);
    return true;
}

bool CAction_SniperTarget::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hTarget, m_iTargetId);
    m_fLastX = in.F32();
    m_fLastY = in.F32();
    m_iAim = in.I32();
    m_bKeepAiming = in.U8();
    if (m_iAim < -1 || m_iAim > 15)
        in.Fail();
    return in.Ok();
}

// ---- 62 ----

CAction_ThrowFlashGrenade::CAction_ThrowFlashGrenade(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
}

namespace {
// A target at exactly 300 is still in range. An injured target counts as out of range, which ends
// the throw.
bool InThrowRange(const CBaseObject* thrower, CBaseObject** handle, int32_t id) {
    const CBaseObject* t = Alive(handle, id);
    return thrower && t && !IsInjuredPerson(t) &&
           DistanceXY(thrower->m_fPosX, thrower->m_fPosY, t->m_fPosX, t->m_fPosY) <= static_cast<float>(kFlashRadius);
}

// The circle lies around the thrower and not around the target, with the same radius as the range
// of the throw.
void Stun(CPerson& thrower, CEnvironment& world) {
    for (CBaseObject** h : world.GetObjectsInRadius(thrower.m_fPosX, thrower.m_fPosY, kFlashRadius, thrower.m_iLayer)) {
        CPerson* p = AsPerson(h ? *h : nullptr);
        if (!p || p == &thrower || p->IsInjured() || p->m_iLayer != thrower.m_iLayer)
            continue;
        // A thrower inside a house affects only persons in the same house and at the same door
        // number.
        if (thrower.GetHouse() && (p->GetHouse() != thrower.GetHouse() || p->m_iDoor != thrower.m_iDoor))
            continue;
        if (p->m_iRole == kRolePlayer || p->m_iRole == kRoleAnimal)
            continue;
        if (p->m_iRole == kRoleHostile) {
            // Hostiles are frozen, except those in mode 6, who are left out. Persons of the
            // remaining roles are made to wait for the same time.
            if (p->m_iMode != kAttackableMode)
                p->AddAction(2, kActFreeze, ActionArgs().Int(kStunMs));
        } else {
            p->AddAction(2, kActWait, ActionArgs().Int(kStunMs));
        }
    }
}
} // namespace

int32_t CAction_ThrowFlashGrenade::Start() {
    CMovedObject* thrower = dynamic_cast<CMovedObject*>(GetOwner());
    if (!thrower || !InThrowRange(thrower, m_hTarget, m_iTargetId))
        return ActCancelled;
    // A type without a USE animation shows nothing, and the first Update then throws at once.
    if (const CPersonType* t = unitpose::PersonTypeOf(thrower); t && t->m_pUse) {
        unitpose::Show(*thrower, t->m_pUse, kPlayOnce);
        thrower->m_iFrame = 0;
    }
    return ActRunning;
}

int32_t CAction_ThrowFlashGrenade::Update() {
    CPerson* thrower = AsPerson(GetOwner());
    if (!thrower)
        return ActCancelled;
    const CPersonType* t = thrower->GetPersonType();
    const bool using_ = t && unitpose::IsCurrent(*thrower, t->m_pUse);
    // The range is tested again on each call, so a throw is called off when the target gets away
    // or falls during the animation.
    if (!InThrowRange(thrower, m_hTarget, m_iTargetId)) {
        if (using_)
            unitpose::Stay(*thrower, kLoop);
        return ActCancelled;
    }
    if (using_ && thrower->m_iFrame < unitpose::LastFrame(*thrower))
        return ActRunning;
    // The thrower becomes a "Shooter" before STAY is set, so the pose is asked for under the new
    // type. t still points to the former type and must not be used from here on.
    if (CPersonType* shooter = FindPersonTypeNamed("Shooter"))
        thrower->InitType(shooter);
    unitpose::Stay(*thrower, kLoop);
    if (g_EnvironmentHooks.flashView)
        g_EnvironmentHooks.flashView();
    if (CEnvironment* world = WorldOf(m_ppOwner))
        Stun(*thrower, *world);
    return ActFinished;
}

bool CAction_ThrowFlashGrenade::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveKindTarget(out, m_hTarget, m_iTargetId);
    return true;
}

bool CAction_ThrowFlashGrenade::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hTarget, m_iTargetId);
    return in.Ok();
}

// ---- 32 ----

CAction_Threaten::CAction_Threaten(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    m_iTicks = args.Int();
    const CBaseObject* o = GetOwner();
    const CBaseObject* t = Alive(m_hTarget, m_iTargetId);
    // The distance at the time of the order is the measure for coming closer later on. Without a
    // valid target it keeps its starting value.
    if (o && t)
        m_fStartDistance = DistanceXY(o->m_fPosX, o->m_fPosY, t->m_fPosX, t->m_fPosY);
}

// The message is taken away by its text, which is why m_Shown keeps the exact wording. Nothing is
// removed if none was shown.
CAction_Threaten::~CAction_Threaten() {
    if (m_bShown && g_pHelpSys)
        g_pHelpSys->RemoveMessage(m_Shown.c_str());
}

int32_t CAction_Threaten::Start() {
    if (const CGangster* g = dynamic_cast<const CGangster*>(GetOwner()))
        m_Shown = g->GetWarningText();
    else
        m_Shown = "Noch einen Schritt, und ich schieße! Verschwindet!";
    if (g_pHelpSys) {
        g_pHelpSys->ShowMessage(m_Shown.c_str(), -1, 0);
        m_bShown = true;
    }
    // The test runs at once, so a threat with nobody in front of it ends within Start.
    return Update();
}

int32_t CAction_Threaten::Update() {
    CGangster* g = dynamic_cast<CGangster*>(GetOwner());
    if (!g)
        return ActFinished;
    // The target is searched for anew on each call and may be someone other than the one the
    // threat began with. Nobody in range and cone ends the threat without an attack.
    CBaseObject** found = g->FindTarget(static_cast<float>(g->m_iAttackRange), g->m_iAttackCone, true, true, false);
    const CBaseObject* t = found ? *found : nullptr;
    if (!t)
        return ActFinished;
    // Coming closer has to be by more than 10: from a start at 200 the gangster reacts below 190.
    const bool closer = DistanceXY(g->m_fPosX, g->m_fPosY, t->m_fPosX, t->m_fPosY) < m_fStartDistance - 10.0f;
    // Ticks of -1 mean no time limit, and the first test keeps them from being counted down.
    const bool timeUp = m_iTicks != -1 && --m_iTicks <= 0;
    if (closer || timeUp) {
        g->m_bAttacked = 1;
        return ActFinished;
    }
    return ActRunning;
}

bool CAction_Threaten::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveKindTarget(out, m_hTarget, m_iTargetId);
    // The distance has to be saved, since it is measured only in the constructor that takes the
    // order's arguments.
    out.F32(m_fStartDistance);
    out.I32(m_iTicks);
    return true;
}

bool CAction_Threaten::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hTarget, m_iTargetId);
    m_fStartDistance = in.F32();
    m_iTicks = in.I32();
    return in.Ok();
}
