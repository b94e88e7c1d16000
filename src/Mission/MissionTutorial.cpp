/*
 * Runs the tutorial as a numbered series of steps, each with its own voice, hint, pointer and
 * narrow choice of permitted input. Init finds the level's units by name and parks those of later
 * parts off the map; Update then runs once per tick and either moves a fade on or asks
 * StepConditionHolds whether the step is done. The hooks for selecting, commanding and choosing
 * skills refuse input the step doesn't want, and several call AdvanceStep themselves. AdvanceStep
 * raises m_iStep, starts the voice and lets EnterStep set up the screen. At steps 5, 25 and 28 a
 * fade to black calls ChangePart, which swaps the object groups unseen; at step 31 it ends the
 * mission.
 */
#include "Mission/MissionTutorial.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/Draw2D.h"
#include "Base/Log.h"
#include "Base/MPGManager.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Platform/Text.h"
#include "Screens/Base/BaseCarDialog.h"
#include "Screens/Base/LocBase.h"
#include "Screens/LocGame.h"
#include "Screens/LocMissionControl.h"
#include "Screens/View/SkillMenu.h"
#include "Shell/Shell.h"
#include "Skill/EquipmentSkills.h"
#include "Skill/Mission01Skills.h"
#include "Skill/MoveSkills.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillRegistry.h"
#include "Sound/CDAudio.h"
#include "Sound/Sample.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/Path.h"
#include "World/TypeHolder.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kSource = "src/Mission/MissionTutorial";
constexpr int32_t kBudget = 10000;
constexpr int32_t kCDVolume = 128;
// Both are values of m_iLayer and they are equal, so a test for kInCar is also true for a unit
// that OnGround has lifted off the map.
constexpr int32_t kInCar = 1;
constexpr int32_t kOffGround = 1;
constexpr int32_t kPlayerCarMode = 2;
constexpr int32_t kLayDirection = 6;
constexpr int32_t kLaySteps = 23;
constexpr int32_t kLaySides = 8;
constexpr int32_t kDummyHealthLoss = 20;
// Counted down by UpdateStep27, one per tick, once the order to extinguish has been accepted.
constexpr int32_t kExtinguishTicks = 165;
constexpr int32_t kDoorsOpenMs = 800;
constexpr int32_t kVoiceLoadFlags = 9;
constexpr int32_t kMainMenuId = 1;

// Screen pointer shapes.
constexpr int32_t kShapeCursor = 0, kShapeMenuIcon = 1, kShapeArrow = 2, kShapeField = 3, kShapeBaseField = 4,
                  kShapeMainScreen = 5, kShapeCrewRow = 6, kShapeConfirm = 7;
struct SShapeSize {
    int32_t w, h;
};
// Indexed by the shape constants above, so the order must match. Shape 0 has no size because
// DrawOverlay draws the cursor picture for it instead of a frame. A menu icon frame at (100, 50)
// reaches to (135, 86).
constexpr SShapeSize kShapeSizes[8] = {{0, 0}, {35, 36}, {41, 21}, {98, 70}, {98, 70}, {428, 317}, {47, 62}, {112, 32}};

// Indexed by step number; PlayStepVoice puts the folder in front. A step that is inserted or
// removed shifts this table, kHints and the step numbers in the switches together.
constexpr char kVoices[CMissionTutorial::kSteps][256] = {
    "vorspann.wav", "1.1.wav",   "1.2.wav", "1.3.wav", "1.4.wav", "1.5.wav", "2.1.wav",   "2.2.wav",
    "2.3.wav",      "2.4.wav",   "2.5.wav", "2.6.wav", "2.7.wav", "3.1.wav", "3.2.wav",   "3.3.wav",
    "3.4.wav",      "3.5.wav",   "3.6.wav", "3.7.wav", "3.8.wav", "3.9.wav", "3.9.1.wav", "3.9.2.wav",
    "3.9.3.wav",    "3.9.4.wav", "4.1.wav", "4.2.wav", "4.3.wav", "5.1.wav", "5.2.wav",   "abspann.wav",
};

// The standing hint for each step. GetStepHint replaces some of them depending on how far the
// player has got within the step; the empty ones belong to the opening and closing voice.
constexpr char kHints[CMissionTutorial::kSteps][256] = {
    "",
    "Polizisten anklicken",
    "Rechtsklick auf Zivilperson",
    "\"Person abführen\" anklicken",
    "Rechtsklick auf markierte Stelle",
    "Bitte warten",
    "Feuerwehrmann anklicken",
    "Rechtsklick auf Fahrzeug",
    "\"Rettungsschere holen\" anklicken",
    "Rechtsklick auf Fahrzeugwrack",
    "Rechtsklick auf Fahrzeug",
    "\"Einsteigen\" anklicken",
    "Rechtsklick auf Fahrzeug",
    "Pfeil anklicken",
    "Bildschirm anklicken",
    "Rettungswagen anklicken",
    "Notarzt und Sanitäterteam anklicken",
    "Pfeil anklicken",
    "Hauptbildschirm anklicken",
    "Rechtsklick auf Fahrzeug",
    "Notarzt anklicken",
    "Bitte warten",
    "Sanitäter anklicken",
    "Rechtsklick auf Verletzten",
    "Rechtsklick auf Rettungswagen",
    "Rechtsklick auf Fahrzeug",
    "Pfeil anklicken",
    "Einsatzfahrzeug anklicken",
    "Rechtsklick auf Fahrzeug",
    "Scharfschütze anklicken",
    "Rechtsklick auf nächstes Zielobjekt",
    "",
};

constexpr const char* kReturnHintOpen = "\"zurück zur Basis\" anklicken";
constexpr const char* kVehicleHint = "Rechtsklick auf Fahrzeug";

// Initialising this constant is what registers the class. The comma expression drops the result of
// the call and yields true, and the lambda makes a mission only when it is called later.
[[maybe_unused]] const bool g_bRegistered =
    (RegisterTutorialClass([]() -> CBaseMission* { return new CMissionTutorial; }), true);

// These accessors give null when the screen doesn't exist or is of another class, so their result
// has to be tested before use.
CLocGame* Game() { return dynamic_cast<CLocGame*>(g_pLocGame); }
CLocBase* Base() { return dynamic_cast<CLocBase*>(g_pLocBase); }
CLocMissionControl* Control() { return dynamic_cast<CLocMissionControl*>(g_pLocMissionControl); }
CSkillMenu* Menu() {
    CLocGame* game = Game();
    return game ? game->m_pSkillMenu : nullptr;
}
bool MenuOpen() {
    const CSkillMenu* menu = Menu();
    return menu && menu->m_bOpen;
}
CBaseCarDialog* Dialog() {
    CLocBase* base = Base();
    return base ? base->GetCarDialog() : nullptr;
}
bool DialogOpen() {
    CBaseCarDialog* dialog = Dialog();
    return dialog && dialog->IsOpen();
}
// The screen the player sees (the mission's tick runs with the game screen current, so
// the shell's screen id tells), drawn at least once since it became current.
bool IsCurrent(const CLocation* screen) { return screen && g_iCurrentLocationId == GetScreenId(screen); }
bool Shown(const CLocation* screen) { return IsCurrent(screen) && g_bLocationDrawn; }
// Every width other than 800 uses the coordinates of the large layout.
bool Wide() { return g_Config.ScreenWidth != 800; }

// Switches the game screen's input flag and leaves the current selection as it is; ClearSelection
// below is what empties it.
void SetSelection(bool on) {
    if (CLocGame* game = Game())
        game->m_bInputEnabled = on ? 1 : 0;
}
void ClearSelection() {
    if (CLocGame* game = Game())
        game->ClearSelection(false);
}
void SetGameSpace(bool allowed) {
    if (CLocGame* game = Game())
        game->m_bSpaceAllowed = allowed;
}
void SetBaseSpace(bool allowed) {
    if (CLocBase* base = Base())
        base->m_bSpaceAllowed = allowed ? 1 : 0;
}
// A negative baseArea leaves the base area mask unchanged, as in step 18, which passes 1 and -1.
void SetControlMasks(int32_t control, int32_t baseArea) {
    if (CLocMissionControl* mc = Control()) {
        mc->m_iControlMask = control;
        if (baseArea >= 0)
            mc->m_iBaseAreaMask = baseArea;
    }
}
void SetCloseOnMiss(bool close) {
    if (CSkillMenu* menu = Menu())
        menu->m_bCloseOnMiss = close;
}

bool Is(CBaseObject** target, const SObjectHandle& h) { return IsHandleTarget(target, h); }
bool TypeIs(const CBaseObject* object, const char* name) {
    return object && object->m_pType && Platform::EqualsNoCase(object->m_pType->m_pName, name);
}
CPerson* Person(const SObjectHandle& h) { return AsPerson(h.Object()); }
CCar* Car(const SObjectHandle& h) { return AsCar(h.Object()); }
CObject* Thing(const SObjectHandle& h) { return AsThing(h.Object()); }
// The state is the wreck's picture frame: 0 when its part opens, 1 once it has been broken open
// and 2 after the flame is gone.
void SetWreckState(const SObjectHandle& h, int32_t state) {
    if (CObject* wreck = Thing(h))
        wreck->m_iFrame = state;
}
// The edge itself counts as outside. With a radius of 50, a unit 30 across and 40 down from the
// centre is exactly 50 away and not yet inside.
bool InsideWaitPoint(const CBaseObject* unit, const CWaitPoint* point) {
    if (!unit || !point)
        return false;
    const float dx = unit->m_fPosX - static_cast<float>(point->m_iX);
    const float dy = unit->m_fPosY - static_cast<float>(point->m_iY);
    return std::sqrt(dx * dx + dy * dy) < point->m_fRadius;
}
void MoveTo(const SObjectHandle& h, float x, float y) {
    if (CBaseObject* o = h.Object())
        o->SetPosition(x, y, false, 0);
}
// Lifting a unit off also empties its link pointer and link id. Putting it back changes only the
// layer and restores no link.
void OnGround(CBaseObject* o, bool onGround) {
    if (!o)
        return;
    if (!onGround) {
        o->m_ppLink = nullptr;
        o->m_iLinkId = -1;
    }
    o->m_iLayer = onGround ? 0 : kOffGround;
}
// Old skills are removed first, so an empty list leaves the unit with none, which is how step 4
// uses it. Null skills are passed over.
void GiveOnlySkills(CBaseObject* unit, std::initializer_list<CSkill*> skills) {
    auto* moved = dynamic_cast<CMovedObject*>(unit);
    if (!moved)
        return;
    moved->ClearSkills();
    for (CSkill* skill : skills)
        if (skill)
            moved->AddSkill(skill, {});
}

// The person flag is looked at before the car flag; with both false the name is searched among the
// objects. The line argument is only the number given to ReportError.
bool Find(const char* name, SObjectHandle& out, int32_t line, bool person, bool car = false) {
    const bool found = person ? CBaseMission::FindPerson(name, out)
                       : car  ? CBaseMission::FindCar(name, out)
                              : CBaseMission::FindObject(name, out);
    if (!found)
        ReportError(kSource, line, 0, "can't find \"%s\"", name);
    return found;
}
CWaitPoint* FindWait(const char* name, int32_t line) {
    CEnvironment* world = GetGameWorld();
    CWaitPoint* point = world ? world->FindWaitPoint(name) : nullptr;
    if (!point)
        ReportError(kSource, line, 0, "can't find \"%s\"", name);
    return point;
}

// Makes a dot object in the current world at (-100, -100).
SObjectHandle MakeDot(const char* type) {
    // The dot goes into the world that is current now, so a dot for the base has to be made inside
    // a CBaseScreenScope. If the world, the type or the object can't be had, the handle holds a
    // null slot and id -1, and Init reports it.
    CEnvironment* world = GetCurrentWorld();
    CObjectType* t = world && g_pTypeHolder ? g_pTypeHolder->LoadObjectType(type, "Tutorial", kOnDemand) : nullptr;
    CBaseObject** slot = t ? world->CreateObject(t, -100.0f, -100.0f) : nullptr;
    return {slot, slot && *slot ? (*slot)->m_iId : -1};
}

// The base screen is current (and its world) for the time of the scope.
class CBaseScreenScope {
public:
    // Screen and world are both remembered before anything is switched, so the destructor can put
    // them back even when there was no base screen to switch to.
    CBaseScreenScope() : m_pOld(g_pCurrentLocation), m_pOldWorld(GetCurrentWorld()) {
        if (auto* base = dynamic_cast<CGameView*>(g_pLocBase)) {
            g_pCurrentLocation = base;
            SetCurrentWorld(base->m_pWorld);
        }
    }
    ~CBaseScreenScope() {
        g_pCurrentLocation = m_pOld;
        SetCurrentWorld(m_pOldWorld);
    }
    // A copy would restore the old screen and world a second time, at the end of its own life.
    CBaseScreenScope(const CBaseScreenScope&) = delete;
    CBaseScreenScope& operator=(const CBaseScreenScope&) = delete;

private:
    CLocation* m_pOld;
    CEnvironment* m_pOldWorld;
};

// Collects what the level calls "4_stuff" for part 4, whether car, person or object. Collecting
// stops at kMaxProps; further props aren't in the list and so are not lifted or put back with
// their group.
void CollectProps(int32_t part, SObjectHandle* out, int32_t& count) {
    count = 0;
    CEnvironment* world = GetGameWorld();
    if (!world)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "%d_stuff", part);
    for (CObjectTable<CBaseObject>* table : {&world->Cars(), &world->Persons(), &world->Objects()})
        for (int32_t i = 0; i < table->GetHighWater() && count < CMissionTutorial::kMaxProps; ++i) {
            CBaseObject** slot = table->Slot(i);
            if (slot && *slot && Platform::EqualsNoCase((*slot)->m_pName, name))
                out[count++] = {slot, (*slot)->m_iId};
        }
}

} // namespace

CMissionTutorial::CMissionTutorial() {
    m_iMissionNumber = kTutorialMission;
    m_iStep = 0;
}

// The voice is stopped before its sample is deleted. Sample and cursor belong to their managers
// and are handed back only if the manager still exists.
CMissionTutorial::~CMissionTutorial() {
    if (m_pVoice) {
        m_pVoice->Stop();
        if (g_pSoundManager)
            g_pSoundManager->DeleteSample(m_pVoice);
        m_pVoice = nullptr;
    }
    if (m_pFunkyCursor && g_pMPGManager)
        g_pMPGManager->Release(m_pFunkyCursor);
    m_pFunkyCursor = nullptr;
}

bool CMissionTutorial::Setup() {
    SetTitle("Tutorial");
    // DrawTutorialOverlay looks at this flag before it draws anything.
    m_bTutorial = 1;
    SetLevelName("missiontuto");
    SetVideoName(nullptr);
    m_iBudget = kBudget;
    // No countdown runs; the mission ends when the last step has faded out.
    m_iCountdown = 0;
    m_bCountdownOn = 0;
    m_iCDTrack = 2;
    return true;
}

bool CMissionTutorial::Init() {
    if (!Find("1_gazer", m_Gazer.h, 269, true)) {
        return false;
    }
    // One row per unit: level name, handle to fill, number for the error report and kind. The
    // first name that isn't found ends Init with false, so later code can count on these units
    // having existed at the start.
    const struct {
        const char* name;
        SObjectHandle* h;
        int32_t line;
        bool person;
        bool car;
    } finds[] = {
        {"1_policeman", &m_Policeman.h, 274, true, false},
        {"2_ff_1", &m_Fireman.h, 279, true, false},
        {"2_wreck", &m_Wreck.h, 284, false, false},
        {"2_F102", &m_F102.h, 289, false, true},
        {"dummy", &m_Dummy.h, 294, true, false},
        {"4_flame", &m_Flame.h, 300, false, false},
        {"5_shootingstand", &m_Stand.h, 306, false, false},
        {"5_mark", &m_ShootSpot.h, 311, false, false},
        {"5_sniper", &m_Sniper.h, 316, true, false},
        {"5_target1_a", &m_Target1.h, 323, false, false},
        {"5_target2_a", &m_Target2.h, 323, false, false},
        {"5_target3_a", &m_Target3.h, 323, false, false},
    };
    for (const auto& f : finds)
        if (!Find(f.name, *f.h, f.line, f.person, f.car))
            return false;

    m_hBigDot = MakeDot("FunkyDot_Big");
    if (!m_hBigDot.IsValid()) {
        ReportError(kSource, 329, 0, "can't create \"funkydot_big\"");
        return false;
    }
    m_hSmallDot = MakeDot("FunkyDot_Small");
    if (!m_hSmallDot.IsValid()) {
        ReportError(kSource, 335, 0, "can't create \"funkydot_small\"");
        return false;
    }
    // Without a base screen there is no base world to point into.
    if (g_pLocBase) {
        // The base has its own world and needs its own pair of dots. The scope makes that world
        // current for MakeDot and restores the old one on each way out, including the early
        // returns.
        CBaseScreenScope scope;
        m_hBaseBigDot = MakeDot("FunkyDot_Big");
        if (!m_hBaseBigDot.IsValid()) {
            ReportError(kSource, 345, 0, "can't create \"funkydot_big\" for base");
            return false;
        }
        m_hBaseSmallDot = MakeDot("FunkyDot_Small");
        if (!m_hBaseSmallDot.IsValid()) {
            ReportError(kSource, 351, 0, "can't create \"funkydot_small\" for base");
            return false;
        }
    }
    CEnvironment* world = GetGameWorld();
    CLocGame* game = Game();
    if (game && world)
        game->ScrollTo(world->m_Settings.iCameraX, world->m_Settings.iCameraY, false);

    if (!(m_pStep1Out = FindWait("wp_step1_out", 362)) || !(m_pDot1 = FindWait("1_dot", 367)) ||
        !(m_pWpF201 = FindWait("3_wp_F201", 372)))
        return false;
    m_pFunkyCursor = g_pMPGManager ? g_pMPGManager->Get("data/tutorial/funkycursor", false) : nullptr;
    if (!m_pFunkyCursor) {
        ReportError(kSource, 378, 0, "can't find funkycursor");
        return false;
    }
    // The props have to be collected before HideGroup(4) and HideGroup(5) below, because those
    // lift exactly the objects in these lists.
    CollectProps(4, m_hStuff4, m_iStuff4Count);
    CollectProps(5, m_hStuff5, m_iStuff5Count);

    m_iFade = kFadeNone;
    if (g_pCDAudio)
        g_pCDAudio->SetVolume(kCDVolume);
    // Group 1 stays on the map, since the first part plays with it. Hiding also records where each
    // object stood, so it must come after the lookups above.
    HideGroup(2);
    HideGroup(3);
    HideGroup(4);
    HideGroup(5);
    if (game && world)
        game->PlaceCamera(world->m_Settings.iCameraX, world->m_Settings.iCameraY);
    // The cursor must be loaded by now, because HideFrame uses its size.
    HideFrame();
    HideDots();
    m_pVoice = nullptr;
    if (!PrepareConvoy())
        return false;
    m_bStopped = 0;
    m_iDotGlow = 255;
    m_iDotGlowDir = 1;
    m_iStep = 0;
    // Step 0 is never entered through EnterStep, so its state is set here. Its voice waits for
    // StepConditionHolds to see the game screen drawn.
    m_bIntroPending = 1;
    SetGameSpace(false);
    return true;
}

// ---- object groups ----

void CMissionTutorial::Hide(SHidden& object, float x, float y) {
    CBaseObject* o = object.h.Object();
    if (!o)
        return;
    // The place is kept in whole numbers, so 123.7 becomes 123. Hiding an object twice without a
    // Show in between would store the parking place, and Show would then leave it off the map.
    object.iX = static_cast<int32_t>(o->m_fPosX);
    object.iY = static_cast<int32_t>(o->m_fPosY);
    // A unit still walking would walk back onto the map.
    o->ClearActions();
    o->SetPosition(x, y, false, 0);
}

void CMissionTutorial::Show(SHidden& object) {
    if (CBaseObject* o = object.h.Object())
        o->SetPosition(static_cast<float>(object.iX), static_cast<float>(object.iY), false, 0);
}

void CMissionTutorial::PutPropsOnGround(SObjectHandle* props, int32_t count, bool onGround) {
    for (int32_t i = 0; i < count; ++i)
        OnGround(props[i].Object(), onGround);
}

// The parked objects get different coordinates, so that no two objects of a group are put on the
// same spot.
void CMissionTutorial::HideGroup(int32_t group) {
    switch (group) {
    case 1:
        // The gazer may still be following the policeman from step 4, so the lead is ended before
        // the two are parked.
        if (CPerson* gazer = Person(m_Gazer.h))
            gazer->ReleaseLead(false);
        Hide(m_Gazer, -100.0f, -100.0f);
        Hide(m_Policeman, -110.0f, -110.0f);
        break;
    case 2:
        Hide(m_Fireman, -200.0f, -200.0f);
        Hide(m_Wreck, -210.0f, -210.0f);
        Hide(m_F102, -220.0f, -220.0f);
        break;
    case 3:
        // ChangePart doesn't bring this group back. The dummy appears when OnBreakOpen places it
        // beside the wreck, and that is also where it gets its health loss.
        Hide(m_Dummy, -300.0f, -300.0f);
        if (CPerson* dummy = Person(m_Dummy.h))
            dummy->m_sHealthLoss = 0;
        break;
    case 4:
        Hide(m_Flame, -400.0f, -400.0f);
        PutPropsOnGround(m_hStuff4, m_iStuff4Count, false);
        break;
    case 5: {
        // Each object is parked one further out: the stand at -225, the three targets at -226,
        // -227 and -228, the marked spot at -229. The sniper follows at -232.
        float at = -225.0f;
        for (SHidden* o : {&m_Stand, &m_Target1, &m_Target2, &m_Target3, &m_ShootSpot}) {
            Hide(*o, at, at);
            at -= 1.0f;
        }
        Hide(m_Sniper, -232.0f, -232.0f);
        PutPropsOnGround(m_hStuff5, m_iStuff5Count, false);
        break;
    }
    default:
        break;
    }
}

void CMissionTutorial::ShowGroup(int32_t group) {
    switch (group) {
    case 1:
        Show(m_Gazer);
        Show(m_Policeman);
        break;
    case 2:
        Show(m_Fireman);
        Show(m_Wreck);
        Show(m_F102);
        break;
    case 3:
        Show(m_Dummy);
        break;
    case 4:
        Show(m_Flame);
        PutPropsOnGround(m_hStuff4, m_iStuff4Count, true);
        break;
    case 5:
        for (SHidden* o : {&m_Stand, &m_Target1, &m_Target2, &m_Target3, &m_ShootSpot, &m_Sniper})
            Show(*o);
        PutPropsOnGround(m_hStuff5, m_iStuff5Count, true);
        break;
    default:
        break;
    }
}

// ---- the convoy ----

bool CMissionTutorial::PrepareConvoy() {
    const char* persons[5] = {"mib_1", "mib_2", "mib_3", "mib_4", "minister"};
    for (int32_t i = 0; i < 5; ++i)
        if (!Find(persons[i], m_ConvoyPersons[i].h, 579 + 4 * i, true))
            return false;
    if (!Find("ministercar", m_hMinisterCar, 599, false, true) || !Find("mibcar_1", m_hMibCar1, 604, false, true) ||
        !Find("mibcar_2", m_hMibCar2, 609, false, true))
        return false;
    CEnvironment* world = GetGameWorld();
    m_pMibPath = world ? world->FindPath("mib_path") : nullptr;
    // The three cars start on the first three points, so a shorter path can't be used.
    if (!m_pMibPath || m_pMibPath->m_Points.size() < 3) {
        ReportError(kSource, 619, 0, "can't find \"mib_path\"");
        return false;
    }
    // The persons' places are read before they board. UpdateConvoy later sends each one back to
    // this spot, and by then the level position would be lost. The minister's direction is kept
    // for the same reason.
    for (SHidden& p : m_ConvoyPersons)
        if (CBaseObject* o = p.h.Object()) {
            p.iX = static_cast<int32_t>(o->m_fPosX);
            p.iY = static_cast<int32_t>(o->m_fPosY);
        }
    if (CPerson* minister = Person(m_ConvoyPersons[4].h))
        m_iMinisterDirection = minister->GetDirection();
    // Driving order, with the minister's car in the middle: point 0 for the first car, 1 for the
    // minister and 2 for the last.
    const SObjectHandle* cars[3] = {&m_hMibCar1, &m_hMinisterCar, &m_hMibCar2};
    for (int32_t i = 0; i < 3; ++i)
        if (CCar* car = Car(*cars[i])) {
            const SPoint16& point = m_pMibPath->m_Points[static_cast<size_t>(i)];
            car->SetPositionFacing(static_cast<float>(point.x), static_cast<float>(point.y), false, 2);
        }
    // The seats are made when the first person boards a car that has none yet. A missing car or
    // person is passed over without an error.
    auto board = [](const SObjectHandle& car, const SObjectHandle& person) {
        CCar* c = Car(car);
        if (!c || !person.Object())
            return;
        if (!c->SeatsMade())
            c->AllocCrew();
        c->EnterCar(person.slot);
    };
    board(m_hMibCar1, m_ConvoyPersons[0].h);
    board(m_hMibCar1, m_ConvoyPersons[1].h);
    board(m_hMibCar2, m_ConvoyPersons[2].h);
    board(m_hMibCar2, m_ConvoyPersons[3].h);
    board(m_hMinisterCar, m_ConvoyPersons[4].h);
    // The cars wait off the ground, with their passengers seated, until StartConvoy puts them
    // back.
    for (const SObjectHandle* car : cars)
        OnGround(car->Object(), false);
    // Nothing is under way yet, so UpdateConvoy must not wait for passengers. StartConvoy clears
    // the flag.
    m_bConvoyArrived = 1;
    return true;
}

void CMissionTutorial::StartConvoy() {
    if (!m_pMibPath)
        return;
    const int32_t n = static_cast<int32_t>(m_pMibPath->m_Points.size());
    // Each car begins at the point after its own and stops one point apart from the next. With 10
    // points the first car takes 1 to 7, the minister 2 to 8 and the last 3 to 9. With only 3
    // points the loops queue no move and the cars stay where they are.
    const struct {
        const SObjectHandle* car;
        int32_t first, last;
    } routes[3] = {{&m_hMibCar1, 1, n - 3}, {&m_hMinisterCar, 2, n - 2}, {&m_hMibCar2, 3, n - 1}};
    for (const auto& r : routes) {
        CCar* car = Car(*r.car);
        if (!car)
            continue;
        OnGround(car, true);
        for (int32_t i = r.first; i <= r.last && i < n; ++i) {
            const SPoint16& p = m_pMibPath->m_Points[static_cast<size_t>(i)];
            car->QueueStraightMove(4, static_cast<float>(p.x), static_cast<float>(p.y));
        }
        // Added after the moves, so that doors and crew come at the end of the drive.
        car->AddAction(4, kActOpenDoors, ActionArgs().Int(kDoorsOpenMs));
        car->AddAction(4, kActCrewGetOut, ActionArgs().Int(-1).Byte(0));
    }
    m_bConvoyArrived = 0;
}

void CMissionTutorial::UpdateConvoy() {
    // Waits until none of the five is in a car any more; a person who no longer exists doesn't
    // hold up the rest. Then each gets one order to walk to the recorded place, and the flag keeps
    // that from being repeated on the next tick.
    if (!m_bConvoyArrived) {
        for (const SHidden& p : m_ConvoyPersons) {
            const CBaseObject* o = p.h.Object();
            if (o && o->m_iLayer == kInCar)
                return;
        }
        for (const SHidden& p : m_ConvoyPersons)
            if (CBaseObject* o = p.h.Object())
                o->QueueMoveTo(0, static_cast<float>(p.iX), static_cast<float>(p.iY), -1);
        m_bConvoyArrived = 1;
        return;
    }
    // Once the minister has nothing left to do, he is turned on the spot to the direction he had
    // in the level.
    CPerson* minister = Person(m_ConvoyPersons[4].h);
    if (minister && minister->GetActionCount() == 0 && minister->GetDirection() != m_iMinisterDirection)
        minister->SetPositionFacing(minister->m_fPosX, minister->m_fPosY, false, m_iMinisterDirection);
}

// ---- the pointer and the frame ----

void CMissionTutorial::SetPointer(int32_t mode, float x, float y) {
    // Mode 0 shows the small dot and mode 1 the big one, while the other is parked at (-100,
    // -100). Any other mode is only recorded and moves no dot.
    m_iPointMode = mode;
    m_iPointX = static_cast<int32_t>(x);
    m_iPointY = static_cast<int32_t>(y);
    if (mode != 0 && mode != 1)
        return;
    const SObjectHandle& on = mode == 0 ? m_hSmallDot : m_hBigDot;
    const SObjectHandle& off = mode == 0 ? m_hBigDot : m_hSmallDot;
    MoveTo(on, x, y);
    MoveTo(off, -100.0f, -100.0f);
    if (!g_pLocBase)
        return;
    // The base dots get the same coordinates as those in the game world. So one call serves both
    // screens, whether the position was read from the game or from the base.
    CBaseScreenScope scope;
    MoveTo(mode == 0 ? m_hBaseSmallDot : m_hBaseBigDot, x, y);
    MoveTo(mode == 0 ? m_hBaseBigDot : m_hBaseSmallDot, -100.0f, -100.0f);
}

// If the object is gone, the pointer stays where it was.
void CMissionTutorial::PointAt(int32_t mode, const SObjectHandle& h) {
    if (const CBaseObject* o = h.Object())
        SetPointer(mode, o->m_fPosX, o->m_fPosY);
}

void CMissionTutorial::PointAt(int32_t mode, const CWaitPoint* point) {
    if (point)
        SetPointer(mode, static_cast<float>(point->m_iX), static_cast<float>(point->m_iY));
}

void CMissionTutorial::SetFrame(int32_t shape, int32_t x, int32_t y) {
    m_iFrameShape = shape;
    m_iFrameX = x;
    m_iFrameY = y;
}

// The first pair of coordinates is for the large layout, the second for a width of 800: the arrow
// sits at (970, 743) or at (751, 574).
void CMissionTutorial::SetFixedFrame(int32_t shape, int32_t x, int32_t y, int32_t x800, int32_t y800) {
    if (Wide())
        SetFrame(shape, x, y);
    else
        SetFrame(shape, x800, y800);
}

// DrawOverlay skips a frame with a negative corner, and that is what hides it. The cursor's size
// is taken off as well: a cursor of 32 by 32 gives (-132, -132), which lies wholly outside the
// screen.
void CMissionTutorial::HideFrame() {
    const int32_t w = m_pFunkyCursor ? m_pFunkyCursor->m_iWidth : 0;
    const int32_t h = m_pFunkyCursor ? m_pFunkyCursor->m_iHeight : 0;
    SetFrame(kShapeCursor, -100 - w, -100 - h);
}

void CMissionTutorial::RequireSkill(CSkill* skill) {
    CSkillMenu* menu = Menu();
    if (!menu)
        return;
    // Null lifts the restriction but leaves the frame alone, so steps 4 and 9 call HideFrame
    // themselves. With a skill, the frame is laid one pixel up and left of its icon.
    menu->m_pRequiredSkill = skill;
    if (!skill)
        return;
    int32_t x = 0, y = 0;
    menu->GetSkillIconPosition(skill, &x, &y);
    SetFrame(kShapeMenuIcon, x - 1, y - 1);
}

// ---- voices ----

void CMissionTutorial::PlayStepVoice(int32_t step) {
    // A step outside the table changes nothing, and a voice already playing goes on.
    if (step < 0 || step >= kSteps)
        return;
    char file[300];
    std::snprintf(file, sizeof file, "Data/Tutorial/%s", kVoices[step]);
    // Only one voice exists at a time: the old sample is stopped and deleted before the next is
    // loaded.
    if (m_pVoice) {
        m_pVoice->Stop();
        if (g_pSoundManager)
            g_pSoundManager->DeleteSample(m_pVoice);
        m_pVoice = nullptr;
    }
    if (!g_pSoundManager)
        return;
    m_pVoice = g_pSoundManager->LoadSample(file, g_iCurrentLocationId, nullptr, kVoiceLoadFlags);
    if (m_pVoice)
        m_pVoice->Play(kVoicePlayFlags);
}

// No voice counts as finished. Without a sound manager, or when a file can't be loaded, the steps
// that wait for the voice (0, 5, 21 and 31) go on at once instead of hanging.
bool CMissionTutorial::VoiceFinished() const { return !m_pVoice || !m_pVoice->m_bPlaying; }

// ---- the tick ----

void CMissionTutorial::UpdatePulses() {
    // The frame's alpha swings between 0 and 255 by 20 per tick and is held at the ends: falling
    // from 255 it reaches 15 after 12 ticks and 0 on the 13th.
    if (m_bFrameFalling) {
        m_iFrameAlpha -= 20;
        if (m_iFrameAlpha <= 0) {
            m_iFrameAlpha = 0;
            m_bFrameFalling = 0;
        }
    } else {
        m_iFrameAlpha += 20;
        if (m_iFrameAlpha >= 255) {
            m_iFrameAlpha = 255;
            m_bFrameFalling = 1;
        }
    }
    // The first fall starts at the 255 set by Init and takes 26 ticks. After that the glow swings
    // between 0 and 100, ten ticks each way.
    if (m_iDotGlowDir == 1) {
        m_iDotGlow -= 10;
        if (m_iDotGlow <= 0) {
            m_iDotGlow = 0;
            m_iDotGlowDir = 2;
        }
    } else {
        m_iDotGlow += 10;
        if (m_iDotGlow >= 100) {
            m_iDotGlow = 100;
            m_iDotGlowDir = 1;
        }
    }
    // The limits above keep the glow within 0 to 255, so it fits the byte. A dot that doesn't
    // exist, such as those of a missing base, is passed over.
    for (const SObjectHandle* dot : {&m_hBigDot, &m_hSmallDot, &m_hBaseBigDot, &m_hBaseSmallDot})
        if (CObject* o = Thing(*dot))
            o->m_abFlags[7] = static_cast<uint8_t>(m_iDotGlow);
}

void CMissionTutorial::UpdateFade() {
    if (m_iFade == kFadeToBlack) {
        m_iFadeAlpha += 10;
        if (m_iFadeAlpha >= 255) {
            m_iFadeAlpha = 255;
            // The fade is ended before ChangePart is called, because ChangePart starts the fade
            // back itself. The other way round, that new fade would be wiped out again.
            m_iFade = kFadeNone;
            ChangePart();
        }
    } else if (m_iFade == kFadeFromBlack) {
        m_iFadeAlpha -= 10;
        if (m_iFadeAlpha <= 0) {
            m_iFadeAlpha = 0;
            m_iFade = kFadeNone;
            // The next part's first step begins only when the picture is fully clear: 5 leads to
            // 6, 25 to 26 and 28 to 29.
            if (m_iStep == 5 || m_iStep == 25 || m_iStep == 28)
                AdvanceStep();
        }
    }
}

void CMissionTutorial::ChangePart() {
    switch (m_iStep) {
    case 5:
        HideGroup(1);
        ShowGroup(2);
        // HideGroup(1) has just parked the gazer, so this move must come after it. The gazer then
        // stands at the spot that was marked in step 4.
        if (CBaseObject* gazer = m_Gazer.h.Object(); gazer && m_pDot1)
            gazer->SetPosition(static_cast<float>(m_pDot1->m_iX), static_cast<float>(m_pDot1->m_iY), false, 0);
        StartConvoy();
        SetWreckState(m_Wreck.h, 0);
        HideDots();
        break;
    case 25:
        HideGroup(3);
        ShowGroup(4);
        ClearSelection();
        // The ambulance may still be carrying out its order to return. Its actions are cleared so
        // that it doesn't drive back from the parking place.
        if (CCar* ambulance = Car(m_hF201)) {
            ambulance->ClearActions();
            ambulance->SetPosition(-380.0f, -380.0f, false, 0);
        }
        SetWreckState(m_Wreck.h, 1);
        HideDots();
        MoveTo(m_hDoctor, -430.0f, -430.0f);
        break;
    case 28:
        HideGroup(4);
        // The wreck isn't part of group 4, so it gets its last picture and is moved away
        // separately.
        SetWreckState(m_Wreck.h, 2);
        HideDots();
        MoveTo(m_Wreck.h, -260.0f, -260.0f);
        ShowGroup(5);
        if (CCar* engine = Car(m_hF104)) {
            engine->ClearActions();
            engine->SetPositionFacing(-430.0f, -430.0f, false, engine->GetDirection());
        }
        ClearSelection();
        break;
    case 31:
        // The return skips the fade back. UpdateFade then hands control to Update, which sees the
        // flag and returns false.
        m_bStopped = 1;
        return;
    default:
        break;
    }
    m_iFade = kFadeFromBlack;
    m_iFadeAlpha = 255;
}

bool CMissionTutorial::Update() {
    if (m_bStopped)
        return false;
    // From step 26 on, a voice is cut off as soon as the player is on the mission control screen.
    if (m_iStep >= 26 && IsCurrent(g_pLocMissionControl) && m_pVoice) {
        m_pVoice->Stop();
        if (g_pSoundManager)
            g_pSoundManager->DeleteSample(m_pVoice);
        m_pVoice = nullptr;
    }
    UpdatePulses();
    // While a fade runs, neither the convoy nor the step's condition is looked at. The pulses
    // above go on, and the fade itself may stop the mission, so the flag is read again for the
    // result.
    if (m_iFade != kFadeNone) {
        UpdateFade();
        return !m_bStopped;
    }
    UpdateConvoy();
    if (StepConditionHolds())
        AdvanceStep();
    return !m_bStopped;
}

void CMissionTutorial::AdvanceStep() {
    // The last step can't be left this way; its fade ends the mission instead.
    if (m_bStopped || m_iStep >= kSteps - 1)
        return;
    // The number goes up first, because both the voice and EnterStep work from the new step.
    // Whoever calls this while a step is handled must not rely on m_iStep afterwards.
    ++m_iStep;
    PlayStepVoice(m_iStep);
    EnterStep();
}

// ---- the steps ----

void CMissionTutorial::EnterStep() {
    CLocBase* base = Base();
    switch (m_iStep) {
    case 1:
        HideDots();
        SetSelection(true);
        PointAt(0, m_Policeman.h);
        break;
    // Input is switched off so that the policeman just chosen stays selected. The skill menu is
    // kept open on a click beside it, because the next step needs an entry from it.
    case 2:
        SetSelection(false);
        SetCloseOnMiss(false);
        PointAt(0, m_Gazer.h);
        break;
    case 3:
        SetSelection(false);
        RequireSkill(GetSkillOf<CSkill_CatchCivilian>());
        HideDots();
        m_bCatchChosen = 0;
        break;
    case 4:
        RequireSkill(nullptr);
        HideFrame();
        PointAt(0, m_pDot1);
        // Both units lose their skills here. StepConditionHolds gives them CSkill_Go back once the
        // gazer really follows the policeman, so no other order is possible meanwhile.
        m_bGoGiven = 0;
        GiveOnlySkills(m_Policeman.h.Object(), {});
        GiveOnlySkills(m_Gazer.h.Object(), {});
        break;
    case 5:
        ClearSelection();
        break;
    case 6:
        PointAt(0, m_Fireman.h);
        SetSelection(true);
        break;
    case 7:
        PointAt(1, m_F102.h);
        SetSelection(false);
        break;
    case 8:
        RequireSkill(GetSkillOf<CSkill_GetShearsFromCar>());
        SetCloseOnMiss(false);
        HideDots();
        m_bShearsChosen = 0;
        break;
    case 9:
        m_bWreckOrdered = 0;
        RequireSkill(nullptr);
        HideFrame();
        PointAt(1, m_Wreck.h);
        break;
    case 10:
        PointAt(1, m_F102.h);
        break;
    case 11:
        HideDots();
        RequireSkill(GetSkillOf<CSkill_EnterCar>());
        m_bEnterChosen = 0;
        break;
    case 12:
        HideFrame();
        break;
    case 13:
        ClearSelection();
        SetSelection(false);
        // Allowed only for the steps in which the player has to leave the game screen, 13 and 26;
        // it is withdrawn once the other screen has been reached.
        SetGameSpace(true);
        HideDots();
        SetFixedFrame(kShapeArrow, 970, 743, 751, 574);
        break;
    case 14:
        SetGameSpace(false);
        // The masks change together with the frame: 8 and 4 while the base field is framed, and 1
        // in step 18 while the main screen is.
        SetControlMasks(8, 4);
        SetFixedFrame(kShapeBaseField, 250, 564, 229, 428);
        break;
    case 15: {
        SetBaseSpace(false);
        int32_t x = -1, y = -1;
        if (base)
            base->GetVehiclePosition("F201", x, y);
        // The position comes from the base's own layout. Without a base screen the values stay at
        // -1, and the dot ends up beside the map.
        SetPointer(1, static_cast<float>(x), static_cast<float>(y));
        HideFrame();
        if (base)
            base->SetAllowedVehicle("F201");
        break;
    }
    case 16:
        HideDots();
        break;
    case 17:
        SetBaseSpace(true);
        SetFixedFrame(kShapeArrow, 970, 743, 751, 574);
        break;
    case 18:
        SetControlMasks(1, -1);
        SetFixedFrame(kShapeMainScreen, 294, 144, 184, 67);
        break;
    case 19:
        SetGameSpace(false);
        SetSelection(false);
        ClearSelection();
        m_bF201Arrived = 0;
        m_bF201Selected = 0;
        // The empty handle makes UpdateStep19 search for the ambulance, so one remembered from
        // earlier can't be taken for it.
        m_hF201 = {};
        break;
    case 20:
        SetSelection(true);
        // Looked up only now, since the doctor comes with the ambulance and isn't one of the units
        // Init finds by name. The paramedic is looked up the same way in step 22.
        m_hDoctor = FindPlayerPerson("Doctor");
        PointAt(0, m_hDoctor);
        m_bDoctorSelected = 0;
        m_bHealOrdered = 0;
        break;
    case 21:
        HideDots();
        break;
    case 22:
        m_hParamedic = FindPlayerPerson("Paramedic");
        PointAt(0, m_hParamedic);
        SetSelection(true);
        break;
    case 23:
        SetSelection(false);
        PointAt(0, m_Dummy.h);
        m_bPickUpOrdered = 0;
        break;
    case 24:
        PointAt(1, m_hF201);
        m_bLoadOrdered = 0;
        break;
    case 25:
        PointAt(1, m_hF201);
        break;
    case 26:
        SetGameSpace(true);
        SetSelection(false);
        HideDots();
        SetFixedFrame(kShapeArrow, 970, 743, 751, 574);
        // Step 26 covers a whole trip to the base and back; UpdateStep26 counts its stages with
        // this value.
        m_iDispatchState = 0;
        break;
    case 27:
        m_iExtinguishState = 0;
        SetSelection(true);
        PointAt(1, m_hF104);
        break;
    case 28:
        PointAt(1, m_hF104);
        break;
    case 29:
        ClearSelection();
        SetSelection(true);
        PointAt(0, m_Sniper.h);
        m_bSniperSelected = 0;
        break;
    case 30:
        // The second target comes first. OnTargetShot moves the dot to the third one after the
        // hit.
        PointAt(0, m_Target2.h);
        m_bTarget2Shot = 0;
        break;
    case 31:
        HideDots();
        HideFrame();
        ClearSelection();
        SetSelection(false);
        break;
    default:
        break;
    }
}

bool CMissionTutorial::StepConditionHolds() {
    // Only steps that end by a state reached over time are decided here. The others give false and
    // are advanced by the hooks, by UpdateStep26 and UpdateStep27, or by the end of a fade.
    switch (m_iStep) {
    case 0:
        // The opening voice waits until the game screen has been drawn once, so it doesn't talk
        // over a screen that isn't there yet.
        if (m_bIntroPending) {
            if (!Shown(g_pLocGame))
                return false;
            PlayStepVoice(0);
            m_bIntroPending = 0;
        }
        return VoiceFinished();
    case 3: {
        const CPerson* policeman = Person(m_Policeman.h);
        return m_bCatchChosen && policeman && policeman->GetLed();
    }
    case 4: {
        CPerson* gazer = Person(m_Gazer.h);
        CPerson* policeman = Person(m_Policeman.h);
        if (!gazer || !policeman)
            return false;
        // Two stages: first the gazer has to be led by the policeman, which brings back CSkill_Go,
        // then the gazer has to reach the wait point. The second test begins one tick later at the
        // earliest.
        if (!m_bGoGiven) {
            if (gazer->GetLeader() == policeman) {
                GiveOnlySkills(policeman, {GetSkillOf<CSkill_Go>()});
                GiveOnlySkills(gazer, {GetSkillOf<CSkill_Go>()});
                m_bGoGiven = 1;
            }
            return false;
        }
        return InsideWaitPoint(gazer, m_pStep1Out);
    }
    case 5:
        // Returns false even when the voice is over, because UpdateFade advances this step after
        // the picture has changed. The fade is not started twice, as Update doesn't get here while
        // one is running.
        if (VoiceFinished())
            StartFade();
        return false;
    case 8:
        // Choosing the skill is not enough: the step ends when the fireman's type has changed to
        // the one with the shears.
        return m_bShearsChosen && TypeIs(m_Fireman.h.Object(), "FirefighterShears");
    case 11: {
        const CBaseObject* fireman = m_Fireman.h.Object();
        return m_bEnterChosen && fireman && fireman->m_iLayer == kInCar;
    }
    case 13:
        return Shown(g_pLocMissionControl);
    case 14:
        return Shown(g_pLocBase);
    case 16:
        UpdateStep16Frame();
        return false;
    case 17:
        if (Shown(g_pLocMissionControl)) {
            HideFrame();
            return true;
        }
        return false;
    case 18:
        if (Shown(g_pLocGame)) {
            HideFrame();
            return true;
        }
        return false;
    case 19:
        UpdateStep19();
        return false;
    case 20: {
        const CBaseObject* doctor = m_hDoctor.Object();
        // Waits until the doctor is actually healing, not just until the order was accepted.
        return m_bDoctorSelected && m_bHealOrdered && doctor && doctor->GetActionNumber() == kActHealInjured;
    }
    case 21:
        return VoiceFinished();
    case 23: {
        const CPerson* paramedic = Person(m_hParamedic);
        // The paramedic must hold someone and have no action left, so the step doesn't end in the
        // middle of picking up.
        return m_bPickUpOrdered && paramedic && paramedic->GetCarriedObject() && paramedic->GetActionCount() == 0;
    }
    case 24: {
        const CBaseObject* paramedic = m_hParamedic.Object();
        return m_bLoadOrdered && paramedic && paramedic->m_iLayer == kInCar;
    }
    case 26:
        UpdateStep26();
        return false;
    case 27:
        UpdateStep27();
        return false;
    case 31:
        if (VoiceFinished())
            StartFade();
        return false;
    default:
        return false;
    }
}

void CMissionTutorial::UpdateStep16Frame() {
    CBaseCarDialog* dialog = Dialog();
    if (!dialog)
        return;
    const bool doctor = dialog->CountCrewOfType("Doctor") > 0;
    const bool paramedic = dialog->CountCrewOfType("Paramedic") > 0;
    // The frame follows what is still missing: first the doctor, then the paramedic, then the
    // confirm button. For a dialog at (100, 50) the button frame lies at (147, 361).
    if (doctor && paramedic) {
        SetFrame(kShapeConfirm, dialog->GetX() + 47, dialog->GetY() + 311);
        return;
    }
    int x = -1, y = -1;
    dialog->GetCrewButtonPosition(doctor ? "Paramedic" : "Doctor", x, y);
    SetFrame(kShapeCrewRow, x - 15, y - 5);
}

void CMissionTutorial::UpdateStep19() {
    if (m_bF201Arrived || m_bF201Selected)
        return;
    CCar* ambulance = Car(m_hF201);
    if (!ambulance) {
        // A lost ambulance is looked for again.
        m_hF201 = FindPlayerCar("F201", true);
        ambulance = Car(m_hF201);
        if (ambulance && m_pWpF201)
            ambulance->QueueMoveTo(0, static_cast<float>(m_pWpF201->m_iX), static_cast<float>(m_pWpF201->m_iY), -1);
        return;
    }
    if (InsideWaitPoint(ambulance, m_pWpF201)) {
        // Reaching the circle is enough. The rest of the drive is dropped so that the ambulance
        // stands still when the player is asked to click it.
        ambulance->ClearActions();
        m_bF201Arrived = 1;
        SetSelection(true);
        PointAt(1, m_hF201);
    }
}

void CMissionTutorial::UpdateStep26() {
    CLocBase* base = Base();
    // States 0 and 1 wait for mission control and the base, and state 2 for the car dialog, which
    // OnCarDialogConfirmed ends. States 3 and 4 lead back to the game screen, 5 looks for the fire
    // engine and 6 waits for its drive to end.
    switch (m_iDispatchState) {
    case 0:
        if (Shown(g_pLocMissionControl)) {
            m_iDispatchState = 1;
            SetControlMasks(8, 1);
            SetGameSpace(false);
            SetFixedFrame(kShapeField, 24, 562, 10, 427);
        }
        break;
    case 1:
        if (Shown(g_pLocBase)) {
            m_iDispatchState = 2;
            int32_t x = -1, y = -1;
            if (base)
                base->GetVehiclePosition("F104", x, y);
            SetPointer(1, static_cast<float>(x), static_cast<float>(y));
            HideFrame();
            SetBaseSpace(false);
            if (base)
                base->SetAllowedVehicle("F104");
        }
        break;
    case 2:
        SetBaseSpace(true);
        break;
    case 3:
        if (Shown(g_pLocMissionControl)) {
            m_iDispatchState = 4;
            SetFixedFrame(kShapeMainScreen, 294, 144, 184, 67);
            SetControlMasks(1, -1);
        }
        break;
    case 4:
        if (Shown(g_pLocGame)) {
            HideFrame();
            m_iDispatchState = 5;
            SetGameSpace(false);
        }
        break;
    case 5:
        // Unlike the ambulance, the fire engine is taken even if it already has something to do.
        m_hF104 = FindPlayerCar("F104", false);
        if (CCar* engine = Car(m_hF104)) {
            if (m_pWpF201)
                engine->QueueMoveTo(0, static_cast<float>(m_pWpF201->m_iX), static_cast<float>(m_pWpF201->m_iY), -1);
            m_iDispatchState = 6;
        }
        break;
    case 6:
        // A fire engine that is gone is waited for again.
        if (!m_hF104.Object())
            m_iDispatchState = 5;
        else if (m_hF104.Object()->GetActionCount() == 0)
            AdvanceStep();
        break;
    default:
        break;
    }
}

void CMissionTutorial::UpdateStep27() {
    if (m_iExtinguishState != 2)
        return;
    // The count starts at 165, so the first 164 calls return here and the 165th puts the fire out.
    if (--m_iExtinguishTicks > 0)
        return;
    if (CCar* engine = Car(m_hF104))
        engine->ClearActions();
    MoveTo(m_Flame.h, -410.0f, -410.0f);
    SetWreckState(m_Wreck.h, 2);
    HideDots();
    AdvanceStep();
}

SObjectHandle CMissionTutorial::FindPlayerCar(const char* type, bool idleOnly) const {
    CEnvironment* world = GetGameWorld();
    if (!world)
        return {};
    CObjectTable<CBaseObject>& cars = world->Cars();
    // Slots may be empty, and the first match in slot order wins. The car has to be in the
    // player's mode, so others of the same type in the level are not picked up.
    for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
        CBaseObject** slot = cars.Slot(i);
        CCar* car = slot ? AsCar(*slot) : nullptr;
        if (!car || car->m_iMode != kPlayerCarMode || !TypeIs(car, type))
            continue;
        if (idleOnly && car->GetActionCount() != 0)
            continue;
        return {slot, car->m_iId};
    }
    return {};
}

SObjectHandle CMissionTutorial::FindPlayerPerson(const char* type) const {
    CEnvironment* world = GetGameWorld();
    if (!world)
        return {};
    CObjectTable<CBaseObject>& persons = world->Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        CBaseObject** slot = persons.Slot(i);
        CPerson* person = slot ? AsPerson(*slot) : nullptr;
        if (person && person->m_iRole == kRolePlayer && TypeIs(person, type))
            return {slot, person->m_iId};
    }
    return {};
}

// ---- the hooks ----

bool CMissionTutorial::CanSelect(CBaseObject** unit) {
    // This both answers and acts: for the right unit, steps 1, 6 and 22 advance at once and others
    // set their flags. Asking twice for one click would therefore meet the next step's rules.
    if (m_bStopped || m_iFade != kFadeNone)
        return false;
    switch (m_iStep) {
    case 0:
    case 2:
        return false;
    case 1:
        if (!Is(unit, m_Policeman.h))
            return false;
        AdvanceStep();
        return true;
    case 6:
        if (!Is(unit, m_Fireman.h))
            return false;
        AdvanceStep();
        return true;
    case 19:
        // Refused until UpdateStep19 has seen the ambulance arrive, and refused again after it has
        // been chosen once.
        if (!m_bF201Arrived || m_bF201Selected || !Is(unit, m_hF201))
            return false;
        m_bF201Selected = 1;
        SetSelection(false);
        return true;
    case 20:
        if (m_bDoctorSelected || m_bHealOrdered || !Is(unit, m_hDoctor))
            return false;
        m_bDoctorSelected = 1;
        SetSelection(false);
        PointAt(0, m_Dummy.h);
        return true;
    case 22:
        if (!Is(unit, m_hParamedic))
            return false;
        AdvanceStep();
        return true;
    case 27:
        if (m_iExtinguishState != 0 || !Is(unit, m_hF104))
            return false;
        m_iExtinguishState = 1;
        // From here on the fire engine can do nothing but extinguish and, for step 28, return to
        // the base.
        GiveOnlySkills(m_hF104.Object(), {GetSkillOf<CSkill_TutoExtinguish>(), GetSkillOf<CSkill_ReturnToBase>()});
        SetSelection(false);
        HideDots();
        return true;
    case 29:
        if (!Is(unit, m_Sniper.h))
            return false;
        m_bSniperSelected = 1;
        SetSelection(false);
        PointAt(0, m_Target1.h);
        return true;
    default:
        // Steps not listed restrict nothing here; whether the player can select at all is then up
        // to SetSelection. The command hooks do the opposite and refuse by default.
        return true;
    }
}

bool CMissionTutorial::CanCommandAt(int32_t step, const CSkill* skill, CBaseObject** target) {
    // Only asks and changes no flag, whereas CheckSkillAt records the order. A step that doesn't
    // accept the target hands the question on, from 20 to 23, 24 and 27. So in step 20, with the
    // healing already ordered, the dummy is accepted again by the rule of step 23 as long as no
    // pick-up was ordered.
    switch (step) {
    case 4:
        return skill && skill == GetSkillOf<CSkill_Go>();
    case 9:
        return !m_bWreckOrdered && Is(target, m_Wreck.h) && skill && skill == GetSkillOf<CSkill_M01_OpenLandrover>();
    case 10:
        return Is(target, m_F102.h);
    case 20:
        if (!m_bHealOrdered && m_bDoctorSelected && Is(target, m_Dummy.h))
            return true;
        return CanCommandAt(23, skill, target);
    case 23:
        if (!m_bPickUpOrdered && Is(target, m_Dummy.h))
            return true;
        return CanCommandAt(24, skill, target);
    case 24:
        if (!m_bLoadOrdered && Is(target, m_hF201))
            return true;
        return CanCommandAt(27, skill, target);
    case 27:
        return m_iExtinguishState == 1 && Is(target, m_Flame.h);
    case 29:
        return m_bSniperSelected && Is(target, m_Target1.h);
    case 30:
        return m_bTarget2Shot ? Is(target, m_Target3.h) : Is(target, m_Target2.h);
    default:
        return false;
    }
}

bool CMissionTutorial::CanCommand(const CSkill* skill, CBaseObject** target) {
    if (m_bStopped || m_iFade != kFadeNone)
        return false;
    return CanCommandAt(m_iStep, skill, target);
}

bool CMissionTutorial::CheckSkillAt(int32_t step, CBaseObject** target, const CSkill* skill) {
    // Accepting an order sets the flag that StepConditionHolds, or a later hook, waits for, and
    // the flag also blocks a second order. Step 20 falls back on 23, and 24 on 25.
    switch (step) {
    case 3:
        if (m_bCatchChosen || !Is(target, m_Gazer.h) || skill != GetSkillOf<CSkill_CatchCivilian>())
            return false;
        m_bCatchChosen = 1;
        HideDots();
        HideFrame();
        return true;
    case 4:
        return skill && skill == GetSkillOf<CSkill_Go>();
    case 8:
        if (m_bShearsChosen || skill != GetSkillOf<CSkill_GetShearsFromCar>())
            return false;
        m_bShearsChosen = 1;
        HideFrame();
        return true;
    case 9:
        if (m_bWreckOrdered || !Is(target, m_Wreck.h) || skill != GetSkillOf<CSkill_M01_OpenLandrover>())
            return false;
        m_bWreckOrdered = 1;
        HideDots();
        return true;
    case 10:
        return Is(target, m_F102.h);
    case 11:
        if (m_bEnterChosen || skill != GetSkillOf<CSkill_EnterCar>())
            return false;
        m_bEnterChosen = 1;
        HideFrame();
        return true;
    case 12:
        if (skill != GetSkillOf<CSkill_ReturnToBase>())
            return false;
        // The step ends with the choice of the skill; nobody waits for the vehicle to leave.
        AdvanceStep();
        return true;
    case 19:
        if (!Is(target, m_hF201))
            return false;
        HideFrame();
        AdvanceStep();
        return true;
    case 20:
        if (!m_bHealOrdered && m_bDoctorSelected && Is(target, m_Dummy.h)) {
            m_bHealOrdered = 1;
            return true;
        }
        return CheckSkillAt(23, target, skill);
    case 23:
        if (m_bPickUpOrdered || !Is(target, m_Dummy.h))
            return false;
        m_bPickUpOrdered = 1;
        return true;
    case 24:
        if (!m_bLoadOrdered && Is(target, m_hF201)) {
            m_bLoadOrdered = 1;
            return true;
        }
        return CheckSkillAt(25, target, skill);
    case 25:
        if (!Is(target, m_hF201) || skill != GetSkillOf<CSkill_ReturnToBase>())
            return false;
        HideFrame();
        // The fade starts while the ambulance is still on its way, and ChangePart takes it off the
        // map once the screen is black.
        StartFade();
        return true;
    case 27:
        if (m_iExtinguishState != 1 || !Is(target, m_Flame.h))
            return false;
        // Starts the countdown in UpdateStep27. Only state 1, set when the fire engine was
        // selected, leads here, so the order can't restart the count.
        m_iExtinguishState = 2;
        m_iExtinguishTicks = kExtinguishTicks;
        PointAt(1, m_Wreck.h);
        return true;
    case 28:
        if (!Is(target, m_hF104))
            return false;
        HideFrame();
        StartFade();
        return true;
    case 29:
        if (!m_bSniperSelected || !Is(target, m_Target1.h))
            return false;
        // Only the dot disappears. The step goes on when the shot itself is reported to
        // OnTargetShot.
        HideDots();
        return true;
    case 30:
        if (!(m_bTarget2Shot ? Is(target, m_Target3.h) : Is(target, m_Target2.h)))
            return false;
        HideDots();
        return true;
    default:
        return false;
    }
}

bool CMissionTutorial::CheckSkill(CBaseObject** target, const CSkill* skill, CBaseObject** unit) {
    (void)unit;
    if (m_bStopped || m_iFade != kFadeNone)
        return false;
    return CheckSkillAt(m_iStep, target, skill);
}

bool CMissionTutorial::OnCommand(CBaseObject** target) {
    if (m_bStopped || m_iFade != kFadeNone)
        return false;
    // Steps 2, 7 and 10 are done with the click on the right unit. Steps 12, 19, 25 and 28 stay
    // where they are and only set the skill the menu will demand; choosing it then goes through
    // CheckSkillAt.
    switch (m_iStep) {
    case 2:
        if (!Is(target, m_Gazer.h))
            return false;
        AdvanceStep();
        return true;
    case 7:
    case 10:
        if (!Is(target, m_F102.h))
            return false;
        AdvanceStep();
        return true;
    case 12:
        if (!Is(target, m_F102.h))
            return false;
        RequireSkill(GetSkillOf<CSkill_ReturnToBase>());
        return true;
    case 19:
        if (!Is(target, m_hF201))
            return false;
        HideDots();
        RequireSkill(GetSkillOf<CSkill_CrewGetOut>());
        SetCloseOnMiss(false);
        return true;
    case 25:
        if (!Is(target, m_hF201))
            return false;
        HideDots();
        RequireSkill(GetSkillOf<CSkill_ReturnToBase>());
        SetCloseOnMiss(false);
        return true;
    case 28:
        if (!Is(target, m_hF104))
            return false;
        RequireSkill(GetSkillOf<CSkill_ReturnToBase>());
        HideDots();
        return true;
    default:
        return false;
    }
}

void CMissionTutorial::OnCarDialogOpened(const char* carType) {
    (void)carType;
    if (m_bStopped || m_iFade != kFadeNone)
        return;
    // In step 15 the open dialog is all that was asked for. In step 26 it only moves the frame to
    // the confirm button, and the stage changes with the confirmation.
    if (m_iStep == 15) {
        AdvanceStep();
    } else if (m_iStep == 26 && m_iDispatchState == 2) {
        if (CBaseCarDialog* dialog = Dialog())
            SetFrame(kShapeConfirm, dialog->GetX() + 47, dialog->GetY() + 311);
        HideDots();
    }
}

bool CMissionTutorial::OnCarDialogConfirmed() {
    if (m_bStopped || m_iFade != kFadeNone)
        return false;
    CBaseCarDialog* dialog = Dialog();
    if (m_iStep == 16) {
        // Without at least one doctor and one paramedic the answer is false and the step stays.
        // The fire engine in step 26 is not checked for its crew.
        if (!dialog || dialog->CountCrewOfType("Doctor") < 1 || dialog->CountCrewOfType("Paramedic") < 1)
            return false;
        SetFrame(kShapeConfirm, dialog->GetX() + 47, dialog->GetY() + 311);
        AdvanceStep();
        return true;
    }
    if (m_iStep == 26 && m_iDispatchState == 2) {
        m_iDispatchState = 3;
        SetFixedFrame(kShapeArrow, 970, 743, 751, 574);
        return true;
    }
    return false;
}

bool CMissionTutorial::OnTargetShot(CBaseObject** target) {
    if (m_bStopped)
        return false;
    // The target isn't compared here: in step 29 CanCommandAt and CheckSkillAt accept nothing but
    // the first target.
    if (m_iStep == 29 && m_bSniperSelected) {
        AdvanceStep();
        return true;
    }
    if (m_iStep == 30) {
        // The order is fixed: a hit on the third target counts only after the second has been hit.
        // Any other hit returns false and changes nothing.
        if (!m_bTarget2Shot && Is(target, m_Target2.h)) {
            m_bTarget2Shot = 1;
            PointAt(0, m_Target3.h);
            return true;
        }
        if (m_bTarget2Shot && Is(target, m_Target3.h)) {
            AdvanceStep();
            return true;
        }
    }
    return false;
}

void CMissionTutorial::OnBreakOpen(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    (void)target;
    // Counts only in step 9 and after CheckSkillAt has accepted the order, so it can't advance any
    // other step.
    if (m_iStep != 9 || !m_bWreckOrdered)
        return;
    SetWreckState(m_Wreck.h, 1);
    if (CPerson* dummy = Person(m_Dummy.h); dummy && m_Wreck.h.IsValid()) {
        int32_t x = 0, y = 0;
        dummy->GetPointBesideObject(m_Wreck.h.slot, kLayDirection, &x, &y);
        int32_t lx = x, ly = y, direction = kLayDirection;
        // The search works on copies of the point beside the wreck. If it finds no place, they are
        // set back to that point, and the dummy is put there regardless.
        if (!dummy->FindLayPlace(&lx, &ly, &direction, kLaySteps, kLaySides)) {
            lx = x, ly = y, direction = kLayDirection;
        }
        dummy->SetPositionFacing(static_cast<float>(lx), static_cast<float>(ly), false, direction);
        dummy->m_sHealthLoss = kDummyHealthLoss;
        // Out of the wreck the injured person lies on the ground.
        if (CPersonType* type = dummy->GetPersonType(); type && dummy->IsInjured())
            dummy->SetAnimation(type->m_pLay);
    }
    // Advances even when the dummy no longer exists.
    AdvanceStep();
}

void CMissionTutorial::AddMissionSkills(CBaseObject** unit) {
    // Only the fireman gets this skill, and it is the one that step 9 demands for the wreck.
    if (!Is(unit, m_Fireman.h))
        return;
    if (auto* moved = dynamic_cast<CMovedObject*>(*unit))
        if (CSkill* skill = GetSkillOf<CSkill_M01_OpenLandrover>())
            moved->AddSkill(skill, {});
}

// ---- the hint and the overlay ----

const char* CMissionTutorial::GetStepHint() {
    if (m_iStep < 0 || m_iStep >= kSteps)
        return nullptr;
    // Where a step has several stages, the text follows the player: with the skill menu open it
    // names the entry to click, otherwise the vehicle. The strings are constants, so the returned
    // pointer stays valid.
    switch (m_iStep) {
    case 12:
    case 25:
    case 28:
        return MenuOpen() ? kReturnHintOpen : kVehicleHint;
    case 16: {
        CBaseCarDialog* dialog = Dialog();
        const bool both = dialog && dialog->CountCrewOfType("Doctor") > 0 && dialog->CountCrewOfType("Paramedic") > 0;
        return both ? "\"Los\" anklicken" : kHints[16];
    }
    case 19:
        return MenuOpen() ? "\"Aussteigen\" anklicken" : kVehicleHint;
    case 20:
        return m_bDoctorSelected ? "Rechtsklick auf Verletzten" : kHints[20];
    case 26:
        switch (m_iDispatchState) {
        case 0:
        case 3:
            return "Pfeil anklicken";
        case 1:
            return "Bildschirm anklicken";
        case 2:
            // The base opens a vehicle's dialog with the left button; its right button
            // gives no orders.
            return DialogOpen() ? "\"Los\" anklicken" : "Einsatzfahrzeug anklicken";
        case 4:
            return "Hauptbildschirm anklicken";
        default:
            // While the fire engine is being looked for and driving up, there is nothing to click
            // and so no hint.
            return nullptr;
        }
    case 27:
        return m_iExtinguishState >= 1 ? "Rechtsklick auf Fahrzeugwrack" : kHints[27];
    case 29:
        return m_bSniperSelected ? "Rechtsklick auf Zielobjekt" : kHints[29];
    default:
        return kHints[m_iStep];
    }
}

void CMissionTutorial::DrawFrame(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (g_Direct3d.m_pDevice)
        g_Direct3d.m_pDevice->SetTexture(0, nullptr);
    // The pulse goes into the top byte and the red value below it: alpha 255 with red 200 gives
    // 0xFFC80000.
    const uint32_t alpha = static_cast<uint32_t>(m_iFrameAlpha & 0xFF) << 24;
    // Five nested rectangles, each one pixel smaller than the last, brightest in the middle, so
    // the line looks like a glowing tube that lies up to 4 pixels outside the framed area.
    const struct {
        int32_t grow;
        uint32_t red;
    } bands[5] = {{4, 150}, {3, 200}, {2, 255}, {1, 200}, {0, 150}};
    for (const auto& b : bands)
        DrawRect2D(alpha | (b.red << 16), left - b.grow, top - b.grow, right + b.grow, bottom + b.grow, 0.6f);
}

void CMissionTutorial::DrawOverlay() {
    if (m_bStopped || !g_bLocationDrawn)
        return;
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    if (!device)
        return;
    // The overlay has to lie on top whatever depth the scene has written. There is no return
    // between here and the last line, which sets the comparison back for the drawing that follows.
    device->SetRenderState(Platform::RenderState::ZFunc, static_cast<uint32_t>(Platform::CompareFunc::Always));
    // Negative corners are how HideFrame hides the frame, and the limit on the shape keeps the
    // index inside kShapeSizes.
    if (m_iFrameX >= 0 && m_iFrameY >= 0 && m_iFrameShape >= 0 && m_iFrameShape < 8) {
        if (m_iFrameShape == kShapeCursor) {
            if (m_pFunkyCursor)
                m_pFunkyCursor->Draw(m_iFrameX, m_iFrameY, 0.0f);
        } else {
            const SShapeSize& size = kShapeSizes[m_iFrameShape];
            DrawFrame(m_iFrameX, m_iFrameY, m_iFrameX + size.w, m_iFrameY + size.h);
        }
    }
    if (m_iFade != kFadeNone) {
        device->SetTexture(0, nullptr);
        // Black with the fade's alpha in the top byte: 128 gives 0x80000000, a half-dark screen.
        // The clamp keeps a value out of range from running over the byte.
        const uint32_t color = static_cast<uint32_t>(std::clamp(m_iFadeAlpha, 0, 255)) << 24;
        const float w = static_cast<float>(g_Config.ScreenWidth), h = static_cast<float>(g_Config.ScreenHeight);
        const SScreenVertex quad[4] = {{0.0f, 0.0f, 0.9f, 1.0f, color, 0.0f, 0.0f},
                                       {w, 0.0f, 0.9f, 1.0f, color, 0.0f, 0.0f},
                                       {w, h, 0.9f, 1.0f, color, 0.0f, 0.0f},
                                       {0.0f, h, 0.9f, 1.0f, color, 0.0f, 0.0f}};
        // The four corners go round the screen in order, which a fan turns into two triangles.
        device->DrawPrimitiveUP(Platform::Primitive::TriangleFan, 2, quad, sizeof(SScreenVertex));
    }
    device->SetRenderState(Platform::RenderState::ZFunc, static_cast<uint32_t>(Platform::CompareFunc::GreaterEqual));
}

void DrawTutorialOverlay() {
    // This hook is called for whatever mission is running, so the main menu, an empty pointer and
    // missions without the tutorial flag are turned away first.
    if (g_iCurrentLocationId == kMainMenuId || !g_pCurrentMission || !g_pCurrentMission->m_bTutorial)
        return;
    if (auto* tutorial = dynamic_cast<CMissionTutorial*>(g_pCurrentMission))
        tutorial->DrawOverlay();
}
