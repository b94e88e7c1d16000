#pragma once
// A world on the game screen with person types made in memory (animations of blank
// frames), found through the world's type service; the skills asked for are
// recorded.
#include "Action/ActionFactory.h"
#include "Base/BankSprite.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/Person/Gangster.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonServices.h"
#include "Units/Person/PersonType.h"
#include "World/EnvironmentFixture.h"
#include "World/WorldFixture.h"
#include "World/WorldServices.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv2test {

// An action of a number that has no class yet: it runs forever and keeps its
// parameters (integers and handles by position).
class RecordedAction : public ScriptedAction {
public:
    RecordedAction(CBaseObject** owner, int32_t number, const ActionArgReader* args)
        : ScriptedAction(owner, number, ActRunning) {
        if (!args)
            return;
        ActionArgReader ints = *args, handles = *args;
        while (!ints.AtEnd()) {
            values.push_back(ints.Int());
            handleValues.push_back(handles.Handle());
        }
    }
    std::vector<int32_t> values;
    std::vector<CBaseObject**> handleValues;
};

// Gives every action number without a class a recording one while it lives.
class RecordedActionsScope {
public:
    RecordedActionsScope() {
        for (int32_t n = 0; n < kActionNumberCount; ++n) {
            if (HasActionClass(n))
                continue;
            m_Numbers.push_back(n);
            SetActionClass(n, {[n](CBaseObject** owner, ActionArgReader& args) -> CAction* {
                                   return new RecordedAction(owner, n, &args);
                               },
                               [n](CBaseObject** owner) -> CAction* { return new RecordedAction(owner, n, nullptr); }});
        }
    }
    ~RecordedActionsScope() {
        for (int32_t n : m_Numbers)
            SetActionClass(n, {});
    }

private:
    std::vector<int32_t> m_Numbers;
};

class PersonTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        m_SavedPersonServices = g_PersonServices;
        g_PersonServices = {};
        Platform::SRand(1);
        g_dwGameTime = 0;
    }
    void TearDown() override {
        WorldTest::TearDown();
        g_PersonServices = m_SavedPersonServices;
    }

    // A person type of that name with STAY, GO, LAY, FALLDOWN and USE (frames each)
    // in every direction, a standing box of 8 x 6 and lying boxes of 24 x 8.
    CPersonType* Type(const std::string& name, int frames = 3) {
        if (CPersonType* t = Find(name))
            return t;
        auto t = std::make_unique<CPersonType>(name);
        t->SetTypeNumber();
        t->SetUnitCategory();
        SetShape(*t, *m_pPersonShape);
        auto lying = MakeBox(12, 4);
        for (CFloorPolygon& p : t->m_LyingFootprint)
            p.AssignTranslated(*lying, 0, 0);
        t->m_iMaxWidth = 8;
        t->m_iMinWidth = 6;
        t->m_fSpeed = 1.5f;
        auto anim = [&](const char* animName) {
            auto* a = new CAnimation{};
            for (CBankSprite*& g : *a)
                g = new CBankSprite(frames);
            t->m_pAnims.push_back(a);
            ++t->m_iAnimCount;
            (void)animName;
            return a;
        };
        t->m_pStand = anim("STAY");
        t->m_pGo = anim("GO");
        t->m_pLay = anim("LAY");
        t->m_pFallDown = anim("FALLDOWN");
        t->m_pUse = anim("USE");
        return m_Types.types.AddType(std::move(t));
    }
    CPersonType* Find(const std::string& name) { return m_Types.types.FindPersonType(name, true); }
    CObjectType* ObjectType(const std::string& name, const std::string& category) {
        auto o = std::make_unique<CObjectType>(name, category);
        SetShape(*o, *m_pObjectShape);
        return m_Types.types.AddType(std::move(o));
    }

    CPerson* Make(const std::string& type, int32_t role, float x, float y, int8_t dir = 0) {
        return As<CPerson>(m_pWorld->CreatePerson(Type(type), role, x, y, dir));
    }
    CGangster* MakeHostile(const std::string& type, int32_t mode, float x, float y, int8_t dir = 0) {
        auto* g = As<CGangster>(m_pWorld->CreatePerson(Type(type), kRoleHostile, x, y, dir));
        g->m_iMode = mode;
        return g;
    }
    std::vector<int32_t> Queue(const CBaseObject* o) const {
        std::vector<int32_t> numbers;
        for (int i = 0; i < o->GetActionCount(); ++i)
            numbers.push_back(o->GetAction(i)->m_iNumber);
        return numbers;
    }

    // The recorded action at a queue position, or null.
    static RecordedAction* Recorded(const CBaseObject* o, int i) {
        return dynamic_cast<RecordedAction*>(o->GetAction(i));
    }

    ServicesScope m_Services;
    RecordedActionsScope m_Actions;

private:
    PersonServices m_SavedPersonServices;
    // The types the test builds are held where the program looks them up.
    TypeHolderScope m_Types;
};

} // namespace kv2test
