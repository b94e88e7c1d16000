// Mission 14 played on its own level: the doors of the train, the bus and the prisoner
// bus cut open, the crane's lift, Kurshid freed, the gate's slide, the aircraft's
// explosion, the score and the savegame block.
#include "Mission/Mission14.h"
#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Config.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Skill/MedicalSkills.h"
#include "Skill/Mission14Skills.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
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
#include "writers/SampleBase.h"
#include "writers/SampleMission14.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A game tick is 50 ms: a second is 20 ticks.
constexpr int32_t kSecond = 20;

// Fixture for the tests that need a running mission. SetUp writes the types and the level, Start
// puts a new mission on that level, and M() looks up whichever mission is current. SaveAndLoad
// replaces the mission object, so a test must fetch m again through M() after it and drop object
// pointers taken before the load.
class Mission14Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission14Types, "mission14", kv2w::Mission14Level()); }

    // Answers null when the start fails, so tests assert on the result before using it. The
    // pointer comes from M() and not from the new expression, which also proves that the mission
    // has become the current one under number 14.
    CMission14* Start() { return harness.Start(new CMission14) ? M() : nullptr; }
    // The mission now current (a load makes a new object).
    CMission14* M() const { return GetCurrentMissionAs<CMission14>(14); }
    // A unit a little beside a wait point.
    CPerson* MakeNear(const char* type, const CWaitPoint& at, int dx = 30, int dy = 30) {
        // The offsets are added as integers and then converted. With the defaults, a wait point at
        // (400, 300) puts the unit at (430, 330), close enough to work there without standing on
        // the point itself.
        return MakePerson(type, float(at.m_iX + dx), float(at.m_iY + dy));
    }
    // Callers dereference the result at once, so the handle has to name a living object of the
    // thing kind.
    static CObject* Thing(const SObjectHandle& h) { return AsThing(h.Object()); }
};

TEST_F(Mission14Play, StartsWithThePeopleShutInAndTheThirdWagonDown) {
    CMission14* m = Start();
    ASSERT_TRUE(m);
    // The streamed text is evaluated only when the check fails, so front() is not called on the
    // empty list in the good case.
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    EXPECT_STREQ(m->GetTitle(), "Magnetschwebezug durchschlägt Terminalgebäude!");
    EXPECT_EQ(m->m_iMoney, 30000);
    EXPECT_EQ(m->m_iBusLeftCount, 2);
    EXPECT_EQ(m->m_iBusRightCount, 2);
    // The record keeps the x the level gave the passenger, 2150, while the person itself is parked
    // at x -23. Opening the bus later needs the stored value to put the person back.
    EXPECT_EQ(m->m_BusLeft[0].iX, 2150);
    EXPECT_EQ(m->m_BusLeft[0].hPerson.Object()->m_fPosX, -23.0f) << "out of play until the door is cut";
    EXPECT_EQ(m->m_iWagonCount, 3);
    EXPECT_EQ(m->m_iHeadCount, 1);
    EXPECT_EQ(m->m_Wagons[0].hPersonAI.Object()->m_fPosY, -50.0f);
    // The third wagon and both its doors start hidden in layer 3. They trade places with the
    // crane's wagon when the lift succeeds, so all three must begin in the same state.
    for (const SObjectHandle* h : {&m->m_Wagons[2].hWagon, &m->m_Wagons[2].hDoorA, &m->m_Wagons[2].hDoorB}) {
        EXPECT_FALSE(h->Object()->m_bVisible);
        EXPECT_EQ(h->Object()->m_iLayer, 3);
    }
    EXPECT_EQ(m->m_iCrewCount, 3);
    EXPECT_EQ(m->m_hCrew[0].Object()->m_iLayer, 1) << "seated in the prisoner bus";
    // The explosion object waits off the map at x -40, and its real place is kept apart in
    // m_iExplosionX until the aircraft blows up.
    EXPECT_EQ(m->m_hPlaneExplosion.Object()->m_fPosX, -40.0f);
    EXPECT_EQ(m->m_iExplosionX, kv2w::kMission14PlaneX);
    EXPECT_EQ(m->m_hKurshid.Object()->m_cDrawLevel, -1);
    EXPECT_EQ(m->m_hMac.Object()->m_cDrawLevel, 1);
    EXPECT_TRUE(AsHouse(m->m_hStation.Object())->m_bKeepInterior);
    // Kurshid cannot be treated while "mac" lies on him.
    CPerson* doctor = MakeNear("Doctor", *m->m_pMacDest);
    ASSERT_TRUE(doctor);
    const CSkill* heal = GetSkillOf<CSkill_HealInjured>();
    EXPECT_FALSE(heal->CanApply(m->m_hKurshid.slot, doctor->m_ppHandle));
    // The handler is called directly with no user, which skips the walk and the work. The same
    // doctor and the same patient are asked about before and after, so moving "mac" is the only
    // thing that can turn the answer from false to true.
    m->OnObjectUsed(nullptr, m->m_hMac.slot);
    EXPECT_TRUE(m->m_bMacMoved);
    EXPECT_EQ(m->m_hMac.Object()->m_fPosX, 700.0f);
    EXPECT_TRUE(heal->CanApply(m->m_hKurshid.slot, doctor->m_ppHandle));
}

TEST_F(Mission14Play, AMissingLevelPieceStopsTheStart) {
    struct Case {
        const char* name;
        const char* message;
    };
    for (const Case& c :
         {Case{"gate", "Can't find object \"gate\""}, Case{"mac_dest", "Can'f find waitpoint \"mac_dest\""},
          Case{"wagon2_b_per_h", "Can't find person \"wagon2_b_per_h\""},
          Case{"jailbus_path", "Can't find path \"jailbus_path\""}}) {
        SCOPED_TRACE(c.name);
        kv2w::LevelFile level = kv2w::Mission14Level();
        // A case gives only a name, not its kind, so the name is removed from all four lists. In
        // the lists that don't hold it, erase_if removes nothing.
        std::erase_if(level.objects, [&](const kv2w::ObjectRecord& o) { return o.name == c.name; });
        std::erase_if(level.waitPoints, [&](const kv2w::WaitPointRecord& w) { return w.name == c.name; });
        std::erase_if(level.persons, [&](const kv2w::LevelPerson& p) { return p.record.name == c.name; });
        std::erase_if(level.paths, [&](const kv2w::PathRecord& p) { return p.name == c.name; });
        // The type lists are derived from the level's content, so they are built again after the
        // removal and before the level is written over the one from SetUp.
        level.types = kv2w::TypeListsOf(level);
        ASSERT_TRUE(harness.WriteLevel("mission14", level));
        // Boxes of the previous round would otherwise stay at the front of the list, and the text
        // check below reads the front one.
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission14));
        ASSERT_FALSE(harness.boxes.boxes.empty());
        EXPECT_EQ(harness.boxes.boxes.front().text.find(c.message) != std::string::npos, true)
            << harness.boxes.boxes.front().text;
        // Ends the round even though the start failed, so that the next case begins without a
        // mission left over.
        EndCurrentMission();
    }
}

TEST_F(Mission14Play, MorePeopleThanTheTablesHoldAreLeftWhereTheyStand) {
    kv2w::LevelFile level = kv2w::Mission14Level();
    kv2w::PersonRecord extra = level.persons.front().record;
    extra.name = "bus01_p_left";
    // The level already has two people for the left side, so 16 more make 18 candidates for a
    // table that holds 16. The count must stop at 16, with a box shown, and unlike a missing piece
    // the surplus must not fail the start.
    for (int i = 0; i < 16; ++i) {
        extra.drawX = int16_t(2100 + 10 * i);
        extra.injured = 0;
        level.persons.push_back({0, extra});
    }
    ASSERT_TRUE(harness.WriteLevel("mission14", level));
    CMission14* m = Start();
    ASSERT_TRUE(m) << "the start goes on";
    EXPECT_EQ(m->m_iBusLeftCount, 16);
    ASSERT_FALSE(harness.boxes.boxes.empty());
    EXPECT_NE(harness.boxes.boxes.front().text.find("Too many persons \"bus01_p_left\""), std::string::npos);
}

TEST_F(Mission14Play, FirefightersCutTheTrainOpenAndTheCraneLiftsTheThirdWagon) {
    CMission14* m = Start();
    ASSERT_TRUE(m);
    // A reference into the mission's own table. It holds only while this mission object lives,
    // which is fine here because the test makes no save and load.
    CMission14::WagonRecord& first = m->m_Wagons[0];
    CPerson* cutter = MakeNear("FirefighterShears", *first.pWaitA);
    ASSERT_TRUE(cutter);
    const CSkill* openWagon = GetSkillOf<CSkill_M14_OpenWagon>();
    ASSERT_TRUE(cutter->HasSkill(openWagon)) << "the mission's skills of a firefighter with shears";
    EXPECT_TRUE(cutter->HasSkill(GetSkillOf<CSkill_M14_OpenBus>()));
    EXPECT_FALSE(cutter->HasSkill(GetSkillOf<CSkill_M14_OpenGate>()));
    EXPECT_FALSE(openWagon->CanApply(first.hWagon.slot, cutter->m_ppHandle)) << "the wagon itself is no door";
    ASSERT_TRUE(openWagon->Apply(first.hDoorA.slot, cutter->m_ppHandle));
    EXPECT_EQ(cutter->GetLastActionNumber(), kActUseShears);
    // The slot address is copied while the door still exists, so that the skill can be asked about
    // the same slot after the door is gone.
    CBaseObject** door = first.hDoorA.slot;
    // Run is given a limit and a condition, and a result below the limit means the condition came
    // true in time. At 20 ticks a second, 800 ticks allow 40 seconds for the walk and the cutting.
    EXPECT_LT(Run(800, [&] { return !first.hDoorA.IsValid(); }), 800) << "the shears cut the door away";
    EXPECT_FALSE(openWagon->CanApply(door, cutter->m_ppHandle)) << "a door opens once";
    CPerson* lying = AsPerson(first.hPersonAI.Object());
    CPerson* standing = AsPerson(first.hPersonAH.Object());
    ASSERT_TRUE(lying && standing);
    // The two axis distances are added instead of taking the straight line: 300 across and 150
    // down give 450 and pass. The bound is wide since only the neighbourhood of the wait point
    // matters.
    EXPECT_LT(std::abs(lying->m_fPosX - float(first.pWaitA->m_iX)) +
                  std::abs(lying->m_fPosY - float(first.pWaitA->m_iY)),
              500.0f);
    EXPECT_EQ(lying->m_pActAnim, lying->GetPersonType()->m_pLay);
    EXPECT_GT(standing->m_fPosY, 0.0f) << "back in the level";
    EXPECT_LT(std::abs(standing->m_fPosX - float(first.pWaitA->m_iX)), 200.0f);
    // Each door frees only its own people. Those behind door B must still be parked at y -50 after
    // door A has gone.
    EXPECT_EQ(AsPerson(first.hPersonBI.Object())->m_fPosY, -50.0f) << "the other door is still shut";

    // The head part, from inside the terminal or not, goes the same way.
    m->OnBreakOpen(cutter->m_ppHandle, m->m_Heads[0].hPart.slot);
    EXPECT_FALSE(m->m_Heads[0].hPart.IsValid());
    EXPECT_GT(m->m_Heads[0].hPerson2.Object()->m_fPosY, 0.0f);

    // The crane stands at its place and lifts.
    CCar* crane = MakeCar("F112", float(m->m_pCraneWait->m_iX), float(m->m_pCraneWait->m_iY), 0);
    ASSERT_TRUE(crane);
    const CSkill* lift = GetSkillOf<CSkill_M14_UseCrane>();
    ASSERT_TRUE(crane->HasSkill(lift));
    // Fails only if the skill accepts the door and the door is visible as well. An accepting skill
    // alone is tolerated, because a hidden door can't be picked.
    EXPECT_FALSE(openWagon->CanApply(m->m_Wagons[2].hDoorA.slot, cutter->m_ppHandle) &&
                 m->m_Wagons[2].hDoorA.Object()->m_bVisible)
        << "the third wagon's doors are out of reach while it is down";
    ASSERT_TRUE(lift->Apply(m->m_hCraneWagon.slot, crane->m_ppHandle));
    EXPECT_EQ(crane->GetLastActionNumber(), kActM14UseCrane);
    EXPECT_LT(Run(400, [&] { return m->m_Wagons[2].hWagon.Object()->m_bVisible != 0; }), 400);
    // The lift is an exchange of two objects: the wagon with doors goes from layer 3 to layer 0
    // and becomes visible, while the crane's wagon is hidden and takes layer 3. Both halves are
    // checked, since doing one alone would show two wagons or none.
    EXPECT_EQ(m->m_Wagons[2].hWagon.Object()->m_iLayer, 0);
    EXPECT_TRUE(m->m_Wagons[2].hDoorB.Object()->m_bVisible);
    EXPECT_FALSE(m->m_hCraneWagon.Object()->m_bVisible);
    EXPECT_EQ(m->m_hCraneWagon.Object()->m_iLayer, 3);
}

TEST_F(Mission14Play, AWagonWhosePlaceIsTakenStaysLifted) {
    CMission14* m = Start();
    ASSERT_TRUE(m);
    CBaseObject* wagon = m->m_Wagons[2].hWagon.Object();
    // The car is put exactly where the hidden wagon would appear. The wagon already has its final
    // position while in layer 3, so its own coordinates serve for the block.
    CCar* inTheWay = MakeCar("Civil - Car1", wagon->m_fPosX, wagon->m_fPosY, 4);
    ASSERT_TRUE(inTheWay);
    m->OnCraneLifted(nullptr, m->m_hCraneWagon.slot);
    EXPECT_EQ(Message(), "Kein freier Platz vorhanden");
    // A refused lift must leave both sides as they were. If the crane's wagon were hidden here,
    // there would be nothing left to lift on the second try.
    EXPECT_EQ(wagon->m_iLayer, 3);
    EXPECT_FALSE(wagon->m_bVisible);
    EXPECT_TRUE(m->m_hCraneWagon.Object()->m_bVisible);
    harness.World().DeleteCar(inTheWay->m_ppHandle, false);
    Run(1);
    m->OnCraneLifted(nullptr, m->m_hCraneWagon.slot);
    EXPECT_TRUE(wagon->m_bVisible) << "lifted again once the place is free";
}

TEST_F(Mission14Play, TheBusesOpenAndTheirPeopleComeOut) {
    CMission14* m = Start();
    ASSERT_TRUE(m);
    CPerson* cutter = MakeNear("FirefighterShears", *m->m_pBusWaitLeft);
    ASSERT_TRUE(cutter);
    const CSkill* openBus = GetSkillOf<CSkill_M14_OpenBus>();
    ASSERT_TRUE(openBus->Apply(m->m_hBusLeft.slot, cutter->m_ppHandle));
    // Frame 1 of the bus picture marks it as cut open. The bus stays in the level, unlike a wagon
    // door, so the test can't wait for its handle to turn invalid.
    EXPECT_LT(Run(800, [&] { return Thing(m->m_hBusLeft)->m_iFrame == 1; }), 800);
    EXPECT_FALSE(openBus->CanApply(m->m_hBusLeft.slot, cutter->m_ppHandle)) << "opened";
    EXPECT_EQ(m->m_BusLeft[0].hPerson.Object()->m_fPosX, 2150.0f) << "back where the level put it";
    // Opening the left side must not release the right one, whose passengers remain parked at x
    // -23.
    EXPECT_EQ(m->m_BusRight[0].hPerson.Object()->m_fPosX, -23.0f);

    CCar* bus = AsCar(m->m_hJailBus.Object());
    const CSkill* openBus2 = GetSkillOf<CSkill_M14_OpenBus2>();
    ASSERT_TRUE(openBus2->CanApply(m->m_hJailBus.slot, cutter->m_ppHandle));
    // A long wait gives the bus an order to be busy with. It must be cleared again before Apply,
    // as the skill refuses a bus that has orders.
    bus->AddAction(0, kActWait, ActionArgs().Int(1000));
    EXPECT_FALSE(openBus2->CanApply(m->m_hJailBus.slot, cutter->m_ppHandle)) << "not while it has orders";
    bus->ClearActions();
    ASSERT_TRUE(openBus2->Apply(m->m_hJailBus.slot, cutter->m_ppHandle));
    EXPECT_LT(Run(1200, [&] { return m->m_bJailBusOpened != 0; }), 1200);
    EXPECT_TRUE(bus->IsCarEmpty());
    CBaseObject* prisoner = m->m_hCrew[0].Object();
    // The prisoner sat in layer 1 while inside. Layer 0 shows that he was really put back on the
    // ground and not merely struck from the crew.
    EXPECT_EQ(prisoner->m_iLayer, 0);
    EXPECT_EQ(prisoner->GetActionNumber(), kActGo) << "off along the prisoners' way";
    EXPECT_FALSE(openBus2->CanApply(m->m_hJailBus.slot, cutter->m_ppHandle)) << "nobody left inside";
}

TEST_F(Mission14Play, KurshidIsFreedAndTheGateSlidesItsWidthAcross) {
    CMission14* m = Start();
    ASSERT_TRUE(m);
    // A plain firefighter has the gate and the freeing skills, whereas the one with shears lacks
    // the gate skill.
    CPerson* ff = MakeNear("Firefighter", *m->m_pGateWait);
    ASSERT_TRUE(ff);
    const CSkill* gate = GetSkillOf<CSkill_M14_OpenGate>();
    const CSkill* free = GetSkillOf<CSkill_M14_FreeKurshid>();
    ASSERT_TRUE(ff->HasSkill(gate) && ff->HasSkill(free));
    EXPECT_FALSE(gate->CanApply(m->m_hMac.slot, ff->m_ppHandle));
    ASSERT_TRUE(gate->Apply(m->m_hGate.slot, ff->m_ppHandle));
    CBaseObject* g = m->m_hGate.Object();
    // Taken after the order is given but before any tick runs, so this is the gate's closed
    // position, from which the whole slide is measured.
    const float x0 = g->m_fPosX, y0 = g->m_fPosY;
    EXPECT_LT(Run(800, [&] { return m->m_iGateState == 1; }), 800);
    EXPECT_FALSE(gate->CanApply(m->m_hGate.slot, ff->m_ppHandle));
    // Saved while sliding: it slides on as before.
    ASSERT_TRUE(harness.SaveAndLoad(3));
    // The load made new objects, so both the mission and the gate pointer are fetched again. The
    // start position was copied as plain numbers and is still good for the comparison.
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->m_iGateState, 1);
    g = m->m_hGate.Object();
    EXPECT_LT(Run(1000, [&] { return m->m_iGateState == 2; }), 1000);
    // Its width across direction 6 and half a unit step more.
    const float width = float(g->m_pType->m_aiAcross[6]) + 0.5f;
    const SDirectionRow& d6 = g_DirectionTable[6];
    // Guards the two checks below. With a tolerance of 0.6, a very small width would let a gate
    // that never moved pass.
    EXPECT_GT(width, 10.0f);
    // The slide is the width times the direction's x part. With a width of 20.5 and a part of 0.5
    // the expected shift is 10.25, and anything from 9.65 to 10.85 passes.
    EXPECT_NEAR(g->m_fPosX - x0, width * d6.fDirX, 0.6f);
    EXPECT_NEAR(g->m_fPosY - y0, width * d6.fDirY, 0.6f);
    const float x1 = g->m_fPosX;
    Run(5);
    EXPECT_EQ(g->m_fPosX, x1) << "open, it stands";

    CPerson* pusher = MakeNear("Firefighter", *m->m_pMacDest, 150, 0);
    ASSERT_TRUE(free->Apply(m->m_hMac.slot, pusher->m_ppHandle));
    EXPECT_LT(Run(800, [&] { return m->m_bMacMoved != 0; }), 800);
    EXPECT_EQ(m->m_hMac.Object()->m_fPosX, float(m->m_pMacDest->m_iX));
    EXPECT_FALSE(free->CanApply(m->m_hMac.slot, pusher->m_ppHandle));
}

TEST_F(Mission14Play, WithEveryoneOutAndTheFiresOutTheMissionIsWon) {
    CMission14* m = Start();
    ASSERT_TRUE(m);
    // Walks the whole table, and the IsValid test skips doors that don't exist. The third wagon's
    // doors are opened too, although the crane has not lifted it, because the handler is called
    // directly.
    for (CMission14::WagonRecord& w : m->m_Wagons)
        for (SObjectHandle* door : {&w.hDoorA, &w.hDoorB})
            if (door->IsValid())
                m->OnBreakOpen(nullptr, door->slot);
    m->OnBreakOpen(nullptr, m->m_Heads[0].hPart.slot);
    m->OnBreakOpen(nullptr, m->m_hBusLeft.slot);
    m->OnBreakOpen(nullptr, m->m_hBusRight.slot);
    m->OnObjectUsed(nullptr, m->m_hMac.slot);
    Run(2);
    TakeAwayInjured();
    Run(2);
    // By now the trains and both passenger buses are open, "mac" is moved and the injured are
    // gone. The prisoner bus is the one thing held back, so the win that follows can be put down
    // to it.
    EXPECT_FALSE(Ended(true)) << "the prisoner bus is still shut";
    CPerson* cutter = MakeNear("FirefighterShears", *m->m_pBusWaitRight);
    m->OnBreakOpen(cutter->m_ppHandle, m->m_hJailBus.slot);
    EXPECT_LT(Run(5, [&] { return Ended(true); }), 5);
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission14Play, AnEmptyOrMissingPrisonerBusCountsAsOpened) {
    CMission14* m = Start();
    ASSERT_TRUE(m);
    CCar* bus = AsCar(m->m_hJailBus.Object());
    // Both counts are set by hand so that the prisoner bus alone decides the answer.
    // IsAccomplished is asked directly and no tick runs afterwards, so the values stand for the
    // rest of the test.
    m->CurrentInjuredCivils = 0;
    m->CurrentDeadCivils = 0;
    EXPECT_FALSE(m->IsAccomplished());
    // The seats are emptied without going through the opening, so the mission must look at the
    // crew itself and not only at the flag for an opened bus.
    for (int32_t seat = 0; seat < bus->m_iCrew; ++seat)
        bus->SetCrew(seat, nullptr);
    EXPECT_TRUE(m->IsAccomplished()) << "nobody to free";
    harness.World().DeleteCar(m->m_hJailBus.slot, false);
    EXPECT_TRUE(m->IsAccomplished()) << "gone";
}

TEST_F(Mission14Play, TheAircraftAtFullFireExplodesAndLosesAtFrame12) {
    CMission14* m = Start();
    ASSERT_TRUE(m);
    Run(10);
    EXPECT_FALSE(Ended(false));
    // Fire state 3 is what sets off the explosion, and the mission notices it on the next tick.
    // The ten ticks before show that the aircraft alone doesn't lose the mission.
    Thing(m->m_hPlane)->m_iFireState = 3;
    Run(1);
    ASSERT_TRUE(m->m_bExplosionStarted);
    const CObject* explosion = Thing(m->m_hPlaneExplosion);
    EXPECT_EQ(explosion->m_fPosX, float(m->m_iExplosionX));
    EXPECT_EQ(explosion->m_iPlayMode, 3);
    // Saved after the explosion was set off: it goes on to the loss.
    ASSERT_TRUE(harness.SaveAndLoad(5));
    m = M();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->m_bExplosionStarted);
    Thing(m->m_hPlane)->m_iFireState = 0; // put out meanwhile
    EXPECT_LT(Run(400, [&] { return Ended(false); }), 400);
    // The object is looked up again because the earlier pointer belongs to the time before the
    // load. At least 12 is asked, not exactly 12, so the animation may already have moved on when
    // the loss is seen.
    EXPECT_GE(Thing(m->m_hPlaneExplosion)->m_iFrame, 12);
    EXPECT_STREQ(m->GetFailureText(), "Ein Flugzeug ist explodiert");
}

TEST_F(Mission14Play, TheCraneHintWaitsWhileAnF112IsInService) {
    for (const char* file : {"audio/voice/hints/OhneKran1.wav"})
        ASSERT_TRUE(kv2w::WriteGameFile(file, kv2w::ToneWaveBytes(440.0, 50)));
    CMission14* m = Start();
    ASSERT_TRUE(m);
    CCar* crane = MakeCar("F112", 200, 200, 0);
    // 660 seconds at 20 ticks are 13200, so the clock stands one tick before eleven minutes. The
    // next 20 ticks pass that mark while the crane is in service. The hint must still come once
    // the crane is gone, so it can't hang on that exact tick.
    m->m_iTicks = 660 * kSecond - 1;
    Run(20);
    EXPECT_FALSE(m->m_bCraneHintPlayed);
    harness.World().DeleteCar(crane->m_ppHandle, false);
    Run(1);
    EXPECT_TRUE(m->m_bCraneHintPlayed);
}

TEST_F(Mission14Play, FourDeadCiviliansOrFourDeadUnitsLoseTheMission) {
    for (auto [civils, units] : {std::pair{4, 0}, std::pair{0, 4}}) {
        SCOPED_TRACE(testing::Message() << civils << " civilians, " << units << " units");
        harness.calls.clear();
        CMission14* m = Start();
        ASSERT_TRUE(m);
        // Three dead on each side make six together and still don't lose, which shows that the two
        // limits are separate and not summed.
        m->DeadCivils = 3;
        m->DeadTaskforce = 3;
        Run(5);
        EXPECT_FALSE(Ended(false)) << "three and three go on";
        // Raises one counter to 4 and keeps the other at 3: the pair (4, 0) gives 4 civilians and
        // 3 units. Each round therefore tests a single limit.
        m->DeadCivils = std::max(civils, 3);
        m->DeadTaskforce = std::max(units, 3);
        EXPECT_LT(Run(3, [&] { return Ended(false); }), 3);
        EXPECT_STREQ(m->GetFailureText(), "Es hat zuviele Tote gegeben");
        EndCurrentMission();
    }
}

TEST_F(Mission14Play, ASaveInTheMiddleChangesNothing) {
    CMission14* m = Start();
    ASSERT_TRUE(m);
    // Two changes are made before the save, a door gone and the gate used, so the block holds
    // something other than the starting state.
    m->OnBreakOpen(nullptr, m->m_Wagons[1].hDoorB.slot);
    m->OnObjectUsed(nullptr, m->m_hGate.slot);
    Run(20);
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(9));
    ASSERT_TRUE(M());
    EXPECT_NE(M(), m);
    EXPECT_EQ(harness.Image(), before) << "a save and load changes nothing";
    EXPECT_EQ(M()->m_iCrewCount, 3);
    EXPECT_FALSE(M()->m_Wagons[1].hDoorB.IsValid());
    EXPECT_TRUE(M()->m_Wagons[1].hDoorA.IsValid());
    EXPECT_NE(M()->m_Wagons[1].pWaitB, nullptr) << "the wait points found again";
}

TEST(Mission14, ScoreLossesAndTheBlockChecks) {
    struct ScoreCase {
        int32_t minutes, spentAbove, deadUnits, score;
    };
    // The numbers fit one point lost for each 173 spent above 21350 and 20 for each dead unit.
    // 1730 above costs 10 and leaves 90, and two dead units leave 60. In the last case 60 for
    // money and 60 for units already exceed 100, so the score stops at 0.
    for (const ScoreCase& c : {ScoreCase{10, 10 * 173, 0, 90}, ScoreCase{25, 0, 0, 100}, ScoreCase{50, 0, 0, 50},
                               ScoreCase{25, 0, 2, 60}, ScoreCase{60, 60 * 173, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min");
        CMission14 m;
        m.m_iBudget = 30000;
        m.m_iMoney = 30000 - 21350 - c.spentAbove;
        m.m_iTicks = c.minutes * 60 * 20;
        m.DeadTaskforce = c.deadUnits;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    // A block whose counts pass the tables' room, or whose gate state is unknown, is refused.
    for (auto [passengers, crew, gate, ok] :
         {std::tuple{2, 3, 1, true}, std::tuple{17, 0, 0, false}, std::tuple{0, 0, 3, false}}) {
        SCOPED_TRACE(testing::Message() << passengers << " " << crew << " " << gate);
        // Seventeen passengers are one more than the table's 16, and gate state 3 lies beyond the
        // known 0 to 2. Each bad block has only one wrong value, so the refusal can be traced to
        // it.
        const std::vector<uint8_t> bytes = kv2w::Mission14BlockBytes(passengers, crew, gate);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission14 loaded;
        // Outside a world the wait points are missing, so even a sound block answers false;
        // the reader fails only for the bad ones.
        loaded.Load(in);
        EXPECT_EQ(in.Failed(), !ok);
    }
    CBaseMission* made = CreateMission(14);
    ASSERT_TRUE(dynamic_cast<CMission14*>(made));
    // Setup has to run before the names are asked for. The cast above shows that the factory chose
    // the right class for number 14.
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission14");
    EXPECT_EQ(made->m_iCDTrack, 5);
    delete made;
}

} // namespace
