// A ".ksg" savegame file loaded as the game does: header, thumbnail, the game
// screen's block (the world) and a bare mission of the saved number.
#include "fuzz/FuzzSupport.h"

#include "Mission/BaseMission.h"
#include "Shell/Shell.h"
#include "World/Environment/Environment.h"
#include "World/Environment/WorldSave.h"
#include "World/Savegame.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsSampleTypes);
    kv2fuzz::BeginInput();
    // World and hooks are set up once per process. The level hook reads nothing and reports
    // success, so the result of a load does not hang on level files.
    static CEnvironment* world = [] {
        auto* w = new CEnvironment;
        SetCurrentWorld(w);
        SetGameWorld(w);
        g_LoadLevelForSavegame = [](CEnvironment&, const std::string&) { return true; };
        // Numbers 1 to 26 get a plain base mission; 0 or 27, for example, gives null.
        g_SavegameHooks.createMission = [](int32_t number) -> CBaseMission* {
            if (number < 1 || number > 26)
                return nullptr;
            auto* m = new CBaseMission;
            m->m_iMissionNumber = number;
            return m;
        };
        return w;
    }();
    world->m_sLevelPath = LevelPathOfName("sample");
    const std::string path = kv2fuzz::WriteInput("savegames/fuzz.ksg", data, size);
    const bool loaded = LoadGame(path.c_str(), true);
    if (std::getenv("KV2_FUZZ_VERBOSE"))
        std::fprintf(stderr, "savegame %s\n", loaded ? "loaded" : "refused");
    // Deleting null does nothing, so an input that left no mission passes too. Clearing the
    // pointer keeps the next input from meeting a deleted mission.
    delete g_pCurrentMission;
    g_pCurrentMission = nullptr;
    world->Clear(false);
    return 0;
}
