// The world block of a savegame, read into a game world of the sample types (the
// level already loaded, or another one through a level reader that reads nothing),
// then written again.
#include "fuzz/FuzzSupport.h"

#include "Platform/Stream.h"
#include "World/Environment/Environment.h"
#include "World/Environment/WorldSave.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsSampleTypes);
    kv2fuzz::BeginInput();
    static CEnvironment* world = [] {
        auto* w = new CEnvironment;
        SetCurrentWorld(w);
        SetGameWorld(w);
        g_LoadLevelForSavegame = [](CEnvironment&, const std::string&) { return true; };
        return w;
    }();
    world->m_sLevelPath = LevelPathOfName("sample");
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(data, size);
    const bool loaded = world->LoadState(in);
    if (std::getenv("KV2_FUZZ_VERBOSE"))
        std::fprintf(stderr, "world block %s\n", loaded ? "loaded" : "refused");
    if (loaded) {
        Platform::MemorySink sink;
        Platform::BinaryWriter out(sink);
        world->SaveState(out);
    }
    world->Clear(false);
    return 0;
}
