#pragma once
// The vehicle-action world with working persons (every animation the rescue, care and
// house actions show), houses, and a mission that counts its hooks; persons animate
// each tick before the queues run.
#include "Action/VehicleActionFixture.h"
#include "Mission/BaseMission.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "World/Terrain.h"

#include <map>
#include <string>

namespace kv2test {

// Counts the hooks the actions call, by name, with the last target.
class CountingMission : public CBaseMission {
public:
    void OnBreakOpen(CBaseObject** unit, CBaseObject** target) override { Count("OnBreakOpen", unit, target); }
    void OnObjectUsed(CBaseObject** unit, CBaseObject** target) override { Count("OnObjectUsed", unit, target); }
    void OnAction64(CBaseObject** unit, CBaseObject** target) override { Count("OnAction64", unit, target); }
    void OnAction41(CBaseObject** house, CBaseObject** person) override { Count("OnAction41", person, house); }
    void OnAction95(CBaseObject** unit, CBaseObject** target) override { Count("OnAction95", unit, target); }
    void OnArrest(CBaseObject** unit, CBaseObject** target) override { Count("OnArrest", unit, target); }
    void OnAction48(CBaseObject** unit, CBaseObject** target, int32_t) override { Count("OnAction48", unit, target); }
    void OnShoot(CBaseObject** unit, CBaseObject** person) override { Count("OnShoot", unit, person); }
    void OnAction18(CBaseObject** unit, CBaseObject** none) override { Count("OnAction18", unit, none); }
    void Count(const char* name, CBaseObject** unit, CBaseObject** target) {
        ++calls[name];
        lastUnit = unit;
        lastTarget = target;
    }
    std::map<std::string, int> calls;
    CBaseObject** lastUnit = nullptr;
    CBaseObject** lastTarget = nullptr;
};

class RescueTest : public VehicleActionTest {
protected:
    void SetUp() override {
        VehicleActionTest::SetUp();
        auto m = std::make_unique<CountingMission>();
        mission = m.get();
        m_pMission = std::move(m);
        g_pCurrentMission = mission;
        m_pPass = MakeTerrain("open", 100);
    }

    // A person type with USE (3 frames), GODOWN and GOUP (10), CHECK (9), TOGD, TOLOG and
    // FROMLOG (3); without the kneeling and carrying poses when plain.
    CPersonType* Worker(const std::string& name, bool plain = false) {
        CPersonType* t = PersonType(name);
        t->m_pUse = Animation(t->m_pAnims, t->m_iAnimCount, 3);
        if (plain)
            return t;
        t->m_pGoDown = Animation(t->m_pAnims, t->m_iAnimCount, 10);
        t->m_pGoUp = Animation(t->m_pAnims, t->m_iAnimCount, 10);
        t->m_pCheck = Animation(t->m_pAnims, t->m_iAnimCount, 9);
        t->m_pToGd = Animation(t->m_pAnims, t->m_iAnimCount, 3);
        t->m_pToLog = Animation(t->m_pAnims, t->m_iAnimCount, 3);
        t->m_pFromLog = Animation(t->m_pAnims, t->m_iAnimCount, 3);
        return t;
    }
    CPerson* Person(CPersonType* type, float x, float y, int8_t dir = 0, int32_t role = kRolePlayer) {
        CBaseObject** h = m_pWorld->CreatePerson(type, role, x, y, dir);
        return h ? static_cast<CPerson*>(*h) : nullptr;
    }
    // An injured person lying at (x, y).
    CPerson* Injured(float x, float y, int32_t health = 400000, int32_t medicalState = 2) {
        CPerson* p = Person(PersonType("Civil - Man1"), x, y, 0, kRoleCivilian);
        p->m_bInjured = 1;
        p->m_iEnergy = health;
        p->m_iMedicalState = medicalState;
        return p;
    }
    // An object of a type others pass over (a smut or log mark).
    CObjectType* FlatObject(const std::string& name, const std::string& category, int half = 10) {
        CObjectType* t = Object(name, category, half);
        t->m_pTerrain = m_pPass.get();
        return t;
    }
    // A thin upright stone nobody passes, 4 wide and 80 high: its edges cross those of
    // any box it stands in.
    CObject* Stone(float x, float y, int halfHeight = 40, int32_t layer = 0) {
        if (!m_pRock)
            m_pRock = MakeTerrain("rock", 0);
        CObjectType* t = Object("stone", "misc");
        SetShape(*t, *MakeBox(2, halfHeight));
        t->m_pTerrain = m_pRock.get();
        CObject* stone = MakeObject(t, x, y);
        stone->m_iLayer = layer;
        return stone;
    }
    // A house at (x, y) with an entrance 40 below its draw origin facing 8, and doors.
    CHouse* House(float x, float y, int32_t entry, const char* typeName = "Haus") {
        auto t = std::make_unique<CHouseType>(typeName);
        SetShape(*t, *MakeBox(30, 30));
        t->m_sEntranceX = 0;
        t->m_sEntranceY = 40;
        t->m_iEntranceDir = 8;
        t->m_DoorData.resize(2);
        t->m_DoorData[0].m_Approach = {0, 40};
        t->m_DoorData[0].m_iApproachDir = 8;
        t->m_DoorData[0].m_Point = {0, 40};
        t->m_DoorData[0].m_iDir = 8;
        t->m_DoorData[1].m_Approach = {60, 0};
        t->m_DoorData[1].m_iApproachDir = 4;
        t->m_DoorData[1].m_Point = {50, 0};
        t->m_DoorData[1].m_iDir = 12;
        t->m_iDoorCount = 2;
        auto* house = new CHouse;
        house->SetType(t.get());
        house->m_fDrawX = x;
        house->m_fDrawY = y;
        house->InitInstance();
        house->m_iEntry = entry;
        m_pWorld->InsertIntoTable(kKindHouse, house);
        m_HouseTypes.push_back(std::move(t));
        return house;
    }

    // One tick: persons animate, then every queue runs.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            CObjectTable<CBaseObject>& persons = m_pWorld->Persons();
            for (int32_t k = 0; k < persons.GetHighWater(); ++k)
                if (CBaseObject* p = persons.At(k))
                    p->Animate();
            Tick();
        }
    }
    // Steps until the queue is empty; the steps it took, -1 after the limit.
    int StepUntilIdle(const CBaseObject* o, int limit = 600) {
        for (int n = 1; n <= limit; ++n) {
            Step();
            if (o->GetActionCount() == 0)
                return n;
        }
        return -1;
    }
    int Calls(const char* hook) { return mission->calls[hook]; }
    // Replaces the counting mission by one of a class that counts more hooks.
    template <class T> T* UseMission() {
        auto m = std::make_unique<T>();
        T* made = m.get();
        mission = made;
        m_pMission = std::move(m);
        g_pCurrentMission = made;
        return made;
    }

    CountingMission* mission = nullptr;
    std::unique_ptr<CTerrain> m_pPass, m_pRock;
    std::vector<std::unique_ptr<CHouseType>> m_HouseTypes;
};

} // namespace kv2test
