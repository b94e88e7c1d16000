// Mission 10 played on its own level: the gas of the lorries and its exposure, the attack
// and the opening of the second lorry, the president's walk into the parliament, the
// skill vetoes, the losses, the score and the savegame block with its trailer.
#include "Mission/Mission10.h"
#include "Action/Action.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Audio.h"
#include "Platform/Stream.h"
#include "Skill/MoveSkills.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillRegistry.h"
#include "Skill/VehicleSkills.h"
#include "Sound/Sample.h"
#include "Sound/SoundManager.h"
#include "Sound/WaveCache.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Emitter.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/Path.h"
#include "World/VObject.h"
#include "support/AudioSupport.h"
#include "support/MissionPlay.h"
#include "writers/SampleMission10.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

// Runs the mission tick by tick on a written level and checks its state after chosen steps. Start
// hands a new mission to the harness and has to succeed before M(), Lorry or Gas give anything
// useful. The tests then either play an event out with Run, which returns the ticks it needed or
// its limit on a timeout, or call the mission's hooks directly. Lorries, persons and gas sources
// are reached through slots held by the mission, so a mission pointer taken before a load has to
// be fetched again with M(). Twenty ticks make one second.
class Mission10Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission10Types, "mission10", kv2w::Mission10Level(), true, 10); }

    // Returns the running mission looked up again through M(), not the pointer handed over, so a
    // failed start gives null and the tests must assert on it before going on.
    CMission10* Start() { return harness.Start(new CMission10) ? M() : nullptr; }
    CMission10* M() const { return GetCurrentMissionAs<CMission10>(10); }
    // A null slot is turned into a null object before the cast. Most callers use the result
    // without a check, so they rely on the person still being in the world.
    static CPerson* P(CBaseObject** slot) { return AsPerson(slot ? *slot : nullptr); }
    // Dereferences the slot unchecked, so it may be used only while that lorry is in the level.
    // The index counts from 0: lorry 2 is index 1.
    static CCar* Lorry(const CMission10& m, int l) { return AsCar(*m.m_pLorry[l]); }
    // The emitter stays owned by the gas source object and the pointer is borrowed. It is null
    // when the slot is missing or the source has no emitter, and it must not be kept across a
    // load.
    static CEmitter* Gas(const CMission10& m, int l) {
        CObject* source = AsThing(m.m_pGasSource[l] ? *m.m_pGasSource[l] : nullptr);
        return source ? source->m_pEmitter.get() : nullptr;
    }
    // A firefighter in a protective suit beside a lorry switches its gas off with the skill.
    bool SwitchGasOff(CMission10& m, int l) {
        // The unit is made 90 beside the lorry and protected before the skill is applied, because
        // the gas may still be flowing there and would add to the exposure of an unprotected
        // person.
        const CCar* lorry = Lorry(m, l);
        CPerson* unit = MakePerson("Firefighter", lorry->m_fPosX, lorry->m_fPosY + 90);
        unit->m_bProtected = 1;
        const CSkill* skill = GetSkillOf<CSkill_M10_SwitchGas>();
        // A unit that lacks the skill and a skill that refuses the lorry both end as false, so the
        // caller's assertion covers the set-up as well as the result.
        if (!unit->HasSkill(skill) || !skill->Apply(m.m_pLorry[l], unit->m_ppHandle))
            return false;
        // Run gives back its limit when the condition was not met in time, so a value below 1200
        // means the gas went off within one minute of play.
        return Run(1200, [&] { return !m.m_bGasOn[l]; }) < 1200;
    }
    // A person leaves the world as a lead away takes it (not dead).
    void TakeAway(CBaseObject** slot) {
        if (CPerson* p = P(slot)) {
            p->m_iScreenId = kGameScreenId;
            // The second argument tells a removal from a death: false here, true where the loss
            // cases below want the person counted as dead.
            harness.World().DeletePerson(slot, false);
        }
    }
    // Living particles do not survive a load by design: they go before a save whose
    // image is compared.
    void DropParticles() {
        // Goes through the object slots up to the high-water mark, which may contain empty ones,
        // hence the null test. The emitters themselves stay in place; just their counts of live
        // and emitted particles go to zero.
        auto& objects = harness.World().Objects();
        for (int32_t i = 0; i < objects.GetHighWater(); ++i)
            if (CObject* o = AsThing(objects.At(i)); o && o->m_pEmitter)
                o->m_pEmitter->m_iLive = o->m_pEmitter->m_iEmitted = 0;
    }
    static void PutInto(CBaseObject* o, float x, float y) {
        // Clearing the actions after the move keeps a person from walking on with an order given
        // before it, so the distance set by the test holds for the next tick.
        o->SetPosition(x, y, false, 0);
        o->ClearActions();
    }
};

TEST_F(Mission10Play, StartsWithTheTwoInTheLorryAndTheFirstGasFlowing) {
    CMission10* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    // The umlaut is written as the single byte e4, so the comparison is made on bytes and does not
    // depend on the encoding of the source text.
    EXPECT_STREQ(m->GetTitle(), "Giftgasanschlag bei Staatsbesuch des Pr\xe4sidenten!");
    EXPECT_STREQ(m->GetVideoName(), "mi10");
    EXPECT_EQ(m->m_iCDTrack, 6);
    EXPECT_EQ(m->m_iMoney, 20000);
    for (int l = 0; l < 2; ++l)
        EXPECT_TRUE(m->IsLorryValid(l));
    EXPECT_TRUE(m->IsPresidentValid());
    EXPECT_STREQ(P(m->m_pPresident)->m_pText.c_str(), "Pr\xe4sident");
    // The first two terrorists are passengers: layer 1 and a link id equal to the id of lorry 2.
    // The third is on foot and is checked apart from them.
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(P(m->m_pTerrorist[t])->m_iLayer, 1) << "in lorry 2";
        EXPECT_EQ(P(m->m_pTerrorist[t])->m_iLinkId, m->m_iLorryId[1]);
    }
    const CPerson* third = P(m->m_pTerrorist[2]);
    EXPECT_EQ(third->GetActionNumber(), kActWait) << "he stands 15 s";
    EXPECT_TRUE(m->m_bGasOn[0]);
    EXPECT_FALSE(m->m_bGasOn[1]);
    ASSERT_TRUE(Gas(*m, 0) && Gas(*m, 1));
    // Off and hold are separate states. Gas 1 has neither and flows; gas 2 is merely held, so it
    // can still be released when its lorry is open.
    EXPECT_FALSE(Gas(*m, 0)->m_bOff);
    EXPECT_FALSE(Gas(*m, 0)->m_bHold);
    EXPECT_TRUE(Gas(*m, 1)->m_bHold) << "paused until the lorry stands open";
    EXPECT_FALSE((*m->m_pPlane)->m_bVisible);
    // The gas of lorry 2 cannot be switched off before the attack, since it is not on yet.
    EXPECT_TRUE(m->CanSwitchGas1());
    EXPECT_FALSE(m->CanSwitchGas2());
    Run(20);
    EXPECT_FALSE(harness.Mission()->m_bFinished);
}

TEST_F(Mission10Play, AMissingLevelObjectIsSaidAndTheStartGoesOn) {
    struct Case {
        const char* name;
        const char* message;
    };
    // Each case names one record to leave out and the message expected for it. The names belong to
    // different kinds of record, and the message says which kind was looked for.
    for (const Case& c :
         {Case{"Terroristen2", "Can't find car \"Terroristen2\""},
          Case{"Pr\xe4siZiel", "Can't find scenery \"Pr\xe4siZiel\""},
          Case{"Parlament", "Can't find house \"Parlament\""}, Case{"Plane", "Can't find object \"Plane\""},
          Case{"Gas2", "Can't find object of type \"Gas2\""}, Case{"Terrorist3", "Can't find person \"Terrorist3\""}}) {
        SCOPED_TRACE(c.name);
        kv2w::LevelFile level = kv2w::Mission10Level();
        // The name may sit in one of five record lists, so it is erased from all of them; lists
        // without it stay as they were.
        std::erase_if(level.objects, [&](const kv2w::ObjectRecord& o) { return o.name == c.name; });
        std::erase_if(level.houses, [&](const kv2w::HouseRecord& h) { return h.name == c.name; });
        std::erase_if(level.vobjects, [&](const kv2w::VObjectRecord& v) { return v.name == c.name; });
        std::erase_if(level.cars, [&](const kv2w::CarRecord& r) { return r.name == c.name; });
        std::erase_if(level.persons, [&](const kv2w::LevelPerson& p) { return p.record.name == c.name; });
        // The type lists are worked out again from the reduced level, so that they fit the records
        // that are left.
        level.types = kv2w::TypeListsOf(level);
        ASSERT_TRUE(harness.WriteLevel("mission10", level));
        // Boxes left from the pass before would spoil the count below, which asks for exactly one
        // message per missing piece.
        harness.boxes.boxes.clear();
        harness.calls.clear();
        CMission10* m = Start();
        ASSERT_TRUE(m) << "the start goes on";
        ASSERT_EQ(harness.boxes.boxes.size(), 1u);
        EXPECT_NE(harness.boxes.boxes.front().text.find(c.message), std::string::npos)
            << harness.boxes.boxes.front().text;
        // Every rule runs on what is there.
        CPerson* unit = MakePerson("Policeman", kv2w::kMission10TargetX, kv2w::kMission10TargetY);
        // The hooks are called directly, since with a piece missing the play might not reach them.
        // Their results are ignored: the calls have to come back and leave a state that can be
        // saved.
        m->StartAttack();
        m->OnObjectUsed(unit->m_ppHandle, m->m_pLorry[1]);
        m->OnAction41(m->m_pParliament, m->m_pPresident);
        m->CanApplySkill(GetSkillOf<CSkill_LoadUp>(), unit->m_ppHandle, m->m_pLorry[1]);
        Run(3);
        DropParticles();
        // The image is taken after the particles are dropped and compared after the load, so a
        // missing piece must survive the savegame unchanged as well.
        const std::vector<uint8_t> before = harness.Image();
        ASSERT_TRUE(harness.SaveAndLoad(2));
        EXPECT_EQ(harness.Image(), before);
        // The running mission is ended here because the next pass writes the same level again and
        // starts a new one.
        EndCurrentMission();
    }
}

TEST_F(Mission10Play, AFlowingLorryContaminatesWithin512) {
    CMission10* m = Start();
    ASSERT_TRUE(m);
    const CCar* lorry = Lorry(*m, 0);
    const float x = lorry->m_fPosX, y = lorry->m_fPosY;
    // One person per row, perTick being the exposure after one tick. At 256 half the range is
    // left: 0.5² × 500 = 125. At 128 it is 0.75² × 500 = 281.25, cut to 281. The protected person
    // at 200 would take 185 and the one on layer 1 at 300 would take 85, but both must stay at 0.
    struct Case {
        const char* what;
        float dx;
        bool protect;
        int32_t layer;
        int32_t perTick;
    };
    // 500 × ((512 − d) / 512)², truncated.
    const Case cases[] = {{"at 256", 256, false, 0, 125}, {"at 128", -128, false, 0, 281},
                          {"at 512", 512, false, 0, 0},   {"at 600", -600, false, 0, 0},
                          {"protected", 200, true, 0, 0}, {"in a vehicle", 300, false, 1, 0}};
    std::vector<CPerson*> persons;
    for (const Case& c : cases) {
        // Made 400 away from the lorry's line and then set exactly on it, so that the distance is
        // dx alone.
        CPerson* p = MakePerson("Firefighter", x + c.dx, y + 400);
        ASSERT_TRUE(p);
        PutInto(p, x + c.dx, y);
        p->m_bProtected = c.protect ? 1 : 0;
        // Layer 1 is set by hand and is enough to count as sitting in a vehicle; no car is needed
        // for this case.
        p->m_iLayer = c.layer;
        persons.push_back(p);
    }
    // A single tick, so that the exposure read below is still the amount of one tick and not a
    // sum.
    Run(1);
    for (size_t i = 0; i < persons.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(persons[i]->m_iExposure, cases[i].perTick);
    }
    // At 125 a tick, 10000 is reached after 80 ticks. One has already run above, so 79 remain. The
    // limit of 100 leaves room to tell a late result from a timeout.
    EXPECT_EQ(Run(100, [&] { return persons[0]->m_cContamination == 3; }), 79) << "contaminated after 80 ticks";
    EXPECT_EQ(persons[0]->m_iExposure, 10000);
    // At 281 a tick the person at 128 passes 10000 on the 36th tick (35 × 281 = 9835, 36 × 281 =
    // 10116), so by now both unprotected persons in range are counted.
    EXPECT_EQ(m->CurrentChemicalChemicalContaminatedTaskforce, 2) << "the one at 128 went first";
    EXPECT_EQ(persons[5]->m_cContamination, 0);

    ASSERT_TRUE(SwitchGasOff(*m, 0));
    EXPECT_TRUE(Gas(*m, 0)->m_bOff);
    EXPECT_EQ(Gas(*m, 0)->m_iCapacity, 0);
    EXPECT_FALSE(m->CanSwitchGas1()) << "it cannot be switched on again";
    // This person stood at 512, where the gas ends. Moved to 100 he would take 323 a tick if it
    // still flowed, so an unchanged value after five ticks shows that the lorry has stopped.
    const int32_t exposure = persons[2]->m_iExposure;
    persons[2]->SetPosition(x + 100, y, false, 0);
    Run(5);
    EXPECT_EQ(persons[2]->m_iExposure, exposure) << "no gas once it is off";
}

// Plays the whole way to the win in order. The steps build on each other: the attack has to start
// before gas 2 can be switched off, and the win is withheld until the president is inside.
TEST_F(Mission10Play, TheWinGasOffAttackReleasedTerroristsCaughtPresidentInTheParliament) {
    CMission10* m = Start();
    ASSERT_TRUE(m);
    ASSERT_TRUE(SwitchGasOff(*m, 0));

    // A unit in front of the parliament, the president still far away: the attack starts.
    CPerson* police = MakePerson("Policeman", kv2w::kMission10TargetX, kv2w::kMission10TargetY);
    // One tick is enough: the mission notices the unit at the target and starts the attack, the
    // opening and the second gas together.
    Run(1);
    ASSERT_TRUE(m->m_bAttackStarted);
    EXPECT_TRUE(m->m_bGasOn[1]);
    EXPECT_TRUE(m->m_bLorryOpening);
    // The type pointer is read before the load and compared again after it, so the test relies on
    // car types outliving the reload of the world.
    const CCarType* type = Lorry(*m, 1)->GetCarType();
    EXPECT_EQ(Lorry(*m, 1)->m_pActAnim, type->m_pOpening);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(P(m->m_pTerrorist[t])->m_iLayer, 0) << "out of the lorry";
        EXPECT_TRUE(P(m->m_pTerrorist[t])->m_bAlarmed) << "on his second path";
    }
    // Saved while the lorry opens: it still opens after the load.
    DropParticles();
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(6));
    EXPECT_EQ(harness.Image(), before);
    // The mission is fetched again, since the pointer from before the load must not be used any
    // more.
    m = M();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->m_bLorryOpening);
    EXPECT_LT(Run(200, [&] { return !m->m_bLorryOpening; }), 200);
    EXPECT_EQ(Lorry(*m, 1)->m_pActAnim, type->m_pOpen);
    // The end of the opening shows the plane and releases the held gas. Hold is cleared while off
    // stays false, which is what flowing gas looks like.
    EXPECT_TRUE((*m->m_pPlane)->m_bVisible);
    EXPECT_FALSE(Gas(*m, 1)->m_bOff);
    EXPECT_FALSE(Gas(*m, 1)->m_bHold);
    // The police catch the three before they are away.
    for (CBaseObject** t : m->m_pTerrorist)
        TakeAway(t);
    ASSERT_TRUE(SwitchGasOff(*m, 1));
    Run(2);
    // Both gases are off and the terrorists are gone, so the president is what still holds back
    // the win. The next check makes sure that terrorists taken away do not count as escaped.
    EXPECT_FALSE(Ended(true)) << "the president is not in the parliament yet";
    ASSERT_FALSE(Ended(false)) << m->GetFailureText();

    CPerson* president = P(m->m_pPresident);
    // Set 100 from the target, he is near enough for the next tick to start his walk. From there
    // the mission leads him in by itself.
    PutInto(president, kv2w::kMission10TargetX + 100, kv2w::kMission10TargetY);
    Run(1);
    EXPECT_TRUE(m->m_bPresidentWalking);
    // Waits in two stages, first for the president to be safe and then for the win, so that a
    // failure shows which half did not happen.
    EXPECT_LT(Run(1500, [&] { return m->m_bPresidentSafe != 0; }), 1500);
    EXPECT_LT(Run(1500, [&] { return Ended(true); }), 1500);
    EXPECT_FALSE(Ended(false)) << m->GetFailureText();
    (void)police;
}

TEST_F(Mission10Play, TheLosses) {
    struct Case {
        const char* what;
        // Each case carries its own action, run on a freshly started mission. The loss text is
        // then compared, so losing for a different reason fails the case too.
        std::function<void(CMission10&)> set;
        const char* text;
    };
    // Deletes a new policeman as dead. The x position is a parameter so that two of them can be
    // made apart from each other.
    auto killUnit = [this](float x) {
        CPerson* p = MakePerson("Policeman", x, 2300);
        p->m_iScreenId = kGameScreenId;
        harness.World().DeletePerson(p->m_ppHandle, true);
    };
    // In the case of the two dead units the text is split into two literals after the umlaut. A
    // hex escape takes in all hex digits that follow, and the f of the next syllable is one, so
    // joining the halves would change the byte.
    const Case cases[] = {
        {"lorry destroyed", [this](CMission10& m) { harness.World().DeleteCar(m.m_pLorry[1], true); },
         "Einer der LKWs wurde zerst\xf6rt"},
        {"president hurt", [](CMission10& m) { P(m.m_pPresident)->Injure(false, false, false); },
         "Der Pr\xe4sident wurde verletzt"},
        {"president contaminated", [](CMission10& m) { P(m.m_pPresident)->SetContamination(3); },
         "Der Pr\xe4sident wurde verletzt"},
        {"president lost", [this](CMission10& m) { TakeAway(m.m_pPresident); }, "Der Pr\xe4sident wurde verletzt"},
        {"dead civilian",
         [this](CMission10&) {
             // The civilian role is passed so that the death is counted among the civilians, where
             // one is enough to lose; a single dead unit is not.
             CPerson* p = MakePerson("Civil - Man1", 900, 2300, kRoleCivilian);
             p->m_iScreenId = kGameScreenId;
             harness.World().DeletePerson(p->m_ppHandle, true);
         },
         "Es gab Todesopfer unter den Zivilisten"},
        {"two dead units",
         [&](CMission10&) {
             killUnit(700);
             killUnit(800);
         },
         "Es sind zuviele Einsatzkr\xe4"
         "fte ums Leben gekommen"},
        {"a terrorist at his path's end",
         [this](CMission10& m) {
             // Terrorist3 at the last point of his way: reaching it is the end.
             CPerson* t = P(m.m_pTerrorist[2]);
             // The person's path number indexes the world's paths. He is put 30 beyond the last
             // point in both directions with that point as his next, so he still has to walk to
             // it. PutInto also drops his opening wait of 15 s.
             const CPath* way = harness.World().m_Paths[t->m_iPath];
             PutInto(t, way->m_Points.back().x + 30, way->m_Points.back().y + 30);
             t->m_iPathPoint = int32_t(way->m_Points.size()) - 1;
             t->m_iPathState = 1;
         },
         "Einer der Terroristen ist entkommen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied so that each case begins without the calls recorded by the one before.
        harness.calls.clear();
        CMission10* m = Start();
        ASSERT_TRUE(m);
        Run(2);
        c.set(*m);
        // Thirty seconds of play as the upper bound: some losses show at once, while the escaping
        // terrorist has to walk first.
        EXPECT_LT(Run(600, [&] { return Ended(false); }), 600);
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
    }
    harness.calls.clear();
    CMission10* m = Start();
    ASSERT_TRUE(m);
    killUnit(700);
    Run(5);
    EXPECT_FALSE(Ended(false)) << "one dead unit does not lose";
    EXPECT_EQ(m->GetScore(), 80) << "but costs 20 points";
}

// Asks the mission directly whether a skill may be used on a target. Some questions change the
// mission, so the order of the lines matters, and since no tick runs in between, a change of
// answer comes from the calls alone.
TEST_F(Mission10Play, TheSkillVetoes) {
    CMission10* m = Start();
    ASSERT_TRUE(m);
    CCar* loader = MakeCar("F110", 700, 1900, 4);
    CCar* carrier = MakeCar("F301", 900, 1900, 4);
    CSkill* load = GetSkillOf<CSkill_LoadUp>();
    CSkill* back = GetSkillOf<CSkill_ReturnToBase>();
    CBaseObject** unit = loader->m_ppHandle;

    EXPECT_FALSE(m->CanApplySkill(load, unit, m->m_pLorry[0])) << "lorry 1 while its gas flows";
    // Reports the lorry as used, which switches its gas off without a firefighter or any walking.
    m->OnObjectUsed(nullptr, m->m_pLorry[0]);
    EXPECT_TRUE(m->CanApplySkill(load, unit, m->m_pLorry[0])) << "lorry 1 once its gas is off";
    EXPECT_FALSE(m->CanApplySkill(load, unit, m->m_pLorry[1])) << "lorry 2 before the attack";
    EXPECT_TRUE(m->m_bAttackStarted) << "the attempt starts the attack";
    EXPECT_FALSE(m->CanApplySkill(load, unit, m->m_pLorry[1])) << "lorry 2 while its gas flows";
    // No tick has passed since the attack began, so lorry 2 is still opening. The answer turns on
    // its gas alone, not on the open doors.
    m->OnObjectUsed(nullptr, m->m_pLorry[1]);
    EXPECT_TRUE(m->CanApplySkill(load, unit, m->m_pLorry[1]));

    CPerson* president = P(m->m_pPresident);
    // The refusal concerns the car with the president in it. The empty one next to it may still
    // drive home.
    president->AttachTo(carrier->m_ppHandle, true);
    EXPECT_FALSE(m->CanApplySkill(back, carrier->m_ppHandle, nullptr)) << "the car carrying the president";
    EXPECT_TRUE(m->CanApplySkill(back, loader->m_ppHandle, nullptr));

    EXPECT_FALSE(m->m_bAttackerHintDone);
    EXPECT_TRUE(m->CanApplySkill(GetSkillOf<CSkill_CatchGangster>(), unit, m->m_pTerrorist[2]));
    EXPECT_TRUE(m->m_bAttackerHintDone) << "an arrest keeps the attacker hint from playing";
    // The mission lays no veto on catching the president, so the skill is let through for him as
    // well.
    EXPECT_TRUE(m->CanApplySkill(GetSkillOf<CSkill_CatchCivilian>(), unit, m->m_pPresident));

    // Only firefighters of the player get the gas skill.
    const CSkill* gas = GetSkillOf<CSkill_M10_SwitchGas>();
    EXPECT_TRUE(MakePerson("Firefighter", 700, 2100)->HasSkill(gas));
    EXPECT_FALSE(MakePerson("Policeman", 760, 2100)->HasSkill(gas));
}

// Calls the entering hook directly, first with a terrorist, who must have no effect, and then with
// the president, who is taken out of the world and marked safe.
TEST_F(Mission10Play, ThePresidentEnteringTheParliamentIsRemovedAndSafe) {
    CMission10* m = Start();
    ASSERT_TRUE(m);
    m->OnAction41(m->m_pParliament, m->m_pTerrorist[2]);
    EXPECT_TRUE(m->IsPresidentValid()) << "only the president";
    m->OnAction41(m->m_pParliament, m->m_pPresident);
    EXPECT_FALSE(m->IsPresidentValid());
    EXPECT_TRUE(m->m_bPresidentSafe);
    EXPECT_EQ(m->DeadCivils, 0) << "removed, not dead";
    Run(3);
    EXPECT_FALSE(Ended(false));
    // False stops the person at this point and notes the escape. For a slot that is no terrorist's
    // the answer is true and the path goes on.
    EXPECT_FALSE(m->OnPathPointReached(m->m_pTerrorist[1]));
    EXPECT_TRUE(m->m_bTerroristEscaped[1]);
    EXPECT_TRUE(m->OnPathPointReached(m->m_pPresident)) << "anybody else walks on";
}

TEST_F(Mission10Play, GasSwitchedOffWhileTheLorryOpensStaysOff) {
    CMission10* m = Start();
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->CanApplySkill(GetSkillOf<CSkill_LoadUp>(), nullptr, m->m_pLorry[1])) << "starts the attack";
    ASSERT_TRUE(m->m_bLorryOpening);
    // The gas goes off before the doors are open. The end of the opening, which elsewhere releases
    // the held gas, must then leave it off while still showing the plane.
    m->OnObjectUsed(nullptr, m->m_pLorry[1]);
    EXPECT_LT(Run(200, [&] { return !m->m_bLorryOpening; }), 200);
    EXPECT_TRUE((*m->m_pPlane)->m_bVisible);
    EXPECT_TRUE(Gas(*m, 1)->m_bOff) << "no gas cloud from a lorry whose gas is off";
}

// These paths serve twice: the set-up writes a wave file under each, and the count matches them
// against the end of a loaded wave's name.
constexpr const char* kGuestHint = "audio/voice/hints/M10_Staatsgast1.wav";
constexpr const char* kAttackerHint = "audio/voice/hints/M10_Attentaeter1.wav";
constexpr const char* kGasHint = "audio/voice/hints/M10_Gas1.wav";

// The same level with a sound manager on the loopback device, so that the voices played
// can be counted.
class Mission10Voices : public Mission10Play {
protected:
    void SetUp() override {
        Mission10Play::SetUp();
        // A fatal failure or a skip in the base set-up returns from that function alone, so it has
        // to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* file : {kGuestHint, kAttackerHint, kGasHint})
            ASSERT_TRUE(kv2w::WriteGameFile(file, kv2w::ToneWaveBytes(440.0, 50)));
        ASSERT_TRUE(Platform::AudioOpenLoopback(kv2test::kLoopbackRate));
        // Set once the device is open, so that the tear-down closes it only if this set-up opened
        // it, even when a later step fails.
        m_bAudio = true;
        sound = std::make_unique<CSoundManager>();
        ASSERT_TRUE(sound->Init(16, 1, 22050));
        // The global pointer borrows the manager, which the fixture owns, and is set last, after
        // Init has succeeded.
        g_pSoundManager = sound.get();
    }
    void TearDown() override {
        // The mission goes first, while the sound manager still exists. Then the global is cleared
        // before the manager is destroyed, and the device closes last, after its user is gone.
        Mission10Play::TearDown();
        g_pSoundManager = nullptr;
        sound.reset();
        if (m_bAudio)
            Platform::AudioClose();
    }
    // The plays of a file: its samples but the sound table's template.
    int Played(const char* file) const {
        // Walks the manager's linked samples and skips those also found in its cache table, since
        // a template there is loaded but not played. The tests compare counts before and after,
        // because earlier plays may still be linked.
        int n = 0;
        for (const CSample* s = sound->m_pFirstSample; s; s = s->m_pNext)
            if (s->m_pWave && s->m_pWave->name.ends_with(file) &&
                std::find(std::begin(sound->m_apCache), std::end(sound->m_apCache), s) == std::end(sound->m_apCache))
                ++n;
        return n;
    }
    // Ticks on to the tick of a hint.
    void RunTo(CMission10& m, int32_t tick) {
        // Sets the clock two short and plays two ticks, so that 6000 is reached from 5998 by
        // normal ticking. The ticks in between are skipped, and with them any hint due there.
        m.m_iTicks = tick - 2;
        Run(2);
    }

    std::unique_ptr<CSoundManager> sound;
    bool m_bAudio = false;
};

// Two police bring the hint, three do not. The first of them is put on layer 1, so the run with
// three also shows that a policeman in a vehicle counts.
TEST_F(Mission10Voices, TheStateGuestHintAtTick6000WithFewerThanThreePolice) {
    for (int police : {2, 3}) {
        SCOPED_TRACE(testing::Message() << police << " police");
        CMission10* m = Start();
        ASSERT_TRUE(m);
        for (int i = 0; i < police; ++i)
            MakePerson("Policeman", 600 + 60 * i, 2200)->m_iLayer = i == 0 ? 1 : 0;
        // Both passes share one sound manager, so the plays are taken as a difference.
        const int before = Played(kGuestHint);
        RunTo(*m, 6000);
        EXPECT_EQ(Played(kGuestHint) - before, police < 3 ? 1 : 0);
        EndCurrentMission();
    }
}

TEST_F(Mission10Voices, TheAttackerAndGasHintsAtTheirTicks) {
    CMission10* m = Start();
    ASSERT_TRUE(m);
    // Tick 2400 is two minutes and 12000 ten. The jump between them passes over the guest hint at
    // 6000.
    RunTo(*m, 2400);
    EXPECT_EQ(Played(kAttackerHint), 1);
    EXPECT_TRUE(m->m_bAttackerHintDone);
    RunTo(*m, 12000);
    EXPECT_EQ(Played(kGasHint), 1) << "the gas of lorry 1 still flows at 600 s";
    EndCurrentMission();

    m = Start();
    ASSERT_TRUE(m);
    // Asking for the arrest is enough to mark the hint as done, even with no unit given.
    m->CanApplySkill(GetSkillOf<CSkill_CatchGangster>(), nullptr, m->m_pTerrorist[2]);
    const int attacker = Played(kAttackerHint);
    RunTo(*m, 2400);
    EXPECT_EQ(Played(kAttackerHint), attacker) << "an arrest under way keeps the hint back";
    m->OnObjectUsed(nullptr, m->m_pLorry[0]);
    const int gas = Played(kGasHint);
    RunTo(*m, 12000);
    EXPECT_EQ(Played(kGasHint), gas) << "no gas hint once it is off";
}

// Uses a bare mission without a world, since the score and the savegame block need nothing but its
// own fields.
TEST(Mission10, ScoreAndTheTrailer) {
    struct ScoreCase {
        int32_t minutes, spent, dead, destroyed, score;
    };
    // Spending up to 13950 and playing up to 25 minutes cost nothing; five minutes more cost 10.
    // In the fourth row the dead unit takes 20, and the destroyed vehicle and the 1210 overspent
    // take 25 together, leaving 55. The last row shows that the score stops at 0.
    for (const ScoreCase& c :
         {ScoreCase{20, 13950, 0, 0, 100}, ScoreCase{25, 0, 0, 0, 100}, ScoreCase{30, 13950, 0, 0, 90},
          ScoreCase{20, 13950 + 121 * 10, 1, 1, 55}, ScoreCase{60, 30000, 2, 2, 0}}) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min, " << c.spent << " spent");
        CMission10 m;
        m.m_iBudget = 40000;
        // The score sees spending as budget minus money, so the case sets both. Minutes become
        // ticks at 1200 each.
        m.m_iMoney = 40000 - c.spent;
        m.m_iTicks = c.minutes * 1200;
        m.DeadTaskforce = c.dead;
        m.DestroyedApplicationVehicles = c.destroyed;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    // Without the trailer the opening goes on when the attack has started (the lorry is
    // not there to be open); a cut trailer fails the load.
    for (auto [attack, opening, trailer, expected] :
         {std::tuple{true, false, true, 0}, std::tuple{true, true, true, 1}, std::tuple{true, false, false, 1},
          std::tuple{false, false, false, 0}}) {
        SCOPED_TRACE(testing::Message() << attack << " " << opening << " " << trailer);
        const std::vector<uint8_t> bytes = kv2w::Mission10BlockBytes(attack, opening, trailer);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission10 loaded;
        ASSERT_TRUE(loaded.Load(in));
        EXPECT_EQ(loaded.m_bLorryOpening, expected);
        // The hint flag is stored in the trailer alone, so a block without one loads with the hint
        // not yet done.
        EXPECT_EQ(loaded.m_bAttackerHintDone, trailer ? 1 : 0);
    }
    // One byte short is a trailer that was begun and not finished, which is an error, unlike a
    // block that ends before it.
    std::vector<uint8_t> cut = kv2w::Mission10BlockBytes(true, true, true);
    cut.pop_back();
    Platform::MemorySource source(cut);
    Platform::BinaryReader in(source);
    CMission10 loaded;
    EXPECT_FALSE(loaded.Load(in));
    // The factory hands over ownership, hence the delete at the end. The level name is asked for
    // after Setup.
    CBaseMission* made = CreateMission(10);
    ASSERT_TRUE(dynamic_cast<CMission10*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission10");
    delete made;
}

} // namespace
