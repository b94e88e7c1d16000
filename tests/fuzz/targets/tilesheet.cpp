// A background tile sheet ("Background/Back0001.pcx") cut into tiles as a level asks
// for them (textures on the offscreen device).
#include "fuzz/FuzzSupport.h"

#include "World/TileManager.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsDevice);
    kv2fuzz::BeginInput();
    kv2fuzz::WriteInput("Background/Back0001.pcx", data, size);
    CTileManager tiles;
    if (!tiles.Init())
        return 0;
    std::vector<int32_t> numbers;
    for (int32_t n = -1; n <= kTilesPerSheet; n += 3)
        numbers.push_back(n);
    numbers.push_back(kTilesPerSheet - 1);
    tiles.LoadTiles(numbers.data(), static_cast<int32_t>(numbers.size()));
    tiles.FreeTiles();
    return 0;
}
