#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Helper.h"
#include "Game/Animation.h"

namespace Platform {
class BinaryReader;
}
class CBankSprite;
class CBaseType;
class CFloorPolygon;
class CMaterial;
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

// "<game path>/<folder>/<name>.<extension>".
std::string MakeTypeFilePath(std::string_view folder, std::string_view name, std::string_view extension);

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
