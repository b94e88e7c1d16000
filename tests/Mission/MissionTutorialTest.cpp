// The tutorial played on its own level: the lessons laid out at the start, the steps
// and their refusals, the fades with the part changes, the hint table, voices that are
// missing, units that are gone, and the end.
#include "Mission/MissionTutorial.h"

#include "Action/Action.h"
#include "Base/Config.h"
#include "Base/MPGManager.h"
#include "Mission/MissionFactory.h"
#include "Shell/Shell.h"
#include "Skill/EquipmentSkills.h"
#include "Skill/Mission01Skills.h"
#include "Skill/MoveSkills.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillRegistry.h"
#include "Skill/WeaponSkills.h"
#include "Ui/Location.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/WaitPoint.h"
#include "support/GraphicsSupport.h"
#include "support/MissionPlay.h"
#include "writers/Canvas.h"
#include "writers/SampleMissionTuto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A screen that only stands in for the game screen's being shown.
struct ShownScreen : CLocation {};

class TutorialPlay : public kv2test::MissionPlayTest {
protected:
    void SetUp() override {
        SetUpMission(kv2w::WriteMissionTutoTypes, "missiontuto", kv2w::MissionTutoLevel());
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(kv2w::Canvas(24, 24, 0xFFFFFF00u).Save("data/tutorial/funkycursor.tga"));
        m_pOldMPG = g_pMPGManager;
        g_pMPGManager = &pictures;
        m_pOldGame = g_pLocGame;
        g_pLocGame = &game;
    }
    void TearDown() override {
        MissionPlayTest::TearDown();
        if (g_pMPGManager == &pictures) {
            g_pMPGManager = m_pOldMPG;
            g_pLocGame = m_pOldGame;
        }
        g_pCurrentLocation = nullptr;
        g_iCurrentLocationId = 0;
        g_bLocationDrawn = false;
    }
    CMissionTutorial* Start() {
        auto* tutorial = new CMissionTutorial;
        return harness.Start(tutorial) ? T() : nullptr;
    }
    CMissionTutorial* T() const { return GetCurrentMissionAs<CMissionTutorial>(kTutorialMission); }
    void ShowGame() {
        g_pCurrentLocation = &game;
        g_iCurrentLocationId = GetScreenId(&game);
        g_bLocationDrawn = true;
    }
    // Runs until the step is reached (or the limit).
    bool RunToStep(int step, int limit = 400) {
        Run(limit, [&] { return !T() || T()->m_iStep >= step; });
        return T() && T()->m_iStep == step;
    }
    // The tutorial taken to a step as if the steps before had been played.
    void EnterAt(int step) {
        T()->m_iStep = step - 1;
        T()->AdvanceStep();
    }
    static CBaseObject** Slot(const SObjectHandle& h) { return h.slot; }
    static float X(const SObjectHandle& h) { return h.Object()->m_fPosX; }
    static float Y(const SObjectHandle& h) { return h.Object()->m_fPosY; }
    CPerson* Make(const char* type, float x, float y) { return MakePerson(type, x, y, kRolePlayer); }

    CMPGManager pictures;
    ShownScreen game;

private:
    CMPGManager* m_pOldMPG = nullptr;
    CLocation* m_pOldGame = nullptr;
};

TEST_F(TutorialPlay, StartsWithOnlyTheFirstLessonOnTheMap) {
    CMissionTutorial* t = Start();
    ASSERT_TRUE(t);
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    EXPECT_STREQ(t->GetTitle(), "Tutorial");
    EXPECT_TRUE(t->m_bTutorial);
    EXPECT_EQ(t->m_iMoney, 10000);
    EXPECT_EQ(t->m_iStep, 0);
    EXPECT_TRUE(t->m_bIntroPending);
    // The later lessons' objects wait off the map, each at its own place.
    const struct {
        const SObjectHandle* h;
        float at;
    } hidden[] = {{&t->m_Fireman.h, -200}, {&t->m_Wreck.h, -210},     {&t->m_F102.h, -220},    {&t->m_Dummy.h, -300},
                  {&t->m_Flame.h, -400},   {&t->m_Stand.h, -225},     {&t->m_Target1.h, -226}, {&t->m_Target2.h, -227},
                  {&t->m_Target3.h, -228}, {&t->m_ShootSpot.h, -229}, {&t->m_Sniper.h, -232}};
    for (const auto& h : hidden) {
        EXPECT_EQ(X(*h.h), h.at) << h.h->Object()->m_pName;
        EXPECT_EQ(Y(*h.h), h.at) << h.h->Object()->m_pName;
    }
    EXPECT_EQ(t->m_Wreck.iX, kv2w::kTutoWreckX) << "the place to come back to";
    EXPECT_EQ(AsPerson(t->m_Dummy.h.Object())->m_sHealthLoss, 0);
    EXPECT_EQ(X(t->m_Gazer.h), kv2w::kTutoGazerX);
    ASSERT_EQ(t->m_iStuff4Count, 2);
    ASSERT_EQ(t->m_iStuff5Count, 1);
    EXPECT_EQ(t->m_hStuff4[0].Object()->m_iLayer, 1) << "props are off the ground";
    EXPECT_EQ(t->m_hStuff5[0].Object()->m_iLayer, 1);
    // The convoy waits in its cars on the path's first points.
    EXPECT_EQ(X(t->m_hMibCar1), 200.0f);
    EXPECT_EQ(X(t->m_hMinisterCar), 450.0f);
    EXPECT_EQ(X(t->m_hMibCar2), 700.0f);
    for (const auto& p : t->m_ConvoyPersons)
        EXPECT_EQ(p.h.Object()->m_iLayer, 1) << p.h.Object()->m_pName;
    // The dots start hidden and glowing above full.
    EXPECT_EQ(X(t->m_hSmallDot), -100.0f);
    EXPECT_EQ(AsThing(t->m_hSmallDot.Object())->m_abFlags[7], 100) << "the type's opacity until the first tick";
    Run(1);
    EXPECT_EQ(AsThing(t->m_hSmallDot.Object())->m_abFlags[7], 245);
    EXPECT_EQ(AsThing(t->m_hBigDot.Object())->m_abFlags[7], 245);
}

TEST_F(TutorialPlay, AMissingLevelObjectStopsTheStart) {
    kv2w::LevelFile level = kv2w::MissionTutoLevel();
    for (auto& o : level.objects)
        if (o.name == "2_wreck")
            o.name = "wreck";
    ASSERT_TRUE(harness.WriteLevel("missiontuto", level));
    EXPECT_FALSE(harness.Start(new CMissionTutorial));
    ASSERT_FALSE(harness.boxes.boxes.empty());
    EXPECT_NE(harness.boxes.boxes.front().text.find("can't find \"2_wreck\""), std::string::npos)
        << harness.boxes.boxes.front().text;
}

TEST_F(TutorialPlay, TheFirstLessonStepByStepWithItsRefusals) {
    CMissionTutorial* t = Start();
    ASSERT_TRUE(t);
    CBaseObject** policeman = Slot(t->m_Policeman.h);
    CBaseObject** gazer = Slot(t->m_Gazer.h);
    // Before the game screen is shown the opening voice waits, and nobody can be chosen.
    Run(5);
    EXPECT_EQ(t->m_iStep, 0);
    EXPECT_FALSE(t->CanSelect(policeman));
    // Shown; the voice cannot be played here, so the step goes on at once.
    ShowGame();
    ASSERT_TRUE(RunToStep(1));
    EXPECT_FALSE(t->CanSelect(gazer));
    EXPECT_EQ(t->m_iPointX, kv2w::kTutoPolicemanX) << "the small dot on the policeman";
    EXPECT_EQ(X(t->m_hSmallDot), kv2w::kTutoPolicemanX);
    EXPECT_TRUE(t->CanSelect(policeman));
    EXPECT_EQ(t->m_iStep, 2);
    EXPECT_FALSE(t->CanSelect(policeman)) << "step 2 refuses every unit";
    EXPECT_FALSE(t->OnCommand(policeman));
    EXPECT_TRUE(t->OnCommand(gazer));
    ASSERT_EQ(t->m_iStep, 3);
    // Only "Person wegführen" on the gazer.
    EXPECT_FALSE(t->CheckSkill(gazer, GetSkillOf<CSkill_Go>(), policeman));
    EXPECT_FALSE(t->CheckSkill(policeman, GetSkillOf<CSkill_CatchCivilian>(), policeman));
    EXPECT_TRUE(t->CheckSkill(gazer, GetSkillOf<CSkill_CatchCivilian>(), policeman));
    EXPECT_FALSE(t->CheckSkill(gazer, GetSkillOf<CSkill_CatchCivilian>(), policeman)) << "once";
    Run(2);
    EXPECT_EQ(t->m_iStep, 3) << "until the policeman leads someone";
    ASSERT_TRUE(GetSkillOf<CSkill_CatchCivilian>()->Apply(gazer, policeman));
    ASSERT_TRUE(RunToStep(4, 600));
    EXPECT_EQ(t->m_iPointX, kv2w::kTutoOutX);
    Run(1);
    EXPECT_TRUE(t->m_bGoGiven);
    auto* cop = AsPerson(*policeman);
    ASSERT_EQ(cop->m_iSkillCount, 1);
    EXPECT_EQ(cop->GetSkill(0), GetSkillOf<CSkill_Go>()) << "only Go is left";
    EXPECT_FALSE(t->CanCommand(GetSkillOf<CSkill_CatchCivilian>(), nullptr));
    EXPECT_TRUE(t->CanCommand(GetSkillOf<CSkill_Go>(), nullptr));
    // The gazer arrives inside the wait point: the part ends with a fade.
    cop->ReleaseLead(false);
    (*gazer)->SetPosition(kv2w::kTutoOutX, kv2w::kTutoOutY, false, 0);
    cop->QueueMoveTo(0, kv2w::kTutoOutX, kv2w::kTutoOutY, -1);
    Run(1);
    ASSERT_EQ(t->m_iStep, 5);
    Run(1);
    EXPECT_EQ(t->m_iFade, CMissionTutorial::kFadeToBlack) << "the voice is done at once";
    EXPECT_FALSE(t->CanSelect(policeman)) << "nothing while a fade runs";
    // 26 ticks to black (10 a tick up to 255), then the part change and back.
    Run(25);
    EXPECT_EQ(t->m_iFade, CMissionTutorial::kFadeToBlack);
    Run(1);
    EXPECT_EQ(t->m_iFade, CMissionTutorial::kFadeFromBlack);
    EXPECT_EQ(t->m_iFadeAlpha, 255);
    EXPECT_EQ(X(t->m_Gazer.h), kv2w::kTutoOutX) << "put on the centre of \"1_dot\"";
    EXPECT_EQ(X(t->m_Policeman.h), -110.0f);
    EXPECT_EQ(t->m_Policeman.h.Object()->GetActionCount(), 0) << "a walk under way does not bring him back";
    EXPECT_EQ(X(t->m_Fireman.h), 1000.0f) << "lesson 2 back in place";
    EXPECT_EQ(X(t->m_Wreck.h), kv2w::kTutoWreckX);
    EXPECT_FALSE(t->m_bConvoyArrived);
    EXPECT_GT(t->m_hMibCar1.Object()->GetActionCount(), 0) << "the convoy drives off";
    EXPECT_EQ(t->m_hMibCar1.Object()->m_iLayer, 0);
    ASSERT_TRUE(RunToStep(6, 40));
    EXPECT_EQ(t->m_iFade, CMissionTutorial::kFadeNone);
}

TEST_F(TutorialPlay, TheHintFollowsTheStepAndItsState) {
    CMissionTutorial* t = Start();
    ASSERT_TRUE(t);
    const struct {
        int step;
        const char* hint;
    } rows[] = {{0, ""},
                {1, "Polizisten anklicken"},
                {3, "\"Person abführen\" anklicken"},
                {5, "Bitte warten"},
                {8, "\"Rettungsschere holen\" anklicken"},
                {12, "Rechtsklick auf Fahrzeug"},
                {16, "Notarzt und Sanitäterteam anklicken"},
                {19, "Rechtsklick auf Fahrzeug"},
                {20, "Notarzt anklicken"},
                {22, "Sanitäter anklicken"},
                {24, "Rechtsklick auf Rettungswagen"},
                {27, "Einsatzfahrzeug anklicken"},
                {29, "Scharfschütze anklicken"},
                {30, "Rechtsklick auf nächstes Zielobjekt"},
                {31, ""}};
    for (const auto& row : rows) {
        t->m_iStep = row.step;
        ASSERT_NE(t->GetStepHint(), nullptr) << row.step;
        EXPECT_STREQ(t->GetStepHint(), row.hint) << row.step;
    }
    t->m_iStep = 20;
    t->m_bDoctorSelected = 1;
    EXPECT_STREQ(t->GetStepHint(), "Rechtsklick auf Verletzten");
    t->m_iStep = 29;
    t->m_bSniperSelected = 1;
    EXPECT_STREQ(t->GetStepHint(), "Rechtsklick auf Zielobjekt");
    t->m_iStep = 27;
    t->m_iExtinguishState = 1;
    EXPECT_STREQ(t->GetStepHint(), "Rechtsklick auf Fahrzeugwrack");
    t->m_iStep = 26;
    // In state 2 the base waits for a left click on the vehicle, which opens its dialog.
    const char* const dispatch[] = {"Pfeil anklicken",
                                    "Bildschirm anklicken",
                                    "Einsatzfahrzeug anklicken",
                                    "Pfeil anklicken",
                                    "Hauptbildschirm anklicken",
                                    nullptr,
                                    nullptr};
    for (int state = 0; state < 7; ++state) {
        t->m_iDispatchState = state;
        if (dispatch[state])
            EXPECT_STREQ(t->GetStepHint(), dispatch[state]) << state;
        else
            EXPECT_EQ(t->GetStepHint(), nullptr) << state;
    }
}

TEST_F(TutorialPlay, TheAmbulanceLessonWaitsForUnitsThatAreGone) {
    CMissionTutorial* t = Start();
    ASSERT_TRUE(t);
    ShowGame();
    ASSERT_TRUE(RunToStep(1));
    // Step 19 without an ambulance in the world waits.
    EnterAt(19);
    Run(10);
    EXPECT_EQ(t->m_iStep, 19);
    EXPECT_FALSE(t->m_hF201.IsValid());
    // The ambulance arrives from the overview: it is sent to the stop.
    CCar* ambulance = MakeCar("F201", 400, 1250, 4);
    ASSERT_TRUE(ambulance);
    Run(1);
    ASSERT_TRUE(t->m_hF201.IsValid());
    EXPECT_EQ(ambulance->GetActionNumber(), kActGo);
    EXPECT_FALSE(t->CanSelect(ambulance->m_ppHandle)) << "not before it has arrived";
    ambulance->ClearActions();
    ambulance->SetPosition(kv2w::kTutoF201StopX, kv2w::kTutoF201StopY, false, 0);
    Run(1);
    EXPECT_TRUE(t->m_bF201Arrived);
    EXPECT_TRUE(t->CanSelect(ambulance->m_ppHandle));
    EXPECT_TRUE(t->CheckSkill(ambulance->m_ppHandle, GetSkillOf<CSkill_CrewGetOut>(), ambulance->m_ppHandle));
    ASSERT_EQ(t->m_iStep, 20);
    // No doctor came: the step waits and nobody is taken for one.
    CPerson* stranger = Make("Firefighter", 1100, 1200);
    EXPECT_FALSE(t->m_hDoctor.IsValid());
    EXPECT_FALSE(t->CanSelect(stranger->m_ppHandle));
    Run(10);
    EXPECT_EQ(t->m_iStep, 20);
    // A doctor found, then gone: his step does not take the slot's next person.
    CPerson* doctor = Make("Doctor", 1100, 1230);
    EnterAt(20);
    ASSERT_TRUE(t->m_hDoctor.IsValid());
    CBaseObject** doctorSlot = doctor->m_ppHandle;
    harness.World().DeletePerson(doctorSlot, false);
    Run(1);
    CPerson* next = Make("Firefighter", 1100, 1230);
    EXPECT_FALSE(t->CanSelect(next->m_ppHandle));
    Run(5);
    EXPECT_EQ(t->m_iStep, 20);
    // Step 22 likewise without a paramedic.
    EnterAt(22);
    EXPECT_FALSE(t->CanSelect(stranger->m_ppHandle));
    Run(5);
    EXPECT_EQ(t->m_iStep, 22);
}

TEST_F(TutorialPlay, TheExtinguishingAndShootingLessonsToTheEnd) {
    CMissionTutorial* t = Start();
    ASSERT_TRUE(t);
    ShowGame();
    ASSERT_TRUE(RunToStep(1));
    // Step 26 from its last sub-state: the fire engine that arrives is sent to the stop.
    EnterAt(26);
    t->m_iDispatchState = 5;
    CCar* engine = MakeCar("F104", 400, 1250, 4);
    ASSERT_TRUE(engine);
    Run(1);
    EXPECT_EQ(t->m_iDispatchState, 6);
    engine->ClearActions();
    Run(1);
    ASSERT_EQ(t->m_iStep, 27);
    CBaseObject** flame = Slot(t->m_Flame.h);
    EXPECT_FALSE(t->CanCommand(nullptr, flame)) << "not before the engine is chosen";
    EXPECT_TRUE(t->CanSelect(engine->m_ppHandle));
    EXPECT_EQ(t->m_iExtinguishState, 1);
    EXPECT_EQ(engine->m_iSkillCount, 2) << "extinguish and back to base";
    EXPECT_TRUE(t->CheckSkill(flame, nullptr, engine->m_ppHandle));
    EXPECT_EQ(t->m_iExtinguishState, 2);
    // The flame goes 165 ticks after the order.
    Run(164);
    EXPECT_EQ(t->m_iStep, 27);
    Run(1);
    ASSERT_EQ(t->m_iStep, 28);
    EXPECT_EQ(X(t->m_Flame.h), -410.0f);
    EXPECT_EQ(AsThing(t->m_Wreck.h.Object())->m_iFrame, 2);
    // Any order on the fire engine fades to the last lesson.
    EXPECT_FALSE(t->CheckSkill(flame, nullptr, engine->m_ppHandle));
    EXPECT_TRUE(t->CheckSkill(engine->m_ppHandle, GetSkillOf<CSkill_ReturnToBase>(), engine->m_ppHandle));
    ASSERT_TRUE(RunToStep(29, 80));
    EXPECT_EQ(X(t->m_Sniper.h), kv2w::kTutoSniperX) << "lesson 5 is shown";
    EXPECT_EQ(X(t->m_Wreck.h), -260.0f);
    EXPECT_EQ(engine->m_fPosX, -430.0f);
    EXPECT_EQ(t->m_hStuff5[0].Object()->m_iLayer, 0);
    // The sniper, then target 1, 2 and 3 in turn.
    CBaseObject** sniper = Slot(t->m_Sniper.h);
    CBaseObject* const targets[] = {t->m_Target1.h.Object(), t->m_Target2.h.Object(), t->m_Target3.h.Object()};
    // The sniper can shoot at the targets (and only his shot counts).
    EXPECT_NE(AsThing(targets[0])->m_abFlags[3], 0);
    EXPECT_TRUE(GetSkillOf<CSkill_SniperShoot>()->CanApply(targets[0]->m_ppHandle, sniper));
    EXPECT_FALSE(t->OnTargetShot(targets[0]->m_ppHandle)) << "the sniper is chosen first";
    EXPECT_TRUE(t->CanSelect(sniper));
    EXPECT_TRUE(t->OnTargetShot(targets[0]->m_ppHandle));
    ASSERT_EQ(t->m_iStep, 30);
    EXPECT_FALSE(t->CanCommand(nullptr, targets[2]->m_ppHandle)) << "target 2 comes first";
    EXPECT_FALSE(t->OnTargetShot(targets[2]->m_ppHandle));
    EXPECT_TRUE(t->OnTargetShot(targets[1]->m_ppHandle));
    EXPECT_TRUE(t->CanCommand(nullptr, targets[2]->m_ppHandle));
    EXPECT_TRUE(t->OnTargetShot(targets[2]->m_ppHandle));
    ASSERT_EQ(t->m_iStep, 31);
    // The last voice is done at once: fade to black, and the tutorial ends.
    // One tick starts the fade, 26 more reach full black.
    Run(26);
    ASSERT_NE(g_pCurrentMission, nullptr);
    EXPECT_EQ(T()->m_iFade, CMissionTutorial::kFadeToBlack);
    Run(1);
    EXPECT_EQ(g_pCurrentMission, nullptr) << "ended without a fade from black";
}

TEST_F(TutorialPlay, TheFramesStandWhereTheScreenWidthPutsThemAndTheFadeCoversAll) {
    CMissionTutorial* t = Start();
    ASSERT_TRUE(t);
    ShowGame();
    const CConfig saved = g_Config;
    const struct {
        int width, height;
        int arrowX, arrowY; // the mission-control arrow's frame (shape 2, 41 x 21)
    } screens[] = {{1024, 768, 970, 743}, {800, 600, 751, 574}};
    for (const auto& s : screens) {
        g_Config.ScreenWidth = s.width;
        g_Config.ScreenHeight = s.height;
        EnterAt(13);
        EXPECT_EQ(t->m_iFrameShape, 2);
        EXPECT_EQ(t->m_iFrameX, s.arrowX) << s.width;
        EXPECT_EQ(t->m_iFrameY, s.arrowY) << s.width;
        t->m_iFrameAlpha = 255;
        ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        t->DrawOverlay();
        // The band's brightest line runs 2 pixels outside the frame; inside stays black.
        EXPECT_EQ(kv2test::PixelAt(s.arrowX - 2, s.arrowY + 10), 0xFF0000u) << s.width;
        EXPECT_EQ(kv2test::PixelAt(s.arrowX + 41 + 2, s.arrowY + 10), 0xFF0000u) << s.width;
        EXPECT_EQ(kv2test::PixelAt(s.arrowX + 20, s.arrowY + 10), 0x000000u) << s.width;
        EXPECT_EQ(kv2test::PixelAt(s.arrowX - 6, s.arrowY + 10), 0x000000u) << "the band is five pixels wide";
    }
    g_Config = saved;
    // A frame with one coordinate below 0 is not drawn at all.
    t->m_iFrameShape = 5;
    t->m_iFrameX = 100;
    t->m_iFrameY = -1;
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    t->DrawOverlay();
    EXPECT_EQ(kv2test::PixelAt(98, 100), 0x000000u);
    // The fade's black covers the whole screen at its alpha.
    t->m_iFade = CMissionTutorial::kFadeToBlack;
    t->m_iFadeAlpha = 255;
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFFFFFFFFu));
    t->DrawOverlay();
    for (const auto [x, y] : {std::pair{0, 0}, std::pair{512, 384}, std::pair{1023, 767}})
        EXPECT_EQ(kv2test::PixelAt(x, y), 0x000000u) << x << "," << y;
    // Nothing once the tutorial has stopped.
    t->m_bStopped = 1;
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFFFFFFFFu));
    t->DrawOverlay();
    EXPECT_EQ(kv2test::PixelAt(512, 384), 0xFFFFFFu);
    t->m_bStopped = 0;
    t->m_iFade = CMissionTutorial::kFadeNone;
}

} // namespace
