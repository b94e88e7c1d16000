// Mission 15 played on its own level: the gates, the sandbags, the flood's test of the
// defences and its two floods with the exchanged level, the drowning, the floating
// barrels and their landing, the losses, the score and the savegame block.
#include "Mission/Mission15.h"
#include "Action/Action.h"
#include "Base/Config.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Screens/LocMissionControl.h"
#include "Screens/MissionControl/BriefingPanel.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "support/MissionPlay.h"
#include "support/SavedFieldLoad.h"
#include "writers/SampleBase.h"
#include "writers/SampleMission15.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Fixture for a mission that runs on up to two levels: the dry one it starts on and the flooded
// one that replaces it. The helpers call the mission's handlers directly to bring the dike into a
// wanted state, and FloodNow then makes the flood test that state. A save and load replaces the
// mission object, so M() must be asked again afterwards.
class Mission15Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override {
        SetUpMission(kv2w::WriteMission15Types, "mission15", kv2w::Mission15Level(), true, 5);
        // A skip or a fatal failure inside a called function only leaves that function, so SetUp
        // has to look for itself and stop before writing more files.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The flood exchanges the level while the mission runs, so both targets must exist
        // beforehand. The first is the smaller flood and the second the wider one.
        ASSERT_TRUE(harness.WriteLevel("mission15a", kv2w::Mission15FloodedLevel(false)));
        ASSERT_TRUE(harness.WriteLevel("mission15b", kv2w::Mission15FloodedLevel(true)));
    }

    CMission15* Start() { return harness.Start(new CMission15) ? M() : nullptr; }
    CMission15* M() const { return GetCurrentMissionAs<CMission15>(15); }

    // Every breach of the tables given sealed, every gate closed but those given.
    template <size_t N> static void Seal(CMission15& m, CBaseObject** (&table)[N]) {
        // Seals through the mission's own handler with no loader given. The tables are static
        // members holding slots, so they can be named without an object, but they are only of use
        // once a mission has been started. The size N comes from the array itself.
        for (CBaseObject** breach : table)
            m.OnAction111(nullptr, breach);
    }
    static void SealAll(CMission15& m) {
        Seal(m, CMission15::s_BreachesA);
        Seal(m, CMission15::s_BreachesB);
        Seal(m, CMission15::s_BreachesC);
        Seal(m, CMission15::s_BreachesD);
        Seal(m, CMission15::s_BreachesE);
    }
    static void CloseGates(CMission15& m, std::initializer_list<int> open = {}) {
        // The handler works as a switch, and using it on a closed gate starts that gate opening.
        // This helper therefore belongs on gates that are all still open, and should run only once
        // per mission.
        for (int i = 0; i < CMission15::kGates; ++i)
            if (std::find(open.begin(), open.end(), i) == open.end())
                m.OnAction109(nullptr, m.m_pGateSwitch[i]);
    }
    // The flood comes on the next tick.
    void FloodNow(CMission15& m) {
        // One tick takes the counter from 1 to 0, and the flood test happens in that same tick.
        // Callers can look at the flooded or broken flag as soon as this returns.
        m.m_iCountdown = 1;
        Run(1);
    }
    static int32_t Swimming(const CMission15& m) {
        // Goes through the whole array, so the null test must come first: unused entries and lost
        // barrels have no object. The type is matched by its beginning, which takes in every type
        // whose name starts that way.
        return int32_t(std::count_if(m.m_Barrels.begin(), m.m_Barrels.end(), [](const SObjectHandle& h) {
            return h.Object() && h.Object()->m_pType->m_pName.starts_with("WasteBarrelSwim");
        }));
    }
};

TEST_F(Mission15Play, StartsWithTheGatesOpenAndTheSandbagsHidden) {
    CMission15* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    EXPECT_STREQ(m->GetTitle(), "Bruch des Hauptdeichs!");
    EXPECT_EQ(m->m_iMoney, 30000);
    EXPECT_EQ(m->m_iCDTrack, 2);
    // At 1200 ticks a minute this is a 30 minute countdown.
    EXPECT_EQ(m->m_iCountdown, 36000);
    EXPECT_TRUE(m->m_bCountdownOn);
    EXPECT_EQ(m->m_iBarrelCount, 4);
    EXPECT_EQ(m->m_iWaterACount, 1);
    EXPECT_EQ(m->m_iWaterBCount, 1);
    for (int i = 0; i < CMission15::kGates; ++i) {
        EXPECT_FALSE(m->m_bGateClosed[i]);
        // An open gate's leaf is kept in layer 1, and closing brings it to layer 0. The pointer
        // leads to a slot, hence the double dereference.
        EXPECT_EQ((*m->m_pGateLeft[i])->m_iLayer, 1) << "out of the way";
    }
    for (CBaseObject** breach : CMission15::s_BreachesA) {
        ASSERT_TRUE(breach && *breach);
        // Unsealed and needing sandbags are asked separately, because both must hold for a breach
        // at the start.
        EXPECT_FALSE(CMission15::IsBreachSealed(breach));
        EXPECT_TRUE(CMission15::NeedsSandbags(breach));
    }
    EXPECT_FALSE(m->IsAccomplished()) << "never before the flood";
}

TEST_F(Mission15Play, AMissingBreachLeafOrSwitchIsSaidAndTheStartFails) {
    struct Case {
        const char* name;
        const char* message;
    };
    for (const Case& c : {Case{"63", "Can't find breach \"63\""}, Case{"Right5", "Can't find gate leaf \"Right5\""},
                          Case{"Switch2", "Can't find gate switch \"Switch2\""}}) {
        SCOPED_TRACE(c.name);
        kv2w::LevelFile level = kv2w::Mission15Level();
        // All three names belong to objects, so only that list is thinned out.
        std::erase_if(level.objects, [&](const kv2w::ObjectRecord& o) { return o.name == c.name; });
        ASSERT_TRUE(harness.WriteLevel("mission15", level));
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission15));
        // Exactly one box is expected: the start gives up at the first missing piece and doesn't
        // go on to report others.
        ASSERT_EQ(harness.boxes.boxes.size(), 1u);
        EXPECT_NE(harness.boxes.boxes.front().text.find(c.message), std::string::npos)
            << harness.boxes.boxes.front().text;
        EndCurrentMission();
    }
}

TEST_F(Mission15Play, TheFloodTable) {
    struct Case {
        const char* what;
        std::initializer_list<int> openGates;
        bool sealB, sealC, sealOneC, sealD;
        bool broken;
        const char* level; // the exchanged level when it holds
        const char* text;  // the loss text when it breaks
    };
    // The loss texts: the town, the nuclear power plant.
    const char* town = "Die Stadt wurde \xfc"
                       "berflutet";
    // The literal is split after the escape because a hex escape takes in every hex digit that
    // follows. Written in one piece, the "b" would be read as part of the character code.
    const char* plant = "Das Atomkraftwerk wurde \xfc"
                        "berflutet";
    // Read together, the rows give the rule. Gate 6 open loses the town, and gate 7 or a gap in D
    // loses the plant. Behind B and gate 3 lies C as a second line: if either of the first two is
    // open, C must be sealed. If both hold, an open C only means the wider flood, and a single
    // sealed breach of C is enough to get the smaller one.
    const Case cases[] = {
        {"everything closed and sealed", {}, true, true, false, true, false, "level/mission15a_map", nullptr},
        {"C open behind B and gate 3", {}, true, false, false, true, false, "level/mission15b_map", nullptr},
        {"one of C sealed", {}, true, false, true, true, false, "level/mission15a_map", nullptr},
        {"gate 6 open", {6}, true, true, false, true, true, nullptr, town},
        {"gate 7 open", {7}, true, true, false, true, true, nullptr, plant},
        {"a breach of D open", {}, true, true, false, false, true, nullptr, plant},
        {"gate 3 and C open", {3}, true, false, false, true, true, nullptr, town},
        {"B and C open", {}, false, false, false, true, true, nullptr, town},
        {"gate 3 open, C sealed", {3}, true, true, false, true, false, "level/mission15a_map", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The checks below ask for exactly one matching call, so calls from the previous row must
        // not remain in the record.
        harness.calls.clear();
        CMission15* m = Start();
        ASSERT_TRUE(m);
        // A and E are sealed in every row, so the table says nothing about what happens when they
        // are open.
        Seal(*m, CMission15::s_BreachesA);
        Seal(*m, CMission15::s_BreachesE);
        if (c.sealB)
            Seal(*m, CMission15::s_BreachesB);
        if (c.sealC)
            Seal(*m, CMission15::s_BreachesC);
        // Only the breach at index 2 is sealed, and the others of C stay open. The row expects the
        // smaller flood all the same.
        if (c.sealOneC)
            m->OnAction111(nullptr, CMission15::s_BreachesC[2]);
        // Without sealD the loop starts at 1, so just the breach at index 0 stays open. One gap in
        // D must be enough to lose the plant.
        if (c.sealD)
            Seal(*m, CMission15::s_BreachesD);
        else
            for (int i = 1; i < 5; ++i)
                m->OnAction111(nullptr, CMission15::s_BreachesD[i]);
        CloseGates(*m, c.openGates);
        // Asked before the flood comes, so the verdict can be compared with what the flood then
        // really does in the same state.
        EXPECT_EQ(m->IsDefenceBroken(), c.broken);
        FloodNow(*m);
        if (c.broken) {
            EXPECT_TRUE(m->m_bDefencesBroken);
            // The two flags exclude each other: a broken defence ends in a loss and the level is
            // not exchanged.
            EXPECT_FALSE(m->m_bFlooded);
            EXPECT_LT(Run(2, [&] { return Ended(false); }), 2);
            EXPECT_STREQ(m->GetFailureText(), c.text);
        } else {
            EXPECT_TRUE(m->m_bFlooded);
            EXPECT_FALSE(m->m_bDefencesBroken);
            // The still picture and the new map must each be requested once. A second request
            // would mean that the flood had been carried out twice.
            EXPECT_EQ(std::count(harness.calls.begin(), harness.calls.end(), "missionControlStill 4 15"), 1);
            EXPECT_EQ(std::count(harness.calls.begin(), harness.calls.end(), std::string("loadMapPicture ") + c.level),
                      1);
            // The countdown must stand at 0 and be switched off, otherwise later ticks could bring
            // the flood again. The three ticks that follow show that no loss comes after it.
            EXPECT_EQ(m->m_iCountdown, 0);
            EXPECT_FALSE(m->m_bCountdownOn);
            Run(3);
            EXPECT_FALSE(Ended(false));
        }
        EndCurrentMission();
    }
}

TEST_F(Mission15Play, TheSmallerAndTheWiderFloodDrownWhatTheirWaterCovers) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "small");
        harness.calls.clear();
        CMission15* m = Start();
        ASSERT_TRUE(m);
        Seal(*m, CMission15::s_BreachesA);
        Seal(*m, CMission15::s_BreachesD);
        Seal(*m, CMission15::s_BreachesB);
        Seal(*m, CMission15::s_BreachesE);
        // The other four groups are sealed in both rounds, so C alone decides between the smaller
        // and the wider flood.
        if (!wide)
            Seal(*m, CMission15::s_BreachesC);
        CloseGates(*m);
        // A unit and a farmer inside the smaller flood, a farmer only in the wider one.
        CPerson* unit = MakePerson("Firefighter", 400, 800);
        CPerson* farmer = MakePerson("Civil - Man1", 1500, 800, kRoleCivilian);
        CPerson* outside = MakePerson("Civil - Man1", 2600, 800, kRoleCivilian);
        ASSERT_TRUE(unit && farmer && outside);
        // The slot is remembered because the unit itself will be gone. After the flood only the
        // slot may be read, and its being empty is the proof of removal.
        CBaseObject** unitSlot = unit->m_ppHandle;
        CBaseObject** tractor = harness.World().FindCar("Traktor");
        ASSERT_TRUE(tractor && *tractor);
        FloodNow(*m);
        ASSERT_TRUE(m->m_bFlooded);
        EXPECT_FALSE(*unitSlot) << "a unit in the water is taken away";
        EXPECT_FALSE(*tractor) << "a car in the water is taken away";
        // Civilians are not deleted like units and cars. They stay in the world under a new role
        // and a drowning type, so the pointer to the farmer can still be read here.
        EXPECT_EQ(farmer->m_iRole, 7);
        EXPECT_EQ(farmer->m_pType->m_pName, "Civil - Drowning01");
        EXPECT_EQ(outside->m_iRole, wide ? 7 : 0);
        // Barrels 0 and 1 lie in both floods, 2 only in the wider one, 3 on dry land.
        ASSERT_EQ(m->m_iBarrelCount, 4);
        // Barrels 0 and 1 make two in the smaller flood, and barrel 2 makes the third in the wider
        // one.
        EXPECT_EQ(Swimming(*m), wide ? 3 : 2);
        const CBaseObject* dry = m->m_Barrels[3].Object();
        ASSERT_TRUE(dry);
        EXPECT_EQ(dry->m_pType->m_pName, "WasteBarrel01");
        // The dry barrel has to come through the exchange of the level with both its type and its
        // place unchanged.
        EXPECT_EQ(dry->m_fPosX, float(kv2w::kMission15BarrelsX[3]));
        for (const SObjectHandle& h : m->m_Barrels) {
            EXPECT_STREQ(h.Object()->GetName(), "Fass");
            if (h.Object()->m_pType->m_pName.starts_with("WasteBarrelSwim"))
                EXPECT_EQ(h.Object()->m_pType->m_iPassClass, 4);
        }
        // Shows from both sides that the level was really exchanged: an object of the old one
        // can't be found, and one of the new one can.
        EXPECT_EQ(harness.World().FindObject("Left0"), nullptr) << "the flooded level has no gates";
        EXPECT_NE(harness.World().FindVObject("Flut"), nullptr);
        EndCurrentMission();
    }
}

TEST_F(Mission15Play, GatesCloseAtTheirSwitchAndOpenOnceTheyHavePlayedBack) {
    CMission15* m = Start();
    ASSERT_TRUE(m);
    // Through the program's own path: the unit's skill at the switch, then action 109.
    CBaseObject* sw = *m->m_pGateSwitch[2];
    CPerson* unit = MakePerson("Firefighter", sw->m_fPosX + 30, sw->m_fPosY + 30);
    ASSERT_TRUE(unit);
    const CSkill* useDoor = GetSkillOf<CSkill_UseDoor>();
    ASSERT_TRUE(unit->HasSkill(useDoor)) << "a unit gets the gate skill before the flood";
    ASSERT_TRUE(useDoor->Apply(m->m_pGateSwitch[2], unit->m_ppHandle));
    EXPECT_LT(Run(600, [&] { return m->m_bGateClosed[2] != 0; }), 600);
    CObject* left = AsThing(*m->m_pGateLeft[2]);
    EXPECT_TRUE(left->m_bVisible);
    EXPECT_EQ(left->m_iLayer, 0);
    EXPECT_EQ(left->m_iPlayMode, 3);
    // Lets the closing animation play for a second, so that there is something to play back when
    // the gate opens.
    Run(20);
    // A second use starts it opening; open only once both leaves are back at frame 0.
    m->OnAction109(nullptr, m->m_pGateSwitch[2]);
    EXPECT_EQ(left->m_iPlayMode, 4);
    // While the leaves play back the gate still counts as closed. Only the end of the animation
    // clears the flag, hides the leaves and returns them to layer 1, which is why the test waits
    // for the flag before looking at the rest.
    EXPECT_TRUE(m->m_bGateClosed[2]);
    EXPECT_LT(Run(200, [&] { return m->m_bGateClosed[2] == 0; }), 200);
    EXPECT_FALSE(left->m_bVisible);
    EXPECT_EQ(left->m_iLayer, 1);
    EXPECT_EQ(left->m_iPlayMode, 0);

    // Something standing in the gateway: the gate stays open, the player may try again.
    CPerson* inTheWay = MakePerson("Civil - Man1", left->m_fPosX, left->m_fPosY, kRoleCivilian);
    ASSERT_TRUE(inTheWay);
    m->OnAction109(nullptr, m->m_pGateSwitch[2]);
    EXPECT_FALSE(m->m_bGateClosed[2]);
    EXPECT_EQ(left->m_iLayer, 1);
    harness.World().DeletePerson(inTheWay->m_ppHandle, false);
    Run(1);
    m->OnAction109(nullptr, m->m_pGateSwitch[2]);
    EXPECT_TRUE(m->m_bGateClosed[2]);
}

TEST_F(Mission15Play, ALoaderTakesUpSandbagsAndSealsABreach) {
    CMission15* m = Start();
    ASSERT_TRUE(m);
    CBaseObject** sand = harness.World().FindObject("Sand");
    ASSERT_TRUE(sand && *sand);
    CCar* loader = MakeCar("F110", (*sand)->m_fPosX, (*sand)->m_fPosY + 90, 0);
    ASSERT_TRUE(loader);
    const CSkill* loadUp = GetSkillOf<CSkill_M15_LoadUpSand>();
    ASSERT_TRUE(loader->HasSkill(loadUp));
    EXPECT_TRUE(loader->HasSkill(GetSkillOf<CSkill_M15_LoadUpBarrel>()));
    ASSERT_TRUE(loadUp->Apply(sand, loader->m_ppHandle));
    // Loading is recognised by the car's type, which changes to the loaded look while the car
    // object stays the same. The limit of 1500 ticks is 75 seconds for driving up and loading.
    EXPECT_LT(Run(1500, [&] { return loader->m_pType->m_pName == "F110WithObj"; }), 1500);
    CBaseObject** breach = CMission15::s_BreachesA[0];
    const CSkill* drop = GetSkillOf<CSkill_M15_DropSand>();
    ASSERT_TRUE(loader->HasSkill(drop)) << "the loaded look gets the drop skill";
    ASSERT_TRUE(drop->CanApply(breach, loader->m_ppHandle));
    ASSERT_TRUE(drop->Apply(breach, loader->m_ppHandle));
    // 3000 ticks are 150 seconds, a generous limit because the loader has to drive from the sand
    // to the breach before it can drop anything.
    EXPECT_LT(Run(3000, [&] { return CMission15::IsBreachSealed(breach); }), 3000);
    EXPECT_EQ(m->m_iBreachesSealed, 1);
    EXPECT_FALSE(drop->CanApply(breach, loader->m_ppHandle)) << "sealed once";
}

TEST_F(Mission15Play, AfterTheFloodTheWinWaitsForTheSwimmingBarrels) {
    CMission15* m = Start();
    ASSERT_TRUE(m);
    SealAll(*m);
    CloseGates(*m);
    // Saved before the flood: the gates, the water and the sealed breaches come back.
    std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(8));
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before);
    // The byte images being equal shows that nothing was lost in the block. These checks go
    // further and show that the fields and the static breach tables are usable again after the
    // load.
    EXPECT_TRUE(m->m_bGateClosed[5]);
    EXPECT_EQ(m->m_iWaterACount, 1);
    EXPECT_TRUE(CMission15::IsBreachSealed(CMission15::s_BreachesC[3]));

    // Both function pointers are tested first, since the lines below call through them. A null one
    // would crash the test instead of failing it.
    ASSERT_TRUE(g_MissionInSecondPhase && g_MissionControlPages.inSecondPhase) << "the program's own wiring";
    EXPECT_FALSE(g_MissionInSecondPhase(*m));
    FloodNow(*m);
    ASSERT_TRUE(m->m_bFlooded);
    EXPECT_TRUE(g_MissionInSecondPhase(*m)) << "the second briefing";
    EXPECT_TRUE(g_MissionControlPages.inSecondPhase(m));
    // Removes the injured as a reason for the win to be withheld, so that the swimming barrels are
    // what is left to wait for.
    TakeAwayInjured();
    // C is sealed, so this is the smaller flood and only barrels 0 and 1 are afloat.
    ASSERT_EQ(Swimming(*m), 2);
    CCar* f116 = MakeCar("F116", 2000, 1400, 0);
    ASSERT_TRUE(f116);
    EXPECT_TRUE(f116->HasSkill(GetSkillOf<CSkill_M15_LoadUpBarrel>())) << "the rescue loader after the flood";
    CPerson* late = MakePerson("Firefighter", 2000, 1500);
    EXPECT_FALSE(late->HasSkill(GetSkillOf<CSkill_UseDoor>())) << "no gate skill after the flood";

    // Saved after the flood: the barrels keep floating where they were.
    Run(5);
    before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(9));
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before);
    EXPECT_EQ(Swimming(*m), 2);
    EXPECT_FALSE(Ended(true));

    // Fished out: loaded up and taken to base, the last one lost in an explosion.
    for (SObjectHandle& h : m->m_Barrels)
        if (CBaseObject* barrel = h.Object(); barrel && barrel->m_pType->m_pName.starts_with("WasteBarrelSwim"))
            harness.World().DeleteObject(h.slot);
    EXPECT_LT(Run(3, [&] { return Ended(true); }), 3);
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission15Play, FloatingBarrelsDriftAndTheBoatLandsItsLoad) {
    CMission15* m = Start();
    ASSERT_TRUE(m);
    SealAll(*m);
    CloseGates(*m);
    FloodNow(*m);
    CBaseObject* swimming = m->m_Barrels[0].Object();
    ASSERT_TRUE(swimming);
    const float x0 = swimming->m_fPosX, y0 = swimming->m_fPosY;
    Run(40);
    // The positions are compared as pairs, so a drift along either axis counts as movement.
    EXPECT_NE(std::make_pair(swimming->m_fPosX, swimming->m_fPosY), std::make_pair(x0, y0)) << "it drifts";
    // The bound allows 0.13 a tick with 1 to spare: 40 times 0.13 is 5.2, so x may change by less
    // than 6.2. It catches a barrel that jumps instead of drifting.
    EXPECT_LT(std::abs(swimming->m_fPosX - x0), 40 * 0.13f + 1.0f);

    // A boat at the landing place puts its load ashore.
    CCar* boat = MakeCar("F101", kv2w::kMission15LandingX, kv2w::kMission15LandingY, 0);
    ASSERT_TRUE(boat);
    // Builds the loaded state by hand, without the boat's loading action. Three things belong
    // together: the barrel is attached to the boat, lies in layer 1 and is held in the boat's
    // carried handle. Landing has to undo the handle and the layer.
    swimming->AttachTo(boat->m_ppHandle, true);
    swimming->m_iLayer = 1;
    boat->m_hCarried = SHeldHandle(swimming->m_ppHandle);
    m->OnAction136(boat->m_ppHandle);
    EXPECT_EQ(boat->GetCarriedObject(), nullptr);
    EXPECT_EQ(swimming->m_iLayer, 0);
    EXPECT_LT(std::abs(swimming->m_fPosX - kv2w::kMission15LandingX), 220.0f);
}

TEST_F(Mission15Play, LossesTheThirdBarrelAndElevenBodies) {
    {
        CMission15* m = Start();
        ASSERT_TRUE(m);
        // An explosion in a slot the world gave to another object is no barrel's.
        CBaseObject** slot = m->m_Barrels[0].slot;
        harness.World().DeleteObject(slot);
        CBaseObject** other = harness.World().CreateObject(AsThing(*m->m_Barrels[1].slot)->GetObjectType(), 100, 1500);
        ASSERT_EQ(other, slot) << "the slot is taken again";
        m->OnAction18(other, nullptr);
        EXPECT_EQ(m->m_iBarrelsDestroyed, 0);
        m->OnAction18(m->m_Barrels[1].slot, nullptr);
        m->OnAction18(m->m_Barrels[2].slot, nullptr);
        Run(2);
        EXPECT_FALSE(Ended(false)) << "two barrels go on";
        // The barrel deleted above was not destroyed by an explosion and is not counted. The third
        // loss is therefore barrel 3, after 1 and 2.
        m->OnAction18(m->m_Barrels[3].slot, nullptr);
        EXPECT_LT(Run(2, [&] { return Ended(false); }), 2);
        EXPECT_EQ(m->m_iBarrelsHandled, 3);
        EXPECT_STREQ(m->GetFailureText(), "Es kamen zu viele Giftf\xe4sser zu Schaden");
        EndCurrentMission();
    }
    // The first half ended in a loss. Its recorded calls are cleared so that they don't speak for
    // the new mission.
    harness.calls.clear();
    CMission15* m = Start();
    ASSERT_TRUE(m);
    // The limit lies between 10 and 11. The counter is set by hand just below it and then just
    // above it, without any real casualties.
    m->CurrentDeadCivils = 10;
    Run(2);
    EXPECT_FALSE(Ended(false)) << "ten go on";
    m->CurrentDeadCivils = 11;
    EXPECT_LT(Run(2, [&] { return Ended(false); }), 2);
    EXPECT_STREQ(m->GetFailureText(), "Es gab zu viele Todesopfer");
}

TEST_F(Mission15Play, ABarrelGoneBeforeTheFloodLeavesAnEmptyEntry) {
    CMission15* m = Start();
    ASSERT_TRUE(m);
    SealAll(*m);
    CloseGates(*m);
    // The barrel vanishes before the level is exchanged, so the mission's entry is already stale
    // when the flood goes through the barrels.
    harness.World().DeleteObject(m->m_Barrels[1].slot);
    FloodNow(*m);
    ASSERT_TRUE(m->m_bFlooded);
    EXPECT_EQ(m->m_Barrels[1].slot, nullptr) << "not made again, and no other object counts as it";
    // The smaller flood would set barrels 0 and 1 afloat. With barrel 1 gone, one is left.
    EXPECT_EQ(Swimming(*m), 1);
    EXPECT_TRUE(m->m_Barrels[0].IsValid());
}

TEST(Mission15, ScoreAndTheBlockChecks) {
    struct ScoreCase {
        int32_t minutes, spent, score;
    };
    // The numbers fit 5 points lost a minute after the 30th: 35 minutes leave 75 and 40 leave 50.
    // At 45 minutes the time loss is still 50, and 1960 above 20200 costs 10 more at 196 a point,
    // which leaves 40. In the last case the 19800 above is worth over 100 points, so the score
    // stops at 0.
    for (const ScoreCase& c : {ScoreCase{30, 20200, 100}, ScoreCase{35, 20200, 75}, ScoreCase{40, 20200, 50},
                               ScoreCase{45, 20200 + 10 * 196, 40}, ScoreCase{50, 40000, 0}}) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min");
        CMission15 m;
        m.m_iBudget = 30000;
        m.m_iMoney = 30000 - c.spent;
        m.m_iTicks = c.minutes * 1200;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    for (auto [flooded, barrels, written, ok] : {std::tuple{false, 3, 3, true}, std::tuple{true, 2, 2, true},
                                                 std::tuple{false, 0, -1, false}, std::tuple{true, 1, 12001, false}}) {
        SCOPED_TRACE(testing::Message() << flooded << " " << written);
        // The last argument is the number written into the block as a count, apart from the
        // barrels really meant. Minus 1 and 12001 are refused, while counts that agree with the
        // content load.
        const std::vector<uint8_t> bytes = kv2w::Mission15BlockBytes(flooded, barrels, 1, written);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission15 loaded;
        // Unlike mission 14, a sound block answers true here even without a world, so both the
        // result and the reader's state can be checked.
        EXPECT_EQ(loaded.Load(in), ok);
        EXPECT_EQ(in.Failed(), !ok);
        if (ok)
            EXPECT_EQ(loaded.m_iBarrelCount, barrels);
    }
    CBaseMission* made = CreateMission(15);
    ASSERT_TRUE(dynamic_cast<CMission15*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission15");
    EXPECT_STREQ(made->GetVideoName(), "mi15");
    delete made;
}

TEST_F(Mission15Play, ACounterTheGameNeverHoldsIsRefused) {
    CMission15* m = Start();
    ASSERT_TRUE(m);
    // Each row names a field through a pointer to member, so one loop can put a bad value into
    // different counters of the same running mission.
    struct Case {
        const char* what;
        int32_t CMission15::*field;
        int32_t value;
        bool loads;
    } cases[] = {
        {"three barrels destroyed", &CMission15::m_iBarrelsDestroyed, 3, true},
        {"destroyed below 0", &CMission15::m_iBarrelsDestroyed, -1, false},
        {"destroyed at the int limit", &CMission15::m_iBarrelsDestroyed, INT32_MAX, false},
        {"handled at the int limit", &CMission15::m_iBarrelsHandled, INT32_MAX, false},
        {"three breaches sealed", &CMission15::m_iBreachesSealed, 3, true},
        {"sealed at the int limit", &CMission15::m_iBreachesSealed, INT32_MAX, false},
    };
    // A value of 3 loads for both counters tried with it. A negative count can't arise from
    // counting, and at INT32_MAX the next increment would overflow a signed integer, so those
    // blocks have to be refused on loading.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kv2test::LoadsWithSaved(*m, c.field, c.value), c.loads);
    }
}

} // namespace
