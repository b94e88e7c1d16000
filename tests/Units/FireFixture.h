/*
 * Builds materials, types and placed things in code, so a fire test can choose its figures itself.
 * A test makes a material, puts it into a type through HouseType or ObjectType and places that
 * type through AddHouse or AddObject. Types hold only a plain pointer to the material, so the
 * caller must keep it alive while things still tick. Pushes given through Heat wait in the thing's
 * heat slot until its next Update.
 */
#pragma once
// A world of its own made current, a running mission, and house and object types of
// chosen materials, for the fire model and the unit records.
#include "Base/BankSprite.h"
#include "Mission/BaseMission.h"
#include "Shell/Shell.h"
#include "Units/Fire.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "World/Environment/Environment.h"
#include "World/Material.h"
#include "World/WorldFixture.h"
#include "World/WorldServices.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kv2test {

// ignition heat, cooling, energy, maximum heat, burn rate, heat radius
inline std::unique_ptr<CMaterial> MakeMaterial(int32_t ignition, int32_t cooling, int32_t energy, int32_t maxHeat,
                                               int32_t burnRate, int32_t radius) {
    auto m = std::make_unique<CMaterial>();
    m->SetName("Test");
    m->m_iIgnitionHeat = ignition;
    m->m_iCooling = cooling;
    m->m_iEnergy = energy;
    m->m_iMaxHeat = maxHeat;
    m->m_iBurnRate = burnRate;
    m->m_iHeatRadius = radius;
    return m;
}

// Gives the type a square footprint around its own origin: half 32 puts the corners at -32 and 32
// and sets all four lengths to 64. A second call overwrites the polygon instead of allocating
// another.
inline void SetBox(CBaseType& type, int half) {
    CFloorPolygon ring;
    auto s = [](int v) { return static_cast<int16_t>(v); };
    ring.InsertVertex(0, s(-half), s(-half));
    ring.InsertVertex(1, s(half), s(-half));
    ring.InsertVertex(2, s(half), s(half));
    ring.InsertVertex(3, s(-half), s(half));
    if (!type.m_ppFootprints[0])
        type.m_ppFootprints[0] = new CFloorPolygon;
    type.m_ppFootprints[0]->AssignTranslated(ring, 0, 0);
    type.m_iMaxLength = type.m_iMaxWidth = type.m_iMinLength = type.m_iMinWidth = 2 * half;
}

class FireTest : public ::testing::Test {
protected:
    FireTest() {
        m_pOldMission = g_pCurrentMission;
        g_pCurrentMission = &mission;
        m_OldTime = g_dwGameTime;
    }
    ~FireTest() override {
        // The world is emptied while this mission is still current and the types in holder still
        // exist; members die only after this body, holder before scope.
        scope.world.Clear(true);
        g_pCurrentMission = m_pOldMission;
        g_dwGameTime = m_OldTime;
    }

    CEnvironment& World() { return scope.world; }

    CHouseType* HouseType(const CMaterial* material, int half = 32, const char* name = "Haus") {
        CHouseType* t = holder.types.AddType(std::make_unique<CHouseType>(name));
        SetBox(*t, half);
        t->m_pMaterial = const_cast<CMaterial*>(material);
        return t;
    }
    CObjectType* ObjectType(const CMaterial* material, int half = 8, const char* name = "Kiste",
                            const char* category = "Misc") {
        CObjectType* t = holder.types.AddType(std::make_unique<CObjectType>(name, category));
        SetBox(*t, half);
        t->m_pMaterial = const_cast<CMaterial*>(material);
        return t;
    }
    // A picture of frames without pixels: enough to be chosen.
    static void GivePicture(std::unique_ptr<CBankSprite>& slot, int frames = 1) {
        slot = std::make_unique<CBankSprite>(frames);
    }

    // The type and position are set before the house enters the table, and its handle is used only
    // after that.
    CHouse* AddHouse(CHouseType* type, float x, float y) {
        auto* house = new CHouse;
        house->SetType(type);
        house->m_fDrawX = x;
        house->m_fDrawY = y;
        int32_t slot = World().InsertIntoTable(kKindHouse, house);
        EXPECT_GE(slot, 0);
        house->InitInstance();
        World().RegisterObject(house->m_ppHandle);
        return house;
    }
    CObject* AddObject(CObjectType* type, float x, float y) {
        CBaseObject** h = World().CreateObject(type, x, y);
        EXPECT_NE(h, nullptr);
        return h ? static_cast<CObject*>(*h) : nullptr;
    }
    // A person of the test kind standing at (x, y).
    TestUnit* AddPerson(float x, float y) { return scope.Add(kKindPerson, x, y); }

    // Adds to what is already waiting, so two calls before a tick sum up; a negative amount acts
    // as water.
    static void Heat(CBaseObject& thing, int32_t amount) { thing.m_aEscape[kHeatSlot].weight += amount; }

    WorldScope scope;
    ServicesScope services;
    CBaseMission mission;
    // The types the test builds are held where the program looks them up.
    TypeHolderScope holder;

private:
    CBaseMission* m_pOldMission;
    uint32_t m_OldTime;
};

} // namespace kv2test
