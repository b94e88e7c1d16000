/*
 * Drives the pontoon bridge through its whole life in a world with one crossing place. A fixture
 * sets up the place and the types and offers helpers that build the bridge and walk its pieces.
 * Building comes first in the crossing tests, because the crossing order carries the pontoon
 * vehicle's handle; that order then ends, and the pontoon vehicle's own action carries the other
 * vehicle over. Further tests reload actions midway, damage saved records and check how skills
 * follow the bridge's state.
 */
#include "Action/Actions/PontoonActions.h"
#include "Action/VehicleActionFixture.h"
#include "World/Spot.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using kv2test::VehicleActionTest;

namespace {

// A pontoon place whose banks A (1000, 1000) and B (1300, 1000) lie 300 apart.
class PontoonBridge : public VehicleActionTest {
protected:
    void SetUp() override {
        VehicleActionTest::SetUp();
        auto* spot = new CSpot;
        spot->m_iKind = 0;
        spot->m_aiPoints[0][0] = 1000;
        spot->m_aiPoints[0][1] = 1000;
        spot->m_aiPoints[1][0] = 1300;
        spot->m_aiPoints[1][1] = 1000;
        m_pWorld->m_Spots.push_back(spot);
        place = spot;
        pontoonType = Car("F113", 3);
        crossingType = Car("LF20", 0);
        // The piece of each direction the vehicle lays, 100 long.
        for (int d = 0; d < 16; ++d)
            Piece("ponton_" + std::to_string(d), 100);
    }
    // The pontoon vehicle at a bank with its back to the water.
    CCar* Pontoon(bool fromA) {
        // Direction 4 points to growing x and 12 to falling x, so the vehicle stands 40 outside
        // its bank and faces away from it: at 960 it looks left, at 1340 right.
        return fromA ? MakeCar(pontoonType, 960, 1000, 12) : MakeCar(pontoonType, 1340, 1000, 4);
    }
    // The one stand point in the order is the vehicle's present position and heading, so the
    // action finds the vehicle already in place.
    ActionArgs Install(const CCar& car) {
        return ActionArgs()
            .Spot(place)
            .Int(1)
            .Int(TruncToInt(car.m_fPosX))
            .Int(TruncToInt(car.m_fPosY))
            .Int(car.m_cActDir);
    }
    // The checks are EXPECT because ASSERT leaves with a plain return, which a function with a
    // result can't compile. After a failed build the caller still gets the vehicle.
    CCar* Built(bool fromA) {
        CCar* car = Pontoon(fromA);
        EXPECT_TRUE(car->AddAction(0, kActInstallPontoon, Install(*car)));
        EXPECT_GT(TickUntilIdle(car), 0);
        return car;
    }
    // The pieces from the first on, by the chain's links.
    std::vector<CBaseObject*> Chain(const CCar& car) {
        std::vector<CBaseObject*> pieces;
        CBaseObject** piece = IsHandleValid(car.m_hPontoon, car.m_iPontoonId) ? car.m_hPontoon : nullptr;
        // The limit of 20 ends the walk on a chain that leads back to itself; a built bridge here
        // has 4 pieces.
        while (piece && pieces.size() < 20) {
            pieces.push_back(*piece);
            // The link is held in the piece's front action, so a piece busy with another kind of
            // action ends the walk.
            auto* link = dynamic_cast<CAction_BelongToBridge*>((*piece)->GetFrontAction());
            piece = link ? link->m_Next.Get() : nullptr;
        }
        return pieces;
    }
    ActionArgs Use(const CCar& pontoon, const CCar& crossing) {
        return ActionArgs()
            .Handle(pontoon.m_ppHandle)
            .Int(1)
            .Int(TruncToInt(crossing.m_fPosX))
            .Int(TruncToInt(crossing.m_fPosY))
            .Int(crossing.m_cActDir);
    }

    CSpot* place = nullptr;
    CCarType* pontoonType = nullptr;
    CCarType* crossingType = nullptr;
};

// Four pieces at steps of 100 put 3 * 100 = 300 between the first and the last, which is the
// distance of the banks. Both directions run in one world, so the first bridge has to be gone
// before the second is counted.
TEST_F(PontoonBridge, BanksThreeHundredApartTakeFourPiecesBuiltFromEitherBank) {
    for (bool fromA : {true, false}) {
        SCOPED_TRACE(fromA ? "from A" : "from B");
        CCar* car = Built(fromA);
        EXPECT_EQ(car->m_bPontoon, 1);
        // The bridge points opposite to the vehicle: heading 12 at A gives 12 - 8 = 4, heading 4
        // at B gives 4 + 8 = 12.
        EXPECT_EQ(car->m_iPontoonDir, fromA ? 4 : 12);
        std::vector<CBaseObject*> chain = Chain(*car);
        EXPECT_EQ(chain.size(), 4u);
        EXPECT_EQ(CountObjects("ponton_"), 4);
        for (CBaseObject* piece : chain) {
            EXPECT_EQ(piece->m_bVisible, 1);
            // The piece type's number is the bridge direction less 4: 4 gives ponton_0 and 12
            // gives ponton_8.
            EXPECT_EQ(piece->m_pType->m_pName, fromA ? "ponton_0" : "ponton_8");
        }
        // The chain runs from the vehicle's bank across, a piece length apart.
        for (size_t i = 1; i < chain.size(); ++i)
            EXPECT_NEAR(chain[i]->m_fPosX - chain[i - 1]->m_fPosX, fromA ? 100.0f : -100.0f, 0.01f);
        // While the bridge lies, the one skill left is taking it in.
        EXPECT_EQ(car->m_iSkillCount, 1);
        EXPECT_EQ(car->m_pActAnim, pontoonType->m_pOpening);
        m_pWorld->DeleteCar(car->m_ppHandle, false);
        for (int i = 0; i < 6; ++i)
            Tick();
        EXPECT_EQ(CountObjects("ponton_"), 0) << "deleting the pontoon vehicle removes every piece";
    }
}

// The refusals differ in what is shown: a piece without length ends the building silently, a
// blocked place gives a message. Both cases share the piece type, so the second has to set its
// length back to 100.
TEST_F(PontoonBridge, ABridgeWithoutRoomOrPieceLengthIsRefusedAndLeavesNoPiece) {
    struct Case {
        const char* what;
        int32_t length;
        bool blocked;
        bool message;
    };
    const Case cases[] = {{"no length", 0, false, false}, {"blocked", 100, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBaseType* piece = g_pTypeHolder->FindObjectType("ponton_0", "Misc", true);
        ASSERT_NE(piece, nullptr);
        for (int32_t& along : piece->m_aiAlong)
            along = c.length;
        help.m_pMessage.reset();
        CCar* blocker = c.blocked ? MakeCar(m_pCarType.get(), 1160, 1035, 0) : nullptr;
        CCar* car = Pontoon(true);
        ASSERT_TRUE(car->AddAction(0, kActInstallPontoon, Install(*car)));
        TickUntilIdle(car, 100);
        Tick();
        EXPECT_EQ(CountObjects("ponton_"), 0);
        EXPECT_EQ(car->m_bPontoon, 0);
        EXPECT_EQ(help.m_pMessage.has_value(), c.message);
        if (c.message)
            EXPECT_EQ(*help.m_pMessage, "Kein Platz zum Aufbauen der Brücke vorhanden!");
        m_pWorld->DeleteCar(car->m_ppHandle, false);
        if (blocker)
            m_pWorld->DeleteCar(blocker->m_ppHandle, false);
    }
}

// The direction follows from the bank where the crossing vehicle starts, not from the one the
// bridge was built from, so each start runs against both ways of building.
TEST_F(PontoonBridge, AVehicleCrossesFromEitherBankInTheBridgesDirections) {
    struct Case {
        bool builtFromA;
        bool fromA;
        int32_t direction;
    };
    const Case cases[] = {{true, true, 4}, {true, false, 12}, {false, true, 4}, {false, false, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.builtFromA) + std::to_string(c.fromA));
        CCar* pontoon = Built(c.builtFromA);
        CCar* crossing = c.fromA ? MakeCar(crossingType, 1000, 1060, 4) : MakeCar(crossingType, 1300, 1060, 12);
        crossing->SetupSkills();
        const int32_t skills = crossing->m_iSkillCount;
        ASSERT_GT(skills, 0);
        ASSERT_TRUE(crossing->AddAction(0, kActUseBridge, Use(*pontoon, *crossing)));
        // The handover takes two ticks: in the first the crossing vehicle's action ends and leaves
        // a traverse action on the pontoon vehicle, in the second that action starts and has its
        // direction and distance.
        Tick();
        EXPECT_EQ(crossing->GetActionCount(), 0);
        ASSERT_EQ(pontoon->GetActionNumber(), kActTraverseBridge);
        Tick();
        auto* traverse = static_cast<CAction_TraverseBridge*>(pontoon->GetFrontAction());
        EXPECT_EQ(traverse->m_iDir, c.direction);
        // hypot(300, 60) is about 305.9, as the vehicle starts 60 off the bank's y, and 0.8 * 20
        // adds 16, so the way is about 321.9.
        const float distance = std::hypot(300.0f, 60.0f) + 0.8f * 20; // to the far bank, plus the width
        EXPECT_NEAR(traverse->m_fDistance, distance, 0.5f);
        EXPECT_EQ(crossing->m_iSkillCount, 0);
        const float startX = crossing->m_fPosX;
        EXPECT_GT(TickUntilIdle(pontoon), 300);
        // The whole distance is covered along x, although it was measured on a slanted line: from
        // 1000 the vehicle ends near 1321.9.
        EXPECT_NEAR(std::abs(crossing->m_fPosX - startX), distance, 1.0f);
        EXPECT_EQ(crossing->m_fPosX > startX, c.fromA);
        EXPECT_EQ(crossing->m_iSkillCount, skills);
        m_pWorld->DeleteCar(crossing->m_ppHandle, false);
        m_pWorld->DeleteCar(pontoon->m_ppHandle, false);
        for (int i = 0; i < 6; ++i)
            Tick();
    }
}

// A pontoon vehicle that is busy takes no crossing: the order ends and the busy action stays in
// front. An obstacle on the way only delays: the traverse action stays in front until the way is
// free.
TEST_F(PontoonBridge, ABlockedCrosserWaitsAndABusyPontoonRefusesTheCrossing) {
    CCar* pontoon = Built(true);
    CCar* crossing = MakeCar(crossingType, 1000, 1060, 4);
    kv2test::ScriptedAction* busy = kv2test::Queue(pontoon, 34, ActRunning);
    ASSERT_NE(busy, nullptr);
    ASSERT_TRUE(crossing->AddAction(0, kActUseBridge, Use(*pontoon, *crossing)));
    Tick();
    EXPECT_EQ(crossing->GetActionCount(), 0);
    EXPECT_EQ(pontoon->GetActionNumber(), 34);
    pontoon->ClearActions();

    // The blocker stands 75 ahead, close to the crossing vehicle's line y = 1060, so 60 ticks are
    // enough to bring that vehicle to a stop.
    CCar* blocker = MakeCar(m_pCarType.get(), 1075, 1065, 0);
    ASSERT_TRUE(crossing->AddAction(0, kActUseBridge, Use(*pontoon, *crossing)));
    for (int i = 0; i < 60; ++i)
        Tick();
    EXPECT_EQ(pontoon->GetActionNumber(), kActTraverseBridge);
    const float waitingAt = crossing->m_fPosX;
    Tick();
    EXPECT_EQ(crossing->m_fPosX, waitingAt);
    m_pWorld->DeleteCar(blocker->m_ppHandle, false);
    EXPECT_GT(TickUntilIdle(pontoon), 200);
    EXPECT_GT(crossing->m_fPosX, 1300.0f);
}

// The skills go when the crossing starts and have to come back even if the traverse action ends
// with the deletion of its owner. Ten ticks are past the start and far short of the more than 300
// a crossing takes.
TEST_F(PontoonBridge, ACrossingEndedEarlyGivesTheVehicleItsSkillsBack) {
    CCar* pontoon = Built(true);
    CCar* crossing = MakeCar(crossingType, 1000, 1060, 4);
    crossing->SetupSkills();
    const int32_t skills = crossing->m_iSkillCount;
    ASSERT_TRUE(crossing->AddAction(0, kActUseBridge, Use(*pontoon, *crossing)));
    for (int i = 0; i < 10; ++i)
        Tick();
    ASSERT_EQ(crossing->m_iSkillCount, 0);
    m_pWorld->DeleteCar(pontoon->m_ppHandle, false);
    EXPECT_EQ(crossing->m_iSkillCount, skills);
}

TEST_F(PontoonBridge, TakingTheBridgeInRemovesEveryPieceAndRestoresTheVehicle) {
    CCar* car = Built(false);
    ASSERT_EQ(CountObjects("ponton_"), 4);
    ASSERT_TRUE(car->AddAction(0, kActDeinstallPontoon));
    EXPECT_GT(TickUntilIdle(car), 4);
    for (int i = 0; i < 6; ++i)
        Tick();
    EXPECT_EQ(CountObjects("ponton_"), 0);
    EXPECT_EQ(car->m_bPontoon, 0);
    EXPECT_EQ(car->m_hPontoon, nullptr);
    EXPECT_GT(car->m_iSkillCount, 1);
}

TEST_F(PontoonBridge, BuildingAndCrossingSavedMidwayGoOn) {
    CCar* car = Pontoon(true);
    ASSERT_TRUE(car->AddAction(0, kActInstallPontoon, Install(*car)));
    // The front action is read anew on each call; the cast is unchecked and holds only while the
    // building action is in front.
    auto phase = [&] { return static_cast<CAction_InstallPontoon*>(car->GetFrontAction())->m_iPhase; };
    for (int i = 0; i < 50 && phase() != 2; ++i)
        Tick();
    // One tick more, so that the save falls inside the phase and not at its first moment.
    Tick();
    ASSERT_EQ(phase(), 2);
    ASSERT_TRUE(Reload(car));
    auto* loaded = static_cast<CAction_InstallPontoon*>(car->GetFrontAction());
    EXPECT_EQ(loaded->m_iPhase, 2);
    EXPECT_EQ(loaded->m_pSpot, place);
    EXPECT_NE(loaded->m_First.Get(), nullptr);
    EXPECT_GT(TickUntilIdle(car), 0);
    EXPECT_EQ(Chain(*car).size(), 4u);
    for (CBaseObject* piece : Chain(*car))
        EXPECT_EQ(piece->m_bVisible, 1);

    // The pieces' own records come back with their links.
    CBaseObject* second = Chain(*car)[1];
    ASSERT_TRUE(Reload(second));
    auto* link = dynamic_cast<CAction_BelongToBridge*>(second->GetFrontAction());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->m_Previous.Object(), Chain(*car)[0]);
    EXPECT_EQ(link->m_Next.Object(), Chain(*car)[2]);
    EXPECT_EQ(link->m_Vehicle.Object(), car);
    EXPECT_EQ(link->m_pSpot, place);

    CCar* crossing = MakeCar(crossingType, 1000, 1060, 4);
    crossing->SetupSkills();
    const int32_t skills = crossing->m_iSkillCount;
    ASSERT_TRUE(crossing->AddAction(0, kActUseBridge, Use(*car, *crossing)));
    for (int i = 0; i < 100; ++i)
        Tick();
    // The crossing is saved through the pontoon vehicle, because the traverse action is in that
    // vehicle's queue.
    ASSERT_TRUE(Reload(car));
    EXPECT_EQ(static_cast<CAction_TraverseBridge*>(car->GetFrontAction())->GetTargetObject(), crossing);
    // Its skills set up again while it is carried, the crossing vehicle still has none.
    crossing->SetupSkills();
    EXPECT_EQ(crossing->m_iSkillCount, 0);
    EXPECT_GT(TickUntilIdle(car), 100);
    EXPECT_GT(crossing->m_fPosX, 1300.0f);
    EXPECT_EQ(crossing->m_iSkillCount, skills);
}

// The saved records with a count or a place index out of range are refused.
TEST_F(PontoonBridge, SavedCountsAndPlaceIndexesOutOfRangeAreRefused) {
    CCar* car = Pontoon(true);
    struct Case {
        int32_t number;
        size_t offset; // after the base record
        int32_t value;
    };
    // Base record: number, start flag, owner kind and index, movement flag = 14 bytes.
    const size_t base = 4 + 1 + 4 + 4 + 1;
    const Case cases[] = {{kActInstallPontoon, 0, 0}, {kActInstallPontoon, 0, 5}, {kActInstallPontoon, 4 + 12, 1},
                          {kActUseBridge, 12, 17},    {kActUseBridge, 12, -1},    {kActBelongToBridge, 28, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " at " + std::to_string(c.offset) + " = " + std::to_string(c.value));
        ActionArgs args;
        if (c.number == kActInstallPontoon)
            args = Install(*car);
        else if (c.number == kActUseBridge)
            args = ActionArgs().Handle(car->m_ppHandle).Int(0);
        else
            args = ActionArgs().Handle(car->m_ppHandle).Spot(place).Handle(nullptr).Int(4);
        std::unique_ptr<CAction> action(CreateAction(c.number, car->m_ppHandle, args));
        ASSERT_TRUE(action);
        action->m_iNumber = c.number;
        Platform::MemorySink sink;
        {
            Platform::BinaryWriter out(sink);
            ASSERT_TRUE(action->Save(out));
        }
        std::vector<uint8_t> bytes = sink.Data();
        {
            Platform::MemorySource src(bytes);
            Platform::BinaryReader in(src);
            // The number is taken off the stream before Load, which reads on from the field after
            // it.
            in.I32();
            std::unique_ptr<CAction> good(CreateEmptyAction(c.number, car->m_ppHandle));
            // The untouched record has to load, or the refusal below would prove nothing about the
            // changed field.
            EXPECT_TRUE(good->Load(in));
        }
        ASSERT_LE(base + c.offset + 4, bytes.size());
        // memcpy, because the field need not be aligned: base is 14, which is no multiple of 4.
        std::memcpy(&bytes[base + c.offset], &c.value, 4);
        Platform::MemorySource src(bytes);
        Platform::BinaryReader in(src);
        in.I32();
        std::unique_ptr<CAction> bad(CreateEmptyAction(c.number, car->m_ppHandle));
        EXPECT_FALSE(bad->Load(in));
    }
}

TEST_F(PontoonBridge, TheFactoryBuildsEveryBridgeNumber) {
    for (int32_t n : std::initializer_list<int32_t>{kActInstallPontoon, kActBelongToBridge, kActDeinstallPontoon,
                                                    kActUseBridge, kActTraverseBridge}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(HasActionClass(n));
        std::unique_ptr<CAction> empty(CreateEmptyAction(n, nullptr));
        EXPECT_NE(empty, nullptr);
    }
}

} // namespace

namespace {

// Taking the bridge in follows the pieces' links, so with the last one pointing to the first an
// unguarded walk would go round for good. The cleared bridge flag shows that the action came to
// its end.
TEST_F(PontoonBridge, AChainLinkedBackOnItselfStillEndsItsWalks) {
    CCar* car = Built(true);
    std::vector<CBaseObject*> chain = Chain(*car);
    ASSERT_EQ(chain.size(), 4u);
    auto* last = dynamic_cast<CAction_BelongToBridge*>(chain.back()->GetFrontAction());
    ASSERT_NE(last, nullptr);
    last->m_Next = chain.front()->m_ppHandle;
    ASSERT_TRUE(car->AddAction(0, kActDeinstallPontoon));
    EXPECT_GT(TickUntilIdle(car, 400), 0);
    EXPECT_EQ(car->m_bPontoon, 0);
}

} // namespace

namespace {
// A car's load ends with its skill set-up; the bridge's state decides what it gives.
TEST_F(PontoonBridge, TheSkillSetUpOfALoadedCarKeepsTheBridgesSkillsAsTheyWere) {
    CCar* car = Built(true);
    ASSERT_EQ(car->m_iSkillCount, 1);
    skillsAsked.clear();
    car->SetupSkills();
    EXPECT_EQ(car->m_iSkillCount, 1) << "only taking the bridge in";
    EXPECT_EQ(skillsAsked, std::vector<std::string>{"Skill_DeinstallPontoon"});

    CCar* crossing = MakeCar(crossingType, 1000, 1060, 4);
    crossing->SetupSkills();
    const int32_t skills = crossing->m_iSkillCount;
    ASSERT_TRUE(crossing->AddAction(0, kActUseBridge, Use(*car, *crossing)));
    Tick();
    ASSERT_EQ(car->GetActionNumber(), kActTraverseBridge);
    // After one tick the traverse action is queued but not started, and the skills go away only at
    // its start.
    crossing->SetupSkills();
    EXPECT_EQ(crossing->m_iSkillCount, skills) << "a crossing not yet started takes nothing";
    Tick();
    ASSERT_EQ(crossing->m_iSkillCount, 0);
    crossing->SetupSkills();
    EXPECT_EQ(crossing->m_iSkillCount, 0) << "carried across: none";
    EXPECT_GT(TickUntilIdle(car), 100);
    EXPECT_EQ(crossing->m_iSkillCount, skills);
    car->AddAction(0, kActDeinstallPontoon);
    EXPECT_GT(TickUntilIdle(car), 0);
    EXPECT_GT(car->m_iSkillCount, 1) << "the whole list once the bridge is in";
}
} // namespace
