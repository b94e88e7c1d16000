/*
 * Builds mission 7's level, writes it with its types, picture, tone, briefing and tips, and makes
 * a savegame block whose bridge count can be false. The positions hang on a few constants: the
 * road's centre line splits the level in two, each bridge's areas, marks and parts are worked out
 * from its y, and the accident's cars and people from one point. Names join the pieces, so the
 * numbered bridge names, and the onlookers' names shared with their paths, have to stay in step.
 */
#include "writers/SampleMission07.h"

#include "writers/Canvas.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/WriterFile.h"

#include "Mission/Mission07.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <cstdlib>
#include <string>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
// The level's size in units, 3840 by 2560, used for the areas and paths as well as for the map's
// scale.
constexpr int kWidth = kColumns * 64, kHeight = kRows * 16;
constexpr int32_t kGrass = 1, kAsphalt = 2;
// 50 to either side of the road's centre at x 1900, so both lanes lie on the asphalt, which TileAt
// lays from x 1781 to 2019.
constexpr int kTrafficLaneX = 1850, kJamLaneX = 1950;
constexpr uint8_t kCivilMode = 1, kWreckMode = 3;
// Used both as the blackmailer's role and as the number in front of his entry in level.persons,
// where the other people have 0.
constexpr int kHostile = 4;

int32_t TileAt(int x, int y) {
    (void)y;
    return std::abs(x - kMission07RoadX) < 120 ? kAsphalt : kGrass;
}

VObjectRecord Area(const std::string& name, Ring outline) {
    return {1, name, std::move(outline), "", "Strasse", "Strasse"};
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / kWidth, sy = 110.0 / kHeight;
    map.Fill(int((kMission07RoadX - 120) * sx), 0, int((kMission07RoadX + 120) * sx), 110, 0xFF707070u);
    // Painted after the road so that the decks cross over it. For the bridge at y 500 the edges
    // 460 and 540 become 19 and 23 on the map.
    for (int y : kMission07BridgeY)
        map.Fill(int(kMission07FootLeftX * sx), int((y - 40) * sy), int(kMission07FootRightX * sx), int((y + 40) * sy),
                 0xFFC0B090u);
    return map.Rim(0xFF000000u).Save("level/mission07_map.tga");
}

} // namespace

LevelFile Mission07Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    // The two halves meet at the road's centre, x 1900, and together cover the whole level.
    level.vobjects.push_back(Area("level_right", BoxOutline(kMission07RoadX, 0, kWidth, kHeight)));
    level.vobjects.push_back(Area("level_left", BoxOutline(0, 0, kMission07RoadX, kHeight)));
    for (int i = 0; i < 4; ++i) {
        // The array counts from 0 and the names from 1: the y of 500 at index 0 belongs to
        // "bridge1".
        const int y = kMission07BridgeY[i];
        const std::string n = "bridge" + std::to_string(i + 1);
        // The deck runs from foot to foot; the watch area takes in the ground before each foot.
        level.vobjects.push_back(
            Area(n + "_a", BoxOutline(kMission07FootLeftX - 20, y - 40, kMission07FootRightX + 20, y - 36)));
        // The strips are 4 high and lie along the deck's upper and lower edge: for "bridge1" at y
        // 460 to 464 and 536 to 540, both inside "_mo" from 460 to 540. The 20 added past each
        // foot keeps the marks at the feet inside "_mo" instead of on its border.
        level.vobjects.push_back(
            Area(n + "_b", BoxOutline(kMission07FootLeftX - 20, y + 36, kMission07FootRightX + 20, y + 40)));
        level.vobjects.push_back(
            Area(n + "_mo", BoxOutline(kMission07FootLeftX - 20, y - 40, kMission07FootRightX + 20, y + 40)));
        // Reaches 210 past each foot and 160 up and down. The bridges are at least 500 apart, so
        // these areas keep clear of one another: the first ends at y 660 and the second begins at
        // 840.
        level.vobjects.push_back(Area(n + "_tfch", BoxOutline(1450, y - 160, 2350, y + 160)));
        level.waitPoints.push_back(MarkAt(n + "_dl", kMission07FootLeftX, y, 4, 30));
        level.waitPoints.push_back(MarkAt(n + "_dr", kMission07FootRightX, y, 12, 30));
        level.waitPoints.push_back(MarkAt(n + "_mid", kMission07RoadX, y, 8, 30));
        // Lies on the traffic lane and not on the road's centre, so that the route "highway_2"
        // runs through it.
        level.waitPoints.push_back(MarkAt(n + "_trigger", kTrafficLaneX, y, -1, 70));
        for (auto [part, x] :
             {std::pair{"_part_a", 1750}, std::pair{"_part_b", kMission07RoadX}, std::pair{"_part_c", 2050}})
            level.objects.push_back(Placed(n + part, "Misc", "Brueckenteil", x, y));
    }

    // The blackmailer on the first bridge, his covers and his ways about the left side.
    PersonRecord badboy = LevelCivilian("badboy", kMission07RoadX, kMission07BridgeY[0], false);
    badboy.role = kHostile;
    level.persons.push_back({kHostile, badboy});
    level.objects.push_back(Placed("ductcover", "Misc", "Kanaldeckel", kMission07CoverX, kMission07CoverY));
    level.objects.push_back(Placed("ductcover", "Misc", "Kanaldeckel", 600, 2150));
    // The routes join up. "gullipath_a" ends at (900, 1150), where "gullipath_b" begins its loop
    // round the cover at (900, 1250); "gullipath_c" sets out from (900, 1450), a point on that
    // loop, and ends where "lingerpath" starts. Moving one of these points means moving its
    // partner.
    level.paths.push_back(Route("gullipath_a", {{1400, 620}, {1100, 900}, {900, 1150}}));
    level.paths.push_back(Route("gullipath_b", {{900, 1150}, {700, 1300}, {900, 1450}, {1100, 1300}, {900, 1160}}));
    level.paths.push_back(Route("gullipath_c", {{900, 1450}, {1200, 1700}, {1400, 1950}}));
    level.paths.push_back(Route("lingerpath", {{1400, 1950}, {1000, 2050}, {600, 1950}}));

    // Onlookers on the second and third bridge, each with the way home named like him.
    level.persons.push_back({0, LevelCivilian("gazer1", 1800, kMission07BridgeY[1], false)});
    // Stands right of the centre line and leaves to the right, while "gazer1" at x 1800 leaves to
    // the left, so neither way home crosses the middle of the road.
    level.persons.push_back({0, LevelCivilian("gazer2", 2000, kMission07BridgeY[2], false)});
    level.paths.push_back(Route("gazer1", {{1300, 1000}, {900, 800}, {400, 700}}));
    level.paths.push_back(Route("gazer2", {{2500, 1500}, {3000, 1400}, {3500, 1300}}));

    // The motorway: traffic up the left lane, the jam lane down to the bottom edge.
    PathRecord traffic =
        Route("highway_2", {{int16_t(kTrafficLaneX), int16_t(kHeight - 20)}, {int16_t(kTrafficLaneX), 20}});
    traffic.traffic = 1;
    traffic.types = {{"Civil - Car1", 1}};
    // One value for each point, so the points have to be there first; the two from Route give two
    // zeros.
    traffic.values.assign(traffic.points.size(), 0);
    traffic.interval = 20;
    traffic.speed = 5;
    level.paths.push_back(traffic);
    // Keeps the traffic fields as Route leaves them; car types, interval and speed are set for
    // "highway_2" alone.
    level.paths.push_back(Route("highway_1", {{int16_t(kJamLaneX), 20}, {int16_t(kJamLaneX), int16_t(kHeight - 20)}}));

    // The accident: the wreck with "kuchen" inside, the other car and its driver, the jam behind.
    level.cars.push_back(LevelCar("dings", "Civil - Car1", kJamLaneX, kMission07AccidentY, kWreckMode, 8));
    // Shares the wreck's exact position and is the one person here made with true as the last
    // argument.
    level.persons.push_back({0, LevelCivilian("kuchen", kJamLaneX, kMission07AccidentY, true)});
    level.cars.push_back(LevelCar("schlampe", "Civil - Car1", kJamLaneX + 10, kMission07AccidentY + 90, kCivilMode, 6));
    level.persons.push_back({0, LevelCivilian("holz", kJamLaneX + 80, kMission07AccidentY + 30, false)});
    // At y 1600, which is behind the wreck for cars going down the lane.
    level.cars.push_back(LevelCar("stau", "Civil - Car1", kJamLaneX, kMission07AccidentY - 200, kCivilMode, 8));
    level.waitPoints.push_back(MarkAt("staucheck", kJamLaneX, kMission07AccidentY, -1, 150));

    // The car that blows up and the house beside it.
    level.cars.push_back(LevelCar("bumm1", "Civil - Car1", 2700, 2300, kCivilMode, 4));
    HouseRecord house;
    house.name = "bumm2";
    house.typeName = "Wohnhaus";
    house.position = {2880, 2260};
    level.houses.push_back(house);

    // The name is split after the escape because the next letter, c, is a hex digit: unsplit, it
    // would be read as part of the escape and not as a letter.
    SetMissionLevelSettings(level.settings, 1500, 1300, 1300,
                            "Autobahnbr\xfc"
                            "cken",
                            15);
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission07Types(std::string_view gameDir) {
    bool ok = WriteObjectType(gameDir, Thing("Misc", "Brueckenteil", 20, 8, RimBox(46, 20, Argb4(15, 11, 10, 8))));
    ok = WriteObjectType(gameDir, Thing("Misc", "Kanaldeckel", 8, 4, RimBox(20, 10, Argb4(15, 4, 4, 4)))) && ok;
    // The blackmailer carrying a cover.
    ok = WritePersonType(gameDir, SamplePerson("Civil - Man1WG", Argb4(15, 4, 4, 5), {"Civil - Car1"}, -1)) && ok;
    return ok;
}

// Each step is called before its result meets ok, so one failure does not stop the later ones, and
// false can mean that only some of the files were written.
bool WriteMission07Sample(std::string* error) {
    bool ok = WriteMission07Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission07.klf", LevelBytes(Mission07Level())) && ok;
    ok = MapPicture() && ok;
    ok = WriteMissionTones({"audio/voice/hints/Brandbekaempfung1.wav"}, 300.0, 80.0) && ok;
    ok = WriteGameFile("data/briefing/7.txt",
                       "Erpresser wirft Kanalabdeckungen auf die Autobahn!\r\n\r\nEin Erpresser droht, "
                       "Kanaldeckel von den Br\xFC"
                       "cken auf die Autobahn zu werfen. Fassen Sie ihn auf frischer Tat: erst wenn er einen "
                       "Deckel tr\xE4gt, darf er festgenommen werden. Befreien Sie den eingeklemmten Fahrer, "
                       "r\xE4umen Sie die Unfallstelle und l\xF6schen Sie die Br\xE4nde.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/7.ktf",
                       TipsFileBytes({{0, "Auf die Br\xFC"
                                          "cken geht es an ihren Enden."},
                                      {1, "Wer vor der Zeit festgenommen wird, ist ein Unschuldiger."},
                                      {2, "Den Fahrer im Wrack befreit die Rettungsschere."}})) &&
         ok;
    if (!ok && error)
        *error = "cannot write mission 7's level";
    return ok;
}

// bridges goes into the mission before saving, writtenBridges only replaces the number in the
// finished bytes. With 4 and 5000 the block claims 5000 bridges but was saved with 4; equal values
// leave the bytes as saved.
std::vector<uint8_t> Mission07BlockBytes(int32_t bridges, int32_t writtenBridges, int32_t gazers, int32_t state) {
    CMission07 mission;
    mission.m_iTicks = 2400;
    mission.m_iBridgeCount = bridges;
    mission.m_iGazerCount = gazers;
    mission.m_iBlackmailerState = state;
    mission.m_iChosenBridge = 1;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    std::vector<uint8_t> bytes = sink.Data();
    // The count is taken to be the first field after the base block, whose size is worked out from
    // the tick count. The offset therefore needs the same m_iTicks that was saved, and a new field
    // in front of the count would shift it.
    PatchI32(bytes, BaseBlockSize(mission.m_iTicks), writtenBridges);
    return bytes;
}

} // namespace kv2w
