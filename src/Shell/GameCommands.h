#pragma once
#include "Shell/Console.h"

// The console's game commands, in the order they are registered.
struct SGameCommand {
    const char* name;
    const char* help;
    CConsole::Handler handler;
    bool hidden;
};
const SGameCommand* GetGameCommands(int& count);

// The six-digit codes that finish accepts, by mission number 1 to 25.
extern const char* const g_aFinishCodes[25];

// The folder the program started in; dir and cd return to it.
void SetProgramDirectory(const char* gamePath);

void CmdGotoId(const char* argument);
void CmdPlayWave(const char* argument);
void CmdStopWave(const char* argument);
void CmdPlayCdTrack(const char* argument);
void CmdStopCd(const char* argument);
void CmdDir(const char* argument);
void CmdCd(const char* argument);
void CmdMission(const char* argument);
void CmdDaytime(const char* argument);
void CmdSaveGame(const char* argument);
void CmdLoadGame(const char* argument);
void CmdMoneyTalks(const char* argument);
void CmdNumber(const char* argument);
void CmdCounter(const char* argument);
void CmdList(const char* argument);
void CmdStart(const char* argument);
void CmdFinish(const char* argument);
void CmdVideoFix(const char* argument);
