// Mission 3 played on its own levels: the paramedics' evacuation of the two hospitals, the
// timed voices, the impact on either side with its zones, wrecks and dead, the crater level
// exchanged with the units kept, the crater's dust, the win and the losses, the score and
// the savegame block.
#include "Mission/Mission03.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Screens/MissionControl/BriefingPanel.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/SkillRegistry.h"
#include "Skill/WreckMissionSkills.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/Emitter.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "support/MissionPlay.h"
#include "writers/SampleMission03.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Plays CMission03 in the harness's world, started from level files that the fixture writes first.
// A test starts the mission, sets the side or the patient counts where it needs them, moves the
// tick counter to just before an event and runs a tick or more. It then compares the mission's
// counters, handles and end state with the voices, messages and calls recorded on the way. The
// impact exchanges the level, so people and cars that may vanish are watched through their handle
// slots, and a load makes it necessary to fetch the mission again. The last test needs no running
// mission: it checks the score, the saved block and the factory on bare objects.
constexpr const char* kSkyNE = "audio/voice/hints/M03_HimmelNO.wav";
constexpr const char* kSkySW = "audio/voice/hints/M03_HimmelSW.wav";
constexpr const char* kDustVoice = "audio/voice/messages/StaubHubschrauber1.wav";
// The order matters, as the tests pick voices by index and SetUp hands over indices 0 to 7 one by
// one. A voice added here is not counted until SetUp names it too.
constexpr const char* kVoices[] = {"audio/voice/hints/zeit1.wav",
                                   "audio/voice/hints/zeitlich1.wav",
                                   "audio/voice/hints/M03_Krankenhaeuser1.wav",
                                   kSkyNE,
                                   kSkySW,
                                   "audio/voice/hints/M03_Meteorit.wav",
                                   "audio/voice/hints/MediHilfe1.wav",
                                   kDustVoice};

// A zone keeps its x values at indices 0 and 2 and its y values at 1 and 3. The centre is cut to a
// whole number: 100 and 205 give 152.
int CentreX(const int16_t (&b)[4]) { return (b[0] + b[2]) / 2; }
int CentreY(const int16_t (&b)[4]) { return (b[1] + b[3]) / 2; }

class Mission03Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override {
        // SetUpMission can skip or fail fatally, but that only leaves SetUpMission itself. SetUp
        // has to ask for both outcomes before it goes on writing levels.
        SetUpMission(kv2w::WriteMission03Types, "mission03", kv2w::Mission03Level(), true, 3);
        if (IsSkipped() || HasFatalFailure())
            return;
        // The argument follows m_iImpactSide: 0 is the north-east crater, 1 the south-west one.
        // Both files must exist before a test reaches the impact, which loads one of them by name.
        ASSERT_TRUE(harness.WriteLevel("mission03NE", kv2w::Mission03CraterLevel(0)));
        ASSERT_TRUE(harness.WriteLevel("mission03SW", kv2w::Mission03CraterLevel(1)));
        ASSERT_TRUE(voices.Open(
            {kVoices[0], kVoices[1], kVoices[2], kVoices[3], kVoices[4], kVoices[5], kVoices[6], kVoices[7]}));
    }

    // The pointer comes from M() and not from the new expression, so a test gets the mission that
    // is really current, or null when the start fails.
    CMission03* Start() { return harness.Start(new CMission03) ? M() : nullptr; }
    // Asks for the current mission on every call. After SaveAndLoad the tests call it again,
    // because a pointer taken before the load may no longer be the mission being played.
    CMission03* M() const { return GetCurrentMissionAs<CMission03>(3); }
    // The tick the mission's Update sees next.
    void RunAt(int32_t tick) {
        // RunAt(31200) sets the counter to 31199 and the single tick brings it to 31200. The ticks
        // jumped over are never played, so nothing due in between happens. The counter may also be
        // set back.
        M()->m_iTicks = tick - 1;
        Run(1);
    }
    // Starts with the side given.
    CMission03* StartOnSide(int32_t side) {
        // Starting draws a side, so the wanted one is written over it afterwards. This must come
        // before tick 31200, whose voice names the side, and before the impact, which picks zones
        // and level by it.
        CMission03* m = Start();
        if (m)
            m->m_iImpactSide = side;
        return m;
    }
    int Played(const char* file) const { return voices.Played(file); }
    // A person of the game screen's world, counted when it goes as the level's persons are.
    CPerson* Person(const char* type, int x, int y, int32_t role = kRolePlayer) {
        CPerson* p = MakePerson(type, float(x), float(y), role);
        if (p)
            p->m_iScreenId = kGameScreenId;
        return p;
    }
    // True for exactly one matching call; two are as wrong as none. Tests that start the mission
    // repeatedly clear harness.calls first for this reason.
    bool Called(const std::string& what) const {
        return std::count(harness.calls.begin(), harness.calls.end(), what) == 1;
    }

    // The counts add up through a whole test, over restarts too. Where a voice can play more than
    // once, the test takes the count beforehand and compares the difference.
    kv2test::VoiceCounter voices;
};

TEST_F(Mission03Play, StartsWithTwoPatientsCarriedAndTheImpactDue) {
    CMission03* m = Start();
    ASSERT_TRUE(m);
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    EXPECT_STREQ(m->GetTitle(), "Meteorit bedroht die Erde!");
    EXPECT_EQ(m->m_iMoney, 70000);
    EXPECT_EQ(m->m_iCountdown, 36000);
    EXPECT_TRUE(m->m_bCountdownOn);
    EXPECT_EQ(m->m_iHospital1Patients, 20);
    EXPECT_EQ(m->m_iHospital2Patients, 20);
    for (const char* name : {"Gunni", "Brunni"}) {
        SCOPED_TRACE(name);
        CPerson* paramedic = AsPerson(*harness.World().FindPerson(name));
        ASSERT_TRUE(paramedic);
        EXPECT_EQ(paramedic->m_pType->m_pName, "ParamedicWithInjured");
        // The paramedic may carry nothing, so the handle is tested before it is read. A null then
        // stops at the assertion below.
        CPerson* patient = AsPerson(paramedic->GetCarriedObject() ? *paramedic->GetCarriedObject() : nullptr);
        ASSERT_TRUE(patient);
        EXPECT_EQ(patient->m_pType->m_pName, "Civil - Man1");
        EXPECT_EQ(patient->m_iLayer, 1);
        EXPECT_TRUE(patient->IsInjured());
        EXPECT_EQ(patient->m_iEnergy, 1000000);
    }
    // The two carried patients count as injured civilians from the start.
    EXPECT_EQ(m->CurrentInjuredCivils, 2);
    Run(5);
    EXPECT_FALSE(Ended(false));
    EXPECT_FALSE(m->IsAccomplished()) << "never before the impact";
}

TEST_F(Mission03Play, MissingPiecesAreSaidAndTheMissionRunsOn) {
    kv2w::LevelFile level = kv2w::Mission03Level();
    // Both pieces are taken out of the level before it is written again under the same name, so
    // Start loads the incomplete one. The first person in the list is Gunni, as the second message
    // box shows.
    std::erase_if(level.vobjects, [](const kv2w::VObjectRecord& o) { return o.name == "MidOuter"; });
    level.persons.erase(level.persons.begin());
    ASSERT_TRUE(harness.WriteLevel("mission03", level));
    CMission03* m = Start();
    ASSERT_TRUE(m);
    ASSERT_EQ(harness.boxes.boxes.size(), 2u);
    EXPECT_NE(harness.boxes.boxes[0].text.find("Can't find vobject \"MidOuter\""), std::string::npos);
    EXPECT_NE(harness.boxes.boxes[1].text.find("Can't find person \"Gunni\""), std::string::npos);
    // A car where the ring would be: nothing wrecks it.
    CCar* car = MakeCar("Civil - Car1", kv2w::kMission03MidOuter[0] + 40, kv2w::kMission03MidOuter[1] + 40, 0);
    ASSERT_TRUE(car);
    // The slot is kept because a wrecked car would be removed and leave its slot null, while the
    // car pointer could no longer be read.
    CBaseObject** slot = car->m_ppHandle;
    RunAt(CMission03::kImpactTick);
    EXPECT_TRUE(m->m_bImpacted);
    EXPECT_TRUE(*slot);
}

TEST_F(Mission03Play, AParamedicTakesPatientsOutUntilTheHospitalIsEmpty) {
    CMission03* m = Start();
    ASSERT_TRUE(m);
    CBaseObject** hospital = harness.World().FindObject("Hospital1");
    ASSERT_TRUE(hospital);
    CPerson* paramedic = MakePerson("Paramedic", kv2w::kMission03BrunhildX - 80, kv2w::kMission03BrunhildY + 80);
    ASSERT_TRUE(paramedic);
    CSkill* getOne = GetSkillOf<CSkill_M03_GetOne>();
    ASSERT_TRUE(paramedic->HasSkill(getOne)) << "a paramedic's mission skill";
    EXPECT_TRUE(MakePerson("FirefighterRope", 100, 100)->HasSkill(GetSkillOf<CSkill_M03_UseRope>()));
    ASSERT_TRUE(m->CanApplySkill(getOne, paramedic->m_ppHandle, hospital));
    ASSERT_TRUE(getOne->Apply(hospital, paramedic->m_ppHandle));
    // Run stops once the condition holds and returns the ticks used, so a result below the limit
    // means the patient was fetched in time.
    EXPECT_LT(Run(800, [&] { return m->m_iHospital1Patients == 19; }), 800) << "through its pick-up place";
    EXPECT_EQ(paramedic->m_pType->m_pName, "ParamedicWithInjured");
    EXPECT_NE(Message().find("noch 19 Patienten"), std::string::npos) << Message();
    EXPECT_EQ(m->m_iHospital2Patients, 20);

    // The last two: singular, then none and the veto.
    CBaseObject** brunhild = m->m_pBrunhild;
    // Each direct call gets a new paramedic, since one who has fetched a patient becomes a
    // ParamedicWithInjured.
    CPerson* medic = MakePerson("Paramedic", 200, 200);
    m->m_iHospital1Patients = 2;
    m->OnObjectUsed(medic->m_ppHandle, brunhild);
    EXPECT_EQ(m->m_iHospital1Patients, 1);
    EXPECT_EQ(Message(), "Aus diesem Krankenhaus muss 1 Patient evakuiert werden.");
    // Without this the singular message could still be showing, and the check for no message at 0
    // would fail on old text.
    g_pHelpSys->ClearMessage();
    medic = MakePerson("Paramedic", 200, 260);
    m->OnObjectUsed(medic->m_ppHandle, brunhild);
    EXPECT_EQ(m->m_iHospital1Patients, 0);
    EXPECT_TRUE(Message().empty()) << "no message at 0";
    EXPECT_FALSE(m->CanApplySkill(getOne, paramedic->m_ppHandle, hospital));
    // The same paramedic with the same skill is allowed at the other hospital, so the refusal
    // above comes from the empty hospital and not from him.
    EXPECT_TRUE(m->CanApplySkill(getOne, paramedic->m_ppHandle, harness.World().FindObject("Hospital2")));
    // Only a paramedic fetches.
    CPerson* other = MakePerson("Firefighter", 200, 300);
    m->OnObjectUsed(other->m_ppHandle, m->m_pGundolf);
    EXPECT_EQ(m->m_iHospital2Patients, 20);
}

TEST_F(Mission03Play, VoicesAtTheirTicks) {
    CMission03* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        int32_t tick;
        const char* file;
        bool plays;
    };
    // Side 1 makes tick 31200 name the south-west. The two cases at that tick check that this
    // voice plays and that the north-east one stays silent.
    m->m_iImpactSide = 1;
    for (const Case& c : {Case{12000, kVoices[0], true}, Case{24000, kVoices[1], true}, Case{30000, kVoices[2], true},
                          Case{31200, kSkySW, true}, Case{31200, kSkyNE, false}, Case{35700, kVoices[5], true}}) {
        SCOPED_TRACE(c.tick);
        const int before = Played(c.file);
        // For tick 12000 this plays 11999, which must be silent, and the Run(1) below plays 12000
        // itself.
        RunAt(c.tick - 1);
        EXPECT_EQ(Played(c.file), before) << "not a tick early";
        Run(1);
        EXPECT_EQ(Played(c.file) - before, c.plays ? 1 : 0);
    }
    // 15 patients left: no hospital voice.
    m->m_iHospital1Patients = 10;
    m->m_iHospital2Patients = 5;
    // The loop has already played this voice once, with 40 patients left, so only a further play
    // would show here. RunAt then sets the clock back from 35700 to 30000.
    const int hospitals = Played(kVoices[2]);
    RunAt(30000);
    EXPECT_EQ(Played(kVoices[2]), hospitals);
}

TEST_F(Mission03Play, TheSideFollowsTheDrawAndTheSkyVoiceNamesIt) {
    int sides[2] = {};
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        // The seed has to be set before Start, because the side is drawn while the mission starts.
        Platform::SRand(seed);
        CMission03* m = Start();
        ASSERT_TRUE(m);
        // The side is used as an index into sides just below, so any other value must stop the
        // test here.
        ASSERT_TRUE(m->m_iImpactSide == 0 || m->m_iImpactSide == 1);
        ++sides[m->m_iImpactSide];
        const int ne = Played(kSkyNE), sw = Played(kSkySW);
        RunAt(31200);
        EXPECT_EQ(Played(kSkyNE) - ne, m->m_iImpactSide == 0 ? 1 : 0);
        EXPECT_EQ(Played(kSkySW) - sw, m->m_iImpactSide == 1 ? 1 : 0);
        EndCurrentMission();
    }
    // Six seeds are enough for both sides to come up; a draw stuck on one side would leave the
    // other count at 0.
    EXPECT_GT(sides[0], 0);
    EXPECT_GT(sides[1], 0);
}

TEST_F(Mission03Play, TheImpactOnEachSide) {
    for (int32_t side : {0, 1}) {
        SCOPED_TRACE(side);
        // The still picture call is the same on both sides. Left over from the first pass, it
        // would be counted twice in the second and Called would answer false.
        harness.calls.clear();
        CMission03* m = StartOnSide(side);
        ASSERT_TRUE(m);
        // Side 1 strikes the lower zones and side 0 the upper ones. Mid and its ring are struck on
        // either side, while the opposite core is spared.
        const int16_t(&core)[4] = side == 1 ? kv2w::kMission03Lower : kv2w::kMission03Upper;
        const int16_t(&ring)[4] = side == 1 ? kv2w::kMission03LowerOuter : kv2w::kMission03UpperOuter;
        const int16_t(&spared)[4] = side == 1 ? kv2w::kMission03Upper : kv2w::kMission03Lower;
        CPerson* inMid = Person("Civil - Man1", CentreX(kv2w::kMission03Mid), CentreY(kv2w::kMission03Mid), 0);
        CPerson* walker = Person("Civil - Man1", CentreX(kv2w::kMission03Mid) + 60, CentreY(kv2w::kMission03Mid), 2);
        CPerson* inMidRing =
            Person("Civil - Man1", kv2w::kMission03MidOuter[0] + 40, kv2w::kMission03MidOuter[1] + 40, 0);
        CPerson* inCore = Person("Civil - Man1", CentreX(core), CentreY(core), 2);
        CPerson* inRing = Person("Firefighter", ring[0] + 30, ring[1] + 30);
        CPerson* away = Person("Civil - Man1", CentreX(spared), CentreY(spared), 0);
        CCar* ringCar = MakeCar("Civil - Car1", kv2w::kMission03MidOuter[2] - 60, kv2w::kMission03MidOuter[3] - 40, 5);
        CCar* coreCar = MakeCar("Civil - Car1", CentreX(core) + 100, CentreY(core), 0);
        ASSERT_TRUE(inMid && walker && inMidRing && inCore && inRing && away && ringCar && coreCar);
        // The impact deletes these three people and both cars, so their pointers must not be read
        // afterwards. A slot reads null once its object is gone. The people in the rings survive
        // and are read directly.
        CBaseObject** midSlot = inMid->m_ppHandle;
        CBaseObject** walkerSlot = walker->m_ppHandle;
        CBaseObject** coreSlot = inCore->m_ppHandle;
        CBaseObject** ringCarSlot = ringCar->m_ppHandle;
        CBaseObject** coreCarSlot = coreCar->m_ppHandle;
        // Side 0 strikes hospital 1 and side 1 hospital 2. The struck one gets 3 patients and the
        // other 20, so counting the wrong hospital would give 22 dead instead of 5.
        m->m_iHospital1Patients = side == 1 ? 20 : 3;
        m->m_iHospital2Patients = side == 1 ? 3 : 20;

        RunAt(CMission03::kImpactTick);
        ASSERT_TRUE(m->m_bImpacted);
        EXPECT_FALSE(*midSlot);
        EXPECT_FALSE(*walkerSlot);
        EXPECT_FALSE(*coreSlot);
        // Three people vanish but only two of them are added to the 3 patients: the one with role
        // 0 in Mid and the one in the core. The walker with role 2 in Mid disappears without being
        // counted.
        EXPECT_EQ(m->DeadCivils, 3 + 2) << "the hit hospital's three, the one in Mid, the walker in the core";
        EXPECT_TRUE(inMidRing->IsInjured());
        EXPECT_TRUE(inRing->IsInjured());
        EXPECT_FALSE(away->IsInjured());
        EXPECT_FALSE(*ringCarSlot);
        EXPECT_FALSE(*coreCarSlot);
        // Two civilian cars are gone, yet the impact does not count them as destroyed.
        EXPECT_EQ(m->DestroyedCivilCars, 0);
        int wrecks = 0;
        auto& cars = harness.World().Cars();
        for (int32_t i = 0; i < cars.GetHighWater(); ++i)
            if (const CCar* c = AsCar(cars.At(i)); c && c->m_iMode == 3) {
                ++wrecks;
                // Only the ring's car was made with direction 5; the core's car had 0 and vanishes
                // without a wreck. The direction therefore shows whose wreck this is and that it
                // kept its heading.
                EXPECT_EQ(c->GetDirection(), 5);
            }
        EXPECT_EQ(wrecks, 1) << "the ring's car leaves a wreck";
        EXPECT_TRUE(Called("missionControlStill 4 3"));
        EXPECT_TRUE(
            Called(side == 1 ? "loadMapPicture level/mission03SW_map" : "loadMapPicture level/mission03NE_map"));
        ASSERT_TRUE(g_MissionInSecondPhase);
        EXPECT_TRUE(g_MissionInSecondPhase(*m));
        ASSERT_TRUE(m->m_hCrater.Object());
        ASSERT_TRUE(m->m_hCraterSmoke.Object());
        EXPECT_EQ(m->m_iSmokeCentreX, CentreX(core));
        EXPECT_TRUE(AsThing(m->m_hCraterSmoke.Object())->m_pEmitter->m_bHold) << "quiet until an aircraft comes";
        EXPECT_EQ(m->m_iCountdown, 0);
        EXPECT_FALSE(m->m_bCountdownOn);
        // The scenery is the crater level's: only the standing hospital's pick-up place.
        EXPECT_EQ(m->m_pBrunhild != nullptr, side == 1);
        EXPECT_EQ(m->m_pGundolf != nullptr, side == 0);
        // The crater level has no Mid, so the impact zones cannot be looked up any more after the
        // exchange.
        EXPECT_EQ(harness.World().FindVObject("Mid"), nullptr);
        Run(2);
        EXPECT_FALSE(Ended(false)) << "five dead after the impact go on";
        EndCurrentMission();
    }
}

TEST_F(Mission03Play, ElevenPatientsLeftInTheHitHospitalLose) {
    struct Case {
        int32_t hit, other;
        bool lost;
    };
    // Only the struck hospital counts, here hospital 1: 11 dead lose, 10 do not, although 20
    // patients are still in the other one in every case.
    for (const Case& c : {Case{11, 20, true}, Case{10, 20, false}, Case{0, 20, false}}) {
        SCOPED_TRACE(c.hit);
        harness.calls.clear();
        CMission03* m = StartOnSide(0);
        ASSERT_TRUE(m);
        m->m_iHospital1Patients = c.hit;
        m->m_iHospital2Patients = c.other;
        RunAt(CMission03::kImpactTick);
        // The end is looked for one tick after the impact, when the dead have been counted.
        Run(1);
        EXPECT_EQ(Ended(false), c.lost);
        if (c.lost)
            EXPECT_STREQ(m->GetFailureText(), "Es gab zu viele Todesopfer");
        EndCurrentMission();
    }
    // Before the impact a single death loses.
    harness.calls.clear();
    CMission03* m = Start();
    ASSERT_TRUE(m);
    m->DeadTaskforce = 1;
    EXPECT_LT(Run(2, [&] { return Ended(false); }), 2);
    EXPECT_STREQ(m->GetFailureText(), "Es gab zu viele Todesopfer");
}

TEST_F(Mission03Play, TheDustRisesOnlyUnderAHoveringAircraft) {
    CMission03* m = StartOnSide(1);
    ASSERT_TRUE(m);
    RunAt(CMission03::kImpactTick);
    ASSERT_TRUE(m->m_bImpacted);
    CObject* crater = AsThing(m->m_hCrater.Object());
    // A reference to the emitter itself, so the checks below see what each UpdateDust call
    // changes.
    CEmitter& dust = *AsThing(m->m_hCraterSmoke.Object())->m_pEmitter;
    // The ring: 200 across, 100 up and down around the centre.
    m->UpdateDust(0);
    EXPECT_NEAR(dust.m_fX, m->m_iSmokeCentreX, 0.5);
    EXPECT_NEAR(dust.m_fY, m->m_iSmokeCentreY + 100, 0.5);
    // Between 0 and 110 the emitter moves from 100 off the centre in y to 200 off it in x, about a
    // quarter of the way round. It keeps moving while the dust is held back.
    m->UpdateDust(110);
    EXPECT_NEAR(dust.m_fX, m->m_iSmokeCentreX + 200, 0.5);
    EXPECT_TRUE(dust.m_bHold) << "no aircraft";

    CCar* heli = MakeCar("Civil - Car1", crater->m_fPosX + 300, crater->m_fPosY, 0);
    ASSERT_TRUE(heli);
    // Layer 4 is what makes a car count as flying here. This one is 300 from the crater, inside
    // the 500 limit, and the next one is 600 away, outside it.
    heli->m_iLayer = 4;
    CCar* far = MakeCar("Civil - Car1", crater->m_fPosX + 600, crater->m_fPosY, 0);
    far->m_iLayer = 4;
    m->UpdateDust(0);
    EXPECT_FALSE(dust.m_bHold) << "a player aircraft within 500";
    EXPECT_FALSE(dust.m_bOff);
    EXPECT_EQ(Played(kDustVoice), 1);
    // Negative heat holds the dust back for one update and is set to 0 by it, so the next update
    // lets the dust rise again.
    crater->m_iHeat = -5;
    m->UpdateDust(0);
    EXPECT_TRUE(dust.m_bHold) << "cooled";
    EXPECT_EQ(crater->m_iHeat, 0);
    m->UpdateDust(0);
    EXPECT_FALSE(dust.m_bHold);
    EXPECT_EQ(Played(kDustVoice), 1) << "once";
    // The far aircraft is still on layer 4, so the dust stopping shows both rules at once: a car
    // on layer 0 does not count, and neither does one 600 away.
    heli->m_iLayer = 0;
    m->UpdateDust(0);
    EXPECT_TRUE(dust.m_bHold) << "landed";
}

TEST_F(Mission03Play, SavesBeforeAndAfterTheImpactChangeNothingAndTheWinFollows) {
    CMission03* m = StartOnSide(1);
    ASSERT_TRUE(m);
    // The south-west's hospital evacuated, four left in the other.
    m->m_iHospital1Patients = 4;
    m->m_iHospital2Patients = 0;
    Run(3);
    // The image taken before saving is compared with the one after loading, so any saved state
    // that comes back different shows up, beyond the fields checked by name.
    std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(30));
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before);
    EXPECT_EQ(m->m_iHospital1Patients, 4);
    ASSERT_TRUE(m->m_pBrunhild && *m->m_pBrunhild);
    EXPECT_STREQ((*m->m_pBrunhild)->GetName(), "Brunhild");
    EXPECT_STREQ((*m->m_pUpperOuter)->GetName(), "UpperOuter");

    RunAt(CMission03::kImpactTick);
    ASSERT_TRUE(m->m_bImpacted);
    // No aircraft has come, so the flag would still be 0, and a load that forgot it would go
    // unnoticed. Set by hand, it shows that the value really passes through the savegame.
    m->m_bDustVoicePlayed = 1;
    Run(2);
    const int32_t cx = m->m_iSmokeCentreX, cy = m->m_iSmokeCentreY;
    before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(31));
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before);
    EXPECT_TRUE(m->m_bDustVoicePlayed);
    EXPECT_EQ(m->m_iSmokeCentreX, cx);
    EXPECT_EQ(m->m_iSmokeCentreY, cy);
    ASSERT_TRUE(m->m_hCrater.Object());
    EXPECT_STREQ(m->m_hCrater.Object()->GetName(), "Krater");
    ASSERT_TRUE(m->m_pBrunhild && *m->m_pBrunhild) << "found again in the crater level";
    // The south-west crater level has only the standing hospital's place, so the load must leave
    // this pointer null and not treat the missing object as an error.
    EXPECT_EQ(m->m_pGundolf, nullptr);
    ASSERT_TRUE(g_MissionInSecondPhase(*m));

    // Fires and injured are cleared first and the win is expected within three ticks. The four
    // patients in the standing hospital do not prevent it.
    PutOutFires(2000);
    TakeAwayInjured();
    EXPECT_LT(Run(3, [&] { return Ended(true); }), 3);
    EXPECT_FALSE(Ended(false));
}

TEST(Mission03, ScoreAndTheBlockChecks) {
    struct ScoreCase {
        int32_t minutes, spent, score;
    };
    // Spending 1000 scores the same 90 as spending 40000, so thrift beyond a certain point earns
    // nothing more. A minute is 1200 ticks, which makes 32 minutes 38400.
    for (const ScoreCase& c : {ScoreCase{32, 40000, 90}, ScoreCase{32, 1000, 90}, ScoreCase{38, 52000, 30}}) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min");
        CMission03 m;
        m.m_iBudget = 70000;
        m.m_iMoney = 70000 - c.spent;
        m.m_iTicks = c.minutes * 1200;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    // The values are impact done, saved index, trailer present and whether the load succeeds. An
    // index of -1 is accepted, while 70000 and 900000 are refused. A block without its trailer
    // still loads.
    for (auto [impacted, index, trailer, ok] :
         {std::tuple{false, -1, true, true}, std::tuple{true, -1, false, true}, std::tuple{false, 70000, true, false},
          std::tuple{true, 900000, true, false}}) {
        SCOPED_TRACE(testing::Message() << impacted << " " << index);
        const std::vector<uint8_t> bytes = kv2w::Mission03BlockBytes(impacted, index, trailer);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission03 loaded;
        EXPECT_EQ(loaded.Load(in), ok);
        if (ok) {
            EXPECT_EQ(loaded.m_iHospital2Patients, 12);
            EXPECT_EQ(loaded.m_iHospital1Patients, 9);
            // When the trailer is absent the flag keeps the value 0 instead of failing the load.
            EXPECT_EQ(loaded.m_bDustVoicePlayed, trailer ? 1 : 0);
        }
    }
    // A hospital holds 0 to 20 patients: a count beyond would overflow the dead civilians at the impact.
    for (auto [patients, ok] : {std::pair{0, true}, std::pair{20, true}, std::pair{21, false}, std::pair{-1, false},
                                std::pair{-2147483636, false}}) {
        SCOPED_TRACE(testing::Message() << patients << " patients");
        const std::vector<uint8_t> bytes = kv2w::Mission03BlockBytes(false, -1, true, patients);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission03 loaded;
        EXPECT_EQ(loaded.Load(in), ok);
    }
    // The factory hands over ownership, so the test deletes the mission itself. The cast checks
    // that number 3 gives this class and not merely some mission.
    CBaseMission* made = CreateMission(3);
    ASSERT_TRUE(dynamic_cast<CMission03*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission03");
    EXPECT_STREQ(made->GetVideoName(), "mi03");
    delete made;
}

} // namespace
