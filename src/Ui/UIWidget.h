#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CLocation;

// Base of every element a screen shows that reacts to mouse or keyboard.
class CUIWidget {
public:
    static constexpr int kTextSize = 259;

    CUIWidget() = default;
    CUIWidget(CLocation* owner, int x, int y, int width = 10, int height = 10)
        : m_pOwner(owner), m_iX(x), m_iY(y), m_iWidth(width), m_iHeight(height) {}
    virtual ~CUIWidget() = default;
    CUIWidget(const CUIWidget&) = delete;
    CUIWidget& operator=(const CUIWidget&) = delete;

    virtual void Draw() {}
    virtual bool OnLButtonDown(int x, int y);
    virtual bool OnLButtonUp(int x, int y);
    virtual bool OnRButtonDown(int x, int y);
    virtual bool OnRButtonUp(int x, int y);
    virtual bool OnMButtonDown(int x, int y);
    virtual bool OnMButtonUp(int x, int y);
    virtual bool OnMouseMove(int x, int y);
    virtual bool OnKeyDown(uint32_t key);
    virtual bool OnKeyUp(uint32_t key);
    virtual bool OnChar(uint32_t ch);
    virtual bool Update(bool firstTick);
    virtual bool OnLButtonDblClk(int x, int y);
    // 0 forward, 32768 backward.
    virtual bool OnMouseWheel(uint32_t direction);
    virtual void OnDeviceReset() {}
    virtual bool HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    virtual bool HitTest(int x, int y);
    virtual void SetPosition(int x, int y);
    virtual void SetSize(int width, int height);
    virtual int GetX() { return m_iX; }
    virtual int GetY() { return m_iY; }
    virtual int GetWidth() { return m_iWidth; }
    virtual int GetHeight() { return m_iHeight; }
    virtual void SetVisible(bool visible) { m_bVisible = visible; }
    virtual bool IsVisible() { return m_bVisible; }

    // At most 258 characters are kept; longer texts are cut.
    void SetText(const char* text);
    const char* GetText() const { return m_szText; }
    CLocation* GetOwner() const { return m_pOwner; }
    void SetOwner(CLocation* owner) { m_pOwner = owner; }

protected:
    // The input operations by message, shared by widgets and containers.
    bool Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam);

    CLocation* m_pOwner = nullptr;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_iWidth = 10;
    int32_t m_iHeight = 10;
    bool m_bVisible = true;
    char m_szText[kTextSize] = {};
};

// A widget of child widgets, kept in screen coordinates.
class CUIContainer : public CUIWidget {
public:
    using CUIWidget::CUIWidget;
    ~CUIContainer() override;

    void Draw() override { DrawChildren(); }
    bool Update(bool firstTick) override;
    bool HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void SetPosition(int x, int y) override;

    // Takes ownership; the child's position is relative to the container.
    bool AddChild(CUIWidget* child);
    void DrawChildren();
    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    CUIWidget* GetChild(int i) const { return m_Children[static_cast<size_t>(i)]; }

protected:
    std::vector<CUIWidget*> m_Children;
};

// The unsigned 16-bit halves of lparam, as widgets and screens read them.
inline int LoWordX(intptr_t l) { return static_cast<int>(static_cast<uint32_t>(l) & 0xFFFF); }
inline int HiWordY(intptr_t l) { return static_cast<int>((static_cast<uint32_t>(l) >> 16) & 0xFFFF); }
// The wheel direction from wparam: the top bit of its high word (0 forward, 32768 backward).
inline uint32_t WheelDirection(uintptr_t w) { return static_cast<uint32_t>((w >> 16) & 0x8000); }
