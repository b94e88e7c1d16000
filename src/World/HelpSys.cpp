#include "World/HelpSys.h"

#include "Shell/Shell.h"
#include "World/WorldServices.h"

CHelpSys* g_pHelpSys = nullptr;

namespace {
std::optional<std::string> Copy(const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; }

// Only the screens that show a world handle these; messages that arrive on other
// screens are kept and shown when the world view asks.
void TellScreen(const std::function<void(CLocation*)>& operation) {
    if (g_pCurrentLocation && operation)
        operation(g_pCurrentLocation);
}

// A new text replaces the shown one unless that one is more important.
void Show(std::optional<std::string>& shown, int32_t& ticks, int32_t& shownPriority, const char* text,
          int32_t durationMs, int32_t priority, const std::function<void(CLocation*)>& tell) {
    if (shown && priority > shownPriority)
        return;
    shown = Copy(text);
    ticks = durationMs / g_iTickLength;
    shownPriority = priority;
    TellScreen(tell);
}
} // namespace

void CHelpSys::ShowMessage(const char* text, int32_t durationMs, int32_t priority) {
    Show(m_pMessage, m_iMessageTicks, m_iMessagePriority, text, durationMs, priority, g_WorldServices.onMessageShown);
}

void CHelpSys::ShowHint(const char* text, int32_t durationMs, int32_t priority) {
    Show(m_pHint, m_iHintTicks, m_iHintPriority, text, durationMs, priority, g_WorldServices.onHintShown);
}

void CHelpSys::ClearMessage() {
    m_pMessage.reset();
    m_iMessageTicks = 0;
    m_iMessagePriority = 2;
}

void CHelpSys::RemoveMessage(const char* text) {
    if (m_pMessage && text && *m_pMessage == text)
        TellScreen(g_WorldServices.onMessageHidden);
}

void CHelpSys::SetTooltip(const char* text) { m_pTooltip = Copy(text); }
