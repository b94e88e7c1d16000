/*
 * Shows a column of skill icons, tracks the row under the pointer and reports the chosen one to
 * the owner. Open places the column and makes it the owner's modal widget, and Close gives that up
 * again. In between, mouse moves set m_iHighlight through RowAt, and a press followed by a release
 * acts on that highlight. The owner must have filled m_pSkills and m_iCount before Open, since the
 * height comes from the count.
 */
#include "Screens/View/SkillMenu.h"

#include "Base/Block.h"
#include "Base/Config.h"
#include "Cursors/Cursors.h"
#include "Mission/BaseMission.h"
#include "Screens/View/GameView.h"
#include "Shell/Shell.h"
#include "Skill/Skill.h"
#include "Ui/Location.h"
#include "World/HelpSys.h"

namespace {
constexpr float kIconDepth = 0.8f;

void ClearTooltip() {
    if (g_pHelpSys)
        g_pHelpSys->SetTooltip(nullptr);
}

bool TutorialRuns() { return g_pCurrentMission && g_pCurrentMission->m_bTutorial; }
} // namespace

CSkillMenu::CSkillMenu(CLocation* owner) : CUIWidget(owner, 0, 0, 2, 2) {}

CSkillMenu::~CSkillMenu() = default;

void CSkillMenu::Open(int x, int y) {
    m_bOpen = true;
    const int height = kRowHeight * m_iCount;
    // On a screen 1024 wide, x 957 is past the limit of 956 and becomes 989, which puts the right
    // edge at 1023.
    if (x + kColumnWidth > g_Config.ScreenWidth - kColumnWidth)
        x = g_Config.ScreenWidth - 35;
    // Four rows are 140 high, so on a screen 768 high y 700 becomes 627.
    if (y + height > g_Config.ScreenHeight)
        y = g_Config.ScreenHeight - height - 1;
    m_iX = x;
    m_iY = y;
    m_iWidth = kColumnWidth;
    m_iHeight = height;
    m_iHighlight = -1;
    m_bPressed = false;
    // The menu covers what the pointer named; until a row is under it the help line is
    // free (for the tutorial's hint).
    ClearTooltip();
    if (m_pOwner)
        m_pOwner->SetModalWidget(this);
    if (CLocation* screen = GetCurrentScreen())
        screen->SetCursor(&g_aCursors[0]);
}

void CSkillMenu::Close() {
    m_bOpen = false;
    ClearTooltip();
    if (m_pOwner)
        m_pOwner->SetModalWidget(nullptr);
    if (CGameView* view = GetCurrentView())
        view->ChooseCursor();
}

void CSkillMenu::Draw() {
    if (!m_bOpen)
        return;
    for (int i = 0; i < m_iCount && i < kMaxRows; ++i) {
        const SSymbol* symbol = m_pSkills[i] ? m_pSkills[i]->m_pSymbol : nullptr;
        if (!symbol)
            symbol = &g_aSymbols[0];
        if (symbol->pPicture)
            symbol->pPicture->Draw(i == m_iHighlight ? 1 : 0, m_iX, m_iY + kRowHeight * i, kIconDepth, 1.0f);
    }
}

int CSkillMenu::RowAt(int x, int y) {
    // All comparisons are strict, so the pixel line where two rows meet belongs to neither and
    // gives -1.
    if (!HitTest(x, y) || x <= m_iX || x >= m_iX + kColumnWidth)
        return -1;
    for (int i = 0; i < m_iCount && i < kMaxRows; ++i)
        if (y > m_iY + kRowHeight * i && y < m_iY + kRowHeight * (i + 1))
            return i;
    return -1;
}

bool CSkillMenu::OnMouseMove(int x, int y) {
    if (!m_bOpen)
        return false;
    const int row = RowAt(x, y);
    if (row == m_iHighlight)
        return true;
    m_iHighlight = row;
    if (row < 0 || !m_pSkills[row])
        ClearTooltip();
    else if (g_pHelpSys)
        g_pHelpSys->SetTooltip(m_pSkills[row]->GetLabel());
    return true;
}

bool CSkillMenu::OnLButtonDown(int, int) {
    // Only a press made while the menu is open arms the release. The release of the right click
    // that opened the menu therefore chooses nothing, as Open clears the flag.
    if (m_bOpen)
        m_bPressed = true;
    return false;
}

bool CSkillMenu::OnLButtonUp(int, int) {
    if (!m_bOpen || !m_bPressed)
        return false;
    if (m_iHighlight >= 0) {
        // In the tutorial a wrong row is swallowed and the menu stays open for another try. With
        // no required skill set, no row is accepted.
        if (TutorialRuns() && (!m_pRequiredSkill || m_pRequiredSkill != m_pSkills[m_iHighlight]))
            return true;
        // Reports before closing, because the owner reads m_iHighlight and needs its skill list
        // unchanged.
        if (m_pOwner)
            m_pOwner->OnWidgetCommand(this);
        Close();
    } else if (m_bCloseOnMiss) {
        Close();
    }
    return true;
}

void CSkillMenu::GetSkillIconPosition(const CSkill* skill, int32_t* x, int32_t* y) const {
    *x = -100;
    *y = -100;
    for (int i = 0; skill && i < m_iCount && i < kMaxRows; ++i)
        if (m_pSkills[i] == skill) {
            *x = m_iX;
            *y = m_iY + kRowHeight * i;
            return;
        }
}
