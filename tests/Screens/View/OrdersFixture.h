/*
 * Lets a test give orders to units in a CGameView as a player would, and read back what came of
 * them. A test places units with PersonAt or CarAt, hands them scripted skills, then moves and
 * clicks the pointer. The messages run through HandleScreenMessage, and the outcome shows in a
 * skill's applied list, in Selection and in MenuRows. No frame runs in between, so the object
 * under the pointer is set by hand before the messages go out. SetUp changes global state such as
 * g_Config and g_pHelpSys and TearDown puts it back, but a mission set with Start is the test's to
 * clear.
 */
#pragma once
// A world view over the skill tests' world: persons and cars with frames of a known
// size, skills scripted by the test, mouse and key messages through the screen's
// routing, and the voices played read from the sound manager's console lines.
#include "Base/BankSprite.h"
#include "Base/Config.h"
#include "Cursors/Cursors.h"
#include "Mission/BaseMission.h"
#include "Platform/Input.h"
#include "Platform/Messages.h"
#include "Screens/View/GameView.h"
#include "Screens/View/SkillMenu.h"
#include "Skill/SkillFixture.h"
#include "Sound/SoundManager.h"
#include "World/HelpSys.h"
#include "support/TestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv2test {

// A skill whose test and effect the test sets; it records every Apply.
class ScriptedSkill : public CSkill {
public:
    explicit ScriptedSkill(const char* name, const char* label = "Test")
        : CSkill(name, label, "data/cursors/go.tga", nullptr) {}
    // An unset can accepts every target and unit, so a test scripts it only where a refusal
    // matters.
    bool CanApply(CBaseObject** target, CBaseObject** unit) const override { return !can || can(target, unit); }
    bool Apply(CBaseObject** target, CBaseObject** unit) const override {
        // The pair is recorded before the effect runs, so the list keeps the order of the calls
        // even when the effect changes the lead or the selection.
        applied.emplace_back(target, unit);
        if (effect)
            effect(target, unit);
        return true;
    }
    std::function<bool(CBaseObject**, CBaseObject**)> can;
    std::function<void(CBaseObject**, CBaseObject**)> effect;
    // Apply is const, so its record has to be mutable. The pairs hold handles, target first and
    // unit second, and a null target stands for an order on the ground.
    mutable std::vector<std::pair<CBaseObject**, CBaseObject**>> applied;
};

// The mission's and the tutorial's answers, scripted.
class VetoMission : public CBaseMission {
public:
    // An unset function answers yes, so a fresh VetoMission vetoes nothing. Mind the argument
    // order: the unit comes before the target here, while CheckSkill takes the target first.
    bool CanApplySkill(CSkill* skill, CBaseObject** unit, CBaseObject** target) override {
        return !canApply || canApply(skill, unit, target);
    }
    bool CanSelect(CBaseObject** unit) override { return !canSelect || canSelect(unit); }
    bool CanCommand(const CSkill*, CBaseObject**) override { return commandAllowed; }
    bool OnCommand(CBaseObject**) override { return menuAllowed; }
    bool CheckSkill(CBaseObject** target, const CSkill* skill, CBaseObject** unit) override {
        return !checkSkill || checkSkill(target, skill, unit);
    }
    std::function<bool(CSkill*, CBaseObject**, CBaseObject**)> canApply;
    std::function<bool(CBaseObject**)> canSelect;
    std::function<bool(CBaseObject**, const CSkill*, CBaseObject**)> checkSkill;
    bool commandAllowed = true;
    bool menuAllowed = true;
};

class OrdersTest : public SkillTest {
protected:
    // Every unit frame is 20 x 40 pixels with its foot point at the bottom middle.
    static constexpr int kFrameW = 20, kFrameH = 40;

    void SetUp() override {
        SkillTest::SetUp();
        // The copy is taken before the screen size is changed, so that TearDown can put the old
        // settings back.
        m_SavedConfig = g_Config;
        g_Config.ScreenWidth = 1024;
        g_Config.ScreenHeight = 768;
        Platform::ResetKeyStates();
        g_pHelpSys = &help;
        view = std::make_unique<CGameView>();
        g_pCurrentLocation = view.get();
        view->Init();
        view->m_pWorld = m_pWorld.get();
        view->m_iLevelWidth = 300;
        view->m_iLevelHeight = 600;
        // PersonAt and CarAt add this same 1000 to their screen coordinates; once a test moves the
        // camera, its units no longer stand at the screen points it gave.
        view->m_iCameraX = view->m_iScrollX = 1000;
        view->m_iCameraY = view->m_iScrollY = 1000;
        m_pCarAnimation = std::make_unique<CAnimation>();
        for (CBankSprite*& g : *m_pCarAnimation)
            g = SizedSprite();
    }
    void TearDown() override {
        // The world belongs to the base fixture, so the view is detached from it before the view
        // is destroyed.
        view->m_pWorld = nullptr;
        view.reset();
        g_pCurrentLocation = nullptr;
        g_pHelpSys = nullptr;
        Platform::ResetKeyStates();
        g_Config = m_SavedConfig;
        FreeAnimation(*m_pCarAnimation);
        SkillTest::TearDown();
    }

    static CBankSprite* SizedSprite() {
        auto* sprite = new CBankSprite(1);
        if (CBankFrame* f = sprite->GetFrame(0)) {
            // The offsets run from the foot point: a unit at screen point 100, 100 covers x from
            // 90 to 110 and y from 60 to 100 at zoom 1.
            f->iXOffset = -kFrameW / 2;
            f->iYOffset = -kFrameH;
            f->iWidth = kFrameW;
            f->iHeight = kFrameH;
        }
        return sprite;
    }
    // A person or car standing at a screen point of the view (camera 1000, 1000).
    CPerson* PersonAt(int sx, int sy, std::initializer_list<CSkill*> skills = {}) {
        CPerson* p = Make("Firefighter", kRolePlayer, static_cast<float>(1000 + sx), static_cast<float>(1000 + sy));
        for (CBankSprite* g : *p->m_pActAnim)
            if (CBankFrame* f = g ? g->GetFrame(0) : nullptr) {
                f->iXOffset = -kFrameW / 2;
                f->iYOffset = -kFrameH;
                f->iWidth = kFrameW;
                f->iHeight = kFrameH;
            }
        p->m_iFrame = 0;
        Teach(p, skills);
        return p;
    }
    CCar* CarAt(int sx, int sy, std::initializer_list<CSkill*> skills = {}) {
        CBaseObject** h = m_pWorld->CreateCar(m_pFireEngine.get(), 2, static_cast<float>(1000 + sx),
                                              static_cast<float>(1000 + sy), 0, m_pCarAnimation.get());
        auto* car = static_cast<CCar*>(*h);
        car->m_iFrame = 0;
        Teach(car, skills);
        return car;
    }
    // The unit's skills become these, each with its own voice (sounds 21 and up).
    static void Teach(CMovedObject* unit, std::initializer_list<CSkill*> skills, int32_t sound = -1) {
        // The old skills go first, so a second call replaces the list instead of adding to it.
        // Every skill of one call gets the same sound.
        unit->ClearSkills();
        for (CSkill* s : skills)
            unit->AddSkill(s, {sound});
    }
    // Writes both ends of the link directly, each as a handle with its id; the four fields belong
    // together.
    static void Lead(CPerson* leader, CPerson* led) {
        leader->m_hLed = led->m_ppHandle;
        leader->m_iLedId = led->m_iId;
        led->m_hLeader = leader->m_ppHandle;
        led->m_iLeaderId = leader->m_iId;
    }

    bool Send(uint32_t message, int x = 0, int y = 0, uintptr_t w = 0) {
        return HandleScreenMessage(view.get(), message, w, Platform::MakeLParam(x, y));
    }
    // The world view's frame finds the object under the pointer; the tests name it.
    void Hover(CBaseObject* object) { view->m_pHovered = object ? object->m_ppHandle : nullptr; }
    void Click(CBaseObject* on, int x = 500, int y = 400) {
        Hover(on);
        Send(Platform::WM_MOUSEMOVE, x, y);
        Send(Platform::WM_LBUTTONDOWN, x, y);
        Send(Platform::WM_LBUTTONUP, x, y);
    }
    void RightClick(CBaseObject* on, int x = 500, int y = 400) {
        Hover(on);
        view->m_iHoverX = x;
        view->m_iHoverY = y;
        Send(Platform::WM_MOUSEMOVE, x, y);
        Send(Platform::WM_RBUTTONDOWN, x, y);
        Send(Platform::WM_RBUTTONUP, x, y);
    }
    void Ctrl(bool down) { Platform::SetKeyDown(static_cast<int>(kKeyControl), down); }

    std::vector<CBaseObject*> Selection() const {
        std::vector<CBaseObject*> units;
        for (int i = 0; i < view->m_iSelected; ++i)
            units.push_back(view->m_pSelected[i] ? *view->m_pSelected[i] : nullptr);
        return units;
    }
    std::vector<CSkill*> MenuRows() const {
        std::vector<CSkill*> rows;
        for (int i = 0; i < view->m_pSkillMenu->m_iCount; ++i)
            rows.push_back(view->m_pSkillMenu->m_pSkills[i]);
        return rows;
    }
    // Stores only the address, so the test sets g_pCurrentMission back to null before its mission
    // goes out of scope.
    void Start(CBaseMission& mission) { g_pCurrentMission = &mission; }

    CHelpSys help;
    std::unique_ptr<CGameView> view;
    ScriptedSkill go{"Skill_Go", "Gehen"}, extinguish{"Skill_Extinguish", "Löschen"}, heal{"Skill_Heal", "Heilen"};

private:
    CConfig m_SavedConfig;
    std::unique_ptr<CAnimation> m_pCarAnimation;
};

} // namespace kv2test
