#pragma once
#include "Base/BankSprite.h"
#include "Base/Config.h"
#include "Base/MPGManager.h"
#include "Mission/BaseMission.h"
#include "Platform/Messages.h"
#include "Screens/Base/BaseCarDialog.h"
#include "Screens/Base/BasePlaneDialog.h"
#include "Screens/Base/LocBase.h"
#include "Screens/Overview/LocOverview.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/GazerTarget.h"
#include "World/HelpSys.h"
#include "World/Path.h"
#include "World/TypeHolder.h"
#include "support/GraphicsSupport.h"
#include "support/MissionHarness.h"
#include "writers/SampleBase.h"
#include "writers/SampleParts.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kv2test {

// A screen that only notes how often it was updated and whether it became current.
struct BaseStandIn : CLocation {
    bool Activate() override {
        ++activations;
        return true;
    }
    void Update(bool) override { ++updates; }
    int activations = 0;
    int updates = 0;
};

// The real base screen on the offscreen device over a game directory with the sample
// types and a base level of the test's choice, a bare mission with money current, the
// ticks run by hand. Plain screens stand in for the other screens.
class LocBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!harness.Ready())
            KV2_SKIP_WITHOUT_DEVICE("graphics device");
        std::string error;
        ASSERT_TRUE(kv2w::WriteBaseTypes(harness.Game()));
        ASSERT_TRUE(harness.WriteSampleLevel()); // the tile sheet
        ASSERT_TRUE(kv2w::WriteHudPictures(&error)) << error;
        ASSERT_TRUE(kv2w::WriteViewPictures(&error)) << error;
        ASSERT_TRUE(kv2w::WriteBaseDialogs(&error)) << error;
        g_pMPGManager = new CMPGManager();
        g_dwGameTime = 0;
        g_pLocMainMenu = &menu;
        g_pLocPause = &pause;
        g_pLocMissionControl = &control;
        g_pLocOverview = &overview;
        g_pPreviousLocation = nullptr;
        overviewScreen = std::make_unique<CLocOverview>();
        base = new CLocBase();
        g_pLocBase = base;
        g_pCurrentLocation = base;
        ASSERT_TRUE(base->Init());
        mission = new CBaseMission();
        mission->m_iMissionNumber = kBareMission;
        mission->m_iMoney = 5000;
        g_pCurrentMission = mission;
    }

    void TearDown() override {
        g_pCurrentLocation = base;
        delete base;
        g_pLocBase = nullptr;
        overviewScreen.reset();
        g_pCurrentLocation = g_pPreviousLocation = nullptr;
        g_pLocMainMenu = g_pLocPause = g_pLocMissionControl = g_pLocOverview = nullptr;
        delete g_pMPGManager;
        g_pMPGManager = nullptr;
    }

    // The base level under every name the stages choose.
    void WriteBase(const std::vector<kv2w::BaseGarage>& garages) {
        for (const char* name : {"base01", "base02", "base03", "base04", "base05", "base06", "base07", "base08"})
            ASSERT_TRUE(harness.WriteLevel(name, kv2w::BaseLevel(garages)));
    }
    // The three sample garages, loaded for the bare mission and shown.
    void LoadSampleBase() {
        WriteBase({{"1", "F101"}, {"1", "F201"}, {"1", "F301"}});
        ASSERT_TRUE(base->LoadBase(kBareMission));
        Show();
    }
    // The switch to the base screen as the shell makes it.
    void Show() { SwitchScreen(base); }
    // One tick of the base screen, as the main loop runs it.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            g_dwGameTime += 50;
            base->Update(true);
        }
    }
    // Ticks until the condition holds; answers the ticks run (limit when it never held).
    int TickUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return i;
            Tick();
        }
        return limit;
    }

    // A click on a vehicle as the view saw it under the pointer.
    void ClickOn(CCar* car) {
        base->m_pHovered = car ? car->m_ppHandle : nullptr;
        base->m_iHoverX = base->m_iHoverY = 0;
        base->OnLButtonUp(0, 0);
        base->m_pHovered = nullptr;
    }
    // The dialog's seats as the player fills them, then OK.
    void Dispatch(CCar* vehicle, std::initializer_list<CPersonType*> crew) {
        SObjectHandle h;
        h.slot = vehicle->m_ppHandle;
        h.id = vehicle->m_iId;
        base->GetCarDialog()->Open(h);
        for (CPersonType* type : crew)
            base->GetCarDialog()->AddCrewMember(type);
        base->GetCarDialog()->Confirm();
    }
    std::string Message() const { return g_pHelpSys && g_pHelpSys->m_pMessage ? *g_pHelpSys->m_pMessage : ""; }

    CGarage& Garage(int i) { return base->m_pGarages[static_cast<size_t>(i)]; }
    CCar* Vehicle(int garage, int place) { return dynamic_cast<CCar*>(Garage(garage).m_aVehicles[place].Object()); }
    CPersonType* PersonType(const char* name) { return g_pTypeHolder->FindPersonType(name, false); }
    int CountPersons() { return base->m_pWorld->Persons().GetLiveCount(); }
    int CountCars() { return base->m_pWorld->Cars().GetLiveCount(); }

    MissionHarness harness;
    BaseStandIn menu, pause, control, overview;
    CLocBase* base = nullptr;
    CBaseMission* mission = nullptr;
    // Takes the entries of the vehicles that leave (not a current screen here).
    std::unique_ptr<CLocOverview> overviewScreen;
};

} // namespace kv2test
