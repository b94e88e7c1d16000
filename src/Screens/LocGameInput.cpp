// The game screen: mouse, keys and tooltips.
#include "Base/Config.h"
#include "Mission/BaseMission.h"
#include "Mission/MissionFactory.h"
#include "Screens/LocGame.h"
#include "Screens/LocMissionControl.h"
#include "Screens/ScreenKeys.h"
#include "Shell/Console.h"
#include "Shell/Shell.h"
#include "Skill/Skill.h"
#include "Units/Car/Car.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"

using namespace ScreenKeys;

namespace {

CLocMissionControl* MissionControl() { return static_cast<CLocMissionControl*>(g_pLocMissionControl); }

int CurrentMissionNumber() { return g_pCurrentMission ? g_pCurrentMission->m_iMissionNumber : -1; }

// False without a mission, so callers that treat "no mission" differently test for it themselves.
bool InTutorial() { return g_pCurrentMission && g_pCurrentMission->m_bTutorial; }

void SetTooltip(const char* text) {
    if (g_pHelpSys)
        g_pHelpSys->SetTooltip(text);
}

// Mission control is made the current screen before the mission starts on it. If that screen does
// not exist, nothing happens and the ended mission stays on display.
void StartOnMissionControl(int number) {
    if (CLocMissionControl* control = MissionControl()) {
        SwitchScreen(control);
        control->StartMission(number);
    }
}

} // namespace

// The button and key handlers call this first, even when they go on to refuse the input.
// OnMouseMove does not, so moving the mouse leaves mission 13's picture up.
void CLocGame::NoteInput() {
    if (CurrentMissionNumber() == 13)
        m_bInputSeen = true;
}

// Uses m_iEndState: 2 goes on to the given mission, 1 repeats the current one, and -1 does
// nothing.
void CLocGame::ContinueAfterEnd(int nextWhenWon) {
    if (m_iEndState == 2)
        StartOnMissionControl(nextWhenWon);
    else if (m_iEndState == 1)
        StartOnMissionControl(CurrentMissionNumber());
}

bool CLocGame::OnLButtonDown(int x, int y) {
    NoteInput();
    if (!m_bInputEnabled)
        return false;
    // A second press during a drag must not move the band's starting corner.
    if (!m_bDragging) {
        // The rubber band starts here; the camera is remembered for the band's world corner.
        m_bDragging = 1;
        m_iDragCameraX = m_iCameraX;
        m_iDragCameraY = m_iCameraY;
        m_iDragStartX = m_iDragX = x;
        m_iDragStartY = m_iDragY = y;
    }
    return true;
}

bool CLocGame::OnLButtonUp(int x, int y) {
    NoteInput();
    // While the mission runs, the view finishes the click or the band. After an end the same
    // release moves the campaign on instead.
    if (m_iEndState <= 0) {
        CGameView::OnLButtonUp(x, y);
        return true;
    }
    // After an end the campaign goes on: the next place of the order when won.
    int place = g_pCurrentMission ? GetCampaignIndex(g_pCurrentMission->m_iMissionNumber) : -1;
    // A mission at place 3 is followed by kCampaignOrder[4]; a mission without a place in the
    // order gives -1.
    int next = place >= 0 ? kCampaignOrder[place + 1] : -1;
    ContinueAfterEnd(next);
    return true;
}

bool CLocGame::OnLButtonDblClk(int x, int y) {
    NoteInput();
    return CGameView::OnLButtonDblClk(x, y);
}

bool CLocGame::OnRButtonDown(int x, int y) {
    NoteInput();
    return CGameView::OnRButtonDown(x, y);
}

// The release is used up here and not passed to the view, unlike the right button's press.
bool CLocGame::OnRButtonUp(int, int) {
    NoteInput();
    return true;
}

bool CLocGame::OnKeyUp(uint32_t key) {
    NoteInput();
    return CGameView::OnKeyUp(key);
}

// Half the screen is divided by the zoom because the target is in world units. On a screen 1024
// wide at zoom 2, a unit at x 1000 gives 1000 - 256 = 744 as the left edge. A zoom of 0 or less
// counts as 1.
void CLocGame::CenterOn(const CBaseObject* unit) {
    if (!unit)
        return;
    const float zoom = m_fZoom > 0 ? m_fZoom : 1.0f;
    const int targetX = static_cast<int>(unit->m_fPosX - g_Config.ScreenWidth / 2 / zoom);
    const int targetY = static_cast<int>(unit->m_fPosY - g_Config.ScreenHeight / 2 / zoom);
    ScrollTo(targetX, targetY, false);
}

bool CLocGame::CycleToNextPlayerCar() {
    CEnvironment* world = m_pWorld;
    if (!world)
        return false;
    CObjectTable<CBaseObject>& cars = world->Cars();
    const int32_t count = cars.GetHighWater();
    if (count <= 0)
        return false;
    // The index is kept across missions: bring it back into this table first.
    int32_t index = g_iGameTabIndex;
    if (index < 0 || index >= count)
        index = count - 1;
    // Looks at every slot once and at the starting one last: with 5 slots and index 3 the order is
    // 4, 0, 1, 2, 3. A lone matching car is therefore found again, and a search without a match
    // leaves the index where it began.
    for (int32_t step = 1; step <= count; ++step) {
        int32_t i = (index + step) % count;
        const CBaseObject* car = cars.At(i);
        g_iGameTabIndex = i;
        // Empty slots, hidden cars, cars on layer 1 and cars in a mode other than 2 are passed
        // over.
        if (car && static_cast<const CCar*>(car)->m_iMode == 2 && car->m_bVisible && car->m_iLayer != 1) {
            CenterOn(car);
            return true;
        }
    }
    return false;
}

// The order of the tests is the rule here: an earlier one that returns hides the key from those
// below. Pause and Escape stand before the end-state test, so they still work after a mission has
// ended.
bool CLocGame::OnKeyDown(uint32_t key) {
    NoteInput();
    const int number = CurrentMissionNumber();
    // 1. Space after an end continues the campaign.
    if (key == VK_SPACE && m_iEndState > 0) {
        ContinueAfterEnd(g_pCurrentMission ? GetNextMission(number) : -1);
        return true;
    }
    // 2. Developer keys force the result, once the console's hidden commands are unlocked.
    if (g_pCurrentMission && !InTutorial() && g_pConsole && g_pConsole->IsUnlocked() &&
        Platform::IsKeyDown(static_cast<int>(VK_CONTROL)) && (key == VK_ADD || key == VK_SUBTRACT)) {
        g_pCurrentMission->m_iForcedResult = key == VK_ADD ? 1 : 2;
        return true;
    }
    // 3. and 4.
    if (key == 'P' || key == VK_PAUSE) {
        SwitchScreen(g_pLocPause);
        return true;
    }
    if (key == VK_ESCAPE) {
        SwitchScreen(g_pLocMainMenu);
        return true;
    }
    // 5. After an end nothing else.
    if (m_iEndState == 1 || m_iEndState == 2)
        return false;
    // 6. Mission control on the next update.
    if (key == VK_SPACE) {
        // Sets a request that Update serves, rather than switching in the middle of input
        // handling. The status bar's button arrives here too, since it sends the same key. Mission
        // 13 uses the key up without effect.
        if (number != 13 && (!InTutorial() || m_bSpaceAllowed))
            m_bMissionControlRequested = true;
        return true;
    }
    // 7. The base areas and the overview.
    if (!g_pCurrentMission || (!InTutorial() && number != 13)) {
        if (key == VK_F1 || key == VK_F2 || key == VK_F3) {
            if (g_LocGameServices.moveBaseCamera)
                g_LocGameServices.moveBaseCamera(key == VK_F1 ? 2 : key == VK_F2 ? 0 : 3, true);
            SwitchScreen(g_pLocBase);
        } else if (key == VK_F4) {
            SwitchScreen(g_pLocOverview);
        }
    }
    // 8. to 10. The camera.
    if (key == VK_TAB) {
        CycleToNextPlayerCar();
        return true;
    }
    if (key == VK_END) {
        if (m_pWorld) {
            const SLevelSettings& s = m_pWorld->m_Settings;
            const bool first = Platform::IsKeyDown(static_cast<int>(VK_CONTROL));
            // Ctrl+End goes to the level's first camera position, End alone to the second.
            ScrollTo(first ? s.iCameraX : s.iCamera2X, first ? s.iCameraY : s.iCamera2Y, false);
        }
        return true;
    }
    if (key == VK_HOME) {
        if (m_iSelected > 0 && m_pSelected[0] && *m_pSelected[0])
            CenterOn(*m_pSelected[0]);
        return true;
    }
    // 11. The view's own keys.
    return CGameView::OnKeyDown(key);
}

void CLocGame::PreDraw() {
    CGameView::PreDraw();
    // The tooltip is touched only after a mouse movement, so text set by others stays while the
    // mouse rests.
    if (!MouseMoved())
        return;
    CBaseObject* hovered = m_pHovered ? *m_pHovered : nullptr;
    if (!hovered) {
        SetTooltip(nullptr);
        return;
    }
    // With exactly one skill in common, the tooltip names what the selection can do to the unit
    // under the mouse. OnMouseMove leaves the text alone in that case, so the two do not overwrite
    // each other.
    if (!IsSelectedUnit(hovered) && m_iCommonSkills == 1 && m_pCommonSkills[0])
        SetTooltip(m_pCommonSkills[0]->GetLabel());
}

bool CLocGame::OnMouseMove(int x, int y) {
    if (!CGameView::OnMouseMove(x, y))
        return false;
    if (!m_bShowOverlay)
        return true;
    CBaseObject* hovered = m_pHovered ? *m_pHovered : nullptr;
    if (!hovered) {
        // An open skill menu keeps its tooltip even though the mouse is over no unit.
        if (!IsSkillMenuOpen(this))
            SetTooltip(nullptr);
        return true;
    }
    const bool selected = IsSelectedUnit(hovered);
    // With skills to offer, an unselected unit's tooltip is left to PreDraw; the unit's name would
    // hide the skill's label.
    if (m_iCommonSkills > 0 && !selected)
        return true;
    const bool playerCar = hovered->m_iKind == kKindCar && static_cast<const CCar*>(hovered)->m_iMode == 2;
    const bool person = hovered->m_iKind == kKindPerson;
    if (!playerCar && !person) {
        SetTooltip(nullptr);
        return true;
    }
    // Both the service and the unit's type may be missing; an empty name then leads to the
    // fallback below.
    std::string name = g_LocGameServices.unitRecordName && hovered->m_pType
                           ? g_LocGameServices.unitRecordName(hovered->m_pType->m_pName.c_str())
                           : std::string();
    // A person without a record shows its own text. If neither exists, the tooltip keeps its
    // earlier content.
    if (!name.empty())
        SetTooltip(name.c_str());
    else if (person && !hovered->m_pText.empty())
        SetTooltip(hovered->m_pText.c_str());
    return true;
}

bool CLocGame::IsSelectedUnit(const CBaseObject* object) const {
    // Slots may be empty or hold no unit, so both levels are tested before comparing. Both callers
    // pass a unit that is not null.
    for (int32_t i = 0; i < m_iSelected && i < kMaxSelected; ++i)
        if (m_pSelected[i] && *m_pSelected[i] == object)
            return true;
    return false;
}
