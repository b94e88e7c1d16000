// The world's tick of a house: one that stands cold without animated children has
// nothing to do, every other gets its fire tick and its animation.
#include "Units/FireFixture.h"

#include <functional>

namespace {

using kv2test::FireTest;
using kv2test::MakeMaterial;

// Each case gets a new house, changes it by hand and lets the world tick once, so a house wrongly
// passed over as idle would keep its old figures.
TEST_F(FireTest, EveryHouseWithSomethingToDoGetsItsTickFromTheWorld) {
    // ignition 1000, cooling 30, energy 100000, maximum 1000, burn rate 10
    auto m = MakeMaterial(1000, 30, 100000, 1000, 10, 10);
    auto lightsAtOnce = MakeMaterial(0, 30, 100000, 1000, 10, 10);
    struct Case {
        const char* name;
        const CMaterial* material;
        std::function<void(CHouse&)> set;
        std::function<void(const CHouse&)> check;
    };
    // The expected heats after one tick are 500 - 30 = 470 when warm, 0 + 100 - 30 = 70 after a
    // push, and 0 + 10 = 10 when burning, where the cooling of 30 is not taken off.
    const Case cases[] = {
        {"warm: cools", m.get(), [](CHouse& h) { h.m_iHeat = 500; },
         [](const CHouse& h) { EXPECT_EQ(h.m_iHeat, 470); }},
        {"heat pushed in: taken in, cooled, the push cleared", m.get(), [](CHouse& h) { Heat(h, 100); },
         [](const CHouse& h) {
             EXPECT_EQ(h.m_iHeat, 70);
             EXPECT_EQ(h.m_aEscape[kHeatSlot].weight, 0);
         }},
        {"burnt down: a push is still cleared", m.get(),
         [](CHouse& h) {
             // With no energy left no fire can start; slot 5 is used to show that clearing is not
             // limited to the heat slot.
             h.m_iEnergy = 0;
             h.m_aEscape[5].weight = 3;
         },
         [](const CHouse& h) { EXPECT_EQ(h.m_aEscape[5].weight, 0); }},
        {"ignition heat 0: catches fire cold", lightsAtOnce.get(), [](CHouse&) {},
         [](const CHouse& h) { EXPECT_EQ(h.m_iFireState, kFireSmall); }},
        {"burning: heats by its burn rate", m.get(), [](CHouse& h) { h.Ignite(0); },
         [](const CHouse& h) { EXPECT_EQ(h.m_iHeat, 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHouse* house = AddHouse(HouseType(c.material), 1000, 1000);
        c.set(*house);
        World().Update();
        c.check(*house);
        // The next house stands on the same spot, so this one has to go first.
        World().DeleteHouse(house->m_ppHandle);
    }
}

} // namespace
