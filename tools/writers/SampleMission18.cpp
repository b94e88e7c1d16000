/*
 * Builds the data of a bank raid with hostages and writes it to the game's directory.
 * Mission18Level fills a LevelFile in memory; WriteMission18Sample turns that into bytes and adds
 * the types, the map picture, the voices and the briefing. Records refer to the bank by its index,
 * so it has to stay the first house in the list: the persons inside and the tunnel entrance all
 * name house 0. Mission18BlockBytes stands apart from the level and makes savegame bytes whose
 * counts can disagree with the records behind them.
 */
#include "writers/SampleMission18.h"

#include "writers/Canvas.h"
#include "writers/HouseTypeWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/Mission18.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <cstdlib>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
constexpr int kStreetY = 1080;
constexpr int kBankX = 1400, kBankY = 900;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;

// The comparison is strict, so the asphalt covers y 1021 to 1139. Above it lies gravel, below it
// grass.
int32_t TileAt(int x, int y) {
    if (std::abs(y - kStreetY) < 60)
        return kAsphalt;
    if (x > 2600 && y > 1700)
        return kGrass;
    return y < kStreetY ? kGravel : kGrass;
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    // Level pixels are scaled to the 150 by 110 picture and cut to whole numbers: the tunnel's
    // exit at (3000, 2000) gives 117.2 and 85.9, so its mark is centred on (117, 85).
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(0, int((kStreetY - 60) * sy), 150, int((kStreetY + 60) * sy), 0xFF606060u);
    map.Fill(int((kBankX - 80) * sx), int((kBankY - 40) * sy), int((kBankX + 80) * sx), int((kBankY + 40) * sy),
             0xFFC0C0D0u);
    const int ex = int(kMission18ExitX * sx), ey = int(kMission18ExitY * sy);
    map.Fill(ex - 2, ey - 2, ex + 2, ey + 2, 0xFF202020u);
    return map.Rim(0xFF000000u).Save("level/mission18_map.tga");
}

// x is an offset from the bank's position, while y is the bank's own. House 0 is the bank's place
// in level.houses, and role 4 marks the robbers, the others being hostages with role 3.
PersonRecord InBank(const std::string& name, const std::string& type, int x, int role) {
    PersonRecord p = LevelCivilian(name, kBankX + x, kBankY, false);
    p.type = type;
    p.role = role;
    p.house = 0;
    // The robbers stand passive until they go through the tunnel.
    p.mode = role == 4 ? 1 : 0;
    return p;
}

} // namespace

LevelFile Mission18Level(int32_t extraManfreds) {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    const int16_t w = kColumns * 64;
    level.edges.push_back({1, "Hauptstrasse", {{40, int16_t(kStreetY)}, {int16_t(w - 40), int16_t(kStreetY)}}, {1, 1}});

    HouseRecord bank;
    bank.name = "thebank";
    bank.typeName = "Bank";
    bank.position = {int16_t(kBankX), int16_t(kBankY)};
    level.houses.push_back(bank);
    // The three hostages get the offsets -60, -30 and 0, and the types man, woman, man.
    for (int i = 0; i < kMission18Hostages; ++i)
        level.persons.push_back({0, InBank("hostage", i % 2 ? "Civil - Woman1" : "Civil - Man1", -60 + 30 * i, 3)});
    for (int i = 0; i < kMission18Eugens; ++i)
        level.persons.push_back({4, InBank("eugen", "Bankraeuber", 40 + 20 * i, 4)});
    // The regular two stand at -20 and -10; extra ones go on from 0 in steps of 10. A negative
    // extra count only places fewer.
    for (int i = 0; i < kMission18Manfreds + extraManfreds; ++i)
        level.persons.push_back({4, InBank("manfred", "Bankraeuber", -20 + 10 * i, 4)});

    // The list stores a copy of the record, so the house and the door must be set before it is
    // added.
    ObjectRecord entrance = Placed("tunnel_entrance", "Misc", "Tunneleingang", kBankX + 50, kBankY + 20);
    entrance.houseIndex = 0;
    entrance.houseDoor = 0;
    level.objects.push_back(entrance);
    level.objects.push_back(Placed("tunnel_exit", "Misc", "Gullydeckel", kMission18ExitX, kMission18ExitY));

    level.waitPoints.push_back(WaitAt("bankentrance", kMission18EntranceX, kMission18EntranceY, -1, 50));
    level.waitPoints.push_back(WaitAt("escapecar_wp", kMission18EscapeCarX, kMission18EscapeCarY, 12, 60));
    level.waitPoints.push_back(WaitAt("escapepoint", kMission18EscapeX, kMission18EscapeY, -1, 80));

    SetMissionLevelSettings(level.settings, 1500, 1100, kStreetY + 20, "Innenstadt", 11);
    // The type lists are drawn from the placed records, so this has to come after the last of
    // them.
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission18Types(std::string_view gameDir) {
    ObjectTypeFile types[] = {
        Thing("Misc", "Tunneleingang", 8, 4, RimBox(24, 10, Argb4(15, 3, 2, 1))),
        Thing("Misc", "Gullydeckel", 8, 4, RimBox(24, 12, Argb4(15, 4, 4, 4))),
    };
    // The write stands before "&& ok" on purpose: it still runs after an earlier failure, and ok
    // can never turn true again.
    bool ok = true;
    for (const ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    ok = WriteHouseType(gameDir, DoorstepHouse("Bank", 160, 80, Argb4(15, 12, 12, 13))) && ok;
    ok = WritePersonType(gameDir, SamplePerson("Bankraeuber", Argb4(15, 2, 2, 2), {}, -1)) && ok;
    ok = WriteCarType(gameDir, EscapeCar()) && ok;
    return ok;
}

bool WriteMission18Sample(std::string* error) {
    bool ok = WriteMission18Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission18.klf", LevelBytes(Mission18Level())) && ok;
    ok = MapPicture() && ok;
    const char* const voices[] = {"audio/voice/hints/Psychologe1.wav",
                                  "audio/voice/hints/BewaffneteEinheiten1.wav",
                                  "audio/voice/hints/M18_Bank1.wav",
                                  "audio/voice/hints/ZehnMinFluchtwagen1.wav",
                                  "audio/voice/hints/FluchtwagenSonstTote1.wav",
                                  "audio/voice/hints/KeineReaktionBank1.wav"};
    ok = WriteMissionTones(voices, 280.0, 50.0) && ok;
    // A hex escape swallows all hex digits after it, so the literal is closed before a letter such
    // as b or f: "\xFCb" would otherwise read as one number.
    ok = WriteGameFile("data/briefing/18.txt",
                       "Bank\xFC"
                       "berfall mit Geiselnahme!\r\n\r\nBankr\xE4uber halten in der Bank Geiseln fest. "
                       "Halten Sie Ihre Einsatzkr\xE4"
                       "fte vom Eingang fern, schicken Sie einen Psychologen und erf\xFC"
                       "llen Sie die Forderungen, bis Sie die T\xE4ter fassen k\xF6nnen.\r\n") &&
         ok;
    if (!ok && error)
        *error = "cannot write mission 18's level";
    return ok;
}

// robbers is the length of all three lists, the hostages' too. It is cast to an unsigned size and
// so must not be negative.
std::vector<uint8_t> Mission18BlockBytes(int32_t robbers, int32_t writtenHostages, int32_t writtenEugens) {
    CMission18 mission;
    mission.m_iTicks = 4000;
    mission.m_iState = 4;
    mission.m_pHostages.assign(size_t(robbers), {});
    mission.m_pEugen.assign(size_t(robbers), {});
    mission.m_pManfred.assign(size_t(robbers), {});
    // The tunnel arrays have a fixed room and the lists do not; the second bound keeps a longer
    // list from writing past the arrays.
    for (int32_t i = 0; i < robbers && i < CMission18::kTunnelRoom; ++i) {
        mission.m_bEugenInTunnel[i] = 1;
        mission.m_iEugenTunnelTimer[i] = 100 + i;
    }
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    std::vector<uint8_t> bytes = sink.Data();
    // The bank's handle (8 bytes), then the hostage count; each hostage 8 bytes, then the
    // robber count.
    const size_t hostages = BaseBlockSize(mission.m_iTicks) + 8;
    // Both offsets use the real length, since a patch changes only the number and not the records:
    // with two robbers the second count lies 4 + 16 = 20 bytes after the first. The count of the
    // "manfred" list is not patched.
    const size_t eugens = hostages + 4 + 8 * size_t(robbers);
    if (writtenEugens != robbers)
        PatchI32(bytes, eugens, writtenEugens);
    if (writtenHostages != robbers)
        PatchI32(bytes, hostages, writtenHostages);
    return bytes;
}

} // namespace kv2w
