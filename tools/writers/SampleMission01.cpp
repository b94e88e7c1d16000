/*
 * Produces the files of mission 1: its level, object types, overview map, sounds and briefing
 * text, and separately the bytes of a saved mission block. The road and the railway both derive
 * from the wreck position in the mission's header, so tiles, trains, signals and the map picture
 * share one geometry through kRoadY and TrackY. WriteMission01Sample runs all the writers, while
 * Mission01Level and Mission01BlockBytes only return data. An object type placed in the level also
 * needs its entry in WriteMission01Types.
 */
#include "writers/SampleMission01.h"

#include "writers/BankSprite.h"
#include "writers/Canvas.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/Sample.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleOverview.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/Mission01.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace kv2w {

namespace {

// At 64 units a column and 16 a row the map measures 6144 x 3840.
constexpr int16_t kColumns = 96;
constexpr int16_t kRows = 240;
constexpr int kRoadY = kMission01WreckY;
constexpr int kRoadHalf = 48;
// The line runs down-right at 2:1 through the crossing; the second train comes up it.
constexpr int kBedHalf = 40;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;

// The height of the line's centre at x: 100 units right of the wreck it lies 50 lower. The
// division drops halves towards zero, on either side of the wreck.
int TrackY(int x) { return kMission01WreckY + (x - kMission01WreckX) / 2; }

int32_t TileAt(int x, int y) {
    // The road is tested first, so the crossing itself is asphalt and the gravel stops at the
    // road's edges.
    if (std::abs(y - kRoadY) < kRoadHalf)
        return kAsphalt;
    if (std::abs(y - TrackY(x)) < kBedHalf)
        return kGravel;
    return kGrass;
}

// A rail car: a long box with windows; the lead car has a red front.
GraphicWriter Car(bool lead) {
    // The tests go from outline to body and the first match wins, so the red front covers the
    // first window of a lead car. Windows are 9 pixels wide (x % 14 from 5 to 13) with 5 between
    // them. The front is on the left, the way the second train travels.
    return Frames(110, 56, 1, [lead](int, int x, int y) -> uint16_t {
        if (x == 0 || y == 0 || x == 109 || y == 55)
            return Argb4(15, 1, 1, 1);
        if (lead && x < 14)
            return Argb4(15, 13, 2, 2);
        if (y > 10 && y < 20 && x % 14 > 4)
            return Argb4(15, 10, 13, 15);
        return Argb4(15, 12, 12, 12);
    });
}

// Frame 0 the wreck shut, frame 1 its roof cut away.
GraphicWriter Wreck() {
    return Frames(64, 40, 2, [](int f, int x, int y) -> uint16_t {
        if (x == 0 || y == 0 || x == 63 || y == 39)
            return Argb4(15, 1, 1, 1);
        // Only the roof area changes between the frames; outline and body stay the same, so the
        // wreck does not jump when the frame switches.
        if (f == 1 && y < 16 && x > 10 && x < 54)
            return Argb4(15, 4, 3, 2);
        return y < 16 ? Argb4(15, 5, 8, 4) : Argb4(15, 3, 6, 2);
    });
}

// A lamp post: frame 0 dark, frame 1 lit red.
GraphicWriter Lamp() {
    return Frames(12, 40, 2, [](int f, int x, int y) -> uint16_t {
        if (y < 12) {
            const int dx = x - 6, dy = y - 6;
            // Cuts the lamp's head to a disc of radius 5 round (6, 6); a pixel of 0 is clear.
            if (dx * dx + dy * dy > 25)
                return 0;
            return f ? Argb4(15, 15, 1, 1) : Argb4(15, 3, 1, 1);
        }
        return x >= 5 && x <= 6 ? Argb4(15, 3, 3, 3) : 0;
    });
}

// A yellow burst that grows over twelve frames.
GraphicWriter Burst() {
    return Frames(160, 160, 12, [](int f, int x, int y) -> uint16_t {
        // The radius grows from 10 to 76 in the last frame, which still fits the 80 pixels from
        // centre to edge. Doubling dy makes the burst half as high as wide.
        const double r = 10.0 + 6.0 * f, dx = x - 80.0, dy = (y - 80.0) * 2.0;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > r)
            return 0;
        return d > r * 0.6 ? Argb4(13, 15, 6, 0) : Argb4(15, 15, 14, 4);
    });
}

// Scales map units to a 150 x 110 picture and draws in the order road, line, wreck, rim, so the
// wreck's mark stays on top where they meet.
bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(0, int(kRoadY * sy) - 2, 150, int(kRoadY * sy) + 2, 0xFF606060u);
    for (int x = 0; x < 150; ++x) {
        // x / sx turns the pixel column back into a map x for TrackY, and sy scales the result;
        // column 75 stands for x = 3072. Columns where the line lies outside the picture are
        // skipped.
        const int y = int(TrackY(int(x / sx)) * sy);
        if (y >= 1 && y < 109)
            map.Fill(x, y - 1, x + 1, y + 1, 0xFF8A6A40u);
    }
    const int wx = int(kMission01WreckX * sx), wy = int(kMission01WreckY * sy);
    map.Fill(wx - 2, wy - 2, wx + 2, wy + 2, 0xFFE02020u);
    return map.Rim(0xFF000000u).Save("level/mission01_map.tga");
}

} // namespace

LevelFile Mission01Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);

    const int16_t ry = kRoadY, h = kRoadHalf, right = int16_t(kColumns * 64);
    level.edges.push_back({1, "Landstrasse", {{40, ry}, {int16_t(right - 40), ry}}, {1, 1}});
    level.vobjects.push_back(
        {1,
         "Landstrasse",
         {{0, int16_t(ry - h)}, {right, int16_t(ry - h)}, {right, int16_t(ry + h)}, {0, int16_t(ry + h)}},
         "Stein",
         "Strasse",
         "Strasse"});

    // Along the line (2 across for 1 down) from the crossing: the first train stands
    // beyond it, the second waits down the line with its lead car in front.
    auto along = [](int steps) { return std::pair{kMission01WreckX + 2 * steps, kMission01WreckY + steps}; };
    // One step is 2 across and 1 down, so every car lands on TrackY's line. Cars 60 steps apart
    // are 120 units apart across, a little more than their 110-pixel picture.
    auto put = [&](const std::string& name, const std::string& type, int steps) {
        const auto [x, y] = along(steps);
        level.objects.push_back(Placed(name, "Misc", type, x, y));
    };
    level.objects.push_back(Placed("Landrover", "Misc", "Landrover", kMission01WreckX, kMission01WreckY));
    put("train_1_a", "Lok", -160);
    put("train_1_b", "Waggon", -220);
    put("train_2_a", "Lok", 360);
    put("train_2_b", "Waggon", 420);
    put("train_2_c", "Waggon", 480);
    put("train_2_d", "Waggon", 540);
    level.objects.push_back(Placed("switch_1", "Misc", "Weichenschalter", 3700, kRoadY + 90));
    // The signals stand 60 above and below the line, clear of the gravel's 40. Their y follows the
    // wreck position, but their x is fixed, as are the driver and the cameras.
    level.objects.push_back(Placed("signal_1", "Misc", "Signal", 4560, TrackY(4560) - 60));
    level.objects.push_back(Placed("signal_2", "Misc", "Signal", 3880, TrackY(3880) + 60));

    PersonRecord engineDriver;
    engineDriver.name = "man23";
    engineDriver.type = "Civil - Man1";
    engineDriver.drawX = 3860;
    engineDriver.drawY = 2830;
    engineDriver.direction = 6;
    level.persons.push_back({0, engineDriver});

    // Arrivals enter at x = 2700 and drive in 900, so they end near x = 3600, before the switch at
    // 3700.
    LevelSettings& s = level.settings;
    s.cameraX = 3900;
    s.cameraY = 2950;
    s.camera2X = 3300;
    s.camera2Y = 2950;
    // Vehicles come in along the road and stop short of the crossing, in the camera's view.
    for (auto& arrival : s.arrivals)
        arrival = {2700, kRoadY + 24, 900, 4};
    SetSampleOverview(s);
    s.text = "Bahnuebergang";
    s.startHour = 10;
    s.clockRuns = 1;
    level.types = TypeListsOf(level);
    return level;
}

// Writes the five kinds of object that Mission01Level places and an explosion that it does not. A
// failed type does not keep the rest from being written.
bool WriteMission01Types(std::string_view gameDir) {
    const uint16_t steel = Argb4(15, 6, 6, 7);
    ObjectTypeFile types[] = {
        Thing("Misc", "Landrover", 30, 15, Wreck(), true),
        Thing("Misc", "Lok", 50, 25, Car(true), true),
        Thing("Misc", "Waggon", 50, 25, Car(false), true),
        Thing("Misc", "Weichenschalter", 8, 4, BoxGraphic(14, 20, steel)),
        Thing("Misc", "Signal", 4, 2, Lamp()),
        Thing("Explosions", "MI01Special", 6, 3, Burst()),
    };
    bool ok = true;
    for (const ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    return ok;
}

bool WriteMission01Sample(std::string* error) {
    bool ok = WriteMission01Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission01.klf", LevelBytes(Mission01Level())) && ok;
    ok = MapPicture() && ok;
    // The mission's voices and the train's sounds, each a tone of its own.
    const char* const sounds[] = {"audio/trainhorn.wav", "audio/schalter1.wav", "audio/voice/hints/M01_Signal1.wav",
                                  "audio/voice/hints/Verletzt_Wrack1.wav", "audio/voice/messages/Haltesignal1.wav"};
    ok = WriteMissionTones(sounds, 220.0, 110.0) && ok;
    // The umlauts are single bytes. The literal is split after an escape when the next letter is
    // also a hex digit, as in "\xFC" "bergang"; joined up, the b would be read as part of the
    // escape. Before an h or n no split is needed.
    ok = WriteGameFile("data/briefing/1.txt",
                       "Unfall an unbeschranktem Bahn\xFC"
                       "bergang!\r\n\r\nAn einem unbeschrankten Bahn\xFC"
                       "bergang hat ein Zug einen Gel\xE4ndewagen erfasst. Der Fahrer ist im Wrack "
                       "eingeklemmt. In 500 Sekunden f\xE4hrt der n\xE4"
                       "chste Zug \xFC"
                       "ber die Strecke: Stellen Sie das Haltesignal auf STOPP, schneiden Sie den Fahrer "
                       "mit der Rettungsschere frei, bringen Sie ihn und den Lokf\xFChrer in Sicherheit und "
                       "lassen Sie das Wrack abschleppen.\r\n") &&
         ok;
    if (!ok && error)
        *error = "cannot write mission 1's level";
    return ok;
}

// Fills a mission with the given state and lets its own Save produce the bytes, so the layout
// follows the game's code.
std::vector<uint8_t> Mission01BlockBytes(int32_t countdown, int32_t trainState, bool withTrailer) {
    CMission01 mission;
    mission.m_iTicks = 1234;
    mission.m_iTrainCountdown = countdown;
    mission.m_iTrainState = trainState;
    // Derived from the countdown so that the two agree: at kHornTicks or below the horn counts as
    // already played.
    mission.m_bHornPlayed = countdown <= CMission01::kHornTicks;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    std::vector<uint8_t> bytes = sink.Data();
    // The trailer is the last three four-byte values of the block; a change to what Save writes at
    // the end must change the 12 as well.
    if (!withTrailer)
        bytes.resize(bytes.size() - 12); // marker, version and state
    return bytes;
}

} // namespace kv2w
