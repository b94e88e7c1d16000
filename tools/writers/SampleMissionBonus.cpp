/*
 * Creates the bonus mission's level, types, map picture, sounds and texts, and can pack a savegame
 * block for it. The parts are tied together by index and name: each alien is given the path pushed
 * in the same pass of the loop, and its type name has to match the type file written by
 * WriteMissionBonusTypes. WriteMissionBonusSample runs the writers one after the other and reports
 * failure at the end, after trying them all. MissionBonusBlockBytes is independent of this and
 * only serialises a mission object.
 */
#include "writers/SampleMissionBonus.h"

#include "writers/Canvas.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/MissionBonus.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <cstdlib>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
// The street's centre line, shared by the tiles, the map picture and the traffic path so that they
// move together. Though an int, it goes into the path's points without a cast because it is a
// constant whose value fits.
constexpr int kStreetY = 1700;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;

int32_t TileAt(int x, int y) {
    if (std::abs(y - kStreetY) < 50)
        return kAsphalt;
    // 300 and 200 are half sizes: the gravel covers x 2701 to 3299 and y 701 to 1099, clear of the
    // street at y 1651 to 1749. MapPicture repeats both numbers.
    if (std::abs(x - kBonusLandingX) < 300 && std::abs(y - kBonusLandingY) < 200)
        return kGravel;
    return kGrass;
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    // Scaled down, the street's centre falls on row 73. The offsets give the strip its thickness,
    // from 72 to 75, since both ends would otherwise be the same row.
    map.Fill(0, int(kStreetY * sy) - 1, 150, int(kStreetY * sy) + 2, 0xFF505050u);
    map.Fill(int((kBonusLandingX - 300) * sx), int((kBonusLandingY - 200) * sy), int((kBonusLandingX + 300) * sx),
             int((kBonusLandingY + 200) * sy), 0xFF9A8A60u);
    return map.Rim(0xFF000000u).Save("level/missionbonus_map.tga");
}

PathRecord BonusPath(const std::string& name, Ring points, bool traffic = false) {
    PathRecord path;
    path.name = name;
    path.points = std::move(points);
    path.values.assign(path.points.size(), traffic ? 24 : 0);
    path.traffic = traffic ? 1 : 0;
    if (traffic)
        path.types = {{"Civil - Car1", 1}};
    path.interval = 20;
    return path;
}

} // namespace

LevelFile MissionBonusLevel() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    // The aliens' ways from the landing place through the fields and the village, back across
    // the street and out at the right edge, far from the left edge where the vehicles come in:
    // the units come in behind them and have minutes to catch up.
    for (int i = 0; i < kBonusAliens; ++i) {
        // Spreads the aliens diagonally over the gravel, from (2920, 840) to (3100, 960). The same
        // x and y open the path, so each alien stands on its first point.
        const int16_t x = int16_t(kBonusLandingX - 80 + 60 * i), y = int16_t(kBonusLandingY - 60 + 40 * i);
        // Up to the sixth point the route stays at y 1520 or less, and from the seventh on at y
        // 2200 or more, so it crosses the street once. The four routes end at x 3780, 60 units
        // short of the level's width.
        level.paths.push_back(BonusPath("Alien" + std::to_string(i + 1), {{x, y},
                                                                          {3400, int16_t(400 + 100 * i)},
                                                                          {3500, int16_t(1300 + 60 * i)},
                                                                          {2400, int16_t(1400 + 40 * i)},
                                                                          {2200, int16_t(500 + 80 * i)},
                                                                          {1300, int16_t(700 + 60 * i)},
                                                                          {1200, int16_t(2200 + 40 * i)},
                                                                          {2600, int16_t(2350 + 20 * i)},
                                                                          {3500, int16_t(2300 + 30 * i)},
                                                                          {kBonusPathEndX, int16_t(2400 - 30 * i)}}));
        PersonRecord alien;
        alien.name = "A" + std::to_string(i + 1);
        alien.type = "Alien";
        alien.drawX = x;
        alien.drawY = y;
        alien.direction = 10;
        alien.role = 4;
        alien.mode = 6;
        // Valid only while the aliens' paths are the first ones in the list, one for each pass:
        // "Alien1" is index 0. The street is therefore pushed after the loop and becomes index 4.
        alien.path = i;
        alien.attackRange = 250;
        // The ray goes where the alien looks: a unit can come up from behind or beside it.
        alien.attackCone = 90;
        level.persons.push_back({4, alien});
    }
    level.paths.push_back(BonusPath("Landstrasse", {{0, kStreetY}, {int16_t(kColumns * 64 - 1), kStreetY}}, true));

    const char* const houses[] = {"Hof", "Scheune", "Kirche"};
    for (int i = 0; i < 3; ++i) {
        HouseRecord house;
        house.name = houses[i];
        house.typeName = i == 1 ? "Lagerhalle" : "Wohnhaus";
        // The houses stand at x 1700, 2200 and 2700. The villagers below, at y 1580, are between
        // them and the asphalt, which begins at y 1651.
        house.position = {int16_t(1700 + 500 * i), 1450};
        level.houses.push_back(house);
    }
    for (int i = 0; i < 4; ++i)
        level.persons.push_back({0, LevelCivilian("Dorfbewohner", 1650 + 220 * i, 1580, false)});

    // Late afternoon: the fields are light enough to see the aliens on.
    SetMissionLevelSettings(level.settings, 2600, 1200, 1700, "Landeplatz", 17);
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMissionBonusTypes(std::string_view gameDir) {
    PersonTypeFile alien = SamplePerson("Alien", Argb4(15, 3, 14, 4), {}, -1);
    // The ray leaves at the second frame of the shooting pose.
    for (const Animation& a : alien.animations)
        if (a.name == "USE") {
            // The copy is made before the push_back, because a refers into the vector that is
            // about to grow. Growing may move the elements and invalidate the loop's iterators, so
            // the break has to follow at once. Without a "USE" animation no "SHOOT" is added.
            Animation shoot = a;
            shoot.name = "SHOOT";
            alien.animations.push_back(shoot);
            break;
        }
    alien.value7 = 1;
    // Half a firefighter's pace: he catches up with one from behind.
    alien.speed = 0.75f;
    bool ok = WritePersonType(gameDir, alien);
    ok = WritePersonType(gameDir, SamplePerson("FirefighterChainsaw", Argb4(15, 2, 3, 8), {"F101", "F102"}, 10)) && ok;
    ok = WriteObjectType(gameDir, Thing("misc", "alienshot", 4, 4, RimBox(8, 8, Argb4(15, 6, 15, 6)))) && ok;
    return ok;
}

bool WriteMissionBonusSample(std::string* error) {
    bool ok = WriteMissionBonusTypes(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/missionbonus.klf", LevelBytes(MissionBonusLevel())) && ok;
    ok = MapPicture() && ok;
    double pitch = 280.0;
    for (const char* file : {"audio/voice/hints/MB_Gesehen1.wav", "audio/voice/hints/MB_Vernichten1.wav",
                             "audio/voice/hints/MB_Schusswaffen1.wav", "audio/voice/hints/MB_Schiff1.wav",
                             "audio/voice/messages/AlienEx2.wav", "audio/alienschuss1.wav"}) {
        ok = WriteGameFile(file, ToneWaveBytes(pitch, 400, 0.4)) && ok;
        pitch += 90.0;
    }
    // The literal is split after the escape because the next letter, e, is a hexadecimal digit and
    // would be read as part of it. The tips below need the same split, while the g after \xE4 ends
    // its escape by itself.
    ok = WriteGameFile("data/briefing/26.txt",
                       "Angriff aus dem All: sie kommen!\r\n\r\nAuf einem Feld vor dem Dorf ist ein fremdes "
                       "Raumschiff gelandet. Vier Au\xDF"
                       "erirdische greifen alles an, was ihnen begegnet. Halten Sie sie auf, "
                       "bevor sie das Dorf hinter sich lassen.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/26.ktf",
                       TipsFileBytes({{0, "Schusswaffen richten gegen die Au\xDF"
                                          "erirdischen nichts aus."},
                                      {1, "Ein Feuerwehrmann mit Kettens\xE4ge kann sie bezwingen."}})) &&
         ok;
    if (!ok && error)
        *error = "cannot write the bonus mission's level";
    return ok;
}

// The alien count goes in unclamped, negative or too large as well. No list is sized from it here,
// so it needs no patching of the finished bytes as Mission 25's hostage count does.
std::vector<uint8_t> MissionBonusBlockBytes(bool escaped, int32_t aliens, bool seen, bool destroy, bool firearms) {
    CMissionBonus mission;
    mission.m_iTicks = 2400;
    mission.m_bAliensEscaped = escaped ? 1 : 0;
    mission.m_iAlienCount = aliens;
    mission.m_bSeenHintDone = seen ? 1 : 0;
    mission.m_bDestroyHintDone = destroy ? 1 : 0;
    mission.m_bFirearmsHintDone = firearms ? 1 : 0;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    return sink.Data();
}

} // namespace kv2w
