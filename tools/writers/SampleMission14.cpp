/*
 * Builds and writes the sample data of mission 14: a level with a train on a track, two buses, a
 * gate and an aircraft, its types, map picture, tones, briefing and tips, plus a savegame block.
 * Mission14Level ties related things together by name prefix and by offsets from a shared
 * position, so a wagon, its doors, their wait points and the people inside move as one.
 * WriteMission14Sample writes the types, then the level and the remaining files, and goes on after
 * a failure. Mission14BlockBytes lets CMission14 save itself and patches the bytes only for an
 * oversized count.
 */
#include "writers/SampleMission14.h"

#include "writers/Canvas.h"
#include "writers/CarTypeWriter.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/Mission14.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
constexpr int kTrackY = 1500;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;

int32_t TileAt(int x, int y) {
    // Tested before the asphalt because the track crosses it: (2000, 1500) fits both areas and has
    // to come out as gravel.
    if (std::abs(y - kTrackY) < 40)
        return kGravel;
    if (x > 1900 && x < 2900 && y > 1100 && y < 1700)
        return kAsphalt;
    return kGrass;
}

// Thirteen frames of a growing fireball.
GraphicWriter Fireball() { return FireballFrames(200, 160, 13, 8.0, 7.0); }

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    // The track gets a fixed margin of one pixel around row 64 instead of a scaled width. The
    // train is painted later, as it lies on the same rows.
    map.Fill(0, int(kTrackY * sy) - 1, 150, int(kTrackY * sy) + 1, 0xFF8A6A40u);
    map.Fill(int(1500 * sx), int(800 * sy), int(1750 * sx), int(980 * sy), 0xFFA0A0B0u);
    map.Fill(int(1000 * sx), int(1480 * sy), int(1700 * sx), int(1520 * sy), 0xFFE0E0E0u);
    // The aircraft's mark is sized in pixels, not world units, so it stays 3 pixels to either side
    // of (117, 30) whatever the map's scale.
    map.Fill(int(kMission14PlaneX * sx) - 3, int(kMission14PlaneY * sy) - 2, int(kMission14PlaneX * sx) + 3,
             int(kMission14PlaneY * sy) + 2, 0xFFE02020u);
    return map.Rim(0xFF000000u).Save("level/mission14_map.tga");
}

} // namespace

LevelFile Mission14Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);

    HouseRecord station;
    station.name = "station";
    station.typeName = "Lagerhalle";
    station.position = {1620, 900};
    level.houses.push_back(station);

    // These helpers capture the level by reference and append to it directly. This one fixes the
    // group "Misc", so the explosion further down has to call Placed itself.
    auto put = [&](const std::string& name, const std::string& type, int x, int y) {
        level.objects.push_back(Placed(name, "Misc", type, x, y));
    };
    auto wait = [&](const std::string& name, int x, int y, int turn) {
        level.waitPoints.push_back(WaitAt(name, x, y, turn));
    };
    auto person = [&](const std::string& name, int x, int y, bool injured) {
        level.persons.push_back({0, LevelCivilian(name, x, y, injured)});
    };

    // The head car and its part to cut away; then the three wagons along the track.
    put("head1", "MagnetKopf", 1000, kTrackY);
    put("head1_part", "MagnetKopfteil", 1060, kTrackY + 30);
    wait("head1_wp", 1060, kTrackY + 90, 8);
    // Both people of the head car are injured and stand practically at its own position, while the
    // part to cut and its wait point lie 60 further along the track.
    person("head1_per_1", 1000, kTrackY, true);
    person("head1_per_2", 1010, kTrackY, true);
    for (int n = 1; n <= 3; ++n) {
        // Wagons stand 220 apart behind the head car: x 1220, 1440 and 1660. Doors sit 40 to
        // either side of that and 30 below the track line, each with its wait point 60 further
        // down.
        const int x = 1000 + 220 * n, id = n;
        const std::string w = "wagon" + std::to_string(id);
        put(w, "MagnetWagen", x, kTrackY);
        put(w + "_a", "MagnetTuer", x - 40, kTrackY + 30);
        put(w + "_b", "MagnetTuer", x + 40, kTrackY + 30);
        wait(w + "_a_wp", x - 40, kTrackY + 90, 8);
        wait(w + "_b_wp", x + 40, kTrackY + 90, 8);
        // The ending of the name carries the state: "_i" makes the person injured, "_h" does not.
        // That gives four people to a wagon, two for each door, all at the wagon's position, for
        // example "wagon1_a_per_i".
        for (const char* who : {"_a_per_i", "_a_per_h", "_b_per_i", "_b_per_h"})
            person(w + who, x, kTrackY, std::string(who).ends_with("_i"));
    }
    // The third wagon as it lies before the crane lifts it.
    put("crane_wagon", "MagnetWagenUnten", 1660, kTrackY + 160);
    wait("crane_wp", 1660, kTrackY + 330, 0);

    // The bus, its two doors and the people behind them.
    put("bus01_left", "BusTuer", 2200, 1200);
    put("bus01_right", "BusTuer", 2400, 1200);
    wait("bus01_wp_left", 2200, 1260, 0);
    wait("bus01_wp_right", 2400, 1260, 0);
    // Two people behind each door share one name, and the first of them is injured. They stand at
    // y 1150, the doors at 1200 and the wait points at 1260, so each door lies between its people
    // and its wait point.
    for (int i = 0; i < 2; ++i) {
        person("bus01_p_left", 2150 + 30 * i, 1150, i == 0);
        person("bus01_p_right", 2350 + 30 * i, 1150, i == 0);
    }

    // The prisoner bus with its prisoners and their way out.
    CarRecord bus;
    bus.name = "jailbus";
    bus.type = "Gefangenenbus";
    bus.x = 2600;
    bus.y = 1400;
    bus.mode = 1;
    bus.direction = 4;
    level.cars.push_back(bus);
    // The three prisoners share the name "jailbus_crew" and differ only in x: 2500, 2520 and 2540.
    for (int i = 0; i < 3; ++i)
        person("jailbus_crew", 2500 + 20 * i, 1300, false);
    PathRecord out;
    out.version = 3;
    out.name = "jailbus_path";
    out.points = {{2700, 1650}, {2900, 1900}};
    // One value for each point of the path; a further point needs a further value.
    out.values = {0, 0};
    level.paths.push_back(out);

    // Kurshid under "mac"; "mac" goes to the left when pushed from the right.
    put("mac", "Maschine", 800, 1000);
    person("kurshid", 800, 1000, true);
    wait("mac_dest", 700, 1000, 4);

    put("gate", "Tor", kMission14GateX, kMission14GateY);
    wait("gate_wp", kMission14GateX + 40, kMission14GateY + 80, 4);

    level.objects.push_back(Placed("flugi", "Misc", "Flugzeug", kMission14PlaneX, kMission14PlaneY));
    level.objects.push_back(
        Placed("flugi_explo", "Explosions", "MI14Flugzeug", kMission14PlaneX, kMission14PlaneY + 10));

    SetMissionLevelSettings(level.settings, 1500, 1300, 1700, "Terminal", 15);
    // Gathered once everything is placed, since the lists come from the level's records at this
    // moment.
    level.types = TypeListsOf(level);
    return level;
}

// Writes the object types first and then the two vehicles, trying each one even if an earlier one
// failed. The names must agree with those used in Mission14Level, including the group, as
// "Flugzeug" and its explosion are in different ones.
bool WriteMission14Types(std::string_view gameDir) {
    const uint16_t white = Argb4(15, 14, 14, 15), grey = Argb4(15, 8, 8, 9);
    ObjectTypeFile types[] = {
        Thing("Misc", "MagnetKopf", 50, 24, RimBox(110, 56, white), true),
        Thing("Misc", "MagnetKopfteil", 14, 8, RimBox(30, 24, grey)),
        Thing("Misc", "MagnetWagen", 80, 24, RimBox(170, 56, white), true),
        Thing("Misc", "MagnetTuer", 10, 6, RimBox(20, 30, grey)),
        Thing("Misc", "MagnetWagenUnten", 80, 24, RimBox(170, 40, grey), true),
        Thing("Misc", "BusTuer", 12, 6, RimBox(26, 34, Argb4(15, 12, 10, 2), 2)),
        Thing("Misc", "Maschine", 20, 12, RimBox(44, 40, Argb4(15, 5, 5, 6)), true),
        Thing("Misc", "Tor", 40, 6, RimBox(84, 36, Argb4(15, 6, 4, 2)), true),
        Thing("Misc", "Flugzeug", 60, 30, RimBox(130, 60, white), true, "Holz"),
        Thing("Explosions", "MI14Flugzeug", 6, 3, Fireball()),
    };
    bool ok = true;
    for (const ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    ok = WriteCarType(gameDir, SampleVehicle("Gefangenenbus", Argb4(15, 2, 6, 2), white, 8, 3.0f, -1)) && ok;
    ok = WriteCarType(gameDir, CraneVehicle()) && ok;
    return ok;
}

bool WriteMission14Sample(std::string* error) {
    bool ok = WriteMission14Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission14.klf", LevelBytes(Mission14Level())) && ok;
    ok = MapPicture() && ok;
    const char* const voices[] = {"audio/voice/hints/Brandbekaempfung1.wav", "audio/voice/hints/MediHilfe1.wav",
                                  "audio/voice/hints/OhneKran1.wav", "audio/voice/messages/WagenGesichert1.wav"};
    ok = WriteMissionTones(voices, 260.0, 90.0) && ok;
    // The text breaks off after \xF6 where "ffnen" follows, since f is a hex digit and would be
    // drawn into the escape. The other escapes stand before letters such as g, s or n and need no
    // break.
    ok = WriteGameFile("data/briefing/14.txt",
                       "Magnetschwebezug durchschl\xE4gt Terminalgeb\xE4ude!\r\n\r\nEin Magnetschwebezug ist "
                       "durch das Terminal gerast. In Triebkopf und Wagen sind Fahrg\xE4ste eingeschlossen, der "
                       "dritte Wagen muss erst mit dem Kran angehoben werden. Befreien Sie die Insassen des Busses "
                       "und des Gefangenentransporters, schieben Sie die Maschine von dem Eingeklemmten, \xF6"
                       "ffnen Sie das Tor und l\xF6schen Sie die Br\xE4nde, bevor das Flugzeug explodiert.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/14.ktf",
                       TipsFileBytes({{0, "Die T\xFCren der Wagen \xF6"
                                          "ffnet ein Feuerwehrmann mit der Rettungsschere."},
                                      {1, "Der dritte Wagen liegt unten: heben Sie ihn mit dem Kran F112 an."},
                                      {2, "L\xF6schen Sie das Flugzeug, bevor es ganz in Flammen steht."}})) &&
         ok;
    // Any failed step ends up here through ok, so the caller gets one message for the whole set,
    // and only if it passed a string to receive it.
    if (!ok && error)
        *error = "cannot write mission 14's level";
    return ok;
}

// Can produce a passenger count above the mission's own limit. Up to kMaxPassengers both doors
// save the given number; above it both are saved with the limit, and afterwards the left door's
// count alone is overwritten with the number asked for.
std::vector<uint8_t> Mission14BlockBytes(int32_t passengers, int32_t crew, int32_t gateState) {
    CMission14 mission;
    mission.m_iTicks = 2400;
    // Clamped so that Save works with a count the mission allows, however large the argument is.
    mission.m_iBusLeftCount = mission.m_iBusRightCount = std::min(passengers, CMission14::kMaxPassengers);
    mission.m_iWagonCount = CMission14::kWagons;
    mission.m_iHeadCount = CMission14::kHeads;
    mission.m_iCrewCount = crew;
    mission.m_iGateState = gateState;
    // Only gate state 1 gets a remaining distance; in every other state it is saved as 0.
    mission.m_fGateRemaining = gateState == 1 ? 40.0f : 0.0f;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    // A copy of the sink's bytes, which the patch below changes in place. Its offset of 16 is two
    // handles of 8 bytes each.
    std::vector<uint8_t> bytes = sink.Data();
    // The left door's count stands after the base block and the two door handles.
    if (passengers > CMission14::kMaxPassengers)
        PatchI32(bytes, BaseBlockSize(mission.m_iTicks) + 16, passengers);
    return bytes;
}

} // namespace kv2w
