// Bank sprite streams (the pictures of the type files) into the bank pages.
#include "fuzz/FuzzSupport.h"

#include "Base/BankSprite.h"
#include "Platform/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsDevice);
    kv2fuzz::BeginInput();
    if (size < 1)
        return 0;
    // The first byte says whether the stream holds its version.
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(data + 1, size - 1);
    CBankSprite sprite;
    sprite.Load((data[0] & 1) != 0, in);
    return 0;
}
