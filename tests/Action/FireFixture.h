#pragma once
// Burning houses and objects of one fire material, fire engines with a cannon and
// firefighters with a hose, ticked as the world does.
#include "Action/RescueFixture.h"

#include "Action/Actions/FireActions.h"
#include "Units/Fire.h"
#include "World/Material.h"

#include <memory>
#include <vector>

namespace kv2test {

class FireTest : public RescueTest {
protected:
    void SetUp() override {
        RescueTest::SetUp();
        material.m_iIgnitionHeat = 1000;
        material.m_iCooling = 1;
        material.m_iEnergy = 100000000;
        material.m_iMaxHeat = 200;
        material.m_iBurnRate = 1;
        material.m_iHeatRadius = 300;
        Worker("FirefighterCarryHose");
        Worker("FirefighterHose");
        Worker("Firefighter2CarryHose");
        Worker("Firefighter2Hose");
        Worker("Firefighter");
    }

    // A house of the fire material with a picture of w x h (none when w is 0), in the
    // world's cells so that neighbour queries find it; burning with heat 150 when asked.
    CHouse* FireHouse(float x, float y, int w = 0, int h = 0, bool burning = true) {
        CHouse* house = House(x, y, 0);
        house->GetHouseType()->m_pMaterial = &material;
        house->m_iEnergy = material.m_iEnergy;
        if (w > 0)
            house->m_pPicture = Picture(w, h);
        if (burning)
            house->Ignite(150);
        house->UpdateGridBox();
        m_pWorld->RegisterObject(house->m_ppHandle);
        return house;
    }
    CBankSprite* Picture(int w, int h, int frames = 1) {
        auto sprite = std::make_unique<CBankSprite>(frames);
        for (int i = 0; i < frames; ++i) {
            sprite->m_pFrames[i].iWidth = w;
            sprite->m_pFrames[i].iHeight = h;
        }
        pictures.push_back(std::move(sprite));
        return pictures.back().get();
    }
    // A fire engine whose cannon throws power units as far as range.
    CCar* Engine(float x, float y, int16_t power, int16_t range, int8_t dir = 0) {
        CCarType* t = Car("F101");
        t->m_pCannon = std::make_unique<CCarCannon>();
        t->m_pCannon->sWaterPower = power;
        t->m_pCannon->sRange = range;
        t->m_pCannon->sNozzleHeight = 30;
        return MakeCar(t, x, y, dir);
    }
    CPerson* Hoseman(float x, float y, int8_t dir = 0) {
        return Person(FindPersonTypeNamed("FirefighterHose"), x, y, dir);
    }
    ActionArgs Spray(CBaseObject& target, int mode = 0) const {
        return ActionArgs().Handle(target.m_ppHandle).Byte(mode);
    }
    static CAction_Extinguish* Jet(const CBaseObject* owner) {
        return dynamic_cast<CAction_Extinguish*>(owner->GetFrontAction());
    }
    static int32_t Heat(const CBaseObject& o) { return o.m_aEscape[kHeatSlot].weight; }
    // Steps, then every house takes in the heat of the tick.
    void FireStep(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Step();
            CObjectTable<CBaseObject>& houses = m_pWorld->Houses();
            for (int32_t k = 0; k < houses.GetHighWater(); ++k)
                if (CBaseObject* h = houses.At(k))
                    h->Update();
        }
    }
    int32_t Jets() const { return m_pWorld->m_iWaterStreamCount; }

    CMaterial material;
    std::vector<std::unique_ptr<CBankSprite>> pictures;
};

} // namespace kv2test
