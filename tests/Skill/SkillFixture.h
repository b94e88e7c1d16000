#pragma once
// A world on the game screen with the skill registry made, the world view's points
// set by the test, and every action number replaced by a class that records its order
// (number and parameters as the factory accepted them).
#include "Action/ActionFactory.h"
#include "Skill/MoveSkills.h"
#include "Skill/Skill.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/LiquidArea.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/PersonFixture.h"
#include "World/Spot.h"
#include "World/VObject.h"

#include <memory>
#include <string>
#include <vector>

namespace kv2test {

// One order as its action got it: integers (handles as 0), doubles and handles by position.
struct SOrder {
    int32_t number = -1;
    std::vector<double> values;
    std::vector<CBaseObject**> handles;
};

class OrderAction : public ScriptedAction {
public:
    OrderAction(CBaseObject** owner, int32_t number, const ActionArgs* args)
        : ScriptedAction(owner, number, ActRunning) {
        order.number = number;
        if (!args)
            return;
        for (size_t i = 0; i < args->Size(); ++i) {
            const ActionArgs::Value& v = (*args)[i];
            order.values.push_back(v.kind == ActionArgs::Kind::Double ? v.d : v.i);
            order.handles.push_back(v.handle);
        }
    }
    SOrder order;
};

// Every action number gets the recording class while the scope lives.
class OrderRecorderScope {
public:
    OrderRecorderScope() {
        for (int32_t n = 0; n < kActionNumberCount; ++n) {
            m_Old.push_back(SetActionClass(
                n, {[n](CBaseObject** owner, ActionArgReader& args) -> CAction* {
                        return new OrderAction(owner, n, &args.All());
                    },
                    [n](CBaseObject** owner) -> CAction* { return new OrderAction(owner, n, nullptr); }}));
        }
    }
    ~OrderRecorderScope() {
        for (int32_t n = 0; n < kActionNumberCount; ++n)
            SetActionClass(n, m_Old[static_cast<size_t>(n)]);
    }
    // The number builds its own class again (an action whose state a skill reads).
    void Real(int32_t n) { SetActionClass(n, m_Old[static_cast<size_t>(n)]); }

private:
    std::vector<SActionClass> m_Old;
};

class SkillTest : public PersonTest {
protected:
    void SetUp() override {
        PersonTest::SetUp();
        m_SavedSkillServices = g_SkillServices;
        g_SkillServices = {};
        g_SkillServices.mousePoint = [this] { return mouse; };
        g_SkillServices.orderPoint = [this] { return order; };
        ASSERT_TRUE(CreateSkills());
    }
    void TearDown() override {
        DestroySkills();
        g_SkillServices = m_SavedSkillServices;
        PersonTest::TearDown();
    }

    static CSkill* Skill(int32_t slot) { return GetSkill(slot); }

    // The queue as orders, front first.
    static std::vector<SOrder> Orders(const CBaseObject* o) {
        std::vector<SOrder> orders;
        for (int i = 0; i < o->GetActionCount(); ++i) {
            auto* a = dynamic_cast<OrderAction*>(o->GetAction(i));
            orders.push_back(a ? a->order : SOrder{o->GetAction(i)->m_iNumber, {}, {}});
        }
        return orders;
    }
    static std::vector<int32_t> Numbers(const CBaseObject* o) {
        std::vector<int32_t> numbers;
        for (const SOrder& order : Orders(o))
            numbers.push_back(order.number);
        return numbers;
    }

    CCarType* CarType(const std::string& name, int32_t number, int32_t crew = 4) {
        auto t = std::make_unique<CCarType>(name);
        SetShape(*t, *m_pCarShape);
        t->m_iCrew = crew;
        t->m_iTypeNumber = number;
        t->m_iPassClass = 1;
        t->m_fSpeed = 4.0f;
        m_CarTypes.push_back(std::move(t));
        return m_CarTypes.back().get();
    }
    // Door set n (1 to 4) at the offset for every direction, of a side kind.
    static void Door(CCarType* type, int32_t n, int16_t dx, int16_t dy, int32_t side) {
        CCarExitSet& set = type->m_ExitSets[n - 1];
        set.bPresent = true;
        for (SPoint16& p : set.Points)
            p = {dx, dy};
        set.iMode = side;
    }
    CCar* Car(CCarType* type, int32_t mode, float x, float y, int8_t dir = 0) {
        CBaseObject** h = m_pWorld->CreateCar(type, mode, x, y, dir);
        return h ? static_cast<CCar*>(*h) : nullptr;
    }
    // A house with two door areas (20 x 20 boxes at (-50, 0) and (50, 0) from its draw
    // origin, inside points at (-40, 0) and (40, 0) facing 4 and 12).
    CHouse* House(float x, float y, int32_t entry = kHouseOpen) {
        auto t = std::make_unique<CHouseType>("Haus");
        SetShape(*t, *m_pObjectShape);
        t->m_pDoors.push_back(MakeRing({{-60, -10}, {-40, -10}, {-40, 10}, {-60, 10}}));
        t->m_pDoors.push_back(MakeRing({{40, -10}, {60, -10}, {60, 10}, {40, 10}}));
        t->m_iDoorCount = 2;
        t->m_DoorData.resize(2);
        t->m_DoorData[0].m_Point = {-40, 0};
        t->m_DoorData[0].m_iDir = 4;
        t->m_DoorData[1].m_Point = {40, 0};
        t->m_DoorData[1].m_iDir = 12;
        t->m_sEntranceX = 0;
        t->m_sEntranceY = 40;
        t->m_iEntranceDir = 0;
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
    CObject* Thing(const std::string& typeName, float x, float y, const CTerrain* terrain = nullptr) {
        CObjectType* type = ObjectType(typeName, "misc");
        type->m_pTerrain = const_cast<CTerrain*>(terrain);
        CBaseObject** h = m_pWorld->CreateObject(type, x, y);
        return h ? static_cast<CObject*>(*h) : nullptr;
    }
    // A scenery zone: a box of 2 * half around (x, y) with a terrain of one value.
    CVObject* Zone(float x, float y, int half, int32_t value, int32_t layer = 0) {
        m_Terrains.push_back(MakeTerrain("zone", value));
        auto* area = new CVObject;
        auto outline = MakeBox(half, half);
        area->m_Outline.AssignTranslated(*outline, x, y);
        area->m_Footprint.AssignTranslated(area->m_Outline, 0, 0);
        area->UpdateGridBox();
        area->m_pTerrain = m_Terrains.back().get();
        area->m_iLayer = layer;
        m_pWorld->InsertIntoTable(kKindVObject, area);
        m_pWorld->RegisterVObject(area->m_ppHandle);
        return area;
    }
    CSpot* Spot(int32_t kind, SSkillPoint centre, int32_t radius, SSkillPoint a, SSkillPoint b, SSkillPoint c) {
        auto* spot = new CSpot;
        spot->m_iKind = kind;
        spot->m_iX = centre.x;
        spot->m_iY = centre.y;
        spot->m_iRadius = radius;
        spot->m_aiPoints[0][0] = a.x, spot->m_aiPoints[0][1] = a.y;
        spot->m_aiPoints[1][0] = b.x, spot->m_aiPoints[1][1] = b.y;
        spot->m_aiPoints[2][0] = c.x, spot->m_aiPoints[2][1] = c.y;
        m_pWorld->m_Spots.push_back(spot);
        return spot;
    }
    CBaseMission& Mission(int32_t number) {
        StartMission();
        m_pMission->m_iMissionNumber = number;
        return *m_pMission;
    }
    // No mission is current any more.
    void EndMission() {
        g_pCurrentMission = nullptr;
        m_pMission.reset();
    }

    SSkillPoint mouse{1000, 1000};
    SSkillPoint order{1000, 1000};
    OrderRecorderScope m_Orders;

private:
    SkillServices m_SavedSkillServices;
    std::vector<std::unique_ptr<CCarType>> m_CarTypes;
    std::vector<std::unique_ptr<CHouseType>> m_HouseTypes;
    std::vector<std::unique_ptr<CTerrain>> m_Terrains;
};

} // namespace kv2test
