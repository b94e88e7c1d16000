#pragma once
#include "Base/Block.h"
#include "Ui/UIWidget.h"

#include <string>

// The message panel that slides down from the top edge with the help system's current
// message and scrolls a text too long for it.
class CInfoDisplay : public CUIWidget {
public:
    enum EState : int32_t { kShown = 0, kSlidingDown = 1, kHidden = 2, kSlidingUp = 3 };
    static constexpr int32_t kFitWidth = 370;

    explicit CInfoDisplay(CLocation* owner);

    void Draw() override;
    bool Update(bool firstTick) override;
    // Takes the help system's current message.
    void Show();
    // The screen was told that the message is hidden.
    void OnMessageHidden();
    // Gone at once, without sliding, and its text with it.
    void Hide();

    int32_t GetState() const { return m_iState; }
    int32_t GetScroll() const { return m_iScroll; }
    int32_t GetTextWidth() const { return m_iTextWidth; }
    bool HasMessage() const { return m_bMessage; }

private:
    CBlock m_Picture{1};
    bool m_bMessage = false;
    std::string m_Text;
    int32_t m_iTicks = 0;
    int32_t m_iScroll = -1;
    int32_t m_iTextWidth = 0;
    int32_t m_iState = kHidden;
};
