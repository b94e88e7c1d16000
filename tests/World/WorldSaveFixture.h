#pragma once
// A game world of the sample types, filled with every kind of saved object, for the
// world block and the savegame files.
#include "Platform/Stream.h"
#include "Units/Car/CarType.h"
#include "Units/House/HouseType.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/Environment/WorldSave.h"
#include "World/GazerTarget.h"
#include "World/TypeFixture.h"
#include "World/VObject.h"
#include "World/WorldFixture.h"
#include "writers/SampleTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace kv2test {

// Puts the savegame seams back as they were.
class SaveHooksScope {
public:
    SaveHooksScope() : m_Hooks(g_WorldSaveHooks), m_Level(g_LoadLevelForSavegame) {}
    ~SaveHooksScope() {
        g_WorldSaveHooks = m_Hooks;
        g_LoadLevelForSavegame = m_Level;
    }

private:
    SWorldSaveHooks m_Hooks;
    std::function<bool(CEnvironment&, const std::string&)> m_Level;
};

class WorldSaveTest : public TypeGraphicsFixture {
protected:
    void SetUp() override {
        TypeGraphicsFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(kv2w::WriteSampleTypes(Game()));
        stuff.LoadMaterials();
        stuff.LoadTerrains();
        types.Init();
        names = kv2w::GetSampleTypeNames();
        world = std::make_unique<CEnvironment>();
        SetCurrentWorld(world.get());
        SetGameWorld(world.get());
        InitDirectionTable();
        world->m_sLevelPath = LevelPathOfName("testlevel");
        // The level reader is not part of these tests: the double only counts.
        g_LoadLevelForSavegame = [this](CEnvironment& w, const std::string& path) {
            levelsRead.push_back(path);
            return &w == world.get();
        };
    }
    void TearDown() override {
        if (world)
            world->Clear(true);
        world.reset();
        TypeGraphicsFixture::TearDown();
    }

    CObjectType* ObjectType(size_t i = 0) {
        const std::string& n = names.objects.at(i);
        const size_t slash = n.find('/');
        return types.LoadObjectType(n.substr(slash + 1), n.substr(0, slash), kOnDemand);
    }

    // Objects in slots 0 to 7 of which only slot 7 is kept, a house, a fire engine,
    // a person, a hostile person, a scenery object and two gazer targets.
    void Populate() {
        for (int i = 0; i < 8; ++i)
            world->CreateObject(ObjectType(), 300.0f + 40.0f * static_cast<float>(i), 400.0f);
        for (int i = 0; i < 7; ++i)
            world->DeleteObject(world->Objects().Slot(i));
        world->CreateCar(types.LoadCarType("F101", kOnDemand), 2, 800.0f, 600.0f, 3);
        world->CreatePerson(types.LoadPersonType(names.persons.at(0), kOnDemand), 5, 900.0f, 700.0f, 5);
        world->CreatePerson(types.LoadPersonType(names.persons.at(0), kOnDemand), 4, 1000.0f, 700.0f, 9);
        auto* area = new CVObject;
        area->SetName("Teich");
        world->InsertIntoTable(kKindVObject, area);
        world->m_GazerTargets.push_back(nullptr);
        auto* gazer = new CGazerTarget;
        gazer->m_iX = 120;
        gazer->m_iY = 130;
        gazer->m_iRadius = 40;
        gazer->m_pName = "Unfall";
        world->m_GazerTargets.push_back(gazer);
        world->m_Clock.iHour = 17;
        world->m_Clock.iMinute = 42;
        world->m_iTintColor = 0x11223344;
    }

    std::vector<uint8_t> Saved() {
        Platform::MemorySink sink;
        Platform::BinaryWriter out(sink);
        EXPECT_TRUE(world->SaveState(out));
        return sink.Data();
    }
    bool Load(const std::vector<uint8_t>& bytes) {
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
        return world->LoadState(in);
    }
    // Each object's own record, slot by slot and kind by kind: two worlds are the
    // same when these are.
    std::vector<std::vector<uint8_t>> Records() {
        std::vector<std::vector<uint8_t>> all;
        for (int32_t kind : {kKindObject, kKindHouse, kKindCar, kKindPerson, kKindVObject}) {
            CObjectTable<CBaseObject>* table = world->GetTable(kind);
            all.push_back({static_cast<uint8_t>(table->GetHighWater()), static_cast<uint8_t>(table->GetLiveCount())});
            for (int32_t i = 0; i < table->GetHighWater(); ++i) {
                Platform::MemorySink sink;
                Platform::BinaryWriter out(sink);
                if (CBaseObject* o = table->At(i)) {
                    EXPECT_EQ(o->m_ppHandle, table->Slot(i));
                    o->SaveState(out);
                }
                all.push_back(sink.Data());
            }
        }
        return all;
    }

    kv2w::SampleTypeNames names;
    std::unique_ptr<CEnvironment> world;
    std::vector<std::string> levelsRead;
    ServicesScope services;
    SaveHooksScope hooks;
};

} // namespace kv2test
