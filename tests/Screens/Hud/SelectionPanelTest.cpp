#include "Screens/Hud/SelectionPanel.h"
#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Cursors/Cursors.h"
#include "Screens/Hud/ECG.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/WorldServices.h"

#include "HudFixture.h"

#include <deque>

namespace {

using hudtest::HudFixture;

// The panel sits on the lower edge of the 768 high screen, so points inside it are given relative
// to this row.
constexpr int kPanelY = 768 - kv2w::kHudPanel.h;

// Units of named types, each in a slot of its own as the world tables keep them.
class SelectionPanelTest : public HudFixture {
protected:
    // Each person gets a type object of its own, so a test can change personTypes.back() right
    // after this call without touching other persons. The reference stays valid when more are
    // added, because the vector only moves the pointers.
    CPerson& Person(const char* type, int32_t id) {
        personTypes.push_back(std::make_unique<CPersonType>(type));
        persons.push_back(std::make_unique<CPerson>(0));
        CPerson& p = *persons.back();
        p.m_pType = personTypes.back().get();
        p.m_iId = id;
        p.m_iEnergy = kFullHealth;
        Slot(p);
        return p;
    }
    // Like Person, with a type of its own reachable as carTypes.back() until the next call. The
    // seat count goes into the type, the crew list and the car's own counter, which have to agree.
    CCar& Car(const char* type, int32_t id, int32_t seats) {
        carTypes.push_back(std::make_unique<CCarType>(type));
        carTypes.back()->m_iCrew = seats;
        cars.push_back(std::make_unique<CCar>());
        CCar& c = *cars.back();
        c.m_pType = carTypes.back().get();
        c.m_iId = id;
        c.m_iEnergy = kFullHealth;
        c.m_pCrew.resize(static_cast<size_t>(seats));
        c.m_iCrew = seats;
        c.m_pF204Crew.resize(10);
        c.m_iF204Seats = 10;
        Slot(c);
        return c;
    }
    // A handle is the address of a slot that holds the object's pointer, so the slot must not move
    // while a handle is in use. Appending to a deque keeps the addresses of its elements; a
    // growing vector would leave earlier handles dangling.
    void Slot(CBaseObject& o) {
        slots.push_back(&o);
        o.m_ppHandle = &slots.back();
    }
    // The link consists of the handle and the id of the carried person. Tests that undo it reset
    // both, to null and -1.
    static void Carry(CPerson& carrier, CPerson& carried) {
        carrier.m_hCarried = carried.m_ppHandle;
        carrier.m_iCarriedId = carried.m_iId;
    }
    // Slides the extension until it rests; the ticks it took.
    static int Settle(CSelectionPanel& panel) {
        // At rest means no sliding, the wanted mode reached and, for a mode other than 0, the
        // extension fully out. At least two updates run, because a fresh link needs more than one
        // before the slide begins, and 100 ends the loop if the panel never rests.
        int ticks = 0;
        do {
            panel.Update(true);
            ++ticks;
        } while ((panel.GetExtensionState() == CSelectionPanel::kSlidingOut ||
                  panel.GetExtensionState() == CSelectionPanel::kSlidingIn ||
                  panel.GetMode() != panel.GetWantedMode() ||
                  (panel.GetMode() != 0 && panel.GetExtensionState() != CSelectionPanel::kOut) || ticks < 2) &&
                 ticks < 100);
        return ticks;
    }

    // Members are destroyed in reverse order, so the units go first and the slots and types they
    // point to go after them. Keep the units last.
    std::vector<std::unique_ptr<CPersonType>> personTypes;
    std::vector<std::unique_ptr<CCarType>> carTypes;
    std::deque<CBaseObject*> slots; // addresses stay put
    std::vector<std::unique_ptr<CPerson>> persons;
    std::vector<std::unique_ptr<CCar>> cars;
};

TEST_F(SelectionPanelTest, TheLinkOfTheShownUnitChoosesTheExtensionMode) {
    // One injured person serves as the load of several carriers; each case looks only at the link
    // from its own unit.
    CPerson& injured = Person("Civil - Man", 100);
    injured.m_bInjured = 1;
    struct Case {
        const char* name;
        CBaseObject* unit;
        int32_t mode;
    };
    CPerson& civilian = Person("Civil - Man", 1);
    CPerson& paramedic = Person("ParamedicWithInjured", 2);
    Carry(paramedic, injured);
    CPerson& firefighter = Person("Firefighter2WithPerson", 3);
    Carry(firefighter, injured);
    // Same type as the paramedic above but without a load: the type alone must not open the
    // extension.
    CPerson& emptyHanded = Person("ParamedicWithInjured", 4);
    // Needs no link at all: an F204 asks for its mode even with nobody aboard.
    CCar& ambulance = Car("F204", 5, 2);
    CCar& rescueCar = Car("F201", 6, 2);
    CPerson& crewParamedic = Person("ParamedicWithInjured", 7);
    Carry(crewParamedic, injured);
    // The F201 carries nobody itself; its mode comes from the paramedic on its first seat and the
    // linked person is the one that paramedic carries.
    rescueCar.SetCrew(0, crewParamedic.m_ppHandle);
    CCar& boat = Car("F109", 8, 1);
    boat.m_hCarried = SHeldHandle(injured.m_ppHandle);
    CCar& emptyBoat = Car("F109", 9, 1);
    CPerson& leader = Person("Policeman", 10);
    CPerson& led = Person("Civil - Man", 11);
    // Leading is a link of its own with a handle and an id, separate from carrying.
    leader.m_hLed = led.m_ppHandle;
    leader.m_iLedId = led.m_iId;
    const Case cases[] = {
        {"a civilian", &civilian, 0},
        {"a paramedic carrying", &paramedic, 2},
        {"a paramedic carrying nobody", &emptyHanded, 0},
        {"an ambulance F204", &ambulance, 3},
        {"a firefighter carrying", &firefighter, 4},
        {"a boat with its load", &boat, 5},
        {"an empty boat", &emptyBoat, 0},
        {"an F201 whose paramedic carries", &rescueCar, 6},
        {"a policeman leading", &leader, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSelectionPanel::WantedMode(c.unit), c.mode);
        // Mode 0 has no linked person and mode 3 belongs to the vehicle itself, so both are left
        // out. The policeman is linked to the person he leads, the others to the injured one.
        if (c.mode != 0 && c.mode != 3) {
            EXPECT_EQ(CSelectionPanel::LinkedPerson(c.unit, c.mode), c.mode == 8 ? &led : &injured);
        }
    }
}

TEST_F(SelectionPanelTest, APickedUpPersonSlidesTheExtensionOutWithinThirteenTicksAndBackWhenDropped) {
    CSelectionPanel panel(&screen);
    EXPECT_EQ(panel.GetY(), kPanelY);
    CPerson& paramedic = Person("ParamedicWithInjured", 2);
    CPerson& injured = Person("Civil - Man", 100);
    panel.SetUnit(paramedic.m_ppHandle);
    panel.Update(true);
    // With no link yet the extension stays in, which gives the slide a known start.
    EXPECT_EQ(panel.GetExtensionState(), CSelectionPanel::kIn);
    Carry(paramedic, injured);
    // Two updates pass before the slide is under way; the 13 ticks are counted from there.
    panel.Update(true);
    panel.Update(true);
    ASSERT_EQ(panel.GetExtensionState(), CSelectionPanel::kSlidingOut);
    int ticks = 0;
    while (panel.GetExtensionState() == CSelectionPanel::kSlidingOut && ticks < 100) {
        panel.Update(true);
        ++ticks;
    }
    EXPECT_EQ(ticks, 13);
    // 130 pixels in 13 ticks make 10 pixels a tick.
    EXPECT_EQ(panel.GetOffset(), 130);
    EXPECT_EQ(panel.GetMode(), CSelectionPanel::kParamedicCarries);

    paramedic.m_hCarried = nullptr;
    paramedic.m_iCarriedId = -1;
    // The way back starts with the first update after the link is cut.
    panel.Update(true);
    EXPECT_EQ(panel.GetExtensionState(), CSelectionPanel::kSlidingIn);
    Settle(panel);
    EXPECT_EQ(panel.GetExtensionState(), CSelectionPanel::kIn);
    EXPECT_EQ(panel.GetOffset(), 0);
    EXPECT_EQ(panel.GetMode(), 0);

    // A unit that goes takes its extension with it.
    Carry(paramedic, injured);
    Settle(panel);
    ASSERT_EQ(panel.GetExtensionState(), CSelectionPanel::kOut);
    panel.SetUnit(nullptr);
    panel.Update(true);
    EXPECT_EQ(panel.GetExtensionState(), CSelectionPanel::kSlidingIn);
}

TEST_F(SelectionPanelTest, AnotherUnitOfTheSameModeSlidesTheOldExtensionInFirst) {
    CSelectionPanel panel(&screen);
    CPerson& first = Person("ParamedicWithInjured", 2);
    CPerson& second = Person("ParamedicWithInjured", 3);
    // Both units want the same mode, so comparing modes alone would not notice the change of
    // patient.
    Carry(first, Person("Civil - Man", 100));
    Carry(second, Person("Civil - Man", 101));
    panel.SetUnit(first.m_ppHandle);
    Settle(panel);
    ASSERT_EQ(panel.GetExtensionState(), CSelectionPanel::kOut);
    panel.SetUnit(second.m_ppHandle);
    panel.Update(true);
    EXPECT_EQ(panel.GetExtensionState(), CSelectionPanel::kSlidingIn) << "the first one's patient goes";
    Settle(panel);
    // The extension may come to rest inside before it slides out for the second unit, and the
    // second call covers that next slide.
    Settle(panel);
    EXPECT_EQ(panel.GetExtensionState(), CSelectionPanel::kOut);
    EXPECT_EQ(panel.GetMode(), CSelectionPanel::kParamedicCarries);
}

TEST_F(SelectionPanelTest, HealthBarsAreHealthTimesWidthOverAMillion) {
    CSelectionPanel panel(&screen);
    CCar& car = Car("F101", 1, 2);
    // Full health is 1000000, so the car's bar is 104 * 500000 / 1000000 = 52 wide. Counted from x
    // = 9 its last pixel is 9 + 51, and 9 + 53 already shows the panel.
    car.m_iEnergy = 500000;
    CPerson& crew = Person("Firefighter", 2);
    crew.m_iEnergy = 250000;
    car.SetCrew(0, crew.m_ppHandle);
    panel.SetUnit(car.m_ppHandle);
    ASSERT_TRUE(kv2test::BeginTestFrame());
    panel.Draw();
    const int barY = kPanelY + 98;
    const uint32_t bar = kv2test::PixelAt(9 + 51, barY), panelColor = kv2test::PixelAt(9 + 70, barY);
    // Only green against red is compared, so the test does not depend on the exact shade.
    EXPECT_GT(bar >> 8 & 0xFFu, bar >> 16 & 0xFFu) << "green: 104 x 0.5 = 52 wide";
    EXPECT_NE(bar, panelColor);
    EXPECT_EQ(kv2test::PixelAt(9 + 53, barY), panelColor) << "the panel shows past the bar";
    // The crew member's bar under its mini: 17 x 0.25 = 4 green pixels on black.
    const int seatX = 123, seatY = kPanelY + 24 + 21;
    EXPECT_NE(kv2test::PixelAt(seatX + 3, seatY) & 0x00FF00u, 0u);
    EXPECT_EQ(kv2test::PixelAt(seatX + 6, seatY), 0x000000u);
    EXPECT_EQ(misc1.lines.back().text, "unbekannt") << "no unit record";
}

// A block of frames, each a plain square of its colour.
std::unique_ptr<CBlock> Plain(std::initializer_list<uint32_t> colors, int size) {
    // Frame numbers follow the order of the colours, so a pixel read back tells which frame was
    // drawn.
    auto block = std::make_unique<CBlock>(static_cast<int>(colors.size()));
    int i = 0;
    for (uint32_t c : colors) {
        std::vector<uint32_t> pixels(static_cast<size_t>(size * size), c);
        block->CreateFrameFromBuffer(i++, size, size, false, pixels.data());
    }
    return block;
}

TEST_F(SelectionPanelTest, PortraitsAndMinisAreTheFramesOfTheTypesSymbol) {
    // As the start-up loads them: the mask pictures and the five minis.
    auto carPics = Plain({0xFF000080u, 0xFF0000FFu}, 40);
    auto personPics = Plain({0xFF008000u, 0xFF800000u, 0xFF808000u, 0xFFFF00FFu}, 40);
    auto minis = Plain({0xFF101010u, 0xFF202020u, 0xFF303030u, 0xFF00FFFFu, 0xFF505050u}, 16);
    // The globals are pointed at blocks owned by this test, so the old pointers must be back
    // before those blocks are freed at its end.
    CBlock* saved[] = {g_pCarMaskPics, g_pPersonMaskPics, g_pMinis};
    g_pCarMaskPics = carPics.get();
    g_pPersonMaskPics = personPics.get();
    g_pMinis = minis.get();
    CSelectionPanel panel(&screen);
    CCar& car = Car("F101", 1, 2);
    // Applies to the car made just above; another Car call in between would change what back()
    // means.
    carTypes.back()->m_sSymbol = 1;
    CPerson& crew = Person("Policeman", 2);
    personTypes.back()->m_sSymbol = 3; // a policeman with the firefighter's mini and portrait
    car.SetCrew(0, crew.m_ppHandle);
    panel.SetUnit(car.m_ppHandle);
    ASSERT_TRUE(kv2test::BeginTestFrame());
    panel.Draw();
    // Ten pixels inside the 40 pixel portrait, clear of its border. Symbol 1 must pick the second
    // car picture.
    EXPECT_EQ(kv2test::PixelAt(5 + 10, kPanelY + 19 + 10), 0x0000FFu) << "car portrait frame 1";
    EXPECT_EQ(kv2test::PixelAt(123 + 5, kPanelY + 24 + 5), 0x00FFFFu) << "mini frame 3";
    // The same person now fills the panel instead of a seat, so symbol 3 picks from the person
    // pictures rather than the minis.
    panel.SetUnit(crew.m_ppHandle);
    ASSERT_TRUE(kv2test::BeginTestFrame());
    panel.Draw();
    EXPECT_EQ(kv2test::PixelAt(5 + 10, kPanelY + 19 + 10), 0xFF00FFu) << "person portrait frame 3";
    g_pCarMaskPics = saved[0];
    g_pPersonMaskPics = saved[1];
    g_pMinis = saved[2];
}

TEST_F(SelectionPanelTest, AnInjuredPersonShowsItsStateAndItsBarBlinksEveryThreeTicks) {
    CSelectionPanel panel(&screen);
    CPerson& p = Person("Civil - Man", 1);
    p.m_bInjured = 1;
    // Without a diagnosis the panel must not give the state away, so the text says unclassified
    // although the state is known here.
    p.m_iMedicalState = 2;
    panel.SetUnit(p.m_ppHandle);
    panel.Draw();
    ASSERT_FALSE(misc1.lines.empty());
    EXPECT_EQ(misc1.lines[0].text, "nicht klassifiziert");
    EXPECT_EQ(misc1.lines[0].x, 11);
    p.m_bDiagnosed = 1;
    std::vector<bool> blink;
    // Seven ticks cover one run of three without the blink, one run of three with it and the start
    // of the next.
    for (int i = 0; i < 7; ++i) {
        panel.Update(true);
        blink.push_back(panel.GetBlink());
    }
    EXPECT_EQ(blink, (std::vector<bool>{false, false, false, true, true, true, false}));
    p.m_iMedicalState = 5;
    // Drops the lines of the first drawing, so the count below belongs to this one alone.
    misc1.lines.clear();
    panel.Draw();
    ASSERT_EQ(misc1.lines.size(), 2u);
    EXPECT_EQ(misc1.lines[0].text, "tot");
    EXPECT_EQ(misc1.lines[0].x, 13);
    p.m_iMedicalState = 1;
    // By the rhythm above this eighth tick would still be off, so a true value shows that the
    // state, not the counter, decides.
    panel.Update(true);
    EXPECT_TRUE(panel.GetBlink()) << "below state 2 the bar stays";
}

TEST_F(SelectionPanelTest, AnotherUnitHidesTheHeartMonitorAndStartsItOver) {
    std::string error;
    ASSERT_TRUE(kv2w::WriteEcgFiles({{2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 0}}, &error));
    CECG ecg;
    ASSERT_TRUE(ecg.Load());
    g_pECG = &ecg;
    CSelectionPanel panel(&screen);
    CPerson& a = Person("Doctor", 1);
    CPerson& b = Person("Doctor", 2);
    CPerson& dead = Person("Civil - Man", 3);
    dead.m_iMedicalState = 5;
    panel.SetUnit(a.m_ppHandle);
    ecg.SetVisible(true);
    // Following a dead patient takes the monitor to phase 4, which differs from the starting phase
    // 2 and so makes a restart visible.
    ecg.FollowPatient(dead.m_ppHandle);
    for (int i = 0; i < 6; ++i) {
        // The monitor animates by game time, so the clock has to advance with each call.
        g_dwGameTime += 50;
        ecg.Animate(true);
    }
    ASSERT_EQ(ecg.GetPhase(), 4);
    // Selecting the same unit again must change nothing, or every repeated selection would
    // interrupt the trace.
    panel.SetUnit(a.m_ppHandle);
    EXPECT_TRUE(ecg.IsVisible()) << "the same unit again";
    EXPECT_EQ(ecg.GetPhase(), 4);
    panel.SetUnit(b.m_ppHandle);
    EXPECT_FALSE(ecg.IsVisible());
    EXPECT_EQ(ecg.GetPhase(), 2);
    // Shown again by hand, so that hiding it on an empty selection can be seen.
    ecg.SetVisible(true);
    panel.SetUnit(nullptr);
    EXPECT_FALSE(ecg.IsVisible());
    // The monitor is a local object, so the global must not keep its address, and the clock goes
    // back to 0 for the tests that follow.
    g_pECG = nullptr;
    g_dwGameTime = 0;
}

// Stands in for a doctor's treatment: its target is the patient.
class HealProbe : public CAction {
public:
    explicit HealProbe(CBaseObject** owner) : CAction(owner) {}
    // Reads the patient's handle and id from the queued arguments; the number that follows them is
    // left unread.
    HealProbe(CBaseObject** owner, ActionArgReader& args) : CAction(owner) { patient = args.Handle(&patientId); }
    int32_t Start() override { return 0; }
    int32_t Update() override { return 0; }
    bool CanSave() override { return false; }
    // This is how the panel learns whom a doctor treats. The id is optional, so it is written only
    // when the caller asks for it.
    CBaseObject** GetTargetHandle(int32_t* id) const override {
        if (id)
            *id = patientId;
        return patient;
    }
    CBaseObject** patient = nullptr;
    int32_t patientId = -1;
};

TEST_F(SelectionPanelTest, ADoctorTreatingShowsThePatientWithTheHeartMonitor) {
    // Action 27 now creates the probe; the former class is kept and put back at the end.
    const SActionClass old = SetActionClass(27, ActionClassOf<HealProbe>());
    std::string error;
    ASSERT_TRUE(kv2w::WriteEcgFiles({{2, 1}, {2, 1}, {2, 1}}, &error));
    CECG ecg;
    ASSERT_TRUE(ecg.Load());
    g_pECG = &ecg;
    CSelectionPanel panel(&screen);
    CPerson& doctor = Person("Doctor", 1);
    CPerson& patient = Person("Civil - Man", 2);
    patient.m_bInjured = 1;
    patient.m_bDiagnosed = 1;
    patient.m_iMedicalState = 3;
    // The arguments must come in the order the probe reads them, with the handle first.
    ASSERT_TRUE(doctor.AddAction(0, 27, ActionArgs().Handle(patient.m_ppHandle).Int(0)));
    panel.SetUnit(doctor.m_ppHandle);
    Settle(panel);
    EXPECT_EQ(panel.GetMode(), CSelectionPanel::kPatient);
    EXPECT_EQ(panel.GetExtensionState(), CSelectionPanel::kOut);
    EXPECT_FALSE(ecg.IsVisible()) << "a patient without the heart-monitor flag gets none";
    // Only the flag changes, so the next update alone has to bring the monitor up without a new
    // selection.
    patient.m_bHeartMonitor = 1;
    panel.Update(true);
    EXPECT_TRUE(ecg.IsVisible());
    std::vector<bool> blink;
    for (int i = 0; i < 4; ++i) {
        panel.Update(true);
        blink.push_back(panel.GetBlink());
    }
    // Blink runs last three ticks, so four ticks in a row cannot all be true unless the bar stands
    // still.
    EXPECT_NE(blink, std::vector<bool>(4, true)) << "the doctor's critical patient blinks";
    // The flag gone, the monitor goes.
    patient.m_bHeartMonitor = 0;
    panel.Update(true);
    EXPECT_FALSE(ecg.IsVisible());
    // The queued probe is removed before action 27 gets its former class back.
    doctor.ClearActions();
    g_pECG = nullptr;
    SetActionClass(27, old);
}

class CrewSeatClick : public SelectionPanelTest {
protected:
    void SetUp() override {
        SelectionPanelTest::SetUp();
        if (Stopped())
            return;
        // Kept before the skills are created and put back after they are destroyed, so later tests
        // find the services as they were.
        savedServices = g_WorldServices;
        ASSERT_TRUE(CreateSkills());
        getOut = FindSkill("Skill_CrewGetOut");
        ASSERT_NE(getOut, nullptr);
    }
    void TearDown() override {
        // The cars were given a skill, so they go before DestroySkills; otherwise they would
        // outlive what they point to.
        cars.clear();
        DestroySkills();
        g_WorldServices = savedServices;
        SelectionPanelTest::TearDown();
    }
    // A vehicle with a firefighter in its first seat that offers the crew's exit.
    CCar& Crewed(const char* type) {
        CCar& car = Car(type, 50, 2);
        car.AddSkill(getOut, {});
        car.SetCrew(0, Person("Firefighter", 51).m_ppHandle);
        return car;
    }
    // Gives the numbers of the queued actions in order, so a test can compare a whole queue at
    // once.
    std::vector<int32_t> Queue(const CCar& car) {
        std::vector<int32_t> numbers;
        for (int i = 0; i < car.GetActionCount(); ++i)
            numbers.push_back(car.GetAction(i)->m_iNumber);
        return numbers;
    }
    // Seats are 25 pixels apart, and the point lies 5 pixels inside the mini. It covers the upper
    // row only.
    bool ClickSeat(CSelectionPanel& panel, int seat) {
        return panel.OnLButtonUp(123 + 25 * seat + 5, kPanelY + 24 + 5);
    }

    WorldServices savedServices;
    CSkill* getOut = nullptr;
    // Empty animations that matter by address: a unit counts as landed or up when its current
    // animation is the one its type names for that.
    CAnimation landed{}, flying{}, up{};
};

TEST_F(CrewSeatClick, ALandedHelicopterLetsTheCrewOutAndAFlyingOneDoesNot) {
    CSelectionPanel panel(&screen);
    CCar& heli = Crewed("F203");
    carTypes.back()->m_pLanded = &landed;
    heli.m_pActAnim = &flying;
    panel.SetUnit(heli.m_ppHandle);
    // The click is taken because it hits a seat, yet nothing may be queued while the helicopter is
    // in the air.
    EXPECT_TRUE(ClickSeat(panel, 0));
    EXPECT_TRUE(Queue(heli).empty());
    heli.m_pActAnim = &landed;
    EXPECT_TRUE(ClickSeat(panel, 0));
    // Only the current animation changed between the two clicks, so it alone decides whether the
    // crew may leave.
    EXPECT_EQ(Queue(heli), (std::vector<int32_t>{9, 16, 9}));
}

// Stands in for the ladder's leave actions and keeps the rider and the three values it got.
class LadderProbe : public CAction {
public:
    explicit LadderProbe(CBaseObject** owner) : CAction(owner) {}
    // Reads the rider first and then three numbers, which is the order the panel must queue them
    // in.
    LadderProbe(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
        rider = args.Handle();
        for (int32_t& v : values)
            v = args.Int();
    }
    int32_t Start() override { return 0; }
    int32_t Update() override { return 0; }
    bool CanSave() override { return false; }
    // Starts at an address that no object has and that is never followed. A null afterwards proves
    // that the panel really passed null; the -1 values below do the same for the zeros.
    CBaseObject** rider = reinterpret_cast<CBaseObject**>(1);
    int32_t values[3] = {-1, -1, -1};
};

class ScopedLadderProbe {
public:
    // Puts the probe in place of an action's class and keeps the former one, so the destructor
    // restores it even when a failed assertion leaves the test early.
    explicit ScopedLadderProbe(int32_t number)
        : m_iNumber(number), m_Old(SetActionClass(number, ActionClassOf<LadderProbe>())) {}
    ~ScopedLadderProbe() { SetActionClass(m_iNumber, m_Old); }

private:
    int32_t m_iNumber;
    SActionClass m_Old;
};

TEST_F(CrewSeatClick, ALadderUpComesDownFirstWithNobodyRidingIt) {
    ScopedLadderProbe up91(91), down92(92);
    CSelectionPanel panel(&screen);
    CCar& ladder = Crewed("F106");
    carTypes.back()->m_pUp = &up;
    // The current animation is the type's raised one, so the ladder counts as up.
    ladder.m_pActAnim = &up;
    panel.SetUnit(ladder.m_ppHandle);
    EXPECT_TRUE(ClickSeat(panel, 0));
    // The two ladder actions 91 and 92 come first, then the same 9, 16, 9 that lets a crew out
    // elsewhere.
    EXPECT_EQ(Queue(ladder), (std::vector<int32_t>{91, 92, 9, 16, 9}));
    for (int i : {0, 1}) {
        // The cast holds because both numbers are registered to the probe for the length of this
        // test.
        const auto* probe = static_cast<const LadderProbe*>(ladder.GetAction(i));
        EXPECT_EQ(probe->rider, nullptr);
        EXPECT_EQ(std::vector<int32_t>(probe->values, probe->values + 3), (std::vector<int32_t>{0, 0, 0}));
    }
    EXPECT_TRUE(ClickSeat(panel, 0)) << "while it comes down";
    // A second click must not queue the exit again while the first one is still pending.
    EXPECT_EQ(Queue(ladder), (std::vector<int32_t>{91, 92, 9, 16, 9}));
}

TEST_F(CrewSeatClick, AVehicleWithoutTheSkillOrDuringTheTutorialIgnoresTheClick) {
    CSelectionPanel panel(&screen);
    CCar& car = Car("F101", 60, 2);
    // The seat is taken, so the missing skill is the only thing that can stop the exit.
    car.SetCrew(0, Person("Firefighter", 61).m_ppHandle);
    panel.SetUnit(car.m_ppHandle);
    EXPECT_TRUE(ClickSeat(panel, 0));
    EXPECT_TRUE(Queue(car).empty());
    CCar& crewed = Crewed("F101");
    panel.SetUnit(crewed.m_ppHandle);
    g_pCurrentMission = &mission;
    // This vehicle has the skill and a crew, so only the tutorial can hold the crew back.
    mission.m_bTutorial = 1;
    EXPECT_TRUE(ClickSeat(panel, 0));
    EXPECT_TRUE(Queue(crewed).empty());
    mission.m_bTutorial = 0;
    // Crewed fills seat 0 only, so seat 1 is free; the return value says that the panel was hit,
    // not that anybody left.
    EXPECT_TRUE(ClickSeat(panel, 1)) << "a free seat lets nobody out but is a seat";
    EXPECT_FALSE(panel.OnLButtonUp(500, 500)) << "off the panel";
}

TEST_F(SelectionPanelTest, ATypeWithTenSeatsDrawsAndOffersEight) {
    CSelectionPanel panel(&screen);
    CCar& bus = Car("F101", 1, 10);
    // Fills all ten seats, two more than the panel offers, so drawing and hit testing must both
    // stop in time.
    for (int i = 0; i < 10; ++i) {
        CPerson& p = Person("Firefighter", 10 + i);
        p.m_pText = "Mann " + std::to_string(i);
        bus.SetCrew(i, p.m_ppHandle);
    }
    panel.SetUnit(bus.m_ppHandle);
    panel.Draw();
    // Four minis fill a row, so x = 123 + 3 * 25 = 198 in the second row is index 7, the last seat
    // on offer.
    EXPECT_TRUE(panel.OnMouseMove(198 + 5, kPanelY + 57 + 5));
    EXPECT_STREQ(panel.GetText(), "Mann 7");
    // Away from the seats the name must go again.
    EXPECT_TRUE(panel.OnMouseMove(60, kPanelY + 50));
    EXPECT_STREQ(panel.GetText(), "");
}

TEST_F(SelectionPanelTest, ThePortraitLeadsToTheDatabaseAndTheEdgesStayFree) {
    std::vector<std::string> entries;
    // Both names this test leads to count as known; only the other one, Seil, is refused.
    g_HudServices.isEntryKnown = [](const char* name) { return std::string(name) != "Seil"; };
    g_HudServices.setDatabaseEntry = [&entries](const char* name) { entries.push_back(name); };
    g_HudServices.unitRecordName = [](const char* name, bool) -> const char* {
        return std::string(name) == "Axt" ? "Feuerwehraxt" : nullptr;
    };
    CSelectionPanel panel(&screen);
    CPerson& axe = Person("FirefighterAxe", 1);
    panel.SetUnit(axe.m_ppHandle);
    // The left part of the portrait stands for the tool in the person's hands, the right part for
    // the person. The person has no record name here, so its text falls back to unbekannt.
    EXPECT_TRUE(panel.OnMouseMove(20, kPanelY + 40));
    EXPECT_STREQ(panel.GetText(), "Datenbank \"Feuerwehraxt\"");
    EXPECT_TRUE(panel.OnMouseMove(60, kPanelY + 40));
    EXPECT_STREQ(panel.GetText(), "Datenbank \"unbekannt\"");
    EXPECT_TRUE(panel.OnLButtonUp(20, kPanelY + 40));
    EXPECT_TRUE(panel.OnLButtonUp(60, kPanelY + 40));
    // The database gets the internal names, not the record names shown in the text.
    EXPECT_EQ(entries, (std::vector<std::string>{"Axt", "FirefighterAxe"}));
    // Each of the two clicks also sends key 32 to the screen.
    EXPECT_EQ(screen.keys, (std::vector<uint32_t>{32, 32}));
    // The outermost pixels are refused although they lie on the panel: column 2 here and row 764
    // of 768 below.
    EXPECT_FALSE(panel.OnMouseMove(2, kPanelY + 40));
    EXPECT_FALSE(panel.OnMouseMove(60, 764));
    EXPECT_TRUE(panel.OnLButtonDown(60, kPanelY + 40));
    EXPECT_FALSE(panel.OnLButtonDown(600, kPanelY + 40));
}

} // namespace
