/*
 * Builds a motorway level with a pile-up, the jams behind it and a detour road, and writes it with
 * the types it adds, its map picture, tones, briefing and tips. WriteMission04Sample runs these
 * steps in turn and carries on after a failure, reporting it at the end. Vehicles, signs, paths
 * and wait points get their names in Mission04Level, and several records may share one name to
 * form a group. Mission04BlockBytes produces a savegame block whose stored wreck count can be made
 * to differ from the wrecks saved with it.
 */
#include "writers/SampleMission04.h"

#include "writers/Canvas.h"
#include "writers/CarTypeWriter.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/Mission04.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <algorithm>

namespace kv2w {

namespace {

// In the scale of MapPicture the level measures 3840 by 2080.
constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 130;
constexpr int32_t kGrass = 1, kAsphalt = 2;
// The side road of the detour leaves the motorway downwards here.
constexpr int kDetourLeft = 1000, kDetourRight = 1160;
constexpr uint8_t kWreckMode = 3, kCivilMode = 1;
// The type's flag that lets a loader take the object up.
constexpr size_t kThingLoadableFlag = 2;

// The ranges include their start and exclude their end, so the detour begins on the row where the
// motorway stops, with neither gap nor overlap. It is 160 wide, x 1000 to 1159.
int32_t TileAt(int x, int y) {
    if (y >= kMission04RoadTop && y < kMission04RoadBottom)
        return kAsphalt;
    if (y >= kMission04RoadBottom && x >= kDetourLeft && x < kDetourRight)
        return kAsphalt;
    return kGrass;
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(0, int(kMission04RoadTop * sy), 150, int(kMission04RoadBottom * sy), 0xFF808080u);
    // The detour becomes columns 39 to 45 and runs on to the lower edge of the picture.
    map.Fill(int(kDetourLeft * sx), int(kMission04RoadBottom * sy), int(kDetourRight * sx), 110, 0xFF808080u);
    return map.Rim(0xFF000000u).Save("level/mission04_map.tga");
}

// The wrecks of the pile-up: civilian cars whose footprint is the whole body picture,
// so a driver freed from one is laid where the body does not cover him.
constexpr const char* kWreckType = "Civil - Car1 Wrack";

// Every car made here faces direction 4; a caller that wants another must change the record
// afterwards.
CarRecord Car(const std::string& name, int x, int y, uint8_t mode, const char* type = "Civil - Car1") {
    CarRecord car;
    car.name = name;
    car.type = type;
    car.x = int16_t(x);
    car.y = int16_t(y);
    car.mode = mode;
    car.direction = 4;
    return car;
}

} // namespace

LevelFile Mission04Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    // The zone holds both wrecks and the pipe, at x 1500 to 2100, while the jams, at x 1100 and
    // less, stay outside. Anything moved across x 1300 changes sides.
    level.vobjects.push_back(
        {1, "highwaycheck", {{1300, 800}, {2500, 800}, {2500, 1100}, {1300, 1100}}, "", "Strasse", "Strasse"});

    // The pile-up: a wreck with a trapped driver, an empty one and the pipe.
    level.cars.push_back(Car("aufbrech_1", 1500, 900, kWreckMode, kWreckType));
    level.cars.push_back(Car("wrack_1", 1800, 1000, kWreckMode, kWreckType));
    ObjectRecord pipe = Placed("pipe", "Misc", "Rohr", 2100, 950);
    // The flag is set here on the record and in WriteMission04Types on the type; change both
    // together.
    pipe.flags[kThingLoadableFlag] = 1;
    level.objects.push_back(pipe);

    // The speed signs, off, and their switch beside the road.
    for (int x : {500, 1100}) {
        ObjectRecord sign = Placed("schild40", "Misc", "Schild40", x, kMission04RoadTop - 40);
        // Frame 1 shows the sign switched off.
        sign.frame = 1;
        level.objects.push_back(sign);
    }
    level.objects.push_back(Placed("schalter40", "Misc", "Schalter40", kMission04SwitchX, kMission04SwitchY));

    // The jams behind the pile-up, one per lane.
    for (int i = 0; i < 2; ++i) {
        // Each pass adds one car to every lane, 160 further back: "stau_1" stands at x 1100 and
        // 940, "stau_3" at 900 and 740. The cars of a lane share a name, which makes two per jam,
        // the counts Mission04BlockBytes uses.
        level.cars.push_back(Car("stau_1", 1100 - 160 * i, 850, kCivilMode));
        level.cars.push_back(Car("stau_2", 1100 - 160 * i, 950, kCivilMode));
        level.cars.push_back(Car("stau_3", 900 - 160 * i, 1050, kCivilMode));
    }
    // Out of play until it races off.
    level.cars.push_back(Car("amok", 200, 1500, kCivilMode));

    level.persons.push_back({0, LevelCivilian("herbert", 1400, 1250, false)});

    // Runs down the middle of the detour, x 1080 between 1000 and 1160, and ends 30 short of the
    // level's lower edge.
    level.paths.push_back(Route("umleitung_1", {{1080, 1150}, {1080, 1600}, {1080, 2050}}));
    // The numbers of the four paths do not follow their place on the road: from top to bottom they
    // are 1, 4, 2, 3, at y 850, 900, 950 and 1000. The first two share their y with the lanes of
    // "stau_1" and "stau_2".
    level.paths.push_back(Route("autopfad_1", {{100, 850}, {3700, 850}}));
    level.paths.push_back(Route("autopfad_2", {{100, 950}, {3700, 950}}));
    level.paths.push_back(Route("autopfad_3", {{100, 1000}, {3700, 1000}}));
    level.paths.push_back(Route("autopfad_4", {{100, 900}, {3780, 900}}));
    level.paths.push_back(Route("ohrpfad", {{1300, 1250}, {1500, 1280}, {1450, 1500}}));

    level.waitPoints.push_back(WaitAt("polizei_1", kMission04PoliceX, kMission04PoliceY, 4, 120));
    level.waitPoints.push_back(WaitAt("schnellschalter_1", 500, 950, -1, 200));
    level.waitPoints.push_back(WaitAt("staycheck", kMission04JamLimitX, kMission04JamLimitY, -1, 100));

    SetMissionLevelSettings(level.settings, 1200, 950, 950, "Autobahn", 7);
    // Set after SetMissionLevelSettings, so that call cannot replace the fog strengths.
    level.settings.tintAlpha1 = kMission04FogA;
    level.settings.tintAlpha2 = kMission04FogB;
    // Last, as the lists are drawn from the records already in the level.
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission04Types(std::string_view gameDir) {
    // The pipe is taken off the road by the recovery vehicle, as the wrecks are.
    ObjectTypeFile pipe = Thing("Misc", "Rohr", 60, 10, RimBox(120, 20, Argb4(15, 6, 6, 7)));
    pipe.flags[kThingLoadableFlag] = 1;
    ObjectTypeFile types[] = {
        pipe,
        Thing("Misc", "Schild40", 8, 4, RimBox(20, 40, Argb4(15, 14, 14, 14), 2)),
        Thing("Misc", "Schalter40", 10, 6, RimBox(22, 26, Argb4(15, 3, 8, 3))),
    };
    bool ok = true;
    for (const ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    // Starts as an ordinary vehicle under the wreck's type name and is then changed: no lights,
    // and other footprints.
    CarTypeFile wreck = SampleVehicle(kWreckType, Argb4(15, 3, 6, 12), Argb4(15, 10, 10, 11), 2, 5.0f, -1);
    wreck.lights.clear();
    // All sixteen directions are replaced, though the wrecks of this level use only direction 4,
    // so a wreck can be turned without falling back to the vehicle's own footprint.
    for (int d = 0; d < 16; ++d)
        wreck.footprints[d] = SampleBodyBox(d);
    ok = WriteCarType(gameDir, wreck) && ok;
    ok = WritePersonType(gameDir, SamplePerson("Civil - Man2", Argb4(15, 6, 4, 2), {"Civil - Car1"}, -1)) && ok;
    ok = WritePersonType(gameDir, SamplePerson("Civil - RichMan", Argb4(15, 2, 2, 2), {"Civil - Car1"}, -1)) && ok;
    return ok;
}

bool WriteMission04Sample(std::string* error) {
    bool ok = WriteMission04Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission04.klf", LevelBytes(Mission04Level())) && ok;
    ok = MapPicture() && ok;
    const char* const voices[] = {"audio/voice/hints/MediHilfe1.wav", "audio/voice/hints/M04_Wracks.wav",
                                  "audio/voice/messages/GeschwBegrenz1.wav"};
    // The three files get the pitches 260, 330 and 400, in the order of the list.
    double pitch = 260.0;
    for (const char* file : voices) {
        ok = WriteGameFile(file, ToneWaveBytes(pitch, 400, 0.4)) && ok;
        pitch += 70.0;
    }
    ok = WriteGameFile("data/briefing/4.txt",
                       "Massenkarambolage im Nebel!\r\n\r\nAuf der Autobahn sind im Nebel mehrere Fahrzeuge "
                       "ineinandergefahren. Schalten Sie das Tempolimit ein, leiten Sie den Verkehr um, befreien "
                       "Sie die Eingeklemmten und r\xE4umen Sie die Fahrbahn.\r\n") &&
         ok;
    // The literal is split after \xDF because the following "e" is a hex digit and would be taken
    // into the escape.
    ok =
        WriteGameFile("data/tipps/4.ktf", TipsFileBytes({{0, "Ein Polizist am Stau kann den Verkehr umleiten."},
                                                         {1, "Schalten Sie das Tempolimit wieder aus, wenn die Stra\xDF"
                                                             "e frei ist."}})) &&
        ok;
    if (!ok && error)
        *error = "cannot write mission 4's level";
    return ok;
}

// wrecks is the count the mission holds when it saves, writtenCount the number that ends up in the
// bytes. Pass the same value for a consistent block, or another to get a count that does not fit
// the data.
std::vector<uint8_t> Mission04BlockBytes(int32_t wrecks, int32_t writtenCount) {
    CMission04 mission;
    mission.m_iTicks = 3000;
    // Clamped to the range from 0 to kMaxWrecks before saving; a count beyond it can only come in
    // through writtenCount.
    mission.m_iWreckCount = std::clamp(wrecks, 0, CMission04::kMaxWrecks);
    // Two signs and two cars per jam, as Mission04Level places them.
    mission.m_iSignCount = 2;
    mission.m_iJam1Count = mission.m_iJam2Count = mission.m_iJam3Count = 2;
    mission.m_iAmokCountdown = 400;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    // The comparison below uses the clamped count, so -1 for both arguments saves 0 and then
    // patches in -1. The offset skips the base block, whose size is worked out from the ticks, and
    // two fog strengths of 4 bytes each. Only the number changes; the data after it keeps its
    // length.
    std::vector<uint8_t> bytes = sink.Data();
    // The wreck count follows the two fog strengths.
    if (writtenCount != mission.m_iWreckCount)
        PatchI32(bytes, BaseBlockSize(mission.m_iTicks) + 8, writtenCount);
    return bytes;
}

} // namespace kv2w
