#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// Shows a modal box (Windows-1252 text). On a desktop it is SDL's message box; with
// no display, or CI set, it goes to standard error and never blocks. Tests install
// a sink that receives every box instead.
void ShowMessageBox(std::string_view caption, std::string_view text);

using MessageBoxSink = std::function<void(const std::string& caption, const std::string& text)>;
void SetMessageBoxSink(MessageBoxSink sink);
bool IsHeadless();

} // namespace Platform
