// CGameView: the selection, the band, the left button, the key table and the cursor
// choice. The skill side of orders is in GameViewSkills.cpp.
#include "Base/BankSprite.h"
#include "Base/Config.h"
#include "Cursors/Cursors.h"
#include "Mission/BaseMission.h"
#include "Platform/Input.h"
#include "Screens/View/GameView.h"
#include "Screens/View/SelectionUnits.h"
#include "Screens/View/SkillMenu.h"
#include "Shell/Shell.h"
#include "Skill/Skill.h"
#include "Units/House/House.h"
#include "World/Environment/Environment.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace selection;

namespace selection {

// A null slot, an emptied slot and an object of another kind all give null, so callers can pass
// raw table or hover slots.
CPerson* PersonIn(CBaseObject** slot) {
    return slot && *slot && (*slot)->m_iKind == kKindPerson ? dynamic_cast<CPerson*>(*slot) : nullptr;
}

CCar* CarIn(CBaseObject** slot) {
    return slot && *slot && (*slot)->m_iKind == kKindCar ? dynamic_cast<CCar*>(*slot) : nullptr;
}

// A person is accepted without further tests, while a car is refused once it is a wreck.
// Visibility and layer are not checked here, unlike in BandMaySelect.
CMovedObject* ClickableUnitIn(CBaseObject** slot) {
    if (CPerson* person = PersonIn(slot))
        return person;
    CCar* car = CarIn(slot);
    return car && car->m_iMode != kCarModeWreck ? car : nullptr;
}

bool BandMaySelect(const CPerson& person) {
    if (!person.m_bVisible || person.m_iLayer == kLayerInVehicle)
        return false;
    if (person.m_iLayer != kLayerInHouse)
        return true;
    // Inside a house only while its interior is shown.
    const auto* house = dynamic_cast<const CHouse*>(person.GetHouse());
    // A person on the house layer whose house is null or not a CHouse still passes; only a known
    // house with its interior hidden refuses.
    return !house || house->m_bInterior;
}

bool BandMaySelect(const CCar& car) {
    return car.m_bVisible && car.m_iMode != kCarModeWreck && car.m_iLayer != kLayerInVehicle;
}

// Compares slot addresses, not objects, because the selection list stores slots.
bool IsSelected(const CGameView& view, CBaseObject** slot) {
    if (!slot)
        return false;
    for (int i = 0; i < view.m_iSelected && i < kMaxSelected; ++i)
        if (view.m_pSelected[i] == slot)
            return true;
    return false;
}

// Asks the platform for the key's present state instead of reading m_bCtrl, which changes only
// through key events.
bool CtrlHeld() { return Platform::IsKeyDown(static_cast<int>(kKeyControl)); }

} // namespace selection

namespace {

bool TutorialRuns() { return g_pCurrentMission && g_pCurrentMission->m_bTutorial; }

CMovedObject* UnitIn(CBaseObject** slot) { return slot && *slot ? dynamic_cast<CMovedObject*>(*slot) : nullptr; }

// The band in world coordinates: the smaller corner at the camera of the drag start,
// the larger one at the current camera.
struct SWorldBand {
    float left, top, right, bottom;
};

// The band must overlap more than half of the current frame in both directions. A frame of 20 by
// 40 needs an overlap above 10 across and above 20 down; exactly half is not enough. Without
// overlap the difference is zero or negative, so the test fails by itself.
bool Covers(const SWorldBand& band, const CMovedObject& unit) {
    const CAnimation* animation = unit.m_pActAnim;
    if (!HasGraphic(animation, unit.m_cActDir))
        return false;
    const CBankFrame* f = (*animation)[static_cast<size_t>(unit.m_cActDir)]->GetFrame(unit.m_iFrame);
    if (!f)
        return false;
    const float fl = unit.m_fDrawX + static_cast<float>(f->iXOffset);
    const float ft = unit.m_fDrawY + static_cast<float>(f->iYOffset);
    const float w = std::min(fl + static_cast<float>(f->iWidth), band.right) - std::max(fl, band.left);
    const float h = std::min(ft + static_cast<float>(f->iHeight), band.bottom) - std::max(ft, band.top);
    return w > static_cast<float>(f->iWidth / 2) && h > static_cast<float>(f->iHeight / 2);
}

// A null path and a path missing from the table both fall back to row 0, so the result is never
// null.
SCursor* CursorByPath(const char* path) {
    if (path)
        for (SCursor& cursor : g_aCursors)
            if (std::strcmp(cursor.szPath, path) == 0)
                return &cursor;
    return &g_aCursors[0];
}

// Cursor table rows: plain frame of each scroll cursor; frame 1 follows it.
constexpr int kCursorDefault = 0;
constexpr int kCursorUse = 2;
constexpr int kCursorBand = 3;
constexpr int kCursorSelect = 4;
constexpr int kCursorScrollLeft = 6;
constexpr int kCursorScrollRight = 8;
constexpr int kCursorScrollTop = 10;
constexpr int kCursorScrollBottom = 12;
constexpr int kCursorScrollUpperLeft = 14;
constexpr int kCursorScrollBottomLeft = 16;
constexpr int kCursorScrollUpperRight = 18;
constexpr int kCursorScrollBottomRight = 20;

} // namespace

CSkillMenu* CreateSkillMenu(CGameView* owner) {
    if (!owner)
        return nullptr;
    // An existing menu is detached first, so that the owner does not end up with two.
    if (owner->m_pSkillMenu)
        owner->RemoveWidget(owner->m_pSkillMenu);
    auto* menu = new CSkillMenu(owner);
    owner->AddWidget(menu);
    return menu;
}

bool IsSkillMenuOpen(const CGameView* view) { return view && view->m_pSkillMenu && view->m_pSkillMenu->m_bOpen; }

// ---- the selection ----

void CGameView::ClearSelection(bool keepMarks) {
    for (int i = 0; i < m_iSelected && i < kMaxSelected; ++i) {
        if (CMovedObject* unit = UnitIn(m_pSelected[i])) {
            unit->m_bSelected = 0;
            if (!keepMarks)
                unit->m_iSelectCandidate = 0;
        }
        m_pSelected[i] = nullptr;
    }
    m_iSelected = 0;
}

// Quietly refuses an empty slot, a unit the tutorial mission does not allow, a unit already
// flagged and any unit once the list is full.
void CGameView::AddToSelection(CBaseObject** slot) {
    CMovedObject* unit = UnitIn(slot);
    if (!unit)
        return;
    if (TutorialRuns() && !g_pCurrentMission->CanSelect(slot))
        return;
    // The flag serves as the duplicate check, so flag and list have to change together; a unit
    // flagged but not listed could not be added.
    if (unit->m_bSelected || m_iSelected >= kMaxSelected)
        return;
    unit->m_bSelected = 1;
    unit->m_iSelectCandidate = 0;
    m_pSelected[m_iSelected++] = slot;
}

void CGameView::RemoveFromSelection(CBaseObject** slot) {
    CMovedObject* unit = UnitIn(slot);
    if (!unit || m_iSelected <= 0)
        return;
    unit->m_bSelected = 0;
    unit->m_iSelectCandidate = 0;
    // Closes the gap while keeping the order, then nulls the tail: A, B, C without B becomes A, C,
    // null.
    int n = 0;
    for (int i = 0; i < m_iSelected && i < kMaxSelected; ++i)
        if (m_pSelected[i] != slot)
            m_pSelected[n++] = m_pSelected[i];
    for (int i = n; i < m_iSelected && i < kMaxSelected; ++i)
        m_pSelected[i] = nullptr;
    m_iSelected = n;
}

void CGameView::UpdateSelectionRect(int x, int y) {
    if (!m_bInputEnabled || !m_bDragging)
        return;
    // An x of -1 keeps the last drag point. The Ctrl key handlers use this to refresh the marks
    // without a pointer move.
    if (x != -1) {
        m_iDragX = x;
        m_iDragY = y;
    }
    // The zoom is a divisor below, so zero or less must stop here.
    if (!m_pWorld || m_fZoom <= 0.0f)
        return;
    const bool ctrl = CtrlHeld();
    const auto at = [this](int32_t screen, int32_t camera) {
        return static_cast<float>(screen) / m_fZoom + static_cast<float>(camera);
    };
    // As the corners use different cameras, scrolling during the drag widens the band: from x 100
    // to 300 at zoom 1, with the camera moving from 0 to 50, it covers 100 to 350.
    const SWorldBand band{
        at(std::min(m_iDragStartX, m_iDragX), m_iDragCameraX), at(std::min(m_iDragStartY, m_iDragY), m_iDragCameraY),
        at(std::max(m_iDragStartX, m_iDragX), m_iCameraX), at(std::max(m_iDragStartY, m_iDragY), m_iCameraY)};
    const auto mark = [&](CMovedObject& unit) {
        // Mark 0 means not covered, 1 means to be added, and 2 means a selected unit that Ctrl
        // will take out. SelectByBand acts on these marks when the button is released.
        unit.m_iSelectCandidate = !Covers(band, unit) ? 0 : (ctrl && unit.m_bSelected ? 2 : 1);
    };
    CObjectTable<CBaseObject>& persons = m_pWorld->Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i)
        if (CPerson* person = PersonIn(persons.Slot(i)); person && BandMaySelect(*person))
            mark(*person);
    CObjectTable<CBaseObject>& cars = m_pWorld->Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i)
        if (CCar* car = CarIn(cars.Slot(i)); car && BandMaySelect(*car))
            mark(*car);
}

// Rebuilds the list from the units' own selected flags, for when the slots held so far can no
// longer be relied on. Cars are taken before persons, so when the list overflows it is persons
// that lose their flag first.
void CGameView::RebuildSelection(bool closeMenu) {
    m_pHovered = nullptr;
    for (auto& slot : m_pSelected)
        slot = nullptr;
    m_iSelected = 0;
    if (m_pWorld) {
        // Beyond 64 flagged units the others lose their flag, so flags and list agree.
        const auto take = [this](CBaseObject** slot, CMovedObject& unit) {
            if (!unit.m_bSelected)
                return;
            if (m_iSelected < kMaxSelected)
                m_pSelected[m_iSelected++] = slot;
            else
                unit.m_bSelected = 0;
        };
        CObjectTable<CBaseObject>& cars = m_pWorld->Cars();
        for (int32_t i = 0; i < cars.GetHighWater(); ++i)
            if (CCar* car = CarIn(cars.Slot(i)))
                take(cars.Slot(i), *car);
        CObjectTable<CBaseObject>& persons = m_pWorld->Persons();
        for (int32_t i = 0; i < persons.GetHighWater(); ++i)
            if (CPerson* person = PersonIn(persons.Slot(i)))
                take(persons.Slot(i), *person);
    }
    // The open state is read before the flag is cleared, because it decides below whether to
    // reopen. ChooseCursor collects the common skills of the new selection before the menu opens
    // again at its old position; with nothing selected the menu closes instead.
    const bool wasOpen = IsSkillMenuOpen(this);
    if (m_pSkillMenu)
        m_pSkillMenu->m_bOpen = false;
    ChooseCursor();
    if (wasOpen) {
        if (m_iSelected > 0)
            m_pSkillMenu->Open(m_pSkillMenu->GetX(), m_pSkillMenu->GetY());
        else
            m_pSkillMenu->Close();
    }
    // Applies to a menu that was just reopened as well, so closeMenu wins over keeping it open.
    if (closeMenu && IsSkillMenuOpen(this))
        m_pSkillMenu->Close();
}

// Ends the menu, the drag and the pending targets but leaves the selection alone. Widget input is
// unblocked only if a drag was running, since it is the drag that blocked it.
void CGameView::DropWorldInput() {
    if (IsSkillMenuOpen(this))
        m_pSkillMenu->Close();
    if (m_bDragging) {
        m_bDragging = 0;
        SetWidgetInputBlocked(false);
    }
    m_pHovered = nullptr;
    m_pOrderTarget = nullptr;
    m_iCommonSkills = 0;
}

// ---- the left button ----

bool CGameView::OnLButtonDown(int x, int y) {
    if (!m_bInputEnabled)
        return false;
    // A second press during a drag is consumed without moving the start point.
    if (m_bDragging)
        return true;
    // The camera is remembered with the start point so that the band's first corner stays fixed in
    // the world while the view scrolls.
    m_iDragCameraX = m_iCameraX;
    m_iDragCameraY = m_iCameraY;
    m_iDragStartX = m_iDragX = x;
    m_iDragStartY = m_iDragY = y;
    m_bDragging = 1;
    // Must be undone when the drag ends, or the widgets stay blocked; OnLButtonUp and
    // DropWorldInput both do so.
    SetWidgetInputBlocked(true);
    return true;
}

namespace {

// A person joins with the person leading it and the person it leads.
void AddWithPartners(CGameView& view, CPerson& person, bool skipMarked) {
    view.AddToSelection(person.m_ppHandle);
    // With skipMarked, a partner carrying mark 1 is left to the caller's own loop. A partner
    // already selected is refused by AddToSelection, so a pair can be met from both sides without
    // being listed twice.
    for (CPerson* partner : {person.GetLeader(), person.GetLed()})
        if (partner && !(skipMarked && partner->m_iSelectCandidate == 1))
            view.AddToSelection(partner->m_ppHandle);
}

void RemoveWithPartners(CGameView& view, CPerson& person) {
    view.RemoveFromSelection(person.m_ppHandle);
    for (CPerson* partner : {person.GetLeader(), person.GetLed()})
        if (partner)
            view.RemoveFromSelection(partner->m_ppHandle);
}

// Uses the marks left by the last UpdateSelectionRect instead of measuring again, and resets them
// to 0 as it goes. Without Ctrl the old selection is dropped first and mark 2 has no effect except
// being cleared.
void SelectByBand(CGameView& view, bool ctrl) {
    if (!ctrl)
        view.ClearSelection(true);
    if (!view.m_pWorld)
        return;
    CObjectTable<CBaseObject>& persons = view.m_pWorld->Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        CPerson* person = PersonIn(persons.Slot(i));
        if (!person || !BandMaySelect(*person))
            continue;
        if (person->m_iSelectCandidate == 1)
            AddWithPartners(view, *person, true);
        else if (ctrl && person->m_iSelectCandidate == 2)
            RemoveWithPartners(view, *person);
        person->m_iSelectCandidate = 0;
    }
    CObjectTable<CBaseObject>& cars = view.m_pWorld->Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
        CCar* car = CarIn(cars.Slot(i));
        if (!car || !BandMaySelect(*car))
            continue;
        if (car->m_iSelectCandidate == 1)
            view.AddToSelection(cars.Slot(i));
        else if (ctrl && car->m_iSelectCandidate == 2)
            view.RemoveFromSelection(cars.Slot(i));
        car->m_iSelectCandidate = 0;
    }
}

void SelectByClick(CGameView& view, bool ctrl) {
    CMovedObject* unit = ClickableUnitIn(view.m_pHovered);
    if (!unit) {
        // A click on empty ground drops the selection, but with Ctrl held it changes nothing, so a
        // missed click does not lose the group.
        if (!ctrl)
            view.ClearSelection(false);
        return;
    }
    CBaseObject** slot = view.m_pHovered;
    CPerson* person = PersonIn(slot);
    // Ctrl on a selected unit takes it out, together with its partners if it is a person; Ctrl on
    // any other unit adds to what is there.
    if (ctrl && unit->m_bSelected) {
        if (person)
            RemoveWithPartners(view, *person);
        else
            view.RemoveFromSelection(slot);
        return;
    }
    if (!ctrl)
        view.ClearSelection(false);
    // No loop over the marks follows a click, so partners are added whatever their mark.
    if (person)
        AddWithPartners(view, *person, false);
    else
        view.AddToSelection(slot);
}

} // namespace

bool CGameView::OnLButtonUp(int x, int y) {
    if (!m_bInputEnabled)
        return false;
    const bool ctrl = CtrlHeld();
    if (m_bDragging) {
        m_iDragX = x;
        m_iDragY = y;
        SetWidgetInputBlocked(false);
        m_bDragging = 0;
        // Both directions must exceed 3 pixels for a band. A drag of 40 by 2 pixels therefore
        // counts as a click and falls through to the code below.
        if (std::abs(x - m_iDragStartX) > 3 && std::abs(y - m_iDragStartY) > 3) {
            SelectByBand(*this, ctrl);
            ChooseCursor();
            return true;
        }
    }
    // The frame found the hover where the pointer was then; a fast move leaves it behind.
    if (x != m_iHoverX || y != m_iHoverY)
        FindHoveredAt(x, y);
    SelectByClick(*this, ctrl);
    ChooseCursor();
    return true;
}

void CGameView::OnMouseMoveSelection(int x, int y) { UpdateSelectionRect(x, y); }

// ---- keys ----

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
        // Ctrl decides between marks 1 and 2, so a running band is marked again at once; without a
        // drag the call returns early.
        UpdateSelectionRect(-1, -1);
        break;
    case kKeyLeft:
        // Each arrow owns one bit until its key is released, so two held arrows can be set
        // together.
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
        // The speeds go 1, 2, 4, so the third key does not set 3.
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
        // Releasing Ctrl turns mark 2 back into 1 for units still under the band.
        UpdateSelectionRect(-1, -1);
        break;
    case kKeyLeft:
        // Clears this key's bit only, so another arrow still held goes on scrolling.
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

// ---- the cursor ----

namespace {

// A scroll cursor: frame 1 when the view cannot scroll further that way.
SCursor* ScrollCursor(int row, bool atLimit) { return &g_aCursors[row + (atLimit ? 1 : 0)]; }

} // namespace

// Common skills come first, then the screen edges, then the band, then a unit under the pointer;
// the default row stays if none applies.
void CGameView::ChooseCursor() {
    CollectCommonSkills();
    SCursor* cursor = &g_aCursors[kCursorDefault];
    if (m_iCommonSkills == 1) {
        // A missing skill or a path not in the table ends at row 0 through CursorByPath.
        cursor = CursorByPath(m_pCommonSkills[0] ? m_pCommonSkills[0]->m_pCursor : nullptr);
    } else if (m_iCommonSkills > 1) {
        cursor = &g_aCursors[kCursorUse];
    } else {
        // The scroll range starts at 32 across and 16 down, not at zero, so these values already
        // count as the left and top limits.
        const bool atLeft = m_iScrollX <= 32, atRight = m_iScrollX >= GetMaxScrollX();
        const bool atTop = m_iScrollY <= 16, atBottom = m_iScrollY >= GetMaxScrollY();
        const int32_t w = g_Config.ScreenWidth, h = g_Config.ScreenHeight;
        const int x = m_iMouseX, y = m_iMouseY;
        // At a height of 600, y from 0 to 2 is the top edge and y from 598 on is the bottom edge.
        const bool top = y<3, bottom = y> h - 3;
        if (x < 3) {
            if (top)
                cursor = ScrollCursor(kCursorScrollUpperLeft, atLeft && atTop);
            else if (bottom)
                cursor = ScrollCursor(kCursorScrollBottomLeft, atLeft && atBottom);
            else
                cursor = ScrollCursor(kCursorScrollLeft, atLeft);
        } else if (x > w - 3) {
            if (top)
                cursor = ScrollCursor(kCursorScrollUpperRight, atRight && atTop);
            else if (bottom)
                cursor = ScrollCursor(kCursorScrollBottomRight, atRight && atBottom);
            else
                cursor = ScrollCursor(kCursorScrollRight, atRight);
        } else if (top) {
            cursor = ScrollCursor(kCursorScrollTop, atTop);
        } else if (bottom) {
            cursor = ScrollCursor(kCursorScrollBottom, atBottom);
        } else if (m_bDragging) {
            // Reached only away from the edges, so a drag that touches an edge shows the scroll
            // cursor instead.
            cursor = &g_aCursors[kCursorBand];
        } else if (ClickableUnitIn(m_pHovered)) {
            // Uses the same test as SelectByClick, so this cursor does not appear over a wreck,
            // which a click would not select.
            cursor = &g_aCursors[kCursorSelect];
        }
    }
    SetCursor(cursor);
}
