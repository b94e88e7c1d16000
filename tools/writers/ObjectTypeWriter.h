#pragma once
#include "Units/Object/ObjectType.h"
#include "writers/TypeWriterCommon.h"

// Writer of object type files ("Objects/<category>/<name>.kot", file id "OBJTYP")
// in versions 0 to 19, both ordinary and particle types ("Particle FX").
namespace kv2w {

// The 76 bytes of a particle type's emitter, in file order.
struct EmitterSettings {
    int32_t unused = 0;
    int32_t emitMode = 1; // 0 burst, 1 continuous
    int32_t shape = 2;    // 0 rectangle, 1 ellipse edge, 2 inside an ellipse
    int32_t particles = 100;
    int32_t lifetime = 1000; // milliseconds
    int32_t rate = 300;      // per second
    uint32_t startColor = 0xFFFF8040;
    uint32_t endColor = 0;
    float areaX = 5, areaY = 5;
    float velX = 0, velY = 0;
    float spreadX = 0.1f, spreadY = 0.1f;
    float accX = 0, accY = 0;
    int32_t blend = 0; // 0 additive, 1 alpha, 2 multiplying
    float startSize = 5;
    float endSize = 0;
};
void WriteEmitterSettings(Platform::BinaryWriter& out, const EmitterSettings& e);

struct ObjectChild {
    int32_t id = 0;    // version 12 on
    int32_t group = 0; // version 11 on
    std::string category;
    std::string name;
    SPoint16 offset{};
    bool lit = false; // version 7 on
    int32_t lightMode = 0;
    std::vector<uint8_t> visibility; // version 9 on; empty: no table
    // Version 9 on, only with the lit flag:
    bool glow = false;
    bool lightFlag = false;
    int32_t storedValue = 0;
    uint32_t lightColor = 0;
    Quad storedQuad{};
    Quad lightQuad{};
};

// Light from version 16 on, soot stain from 18 on; a zero byte follows even an
// empty name.
using ObjectFire = FlameRecord;

struct NamedType {
    std::string name;
    SPoint16 offset{};
};

struct ObjectTypeFile {
    std::string name;     // the file name; not stored in the file
    std::string category; // the folder; "Particle FX" makes a particle type
    int32_t version = 19;
    std::string note; // version 15 on, dropped by the reader
    Polygon footprint;
    // Particle types:
    EmitterSettings emitter;
    // Ordinary types:
    std::array<GraphicWriter, kObjectPictures> pictures; // by EObjectPicture
    uint8_t opacity = 100;
    std::array<uint8_t, 6> flags{}; // flag 2 from version 6, 3 from 10, 4 from 14, 5 from 17, 6 from 19
    uint8_t drawLayer = 0;          // particle types: version 13 on
    uint8_t sight = 2;
    uint8_t burntSight = 2;
    std::string material;
    std::string terrain;
    std::string terrainAfterFire;
    NamedType explosion; // category "Explosions"
    int32_t explosionValue1 = 0;
    int32_t explosionValue2 = 0;
    NamedType wreck;          // category "Wrecks", version 8 on
    NamedType smut;           // category "Smut"
    NamedType smoke;          // category "Particle FX"
    int32_t defaultGroup = 0; // versions 3 to 10
    int32_t idCounter = 0;    // version 12 on
    std::vector<ObjectChild> children;
    std::vector<ObjectFire> smallFires; // version 5 on
    std::vector<ObjectFire> bigFires;
};

bool IsParticleCategory(std::string_view category);
std::vector<uint8_t> ObjectTypeFileBytes(const ObjectTypeFile& file);
// Writes "<gameDir>/Objects/<category>/<name>.kot".
bool WriteObjectType(std::string_view gameDir, const ObjectTypeFile& file, bool compressed = false);

} // namespace kv2w
