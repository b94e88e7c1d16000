// Writes the seed corpus of the fuzz targets: small files of every reader's format,
// in every version the writers know, as "seed-*" files below
// <out>/<target>/ (default tests/fuzz/corpus), and the inputs of the faults the
// fuzzing found as "crash-*" files (kept as regressions; rewritten, never removed).
// Other files there (inputs a fuzz run found) are left alone.
// Usage: kv2fuzzseeds [OUT]
#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Config.h"
#include "Base/Helper.h"
#include "Movement/PathFollower.h"
#include "Platform/Registry.h"
#include "Platform/Stream.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Gangster.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/BaseType.h"
#include "World/Environment.h"
#include "World/Environment/Statistics.h"
#include "World/Environment/WorldSave.h"
#include "World/GazerTarget.h"
#include "World/MovedObject.h"
#include "World/TypeHolder.h"
#include "World/VObject.h"
#include "World/WorldServices.h"
#include "fuzz/FuzzSupport.h"
#include "writers/BankSprite.h"
#include "writers/CarTypeWriter.h"
#include "writers/FloorPolygonWriter.h"
#include "writers/Fonts.h"
#include "writers/HouseTypeWriter.h"
#include "writers/LevelWriter.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/Pictures.h"
#include "writers/SampleHud.h"
#include "writers/SampleLevel.h"
#include "writers/SampleMission01.h"
#include "writers/SampleMission02.h"
#include "writers/SampleMission03.h"
#include "writers/SampleMission04.h"
#include "writers/SampleMission05.h"
#include "writers/SampleMission07.h"
#include "writers/SampleMission08.h"
#include "writers/SampleMission09.h"
#include "writers/SampleMission10.h"
#include "writers/SampleMission11.h"
#include "writers/SampleMission12.h"
#include "writers/SampleMission13.h"
#include "writers/SampleMission14.h"
#include "writers/SampleMission15.h"
#include "writers/SampleMission16.h"
#include "writers/SampleMission17.h"
#include "writers/SampleMission18.h"
#include "writers/SampleMission19.h"
#include "writers/SampleMission20.h"
#include "writers/SampleMission21.h"
#include "writers/SampleMission22.h"
#include "writers/SampleMission23.h"
#include "writers/SampleMission24.h"
#include "writers/SampleMission25.h"
#include "writers/SampleMissionBonus.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/SavegameWriter.h"
#include "writers/StuffWriter.h"
#include "writers/TypeListWriter.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Root of the corpus. The main function sets it once, as an absolute path, before a generator
// runs, and each fuzz target gets a folder of its own below it.
fs::path g_out;
// Counts the files written, seeds and crash inputs alike, for the line printed at the end.
int g_files = 0;

// Writes one file into the target's folder, making the folder first if needed. A file of the same
// name is replaced, so each name has to be unique within its target. The stream is a temporary
// that closes at the end of its statement, so the file is complete before it is counted.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    fs::create_directories(g_out / target);
    std::ofstream(g_out / target / ("seed-" + name), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ++g_files;
}

// Copies by iterators and not as a C string, so zero bytes inside the text survive; several seeds
// begin with one.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
    Seed(target, name, Bytes(bytes.begin(), bytes.end()));
}

// Works like Seed but with another prefix. The prefix is what keeps these files through the
// clean-up in main, which removes only names that begin with "seed-".
void Crash(const std::string& target, const std::string& name, const Bytes& bytes) {
    fs::create_directories(g_out / target);
    std::ofstream(g_out / target / ("crash-" + name), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ++g_files;
}

void Crash(const std::string& target, const std::string& name, const std::string& bytes) {
    Crash(target, name, Bytes(bytes.begin(), bytes.end()));
}

// The bytes a writer function produces; pick, when given, goes in front (the
// targets read their choice of form from the first byte).
Bytes Written(const std::function<void(Platform::BinaryWriter&)>& write, int pick = -1) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    // Zero is a real choice, so only a negative pick means that no byte goes in front. With 0x24
    // the result starts with that byte and the writer's output follows from offset 1.
    if (pick >= 0)
        out.U8(static_cast<uint8_t>(pick));
    write(out);
    return sink.Data();
}

// The gzip form of bytes, through the same layer the game writes with.
Bytes Compressed(const Bytes& bytes) {
    // The process id in the name keeps two runs at the same time from using one file. The writer
    // compresses only to a file, so the bytes take this detour: written with compression on, read
    // back raw, then removed.
    const fs::path tmp = fs::temp_directory_path() / ("kv2fuzzseeds-" + std::to_string(::getpid()) + ".gz");
    kv2w::SaveBytes(tmp.string(), bytes, true);
    std::ifstream f(tmp, std::ios::binary);
    Bytes out((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    fs::remove(tmp);
    return out;
}

std::vector<uint32_t> Checker(int w, int h) {
    // The width is widened before the multiplication, so the size is computed in size_t and not in
    // int.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int i = 0; i < w * h; ++i)
        px[static_cast<size_t>(i)] = (i / w + i % w) % 3 == 0 ? 0xFF0000FFu : (i % 5 ? 0xFF20C040u : 0x80FFFFFFu);
    return px;
}

void StreamSeeds() {
    // A small script for the stream target: each step is one byte that names the operation,
    // followed by the data that operation reads. The steps have to stay in step with their data,
    // because one wrong length would turn the rest into different operations.
    Bytes mixed = Written([](Platform::BinaryWriter& out) {
        out.U8(0); // int32
        out.I32(-7);
        out.U8(1); // string
        out.String("Zurueck");
        out.U8(3); // counted string
        out.CountedString("Feuerwehr");
        out.U8(4); // fixed field
        out.FixedString("Hydrant", 21);
        out.U8(6); // skip
        // The count matches the three bytes behind it, so the skip ends exactly at the end of the
        // input.
        out.U16(3);
        out.Bytes("abc", 3);
    });
    Seed("gzip", "plain", mixed);
    Seed("gzip", "compressed", Compressed(mixed));
    Seed("gzip", "compressed-cut", Bytes(Compressed(mixed).begin(), Compressed(mixed).end() - 6));
}

void ConfigSeeds() {
    // This file bypasses Seed, since SaveConfig does the writing. Its name therefore carries the
    // "seed-" prefix by hand, its folder is made here, and the counter is raised at the end.
    const fs::path file = g_out / "config" / "seed-default";
    fs::create_directories(file.parent_path());
    // The override sends the registry's writes to the seed file in place of the user's
    // configuration. The earlier override is kept and put back, so later registry access does not
    // land in the corpus.
    const std::string previous = Platform::RegistryKey::OverrideFile();
    Platform::RegistryKey::SetOverrideFile(file.string());
    CConfig config;
    std::snprintf(config.GamePath, sizeof config.GamePath, "%s", "/games/kv2");
    std::snprintf(config.CDPath, sizeof config.CDPath, "%s", "/games/kv2/cd");
    SaveConfig(config);
    Platform::RegistryKey::SetOverrideFile(previous);
    ++g_files;
}

void WaveSeeds() {
    Seed("wave", "mono16", kv2w::ToneWaveBytes(440.0, 10));
    kv2w::WaveHeader stereo8;
    stereo8.channels = 2;
    stereo8.bitsPerSample = 8;
    stereo8.samplesPerSec = 11025;
    // 64 bytes are 32 stereo frames of one byte per channel, and 0x80 is the midpoint of unsigned
    // 8-bit sound, thus silence.
    Seed("wave", "stereo8", kv2w::WaveFileBytes(stereo8, Bytes(64, 0x80)));
    kv2w::WaveHeader longer;
    // The header promises 1000 bytes while 40 follow, so the reader has to go by what is there.
    longer.dataSize = 1000; // more than the file holds
    Seed("wave", "short-data", kv2w::WaveFileBytes(longer, Bytes(40, 1)));
}

void PictureSeeds() {
    std::vector<uint32_t> px = Checker(6, 5);
    Seed("tga", "6x5", kv2w::TgaBytes(6, 5, px.data()));
    // Uses only the first pixel of the larger picture; the empty picture after it reads none, so
    // it can pass null.
    Seed("tga", "1x1", kv2w::TgaBytes(1, 1, px.data()));
    Seed("tga", "0x0", kv2w::TgaBytes(0, 0, nullptr));
    std::vector<uint8_t> idx(6 * 4);
    // The product is cut to a byte: index 6 gives 222, and index 7 gives 259, stored as 3.
    // Neighbours therefore differ, which leaves the encoder no runs to form.
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = static_cast<uint8_t>(i * 37);
    std::vector<uint8_t> palette(768);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<uint8_t>(i);
    palette[3 * 5 + 2] = 255; // index 5 pure blue: the colour key
    Seed("pcx", "6x4", kv2w::PcxBytes(6, 4, idx.data(), palette.data()));
    // The opposite case, one value throughout. 200 has its two top bits set, the mark of a run in
    // PCX, so it cannot stand as a plain byte and has to be written as a run.
    std::vector<uint8_t> runs(8 * 2, 200);
    Seed("pcx", "8x2-runs", kv2w::PcxBytes(8, 2, runs.data(), palette.data()));
}

void BlockSeeds() {
    std::vector<uint32_t> px = Checker(9, 6);
    for (int version : {1, 2, 3})
        for (int32_t type : {1, 3, 100}) {
            // Versions 1 and 2 are written with type 1 only, so the loops give five files:
            // v1-type1, v2-type1 and version 3 with types 1, 3 and 100.
            if (version < 3 && type != 1)
                continue;
            kv2w::KblFrame a = kv2w::KblFrameFromPicture(type, 9, 6, px.data());
            // The second frame is smaller and has an offset to each side of zero, so a file holds
            // frames of different size and position. It takes the first 6 of the 54 pixels.
            kv2w::KblFrame b = kv2w::KblFrameFromPicture(type, 3, 2, px.data());
            b.xOffset = -4;
            b.yOffset = 7;
            Seed("kbl", "v" + std::to_string(version) + "-type" + std::to_string(type),
                 kv2w::KblBytes(version, type == 1 ? 1 : 2, {a, b}));
        }
}

void FontSeeds() {
    int32_t metrics[256][4] = {};
    // Codes below 32 keep four zeros. The others get small values derived from the code, such as
    // 2, 4, 2 and 3 for code 65, so neighbouring entries differ and a mix-up would show.
    for (int c = 32; c < 256; ++c) {
        metrics[c][0] = (c % 16) * 2;
        metrics[c][1] = (c / 16) % 16;
        metrics[c][2] = 2;
        metrics[c][3] = 1 + c % 3;
    }
    Seed("ifd", "grid", kv2w::IfdBytes(metrics));
    // A long strip of 102 equal glyphs, where the next one has only four glyphs of uneven width
    // and a single colour.
    kv2w::Picture strip = kv2w::GlyphStripFromWidths(std::vector<int>(102, 2), 3, {0xFFFFFFFFu, 0xFF000000u});
    Seed("bitmapfont", "strip", kv2w::TgaBytes(strip.width, strip.height, strip.pixels.data()));
    kv2w::Picture wide = kv2w::GlyphStripFromWidths({1, 3, 5, 2}, 4, {0xFFFF0000u});
    Seed("bitmapfont", "few", kv2w::TgaBytes(wide.width, wide.height, wide.pixels.data()));
}

void PolygonSeeds() {
    // Three shapes with different demands: a plain rectangle, an L with an inward corner, and a
    // triangle 60000 units wide but at most 2 high. Each coordinate of the triangle fits in 16
    // signed bits, while the difference between its ends does not.
    const std::vector<std::pair<std::string, kv2w::Polygon>> rings = {
        {"rect", kv2w::RectPolygon(-10, -5, 10, 5)},
        {"concave", {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 30}, {0, 30}}},
        {"sliver", {{-30000, 0}, {30000, 1}, {30000, 2}}},
    };
    // A named pair, not a structured binding: clang 14 (the fuzz build) does not let a
    // lambda capture one.
    for (const auto& entry : rings) {
        const std::string& name = entry.first;
        const kv2w::Polygon& ring = entry.second;
        // Each ring is written twice, in the plain and in the saved form, with 0x24 or 0xB3 in
        // front for the target's choice. Three rings give six files.
        Seed("polygon", name + "-plain",
             Written([&](Platform::BinaryWriter& out) { kv2w::WriteFloorPolygon(out, ring); }, 0x24));
        Seed("polygon", name + "-saved",
             Written(
                 [&](Platform::BinaryWriter& out) {
                     kv2w::WriteSavedFloorPolygon(out, ring, {1, 0, 1});
                 },
                 0xB3));
    }
}

void BankSpriteSeeds() {
    std::vector<uint16_t> px(5 * 4);
    // Every third pixel, starting with the first, is zero, so each row mixes zero and non-zero
    // pixels.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<uint16_t>(i % 3 ? 0xF0F0 : 0x0000);
    kv2w::BankFrame frame = kv2w::BankFrameFromPixels(5, 4, px.data());
    for (int version : {1, 2, 3}) {
        kv2w::BankFrame f = frame;
        // Only the first frame takes the loop's version. The second keeps the one
        // BankFrameFromPixels gave it, so the two frames of a file can differ in version.
        f.version = version;
        // The zero byte in front is the target's choice byte. It is built with a count because a
        // "\0" literal converted to a string would be empty.
        Seed("banksprite", "v" + std::to_string(version),
             std::string(1, '\0') + kv2w::BankSpriteBytes(version, true, {f, frame}));
    }
    // The choice byte is 1 here, in line with the data behind it, which is written without the
    // version.
    Seed("banksprite", "noversion", std::string(1, '\1') + kv2w::BankSpriteBytes(1, false, {frame}));
}

kv2w::GraphicWriter Box() { return kv2w::BoxGraphic(3, 2, 0xF888); }

// The types a seed names are the sample's (the type targets load them), so that reading
// goes past every reference.
void TypeSeeds() {
    const kv2w::SampleTypeNames names = kv2w::GetSampleTypeNames();
    // One file per version, 0 to 11. Optional parts depend on the version: odd ones have a cannon,
    // and those from 8 on have a light. Version 7 thus has only the cannon, 8 only the light, and
    // 9 both.
    for (int v = 0; v <= 11; ++v) {
        kv2w::CarTypeFile f;
        f.version = v;
        f.footprints.fill(kv2w::RectPolygon(-8, -4, 8, 4));
        f.exits[0].present = true;
        f.hasCannon = v % 2 == 1;
        f.cannon.graphic = Box();
        f.lights.resize(v >= 8 ? 1 : 0);
        f.animations.push_back({"Fahren", {}});
        f.animations[0].directions.fill(Box());
        f.explosion = "Explosion01";
        // Names a car the sample has, so the reference resolves when the target reads the file.
        f.wreck = names.cars.front();
        Seed("cartype", "v" + std::to_string(v), kv2w::CarTypeFileBytes(f));
    }
    // Nine versions, 0 to 8, each with a standing footprint, lying footprints in all directions
    // and one animation with a picture for each direction.
    for (int v = 0; v <= 8; ++v) {
        kv2w::PersonTypeFile f;
        f.version = v;
        f.footprint = kv2w::RectPolygon(-2, -1, 2, 1);
        f.lyingFootprints.fill(kv2w::RectPolygon(-4, -1, 4, 1));
        f.canGoInCar = {"F201"};
        f.blood.fill("Blut01");
        f.animations.push_back({"Gehen", {}});
        f.animations[0].directions.fill(Box());
        Seed("persontype", "v" + std::to_string(v), kv2w::PersonTypeFileBytes(f));
    }
    // Thirteen versions, 0 to 12, with the same contents throughout, so files differ only by what
    // the version makes the writer put out.
    for (int v = 0; v <= 12; ++v) {
        kv2w::HouseTypeFile f;
        f.version = v;
        f.pictures.fill(Box());
        f.material = "Holz";
        f.footprint = kv2w::RectPolygon(-20, -10, 20, 10);
        f.entranceDir = 4;
        Seed("housetype", "v" + std::to_string(v), kv2w::HouseTypeFileBytes(f));
    }
    // Twenty versions in two categories give 40 files. One category is a particle category and the
    // other is not, so both kinds are covered in each version.
    for (int v = 0; v <= 19; ++v)
        for (const char* category : {"Trees", "Particle FX"}) {
            kv2w::ObjectTypeFile f;
            f.version = v;
            f.category = category;
            f.footprint = kv2w::RectPolygon(-3, -3, 3, 3);
            f.pictures.fill(Box());
            f.smallFires.push_back({});
            f.smallFires[0].name = "Flamme01";
            f.explosion.name = "Explosion01";
            f.wreck.name = "Autowrack";
            f.smut.name = "Russ01";
            // The category has to be part of the name, or the second file of a version would
            // replace the first.
            std::string name =
                std::string(kv2w::IsParticleCategory(category) ? "particle-" : "plain-") + "v" + std::to_string(v);
            Seed("objecttype", name, kv2w::ObjectTypeFileBytes(f));
        }
}

void StuffSeeds() {
    Seed("materials", "default", kv2w::MaterialFileBytes(kv2w::DefaultMaterials()));
    // The materials have a single form, while the terrains are written in both versions passed
    // here, 100 and 101.
    for (int version : {100, 101})
        Seed("terrains", "v" + std::to_string(version), kv2w::TerrainFileBytes(kv2w::DefaultTerrains(), version));
}

void ListSeeds() {
    const kv2w::SampleTypeNames names = kv2w::GetSampleTypeNames();
    // Both lists are filled side by side from the same sample names: the entries for the preload
    // text and the lists for the level's binary form.
    std::vector<kv2w::PreloadEntry> entries;
    kv2w::LevelTypeLists lists;
    for (const std::string& n : names.cars) {
        entries.push_back({'c', "", n});
        lists.cars.push_back(n);
    }
    for (const std::string& n : names.houses) {
        entries.push_back({'h', "", n});
        lists.houses.push_back(n);
    }
    for (const std::string& n : names.persons) {
        entries.push_back({'p', "", n});
        lists.persons.push_back(n);
    }
    for (const std::string& o : names.objects) {
        // Sample objects are named as category and name with a slash between. "Trees/Oak" would
        // split into "Trees" and "Oak".
        const size_t slash = o.find('/');
        const std::string category = o.substr(0, slash), name = o.substr(slash + 1);
        // A category with a space in it, such as "Particle FX", stays out of the preload text but
        // still goes into the level's list.
        if (category.find(' ') == std::string::npos)
            entries.push_back({'o', category, name});
        lists.objects.push_back({category, name});
    }
    Seed("preload", "sample", kv2w::PreloadText(entries));
    // The first entry has a letter that none of the lists above uses, and a valid entry follows,
    // so the reader has to get past the unknown kind to reach it.
    Seed("preload", "one", kv2w::PreloadText({{'x', "", "Nothing"}, entries.front()}));
    Seed("leveltypes", "sample", kv2w::LevelTypeListBytes(lists));
    Seed("leveltypes", "empty", kv2w::LevelTypeListBytes({}));
}

// Level files: the sample level and a small one of every version.
void LevelSeeds() {
    Seed("level", "sample", kv2w::LevelBytes(kv2w::SampleLevel()));
    // Versions 102 to 115 give 14 small files. The newest is also written compressed below, so the
    // level reader is tried behind the gzip layer too.
    for (int32_t version = 102; version <= 115; ++version)
        Seed("level", "small-" + std::to_string(version), kv2w::LevelBytes(kv2w::SmallSampleLevel(version)));
    Seed("level", "small-compressed", Compressed(kv2w::LevelBytes(kv2w::SmallSampleLevel(115))));
}

// The game's own savegame writers on small units (the savegame pieces have no
// writer of their own in tools/).
class SeedUnit : public CMovedObject {
public:
    // A minimal unit to be saved and not shown, which is why drawing and animating are empty. The
    // footprint is a rectangle 6 wide and 4 high around the origin; inserting at the current count
    // appends each corner, so the order of the list is the order of the ring.
    explicit SeedUnit(int32_t kind) {
        m_iKind = kind;
        for (auto [x, y] : {std::pair{-3, -2}, {3, -2}, {3, 2}, {-3, 2}})
            m_Footprint.InsertVertex(m_Footprint.m_iCount, static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
    void Draw() override {}
    void Animate() override {}
};

// The same idea for the path follower, whose own state is saved behind that of the moved object.
class SeedMover : public CPathFollower {
public:
    SeedMover() { m_iKind = kKindPerson; }
    void Draw() override {}
    void Animate() override {}
};

void SavegameSeeds() {
    const kv2w::SampleTypeNames names = kv2w::GetSampleTypeNames();
    std::string objectCategory = names.objects.front().substr(0, names.objects.front().find('/'));
    // The global function refers to the local string, so it must be cleared before this function
    // returns, as the last line does. The category has to be known while typed objects are saved.
    g_WorldServices.objectTypeCategory = [&](const CBaseType*) { return objectCategory; };
    CBaseType car(names.cars.front());
    CBaseType object(names.objects.front().substr(names.objects.front().find('/') + 1));
    // Covers a typed object, a typed car and a person without a type. The cast gives the null
    // pointer the type the tuple needs.
    for (auto [kind, type, label] : {std::tuple{kKindObject, &object, "object"},
                                     {kKindCar, &car, "car"},
                                     {kKindPerson, static_cast<CBaseType*>(nullptr), "untyped"}}) {
        SeedUnit u(kind);
        u.m_pType = type;
        u.m_iId = 12;
        u.m_fPosX = 40.0f;
        u.m_fPosY = 30.0f;
        u.m_pName = "Einheit";
        u.m_iLinkId = -1;
        // The qualified call saves only the base class's part, with the kind in front for the
        // target. The next line saves the full state of the moved object without such a byte.
        Seed("objectstate", label, Written([&](Platform::BinaryWriter& out) { u.CBaseObject::SaveState(out); }, kind));
        Seed("movedobject", label, Written([&](Platform::BinaryWriter& out) { u.SaveState(out); }));
    }
    // A car's record, then an object's naming no type: the unit keeps the car type,
    // and saving it asked that type for an object's category.
    {
        SeedUnit carUnit(kKindCar), bare(kKindObject);
        carUnit.m_pType = &car;
        // Only the first record has the kind in front, because the target reads its choice once.
        // The second record is appended bare, so both are read into the same unit.
        Bytes both = Written([&](Platform::BinaryWriter& out) { carUnit.CBaseObject::SaveState(out); }, kKindObject);
        Bytes second = Written([&](Platform::BinaryWriter& out) { bare.CBaseObject::SaveState(out); });
        both.insert(both.end(), second.begin(), second.end());
        Crash("objectstate", "type-of-another-kind", both);
    }
    SeedUnit queued(kKindPerson);
    // One action with an argument and one without, the smallest queue that has both forms.
    queued.AddAction(4, kActWait, ActionArgs().Int(1000));
    queued.AddAction(4, kActIdle);
    Seed("actionqueue", "wait-idle", Written([&](Platform::BinaryWriter& out) { queued.SaveActions(out); }));
    // The roadblock and traffic records, whose references are kept without ids.
    SeedUnit police(kKindPerson);
    // A handle is a pointer to a pointer. This one points to an empty reference, whereas the
    // barrier's last record below passes no handle at all, so both kinds of missing target are
    // saved.
    CBaseObject* none = nullptr;
    police.AddAction(4, kActRollOutRoadblock);
    police.AddAction(4, kActUnrollRoadblock,
                     ActionArgs().Handle(&none).Int(1).Int(2).Int(3).Handle(&none).Int(4).Int(5).Int(6));
    police.AddAction(4, kActBelongToRoadblock, ActionArgs().Handle(nullptr).Int(2));
    police.AddAction(4, kActRedirect);
    police.AddAction(4, kActDisplaceCivils);
    Seed("actionqueue", "police", Written([&](Platform::BinaryWriter& out) { police.SaveActions(out); }));
    // The creature, cage, slide, mission passage and mission load records, their target
    // a unit outside any world (saved as an empty reference).
    SeedUnit target(kKindObject);
    target.m_iId = 77;
    // The queues below keep the address of this pointer, so it has to live until the last of them
    // is saved.
    CBaseObject* held = &target;
    SeedUnit creature(kKindPerson);
    creature.AddAction(4, kActAttack, ActionArgs().Handle(&held));
    creature.AddAction(4, kActAlienAttack, ActionArgs().Handle(&held).Int(1));
    creature.AddAction(4, kActFadeOut, ActionArgs().Int(20));
    creature.AddAction(4, kActSlayAlien, ActionArgs().Handle(&held).Int(2000));
    creature.AddAction(4, kActPsychologistSpeak, ActionArgs().Handle(&held).Int(1).Int(2).Int(3).Int(5000));
    // The one record here with a text, so the queue also holds a string of variable length between
    // its numbers.
    creature.AddAction(
        4, kActMessageOnArrival,
        ActionArgs().Int(-1).Int(40).Int(30).Int(40).Text("Legen Sie bitte sofort an!").Int(0).Int(1500));
    creature.AddAction(4, kActEat, ActionArgs().Handle(&held));
    creature.AddAction(4, kActGetBanana, ActionArgs().Handle(&held));
    Seed("actionqueue", "creatures", Written([&](Platform::BinaryWriter& out) { creature.SaveActions(out); }));
    SeedUnit chimp(kKindPerson);
    // These actions take the same single handle, so a loop adds them; the ones that need positions
    // follow one by one.
    for (int32_t number : {kActM21CloseCage, kActM21OpenCage, kActM21LooseLogs, kActM21PutBananaIntoCage})
        chimp.AddAction(4, number, ActionArgs().Handle(&held));
    chimp.AddAction(4, kActM21EnterCage, ActionArgs().Handle(&held).Int(10).Int(20));
    chimp.AddAction(4, kActM21LeaveCage, ActionArgs().Handle(&held).Int(10).Int(20));
    chimp.AddAction(4, kActM21Jump, ActionArgs().Int(60).Int(30));
    chimp.AddAction(4, kActM25Slide, ActionArgs().Int(40).Int(40).Int(10).Int(130).Int(60));
    Seed("actionqueue", "cages-slide", Written([&](Platform::BinaryWriter& out) { chimp.SaveActions(out); }));
    SeedUnit passer(kKindPerson);
    // Eight actions that share one argument form, three numbers. The rest of this queue has five
    // numbers, a handle or no argument.
    for (int32_t number : {kActM07EnterBridge, kActM07LeaveBridge, kActM13EnterParliament, kActM13LeaveParliament,
                           kActM17EnterHole, kActM17LeaveHole, kActM18EnterTunnel, kActM20FixTransporter})
        passer.AddAction(4, number, ActionArgs().Int(40).Int(30).Int(4));
    passer.AddAction(4, kActM13EnterBuilding, ActionArgs().Int(40).Int(30).Int(4).Int(1).Int(2));
    passer.AddAction(4, kActM07ThrowCover);
    passer.AddAction(4, kActM03UseRope, ActionArgs().Handle(&held));
    passer.AddAction(4, kActM04Redirect);
    passer.AddAction(4, kActUseDoor, ActionArgs().Handle(&held));
    Seed("actionqueue", "mission-passages", Written([&](Platform::BinaryWriter& out) { passer.SaveActions(out); }));
    SeedUnit loader(kKindCar);
    // One handle followed by four triples: 40, 30, 0, then 41, 30, 4, then 42, 30, 8 and 43, 30,
    // 12. The three loading actions below expect this long form, and the ones after them take a
    // handle or nothing.
    ActionArgs points = ActionArgs().Handle(&held);
    for (int32_t i = 0; i < 4; ++i)
        points.Int(40 + i).Int(30).Int(4 * i);
    for (int32_t number : {kActM21LoadUpCage, kActM15LoadUpSand, kActM09UnloadPoller})
        loader.AddAction(4, number, points);
    loader.AddAction(4, kActM15LoadUpBarrel, ActionArgs().Handle(&held));
    loader.AddAction(4, kActM21UnloadCage);
    loader.AddAction(4, kActM15DropSand, ActionArgs().Handle(&held));
    Seed("actionqueue", "mission-loads", Written([&](Platform::BinaryWriter& out) { loader.SaveActions(out); }));
    // A queue without actions, so the reader also meets a count with no records behind it.
    SeedUnit empty(kKindPerson);
    Seed("actionqueue", "empty", Written([&](Platform::BinaryWriter& out) { empty.SaveActions(out); }));
    SeedMover mover;
    mover.m_fPosX = 50.0f;
    mover.m_fPosY = 60.0f;
    Seed("pathfollower", "standing", Written([&](Platform::BinaryWriter& out) { mover.SaveState(out); }));
    // A trail point near the int32 limit overflowed when the follower was saved again.
    Bytes trail = Written([&](Platform::BinaryWriter& out) { mover.SaveState(out); });
    // Saving only the moved object's part gives its length, which is where the follower's own data
    // begins in the full record.
    const size_t append = Written([&](Platform::BinaryWriter& out) { mover.CMovedObject::SaveState(out); }).size();
    const int32_t nearLimit = INT32_MAX - 64;
    // The value goes 334 bytes into the follower's part, the sum of the fixed sizes added here. A
    // change to the saved layout has to be repeated in this sum, or another field is overwritten.
    // The copy is done by memcpy because the position need not be aligned.
    std::memcpy(trail.data() + append + 12 + 300 + 18 + 4, &nearLimit, 4);
    Crash("pathfollower", "trail-point-near-the-int-limit", trail);
    g_WorldServices.objectTypeCategory = nullptr;
}

// World blocks of the level the fuzz targets have loaded ("sample"): empty slots,
// a record of every class (untyped, as the targets' types are their own), gazer
// targets; and the savegame files around them.
void WorldBlockSeeds() {
    kv2w::WorldBlock empty;
    // Kept for the savegame without units further down.
    const Bytes emptyBlock = kv2w::WorldBlockBytes(empty);
    Seed("worldblock", "empty", emptyBlock);

    kv2w::WorldBlock full;
    // One high-water mark for each of the five tables. The first table has a mark of 3 but a
    // single record at index 2, so two empty slots come before it; the fourth holds two records,
    // the person and the gangster.
    full.highWater = {3, 1, 1, 2, 1};
    // Takes the base class, so one function serves all the classes and each unit writes its own
    // record. The name is set first because it is part of what is saved.
    auto record = [](CBaseObject& o) {
        o.m_pName = "Einheit";
        return Written([&](Platform::BinaryWriter& out) { o.SaveState(out); });
    };
    CObject object(0);
    CHouse house;
    CCar car;
    CPerson person(0);
    CGangster gangster(1);
    CVObject area;
    full.slots[0] = {{2, 0, record(object)}};
    full.slots[1] = {{0, 0, record(house)}};
    full.slots[2] = {{0, 0, record(car)}};
    full.slots[3] = {{0, 0, record(person)}, {1, 4, record(gangster)}};
    full.slots[4] = {{0, 0, record(area)}};
    // An empty entry comes before the real one, so the reader has to keep the position of a
    // missing target.
    full.gazers = {std::nullopt, kv2w::WorldBlockGazer{100, 120, 40, "Unfall"}};
    full.columns = 20;
    full.rows = 40;
    // The sizes have to agree: 20 columns by 40 rows are 800 tiles, and the pixels come to 1280 by
    // 640.
    full.tiles = 800;
    full.pixelWidth = 20 * 64;
    full.pixelHeight = 40 * 16;
    full.idCounter = 50;
    full.specialCars = {1, 0, 0};
    const Bytes fullBlock = kv2w::WorldBlockBytes(full);
    Seed("worldblock", "untyped-kinds", fullBlock);
    // An otherwise empty block that names a level the targets have not loaded, to reach the case
    // of a savegame for another level.
    kv2w::WorldBlock other = empty;
    other.level = "otherlevel";
    Seed("worldblock", "other-level", kv2w::WorldBlockBytes(other));

    kv2w::SavegameFile file;
    file.mission = 4;
    file.ticks = 1200;
    file.description = "Vor dem Brand";
    // The same world block is used here as in the worldblock seed, so both targets start from
    // equal contents.
    file.blocks = fullBlock;
    const Bytes saved = kv2w::SavegameBytes(file);
    Seed("savegame", "untyped-kinds", Compressed(saved));
    Seed("savegame", "plain", saved);
    // In this table and those below, the first entry spells out the tuple and so fixes the types;
    // the braces after it are converted to them. A number that should be a float has to be written
    // as one in the first entry.
    for (auto [name, countdown, state, trailer] : {std::tuple{"waiting", 9000, 0, true},
                                                   {"running", 0, 1, true},
                                                   {"crashed", 0, 2, true},
                                                   {"no-trailer", 500, 0, false}})
        Seed("mission01", name, kv2w::Mission01BlockBytes(countdown, state, trailer));
    // The two indices range from none (-1) over valid ones to 5 and 1000000, which lie past the
    // list.
    for (auto [name, childA, childB, threat, trailer] : {std::tuple{"plain", 0, 1, false, true},
                                                         {"threat-carried-out", -1, -1, true, true},
                                                         {"no-trailer", 0, 0, false, false},
                                                         {"child-index-past-list", 5, 1000000, false, true}})
        Seed("mission02", name, kv2w::Mission02BlockBytes(childA, childB, threat, trailer));
    // Values next to each other mark the limits: 16 passengers against 17, and gate states 0 to 2
    // against 3.
    for (auto [name, passengers, crew, gate] : {std::tuple{"closed", 2, 3, 0},
                                                {"sliding", 16, 32, 1},
                                                {"open-empty", 0, 0, 2},
                                                {"too-many-passengers", 17, 0, 0},
                                                {"gate-state-3", 1, 1, 3}})
        Seed("mission14", name, kv2w::Mission14BlockBytes(passengers, crew, gate));
    // Again a value at the limit and one beyond it: 16 and 17 wagons, 127 and 128 for the window.
    for (auto [name, wagons, window, trapped, sparkles] : {std::tuple{"plain", 10, 3, 2, 2},
                                                           {"full", 16, 127, 8, 32},
                                                           {"window-index-128", 10, 128, 0, 0},
                                                           {"wagons-17", 17, 0, 0, 0}})
        Seed("mission11", name, kv2w::Mission11BlockBytes(wagons, window, trapped, sparkles));
    // An id of -1 means that the worker or the other person is absent. The last two entries have
    // indices far too large, one for the switch and one for the worker.
    for (auto [name, sw, workerId, workerIndex, bummId, bummIndex] : {std::tuple{"plain", 3, 17, 0, 9, 5},
                                                                      {"worker-absent", 3, -1, 0, 9, 5},
                                                                      {"no-switch", -1, 17, 0, -1, 0},
                                                                      {"switch-index-12000", 12000, 17, 0, 9, 5},
                                                                      {"worker-index-1000", 0, 17, 1000, 9, 5}})
        Seed("mission05", name, kv2w::Mission05BlockBytes(sw, workerId, workerIndex, bummId, bummIndex));
    // Besides counts below zero and above 1000, the last entry has a path index of 3 while each
    // list holds one element.
    for (auto [name, sailors, containers, sharks, path] : {std::tuple{"plain", 4, 3, 2, -1},
                                                           {"empty", 0, 0, 0, -1},
                                                           {"sailors-negative", -1, 0, 0, -1},
                                                           {"sailors-1001", 1001, 0, 0, -1},
                                                           {"path-beyond-list", 1, 1, 1, 3}})
        Seed("mission08", name, kv2w::Mission08BlockBytes(sailors, containers, sharks, path));
    // The number of records and the count stored for them are passed separately, so the two can
    // disagree. The last entry stores 12001 with two records behind it.
    for (auto [name, missiles, written, trailer] : {std::tuple{"armed", 3, 3, true},
                                                    {"no-trailer", 3, 3, false},
                                                    {"no-missiles", 0, 0, true},
                                                    {"count-negative", 0, -1, true},
                                                    {"count-past-table", 2, 12001, true}})
        Seed("mission22", name, kv2w::Mission22BlockBytes(missiles, written, trailer));
    // Uses the same split between records and stored count. The flood flag is tried both ways with
    // valid numbers before the two wrong counts.
    for (auto [name, flooded, barrels, waters, written] : {std::tuple{"before-flood", false, 4, 2, 4},
                                                           {"after-flood", true, 3, 0, 3},
                                                           {"no-barrels", false, 0, 0, 0},
                                                           {"barrels-negative", true, 0, 0, -5},
                                                           {"barrels-past-table", false, 1, 1, 12001}})
        Seed("mission15", name, kv2w::Mission15BlockBytes(flooded, barrels, waters, written));
    // 8 is the largest count used with as many records, and 9 is stored with only three behind it.
    // The states run from 0 to 3, with 4 as the one outside.
    for (auto [name, house, written, state] : {std::tuple{"waiting", 3, 3, 0},
                                               {"driving", 3, 3, 2},
                                               {"full-on-foot", 8, 8, 3},
                                               {"count-9", 3, 9, 1},
                                               {"count-negative", 0, -1, 0},
                                               {"state-4", 2, 2, 4}})
        Seed("mission24", name, kv2w::Mission24BlockBytes(house, written, state));
    // The thief's number may equal the count of inmates, as 64 of 64 does in the full entry; 3
    // with two inmates is one too many. The last entries each spoil a single field, so a refusal
    // can be traced to that field.
    for (auto [name, inmates, written, thief, bush, gate, time] : {std::tuple{"start", 2, 2, 0, 0, 0, 0.0f},
                                                                   {"thief-closing", 3, 3, 2, 3, 2, 40.0f},
                                                                   {"full", 64, 64, 64, 5, 3, 0.0f},
                                                                   {"count-65", 2, 65, 0, 0, 0, 0.0f},
                                                                   {"count-negative", 0, -1, 0, 0, 0, 0.0f},
                                                                   {"thief-past-inmates", 2, 2, 3, 0, 0, 0.0f},
                                                                   {"bush-state-6", 1, 1, 0, 6, 0, 0.0f},
                                                                   {"gate-time-past-run", 1, 1, 0, 0, 1, 86.0f}})
        Seed("mission17", name, kv2w::Mission17BlockBytes(inmates, written, thief, bush, gate, time));
    for (auto [name, attack, opening, trailer] : {std::tuple{"before-attack", false, false, true},
                                                  {"opening", true, true, true},
                                                  {"opening-no-trailer", true, false, false},
                                                  {"open", true, false, true}})
        Seed("mission10", name, kv2w::Mission10BlockBytes(attack, opening, trailer));
    // One flag is passed for all three hints. The largest count, 2147483647, would overflow a
    // reader that multiplied or added before checking it.
    for (auto [name, escaped, aliens, hints] : {std::tuple{"four-aliens", false, 4, false},
                                                {"escaped-hints-done", true, 4, true},
                                                {"no-aliens", false, 0, false},
                                                {"count-negative", false, -1, true},
                                                {"count-huge", false, 2147483647, false}})
        Seed("missionbonus", name, kv2w::MissionBonusBlockBytes(escaped, aliens, hints, hints, hints));
    // 64 hostages fill the list, and 65 are only claimed by the stored count, with two records
    // present.
    for (auto [name, hostages, written, slides] : {std::tuple{"start", 3, 3, 0},
                                                   {"during-the-slides", 3, 3, 3},
                                                   {"all-slid", 64, 64, 8},
                                                   {"count-negative", 0, -1, 0},
                                                   {"count-65", 2, 65, 0}})
        Seed("mission25", name, kv2w::Mission25BlockBytes(hostages, written, slides));
    // Six is the full length of each list. Seven hostages and -1 in the last list go just beyond
    // either end.
    for (auto [name, robbers, hostages, eugens] : {std::tuple{"in-the-tunnel", 2, 2, 2},
                                                   {"full-lists", 6, 6, 6},
                                                   {"empty-lists", 0, 0, 0},
                                                   {"hostages-7", 2, 7, 2},
                                                   {"eugens-negative", 2, 2, -1}})
        Seed("mission18", name, kv2w::Mission18BlockBytes(robbers, hostages, eugens));
    // The last two entries are well formed apart from their indices, which lie far above or below
    // the range, so the reader gets to the point where it uses them.
    for (auto [name, segment, cage, trailer] : {std::tuple{"logs-drifting", 5, 2, true},
                                                {"no-trailer", 9, -1, false},
                                                {"segment-past-path", 4000, 3, true},
                                                {"cage-out-of-range", -7, 99, true}})
        Seed("mission21", name, kv2w::Mission21BlockBytes(segment, cage, trailer));
    // A count of 33 is stored over two records, one more than a limit of 32 would allow, and -1
    // over none.
    for (auto [name, wrecks, written] :
         {std::tuple{"plain", 2, 2}, {"no-wrecks", 0, 0}, {"wrecks-negative", 0, -1}, {"wrecks-33", 2, 33}})
        Seed("mission04", name, kv2w::Mission04BlockBytes(wrecks, written));
    // Index -1 stands for the prisoner who is gone, while -7 for the house is simply out of range.
    // A countdown of 0 belongs to the entry after the explosion.
    for (auto [name, gangster, sw, house, countdown] : {std::tuple{"gas-on", 0, 1, 2, 5200},
                                                        {"exploded", 0, 1, 2, 0},
                                                        {"prisoner-gone", -1, 1, 2, 9000},
                                                        {"switch-index-12000", 0, 12000, 2, 100},
                                                        {"house-index-negative", 0, 1, -7, 100}})
        Seed("mission16", name, kv2w::Mission16BlockBytes(gangster, sw, house, countdown));
    // The first four entries walk through crane and train states that go together; the others
    // change one value each, the crane's state or the number of signals.
    for (auto [name, crane, train, containers, signals] : {std::tuple{"loading", 0, 0, 3, 2},
                                                           {"travelling", 1, 0, 3, 2},
                                                           {"leaving", 5, 2, 3, 2},
                                                           {"held", 6, 4, 2, 2},
                                                           {"crane-state-12", 12, 0, 3, 2},
                                                           {"signals-33", 0, 0, 3, 33},
                                                           {"signals-negative", 0, 0, 1, -4}})
        Seed("mission23", name, kv2w::Mission23BlockBytes(crane, train, containers, signals));
    // The pipe is -1 in all but the last entry, where the index is 12000. The timer is also tried
    // below zero.
    for (auto [name, flowing, overload, timer, pipe] : {std::tuple{"start", true, 20000, 7200, -1},
                                                        {"pipe-closed", false, 900, 0, -1},
                                                        {"overloaded", true, 0, 0, -1},
                                                        {"timer-negative", true, 100, -3, -1},
                                                        {"pipe-index-12000", true, 100, 5, 12000}})
        Seed("mission12", name, kv2w::Mission12BlockBytes(flowing, overload, timer, pipe));
    // 4 bridges with a stored count of 17 make the reader expect more records than follow; -1
    // tests the other end.
    for (auto [name, bridges, written, gazers, state] : {std::tuple{"start", 4, 4, 2, 0},
                                                         {"carrying-the-cover", 4, 4, 2, 12},
                                                         {"no-bridges", 0, 0, 0, 5},
                                                         {"bridges-17", 4, 17, 2, 0},
                                                         {"bridges-negative", 4, -1, 2, 0}})
        Seed("mission07", name, kv2w::Mission07BlockBytes(bridges, written, gazers, state));
    // The ambush count stands after the base block, the transporter (8), its state and point
    // (8), the leader (8) and two flags.
    for (auto [name, ambushes, traps, hideouts, state, patched] : {std::tuple{"waiting", 7, 4, 0, 0, 7},
                                                                   {"flat-tyre", 7, 4, 2, 2, 7},
                                                                   {"no-records", 0, 0, 0, 3, 0},
                                                                   {"ambushes-17", 7, 4, 0, 0, 17},
                                                                   {"ambushes-negative", 7, 4, 0, 0, -1}}) {
        std::vector<uint8_t> bytes = kv2w::Mission20BlockBytes(ambushes, traps, hideouts, state);
        // Only the stored count is changed, and the seven records stay as they are. In the first
        // three entries the new value equals the number of records, so those blocks remain
        // consistent.
        kv2w::PatchI32(bytes, kv2w::BaseBlockSize(1200) + 26, patched);
        Seed("mission20", name, bytes);
    }
    // The well-formed entries pass -2 for the stored count. -1 could not serve for that, since the
    // last entry needs it as a wrong count.
    for (auto [name, stage, stones, fires, trucks, egons, written] :
         {std::tuple{"before-the-eruption", 0, 3, 1, 2, 1, -2},
          {"after-the-eruption", 1, 3, 1, 2, 1, -2},
          {"full-tables", 1, 1024, 1024, 16, 64, -2},
          {"stones-1025", 0, 3, 0, 0, 0, 1025},
          {"stones-negative", 0, 0, 0, 0, 0, -1}})
        Seed("mission19", name, kv2w::Mission19BlockBytes(stage, stones, fires, trucks, egons, written));
    // The index is tried on both sides of the impact: 70000 before it and -5 after it, where the
    // entry names speak of scenery and of smoke.
    for (auto [name, impacted, index, trailer] : {std::tuple{"evacuating", false, 3, true},
                                                  {"after-the-impact", true, 2, true},
                                                  {"no-trailer", true, 2, false},
                                                  {"scenery-index-70000", false, 70000, true},
                                                  {"smoke-index-negative", true, -5, true}})
        Seed("mission03", name, kv2w::Mission03BlockBytes(impacted, index, trailer));
    // The third entry fills all the lists: 16 ropes, 16 holes, a crew of 6 and 4 for the last one.
    // Each entry after it goes past one limit, such as 17 ropes or a crew of 7.
    for (auto [name, phase, ropes, holes, crew, heinz, state] : {std::tuple{"before-landing", 0, 4, 4, 3, 1, 0},
                                                                 {"crew-walking", 1, 4, 4, 3, 1, 1},
                                                                 {"flown-off", 1, 16, 16, 6, 4, 3},
                                                                 {"ropes-17", 0, 17, 4, 3, 1, 0},
                                                                 {"holes-negative", 0, 4, -1, 3, 1, 0},
                                                                 {"crew-7", 1, 4, 4, 7, 1, 1},
                                                                 {"heinz-5", 1, 4, 4, 3, 5, 1},
                                                                 {"state-4", 1, 4, 4, 3, 1, 4}})
        Seed("mission09", name, kv2w::Mission09BlockBytes(phase, ropes, holes, crew, heinz, state));
    // The two oversized counts, 65 and 513, are one above 64 and 512, and the other list is kept
    // at one element so that it does not interfere.
    for (auto [name, gangsters, objects, president] : {std::tuple{"plain", 2, 2, 0},
                                                       {"president-gone", 0, 0, -1},
                                                       {"gangsters-65", 65, 1, 0},
                                                       {"objects-513", 1, 513, 0},
                                                       {"count-negative", -3, 0, 0}})
        Seed("mission13", name, kv2w::Mission13BlockBytes(gangsters, objects, president));
    // The same file object is used again with the mission and ticks unchanged. Without its
    // description and with the empty world it gives the smallest savegame here.
    file.description.reset();
    file.blocks = emptyBlock;
    Seed("savegame", "empty-world", Compressed(kv2w::SavegameBytes(file)));
    file.version = 8;
    Seed("savegame", "version-8", kv2w::SavegameBytes(file));
    Seed("slotheader", "described", Compressed(saved));
    // Cut from the uncompressed bytes, so the end falls at a known offset. The savegame has to be
    // longer than 2000 bytes for this.
    Seed("slotheader", "cut-in-thumbnail", Bytes(saved.begin(), saved.begin() + 2000));
    // The version was lowered for the seed before, so it has to be raised again. The description
    // is still empty from above.
    file.version = 9;
    Seed("slotheader", "undescribed", kv2w::SavegameBytes(file));

    // An object whose draw origin is no number, or far beyond the int32 range, reached the
    // float conversion of its screen rectangle; the id counter at the int32 limit
    // overflowed with the next object.
    for (auto [label, x] : {std::pair{"draw-origin-nan", std::nanf("")}, {"draw-origin-3e9", 3e9f}}) {
        // A copy of the full world with only the object replaced, so the unusual coordinate is the
        // single difference from the seed that loads.
        kv2w::WorldBlock bad = full;
        CObject far(0);
        far.m_fDrawX = x;
        bad.slots[0] = {{2, 0, record(far)}};
        Crash("worldblock", label, kv2w::WorldBlockBytes(bad));
    }
    kv2w::WorldBlock counter = full;
    // The counter already stands at 2147483647, so the next id cannot be formed in an int32.
    counter.idCounter = INT32_MAX;
    Crash("worldblock", "id-counter-at-the-limit", kv2w::WorldBlockBytes(counter));
    file.version = 9;
    // The same world again, this time inside a savegame, because the savegame target reaches the
    // block by another path.
    file.blocks = kv2w::WorldBlockBytes(counter);
    Crash("savegame", "id-counter-at-the-limit", kv2w::SavegameBytes(file));
}

// Overview blocks over the target's routes (of one to four points by list) with the
// sample types: empty, vehicles on their way, and vehicles on the stack.
void OverviewSeeds() {
    Seed("overview", "empty", kv2w::OverviewBlockBytes({}));
    kv2w::OverviewBlock onTheWay;
    onTheWay.arrived = 1;
    kv2w::OverviewRecord road;
    road.progress = 0.25f;
    road.point = 2;
    road.x = 120;
    road.y = 300;
    // The empty name in the middle is a free seat between two taken ones, so seats have to keep
    // their positions.
    road.crew = {"Firefighter", "", "RescueDog"};
    road.car = "F101";
    kv2w::OverviewRecord boat;
    boat.route = 1;
    boat.progress = 0.75f;
    boat.crew = {"Policeman"};
    boat.car = "F301";
    // The positions 0 and 5 leave a gap, which the reader has to restore as empty entries.
    onTheWay.entries = {{0, std::nullopt, road}, {5, std::nullopt, boat}};
    Seed("overview", "on-the-way", kv2w::OverviewBlockBytes(onTheWay));
    kv2w::OverviewBlock stacked;
    stacked.arrived = 1;
    kv2w::OverviewRecord plane;
    plane.route = 0;
    plane.targetX = 900;
    plane.targetY = 700;
    plane.car = "F111";
    // Starts as a copy of the road vehicle and keeps its progress and position; only point, crew
    // and car change.
    kv2w::OverviewRecord waiting = road;
    waiting.point = 4;
    waiting.crew = {"Paramedic", "Doctor"};
    waiting.car = "F201";
    // The aircraft on its way shares route and target with the one on the stack and differs in
    // progress and car.
    kv2w::OverviewRecord heli = plane;
    heli.progress = 0.5f;
    heli.car = "F201";
    // One vehicle is on its way while two wait on the stack, at positions 0 and 3, so both lists
    // of the block are filled at once.
    stacked.entries = {{2, std::nullopt, heli}};
    stacked.stack = {{0, std::nullopt, plane}, {3, std::nullopt, waiting}};
    Seed("overview", "stacked", kv2w::OverviewBlockBytes(stacked));
}

// The readers of mission control's texts, the heart monitor, the unit database and the
// pictures converted after loading.
void ScreenFileSeeds() {
    // Five pairs, three pairs and, in the last seed, only two, which is named as too few.
    Seed("ecg", "sample", kv2w::EcgConfigText({{8, 1}, {6, 1}, {10, 1}, {4, 2}, {1, 0}}));
    Seed("ecg", "three-phases", kv2w::EcgConfigText({{1, 0}, {2, 1}, {3, 1}}));
    Seed("ecg", "too-few", kv2w::EcgConfigText({{1, 1}, {1, 1}}));

    // The text has a single line break, an empty line and a word without spaces that is too long
    // for a line, so the line breaking meets each case.
    const std::string briefing = "Einsatz in der Altstadt:\nIn einem Wohnhaus an der Kirchgasse brennt es im "
                                 "Dachstuhl. Drei Bewohner werden vermisst.\n\nSichern Sie die Umgebung ab "
                                 "und bringen Sie die Verletzten zum Rettungswagen. Ein_sehr_langes_Wort_"
                                 "das_keine_Zeile_fassen_kann_und_trotzdem_gesetzt_wird.";
    Seed("briefing", "plain", briefing);
    Seed("briefing", "compressed", Compressed(Bytes(briefing.begin(), briefing.end())));
    // The first tip has an umlaut as one Latin-1 byte; the escape ends there because the s after
    // it is no hex digit. The second begins with a word of 300 letters followed by a short one.
    Seed("tips", "laid-out",
         kv2w::TipsFileBytes({{0, "Schicken Sie zuerst das L\xF6schfahrzeug.\nDann die Polizei."},
                              {5, std::string(300, 'x') + " kurz"}}));

    // Records for the types the target registers (the first of each kind), an alias and
    // cross references of the viewer.
    const kv2w::SampleTypeNames names = kv2w::GetSampleTypeNames();
    const std::string car = names.cars.front(), person = names.persons.front();
    const std::string object = names.objects.front().substr(names.objects.front().find('/') + 1);
    // The records refer to each other: the car names the object and the person, and the person
    // names the car. The equipment list ends in a comma, which leaves an empty last item. One
    // alias leads to a known car and another to a name that has no record. With only one car in
    // the sample, the aliased record would name itself.
    Seed("unitdatabase", "sample",
         kv2w::KdbBytes({{car,
                          {{"Name", "L\xF6schgruppenfahrzeug"},
                           {"Shortname", "LF 16"},
                           {"Occupants", "%d Mann"},
                           {"Price", "%d Euro"},
                           {"Equipment", object + ",Fass,"},
                           {person, "20, 200, 160, 40"}}},
                         {names.cars.size() > 1 ? names.cars[1] : car, {{"Alias", car}}},
                         {person, {{"Name", "Feuerwehrmann"}, {"Speed", "6 km/h"}, {car, "1, 2"}}},
                         {object, {{"Name", "Standrohr"}, {"Alias", "Unbekannt"}}}}));

    // One picture serves both converters, so their results start from equal pixels.
    std::vector<uint32_t> px = Checker(5, 3);
    Seed("liquidpicture", "5x3", kv2w::TgaBytes(5, 3, px.data()));
    Seed("pictureconvert", "5x3", kv2w::TgaBytes(5, 3, px.data()));
    // A tile sheet of 640 x 480 in runs of one colour (it compresses in the PCX runs).
    std::vector<uint8_t> sheet(640u * 480u);
    for (size_t i = 0; i < sheet.size(); ++i)
        sheet[i] = static_cast<uint8_t>((i % 640) / 63 + 20 * ((i / 640) / 33));
    std::vector<uint8_t> palette(768);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<uint8_t>(i * 37);
    Seed("tilesheet", "one-sheet", kv2w::PcxBytes(640, 480, sheet.data(), palette.data()));
    // Takes only the first 2048 bytes of the same data, for a picture smaller than a sheet should
    // be.
    Seed("tilesheet", "too-small", kv2w::PcxBytes(64, 32, sheet.data(), palette.data()));
    std::vector<uint8_t> idx(8 * 4);
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = static_cast<uint8_t>(i == 9 || i == 22 ? 255 : i);
    // The first byte picks the format, 1 for PCX here and 0 for the block file below, so one
    // target tries both.
    Seed("blockfallback", "pcx", std::string(1, '\1') + kv2w::PcxBytes(8, 4, idx.data(), palette.data()));
    kv2w::KblFrame frame = kv2w::KblFrameFromPicture(100, 5, 3, px.data());
    Seed("blockfallback", "kbl", std::string(1, '\0') + kv2w::KblBytes(3, 2, {frame}));
}

// A picture whose canvas sides add up past the int limit (16 + 2^31 - 1).
kv2w::BankFrame WrappingFrame() {
    std::vector<uint16_t> px(16 * 2, 0xFFFF);
    kv2w::BankFrame f = kv2w::BankFrameFromPixels(16, 2, px.data());
    // In 32 bits the sum 2147483663 would come out as -2147483633. The pixels themselves stay 16
    // by 2, so the file is small.
    f.extraWidth = INT32_MAX;
    return f;
}

// The faults found so far, each as the input that reached it.
// A world of the sample types as the fuzz targets have them (the same set-up), with
// objects, houses, cars, persons, a hostile person and a scenery object, each unit
// with actions queued, written by the game itself: the world block and uncompressed
// savegames around it, which load in the worldblock and savegame targets.
void WholeWorldSeeds() {
    // Makes the type holder and loads the surroundings the targets use. It has to come before
    // g_pTypeHolder is used below.
    kv2fuzz::Setup(kv2fuzz::kNeedsSampleTypes);
    kv2fuzz::BeginInput();
    const kv2w::SampleTypeNames names = kv2w::GetSampleTypeNames();
    CTypeHolder& types = *g_pTypeHolder;
    const std::string& object = names.objects.front();
    const size_t slash = object.find('/');
    CObjectType* objectType = types.LoadObjectType(object.substr(slash + 1), object.substr(0, slash), kOnDemand);
    CCarType* carType = types.LoadCarType(names.cars.front(), kOnDemand);
    CPersonType* personType = types.LoadPersonType(names.persons.front(), kOnDemand);
    CHouseType* houseType = types.LoadHouseType(names.houses.front(), kOnDemand);
    // Without all four types the world would lack a kind of unit, so the tool stops with an error
    // instead of writing a poorer seed.
    if (!objectType || !carType || !personType || !houseType) {
        std::fprintf(stderr, "kv2fuzzseeds: the sample types did not load\n");
        std::exit(1);
    }
    CEnvironment world;
    SetCurrentWorld(&world);
    SetGameWorld(&world);
    world.SetLevelSize(20, 40);
    // The saved block names its level, and the targets have loaded "sample"; with another name
    // they would not take this world.
    world.m_sLevelPath = LevelPathOfName("sample");
    world.CreateObject(objectType, 120.0f, 200.0f);
    world.CreateObject(objectType, 300.0f, 260.0f);
    // As a level places a house: its flame timers and children follow the type.
    auto* house = new CHouse;
    house->m_fDrawX = 500.0f;
    house->m_fDrawY = 200.0f;
    house->InitType(houseType);
    house->InitInstance();
    world.InsertIntoTable(kKindHouse, house);
    // Takes the table slot that the create calls return. A waiting action followed by an idle one
    // gives each unit a queue with and without arguments.
    auto queue = [](CBaseObject** unit) {
        (*unit)->AddAction(4, kActWait, ActionArgs().Int(500));
        (*unit)->AddAction(4, kActIdle);
    };
    queue(world.CreateCar(carType, 2, 400.0f, 300.0f, 3));
    queue(world.CreatePerson(personType, 0, 200.0f, 320.0f, 5));
    // Same type as the person before, but the gangster role makes this the hostile one.
    queue(world.CreatePerson(personType, kRoleGangster, 260.0f, 340.0f, 9));
    world.InsertIntoTable(kKindVObject, new CVObject);
    // An empty entry on purpose, so the saved list has a missing target before a real one.
    world.m_GazerTargets.push_back(nullptr);
    auto* gazer = new CGazerTarget;
    gazer->m_iX = 100;
    gazer->m_iY = 120;
    gazer->m_iRadius = 40;
    gazer->m_pName = "Unfall";
    world.m_GazerTargets.push_back(gazer);
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    // A block that was not fully written would be useless as a seed, so this ends the tool as
    // well.
    if (!world.SaveState(out)) {
        std::fprintf(stderr, "kv2fuzzseeds: the sample world was not saved\n");
        std::exit(1);
    }
    const Bytes block = sink.Take();
    // The bytes go out three times: bare, in a savegame with a description and in one without. The
    // savegames stay uncompressed, so changes made by the fuzzer reach the fields directly.
    Seed("worldblock", "every-kind", block);
    kv2w::SavegameFile file;
    file.mission = 4;
    file.ticks = 1200;
    file.description = "Vor dem Brand";
    file.blocks = block;
    Seed("savegame", "every-kind", kv2w::SavegameBytes(file));
    file.description.reset();
    Seed("savegame", "every-kind-undescribed", kv2w::SavegameBytes(file));
    // The units go while the world is still the current one. The globals are cleared before the
    // local world ends, or they would point to a dead object.
    world.Clear(true);
    SetCurrentWorld(nullptr);
    SetGameWorld(nullptr);
}

void CrashInputs() {
    Crash("banksprite", "canvas-wraps", std::string(1, '\0') + kv2w::BankSpriteBytes(3, true, {WrappingFrame()}));
    // The same frame is put into a file of each type, so each of the four type readers meets it on
    // its own way to the picture. The footprints are valid so that reading gets that far.
    const kv2w::GraphicWriter wraps = kv2w::SpriteGraphic({WrappingFrame()});
    kv2w::CarTypeFile car;
    car.footprints.fill(kv2w::RectPolygon(-8, -4, 8, 4));
    car.animations.push_back({"Fahren", {}});
    // One direction is enough; the others keep their default.
    car.animations[0].directions[0] = wraps;
    Crash("cartype", "picture-canvas-wraps", kv2w::CarTypeFileBytes(car));
    kv2w::PersonTypeFile person;
    person.footprint = kv2w::RectPolygon(-2, -1, 2, 1);
    person.animations.push_back({"Gehen", {}});
    person.animations[0].directions[0] = wraps;
    Crash("persontype", "picture-canvas-wraps", kv2w::PersonTypeFileBytes(person));
    kv2w::HouseTypeFile house;
    house.footprint = kv2w::RectPolygon(-20, -10, 20, 10);
    house.pictures[0] = wraps;
    Crash("housetype", "picture-canvas-wraps", kv2w::HouseTypeFileBytes(house));
    kv2w::ObjectTypeFile object;
    object.category = "Trees";
    object.footprint = kv2w::RectPolygon(-3, -3, 3, 3);
    object.pictures[0] = wraps;
    Crash("objecttype", "picture-canvas-wraps", kv2w::ObjectTypeFileBytes(object));

    // 18 bytes: a TGA of 0 x 3 (rows without pixels).
    std::string noWidth = kv2w::TgaBytes(0, 0, nullptr);
    // Byte 14 is the low byte of the height in a TGA header. The width stays 0, so there are three
    // rows of no pixels.
    noWidth[14] = 3;
    Crash("tga", "no-width", noWidth);
    Crash("bitmapfont", "no-width", noWidth);

    int32_t metrics[256][4] = {};
    for (auto& m : metrics)
        m[0] = m[1] = m[2] = m[3] = INT32_MAX;
    Crash("ifd", "metrics-at-the-int-limit", kv2w::IfdBytes(metrics));

    // Offset and tile position near opposite int limits.
    std::vector<uint32_t> px = Checker(9, 6);
    kv2w::KblFrame far = kv2w::KblFrameFromPicture(100, 9, 6, px.data());
    // Each value fits in an int32, but 2147483597 + 2147483639 = 4294967236 does not.
    far.xOffset = INT32_MAX - 50;
    for (kv2w::KblTile& t : far.tiles)
        t.x = INT32_MAX - 8;
    Crash("kbl", "offsets-past-the-int-limit", kv2w::KblBytes(3, 2, {far}));

    // 18 bytes whose header asks the liquid areas' reader for 2.6 GB.
    std::string claims = kv2w::TgaBytes(0, 0, nullptr);
    // Width, height and depth are little-endian header fields: 0xFFFF is 65535, 0x26C0 is 9920,
    // and 32 bits make 4 bytes a pixel. The product is 2600428800 bytes, with no pixel data behind
    // the header.
    claims[12] = claims[13] = '\xFF';
    claims[14] = '\xC0';
    claims[15] = '\x26';
    claims[16] = 32;
    Crash("liquidpicture", "header-claims-gigabytes", claims);

    // Refused car records, each of which read the cars' halo type again.
    kv2w::LevelFile level = kv2w::SmallSampleLevel(115);
    // Copied out of the level before it is changed, because assign below replaces the list it
    // comes from. The result is 400 equal records that name an unknown type.
    kv2w::CarRecord refused = level.cars.front();
    refused.type = "Unbekannt";
    level.cars.assign(400, refused);
    Crash("level", "many-refused-cars", kv2w::LevelBytes(level));
}

} // namespace

int main(int argc, char** argv) {
    // Absolute: the world seeds' set-up changes into a game folder of its own.
    g_out = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path("tests/fuzz/corpus"));
    // Has to run before the generators that create and save units.
    InitDirectionTable();
    // Seeds of earlier runs go; the crash regressions beside them stay.
    std::vector<fs::path> old;
    // On a first run the folder does not exist, and iterating over it would throw.
    if (fs::exists(g_out))
        for (const auto& e : fs::recursive_directory_iterator(g_out))
            if (e.is_regular_file() && e.path().filename().string().rfind("seed-", 0) == 0)
                old.push_back(e.path());
    // The names are collected first and removed afterwards, because deleting files during a
    // recursive walk may disturb the walk.
    for (const fs::path& p : old)
        fs::remove(p);
    StreamSeeds();
    ConfigSeeds();
    WaveSeeds();
    PictureSeeds();
    BlockSeeds();
    FontSeeds();
    PolygonSeeds();
    BankSpriteSeeds();
    TypeSeeds();
    StuffSeeds();
    ListSeeds();
    LevelSeeds();
    SavegameSeeds();
    WorldBlockSeeds();
    OverviewSeeds();
    ScreenFileSeeds();
    CrashInputs();
    // Comes last, since its set-up changes the current folder and the global managers and nothing
    // here changes them back.
    WholeWorldSeeds();
    // The number includes the crash inputs, which are rewritten on each run.
    std::printf("%d seed files below %s\n", g_files, g_out.string().c_str());
    return 0;
}
