#pragma once
#include "Base/Block.h"
#include "World/CampaignOrder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform
class CBaseMission;

// The tick counter of the savegame being (or last) loaded: the time base of the cars'
// and emitters' records while the blocks are read.
extern int32_t g_iSavedTicks;

// The savegame layout.
constexpr int32_t kSavegameVersion = 9;
constexpr size_t kSavegameHeaderSize = 64;
constexpr int32_t kThumbnailWidth = 79;
constexpr int32_t kThumbnailHeight = 57;
constexpr size_t kThumbnailBytes = static_cast<size_t>(kThumbnailWidth) * kThumbnailHeight * 4;
// Longest description kept, its zero byte included; the save panel's names are far
// shorter, and a header naming more is damaged.
constexpr int32_t kMaxSaveDescription = 256;
constexpr int32_t kSaveRows = kCampaignLength;
constexpr int32_t kSaveSlotsPerRow = 6;

// The savegame rows are the places of the campaign order.

// "<game path>/savegames/%02i%i.ksg" of a row and slot.
std::string GetSlotPath(int32_t row, int32_t slot);

// Draws the current screen dimmed with "data/loadsave/loading" over it and presents
// the frame; nothing without a graphics device.
void ShowLoadingPicture();

// What the savegame writer and reader ask of the screens and the missions. Each entry
// is set by its owner and may be empty while that does not exist.
struct SSavegameHooks {
    // The game screen's block, which begins with its world's block. While empty, the
    // block is the game world's block alone.
    std::function<bool(Platform::BinaryWriter&)> saveGameScreen;
    std::function<bool(Platform::BinaryReader&)> loadGameScreen;
    // The overview screen's block; nothing is written or read while empty.
    std::function<bool(Platform::BinaryWriter&)> saveOverview;
    std::function<bool(Platform::BinaryReader&)> loadOverview;
    // The base screen loads its base for the mission number.
    std::function<void(int32_t missionNumber)> loadBase;
    // Mission control forgets its loaded state before the mission's block is read, and
    // takes the loaded mission (its page 3) afterwards.
    std::function<void()> forgetMissionControlState;
    std::function<void()> missionLoaded;
    // A savegame failed after the running mission was given up: no mission is
    // current and the game world is empty. Called once the screen current before the
    // load is back; the start-up sets it to go to the main menu.
    std::function<void()> loadFailed;

    // The mission factory: the mission of a number, or null.
    std::function<CBaseMission*(int32_t number)> createMission;
    // CBaseMission::Stop before the old mission is deleted.
    std::function<void(CBaseMission* mission)> stopMission;
    // The loaded mission's set-up: counters reset, tutorial and started flags
    // cleared, the title "dummy mission" when it has none, then its Setup.
    std::function<bool(CBaseMission* mission)> prepareMission;
    // The mission's own block; nothing is written or read while empty.
    std::function<bool(CBaseMission* mission, Platform::BinaryWriter&)> saveMission;
    std::function<bool(CBaseMission* mission, Platform::BinaryReader&)> loadMission;
};
extern SSavegameHooks g_SavegameHooks;

// Writes the current mission's savegame, to "<game path>/savegames/<name>" with the
// extension ".ksg" or, with fullPath, to name itself. The file is written beside the
// old one and replaces it only when every block was written, so a failed save keeps
// the old savegame (and says so). description may be null.
bool SaveGame(const char* name, bool fullPath, const char* description);
// Reads a savegame and makes its mission current. Everything that can be checked
// (version, header, the level named) is checked before the running mission is given
// up; a failure after that leaves no mission and an empty game world.
bool LoadGame(const char* name, bool fullPath);
// Why the last LoadGame answered false (None after one that worked).
enum class ESavegameFailure { None, Unreadable, Obsolete, Damaged, UnknownMission };
ESavegameFailure GetLastSavegameFailure();

// The 79 x 57 pixels of the screen as a thumbnail (0xAARRGGBB, alpha 255): the game
// screen drawn into the back buffer and sampled; black without a device.
std::vector<uint32_t> CaptureSaveThumbnail();
// Writes CaptureSaveThumbnail's 18012 bytes.
void WriteSaveThumbnail(Platform::BinaryWriter& out);
// The thumbnail of a savegame file (pixels, or as a one-frame picture); empty or
// null when the file cannot be read.
bool ReadSaveThumbnailPixels(const std::string& path, std::vector<uint32_t>& pixels);
std::unique_ptr<CBlock> ReadSaveThumbnail(const std::string& path);
// Resamples an image whose pixels are bytesPerPixel independent byte channels: a
// bilinear blend when enlarging in both axes, otherwise the mean of 2 x 2 source
// pixels around each sample point.
void ResampleImage(int bytesPerPixel, int srcWidth, int srcHeight, const uint8_t* src, int dstWidth, int dstHeight,
                   uint8_t* dst);

// One savegame slot as the load and save panels show it.
class CSaveSlot {
public:
    // Reads the mission number and description of a savegame file; a file that
    // cannot be opened leaves the slot invalid with its path kept.
    void ReadHeader(const std::string& path);
    // A null text clears the description.
    void SetDescription(const char* text);

    int32_t m_iMission = 0;
    std::string m_pPath;
    std::optional<std::string> m_pDescription;
    std::unique_ptr<CBlock> m_pThumbnail;
    uint8_t m_bValid = 0;
};

// The 25 rows of 6 slots, one row per place of the campaign order.
class CSaveSlotTable {
public:
    CSaveSlotTable();
    ~CSaveSlotTable();
    CSaveSlotTable(const CSaveSlotTable&) = delete;
    CSaveSlotTable& operator=(const CSaveSlotTable&) = delete;

    // Fills the table from the savegame folder.
    void Scan();
    CSaveSlot& At(int32_t row, int32_t slot) { return m_pSlots[static_cast<size_t>(row * kSaveSlotsPerRow + slot)]; }

    std::vector<CSaveSlot> m_pSlots;
    int32_t m_aiRowCounts[kSaveRows] = {};
};
