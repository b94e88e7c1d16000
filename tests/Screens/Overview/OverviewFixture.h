#pragma once
// The real overview screen on the offscreen device over a started mission on a level
// of the sample types (routes, base, area and entry points of the fixture's own),
// plain screens standing in for the others, ticks by hand.
#include "Base/Config.h"
#include "Base/Font.h"
#include "Base/MPGManager.h"
#include "Mission/BaseMission.h"
#include "Screens/LocGame.h"
#include "Screens/Overview/LocOverview.h"
#include "Shell/Init.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"
#include "World/TypeHolder.h"
#include "support/MissionHarness.h"
#include "writers/SampleLevel.h"
#include "writers/SampleParts.h"
#include "writers/SampleTypes.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kv2test {

class OverviewMission : public CBaseMission {
public:
    OverviewMission() { m_iMissionNumber = 2; }
    bool Setup() override {
        SetTitle("Gasexplosion!");
        SetLevelName("overview");
        m_iBudget = 100000;
        return true;
    }
};

// A screen that only notes that it became current and counts its updates.
struct OverviewStandIn : CLocation {
    OverviewStandIn(std::string n, std::vector<std::string>* log) : name(std::move(n)), events(log) {}
    bool Activate() override {
        events->push_back(name);
        return true;
    }
    void Update(bool) override { ++updates; }
    std::string name;
    std::vector<std::string>* events;
    int updates = 0;
};

class OverviewTest : public ::testing::Test {
protected:
    // Where vehicles come into the level: the road's (first) and the boats' (fifth).
    static constexpr int kRoadX = 2000, kRoadY = 400, kBoatX = 1000, kBoatY = 300;

    static kv2w::LevelFile Level(bool boatEntry) {
        kv2w::LevelFile level = kv2w::SampleLevel();
        kv2w::LevelSettings& s = level.settings;
        for (auto& arrival : s.arrivals)
            arrival = {kRoadX, kRoadY, 100, 4};
        s.arrivals[4] = boatEntry ? std::array<int32_t, 4>{kBoatX, kBoatY, 80, 20} : std::array<int32_t, 4>{};
        s.overview = {150, 600, 800, 200, 120, 80};
        // The level's lists: helicopter, plane, boat, road.
        s.polygons = {kv2w::Ring{{150, 600}, {150, 600}, {190, 600}}, kv2w::Ring{{150, 600}},
                      kv2w::Ring{{20, 700}, {60, 700}}, kv2w::Ring{{100, 300}, {200, 300}, {200, 400}}};
        return level;
    }

    void SetUp() override { Start(true); }

    // The mission plays on the fixture's level, or on the one given.
    void Start(bool boatEntry, const kv2w::LevelFile* level = nullptr) {
        if (!harness.Ready())
            KV2_SKIP_WITHOUT_DEVICE("graphics device");
        std::string error;
        ASSERT_TRUE(harness.WriteSampleLevel());
        ASSERT_TRUE(harness.WriteLevel("overview", level ? *level : Level(boatEntry)));
        ASSERT_TRUE(kv2w::WriteOverviewPictures(&error)) << error;
        const std::string game = harness.Game();
        ASSERT_TRUE(kv2w::WriteCarType(game, kv2w::SampleVehicle("F111", 0xF888, 0xFFFF, 0, 9.0f, 20)));
        ASSERT_TRUE(kv2w::WriteCarType(game, kv2w::SampleVehicle("F115", 0xF22F, 0xFFFF, 2, 3.0f, 21)));
        ASSERT_TRUE(kv2w::WritePersonType(game, kv2w::SamplePerson("RescueDogTrainer", 0xF840, {"F301"}, 15)));
        ASSERT_TRUE(kv2w::WritePersonType(game, kv2w::SamplePerson("RescueDogTrainerWithDog", 0xF840, {"F301"}, 16)));
        g_pMPGManager = new CMPGManager();
        ASSERT_TRUE(g_pMPGManager->Init());
        g_pLocGame = &gameScreen;
        g_pLocBase = &base;
        g_pLocPause = &pause;
        g_pLocMainMenu = &menu;
        g_pLocMissionControl = &control;
        overview = new CLocOverview();
        g_pLocOverview = overview;
        g_pCurrentLocation = overview;
        ASSERT_TRUE(overview->Init());
        g_LocGameServices.moveBaseCamera = [this](int area, bool atOnce) {
            events.push_back("camera " + std::to_string(area) + (atOnce ? " at once" : " glide"));
        };
        mission = new OverviewMission();
        ASSERT_TRUE(harness.Start(mission));
        g_pCurrentLocation = overview;
        g_iCurrentLocationId = 0;
        events.clear();
    }

    void TearDown() override {
        g_LocGameServices = LocGameServices();
        g_pCurrentLocation = overview;
        delete overview;
        overview = nullptr;
        g_pCurrentLocation = nullptr;
        g_pPreviousLocation = nullptr;
        g_pLocGame = g_pLocBase = g_pLocPause = g_pLocMainMenu = g_pLocMissionControl = g_pLocOverview = nullptr;
        g_iCurrentLocationId = 0;
        if (fonts) {
            FreeFonts();
            delete g_pConsoleFont;
            g_pConsoleFont = nullptr;
            fonts = false;
        }
        delete g_pMPGManager;
        g_pMPGManager = nullptr;
    }

    // The overview's fonts ("misc1", "misc3" and the others) from the sample's font files.
    void UseFonts() {
        std::string error;
        ASSERT_TRUE(kv2w::WriteFonts(&error)) << error;
        ASSERT_TRUE(LoadFonts());
        fonts = true;
    }

    CEnvironment& World() { return harness.World(); }
    CCarType* Car(const char* name) { return g_pTypeHolder->LoadCarType(name, kOnDemand); }
    CPersonType* Person(const char* name) { return g_pTypeHolder->LoadPersonType(name, kOnDemand); }

    // A vehicle that left the base for the route, with its crew.
    static std::unique_ptr<COverviewEntry> Entry(CCarType* type, int32_t route, std::vector<CPersonType*> crew = {}) {
        auto e = std::make_unique<COverviewEntry>();
        e->m_pCarType = type;
        e->m_iRoute = route;
        e->m_iCrewTypes = static_cast<int32_t>(crew.size());
        for (size_t i = 0; i < crew.size(); ++i)
            e->m_pCrewTypes[i] = crew[i];
        return e;
    }

    // One tick of the overview as the game screen's update runs it.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            g_pCurrentLocation = overview;
            overview->Update(true);
        }
    }

    // The player cars of the world (mode 2).
    std::vector<CBaseObject**> PlayerCars() {
        std::vector<CBaseObject**> cars;
        CObjectTable<CBaseObject>& table = World().Cars();
        for (int32_t i = 0; i < table.GetHighWater(); ++i)
            if (auto* car = dynamic_cast<CCar*>(table.At(i)); car && car->m_iMode == 2)
                cars.push_back(table.Slot(i));
        return cars;
    }

    MissionHarness harness;
    std::vector<std::string> events;
    OverviewStandIn gameScreen{"game", &events}, base{"base", &events}, pause{"pause", &events}, menu{"menu", &events},
        control{"mission control", &events};
    CLocOverview* overview = nullptr;
    OverviewMission* mission = nullptr;
    bool fonts = false;
};

} // namespace kv2test
