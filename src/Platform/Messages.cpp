/*
 * Keeps messages in a mutex-guarded queue, beside two replaceable callbacks: the pump that fills
 * it and the dispatcher that handles what was taken out. A posted quit is held apart as a flag and
 * a code, and is delivered once the queue is empty.
 */
#include "Platform/Messages.h"

#include <deque>
#include <mutex>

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
std::function<void(const Message&)>& Dispatcher() {
    static std::function<void(const Message&)> dispatcher;
    return dispatcher;
}
// Guards the queue: service threads post into it.
std::mutex& QueueLock() {
    static std::mutex m;
    return m;
}
bool QueueEmpty() {
    std::lock_guard<std::mutex> lock(QueueLock());
    return Queue().empty();
}
bool g_quitPosted = false;
int g_quitCode = 0;
} // namespace

void PostMessage(const Message& msg) {
    std::lock_guard<std::mutex> lock(QueueLock());
    Queue().push_back(msg);
}

void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) { PostMessage(Message{message, wParam, lParam}); }

bool PeekMessage(Message& out, bool remove) {
    // The pump runs without the lock, because it posts messages and the mutex is not recursive.
    // False tells it not to wait.
    if (QueueEmpty() && Pump())
        Pump()(false);
    std::lock_guard<std::mutex> lock(QueueLock());
    if (Queue().empty()) {
        // The quit message comes after everything else, as on Windows.
        if (g_quitPosted) {
            out = Message{WM_QUIT, static_cast<uintptr_t>(g_quitCode), 0};
            // With remove false the quit stays posted for a later call.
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
    // Waits only when there is nothing to fetch; a posted quit counts, as PeekMessage can deliver
    // it.
    if (!QueueEmpty() || g_quitPosted)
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
    std::lock_guard<std::mutex> lock(QueueLock());
    Queue().clear();
    g_quitPosted = false;
    g_quitCode = 0;
}

void SetEventPump(std::function<void(bool)> pump) { Pump() = std::move(pump); }

void DispatchMessage(const Message& msg) {
    if (Dispatcher())
        Dispatcher()(msg);
}

void SetMessageDispatcher(std::function<void(const Message&)> dispatcher) { Dispatcher() = std::move(dispatcher); }

} // namespace Platform
