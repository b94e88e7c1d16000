/*
 * Tests the way from an action number and its arguments to a built action, then the run of a few
 * simple actions. The first tests cover the number range, the parameter table with its conversion
 * of milliseconds into ticks, and the numbers that yield an object. The later ones queue actions
 * on a unit, call ProcessActions once per tick and watch the queue, the mission hooks and the
 * position. The last one writes action and target records into memory and reads them back in the
 * same order, as nothing in the stream marks where a record starts.
 */
#include <gtest/gtest.h>
#include <memory>

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/Action_CarBrake.h"
#include "Action/Actions/Action_Freeze.h"
#include "Action/Actions/Action_Wait.h"
#include "Base/Log.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "World/WorldFixture.h"
#include "support/HookMission.h"
#include "support/TestSupport.h"

using kv2test::ServicesScope;
using kv2test::TestUnit;
using kv2test::WorldScope;

TEST(ActionFactory, NumbersOutsideTheTableGiveOneWarningEach) {
    // The table runs from 0 to 150, so these are the nearest numbers outside it on either side.
    for (int32_t number : {151, -1}) {
        kv2test::MessageBoxCapture boxes;
        EXPECT_EQ(CreateAction(number, nullptr, ActionArgs()), nullptr);
        ASSERT_EQ(boxes.boxes.size(), 1u) << number;
        EXPECT_NE(boxes.boxes[0].text.find("src/Action/Actions(665)"), std::string::npos);
        EXPECT_NE(boxes.boxes[0].text.find("Unknown action number " + std::to_string(number) + "."), std::string::npos);
        // The empty variant also returns null for such a number but shows no box, so the count
        // stays at 1.
        EXPECT_EQ(CreateEmptyAction(number, nullptr), nullptr);
        EXPECT_EQ(boxes.boxes.size(), 1u);
    }
}

TEST(ActionFactory, ParameterTableChecksKindsCountsAndDurations) {
    struct Case {
        const char* name;
        int32_t number;
        ActionArgs args;
        bool ok;
    };
    // A slot that holds no object is enough here: matching looks at the kinds of the arguments,
    // not at a unit.
    CBaseObject* nobody = nullptr;
    // Some signatures depend on a value. For number 5 the fourth argument counts the door points
    // and each point takes two Ints: 0 needs none, 2 needs four, and 3 is refused although its six
    // Ints are there. Number 145 likewise refuses five groups of two Doubles and an Int. For 137
    // the leading Byte picks the form: 0 needs two Ints, 1 allows none. Int, Double and Byte don't
    // stand in for each other.
    const Case cases[] = {
        {"idle", 0, ActionArgs(), true},
        {"idle with a parameter", 0, ActionArgs().Int(1), false},
        {"wait", 4, ActionArgs().Int(1000), true},
        {"wait with a double", 4, ActionArgs().Double(1000), false},
        {"enter car without door points", 5, ActionArgs().Handle(&nobody).Int(1).Int(2).Int(0), true},
        {"enter car with two", 5, ActionArgs().Handle(&nobody).Int(1).Int(2).Int(2).Int(3).Int(4).Int(5).Int(6), true},
        {"enter car with three", 5,
         ActionArgs().Handle(&nobody).Int(1).Int(2).Int(3).Int(3).Int(4).Int(5).Int(6).Int(7).Int(8), false},
        {"axe needs a door point", 11, ActionArgs().Handle(&nobody).Int(1).Int(2).Int(0), false},
        {"crew get out", 16, ActionArgs().Int(-1).Byte(0), true},
        {"crew with an int flag", 16, ActionArgs().Int(-1).Int(0), false},
        {"cut tree", 21,
         ActionArgs()
             .Handle(&nobody)
             .Int(-1)
             .Int(1)
             .Int(2)
             .Int(3)
             .Int(4)
             .Int(5)
             .Int(6)
             .Int(7)
             .Int(8)
             .Int(9)
             .Int(10)
             .Int(11)
             .Int(12),
         true},
        {"message on arrival", 47, ActionArgs().Int(-1).Int(1).Int(2).Int(3).Text("Hallo").Int(1).Int(5000), true},
        {"pontoon needs a point", 116, ActionArgs().Spot(nullptr).Int(0), false},
        {"seat in car, mode 0", 137, ActionArgs().Byte(0).Int(5).Int(6), true},
        {"seat in car, mode 1", 137, ActionArgs().Byte(1), true},
        {"seat in car, mode 1 with a point", 137, ActionArgs().Byte(1).Int(5).Int(6), false},
        {"go", 143,
         ActionArgs()
             .Double(1)
             .Double(2)
             .Int(-1)
             .Int(0)
             .Int(0)
             .Double(0)
             .Double(0)
             .Int(0)
             .Handle(nullptr)
             .Double(0)
             .Double(0)
             .Int(0),
         true},
        {"go nearest with five", 145,
         ActionArgs()
             .Int(5)
             .Double(0)
             .Double(0)
             .Int(0)
             .Double(0)
             .Double(0)
             .Int(0)
             .Double(0)
             .Double(0)
             .Int(0)
             .Double(0)
             .Double(0)
             .Int(0)
             .Double(0)
             .Double(0)
             .Int(0)
             .Int(530),
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchActionArgs(c.number, c.args, nullptr), c.ok) << c.name;

    // Durations arrive as ticks; -1 stays where the table says so; 43 keeps ms.
    struct Duration {
        int32_t number;
        ActionArgs args;
        // Position of the checked value in the converted list; 43 has it third, after the handle
        // and an Int.
        size_t index;
        int32_t value;
    };
    // A tick is 50 ms and the rest is dropped: 1000 gives 20, 49 gives 0 and 1999 gives 39. A
    // plain division would turn -1 into 0, so 9 and 32 have to pass it through unchanged.
    const Duration durations[] = {
        {4, ActionArgs().Int(1000), 0, 20},
        {4, ActionArgs().Int(49), 0, 0},
        {4, ActionArgs().Int(1999), 0, 39},
        {9, ActionArgs().Int(-1), 0, -1},
        {9, ActionArgs().Int(500), 0, 10},
        {43, ActionArgs().Handle(&nobody).Int(-1).Int(5000), 2, 5000},
        {32, ActionArgs().Handle(&nobody).Int(-1), 1, -1},
        {39, ActionArgs().Int(1500).Int(1).Int(2), 0, 30},
    };
    for (const Duration& d : durations) {
        // With a target list given, MatchActionArgs fills it with the converted arguments; the
        // null in the loop above asks for the check alone.
        ActionArgs converted;
        ASSERT_TRUE(MatchActionArgs(d.number, d.args, &converted)) << d.number;
        EXPECT_EQ(converted[d.index].i, d.value) << d.number;
    }
    for (int32_t n = 0; n <= 150; ++n)
        EXPECT_NE(GetActionSignature(n), nullptr);
    EXPECT_EQ(GetActionSignature(151), nullptr);
}

TEST(ActionFactory, BuiltClassesAndTheRest) {
    WorldScope w;
    TestUnit* u = w.Add(kKindPerson, 10, 10);
    {
        // The wrong parameters are reported in the log file, which is written to the current
        // directory. A temporary one keeps the file apart, and the block ends its use before the
        // rest of the test.
        kv2test::TempDir dir;
        kv2test::ScopedCurrentDir cd(dir.Path());
        kv2test::MessageBoxCapture boxes;
        EXPECT_EQ(CreateAction(4, u->m_ppHandle, ActionArgs().Double(1)), nullptr);
        EXPECT_EQ(boxes.boxes.size(), 0u) << "no box for the player";
        EXPECT_NE(kv2test::ReadFile(dir.File(kLogFileName)).find("Wrong parameters for action number 4."),
                  std::string::npos);
    }
    std::unique_ptr<CAction> wait(CreateAction(4, u->m_ppHandle, ActionArgs().Int(1000)));
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(static_cast<CAction_Wait*>(wait.get())->m_iTicks, 20);
    EXPECT_EQ(wait->m_bStartPending, 1);
    // The factory does not note the number it was asked for; the number is set once the action is
    // queued on a unit.
    EXPECT_EQ(wait->m_iNumber, -1);
    EXPECT_EQ(wait->m_ppOwner, u->m_ppHandle);
    // 149 ms hold two whole ticks; the remaining 49 ms are dropped.
    std::unique_ptr<CAction> freeze(CreateAction(61, u->m_ppHandle, ActionArgs().Int(149)));
    EXPECT_EQ(static_cast<CAction_Freeze*>(freeze.get())->m_iTicks, 2);
    for (int32_t n : {0, 1, 2, 3, 4, 5, 8, 9, 10, 16, 22, 34, 43, 44, 56, 61, 77, 80, 81, 83, 137, 142}) {
        EXPECT_TRUE(HasActionClass(n)) << n;
        std::unique_ptr<CAction> empty(CreateEmptyAction(n, u->m_ppHandle));
        EXPECT_NE(empty, nullptr) << n;
    }
    // A number without a class: 66's is taken away meanwhile.
    const SActionClass kept = SetActionClass(66, {});
    kv2test::ConsoleCapture console;
    EXPECT_EQ(CreateAction(66, u->m_ppHandle, ActionArgs().Handle(u->m_ppHandle).Int(1)), nullptr);
    EXPECT_EQ(CreateEmptyAction(66, u->m_ppHandle), nullptr);
    // The class table outlives this test, so the entry has to be put back for the tests that run
    // after it.
    SetActionClass(66, kept);
    // Two failed creations leave a single console line between them.
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("66"), std::string::npos);

    // An empty handle is never read through.
    CBaseObject* empty = nullptr;
    // The reader hands back the slot as given. With no object in it there is no id to take, so the
    // id reads -1 and not the 0 set before.
    ActionArgs args = ActionArgs().Handle(&empty);
    ActionArgReader reader(args);
    int32_t id = 0;
    EXPECT_EQ(reader.Handle(&id), &empty);
    EXPECT_EQ(id, -1);
}

TEST(Actions, WaitFreezeAndDisappear) {
    WorldScope w;
    TestUnit* u = w.Add(kKindPerson, 10, 10);
    kv2test::HookMission mission;
    int done = 0;
    mission.onWaitDone = [&](CBaseObject** owner) {
        EXPECT_EQ(owner, u->m_ppHandle);
        ++done;
    };
    int removed = 0;
    // Action 8 passes the owner and a null second handle to the mission.
    mission.onAction8 = [&](CBaseObject**, CBaseObject** none) {
        EXPECT_EQ(none, nullptr);
        ++removed;
    };
    g_pCurrentMission = &mission;

    u->AddAction(4, 4, ActionArgs().Int(150)); // 3 ticks
    int ticks = 0;
    // The limit of 10 ends the loop should the action never finish; the tick check below would
    // then fail.
    while (u->GetActionCount() > 0 && ticks < 10) {
        u->ProcessActions();
        ++ticks;
    }
    EXPECT_EQ(ticks, 4); // Start, then three counted ticks
    EXPECT_EQ(done, 1);
    // 49 ms are 0 ticks, yet the wait still takes two calls, one for Start and one that finishes
    // it, and the mission is told as usual.
    u->AddAction(4, 4, ActionArgs().Int(49));
    u->ProcessActions();
    u->ProcessActions();
    EXPECT_EQ(u->GetActionCount(), 0);
    EXPECT_EQ(done, 2);

    u->AddAction(4, 61, ActionArgs().Int(100)); // 2 ticks
    u->ProcessActions();
    u->ProcessActions();
    // The call for Start does not count, so after two calls one of the two ticks is left.
    EXPECT_EQ(u->GetActionCount(), 1);
    u->ProcessActions();
    EXPECT_EQ(u->GetActionCount(), 0);

    u->AddAction(4, 8);
    // Action 8 makes ProcessActions return false after the mission hook has run once.
    EXPECT_FALSE(u->ProcessActions());
    EXPECT_EQ(removed, 1);
    // 77 ends in the same false result but does not call the hook, so the count stays at 1.
    u->AddAction(4, 77);
    EXPECT_FALSE(u->ProcessActions());
    EXPECT_EQ(removed, 1);
    // Action 8 has to work without a current mission too: the result is the same and no hook is
    // called.
    g_pCurrentMission = nullptr;
    u->AddAction(4, 8);
    EXPECT_FALSE(u->ProcessActions());
    EXPECT_EQ(removed, 1);
}

TEST(Actions, CarBrakeCoastsAndStops) {
    WorldScope w;
    TestUnit* car = w.Add(kKindCar, 100, 100, 5, 5);
    car->m_cActDir = 4; // to the right
    car->m_fCurSpeed = 1.0f;
    car->AddAction(4, 56);
    int ticks = 0;
    while (car->GetActionCount() > 0 && ticks < 20) {
        car->ProcessActions();
        ++ticks;
    }
    // 1.0 + 0.8 + 0.6 + 0.4 + 0.2 (float steps), finished once the speed is used up.
    EXPECT_NEAR(car->m_fPosX, 103.0f, 0.01f);
    // Five steps take at least five ticks, so the car already moves in the call that starts the
    // action.
    EXPECT_GE(ticks, 5);
    EXPECT_LE(ticks, 6); // the last 0.2 may leave a float rest

    // Against an obstacle it stops at once; at speed 0 it ends in its first tick.
    w.Add(kKindObject, 115, 100, 5, 5);
    car->m_fCurSpeed = 5.0f;
    car->AddAction(4, 56);
    // The blocked step is not taken even in part: the car stays at 103 and the action is gone
    // after this one call.
    car->ProcessActions();
    EXPECT_EQ(car->GetActionCount(), 0);
    EXPECT_NEAR(car->m_fPosX, 103.0f, 0.01f);
    car->m_fCurSpeed = 0.0f;
    car->AddAction(4, 56);
    car->ProcessActions();
    EXPECT_EQ(car->GetActionCount(), 0);
}

TEST(Actions, BaseAndTargetRecords) {
    WorldScope w;
    TestUnit* owner = w.Add(kKindCar, 10, 10);
    // This person comes before the target in the person table, so a load that fell back to index 0
    // would find the wrong one.
    w.Add(kKindPerson, 20, 20);
    TestUnit* target = w.Add(kKindPerson, 30, 30);
    CBaseObject* none = nullptr;

    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    std::unique_ptr<CAction> idle(CreateEmptyAction(0, owner->m_ppHandle));
    // The number is the first field of the record, so it is set by hand to a known value.
    idle->m_iNumber = 0;
    idle->Save(out);
    // The owner slot exists but is empty; the record then has -1 as the kind.
    std::unique_ptr<CAction> orphan(CreateEmptyAction(0, &none));
    orphan->m_iNumber = 0;
    orphan->Save(out);
    SaveTableTarget(out, kKindPerson, target->m_ppHandle, target->m_iId);
    SaveKindTarget(out, target->m_ppHandle, target->m_iId);
    // With no object behind the handle, the id 77 is still written and has to come back below.
    SaveKindTarget(out, &none, 77);
    const std::vector<uint8_t>& b = sink.Data();
    // number, pending, kind 3, index 0, movement; then number, pending, -1, movement.
    const std::vector<uint8_t> records = {0, 0, 0, 0, 1, 3,    0,    0,    0,    0,
                                          0, 0, 0, 0,                                // owner kind 3 (car), index 0
                                          0, 0, 0, 0, 1, 0xff, 0xff, 0xff, 0xff, 0}; // no owner: no index follows
    // The first record takes 4 + 1 + 4 + 4 + 1 = 14 bytes, the second 10 because the index is
    // missing. Just these 24 are compared, since the target records follow them.
    ASSERT_GE(b.size(), records.size());
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(records.size())), records);

    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(b.data(), b.size());
    CBaseObject* stranger = nullptr;
    for (int k = 0; k < 2; ++k) {
        std::unique_ptr<CAction> loaded(CreateEmptyAction(0, &stranger));
        // Load expects the number to be consumed already; without this read each field after it
        // would be four bytes off.
        in.I32();
        ASSERT_TRUE(loaded->Load(in));
        // A saved owner replaces the one given at creation, while a record without an owner leaves
        // that one in place.
        EXPECT_EQ(loaded->m_ppOwner, k == 0 ? owner->m_ppHandle : &stranger);
    }
    CBaseObject** h = nullptr;
    int32_t id = 0;
    LoadTableTarget(in, kKindPerson, h, &id);
    EXPECT_EQ(h, target->m_ppHandle);
    EXPECT_EQ(id, target->m_iId);
    LoadKindTarget(in, h, id);
    EXPECT_EQ(h, target->m_ppHandle);
    // h still holds the target from the load before, so this shows that an empty record clears it.
    LoadKindTarget(in, h, id);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(id, 77);
    EXPECT_TRUE(in.Ok());
    EXPECT_TRUE(IsTargetAlive(target->m_ppHandle, target->m_iId));
    // A target counts as alive when its slot holds an object with that id; a matching id alone is
    // not enough.
    EXPECT_FALSE(IsTargetAlive(&none, target->m_iId));
    EXPECT_FALSE(HasTarget(&none));
}
