/*
 * Checks the parts of type loading that need no type holder: the name hash, the campaign filter
 * for persons, the parser of the preload list and the reader of a level's type lists. The first
 * three work on values in memory. The last writes good and damaged files into a temporary
 * directory and reads them all into one result, so leftovers of an earlier read would show.
 */
#include "World/TypeLists.h"

#include "support/TestSupport.h"
#include "writers/TypeListWriter.h"
#include "writers/WriterFile.h"

#include <gtest/gtest.h>

namespace {

TEST(TypeListsTest, NameHash) {
    EXPECT_EQ(HashTypeName(""), 0);
    EXPECT_EQ(HashTypeName("hello"), 99162322);
    EXPECT_EQ(HashTypeName("F101"), 2133996);
    EXPECT_EQ(HashTypeName("Firefighter2WithPerson"), -821118586); // wraps around
    // The expected value needs the u umlaut as the single byte 0xFC, which counts as -4. Saving
    // this source as UTF-8 would turn it into two bytes and change the hash.
    EXPECT_EQ(HashTypeName("Zurück"), -1606896243);                // bytes above 127 count negative
    EXPECT_EQ(HashTypeName("Aa"), HashTypeName("BB"));
}

TEST(TypeListsTest, CampaignFilter) {
    const char* names[] = {"Shooter",         "RescueDog", "FirefightersWithSafetyNet",
                           "Firefighter3Axe", "Sniper",    "Policeman"};
    struct Row {
        int position;
        bool filtered[6];
    };
    // True means held back. Read down the columns, Shooter is free from position 2, RescueDog from
    // 4, the safety net from 6, the axe from 7 and Sniper from 9; Policeman is never held back.
    // Positions -3 and 30 act like 0 and 9.
    const Row rows[] = {
        {-3, {true, true, true, true, true, false}},     {0, {true, true, true, true, true, false}},
        {1, {true, true, true, true, true, false}},      {2, {false, true, true, true, true, false}},
        {3, {false, true, true, true, true, false}},     {4, {false, false, true, true, true, false}},
        {5, {false, false, true, true, true, false}},    {6, {false, false, false, true, true, false}},
        {7, {false, false, false, false, true, false}},  {8, {false, false, false, false, true, false}},
        {9, {false, false, false, false, false, false}}, {30, {false, false, false, false, false, false}},
    };
    for (const Row& r : rows)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(IsPersonTypeFiltered(names[i], r.position), r.filtered[i]) << names[i] << " at " << r.position;
    EXPECT_TRUE(IsPersonTypeFiltered("sNIPER", 8));
    EXPECT_TRUE(IsPersonTypeFiltered("ShooterWithFlashGrenade", 1));
    EXPECT_TRUE(IsPersonTypeFiltered("RescueDogTrainerWithDog", 3));
    // Beginning with a filtered name is not enough: Shooter2 passes at a position where Shooter
    // does not.
    EXPECT_FALSE(IsPersonTypeFiltered("Shooter2", 1));
}

TEST(TypeListsTest, PreloadParser) {
    std::string longWord(1026, 'x');
    // Four of the seven lines count. The unknown letter, the empty line and the overlong word are
    // dropped, while a carriage return, a missing space after the letter and a missing last
    // newline do no harm.
    std::string text = "c F101\r\n"
                       "x ignored words here\n"
                       "o Flames BigFlame\n"
                       "\n"
                       "hWohnhaus1\n"
                       "p " +
                       longWord +
                       "\n"
                       "p Doctor";
    auto entries = ParsePreloadList(text);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].cLetter, 'c');
    EXPECT_EQ(entries[0].name, "F101");
    EXPECT_EQ(entries[1].cLetter, 'o');
    EXPECT_EQ(entries[1].category, "Flames");
    EXPECT_EQ(entries[1].name, "BigFlame");
    EXPECT_EQ(entries[2].cLetter, 'h');
    EXPECT_EQ(entries[2].name, "Wohnhaus1");
    EXPECT_EQ(entries[3].name, "Doctor");
    // The writer's text reads back the same.
    std::vector<kv2w::PreloadEntry> written = {{'p', "", "Doctor"}, {'o', "Smut", "Russ"}};
    auto back = ParsePreloadList(kv2w::PreloadText(written));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].category, "Smut");
    EXPECT_EQ(back[1].name, "Russ");
}

TEST(TypeListsTest, LevelTypeLists) {
    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cwd(dir.Path());
    kv2w::LevelTypeLists lists;
    lists.objects = {{"Flames", "BigFlame"}, {"Particle FX", "Rauch"}};
    lists.houses = {"Wohnhaus1"};
    lists.cars = {"F101", "F201"};
    lists.persons = {"Doctor", ""};
    auto bytes = kv2w::LevelTypeListBytes(lists);
    ASSERT_TRUE(kv2w::SaveBytes("level/test.klf", bytes, true));
    SLevelTypeLists read;
    ASSERT_EQ(ReadLevelTypeLists("level/test.klf", read), ELevelListResult::kOk);
    ASSERT_EQ(read.objects.size(), 2u);
    EXPECT_EQ(read.objects[1].category, "Particle FX");
    EXPECT_EQ(read.objects[1].name, "Rauch");
    EXPECT_EQ(read.houses, lists.houses);
    EXPECT_EQ(read.cars, lists.cars);
    EXPECT_EQ(read.persons, lists.persons);

    EXPECT_EQ(ReadLevelTypeLists("level/none.klf", read), ELevelListResult::kCannotOpen);
    auto old = bytes;
    old[13] = '4';
    ASSERT_TRUE(kv2w::SaveBytes("level/old.klf", old));
    EXPECT_EQ(ReadLevelTypeLists("level/old.klf", read), ELevelListResult::kWrongVersion);
    // Cut inside the car list: what came before stays.
    auto cut = bytes;
    // The 30 bytes reach back over the persons into the cars, so the number depends on the names
    // above.
    cut.resize(cut.size() - 30);
    ASSERT_TRUE(kv2w::SaveBytes("level/cut.klf", cut));
    EXPECT_EQ(ReadLevelTypeLists("level/cut.klf", read), ELevelListResult::kCorrupt);
    EXPECT_EQ(read.houses, lists.houses);
    // The first read left two persons here; they must not survive a failed one.
    EXPECT_TRUE(read.persons.empty());
    // A string longer than the limit.
    auto huge = bytes;
    // The length becomes 255 + 256 = 511, low byte first; its two upper bytes are already 0.
    huge[15 + 8 + 4] = 0xFF; // the first category's length: 0xFF + 1 * 256 ...
    huge[15 + 8 + 5] = 0x01;
    ASSERT_TRUE(kv2w::SaveBytes("level/huge.klf", huge));
    EXPECT_EQ(ReadLevelTypeLists("level/huge.klf", read), ELevelListResult::kCorrupt);
    EXPECT_TRUE(read.objects.empty());
}

} // namespace
