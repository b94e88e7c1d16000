/*
 * Tests the world grid together with the parts it is built on: the node pool, the per-cell object
 * lists and the slot table that gives out handles. The list tests pass a handle and a pool by
 * hand, while the grid tests enter objects through Register, Move and Unregister and then walk the
 * cells' node chains to count what is there. Boxes are written as first column, first row, last
 * column, last row, with both ends included. Each test builds its own objects, so the order of the
 * tests does not matter.
 */
#include "World/Environment/WorldGrid.h"
#include "World/Environment/ObjectTable.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Handles are only compared here, never followed.
struct FakeSlots {
    // The slots stay null. A handle is the address of a slot, so h[0] and h[1] differ although
    // both point to a null object.
    CBaseObject* slots[4] = {};
    CBaseObject** operator[](int i) { return &slots[i]; }
};

// Counts nodes, not cells, so an object entered twice in one cell counts as 2. The bounds go to
// Cell as they are, so callers keep them within the grid.
int CountInBox(CWorldGrid& grid, CBaseObject** h, int c0, int r0, int c1, int r1) {
    int n = 0;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            for (SObjectNode* node = grid.Cell(c, r).pNext; node; node = node->pNext)
                n += node->ppHandle == h;
    return n;
}

} // namespace

TEST(NodePool, ReusesGivenNodesAndFreesThemAll) {
    CNodePool pool;
    SObjectNode* a = pool.Take();
    pool.Give(a);
    EXPECT_EQ(pool.GetFreeCount(), 1);
    // The pool must hand out the node it was given back before it makes a new one.
    EXPECT_EQ(pool.Take(), a);
    EXPECT_EQ(pool.GetFreeCount(), 0);
    pool.Give(a);
    pool.FreeAll();
    EXPECT_EQ(pool.GetFreeCount(), 0);
}

TEST(ObjectList, RemoveTakesTheFirstMatchOnly) {
    FakeSlots h;
    CNodePool pool;
    CObjectSet list;
    ListPushFront(list, h[0], pool);
    ListPushFront(list, h[1], pool);
    // The list now holds h[0], h[1], h[0], so removing h[0] once must leave 2 nodes, one of them
    // still h[0].
    ListPushFront(list, h[0], pool);
    EXPECT_EQ(ListCount(list), 3);
    EXPECT_TRUE(ListRemove(list, h[0], pool));
    EXPECT_EQ(ListCount(list), 2);
    EXPECT_TRUE(ListContains(list, h[0]));
    EXPECT_FALSE(ListRemove(list, h[2], pool));
    ListRelease(list, pool);
    EXPECT_EQ(list.pNext, nullptr);
    // One node came back from the successful removal and two from the release: 1 + 2 = 3.
    EXPECT_EQ(pool.GetFreeCount(), 3);
}

TEST(ObjectTable, ReusesTheLowestSlotAndKeepsTheHighWater) {
    struct Thing {};
    Thing things[6];
    CObjectTable<Thing> table(5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table.Insert(&things[i]), i);
    EXPECT_EQ(table.Insert(&things[5]), -1) << "a full table refuses";
    EXPECT_EQ(table.GetLiveCount(), 5);
    table.Remove(3);
    table.Remove(1);
    // Removing an empty slot again must not lower the live count twice: 5 - 2 = 3.
    table.Remove(1);
    EXPECT_EQ(table.GetLiveCount(), 3);
    EXPECT_EQ(table.GetHighWater(), 5);
    // Slot 3 was freed first, but the lower slot 1 is taken first.
    EXPECT_EQ(table.Insert(&things[5]), 1);
    EXPECT_EQ(table.Insert(&things[1]), 3);
    EXPECT_EQ(table.GetHighWater(), 5);
    EXPECT_EQ(table.IndexOf(table.Slot(4)), 4);
    // A pointer outside the table's own slots has no index.
    Thing* outside = nullptr;
    EXPECT_EQ(table.IndexOf(&outside), -1);
    table.Reset();
    EXPECT_EQ(table.GetLiveCount(), 0);
    EXPECT_EQ(table.GetHighWater(), 0);
}

TEST(ObjectTable, SlotsLeftEmptyByALoadOrAKeptResetAreTakenLowestFirst) {
    struct Thing {};
    Thing things[8];
    CObjectTable<Thing> table(8);
    // A loaded table: five slots, two put back in place.
    ASSERT_TRUE(table.SetHighWater(5));
    ASSERT_TRUE(table.PlaceAt(1, &things[0]));
    ASSERT_TRUE(table.PlaceAt(3, &things[1]));
    // Slots 0, 2 and 4 are the gaps below the high water of 5. Slot 5 is taken only once these are
    // filled.
    for (int expected : {0, 2, 4, 5})
        EXPECT_EQ(table.Insert(&things[2]), expected);
    table.Remove(4);
    table.Remove(0);
    EXPECT_EQ(table.Insert(&things[3]), 0);
    EXPECT_EQ(table.Insert(&things[3]), 4);
    // A reset that keeps slot 3 leaves 0 to 2 to be taken first.
    table.ResetExcept(table.Slot(3));
    // The high water drops to one past the kept slot: 3 + 1 = 4.
    EXPECT_EQ(table.GetHighWater(), 4);
    for (int expected : {0, 1, 2, 4})
        EXPECT_EQ(table.Insert(&things[4]), expected);
}

TEST(WorldGrid, StartsWithoutTilesAndObjects) {
    auto grid = std::make_unique<CWorldGrid>();
    EXPECT_EQ(grid->Tile(0, 0), -1);
    // Column 299 and row 599 are the last ones of the grid.
    EXPECT_EQ(grid->Tile(299, 599), -1);
    EXPECT_EQ(grid->Bits(150, 300), 0);
    EXPECT_EQ(grid->Cell(299, 599).pNext, nullptr);
}

TEST(WorldGrid, MoveBetweenOverlappingBoxesLeavesOneEntryPerCell) {
    struct Case {
        SGridRange from, to;
    };
    const Case cases[] = {
        {{2, 2, 4, 6}, {3, 4, 6, 8}},     // overlapping corner
        {{2, 2, 4, 6}, {2, 2, 4, 6}},     // same box
        {{2, 2, 8, 8}, {4, 4, 5, 5}},     // shrinking inside
        {{4, 4, 5, 5}, {2, 2, 8, 8}},     // growing around
        {{0, 0, 1, 1}, {20, 20, 21, 22}}, // apart
    };
    FakeSlots h;
    for (const Case& c : cases) {
        auto grid = std::make_unique<CWorldGrid>();
        // This second object shows that Move and Unregister touch only the handle they are given.
        grid->Register(h[1], {0, 0, 30, 30}); // another object everywhere
        grid->Register(h[0], c.from);
        // Move takes the new box first and the old one second.
        grid->Move(h[0], c.to, c.from);
        for (int r = 0; r <= 30; ++r)
            for (int col = 0; col <= 30; ++col) {
                SCOPED_TRACE(testing::Message() << "cell " << col << "," << r);
                // In the first case columns 3 to 4 and rows 4 to 6 lie in both boxes. Those 6
                // cells must hold one entry, neither two nor none.
                int want = CWorldGrid::Contains(c.to, col, r) ? 1 : 0;
                ASSERT_EQ(CountInBox(*grid, h[0], col, r, col, r), want);
                ASSERT_EQ(CountInBox(*grid, h[1], col, r, col, r), 1);
            }
        grid->Unregister(h[0], c.to);
        EXPECT_EQ(CountInBox(*grid, h[0], 0, 0, 30, 30), 0);
    }
}

// Walks skip the cells marked empty: the mark must follow every change of a list.
TEST(WorldGrid, TheCellsMarkedOccupiedAreTheCellsThatHoldObjects) {
    FakeSlots h;
    auto grid = std::make_unique<CWorldGrid>();
    // A failed ASSERT inside the lambda leaves only the lambda, so the later steps still run.
    auto expectMarksAgree = [&](const char* step) {
        SCOPED_TRACE(step);
        for (int c = 0; c <= 70; ++c)
            for (int r = 0; r <= 70; ++r)
                ASSERT_EQ(grid->IsOccupied(c, r), grid->Cell(c, r).pNext != nullptr) << "cell " << c << "," << r;
    };
    grid->Register(h[0], {2, 2, 9, 9});
    grid->Register(h[1], {6, 6, 12, 12});
    expectMarksAgree("registered");
    grid->Move(h[0], {5, 60, 8, 66}, {2, 2, 9, 9});
    expectMarksAgree("moved across a word of cells");
    grid->Unregister(h[1], {6, 6, 12, 12});
    // The cells are already empty here, so the second call must leave both lists and marks as they
    // are.
    grid->Unregister(h[1], {6, 6, 12, 12});
    expectMarksAgree("unregistered twice");
    grid->PushToCell(70, 70, h[2]);
    expectMarksAgree("pushed");
    grid->ReleaseCells();
    expectMarksAgree("released");
}

TEST(WorldGrid, BoxesOutsideTheGridAreClamped) {
    FakeSlots h;
    auto grid = std::make_unique<CWorldGrid>();
    grid->Register(h[0], {-3, -3, 1, 1});
    // Columns and rows -3 to 1 are cut to 0 to 1, which makes 2 x 2 = 4 cells.
    EXPECT_EQ(CountInBox(*grid, h[0], 0, 0, 299, 599), 4);
    grid->Move(h[0], {298, 598, 400, 700}, {-3, -3, 1, 1});
    EXPECT_EQ(CountInBox(*grid, h[0], 0, 0, 299, 599), 4);
    EXPECT_EQ(CountInBox(*grid, h[0], 298, 598, 299, 599), 4);
    EXPECT_TRUE(grid->HoldsOther(h[1], {299, 599, 299, 599}));
    // The box holds only h[0] itself, which does not count as another object.
    EXPECT_FALSE(grid->HoldsOther(h[0], {297, 597, 299, 599}));
    // The last column and row lie before the first, so the box has no cells.
    EXPECT_FALSE(grid->HoldsOther(h[1], {5, 5, 4, 4}));
}

TEST(WorldGrid, ReleasingTheCellsKeepsTheNodesPooled) {
    FakeSlots h;
    auto grid = std::make_unique<CWorldGrid>();
    grid->Register(h[0], {0, 0, 3, 3});
    grid->ReleaseCells();
    // The 4 x 4 box used 16 nodes, and the next box of the same size takes all of them back out of
    // the pool.
    EXPECT_EQ(grid->Pool().GetFreeCount(), 16);
    grid->Register(h[1], {5, 5, 8, 8});
    EXPECT_EQ(grid->Pool().GetFreeCount(), 0);
}
