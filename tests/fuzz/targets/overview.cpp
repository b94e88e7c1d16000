// The overview screen's savegame block, read over a game world whose level has four
// routes, with the sample types; a block that loads is written again.
#include "fuzz/FuzzSupport.h"

#include "Platform/Stream.h"
#include "Screens/Overview/LocOverview.h"
#include "World/Environment/Environment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsSampleTypes);
    kv2fuzz::BeginInput();
    static CLocOverview* overview = [] {
        auto* world = new CEnvironment;
        SetCurrentWorld(world);
        SetGameWorld(world);
        // Routes of one, two, three and four points.
        for (int list = 0; list < 4; ++list)
            for (int16_t p = 0; p <= list; ++p)
                world->m_Settings.aPolygons[list].InsertVertex(p, static_cast<int16_t>(100 + 50 * p), 300);
        return new CLocOverview;
    }();
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(data, size);
    if (overview->LoadGame(&in)) {
        Platform::MemorySink sink;
        Platform::BinaryWriter out(sink);
        overview->SaveGame(&out);
    }
    overview->ClearEntries();
    return 0;
}
