/*
 * Turns mission numbers into mission objects, titles and the next campaign number. Mission classes
 * enter a maker function per number, and CreateMission later looks that maker up and calls it; the
 * tutorial has a maker of its own outside the numbered table. Registration therefore has to come
 * before the first creation of that number. StartTutorial goes further than the other functions:
 * it also replaces the running mission and starts the new one.
 */
#include "Mission/MissionFactory.h"

#include "Base/ConsoleOut.h"
#include "Mission/BaseMission.h"
#include "Mission/MissionScreens.h"
#include "World/BaseObject.h"

#include <new>

// Indexed by campaign place from 0, not by mission number: entry 2 is "mi18", while the title of
// that mission is MissionTitles[18].
const char* const MissionIds[kCampaignLength] = {"mi01", "mi02", "mi18", "mi04", "mi05", "mi16", "mi21", "mi10", "mi14",
                                                 "mi07", "mi13", "mi17", "mi24", "mi22", "mi20", "mi12", "mi23", "mi09",
                                                 "mi08", "mi11", "mi19", "mi15", "mi03", "mi25", "bonus"};

const char* const MissionTitles[28] = {
    "",
    "Unfall an unbeschranktem Bahnübergang!",
    "Elitesoldat bedroht seine Familie!",
    "Meteorit bedroht die Erde!",
    "Massenkarambolage im Nebel!",
    "Ölpipeline in Flammen!",
    "<unused> früher: Raub der nationalen Goldreserven!",
    "Erpresser wirft Kanalabdeckungen auf die Autobahn!",
    "Supertanker brennt im Rafinieriehafen!",
    "Landung der Hindenburg 2!",
    "Giftgasanschlag bei Staatsbesuch des Präsidenten!",
    "Hochgeschwindigkeitszug in Brücke gerast!",
    "GAU im Fusionsreaktor!",
    "Putschversuch der Fallschirmjäger-Eliteeinheit!",
    "Magnetschwebezug durchschlägt Terminalgebäude!",
    "Bruch des Hauptdeichs!",
    "Gasexplosion!",
    "Meuterei im Hochsicherheitsgefängnis!",
    "Banküberfall mit Geiselnahme!",
    "Vulkanausbruch! Lavamassen bedrohen die Stadt!",
    "Überfall auf Transport des Top-Terroristenführers geplant!",
    "Versuchsaffen mit tödlichem Virus entkommen aus Militärlabor!",
    "Brand an Bord eines 'Goliath'-Atom-U-Boots!",
    "Aufklärungssatellit abgestürzt!",
    "Softwareindustrieller entführt!",
    "Verkehrsflugzeug nach Entführung in Berlin notgelandet!",
    "Angriff aus dem All: sie kommen!",
    "Tutorial",
};

namespace {

// The class makers by mission number (1 to 26); each mission's issue fills its entry.
MissionMaker g_aMakers[kBonusMission + 1] = {};
// Both maker stores begin as constant nulls, set before any dynamic initialisation, so a
// registration made from another file's static initialiser is not overwritten afterwards.
MissionMaker g_pTutorialMaker = nullptr;

// Number 6 is a gap in the numbering, so its maker entry stays null and it can be neither
// registered nor created.
bool IsCampaignNumber(int32_t number) { return number >= 1 && number <= kBonusMission && number != 6; }

} // namespace

// The range is wider than the campaign's: 6 and 27 have titles too, while the tutorial's mission
// number 42 gets null.
const char* GetMissionTitle(int32_t number) { return number >= 1 && number <= 27 ? MissionTitles[number] : nullptr; }

bool RegisterMissionClass(int32_t number, MissionMaker make) {
    if (!IsCampaignNumber(number))
        return false;
    // A second registration of the same number replaces the first.
    g_aMakers[number] = make;
    return true;
}

void RegisterTutorialClass(MissionMaker make) { g_pTutorialMaker = make; }

CBaseMission* CreateTutorialMission() { return g_pTutorialMaker ? g_pTutorialMaker() : nullptr; }

CBaseMission* CreateMission(int32_t number) {
    if (!IsCampaignNumber(number))
        return nullptr;
    MissionMaker make = g_aMakers[number];
    if (!make) {
        ReportFailure("CreateMission(): mission %d is not built yet", number);
        return nullptr;
    }
    return make();
}

bool IsTutorialBuilt() { return g_pTutorialMaker != nullptr; }

bool StartTutorial() {
    // Looked up before the running mission is given up, so a missing class loses nothing.
    if (!g_pTutorialMaker) {
        ReportFailure("StartTutorial(): the tutorial is not built yet");
        return false;
    }
    // The pointer is cleared between Stop and delete, so nothing that runs during the destruction
    // can reach the dying mission through g_pCurrentMission.
    if (CBaseMission* old = g_pCurrentMission) {
        old->Stop(0);
        g_pCurrentMission = nullptr;
        delete old;
    }
    // Restarted after the old mission is gone and before the new one is made.
    g_iObjectCounter = 0;
    CBaseMission* tutorial = CreateTutorialMission();
    if (!tutorial)
        return false;
    // Made current before the hooks, Setup and Start run, so code they call finds the tutorial as
    // the running mission.
    g_pCurrentMission = tutorial;
    if (g_MissionScreens.clearMissionFlags)
        g_MissionScreens.clearMissionFlags();
    tutorial->ResetCounters();
    tutorial->m_bTutorial = 0;
    tutorial->m_bStarted = 0;
    tutorial->Setup();
    tutorial->Start();
    return true;
}

int32_t GetNextMission(int32_t missionNumber) {
    const int32_t place = GetCampaignIndex(missionNumber);
    // Reads one entry past the found place, so the order table needs a closing entry; the 0 after
    // the last mission comes from there.
    return place < 0 ? -1 : kCampaignOrder[place + 1];
}
