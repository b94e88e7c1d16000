/*
 * A box that flips its tick on each press inside it and tells its owner at once, without waiting
 * for the release. Both pictures are borrowed from the picture manager and given back in the
 * destructor.
 */
#include "Ui/UICheckBox.h"

#include "Base/MPGManager.h"
#include "Ui/Location.h"

#include <algorithm>
#include <string>

CUICheckBox::CUICheckBox(CLocation* owner, int x, int y, const char* pictureName) : CUIWidget(owner, x, y) {
    std::string name = pictureName ? pictureName : "";
    if (g_pMPGManager) {
        m_pPlain = g_pMPGManager->Get(name.c_str(), false);
        m_pTicked = g_pMPGManager->Get((name + "_checked").c_str(), false);
    }
    // A missing picture counts as 0 x 0.
    m_iWidth = std::max(m_pPlain ? m_pPlain->m_iWidth : 0, m_pTicked ? m_pTicked->m_iWidth : 0);
    // The larger of the two sizes counts, so the clickable area does not change with the tick: 20
    // x 18 and 24 x 16 give 24 x 18.
    m_iHeight = std::max(m_pPlain ? m_pPlain->m_iHeight : 0, m_pTicked ? m_pTicked->m_iHeight : 0);
}

CUICheckBox::~CUICheckBox() {
    // The manager may be gone by now, and then there is nobody to give the pictures back to.
    if (g_pMPGManager) {
        if (m_pPlain)
            g_pMPGManager->Release(m_pPlain);
        if (m_pTicked)
            g_pMPGManager->Release(m_pTicked);
    }
}

void CUICheckBox::Draw() {
    if (CMPGItem* item = m_bTicked ? m_pTicked : m_pPlain)
        item->Draw(m_iX, m_iY, 0.9f);
}

bool CUICheckBox::OnLButtonDown(int x, int y) {
    if (x < m_iX || x >= m_iX + m_iWidth || y < m_iY || y >= m_iY + m_iHeight)
        return false;
    // Flipped before the command, so the owner's handler already sees the new state.
    m_bTicked = !m_bTicked;
    if (m_pOwner)
        m_pOwner->OnWidgetCommand(this);
    return true;
}
