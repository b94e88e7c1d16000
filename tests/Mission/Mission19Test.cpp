// Mission 19 played on its own level: the quiet ten minutes, the eruption with its stones,
// church, crevice, gas and the fires of the start, the crevice closed by the rock, the
// bridge's collapse, the win and the losses, the score and the savegame block.
#include "Mission/Mission19.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Stream.h"
#include "Screens/MissionControl/BriefingPanel.h"
#include "Units/Car/Car.h"
#include "Units/Emitter.h"
#include "Units/Fire.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "support/MissionPlay.h"
#include "support/SavedFieldLoad.h"
#include "writers/SampleMission19.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Fixture that plays the mission on a sample level written to disk for each test. A test starts
// the mission, moves it on tick by tick with Run, places people and cars with MakePerson and
// MakeCar, and then reads the mission's own fields, the world's objects and the calls the harness
// has recorded. Most conditions are made by setting a field or a position directly, so a test
// needs only a few ticks.
class Mission19Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission19Types, "mission19", kv2w::Mission19Level(), true, 19); }

    // Hands back the mission that is current after the start, or null if the start failed, so
    // callers stop at ASSERT_TRUE(m).
    CMission19* Start() { return harness.Start(new CMission19) ? M() : nullptr; }
    // A start with the shed burning when the script looks at the level.
    CMission19* StartWithShedBurning() {
        // The level is started normally first, because the shed has to exist before it can be lit.
        // The second Init on the same mission then scans the level again and finds the fire.
        CMission19* m = Start();
        if (!m)
            return nullptr;
        Named("schuppen")->Ignite(true);
        return m->Init() ? m : nullptr;
    }
    // Asks for the current mission at each call, so it still gives the right one after a load,
    // when an older pointer must not be used.
    CMission19* M() const { return GetCurrentMissionAs<CMission19>(19); }
    // The eruption comes on the second tick from now.
    void EruptSoon(CMission19& m) {
        // From 2, the first tick leaves stage 0 and the second enters stage 1. A failed ASSERT in
        // here leaves only this helper; the calling test goes on.
        m.m_iEruptionTimer = 2;
        Run(1);
        ASSERT_EQ(M()->m_iStage, 0) << "not before the timer runs out";
        Run(1);
        ASSERT_EQ(M()->m_iStage, 1);
    }
    // Looks for one recorded call whose whole text is equal. Calls pile up from the start, so a
    // test that cares about when they came clears the list first.
    bool Called(const std::string& what) const {
        return std::find(harness.calls.begin(), harness.calls.end(), what) != harness.calls.end();
    }
    CObject* Named(const char* name) {
        // FindObject gives a slot that may be null, so it is tested before it is read.
        CBaseObject** slot = harness.World().FindObject(name);
        return AsThing(slot ? *slot : nullptr);
    }
};

TEST_F(Mission19Play, StartsQuietWithTheEruptionAheadAndTheFiresPutOut) {
    CMission19* m = Start();
    ASSERT_TRUE(m);
    // The text after << is built only when the check fails, that is when there is at least one
    // box, so front() is never asked of an empty list.
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    EXPECT_STREQ(m->GetTitle(), "Vulkanausbruch! Lavamassen bedrohen die Stadt!");
    EXPECT_EQ(m->m_iMoney, 7500);
    EXPECT_EQ(m->m_iCDTrack, 7);
    // Ten minutes at 1200 ticks a minute: 10 * 1200 = 12000.
    EXPECT_EQ(m->m_iEruptionTimer, 12000);
    EXPECT_EQ(m->m_iStoneCount, 3);
    EXPECT_EQ(m->m_iTruckCount, 2);
    EXPECT_EQ(m->m_iEgonCount, 1);
    EXPECT_EQ(m->m_iFireCount, 0);
    EXPECT_EQ(m->m_hChurch.Object()->m_pType->m_pName, "Church02");
    // Layer 3 and invisible is how pieces wait for their turn. The eruption brings them into play
    // by moving them to layer 0.
    for (const SObjectHandle* h : {&m->m_hStones[0], &m->m_hCrevice, &m->m_hGas, &m->m_hRock, &m->m_hRock2}) {
        EXPECT_EQ(h->Object()->m_iLayer, 3);
        EXPECT_FALSE(h->Object()->m_bVisible);
    }
    // The outline stays on layer 3 even through the eruption and comes in only when the bridge
    // collapses.
    EXPECT_EQ(m->m_pBridgeOutline.Object()->m_iLayer, 3);
    Run(5);
    EXPECT_FALSE(Ended(false)) << "nothing burns after the start";
    EXPECT_FALSE(m->IsAccomplished()) << "never before the eruption";
}

TEST_F(Mission19Play, AMissingPieceIsSaidAndTheStartFails) {
    // Each case takes one named piece out of the level by its record list: scenery, wait points
    // or, with both flags false, ordinary objects.
    struct Case {
        const char* name;
        bool scenery, waitPoint;
        const char* message;
    };
    // The text is searched for letter by letter, so each entry has to follow the wording the
    // mission shows.
    for (const Case& c : {Case{"spalte", false, false, "Can't find object \"spalte\""},
                          Case{"gas", false, false, "Can't find object \"gas\""},
                          Case{"fels2", false, false, "Can't find objec \"fels2\""},
                          Case{"bridgeremoval", false, false, "Can't find object \"bridgeremoval\""},
                          Case{"bridge", true, false, "Can't find vobject \"bridge\""},
                          Case{"radius", false, true, "Can't find waitpoint \"radius\""}}) {
        SCOPED_TRACE(c.name);
        // A fresh level for each case, so that exactly one piece is absent and the message can be
        // tied to it.
        kv2w::LevelFile level = kv2w::Mission19Level();
        if (c.scenery)
            std::erase_if(level.vobjects, [&](const kv2w::VObjectRecord& o) { return o.name == c.name; });
        else if (c.waitPoint)
            std::erase_if(level.waitPoints, [&](const kv2w::WaitPointRecord& w) { return w.name == c.name; });
        else
            std::erase_if(level.objects, [&](const kv2w::ObjectRecord& o) { return o.name == c.name; });
        ASSERT_TRUE(harness.WriteLevel("mission19", level));
        // Boxes are kept across starts; without this the count of one below would fail from the
        // second case on.
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission19));
        ASSERT_EQ(harness.boxes.boxes.size(), 1u);
        EXPECT_NE(harness.boxes.boxes.front().text.find(c.message), std::string::npos)
            << harness.boxes.boxes.front().text;
        // The mission is ended even though its start failed, so that the next case begins from
        // none.
        EndCurrentMission();
    }
}

TEST_F(Mission19Play, ALevelWithMoreTrucksThanTheTableHoldsFillsItToItsEnd) {
    kv2w::LevelFile level = kv2w::Mission19Level();
    // A copy and not a reference: push_back may move the vector's storage, which would leave a
    // reference to its first car dangling.
    const kv2w::CarRecord truck = level.cars.front();
    // The level's own trucks come on top of these kMaxTrucks copies, so the table overflows
    // whatever its size is.
    for (int i = 0; i < CMission19::kMaxTrucks; ++i) {
        level.cars.push_back(truck);
        // Rows of eight keep the copies apart: number 9 stands in column 1 of row 1, at x 350 and
        // y 500.
        level.cars.back().x = int16_t(200 + 150 * (i % 8));
        level.cars.back().y = int16_t(300 + 200 * (i / 8));
    }
    ASSERT_TRUE(harness.WriteLevel("mission19", level));
    CMission19* m = Start();
    ASSERT_TRUE(m);
    // Sixteen entries, so index 15 below is the last one.
    EXPECT_EQ(m->m_iTruckCount, 16);
    // The last truck the table holds still loses the mission when it explodes.
    m->OnAction18(m->m_hTrucks[15].slot, nullptr);
    EXPECT_TRUE(m->m_bTruckExploded);
}

TEST_F(Mission19Play, BeforeTheEruptionAFireOrAnInjuryLoses) {
    for (bool fire : {true, false}) {
        SCOPED_TRACE(fire ? "a fire" : "an injury");
        // Calls recorded in the case before must not count in this one.
        harness.calls.clear();
        CMission19* m = Start();
        ASSERT_TRUE(m);
        if (fire) {
            // A small fire is enough here, while after the eruption fires alone do not lose.
            Named("bridge")->Ignite(false);
        } else {
            CPerson* walker = MakePerson("Civil - Man1", 500, 1500, kRoleCivilian);
            ASSERT_TRUE(walker);
            walker->Injure(false, false, false);
        }
        // Run stops once the condition holds, so a result below the limit means it came true in
        // time. The same form is used throughout.
        EXPECT_LT(Run(2, [&] { return Ended(false); }), 2);
        EXPECT_STREQ(m->GetFailureText(),
                     fire ? "Der Brand ist ausser Kontrolle geraten" : "Es hat zuviele Verletzte gegeben");
        EndCurrentMission();
    }
}

TEST_F(Mission19Play, TheEruption) {
    CMission19* m = StartWithShedBurning();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->m_iFireCount, 1) << "the burning shed";
    // The size of the fire is remembered from Ignite(true), although the object itself no longer
    // burns.
    EXPECT_TRUE(m->m_Fires[0].bBig);
    EXPECT_EQ(m->m_Fires[0].hObject.Object()->m_iFireState, 0) << "put out until the eruption";
    // The fire must not count as burning while it waits, because any fire before the eruption
    // loses the mission.
    EXPECT_EQ(m->BurningObjects, 0);
    // A car where the first stone falls keeps it out; a person and a car on the crevice,
    // one "egon" still at home, a person in the church.
    CCar* parked = MakeCar("Civil - Car1", kv2w::kMission19StoneX[0], kv2w::kMission19StoneY, 0);
    CPerson* onCrevice =
        MakePerson("Civil - Man1", kv2w::kMission19CreviceX - 50, kv2w::kMission19CreviceY, kRoleCivilian);
    CCar* carOnCrevice = MakeCar("Civil - Car1", kv2w::kMission19CreviceX + 40, kv2w::kMission19CreviceY, 0);
    ASSERT_TRUE(parked && onCrevice && carOnCrevice);
    // The car will be deleted, so its slot is kept and not the car: the slot can still be read
    // afterwards and is then empty.
    CBaseObject** carSlot = carOnCrevice->m_ppHandle;
    CPerson* egon = AsPerson(m->m_Egons[0].hPerson.Object());
    ASSERT_TRUE(egon);
    // His place at the start is his home. Moved by 15 he is still within the 20 that count as at
    // home; the next test moves him by 25.
    egon->SetPosition(egon->m_fPosX + 15, egon->m_fPosY, false, 0);
    // Only calls made by the eruption itself are to be found further down.
    harness.calls.clear();
    EruptSoon(*m);

    // Money and budget rise by the same 45000 to 52500. What was spent is budget less money, so
    // the grant does not count as spending in the score.
    EXPECT_EQ(m->m_iMoney, 7500 + 45000);
    EXPECT_EQ(m->m_iBudget, 7500 + 45000);
    EXPECT_EQ(m->m_hStones[0].Object()->m_iLayer, 3) << "blocked: stays out";
    EXPECT_FALSE(m->m_hStones[0].Object()->m_bVisible);
    // Nothing stands where these two fall, so they come into play while stone 0 stays out.
    for (int i : {1, 2}) {
        EXPECT_EQ(m->m_hStones[i].Object()->m_iLayer, 0);
        EXPECT_TRUE(m->m_hStones[i].Object()->m_bVisible);
    }
    // The same handle still leads to the church: its type is exchanged in place.
    EXPECT_EQ(m->m_hChurch.Object()->m_pType->m_pName, "ChurchDestroyed01");
    EXPECT_NE(m->m_Fires[0].hObject.Object()->m_iFireState, 0) << "the shed burns again";
    for (const SObjectHandle* h : {&m->m_hCrevice, &m->m_hGas, &m->m_hRock})
        EXPECT_EQ(h->Object()->m_iLayer, 0);
    // The second rock takes the place of the first when the crevice is closed, so the eruption
    // must leave it out.
    EXPECT_EQ(m->m_hRock2.Object()->m_iLayer, 3);
    EXPECT_TRUE(onCrevice->IsInjured());
    EXPECT_FALSE(*carSlot) << "a car on the crevice is gone";
    EXPECT_TRUE(egon->IsInjured()) << "15 from home is within 20";
    EXPECT_TRUE(m->m_bGasActive);
    EXPECT_EQ(m->m_iInjuredLevel, 2);
    // Each call is searched for on its own, so their order is not checked.
    for (const char* call : {"setPage 4", "hold 1", "reloadMissionTexts 19"})
        EXPECT_TRUE(Called(call)) << call;
    // An ASSERT because the next line calls through it.
    ASSERT_TRUE(g_MissionInSecondPhase);
    EXPECT_TRUE(g_MissionInSecondPhase(*m)) << "the second briefing";
    // Two people are injured by now, which would have lost the mission before the eruption.
    EXPECT_FALSE(Ended(false)) << "what the eruption did loses nothing";
}

TEST_F(Mission19Play, AnEgonWhoWalkedAwayIsSpared) {
    CMission19* m = Start();
    ASSERT_TRUE(m);
    CPerson* egon = AsPerson(m->m_Egons[0].hPerson.Object());
    ASSERT_TRUE(egon);
    // Beyond the 20 around his home, so the eruption passes him by.
    egon->SetPosition(egon->m_fPosX + 25, egon->m_fPosY, false, 0);
    EruptSoon(*m);
    EXPECT_FALSE(egon->IsInjured());
}

TEST_F(Mission19Play, TheGasTheCreviceAndTheBridge) {
    CMission19* m = Start();
    ASSERT_TRUE(m);
    EruptSoon(*m);
    // In the gas, in the crevice, and a suited firefighter in both.
    CPerson* near = MakePerson("Civil - Man1", kv2w::kMission19CreviceX + 300, kv2w::kMission19CreviceY, kRoleCivilian);
    // A plain firefighter has no protection: the crevice injures him and moves him out to the drop
    // point.
    CPerson* inside = MakePerson("Firefighter", kv2w::kMission19CreviceX, kv2w::kMission19CreviceY - 60);
    CPerson* suited = MakePerson("Firefighter3", kv2w::kMission19CreviceX + 20, kv2w::kMission19CreviceY - 60);
    CPerson* far = MakePerson("Civil - Man1", 400, 400, kRoleCivilian);
    ASSERT_TRUE(near && inside && suited && far);
    // One tick must be enough for the gas and the crevice to act on everyone placed above.
    Run(1);
    EXPECT_EQ(near->m_cContamination, 3);
    EXPECT_EQ(near->m_iExposure, 10000);
    EXPECT_TRUE(inside->IsInjured());
    // Measured as a distance below 200, since he need not lie on the exact point.
    EXPECT_LT(std::hypot(inside->m_fPosX - kv2w::kMission19DropX, inside->m_fPosY - kv2w::kMission19DropY), 200.0f)
        << "put down at \"ablage\"";
    EXPECT_EQ(suited->m_cContamination, 0);
    EXPECT_FALSE(suited->IsInjured());
    EXPECT_EQ(far->m_cContamination, 0);

    // The rock dropped into the crevice closes it.
    CObject* rock = AsThing(m->m_hRock.Object());
    ASSERT_TRUE(rock);
    // The rock need not hit the centre: 30 beside it closes the crevice too.
    rock->SetPosition(kv2w::kMission19CreviceX + 30, kv2w::kMission19CreviceY, false, 0);
    Run(1);
    EXPECT_FALSE(m->m_bGasActive);
    // The two rocks change places: the dropped one goes to layer 3 and the second comes to layer
    // 0.
    EXPECT_EQ(rock->m_iLayer, 3);
    EXPECT_EQ(m->m_hRock2.Object()->m_iLayer, 0);
    EXPECT_EQ(rock->m_abFlags[6], 0) << "no longer for the crane";
    const CEmitter* gas = AsThing(m->m_hGas.Object())->m_pEmitter.get();
    ASSERT_TRUE(gas);
    EXPECT_TRUE(gas->m_bOff);
    // The particles already in the air are cleared as well, not just the source. The savegame test
    // relies on this when it compares images.
    EXPECT_EQ(gas->m_iLive, 0);
    ASSERT_TRUE(g_pHelpSys);
    EXPECT_NE(Message().find("Die Erdspalte wurde geschlossen!"), std::string::npos) << Message();
    // As far to the side as the first victim, who was contaminated in one tick; 40 lower so that
    // the two do not stand on the same spot.
    CPerson* late =
        MakePerson("Civil - Man1", kv2w::kMission19CreviceX + 300, kv2w::kMission19CreviceY + 40, kRoleCivilian);
    Run(1);
    EXPECT_EQ(late->m_cContamination, 0) << "the gas has stopped";

    // The bridge burning big collapses and takes who stands on it.
    CObject* bridge = Named("bridge");
    CPerson* onBridge =
        MakePerson("Civil - Man1", kv2w::kMission19BridgeX, kv2w::kMission19BridgeY + 10, kRoleCivilian);
    ASSERT_TRUE(bridge && onBridge);
    // He will be deleted with the bridge, so his slot is kept for the check.
    CBaseObject** onBridgeSlot = onBridge->m_ppHandle;
    bridge->Ignite(false);
    Run(1);
    EXPECT_FALSE(m->m_bBridgeDestroyed) << "a small fire holds";
    // The fire is set to its big state directly, which spares the test waiting for it to grow.
    bridge->m_iFireState = kFireBurning;
    Run(1);
    EXPECT_TRUE(m->m_bBridgeDestroyed);
    // The pointer stays good because the bridge remains the same object with another type, and its
    // fire is out.
    EXPECT_EQ(bridge->m_pType->m_pName, "Bridge01Damaged");
    EXPECT_EQ(bridge->m_iFireState, 0);
    EXPECT_FALSE(*onBridgeSlot);
    // The outline comes in as the piece "bridgeremoval" goes out, the reverse of how both stood
    // before the collapse.
    EXPECT_EQ(m->m_pBridgeOutline.Object()->m_iLayer, 0);
    EXPECT_EQ(m->m_hBridgeRemoval.Object()->m_iLayer, 3);
}

TEST_F(Mission19Play, ClosedCreviceNoFireNoInjuredWinsAndASaveInStageOneChangesNothing) {
    CMission19* m = Start();
    ASSERT_TRUE(m);
    EruptSoon(*m);
    // Makes money differ from budget, 40500 against 52500, so the comparison after the load shows
    // that both are kept.
    m->m_iMoney -= 12000;
    AsThing(m->m_hRock.Object())->SetPosition(kv2w::kMission19CreviceX, kv2w::kMission19CreviceY, false, 0);
    Run(3);
    ASSERT_FALSE(m->m_bGasActive);
    // Saved with the crevice closed: no particle of the gas is left to be lost.
    const std::vector<uint8_t> before = harness.Image();
    const int32_t score = m->GetScore();
    ASSERT_TRUE(harness.SaveAndLoad(20));
    // The load makes another mission current, so the old pointer is replaced before anything is
    // read.
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before);
    // Taken from the savegame: the budget of a fresh start is only 7500.
    EXPECT_EQ(m->m_iBudget, 7500 + 45000) << "the eruption's money kept";
    EXPECT_EQ(m->GetScore(), score);
    EXPECT_TRUE(AsThing(m->m_hGas.Object())->m_pEmitter->m_bOff) << "the gas stays stopped";

    // With the crevice closed, fires and injured people are what still stand between the mission
    // and its win.
    PutOutFires(2000);
    TakeAwayInjured();
    EXPECT_LT(Run(3, [&] { return Ended(true); }), 3);
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission19Play, LossesAfterTheEruption) {
    struct Case {
        const char* what;
        int32_t deadUnits, deadCivils, burned;
        bool truck;
        const char* text;
    };
    const char* dead = "Es hat zuviele Tote gegeben";
    const char* fire = "Der Brand ist ausser Kontrolle geraten";
    for (const Case& c :
         {Case{"seven dead units", 7, 0, 0, false, dead}, Case{"seven dead civilians", 0, 7, 0, false, dead},
          Case{"seven burned houses", 0, 0, 7, false, fire}, Case{"a truck exploded", 0, 0, 0, true, fire}}) {
        SCOPED_TRACE(c.what);
        harness.calls.clear();
        CMission19* m = Start();
        ASSERT_TRUE(m);
        EruptSoon(*m);
        // Six of each is the most the mission bears; it has to go on with all three at that limit
        // together.
        m->DeadCivils = 6;
        m->DeadTaskforce = 6;
        m->BurnedHouses = 6;
        Run(2);
        ASSERT_FALSE(Ended(false)) << "six of each go on";
        EXPECT_STREQ(m->GetFailureText(), "Unbekannt") << "no dead named before they lose";
        // Only the case's own number goes to seven, the others stay at six. For seven dead units
        // that is max(7, 6) = 7 and max(0, 6) = 6 civilians.
        m->DeadTaskforce = std::max(c.deadUnits, 6);
        m->DeadCivils = std::max(c.deadCivils, 6);
        m->BurnedHouses = std::max(c.burned, 6);
        if (c.truck)
            m->OnAction18(m->m_hTrucks[1].slot, nullptr);
        EXPECT_LT(Run(2, [&] { return Ended(false); }), 2);
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
    }
}

// Uses bare missions without a level or world; the score needs just the fields set here.
TEST(Mission19, ScoreAndTheBlockChecks) {
    struct ScoreCase {
        int32_t minutes, spent, deadUnits, burned, score;
    };
    // Both cases spend 40800, so the 80 points between them come from the longer time, the dead
    // units and the burned houses.
    for (const ScoreCase& c : {ScoreCase{10, 40800, 0, 0, 100}, ScoreCase{45, 40800, 3, 2, 20}}) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min");
        CMission19 m;
        m.m_iBudget = 60000;
        m.m_iMoney = 60000 - c.spent;
        m.m_iTicks = c.minutes * 1200;
        m.DeadTaskforce = c.deadUnits;
        m.BurnedHouses = c.burned;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    // The tables' sizes are checked before anything is read into them.
    for (auto [stones, written, ok] :
         {std::tuple{1024, -2, true}, std::tuple{3, 1025, false}, std::tuple{0, -1, false}}) {
        SCOPED_TRACE(testing::Message() << written);
        // 1024 stones are accepted, while a written size of 1025 or -1 must be refused.
        const std::vector<uint8_t> bytes = kv2w::Mission19BlockBytes(1, stones, 2, 16, 64, written);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission19 loaded;
        EXPECT_FALSE(loaded.Load(in)) << "the empty world has no wait points";
        // Load returns false in all three cases, so its result cannot tell them apart. Whether the
        // reader itself has failed shows if the size was refused.
        EXPECT_EQ(in.Failed(), !ok);
    }
    CBaseMission* made = CreateMission(19);
    // The cast also gives null for a null mission, so this covers a factory that made none.
    ASSERT_TRUE(dynamic_cast<CMission19*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission19");
    EXPECT_STREQ(made->GetVideoName(), "novideo");
    // The mission was never made current, so the test owns it and deletes it.
    delete made;
}

TEST_F(Mission19Play, AnEruptionTimerBelowZeroIsRefused) {
    CMission19* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        const char* what;
        // A pointer to the member lets the table name the field whose saved value is replaced.
        int32_t CMission19::*field;
        int32_t value;
        bool loads;
    } cases[] = {
        {"at its start", &CMission19::m_iEruptionTimer, 12000, true},
        {"out", &CMission19::m_iEruptionTimer, 0, true},
        {"below 0", &CMission19::m_iEruptionTimer, -1, false},
        {"at the int floor", &CMission19::m_iEruptionTimer, INT32_MIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Zero still loads, since a timer that has run out is a normal state; -1 is the first
        // value refused.
        EXPECT_EQ(kv2test::LoadsWithSaved(*m, c.field, c.value), c.loads);
    }
}

} // namespace
