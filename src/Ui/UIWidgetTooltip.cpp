#include "Base/Block.h"
#include "Base/Draw2D.h"
#include "Cursors/Cursors.h"
#include "Ui/Location.h"
#include "Ui/UIWidget.h"

void CUIWidget::DrawTooltip() {
    if (!m_szText[0])
        return;
    CLocation* screen = GetCurrentScreen();
    if (!screen)
        return;
    int x = screen->GetMouseX(), y = screen->GetMouseY();
    // Beside the cursor: its size less the empty margin of its picture's tiles.
    if (SCursor* cursor = screen->GetCursor()) {
        const CBlockFrame* frame = cursor->pPicture ? cursor->pPicture->GetFrame(0) : nullptr;
        x += cursor->iWidth - (frame ? frame->iPadX : 0);
        y += cursor->iHeight - (frame ? frame->iPadY : 0);
    }
    DrawTooltipBox(x, y, m_szText);
}
