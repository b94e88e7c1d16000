// Mission 25 played on its own level: the start, the course from the demand to the escape
// vehicle at "FluchtZiel", the demand after a talk, the win after "Else" is dragged off the
// wreck, the losses, the reprisal, the vetoed skills, the hunt, the score and the block.
#include "Mission/Mission25.h"
#include "Action/Action.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Stream.h"
#include "Skill/MedicalSkills.h"
#include "Skill/MoveSkills.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillRegistry.h"
#include "Skill/VehicleSkills.h"
#include "Skill/WeaponSkills.h"
#include "Skill/WreckMissionSkills.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "support/MissionPlay.h"
#include "support/SavedFieldLoad.h"
#include "writers/SampleMission25.h"
#include "writers/SampleMissionParts.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Shared by the two tests that bring about the demand in different ways. The umlauts are single
// bytes written as hex escapes; such an escape swallows every hex digit after it, so a changed
// text needs a split literal where a letter from a to f follows.
constexpr const char* kDemand =
    "Wir wollen den Botschafter von Mokiristan sprechen, und zwar schnell. In der Zwischenzeit halten Sie sich "
    "sch\xf6n vom Flugzeug fern, sonst t\xf6ten wir die Geiseln!";

// Plays CMission25 in two ways: by calling the mission's handlers with units put in place by hand,
// or by applying the real skills and letting the world tick. Both lead through the same chain of
// flags, from the demand over the ambassador's talk to the escape vehicle, and most waits watch
// one of these flags. Timers are often shortened by writing to the field directly. Pointers to the
// mission and its units have to be fetched again after a load, which the handles make possible.
class Mission25Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission25Types, "mission25", kv2w::Mission25Level(), true, 17); }

    CMission25* Start() { return harness.Start(new CMission25) ? M() : nullptr; }
    CMission25* M() const { return GetCurrentMissionAs<CMission25>(25); }
    static CPerson* P(const SObjectHandle& h) { return AsPerson(h.Object()); }
    // A turntable ladder set up at the plane.
    CCar* LadderAtPlane(CMission25& m) {
        CCar* ladder = MakeCar("F106", kv2w::kMission25PlaneX - 100, kv2w::kMission25PlaneY + 150, 0);
        // Writing the handle makes the car count as installed without the install skill having
        // run. The ladder does not really move then, so a test using it has to call the handlers
        // for going up and down itself.
        if (ladder)
            ladder->m_hInstalledAt = SHeldHandle(m.m_pPlane.slot);
        return ladder;
    }
    // Every terrorist caught and taken away.
    void TakeAwayTerrorists(CMission25& m) {
        // Handles already empty are passed over. The persons are removed as not dead, so no death
        // counter moves and only their absence matters to the mission.
        for (const SObjectHandle* h : {&m.m_pTerrorist1, &m.m_pTerrorist2, &m.m_pTerrorist3, &m.m_pTerrorist4})
            if (h->IsValid())
                harness.World().DeletePerson(h->slot, false);
    }
};

TEST_F(Mission25Play, StartsWithTwoTerroristsOnTheirWayOutAndTheDriverShutIn) {
    CMission25* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty());
    EXPECT_STREQ(m->GetTitle(), "Verkehrsflugzeug nach Entf\xfchrung in Berlin notgelandet!");
    EXPECT_STREQ(m->GetVideoName(), "mi25");
    EXPECT_EQ(m->m_iMoney, 50000);
    EXPECT_EQ(m->m_iCDTrack, 2);
    EXPECT_FALSE(m->m_bCountdownOn);
    EXPECT_EQ(Message(), "Achtung! Zwei Terroristen versuchen unterzutauchen!");
    for (const SObjectHandle* h : {&m->m_pChief, &m->m_pPlane, &m->m_pTerrorist1, &m->m_pTerrorist2, &m->m_pTerrorist3,
                                   &m->m_pTerrorist4, &m->m_pEscapeHostage1, &m->m_pEscapeHostage2, &m->m_pEmbassy,
                                   &m->m_pLimo, &m->m_pWreck, &m->m_pDriver, &m->m_pLimoTarget, &m->m_pLimoPark,
                                   &m->m_pEscapeTarget, &m->m_pEscapeCarArea, &m->m_pAmbassador, &m->m_pBlocker})
        EXPECT_TRUE(h->IsValid());
    EXPECT_EQ(m->m_iHostageCount, kv2w::kMission25Hostages);
    EXPECT_EQ(m->m_pChief.Object()->m_pText, "Regierungschef");
    for (const SObjectHandle* h : {&m->m_pTerrorist1, &m->m_pTerrorist2}) {
        const CPerson* t = P(*h);
        // Checks the queue in order from the current action on, before any tick has run: walk,
        // turn, slide, wait.
        EXPECT_EQ(t->GetActionNumber(), kActGo) << "to the plane's door, then the slide and a wait";
        EXPECT_EQ(t->GetAction(1)->m_iNumber, kActTurn);
        EXPECT_EQ(t->GetAction(2)->m_iNumber, kActM25Slide);
        EXPECT_EQ(t->GetAction(3)->m_iNumber, kActWait);
    }
    const CPerson* driver = P(m->m_pDriver);
    EXPECT_TRUE(driver->IsInjured());
    EXPECT_EQ(driver->m_iLayer, 1);
    EXPECT_EQ(driver->m_pText, "Autofahrer");
    // InjuredCivils is the running total and CurrentInjuredCivils the number injured now, so the
    // double count shows only in the total. The current number agrees with m_iInjuredAtStart.
    EXPECT_EQ(m->InjuredCivils, 2) << "the driver counts twice";
    EXPECT_EQ(m->CurrentInjuredCivils, 1);
    EXPECT_EQ(m->m_iInjuredAtStart, 1);
    Run(10);
    // Counted from 12000, ten minutes at 1200 ticks, and running from the start although no
    // countdown is shown to the player.
    EXPECT_EQ(m->m_iHostageTimer, 11990);
    EXPECT_FALSE(Ended(true));
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission25Play, TheCourseFromTheDemandToTheEscapeVehicleAtFluchtZiel) {
    CMission25* m = Start();
    ASSERT_TRUE(m);
    // Nearly run out, so that the later value of 12000 can only come from the demand setting it
    // afresh.
    m->m_iHostageTimer = 5;
    // A firefighter on a ladder at the plane: the demand, and he is sent away.
    CCar* ladder = LadderAtPlane(*m);
    ASSERT_TRUE(ladder);
    CPerson* climber = MakePerson("Firefighter", ladder->m_fPosX + 40, ladder->m_fPosY);
    m->OnAction93(climber->m_ppHandle, ladder->m_ppHandle, 0);
    EXPECT_TRUE(m->m_bDemandMade);
    EXPECT_EQ(Message(), kDemand);
    EXPECT_EQ(m->m_iHostageTimer, 12000);
    EXPECT_EQ(climber->GetActionNumber(), kActGo);

    // A policeman in the embassy brings the ambassador out into his limousine.
    CHouse* embassy = AsHouse(m->m_pEmbassy.Object());
    CPerson* police = MakePerson("Policeman", embassy->m_fPosX, embassy->m_fPosY + 80);
    police->SetInHouse(m->m_pEmbassy.slot);
    // The policeman being in the embassy and this flag are both set by hand, in place of walking
    // him in; the next tick then sends the ambassador out.
    embassy->m_bInterior = 1;
    Run(1);
    ASSERT_TRUE(m->m_bAmbassadorComing);
    EXPECT_EQ(Message(), "Ich werde versuchen, meine Landsleute zur Aufgabe zu bewegen.");
    ASSERT_LT(Run(1200, [&] { return m->m_bLimoDriving != 0; }), 1200) << "he boards the limousine";
    ASSERT_LT(Run(3000, [&] { return m->m_bAmbassadorArrived != 0; }), 3000) << "driven to LimoZiel";
    EXPECT_FALSE(m->m_bLimoDriving);
    g_pHelpSys->m_pMessage.reset();
    // The arrival's tick counts as the first.
    Run(98);
    // Ninety-nine ticks pass in silence and the hundredth, five seconds after the arrival, brings
    // the reminder. The message was cleared beforehand so that the silence can be seen.
    EXPECT_EQ(m->m_iReminderTicks, 99);
    EXPECT_EQ(Message(), "");
    Run(1);
    EXPECT_EQ(Message(), "Der Botschafter muss ins Flugzeug gebracht werden");

    // The ladder goes up with him: the terrorists warn while he talks for 10 seconds.
    m->OnAction92(ladder->m_ppHandle, m->m_pAmbassador.slot);
    Run(1);
    EXPECT_EQ(P(m->m_pAmbassador)->GetActionNumber(), kActWait);
    EXPECT_EQ(P(m->m_pTerrorist3)->m_iMode, 3);
    // Kept to show that the reminder's counter stands still through the whole talk, not just that
    // no text appears.
    const int32_t reminder = m->m_iReminderTicks;
    ASSERT_LT(Run(260, [&] { return m->m_bLadderDownSent != 0; }), 260) << "the talk ends, the ladder goes down";
    EXPECT_EQ(m->m_iReminderTicks, reminder) << "no reminder once the ladder is up";
    // Reports the ambassador's way down by hand, since this ladder has no real movement that would
    // do it. The flag alone is not the demand yet: that follows in the tick after the ladder has
    // gone.
    m->OnAction91(ladder->m_ppHandle, m->m_pAmbassador.slot);
    EXPECT_TRUE(m->m_bAmbassadorDown);
    // The stand-in ladder, set up by hand, leaves.
    harness.World().DeleteCar(ladder->m_ppHandle, false);
    Run(1);
    EXPECT_TRUE(m->m_bEscapeDemanded);
    EXPECT_EQ(Message(), "Ich konnte meine Landsleute leider nicht zur Aufgabe bewegen. Sie fordern jetzt ein "
                         "Fluchtfahrzeug, das innerhalb von zehn Minuten zur Stelle sein muss, in der N\xe4he der "
                         "Notrutsche");
    EXPECT_TRUE(m->m_bCountdownOn);
    // The new demand sets the timer back to 12000 and the same tick already takes one off.
    EXPECT_EQ(m->m_iHostageTimer, 11999);

    // The escape vehicle parked beside the chute.
    CCar* escape = MakeCar("F307", kv2w::kMission25EscapeAreaX, kv2w::kMission25EscapeAreaY, 4);
    ASSERT_TRUE(escape);
    Run(1);
    ASSERT_TRUE(m->m_bEscapeCarReady);
    EXPECT_EQ(escape->m_iMode, 1);
    // It takes a second tick: the first accepts the car and makes it theirs, the next stops the
    // timer and starts the first slide.
    Run(1);
    EXPECT_FALSE(m->m_bHostageTimerOn) << "the timer stops for good";
    EXPECT_FALSE(m->m_bCountdownOn);
    EXPECT_TRUE(m->m_bT3SlideStarted);

    // Saved during the slides: nothing changes.
    ASSERT_LT(Run(2000, [&] { return m->m_bT3Slid != 0; }), 2000);
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(6));
    EXPECT_EQ(harness.Image(), before) << "a save and load changes nothing";
    m = M();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->m_bT3Slid);
    EXPECT_LT(Run(3000, [&] { return m->m_bCarLeaving != 0; }), 3000) << "all four aboard";
    EXPECT_LT(Run(4000, [&] { return Ended(false); }), 4000) << "the car reaches FluchtZiel";
    EXPECT_TRUE(m->m_bCarEscaped);
    EXPECT_STREQ(m->GetFailureText(), "Terroristen sind entkommen");
}

// The sample level played with the units' own skills: the crane at "Else", the ladder at the airliner, the
// ambassador taken up by the firefighter who leads him, and the van's roadblock that stops
// the escape vehicle, so the terrorists are caught on foot.
TEST_F(Mission25Play, TheSampleLevelLetsTheLadderUpAndTheRoadblockStopTheEscape) {
    CMission25* m = Start();
    ASSERT_TRUE(m);
    // The crane drags "Else" off the wreck.
    CCar* crane = MakeCar("F112", 2300, 1400, 0);
    // Apply takes the target's slot first and the acting unit second, here and throughout the
    // test. True only means that the skill was accepted; the work itself takes ticks, hence the
    // wait after nearly every call.
    ASSERT_TRUE(GetSkillOf<CSkill_F112Drag>()->Apply(m->m_pBlocker.slot, crane->m_ppHandle));
    EXPECT_LT(Run(1500, [&] { return m->m_bWreckBlocked == 0; }), 1500);
    // The shears come after the crane because the wreck cannot be opened while "Else" lies on it.
    CPerson* cutter = MakePerson("FirefighterShears", 2240, 1330);
    ASSERT_TRUE(GetSkillOf<CSkill_M25_OpenWreck>()->Apply(m->m_pWreck.slot, cutter->m_ppHandle));
    EXPECT_LT(Run(1500, [&] { return P(m->m_pDriver)->m_iLayer == 0; }), 1500) << "the driver is freed";

    CCar* ladder = MakeCar("F106", 1500, 1300, 0);
    ASSERT_TRUE(GetSkillOf<CSkill_F106Install>()->Apply(m->m_pPlane.slot, ladder->m_ppHandle))
        << "the airliner takes the ladder at its single door";
    ASSERT_LT(Run(600, [&] { return ladder->m_bInstalled != 0; }), 600);

    CPerson* psychologist = MakePerson("Psychologist", 1500, 1150);
    ASSERT_TRUE(GetSkillOf<CSkill_PsychologistSpeak>()->Apply(m->m_pPlane.slot, psychologist->m_ppHandle));
    ASSERT_LT(Run(600, [&] { return m->m_bDemandMade != 0; }), 600);
    CPerson* police = MakePerson("Policeman", 650, 1900);
    ASSERT_TRUE(GetSkillOf<CSkill_EnterHouse>()->Apply(m->m_pEmbassy.slot, police->m_ppHandle));
    ASSERT_LT(Run(3000, [&] { return m->m_bAmbassadorArrived != 0; }), 3000);
    CPerson* ambassador = P(m->m_pAmbassador);
    // The arrival flag comes while he may still be getting out. Waiting for layer 0 and an empty
    // queue makes sure that he stands outside and idle before the firefighter takes hold of him.
    ASSERT_LT(Run(200, [&] { return ambassador->m_iLayer == 0 && ambassador->GetActionCount() == 0; }), 200);

    // The view hands "Leiter hoch" to the led ambassador; his leader steps away.
    CPerson* firefighter = MakePerson("Firefighter", ambassador->m_fPosX + 30, ambassador->m_fPosY + 30);
    ASSERT_TRUE(GetSkillOf<CSkill_CatchCivilian>()->Apply(ambassador->m_ppHandle, firefighter->m_ppHandle));
    ASSERT_LT(Run(300, [&] { return ambassador->GetLeader() == firefighter; }), 300);
    // The ambassador himself is the acting person for the ladder, although the firefighter leads
    // him.
    ASSERT_TRUE(GetSkillOf<CSkill_F106GoUp>()->Apply(ladder->m_ppHandle, ambassador->m_ppHandle));
    ASSERT_LT(Run(1500, [&] { return m->m_bEscapeDemanded != 0; }), 1500) << "the talk, then the way down";
    EXPECT_EQ(m->InjuredRole3, 0) << "no reprisal";

    // The roadblock across the escape vehicle's way, from the van that stands in the level.
    CBaseObject** van = harness.World().FindCar("Sperrwagen");
    ASSERT_TRUE(van);
    CPerson* cop = MakePerson("Policeman", 2950, 1450);
    ASSERT_TRUE(GetSkillOf<CSkill_GetRoadblockFromCar>()->Apply(van, cop->m_ppHandle));
    // The policeman needs time to fetch the roadblock. Being able to roll it out is the sign that
    // he has it, so the wait asks the skill instead of counting ticks.
    ASSERT_LT(
        Run(600, [&] { return GetSkillOf<CSkill_RollOutRoadblock>()->CanApply(cop->m_ppHandle, cop->m_ppHandle); }),
        600);
    cop->ClearActions();
    cop->QueueMoveTo(4, 2480, 1290, -1);
    ASSERT_LT(Run(900, [&] { return cop->GetActionCount() == 0; }), 900);
    // He is placed and turned before the roll-out, so that the roadblock lies across the car's
    // way. The 100 ticks after it let him finish before he is sent off.
    cop->SetDirection(2);
    ASSERT_TRUE(GetSkillOf<CSkill_RollOutRoadblock>()->Apply(cop->m_ppHandle, cop->m_ppHandle));
    Run(100);
    cop->QueueMoveTo(4, 2500, 1600, -1);

    CCar* escape = MakeCar("F307", 1200, 1300, 4);
    // The car is driven in through its queue instead of being placed on the area, so the mission
    // has to notice it coming to a halt there.
    escape->QueueMoveTo(4, kv2w::kMission25EscapeAreaX, kv2w::kMission25EscapeAreaY, -1);
    ASSERT_LT(Run(1200, [&] { return m->m_bEscapeCarReady != 0; }), 1200);
    ASSERT_LT(Run(4000, [&] { return m->m_bCarLeaving != 0; }), 4000);
    CPerson* t3 = P(m->m_pTerrorist3);
    ASSERT_LT(Run(2000, [&] { return m->m_bWalkingToTarget != 0; }), 2000) << "the car stops at the roadblock";
    EXPECT_EQ(t3->m_iLayer, 0) << "out of the car";
    // FluchtZiel lies well beyond this x, so the check shows that the roadblock stopped the car on
    // the way and not at its goal.
    EXPECT_LT(t3->m_fPosX, 2700.0f) << "far from FluchtZiel";
    CPerson* catcher = MakePerson("Policeman", t3->m_fPosX + 40, t3->m_fPosY + 20);
    ASSERT_TRUE(GetSkillOf<CSkill_CatchGangster>()->Apply(t3->m_ppHandle, catcher->m_ppHandle));
    EXPECT_LT(Run(300, [&] { return t3->GetLeader() == catcher; }), 300);
    // Before the departure an action against the plane can cost a hostage; catching a terrorist on
    // foot after it must not.
    EXPECT_EQ(m->InjuredRole3, 0) << "caught once the car has left";
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission25Play, APsychologistsTalkBringsTheDemandFortyTicksLater) {
    CMission25* m = Start();
    ASSERT_TRUE(m);
    m->OnTalk(nullptr, nullptr);
    // Written over the delay that the talk has started, so the count is known exactly. After 39
    // ticks it stands at 1, and the second talk must leave it there instead of starting it again;
    // the next tick brings the demand.
    m->m_iDemandDelay = 40;
    Run(39);
    EXPECT_FALSE(m->m_bDemandMade);
    m->OnTalk(nullptr, nullptr);
    EXPECT_EQ(m->m_iDemandDelay, 1) << "later talks do nothing";
    Run(1);
    EXPECT_TRUE(m->m_bDemandMade);
    EXPECT_EQ(Message(), kDemand);
    EXPECT_EQ(m->m_iHostageTimer, 12000);
}

TEST_F(Mission25Play, TheWinTerroristsCaughtHostagesOutAndTheDriverFreedAfterElseIsDragged) {
    CMission25* m = Start();
    ASSERT_TRUE(m);
    // The sample's hostages wait under the wing; one is held aboard here.
    P(m->m_pHostages.front())->SetInHouse(m->m_pPlane.slot);
    CPerson* cutter = MakePerson("FirefighterShears", 2300, 1330);
    ASSERT_TRUE(cutter);
    const CSkill* open = GetSkillOf<CSkill_M25_OpenWreck>();
    ASSERT_TRUE(cutter->HasSkill(open)) << "the shears firefighter gets the mission's skill";
    CCar* loader = MakeCar("F110", 2200, 1400, 0);
    // One obstacle holds back two skills: neither the shears nor the loading vehicle can take the
    // wreck while it is blocked.
    EXPECT_FALSE(open->CanApply(m->m_pWreck.slot, cutter->m_ppHandle)) << "Else lies on it";
    EXPECT_FALSE(GetSkillOf<CSkill_LoadUp>()->CanApply(m->m_pWreck.slot, loader->m_ppHandle));
    // The second argument is the object that was dragged. Only the blocker's slot clears the flag,
    // so reporting the wreck itself has no effect.
    m->OnAction94(nullptr, m->m_pWreck.slot);
    EXPECT_TRUE(m->m_bWreckBlocked) << "dragging another object changes nothing";
    m->OnAction94(nullptr, m->m_pBlocker.slot);
    EXPECT_FALSE(m->m_bWreckBlocked);
    EXPECT_TRUE(open->CanApply(m->m_pWreck.slot, cutter->m_ppHandle));

    // OnBreakOpen frees the driver only while the wreck shows frame 0. The frame is put back
    // afterwards to show that the same call then works.
    AsThing(m->m_pWreck.Object())->m_iFrame = 1;
    m->OnBreakOpen(cutter->m_ppHandle, m->m_pWreck.slot);
    EXPECT_EQ(P(m->m_pDriver)->m_iLayer, 1) << "a wreck past frame 0 frees nobody";
    AsThing(m->m_pWreck.Object())->m_iFrame = 0;
    m->OnBreakOpen(cutter->m_ppHandle, m->m_pWreck.slot);
    EXPECT_EQ(P(m->m_pDriver)->m_iLayer, 0);

    Run(2);
    // Takes the freed driver away with any other injured, so that from here on only the terrorists
    // and the hostage aboard can hold up the win.
    TakeAwayInjured();
    Run(1);
    EXPECT_FALSE(Ended(true)) << "the terrorists and the hostages aboard";
    TakeAwayTerrorists(*m);
    Run(1);
    EXPECT_FALSE(Ended(true)) << "hostages still in the plane";
    for (const SObjectHandle& h : m->m_pHostages)
        P(h)->SetInHouse(nullptr);
    // The hostages need only be out of the plane and not out of the level, so clearing their house
    // is enough. For those already outside it changes nothing.
    EXPECT_LT(Run(3, [&] { return Ended(true); }), 3);
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission25Play, AStrangerInATerroristsSlotIsNoTerrorist) {
    CMission25* m = Start();
    ASSERT_TRUE(m);
    // The raw slot is saved before the deletion. Later it points to somebody again, while the
    // mission's handle, which also compares the id, stays invalid; a check of the slot alone would
    // take the civilian for Terrorist1 and the win would never come.
    CBaseObject** slot = m->m_pTerrorist1.slot;
    TakeAwayTerrorists(*m);
    for (const SObjectHandle& h : m->m_pHostages)
        P(h)->SetInHouse(nullptr);
    // The world hands the freed slots to new persons.
    for (int i = 0; i < 6; ++i)
        MakePerson("Civil - Man1", 300 + 40 * i, 300, kRoleCivilian);
    EXPECT_NE(*slot, nullptr);
    EXPECT_FALSE(m->m_pTerrorist1.IsValid());
    Run(2);
    TakeAwayInjured();
    EXPECT_LT(Run(3, [&] { return Ended(true); }), 3);
}

TEST_F(Mission25Play, TheLosses) {
    struct Case {
        const char* what;
        std::function<void(CMission25&)> set;
        int ticks;
        const char* text;
    };
    const Case cases[] = {
        {"the hostage timer without a demand", [](CMission25& m) { m.m_iHostageTimer = 3; }, 3,
         "Es sind Geiseln ums Leben gekommen"},
        {"the head of government injured", [](CMission25& m) { P(m.m_pChief)->InjureCritically(); }, 1,
         "Der Regierungschef wurde verletzt"},
        {"the ambassador injured", [](CMission25& m) { P(m.m_pAmbassador)->InjureCritically(); }, 1,
         "Der Botschafter wurde verletzt"},
        {"Terrorist1 at his path's end",
         [](CMission25& m) {
             // Both flags are set by hand so that the next point reached counts as the end of his
             // flight. The handler answers false, and the loss follows from the mission's own
             // check.
             m.m_bT1PathDone = 1;
             m.m_bT1Fleeing = 1;
             EXPECT_FALSE(m.OnPathPointReached(m.m_pTerrorist1.slot));
         },
         1, "Terroristen sind entkommen"},
        {"a role-3 death", [](CMission25& m) { m.DeadRole3 = 1; }, 1, "Es sind Geiseln ums Leben gekommen"},
        {"four dead civilians", [](CMission25& m) { m.DeadCivils = 4; }, 1,
         "Es sind zu viele Menschen ums Leben gekommen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness.calls.clear();
        CMission25* m = Start();
        ASSERT_TRUE(m);
        Run(2);
        c.set(*m);
        EXPECT_LE(Run(c.ticks + 1, [&] { return Ended(false); }), c.ticks + 1);
        // Asked separately because Run also comes back when its limit is used up, so its result
        // alone does not prove the loss.
        EXPECT_TRUE(Ended(false));
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
    }
    // A bare mission without a world is enough here. Four dead civilians lose, three do not, and
    // without a reason for a loss the text falls back to "Cheat".
    CMission25 m;
    m.DeadCivils = 3;
    EXPECT_FALSE(m.IsFailed()) << "three dead civilians do not lose";
    EXPECT_STREQ(m.GetFailureText(), "Cheat");
}

TEST_F(Mission25Play, TheReprisalComesOnlyBetweenTheDemandAndTheSlides) {
    CMission25* m = Start();
    ASSERT_TRUE(m);
    CPerson* unit = MakePerson("Policeman", 1000, 1600);
    CPerson* first = P(m->m_pHostages.front());
    m->OnAction41(m->m_pPlane.slot, unit->m_ppHandle);
    EXPECT_FALSE(first->IsInjured()) << "before the demand";
    m->m_bDemandMade = 1;
    CPerson* civilian = MakePerson("Civil - Man1", 1000, 1650, kRoleCivilian);
    m->OnAction41(m->m_pPlane.slot, civilian->m_ppHandle);
    m->OnAction41(m->m_pEmbassy.slot, unit->m_ppHandle);
    EXPECT_FALSE(first->IsInjured()) << "only a unit, only the plane";
    // Both must have slid out for the plane to be harmless. With m_bT4Slid taken back to 0, one
    // terrorist is still aboard and the same action costs a hostage.
    m->m_bT3Slid = m->m_bT4Slid = 1;
    m->OnAction41(m->m_pPlane.slot, unit->m_ppHandle);
    EXPECT_FALSE(first->IsInjured()) << "after both slid out";
    m->m_bT4Slid = 0;
    m->OnAction41(m->m_pPlane.slot, unit->m_ppHandle);
    EXPECT_TRUE(first->IsInjured());
    EXPECT_EQ(P(m->m_pTerrorist3)->m_iMode, 5);
    EXPECT_EQ(P(m->m_pTerrorist4)->m_iMode, 5);
    // With the first entry gone, nobody is hurt.
    harness.World().DeletePerson(m->m_pHostages.front().slot, false);
    const int32_t injured = m->InjuredRole3;
    // Only the first entry of the table is ever the victim: once that person is gone, the call
    // does not move on to the next hostage.
    m->Reprisal();
    EXPECT_EQ(m->InjuredRole3, injured);
}

TEST_F(Mission25Play, TheVetoedSkills) {
    CMission25* m = Start();
    ASSERT_TRUE(m);
    CPerson* police = MakePerson("Policeman", 1000, 1600);
    CPerson* firefighter = MakePerson("Firefighter", 1040, 1600);
    // The casts give both skills the common base type, without which the list in the loop would
    // have no single element type.
    for (CSkill* skill : {static_cast<CSkill*>(GetSkillOf<CSkill_CatchCivilian>()),
                          static_cast<CSkill*>(GetSkillOf<CSkill_CheckPerson>())}) {
        // Both skills are refused with the same text, so the message must be cleared for the
        // second round to prove anything.
        g_pHelpSys->m_pMessage.reset();
        EXPECT_FALSE(m->CanApplySkill(skill, police->m_ppHandle, m->m_pAmbassador.slot));
        EXPECT_EQ(Message(), "Der Botschafter von Mokiristan genie\xdft diplomatische Immunit\xe4t. Sie k\xf6nnen "
                             "ihn weder durchsuchen, noch k\xf6nnen Sie ihn festnehmen.");
        // The veto needs both a policeman and the ambassador: another kind of unit on him, or a
        // policeman on someone else, goes through.
        EXPECT_TRUE(m->CanApplySkill(skill, firefighter->m_ppHandle, m->m_pAmbassador.slot));
        EXPECT_TRUE(m->CanApplySkill(skill, police->m_ppHandle, m->m_pChief.slot));
    }
    CSkill* enter = GetSkillOf<CSkill_EnterHouse>();
    EXPECT_FALSE(m->CanApplySkill(enter, police->m_ppHandle, m->m_pEmbassy.slot));
    EXPECT_EQ(Message(), "Sie haben keinen Grund, die Botschaft zu betreten!");
    EXPECT_TRUE(m->CanApplySkill(enter, police->m_ppHandle, m->m_pPlane.slot));
    // The demand is the reason to enter that was missing, so the same skill on the same house is
    // allowed from now on.
    m->m_bDemandMade = 1;
    EXPECT_TRUE(m->CanApplySkill(enter, police->m_ppHandle, m->m_pEmbassy.slot));
}

TEST_F(Mission25Play, Terrorist1HuntsTheHeadOfGovernmentWithin999Units) {
    struct Case {
        int distance;
        bool inCar;
        bool hunts;
    };
    for (const Case& c : {Case{999, false, true}, Case{1000, false, false}, Case{500, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.distance << (c.inCar ? " in a car" : ""));
        CMission25* m = Start();
        ASSERT_TRUE(m);
        CPerson* t1 = P(m->m_pTerrorist1);
        CPerson* chief = P(m->m_pChief);
        t1->ClearActions();
        t1->SetInHouse(nullptr);
        // Both persons get the same y, so their distance is simply the difference in x. Earlier
        // actions are cleared and he is taken out of any house first, so nothing moves them away.
        t1->SetPosition(1000, 1600, false, 0);
        chief->ClearActions();
        chief->SetPosition(float(1000 + c.distance), 1600, false, 0);
        if (c.inCar)
            chief->m_iLayer = 1;
        m->m_bT1Hidden = 1;
        // The next tick ends the hiding, and he decides there once: within 999 units of a head of
        // government on foot he hunts, otherwise he flees alarmed in mode 4.
        m->m_iT1HideTimer = 1;
        Run(1);
        EXPECT_EQ(m->m_bT1HuntsChief != 0, c.hunts);
        EXPECT_EQ(m->m_bT1Fleeing != 0, !c.hunts);
        EXPECT_TRUE(t1->m_bVisible);
        if (!c.hunts) {
            EXPECT_EQ(t1->m_iMode, 4);
            EXPECT_TRUE(t1->m_bAlarmed);
        }
        EndCurrentMission();
    }
}

TEST(Mission25, ScoreAndTheBlockChecks) {
    struct ScoreCase {
        int32_t minutes, spent, dead, score;
    };
    // One minute over 30 costs nothing, ten cost 5 and a hundred cost 50: half a point each,
    // rounded down. Above 41550 each full 169 costs a point, so 168 are free and 8450 cost 50.
    // Each dead person costs 20, and the last row would fall below 0 but stops there.
    for (const ScoreCase& c :
         {ScoreCase{31, 41550 + 168, 0, 100}, ScoreCase{40, 41550, 0, 95}, ScoreCase{130, 41550, 0, 50},
          ScoreCase{10, 50000, 0, 50}, ScoreCase{10, 41550, 2, 60}, ScoreCase{130, 50000, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min, " << c.spent << " spent, " << c.dead << " dead");
        CMission25 m;
        m.m_iBudget = 100000;
        m.m_iMoney = 100000 - c.spent;
        m.m_iTicks = c.minutes * 1200;
        m.DeadCivils = c.dead;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    // The hostage table holds 64: a count below 0 or above it fails the load.
    for (auto [hostages, written, ok] :
         {std::tuple{3, 3, true}, std::tuple{64, 64, true}, std::tuple{2, 65, false}, std::tuple{0, -1, false}}) {
        SCOPED_TRACE(written);
        const std::vector<uint8_t> bytes = kv2w::Mission25BlockBytes(hostages, written, 3);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission25 loaded;
        // Here the answer of Load itself can be checked, as this block loads without a world.
        EXPECT_EQ(loaded.Load(in), ok);
        if (ok) {
            EXPECT_EQ(loaded.m_iHostageCount, hostages);
            // The two flags of the same slide are expected to differ, so reading one in place of
            // the other would be noticed.
            EXPECT_TRUE(loaded.m_bHostage1SlideStarted);
            EXPECT_FALSE(loaded.m_bHostage1Slid);
            EXPECT_TRUE(loaded.m_bDemandMade);
        }
    }
    CBaseMission* made = CreateMission(25);
    ASSERT_TRUE(dynamic_cast<CMission25*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission25");
    delete made;
}

TEST_F(Mission25Play, TheHostageTableHoldsSixtyFour) {
    kv2w::LevelFile level = kv2w::Mission25Level();
    for (int i = 0; i < 64; ++i) {
        // Sixteen to a row in four rows, 40 units apart. Together with the level's own hostages
        // these are more than the table holds; the start must still succeed and keep 64.
        kv2w::PersonRecord p = kv2w::LevelCivilian("Geisel", 300 + 40 * (i % 16), 300 + 40 * (i / 16), false);
        p.role = 3;
        level.persons.push_back({0, p});
    }
    ASSERT_TRUE(harness.WriteLevel("mission25", level));
    CMission25* m = Start();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->m_iHostageCount, 64);
    Run(2);
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(8));
    EXPECT_EQ(harness.Image(), before);
    EXPECT_EQ(M()->m_iHostageCount, 64);
}

TEST_F(Mission25Play, AHostageTimerTheGameNeverHoldsIsRefusedAndAHideTimerRestsPastZero) {
    CMission25* m = Start();
    ASSERT_TRUE(m);
    // A running timer must hold 1 to 12000, because at 0 it would already have ended the mission.
    // A stopped one may rest at 0, but a negative value or one above 12000 is refused in either
    // state.
    const struct {
        uint8_t on;
        int32_t value;
        bool loads;
    } cases[] = {{1, 12000, true}, {1, 1, true},          {0, 0, true},     {1, 0, false},
                 {0, -1, false},   {1, INT32_MIN, false}, {0, 12001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.on) << " " << c.value);
        m->m_bHostageTimerOn = c.on;
        EXPECT_EQ(kv2test::LoadsWithSaved(*m, &CMission25::m_iHostageTimer, c.value), c.loads);
    }
    m->m_bHostageTimerOn = 0;
    m->m_bT2Hidden = 1;
    // Unlike the hostage timer this one may lie below zero. It must not be counted down there,
    // since one more step from INT32_MIN would overflow.
    m->m_iT2HideTimer = INT32_MIN;
    Run(3);
    EXPECT_EQ(m->m_iT2HideTimer, INT32_MIN);
}

} // namespace

// A marksman out of the terrorists' reach brings down Terrorist1 as he flees from his hiding
// place, before he reaches the end of his way; a paramedic can take him up then.
TEST_F(Mission25Play, AMarksmanStopsTerrorist1OnHisWayOut) {
    CMission25* m = Start();
    ASSERT_TRUE(m);
    CPerson* t1 = P(m->m_pTerrorist1);
    // He is left to walk to his hiding place by himself, so that his flight starts from where the
    // game really puts him. Only the time spent hidden is shortened afterwards.
    ASSERT_LT(Run(3000, [&] { return m->m_bT1Hidden != 0; }), 3000);
    CPerson* sniper = MakePerson("Sniper", t1->m_fPosX - 100, t1->m_fPosY - 330);
    m->m_iT1HideTimer = 5;
    ASSERT_LT(Run(20, [&] { return t1->m_bVisible != 0; }), 20);
    // Gives him time to get under way, so the shot is aimed at a running man and not at one just
    // stepping out.
    Run(60);
    ASSERT_TRUE(GetSkillOf<CSkill_SniperShoot>()->Apply(t1->m_ppHandle, sniper->m_ppHandle));
    EXPECT_LT(Run(600, [&] { return t1->IsInjured(); }), 600);
    EXPECT_FALSE(sniper->IsInjured());
    // Long enough for him to have reached the end of his path, had the injury not stopped him
    // there and then.
    Run(2000);
    EXPECT_FALSE(m->m_bT1Escaped);
    EXPECT_FALSE(Ended(false));
    CPerson* medic = MakePerson("Paramedic", t1->m_fPosX + 40, t1->m_fPosY);
    EXPECT_TRUE(GetSkillOf<CSkill_ParamedicPickupInjured>()->CanApply(t1->m_ppHandle, medic->m_ppHandle))
        << "carried off like any injured";
}
