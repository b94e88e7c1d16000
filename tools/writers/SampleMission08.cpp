/*
 * Builds mission 8's level, writes it with its types, picture, tones, briefing and tips, and makes
 * savegame bytes for chosen numbers of sailors, containers and sharks. Land and water part along
 * one x, which TileAt, MapPicture and the "Plums" area each work out in the same way. The ship's
 * fires, cargo and crew are placed by offsets from the tanker's position. The level names its
 * types by string, so those names have to agree with the ones the type writer puts out.
 */
#include "writers/SampleMission08.h"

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

#include "Mission/Mission08.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <cmath>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
// Deck pieces, valve block, containers, sailors and the hull on the map are all set from this
// point and move with it. The "Ertrinken" paths are plain numbers and would stay behind.
constexpr int kTankerX = 2900, kTankerY = 1100;
constexpr int32_t kAsphalt = 2, kWater = 4;
// The graphic state of an object that burns from the start.
constexpr uint8_t kBurning = 2;

// Only x counts. The dividing line, 100 left of kMission08WaterX, itself belongs to the water.
int32_t TileAt(int x, int) { return x < kMission08WaterX - 100 ? kAsphalt : kWater; }

// Nine frames of a wide fireball.
GraphicWriter BigFireball() {
    // Frame f is an ellipse round (150, 130) whose r grows from 12 to 124 in steps of 14. Scaling
    // dy by 1.6 flattens it: the last frame reaches 124 sideways but 77.5 up and down. Pixels
    // beyond r are 0, with no alpha, and stay transparent.
    return Frames(300, 200, 9, [](int f, int x, int y) -> uint16_t {
        const double r = 12.0 + 14.0 * f, dx = x - 150.0, dy = (y - 130.0) * 1.6;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > r)
            return 0;
        // The outer two fifths of the radius form an orange rim, a little see-through with alpha
        // 13 of 15, round a bright, opaque core. In the first frame the change comes at 7.2 of 12.
        return d > r * 0.6 ? Argb4(13, 15, 6, 0) : Argb4(15, 15, 14, 6);
    });
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF707070u);
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(int((kMission08WaterX - 100) * sx), 0, 150, 110, 0xFF2040A0u);
    // Drawn after the water, which would otherwise cover it. The hull from x 2500 to 3300 comes to
    // 97 and 128 on the map.
    map.Fill(int((kTankerX - 400) * sx), int((kTankerY - 80) * sy), int((kTankerX + 400) * sx),
             int((kTankerY + 80) * sy), 0xFF402020u);
    map.Fill(int(1100 * sx), int(700 * sy), int(1300 * sx), int(900 * sy), 0xFFC0C0C0u);
    return map.Rim(0xFF000000u).Save("level/mission08_map.tga");
}

// Starts from LevelCivilian so that the rest of the record is filled in as for other people, then
// replaces type and role.
PersonRecord Figure(const std::string& name, const std::string& type, int x, int y, int32_t role) {
    PersonRecord p = LevelCivilian(name, x, y, false);
    p.type = type;
    p.role = role;
    return p;
}

} // namespace

LevelFile Mission08Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    // The right and bottom edges, 3840 and 2560. "Plums" stretches from TileAt's shore line to
    // both, so a shift of that line has to be made in both places.
    const int right = kColumns * 64, bottom = kRows * 16;
    // The harbour water beside the tanker; its outline is where containers fall in.
    level.vobjects.push_back({1,
                              "Plums",
                              {{int16_t(kMission08WaterX - 100), kMission08SplashTop},
                               {int16_t(right), kMission08SplashTop},
                               {int16_t(right), int16_t(bottom)},
                               {int16_t(kMission08WaterX - 100), int16_t(bottom)}},
                              "Stein",
                              "Wasser",
                              "Wasser"});
    // Hands back the new object so that a field Placed does not take can still be set, as for the
    // burning deck. The pointer is for use before the next put, since adding to the list may move
    // its elements.
    auto put = [&](const std::string& name, const std::string& type, int x, int y) {
        level.objects.push_back(Placed(name, "Misc", type, x, y));
        return &level.objects.back();
    };
    put("Tanker", "Supertanker", kTankerX, kTankerY);
    // The burning pieces stand at x 2550, 2700 and 2850, all left of the first sailor at 3050.
    for (int i = 0; i < 3; ++i)
        put("Deck", "Tankerdeck", kTankerX - 350 + 150 * i, kTankerY + 10)->graphicState = kBurning;
    put("Bumm", "Ventilblock", kTankerX + 300, kTankerY + 40);
    // The row starts at x 2600; a sixth container would stand at 3300, level with the hull's right
    // edge on the map.
    for (int i = 0; i < kMission08Containers; ++i)
        put("Container", "Frachtcontainer", kTankerX - 300 + 140 * i, kTankerY + 60);
    put("ReactionTank", "Raffinerietank", 1200, 800);

    for (int i = 0; i < kMission08Sailors; ++i)
        level.persons.push_back({0, LevelCivilian("Seemann", kTankerX + 150 + 60 * i, kTankerY - 30, false)});
    // The first is at x 2300 and each further one 1100 to the right. A third would land at 4500,
    // beyond the level's width of 3840, so more sharks need a smaller step.
    for (int i = 0; i < kMission08Sharks; ++i)
        level.persons.push_back({0, Figure("Hai", "Animal - Shark", 2300 + 1100 * i, 300, 6)});
    level.persons.push_back({0, LevelCivilian("Blocked1", kMission08QuayX - 100, 1300, false)});
    level.persons.push_back({0, LevelCivilian("Blocked3", kMission08QuayX - 100, 1400, false)});

    // The fire burns astern; the crew waits at the bow. The routes the sailors drift along, from the tanker's side out
    // into the harbour.
    level.paths.push_back(Route("Ertrinken1", {{2600, 950}, {2400, 700}, {2100, 450}}));
    level.paths.push_back(Route("Ertrinken2", {{2950, 950}, {3000, 650}, {3100, 350}}));
    level.paths.push_back(Route("Ertrinken3", {{3250, 950}, {3450, 700}, {3600, 400}}));

    // Comes before the arrival entry below, so that the entry set by hand is the one that stays.
    SetMissionLevelSettings(level.settings, 2600, 1000, 1600, "Hafen", 13);
    // Boats come in on the harbour water, near its bottom edge.
    level.settings.arrivals[4] = {2200, 2300, 200, 4};
    // Gathers the types from the finished lists of objects and people, so new placements belong
    // above it.
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission08Types(std::string_view gameDir) {
    const uint16_t steel = Argb4(15, 8, 8, 9);
    ObjectTypeFile types[] = {
        Thing("Misc", "Supertanker", 420, 70, RimBox(860, 200, Argb4(15, 6, 2, 2)), true),
        Thing("Misc", "Tankerdeck", 60, 20, RimBox(130, 50, Argb4(15, 5, 4, 3)), false, "Schweroel"),
        Thing("Misc", "Ventilblock", 16, 10, RimBox(36, 40, steel), true, "Holz"),
        Thing("Misc", "Frachtcontainer", 40, 16, RimBox(90, 50, Argb4(15, 12, 6, 1)), true),
        Thing("Misc", "Raffinerietank", 70, 50, RimBox(150, 140, Argb4(15, 13, 13, 13)), true, "Holz"),
        Thing("Explosions", "Big03", 6, 3, BigFireball()),
        Thing("MissionSpecials", "Fish", 10, 5, RimBox(24, 12, Argb4(15, 12, 12, 4))),
    };
    bool ok = true;
    // The flames go into the entry before it is written, hence the reference. A failed write
    // clears ok but the loop goes on to the next type.
    for (ObjectTypeFile& type : types) {
        // What burns shows the sample's flames.
        if (type.material != "unbrennbar")
            AddSampleFlames(type, -10);
        ok = WriteObjectType(gameDir, type) && ok;
    }
    // "Animal - Shark" is the type Mission08Level gives its sharks; "Civil - Drowning01" is not
    // named there.
    for (const PersonTypeFile& p : {SamplePerson("Animal - Shark", Argb4(15, 5, 6, 7), {}, -1),
                                    SamplePerson("Civil - Drowning01", Argb4(15, 8, 5, 2), {}, -1)})
        ok = WritePersonType(gameDir, p) && ok;
    ok = WriteCarType(gameDir, RescueBoat()) && ok;
    return ok;
}

bool WriteMission08Sample(std::string* error) {
    bool ok = WriteMission08Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission08.klf", LevelBytes(Mission08Level())) && ok;
    ok = MapPicture() && ok;
    ok = WriteMissionTones({"audio/voice/hints/VieleVerletzte.wav", "audio/voice/messages/HaieAblenken1.wav"}, 280.0,
                           120.0) &&
         ok;
    // The text is split after the escape for the u umlaut because the b that follows is a hex
    // digit and would be read into the escape.
    ok = WriteGameFile("data/briefing/8.txt",
                       "Supertanker brennt im Rafinieriehafen!\r\n\r\nIm Hafen der Raffinerie brennt ein "
                       "Supertanker. Ab der zehnten Minute springen die Seeleute \xFC"
                       "ber Bord; holen Sie sie mit den Rettungsbooten aus dem Wasser, bevor die Haie sie "
                       "erreichen. L\xF6schen Sie die Br\xE4nde, bevor der Tanker explodiert.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/8.ktf",
                       TipsFileBytes({{0, "Ertrinkende nimmt das Rettungsboot F116 auf."},
                                      {1, "Container im Wasser locken die Haie mit Fischen fort."},
                                      {2, "Geht der Ventilblock in Flammen auf, explodiert der Tanker."}})) &&
         ok;
    // Reached after all steps have been tried. A null error is allowed; the caller then has just
    // the false return.
    if (!ok && error)
        *error = "cannot write mission 8's level";
    return ok;
}

std::vector<uint8_t> Mission08BlockBytes(int32_t sailors, int32_t containers, int32_t sharks, int32_t drownPath,
                                         int32_t startInjured) {
    CMission08 mission;
    mission.m_iTicks = 13200;
    // At most 63 records are made: a negative count gives none and a large one wraps, so 70 gives
    // 6 and 64 gives 0. The records hold null pointers, so no objects have to exist.
    mission.m_Sailors.assign(size_t(std::max(sailors, 0) % 64), {nullptr, 7, 1});
    // Containers and sharks wrap in the same way, but their counts are not patched afterwards:
    // asking for 70 gives 6 and no trace of the 70.
    mission.m_Containers.assign(size_t(std::max(containers, 0) % 64), {nullptr, 9, 0});
    mission.m_Sharks.assign(size_t(std::max(sharks, 0) % 64), {nullptr, 11, 0});
    // One value serves all three paths, so a caller cannot set them apart.
    mission.m_iDrownPath1 = mission.m_iDrownPath2 = mission.m_iDrownPath3 = drownPath;
    mission.m_iFishCount = 1;
    mission.m_iStartInjured = startInjured;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    std::vector<uint8_t> bytes = sink.Data();
    // A count beyond what a small block holds stands where the sailor count is written.
    if (sailors < 0 || sailors >= 64)
        PatchI32(bytes, BaseBlockSize(mission.m_iTicks), sailors);
    return bytes;
}

} // namespace kv2w
