/*
 * Declares the console widget, with its text store, input line and command table in one object.
 * Other code registers commands and prints; key and mouse events reach it through the widget
 * overrides. The getters expose the state without changing it.
 */
#pragma once
#include "Ui/UIWidget.h"

#include <string>
#include <vector>

// The drop-down console: the program's visible diagnostic channel and its command line.
class CConsole : public CUIWidget {
public:
    // Once this many lines are held, each new one pushes out the oldest.
    static constexpr int kLineCapacity = 256;
    // Used as the alpha byte of the drawing colours, so a fully faded-in console is still about
    // one third transparent.
    static constexpr int kMaxFade = 170;
    static constexpr uint32_t kConsoleKey = 220;
    // Entered as a command, in any case, it makes the hidden commands listed and runnable.
    static constexpr const char* kUnlockWord = "Blaulichtzug";

    using Handler = void (*)(const char* argument);

    explicit CConsole(CLocation* owner);
    ~CConsole() override;

    bool RegisterCommand(const char* name, const char* help, Handler handler, bool hidden);
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Re-lays the console out for a new screen size; its lines and input are dropped.
    bool OnDisplayChange();
    void OnDeviceReset() override {}

    void Draw() override;
    // InPanel is false while the console is closed, so clicks then pass through, even during the
    // fade-out.
    bool OnLButtonDown(int x, int y) override { return InPanel(x, y); }
    bool OnLButtonUp(int x, int y) override { return InPanel(x, y); }
    bool OnRButtonDown(int x, int y) override { return InPanel(x, y); }
    bool OnRButtonUp(int x, int y) override { return InPanel(x, y); }
    bool OnMouseMove(int x, int y) override { return InPanel(x, y); }
    bool OnKeyDown(uint32_t key) override;
    bool OnKeyUp(uint32_t key) override;
    bool OnChar(uint32_t ch) override;
    bool Update(bool) override { return false; }

    bool IsOpen() const { return m_bOpen; }
    bool IsUnlocked() const { return m_bUnlocked; }
    int GetFade() const { return m_iFade; }
    int GetLineCount() const { return m_iLineCount; }
    int GetScrollPosition() const { return m_iScroll; }
    int GetVisibleLines() const { return m_iVisibleLines; }
    int GetLineLength() const { return m_iLineLength; }
    // The index is not checked and must lie from 0 to kLineCapacity - 1. The pointer lasts only
    // until the lines change.
    const char* GetLine(int i) const { return m_Lines[static_cast<size_t>(i)].c_str(); }
    const std::string& GetInput() const { return m_Input; }
    const std::string& GetLastCommand() const { return m_LastCommand; }

    // Runs a line as if it had been typed and entered.
    void Execute(const std::string& line);

private:
    struct Command {
        std::string name;
        std::string help;
        bool hasHelp;
        Handler handler;
        bool hidden;
    };

    void Layout();
    void AddLine(const char* text);
    void ListCommands();
    bool InPanel(int x, int y) const;
    static int LineHeight();

    // Runs from 0 to kMaxFade and changes only in Draw.
    int32_t m_iFade = 0;
    int32_t m_iPanelWidth = 0;
    int32_t m_iPanelHeight = 0;
    bool m_bOpen = false;
    int32_t m_iLineCount = 0;
    // Index of the topmost line shown.
    int32_t m_iScroll = 0;
    int32_t m_iVisibleLines = 0;
    int32_t m_iLineLength = 0;
    std::vector<std::string> m_Lines;
    std::string m_Input;
    std::string m_LastCommand;
    std::vector<Command> m_Commands;
    // Layout leaves this alone, so the unlock outlasts a change of screen size.
    bool m_bUnlocked = false;
};

extern CConsole* g_pConsole;
