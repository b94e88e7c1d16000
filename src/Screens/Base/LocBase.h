#pragma once
#include "Mission/BaseMission.h"
#include "Screens/Base/UnitRecord.h"
#include "Screens/View/GameView.h"
#include "World/Animation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBaseCarDialog;
class CBasePlaneDialog;
class CCar;
class CCarType;
class CClock;
class CGazerTarget;
class CInfoDisplay;
class CPath;
class CStatusBar;
struct COverviewEntry;

// One garage of the base: the vehicles of one type on their parking places along the
// garage's route, its gate, the crew of the dispatch under way and the departure steps.
// Route points: 0 where the crew gathers, 1 the start of the crew's line, 2 inside the
// gate, 3 the back place, 4 the front place, 5 to the last the way out of the base.
struct CGarage {
    static constexpr int kMaxPlaces = 32;
    static constexpr int kMaxCrew = 8;
    // A route needs the points 0 to 5.
    static constexpr int kMinRoutePoints = 6;

    enum EGateState : int32_t { kGateClosed = 0, kGateClosing = 1, kGateOpen = 2, kGateOpening = 3 };
    enum EPlaceState : int32_t { kPlaceBack = 1, kPlaceFront = 2, kPlaceLeaving = -1 };

    CCarType* m_pCarType = nullptr;
    CPath* m_pRoute = nullptr;
    // The level object whose footprint holds route point 2, and a second one of its name.
    SObjectHandle m_GatePanel1;
    SObjectHandle m_GatePanel2;
    int32_t m_iGateState = kGateClosed;
    // Ticks.
    int32_t m_iDepartureTimer = 0;
    int32_t m_iParkingDir = 0;
    int32_t m_iPlaces = 0;
    SObjectHandle m_aVehicles[kMaxPlaces];
    // The world point chosen in the aircraft dialog, per place.
    int32_t m_aiPlaneTargetX[kMaxPlaces] = {};
    int32_t m_aiPlaneTargetY[kMaxPlaces] = {};
    int32_t m_aiPlaceState[kMaxPlaces] = {};
    // The vehicle of the place is on its way to a new place.
    uint8_t m_abMoving[kMaxPlaces] = {};
    int32_t m_iCrewCount = 0;
    // Where the departing plane and the plane moving up started; -1 when no plane.
    int32_t m_iTakeOffX = -1;
    int32_t m_iTakeOffY = -1;
    int32_t m_iLandingX = -1;
    int32_t m_iLandingY = -1;
    // Height values of the departing plane and of the plane moving up.
    float m_fTakeOff = 0.0f;
    float m_fLanding = 0.0f;
    SObjectHandle m_aCrew[kMaxCrew];
    // The plane's two shadows ("F111Shadow"); empty for other garages.
    SObjectHandle m_Shadow1;
    SObjectHandle m_Shadow2;
    // 0 idle, 1 gate opening, 2 crew boarding and the vehicle leaving, 3 waiting,
    // 4 the back vehicle moving up, 5 gate closing.
    int32_t m_iDepartureState = 0;

    bool IsPlane() const;
    bool IsHelicopter() const;
};

// The base screen (screen id 5): a world view on the base level of the campaign
// stage, whose garages hold the vehicles on offer. A click on a front vehicle opens a
// dispatch dialog; a confirmed dispatch opens the gate, creates the crew, lets it
// board and drives the vehicle out through the main gates; at the end of the route it
// becomes an entry of the overview screen. Every garage refills itself. While the
// screen is current the overview and the game screen go on being updated. Nothing of
// it is saved: a loaded game rebuilds it from the base level.
//
// The garages and departures are in LocBase.cpp, input, camera and drawing in
// LocBaseInput.cpp; the unit records in UnitDatabase.cpp.
class CLocBase : public CGameView {
public:
    static constexpr int32_t kScreenId = 5;
    // Main gate states.
    enum EMainGate : int32_t { kMainOpen = 0, kMainOpening = 1, kMainClosing = 2, kMainClosed = 3 };
    // Ticks: 80 between a departure and the back vehicle moving up, 120 before the
    // open main gates close.
    static constexpr int32_t kDepartureWait = 4000 / 50;
    static constexpr int32_t kMainGateWait = 6000 / 50;
    // A leaving vehicle this near the route's last point has left the base.
    static constexpr float kLeaveDistance = 6.0f;
    // A vehicle moving up this near the front place has arrived.
    static constexpr float kArriveDistance = 20.0f;
    // Steps between the crew persons created in front of a garage.
    static constexpr float kCrewSpacing = 20.0f;

    CLocBase();
    ~CLocBase() override;

    // Screen slots.
    void Draw() override;
    bool Activate() override;
    bool Deactivate() override;
    bool OnLButtonDown(int, int) override { return true; }
    bool OnLButtonUp(int x, int y) override;
    bool OnLButtonDblClk(int, int) override { return false; }
    bool OnRButtonDown(int, int) override { return true; }
    bool OnRButtonUp(int, int) override { return true; }
    bool OnMButtonUp(int, int) override { return true; }
    bool OnMouseMove(int x, int y) override;
    bool OnKeyDown(uint32_t key) override;
    bool OnChar(uint32_t) override { return true; }
    bool OnSpare(int32_t, int32_t) override { return true; }
    bool OnWidgetCommand(CUIWidget* widget) override;
    void Update(bool firstTick) override;
    void PreDraw() override;
    bool Init() override;
    bool OnMessageShown() override;
    bool OnMessageHidden() override;

    // The base level of a mission ("level/base01.klf" ... "level/basetuto.klf") and the
    // campaign stage that chooses it (1 in the tutorial, 99 outside the campaign).
    static std::string GetBaseLevelName(int32_t missionNumber);
    static int32_t GetStage(int32_t missionNumber);
    // Reads the base level for the mission, builds garages, gates and unit records.
    bool LoadBase(int32_t missionNumber);
    // Every garage freshly filled with two vehicles, gates closed.
    void ParkVehicles();
    // Empties the world, the garages, the gates and the unit records.
    void UnloadBase();
    void SetHideWorld(bool hide) { m_bHideWorld = hide ? 1 : 0; }
    // Stores the area and moves the view's scroll target (and with atOnce the camera)
    // to its point.
    void MoveCameraToArea(int32_t area, bool atOnce);

    void SetupGarages();
    void RemoveParkedCars();
    void OpenGate(CGarage& garage);
    void CloseGate(CGarage& garage);
    void UpdateGates();
    void UpdateMainGates();
    // A confirmed dispatch of the vehicle of a place: gate, crew, departure.
    void DispatchVehicle(CGarage& garage, int32_t place);
    void UpdateDeparture(CGarage& garage);
    // The person turns to the vehicle's door side and gets in.
    void QueueBoarding(CBaseObject** vehicle, CBaseObject** person);
    // With all, every place under way is finished at once (the screen is left);
    // otherwise those that reached the end of their route.
    void FinishDepartures(bool all);
    // The plane's height and shadows.
    void UpdatePlaneDisplay();

    // Unit records of kv2.kdb (UnitDatabase.cpp).
    void LoadUnitDatabase();
    const CUnitRecord* FindUnitRecord(const char* typeName) const;

    // The tutorial's hooks: route point 4 of the first garage of the type (-1, -1
    // when none), and the one type it lets the player dispatch (null or "": any).
    void GetVehiclePosition(const char* typeName, int32_t& x, int32_t& y) const;
    void SetAllowedVehicle(const char* typeName);

    // The garage and place of a vehicle handle; false when no place holds it.
    bool FindPlace(CBaseObject** vehicle, int32_t& garage, int32_t& place);
    CBaseCarDialog* GetCarDialog() const { return m_pCarDialog; }
    CBasePlaneDialog* GetPlaneDialog() const { return m_pPlaneDialog; }

    int32_t m_iUnitRecords = 0;
    std::vector<CUnitRecord> m_pUnitRecords;
    // The records of types registered after the database was read, found when first
    // looked up; a deque, so that a record handed out stays where it is.
    mutable std::deque<CUnitRecord> m_LateUnitRecords;
    mutable SUnitTypeCounts m_LateUnitTypes;
    // Widgets of this screen; the widget list owns them.
    CStatusBar* m_pStatusBar = nullptr;
    CClock* m_pClock = nullptr;
    CInfoDisplay* m_pInfoDisplay = nullptr;
    CBaseCarDialog* m_pCarDialog = nullptr;
    CBasePlaneDialog* m_pPlaneDialog = nullptr;
    int32_t m_iCameraArea = 2;
    char m_szAllowedVehicle[128] = {};
    int32_t m_iGarages = 0;
    std::vector<CGarage> m_pGarages;
    SObjectHandle m_MainGate1;
    SObjectHandle m_MainGate2;
    // "gatetrigger": its point and its radius; owned by the world.
    CGazerTarget* m_pGateTrigger = nullptr;
    // In the tutorial Space opens mission control only while this is set.
    uint8_t m_bSpaceAllowed = 1;
    uint8_t m_bHideWorld = 0;
    uint8_t m_bGoingToPause = 0;
    int32_t m_iMainGateState = kMainClosed;
    int32_t m_iMainGateTimer = 0;

private:
    bool m_bHooksInstalled = false;
    // The pointer of the last move the screen took; the tooltip waits for the frame that
    // finds the hover there.
    int32_t m_iTooltipX = -1;
    int32_t m_iTooltipY = -1;
    bool m_bTooltipPending = false;
    // The tooltip names the hovered vehicle (its record's Name, else its type name).
    void ShowVehicleTooltip();
    void ShowPendingTooltip();
    // Removes the place, the places behind it move up.
    void RemovePlace(CGarage& garage, int32_t place);
    // Appends a new vehicle of the garage's type at a route point; false when the
    // garage's places are all in use or the vehicle cannot be made.
    bool AddPlace(CGarage& garage, int32_t point, int32_t direction, CAnimation* animation, int32_t state);
    // The overview entry of a place, the vehicle deleted and the place removed.
    void FinishPlace(CGarage& garage, int32_t place);
    std::unique_ptr<COverviewEntry> MakeEntry(CGarage& garage, int32_t place);
    void UpdatePlaneShadows(CGarage& garage, int32_t place);
    // The vehicle click's money, type and mission checks; true when a dialog opened.
    bool OpenDialogFor(CCar& car);
};

// The base screen, or null while it does not exist.
CLocBase* GetLocBase();
