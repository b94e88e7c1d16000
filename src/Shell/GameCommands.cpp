/*
 * Carries out the commands typed into the in-game console. A handler gets the raw argument text,
 * checks the globals it depends on, acts on the running mission, a screen, the sound players or
 * the file system, and answers by printing to the console. GetGameCommands ties the handlers to
 * their names in one table, which InitGame registers once the console exists. The directory
 * commands and playwave share the program directory, so SetProgramDirectory has to run before they
 * are used. Missions are addressed in two ways: by their own number, or by their place in the
 * campaign order.
 */
#include "Shell/GameCommands.h"

#include "Base/Config.h"
#include "Base/ShellGlobals.h"
#include "Mission/BaseMission.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/FileSystem.h"
#include "Screens/LocMissionControl.h"
#include "Screens/View/GameView.h"
#include "Shell/Init.h"
#include "Shell/Report.h"
#include "Shell/Shell.h"
#include "Sound/CDAudio.h"
#include "Sound/Sample.h"
#include "Sound/SoundManager.h"
#include "Sound/VideoPlayer.h"
#include "World/BaseObject.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/Environment/WorldSave.h"
#include "World/Savegame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Indexed by mission number minus one, not by the campaign place that list and start use.
// Reordering the campaign therefore leaves this table alone.
const char* const g_aFinishCodes[25] = {"612090", "620181", "611029", "602117", "619200", "628011", "601922",
                                        "630128", "617201", "609212", "621900", "612809", "600291", "625018",
                                        "610922", "629100", "603219", "618022", "626109", "604812", "611280",
                                        "627091", "608120", "623019", "615902"};

namespace {

// Empty until SetProgramDirectory runs. InConsoleDirectory returns here and playwave builds its
// path from it.
char g_szProgramDirectory[1024] = {};

void Print(const char* text) {
    // The text goes in as an argument, not as the format, so a percent sign in it prints as it is.
    // Without a console the call does nothing.
    if (g_pConsole)
        g_pConsole->Print("%s", text);
}

// Runs a directory command inside the console's directory and returns to the program's.
template <class F> void InConsoleDirectory(F&& work) {
    // The current directory belongs to the whole process, so it is moved only for as long as work
    // runs.
    Platform::SetCurrentDir(g_szConsoleDirectory);
    work();
    Platform::SetCurrentDir(g_szProgramDirectory);
}

// The game screen as the world view it is.
CGameView* GameScreen() { return static_cast<CGameView*>(g_pLocGame); }

// A typed name stays a name: no folder, no way out of the savegame folder.
bool IsPlainName(const char* text) {
    // Null and empty names fail first. The ".." test looks anywhere in the text, so "a..b" is
    // refused as well.
    return text && *text && !std::strchr(text, '/') && !std::strchr(text, '\\') && !std::strstr(text, "..");
}

// Lets sfp and smoothpath be registered and accepted without having an effect.
void DoNothing(const char*) {}

} // namespace

void SetProgramDirectory(const char* gamePath) {
    // A null path becomes an empty string, and a path longer than 1023 characters is cut to fit.
    std::snprintf(g_szProgramDirectory, sizeof g_szProgramDirectory, "%s", gamePath ? gamePath : "");
}

void CmdGotoId(const char* argument) {
    // 3 is the id GetScreenId gives to g_pLocGame, so the view moves only while the game screen is
    // the current one.
    if (g_iCurrentLocationId != 3 || !g_pLocGame)
        return;
    char* end = nullptr;
    // Base 16 takes the number with or without a 0x prefix: "1f" and "0x1F" both give 31. If no
    // digit was read, end still points at the start of the argument, which brings up the usage
    // line.
    const unsigned long parsed = std::strtoul(argument ? argument : "", &end, 16);
    if (!argument || end == argument) {
        Print("Usage: gotoid [id in hex]");
        return;
    }
    // Ids are signed 32-bit values, so FFFFFFFF becomes -1. The messages below cast back to
    // unsigned and show the id as it was typed.
    const int32_t id = static_cast<int32_t>(parsed);
    CGameView* game = GameScreen();
    CEnvironment* world = game->m_pWorld;
    if (!world)
        return;
    CBaseObject* found = nullptr;
    // The tables are searched in this order and the first hit wins. A negative index means the id
    // is not in that table; an empty slot also lets the search go on.
    for (int32_t kind : {kKindCar, kKindPerson, kKindHouse, kKindObject}) {
        const int32_t index = world->GetIndexInTable(kind, id);
        if (index >= 0) {
            CBaseObject** slot = world->GetSlot(kind, index);
            found = slot ? *slot : nullptr;
            if (found)
                break;
        }
    }
    if (!found) {
        g_pConsole->Print("Object with ID 0x%x not found", static_cast<unsigned>(id));
        return;
    }
    g_pConsole->Print("Goto Object with ID 0x%x. Object is Type \"%s\"", static_cast<unsigned>(id),
                      found->m_pType ? found->m_pType->m_pName.c_str() : "");
    const int32_t x = static_cast<int32_t>(found->m_fPosX), y = static_cast<int32_t>(found->m_fPosY);
    // The argument is the distance from the present scroll to the one that centres the object.
    // With x 1000, width 800 and scroll 200 it is 1000 - 400 - 200 = 400.
    game->ScrollX(x - g_Config.ScreenWidth / 2 - game->m_iScrollX);
    int32_t targetY = y - g_Config.ScreenHeight / 2;
    // The limit depends on the direction. Moving up stops at 16; otherwise the bottom of the level
    // counts, where the zoom shrinks or widens the visible height. A level height of 100, a 600
    // high screen and zoom 1 give at most 1600 - 600 - 32 = 968.
    if (targetY < game->m_iScrollY)
        targetY = std::max(targetY, 16);
    else
        targetY =
            std::min(targetY, game->m_iLevelHeight * 16 -
                                  static_cast<int32_t>(static_cast<float>(g_Config.ScreenHeight) / game->m_fZoom) - 32);
    game->m_iScrollY = targetY;
    // Read back after ScrollX, so the camera takes the scroll that call settled on, not the
    // distance asked for.
    game->m_iCameraX = game->m_iScrollX;
    game->m_iCameraY = game->m_iScrollY;
}

void CmdPlayWave(const char* argument) {
    if (!g_pSoundManager || !argument)
        return;
    char path[2048];
    // The argument is the name without its extension: "horn" becomes Audio/horn.wav below the
    // program directory. A null sample is simply not played.
    std::snprintf(path, sizeof path, "%s/Audio/%s.wav", g_szProgramDirectory, argument);
    if (CSample* sample = g_pSoundManager->LoadSample(path, g_iCurrentLocationId, nullptr, 2))
        sample->Play(0);
}

void CmdStopWave(const char*) {
    if (g_pSoundManager)
        g_pSoundManager->StopAll();
}

void CmdPlayCdTrack(const char* argument) {
    if (g_pCDAudio)
        g_pCDAudio->PlayTrack(ParseNumber(argument), false);
}

void CmdStopCd(const char*) {
    // A current track of -1 means that none is playing; ShutdownGame uses the same mark.
    if (g_pCDAudio && g_pCDAudio->m_iCurrentTrack != -1)
        g_pCDAudio->Stop();
}

void CmdDir(const char* argument) {
    const std::string pattern = argument && *argument ? argument : "*.*";
    InConsoleDirectory([&] {
        g_pConsole->Print("Directory of %s", g_szConsoleDirectory);
        Print(" ");
        // Sizes up to 99999 are shown in bytes, larger ones in units of 1024 rounded down: 150000
        // prints as 146 k.
        for (const Platform::FoundFile& f : Platform::FindFiles(pattern)) {
            if (f.isDirectory)
                g_pConsole->Print("--[DIR]--\t%s", f.name.c_str());
            else if (f.size <= 99999)
                g_pConsole->Print("%i\t%s", static_cast<int>(f.size), f.name.c_str());
            else
                g_pConsole->Print("%i k\t%s", static_cast<int>(f.size / 1024), f.name.c_str());
        }
        Print(" ");
    });
}

void CmdCd(const char* argument) {
    InConsoleDirectory([&] {
        // The process already stands in the console's directory, so a relative argument starts
        // from there. The buffer is refilled from what the platform reports, not from the typed
        // text. A bare or failed cd leaves it unchanged and just prints it.
        if (argument && *argument && Platform::SetCurrentDir(argument))
            std::snprintf(g_szConsoleDirectory, sizeof g_szConsoleDirectory, "%s",
                          Platform::GetCurrentDirGame().c_str());
        g_pConsole->Print("current directory is %s", g_szConsoleDirectory);
    });
}

void CmdMission(const char* argument) {
    // The number picks the route: nonzero is the mission's own number and goes to mission control,
    // while 0 makes the argument a level name. A nonzero number returns even without mission
    // control, so it is never tried as a level.
    const int number = ParseNumber(argument);
    if (number == 6)
        return;
    if (number != 0) {
        if (g_pLocMissionControl)
            static_cast<CLocMissionControl*>(g_pLocMissionControl)->StartMission(number);
        return;
    }
    // The bare mission's own start, with its name check.
    if (!argument || !IsSafeLevelName(argument)) {
        g_pConsole->Print("mission: \"%s\" is not a level name", argument ? argument : "");
        return;
    }
    if (!StartBareMission(argument))
        g_pConsole->Print("mission: level \"%s\" could not be started", argument);
}

void CmdDaytime(const char* argument) {
    if (!argument || !*argument || !g_pLocGame)
        return;
    // Parts that sscanf cannot read keep these values: "7" means 7:00, and text without a number
    // means 12:00.
    int hours = 12, minutes = 0;
    std::sscanf(argument, "%i:%i", &hours, &minutes);
    GameScreen()->SetDaytime(hours, minutes);
}

void CmdSaveGame(const char* argument) {
    if (!argument || !*argument) {
        Print("use savegame filename");
        return;
    }
    // Checked before SaveGame sees the name, so a refused name gets its own message.
    if (!IsPlainName(argument)) {
        g_pConsole->Print("savegame: \"%s\" is not a file name", argument);
        return;
    }
    if (!SaveGame(argument, false, argument) && g_pConsole)
        g_pConsole->Print("cannot save %s", argument);
}

void CmdLoadGame(const char* argument) {
    if (!argument || !*argument) {
        Print("use loadgame filename");
        return;
    }
    // The name check comes first and keeps LoadGame from running on a refused name; both cases
    // share one message.
    if (!IsPlainName(argument) || !LoadGame(argument, false))
        g_pConsole->Print("cannot load %s", argument);
}

void CmdMoneyTalks(const char* argument) {
    if (!g_pCurrentMission)
        return;
    const int amount = ParseNumber(argument);
    // Replaces the money, it does not add to it. Since 0 selects the default, this command cannot
    // set the money to 0.
    g_pCurrentMission->m_iMoney = amount != 0 ? amount : 666666;
}

// Prints the mission's own number, padded to two digits, so mission 7 shows as 07. This is not the
// place that list prints.
void CmdNumber(const char*) {
    if (g_pCurrentMission)
        g_pConsole->Print("%02i: %s", g_pCurrentMission->m_iMissionNumber,
                          g_pCurrentMission->GetTitle() ? g_pCurrentMission->GetTitle() : "");
}

void CmdCounter(const char*) {
    CBaseMission* m = g_pCurrentMission;
    if (!m)
        return;
    // The values are copied when the command runs. The injured of role 3 are added to the
    // civilians, in the total and in the current count.
    const struct {
        const char* name;
        int32_t value;
    } rows[] = {
        {"DeadCivils", m->DeadCivils},
        {"DeadTaskforce", m->DeadTaskforce},
        {"DeadGangsters", m->DeadGangsters},
        {"InjuredCivils", m->InjuredCivils + m->InjuredRole3},
        {"InjuredTaskforce", m->InjuredTaskforce},
        {"InjuredGangsters", m->InjuredGangsters},
        {"CurrentInjuredCivils", m->CurrentInjuredCivils + m->CurrentInjuredRole3},
        {"CurrentInjuredTaskforce", m->CurrentInjuredTaskforce},
        {"CurrentInjuredGangsters", m->CurrentInjuredGangsters},
        {"DestroyedCivilCars", m->DestroyedCivilCars},
        {"DestroyedApplicationVehicles", m->DestroyedApplicationVehicles},
        {"RadioactiveContaminatedCivils", m->RadioactiveContaminatedCivils},
        {"RadioactiveContaminatedTaskforce", m->RadioactiveContaminatedTaskforce},
        {"CurrentRadioActiveContaminatedCivils", m->CurrentRadioActiveContaminatedCivils},
        {"CurrentRadioActiveContaminatedTaskforce", m->CurrentRadioActiveContaminatedTaskforce},
        {"ChemicalContaminatedCivils", m->ChemicalContaminatedCivils},
        {"ChemicalContaminatedTaskforce", m->ChemicalContaminatedTaskforce},
        {"CurrentChemicalContaminatedCivils", m->CurrentChemicalContaminatedCivils},
        {"CurrentChemicalChemicalContaminatedTaskforce", m->CurrentChemicalChemicalContaminatedTaskforce},
        {"BiologicalContaminatedCivils", m->BiologicalContaminatedCivils},
        {"BiologicalContaminatedTaskforce", m->BiologicalContaminatedTaskforce},
        {"CurrentBiologicalContaminatedCivils", m->CurrentBiologicalContaminatedCivils},
        {"CurrentBiologicalContaminatedTaskforce", m->CurrentBiologicalContaminatedTaskforce},
        {"BurnedHouses", m->BurnedHouses},
        {"BurningHouses", m->BurningHouses},
        {"BurnedObjects", m->BurnedObjects},
        {"BurningObjects", m->BurningObjects},
        {"CurrentDeadCivils", m->CurrentDeadCivils},
        {"CurrentDeadGangsters", m->CurrentDeadGangsters},
        {"CurrentDeadTaskforce", m->CurrentDeadTaskforce},
    };
    // A negative counter is shown as 0, while the mission keeps its own value.
    for (const auto& r : rows)
        g_pConsole->Print("%s: %d", r.name, std::max(r.value, 0));
}

void CmdList(const char*) {
    // The printed number is the place counted from 1, which is what start expects.
    for (int i = 0; i < kCampaignLength; ++i)
        g_pConsole->Print("%02i: %s", i + 1, GetMissionTitle(kCampaignOrder[i]));
}

void CmdStart(const char* argument) {
    const int place = ParseNumber(argument);
    // Places outside the campaign's 25 name no mission.
    if (place < 1 || place > kCampaignLength || !g_pLocMissionControl)
        return;
    // Turns the place into the mission's own number: place 1 reads entry 0. The range check above
    // keeps the index inside the order.
    const int number = kCampaignOrder[place - 1];
    if (number > 0)
        static_cast<CLocMissionControl*>(g_pLocMissionControl)->StartMission(number);
}

void CmdFinish(const char* argument) {
    CBaseMission* m = g_pCurrentMission;
    if (!m || m->m_bTutorial || m->m_iMissionNumber == 100 || !argument || std::strlen(argument) != 6)
        return;
    // Keeps the index into the code table between 0 and 24.
    if (m->m_iMissionNumber < 1 || m->m_iMissionNumber > 25)
        return;
    const int code = ParseNumber(argument);
    // Both sides go through ParseNumber and are compared as numbers; a result of 0 never matches.
    // Success only sets the field, and the handler itself does not end the mission.
    if (code > 0 && code == ParseNumber(g_aFinishCodes[m->m_iMissionNumber - 1]))
        m->m_iForcedResult = 1;
}

void CmdVideoFix(const char*) {
    // The fix is on when Overlay is off. The message is printed before the flip and names the new
    // state: Overlay true prints ENABLED and then turns false.
    Print(g_Config.Overlay ? "videofix ENABLED" : "videofix DISABLED");
    g_Config.Overlay = !g_Config.Overlay;
}

const SGameCommand* GetGameCommands(int& count) {
    // Static, so the returned pointer stays valid after the call.
    static const SGameCommand commands[] = {
        {"sfp", "showfloorpolygon. param is 0 or 1", DoNothing, true},
        {"smoothpath", "smoothpath param is 0 or 1", DoNothing, true},
        {"playvideo", "play video", [](const char* name) { PlayVideo(name); }, true},
        {"gotoid", "goto id", CmdGotoId, true},
        {"playwave", "play wavefile", CmdPlayWave, true},
        {"stopwave", "stop all playing sound", CmdStopWave, true},
        {"playcdtrack", "play a cd audio track", CmdPlayCdTrack, true},
        {"stopcd", "stop cd audio replay", CmdStopCd, true},
        {"dir", "show content of current directory", CmdDir, false},
        {"cd", "change current directory", CmdCd, false},
        {"mission", "play a mission", CmdMission, true},
        {"daytime", "set current daytime", CmdDaytime, true},
        {"savegame", "save game", CmdSaveGame, true},
        {"loadgame", "load game", CmdLoadGame, true},
        {"moneytalks", "", CmdMoneyTalks, true},
        {"number", "current mission number", CmdNumber, false},
        {"counter", "stuff counter", CmdCounter, false},
        {"list", "mission list", CmdList, true},
        {"start", "start mission", CmdStart, true},
        {"finish", "complete a mission", CmdFinish, false},
        {"report", "writes kv2 info report", WriteInfoReport, false},
        {"videofix", "enable video fix", CmdVideoFix, false},
    };
    // Taken from the array itself, so a new row needs no second change.
    count = static_cast<int>(sizeof commands / sizeof commands[0]);
    return commands;
}
