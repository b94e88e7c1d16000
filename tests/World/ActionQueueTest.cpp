/*
 * Tests an object's action queue by filling it with scripted actions, running ticks and comparing
 * what is left in the queue. Each scripted action holds an index into g_Scripts, where its script
 * lists the statuses to answer, counts the calls and can hook into them. The fixture swaps these
 * test classes into the action factory, so AddAction and LoadActions build them like real ones.
 * Because an action touches its script even in its destructor, a test must empty the queue before
 * it clears g_Scripts.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/Action_Wait.h"
#include "Action/MoveAction.h"
#include "Platform/Stream.h"
#include "World/PathQueueOwner.h"
#include "World/WorldFixture.h"

using kv2test::TestUnit;
using kv2test::WorldScope;

namespace {
// A test action that answers a list of statuses and counts its calls (number 28, one
// int parameter: the script).
struct Script {
    // Answered one per call, with Start and Update drawing from the same list; once it is used up
    // the answer is 0.
    std::vector<int32_t> statuses;
    int starts = 0;
    int updates = 0;
    bool canSave = true;
    // Set by the action's destructor. It lives in the script so that a test can still read it when
    // the action is gone.
    bool deleted = false;
    // Runs inside every Start and Update call, before the status is answered.
    std::function<void()> during;
    // Runs inside the destructor, as a mission hook answering the end of an action does.
    std::function<void()> onDelete;
};
// Actions refer to entries by index and not by pointer, because queueing another action during a
// call can reallocate this vector.
std::vector<Script> g_Scripts;
constexpr int32_t kScripted = 28;

class ScriptedAction : public CAction {
public:
    // Used for loading: the script index stays 0 until Load reads the saved one.
    explicit ScriptedAction(CBaseObject** owner) : CAction(owner) {}
    ScriptedAction(CBaseObject** owner, ActionArgReader& args) : CAction(owner), m_iScript(args.Int()) {}
    ~ScriptedAction() override {
        S().deleted = true;
        // The callback is copied out first. It may queue more actions and so grow g_Scripts, which
        // would destroy the stored function while it runs.
        if (std::function<void()> onDelete = S().onDelete)
            onDelete();
    }
    int32_t Start() override {
        ++S().starts;
        return Next();
    }
    int32_t Update() override {
        ++S().updates;
        return Next();
    }
    bool CanSave() override { return S().canSave; }
    bool Save(Platform::BinaryWriter& out) override {
        // The base part comes first and the script index after it; Load must read in the same
        // order.
        CAction::Save(out);
        out.I32(m_iScript);
        return true;
    }
    bool Load(Platform::BinaryReader& in) override {
        CAction::Load(in);
        m_iScript = in.I32();
        return in.Ok();
    }
    Script& S() { return g_Scripts[static_cast<size_t>(m_iScript)]; }
    // Picks the answer by the number of calls so far. With statuses {6, 0, 0}, the first Start
    // answers 6, a second Start takes the next entry and the first Update the third.
    int32_t Next() {
        if (std::function<void()> during = S().during)
            during(); // may grow g_Scripts
        // The script is looked up again here, since a reference taken before the callback could
        // dangle. The caller has already counted this call, so the sum is at least 1 and the index
        // cannot wrap below zero.
        size_t k = static_cast<size_t>(S().starts + S().updates - 1);
        return k < S().statuses.size() ? S().statuses[k] : 0;
    }
    int32_t m_iScript = 0;
};

// Records the parameters of the crew action that status 5 queues.
class CrewProbe : public CAction {
public:
    explicit CrewProbe(CBaseObject** owner) : CAction(owner) {}
    CrewProbe(CBaseObject** owner, ActionArgReader& args) : CAction(owner), seat(args.Int()), flag(args.Byte()) {}
    int32_t Start() override { return 0; }
    int32_t Update() override { return 0; }
    bool CanSave() override { return true; }
    // Both fields start at 99, a value the test does not expect, so that the -1 and 0 it checks
    // must have come from the arguments.
    int32_t seat = 99;
    int32_t flag = 99;
};

// A movement action of any of the numbers 143 to 149, reading that number's parameters.
class ScriptedMove : public CMoveAction {
public:
    ScriptedMove(CBaseObject** owner, int32_t number) : CMoveAction(owner), m_iKind(number) {}
    // Reads the arguments in the exact order in which they are queued. One read too many or too
    // few would shift every value after it, so the branches follow the parameter list of each
    // number.
    ScriptedMove(CBaseObject** owner, int32_t number, ActionArgReader& a) : CMoveAction(owner), m_iKind(number) {
        if (number == kActGoNearest) {
            legs = a.Int();
            // Each leg overwrites the one before, so the fields end up holding the last leg while
            // legs keeps the count.
            for (int32_t k = 0; k < legs; ++k) {
                m_dX = a.Double();
                m_dY = a.Double();
                m_iHeading = a.Int();
            }
            m_iFlags = a.Int();
            return;
        }
        m_dX = a.Double();
        m_dY = a.Double();
        m_iHeading = a.Int();
        if (number == kActGo) {
            a.Int(); // reverse
            m_iFlags = a.Int();
            m_dX2 = a.Double();
            m_dY2 = a.Double();
            a.Int();
        } else {
            if (number == kActTurn)
                value = a.Int();
            m_iFlags = a.Int();
        }
        // The two numbers with a target carry it at the end of the list: the handle, two follow
        // values and the range.
        if (number == kActGo || number == kActSeekObject) {
            target.target = a.Handle(&target.targetId);
            target.followX = a.Double();
            target.followY = a.Double();
            target.range = a.Int();
        }
    }
    int32_t Start() override { return 0; }
    int32_t Update() override { return 0; }
    bool CanSave() override { return true; }
    // Only the go and seek numbers expose a target; the others answer null, although the member
    // exists in every instance.
    SMoveTarget* GetMoveTarget() override { return m_iKind == kActGo || m_iKind == kActSeekObject ? &target : nullptr; }
    int32_t m_iKind;
    int32_t legs = 0;
    int32_t value = 0;
    SMoveTarget target;
};

// Replaces the factory's entry for one action number while the object lives and then restores the
// previous entry, so a test class does not leak into other tests.
class ScopedClass {
public:
    ScopedClass(int32_t number, SActionClass cls) : m_iNumber(number), m_Old(SetActionClass(number, std::move(cls))) {}
    ~ScopedClass() { SetActionClass(m_iNumber, m_Old); }

private:
    int32_t m_iNumber;
    SActionClass m_Old;
};

// The first function builds an action from queued arguments, the second an empty one for Load to
// fill.
SActionClass Scripted() {
    return {[](CBaseObject** o, ActionArgReader& a) -> CAction* { return new ScriptedAction(o, a); },
            [](CBaseObject** o) -> CAction* { return new ScriptedAction(o); }};
}

// The factory functions are not told which number they serve, so it is captured here; this lets
// one class stand in for several movement numbers.
SActionClass Moves(int32_t number) {
    return {[number](CBaseObject** o, ActionArgReader& a) -> CAction* { return new ScriptedMove(o, number, a); },
            [number](CBaseObject** o) -> CAction* { return new ScriptedMove(o, number); }};
}

// A car that follows paths and records what the queue asked of it.
class FakeFollower : public TestUnit, public IPathQueueOwner {
public:
    // Most overrides append one letter to log, so a test can compare which calls the queue made
    // and in what order. The results come from the public fields, which a test sets beforehand.
    FakeFollower() : TestUnit(kKindCar, 5, 5) {}
    void ResetLookAhead() override { log += "L"; }
    void ForgetAction(const CAction*) override {}
    void ResetMovementState() override { log += "R"; }
    void ClearMovingBit() override { log += "M"; }
    bool FindPath() override {
        log += "F";
        return true;
    }
    bool PlanRoadRoute() override {
        log += "P";
        return roadRoute;
    }
    bool ReleaseSearchBuffers() override {
        log += "B";
        return legQueued;
    }
    void RequeueSavedMove(int32_t) override { log += "Q"; }
    // Both points are filled in whatever the count; the returned legCount is what tells the caller
    // how far the path goes.
    int32_t GetNextPathLeg(float, float, int32_t, SPathLegPoint out[2]) override {
        out[0] = {10, 20, 3};
        out[1] = {30, 40, 5};
        return legCount;
    }
    void FreePathSearch() override { log += "X"; }
    std::string log;
    bool roadRoute = false;
    bool legQueued = false;
    int32_t legCount = 0;
};

class QueueTest : public ::testing::Test {
protected:
    // The world is declared before the class replacements, so they are undone first and the world
    // is destroyed after them.
    QueueTest()
        : m_Scripted(kScripted, Scripted()), m_Go(kActGo, Moves(kActGo)), m_Seek(kActSeekObject, Moves(kActSeekObject)),
          m_Turn(kActTurn, Moves(kActTurn)), m_Near(kActGoNearest, Moves(kActGoNearest)),
          m_Straight(kActGoStraight, Moves(kActGoStraight)) {
        g_Scripts.clear();
        unit = w.Add(kKindPerson, 100, 100);
    }
    // Queues a scripted action answering these statuses; its name is "s<index>".
    bool Queue(CBaseObject* o, int32_t mode, std::vector<int32_t> statuses) {
        Script script;
        script.statuses = std::move(statuses);
        g_Scripts.push_back(std::move(script));
        // The argument is the index of the script just pushed. A refused action uses up an index
        // too, so later names do not close the gap.
        return o->AddAction(mode, kScripted, ActionArgs().Int(static_cast<int32_t>(g_Scripts.size() - 1)));
    }
    // Scripted actions appear as "s" plus their script index, others as their plain number: a wait
    // is "4", an idle "0", a go "143" and a turn "147".
    static std::vector<std::string> Describe(const CBaseObject* o) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < o->GetActionCount(); ++i) {
            const CAction* a = o->GetAction(i);
            if (const auto* s = dynamic_cast<const ScriptedAction*>(a))
                out.push_back("s" + std::to_string(s->m_iScript));
            else
                out.push_back(std::to_string(a->m_iNumber));
        }
        return out;
    }
    using Names = std::vector<std::string>;

    WorldScope w;
    ScopedClass m_Scripted, m_Go, m_Seek, m_Turn, m_Near, m_Straight;
    TestUnit* unit;
};
} // namespace

TEST_F(QueueTest, ModesOnEmptyOneAndTwoEntryQueues) {
    struct Case {
        int32_t mode;
        Names empty, one, two; // results for [], [s0], [s0, s1] plus the new action
    };
    // Mode 0 replaces everything, 1 and 2 put the action in front, 3 puts it second, 4 last, and 5
    // keeps just the front entry before it.
    const Case cases[] = {
        {0, {"new"}, {"new"}, {"new"}},
        {1, {"new"}, {"new", "s0"}, {"new", "s0", "s1"}},
        {2, {"new"}, {"new", "s0"}, {"new", "s0", "s1"}},
        {3, {"new"}, {"s0", "new"}, {"s0", "new", "s1"}},
        {4, {"new"}, {"s0", "new"}, {"s0", "s1", "new"}},
        {5, {"new"}, {"s0", "new"}, {"s0", "new"}},
    };
    for (const Case& c : cases) {
        for (int start = 0; start < 3; ++start) {
            unit->ClearActions();
            g_Scripts.clear();
            for (int k = 0; k < start; ++k)
                Queue(unit, 4, {});
            ASSERT_TRUE(Queue(unit, c.mode, {}));
            Names got = Describe(unit);
            // The scripts were cleared and start of them queued again, so the new action's index
            // equals start: with s0 and s1 present it is s2.
            std::string newName = "s" + std::to_string(start);
            for (std::string& n : got)
                if (n == newName)
                    n = "new";
            const Names& want = start == 0 ? c.empty : (start == 1 ? c.one : c.two);
            EXPECT_EQ(got, want) << "mode " << c.mode << " start " << start;
            const CAction* added = nullptr;
            for (int32_t i = 0; i < unit->GetActionCount(); ++i)
                if (Describe(unit)[static_cast<size_t>(i)] == newName)
                    added = unit->GetAction(i);
            ASSERT_NE(added, nullptr);
            // Mode 1 is what separates the two front modes: its action is queued as already
            // started, so its first call will be Update.
            EXPECT_EQ(added->m_bStartPending, c.mode == 1 ? 0 : 1);
            EXPECT_EQ(added->m_iNumber, kScripted);
        }
    }
    // A mode outside 0 to 5 queues nothing and deletes what it made.
    unit->ClearActions();
    g_Scripts.clear();
    Queue(unit, 4, {});
    EXPECT_FALSE(Queue(unit, 6, {}));
    EXPECT_FALSE(Queue(unit, -1, {}));
    EXPECT_EQ(Describe(unit), Names({"s0"}));
    // Scripts 1 and 2 belong to the two refused modes. Their actions had been built by then, so
    // their deletion has to be seen here.
    EXPECT_TRUE(g_Scripts[1].deleted);
    EXPECT_TRUE(g_Scripts[2].deleted);
    EXPECT_FALSE(unit->AddAction(4, 151));
}

TEST_F(QueueTest, StatusesActOnQueueAndAnswer) {
    ScopedClass crew(kActCrewGetOut,
                     {[](CBaseObject** o, ActionArgReader& a) -> CAction* { return new CrewProbe(o, a); }, nullptr});
    struct Case {
        int32_t status;
        Names queue;
        bool answer;
    };
    // Status 1 removes the front entry, 2 empties the queue, 3 also answers false, and 4 removes
    // the front and runs the next. Statuses 5 and 18 queue new actions, and the unknown -3 and 99
    // leave the queue as it was, like 0.
    const Case cases[] = {
        {0, {"s0", "s1"}, true},  {1, {"s1"}, true},        {2, {}, true},
        {3, {}, false},           {4, {"s1"}, true},        {5, {"56", "16"}, true},
        {6, {"s0", "s1"}, true},  {7, {"s0", "s1"}, true},  {18, {"4", "s0", "s1"}, true},
        {-3, {"s0", "s1"}, true}, {99, {"s0", "s1"}, true},
    };
    for (const Case& c : cases) {
        unit->ClearActions();
        g_Scripts.clear();
        Queue(unit, 4, {c.status});
        Queue(unit, 4, {0});
        EXPECT_EQ(unit->ProcessActions(), c.answer) << c.status;
        EXPECT_EQ(Describe(unit), c.queue) << c.status;
        EXPECT_EQ(g_Scripts[0].starts, 1) << c.status;
        // Only status 4 lets the second action start in the same tick; after status 1 it is at the
        // front but has to wait for the next tick.
        EXPECT_EQ(g_Scripts[1].starts, c.status == 4 ? 1 : 0) << c.status;
        if (c.status == 5) {
            const auto* probe = dynamic_cast<const CrewProbe*>(unit->GetAction(1));
            ASSERT_NE(probe, nullptr);
            EXPECT_EQ(probe->seat, -1);
            EXPECT_EQ(probe->flag, 0);
        }
        if (c.status == 18) {
            const auto* wait = dynamic_cast<const CAction_Wait*>(unit->GetFrontAction());
            ASSERT_NE(wait, nullptr);
            // The wait that status 18 puts in front still holds its full 20 ticks, since it has
            // not started in this tick.
            EXPECT_EQ(wait->m_iTicks, 20);
        }
    }
}

TEST_F(QueueTest, AnActionThatReplacesItsOwnQueueOutlivesItsCallAndKeepsItsStatusToItself) {
    struct Case {
        const char* name;
        int32_t mode; // -1 clears the queue without queueing
        int32_t status;
        Names queue;
        int newStarts; // Start calls of the action queued during the call, in this tick
        bool newPending;
        bool oldPending;
        bool answer = true; // false: the owner leaves the world
    };
    // s0 makes the calls, s1 waits behind it and s2 is queued from inside s0's Start. If s0 is no
    // longer queued, its status must not hit s2, except that removing the owner still takes
    // effect. If s0 is still queued, finishing removes s0 itself, even when s2 now stands in front
    // of it.
    const Case cases[] = {
        {"replaced, finished", 0, ActFinished, {"s2"}, 0, true, false},
        {"replaced, finished and run next", 0, ActFinishedRunNext, {"s2"}, 0, true, false},
        {"replaced, cancelled", 0, ActCancelled, {"s2"}, 0, true, false},
        {"replaced, removes the owner", 0, ActRemoveOwner, {}, 0, false, false, false},
        {"replaced, restart", 0, ActRestart, {"s2"}, 0, true, false},
        {"cleared, finished", -1, ActFinished, {}, 0, false, false},
        {"kept by mode 5, finished", 5, ActFinished, {"s2"}, 0, true, false},
        {"kept by mode 5, running", 5, ActRunning, {"s0", "s2"}, 0, true, false},
        {"pushed in front, finished", 2, ActFinished, {"s2", "s1"}, 0, true, false},
        {"pushed in front, run next", 2, ActFinishedRunNext, {"s2", "s1"}, 1, false, false},
        {"pushed in front, restart", 2, ActRestart, {"s2", "s0", "s1"}, 0, true, true},
        {"pushed in front, cancelled", 2, ActCancelled, {}, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit->ClearActions();
        g_Scripts.clear();
        Queue(unit, 4, {c.status});
        Queue(unit, 4, {0});
        // Runs inside s0's Start, so the queue is changed while ProcessActions is still working on
        // it. Afterwards Next reads the action's own script index, so the action must stay alive
        // until its call returns.
        g_Scripts[0].during = [this, &c] {
            if (c.mode < 0)
                unit->ClearActions();
            else
                Queue(unit, c.mode, {0});
        };
        EXPECT_EQ(unit->ProcessActions(), c.answer);
        EXPECT_EQ(Describe(unit), c.queue);
        EXPECT_EQ(g_Scripts[0].starts, 1);
        const bool oldQueued = std::find(c.queue.begin(), c.queue.end(), "s0") != c.queue.end();
        // By the end of the tick s0 must be deleted exactly when it has left the queue; its
        // deletion is put off, not dropped.
        EXPECT_EQ(g_Scripts[0].deleted, !oldQueued);
        if (c.mode >= 0) {
            EXPECT_EQ(g_Scripts[2].starts, c.newStarts);
            for (int32_t i = 0; i < unit->GetActionCount(); ++i) {
                const auto* a = dynamic_cast<const ScriptedAction*>(unit->GetAction(i));
                if (a && a->m_iScript == 2) {
                    EXPECT_EQ(a->m_bStartPending != 0, c.newPending);
                }
                if (a && a->m_iScript == 0) {
                    EXPECT_EQ(a->m_bStartPending != 0, c.oldPending);
                }
            }
        }
    }
    // The action queued in the call runs from the next tick.
    unit->ClearActions();
    g_Scripts.clear();
    Queue(unit, 4, {ActFinished});
    g_Scripts[0].during = [this] { Queue(unit, 0, {ActFinished}); };
    // The first tick swaps s0 for s1 and ignores the finished status of s0; the second starts s1,
    // which finishes and leaves the queue empty.
    unit->ProcessActions();
    unit->ProcessActions();
    EXPECT_EQ(g_Scripts[1].starts, 1);
    EXPECT_EQ(unit->GetActionCount(), 0);
}

TEST_F(QueueTest, AQueueChangedFromADestructorKeepsEveryOtherEntryAndFreesEachActionOnce) {
    // The front action's end pushes a wait in front of the rest.
    Queue(unit, 4, {});
    Queue(unit, 4, {});
    g_Scripts[0].onDelete = [this] { unit->AddAction(2, kActWait, ActionArgs().Int(100)); };
    // While s0 is being destroyed, its hook pushes the wait to the front. Finishing must remove s0
    // and not whatever is at the front by then, so the wait and s1 both remain.
    unit->FinishAction();
    EXPECT_TRUE(g_Scripts[0].deleted);
    EXPECT_EQ(Describe(unit), Names({"4", "s1"}));
    unit->ClearActions();

    // Its end replaces the whole queue, itself included, while the queue is cleared.
    Queue(unit, 4, {});
    Queue(unit, 4, {});
    // The scripts were not cleared, so these two actions are s2 and s3. Destroying s2 replaces the
    // queue, which also deletes s3 and leaves just the wait.
    g_Scripts[2].onDelete = [this] { unit->AddAction(0, kActWait, ActionArgs().Int(100)); };
    unit->FinishAction();
    EXPECT_TRUE(g_Scripts[2].deleted);
    EXPECT_TRUE(g_Scripts[3].deleted);
    EXPECT_EQ(Describe(unit), Names({"4"}));
}

TEST_F(QueueTest, StartUpdateAndRestart) {
    // Status 6 from Start runs Start again on the next tick, then Update.
    Queue(unit, 4, {6, 0, 0});
    unit->ProcessActions();
    unit->ProcessActions();
    unit->ProcessActions();
    EXPECT_EQ(g_Scripts[0].starts, 2);
    EXPECT_EQ(g_Scripts[0].updates, 1);

    // Mode 1 never calls Start.
    unit->ClearActions();
    // The script answers 0 to the first Update and 1 to the second, so the action is gone after
    // two ticks.
    Queue(unit, 1, {0, 1});
    unit->ProcessActions();
    unit->ProcessActions();
    EXPECT_EQ(g_Scripts[1].starts, 0);
    EXPECT_EQ(g_Scripts[1].updates, 2);
    EXPECT_EQ(unit->GetActionCount(), 0);

    // A chain of status-4 actions is worked off in one tick.
    Queue(unit, 4, {4});
    Queue(unit, 4, {4});
    Queue(unit, 4, {4});
    Queue(unit, 4, {0});
    // s2, s3 and s4 each finish and hand on at once, so s5 gets its Start in this same call and
    // stays because it answers 0.
    EXPECT_TRUE(unit->ProcessActions());
    EXPECT_EQ(Describe(unit), Names({"s5"}));
    EXPECT_EQ(g_Scripts[5].starts, 1);
    unit->ClearActions();
    Queue(unit, 4, {4});
    // With nothing behind it, a status 4 ends the chain and the owner stays in the world.
    EXPECT_TRUE(unit->ProcessActions());
    EXPECT_EQ(unit->GetActionCount(), 0);
}

TEST_F(QueueTest, LookupsInsertAndRemove) {
    EXPECT_EQ(unit->GetActionNumber(), -1);
    EXPECT_EQ(unit->GetLastActionNumber(), -1);
    Queue(unit, 4, {});
    unit->AddAction(4, kActWait, ActionArgs().Int(100));
    EXPECT_EQ(unit->GetActionNumber(), kScripted);
    EXPECT_EQ(unit->GetLastActionNumber(), kActWait);
    CAction* front = unit->GetFrontAction();
    EXPECT_EQ(unit->GetActionAfter(front), unit->GetAction(1));
    EXPECT_EQ(unit->GetActionAfter(unit->GetAction(1)), nullptr);
    CAction* idle = unit->InsertActionAfter(front, kActIdle, ActionArgs());
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(Describe(unit), Names({"s0", "0", "4"}));
    // It was never queued, so the insertion must fail and leave the count at 3. Its script index
    // is 0, which is valid here because one script has been pushed; its destructor writes to that
    // entry.
    ScriptedAction stranger(nullptr);
    EXPECT_EQ(unit->InsertActionAfter(&stranger, kActIdle, ActionArgs()), nullptr);
    EXPECT_EQ(unit->GetActionCount(), 3);
    unit->RemoveAction(idle);
    EXPECT_EQ(Describe(unit), Names({"s0", "4"}));
    unit->FinishAction();
    unit->FinishAction();
    // The queue held two entries, so this third call finds it empty and must do nothing.
    unit->FinishAction();
    EXPECT_EQ(unit->GetActionCount(), 0);
}

TEST_F(QueueTest, SaveAndLoadLeaveOutWhatCannotBeSaved) {
    unit->AddAction(4, kActWait, ActionArgs().Int(1000));
    Queue(unit, 4, {});
    g_Scripts[0].canSave = false;
    unit->AddAction(4, kActIdle);
    // Starting turns the argument 1000 into 20 ticks and the second call counts one down, which is
    // why the loaded wait must have 19 left and no pending start.
    unit->ProcessActions(); // the wait starts
    unit->ProcessActions(); // and counts one tick
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    ASSERT_TRUE(unit->SaveActions(out));
    std::vector<uint8_t> bytes = sink.Data();
    int32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    // The count includes the action that cannot be saved. The loader has to pass over that entry,
    // so three are announced and two come back.
    EXPECT_EQ(count, 3);

    TestUnit* copy = w.Add(kKindPerson, 10, 10);
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(copy->LoadActions(in));
    EXPECT_EQ(Describe(copy), Names({"4", "0"}));
    const auto* wait = dynamic_cast<const CAction_Wait*>(copy->GetFrontAction());
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->m_iTicks, 19);
    EXPECT_EQ(wait->m_bStartPending, 0);
    EXPECT_EQ(wait->m_ppOwner, unit->m_ppHandle); // the owner saved by kind and index

    // A count out of range or a number without a class ends the record.
    auto fails = [&](std::vector<uint8_t> b) {
        TestUnit t(kKindPerson, 1, 1);
        Platform::BinaryReader r = Platform::BinaryReader::FromMemory(b.data(), b.size());
        bool ok = t.LoadActions(r);
        // Refusing is not enough: the reader itself must be in the failed state, so that whoever
        // reads on from it notices.
        return !ok && r.Failed();
    };
    EXPECT_TRUE(fails({0xff, 0xff, 0xff, 0xff}));
    EXPECT_TRUE(fails({1, 0, 0, 0, 151, 0, 0, 0}));
    EXPECT_TRUE(fails({1, 0, 0, 0, 17, 0, 0, 0})); // 17 has no class yet
    // Two entries are announced, but the data ends after one number.
    EXPECT_TRUE(fails({2, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}));
}

TEST_F(QueueTest, MovementOperations) {
    FakeFollower* car = new FakeFollower();
    // Actions reach their owner through a CBaseObject**, so the car needs a slot in the world's
    // table before anything is queued on it.
    car->m_ppHandle = w.world.GetSlot(kKindCar, w.world.InsertIntoTable(kKindCar, car));
    // Builds the full argument list of a go action in the order ScriptedMove reads it; 1.5, 2.5
    // and 7 are the follow values and the range.
    auto go = [&](int32_t flags, CBaseObject** target = nullptr, double x = 0, double y = 0) {
        return ActionArgs()
            .Double(x)
            .Double(y)
            .Int(-1)
            .Int(0)
            .Int(flags)
            .Double(0)
            .Double(0)
            .Int(0)
            .Handle(target)
            .Double(1.5)
            .Double(2.5)
            .Int(7);
    };
    auto flagsOf = [&](int32_t i) { return dynamic_cast<CMoveAction*>(car->GetAction(i))->m_iFlags; };

    // Mode 2 resets the look-ahead, finishing resets the movement state.
    car->AddAction(2, kActGo, go(MovePlanned));
    EXPECT_EQ(car->log, "L");
    car->AddAction(4, kActGo, go(MoveMachineMade));
    car->AddAction(4, kActGo, go(0));
    car->log.clear();
    car->DropSkippableMoves();
    // One entry is dropped, and the single "R" in the log shows one finish. DropFlaggedMoves then
    // takes the other flagged move, and a repeated call leaves the unflagged one alone.
    EXPECT_EQ(car->GetActionCount(), 2);
    EXPECT_EQ(car->log, "R");
    car->DropFlaggedMoves();
    EXPECT_EQ(car->GetActionCount(), 1);
    car->DropFlaggedMoves();
    EXPECT_EQ(car->GetActionCount(), 1);

    // Chained legs in front of a go action are dropped; the last loses its flag.
    car->ClearActions();
    car->AddAction(4, kActGo, go(MoveChained));
    car->AddAction(4, kActGo, go(MoveChained));
    car->AddAction(4, kActTurn, ActionArgs().Double(0).Double(0).Int(3).Int(1).Int(0));
    car->DropChainedMoves();
    EXPECT_EQ(Describe(car), Names({"143", "147"}));
    EXPECT_EQ(flagsOf(0), 0);

    // Advance: a chained go action pointing elsewhere gets a turn in front.
    car->ClearActions();
    car->log.clear();
    car->AddAction(4, kActGo, go(0));
    // The target lies 100 to the right at the same y, which is the direction that gives heading 4
    // for the inserted turn.
    car->AddAction(4, kActGo, go(MoveChained, nullptr, car->m_fPosX + 100, car->m_fPosY));
    car->AdvanceMoveQueue();
    EXPECT_EQ(Describe(car), Names({"147", "143"}));
    const auto* turn = dynamic_cast<const ScriptedMove*>(car->GetFrontAction());
    EXPECT_EQ(turn->m_iHeading, 4);
    EXPECT_EQ(turn->m_iFlags, MoveMachineMade);
    EXPECT_EQ(turn->value, 1);
    // Without the chain and with no further leg it is marked for no road route.
    car->ClearActions();
    car->AddAction(4, kActGo, go(0));
    car->AddAction(4, kActGo, go(0));
    // The front move is finished first, so the flag checked next belongs to the second one, now at
    // index 0.
    car->AdvanceMoveQueue();
    EXPECT_EQ(flagsOf(0), MoveNoRoadRoute);

    // Retarget: a seek becomes a go with its values; a go follows its target.
    TestUnit* target = w.Add(kKindObject, 300, 400);
    car->ClearActions();
    car->AddAction(4, kActSeekObject,
                   ActionArgs()
                       .Double(5)
                       .Double(6)
                       .Int(9)
                       .Int(MovePlanned)
                       .Handle(target->m_ppHandle)
                       .Double(1.5)
                       .Double(2.5)
                       .Int(7));
    car->RetargetMove();
    // Fetched after the call, because the seek was replaced by a new action. The planned flag is
    // not carried over, while position, heading and target are.
    auto* move = dynamic_cast<ScriptedMove*>(car->GetFrontAction());
    ASSERT_EQ(move->m_iKind, kActGo);
    EXPECT_EQ(move->m_dX, 5);
    EXPECT_EQ(move->m_iHeading, 9);
    EXPECT_EQ(move->m_iFlags, MoveMachineMade);
    EXPECT_EQ(move->target.target, target->m_ppHandle);
    EXPECT_EQ(move->target.range, 7);
    // On a go action the same call changes the entry in place, so move stays valid. The
    // destination becomes the target's position, without the follow values 1.5 and 2.5 added.
    car->RetargetMove();
    EXPECT_EQ(move->m_dX, 300);
    EXPECT_EQ(move->m_dY, 400);

    // Status 8 without a road route plans a path instead; status 15 queues the next leg.
    car->ClearActions();
    car->log.clear();
    g_Scripts.clear();
    Queue(car, 4, {8});
    car->ProcessActions();
    // The road route is tried first and refused, as roadRoute is false, so the path search
    // follows.
    EXPECT_EQ(car->log, "PF");
    car->ClearActions();
    car->log.clear();
    car->legCount = 2;
    Queue(car, 4, {15});
    car->AddAction(4, kActGo, go(0));
    car->ProcessActions();
    // The leg goes in front (look-ahead reset) and AdvanceMoveQueue finishes the front.
    EXPECT_EQ(car->log, "QLMRB");
    EXPECT_EQ(Describe(car), Names({"s1", "143"}));
    car->ClearActions();
    car->legCount = 1;
    Queue(car, 4, {17});
    car->AddAction(4, kActGo, go(MovePlanned));
    car->log.clear();
    car->ProcessActions();
    // With a leg count of 1 the search is freed and no leg is queued, so s2 and the go stay as
    // they were.
    EXPECT_EQ(car->log, "QX");
    EXPECT_EQ(Describe(car), Names({"s2", "143"}));
}

TEST_F(QueueTest, ShorthandsQueueMovesAndTurns) {
    struct Case {
        int32_t mode;
        Names queue; // starting from [s0, s1]
    };
    // The turn has to come straight after its move in every mode. Mode 1 appends here, although
    // AddAction would put a mode 1 action in front.
    const Case cases[] = {
        {0, {"143", "147"}},
        {1, {"s0", "s1", "143", "147"}},
        {2, {"143", "147", "s0", "s1"}},
        {3, {"s0", "143", "147", "s1"}},
        {4, {"s0", "s1", "143", "147"}},
        {5, {"s0", "143", "147"}},
    };
    for (const Case& c : cases) {
        unit->ClearActions();
        g_Scripts.clear();
        Queue(unit, 4, {});
        Queue(unit, 4, {});
        unit->QueueMoveTo(c.mode, 40, 50, 6);
        EXPECT_EQ(Describe(unit), c.queue) << c.mode;
    }
    unit->ClearActions();
    // Heading -1 asks for no final turn, so just the move is queued.
    unit->QueueMoveTo(4, 40, 50, -1);
    EXPECT_EQ(Describe(unit), Names({"143"}));
    // A null target queues nothing and the count stays at 1, so the straight move that follows
    // lands at index 1.
    unit->QueueMoveToObject(4, nullptr, 5);
    EXPECT_EQ(unit->GetActionCount(), 1);
    unit->QueueStraightMove1Flag128(4, 1, 2);
    const auto* straight = dynamic_cast<const ScriptedMove*>(unit->GetAction(1));
    EXPECT_EQ(straight->m_iFlags, MoveStraightLine);
}
