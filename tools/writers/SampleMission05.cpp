/*
 * Builds mission 5's level in memory and writes it out with the object types, map picture, tones,
 * briefing and tips that go with it. Mission05Level lays objects, a house and a person on a tiled
 * ground and then draws the type lists from what was placed; WriteMission05Sample runs the writers
 * one after another and folds their results into one flag. The level refers to its types by name,
 * so a type renamed in one function has to be renamed in the other. Mission05BlockBytes stands
 * apart and makes savegame bytes without a level.
 */
#include "writers/SampleMission05.h"

#include "writers/Canvas.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/Mission05.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <cstdlib>

namespace kv2w {

namespace {

// 60 columns of 64 units by 160 rows of 16 make a level of 3840 by 2560. MapPicture repeats the 64
// and the 16 in its scale.
constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
constexpr int kPipeY = 1200;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;

// The pipe's strip is tested first, so the gravel from y 1171 to 1229 runs the whole width, even
// through the plant's asphalt: (2550, 1200) is gravel, (2550, 1300) asphalt and (100, 100) grass.
int32_t TileAt(int x, int y) {
    if (std::abs(y - kPipeY) < 30)
        return kGravel;
    if (x > 2300 && x < 3300 && y > 900 && y < 1700)
        return kAsphalt;
    return kGrass;
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    // The pipe's y of 1200 shrinks to 51.56 and is cut to 51. Taking one off and adding one gives
    // 50 and 52; without that, top and bottom would coincide.
    map.Fill(int(400 * sx), int(kPipeY * sy) - 1, int(2300 * sx), int(kPipeY * sy) + 1, 0xFF404040u);
    map.Fill(int(2400 * sx), int(1000 * sy), int(2700 * sx), int(1400 * sy), 0xFF9090A0u);
    map.Fill(int(800 * sx), int(600 * sy), int(1400 * sx), int(760 * sy), 0xFFC0C0C0u);
    return map.Rim(0xFF000000u).Save("level/mission05_map.tga");
}

} // namespace

LevelFile Mission05Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    auto put = [&](const std::string& name, const std::string& type, int x, int y) {
        level.objects.push_back(Placed(name, "Misc", type, x, y));
    };
    // The pipeline with its leaking oil, fed until the switch is turned.
    for (int i = 0; i < 4; ++i)
        put("Pipe", "Rohrleitung", 800 + 260 * i, kPipeY);
    // Half a pipe step, 130, puts the patches at x 930, 1190 and 1450, between the pipes at 800,
    // 1060, 1320 and 1580.
    for (int i = 0; i < 3; ++i)
        put("Oel", "Oelpfuetze", 930 + 260 * i, kPipeY + 60);
    // The plant at the pipeline's end, the tanks and the office beyond the fire's reach.
    put("Anlage", "Pumpwerk", 2550, kPipeY);
    for (int i = 0; i < 3; ++i)
        put("Tank", "Oeltank", 1000 + 200 * i, 650);
    HouseRecord office;
    office.name = "buero";
    office.typeName = "Wohnhaus";
    office.position = {2900, 1700};
    level.houses.push_back(office);
    put("switch_1", "Oelventil", kMission05SwitchX, kMission05SwitchY);
    put("Bumm", "Oelfass", 1900, kPipeY - 200);
    level.persons.push_back({0, LevelCivilian("Arbeiter", kMission05WorkerX, kMission05WorkerY, false)});

    SetMissionLevelSettings(level.settings, 1200, 1300, 1800, "Pipeline", 14);
    // Reads the types off the placed records, so it has to come after the last push_back.
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission05Types(std::string_view gameDir) {
    const uint16_t steel = Argb4(15, 7, 7, 8), oil = Argb4(15, 2, 2, 1);
    ObjectTypeFile types[] = {
        Thing("Misc", "Rohrleitung", 120, 10, RimBox(250, 30, steel), true, "Oel"),
        Thing("Misc", "Oelpfuetze", 50, 20, RimBox(110, 44, oil), false, "Oel"),
        Thing("Misc", "Pumpwerk", 90, 50, RimBox(190, 120, Argb4(15, 9, 8, 4), 2), true, "Holz"),
        Thing("Misc", "Oeltank", 60, 40, RimBox(130, 110, Argb4(15, 12, 12, 12)), true, "Holz"),
        Thing("Misc", "Oelventil", 8, 4, RimBox(18, 24, Argb4(15, 12, 2, 2))),
        Thing("Misc", "Oelfass", 14, 8, RimBox(30, 36, Argb4(15, 3, 6, 3)), true, "Holz"),
    };
    bool ok = true;
    // Taken by reference and not const, because the flames are added to the entry itself before it
    // is written.
    for (ObjectTypeFile& type : types) {
        // What burns shows the sample's flames.
        if (type.material != "unbrennbar")
            AddSampleFlames(type, -10);
        // The write stands left of && so that it still runs after an earlier failure.
        ok = WriteObjectType(gameDir, type) && ok;
    }
    return ok;
}

bool WriteMission05Sample(std::string* error) {
    bool ok = WriteMission05Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission05.klf", LevelBytes(Mission05Level())) && ok;
    ok = MapPicture() && ok;
    ok =
        WriteMissionTones({"audio/voice/hints/M05_Oel1.wav", "audio/voice/messages/Pipeline1.wav"}, 300.0, 110.0) && ok;
    ok = WriteGameFile("data/briefing/5.txt",
                       "\xD6lpipeline in Flammen!\r\n\r\nAn einer Pumpstation brennt eine \xD6lpipeline. Schalten "
                       "Sie die \xD6lzufuhr am Ventil ab, bevor nach zehn Minuten das Fass explodiert, bringen "
                       "Sie den Arbeiter in Sicherheit und l\xF6schen Sie die Br\xE4nde, bevor die Tanks, die "
                       "F\xF6rderanlage oder ein Geb\xE4ude Feuer fangen.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/5.ktf",
                       TipsFileBytes({{0, "Solange \xD6l nachflie\xDFt, l\xE4sst sich das Feuer nicht l\xF6schen."},
                                      {1, "Das Ventil bedient ein Feuerwehrmann."},
                                      {2, "Halten Sie das Feuer von den Tanks fern."},
                                      {3, "Ein Polizist f\xFChrt den Arbeiter zum Streifenwagen, der ihn zur "
                                          "Basis bringt."}})) &&
         ok;
    // error may be null and is left alone on success. The message does not tell which step failed,
    // and files written before or after that step stay on disk.
    if (!ok && error)
        *error = "cannot write mission 5's level";
    return ok;
}

std::vector<uint8_t> Mission05BlockBytes(int32_t switchIndex, int32_t workerId, int32_t workerIndex, int32_t bummId,
                                         int32_t bummIndex) {
    CMission05 mission;
    mission.m_iTicks = 4800;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    // The qualified call saves the base part alone. The mission's own fields follow by hand, so
    // the caller can choose indices with no world to look them up in; the order of these writes is
    // the format.
    mission.CBaseMission::Save(out);
    out.I32(switchIndex);
    for (auto [id, index] : {std::pair{workerId, workerIndex}, std::pair{bummId, bummIndex}}) {
        out.I32(id);
        // An id of -1 stands without its index. The bytes after the base block come to 26 with two
        // real ids and to 18 with two of -1.
        if (id != -1)
            out.I32(index);
    }
    // Saved as ticks left, not ticks gone, and from the same m_iTicks that went into the base
    // block.
    out.I32(CMission05::kIgnitionTicks - mission.m_iTicks);
    out.U8(1);
    out.U8(0);
    return sink.Data();
}

} // namespace kv2w
