#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

class CAction;
class CBaseObject;
class CPerson;
class CSkill;

// What persons need of the folders above them: the missions' own rules and the flee
// action. The mission entries are called only while that mission is current and are
// filled by that mission when it is made; the flee entries by the flee action's own file.
struct PersonServices {
    // Mission 13: the person stands inside the parliament. Optional: empty while that
    // mission does not exist; a person leaving a house then steps onto the ground (layer 0).
    std::function<bool(CBaseObject** person)> isInsideParliament;
    // Mission 20: the transporter stands still. Optional: empty while that mission does
    // not exist; the transporter then counts as moving (no target).
    std::function<bool()> isTransporterStanding;
    // Mission 21: the state member of the cage a banana lies in. Optional: empty while
    // that mission does not exist; the chimpanzee then always goes into the cage.
    std::function<int32_t(CBaseObject* cage)> cageState;

    // Filled by the flee action when the first one is made: before that no person has
    // a flight to read or renew, so the entries are optional.
    // The flee action's heading and push slot; false when the action is not one.
    std::function<bool(CAction* flee, int32_t* heading, int32_t* slot)> readFlee;
    // Renews a flight in place: the new heading and the renewed member.
    std::function<void(CAction* flee, int32_t heading, int32_t renew)> renewFlee;
};
extern PersonServices g_PersonServices;
