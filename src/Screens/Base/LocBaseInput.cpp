// The base screen's input: the vehicle click, the tooltip, the keys and the camera areas.
#include "Screens/Base/LocBase.h"

#include "Mission/MissionFactory.h"
#include "Platform/Text.h"
#include "Screens/Base/BaseCarDialog.h"
#include "Screens/Base/BasePlaneDialog.h"
#include "Screens/ScreenKeys.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"

using namespace ScreenKeys;

namespace {

constexpr int32_t kMessageMs = 3000;
constexpr int32_t kMessagePriority = 1;

void Say(const char* text) {
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage(text, kMessageMs, kMessagePriority);
}

bool InTutorial() { return IsTutorialRunning(); }

int32_t MissionNumber() { return g_pCurrentMission ? g_pCurrentMission->m_iMissionNumber : -1; }

struct SAreaPoint {
    int32_t x;
    int32_t y;
};

// The camera's world point of each area, in the tutorial's base and in the others.
constexpr SAreaPoint kTutorialAreas[7] = {{1568, 1043}, {-1, -1},     {2323, 1451}, {3357, 1928},
                                          {3357, 1928}, {3357, 1928}, {1568, 1043}};
constexpr SAreaPoint kAreas[7] = {{1433, 1181}, {1701, 1968}, {2343, 1331}, {3642, 1852},
                                  {2886, 526},  {5101, 420},  {3609, 1640}};

} // namespace

bool CLocBase::OnLButtonUp(int x, int y) {
    // The frame found the hover where the pointer was then; a click right after a move
    // would otherwise hit nothing, or the vehicle left behind.
    if (x != m_iHoverX || y != m_iHoverY)
        FindHoveredAt(x, y);
    CCar* car = m_pHovered && *m_pHovered ? dynamic_cast<CCar*>(*m_pHovered) : nullptr;
    if (!car || car->GetActionCount() != 0)
        return true;
    int32_t gi = 0, k = 0;
    if (!FindPlace(m_pHovered, gi, k))
        return true;
    const CGarage& g = m_pGarages[static_cast<size_t>(gi)];
    if (g.m_aiPlaceState[k] != CGarage::kPlaceFront || g.m_abMoving[k] || g.m_iDepartureState != 0)
        return true;
    OpenDialogFor(*car);
    return true;
}

bool CLocBase::OpenDialogFor(CCar& car) {
    const CCarType* type = car.GetCarType();
    if (!type)
        return false;
    CBaseMission* mission = g_pCurrentMission;
    if (!mission || (mission->m_iMoney != -1 && mission->m_iMoney < type->m_iTypeParamA)) {
        Say("Sie haben nicht mehr genug Geld");
        return false;
    }
    if (InTutorial() && m_szAllowedVehicle[0] && !Platform::EqualsNoCase(type->m_pName, m_szAllowedVehicle))
        return false;
    SObjectHandle vehicle;
    vehicle.slot = car.m_ppHandle;
    vehicle.id = car.m_iId;
    const int32_t number = mission->m_iMissionNumber;
    // A dialog takes all input while open and covers the vehicle: its name would stay in
    // the help line, over the tutorial's hint, until the dialog closes.
    const auto dropTooltip = [this] {
        m_bTooltipPending = false;
        if (g_pHelpSys)
            g_pHelpSys->SetTooltip(nullptr);
    };
    if (car.IsType("F111")) {
        if (number == 8) {
            Say("Zu starker Wind, Löschflugzeug kann nicht starten!");
            return false;
        }
        dropTooltip();
        if (m_pPlaneDialog)
            m_pPlaneDialog->Open(vehicle);
        return m_pPlaneDialog != nullptr;
    }
    if (car.IsType("F115") && number != 8 && number != 15 && number != 19 && number != 22 && number != 100) {
        Say("Im Einsatzgebiet steht kein Gewässer mit ausreichendem Tiefgang zur Verfügung um den Löschkreuzer "
            "einzusetzen!");
        return false;
    }
    dropTooltip();
    if (m_pCarDialog)
        m_pCarDialog->Open(vehicle);
    return m_pCarDialog != nullptr;
}

bool CLocBase::OnMouseMove(int x, int y) {
    if (!CGameView::OnMouseMove(x, y))
        return false;
    // The hover is the last frame's, found where the pointer was then: a vehicle there is
    // not the one under the pointer now. The next frame finds that one and names it.
    m_iTooltipX = x;
    m_iTooltipY = y;
    m_bTooltipPending = x != m_iHoverX || y != m_iHoverY;
    if (m_bTooltipPending) {
        if (g_pHelpSys)
            g_pHelpSys->SetTooltip(nullptr);
        return true;
    }
    ShowVehicleTooltip();
    return true;
}

void CLocBase::ShowVehicleTooltip() {
    if (!g_pHelpSys)
        return;
    CCar* car = m_pHovered && *m_pHovered ? dynamic_cast<CCar*>(*m_pHovered) : nullptr;
    if (!car || !car->m_pType) {
        g_pHelpSys->SetTooltip(nullptr);
        return;
    }
    const CUnitRecord* record = FindUnitRecord(car->m_pType->m_pName.c_str());
    g_pHelpSys->SetTooltip(record && record->m_pName ? record->m_pName->c_str() : car->m_pType->m_pName.c_str());
}

void CLocBase::ShowPendingTooltip() {
    if (!m_bTooltipPending)
        return;
    // A later move that a widget took leaves the tooltip to that widget.
    if (m_iMouseX != m_iTooltipX || m_iMouseY != m_iTooltipY) {
        m_bTooltipPending = false;
        return;
    }
    if (m_iHoverX != m_iTooltipX || m_iHoverY != m_iTooltipY)
        return;
    m_bTooltipPending = false;
    ShowVehicleTooltip();
}

bool CLocBase::OnKeyDown(uint32_t key) {
    if (!InTutorial()) {
        switch (key) {
        case VK_F1:
            MoveCameraToArea(2, false);
            break;
        case VK_F2:
            MoveCameraToArea(0, false);
            break;
        case VK_F3:
            MoveCameraToArea(3, false);
            break;
        case VK_F4:
            m_bGoingToPause = 0;
            SwitchScreen(g_pLocOverview);
            break;
        case VK_F5:
            m_bGoingToPause = 0;
            SwitchScreen(g_pLocGame);
            break;
        default:
            break;
        }
    }
    if (key == VK_TAB) {
        // The next area of the cycle 0, 1, 2, 4, 5, 3, 6, 0.
        static constexpr int32_t kCycle[7] = {1, 2, 4, 6, 5, 3, 0};
        const int32_t area = m_iCameraArea >= 0 && m_iCameraArea < 7 ? m_iCameraArea : 0;
        MoveCameraToArea(kCycle[area], false);
        CGameView::OnKeyDown(key);
        return true;
    }
    if (key == VK_PAUSE || key == 'P') {
        m_bGoingToPause = 1;
        SwitchScreen(g_pLocPause);
        m_bGoingToPause = 0;
        return true;
    }
    if (key == VK_ESCAPE) {
        SwitchScreen(g_pLocMainMenu);
        return true;
    }
    if (key == VK_SPACE && (!InTutorial() || m_bSpaceAllowed)) {
        if (m_pCarDialog && m_pCarDialog->IsOpen())
            m_pCarDialog->Close();
        if (m_pPlaneDialog && m_pPlaneDialog->IsOpen())
            m_pPlaneDialog->Close();
        SwitchScreen(g_pLocMissionControl);
        return true;
    }
    return CGameView::OnKeyDown(key);
}

void CLocBase::MoveCameraToArea(int32_t area, bool atOnce) {
    if (area < 0 || area > 6)
        return;
    m_iCameraArea = area;
    const bool tutorial = InTutorial();
    const bool mission = g_pCurrentMission != nullptr;
    const int32_t stage = GetCampaignIndex(MissionNumber()) + 1;
    SAreaPoint p = tutorial ? kTutorialAreas[area] : kAreas[area];
    if (!tutorial) {
        if (area == 1 && (!mission || stage < 3))
            return;
        if (area == 5 && mission && stage < 14)
            p = kAreas[3];
        if (area == 6 && mission && stage < 4)
            p = kAreas[0];
    } else if (area == 1) {
        return;
    }
    ScrollTo(p.x, p.y, atOnce);
}
