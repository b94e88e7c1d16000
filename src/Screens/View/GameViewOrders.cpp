// CGameView: selection, orders, the key table and the cursor choice.
#include "Base/Config.h"
#include "Screens/View/GameView.h"

CSkillMenu* CreateSkillMenu(CGameView*) { return nullptr; }

bool IsSkillMenuOpen(const CGameView*) { return false; }

void CGameView::ClearSelection(bool) {
    m_iSelected = 0;
    for (auto& slot : m_pSelected)
        slot = nullptr;
}

void CGameView::AddToSelection(CBaseObject**) {}

void CGameView::RemoveFromSelection(CBaseObject**) {}

void CGameView::UpdateSelectionRect(int, int) {}

void CGameView::RebuildSelection(bool) { m_pHovered = nullptr; }

void CGameView::CollectCommonSkills() {
    if (!IsSkillMenuOpen(this))
        m_iCommonSkills = 0;
}

void CGameView::ExecuteSkill(int) { m_pOrderTarget = nullptr; }

void CGameView::OnMouseMoveSelection(int x, int y) { UpdateSelectionRect(x, y); }

bool CGameView::OnLButtonDown(int, int) { return m_bInputEnabled != 0; }

bool CGameView::OnLButtonUp(int, int) { return m_bInputEnabled != 0; }

bool CGameView::OnLButtonDblClk(int, int) { return false; }

bool CGameView::OnRButtonDown(int, int) { return true; }

bool CGameView::OnWidgetCommand(CUIWidget*) { return true; }

bool CGameView::OnKeyDown(uint32_t key) {
    switch (key) {
    case 0x0D:
        Zoom(0);
        break;
    case kKeyShift:
        m_bShift = 1;
        break;
    case kKeyControl:
        m_bCtrl = 1;
        UpdateSelectionRect(-1, -1);
        break;
    case kKeyLeft:
        m_iKeyScroll |= kScrollLeft;
        break;
    case kKeyUp:
        m_iKeyScroll |= kScrollUp;
        break;
    case kKeyRight:
        m_iKeyScroll |= kScrollRight;
        break;
    case kKeyDown:
        m_iKeyScroll |= kScrollDown;
        break;
    case '1':
        g_Config.GameSpeed = 1;
        break;
    case '2':
        g_Config.GameSpeed = 2;
        break;
    case '3':
        g_Config.GameSpeed = 4;
        break;
    case kKeyAdd:
        Zoom(1);
        break;
    case kKeySubtract:
        Zoom(-1);
        break;
    default:
        break;
    }
    return true;
}

bool CGameView::OnKeyUp(uint32_t key) {
    switch (key) {
    case kKeyShift:
        m_bShift = 0;
        break;
    case kKeyControl:
        m_bCtrl = 0;
        UpdateSelectionRect(-1, -1);
        break;
    case kKeyLeft:
        m_iKeyScroll &= ~kScrollLeft;
        break;
    case kKeyUp:
        m_iKeyScroll &= ~kScrollUp;
        break;
    case kKeyRight:
        m_iKeyScroll &= ~kScrollRight;
        break;
    case kKeyDown:
        m_iKeyScroll &= ~kScrollDown;
        break;
    default:
        break;
    }
    return true;
}

void CGameView::ChooseCursor() { CollectCommonSkills(); }
