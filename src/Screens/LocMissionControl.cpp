// Mission control: construction, pictures, starting a mission and its load states, pages.
#include "Screens/LocMissionControl.h"

#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/DayTime.h"
#include "Base/Direct3d.h"
#include "Base/Log.h"
#include "Base/MPGManager.h"
#include "Mission/BaseMission.h"
#include "Mission/MissionFactory.h"
#include "Screens/Hud/MiniMap.h"
#include "Screens/LocGame.h"
#include "Screens/ScreenSeams.h"
#include "Shell/Shell.h"
#include "Sound/VideoPlayer.h"
#include "Ui/UIProgressBar.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"

#include <cstdio>

// Optional callbacks that supply the pages; each is tested before it is called here, so a page
// without one simply does less. makeDatabase is read in the constructor and the other three makers
// in Init, so they must be set before then for their panels to exist.
MissionControlPages g_MissionControlPages;

namespace {

const char* const kTvNames[4] = {"tvscreen_a", "tvscreen_b", "tvscreen_c", "tvscreen_d"};
const int kTvFrameCount[4] = {3, 4, 3, 4};
// Shares its index with the two tables above. A frame changes once more than this much game time
// has passed since the last change.
const uint32_t kTvPeriod[4] = {3000, 4000, 500, 6000};
const char* const kButtonNames[6] = {"button1", "button2", "button3", "button4", "button5", "button6"};
const char* const kStatusNames[4] = {"touch_green", "touch_red", "operation", "activation"};
const char* const kLabelNames[7] = {"briefing", "database", "help", "hints", "mission", "video", "operation"};

// The unchecked cast requires g_pLocGame to be a CLocGame; a null pointer stays null, which the
// callers test for.
CLocGame* Game() { return static_cast<CLocGame*>(g_pLocGame); }

CMPGItem* GetPicture(const char* name, bool night) {
    if (!g_pMPGManager)
        return nullptr;
    char path[128];
    std::snprintf(path, sizeof path, "data/MC/%s%s", name, night ? "_n" : "");
    return g_pMPGManager->Get(path, true);
}

void Play(const char* name) {
    if (g_MissionControlPages.playVideo)
        g_MissionControlPages.playVideo(name);
    else
        PlayVideo(name);
}

// Takes the pointer by reference and clears it even when the manager is gone, so a second call
// does nothing.
void ReleasePicture(CMPGItem*& item) {
    if (item && g_pMPGManager)
        g_pMPGManager->Release(item);
    item = nullptr;
}

} // namespace

// The database dialog is made here and not in Init, so unlike the other three panels it is not
// made anew by a further Init.
CLocMissionControl::CLocMissionControl() {
    if (g_MissionControlPages.makeDatabase) {
        m_pDatabaseDialog = g_MissionControlPages.makeDatabase(this);
        if (m_pDatabaseDialog)
            AddWidget(m_pDatabaseDialog);
    }
}

CLocMissionControl::~CLocMissionControl() {
    // The hooks were installed with this object's pointer, so they go before the things they could
    // reach are torn down.
    RemoveMissionControlHooks();
    for (CUIWidget** panel : {&m_pTipsPanel, &m_pBriefingPanel, &m_pAwardsPanel}) {
        if (*panel)
            RemoveWidget(*panel);
        *panel = nullptr;
    }
    // The bar was never handed to AddWidget, so it is deleted directly.
    delete m_pProgressBar;
    m_pProgressBar = nullptr;
    // Still uses the database dialog for its release callback, so it has to run while that dialog
    // exists.
    ReleasePictures();
}

bool CLocMissionControl::Init() {
    CGameView::Init();
    // Both are set directly, because SetMode(kModeMission) would see the hold and release it at
    // once. Activate does that later, when it applies m_iMode.
    m_iMode = kModeMission;
    m_bHoldMission = true;
    m_pPendingDatabaseEntry.reset();
    LoadPictures();
    auto make = [this](const std::function<CUIWidget*(CLocMissionControl*)>& maker, CUIWidget*& panel) {
        panel = maker ? maker(this) : nullptr;
        if (panel)
            AddWidget(panel);
    };
    make(g_MissionControlPages.makeTips, m_pTipsPanel);
    make(g_MissionControlPages.makeBriefing, m_pBriefingPanel);
    make(g_MissionControlPages.makeAwards, m_pAwardsPanel);
    delete m_pProgressBar;
    m_pProgressBar = new CUIProgressBar(this, 0, 0, 1, 1);
    m_pProgressBar->m_dwEndColor = 0xFF8080FFu;
    m_bMapDragging = false;
    m_bNight = false;
    InstallMissionControlHooks(this);
    return true;
}

void CLocMissionControl::LoadPictures() {
    const bool small = g_Config.ScreenWidth == 800;
    char path[1100];
    // At width 800 by night this gives back1_86.tga, at other widths by day back0.tga.
    std::snprintf(path, sizeof path, "%s/data/MC/back%d%s.tga", g_Config.GamePath, m_bNight ? 1 : 0,
                  small ? "_86" : "");
    delete m_pBackground;
    m_pBackground = new CBlock(1);
    int x = 0, y = 0;
    // A picture that cannot be read only brings a warning; m_pBackground still points to a block
    // afterwards.
    if (!m_pBackground->FrameFromTGA(0, path, &x, &y, false))
        ShowWarning(0, "Error loading ./data/MC/back%d%s.tga", m_bNight ? 1 : 0, small ? "_86" : "");
    for (int a = 0; a < 4; ++a) {
        for (int f = 0; f < kTvFrameCount[a]; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "%s_%02d", kTvNames[a], f + 1);
            m_apTvFrames[a][f] = GetPicture(name, m_bNight);
        }
    }
    for (int i = 0; i < 6; ++i) {
        char name[32];
        // Buttons mark night with a bare "n", as in "button1n". The suffix is therefore built here
        // and GetPicture gets false, or it would add "_n" as well.
        std::snprintf(name, sizeof name, "%s%s", kButtonNames[i], m_bNight ? "n" : "");
        m_apButtons[i] = GetPicture(name, false);
    }
    for (int i = 0; i < 4; ++i)
        m_apStatus[i] = GetPicture(kStatusNames[i], m_bNight);
    for (int i = 0; i < 14; ++i) {
        char name[32];
        // Slots 0 to 6 hold the "on" pictures and 7 to 13 the "off" ones of the same labels. i = 9
        // takes label 9 % 7 = 2 and gives "help_off", by night "help_off_n".
        std::snprintf(name, sizeof name, "%s_%s%s", kLabelNames[i % 7], i < 7 ? "on" : "off", m_bNight ? "_n" : "");
        m_apLabels[i] = GetPicture(name, false);
    }
    // The first button stands for the whole set in this check; other missing pictures bring no
    // warning here.
    if (!m_apButtons[0])
        ShowWarning(0, "Can't load data/MC/buttonX.tga");
    // ReleasePictures releases the database along with the pictures, so loading them has to fill
    // it again.
    if (m_pDatabaseDialog) {
        if (g_MissionControlPages.resetDatabase)
            g_MissionControlPages.resetDatabase(m_pDatabaseDialog);
        if (g_MissionControlPages.loadDatabase)
            g_MissionControlPages.loadDatabase(m_pDatabaseDialog);
    }
}

void CLocMissionControl::ReleasePictures() {
    delete m_pBackground;
    m_pBackground = nullptr;
    for (auto& frames : m_apTvFrames)
        for (CMPGItem*& item : frames)
            ReleasePicture(item);
    for (CMPGItem*& item : m_apButtons)
        ReleasePicture(item);
    for (CMPGItem*& item : m_apStatus)
        ReleasePicture(item);
    for (CMPGItem*& item : m_apLabels)
        ReleasePicture(item);
    if (m_pDatabaseDialog && g_MissionControlPages.releaseDatabase)
        g_MissionControlPages.releaseDatabase(m_pDatabaseDialog);
}

void CLocMissionControl::OnDeviceReset() {
    for (CUIWidget* widget : m_Widgets)
        if (widget)
            widget->OnDeviceReset();
    ReleasePictures();
    LoadPictures();
}

void CLocMissionControl::ReloadButtons(bool night) {
    // Must be set before LoadPictures, which builds the file names from it.
    m_bNight = night;
    ReleasePictures();
    LoadPictures();
}

void CLocMissionControl::MatchDayPhase() {
    // Day phase 6 alone counts as night. Comparing with m_bNight first means the pictures are
    // reloaded only on a change.
    bool night = GetDayPhase() == 6;
    if (night != m_bNight)
        ReloadButtons(night);
}

bool CLocMissionControl::IsTutorial() const { return g_pCurrentMission && g_pCurrentMission->m_bTutorial; }

// Mission 3, for example, has its video page closed until inSecondPhase reports true, and for good
// if that callback is not set. Mission 4 is open from the start. Without a mission this returns
// false, and SetMode tests for one itself.
bool CLocMissionControl::VideoPageClosed() const {
    const CBaseMission* mission = g_pCurrentMission;
    if (!mission)
        return false;
    int n = mission->m_iMissionNumber;
    if (n != 3 && n != 9 && n != 15 && n != 19)
        return false;
    return !(g_MissionControlPages.inSecondPhase && g_MissionControlPages.inSecondPhase(mission));
}

void CLocMissionControl::ReleaseMission() { m_bHoldMission = false; }

void CLocMissionControl::StartMission(int number) {
    m_bVehicleDispatched = false;
    m_bMissionEntered = false;
    if (g_pCurrentLocation != this)
        SwitchScreen(this);
    if (g_pCurrentMission) {
        // Stop runs while the mission is still the current one. The global is cleared before the
        // delete, so nothing reached from the destructor finds a mission that is being destroyed.
        CBaseMission* old = g_pCurrentMission;
        old->Stop(0);
        g_pCurrentMission = nullptr;
        delete old;
    }
    g_iObjectCounter = 0;
    m_iStateTicks = 0;
    m_bHoldMission = true;
    m_bMissionEntered = false;
    SetMode(kModeNone);
    // These four skip the countdown and the opening video that ends it. The others wait in
    // kCountdown for kMissionControlCountdown updates. In both cases the mission is only created
    // here; Update starts it once the state is kLoading.
    if (number == 3 || number == 9 || number == 15 || number == 19) {
        m_iLoadState = kLoading;
        g_bLoadingInGame = true;
    } else {
        m_iLoadState = kCountdown;
    }
    m_iRequestedMission = number;
    g_pCurrentMission = CreateMission(number);
    m_bVehicleDispatched = false;
}

void CLocMissionControl::Update(bool firstTick) {
    CLocation::Update(firstTick);
    if (!m_bHoldMission) {
        // The released mission runs on behind mission control.
        CLocation* self = g_pCurrentLocation;
        // Each of these updates runs with its own screen as the current location; mission control
        // is put back before its own work goes on.
        if (g_pLocGame) {
            g_pCurrentLocation = g_pLocGame;
            g_pLocGame->Update(firstTick);
        }
        // The game screen's update runs the overview's while a mission is current; a
        // second run here would tick it twice.
        if (g_pLocOverview && !g_pCurrentMission) {
            g_pCurrentLocation = g_pLocOverview;
            g_pLocOverview->Update(firstTick);
        }
        g_pCurrentLocation = self;
    }
    if (firstTick) {
        for (int a = 0; a < 4; ++a) {
            if (g_dwGameTime - m_adwTvTime[a] > kTvPeriod[a]) {
                // The third set, with 3 frames and a period of 500, runs 0, 1, 2, 0 and so on.
                m_aiTvFrame[a] = (m_aiTvFrame[a] + 1) % kTvFrameCount[a];
                m_adwTvTime[a] = g_dwGameTime;
            }
        }
    }
    // The state is tested first, so the tick counter, shared by both countdowns, moves only while
    // one of them is running. When this one ends, the kLoading block further down still runs in
    // the same update.
    if (m_iLoadState == kCountdown && ++m_iStateTicks >= kMissionControlCountdown) {
        m_iLoadState = kLoading;
        g_bLoadingInGame = true;
        // A mission with no place in the campaign gives a negative index and starts without a
        // video.
        int place = GetCampaignIndex(m_iRequestedMission);
        if (place >= 0)
            Play(MissionIds[place]);
    }
    if (m_iLoadState == kVideoCountdown && ++m_iStateTicks >= kMissionControlCountdown) {
        m_iLoadState = kIdle;
        const char* video = g_pCurrentMission ? g_pCurrentMission->GetVideoName() : nullptr;
        if (video && video[0])
            Play(video);
        // If the mission is still held, this also releases it and turns kIdle into kRunning.
        SetMode(kModeMission);
    }
    if (m_iLoadState == kLoading) {
        // The text is loaded before the page is shown, so the panel does not appear with an
        // earlier mission's briefing.
        if (m_pBriefingPanel && g_MissionControlPages.loadBriefing)
            g_MissionControlPages.loadBriefing(m_pBriefingPanel, m_iRequestedMission);
        SetMode(kModeBriefing);
        if (CBaseMission* mission = g_pCurrentMission) {
            // The mission starts held: it is loaded behind the briefing and runs only after
            // SetMode(kModeMission) or ReleaseMission.
            m_bHoldMission = true;
            mission->Reset();
            if (!mission->Start()) {
                // A mission that could not start is no mission: the start reported why.
                mission->Stop(0);
                // The global is cleared only if it still points to this mission, so one set during
                // Start or Stop is not lost.
                if (g_pCurrentMission == mission)
                    g_pCurrentMission = nullptr;
                delete mission;
                m_iLoadState = kIdle;
                g_bLoadingInGame = false;
                if (g_pCurrentLocation != this)
                    SwitchScreen(this);
                return;
            }
            if (Game() && Game()->m_pMiniMap)
                Game()->m_pMiniMap->ClearMarkers();
            // Needs the world, so it comes after Start; the pictures then follow the day phase of
            // the started mission.
            if (Game() && Game()->m_pWorld)
                MatchDayPhase();
        }
        // Also reached when there is no current mission, so the loading flag is cleared on this
        // path as on the failed start above.
        m_iLoadState = kLoaded;
        g_bLoadingInGame = false;
    }
}

void CLocMissionControl::SetMode(int page) {
    // Kept for the video page, which can refuse to open.
    int old = m_iMode;
    m_iMode = page;
    // Going to the mission page is what sets a held mission running, also when Activate merely
    // applies the page again.
    if (page == kModeMission && m_bHoldMission) {
        m_iLoadState = kRunning;
        m_bHoldMission = false;
    }
    auto hide = [](CUIWidget* w) {
        if (w && w->IsVisible())
            w->SetVisible(false);
    };
    if (page != kModeDatabase)
        hide(m_pDatabaseDialog);
    if (page != kModeBriefing)
        hide(m_pBriefingPanel);
    // Hidden without a test on the page; the kModeTips case below shows it again.
    hide(m_pTipsPanel);
    if (page != kModeAwards)
        hide(m_pAwardsPanel);
    switch (page) {
    case kModeVideo:
        m_iStateTicks = 0;
        if (g_pCurrentMission) {
            // From the briefing, for example, a closed video page leads to a nested SetMode that
            // makes the briefing the current page again and shows its panel, hidden above. Without
            // a mission neither branch runs and no countdown starts.
            if (VideoPageClosed())
                SetMode(old);
            else
                m_iLoadState = kVideoCountdown;
        }
        break;
    case kModeDatabase:
        if (m_pDatabaseDialog && !m_pDatabaseDialog->IsVisible())
            m_pDatabaseDialog->SetVisible(true);
        break;
    case kModeMission:
        m_bMissionEntered = true;
        break;
    case kModeBriefing:
        if (m_pBriefingPanel && !m_pBriefingPanel->IsVisible())
            m_pBriefingPanel->SetVisible(true);
        break;
    case kModeTips:
        if (m_pTipsPanel) {
            m_pTipsPanel->SetVisible(true);
        }
        break;
    case kModeAwards:
        // The callback runs only when the panel goes from hidden to visible, so choosing the page
        // again while it is open does not repeat it.
        if (m_pAwardsPanel && !m_pAwardsPanel->IsVisible()) {
            m_pAwardsPanel->SetVisible(true);
            if (g_MissionControlPages.showAwards)
                g_MissionControlPages.showAwards(m_pAwardsPanel,
                                                 g_pCurrentMission ? g_pCurrentMission->m_iMissionNumber : 26);
        }
        break;
    default:
        break;
    }
}

// Loads the database as well; ReloadMissionTexts leaves it alone and refreshes only the texts that
// depend on the mission number.
void CLocMissionControl::LoadMissionTexts(int number) {
    if (m_pDatabaseDialog && g_MissionControlPages.loadDatabase)
        g_MissionControlPages.loadDatabase(m_pDatabaseDialog);
    ReloadMissionTexts(number);
}

void CLocMissionControl::ReloadMissionTexts(int number) {
    if (m_pTipsPanel && g_MissionControlPages.loadTips)
        g_MissionControlPages.loadTips(m_pTipsPanel, number);
    if (m_pBriefingPanel && g_MissionControlPages.loadBriefing)
        g_MissionControlPages.loadBriefing(m_pBriefingPanel, number);
    if (m_pAwardsPanel && g_MissionControlPages.loadAwards)
        g_MissionControlPages.loadAwards(m_pAwardsPanel, number);
}

// Keeps its own copy of the name until the next Activate, which opens the database page on it. A
// null name cancels a waiting request.
void CLocMissionControl::SetDatabaseEntry(const char* typeName) {
    if (typeName)
        m_pPendingDatabaseEntry = std::string(typeName);
    else
        m_pPendingDatabaseEntry.reset();
}

bool CLocMissionControl::Activate() {
    for (int a = 0; a < 4; ++a) {
        // Frames and time stamps restart together, so time spent on other screens does not count
        // towards the first change.
        m_aiTvFrame[a] = 0;
        m_adwTvTime[a] = g_dwGameTime;
    }
    if (Game())
        Game()->Zoom(0);
    if (g_pLocBase)
        if (auto* base = dynamic_cast<CGameView*>(g_pLocBase))
            base->Zoom(0);
    if (Game() && Game()->m_pWorld)
        MatchDayPhase();
    if (g_pCurrentMission)
        ReloadMissionTexts(g_pCurrentMission->m_iMissionNumber);
    // Applies the remembered page again, which shows its panel and, for the mission page, releases
    // a held mission.
    SetMode(m_iMode);
    // Comes after the remembered page, so the database page is the one left open. The request is
    // then dropped, so that it opens once and not on every visit.
    if (m_pPendingDatabaseEntry) {
        SetMode(kModeDatabase);
        if (m_pDatabaseDialog && g_MissionControlPages.showEntry)
            g_MissionControlPages.showEntry(m_pDatabaseDialog, m_pPendingDatabaseEntry->c_str());
        m_pPendingDatabaseEntry.reset();
    }
    return true;
}

// The pictures stay loaded while another screen is shown; ReleasePictures drops them on a device
// reset, a change between day and night, or destruction.
bool CLocMissionControl::Deactivate() { return true; }

// The minimap keeps its picture to itself: the picture cache holds it under the name the
// mission start gave it, "level/<level file name>_map".
const CMPGItem* CLocMissionControl::MapPicture() const {
    const CLocGame* game = Game();
    if (!game || !game->m_pWorld || !g_pMPGManager)
        return nullptr;
    std::string path = game->m_pWorld->m_sLevelPath;
    size_t slash = path.find_last_of("/\\");
    // Takes the file name after the last slash of either kind and cuts it at its last dot:
    // "maps/coast.v2.lvl" becomes "coast.v2" and is looked up as "level/coast.v2_map".
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = stem.rfind('.');
    if (dot != std::string::npos)
        stem.resize(dot);
    if (stem.empty())
        return nullptr;
    const CMPGItem* item = g_pMPGManager->Find(("level/" + stem + "_map").c_str());
    // An entry without a block counts as no picture, so the size methods below fall back to 1.
    return item && item->m_pBlock ? item : nullptr;
}

int CLocMissionControl::GetMapWidth() const {
    const CMPGItem* map = MapPicture();
    // The fallback is 1 and not 0, so a scale that divides by the map size stays defined without a
    // map.
    return map ? map->m_iWidth : 1;
}

int CLocMissionControl::GetMapHeight() const {
    const CMPGItem* map = MapPicture();
    return map ? map->m_iHeight : 1;
}
