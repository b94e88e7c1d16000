// Mission 20 played on its own level: the transporter boarded, started, shot at, its tyre
// changed and driven to the end; the gangster houses and car traps attacking and fleeing,
// the leader taken into the parliament, the losses, the score and the savegame block.
#include "Mission/Mission20.h"
#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Mission/MissionServices.h"
#include "Skill/MissionRunSkills.h"
#include "Skill/MoveSkills.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonServices.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HeldHandle.h"
#include "World/Path.h"
#include "World/TypeHolder.h"
#include "World/WaitPoint.h"
#include "support/MissionPlay.h"
#include "writers/SampleMission20.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The start, the houses and the car traps are all reached at this height, so tests move the
// transporter along x alone.
constexpr float kRoadY = kv2w::kMission20RoadY;

// Fixture that plays the mission on its sample level. Tests seat a crew, set the transporter going
// through its skill or put it straight beside an ambush, and follow the state numbers of the
// transporter, houses and traps tick by tick. The helpers look their people and cars up through
// the mission's handles at each call, so they stay usable after a load has replaced the mission.
class Mission20Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission20Types, "mission20", kv2w::Mission20Level(), true, 20); }

    CMission20* Start() { return harness.Start(new CMission20) ? M() : nullptr; }
    CMission20* M() const { return GetCurrentMissionAs<CMission20>(20); }
    CCar* Transporter() const { return AsCar(M()->m_hTransporter.Object()); }
    CPerson* Leader() const { return AsPerson(M()->m_hLeader.Object()); }
    CPerson* Of(const SObjectHandle& h) const { return AsPerson(h.Object()); }
    // Every gangster of the houses and traps leaves the world but those kept.
    void RemoveGangstersBut(std::initializer_list<const SObjectHandle*> keep) {
        // Used to leave just the gangsters a test is about, so that no other ambush disturbs the
        // transporter.
        CMission20* m = M();
        auto drop = [&](const SObjectHandle& h) {
            // Compared by address, so the list must point at the mission's own handle fields; a
            // copy of a handle would not be recognised and its gangster would be deleted.
            for (const SObjectHandle* k : keep)
                if (k == &h)
                    return;
            // People already gone are passed over, as their handles are no longer valid.
            if (h.IsValid())
                harness.World().DeletePerson(h.slot, false);
        };
        for (int i = 0; i < m->m_iHouseAmbushCount; ++i) {
            drop(m->m_aHouseAmbush[i].m_hGangsterA);
            drop(m->m_aHouseAmbush[i].m_hGangsterB);
        }
        for (int i = 0; i < m->m_iCarTrapCount; ++i)
            for (const SObjectHandle* h :
                 {&m->m_aCarTrap[i].m_hA1, &m->m_aCarTrap[i].m_hA2, &m->m_aCarTrap[i].m_hB1, &m->m_aCarTrap[i].m_hB2})
                drop(*h);
    }
    // EnterCar is called directly with the new person's slot, so boarding needs neither a skill
    // nor a walk. Null comes back if the person could not be made.
    CPerson* Board(const char* type) {
        CPerson* p = MakePerson(type, kv2w::kMission20StartX, kRoadY + 60);
        if (p)
            Transporter()->EnterCar(p->m_ppHandle);
        return p;
    }
    void BoardLeader() { Transporter()->EnterCar(M()->m_hLeader.slot); }
    // The transporter is both the target and the one who acts. The result is only that of Apply,
    // which is true even when the start is refused, so tests read the message and the state as
    // well.
    bool Start(const CSkill* skill) { return skill->Apply(M()->m_hTransporter.slot, M()->m_hTransporter.slot); }
    // The bond is kept at both ends, and both are set here: the led person knows the leader and
    // the leader knows whom he leads.
    void Lead(CPerson* leader, CPerson* led) {
        led->m_hLeader = SHeldHandle(leader->m_ppHandle);
        leader->m_hLed = SHeldHandle(led->m_ppHandle);
    }
};

TEST_F(Mission20Play, StartSeatsTheCrewsAndRunsTheCountdown) {
    CMission20* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty());
    // The literal is split because a hex escape takes in every hex digit that follows: the "be" of
    // "berfall" would otherwise become part of \xDC.
    EXPECT_STREQ(m->GetTitle(), "\xDC"
                                "berfall auf Transport des Top-Terroristenf\xFChrers geplant!");
    EXPECT_EQ(m->m_iMoney, 50000);
    EXPECT_EQ(m->m_iCDTrack, 7);
    // At 1200 ticks a minute this is 54000 / 1200 = 45 minutes.
    EXPECT_EQ(m->m_iCountdown, 54000);
    EXPECT_TRUE(m->m_bCountdownOn);
    EXPECT_EQ(m->m_iHouseAmbushCount, 7);
    EXPECT_EQ(m->m_iCarTrapCount, 4);
    EXPECT_EQ(m->m_iTransporterState, 0);
    // Layer 1 is that of people inside a car. The first person of the first trap, the last of the
    // last trap and one of the press stand for the crews.
    for (const SObjectHandle* h : {&m->m_aCarTrap[0].m_hA1, &m->m_aCarTrap[3].m_hB2, &m->m_hMedia3})
        EXPECT_EQ(h->Object()->m_iLayer, 1) << "seated";
    // The last house must have found the attack point at its own place and not one of another
    // house.
    EXPECT_EQ(m->m_aHouseAmbush[6].m_pAttack->m_iX, kv2w::kMission20HouseX[6]);
    EXPECT_TRUE(g_PersonServices.isTransporterStanding && g_PersonServices.isTransporterStanding());
}

TEST_F(Mission20Play, AMissingPieceStopsTheStartWithItsMessage) {
    // Each case changes the level through its own function, since the pieces lie in different
    // lists.
    struct Case {
        const char* message;
        std::function<void(kv2w::LevelFile&)> remove;
    };
    const Case cases[] = {
        {"Can't find path \"gh5_flight\"",
         [](kv2w::LevelFile& l) { std::erase_if(l.paths, [](auto& p) { return p.name == "gh5_flight"; }); }},
        {"Can't find person \"ct3_cg_b_1\"",
         [](kv2w::LevelFile& l) { std::erase_if(l.persons, [](auto& p) { return p.record.name == "ct3_cg_b_1"; }); }},
        {"Can't find vobject \"parlacheck\"", [](kv2w::LevelFile& l) { l.vobjects.clear(); }},
        {"Can't find waitpoint \"thehouse2_wp\"",
         [](kv2w::LevelFile& l) { std::erase_if(l.waitPoints, [](auto& w) { return w.name == "thehouse2_wp"; }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        kv2w::LevelFile level = kv2w::Mission20Level();
        c.remove(level);
        // The type lists are made again from what is left, so that they agree with the level after
        // the removal.
        level.types = kv2w::TypeListsOf(level);
        ASSERT_TRUE(harness.WriteLevel("mission20", level));
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission20));
        ASSERT_FALSE(harness.boxes.boxes.empty());
        // Only the last box is compared, so a start may show others before it.
        EXPECT_NE(harness.boxes.boxes.back().text.find(c.message), std::string::npos)
            << harness.boxes.boxes.back().text;
        EndCurrentMission();
    }
}

TEST_F(Mission20Play, TheTransporterStartsOnlyWithTheLeaderAndTwoGuardsAboard) {
    CMission20* m = Start();
    ASSERT_TRUE(m);
    const CSkill* start = GetSkillOf<CSkill_M20_StartTransporter>();
    // Called by hand with the transporter's slot to give it the skills of this mission; a person's
    // slot gets others, as the tyre change shows.
    m->AddMissionSkills(m->m_hTransporter.slot);
    EXPECT_EQ(Transporter()->m_iSkillCount, 3);
    EXPECT_TRUE(Transporter()->HasSkill(start));
    EXPECT_TRUE(Transporter()->HasSkill(GetSkillOf<CSkill_M20_StopTransporter>()));

    ASSERT_TRUE(Board("Policeman"));
    ASSERT_TRUE(Board("Policeman"));
    // The order itself is taken, so Apply is true. The refusal shows in the message, the unchanged
    // state 0 and the empty action list.
    EXPECT_TRUE(Start(start));
    EXPECT_EQ(Message(), "Der Gefangene ist noch nicht im Fahrzeug!");
    EXPECT_EQ(m->m_iTransporterState, 0);
    EXPECT_EQ(Transporter()->GetActionCount(), 0);

    // The leader in, with one guard only: a firefighter is no guard.
    Transporter()->CrewGetOut(1);
    // One of the two policemen leaves and the other stays as the single guard. Later the
    // firefighter leaves, and the policeman who boards after him makes the second guard.
    BoardLeader();
    ASSERT_TRUE(Board("Firefighter"));
    EXPECT_TRUE(Start(start));
    // Split for the same reason as the title: the "f" of "fte" is a hex digit.
    EXPECT_EQ(Message(), "Es sind nicht gen\xFCgend Einsaztkr\xE4"
                         "fte im Fahrzeug!");
    EXPECT_EQ(m->m_iTransporterState, 0);

    Transporter()->CrewGetOut(2);
    ASSERT_TRUE(Board("Policeman"));
    EXPECT_TRUE(Start(start));
    // State 3 is driving. It is entered at once, together with the first driving order.
    EXPECT_EQ(m->m_iTransporterState, 3);
    EXPECT_EQ(Transporter()->GetActionNumber(), kActGoStraight);
    EXPECT_FALSE(start->CanApply(m->m_hTransporter.slot, m->m_hTransporter.slot)) << "driving";
}

TEST_F(Mission20Play, AShotStopsItUntilTheTyreIsChangedThenItDrivesOnToTheEndAndASaveChangesNothing) {
    CMission20* m = Start();
    ASSERT_TRUE(m);
    // One gangster is left to fire the shot; with the others gone no ambush can stop the drive
    // early.
    RemoveGangstersBut({&m->m_aHouseAmbush[1].m_hGangsterA});
    BoardLeader();
    CPerson* guards[2] = {Board("Policeman"), Board("Policeman")};
    ASSERT_TRUE(guards[0] && guards[1]);
    const CSkill* start = GetSkillOf<CSkill_M20_StartTransporter>();
    const CSkill* stop = GetSkillOf<CSkill_M20_StopTransporter>();
    EXPECT_TRUE(Start(start));
    // Waits until the transporter is on its way to point 1, so that the later start can show the
    // point was kept.
    EXPECT_LT(Run(2000, [&] { return M()->m_iTransPathPoint == 1; }), 2000);
    ASSERT_TRUE(stop->Apply(m->m_hTransporter.slot, m->m_hTransporter.slot));
    EXPECT_EQ(m->m_iTransporterState, 0);

    // A gangster of the second house fires at it as it stands.
    CPerson* gangster = Of(m->m_aHouseAmbush[1].m_hGangsterA);
    ASSERT_TRUE(gangster);
    gangster->SetPosition(Transporter()->m_fPosX - 60, Transporter()->m_fPosY + 80, false, 0);
    // His old orders and mode are cleared so that the shot queued below is the first thing he
    // does.
    gangster->ClearActions();
    gangster->m_iMode = 0;
    gangster->AddAction(0, kActShoot, ActionArgs().Handle(m->m_hTransporter.slot).Int(0));
    // State 2 is standing with a shot tyre. It comes from the shot alone, as the transporter was
    // already stopped.
    EXPECT_LT(Run(100, [&] { return M()->m_iTransporterState == 2; }), 100);
    // His partner has been removed, so one gangster is enough to carry the attack through to the
    // flight.
    EXPECT_EQ(m->m_aHouseAmbush[1].m_iState, 4) << "its gangster attacks and flees";
    EXPECT_EQ(Of(m->m_aHouseAmbush[1].m_hGangsterA)->m_bAlarmed, 1);
    EXPECT_FALSE(g_PersonServices.isTransporterStanding());
    // Taken out so that he cannot fire at the transporter again during the repair and the drive.
    harness.World().DeletePerson(m->m_aHouseAmbush[1].m_hGangsterA.slot, false);
    // The turn and the getting out run as queued actions, so the checks wait until the list is
    // empty.
    EXPECT_LT(Run(200, [&] { return Transporter()->GetActionCount() == 0; }), 200);
    EXPECT_EQ(Transporter()->GetDirection(), 4 + 2) << "turned two steps";
    EXPECT_EQ(guards[0]->m_iLayer, 0) << "the units got out";
    // The shot empties the transporter of its units only; the prisoner keeps his seat on layer 1.
    EXPECT_EQ(Leader()->m_iLayer, 1) << "the prisoner stays inside";

    // The guards go back in so that the tyre is the only reason left for refusing the start.
    for (CPerson* guard : guards)
        Transporter()->EnterCar(guard->m_ppHandle);
    EXPECT_TRUE(Start(start));
    EXPECT_EQ(Message(), "Reifenwechsel is n\xF6tig!");
    EXPECT_EQ(m->m_iTransporterState, 2);
    Run(1);

    // The state with the shot tyre and a full crew is compared byte by byte after the load.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(21));
    // Fetched again, since the load has put another mission in place of the old one.
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before) << "a save and load changes nothing";
    EXPECT_TRUE(m->m_pTransPath && m->m_pParlaPoint && m->m_aCarTrap[3].m_pFlightPath) << "found again by name";

    // A policeman changes the tyre beside it.
    CPerson* mechanic = MakePerson("Policeman", Transporter()->m_fPosX, Transporter()->m_fPosY + 150);
    ASSERT_TRUE(mechanic);
    m->AddMissionSkills(mechanic->m_ppHandle);
    const CSkill* fix = GetSkillOf<CSkill_M20_FixTransporter>();
    ASSERT_TRUE(mechanic->HasSkill(fix));
    // The target comes first and the one who acts second: here the transporter and the mechanic.
    ASSERT_TRUE(fix->Apply(m->m_hTransporter.slot, mechanic->m_ppHandle));
    // The repair leads back to state 0, standing and ready, and not straight to driving; a new
    // start order is needed.
    EXPECT_LT(Run(1000, [&] { return M()->m_iTransporterState == 0; }), 1000);
    EXPECT_EQ(Message(), "Reifen gewechselt!");
    // Puts the mechanic well away from the transporter before it sets off.
    mechanic->SetPosition(100, 600, false, 0);
    EXPECT_TRUE(Start(start));
    // The point was reached for before the shot and is still the goal, so the path is neither
    // begun again nor skipped ahead.
    EXPECT_EQ(m->m_iTransPathPoint, 1) << "on to the same point";
    // State 4 is the arrival at the end of the path.
    EXPECT_LT(Run(4000, [&] { return M()->m_iTransporterState == 4; }), 4000);
    EXPECT_NEAR(Transporter()->m_fPosX, kv2w::kMission20EndX, 20);
    EXPECT_EQ(m->m_hMediaCar.Object()->GetActionNumber(), kActCrewGetOut) << "the press gets out";
}

TEST_F(Mission20Play, FarFromItsPointWhenItStopsItIsSentThereAgain) {
    CMission20* m = Start();
    ASSERT_TRUE(m);
    m->DriveToPathPoint(2);
    // Leaves the transporter idle far from point 2, as if its order had been lost. The next tick
    // must repeat the order for point 2 and not count it as reached.
    Transporter()->ClearActions();
    Run(1);
    EXPECT_EQ(m->m_iTransPathPoint, 2);
    EXPECT_EQ(Transporter()->GetActionNumber(), kActGoStraight);
}

TEST_F(Mission20Play, AHouseAmbushAttacksWhenTheTransporterPassesAndFlees) {
    CMission20* m = Start();
    ASSERT_TRUE(m);
    // A reference into the mission's own table, so it follows the ambush as it changes. It holds
    // only while this mission stays current.
    CMission20HouseAmbush& a = m->m_aHouseAmbush[0];
    RemoveGangstersBut({&a.m_hGangsterA, &a.m_hGangsterB});
    // The leader aboard without a guard: the crew gets out, but he does not flee with them.
    BoardLeader();
    // Set down right beside the house, which spares the drive; one tick is then enough to set off
    // the attack.
    Transporter()->SetPosition(float(kv2w::kMission20HouseX[0]), kRoadY, false, 0);
    Run(1);
    EXPECT_EQ(a.m_iState, 1);
    // For a house, state 4 is the flight.
    EXPECT_LT(Run(1000, [&] { return a.m_iState == 4; }), 1000);
    for (const SObjectHandle* h : {&a.m_hGangsterA, &a.m_hGangsterB}) {
        EXPECT_EQ(Of(*h)->m_bAlarmed, 1);
        // A person keeps the number of his path, so it is looked up in the world's list before it
        // is compared with the flight path of the ambush.
        EXPECT_EQ(harness.World().m_Paths[Of(*h)->m_iPath2], a.m_pFlightPath);
    }
    // Without guards aboard the attack still does not free him, unlike the car trap in the next
    // test.
    EXPECT_EQ(Leader()->m_bAlarmed, 0);
    EXPECT_EQ(Transporter()->GetActionNumber(), kActCrewGetOut);
}

TEST_F(Mission20Play, ACarTrapGivesTheLeaderItsFlightPathEvenInsideTheTransporter) {
    CMission20* m = Start();
    ASSERT_TRUE(m);
    CMission20CarTrap& t = m->m_aCarTrap[0];
    // All four gangsters of this trap stay, since it has two pairs.
    RemoveGangstersBut({&t.m_hA1, &t.m_hA2, &t.m_hB1, &t.m_hB2});
    BoardLeader();
    Board("Policeman");
    Board("Policeman");
    Transporter()->SetPosition(float(kv2w::kMission20TrapX[0]), kRoadY, false, 0);
    Run(1);
    EXPECT_EQ(t.m_iState, 1);
    // For a car trap the flight is state 3. The same number means caught for a house, so the two
    // kinds of state must not be mixed.
    EXPECT_LT(Run(2000, [&] { return t.m_iState == 3; }), 2000);
    // Being alarmed marks him as fleeing although he cannot leave the car yet.
    EXPECT_EQ(Leader()->m_bAlarmed, 1);
    EXPECT_EQ(Leader()->m_iLayer, 1) << "still seated: guards aboard";
}

TEST_F(Mission20Play, AnAmbushWhoseGangstersAreCaughtNeverAttacks) {
    CMission20* m = Start();
    ASSERT_TRUE(m);
    CMission20HouseAmbush& a = m->m_aHouseAmbush[2];
    CPerson* police = MakePerson("Policeman", 100, 100);
    // Being led by a policeman is what counts as caught, so setting the bond is enough and no
    // arrest has to be played.
    Lead(police, Of(a.m_hGangsterA));
    Run(1);
    EXPECT_EQ(a.m_iState, 0) << "one of them is still free";
    Lead(MakePerson("Policeman", 100, 200), Of(a.m_hGangsterB));
    Run(1);
    // With both led the house goes from 0 straight to 3 and never attacks.
    EXPECT_EQ(a.m_iState, 3);
    Transporter()->SetPosition(float(kv2w::kMission20HouseX[2]), kRoadY, false, 0);
    // An attack would begin on the first tick beside the house, so five ticks without a change
    // show that there is none.
    Run(5);
    EXPECT_EQ(a.m_iState, 3);
}

TEST_F(Mission20Play, AShotIsTracedToItsAmbush) {
    CMission20* m = Start();
    ASSERT_TRUE(m);
    CPerson* civil = MakePerson("Civil - Man1", 100, 100, kRoleCivilian);
    // The civilian belongs to no house or trap, so his shot leaves the transporter alone.
    m->OnShotAt(civil->m_ppHandle);
    EXPECT_EQ(m->m_iTransporterState, 0) << "a shot of nobody's";
    // The last person of a trap is used, so the search has to go through all four.
    m->OnShotAt(m->m_aCarTrap[2].m_hB2.slot);
    EXPECT_EQ(m->m_aCarTrap[2].m_iState, 1);
    EXPECT_EQ(m->m_iTransporterState, 2);
    // The first shot hit a standing transporter; setting it to driving shows that a shot stops it
    // in that state too.
    m->m_iTransporterState = 3;
    m->OnShotAt(m->m_aHouseAmbush[4].m_hGangsterB.slot);
    EXPECT_EQ(m->m_aHouseAmbush[4].m_iState, 1);
    EXPECT_EQ(m->m_iTransporterState, 2);
}

TEST_F(Mission20Play, AtTheEndOfAFlightPathGangstersVanishAndTheLeaderHasEscaped) {
    CMission20* m = Start();
    ASSERT_TRUE(m);
    CPerson* g = Of(m->m_aHouseAmbush[0].m_hGangsterA);
    // Any path number will do: it only has to be seen going back to -1.
    g->m_iPath2 = 3;
    // False means the mission has dealt with the person itself; someone who does not flee, such as
    // the press below, gets true.
    EXPECT_FALSE(m->OnPathPointReached(g->m_ppHandle));
    EXPECT_EQ(g->m_iPath2, -1);
    EXPECT_EQ(g->m_bVisible, 0);
    EXPECT_EQ(g->m_iLayer, 3);
    EXPECT_EQ(g->m_iMode, 0);
    EXPECT_TRUE(m->OnPathPointReached(m->m_hMedia1.slot));
    // Two ticks show that a gangster who gets away does not lose the mission. Only the leader's
    // escape does.
    Run(2);
    EXPECT_FALSE(Ended(false));
    EXPECT_FALSE(m->OnPathPointReached(m->m_hLeader.slot));
    EXPECT_LT(Run(3, [&] { return Ended(false); }), 3);
    EXPECT_STREQ(m->GetFailureText(), "Terrorist geflohen");
}

TEST_F(Mission20Play, ACivilianCarIsEmptiedBeforeItIsLoaded) {
    CMission20* m = Start();
    ASSERT_TRUE(m);
    CBaseObject** media = m->m_hMediaCar.slot;
    // Loading is refused as long as someone sits inside. The same call orders the crew out, so a
    // later try can succeed.
    EXPECT_FALSE(m->OnLoadUp(nullptr, media));
    EXPECT_EQ((*media)->GetActionNumber(), kActCrewGetOut);
    EXPECT_TRUE(m->OnLoadUp(nullptr, m->m_hHeli.slot)) << "empty";
}

TEST_F(Mission20Play, AUnitWithALeadEnteringTheParliamentWins) {
    CMission20* m = Start();
    ASSERT_TRUE(m);
    CBaseObject** parliament = harness.World().FindObject("parliament");
    ASSERT_TRUE(parliament);
    CPerson* police = MakePerson("Policeman", kv2w::kMission20ParlaX, kv2w::kMission20ParlaY + 60);
    // Nobody is led yet, so using the parliament must change nothing.
    m->OnObjectUsed(police->m_ppHandle, parliament);
    Run(2);
    EXPECT_FALSE(m->m_bDelivered) << "nobody led";
    // The answer depends on where the person stands: it is true here although he leads nobody.
    EXPECT_TRUE(m->CanEnterParliament(parliament, police->m_ppHandle));
    police->SetPosition(1000, 1000, false, 0);
    EXPECT_FALSE(m->CanEnterParliament(parliament, police->m_ppHandle)) << "outside \"parlacheck\"";

    Lead(police, Leader());
    // The arrest is reported by hand after the bond is set; it is what gives the leader his skill
    // for entering.
    m->OnArrest(police->m_ppHandle, m->m_hLeader.slot);
    EXPECT_TRUE(Leader()->HasSkill(GetSkillOf<CSkill_M20_EnterParliament>()));
    EXPECT_EQ(police->m_iSkillCount, 4);
    // Selected on purpose, to see that the selection is dropped as he disappears inside.
    police->m_bSelected = 1;
    // He still stands at 1000, 1000: the place is checked by CanEnterParliament, not by this call.
    m->OnObjectUsed(police->m_ppHandle, parliament);
    EXPECT_EQ(police->m_bVisible, 0);
    EXPECT_EQ(Leader()->m_iLayer, 3);
    EXPECT_EQ(police->m_bSelected, 0);
    EXPECT_LT(Run(3, [&] { return Ended(true); }), 3);
}

TEST_F(Mission20Play, ThePolicemanCatchesTheLeaderAndWalksHimIntoTheParliament) {
    CMission20* m = Start();
    ASSERT_TRUE(m);
    // An empty list keeps nobody, so no ambush comes between the policeman and the leader.
    RemoveGangstersBut({});
    CPerson* police = MakePerson("Policeman", kv2w::kMission20StartX + 80, kRoadY + 120);
    ASSERT_TRUE(police);
    ASSERT_TRUE(GetSkillOf<CSkill_CatchGangster>()->Apply(m->m_hLeader.slot, police->m_ppHandle));
    // The catch is played in full here, and the skill for the parliament must follow from it
    // without OnArrest being called by hand.
    EXPECT_LT(Run(400, [&] { return Leader()->GetLeader() == police; }), 400) << "caught and led";
    ASSERT_TRUE(Leader()->HasSkill(GetSkillOf<CSkill_M20_EnterParliament>()));

    // The order goes to the led leader, as the view gives it; his policeman follows him.
    SSkillPoint point{1000, static_cast<int32_t>(kRoadY) + 120};
    const auto mouse = g_SkillServices.mousePoint, order = g_SkillServices.orderPoint;
    // Both services now read the local point by reference, so changing it later moves the order.
    // They must be put back before the test ends, or they would go on reading a variable that no
    // longer exists.
    g_SkillServices.orderPoint = g_SkillServices.mousePoint = [&] { return point; };
    const CSkill* go = GetSkillOf<CSkill_Go>();
    // The first point lies back on the road, away from the parliament, so the led leader cannot be
    // sent there.
    EXPECT_FALSE(go->CanApply(nullptr, m->m_hLeader.slot)) << "he walks only to the parliament";
    point = {3400, 1430};
    ASSERT_TRUE(go->Apply(nullptr, m->m_hLeader.slot));
    CBaseObject** parliament = harness.World().FindObject("parliament");
    ASSERT_TRUE(parliament);
    const CSkill* enter = GetSkillOf<CSkill_M20_EnterParliament>();
    EXPECT_FALSE(enter->CanApply(parliament, m->m_hLeader.slot)) << "far from it";
    // Waits for both, near enough to enter and standing still, so that the next order is not mixed
    // with the rest of the walk.
    EXPECT_LT(
        Run(6000, [&] { return enter->CanApply(parliament, m->m_hLeader.slot) && Leader()->GetActionCount() == 0; }),
        6000);
    EXPECT_EQ(Leader()->GetLeader(), police) << "still led";
    // The policeman has to stand inside "parlacheck" as well, which shows that he followed the man
    // he leads.
    EXPECT_TRUE(m->CanEnterParliament(parliament, police->m_ppHandle)) << "his policeman came along";
    g_SkillServices.mousePoint = mouse;
    g_SkillServices.orderPoint = order;

    // The order goes to the leader, yet both end up inside: his policeman vanishes with him.
    ASSERT_TRUE(enter->Apply(parliament, m->m_hLeader.slot));
    EXPECT_LT(Run(2000, [&] { return Ended(true); }), 2000);
    EXPECT_TRUE(m->m_bDelivered);
    EXPECT_EQ(Leader()->m_bVisible, 0);
    EXPECT_EQ(police->m_bVisible, 0);
}

TEST_F(Mission20Play, EachLossHasItsText) {
    struct Case {
        const char* what;
        const char* text;
    };
    for (const Case& c : {Case{"transporter", "Transporter wurde zerst\xF6rt"},
                          Case{"time", "Der Transporter ist nicht rechtzeitig angekommen"},
                          Case{"units", "Es hat zuviele Tote gegeben"}, Case{"civil", "Es hat zuviele Tote gegeben"},
                          Case{"leader gone", "Es hat zuviele Verletzte gegeben"},
                          Case{"leader hurt", "Es hat zuviele Verletzte gegeben"},
                          Case{"burned", "Der Brand ist ausser Kontrolle geraten"}}) {
        SCOPED_TRACE(c.what);
        harness.calls.clear();
        CMission20* m = Start();
        ASSERT_TRUE(m);
        // The highest numbers the mission still bears, all at once, so that each case adds just
        // one cause of its own.
        m->DeadTaskforce = 3;
        m->BurnedObjects = 5;
        m->BurnedHouses = 5;
        Run(2);
        EXPECT_FALSE(Ended(false)) << "three dead units and ten burned are not yet too many";
        // Made a string so that == compares the text and not the addresses of two literals.
        const std::string what = c.what;
        // One dead civilian loses at once, while units are allowed three. One more burned house
        // brings the burned total from ten to eleven.
        if (what == "transporter")
            harness.World().DeleteCar(m->m_hTransporter.slot, true);
        else if (what == "time")
            m->m_iCountdown = 2;
        else if (what == "units")
            m->DeadTaskforce = 4;
        else if (what == "civil")
            m->DeadCivils = 1;
        else if (what == "leader gone")
            harness.World().DeletePerson(m->m_hLeader.slot, false);
        else if (what == "leader hurt")
            Leader()->InjureCritically();
        else
            m->BurnedHouses = 6;
        // Ten ticks also leave room for the countdown, which the time case sets to 2, to run out.
        EXPECT_LT(Run(10, [&] { return Ended(false); }), 10);
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
    }
}

TEST_F(Mission20Play, TheScore) {
    CMission20* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        int32_t minutes, spent, dead, score;
    };
    for (const Case& c : {Case{30, 35000, 0, 100}, Case{40, 38500, 1, 55}, Case{52, 60000, 3, 0}}) {
        SCOPED_TRACE(c.minutes);
        // Each case sets all three values the score is tested with, so one mission can serve them
        // all. Forty minutes, for example, are 40 * 1200 = 48000 ticks.
        m->m_iTicks = c.minutes * 1200;
        // Given as budget less money, so a case states what was spent; the amount may be larger
        // than the budget.
        m->m_iMoney = m->m_iBudget - c.spent;
        m->DeadTaskforce = c.dead;
        EXPECT_EQ(m->GetScore(), c.score);
    }
}

} // namespace
