#pragma once
#include "Mission/MissionCounters.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform
class CBaseMission;
class CBaseObject;
class CSkill;

// The one current mission: null before the first mission, after one was abandoned and
// while none runs. Every caller tests it before use.
extern CBaseMission* g_pCurrentMission;
inline CBaseMission* GetCurrentMission() { return g_pCurrentMission; }

// Mission numbers outside the campaign.
constexpr int32_t kBonusMission = 26;
constexpr int32_t kTutorialMission = 42;
constexpr int32_t kBareMission = 100;

// Game ticks in 24 hours: the mission's tick counter wraps there.
constexpr int32_t kTicksPerDay = 1728000;
// Tick on which the start hint is considered.
constexpr int32_t kStartHintTick = 300;

// A mission's reference to a level object: the world-table slot and the id of the
// object that was in it. Valid while the slot still holds that object.
struct SObjectHandle {
    CBaseObject** slot = nullptr;
    int32_t id = -1;

    bool IsValid() const;
    // The object while the handle is valid, else null.
    CBaseObject* Object() const;
};

// Base of every mission: title, level, video, budget and money, disc-audio track,
// countdown, tick counter, mission number, forced result, tutorial flag and the
// statistics counters (inherited, so the world and the units count through the same
// struct). It reads its level into the game screen's world, checks every tick whether
// the mission is lost or won, writes and reads the common savegame block and offers
// the look-ups through which the mission classes find their named level objects. By
// itself it is the bare mission (100): a level that never ends on its own.
//
// Units and targets are passed as their world-table slots. Callers call a hook only
// while a mission is current; the base hooks do nothing and the bool hooks answer
// true, so a mission overrides only the ones it scripts.
class CBaseMission : public CMissionCounters {
public:
    CBaseMission();
    virtual ~CBaseMission();
    CBaseMission(const CBaseMission&) = delete;
    CBaseMission& operator=(const CBaseMission&) = delete;

    // ---- virtual operations, in table order ----

    // Title, level, video, track, budget and countdown of the mission.
    virtual bool Setup() { return true; }
    // After the level is read: looks up the named level objects; false aborts the start.
    virtual bool Init() { return true; }
    virtual bool SpareBool3() { return true; }
    // Once per tick while the mission neither fails nor succeeds; false ends it
    // without a result.
    virtual bool Update() { return true; }
    // Before the world is cleared, and after the level and its map picture are read.
    virtual void OnBeforeLoad() {}
    virtual void OnAfterLoad() {}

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
    // A ladder rider has entered the house at the top (92, once per rider) or been set
    // down at the bottom (91).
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
    virtual void SpareHook43(int32_t value) { (void)value; }
    // A boat has taken a drowning person aboard.
    virtual void OnAction95(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    virtual void OnAction141(CBaseObject** unit, CBaseObject** target) { (void)unit, (void)target; }
    // A person on one of its level paths has changed its type (injured).
    virtual void OnPersonTypeChanged(CBaseObject** person) { (void)person; }
    // The countdown has reached 0 (once).
    virtual void OnTimeOut() {}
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
    virtual bool IsAccomplished() { return false; }
    virtual bool IsFailed() { return false; }
    // The mission's own skills, added after those of the unit's type.
    virtual void AddMissionSkills(CBaseObject** unit) { (void)unit; }
    virtual void SpareVoid53() {}
    virtual bool SpareBool54() { return true; }
    // The savegame block: the base block first, then the mission's own members.
    virtual bool Save(Platform::BinaryWriter& out);
    virtual bool Load(Platform::BinaryReader& in);
    // Read by the mission-end screen (every frame).
    virtual const char* GetFailureText() { return "-none-"; }
    virtual int32_t GetScore() { return 100; }
    // The statistics rows the mission-end screen shows after a win, bit k for row k;
    // -1 shows all.
    virtual int32_t GetStatisticsMask() { return -1; }
    // The mission's veto before a selected unit applies a skill.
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
    // The base's vehicle dialog opened for a vehicle type, and its OK about to confirm
    // (false keeps the dialog open).
    virtual void OnCarDialogOpened(const char* carType) { (void)carType; }
    virtual bool OnCarDialogConfirmed() { return true; }

    // ---- life cycle ----

    // Prepares a fresh start: mission control's flags and the counters cleared, then
    // Setup, whose answer it returns.
    bool Reset();
    // Money = budget; units sent and every statistics counter 0.
    CBaseMission& ResetCounters();
    // Reads the level into the game screen's world and starts the mission; false when
    // the level cannot be read or Init fails (the mission then never ticks).
    bool Start();
    // One game tick; false asks the main loop to end the mission without a result.
    bool Tick();
    // Stops the disc audio and resets the game screen (with the flag) and the base
    // screen; called before a mission object is deleted.
    void Stop(int32_t flag);

    // ---- time ----

    // Time played in the current mission (whichever object it is called on); a null
    // output is skipped.
    void GetPlayTime(int32_t* hours, int32_t* minutes, int32_t* seconds) const;
    // Time left on this mission's countdown.
    void GetCountdownTime(int32_t* hours, int32_t* minutes, int32_t* seconds) const;

    // ---- texts ----

    // Replace the owned text with a copy; null clears it.
    void SetTitle(const char* text);
    void SetLevelName(const char* text);
    void SetVideoName(const char* text);
    const char* GetTitle() const { return m_pTitle ? m_pTitle->c_str() : nullptr; }
    const char* GetLevelName() const { return m_pLevelName ? m_pLevelName->c_str() : nullptr; }
    const char* GetVideoName() const { return m_pVideoName ? m_pVideoName->c_str() : nullptr; }
    // The object's display name (the name the unit panel shows); null clears it.
    static void SetDisplayName(CBaseObject* object, const char* text);

    // ---- money ----

    bool HasUnlimitedMoney() const { return m_iMoney == -1; }
    // Takes the price from the money; false (nothing taken) when it is not there.
    bool SpendMoney(int32_t price);
    // Gives a price back (a cancelled purchase).
    void RefundMoney(int32_t price);

    // ---- look-ups in the current screen's world ----

    // The handle of the named object; false (id -1) when the world does not know it.
    static bool FindObject(const char* name, SObjectHandle& out);
    static bool FindHouse(const char* name, SObjectHandle& out);
    static bool FindPerson(const char* name, SObjectHandle& out);
    static bool FindCar(const char* name, SObjectHandle& out);
    // The same with the two parts of the handle apart.
    static bool FindObjectSlot(const char* name, int32_t& id, CBaseObject**& slot);
    static bool FindPersonSlot(const char* name, int32_t& id, CBaseObject**& slot);

    // ---- handles in savegames: the index in the game world's table of the kind (or
    // -1) and the id. A load fails the stream for an index at or above the table's
    // capacity. ----

    static void SavePersonHandle(const SObjectHandle& handle, Platform::BinaryWriter& out);
    static void SaveObjectHandle(const SObjectHandle& handle, Platform::BinaryWriter& out);
    static void SaveHouseHandle(const SObjectHandle& handle, Platform::BinaryWriter& out);
    static void SaveCarHandle(const SObjectHandle& handle, Platform::BinaryWriter& out);
    static void LoadPersonHandle(SObjectHandle& handle, Platform::BinaryReader& in);
    static void LoadObjectHandle(SObjectHandle& handle, Platform::BinaryReader& in);
    static void LoadHouseHandle(SObjectHandle& handle, Platform::BinaryReader& in);
    static void LoadCarHandle(SObjectHandle& handle, Platform::BinaryReader& in);
    static void LoadPersonSlot(Platform::BinaryReader& in, CBaseObject**& slot, int32_t& id);
    static void LoadObjectSlot(Platform::BinaryReader& in, CBaseObject**& slot, int32_t& id);
    static void LoadHouseSlot(Platform::BinaryReader& in, CBaseObject**& slot, int32_t& id);

    // ---- members, in this order ----

    // Set as the last step of a successful Start; while clear, Tick does nothing.
    uint8_t m_bStarted = 0;
    // -1 none, 1 won, 2 lost.
    int32_t m_iForcedResult = -1;
    std::optional<std::string> m_pTitle;
    // For example "mission01": the file is "level/mission01.klf".
    std::optional<std::string> m_pLevelName;
    std::optional<std::string> m_pVideoName;
    uint8_t m_bReserved = 0;
    uint8_t m_bFinished = 0;
    // Set while the tutorial runs.
    uint8_t m_bTutorial = 0;
    // Start money; -1 unlimited.
    int32_t m_iBudget = 0;
    // 1 or less plays nothing.
    int32_t m_iCDTrack = 2;
    // In ticks; 0 when none.
    int32_t m_iCountdown = 0;
    uint8_t m_bCountdownOn = 0;
    // Wraps to 0 at kTicksPerDay.
    int32_t m_iTicks = 0;
    int32_t m_iMissionNumber = kBareMission;
    // -1 unlimited.
    int32_t m_iMoney = 0;
    // Units in the level that came from the base; never below 0.
    int32_t m_iUnitsSent = 0;
    // (The 33 statistics counters are the inherited CMissionCounters.)
    // The start hint has been considered, or is suppressed for this mission.
    uint8_t m_bStartHintDone = 0;

private:
    // Start's choice between the game screen and mission control.
    void ChooseFirstScreen();
};

// While the current mission runs the tutorial.
bool IsTutorialRunning();

// The current mission as its own class, only when its number is the class's and it is
// of that class; null otherwise. Skills and actions reach a mission class only so.
template <class TMission> TMission* GetCurrentMissionAs(int32_t number) {
    CBaseMission* mission = g_pCurrentMission;
    if (!mission || mission->m_iMissionNumber != number)
        return nullptr;
    return dynamic_cast<TMission*>(mission);
}
