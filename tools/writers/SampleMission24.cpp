/*
 * Puts mission 24's river valley with its kidnappers' cave and companion files on disk, and
 * separately makes savegame blocks for it. Mission24Level ties persons to houses and paths by
 * index, so the order of its push_back calls is part of the data. Several wait points repeat the
 * ends of paths and have to move with them. WriteMission24Sample runs the writers one after
 * another and reports a failure once all have run. Mission24BlockBytes is independent of these and
 * saves a CMission24 into memory.
 */
#include "writers/SampleMission24.h"

#include "writers/Canvas.h"
#include "writers/MissionTextWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/Mission24.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <algorithm>
#include <cstdlib>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
// The river runs across the top; the road from the left edge past the meeting point to
// the right edge.
constexpr int kRiverY = 400;
constexpr int kRoadY = 1200;
// The tile numbers that TileAt returns; the gravel serves as the river's bed.
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;
// Level path indices.
constexpr int32_t kCavePath = 1, kHousePath = 2;

// River and road run straight across, so x does not matter, but TiledLevel is handed a function of
// both coordinates. The road covers y = 1141 to 1259.
int32_t TileAt(int x, int y) {
    (void)x;
    if (y < kRiverY)
        return kGravel;
    if (std::abs(y - kRoadY) < 60)
        return kAsphalt;
    return kGrass;
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(0, 0, 150, int(kRiverY * sy), 0xFF204A90u);
    map.Fill(0, int((kRoadY - 60) * sy), 150, int((kRoadY + 60) * sy), 0xFF707070u);
    // The cave is drawn 100 to each side and 60 up and down, matching the 200 by 120 of its house
    // type.
    map.Fill(int((kMission24CaveX - 100) * sx), int((kMission24CaveY - 60) * sy), int((kMission24CaveX + 100) * sx),
             int((kMission24CaveY + 60) * sy), 0xFF5A4A3Au);
    return map.Rim(0xFF000000u).Save("level/mission24_map.tga");
}

// Adds the house to a gangster record; house and escapePath are indices into the level's lists,
// with -1 for none.
PersonRecord Kidnapper(const std::string& name, int x, int y, int mode, int house, int escapePath) {
    PersonRecord p = LevelGangster(name, x, y, mode, -1, escapePath);
    p.house = house;
    return p;
}

} // namespace

LevelFile Mission24Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    HouseRecord cave;
    cave.name = "hoehle";
    cave.typeName = "Hoehle";
    cave.position = {kMission24CaveX, kMission24CaveY};
    // The level's one house and therefore index 0, which the hostage, "jupp" and the cave
    // gangsters carry as their house.
    level.houses.push_back(cave);

    const int cx = kMission24CaveX, cy = kMission24CaveY;
    PersonRecord hostage = LevelCivilian("olaf_drenk", cx - 40, cy, false);
    hostage.house = 0;
    level.persons.push_back({0, hostage});
    level.persons.push_back({4, Kidnapper("jupp", cx + 40, cy, 3, 0, -1)});
    for (int i = 0; i < kMission24CaveGangsters; ++i)
        level.persons.push_back({4, Kidnapper("cave_gangster", cx - 20 + 40 * i, cy - 30, 3, 0, kCavePath)});
    // Despite their name these stand outdoors, with house -1, in a row 160 above the escape car's
    // target and 60 apart.
    for (int i = 0; i < kMission24HouseGangsters; ++i)
        level.persons.push_back({4, Kidnapper("house_gangster", kMission24TargetX - 60 + 60 * i,
                                              kMission24TargetY - 160, 3, -1, kHousePath)});
    // Sentries 500 apart, 60 below the river's edge, with neither a house nor an escape path.
    for (int i = 0; i < kMission24RiverGuardians; ++i)
        level.persons.push_back({4, Kidnapper("river_guardian", 900 + 500 * i, kRiverY + 60, 2, -1, -1)});

    // 3840 - 80 = 3760, just inside the right edge. The road path and the wait point "houseescape"
    // both end there.
    const int16_t right = kColumns * 64 - 80;
    // 0: the road out of the level; 1: the cave kidnappers' way over the hill; 2: the
    // house kidnappers' way on foot.
    level.paths.push_back({1,
                           "escapepath",
                           0,
                           0,
                           {},
                           {{kMission24TargetX, kMission24TargetY}, {2400, kRoadY}, {right, kRoadY}},
                           {},
                           10,
                           6});
    // Has to be the second path, since kCavePath is 1. It starts 120 below the cave and ends at
    // (3600, 2000), where the wait point "escapecave" lies.
    level.paths.push_back(
        {1, "cavepath", 0, 0, {}, {{int16_t(cx), int16_t(cy + 120)}, {3300, 900}, {3600, 2000}}, {}, 10, 6});
    // Has to be the third path, since kHousePath is 2. Its first point is on the row where the
    // house gangsters stand.
    level.paths.push_back({1,
                           "housepath",
                           0,
                           0,
                           {},
                           {{kMission24TargetX, int16_t(kMission24TargetY - 160)}, {900, 1800}, {400, 2400}},
                           {},
                           10,
                           6});
    // The start of "escapepath", so a car that reaches this point is already on the way out.
    level.waitPoints.push_back(WaitAt("escapecar_target", kMission24TargetX, kMission24TargetY, -1, 80));
    level.waitPoints.push_back(WaitAt("cavecheck", kMission24CaveCheckX, kMission24CaveCheckY, -1, 120));
    level.waitPoints.push_back(WaitAt("escapecave", 3600, 2000, -1, 80));
    level.waitPoints.push_back(WaitAt("houseescape", right, kRoadY, -1, 100));

    SetMissionLevelSettings(level.settings, 1400, 1300, 1500, "Flusstal", 16);
    // Derived from the finished level, so records added after this line would be missing from the
    // lists.
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission24Types(std::string_view gameDir) {
    bool ok = WriteHouseType(gameDir, SampleHouse("Hoehle", 200, 120, Argb4(15, 6, 5, 4), "Stein", 1));
    // The escape vehicle with room for every house kidnapper.
    return WriteCarType(gameDir, EscapeCar()) && ok;
}

bool WriteMission24Sample(std::string* error) {
    bool ok = WriteMission24Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission24.klf", LevelBytes(Mission24Level())) && ok;
    ok = MapPicture() && ok;
    // Rises by 90 a file, giving 260, 350, 440 and 530, so the four voices can be told apart by
    // ear. It rises after a failed write too, which keeps a file's pitch tied to its place in the
    // list.
    double pitch = 260.0;
    for (const char* file : {"audio/voice/hints/M24_Geiselnehmer1.wav", "audio/voice/hints/M24_Hoehlen1.wav",
                             "audio/voice/hints/ZasterFluchtwagen1.wav", "audio/voice/messages/NochMalGeisel1.wav"}) {
        ok = WriteGameFile(file, ToneWaveBytes(pitch, 400, 0.4)) && ok;
        pitch += 90.0;
    }
    ok = WriteGameFile("data/briefing/24.txt",
                       "Softwareindustrieller entf\xFChrt!\r\n\r\nEntf\xFChrer halten den Industriellen Olaf Drenk "
                       "in einer H\xF6hle am Fluss fest. Sie verlangen binnen 30 Minuten einen Fluchtwagen. "
                       "Stellen Sie ihn bereit, stoppen Sie die Flucht und nehmen Sie alle Entf\xFChrer fest, "
                       "ohne die Geisel zu gef\xE4hrden.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/24.ktf",
                       TipsFileBytes({{0, "Der Wachposten vor der H\xF6hle warnt nur einmal."},
                                      {1, "Ein Fluchtwagen, der stehen bleibt, wird zu Fu\xDF verlassen."}})) &&
         ok;
    // error is optional; the return value carries the result either way.
    if (!ok && error)
        *error = "cannot write mission 24's level";
    return ok;
}

// Saves a mission with the clamped number of house gangsters and one cave gangster, then
// overwrites the stored count if writtenCount differs. With 2 and 99 the block claims 99 but was
// saved for two.
std::vector<uint8_t> Mission24BlockBytes(int32_t houseGangsters, int32_t writtenCount, int32_t escapeState) {
    CMission24 mission;
    mission.m_iTicks = 2400;
    // Keeps the count within the mission's own limit, because Save runs on it. writtenCount goes
    // straight into the bytes and may exceed that limit.
    mission.m_iHouseGangsterCount = std::clamp(houseGangsters, 0, CMission24::kMaxKidnappers);
    mission.m_iCaveGangsterCount = 1;
    mission.m_iEscapeState = escapeState;
    mission.m_iWarningCount = 1;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    // A copy of the saved bytes, patched in place so the block's length stays as saved. The offset
    // holds as long as Save writes this count directly after the base block.
    std::vector<uint8_t> bytes = sink.Data();
    // The house kidnappers' count is the first of the mission's own fields.
    if (writtenCount != mission.m_iHouseGangsterCount)
        PatchI32(bytes, BaseBlockSize(mission.m_iTicks), writtenCount);
    return bytes;
}

} // namespace kv2w
