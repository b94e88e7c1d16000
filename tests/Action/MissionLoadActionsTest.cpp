// The loaders' mission loads, with the bollard mission made current (its level not
// started) and a mission that records its hooks.
#include "Action/Actions/MissionLoadActions.h"
#include "Action/Actions/LoaderActions.h"
#include "Action/RecordingMission.h"
#include "Mission/Mission09.h"
#include "Units/UnitKinds.h"

#include <gtest/gtest.h>
#include <memory>

namespace kv2test {
namespace {

// Runs the loaders' mission orders for taking up and setting down loads through the action queue,
// then compares who holds the load, which type the loader has and which mission hooks were called.
// A test places a loader and a load, queues the order and ticks the world; several put a wait in
// front and reload the loader, so that the order is carried out from its saved record. The fixture
// makes a recording mission current and keeps it in hooks. The bollard test points the global at
// another mission for a while and has to put hooks back at its end.
class MissionLoads : public RescueTest {
protected:
    void SetUp() override {
        RescueTest::SetUp();
        hooks = UseMission<RecordingMission>();
        // The vehicles are 40 long: a set-down load clears its loader.
        for (const char* name : {"F110", "F110WithObj", "F110Covered", "F118", "F119"})
            Car(name, 3)->m_iMaxWidth = 40;
        cageType = Object("CageFront", "MissionSpecials", 10);
        barrelType = Object("Fass", "misc", 5);
    }
    CCarType* CarType(const char* name) { return g_pTypeHolder->FindCarType(name, true); }
    CCar* Loader(const char* type, float x, float y, int8_t dir) { return MakeCar(CarType(type), x, y, dir); }
    // Both directions of the link have to agree: the load sits on layer 1 and points at its
    // loader, and the loader's carried handle points back at the load. A load that was only half
    // released therefore fails the test.
    static bool Aboard(const CCar& loader, const CBaseObject& load) {
        return load.m_iLayer == 1 && load.m_ppLink == loader.m_ppHandle && loader.m_hCarried.Get() == load.m_ppHandle;
    }
    static bool TypeIs(const CBaseObject& o, const char* name) { return o.m_pType && o.m_pType->m_pName == name; }
    // Builds an obstacle from a type that has the rock terrain. The terrain is made once and owned
    // by the fixture, because the object type holds only a raw pointer to it.
    CObject* Block(float x, float y, int half) {
        if (!m_pRock)
            m_pRock = MakeTerrain("rock", 0);
        CObjectType* t = Object("block", "misc", half);
        t->m_pTerrain = m_pRock.get();
        return MakeObject(t, x, y);
    }
    // Each call makes a fresh mission and destroys the one before it, so the global pointer has to
    // be set again right after the assignment.
    void Use09() {
        m_pMission09 = std::make_unique<CMission09>();
        g_pCurrentMission = m_pMission09.get();
    }

    RecordingMission* hooks = nullptr;
    CObjectType* cageType = nullptr;
    CObjectType* barrelType = nullptr;
    std::unique_ptr<CMission09> m_pMission09;
};

TEST_F(MissionLoads, ALoaderTakesUpFromAnyStandPointWithAnyOfTheHeadingsWhileTheTargetStays) {
    struct Case {
        const char* name;
        int32_t number;
        float x, y;
        int8_t dir;
        float moveTarget;
        bool loads;
    };
    // The order names the stand point 1000, 1000. An offset of 10 on both axes (1010, 990) still
    // loads, while 11 on one axis does not. Headings 4 and 8 are accepted and 5 is refused,
    // although the position is right.
    const Case cases[] = {
        {"at the first point", kActM21LoadUpCage, 1000, 1000, 4, 0, true},
        {"with another point's heading", kActM15LoadUpSand, 1010, 990, 8, 0, true},
        {"11 away", kActM21LoadUpCage, 1011, 1000, 4, 0, false},
        {"a heading of none", kActM15LoadUpSand, 1000, 1000, 5, 0, false},
        {"the cage moved by one", kActM21LoadUpCage, 1000, 1000, 4, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks->calls.clear();
        CCar* loader = Loader("F110", c.x, c.y, c.dir);
        CObject* cage = MakeObject(cageType, 1100, 1000);
        // The wait keeps the load order pending in the queue, so the cage can be moved and the
        // loader reloaded before the order runs.
        ASSERT_TRUE(loader->AddAction(0, kActWait, ActionArgs().Int(50)));
        ASSERT_TRUE(loader->AddAction(4, c.number, LoadArgs(*cage)));
        // The order was given with the cage at 1100. In the last case it now stands at 1101, and
        // this single unit is enough for the loader to leave it.
        cage->m_fPosX += c.moveTarget;
        ASSERT_TRUE(Reload(loader)); // the loader record
        TickUntilIdle(loader);
        EXPECT_EQ(Aboard(*loader, *cage), c.loads);
        EXPECT_TRUE(TypeIs(*loader, c.loads ? "F110WithObj" : "F110"));
        // The two numbers share the same loading conditions but report to different hooks: the
        // cage to OnAction98, the sand to OnAction110.
        const char* hook = c.number == kActM21LoadUpCage ? "OnAction98" : "OnAction110";
        EXPECT_EQ(Calls(hook), c.loads ? 1 : 0);
        if (c.loads) {
            EXPECT_EQ(hooks->lastUnit, loader->m_ppHandle);
            EXPECT_EQ(hooks->lastTarget, cage->m_ppHandle);
            // A loader that holds a load takes no second one.
            CObject* second = MakeObject(cageType, 1100, 1100);
            ASSERT_TRUE(loader->AddAction(0, c.number, LoadArgs(*second)));
            Tick();
            EXPECT_EQ(second->m_iLayer, 0);
            EXPECT_EQ(loader->m_hCarried.Get(), cage->m_ppHandle);
        }
        // The next case puts its loader on nearly the same spot, so this one has to leave the
        // world first.
        m_pWorld->DeleteCar(loader->m_ppHandle, false);
    }
}

// The reach is inclusive: from x 1000 a barrel at 1081 is 81 away and stays on the ground, one at
// 1080 is exactly 80 away and is taken.
TEST_F(MissionLoads, ABarrelWithin80BecomesTheWasteBarrelAboard) {
    CCar* loader = Loader("F110", 1000, 1000, 4);
    CObject* far = MakeObject(barrelType, 1081, 1000);
    ASSERT_TRUE(loader->AddAction(0, kActM15LoadUpBarrel, ActionArgs().Handle(far->m_ppHandle)));
    Tick();
    EXPECT_EQ(far->m_iLayer, 0);

    // Without the type "WasteBarrel01" the barrel keeps its own.
    CObject* barrel = MakeObject(barrelType, 1080, 1000);
    // The heat is set so that its reset to 0 can be seen. It happens on loading even when the
    // barrel keeps its own type.
    barrel->m_iHeat = 500;
    ASSERT_TRUE(loader->AddAction(0, kActM15LoadUpBarrel, ActionArgs().Handle(barrel->m_ppHandle)));
    Tick();
    EXPECT_TRUE(Aboard(*loader, *barrel));
    EXPECT_TRUE(TypeIs(*barrel, "Fass"));
    EXPECT_EQ(barrel->m_iHeat, 0);
    EXPECT_TRUE(TypeIs(*loader, "F110WithObj"));

    CCar* other = Loader("F110", 2000, 1000, 4);
    // This type must not exist before this point, since the first barrel has to be loaded without
    // it. From here on the change of type succeeds.
    Object("WasteBarrel01", "MissionSpecials", 5);
    CObject* next = MakeObject(barrelType, 2000, 1080);
    // A frame of the old type has no meaning in the new one; the test expects the barrel to start
    // again at frame 0.
    next->m_iFrame = 2;
    ASSERT_TRUE(other->AddAction(0, kActWait, ActionArgs().Int(50)));
    ASSERT_TRUE(other->AddAction(4, kActM15LoadUpBarrel, ActionArgs().Handle(next->m_ppHandle)));
    ASSERT_TRUE(Reload(other));
    TickUntilIdle(other);
    EXPECT_TRUE(Aboard(*other, *next));
    EXPECT_TRUE(TypeIs(*next, "WasteBarrel01"));
    EXPECT_EQ(next->m_iFrame, 0);
}

TEST_F(MissionLoads, ABollardGoesIntoAFreeHoleOnlyInItsMission) {
    struct Case {
        const char* loader;
        // The type the loader takes once the bollard is out: F118 becomes F119, and F110Covered
        // becomes F110. Rows in which nothing is placed expect the loader's own type instead.
        const char* empty;
        bool taken;
        bool mission9;
    };
    float y = 0;
    for (Case c : {Case{"F118", "F119", false, true},
                   {"F110Covered", "F110", false, true},
                   {"F118", "F118", true, true},
                   {"F118", "F118", false, false}}) {
        SCOPED_TRACE(testing::Message() << c.loader << " taken " << c.taken << " mission 9 " << c.mission9);
        // Every row works on its own strip, at y 1400, 1800, 2200 and 2600, so the bollards and
        // blocks left by earlier rows are out of reach. The loader without a bollard comes after
        // them at 3000.
        y += 400;
        if (c.mission9)
            Use09();
        else
            g_pCurrentMission = hooks;
        CCar* loader = Loader(c.loader, 1000, 1000 + y, 4);
        CObject* hole = MakeObject(Object("hole", "misc", 3), 1100, 1000 + y);
        hole->m_iLayer = 5; // the hole itself is in nobody's way
        CObject* bollard = MakeObject(Object("poller", "misc", 5), 1000, 1000 + y);
        bollard->SetName("poller");
        TakeLoadAboard(*loader, *bollard);
        // The block stands on the centre of the hole, so the bollard has no free place there and
        // must stay aboard.
        if (c.taken)
            Block(1100, 1000 + y, 10);
        ActionArgs args;
        args.Handle(hole->m_ppHandle);
        // The order takes the hole's handle and then four stand points of x, y and heading. All
        // four are the loader's present place, so the stand test cannot be the reason for a
        // refusal.
        for (int i = 0; i < 4; ++i)
            args.Int(1000).Int(static_cast<int32_t>(1000 + y)).Int(4);
        ASSERT_TRUE(loader->AddAction(0, kActWait, ActionArgs().Int(50)));
        ASSERT_TRUE(loader->AddAction(4, kActM09UnloadPoller, args));
        ASSERT_TRUE(Reload(loader));
        TickUntilIdle(loader);
        // Both conditions are needed. If either fails, the bollard stays on layer 1, linked to a
        // loader of unchanged type.
        const bool placed = c.mission9 && !c.taken;
        EXPECT_EQ(bollard->m_iLayer, placed ? 0 : 1);
        EXPECT_EQ(Aboard(*loader, *bollard), !placed);
        EXPECT_TRUE(TypeIs(*loader, placed ? c.empty : c.loader));
        if (placed) {
            // The bollard started at x 1000 with its loader, so 1100 shows that it was moved onto
            // the hole and not just released.
            EXPECT_FLOAT_EQ(bollard->m_fPosX, 1100.0f);
            EXPECT_EQ(bollard->m_ppLink, nullptr);
        }
    }
    // A loader without a bollard changes nothing.
    Use09();
    CCar* loader = Loader("F118", 1000, 3000, 4);
    CObject* hole = MakeObject(Object("hole", "misc", 3), 1100, 3000);
    ActionArgs args;
    args.Handle(hole->m_ppHandle);
    for (int i = 0; i < 4; ++i)
        args.Int(1000).Int(3000).Int(4);
    ASSERT_TRUE(loader->AddAction(0, kActM09UnloadPoller, args));
    Tick();
    EXPECT_EQ(loader->GetActionCount(), 0);
    EXPECT_TRUE(TypeIs(*loader, "F118"));
    // The fixture owns the bollard mission and destroys it, so the global must not be left
    // pointing there.
    g_pCurrentMission = hooks;
}

TEST_F(MissionLoads, ACageIsSetDownBehindTheLoaderOrStaysAboardWhenThePlaceIsTaken) {
    CCar* loader = Loader("F110WithObj", 1000, 1000, 4);
    CObject* cage = MakeObject(cageType, 1000, 1000);
    TakeLoadAboard(*loader, *cage);
    int32_t bx = 0, by = 0;
    // The test works out the place beside the loader with the cage's own method and blocks that
    // point, so the unload order finds it taken.
    cage->GetPointBesideObject(loader->m_ppHandle, 12, &bx, &by);
    CObject* block = Block(static_cast<float>(bx), static_cast<float>(by), 10);
    ASSERT_TRUE(loader->AddAction(0, kActM21UnloadCage));
    Tick();
    EXPECT_TRUE(Aboard(*loader, *cage));
    EXPECT_EQ(Calls("OnAction101"), 0);

    // Removing the block is the only change between the two orders, so the success of the second
    // shows that the block caused the first to fail and that the failure left the loader able to
    // try again.
    m_pWorld->DeleteObject(block->m_ppHandle);
    ASSERT_TRUE(loader->AddAction(0, kActM21UnloadCage));
    Tick();
    EXPECT_EQ(cage->m_iLayer, 0);
    EXPECT_LT(cage->m_fPosX, 1000.0f) << "behind the loader";
    EXPECT_EQ(loader->m_hCarried.Get(), nullptr);
    EXPECT_TRUE(TypeIs(*loader, "F110"));
    EXPECT_EQ(Calls("OnAction101"), 1);
    EXPECT_EQ(hooks->lastTarget, cage->m_ppHandle);

    // Nothing aboard: cancelled, nothing changes.
    CCar* empty = Loader("F110WithObj", 2000, 1000, 4);
    ASSERT_TRUE(empty->AddAction(0, kActM21UnloadCage));
    // The wait shows how the order ended. Had it simply finished, the wait would still be queued;
    // a count of 0 means the whole queue was cancelled.
    ASSERT_TRUE(empty->AddAction(4, kActWait, ActionArgs().Int(500)));
    Tick();
    EXPECT_EQ(empty->GetActionCount(), 0);
    EXPECT_TRUE(TypeIs(*empty, "F110WithObj"));
}

TEST_F(MissionLoads, SandbagsGoIntoABreachWithin300WhoseSandbagsStillHide) {
    struct Case {
        const char* name;
        float distance;
        // The visibility of the second sandbag object before the order. If it is already shown,
        // the breach counts as filled and the load is kept.
        bool shown;
        bool loaded;
        bool drops;
    };
    float y = 0;
    for (Case c : {Case{"at 300", 300, false, true, true},
                   {"at 301", 301, false, true, false},
                   {"sandbags already there", 300, true, true, false},
                   {"nothing aboard", 300, false, false, false}}) {
        SCOPED_TRACE(c.name);
        y += 400;
        hooks->calls.clear();
        CCar* loader = Loader(c.loaded ? "F110WithObj" : "F110", 1000, y, 4);
        CObject* sandbags = MakeObject(Object("sandsack", "misc", 5), 1000, y);
        if (c.loaded)
            TakeLoadAboard(*loader, *sandbags);
        CObject* breach = MakeObject(Object("defekt_a", "misc", 5), 1000 + c.distance, y);
        // The breach and its sandbags are paired by name: in the first row "deich400" belongs to
        // "sdeich400". Building the name from y keeps it unique, so no row can match the objects
        // of an earlier one.
        const std::string name = "deich" + std::to_string(static_cast<int>(y));
        breach->SetName(name.c_str());
        CObject* hidden = MakeObject(Object("sack", "misc", 5), 1500, y + 100);
        hidden->SetName(("s" + name).c_str());
        hidden->m_bVisible = c.shown;
        // The slot and the id are saved now because a successful drop deletes the sandbags. After
        // that the pointer must not be used, and only slot and id together can tell whether the
        // object still exists.
        CBaseObject** slot = sandbags->m_ppHandle;
        const int32_t id = sandbags->m_iId;
        ASSERT_TRUE(loader->AddAction(0, kActM15DropSand, ActionArgs().Handle(breach->m_ppHandle)));
        EXPECT_EQ(TickUntilIdle(loader), 1);
        EXPECT_EQ(Calls("OnAction111"), c.drops ? 1 : 0);
        EXPECT_EQ(IsHandleValid(slot, id), !c.drops) << "the carried sandbags go";
        // F110 is expected for two reasons: the load was dropped, or there was none from the
        // start. A refused drop leaves F110WithObj.
        EXPECT_TRUE(TypeIs(*loader, c.drops || !c.loaded ? "F110" : "F110WithObj"));
        if (c.drops) {
            EXPECT_EQ(loader->m_hCarried.Get(), nullptr);
            EXPECT_EQ(hooks->lastTarget, breach->m_ppHandle);
        }
    }
}

// Each number has to be known to both factory functions: the one that takes an order's arguments
// and the one that makes an empty action to be filled from a save. The actions are only built and
// destroyed, never run, so one cage can serve as the target wherever a handle is needed.
TEST_F(MissionLoads, TheFactoryBuildsEveryLoadNumberFromAnOrderAndForLoading) {
    CCar* loader = Loader("F110", 1000, 1000, 4);
    CObject* cage = MakeObject(cageType, 1100, 1000);
    const std::pair<int32_t, ActionArgs> orders[] = {
        {kActM21LoadUpCage, LoadArgs(*cage)},   {kActM15LoadUpSand, LoadArgs(*cage)},
        {kActM09UnloadPoller, LoadArgs(*cage)}, {kActM15LoadUpBarrel, ActionArgs().Handle(cage->m_ppHandle)},
        {kActM21UnloadCage, ActionArgs()},      {kActM15DropSand, ActionArgs().Handle(cage->m_ppHandle)},
    };
    for (const auto& [number, args] : orders) {
        std::unique_ptr<CAction> made(CreateAction(number, loader->m_ppHandle, args));
        EXPECT_NE(made, nullptr) << number;
        std::unique_ptr<CAction> empty(CreateEmptyAction(number, loader->m_ppHandle));
        EXPECT_NE(empty, nullptr) << number;
    }
}

} // namespace
} // namespace kv2test
