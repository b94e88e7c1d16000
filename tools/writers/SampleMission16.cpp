/*
 * Generates mission 16's level and the types, map picture, sounds and texts that go with it. The
 * level's positions come mostly from the header's constants, and the map picture reuses the road
 * and the escape point. WriteMission16Sample writes the types first and then the remaining files,
 * remembering any failure without stopping. Mission16BlockBytes is separate: it composes a
 * savegame block field by field.
 */
#include "writers/SampleMission16.h"

#include "writers/Canvas.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/Mission16.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <cmath>
#include <cstdlib>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
constexpr int kRoadY = 1300;
constexpr int32_t kGrass = 1, kAsphalt = 2;
constexpr int32_t kRoleHostile = 4;

// The road takes in y = 1251 to 1349, across the level's full width.
int32_t TileAt(int x, int y) {
    (void)x;
    return std::abs(y - kRoadY) < 50 ? kAsphalt : kGrass;
}

// Ten frames of a growing fireball over the house.
GraphicWriter HouseExplosion() { return FireballFrames(240, 200, 10, 10.0, 10.0); }

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(0, int(kRoadY * sy) - 1, 150, int(kRoadY * sy) + 1, 0xFF404040u);
    // The light block spans x 1300 to 1900 and y 800 to 1100, which takes in both the station and
    // the exploding house. The red square after it marks the escape point.
    map.Fill(int(1300 * sx), int(800 * sy), int(1900 * sx), int(1100 * sy), 0xFFC0C0C0u);
    map.Fill(int(kMission16EscapeX * sx) - 2, int(kMission16EscapeY * sy) - 2, int(kMission16EscapeX * sx) + 2,
             int(kMission16EscapeY * sy) + 2, 0xFFE02020u);
    return map.Rim(0xFF000000u).Save("level/mission16_map.tga");
}

} // namespace

LevelFile Mission16Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    HouseRecord station;
    station.name = "wache";
    station.typeName = "Wohnhaus";
    station.position = {1300, 1000};
    level.houses.push_back(station);
    level.objects.push_back(Placed("house_explo", "Misc", "Hausexplosion", kMission16HouseX, kMission16HouseY));
    level.objects.push_back(Placed("switch_1", "Misc", "Gasschieber", kMission16SwitchX, kMission16SwitchY));
    level.objects.push_back(Placed("schuppen", "Misc", "Holzschuppen", 2200, 1600));
    PersonRecord prisoner = LevelCivilian("gangster_1", kMission16GangsterX, kMission16GangsterY, false);
    // The record starts as a civilian's and is turned into the prisoner by replacing its type and
    // role. Both changes have to come before push_back, which stores a copy.
    prisoner.type = "Mafioso";
    prisoner.role = kRoleHostile;
    level.persons.push_back({0, prisoner});
    level.waitPoints.push_back(WaitAt("escapepoint", kMission16EscapeX, kMission16EscapeY, -1, 80));

    SetMissionLevelSettings(level.settings, 1200, 1100, 1300, "Gasexplosion", 16);
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission16Types(std::string_view gameDir) {
    ObjectTypeFile types[] = {
        Thing("Misc", "Hausexplosion", 100, 60, HouseExplosion()),
        Thing("Misc", "Gasschieber", 8, 4, RimBox(18, 24, Argb4(15, 14, 12, 0))),
        Thing("Misc", "Holzschuppen", 50, 30, RimBox(110, 80, Argb4(15, 8, 5, 2)), true, "Holz"),
    };
    // Index 2 is the shed, so this depends on the order of the array above. The flames must be
    // added before the loop writes the type to disk.
    AddSampleFlames(types[2], -10);
    bool ok = true;
    for (ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    return ok;
}

bool WriteMission16Sample(std::string* error) {
    bool ok = WriteMission16Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission16.klf", LevelBytes(Mission16Level())) && ok;
    ok = MapPicture() && ok;
    double pitch = 280.0;
    // The switch's click and the mission's voices.
    for (const char* file :
         {"audio/schalter3.wav", "audio/voice/hints/MediHilfe1.wav", "audio/voice/hints/Braende1.wav",
          "audio/voice/hints/M16_Gas1.wav", "audio/voice/messages/Explosionsgefahr1.wav"}) {
        // The pitch rises by 90 per file, from 280 for the switch to 640 for the last voice, so
        // each file sounds different.
        ok = WriteGameFile(file, ToneWaveBytes(pitch, 400, 0.4)) && ok;
        pitch += 90.0;
    }
    ok = WriteGameFile("data/briefing/16.txt",
                       "Gasexplosion!\r\n\r\nNeben der Polizeiwache str\xF6mt Gas aus. Lassen Sie einen Feuerwehrmann "
                       "das Gas am Schieber abstellen, bevor das Nachbarhaus explodiert, fangen Sie den "
                       "entflohenen Gefangenen, bevor er entkommt, l\xF6schen Sie die Br\xE4nde und versorgen Sie "
                       "die Verletzten.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/16.ktf", TipsFileBytes({{0, "Den Gasschieber bedient ein Feuerwehrmann."},
                                                           {1, "Der Entflohene will zum Stadtrand."},
                                                           {2, "Ein Polizist kann ihn festnehmen."}})) &&
         ok;
    if (!ok && error)
        *error = "cannot write mission 16's level";
    return ok;
}

// Writes the mission's own fields by hand, so any index can be put in without a matching object.
// Order and widths are the format: nine 32-bit values and five single bytes, 41 bytes after the
// base block.
std::vector<uint8_t> Mission16BlockBytes(int32_t gangsterIndex, int32_t switchIndex, int32_t houseIndex,
                                         int32_t countdown) {
    CMission16 mission;
    mission.m_iTicks = 4800;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    // The qualified call saves the base part alone, even if Save is virtual.
    mission.CBaseMission::Save(out);
    out.I32(gangsterIndex);
    // A negative index gets the id -1 as well; otherwise the three handles carry the distinct ids
    // 40, 41 and 42.
    out.I32(gangsterIndex < 0 ? -1 : 40);
    out.U8(0);
    out.I32(switchIndex);
    out.I32(switchIndex < 0 ? -1 : 41);
    out.I32(countdown);
    out.I32(1700);
    out.I32(1000);
    out.I32(houseIndex);
    out.I32(houseIndex < 0 ? -1 : 42);
    // The explosion's flag follows from the countdown: 1 at exactly 0, and 0 for any other value,
    // negative ones included.
    out.U8(countdown == 0 ? 1 : 0);
    for (int i = 0; i < 3; ++i)
        out.U8(0);
    return sink.Data();
}

} // namespace kv2w
