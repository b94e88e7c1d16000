/*
 * Sets up the process in which the fuzz targets run and hands them their inputs. Setup makes a
 * temporary game folder on its first call and adds the device and the types on request,
 * remembering them in g_made. After that BeginInput clears what the last input left, and
 * WriteInput or LoadMissionBlock passes the new bytes on. Setup has to run before GameDir and
 * WriteInput are used, because both rely on the folder name it stores. An exit handler takes
 * everything down again.
 */
#include "fuzz/FuzzSupport.h"

#include "Base/BankMgr.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/BaseMission.h"
#include "Platform/FileSystem.h"
#include "Platform/MessageBox.h"
#include "Platform/Messages.h"
#include "Platform/Stream.h"
#include "Platform/Window.h"
#include "World/Environment/Environment.h"
#include "World/StuffHolder.h"
#include "World/TypeHolder.h"
#include "writers/SampleTypes.h"
#include "writers/StuffWriter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace kv2fuzz {
namespace {

std::string g_dir;
// The Needs bits already made. Bits are only added, so nothing is built twice.
unsigned g_made = 0;
std::unique_ptr<CStuffHolder> g_stuff;
std::unique_ptr<CTypeHolder> g_types;

// Takes things down in the reverse order of their making: types, stuff, bank manager, device. The
// global pointers are cleared as well, since they would otherwise point to deleted objects.
void RemoveFolder() {
    g_types.reset();
    g_pTypeHolder = nullptr;
    g_stuff.reset();
    g_pStuffHolder = nullptr;
    // The renderer's threads end with the device, before the leak check runs at exit.
    if (g_made & kNeedsDevice) {
        delete g_pBankMgr;
        g_pBankMgr = nullptr;
        g_Direct3d.Release();
        Platform::Display::Quit();
    }
    // With an error code remove_all reports a failure instead of throwing, which would end the
    // process from within an exit handler.
    std::error_code ec;
    if (!g_dir.empty())
        std::filesystem::remove_all(g_dir, ec);
}

void MakeFolder() {
    namespace fs = std::filesystem;
    // The process id keeps the folders of targets running side by side apart.
    g_dir = (fs::temp_directory_path() / ("kv2fuzz-" + std::to_string(getpid()))).string();
    fs::create_directories(g_dir + "/config");
    // Never the user's configuration, display or sound.
    setenv("XDG_CONFIG_HOME", (g_dir + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_dir + "/config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    // The last argument 0 keeps a value the caller has already set, while the 1 above replaces it.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("CI", "1", 1);
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", g_dir.c_str());
    Platform::SetCurrentDir(g_dir);
    // KV2_FUZZ_VERBOSE shows what the readers report, to check a seed or a find.
    static const bool verbose = std::getenv("KV2_FUZZ_VERBOSE") != nullptr;
    Platform::SetMessageBoxSink([](const std::string&, const std::string& text) {
        if (verbose)
            std::fprintf(stderr, "box: %s\n", text.c_str());
    });
    InitDirectionTable();
    // Registered after the globals of this file were constructed, so the handler runs before their
    // destructors.
    std::atexit(RemoveFolder);
}

void MakeDevice() {
    g_Config.ScreenWidth = 640;
    g_Config.ScreenHeight = 480;
    g_Config.ColorDepth = 32;
    g_Config.FullScreen = false;
    if (!g_Direct3d.Init() || !g_Direct3d.CreateDevice()) {
        std::fprintf(stderr, "fuzz: no graphics device\n");
        std::abort();
    }
    g_pBankMgr = new CBankMgr();
}

// The files must be written first because the stuff holder loads them right after. The type holder
// is made last, once the global stuff pointer is set.
void MakeTypes() {
    kv2w::WriteMaterialFile(kMaterialFile, kv2w::DefaultMaterials());
    kv2w::WriteTerrainFile(kTerrainFile, kv2w::DefaultTerrains());
    g_stuff = std::make_unique<CStuffHolder>();
    g_stuff->LoadMaterials();
    g_stuff->LoadTerrains();
    g_pStuffHolder = g_stuff.get();
    g_types = std::make_unique<CTypeHolder>();
    g_types->Init();
    g_pTypeHolder = g_types.get();
}

} // namespace

// Widens the request from the top down, so the order of the checks matters: 4 becomes 4 + 2 = 6,
// and then 6 + 1 = 7. The sample files are written before the type holder's Init runs.
void Setup(unsigned needs) {
    if (g_dir.empty())
        MakeFolder();
    if (needs & kNeedsSampleTypes)
        needs |= kNeedsTypes;
    if (needs & kNeedsTypes)
        needs |= kNeedsDevice;
    if ((needs & kNeedsDevice) && !(g_made & kNeedsDevice))
        MakeDevice();
    if ((needs & kNeedsSampleTypes) && !(g_made & kNeedsSampleTypes))
        kv2w::WriteSampleTypes(g_dir);
    if ((needs & kNeedsTypes) && !(g_made & kNeedsTypes))
        MakeTypes();
    g_made |= needs;
}

const std::string& GameDir() { return g_dir; }

void BeginInput(bool freshTypes) {
    DeleteLogFile();
    Platform::ResetMessageQueue();
    if (g_types && freshTypes)
        g_types->Init();
}

// Whether the file exists must be asked before writing, as afterwards it always would.
std::string WriteInput(const std::string& relative, const uint8_t* data, size_t size) {
    const std::string native = g_dir + "/" + relative;
    // The listing only changes when the file is new: rereading it per input took a tenth of a level's run.
    const bool known = std::filesystem::exists(native);
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    // The stream is a temporary, so the file is closed at the end of this statement.
    std::ofstream(native, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    if (!known)
        Platform::InvalidateDirectoryCache();
    return relative;
}

bool LoadMissionBlock(CBaseMission& mission, const char* name, const uint8_t* data, size_t size) {
    Setup(kNeedsNothing);
    BeginInput();
    // Made on the first call and shared by all later inputs. It is never deleted, so no destructor
    // runs at exit.
    static CEnvironment* world = [] {
        auto* w = new CEnvironment;
        SetCurrentWorld(w);
        SetGameWorld(w);
        return w;
    }();
    (void)world;
    Platform::MemorySource source(data, size);
    Platform::BinaryReader in(source);
    const bool loaded = mission.Load(in);
    if (std::getenv("KV2_FUZZ_VERBOSE"))
        std::fprintf(stderr, "%s block %s\n", name, loaded ? "loaded" : "refused");
    return loaded;
}

} // namespace kv2fuzz
