// Savegame files: SaveGame, LoadGame, the thumbnail and the slot table.
#include "World/Savegame.h"

#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/ConsoleOut.h"
#include "Base/Direct3d.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/BaseMission.h"
#include "Platform/FileSystem.h"
#include "Platform/GraphicsDevice.h"
#include "Platform/GzOutputAside.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Shell/Shell.h"
#include "World/Environment/Environment.h"
#include "World/Environment/WorldSave.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <thread>

int32_t g_iSavedTicks = 0;
SSavegameHooks g_SavegameHooks;

namespace {

// The buffers of a load, kept from one to the next: a full world's savegame is
// megabytes, and memory the process has not touched yet is costly to fill page by page.
std::vector<uint8_t>& BodyBuffer() {
    static std::vector<uint8_t> bytes;
    return bytes;
}
std::vector<uint8_t>& SnapshotBuffer() {
    static std::vector<uint8_t> bytes;
    return bytes;
}
// A full world's savegame is about 8 MB; what a damaged file made larger is given back.
constexpr size_t kKeptBufferBytes = size_t{32} << 20;
struct TrimBuffers {
    ~TrimBuffers() {
        for (std::vector<uint8_t>* bytes : {&BodyBuffer(), &SnapshotBuffer()})
            if (bytes->capacity() > kKeptBufferBytes)
                std::vector<uint8_t>().swap(*bytes);
    }
};

// Writes into a buffer that keeps its memory and its size, so that a write fills bytes
// already there instead of clearing megabytes first; the writer fills its room in place.
class BufferSink : public Platform::ByteSink {
public:
    explicit BufferSink(std::vector<uint8_t>& bytes) : m_Bytes(bytes) {
        m_Bytes.resize(m_Bytes.capacity());
        m_pWindow = m_Bytes.data();
        m_pWindowEnd = m_pWindow + m_Bytes.size();
    }
    bool Write(const void* src, size_t size) override {
        const size_t used = Used();
        m_Bytes.resize(std::max({used + size, m_Bytes.size() * 2, size_t{1} << 16}));
        if (size > 0)
            std::memcpy(m_Bytes.data() + used, src, size);
        m_pWindow = m_Bytes.data() + used + size;
        m_pWindowEnd = m_Bytes.data() + m_Bytes.size();
        return true;
    }
    bool Close() override { return true; }
    // What was written, at the front of the buffer.
    std::span<const uint8_t> Written() const { return {m_Bytes.data(), Used()}; }

private:
    size_t Used() const { return m_pWindow ? static_cast<size_t>(m_pWindow - m_Bytes.data()) : 0; }

    std::vector<uint8_t>& m_Bytes;
};

using Platform::SpanSource;

// The most a savegame's blocks can hold after its head: every table of the world full
// (12000 objects and 1000 of each other kind), each record with its action queue
// given 4 KB, which is several times what the game writes; the overview and mission
// blocks are small. A body that unpacks to more is damaged.
constexpr size_t kMaxRecordBytes = 4096;
constexpr size_t kMaxSavegameBodyBytes = (12000 + 5 * 1000) * kMaxRecordBytes;
// A savegame is read whole: large reads from the file.
constexpr size_t kReadBuffer = size_t{1} << 18;

std::string BuildPath(const char* name, bool fullPath) {
    if (fullPath)
        return name;
    char path[2048];
    std::snprintf(path, sizeof path, "%s/savegames/%s", g_Config.GamePath, name);
    ReplaceExtension(path, sizeof path, ".ksg");
    return path;
}

// The 64-byte head, read alone so that an old or foreign file is told before anything
// else is unpacked; false when the file cannot be opened.
bool OpenSavegame(Platform::GzInput& in, const std::string& path, int32_t& version) {
    if (!in.Open(path, kReadBuffer))
        return false;
    uint8_t head[kSavegameHeaderSize] = {};
    version = in.Read(head, sizeof head) == static_cast<int64_t>(sizeof head) ? 0 : -1;
    if (version == 0)
        std::memcpy(&version, head, 4);
    return true;
}

// The rest of the (decompressed) file, so that it is checked before anything is given
// up; false on a damaged stream or a body beyond what a savegame can hold.
bool ReadBody(Platform::GzInput& in, size_t expected, std::vector<uint8_t>& bytes) {
    // Straight into the buffer, sized once by what the file says it holds, and
    // otherwise grown by doubling up to the limit.
    bytes.resize(std::clamp(expected + 1, size_t{1} << 16, kMaxSavegameBodyBytes));
    size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (bytes.size() >= kMaxSavegameBodyBytes) {
                uint8_t more = 0;
                if (in.Read(&more, 1) != 0)
                    return false;
                break;
            }
            bytes.resize(std::min(bytes.size() * 2, kMaxSavegameBodyBytes));
        }
        const int64_t n = in.Read(bytes.data() + used, bytes.size() - used);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
    }
    bytes.resize(used);
    return true;
}

// The unpacked size a gzip file gives in its last four bytes (that of a plain file is
// its length), less the head already read; only a hint for the buffer, never trusted.
size_t ExpectedBodySize(const std::string& path) {
    const int64_t length = Platform::GetFileSize(path);
    if (length < static_cast<int64_t>(kSavegameHeaderSize))
        return 0;
    uint32_t size = static_cast<uint32_t>(std::min<int64_t>(length, UINT32_MAX));
    if (std::FILE* f = std::fopen(Platform::ResolvePath(path).c_str(), "rb")) {
        uint8_t magic[2] = {};
        uint8_t tail[4] = {};
        if (std::fread(magic, 1, 2, f) == 2 && magic[0] == 0x1F && magic[1] == 0x8B &&
            std::fseek(f, -4, SEEK_END) == 0 && std::fread(tail, 1, 4, f) == 4)
            size = static_cast<uint32_t>(tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<uint32_t>(tail[3]) << 24);
        std::fclose(f);
    }
    // Deflate packs at most about 1032 bytes into one.
    const size_t bound = std::min(static_cast<size_t>(length) * 1032, kMaxSavegameBodyBytes + kSavegameHeaderSize);
    return std::min<size_t>(size, bound) - std::min<size_t>(size, kSavegameHeaderSize);
}

struct SHeader {
    int32_t iMission = 0;
    int32_t iTicks = 0;
    std::optional<std::string> description;
};

// The version in the 64-byte header.
int32_t ReadVersion(Platform::BinaryReader& in) {
    const int32_t version = in.I32();
    in.Skip(kSavegameHeaderSize - 4);
    return in.Ok() ? version : 0;
}

// Mission number, tick counter and description after the header; false when they are
// cut short or the description is longer than any the game writes.
bool ReadHeaderFields(Platform::BinaryReader& in, SHeader& header) {
    header.iMission = in.I32();
    header.iTicks = in.I32();
    const int32_t length = in.I32();
    if (in.Failed() || length < 0 || length > kMaxSaveDescription) {
        in.Fail();
        return false;
    }
    if (length > 0) {
        std::string text(static_cast<size_t>(length), '\0');
        if (!in.Bytes(text.data(), text.size()))
            return false;
        // The stored bytes end with the zero byte.
        text.resize(std::strlen(text.c_str()));
        header.description = text;
    }
    return in.Ok();
}

// The level named at the start of the game screen's block (its world block), checked
// before the running mission is given up: a plain name, and a file that exists
// unless it is the level already loaded.
bool CheckSavedLevel(Platform::BinaryReader& in) {
    in.Skip(64);
    std::string name;
    if (!in.CountedString(name, kMaxSavedLevelName + 1) || !IsSafeLevelName(name))
        return false;
    const std::string path = LevelPathOfName(name);
    CEnvironment* world = GetGameWorld();
    if (world && Platform::EqualsNoCase(world->m_sLevelPath, path))
        return true;
    return Platform::FileExists(path);
}

bool SaveGameScreen(Platform::BinaryWriter& out) {
    if (g_SavegameHooks.saveGameScreen)
        return g_SavegameHooks.saveGameScreen(out);
    CEnvironment* world = GetGameWorld();
    return world && world->SaveState(out);
}

bool LoadGameScreen(Platform::BinaryReader& in) {
    if (g_SavegameHooks.loadGameScreen)
        return g_SavegameHooks.loadGameScreen(in);
    CEnvironment* world = GetGameWorld();
    return world && world->LoadState(in);
}

// Keeps the current screen and puts it back.
class ScreenScope {
public:
    ScreenScope() : m_pOld(g_pCurrentLocation) {}
    ~ScreenScope() { g_pCurrentLocation = m_pOld; }
    ScreenScope(const ScreenScope&) = delete;
    ScreenScope& operator=(const ScreenScope&) = delete;

private:
    CLocation* m_pOld;
};

// When the running game cannot be put back either: nothing half-read stays running.
void AbandonLoad(const std::string& path) {
    if (CBaseMission* left = g_pCurrentMission) {
        g_pCurrentMission = nullptr;
        delete left;
    }
    if (CEnvironment* world = GetGameWorld())
        world->Clear(true);
    ShowWarning(0, "Damaged savegame file %s.", path.c_str());
}

} // namespace

int32_t GetCampaignIndex(int32_t missionNumber) {
    for (int32_t i = 0; i < kSaveRows; ++i)
        if (kCampaignOrder[i] == missionNumber)
            return i;
    return -1;
}

std::string GetSlotPath(int32_t row, int32_t slot) {
    char name[16];
    std::snprintf(name, sizeof name, "%02i%i.ksg", row, slot);
    return std::string(g_Config.GamePath) + "/savegames/" + name;
}

// ---- saving ----

namespace {

// Everything a savegame holds after its header; a snapshot writes a black thumbnail.
bool WriteSavegame(Platform::BinaryWriter& out, CBaseMission* mission, const char* description, bool thumbnail) {
    out.I32(kSavegameVersion);
    out.Zeros(kSavegameHeaderSize - 4);
    out.I32(mission->m_iMissionNumber);
    out.I32(mission->m_iTicks);
    if (description) {
        std::string text(description);
        text.resize(std::min(text.size(), static_cast<size_t>(kMaxSaveDescription - 1)));
        out.CountedString(text);
    } else {
        out.I32(0);
    }
    if (thumbnail)
        WriteSaveThumbnail(out);
    else
        out.Zeros(kThumbnailBytes);
    bool ok = SaveGameScreen(out);
    ok = ok && (!g_SavegameHooks.saveOverview || g_SavegameHooks.saveOverview(out));
    ok = ok && (!g_SavegameHooks.saveMission || g_SavegameHooks.saveMission(mission, out));
    return ok && !out.Failed();
}

} // namespace

bool SaveGame(const char* name, bool fullPath, const char* description) {
    CBaseMission* mission = g_pCurrentMission;
    if (!mission || !name || (!g_pLocGame && !g_SavegameHooks.saveGameScreen && !GetGameWorld()))
        return false;
    const std::string path = BuildPath(name, fullPath);
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos)
        Platform::MakeDirectories(path.substr(0, slash));
    // Compressed by the quick encoder: savegames are kept compressed, and a full world is
    // megabytes of mostly empty records, where zlib's fastest level takes several times as
    // long for a somewhat smaller file. Deflated while its records are written.
    Platform::GzOutputAside file;
    if (!file.Open(path, true, Platform::GzOutput::kQuick)) {
        ShowWarning(0, "Cannot write savegame file %s.", path.c_str());
        return false;
    }
    Platform::BinaryWriter out(file);
    if (!WriteSavegame(out, mission, description, true)) {
        file.Abort();
        ShowWarning(0, "Savegame file %s was not written; the old one is kept.", path.c_str());
        return false;
    }
    if (!out.Close()) {
        ShowWarning(0, "Savegame file %s was not written; the old one is kept.", path.c_str());
        return false;
    }
    return true;
}

// ---- loading ----

namespace {
ESavegameFailure g_eLastLoadFailure = ESavegameFailure::None;
bool LoadFailed(ESavegameFailure why) {
    g_eLastLoadFailure = why;
    return false;
}
} // namespace

ESavegameFailure GetLastSavegameFailure() { return g_eLastLoadFailure; }

namespace {

// The blocks after the thumbnail into a new mission, which becomes current in place of
// the running one; false when a block fails.
bool ReadBlocks(Platform::BinaryReader& in, CBaseMission* mission, int32_t number) {
    if (CBaseMission* old = g_pCurrentMission) {
        if (g_SavegameHooks.stopMission)
            g_SavegameHooks.stopMission(old);
        g_pCurrentMission = nullptr;
        delete old;
    }
    g_pCurrentMission = mission;
    bool ok = LoadGameScreen(in);
    ok = ok && (!g_SavegameHooks.loadOverview || g_SavegameHooks.loadOverview(in));
    if (ok && g_SavegameHooks.loadBase)
        g_SavegameHooks.loadBase(number);
    if (ok && g_SavegameHooks.forgetMissionControlState)
        g_SavegameHooks.forgetMissionControlState();
    // The mission finds its objects in the game world, whichever screen's world the load
    // was asked from (the main menu's panel has its own).
    CCurrentWorldScope world(GetGameWorld());
    if (ok) {
        mission->m_bTutorial = 0;
        ok = !g_SavegameHooks.prepareMission || g_SavegameHooks.prepareMission(mission);
    }
    ok = ok && (!g_SavegameHooks.loadMission || g_SavegameHooks.loadMission(mission, in));
    return ok && !in.Failed();
}

// The running game as a savegame in memory, so a load that fails late can put it back;
// empty when there is none or it cannot be written.
std::span<const uint8_t> SnapshotRunningGame() {
    CBaseMission* mission = g_pCurrentMission;
    if (!mission)
        return {};
    BufferSink sink(SnapshotBuffer());
    Platform::BinaryWriter out(sink);
    if (!WriteSavegame(out, mission, nullptr, false))
        return {};
    return sink.Written();
}

// Puts the snapshot back as the running game; false when that fails too.
bool RestoreSnapshot(std::span<const uint8_t> bytes) {
    if (bytes.empty() || !g_SavegameHooks.createMission)
        return false;
    SpanSource source(bytes.data(), bytes.size());
    Platform::BinaryReader in(source);
    SHeader header;
    if (ReadVersion(in) != kSavegameVersion || !ReadHeaderFields(in, header) || !in.Skip(kThumbnailBytes))
        return false;
    CBaseMission* mission = g_SavegameHooks.createMission(header.iMission);
    if (!mission)
        return false;
    g_iSavedTicks = header.iTicks;
    if (ReadBlocks(in, mission, header.iMission)) {
        if (g_SavegameHooks.missionLoaded)
            g_SavegameHooks.missionLoaded();
        return true;
    }
    if (g_pCurrentMission == mission)
        g_pCurrentMission = nullptr;
    delete mission;
    return false;
}

} // namespace

bool LoadGame(const char* name, bool fullPath) {
    g_eLastLoadFailure = ESavegameFailure::None;
    if (!name)
        return LoadFailed(ESavegameFailure::Unreadable);
    const std::string path = BuildPath(name, fullPath);
    Platform::GzInput file;
    int32_t version = 0;
    if (!OpenSavegame(file, path, version))
        return LoadFailed(ESavegameFailure::Unreadable);
    if (version != kSavegameVersion) {
        ShowWarning(0, "Obsolete savegame file %s.", path.c_str());
        return LoadFailed(ESavegameFailure::Obsolete);
    }
    // What can be checked before the running mission is given up. A block can only be
    // checked by reading it into the world, so the running game is kept in memory to be
    // put back when one fails; that is done while a thread of its own unpacks the file.
    const TrimBuffers trim;
    std::vector<uint8_t>& bytes = BodyBuffer();
    const size_t expected = ExpectedBodySize(path);
    bool intact = false;
    std::thread unpack([&file, expected, &bytes, &intact] { intact = ReadBody(file, expected, bytes); });
    std::span<const uint8_t> snapshot;
    {
        ScreenScope screen;
        if (g_pLocGame)
            g_pCurrentLocation = g_pLocGame;
        snapshot = SnapshotRunningGame();
    }
    unpack.join();
    file.Close();
    SpanSource source(bytes.data(), bytes.size());
    Platform::BinaryReader in(source);
    SHeader header;
    intact = intact && ReadHeaderFields(in, header) && in.Skip(kThumbnailBytes);
    if (intact) {
        const size_t blocks = static_cast<size_t>(in.Position());
        SpanSource rest(bytes.data() + blocks, bytes.size() - blocks);
        Platform::BinaryReader peek(rest);
        intact = CheckSavedLevel(peek);
    }
    if (!intact) {
        ShowWarning(0, "Damaged savegame file %s.", path.c_str());
        return LoadFailed(ESavegameFailure::Damaged);
    }
    CBaseMission* mission = g_SavegameHooks.createMission ? g_SavegameHooks.createMission(header.iMission) : nullptr;
    if (!mission) {
        ReportFailure("Savegame file %s holds mission %d, which this game does not have.", path.c_str(),
                      static_cast<int>(header.iMission));
        return LoadFailed(ESavegameFailure::UnknownMission);
    }

    bool abandoned = false;
    {
        ScreenScope screen;
        if (g_pLocGame)
            g_pCurrentLocation = g_pLocGame;
        ShowLoadingPicture();
        g_iSavedTicks = header.iTicks;
        if (ReadBlocks(in, mission, header.iMission)) {
            if (g_SavegameHooks.missionLoaded)
                g_SavegameHooks.missionLoaded();
            return true;
        }
        if (g_pCurrentMission == mission)
            g_pCurrentMission = nullptr;
        delete mission;
        if (RestoreSnapshot(snapshot)) {
            ShowWarning(0, "Damaged savegame file %s; the running game goes on.", path.c_str());
        } else {
            AbandonLoad(path);
            abandoned = true;
        }
    }
    // Once the old screen is back, so that the screen the hook switches to stays.
    if (abandoned && g_SavegameHooks.loadFailed)
        g_SavegameHooks.loadFailed();
    return LoadFailed(ESavegameFailure::Damaged);
}

// ---- thumbnail ----

void ResampleImage(int bpp, int sw, int sh, const uint8_t* src, int tw, int th, uint8_t* dst) {
    if (bpp <= 0 || sw <= 0 || sh <= 0 || tw <= 0 || th <= 0 || !src || !dst)
        return;
    const float sx = tw < 2 ? static_cast<float>(sw - 1) : static_cast<float>(sw - 1) / static_cast<float>(tw - 1);
    const float sy = th < 2 ? static_cast<float>(sh - 1) : static_cast<float>(sh - 1) / static_cast<float>(th - 1);
    auto at = [&](int x, int y, int c) {
        return static_cast<float>(
            src[(static_cast<size_t>(y) * static_cast<size_t>(sw) + static_cast<size_t>(x)) * static_cast<size_t>(bpp) +
                static_cast<size_t>(c)]);
    };
    const bool enlarge = sx < 1.0f && sy < 1.0f;
    for (int i = 0; i < th; ++i) {
        for (int j = 0; j < tw; ++j) {
            uint8_t* out = dst + (static_cast<size_t>(i) * static_cast<size_t>(tw) + static_cast<size_t>(j)) *
                                     static_cast<size_t>(bpp);
            const float x = static_cast<float>(j) * sx, y = static_cast<float>(i) * sy;
            int x0 = std::min(static_cast<int>(x), sw - 1), y0 = std::min(static_cast<int>(y), sh - 1);
            const int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
            for (int c = 0; c < bpp; ++c) {
                float v;
                if (enlarge) {
                    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
                    const float top = at(x0, y0, c) + (at(x1, y0, c) - at(x0, y0, c)) * fx;
                    const float bottom = at(x0, y1, c) + (at(x1, y1, c) - at(x0, y1, c)) * fx;
                    v = top + (bottom - top) * fy;
                } else {
                    v = (at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c)) / 4.0f;
                }
                out[c] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
}

std::vector<uint32_t> CaptureSaveThumbnail() {
    std::vector<uint32_t> thumb(static_cast<size_t>(kThumbnailWidth) * kThumbnailHeight, 0xFF000000u);
    Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    if (!dev)
        return thumb;
    if (g_Direct3d.BeginFrame()) {
        ScreenScope screen;
        if (g_pLocGame)
            g_pCurrentLocation = g_pLocGame;
        dev->Clear(true, true, 0xFF000000u, 0.0f);
        if (g_DrawScreenForCapture)
            g_DrawScreenForCapture();
        dev->EndScene();
    }
    std::vector<uint8_t> screen;
    int pitch = 0;
    Platform::PixelFormat format;
    if (!dev->ReadBackBuffer(screen, pitch, format))
        return thumb;
    const int w = dev->Settings().width, h = dev->Settings().height;
    const int bpp = Platform::BytesPerPixel(format);
    if (w <= 0 || h <= 0 || pitch < w * bpp || screen.size() < static_cast<size_t>(pitch) * static_cast<size_t>(h))
        return thumb;
    std::vector<uint32_t> argb(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = screen.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int x = 0; x < w; ++x) {
            uint32_t p;
            if (bpp == 4) {
                std::memcpy(&p, row + x * 4, 4);
                p |= 0xFF000000u;
            } else {
                uint16_t v;
                std::memcpy(&v, row + x * 2, 2);
                const uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
                p = 0xFF000000u | (r << 19) | (g << 10) | (b << 3);
            }
            argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = p;
        }
    }
    ResampleImage(4, w, h, reinterpret_cast<const uint8_t*>(argb.data()), kThumbnailWidth, kThumbnailHeight,
                  reinterpret_cast<uint8_t*>(thumb.data()));
    for (uint32_t& p : thumb)
        p |= 0xFF000000u;
    return thumb;
}

void WriteSaveThumbnail(Platform::BinaryWriter& out) {
    for (uint32_t p : CaptureSaveThumbnail())
        out.U32(p);
}

bool ReadSaveThumbnailPixels(const std::string& path, std::vector<uint32_t>& pixels) {
    std::unique_ptr<Platform::BinaryReader> in = Platform::BinaryReader::OpenFile(path);
    if (!in)
        return false;
    SHeader header;
    if (ReadVersion(*in), !ReadHeaderFields(*in, header))
        return false;
    pixels.assign(static_cast<size_t>(kThumbnailWidth) * kThumbnailHeight, 0);
    for (uint32_t& p : pixels)
        p = in->U32();
    return in->Ok();
}

std::unique_ptr<CBlock> ReadSaveThumbnail(const std::string& path) {
    std::vector<uint32_t> pixels;
    if (!ReadSaveThumbnailPixels(path, pixels))
        return nullptr;
    auto picture = std::make_unique<CBlock>(1);
    if (!picture->CreateFrameFromBuffer(0, kThumbnailWidth, kThumbnailHeight, false, pixels.data()))
        return nullptr;
    return picture;
}

// ---- slot table ----

void CSaveSlot::ReadHeader(const std::string& path) {
    m_pDescription.reset();
    m_pThumbnail.reset();
    m_iMission = 0;
    m_bValid = 0;
    m_pPath = path;
    std::unique_ptr<Platform::BinaryReader> in = Platform::BinaryReader::OpenFile(path);
    if (!in)
        return;
    m_bValid = 1;
    // The version is not compared here: the load panel lists every file, and loading
    // it tells an old one.
    in->Skip(kSavegameHeaderSize);
    m_iMission = in->I32();
    in->I32();
    const int32_t length = in->I32();
    if (in->Failed() || length <= 0 || length > kMaxSaveDescription)
        return;
    std::string text(static_cast<size_t>(length), '\0');
    if (in->Bytes(text.data(), text.size())) {
        text.resize(std::strlen(text.c_str()));
        m_pDescription = text;
    }
}

void CSaveSlot::SetDescription(const char* text) {
    if (text)
        m_pDescription = std::string(text);
    else
        m_pDescription.reset();
}

CSaveSlotTable::CSaveSlotTable() : m_pSlots(static_cast<size_t>(kSaveRows * kSaveSlotsPerRow)) {}
CSaveSlotTable::~CSaveSlotTable() = default;

void CSaveSlotTable::Scan() {
    for (int32_t& count : m_aiRowCounts)
        count = 0;
    for (int32_t row = 0; row < kSaveRows; ++row) {
        for (int32_t slot = 0; slot < kSaveSlotsPerRow; ++slot) {
            const std::string path = GetSlotPath(row, slot);
            // What a save that never ended left beside its slot.
            if (Platform::FileExists(path + ".tmp"))
                Platform::RemoveFile(path + ".tmp");
            if (!Platform::FileExists(path))
                continue;
            At(row, slot).ReadHeader(path);
            ++m_aiRowCounts[row];
        }
    }
}
