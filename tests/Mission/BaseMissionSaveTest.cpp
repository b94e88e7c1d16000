// The base mission's savegame block, the handles in it and the helpers of the mission
// blocks.
#include "Mission/BaseMission.h"
#include "Mission/MissionSaveHelpers.h"
#include "Mission/MissionScreens.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/Person/Person.h"
#include "World/WorldFixture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first: 1234 (0x04D2) becomes D2 04 00 00. The cast to unsigned keeps the shift of a
// negative value well defined, and -1 gives four FF bytes. The expected bytes are built without
// BinaryWriter, so they do not depend on the code they check.
void PutI32(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// Any callable that takes a BinaryWriter& fits, including lambdas with captures. The bytes are
// returned by value because the sink dies with the call.
template <class Write> Bytes Written(Write write) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    write(out);
    return sink.Data();
}

// Each field of the block holds a value of its own, so a swap shows.
void FillDistinct(CBaseMission& m) {
    m.m_bStarted = 1;
    m.m_iForcedResult = 2;
    m.m_bReserved = 0;
    m.m_bTutorial = 1;
    m.m_bFinished = 1;
    m.m_iCountdown = 7;
    m.m_iTicks = 1234;
    m.m_iMoney = 55000;
    m.m_iUnitsSent = 3;
    // The 33 counters get 100 to 132 in the order of the list. GoldenBlock names them by these
    // numbers, so inserting or moving an entry here shifts the values expected there.
    int32_t v = 100;
    for (int32_t* c : {&m.DeadCivils,
                       &m.DeadRole3,
                       &m.DeadTaskforce,
                       &m.DeadGangsters,
                       &m.InjuredCivils,
                       &m.InjuredRole3,
                       &m.InjuredTaskforce,
                       &m.InjuredGangsters,
                       &m.DestroyedCivilCars,
                       &m.DestroyedApplicationVehicles,
                       &m.BurnedHouses,
                       &m.BurningHouses,
                       &m.BurnedObjects,
                       &m.BurningObjects,
                       &m.CurrentInjuredCivils,
                       &m.CurrentInjuredRole3,
                       &m.CurrentInjuredTaskforce,
                       &m.CurrentInjuredGangsters,
                       &m.RadioactiveContaminatedCivils,
                       &m.RadioactiveContaminatedTaskforce,
                       &m.CurrentRadioActiveContaminatedCivils,
                       &m.CurrentRadioActiveContaminatedTaskforce,
                       &m.ChemicalContaminatedCivils,
                       &m.ChemicalContaminatedTaskforce,
                       &m.CurrentChemicalContaminatedCivils,
                       &m.CurrentChemicalChemicalContaminatedTaskforce,
                       &m.BiologicalContaminatedCivils,
                       &m.BiologicalContaminatedTaskforce,
                       &m.CurrentBiologicalContaminatedCivils,
                       &m.CurrentBiologicalContaminatedTaskforce,
                       &m.CurrentDeadCivils,
                       &m.CurrentDeadGangsters,
                       &m.CurrentDeadTaskforce})
        *c = v++;
}

// The block as the savegame layout has it: 148 bytes.
Bytes GoldenBlock() {
    // The head takes 24 bytes (4 flags and 5 integers), the next two runs 60 bytes each and the
    // track 4, together 148. The values 101, 105 and 115 are missing on purpose of the layout: the
    // three role-3 counters are not part of the block.
    Bytes b;
    b.push_back(1); // started
    PutI32(b, 2);   // forced result
    b.push_back(0); // reserved
    b.push_back(1); // tutorial
    b.push_back(1); // finished
    PutI32(b, 7);
    PutI32(b, 1234);
    PutI32(b, 55000);
    PutI32(b, 3);
    // DeadCivils, DeadTaskforce, DeadGangsters, InjuredCivils, InjuredTaskforce,
    // InjuredGangsters, the three current injured, the two car counts, then burning
    // houses before burned houses and burning objects before burned objects.
    for (int32_t v : {100, 102, 103, 104, 106, 107, 114, 116, 117, 108, 109, 111, 110, 113, 112})
        PutI32(b, v);
    // The contamination counters and the three current dead counts, 15 in all, follow in the order
    // FillDistinct numbers them.
    for (int32_t v = 118; v <= 132; ++v)
        PutI32(b, v);
    PutI32(b, -1); // no disc-audio track plays
    return b;
}

// Every test starts with unset screen hooks, so the code under test has to cope with empty ones.
// The destructor restores the old hooks and clears the current mission in its body, before the
// world member is destroyed.
class MissionBlock : public ::testing::Test {
protected:
    MissionBlock() : m_Old(g_MissionScreens) { g_MissionScreens = SMissionScreenHooks(); }
    ~MissionBlock() override {
        g_MissionScreens = m_Old;
        g_pCurrentMission = nullptr;
    }
    kv2test::WorldScope w;

private:
    SMissionScreenHooks m_Old;
};

TEST_F(MissionBlock, TheBlockHasTheSavegameLayout) {
    CBaseMission m;
    FillDistinct(m);
    const Bytes bytes = Written([&](Platform::BinaryWriter& out) { EXPECT_TRUE(m.Save(out)); });
    EXPECT_EQ(bytes.size(), 148u);
    EXPECT_EQ(bytes, GoldenBlock());
}

TEST_F(MissionBlock, LoadReadsTheBlockBackAndFillsWhatItLacks) {
    CBaseMission saved;
    FillDistinct(saved);
    const Bytes bytes = Written([&](Platform::BinaryWriter& out) { saved.Save(out); });

    // An injured, living role-3 person and a dead one lie in the loaded world.
    for (int32_t energy : {5, 0}) {
        auto* p = new CPerson(0);
        p->m_iRole = kRoleVictim;
        p->m_bInjured = 1;
        p->m_iEnergy = energy;
        // The table takes the pointer, and the test does not delete the person itself.
        w.world.InsertIntoTable(kKindPerson, p);
    }
    int loadedTexts = -1;
    g_MissionScreens.loadMissionTexts = [&](int32_t n) { loadedTexts = n; };
    CBaseMission m;
    // The number is not in the block, so it must be set before Load, which uses it for the mission
    // texts and the start hint.
    m.m_iMissionNumber = 5; // campaign place 4: no start hint
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(m.Load(in));
    // Load has to consume exactly the 148 bytes, because whatever follows in a savegame would be
    // read from the wrong place otherwise.
    EXPECT_TRUE(in.AtEnd());
    const Bytes again = Written([&](Platform::BinaryWriter& out) { m.Save(out); });
    EXPECT_EQ(again, bytes);
    // This flag is not in the block either; Load derives it from the countdown of 7.
    EXPECT_TRUE(m.m_bCountdownOn);
    // The saved mission held 115 here. That value is not written, so the result can only come from
    // the two persons in the table.
    EXPECT_EQ(m.CurrentInjuredRole3, 1) << "counted from the world";
    EXPECT_TRUE(m.m_bStartHintDone);
    EXPECT_EQ(loadedTexts, 5);

    CBaseMission first;
    first.m_iMissionNumber = 1;
    // Starting from 1 proves that Load clears the flag, not merely that it was unset.
    first.m_bStartHintDone = 1;
    Platform::BinaryReader in2 = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(first.Load(in2));
    EXPECT_FALSE(first.m_bStartHintDone) << "the first place still shows it";
}

TEST_F(MissionBlock, ALoadedCountdownOfZeroLeavesTheFlagAsSetupSetIt) {
    // A fresh mission saves a countdown of 0. Both flag values are tried, so a Load that forced
    // the flag either way would fail one round.
    for (uint8_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        CBaseMission saved;
        const Bytes bytes = Written([&](Platform::BinaryWriter& out) { saved.Save(out); });
        CBaseMission m;
        m.m_bCountdownOn = flag;
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
        ASSERT_TRUE(m.Load(in));
        EXPECT_EQ(m.m_bCountdownOn, flag);
    }
}

TEST_F(MissionBlock, ACutBlockFailsTheLoad) {
    CBaseMission saved;
    Bytes bytes = Written([&](Platform::BinaryWriter& out) { saved.Save(out); });
    // Dropping one byte cuts into the last integer, the disc-audio track, so everything before it
    // still reads correctly and the load must fail all the same.
    bytes.resize(bytes.size() - 1);
    CBaseMission m;
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    EXPECT_FALSE(m.Load(in));
}

// The tick counter runs within a day (1728000 ticks); it or a counter far beyond any game
// fails the block and is not taken, so no score or clock counts with it.
TEST_F(MissionBlock, AValueOutOfItsRangeFailsTheLoadAndIsNotTaken) {
    // Cases sit on both sides of the limits: ticks from 0 to 1727999, money from -1 up to
    // INT32_MAX, a countdown of 0 or more. The dead counters are looser and accept -3 and 1 << 20,
    // but not 1610612736.
    const struct {
        size_t offset; // countdown at 8, ticks at 12, money at 16, DeadCivils at 24, DeadTaskforce at 28
        int32_t value;
        bool loads;
    } cases[] = {
        {12, 1727999, true}, {12, 1728000, false},  {12, -1, false},       {12, 771740160, false},
        {24, 0, true},       {24, -3, true},        {24, 1 << 20, true},   {28, 1610612736, false},
        {16, -1, true},      {16, INT32_MAX, true}, {16, -2, false},       {16, INT32_MIN, false},
        {8, 36000, true},    {8, -1, false},        {8, INT32_MIN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ": " << c.value);
        Bytes bytes = GoldenBlock();
        // Four bytes of an otherwise valid block are overwritten, low byte first, so a failure can
        // only come from this field.
        for (size_t i = 0; i < 4; ++i)
            bytes[c.offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(c.value) >> (8 * i));
        CBaseMission m;
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
        EXPECT_EQ(m.Load(in), c.loads);
        // Each offset is mapped to the member it fills. The last branch catches every other
        // offset, so a new one in the table needs a branch of its own.
        const int32_t taken = c.offset == 8    ? m.m_iCountdown
                              : c.offset == 12 ? m.m_iTicks
                              : c.offset == 16 ? m.m_iMoney
                              : c.offset == 24 ? m.DeadCivils
                                               : m.DeadTaskforce;
        // A refused value must leave the member at the 0 of a fresh mission, even though Load has
        // already read it.
        EXPECT_EQ(taken, c.loads ? c.value : 0);
    }
}

TEST_F(MissionBlock, HandlesAreSavedAsTableIndexAndId) {
    kv2test::TestUnit* unit = nullptr;
    // Eighteen persons fill indices 0 to 17, and unit ends up as the last one. A high index shows
    // that the table position is saved, not a constant or the id.
    for (int i = 0; i <= 17; ++i)
        unit = w.Add(kKindPerson, 100.0f + i, 100.0f);
    // The id in the object has to match the one in the handle, or the handle would not count as
    // valid.
    unit->m_iId = 4711;
    SObjectHandle h{unit->m_ppHandle, 4711};
    Bytes expected;
    PutI32(expected, 17);
    PutI32(expected, 4711);
    EXPECT_EQ(Written([&](Platform::BinaryWriter& out) { CBaseMission::SavePersonHandle(h, out); }), expected);

    SObjectHandle loaded;
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(expected.data(), expected.size());
    CBaseMission::LoadPersonHandle(loaded, in);
    EXPECT_FALSE(in.Failed());
    // Index 17 is turned back into the address of the table slot, so a handle survives although
    // pointers change between runs.
    EXPECT_EQ(loaded.slot, w.world.GetSlot(kKindPerson, 17));
    EXPECT_EQ(loaded.id, 4711);
    EXPECT_TRUE(loaded.IsValid());

    // Another kind's table does not hold it; a deleted object is saved as -1.
    Bytes missing;
    PutI32(missing, -1);
    PutI32(missing, 4711);
    EXPECT_EQ(Written([&](Platform::BinaryWriter& out) { CBaseMission::SaveCarHandle(h, out); }), missing);
    // The handle still holds its slot and id after the deletion; the save has to notice that the
    // object is gone.
    w.world.DeletePerson(unit->m_ppHandle, false);
    EXPECT_EQ(Written([&](Platform::BinaryWriter& out) { CBaseMission::SavePersonHandle(h, out); }), missing);
    Platform::BinaryReader in2 = Platform::BinaryReader::FromMemory(missing.data(), missing.size());
    // A non-null dummy address, which is never dereferenced, so the null below proves that the
    // load wrote it. The id starts at 0 for the same reason.
    CBaseObject** slot = reinterpret_cast<CBaseObject**>(&h);
    int32_t id = 0;
    CBaseMission::LoadPersonSlot(in2, slot, id);
    EXPECT_FALSE(in2.Failed());
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(id, 4711);
}

TEST_F(MissionBlock, AnIndexAtOrAboveTheTablesCapacityFailsTheLoad) {
    struct Case {
        int32_t kind;
        int32_t index;
        bool fails;
    };
    // The last valid index is the capacity minus one: 999 of 1000 persons, 11999 of 12000 objects.
    // A negative index such as -7 means no object and is not an error.
    for (const Case& c : {Case{kKindPerson, 999, false}, Case{kKindPerson, 1000, true}, Case{kKindObject, 11999, false},
                          Case{kKindObject, 12000, true}, Case{kKindHouse, 1000, true}, Case{kKindCar, INT32_MAX, true},
                          Case{kKindCar, -7, false}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.index);
        Bytes b;
        PutI32(b, c.index);
        PutI32(b, 9);
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(b.data(), b.size());
        SObjectHandle h;
        switch (c.kind) {
        case kKindPerson:
            CBaseMission::LoadPersonHandle(h, in);
            break;
        case kKindObject:
            CBaseMission::LoadObjectHandle(h, in);
            break;
        case kKindHouse:
            CBaseMission::LoadHouseHandle(h, in);
            break;
        default:
            CBaseMission::LoadCarHandle(h, in);
            break;
        }
        EXPECT_EQ(in.Failed(), c.fails);
        // A failed read and a negative index both leave the slot null, but only the first marks
        // the reader as failed.
        if (c.fails || c.index < 0) {
            EXPECT_EQ(h.slot, nullptr);
        } else {
            EXPECT_EQ(h.slot, w.world.GetSlot(c.kind, c.index));
        }
        // The tables are empty in this test, so even an index in range yields a slot without an
        // object, and the handle is not valid.
        EXPECT_FALSE(h.IsValid());
    }
}

TEST(MissionTrailer, AbsentPresentOrDamaged) {
    // Absent: an older file ends where the trailer would begin.
    Bytes none;
    Platform::BinaryReader a = Platform::BinaryReader::FromMemory(none.data(), none.size());
    // Running out of data at the very start means version 0 and must not mark the reader as
    // failed, or older saves could not be loaded.
    EXPECT_EQ(ReadMissionTrailer(a, 1), 0);
    EXPECT_FALSE(a.Failed());

    // The 77 after the trailer checks that reading it stops exactly at its end.
    const Bytes present = Written([](Platform::BinaryWriter& out) {
        WriteMissionTrailer(out, 2);
        out.I32(77);
    });
    Platform::BinaryReader b = Platform::BinaryReader::FromMemory(present.data(), present.size());
    EXPECT_EQ(ReadMissionTrailer(b, 2), 2);
    EXPECT_EQ(b.I32(), 77);
    EXPECT_FALSE(b.Failed());

    for (int32_t maxVersion : {1}) {
        Platform::BinaryReader c = Platform::BinaryReader::FromMemory(present.data(), present.size());
        // The same bytes that passed with a limit of 2 are refused with a limit of 1: -1, and the
        // reader fails so that later reads do not go on.
        EXPECT_EQ(ReadMissionTrailer(c, maxVersion), -1) << "a newer version";
        EXPECT_TRUE(c.Failed());
    }
    // Data that is there but is no trailer counts as damage and gives -1, not the 0 of an absent
    // one.
    Bytes junk;
    PutI32(junk, 12345);
    PutI32(junk, 1);
    Platform::BinaryReader d = Platform::BinaryReader::FromMemory(junk.data(), junk.size());
    EXPECT_EQ(ReadMissionTrailer(d, 1), -1);
    EXPECT_TRUE(d.Failed());
}

TEST(MissionSavedCount, ACountIsCheckedAgainstItsTablesCapacity) {
    for (int32_t n : {-1, 0, 16, 17, INT32_MAX}) {
        SCOPED_TRACE(n);
        Bytes b;
        PutI32(b, n);
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(b.data(), b.size());
        // Starting at 5 shows that a refused count is reset to 0 and not left alone, so a loop
        // over it would do nothing.
        int32_t count = 5;
        // A count may equal the capacity, unlike an index: 16 passes and 17 fails.
        const bool ok = n >= 0 && n <= 16;
        EXPECT_EQ(ReadSavedCount(in, 16, count), ok);
        EXPECT_EQ(in.Failed(), !ok);
        EXPECT_EQ(count, ok ? n : 0);
    }
}

TEST(MissionCountdownStep, AdvancesAtMostOncePerTick) {
    SCountdownStep step;
    step.Set(3);
    int reached = 0;
    // Ten ticks of four frames make 40 calls. Set(3) counts down at ticks 10, 11 and 12, and just
    // one call reports the end; the later ones return false.
    for (int32_t tick = 10; tick < 20; ++tick)
        for (int frame = 0; frame < 4; ++frame) // asked every frame
            reached += step.Step(tick);
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(step.Expired());
    // Set arms an expired countdown again. Tick 30 takes 2 to 1, the repeated 30 changes nothing,
    // and 31 reaches 0.
    step.Set(2);
    EXPECT_FALSE(step.Step(30));
    EXPECT_FALSE(step.Step(30));
    EXPECT_TRUE(step.Step(31));
}

} // namespace
