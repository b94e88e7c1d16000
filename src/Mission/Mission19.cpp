/*
 * Runs a mission in two stages, with m_iStage as the switch. Init looks up the level's named
 * pieces, hides the stones, crevice, rocks and gas, puts out the fires and keeps handles to them.
 * While the stage is 0, Update counts m_iEruptionTimer down and then calls Erupt, which brings the
 * disaster into play and sets the stage to 1. After that Update watches the rock, the gas and the
 * bridge; m_bGasActive links the first two, set by Erupt, cleared by UpdateCrevice and read by
 * UpdateGas and IsAccomplished. Save and Load must keep one field order.
 */
#include "Mission/Mission19.h"

#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Shell/Shell.h"
#include "Skill/SkillKinds.h"
#include "Sound/SoundManager.h"
#include "Sound/VideoPlayer.h"
#include "Units/Car/Car.h"
#include "Units/Emitter.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/TypeHolder.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSource = "src/Mission/Mission19";
// Values of m_iLayer. Place writes this one and kOutOfPlay, and Erupt compares persons and cars
// with it, so a unit on another layer isn't hit by the crevice or the rock.
constexpr int32_t kInPlay = 0;
constexpr int32_t kOutOfPlay = 3;
constexpr int32_t kInHouse = 2;
constexpr int32_t kWalkOnClass = 2;
constexpr int32_t kChemical = 3;
constexpr int32_t kFullExposure = 10000;
constexpr int32_t kLaySearch = 300;
constexpr int32_t kFreeSearch = 200;
constexpr int32_t kAllSides = 15;
constexpr int32_t kEgonReach = 20;
constexpr int32_t kCloseSound = 105;
constexpr int32_t kZone = 3;
constexpr int32_t kDeadForLoss = 7;
constexpr int32_t kBurnedForLoss = 7;
// The gas leaves these firefighters in their protective suits alone.
constexpr int32_t kSuitedTypes[] = {42, 43, 44};

// The registration is a side effect of initialising this constant at start-up; nothing reads the
// constant afterwards, hence maybe_unused.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(19, []() -> CBaseMission* { return new CMission19; });

CEnvironment* World() { return GetGameWorld(); }
// Floors a counter at 0, so that a negative count can't lower a sum or turn a penalty in GetScore
// into a bonus.
int32_t N(int32_t v) { return std::max(v, 0); }
bool NameIs(const CBaseObject* o, const char* name) { return o && Platform::EqualsNoCase(o->m_pName, name); }

// Walks the table by index and skips empty slots. The callback may delete the object it is given,
// as Erupt and UpdateBridge do, because the loop doesn't touch that object again.
template <class F> void ForEachObject(CObjectTable<CBaseObject>& table, F f) {
    for (int32_t i = 0; i < table.GetHighWater(); ++i)
        if (CBaseObject* o = table.At(i))
            f(table.Slot(i), o);
}

// An empty slot gives an empty handle, which is why Init can test .slot to learn whether a lookup
// found something.
SObjectHandle HandleOf(CBaseObject** slot) {
    SObjectHandle h;
    if (slot && *slot) {
        h.slot = slot;
        h.id = (*slot)->m_iId;
    }
    return h;
}

// Takes null without harm, so callers can pass the result of Object() straight in, even when the
// object behind the handle is gone.
void Place(CBaseObject* o, int32_t layer, bool visible) {
    if (!o)
        return;
    o->m_iLayer = layer;
    o->m_bVisible = visible ? 1 : 0;
}

// Truncated positions, as the script measures.
bool Within(const CBaseObject& o, const CWaitPoint* point) {
    if (!point)
        return false;
    // The border doesn't count as inside: with a radius of 50, an offset of 30 and 40 gives a
    // distance of exactly 50 and the answer is false.
    const double dx = double(IntX(o)) - point->m_iX, dy = double(IntY(o)) - point->m_iY;
    return std::sqrt(dx * dx + dy * dy) < point->m_fRadius;
}

bool Crosses(const CBaseObject& o, const CBaseObject* area) {
    // The result is an edge index, so 0 is a hit as well and must not be read as false; -1 stands
    // for no crossing.
    return area && o.m_Footprint.FindCrossingEdge(area->m_Footprint) != -1;
}

int32_t InjuredNow(const CBaseMission& m) {
    // The two civilian counters are added before the floor at 0 and the taskforce has a floor of
    // its own, so a negative count on one side can't hide injured on the other.
    return N(m.CurrentInjuredTaskforce) + N(m.CurrentInjuredCivils + m.CurrentInjuredRole3);
}

} // namespace

CMission19::CMission19() { m_iMissionNumber = 19; }

bool CMission19::Setup() {
    SetUpMission(*this, "Vulkanausbruch! Lavamassen bedrohen die Stadt!", "mission19", "novideo", 7, 7500);
    return true;
}

// Shared by Init and Load, because the wait points are plain pointers into the level and aren't in
// the savegame. The search stops at the first one missing, and the mission then doesn't start or
// load.
bool CMission19::FindWaitPoints(const char* source) {
    m_pCreviceCheck = FindLevelWaitPoint(source, "spaltecheck");
    if (!m_pCreviceCheck)
        return false;
    m_pDropPoint = FindLevelWaitPoint(source, "ablage");
    if (!m_pDropPoint)
        return false;
    m_pGasArea = FindLevelWaitPoint(source, "radius");
    return m_pGasArea != nullptr;
}

bool CMission19::Init() {
    CEnvironment* world = World();
    if (!world)
        return false;
    // 1: the stones wait out of play; of a level with more than the table holds, the
    // rest never fall.
    m_iStoneCount = 0;
    ForEachObject(world->Objects(), [&](CBaseObject** slot, CBaseObject* o) {
        if (!NameIs(o, "stein"))
            return;
        Place(o, kOutOfPlay, false);
        if (m_iStoneCount < kMaxStones)
            m_hStones[m_iStoneCount++] = HandleOf(slot);
    });
    // 2
    if (!FindHouse("eisen", m_hChurch))
        return ReportMissing(kSource, "house", "eisen");
    if (g_pTypeHolder) {
        // The intact church is set here and exchanged for the ruin in Erupt, on the same house
        // object, so m_hChurch stays good for both. If the type doesn't load, the house keeps the
        // one it has and Init goes on.
        if (CHouseType* type = g_pTypeHolder->LoadHouseType("Church02", kOnDemand))
            m_hChurch.Object()->InitType(type);
    }
    // 3-5
    if (!FindObject("spalte", m_hCrevice))
        return ReportMissing(kSource, "object", "spalte");
    m_hGas = {};
    ForEachObject(world->Objects(), [&](CBaseObject** slot, CBaseObject* o) {
        // The gas is recognised by the name of its type, not by its own name. The first match is
        // kept: once m_hGas.slot is set, later objects are passed over.
        if (!m_hGas.slot && o->m_pType && Platform::EqualsNoCase(o->m_pType->m_pName, "GasMission19"))
            m_hGas = HandleOf(slot);
    });
    if (!m_hGas.slot)
        return ReportMissing(kSource, "object", "gas");
    if (!FindObject("fels", m_hRock))
        return ReportMissing(kSource, "object", "fels");
    if (!FindObject("fels2", m_hRock2)) {
        ReportError(kSource, __LINE__, 0, "Can't find objec \"fels2\"");
        return false;
    }
    // 6-7
    if (!FindWaitPoints(kSource))
        return false;
    // Erupt brings the crevice, the gas and the first rock back into play; the second rock stays
    // hidden until UpdateCrevice swaps it in for the first.
    for (const SObjectHandle* h : {&m_hCrevice, &m_hGas, &m_hRock, &m_hRock2})
        Place(h->Object(), kOutOfPlay, false);
    m_bGasActive = 0;
    // 8: what burns at the start burns again at the eruption.
    m_iFireCount = 0;
    ForEachObject(world->Objects(), [&](CBaseObject** slot, CBaseObject* o) {
        CObject* thing = AsThing(o);
        if (!thing || thing->m_iFireState == 0)
            return;
        // bBig records how strong the fire was, for Ignite in Erupt: a fire state of 1 gives 0, a
        // state of 2 or 3 gives 1.
        if (m_iFireCount < kMaxFires)
            m_Fires[m_iFireCount++] = {HandleOf(slot), uint8_t(thing->m_iFireState >= 2 ? 1 : 0)};
        // Done even when the table is full, because in stage 0 IsFailed takes a single burning
        // object as a loss.
        thing->Extinguish();
    });
    // 9
    m_iTruckCount = 0;
    ForEachObject(world->Cars(), [&](CBaseObject** slot, CBaseObject* o) {
        // OnAction18 knows the trucks by this table, so one beyond kMaxTrucks isn't watched.
        if (NameIs(o, "lkw") && m_iTruckCount < kMaxTrucks)
            m_hTrucks[m_iTruckCount++] = HandleOf(slot);
    });
    // 10
    m_bTruckExploded = 0;
    if (!FindObject("bridge", m_hBridge))
        return ReportMissing(kSource, "object", "bridge");
    if (!FindObject("bridgeremoval", m_hBridgeRemoval))
        return ReportMissing(kSource, "object", "bridgeremoval");
    m_pBridgeOutline = HandleOf(world->FindVObject("bridge"));
    if (!m_pBridgeOutline.slot)
        return ReportMissing(kSource, "vobject", "bridge");
    // The outline waits out of play until UpdateBridge needs it to find who stood on the bridge.
    m_pBridgeOutline.Object()->m_iLayer = kOutOfPlay;
    // 11
    m_bBridgeDestroyed = 0;
    m_iEgonCount = 0;
    ForEachObject(world->Persons(), [&](CBaseObject** slot, CBaseObject* o) {
        const CPerson* p = AsPerson(o);
        // The position is kept beside the handle because Erupt later measures how far he has moved
        // from it. Those already hurt at the start are left out.
        if (p && p->m_iMedicalState == 0 && NameIs(p, "egon") && m_iEgonCount < kMaxEgons)
            m_Egons[m_iEgonCount++] = {HandleOf(slot), IntX(*p), IntY(*p)};
    });
    // 12
    m_iStage = 0;
    m_bInjuredHintPlayed = m_bFireHintPlayed = m_bVolcanoHintPlayed = m_bGasHintPlayed = 0;
    // Ten minutes in ticks: with a tick of 50 ms this gives 12000.
    m_iEruptionTimer = 600000 / g_iTickLength;
    // Placeholders until Erupt measures the real levels; Update returns before it reads them while
    // the stage is 0.
    m_iInjuredLevel = m_iFireLevel = 1000;
    return true;
}

bool CMission19::Update() {
    const int32_t seconds = m_iTicks * g_iTickLength / 1000;
    if (m_iStage == 0) {
        // The timer is tested for 0 before it is decremented, so it can't run below 0, a value
        // Load would refuse.
        if (m_iEruptionTimer != 0 && --m_iEruptionTimer <= 0) {
            m_iEruptionTimer = 0;
            Erupt();
        }
        if (!m_bVolcanoHintPlayed && seconds >= 480) {
            PlayMissionVoice("audio/voice/hints/M19_Vulkan1.wav");
            m_bVolcanoHintPlayed = 1;
        }
        // Before the eruption nothing below may run: the crevice, gas and bridge checks belong to
        // stage 1. In the tick of the eruption itself they are skipped too and start with the next
        // one.
        return true;
    }
    // The crevice comes before the gas: if the rock closes it in this tick, m_bGasActive is
    // already 0 when UpdateGas looks, and nobody is harmed any more.
    UpdateCrevice();
    UpdateGas();
    UpdateBridge();
    // From minute 25 on, and once, if at least as many are injured as Erupt counted right after
    // the eruption.
    if (!m_bInjuredHintPlayed && seconds >= 1500 && InjuredNow(*this) >= m_iInjuredLevel) {
        PlayMissionVoice("audio/voice/hints/Verletzte1.wav");
        m_bInjuredHintPlayed = 1;
    }
    if (!m_bFireHintPlayed && N(BurningObjects) >= m_iFireLevel) {
        PlayMissionVoice("audio/voice/hints/Braende1.wav");
        m_bFireHintPlayed = 1;
    }
    if (!m_bGasHintPlayed && seconds >= 1080 && m_bGasActive) {
        PlayMissionVoice("audio/voice/hints/M19_Gase1.wav");
        m_bGasHintPlayed = 1;
    }
    return true;
}

void CMission19::Erupt() {
    CEnvironment* world = World();
    // 1
    PlayVideo("mi19");
    // Set before the check for a world, so the mission leaves stage 0 in either case and Erupt
    // isn't called a second time.
    m_iStage = 1;
    m_iBudget += kEruptionMoney;
    // Added as a refund is: unlimited money stays so, and a full purse stops at the int limit.
    RefundMoney(kEruptionMoney);
    if (!world)
        return;
    CCurrentWorldScope scope(world);
    // 2: a stone that lands where something stands stays out.
    for (int32_t i = 0; i < m_iStoneCount; ++i) {
        CBaseObject* stone = m_hStones[i].Object();
        if (!stone)
            continue;
        // The stone is put in play first and then tested at its own truncated position; a nonzero
        // result from SetPosition takes it out again.
        Place(stone, kInPlay, true);
        const CObjectType* type = AsThing(stone) ? AsThing(stone)->GetObjectType() : nullptr;
        // Stones of this draw layer skip the placement test and stay where they are.
        if (type && type->m_cDrawLayer == kWalkOnClass)
            continue;
        if (stone->SetPosition(float(IntX(*stone)), float(IntY(*stone)), true, 0))
            Place(stone, kOutOfPlay, false);
    }
    // 3
    if (CBaseObject* church = m_hChurch.Object()) {
        if (g_pTypeHolder)
            if (CHouseType* type = g_pTypeHolder->LoadHouseType("ChurchDestroyed01", kOnDemand))
                church->InitType(type);
        // The people inside suffer with the church: they must be on the house layer, belong to
        // this very house and be unhurt so far.
        ForEachObject(world->Persons(), [&](CBaseObject**, CBaseObject* o) {
            CPerson* p = AsPerson(o);
            if (p && p->m_iLayer == kInHouse && p->GetHouse() == church && p->m_iMedicalState == 0)
                p->Injure(false, false, false);
        });
    }
    // 4
    for (int32_t i = 0; i < m_iFireCount; ++i)
        if (CObject* thing = AsThing(m_Fires[i].hObject.Object()))
            thing->Ignite(m_Fires[i].bBig != 0);
    // 5
    for (const SObjectHandle* h : {&m_hCrevice, &m_hRock, &m_hGas})
        Place(h->Object(), kInPlay, true);
    // 6-7: what stands on the crevice or the rock is hit.
    const CBaseObject* crevice = m_hCrevice.Object();
    const CBaseObject* rock = m_hRock.Object();
    ForEachObject(world->Persons(), [&](CBaseObject**, CBaseObject* o) {
        CPerson* p = AsPerson(o);
        if (!p || p->m_iLayer != kInPlay || !(Crosses(*p, crevice) || Crosses(*p, rock)))
            return;
        // Someone healthy is injured on the spot. Someone already injured can't be injured again
        // here and is moved to another place to lie, since he would otherwise stay on the crevice
        // or under the rock.
        if (!p->m_bInjured) {
            p->Injure(false, false, false);
            return;
        }
        // These start as the present place and facing and are passed by address, so FindLayPlace
        // can replace them; the person is then set down with whatever they hold.
        int32_t x = IntX(*p), y = IntY(*p), direction = p->m_cActDir;
        p->FindLayPlace(&x, &y, &direction, kLaySearch, kAllSides);
        p->SetPositionFacing(float(x), float(y), false, direction);
    });
    ForEachObject(world->Cars(), [&](CBaseObject** slot, CBaseObject* o) {
        if (o->m_iLayer == kInPlay && (Crosses(*o, crevice) || Crosses(*o, rock)))
            world->DeleteCar(slot, false);
    });
    // 8: "egon" stays where he stood only at his peril.
    for (int32_t i = 0; i < m_iEgonCount; ++i) {
        CPerson* egon = AsPerson(m_Egons[i].hPerson.Object());
        // Spared are those hurt already, those following a leader, and those neither in the open
        // nor in a house, such as passengers.
        if (!egon || egon->m_iMedicalState != 0 || egon->GetLeader() ||
            (egon->m_iLayer != kInPlay && egon->m_iLayer != kInHouse))
            continue;
        const double dx = double(IntX(*egon)) - m_Egons[i].iX, dy = double(IntY(*egon)) - m_Egons[i].iY;
        // The limit itself still counts: moved by 12 and 16, he is exactly 20 away and is injured.
        if (std::sqrt(dx * dx + dy * dy) <= kEgonReach)
            egon->Injure(false, false, false);
    }
    // 9
    m_bGasActive = 1;
    m_bInjuredHintPlayed = m_bFireHintPlayed = 0;
    // Measured after the injuries and fires above, so the hints compare later counts with the
    // state the eruption left behind.
    m_iInjuredLevel = InjuredNow(*this);
    const int32_t burning = N(BurningObjects);
    // One and a half times the fires, rounded down: with 5 burning the level is 5 / 2 + 5 = 7, so
    // the hint waits for two more.
    m_iFireLevel = burning / 2 + burning;
    // 10
    HoldOnSecondBriefing(m_iMissionNumber);
}

// Ends the gas once the rock lies within the radius of the check point. Clearing m_bGasActive also
// makes this a one-time event, since the test at the top then returns at once.
void CMission19::UpdateCrevice() {
    CBaseObject* rock = m_hRock.Object();
    if (!m_bGasActive || !rock || !Within(*rock, m_pCreviceCheck))
        return;
    CObject* rock2 = AsThing(m_hRock2.Object());
    for (CObject* thing : {AsThing(rock), rock2})
        if (thing)
            thing->m_abFlags[kThingLiftable] = 0;
    m_bGasActive = 0;
    StopGas();
    if (g_pSoundManager)
        g_pSoundManager->PlaySound(kCloseSound, kZone, 0, nullptr);
    // The two rocks change places: the one the player moved disappears and the one set into the
    // level beforehand appears at its own position.
    Place(rock, kOutOfPlay, false);
    Place(rock2, kInPlay, true);
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage("Die Erdspalte wurde geschlossen!", 4000, 1);
    PlayMissionVoice("audio/voice/messages/GiftigeD\xe4mpfe1.wav");
}

// Clears the counts along with the switch, so particles already in the air vanish at once. Load
// calls it as well, for a game saved after the crevice was closed.
void CMission19::StopGas() {
    if (CObject* gas = AsThing(m_hGas.Object()); gas && gas->m_pEmitter) {
        CEmitter& e = *gas->m_pEmitter;
        e.m_bOff = true;
        e.m_iCapacity = e.m_iLive = e.m_iEmitted = 0;
    }
}

// Works in two rings. Near the crevice an unhurt person is injured and carried off to the drop
// point; farther out, but inside the gas area, a person is contaminated. The suited types are
// exempt from both.
void CMission19::UpdateGas() {
    CEnvironment* world = World();
    if (!m_bGasActive || !world || !m_pCreviceCheck || !m_pGasArea || !m_pDropPoint)
        return;
    ForEachObject(world->Persons(), [&](CBaseObject**, CBaseObject* o) {
        CPerson* p = AsPerson(o);
        if (!p ||
            std::find(std::begin(kSuitedTypes), std::end(kSuitedTypes), p->GetTypeNumber()) != std::end(kSuitedTypes))
            return;
        if (!Within(*p, m_pCreviceCheck)) {
            // Persons already contaminated are left alone, so their exposure isn't set back to the
            // full value with every tick.
            if (Within(*p, m_pGasArea) && p->m_cContamination == 0) {
                p->SetContamination(kChemical);
                p->m_iExposure = kFullExposure;
            }
            return;
        }
        // Injured persons lying at the crevice aren't moved again.
        if (p->m_iMedicalState != 0)
            return;
        float x = float(m_pDropPoint->m_iX), y = float(m_pDropPoint->m_iY);
        // No free place found: the drop point itself.
        if (!p->FindFreeSpot(kAllSides, &x, &y, float(kFreeSearch))) {
            // The search was given the addresses of x and y, so they are set anew rather than
            // trusted to be unchanged.
            x = float(m_pDropPoint->m_iX);
            y = float(m_pDropPoint->m_iY);
        }
        p->SetPosition(x, y, false, 0);
        p->Injure(false, false, false);
    });
}

// Waits for a fire state of 2 or more; a smaller fire can still be put out in time.
// m_bBridgeDestroyed then keeps the collapse from repeating.
void CMission19::UpdateBridge() {
    CObject* bridge = AsThing(m_hBridge.Object());
    CEnvironment* world = World();
    if (m_bBridgeDestroyed || !bridge || !world || bridge->m_iFireState < 2)
        return;
    if (g_pTypeHolder)
        if (CObjectType* type = g_pTypeHolder->LoadObjectType("Bridge01Damaged", "Vulcano", kOnDemand))
            bridge->InitType(type);
    // The fire goes out with the collapse, so the wreck doesn't keep BurningObjects above 0 and
    // the mission from being won.
    bridge->Extinguish();
    CBaseObject* outline = m_pBridgeOutline.Object();
    if (outline)
        outline->m_iLayer = kInPlay;
    Place(m_hBridgeRemoval.Object(), kOutOfPlay, false);
    if (const CVObject* area = dynamic_cast<const CVObject*>(outline)) {
        // A scenery outline keeps no float ring of its own; the crossing test needs one.
        CFloorPolygon ring;
        ring.AssignTranslated(area->m_Outline, 0.0f, 0.0f);
        // Whoever crosses the outline goes down with the bridge and is removed from the world, not
        // injured.
        ForEachObject(world->Persons(), [&](CBaseObject** slot, CBaseObject* o) {
            if (o->m_Footprint.FindCrossingEdge(ring) != -1)
                world->DeletePerson(slot, false);
        });
        ForEachObject(world->Cars(), [&](CBaseObject** slot, CBaseObject* o) {
            if (o->m_Footprint.FindCrossingEdge(ring) != -1)
                world->DeleteCar(slot, false);
        });
    }
    m_bBridgeDestroyed = 1;
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage("Dir Br\xfc"
                                "cke wurde zerst\xf6rt!",
                                4000, 1);
    PlayMissionVoice("audio/voice/messages/Br\xfc"
                     "ckeZerst\xf6rt1.wav");
}

// Compares ids and doesn't resolve the stored handles, so the match doesn't depend on the truck
// still being reachable through them. The kind is tested first, since the table holds cars.
void CMission19::OnAction18(CBaseObject** unit, CBaseObject** none) {
    (void)none;
    const CBaseObject* o = unit ? *unit : nullptr;
    if (!o || o->m_iKind != kKindCar)
        return;
    for (int32_t i = 0; i < m_iTruckCount; ++i)
        if (m_hTrucks[i].id == o->m_iId)
            m_bTruckExploded = 1;
}

// Winning needs the eruption to be over, the crevice closed and these counters down to 0 together;
// one fire or one injured person left holds it up.
bool CMission19::IsAccomplished() {
    return m_iStage != 0 && BurningObjects <= 0 && BurningHouses <= 0 && CurrentInjuredCivils <= 0 &&
           CurrentInjuredTaskforce <= 0 && CurrentDeadCivils <= 0 && CurrentDeadTaskforce <= 0 &&
           CurrentChemicalContaminatedCivils <= 0 && CurrentChemicalChemicalContaminatedTaskforce <= 0 && !m_bGasActive;
}

// Before the eruption a single fire or injury loses. Afterwards the dead are counted by side: six
// of the taskforce and six civilians together don't lose, but a seventh on either side does.
bool CMission19::IsFailed() {
    if (m_iStage == 0)
        return BurningObjects >= 1 || BurningHouses >= 1 || InjuredCivils >= 1 || InjuredTaskforce >= 1;
    return DeadTaskforce >= kDeadForLoss || DeadCivils >= kDeadForLoss || BurnedHouses >= kBurnedForLoss ||
           m_bTruckExploded;
}

// The dead are named when they lose the mission: at seven, as IsFailed counts them.
const char* CMission19::GetFailureText() {
    if (m_iStage == 0) {
        if (BurningObjects > 0 || BurningHouses > 0)
            return "Der Brand ist ausser Kontrolle geraten";
        if (InjuredCivils > 0 || InjuredTaskforce > 0)
            return "Es hat zuviele Verletzte gegeben";
        return "Unbekannt";
    }
    if (DeadTaskforce >= kDeadForLoss || DeadCivils >= kDeadForLoss)
        return "Es hat zuviele Tote gegeben";
    // Reached when not enough have died, so a mission lost both by deaths and by burned houses
    // names the deaths.
    if (BurnedHouses >= kBurnedForLoss || m_bTruckExploded)
        return "Der Brand ist ausser Kontrolle geraten";
    return "Unbekannt";
}

int32_t CMission19::GetScore() {
    const int32_t minutes = m_iTicks * g_iTickLength / 1000 / 60;
    // Full marks up to minute 25, then two points less per minute: minute 40 gives 20, minute 50
    // and later give 0.
    const int32_t timeTerm = std::clamp((50 - minutes) * 2, 0, 50);
    const int32_t moneyTerm = MoneyPoints(*this, 40800, 234);
    const int32_t vehicleTerm = std::clamp(15 * (N(DestroyedCivilCars) + N(DestroyedApplicationVehicles)), 0, 50);
    const int32_t civilTerm = std::clamp(20 * N(DeadCivils), 0, 50);
    // Two dead are free and each further one costs 20: three cost 20, four cost 40, five would
    // cost 60 and are capped at 50.
    const int32_t unitTerm = std::clamp((5 * N(DeadTaskforce) - 10) * 4, 0, 50);
    const int32_t houseTerm = std::clamp(10 * N(BurnedHouses), 0, 50);
    // The penalties are capped singly at 50, but together they can exceed the points, so the sum
    // is held between 0 and 100.
    return std::clamp(moneyTerm - houseTerm - unitTerm - civilTerm - vehicleTerm + timeTerm, 0, 100);
}

// The counts are written ahead of their tables so that Load knows how many entries to read. The
// wait points and the bridge outline are left out, because Load finds them by name.
bool CMission19::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    out.I32(m_iStage);
    out.I32(m_iEruptionTimer);
    out.I32(m_iStoneCount);
    for (int32_t i = 0; i < m_iStoneCount; ++i)
        SaveObjectHandle(m_hStones[i], out);
    SaveHouseHandle(m_hChurch, out);
    for (const SObjectHandle* h : {&m_hCrevice, &m_hGas, &m_hRock, &m_hRock2})
        SaveObjectHandle(*h, out);
    out.U8(m_bGasActive);
    out.I32(m_iFireCount);
    for (int32_t i = 0; i < m_iFireCount; ++i) {
        SaveObjectHandle(m_Fires[i].hObject, out);
        out.U8(m_Fires[i].bBig);
    }
    out.I32(m_iTruckCount);
    for (int32_t i = 0; i < m_iTruckCount; ++i)
        SaveCarHandle(m_hTrucks[i], out);
    out.U8(m_bTruckExploded);
    out.U8(m_bBridgeDestroyed);
    SaveObjectHandle(m_hBridge, out);
    SaveObjectHandle(m_hBridgeRemoval, out);
    out.I32(m_iEgonCount);
    for (int32_t i = 0; i < m_iEgonCount; ++i) {
        SavePersonHandle(m_Egons[i].hPerson, out);
        out.I32(m_Egons[i].iX);
        out.I32(m_Egons[i].iY);
    }
    out.U8(m_bInjuredHintPlayed);
    out.I32(m_iInjuredLevel);
    out.U8(m_bFireHintPlayed);
    out.I32(m_iFireLevel);
    out.U8(m_bVolcanoHintPlayed);
    out.U8(m_bGasHintPlayed);
    return !out.Failed();
}

// Reads in exactly the order of Save; a field added to one must be added at the same place in the
// other.
bool CMission19::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    m_iStage = in.I32();
    const int32_t eruption = in.I32();
    // The eruption's timer runs down to 0 and stops there.
    if (in.Failed() || eruption < 0) {
        in.Fail();
        return false;
    }
    m_iEruptionTimer = eruption;
    // The count is checked against the table size before the loop writes into the table; the same
    // holds for the fires, trucks and egons below.
    if (!ReadSavedCount(in, kMaxStones, m_iStoneCount))
        return false;
    for (int32_t i = 0; i < m_iStoneCount; ++i)
        LoadObjectHandle(m_hStones[i], in);
    LoadHouseHandle(m_hChurch, in);
    for (SObjectHandle* h : {&m_hCrevice, &m_hGas, &m_hRock, &m_hRock2})
        LoadObjectHandle(*h, in);
    if (in.Failed() || !FindWaitPoints(nullptr))
        return false;
    m_bGasActive = in.U8();
    if (!ReadSavedCount(in, kMaxFires, m_iFireCount))
        return false;
    for (int32_t i = 0; i < m_iFireCount; ++i) {
        LoadObjectHandle(m_Fires[i].hObject, in);
        m_Fires[i].bBig = in.U8();
    }
    if (!ReadSavedCount(in, kMaxTrucks, m_iTruckCount))
        return false;
    for (int32_t i = 0; i < m_iTruckCount; ++i)
        LoadCarHandle(m_hTrucks[i], in);
    m_bTruckExploded = in.U8();
    m_bBridgeDestroyed = in.U8();
    LoadObjectHandle(m_hBridge, in);
    CEnvironment* world = World();
    // The outline isn't in the savegame, so it is looked up by name as in Init. Without it the
    // load fails.
    m_pBridgeOutline = HandleOf(world ? world->FindVObject("bridge") : nullptr);
    if (in.Failed() || !m_pBridgeOutline.slot)
        return false;
    LoadObjectHandle(m_hBridgeRemoval, in);
    if (!ReadSavedCount(in, kMaxEgons, m_iEgonCount))
        return false;
    for (int32_t i = 0; i < m_iEgonCount; ++i) {
        LoadPersonHandle(m_Egons[i].hPerson, in);
        m_Egons[i].iX = in.I32();
        m_Egons[i].iY = in.I32();
    }
    m_bInjuredHintPlayed = in.U8();
    m_iInjuredLevel = in.I32();
    m_bFireHintPlayed = in.U8();
    m_iFireLevel = in.I32();
    m_bVolcanoHintPlayed = in.U8();
    m_bGasHintPlayed = in.U8();
    if (in.Failed())
        return false;
    // Setup gave the budget of the start: the eruption's money is in the saved money only.
    if (m_iStage == 1)
        m_iBudget += kEruptionMoney;
    // A loaded emitter starts again: the closed crevice gives off no gas.
    if (m_iStage == 1 && !m_bGasActive)
        StopGas();
    return true;
}
