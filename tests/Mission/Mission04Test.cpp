// Mission 4 played on its own level: the speed limit, the trapped driver, the
// redirection of the third jam, the jams released once the road is clear, the speeding
// car and its collisions, the fog, the losses, the score and the savegame block.
#include "Mission/Mission04.h"
#include "Action/Action.h"
#include "Mission/MissionFactory.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Skill/EquipmentSkills.h"
#include "Skill/MedicalSkills.h"
#include "Skill/MoveSkills.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/SkillRegistry.h"
#include "Skill/VehicleSkills.h"
#include "Skill/WreckMissionSkills.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/WaitPoint.h"
#include "support/MissionPlay.h"
#include "support/SavedFieldLoad.h"
#include "writers/SampleMission04.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSecond = 20;

class Mission04Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission04Types, "mission04", kv2w::Mission04Level()); }

    CMission04* Start() { return harness.Start(new CMission04) ? M() : nullptr; }
    CMission04* M() const { return GetCurrentMissionAs<CMission04>(4); }
    CEnvironment& W() { return harness.World(); }
    // The wrecks and the pipe taken away, as the loader does.
    void ClearRoad(CMission04& m) {
        for (int32_t i = 0; i < m.m_iWreckCount; ++i)
            if (m.m_hWrecks[i].IsValid())
                W().DeleteCar(m.m_hWrecks[i].slot, false);
        if (m.m_hPipe.IsValid())
            W().DeleteObject(m.m_hPipe.slot);
    }
};

TEST_F(Mission04Play, StartsWithTheWrecksJamsAndFog) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    EXPECT_STREQ(m->GetTitle(), "Massenkarambolage im Nebel!");
    EXPECT_EQ(m->m_iMoney, 15000);
    EXPECT_EQ(m->m_iWreckCount, 2);
    EXPECT_EQ(m->m_iSignCount, 2);
    for (int32_t count : {m->m_iJam1Count, m->m_iJam2Count, m->m_iJam3Count})
        EXPECT_EQ(count, 2);
    EXPECT_EQ(AsCar(m->m_hJam3[0].Object())->m_iMode, 4);
    EXPECT_EQ(m->m_hAmokCar.Object()->m_iLayer, 3) << "out of the way until it races";
    EXPECT_EQ(m->m_iStartFogA, kv2w::kMission04FogA);
    EXPECT_EQ(m->m_iStartFogB, kv2w::kMission04FogB);
    EXPECT_EQ(m->m_iHerbertCountdown, 14400);
    EXPECT_EQ(m->m_iAmokCountdown, 9600);
}

TEST_F(Mission04Play, TheFogThinsOutOverFiftyMinutes) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    // tick: fog A, fog B
    for (auto [tick, a, b] : {std::tuple{0, 120, 80}, std::tuple{30000, 60, 40}, std::tuple{60000, 0, 0}}) {
        m->m_iTicks = tick;
        m->Update();
        EXPECT_EQ(W().m_iTintAlpha1, a) << tick;
        EXPECT_EQ(W().m_iTintAlpha2, b) << tick;
    }
}

TEST_F(Mission04Play, TheSwitchTurnsTheSpeedLimitOnAndOff) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    m->OnObjectUsed(nullptr, m->m_hSpeedSwitch.slot);
    EXPECT_TRUE(m->m_bSpeedLimit);
    EXPECT_EQ(AsThing(m->m_hSigns[0].Object())->m_iFrame, 0);
    EXPECT_NE(Message().find("Tempolimit eingeschaltet!"), std::string::npos) << Message();
    // With the limit on the speeding car's countdown stands.
    Run(10);
    EXPECT_EQ(m->m_iAmokCountdown, 9600);
    m->OnObjectUsed(nullptr, m->m_hSpeedSwitch.slot);
    EXPECT_FALSE(m->m_bSpeedLimit);
    EXPECT_EQ(AsThing(m->m_hSigns[1].Object())->m_iFrame, 1);
}

TEST_F(Mission04Play, AnOpenedWreckFreesOneDriverOnly) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    const int32_t persons = W().Persons().GetLiveCount();
    CBaseObject** opened = m->m_hWrecks[0].slot;
    ASSERT_STREQ((*opened)->GetName(), "aufbrech_1");
    m->OnBreakOpen(nullptr, opened);
    m->OnBreakOpen(nullptr, opened);
    m->OnBreakOpen(nullptr, m->m_hWrecks[1].slot); // "wrack": nobody inside
    EXPECT_EQ(W().Persons().GetLiveCount(), persons + 1);
    EXPECT_STREQ((*opened)->GetName(), "xxx");
    EXPECT_TRUE(m->m_hWrecks[0].IsValid()) << "still a wreck to take away";
    // r of 0 to 2 a man, 3 the rich man.
    for (auto [r, type] : {std::pair{0, "Civil - Man2"}, {2, "Civil - Man2"}, {3, "Civil - RichMan"}})
        EXPECT_STREQ(CMission04::PickTrappedPersonType(r), type);
}

// The shears on the trapped driver's wreck, from wherever the firefighter comes: he walks
// to the wreck's door, cuts it open and the driver lies beside it.
TEST_F(Mission04Play, TheShearsOpenTheWreckFromEverySide) {
    const struct {
        float x, y;
    } starts[] = {{1500, 1200}, {1500, 700}, {1250, 900}, {1750, 950}, {212, 931}, {400, 1000}};
    CMission04* m = Start();
    ASSERT_TRUE(m);
    CBaseObject** wreck = m->m_hWrecks[0].slot;
    for (const auto& start : starts) {
        SCOPED_TRACE(std::to_string(int(start.x)) + "," + std::to_string(int(start.y)));
        // Closed again for the next side.
        (*wreck)->SetName("aufbrech_1");
        CPerson* firefighter = MakePerson("FirefighterShears", start.x, start.y);
        ASSERT_TRUE(firefighter);
        m->AddMissionSkills(firefighter->m_ppHandle);
        CSkill* open = GetSkillOf<CSkill_M04_OpenWreck>();
        ASSERT_TRUE(open->CanApply(wreck, firefighter->m_ppHandle));
        const int32_t persons = W().Persons().GetLiveCount();
        ASSERT_TRUE(open->Apply(wreck, firefighter->m_ppHandle));
        Run(60 * kSecond, [&] { return W().Persons().GetLiveCount() > persons; });
        EXPECT_EQ(W().Persons().GetLiveCount(), persons + 1)
            << "the firefighter stands at " << firefighter->m_fPosX << "," << firefighter->m_fPosY << " facing "
            << firefighter->GetDirection();
        EXPECT_STREQ((*wreck)->GetName(), "xxx");
        W().DeletePerson(firefighter->m_ppHandle, false);
        Run(1);
    }
}

// As a player does it: the firefighter fetches the shears from his truck on the road behind
// the jams, then cuts the wreck open.
TEST_F(Mission04Play, TheShearsFetchedFromTheTruckOpenTheWreck) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    CBaseObject** wreck = m->m_hWrecks[0].slot;
    CCar* truck = MakeCar("F102", 520, 950, 4);
    CPerson* firefighter = MakePerson("Firefighter", 500, 990);
    ASSERT_TRUE(truck && firefighter);
    m->AddMissionSkills(firefighter->m_ppHandle);
    ASSERT_TRUE(GetSkillOf<CSkill_GetShearsFromCar>()->Apply(truck->m_ppHandle, firefighter->m_ppHandle));
    CSkill* open = GetSkillOf<CSkill_M04_OpenWreck>();
    Run(20 * kSecond, [&] { return open->CanApply(wreck, firefighter->m_ppHandle) && !firefighter->GetFrontAction(); });
    ASSERT_STREQ(firefighter->m_pType->m_pName.c_str(), "FirefighterShears");
    const int32_t persons = W().Persons().GetLiveCount();
    std::vector<const CBaseObject*> before;
    for (int32_t i = 0; i < W().Persons().GetHighWater(); ++i)
        before.push_back(W().Persons().At(i));
    ASSERT_TRUE(open->Apply(wreck, firefighter->m_ppHandle));
    Run(90 * kSecond, [&] { return W().Persons().GetLiveCount() > persons; });
    EXPECT_EQ(W().Persons().GetLiveCount(), persons + 1)
        << "the firefighter stands at " << firefighter->m_fPosX << "," << firefighter->m_fPosY << " facing "
        << firefighter->GetDirection();
    EXPECT_STREQ((*wreck)->GetName(), "xxx");
    // The driver lies injured, a civilian, close beside the wreck.
    CPerson* driver = nullptr;
    for (int32_t i = 0; i < W().Persons().GetHighWater(); ++i) {
        CBaseObject* o = W().Persons().At(i);
        if (o && std::find(before.begin(), before.end(), o) == before.end())
            driver = AsPerson(o);
    }
    ASSERT_TRUE(driver);
    EXPECT_TRUE(driver->IsInjured());
    EXPECT_EQ(driver->m_iRole, kRoleCivilian);
    // Given 500000 health; the injured lose a little with every tick since.
    EXPECT_LE(driver->m_iEnergy, 500000);
    EXPECT_GT(driver->m_iEnergy, 499000);
    EXPECT_LT(std::abs(driver->m_fPosX - (*wreck)->m_fPosX), 100.0f) << driver->m_fPosX;
    EXPECT_LT(std::abs(driver->m_fPosY - (*wreck)->m_fPosY), 100.0f) << driver->m_fPosY;
}

// An injured man treated by a doctor and then lifted by a paramedic who comes the way the
// doctor came, so the side point nearer to him is the one the doctor kneels on.
TEST_F(Mission04Play, AParamedicLiftsTheInjuredBesideTheDoctorWhoTreatsHim) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    const struct {
        int8_t lying;
        float dx, dy;
    } cases[] = {{0, -150, 300}, {0, 150, 300}, {0, 0, -300}, {6, -150, 300}, {4, 150, 300}, {2, -300, 100}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // On the grass below the road, apart from one another.
        const float x = 500.0f + 400.0f * (n % 5), y = 1450.0f + 400.0f * (n / 5);
        ++n;
        CPerson* injured = MakePerson("Civil - Man2", x, y, 0, c.lying);
        ASSERT_TRUE(injured);
        injured->Injure(false, false, false);
        CPerson* doctor = MakePerson("Doctor", x + c.dx, y + c.dy);
        CPerson* paramedic = MakePerson("Paramedic", x + c.dx + 8, y + c.dy + 8);
        ASSERT_TRUE(doctor && paramedic);
        ASSERT_TRUE(GetSkillOf<CSkill_HealInjured>()->Apply(injured->m_ppHandle, doctor->m_ppHandle));
        Run(40 * kSecond, [&] { return doctor->GetActionNumber() == 27; });
        ASSERT_EQ(doctor->GetActionNumber(), 27) << "the doctor treats the injured";
        ASSERT_TRUE(GetSkillOf<CSkill_ParamedicPickupInjured>()->Apply(injured->m_ppHandle, paramedic->m_ppHandle));
        Run(40 * kSecond, [&] { return paramedic->GetCarriedObject() != nullptr; });
        EXPECT_NE(paramedic->GetCarriedObject(), nullptr)
            << "the paramedic stands at " << paramedic->m_fPosX << "," << paramedic->m_fPosY << ", the doctor at "
            << doctor->m_fPosX << "," << doctor->m_fPosY << ", the injured at " << x << "," << y;
    }
}

TEST_F(Mission04Play, MoverBlockedAnswersAsTheCasesSay) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    CBaseObject** amok = m->m_hAmokCar.slot;
    CBaseObject** jam = m->m_hJam1[0].slot;
    CBaseObject** herbert = m->m_hHerbert.slot;
    CPerson* walker = MakePerson("Civil - Man1", 3000, 1500, kRoleCivilian);
    CCar* leaving = AsCar(m->m_hJam2[0].Object());
    leaving->AddAction(4, kActDisappear);
    struct Case {
        const char* what;
        CBaseObject** mover;
        CBaseObject** obstacle;
        int32_t step;
        bool limit, answer;
    };
    for (const Case& c :
         {Case{"no obstacle", jam, nullptr, 0, false, true}, Case{"limit on", amok, jam, 0, true, true},
          Case{"amok meets a car", amok, jam, 1, false, false}, Case{"a car meets amok", jam, amok, 1, false, false},
          Case{"a car driving out", leaving->m_ppHandle, walker->m_ppHandle, 1, false, false},
          Case{"plain traffic", jam, m->m_hJam1[1].slot, 0, false, true}}) {
        SCOPED_TRACE(c.what);
        m->m_bSpeedLimit = c.limit ? 1 : 0;
        EXPECT_EQ(m->OnMoverBlocked(c.mover, c.obstacle, c.step), c.answer);
    }
    // At step 0 the car driving out injures the walker and drives on.
    m->m_bSpeedLimit = 0;
    EXPECT_FALSE(m->OnMoverBlocked(leaving->m_ppHandle, walker->m_ppHandle, 0));
    EXPECT_TRUE(walker->IsInjured());
    // Herbert hit by a jam car is injured, the answer follows the other cases.
    EXPECT_TRUE(m->OnMoverBlocked(jam, herbert, 0));
    EXPECT_TRUE(AsPerson(*herbert)->IsInjured());
}

TEST_F(Mission04Play, TheSpeedingCarStartsAndADeathLoses) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    m->m_iAmokCountdown = 2;
    Run(3);
    CCar* amok = AsCar(m->m_hAmokCar.Object());
    ASSERT_TRUE(amok);
    EXPECT_EQ(amok->m_iLayer, 0);
    EXPECT_EQ(amok->m_fCurSpeed, 15.0f);
    EXPECT_EQ(amok->GetFrontAction()->m_iNumber, kActGoStraight);
    // Saved while it races: the run goes on the same.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(9));
    ASSERT_TRUE(M());
    EXPECT_EQ(harness.Image(), before);
    amok = AsCar(M()->m_hAmokCar.Object());
    ASSERT_TRUE(amok);
    // A walker on its lane is run down; one already lying injured there dies.
    CPerson* walker = MakePerson("Civil - Man1", float(amok->m_fPosX + 200), amok->m_fPosY, kRoleCivilian);
    CPerson* lying = MakePerson("Civil - Man1", float(amok->m_fPosX + 500), amok->m_fPosY, kRoleCivilian);
    ASSERT_TRUE(walker && lying);
    lying->Injure(false, false, false);

    Run(30 * kSecond, [this] { return Ended(false); });
    EXPECT_TRUE(Ended(false));
    EXPECT_TRUE(walker->IsInjured());
    ASSERT_TRUE(M());
    EXPECT_STREQ(M()->GetFailureText(), "Es hat zuviele Tote gegeben");
}

TEST_F(Mission04Play, LossesAndTheirTexts) {
    struct Case {
        const char* what;
        int32_t deadCivils, injuredUnits, injuredCivils, destroyedUnits;
        bool failed;
        const char* text;
    };
    for (const Case& c : {Case{"a death", 1, 0, 0, 0, true, "Es hat zuviele Tote gegeben"},
                          Case{"an injured unit", 0, 1, 0, 0, true, "Es hat zuviele Verletzte gegeben"},
                          Case{"five injured", 0, 0, 5, 0, true, "Es hat zuviele Verletzte gegeben"},
                          Case{"four injured", 0, 0, 4, 0, false, "Unbekannt"},
                          Case{"a vehicle lost", 0, 0, 0, 1, true, "Es hat zuviele zerstörte Fahrzeuge gegeben"}}) {
        SCOPED_TRACE(c.what);
        CMission04 m;
        m.DeadCivils = c.deadCivils;
        m.InjuredTaskforce = c.injuredUnits;
        m.InjuredCivils = c.injuredCivils;
        m.DestroyedApplicationVehicles = c.destroyedUnits;
        EXPECT_EQ(m.IsFailed(), c.failed);
        EXPECT_STREQ(m.GetFailureText(), c.text);
    }
}

TEST_F(Mission04Play, AStandingJamAtTheLimitLoses) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    Run(2);
    EXPECT_FALSE(Ended(false));
    CCar* last = AsCar(m->m_hJam2[1].Object());
    last->SetPosition(kv2w::kMission04JamLimitX, kv2w::kMission04JamLimitY, false, 0);
    Run(2, [this] { return Ended(false); });
    EXPECT_TRUE(Ended(false));
    ASSERT_TRUE(M());
    EXPECT_STREQ(M()->GetFailureText(), "Die Fahrzeuge haben sich zu weit gestaut");
}

TEST_F(Mission04Play, WonWithTheRoadClearAndTheJamsGone) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    m->OnObjectUsed(nullptr, m->m_hSpeedSwitch.slot);
    // A policeman redirects at "polizei_1": the third jam takes the detour.
    CPerson* police =
        MakePerson("Policeman", kv2w::kMission04PoliceX + 10, kv2w::kMission04PoliceY + 10, kRolePlayer, 4);
    ASSERT_TRUE(police);
    ASSERT_TRUE(GetSkillOf<CSkill_M04_Redirect>()->Apply(police->m_ppHandle, police->m_ppHandle));
    Run(kSecond, [&] { return M()->m_bJam3Redirected != 0; });
    ASSERT_TRUE(M()->m_bJam3Redirected);
    EXPECT_EQ(m->m_hJam3[0].Object()->GetLastActionNumber(), 0);
    // The road is not clear while wrecks stand on it; then it is and the jams drive off.
    Run(5);
    EXPECT_FALSE(m->m_bHighwayClear);
    m->OnBreakOpen(nullptr, m->m_hWrecks[0].slot);
    Run(1);
    TakeAwayInjured();
    ClearRoad(*m);
    // Saved in the middle: nothing changes.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(9));
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before);
    Run(2);
    EXPECT_TRUE(m->m_bHighwayClear);
    EXPECT_EQ(m->m_hJam1[0].Object()->GetLastActionNumber(), kActDisappear);
    // The policeman still redirects and the limit is on: not won yet.
    Run(5);
    EXPECT_FALSE(Ended(true));
    CBaseObject* redirecting = m->m_hRedirectingPoliceman.Object();
    ASSERT_TRUE(redirecting);
    redirecting->ClearActions();
    m->OnObjectUsed(nullptr, m->m_hSpeedSwitch.slot);
    Run(5, [this] { return Ended(true); });
    EXPECT_TRUE(Ended(true));
}

// The crew steps out beside the vehicle, whichever way it faces, and walks off; the
// vehicle can drive away then, and a firefighter who got out reaches the switch.
TEST_F(Mission04Play, TheCrewGetsOutBesideTheVehicleAndWalksOffInEveryDirection) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    CSkill* getOut = GetSkillOf<CSkill_CrewGetOut>();
    for (int8_t direction = 0; direction < 16; ++direction) {
        SCOPED_TRACE(direction);
        // Below the road, on the grass, where nothing else stands.
        const float x = 300.0f + 200.0f * (direction % 8), y = direction < 8 ? 1300.0f : 1600.0f;
        CCar* ambulance = MakeCar("F201", x, y, direction);
        ASSERT_TRUE(ambulance);
        CPerson* crew[] = {MakePerson("Paramedic", -100, -100), MakePerson("Doctor", -100, -100)};
        for (CPerson* p : crew) {
            ASSERT_TRUE(p);
            ASSERT_GE(ambulance->EnterCar(p->m_ppHandle), 0);
        }
        ASSERT_TRUE(getOut->Apply(ambulance->m_ppHandle, ambulance->m_ppHandle));
        Run(10 * kSecond, [&] { return ambulance->IsCarEmpty(); });
        ASSERT_TRUE(ambulance->IsCarEmpty()) << "both got out";
        for (int i = 0; i < 2; ++i) {
            CPerson* p = crew[i];
            EXPECT_EQ(ambulance->GetCollisionAt(ambulance->m_fPosX, ambulance->m_fPosY, ambulance->GetDirection(), -1),
                      nullptr)
                << "nobody stands in the vehicle's outline";
            p->QueueMoveTo(4, x + 60.0f * i - 30.0f, y + 150.0f, -1);
        }
        Run(30 * kSecond, [&] {
            return std::all_of(std::begin(crew), std::end(crew), [](CPerson* p) { return !p->GetFrontAction(); });
        });
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(crew[i]->m_fPosX, x + 60.0f * i - 30.0f, 12.0f) << i;
            EXPECT_NEAR(crew[i]->m_fPosY, y + 150.0f, 12.0f) << i;
        }
        ambulance->QueueMoveTo(4, x, y - 150.0f, -1);
        Run(20 * kSecond, [&] { return !ambulance->GetFrontAction(); });
        EXPECT_NEAR(ambulance->m_fPosY, y - 150.0f, 20.0f) << "drove off";
    }

    // A firefighter let out of an engine facing west walks to the switch.
    CCar* engine = MakeCar("F102", 1000, 1400, 12);
    CPerson* firefighter = MakePerson("Firefighter", -100, -100);
    ASSERT_TRUE(engine && firefighter);
    m->AddMissionSkills(firefighter->m_ppHandle);
    ASSERT_GE(engine->EnterCar(firefighter->m_ppHandle), 0);
    ASSERT_TRUE(getOut->Apply(engine->m_ppHandle, engine->m_ppHandle));
    Run(10 * kSecond, [&] { return engine->IsCarEmpty(); });
    ASSERT_TRUE(GetSkillOf<CSkill_M04_Switch>()->Apply(m->m_hSpeedSwitch.slot, firefighter->m_ppHandle));
    Run(60 * kSecond, [&] { return m->m_bSpeedLimit != 0; });
    EXPECT_TRUE(m->m_bSpeedLimit);
    EXPECT_EQ(Message(), "Tempolimit eingeschaltet!");
}

TEST(Mission04, ScoreAndTheBlockChecks) {
    // minutes, spent, score
    for (auto [minutes, spent, score] : {std::tuple{25, 8900, 100}, std::tuple{40, 12560, 40}}) {
        CMission04 m;
        m.m_iBudget = 15000;
        m.m_iMoney = 15000 - spent;
        m.m_iTicks = minutes * 60 * 20;
        EXPECT_EQ(m.GetScore(), score) << minutes;
    }
    // A block whose wreck count passes the table's room is refused.
    for (auto [written, ok] : {std::tuple{2, true}, std::tuple{33, false}, std::tuple{-1, false}}) {
        const std::vector<uint8_t> bytes = kv2w::Mission04BlockBytes(2, written);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission04 loaded;
        // Outside a world the paths are missing, so even a sound block answers false.
        loaded.Load(in);
        EXPECT_EQ(in.Failed(), !ok) << written;
    }
    CBaseMission* made = CreateMission(4);
    ASSERT_TRUE(dynamic_cast<CMission04*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission04");
    EXPECT_EQ(made->m_iCDTrack, 5);
    delete made;
}

} // namespace

namespace {
// Where the firefighter with the shears is after a reload: the one person of that type.
CPerson* ShearsCarrier(CEnvironment& world) {
    for (int32_t i = 0; i < world.Persons().GetHighWater(); ++i)
        if (CPerson* p = AsPerson(world.Persons().At(i)); p && p->m_pType->m_pName == "FirefighterShears")
            return p;
    return nullptr;
}
TEST_F(Mission04Play, ACountdownTheGameNeverHoldsIsRefused) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        const char* what;
        int32_t CMission04::*field;
        int32_t value;
        bool loads;
    } cases[] = {
        {"Herbert at his start", &CMission04::m_iHerbertCountdown, 14400, true},
        {"Herbert done", &CMission04::m_iHerbertCountdown, 0, true},
        {"Herbert below 0", &CMission04::m_iHerbertCountdown, -1, false},
        {"Herbert at the int floor", &CMission04::m_iHerbertCountdown, INT32_MIN, false},
        {"Herbert past his start", &CMission04::m_iHerbertCountdown, 14401, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kv2test::LoadsWithSaved(*m, c.field, c.value), c.loads);
    }
}

} // namespace

// A game saved while the firefighter walks to the wreck, or while he cuts, and loaded
// again: he still cuts the wreck open and the driver comes out.
TEST_F(Mission04Play, TheShearsStillOpenTheWreckAfterASaveAndLoad) {
    ASSERT_TRUE(Start());
    // ticks before saving, the action then at the front
    for (auto [savedAfter, front] : {std::pair{2 * kSecond, int32_t(kActGo)}, {20 * kSecond, int32_t(kActUseShears)}}) {
        SCOPED_TRACE(savedAfter);
        CBaseObject** wreck = M()->m_hWrecks[0].slot;
        // Closed again for the next case.
        (*wreck)->SetName("aufbrech_1");
        CPerson* firefighter = MakePerson("FirefighterShears", 1250, 1100);
        ASSERT_TRUE(firefighter);
        M()->AddMissionSkills(firefighter->m_ppHandle);
        ASSERT_TRUE(GetSkillOf<CSkill_M04_OpenWreck>()->Apply(wreck, firefighter->m_ppHandle));
        Run(savedAfter);
        ASSERT_TRUE(firefighter->GetFrontAction());
        EXPECT_EQ(firefighter->GetFrontAction()->m_iNumber, front);
        const int32_t persons = W().Persons().GetLiveCount();
        ASSERT_TRUE(harness.SaveAndLoad(9));
        ASSERT_TRUE(M());
        firefighter = ShearsCarrier(W());
        ASSERT_TRUE(firefighter);
        Run(60 * kSecond, [&] { return W().Persons().GetLiveCount() > persons; });
        EXPECT_EQ(W().Persons().GetLiveCount(), persons + 1)
            << "the firefighter stands at " << firefighter->m_fPosX << "," << firefighter->m_fPosY << " facing "
            << firefighter->GetDirection();
        EXPECT_STREQ((*M()->m_hWrecks[0].slot)->GetName(), "xxx");
        W().DeletePerson(firefighter->m_ppHandle, false);
        Run(1);
    }
}

// The trapped driver's wreck is taken away by the mission's loading skill while it is
// closed and by the general one once it is opened (named "xxx"); never by both.
TEST_F(Mission04Play, TheOpenedWreckIsLoadedByTheGeneralSkill) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    CBaseObject** wreck = m->m_hWrecks[0].slot;
    CCar* loader = MakeCar("F102", 1200, 1150, 2);
    ASSERT_TRUE(loader);
    const CSkill* mission = GetSkillOf<CSkill_M04_LoadUp>();
    const CSkill* general = GetSkillOf<CSkill_LoadUp>();
    // opened, the mission's skill applies, the general one applies
    for (auto [opened, byMission, byGeneral] : {std::tuple{false, true, false}, std::tuple{true, false, true}}) {
        SCOPED_TRACE(opened);
        if (opened)
            m->OnBreakOpen(nullptr, wreck);
        EXPECT_EQ(mission->CanApply(wreck, loader->m_ppHandle), byMission) << (*wreck)->GetName();
        EXPECT_EQ(general->CanApply(wreck, loader->m_ppHandle), byGeneral) << (*wreck)->GetName();
    }
}

// The recovery vehicle takes the wrecks and the pipe up, one at a time, and leaves with
// each: the opened wreck, the empty one and the pipe are all gone then.
TEST_F(Mission04Play, TheRecoveryVehicleTakesTheWrecksAndThePipeAway) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    m->OnBreakOpen(nullptr, m->m_hWrecks[0].slot);
    const CSkill* back = GetSkillOf<CSkill_ReturnToBase>();
    struct Load {
        const char* what;
        CBaseObject** target;
    };
    const Load loads[] = {{"the opened wreck", m->m_hWrecks[0].slot},
                          {"the empty wreck", m->m_hWrecks[1].slot},
                          {"the pipe", m->m_hPipe.slot}};
    for (const Load& load : loads) {
        SCOPED_TRACE(load.what);
        CCar* loader = MakeCar("F110", 2300, 1040, 4);
        ASSERT_TRUE(loader);
        m->AddMissionSkills(loader->m_ppHandle);
        const CSkill* skill = nullptr;
        for (const CSkill* s : {static_cast<const CSkill*>(GetSkillOf<CSkill_M04_LoadUp>()),
                                static_cast<const CSkill*>(GetSkillOf<CSkill_LoadUp>())})
            if (loader->HasSkill(s) && s->CanApply(load.target, loader->m_ppHandle))
                skill = s;
        ASSERT_TRUE(skill) << "no skill of the loader takes it";
        ASSERT_TRUE(skill->Apply(load.target, loader->m_ppHandle));
        ASSERT_LT(Run(60 * kSecond, [&] { return loader->m_hCarried.Object() != nullptr; }), 60 * kSecond)
            << "the loader stands at " << loader->m_fPosX << "," << loader->m_fPosY;
        ASSERT_TRUE(back->Apply(loader->m_ppHandle, loader->m_ppHandle));
        const int32_t id = (*load.target) ? (*load.target)->m_iId : -1;
        EXPECT_LT(Run(120 * kSecond, [&] { return !*load.target || (*load.target)->m_iId != id; }), 120 * kSecond)
            << "the load is still in the level";
    }
    EXPECT_TRUE(m->AreWrecksCleared());
}

// The driver freed from the wreck lies where the wreck's picture does not cover him:
// drawn in front of it, or with his whole picture clear of it.
TEST_F(Mission04Play, TheFreedDriverLiesInSight) {
    CMission04* m = Start();
    ASSERT_TRUE(m);
    CCar* wreck = AsCar(m->m_hWrecks[0].Object());
    ASSERT_TRUE(wreck);
    const int32_t before = W().Persons().GetHighWater();
    m->OnBreakOpen(nullptr, m->m_hWrecks[0].slot);
    ASSERT_EQ(W().Persons().GetHighWater(), before + 1);
    CPerson* driver = AsPerson(W().Persons().At(before));
    ASSERT_TRUE(driver && driver->IsInjured());
    wreck->UpdateScreenRect();
    driver->UpdateScreenRect();
    const CFloorPolygon &body = wreck->m_Footprint, &lying = driver->m_Footprint;
    const bool inFront = driver->m_fPosY > wreck->m_fPosY;
    const bool apart =
        lying.m_iBottom <= body.m_iTop || lying.m_iRight <= body.m_iLeft || lying.m_iLeft >= body.m_iRight;
    EXPECT_TRUE(inFront || apart) << "the driver lies at " << driver->m_fPosX << "," << driver->m_fPosY << ", drawn "
                                  << lying.m_iLeft << ".." << lying.m_iRight << " x " << lying.m_iTop << ".."
                                  << lying.m_iBottom << "; the wreck is drawn " << body.m_iLeft << ".." << body.m_iRight
                                  << " x " << body.m_iTop << ".." << body.m_iBottom;
}
