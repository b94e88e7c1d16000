#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The on-screen text service: a timed message and a timed hint line, each with a
// priority (a lower number is more important), and an untimed tooltip. The current
// screen is told when a message or hint is to be shown or hidden.
class CHelpSys {
public:
    CHelpSys() = default;
    virtual ~CHelpSys() = default;
    CHelpSys(const CHelpSys&) = delete;
    CHelpSys& operator=(const CHelpSys&) = delete;

    // Dropped while a more important message shows; the duration becomes ticks.
    void ShowMessage(const char* text, int32_t durationMs, int32_t priority);
    void ShowHint(const char* text, int32_t durationMs, int32_t priority);
    // Frees the message (priority 2); the screen is not told.
    void ClearMessage();
    // Tells the screen to hide the message when its text equals the given one exactly.
    void RemoveMessage(const char* text);
    void SetTooltip(const char* text);

    std::optional<std::string> m_pMessage;
    int32_t m_iMessageTicks = 0;
    int32_t m_iMessagePriority = 0;
    std::optional<std::string> m_pTooltip;
    std::optional<std::string> m_pHint;
    int32_t m_iHintTicks = 0;
    int32_t m_iHintPriority = 0;
};

// Made at "Init HelpSys", deleted at shutdown.
extern CHelpSys* g_pHelpSys;
