// CGameView: the skill side of orders: the skills the selection shares, running one
// for every selected unit, the right-click order, the double click's default skill
// and the skill menu's report.
#include "Mission/BaseMission.h"
#include "Screens/View/GameView.h"
#include "Screens/View/SelectionUnits.h"
#include "Screens/View/SkillMenu.h"
#include "Shell/Shell.h"
#include "Skill/Skill.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace selection;

namespace {

// Callers dereference g_pCurrentMission right after a true result, so the null test here covers
// them too.
bool TutorialRuns() { return g_pCurrentMission && g_pCurrentMission->m_bTutorial; }

// Null for a null slot, an emptied slot and an object that is not a CMovedObject alike, so callers
// need a single test.
CMovedObject* UnitIn(CBaseObject** slot) { return slot && *slot ? dynamic_cast<CMovedObject*>(*slot) : nullptr; }

// The index of the skill among the unit's own, -1 when it has not got it.
int32_t OwnSkillIndex(const CMovedObject& unit, const CSkill* skill) {
    // The second bound keeps the scan inside m_apSkills even if the count exceeds the array.
    for (int32_t i = 0; i < unit.m_iSkillCount && i < kMaxSkills; ++i)
        if (unit.m_apSkills[i] == skill)
            return i;
    return -1;
}

// The unit speaks for the skill when it has it; the skill runs.
void SpeakAndApply(const CSkill* skill, CBaseObject** target, CBaseObject** slot, CMovedObject& unit) {
    if (const int32_t index = OwnSkillIndex(unit, skill); index >= 0)
        unit.PlaySkillSound(index);
    skill->Apply(target, slot);
}

} // namespace

// Builds the intersection of the selected units' usable skills. The first unit's applicable skills
// seed the list, then each later unit strikes out what it lacks or cannot apply. The order stays
// that of the first unit: if it offers A, B, C and the second unit has C and A, the result is A,
// C.
void CGameView::CollectCommonSkills() {
    // The open menu reports a row number that ExecuteSkill uses as an index into m_pCommonSkills,
    // so the list must not change until the menu closes.
    if (IsSkillMenuOpen(this))
        return;
    m_iCommonSkills = 0;
    if (m_iSelected > 0) {
        const bool selfTarget = IsSelected(*this, m_pHovered);
        // With the pointer on a selected unit, each unit is tested against its own slot instead of
        // the hovered one. ExecuteSkill makes the same substitution when it applies the skill.
        const auto targetFor = [&](CBaseObject** slot) { return selfTarget ? slot : m_pHovered; };
        CMovedObject* first = UnitIn(m_pSelected[0]);
        for (int32_t i = 0; first && i < first->m_iSkillCount && i < kMaxSkills; ++i) {
            CSkill* skill = first->m_apSkills[i];
            if (skill && m_iCommonSkills < kMaxCommonSkills &&
                skill->CanApply(targetFor(m_pSelected[0]), m_pSelected[0]))
                m_pCommonSkills[m_iCommonSkills++] = skill;
        }
        for (int u = 1; u < m_iSelected && u < kMaxSelected && m_iCommonSkills > 0; ++u) {
            CBaseObject** slot = m_pSelected[u];
            CMovedObject* unit = UnitIn(slot);
            if (!unit || unit->m_iSkillCount <= 0) {
                m_iCommonSkills = 0;
                break;
            }
            // Compacts the list in place. kept never runs ahead of i, so no entry is overwritten
            // before it has been read.
            int32_t kept = 0;
            for (int32_t i = 0; i < m_iCommonSkills; ++i) {
                CSkill* skill = m_pCommonSkills[i];
                if (unit->HasSkill(skill) && skill->CanApply(targetFor(slot), slot))
                    m_pCommonSkills[kept++] = skill;
            }
            m_iCommonSkills = kept;
        }
    }
    if (!m_pSkillMenu)
        return;
    // The menu is refilled even when nothing is in common, which leaves it with no rows. Rows are
    // copied in list order, so a row number is valid in both arrays.
    m_pSkillMenu->m_iCount = 0;
    m_pSkillMenu->m_iHighlight = -1;
    for (int32_t i = 0; i < m_iCommonSkills && i < CSkillMenu::kMaxRows; ++i)
        m_pSkillMenu->m_pSkills[m_pSkillMenu->m_iCount++] = m_pCommonSkills[i];
}

// Runs the common skill at this row for each selected unit that passes the checks, against
// m_pOrderTarget. Row -1, a menu without a highlight, is turned away by the first test. Both exits
// clear m_pOrderTarget, so the caller has to set it anew before each order.
void CGameView::ExecuteSkill(int row) {
    // Skills read the current world (a vehicle's way home, say): the message router made it
    // this view's.
    if (row < 0 || row >= m_iCommonSkills || row >= kMaxCommonSkills || m_iSelected <= 0 || !m_pCommonSkills[row]) {
        m_pOrderTarget = nullptr;
        return;
    }
    // An Apply may rebuild the selection (a lead that ends): work on the selection as it
    // was, and skip a unit whose slot no longer holds it.
    CSkill* skill = m_pCommonSkills[row];
    CBaseObject** const target = m_pOrderTarget;
    const int count = std::min<int>(m_iSelected, kMaxSelected);
    std::array<CBaseObject**, kMaxSelected> slots{};
    std::array<int32_t, kMaxSelected> ids{};
    bool targetSelected = false;
    for (int i = 0; i < count; ++i) {
        slots[static_cast<size_t>(i)] = m_pSelected[i];
        // The id is kept beside the slot because the slot address alone cannot tell whether
        // another object has moved in since. An empty slot gets -1.
        ids[static_cast<size_t>(i)] = m_pSelected[i] && *m_pSelected[i] ? (*m_pSelected[i])->m_iId : -1;
        // Settled before the first Apply, while the selection is still the one the player gave the
        // order to.
        targetSelected = targetSelected || (target && m_pSelected[i] == target);
    }
    bool spoken = false;
    for (int i = 0; i < count; ++i) {
        CBaseObject** slot = slots[static_cast<size_t>(i)];
        if (!IsHandleValid(slot, ids[static_cast<size_t>(i)]))
            continue;
        CMovedObject* unit = UnitIn(slot);
        if (!unit)
            continue;
        if (g_pCurrentMission) {
            // The two checks take their arguments in different orders: CheckSkill wants the target
            // first, CanApplySkill wants it last.
            const bool allowed = TutorialRuns() ? g_pCurrentMission->CheckSkill(target, skill, slot)
                                                : g_pCurrentMission->CanApplySkill(skill, slot, target);
            if (!allowed)
                continue;
        }
        // This test applies only to orders given through here. The double click's Skill_Unlink
        // calls Apply without it.
        if (CPerson* person = PersonIn(slot); person && person->GetLed())
            continue;
        // If the target was itself selected, every unit acts on its own slot: with three units
        // selected and the order given on one of them, three different targets result. CanApply is
        // asked again for each unit because an earlier unit's Apply may have changed the world.
        CBaseObject** unitTarget = targetSelected ? slot : target;
        if (!skill->CanApply(unitTarget, slot))
            continue;
        const int32_t index = OwnSkillIndex(*unit, skill);
        // One order gives one voice: the first unit that gets this far and owns the skill speaks,
        // the rest act silently.
        if (!spoken && index >= 0) {
            unit->PlaySkillSound(index);
            spoken = true;
        }
        skill->Apply(unitTarget, slot);
    }
    m_pOrderTarget = nullptr;
}

// Either runs the single common skill at once or opens the menu to choose. The click is consumed
// in every case, even when no order comes of it.
bool CGameView::OnRButtonDown(int x, int y) {
    // The frame found the hover where the pointer was then; a fast move leaves it behind,
    // and the skills on offer with it.
    if (x != m_iHoverX || y != m_iHoverY) {
        FindHoveredAt(x, y);
        CollectCommonSkills();
    }
    // Without a selection the click first acts like a left button release at the same point, which
    // may select a unit. If nothing is selected after that, there is nobody to order.
    if (m_iSelected <= 0) {
        OnLButtonUp(x, y);
        if (m_iSelected <= 0)
            return true;
    }
    const bool onSelected = m_iSelected > 1 && IsSelected(*this, m_pHovered);
    // Takes the zoom out of the screen point: x 300 at zoom 2 stores 150. The cast drops the
    // fraction.
    m_iOrderX = static_cast<int32_t>(static_cast<float>(x) / m_fZoom);
    m_iOrderY = static_cast<int32_t>(static_cast<float>(y) / m_fZoom);
    const int32_t n = m_iCommonSkills;
    bool leadPair = false;
    // True when two persons are selected and the pointer is on someone whom one of them leads or
    // is led by. It keeps a lone skill from running at once, so the player gets the menu instead.
    if (CBaseObject* hovered = m_pHovered ? *m_pHovered : nullptr; hovered && m_iSelected == 2) {
        CPerson* a = PersonIn(m_pSelected[0]);
        CPerson* b = PersonIn(m_pSelected[1]);
        if (a && b)
            for (CPerson* p : {a, b})
                leadPair = leadPair || hovered == p->GetLed() || hovered == p->GetLeader();
    }
    // A click on the only selected unit also opens the menu rather than running its one skill
    // unasked.
    const bool onOnlyUnit = m_iSelected == 1 && m_pHovered && m_pHovered == m_pSelected[0];
    if (n == 1 && !onSelected && !IsSkillMenuOpen(this) && !onOnlyUnit && !leadPair) {
        // Refreshes the list just before use. Should it come back empty, ExecuteSkill(0) rejects
        // the row and clears the target.
        CollectCommonSkills();
        if (TutorialRuns() &&
            !g_pCurrentMission->CanCommand(m_iCommonSkills > 0 ? m_pCommonSkills[0] : nullptr, m_pHovered))
            return true;
        m_pOrderTarget = m_pHovered;
        ExecuteSkill(0);
        return true;
    }
    if (n == 0 && !onSelected && !leadPair)
        return true;
    if (IsSkillMenuOpen(this) || !m_pSkillMenu)
        return true;
    // The rows must be filled before Open, which computes the menu's height from m_iCount. Once
    // the menu is open CollectCommonSkills returns at once.
    CollectCommonSkills();
    m_pOrderTarget = m_pHovered;
    m_pSkillMenu->Open(x, y);
    if (TutorialRuns() && !g_pCurrentMission->OnCommand(m_pHovered))
        m_pSkillMenu->Close();
    return true;
}

// The menu calls this before it closes, so a CollectCommonSkills during the Apply calls still
// leaves the rows alone.
bool CGameView::OnWidgetCommand(CUIWidget* widget) {
    if (widget && widget == m_pSkillMenu)
        ExecuteSkill(m_pSkillMenu->m_iHighlight);
    return true;
}

// Applies the default skill directly, without ExecuteSkill and its mission checks, which is why a
// running tutorial is turned away first. False means the double click was not handled here, true
// that it was consumed, with or without a skill run.
bool CGameView::OnLButtonDblClk(int, int) {
    if (!m_bInputEnabled || TutorialRuns() || m_iCommonSkills <= 0)
        return false;
    // Each skill class exists once, so its internal name names it.
    const auto firstRowOf = [this](std::initializer_list<const char*> names) -> const CSkill* {
        // The list's order decides, not that of the names: if Skill_DropEquipment stands before
        // Skill_SendDog in m_pCommonSkills, it wins although it is named second.
        for (int32_t i = 0; i < m_iCommonSkills && i < kMaxCommonSkills; ++i)
            for (const char* name : names)
                if (m_pCommonSkills[i] && std::strcmp(m_pCommonSkills[i]->GetName(), name) == 0)
                    return m_pCommonSkills[i];
        return nullptr;
    };
    if (m_iSelected == 1) {
        CMovedObject* unit = UnitIn(m_pSelected[0]);
        if (!unit || !m_pHovered || !*m_pHovered)
            return false;
        // A double click on anything but the selected unit itself is consumed without effect.
        if ((*m_pHovered)->m_iId != unit->m_iId)
            return true;
        const CSkill* skill =
            CarIn(m_pSelected[0])
                ? firstRowOf({"Skill_CrewGetOut"})
                : firstRowOf({"Skill_SendDog", "Skill_DropEquipment", "Skill_DragWeapon", "Skill_DropWeapon"});
        if (skill && skill->CanApply(m_pHovered, m_pSelected[0]))
            SpeakAndApply(skill, m_pHovered, m_pSelected[0], *unit);
        return true;
    }
    if (m_iSelected == 2) {
        CPerson* a = PersonIn(m_pSelected[0]);
        CPerson* b = PersonIn(m_pSelected[1]);
        if (!m_pSelected[0] || !*m_pSelected[0] || !m_pSelected[1] || !*m_pSelected[1] || !m_pHovered || !*m_pHovered)
            return false;
        const int32_t id = (*m_pHovered)->m_iId;
        // Either member of the pair may be under the pointer, but both selected units must be
        // persons.
        if (!a || !b || (id != a->m_iId && id != b->m_iId))
            return true;
        const CSkill* skill = firstRowOf({"Skill_Unlink"});
        // The first selected person always performs the unlink, whichever of the two was clicked.
        CBaseObject** first = m_pSelected[0];
        if (skill && skill->CanApply(m_pHovered, first))
            SpeakAndApply(skill, m_pHovered, first, *a);
        return true;
    }
    // Larger selections have no default skill.
    return true;
}
