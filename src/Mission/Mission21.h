#pragma once
// Mission 21: the escaped laboratory apes. Each ape is lured with a banana into one of three
// cages, the closed cage is carried by the loader into the laboratory, where the doctor
// examines it; "Affe1" hides in the trees, "Affe2" waits on the river's rocks for the logs,
// and the caught "Affe2" gives the serum that lets doctors cure the infected.
#include "Mission/BaseMission.h"

#include <cstdint>

class CPath;

class CMission21 : public CBaseMission {
public:
    CMission21();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnWaitDone(CBaseObject** unit) override;
    void OnAction98(CBaseObject** unit, CBaseObject** target) override;
    void OnAction101(CBaseObject** unit, CBaseObject** cage) override;
    void OnAction100(CBaseObject** unit, CBaseObject** target) override;
    void OnAction99(CBaseObject** unit, CBaseObject** target) override;
    void OnAction103(CBaseObject** unit, CBaseObject** target) override;
    void OnAction105(CBaseObject** unit, CBaseObject** target) override;
    void OnAction106(CBaseObject** unit, CBaseObject** cagePart, int32_t x, int32_t y) override;
    void OnAction107(CBaseObject** unit, CBaseObject** cagePart, int32_t x, int32_t y) override;
    void OnAction65(CBaseObject** unit, CBaseObject** target) override;
    bool OnPathPointReached(CBaseObject** person) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;
    bool CanApplySkill(CSkill* skill, CBaseObject** unit, CBaseObject** target) override;

    static constexpr int32_t kTrees = 8;
    static constexpr int32_t kNoTreeLeft = 65535;

    // ---- reached by the mission's skills ----

    // The front and back parts of the three cages ("Cage1F", "Cage1B" ...: bare slots)
    // and whether each cage is open.
    CBaseObject** m_hCage1Front = nullptr;
    CBaseObject** m_hCage1Back = nullptr;
    CBaseObject** m_hCage2Front = nullptr;
    CBaseObject** m_hCage2Back = nullptr;
    CBaseObject** m_hCage3Front = nullptr;
    CBaseObject** m_hCage3Back = nullptr;
    uint8_t m_bCageOpen[3] = {1, 1, 1};

    // The open flag of the cage one of whose parts is the slot; false for any other.
    bool GetCageFlag(CBaseObject** part) const;
    // The back part of the cage whose front part is the slot; the slot itself otherwise.
    CBaseObject** GetCagePartner(CBaseObject** part) const;

    // ---- reached by the mission's actions ----

    // The serum is ready: doctors may decontaminate.
    uint8_t m_bSerumAvailable = 0;

    // ---- the mission's own state, in block order ----

    // Every handle keeps its object's id: a slot the world gives to another object is
    // none of the mission's.
    int32_t m_iCageId[6] = {-1, -1, -1, -1, -1, -1}; // 1F, 1B, 2F, 2B, 3F, 3B
    SObjectHandle m_hMonkey[3];
    SObjectHandle m_hLogs;
    CPath* m_pLogPath = nullptr;
    CBaseObject** m_hMonkey2Goal = nullptr;
    SObjectHandle m_hDoctor;
    CBaseObject** m_hRock[3] = {};
    CBaseObject** m_hRock5 = nullptr;
    CBaseObject** m_hWoods = nullptr;
    CBaseObject** m_hLab = nullptr;
    CBaseObject** m_hTree[kTrees] = {};
    int32_t m_iTreeId[kTrees] = {};
    int32_t m_iMonkeyCage[3] = {};
    int32_t m_aMonkeyExit[3][2] = {};
    int32_t m_iCageBackDX = 0;
    int32_t m_iCageBackDY = 0;
    int32_t m_iTree = -1;
    uint8_t m_bLogsMoving = 0;
    int32_t m_iLogStep = 0;
    int32_t m_iLogSegment = 0;
    uint8_t m_bMonkey2Active = 0;
    uint8_t m_bReserved21 = 0;
    int32_t m_iScareCount = 35;
    int32_t m_iMonkey2Stage = 1;
    int32_t m_iDoctorState = 0;
    int32_t m_iDoctorHomeX = 0;
    int32_t m_iDoctorHomeY = 0;
    int32_t m_iSerumCountdown = 1200;
    uint8_t m_bSerumCountdownOn = 0;
    uint8_t m_bPlaygroundMsgShown = 0;
    uint8_t m_bWoodsMsgShown = 0;
    uint8_t m_bRiverMsgShown = 0;
    uint8_t m_bInfectedEscaped = 0;
    int32_t m_iExaminedCage = -1;
    uint8_t m_bMonkeyCaught = 0;

    // The tree "Affe1" is to sit in, or null; moves m_iTree.
    CBaseObject** ChooseTree();
    // The tree stands, keeps its id and does not burn.
    bool IsTreeUsable(int32_t index) const;
    // The cage (1 to 3) one of whose parts is the slot (holding the object it was given); 0 none.
    int32_t CageOf(CBaseObject** part) const;
    // The parts of cage 1 to 3 while they hold the objects they were given; null otherwise.
    CBaseObject* Front(int32_t cage) const;
    CBaseObject* Back(int32_t cage) const;
    CBaseObject** FrontSlot(int32_t cage) const;
    CBaseObject** BackSlot(int32_t cage) const;

private:
    void StartExamination(int32_t cage);
    void OnDoctorWaitDone();
    void UpdateTree();
    void UpdateLogs();
    bool UpdateMonkey2();
    // The first ape whose cage is the given one: 0 to 2, -1 none.
    int32_t MonkeyInCage(int32_t cage) const;
    void FindScenery();
};
