/*
 * Produces mission 11's train wreck as a level with its object, vehicle and person types, map
 * picture, sounds and texts, plus a savegame block in memory. WriteMission11Sample calls the steps
 * one after another and reports one common result. Much of the level hangs together by names: an
 * object, its wait point and its person carry equal or related strings, and type names repeat
 * those in WriteMission11Types. WagonX ties wagons, windows, debris and map picture to the same
 * spacing. Mission11BlockBytes stands apart from the files.
 */
#include "writers/SampleMission11.h"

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

#include "Mission/Mission11.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <algorithm>
#include <cstdlib>

namespace kv2w {

namespace {

// At 64 by 16 units per tile, as in MapPicture, this makes 4480 by 2880.
constexpr int16_t kColumns = 70;
constexpr int16_t kRows = 180;
constexpr int kTrainY = 1400;
constexpr int kCanalX = 3000;
constexpr int32_t kGrass = 1, kGravel = 3;

// The gravel bed covers y 1341 to 1459 and stops at the canal. The canal has no ground of its own
// here: beyond x 3000 the tiles are grass, and the water is laid on top as objects.
int32_t TileAt(int x, int y) { return std::abs(y - kTrainY) < 60 && x < kCanalX ? kGravel : kGrass; }

// Expects wagon numbers from 1. Wagon 1 stands at 850 and wagon 10 at 3100, past the canal's edge
// at 3000. The step of 250 leaves 80 units between wagon pictures 170 wide.
int WagonX(int n) { return 600 + 250 * n; }

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    // Scales level units to the 150 by 110 picture: the canal's edge at 3000 falls on column 100,
    // and wagon 1 covers about columns 25 to 31.
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(int(kCanalX * sx), 0, 150, 110, 0xFF3050A0u);
    for (int n = 1; n <= 10; ++n)
        map.Fill(int((WagonX(n) - 90) * sx), int((kTrainY - 20) * sy), int((WagonX(n) + 90) * sx),
                 int((kTrainY + 20) * sy), 0xFFE0E0E0u);
    map.Fill(int(1700 * sx), int(850 * sy), int(2100 * sx), int(950 * sy), 0xFF808080u);
    return map.Rim(0xFF000000u).Save("level/mission11_map.tga");
}

} // namespace

LevelFile Mission11Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    // The three helpers capture the level by reference and push into its lists directly, so the
    // order of the calls below is the order of the records.
    auto put = [&](const std::string& name, const std::string& category, const std::string& type, int x, int y) {
        level.objects.push_back(Placed(name, category, type, x, y));
    };
    // The radius is 30 unless a call gives its own, as the sparkle points do with 40.
    auto wait = [&](const std::string& name, int x, int y, int turn, int radius = 30) {
        level.waitPoints.push_back(WaitAt(name, x, y, turn, radius));
    };
    auto person = [&](const std::string& name, int x, int y, bool injured) {
        level.persons.push_back({0, LevelCivilian(name, x, y, injured)});
    };
    for (int n = 1; n <= 10; ++n) {
        char name[16];
        // Two digits with a leading zero: "wagon_01" to "wagon_10". The window names use the same
        // form for the wagon's number.
        std::snprintf(name, sizeof name, "wagon_%02d", n);
        put(name, "Misc", "ICEWagen", WagonX(n), kTrainY);
    }
    // The windows: wagon, window number, a person behind it.
    struct Window {
        int wagon, number;
        bool person;
    };
    // Not every wagon has windows here. The chosen ones cover a wagon with two people-free or
    // occupied windows mixed, as in 1, 5 and 6, and wagons with one occupied window, 7 and 10.
    for (const Window& w : {Window{1, 1, true}, Window{1, 2, false}, Window{5, 1, true}, Window{5, 6, false},
                            Window{6, 3, true}, Window{6, 1, false}, Window{7, 1, true}, Window{10, 1, true}}) {
        char place[16];
        std::snprintf(place, sizeof place, "window_%02d_%d", w.wagon, w.number);
        // Windows lie 20 units apart, counted from 70 left of the wagon's middle. Window 1 of
        // wagon 1 is at 850 - 70 + 20 = 800, window 6 of wagon 5 at 1850 - 70 + 120 = 1900.
        // Numbers 1 to 6 stay within 50 units of the middle.
        const int x = WagonX(w.wagon) - 70 + 20 * w.number;
        // Only the object gets the suffix "b" when somebody is behind the window. The wait point
        // and the person keep the plain name, so "window_01_1b" belongs to "window_01_1".
        put(std::string(place) + (w.person ? "b" : ""), "Misc", "MI11Window1", x, kTrainY + 20);
        wait(place, x, kTrainY + 70, 0);
        if (w.person)
            person(place, x, kTrainY, true);
    }
    // Debris, crane position and destination all take their x from wagon 7, which is 2350. The
    // destination lies 200 units straight below the train and the crane's place 400 below it.
    put("debri_10", "Misc", "Truemmer", WagonX(7), kTrainY - 30);
    wait("crane_pos", WagonX(7), kTrainY + 400, 0);
    wait("wagon_dest", WagonX(7), kTrainY + 200, -1);

    put("hole_04", "Misc", "Loch", 1000, 2100);
    // The cap shares the hole's exact position, so the two must be moved as a pair, along with the
    // wait point 70 below.
    put("hole_04_cap", "Misc", "Lochdeckel", 1000, 2100);
    wait("hole_04_wp", 1000, 2170, 0);
    person("hole_04_person", 1000, 2100, true);
    // Both persons in the hole carry the same name and differ only by 10 units in x, so a search
    // by name has two matches.
    person("hole_04_person", 1010, 2100, true);

    put("sparkle_01", "Misc", "Funken", 1300, 1800);
    put("sparkle_02", "Misc", "Funken", 1600, 1800);
    // Object and wait point have the same name and place here, unlike the switches, whose wait
    // points end in "_wp" and lie 60 units below the box.
    wait("sparkle_01", 1300, 1800, -1, 40);
    wait("sparkle_02", 1600, 1800, -1, 40);
    put("sparkleswitch", "Misc", "Schaltkasten", 600, 1000);
    wait("sparkleswitch_wp", 600, 1060, 0);

    // The weir starts with its open type. The closed one is written by WriteMission11Types
    // although no record in the level refers to it.
    put("wehr", "Canal", "BarrageOpen02", 3300, 1000);
    put("waterswitch", "Misc", "Schaltkasten", 3200, 1100);
    wait("waterswitch_wp", 3200, 1160, 0);
    put("hint", "Misc", "Wasser", WagonX(10), kTrainY);
    put("gah", "Misc", "Ufer", 3100, 1300);
    put("miscwin", "Misc", "Ufer", 3150, 1300);
    put("canal_right", "Misc", "Wasser", 3200, 1500);

    put("bridge_left", "Misc", "Bruecke", 1800, 900);
    put("bridge_right", "Misc", "Bruecke", 2050, 900);
    put("bridge_part", "Misc", "Brueckenteil", 1900, 1050);

    person("shocked", 1500, 2300, false);

    SetMissionLevelSettings(level.settings, 1400, 1300, 2400, "Bruecke", 11);
    // Has to stay behind the last put and person call, as it derives the lists from the level's
    // present contents.
    level.types = TypeListsOf(level);
    return level;
}

// The window and weir types come in pairs of equal footprint, MI11Window1 with MI11Window3 and
// BarrageOpen02 with BarrageClosed02, so one can stand in the other's place without covering
// different ground.
bool WriteMission11Types(std::string_view gameDir) {
    // The water's alpha is 12 of 15, so the ground shows through a little; white and grey are
    // opaque.
    const uint16_t white = Argb4(15, 14, 14, 15), grey = Argb4(15, 8, 8, 9), water = Argb4(12, 3, 5, 12);
    ObjectTypeFile types[] = {
        Thing("Misc", "ICEWagen", 80, 24, RimBox(170, 56, white)),
        Thing("Misc", "MI11Window1", 6, 3, RimBox(14, 12, Argb4(15, 5, 8, 12))),
        Thing("Misc", "MI11Window3", 6, 3, RimBox(14, 12, Argb4(15, 1, 1, 2))),
        Thing("Misc", "Truemmer", 40, 20, RimBox(90, 50, grey)),
        Thing("Misc", "Loch", 14, 8, RimBox(30, 16, Argb4(15, 1, 1, 1))),
        Thing("Misc", "Lochdeckel", 14, 8, RimBox(30, 16, grey)),
        Thing("Misc", "Funken", 10, 5, RimBox(22, 22, Argb4(15, 15, 15, 6), 2)),
        Thing("Misc", "Schaltkasten", 8, 4, RimBox(16, 24, Argb4(15, 4, 6, 4))),
        Thing("Canal", "BarrageOpen02", 40, 10, RimBox(84, 30, Argb4(15, 6, 6, 6))),
        Thing("Canal", "BarrageClosed02", 40, 10, RimBox(84, 40, Argb4(15, 4, 4, 4))),
        Thing("Misc", "Wasser", 90, 30, RimBox(190, 70, water)),
        Thing("Misc", "Ufer", 20, 10, RimBox(44, 24, Argb4(15, 6, 5, 3))),
        Thing("Misc", "Bruecke", 60, 20, RimBox(130, 50, grey, 2), true),
        Thing("Misc", "Brueckenteil", 60, 30, RimBox(130, 70, Argb4(15, 7, 6, 5))),
    };
    bool ok = true;
    // Writing comes before "&& ok" here and in the steps below, so one failure does not hold up
    // the remaining types.
    for (const ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    ok = WriteCarType(gameDir, CraneVehicle()) && ok;
    const uint16_t blue = Argb4(15, 2, 3, 8);
    for (const PersonTypeFile& p :
         {SamplePerson("FirefighterAxe", blue, {"F101"}, 10), SamplePerson("FirefighterWithPerson", blue, {}, 10),
          SamplePerson("RescueDogTrainer", Argb4(15, 1, 8, 2), {"F301"}, 13),
          SamplePerson("RescueDogTrainerWithDog", Argb4(15, 1, 8, 2), {"F301"}, 13)})
        ok = WritePersonType(gameDir, p) && ok;
    return ok;
}

// Goes through all steps whatever their results, so a false return can leave some files new and
// others not.
bool WriteMission11Sample(std::string* error) {
    bool ok = WriteMission11Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission11.klf", LevelBytes(Mission11Level())) && ok;
    ok = MapPicture() && ok;
    // The last two entries are plain sounds outside the voice folder, but they are filled with
    // tones in the same way.
    const char* const voices[] = {"audio/voice/hints/MediHilfe1.wav",
                                  "audio/voice/hints/Strom1.wav",
                                  "audio/voice/hints/Schock1.wav",
                                  "audio/voice/hints/Kran1.wav",
                                  "audio/voice/hints/Suchhunde1.wav",
                                  "audio/voice/messages/SolltenUnterhalten1.wav",
                                  "audio/voice/messages/StromAbgestellt1.wav",
                                  "audio/brocken.wav",
                                  "audio/wehr.wav"};
    ok = WriteMissionTones(voices, 240.0, 70.0) && ok;
    // Literals end after \xFC where a "c" follows, because the escape would otherwise take that
    // letter as another hex digit. Before "s" or "r" no break is needed.
    ok = WriteGameFile("data/briefing/11.txt",
                       "Hochgeschwindigkeitszug in Br\xFC"
                       "cke gerast!\r\n\r\nEin Hochgeschwindigkeitszug ist in eine Br\xFC"
                       "cke gerast. Hinter den Fenstern der Wagen sind Fahrg\xE4ste eingeschlossen. Schalten Sie "
                       "den Strom ab, schliessen Sie das Wehr, bevor der Kanal den letzten Wagen flutet, und "
                       "bringen Sie alle Verletzten in Sicherheit, bevor das Br\xFC"
                       "ckenteil herabst\xFCrzt.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/11.ktf",
                       TipsFileBytes({{0, "Die Fenster bricht ein Feuerwehrmann mit Axt oder Rettungsschere auf."},
                                      {1, "Der Kran F112 zieht erst die Tr\xFCmmer und dann Wagen 7 zur Seite."},
                                      {2, "Verwirrte Personen beruhigt nur der Psychologe."}})) &&
         ok;
    // A null error pointer is allowed and only the bool is returned then.
    if (!ok && error)
        *error = "cannot write mission 11's level";
    return ok;
}

// Lets the mission save itself and afterwards, if asked for more wagons than fit, forges only the
// count. This yields a block that is well formed up to a count the class could not hold itself.
std::vector<uint8_t> Mission11BlockBytes(int32_t wagons, int32_t windowIndex, int32_t trapped, int32_t sparkles) {
    CMission11 mission;
    mission.m_iTicks = 3600;
    // Held to kMaxWagons while the object exists, so that the count in memory does not exceed the
    // limit of the class during Save.
    mission.m_iWagonCount = std::min(wagons, CMission11::kMaxWagons);
    mission.m_aWagons[0].iWindowCount = 1;
    mission.m_aWagons[0].aiWindows[0] = windowIndex;
    mission.m_iTrappedCount = trapped;
    mission.m_iSparkleCount = sparkles;
    // Both countdowns stand at their full length, although m_iTicks says that time has already
    // passed.
    mission.m_iFloodCountdown = CMission11::kFloodTicks;
    mission.m_iBridgeCountdown = CMission11::kBridgeTicks;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    // A copy, so that the count can be overwritten in place. Its offset is the size of the base
    // block, which depends on the ticks; the value passed must be the one that was saved. With
    // kMaxWagons + 1 only these four bytes differ from a block with kMaxWagons.
    std::vector<uint8_t> bytes = sink.Data();
    // The wagon count is the first of the mission's own fields.
    if (wagons > CMission11::kMaxWagons)
        PatchI32(bytes, BaseBlockSize(mission.m_iTicks), wagons);
    return bytes;
}

} // namespace kv2w
