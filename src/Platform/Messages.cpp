#include "Platform/Messages.h"

#include <deque>

namespace Platform {

namespace {
std::deque<Message>& Queue() {
    static std::deque<Message> q;
    return q;
}
std::function<void(bool)>& Pump() {
    static std::function<void(bool)> pump;
    return pump;
}
bool g_quitPosted = false;
int g_quitCode = 0;
} // namespace

void PostMessage(const Message& msg) { Queue().push_back(msg); }

void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) { PostMessage(Message{message, wParam, lParam}); }

bool PeekMessage(Message& out, bool remove) {
    if (Queue().empty() && Pump())
        Pump()(false);
    if (Queue().empty()) {
        // The quit message comes after everything else, as on Windows.
        if (g_quitPosted) {
            out = Message{WM_QUIT, static_cast<uintptr_t>(g_quitCode), 0};
            if (remove)
                g_quitPosted = false;
            return true;
        }
        return false;
    }
    out = Queue().front();
    if (remove)
        Queue().pop_front();
    return true;
}

void WaitMessage() {
    if (!Queue().empty() || g_quitPosted)
        return;
    if (Pump())
        Pump()(true);
}

void PostQuitMessage(int exitCode) {
    g_quitPosted = true;
    g_quitCode = exitCode;
}

bool QuitPosted() { return g_quitPosted; }

int QuitExitCode() { return g_quitCode; }

void ResetMessageQueue() {
    Queue().clear();
    g_quitPosted = false;
    g_quitCode = 0;
}

void SetEventPump(std::function<void(bool)> pump) { Pump() = std::move(pump); }

} // namespace Platform
