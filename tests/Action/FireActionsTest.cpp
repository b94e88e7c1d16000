// Water jets, the hand extinguisher, hoses at a hydrant and the arsonist, ticked as the
// world does, with burning houses that take in the heat every tick.
#include "Action/FireFixture.h"

#include "Action/Actions/FireActions.h"
#include "Action/Actions/UnitPose.h"
#include "Units/Fire.h"
#include "Units/UnitKinds.h"
#include "Units/WaterStream.h"
#include "World/Material.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using kv2test::FireTest;
using unitpose::TypeNameIs;

// Each kind of target is checked in one loop. Expected points are written as offsets, so the same
// table works wherever the targets are placed. The targets stand far apart, and each hoseman is
// deleted after its case.
TEST_F(FireTest, TheAimPointsAndTheJetHeightFollowTheKindOfTarget) {
    CHouse* flames = FireHouse(400, 400);
    CFlameRecord a, b;
    // The odd sizes show that the centres are rounded down to whole numbers. The first flame gives
    // 10 + 30 / 2 = 25 and -20 + 11 / 2 = -15, the second -7 + 5 / 2 = -5 and 3 + 4 / 2 = 5.
    a.m_sX = 10, a.m_sY = -20, a.m_iWidth = 30, a.m_iHeight = 11;
    b.m_sX = -7, b.m_sY = 3, b.m_iWidth = 5, b.m_iHeight = 4;
    flames->GetHouseType()->m_aFlames[0] = {a, b};
    flames->GetHouseType()->m_aFlames[1] = {a};
    // An eighth of the picture width 81 is 10 in whole numbers, which gives the offsets of 10 to
    // either side.
    CHouse* plain = FireHouse(400, 1400, 81, 50);
    CObjectType* smokeType = Object("smoulder", "misc");
    CObject* smoulder = MakeObject(smokeType, 1400, 400);
    smoulder->m_pEmitter = std::make_unique<CEmitter>();
    // The emitter spans 40 by 24, so its centre is (20, 12) and a quarter of its size is 10 by 6.
    // The corners therefore run from 15 to 25 across and from 9 to 15 down.
    smoulder->m_pEmitter->m_fMinX = 0, smoulder->m_pEmitter->m_fMaxX = 40;
    smoulder->m_pEmitter->m_fMinY = 0, smoulder->m_pEmitter->m_fMaxY = 24;
    CCarType* carType = Car("Civil Car");
    // Every stand sprite gets the same height, so the direction of the car does not matter. Half
    // of 31 in whole numbers is the expected jet height of 15.
    for (CBankSprite* g : *carType->m_pStand)
        g->m_pFrames[0].iHeight = 31;
    CCar* car = MakeCar(carType, 1400, 1400, 0);
    CPerson* walker = Person(FindPersonTypeNamed("Firefighter"), 2000, 2000);

    struct Case {
        const char* name;
        CBaseObject* target;
        std::vector<std::pair<int, int>> points; // relative to the target's draw origin (houses, objects) or position
        int height;
    };
    const Case cases[] = {
        {"a house: the centres of its first two flame lists", flames, {{25, -15}, {-5, 5}, {25, -15}}, 20},
        {"a house without flames: its position and an eighth of its width either side",
         plain,
         {{0, 0}, {10, 0}, {-10, 0}},
         20},
        {"an object without flames: a box of a quarter of its emitter's size around its centre",
         smoulder,
         {{15, 9}, {25, 9}, {25, 15}, {15, 15}},
         20},
        {"a car: its position and four corners, the jet at half its height",
         car,
         {{0, 0}, {-10, -10}, {10, -10}, {-10, 10}, {-10, 10}},
         15},
        {"a person: the same five points at 20", walker, {{0, 0}, {-10, -10}, {10, -10}, {-10, 10}, {-10, 10}}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hoseman stands 100 to the side of the target. Mode 1 asks for cooling, which also
        // runs on targets that do not burn, such as the car and the person here.
        CPerson* f = Hoseman(IntX(*c.target) + 100, IntY(*c.target));
        ASSERT_TRUE(f->AddAction(0, kActExtinguish, Spray(*c.target, 1)));
        Step();
        CAction_Extinguish* jet = Jet(f);
        ASSERT_NE(jet, nullptr);
        // Only the house with flame lists and the object with an emitter are measured from their
        // draw origin. The house without flames is measured from its position, so testing the kind
        // alone would not be enough.
        const bool drawn = c.target->m_iKind == kKindHouse && c.target == flames;
        const bool boxed = c.target == smoulder;
        const int ox = drawn || boxed ? TruncToInt(c.target->m_fDrawX) : IntX(*c.target);
        const int oy = drawn || boxed ? TruncToInt(c.target->m_fDrawY) : IntY(*c.target);
        // This has to stop the test on a mismatch, because the loop below reads as many points as
        // the table lists.
        ASSERT_EQ(jet->m_iPointCount, static_cast<int>(c.points.size()));
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(jet->m_aPoints[i].x, ox + c.points[i].first) << i;
            EXPECT_EQ(jet->m_aPoints[i].y, oy + c.points[i].second) << i;
        }
        EXPECT_EQ(jet->m_iTargetHeight, c.height);
        // Without this the hoseman would go on spraying during the steps of the later cases.
        m_pWorld->DeletePerson(f->m_ppHandle, false);
    }
}

// The amount for a house shrinks as its picture grows: U x 100 / (w + h). With a picture of 300 x
// 200, U = 200 gives 20000 / 500 = 40. Targets other than houses take U unchanged, as the person
// shows.
TEST_F(FireTest, WaterAmountAndLaunchAngle) {
    CHouse* house = FireHouse(400, 400, 300, 200);
    CHouse* bare = FireHouse(1400, 400);
    CPerson* person = Person(FindPersonTypeNamed("Firefighter"), 2000, 2000);
    EXPECT_EQ(CAction_Extinguish::WaterAmount(10, *house), 2) << "10 x 100 / 500";
    EXPECT_EQ(CAction_Extinguish::WaterAmount(200, *house), 40);
    EXPECT_EQ(CAction_Extinguish::WaterAmount(200, *bare), 200) << "no picture: U";
    // An empty picture makes the divisor zero, which is a different case from the missing picture
    // above, though both must give back U.
    house->m_pPicture = Picture(0, 0);
    EXPECT_EQ(CAction_Extinguish::WaterAmount(200, *house), 200) << "w + h = 0: U, no division";
    EXPECT_EQ(CAction_Extinguish::WaterAmount(10, *person), 10);

    struct Angle {
        int nozzle, target;
        float ground;
        int degrees;
    };
    // A nozzle level with its target or below it gives the flattest angle, 25. At a ground
    // distance of 100, a nozzle 100 higher gives 50 and one 180 higher gives 75. The last two
    // cases have no ground distance at all: 10 higher must give 75 and level must give 25.
    for (const Angle& a : {Angle{20, 20, 100, 25}, Angle{120, 20, 100, 50}, Angle{20, 60, 100, 25},
                           Angle{200, 20, 100, 75}, Angle{30, 20, 0, 75}, Angle{20, 20, 0, 25}})
        EXPECT_EQ(CAction_Extinguish::LaunchAngle(a.nozzle, a.target, a.ground), a.degrees)
            << a.nozzle << " " << a.target << " " << a.ground;
}

// Plain steps are used instead of FireStep, so the houses do not take in the heat between the
// readings and the differences show the water alone.
TEST_F(FireTest, TheJetCoolsItsTargetAndTheNeighboursShareByDistance) {
    CHouse* house = FireHouse(1000, 1000);
    CCar* engine = Engine(1000, 1200, 200, 300);
    CObjectType* crate = Object("crate", "misc", 2);
    // The three crates stand at distances 0, 100 and 200 from the house. They are not targets
    // themselves and get water only as its neighbours.
    CObject* near0 = MakeObject(crate, house->m_fPosX, house->m_fPosY);
    CObject* near100 = MakeObject(crate, house->m_fPosX + 100, house->m_fPosY);
    CObject* near200 = MakeObject(crate, house->m_fPosX + 200, house->m_fPosY);
    ASSERT_TRUE(engine->AddAction(0, kActExtinguish, Spray(*house)));
    Step();
    ASSERT_EQ(engine->GetActionNumber(), kActExtinguish);
    EXPECT_EQ(engine->m_pWaterJet, nullptr) << "the start builds the aim points only";
    // The readings are taken after the start tick, so exactly one update of water lies between
    // them and the checks below.
    const int32_t h0 = Heat(*house), a0 = Heat(*near0), a1 = Heat(*near100), a2 = Heat(*near200);
    Step();
    ASSERT_NE(engine->m_pWaterJet, nullptr) << "facing north already: water on the first update";
    EXPECT_EQ(Heat(*house) - h0, -200) << "a house without picture takes U";
    EXPECT_EQ(Heat(*near0) - a0, -200) << "d = 0";
    // Half way to the distance where nothing arrives, the share is 50 of 200 and not 100, so it
    // falls off faster than in a straight line.
    EXPECT_EQ(Heat(*near100) - a1, -50) << "d = 100: a quarter";
    EXPECT_EQ(Heat(*near200) - a2, 0) << "d = 200: nothing";
    // The height comes from the nozzle height of 30 that the fixture gives to the cannon.
    EXPECT_EQ(engine->m_pWaterJet->m_iStartHeight, 30);
    EXPECT_EQ(Jets(), 1);
}

// The engine has a cannon range of 100 and is placed 150 and then 151 from the edge of the house.
// The first distance keeps the action and the second ends it, so the limit is the range plus 50,
// measured from the footprint and not from the centre.
TEST_F(FireTest, AFireEngineBeyondItsCannonRangeStops) {
    // The house's footprint edge lies at x = 1030; the engine stands east of it.
    for (int beyond : {50, 51}) {
        SCOPED_TRACE(beyond);
        CHouse* house = FireHouse(1000, 1000);
        // Direction 12 faces the house to the west, so the engine does not have to turn and only
        // the distance decides.
        CCar* engine = Engine(static_cast<float>(1030 + 100 + beyond), 1000, 200, 100, 12);
        ASSERT_TRUE(engine->AddAction(0, kActExtinguish, Spray(*house)));
        Step(3);
        EXPECT_EQ(engine->GetActionCount(), beyond == 51 ? 0 : 1);
        // Both are removed because the next round builds its house on the same spot.
        m_pWorld->DeleteCar(engine->m_ppHandle, false);
        m_pWorld->DeleteHouse(house->m_ppHandle);
    }
}

// Mode 0 extinguishes and ends when nothing burns, while mode 1 cools without needing a fire. The
// test follows one hoseman through both modes and the switch between them, then repeats mode 0
// under the tutorial flag.
TEST_F(FireTest, ExtinguishingEndsWithTheFireCoolingTurnsIntoItAndTheTutorialSparesTheTarget) {
    // Extinguishing a house that does not burn ends at once; cooling it runs on.
    CHouse* cold = FireHouse(1000, 1000, 0, 0, false);
    CPerson* f = Hoseman(1000, 1100);
    ASSERT_TRUE(f->AddAction(0, kActExtinguish, Spray(*cold)));
    Step();
    EXPECT_EQ(f->GetActionCount(), 0);
    ASSERT_TRUE(f->AddAction(0, kActExtinguish, Spray(*cold, 1)));
    // FireStep also updates the houses, so the cooled house really takes in the negative heat for
    // 20 ticks before it is lit.
    FireStep(20);
    ASSERT_EQ(f->GetActionNumber(), kActExtinguish);
    EXPECT_EQ(Jet(f)->m_bCooling, 1);
    cold->Ignite(150);
    FireStep();
    EXPECT_EQ(Jet(f)->m_bCooling, 0) << "a cooled house that caught fire is extinguished";

    // While the tutorial runs the target keeps its heat, the neighbours still get their share
    // and a target that does not burn keeps the action running.
    mission->m_bTutorial = 1;
    // This house is 1000 away from the first one, where the other hoseman is still spraying, so
    // the first jet adds nothing to the readings here.
    CHouse* quiet = FireHouse(2000, 1000, 0, 0, false);
    // The crate stands on the same spot as the house. It is a neighbour at distance 0 and shows
    // that water still flows while the target itself keeps its heat.
    CObject* crate = MakeObject(Object("crate", "misc", 2), 2000, 1000);
    CPerson* g = Hoseman(2000, 1100);
    ASSERT_TRUE(g->AddAction(0, kActExtinguish, Spray(*quiet)));
    // The start and the first update are left out of the readings, so the ten steps that follow
    // are ten full ticks of water.
    Step(2);
    const int32_t h = Heat(*quiet), c = Heat(*crate);
    Step(10);
    EXPECT_EQ(g->GetActionNumber(), kActExtinguish);
    EXPECT_EQ(Heat(*quiet), h);
    EXPECT_EQ(Heat(*crate) - c, -100) << "10 ticks of the full share of W = 10 at d = 0";
}

// The target lies straight south and the owner faces north. That is half a turn, so both ways
// round are equally long and the test fixes which one is taken.
TEST_F(FireTest, AnOwnerFacingAwayTurnsEightSectorsBeforeWaterFlows) {
    CPerson* target = Person(FindPersonTypeNamed("Firefighter"), 1000, 1300);
    CPerson* f = Hoseman(1000, 1000, 0);
    ASSERT_TRUE(f->AddAction(0, kActExtinguish, Spray(*target, 1)));
    // The start tick does not turn the owner. Each of the next eight ticks turns it by one sector,
    // and the water comes on the tick after the last turn.
    Step();
    std::vector<int> turns;
    for (int i = 0; i < 8; ++i) {
        Step();
        turns.push_back(f->GetAimDirection());
        EXPECT_EQ(f->m_pWaterJet, nullptr) << "no water while turning";
    }
    EXPECT_EQ(turns, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})) << "a difference of 8 turns upward";
    Step();
    EXPECT_NE(f->m_pWaterJet, nullptr);
}

// The target is due north and the owner faces it already, so the sweep can be watched from the
// second tick without any turning. The jet has five aim points, but the index runs 0, 1, 2, 3 and
// then starts again at 0.
TEST_F(FireTest, TheJetSweepsThePointsButTheLastAndGoesBackToTheFirst) {
    CPerson* target = Person(FindPersonTypeNamed("Firefighter"), 1000, 900);
    CPerson* f = Hoseman(1000, 1000, 0);
    ASSERT_TRUE(f->AddAction(0, kActExtinguish, Spray(*target, 1)));
    Step(2);
    CAction_Extinguish* jet = Jet(f);
    ASSERT_NE(jet, nullptr);
    ASSERT_EQ(jet->m_iPointCount, 5);
    std::vector<int> order{0};
    int lastX = jet->m_iAimX, lastY = jet->m_iAimY;
    bool changed = false;
    // The longest leg, from (10, -10) to (-10, 10), is about 28 long and takes roughly 35 ticks at
    // 0.8 a tick. The 400 ticks leave ample room for the five index changes checked at the end.
    for (int i = 0; i < 400; ++i) {
        Step();
        // Within a leg the aim glides 0.8 a tick; it starts the next leg from its point.
        if (!changed)
            EXPECT_LE(std::abs(jet->m_iAimX - lastX) + std::abs(jet->m_iAimY - lastY), 2) << "0.8 a tick";
        // The flag is read on the next pass. It skips the distance check for the one tick after an
        // index change, when the aim may jump to the start of the new leg.
        changed = jet->m_iPointIndex != order.back();
        if (changed)
            order.push_back(jet->m_iPointIndex);
        lastX = jet->m_iAimX, lastY = jet->m_iAimY;
        // The water has to end at the aim of the same tick and must not lag one tick behind it.
        EXPECT_EQ(f->m_pWaterJet->m_iEndX, jet->m_iAimX);
    }
    ASSERT_GE(order.size(), 6u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 6), (std::vector<int>{0, 1, 2, 3, 0, 1}));
}

TEST_F(FireTest, AFireEngineAndAHosemanSaveHouseNextDoorWhileTheFireIsPutOut) {
    // The burning house hands heat to its neighbour 150 away; without water the neighbour
    // catches fire.
    auto run = [&](bool water, bool reload) {
        // The houses stand 150 apart, within the heat radius of 300 that the fixture gives the
        // material, so the fire can spread.
        CHouse* burning = FireHouse(1000, 1000);
        // The 10 x 10 picture raises the hoseman's 10 units to 10 x 100 / 20 = 50 a tick on this
        // house.
        CHouse* next = FireHouse(1150, 1000, 10, 10, false);
        CCar* engine = Engine(1000, 1200, 60, 300);
        CPerson* f = Hoseman(1150, 1100, 0);
        if (water) {
            EXPECT_TRUE(engine->AddAction(0, kActExtinguish, Spray(*burning)));
            EXPECT_TRUE(f->AddAction(0, kActExtinguish, Spray(*next, 1)));
        }
        int ticks = 0;
        bool reloaded = false;
        // The limit of 300 ends the dry run, where the fire never goes out. With water the loop
        // stops as soon as the burning house is out.
        for (; ticks < 300 && burning->m_iFireState != kFireNone; ++ticks) {
            FireStep();
            // The engine is reloaded after its third tick, while it is spraying. A fire put out
            // before that would skip this block, which the check of the reloaded flag after the
            // loop would report.
            if (reload && ticks == 2) {
                reloaded = true;
                EXPECT_TRUE(Reload(engine));
                EXPECT_EQ(engine->m_pWaterJet, nullptr) << "a restored action has no jet yet";
                EXPECT_EQ(Jets(), 1) << "the hoseman's only";
                FireStep();
                EXPECT_NE(engine->m_pWaterJet, nullptr) << "its next tick makes it";
                EXPECT_EQ(Jets(), 2);
                // The FireStep inside this block is a tick of its own and has to be counted, or
                // the runs with and without the reload could not be compared.
                ++ticks;
            }
        }
        EXPECT_EQ(reloaded, reload);
        // The neighbour is judged at the moment the loop ends, before the two extra ticks that let
        // the engine notice that the fire is out.
        const bool saved = next->m_iFireState == kFireNone;
        FireStep(2);
        EXPECT_EQ(engine->GetActionCount(), 0) << "the fire is out: the engine stops";
        EXPECT_EQ(engine->m_pWaterJet, nullptr);
        EXPECT_EQ(f->GetActionNumber(), water ? kActExtinguish : -1) << "cooling goes on";
        for (CBaseObject** h : {engine->m_ppHandle, f->m_ppHandle})
            (*h)->ClearActions();
        EXPECT_EQ(Jets(), 0) << "every jet went with its action";
        EXPECT_EQ(f->m_pWaterJet, nullptr);
        m_pWorld->DeleteCar(engine->m_ppHandle, false);
        m_pWorld->DeletePerson(f->m_ppHandle, false);
        m_pWorld->DeleteHouse(burning->m_ppHandle);
        m_pWorld->DeleteHouse(next->m_ppHandle);
        return std::make_pair(ticks, saved);
    };
    const auto dry = run(false, false);
    EXPECT_EQ(dry.first, 300) << "nobody puts the fire out";
    EXPECT_FALSE(dry.second) << "the house next door caught fire";
    const auto wet = run(true, false);
    EXPECT_LT(wet.first, 10);
    EXPECT_TRUE(wet.second);
    const auto restored = run(true, true);
    // Equal tick counts show that saving and loading costs the engine no tick of water.
    EXPECT_EQ(restored.first, wet.first) << "the restored engine sprays on its next tick";
    EXPECT_TRUE(restored.second);
}

// The count of jets in the world is watched while their owners disappear in two ways, neither of
// which clears the actions first. A jet left behind or given back twice would show up as a wrong
// count.
TEST_F(FireTest, AJetGoesOnceWhateverEndsIt) {
    CHouse* house = FireHouse(1000, 1000);
    CCar* engine = Engine(1000, 1200, 1, 300);
    CPerson* f = Hoseman(1100, 1100, 0);
    ASSERT_TRUE(engine->AddAction(0, kActExtinguish, Spray(*house)));
    ASSERT_TRUE(f->AddAction(0, kActExtinguish, Spray(*house)));
    // The hoseman stands diagonally to the house and has to turn before he sprays, so both jets
    // need some ticks to appear. Plain steps do not update the house, so its fire lasts the whole
    // time.
    Step(20);
    ASSERT_EQ(Jets(), 2);
    // The owner goes with its action at the front.
    m_pWorld->DeleteCar(engine->m_ppHandle, false);
    EXPECT_EQ(Jets(), 1);
    // The world is emptied while the hoseman sprays.
    m_pWorld->Clear(false);
    EXPECT_EQ(Jets(), 0);
}

// A real queue is saved once, and then single numbers in copies of it are overwritten. The offsets
// follow the saved layout, so a change to that layout needs a change here too.
TEST_F(FireTest, ASavedJetWithTooManyPointsOrAnIndexOutsideIsRefused) {
    CPerson* target = Person(FindPersonTypeNamed("Firefighter"), 1000, 900);
    CPerson* f = Hoseman(1000, 1000, 0);
    ASSERT_TRUE(f->AddAction(0, kActExtinguish, Spray(*target, 1)));
    Step(3);
    Platform::MemorySink sink;
    {
        Platform::BinaryWriter out(sink);
        ASSERT_TRUE(f->SaveActions(out));
    }
    // Queue count, base record (14), kind, index, id, five ints, byte, direction, progress.
    const size_t countAt = 4 + 14 + 12 + 20 + 1 + 4 + 4;
    auto load = [&](size_t at, int32_t value) {
        // Each call patches a fresh copy, so one bad value cannot carry over into the next check.
        std::vector<uint8_t> bytes = sink.Data();
        memcpy(&bytes[at], &value, 4);
        Platform::MemorySource src(bytes);
        Platform::BinaryReader in(src);
        CPerson* g = Hoseman(1000, 1000, 0);
        const bool ok = g->LoadActions(in) && in.Ok();
        m_pWorld->DeletePerson(g->m_ppHandle, false);
        return ok;
    };
    int32_t count = 0;
    memcpy(&count, &sink.Data()[countAt], 4);
    // Finding the known count of 5 at offset 59 proves that the offset is right before other
    // values are written there.
    ASSERT_EQ(count, 5);
    // The count takes 4 bytes and the five points take 8 bytes each, so the index lies at 59 + 4 +
    // 40 = 103.
    const size_t indexAt = countAt + 4 + 5 * 8;
    // Index 4 is the last of the five points and still loads. Index 5 equals the count and is the
    // first one refused.
    EXPECT_TRUE(load(indexAt, 4));
    EXPECT_FALSE(load(indexAt, 5));
    EXPECT_FALSE(load(indexAt, -1));
    EXPECT_FALSE(load(countAt, 65));
    EXPECT_FALSE(load(countAt, -1));
}

TEST_F(FireTest, TheHandExtinguisherCoolsFromAStandPointFacingItsDirection) {
    CObject* bin = MakeObject(Object("bin", "misc", 4), 1000, 1000);
    // The fire state is set directly, so the test decides when the bin burns and when the action
    // has to stop.
    bin->m_iFireState = kFireSmall;
    // After the 3 come three stand points, each with x, y and the direction that faces the bin
    // from there: (1000, 980) with 8, (980, 1000) with 4 and (1020, 1000) with 12.
    const auto order = ActionArgs()
                           .Handle(bin->m_ppHandle)
                           .Int(900)
                           .Int(900)
                           .Int(3)
                           .Int(1000)
                           .Int(980)
                           .Int(8)
                           .Int(980)
                           .Int(1000)
                           .Int(4)
                           .Int(1020)
                           .Int(1000)
                           .Int(12);
    // On the second point facing the first point's direction: passed over.
    CPerson* wrong = Person(FindPersonTypeNamed("Firefighter"), 1002, 978, 3);
    // The person is 2 off (1000, 980) on each axis but faces 3 instead of 8. No stand point fits
    // in both place and direction, so the action ends on its first tick.
    ASSERT_TRUE(wrong->AddAction(0, kActSmallExtinguish, order));
    Step();
    EXPECT_EQ(wrong->GetActionCount(), 0);

    // The second round saves and loads the action in the middle. The same loss of heat in both
    // rounds shows that the reload loses no tick.
    for (bool reload : {false, true}) {
        SCOPED_TRACE(reload);
        bin->m_iFireState = kFireSmall;
        // Being 4 off the stand point on each axis is still close enough when the direction is
        // right.
        CPerson* f = Person(FindPersonTypeNamed("Firefighter"), 1004, 976, 8);
        ASSERT_TRUE(f->AddAction(0, kActSmallExtinguish, order));
        const int32_t h0 = Heat(*bin);
        Step(5);
        EXPECT_EQ(f->m_pActAnim, f->GetPersonType()->m_pUse);
        if (reload)
            ASSERT_TRUE(Reload(f));
        // Together with the five steps before, this makes ten ticks. The first one only starts the
        // action, which leaves nine that cool.
        Step(5);
        EXPECT_EQ(Heat(*bin) - h0, -9) << "one a tick from the first update";
        bin->m_iFireState = kFireNone;
        Step();
        EXPECT_EQ(f->GetActionCount(), 0);
        EXPECT_EQ(f->m_pActAnim, f->GetPersonType()->m_pStand);
        m_pWorld->DeletePerson(f->m_ppHandle, false);
    }
}

// The hydrant carries the count in an action of its own, which appears with the first hose and
// ends with the last. The test follows the count through refusals, a broken plug, saving and
// dropping.
TEST_F(FireTest, HosesAtAHydrantAreCountedWhenTheyAreIn) {
    kv2test::ConsoleCapture console;
    CObject* hydrant = MakeObject(Object("hydrant", "misc", 3), 1000, 1000);
    auto carrier = [&](float x, int8_t dir, const char* type = "FirefighterCarryHose") {
        return Person(FindPersonTypeNamed(type), x, 1000, dir);
    };
    // The counter is looked up anew each time, because its action can end or be replaced by a
    // reload, and a stored pointer would then be stale.
    auto counter = [&] { return HoseCounterOf(hydrant); };
    const ActionArgs plug = ActionArgs().Handle(hydrant->m_ppHandle);

    // Refused: 31 away, facing 4.
    CPerson* far = carrier(1031, 6);
    CPerson* askew = carrier(1020, 4);
    ASSERT_TRUE(far->AddAction(0, kActPlugHose, plug));
    ASSERT_TRUE(askew->AddAction(0, kActPlugHose, plug));
    Step();
    EXPECT_EQ(far->GetActionCount() + askew->GetActionCount(), 0);
    EXPECT_NE(std::find(console.lines.begin(), console.lines.end(), "CAction_PlugHose cleared: out of range"),
              console.lines.end());
    EXPECT_NE(std::find(console.lines.begin(), console.lines.end(), "CAction_PlugHose cleared: wrong direction 4"),
              console.lines.end());

    // A plug broken off half-way counts nothing.
    CPerson* a = carrier(1020, 6);
    ASSERT_TRUE(a->AddAction(0, kActPlugHose, plug));
    Step(2);
    EXPECT_EQ(a->m_pActAnim, a->GetPersonType()->m_pUse);
    EXPECT_EQ(counter(), nullptr);
    // Moving the carrier 40 away during the animation breaks the range rule again, so the range is
    // checked on every update and not only at the start.
    a->SetPosition(1040, 1000, false, 0);
    Step();
    EXPECT_EQ(a->GetActionCount(), 0);
    EXPECT_EQ(counter(), nullptr);
    EXPECT_EQ(hydrant->GetActionCount(), 0);

    // Two hoses plugged in; the hydrant has more to do behind its count.
    a->SetPosition(1020, 1000, false, 0);
    ASSERT_TRUE(a->AddAction(0, kActPlugHose, plug));
    EXPECT_GT(StepUntilIdle(a), 1);
    EXPECT_TRUE(TypeNameIs(*a, "FirefighterHose"));
    // The hose remembers its hydrant, and this handle is empty again once the hose is dropped.
    EXPECT_EQ(a->m_hHoseStart, hydrant->m_ppHandle);
    ASSERT_NE(counter(), nullptr);
    EXPECT_EQ(counter()->m_iHoseCount, 1);
    // The wait is queued behind the count. It shows later that the hydrant moves on to its next
    // action when the last hose is gone.
    ASSERT_TRUE(hydrant->AddAction(4, kActWait, ActionArgs().Int(100000)));
    CPerson* b = carrier(980, 2, "Firefighter2CarryHose");
    ASSERT_TRUE(b->AddAction(0, kActPlugHose, plug));
    // Saved half-way: the plug has no target afterwards and is cancelled, counting nothing.
    Step();
    ASSERT_TRUE(Reload(b));
    Step();
    EXPECT_EQ(b->GetActionCount(), 0);
    EXPECT_EQ(counter()->m_iHoseCount, 1);
    // The same carrier plugs in a second time. The count goes from 1 to 2, so the cancelled
    // attempt left nothing behind.
    ASSERT_TRUE(b->AddAction(0, kActPlugHose, plug));
    EXPECT_GT(StepUntilIdle(b), 1);
    EXPECT_TRUE(TypeNameIs(*b, "Firefighter2Hose"));
    EXPECT_EQ(counter()->m_iHoseCount, 2);
    ASSERT_TRUE(Reload(hydrant));
    ASSERT_NE(counter(), nullptr);
    EXPECT_EQ(counter()->m_iHoseCount, 2) << "the count is saved";

    // Dropping: 2 -> 1, the hydrant's action goes on; 1 -> 0 ends it and the queue moves on.
    ASSERT_TRUE(a->AddAction(0, kActDropEquipment));
    Step(2);
    EXPECT_TRUE(TypeNameIs(*a, "FirefighterCarryHose"));
    EXPECT_EQ(a->m_hHoseStart, nullptr);
    EXPECT_EQ(counter()->m_iHoseCount, 1);
    ASSERT_TRUE(b->AddAction(0, kActDropEquipment));
    Step(2);
    EXPECT_EQ(counter(), nullptr);
    EXPECT_EQ(hydrant->GetActionNumber(), kActWait);
    EXPECT_TRUE(TypeNameIs(*b, "Firefighter2CarryHose"));
}

// One order is given to three kinds of target, and the heat added is compared: twice the
// material's energy for the car, nothing for the person, and 1000 + 1 + 100 = 1101 for the house.
TEST_F(FireTest, TheArsonistHeatsObjectsHousesAndCarsButNotPersons) {
    CCarType* carType = Car("Civil Car");
    // The car needs the fire material, since the expected heat is worked out from that material's
    // energy.
    carType->m_pMaterial = &material;
    CCar* car = MakeCar(carType, 1000, 1000, 0);
    CPerson* victim = Person(FindPersonTypeNamed("Firefighter"), 1400, 1000);
    CHouse* house = FireHouse(2000, 1000, 0, 0, false);
    struct Case {
        CBaseObject* target;
        int32_t heat;
    };
    for (const Case& c : {Case{car, 2 * material.m_iEnergy}, Case{victim, 0},
                          Case{house, material.m_iIgnitionHeat + material.m_iCooling + 100}}) {
        SCOPED_TRACE(c.target->m_iKind);
        // The arsonist stands 50 west of the target facing east, exactly on the only stand point
        // of the order below.
        CPerson* p = Person(FindPersonTypeNamed("Firefighter"), IntX(*c.target) - 50, IntY(*c.target), 4);
        const ActionArgs order = ActionArgs().Handle(c.target->m_ppHandle).Int(1).Int(IntX(*p)).Int(IntY(*p)).Int(4);
        ASSERT_TRUE(p->AddAction(0, kActMB2SetOnFire, order));
        // The heat is read before the first attempt, so the final check also proves that the
        // attempt dropped by the reload added nothing.
        const int32_t h0 = Heat(*c.target);
        ASSERT_TRUE(Reload(p));
        EXPECT_EQ(p->GetActionCount(), 0) << "never saved: -1 in the queue record";
        ASSERT_TRUE(p->AddAction(0, kActMB2SetOnFire, order));
        EXPECT_GT(StepUntilIdle(p), 2) << "USE to its last frame";
        EXPECT_EQ(Heat(*c.target) - h0, c.heat);
        EXPECT_EQ(p->m_pActAnim, p->GetPersonType()->m_pStand);
    }
}

TEST(FireEquipmentEffectActions, TheFactoryHasAClassForEveryNumber) {
    for (int32_t number : {kActExtinguish, kActSmallExtinguish, kActPlugHose, kActHoseConnected, kActMB2SetOnFire,
                           kActGetAxeFromCar, kActGetExtFromCar, kActGetChainsawFromCar, kActGetShearsFromCar,
                           kActGetRoadblockFromCar, kActGetFlashGrenadeFromCar, kActGetHoseFromCar, kActGetRopeFromCar,
                           kActDropEquipment, kActDragWeapon, kActDropWeapon, kActExplode, kActSmoke, kActBleed}) {
        SCOPED_TRACE(number);
        EXPECT_TRUE(HasActionClass(number));
        // The action is created without an owner and destroyed at the end of each round, so both
        // have to work with a null owner.
        std::unique_ptr<CAction> empty(CreateEmptyAction(number, nullptr));
        EXPECT_NE(empty, nullptr);
    }
}

// The Helper type has no USE animation whose end could be awaited, so the plug has to finish on
// its first update instead of waiting for ever.
TEST_F(FireTest, APlugWithoutAUseAnimationConnectsAndFinishes) {
    CObject* hydrant = MakeObject(Object("hydrant", "misc", 3), 1000, 1000);
    CPerson* helper = Person(PersonType("Helper"), 1020, 1000, 6);
    ASSERT_TRUE(helper->AddAction(0, kActPlugHose, ActionArgs().Handle(hydrant->m_ppHandle)));
    EXPECT_EQ(StepUntilIdle(helper), 2) << "the start, then one update";
    ASSERT_NE(HoseCounterOf(hydrant), nullptr);
    EXPECT_EQ(HoseCounterOf(hydrant)->m_iHoseCount, 1);
    EXPECT_EQ(helper->m_hHoseStart, hydrant->m_ppHandle);
}
