/*
 * Plays out a mission in which monkeys with a virus are lured into cages with bananas, driven to a
 * laboratory and examined. The action callbacks open, shut, bait, load and unload cages;
 * OnWaitDone decides whether a monkey is caught and moves the doctor's examination on. That
 * examination brings the second monkey into play and starts the serum countdown, which Update runs
 * down beside the scripts for trees, logs and river. Cages count from 1 but monkeys from 0, and a
 * monkey's cage number 0 means it is free. Init or Load must have filled the fields before the
 * rest can work.
 */
#include "Mission/Mission21.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Mission/MissionScreens.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/CageMissionSkills.h"
#include "Skill/MoveSkills.h"
#include "Skill/SkillRegistry.h"
#include "Skill/VehicleSkills.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonServices.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/Path.h"
#include "World/TypeHolder.h"
#include "World/VObject.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kSource = "src/Mission/Mission21";
constexpr const char* kTitle = "Versuchsaffen mit t\xf6"
                               "dlichem Virus entkommen aus Milit\xe4rlabor!";
// The order fixes each monkey's part: index 0 takes to the trees, index 1 hops over the rocks and
// rides the logs. Code below tests these indices directly, so the names must not be reordered.
constexpr const char* kMonkeyNames[3] = {"Affe1", "Affe2", "Affe3"};
constexpr const char* kFrontNames[3] = {"Cage1F", "Cage2F", "Cage3F"};

constexpr int32_t kZone = 3;
constexpr int32_t kCageDoorSound = 100;
constexpr int32_t kBiological = 2;
constexpr int32_t kInVehicleLayer = 1;
constexpr int32_t kStoredLayer = 6;
constexpr int32_t kReplace = 0, kAppend = 4, kKeepCurrent = 5;
constexpr int32_t kEatWaitMs = 10000;
// A segment of the log path takes the steps 0 to 98, which is 99 updates; the end point itself is
// reached as step 0 of the next segment.
constexpr int32_t kMaxLogStep = 99;
constexpr int32_t kLogWaitSegment = 9;
constexpr int32_t kMonkey2JumpSegment = 12;
constexpr int32_t kScareDistance = 100;
constexpr int32_t kScaresPerRock = 40;
constexpr int32_t kTreeHeight = 50;
constexpr int32_t kFreeRadius = 200;
constexpr int32_t kTrailerVersion = 1;

// Initialising this constant is what enters the class in the mission factory before the game asks
// for mission 21. Nothing reads the value, hence the attribute.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(21, []() -> CBaseMission* { return new CMission21; });

CEnvironment* World() { return GetGameWorld(); }
CBaseObject* In(CBaseObject** slot) { return slot ? *slot : nullptr; }
bool NameIs(const CBaseObject* o, const char* name) { return o && Platform::EqualsNoCase(o->m_pName, name); }
bool TypeIs(const CBaseObject* o, const char* name) {
    return o && o->m_pType && Platform::EqualsNoCase(o->m_pType->m_pName, name);
}
// Matches by prefix, so that type names which go on after "Doctor" count as well. The upper or
// lower case of the letters does not matter.
bool IsDoctor(const CBaseObject* o) {
    return o && o->m_pType && o->m_pType->m_pName.size() >= 6 &&
           Platform::EqualsNoCase(o->m_pType->m_pName.substr(0, 6), "Doctor");
}
// Counters are raised to 0 one by one before they are added, so a negative one cannot hide the
// other: -1 and 3 give 3, not 2.
int32_t N(int32_t v) { return std::max(v, 0); }
int32_t X(const CBaseObject& o) { return static_cast<int32_t>(o.m_fPosX); }
int32_t Y(const CBaseObject& o) { return static_cast<int32_t>(o.m_fPosY); }

// Pairs the slot with the id of the object now in it, or -1 when it is empty. Comparing the id
// later shows whether the slot still holds the same object.
SObjectHandle HandleOf(CBaseObject** slot) { return {slot, slot && *slot ? (*slot)->m_iId : -1}; }

CBaseObject** ObjectNamed(const char* name) {
    CEnvironment* world = World();
    return world ? world->FindObject(name) : nullptr;
}
CBaseObject** SceneryNamed(const char* name) {
    CEnvironment* world = World();
    return world ? world->FindVObject(name) : nullptr;
}

// The monkey's object link: a cage part points at the banana or at the caught ape.
void Link(CBaseObject* part, CBaseObject** to) {
    // A null target clears the link. A part that is not a CObject has no link and is left alone.
    if (CObject* o = AsThing(part))
        o->SetParent(to);
}
// Follows a link only while the id in the target slot still equals the one remembered, so a link
// to an object that has gone or been replaced reads as null.
CBaseObject* Linked(const CBaseObject* part) {
    const CObject* o = AsThing(const_cast<CBaseObject*>(part));
    if (!o || !o->m_ppParent || !*o->m_ppParent || (*o->m_ppParent)->m_iId != o->m_iParentId)
        return nullptr;
    return *o->m_ppParent;
}

void PutAt(CBaseObject& o, float x, float y) { o.SetPosition(x, y, false, 0); }

// Undoes what AttachTo did when a cage was loaded: the object hangs on nothing any more and is
// back on layer 0.
void Detach(CBaseObject& o) {
    o.AttachTo(nullptr, false);
    o.m_iLayer = 0;
}

} // namespace

CMission21::CMission21() {
    m_iMissionNumber = 21;
    // A chimpanzee goes for the banana in a cage only while the cage's door is open. Filled
    // here, not in Init, so that a mission read from a savegame has it too.
    g_PersonServices.cageState = [](CBaseObject* part) -> int32_t {
        // The callback captures nothing and asks for the running mission at each call, so it holds
        // no pointer that could outlive it. The result is the front's frame: 0 is the open door, 1
        // the shut one. A part that belongs to no cage gives 0 too.
        CMission21* mission = GetCurrentMissionAs<CMission21>(21);
        const int32_t cage = mission && part ? mission->CageOf(part->m_ppHandle) : 0;
        const CObject* front = cage ? AsThing(mission->Front(cage)) : nullptr;
        return front ? front->m_iFrame : 0;
    };
}

// Answers for either half of a cage by comparing slots only. A part that is in none of the three
// cages counts as shut.
bool CMission21::GetCageFlag(CBaseObject** part) const {
    if (!part)
        return false;
    CBaseObject** const parts[3][2] = {
        {m_hCage1Front, m_hCage1Back}, {m_hCage2Front, m_hCage2Back}, {m_hCage3Front, m_hCage3Back}};
    for (int i = 0; i < 3; ++i)
        if (part == parts[i][0] || part == parts[i][1])
            return m_bCageOpen[i] != 0;
    return false;
}

// Only a front leads to another part, its back. A back, or a part of no cage, is handed back
// unchanged, so a caller gets null only when the argument or the stored back is null.
CBaseObject** CMission21::GetCagePartner(CBaseObject** part) const {
    if (part && part == m_hCage1Front)
        return m_hCage1Back;
    if (part && part == m_hCage2Front)
        return m_hCage2Back;
    if (part && part == m_hCage3Front)
        return m_hCage3Back;
    return part;
}

CBaseObject** CMission21::FrontSlot(int32_t cage) const {
    return cage == 1 ? m_hCage1Front : cage == 2 ? m_hCage2Front : cage == 3 ? m_hCage3Front : nullptr;
}
CBaseObject** CMission21::BackSlot(int32_t cage) const {
    return cage == 1 ? m_hCage1Back : cage == 2 ? m_hCage2Back : cage == 3 ? m_hCage3Back : nullptr;
}
// The ids lie in pairs, front then back: cage 2 uses entries 2 and 3. For a cage outside 1 to 3
// the slot is null and the test ends before the array is indexed, so callers may pass 0 or -1 and
// get null.
CBaseObject* CMission21::Front(int32_t cage) const {
    CBaseObject* o = In(FrontSlot(cage));
    return o && o->m_iId == m_iCageId[2 * (cage - 1)] ? o : nullptr;
}
CBaseObject* CMission21::Back(int32_t cage) const {
    CBaseObject* o = In(BackSlot(cage));
    return o && o->m_iId == m_iCageId[2 * (cage - 1) + 1] ? o : nullptr;
}

// Gives the cage number 1 to 3 for either half, or 0 when the part is foreign or no longer the
// object recorded at the start. The callbacks treat 0 as "not a cage" and stop.
int32_t CMission21::CageOf(CBaseObject** part) const {
    if (!part || !*part)
        return 0;
    for (int32_t c = 1; c <= 3; ++c)
        if ((part == FrontSlot(c) && Front(c)) || (part == BackSlot(c) && Back(c)))
            return c;
    return 0;
}

// Pass 1 to 3 here. With 0 it would find the first free monkey, because 0 in m_iMonkeyCage stands
// for free; -1 is the answer for an empty cage.
int32_t CMission21::MonkeyInCage(int32_t cage) const {
    for (int32_t i = 0; i < 3; ++i)
        if (m_iMonkeyCage[i] == cage)
            return i;
    return -1;
}

bool CMission21::Setup() {
    SetUpMission(*this, kTitle, "mission21", "mi21", 7, 20000);
    return true;
}

// Shared by Init and Load, because these pieces are not written to the savegame and must be found
// by name again. Missing ones are left null here and reported by Init. The rocks "Fels2" to
// "Fels4" are objects, while "Fels5" is scenery and comes from the other lookup.
void CMission21::FindScenery() {
    CEnvironment* world = World();
    m_pLogPath = world ? world->FindPath("Baumpfad") : nullptr;
    m_hMonkey2Goal = SceneryNamed("Affe2Ziel");
    m_hLab = SceneryNamed("Labor");
    for (int32_t i = 0; i < 3; ++i)
        m_hRock[i] = ObjectNamed(FormatName("Fels%d", i + 2).c_str());
    m_hRock5 = SceneryNamed("Fels5");
    m_hWoods = SceneryNamed("B\xe4ume");
}

bool CMission21::Init() {
    CEnvironment* world = World();
    if (!world)
        return false;
    // Every piece is looked up, so that each missing one is said.
    bool ok = true;
    auto object = [&](const char* name) {
        CBaseObject** slot = world->FindObject(name);
        if (!slot)
            ok = ReportMissing(kSource, "object", name);
        return slot;
    };
    auto person = [&](const char* name) {
        CBaseObject** slot = world->FindPerson(name);
        if (!slot)
            ok = ReportMissing(kSource, "person", name);
        return HandleOf(slot);
    };
    // Takes a slot that FindScenery has already looked up and only reports it, unlike the two
    // lambdas above, which search themselves.
    auto scenery = [&](CBaseObject** slot, const char* name) {
        if (!slot)
            ok = ReportMissing(kSource, "scenery object", name);
    };
    m_hCage1Front = object("Cage1F");
    m_hCage2Front = object("Cage2F");
    m_hCage3Front = object("Cage3F");
    m_hCage1Back = object("Cage1B");
    m_hCage2Back = object("Cage2B");
    m_hCage3Back = object("Cage3B");
    // Front before back for each cage: Front and Back compute their index into m_iCageId from this
    // order, and Save and Load use the same one.
    CBaseObject** const parts[6] = {m_hCage1Front, m_hCage1Back,  m_hCage2Front,
                                    m_hCage2Back,  m_hCage3Front, m_hCage3Back};
    for (int32_t i = 0; i < 6; ++i)
        m_iCageId[i] = HandleOf(parts[i]).id;
    for (int32_t i = 0; i < 3; ++i)
        m_hMonkey[i] = person(kMonkeyNames[i]);
    m_hDoctor = person("Arzt");
    if (const CBaseObject* doctor = m_hDoctor.Object()) {
        // The starting place is remembered because OnDoctorWaitDone sends the doctor back to it
        // after an examination.
        m_iDoctorHomeX = X(*doctor);
        m_iDoctorHomeY = Y(*doctor);
    }
    for (int32_t i = 0; i < 3; ++i)
        if (CPerson* monkey = AsPerson(m_hMonkey[i].Object())) {
            monkey->m_cDrawLevel = 1;
            // The second monkey starts calm and without contamination. It becomes a carrier only
            // when StartExamination brings it into play.
            monkey->m_bAlarmed = i != 1 ? 1 : 0;
            if (i == 1)
                monkey->SetContamination(0);
        }
    FindScenery();
    for (int32_t i = 0; i < 3; ++i)
        if (!m_hRock[i])
            ok = ReportMissing(kSource, "object", FormatName("Fels%d", i + 2).c_str());
    scenery(m_hRock5, "Fels5");
    scenery(m_hLab, "Labor");
    scenery(m_hMonkey2Goal, "Affe2Ziel");
    m_hLogs = HandleOf(object("Baumst\xe4mme"));
    if (!m_pLogPath)
        ok = ReportMissing(kSource, "path", "Baumpfad");
    for (int32_t i = 0; i < kTrees; ++i) {
        m_hTree[i] = object(FormatName("Baum%d", i + 1).c_str());
        m_iTreeId[i] = HandleOf(m_hTree[i]).id;
    }
    scenery(m_hWoods, "B\xe4ume");
    // The offset from front to back is measured on cage 1 alone and then used for every cage that
    // is set down. With a front at (100, 50) and a back at (110, 40) it is (10, -10).
    if (const CBaseObject* front = Front(1), *back = Back(1); front && back) {
        m_iCageBackDX = X(*back) - X(*front);
        m_iCageBackDY = Y(*back) - Y(*front);
    }
    return ok;
}

// Besides handing out skills, this protects doctors who come in after the serum is ready; Update
// covers those already there at that moment. The early return on the role means that the cage and
// log skills go to the player's people only.
void CMission21::AddMissionSkills(CBaseObject** unit) {
    CMovedObject* moved = unit && *unit ? dynamic_cast<CMovedObject*>(*unit) : nullptr;
    if (!moved)
        return;
    CPerson* person = AsPerson(moved);
    if (m_bSerumAvailable && person && IsDoctor(person))
        person->m_bProtected = 1;
    const std::initializer_list<int32_t> moveSounds = {10, 11, 12, 13, 14, 15};
    // The skill lists of the two vehicle types are cleared and rebuilt, so an empty one can only
    // load and a laden one can only unload. Adding without clearing would leave the earlier skills
    // in place.
    if (TypeIs(moved, "F110")) {
        moved->ClearSkills();
        moved->AddSkill(GetSkillOf<CSkill_Go>(), moveSounds);
        moved->AddSkill(GetSkillOf<CSkill_UseBridge>(), moveSounds);
        moved->AddSkill(GetSkillOf<CSkill_ReturnToBase>(), moveSounds);
        moved->AddSkill(GetSkillOf<CSkill_M21_LoadUpCage>(), {});
    } else if (TypeIs(moved, "F110WithObj")) {
        moved->ClearSkills();
        moved->AddSkill(GetSkillOf<CSkill_Go>(), moveSounds);
        moved->AddSkill(GetSkillOf<CSkill_UseBridge>(), moveSounds);
        moved->AddSkill(GetSkillOf<CSkill_M21_UnloadCage>(), {});
    }
    if (!person || person->m_iRole != kRolePlayer)
        return;
    for (const char* type : {"Firefighter", "Firefighter2", "Firefighter3", "Policeman"})
        if (TypeIs(person, type)) {
            moved->AddSkill(GetSkillOf<CSkill_M21_OpenCage>(), {});
            moved->AddSkill(GetSkillOf<CSkill_M21_CloseCage>(), {});
            moved->AddSkill(GetSkillOf<CSkill_GetBanana>(), {});
            moved->AddSkill(GetSkillOf<CSkill_M21_PutBananaIntoCage>(), {});
        }
    for (const char* type :
         {"FirefighterAxe", "Firefighter2Axe", "Firefighter3Axe", "FirefighterShears", "Firefighter2Shears"})
        if (TypeIs(person, type))
            moved->AddSkill(GetSkillOf<CSkill_M21_LooseLogs>(), {});
}

bool CMission21::CanApplySkill(CSkill* skill, CBaseObject** unit, CBaseObject** target) {
    (void)unit, (void)target;
    // Loosening the logs is allowed while they lie still and the second monkey's stage is above 0.
    // UpdateMonkey2 sets the stage to 0 once the monkey has left the logs, and from then on the
    // skill is refused.
    if (skill && skill == GetSkillOf<CSkill_M21_LooseLogs>())
        return m_iMonkey2Stage > 0 && !m_bLogsMoving;
    return true;
}

// Opens the door in two records that must agree: the front's frame, which the chimpanzees ask for
// through cageState, and m_bCageOpen, which OnWaitDone and OnAction98 read. OnAction99 sets both
// the other way round.
void CMission21::OnAction100(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    const int32_t cage = CageOf(target);
    if (!cage)
        return;
    if (CObject* front = AsThing(Front(cage)))
        front->m_iFrame = 0;
    m_bCageOpen[cage - 1] = 1;
}

void CMission21::OnAction99(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    if (const int32_t cage = CageOf(target)) {
        if (CObject* front = AsThing(Front(cage)))
            front->m_iFrame = 1;
        m_bCageOpen[cage - 1] = 0;
    }
    // The sound stands outside the cage test, so it is requested for any target.
    if (g_pSoundManager)
        g_pSoundManager->PlaySound(kCageDoorSound, kZone, 0, AsThing(In(target)));
}

// Puts a banana into the cage of the given part. Nothing is linked until the object exists, so a
// missing cage, type or object leaves the cage as it was.
void CMission21::OnAction105(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    const int32_t cage = CageOf(target);
    CBaseObject* back = Back(cage);
    CEnvironment* world = World();
    if (!back || !world || !g_pTypeHolder)
        return;
    CObjectType* type = g_pTypeHolder->LoadObjectType("Banana", "MissionSpecials", kOnDemand);
    if (!type)
        return;
    // The type's hot spot is subtracted so that this point, and not the object's origin, falls on
    // the back's position: a back at x 200 and a hot spot of 12 give 188.
    CBaseObject** banana = world->CreateObject(type, back->m_fPosX - static_cast<float>(type->m_iHotX),
                                               back->m_fPosY - static_cast<float>(type->m_iHotY));
    if (!banana || !*banana)
        return;
    // The link from the back to the banana is the one OnAction106 follows to find the food and
    // OnAction98 to carry it along; the other one leads from the banana to its cage.
    Link(*banana, back->m_ppHandle);
    Link(back, banana);
}

// Sends a monkey into an open cage to eat, then to wait, then to leave. Whether it really gets out
// is settled in OnWaitDone when the wait ends, so the player has until then to shut the door.
void CMission21::OnAction106(CBaseObject** unit, CBaseObject** cagePart, int32_t x, int32_t y) {
    const int32_t cage = CageOf(cagePart);
    CObject* front = AsThing(Front(cage));
    CBaseObject* back = Back(cage);
    CPerson* monkey = AsPerson(In(unit));
    if (!front || !back || !monkey || front->m_iFrame != 0)
        return;
    monkey->QueueStraightMove(kKeepCurrent, back->m_fPosX, back->m_fPosY);
    // The banana has to be fetched before the links are cut, as the back's link is the only way to
    // it. Cutting both ends keeps the cage from pointing at food that is being eaten.
    CBaseObject* banana = Linked(back);
    Link(banana, nullptr);
    Link(back, nullptr);
    monkey->AddAction(kAppend, kActEat, ActionArgs().Handle(banana ? banana->m_ppHandle : nullptr));
    monkey->AddAction(kAppend, kActWait, ActionArgs().Int(kEatWaitMs));
    for (int32_t i = 0; i < 3; ++i)
        if (m_hMonkey[i].Object() == monkey) {
            // Three things now tie the monkey to the cage: the number, the link from the front and
            // the queued way out. The number is what OnWaitDone tests, so it must be set before
            // the wait runs out.
            m_aMonkeyExit[i][0] = x;
            m_aMonkeyExit[i][1] = y;
            m_iMonkeyCage[i] = cage;
            Link(front, monkey->m_ppHandle);
            monkey->AddAction(kAppend, kActM21LeaveCage, ActionArgs().Handle(back->m_ppHandle).Int(x).Int(y));
            break;
        }
}

// The way out has two legs: a straight one to a point beside the cage part, then an ordinary move
// to (x, y). The second is appended so that it begins only after the first.
void CMission21::OnAction107(CBaseObject** unit, CBaseObject** cagePart, int32_t x, int32_t y) {
    CBaseObject* monkey = In(unit);
    if (!monkey || !In(cagePart))
        return;
    int32_t bx = 0, by = 0;
    monkey->GetPointBesideObject(cagePart, 10, &bx, &by);
    monkey->QueueStraightMove(kKeepCurrent, static_cast<float>(bx), static_cast<float>(by));
    monkey->QueueMoveTo(kAppend, static_cast<float>(x), static_cast<float>(y), -1);
}

// Called with the unit whose wait has ended. For a monkey the wait matters only while it has a
// cage number; other waits of the same monkey are passed over.
void CMission21::OnWaitDone(CBaseObject** unit) {
    if (!unit || !*unit)
        return;
    if (m_hDoctor.Object() == *unit)
        OnDoctorWaitDone();
    for (int32_t i = 0; i < 3; ++i) {
        CPerson* monkey = AsPerson(m_hMonkey[i].Object());
        const int32_t cage = m_iMonkeyCage[i];
        if (!monkey || monkey != *unit || cage < 1 || cage > 3)
            continue;
        // A shut door means caught, and the number and link stay so that the monkey travels with
        // its cage. An open door drops both, which makes the monkey free again and the cage empty.
        if (!m_bCageOpen[cage - 1]) {
            monkey->m_bCaught = 1;
            m_bMonkeyCaught = 1;
        } else {
            Link(Front(cage), nullptr);
            m_iMonkeyCage[i] = 0;
        }
    }
}

// Advances the examination by one state for each of the three waits that StartExamination queues.
// State 1 ends on arrival at the cage, state 2 starts the working animation, state 3 finishes. In
// state 0 the doctor's other waits have no effect.
void CMission21::OnDoctorWaitDone() {
    CPerson* doctor = AsPerson(m_hDoctor.Object());
    if (!doctor)
        return;
    switch (m_iDoctorState) {
    case 1:
        m_iDoctorState = 2;
        break;
    case 2:
        if (const CPersonType* type = dynamic_cast<const CPersonType*>(doctor->m_pType))
            doctor->SetAnimation(type->m_pUse);
        m_iDoctorState = 3;
        break;
    case 3: {
        doctor->QueueMoveTo(kKeepCurrent, static_cast<float>(m_iDoctorHomeX), static_cast<float>(m_iDoctorHomeY), -1);
        // The countdown is started only by the second monkey, so until that one has been brought
        // in an examination ends with the message that nothing was found.
        if (!m_bSerumCountdownOn) {
            ShowMissionMessage("Die Untersuchung blieb ohne Befund");
            PlayMissionVoice("audio/voice/messages/UntersuchtungOB1.wav");
        }
        const int32_t cage = m_iExaminedCage;
        // The test for 1 or more keeps a cage number of 0 from picking a free monkey, which would
        // then vanish from the map.
        if (const int32_t i = MonkeyInCage(cage); i >= 0 && cage >= 1)
            if (CBaseObject* monkey = m_hMonkey[i].Object()) {
                monkey->m_bVisible = 0;
                monkey->m_iLayer = kStoredLayer;
            }
        // The cage disappears together with its monkey. Front and Back give null for a cage number
        // out of range, so the loop then does nothing.
        for (CBaseObject* part : {Front(cage), Back(cage)})
            if (part) {
                part->m_bVisible = 0;
                part->m_iLayer = kStoredLayer;
            }
        m_iExaminedCage = -1;
        m_iDoctorState = 0;
        break;
    }
    default:
        break;
    }
}

// Loads a cage onto the unit. The target has to be a front, recognised by name; for anything else
// the number stays 0, Front gives null and the method ends.
void CMission21::OnAction98(CBaseObject** unit, CBaseObject** target) {
    CBaseObject* loader = In(unit);
    CBaseObject* part = In(target);
    if (!loader || !part)
        return;
    int32_t cage = 0;
    for (int32_t c = 1; c <= 3; ++c)
        if (NameIs(part, kFrontNames[c - 1]))
            cage = c;
    CBaseObject* front = Front(cage);
    CBaseObject* back = Back(cage);
    if (!front || !back)
        return;
    // With the door open the monkey gets away before anything is attached. Its link and number
    // must be cleared first, or the steps below would load it too. Dropping its actions also
    // removes the rest of its visit to the cage.
    if (m_bCageOpen[cage - 1])
        for (int32_t i = 0; i < 3; ++i) {
            CPerson* monkey = AsPerson(m_hMonkey[i].Object());
            if (!monkey || m_iMonkeyCage[i] != cage)
                continue;
            monkey->ClearActions();
            monkey->m_bCaught = 0;
            monkey->m_bAlarmed = 1;
            const bool exact = i == 0 && cage == 1;
            // The first monkey in cage 1 appears exactly at the front; otherwise the place is
            // shifted by (-50, +100), so a front at (400, 300) gives (350, 400).
            PutAt(*monkey, front->m_fPosX + (exact ? 0.0f : -50.0f), front->m_fPosY + (exact ? 0.0f : 100.0f));
            Link(front, nullptr);
            m_iMonkeyCage[i] = 0;
        }
    back->AttachTo(unit, true);
    front->AttachTo(unit, true);
    // Takes along what the halves point at: the banana on the back, the monkey on the front. The
    // monkey is also looked up by its number below, which does not depend on the link.
    for (CBaseObject* part2 : {back, front})
        if (CBaseObject* linked = Linked(part2))
            linked->AttachTo(unit, true);
    if (const int32_t i = MonkeyInCage(cage); i >= 0)
        if (CBaseObject* monkey = m_hMonkey[i].Object())
            monkey->AttachTo(unit, true);
}

// Sets a cage down around the half that is given, whose own position is taken as it stands. The
// other half, the linked things and the monkey are detached from the vehicle and placed to match.
void CMission21::OnAction101(CBaseObject** unit, CBaseObject** cagePart) {
    (void)unit;
    const int32_t cage = CageOf(cagePart);
    if (!cage)
        return;
    CBaseObject* part = *cagePart;
    const bool isFront = cagePart == FrontSlot(cage);
    CBaseObject* partner = isFront ? Back(cage) : Front(cage);
    // The stored offset runs from front to back, so it is reversed when the back is the given
    // half. With an offset of (10, -10) a front at (300, 200) puts the back at (310, 190), and
    // that back leads to (300, 200) again.
    const float sign = isFront ? 1.0f : -1.0f;
    if (partner) {
        Detach(*partner);
        PutAt(*partner, part->m_fPosX + sign * static_cast<float>(m_iCageBackDX),
              part->m_fPosY + sign * static_cast<float>(m_iCageBackDY));
    }
    for (CBaseObject* p : {part, partner})
        if (CBaseObject* linked = p ? Linked(p) : nullptr) {
            Detach(*linked);
            PutAt(*linked, p->m_fPosX, p->m_fPosY);
        }
    // Comes after the linked things on purpose: the front's link has just put the monkey at the
    // front, and this moves it to the back, where it sat before.
    if (const int32_t i = MonkeyInCage(cage); i >= 0)
        if (CBaseObject* monkey = m_hMonkey[i].Object(); monkey && Back(cage)) {
            Detach(*monkey);
            PutAt(*monkey, Back(cage)->m_fPosX, Back(cage)->m_fPosY);
        }
    // Only a cage with a monkey in it, set down inside the laboratory's area, starts an
    // examination. The given half decides, not its partner.
    if (IsInsideScenery(m_hLab, *part) && MonkeyInCage(cage) >= 0)
        StartExamination(cage);
}

void CMission21::StartExamination(int32_t cage) {
    CPerson* doctor = AsPerson(m_hDoctor.Object());
    if (doctor) {
        // The doctor's queue is emptied only when no examination is running; otherwise the new
        // actions are appended to it.
        if (m_iDoctorState == 0)
            doctor->ClearActions();
    }
    m_iExaminedCage = cage;
    ShowMissionMessage("Der Affe wird untersucht...");
    if (doctor) {
        doctor->AddAction(kAppend, kActGoToSide,
                          ActionArgs().Handle(BackSlot(cage)).Int(4).Int(2).Int(6).Int(10).Int(14));
        // One wait for each state in OnDoctorWaitDone, so the number of waits and the states must
        // be changed together. The first is over at once and merely marks the arrival, the next
        // two last 2 and 20 seconds.
        for (int32_t ms : {2, 2000, 20000})
            doctor->AddAction(kAppend, kActWait, ActionArgs().Int(ms));
    }
    m_iDoctorState = 1;
    PlayMissionVoice("audio/voice/messages/AffenUntersuchung2.wav");
    // The second monkey comes into play when the first has a cage number, or the third while the
    // river message has not been shown. Before that it carries no contamination and UpdateMonkey2
    // ignores it.
    if (m_iMonkeyCage[0] != 0 || (m_iMonkeyCage[2] != 0 && !m_bRiverMsgShown)) {
        if (CPerson* monkey2 = AsPerson(m_hMonkey[1].Object())) {
            monkey2->m_bVisible = 1;
            monkey2->SetContamination(kBiological);
        }
        m_bMonkey2Active = 1;
        ShowMissionMessage("Einer der Affen wurde am Flussufer s\xfc"
                           "dlich der Stadt gesehen");
        m_bRiverMsgShown = 1;
    }
    // Having the second monkey in a cage is what starts the serum countdown. The flag is set
    // before the doctor finishes, so his closing message is left out.
    if (m_iMonkeyCage[1] != 0)
        m_bSerumCountdownOn = 1;
}

// Sets the logs moving from the first point of the path. The segment starts at 1, so the next
// UpdateLogs puts them on the second point and goes on from there. A second call while they move
// is ignored.
void CMission21::OnAction103(CBaseObject** unit, CBaseObject** target) {
    (void)unit, (void)target;
    CBaseObject* logs = m_hLogs.Object();
    if (m_bLogsMoving || !logs || !m_pLogPath || m_pLogPath->m_Points.empty())
        return;
    m_bLogsMoving = 1;
    m_iLogSegment = 1;
    PutAt(*logs, m_pLogPath->m_Points[0].x, m_pLogPath->m_Points[0].y);
    logs->m_cDrawLevel = -1;
    m_iLogStep = 0;
}

void CMission21::OnAction65(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    if (CPerson* person = AsPerson(In(target)))
        person->Injure(false, false, false);
}

// A contaminated "FluchtHannes" who reaches a path point has escaped, and the flag makes IsFailed
// true from then on. False is returned in this case only.
bool CMission21::OnPathPointReached(CBaseObject** person) {
    const CPerson* p = AsPerson(In(person));
    if (p && NameIs(p, "FluchtHannes") && p->m_cContamination != 0) {
        m_bInfectedEscaped = 1;
        return false;
    }
    return true;
}

// The range is checked first, so ChooseTree may try neighbours beyond either end. A tree that
// burns or has been replaced by another object does not count.
bool CMission21::IsTreeUsable(int32_t index) const {
    if (index < 0 || index >= kTrees)
        return false;
    const CBaseObject* tree = In(m_hTree[index]);
    return tree && tree->m_iId == m_iTreeId[index] && tree->m_iFireState == 0;
}

// Returns the tree for the first monkey and keeps its index in m_iTree: -1 before the first jump,
// kNoTreeLeft once the chain is over. The first call takes the lowest usable tree; later ones keep
// the present tree while it is usable.
CBaseObject** CMission21::ChooseTree() {
    if (m_iTree == -1) {
        for (int32_t i = 0; i < kTrees; ++i)
            if (IsTreeUsable(i)) {
                m_iTree = i;
                return m_hTree[i];
            }
        m_iTree = kNoTreeLeft;
        return nullptr;
    }
    // The last tree ends the chain even if it does not burn, and so does a negative index.
    if (m_iTree >= kTrees - 1 || m_iTree < 0) {
        m_iTree = kNoTreeLeft;
        return nullptr;
    }
    if (IsTreeUsable(m_iTree))
        return m_hTree[m_iTree];
    // Neighbours are tried in this order, lower numbers first: if tree 5 burns, 2, 3, 4, 6 and 7
    // follow. The first usable one wins.
    for (int32_t d : {-3, -2, -1, 1, 2})
        if (IsTreeUsable(m_iTree + d)) {
            m_iTree += d;
            return m_hTree[m_iTree];
        }
    m_iTree = kNoTreeLeft;
    return nullptr;
}

// Moves the first monkey through the trees. It stays on the ground until it enters the woods, then
// sits in a tree, raised and not alarmed, until fire drives it to the next one or down.
void CMission21::UpdateTree() {
    CPerson* monkey = AsPerson(m_hMonkey[0].Object());
    if (!monkey)
        return;
    auto jump = [&](CBaseObject** tree) {
        monkey->AddAction(kReplace, kActM21Jump, ActionArgs().Int(X(**tree)).Int(Y(**tree)));
    };
    if (m_iTree == -1) {
        if (!IsInsideScenery(m_hWoods, *monkey))
            return;
        if (CBaseObject** tree = ChooseTree()) {
            jump(tree);
            monkey->m_cDrawLevel = 1;
            monkey->m_iHeight = kTreeHeight;
            monkey->m_bAlarmed = 0;
        }
        return;
    }
    if (m_iTree == kNoTreeLeft)
        return;
    // ChooseTree changes the index only when the monkey has to move, so an equal index means that
    // it stays and no new jump is queued.
    const int32_t before = m_iTree;
    CBaseObject** tree = ChooseTree();
    if (m_iTree == before)
        return;
    if (tree) {
        jump(tree);
        return;
    }
    // Without a tree the monkey comes down on a free spot near its position. Height, draw level
    // and alarm are set back to undo what the first jump changed; otherwise it would go on as if
    // still in a tree.
    float x = monkey->m_fPosX, y = monkey->m_fPosY;
    monkey->FindFreeSpot(15, &x, &y, kFreeRadius);
    PutAt(*monkey, x, y);
    monkey->m_cDrawLevel = 0;
    monkey->m_iHeight = 0;
    monkey->m_bAlarmed = 1;
}

// Moves the logs one step along the path for each update and takes the second monkey with them
// during stage 5.
void CMission21::UpdateLogs() {
    CBaseObject* logs = m_hLogs.Object();
    if (!m_bLogsMoving || !logs || !m_pLogPath)
        return;
    const std::vector<SPoint16>& points = m_pLogPath->m_Points;
    const int32_t count = static_cast<int32_t>(points.size());
    // Stops at the last point. The test also guarantees that the segment's end point, index + 1,
    // exists when it is read below.
    if (m_iLogSegment >= count - 1 || m_iLogSegment < 0) {
        m_bLogsMoving = 0;
        return;
    }
    // The logs lie still here until the monkey is aboard. UpdateMonkey2 sees this segment and sets
    // stage 5, which lets them drift on.
    if (m_iLogSegment == kLogWaitSegment && m_iMonkey2Stage != 5)
        return;
    const SPoint16 a = points[size_t(m_iLogSegment)], b = points[size_t(m_iLogSegment + 1)];
    // The step is the hundredth part of the way covered: step 50 between x 100 and x 140 gives
    // 120. The position is worked out before the step is raised, so step 0 lies exactly on the
    // segment's start.
    const float s = 0.01f * static_cast<float>(m_iLogStep);
    const float x = static_cast<float>(a.x) + static_cast<float>(b.x - a.x) * s;
    const float y = static_cast<float>(a.y) + static_cast<float>(b.y - a.y) * s;
    if (++m_iLogStep >= kMaxLogStep) {
        m_iLogStep = 0;
        ++m_iLogSegment;
    }
    PutAt(*logs, x, y);
    if (m_iMonkey2Stage == 5)
        if (CBaseObject* monkey = m_hMonkey[1].Object()) {
            PutAt(*monkey, x, y);
            monkey->m_cDrawLevel = 1;
        }
}

// Drives the second monkey. Below stage 4 cars scare it from rock to rock, at stage 4 it waits for
// the logs, at stage 5 it rides them, and stage 0 ends the script.
bool CMission21::UpdateMonkey2() {
    CPerson* monkey = AsPerson(m_hMonkey[1].Object());
    if (m_iMonkey2Stage == 0 || !m_bMonkey2Active || !monkey)
        return true;
    if (m_iMonkey2Stage == 4 && m_iLogSegment == kLogWaitSegment) {
        m_iMonkey2Stage = 5;
        if (const CBaseObject* logs = m_hLogs.Object())
            PutAt(*monkey, logs->m_fPosX, logs->m_fPosY);
        return false;
    }
    // Stage 0 also stops UpdateLogs from pulling the monkey along, so the jump is not overridden.
    // The jump replaces the queue and the walk to the goal is appended behind it.
    if (m_iMonkey2Stage == 5 && m_iLogSegment == kMonkey2JumpSegment) {
        m_iMonkey2Stage = 0;
        monkey->m_cDrawLevel = 0;
        monkey->m_bAlarmed = 1;
        if (const CBaseObject* rock = In(m_hRock5))
            monkey->AddAction(kReplace, kActM21Jump, ActionArgs().Int(X(*rock)).Int(Y(*rock)));
        if (m_hMonkey2Goal && *m_hMonkey2Goal)
            monkey->AddAction(kAppend, kActGoToSide,
                              ActionArgs().Handle(m_hMonkey2Goal).Int(4).Int(2).Int(6).Int(10).Int(14));
        return false;
    }
    if (m_iMonkey2Stage >= 4)
        return true;
    CEnvironment* world = World();
    if (!world)
        return true;
    CObjectTable<CBaseObject>& cars = world->Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
        const CCar* car = AsCar(cars.At(i));
        if (!car || car->m_iMode != 2 ||
            !(TypeIs(car, "F203") || TypeIs(car, "F203WithInjured") || TypeIs(car, "F304")))
            continue;
        if (DistanceXY(float(X(*car)), float(Y(*car)), float(X(*monkey)), float(Y(*monkey))) >= kScareDistance)
            continue;
        // Every fitting car within range adds one scare per update: one car needs 40 updates for a
        // jump, two need 20. The count is kept when a car leaves and starts again only after a new
        // stage.
        if (++m_iScareCount < kScaresPerRock)
            continue;
        ++m_iMonkey2Stage;
        m_iScareCount = 0;
        // Stage 2 leads to "Fels2", stage 3 to "Fels3" and stage 4 to "Fels4". Stage 1 would give
        // -1, which is no rock.
        const int32_t rock = m_iMonkey2Stage - 2;
        if (rock >= 0 && rock < 3)
            if (const CBaseObject* r = In(m_hRock[rock]))
                monkey->AddAction(kReplace, kActM21Jump, ActionArgs().Int(X(*r)).Int(Y(*r)));
        if (m_iMonkey2Stage >= 4)
            break;
    }
    return true;
}

// The logs move before the second monkey is updated, so on reaching the waiting segment they can
// be boarded in the same update and drift on in the next. With 1200 ticks to the minute, as in
// GetScore, the first hint falls at 10 minutes.
bool CMission21::Update() {
    if (m_iTicks == 12000 && N(CurrentInjuredCivils) + N(CurrentInjuredRole3) >= 5)
        PlayMissionVoice("audio/voice/hints/M21_Epidemie1.wav");
    if (m_iTicks == 14400 && !m_bMonkeyCaught)
        PlayMissionVoice("audio/voice/hints/M21_AffenVirus1.wav");
    if (m_iTicks == 18000 && !m_bMonkeyCaught)
        PlayMissionVoice("audio/voice/hints/M21_Anlocken1.wav");
    // The messages use a flag that is saved, with >= instead of an exact tick, so each is shown
    // once and a late first check still shows it.
    if (m_iTicks >= 6000 && !m_bPlaygroundMsgShown) {
        m_bPlaygroundMsgShown = 1;
        ShowMissionMessage("Einer der Affen wurde in der N\xe4he des Spielplatzes gesichtet");
    }
    if (m_iTicks >= 10000 && !m_bWoodsMsgShown) {
        m_bWoodsMsgShown = 1;
        ShowMissionMessage("Ein weiterer Affe soll sich s\xfc"
                           "dlich des Labors in den W\xe4ldern befinden");
    }
    // The test for more than 0 comes before the decrement, so zero is reached once and the
    // announcement is not repeated, although the countdown flag stays set.
    if (m_bSerumCountdownOn && m_iSerumCountdown > 0 && --m_iSerumCountdown == 0) {
        ShowMissionMessage("Das Serum ist jetzt verf\xfc"
                           "gbar!");
        PlayMissionVoice("audio/voice/messages/SerumFertig1.wav");
        m_bSerumAvailable = 1;
        // Protects the doctors already on the map. Those who arrive later get the same from
        // AddMissionSkills.
        if (CEnvironment* world = World()) {
            CObjectTable<CBaseObject>& persons = world->Persons();
            for (int32_t i = 0; i < persons.GetHighWater(); ++i)
                if (CPerson* p = AsPerson(persons.At(i)); p && IsDoctor(p))
                    p->m_bProtected = 1;
        }
    }
    UpdateTree();
    UpdateLogs();
    UpdateMonkey2();
    return true;
}

// Exactly 25 contaminated people are still allowed, 26 are not, while a single death is enough. An
// injured monkey counts only for the first two and only until the serum is available.
bool CMission21::IsFailed() {
    if (N(CurrentBiologicalContaminatedCivils) + N(CurrentBiologicalContaminatedTaskforce) > 25)
        return true;
    if (DeadCivils + DeadTaskforce != 0)
        return true;
    for (int32_t i = 0; i < 2; ++i)
        if (const CPerson* monkey = AsPerson(m_hMonkey[i].Object()); monkey && monkey->m_bInjured && !m_bSerumAvailable)
            return true;
    return m_bInfectedEscaped != 0;
}

// Looks at the number of contaminated people only, so it is true whenever nobody is contaminated
// at the time of the call.
bool CMission21::IsAccomplished() {
    return N(CurrentBiologicalContaminatedCivils) + N(CurrentBiologicalContaminatedTaskforce) <= 0;
}

// Repeats the tests of IsFailed in the same order, so the text fits the reason that applied first.
// A change to one must be made in the other; the last line is left for a call when none of the
// reasons holds.
const char* CMission21::GetFailureText() {
    if (N(CurrentBiologicalContaminatedCivils) + N(CurrentBiologicalContaminatedTaskforce) > 25)
        return "Es wurden zu viele Personen kontaminiert";
    if (DeadCivils + DeadTaskforce != 0)
        return "Es kamen zu viele Menschen ums Leben";
    for (int32_t i = 0; i < 2; ++i)
        if (const CPerson* monkey = AsPerson(m_hMonkey[i].Object()); monkey && monkey->m_bInjured && !m_bSerumAvailable)
            return "Einer der Affen wurde verletzt";
    if (m_bInfectedEscaped)
        return "Ein Infizierter verlie\xdf das Einsatzgebiet";
    return "Cheat";
}

int32_t CMission21::GetScore() {
    // Whole minutes, rounded down. Up to 30 minutes bring the full 50 points, 37 bring (40 - 37) *
    // 5 = 15, and from 40 on the clamp keeps the result at 0.
    const int32_t minutes = m_iTicks / 1200;
    const int32_t timePoints = std::clamp((40 - minutes) * 5, 0, 50);
    const int32_t moneyPoints = MoneyPoints(*this, 10200, 196);
    return timePoints + moneyPoints;
}

namespace {
// A handle whose object has gone is written as an empty slot, so that a later game does not pick
// up whatever has taken its place.
void WriteHandle(Platform::BinaryWriter& out, int32_t kind, const SObjectHandle& h) {
    WriteSlotIndex(out, kind, h.IsValid() ? h.slot : nullptr);
}
} // namespace

// The order and width of the values are the file format: Load reads them back one for one, so a
// change here needs the same change there. The reserved byte is written to keep its place.
bool CMission21::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    CBaseObject** const parts[6] = {m_hCage1Front, m_hCage1Back,  m_hCage2Front,
                                    m_hCage2Back,  m_hCage3Front, m_hCage3Back};
    for (int32_t i = 0; i < 6; ++i)
        WriteHandle(out, kKindObject, {parts[i], m_iCageId[i]});
    for (const SObjectHandle& monkey : m_hMonkey)
        WriteHandle(out, kKindPerson, monkey);
    WriteHandle(out, kKindObject, m_hLogs);
    WriteHandle(out, kKindPerson, m_hDoctor);
    for (int32_t i = 0; i < kTrees; ++i) {
        WriteHandle(out, kKindObject, {m_hTree[i], m_iTreeId[i]});
        // The tree's id is stored beside its slot, because Load reads the bare slot here and
        // IsTreeUsable still needs the id to compare.
        out.I32(m_iTreeId[i]);
    }
    for (uint8_t open : m_bCageOpen)
        out.U8(open);
    for (int32_t cage : m_iMonkeyCage)
        out.I32(cage);
    for (const auto& exit : m_aMonkeyExit) {
        out.I32(exit[0]);
        out.I32(exit[1]);
    }
    out.I32(m_iCageBackDX);
    out.I32(m_iCageBackDY);
    out.I32(m_iTree);
    out.U8(m_bLogsMoving);
    out.I32(m_iLogStep);
    out.I32(m_iLogSegment);
    out.U8(m_bMonkey2Active);
    out.U8(m_bReserved21);
    out.I32(m_iMonkey2Stage);
    out.I32(m_iDoctorState);
    out.I32(m_iDoctorHomeX);
    out.I32(m_iDoctorHomeY);
    out.I32(m_iSerumCountdown);
    out.U8(m_bSerumCountdownOn);
    out.U8(m_bSerumAvailable);
    out.U8(m_bPlaygroundMsgShown);
    out.U8(m_bWoodsMsgShown);
    out.U8(m_bRiverMsgShown);
    out.I32(m_iScareCount);
    out.I32(m_iExaminedCage);
    // Not in the original block: without them a loaded game forgets an escape and a catch.
    WriteMissionTrailer(out, kTrailerVersion);
    out.U8(m_bInfectedEscaped);
    out.U8(m_bMonkeyCaught);
    return !out.Failed();
}

// The base class reads its part first, then the values follow in the order of Save. Scenery, rocks
// and the log path are not in the stream and are searched by name, so the world must already be
// there.
bool CMission21::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    FindScenery();
    CBaseObject** parts[6] = {};
    for (int32_t i = 0; i < 6; ++i) {
        const SObjectHandle h = ReadSlotHandle(in, kKindObject);
        parts[i] = h.slot;
        m_iCageId[i] = h.id;
    }
    m_hCage1Front = parts[0];
    m_hCage1Back = parts[1];
    m_hCage2Front = parts[2];
    m_hCage2Back = parts[3];
    m_hCage3Front = parts[4];
    m_hCage3Back = parts[5];
    for (SObjectHandle& monkey : m_hMonkey)
        monkey = ReadSlotHandle(in, kKindPerson);
    m_hLogs = ReadSlotHandle(in, kKindObject);
    m_hDoctor = ReadSlotHandle(in, kKindPerson);
    for (int32_t i = 0; i < kTrees; ++i) {
        m_hTree[i] = ReadSlotIndex(in, kKindObject);
        m_iTreeId[i] = in.I32();
    }
    for (uint8_t& open : m_bCageOpen)
        open = in.U8();
    for (int32_t& cage : m_iMonkeyCage) {
        cage = in.I32();
        // The number is used as an index into m_bCageOpen after subtracting 1, so a value outside
        // 0 to 3 is turned into 0, a free monkey.
        if (cage < 0 || cage > 3)
            cage = 0;
    }
    for (auto& exit : m_aMonkeyExit) {
        exit[0] = in.I32();
        exit[1] = in.I32();
    }
    m_iCageBackDX = in.I32();
    m_iCageBackDY = in.I32();
    m_iTree = in.I32();
    m_bLogsMoving = in.U8();
    m_iLogStep = in.I32();
    m_iLogSegment = in.I32();
    m_bMonkey2Active = in.U8();
    m_bReserved21 = in.U8();
    m_iMonkey2Stage = in.I32();
    m_iDoctorState = in.I32();
    m_iDoctorHomeX = in.I32();
    m_iDoctorHomeY = in.I32();
    m_iSerumCountdown = in.I32();
    m_bSerumCountdownOn = in.U8();
    m_bSerumAvailable = in.U8();
    m_bPlaygroundMsgShown = in.U8();
    m_bWoodsMsgShown = in.U8();
    m_bRiverMsgShown = in.U8();
    m_iScareCount = in.I32();
    m_iExaminedCage = in.I32();
    // The log's step and the scares start again at 0 before they reach their end.
    if (m_iLogStep < 0 || m_iLogStep >= kMaxLogStep || m_iScareCount < 0 || m_iScareCount >= kScaresPerRock)
        in.Fail();
    if (in.Failed())
        return false;
    const int32_t version = ReadMissionTrailer(in, kTrailerVersion);
    if (version < 0)
        return false;
    // Both flags are cleared first, because a savegame with a version below 1 brings no values for
    // them. A negative version has already ended the load.
    m_bInfectedEscaped = m_bMonkeyCaught = 0;
    if (version >= 1) {
        m_bInfectedEscaped = in.U8();
        m_bMonkeyCaught = in.U8();
        if (in.Failed())
            return false;
    }
    return true;
}
