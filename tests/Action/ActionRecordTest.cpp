// The pieces every action shares: stand points with their test and records, and the
// target references of the save records in each field order.
#include "Action/Action.h"
#include "Action/StandPoints.h"
#include "Action/VehicleActionFixture.h"
#include "World/VObject.h"

#include <cstring>
#include <gtest/gtest.h>

namespace kv2test {
namespace {

using Ints = std::vector<int32_t>;

// Views a record as 32-bit fields in the machine's byte order. Bytes beyond the last full four
// would be dropped, so it suits records made of ints alone.
Ints IntsOf(const Platform::MemorySink& sink) {
    Ints v(sink.Data().size() / 4);
    std::memcpy(v.data(), sink.Data().data(), v.size() * 4);
    return v;
}

// The way back from IntsOf, for feeding hand-made or altered records to a reader.
std::vector<uint8_t> BytesOf(const Ints& v) {
    std::vector<uint8_t> bytes(v.size() * 4);
    std::memcpy(bytes.data(), v.data(), bytes.size());
    return bytes;
}

class ActionRecords : public VehicleActionTest {};

TEST_F(ActionRecords, TheOwnerStandsAtAPointWithinTheToleranceFacingAsAsked) {
    CCar* car = MakeCar(Car("F201"), 100.0f, 100.0f, 4);
    CStandPoints points;
    points.Add(90, 100, 4);   // 10 off in x, facing the car's heading
    points.Add(100, 100, 12); // on the spot, facing another way
    struct Case {
        int32_t tolerance;
        EReach reach;
        EFacing facing;
        bool holds;
    };
    // The first point needs a tolerance of 10: Inclusive takes 10 <= 10, Strict refuses 10 < 10,
    // and 9 is too small. With tolerance 0 just the second point is near enough, and its heading
    // 12 fails Matched against the car's 4. AnyPoint accepts that case, with the place from the
    // second point and heading 4 from the first. Strict with 0 can't hold, as no distance is below
    // 0.
    const Case cases[] = {
        {10, EReach::Inclusive, EFacing::Matched, true}, {10, EReach::Strict, EFacing::Matched, false},
        {9, EReach::Inclusive, EFacing::Matched, false}, {0, EReach::Inclusive, EFacing::Matched, false},
        {0, EReach::Inclusive, EFacing::None, true},     {0, EReach::Inclusive, EFacing::AnyPoint, true},
        {0, EReach::Strict, EFacing::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tolerance << " " << static_cast<int>(c.reach) << " "
                                        << static_cast<int>(c.facing));
        EXPECT_EQ(points.Holds(*car, c.tolerance, c.reach, c.facing), c.holds);
    }
    // x fits the second point exactly, but y is 11 off, one more than the tolerance.
    car->SetPosition(100.0f, 111.0f, false, 0);
    EXPECT_FALSE(points.Holds(*car, 10, EReach::Inclusive, EFacing::None)) << "both axes count";
    EXPECT_FALSE(CStandPoints().Holds(*car, 40, EReach::Inclusive, EFacing::None)) << "no points";
}

TEST_F(ActionRecords, TheStandPointRecordHoldsTheTargetCountSixteenPointsAndSixteenHeadings) {
    CCar* car = MakeCar(Car("F201"), 100.0f, 100.0f, 4);
    CObject* target = MakeObject(Object("Tree", "Misc"), 300.0f, 300.0f);
    CStandPoints points;
    points.Add(1, 2, 3);
    points.Add(4, 5, 6);
    Platform::MemorySink sink;
    {
        Platform::BinaryWriter out(sink);
        SaveStandPointsRecord(out, target->m_ppHandle, target->m_iId, points);
    }
    const Ints v = IntsOf(sink);
    // Index, kind and id, then the count, 16 pairs of x and y, and 16 headings: 52 ints whatever
    // the count is.
    ASSERT_EQ(v.size(), 3u + 1u + 32u + 16u);
    EXPECT_EQ(v[0], m_pWorld->GetIndexById(target->m_iId));
    EXPECT_EQ(v[1], kKindObject);
    EXPECT_EQ(v[2], target->m_iId);
    EXPECT_EQ(v[3], 2);
    EXPECT_EQ((Ints{v[4], v[5], v[6], v[7]}), (Ints{1, 2, 4, 5}));
    // The pairs fill 4 to 35 even when unused, so the headings start at 36.
    EXPECT_EQ(v[36], 3);
    EXPECT_EQ(v[37], 6);

    SHeldHandle back;
    int32_t id = 0;
    CStandPoints loaded;
    Platform::MemorySource src(sink.Data());
    Platform::BinaryReader in(src);
    LoadStandPointsRecord(in, back, id, loaded);
    ASSERT_TRUE(in.Ok());
    EXPECT_EQ(back.slot, target->m_ppHandle);
    EXPECT_EQ(id, target->m_iId);
    EXPECT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded[1].heading, 6);

    Ints bad = v;
    // Field 3 is the count. The load reports it through the reader's state, so a caller has to
    // check Ok() afterwards.
    bad[3] = 17;
    Platform::MemorySource badSrc(BytesOf(bad));
    Platform::BinaryReader badIn(badSrc);
    LoadStandPointsRecord(badIn, back, id, loaded);
    EXPECT_FALSE(badIn.Ok()) << "a count above 16";
    (void)car;
}

TEST_F(ActionRecords, EachFieldOrderWritesItsFieldsAndAnEmptyTargetAsMinusOne) {
    CCar* car = MakeCar(Car("F201"), 100.0f, 100.0f, 4);
    const int32_t index = m_pWorld->GetIndexById(car->m_iId);
    const int32_t id = car->m_iId;
    struct Case {
        ETargetFields fields;
        Ints live;
        Ints empty;
    };
    // An empty target writes -1 for index and kind but keeps its id, here 77, in the orders that
    // have an id field.
    const Case cases[] = {
        {ETargetFields::IndexId, {index, id}, {-1, 77}},
        {ETargetFields::Index, {index}, {-1}},
        {ETargetFields::IndexKindId, {index, kKindCar, id}, {-1, -1, 77}},
        {ETargetFields::KindIndexId, {kKindCar, index, id}, {-1, -1, 77}},
        {ETargetFields::IndexKind, {index, kKindCar}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fields));
        for (bool live : {true, false}) {
            Platform::MemorySink sink;
            {
                Platform::BinaryWriter out(sink);
                SaveTarget(out, c.fields, live ? car->m_ppHandle : nullptr, live ? id : 77, kKindCar);
            }
            EXPECT_EQ(IntsOf(sink), live ? c.live : c.empty);
            // Starting from the car's slot shows that loading an empty target clears the handle
            // and does not just leave it alone.
            CBaseObject** back = car->m_ppHandle;
            int32_t backId = -5;
            Platform::MemorySource src(sink.Data());
            Platform::BinaryReader in(src);
            // The kind is passed in because IndexId and Index don't store it, and an index has
            // meaning only within the table of one kind.
            LoadTarget(in, c.fields, back, &backId, kKindCar);
            EXPECT_TRUE(in.Ok());
            EXPECT_EQ(back, live ? car->m_ppHandle : nullptr);
        }
    }
}

// A scenery object or a liquid area is no target: the kind records leave the target empty.
TEST_F(ActionRecords, AKindOutsideOneToFourLoadsAnEmptyTargetAlsoForTheObserver) {
    CCar* heli = MakeCar(Car("F304"), 100.0f, 100.0f, 4);
    auto* area = new CVObject;
    m_pWorld->InsertIntoTable(kKindVObject, area);
    // The area really sits at index 0, so a load that accepted its kind would find an object there
    // and the test would notice.
    ASSERT_EQ(m_pWorld->GetSlot(kKindVObject, 0), area->m_ppHandle);
    for (int32_t kind : {kKindVObject, kKindVObject + 1, 0, 7}) {
        SCOPED_TRACE(kind);
        for (ETargetFields fields : {ETargetFields::IndexKindId, ETargetFields::KindIndexId}) {
            // Both orders carry the same three values; the first two change places.
            const Ints record =
                fields == ETargetFields::KindIndexId ? Ints{kind, 0, area->m_iId} : Ints{0, kind, area->m_iId};
            Platform::MemorySource src(BytesOf(record));
            Platform::BinaryReader in(src);
            CBaseObject** back = heli->m_ppHandle;
            int32_t id = 0;
            LoadTarget(in, fields, back, &id);
            EXPECT_EQ(back, nullptr);
            // Refusing the kind drops the handle but still reads the id, which keeps the reader in
            // step with the record.
            EXPECT_EQ(id, area->m_iId);
        }
        // The observer's own record: the base record, kind, index, id, idle ticks.
        Platform::MemorySink sink;
        {
            Platform::BinaryWriter out(sink);
            // The base record by hand: start pending, owner kind -1, movement 0. With no owner
            // kind there is no index field, and the action number is left out because Load begins
            // after it.
            out.U8(1);
            out.I32(-1);
            out.U8(0);
            for (int32_t v : {kind, 0, area->m_iId, 0})
                out.I32(v);
        }
        std::unique_ptr<CAction> observe(CreateEmptyAction(kActHeliObserve, heli->m_ppHandle));
        ASSERT_TRUE(observe);
        Platform::MemorySource src(sink.Data());
        Platform::BinaryReader in(src);
        // The load itself succeeds; an unusable kind just leaves the observer without a target.
        ASSERT_TRUE(observe->Load(in));
        int32_t id = 0;
        EXPECT_EQ(observe->GetTargetHandle(&id), nullptr);
    }
}

} // namespace
} // namespace kv2test
