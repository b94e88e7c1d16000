#pragma once
#include <cstdint>
#include <initializer_list>

#include "World/Animation.h"
#include "World/BaseObject.h"

class CMovedObjectType;
class CSkill;
class CWaterStream;

constexpr int32_t kMaxSkills = 32;
constexpr int32_t kMaxSkillSounds = 8;

// A world object that moves and is drawn by direction: the base of cars and persons.
// It keeps the current animation, frame and direction, the unit's skills with their
// voice sounds, the selection state, the speed values and an optional water jet.
class CMovedObject : public CBaseObject {
public:
    CMovedObject();
    // The world of the current screen deletes the water jet.
    ~CMovedObject() override;

    void InitType(CBaseType* type) override;
    int32_t TurnTowards(float heading) override;
    int32_t GetDirection() const override { return m_cActDir; }
    bool SaveState(Platform::BinaryWriter& out) override;
    bool LoadState(Platform::BinaryReader& in) override;

    // The nearest object seen towards the target: the target itself when nothing stands
    // in front of it, else the one in the way; null when no ray meets anything.
    virtual CBaseObject** CheckLineOfSight(CBaseObject** target);
    virtual void SetupSkills() { ClearSkills(); }
    virtual int32_t GetAimDirection() const { return m_cActDir; }
    // The size of the current animation frame in the current direction; 0 without one.
    int32_t GetActFrameWidth() const;
    int32_t GetActFrameHeight() const;
    // Keeps the direction within 0 to 15.
    virtual void SetAimDirection(int32_t direction);
    virtual int32_t GetLengthForDirection(int32_t direction) const {
        (void)direction;
        return 0;
    }
    virtual const CFloorPolygon* GetFootprintPolygon() const { return nullptr; }

    // Facts the persons answer: the view (distance and half angle in radians; 300 and
    // 5 degrees here), the voice variant of the skill sounds (the type's here), and a
    // hotspot of their own for a pose (the lying one), false when the type's applies.
    virtual void GetView(int32_t* distance, float* halfAngle) const;
    virtual int32_t GetSkillVoice() const;
    virtual bool GetPoseHotspot(const CAnimation* animation, int32_t direction, int32_t* x, int32_t* y) const {
        (void)animation, (void)direction, (void)x, (void)y;
        return false;
    }

    // Switches animation keeping the draw origin; reports (silently) a null animation,
    // a direction out of range or an animation without any graphic.
    void SetAnimation(CAnimation* animation);
    void SetStayAnimation();
    void SetGoAnimation();
    // Outside 0 to 15 counts as 0; kept when the animation has no graphic for it.
    void SetDirection(int32_t direction);
    // The object in the way if the unit stood at (x, y) with that direction and layer
    // (-1 keeps each); everything is put back as it was.
    CBaseObject** GetCollisionAt(float x, float y, int32_t direction, int32_t layer);
    CBaseObject** SetPositionFacing(float x, float y, bool test, int32_t direction);

    void ClearSkills();
    // Up to 8 sound indices; -1 is stored and ends the list. A 33rd skill is refused.
    void AddSkill(CSkill* skill, std::initializer_list<int32_t> sounds);
    CSkill* GetSkill(int32_t i) const { return i >= 0 && i < m_iSkillCount ? m_apSkills[i] : nullptr; }
    bool HasSkill(const CSkill* skill) const;
    void PlaySkillSound(int32_t i);

    const CMovedObjectType* GetMovedType() const;

    uint8_t m_bSelected = 0;
    int32_t m_iSelectCandidate = 0;
    float m_fCurSpeed = 0.0f;
    float m_fSpeedScale = 1.0f;
    int32_t m_iSpeedFactor = 100;
    int32_t m_iParamB = 1500;
    CAnimation* m_pActAnim = nullptr;
    int32_t m_iFrame = 0;
    int8_t m_cActDir = 0;
    uint8_t m_bViewFlag = 0;
    int32_t m_iUnitValue = 0;
    uint8_t m_bGone = 0;
    int32_t m_iSkillCount = 0;
    CSkill* m_apSkills[kMaxSkills] = {};
    int32_t m_aiSoundCount[kMaxSkills] = {};
    int32_t m_aiSounds[kMaxSkills][kMaxSkillSounds] = {};
    CWaterStream* m_pWaterJet = nullptr;
};
