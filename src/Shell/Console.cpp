/*
 * Keeps the console's text lines, edits its input line and runs the commands entered there. Keys
 * arrive in OnKeyDown and characters in OnChar; Enter hands the input to Execute, which looks
 * through the registered commands before the built-in words. Output goes through Print into
 * AddLine, which stores the line and moves the scroll position to the end. Layout sets the sizes
 * all of this depends on and empties the text.
 */
#include "Shell/Console.h"

#include "Base/Config.h"
#include "Base/ConsoleOut.h"
#include "Base/Log.h"
#include "Platform/Messages.h"
#include "Platform/Text.h"
#include "Ui/Location.h"

#include <cstdarg>
#include <cstdio>

CConsole* g_pConsole = nullptr;

CConsole::CConsole(CLocation* owner) : CUIWidget(owner, g_Config.ScreenWidth / 4, g_Config.ScreenHeight / 4) {
    Layout();
}

CConsole::~CConsole() = default;

// At 1024 by 768 the panel is 512 by 384. That gives (512 - 4) / 6 = 84 characters a line and,
// with a line height of 12, (384 - 30) / 12 = 29 visible lines.
void CConsole::Layout() {
    m_iX = g_Config.ScreenWidth / 4;
    m_iY = g_Config.ScreenHeight / 4;
    m_iPanelWidth = g_Config.ScreenWidth / 2;
    m_iPanelHeight = g_Config.ScreenHeight / 2;
    m_iWidth = m_iPanelWidth;
    m_iHeight = m_iPanelHeight;
    int lineHeight = LineHeight();
    m_iVisibleLines = lineHeight > 0 ? (m_iPanelHeight - 30) / lineHeight : 0;
    m_iLineLength = (m_iPanelWidth - 4) / 6;
    // m_Lines always holds kLineCapacity entries and m_iLineCount says how many are in use.
    // AddLine writes by index and relies on that size.
    m_Lines.assign(kLineCapacity, std::string());
    m_iLineCount = 0;
    m_iScroll = 0;
    m_Input.clear();
    m_LastCommand.clear();
}

bool CConsole::OnDisplayChange() {
    Layout();
    return true;
}

// Execute calls the handler unchecked, so a null one is refused here. Null help is remembered
// apart from empty help: the command list then shows the bare name.
bool CConsole::RegisterCommand(const char* name, const char* help, Handler handler, bool hidden) {
    if (!name || !handler)
        return false;
    m_Commands.push_back(Command{name, help ? help : "", help != nullptr, handler, hidden});
    return true;
}

void CConsole::AddLine(const char* text) {
    std::string line(text);
    if (static_cast<int>(line.size()) > m_iLineLength)
        line.resize(static_cast<size_t>(m_iLineLength));
    if (m_iLineCount >= kLineCapacity) {
        // The oldest line is lost; the view stays where it is.
        m_Lines.erase(m_Lines.begin());
        // One line out and one in keeps the vector at its fixed size.
        m_Lines.push_back(line);
        return;
    }
    m_Lines[static_cast<size_t>(m_iLineCount)] = line;
    ++m_iLineCount;
    m_iScroll = std::max(0, m_iLineCount - m_iVisibleLines - 1);
}

// Text beyond kReportTextMax is cut by vsnprintf. AddLine may shorten it further to fit the panel,
// but the log gets the whole buffer.
void CConsole::Print(const char* format, ...) {
    char buf[kReportTextMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    AddLine(buf);
    Log(1, "Console: %s", buf);
}

bool CConsole::InPanel(int x, int y) const {
    return m_bOpen && x >= m_iX && x < m_iX + m_iPanelWidth && y >= m_iY && y < m_iY + m_iPanelHeight;
}

// A closed console takes only its own key; an open one consumes every key, so nothing typed
// reaches the game.
bool CConsole::OnKeyDown(uint32_t key) {
    if (key == kConsoleKey) {
        m_bOpen = !m_bOpen;
        // A line left unfinished is not glued to the next command.
        if (!m_bOpen)
            m_Input.clear();
        return true;
    }
    if (!m_bOpen)
        return false;
    switch (key) {
    case 13:
        if (!m_Input.empty())
            Execute(m_Input);
        // Execute works on a reference to m_Input, so the input may be cleared only after it has
        // returned.
        m_LastCommand = m_Input;
        m_Input.clear();
        return true;
    case 114: // F3
        if (!m_LastCommand.empty())
            m_Input = m_LastCommand;
        return true;
    case 33: // Page Up
        if (m_iScroll > 0)
            --m_iScroll;
        return true;
    case 34: // Page Down
        if (m_iScroll < m_iLineCount - m_iVisibleLines - 1)
            ++m_iScroll;
        return true;
    case 36: // Home
        // Goes back one panel of lines, not to the top: with 29 visible, 40 becomes 11.
        m_iScroll = m_iScroll > m_iVisibleLines ? m_iScroll - m_iVisibleLines : 0;
        return true;
    case 35: // End
        // Pages forward only if a whole page fits before the end. With 100 lines and 29 visible
        // the last position is 70: from 40 it goes to 69, from 41 straight to 70.
        if (m_iScroll < m_iLineCount - 2 * m_iVisibleLines - 1)
            m_iScroll += m_iVisibleLines;
        else
            m_iScroll = std::max(0, m_iLineCount - m_iVisibleLines - 1);
        return true;
    case 27: // Escape closes the console and nothing else.
        m_bOpen = false;
        m_Input.clear();
        return true;
    default:
        return true;
    }
}

bool CConsole::OnKeyUp(uint32_t key) {
    if (key == kConsoleKey)
        return true;
    return m_bOpen && key != 27;
}

bool CConsole::OnChar(uint32_t ch) {
    // Swallowed whether the console is open or not, so a caret can never be part of a command.
    if (ch == '^')
        return true;
    if (!m_bOpen)
        return false;
    if (ch == 8) {
        if (!m_Input.empty())
            m_Input.pop_back();
    } else if (ch != 13 && ch != 27) {
        // Input stops one character short of a full line; further characters are dropped.
        if (static_cast<int>(m_Input.size()) < m_iLineLength - 1)
            m_Input += static_cast<char>(ch);
    }
    return true;
}

namespace {
bool StartsWithNoCase(const std::string& input, const std::string& name) {
    return input.size() >= name.size() && Platform::EqualsNoCase(std::string_view(input).substr(0, name.size()), name);
}
} // namespace

// The first registered command whose name begins the input wins, so a short name registered early
// also catches longer words that start with it. A registered name also goes before the built-in
// ones. For a command "give", the input "give 5" passes "5" to the handler.
void CConsole::Execute(const std::string& input) {
    for (const Command& c : m_Commands) {
        if (!StartsWithNoCase(input, c.name))
            continue;
        // Leaves the search, so a locked command gets the same "Unknown Command" answer as a word
        // nobody registered.
        if (c.hidden && !m_bUnlocked)
            break;
        // The argument starts one character after the name.
        std::string argument = input.size() > c.name.size() ? input.substr(c.name.size() + 1) : std::string();
        c.handler(argument.c_str());
        return;
    }
    if (StartsWithNoCase(input, "cmdlist")) {
        ListCommands();
    } else if (StartsWithNoCase(input, "quit")) {
        Platform::PostMessage(Platform::WM_CLOSE);
    } else if (StartsWithNoCase(input, "clear")) {
        for (auto& l : m_Lines)
            l.clear();
        m_iLineCount = 0;
    } else if (StartsWithNoCase(input, kUnlockWord)) {
        m_bUnlocked = true;
        Print(":-)");
    } else {
        Print("Unknown Command: %s", input.c_str());
    }
}

void CConsole::ListCommands() {
    Print("Command List:");
    Print("cmdlist = zeigt alle kommandos an");
    Print("quit = beendet korvandel2");
    Print("clear = loescht konsolen inhalt");
    for (const Command& c : m_Commands) {
        if (c.hidden && !m_bUnlocked)
            continue;
        if (c.hasHelp)
            Print("%s = %s", c.name.c_str(), c.help.c_str());
        else
            Print("%s", c.name.c_str());
    }
}
