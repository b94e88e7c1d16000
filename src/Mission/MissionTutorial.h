#pragma once
// The tutorial: five lessons in steps 0 to 31 on the level "missiontuto". Each step
// speaks a voice, shows a hint, points at what to click and lets only that click
// through; the world view, the skill menu, the base screen and its dispatch dialog ask
// it before they act. Between the lessons the screen fades to black while the props
// are exchanged; after the last voice it fades out and ends (back to the main menu).
#include "Mission/BaseMission.h"

#include <cstdint>

class CMPGItem;
class CPath;
class CSample;
class CWaitPoint;

class CMissionTutorial : public CBaseMission {
public:
    CMissionTutorial();
    ~CMissionTutorial() override;

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnBreakOpen(CBaseObject** unit, CBaseObject** target) override;
    bool IsAccomplished() override { return false; }
    bool IsFailed() override { return false; }
    void AddMissionSkills(CBaseObject** unit) override;

    // ---- asked by the screens and actions while the tutorial runs ----
    bool CanSelect(CBaseObject** unit) override;
    bool CanCommand(const CSkill* skill, CBaseObject** target) override;
    bool CheckSkill(CBaseObject** target, const CSkill* skill, CBaseObject** unit) override;
    bool OnCommand(CBaseObject** target) override;
    void OnCarDialogOpened(const char* carType) override;
    bool OnCarDialogConfirmed() override;
    // A shot of action 17 has hit the target; true when it counted.
    bool OnTargetShot(CBaseObject** target);
    // The status bar's hint line for the step; null for none.
    const char* GetStepHint();
    // The frame and the fade over the current screen's widgets.
    void DrawOverlay();

    // ---- guidance ----
    // Mode 0 the small dot, 1 the big one, at a world point; both worlds' pairs move.
    void SetPointer(int32_t mode, float x, float y);
    void PlayStepVoice(int32_t step);
    void DrawFrame(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void AdvanceStep();

    static constexpr int32_t kSteps = 32;
    static constexpr int32_t kMaxProps = 32;
    // m_iFade
    static constexpr int32_t kFadeNone = 0, kFadeToBlack = 1, kFadeFromBlack = 2;

    // A level object and the place it comes back to (hidden between the lessons, or a
    // convoy person walking back).
    struct SHidden {
        SObjectHandle h;
        int32_t iX = 0;
        int32_t iY = 0;
    };

    CSample* m_pVoice = nullptr;
    int32_t m_iDotGlow = 0;
    int32_t m_iDotGlowDir = 0;
    int32_t m_iPointX = 0;
    int32_t m_iPointY = 0;
    int32_t m_iPointMode = 0;
    int32_t m_iFrameX = 0;
    int32_t m_iFrameY = 0;
    int32_t m_iFrameShape = 0;
    CMPGItem* m_pFunkyCursor = nullptr;
    SObjectHandle m_hBigDot;
    SObjectHandle m_hSmallDot;
    SObjectHandle m_hBaseBigDot;
    SObjectHandle m_hBaseSmallDot;
    SHidden m_Gazer;
    SHidden m_Policeman;
    CWaitPoint* m_pStep1Out = nullptr;
    CWaitPoint* m_pDot1 = nullptr;
    SHidden m_Fireman;
    SHidden m_Wreck;
    SHidden m_F102;
    SHidden m_Dummy;
    CWaitPoint* m_pWpF201 = nullptr;
    SHidden m_Flame;
    SHidden m_Stand;
    SHidden m_Target1;
    SHidden m_Target2;
    SHidden m_Target3;
    SHidden m_ShootSpot;
    SHidden m_Sniper;
    SObjectHandle m_hF201;
    SObjectHandle m_hDoctor;
    SObjectHandle m_hParamedic;
    SObjectHandle m_hF104;
    uint8_t m_bStopped = 0;
    int32_t m_iFade = 0;
    int32_t m_iFadeAlpha = 0;
    uint8_t m_bCatchChosen = 0;
    uint8_t m_bGoGiven = 0;
    uint8_t m_bShearsChosen = 0;
    uint8_t m_bWreckOrdered = 0;
    uint8_t m_bEnterChosen = 0;
    uint8_t m_bF201Arrived = 0;
    uint8_t m_bF201Selected = 0;
    uint8_t m_bDoctorSelected = 0;
    uint8_t m_bHealOrdered = 0;
    uint8_t m_bPickUpOrdered = 0;
    uint8_t m_bLoadOrdered = 0;
    uint8_t m_bSniperSelected = 0;
    uint8_t m_bTarget2Shot = 0;
    int32_t m_iDispatchState = 0;
    int32_t m_iExtinguishState = 0;
    int32_t m_iExtinguishTicks = 0;
    uint8_t m_bIntroPending = 0;
    int32_t m_iFrameAlpha = 0;
    uint8_t m_bFrameFalling = 0;
    int32_t m_iStep = 0;
    int32_t m_iStuff4Count = 0;
    SObjectHandle m_hStuff4[kMaxProps];
    int32_t m_iStuff5Count = 0;
    SObjectHandle m_hStuff5[kMaxProps];
    // The convoy: the five persons with their places, the minister's direction, the
    // three cars and their path.
    SHidden m_ConvoyPersons[5];
    int32_t m_iMinisterDirection = 0;
    SObjectHandle m_hMibCar1;
    SObjectHandle m_hMibCar2;
    SObjectHandle m_hMinisterCar;
    CPath* m_pMibPath = nullptr;
    uint8_t m_bConvoyArrived = 1;

private:
    void EnterStep();
    bool StepConditionHolds();
    void UpdatePulses();
    void UpdateFade();
    void ChangePart();
    void UpdateConvoy();
    bool PrepareConvoy();
    void StartConvoy();
    void UpdateStep16Frame();
    void UpdateStep19();
    void UpdateStep26();
    void UpdateStep27();
    bool VoiceFinished() const;
    void HideFrame();
    void SetFrame(int32_t shape, int32_t x, int32_t y);
    // A fixed frame by its 1024-wide and 800-wide positions.
    void SetFixedFrame(int32_t shape, int32_t x, int32_t y, int32_t x800, int32_t y800);
    void RequireSkill(CSkill* skill);
    void PointAt(int32_t mode, const SObjectHandle& h);
    void PointAt(int32_t mode, const CWaitPoint* point);
    void HideDots() { SetPointer(0, -100.0f, -100.0f); }
    void HideGroup(int32_t group);
    void ShowGroup(int32_t group);
    void Hide(SHidden& object, float x, float y);
    void Show(SHidden& object);
    void PutPropsOnGround(SObjectHandle* props, int32_t count, bool onGround);
    void StartFade() {
        m_iFade = kFadeToBlack;
        m_iFadeAlpha = 0;
    }
    // The first player car of the type in the game world, optionally only an idle one.
    SObjectHandle FindPlayerCar(const char* type, bool idleOnly) const;
    SObjectHandle FindPlayerPerson(const char* type) const;
    bool CanCommandAt(int32_t step, const CSkill* skill, CBaseObject** target);
    bool CheckSkillAt(int32_t step, CBaseObject** target, const CSkill* skill);
};

// The screen base's overlay: the tutorial's frame and fade on every screen but the main
// menu while the current mission is the tutorial.
void DrawTutorialOverlay();
