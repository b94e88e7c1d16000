#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

class CAction;
class CBaseObject;
class CPerson;
class CSkill;

// What persons call in subsystems built beside them or above them: the skills, the
// missions' own rules, the houses' occupant lists and interiors, the sounds.
// Each entry may be empty; the person then does the neutral thing. The mission
// entries are only called while a mission is current.
struct PersonServices {
    // Mission 13: the person stands inside the parliament.
    std::function<bool(CBaseObject** person)> isInsideParliament;
    // Mission 20: the transporter stands still.
    std::function<bool()> isTransporterStanding;
    // Mission 21: the state member of a banana's parent object (the cage).
    std::function<CBaseObject**(CBaseObject* banana)> bananaParent;
    std::function<int32_t(CBaseObject* cage)> cageState;

    // The world view shows unit markers (true while there is no view).
    std::function<bool()> showsUnitMarkers;

    // The flee action's heading and push slot; false when the action is not one.
    std::function<bool(CAction* flee, int32_t* heading, int32_t* slot)> readFlee;
    // Renews a flight in place: the new heading and the renewed member.
    std::function<void(CAction* flee, int32_t heading, int32_t renew)> renewFlee;

    // A person's sound (index of the sound table); the sound manager's by default.
    std::function<void(CPerson& person, int32_t index)> playSound;
};
extern PersonServices g_PersonServices;
