#pragma once
// The skill base, its registration and placement procedures. How to write a skill
// class, register and test it: docs/ACTIONS.md.
#include <cstdint>
#include <functional>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "Action/StandPoints.h"

class ActionArgs;
class CBaseObject;
class CSpot;
class CTerrain;
struct SSymbol;

// An integer world point (the world view's mouse and order points).
struct SSkillPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// A (direction, facing) pair of a skill's list of places beside its target.
struct SSidePair {
    int32_t direction;
    int32_t facing;
};

// What skills read of the world view above them: its points. The missions' own members
// and operations are read from the current mission (GetCurrentMissionAs).
struct SkillServices {
    // The world point under the mouse (frozen while the skill menu is open) and the
    // point of the last right-click; (0, 0) while there is no world view.
    std::function<SSkillPoint()> mousePoint;
    std::function<SSkillPoint()> orderPoint;
    // Optional: the level's return point of the fire boat; without it the boat returns
    // to the road units' point.
    std::function<bool(SSkillPoint* point)> boatReturnPoint;
};
extern SkillServices g_SkillServices;

SSkillPoint GetMousePoint();
SSkillPoint GetOrderPoint();

// A command a unit offers to the player. One object of each class exists for the whole
// run (the registry's); units point to it. A skill keeps no state: it decides from the
// unit, the target, the world, the current mission and the world view's points.
//
// Both operations take the target first (null or an empty slot: a click on the
// ground) and the unit second (never empty). CanApply changes nothing and allocates
// nothing. Apply tests again, and answers false before it changes anything when the
// test refuses; otherwise it replaces or extends the unit's queue and answers true.
class CSkill {
public:
    // The cursor is one of the cursor table's path texts; the symbol a row of the
    // command-symbol table or null. Both are shared, not owned.
    CSkill(const char* name, const char* label, const char* cursor, const SSymbol* symbol);
    virtual ~CSkill() = default;
    CSkill(const CSkill&) = delete;
    CSkill& operator=(const CSkill&) = delete;

    virtual bool CanApply(CBaseObject** target, CBaseObject** unit) const = 0;
    virtual bool Apply(CBaseObject** target, CBaseObject** unit) const = 0;
    virtual const char* GetName() const { return m_pName.c_str(); }
    virtual const char* GetLabel() const { return m_pLabel.c_str(); }

    // ---- placement shared by the skills ----

    // Queues the walk of a person into, out of or through houses to where the target is.
    static void ReachTarget(CBaseObject** target, CBaseObject** unit);
    // Queues the approach to the nearer usable door of two door sets (1 to 4; 0 for
    // none) and the work action; false when neither set is usable, then nothing is
    // queued.
    static bool QueueDoorApproach(CBaseObject** vehicle, CBaseObject** unit, int32_t setA, int32_t setB, int32_t work);
    // The direction from the spot's point A towards its point B.
    static int32_t GetSpotHeading(const CSpot& spot);
    // Queues the go-nearest move to the points beside the target of the pairs (1 to 4)
    // and answers the points for the work action.
    static std::vector<SStandPoint> QueueSidePoints(CBaseObject** target, CBaseObject** unit,
                                                    std::span<const SSidePair> pairs, int32_t mode = 4);
    // The points as the work actions take them: x, y and facing, integers each.
    static void AppendStandPoints(ActionArgs& args, std::span<const SStandPoint> points);
    // The unit's passage class lets it pass the terrain (a missing terrain hinders nobody).
    static bool AdmitsTerrainClass(const CTerrain* terrain, const CBaseObject* unit);
    // Pushes in front what the unit must do before it can walk or drive away.
    enum LeaveParts : uint32_t {
        kLeaveStandUp = 1,
        // The helicopters "F203", "F203WithInjured" and "F304" take off.
        kLeaveTakeOff = 2,
        // Only "F203" and "F304" take off.
        kLeaveTakeOffNoInjured = 4,
        kLeaveMastOff = 8,
        kLeaveAll = kLeaveStandUp | kLeaveTakeOff | kLeaveMastOff,
    };
    static void QueueLeaveState(CBaseObject** unit, uint32_t parts = kLeaveAll);
    // The close-in sequence: walks to within distance of the target (when its slot holds
    // an object), holds it there while it is within hold, and lines up on one of its four
    // diagonal sides.
    static void QueueCloseIn(CBaseObject** target, CBaseObject** unit, int32_t distance, int32_t hold = 70);

    std::string m_pName;
    std::string m_pLabel;
    const char* m_pCursor = nullptr;
    const SSymbol* m_pSymbol = nullptr;
};

// The object of a slot, null for a null or empty slot.
inline CBaseObject* SkillObject(CBaseObject** handle) { return handle ? *handle : nullptr; }

// Declares a skill class: the base's constructor and the two operations, defined in the
// family's .cpp.
#define KV2_SKILL_CLASS(Class)                                                                                         \
    class Class : public CSkill {                                                                                      \
    public:                                                                                                            \
        using CSkill::CSkill;                                                                                          \
        bool CanApply(CBaseObject** target, CBaseObject** unit) const override;                                        \
        bool Apply(CBaseObject** target, CBaseObject** unit) const override;                                           \
    }

// Builds the object of a slot from the slot's texts; null when an allocation fails.
using SkillMaker = CSkill* (*)(const char* name, const char* label, const char* cursor, const SSymbol* symbol);
// Enters a class into a slot 0 to 148 (ignored outside); a slot without one keeps the
// placeholder, which refuses.
void SetSkillClass(int32_t slot, SkillMaker make);

template <class T> struct SSkillRegistrar {
    static inline int32_t slot = -1;
    static CSkill* Make(const char* name, const char* label, const char* cursor, const SSymbol* symbol);
    explicit SSkillRegistrar(int32_t s) {
        slot = s;
        SetSkillClass(s, &Make);
    }
};
// The slot a class registered for, -1 when none.
template <class T> int32_t SkillSlotOf() { return SSkillRegistrar<T>::slot; }

// One line beside the class's definition: KV2_REGISTER_SKILL(0, CSkill_Go);
#define KV2_REGISTER_SKILL(slot, Class)                                                                                \
    template <>                                                                                                        \
    CSkill* SSkillRegistrar<Class>::Make(const char* name, const char* label, const char* cursor,                      \
                                         const SSymbol* symbol) {                                                      \
        try {                                                                                                          \
            return new (std::nothrow) Class(name, label, cursor, symbol);                                              \
        } catch (const std::bad_alloc&) {                                                                              \
            return nullptr;                                                                                            \
        }                                                                                                              \
    }                                                                                                                  \
    [[maybe_unused]] static const SSkillRegistrar<Class> g_SkillRegistrar_##Class(slot)
