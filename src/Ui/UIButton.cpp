/*
 * A push or toggle button that reports clicks to its owner through OnWidgetCommand. The mouse
 * handlers keep two flags: pressed decides the look, armed remembers that a press began here and
 * has not yet been released. Draw picks a picture from pressed and highlighted, while Opaque tests
 * the kept pixels of the normal picture, so see-through corners do not react. Without that picture
 * the whole rectangle is hit.
 */
#include "Ui/UIButton.h"

#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/Draw2D.h"
#include "Base/Log.h"
#include "Base/Picture.h"
#include "Ui/Location.h"
#include "Ui/UIDraw.h"

#include <cstdio>

CUIButton::CUIButton(CLocation* owner, int x, int y, const char* pictureName, bool toggle)
    : CUIWidget(owner, x, y, 120, 25), m_Name(pictureName ? pictureName : "") {
    char path[2048];
    int w = 0, h = 0, bits = 0;
    std::snprintf(path, sizeof path, "%s/%s.tga", g_Config.GamePath, m_Name.c_str());
    m_pNormal = LoadTGA(path, &w, &h, &bits);
    if (!m_pNormal) {
        ReportError("src/Ui/UIButton", 22, 0, "Failed creating button from \"%s\"", m_Name.c_str());
        return;
    }
    m_iWidth = m_iPictureWidth = w;
    m_iHeight = m_iPictureHeight = h;
    // Reads a variant and drops it when its size differs, because the frames below are all made
    // with the normal picture's w and h.
    auto loadSameSize = [&](const char* suffix) {
        char p[2048];
        int pw = 0, ph = 0, pb = 0;
        std::snprintf(p, sizeof p, "%s/%s%s.tga", g_Config.GamePath, m_Name.c_str(), suffix);
        auto pixels = LoadTGA(p, &pw, &ph, &pb);
        if (pixels && (pw != w || ph != h))
            pixels.reset();
        return pixels;
    };
    m_pHigh = loadSameSize("_high");
    m_pPressedPixels = loadSameSize("_pressed");
    // The frame numbers are fixed: 0 normal, 1 highlighted, 2 pressed. A missing variant leaves
    // its frame unmade, so Draw must test the pixels before choosing it.
    m_pPictures = new CBlock(3);
    m_pPictures->CreateFrameFromBuffer(0, w, h, false, m_pNormal.get());
    if (m_pHigh)
        m_pPictures->CreateFrameFromBuffer(1, w, h, false, m_pHigh.get());
    if (m_pPressedPixels)
        m_pPictures->CreateFrameFromBuffer(2, w, h, false, m_pPressedPixels.get());
    m_bHasPictures = true;
    m_bToggle = toggle;
}

CUIButton::~CUIButton() { delete m_pPictures; }

// The right and lower edges are excluded: at x 100 with width 120, the columns 100 to 219 are
// inside.
bool CUIButton::Inside(int x, int y) const {
    return x >= m_iX && x < m_iX + m_iWidth && y >= m_iY && y < m_iY + m_iHeight;
}

bool CUIButton::Opaque(int x, int y) const {
    if (!Inside(x, y))
        return false;
    if (!m_bHasPictures)
        return true;
    // The mask is the picture's own size, whatever size the widget was given later.
    const int px = x - m_iX, py = y - m_iY;
    // A widget made larger than its picture is not hit beyond the picture, which also keeps the
    // index below within the pixels.
    if (px >= m_iPictureWidth || py >= m_iPictureHeight)
        return false;
    uint32_t pixel =
        m_pNormal[static_cast<size_t>(py) * static_cast<size_t>(m_iPictureWidth) + static_cast<size_t>(px)];
    return (pixel >> 24) != 0;
}

// A press on a transparent spot inside the rectangle undoes an earlier press and returns false, so
// that something else can take the click.
bool CUIButton::OnLButtonDown(int x, int y) {
    if (!Inside(x, y))
        return false;
    if (Opaque(x, y)) {
        m_bPressed = true;
        m_bArmed = true;
        return true;
    }
    if (m_bPressed) {
        m_bPressed = false;
        m_bArmed = false;
    }
    return false;
}

bool CUIButton::OnLButtonUp(int x, int y) {
    // The rectangle is enough for the release. Sliding onto a transparent spot clears pressed but
    // not armed, so letting go there still counts as a click.
    if (Inside(x, y)) {
        if (!m_bPressed && !m_bArmed)
            return false;
        if (!m_bToggle)
            m_bPressed = false;
        // The owner may remove this button in its command handler: nothing is touched after it.
        m_bArmed = false;
        if (m_pOwner)
            m_pOwner->OnWidgetCommand(this);
        return true;
    }
    // Letting go outside cancels the press without a command.
    if (m_bArmed) {
        m_bPressed = false;
        m_bArmed = false;
    }
    return false;
}

// Returns false in every case, so the other widgets see the move too and can drop their own
// highlight. A toggle button keeps its pressed state when the mouse leaves.
bool CUIButton::OnMouseMove(int x, int y) {
    if (Opaque(x, y)) {
        m_bHighlighted = true;
    } else if (Inside(x, y)) {
        m_bHighlighted = false;
        if (m_bPressed && !m_bToggle)
            m_bPressed = false;
    } else if (m_bHighlighted || m_bPressed) {
        m_bHighlighted = false;
        if (!m_bToggle)
            m_bPressed = false;
    }
    return false;
}

void CUIButton::Draw() {
    if (m_bHasPictures) {
        // Pressed wins over highlighted, and a state whose picture is missing falls through to the
        // next: a pressed button without a pressed picture shows the highlighted or the normal
        // one.
        int frame = -1;
        if (m_bPressed && m_pPressedPixels)
            frame = 2;
        else if (m_bHighlighted && m_pHigh)
            frame = 1;
        else if (m_pNormal)
            frame = 0;
        if (frame >= 0)
            m_pPictures->Draw(frame, m_iX, m_iY, 0.8f, 1.0f);
        return;
    }
    uint32_t fill = m_bPressed ? 0xFF283C50u : m_bHighlighted ? 0xFFFFFFFFu : 0xFF503C28u;
    ClearCurrentTexture();
    FillRect2D(fill, m_iX, m_iY, m_iX + m_iWidth, m_iY + m_iHeight, 0.8f);
    PrintConsoleText(m_iX + 4, m_iY + 4, m_bHighlighted ? 0xFF000000u : 0xFFFFFFFFu, m_Name.c_str());
}
