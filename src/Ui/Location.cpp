/*
 * Holds a screen's widgets and routes window messages to them. Slot 0 of the list is reserved for
 * the shared console, so the loops that draw, delete or search the screen's own widgets start at
 * 1. HandleScreenMessage passes a message down a chain and stops at the first taker; what no
 * widget takes ends in one of the screen's virtual handlers. Drawing of text, cursor and overlay
 * goes through function pointers that may be null.
 */
#include "Ui/Location.h"

#include "Cursors/Cursors.h"

#include "Platform/Messages.h"

#include <algorithm>

using namespace Platform;

LocationDrawHooks g_LocationDrawHooks;

namespace {
// Shared by the screens and deleted by none of them.
CUIWidget* g_pConsoleWidget = nullptr;
}

CUIWidget* GetConsoleWidget() { return g_pConsoleWidget; }
void SetConsoleWidget(CUIWidget* console) { g_pConsoleWidget = console; }

CLocation::CLocation() {
    m_pCursor = &g_aCursors[0];
    // The slot is filled even when no console has been set, which keeps the other widgets at index
    // 1 and up. That is why the loops test for null.
    m_Widgets.push_back(g_pConsoleWidget);
}

CLocation::~CLocation() {
    // Starts at 1 because the console is not the screen's to delete.
    for (size_t i = 1; i < m_Widgets.size(); ++i)
        delete m_Widgets[i];
}

void CLocation::Draw() {
    if (g_LocationDrawHooks.drawEmptyText)
        g_LocationDrawHooks.drawEmptyText(300, 225, "Empty Location");
}

void CLocation::OnDeviceReset() {
    for (CUIWidget* w : m_Widgets)
        if (w)
            w->OnDeviceReset();
}

void CLocation::Update(bool firstTick) {
    for (CUIWidget* w : m_Widgets)
        if (w)
            w->Update(firstTick);
}

bool CLocation::AddWidget(CUIWidget* widget) {
    if (!widget)
        return false;
    m_Widgets.push_back(widget);
    return true;
}

bool CLocation::RemoveWidget(CUIWidget* widget) {
    // Skipping slot 0 means the console cannot be removed this way. A null argument is turned down
    // after the search.
    auto it = std::find(m_Widgets.begin() + 1, m_Widgets.end(), widget);
    if (!widget || it == m_Widgets.end())
        return false;
    m_Widgets.erase(it);
    // Cleared before the delete; otherwise the next message would be sent to a widget that is
    // gone.
    if (m_pModalWidget == widget)
        m_pModalWidget = nullptr;
    delete widget;
    return true;
}

void CLocation::Render(bool drawCursor) {
    if (m_Widgets.empty())
        return;
    // The index is lowered before use, so four entries are visited as 3, 2, 1. The console follows
    // after the loop, then the overlay, and the cursor comes last, on top of them.
    for (size_t i = m_Widgets.size(); i-- > 1;)
        if (m_Widgets[i])
            m_Widgets[i]->Draw();
    if (m_Widgets[0])
        m_Widgets[0]->Draw();
    if (g_LocationDrawHooks.drawOverlay)
        g_LocationDrawHooks.drawOverlay();
    if (drawCursor && m_pCursor && g_LocationDrawHooks.drawCursor)
        g_LocationDrawHooks.drawCursor(m_pCursor, m_iMouseX, m_iMouseY);
}

namespace {
// Pairs BeginMessage with EndMessage on every return path of the router. The screen must therefore
// outlive the handling of its message.
class CMessageScope {
public:
    explicit CMessageScope(CLocation* screen) : m_pScreen(screen) { m_pScreen->BeginMessage(); }
    ~CMessageScope() { m_pScreen->EndMessage(); }
    CMessageScope(const CMessageScope&) = delete;
    CMessageScope& operator=(const CMessageScope&) = delete;

private:
    CLocation* m_pScreen;
};
} // namespace

bool HandleScreenMessage(CLocation* screen, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!screen)
        return false;
    CMessageScope scope(screen);
    // Set again only when a mouse move gets through to the screen itself, so it stays false for a
    // move that a widget took.
    screen->m_bMouseMoved = false;
    // For key messages these two numbers mean nothing, and they are not passed on.
    int x = LoWordX(lParam), y = HiWordY(lParam);
    // The position is stored before anyone may take the message, so it stays current even when the
    // screen never sees the move.
    if (message == WM_MOUSEMOVE) {
        screen->m_iMouseX = x;
        screen->m_iMouseY = y;
    }
    if (CUIWidget* console = GetConsoleWidget(); console && console->HandleMessage(message, wParam, lParam))
        return true;
    // The modal widget's answer is final: a message it refuses goes neither to the other widgets
    // nor to the screen.
    if (screen->m_pModalWidget)
        return screen->m_pModalWidget->HandleMessage(message, wParam, lParam);
    // Blocking shuts out only the ordinary widgets; the console and a modal widget have had their
    // turn by now.
    if (!screen->m_bWidgetInputBlocked) {
        for (size_t i = screen->m_Widgets.size(); i-- > 1;) {
            CUIWidget* w = screen->m_Widgets[i];
            // Returning at once also keeps the loop off the list after a widget's command has
            // changed it.
            if (w && w != GetConsoleWidget() && w->HandleMessage(message, wParam, lParam))
                return true;
        }
    }
    switch (message) {
    case WM_KEYDOWN:
        return screen->OnKeyDown(static_cast<uint32_t>(wParam));
    case WM_KEYUP:
        return screen->OnKeyUp(static_cast<uint32_t>(wParam));
    case WM_CHAR:
        return screen->OnChar(static_cast<uint32_t>(wParam));
    case WM_MOUSEMOVE:
        screen->m_bMouseMoved = true;
        return screen->OnMouseMove(x, y);
    case WM_LBUTTONDOWN:
        return screen->OnLButtonDown(x, y);
    case WM_LBUTTONUP:
        return screen->OnLButtonUp(x, y);
    case WM_LBUTTONDBLCLK:
        return screen->OnLButtonDblClk(x, y);
    case WM_RBUTTONDOWN:
        return screen->OnRButtonDown(x, y);
    case WM_RBUTTONUP:
        return screen->OnRButtonUp(x, y);
    case WM_MBUTTONDOWN:
        return screen->OnMButtonDown(x, y);
    case WM_MBUTTONUP:
        return screen->OnMButtonUp(x, y);
    case WM_MOUSEWHEEL:
        // An empty wParam carries no wheel movement and so has no direction.
        if (wParam == 0)
            return false;
        return screen->OnMouseWheel(WheelDirection(wParam));
    default:
        return false;
    }
}
