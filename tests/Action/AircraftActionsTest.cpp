/*
 * Tests the helicopter and plane actions by queueing them on a unit and stepping the world. Tick
 * runs one step, and TickUntilIdle counts the steps until the unit's queue is empty, so the
 * expected numbers are exact run times. A flying helicopter's y lies 160 above its ground point: a
 * landing moves that into m_iHeight and counts it down, a take-off counts it up and moves it back.
 * Some actions are saved and reloaded midway to show that they go on where they were. Loops over
 * cases delete their units at the end, so that each case starts on free ground.
 */
#include "Action/Actions/HeliActions.h"
#include "Action/VehicleActionFixture.h"
#include "Mission/Mission03.h"
#include "Units/Emitter.h"

#include <gtest/gtest.h>

using kv2test::VehicleActionTest;

namespace {

// The point and heading at which the helicopter must already be; a landing does not fly there
// itself.
ActionArgs Landing(int32_t x, int32_t y, int32_t heading) { return ActionArgs().Int(x).Int(y).Int(heading); }

class AircraftActions : public VehicleActionTest {
protected:
    // Registers the type and places one unit of it. With the default position the ground point is
    // (1000, 1160).
    CCar* Heli(const char* type = "F203", float x = 1000, float y = 1000, int8_t dir = 4) {
        return MakeCar(Car(type), x, y, dir);
    }
    void SetUp() override {
        VehicleActionTest::SetUp();
        // The shadow of a landing or take-off is an object of such a type, so the types must be
        // registered before an action starts.
        Object("F203Shadow", "Misc", 1);
        Object("F304Shadow", "Misc", 1);
    }
};

TEST_F(AircraftActions, ARescueHelicopterLandsTakesOffAndWinchesUpAnInjuredPerson) {
    CCar* heli = Heli();
    ASSERT_EQ(heli->m_iLayer, 4);
    ASSERT_TRUE(heli->AddAction(0, kActHeliLanding, Landing(1000, 1000, 4)));
    Tick(); // Start
    EXPECT_EQ(heli->m_iLayer, 0);
    // Start moves the unit to its ground point at once, 1000 + 160, and the height of 160 makes up
    // for it, so the picture does not jump.
    EXPECT_EQ(heli->m_fPosY, 1160.0f);
    EXPECT_EQ(heli->m_iHeight, 160);
    CObject* shadow = FindObject("F203Shadow");
    ASSERT_NE(shadow, nullptr);
    // While the action runs, the handle for the carried unit holds the shadow.
    EXPECT_EQ(heli->m_hCarried.Object(), shadow);
    EXPECT_EQ(shadow->m_fDrawX, 1000.0f - 54);
    EXPECT_EQ(shadow->m_fDrawY, 1160.0f - 28);
    EXPECT_EQ(shadow->m_iFrame, 15);
    EXPECT_EQ(shadow->m_iPlayMode, 0);
    std::vector<int32_t> frames;
    int updates = 0;
    while (heli->GetActionCount() > 0 && updates < 40) {
        Tick();
        ++updates;
        // The shadow is deleted when the height reaches 0, so the pointer may be read only above
        // that.
        if (heli->m_iHeight > 0)
            frames.push_back(shadow->m_iFrame);
    }
    // Sixteen steps of 10 bring 160 down to 0. After the first the height is 150 and the frame 15,
    // after the fifteenth it is 10 and the frame 1; the last step removes the shadow.
    EXPECT_EQ(updates, 16);
    EXPECT_EQ(frames, (std::vector<int32_t>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(heli->m_iHeight, 0);
    EXPECT_EQ(heli->m_pActAnim, heli->GetCarType()->m_pLanded);
    EXPECT_EQ(FindObject("F203Shadow"), nullptr);
    EXPECT_EQ(heli->m_hCarried.Get(), nullptr);

    ASSERT_TRUE(heli->AddAction(0, kActHeliTakeOff));
    Tick();
    // The layer changes at the start of a take-off, not when the full height is reached.
    EXPECT_EQ(heli->m_iLayer, 4);
    ASSERT_NE(FindObject("F203Shadow"), nullptr);
    EXPECT_EQ(FindObject("F203Shadow")->m_iFrame, 0);
    EXPECT_EQ(TickUntilIdle(heli), 16);
    // At the end the height goes back into y: 1160 - 160 = 1000, and m_iHeight returns to 0.
    EXPECT_EQ(heli->m_fPosY, 1000.0f);
    EXPECT_EQ(heli->m_iHeight, 0);
    EXPECT_EQ(FindObject("F203Shadow"), nullptr);

    // Over an injured person: down, take up, up; the helicopter then carries it.
    CPerson* injured = MakePerson(1000, 1125);
    ASSERT_TRUE(
        heli->AddAction(0, kActF203Pickup, ActionArgs().Handle(injured->m_ppHandle).Int(1000).Int(1000).Int(4)));
    // The pickup turns the helicopter into this type, so it has to be registered before the action
    // gets that far.
    Car("F203WithInjured");
    EXPECT_GT(TickUntilIdle(heli), 2);
    EXPECT_TRUE(heli->IsType("F203WithInjured"));
    // The link runs both ways: the helicopter holds the person, and the person's m_ppLink names
    // the helicopter's slot.
    EXPECT_EQ(heli->m_hCarried.Object(), injured);
    EXPECT_EQ(injured->m_iLayer, 1);
    EXPECT_EQ(injured->m_ppLink, heli->m_ppHandle);
    EXPECT_EQ(heli->m_pActAnim, heli->GetCarType()->m_pStand);
}

TEST_F(AircraftActions, ALandingIsRefusedOffItsPointOrOnTakenGroundAndChangesNothing) {
    struct Case {
        const char* type;
        int32_t x, y, heading;
        bool blocker;
    };
    // One reason per case: x is 1 off, the heading is 5 instead of 4, the type is no helicopter,
    // and a car stands at (1010, 1165) beside the ground point (1000, 1160).
    const Case cases[] = {{"F203", 1001, 1000, 4, false},
                          {"F203", 1000, 1000, 5, false},
                          {"F101", 1000, 1000, 4, false},
                          {"F304", 1000, 1000, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.x) + " " + std::to_string(c.heading));
        CCar* heli = Heli(c.type);
        // Puts the F101 into the air layer as well, so that the layer check below means the same
        // for each case.
        heli->m_iLayer = 4;
        CCar* blocker = c.blocker ? MakeCar(m_pCarType.get(), 1010, 1165, 0) : nullptr;
        // Queueing succeeds even for a landing that can't be done; the refusal comes in the first
        // tick, when the action starts.
        ASSERT_TRUE(heli->AddAction(0, kActHeliLanding, Landing(c.x, c.y, c.heading)));
        Tick();
        EXPECT_EQ(heli->GetActionCount(), 0);
        EXPECT_EQ(heli->m_iLayer, 4);
        EXPECT_EQ(heli->m_fPosY, 1000.0f);
        EXPECT_EQ(heli->m_iHeight, 0);
        // A refused landing must not leave a shadow behind.
        EXPECT_EQ(CountObjects("F"), 0);
        m_pWorld->DeleteCar(heli->m_ppHandle, false);
        if (blocker)
            m_pWorld->DeleteCar(blocker->m_ppHandle, false);
    }
}

TEST_F(AircraftActions, TakeOffIntoBlockedAirKeepsRisingAndGivesUpAtTheMapTop) {
    CCar* heli = Heli("F203", 1000, 200);
    heli->m_iLayer = 0;
    // Flying helicopters over every point the rising test reaches.
    MakeCar(Car("Civil - Helicopter"), 1005, 35, 4);
    MakeCar(Car("Civil - Helicopter"), 1005, 5, 4);
    ASSERT_TRUE(heli->AddAction(0, kActHeliTakeOff));
    const int ticks = TickUntilIdle(heli);
    // At height h the helicopter would end at y 200 - h. Height 160 gives y 40 and 200 gives y 0,
    // all within reach of the two helicopters at y 35 and 5. Height 210 gives -10, beyond the map,
    // so the action gives up.
    EXPECT_EQ(ticks, 1 + 16 + 5); // up to 160, then 170 ... 200 blocked, 210 past the top
    // Giving up restores the landed state in full: layer, height, position, no shadow and an empty
    // carried handle.
    EXPECT_EQ(heli->m_iLayer, 0);
    EXPECT_EQ(heli->m_iHeight, 0);
    EXPECT_EQ(heli->m_fPosY, 200.0f);
    EXPECT_EQ(FindObject("F203Shadow"), nullptr);
    EXPECT_EQ(heli->m_hCarried.Get(), nullptr);
}

TEST_F(AircraftActions, MissionThreeRefusesTheCraterWhileItsDustRises) {
    CMission03& mission = Current<CMission03>();
    CObject* crater = MakeObject(Object("Crater", "Misc", 300), 1000, 1160);
    CObject* dust = MakeObject(Object("Dust", "Particle FX"), 1400, 1400);
    dust->m_pEmitter = std::make_unique<CEmitter>();
    // The handle goes with the object's id, so that a slot used again by another object is not
    // taken for the crater.
    mission.m_hCrater = {crater->m_ppHandle, crater->m_iId};
    struct Case {
        const char* what;
        bool impact;
        bool hold;
        bool dustGone;
        bool refused;
    };
    // The landing is refused when three things hold together: the impact has happened, the emitter
    // is not on hold, and the dust handle is still valid. Each later case breaks one of them.
    const Case cases[] = {{"dust rising", true, false, false, true},
                          {"dust stopped", true, true, false, false},
                          {"dust handle stale", true, false, true, false},
                          {"before the impact", false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mission.m_bImpacted = c.impact ? 1 : 0;
        dust->m_pEmitter->m_bHold = c.hold;
        // An id that differs from the one in the slot makes the handle stale, as if the dust had
        // been deleted.
        mission.m_hCraterSmoke = {dust->m_ppHandle, c.dustGone ? dust->m_iId + 1000 : dust->m_iId};
        CCar* heli = Heli();
        ASSERT_TRUE(heli->AddAction(0, kActHeliLanding, Landing(1000, 1000, 4)));
        Tick();
        // After one tick an accepted landing is in layer 0 already, while a refused one is still
        // in 4.
        EXPECT_EQ(heli->m_iLayer, c.refused ? 4 : 0);
        m_pWorld->DeleteCar(heli->m_ppHandle, false);
        // An accepted landing is cut off after its first tick with its shadow still out; it has to
        // go before the next case looks for one.
        if (CObject* s = FindObject("F203Shadow"))
            m_pWorld->DeleteObject(s->m_ppHandle);
    }
}

TEST_F(AircraftActions, ObservingSetsTheHelicopterOntoANearPointAndGoesToAFarOne) {
    struct Case {
        bool car;
        float dx;
        bool setOnto;
    };
    // The limit is 30 for a car and 10 for a person, and the limit itself counts as far. The
    // target's y of 1160 is exactly the ground point, so just dx decides.
    const Case cases[] = {{true, 29, true}, {true, 30, false}, {false, 9, true}, {false, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.car) + " " + std::to_string(c.dx));
        CCar* heli = Heli("F304");
        CBaseObject* target = c.car ? static_cast<CBaseObject*>(MakeCar(m_pCarType.get(), 1000 + c.dx, 1160, 7))
                                    : MakePerson(1000 + c.dx, 1160);
        ASSERT_TRUE(heli->AddAction(0, kActHeliObserve, ActionArgs().Handle(target->m_ppHandle)));
        Tick();
        if (c.setOnto) {
            EXPECT_EQ(heli->m_fPosX, 1000 + c.dx);
            // The helicopter's y stays 160 above the target's: 1160 - 160 = 1000.
            EXPECT_EQ(heli->m_fPosY, 1000.0f);
            EXPECT_EQ(heli->m_cActDir, target->GetDirection());
            EXPECT_EQ(heli->GetActionNumber(), kActHeliObserve);
        } else {
            EXPECT_EQ(heli->m_fPosX, 1000.0f);
            // For a far target a go action is put in front; the observing action stays behind it
            // and gets its turn after the flight.
            ASSERT_EQ(heli->GetActionCount(), 2);
            EXPECT_EQ(heli->GetActionNumber(), kActGo);
            EXPECT_EQ(heli->GetAction(1)->m_iNumber, kActHeliObserve);
        }
        heli->ClearActions();
        m_pWorld->DeleteCar(heli->m_ppHandle, false);
        if (target->m_iKind == kKindCar)
            m_pWorld->DeleteCar(target->m_ppHandle, false);
        else
            m_pWorld->DeletePerson(target->m_ppHandle, false);
    }
}

TEST_F(AircraftActions, AWinchSavedMidwayGoesOnWithItsPersonAndLiftedFlag) {
    Car("F203WithInjured");
    for (int saveAt : {2, 7}) {
        SCOPED_TRACE(saveAt);
        CCar* heli = Heli();
        CPerson* injured = MakePerson(1000, 1125);
        ASSERT_TRUE(
            heli->AddAction(0, kActF203Pickup, ActionArgs().Handle(injured->m_ppHandle).Int(1003).Int(995).Int(4)));
        for (int i = 0; i < saveAt; ++i)
            Tick();
        auto* before = static_cast<CAction_F203Pickup*>(heli->GetFrontAction());
        ASSERT_NE(before, nullptr);
        // Copied before the reload, which replaces the action that before points to.
        const uint8_t lifted = before->m_bLifted;
        ASSERT_TRUE(Reload(heli));
        // Start gave an offset of 3 in x and 5 in y from the asked point, which the pickup
        // tolerates. The cast shows that the reload built the right class.
        auto* after = dynamic_cast<CAction_F203Pickup*>(heli->GetFrontAction());
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->m_bLifted, lifted);
        EXPECT_EQ(after->GetTargetObject(), injured);
        EXPECT_GT(TickUntilIdle(heli), 0);
        // The restored action has to find the same person again through its saved target, or it
        // could not finish the pickup.
        EXPECT_EQ(heli->m_hCarried.Object(), injured);
        EXPECT_EQ(injured->m_iLayer, 1);
        m_pWorld->DeleteCar(heli->m_ppHandle, false);
    }
}

TEST_F(AircraftActions, APickupWhoseHelicopterDriftedIsCancelled) {
    CCar* heli = Heli();
    CPerson* injured = MakePerson(1000, 1125);
    ASSERT_TRUE(
        heli->AddAction(0, kActF203Pickup, ActionArgs().Handle(injured->m_ppHandle).Int(1000).Int(1000).Int(4)));
    Tick();
    // Now 6 off in x, which is too far; an offset of 5 is still accepted in the winch test above.
    heli->SetPosition(1006, 1000, false, 0);
    Tick();
    EXPECT_EQ(heli->GetActionCount(), 0);
    // Cancelling leaves both sides as before: the type without a person aboard, and the person on
    // the ground.
    EXPECT_TRUE(heli->IsType("F203"));
    EXPECT_EQ(injured->m_iLayer, 0);
    EXPECT_EQ(heli->m_pActAnim, heli->GetCarType()->m_pStand);
}

TEST_F(AircraftActions, ADropSetsThePersonDownBelowBesideAWallOrKeepsItWithNoPlace) {
    // The drop changes the helicopter back to this type, so it must be registered too.
    Car("F203");
    struct Case {
        const char* what;
        int wallHalf; // 0 none
        bool canLie;
        bool placed;
        bool atPoint;
    };
    // The person should land at (1000, 1125), 125 below the helicopter. A wall there moves it to a
    // place beside, and with no place at all it stays aboard.
    const Case cases[] = {
        {"free", 0, true, true, true}, {"wall", 10, true, true, false}, {"no place", 10, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* heli = Heli("F203WithInjured");
        CPerson* injured = MakePerson(500, 500);
        if (!c.canLie) // nowhere to lie
            injured->GetPersonType()->m_pLay = nullptr;
        // Both directions of the link are set by hand, as a finished pickup leaves them.
        injured->AttachTo(heli->m_ppHandle, true);
        heli->m_hCarried = injured->m_ppHandle;
        CObject* wall = c.wallHalf ? MakeObject(Object("Wall", "Misc", c.wallHalf), 1000, 1125) : nullptr;
        ASSERT_TRUE(heli->AddAction(0, kActF203Drop));
        TickUntilIdle(heli);
        if (c.placed) {
            EXPECT_TRUE(heli->IsType("F203"));
            EXPECT_EQ(injured->m_iLayer, 0);
            EXPECT_EQ(heli->m_hCarried.Get(), nullptr);
            // Compares the outcome with the case: exactly at the point when the ground is free,
            // somewhere else when the wall is in the way.
            EXPECT_EQ(injured->m_fPosX == 1000.0f && injured->m_fPosY == 1125.0f, c.atPoint);
            if (c.atPoint)
                EXPECT_EQ(injured->m_cActDir, 4);
        } else {
            // A failed drop keeps the type, the layer and both links together, so that it can be
            // tried again.
            EXPECT_TRUE(heli->IsType("F203WithInjured"));
            EXPECT_EQ(injured->m_iLayer, 1);
            EXPECT_EQ(injured->m_ppLink, heli->m_ppHandle);
            EXPECT_EQ(heli->m_hCarried.Object(), injured);
        }
        m_pWorld->DeleteCar(heli->m_ppHandle, false);
        if (wall)
            m_pWorld->DeleteObject(wall->m_ppHandle);
    }
}

TEST_F(AircraftActions, ADropWithNobodyAboardIsCancelled) {
    CCar* heli = Heli("F203WithInjured");
    ASSERT_TRUE(heli->AddAction(0, kActF203Drop));
    // The queue does not tell why an action ended, so a second drop is driven by hand to see its
    // status.
    std::unique_ptr<CAction> drop(CreateAction(kActF203Drop, heli->m_ppHandle, ActionArgs()));
    ASSERT_TRUE(drop);
    // Start does not notice the missing person; the cancel comes from a later Update.
    EXPECT_EQ(drop->Start(), ActRunning);
    int32_t status = ActRunning;
    for (int i = 0; i < 20 && status == ActRunning; ++i) {
        // Stands in for a tick: the clock goes on by 50 ms and the animation moves, which the drop
        // may be waiting for.
        g_dwGameTime += 50;
        heli->Animate();
        status = drop->Update();
    }
    EXPECT_EQ(status, ActCancelled);
}

TEST_F(AircraftActions, TheSearchlightSwitchesOnlyOnAPoliceHelicopterWithTwoLights) {
    struct Case {
        const char* type;
        int lights;
        bool switched;
    };
    const Case cases[] = {{"F304", 2, true}, {"F304", 1, false}, {"F203", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.lights));
        CCar* heli = MakeCar(Car(c.type, 3, 4.0f, c.lights), 1000, 1000, 4);
        ASSERT_TRUE(heli->AddAction(0, kActF304Light));
        // Start and one update, whether or not there is a light to switch.
        EXPECT_EQ(TickUntilIdle(heli), 2);
        // The searchlight is the second light; with one light index 1 does not exist and must not
        // be read.
        if (c.lights >= 2)
            EXPECT_EQ(heli->m_pLights[1].bDayState, c.switched ? 1 : 0);
        ASSERT_TRUE(heli->AddAction(0, kActF304LightOff));
        EXPECT_EQ(TickUntilIdle(heli), 2);
        if (c.lights >= 2)
            EXPECT_EQ(heli->m_pLights[1].bDayState, 0);
        m_pWorld->DeleteCar(heli->m_ppHandle, false);
    }
}

TEST_F(AircraftActions, ThePlaneFliesAlongDirectionSixAndAPlaneWithoutSpeedStopsAtOnce) {
    CCar* plane = MakeCar(Car("F111", 0, 8.0f), 100, 100, 0);
    ASSERT_TRUE(plane->AddAction(0, kActF111Fly, ActionArgs().Int(0).Int(200)));
    const int ticks = TickUntilIdle(plane);
    EXPECT_GT(ticks, 2);
    // The flight ends once y reaches the asked 200. From (100, 100) that puts x near 300, since x
    // grows twice as fast as y.
    EXPECT_GE(plane->m_fPosY, 200.0f);
    EXPECT_NEAR(plane->m_fPosX - 100.0f, 2 * (plane->m_fPosY - 100.0f), 0.1f); // direction 6: two right, one down
    EXPECT_EQ(plane->m_pActAnim, plane->GetCarType()->m_pGo);

    CCar* still = MakeCar(Car("F111", 0, 0.0f), 100, 300, 0);
    ASSERT_TRUE(still->AddAction(0, kActF111Fly, ActionArgs().Int(0).Int(2000)));
    // Without speed the plane could not get to y 2000, so the action has to end by itself and not
    // wait for the arrival.
    EXPECT_EQ(TickUntilIdle(still), 2);
}

class Splash : public AircraftActions {
protected:
    void SetUp() override {
        AircraftActions::SetUp();
        // The effect's type needs an emitter, because the test reads the one its object gets.
        CObjectType* effect = Object("F111Splash", "Particle FX", 1);
        effect->m_pEmitter = std::make_unique<CEmitter>();
        plane = MakeCar(Car("F111", 0, 4.0f), 100, 100, 6);
        burning = Object("Barn", "Misc", 5);
    }
    // Fire is a state of the object, not of its type, so the same type also gives the cold object.
    CObject* Burning(float x, float y, const char* name = nullptr) {
        CObject* o = MakeObject(burning, x, y);
        o->m_iFireState = 1;
        if (name)
            o->SetName(name);
        return o;
    }
    CCar* plane = nullptr;
    CObjectType* burning = nullptr;
};

TEST_F(Splash, ADropOfThreeSecondsCoolsByDistancePushesPersonsAndRunsSixtyTicks) {
    CObject* at0 = Burning(2000, 2000);
    CObject* at400 = Burning(2400, 2000);
    CObject* at800 = Burning(2800, 2000);
    CObject* cold = MakeObject(burning, 2000, 2100);
    CPerson* person = MakePerson(2000, 2300);
    ASSERT_TRUE(plane->AddAction(0, kActF111Splash, ActionArgs().Int(3000).Int(2000).Int(2000)));
    Tick();
    // The cooling is written as a negative weight in entry 3: -200 at the splash point, a quarter
    // of that at 400 and nothing at 800.
    EXPECT_EQ(at0->m_aEscape[3].weight, -200);
    EXPECT_EQ(at400->m_aEscape[3].weight, -50);
    EXPECT_EQ(at800->m_aEscape[3].weight, 0);
    // Just 100 away, but it does not burn, so there is nothing to cool.
    EXPECT_EQ(cold->m_aEscape[3].weight, 0);
    // Persons use entry 2. This one stands 300 below the point, so its way out has a positive y.
    EXPECT_EQ(person->m_aEscape[2].weight, 10000);
    EXPECT_GT(person->m_aEscape[2].y, 0.0f); // away from the splash point
    CObject* effect = FindObject("F111Splash");
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->m_pEmitter->m_bOff);
    // The effect follows the plane with a fixed offset of 140 in both axes; the splash point plays
    // no part in where it is drawn.
    EXPECT_EQ(effect->m_fDrawX, plane->m_fPosX + 140);
    EXPECT_EQ(effect->m_fDrawY, plane->m_fPosY + 140);
    // 3000 ms are 60 ticks, and the one that started the drop already counts.
    EXPECT_EQ(TickUntilIdle(plane), 59);
    EXPECT_EQ(FindObject("F111Splash"), nullptr);
    EXPECT_EQ(plane->m_pActAnim, plane->GetCarType()->m_pGo);
}

TEST_F(Splash, MissionNineSparesItsZeppelins) {
    StartMission();
    // The same names in mission 4 show that both the number and the name are needed to spare an
    // object.
    for (int32_t mission : {9, 4}) {
        SCOPED_TRACE(mission);
        m_pMission->m_iMissionNumber = mission;
        CObject* left = Burning(2000, 2000, "zep_left");
        CObject* right = Burning(2010, 2000, "zep_right");
        CObject* other = Burning(1990, 2000, "barn");
        // 50 ms are a single tick, so the drop is over before the next mission number is tried.
        ASSERT_TRUE(plane->AddAction(0, kActF111Splash, ActionArgs().Int(50).Int(2000).Int(2000)));
        Tick();
        EXPECT_EQ(left->m_aEscape[3].weight != 0, mission != 9);
        EXPECT_EQ(right->m_aEscape[3].weight != 0, mission != 9);
        EXPECT_NE(other->m_aEscape[3].weight, 0);
        for (CObject* o : {left, right, other})
            m_pWorld->DeleteObject(o->m_ppHandle);
    }
}

TEST_F(Splash, ARestoredDropTakesBackItsEffectAndRemovesItAtTheEnd) {
    ASSERT_TRUE(plane->AddAction(0, kActF111Splash, ActionArgs().Int(1000).Int(2000).Int(2000)));
    for (int i = 0; i < 5; ++i)
        Tick();
    ASSERT_NE(FindObject("F111Splash"), nullptr);
    ASSERT_TRUE(Reload(plane));
    // 1000 ms are 20 ticks and five have run, so 15 must survive the reload.
    EXPECT_EQ(static_cast<CAction_F111Splash*>(plane->GetFrontAction())->m_iTicks, 15);
    EXPECT_EQ(TickUntilIdle(plane), 15);
    // The restored action must hold the effect again; otherwise nobody would remove it here.
    EXPECT_EQ(FindObject("F111Splash"), nullptr);
}

TEST_F(AircraftActions, ALandingSavedMidwayFinishesWithoutAStrayShadow) {
    CCar* heli = Heli();
    ASSERT_TRUE(heli->AddAction(0, kActHeliLanding, Landing(1000, 1000, 4)));
    for (int i = 0; i < 6; ++i)
        Tick();
    ASSERT_TRUE(Reload(heli));
    // A landing takes 1 + 16 ticks; with six done before the reload, 11 remain.
    EXPECT_EQ(TickUntilIdle(heli), 11);
    EXPECT_EQ(heli->m_iHeight, 0);
    EXPECT_EQ(FindObject("F203Shadow"), nullptr);
}

TEST_F(AircraftActions, TheFactoryBuildsEveryAircraftNumber) {
    CCar* heli = Heli();
    for (int32_t n : {kActHeliLanding, kActHeliTakeOff, kActHeliObserve, kActF111Fly, kActF111Splash, kActF203Pickup,
                      kActF203Drop, kActF304Light, kActF304LightOff}) {
        SCOPED_TRACE(n);
        // The class must be registered and also build an empty object, which loading a saved
        // action relies on.
        EXPECT_TRUE(HasActionClass(n));
        std::unique_ptr<CAction> empty(CreateEmptyAction(n, heli->m_ppHandle));
        EXPECT_NE(empty, nullptr);
    }
}

} // namespace

namespace {

TEST_F(AircraftActions, ATakeOffUnderAnotherFlyingHelicopterIsCancelled) {
    CCar* heli = Heli("F203", 1000, 1160);
    heli->m_iLayer = 0;
    // Start tests the air where the helicopter stands. A block there cancels the action in the
    // first tick, unlike one met at the end of the rise, which lets it climb further.
    MakeCar(Car("F304"), 1010, 1165, 4); // in the air right over the landed one
    ASSERT_TRUE(heli->AddAction(0, kActHeliTakeOff));
    Tick();
    EXPECT_EQ(heli->GetActionCount(), 0);
    EXPECT_EQ(heli->m_iLayer, 0);
    EXPECT_EQ(FindObject("F203Shadow"), nullptr);
}

} // namespace
