#pragma once
// Mission 5: the burning oil pipeline. The oil patches "Oel" and the pipe sections "Pipe"
// are fed with fuel and heat every tick until a firefighter switches the supply off at
// "switch_1"; the worker "Arbeiter" must be got out; the tanks "Tank", the plant "Anlage"
// and the houses must not catch fire; ten minutes in, "Bumm" is set ablaze unless the
// supply is off by then.
#include "Mission/BaseMission.h"

#include <cstdint>
#include <vector>

class CMission05 : public CBaseMission {
public:
    CMission05();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnObjectUsed(CBaseObject** unit, CBaseObject** target) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    // ---- reached by the mission's skills ----

    // The oil supply has been switched off at "switch_1".
    uint8_t m_bOilSupplyOff = 0;

    // ---- reached by the mission's actions ----

    // ---- the mission's state ----

    // Ticks from the start until "Bumm" is set on fire.
    static constexpr int32_t kIgnitionTicks = 12000;

    SObjectHandle m_hWorker;
    // The switch is kept by its slot only: the object now in it is the switch.
    CBaseObject** m_hSwitch = nullptr;
    // The object-table slots of the groups, in table order; an empty slot is skipped.
    std::vector<CBaseObject**> m_ppTanks;
    std::vector<CBaseObject**> m_ppPipes;
    std::vector<CBaseObject**> m_ppOil;
    std::vector<CBaseObject**> m_ppPlants;
    SObjectHandle m_hBumm;
    int32_t m_iIgnitionCountdown = 0;
    uint8_t m_bWorkerGone = 0;

private:
    // The four groups from the object table by name.
    void BuildGroups();
    // The object in a group's slot that is on fire, if any.
    static bool AnyBurning(const std::vector<CBaseObject**>& group);
};
