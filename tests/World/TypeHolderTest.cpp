/*
 * Checks what a type holder loads, finds, keeps and reports. A test writes small type files into
 * the temporary game directory, asks the holder for the types by name, then reads the outcome from
 * counters, slots and captured message boxes. Purging depends on an order: clear the used flags,
 * mark what is needed, then purge. The last test sends world objects through their saved records
 * to see which type and category come out.
 */
#include "Platform/Stream.h"
#include "Units/Car/CarType.h"
#include "Units/House/HouseType.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/PersonType.h"
#include "World/TypeFixture.h"
#include "World/WorldFixture.h"
#include "World/WorldServices.h"
#include "writers/CarTypeWriter.h"
#include "writers/HouseTypeWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/TypeListWriter.h"
#include "writers/WriterFile.h"

#include <memory>

namespace {

// The helpers only write files; loading is left to the test. Their ASSERT_TRUE returns from the
// helper alone, so the test itself runs on after a failed write.
class TypeHolderTest : public TypeFixture {
protected:
    void Object(const std::string& name, const std::string& category, std::vector<kv2w::ObjectChild> children = {},
                std::vector<std::string> flames = {}) {
        kv2w::ObjectTypeFile f;
        f.name = name;
        f.category = category;
        f.footprint = kv2w::RectPolygon(-5, -5, 5, 5);
        f.children = std::move(children);
        for (const std::string& flame : flames) {
            kv2w::ObjectFire fire;
            fire.name = flame;
            f.smallFires.push_back(fire);
        }
        ASSERT_TRUE(kv2w::WriteObjectType(Game(), f));
    }
    void Car(const std::string& name, const std::string& wreck = "") {
        kv2w::CarTypeFile f;
        f.name = name;
        f.wreck = wreck;
        for (auto& p : f.footprints)
            p = kv2w::RectPolygon(-20, -10, 20, 10);
        ASSERT_TRUE(kv2w::WriteCarType(Game(), f));
    }
    void House(const std::string& name, std::vector<kv2w::HouseChild> children) {
        kv2w::HouseTypeFile f;
        f.name = name;
        f.footprint = kv2w::RectPolygon(-50, -30, 50, 30);
        f.outdoorChildren = std::move(children);
        ASSERT_TRUE(kv2w::WriteHouseType(Game(), f));
    }
    void Person(const std::string& name) {
        kv2w::PersonTypeFile f;
        f.name = name;
        f.footprint = kv2w::RectPolygon(-4, -4, 4, 4);
        ASSERT_TRUE(kv2w::WritePersonType(Game(), f));
    }
    // Compares pointers, not names. A purge leaves holes between used slots, so null entries are
    // stepped over; -1 means the holder does not keep the type.
    int Slot(const CBaseType* type) const {
        for (int i = 0; i < types.m_iCapacity; ++i)
            if (types.GetEntry(i) && types.GetEntry(i)->m_pType.get() == type)
                return i;
        return -1;
    }
};

TEST_F(TypeHolderTest, GrowsByThirtyTwoAndRefillsFreeSlots) {
    EXPECT_EQ(types.m_iCapacity, 32);
    std::vector<CObjectType*> loaded;
    for (int i = 0; i < 33; ++i) {
        Object("Thing" + std::to_string(i), "Misc");
        loaded.push_back(types.LoadObjectType("Thing" + std::to_string(i), "Misc", kOnDemand));
        ASSERT_NE(loaded.back(), nullptr);
    }
    // The 33rd type no longer fits into 32 slots: the capacity goes up by 32 to 64, and the type
    // lands in slot 32, the first new one.
    EXPECT_EQ(types.m_iCapacity, 64);
    EXPECT_EQ(Slot(loaded[32]), 32);
    EXPECT_EQ(types.m_iTotal, 33);
    EXPECT_EQ(types.m_iObjectTypes, 33);
    EXPECT_EQ(types.GetObjectTypeByIndex(5), loaded[5]);
    // The index runs over the types of one kind, not over slots: 33 objects have the indexes 0 to
    // 32, and car 0 is null although 33 slots are filled.
    EXPECT_EQ(types.GetObjectTypeByIndex(33), nullptr);
    EXPECT_EQ(types.GetCarTypeByIndex(0), nullptr);

    // Everything but Thing7 is purged; the next type takes slot 0.
    types.ResetUsedFlags();
    // The mark has to come after the reset, which would wipe it, and before the purge, which drops
    // on-demand types that have none.
    types.SetObjectTypeUsed("Thing7", "Misc");
    types.PurgeUnneededTypes();
    EXPECT_EQ(types.m_iTotal, 1);
    EXPECT_EQ(types.m_iObjectTypes, 1);
    EXPECT_EQ(types.FindObjectType("Thing7", "Misc", true), loaded[7]);
    EXPECT_EQ(types.m_iCapacity, 64);
    Car("F101");
    EXPECT_EQ(Slot(types.LoadCarType("F101", kOnDemand)), 0);
    EXPECT_EQ(types.m_iCarTypes, 1);
}

TEST_F(TypeHolderTest, FindWithoutLoadAndNamesOfEqualHash) {
    Car("F101");
    // With true the search stays among the loaded types: the file exists, yet the result is null
    // and the total stays 0. With false a miss goes on to read the file.
    EXPECT_EQ(types.FindCarType("F101", true), nullptr);
    EXPECT_EQ(types.m_iTotal, 0);
    CCarType* car = types.FindCarType("F101", false);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(types.FindCarType("F101", true), car);
    EXPECT_EQ(types.m_ppEntries[0]->m_iHow, kOnDemand);

    // "Aa" and "BB" share a hash but are two types; the category tells apart too.
    Object("Aa", "Misc");
    // With the factor 31 both names give 2112: 65 * 31 + 97 for "Aa" and 66 * 31 + 66 for "BB". A
    // lookup by hash alone would hand out the wrong type, so the name has to be compared too.
    Object("BB", "Misc");
    Object("Aa", "Smut");
    CObjectType* aa = types.LoadObjectType("Aa", "Misc", kOnDemand);
    CObjectType* bb = types.LoadObjectType("BB", "Misc", kOnDemand);
    CObjectType* smut = types.LoadObjectType("Aa", "Smut", kOnDemand);
    ASSERT_TRUE(aa && bb && smut);
    EXPECT_NE(aa, bb);
    EXPECT_NE(aa, smut);
    EXPECT_EQ(bb->m_pName, "BB");
    EXPECT_EQ(types.FindObjectType("BB", "Misc", true), bb);
    EXPECT_EQ(types.m_iObjectTypes, 3);

    // World objects reach the holder by their own kind numbers.
    EXPECT_EQ(FindTypeOfKind(3, "F101", ""), car);
    EXPECT_EQ(FindTypeOfKind(1, "Aa", "Smut"), smut);
    // Kind 1 is an object, 3 a car; the next test adds 2 for a person and 4 for a house. Kind 5
    // finds nothing, although a car of this name is loaded.
    EXPECT_EQ(FindTypeOfKind(5, "F101", ""), nullptr);
    EXPECT_EQ(g_WorldServices.objectTypeCategory(smut), "Smut");
}

TEST_F(TypeHolderTest, ATypeBuiltInMemoryIsFoundAsIfReadFromItsFile) {
    // No file exists for any of them: each is found by its kind, name and category.
    CCarType* car = types.AddType(std::make_unique<CCarType>("F999"));
    CPersonType* person = types.AddType(std::make_unique<CPersonType>("Walker"));
    CHouseType* house = types.AddType(std::make_unique<CHouseType>("Hut"));
    CObjectType* crate = types.AddType(std::make_unique<CObjectType>("Crate", "Misc"));
    EXPECT_EQ(types.m_iTotal, 4);
    EXPECT_EQ(types.m_iCarTypes, 1);
    EXPECT_EQ(types.m_iObjectTypes, 1);
    EXPECT_EQ(FindTypeOfKind(3, "F999", ""), car);
    EXPECT_EQ(FindTypeOfKind(2, "Walker", ""), person);
    EXPECT_EQ(FindTypeOfKind(4, "Hut", ""), house);
    EXPECT_EQ(FindTypeOfKind(1, "Crate", "Misc"), crate);
    EXPECT_EQ(types.GetCarTypeByIndex(0), car);
    EXPECT_TRUE(boxes.boxes.empty()) << "nothing was read";
    // Of another kind or category it is not that type; a kind without a holder entry is refused.
    EXPECT_EQ(types.FindObjectType("Crate", "Trees", true), nullptr);
    EXPECT_EQ(types.FindPersonType("F999", true), nullptr);
    EXPECT_EQ(types.AddType(std::make_unique<CBaseType>("Plain")), nullptr);
    EXPECT_EQ(types.m_iTotal, 4);
}

TEST_F(TypeHolderTest, FailedFileKeepsNoType) {
    EXPECT_EQ(types.LoadCarType("Missing", kOnDemand), nullptr);
    EXPECT_TRUE(Shown("Failed opening cartype"));
    // Three bytes can be opened but end before a whole type is read, a different failure from the
    // missing car file above.
    ASSERT_TRUE(kv2w::SaveBytes(Game() + "/Persons/Broken.kpt", {'M', 'E', 'N'}));
    EXPECT_EQ(types.LoadPersonType("Broken", kOnDemand), nullptr);
    EXPECT_EQ(types.m_iTotal, 0);
    for (int i = 0; i < types.m_iCapacity; ++i)
        EXPECT_EQ(types.GetEntry(i), nullptr);
}

TEST_F(TypeHolderTest, AFailedTypeIsReportedOnceUntilTheNextLevelOrPurge) {
    ASSERT_TRUE(kv2w::SaveBytes(Game() + "/Persons/Broken.kpt", {'M', 'E', 'N'}));
    // A level with a hundred persons of the broken type.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(types.LoadPersonType("Broken", kOnDemand), nullptr);
    EXPECT_EQ(types.FindPersonType("Broken", false), nullptr);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // Mended, it loads once the failure is forgotten: at the next level load or purge.
    Person("Broken");
    // The file is good by now, but the remembered failure still decides, so a mended file alone
    // changes nothing.
    EXPECT_EQ(types.LoadPersonType("Broken", kOnDemand), nullptr);
    types.PurgeUnneededTypes();
    EXPECT_NE(types.LoadPersonType("Broken", kOnDemand), nullptr);
    EXPECT_EQ(types.LoadCarType("Missing", kOnDemand), nullptr);
    EXPECT_EQ(types.LoadCarType("Missing", kOnDemand), nullptr);
    EXPECT_EQ(boxes.boxes.size(), 2u);
    // No level file of this name was written, yet the call still forgets the failures: the car is
    // tried again and the count goes from 2 to 3.
    types.LoadLevelTypes("level/none.klf", false, 0);
    EXPECT_EQ(types.LoadCarType("Missing", kOnDemand), nullptr);
    EXPECT_EQ(boxes.boxes.size(), 3u);
}

TEST_F(TypeHolderTest, ReferencesLoadAndKeepTheirTypes) {
    // An object whose child is itself, and a flame that cannot be loaded.
    kv2w::ObjectChild self;
    self.category = "Misc";
    self.name = "Lamp";
    Object("Lamp", "Misc", {self}, {"NoSuchFlame"});
    CObjectType* lamp = types.LoadObjectType("Lamp", "Misc", kOnDemand);
    ASSERT_NE(lamp, nullptr);
    // The child must resolve to the lamp that is still being loaded. If every reference started a
    // fresh load, this one would never end.
    EXPECT_EQ(lamp->m_Children[0].m_pType, lamp);
    EXPECT_TRUE(Shown("Failed loading Flame \"NoSuchFlame\" in \"Lamp\""));

    // Only the house refers to the bench; purging keeps it with the house.
    Object("Bench", "Garden");
    kv2w::HouseChild bench;
    bench.category = "Garden";
    bench.name = "Bench";
    House("Villa", {bench});
    CHouseType* villa = types.LoadHouseType("Villa", kOnDemand);
    ASSERT_NE(villa, nullptr);
    CObjectType* benchType = villa->m_OutdoorChildren.at(0).m_pType;
    ASSERT_NE(benchType, nullptr);

    // A preloaded car keeps its wreck, which came in on demand.
    Car("F102", "F102Wrack");
    Car("F102Wrack");
    CCarType* f102 = types.LoadCarType("F102", kPreloaded);
    ASSERT_NE(f102, nullptr);
    ASSERT_NE(f102->m_pWreckType, nullptr);

    types.ResetUsedFlags();
    // Only the villa is marked. The car survives because it is preloaded, the bench and the wreck
    // because a kept type refers to them.
    types.SetHouseTypeUsed("Villa");
    types.PurgeUnneededTypes();
    EXPECT_EQ(types.FindObjectType("Bench", "Garden", true), benchType);
    EXPECT_EQ(types.FindObjectType("Lamp", "Misc", true), nullptr);
    EXPECT_EQ(types.FindCarType("F102Wrack", true), f102->m_pWreckType);
    // Villa, Bench, F102 and F102Wrack remain. The lamp refers to itself, but that does not keep
    // it once nothing else does.
    EXPECT_EQ(types.m_iTotal, 4);

    // A wreck that cannot be loaded is reported; the car stays.
    Car("F103", "Nothing");
    EXPECT_NE(types.LoadCarType("F103", kOnDemand), nullptr);
    EXPECT_TRUE(Shown("Failed loading Wreck \"Nothing\" in \"F103\""));
}

TEST_F(TypeHolderTest, PreloadList) {
    Car("F101");
    Person("Doctor");
    Object("BigFlame", "Flames");
    House("Villa", {});
    // Five lines make four types: the letter q is skipped without a box, so Doctor comes from the
    // p line alone.
    kv2w::WritePreloadList(
        Game(),
        {{'c', "", "F101"}, {'q', "", "Doctor"}, {'p', "", "Doctor"}, {'o', "Flames", "BigFlame"}, {'h', "", "Villa"}});
    EXPECT_TRUE(types.PreInitTypes());
    EXPECT_EQ(types.m_iTotal, 4);
    EXPECT_EQ(types.m_iCarTypes, 1);
    EXPECT_EQ(types.m_iPersonTypes, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(types.GetEntry(i)->m_iHow, kPreloaded);
    // No type is marked after this reset, and still none is purged: a preloaded type needs no used
    // flag.
    types.ResetUsedFlags();
    types.PurgeUnneededTypes();
    EXPECT_EQ(types.m_iTotal, 4);

    // A missing list is no error.
    CTypeHolder fresh;
    fresh.Init();
    // The configuration is global; the fixture's destructor puts the old path back, so later tests
    // do not see this one.
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s/none", Game().c_str());
    EXPECT_TRUE(fresh.PreInitTypes());
    EXPECT_EQ(fresh.m_iTotal, 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TypeHolderTest, LevelListsFlagTypes) {
    for (const char* n : {"Shooter", "RescueDog", "Sniper", "Doctor"})
        Person(n);
    Car("F101");
    Object("BigFlame", "Flames");
    House("Villa", {});
    kv2w::LevelTypeLists lists;
    lists.objects = {{"Flames", "BigFlame"}};
    lists.houses = {"Villa"};
    lists.cars = {"F101", "NotLoaded"};
    lists.persons = {"Shooter", "RescueDog", "Sniper"};
    ASSERT_TRUE(kv2w::SaveBytes(Game() + "/level/base.klf", kv2w::LevelTypeListBytes(lists), true));

    struct Case {
        bool filter;
        int position;
        bool shooter, dog, sniper;
    };
    // At position 4 the filter lets Shooter and RescueDog through but not Sniper; at 1 it stops
    // all three. With the filter off the position plays no part, so all three stay even at 0.
    for (Case c :
         {Case{true, 4, true, true, false}, Case{false, 0, true, true, true}, Case{true, 1, false, false, false}}) {
        // Each round loads the types again, because the purge of the round before has removed at
        // least Doctor, who is in no list.
        for (const char* n : {"Shooter", "RescueDog", "Sniper", "Doctor"})
            types.LoadPersonType(n, kOnDemand);
        types.LoadCarType("F101", kOnDemand);
        types.LoadHouseType("Villa", kOnDemand);
        types.LoadObjectType("BigFlame", "Flames", kOnDemand);
        types.ResetUsedFlags();
        // The lists only flag types that are already loaded. NotLoaded is listed without having a
        // file, and the box check after the loop shows that no load was tried.
        types.LoadLevelTypes("level/base.klf", c.filter, c.position);
        types.PurgeUnneededTypes();
        EXPECT_EQ(types.FindPersonType("Shooter", true) != nullptr, c.shooter) << c.position;
        EXPECT_EQ(types.FindPersonType("RescueDog", true) != nullptr, c.dog) << c.position;
        EXPECT_EQ(types.FindPersonType("Sniper", true) != nullptr, c.sniper) << c.position;
        EXPECT_EQ(types.FindPersonType("Doctor", true), nullptr);
        EXPECT_NE(types.FindCarType("F101", true), nullptr);
        EXPECT_NE(types.FindObjectType("BigFlame", "Flames", true), nullptr);
        EXPECT_EQ(types.FindCarType("NotLoaded", true), nullptr);
    }
    EXPECT_TRUE(boxes.boxes.empty());

    // A level of another version ends the program after its message.
    auto old = kv2w::LevelTypeListBytes(lists);
    old[13] = '4';
    ASSERT_TRUE(kv2w::SaveBytes(Game() + "/level/old.klf", old));
    types.LoadLevelTypes("level/old.klf", false, 0);
    EXPECT_TRUE(Shown("File version not known or <115 in \"level/old.klf\""));
    // The quit request stays in the message queue until the fixture's destructor resets it, so it
    // does not reach the next test.
    EXPECT_TRUE(Platform::QuitPosted());
}

} // namespace

TEST_F(TypeHolderTest, ObjectKeepingATypeOfAnotherKindSavesNoCategory) {
    Car("F101");
    CCarType* car = types.LoadCarType("F101", kOnDemand);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(g_WorldServices.objectTypeCategory(car), "");
    EXPECT_EQ(g_WorldServices.objectTypeCategory(nullptr), "");

    // A record of a car, then one of an object naming no type: the unit keeps the car type.
    kv2test::WorldScope world;
    // The qualified call skips virtual dispatch, so just the CBaseObject part is written, the same
    // part that the qualified LoadState below reads back.
    auto save = [](CBaseObject& o) {
        Platform::MemorySink sink;
        Platform::BinaryWriter out(sink);
        o.CBaseObject::SaveState(out);
        return sink.Data();
    };
    kv2test::TestUnit carUnit(kKindCar, 5, 5), bare(kKindObject, 5, 5);
    carUnit.m_pType = car;
    const std::vector<uint8_t> carRecord = save(carUnit), bareRecord = save(bare);
    kv2test::TestUnit unit(kKindObject, 5, 5);
    // The order matters: the first record gives the unit the car type; the second turns the kind
    // back to object but, naming no type, leaves the pointer as it was.
    for (const auto* record : {&carRecord, &bareRecord}) {
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(record->data(), record->size());
        ASSERT_TRUE(unit.CBaseObject::LoadState(in));
    }
    ASSERT_EQ(unit.m_iKind, kKindObject);
    ASSERT_EQ(unit.m_pType, car);
    const std::vector<uint8_t> again = save(unit);
    // Kind, then the type's name and an empty category.
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(again.data(), again.size());
    // 8 + 6 * 12 = 80 bytes stand before the kind. Whoever changes what is saved ahead of it must
    // change this sum too.
    in.Skip(8 + 6 * 12);
    EXPECT_EQ(in.I32(), kKindObject);
    std::string name, category;
    ASSERT_TRUE(in.CountedString(name, 260));
    ASSERT_TRUE(in.CountedString(category, 260));
    EXPECT_EQ(name, "F101");
    EXPECT_EQ(category, "");
}
