/*
 * Shows one unit's state at the bottom left of the screen and, on a part that slides out, the
 * person linked to it. SetUnit stores the unit's slot and id, and GetUnit resolves them anew for
 * each use, so an object that has gone shows as no unit. Update runs the slide, the link check,
 * the heart monitor and the blinking; Draw and the mouse handlers read what it left in m_iMode,
 * m_iOffset and m_bBlink. WantedMode picks what the extension should show, and LinkedPerson finds
 * the person for that mode, both for the choice and for the drawing. Clicks end in CrewGetOut,
 * which queues actions on the vehicle, or in OpenDatabase.
 */
#include "Screens/Hud/SelectionPanel.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/BitmapFont.h"
#include "Base/Direct3d.h"
#include "Base/Draw2D.h"
#include "Base/MPGManager.h"
#include "Cursors/Cursors.h"
#include "Platform/Text.h"
#include "Screens/Hud/ECG.h"
#include "Screens/Hud/HudCommon.h"
#include "Shell/Shell.h"
#include "Ui/Location.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarRules.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment/Environment.h"
#include "World/WorldServices.h"

#include <cstdio>
#include <initializer_list>

namespace {

constexpr int32_t kQueueAppend = 4;
constexpr int32_t kSpotKindLanding = 1;

// The two injured colours differ in the top byte alone, C8 against 00, so blinking switches the
// bar between shown and invisible without changing its hue.
constexpr uint32_t kHealthyBar = 0xC800B400u;
constexpr uint32_t kInjuredBar = 0xC8B40000u;
constexpr uint32_t kInjuredBarHidden = 0x00B40000u;
constexpr uint32_t kSeatBack = 0xFF000000u;

// Placeholder portraits.
constexpr int kUnknownCar = 0, kUnknownPersonMirrored = 3, kUnknownPerson = 2;
// Transport pictograms.
constexpr int kAmbulanceOff = 0, kAmbulanceOn = 1, kHeliOff = 2, kHeliOn = 3;

// Offsets from the panel's corner, two rows of four, 25 pixels apart across and 33 down. DrawSeats
// and SeatAt share the table, so a seat that moves here moves its picture and its click area
// together.
constexpr int kSeatPlaces[CSelectionPanel::kMaxSeats][2] = {{123, 24}, {148, 24}, {173, 24}, {198, 24},
                                                            {123, 57}, {148, 57}, {173, 57}, {198, 57}};
// Offsets from the point DrawExtension passes, not from the panel's corner. There must be
// kMaxF204Places entries, because the occupants' index goes straight into the table.
constexpr int kF204Places[CSelectionPanel::kMaxF204Places][2] = {{60, 25}, {80, 25}, {100, 25}, {120, 25}, {140, 25},
                                                                 {60, 60}, {80, 60}, {100, 60}, {120, 60}, {140, 60}};

// Ties unit types to one pictogram and one database name. The frame is an index into m_Pictograms
// and has to follow the order in which the constructor loads those pictures.
struct SEquipment {
    std::initializer_list<const char*> types;
    int frame;
    const char* name;
};
// Frame 7 is left out here because the banana depends on a flag of the person and not on the type;
// see kBananaFrame.
const SEquipment kEquipment[] = {
    {{"FirefighterAxe", "Firefighter2Axe", "Firefighter3Axe"}, 0, "Axt"},
    {{"FirefighterShears", "Firefighter2Shears"}, 1, "Rettungsschere"},
    {{"FirefighterChainsaw"}, 2, "Motorsäge"},
    {{"FirefighterExt", "Firefighter2Ext"}, 3, "Feuerlöscher"},
    {{"ShooterWithFlashGrenade"}, 4, "Blendgranate"},
    {{"FirefighterHose", "Firefighter2Hose", "FirefighterCarryHose", "Firefighter2CarryHose"}, 5, "Schlauch"},
    {{"FirefighterRope"}, 6, "Seil"},
    {{"ShooterWithGun"}, 8, "Pistole"},
    {{"PolicemanWithRoadblock"}, 9, "Straßensperre"},
};
constexpr int kBananaFrame = 7;

// An object without a type gives an empty string, so callers can compare or look up the result
// without a null check.
const char* TypeName(const CBaseObject& o) { return o.m_pType ? o.m_pType->m_pName.c_str() : ""; }

// The comparison ignores case, and the whole name has to match: "Firefighter" does not cover
// "FirefighterAxe".
bool IsType(const CBaseObject& o, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (Platform::EqualsNoCase(TypeName(o), n))
            return true;
    return false;
}

const CPerson* AsPerson(const CBaseObject* o) {
    return o && o->m_iKind == kKindPerson ? static_cast<const CPerson*>(o) : nullptr;
}
const CCar* AsCar(const CBaseObject* o) { return o && o->m_iKind == kKindCar ? static_cast<const CCar*>(o) : nullptr; }

// The handle is resolved together with the stored id, and anything that is not a person comes back
// as null.
CPerson* Carried(const CPerson& p) { return AsPerson(CPerson::Resolve(p.m_hCarried, p.m_iCarriedId)); }

// The doctor's patient: the target of its front HealInjured.
CPerson* Patient(const CBaseObject& doctor) {
    // Both tests are needed before the front action's target counts as a patient: the type must be
    // Doctor and the action in front must be the healing one.
    if (!IsType(doctor, {"Doctor"}) || doctor.GetActionNumber() != kActHealInjured)
        return nullptr;
    const CAction* heal = doctor.GetFrontAction();
    return AsPerson(heal ? heal->GetTargetObject() : nullptr);
}

// Null stands for a free seat as well as for an index past the end of the crew list. The seat must
// not be negative, as that is not tested.
CBaseObject* CrewMember(const CCar& car, int seat) {
    CBaseObject** h = seat < static_cast<int>(car.m_pCrew.size()) ? car.GetCrew(seat) : nullptr;
    return h ? *h : nullptr;
}

// The smallest of three limits: the type's crew, the eight places of kSeatPlaces and the real
// length of the crew list. With a type crew of 6 and a list of 4 the result is 4; without a type
// it is 0.
int SeatCount(const CCar& car) {
    const CCarType* type = car.GetCarType();
    const int seats = type ? type->m_iCrew : 0;
    return std::min({seats, CSelectionPanel::kMaxSeats, static_cast<int>(car.m_pCrew.size())});
}

// The person a ParamedicWithInjured of the crew carries.
CPerson* CrewCarried(const CCar& car) {
    // Searches the whole crew list, not just the seats shown, and the first carrier whose load
    // still resolves wins.
    for (int i = 0; i < static_cast<int>(car.m_pCrew.size()); ++i) {
        const CPerson* p = AsPerson(CrewMember(car, i));
        if (p && IsType(*p, {"ParamedicWithInjured"}))
            if (CPerson* carried = Carried(*p))
                return carried;
    }
    return nullptr;
}

const SEquipment* EquipmentOf(const CPerson& p) {
    for (const SEquipment& e : kEquipment)
        if (IsType(p, e.types))
            return &e;
    return nullptr;
}

// The banana goes before the type's equipment, and -1 tells Draw to leave the pictogram out.
int EquipmentFrame(const CPerson& p) {
    if (p.m_bBanana)
        return kBananaFrame;
    const SEquipment* e = EquipmentOf(p);
    return e ? e->frame : -1;
}

// The equipment's database name; none for the banana.
const char* EquipmentName(const CPerson& p) {
    if (p.m_bBanana)
        return nullptr;
    const SEquipment* e = EquipmentOf(p);
    return e ? e->name : nullptr;
}

// Energy is clamped first, so values below zero or above full cannot draw a bar outside its field.
// The 64-bit product cannot overflow, and the division rounds down: half health on a width of 17
// gives 8 pixels.
int32_t HealthShare(const CBaseObject& o, int width) {
    const int64_t health = std::clamp<int64_t>(o.m_iEnergy, 0, kFullHealth);
    return static_cast<int32_t>(health * width / kFullHealth);
}

// The service decides when it is set; otherwise the injured flag does.
bool ShowsHeartMonitor(const CPerson& p) {
    return g_HudServices.heartMonitor ? g_HudServices.heartMonitor(&p) : p.m_bInjured != 0;
}

// Frame 0 is the free place. The service's index takes precedence; without it a person is sorted
// by category, and a vehicle or an untyped object ends at frame 1.
int MiniFrame(const CBaseObject* o) {
    if (!o)
        return 0;
    if (g_HudServices.miniIndex && o->m_pType)
        return g_HudServices.miniIndex(o->m_pType);
    const CPerson* p = AsPerson(o);
    const CPersonType* type = p ? p->GetPersonType() : nullptr;
    switch (type ? type->m_iUnitCategory : kUnitOther) {
    case kUnitPolice:
        return 2;
    case kUnitFire:
        return 3;
    case kUnitMedical:
        return 4;
    default:
        return 1;
    }
}

// The unit's name: its record's short name (or name), "unbekannt" without one; a level
// name of the object replaces both.
std::string UnitName(const CBaseObject& o) {
    if (!o.m_pText.empty())
        return o.m_pText;
    const char* record = g_HudServices.unitRecordName ? g_HudServices.unitRecordName(TypeName(o), true) : nullptr;
    return record ? record : "unbekannt";
}

// Accepts null, so the result of EquipmentName can be passed on directly. Without the service no
// entry counts as known, and the portrait then offers no database link.
bool EntryKnown(const char* name) { return name && g_HudServices.isEntryKnown && g_HudServices.isEntryKnown(name); }

// The texture is cleared first because the bar is a plain coloured rectangle drawn between
// textured pictures.
void DrawBar(int x1, int y1, int x2, int y2, uint32_t color) {
    ClearCurrentTexture();
    FillRect2D(color, x1, y1, x2, y2, hud::kDepth);
}

// The text goes through "%s" so that a percent sign in a unit's name is printed and not taken as a
// format.
void PrintMisc1(int x, int y, const char* text) {
    if (!g_pFontMisc1)
        return;
    g_pFontMisc1->SetColor(CColor(255, 255, 255, 255));
    g_pFontMisc1->Print(x, y, "%s", text);
}

} // namespace

// The frames have to be loaded before OnDeviceReset at the end, which takes the widget's size from
// the panel picture.
CSelectionPanel::CSelectionPanel(CLocation* owner) : CUIWidget(owner, 0, 0) {
    hud::LoadFrames(m_Panel, {"data/objstatus0.tga"});
    hud::LoadFrames(m_Extension, {"data/objstatus_right_0.tga", "data/objstatus_right_1.tga"});
    hud::LoadFrames(m_Placeholders, {"data/unknowncar.tga", "data/unknowncar_mirrored.tga", "data/unknownperson.tga",
                                     "data/unknownperson_mirrored.tga"});
    hud::LoadFrames(m_Pictograms,
                    {"data/mp_axe.tga", "data/mp_jawsoflife.tga", "data/mp_chainsaw.tga", "data/mp_extinguisher.tga",
                     "data/mp_flashgrenade.tga", "data/mp_hose.tga", "data/mp_rope.tga", "data/mp_banana.tga",
                     "data/mp_gun.tga", "data/mp_roadblock.tga"});
    hud::LoadFrames(m_Transport,
                    {"data/tr_rtw_0.tga", "data/tr_rtw_1.tga", "data/tr_heli_0.tga", "data/tr_heli_1.tga"});
    hud::LoadMask(m_PanelMask, "data/objstatus0.tga");
    hud::LoadMask(m_ExtensionMask, "data/objstatus_right_0.tga");
    // One mask serves all portraits, so the clickable shape is the same for vehicles and persons.
    hud::LoadMask(m_PortraitMask, "data/unknowncar.tga");
    OnDeviceReset();
}

// Puts the panel in the bottom left corner again, since the screen height may differ after a
// reset.
void CSelectionPanel::OnDeviceReset() {
    m_iWidth = m_Panel.GetFrameWidth(0);
    m_iHeight = m_Panel.GetFrameHeight(0);
    m_iX = 0;
    m_iY = hud::ScreenHeight() - m_iHeight;
}

// A slot can be emptied or given to another object while it is shown. Comparing the id catches the
// second case, so the panel does not jump to a stranger.
CBaseObject* CSelectionPanel::GetUnit() const {
    CBaseObject* o = m_ppUnit ? *m_ppUnit : nullptr;
    return o && o->m_iId == m_iUnitId ? o : nullptr;
}

// The new id is compared with the old one before it is stored. Choosing the same unit again
// therefore leaves a running heart monitor alone, while null hides it.
void CSelectionPanel::SetUnit(CBaseObject** slot) {
    CBaseObject* o = slot ? *slot : nullptr;
    const int32_t id = o ? o->m_iId : -1;
    // Another unit's patient is not this one's: the monitor starts over for it.
    if ((!o || id != m_iUnitId) && g_pECG) {
        g_pECG->SetVisible(false);
        if (o)
            g_pECG->Restart();
    }
    // An empty slot is not kept, so an object that enters it later does not appear in the panel.
    m_ppUnit = o ? slot : nullptr;
    m_iUnitId = id;
}

// The order of the list is the priority, and the first mode that applies wins. kAmbulancePlaces
// has its own test because it shows a list of places and LinkedPerson returns null for it.
int32_t CSelectionPanel::WantedMode(const CBaseObject* unit) {
    if (!unit)
        return kNone;
    for (int32_t mode :
         {kPatient, kParamedicCarries, kAmbulancePlaces, kFirefighterCarries, kVehicleLoad, kAmbulanceCrew, kPartner})
        if (LinkedPerson(unit, mode) || (mode == kAmbulancePlaces && IsType(*unit, {"F204"}) && AsCar(unit)))
            return mode;
    return kNone;
}

// Serves both the choice of a mode and the drawing, so a person who is gone by the time of drawing
// yields null and not a stale pointer. Each mode checks the unit's type itself, which makes any
// pair of unit and mode valid input.
CPerson* CSelectionPanel::LinkedPerson(const CBaseObject* unit, int32_t mode) {
    if (!unit)
        return nullptr;
    const CPerson* person = AsPerson(unit);
    const CCar* car = AsCar(unit);
    switch (mode) {
    case kPatient:
        return person ? Patient(*person) : nullptr;
    case kParamedicCarries:
        return person && IsType(*person, {"ParamedicWithInjured"}) ? Carried(*person) : nullptr;
    case kFirefighterCarries:
        return person && IsType(*person, {"FirefighterWithPerson", "Firefighter2WithPerson", "Firefighter3WithPerson"})
                   ? Carried(*person)
                   : nullptr;
    case kVehicleLoad:
    case kLoad:
        if (car && IsType(*car, {"F109", "F203", "F203WithInjured"})) {
            // A person loaded directly comes first. The F203 types then fall back to someone
            // carried by a paramedic of the crew; an F109 has no such fallback.
            if (CPerson* load = AsPerson(car->m_hCarried.Object()))
                return load;
            if (IsType(*car, {"F203", "F203WithInjured"}))
                return CrewCarried(*car);
        }
        return nullptr;
    case kAmbulanceCrew:
        return car && IsType(*car, {"F201"}) && SeatCount(*car) > 0 ? CrewCarried(*car) : nullptr;
    case kPartner:
        if (person && IsType(*person, {"Firefighter", "Firefighter2", "Firefighter3", "Policeman", "Shooter"})) {
            // The leader has precedence, so a person who both follows and leads shows the one in
            // front.
            if (CPerson* leader = person->GetLeader())
                return leader;
            return person->GetLed();
        }
        return nullptr;
    default:
        return nullptr;
    }
}

// Changes the mode and the slide direction over several calls. Say the extension is out at 130 and
// another mode is wanted: this call starts sliding in, the next tick moves to 120 and takes the
// new mode, the one after moves to 110 and turns round, and two more ticks bring it back to 130.
void CSelectionPanel::UpdateLinkIcons() {
    const CBaseObject* unit = GetUnit();
    int32_t wanted = kNone;
    if (unit) {
        wanted = WantedMode(unit);
        if (wanted != m_iMode) {
            // The mode may change at once while the extension is in or on its way in; from the
            // other two states it has to start sliding in first.
            if (m_iExtensionState == kIn || m_iExtensionState == kSlidingIn)
                m_iMode = wanted;
            else
                m_iExtensionState = kSlidingIn;
        } else if (wanted != kNone) {
            if (m_iExtensionState == kIn || m_iExtensionState == kSlidingIn)
                m_iExtensionState = kSlidingOut;
        } else {
            m_iMode = kNone;
        }
    } else if (m_iExtensionState == kOut || m_iExtensionState == kSlidingOut) {
        // Without a unit m_iMode stays as it is until the slide has ended, when Update takes over
        // the wanted kNone.
        m_iExtensionState = kSlidingIn;
    }
    m_iWantedMode = wanted;
}

// Works on the first tick alone, so slide and blink advance one step per such call. A full slide
// of 130 pixels in steps of 10 takes 13 of them.
bool CSelectionPanel::Update(bool firstTick) {
    if (!firstTick)
        return false;
    if (m_iExtensionState == kSlidingOut) {
        m_iOffset += kSlideStep;
        if (m_iOffset > kExtensionWidth - 1) {
            m_iOffset = kExtensionWidth;
            m_iExtensionState = kOut;
        }
    } else if (m_iExtensionState == kSlidingIn) {
        m_iOffset -= kSlideStep;
        if (m_iOffset <= 0) {
            m_iOffset = 0;
            m_iExtensionState = kIn;
            // The mode wanted at the last link check is taken over here; if there is one, the
            // extension turns round straight away.
            m_iMode = m_iWantedMode;
            if (m_iMode != kNone)
                m_iExtensionState = kSlidingOut;
        }
    }
    // The link check follows the slide step, so a direction it sets moves the offset from the next
    // tick on.
    UpdateLinkIcons();
    const CBaseObject* unit = GetUnit();
    if (unit)
        UpdateHeartMonitor(*unit);
    UpdateBlink(unit);
    return false;
}

// Without a patient the monitor's state is left alone; DrawExtension asks for it in kPatient mode
// alone, so it does not show then.
void CSelectionPanel::UpdateHeartMonitor(const CBaseObject& unit) {
    CPerson* patient = Patient(unit);
    if (!patient || !g_pECG)
        return;
    if (ShowsHeartMonitor(*patient)) {
        g_pECG->SetVisible(true);
        g_pECG->FollowPatient(patient->m_ppHandle);
    } else {
        g_pECG->SetVisible(false);
    }
}

// The bar blinks for a medical state of 2 or more, of the unit itself or of someone it treats or
// carries. A person with state 1 does not blink and is not searched for a patient either: the
// search needs state 0.
void CSelectionPanel::UpdateBlink(const CBaseObject* unit) {
    auto critical = [](const CPerson* p) { return p && p->m_iMedicalState >= 2; };
    bool runs = false;
    if (const CPerson* p = AsPerson(unit)) {
        if (p->m_iMedicalState >= 2)
            runs = true;
        else if (p->m_iMedicalState == 0)
            runs = critical(Patient(*p)) || (IsType(*p, {"FirefighterWithPerson", "Firefighter2WithPerson",
                                                         "Firefighter3WithPerson", "ParamedicWithInjured"}) &&
                                             critical(Carried(*p)));
    } else if (const CCar* car = AsCar(unit)) {
        if (IsType(*car, {"F109", "F203", "F203WithInjured"}) && critical(AsPerson(car->m_hCarried.Object())))
            runs = true;
        else if (IsType(*car, {"F201", "F203", "F203WithInjured"}) && critical(CrewCarried(*car)))
            runs = true;
    }
    // Resetting to visible keeps a bar from staying hidden when the blinking stops in its dark
    // phase.
    if (!runs) {
        m_bBlink = 1;
        m_iBlinkCounter = 0;
        return;
    }
    // The counter rests at 0, so the first critical tick hides the bar at once; after that it
    // changes every third tick.
    if (--m_iBlinkCounter <= 0) {
        m_bBlink = !m_bBlink;
        m_iBlinkCounter = 3;
    }
}

void CSelectionPanel::DrawPortrait(const CBaseObject& unit, int x, int y, bool mirrored) {
    const bool person = unit.m_iKind == kKindPerson;
    CBlock* portraits = person ? g_HudServices.personPortraits : g_HudServices.carPortraits;
    const int32_t index = g_HudServices.portraitIndex && unit.m_pType ? g_HudServices.portraitIndex(unit.m_pType) : -1;
    // An index outside the portrait pictures draws the placeholder.
    if (portraits && index >= 0 && index < portraits->GetFrameCount()) {
        if (mirrored)
            portraits->DrawZoomed(index, x - 22, y, hud::kDepth, 1.0f);
        else
            portraits->Draw(index, x, y, hud::kDepth, 1.0f);
        return;
    }
    // The mirrored placeholder is the person's whatever the unit is, which holds because
    // DrawExtension, the one caller that mirrors, passes persons.
    hud::Draw(m_Placeholders, mirrored ? kUnknownPersonMirrored : (person ? kUnknownPerson : kUnknownCar), x, y);
}

// An injured person who is not yet diagnosed gets a text in place of the bar, so the health stays
// unknown to the player until then.
void CSelectionPanel::DrawPersonState(const CPerson& p, int x, int y, int width, int textX) {
    if (p.m_bInjured && !p.m_bDiagnosed) {
        PrintMisc1(textX, y - 1, "nicht klassifiziert");
        return;
    }
    uint32_t color = kHealthyBar;
    if (p.m_bInjured)
        color = m_bBlink ? kInjuredBar : kInjuredBarHidden;
    DrawBar(x, y, x + HealthShare(p, width), y + 11, color);
    if (p.m_iMedicalState == 5)
        PrintMisc1(textX + (width == 104 ? 2 : 0), y - 1, "tot");
}

// Pictograms appear once an injury is diagnosed. State 1 lights both, state 2 leaves the
// helicopter alone lit, and from state 3 on both are off.
void CSelectionPanel::DrawTransport(const CPerson& p, int ambulanceX, int heliX, int y) {
    if (p.m_iMedicalState == 0 || !p.m_bDiagnosed)
        return;
    hud::Draw(m_Transport, p.m_iMedicalState < 2 ? kAmbulanceOn : kAmbulanceOff, ambulanceX, y);
    hud::Draw(m_Transport, p.m_iMedicalState < 3 ? kHeliOn : kHeliOff, heliX, y);
}

// The place table carries no length, so the caller must limit the occupants: SeatCount caps them
// at 8 and DrawExtension at 10.
void CSelectionPanel::DrawSeats(const std::vector<CBaseObject*>& occupants, const int (*places)[2], int baseX,
                                int baseY, uint32_t barColor) {
    for (size_t i = 0; i < occupants.size(); ++i) {
        const int bx = baseX + places[i][0], by = baseY + places[i][1];
        if (g_pMinis)
            g_pMinis->Draw(MiniFrame(occupants[i]), bx, by, hud::kDepth, 1.0f);
        // A free place has its picture by now but gets no health bar.
        if (!occupants[i])
            continue;
        DrawBar(bx, by + 20, bx + 17, by + 23, kSeatBack);
        DrawBar(bx, by + 20, bx + HealthShare(*occupants[i], 17), by + 23, barColor);
    }
}

void CSelectionPanel::DrawExtension(const CBaseObject& unit) {
    const int ex = m_iX + m_iOffset;
    if (m_iMode == kAmbulancePlaces) {
        const CCar* car = AsCar(&unit);
        if (!car)
            return;
        std::vector<CBaseObject*> places;
        for (int i = 0; i < std::min<int>(kMaxF204Places, static_cast<int>(car->m_pF204Crew.size())); ++i)
            places.push_back(car->m_pF204Crew[static_cast<size_t>(i)].Object());
        DrawSeats(places, kF204Places, ex + 60, m_iY + 6, kInjuredBar);
        return;
    }
    // Looked up afresh for each drawing. While the mode and the unit's state disagree during a
    // slide, there may be nobody, and the extension stays empty.
    const CPerson* p = LinkedPerson(&unit, m_iMode);
    if (!p)
        return;
    const int e = ex + 118;
    DrawPortrait(*p, e, m_iY + 18, true);
    DrawPersonState(*p, e, m_iY + 93, 102, e + 2);
    // The values 1 to 3 map to the icons 0 to 2; the range check keeps the index inside the array,
    // and an icon that is not loaded is skipped.
    if (p->m_cContamination >= 1 && p->m_cContamination <= 3) {
        CMPGItem* icons[] = {g_pContRadio, g_pContBio, g_pContChem};
        if (CMPGItem* icon = icons[p->m_cContamination - 1])
            icon->Draw(e, m_iY + 62, hud::kDepth);
    }
    DrawTransport(*p, ex + 200, ex + 175, m_iY + 73);
    if (m_iMode == kPatient && ShowsHeartMonitor(*p) && g_pECG)
        g_pECG->Draw(ex + 116, m_iY + 26);
}

// The order of drawing sets what covers what: the extension goes first so that it slides out from
// behind the panel, then come the panel and its contents, and the tooltip is last.
void CSelectionPanel::Draw() {
    hud::Draw(m_Extension, m_iMode == kAmbulancePlaces ? 1 : 0, m_iX + m_iOffset + 60, m_iY + 6);
    const CBaseObject* unit = GetUnit();
    // With the extension fully in, its contents would lie behind the panel, so they are skipped.
    if (unit && m_iExtensionState != kIn)
        DrawExtension(*unit);
    hud::Draw(m_Panel, 0, m_iX, m_iY);
    if (unit) {
        DrawPortrait(*unit, m_iX + 5, m_iY + 19, false);
        const CPerson* p = AsPerson(unit);
        const CCar* car = AsCar(unit);
        if (p) {
            const int frame = EquipmentFrame(*p);
            if (frame >= 0)
                hud::Draw(m_Pictograms, frame, m_iX + 5, m_iY + 19);
            if (p->m_bInjured && !p->m_bDiagnosed) {
                PrintMisc1(m_iX + 11, m_iY + 92, "nicht klassifiziert");
            } else {
                uint32_t color = kHealthyBar;
                if (p->m_bInjured)
                    color = m_bBlink ? kInjuredBar : kInjuredBarHidden;
                DrawBar(m_iX + 9, m_iY + 93, m_iX + 9 + HealthShare(*p, 104), m_iY + 104, color);
                if (p->m_iMedicalState == 5)
                    PrintMisc1(m_iX + 13, m_iY + 92, "tot");
            }
        } else {
            DrawBar(m_iX + 9, m_iY + 93, m_iX + 9 + HealthShare(*unit, 104), m_iY + 104, kHealthyBar);
        }
        PrintMisc1(m_iX + 120, m_iY + 93, UnitName(*unit).c_str());
        if (car) {
            std::vector<CBaseObject*> seats;
            for (int i = 0; i < SeatCount(*car); ++i)
                seats.push_back(CrewMember(*car, i));
            DrawSeats(seats, kSeatPlaces, m_iX, m_iY, kHealthyBar);
        }
        if (p) {
            if (p->m_cContamination >= 1 && p->m_cContamination <= 3) {
                CMPGItem* icons[] = {g_pContRadio, g_pContBio, g_pContChem};
                if (CMPGItem* icon = icons[p->m_cContamination - 1])
                    icon->Draw(m_iX + 85, m_iY + 62, hud::kDepth);
            }
            DrawTransport(*p, m_iX + 15, m_iX + 40, m_iY + 72);
        }
    }
    DrawTooltip();
}

// Tests the panel's own picture and not the extension, so mouse input over the extended part is
// not taken by this widget.
bool CSelectionPanel::OnPanel(int x, int y) const { return m_PanelMask.Test(x - m_iX, y - m_iY); }

// The offsets 5 and 19 are those at which Draw places the portrait and must change together with
// them.
bool CSelectionPanel::OnPortrait(int x, int y) const { return m_PortraitMask.Test(x - m_iX - 5, y - m_iY - 19); }

// A seat's area is 20 by 22 pixels, smaller than the spacing, so there are gaps that hit nothing.
// With the corner at (0, 500), the point (150, 530) lies in seat 1, which covers x 148 to 167 and
// y 524 to 545.
int CSelectionPanel::SeatAt(const CCar& car, int x, int y) const {
    for (int i = 0; i < SeatCount(car); ++i) {
        const int sx = m_iX + kSeatPlaces[i][0], sy = m_iY + kSeatPlaces[i][1];
        if (x >= sx && x < sx + 20 && y >= sy && y < sy + 22)
            return i;
    }
    return -1;
}

bool CSelectionPanel::OnMouseMove(int x, int y) {
    // Cleared before any test, so the tooltip goes away when the mouse leaves the panel or moves
    // to a part without a text.
    SetText("");
    if (!OnPanel(x, y))
        return false;
    hud::SetDefaultCursor();
    const CBaseObject* unit = GetUnit();
    if (unit && !hud::TutorialRuns()) {
        const CCar* car = AsCar(unit);
        const int seat = car ? SeatAt(*car, x, y) : -1;
        if (seat >= 0) {
            if (const CBaseObject* member = CrewMember(*car, seat))
                SetText(UnitName(*member).c_str());
        } else if (OnPortrait(x, y)) {
            char text[CUIWidget::kTextSize];
            // From 45 pixels on, the portrait stands for the unit; the strip to the left stands
            // for the equipment. OnLButtonUp splits at the same place, so the tooltip names what a
            // click opens.
            if (x >= m_iX + 45) {
                if (EntryKnown(TypeName(*unit))) {
                    std::snprintf(text, sizeof text, "%s \"%s\"", "Datenbank", UnitName(*unit).c_str());
                    SetText(text);
                }
            } else if (const CPerson* p = AsPerson(unit)) {
                if (const char* equipment = EquipmentName(*p)) {
                    const char* record =
                        g_HudServices.unitRecordName ? g_HudServices.unitRecordName(equipment, false) : nullptr;
                    std::snprintf(text, sizeof text, "%s \"%s\"", "Datenbank", record ? record : "unbekannt");
                    SetText(text);
                }
            }
        }
    }
    // Near the left screen edge and in the bottom four rows the move is reported as not handled,
    // although cursor and text are already set.
    return x > hud::kEdge && y < hud::ScreenHeight() - 4;
}

// The checks that can refuse come before ClearActions, so a refused click leaves the vehicle's
// current orders running. On success the old orders are replaced by the exit sequence.
bool CSelectionPanel::CrewGetOut(CCar& car, int seat) {
    // The vehicle the mission names for its crew exit is not interrupted while it still has
    // actions.
    if (g_pCurrentMission && g_HudServices.crewExitVehicleId &&
        g_HudServices.crewExitVehicleId(g_pCurrentMission) == car.m_iId && car.GetActionCount() > 0)
        return false;
    CSkill* getOut = g_WorldServices.findSkill ? g_WorldServices.findSkill("Skill_CrewGetOut") : nullptr;
    if (!getOut || !car.HasSkill(getOut))
        return false;
    // The type is needed further down for the ladder animation, so a vehicle without one is
    // refused here.
    const CCarType* type = car.GetCarType();
    if (!type)
        return false;
    // An F116 lets its crew out at a landing spot and nowhere else; without a world there is no
    // spot to find.
    if (IsType(car, {"F116"})) {
        const CEnvironment* world = GetCurrentWorld();
        if (!world ||
            !world->FindSpotAt(kSpotKindLanding, static_cast<int32_t>(car.m_fPosX), static_cast<int32_t>(car.m_fPosY)))
            return false;
    }
    if (IsType(car, {"F203", "F203WithInjured", "F304", "Civil - Helicopter", "Civil - Heilkopter"}) &&
        !IsLandedOrOpen(car))
        return false;
    // An F106 that is being installed, taken down or climbed finishes that first, because clearing
    // the queue would cut the action off halfway.
    const bool f106 = IsType(car, {"F106"});
    if (f106) {
        const int32_t front = car.GetActionNumber();
        if (front == kActF106LeaveDown || front == kActF106LeaveUp || front == kActF106Install ||
            front == kActF106Deinstall)
            return false;
    }
    car.ClearActions();
    // The animation must be set as well as equal: with both pointers null the comparison alone
    // would pass for a raised ladder.
    if (f106 && car.m_pActAnim && car.m_pActAnim == type->m_pUp) {
        // The ladder comes down first, with nobody riding it.
        const ActionArgs rider = ActionArgs().Handle(nullptr).Int(0).Int(0).Int(0);
        car.AddAction(kQueueAppend, kActF106LeaveUp, rider);
        car.AddAction(kQueueAppend, kActF106LeaveDown, rider);
    }
    // The member leaves between the two door actions. With a raised ladder the queue holds five
    // entries, the two ladder actions and then these three; otherwise it holds three.
    car.AddAction(kQueueAppend, kActOpenDoors, ActionArgs().Int(-1));
    car.AddAction(kQueueAppend, kActCrewGetOut, ActionArgs().Int(seat).Byte(0));
    car.AddAction(kQueueAppend, kActOpenDoors, ActionArgs().Int(500));
    return true;
}

// The entry is set before the key goes to the screen, so that it is already chosen when the screen
// reacts. Without the service the key is still sent.
void CSelectionPanel::OpenDatabase(const char* name) {
    if (g_HudServices.setDatabaseEntry)
        g_HudServices.setDatabaseEntry(name);
    if (CLocation* screen = GetCurrentScreen())
        screen->OnKeyDown(kMissionControlKey);
}

// A click on the panel is used up even without a unit, during a tutorial or when nothing is hit,
// so it does not pass through to the map below.
bool CSelectionPanel::OnLButtonUp(int x, int y) {
    if (!OnPanel(x, y))
        return false;
    CBaseObject* unit = GetUnit();
    if (!unit || hud::TutorialRuns())
        return true;
    if (CCar* car = AsCar(unit)) {
        const int seat = SeatAt(*car, x, y);
        if (seat >= 0) {
            // The result is ignored: a refused exit still uses up the click.
            CrewGetOut(*car, seat);
            return true;
        }
    }
    if (OnPortrait(x, y)) {
        if (x >= m_iX + 45) {
            if (EntryKnown(TypeName(*unit)))
                OpenDatabase(TypeName(*unit));
        } else if (const CPerson* p = AsPerson(unit)) {
            // May be null for a person without equipment or with the banana; EntryKnown then says
            // no and nothing opens.
            const char* equipment = EquipmentName(*p);
            if (EntryKnown(equipment))
                OpenDatabase(equipment);
        }
    }
    return true;
}
