#pragma once
// The car test world with vehicles that have door animations and persons of the types
// the crew and casualty actions tell apart, ticked as the world ticks.
#include "Units/Car/CarFixture.h"
#include "support/HookMission.h"
#include "writers/PersonTypeWriter.h"

#include <string>

namespace kv2test {

class CrewTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        if (IsSkipped())
            return;
        g_WorldServices.findType = [this](int32_t kind, const std::string& name, const std::string&) -> CBaseType* {
            if (kind == kKindCar)
                return types.LoadCarType(name, kOnDemand);
            if (kind == kKindPerson)
                return PersonType(name);
            return nullptr;
        };
    }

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
        EXPECT_TRUE(kv2w::WritePersonType(Game(), f));
        return types.LoadPersonType(name, kOnDemand);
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
};

} // namespace kv2test
