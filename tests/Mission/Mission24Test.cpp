// Mission 24 played on its own level: the escape vehicle delivered and boarded, the drive,
// the stop short and the flight on foot, the cave guard's warning, the cave kidnappers'
// flight, the end codes with their delays, the score and the savegame block.
#include "Mission/Mission24.h"
#include "Action/Action.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Stream.h"
#include "Units/Car/Car.h"
#include "Units/Person/Gangster.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/Path.h"
#include "World/WaitPoint.h"
#include "support/MissionPlay.h"
#include "support/SavedFieldLoad.h"
#include "writers/CarTypeWriter.h"
#include "writers/SampleMission24.h"
#include "writers/SampleTypes.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Drives CMission24 against a level written by the test writers, mixing real ticks with direct
// changes to mission fields. A test starts the mission, puts units or vehicles into the world, and
// then either runs ticks until a condition holds or calls a mission handler or Update by itself.
// The mission's state fields, end code and message text are then compared with the expected
// course. Mission, car and person pointers are valid for one session only, so tests fetch them
// again after SaveAndLoad, while handles and slots carry the identity across.
class Mission24Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission24Types, "mission24", kv2w::Mission24Level(), true, 24); }

    // Gives back the mission as looked up through M() and not the pointer just created, so a test
    // works with the one the game regards as current. An aborted start yields nullptr, which is
    // why callers assert the result first.
    CMission24* Start() { return harness.Start(new CMission24) ? M() : nullptr; }
    CMission24* M() const { return GetCurrentMissionAs<CMission24>(24); }
    // Has no null check of its own: a caller that dereferences the result needs a handle whose
    // person is still in the world.
    static CPerson* P(const SObjectHandle& h) { return AsPerson(h.Object()); }
    // The escape vehicle of the player, standing at the target.
    CCar* Deliver(float dx = 0) { return MakeCar("F307", kv2w::kMission24TargetX + dx, kv2w::kMission24TargetY, 4); }
    // A person leaves the world as a lead away takes it (not dead).
    void TakeAway(const SObjectHandle& h) {
        // Handles of persons already gone are skipped, so a list can be cleared after one of its
        // members was removed. The false passed to DeletePerson keeps the death counters out of
        // it; the case with four dead kidnappers passes true instead.
        if (h.IsValid()) {
            AsPerson(h.Object())->m_iScreenId = kGameScreenId;
            harness.World().DeletePerson(h.slot, false);
        }
    }
    // Walks each list up to its count, not its capacity. Since jupp is the last entry of the cave
    // list, he goes too, and his absence ends the mission with code 6 while the cave kidnappers
    // are still inside. Callers therefore bring m_iCaveState to 2 first.
    void TakeAwayAll(CMission24& m) {
        for (auto [list, count] : {std::pair{m.m_aHouseGangsters, m.m_iHouseGangsterCount},
                                   std::pair{m.m_aRiverGuardians, m.m_iRiverGuardianCount},
                                   std::pair{m.m_aCaveGangsters, m.m_iCaveGangsterCount}})
            for (int32_t i = 0; i < count; ++i)
                TakeAway(list[i]);
    }
    // Ticks until the mission has driven the kidnappers off in the vehicle.
    bool Board(CMission24& m) {
        // Run gives back the number of ticks used and its limit when the condition never held, so
        // anything below 3000 means the departure happened. The vehicle must be delivered first,
        // but no tick is needed in between: the wait also covers the step from state 0 to 1.
        return Run(3000, [&] { return m.m_iEscapeState == 2; }) < 3000;
    }
};

TEST_F(Mission24Play, StartsWithTheThreeListsAndThirtyMinutes) {
    CMission24* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    EXPECT_STREQ(m->GetTitle(), "Softwareindustrieller entf\xfchrt!");
    EXPECT_STREQ(m->GetVideoName(), "mi24");
    EXPECT_EQ(m->m_iCDTrack, 6);
    EXPECT_EQ(m->m_iMoney, 15000);
    EXPECT_EQ(m->m_iHouseGangsterCount, 3);
    EXPECT_EQ(m->m_iRiverGuardianCount, 2);
    EXPECT_EQ(m->m_iCaveGangsterCount, 3) << "two cave kidnappers and jupp";
    // Compared by id because the same person is held twice, once in the list and once in m_hJupp;
    // the checks on his health and presence use the separate handle.
    EXPECT_EQ(m->m_aCaveGangsters[2].id, m->m_hJupp.id) << "jupp comes last";
    EXPECT_TRUE(m->m_hHostageHouse.IsValid());
    // Thirty minutes at 1200 ticks each, 20 ticks to the second. The value is still whole because
    // no tick has run since the start.
    EXPECT_EQ(m->m_iCountdown, 36000);
    EXPECT_TRUE(m->m_bCountdownOn);
    EXPECT_STREQ(dynamic_cast<CGangster*>(m->m_aHouseGangsters[0].Object())->GetWarningText(),
                 "Los verschwinde sonst stirbt der Olaf Drenk!");
    EXPECT_STREQ(dynamic_cast<CGangster*>(m->m_aCaveGangsters[0].Object())->GetWarningText(),
                 "Mach das noch einmal, und der Entf\xfchrte stirbt!");
    Run(50);
    EXPECT_EQ(m->m_iEndCode, 0) << "nothing happens while nobody comes";
    EXPECT_FALSE(harness.Mission()->m_bFinished);
}

TEST_F(Mission24Play, AMissingPieceStopsTheStartWithItsMessage) {
    struct Case {
        const char* what;
        std::function<void(kv2w::LevelFile&)> change;
        const char* message;
    };
    // Returns a change for the table that captures only the pointer to the name. That is enough
    // because the names passed in are string literals, which outlive the cases.
    auto dropPerson = [](const char* name) {
        return [name](kv2w::LevelFile& l) {
            std::erase_if(l.persons, [&](const kv2w::LevelPerson& p) { return p.record.name == name; });
        };
    };
    auto dropWait = [](const char* name) {
        return [name](kv2w::LevelFile& l) {
            std::erase_if(l.waitPoints, [&](const kv2w::WaitPointRecord& w) { return w.name == name; });
        };
    };
    const Case cases[] = {
        {"olaf_drenk", dropPerson("olaf_drenk"), "Can't find \"olaf_drenk\""},
        {"outside",
         [](kv2w::LevelFile& l) {
             // He stays in the level but outside any house, so this case gets past the search for
             // his name and reaches the separate check of where he is.
             for (kv2w::LevelPerson& p : l.persons)
                 if (p.record.name == "olaf_drenk")
                     p.record.house = -1;
         },
         "Mr Olaf Drenk not in cave"},
        {"escapecar_target", dropWait("escapecar_target"), "can't find escapecar target"},
        {"escapepath", [](kv2w::LevelFile& l) { l.paths[0].name = "road"; }, "can't find escapepath"},
        {"escapecave", dropWait("escapecave"), "can't find waitpoint \"escapecave\""},
        {"houseescape", dropWait("houseescape"), "can't find waitpoint \"houseescape\""},
        {"cavecheck", dropWait("cavecheck"), "can't find waitpoint \"cavecheck\""},
        {"jupp", dropPerson("jupp"), "can't find person \"jupp\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so what one removes is back for the next and only a
        // single piece is missing at a time.
        kv2w::LevelFile level = kv2w::Mission24Level();
        c.change(level);
        ASSERT_TRUE(harness.WriteLevel("mission24", level));
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission24)) << "the start is aborted";
        // Exactly one box shows that the start stops at the first missing piece instead of going
        // on to report others.
        ASSERT_EQ(harness.boxes.boxes.size(), 1u);
        EXPECT_NE(harness.boxes.boxes.front().text.find(c.message), std::string::npos)
            << harness.boxes.boxes.front().text;
        EndCurrentMission();
    }
}

TEST_F(Mission24Play, MoreThanEightOfANameAreReportedAndTheFirstEightKept) {
    kv2w::LevelFile level = kv2w::Mission24Level();
    // Any person record serves as the pattern, as the mission gathers its river guardians by name.
    // The level's own two and these eight make ten: eight fill the list and the remaining two give
    // one report each.
    kv2w::LevelPerson extra = level.persons.back();
    extra.record.name = "river_guardian";
    for (int i = 0; i < 8; ++i) {
        extra.record.drawX = int16_t(600 + 40 * i);
        level.persons.push_back(extra);
    }
    ASSERT_TRUE(harness.WriteLevel("mission24", level));
    CMission24* m = Start();
    ASSERT_TRUE(m) << "the start goes on";
    EXPECT_EQ(m->m_iRiverGuardianCount, 8);
    ASSERT_EQ(harness.boxes.boxes.size(), 2u) << "one report per person left out";
    EXPECT_NE(harness.boxes.boxes.front().text.find("Too many persons \"river_guardian\""), std::string::npos)
        << harness.boxes.boxes.front().text;
    // The save image is compared byte for byte before and after a load, here with the list filled
    // to its last entry, where a wrong bound would show first.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(3));
    EXPECT_EQ(harness.Image(), before);
    EXPECT_EQ(M()->m_iRiverGuardianCount, 8);
}

TEST_F(Mission24Play, TheWinVehicleDeliveredStoppedKidnappersArrestedHostageTakenAway) {
    CMission24* m = Start();
    ASSERT_TRUE(m);
    CPerson* psychologist = MakePerson("Policeman", 1300, 900);
    // The handler is called directly, so no talk skill has to run. The demand depends on the
    // person addressed being a house kidnapper and on the vehicle not having come yet; the same
    // call is made again below, after the delivery.
    m->OnTalk(psychologist->m_ppHandle, m->m_aHouseGangsters[0].slot);
    EXPECT_EQ(Message(), "Wir scherzen nicht! Her mit der Karre!");

    CCar* car = Deliver();
    ASSERT_TRUE(car);
    EXPECT_EQ(car->m_iMode, 2);
    Run(1);
    EXPECT_EQ(m->m_iEscapeState, 1);
    EXPECT_EQ(m->m_hEscapeCar.id, car->m_iId);
    EXPECT_EQ(car->m_iMode, 1) << "the vehicle is theirs now";
    EXPECT_EQ(car->m_iSkillCount, 0);
    EXPECT_FALSE(m->m_bCountdownOn) << "the countdown stops for good";
    EXPECT_EQ(m->m_iCountdown, 0);
    for (int32_t i = 0; i < m->m_iHouseGangsterCount; ++i)
        EXPECT_EQ(P(m->m_aHouseGangsters[i])->m_iMode, 4);
    // Clears the demand shown earlier; otherwise the old text would still stand and the check for
    // an empty message could not tell whether a new one was posted.
    g_pHelpSys->m_pMessage.reset();
    m->OnTalk(psychologist->m_ppHandle, m->m_aHouseGangsters[0].slot);
    EXPECT_EQ(Message(), "") << "no demand once the vehicle is there";
    // Out of the kidnappers' way once they flee.
    harness.World().DeletePerson(psychologist->m_ppHandle, false);

    ASSERT_TRUE(Board(*m));
    EXPECT_EQ(m->m_iCaveState, 1);
    EXPECT_EQ(m->m_iCaveEscapeTimer, 4799) << "4800, and the cave's own tick follows at once";
    EXPECT_EQ(car->GetActionCount(), 2) << "one drive per point of the path but the first";
    Run(1);
    EXPECT_TRUE(m->m_bKidnapperHintPlayed);

    // Save and load on the way: nothing changes.
    Run(40);
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(9));
    EXPECT_EQ(harness.Image(), before);
    // The load rebuilds the mission and the units, so m and car have to be fetched again before
    // use. The car is found through the mission's own handle, which also proves that the handle
    // was restored.
    m = M();
    ASSERT_TRUE(m);
    car = AsCar(m->m_hEscapeCar.Object());
    ASSERT_TRUE(car);

    // A roadblock stops it short: the kidnappers get out and go on foot.
    car->ClearActions();
    // With its queue empty the car counts as stopped, and one tick is enough for the mission to
    // queue the opening of the doors. Only when the kidnappers are out does m_iEscapeState go to
    // 3.
    Run(1);
    EXPECT_EQ(car->GetActionNumber(), kActOpenDoors);
    EXPECT_LT(Run(600, [&] { return m->m_iEscapeState == 3; }), 600);
    for (int32_t i = 0; i < m->m_iHouseGangsterCount; ++i) {
        const CPerson* p = P(m->m_aHouseGangsters[i]);
        EXPECT_EQ(p->m_iLayer, 0);
        EXPECT_EQ(p->m_iMode, 4);
        EXPECT_TRUE(p->m_bAlarmed);
    }
    EXPECT_EQ(m->m_iEndCode, 0);

    // Four minutes after the departure the cave kidnappers come out; then they are caught.
    EXPECT_GT(m->m_iCaveEscapeTimer, 0);
    // Shortens the wait: the two ticks take the timer from 2 to 1 to 0, and at 0 the cave
    // kidnappers set out. Reaching state 2 before the lists are emptied matters, since jupp
    // missing earlier would count as a loss.
    m->m_iCaveEscapeTimer = 2;
    Run(2);
    ASSERT_EQ(m->m_iCaveState, 2);
    TakeAwayAll(*m);
    Run(2);
    EXPECT_EQ(m->m_iEndCode, 0) << "the industrialist is still in the cave";
    TakeAway(m->m_hHostage);
    Run(1);
    // Code 7 is set in the tick that finds the kidnappers and the hostage gone, but the end itself
    // follows only when m_iEndCountdown has run from 4 to 0.
    EXPECT_EQ(m->m_iEndCode, 7);
    EXPECT_EQ(m->m_iEndCountdown, 4);
    EXPECT_EQ(Run(10, [&] { return Ended(true); }), 4) << "won 4 ticks later";
    EXPECT_FALSE(Ended(false));
    EXPECT_EQ(m->GetScore(), 100);
}

TEST_F(Mission24Play, TheWinWaitsWhileAnybodyIsInjured) {
    CMission24* m = Start();
    ASSERT_TRUE(m);
    CPerson* hurt = MakePerson("Policeman", 600, 1800);
    hurt->Injure(false, false, false);
    // Set by hand to skip the whole escape. In this state the missing cave kidnappers and jupp
    // count towards the win instead of the loss with code 6.
    m->m_iCaveState = 2;
    TakeAwayAll(*m);
    TakeAway(m->m_hHostage);
    // Twenty ticks are well past the delay of 4, so a win still outstanding is held back by the
    // injured policeman and not by the countdown.
    Run(20);
    EXPECT_EQ(m->m_iEndCode, 7);
    EXPECT_FALSE(Ended(true));
    TakeAwayInjured();
    EXPECT_LT(Run(10, [&] { return Ended(true); }), 10);
}

TEST_F(Mission24Play, TheVehicleMustStandStillInsideTheRadius) {
    CMission24* m = Start();
    ASSERT_TRUE(m);
    const CWaitPoint* target = m->m_pEscapeCarTarget;
    ASSERT_TRUE(target);
    CCar* busy = Deliver();
    busy->QueueMoveTo(4, busy->m_fPosX, busy->m_fPosY + 500, -1);
    // Calls the mission's update alone and not a world tick, so the car neither drives off nor
    // finishes its queued move between the checks.
    m->Update();
    EXPECT_EQ(m->m_iEscapeState, 0) << "actions still queued";
    busy->ClearActions();
    // The car stood exactly on the target, so moving it along x by the radius makes the distance
    // equal to it. The comparison is strict: at the radius it is refused, one unit nearer it is
    // accepted.
    busy->SetPosition(busy->m_fPosX + target->m_fRadius, busy->m_fPosY, false, 0);
    m->Update();
    EXPECT_EQ(m->m_iEscapeState, 0) << "exactly at the radius";
    busy->SetPosition(busy->m_fPosX - 1, busy->m_fPosY, false, 0);
    m->Update();
    EXPECT_EQ(m->m_iEscapeState, 1);
}

TEST_F(Mission24Play, AKidnapperGoneDoesNotHoldTheDepartureAndAVanishedVehicleSendsThemOnFoot) {
    {
        CMission24* m = Start();
        ASSERT_TRUE(m);
        Deliver();
        Run(1);
        ASSERT_EQ(m->m_iEscapeState, 1);
        // Removed between the delivery and the departure, he must neither block the boarding nor
        // count as the loss with code 2 that hurting a kidnapper brings before the vehicle is
        // there.
        TakeAway(m->m_aHouseGangsters[1]);
        EXPECT_TRUE(Board(*m));
        EXPECT_EQ(m->m_iEndCode, 0);
        EndCurrentMission();
    }
    CMission24* m = Start();
    ASSERT_TRUE(m);
    Deliver();
    Run(1);
    ASSERT_EQ(m->m_iEscapeState, 1);
    // The vehicle goes before anybody has boarded. The next tick finds the handle empty and moves
    // from state 1 straight to 3, without the drive of state 2.
    harness.World().DeleteCar(m->m_hEscapeCar.slot, false);
    Run(1);
    EXPECT_EQ(m->m_iEscapeState, 3);
    for (int32_t i = 0; i < m->m_iHouseGangsterCount; ++i) {
        EXPECT_EQ(P(m->m_aHouseGangsters[i])->m_iMode, 4);
        EXPECT_TRUE(P(m->m_aHouseGangsters[i])->m_bAlarmed);
    }
    Run(5);
    // Mode 4 on a house kidnapper means a loss with code 2 as long as no vehicle has come; once
    // they flee by the mission's own order it must not.
    EXPECT_EQ(m->m_iEndCode, 0);
}

TEST_F(Mission24Play, TheCaveGuardWarnsOnceAndASecondVisitCostsTheHostage) {
    CMission24* m = Start();
    ASSERT_TRUE(m);
    CPerson* unit = MakePerson("Policeman", kv2w::kMission24CaveCheckX, kv2w::kMission24CaveCheckY + 40);
    ASSERT_TRUE(unit);
    Run(1);
    EXPECT_EQ(m->m_iWarningCount, 1);
    EXPECT_EQ(Message(), "Mach das noch einmal, und der Entf\xfchrte stirbt!");
    // The timer is set to 150 and counted down once within the same tick.
    EXPECT_EQ(m->m_iWarningTimer, 149);

    // Saved during the warning: the timer goes on after the load.
    Run(20);
    // The slot is kept, not the person: after the load it leads to the restored policeman, while
    // the old pointer is no longer good. The 20 ticks run before the save explain the later value,
    // 149 - 20 = 129.
    CBaseObject** slot = unit->m_ppHandle;
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(5));
    EXPECT_EQ(harness.Image(), before);
    m = M();
    ASSERT_TRUE(m);
    unit = AsPerson(*slot);
    ASSERT_TRUE(unit);
    EXPECT_EQ(m->m_iWarningTimer, 129);

    // Leaving in time resets the timer, not the count.
    unit->SetPosition(600, 1800, false, 0);
    unit->ClearActions();
    Run(1);
    EXPECT_EQ(m->m_iWarningTimer, 0);
    EXPECT_EQ(m->m_iWarningCount, 1);
    // Longer than the full 150 ticks of the warning, which shows that a unit that left in time is
    // not punished later.
    Run(200);
    EXPECT_EQ(m->m_iEndCode, 0);

    unit->SetPosition(kv2w::kMission24CaveCheckX, kv2w::kMission24CaveCheckY + 40, false, 0);
    // The count is still 1 from the first visit, so the second brings code 6 in its very first
    // tick, without a new period of grace.
    Run(1);
    EXPECT_EQ(m->m_iEndCode, 6);
    EXPECT_EQ(Run(10, [&] { return Ended(false); }), 4);
    EXPECT_STREQ(m->GetFailureText(), "Die Geisel wurde get\xf6tet");
}

TEST_F(Mission24Play, TheLosses) {
    struct Case {
        const char* what;
        std::function<void(CMission24&)> set;
        int32_t code;
        int32_t ticks; // from the change to the end
        const char* text;
    };
    // Most cases take 5 ticks: one to notice the change and set the end code, then 4 of delay.
    // Code 2 waits 120 instead, which makes 121, and the countdown's own expiry ends after 4. Too
    // many deaths skip the end code altogether and end at once, so that row has code 0.
    const Case cases[] = {
        {"a house kidnapper hurt", [](CMission24& m) { P(m.m_aHouseGangsters[0])->Injure(false, false, false); }, 2,
         121, "Die Geisel wurde get\xf6tet"},
        {"a house kidnapper alarmed", [](CMission24& m) { P(m.m_aHouseGangsters[1])->m_iMode = 4; }, 2, 121,
         "Die Geisel wurde get\xf6tet"},
        {"time out", [](CMission24& m) { m.m_iCountdown = 1; }, 3, 4, "Die Geisel wurde get\xf6tet"},
        {"the vehicle at the path's end",
         [this](CMission24& m) {
             Deliver();
             // A fatal assertion leaves only this lambda, not the test; the loop would go on and
             // fail at its own checks.
             ASSERT_TRUE(Board(m));
             CCar* car = AsCar(m.m_hEscapeCar.Object());
             const SPoint16 last = m.m_pEscapePath->m_Points.back();
             car->SetPosition(last.x - 40, last.y, false, 0);
         },
         4, 5, "Gangster sind geflohen"},
        {"a kidnapper on foot at his path's end",
         [this](CMission24& m) {
             Deliver();
             Run(1);
             harness.World().DeleteCar(m.m_hEscapeCar.slot, false);
             Run(1);
             CPerson* p = P(m.m_aHouseGangsters[2]);
             // On foot each kidnapper follows a path of his own, found through the index in
             // m_iPath2. Standing 250 units from its last point is still near enough to count as
             // arrived.
             const SPoint16 last = harness.World().m_Paths[p->m_iPath2]->m_Points.back();
             p->SetPosition(last.x + 250, last.y, false, 0);
         },
         4, 5, "Gangster sind geflohen"},
        {"the cave kidnappers at escapecave",
         [](CMission24& m) {
             // State 1 with one tick left makes the next tick start the flight. He is taken out of
             // the cave before being placed, and standing at escapecave he has escaped as soon as
             // the flight is on.
             m.m_iCaveState = 1;
             m.m_iCaveEscapeTimer = 1;
             CPerson* p = P(m.m_aCaveGangsters[0]);
             p->SetInHouse(nullptr);
             p->SetPosition(float(m.m_pEscapeCave->m_iX), float(m.m_pEscapeCave->m_iY), false, 0);
         },
         5, 5, "Gangster sind geflohen"},
        {"jupp hurt", [](CMission24& m) { P(m.m_hJupp)->m_iEnergy = kFullHealth - 1; }, 6, 5,
         "Die Geisel wurde get\xf6tet"},
        {"jupp taken away", [this](CMission24& m) { TakeAway(m.m_hJupp); }, 6, 5, "Die Geisel wurde get\xf6tet"},
        {"four dead kidnappers",
         [this](CMission24& m) {
             // Taken from all three lists to show that the deaths are added up over the groups.
             // Jupp is left out, since his absence would bring code 6 by itself.
             for (const SObjectHandle* h :
                  {&m.m_aRiverGuardians[0], &m.m_aRiverGuardians[1], &m.m_aHouseGangsters[0], &m.m_aCaveGangsters[0]}) {
                 AsPerson(h->Object())->m_iScreenId = kGameScreenId;
                 harness.World().DeletePerson(h->slot, true);
             }
         },
         0, 1, "Es hat zuviele Tote gegeben"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the calls recorded in the case before, so that an earlier loss cannot be taken for
        // this one.
        harness.calls.clear();
        CMission24* m = Start();
        ASSERT_TRUE(m);
        Run(2);
        c.set(*m);
        const int ran = Run(200, [&] { return Ended(false); });
        EXPECT_TRUE(Ended(false));
        EXPECT_FALSE(Ended(true));
        if (c.code != 0)
            EXPECT_EQ(m->m_iEndCode, c.code);
        EXPECT_EQ(ran, c.ticks) << "the end's delay";
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
    }
}

TEST_F(Mission24Play, TheCaveKidnappersFleeFourMinutesAfterTheDepartureUnlessArrested) {
    CMission24* m = Start();
    ASSERT_TRUE(m);
    CPerson* police = MakePerson("Policeman", 600, 1800);
    // The arrest is reported before the vehicle comes. The mission then takes his escape path
    // away, and with m_iPath2 at -1 he is left out when the others set out.
    m->OnArrest(police->m_ppHandle, m->m_aCaveGangsters[1].slot);
    EXPECT_FALSE(P(m->m_aCaveGangsters[1])->m_bAlarmed);
    EXPECT_EQ(P(m->m_aCaveGangsters[1])->m_iPath2, -1) << "no escape path once arrested";
    EXPECT_NE(P(m->m_aCaveGangsters[0])->m_iPath2, -1);
    Deliver();
    ASSERT_TRUE(Board(*m));
    // Two ticks leave the timer at 1 and the cave in state 1; the third brings it to 0 and starts
    // the flight.
    m->m_iCaveEscapeTimer = 3;
    Run(2);
    EXPECT_EQ(m->m_iCaveState, 1);
    Run(1);
    EXPECT_EQ(m->m_iCaveState, 2);
    EXPECT_TRUE(P(m->m_aCaveGangsters[0])->m_bAlarmed);
    EXPECT_EQ(P(m->m_aCaveGangsters[0])->m_iMode, 4);
}

TEST_F(Mission24Play, TheCaveHintWaitsWhileAnF116IsInService) {
    ASSERT_TRUE(kv2w::WriteCarType(harness.Game(), kv2w::SampleVehicle("F116", 0xFD61, 0xFFFF, 2, 3.0f, -1)));
    CMission24* m = Start();
    ASSERT_TRUE(m);
    CCar* loader = MakeCar("F116", 600, 2200, 0);
    ASSERT_TRUE(loader);
    // One tick short of 9600, which is 480 seconds at 20 ticks each. The hint is therefore due on
    // the first tick run, and the other ticks show that it is put off rather than dropped: it
    // comes as soon as the F116 is gone.
    m->m_iTicks = 480 * 20 - 1;
    Run(20);
    EXPECT_FALSE(m->m_bCaveHintPlayed);
    harness.World().DeleteCar(loader->m_ppHandle, false);
    Run(1);
    EXPECT_TRUE(m->m_bCaveHintPlayed);
}

TEST(Mission24, ScoreAndTheBlockChecks) {
    struct ScoreCase {
        int32_t minutes, spent, deadKidnappers, score;
    };
    // The first row loses nothing. Forty minutes more cost 20 points, one dead kidnapper costs 20,
    // and 2060 more spent cost 10, so 206 per point. In the last row the deductions add up to far
    // more than 100, and the score stops at 0.
    for (const ScoreCase& c : {ScoreCase{30, 30000, 0, 100}, ScoreCase{70, 30000, 0, 80}, ScoreCase{20, 0, 1, 80},
                               ScoreCase{20, 30000 + 206 * 10, 0, 90}, ScoreCase{200, 50000, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min, " << c.spent << " spent");
        CMission24 m;
        m.m_iBudget = 60000;
        m.m_iMoney = 60000 - c.spent;
        m.m_iTicks = c.minutes * 1200;
        m.DeadGangsters = c.deadKidnappers;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    // Counts past the list's 8 or below 0, and a state the script does not know, fail the load.
    for (auto [count, written, state, ok] :
         {std::tuple{3, 3, 1, true}, std::tuple{8, 8, 3, true}, std::tuple{3, 9, 1, false}, std::tuple{0, -1, 0, false},
          std::tuple{2, 2, 7, false}}) {
        SCOPED_TRACE(testing::Message() << count << " " << written << " " << state);
        const std::vector<uint8_t> bytes = kv2w::Mission24BlockBytes(count, written, state);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission24 loaded;
        // Outside a world the level pieces are not there: the load answers false all the
        // same, but only a bad block fails the reader.
        loaded.Load(in);
        EXPECT_EQ(in.Failed(), !ok);
    }
    // The factory hands over ownership through the base pointer, so the test deletes the mission
    // itself. Setup is enough to set the level name; no world is needed.
    CBaseMission* made = CreateMission(24);
    ASSERT_TRUE(dynamic_cast<CMission24*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission24");
    delete made;
}

TEST_F(Mission24Play, AGuardWarningTheGameNeverHoldsIsRefused) {
    CMission24* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        const char* what;
        // A pointer to member lets one table and one loop cover both the timer and the count.
        int32_t CMission24::*field;
        int32_t value;
        bool loads;
    } cases[] = {
        {"timer at its start", &CMission24::m_iWarningTimer, 150, true},
        {"timer below 0", &CMission24::m_iWarningTimer, -1, false},
        {"timer at the int floor", &CMission24::m_iWarningTimer, INT32_MIN, false},
        {"timer past its start", &CMission24::m_iWarningTimer, 151, false},
        {"the last warning", &CMission24::m_iWarningCount, 2, true},
        {"warnings below 0", &CMission24::m_iWarningCount, -1, false},
        {"warnings at the int limit", &CMission24::m_iWarningCount, INT32_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A timer at INT32_MIN would overflow on its next decrement and a count at INT32_MAX on
        // its next increment, so the load has to refuse them. The values the game does reach, 150
        // at the start of a warning and 2 at the second visit, must still pass.
        EXPECT_EQ(kv2test::LoadsWithSaved(*m, c.field, c.value), c.loads);
    }
}

} // namespace
