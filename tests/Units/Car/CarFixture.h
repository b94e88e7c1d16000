/*
 * Sets up and clears away what a car test needs. SetUp writes the sample types, points the global
 * location pointers at m_Screen and makes a 300 by 600 world current, while no mission runs until
 * StartMission is called. Tests then load types through Type or Write and place units with Make,
 * Person or Exposed, which hand out plain pointers to units reached through the world's handles.
 * TearDown undoes the globals in a fixed order, starting with the world. FixedAction and
 * ActionClassScope let a test put a predictable action behind an action number for as long as the
 * scope object lives.
 */
#pragma once
// A game directory with the sample types, a graphics device with texture pages, and a
// world of a full-size level shown by the game screen, for tests of cars.
#include "Action/Action.h"
#include "Action/ActionFactory.h"
#include "Mission/BaseMission.h"
#include "Shell/Shell.h"
#include "Ui/Location.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/Environment/Lightmap.h"
#include "World/TypeFixture.h"
#include "World/WorldServices.h"
#include "writers/CarTypeWriter.h"
#include "writers/SampleTypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv2test {

// An action that answers a fixed status; counts its calls.
class FixedAction : public CAction {
public:
    FixedAction(CBaseObject** owner, int32_t status, bool movement) : CAction(owner, movement), m_iStatus(status) {}
    // Start and Update give the same answer, so the status chosen at construction holds from the
    // first call until a test changes m_iStatus.
    int32_t Start() override { return m_iStatus; }
    int32_t Update() override { return m_iStatus; }
    bool CanSave() override { return false; }
    int32_t m_iStatus;
};

// Gives action numbers a class for one test and takes them away again.
class ActionClassScope {
public:
    // Puts back the class each number had before the first Give, so later tests see the usual
    // actions.
    ~ActionClassScope() {
        for (auto& [number, old] : m_Old)
            SetActionClass(number, old);
    }
    // The lambdas capture status and movement by value, because the factory calls them after Give
    // has returned.
    void Give(int32_t number, int32_t status = ActRunning, bool movement = false) {
        SActionClass cls{
            [=](CBaseObject** owner, ActionArgReader&) -> CAction* { return new FixedAction(owner, status, movement); },
            [=](CBaseObject** owner) -> CAction* { return new FixedAction(owner, status, movement); }};
        SActionClass old = SetActionClass(number, cls);
        // emplace leaves an existing entry alone. After two calls for the same number the map
        // still holds the class from before the first one, and that is what the destructor
        // restores.
        m_Old.emplace(number, old);
    }

private:
    std::map<int32_t, SActionClass> m_Old;
};

class CarTest : public TypeGraphicsFixture {
protected:
    void SetUp() override {
        TypeGraphicsFixture::SetUp();
        if (IsSkipped())
            return;
        InitDirectionTable();
        // Globals outlive a test, so the counter and the clock start from zero each time.
        g_iObjectCounter = 0;
        g_dwGameTime = 0;
        ASSERT_TRUE(kv2w::WriteSampleTypes(Game()));
        g_pLocGame = &m_Screen;
        g_pCurrentLocation = &m_Screen;
        g_pCurrentMission = nullptr;
        g_EnvironmentHooks = {};
        g_LightmapLoader.load = nullptr;
        // Kept here so that TearDown can undo what a test changes in the services.
        m_Services = g_WorldServices;
        world = std::make_unique<CEnvironment>();
        world->SetLevelSize(300, 600);
        SetCurrentWorld(world.get());
        SetGameWorld(world.get());
    }
    void TearDown() override {
        // The world goes first, while the mission and location pointers still lead to live
        // objects.
        world.reset();
        g_pCurrentMission = nullptr;
        mission.reset();
        g_pCurrentLocation = nullptr;
        g_pLocGame = nullptr;
        g_EnvironmentHooks = {};
        g_LightmapLoader = {};
        g_WorldServices = m_Services;
        TypeGraphicsFixture::TearDown();
    }

    // A sample vehicle of that name, written and loaded.
    kv2w::CarTypeFile Vehicle(const std::string& name, int crew = 2) {
        // The result is only a description in memory. A test may change its fields before passing
        // it to Write, which puts it on disk and loads it.
        return kv2w::SampleVehicle(name, 0xFD11, 0xFFFF, crew, 4.0f, -1);
    }
    CCarType* Write(const kv2w::CarTypeFile& file) {
        EXPECT_TRUE(kv2w::WriteCarType(Game(), file));
        return types.LoadCarType(file.name, kOnDemand);
    }
    CCarType* Type(const std::string& name) { return types.LoadCarType(name, kOnDemand); }
    CCar* Make(CCarType* type, int32_t mode, float x, float y, int8_t direction = 0) {
        // CreateCar answers a handle, a pointer to the slot that holds the object. Without a
        // handle the result is null, so a test that expects a car should check it.
        CBaseObject** h = world->CreateCar(type, mode, x, y, direction);
        return h ? static_cast<CCar*>(*h) : nullptr;
    }
    CPerson* Person(float x, float y, const char* type = "Firefighter", int32_t role = 5) {
        CBaseObject** h = world->CreatePerson(types.LoadPersonType(type, kOnDemand), role, x, y, 0);
        return h ? static_cast<CPerson*>(*h) : nullptr;
    }
    // A civilian contaminated with exposure 120 at (x, y).
    CPerson* Exposed(float x, float y) {
        CPerson* p = Person(x, y, "Civil - Man1", 0);
        p->m_cContamination = 2;
        p->m_iExposure = 120;
        return p;
    }
    CBaseMission& StartMission() {
        mission = std::make_unique<CBaseMission>();
        g_pCurrentMission = mission.get();
        return *mission;
    }

    CLocation m_Screen;
    std::unique_ptr<CEnvironment> world;
    std::unique_ptr<CBaseMission> mission;

private:
    WorldServices m_Services;
};

} // namespace kv2test
