// Mission 11 played on its own level: the windows, the crane's pull of the debris and of
// wagon 7, the hole, the live wires, the weir and the flood, the falling bridge part, the
// dog's search, the shocked person and the savegame block.
#include "Mission/Mission11.h"
#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Config.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Skill/Mission11Skills.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/TypeHolder.h"
#include "World/WaitPoint.h"
#include "support/MissionPlay.h"
#include "support/SavedFieldLoad.h"
#include "writers/SampleBase.h"
#include "writers/SampleMission11.h"
#include "writers/SampleMissionParts.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Plays the rescue on a written level and checks each obstacle by itself before the win with
// everything done. Start hands a new mission to the harness; the tests then apply a skill and Run
// until a flag of the mission changes, or call the mission's hooks directly to skip the walking.
// Windows, wagons and switches are reached through handles in the mission's own records, so
// pointers to these records hold until the next load. Run returns its limit on a timeout, which is
// why the waits are compared with it.
class Mission11Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission11Types, "mission11", kv2w::Mission11Level()); }

    // Null when the start is refused, which the tests with a missing level piece expect and the
    // others assert against.
    CMission11* Start() { return harness.Start(new CMission11) ? M() : nullptr; }
    CMission11* M() const { return GetCurrentMissionAs<CMission11>(11); }
    // Sets the unit 30 off the wait point in both directions, near enough to keep the walk short
    // while still leaving a few steps to it.
    CPerson* MakePersonNear(const char* type, const CWaitPoint& wp) {
        return MakePerson(type, float(wp.m_iX + 30), float(wp.m_iY + 30));
    }
    // The window record of "window_NN_M" (with or without its "b").
    CMission11::WindowRecord* Window(int wagon, int number) {
        // Wagons count from 1 in the names and from 0 in the records, so window_07_1 is found
        // under wagon index 6. The window number is taken as it is. Null means that no record
        // matches, and most callers use the result unchecked.
        for (int32_t i = 0; i < M()->m_iWindowCount; ++i)
            if (M()->m_aWindows[i].iWagon == wagon - 1 && M()->m_aWindows[i].iNumber == number)
                return &M()->m_aWindows[i];
        return nullptr;
    }
};

TEST_F(Mission11Play, StartsWithTheWindowsShutAndWagon10UnderWater) {
    CMission11* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    EXPECT_STREQ(m->GetTitle(), "Hochgeschwindigkeitszug in Brücke gerast!");
    EXPECT_EQ(m->m_iMoney, 25000);
    EXPECT_EQ(m->m_iWagonCount, 10);
    EXPECT_EQ(m->m_iWindowCount, 8);
    EXPECT_EQ(m->m_aWagons[0].iWindowCount, 2);
    const CMission11::WindowRecord* w = Window(1, 1);
    ASSERT_TRUE(w);
    // A window's iPerson tells whether somebody is trapped behind it. The person already exists in
    // the world but is hidden until brought out.
    EXPECT_EQ(w->iPerson, 1);
    EXPECT_FALSE(w->hPerson.Object()->m_bVisible) << "the trapped person is hidden";
    EXPECT_EQ(Window(1, 2)->iPerson, 0);
    EXPECT_EQ(m->m_iTrappedCount, 2);
    EXPECT_EQ(m->m_iSparkleCount, 2);
    // Both countdowns run in ticks, 20 to the second: 18000 are 15 minutes until the flood and
    // 24000 are 20 minutes until the bridge part falls.
    EXPECT_EQ(m->m_iFloodCountdown, 18000);
    EXPECT_EQ(m->m_iBridgeCountdown, 24000);
    EXPECT_FALSE(m->m_hBridgePart.Object()->m_bVisible);
    // Wagon 10 and its window exist from the start and are merely hidden by the water. Closing the
    // weir shows them.
    EXPECT_FALSE(m->m_aWagons[9].hWagon.Object()->m_bVisible);
    EXPECT_FALSE(Window(10, 1)->hWindow.Object()->m_bVisible);
    // With this flag at 0 the debris can be moved by the mission's own pulling skill alone, which
    // keeps the order of debris first and wagon 7 second.
    EXPECT_EQ(AsThing(m->m_hDebris.Object())->m_abFlags[6], 0) << "the general lift cannot take the debris";
}

TEST_F(Mission11Play, WindowNamesOutsideTheRecordsAreSkippedWithAReport) {
    kv2w::LevelFile level = kv2w::Mission11Level();
    // These names fail for different reasons: a wagon past the tenth, a wagon 0, letters where the
    // wagon number belongs, and a name with no window part. Each gets a wait point too, so that
    // the name itself is the reason for skipping it.
    for (const char* name : {"window_11_1", "window_00_2", "window_ab_1", "window_0"}) {
        level.objects.push_back(kv2w::Placed(name, "Misc", "MI11Window1", 700, 900));
        level.waitPoints.push_back(kv2w::WaitAt(name, 700, 950, 0));
    }
    // Thirty-three further windows for wagon 2 go past its limit whatever the level already holds.
    // The numbers repeat after ten, so the limit concerns placed windows and not distinct names.
    for (int i = 0; i < 33; ++i) {
        const std::string name = "window_02_" + std::to_string(i % 10);
        level.objects.push_back(kv2w::Placed(name, "Misc", "MI11Window1", 1100, 1420));
        level.waitPoints.push_back(kv2w::WaitAt(name, 1100, 1470, 0));
    }
    level.types = kv2w::TypeListsOf(level);
    ASSERT_TRUE(harness.WriteLevel("mission11", level));
    CMission11* m = Start();
    ASSERT_TRUE(m) << "the start goes on";
    EXPECT_EQ(m->m_aWagons[1].iWindowCount, 32) << "a wagon holds 32 windows";
    // The texts are joined because the test asks that each report appears, not in which order or
    // in how many boxes.
    std::string texts;
    for (const auto& box : harness.boxes.boxes)
        texts += box.text + "\n";
    for (const char* want : {"Window \"window_11_1\" skipped", "Window \"window_00_2\" skipped",
                             "Window \"window_ab_1\" skipped", "too many windows"})
        EXPECT_NE(texts.find(want), std::string::npos) << want << " in\n" << texts;
}

// Unlike a window with a bad name, a piece the mission depends on refuses the start, and the first
// message must name it.
TEST_F(Mission11Play, AMissingLevelPieceStopsTheStart) {
    for (const char* name : {"hole_04_cap", "waterswitch_wp", "window_05_1"}) {
        SCOPED_TRACE(name);
        kv2w::LevelFile level = kv2w::Mission11Level();
        // Taken from objects and wait points alike, since a window has one of each under the same
        // name.
        std::erase_if(level.objects, [&](const kv2w::ObjectRecord& o) { return o.name == name; });
        std::erase_if(level.waitPoints, [&](const kv2w::WaitPointRecord& w) { return w.name == name; });
        level.types = kv2w::TypeListsOf(level);
        ASSERT_TRUE(harness.WriteLevel("mission11", level));
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission11));
        ASSERT_FALSE(harness.boxes.boxes.empty());
        EXPECT_NE(harness.boxes.boxes.front().text.find(name), std::string::npos);
        // Called after a refused start too, so that the next pass begins without the remains of
        // this one.
        EndCurrentMission();
    }
}

// Follows the order the level forces: debris, then wagon 7, then the windows held back until it is
// lifted. It also covers a blocked destination and a load after the lift.
TEST_F(Mission11Play, WindowsOfWagons5To7WaitForTheCraneWhichPullsTheDebrisThenWagon7) {
    CMission11* m = Start();
    ASSERT_TRUE(m);
    CPerson* axe = MakePerson("FirefighterAxe", 900, 1600);
    ASSERT_TRUE(axe);
    const CSkill* open = GetSkillOf<CSkill_M11_OpenWindow>();
    ASSERT_TRUE(axe->HasSkill(open));
    struct Case {
        int wagon, number;
        bool before;
    };
    // The flag is the answer before the lift. Not every window of wagons 5 and 6 is held back: 5/6
    // and 6/1 may be opened at once, while 5/1, 6/3 and 7/1 have to wait.
    const Case cases[] = {{5, 1, false}, {5, 6, true}, {6, 3, false}, {6, 1, true}, {7, 1, false}, {1, 1, true}};
    for (const Case& c : cases)
        EXPECT_EQ(open->CanApply(Window(c.wagon, c.number)->hWindow.slot, axe->m_ppHandle), c.before)
            << c.wagon << "/" << c.number;

    // Placed right on the crane's wait point, so that the pull needs little or no driving.
    CCar* crane = MakeCar("F112", float(m->m_pCranePos->m_iX), float(m->m_pCranePos->m_iY), 0);
    ASSERT_TRUE(crane);
    const CSkill* pull = GetSkillOf<CSkill_M11_PullWagon>();
    ASSERT_TRUE(crane->HasSkill(pull));
    SObjectHandle& wagon7 = m->m_aWagons[6].hWagon;
    EXPECT_TRUE(pull->CanApply(wagon7.slot, crane->m_ppHandle)) << "accepted, though nothing will move";
    // The skill takes the order even with the debris in place; the rule is applied when the pull
    // is carried out. A caller therefore cannot read success from CanApply or Apply and has to
    // look at the flag.
    ASSERT_TRUE(pull->Apply(wagon7.slot, crane->m_ppHandle));
    Run(5);
    EXPECT_FALSE(m->m_bWagonLifted) << "the debris still lies on it";
    ASSERT_TRUE(pull->Apply(m->m_hDebris.slot, crane->m_ppHandle));
    const float debrisX = m->m_hDebris.Object()->m_fPosX;
    EXPECT_LT(Run(50, [&] { return m->m_hDebris.Object()->m_fPosX != debrisX; }), 50);
    // The debris moves 130 along entry 10 of the direction table. Just the x part is checked, with
    // a small tolerance for the float arithmetic.
    EXPECT_NEAR(m->m_hDebris.Object()->m_fPosX - debrisX, 130.0f * g_DirectionTable[10].fDirX, 0.01f);
    EXPECT_FALSE(pull->CanApply(m->m_hDebris.slot, crane->m_ppHandle)) << "pulled once";

    // Something in the way of wagon 7's new place: it stays.
    CCar* blocker = MakeCar("Civil - Car1", float(m->m_pWagonDest->m_iX), float(m->m_pWagonDest->m_iY), 4);
    ASSERT_TRUE(blocker);
    // The message is cleared first, so that the text read below must come from this attempt.
    g_pHelpSys->ClearMessage();
    // Calls the hook that ends a pull directly, without the crane, to reach the check for a free
    // place alone.
    m->OnAction139(wagon7.slot);
    EXPECT_EQ(Message(), "Kein freier Platz vorhanden");
    EXPECT_FALSE(m->m_bWagonLifted);
    // The way is cleared and one tick runs before the real pull, which has to find the place
    // empty.
    harness.World().DeleteCar(blocker->m_ppHandle, false);
    Run(1);

    // Positions before the lift are kept because the windows are separate objects. Each has to
    // move by the same amount as the wagon: its old x plus the destination's x minus the wagon's
    // old x, and likewise for y.
    CBaseObject* window7 = Window(7, 1)->hWindow.Object();
    const float wx = window7->m_fPosX, wy = window7->m_fPosY;
    const float x7 = wagon7.Object()->m_fPosX, y7 = wagon7.Object()->m_fPosY;
    ASSERT_TRUE(pull->Apply(wagon7.slot, crane->m_ppHandle));
    EXPECT_LT(Run(50, [&] { return m->m_bWagonLifted != 0; }), 50);
    EXPECT_EQ(wagon7.Object()->m_fPosX, float(m->m_pWagonDest->m_iX));
    EXPECT_EQ(window7->m_fPosX, wx + float(m->m_pWagonDest->m_iX) - x7) << "its windows go with it";
    EXPECT_EQ(window7->m_fPosY, wy + float(m->m_pWagonDest->m_iY) - y7);
    EXPECT_FALSE(pull->CanApply(wagon7.slot, crane->m_ppHandle));
    // All six windows are asked again, so the ones open before must stay open while the held-back
    // ones join them.
    for (const Case& c : cases)
        EXPECT_TRUE(open->CanApply(Window(c.wagon, c.number)->hWindow.slot, axe->m_ppHandle))
            << c.wagon << "/" << c.number << " once lifted";

    // Saved after the lift: the windows are built again and the held-back ones stay open to the skill.
    ASSERT_TRUE(harness.SaveAndLoad(4));
    // The mission and its window records are fetched anew after the load, which is why Window() is
    // called again below and no earlier record is used.
    m = M();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->m_bWagonLifted);
    axe = MakePerson("FirefighterAxe", 900, 1600); // the loaded world's units are new objects
    ASSERT_TRUE(axe);
    EXPECT_TRUE(open->CanApply(Window(7, 1)->hWindow.slot, axe->m_ppHandle));
    EXPECT_FALSE(open->CanApply(Window(1, 2)->hWindow.slot, axe->m_ppHandle))
        << "a window without a person inside counts as opened after a load";
}

// Follows one rescue through its stages in order: the window is marked as opened, the firefighter
// loses his orders, vanishes inside, and comes back as a different person type with the rescued
// one on his arm.
TEST_F(Mission11Play, AFirefighterBreaksAWindowOpenAndBringsThePersonOut) {
    CMission11* m = Start();
    ASSERT_TRUE(m);
    CMission11::WindowRecord* w = Window(1, 1);
    CPerson* axe = MakePersonNear("FirefighterAxe", *w->pWaitPoint);
    ASSERT_TRUE(axe);
    const CSkill* open = GetSkillOf<CSkill_M11_OpenWindow>();
    // Applying the skill merely queues an action; the walk to the window and the breaking take
    // place in the ticks that follow.
    ASSERT_TRUE(open->Apply(w->hWindow.slot, axe->m_ppHandle));
    EXPECT_EQ(axe->GetLastActionNumber(), kActM11OpenWindow);
    EXPECT_LT(Run(600, [&] { return w->bOpened != 0; }), 600);
    // The window refuses as soon as it is marked opened, while the first firefighter is still at
    // it, so a second one cannot be sent after him.
    EXPECT_FALSE(open->CanApply(w->hWindow.slot, axe->m_ppHandle)) << "a window opens once";
    EXPECT_EQ(axe->m_iSkillCount, 0) << "inside, the firefighter takes no orders";
    EXPECT_LT(Run(200, [&] { return !axe->m_bVisible; }), 200) << "in through the window";
    EXPECT_EQ(w->hWindow.Object()->m_pType->m_pName, "MI11Window3") << "the window shows broken";
    // Waits for the visible state after the hidden one was seen. Without that first wait the
    // condition would already be true before he had gone in.
    EXPECT_LT(Run(400, [&] { return axe->m_bVisible != 0; }), 400);
    EXPECT_EQ(axe->GetPersonType()->m_pName, "FirefighterWithPerson");
    CBaseObject* person = w->hPerson.Object();
    EXPECT_TRUE(person->m_bVisible);
    EXPECT_EQ(person->m_iLayer, 1) << "carried";
    // The carried person is kept as a slot together with an id, and both are needed to resolve
    // him. His layer 1 is the same as for somebody inside a vehicle.
    EXPECT_EQ(CPerson::Resolve(axe->m_hCarried, axe->m_iCarriedId), person);
    EXPECT_GT(axe->m_iSkillCount, 0);
}

// Cutting aims at the cap and entering at the hole beneath it, so the two skills take different
// targets and the second is refused until the first has finished.
TEST_F(Mission11Play, TheHoleIsCutOpenAndOnePersonComesOutEachTime) {
    CMission11* m = Start();
    ASSERT_TRUE(m);
    CPerson* shears = MakePersonNear("FirefighterShears", *m->m_pHoleWaitPoint);
    CPerson* ff =
        MakePerson("Firefighter", float(m->m_pHoleWaitPoint->m_iX - 60), float(m->m_pHoleWaitPoint->m_iY + 60));
    ASSERT_TRUE(shears && ff);
    const CSkill* cut = GetSkillOf<CSkill_M11_BreakWagon>();
    const CSkill* enter = GetSkillOf<CSkill_M11_EnterHole>();
    EXPECT_FALSE(enter->CanApply(m->m_hHole.slot, ff->m_ppHandle)) << "capped";
    ASSERT_TRUE(cut->Apply(m->m_hHoleCap.slot, shears->m_ppHandle));
    EXPECT_LT(Run(600, [&] { return m->m_bHoleOpened != 0; }), 600);
    EXPECT_FALSE(m->m_hHoleCap.Object()->m_bVisible);
    EXPECT_FALSE(cut->CanApply(m->m_hHoleCap.slot, shears->m_ppHandle));
    // The one with the shears is moved away, so that he does not stand where the other firefighter
    // has to go.
    shears->SetPosition(500, 2600, false, 0);
    // Two persons are below, so rounds 0 and 1 bring one up each. Round 2 shows that going down is
    // still allowed but ends with empty hands.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The person carried out is set down: an empty-handed firefighter again.
        if (CPerson* carried = AsPerson(CPerson::Resolve(ff->m_hCarried, ff->m_iCarriedId))) {
            // Undoes by hand what the rescue set up: the person is detached and laid aside, at x
            // 440 and then 480, and both halves of the carried link are reset. Leaving either
            // would keep the firefighter loaded.
            carried->AttachTo(nullptr, false);
            carried->SetPosition(400.0f + 40.0f * float(round), 2600, false, 0);
            ff->m_hCarried = nullptr;
            ff->m_iCarriedId = -1;
            // The type has to go back to the plain firefighter before the skills are set up again,
            // because the skills are chosen for the current type.
            ff->InitType(g_pTypeHolder->LoadPersonType("Firefighter", kOnDemand));
            ff->SetupSkills();
        }
        ASSERT_TRUE(enter->Apply(m->m_hHole.slot, ff->m_ppHandle));
        EXPECT_LT(Run(600, [&] { return !ff->m_bVisible; }), 600) << "down the hole";
        // Hidden first and visible second, in this order, proves that he went down and came back.
        EXPECT_LT(Run(200, [&] { return ff->m_bVisible != 0; }), 200) << "and back";
        const bool carries = CPerson::Resolve(ff->m_hCarried, ff->m_iCarriedId) != nullptr;
        EXPECT_EQ(carries, round < 2) << "two persons wait below";
        EXPECT_EQ(ff->GetPersonType()->m_pName, round < 2 ? "FirefighterWithPerson" : "Firefighter");
    }
}

TEST_F(Mission11Play, TheWiresInjureUntilThePowerIsCutAndTheWeirSavesWagon10) {
    CMission11* m = Start();
    ASSERT_TRUE(m);
    const CWaitPoint& wire = *m->m_aSparkles[0].pWaitPoint;
    // Both civilians stand within reach of the same wire, 5 apart, so the number of injured after
    // a tick shows how many it strikes at once.
    CPerson* a = MakePerson("Civil - Man1", float(wire.m_iX), float(wire.m_iY), kRoleCivilian);
    CPerson* b = MakePerson("Civil - Man1", float(wire.m_iX + 5), float(wire.m_iY), kRoleCivilian);
    Run(1);
    // Exactly one of them is hurt, whichever it is. In the next tick the wire passes over the
    // injured one and takes the other.
    EXPECT_NE(a->IsInjured(), b->IsInjured()) << "one person a wire and tick";
    Run(1);
    EXPECT_TRUE(a->IsInjured() && b->IsInjured());

    CPerson* cop = MakePersonNear("Policeman", *m->m_pSparkleSwitchWaitPoint);
    const CSkill* power = GetSkillOf<CSkill_M11_PowerSwitch>();
    ASSERT_TRUE(cop->HasSkill(power));
    ASSERT_TRUE(power->Apply(m->m_hSparkleSwitch.slot, cop->m_ppHandle));
    EXPECT_LT(Run(600, [&] { return m->m_bPowerOn == 0; }), 600);
    EXPECT_EQ(Message(), "Strom abgeschaltet!");
    EXPECT_EQ(m->m_aSparkles[1].hSparkle.Object()->m_iPlayMode, 5) << "the wires play back to their first frame";
    // A fresh civilian on the same spot: with the current on, he would have been struck in the
    // first of the three ticks.
    CPerson* c = MakePerson("Civil - Man1", float(wire.m_iX), float(wire.m_iY), kRoleCivilian);
    Run(3);
    EXPECT_FALSE(c->IsInjured()) << "no wire injures any more";
    EXPECT_FALSE(power->CanApply(m->m_hSparkleSwitch.slot, cop->m_ppHandle));

    const CSkill* weir = GetSkillOf<CSkill_M11_WaterSwitch>();
    // The countdown is set to 2000, above the 1500 ticks allowed for the weir, so the flood cannot
    // come first and end the mission.
    m->m_iFloodCountdown = 2000;
    CPerson* ff = MakePersonNear("Firefighter", *m->m_pWaterSwitchWaitPoint);
    ASSERT_TRUE(ff->HasSkill(weir));
    ASSERT_TRUE(weir->Apply(m->m_hWaterSwitch.slot, ff->m_ppHandle));
    EXPECT_LT(Run(1500, [&] { return m->m_bWaterFlowing == 0; }), 1500);
    EXPECT_EQ(Message(), "Wehr geschlossen!");
    EXPECT_EQ(m->m_hWeir.Object()->m_pType->m_pName, "BarrageClosed02");
    EXPECT_TRUE(m->m_aWagons[9].hWagon.Object()->m_bVisible);
    EXPECT_TRUE(Window(10, 1)->hWindow.Object()->m_bVisible);
    // Raising the wagon and its window must not show the trapped person along with them; he
    // appears when he is brought out.
    EXPECT_FALSE(Window(10, 1)->hPerson.Object()->m_bVisible) << "the person still waits inside";
    EXPECT_FALSE(m->m_hHint.Object()->m_bVisible);
    // The value is read after the closing and again ten ticks later, since a countdown merely
    // reset would go on falling.
    const int32_t left = m->m_iFloodCountdown;
    Run(10);
    EXPECT_EQ(m->m_iFloodCountdown, left) << "the countdown stops";
}

TEST_F(Mission11Play, TheFloodLosesWhenTheWeirStaysOpen) {
    CMission11* m = Start();
    ASSERT_TRUE(m);
    // Shortened to 3 to spare 18000 ticks. Two ticks must not lose yet, which pins the loss to the
    // end of the countdown.
    m->m_iFloodCountdown = 3;
    Run(2);
    EXPECT_FALSE(Ended(false));
    EXPECT_LT(Run(5, [&] { return Ended(false); }), 5);
    EXPECT_STREQ(M() ? M()->GetFailureText() : m->GetFailureText(), "Es sind Zivilisten im Wagon ertrunken");
}

TEST_F(Mission11Play, TheBridgePartFallsOnThe24000thTick) {
    CMission11* m = Start();
    ASSERT_TRUE(m);
    const CBaseObject* part = m->m_hBridgePart.Object();
    // One civilian stands exactly under the part and one 400 beside it, to show that the fall
    // hurts near its place and not across the level.
    CPerson* under = MakePerson("Civil - Man1", part->m_fPosX, part->m_fPosY, kRoleCivilian);
    CPerson* aside = MakePerson("Civil - Man1", part->m_fPosX + 400, part->m_fPosY, kRoleCivilian);
    ASSERT_TRUE(under && aside);
    m->m_iBridgeCountdown = 3;
    Run(2);
    EXPECT_FALSE(part->m_bVisible);
    // The fall by itself loses the mission. The text is the one also used for too many dead,
    // although a single person was placed beneath.
    EXPECT_LT(Run(3, [&] { return Ended(false); }), 3);
    EXPECT_TRUE(part->m_bVisible);
    // The remaining half of the bridge changes to its broken picture in the same moment as the
    // part appears.
    EXPECT_EQ(AsThing(m->m_hBridgeLeft.Object())->m_iFrame, 1);
    EXPECT_TRUE(under->IsInjured());
    EXPECT_FALSE(aside->IsInjured());
    EXPECT_STREQ(m->GetFailureText(), "Es hat zuviele Tote gegeben");
}

TEST_F(Mission11Play, TheDogSearchesEightTimesAndReportsTheTrappedPerson) {
    CMission11* m = Start();
    ASSERT_TRUE(m);
    CPerson* trainer = MakePerson("RescueDogTrainerWithDog", 900, 1700);
    CPerson* dog = MakePerson("RescueDog", 900, 1700, kRoleAnimal);
    ASSERT_TRUE(trainer && dog);
    // Builds the pair by hand: the dog is attached, and the trainer's slot and id are both set to
    // it. The skills are set up last, because the search is offered to a trainer who has his dog
    // with him.
    dog->AttachTo(trainer->m_ppHandle, true);
    trainer->m_hCarried = dog->m_ppHandle;
    trainer->m_iCarriedId = dog->m_iId;
    trainer->SetupSkills();
    const CSkill* doggy = GetSkillOf<CSkill_M11_Doggy>();
    ASSERT_TRUE(trainer->HasSkill(doggy));
    EXPECT_FALSE(doggy->CanApply(m->m_hHole.slot, trainer->m_ppHandle));
    // The seed is fixed so that the random runs of the dog come out the same each time.
    Platform::SRand(11);
    ASSERT_TRUE(doggy->Apply(m->m_aWagons[0].hWagon.slot, trainer->m_ppHandle));
    // Applying the skill at once turns the trainer into one without a dog and puts the dog on the
    // ground. No tick has run yet.
    EXPECT_EQ(trainer->GetPersonType()->m_pName, "RescueDogTrainer");
    EXPECT_EQ(dog->m_iLayer, 0);
    EXPECT_TRUE(dog->m_bDogSearch);
    std::vector<int32_t> numbers;
    // Reads the dog's queued actions until the queue gives null. The whole search is planned when
    // the skill is applied, so it can be checked without playing it.
    for (int32_t i = 0; CAction* a = dog->GetAction(i); ++i)
        numbers.push_back(a->m_iNumber);
    ASSERT_GE(numbers.size(), 18u);
    // Eight runs around the wagon plus the way to the person make nine walks. The plan ends with a
    // wait and then the report.
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), kActGo), 9) << "eight runs and the way to the person";
    EXPECT_EQ(numbers.back(), kActDogReport);
    EXPECT_EQ(numbers[numbers.size() - 2], kActWait);
}

TEST_F(Mission11Play, TheShockedPersonWaitsForThePsychologist) {
    CMission11* m = Start();
    ASSERT_TRUE(m);
    CBaseObject** shocked = harness.World().FindPerson("shocked");
    ASSERT_TRUE(shocked);
    CPerson* cop = MakePerson("Policeman", (*shocked)->m_fPosX + 20, (*shocked)->m_fPosY);
    // The leading away is queued but comes to nothing: the mission answers with a message and the
    // policeman is left with nobody on his arm.
    ASSERT_TRUE(cop->AddAction(0, kActLeadAway, ActionArgs().Handle(shocked).Int(-1).Byte(0)));
    Run(2);
    EXPECT_EQ(Message(), "Diese Person ist sehr verwirrt. Sie sollte von einem Fachmann betreut werden.");
    EXPECT_FALSE(cop->GetLed());
    // Talking is what releases the person. The hook is given no speaker here and still turns the
    // shocked one into an ordinary civilian.
    m->OnTalk(nullptr, shocked);
    EXPECT_STREQ((*shocked)->GetName(), "xxx");
    EXPECT_EQ(Message(), "Geht es Ihnen gut?");
    EXPECT_EQ(AsPerson(*shocked)->m_iRole, kRoleCivilian);
}

TEST_F(Mission11Play, WithEverythingDoneAndTheInjuredAwayTheMissionIsWon) {
    CMission11* m = Start();
    ASSERT_TRUE(m);
    // Works through the hooks in place of the skills, so no unit has to walk. A null unit is
    // accepted for both switches.
    m->OnObjectUsed(nullptr, m->m_hSparkleSwitch.slot);
    m->OnObjectUsed(nullptr, m->m_hWaterSwitch.slot);
    // The debris must come before the wagon: with the debris still lying there the second call
    // would leave wagon 7 unlifted.
    m->OnAction139(m->m_hDebris.slot);
    m->OnAction139(m->m_aWagons[6].hWagon.slot);
    ASSERT_TRUE(m->m_bWagonLifted);
    m->OnBreakOpen(nullptr, m->m_hHoleCap.slot);
    m->OnTalk(nullptr, harness.World().FindPerson("shocked"));
    Run(2);
    // Every obstacle is cleared here, but the persons still trapped count as injured and hold back
    // the win until they are taken away.
    EXPECT_FALSE(Ended(true)) << "the trapped count as injured";
    // A save and load in the middle changes nothing.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(6));
    ASSERT_TRUE(M());
    EXPECT_EQ(harness.Image(), before);
    // The switches and the hole are read from the loaded mission, so their state must come from
    // the savegame and not from the start values.
    EXPECT_FALSE(M()->m_bPowerOn);
    EXPECT_FALSE(M()->m_bWaterFlowing);
    EXPECT_TRUE(M()->m_bHoleOpened);
    TakeAwayInjured();
    EXPECT_LT(Run(3, [&] { return Ended(true); }), 3);
}

// Uses missions without a world, which is enough for counting losses and for the range checks of
// the savegame block.
TEST(Mission11, LossesAndTheBlockChecks) {
    struct Case {
        int32_t civils, units;
        bool failed;
    };
    // The limits are five dead civilians and four dead units, both still allowed together in the
    // first case. A sixth civilian or a fifth unit loses by itself.
    for (const Case& c : {Case{5, 4, false}, Case{6, 0, true}, Case{0, 5, true}}) {
        CMission11 m;
        // Set above zero so that a run-out flood cannot be the cause of the loss.
        m.m_iFloodCountdown = 100;
        m.DeadCivils = c.civils;
        m.DeadTaskforce = c.units;
        EXPECT_EQ(m.IsFailed(), c.failed);
        EXPECT_STREQ(m.GetFailureText(), c.failed ? "Es hat zuviele Tote gegeben" : "Unbekannt");
        // The score stays at 100 in all three cases, so the dead decide between winning and losing
        // here and take no points.
        EXPECT_EQ(m.GetScore(), 100);
    }
    // The first block is sound, the second has too many wagons, and the third has a window value
    // out of range. The reader must fail on exactly the latter two.
    for (auto [wagons, window, ok] : {std::tuple{10, 3, true}, std::tuple{17, 0, false}, std::tuple{10, 128, false}}) {
        SCOPED_TRACE(testing::Message() << wagons << " " << window);
        const std::vector<uint8_t> bytes = kv2w::Mission11BlockBytes(wagons, window, 2, 2);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission11 loaded;
        // Outside a world the wait points are missing: even a sound block answers false,
        // but only a bad one fails the reader.
        EXPECT_FALSE(loaded.Load(in));
        EXPECT_EQ(in.Failed(), !ok);
    }
    // The caller owns the mission made by the factory. Level name and track are read after Setup.
    CBaseMission* made = CreateMission(11);
    ASSERT_TRUE(dynamic_cast<CMission11*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission11");
    EXPECT_EQ(made->m_iCDTrack, 6);
    delete made;
}

// Each row changes a single saved field of an otherwise sound running mission. Both countdowns may
// hold anything from 0 up to their start, ends included, so 18000 loads while 18001 and -1 do not.
// The lowest int checks that the test also holds at the edge of the type.
TEST_F(Mission11Play, ACountdownTheGameNeverHoldsIsRefused) {
    CMission11* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        const char* what;
        int32_t CMission11::*field;
        int32_t value;
        bool loads;
    } cases[] = {
        {"flood at its start", &CMission11::m_iFloodCountdown, 18000, true},
        {"flood out", &CMission11::m_iFloodCountdown, 0, true},
        {"flood below 0", &CMission11::m_iFloodCountdown, -1, false},
        {"flood at the int floor", &CMission11::m_iFloodCountdown, INT32_MIN, false},
        {"flood past its start", &CMission11::m_iFloodCountdown, 18001, false},
        {"bridge at its start", &CMission11::m_iBridgeCountdown, 24000, true},
        {"bridge below 0", &CMission11::m_iBridgeCountdown, -1, false},
        {"bridge past its start", &CMission11::m_iBridgeCountdown, 24001, false},
    };
    // The field is given as a member pointer, so one loop covers both countdowns. A further saved
    // field can be tested by adding rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kv2test::LoadsWithSaved(*m, c.field, c.value), c.loads);
    }
}

} // namespace
