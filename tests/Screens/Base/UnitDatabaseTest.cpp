// kv2.kdb as the base screen reads it into its unit records.
#include "Screens/Base/UnitRecord.h"
#include "World/TypeFixture.h"
#include "writers/CarTypeWriter.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/SampleMission25.h"
#include "writers/SampleParts.h"
#include "writers/SampleTypes.h"

#include <gtest/gtest.h>

namespace {

// The fixture writes type files, loads them into the type holder and then has a kv2.kdb read into
// records. Texts in a record come from the kdb section, while seats and price come from the loaded
// type, so Car, Person and Object have to run before Read.
class UnitDatabaseTest : public TypeFixture {
protected:
    void Car(const std::string& name, int32_t price, int32_t crew) {
        kv2w::CarTypeFile f;
        f.name = name;
        // This value comes back as m_iPrice in the record, and crew as m_iSeats. The kdb texts
        // have no say in either number.
        f.typeParamA = price;
        f.crew = crew;
        // Each footprint of the car gets the same rectangle, 40 by 20 and centred on the origin.
        for (auto& p : f.footprints)
            p = kv2w::RectPolygon(-20, -10, 20, 10);
        // A failing ASSERT leaves only this helper, not the test that called it. The test then
        // goes on without the type and fails at its own size or null check.
        ASSERT_TRUE(kv2w::WriteCarType(Game(), f));
        ASSERT_NE(types.LoadCarType(name, kOnDemand), nullptr) << name;
    }
    void Person(const std::string& name, int32_t price) {
        kv2w::PersonTypeFile f;
        f.name = name;
        f.typeParamA = price;
        f.footprint = kv2w::RectPolygon(-4, -4, 4, 4);
        ASSERT_TRUE(kv2w::WritePersonType(Game(), f));
        ASSERT_NE(types.LoadPersonType(name, kOnDemand), nullptr) << name;
    }
    void Object(const std::string& name) {
        kv2w::ObjectTypeFile f;
        f.name = name;
        f.category = "Misc";
        f.footprint = kv2w::RectPolygon(-5, -5, 5, 5);
        ASSERT_TRUE(kv2w::WriteObjectType(Game(), f));
        // The category passed to the load has to be the one written into the file above.
        ASSERT_NE(types.LoadObjectType(name, "Misc", kOnDemand), nullptr) << name;
    }
    // Replaces any earlier kv2.kdb, so one test can read several databases in turn. The write is
    // relative to dir and the read goes through Game(), so both have to lead to the same folder.
    std::vector<CUnitRecord> Read(const std::vector<kv2w::KdbSection>& sections) {
        dir.Write("data/database/kv2.kdb", kv2w::KdbBytes(sections));
        std::vector<CUnitRecord> records;
        ReadUnitDatabase(records, Game() + "/data/database/kv2.kdb");
        return records;
    }
};

// A section with many keys filled, shared by the tests that need a complete record. The %d in
// Occupants and Price is part of the stored text. The escape \xF6 ends before the h, since h is no
// hex digit.
const kv2w::KdbSection kFireEngine{"F102",
                                   {{"Name", "Drehleiter"},
                                    {"Shortname", "DL"},
                                    {"Unit", "Feuerwehr"},
                                    {"Type", "Einsatzfahrzeug"},
                                    {"Occupants", "%d Mann"},
                                    {"Speed", "80 km/h"},
                                    {"Price", "%d Euro"},
                                    {"Special", "Rettet aus der H\xF6he"},
                                    {"Throughput", "800 l/min"},
                                    {"Equipment", "Hose,Axe"}}};

// F107 has nothing but an alias in the database, so each text found in its record must have been
// copied from F102. The types differ in both numbers, 6 seats and 4000 against 2 and 2500, so
// copying those as well would show.
TEST_F(UnitDatabaseTest, AnAliasTakesTheTextsOfItsTargetButKeepsItsOwnSeatsAndPrice) {
    Car("F102", 4000, 6);
    Car("F107", 2500, 2);
    const auto records = Read({kFireEngine, {"F107", {{"Alias", "F102"}}}});
    ASSERT_EQ(records.size(), 2u);
    // The lower-case name finds the record of F107, so the lookup ignores case.
    const CUnitRecord* alias = FindUnitRecordIn(records, "f107");
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->m_pName, "Drehleiter");
    EXPECT_EQ(alias->m_pShortName, "DL");
    EXPECT_EQ(alias->m_pUnit, "Feuerwehr");
    EXPECT_EQ(alias->m_pSpeed, "80 km/h");
    EXPECT_EQ(alias->m_pThroughput, "800 l/min");
    EXPECT_EQ(alias->m_pEquipment, "Hose,Axe");
    // A resolved alias is cleared. A record that still has one is a record whose target was not
    // found.
    EXPECT_FALSE(alias->m_pAlias.has_value());
    EXPECT_EQ(alias->m_iSeats, 2);
    EXPECT_EQ(alias->m_iPrice, 2500);
    const CUnitRecord* target = FindUnitRecordIn(records, "F102");
    ASSERT_NE(target, nullptr);
    // Resolving reads from the target and leaves it unchanged.
    EXPECT_EQ(target->m_iSeats, 6);
    EXPECT_EQ(target->m_iPrice, 4000);
}

// The word is tried as "Error", "ERROR", "error" and "eRRoR". F102 keeps one real value and so its
// record. F103 loses both of its values and gets none, although its type is loaded.
TEST_F(UnitDatabaseTest, ErrorInAnyCaseCountsAsAbsentAndATypeWithoutValuesHasNoRecord) {
    Car("F102", 4000, 6);
    Car("F103", 100, 1);
    const auto records = Read({{"F102", {{"Name", "Drehleiter"}, {"Unit", "Error"}, {"Speed", "ERROR"}}},
                               {"F103", {{"Name", "error"}, {"Unit", "eRRoR"}}}});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_pTypeName, "F102");
    EXPECT_EQ(records[0].m_pName, "Drehleiter");
    EXPECT_FALSE(records[0].m_pUnit.has_value());
    EXPECT_FALSE(records[0].m_pSpeed.has_value());
    EXPECT_EQ(FindUnitRecordIn(records, "F103"), nullptr);
    // UnitText turns an absent value into an empty C string, so callers can print the result
    // without checking the optional first.
    EXPECT_STREQ(UnitText(records[0].m_pUnit), "");
}

// F999 has neither a loaded type nor a section. The alias itself counts as a value, so F107 still
// gets a record, and its seats are filled in from the type as usual.
TEST_F(UnitDatabaseTest, ADanglingAliasLeavesTheRecordEmptyWithItsAlias) {
    Car("F107", 2500, 2);
    const auto records = Read({{"F107", {{"Alias", "F999"}}}});
    ASSERT_EQ(records.size(), 1u);
    const CUnitRecord& r = records[0];
    EXPECT_EQ(r.m_pAlias, "F999");
    EXPECT_FALSE(r.m_pName.has_value());
    EXPECT_FALSE(r.m_pUnit.has_value());
    EXPECT_FALSE(r.m_pSpeed.has_value());
    EXPECT_EQ(r.m_iSeats, 2);
}

// The three aliases form a ring. Following them to the end would never finish, so each record
// takes the texts of its direct target once, in record order.
TEST_F(UnitDatabaseTest, AliasesAreNotFollowedFurther) {
    Car("F101", 1000, 6);
    Car("F102", 2000, 6);
    Car("F103", 3000, 6);
    // F101 -> F102 (later, itself an alias) gets F102's texts as read; F103 -> F101
    // (earlier, already resolved) gets F101's resolved texts.
    const auto records = Read({{"F101", {{"Alias", "F102"}, {"Name", "Eins"}}},
                               {"F102", {{"Alias", "F103"}, {"Name", "Zwei"}}},
                               {"F103", {{"Alias", "F101"}, {"Name", "Drei"}}}});
    // Traced in order: F101 takes "Zwei" from F102. F102 then takes "Drei" from F103, which is
    // still as read. F103 comes last and takes from F101, whose name is "Zwei" by now, not "Eins".
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].m_pName, "Zwei");
    EXPECT_EQ(records[1].m_pName, "Drei");
    EXPECT_EQ(records[2].m_pName, "Zwei");
    EXPECT_FALSE(records[0].m_pAlias.has_value());
}

// Types are loaded and sections written in the reverse of the expected order, so neither can be
// what puts the cars first.
TEST_F(UnitDatabaseTest, RecordsComeCarsFirstThenPersonsThenObjects) {
    Object("Hose");
    Person("Firefighter", 300);
    Car("F102", 4000, 6);
    const auto records = Read({{"Hose", {{"Name", "Schlauch"}, {"Speed", "-"}}},
                               {"Firefighter", {{"Name", "Feuerwehrmann"}, {"Occupants", "1"}}},
                               kFireEngine});
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].m_pTypeName, "F102");
    EXPECT_EQ(records[1].m_pTypeName, "Firefighter");
    // The Occupants text "1" does not become a seat count. A person has 0 seats whatever the
    // database says.
    EXPECT_EQ(records[1].m_iSeats, 0);
    EXPECT_EQ(records[1].m_iPrice, 300);
    EXPECT_EQ(records[2].m_pTypeName, "Hose");
    EXPECT_EQ(records[2].m_iPrice, 0);
    // A dash is an ordinary value. Only the word Error makes a value absent.
    EXPECT_EQ(records[2].m_pSpeed, "-");
}

TEST_F(UnitDatabaseTest, AMissingFileGivesNoRecordsAndValuesAreCutAt255) {
    Car("F102", 4000, 6);
    // The vector starts with three records to show that reading clears it even when there is no
    // file to open.
    std::vector<CUnitRecord> records(3);
    ReadUnitDatabase(records, Game() + "/data/database/kv2.kdb");
    EXPECT_TRUE(records.empty());
    // 300 characters go in and the first 255 come back. The value is shortened, not dropped.
    const std::string longName(300, 'x');
    records = Read({{"F102", {{"Name", longName}}}});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_pName, std::string(255, 'x'));
}

// Blanks are not trimmed: "Hose, Axe" gives "Hose" and " Axe" with its leading space. An item is
// cut at 127 characters, so the 140 letters lose 13, and the item after the comma is still read
// whole.
TEST_F(UnitDatabaseTest, EquipmentListsSplitAtCommasOnly) {
    struct Case {
        std::string list;
        std::vector<std::string> names;
    };
    const std::string longItem(140, 'a');
    const Case cases[] = {
        {"Hose", {"Hose"}},
        {"Hose,Axe", {"Hose", "Axe"}},
        {"Hose, Axe", {"Hose", " Axe"}},
        {longItem + ",Axe", {std::string(127, 'a'), "Axe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(SplitEquipmentList(c.list), c.names);
    }
}

// The sample's types carry pictures: they need the texture pages.
class SampleUnitDatabaseTest : public TypeGraphicsFixture {
protected:
    // The sample's types (and mission 25's with them) and its base dialogs written, the type
    // holder ready to load them.
    void WriteSample(bool mission25Types) {
        // The type files are written first, then materials and terrains are loaded and the holder
        // is initialised. Loading single types is left to the tests, which must call this before
        // any LoadCarType or LoadPersonType.
        ASSERT_TRUE(kv2w::WriteSampleTypes(Game()));
        if (mission25Types)
            ASSERT_TRUE(kv2w::WriteMission25Types(Game()));
        stuff.LoadMaterials();
        stuff.LoadTerrains();
        types.Init();
        std::string error;
        ASSERT_TRUE(kv2w::WriteBaseDialogs(&error)) << error;
    }
};

TEST_F(SampleUnitDatabaseTest, HasARecordForEveryVehicleAndCrewOfTheSample) {
    if (IsSkipped())
        return;
    // An ASSERT inside WriteSample returns only from WriteSample. This wrapper makes such a
    // failure end the test too.
    ASSERT_NO_FATAL_FAILURE(WriteSample(false));
    for (const std::string& car : {"F101", "F201", "F301"})
        ASSERT_NE(types.LoadCarType(car, kOnDemand), nullptr) << car;
    for (const std::string& person : {"Firefighter", "Paramedic", "Doctor", "Policeman"})
        ASSERT_NE(types.LoadPersonType(person, kOnDemand), nullptr) << person;
    std::vector<CUnitRecord> records;
    ReadUnitDatabase(records, Game() + "/data/database/kv2.kdb");
    for (const char* name : {"F101", "F201", "F301", "Firefighter", "Paramedic", "Doctor", "Policeman"}) {
        SCOPED_TRACE(name);
        const CUnitRecord* r = FindUnitRecordIn(records, name);
        ASSERT_NE(r, nullptr);
        // Checks that the three values are present, not what they say.
        EXPECT_TRUE(r->m_pName && r->m_pUnit && r->m_pSpeed);
    }
    // The result is used without a null check because the loop above has already ended the test if
    // F101 had no record.
    EXPECT_EQ(FindUnitRecordIn(records, "F101")->m_iSeats, 6);
}

// Mission 25's police van stands in the level, and its policeman takes on another look with
// the roadblock: the selection panel names both from their records, not "unbekannt".
TEST_F(SampleUnitDatabaseTest, NamesMission25sPoliceVanAndThePolicemanWithTheRoadblock) {
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(WriteSample(true));
    ASSERT_NE(types.LoadCarType("F302", kOnDemand), nullptr);
    ASSERT_NE(types.LoadPersonType("PolicemanWithRoadblock", kOnDemand), nullptr);
    std::vector<CUnitRecord> records;
    ReadUnitDatabase(records, Game() + "/data/database/kv2.kdb");
    // The expected text is a std::string so that the byte 0xDF can be appended as a character of
    // its own. Inside one literal the e that follows would be read as another hex digit.
    struct Case {
        const char* type;
        std::string shown;
    };
    // The sharp s is byte 0xDF in the game's code page.
    const Case cases[] = {{"F302", "GruKw"},
                          {"PolicemanWithRoadblock", std::string("Polizist mit Stra") + '\xDF' + "ensperre"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const CUnitRecord* r = FindUnitRecordIn(records, c.type);
        ASSERT_NE(r, nullptr);
        // Prefers the short name and falls back to the full name when there is none, so a case
        // holds whichever of the two should be shown.
        EXPECT_EQ(r->m_pShortName ? r->m_pShortName : r->m_pName, c.shown) << "the short name before the name";
        EXPECT_EQ(r->m_pUnit, "Polizei");
    }
}

} // namespace
