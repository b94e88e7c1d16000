#pragma once
#include "Ui/UIWidget.h"

// One line of hint text under the message panel that fades out over its last ten ticks.
// It reads the help system's hint record.
class CHintLine : public CUIWidget {
public:
    explicit CHintLine(CLocation* owner) : CUIWidget(owner, 20, 50, 800, 20) {}

    void Draw() override;
    bool Update(bool firstTick) override;
    // The screen's hint shown and hidden.
    void OnHintShown();
    void OnHintHidden();

    bool HasHint() const { return m_bHint; }
    // The alpha of the line at t remaining ticks; 0 when it is not drawn.
    static int32_t AlphaFor(int32_t ticks);

private:
    bool m_bHint = false;
    int32_t m_iTicks = 0;
};
