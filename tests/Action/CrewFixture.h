#pragma once
// The shared vehicle-action world with the sample's vehicles and persons written to a
// game directory and loaded as the game loads them (door animations, exits, seats),
// ticked as the world ticks.
#include "Action/VehicleActionFixture.h"
#include "Base/BankMgr.h"
#include "Movement/CornerStore.h"
#include "World/TypeFixture.h"
#include "support/HookMission.h"
#include "writers/CarTypeWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/SampleTypes.h"

#include <string>

namespace kv2test {

class CrewTest : public VehicleActionTest {
protected:
    void SetUp() override {
        // The skills as the test made them (the registry, or none), not the stand-in.
        const auto findSkill = g_WorldServices.findSkill;
        VehicleActionTest::SetUp();
        g_WorldServices.findSkill = findSkill;
        // The path search's corner store, as the game makes it when it starts.
        g_pCLHolder = &corners;
        if (!UseDevice())
            GTEST_SKIP() << "no graphics device";
        g_pBankMgr = new CBankMgr();
        ASSERT_TRUE(kv2w::WriteSampleTypes(written.Game()));
        // The type a paramedic takes up a patient with, found on demand as in the game.
        ASSERT_TRUE(kv2w::WritePersonType(Game(), PersonFile("ParamedicWithInjured")));
    }
    void TearDown() override {
        VehicleActionTest::TearDown();
        g_pCLHolder = nullptr;
        types.Init(); // the pictures go before their pages
        delete g_pBankMgr;
        g_pBankMgr = nullptr;
    }

    // A sample vehicle of that name, written and loaded.
    kv2w::CarTypeFile Vehicle(const std::string& name, int crew = 2) {
        return kv2w::SampleVehicle(name, 0xFD11, 0xFFFF, crew, 4.0f, -1);
    }
    CCarType* Write(const kv2w::CarTypeFile& file) {
        EXPECT_TRUE(kv2w::WriteCarType(Game(), file));
        return types.LoadCarType(file.name, kOnDemand);
    }
    CCarType* Type(const std::string& name) { return types.LoadCarType(name, kOnDemand); }
    CCar* Make(CCarType* type, int32_t mode, float x, float y, int8_t direction = 0) {
        return MakeCar(type, x, y, direction, mode);
    }
    std::string Game() const { return written.Game(); }

    // A vehicle of that name with OPENING (frames), OPEN, LANDED and HOPEN graphics for
    // every direction, or without door graphics.
    CCarType* DoorVehicle(const std::string& name, int crew = 2, int openingFrames = 3, bool doors = true) {
        kv2w::CarTypeFile f = Vehicle(name, crew);
        if (doors) {
            for (const char* anim : {"OPENING", "OPEN", "LANDED", "HOPEN"}) {
                if (openingFrames == 0 && std::string(anim) == "OPENING")
                    continue;
                kv2w::Animation a{anim, {}};
                const int frames = std::string(anim) == "OPENING" ? openingFrames : 1;
                for (int d = 0; d < 16; ++d)
                    a.directions[d] = kv2w::BoxGraphic(40, 30, 0xF0F0, frames);
                f.animations.push_back(a);
            }
        }
        f.exits[2] = f.exits[1]; // the F109's passenger exit
        f.exits[2].present = true;
        return Write(f);
    }
    // A person type of that name with STAY, GO and a USE of three frames.
    CPersonType* PersonType(const std::string& name) {
        if (CPersonType* known = types.FindPersonType(name, true))
            return known;
        EXPECT_TRUE(kv2w::WritePersonType(Game(), PersonFile(name)));
        return types.LoadPersonType(name, kOnDemand);
    }
    // The file PersonType writes.
    kv2w::PersonTypeFile PersonFile(const std::string& name) {
        kv2w::PersonTypeFile f;
        f.name = name;
        f.speed = 1.5f;
        f.footprint = kv2w::RectPolygon(-5, -3, 5, 3);
        for (int d = 0; d < 16; ++d)
            f.lyingFootprints[d] = kv2w::RectPolygon(-14, -5, 14, 5);
        for (const char* anim : {"STAY", "GO", "USE", "LAY"}) {
            kv2w::Animation a{anim, {}};
            for (int d = 0; d < 16; ++d)
                a.directions[d] = kv2w::BoxGraphic(10, 30, 0xF00F, std::string(anim) == "USE" ? 3 : 1);
            f.animations.push_back(a);
        }
        return f;
    }
    CPerson* Unit(const std::string& type, float x, float y, int32_t role = 5) {
        CBaseObject** h = world->CreatePerson(PersonType(type), role, x, y, 0);
        return h ? static_cast<CPerson*>(*h) : nullptr;
    }
    // One game tick of the world.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            g_dwGameTime += 50;
            world->Update();
        }
    }
    // Ticks until the object's queue is empty (at most a limit); the ticks it took.
    int RunOut(CBaseObject* o, int limit = 400) {
        int n = 0;
        while (o->GetActionCount() > 0 && n < limit) {
            Tick();
            ++n;
        }
        return n;
    }
    HookMission& StartHookMission(int32_t number = 100) {
        auto m = std::make_unique<HookMission>();
        m->m_iMissionNumber = number;
        HookMission& ref = *m;
        mission = std::move(m);
        g_pCurrentMission = mission.get();
        return ref;
    }

    CCLHolder corners;
    TypeDirectory written;
    CTypeHolder& types = written.types;
    std::unique_ptr<CEnvironment>& world = m_pWorld;
    std::unique_ptr<CBaseMission>& mission = m_pMission;
};

} // namespace kv2test
