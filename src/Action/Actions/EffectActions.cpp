// Explosions with their remains, smoke over wrecks and blood spurts.
#include "Action/Actions/EffectActions.h"

#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/UnitPose.h"
#include "Base/BankSprite.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "World/Environment/Environment.h"

using namespace unitpose;

namespace {
constexpr int32_t kExplosionSound = 1;
// In a signed byte 255 becomes -1, so compare draw levels with this constant and not with 255.
constexpr int8_t kDrawOnTop = static_cast<int8_t>(255);
constexpr int8_t kDrawEffect = 1;
constexpr int32_t kSmokeMs = 15000;
constexpr int32_t kTickMs = 50;
constexpr int32_t kWreckMode = 3;

// Gives null for a stale handle as well as for a unit that is no object, so callers need a single
// check.
CObject* ValidThing(CBaseObject** handle, int32_t id) { return IsHandleValid(handle, id) ? AsThing(*handle) : nullptr; }

// An object of the type at the owner's draw origin plus the offset; null without a type.
CObject* Leave(CEnvironment* world, CObjectType* type, const CBaseObject& owner, int32_t dx, int32_t dy) {
    // A null type is an ordinary case, since callers pass a type's remains without checking that
    // they are set.
    if (!world || !type)
        return nullptr;
    CBaseObject** h =
        world->CreateObject(type, owner.m_fDrawX + static_cast<float>(dx), owner.m_fDrawY + static_cast<float>(dy));
    return h ? AsThing(*h) : nullptr;
}

// The explosion record of the owner's type.
struct SExplosionRecord {
    CObjectType* type = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    int32_t frames = 0;
};
// Objects and vehicles keep the frame count under different names, and this brings them into one
// form. Any other owner gets an empty record: no explosion type and 0 frames, hence no wait.
SExplosionRecord ExplosionOf(CBaseObject& owner) {
    if (CObject* thing = AsThing(&owner))
        if (const CObjectType* t = thing->GetObjectType())
            return {t->m_pExplosionType, t->m_sExplosionX, t->m_sExplosionY, t->m_iExplosionValue1};
    if (CCar* car = AsCar(&owner))
        if (const CCarType* t = car->GetCarType())
            return {t->m_pExplosionType, t->m_sExplosionX, t->m_sExplosionY, t->m_iExplosionDelay};
    return {};
}
} // namespace

CBaseObject* LeaveCarWreck(CEnvironment* world, const CCar& car) {
    const CCarType* t = car.GetCarType();
    if (!world || !t || !t->m_pWreckType)
        return nullptr;
    // The direction picks the wreck's offset and is also handed to the new vehicle, so the wreck
    // faces as the vehicle did.
    const int32_t dir = car.GetDirection() & 15;
    // The wreck type's hot spot is added to the offset because CreateCar is given a position while
    // the sum starts from the draw origin. A draw x of 100, an offset of 4 and a hot spot of 30
    // give 134.
    const float x = car.m_fDrawX + static_cast<float>(t->m_WreckOffset[dir].x + t->m_pWreckType->m_iHotX);
    const float y = car.m_fDrawY + static_cast<float>(t->m_WreckOffset[dir].y + t->m_pWreckType->m_iHotY);
    CBaseObject** h = world->CreateCar(t->m_pWreckType, kWreckMode, x, y, static_cast<int8_t>(dir));
    return h ? *h : nullptr;
}

KV2_REGISTER_ACTION(kActExplode, CAction_Explode);
KV2_REGISTER_ACTION(kActSmoke, CAction_Smoke);
KV2_REGISTER_ACTION(kActBleed, CAction_Bleed);

// ---- 18 ----

int32_t CAction_Explode::Start() {
    CBaseObject* owner = GetOwner();
    const SExplosionRecord record = owner ? ExplosionOf(*owner) : SExplosionRecord{};
    if (CObject* explosion =
            record.type ? Leave(GetCurrentWorld(), record.type, *owner, record.x, record.y) : nullptr) {
        owner->m_cDrawLevel = kDrawOnTop;
        explosion->m_cDrawLevel = kDrawEffect;
        explosion->m_iPlayMode = 2;
        // The id is kept beside the handle so that Exploding can tell when the explosion is gone,
        // even if its slot has been taken by something else.
        m_hExplosion = explosion->m_ppHandle;
        m_iExplosionId = explosion->m_iId;
        explosion->SetFireSource(true, owner->m_pType ? owner->m_pType->m_pMaterial : nullptr, IntX(*owner),
                                 IntY(*owner));
        PlayFor(*owner, kExplosionSound);
    }
    return Update();
}

bool CAction_Explode::Exploding() const {
    const CObject* explosion = ValidThing(m_hExplosion, m_iExplosionId);
    CBaseObject* owner = GetOwner();
    if (!explosion || !owner)
        return false;
    // A frame count beyond the explosion's pictures would wait for ever: the wait also
    // ends once the picture can go no further.
    const int32_t pictures = explosion->m_pPicture ? explosion->m_pPicture->GetFrameCount() : 0;
    // Whichever limit comes first ends the wait. A count of 12 with 8 pictures stops at frame 7;
    // without a picture the second limit is -1 and there is no wait.
    return explosion->m_iFrame < ExplosionOf(*owner).frames && explosion->m_iFrame < pictures - 1;
}

// Places what the owner's type names around the owner's draw origin, so it has to run before the
// owner is removed. Objects and vehicles differ only in how the wreck is made.
void CAction_Explode::LeaveRemains() {
    CBaseObject* owner = GetOwner();
    CEnvironment* world = GetCurrentWorld();
    CBaseObject* wreck = nullptr;
    CObject* smoke = nullptr;
    if (CObject* thing = AsThing(owner)) {
        if (const CObjectType* t = thing->GetObjectType()) {
            Leave(world, t->m_pSmutType, *owner, t->m_sSmutX, t->m_sSmutY);
            wreck = Leave(world, t->m_pWreckType, *owner, t->m_sWreckX, t->m_sWreckY);
            smoke = Leave(world, t->m_pSmokeType, *owner, t->m_sSmokeX, t->m_sSmokeY);
        }
    } else if (CCar* car = AsCar(owner)) {
        if (const CCarType* t = car->GetCarType()) {
            Leave(world, t->m_pSmutType, *owner, t->m_sSmutX, t->m_sSmutY);
            wreck = LeaveCarWreck(world, *car);
            smoke = Leave(world, t->m_pSmokeType, *owner, t->m_sSmokeX, t->m_sSmokeY);
        }
    }
    // The smoke action is tied to the wreck's handle, so it is given only when both were created.
    if (wreck && smoke) {
        wreck->m_cDrawLevel = kDrawOnTop;
        smoke->m_cDrawLevel = kDrawEffect;
        smoke->AddAction(4, kActSmoke, ActionArgs().Handle(wreck->m_ppHandle).Int(kSmokeMs));
    }
}

// The order is fixed: remains first, while the owner can still be measured, then word to the
// mission, then removal through the result.
int32_t CAction_Explode::Update() {
    if (Exploding())
        return ActRunning;
    LeaveRemains();
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction18(m_ppOwner, nullptr);
    return ActRemoveOwner;
}

bool CAction_Explode::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindObject, m_hExplosion, m_iExplosionId);
    return true;
}

bool CAction_Explode::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindObject, m_hExplosion, &m_iExplosionId);
    return in.Ok();
}

// ---- 33 ----

CAction_Smoke::CAction_Smoke(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    m_iRemaining = args.Int();
    // Remembers where the target stands now; Update moves the smoke by the difference from this
    // point. An invalid target leaves the coordinates as they are.
    if (IsHandleValid(m_hTarget, m_iTargetId)) {
        m_iTargetX = IntX(**m_hTarget);
        m_iTargetY = IntY(**m_hTarget);
    }
}

int32_t CAction_Smoke::Start() {
    CObject* smoke = AsThing(GetOwner());
    if (!smoke || !smoke->m_pEmitter)
        return ActRemoveOwner;
    return Update();
}

// Works in two stages: while m_iRemaining is above 0 the smoke follows its target, and after that
// it waits for the emitter to run empty before it is removed.
int32_t CAction_Smoke::Update() {
    CObject* smoke = AsThing(GetOwner());
    if (!smoke || !smoke->m_pEmitter)
        return ActRemoveOwner;
    CEmitter& emitter = *smoke->m_pEmitter;
    CBaseObject* target = IsHandleValid(m_hTarget, m_iTargetId) ? *m_hTarget : nullptr;
    // The slot test separates a target that was lost from smoke that never had one. Only a lost
    // target, or one on layer 1, cuts the time short.
    if (m_hTarget.slot && (!target || target->m_iLayer == 1)) {
        target = nullptr;
        if (m_iRemaining < 1)
            return emitter.m_iLive == 0 ? ActRemoveOwner : ActRunning;
        // Leaves one last step, so the code below puts the emitter on hold in this same call.
        m_iRemaining = 1;
    }
    if (m_iRemaining > 0) {
        if (target && (IntX(*target) != m_iTargetX || IntY(*target) != m_iTargetY)) {
            // Shifts the smoke by the target's movement, which keeps its offset. A target going
            // from 200 to 203 moves the smoke by 3.
            smoke->SetPosition(smoke->m_fPosX + static_cast<float>(IntX(*target) - m_iTargetX),
                               smoke->m_fPosY + static_cast<float>(IntY(*target) - m_iTargetY), false, 0);
            m_iTargetX = IntX(*target);
            m_iTargetY = IntY(*target);
        }
        // Compares the value before the decrement: from 2, the first call leaves 1 and the second
        // sets 0 and holds the emitter.
        if (m_iRemaining-- <= 1) {
            m_iRemaining = 0;
            emitter.m_bHold = true;
        }
        return ActRunning;
    }
    // Removal waits until no particle is live, so the smoke thins out instead of vanishing.
    return emitter.m_iLive == 0 ? ActRemoveOwner : ActRunning;
}

bool CAction_Smoke::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveKindTarget(out, m_hTarget, m_iTargetId);
    const int32_t values[] = {m_iTargetX, m_iTargetY, m_iRemaining};
    SaveInts(out, values, 3);
    return true;
}

bool CAction_Smoke::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hTarget, m_iTargetId);
    int32_t values[3] = {};
    LoadInts(in, values, 3);
    m_iTargetX = values[0];
    m_iTargetY = values[1];
    m_iRemaining = values[2];
    return in.Ok();
}

// ---- 46 ----

CAction_Bleed::CAction_Bleed(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hShooter = args.Handle(&m_iShooterId);
}

CAction_Bleed::~CAction_Bleed() {
    // Only its own blood goes, and not while the world empties itself.
    CEnvironment* world = GetWorldOf(m_hBlood);
    // The id check keeps the destructor from deleting another object that has since taken the same
    // slot.
    if (world && !world->m_bClearing && IsHandleValid(m_hBlood, m_iBloodId))
        world->DeleteObject(m_hBlood);
}

int32_t CAction_Bleed::Start() {
    CPerson* person = AsPerson(GetOwner());
    CEnvironment* world = GetCurrentWorld();
    if (!person || !world)
        return ActFinished;
    Stay(*person, 1);
    const int32_t half = TruncToInt(person->m_Footprint.m_fMaxY - person->m_Footprint.m_fMinY) / 2;
    // Whole-number division comes first. With half at 10 and a frame height of 50, 50 / 4 is 12,
    // so lift is 10 + 36 = 46.
    const int32_t lift = half + 3 * (person->GetActFrameHeight() / 4);
    float y = person->m_fPosY + static_cast<float>(half);
    int32_t height = lift;
    // The lift goes either into the height or into y. For a person at y 300 with the numbers
    // above, the blood lies at y 310 with height 46; when the shooter's y is below 310, it lies at
    // y 264 with height 0.
    if (IsHandleValid(m_hShooter, m_iShooterId) && (*m_hShooter)->m_fPosY < y) {
        y -= static_cast<float>(lift);
        height = 0;
    }
    CBaseObject** h = world->CreateObject(FindObjectTypeNamed("blood", kParticleCategory), person->m_fPosX, y);
    CObject* blood = h ? AsThing(*h) : nullptr;
    if (!blood)
        return ActFinished;
    m_hBlood = h;
    m_iBloodId = blood->m_iId;
    blood->m_iHeight = height;
    if (blood->m_pEmitter) {
        // The emitter starts on mission time, ticks times 50, so 20 ticks give 1000. Without a
        // mission it takes the game clock.
        const CBaseMission* mission = GetCurrentMission();
        blood->m_pEmitter->Restart(mission ? mission->m_iTicks * kTickMs : static_cast<int32_t>(g_dwGameTime));
    }
    return ActRunning;
}

int32_t CAction_Bleed::Update() {
    const CObject* blood = ValidThing(m_hBlood, m_iBloodId);
    // Ends when the blood is gone, has no emitter or its emitter is off. Blood that still exists
    // is deleted by the destructor.
    return !blood || !blood->m_pEmitter || blood->m_pEmitter->m_bOff ? ActFinished : ActRunning;
}
