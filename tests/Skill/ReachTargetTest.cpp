/*
 * Checks the CSkill helpers that bring a unit to its target, along with smaller ones for headings,
 * terrain and leaving a state. They are called directly on handles, without a skill's Apply, and
 * the unit's queue is compared afterwards. The approach helpers queue the way and pass the same
 * stand points on to the work action, while QueueLeaveState puts its action in front of what is
 * waiting. ReachTarget also depends on the current mission, which can change the route.
 */
#include "Mission/Mission07.h"
#include "Mission/Mission13.h"
#include "Skill/SkillFixture.h"

namespace kv2test {
namespace {

constexpr int32_t kGo = 143, kTurn = 147, kGoNearest = 145, kEnterCar = 5, kEnterHouse = 41, kLeaveHouse = 42,
                  kChangeExit = 45, kStandUp = 28, kHeliTakeOff = 36, kMastOff = 89;

using ReachTarget = SkillTest;

// Puts the person inside the house at a door.
void Inside(CPerson* person, CHouse* house, int32_t door) {
    // Being inside takes all of these fields together: the house as a handle with its matching id,
    // the door, and layer 2. They are written directly, so the queue is not touched.
    person->m_hHouse = house->m_ppHandle;
    person->m_iHouseId = house->m_iId;
    person->m_iDoor = door;
    person->m_iLayer = 2;
}

TEST_F(ReachTarget, WalksIntoOutOfAndThroughHouses) {
    CHouse* home = House(2000, 2000);
    CHouse* other = House(3000, 2000);
    // The houses are compared first and the doors after them. A leg is a go, a turn and the action
    // at the door, so a change to another house takes two legs, a change of door within one house
    // takes one, and two persons outside need none.
    struct Case {
        const char* what;
        CHouse* unitHouse; // null: outside
        int32_t unitDoor;
        CHouse* targetHouse;
        int32_t targetDoor;
        std::vector<int32_t> queue;
    } cases[] = {
        {"same house and door", home, 1, home, 1, {}},
        {"same house, other door", home, 0, home, 1, {kGo, kTurn, kChangeExit}},
        {"other house", home, 0, other, 0, {kGo, kTurn, kLeaveHouse, kGo, kTurn, kEnterHouse}},
        {"into a house", nullptr, 0, other, 0, {kGo, kTurn, kEnterHouse}},
        {"both outside", nullptr, 0, nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New persons for every row start outdoors with an empty queue, which the rows with a null
        // house rely on.
        CPerson* unit = Make("Firefighter", kRolePlayer, 1000, 1000);
        CPerson* target = Make("Civil - Man1", kRoleCivilian, 1200, 1000);
        if (c.unitHouse)
            Inside(unit, c.unitHouse, c.unitDoor);
        if (c.targetHouse)
            Inside(target, c.targetHouse, c.targetDoor);
        CSkill::ReachTarget(target->m_ppHandle, unit->m_ppHandle);
        EXPECT_EQ(Numbers(unit), c.queue);
    }
}

TEST_F(ReachTarget, MissionRoutingsRunWhileTheirMissionIsCurrent) {
    CHouse* home = House(2000, 2000);
    CHouse* other = House(3000, 2000);
    CPerson* unit = Make("Firefighter", kRolePlayer, 1000, 1000);
    CPerson* target = Make("Civil - Man1", kRoleCivilian, 1200, 1000);

    // Mission 7 records no bridge before its start: nobody is on one, nothing is routed.
    Current<CMission07>();
    CSkill::ReachTarget(target->m_ppHandle, unit->m_ppHandle);
    EXPECT_TRUE(Numbers(unit).empty()) << "both outside";

    // Mission 13's routing takes the place of the way out: a house that is no room, and a
    // room other than the inner rooms 11 and 17, is left as anywhere else; the way into the
    // target's house follows.
    struct Case {
        const char* what;
        bool homeIsRoom;
        std::vector<int32_t> queue;
    } cases[] = {
        {"no room", false, {kGo, kTurn, kLeaveHouse, kGo, kTurn, kEnterHouse, kGo, kTurn, kChangeExit}},
        {"room 1", true, {kGo, kTurn, kLeaveHouse, kGo, kTurn, kEnterHouse, kGo, kTurn, kChangeExit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each row, so the room recorded in one row is not carried into another.
        CMission13& m13 = Current<CMission13>();
        if (c.homeIsRoom) {
            m13.m_iRoomCount = 1;
            m13.m_aRooms[0].hHouse = {home->m_ppHandle, home->m_iId};
        }
        // The same two persons serve both rows, so the queue has to be emptied and their places in
        // the houses set again.
        unit->ClearActions();
        Inside(unit, home, 0);
        Inside(target, other, 1);
        CSkill::ReachTarget(target->m_ppHandle, unit->m_ppHandle);
        EXPECT_EQ(Numbers(unit), c.queue);
    }
}

TEST_F(ReachTarget, ADoorApproachChoosesBetweenTwoSetsAndMovesStraightToOne) {
    struct Case {
        const char* what;
        int32_t sideA, sideB; // -1 absent
        std::vector<int32_t> queue;
    } cases[] = {
        {"two sets", 0, 1, {kGoNearest, kEnterCar}},
        {"one set", 0, -1, {kGo, kTurn, kEnterCar}},
        {"second set only", -1, 2, {kGo, kTurn, kEnterCar}},
        {"none", -1, -1, {}},
        {"side kind out of range counts as absent", 7, 3, {kGo, kTurn, kEnterCar}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCarType* type = CarType(std::string("LF") + c.what, 3);
        // -1 adds no door at all. The 7 of the last row does add one, so there the door exists and
        // its side kind alone makes it count as absent.
        if (c.sideA >= 0)
            Door(type, 1, 30, 0, c.sideA);
        if (c.sideB >= 0)
            Door(type, 2, -30, 0, c.sideB);
        CCar* car = Car(type, 2, 1500, 1500, 4);
        CPerson* unit = Make("Firefighter", kRolePlayer, 1000, 1000);
        // The return value has to agree with the queue: true when an approach and the work action
        // were queued, false when neither set has a usable door and the queue stays empty.
        EXPECT_EQ(CSkill::QueueDoorApproach(car->m_ppHandle, unit->m_ppHandle, 1, 2, kEnterCar), !c.queue.empty());
        const std::vector<SOrder> orders = Orders(unit);
        ASSERT_EQ(Numbers(unit), c.queue);
        if (orders.empty())
            continue;
        const SOrder& work = orders.back();
        const size_t count = c.queue.size() == 2 ? 2 : 1;
        // The work action holds the vehicle's handle, its x and y, the number of points and then x
        // and y of each, without a heading. One point gives 6 values and two give 8.
        ASSERT_EQ(work.values.size(), 4 + 2 * count);
        EXPECT_EQ(work.handles[0], car->m_ppHandle);
        EXPECT_EQ(work.values[1], 1500);
        EXPECT_EQ(work.values[2], 1500);
        EXPECT_EQ(work.values[3], static_cast<double>(count));
        if (count == 2) {
            // Vehicle direction 4: side kind 0 faces 8, side kind 1 faces 0.
            EXPECT_EQ(orders[0].values[0], 2);
            // The approach lists the count and then x, y and heading for each point. The two
            // headings are therefore at places 3 and 6, and the flags follow at 1 + 2 * 3 = 7.
            EXPECT_EQ(orders[0].values[3], 8);
            EXPECT_EQ(orders[0].values[6], 0);
            EXPECT_EQ(orders[0].values[7], 0) << "flags";
            EXPECT_EQ(work.values[4], orders[0].values[1]) << "the work action gets the same points";
        }
    }
}

TEST_F(ReachTarget, SpotHeadingPointsFromAToB) {
    // Headings count clockwise from up, 16 to the circle, with y growing downwards. A quarter turn
    // is 4, so right, down and left are 4, 8 and 12.
    struct Case {
        SSkillPoint a, b;
        int32_t heading;
    } cases[] = {
        {{100, 100}, {100, 0}, 0},   // up; equal x gives 360 minus the angle
        {{100, 100}, {200, 100}, 4}, // right
        {{100, 100}, {100, 200}, 8}, // down
        {{100, 100}, {0, 100}, 12},  // left
    };
    for (const Case& c : cases) {
        CSpot spot;
        spot.m_aiPoints[0][0] = c.a.x, spot.m_aiPoints[0][1] = c.a.y;
        spot.m_aiPoints[1][0] = c.b.x, spot.m_aiPoints[1][1] = c.b.y;
        SCOPED_TRACE(c.heading);
        EXPECT_EQ(CSkill::GetSpotHeading(spot), c.heading);
    }
}

TEST_F(ReachTarget, SidePointsGoToTheNearestAndFeedTheWorkAction) {
    CObject* tree = Thing("Tree", 1500, 1500);
    CPerson* unit = Make("Firefighter", kRolePlayer, 1000, 1000);
    const SSidePair pairs[] = {{6, 14}, {14, 6}, {10, 2}, {2, 10}};
    const std::vector<SStandPoint> points = CSkill::QueueSidePoints(tree->m_ppHandle, unit->m_ppHandle, pairs);
    ASSERT_EQ(points.size(), 4u);
    const std::vector<SOrder> orders = Orders(unit);
    ASSERT_EQ(Numbers(unit), std::vector<int32_t>{kGoNearest});
    EXPECT_EQ(orders[0].values[0], 4);
    EXPECT_EQ(orders[0].values[3], 14);
    // Three values a point after the count put the heading of the fourth point at 1 + 3 * 3 + 2 =
    // 12, with the flags right behind it.
    EXPECT_EQ(orders[0].values[12], 10);
    EXPECT_EQ(orders[0].values[13], 0) << "flags";
    EXPECT_GT(points[0].x, 1500) << "direction 6 lies to the right";
    ActionArgs work;
    CSkill::AppendStandPoints(work, points);
    // Four points of three values each. The count is not among them, so a work action that needs
    // it has to add it itself.
    EXPECT_EQ(work.Size(), 12u);
}

TEST_F(ReachTarget, TerrainAdmitsTheClassesZeroToEightWithAValueAboveZero) {
    auto terrain = MakeTerrain("mud", 0);
    // The two ends of the range get a value, 8 with the smallest that still admits. Class 1 is
    // within the range but has 0, so being in range is not enough.
    terrain->m_aiPassage[0] = 50;
    terrain->m_aiPassage[8] = 1;
    CPerson* unit = Make("Firefighter", kRolePlayer, 1000, 1000);
    struct Case {
        int32_t passClass;
        bool admitted;
    } cases[] = {{-1, false}, {0, true}, {1, false}, {8, true}, {9, false}};
    CPersonType* type = unit->GetPersonType();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passClass);
        type->m_iPassClass = c.passClass;
        EXPECT_EQ(CSkill::AdmitsTerrainClass(terrain.get(), unit), c.admitted);
    }
    // The last row left the class at 9, outside the range, so the type is given one within it
    // again.
    type->m_iPassClass = 7;
}

TEST_F(ReachTarget, LeavingAStatePushesItsActionInFront) {
    // A kneeling person gets up from the frame it has reached.
    CPerson* kneeling = Make("Firefighter", kRolePlayer, 1000, 1000);
    CPersonType* type = kneeling->GetPersonType();
    auto godown = std::make_unique<CAnimation>();
    auto goup = std::make_unique<CAnimation>();
    for (auto& g : *godown)
        g = new CBankSprite(6);
    type->m_pGoDown = godown.get();
    type->m_pGoUp = goup.get();
    kneeling->SetAnimation(type->m_pGoDown);
    kneeling->m_iFrame = 2;
    // A go is already waiting, so the order shows that standing up is put before it; behind it,
    // the person would set off while still kneeling.
    kneeling->AddAction(4, kGo,
                        ActionArgs()
                            .Double(0)
                            .Double(0)
                            .Int(-1)
                            .Int(0)
                            .Int(0)
                            .Double(0)
                            .Double(0)
                            .Int(0)
                            .Handle(nullptr)
                            .Double(0)
                            .Double(0)
                            .Int(0));
    CSkill::QueueLeaveState(kneeling->m_ppHandle);
    std::vector<SOrder> orders = Orders(kneeling);
    ASSERT_EQ(Numbers(kneeling), (std::vector<int32_t>{kStandUp, kGo}));
    // Going down has 6 frames and frame 2 was reached, so getting up begins at frame 4 and skips
    // the part that was never gone down.
    EXPECT_EQ(orders[0].values[0], 6 - 2);

    kneeling->ClearActions();
    kneeling->SetAnimation(type->m_pUse);
    CSkill::QueueLeaveState(kneeling->m_ppHandle);
    orders = Orders(kneeling);
    ASSERT_EQ(Numbers(kneeling), std::vector<int32_t>{kStandUp});
    // In this animation there is no frame of going down to count from, so getting up begins at 0.
    EXPECT_EQ(orders[0].values[0], 0);
    kneeling->ClearActions();
    // The animation is the same as before, so it is the argument 0 that keeps the queue empty.
    CSkill::QueueLeaveState(kneeling->m_ppHandle, 0);
    EXPECT_TRUE(Numbers(kneeling).empty()) << "nothing asked";

    // A helicopter in the air or on the ground takes off; a lit mast switches off.
    CCar* heli = Car(CarType("F304", 32), 2, 2000, 2000);
    heli->m_iHeight = 10;
    CSkill::QueueLeaveState(heli->m_ppHandle);
    EXPECT_EQ(Numbers(heli), std::vector<int32_t>{kHeliTakeOff});
    CCarType* landedType = CarType("f203", 25);
    auto landed = std::make_unique<CAnimation>();
    landedType->m_pLanded = landed.get();
    CCar* onGround = Car(landedType, 2, 2200, 2000);
    // No height is set for this one. It counts as landed because its current animation is the very
    // object that its type holds in m_pLanded.
    onGround->m_pActAnim = landed.get();
    CSkill::QueueLeaveState(onGround->m_ppHandle);
    EXPECT_EQ(Numbers(onGround), std::vector<int32_t>{kHeliTakeOff}) << "landed, any case of the name";
    onGround->m_pActAnim = nullptr;
    CCar* injured = Car(CarType("F203WithInjured", 26), 2, 2500, 2000);
    injured->m_iHeight = 10;
    CSkill::QueueLeaveState(injured->m_ppHandle, CSkill::kLeaveTakeOffNoInjured);
    EXPECT_TRUE(Numbers(injured).empty()) << "the return home tests F203 and F304 only";
    CCar* mast = Car(CarType("F120Light", 30), 2, 3000, 2000);
    CSkill::QueueLeaveState(mast->m_ppHandle);
    EXPECT_EQ(Numbers(mast), std::vector<int32_t>{kMastOff});
    // The two animations belong to this test, while the type holds bare pointers to them, so the
    // pointers are taken back before the animations go. The sprites were made with new and are
    // handed to FreeAnimation.
    type->m_pGoDown = nullptr;
    type->m_pGoUp = nullptr;
    FreeAnimation(*godown);
}

} // namespace
} // namespace kv2test
