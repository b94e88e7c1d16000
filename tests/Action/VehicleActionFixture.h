#pragma once
// A game-screen world with vehicle, person and object types made in memory (blank
// frames), found through the world's type service, and a tick that animates the cars
// and runs every queue.
#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Base/BankSprite.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/EnvironmentFixture.h"
#include "World/HelpSys.h"
#include "World/WorldFixture.h"
#include "World/WorldServices.h"

#include <memory>
#include <string>
#include <vector>

namespace kv2test {

class VehicleActionTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        g_dwGameTime = 0;
        m_pOldHelp = g_pHelpSys;
        g_pHelpSys = &help;
        // Every skill name answers one stand-in, so a vehicle's skills can be counted.
        g_WorldServices.findSkill = [this](const char* name) -> CSkill* {
            skillsAsked.push_back(name);
            return reinterpret_cast<CSkill*>(&m_SkillStandIn);
        };
        m_pHeliShape = MakeBox(20, 10);
    }
    void TearDown() override {
        WorldTest::TearDown();
        g_pHelpSys = m_pOldHelp;
    }

    static CAnimation* Animation(std::vector<CAnimation*>& owned, int32_t& count, int frames) {
        auto* a = new CAnimation{};
        for (CBankSprite*& g : *a)
            g = new CBankSprite(frames);
        owned.push_back(a);
        ++count;
        return a;
    }
    // A vehicle type with every animation the aircraft and pontoon actions use; frames
    // 0 leaves out DOWN, UP, OPENING and USE.
    CCarType* Car(const std::string& name, int frames = 3, float speed = 4.0f, int lights = 0) {
        auto t = std::make_unique<CCarType>(name);
        SetShape(*t, *m_pHeliShape);
        t->SetTypeNumber();
        t->m_fSpeed = speed;
        t->m_iPassClass = 1;
        for (int d = 0; d < 16; ++d)
            t->m_aiAcross[d] = 20;
        t->m_pStand = Animation(t->m_pAnims, t->m_iAnimCount, 1);
        t->m_pGo = Animation(t->m_pAnims, t->m_iAnimCount, 1);
        t->m_pLanded = Animation(t->m_pAnims, t->m_iAnimCount, 1);
        t->m_pHOpen = Animation(t->m_pAnims, t->m_iAnimCount, 1);
        if (frames > 0) {
            t->m_pDown = Animation(t->m_pAnims, t->m_iAnimCount, frames);
            t->m_pUp = Animation(t->m_pAnims, t->m_iAnimCount, frames);
            t->m_pOpening = Animation(t->m_pAnims, t->m_iAnimCount, frames);
            t->m_pUse = Animation(t->m_pAnims, t->m_iAnimCount, frames);
        }
        t->m_pLights.resize(static_cast<size_t>(lights));
        for (CCarTypeLight& l : t->m_pLights)
            l.bEnabled = true;
        t->m_iLightCount = lights;
        return g_pTypeHolder->AddType(std::move(t));
    }
    CObjectType* Object(const std::string& name, const std::string& category, int half = 10) {
        auto t = std::make_unique<CObjectType>(name, category);
        SetShape(*t, *MakeBox(half, half));
        t->m_iMaxWidth = 2 * half;
        return g_pTypeHolder->AddType(std::move(t));
    }
    CObjectType* Piece(const std::string& name, int32_t length) {
        CObjectType* t = Object(name, "Misc", 40);
        for (int d = 0; d < 16; ++d)
            t->m_aiAlong[d] = length;
        return t;
    }
    // A person type with a lying pose, as the winch needs.
    CPersonType* PersonType(const std::string& name = "Injured") {
        auto t = std::make_unique<CPersonType>(name);
        t->SetTypeNumber();
        SetShape(*t, *MakeBox(4, 3));
        auto lying = MakeBox(12, 4);
        for (CFloorPolygon& p : t->m_LyingFootprint)
            p.AssignTranslated(*lying, 0, 0);
        t->m_iMaxWidth = 8;
        t->m_iMinWidth = 6;
        t->m_pStand = Animation(t->m_pAnims, t->m_iAnimCount, 1);
        t->m_pGo = Animation(t->m_pAnims, t->m_iAnimCount, 1);
        t->m_pLay = Animation(t->m_pAnims, t->m_iAnimCount, 1);
        return g_pTypeHolder->AddType(std::move(t));
    }

    CCar* MakeCar(CCarType* type, float x, float y, int8_t dir, int32_t mode = 2) {
        CBaseObject** h = m_pWorld->CreateCar(type, mode, x, y, dir);
        return h ? static_cast<CCar*>(*h) : nullptr;
    }
    CPerson* MakePerson(float x, float y) {
        CBaseObject** h = m_pWorld->CreatePerson(PersonType(), 1, x, y, 0);
        return h ? static_cast<CPerson*>(*h) : nullptr;
    }
    CObject* MakeObject(CObjectType* type, float x, float y) {
        CBaseObject** h = m_pWorld->CreateObject(type, x, y);
        return h ? static_cast<CObject*>(*h) : nullptr;
    }

    // One game tick: the clock, the cars' animation, then every queue; an object whose
    // queue asks for it leaves the world.
    void Tick() {
        g_dwGameTime += 50;
        for (int32_t kind : {kKindObject, kKindPerson, kKindCar}) {
            CObjectTable<CBaseObject>& table = *m_pWorld->GetTable(kind);
            for (int32_t i = 0; i < table.GetHighWater(); ++i) {
                CBaseObject* o = table.At(i);
                if (!o)
                    continue;
                if (kind == kKindCar)
                    o->Animate();
                if (o->ProcessActions())
                    continue;
                if (kind == kKindCar)
                    m_pWorld->DeleteCar(table.Slot(i), false);
                else if (kind == kKindPerson)
                    m_pWorld->DeletePerson(table.Slot(i), false);
                else
                    m_pWorld->DeleteObject(table.Slot(i));
            }
        }
    }
    // A loader or crane order on the target: the stand points (1000, 1000) facing 4, then
    // three elsewhere facing 8, 12 and 0.
    static ActionArgs LoadArgs(CBaseObject& target) {
        ActionArgs a;
        a.Handle(target.m_ppHandle);
        const int32_t points[4][3] = {{1000, 1000, 4}, {1400, 1400, 8}, {1500, 1500, 12}, {1600, 1600, 0}};
        for (const auto& p : points)
            a.Int(p[0]).Int(p[1]).Int(p[2]);
        return a;
    }
    // Ticks until the object's queue is empty; the number of ticks, or -1 after the limit.
    int TickUntilIdle(const CBaseObject* o, int limit = 2000) {
        for (int n = 1; n <= limit; ++n) {
            Tick();
            if (o->GetActionCount() == 0)
                return n;
        }
        return -1;
    }
    // The queue written and read back into the same object, as a savegame does.
    bool Reload(CBaseObject* o) {
        Platform::MemorySink sink;
        {
            Platform::BinaryWriter out(sink);
            if (!o->SaveActions(out))
                return false;
        }
        // Clearing a queue makes a unit stand; the savegame keeps its pose.
        auto* unit = dynamic_cast<CMovedObject*>(o);
        CAnimation* anim = unit ? unit->m_pActAnim : nullptr;
        const int32_t frame = unit ? unit->m_iFrame : 0, mode = o->m_iPlayMode;
        o->ClearActions();
        if (unit) {
            unit->m_pActAnim = anim;
            unit->m_iFrame = frame;
            unit->m_iPlayMode = mode;
        }
        Platform::MemorySource src(sink.Data());
        Platform::BinaryReader in(src);
        return o->LoadActions(in) && in.Ok();
    }
    int CountObjects(const char* typePrefix) {
        int n = 0;
        CObjectTable<CBaseObject>& table = m_pWorld->Objects();
        for (int32_t i = 0; i < table.GetHighWater(); ++i)
            if (CBaseObject* o = table.At(i); o && o->m_pType && o->m_pType->m_pName.rfind(typePrefix, 0) == 0)
                ++n;
        return n;
    }
    CObject* FindObject(const char* typeName) {
        CObjectTable<CBaseObject>& table = m_pWorld->Objects();
        for (int32_t i = 0; i < table.GetHighWater(); ++i)
            if (CBaseObject* o = table.At(i); o && o->m_pType && o->m_pType->m_pName == typeName)
                return static_cast<CObject*>(o);
        return nullptr;
    }

    CHelpSys help;
    std::vector<std::string> skillsAsked;
    ServicesScope m_Services;

private:
    CHelpSys* m_pOldHelp = nullptr;
    std::unique_ptr<CFloorPolygon> m_pHeliShape;
    // The types the fixture builds are held where the program looks them up; a fixture
    // that installs a holder after it (the written sample types) is asked instead.
    TypeHolderScope m_Types;
    char m_SkillStandIn = 0;
};

} // namespace kv2test
