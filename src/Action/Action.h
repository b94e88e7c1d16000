#pragma once
#include <cstdint>

namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform
class CBaseObject;

// The status an action answers its owner's queue.
enum ActionStatus : int32_t {
    ActRunning = 0,
    ActFinished = 1,
    ActCancelled = 2,
    ActRemoveOwner = 3,
    ActFinishedRunNext = 4,
    ActStopVehicle = 5,
    ActRestart = 6,
    ActFindPath = 7,
    ActFindRoadRoute = 8,
    ActDropPlanned = 9,
    ActArrived = 10,
    ActReplan = 11,
    ActDropMade = 12,
    ActDropChained = 13,
    ActAdvance = 14,
    ActNextLeg = 15,
    ActResumeSaved = 16,
    ActAbortSearch = 17,
    ActWaitFirst = 18,
};

// Bits of the flags word of the movement actions.
enum MoveFlags : int32_t {
    MovePlanned = 1,
    MoveChained = 2,
    MoveCheckHeading = 4,
    MoveUseSecondPoint = 8,
    MoveNoRoadRoute = 16,
    MoveStraightLine = 128,
    MoveCautious = 256,
    MoveMachineMade = 512,
};

// Action numbers the world code names.
enum ActionNumber : int32_t {
    kActIdle = 0,
    kActWait = 4,
    kActDisappear = 8,
    kActCrewGetOut = 16,
    kActExplode = 18,
    kActDoNothing = 34,
    kActBelongToRoadblock = 54,
    kActCarBrake = 56,
    kActFreeze = 61,
    kActDisappearSilently = 77,
    kActBelongToBridge = 121,
    kActGo = 143,
    kActGoStraight = 144,
    kActGoNearest = 145,
    kActGoSegment = 146,
    kActTurn = 147,
    kActSeekObject = 148,
    kActAdvancePath = 149,
    kActFollow = 150,
};
constexpr int32_t kActionNumberCount = 151;

// One step of behaviour of a world object, owned by that object's queue. Built only by
// the factory; the queue calls Start on the first processing and Update on the later
// ones, and acts on the status they answer.
class CAction {
public:
    explicit CAction(CBaseObject** owner, bool movement = false);
    virtual ~CAction();
    CAction(const CAction&) = delete;
    CAction& operator=(const CAction&) = delete;

    virtual int32_t Start() = 0;
    virtual int32_t Update() = 0;
    // False: the queue record holds -1 in the action's place.
    virtual bool CanSave() = 0;
    // The base record: number, start-pending flag, owner kind and index, movement flag.
    virtual bool Save(Platform::BinaryWriter& out);
    // Reads the base record after the number (which the queue has read).
    virtual bool Load(Platform::BinaryReader& in);

    // Shared bodies.
    int32_t StartWithUpdate() { return Update(); }
    // The owner object, or null when its slot is empty.
    CBaseObject* GetOwner() const { return m_ppOwner ? *m_ppOwner : nullptr; }
    // The handle of the object the action works on and its kept id; none by default.
    virtual CBaseObject** GetTargetHandle(int32_t* id) const {
        if (id)
            *id = 0;
        return nullptr;
    }
    // That object while its handle is still valid, else null.
    CBaseObject* GetTargetObject() const;

    CBaseObject** m_ppOwner;
    uint8_t m_bStartPending = 1;
    int32_t m_iNumber = -1;
    uint8_t m_bMovement;
};

// Target references of the shared extended records, into the game screen's world.
// ObjectTargetRecord / PersonTargetRecord / the index of VehicleTargetRecord: the index
// of the kept id in the table of one kind (-1 when no entry has it), then (except the
// vehicle record) the id.
void SaveTableTarget(Platform::BinaryWriter& out, int32_t kind, CBaseObject** target, int32_t id, bool withId = true);
// Reads them back: the handle is entry index of that table, null for a negative index.
void LoadTableTarget(Platform::BinaryReader& in, int32_t kind, CBaseObject**& target, int32_t* id);
// The kind records: int32 index (found over all tables), int32 kind, int32 id; kind and
// index are -1 when the handle is empty or its slot holds no object.
void SaveKindTarget(Platform::BinaryWriter& out, CBaseObject** target, int32_t id);
// Kinds 1 to 4 resolve to that table's entry; any other kind leaves the target empty.
void LoadKindTarget(Platform::BinaryReader& in, CBaseObject**& target, int32_t& id);
// Raw int32 members of the Int, TwoInt and ThreeInt records and the tails of the other ones.
void SaveInts(Platform::BinaryWriter& out, const int32_t* values, int count);
void LoadInts(Platform::BinaryReader& in, int32_t* values, int count);

// CanSave bodies.
bool IsTargetAlive(CBaseObject** target, int32_t id);
bool HasTarget(CBaseObject** target);
