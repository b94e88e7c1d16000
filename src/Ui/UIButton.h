#pragma once
#include "Ui/UIWidget.h"

#include <cstdint>
#include <memory>
#include <string>

class CBlock;

// A button of three pictures ("%s/%s.tga", "_high", "_pressed" under the game path),
// hit only on opaque pixels of the normal picture; a plain 120 x 25 labelled rectangle
// when the normal picture is missing.
class CUIButton : public CUIWidget {
public:
    CUIButton(CLocation* owner, int x, int y, const char* pictureName, bool toggle);
    ~CUIButton() override;

    void Draw() override;
    bool OnLButtonDown(int x, int y) override;
    bool OnLButtonUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;

    bool IsPressed() const { return m_bPressed; }
    void SetPressed(bool pressed) { m_bPressed = pressed; }
    bool IsHighlighted() const { return m_bHighlighted; }
    bool HasPictures() const { return m_bHasPictures; }
    const std::string& GetName() const { return m_Name; }

private:
    bool Inside(int x, int y) const;
    bool Opaque(int x, int y) const;

    std::string m_Name;
    bool m_bHasPictures = false;
    bool m_bPressed = false;
    bool m_bHighlighted = false;
    CBlock* m_pPictures = nullptr;
    std::unique_ptr<uint32_t[]> m_pNormal;
    std::unique_ptr<uint32_t[]> m_pHigh;
    std::unique_ptr<uint32_t[]> m_pPressedPixels;
    bool m_bToggle = false;
    bool m_bArmed = false;
    int m_iPictureWidth = 0;
    int m_iPictureHeight = 0;
};
