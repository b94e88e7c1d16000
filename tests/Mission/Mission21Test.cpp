// Mission 21 played on its own level: a banana in a cage, the ape caught or walking out,
// the loader carrying the cage, the examination in the laboratory, "Affe2" on the rocks and
// the drifting logs, the serum, the tree of "Affe1", the win, the losses, the score and the
// savegame block.
#include "Mission/Mission21.h"
#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionServices.h"
#include "Platform/Stream.h"
#include "Skill/CageMissionSkills.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment.h"
#include "support/MissionPlay.h"
#include "support/SavedFieldLoad.h"
#include "writers/SampleMission21.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <string>

namespace {

// Plays mission 21 on a generated level and checks its rules from the start to the win or a loss.
// A test on the fixture starts the mission, pushes it by calling the OnAction handlers directly or
// by placing units, lets ticks pass with Run, and then reads the mission's own fields. LureInto
// and Carry chain the usual path: bait, ape inside, cage closed by the test, cage set down
// elsewhere. Cages are numbered from 1 to 3, apes from 0 to 2. The score and the saved block are
// checked on bare mission objects without a level.
class Mission21Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission21Types, "mission21", kv2w::Mission21Level(), true, 5); }

    // Hands back the mission that is current after the start, looked up again through M(), or null
    // when the start fails; callers assert the result before using it.
    CMission21* Start() { return harness.Start(new CMission21) ? M() : nullptr; }
    CMission21* M() const { return GetCurrentMissionAs<CMission21>(21); }
    // The index starts at 0, so 0 is "Affe1" and 1 is "Affe2", while the cage helpers count from
    // 1.
    CPerson* Ape(const CMission21& m, int i) const { return AsPerson(m.m_hMonkey[i].Object()); }
    CObject* FrontOf(const CMission21& m, int cage) const { return AsThing(m.Front(cage)); }

    // The ape walks into cage c for the banana put in by a unit, as the program does it.
    void LureInto(CMission21& m, int ape, int cage) {
        // The handler takes null for the unit, so no person has to be made just to lay the bait.
        m.OnAction105(nullptr, m.FrontSlot(cage));
        CPerson* a = Ape(m, ape);
        // Flag and action queue are set to a known state whatever the ape was doing. "Affe2", for
        // one, starts with the flag off, unlike the other two.
        a->m_bAlarmed = 1;
        a->ClearActions();
        a->SetPosition(m.Back(cage)->m_fPosX + 150, m.Back(cage)->m_fPosY + 150, false, 0);
        // Run returns the number of ticks it took and reaches its limit when the condition never
        // held, so "less than the limit" means that it happened. m_iMonkeyCage holds the cage
        // number, with 0 for no cage. A failed ASSERT here leaves only this helper; the calling
        // test goes on.
        ASSERT_LT(Run(1500, [&] { return m.m_iMonkeyCage[ape] == cage; }), 1500) << "the ape goes in";
    }
    // The loader takes the cage and sets it down at (x, y).
    void Carry(CMission21& m, int cage, float x, float y) {
        CCar* loader = MakeCar("F110", m.Front(cage)->m_fPosX, m.Front(cage)->m_fPosY + 80, 0);
        ASSERT_TRUE(loader);
        // Only the front part is named to the handler; the back part of the cage follows it.
        m.OnAction98(loader->m_ppHandle, m.FrontSlot(cage));
        // No tick runs between taking up and setting down, so loader and cage front are both moved
        // by hand. The cage is then set down at the new place, not where it was taken.
        loader->SetPosition(x, y, false, 0);
        m.Front(cage)->SetPosition(x, y, false, 0);
        m.OnAction101(loader->m_ppHandle, m.FrontSlot(cage));
    }
    // Stands 40 units beside "Affe2", wherever that ape is at the moment of the call. Null comes
    // back when the car could not be made, so the caller has to check.
    CCar* Helicopter(const CMission21& m) {
        CCar* heli = MakeCar("F203", Ape(m, 1)->m_fPosX + 40, Ape(m, 1)->m_fPosY, 0);
        if (heli)
            heli->m_iMode = 2;
        return heli;
    }
};

TEST_F(Mission21Play, StartsWithTheApesOutAndTheCagesOpen) {
    CMission21* m = Start();
    ASSERT_TRUE(m);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    // The literal is split after \xf6 because the following "d" is a hex digit and would be read
    // as part of the escape.
    EXPECT_STREQ(m->GetTitle(), "Versuchsaffen mit t\xf6"
                                "dlichem Virus entkommen aus Milit\xe4rlabor!");
    EXPECT_EQ(m->m_iMoney, 20000);
    EXPECT_EQ(m->m_iCDTrack, 7);
    EXPECT_EQ(m->m_iCageBackDX, kv2w::kMission21CageBackDX);
    EXPECT_EQ(m->m_iCageBackDY, kv2w::kMission21CageBackDY);
    EXPECT_EQ(Ape(*m, 1)->m_cContamination, 0) << "Affe2 is clean until it is seen";
    EXPECT_FALSE(Ape(*m, 1)->m_bAlarmed);
    EXPECT_TRUE(Ape(*m, 0)->m_bAlarmed && Ape(*m, 2)->m_bAlarmed);
    EXPECT_EQ(Ape(*m, 0)->m_cDrawLevel, 1);
    // Both parts of a cage answer for its flag, so front and back slot have to agree.
    for (int c = 1; c <= 3; ++c)
        EXPECT_TRUE(m->GetCageFlag(m->FrontSlot(c)) && m->GetCageFlag(m->BackSlot(c)));
    // The win needs the count of contaminated civilians at zero; a few ticks show that it is not
    // given away at the start.
    Run(3);
    EXPECT_FALSE(Ended(true)) << "the infected townspeople";
}

// Takes out one cage part, one ape and one tree in turn. Each loss alone has to stop the start,
// with one message box that names the piece in quotes.
TEST_F(Mission21Play, AMissingPieceIsSaidAndTheStartFails) {
    for (const char* name : {"Cage2B", "Affe3", "Baum5"}) {
        SCOPED_TRACE(name);
        kv2w::LevelFile level = kv2w::Mission21Level();
        // The name may belong to an object or a person, so both lists are searched; the list
        // without it stays as it is.
        std::erase_if(level.objects, [&](const kv2w::ObjectRecord& o) { return o.name == name; });
        std::erase_if(level.persons, [&](const kv2w::LevelPerson& p) { return p.record.name == name; });
        ASSERT_TRUE(harness.WriteLevel("mission21", level));
        // Boxes pile up over the rounds; without clearing, the count of one below would fail from
        // the second round on.
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission21));
        ASSERT_EQ(harness.boxes.boxes.size(), 1u);
        EXPECT_NE(harness.boxes.boxes.front().text.find(std::string("\"") + name + "\""), std::string::npos)
            << harness.boxes.boxes.front().text;
        // Needed after a failed start too, so that the next round begins without a current
        // mission.
        EndCurrentMission();
    }
}

// Closing the cage does not catch the ape by itself. The state of the cage counts at the moment
// the wait runs out, so a cage opened again in time leaves the ape free.
TEST_F(Mission21Play, AnApeIsCaughtOnlyWhenTheCageIsClosedAsItsWaitEnds) {
    for (bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "opened again" : "kept closed");
        CMission21* m = Start();
        ASSERT_TRUE(m);
        LureInto(*m, 2, 3);
        CPerson* ape = Ape(*m, 2);
        // Closed through the front slot and checked through the back: the flag belongs to the
        // whole cage, while the picture, frame 1 for closed and 0 for open, is read from the
        // front.
        m->OnAction99(nullptr, m->FrontSlot(3));
        EXPECT_EQ(FrontOf(*m, 3)->m_iFrame, 1);
        EXPECT_FALSE(m->GetCageFlag(m->BackSlot(3)));
        if (reopened) {
            // Opening works through the back slot as well, and still changes the frame of the
            // front.
            m->OnAction100(nullptr, m->BackSlot(3));
            EXPECT_EQ(FrontOf(*m, 3)->m_iFrame, 0);
        }
        // The ten-second wait after eating.
        EXPECT_LT(Run(400, [&] { return ape->m_bCaught || m->m_iMonkeyCage[2] == 0; }), 400);
        // The wait above stops on either outcome, and the checks here tell which one it was. At
        // 1200 ticks a minute ten seconds are 200 ticks, so the limit of 400 leaves as much again
        // for the eating.
        EXPECT_EQ(ape->m_bCaught != 0, !reopened);
        EXPECT_EQ(m->m_bMonkeyCaught != 0, !reopened);
        EXPECT_EQ(m->m_iMonkeyCage[2], reopened ? 0 : 3);
        EndCurrentMission();
    }
}

// Taking up an open cage puts the ape back on the ground and clears its cage number; from a closed
// one it goes along, on layer 1 like the cage itself.
TEST_F(Mission21Play, LoadingAnOpenCageLetsTheApeOutAClosedOneCarriesIt) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        CMission21* m = Start();
        ASSERT_TRUE(m);
        LureInto(*m, 2, 2);
        if (closed)
            m->OnAction99(nullptr, m->FrontSlot(2));
        CCar* loader = MakeCar("F110", 1500, 1200, 0);
        ASSERT_TRUE(loader);
        // Read before the cage is taken up, because the ape's landing point is measured from where
        // the cage stood.
        const float fx = m->Front(2)->m_fPosX, fy = m->Front(2)->m_fPosY;
        m->OnAction98(loader->m_ppHandle, m->FrontSlot(2));
        CPerson* ape = Ape(*m, 2);
        EXPECT_EQ(m->m_iMonkeyCage[2], closed ? 2 : 0);
        EXPECT_EQ(ape->m_iLayer, closed ? 1 : 0);
        EXPECT_EQ(m->Back(2)->m_iLayer, 1);
        if (!closed) {
            EXPECT_TRUE(ape->m_bAlarmed);
            EXPECT_NEAR(ape->m_fPosX, fx - 50, 30.0f) << "in front of the cage";
            EXPECT_NEAR(ape->m_fPosY, fy + 100, 30.0f);
        }
        EndCurrentMission();
    }
}

// Removes one condition at a time: first a caught ape set down outside the laboratory, then an
// empty cage set down inside it. An m_iExaminedCage of -1 means that no examination runs.
TEST_F(Mission21Play, OutsideTheLaboratoryOrEmptyNoExamination) {
    CMission21* m = Start();
    ASSERT_TRUE(m);
    LureInto(*m, 2, 1);
    m->OnAction99(nullptr, m->FrontSlot(1));
    Run(400, [&] { return Ape(*m, 2)->m_bCaught != 0; });
    Carry(*m, 1, 1800, 1300);
    EXPECT_EQ(m->m_iExaminedCage, -1);
    EXPECT_EQ(m->Back(1)->m_iLayer, 0) << "set down";
    Carry(*m, 2, kv2w::kMission21LabX, kv2w::kMission21LabY);
    EXPECT_EQ(m->m_iExaminedCage, -1) << "nobody in cage 2";
}

// One long run, because each stage needs the state left by the one before: the examination wakes
// "Affe2", the helicopter drives it to the logs, the logs bring it to land, and only its own
// delivery starts the serum countdown.
TEST_F(Mission21Play, TheExaminationTheRiverApeTheLogsAndTheSerum) {
    CMission21* m = Start();
    ASSERT_TRUE(m);
    // Affe1 in cage 1 into the laboratory: the examination, and Affe2 shows up.
    LureInto(*m, 0, 1);
    m->OnAction99(nullptr, m->FrontSlot(1));
    ASSERT_LT(Run(400, [&] { return Ape(*m, 0)->m_bCaught != 0; }), 400);
    Carry(*m, 1, kv2w::kMission21LabX, kv2w::kMission21LabY);
    EXPECT_EQ(m->m_iExaminedCage, 1);
    EXPECT_EQ(m->m_iDoctorState, 1);
    EXPECT_TRUE(m->m_bMonkey2Active);
    // "Affe2" had 0 at the start; being reported at the river is what makes it infectious.
    EXPECT_EQ(Ape(*m, 1)->m_cContamination, 2);
    EXPECT_EQ(Message(), "Einer der Affen wurde am Flussufer s\xfc"
                         "dlich der Stadt gesehen");
    // Delivering "Affe1" must not start the countdown; the same check is true further down, once
    // "Affe2" is delivered.
    EXPECT_FALSE(m->m_bSerumCountdownOn);
    // The doctor walks over, waits 2, 2000 and 20000 ms; then "without result".
    ASSERT_LT(Run(2500, [&] { return m->m_iDoctorState == 0; }), 2500);
    EXPECT_EQ(Message(), "Die Untersuchung blieb ohne Befund");
    // After the examination ape and cage are put away on layer 6, but the ape's cage number is not
    // reset to 0.
    EXPECT_FALSE(Ape(*m, 0)->m_bVisible);
    EXPECT_EQ(Ape(*m, 0)->m_iLayer, 6);
    EXPECT_EQ(m->Front(1)->m_iLayer, 6);
    EXPECT_EQ(m->m_iMonkeyCage[0], 1) << "keeps its cage";

    // A helicopter near Affe2: the first jump after 5 ticks, each later one after 40.
    CCar* heli = Helicopter(*m);
    ASSERT_TRUE(heli);
    // The scare counter begins at 35 and the ape jumps when it reaches 40, hence exactly 5 ticks.
    // Later jumps start from 0 and take the full 40.
    const int first = Run(60, [&] { return m->m_iMonkey2Stage == 2; });
    EXPECT_EQ(first, 5) << "35 to 40";
    Run(1);
    CCar* follow = heli;
    for (int stage : {3, 4}) {
        SCOPED_TRACE(stage);
        // The ape moves with each jump, so the helicopter has to be brought after it. The 30 ticks
        // that follow fall short of the 40 for a jump, so it is placed again before the next stage
        // can come.
        follow->SetPosition(Ape(*m, 1)->m_fPosX + 40, Ape(*m, 1)->m_fPosY, false, 0);
        Run(30);
        follow->SetPosition(Ape(*m, 1)->m_fPosX + 40, Ape(*m, 1)->m_fPosY, false, 0);
        EXPECT_LT(Run(60, [&] { return m->m_iMonkey2Stage == stage; }), 60);
    }
    // The logs: refused once drifting; wait at point 9 until the ape is on them.
    EXPECT_TRUE(m->CanApplySkill(GetSkillOf<CSkill_M21_LooseLogs>(), nullptr, nullptr));
    m->m_iMonkey2Stage = 3; // not on the fourth rock yet
    // Starts the drift directly, without a unit; from here on the skill is refused.
    m->OnAction103(nullptr, m->m_hLogs.slot);
    EXPECT_FALSE(m->CanApplySkill(GetSkillOf<CSkill_M21_LooseLogs>(), nullptr, nullptr));
    // A segment lasts 99 ticks, and 8 of them, 792 ticks, bring the logs to point 9. The other 50
    // are leeway.
    Run(99 * 8 + 50);
    EXPECT_EQ(m->m_iLogSegment, 9) << "the logs wait at point 9";
    // Back on the fourth rock, the ape has what it needs to board, and stage 5 follows within a
    // few ticks.
    m->m_iMonkey2Stage = 4;
    ASSERT_LT(Run(5, [&] { return m->m_iMonkey2Stage == 5; }), 5);

    // Saved while the logs drift: world and mission come back the same.
    Run(50);
    // The image is taken before saving and compared byte for byte with the one after loading, so
    // any field that is not restored shows up.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(8));
    // Loading builds a new mission object; the pointer from before must not be used any more.
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before);
    EXPECT_EQ(m->m_iMonkey2Stage, 5);
    EXPECT_TRUE(m->m_bLogsMoving);

    // Points 9 to 12 are three segments, 297 ticks, so the limit of 396 holds one segment to
    // spare. Stage 0 means that "Affe2" is an ordinary ape on land and can be lured.
    ASSERT_LT(Run(99 * 4, [&] { return m->m_iMonkey2Stage == 0; }), 99 * 4) << "off the logs at point 12";
    EXPECT_TRUE(Ape(*m, 1)->m_bAlarmed);

    // Affe2 caught and set down in the laboratory: the serum 1200 ticks on.
    LureInto(*m, 1, 3);
    m->OnAction99(nullptr, m->FrontSlot(3));
    ASSERT_LT(Run(400, [&] { return Ape(*m, 1)->m_bCaught != 0; }), 400);
    // Set down 60 units beside the first spot, which still counts as inside the laboratory.
    Carry(*m, 3, kv2w::kMission21LabX + 60, kv2w::kMission21LabY);
    EXPECT_TRUE(m->m_bSerumCountdownOn);
    // The exact tick is compared, not just a limit: 1200 ticks are one minute of play.
    EXPECT_EQ(Run(1300, [&] { return m->m_bSerumAvailable != 0; }), 1200);
    EXPECT_EQ(Message(), "Das Serum ist jetzt verf\xfcgbar!");
    EXPECT_TRUE(AsPerson(m->m_hDoctor.Object())->m_bProtected);
}

TEST_F(Mission21Play, TheTreeApeJumpsOnWhenItsTreeBurnsAndComesDownAtTheEnd) {
    CMission21* m = Start();
    ASSERT_TRUE(m);
    CPerson* ape = Ape(*m, 0);
    // Puts the ape within reach of tree 0; the next tick takes it up to height 50 and switches its
    // alarm flag off.
    ape->SetPosition(1000, 1600, false, 0);
    Run(1);
    EXPECT_EQ(m->m_iTree, 0);
    EXPECT_EQ(ape->m_iHeight, 50);
    EXPECT_FALSE(ape->m_bAlarmed);
    struct Case {
        int burning, expected;
    };
    // From tree 0: 1; burning 1 from 1 (3 back out of range) the next is 2; ...
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{2, 3}}) {
        (*m->m_hTree[c.burning])->m_iFireState = 1;
        // Fires lit in earlier rounds keep burning, so the choice shrinks: in the third round
        // trees 0, 1 and 2 are on fire and only a later one can be taken.
        Run(1);
        EXPECT_EQ(m->m_iTree, c.expected);
    }
    // A slot given to another object is no tree.
    m->m_iTreeId[4] = -5;
    // Tree 4 does not burn, but its stored id no longer matches the object in the slot. With 0, 1,
    // 2, 3 and 5 on fire nothing is left to jump to.
    m->m_iTree = 3;
    for (int i : {0, 1, 2, 3, 5})
        (*m->m_hTree[i])->m_iFireState = 1;
    Run(1);
    // Tree 0 is a real tree, so "no tree" needs a value of its own, 65535.
    EXPECT_EQ(m->m_iTree, 65535) << "no usable tree: down to the ground";
    EXPECT_EQ(ape->m_iHeight, 0);
    EXPECT_TRUE(ape->m_bAlarmed);
}

TEST_F(Mission21Play, TheWinAndTheLosses) {
    struct Case {
        const char* what;
        // A plain function pointer, which works because the lambdas in the table capture nothing;
        // what they need comes in as parameters.
        void (*make)(CMission21&, kv2test::MissionPlayTest&);
        const char* text; // null: the win
    };
    const Case cases[] = {
        {"nobody contaminated",
         [](CMission21& m, kv2test::MissionPlayTest&) { m.CurrentBiologicalContaminatedCivils = 0; }, nullptr},
        {"26 contaminated",
         [](CMission21& m, kv2test::MissionPlayTest&) {
             m.CurrentBiologicalContaminatedCivils = 20;
             m.CurrentBiologicalContaminatedTaskforce = 6;
         },
         "Es wurden zu viele Personen kontaminiert"},
        {"a dead unit", [](CMission21& m, kv2test::MissionPlayTest&) { m.DeadTaskforce = 1; },
         "Es kamen zu viele Menschen ums Leben"},
        {"Affe2 injured without serum",
         [](CMission21& m, kv2test::MissionPlayTest&) { m.OnAction65(nullptr, m.m_hMonkey[1].slot); },
         "Einer der Affen wurde verletzt"},
        {"FluchtHannes contaminated at his path end",
         [](CMission21& m, kv2test::MissionPlayTest&) {
             // The test takes the end of the path by calling the handler itself. False means that
             // the person may not go on, and the mission is lost by it.
             CBaseObject** hannes = GetGameWorld()->FindPerson("FluchtHannes");
             AsPerson(*hannes)->SetContamination(2);
             EXPECT_FALSE(m.OnPathPointReached(hannes));
         },
         "Ein Infizierter verlie\xdf das Einsatzgebiet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the calls recorded in the round before, so that its ending cannot count for this
        // one.
        harness.calls.clear();
        CMission21* m = Start();
        ASSERT_TRUE(m);
        Run(2);
        // Neither win nor loss before the change, so the ending checked below can only come from
        // the case.
        ASSERT_FALSE(Ended(true) || Ended(false));
        c.make(*m, *this);
        const bool won = c.text == nullptr;
        EXPECT_LT(Run(3, [&] { return Ended(won); }), 3);
        if (!won) {
            EXPECT_STREQ(m->GetFailureText(), c.text);
        }
        EndCurrentMission();
    }
    // With the serum an injured ape loses nothing; a clean FluchtHannes walks on.
    harness.calls.clear();
    CMission21* m = Start();
    ASSERT_TRUE(m);
    m->m_bSerumAvailable = 1;
    m->OnAction65(nullptr, m->m_hMonkey[0].slot);
    CBaseObject** hannes = harness.World().FindPerson("FluchtHannes");
    EXPECT_TRUE(m->OnPathPointReached(hannes));
    EXPECT_FALSE(m->IsFailed());
}

TEST_F(Mission21Play, DecontaminationWaitsForTheSerum) {
    CMission21* m = Start();
    ASSERT_TRUE(m);
    CPerson* doctor = MakePerson("Doctor", 1500, 1300);
    CCar* ambulance = MakeCar("F201", 1500, 1200, 0);
    ASSERT_TRUE(doctor && ambulance);
    const ActionArgs args =
        ActionArgs().Handle(ambulance->m_ppHandle).Int(1500).Int(1300).Int(0).Int(1500).Int(1300).Int(0);
    // The action is accepted even without serum. The refusal comes when it runs: a message, and
    // the action leaves the queue.
    ASSERT_TRUE(doctor->AddAction(0, kActDecontaminate, args));
    Run(2);
    EXPECT_EQ(Message(), "Es steht noch kein Serum zur Verf\xfcgung");
    EXPECT_EQ(doctor->GetActionCount(), 0);
    m->m_bSerumAvailable = 1;
    // Replaces the earlier refusal; otherwise the old text would still stand there and the last
    // check would fail.
    ShowMissionMessage("-");
    ASSERT_TRUE(doctor->AddAction(0, kActDecontaminate, args));
    Run(2);
    EXPECT_NE(Message(), "Es steht noch kein Serum zur Verf\xfcgung");
}

// A slot can be given to a new object after a deletion, so the slot alone does not prove that a
// cage or an ape is still the mission's own.
TEST_F(Mission21Play, AReusedSlotIsNoCageAndNoApe) {
    CMission21* m = Start();
    ASSERT_TRUE(m);
    CBaseObject** slot = m->FrontSlot(2);
    // The type has to be read while the cage still exists; the replacement is made from it, so it
    // looks the same and differs only as an object.
    CObjectType* type = AsThing(*slot)->GetObjectType();
    harness.World().DeleteObject(slot);
    Run(1);
    CBaseObject** other = harness.World().CreateObject(type, 100, 100);
    // Everything below depends on this: in another slot the new object would prove nothing.
    ASSERT_EQ(other, slot) << "the slot is taken again";
    m->OnAction99(nullptr, other);
    // The array counts from 0, so index 1 is cage 2. Its flag stays open because the handler does
    // not accept the new object.
    EXPECT_TRUE(m->m_bCageOpen[1]) << "no cage of the mission";
    EXPECT_EQ(AsThing(*other)->m_iFrame, 0);
    CCar* loader = MakeCar("F110", 120, 180, 0);
    m->OnAction98(loader->m_ppHandle, other);
    EXPECT_EQ((*other)->m_iLayer, 0) << "not taken up";
    m->OnAction98(loader->m_ppHandle, m->BackSlot(1));
    EXPECT_EQ(m->Back(1)->m_iLayer, 0) << "the loader takes a cage by its front";
    // An ape gone from the world loses nothing.
    CBaseObject** ape = m->m_hMonkey[0].slot;
    harness.World().DeletePerson(ape, false);
    Run(2);
    EXPECT_FALSE(m->IsFailed());
}

// Runs without the fixture: score and block need only the mission object, its money, its ticks and
// a byte buffer.
TEST(Mission21, ScoreAndTheBlock) {
    struct ScoreCase {
        int32_t minutes, spent, score;
    };
    // Time and money give up to 50 points each. 35 minutes cost 25 time points, while 30 cost
    // none; 1960 spent above 10200 takes 10 money points, one for each 196. The last case stops at
    // 0 instead of going negative.
    for (const ScoreCase& c : {ScoreCase{10, 10200, 100}, ScoreCase{30, 10200, 100}, ScoreCase{35, 10200, 75},
                               ScoreCase{10, 10200 + 196 * 10, 90}, ScoreCase{50, 30000, 0}}) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min " << c.spent);
        CMission21 m;
        m.m_iBudget = 40000;
        m.m_iMoney = 40000 - c.spent;
        m.m_iTicks = c.minutes * 1200;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    // Money from a savegame at the int32 limits: 50 time points and 0 or 50 money points.
    for (const auto& [money, score] : {std::pair{-2147483000, 50}, std::pair{INT32_MAX, 100}}) {
        CMission21 m;
        m.m_iBudget = 40000;
        // In 32 bits 40000 minus -2147483000 would be 2147523000, above the limit of 2147483647,
        // so the sum spent must not wrap round. INT32_MAX makes the sum negative, which still
        // gives no more than 50 points.
        m.m_iMoney = money;
        m.m_iTicks = 10 * 1200;
        EXPECT_EQ(m.GetScore(), score) << money;
    }
    for (bool trailer : {true, false}) {
        SCOPED_TRACE(trailer);
        const std::vector<uint8_t> bytes = kv2w::Mission21BlockBytes(5, 2, trailer);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission21 loaded;
        ASSERT_TRUE(loaded.Load(in));
        EXPECT_EQ(loaded.m_iLogSegment, 5);
        EXPECT_EQ(loaded.m_iExaminedCage, 2);
        EXPECT_EQ(loaded.m_bMonkeyCaught != 0, trailer) << "cleared without the trailer";
    }
    const std::vector<uint8_t> bytes = kv2w::Mission21BlockBytes(5, 2, true);
    // A block that breaks off 20 bytes early is refused, unlike one that lacks the whole trailer,
    // which loads with the flag cleared.
    Platform::MemorySource cut(std::vector<uint8_t>(bytes.begin(), bytes.end() - 20));
    Platform::BinaryReader in(cut);
    CMission21 loaded;
    EXPECT_FALSE(loaded.Load(in));
    CBaseMission* made = CreateMission(21);
    ASSERT_TRUE(dynamic_cast<CMission21*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission21");
    EXPECT_STREQ(made->GetVideoName(), "mi21");
    // This mission was never handed to the harness, so the test owns it and deletes it.
    delete made;
}

// Checks each range at both edges. A segment has steps 0 to 98 and the scare count runs from 0 to
// 39, because reaching 99 or 40 already moves the game on to the next segment or rock.
TEST_F(Mission21Play, ALogStepOrScareCountTheGameNeverHoldsIsRefused) {
    CMission21* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        const char* what;
        // A pointer to member lets one table serve both fields.
        int32_t CMission21::*field;
        int32_t value;
        bool loads;
    } cases[] = {
        {"last log step", &CMission21::m_iLogStep, 98, true},
        {"log step at its end", &CMission21::m_iLogStep, 99, false},
        {"log step at the int limit", &CMission21::m_iLogStep, INT32_MAX, false},
        {"log step below 0", &CMission21::m_iLogStep, -1, false},
        {"last scare", &CMission21::m_iScareCount, 39, true},
        {"scares at their end", &CMission21::m_iScareCount, 40, false},
        {"scares at the int limit", &CMission21::m_iScareCount, INT32_MAX, false},
        {"scares below 0", &CMission21::m_iScareCount, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kv2test::LoadsWithSaved(*m, c.field, c.value), c.loads);
    }
}

} // namespace
