#pragma once
#include "Screens/MissionControl/DatabaseEntry.h"
#include "Ui/UIWidget.h"

#include <string_view>
#include <vector>

class CLocation;
class CMPGItem;
class CUIButton;
class CUIScrollBar;

// The unit database of mission control: a category, a list of unit icons, and one
// open entry with its texts, logo and a scrolling page picture whose link areas open
// other entries. Its buttons report to the owner screen, which passes every command
// (and its own clicks, with the viewer as the widget) to OnButton while it is shown.
class CDatabaseDialog : public CUIContainer {
public:
    explicit CDatabaseDialog(CLocation* owner);
    ~CDatabaseDialog() override;

    void Draw() override;
    bool OnMouseWheel(uint32_t direction) override;
    void OnDeviceReset() override;
    bool HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void SetVisible(bool visible) override;
    bool IsVisible() override { return m_bShown; }

    // Reads data/database/kv2M.kdb for the registered types.
    void Load();
    void FreeEntries();
    // The order of the lists: by name without regard to case, entries without a name first.
    static bool CompareEntries(const CDatabaseEntry& a, const CDatabaseEntry& b);

    // Whether the viewer used the widget's command (the viewer itself: a click at the
    // owner's mouse position).
    bool OnButton(CUIWidget* widget, bool flag = false);
    void SelectCategory(int32_t category);
    void SetPage(int32_t page);
    void ShowEntry(std::string_view typeName);
    bool IsEntryKnown(std::string_view typeName) const;
    void Reset();
    void ReleasePictures();

    // The layout's origin: (301, 149) on a 1024 wide screen, (192, 62) otherwise.
    static void Origin(int& x, int& y);

    int32_t m_iEntryCount = 0;
    int32_t m_iEquipmentEnd = 0;
    int32_t m_iVehiclesEnd = 0;
    std::vector<CDatabaseEntry> m_Entries;
    CMPGItem* m_pBackground = nullptr;
    CMPGItem* m_pPage = nullptr;
    CMPGItem* m_pLogo = nullptr;
    CUIScrollBar* m_pTextScroll = nullptr;
    CUIScrollBar* m_pListScroll = nullptr;
    CUIButton* m_pVehicles = nullptr;
    CUIButton* m_pForces = nullptr;
    CUIButton* m_pEquipment = nullptr;
    CUIButton* m_pUsage = nullptr;
    CUIButton* m_pFunction = nullptr;
    CUIButton* m_pBack = nullptr;
    bool m_bShown = false;
    int32_t m_iCategory = kDbCategoryNone;
    int32_t m_iPage = 0;
    int32_t m_iSelected = -1;

private:
    // First and end index of a category's entries.
    void CategoryRange(int32_t category, int& first, int& end) const;
    void UpdateListRange();
    void UpdateTextRange();
    void SetBackground(const char* name);
    void ShowListWidgets();
    void ReleaseToggles();
    void SetCategoryToggles(int32_t category);
    bool ClickList(int x, int y);
    bool ClickPage(int x, int y);
    void OpenEntry(int index);
    void DrawEntry(int ox, int oy);
    void DrawList(int ox, int oy);
};
