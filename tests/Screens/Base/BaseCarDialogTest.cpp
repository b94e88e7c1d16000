// The vehicle dispatch dialog of the base screen: money, rows, seats, confirmation,
// the tutorial's questions, the texts and the picture, driven by clicks and keys.
#include "Screens/Base/BaseCarDialogFixture.h"
#include "Screens/Base/UnitRecord.h"

using namespace kv2test;

namespace {

// The tutorial as a double: it notes the dialog's type and answers OK as told.
class DialogTutorial : public CBaseMission {
public:
    // Money of -1 means unlimited, so no price gets in the way of the tutorial's questions.
    DialogTutorial() {
        m_iMissionNumber = kTutorialMission;
        m_bTutorial = 1;
        m_iMoney = -1;
    }
    void OnCarDialogOpened(const char* carType) override { opened = carType; }
    // The answer decides whether OK closes the dialog; asked counts how often the question came.
    bool OnCarDialogConfirmed() override {
        ++asked;
        return agree;
    }
    std::string opened;
    int asked = 0;
    bool agree = false;
};

class BaseCarDialogTest : public BaseDialogTest {
protected:
    void SetUp() override {
        BaseDialogTest::SetUp();
        if (Stopped())
            return;
        // With 5000 to spend, the F101 leaves 2000: one firefighter at 1500 fits and a second does
        // not. The F201 costs 1000 and leaves 4000, enough for a full crew.
        fireEngine = Car("F101", 3000, 6, 0);
        ambulance = Car("F201", 1000, 3);
        firefighter = Person("Firefighter", 1500, {"F101"});
        // The doctor rides in both vehicles. The lower-case f101 must match the F101, since the
        // tests expect him in its second row.
        doctor = Person("Doctor", 500, {"F201", "f101"});
        paramedic = Person("Paramedic", 400, {"F201"});
        ASSERT_TRUE(fireEngine && ambulance && firefighter && doctor && paramedic);
    }
    // Rows and seats relative to the dialog.
    void ClickRow(int row) { ClickOn(carDialog, 400, CBaseCarDialog::kRowTop[row] + 30); }
    // Aims ten and eleven pixels inside the seat's corner, so the click does not hang on its edge.
    void ClickSeat(int seat) {
        ClickOn(carDialog, CBaseCarDialog::kSeatX[seat] + 10, CBaseCarDialog::kSeatY[seat] + 11);
    }
    void ClickOk() { ClickOn(carDialog, 100, 330); }
    void ClickCancel() { ClickOn(carDialog, 200, 330); }
    int FilledSeats() const {
        int n = 0;
        for (const CPersonType* s : carDialog->m_apSeats)
            n += s != nullptr;
        return n;
    }

    CCarType* fireEngine = nullptr;
    CCarType* ambulance = nullptr;
    CPersonType* firefighter = nullptr;
    CPersonType* doctor = nullptr;
    CPersonType* paramedic = nullptr;
};

TEST_F(BaseCarDialogTest, OpensCentredAsTheModalWidgetAndChargesThePrice) {
    carDialog->Open(Vehicle(fireEngine));
    EXPECT_TRUE(carDialog->IsOpen());
    EXPECT_EQ(base->GetModalWidget(), carDialog);
    // The dialog's corner is at 512 - 305 = 207 and 384 - 180 = 204.
    EXPECT_EQ(carDialog->GetX(), 1024 / 2 - 610 / 2);
    EXPECT_EQ(carDialog->GetY(), 768 / 2 - 360 / 2);
    EXPECT_EQ(carDialog->GetWidth(), 610);
    EXPECT_EQ(carDialog->GetHeight(), 360);
    EXPECT_EQ(Money(), 2000);
    EXPECT_EQ(carDialog->m_aRows[0].pType, firefighter);
    EXPECT_EQ(carDialog->m_aRows[1].pType, doctor);
    EXPECT_EQ(carDialog->m_aRows[2].pType, nullptr) << "the paramedic rides only in the F201";
}

// Follows the balance: 2000 after the vehicle, 500 after a firefighter, too little for the next at
// 1500. Emptying the seat returns 1500, and cancelling with one seated returns 1500 and 3000
// together.
TEST_F(BaseCarDialogTest, MoneyMovesWithEverySeatAndCancelRestoresIt) {
    carDialog->Open(Vehicle(fireEngine));
    ASSERT_EQ(Money(), 2000);
    ClickRow(0);
    EXPECT_EQ(Money(), 500);
    EXPECT_EQ(carDialog->m_apSeats[0], firefighter);
    ClickRow(0);
    EXPECT_EQ(Money(), 500) << "the second firefighter is refused";
    EXPECT_EQ(carDialog->m_apSeats[1], nullptr);
    // The text says that there is not enough money left.
    EXPECT_EQ(Message(), "Sie haben nicht mehr genug Geld");
    ClickSeat(1);
    EXPECT_EQ(Money(), 500) << "an empty seat gives nothing back";
    ClickSeat(0);
    EXPECT_EQ(Money(), 2000);
    EXPECT_EQ(carDialog->m_apSeats[0], nullptr);
    ClickRow(0);
    ClickCancel();
    EXPECT_EQ(Money(), 5000);
    EXPECT_FALSE(carDialog->IsOpen());
    EXPECT_EQ(base->GetModalWidget(), nullptr);
}

TEST_F(BaseCarDialogTest, UnlimitedMoneyIsNeverChargedNorRefused) {
    // -1 is a mark and not an amount. Charging, refunding and cancelling must all leave it alone;
    // a plain subtraction would make it -3001.
    mission.m_iMoney = -1;
    carDialog->Open(Vehicle(fireEngine));
    for (int i = 0; i < 4; ++i)
        ClickRow(0);
    EXPECT_EQ(FilledSeats(), 4);
    EXPECT_EQ(Money(), -1);
    ClickSeat(2);
    EXPECT_EQ(Money(), -1);
    KeyUp(Platform::VK_ESCAPE);
    EXPECT_FALSE(carDialog->IsOpen());
    EXPECT_EQ(Money(), -1);
    EXPECT_EQ(Message(), "");
}

// The limit of one doctor and one paramedic belongs to the F201. It has three seats and money
// enough, so a refusal there can come only from this rule, and the F101 in the last case takes two
// doctors.
TEST_F(BaseCarDialogTest, AnAmbulanceTakesOneDoctorAndOneParamedic) {
    struct Case {
        const char* vehicle;
        std::vector<CPersonType*> added;
        int seated;
    };
    const Case cases[] = {
        {"F201", {doctor, doctor}, 1},
        {"F201", {paramedic, paramedic}, 1},
        {"F201", {doctor, paramedic, paramedic, doctor}, 2},
        {"F101", {doctor, doctor}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicle);
        mission.m_iMoney = 5000;
        carDialog->Open(Vehicle(types.FindCarType(c.vehicle, true)));
        const int32_t before = Money();
        int32_t price = 0;
        // Calls the dialog directly, so that the order of the rows plays no part.
        for (CPersonType* p : c.added)
            carDialog->AddCrewMember(p);
        for (const CPersonType* s : carDialog->m_apSeats)
            price += s ? s->m_iTypeParamA : 0;
        EXPECT_EQ(FilledSeats(), c.seated);
        // A refused person must not be charged: doctor and paramedic together cost 900, however
        // often each is offered.
        EXPECT_EQ(Money(), before - price);
        EXPECT_EQ(Message(), "") << "refused silently";
        // Closes the dialog so that the next case starts with a fresh one.
        carDialog->Cancel();
    }
}

TEST_F(BaseCarDialogTest, AtMostEightSeatsAreOffered) {
    // Without a limit on money, only the number of seats can stop the clicks. The vehicle has room
    // for twelve, and the last four of the twelve clicks must do nothing.
    mission.m_iMoney = -1;
    CCarType* bus = Car("F108", 100, 12);
    Person("Policeman", 10, {"F108"});
    carDialog->Open(Vehicle(bus));
    EXPECT_EQ(carDialog->GetSeatCount(), 8);
    for (int i = 0; i < 12; ++i)
        ClickRow(0);
    EXPECT_EQ(FilledSeats(), 8);
}

TEST_F(BaseCarDialogTest, OnlyTheHireableTypesThatRideInTheVehicleFillTheRowsAndAFifthIsReported) {
    CCarType* van = Car("F105", 100, 8);
    // Five hireable types for four rows: the Psychologist is the one left over and reported. The
    // Civilian may ride too but cannot be hired, so he must take no row.
    for (const char* name : {"Firefighter2", "Firefighter3", "Shooter", "Sniper", "Psychologist"})
        Person(name, 10, {"F105"});
    Person("Civilian", 10, {"F105"});
    carDialog->Open(Vehicle(van));
    const char* expected[] = {"Firefighter2", "Firefighter3", "Shooter", "Sniper"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(carDialog->m_aRows[i].pType, nullptr) << i;
        EXPECT_EQ(carDialog->m_aRows[i].pType->m_pName, expected[i]);
    }
    EXPECT_TRUE(Shown("CanGoInCar count exceeds"));
}

TEST_F(BaseCarDialogTest, TheDogTrainerBringsTheTypeOfItsPortrait) {
    // Written without being loaded, so the dialog has to load the type itself when it finds the
    // trainer.
    kv2w::PersonTypeFile withDog;
    withDog.name = "RescueDogTrainerWithDog";
    withDog.footprint = kv2w::RectPolygon(-4, -4, 4, 4);
    ASSERT_TRUE(kv2w::WritePersonType(Game(), withDog));
    CPersonType* trainer = Person("RescueDogTrainer", 700, {"F101"});
    carDialog->Open(Vehicle(fireEngine));
    EXPECT_EQ(carDialog->m_aRows[2].pType, trainer);
    ASSERT_NE(carDialog->m_pDogHandlerType, nullptr);
    EXPECT_EQ(carDialog->m_pDogHandlerType->m_pName, "RescueDogTrainerWithDog");
    EXPECT_EQ(carDialog->m_aRows[3].pType, nullptr) << "the type loaded meanwhile is not hireable";
    // Close only ends the dialog and drops the portrait's type; the 3000 come back through Cancel
    // alone.
    carDialog->Close();
    EXPECT_EQ(carDialog->m_pDogHandlerType, nullptr);
    EXPECT_EQ(Money(), 2000) << "Close gives nothing back";
}

TEST_F(BaseCarDialogTest, OkAndEnterConfirmWithoutRefundAndEscCancels) {
    carDialog->Open(Vehicle(fireEngine));
    ClickRow(0);
    ClickOk();
    EXPECT_FALSE(carDialog->IsOpen());
    EXPECT_EQ(base->GetModalWidget(), nullptr);
    EXPECT_EQ(Money(), 500);

    mission.m_iMoney = 5000;
    carDialog->Open(Vehicle(fireEngine));
    KeyUp(Platform::VK_RETURN);
    EXPECT_FALSE(carDialog->IsOpen());
    EXPECT_EQ(Money(), 2000);

    // Starts from the 2000 that the confirmed vehicle left over, so cancelling must lead back to
    // 2000 and not to 5000.
    carDialog->Open(Vehicle(fireEngine));
    KeyUp(Platform::VK_ESCAPE);
    EXPECT_FALSE(carDialog->IsOpen());
    EXPECT_EQ(Money(), 2000);
}

// Open reports the vehicle's type to the current mission, so the tutorial has to be installed
// before it. Each press of OK then asks the tutorial, and a refusal leaves the dialog open.
TEST_F(BaseCarDialogTest, TheTutorialSeesTheDialogAndDecidesOnOk) {
    DialogTutorial tutorial;
    g_pCurrentMission = &tutorial;
    carDialog->Open(Vehicle(fireEngine));
    EXPECT_EQ(tutorial.opened, "F101");
    KeyUp(Platform::VK_ESCAPE);
    ClickCancel();
    EXPECT_TRUE(carDialog->IsOpen()) << "Esc and Cancel do nothing";
    ClickOk();
    EXPECT_EQ(tutorial.asked, 1);
    EXPECT_TRUE(carDialog->IsOpen());
    tutorial.agree = true;
    ClickOk();
    EXPECT_FALSE(carDialog->IsOpen());
    // The tutorial lives only as long as this test, so the global must stop pointing at it.
    g_pCurrentMission = &mission;
}

TEST_F(BaseCarDialogTest, TheTutorialFindsRowsAndCountsSeats) {
    // Two doctors and a firefighter cost 2500, more than the 2000 that the vehicle would leave, so
    // the limit is lifted.
    mission.m_iMoney = -1;
    carDialog->Open(Vehicle(fireEngine));
    int x = 0, y = 0;
    // Names are compared without regard to case. The position is on the screen, not relative to
    // the dialog, and a type without a row gives -1 for both values.
    carDialog->GetCrewButtonPosition("doctor", x, y);
    EXPECT_EQ(x, carDialog->GetX() + 300);
    EXPECT_EQ(y, carDialog->GetY() + 130);
    carDialog->GetCrewButtonPosition("Paramedic", x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    ClickRow(1);
    ClickRow(1);
    ClickRow(0);
    EXPECT_EQ(carDialog->CountCrewOfType("DOCTOR"), 2);
    EXPECT_EQ(carDialog->CountCrewOfType("Firefighter"), 1);
    EXPECT_EQ(carDialog->CountCrewOfType("Paramedic"), 0);
}

TEST_F(BaseCarDialogTest, TheVehiclePictureOpensItsDatabaseEntryOnMissionControl) {
    carDialog->Open(Vehicle(fireEngine));
    ClickOn(carDialog, 80, 70);
    EXPECT_TRUE(carDialog->IsOpen()) << "the viewer has no entry for the F101";
    Send(Platform::WM_MOUSEMOVE, 0, Platform::MakeLParam(carDialog->GetX() + 80, carDialog->GetY() + 70));
    EXPECT_EQ(base->GetCursor(), &g_aCursors[0]);

    // Becomes known while the dialog is open, so the entry has to be looked up on the mouse move
    // and click, not once in Open.
    known = "F101";
    Send(Platform::WM_MOUSEMOVE, 0, Platform::MakeLParam(carDialog->GetX() + 80, carDialog->GetY() + 70));
    EXPECT_EQ(base->GetCursor(), &g_aCursors[22]) << "the info cursor";
    ClickOn(carDialog, 80, 70);
    EXPECT_EQ(shownEntry, "F101");
    EXPECT_FALSE(carDialog->IsOpen());
    EXPECT_EQ(Money(), 5000) << "the dialog cancels";
    EXPECT_EQ(g_pCurrentLocation, control) << "Space took the base screen to mission control";
}

// Crew and cost come from the vehicle's type, the other values from its record. The axe exists as
// an object but has no record, so the equipment lists only the hose and the ladder. The line for
// the missing affiliation stays, with nothing after its colon.
TEST_F(BaseCarDialogTest, TextsComeFromTheUnitRecordsAndAMissingTextPrintsEmpty) {
    for (const char* item : {"Hose", "Axe", "Ladder"})
        ASSERT_NE(Object(item), nullptr);
    Database({{"F101",
               {{"Name", "L\xF6schfahrzeug"},
                {"Speed", "90 km/h"},
                {"Throughput", "1600 l/min"},
                {"Equipment", "Hose,Axe,Ladder"}}},
              {"Firefighter", {{"Name", "Feuerwehrmann"}}},
              {"Hose", {{"Name", "Schlauch"}}},
              {"Ladder", {{"Name", "Leiter"}}}});
    carDialog->Open(Vehicle(fireEngine));
    // Forgets what was printed so far, so that only the following Draw is examined.
    font.prints.clear();
    carDialog->Draw();
    const int x = carDialog->GetX(), y = carDialog->GetY();
    EXPECT_EQ(font.At(x + 35, y + 150), "Einheit: L\xF6schfahrzeug\nZugeh\xF6rigkeit: \nBesatzung: 6\nKosten: 3000\n"
                                        "Geschwindigkeit: 90 km/h\nWasserdurchsatz: 1600 l/min\nEquipment:\n"
                                        "- Schlauch\n- Leiter\n");
    EXPECT_EQ(font.At(x + 335, y + 60), "Einheit: Feuerwehrmann\nKosten: 1500");
    EXPECT_EQ(font.At(x + 335, y + 130), "") << "the doctor has no record";
}

TEST_F(BaseCarDialogTest, AVehicleWithoutRecordPrintsNothingButWorks) {
    // Only the F101 gets a record, so neither the ambulance nor its crew has any text to print.
    Database({{"F101", {{"Name", "L\xF6schfahrzeug"}}}});
    carDialog->Open(Vehicle(ambulance));
    font.prints.clear();
    carDialog->Draw();
    EXPECT_TRUE(font.prints.empty());
    ClickRow(0);
    // The first row of the F201 is the doctor, which leaves 3500.
    EXPECT_EQ(Money(), 5000 - 1000 - 500);
}

TEST_F(BaseCarDialogTest, TheDialogPictureIsDrawnAtItsPlace) {
    carDialog->Open(Vehicle(fireEngine));
    ASSERT_TRUE(BeginTestFrame(0xFF000000u));
    base->Render(false);
    const int x = carDialog->GetX(), y = carDialog->GetY();
    EXPECT_EQ(PixelAt(x + 5, y + 5), 0x28303Cu) << "the dialog's panel";
    EXPECT_EQ(PixelAt(x - 5, y + 5), 0u) << "left of it";
    ClickRow(0);
    // A new frame, so the pressed button cannot be mistaken for something left from the first
    // picture.
    ASSERT_TRUE(BeginTestFrame(0xFF000000u));
    // Only the press is sent. The button shows its pressed picture, and without the release the
    // dialog stays open to be drawn.
    Send(Platform::WM_LBUTTONDOWN, 0, Platform::MakeLParam(x + 100, y + 330));
    base->Render(false);
    EXPECT_EQ(PixelAt(x + 47 + 50, y + 311 + 17), 0x80A0C0u) << "OK pressed";
}

TEST_F(BaseCarDialogTest, EachRowShowsItsPersonStandingAtTheRowsLeft) {
    // Filled in by hand because the Person helper writes no animation, and the portrait needs one.
    kv2w::PersonTypeFile f;
    f.name = "Firefighter2";
    f.typeParamA = 100;
    f.canGoInCar = {"F101"};
    f.footprint = kv2w::RectPolygon(-4, -4, 4, 4);
    kv2w::Animation stay{"STAY", {}};
    // All sixteen directions get the same box, so the way the person faces does not matter.
    for (int d = 0; d < 16; ++d)
        stay.directions[d] = kv2w::BoxGraphic(20, 40, 0xF0F0, 1);
    f.animations.push_back(stay);
    ASSERT_TRUE(kv2w::WritePersonType(Game(), f));
    ASSERT_NE(types.LoadPersonType("Firefighter2", kOnDemand), nullptr);
    carDialog->Open(Vehicle(fireEngine));
    ASSERT_EQ(carDialog->m_aRows[2].pType->m_pName, "Firefighter2");
    ASSERT_TRUE(BeginTestFrame(0xFF000000u));
    base->Render(false);
    // Firefighter and doctor take the first two rows, so this type stands in the third, 200 below
    // the dialog's top. The box is 20 wide and 40 high: (10, 20) is its middle, and 30 lies beyond
    // its right edge.
    const int x = carDialog->GetX() + 300, y = carDialog->GetY() + 200 + 5;
    EXPECT_EQ(PixelAt(x + 10, y + 20), 0x00FF00u) << "the portrait";
    EXPECT_NE(PixelAt(x + 30, y + 20), 0x00FF00u) << "right of it";
}

} // namespace
