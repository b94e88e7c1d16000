// The header of a savegame slot (mission number and description) and its
// thumbnail, as the load and save panels read them.
#include "fuzz/FuzzSupport.h"

#include "World/Savegame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    kv2fuzz::BeginInput();
    const std::string path = kv2fuzz::WriteInput("savegames/000.ksg", data, size);
    CSaveSlot slot;
    slot.ReadHeader(path);
    std::vector<uint32_t> pixels;
    ReadSaveThumbnailPixels(path, pixels);
    return 0;
}
