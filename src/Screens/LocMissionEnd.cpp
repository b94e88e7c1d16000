/*
 * Draws the result of a finished mission over the stopped game screen and decides where the
 * campaign goes from there. m_bLost has to be set before Activate, because the background picture
 * is picked by it while loading. Draw lets the game screen paint itself first where it can, then
 * lays the picture and the result over it. A press followed by a release leads to Continue, which
 * switches screens or calls a hook in g_MissionEndServices.
 */
#include "Screens/LocMissionEnd.h"

#include "Base/Config.h"
#include "Base/MPGManager.h"
#include "Mission/BaseMission.h"
#include "Mission/MissionFactory.h"
#include "Screens/MissionControl/BriefingPanel.h"
#include "Screens/MissionEndDraw.h"
#include "Shell/Shell.h"

MissionEndServices g_MissionEndServices;

namespace {
constexpr uint32_t kKeyEscape = 27;

// The game screen current and its overlay off for the time of a drawing.
class GameScreenScope {
public:
    // A null or differently typed g_pLocGame makes the cast yield null; the constructor then
    // changes nothing, and the destructor just writes back the same current screen.
    GameScreenScope() : m_pOld(g_pCurrentLocation), m_pGame(dynamic_cast<CGameView*>(g_pLocGame)) {
        if (!m_pGame)
            return;
        g_pCurrentLocation = m_pGame;
        m_bOverlay = m_pGame->m_bShowOverlay;
        m_pGame->m_bShowOverlay = 0;
    }
    ~GameScreenScope() {
        if (m_pGame)
            m_pGame->m_bShowOverlay = m_bOverlay;
        g_pCurrentLocation = m_pOld;
    }
    GameScreenScope(const GameScreenScope&) = delete;
    GameScreenScope& operator=(const GameScreenScope&) = delete;
    CGameView* Game() const { return m_pGame; }

private:
    CLocation* m_pOld;
    CGameView* m_pGame;
    uint8_t m_bOverlay = 1;
};

SMissionEndFacts FactsOf(CBaseMission& mission) {
    SMissionEndFacts f;
    // A null title becomes an empty one, so the drawing code need not test for it.
    f.title = mission.GetTitle() ? mission.GetTitle() : "";
    f.score = mission.GetScore();
    f.mask = mission.GetStatisticsMask();
    f.budget = mission.m_iBudget;
    f.money = mission.m_iMoney;
    mission.GetPlayTime(&f.hours, &f.minutes, &f.seconds);
    FillStatisticsRows(mission, f.rows);
    return f;
}
} // namespace

bool MissionEarnsAward(int32_t mission) {
    for (int32_t m : {4, 11, 14, 17, 20, 25})
        if (m == mission)
            return true;
    return false;
}

CLocMissionEnd::~CLocMissionEnd() { FreeStuff(); }

void CLocMissionEnd::ReloadStuff() {
    // A picture already held is kept, so a changed m_bLost shows only after FreeStuff and a new
    // load. At a width of 800 a win loads data/back_won86.
    if (!m_pEndPicture && g_pMPGManager) {
        std::string name = m_bLost ? "data/back_lost" : "data/back_won";
        if (g_Config.ScreenWidth == 800)
            name += "86";
        m_pEndPicture = g_pMPGManager->Get(name.c_str(), false);
    }
    // DrawGameScreen draws nothing unless the previous screen is the game screen, so it is set on
    // each load.
    g_pPreviousLocation = g_pLocGame;
}

void CLocMissionEnd::FreeStuff() {
    if (m_pEndPicture && g_pMPGManager)
        g_pMPGManager->Release(m_pEndPicture);
    m_pEndPicture = nullptr;
}

bool CLocMissionEnd::Activate() {
    ReloadStuff();
    m_bPressed = false;
    ChooseCursor();
    return true;
}

bool CLocMissionEnd::Deactivate() {
    FreeStuff();
    g_pPreviousLocation = g_pLocGame;
    return true;
}

void CLocMissionEnd::ChooseCursor() { SetCursor(nullptr); }

bool CLocMissionEnd::OnButtonDown(int, int) {
    m_bPressed = true;
    return true;
}

bool CLocMissionEnd::OnButtonUp(int, int) {
    // Activate clears the flag, so releasing a button that was already down when this screen came
    // up does not skip the result.
    if (m_bPressed)
        Continue();
    return true;
}

bool CLocMissionEnd::OnKeyDown(uint32_t key) {
    // Escape leaves for the main menu after a win too, without passing through Continue.
    if (key == kKeyEscape)
        SwitchScreen(g_pLocMainMenu);
    return true;
}

void CLocMissionEnd::Continue() {
    const int32_t number = g_pCurrentMission ? g_pCurrentMission->m_iMissionNumber : 0;
    switch (ChooseMissionEndNext(m_bLost, m_bAward, number)) {
    case EMissionEndNext::kMainMenu:
        SwitchScreen(g_pLocMainMenu);
        return;
    case EMissionEndNext::kAward:
        // With an empty hook mission control still opens; calling an empty std::function would
        // throw.
        if (g_MissionEndServices.showAward)
            g_MissionEndServices.showAward();
        SwitchScreen(g_pLocMissionControl);
        return;
    case EMissionEndNext::kCredits:
        SwitchScreen(g_pLocCredits);
        return;
    case EMissionEndNext::kNextMission: {
        const int32_t next = GetNextMission(number);
        // A mission outside the campaign (the tutorial, a bare level) has no next one.
        if (next <= 0 || !g_MissionEndServices.startMission)
            SwitchScreen(g_pLocMainMenu);
        else
            g_MissionEndServices.startMission(next);
        return;
    }
    }
}

void CLocMissionEnd::DrawGameScreen() {
    if (g_pPreviousLocation != g_pLocGame || !g_pLocGame)
        return;
    // Mission 15 lost before its flood leaves the screen beneath empty.
    if (m_bLost && g_pCurrentMission && g_pCurrentMission->m_iMissionNumber == 15 &&
        !(g_MissionInSecondPhase && g_MissionInSecondPhase(*g_pCurrentMission)))
        return;
    // The scope has to outlive the three calls below: they run with the game screen current and
    // its overlay flag off, and both are put back on return.
    GameScreenScope scope;
    if (CGameView* game = scope.Game()) {
        game->Draw();
        game->DrawOverlay();
        game->Render(false);
    }
}

void CLocMissionEnd::Draw() {
    DrawGameScreen();
    if (m_pEndPicture)
        m_pEndPicture->Draw(0, 0, 0.9f);
    if (!g_pCurrentMission) {
        // Without a mission the default facts stand in, so a result is still drawn.
        SMissionEndFacts none;
        DrawMissionEndResult(none, m_bLost);
        return;
    }
    SMissionEndFacts facts = FactsOf(*g_pCurrentMission);
    DrawMissionEndResult(facts, m_bLost);
    if (m_bLost) {
        // The mission reads its failure text with the game screen current.
        GameScreenScope scope;
        const char* text = g_pCurrentMission->GetFailureText();
        DrawMissionEndFailure(text ? text : "");
    }
}
