// The base mission: life cycle, tick, times, texts, money and look-ups. The savegame
// block and the handles are in BaseMissionSave.cpp.
#include "Mission/BaseMission.h"

#include "Base/BitmapFont.h"
#include "Base/Config.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionScreens.h"
#include "Shell/Shell.h"
#include "Sound/CDAudio.h"
#include "Sound/SoundManager.h"
#include "Ui/Location.h"
#include "Units/Car/Car.h"
#include "World/BaseObject.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/TypeHolder.h"

#include <cstdio>

// The code below tests each hook before it calls it, so an unset one is skipped.
SMissionScreenHooks g_MissionScreens;

namespace {

constexpr const char* kSource = "src/Mission/BaseMission";
// Length handed to the loading bar; Start itself advances it by only two of these steps.
constexpr int32_t kLoadSteps = 24;
constexpr int32_t kPageGame = 3;
constexpr int32_t kPageBriefing = 4;
// Places 0 to 3 of the campaign get the start hint.
constexpr int32_t kLastHintPlace = 3;
constexpr const char* kStartHint = "Drücken Sie die Leertaste und gehen Sie dann in die Basis, um die "
                                   "Einsatzkräfte zum Unfallort zu beordern!";

void ClearMissionFlags() {
    if (g_MissionScreens.clearMissionFlags)
        g_MissionScreens.clearMissionFlags();
}

// Run by both constructor and destructor, so looping samples do not carry over from one mission to
// the next.
void StopOwnerlessLoops() {
    if (g_pSoundManager)
        g_pSoundManager->StopLoopingSamples();
}

// The game screen is current (and its world the current world) for the scope; the
// old screen and world come back at its end unless Keep was called.
class GameScreenScope {
public:
    // The old screen and world are captured in the initialisers, before Enter replaces them.
    GameScreenScope() : m_pScreen(g_pCurrentLocation), m_pWorld(GetCurrentWorld()) { Enter(); }
    ~GameScreenScope() { Restore(); }
    GameScreenScope(const GameScreenScope&) = delete;
    GameScreenScope& operator=(const GameScreenScope&) = delete;

    // A missing game screen or game world leaves the current one in place.
    static void Enter() {
        if (g_pLocGame)
            g_pCurrentLocation = g_pLocGame;
        if (CEnvironment* world = GetGameWorld())
            SetCurrentWorld(world);
    }
    // Works once: Start calls it early, and the destructor's later call must not undo a screen
    // change made in between.
    void Restore() {
        if (m_bRestored)
            return;
        m_bRestored = true;
        g_pCurrentLocation = m_pScreen;
        SetCurrentWorld(m_pWorld);
    }
    // After an end the mission-end screen stays current: the old screen comes back
    // only while the game screen is still the current one.
    void RestoreIfStillGame() {
        // If the screen has changed, marking the scope as restored stops the destructor from
        // bringing the old one back.
        if (g_pCurrentLocation == g_pLocGame)
            Restore();
        else
            m_bRestored = true;
    }
    CLocation* Remembered() const { return m_pScreen; }

private:
    CLocation* m_pScreen;
    CEnvironment* m_pWorld;
    bool m_bRestored = false;
};

// One step of the level-loading bar.
void StepProgress() { StepLoadingBar(); }

// Slots below the high-water mark can be empty or hold something other than a CCar; the cast gives
// null for both and the loop moves on.
bool AnyPlayerCar(CEnvironment* world) {
    if (!world)
        return false;
    CObjectTable<CBaseObject>& cars = world->Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i)
        if (auto* car = dynamic_cast<CCar*>(cars.At(i)); car && car->m_iMode == 2)
            return true;
    return false;
}

// Multiplies in 64 bits before dividing, so ticks shorter than a second are not lost. With a tick
// length of 50, 73300 ticks give 3665 seconds: 1 hour, 1 minute, 5 seconds.
void SplitTicks(int64_t ticks, int32_t* hours, int32_t* minutes, int32_t* seconds) {
    const int64_t totalSeconds = ticks * g_iTickLength / 1000;
    const int64_t h = totalSeconds / 3600;
    const int64_t m = (totalSeconds - h * 3600) / 60;
    const int64_t s = totalSeconds - h * 3600 - m * 60;
    if (hours)
        *hours = static_cast<int32_t>(h);
    if (minutes)
        *minutes = static_cast<int32_t>(m);
    if (seconds)
        *seconds = static_cast<int32_t>(s);
}

// The file name of a path without its folder and extension.
std::string BaseName(const std::string& path) {
    // Accepts both slash kinds. The folder goes first, so a dot in a folder name cannot be taken
    // for the extension: "level/mission01.klf" becomes "mission01.klf", then "mission01".
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

} // namespace

bool SObjectHandle::IsValid() const { return IsHandleValid(slot, id); }

// The slot is checked again on each call and read only when valid, so callers should not keep the
// pointer in place of the handle.
CBaseObject* SObjectHandle::Object() const { return IsValid() ? *slot : nullptr; }

bool IsTutorialRunning() { return g_pCurrentMission && g_pCurrentMission->m_bTutorial; }

// ---- construction ----

CBaseMission::CBaseMission() {
    StopOwnerlessLoops();
    ClearMissionFlags();
}

CBaseMission::~CBaseMission() {
    StopOwnerlessLoops();
    ClearMissionFlags();
}

// Setup runs last, after money was taken from the old budget. A budget that Setup assigns reaches
// m_iMoney when Start copies it again.
bool CBaseMission::Reset() {
    ClearMissionFlags();
    ResetCounters();
    m_bTutorial = 0;
    m_bStarted = 0;
    return Setup();
}

CBaseMission& CBaseMission::ResetCounters() {
    m_iMoney = m_iBudget;
    m_iUnitsSent = 0;
    // Assigns only the inherited counter part; title, level, budget and the other mission members
    // keep their values.
    static_cast<CMissionCounters&>(*this) = CMissionCounters();
    return *this;
}

// ---- start ----

bool CBaseMission::Start() {
    // 1-2
    const int32_t masterVolume = g_pSoundManager ? g_pSoundManager->m_iMasterVolume : 0;
    if (g_pSoundManager)
        g_pSoundManager->SetMasterVolume(0);
    ClearMissionFlags();
    if (g_MissionScreens.hideMiniMap)
        g_MissionScreens.hideMiniMap();
    // 3-5
    OnBeforeLoad();
    // Cleared after OnBeforeLoad, so a result forced in that hook is dropped, while one forced in
    // OnAfterLoad or Init survives until the first Tick.
    m_bFinished = 0;
    m_bReserved = 0;
    m_iForcedResult = -1;
    PumpMessages();
    // 6
    if (g_MissionScreens.prepareGameScreen)
        g_MissionScreens.prepareGameScreen();
    // 7
    char text[512];
    const char* shown = GetTitle() ? GetTitle() : GetLevelName();
    std::snprintf(text, sizeof text, "%s \"%s\"", "Lade", shown ? shown : "");
    if (!g_bLoadingInGame && g_pLocMainLoading)
        g_pLocMainLoading->Activate();
    SetLoadingText(text, g_pFontMisc2, kLoadSteps);
    // 8-9
    GameScreenScope screen;
    if (g_MissionScreens.clearSelection)
        g_MissionScreens.clearSelection();
    CEnvironment* world = GetGameWorld();
    if (world)
        world->Clear(true);
    // 10-13
    const std::string levelPath = std::string("level/") + (GetLevelName() ? GetLevelName() : "") + ".klf";
    const int32_t place = GetCampaignIndex(m_iMissionNumber);
    if (g_pTypeHolder) {
        // The order matters: flags are reset, the types of the level and then of the base are
        // loaded, and only then are unneeded ones purged. Purging earlier would judge types before
        // the base had asked for its own.
        g_pTypeHolder->ResetUsedFlags();
        g_pTypeHolder->LoadLevelTypes(levelPath, false, -1);
        const std::string base =
            g_MissionScreens.baseLevelName ? g_MissionScreens.baseLevelName(m_iMissionNumber) : std::string();
        if (!base.empty())
            g_pTypeHolder->LoadLevelTypes(base, true, place + 1);
        g_pTypeHolder->PurgeUnneededTypes();
    }
    // 14
    if (!world || !world->LoadLevel(levelPath, -1)) {
        ReportError(kSource, 105, 0, "Error loading level file \"%s\"", levelPath.c_str());
        if (g_pSoundManager)
            g_pSoundManager->SetMasterVolume(masterVolume);
        return false;
    }
    // 15-16
    if (g_MissionScreens.loadMapPicture) {
        // For "level/mission01.klf" this gives "level/mission01_map".
        const std::string map = "level/" + BaseName(levelPath) + "_map";
        g_MissionScreens.loadMapPicture(map.c_str());
    }
    // Must come before ChooseFirstScreen; otherwise the scope's end would overwrite the screen
    // chosen there.
    screen.Restore();
    // 17-19
    if (g_MissionScreens.clearOverviewEntries)
        g_MissionScreens.clearOverviewEntries();
    if (g_MissionScreens.loadBase)
        g_MissionScreens.loadBase(m_iMissionNumber);
    StepProgress();
    OnAfterLoad();
    StepProgress();
    // Copied after OnAfterLoad, so a budget changed by Setup or by either load hook still counts
    // as start money.
    m_iMoney = m_iBudget;
    // 20
    ChooseFirstScreen();
    // 21
    m_bStartHintDone = place > kLastHintPlace ? 1 : 0;
    // 22-23
    {
        // Init's look-ups search the current world, so the game world has to be current here. The
        // screen picked by ChooseFirstScreen returns when the block ends.
        GameScreenScope game;
        if (g_MissionScreens.clearMessages)
            g_MissionScreens.clearMessages();
        if (!Init()) {
            if (g_pSoundManager)
                g_pSoundManager->SetMasterVolume(masterVolume);
            return false;
        }
    }
    // 24-26
    if (m_iCDTrack >= 2 && g_pCDAudio)
        g_pCDAudio->PlayTrack(m_iCDTrack, false);
    if (!g_bLoadingInGame && g_pLocMainLoading)
        g_pLocMainLoading->Deactivate();
    if (g_MissionScreens.loadMissionTexts)
        g_MissionScreens.loadMissionTexts(m_iMissionNumber);
    // 27-28
    const int32_t cdVolume = m_bTutorial ? 128 : g_Config.CDVolume;
    const int32_t fxVolume = m_bTutorial ? 255 : g_Config.FXVolume;
    if (g_pCDAudio)
        g_pCDAudio->SetVolume(cdVolume);
    if (g_pSoundManager)
        g_pSoundManager->SetMasterVolume(fxVolume);
    // Set last, so Tick stays idle throughout loading. Start does not clear it on entry; Reset
    // does.
    m_bStarted = 1;
    return true;
}

// While loading in game the screen is left alone, but the page and the hold are still set.
void HoldMissionInControl(int32_t page) {
    if (!g_bLoadingInGame)
        SwitchScreen(g_pLocMissionControl);
    if (g_MissionScreens.setPage)
        g_MissionScreens.setPage(page);
    if (g_MissionScreens.setHoldMission)
        g_MissionScreens.setHoldMission(true);
}

void CBaseMission::ChooseFirstScreen() {
    // The tutorial and mission 13 skip the briefing and begin on the game screen without a hold.
    const bool onGameScreen = m_bTutorial || m_iMissionNumber == 13;
    if (onGameScreen) {
        SwitchScreen(g_pLocGame);
        if (!m_bTutorial && g_MissionScreens.clearInputSeen)
            g_MissionScreens.clearInputSeen();
        if (g_MissionScreens.setPage)
            g_MissionScreens.setPage(kPageGame);
        if (g_MissionScreens.setHoldMission)
            g_MissionScreens.setHoldMission(false);
        if (g_MissionScreens.setMissionEntered)
            g_MissionScreens.setMissionEntered(true);
        return;
    }
    HoldMissionInControl(kPageBriefing);
    ClearMissionFlags();
}

// ---- tick ----

bool CBaseMission::Tick() {
    // 1-2
    if (m_bFinished || !m_bStarted)
        return true;
    GameScreenScope screen;
    // 3-4
    if (++m_iTicks >= kTicksPerDay)
        m_iTicks = 0;
    // At 0 the countdown is skipped, so a count of 1 drops to 0, calls OnTimeOut and does not fire
    // again. A result forced in that hook is seen further down in the same tick.
    if (m_bCountdownOn && m_iCountdown != 0) {
        if (--m_iCountdown <= 0)
            OnTimeOut();
    }
    // 5
    if (m_iTicks == kStartHintTick && !m_bStartHintDone) {
        // Units already listed in the overview or any player car on the map make the hint
        // pointless.
        const bool sent = (g_MissionScreens.overviewEntries && g_MissionScreens.overviewEntries() > 0) ||
                          AnyPlayerCar(GetGameWorld());
        m_bStartHintDone = 1;
        if (!sent && g_pHelpSys)
            g_pHelpSys->ShowHint(kStartHint, 10000, 1);
    }
    // 6-8
    if (IsFailed() || m_iForcedResult == 2) {
        // Set before the end hook runs, so later ticks return early and the result is reported
        // once.
        m_bFinished = 1;
        const char* why = GetFailureText();
        Log(0, "Mission %d lost: %s", m_iMissionNumber, why ? why : "");
        if (g_MissionScreens.endMission)
            g_MissionScreens.endMission(false);
    } else if (IsAccomplished() || m_iForcedResult == 1) {
        m_bFinished = 1;
        Log(0, "Mission %d accomplished", m_iMissionNumber);
        if (g_MissionScreens.endMission)
            g_MissionScreens.endMission(true);
    } else if (!Update()) {
        screen.RestoreIfStillGame();
        return false;
    }
    // 9
    screen.RestoreIfStillGame();
    return true;
}

void CBaseMission::Stop(int32_t flag) {
    // A current track of -1 means nothing is playing, so a second Stop leaves the disc audio
    // alone.
    if (g_pCDAudio && g_pCDAudio->m_iCurrentTrack != -1) {
        g_pCDAudio->Stop();
        g_pCDAudio->m_iCurrentTrack = -1;
    }
    if (g_MissionScreens.resetGameScreen)
        g_MissionScreens.resetGameScreen(flag);
    if (g_MissionScreens.unloadBase)
        g_MissionScreens.unloadBase();
}

// ---- time ----

void CBaseMission::GetPlayTime(int32_t* hours, int32_t* minutes, int32_t* seconds) const {
    // Falls back to this object's own ticks when no mission is current.
    const CBaseMission* current = g_pCurrentMission ? g_pCurrentMission : this;
    SplitTicks(current->m_iTicks, hours, minutes, seconds);
}

void CBaseMission::GetCountdownTime(int32_t* hours, int32_t* minutes, int32_t* seconds) const {
    SplitTicks(m_iCountdown, hours, minutes, seconds);
}

// ---- texts ----

namespace {
// Null empties the field, which the getters report as null, unlike an empty text. The copy is
// built before the old text goes, so text may point into the field itself.
void Replace(std::optional<std::string>& field, const char* text) {
    if (text)
        field = std::string(text);
    else
        field.reset();
}
} // namespace

void CBaseMission::SetTitle(const char* text) { Replace(m_pTitle, text); }
void CBaseMission::SetLevelName(const char* text) { Replace(m_pLevelName, text); }
void CBaseMission::SetVideoName(const char* text) { Replace(m_pVideoName, text); }

void CBaseMission::SetDisplayName(CBaseObject* object, const char* text) {
    if (object)
        object->m_pText = text ? text : "";
}

// ---- money ----

bool CBaseMission::SpendMoney(int32_t price) {
    // Must precede the price check, since the unlimited marker -1 is below any valid price.
    if (HasUnlimitedMoney())
        return true;
    // A negative price would add money. With 500 left, a price of 500 leaves 0 and 501 is refused,
    // so spending cannot reach the unlimited marker -1.
    if (price < 0 || price > m_iMoney)
        return false;
    m_iMoney -= price;
    return true;
}

void CBaseMission::RefundMoney(int32_t price) {
    if (HasUnlimitedMoney() || price <= 0)
        return;
    // Tests the remaining room instead of the sum, which could overflow. With 2147483600 in hand
    // the room is 47, so a refund of 50 stops at INT32_MAX.
    m_iMoney = price > INT32_MAX - m_iMoney ? INT32_MAX : m_iMoney + price;
}

// ---- look-ups ----

namespace {
// Keeps the slot even when it is empty; the result and the id of -1 tell the caller that nothing
// was found.
bool Store(CBaseObject** found, CBaseObject**& slot, int32_t& id) {
    slot = found;
    id = -1;
    if (!found || !*found)
        return false;
    id = (*found)->m_iId;
    return true;
}

// Shared by the four look-ups, which differ only in the find they pass. The handle is cleared
// first, so a missing world or null name cannot leave an old reference in it.
template <class Find> bool Look(const char* name, SObjectHandle& out, Find find) {
    out.id = -1;
    out.slot = nullptr;
    CEnvironment* world = GetCurrentWorld();
    if (!world || !name)
        return false;
    return Store(find(*world, name), out.slot, out.id);
}
} // namespace

bool CBaseMission::FindObject(const char* name, SObjectHandle& out) {
    return Look(name, out, [](CEnvironment& w, const char* n) { return w.FindObject(n); });
}
bool CBaseMission::FindHouse(const char* name, SObjectHandle& out) {
    return Look(name, out, [](CEnvironment& w, const char* n) { return w.FindHouse(n); });
}
bool CBaseMission::FindPerson(const char* name, SObjectHandle& out) {
    return Look(name, out, [](CEnvironment& w, const char* n) { return w.FindPerson(n); });
}
bool CBaseMission::FindCar(const char* name, SObjectHandle& out) {
    return Look(name, out, [](CEnvironment& w, const char* n) { return w.FindCar(n); });
}

// Both outputs are written even on failure, replacing what the caller had in them.
bool CBaseMission::FindObjectSlot(const char* name, int32_t& id, CBaseObject**& slot) {
    SObjectHandle h;
    const bool found = FindObject(name, h);
    id = h.id;
    slot = h.slot;
    return found;
}

bool CBaseMission::FindPersonSlot(const char* name, int32_t& id, CBaseObject**& slot) {
    SObjectHandle h;
    const bool found = FindPerson(name, h);
    id = h.id;
    slot = h.slot;
    return found;
}
