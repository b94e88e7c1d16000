/*
 * Routes window messages to input handlers and keeps containers of child widgets. HandleMessage
 * drops messages for a hidden widget, then Dispatch unpacks the parameters and calls the matching
 * virtual handler; true means the message was consumed. A container offers a message to its
 * children until one consumes it, then to its own handlers. Children hold screen coordinates, so
 * adding a child or moving the container shifts them.
 */
#include "Ui/UIWidget.h"

#include "Platform/Messages.h"

#include <cstring>

using namespace Platform;

// Base handlers consume nothing, so a message passes on unless a subclass overrides its handler.
bool CUIWidget::OnLButtonDown(int, int) { return false; }
bool CUIWidget::OnLButtonUp(int, int) { return false; }
bool CUIWidget::OnRButtonDown(int, int) { return false; }
bool CUIWidget::OnRButtonUp(int, int) { return false; }
bool CUIWidget::OnMButtonDown(int, int) { return false; }
bool CUIWidget::OnMButtonUp(int, int) { return false; }
bool CUIWidget::OnMouseMove(int, int) { return false; }
bool CUIWidget::OnKeyDown(uint32_t) { return false; }
bool CUIWidget::OnKeyUp(uint32_t) { return false; }
bool CUIWidget::OnChar(uint32_t) { return false; }
bool CUIWidget::Update(bool) { return false; }
bool CUIWidget::OnLButtonDblClk(int, int) { return false; }
bool CUIWidget::OnMouseWheel(uint32_t) { return false; }

bool CUIWidget::Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The halves are unsigned: lParam 0x00140032 gives x 50 and y 20, and a coordinate of -1
    // arrives as 65535.
    int x = LoWordX(lParam), y = HiWordY(lParam);
    switch (message) {
    case WM_KEYDOWN:
        return OnKeyDown(static_cast<uint32_t>(wParam));
    case WM_KEYUP:
        return OnKeyUp(static_cast<uint32_t>(wParam));
    case WM_CHAR:
        return OnChar(static_cast<uint32_t>(wParam));
    case WM_MOUSEMOVE:
        return OnMouseMove(x, y);
    case WM_LBUTTONDOWN:
        return OnLButtonDown(x, y);
    case WM_LBUTTONUP:
        return OnLButtonUp(x, y);
    case WM_LBUTTONDBLCLK:
        return OnLButtonDblClk(x, y);
    case WM_RBUTTONDOWN:
        return OnRButtonDown(x, y);
    case WM_RBUTTONUP:
        return OnRButtonUp(x, y);
    case WM_MBUTTONDOWN:
        return OnMButtonDown(x, y);
    case WM_MBUTTONUP:
        return OnMButtonUp(x, y);
    case WM_MOUSEWHEEL:
        return wParam != 0 && OnMouseWheel(WheelDirection(wParam));
    default:
        return false;
    }
}

bool CUIWidget::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!IsVisible())
        return false;
    return Dispatch(message, wParam, lParam);
}

bool CUIWidget::HitTest(int x, int y) {
    // Right and bottom edges lie outside: x 10 with width 10 covers 10 to 19.
    return IsVisible() && x >= m_iX && x < m_iX + m_iWidth && y >= m_iY && y < m_iY + m_iHeight;
}

void CUIWidget::SetPosition(int x, int y) {
    m_iX = x;
    m_iY = y;
}

void CUIWidget::SetSize(int width, int height) {
    m_iWidth = width;
    m_iHeight = height;
}

void CUIWidget::SetText(const char* text) {
    if (!text) {
        m_szText[0] = '\0';
        return;
    }
    std::strncpy(m_szText, text, kTextSize - 1);
    // strncpy writes no terminator when the text fills the space.
    m_szText[kTextSize - 1] = '\0';
}

CUIContainer::~CUIContainer() {
    // The container owns its children, so a widget may be added to one container only, and once.
    for (CUIWidget* child : m_Children)
        delete child;
}

bool CUIContainer::Update(bool firstTick) {
    for (CUIWidget* child : m_Children)
        child->Update(firstTick);
    return true;
}

bool CUIContainer::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The last added goes first, since DrawChildren paints it on top.
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it)
        if ((*it)->HandleMessage(message, wParam, lParam))
            return true;
    return Dispatch(message, wParam, lParam);
}

void CUIContainer::SetPosition(int x, int y) {
    // Children move by the same distance, which nested containers pass on to theirs.
    int dx = x - m_iX, dy = y - m_iY;
    for (CUIWidget* child : m_Children)
        child->SetPosition(child->GetX() + dx, child->GetY() + dy);
    m_iX = x;
    m_iY = y;
}

bool CUIContainer::AddChild(CUIWidget* child) {
    if (!child)
        return false;
    m_Children.push_back(child);
    // A child built at (5, 5) in a container at (100, 50) ends at (105, 55).
    child->SetPosition(child->GetX() + m_iX, child->GetY() + m_iY);
    return true;
}

void CUIContainer::DrawChildren() {
    for (CUIWidget* child : m_Children)
        if (child->IsVisible())
            child->Draw();
}
