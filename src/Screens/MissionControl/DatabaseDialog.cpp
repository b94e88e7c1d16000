/*
 * Runs a browsable database with two views: a scrolling list of icons for one category, and a page
 * for one entry. A negative m_iSelected means the list, any other value is an index into
 * m_Entries, and both drawing and clicks branch on it. Clicks on list rows and on cross references
 * go through ShowEntry, which resolves the name, to OpenEntry, which loads the pictures and swaps
 * the widgets. DrawList stores each row's screen position for ClickList, so a list click is tested
 * against the last drawn frame.
 */
#include "Screens/MissionControl/DatabaseDialog.h"

#include "Base/BitmapFont.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/MPGManager.h"
#include "Platform/GraphicsDevice.h"
#include "Platform/Text.h"
#include "Ui/Location.h"
#include "Ui/UIButton.h"
#include "Ui/UIScrollBar.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {
constexpr int kRowHeight = 50;
// The list and page windows are offsets from the panel's origin and serve both for clipping the
// drawing and for turning mouse positions into hits.
constexpr int kListX = 14, kListY = 45, kListW = 353, kListH = 217;
constexpr int kPageX = 10, kPageY = 97, kPageW = 383, kPageH = 171;
constexpr int kWheelStep = 16;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

CMPGItem* GetPicture(const char* name) { return g_pMPGManager ? g_pMPGManager->Get(name, true) : nullptr; }
// Takes the pointer by reference and nulls it, so a second release of the same member does
// nothing.
void ReleasePicture(CMPGItem*& item) {
    if (item && g_pMPGManager)
        g_pMPGManager->Release(item);
    item = nullptr;
}

// Draws through a narrowed viewport; the old one comes back afterwards.
class ClipScope {
public:
    // Without a device the pointer stays null, and the destructor then has nothing to restore.
    ClipScope(int x, int y, int w, int h) {
        if (!(m_pDevice = g_Direct3d.m_pDevice))
            return;
        m_Old = m_pDevice->GetViewport();
        Platform::Viewport v = m_Old;
        v.x = x, v.y = y, v.width = w, v.height = h;
        m_pDevice->SetViewport(v);
    }
    ~ClipScope() {
        if (m_pDevice)
            m_pDevice->SetViewport(m_Old);
    }
    // A copy would put the old viewport back a second time, possibly in the middle of another
    // scope.
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    Platform::GraphicsDevice* m_pDevice = nullptr;
    Platform::Viewport m_Old;
};
} // namespace

void CDatabaseDialog::Origin(int& x, int& y) {
    bool wide = g_Config.ScreenWidth == 1024;
    x = wide ? 301 : 192;
    y = wide ? 149 : 62;
}

CDatabaseDialog::CDatabaseDialog(CLocation* owner) : CUIContainer(owner, 0, 0) {
    int ox = 0, oy = 0;
    Origin(ox, oy);
    SetPosition(ox, oy);
    // Both scroll bars occupy the same place. ShowListWidgets and OpenEntry make sure that only
    // the one for the current view is visible.
    m_pTextScroll = new CUIScrollBar(owner, 395, 56, 211);
    m_pListScroll = new CUIScrollBar(owner, 395, 56, 211);
    m_pVehicles = new CUIButton(owner, 12, 2, "data/database/vehicles", true);
    m_pEquipment = new CUIButton(owner, 87, 2, "data/database/equip", true);
    m_pForces = new CUIButton(owner, 157, 2, "data/database/forces", true);
    m_pFunction = new CUIButton(owner, 185, 278, "data/database/function", true);
    m_pUsage = new CUIButton(owner, 267, 278, "data/database/usage", true);
    m_pBack = new CUIButton(owner, 8, 279, "data/database/back", false);
    for (CUIWidget* w : std::initializer_list<CUIWidget*>{m_pTextScroll, m_pListScroll, m_pVehicles, m_pEquipment,
                                                          m_pForces, m_pFunction, m_pUsage, m_pBack})
        AddChild(w);
    m_pBack->SetVisible(false);
    m_pUsage->SetVisible(false);
    m_pFunction->SetVisible(false);
    m_pTextScroll->SetVisible(false);
    Load();
}

CDatabaseDialog::~CDatabaseDialog() {
    FreeEntries();
    ReleasePictures();
}

void CDatabaseDialog::ReleasePictures() {
    ReleasePicture(m_pBackground);
    ReleasePicture(m_pPage);
    ReleasePicture(m_pLogo);
}

void CDatabaseDialog::SetBackground(const char* name) {
    ReleasePicture(m_pBackground);
    m_pBackground = GetPicture(name);
}

void CDatabaseDialog::OnDeviceReset() {
    int ox = 0, oy = 0;
    Origin(ox, oy);
    SetPosition(ox, oy);
}

bool CDatabaseDialog::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return m_bShown && CUIContainer::HandleMessage(message, wParam, lParam);
}

// Relies on m_Entries being ordered vehicles, equipment, forces. The range is half open: with
// m_iVehiclesEnd 10 and m_iEquipmentEnd 25, equipment covers 10 to 24. No category gives the empty
// range 0 to 0.
void CDatabaseDialog::CategoryRange(int32_t category, int& first, int& end) const {
    first = end = 0;
    if (category == kDbCategoryVehicles)
        first = 0, end = m_iVehiclesEnd;
    else if (category == kDbCategoryEquipment)
        first = m_iVehiclesEnd, end = m_iEquipmentEnd;
    else if (category == kDbCategoryForces)
        first = m_iEquipmentEnd, end = m_iEntryCount;
}

void CDatabaseDialog::UpdateListRange() {
    int first = 0, end = 0, n = 0;
    CategoryRange(m_iCategory, first, end);
    // Aliases have no row of their own, so they must not lengthen the scroll range.
    for (int i = first; i < end; ++i)
        if (!m_Entries[static_cast<size_t>(i)].HasAlias())
            ++n;
    m_pListScroll->SetMin(0);
    // Ten rows give 500 - 200 = 300, which leaves the last row ending 17 pixels above the bottom
    // of the 217 pixel window. Three rows would give -50, so the limit is held at 0.
    m_pListScroll->SetMax(std::max(0, n * kRowHeight - 200));
    m_pListScroll->SetScrollPos(m_pListScroll->m_iPos);
}

void CDatabaseDialog::UpdateTextRange() {
    // Without a page picture the height is 0 and so is the range. A picture 500 pixels high can
    // scroll by 500 - 171 = 329.
    int height = m_pPage ? m_pPage->m_iHeight : 0;
    m_pTextScroll->SetMin(0);
    m_pTextScroll->SetMax(std::max(0, height - kPageH));
    m_pTextScroll->SetScrollPos(m_pTextScroll->m_iPos);
}

void CDatabaseDialog::ReleaseToggles() {
    for (CUIButton* b : {m_pVehicles, m_pForces, m_pEquipment, m_pUsage, m_pFunction})
        b->SetPressed(false);
}

void CDatabaseDialog::SetCategoryToggles(int32_t category) {
    m_pVehicles->SetPressed(category == kDbCategoryVehicles);
    m_pForces->SetPressed(category == kDbCategoryForces);
    m_pEquipment->SetPressed(category == kDbCategoryEquipment);
}

// Changes only the widgets. Callers reset m_iSelected and the background themselves, since Draw
// chooses the view by the selection and not by these flags.
void CDatabaseDialog::ShowListWidgets() {
    m_pBack->SetVisible(false);
    m_pUsage->SetVisible(false);
    m_pFunction->SetVisible(false);
    for (CUIWidget* w : std::initializer_list<CUIWidget*>{m_pVehicles, m_pForces, m_pEquipment, m_pListScroll})
        w->SetVisible(true);
    m_pTextScroll->SetVisible(false);
}

void CDatabaseDialog::SelectCategory(int32_t category) {
    if (category == kDbCategoryNone)
        ReleaseToggles();
    else
        SetCategoryToggles(category);
    // The scroll position is reset only when the category changes. Opening an entry from the list
    // therefore keeps the position for the way back, while a cross reference into another category
    // leads back to the top of that list.
    if (category != m_iCategory) {
        m_iCategory = category;
        m_pListScroll->m_iPos = 0;
        UpdateListRange();
    }
}

// Page 1 is usage and page 2 is function. Asking for the current page returns at once, without
// reloading a picture or touching the buttons.
void CDatabaseDialog::SetPage(int32_t page) {
    if (page == m_iPage)
        return;
    if (m_iSelected >= 0) {
        ReleasePicture(m_pPage);
        char name[512];
        std::snprintf(name, sizeof name, "%s%s%s", "data/database/",
                      m_Entries[static_cast<size_t>(m_iSelected)].m_TypeName.c_str(), page == 1 ? "usage" : "function");
        m_pPage = GetPicture(name);
    }
    m_pUsage->SetPressed(page == 1);
    m_pFunction->SetPressed(page == 2);
    // Must follow the picture change, because the range is computed from the new picture's height.
    UpdateTextRange();
    m_iPage = page;
}

bool CDatabaseDialog::IsEntryKnown(std::string_view typeName) const {
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [&](const CDatabaseEntry& e) { return Platform::EqualsNoCase(e.m_TypeName, typeName); });
}

// Finds the entry by name without regard to case and opens it. An unknown name changes nothing.
void CDatabaseDialog::ShowEntry(std::string_view typeName) {
    const int count = static_cast<int>(m_Entries.size());
    for (int i = 0; i < count; ++i) {
        const CDatabaseEntry& e = m_Entries[static_cast<size_t>(i)];
        if (!Platform::EqualsNoCase(e.m_TypeName, typeName))
            continue;
        int target = i;
        // An alias is followed once: the entry it names shows in its place.
        if (i != m_iSelected && e.HasAlias())
            for (int j = 0; j < count; ++j)
                if (j != i && Platform::EqualsNoCase(m_Entries[static_cast<size_t>(j)].m_TypeName,
                                                     *e.Text(EDatabaseKey::kAlias))) {
                    // If no entry matches the alias, target keeps the value i and the alias entry
                    // itself opens.
                    target = j;
                    break;
                }
        // The entry already on screen is not opened again. The search goes on in case a later
        // entry bears the same name.
        if (target == m_iSelected)
            continue;
        OpenEntry(target);
        return;
    }
}

void CDatabaseDialog::OpenEntry(int index) {
    // Set first, because SetPage builds its picture name from the selected entry.
    m_iSelected = index;
    const CDatabaseEntry& e = m_Entries[static_cast<size_t>(index)];
    SelectCategory(e.m_iCategory);
    SetPage(2);
    // SetPage does nothing if page 2 was already current, and m_pPage would then still hold the
    // previous entry's picture. The function page is therefore loaded here in either case.
    ReleasePicture(m_pPage);
    ReleasePicture(m_pLogo);
    char name[512];
    std::snprintf(name, sizeof name, "%s%sfunction", "data/database/", e.m_TypeName.c_str());
    m_pPage = GetPicture(name);
    std::snprintf(name, sizeof name, "%s%slogo", "data/database/", e.m_TypeName.c_str());
    m_pLogo = GetPicture(name);
    UpdateTextRange();
    m_pBack->SetVisible(true);
    m_pUsage->SetVisible(true);
    m_pFunction->SetVisible(true);
    // The two toggles are set here for the same reason: SetPage may have returned before reaching
    // them.
    m_pUsage->SetPressed(false);
    m_pFunction->SetPressed(true);
    for (CUIWidget* w : std::initializer_list<CUIWidget*>{m_pVehicles, m_pForces, m_pEquipment, m_pListScroll})
        w->SetVisible(false);
    m_pTextScroll->SetVisible(true);
    SetBackground("data/database/bg2");
}

// Drops the category and the selection, but loads the first background only when none is held.
void CDatabaseDialog::Reset() {
    if (!m_pBackground)
        m_pBackground = GetPicture("data/database/bg1");
    ReleaseToggles();
    if (m_iCategory != kDbCategoryNone) {
        m_iCategory = kDbCategoryNone;
        UpdateListRange();
    }
    m_iSelected = -1;
}

// Hiding only clears the flag. What the last visit left behind is discarded on the next show,
// which starts with the list view, no category and the scroll position at 0.
void CDatabaseDialog::SetVisible(bool visible) {
    m_bShown = visible;
    if (!visible)
        return;
    ReleaseToggles();
    if (m_iCategory != kDbCategoryNone) {
        m_iCategory = kDbCategoryNone;
        UpdateListRange();
    }
    m_pListScroll->m_iPos = 0;
    m_iSelected = -1;
    ShowListWidgets();
    SetBackground("data/database/bg1");
}

bool CDatabaseDialog::OnButton(CUIWidget* widget, bool) {
    if (!widget)
        return false;
    if (widget == m_pBack) {
        // The category is left as it is, so the back button returns to the list the entry belongs
        // to.
        m_iSelected = -1;
        ShowListWidgets();
        SetBackground("data/database/bg1");
        return true;
    }
    int32_t category = widget == m_pVehicles    ? kDbCategoryVehicles
                       : widget == m_pForces    ? kDbCategoryForces
                       : widget == m_pEquipment ? kDbCategoryEquipment
                                                : kDbCategoryNone;
    if (category != kDbCategoryNone) {
        // A click on the active category switches it off again, which empties the list and brings
        // back the prompt.
        if (category == m_iCategory) {
            ReleaseToggles();
            m_iCategory = kDbCategoryNone;
        } else {
            SetCategoryToggles(category);
            m_iCategory = category;
            m_pListScroll->m_iPos = 0;
        }
        UpdateListRange();
        // Any category click leaves the list view selected, whether it turned the category on or
        // off.
        m_iSelected = -1;
        return true;
    }
    if (widget == m_pUsage || widget == m_pFunction) {
        SetPage(widget == m_pUsage ? 1 : 2);
        return true;
    }
    // What remains is a click on the panel's own surface. It carries no position, so the mouse is
    // read from the owner.
    if (widget != this || !m_pOwner)
        return false;
    int x = m_pOwner->GetMouseX(), y = m_pOwner->GetMouseY();
    return m_iSelected < 0 ? ClickList(x, y) : ClickPage(x, y);
}

bool CDatabaseDialog::ClickList(int x, int y) {
    const int ox = m_iX, oy = m_iY;
    // Rows scrolled partly or wholly out of the window still have a row top, so the window is
    // tested before the rows.
    if (x < ox + kListX || x >= ox + kListX + kListW || y < oy + kListY || y >= oy + kListY + kListH)
        return false;
    int first = 0, end = 0;
    CategoryRange(m_iCategory, first, end);
    for (int i = first; i < end && m_Entries[static_cast<size_t>(i)].m_iCategory == m_iCategory; ++i) {
        const CDatabaseEntry& e = m_Entries[static_cast<size_t>(i)];
        // Row tops are screen coordinates from DrawList with the scroll already taken off. Both
        // comparisons are strict: a row at 200 takes y from 201 to 249.
        if (!e.HasAlias() && e.m_iRowTop < y && y < e.m_iRowTop + kRowHeight) {
            ShowEntry(e.m_TypeName);
            return true;
        }
    }
    return false;
}

bool CDatabaseDialog::ClickPage(int x, int y) {
    // Converts the mouse position to picture coordinates. With the panel at 192, 62 and a scroll
    // of 40, a click at 252, 209 becomes px 50 and py 209 - 62 - 97 + 40 = 90.
    const int px = x - m_iX - kPageX;
    const int py = y - m_iY - kPageY + m_pTextScroll->m_iPos;
    if (py < 0)
        return false;
    const CDatabaseEntry& e = m_Entries[static_cast<size_t>(m_iSelected)];
    for (const SDatabaseCrossRef& r : e.m_CrossRefs) {
        // 64-bit sums: the rectangle comes from the file.
        int64_t rx = r.aValues[0], ry = r.aValues[1];
        // The four values are left, top, width and height in the page picture's pixels. The right
        // and bottom edges are excluded, and the first matching rectangle wins.
        if (px >= rx && px < rx + r.aValues[2] && py >= ry && py < ry + r.aValues[3]) {
            // A copy of the name, so the argument does not depend on the entry's own data while
            // the view changes.
            std::string target = r.m_TargetName;
            ShowEntry(target);
            return true;
        }
    }
    return false;
}

bool CDatabaseDialog::OnMouseWheel(uint32_t direction) {
    // The wheel moves the bar of the current view. Three steps are 48 pixels, just short of one
    // list row.
    CUIScrollBar* bar = m_iSelected >= 0 ? m_pTextScroll : m_pListScroll;
    // Direction 32768 is the wheel turned toward the user: toward the end.
    bar->SetScrollPos(bar->m_iPos + (direction != 0 ? kWheelStep : -kWheelStep));
    return true;
}

void CDatabaseDialog::DrawList(int ox, int oy) {
    int first = 0, end = 0;
    CategoryRange(m_iCategory, first, end);
    // Rows cut by the window's edge are drawn only in part. The viewport returns when the function
    // ends.
    ClipScope clip(ox + kListX, oy + kListY, kListW, kListH);
    int k = 0;
    for (int i = first; i < end; ++i) {
        CDatabaseEntry& e = m_Entries[static_cast<size_t>(i)];
        if (e.HasAlias())
            continue;
        if (!e.m_pIcon) {
            // Not listed, so never hit.
            e.m_iRowTop = INT_MIN / 2;
            continue;
        }
        // k counts only the rows drawn, so skipped entries leave no gap. With oy 62 and a scroll
        // of 30, the second row lies at 62 + 45 - 30 + 50 = 127.
        e.m_iRowTop = oy + kListY - m_pListScroll->m_iPos + kRowHeight * k++;
        e.m_pIcon->Draw(ox + kListX, e.m_iRowTop, 0.8f);
    }
}

void CDatabaseDialog::DrawEntry(int ox, int oy) {
    const CDatabaseEntry& e = m_Entries[static_cast<size_t>(m_iSelected)];
    CBitmapFont* font = g_pFontBrief;
    if (font) {
        STextSize x;
        // The height of one capital letter serves as the line pitch for the table below.
        font->GetTextSize(&x, "X");
        const int line = x.iHeight;
        font->SetColor(CColor::FromARGB(kWhite));
        // Text from the data goes through "%s", so a percent sign in it is printed and not taken
        // as a format.
        if (const auto& name = e.Text(EDatabaseKey::kName))
            font->Print(ox + 5, oy + 2, "%s", name->c_str());
        int row = 0;
        auto print = [&](const char* label, const std::optional<std::string>& text, const std::string& value) {
            if (!text)
                return;
            // The row advances only for texts that exist, so a missing field closes up. With a
            // pitch of 14, the third printed row lies at oy + 35 + 28.
            int y = oy + 35 + row++ * line;
            font->SetColor(CColor::FromARGB(kBlack));
            font->Print(ox + 13, y, "%s", label);
            font->SetColor(CColor::FromARGB(kWhite));
            font->Print(ox + 110, y, "%s", value.c_str());
        };
        auto plain = [](const std::optional<std::string>& t) { return t ? *t : std::string(); };
        const auto& price = e.Text(EDatabaseKey::kPrice);
        const auto& crew = e.Text(EDatabaseKey::kOccupants);
        // Byte F6 is the o umlaut in Windows-1252. The escape ends before the r, which is not a
        // hex digit.
        print("Zugeh\xF6rigkeit:", e.Text(EDatabaseKey::kUnit), plain(e.Text(EDatabaseKey::kUnit)));
        print("Typ:", e.Text(EDatabaseKey::kType), plain(e.Text(EDatabaseKey::kType)));
        // Price and crew pass through FormatDatabaseNumber with both their text and their number.
        // The test on the pointer-like optional keeps an absent text from being dereferenced.
        print("Kosten:", price, price ? FormatDatabaseNumber(*price, e.m_iPrice) : std::string());
        print("Besatzung:", crew, crew ? FormatDatabaseNumber(*crew, e.m_iSeats) : std::string());
        print("Spezialeigenschaft:", e.Text(EDatabaseKey::kSpecial), plain(e.Text(EDatabaseKey::kSpecial)));
        print("Max. Wasserdurchsatz:", e.Text(EDatabaseKey::kThroughput), plain(e.Text(EDatabaseKey::kThroughput)));
    }
    if (m_pLogo)
        m_pLogo->Draw(ox + 290, oy + 36, 0.8f);
    if (m_pPage) {
        ClipScope clip(ox + kPageX, oy + kPageY, kPageW, kPageH);
        // The picture moves up by the scroll position while the clip stays put, the reverse of the
        // sum in ClickPage. The two must stay in step for cross references to be hit where they
        // appear.
        m_pPage->Draw(ox + kPageX, oy + kPageY - m_pTextScroll->m_iPos, 0.8f);
    }
}

void CDatabaseDialog::Draw() {
    if (!m_bShown)
        return;
    const int ox = m_iX, oy = m_iY;
    if (m_pBackground)
        m_pBackground->Draw(ox, oy, 0.8f);
    // The widgets come after the background and before the content, so text and pictures land on
    // top of them.
    DrawChildren();
    if (m_iCategory == kDbCategoryNone && g_pFontBrief) {
        const bool wide = g_Config.ScreenWidth == 1024;
        const char* prompt = "Klicken Sie eine der Kategorien an!";
        STextSize size;
        g_pFontBrief->GetTextSize(&size, "%s", prompt);
        g_pFontBrief->SetColor(CColor::FromARGB(kWhite));
        // The prompt is centred 207 pixels right of the panel's edge in both layouts: 301 + 207 =
        // 508 and 192 + 207 = 399. A text 200 pixels wide starts at 408 on the wide screen.
        g_pFontBrief->Print((wide ? 508 : 399) - size.iWidth / 2, wide ? 302 : 195, "%s", prompt);
    }
    // With no category the range is empty, so DrawList adds nothing beneath the prompt.
    if (m_iSelected < 0)
        DrawList(ox, oy);
    else
        DrawEntry(ox, oy);
}
