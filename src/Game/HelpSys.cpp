/*
 * Holds one message, one hint and one tooltip as copies of the caller's text. Messages and hints
 * also carry a duration in ticks and a priority, where a lower number wins, and showing one
 * notifies the current screen through a callback.
 */
#include "Game/HelpSys.h"

#include "Game/WorldServices.h"
#include "main/Shell.h"

CHelpSys* g_pHelpSys = nullptr;

namespace {
// Null text gives an empty optional, so showing null empties the entry.
std::optional<std::string> Copy(const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; }

// Only the screens that show a world handle these; messages that arrive on other
// screens are kept and shown when the world view asks.
void TellScreen(const std::function<void(CLocation*)>& operation) {
    if (g_pCurrentLocation && operation)
        operation(g_pCurrentLocation);
}
} // namespace

void CHelpSys::ShowMessage(const char* text, int32_t durationMs, int32_t priority) {
    // While a message of priority 1 is up, priority 2 is refused, but 1 or 0 replaces it.
    if (m_pMessage && priority > m_iMessagePriority)
        return;
    m_pMessage = Copy(text);
    // Whole ticks only: 120 ms at 50 ms per tick gives 2.
    m_iMessageTicks = durationMs / g_iTickLength;
    m_iMessagePriority = priority;
    TellScreen(g_WorldServices.onMessageShown);
}

void CHelpSys::ShowHint(const char* text, int32_t durationMs, int32_t priority) {
    if (m_pHint && priority > m_iHintPriority)
        return;
    m_pHint = Copy(text);
    m_iHintTicks = durationMs / g_iTickLength;
    m_iHintPriority = priority;
    TellScreen(g_WorldServices.onHintShown);
}

void CHelpSys::ClearMessage() {
    m_pMessage.reset();
    m_iMessageTicks = 0;
    m_iMessagePriority = 2;
}

void CHelpSys::RemoveMessage(const char* text) {
    // Text is compared by content. Only the screen is told here; the stored message is left to
    // ClearMessage.
    if (m_pMessage && text && *m_pMessage == text)
        TellScreen(g_WorldServices.onMessageHidden);
}

void CHelpSys::SetTooltip(const char* text) { m_pTooltip = Copy(text); }
