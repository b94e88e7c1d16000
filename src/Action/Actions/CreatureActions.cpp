// The animals' attacks, the alien's ray and its fade, the attack on the alien, the
// banana, and the talking units.
#include "Action/Actions/CreatureActions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/PoliceActions.h"
#include "Action/Actions/UnitPose.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Platform/Stream.h"
#include "Sound/SoundManager.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Gangster.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/VObject.h"

// Runs animal attacks, the alien's ray, fading, sawing, talking and banana handling as actions
// that work tick by tick. Start checks the conditions or prepares the first tick, and Update does
// one step and returns ActRunning until the work ends. Targets are held as a handle with an id and
// looked up again through Alive, because an object can leave the world between two ticks. The ray
// and the fade are linked: CastRay gives its nearest victim a fade action, and RayMeets then lets
// later rays pass through that victim. Outcomes go to the current mission when there is one. Load
// must read fields in the order Save wrote them.
KV2_REGISTER_ACTION(kActAttack, CAction_Attack);
KV2_REGISTER_ACTION(kActAlienAttack, CAction_AlienAttack);
KV2_REGISTER_ACTION(kActFadeOut, CAction_FadeOut);
KV2_REGISTER_ACTION(kActSlayAlien, CAction_SlayAlien);
KV2_REGISTER_ACTION(kActPsychologistSpeak, CAction_PsychologistSpeak);
KV2_REGISTER_ACTION(kActMessageOnArrival, CAction_MessageOnArrival);
KV2_REGISTER_ACTION(kActEat, CAction_Eat);
KV2_REGISTER_ACTION(kActGetBanana, CAction_GetBanana);

namespace {
constexpr int kLoop = 1;
constexpr int kPlayOnce = 3;
constexpr int kBackAndForth = 6;
constexpr int32_t kDamageSlot = 0;
constexpr int32_t kBearWeight = 1000;
constexpr float kAnimalReach = 50.0f;
constexpr int32_t kRaySound = 73;
constexpr int32_t kGameScreenZone = 3;
// Added to the attack range for the ray's length, so a target at the very edge of the range is
// still crossed. A range of 200 gives a ray of 250.
constexpr int32_t kRayOvershoot = 50;
constexpr int32_t kVictimFade = 20;
constexpr int32_t kSawSound = 4;
constexpr int32_t kTalkReach = 110;
// Below this distance the talker shows m_pCheck, from here up to kTalkReach m_pUse. At 40 it is
// m_pCheck, at 50 already m_pUse.
constexpr int32_t kCloseTalk = 50;

// Null once the handle no longer fits the id. Code that has passed this test in the same tick may
// dereference the handle directly, as several Update methods do.
CBaseObject* Alive(const SHeldHandle& handle, int32_t id) {
    return IsHandleValid(handle, id) ? handle.Object() : nullptr;
}

// False when AsPerson gives null, so a target that is no person does not end an attack this way.
bool IsInjuredPerson(CBaseObject* o) {
    const CPerson* p = AsPerson(o);
    return p && p->IsInjured();
}

float Distance(const CBaseObject& a, const CBaseObject& b) {
    return DistanceXY(a.m_fPosX, a.m_fPosY, b.m_fPosX, b.m_fPosY);
}

// A null object gives null as well, so callers can pass GetOwner() without testing it first.
CMovedObject* Mover(CBaseObject* o) { return dynamic_cast<CMovedObject*>(o); }

// STAY in a loop unless it already shows.
void StayUnlessCurrent(CMovedObject& unit) {
    // Without a type there is no stand animation to compare with, and Stay is called anyway.
    const CMovedObjectType* type = unit.GetMovedType();
    if (!type || unit.m_pActAnim != type->m_pStand)
        unitpose::Stay(unit, kLoop);
}

// The member pointer picks which of the type's animations is wanted. The result can be null, so
// callers that compare it with the current animation test it first.
CAnimation* Anim(const CBaseObject& o, CAnimation* CPersonType::*member) {
    const CPersonType* t = unitpose::PersonTypeOf(&o);
    return t ? t->*member : nullptr;
}

// The alien: a hostile person of the gangster class.
CGangster* AsAlien(CBaseObject* o) {
    // Both tests count: the role marks the enemy, and the class provides the attack range and the
    // ray methods used below.
    const CPerson* p = AsPerson(o);
    return p && p->m_iRole == kRoleHostile ? dynamic_cast<CGangster*>(o) : nullptr;
}

// The distance runs from the alien to the point where the ray enters the footprint test's
// crossing, not to the object's position.
struct SRayHit {
    CBaseObject** handle;
    double distance;
};

// Whether the ray can meet an object found in its rectangle.
bool RayMeets(const CGangster& alien, const CBaseObject& o) {
    if (&o == &alien || o.m_iLayer != alien.m_iLayer || unitpose::TypeNameIs(o, "Alien"))
        return false;
    // One that is already fading is passed over, so the ray can reach whoever stands behind it.
    if (o.GetActionNumber() == kActFadeOut)
        return false;
    switch (o.m_iKind) {
    case kKindPerson: {
        const CPerson* p = AsPerson(const_cast<CBaseObject*>(&o));
        // A person in a house is met only by an alien in the same house at the same door. A person
        // outside passes without this test.
        if (p->GetHouse())
            return p->GetHouse() == alien.GetHouse() && p->m_iDoor == alien.m_iDoor;
        return true;
    }
    case kKindObject: {
        const auto* type = dynamic_cast<const CObjectType*>(o.m_pType);
        if (type && type->IsParticleType())
            return false;
        const CObject* thing = AsThing(const_cast<CBaseObject*>(&o));
        // A thing stops the ray if its flag 3 is set or if it blocks sight; either is enough.
        return (thing && thing->m_abFlags[3]) || o.GetSightBlock() != 0;
    }
    case kKindVObject: {
        // Scenery is judged by its own m_cSightBlock field; GetSightBlock serves only when the
        // cast fails.
        const auto* scenery = dynamic_cast<const CVObject*>(&o);
        return (scenery ? scenery->m_cSightBlock : o.GetSightBlock()) != 0;
    }
    // Kinds without a case of their own, cars among them, are met without a further test.
    default:
        return true;
    }
}
} // namespace

// ---- 65 ----

CAction_Attack::CAction_Attack(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
}

bool CAction_Attack::InReach() const {
    CBaseObject* attacker = GetOwner();
    CBaseObject* target = Alive(m_hTarget, m_iTargetId);
    // The limit of 50 is inclusive. An injured person counts as out of reach, which is how an
    // attack ends after it has succeeded.
    return attacker && target && Distance(*attacker, *target) <= kAnimalReach && !IsInjuredPerson(target);
}

int32_t CAction_Attack::Start() {
    if (!InReach())
        return ActFinished;
    if (CMovedObject* attacker = Mover(GetOwner()))
        unitpose::Show(*attacker, Anim(*attacker, &CPersonType::m_pAttack), kLoop);
    return ActRunning;
}

int32_t CAction_Attack::Update() {
    CBaseObject* attacker = GetOwner();
    if (!InReach()) {
        CMovedObject* unit = Mover(attacker);
        // A unit without a current animation is left as it is.
        if (unit && unit->m_pActAnim)
            unitpose::Stay(*unit);
        // The mission hears of the attack here, when it breaks off, and only if at least one blow
        // landed before.
        if (m_bHit && attacker)
            if (CBaseMission* mission = GetCurrentMission())
                mission->OnAction65(attacker->m_ppHandle, m_hTarget);
        return ActCancelled;
    }
    // InReach has just proved the handle valid, so it needs no second test.
    CBaseObject* target = *m_hTarget;
    m_bHit = 1;
    if (!unitpose::TypeNameIs(*attacker, "Animal - Shark")) {
        target->AddPushVector(kDamageSlot, attacker->m_fPosX, attacker->m_fPosY, kBearWeight);
        return ActRunning;
    }
    // The bite takes a quarter of the target's present energy, in whole numbers: 100 gives 25, and
    // 3 gives 0. Returning here ends the action after a single bite.
    target->AddPushVector(kDamageSlot, attacker->m_fPosX, attacker->m_fPosY, target->m_iEnergy / 4);
    return ActCancelled;
}

bool CAction_Attack::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTarget(out, ETargetFields::KindIndexId, m_hTarget, m_iTargetId);
    // Saved so that an attack resumed after loading still knows that it has landed a blow.
    out.U8(m_bHit);
    return true;
}

bool CAction_Attack::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTarget(in, ETargetFields::KindIndexId, m_hTarget, &m_iTargetId);
    m_bHit = in.U8();
    return in.Ok();
}

// ---- 66 ----

CAction_AlienAttack::~CAction_AlienAttack() { StopRay(); }

// The destructor calls this too, so an action removed in the middle of its ray does not leave the
// sound playing.
void CAction_AlienAttack::StopRay() { unitpose::StopOwnSample(GetOwner(), m_pRaySound); }

bool CAction_AlienAttack::InRange() const {
    CGangster* alien = AsAlien(GetOwner());
    CBaseObject* target = Alive(m_hTarget, m_iTargetId);
    // The distance is cut to a whole number before the comparison, so 200.9 is still within a
    // range of 200.
    return alien && target &&
           TruncToInt(DistanceXY(alien->m_fPosX, alien->m_fPosY, target->m_fPosX, target->m_fPosY)) <=
               alien->m_iAttackRange;
}

int32_t CAction_AlienAttack::Start() {
    if (!InRange())
        return ActFinished;
    // No heading yet: -1 makes the first Update take aim whatever the target's position.
    m_iAim = -1;
    m_iDelay = 0;
    m_bFired = 0;
    return ActRunning;
}

int32_t CAction_AlienAttack::Update() {
    CGangster* alien = AsAlien(GetOwner());
    if (!alien)
        return ActFinished;
    CAnimation* shoot = Anim(*alien, &CPersonType::m_pShoot);
    if (!InRange()) {
        if (unitpose::IsCurrent(*alien, shoot))
            unitpose::Stay(*alien, kLoop);
        StopRay();
        alien->ClearAlienRay();
        return ActFinished;
    }
    const CBaseObject* target = *m_hTarget;
    // Aim is taken on the first tick and again when the target has moved, but not while the shoot
    // animation shows. From then on the alien keeps its heading, though CastRay still uses the
    // target's position at the moment of firing.
    if (m_iAim == -1 ||
        (!unitpose::IsCurrent(*alien, shoot) && (IntX(*target) != m_iTargetX || IntY(*target) != m_iTargetY))) {
        m_iTargetX = IntX(*target);
        m_iTargetY = IntY(*target);
        m_iAim = HeadingTowards(*alien, target->m_fPosX, target->m_fPosY);
        StayUnlessCurrent(*alien);
    }
    // Turns one step per tick. This stands before the delay test, so the alien goes on turning
    // while it waits.
    if (alien->m_cActDir != m_iAim)
        alien->SetDirection(OneStepTurn(alien->m_cActDir, m_iAim));
    // A delay of 3 waits two ticks: it falls to 2 and 1, and at 0 the code goes on.
    if (--m_iDelay > 0)
        return ActRunning;
    m_iDelay = 0;
    if (alien->m_cActDir != m_iAim)
        return ActRunning;
    // Started once from frame 0; the IsCurrent test keeps later ticks from setting it back to the
    // beginning.
    if (shoot && !unitpose::IsCurrent(*alien, shoot)) {
        unitpose::Show(*alien, shoot, kPlayOnce);
        alien->m_iFrame = 0;
    }
    const CPersonType* type = alien->GetPersonType();
    // Compared with >= so that a skipped frame number cannot miss the shot, while m_bFired limits
    // it to one ray per Start. Without a type the ray leaves at frame 0.
    if (alien->m_iFrame >= (type ? type->m_iValue7 : 0) && !m_bFired) {
        m_bFired = 1;
        CastRay();
    }
    if (!shoot || alien->m_iFrame < unitpose::LastFrame(*alien))
        return ActRunning;
    unitpose::Stay(*alien, kLoop);
    alien->ClearAlienRay();
    StopRay();
    // The mission hears of the ray's end with or without sound.
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction66(alien->m_ppHandle, Alive(m_hTarget, m_iTargetId) ? m_hTarget : nullptr);
    return ActFinished;
}

void CAction_AlienAttack::CastRay() {
    CGangster* alien = AsAlien(GetOwner());
    CEnvironment* world = GetCurrentWorld();
    if (!alien || !world)
        return;
    // Valid without a test, because Update has checked InRange earlier in the same tick.
    const CBaseObject* target = *m_hTarget;
    const float ax = alien->m_fPosX, ay = alien->m_fPosY;
    // The arguments are x before y, so the angle counts from the positive y axis and goes with sin
    // for x and cos for y below. From (100, 100) towards positive x with a reach of 250, the ray
    // ends at (350, 100).
    const double angle = std::atan2(target->m_fPosX - ax, target->m_fPosY - ay);
    const double reach = alien->m_iAttackRange + kRayOvershoot;
    const int32_t ix = TruncToInt(ax), iy = TruncToInt(ay);
    const int32_t ex = TruncToInt(ax + reach * std::sin(angle)), ey = TruncToInt(ay + reach * std::cos(angle));

    SRayHit hits[kMaxBulletHits];
    int32_t count = 0;
    for (CBaseObject** h :
         world->GetObjectsInRect(std::min(ix, ex), std::min(iy, ey), std::max(ix, ex), std::max(iy, ey), 0)) {
        // The array has room for kMaxBulletHits entries; objects listed after it is full are not
        // considered.
        if (count >= kMaxBulletHits)
            break;
        CBaseObject* o = h ? *h : nullptr;
        if (!o || !RayMeets(*alien, *o))
            continue;
        int cx = 0, cy = 0;
        // The rectangle is only a coarse choice around a slanting ray. This keeps the objects
        // whose footprint the line really crosses.
        if (!IntersectSegmentPolygon(ix, iy, ex, ey, o->m_Footprint, &cx, &cy))
            continue;
        // Measuring to the crossing point lets the near edge of a large object count, even when
        // its centre lies behind a smaller one.
        hits[count++] = {h, std::hypot(static_cast<double>(cx - ix), static_cast<double>(cy - iy))};
    }
    // Only the first entry is used. At equal distances the order of the world's list decides.
    std::stable_sort(hits, hits + count, [](const SRayHit& a, const SRayHit& b) { return a.distance < b.distance; });
    // The old sample must be stopped before its pointer is overwritten. The new sound plays even
    // when the ray meets nothing.
    StopRay();
    m_pRaySound = unitpose::PlayFor(*alien, kRaySound, kGameScreenZone);
    if (count == 0)
        return;
    CBaseObject* victim = *hits[0].handle;
    // The victim becomes the action's target, so from the next tick InRange measures the distance
    // to it, and the closing report names it.
    m_hTarget = victim->m_ppHandle;
    m_iTargetId = victim->m_iId;
    alien->FireAlienRay(m_hTarget);
    victim->AddAction(0, kActFadeOut, ActionArgs().Int(kVictimFade));
}

// ---- 67 ----

namespace {
// Without an owner all bits are set, which matches the default of m_iStartColor.
int32_t ColorOf(CBaseObject** owner) { return owner && *owner ? static_cast<int32_t>((*owner)->m_dwColor) : -1; }
} // namespace

CAction_FadeOut::CAction_FadeOut(CBaseObject** owner) : CAction(owner), m_iStartColor(ColorOf(owner)) {}

// The colour is read at construction, before any fading, and Load later replaces it with the saved
// one.
CAction_FadeOut::CAction_FadeOut(CBaseObject** owner, ActionArgReader& args)
    : CAction(owner), m_iLength(args.Int()), m_iStartColor(ColorOf(owner)) {}

int32_t CAction_FadeOut::Start() {
    m_iCount = 0;
    CBaseObject* owner = GetOwner();
    if (!owner)
        return ActRemoveOwner;
    owner->SetFlag(1);
    if (owner->m_iKind == kKindPerson || owner->m_iKind == kKindCar)
        if (CMovedObject* unit = Mover(owner))
            unit->ClearSkills();
    return ActRunning;
}

int32_t CAction_FadeOut::Update() {
    // A length below 1 (a savegame's) fades in one tick.
    const int32_t length = std::max(m_iLength, 1);
    // Counts first, then tests: with a length of 20, nineteen ticks fade and the twentieth removes
    // the owner.
    if (++m_iCount >= length)
        return ActRemoveOwner;
    // Multiplying before dividing keeps the steps fine in whole numbers. At tick 10 of 20 this is
    // 255 - 127 = 128, at tick 19 it is 255 - 242 = 13.
    const uint32_t alpha = static_cast<uint32_t>(255 - m_iCount * 255 / length);
    if (CBaseObject* owner = GetOwner())
        owner->SetColor((static_cast<uint32_t>(m_iStartColor) & 0x00ffffffu) | (alpha << 24));
    return ActRunning;
}

bool CAction_FadeOut::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    // Load unpacks these by position, so both lists must keep the same order.
    const int32_t values[] = {m_iCount, m_iLength, m_iStartColor};
    SaveInts(out, values, 3);
    return true;
}

bool CAction_FadeOut::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    int32_t values[3] = {};
    LoadInts(in, values, 3);
    m_iCount = values[0];
    m_iLength = values[1];
    m_iStartColor = values[2];
    return in.Ok();
}

// ---- 68 ----

CAction_SlayAlien::CAction_SlayAlien(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    // The arguments are read in sequence, so the target has to come before the ticks.
    m_hTarget = args.Handle(&m_iTargetId);
    m_iTicks = args.Int();
}

// Ends the saw whichever way the action goes, including when it is removed before its time.
CAction_SlayAlien::~CAction_SlayAlien() { unitpose::StopOwnSample(GetOwner(), m_pSaw); }

int32_t CAction_SlayAlien::Start() {
    CMovedObject* unit = Mover(GetOwner());
    if (!unit)
        return ActFinished;
    CPerson* alien = AsPerson(Alive(m_hTarget, m_iTargetId));
    if (!alien || alien->IsInjured()) {
        unitpose::Stay(*unit);
        return ActFinished;
    }
    unitpose::Show(*unit, Anim(*unit, &CPersonType::m_pUse), kLoop);
    // Stops a sample still held from before, as the next line overwrites the pointer.
    unitpose::StopOwnSample(unit, m_pSaw);
    m_pSaw = unitpose::PlayFor(*unit, kSawSound);
    m_bSoundOn = 1;
    // The first tick counts at once, so a duration of 1 or less slays the alien within Start.
    return Update();
}

int32_t CAction_SlayAlien::Update() {
    CMovedObject* unit = Mover(GetOwner());
    if (!unit)
        return ActFinished;
    CPerson* alien = AsPerson(Alive(m_hTarget, m_iTargetId));
    // The alien may be gone or injured by other means. The work then stops without a report to the
    // mission.
    if (!alien || alien->IsInjured()) {
        unitpose::Stay(*unit);
        m_bSoundOn = 0;
        unitpose::StopOwnSample(unit, m_pSaw);
        return ActFinished;
    }
    // With 3 ticks the alien is slain on the third Update, counting the one called by Start.
    if (--m_iTicks > 0)
        return ActRunning;
    // The sound is not stopped on this path; the destructor does that when the action goes.
    unitpose::Stay(*unit);
    // Lowered before Injure, so that an alien invulnerable until now can be slain.
    alien->m_bInvulnerable = 0;
    alien->Injure(false, false, true);
    // Its walk along its level path ends with it.
    alien->ClearPath();
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction68(alien->m_ppHandle, unit->m_ppHandle);
    return ActFinished;
}

bool CAction_SlayAlien::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTarget(out, ETargetFields::KindIndexId, m_hTarget, m_iTargetId);
    out.I32(m_iTicks);
    out.U8(m_bSoundOn);
    return true;
}

bool CAction_SlayAlien::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTarget(in, ETargetFields::KindIndexId, m_hTarget, &m_iTargetId);
    m_iTicks = in.I32();
    m_bSoundOn = in.U8();
    // The sample pointer is not saved. The flag says whether the saw was sounding, and the sound
    // is started afresh.
    if (in.Ok() && m_bSoundOn)
        if (CBaseObject* unit = GetOwner())
            m_pSaw = unitpose::PlayFor(*unit, kSawSound);
    return in.Ok();
}

// ---- 31 ----

CAction_PsychologistSpeak::CAction_PsychologistSpeak(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    // Remembers where the target stands now; Update ends the talk as soon as it has left this
    // spot.
    if (m_hTarget && *m_hTarget) {
        m_iTargetX = IntX(**m_hTarget);
        m_iTargetY = IntY(**m_hTarget);
    }
    m_iStandX = args.Int();
    m_iStandY = args.Int();
    m_iStandHeading = args.Int();
    m_iTicks = args.Int();
}

CAction_PsychologistSpeak::~CAction_PsychologistSpeak() {
    // Talking plays back and forth, so the owner is put back to looping however the action ends.
    if (CBaseObject* owner = GetOwner())
        owner->m_iPlayMode = kLoop;
}

int32_t CAction_PsychologistSpeak::Update() {
    CMovedObject* unit = Mover(GetOwner());
    if (!unit)
        return ActFinished;
    const CBaseObject* target = Alive(m_hTarget, m_iTargetId);
    const double dx = m_iTargetX - IntX(*unit), dy = m_iTargetY - IntY(*unit);
    const double distance = std::sqrt(dx * dx + dy * dy);
    // Any change in the target's whole-number position ends the talk, as does a distance above
    // 110. The mission is not told then; OnTalk comes only after the full time.
    if (!target || IntX(*target) != m_iTargetX || IntY(*target) != m_iTargetY || distance > kTalkReach) {
        StayUnlessCurrent(*unit);
        return ActFinished;
    }
    CAnimation* wanted = Anim(*unit, distance < kCloseTalk ? &CPersonType::m_pCheck : &CPersonType::m_pUse);
    // Shown only on a change, so that the running animation is not started again on each tick.
    if (wanted && unit->m_pActAnim != wanted)
        unitpose::Show(*unit, wanted, kBackAndForth);
    if (--m_iTicks > 0)
        return ActRunning;
    StayUnlessCurrent(*unit);
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnTalk(unit->m_ppHandle, m_hTarget);
    return ActFinished;
}

bool CAction_PsychologistSpeak::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTarget(out, ETargetFields::KindIndexId, m_hTarget, m_iTargetId);
    const int32_t values[] = {m_iTargetX, m_iTargetY, m_iStandX, m_iStandY, m_iStandHeading, m_iTicks};
    SaveInts(out, values, 6);
    return true;
}

bool CAction_PsychologistSpeak::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTarget(in, ETargetFields::KindIndexId, m_hTarget, &m_iTargetId);
    int32_t values[6] = {};
    LoadInts(in, values, 6);
    m_iTargetX = values[0];
    m_iTargetY = values[1];
    m_iStandX = values[2];
    m_iStandY = values[3];
    m_iStandHeading = values[4];
    m_iTicks = values[5];
    return in.Ok();
}

// ---- 47 ----

CAction_MessageOnArrival::CAction_MessageOnArrival(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_iHeading = args.Int();
    m_iX = args.Int();
    m_iY = args.Int();
    m_iRadius = args.Int();
    const char* text = args.Text();
    m_Text = text ? text : "";
    // Leaves room for the closing zero: at most 4095 characters give a saved length of 4096, the
    // largest that Load accepts.
    if (m_Text.size() >= static_cast<size_t>(kMaxText))
        m_Text.resize(kMaxText - 1);
    m_iPriority = args.Int();
    m_iDuration = args.Int();
}

int32_t CAction_MessageOnArrival::Update() {
    CBaseObject* owner = GetOwner();
    if (!owner)
        return ActFinished;
    // A negative heading accepts any direction.
    bool arrived = m_iHeading < 0 || owner->GetDirection() == m_iHeading;
    // A negative radius drops the position test, and a negative coordinate drops its own axis. The
    // area is a square: with radius 10 around (100, 100), an owner at (110, 110) has arrived and
    // one at (111, 100) has not.
    if (m_iRadius >= 0) {
        if (m_iX >= 0 && std::abs(IntX(*owner) - m_iX) > m_iRadius)
            arrived = false;
        if (m_iY >= 0 && std::abs(IntY(*owner) - m_iY) > m_iRadius)
            arrived = false;
    }
    // Not being there also finishes the action, so the message is dropped and not kept for later.
    if (!arrived)
        return ActFinished;
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage(m_Text.c_str(), m_iDuration, m_iPriority);
    // The mission is told even when there is no help system to show the text.
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnSpeak(owner->m_ppHandle, m_iX, m_iY, m_Text.c_str(), m_iPriority, m_iDuration);
    return ActFinished;
}

bool CAction_MessageOnArrival::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.I32(m_iX);
    out.I32(m_iY);
    // The length includes the closing zero: "Hi" is written as 3, then two letters and a zero. The
    // order of fields here differs from that of the constructor's arguments.
    out.I32(static_cast<int32_t>(m_Text.size()) + 1);
    out.Bytes(m_Text.data(), m_Text.size());
    out.U8(0);
    const int32_t values[] = {m_iPriority, m_iDuration, m_iHeading, m_iRadius};
    SaveInts(out, values, 4);
    return true;
}

bool CAction_MessageOnArrival::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iX = in.I32();
    m_iY = in.I32();
    const int32_t length = in.I32();
    // Tested before the text is read, so a damaged length cannot ask for a huge or negative number
    // of bytes.
    if (!in.Ok() || length < 1 || length > kMaxText) {
        in.Fail();
        return false;
    }
    std::string text;
    in.FixedString(text, static_cast<size_t>(length));
    // Up to the first zero: the record's closing zero may be missing.
    m_Text = text.substr(0, std::min(text.find('\0'), static_cast<size_t>(length - 1)));
    int32_t values[4] = {};
    LoadInts(in, values, 4);
    m_iPriority = values[0];
    m_iDuration = values[1];
    m_iHeading = values[2];
    m_iRadius = values[3];
    return in.Ok();
}

// ---- 104 ----

CAction_Eat::CAction_Eat(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
}

bool CAction_Eat::Close() const {
    CBaseObject* owner = GetOwner();
    CBaseObject* target = Alive(m_hTarget, m_iTargetId);
    // Uses the same reach as the attack, but does not ask whether the target is injured.
    return owner && target && Distance(*owner, *target) <= kAnimalReach;
}

int32_t CAction_Eat::Start() { return Close() ? ActRunning : ActFinished; }

int32_t CAction_Eat::Update() {
    // Tested again because either one may have moved or gone since Start. The target is not
    // removed here but given its own action to disappear.
    if (Close())
        (*m_hTarget)->AddAction(4, kActDisappear);
    return ActFinished;
}

bool CAction_Eat::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTarget(out, ETargetFields::KindIndexId, m_hTarget, m_iTargetId);
    return true;
}

bool CAction_Eat::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTarget(in, ETargetFields::KindIndexId, m_hTarget, &m_iTargetId);
    return in.Ok();
}

// ---- 102 ----

CAction_GetBanana::CAction_GetBanana(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
}

// Only the target's existence is tested, not its distance; coming close is left to whoever gives
// the action.
int32_t CAction_GetBanana::Start() { return Alive(m_hTarget, m_iTargetId) ? ActRunning : ActCancelled; }

int32_t CAction_GetBanana::Update() {
    if (!Alive(m_hTarget, m_iTargetId))
        return ActCancelled;
    CBaseObject* owner = GetOwner();
    // Only a person can carry the mark; another owner still finishes normally. The target itself
    // is not touched.
    if (CPerson* person = AsPerson(owner))
        person->m_bBanana = 1;
    if (owner)
        owner->UpdateScreenRect();
    if (CMovedObject* unit = Mover(owner))
        unitpose::Stay(*unit);
    return ActFinished;
}
