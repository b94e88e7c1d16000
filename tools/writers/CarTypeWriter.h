#pragma once
#include "writers/TypeWriterCommon.h"

// Writer of car type files ("Cars/<name>.kct", file id "CARTYP") in versions 0 to 11.
namespace kv2w {

struct CarExitSet {
    bool present = false; // an absent set is written as -1111 everywhere
    std::array<SPoint16, 16> points{};
    int32_t mode = 0; // version 4 on
};

struct CarCannon {
    GraphicWriter graphic;
    std::array<SPoint16, 16> mount{};
    std::array<SPoint16, 16> nozzle{};
    int16_t waterPower = 0;
    int16_t nozzleHeight = 0;
    int16_t range = 0;
};

struct CarLight {
    std::array<bool, 16> front{};
    std::array<Point32, 16> pos{};
    std::array<Quad, 16> quad{};
    int32_t blinkRate = 0;
    int32_t phase = 0;
    bool nightOnly = false;
    uint32_t color = 0xFFFFFFFF;
    uint32_t groundColor = 0xFFFFFFFF;
    bool groundLight = false;
};

// One animation: a 21-byte name and up to 16 per-direction pictures.
struct Animation {
    std::string name;
    std::array<GraphicWriter, 16> directions;
};

struct CarTypeFile {
    std::string name; // the file name; not stored in the file
    int32_t version = 11;
    std::string note;                   // version 11, dropped by the reader
    std::array<Polygon, 16> footprints; // one per direction
    std::array<Box16, 16> selFrames{};  // version 10 on
    int32_t typeParamA = 100;
    float speed = 4.0f;
    float overviewSpeed = 0.02f;  // version 9 on
    int32_t overviewDivisor = 50; // before version 9: the speed is 1 / |n|
    int8_t voice = 0;
    int32_t typeParamB = 1500;
    int32_t crew = 0;
    int16_t symbol = -1;
    std::string explosion; // category "Explosions"
    SPoint16 explosionPos{};
    int32_t explosionDelay = 0;
    std::string wreck; // version 11; versions 7 to 10 store an unused name
    std::array<SPoint16, 16> wreckOffset{};
    std::string smut; // category "Smut", version 7 on
    SPoint16 smutPos{};
    std::string smoke; // category "Particle FX", version 7 on
    SPoint16 smokePos{};
    std::string material = "Car"; // read and not used
    int32_t passClass = 0;
    int32_t priority = 2;
    std::array<CarExitSet, 4> exits;
    bool hasCannon = false;
    CarCannon cannon;
    std::vector<CarLight> lights; // version 8 on
    std::vector<Animation> animations;
};

std::vector<uint8_t> CarTypeFileBytes(const CarTypeFile& file);
// Writes "<gameDir>/Cars/<name>.kct".
bool WriteCarType(std::string_view gameDir, const CarTypeFile& file, bool compressed = false);

// Writes an animation list as the car and person files hold it.
void WriteAnimations(Platform::BinaryWriter& out, const std::vector<Animation>& animations, bool withVersion);

} // namespace kv2w
