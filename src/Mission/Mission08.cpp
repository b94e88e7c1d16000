/*
 * Runs the tanker mission: Init looks up the sailors, containers, sharks and scenery by name or
 * type and prepares a hidden explosion, and Update then drives the events each tick. Sailors go
 * into the water one by one, a container reaching the splash area brings a fish that draws the
 * sharks, and fire at "Bumm" sets off the explosion, which sends the remaining unhurt sailors
 * overboard. Lists keep a table slot together with the object's id, so an entry whose object is
 * gone is skipped. One-shot flags keep events from repeating and are saved, and Load must read
 * exactly the order Save writes.
 */
#include "Mission/Mission08.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/ConsoleOut.h"
#include "Base/Helper.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Units/Fire.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment/Environment.h"
#include "World/Path.h"
#include "World/TypeHolder.h"

#include <algorithm>

namespace {

constexpr const char* kTitle = "Supertanker brennt im Rafinieriehafen!";
constexpr int32_t kReplace = 0;
constexpr int32_t kAppend = 4;
// Out of every collision.
constexpr int32_t kOutOfPlayLayer = 6;
// The explosion plays once and then leaves the world.
constexpr int32_t kPlayOnceAndGo = 2;
constexpr int32_t kReactionHeat = 10000000;
// Counted on top of those already injured when the mission began, not from zero.
constexpr int32_t kManyInjured = 3;
// Compared with >, so five deaths are still tolerated and the sixth loses the mission.
constexpr int32_t kDeathLimit = 5;

// The initializer is run for its side effect: it registers the creator for mission 8 during static
// initialization, and nothing reads the bool afterwards.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(8, []() -> CBaseMission* { return new CMission08; });

// Covers both ways a handle can be empty: no slot at all, or a slot whose object is gone.
CBaseObject* At(CBaseObject** slot) { return slot ? *slot : nullptr; }
// A table slot can come to hold a different object, so the id noted when the list was built must
// still match. Go through this before touching any list entry.
CBaseObject* Valid(const CMission08::SEntry& e) {
    CBaseObject* o = At(e.slot);
    return o && o->m_iId == e.id ? o : nullptr;
}
float F(int32_t v) { return static_cast<float>(v); }
// Applied to each counter before adding, so that a negative one cannot cancel out a positive one:
// -1 and 1 give 1, not 0.
int32_t N(int32_t v) { return std::max(v, 0); }

// The first object of the kind with that name, reported on the console when missing.
CBaseObject** Named(CEnvironment& world, int32_t kind, const char* what, const char* name) {
    CBaseObject** slot = nullptr;
    if (kind == kKindObject)
        slot = world.FindObject(name);
    else if (kind == kKindPerson)
        slot = world.FindPerson(name);
    else if (kind == kKindVObject)
        slot = world.FindVObject(name);
    if (!slot)
        ConsolePrint("%s '%s' missing!", what, name);
    return slot;
}

// Yields an index rather than a pointer because the number goes into the save as it is. The name
// must match exactly, empty entries are skipped and the first match wins.
int32_t PathIndex(const CEnvironment& world, const char* name) {
    for (size_t i = 0; i < world.m_Paths.size(); ++i)
        if (world.m_Paths[i] && world.m_Paths[i]->m_pName == name)
            return static_cast<int32_t>(i);
    ConsolePrint("Path '%s' missing!", name);
    return -1;
}

// The entries of a list of one kind from the table: every object the test takes.
template <class Test> std::vector<CMission08::SEntry> Collect(CObjectTable<CBaseObject>& table, Test test) {
    std::vector<CMission08::SEntry> list;
    for (int32_t i = 0; i < table.GetHighWater(); ++i)
        if (CBaseObject* o = table.At(i); o && test(*o))
            list.push_back({table.Slot(i), o->m_iId, 0});
    return list;
}

// An entry whose object is gone is written with index -1 instead of being left out, so the count
// in front stays right. The flag byte is written only on request, and LoadList must be called with
// the same choice or every later value shifts.
void SaveList(Platform::BinaryWriter& out, int32_t kind, const std::vector<CMission08::SEntry>& list, bool flag) {
    out.I32(static_cast<int32_t>(list.size()));
    CEnvironment* world = GetGameWorld();
    for (const CMission08::SEntry& e : list) {
        out.I32(Valid(e) && world ? world->GetIndexInTable(kind, e.id) : -1);
        out.I32(e.id);
        if (flag)
            out.U8(e.flag);
    }
}

bool LoadList(Platform::BinaryReader& in, int32_t kind, int32_t capacity, std::vector<CMission08::SEntry>& list,
              bool flag) {
    int32_t count = 0;
    list.clear();
    // The count is checked against the table's capacity before the resize, so a damaged save
    // cannot ask for a huge list.
    if (!ReadSavedCount(in, capacity, count))
        return false;
    list.resize(static_cast<size_t>(count));
    for (CMission08::SEntry& e : list) {
        e.slot = ReadSlotIndex(in, kind);
        e.id = in.I32();
        e.flag = flag ? in.U8() : 0;
    }
    return !in.Failed();
}

} // namespace

CMission08::CMission08() { m_iMissionNumber = 8; }

bool CMission08::Setup() {
    SetUpMission(*this, kTitle, "mission08", "mi08", 2, 50000);
    return true;
}

// Fails only without a world. Missing objects and paths are reported on the console and leave a
// null slot or -1, which is why later code goes through At().
bool CMission08::Init() {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return false;
    m_Containers =
        Collect(world->Objects(), [](const CBaseObject& o) { return Platform::EqualsNoCase(o.m_pName, "Container"); });
    m_pSplashArea = Named(*world, kKindVObject, "Object", "Plums");
    m_hBumm = Named(*world, kKindObject, "Object", "Bumm");
    m_Sailors =
        Collect(world->Persons(), [](const CBaseObject& o) { return Platform::EqualsNoCase(o.m_pName, "Seemann"); });
    // Sharks are recognised by their person type, not their own name. Anyone named "Seemann" is
    // excluded, so no person ends up in both lists.
    m_Sharks = Collect(world->Persons(), [](const CBaseObject& o) {
        const CPerson* p = dynamic_cast<const CPerson*>(&o);
        const CPersonType* type = p ? p->GetPersonType() : nullptr;
        return type && !Platform::EqualsNoCase(o.m_pName, "Seemann") && type->m_pName == "Animal - Shark";
    });
    m_iDrownPath1 = PathIndex(*world, "Ertrinken1");
    m_iDrownPath2 = PathIndex(*world, "Ertrinken2");
    m_iDrownPath3 = PathIndex(*world, "Ertrinken3");

    m_hTankerExplosion = nullptr;
    if (CBaseObject* bumm = At(m_hBumm)) {
        CObjectType* type = g_pTypeHolder ? g_pTypeHolder->FindObjectType("Big03", "Explosions", false) : nullptr;
        if (type) {
            // The type's hot spot is taken off the position of "Bumm": at x 500 with a hot spot of
            // 60 the explosion is created at 440.
            const int32_t x = static_cast<int32_t>(bumm->m_fPosX) - type->m_iHotX;
            const int32_t y = static_cast<int32_t>(bumm->m_fPosY) - type->m_iHotY;
            m_hTankerExplosion = world->CreateObject(type, F(x), F(y));
        }
        if (CBaseObject* explosion = At(m_hTankerExplosion)) {
            explosion->SetName("Shibby");
            // Created now but held still and invisible; ExplodeTanker later only has to switch it
            // on.
            explosion->m_iPlayMode = 0;
            explosion->m_bVisible = 0;
        } else {
            ConsolePrint("Object type '%s' missing!", "Big03");
        }
    }

    m_hReactionTank = Named(*world, kKindObject, "Object", "ReactionTank");
    m_hBlocked1 = Named(*world, kKindPerson, "Person", "Blocked1");
    m_hBlocked3 = Named(*world, kKindPerson, "Person", "Blocked3");
    for (CBaseObject** slot : {m_hBlocked1, m_hBlocked3})
        if (CBaseObject* blocked = At(slot))
            blocked->m_cDrawLevel = -1; // draw-order byte 255
    // Baseline for the hint in Update: with 2 injured at the start it plays once 5 are injured.
    m_iStartInjured = N(CurrentInjuredCivils + CurrentInjuredRole3);
    return true;
}

// Takes back the count UpdateContainers added when the fish's wait ends. The sharks are given the
// same kind of wait, so the name test is what keeps them from being counted.
void CMission08::OnWaitDone(CBaseObject** unit) {
    const CBaseObject* o = At(unit);
    if (o && o->m_pName == "Fish")
        --m_iFishCount;
}

// Shifts the sailor by the offset, turns him into a drowning civilian and sends him along one of
// three routes at random. It does not mark the entry: the caller must set the flag, or he would
// jump again.
void CMission08::JumpOverboard(const SEntry& sailor, int32_t dx, int32_t dy) {
    CPerson* person = AsPerson(Valid(sailor));
    if (!person)
        return;
    person->SetPosition(F(static_cast<int32_t>(person->m_fPosX) + dx), F(static_cast<int32_t>(person->m_fPosY) + dy),
                        false, 0);
    if (CPersonType* type = g_pTypeHolder ? g_pTypeHolder->LoadPersonType("Civil - Drowning01", kOnDemand) : nullptr)
        person->InitType(type);
    person->m_iRole = kRoleInWater;
    const int32_t paths[3] = {m_iDrownPath1, m_iDrownPath2, m_iDrownPath3};
    person->SetPath(paths[Platform::Rand() % 3]);
}

bool CMission08::Update() {
    if (!m_bManyInjuredHintPlayed && N(CurrentInjuredCivils + CurrentInjuredRole3) >= m_iStartInjured + kManyInjured) {
        PlayMissionVoice("audio/voice/hints/VieleVerletzte.wav", 1);
        m_bManyInjuredHintPlayed = 1;
    }
    // Jumps fall on multiples of the interval, not on a count from the first jump tick.
    if (m_iTicks >= kFirstJumpTick && m_iTicks % kJumpInterval == 0) {
        for (SEntry& sailor : m_Sailors) {
            const CBaseObject* o = Valid(sailor);
            if (o && !o->IsInjured() && !sailor.flag) {
                JumpOverboard(sailor, 45, -95);
                sailor.flag = 1;
                // One sailor per interval. Injured ones are passed over without being flagged, so
                // they can still jump later if they recover.
                break;
            }
        }
    }
    UpdateContainers();
    if (!m_bTankerExploded && At(m_hBumm) && At(m_hBumm)->m_iFireState != 0)
        ExplodeTanker();
    return true;
}

void CMission08::UpdateContainers() {
    CEnvironment* world = GetCurrentWorld();
    if (!world || !At(m_pSplashArea))
        return;
    for (SEntry& container : m_Containers) {
        CBaseObject* o = Valid(container);
        // The flag lets each container splash only once, even though it stays in the world.
        if (!o || container.flag || !IsInsideScenery(m_pSplashArea, *o))
            continue;
        o->m_bVisible = 0;
        o->m_iLayer = kOutOfPlayLayer;
        // Set before the fish is created, so a failed creation is not tried again on the next
        // tick.
        container.flag = 1;
        ++m_iFishCount;
        CObjectType* type = g_pTypeHolder ? g_pTypeHolder->FindObjectType("Fish", "MissionSpecials", false) : nullptr;
        CBaseObject** fish = type ? world->CreateObject(type, F(IntX(*o) + 100), F(IntY(*o) - 100)) : nullptr;
        if (!At(fish)) {
            // Without its fish the count falls back at once: nothing is there to wait out.
            --m_iFishCount;
            continue;
        }
        (*fish)->SetName("Fish");
        (*fish)->AddAction(kReplace, kActWait, ActionArgs().Int(kFishMs));
        (*fish)->AddAction(kAppend, kActDisappear);
        PlayMissionVoice("audio/voice/messages/HaieAblenken1.wav");
        // Every shark still present is sent to the new fish. With two containers in the same tick,
        // the orders for the second fish are given last, again as a replacement.
        for (const SEntry& shark : m_Sharks) {
            if (CBaseObject* s = Valid(shark)) {
                s->AddAction(kReplace, kActGoToSide, ActionArgs().Handle(fish).Int(4).Int(4).Int(5).Int(6).Int(7));
                // Queued behind the walk, so the shark's wait begins only on arrival, while the
                // fish has been waiting since it appeared.
                s->AddAction(kAppend, kActWait, ActionArgs().Int(kFishMs));
            }
        }
    }
}

void CMission08::ExplodeTanker() {
    // Update tests this flag, so the explosion happens once although "Bumm" may go on burning.
    m_bTankerExploded = 1;
    if (CBaseObject* explosion = At(m_hTankerExplosion)) {
        explosion->m_bVisible = 1;
        explosion->m_iPlayMode = kPlayOnceAndGo;
    }
    if (CBaseObject* tank = At(m_hReactionTank))
        ReceiveHeat(*tank, F(IntX(*tank)), F(IntY(*tank)), kReactionHeat);
    // All remaining unhurt sailors go at once. The flag skips those who jumped earlier, including
    // one who jumped in this same tick.
    for (SEntry& sailor : m_Sailors) {
        const CBaseObject* o = Valid(sailor);
        if (o && !o->IsInjured() && !sailor.flag) {
            JumpOverboard(sailor, 50, -95);
            sailor.flag = 1;
        }
    }
}

// Needs every current count of injured, dead, burning objects and burning houses to be zero at the
// same moment.
bool CMission08::IsAccomplished() {
    return N(CurrentInjuredCivils + CurrentInjuredRole3) + N(CurrentInjuredTaskforce) + N(CurrentDeadCivils) +
                   N(CurrentDeadTaskforce) ==
               0 &&
           N(BurningObjects) + N(BurningHouses) == 0;
}

bool CMission08::IsFailed() { return DeadCivils > kDeathLimit || DeadTaskforce > kDeathLimit; }

const char* CMission08::GetFailureText() {
    // When both limits are exceeded, the civilians' text wins.
    if (DeadCivils > kDeathLimit)
        return "Zu viele Zivilisten sind umgekommen";
    if (DeadTaskforce > kDeathLimit)
        return "Zu viele Einsatzkräfte sind umgekommen";
    return "Cheat";
}

int32_t CMission08::GetScore() {
    const int32_t minutes = m_iTicks / 1200;
    // 1200 ticks make a minute. Up to minute 30 the full 50 points are given, minute 40 gives (55
    // - 40) * 2 = 30, and from minute 55 on there are none.
    const int32_t timePoints = std::clamp((55 - minutes) * 2, 0, 50);
    const int32_t moneyPoints = MoneyPoints(*this, 37050, 259);
    // The first two dead civilians cost nothing. One lost vehicle, one dead of the task force and
    // three dead civilians make 15 + 20 + 20 = 55.
    const int32_t penalty =
        15 * N(DestroyedApplicationVehicles) + 20 * N(DeadTaskforce) + std::max(20 * N(DeadCivils) - 40, 0);
    return std::max(moneyPoints - penalty + timePoints, 0);
}

bool CMission08::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    // The flags are saved with sailors and containers so that neither a jump nor a splash repeats
    // after loading; sharks carry none.
    SaveList(out, kKindPerson, m_Sailors, true);
    SaveList(out, kKindObject, m_Containers, true);
    for (CBaseObject** slot : {m_hBumm, m_hTankerExplosion, m_hReactionTank})
        WriteSlotIndex(out, kKindObject, slot);
    out.U8(m_bTankerExploded);
    SaveList(out, kKindPerson, m_Sharks, false);
    WriteSlotIndex(out, kKindPerson, m_hBlocked1);
    WriteSlotIndex(out, kKindPerson, m_hBlocked3);
    WriteSlotIndex(out, kKindVObject, m_pSplashArea);
    for (int32_t v : {m_iDrownPath1, m_iDrownPath2, m_iDrownPath3, m_iFishCount, m_iStartInjured})
        out.I32(v);
    out.U8(m_bManyInjuredHintPlayed);
    return !out.Failed();
}

// Members are overwritten while reading, so after a false return the mission is only partly loaded
// and must not be run.
bool CMission08::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    if (!LoadList(in, kKindPerson, kMaxPersons, m_Sailors, true) ||
        !LoadList(in, kKindObject, kMaxObjects, m_Containers, true))
        return false;
    m_hBumm = ReadSlotIndex(in, kKindObject);
    m_hTankerExplosion = ReadSlotIndex(in, kKindObject);
    m_hReactionTank = ReadSlotIndex(in, kKindObject);
    m_bTankerExploded = in.U8();
    if (!LoadList(in, kKindPerson, kMaxPersons, m_Sharks, false))
        return false;
    m_hBlocked1 = ReadSlotIndex(in, kKindPerson);
    m_hBlocked3 = ReadSlotIndex(in, kKindPerson);
    m_pSplashArea = ReadSlotIndex(in, kKindVObject);
    m_iDrownPath1 = in.I32();
    m_iDrownPath2 = in.I32();
    m_iDrownPath3 = in.I32();
    m_iFishCount = in.I32();
    m_iStartInjured = in.I32();
    m_bManyInjuredHintPlayed = in.U8();
    // One fish is counted for each that still waits: never below 0, and far from the int limit.
    if (m_iFishCount < 0 || m_iFishCount > (1 << 24))
        in.Fail();
    // The injured at the start were persons of the world's table.
    if (m_iStartInjured < 0 || m_iStartInjured > kMaxPersons)
        in.Fail();
    if (in.Failed())
        return false;
    // A drowning route is an index in the level's path list, or -1.
    const CEnvironment* world = GetGameWorld();
    // Without a world the count is 0 and only -1 passes; with 5 paths, -1 to 4 are accepted.
    const int32_t paths = world ? static_cast<int32_t>(world->m_Paths.size()) : 0;
    for (int32_t index : {m_iDrownPath1, m_iDrownPath2, m_iDrownPath3}) {
        if (index < -1 || index >= paths) {
            in.Fail();
            return false;
        }
    }
    return true;
}
