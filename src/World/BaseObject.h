#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Sound/Sample.h"

namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform
class ActionArgs;
class CAction;
class CBaseObject;
class CBaseType;

// The one object id counter: the constructor increments it and takes the new value.
// Saved with the world; a new game resets it to 0.
extern int32_t g_iObjectCounter;

// An object handle is the address of a world-table slot; it names an object while the
// slot holds an object with the id its holder remembers.
bool IsHandleValid(CBaseObject* const* handle, int32_t id);

// Where and how strongly an object is pushed between two updates.
struct SEscapeVector {
    float x = 0.0f;
    float y = 0.0f;
    int32_t weight = 0;
};

// The house a person is in or at (persons answer it).
struct SHouseLink {
    CBaseObject** house = nullptr;
    int32_t houseId = -1;
    int32_t door = 0;
};

// Footprint selectors of GetFootprintOffset and GetFootprintAt.
constexpr int32_t kFootprintPose = 0;
constexpr int32_t kFootprintOuterBox = 1;
constexpr int32_t kFootprintInnerBox = 4096;

// Root of every object placed in a world: id and handle, kind and type, name, position
// and draw origin, footprint and grid cells, escape vectors, link, sound, burn state
// and the action queue.
class CBaseObject : public CSoundOwner {
public:
    CBaseObject();
    virtual ~CBaseObject();
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    virtual void AffectNeighbours() {}
    virtual void Update() {}
    // The whole tick of an object with nothing to do: when its Update, queue and Animate
    // would change nothing but its picture's frame, does just that and answers true;
    // otherwise changes nothing and answers false, and the world runs the three steps.
    virtual bool TickQuietly() { return false; }
    // A square of 23 at the draw origin.
    virtual void UpdateScreenRect();
    virtual void SetType(CBaseType* type) { m_pType = type; }
    // Takes the type's hotspot and moves to draw origin + hotspot (no collision test).
    virtual void InitType(CBaseType* type);
    virtual void ClearActions();
    virtual void Draw() = 0;
    virtual void Animate() = 0;
    virtual void UpdateDrawOrigin();
    virtual void UpdateFootprint() {}
    // One direction step towards a heading (radians); answers the direction before it.
    virtual int32_t TurnTowards(float heading) {
        (void)heading;
        return 0;
    }
    virtual int32_t GetDirection() const { return 0; }
    virtual int32_t GetMinLength() const { return 0; }
    virtual int32_t GetMaxLength() const { return 0; }
    virtual int32_t GetMinWidth() const { return 0; }
    virtual int32_t GetMaxWidth() const { return 0; }
    virtual int32_t GetLengthSquared(int32_t, int32_t) const { return 0; }
    // The footprint moved by (dx, dy), or as if standing at (x, y), of a selector
    // (pose, outer box, inner box); the root writes nothing.
    virtual void GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const {
        (void)out, (void)dx, (void)dy, (void)selector;
    }
    virtual void GetFootprintAt(CFloorPolygon& out, float x, float y, int32_t selector) const {
        (void)out, (void)x, (void)y, (void)selector;
    }
    virtual void SetColor(uint32_t argb) { m_dwColor = argb; }
    virtual bool SaveActions(Platform::BinaryWriter& out);
    // False (and the reader failed) on a count out of range or an action number
    // without a class; the queue then keeps the actions read before.
    virtual bool LoadActions(Platform::BinaryReader& in);
    virtual bool SaveState(Platform::BinaryWriter& out);
    // False when the record is short or holds a value out of range.
    virtual bool LoadState(Platform::BinaryReader& in);
    virtual void SetFlag(uint8_t flag) { m_bFlag = flag; }
    virtual uint8_t GetFlag() const { return m_bFlag; }

    // Facts of the concrete classes that the shared code reads; the defaults fit every
    // kind that does not answer them.
    virtual bool IsInjured() const { return false; }
    // Objects and scenery: 0 see-through, 1 snipers see through, 2 blocks sight.
    virtual int32_t GetSightBlock() const { return 2; }
    virtual const SHouseLink* GetHouseLink() const { return nullptr; }

    // Samples owned by the object follow its position.
    void ForgetSound(const CSample* sample) override {
        if (m_pSound == sample)
            m_pSound = nullptr;
    }
    void GetSoundPosition(float& x, float& y) const override {
        x = m_fPosX;
        y = m_fPosY;
    }

    // A null text keeps the old name.
    void SetName(const char* text);
    const char* GetName() const { return m_pName.c_str(); }
    // Moves to (x, y). With the test flag the object in the way is answered and nothing
    // changes; otherwise, and when nothing is in the way, the object moves and null is
    // answered. The world is always the current screen's.
    CBaseObject** SetPosition(float x, float y, bool test, int32_t moverValue);
    CBaseObject** GetOverlappingObject();
    // A point next to the target in a direction for a unit that is to stand beside it.
    void GetPointBesideObject(CBaseObject** target, int32_t direction, int32_t* outX, int32_t* outY);
    void GetPointBesideObjectFine(CBaseObject** target, int32_t direction, int32_t* outX, int32_t* outY);
    // A point in front of a target; offset packs x (low 16 bits) and y (high), signed.
    void GetApproachPoint(CBaseObject** target, int32_t direction, int32_t offset, int32_t* outX, int32_t* outY);
    void AttachTo(CBaseObject** handle, bool attach);
    void UpdateGridBox();
    // The cell box of the current footprint, moved in the grid of the object's world: for a
    // footprint that changed shape in place.
    void MoveToFootprintCells();
    void ClearEscapeVectors();
    // Whether any push slot holds a set byte, that is, whether ClearEscapeVectors would
    // change anything.
    bool HasPushes() const {
        static_assert(sizeof m_aEscape % 8 == 0);
        const char* bytes = reinterpret_cast<const char*>(m_aEscape);
        uint64_t any = 0;
#pragma GCC unroll 9
        for (size_t k = 0; k < sizeof m_aEscape; k += 8) {
            uint64_t w;
            std::memcpy(&w, bytes + k, 8);
            any |= w;
        }
        return any != 0;
    }
    // Degrees clockwise from screen-up, in (0, 360]; a zero vector gives 360.
    float GetEscapeAngle(int32_t slot) const;
    // Adds the unit vector from (x, y) to the position and the weight to slot k;
    // nothing when (x, y) is the position.
    void AddPushVector(int32_t slot, float x, float y, int32_t weight);
    void SetSound(CSample* sample);
    // Strictly inside the screen rectangle moved by minus the view and scaled by zoom.
    bool HitTestScreen(float screenX, float screenY, float viewX, float viewY, float zoom) const;

    // The action queue, front first.
    // Queues the action of a number by a mode (0 replace all, 1 push in front without
    // its start, 2 push in front, 3 after the current one, 4 append, 5 keep only the
    // current one and append). False when nothing was made or the mode is not 0 to 5.
    bool AddAction(int32_t mode, int32_t number, const ActionArgs& args);
    bool AddAction(int32_t mode, int32_t number);
    // The new action right after a queued one; null (nothing queued) when that one is
    // not in the queue.
    CAction* InsertActionAfter(CAction* after, int32_t number, const ActionArgs& args);
    CAction* GetActionAfter(const CAction* action) const;
    void RemoveAction(CAction* action);
    void FinishAction();
    // One tick of the queue; false only when the owner is to be removed. At most
    // kMaxChainedActions actions that finish and run the next go in one tick.
    bool ProcessActions();
    // Whether ProcessActions would change nothing: the queue is empty, or its front action
    // has started and holds still.
    bool QueueHoldsStill() const { return m_Actions.empty() || FrontHoldsStill(); }
    static constexpr int32_t kMaxChainedActions = 256;
    int32_t GetActionNumber() const;
    int32_t GetLastActionNumber() const;
    int32_t GetActionCount() const { return static_cast<int32_t>(m_Actions.size()); }
    CAction* GetAction(int32_t i) const {
        return i >= 0 && i < GetActionCount() ? m_Actions[static_cast<size_t>(i)] : nullptr;
    }
    CAction* GetFrontAction() const { return GetAction(0); }
    void DropSkippableMoves();
    void DropFlaggedMoves();
    void DropChainedMoves();
    void AdvanceMoveQueue();
    void RetargetMove();

    // Shorthands that queue movement actions.
    void QueueMoveTo(int32_t mode, float x, float y, int32_t direction);
    void QueueTurnAt(int32_t mode, float x, float y, int32_t direction, int32_t value);
    void QueueTurn(int32_t mode, int32_t direction, int32_t value);
    void QueueMoveToPoint(int32_t mode, float x, float y, int32_t value);
    void QueueMoveToObject(int32_t mode, CBaseObject** target, int32_t value);
    void QueueStraightMove3(int32_t mode, float x, float y);
    void QueueStraightMove1(int32_t mode, float x, float y);
    void QueueStraightMove1Flag128(int32_t mode, float x, float y);
    void QueueStraightMove(int32_t mode, float x, float y);
    void QueueStraightMoveFlag128(int32_t mode, float x, float y);

    // What every quiet tick reads comes first and fills the object's first two cache
    // lines: pushes, type, queue, frame time, fire state, heat and energy; the play mode
    // that a due frame steps follows.
    SEscapeVector m_aEscape[6];
    CBaseType* m_pType = nullptr;

private:
    std::vector<CAction*> m_Actions;

public:
    uint32_t m_dwFrameTime = 0;
    int32_t m_iFireState = 0;
    int32_t m_iHeat = 0;
    int32_t m_iEnergy = 0;
    int32_t m_iPlayMode = 1;
    uint8_t m_bForward = 1;
    // Set once a tick's chain hit the cap, so it is reported once.
    bool m_bChainCapReported = false;
    int32_t m_iId;
    int32_t m_iScreenId;
    CBaseObject** m_ppHandle = nullptr;
    std::string m_pName;
    int32_t m_iKind = 0;
    std::string m_pText; // empty: none
    float m_fDrawX = 0.0f;
    float m_fDrawY = 0.0f;
    float m_fPosX = 0.0f;
    float m_fPosY = 0.0f;
    int32_t m_iHeight = 0;
    uint8_t m_bVisible = 1;
    uint8_t m_bVehicle = 0;
    int32_t m_iHotX = 0;
    int32_t m_iHotY = 0;
    // Its integer rectangle is the object's screen rectangle.
    CFloorPolygon m_Footprint;
    SGridRange m_rcCells{0, 0, -1, -1};
    int32_t m_iLayer = 0;
    // The mark of the handle set that last took the object in.
    uint64_t m_uSetMark = 0;
    // Set by the path follower's constructor: the object is one, no cast needs to ask.
    uint8_t m_bPathFollower = 0;
    int8_t m_cDrawLevel = 0;
    uint8_t m_bBurnt = 0;
    CBaseObject** m_ppLink = nullptr;
    int32_t m_iLinkId = -1;
    uint32_t m_dwColor = 0xffffffffu;
    CSample* m_pSound = nullptr;
    uint8_t m_bFlag = 0;

protected:
    // Deletes every queued action, last first, without the overrides' extra work.
    void DeleteAllActions();

private:
    void PointBeside(CBaseObject** target, int32_t direction, int32_t* outX, int32_t* outY, int32_t divisor);
    void InsertByMode(int32_t mode, CAction* action);
    bool FrontHoldsStill() const;
    void DeleteAt(size_t index);
    void FinishAt(size_t index);
    // Start or Update of the action; kStatusDropped when the call removed it from the queue.
    int32_t RunAction(CAction* action);
    // Finishes that action wherever it stands now; false when it is no longer queued.
    bool FinishRunAction(CAction* action);
    static constexpr int32_t kStatusDropped = -1000;

    // The action whose call runs, kept alive when the call removes it from the queue.
    CAction* m_pRunning = nullptr;
    bool m_bRunningRemoved = false;
};
