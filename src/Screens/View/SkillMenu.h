#pragma once
#include "Ui/UIWidget.h"

#include <cstdint>

class CSkill;

// The popup column of skill icons through which the player picks one of several
// orders. The owner view fills the rows before it opens the menu; while open the menu
// is its owner's modal widget and reports the chosen row through the owner's
// OnWidgetCommand. The visible flag stays set: the open flag decides whether it draws
// and takes input.
class CSkillMenu : public CUIWidget {
public:
    static constexpr int kMaxRows = 64;
    static constexpr int kColumnWidth = 34;
    static constexpr int kRowHeight = 35;

    explicit CSkillMenu(CLocation* owner);
    ~CSkillMenu() override;

    void Draw() override;
    bool OnLButtonDown(int x, int y) override;
    bool OnLButtonUp(int x, int y) override;
    bool OnRButtonDown(int x, int y) override { return OnLButtonDown(x, y); }
    bool OnRButtonUp(int x, int y) override { return OnLButtonUp(x, y); }
    bool OnMouseMove(int x, int y) override;

    // At a screen point (the pointer of the right-click), kept on the screen.
    void Open(int x, int y);
    void Close();
    // The top left corner of the skill's row; (-100, -100) when no row holds it.
    void GetSkillIconPosition(const CSkill* skill, int32_t* x, int32_t* y) const;

    bool m_bOpen = false;
    int32_t m_iCount = 0;
    int32_t m_iHighlight = -1;
    CSkill* m_pSkills[kMaxRows] = {};
    bool m_bPressed = false;
    bool m_bCloseOnMiss = true;
    // While the tutorial runs, the only skill that may be chosen.
    CSkill* m_pRequiredSkill = nullptr;

private:
    int RowAt(int x, int y);
};
