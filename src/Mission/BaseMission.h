#pragma once
#include "Mission/MissionCounters.h"

#include <cstdint>

class CBaseObject;
class CSkill;

// Base of every mission. So far: the mission number, the tick counter, the count of
// units sent, the statistics counters and the hooks through which actions and units
// tell the current mission what happened. Units and targets are passed as their
// world-table slots. Callers call a hook only while a mission is current; the base
// hooks do nothing and the bool hooks answer true, so a mission overrides only the
// ones it scripts.
class CBaseMission : public CMissionCounters {
public:
    CBaseMission() = default;
    virtual ~CBaseMission() = default;
    CBaseMission(const CBaseMission&) = delete;
    CBaseMission& operator=(const CBaseMission&) = delete;

    // A car or object has exploded, before it is removed.
    virtual void OnAction18(CBaseObject** unit, CBaseObject** none) { (void)unit, (void)none; }
    // The rescue shears have opened a wreck.
    virtual void OnBreakOpen(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    // A talk has run its duration.
    virtual void OnTalk(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    // A unit has reached an exit point and leaves the map.
    virtual void OnAction22(CBaseObject** unit) { (void)unit; }
    // A unit has arrived and its message is shown: point, text, priority, duration in ms.
    virtual void OnSpeak(CBaseObject** unit, int32_t x, int32_t y, const char* text, int32_t priority,
                         int32_t duration) {
        (void)unit, (void)x, (void)y, (void)text, (void)priority, (void)duration;
    }
    // A person check is done, with its maximum distance.
    virtual void OnAction48(CBaseObject** unit, CBaseObject** target, int32_t distance) {
        (void)unit, (void)target, (void)distance;
    }
    // A unit has operated an object (switch, valve, radio).
    virtual void OnObjectUsed(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    virtual void OnArrest(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    // A mission item has been used.
    virtual void OnAction64(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    virtual void OnAction76(CBaseObject** unit, CBaseObject** none) { (void)unit, (void)none; }
    virtual void OnAction86(CBaseObject** unit) { (void)unit; }
    // The crane has set its load down.
    virtual void OnAction94(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    // A ladder rider has entered the house at the top (92) or been set down at the bottom (91).
    virtual void OnAction92(CBaseObject** unit, CBaseObject** person) { (void)unit, (void)person; }
    virtual void OnAction91(CBaseObject** unit, CBaseObject** person) { (void)unit, (void)person; }
    // A unit's wait has run out.
    virtual void OnWaitDone(CBaseObject** unit) { (void)unit; }
    // A person steps onto the ladder: direction 0 up, 1 down.
    virtual void OnAction93(CBaseObject** unit, CBaseObject** target, int32_t direction) {
        (void)unit, (void)target, (void)direction;
    }
    // The cage actions.
    virtual void OnAction98(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    virtual void OnAction101(CBaseObject** unit, CBaseObject** cage) { (void)unit, (void)cage; }
    virtual void OnAction100(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    virtual void OnAction99(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    virtual void OnAction103(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    virtual void OnAction105(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    virtual void OnAction106(CBaseObject** unit, CBaseObject** cagePart, int32_t x, int32_t y) {
        (void)unit, (void)cagePart, (void)x, (void)y;
    }
    virtual void OnAction107(CBaseObject** unit, CBaseObject** cagePart, int32_t x, int32_t y) {
        (void)unit, (void)cagePart, (void)x, (void)y;
    }
    // A person has entered a house.
    virtual void OnAction41(CBaseObject** house, CBaseObject** person) { (void)house, (void)person; }
    virtual void OnAction109(CBaseObject** unit, CBaseObject** gate) { (void)unit, (void)gate; }
    virtual void OnAction110(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    virtual void OnAction111(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    // A unit has slain the alien.
    virtual void OnAction68(CBaseObject** alien, CBaseObject** unit) { (void)alien, (void)unit; }
    virtual void OnAction115(CBaseObject** unit, CBaseObject** none) { (void)unit, (void)none; }
    // An animal attack has hit.
    virtual void OnAction65(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    // Asked before a loader takes up its target; false refuses.
    virtual bool OnLoadUp(CBaseObject** unit, CBaseObject** target) {
        (void)unit, (void)target;
        return true;
    }
    // A unit disappears.
    virtual void OnAction8(CBaseObject** unit, CBaseObject** none) { (void)unit, (void)none; }
    // A boat has stopped at its landing point.
    virtual void OnAction136(CBaseObject** unit) { (void)unit; }
    // A bullet hits a person.
    virtual void OnShoot(CBaseObject** unit, CBaseObject** person) { (void)unit, (void)person; }
    // The end of the alien's ray.
    virtual void OnAction66(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    // A boat has taken a drowning person aboard.
    virtual void OnAction95(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    virtual void OnAction141(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    // A person on one of its level paths has changed its type (injured).
    virtual void OnPersonTypeChanged(CBaseObject** person) { (void)person; }
    // A person has reached an end of its level path; false stops it there.
    virtual bool OnPathPointReached(CBaseObject** person) {
        (void)person;
        return true;
    }
    // A straight move is blocked; false lets it go on as if nothing were in the way.
    virtual bool OnMoverBlocked(CBaseObject** unit, CBaseObject** blocker, int32_t index) {
        (void)unit, (void)blocker, (void)index;
        return true;
    }
    // The mission's own skills, added after those of the unit's type.
    virtual void AddMissionSkills(CBaseObject** unit) { (void)unit; }
    // Asked by the world view before it applies a skill of a selected unit; false
    // skips that unit.
    virtual bool CanApplySkill(CSkill* skill, CBaseObject** unit, CBaseObject** target) {
        (void)skill, (void)unit, (void)target;
        return true;
    }
    // The tutorial's questions while its flag is set: a unit joining the selection, the
    // one skill of a right-click about to run, the skill menu just opened on a target
    // (false closes it), and each unit's order in place of CanApplySkill.
    virtual bool CanSelect(CBaseObject** unit) {
        (void)unit;
        return true;
    }
    virtual bool CanCommand(const CSkill* skill, CBaseObject** target) {
        (void)skill, (void)target;
        return true;
    }
    virtual bool OnCommand(CBaseObject** target) {
        (void)target;
        return true;
    }
    virtual bool CheckSkill(CBaseObject** target, const CSkill* skill, CBaseObject** unit) {
        (void)target, (void)skill, (void)unit;
        return true;
    }

    int32_t m_iMissionNumber = 100;
    int32_t m_iTicks = 0;
    // Units in the level that came from the base; never below 0.
    int32_t m_iUnitsSent = 0;
    // Set while the tutorial runs.
    uint8_t m_bTutorial = 0;
};
