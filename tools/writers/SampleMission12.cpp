/*
 * Builds and writes the sample data of mission 12: level, house and object types, map picture,
 * tones, briefing and tips, plus a savegame block made without a world. WriteMission12Sample
 * drives the writing: types first, then the level that Mission12Level assembles in memory, then
 * the picture, sounds and texts, with one flag gathering the failures. The tile function, the map
 * picture and the level read the same position constants, so the ground, the picture and the
 * placed things move together. Mission12BlockBytes stands apart from this and lets CMission12
 * serialise itself.
 */
#include "writers/SampleMission12.h"

#include "writers/Canvas.h"
#include "writers/MissionTextWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WriterFile.h"

#include "Mission/Mission12.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <cstdlib>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
constexpr int kRoadY = 1000;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;

// The road runs 200 past the check point, up to x 1899, and the gravel starts at x 1901, so the
// two areas never overlap and the order of the tests does not matter.
int32_t TileAt(int x, int y) {
    if (std::abs(y - kRoadY) < 50 && x < kMission12CheckX + 200)
        return kAsphalt;
    if (x > 1900 && y > 1100 && y < 2200)
        return kGravel;
    return kGrass;
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    // World units to picture pixels: 60 columns of 64 put 3840 units on 150 pixels, 160 rows of 16
    // put 2560 on 110. The gravel's corner (1900, 1100) lands on pixel (74, 47).
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(0, int((kRoadY - 50) * sy), int((kMission12CheckX + 200) * sx), int((kRoadY + 50) * sy), 0xFF707070u);
    map.Fill(int(1900 * sx), int(1100 * sy), 150, int(2200 * sy), 0xFF8A8A80u);
    // Painted after the gravel, which would otherwise cover it. The 250 and 150 repeat the half
    // sizes of "radiozone" in Mission12Level and must change with them.
    map.Fill(int((kMission12ZoneX - 250) * sx), int((kMission12ZoneY - 150) * sy), int((kMission12ZoneX + 250) * sx),
             int((kMission12ZoneY + 150) * sy), 0xFFB0C020u);
    return map.Rim(0xFF000000u).Save("level/mission12_map.tga");
}

// Water flowing out of the pipe frame by frame; closed, the same frames run backward once.
GraphicWriter WasteWater(uint16_t color) {
    // The stripes repeat every 12 steps of x + y and shift by 4 a frame, so they are back in phase
    // after three frames. The second test lifts the top edge by one row a frame: f = 0 colours
    // from row 11 on, f = 5 from row 6 on.
    return Frames(60, 30, 6,
                  [=](int f, int x, int y) -> uint16_t { return (x + y + f * 4) % 12 < 6 && y > 10 - f ? color : 0; });
}

} // namespace

LevelFile Mission12Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    for (auto [name, x] : {std::pair{"ControlCenterA", 2200}, std::pair{"ControlCenterB", 3000}}) {
        HouseRecord center;
        center.name = name;
        center.typeName = "Leitstand";
        center.position = {int16_t(x), 1250};
        level.houses.push_back(center);
    }
    // Each half of the plant is laid out from its control center's x: the block stands 100 to the
    // right, the master switch at the same x and 110 further down.
    level.objects.push_back(Placed("block_a", "AKW", "Reaktorblock", 2300, 1900));
    level.objects.push_back(Placed("block_b", "AKW", "Reaktorblock", 3100, 1900));
    level.objects.push_back(Placed("masterswitch_a", "AKW", "Hauptschalter", 2200, 1360));
    level.objects.push_back(Placed("masterswitch_b", "AKW", "Hauptschalter", 3000, 1360));
    level.objects.push_back(Placed("pipeswitch", "AKW", "Rohrschieber", kMission12PipeSwitchX, kMission12PipeSwitchY));
    ObjectRecord water = Placed("pipewater", "AKW", "Abwasser", kMission12ZoneX, kMission12ZoneY);
    // Set before the push, because push_back stores a copy of the record.
    water.playMode = 1;
    level.objects.push_back(water);
    for (int i = 0; i < kMission12InjuredWorkers; ++i)
        level.persons.push_back({0, LevelCivilian("arbeiter", 2000 + 80 * i, 1450, true)});
    // The corners go round the rectangle in order, x 2250 to 2750 and y 1550 to 1850. The pipe
    // switch at (2300, 1500) lies 50 outside its edge, the pipe water at its centre.
    level.vobjects.push_back({1,
                              "radiozone",
                              {{kMission12ZoneX - 250, kMission12ZoneY - 150},
                               {kMission12ZoneX + 250, kMission12ZoneY - 150},
                               {kMission12ZoneX + 250, kMission12ZoneY + 150},
                               {kMission12ZoneX - 250, kMission12ZoneY + 150}},
                              "",
                              "",
                              ""});
    // The last point and the wait point "carcheck" share one position, so the route ends exactly
    // at the gate.
    PathRecord road = Route("carpath", {{40, kRoadY}, {800, kRoadY}, {kMission12CheckX, kMission12CheckY}});
    road.traffic = 1;
    road.types = {{"Civil - Car1", 1}};
    road.interval = 20;
    level.paths.push_back(road);
    level.waitPoints.push_back(WaitAt("carcheck", kMission12CheckX, kMission12CheckY, -1, 80));

    SetMissionLevelSettings(level.settings, 2200, 1500, 1300, "Kraftwerk", 10);
    // Comes last because the lists are made from the level as it stands; a record pushed
    // afterwards would not be taken into account.
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission12Types(std::string_view gameDir) {
    bool ok = WriteHouseType(gameDir, SampleHouse("Leitstand", 180, 90, Argb4(15, 12, 12, 13), "Stein", 1));
    ObjectTypeFile things[] = {
        Thing("AKW", "Reaktorblock", 90, 60, RimBox(190, 160, Argb4(15, 11, 11, 12)), true, "Stein"),
        Thing("AKW", "Hauptschalter", 8, 4, RimBox(18, 28, Argb4(15, 13, 2, 2), 2)),
        Thing("AKW", "Rohrschieber", 8, 4, RimBox(18, 24, Argb4(15, 14, 12, 0))),
        Thing("AKW", "Abwasser", 28, 12, WasteWater(Argb4(12, 9, 12, 2))),
        Thing("AKW", "PipeWater", 28, 12, WasteWater(Argb4(12, 6, 8, 3))),
    };
    // The call stands left of && so that it runs even after a failure; with ok first, one failed
    // type would skip the rest.
    for (ObjectTypeFile& type : things)
        ok = WriteObjectType(gameDir, type) && ok;
    return ok;
}

bool WriteMission12Sample(std::string* error) {
    bool ok = WriteMission12Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission12.klf", LevelBytes(Mission12Level())) && ok;
    ok = MapPicture() && ok;
    ok = WriteMissionTones({"audio/voice/hints/MediHilfe1.wav", "audio/voice/hints/Braende1.wav",
                            "audio/voice/hints/M12_Verstrahlt1.wav", "audio/voice/hints/M12_Reaktor1.wav",
                            "audio/voice/hints/M12_Abwaesser1.wav", "audio/voice/hints/M12_Strasse1.wav",
                            "audio/voice/messages/KeineUmweltgefahr1.wav", "audio/voice/messages/ReaktorA1.wav",
                            "audio/voice/messages/ReaktorB1.wav"},
                           260.0, 60.0) &&
         ok;
    // The literal is split after some escapes because \x takes in every hex digit that follows:
    // without the break, the c of "cke" would become part of \xF6.
    ok = WriteGameFile("data/briefing/12.txt",
                       "GAU im Fusionsreaktor!\r\n\r\nIm Kraftwerk laufen beide Reaktorbl\xF6"
                       "cke au\xDF"
                       "er Kontrolle. Schalten Sie beide an den Hauptschaltern ab, schlie\xDF"
                       "en Sie das Abwasserrohr, halten Sie Personen aus dem verstrahlten Bereich und lassen "
                       "Sie kein Fahrzeug zum Werkstor durch.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/12.ktf",
                       TipsFileBytes({{0, "Nur ein Feuerwehrmann im Schutzanzug schlie\xDFt das Rohr unversehrt."},
                                      {1, "Ein abgeschalteter Block stoppt die \xDC"
                                          "berlastung."}})) &&
         ok;
    // error may be null and is left untouched on success. The message does not tell which of the
    // files failed.
    if (!ok && error)
        *error = "cannot write mission 12's level";
    return ok;
}

// Saves a mission object that belongs to no world, then overwrites one number in the finished
// bytes. A negative pipeSwitchIndex keeps the handle as Save wrote it. The patch position is
// computed from the same tick count that was saved, so it fits this very block.
std::vector<uint8_t> Mission12BlockBytes(bool flowing, int32_t overload, int32_t carTimer, int32_t pipeSwitchIndex) {
    CMission12 mission;
    mission.m_iTicks = 2400;
    mission.m_bWasteWaterFlowing = flowing ? 1 : 0;
    mission.m_iWasteWaterCountdown = flowing ? 16800 : 0;
    mission.m_bReactorARunning = mission.m_bReactorBRunning = 1;
    mission.m_iOverloadCountdown = overload;
    mission.m_iCarPathTimer = carTimer;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    std::vector<uint8_t> bytes = sink.Data();
    // The pipe switch's index is the first of the mission's own fields.
    if (pipeSwitchIndex >= 0)
        PatchI32(bytes, BaseBlockSize(mission.m_iTicks), pipeSwitchIndex);
    return bytes;
}

} // namespace kv2w
