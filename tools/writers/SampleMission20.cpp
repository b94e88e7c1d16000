/*
 * Builds the data of a prisoner transport along one straight road, with ambushes on both sides,
 * and writes it to the game's directory. Mission20Level derives nearly everything from the road's
 * y and the two arrays of x positions: a house or trap gets its cars, gangsters, wait points and
 * paths from one x and a shared name prefix. WriteMission20Sample saves that level together with
 * types, picture, voice, briefing and tips. Mission20BlockBytes uses none of this and saves a
 * mission object with chosen counts.
 */
#include "writers/SampleMission20.h"

#include "writers/Canvas.h"
#include "writers/CarTypeWriter.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/WriterFile.h"

#include "Mission/Mission20.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <cstdlib>
#include <string>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
constexpr int kWidth = kColumns * 64, kHeight = kRows * 16;
constexpr int32_t kGrass = 1, kAsphalt = 2;
constexpr uint8_t kCivilMode = 1, kPlayerMode = 2;
// Two separate meanings that happen to share a number: the first goes in front of a person record
// in the level's list, the second is passed to LevelGangster.
constexpr int kHostile = 4, kPatrol = 4;
constexpr int kHouseY = 1080, kTrapY = 1700;

// The asphalt covers y 1221 to 1379 and ends at x 3599, just past the parliament's x of 3500.
int32_t TileAt(int x, int y) { return std::abs(y - kMission20RoadY) < 80 && x < 3600 ? kAsphalt : kGrass; }

// The type is set after the call and replaces the one LevelGangster chose. "don" is built without
// this helper and so does not get the armed type.
PersonRecord Gangster(const std::string& name, int x, int y) {
    PersonRecord p = LevelGangster(name, x, y, kPatrol, -1, -1);
    p.type = "MafiosoWithGun";
    return p;
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / kWidth, sy = 110.0 / kHeight;
    map.Fill(0, int((kMission20RoadY - 80) * sy), int(3600 * sx), int((kMission20RoadY + 80) * sy), 0xFF707070u);
    // The first house, x 640 to 760 in the level, becomes columns 25 to 29 of the picture.
    for (int x : kMission20HouseX)
        map.Fill(int((x - 60) * sx), int((kHouseY - 40) * sy), int((x + 60) * sx), int((kHouseY + 40) * sy),
                 0xFFB02020u);
    map.Fill(int((kMission20ParlaX - 150) * sx), int(1050 * sy), int((kMission20ParlaX + 150) * sx), int(1200 * sy),
             0xFFD0C8B0u);
    return map.Rim(0xFF000000u).Save("level/mission20_map.tga");
}

} // namespace

LevelFile Mission20Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    // The car starts at x 300, before the first path point at 600, and already on the road's
    // middle line.
    level.cars.push_back(LevelCar("transporter", "F307", kMission20StartX, kMission20RoadY, kPlayerMode, 4));
    level.paths.push_back(Route("transpath", {{600, int16_t(kMission20RoadY)},
                                              {1400, int16_t(kMission20RoadY)},
                                              {2200, int16_t(kMission20RoadY)},
                                              {int16_t(kMission20EndX), int16_t(kMission20RoadY)}}));
    // He stands 120 below the road's middle, which is 40 beyond the edge of the asphalt.
    PersonRecord don = LevelGangster("don", kMission20StartX, kMission20RoadY + 120, 0, -1, -1);
    level.persons.push_back({kHostile, don});

    // The parliament at the end of the road, the area before it and the place to go in from.
    level.objects.push_back(Placed("parliament", "Misc", "Parlamentsportal", kMission20ParlaX, 1130));
    // The last point of "transpath", (3300, 1300), lies on the left edge of this area, and
    // "parlapoint" at (3500, 1230) lies inside it. Moving the road's end or the parliament means
    // checking both.
    level.vobjects.push_back({1, "parlacheck", BoxOutline(3300, 1180, 3700, 1450), "", "Strasse", "Strasse"});
    level.waitPoints.push_back(MarkAt("parlapoint", kMission20ParlaX, kMission20ParlaY, 0, 30));

    // The gangster houses above the road: their gangsters wait at the door.
    for (int i = 0; i < 7; ++i) {
        const int x = kMission20HouseX[i];
        // Names count from 1 while the array counts from 0, so x 700 belongs to "gangsterhouse1"
        // and the "gh1_" names.
        const std::string n = std::to_string(i + 1);
        HouseRecord house;
        house.name = "gangsterhouse" + n;
        house.typeName = "Wohnhaus";
        house.position = {int16_t(x), int16_t(kHouseY)};
        level.houses.push_back(house);
        level.persons.push_back({kHostile, Gangster("gh" + n + "_gangster_a", x - 40, kHouseY + 70)});
        level.persons.push_back({kHostile, Gangster("gh" + n + "_gangster_b", x + 40, kHouseY + 70)});
        // The trigger sits on the road itself. The nearest trigger of a trap is 200 away, as with
        // x 500 and 700, which is twice the 100 given here.
        level.waitPoints.push_back(MarkAt("gh" + n + "_trigger", x, kMission20RoadY, -1, 100));
        level.waitPoints.push_back(MarkAt("gh" + n + "_attack", x, kMission20RoadY - 110, 8, 30));
        // The flight starts 100 below the house and leads up past it to y 300, shifted 200 to the
        // left; for the first house from (700, 1180) to (500, 300). An x below 200 would give a
        // negative end.
        level.paths.push_back(
            Route("gh" + n + "_flight", {{int16_t(x), int16_t(kHouseY + 100)}, {int16_t(x - 200), 300}}));
    }
    // The car traps below the road: two cars, two gangsters in each.
    for (int i = 0; i < 4; ++i) {
        const int x = kMission20TrapX[i];
        const std::string n = "ct" + std::to_string(i + 1);
        level.cars.push_back(LevelCar(n + "_car_a", "Civil - Car1", x - 60, kTrapY, kCivilMode, 0));
        level.cars.push_back(LevelCar(n + "_car_b", "Civil - Car1", x + 60, kTrapY, kCivilMode, 0));
        // All four gangsters of a trap start on one spot, 120 below the cars. The letter in the
        // name matches the car's letter, the digit tells the two of a car apart.
        for (const char* seat : {"_cg_a_1", "_cg_a_2", "_cg_b_1", "_cg_b_2"})
            level.persons.push_back({kHostile, Gangster(n + seat, x, kTrapY + 120)});
        // The cars wait 120 to either side of the trigger and 90 below the road's middle, 10
        // beyond the asphalt, so they do not block the road beforehand.
        level.waitPoints.push_back(MarkAt(n + "_carpos_a", x - 120, kMission20RoadY + 90, 4, 30));
        level.waitPoints.push_back(MarkAt(n + "_carpos_b", x + 120, kMission20RoadY + 90, 12, 30));
        level.waitPoints.push_back(MarkAt(n + "_trigger", x, kMission20RoadY, -1, 100));
        // The traps flee the other way from the houses, down to y 2450, which is still inside the
        // map's height of 2560.
        level.paths.push_back(Route(n + "_flight", {{int16_t(x), int16_t(kTrapY + 100)}, {int16_t(x + 200), 2450}}));
    }

    // The press at the end of the road, and the house with the helicopter behind.
    level.cars.push_back(LevelCar("tmedia_car", "F307", 3450, 1560, kCivilMode, 12));
    for (const char* name : {"tmedia_a", "tmedia_b", "tmedia_c"})
        level.persons.push_back({0, LevelCivilian(name, 3450, 1640, false)});
    HouseRecord house2;
    house2.name = "thehouse2";
    house2.typeName = "Wohnhaus";
    house2.position = {3400, 600};
    level.houses.push_back(house2);
    level.cars.push_back(LevelCar("heli", "Civil - Car1", 3000, 400, kCivilMode, 4));
    level.waitPoints.push_back(MarkAt("thehouse2_wp", 3400, 700, -1, 40));
    // The path begins exactly at "thehouse2_wp" and ends 20 below the car "heli", so these three
    // must be moved together.
    level.paths.push_back(Route("toheli", {{3400, 700}, {3000, 420}}));

    SetMissionLevelSettings(level.settings, 800, 1300, kMission20RoadY, "Regierungsviertel", 9);
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission20Types(std::string_view gameDir) {
    // The transporter and the press car seat six; the same car as the base's.
    bool ok = WriteCarType(gameDir, EscapeCar());
    ok = WriteObjectType(gameDir, Thing("Misc", "Parlamentsportal", 60, 20, RimBox(140, 60, Argb4(15, 13, 12, 10)))) &&
         ok;
    return ok;
}

bool WriteMission20Sample(std::string* error) {
    bool ok = WriteMission20Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission20.klf", LevelBytes(Mission20Level())) && ok;
    ok = MapPicture() && ok;
    // One voice is enough here, but it still goes through the list form that takes several.
    ok = WriteMissionTones({"audio/voice/messages/TransportStartet1.wav"}, 320.0, 80.0) && ok;
    ok = WriteGameFile("data/briefing/20.txt",
                       "\xDC"
                       "berfall auf Transport des Top-Terroristenf\xFChrers geplant!\r\n\r\nDer gefangene "
                       "Terroristenf\xFChrer soll im Transporter ins Parlament gebracht werden. Setzen Sie ihn und "
                       "mindestens zwei Polizisten in den Transporter, sch\xFCtzen Sie ihn auf dem Weg und f\xFChren "
                       "Sie ihn am Ende ins Parlament.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/20.ktf",
                       TipsFileBytes({{0, "Ein Polizist f\xFChrt den Gefangenen zum Transporter."},
                                      {1, "Nach einem Reifenschuss muss der Reifen gewechselt werden."},
                                      {2, "Ins Parlament geht es von der Treppe davor."}})) &&
         ok;
    if (!ok && error)
        *error = "cannot write mission 20's level";
    return ok;
}

// The counts are plain fields, so they are set straight on the mission and need no patching
// afterwards. They are not clamped here: a caller can pass a count larger than the tables to get a
// block that a loader has to refuse or cut.
std::vector<uint8_t> Mission20BlockBytes(int32_t ambushes, int32_t traps, int32_t hideouts, int32_t state) {
    CMission20 mission;
    mission.m_iTicks = 1200;
    mission.m_iTransporterState = state;
    mission.m_iTransPathPoint = 1;
    mission.m_iHouseAmbushCount = ambushes;
    mission.m_iCarTrapCount = traps;
    mission.m_iHideoutCount = hideouts;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    return sink.Data();
}

} // namespace kv2w
