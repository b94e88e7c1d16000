#pragma once
#include "Units/Person/Person.h"

#include <string>

// The person of role 4: criminals, mercenaries and the alien. A behaviour mode decides
// each tick whether it walks, guards, warns, patrols, hunts or strikes with its ray.
class CGangster : public CPerson {
public:
    explicit CGangster(int32_t tableIndex);
    ~CGangster() override;

    void InitInstance() override;
    void Update() override;
    bool SaveState(Platform::BinaryWriter& out) override;
    bool LoadState(Platform::BinaryReader& in) override;

    // The type carries a weapon from the start (exact names).
    bool IsArmed() const;
    // Degrees 0 to 180 between the person's direction and the way to the target.
    float GetAngleToTarget(CBaseObject** target) const;
    CBaseObject** FindTarget(float range, int32_t cone, bool playerUnitsOnly, bool nearestOnly, bool objectMode);

    // Mode steps; true when the step took care of the tick.
    bool PassiveBusy();
    bool PassiveIdle();
    bool GuardAttack();
    bool GuardIdle();
    bool WarnAndAttack();
    bool WarnIdle();
    bool PatrolAttack();
    bool PatrolIdle();
    bool Hunt();
    bool HuntIdle();
    bool AlienAttack();
    bool AlienIdle();
    void StartEscape();

    // Null leaves the default text.
    void SetWarningText(const char* text);
    const char* GetWarningText() const;
    CBaseObject** FleeByCar(CBaseObject** car);
    void FireAlienRay(CBaseObject** target);
    void ClearAlienRay();

    int32_t m_iHomeX = 0;
    int32_t m_iHomeY = 0;
    int32_t m_iHomeDir = 0;
    uint8_t m_bArmedAtStart = 0;
    uint8_t m_bAttacked = 0;
    // Empty with m_bHasWarningText clear: the default text.
    std::string m_pszWarningText;
    bool m_bHasWarningText = false;
    uint8_t m_bRayActive = 0;
    int32_t m_iRayCount = 0;
    std::vector<CBaseObject**> m_phRayObjects;
    std::vector<int32_t> m_aiRayIds;
    CBaseObject** m_hRayTarget = nullptr;
    int32_t m_iRayTargetId = -1;
    int32_t m_iRayPhase = 0;

private:
    bool AttackStep(bool playerUnitsOnly, bool waitAfterShot);
    bool MoveRay();
};
