// The base screen's life cycle, garages, gates, departures and hand-over to the overview.
#include "Screens/Base/LocBase.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/BankSprite.h"
#include "Base/Helper.h"
#include "Mission/MissionFactory.h"
#include "Platform/Text.h"
#include "Screens/Base/BaseCarDialog.h"
#include "Screens/Base/BasePlaneDialog.h"
#include "Screens/Base/BaseSeams.h"
#include "Screens/Hud/Clock.h"
#include "Screens/Hud/InfoDisplay.h"
#include "Screens/Hud/StatusBar.h"
#include "Screens/LocMissionControl.h"
#include "Screens/Overview/LocOverview.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Frames.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/GazerTarget.h"
#include "World/HelpSys.h"
#include "World/Path.h"
#include "World/TypeHolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Runs a small world whose garages each keep a back and a front vehicle, and hands departing ones
// to the overview. LoadBase reads the level and derives the garages from its cars and paths;
// entering the screen fills the places; a confirmed dialog leads to DispatchVehicle, after which
// Update steps gates and departures until FinishPlace turns the vehicle into an overview entry.
// Garages hold pointers and handles into the world, so they are dropped whenever it is cleared.
CLocBase* g_pTheBase = nullptr;

// A turn's flag value: turn on the spot.
constexpr int32_t kTurnOnSpot = 1;
// Queue modes of AddAction.
constexpr int32_t kQueueReplace = 0;
constexpr int32_t kQueueAppend = 4;
// The plane flies on its own layer while it takes off and lands, the helicopters on theirs.
constexpr int32_t kLayerOutside = 0;
// Cars on this layer are passed over by garage setup, parking and the main gates; a crew member on
// it counts as aboard.
constexpr int32_t kLayerInCar = 1;
constexpr int32_t kLayerHelicopter = 4;
constexpr int32_t kLayerPlane = 5;

// Where the plane's shadows wait while they are not needed.
constexpr float kShadow1ParkX = -100.0f, kShadow1ParkY = -100.0f;
constexpr float kShadow2ParkX = -200.0f, kShadow2ParkY = -200.0f;

// Pairs the slot with the id of the object in it at this moment, so another object that later
// takes the same slot does not match. A null or empty slot gives a default handle.
SObjectHandle HandleOf(CBaseObject** slot) {
    SObjectHandle h;
    if (slot && *slot) {
        h.slot = slot;
        h.id = (*slot)->m_iId;
    }
    return h;
}

CCar* CarOf(const SObjectHandle& h) { return dynamic_cast<CCar*>(h.Object()); }
CObject* ObjectOf(const SObjectHandle& h) { return dynamic_cast<CObject*>(h.Object()); }

bool TypeIs(const CBaseType* type, const char* name) { return type && Platform::EqualsNoCase(type->m_pName, name); }

// Does not check the index. SetupGarages accepts only paths with at least kMinRoutePoints points,
// which covers the fixed indices 0 to 5 used in this code.
SPoint16 RoutePoint(const CGarage& g, int32_t i) { return g.m_pRoute->m_Points[static_cast<size_t>(i)]; }

float DistanceTo(const CBaseObject& o, SPoint16 p) {
    const float dx = o.m_fPosX - static_cast<float>(p.x), dy = o.m_fPosY - static_cast<float>(p.y);
    return std::sqrt(dx * dx + dy * dy);
}

// Distances between integer positions, as the plane display measures them.
float IntDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const float dx = static_cast<float>(x2 - x1), dy = static_cast<float>(y2 - y1);
    return std::sqrt(dx * dx + dy * dy);
}

// The first child animation of an object (a garage gate's panel), or null.
SObjectChildEntry* FirstChild(CObject* object) {
    if (!object || object->m_Children.empty())
        return nullptr;
    return &object->m_Children.front();
}

// Returns 0 when the child has no picture, so callers that want the last frame have to clamp it.
int32_t ChildFrameCount(const SObjectChildEntry& child) {
    const CBankSprite* picture = child.pRecord && child.pRecord->m_pType ? NormalOf(child.pRecord->m_pType) : nullptr;
    return picture ? picture->GetFrameCount() : 0;
}

int32_t MainFrameCount(const CObject& object) { return object.m_pPicture ? object.m_pPicture->GetFrameCount() : 0; }

void StopChildAtStart(CObject* object) {
    if (SObjectChildEntry* child = FirstChild(object)) {
        child->cPlayMode = 0;
        child->iFrame = 0;
        child->bVisible = 1;
    }
}

// A frame the picture does not have is ignored: a gate with a single frame keeps it when asked for
// frame 1.
void ShowFrame(CObject* object, int32_t frame) {
    if (object && frame < MainFrameCount(*object))
        object->m_iFrame = frame;
}

void MoveShadow(const SObjectHandle& shadow, float x, float y) {
    if (CBaseObject* o = shadow.Object()) {
        o->SetPosition(x, y, false, 0);
        o->m_iHeight = 0;
    }
}

bool IsMovementAction(const CAction* action) { return action && action->m_bMovement; }

} // namespace

bool CGarage::IsPlane() const { return TypeIs(m_pCarType, "F111"); }
bool CGarage::IsHelicopter() const { return TypeIs(m_pCarType, "F203") || TypeIs(m_pCarType, "F304"); }

CLocBase* GetLocBase() { return g_pTheBase; }

CLocBase::CLocBase() { g_pTheBase = this; }

CLocBase::~CLocBase() {
    // Only a screen whose Init installed the hooks removes them.
    if (m_bHooksInstalled)
        RemoveBaseScreenHooks();
    m_pGarages.clear();
    m_iGarages = 0;
    m_pUnitRecords.clear();
    m_iUnitRecords = 0;
    // Leaves the global pointer alone if another base screen has taken it over.
    if (g_pTheBase == this)
        g_pTheBase = nullptr;
}

bool CLocBase::Init() {
    CGameView::Init();
    // Drawing order: status bar, clock, the two dialogs, message panel.
    m_pStatusBar = new CStatusBar(this);
    AddWidget(m_pStatusBar);
    m_pClock = new CClock(this);
    AddWidget(m_pClock);
    m_pCarDialog = new CBaseCarDialog(this);
    AddWidget(m_pCarDialog);
    m_pPlaneDialog = new CBasePlaneDialog(this);
    AddWidget(m_pPlaneDialog);
    m_pInfoDisplay = new CInfoDisplay(this);
    AddWidget(m_pInfoDisplay);
    m_bHideWorld = 0;
    m_bGoingToPause = 0;
    m_szAllowedVehicle[0] = '\0';
    m_bSpaceAllowed = 1;
    m_iCameraArea = 2;
    InstallBaseScreenHooks(this);
    m_bHooksInstalled = true;
    return true;
}

// ---- base level ----

namespace {
bool IsTutorialBase(int32_t missionNumber) { return missionNumber == kTutorialMission || IsTutorialRunning(); }
} // namespace

// Campaign index 0 becomes stage 1. A mission outside the campaign has a negative index and gets
// 99, while the tutorial counts as stage 1.
int32_t CLocBase::GetStage(int32_t missionNumber) {
    if (IsTutorialBase(missionNumber))
        return 1;
    const int32_t place = GetCampaignIndex(missionNumber);
    return place < 0 ? 99 : place + 1;
}

std::string CLocBase::GetBaseLevelName(int32_t missionNumber) {
    // The default covers stage 18 and up, including the 99 of missions outside the campaign.
    // Campaign index 8, for example, is stage 9 and takes base05.
    const char* name = "base08";
    if (IsTutorialBase(missionNumber)) {
        name = "basetuto";
    } else {
        const int32_t stage = GetStage(missionNumber);
        if (stage <= 2)
            name = "base01";
        else if (stage <= 4)
            name = "base02";
        else if (stage <= 6)
            name = "base03";
        else if (stage <= 8)
            name = "base04";
        else if (stage <= 11)
            name = "base05";
        else if (stage <= 13)
            name = "base06";
        else if (stage <= 17)
            name = "base07";
    }
    return std::string("level/") + name + ".klf";
}

bool CLocBase::LoadBase(int32_t missionNumber) {
    CLocation* previous = g_pCurrentLocation;
    // The base is made the current screen while its level loads, and the previous one is put back
    // afterwards. An early return added in between would have to restore it as well.
    g_pCurrentLocation = this;
    // Everything below points into the world the level replaces.
    m_pGarages.clear();
    m_iGarages = 0;
    m_pGateTrigger = nullptr;
    m_pHovered = nullptr;
    if (m_pWorld) {
        CCurrentWorldScope scope(m_pWorld);
        m_pWorld->Clear(true);
        // A base that cannot be read leaves the base empty; the mission goes on.
        m_pWorld->m_iLevelErrorSeverity = 0;
        m_pWorld->LoadLevel(GetBaseLevelName(missionNumber), GetStage(missionNumber));
        // Must run before RemoveParkedCars: the cars the level brings mark where the garages are,
        // and the next call deletes them.
        SetupGarages();
        RemoveParkedCars();
        m_MainGate1 = HandleOf(m_pWorld->FindObject("maingate_1"));
        m_MainGate2 = HandleOf(m_pWorld->FindObject("maingate_2"));
        m_pGateTrigger = m_pWorld->FindGazerTarget("gatetrigger");
        for (const SObjectHandle* gate : {&m_MainGate1, &m_MainGate2}) {
            if (CObject* o = ObjectOf(*gate)) {
                // The last frame is the main gates' closed pose; UpdateMainGates starts the
                // opening from there.
                o->m_iPlayMode = 0;
                ShowFrame(o, MainFrameCount(*o) - 1);
            }
        }
    }
    m_iMainGateState = kMainClosed;
    m_iMainGateTimer = 0;
    g_pCurrentLocation = previous;
    LoadUnitDatabase();
    m_iCameraArea = 2;
    m_bHideWorld = 0;
    return true;
}

void CLocBase::UnloadBase() {
    StopSounds();
    if (m_pWorld) {
        CLocation* previous = g_pCurrentLocation;
        g_pCurrentLocation = this;
        {
            CCurrentWorldScope scope(m_pWorld);
            m_pWorld->Clear(true);
        }
        g_pCurrentLocation = previous;
    }
    // These pointers and handles led into the world just cleared.
    m_pHovered = nullptr;
    m_pGarages.clear();
    m_iGarages = 0;
    m_MainGate1 = SObjectHandle();
    m_MainGate2 = SObjectHandle();
    m_pGateTrigger = nullptr;
    m_bHideWorld = 0;
    m_bGoingToPause = 0;
    // LoadBase does not reset this name or the space permission, so a restriction would otherwise
    // last into the next base.
    m_szAllowedVehicle[0] = '\0';
    m_bSpaceAllowed = 1;
    m_pUnitRecords.clear();
    m_iUnitRecords = 0;
    m_LateUnitRecords.clear();
}

// ---- garages ----

void CLocBase::SetupGarages() {
    m_pGarages.clear();
    m_iGarages = 0;
    if (!m_pWorld)
        return;
    CObjectTable<CBaseObject>& cars = m_pWorld->Cars();
    m_pGarages.reserve(static_cast<size_t>(std::max(cars.GetLiveCount(), 0)));
    for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
        auto* car = dynamic_cast<CCar*>(*cars.Slot(i));
        // Only cars in mode 2 that are not on the in-car layer mark a garage.
        if (!car || car->m_iLayer == kLayerInCar || car->m_iMode != 2)
            continue;
        // The footprint placed in the world.
        const CFloorPolygon* footprint = &car->m_Footprint;
        for (CPath* path : m_pWorld->m_Paths) {
            // The roles of the points 0 to 5 need them all: a shorter path makes no garage.
            if (!path || static_cast<int32_t>(path->m_Points.size()) < CGarage::kMinRoutePoints)
                continue;
            const SPoint16 p4 = path->m_Points[4];
            // The path whose point 4 lies inside the car's footprint becomes its route. The search
            // stops at the first match, so a car makes one garage at most.
            if (!IsPointInPolygon(*footprint, p4.x, p4.y))
                continue;
            CGarage& g = m_pGarages.emplace_back();
            g.m_pCarType = car->GetCarType();
            g.m_pRoute = path;
            g.m_iParkingDir = car->GetDirection();
            if (g.IsPlane()) {
                // The places move so that the front one is where the level put the plane.
                const int32_t dx = static_cast<int32_t>(car->m_fPosX) - p4.x;
                const int32_t dy = static_cast<int32_t>(car->m_fPosY) - p4.y;
                for (int k : {3, 4}) {
                    path->m_Points[static_cast<size_t>(k)].x = static_cast<int16_t>(path->m_Points[k].x + dx);
                    path->m_Points[static_cast<size_t>(k)].y = static_cast<int16_t>(path->m_Points[k].y + dy);
                }
                CObjectType* shadow =
                    g_pTypeHolder ? g_pTypeHolder->FindObjectType("F111Shadow", "Misc", false) : nullptr;
                // Without the shadow type both handles stay empty, and UpdatePlaneDisplay then
                // leaves this garage out.
                if (shadow) {
                    g.m_Shadow1 = HandleOf(m_pWorld->CreateObject(shadow, kShadow1ParkX, kShadow1ParkY));
                    g.m_Shadow2 = HandleOf(m_pWorld->CreateObject(shadow, kShadow2ParkX, kShadow2ParkY));
                    for (const SObjectHandle* s : {&g.m_Shadow1, &g.m_Shadow2})
                        if (CBaseObject* o = s->Object())
                            o->m_iPlayMode = 0;
                }
            }
            break;
        }
    }
    m_iGarages = static_cast<int32_t>(m_pGarages.size());

    CObjectTable<CBaseObject>& objects = m_pWorld->Objects();
    for (CGarage& g : m_pGarages) {
        const SPoint16 p2 = RoutePoint(g, 2);
        for (int32_t i = 0; i < objects.GetHighWater(); ++i) {
            auto* o = dynamic_cast<CObject*>(*objects.Slot(i));
            // The gate is the first object whose footprint contains route point 2. Without one the
            // handle stays empty, and the gate states still advance.
            if (o && IsPointInPolygon(o->m_Footprint, p2.x, p2.y)) {
                g.m_GatePanel1 = HandleOf(objects.Slot(i));
                StopChildAtStart(o);
                break;
            }
        }
        g.m_iGateState = CGarage::kGateClosed;
    }
    for (int32_t i = 0; i < objects.GetHighWater(); ++i) {
        auto* o = dynamic_cast<CObject*>(*objects.Slot(i));
        // Stops the gate animation of all objects whose type name contains "garage" or "Garage",
        // whether or not a garage has claimed them.
        if (o && o->m_pType &&
            (o->m_pType->m_pName.find("garage") != std::string::npos ||
             o->m_pType->m_pName.find("Garage") != std::string::npos))
            if (SObjectChildEntry* child = FirstChild(o)) {
                child->cPlayMode = 0;
                child->iFrame = 0;
            }
    }
    for (CGarage& g : m_pGarages) {
        CObject* panel = ObjectOf(g.m_GatePanel1);
        // The second panel only matters where the picture has more than one frame, because the
        // open gate is shown as frame 1 of both panels. It is found as another object with the
        // same name.
        if (!panel || MainFrameCount(*panel) <= 1)
            continue;
        for (int32_t i = 0; i < objects.GetHighWater(); ++i) {
            CBaseObject* o = *objects.Slot(i);
            if (o && o->m_iId != panel->m_iId && Platform::EqualsNoCase(o->m_pName, panel->m_pName)) {
                g.m_GatePanel2 = HandleOf(objects.Slot(i));
                break;
            }
        }
    }
}

void CLocBase::RemoveParkedCars() {
    if (!m_pWorld)
        return;
    CCurrentWorldScope scope(m_pWorld);
    CObjectTable<CBaseObject>& cars = m_pWorld->Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
        auto* car = dynamic_cast<CCar*>(*cars.Slot(i));
        // Takes the vehicles AddPlace has marked with m_bBase as well as the level's own cars in
        // mode 2.
        if (car && car->m_iLayer != kLayerInCar && (car->m_bBase || car->m_iMode == 2))
            m_pWorld->DeleteCar(cars.Slot(i), false);
    }
    m_pWorld->DeleteAllPersons();
    // The hovered object may be among those just deleted.
    m_pHovered = nullptr;
}

// Appends a vehicle at the given route point as the garage's last place. If the table is full or
// the car cannot be created, it returns false and the places stay as they were.
bool CLocBase::AddPlace(CGarage& g, int32_t point, int32_t direction, CAnimation* animation, int32_t state) {
    // A departing vehicle stuck on its route keeps its place: never more than the table holds.
    if (g.m_iPlaces >= CGarage::kMaxPlaces || !m_pWorld)
        return false;
    const SPoint16 p = RoutePoint(g, point);
    CBaseObject** slot = m_pWorld->CreateCar(g.m_pCarType, 0, p.x, p.y, static_cast<int8_t>(direction), animation);
    auto* car = slot ? dynamic_cast<CCar*>(*slot) : nullptr;
    if (!car)
        return false;
    // The mark by which RemoveParkedCars and the main gates recognise a vehicle of the base.
    car->m_bBase = 1;
    const int32_t k = g.m_iPlaces++;
    g.m_aVehicles[k] = HandleOf(slot);
    g.m_aiPlaceState[k] = state;
    g.m_abMoving[k] = 0;
    g.m_aiPlaneTargetX[k] = 0;
    g.m_aiPlaneTargetY[k] = 0;
    return true;
}

// Puts every garage back to rest: one vehicle at point 3 as the back place, one at point 4 as the
// front, gate closed, no crew and no departure. Places are normally 0 for the back and 1 for the
// front, but a failed creation or a departure shifts them, so other code looks for the place state
// and not for an index.
void CLocBase::ParkVehicles() {
    if (!m_pWorld)
        return;
    CCurrentWorldScope scope(m_pWorld);
    // Has to come before the places are reset, or the old vehicles would stay in the world with no
    // garage keeping track of them.
    RemoveParkedCars();
    for (CGarage& g : m_pGarages) {
        g.m_iPlaces = 0;
        CCarType* type = g.m_pCarType;
        // The waiting plane starts in its landed animation facing direction 6; other types stand
        // in the garage's own parking direction.
        if (g.IsPlane())
            AddPlace(g, 3, 6, type ? type->m_pLanded : nullptr, CGarage::kPlaceBack);
        else
            AddPlace(g, 3, g.m_iParkingDir, type ? type->m_pStand : nullptr, CGarage::kPlaceBack);
        AddPlace(g, 4, g.m_iParkingDir, g.IsHelicopter() && type ? type->m_pLanded : nullptr, CGarage::kPlaceFront);
        g.m_abMoving[0] = g.m_abMoving[1] = 0;
        g.m_iCrewCount = 0;
        g.m_aCrew[0] = g.m_aCrew[1] = SObjectHandle();
        g.m_iDepartureState = 0;
        g.m_iGateState = CGarage::kGateClosed;
        StopChildAtStart(ObjectOf(g.m_GatePanel1));
        if (g.m_GatePanel2.IsValid()) {
            ShowFrame(ObjectOf(g.m_GatePanel1), 0);
            ShowFrame(ObjectOf(g.m_GatePanel2), 0);
        }
        MoveShadow(g.m_Shadow1, kShadow1ParkX, kShadow1ParkY);
        MoveShadow(g.m_Shadow2, kShadow2ParkX, kShadow2ParkY);
    }
}

// Compares slot and id, so a handle to an earlier vehicle in the same slot is no match. On false
// the two outputs are left untouched.
bool CLocBase::FindPlace(CBaseObject** vehicle, int32_t& garage, int32_t& place) {
    if (!vehicle || !*vehicle)
        return false;
    for (int32_t gi = 0; gi < m_iGarages; ++gi) {
        CGarage& g = m_pGarages[static_cast<size_t>(gi)];
        for (int32_t k = 0; k < g.m_iPlaces; ++k) {
            if (g.m_aVehicles[k].slot == vehicle && g.m_aVehicles[k].id == (*vehicle)->m_iId) {
                garage = gi;
                place = k;
                return true;
            }
        }
    }
    return false;
}

// ---- gates ----

void CLocBase::OpenGate(CGarage& g) {
    SObjectChildEntry* child = FirstChild(ObjectOf(g.m_GatePanel1));
    // A closed gate starts from frame 0. One that is still closing only changes its play mode and
    // so turns round at the frame it has reached.
    if (child && g.m_iGateState == CGarage::kGateClosed) {
        child->iFrame = 0;
        child->cPlayMode = 3;
        child->bVisible = 1;
    } else if (child && g.m_iGateState == CGarage::kGateClosing) {
        child->cPlayMode = 3;
    }
    // Set even when there is no panel. UpdateGates then counts the gate as open on its next run,
    // so a garage without a gate does not block its departures.
    g.m_iGateState = CGarage::kGateOpening;
}

void CLocBase::CloseGate(CGarage& g) {
    CObject* panel = ObjectOf(g.m_GatePanel1);
    SObjectChildEntry* child = FirstChild(panel);
    if (child && g.m_iGateState == CGarage::kGateOpen) {
        // Closing runs back from the last frame to 0; a child without a picture has 0 frames and
        // is held at 0.
        child->iFrame = std::max(ChildFrameCount(*child) - 1, 0);
        child->cPlayMode = 5;
        child->bVisible = 1;
        if (g.m_GatePanel2.IsValid()) {
            // The panels return to their closed frame at once, and the child made visible above
            // shows the movement.
            ShowFrame(panel, 0);
            ShowFrame(ObjectOf(g.m_GatePanel2), 0);
        }
    } else if (child && g.m_iGateState == CGarage::kGateOpening) {
        child->cPlayMode = 5;
    }
    // As with opening, a missing panel does not hold up the state: the next UpdateGates makes it
    // closed.
    g.m_iGateState = CGarage::kGateClosing;
}

void CLocBase::UpdateGates() {
    for (CGarage& g : m_pGarages) {
        CObject* panel = ObjectOf(g.m_GatePanel1);
        SObjectChildEntry* child = FirstChild(panel);
        if (g.m_iGateState == CGarage::kGateClosing) {
            // Reaching frame 0 ends the closing, whichever frame it started from.
            if (!child || child->iFrame <= 0) {
                if (child) {
                    child->cPlayMode = 0;
                    child->bVisible = 1;
                }
                g.m_iGateState = CGarage::kGateClosed;
            }
        } else if (g.m_iGateState == CGarage::kGateOpening) {
            // With 10 frames the gate counts as open at frame 9. The child is then hidden, and
            // two-panel gates switch both panels to frame 1.
            if (!child || child->iFrame >= ChildFrameCount(*child) - 1) {
                if (child) {
                    child->cPlayMode = 0;
                    child->bVisible = 0;
                }
                if (g.m_GatePanel2.IsValid()) {
                    ShowFrame(panel, 1);
                    ShowFrame(ObjectOf(g.m_GatePanel2), 1);
                }
                g.m_iGateState = CGarage::kGateOpen;
            }
        }
    }
}

void CLocBase::UpdateMainGates() {
    CObject* gate1 = ObjectOf(m_MainGate1);
    CObject* gate2 = ObjectOf(m_MainGate2);
    if (!m_pGateTrigger || !gate1 || !gate2 || !m_pWorld)
        return;
    const float tx = static_cast<float>(m_pGateTrigger->m_iX), ty = static_cast<float>(m_pGateTrigger->m_iY);
    const float radius = static_cast<float>(m_pGateTrigger->m_iRadius);
    CObjectTable<CBaseObject>& cars = m_pWorld->Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
        auto* car = dynamic_cast<CCar*>(*cars.Slot(i));
        if (!car || !car->m_bBase || car->m_iLayer == kLayerInCar)
            continue;
        const float dx = car->m_fPosX - tx, dy = car->m_fPosY - ty;
        if (std::sqrt(dx * dx + dy * dy) >= radius)
            continue;
        // Each base car inside the radius renews the full wait, so the countdown below only gets
        // anywhere once the area is empty.
        if (m_iMainGateState == kMainOpen) {
            m_iMainGateTimer = kMainGateWait;
        } else if (m_iMainGateState == kMainClosing || m_iMainGateState == kMainClosed) {
            for (CObject* gate : {gate1, gate2}) {
                // The main gates' pictures run opposite to the garage gates': mode 5 opens them
                // from the last frame and mode 3 closes them from frame 0. A gate caught while
                // closing keeps its frame and reverses from there.
                if (m_iMainGateState == kMainClosed)
                    gate->m_iFrame = std::max(MainFrameCount(*gate) - 1, 0);
                gate->m_iPlayMode = 5;
            }
            // Changed inside the loop over the cars, so a second car in range does not start the
            // animation again.
            m_iMainGateState = kMainOpening;
        }
    }
    switch (m_iMainGateState) {
    case kMainOpen:
        if (--m_iMainGateTimer <= 0) {
            m_iMainGateTimer = 0;
            for (CObject* gate : {gate1, gate2}) {
                gate->m_iFrame = 0;
                gate->m_iPlayMode = 3;
            }
            m_iMainGateState = kMainClosing;
        }
        break;
    case kMainOpening:
        // Play mode 0 marks a finished animation, and the first of the two gates to finish decides
        // the state for both.
        if (gate1->m_iPlayMode == 0 || gate2->m_iPlayMode == 0) {
            m_iMainGateState = kMainOpen;
            m_iMainGateTimer = kMainGateWait;
        }
        break;
    case kMainClosing:
        if (gate1->m_iPlayMode == 0 || gate2->m_iPlayMode == 0)
            m_iMainGateState = kMainClosed;
        break;
    default:
        break;
    }
}

// ---- dispatch and departure ----

void CLocBase::DispatchVehicle(CGarage& g, int32_t place) {
    // A place outside the current count is refused before the gate or the departure state is
    // touched.
    if (place < 0 || place >= g.m_iPlaces)
        return;
    if (auto* control = dynamic_cast<CLocMissionControl*>(g_pLocMissionControl))
        control->m_bVehicleDispatched = true;
    OpenGate(g);
    // Starts the sequence that UpdateDeparture carries on, one state at a time.
    g.m_iDepartureState = 1;
    g.m_iCrewCount = 0;
    CCar* vehicle = CarOf(g.m_aVehicles[place]);
    if (vehicle)
        vehicle->SetMode(2);
    // The plane never gets a visible crew, so its count stays 0.
    if (!g.IsPlane() && m_pCarDialog && m_pWorld) {
        // The filled seats among those the type has, packed to the front in their order.
        CPersonType* seats[CBaseCarDialog::kSeats] = {};
        int32_t filled = 0;
        // Only seats the type really has are read, even if later seats are filled; without a type
        // there are none.
        const int32_t seatCount = std::min(g.m_pCarType ? g.m_pCarType->m_iCrew : 0, CBaseCarDialog::kSeats);
        for (int32_t s = 0; s < seatCount; ++s)
            if (m_pCarDialog->m_apSeats[s])
                seats[filled++] = m_pCarDialog->m_apSeats[s];
        // Fastest first.
        for (int32_t i = 0; i < filled; ++i)
            for (int32_t j = i + 1; j < filled; ++j)
                if (seats[j]->m_fSpeed > seats[i]->m_fSpeed)
                    std::swap(seats[i], seats[j]);
        CCurrentWorldScope scope(m_pWorld);
        const SDirectionRow& step = g_DirectionTable[WrapDirection(static_cast<int8_t>(g.m_iParkingDir))];
        const SPoint16 p1 = RoutePoint(g, 1);
        // People beyond kMaxCrew are not created. One whose creation fails leaves a gap in the
        // line but none in m_aCrew, because the count only rises on success.
        for (int32_t i = 0; i < filled && g.m_iCrewCount < CGarage::kMaxCrew; ++i) {
            // The crew lines up from route point 1 along the parking direction: the first stands
            // one spacing away and the third three. After the sort above, the fastest is nearest
            // to the point.
            const float x = static_cast<float>(p1.x) + step.fDirX * kCrewSpacing * static_cast<float>(i + 1);
            const float y = static_cast<float>(p1.y) + step.fDirY * kCrewSpacing * static_cast<float>(i + 1);
            CBaseObject** slot =
                m_pWorld->CreatePerson(seats[i], kRolePlayer, x, y, static_cast<int8_t>(g.m_iParkingDir));
            auto* person = slot ? dynamic_cast<CPerson*>(*slot) : nullptr;
            if (!person)
                continue;
            person->m_bBase = 1;
            person->m_fCurSpeed = 2.0f;
            g.m_aCrew[g.m_iCrewCount++] = HandleOf(slot);
        }
    }
    // Without a crew nobody has to walk or board, so state 1 with its wait for the gate is
    // skipped.
    if (g.m_iCrewCount == 0)
        g.m_iDepartureState = 2;
}

void CLocBase::QueueBoarding(CBaseObject** vehicle, CBaseObject** person) {
    auto* car = vehicle && *vehicle ? dynamic_cast<CCar*>(*vehicle) : nullptr;
    if (!car || !person || !*person)
        return;
    // Used as it stands if the type is missing, its entry set is absent or the mode is unknown.
    // Otherwise the mode gives the turn relative to the car: at direction 2, mode 0 leads to 6 and
    // mode 3 stays at 2. The turn is queued ahead of the boarding, so the person faces that way
    // before entering.
    int32_t heading = 6;
    if (const CCarType* type = car->GetCarType()) {
        // Type number 7 uses entry set 2; other types use set 0.
        const CCarExitSet& entry = type->m_ExitSets[type->m_iTypeNumber == 7 ? 2 : 0];
        const int32_t dir = car->GetDirection();
        if (entry.bPresent) {
            switch (entry.iMode) {
            case 0:
                heading = WrapDirection(static_cast<int8_t>(dir + 4));
                break;
            case 1:
                heading = WrapDirection(static_cast<int8_t>(dir - 4));
                break;
            case 2:
                heading = WrapDirection(static_cast<int8_t>(dir + 8));
                break;
            case 3:
                heading = WrapDirection(static_cast<int8_t>(dir));
                break;
            default:
                break;
            }
        }
    }
    (*person)->QueueTurn(kQueueAppend, heading, kTurnOnSpot);
    (*person)->AddAction(kQueueAppend, kActEnterCar,
                         ActionArgs()
                             .Handle(vehicle)
                             .Int(static_cast<int32_t>(car->m_fPosX))
                             .Int(static_cast<int32_t>(car->m_fPosY))
                             .Int(0));
}

// Moves one garage's departure on by at most one state per call. State 0 is idle; 1 waits for the
// open gate and sends the crew to the vehicle; 2 waits for the crew and starts the front vehicle;
// 3 lets a pause pass and moves the back vehicle up; 4 waits for it to arrive and closes the gate;
// 5 waits for the closed gate and adds a new back vehicle.
void CLocBase::UpdateDeparture(CGarage& g) {
    if (!m_pWorld)
        return;
    CCurrentWorldScope scope(m_pWorld);
    switch (g.m_iDepartureState) {
    case 1: {
        if (g.m_iGateState != CGarage::kGateOpen)
            break;
        g.m_iDepartureState = 2;
        // Looked up by state, because a vehicle still on its way out can hold an earlier index.
        int32_t front = -1;
        for (int32_t k = 0; k < g.m_iPlaces && front < 0; ++k)
            if (g.m_aiPlaceState[k] == CGarage::kPlaceFront)
                front = k;
        const SPoint16 p0 = RoutePoint(g, 0);
        for (int32_t c = 0; c < g.m_iCrewCount; ++c) {
            // A person who no longer exists is passed over, and the others still get their orders.
            CBaseObject** person = g.m_aCrew[c].IsValid() ? g.m_aCrew[c].slot : nullptr;
            if (!person)
                continue;
            (*person)->QueueStraightMove(kQueueAppend, p0.x, p0.y);
            // Boarding is queued behind the walk to route point 0, so the order of these two calls
            // matters.
            if (front >= 0 && g.m_aVehicles[front].IsValid())
                QueueBoarding(g.m_aVehicles[front].slot, person);
        }
        break;
    }
    case 2: {
        if (g.m_iCrewCount > 0) {
            for (int32_t c = 0; c < g.m_iCrewCount; ++c) {
                CBaseObject* person = g.m_aCrew[c].Object();
                // One member still outside holds the departure back. A handle that no longer
                // resolves does not, or a lost person would block the garage for good.
                if (person && person->m_iLayer != kLayerInCar)
                    return;
            }
            g.m_iCrewCount = 0;
            for (SObjectHandle& h : g.m_aCrew)
                h = SObjectHandle();
        }
        int32_t k = 0;
        // Skips vehicles that are already moving, so only the resting front vehicle is sent off.
        while (k < g.m_iPlaces && !(g.m_aiPlaceState[k] == CGarage::kPlaceFront && !g.m_abMoving[k]))
            ++k;
        if (k < g.m_iPlaces) {
            CCar* car = CarOf(g.m_aVehicles[k]);
            if (car) {
                // The take-off replaces whatever the helicopter had queued, and the route moves
                // are appended behind it.
                if (g.IsHelicopter())
                    car->AddAction(kQueueReplace, kActHeliTakeOff);
                if (g.IsPlane())
                    car->m_iLayer = kLayerPlane;
                const int32_t last = static_cast<int32_t>(g.m_pRoute->m_Points.size()) - 1;
                // The way out runs from point 5 to the end of the path: a route of 8 points queues
                // 5, 6 and 7.
                for (int32_t i = 5; i <= last; ++i) {
                    const SPoint16 p = RoutePoint(g, i);
                    if (g.IsPlane())
                        car->QueueStraightMoveFlag128(kQueueAppend, p.x, p.y);
                    else
                        car->QueueStraightMove1(kQueueAppend, p.x, p.y);
                }
            }
            g.m_aiPlaceState[k] = CGarage::kPlaceLeaving;
            g.m_abMoving[k] = 1;
            if (g.IsPlane() && car) {
                // Start of the distance measurement in UpdatePlaneShadows. The -1 set in the other
                // branch tells that method there is no take-off to show.
                g.m_iTakeOffX = static_cast<int32_t>(car->m_fPosX);
                g.m_iTakeOffY = static_cast<int32_t>(car->m_fPosY);
            } else {
                g.m_iTakeOffX = g.m_iTakeOffY = -1;
            }
            g.m_fTakeOff = 0.0f;
        }
        // Reached even if no front vehicle was found, so the garage still goes on to refill its
        // places.
        g.m_iDepartureState = 3;
        g.m_iDepartureTimer = kDepartureWait;
        break;
    }
    case 3: {
        // Decremented before the test: a wait of 3 breaks twice and goes on at the third call.
        if (--g.m_iDepartureTimer > 0)
            break;
        g.m_iDepartureTimer = 0;
        int32_t k = 0;
        while (k < g.m_iPlaces && !(g.m_aiPlaceState[k] == CGarage::kPlaceBack && !g.m_abMoving[k]))
            ++k;
        if (k < g.m_iPlaces) {
            CCar* car = CarOf(g.m_aVehicles[k]);
            SPoint16 target = RoutePoint(g, 4);
            if (car) {
                if (g.IsHelicopter()) {
                    // The helicopter is sent to a point 160 less in y than point 4, for example
                    // 340 instead of 500. Turn and landing are queued behind that flight, with the
                    // same shifted coordinates.
                    target.y = static_cast<int16_t>(target.y - 160);
                    car->m_iLayer = kLayerHelicopter;
                } else if (g.IsPlane()) {
                    car->m_iLayer = kLayerPlane;
                }
                car->QueueStraightMove(kQueueAppend, target.x, target.y);
                if (g.IsHelicopter()) {
                    car->QueueTurn(kQueueAppend, 6, kTurnOnSpot);
                    car->AddAction(kQueueAppend, kActHeliLanding, ActionArgs().Int(target.x).Int(target.y).Int(6));
                }
            }
            g.m_abMoving[k] = 1;
            if (g.IsPlane() && car) {
                // Where the approach begins, against which UpdatePlaneShadows measures the plane's
                // descent.
                g.m_iLandingX = static_cast<int32_t>(car->m_fPosX);
                g.m_iLandingY = static_cast<int32_t>(car->m_fPosY);
                g.m_fLanding = 0.0f;
            } else {
                g.m_iLandingX = g.m_iLandingY = -1;
            }
        }
        g.m_iDepartureState = 4;
        break;
    }
    case 4: {
        const SPoint16 p4 = RoutePoint(g, 4);
        for (int32_t k = 0; k < g.m_iPlaces; ++k) {
            if (g.m_aiPlaceState[k] != CGarage::kPlaceBack || !g.m_abMoving[k])
                continue;
            CCar* car = CarOf(g.m_aVehicles[k]);
            // Being close is not enough: the action queue must be empty too, so a vehicle that
            // still has to turn or land is not taken as parked.
            if (!car || car->GetActionCount() != 0 || DistanceTo(*car, p4) >= kArriveDistance)
                continue;
            // The vehicle keeps its index and only changes its role, which makes it the one the
            // next departure sends off.
            g.m_aiPlaceState[k] = CGarage::kPlaceFront;
            g.m_abMoving[k] = 0;
            CloseGate(g);
            g.m_iDepartureState = 5;
            if (g.IsPlane()) {
                car->m_iLayer = kLayerOutside;
                car->m_iHeight = 0;
                MoveShadow(g.m_Shadow2, kShadow1ParkX, kShadow1ParkY);
            }
            break;
        }
        break;
    }
    case 5:
        // The new back vehicle is created only once the gate is closed. If AddPlace finds the
        // table full, the garage returns to idle without one.
        if (g.m_iGateState != CGarage::kGateClosed)
            break;
        AddPlace(g, 3, g.m_iParkingDir, g.m_pCarType ? g.m_pCarType->m_pStand : nullptr, CGarage::kPlaceBack);
        g.m_iDepartureState = 0;
        break;
    default:
        break;
    }
}

// ---- hand-over ----

std::unique_ptr<COverviewEntry> CLocBase::MakeEntry(CGarage& g, int32_t place) {
    auto entry = std::make_unique<COverviewEntry>();
    CCar* car = CarOf(g.m_aVehicles[place]);
    // The garage's type steps in when the car no longer exists, so the entry still gets its type
    // and route.
    CCarType* type = car ? car->GetCarType() : g.m_pCarType;
    const char* name = type ? type->m_pName.c_str() : "";
    if (std::strcmp(name, "F111") == 0)
        entry->m_iRoute = COverviewEntry::kRoutePlane;
    else if (Platform::EqualsNoCase(name, "F115"))
        entry->m_iRoute = COverviewEntry::kRouteBoat;
    else if (std::strcmp(name, "F203") == 0 || std::strcmp(name, "F304") == 0)
        entry->m_iRoute = COverviewEntry::kRouteHelicopter;
    else
        entry->m_iRoute = COverviewEntry::kRouteRoad;
    entry->m_pCarType = type;
    if (entry->m_iRoute == COverviewEntry::kRoutePlane) {
        // Only planes carry a target; OnWidgetCommand stored it with the place.
        entry->m_iTargetX = g.m_aiPlaneTargetX[place];
        entry->m_iTargetY = g.m_aiPlaneTargetY[place];
    }
    auto add = [&entry](CBaseObject* person) {
        // People beyond kMaxCrew, or without a type, are left out of the entry.
        if (person && person->m_pType && entry->m_iCrewTypes < COverviewEntry::kMaxCrew)
            entry->m_pCrewTypes[entry->m_iCrewTypes++] = static_cast<CPersonType*>(person->m_pType);
    };
    // A leaving vehicle has its crew aboard and is asked for it. Before that the people are still
    // on foot, so they are read from the garage's crew list.
    if (g.m_aiPlaceState[place] == CGarage::kPlaceLeaving) {
        if (car && type) {
            const int32_t seats = std::min(type->m_iCrew, static_cast<int32_t>(car->m_pCrew.size()));
            for (int32_t s = 0; s < seats; ++s)
                add(car->m_pCrew[static_cast<size_t>(s)].Object());
        }
    } else if (!g.IsPlane()) {
        for (int32_t c = 0; c < g.m_iCrewCount; ++c)
            add(g.m_aCrew[c].Object());
    }
    return entry;
}

// Closes the gap by moving later places down: with 3 places, removing 0 turns 1 and 2 into 0 and 1
// and empties 2. Each per-place array must be moved here, or a vehicle would end up with another
// one's state or target. Indices held by a caller are out of date afterwards.
void CLocBase::RemovePlace(CGarage& g, int32_t place) {
    if (place < 0 || place >= g.m_iPlaces)
        return;
    for (int32_t k = place; k + 1 < g.m_iPlaces; ++k) {
        g.m_aVehicles[k] = g.m_aVehicles[k + 1];
        g.m_aiPlaneTargetX[k] = g.m_aiPlaneTargetX[k + 1];
        g.m_aiPlaneTargetY[k] = g.m_aiPlaneTargetY[k + 1];
        g.m_aiPlaceState[k] = g.m_aiPlaceState[k + 1];
        g.m_abMoving[k] = g.m_abMoving[k + 1];
    }
    const int32_t last = --g.m_iPlaces;
    g.m_aVehicles[last] = SObjectHandle();
    g.m_aiPlaneTargetX[last] = g.m_aiPlaneTargetY[last] = 0;
    g.m_aiPlaceState[last] = 0;
    g.m_abMoving[last] = 0;
}

// The entry is built before the car is deleted, because MakeEntry reads type and crew from the
// car. Removing the place comes last, since the deletion still needs its handle.
void CLocBase::FinishPlace(CGarage& g, int32_t place) {
    std::unique_ptr<COverviewEntry> entry = MakeEntry(g, place);
    // The overview frees an entry it has no place for.
    if (CLocOverview* overview = GetLocOverview())
        overview->AddEntry(std::move(entry));
    if (m_pWorld) {
        CCurrentWorldScope scope(m_pWorld);
        if (CBaseObject* car = g.m_aVehicles[place].Object()) {
            car->ClearActions();
            m_pWorld->DeleteCar(g.m_aVehicles[place].slot, false);
        }
    }
    RemovePlace(g, place);
    MoveShadow(g.m_Shadow1, kShadow1ParkX, kShadow1ParkY);
}

void CLocBase::FinishDepartures(bool all) {
    for (CGarage& g : m_pGarages) {
        if (g.m_pRoute->m_Points.empty())
            continue;
        const SPoint16 end = g.m_pRoute->m_Points.back();
        // The index does not advance after a removal, as RemovePlace has moved the next vehicle
        // into the same position.
        for (int32_t k = 0; k < g.m_iPlaces;) {
            bool finish;
            if (all) {
                // When the screen is left, vehicles already under way go, and so does a front
                // vehicle that was dispatched but has not started yet. Back vehicles stay, as does
                // a front one in departure state 0 or 5, where it has only just moved up or was
                // never sent.
                const int32_t state = g.m_aiPlaceState[k];
                finish = !(state == CGarage::kPlaceBack ||
                           (state == CGarage::kPlaceFront && (g.m_iDepartureState == 0 || g.m_iDepartureState == 5)));
            } else {
                const CBaseObject* car = g.m_aVehicles[k].Object();
                // In the normal run a vehicle must be leaving, still exist and be close to the
                // route's last point.
                finish = g.m_aiPlaceState[k] == CGarage::kPlaceLeaving && car && DistanceTo(*car, end) < kLeaveDistance;
            }
            if (finish)
                FinishPlace(g, k);
            else
                ++k;
        }
    }
}

// ---- the plane ----

void CLocBase::UpdatePlaneDisplay() {
    for (CGarage& g : m_pGarages) {
        // Needs both shadows, so UpdatePlaneShadows can use their objects without testing them.
        if (!g.IsPlane() || !g.m_Shadow1.IsValid() || !g.m_Shadow2.IsValid())
            continue;
        for (int32_t k = 0; k < g.m_iPlaces; ++k)
            UpdatePlaneShadows(g, k);
    }
}

void CLocBase::UpdatePlaneShadows(CGarage& g, int32_t place) {
    CCar* plane = CarOf(g.m_aVehicles[place]);
    // Heights and shadows change only while a movement is at the front of the plane's queue; a
    // plane in its standing animation is left alone.
    if (!plane || !IsMovementAction(plane->GetFrontAction()) || !g.m_pCarType ||
        plane->m_pActAnim == g.m_pCarType->m_pStand)
        return;
    const int32_t px = static_cast<int32_t>(plane->m_fPosX), py = static_cast<int32_t>(plane->m_fPosY);
    // Height values 0 to 200 become the shadow's frames 0 to 12.
    auto shadowFrame = [](CObject* shadow, float value) {
        const int32_t last = std::max(MainFrameCount(*shadow) - 1, 0);
        // The factors come to value / 200 * 12: 100 gives frame 6 and 200 gives 12. The clamp
        // keeps higher values, and pictures with fewer frames, inside the picture.
        const auto frame = static_cast<int32_t>(std::floor(value * 0.005f * 100.0f * 0.01f * 12.0f));
        shadow->m_iFrame = std::clamp(frame, 0, last);
    };
    if (g.m_aiPlaceState[place] == CGarage::kPlaceLeaving && g.m_iTakeOffX != -1) {
        CObject* shadow = ObjectOf(g.m_Shadow1);
        MoveShadow(g.m_Shadow1, static_cast<float>(px + 147), static_cast<float>(py + 125));
        const float d = IntDistance(g.m_iTakeOffX, g.m_iTakeOffY, px, py);
        // For the first 150 units from its start the plane stays on the ground, with shadow frame
        // 0 and height 0.
        if (d > 150.0f) {
            const SPoint16 p5 = RoutePoint(g, 5);
            // With a run of 1000 to point 5, a plane 650 from its start gets (650 - 150) / 1000 *
            // 200 = 100. Further out the height rises past 200, while the shadow stays on its last
            // frame.
            const float run = IntDistance(g.m_iTakeOffX, g.m_iTakeOffY, p5.x, p5.y);
            // Route point 5 on the take-off start: the plane is at its end value at once.
            g.m_fTakeOff = run > 0.0f ? (d - 150.0f) / run * 100.0f * 2.0f : 200.0f;
            shadowFrame(shadow, g.m_fTakeOff);
            plane->m_iHeight = static_cast<int32_t>(g.m_fTakeOff);
        } else {
            shadow->m_iFrame = 0;
            plane->m_iHeight = 0;
        }
    } else if (g.m_aiPlaceState[place] == CGarage::kPlaceBack && g.m_abMoving[place] && g.m_iLandingX != -1) {
        CObject* shadow = ObjectOf(g.m_Shadow2);
        MoveShadow(g.m_Shadow2, static_cast<float>(px + 147), static_cast<float>(py + 125));
        const SPoint16 p4 = RoutePoint(g, 4);
        // The height falls from 200 at the start of the approach to 0 at point 4. With an approach
        // of 800, a plane 600 along it gets 200 - 150 = 50, which is shadow frame 3.
        const float approach = IntDistance(g.m_iLandingX, g.m_iLandingY, p4.x, p4.y);
        const float d = IntDistance(g.m_iLandingX, g.m_iLandingY, px, py);
        // The landing start on route point 4: the plane is on the ground already.
        g.m_fLanding = approach > 0.0f ? 200.0f - d / approach * 100.0f * 2.0f : 0.0f;
        shadowFrame(shadow, g.m_fLanding);
        plane->m_iHeight = static_cast<int32_t>(g.m_fLanding);
    }
}

// ---- screen slots ----

bool CLocBase::Activate() {
    CGameView::Activate();
    // Coming back from the pause screen leaves vehicles and departures as they were; any other way
    // in parks everything afresh.
    if (g_pPreviousLocation != g_pLocPause || !g_pLocPause)
        ParkVehicles();
    if (g_pHelpSys)
        g_pHelpSys->SetTooltip(nullptr);
    return true;
}

bool CLocBase::Deactivate() {
    // Vehicles already dispatched are handed over at once, so leaving the base early does not lose
    // them. On the way to the pause screen they stay, because Activate will not park anew.
    if (!m_bGoingToPause)
        FinishDepartures(true);
    if (g_pHelpSys)
        g_pHelpSys->SetTooltip(nullptr);
    return true;
}

void CLocBase::Update(bool firstTick) {
    CGameView::Update(firstTick);
    // Gates come before departures, so a gate that finishes opening or closing is seen in the same
    // tick. Vehicles at the end of their route are collected after that.
    UpdateGates();
    for (CGarage& g : m_pGarages)
        UpdateDeparture(g);
    FinishDepartures(false);
    {
        CCurrentWorldScope scope(m_pWorld);
        UpdateMainGates();
    }
    // The mission goes on behind the base: the game screen's update runs the
    // overview's while a mission is current; a second run here would tick it twice.
    CLocation* self = g_pCurrentLocation;
    if (g_pLocOverview && !g_pCurrentMission) {
        g_pCurrentLocation = g_pLocOverview;
        g_pLocOverview->Update(firstTick);
    }
    if (g_pLocGame) {
        // Each screen is made the current one for its own update; the base screen is put back at
        // the end.
        g_pCurrentLocation = g_pLocGame;
        g_pLocGame->Update(firstTick);
    }
    g_pCurrentLocation = self;
}

void CLocBase::PreDraw() {
    CGameView::PreDraw();
    UpdatePlaneDisplay();
}

void CLocBase::Draw() {
    // A hidden world also shows no tooltip. The plane dialog sets this flag while it draws its own
    // map.
    if (m_bHideWorld)
        return;
    CGameView::Draw();
    ShowPendingTooltip();
}

bool CLocBase::OnMessageShown() {
    if (m_pInfoDisplay)
        m_pInfoDisplay->Show();
    return true;
}

bool CLocBase::OnMessageHidden() {
    if (m_pInfoDisplay)
        m_pInfoDisplay->OnMessageHidden();
    return true;
}

bool CLocBase::OnWidgetCommand(CUIWidget* widget) {
    CCar* vehicle = nullptr;
    if (m_pCarDialog && widget == m_pCarDialog)
        vehicle = m_pCarDialog->GetVehicle();
    else if (m_pPlaneDialog && widget == m_pPlaneDialog)
        vehicle = m_pPlaneDialog->GetVehicle();
    int32_t gi = 0, k = 0;
    // A vehicle that belongs to no garage is ignored, as is a command from any other widget.
    if (vehicle && FindPlace(vehicle->m_ppHandle, gi, k)) {
        CGarage& g = m_pGarages[static_cast<size_t>(gi)];
        DispatchVehicle(g, k);
        if (widget == m_pPlaneDialog) {
            // Stored per place and not per garage, so the target moves along when RemovePlace
            // shifts the places, and MakeEntry finds it with the right plane.
            g.m_aiPlaneTargetX[k] = m_pPlaneDialog->m_iTargetX;
            g.m_aiPlaneTargetY[k] = m_pPlaneDialog->m_iTargetY;
        }
    }
    return true;
}

// ---- tutorial hooks ----

void CLocBase::GetVehiclePosition(const char* typeName, int32_t& x, int32_t& y) const {
    // Stays at -1, -1 for a null name or a type that no garage holds.
    x = y = -1;
    if (!typeName)
        return;
    for (const CGarage& g : m_pGarages) {
        if (TypeIs(g.m_pCarType, typeName)) {
            // Route point 4 is the front place, so the result does not depend on a vehicle
            // standing there. The first garage of the type wins.
            const SPoint16 p = RoutePoint(g, 4);
            x = p.x;
            y = p.y;
            return;
        }
    }
}

void CLocBase::SetAllowedVehicle(const char* typeName) {
    // A null name is stored as an empty one, and a name longer than the buffer is cut to fit.
    std::snprintf(m_szAllowedVehicle, sizeof m_szAllowedVehicle, "%s", typeName ? typeName : "");
}
