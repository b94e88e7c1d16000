// The patient seats of the F204 and the release from the F109.
#include "Action/CrewFixture.h"

#include "Action/Actions/CasualtyActions.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <filesystem>
#include <gtest/gtest.h>

using kv2test::CrewTest;

namespace {
// The tests create vehicles from type files, put a person at a door point and run orders 80 (load
// a patient), 81 (take one out) and 83 (let the carried person out). Loading needs one tick for
// the ambulance to open its rear door and another to move the patient. Where somebody sits is
// stored twice, as the person's link and as the holder's seat or m_hCarried, so the checks look at
// both sides. A refusal has to leave both as they were.
class CasualtyTest : public CrewTest {
protected:
    void SetUp() override {
        CrewTest::SetUp();
        // A skip in the base SetUp ends only that function, so this one has to return by itself
        // before it uses a fixture that was not built.
        if (IsSkipped())
            return;
        ambulance = Make(DoorVehicle("F204"), 2, 1000, 1000);
    }
    // A paramedic at (x, y) facing dir, carrying an injured person unless empty.
    CPerson* Paramedic(float x, float y, int8_t dir, bool carrying) {
        // The type has to match the hands, since the actions swap between these two types.
        CPerson* p = Unit(carrying ? "ParamedicWithInjured" : "Paramedic", x, y);
        p->m_cActDir = dir;
        if (carrying) {
            CPerson* injured = Patient(600000);
            // Both sides are set as a finished pickup leaves them: the injured links to the
            // carrier, and the carrier holds the handle together with the id that Resolve checks.
            injured->AttachTo(p->m_ppHandle, true);
            SetHandle(injured->m_ppHandle, p->m_hCarried, p->m_iCarriedId);
        }
        return p;
    }
    // The patient waits at (300, 300), away from the ambulance, until a test seats it or puts it
    // into someone's hands.
    CPerson* Patient(int32_t health) {
        CPerson* injured = Unit("Civil - Man1", 300, 300, kRoleCivilian);
        injured->m_bInjured = 1;
        injured->m_iEnergy = health;
        return injured;
    }
    // Door point 1 at (1100, 1100) heading 4, door point 2 at (900, 1100) heading 12.
    ActionArgs Order() const {
        return ActionArgs().Handle(ambulance->m_ppHandle).Int(1100).Int(1100).Int(4).Int(900).Int(1100).Int(12);
    }
    CCar* ambulance = nullptr;
};
} // namespace

TEST_F(CasualtyTest, APatientIsSeatedOnlyFromADoorPointWithItsHeading) {
    struct Case {
        const char* name;
        float x, y;
        int8_t dir;
        bool seated;
    };
    // The reach is 10 on each axis: (910, 1090) is 10 off (900, 1100) both ways and passes, while
    // x = 1111 is 11 off and fails. The heading has to belong to the same door point, so standing
    // at point 1 with point 2's heading 12 is refused.
    const Case cases[] = {
        {"10 off door point 2 with heading 2", 910, 1090, 12, true},
        {"11 off both door points", 1111, 1100, 4, false},
        {"at door point 1 with heading 2", 1100, 1100, 12, false},
        {"at door point 1", 1100, 1100, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPerson* p = Paramedic(c.x, c.y, c.dir, true);
        // Fetched before the order runs, because the paramedic's handle is empty after a
        // successful loading.
        CPerson* injured = static_cast<CPerson*>(*p->m_hCarried);
        ASSERT_TRUE(p->AddAction(0, 80, Order()));
        Tick(2);
        EXPECT_EQ(p->GetActionCount(), 0);
        // The layer is 1 in either outcome, in the seat as in the hands; only the link tells who
        // has the patient.
        EXPECT_EQ(injured->m_iLayer, 1) << "nobody is lost";
        if (c.seated) {
            EXPECT_EQ(injured->m_ppLink, ambulance->m_ppHandle);
            EXPECT_EQ(p->m_hCarried, nullptr);
            EXPECT_EQ(p->m_pType->m_pName, "Paramedic");
        } else {
            EXPECT_EQ(injured->m_ppLink, p->m_ppHandle);
            EXPECT_EQ(p->m_pType->m_pName, "ParamedicWithInjured");
        }
        // Lets the ambulance work off its door actions, so the next case does not start on a busy
        // queue.
        RunOut(ambulance, 50);
    }
}

TEST_F(CasualtyTest, AFullCarrierRefusesAndAnEmptyOneHasNobodyToGive) {
    // The seats fill from 0 upwards and each entry returns its seat, so ten patients leave none
    // free.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(ambulance->EnterF204Car(Patient(1000 + i)->m_ppHandle), i);
    CPerson* p = Paramedic(1100, 1100, 4, true);
    ASSERT_TRUE(p->AddAction(0, 80, Order()));
    Tick(2);
    EXPECT_EQ(p->GetActionCount(), 0);
    EXPECT_EQ(p->m_pType->m_pName, "ParamedicWithInjured") << "still carrying";
    EXPECT_EQ((*p->m_hCarried)->m_ppLink, p->m_ppHandle);
    // The seats are emptied so that the refusals further down cannot come from a full vehicle.
    for (int i = 0; i < 10; ++i)
        ambulance->SetF204Crew(i, nullptr);

    CPerson* empty = Paramedic(1100, 1100, 4, false);
    // The hands are free and the position fits, but there is nobody to take out, so the order ends
    // on its first tick.
    ASSERT_TRUE(empty->AddAction(0, 81, Order()));
    Tick();
    EXPECT_EQ(empty->GetActionCount(), 0);
    EXPECT_EQ(empty->m_hCarried, nullptr);
    // Loading with empty hands, unloading with full ones: refused, nothing changes.
    CPerson* sitting = Patient(5000);
    // With one patient seated and nine seats free, both orders could be carried out if the hands
    // were right.
    ambulance->EnterF204Car(sitting->m_ppHandle);
    empty->AddAction(0, 80, Order());
    p->AddAction(0, 81, Order());
    Tick(2);
    EXPECT_EQ(empty->GetActionCount(), 0);
    EXPECT_EQ(p->GetActionCount(), 0);
    EXPECT_EQ(sitting->m_ppLink, ambulance->m_ppHandle);
    EXPECT_EQ(sitting->m_iLayer, 1);
}

// Seat 2 holds 200000, seats 5 and 7 hold 800000 each. Taking the first occupied seat would give
// the weak one, and letting an equal value win would give seat 7; only a strictly higher value may
// replace the best found so far.
TEST_F(CasualtyTest, UnloadingTakesTheHighestHealthAndTheLowerSeatOnATie) {
    CPerson* weak = Patient(200000);
    CPerson* first = Patient(800000);
    CPerson* second = Patient(800000);
    ambulance->SetF204Crew(2, weak->m_ppHandle);
    ambulance->SetF204Crew(5, first->m_ppHandle);
    ambulance->SetF204Crew(7, second->m_ppHandle);
    CPerson* p = Paramedic(900, 1100, 12, false);
    ASSERT_TRUE(p->AddAction(0, 81, Order()));
    Tick(2);
    EXPECT_EQ(p->GetActionCount(), 0);
    // Resolve checks the handle against its id, so this also shows that both were set.
    EXPECT_EQ(CPerson::Resolve(p->m_hCarried, p->m_iCarriedId), first);
    EXPECT_EQ(first->m_ppLink, p->m_ppHandle);
    EXPECT_EQ(first->m_iLayer, 1);
    EXPECT_EQ(ambulance->m_pF204Crew[5].Object(), nullptr);
    EXPECT_EQ(ambulance->m_pF204Crew[7].Object(), second);
    EXPECT_EQ(p->m_pType->m_pName, "ParamedicWithInjured");
}

TEST_F(CasualtyTest, LoadingSurvivesASavegame) {
    CPerson* p = Paramedic(1100, 1100, 4, true);
    CPerson* injured = static_cast<CPerson*>(*p->m_hCarried);
    ASSERT_TRUE(p->AddAction(0, 80, Order()));
    Tick();
    // The order is now half done: the door is opening and the patient is still in the paramedic's
    // hands, which is the state to be saved.
    EXPECT_EQ(ambulance->GetActionNumber(), 10) << "the rear door opens";
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    ASSERT_TRUE(p->SaveActions(out));
    // The running action is removed first, so that what happens on the next tick can come only
    // from the loaded one.
    p->ClearActions();
    // The reader works on the sink's buffer, so the sink has to stay alive until loading is done.
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(sink.Data().data(), sink.Data().size());
    ASSERT_TRUE(p->LoadActions(in));
    Tick();
    EXPECT_EQ(p->GetActionCount(), 0);
    EXPECT_EQ(injured->m_ppLink, ambulance->m_ppHandle);
    EXPECT_EQ(ambulance->m_pF204Crew[0].Object(), injured);
}

TEST_F(CasualtyTest, TheDecontaminationVehicleLetsItsPersonOutOnEachSide) {
    struct Case {
        int32_t side;
        int32_t facing; // of a vehicle facing 0
    };
    int n = 0;
    // For a vehicle facing 0, the persons let out on sides 0 and 1 face opposite ways (4 and 12),
    // and so do those on sides 2 and 3 (8 and 0).
    for (Case c : {Case{0, 4}, Case{1, 12}, Case{2, 8}, Case{3, 0}}) {
        SCOPED_TRACE(c.side);
        // Each side gets a type name of its own and with it its own type file.
        kv2w::CarTypeFile f = Vehicle("F109-" + std::to_string(c.side));
        // Exit entry 2 is the one the release reads: present allows it and mode selects the side.
        f.exits[2].present = true;
        f.exits[2].mode = c.side;
        // The vehicles stand 400 apart, at x = 700, 1100, 1500 and 1900, so none of them blocks
        // the exit of the next.
        CCar* car = Make(Write(f), 2, 700 + 400 * n++, 2000);
        CPerson* person = Unit("Civil - Man1", 0, 0, kRoleCivilian);
        person->AttachTo(car->m_ppHandle, true);
        car->m_hCarried = person->m_ppHandle;
        ASSERT_TRUE(car->AddAction(4, 83));
        // Only the car's queue is processed, not the whole world: the first call lets the person
        // out, the second ends the action.
        car->ProcessActions();
        EXPECT_EQ(person->m_iLayer, 0);
        EXPECT_EQ(person->m_ppLink, nullptr);
        EXPECT_EQ(person->m_cActDir, c.facing) << "facing back to the vehicle";
        EXPECT_EQ(car->m_hCarried.Object(), nullptr);
        EXPECT_GT(DistanceXY(person->m_fPosX, person->m_fPosY, car->m_fPosX, car->m_fPosY), 10.0f);
        car->ProcessActions();
        EXPECT_EQ(car->GetActionCount(), 0);
    }
    // Without exit data the person stays inside and the action ends normally.
    kv2w::CarTypeFile f = Vehicle("F109-closed");
    f.exits[2].present = false;
    CCar* car = Make(Write(f), 2, 700, 2600);
    CPerson* person = Unit("Civil - Man1", 0, 0, kRoleCivilian);
    person->AttachTo(car->m_ppHandle, true);
    car->m_hCarried = person->m_ppHandle;
    car->AddAction(4, 83);
    car->ProcessActions();
    // One action is still there after the first call, which tells a normal run without effect from
    // a cancellation.
    EXPECT_EQ(car->GetActionCount(), 1);
    EXPECT_EQ(person->m_iLayer, 1);
    EXPECT_EQ(person->m_ppLink, car->m_ppHandle);
    car->ProcessActions();
    EXPECT_EQ(car->GetActionCount(), 0);
    // Moved meanwhile: cancelled. With no one aboard: cancelled.
    car->AddAction(4, 83);
    car->ProcessActions();
    // The first call has started the release at x = 700; the shift by 10 is noticed on the next
    // one.
    car->SetPosition(710, 2600, false, 0);
    car->AddAction(4, 34);
    car->ProcessActions();
    EXPECT_EQ(car->GetActionCount(), 0);
    // The person still links to the car, yet the release counts as having no one aboard, because
    // it goes by m_hCarried.
    car->m_hCarried = SHeldHandle();
    car->AddAction(4, 83);
    car->AddAction(4, 34);
    car->ProcessActions();
    EXPECT_EQ(car->GetActionCount(), 0);
}

TEST_F(CasualtyTest, ASwapToATypeThatCannotBeHadKeepsTheOldType) {
    CPerson* p = Paramedic(1100, 1100, 4, true);
    CPerson* injured = static_cast<CPerson*>(*p->m_hCarried);
    // The paramedic's empty-handed type has no file.
    ASSERT_EQ(types.FindPersonType("Paramedic", true), nullptr);
    // The file can only be missed while the type is not loaded, hence the check before it; a
    // loaded type would be found without any file.
    const std::string file = Game() + "/Persons/Paramedic.kpt";
    if (const std::string native = Platform::ResolvePath(file); !native.empty())
        std::filesystem::remove(native);
    // Lookups go through a directory cache, which could still list the file that was just removed.
    Platform::InvalidateDirectoryCache();
    ASSERT_EQ(Platform::ResolvePath(file), "");
    ASSERT_TRUE(p->AddAction(0, 80, Order()));
    Tick(2);
    // The patient is handed over whether or not the new type can be had, so a failed swap costs
    // only the paramedic's look.
    EXPECT_EQ(injured->m_ppLink, ambulance->m_ppHandle) << "the patient is delivered";
    EXPECT_EQ(p->m_pType->m_pName, "ParamedicWithInjured");
}

TEST_F(CasualtyTest, AReleaseWithoutAFreePlaceKeepsThePersonInside) {
    kv2w::CarTypeFile wall = Vehicle("Wall");
    // A square of 500 to each side covers the surroundings of the car, which stands at the wall's
    // centre, so no place next to it is free.
    for (auto& footprint : wall.footprints)
        footprint = kv2w::RectPolygon(-500, -500, 500, 500);
    Make(Write(wall), 0, 1500, 2500);
    kv2w::CarTypeFile f = Vehicle("F109-walled");
    f.exits[2].present = true;
    CCar* car = Make(Write(f), 2, 1500, 2500);
    CPerson* person = Unit("Civil - Man1", 0, 0, kRoleCivilian);
    person->AttachTo(car->m_ppHandle, true);
    car->m_hCarried = person->m_ppHandle;
    car->AddAction(4, 83);
    car->ProcessActions();
    EXPECT_EQ(person->m_iLayer, 1);
    EXPECT_EQ(person->m_ppLink, car->m_ppHandle);
    // The car keeps its handle and the person its link, so a later release could still find both.
    EXPECT_EQ(car->m_hCarried.Object(), person);
    car->ProcessActions();
    EXPECT_EQ(car->GetActionCount(), 0) << "the action ends normally";
}

TEST_F(CasualtyTest, ARefusalForTheHandsLeavesTheAmbulancesQueueAlone) {
    struct Case {
        const char* name;
        int32_t number;
        bool carrying;
    };
    const Case cases[] = {{"loading with empty hands", 80, false}, {"unloading with full hands", 81, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ambulance->ClearActions();
        // A wait of 60000 ms far outlasts the single tick, so it is still alone in the queue
        // unless the refused order touched the ambulance.
        ASSERT_TRUE(ambulance->AddAction(0, kActWait, ActionArgs().Int(60000)));
        CPerson* p = Paramedic(1100, 1100, 4, c.carrying);
        ASSERT_TRUE(p->AddAction(0, c.number, Order()));
        // One tick is enough: the hands are checked before the door is asked to open.
        Tick();
        EXPECT_EQ(p->GetActionCount(), 0);
        ASSERT_EQ(ambulance->GetActionCount(), 1);
        EXPECT_EQ(ambulance->GetActionNumber(), kActWait) << "the doors stay shut";
    }
}
