#pragma once
#include "Ui/UIWidget.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SCursor;

// Base of every screen: its widgets, the last mouse position and its cursor. The first
// widget is always the console, which the screen offers every message first and does
// not own.
class CLocation {
public:
    CLocation();
    virtual ~CLocation();
    CLocation(const CLocation&) = delete;
    CLocation& operator=(const CLocation&) = delete;

    virtual void Draw();
    virtual void OnDeviceReset();
    virtual bool Activate() { return true; }
    virtual bool Deactivate() { return true; }
    virtual bool OnLButtonDown(int, int) { return true; }
    virtual bool OnLButtonUp(int, int) { return true; }
    virtual bool OnLButtonDblClk(int, int) { return true; }
    virtual bool OnRButtonDown(int, int) { return true; }
    virtual bool OnRButtonUp(int, int) { return true; }
    virtual bool OnMButtonDown(int, int) { return true; }
    virtual bool OnMButtonUp(int, int) { return true; }
    virtual bool OnMouseMove(int, int) { return true; }
    virtual bool OnKeyDown(uint32_t) { return true; }
    virtual bool OnKeyUp(uint32_t) { return true; }
    virtual bool OnChar(uint32_t) { return true; }
    // 0 forward, 32768 backward.
    virtual bool OnMouseWheel(uint32_t) { return true; }
    virtual bool OnSpare(int32_t, int32_t) { return true; }
    virtual bool OnWidgetCommand(CUIWidget*) { return false; }
    // Around every message the router hands the screen (its widgets' included): a screen
    // that owns a world makes it current, so that no handler acts on another's world.
    virtual void BeginMessage() {}
    virtual void EndMessage() {}
    virtual void Update(bool firstTick);
    virtual void PreDraw() {}

    // Takes ownership of the widget.
    bool AddWidget(CUIWidget* widget);
    // Deletes the widget; false when it is not in the list.
    bool RemoveWidget(CUIWidget* widget);
    // Widgets, overlay and cursor, after the screen drew itself.
    void Render(bool drawCursor);

    int GetMouseX() const { return m_iMouseX; }
    int GetMouseY() const { return m_iMouseY; }
    void SetMousePosition(int x, int y) {
        m_iMouseX = x;
        m_iMouseY = y;
    }
    int GetWidgetCount() const { return static_cast<int>(m_Widgets.size()); }
    CUIWidget* GetWidget(int i) const { return m_Widgets[static_cast<size_t>(i)]; }
    CUIWidget* GetModalWidget() const { return m_pModalWidget; }
    void SetModalWidget(CUIWidget* widget) { m_pModalWidget = widget; }
    bool IsWidgetInputBlocked() const { return m_bWidgetInputBlocked; }
    void SetWidgetInputBlocked(bool blocked) { m_bWidgetInputBlocked = blocked; }
    bool MouseMoved() const { return m_bMouseMoved; }
    SCursor* GetCursor() const { return m_pCursor; }
    void SetCursor(SCursor* cursor) { m_pCursor = cursor; }

protected:
    friend bool HandleScreenMessage(CLocation* screen, uint32_t message, uintptr_t wParam, intptr_t lParam);

    int32_t m_iMouseX = 0;
    int32_t m_iMouseY = 0;
    bool m_bWidgetInputBlocked = false;
    std::vector<CUIWidget*> m_Widgets;
    CUIWidget* m_pModalWidget = nullptr;
    bool m_bMouseMoved = false;
    SCursor* m_pCursor = nullptr;
};

// Routes one window message: console, modal widget, widgets last to first, then the screen.
bool HandleScreenMessage(CLocation* screen, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The current screen (the shell keeps it).
CLocation* GetCurrentScreen();

// The one console widget every screen holds first (set when the console is made).
CUIWidget* GetConsoleWidget();
void SetConsoleWidget(CUIWidget* console);

// Drawing seams the screen base calls; the shell wires them to the console font, the
// cursor pictures and the tutorial overlay.
struct LocationDrawHooks {
    void (*drawEmptyText)(int x, int y, const char* text) = nullptr;
    void (*drawCursor)(SCursor* cursor, int x, int y) = nullptr;
    // Optional: the tutorial's overlay, filled by the tutorial; empty while it does not
    // exist, and then nothing is drawn over the widgets.
    void (*drawOverlay)() = nullptr;
};
extern LocationDrawHooks g_LocationDrawHooks;
