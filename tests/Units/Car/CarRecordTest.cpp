// The car record of a level file and the car's savegame record.
#include "Platform/Stream.h"

#include "Units/Car/CarFixture.h"
#include "World/Savegame.h"
#include "writers/CarRecordWriter.h"
#include <cstring>

namespace {

using kv2test::CarTest;

// What one load left behind. consumed is the reader's position after the load and size the length
// of the record without the guard byte, so the two are equal when the reader stopped exactly at
// the record's end.
struct LoadedCar {
    std::unique_ptr<CCar> car = std::make_unique<CCar>();
    bool stays = false;
    uint64_t consumed = 0;
    size_t size = 0;
};

// Writes the record to memory and reads it into a car that was made directly, not through the
// world. A stage of -1 leaves the stage filter off.
LoadedCar Load(const kv2w::CarRecord& record, int32_t stage = -1) {
    LoadedCar out;
    std::vector<uint8_t> bytes = kv2w::CarRecordBytes(record);
    bytes.push_back(0x5A); // the next record's first byte must stay unread
    auto in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    out.stays = out.car->LoadInstance(in, stage);
    out.consumed = in.Position();
    out.size = bytes.size() - 1;
    return out;
}

TEST_F(CarTest, LevelRecordVersionsConsumeExactlyTheirBytes) {
    struct Case {
        int32_t version;
        size_t fieldBytes; // after the two strings
    } cases[] = {{0, 4 + 2 + 4 + 2}, {2, 4 + 2 + 4 + 2}, {3, 4 + 4 + 2 + 4 + 2}, {4, 4 + 4 + 9 + 2 + 4 + 2}};
    // The field bytes grow with the version: 12 for versions 0 and 2, 16 for version 3 and 25 for
    // version 4.
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        kv2w::CarRecord r;
        r.version = c.version;
        r.name = "Wagen";
        r.type = "F101";
        r.x = 300;
        r.y = 200;
        r.height = 7;
        r.speed = 2.5f;
        r.drawLevel = 3;
        r.direction = 5;
        r.mode = 2;
        LoadedCar l = Load(r);
        EXPECT_TRUE(l.stays);
        EXPECT_EQ(l.consumed, l.size);
        // Each string takes a length of four bytes, its characters and one more byte, so "Wagen"
        // needs 4 + 6 and "F101" needs 4 + 5. With the leading four bytes a version 4 record comes
        // to 4 + 10 + 9 + 25 = 48 bytes.
        EXPECT_EQ(l.size, 4 + (4 + 6) + (4 + 5) + c.fieldBytes);
        CCar& car = *l.car;
        EXPECT_STREQ(car.GetName(), "Wagen");
        EXPECT_EQ(car.m_fDrawX, 300.0f);
        EXPECT_EQ(car.m_cActDir, 5);
        // The writer gets the same values for each version, but an old record has no room for some
        // of them. Height counts from version 3, speed and draw level from version 4; before that
        // the car takes 0, or the speed of its type.
        EXPECT_EQ(car.m_iHeight, c.version >= 3 ? 7 : 0);
        EXPECT_EQ(car.m_fCurSpeed, c.version >= 4 ? 2.5f : Type("F101")->m_fSpeed);
        EXPECT_EQ(car.m_cDrawLevel, c.version >= 4 ? 3 : 0);
        EXPECT_EQ(car.m_iEnergy, 1000000);
        EXPECT_EQ(car.m_pActAnim, Type("F101")->m_pStand);
        EXPECT_EQ(car.m_pCrew.size(), 6u);
    }
}

TEST_F(CarTest, LevelRecordNamesModesAndRefusals) {
    kv2w::CarRecord r;
    r.type = "F101";
    LoadedCar unnamed = Load(r);
    ASSERT_TRUE(unnamed.stays);
    // rfind with start position 0 can only match at the beginning, so this checks the prefix of
    // the generated name.
    EXPECT_EQ(std::string(unnamed.car->GetName()).rfind("ID 0x", 0), 0u);

    // Mode 3 makes the car a wreck, which loads with no energy, where mode 2 above gave 1000000.
    r.mode = 3;
    LoadedCar wreck = Load(r);
    EXPECT_EQ(wreck.car->m_iEnergy, 0);

    r.mode = 2;
    r.version = 5;
    EXPECT_FALSE(Load(r).stays);
    EXPECT_TRUE(Shown("Corrupt Car fileversion 5 expected 4"));

    // An unknown type refuses the car but still reads its record to the end, so that the next
    // record in the level file starts at the right byte.
    r.version = 4;
    r.name = "Geist";
    r.type = "F999";
    LoadedCar unknown = Load(r);
    EXPECT_FALSE(unknown.stays);
    EXPECT_EQ(unknown.consumed, unknown.size);
    EXPECT_TRUE(Shown("Unknown Cartype \"F999\" in instance \"Geist\""));

    // A car without a type is refused, not left in the world.
    boxes.boxes.clear();
    r.type.clear();
    LoadedCar typeless = Load(r);
    EXPECT_FALSE(typeless.stays);
    EXPECT_EQ(typeless.consumed, typeless.size);
    // The boxes were emptied before this load, so the check shows that a missing type name is
    // refused without a message, unlike an unknown one.
    EXPECT_TRUE(boxes.boxes.empty());
}

// With a stage of 3 a car stays when its name is a number from 1 to 3. "0" and "abc" are refused
// just as "4" is. A filtered car must still use up its record, and it is left without a type.
TEST_F(CarTest, StageFilterKeepsTheCarsUpToTheStage) {
    struct Case {
        const char* name;
        bool stays;
    } cases[] = {{"1", true}, {"2", true}, {"3", true}, {"4", false}, {"0", false}, {"abc", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv2w::CarRecord r;
        r.name = c.name;
        r.type = "F101";
        LoadedCar l = Load(r, 3);
        EXPECT_EQ(l.stays, c.stays);
        EXPECT_EQ(l.consumed, l.size);
        if (!c.stays)
            EXPECT_EQ(l.car->m_pType, nullptr);
    }
    kv2w::CarRecord r;
    r.name = "7";
    r.type = "F101";
    // Stage -1 switches the filter off, so a car named "7" stays.
    EXPECT_TRUE(Load(r, -1).stays);
}

// ---- savegame ----

std::vector<uint8_t> Save(CCar& car) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    EXPECT_TRUE(car.SaveState(out));
    return sink.Data();
}

// True only if the load succeeds and also uses up the whole buffer; bytes left over count as a
// failure.
bool LoadInto(CCar& car, const std::vector<uint8_t>& bytes) {
    auto in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    return car.LoadState(in) && in.Position() == bytes.size();
}

TEST_F(CarTest, SavegameRoundTripKeepsSeatsLightsAndReferences) {
    // The tick count is set before the car is made and is the value the lights' timers are checked
    // against after the load.
    StartMission().m_iTicks = 40;
    CCar* car = Make(Type("F101"), 2, 500, 400, 3);
    CPerson* a = Person(100, 100);
    CPerson* b = Person(120, 100);
    car->EnterCar(a->m_ppHandle);
    car->EnterCar(b->m_ppHandle);
    car->CrewGetOut(0); // seat 0 empty, seat 1 held
    // The first person has just left seat 0 and now goes into the second set of seats, so the
    // record holds an empty seat, a taken one and a taken F204 seat at once.
    car->EnterF204Car(a->m_ppHandle);
    CCar* wreck = Make(Type("Wrack"), 3, 560, 400);
    // The pushed car is kept both as a handle and as an id, and both have to survive the load.
    car->m_hPushed = wreck->m_ppHandle;
    car->m_iPushedId = wreck->m_iId;
    car->m_iTurretDir = 9;
    car->m_pLights[1].bInFront = 1;
    car->m_bWaterOn = 1;
    car->m_iAimDir = 4;
    car->m_iSprayTime = 160;
    car->m_pActAnim = Type("F101")->m_pGo;
    const std::vector<uint8_t> bytes = Save(*car);

    // While a savegame's world is read the mission's counter is still 0; the lights
    // take the saved tick counter.
    mission->m_iTicks = 0;
    g_iSavedTicks = 40;
    CCar copy;
    copy.m_ppHandle = car->m_ppHandle;
    const bool loaded = LoadInto(copy, bytes);
    // Cleared before the assertion, because a failing ASSERT leaves the test at once and would
    // carry the 40 into later tests.
    g_iSavedTicks = 0;
    ASSERT_TRUE(loaded);
    EXPECT_EQ(copy.m_pType, Type("F101"));
    EXPECT_EQ(copy.GetCrew(0), nullptr);
    EXPECT_EQ(copy.GetCrew(1), b->m_ppHandle);
    EXPECT_EQ(copy.m_pF204Crew[0].Get(), a->m_ppHandle);
    EXPECT_EQ(copy.m_hPushed, wreck->m_ppHandle);
    EXPECT_EQ(copy.m_iPushedId, wreck->m_iId);
    EXPECT_EQ(copy.m_iTurretDir, 9);
    ASSERT_EQ(copy.m_pLights.size(), 2u);
    EXPECT_EQ(copy.m_pLights[1].bInFront, 1);
    // The timer is worked out from the saved tick counter, 40 less the phase of the light. Had the
    // mission's counter been used, it would start from 0.
    EXPECT_EQ(copy.m_pLights[1].iTimer, 40 - copy.m_pLights[1].pRecord->iPhase);
    EXPECT_EQ(copy.m_iAimDir, 4);
    EXPECT_EQ(copy.m_iSprayTime, 160);
    EXPECT_EQ(copy.m_pActAnim, Type("F101")->m_pGo);
    // Saving the copy must give the same bytes again, which also covers saved fields not compared
    // one by one above.
    EXPECT_EQ(Save(copy), bytes);
}

// The order matters: the car is saved with its crew, the person is deleted, and only then is the
// record loaded and bound. A person created afterwards gets the freed slot, which the assertion
// confirms, and the seat must not take that newcomer for its old occupant.
TEST_F(CarTest, ASeatWhosePersonWasNotReadNamesNobodyWhoComesIntoItsSlotLater) {
    CCar* car = Make(Type("F101"), 2, 500, 400);
    CPerson* crew = Person(100, 100);
    car->EnterCar(crew->m_ppHandle);
    CBaseObject** slot = crew->m_ppHandle;
    const std::vector<uint8_t> bytes = Save(*car);
    world->DeletePerson(slot, false); // the person's record was dropped
    CCar copy;
    copy.m_ppHandle = car->m_ppHandle;
    ASSERT_TRUE(LoadInto(copy, bytes));
    copy.BindLoadedHandles();
    CPerson* stranger = Person(300, 100);
    ASSERT_EQ(stranger->m_ppHandle, slot);
    EXPECT_EQ(copy.GetCrew(0), nullptr);
}

TEST_F(CarTest, SavegameRecordsThatDoNotFitTheTypeFailTheLoad) {
    CCar* car = Make(Type("F101"), 2, 500, 400);
    const std::vector<uint8_t> good = Save(*car);
    // Offsets of the car's own fields after the path follower's record.
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    car->CPathFollower::SaveState(out);
    const size_t base = sink.Data().size();
    // These offsets follow the layout of an F101 record, with six crew seats, ten F204 seats and
    // two lights. From base the seat count lies at 8, the turret direction at 8 + 78 = 86, the
    // light count at 98 and the animation index at 98 + 45 = 143. A change to the saved fields or
    // their order has to be followed here.
    const size_t seats = base + 8, turret = seats + 4 + 6 * 4 + 1 + 4 + 10 * 4 + 1 + 4;
    const size_t lights = turret + 4 + 4 + 4;
    const size_t animation = lights + 4 + 2 * 3 + 1 + 4 + 1 + 4 * 4 + 4 + 1 + 4 + 4;
    // Returns a copy of the good record with four bytes overwritten, so that each case carries a
    // single wrong value.
    auto patched = [&](size_t at, int32_t value) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    // The counts differ from what the type has: 5 against six seats, 9 against ten and 3 against
    // two lights. kMaxPersons is one past the last person index, and 16 is one past the last of
    // the directions 0 to 15.
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    } cases[] = {
        {"seat count", seats, 5},
        {"seat index beyond the person table", seats + 4, kMaxPersons},
        {"second seat count", seats + 4 + 6 * 4 + 1, 9},
        {"turret direction", turret, 16},
        {"light count", lights, 3},
        {"animation index", animation, 2},
    };
    // The untouched record has to load first; otherwise the failures below would say nothing about
    // the patched values.
    CCar reference;
    ASSERT_TRUE(LoadInto(reference, good));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar copy;
        EXPECT_FALSE(LoadInto(copy, patched(c.at, c.value)));
    }
    // Cuts the record at every seventh byte from the start of the car's own fields. n stays below
    // the full size, so at least one byte is missing each time.
    for (size_t n = base; n < good.size(); n += 7) {
        CCar copy;
        EXPECT_FALSE(LoadInto(copy, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n))));
    }
}

} // namespace
