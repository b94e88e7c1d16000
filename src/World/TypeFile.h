#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Helper.h"
#include "Platform/Text.h"
#include "World/Animation.h"

namespace Platform {
class BinaryReader;
}
class CBankSprite;
class CBaseType;
class CFloorPolygon;
class CMaterial;
class CObjectType;
class CTerrain;

// Pieces the four type file readers share.

constexpr int32_t kTypeStringMax = 1024;
constexpr int32_t kMaxTypeAnimations = 256;
constexpr int32_t kMaxTypeChildren = 1024;
constexpr int32_t kMaxTypeFlames = 1024;

struct SPoint32 {
    int32_t x;
    int32_t y;
};

// "<root>/<folder>/<name>.<extension>"; the readers pass the game path.
std::string MakeTypeFilePath(std::string_view root, std::string_view folder, std::string_view name,
                             std::string_view extension);

// What sets one type file's head apart: its id (with the zero byte), its newest
// version and the messages for a file that cannot be opened ("%s": the path), a
// wrong id ("%s") and a wrong version ("%d", "%d", "%s": version, newest, path).
struct STypeFileHead {
    const char* source;
    const char* id;
    size_t idSize;
    int32_t newestVersion;
    const char* openMessage;
    const char* idMessage;
    const char* versionMessage;
    // A file cut short or damaged ("%s": the path).
    const char* corruptMessage;
};
// Opens the file and checks id and version; null, after the message, when one fails.
std::unique_ptr<Platform::BinaryReader> OpenTypeFile(const std::string& path, const STypeFileHead& head,
                                                     int32_t& version);
// Reports the file as damaged; answers false.
bool ReportCorruptTypeFile(const STypeFileHead& head, const char* path);

// The pictures whose presence flag is set, in slot order. A broken one is
// reported with message (its name, the path) and ends the reading with false:
// what follows it is out of step.
bool ReadPictures(Platform::BinaryReader& in, bool noVersion, const bool* present,
                  std::unique_ptr<CBankSprite>* pictures, const char* const* names, int count, const char* source,
                  const char* message, const char* path);

// The number of a name in a table of rows {name, number}, ignoring case; 0 when
// the name is not there.
template <typename Row, size_t N> int FindTypeNumber(const Row (&rows)[N], std::string_view name) {
    for (const Row& row : rows)
        if (Platform::EqualsNoCase(row.name, name))
            return row.number;
    return 0;
}

// A flame of a house or object type (category "Flames") with its light and soot stain.
struct CFlameRecord {
    std::string m_Name;
    CObjectType* m_pType = nullptr;
    int16_t m_sX = 0;
    int16_t m_sY = 0;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    uint32_t m_iLightColor = 0;
    SPoint32 m_LightQuad[4] = {};
    SPoint32 m_LightCentre = {};
    int32_t m_iLightRadius = 1;
    int32_t m_iFlicker = 0;
    bool m_bLightFlag = false;
    int32_t m_iSootIndex = -1;
    SPoint32 m_SootQuad[4] = {};
    SPoint32 m_SootCentre = {};
};
// The file forms differ in the name's zero byte after an empty name, the versions
// that add the light and the soot stain, and whether the light's centre and reach
// are computed always or only for a lit flame.
struct SFlameForm {
    bool zeroAfterEmptyName;
    bool withLight;
    bool withSoot;
    bool lightOnlyWhenFlagged;
};
void ReadFlameRecord(Platform::BinaryReader& in, const SFlameForm& form, CFlameRecord& flame);
// A count and that many flames; false, with its message, for a count out of range.
bool ReadFlameList(Platform::BinaryReader& in, const SFlameForm& form, std::vector<CFlameRecord>& list,
                   const char* source, const char* path);

// x in the low 16 bits, y in the high 16 bits (both signed).
SPoint16 UnpackPoint(int32_t packed);
void ReadQuad(Platform::BinaryReader& in, SPoint32 (&quad)[4]);
// Sum of the four corners shifted right by 2.
SPoint32 QuadCentre(const SPoint32 (&quad)[4]);
// Half the diagonal of the quad's bounding box; with atLeastOne a diagonal of
// at most 1 gives 1.
int32_t QuadRadius(const SPoint32 (&quad)[4], bool atLeastOne);

// A material name of a house or object type file: the named material, else the
// first of the table (a name the table lacks is reported with message).
CMaterial* ReadTypeMaterial(Platform::BinaryReader& in, const char* source, int line, const char* path);
// The same for a terrain, with fallback for an empty or unknown name.
CTerrain* ReadTypeTerrain(Platform::BinaryReader& in, const char* source, int line, const char* message,
                          const char* path, CTerrain* fallback);

// A polygon in the plain stream form; false when the reader failed.
bool ReadFootprint(Platform::BinaryReader& in, CFloorPolygon& polygon);
// A picture in the bank sprite stream form; null when it failed.
std::unique_ptr<CBankSprite> ReadGraphic(Platform::BinaryReader& in, bool noVersion);
// Hotspot at the centre of the first footprint, extents of footprint d (or of
// the first for every direction), then the minima and maxima.
void MeasureFootprints(CBaseType& type, bool perDirection);

// Deletes the footprints a concrete type made.
void FreeFootprints(CBaseType& type);

// Reads a count; false when it lies outside 0..max (count then holds the value
// read, for the message). A failed read gives 0 and true: the reader's flag tells.
bool ReadCount(Platform::BinaryReader& in, int32_t max, int32_t& count);

// The animation list of car and person files: per animation a 21-byte name and
// 16 optional pictures. Every animation with a picture is kept at its index;
// one without any leaves a null entry. names[i] fills members[i]. False, with
// its message, for a bad count or a broken picture; a cut stream is left to the
// caller's check of the reader.
struct SNamedAnimation {
    const char* name;
    CAnimation** member;
};
// source names the reporting file in messages.
bool ReadAnimations(Platform::BinaryReader& in, bool noVersion, const char* source, const char* path,
                    const SNamedAnimation* names, size_t nameCount, std::vector<CAnimation*>& anims);
// Frees every picture of every animation and the list.
void FreeAnimations(std::vector<CAnimation*>& anims);
// Deletes the 16 pictures of one animation (the type owns them).
void FreeGraphics(CAnimation& anim);
