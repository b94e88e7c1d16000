#pragma once
// The action base, the action numbers and the shared save records. How to write an
// action class, register, save, load and test it: docs/ACTIONS.md.
#include <cstdint>

#include "World/HeldHandle.h"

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

// The action numbers 0 to 150, one name per class; every file names a number by these.
enum ActionNumber : int32_t {
    kActIdle = 0,
    kActTurnToPoint = 1,
    kActTurnToObject = 2,
    kActFlee = 3,
    kActWait = 4,
    kActEnterCar = 5,
    kActDragWeapon = 6,
    kActDropWeapon = 7,
    kActDisappear = 8,
    kActOpenDoors = 9,
    kActOpenRearDoor = 10,
    kActGetAxeFromCar = 11,
    kActGetExtFromCar = 12,
    kActGetChainsawFromCar = 13,
    kActGetShearsFromCar = 14,
    kActDropEquipment = 15,
    kActCrewGetOut = 16,
    kActShoot = 17,
    kActExplode = 18,
    kActParamedicPickupInjured = 19,
    kActUseShears = 20,
    kActCutTree = 21,
    kActReturnToBase = 22,
    kActLoadUp = 23,
    kActLoadUpBoat = 24,
    kActUnload = 25,
    kActUnloadBoat = 26,
    kActHealInjured = 27,
    kActStandUp = 28,
    kActParamedicDropInjured = 29,
    kActExtinguish = 30,
    kActPsychologistSpeak = 31,
    kActThreaten = 32,
    kActSmoke = 33,
    kActDoNothing = 34,
    kActHeliLanding = 35,
    kActHeliTakeOff = 36,
    kActHeliObserve = 37,
    kActF111Fly = 38,
    kActF111Splash = 39,
    kActLeadAway = 40,
    kActEnterHouse = 41,
    kActLeaveHouse = 42,
    kActStopTarget = 43,
    kActGoToSide = 44,
    kActChangeExit = 45,
    kActBleed = 46,
    kActMessageOnArrival = 47,
    kActCheckPerson = 48,
    kActBreakHouseWithAxe = 49,
    kActUseObject = 50,
    kActMB2SetOnFire = 51,
    kActGetRoadblockFromCar = 52,
    kActRollOutRoadblock = 53,
    kActBelongToRoadblock = 54,
    kActUnrollRoadblock = 55,
    kActCarBrake = 56,
    kActPullAwayInjured = 57,
    kActPutDownInjured = 58,
    kActSniperTarget = 59,
    kActGetFlashGrenadeFromCar = 60,
    kActFreeze = 61,
    kActThrowFlashGrenade = 62,
    kActSmallExtinguish = 63,
    kActUseItem = 64,
    kActAttack = 65,
    kActAlienAttack = 66,
    kActFadeOut = 67,
    kActSlayAlien = 68,
    kActDogJoinTrainer = 69,
    kActDogReport = 70,
    kActF203Pickup = 71,
    kActF203Drop = 72,
    kActUnlink = 73,
    kActEvacuate = 74,
    kActFollowRescuer = 75,
    kActM04Redirect = 76,
    kActDisappearSilently = 77,
    kActPullAwayLog = 78,
    kActPutDownLog = 79,
    kActFeedF204 = 80,
    kActDischargeF204 = 81,
    kActDecontaminate = 82,
    kActF109Release = 83,
    kActBlockCivils = 84,
    kActDisplaceCivils = 85,
    kActM25Slide = 86,
    kActF106Install = 87,
    kActF120Light = 88,
    kActF120LightOff = 89,
    kActF106Deinstall = 90,
    kActF106LeaveUp = 91,
    kActF106LeaveDown = 92,
    kActEnterF106Ladder = 93,
    kActF112Drag = 94,
    kActPickupDrowning = 95,
    kActPlugHose = 96,
    kActGetHoseFromCar = 97,
    kActM21LoadUpCage = 98,
    kActM21CloseCage = 99,
    kActM21OpenCage = 100,
    kActM21UnloadCage = 101,
    kActGetBanana = 102,
    kActM21LooseLogs = 103,
    kActEat = 104,
    kActM21PutBananaIntoCage = 105,
    kActM21EnterCage = 106,
    kActM21LeaveCage = 107,
    kActM21Jump = 108,
    kActUseDoor = 109,
    kActM15LoadUpSand = 110,
    kActM15DropSand = 111,
    kActM15LoadUpBarrel = 112,
    kActM07EnterBridge = 113,
    kActM07LeaveBridge = 114,
    kActM18EnterTunnel = 115,
    kActInstallPontoon = 116,
    kActM13EnterBuilding = 117,
    kActM13EnterParliament = 118,
    kActM13LeaveParliament = 119,
    kActStopCars = 120,
    kActBelongToBridge = 121,
    kActDeinstallPontoon = 122,
    kActUseBridge = 123,
    kActTraverseBridge = 124,
    kActGetRopeFromCar = 125,
    kActM14UseCrane = 126,
    kActM17EnterHole = 127,
    kActM17LeaveHole = 128,
    kActHoseConnected = 129,
    kActM07ThrowCover = 130,
    kActM20FixTransporter = 131,
    kActF304Light = 132,
    kActF304LightOff = 133,
    kActM09UnloadPoller = 134,
    kActRedirect = 135,
    kActBoatLanding = 136,
    kActSeatInCar = 137,
    kActM11OpenWindow = 138,
    kActM11PullWagon = 139,
    kActM11EnterHole = 140,
    kActM03UseRope = 141,
    kActWaitForCar = 142,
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
    // True for a class whose Update changes nothing and answers running: once started,
    // a queue with it in front has nothing to do in a tick.
    virtual bool HoldsStill() const { return false; }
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

// The fields of a target reference in a save record, in the order a class writes them.
// The one-table orders use the table of one kind; the others find the index by id over
// all tables and write the object's kind (kind and index -1 when the handle is empty or
// its slot holds no object). On load a kind outside 1 to 4, a negative index or an index
// past the table gives an empty target; the id is read into its member either way.
enum class ETargetFields : uint8_t {
    IndexId,     // index in one table, id (ObjectTargetRecord, PersonTargetRecord)
    Index,       // index in one table; the id follows among the class's members
    IndexKindId, // the kind records (KindTargetRecord2/3, LoaderRecord, StandPointsRecord)
    KindIndexId, // kind first (the turn and observe records)
    IndexKind,   // no id: the loaded object keeps its own (bridge pieces)
};
void SaveTarget(Platform::BinaryWriter& out, ETargetFields fields, CBaseObject** target, int32_t id, int32_t table = 0);
// id may be null for the orders without id.
void LoadTarget(Platform::BinaryReader& in, ETargetFields fields, CBaseObject**& target, int32_t* id,
                int32_t table = 0);
// The common orders by name.
inline void SaveTableTarget(Platform::BinaryWriter& out, int32_t table, CBaseObject** target, int32_t id,
                            bool withId = true) {
    SaveTarget(out, withId ? ETargetFields::IndexId : ETargetFields::Index, target, id, table);
}
inline void LoadTableTarget(Platform::BinaryReader& in, int32_t table, CBaseObject**& target, int32_t* id) {
    LoadTarget(in, id ? ETargetFields::IndexId : ETargetFields::Index, target, id, table);
}
inline void SaveKindTarget(Platform::BinaryWriter& out, CBaseObject** target, int32_t id) {
    SaveTarget(out, ETargetFields::IndexKindId, target, id);
}
inline void LoadKindTarget(Platform::BinaryReader& in, CBaseObject**& target, int32_t& id) {
    LoadTarget(in, ETargetFields::IndexKindId, target, &id);
}
// The same into a checked handle; an order without id gives it the loaded object's.
void LoadTarget(Platform::BinaryReader& in, ETargetFields fields, SHeldHandle& target, int32_t* id, int32_t table = 0);
inline void LoadTableTarget(Platform::BinaryReader& in, int32_t table, SHeldHandle& target, int32_t* id) {
    LoadTarget(in, id ? ETargetFields::IndexId : ETargetFields::Index, target, id, table);
}
inline void LoadKindTarget(Platform::BinaryReader& in, SHeldHandle& target, int32_t& id) {
    LoadTarget(in, ETargetFields::IndexKindId, target, &id);
}
// Raw int32 members of the Int, TwoInt and ThreeInt records and the tails of the other ones.
void SaveInts(Platform::BinaryWriter& out, const int32_t* values, int count);
void LoadInts(Platform::BinaryReader& in, int32_t* values, int count);

// The GetTargetHandle body of an action that keeps its target by handle and id.
inline CBaseObject** HeldTarget(CBaseObject** handle, int32_t id, int32_t* out) {
    if (out)
        *out = id;
    return handle;
}
inline CBaseObject** HeldTarget(const SHeldHandle& handle, int32_t, int32_t* out) {
    CBaseObject** slot = handle.Get();
    if (out)
        *out = handle.id;
    return slot;
}

// CanSave bodies.
bool IsTargetAlive(CBaseObject** target, int32_t id);
inline bool IsTargetAlive(const SHeldHandle& target, int32_t id) { return IsHandleValid(target, id); }
bool HasTarget(CBaseObject** target);
