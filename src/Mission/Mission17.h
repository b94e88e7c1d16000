#pragma once
// Mission 17: the prison mutiny. The inmates ("steckdose") run their escape paths once a
// unit comes near, the two bushmen hide in "buschhaus", "heinz", "adolf" and "herbert"
// escape through the hole and over the tower, one inmate steals a vehicle at "carrip_wp"
// and the hunt sets the house "hunt" on fire. Units open cells and work the two gates.
#include "Mission/BaseMission.h"

#include <cstdint>

class CPath;
class CPerson;
class CWaitPoint;

// A prisoner the mission follows; once gone he is no longer looked at.
struct CPrisonerEntry {
    SObjectHandle m_hPerson;
    uint8_t m_bInjured = 0;
    uint8_t m_bArrested = 0;
    uint8_t m_bGone = 0;

    // Neither injured, arrested nor gone: his script runs.
    bool IsFree() const { return !m_bInjured && !m_bArrested && !m_bGone; }
    CPerson* Person() const;
    void Clear() { *this = CPrisonerEntry{}; }
};

class CMission17 : public CBaseMission {
public:
    CMission17();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnObjectUsed(CBaseObject** unit, CBaseObject** target) override;
    bool OnPathPointReached(CBaseObject** person) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    static constexpr int32_t kMaxInmates = 64;
    static constexpr int32_t kMaxTracked = 128;
    // Ticks the small gate moves from open to closed.
    static constexpr float kSmallGateTicks = 85.0f;

    // ---- reached by the mission's skills ----

    // "smallgate", "maingate_left" and "maingate_right", and the state of the small and
    // the main gate: 0 open, 1 opening, 2 closing, 3 closed.
    SObjectHandle m_hSmallGate;
    SObjectHandle m_hMainGateLeft;
    SObjectHandle m_hMainGateRight;
    int32_t m_iSmallGateState = 0;
    int32_t m_iMainGateState = 0;
    // Ticks the small gate still has to move.
    float m_fSmallGateTime = 0;
    // "maingatehelp" (looked up only) and the inner sides of the gates ("maingate_reg",
    // "smallgate_re": bare scenery slots), and where a unit stands to work them: the small
    // gate closed from outside (1), opened from outside (2), opened from inside (3), closed
    // from inside (4); the main gate from outside (1) and inside (2).
    CBaseObject** m_pMainGateHelp = nullptr;
    CBaseObject** m_pMainGateRegion = nullptr;
    CBaseObject** m_pSmallGateRegion = nullptr;
    CWaitPoint* m_pSmallGatePoint1 = nullptr;
    CWaitPoint* m_pSmallGatePoint2 = nullptr;
    CWaitPoint* m_pSmallGatePoint3 = nullptr;
    CWaitPoint* m_pSmallGatePoint4 = nullptr;
    CWaitPoint* m_pMainGatePoint1 = nullptr;
    CWaitPoint* m_pMainGatePoint2 = nullptr;
    // The house with the hole ("holehouse"), the place to click on it ("holeclick") and
    // the hole's entrance and exit ("holewp_1", "holewp_2").
    SObjectHandle m_hHoleHouse;
    CWaitPoint* m_pHoleClick = nullptr;
    CWaitPoint* m_pHolePoint1 = nullptr;
    CWaitPoint* m_pHolePoint2 = nullptr;

    // A closed cell door ("celldoor" of type "CellPartRightClosed"), and the walk beside
    // it and its opening.
    bool CanOpenCell(CBaseObject** target) const;
    bool OpenCell(CBaseObject** target, CBaseObject** unit);
    // A gate that is closed (to open) or open (to close), and the walk to the gate's
    // wait point on the unit's side.
    bool CanOpenGate(CBaseObject** target) const;
    bool OpenGate(CBaseObject** target, CBaseObject** unit);
    bool CanCloseGate(CBaseObject** target) const;
    bool CloseGate(CBaseObject** target, CBaseObject** unit);
    // The shown house with the hole, the point under the mouse at the hole, and the walk
    // through the house into it.
    bool CanEnterHole(CBaseObject** target) const;
    bool EnterHole(CBaseObject** unit, CBaseObject** target);

    // ---- reached by the mission's actions ----
    // A person has gone through the hole (127) or come down the tower (128).
    void OnAction127(CBaseObject** person);
    void OnAction128(CBaseObject** person);

    // ---- the mission's own state ----

    uint8_t m_bFireHintPlayed = 0;
    uint8_t m_bMedicHintPlayed = 0;
    uint8_t m_bArmedUnitsHintPlayed = 0;
    int32_t m_iTrackedCount = 0;
    CPrisonerEntry* m_pTracked[kMaxTracked] = {};
    uint8_t m_bPrisonerEscaped = 0;
    int32_t m_iInmateCount = 0;
    CPrisonerEntry m_Inmates[kMaxInmates];
    CPrisonerEntry m_Bushman1;
    int32_t m_iBushman1State = 0;
    int32_t m_iBushman1Timer = 0;
    CPrisonerEntry m_Bushman2;
    int32_t m_iBushman2State = 0;
    int32_t m_iBushman2Timer = 0;
    CWaitPoint* m_pBushPoint1 = nullptr;
    CWaitPoint* m_pBushPoint2 = nullptr;
    CWaitPoint* m_pBushPoint3 = nullptr;
    SObjectHandle m_hBushHouse;
    CPath* m_pBushPath1 = nullptr;
    CPath* m_pBushPath2 = nullptr;
    CPrisonerEntry m_Heinz;
    int32_t m_iHeinzHoleTimer = 0;
    uint8_t m_bHeinzThroughHole = 0;
    uint8_t m_bHeinzOutOfTower = 0;
    uint8_t m_bHeinzAtTower = 0;
    CWaitPoint* m_pHeinzEscape = nullptr;
    CPrisonerEntry m_Adolf;
    int32_t m_iAdolfHoleTimer = 0;
    uint8_t m_bAdolfThroughHole = 0;
    uint8_t m_bAdolfOutOfTower = 0;
    uint8_t m_bAdolfAtTower = 0;
    CWaitPoint* m_pAdolfEscape = nullptr;
    CPrisonerEntry m_Herbert;
    int32_t m_iHerbertHoleTimer = 0;
    uint8_t m_bHerbertThroughHole = 0;
    uint8_t m_bHerbertOutOfTower = 0;
    uint8_t m_bHerbertAtTower = 0;
    CWaitPoint* m_pHerbertEscapeA = nullptr;
    CWaitPoint* m_pHerbertEscapeB = nullptr;
    CBaseObject** m_pTfCheck = nullptr;
    CPath* m_pToTowerPath = nullptr;
    CPath* m_pTowerFlightPath = nullptr;
    CWaitPoint* m_pTowerPoint1 = nullptr;
    CWaitPoint* m_pTowerPoint2 = nullptr;
    CWaitPoint* m_pTowerPoint3 = nullptr;
    CPath* m_pHeinzPathA = nullptr;
    CPath* m_pHeinzPathB = nullptr;
    CPath* m_pAdolfPathA = nullptr;
    CPath* m_pAdolfPathB = nullptr;
    CPath* m_pHerbertPathA = nullptr;
    CPath* m_pHerbertPathB = nullptr;
    CWaitPoint* m_pMeetPoint = nullptr;
    uint8_t m_bMet = 0;
    CWaitPoint* m_pCarRipPoint = nullptr;
    CPath* m_pRipCarPath = nullptr;
    CPrisonerEntry* m_pThief = nullptr;
    SObjectHandle m_hThiefCar;
    uint8_t m_bThiefCarMoving = 0;
    uint8_t m_bThiefCarEscaped = 0;
    SObjectHandle m_hToiletPaper;
    CWaitPoint* m_pHuntPoint1 = nullptr;
    CWaitPoint* m_pHuntPoint2 = nullptr;
    int32_t m_iHuntTimer = 0;
    CPath* m_pHuntPath = nullptr;
    uint8_t m_bHuntStarted = 0;
    SObjectHandle m_hHuntHouse;
    CPrisonerEntry m_Blau;
    CPath* m_pBlauPath = nullptr;

    // The fields of one of the three hole prisoners (0 "heinz", 1 "adolf", 2 "herbert").
    struct SHolePrisoner {
        CPrisonerEntry& entry;
        int32_t& holeTimer;
        uint8_t& throughHole;
        uint8_t& outOfTower;
        uint8_t& atTower;
        CPath* firstPath;
    };
    SHolePrisoner HolePrisoner(int32_t index);

    void UpdatePrisoners();
    void UpdateBushman(CPrisonerEntry& bushman, int32_t& state, int32_t& timer);
    void UpdateHolePrisoner(int32_t index);
    void UpdateHeinz() { UpdateHolePrisoner(0); }
    void UpdateAdolf() { UpdateHolePrisoner(1); }
    void UpdateHerbert() { UpdateHolePrisoner(2); }
    void UpdateHoleTimer(CPrisonerEntry& prisoner, int32_t& timer);
    void UpdateCarThief();
    void UpdateMeeting();
    void UpdateHunt();
    void UpdateInmate(CPrisonerEntry& inmate);
    void UpdateGates();

private:
    void Track(CPrisonerEntry& entry);
    // The hole prisoner (0 to 2) whose kept id the person has; -1 for anyone else.
    int32_t HolePrisonerOf(const CBaseObject* person) const;
    // The wait points, paths and scenery objects of a start step, in their order; each
    // missing one is reported from the source (none: quietly).
    bool FindPlaces(int32_t step, const char* source);
    // The hole's entrance: the walk there and the step into it (action 127).
    void QueueIntoHole(CBaseObject& unit) const;
    void MarkEscaped(CPerson& person);
    bool HolePrisonerEscaped() const;
    bool HuntReachedEnd() const;
};
