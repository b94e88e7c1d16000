// The overview screen's savegame block: the round trip, and damaged or hostile blocks.
#include "Platform/Stream.h"
#include "Screens/Overview/OverviewFixture.h"
#include "Units/Person/PersonType.h"
#include "World/Savegame.h"
#include "writers/SavegameWriter.h"

#include <limits>

using namespace kv2test;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Saved(CLocOverview& overview) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    EXPECT_TRUE(overview.SaveGame(&out));
    return sink.Data();
}

// Returns LoadGame's own result unchecked, so one helper serves blocks that must load and blocks
// that must fail. The reader is bounded by the vector's size, so a shortened vector is a stream
// that ends early.
bool Load(CLocOverview& overview, const Bytes& bytes) {
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    return overview.LoadGame(&in);
}

// One vehicle of the layout on the road route, in a place of the list or the stack.
kv2w::OverviewRecord Road() {
    // (120, 300) lies on the first stretch of the fixture's road, which runs from (100, 300) to
    // (200, 300).
    kv2w::OverviewRecord r;
    r.progress = 0.5f;
    r.x = 120;
    r.y = 300;
    r.crew = {"Firefighter"};
    r.car = "F101";
    return r;
}

// With the optional second field empty, the record is written for the place in at: 41 loads into
// GetEntry(41).
Bytes OneVehicle(const kv2w::OverviewRecord& r, bool onStack = false, int32_t at = 0) {
    kv2w::OverviewBlock b;
    b.arrived = 1;
    (onStack ? b.stack : b.entries).push_back({at, std::nullopt, r});
    return kv2w::OverviewBlockBytes(b);
}

} // namespace

TEST_F(OverviewTest, ASavedOverviewLoadsBackWithItsPlacesPositionsAndProgress) {
    // Keep the stack from being placed: a player car stands at the entry point.
    ASSERT_NE(World().CreateCar(Car("F201"), 2, kRoadX, kRoadY, 4), nullptr);
    CCarType* road = Car("F101");
    road->m_fOverviewSpeed = 1.5f;
    // The empty middle seat counts: Entry sets m_iCrewTypes to 3 and leaves m_pCrewTypes[1] null,
    // so the gap itself has to survive the round trip.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(overview->AddEntry(
            Entry(road, COverviewEntry::kRouteRoad, {Person("Firefighter"), nullptr, Person("RescueDog")})));
    // Runs before the boat is added, so the saved list holds vehicles that have been updated and
    // one that has not.
    Tick(5);
    ASSERT_TRUE(overview->AddEntry(Entry(Car("F115"), COverviewEntry::kRouteBoat, {Person("Policeman")})));
    overview->GetEntry(3)->m_iTargetX = 77;
    overview->GetEntry(3)->m_iTargetY = -12;
    // The second one is taken off the list: places 0, 2 and 3 stay taken.
    ASSERT_TRUE(overview->PushVehicle(Entry(Car("F301"), COverviewEntry::kRouteRoad, {Person("Paramedic")})));
    ASSERT_TRUE(overview->PushVehicle(Entry(Car("F201"), COverviewEntry::kRouteRoad)));
    // Resetting the place directly leaves the count alone, so it has to be lowered by hand, from 4
    // to 3.
    overview->m_pEntries[1].reset();
    --overview->m_iEntries;
    overview->m_bArrived = true;
    const Bytes bytes = Saved(*overview);
    EXPECT_EQ(bytes, Saved(*overview)) << "saving changes nothing";

    // Holds a copy and not a pointer, because ClearEntries empties the places before the
    // comparison. For an empty place, taken is false and e is a default entry that is never
    // compared.
    struct Kept {
        bool taken;
        COverviewEntry e;
    };
    std::vector<Kept> entries, stack;
    for (int i = 0; i < 64; ++i) {
        entries.push_back(
            {overview->GetEntry(i) != nullptr, overview->GetEntry(i) ? *overview->GetEntry(i) : COverviewEntry()});
        stack.push_back({overview->GetStackEntry(i) != nullptr,
                         overview->GetStackEntry(i) ? *overview->GetStackEntry(i) : COverviewEntry()});
    }
    overview->ClearEntries();
    ASSERT_TRUE(Load(*overview, bytes));
    EXPECT_TRUE(overview->m_bArrived);
    EXPECT_EQ(overview->m_iEntries, 3);
    EXPECT_EQ(overview->GetStackCount(), 2);
    // A failed ASSERT_EQ leaves just this lambda, so the loop goes on with the next place. Past
    // it, a null got means that both sides are empty.
    auto same = [](const COverviewEntry* got, const Kept& want) {
        ASSERT_EQ(got != nullptr, want.taken);
        if (!got)
            return;
        EXPECT_EQ(got->m_iRoute, want.e.m_iRoute);
        EXPECT_EQ(got->m_pCarType, want.e.m_pCarType);
        EXPECT_EQ(got->m_iCrewTypes, want.e.m_iCrewTypes);
        // Goes through every crew slot and not just the first m_iCrewTypes, so a stale pointer
        // behind the count shows too.
        for (int c = 0; c < COverviewEntry::kMaxCrew; ++c)
            EXPECT_EQ(got->m_pCrewTypes[c], want.e.m_pCrewTypes[c]) << c;
        EXPECT_EQ(got->m_iPoint, want.e.m_iPoint);
        EXPECT_EQ(got->m_iX, want.e.m_iX);
        EXPECT_EQ(got->m_iY, want.e.m_iY);
        EXPECT_EQ(got->m_fProgress, want.e.m_fProgress);
        EXPECT_EQ(got->m_iSpare, 0);
        EXPECT_EQ(got->m_iTargetX, want.e.m_iTargetX);
        EXPECT_EQ(got->m_iTargetY, want.e.m_iTargetY);
    };
    for (int i = 0; i < 64; ++i) {
        SCOPED_TRACE(i);
        same(overview->GetEntry(i), entries[static_cast<size_t>(i)]);
        same(overview->GetStackEntry(i), stack[static_cast<size_t>(i)]);
    }
    // Saving the loaded state must give the same bytes, which also covers anything written that
    // the comparison above leaves out.
    EXPECT_EQ(Saved(*overview), bytes);
    // The vehicles go on from where they were.
    const int32_t x = overview->GetEntry(0)->m_iX;
    // The road's first stretch heads from x 100 to x 200, so a further tick along it raises x.
    Tick();
    EXPECT_GT(overview->GetEntry(0)->m_iX, x);
}

// Goes through g_SavegameHooks instead of the overview's own methods; equal bytes show that the
// save hook writes the same block as SaveGame.
TEST_F(OverviewTest, TheSavegameWriterAndReaderReachTheOverview) {
    ASSERT_TRUE(overview->AddEntry(Entry(Car("F101"), COverviewEntry::kRouteRoad)));
    ASSERT_TRUE(g_SavegameHooks.saveOverview && g_SavegameHooks.loadOverview);
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    ASSERT_TRUE(g_SavegameHooks.saveOverview(out));
    EXPECT_EQ(sink.Data(), Saved(*overview));
    overview->ClearEntries();
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(sink.Data().data(), sink.Data().size());
    ASSERT_TRUE(g_SavegameHooks.loadOverview(in));
    EXPECT_EQ(overview->m_iEntries, 1);
    // Without a stream every place is emptied.
    EXPECT_TRUE(overview->LoadGame(nullptr));
    EXPECT_EQ(overview->m_iEntries, 0);
}

TEST_F(OverviewTest, AWellFormedBlockOfTheLayoutLoads) {
    kv2w::OverviewRecord r = Road();
    ASSERT_TRUE(Load(*overview, OneVehicle(r)));
    ASSERT_NE(overview->GetEntry(0), nullptr);
    EXPECT_TRUE(overview->m_bArrived);
    EXPECT_EQ(overview->GetEntry(0)->m_pCarType, Car("F101"));
    EXPECT_EQ(overview->GetEntry(0)->m_pCrewTypes[0], Person("Firefighter"));
    EXPECT_FLOAT_EQ(overview->GetEntry(0)->m_fProgress, 0.5f);
    EXPECT_EQ(overview->GetEntry(0)->m_iX, 120);
    // A record goes to the place number the file gives; the stack closes its gaps.
    ASSERT_TRUE(Load(*overview, OneVehicle(r, false, 41)));
    EXPECT_NE(overview->GetEntry(41), nullptr);
    // The road has three points, numbered 0 to 2, so point 3 is refused for a vehicle on the list,
    // as the test below shows. On the stack it loads, and the record given for place 17 ends up in
    // place 0.
    r.point = 3;
    ASSERT_TRUE(Load(*overview, OneVehicle(r, true, 17)));
    EXPECT_NE(overview->GetStackEntry(0), nullptr);
    // A name of length 0 is no crew member there; a car type that cannot be had drops the vehicle.
    r.crew = {""};
    ASSERT_TRUE(Load(*overview, OneVehicle(r, true)));
    EXPECT_EQ(overview->GetStackEntry(0)->m_pCrewTypes[0], nullptr);
    r.car = "NoSuchCar";
    // The record still carries point 3, yet the load succeeds: an unknown car drops its vehicle
    // and does not fail the block.
    ASSERT_TRUE(Load(*overview, OneVehicle(r)));
    EXPECT_EQ(overview->m_iEntries, 0);
}

TEST_F(OverviewTest, DamagedAndHostileBlocksFailCleanly) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Spoils one field of an otherwise good vehicle, so a refusal can be put down to that field.
    auto spoilt = [](auto change, bool onStack = false) {
        kv2w::OverviewRecord r = Road();
        change(r);
        return OneVehicle(r, onStack);
    };
    // The change runs once the good vehicle is in the list, so it can alter entries[0] or add a
    // second record beside it.
    auto block = [](auto change) {
        kv2w::OverviewBlock b;
        b.entries = {{0, std::nullopt, Road()}};
        change(b);
        return kv2w::OverviewBlockBytes(b);
    };
    Bytes cut = OneVehicle(Road());
    cut.resize(40);
    // List and stack have 64 places, numbered 0 to 63, so 64 is the first number past the end, and
    // stack sizes of 63 and 65 miss on either side.
    const Case cases[] = {
        {"a stack size of 63", block([](kv2w::OverviewBlock& b) { b.stackSize = 63; })},
        {"a stack size of 65", block([](kv2w::OverviewBlock& b) { b.stackSize = 65; })},
        {"place 64", block([](kv2w::OverviewBlock& b) { b.entries[0].number = 64; })},
        {"place -2", block([](kv2w::OverviewBlock& b) { b.entries[0].number = -2; })},
        {"a stack place 64", block([](kv2w::OverviewBlock& b) {
             b.stack = {{0, 64, Road()}};
         })},
        {"a place given twice", block([](kv2w::OverviewBlock& b) {
             b.entries.push_back({1, 0, Road()});
         })},
        {"33 crew members", spoilt([](kv2w::OverviewRecord& r) { r.crew.assign(33, "Firefighter"); })},
        {"a negative crew count", spoilt([](kv2w::OverviewRecord& r) { r.crewCount = -1; })},
        {"a crew name of 257 bytes", spoilt([](kv2w::OverviewRecord& r) { r.crew = {std::string(257, 'a')}; })},
        {"a negative name length", spoilt([](kv2w::OverviewRecord& r) { r.carNameLength = -5; })},
        {"a name length far beyond any name", spoilt([](kv2w::OverviewRecord& r) { r.carNameLength = 100000; })},
        {"route 4", spoilt([](kv2w::OverviewRecord& r) { r.route = 4; })},
        {"route -1 on the stack", spoilt([](kv2w::OverviewRecord& r) { r.route = -1; }, true)},
        {"point 0", spoilt([](kv2w::OverviewRecord& r) { r.point = 0; })},
        {"a point beyond the route", spoilt([](kv2w::OverviewRecord& r) { r.point = 3; })},
        {"a progress that is not a number",
         spoilt([](kv2w::OverviewRecord& r) { r.progress = std::numeric_limits<float>::quiet_NaN(); })},
        {"a progress of 2", spoilt([](kv2w::OverviewRecord& r) { r.progress = 2.0f; })},
        {"a target far outside",
         spoilt([](kv2w::OverviewRecord& r) { r.targetX = std::numeric_limits<int32_t>::min(); }, true)},
        {"cut short", cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the zero count below its meaning: a failed load must also clear what was there
        // before. It leaves the list empty again for the next case.
        ASSERT_TRUE(overview->AddEntry(Entry(Car("F101"), COverviewEntry::kRouteRoad)));
        EXPECT_FALSE(Load(*overview, c.bytes));
        EXPECT_EQ(overview->m_iEntries, 0) << "nothing of it is kept";
        EXPECT_EQ(overview->GetStackCount(), 0);
        // Looks at the places themselves, since a count of 0 alone would not show a vehicle left
        // in one.
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(overview->GetEntry(i), nullptr);
    }
}
