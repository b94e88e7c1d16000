/*
 * Builds the base screen for the dialog tests on files that it writes itself. SetUp puts its own
 * material and type holders, font and mission into the program's globals, creates the screen and
 * fetches its two dialogs; TearDown deletes the screen while the holders are still installed and
 * only then clears them. The helpers for vehicles, persons and objects write a type file and load
 * it through the type holder, so the tests work with types that came through the real loader. What
 * the dialogs print, and which database entry they ask for, is noted in members that the tests
 * read afterwards.
 */
#pragma once
// The real base screen with its two dispatch dialogs on the offscreen device, beside the
// real game screen and mission control: the sample's dialog pictures, a type holder of
// the test's vehicles and crews, a mission with money, and a misc1 font that notes what
// is printed. Input goes through the window procedure with the base screen current.
#include "Base/BankMgr.h"
#include "Base/BankSprite.h"
#include "Base/BitmapFont.h"
#include "Cursors/Cursors.h"
#include "Screens/Base/BaseCarDialog.h"
#include "Screens/Base/BasePlaneDialog.h"
#include "Screens/Base/LocBase.h"
#include "Screens/Hud/HudCommon.h"
#include "Screens/ScreenFixture.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/StuffHolder.h"
#include "World/TypeHolder.h"
#include "writers/CarTypeWriter.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/SampleParts.h"
#include "writers/StuffWriter.h"
#include "writers/WriterFile.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace kv2test {

// Keeps every text printed instead of drawing it.
class PrintNotingFont : public CBitmapFont {
public:
    struct SPrint {
        int x, y;
        std::string text;
    };
    // The attribute counts the hidden this as the first argument, so the format is the fourth and
    // its values start at the fifth. Text beyond 4095 characters is cut.
    void Print(int x, int y, const char* format, ...) override __attribute__((format(printf, 4, 5))) {
        char text[4096];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        prints.push_back({x, y, text});
    }
    // The first text printed at the point, or "".
    std::string At(int x, int y) const {
        // The earliest match wins, so a test clears prints before the drawing it wants to examine.
        for (const SPrint& p : prints)
            if (p.x == x && p.y == y)
                return p.text;
        return "";
    }
    std::vector<SPrint> prints;
};

class BaseDialogTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        SetUpScreens(1024);
        // The return leaves only this method. A derived SetUp therefore has to ask Stopped() again
        // before it uses the dialogs.
        if (Stopped())
            return;
        kv2w::WriteMaterialFile(kMaterialFile, kv2w::DefaultMaterials());
        kv2w::WriteTerrainFile(kTerrainFile, kv2w::DefaultTerrains());
        stuff.LoadMaterials();
        stuff.LoadTerrains();
        g_pStuffHolder = &stuff;
        types.Init();
        g_pTypeHolder = &types;
        // An existing bank manager is used as it is; the flag lets TearDown delete only one that
        // was made here.
        if (!g_pBankMgr) {
            g_pBankMgr = new CBankMgr();
            ownBankMgr = true;
        }
        std::string error;
        ASSERT_TRUE(kv2w::WriteBaseDialogs(&error)) << error;
        // Kept so that TearDown can put it back: the noting font is a member and goes away with
        // the fixture.
        oldFont = g_pFontMisc1;
        g_pFontMisc1 = &font;
        mission.m_iMissionNumber = 2;
        // The tests count their expected balances from these 5000.
        mission.m_iMoney = 5000;
        g_pCurrentMission = &mission;
        base = new CLocBase();
        g_pLocBase = base;
        g_pCurrentLocation = base;
        ASSERT_TRUE(base->Init());
        SwitchScreen(base);
        carDialog = base->GetCarDialog();
        planeDialog = base->GetPlaneDialog();
        ASSERT_NE(carDialog, nullptr);
        ASSERT_NE(planeDialog, nullptr);
        // Both functions hold a pointer to this fixture, so TearDown has to reset the services
        // before it is gone.
        g_HudServices.isEntryKnown = [this](const char* name) { return known == name; };
        g_HudServices.setDatabaseEntry = [this](const char* name) { shownEntry = name; };
    }
    void TearDown() override {
        // Clears the pointer only while it still refers to the fixture's own mission.
        if (g_pCurrentMission == &mission)
            g_pCurrentMission = nullptr;
        g_HudServices = HudServices();
        if (base) {
            // A test may have left for mission control, so the base screen is made current again
            // before it is deleted.
            g_pCurrentLocation = base;
            delete base;
            base = nullptr;
        }
        g_pFontMisc1 = oldFont;
        ScreensTest::TearDown();
        types.Init();
        g_pTypeHolder = nullptr;
        g_pStuffHolder = nullptr;
        if (ownBankMgr) {
            delete g_pBankMgr;
            g_pBankMgr = nullptr;
        }
    }

    // Writes the vehicle's file and returns the loaded type. The price goes into typeParamA, the
    // value that the dialog charges, and every footprint is the same 40 by 20 rectangle.
    CCarType* Car(const std::string& name, int32_t price, int32_t crew, int16_t icon = -1) {
        kv2w::CarTypeFile f;
        f.name = name;
        f.typeParamA = price;
        f.crew = crew;
        f.symbol = icon;
        for (auto& p : f.footprints)
            p = kv2w::RectPolygon(-20, -10, 20, 10);
        EXPECT_TRUE(kv2w::WriteCarType(Game(), f));
        return types.LoadCarType(name, kOnDemand);
    }
    // The price is kept as for a vehicle. cars names the vehicle types that the person may ride
    // in, which decides in which dialogs he gets a row.
    CPersonType* Person(const std::string& name, int32_t price, std::vector<std::string> cars) {
        kv2w::PersonTypeFile f;
        f.name = name;
        f.typeParamA = price;
        f.canGoInCar = std::move(cars);
        f.footprint = kv2w::RectPolygon(-4, -4, 4, 4);
        EXPECT_TRUE(kv2w::WritePersonType(Game(), f));
        return types.LoadPersonType(name, kOnDemand);
    }
    // The category in the file and the one given to the loader have to agree.
    CObjectType* Object(const std::string& name) {
        kv2w::ObjectTypeFile f;
        f.name = name;
        f.category = "Misc";
        f.footprint = kv2w::RectPolygon(-5, -5, 5, 5);
        EXPECT_TRUE(kv2w::WriteObjectType(Game(), f));
        return types.LoadObjectType(name, "Misc", kOnDemand);
    }
    std::string Game() const { return dir.Path(); }
    // A vehicle of the type standing in the base world.
    SObjectHandle Vehicle(CCarType* type) {
        // Makes the base screen's world the current one just for the creation.
        CCurrentWorldScope scope(base->m_pWorld);
        CBaseObject** slot = base->m_pWorld->CreateCar(type, 2, 500, 500, 6);
        EXPECT_NE(slot, nullptr);
        // The handle pairs the slot with the id of the object in it. A failed creation is reported
        // above and gives an empty handle instead of reading through a null slot.
        return slot ? SObjectHandle{slot, (*slot)->m_iId} : SObjectHandle();
    }
    // Writes a new unit database and has the base screen load it. The tests call it before they
    // open the dialog.
    void Database(const std::vector<kv2w::KdbSection>& sections) {
        const std::string text = kv2w::KdbBytes(sections);
        ASSERT_TRUE(kv2w::SaveBytes("data/database/kv2.kdb", std::vector<uint8_t>(text.begin(), text.end())));
        base->LoadUnitDatabase();
    }
    // True when a shown box holds the text.
    bool Shown(const std::string& text) const {
        for (const auto& b : boxes.boxes)
            if (b.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    // A click at a point relative to the dialog.
    static void ClickOn(CUIWidget* dialog, int x, int y) { Click(dialog->GetX() + x, dialog->GetY() + y); }
    static void KeyUp(uint32_t key) { Send(Platform::WM_KEYUP, key, 0); }
    int32_t Money() const { return mission.m_iMoney; }
    // Gives "" both without a help system and when it has no message.
    std::string Message() const { return g_pHelpSys && g_pHelpSys->m_pMessage ? *g_pHelpSys->m_pMessage : ""; }

    CStuffHolder stuff;
    CTypeHolder types;
    bool ownBankMgr = false;
    PrintNotingFont font;
    CBitmapFont* oldFont = nullptr;
    CBaseMission mission;
    CLocBase* base = nullptr;
    CBaseCarDialog* carDialog = nullptr;
    CBasePlaneDialog* planeDialog = nullptr;
    // The type the unit database viewer knows, and the entry mission control was asked for.
    std::string known;
    std::string shownEntry;
};

} // namespace kv2test
