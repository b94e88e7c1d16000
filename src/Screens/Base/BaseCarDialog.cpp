// The base screen's vehicle dispatch dialog: price, crew rows and seats, input, drawing.
#include "Screens/Base/BaseCarDialog.h"

#include "Base/BankMgr.h"
#include "Base/BankSprite.h"
#include "Base/BitmapFont.h"
#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/Log.h"
#include "Base/MPGManager.h"
#include "Cursors/Cursors.h"
#include "Platform/GraphicsDevice.h"
#include "Platform/Input.h"
#include "Platform/Text.h"
#include "Screens/Base/LocBase.h"
#include "Screens/Base/UnitRecord.h"
#include "Screens/Hud/HudCommon.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Person/PersonType.h"
#include "World/Animation.h"
#include "World/HelpSys.h"
#include "World/TypeHolder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr const char* kSource = "src/Game/BaseCarDialog";
constexpr float kDepth = 0.9f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Portrait pixels of this alpha are the pictures' background.
constexpr uint32_t kPortraitBackground = 139;
constexpr int kDefaultCursor = 0, kInfoCursor = 22;

// The person types the base hires out, when they may ride in the vehicle.
constexpr const char* kHireable[] = {"Firefighter",  "Firefighter2", "Firefighter3",    "FirefightersWithSafetyNet",
                                     "Shooter",      "Paramedic",    "Doctor",          "Policeman",
                                     "Psychologist", "Sniper",       "RescueDogTrainer"};

// All four edges are excluded: for the OK button x runs from 51 to 159. Coordinates are relative
// to the dialog, as OnDialog delivers them.
bool Inside(int x, int y, int left, int top, int right, int bottom) {
    return x > left && x < right && y > top && y < bottom;
}
bool InOk(int x, int y) { return Inside(x, y, 50, 315, 160, 345); }
bool InCancel(int x, int y) { return Inside(x, y, 170, 315, 260, 345); }
bool InVehiclePicture(int x, int y) { return Inside(x, y, 15, 30, 145, 110); }
bool InInfoArea(int x, int y) { return Inside(x, y, 30, 40, 180, 120); }

bool Named(const CBaseType* type, const char* name) { return type && Platform::EqualsNoCase(type->m_pName, name); }

bool IsHireable(const CPersonType* type) {
    return std::any_of(std::begin(kHireable), std::end(kHireable), [&](const char* n) { return Named(type, n); });
}

// Used for both the charge and the refund, so hiring and dismissing the same type cancel out.
int32_t Price(const CMovedObjectType* type) { return type ? type->m_iTypeParamA : 0; }

// Without a mission or with unlimited money everything is affordable, matching MoveMissionMoney,
// which then moves nothing. A price equal to the balance passes and leaves 0.
bool CanAfford(int32_t price) {
    CBaseMission* mission = g_pCurrentMission;
    return !mission || mission->HasUnlimitedMoney() || mission->m_iMoney >= price;
}

// Frame of the person-mini picture: 0 an empty seat, then by the unit's service.
int MiniFrame(const CPersonType* type) {
    if (!type)
        return 0;
    // The type's symbol index is its mini; outside the minis, the mini of its service.
    if (g_pMinis && type->m_sSymbol >= 0 && type->m_sSymbol < g_pMinis->GetFrameCount())
        return type->m_sSymbol;
    switch (type->m_iUnitCategory) {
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

// The result is null when the type or that direction has no picture; DrawPortraits then skips the
// row.
CBankSprite* StayGraphic(const CPersonType* type, int direction) {
    return type && HasGraphic(type->m_pStand, direction) ? (*type->m_pStand)[static_cast<size_t>(direction)] : nullptr;
}

// This is device state that outlasts the call, so whoever changes it has to set it back after
// drawing.
void SetAlphaTest(Platform::CompareFunc func, uint32_t ref) {
    if (Platform::GraphicsDevice* device = g_Direct3d.m_pDevice) {
        device->SetRenderState(Platform::RenderState::AlphaFunc, static_cast<uint32_t>(func));
        device->SetRenderState(Platform::RenderState::AlphaRef, ref);
    }
}
} // namespace

void MoveMissionMoney(int64_t amount) {
    CBaseMission* mission = g_pCurrentMission;
    if (!mission || mission->HasUnlimitedMoney())
        return;
    // The sum is made in 64 bits, so the clamp sees the true value: 2147483000 plus 1000 stops at
    // 2147483647 instead of wrapping to a debt.
    mission->m_iMoney = static_cast<int32_t>(std::clamp<int64_t>(mission->m_iMoney + amount, INT32_MIN, INT32_MAX));
}

CBaseCarDialog::CBaseCarDialog(CLocBase* owner) : CBaseDialog(owner) {
    LoadPictures("data/basecardialog0.tga");
    if (g_pMPGManager)
        m_pSafetyNet = g_pMPGManager->Get("data/safetynet", false);
}

CBaseCarDialog::~CBaseCarDialog() {
    if (m_pSafetyNet && g_pMPGManager)
        g_pMPGManager->Release(m_pSafetyNet);
}

// A crew of 12 gives 8 and a negative one 0, so each index below the result is valid for
// m_apSeats, kSeatX and kSeatY. Without a vehicle type there are no seats.
int CBaseCarDialog::GetSeatCount() const {
    const CCarType* type = GetVehicleType();
    return type ? std::clamp<int>(type->m_iCrew, 0, kSeats) : 0;
}

// ---- opening and closing ----

void CBaseCarDialog::Open(const SObjectHandle& vehicle) {
    m_bOpen = true;
    // The handle is passed on only here, and the steps below ask for the vehicle's type, so this
    // has to come first.
    Place(vehicle);
    for (SCrewRow& row : m_aRows)
        row = SCrewRow();
    // The seats are cleared directly and not through RemoveCrewMember: a crew left from an earlier
    // opening must not be refunded.
    std::fill(std::begin(m_apSeats), std::end(m_apSeats), nullptr);

    ChargePrice();
    FillRows();
    FindRecord();
    const CCarType* type = GetVehicleType();
    m_bOkPressed = m_bCancelPressed = false;
    if (IsTutorialRunning())
        g_pCurrentMission->OnCarDialogOpened(type ? type->m_pName.c_str() : "");
    if (m_pOwner)
        m_pOwner->SetModalWidget(this);
}

// Gives the first free row to each hireable person type whose car list names this vehicle. It
// relies on Open having emptied the rows before.
void CBaseCarDialog::FillRows() {
    const CCarType* vehicleType = GetVehicleType();
    if (!vehicleType || !g_pTypeHolder)
        return;
    // Loading the dog handler's type below registers a type: walk a copy of the list.
    std::vector<CPersonType*> persons;
    for (int i = 0; i < g_pTypeHolder->m_iPersonTypes; ++i)
        persons.push_back(g_pTypeHolder->GetPersonTypeByIndex(i));
    for (CPersonType* person : persons) {
        if (!IsHireable(person))
            continue;
        // The handler with the dog is loaded even if the trainer cannot ride in this vehicle; it
        // only lends its picture and never gets a row.
        if (Named(person, "RescueDogTrainer"))
            m_pDogHandlerType = g_pTypeHolder->LoadPersonType("RescueDogTrainerWithDog", kOnDemand);
        for (const std::string& car : person->m_ppCanGoInCar) {
            if (!Platform::EqualsNoCase(car, vehicleType->m_pName))
                continue;
            // A car list that names the vehicle twice must not produce two rows for the same
            // person.
            auto has = [&](const SCrewRow& r) { return r.pType == person; };
            if (std::any_of(std::begin(m_aRows), std::end(m_aRows), has))
                continue;
            auto empty =
                std::find_if(std::begin(m_aRows), std::end(m_aRows), [](const SCrewRow& r) { return !r.pType; });
            // There are four rows; a fifth matching type is reported and left out, and the dialog
            // works on with the first four.
            if (empty == std::end(m_aRows)) {
                ReportError(kSource, 416, 0, "CanGoInCar count exceeds");
                continue;
            }
            empty->pType = person;
            // The record may be null. The row can still be clicked and hired from, but DrawTexts
            // prints nothing beside it.
            empty->pRecord = m_pBase ? m_pBase->FindUnitRecord(person->m_pName.c_str()) : nullptr;
        }
    }
}

// Seats and rows keep their contents; the next Open clears them.
void CBaseCarDialog::Close() {
    m_bOpen = false;
    m_pDogHandlerType = nullptr;
    // Gives up the modal place only if this dialog still holds it, so a widget that took over in
    // the meantime stays modal.
    if (m_pOwner && m_pOwner->GetModalWidget() == this)
        m_pOwner->SetModalWidget(nullptr);
}

void CBaseCarDialog::Confirm() {
    // When the tutorial refuses, the dialog stays open with crew and money untouched.
    if (IsTutorialRunning() && !g_pCurrentMission->OnCarDialogConfirmed())
        return;
    // Runs before Close, so the base screen still finds the dialog open and its seats filled.
    if (m_pOwner)
        m_pOwner->OnWidgetCommand(this);
    Close();
}

// ---- the crew ----

void CBaseCarDialog::AddCrewMember(CPersonType* type) {
    if (!type)
        return;
    const int32_t price = Price(type);
    if (!CanAfford(price)) {
        if (g_pHelpSys)
            g_pHelpSys->ShowMessage("Sie haben nicht mehr genug Geld", 3000, 1);
        return;
    }
    const int seats = GetSeatCount();
    // An ambulance takes one doctor and one paramedic.
    const CCarType* vehicle = GetVehicleType();
    // Only a second person of the same kind is refused: a doctor may join a paramedic, and other
    // types are not limited here.
    if (Named(vehicle, "F201") || Named(vehicle, "F203")) {
        for (const char* single : {"Doctor", "Paramedic"})
            if (Named(type, single) &&
                std::any_of(m_apSeats, m_apSeats + seats, [&](const CPersonType* s) { return Named(s, single); }))
                return;
    }
    // Only the offered seats are searched. With seats 0 and 1 taken the type goes to seat 2; with
    // none free, or none offered, the search ends at the limit and nothing is charged.
    CPersonType** seat = std::find(m_apSeats, m_apSeats + seats, nullptr);
    if (seat == m_apSeats + seats)
        return;
    *seat = type;
    // The price is widened before the minus sign, so even the lowest int32 value can be negated
    // without overflow.
    MoveMissionMoney(-int64_t{price});
}

void CBaseCarDialog::RemoveCrewMember(int seat) {
    // The range is tested before the array is read, so any number may be passed; an empty seat
    // refunds nothing.
    if (seat < 0 || seat >= GetSeatCount() || !m_apSeats[seat])
        return;
    MoveMissionMoney(Price(m_apSeats[seat]));
    m_apSeats[seat] = nullptr;
}

void CBaseCarDialog::GetCrewButtonPosition(const char* typeName, int& x, int& y) const {
    // Set first, so that an unknown or null name leaves -1 in both.
    x = y = -1;
    for (int i = 0; i < kRows; ++i)
        if (typeName && Named(m_aRows[i].pType, typeName)) {
            // With the dialog at 100, 50, a type in the second row gives 400, 180. This is the
            // row's corner; OnLButtonUp counts only points beyond it as hits.
            x = m_iX + 300;
            y = m_iY + kRowTop[i];
            return;
        }
}

int CBaseCarDialog::CountCrewOfType(const char* typeName) const {
    if (!typeName)
        return 0;
    // Looks at all eight seats; those past the seat count stay null because AddCrewMember does not
    // fill them.
    return static_cast<int>(std::count_if(std::begin(m_apSeats), std::end(m_apSeats),
                                          [&](const CPersonType* s) { return Named(s, typeName); }));
}

// ---- input ----

bool CBaseCarDialog::OnLButtonDown(int x, int y) {
    int rx = 0, ry = 0;
    // A click beside the dialog still returns true while it is open, so it counts as handled.
    if (!Live() || !OnDialog(x, y, rx, ry))
        return m_bOpen;
    if (InOk(rx, ry))
        m_bOkPressed = true;
    else if (InCancel(rx, ry))
        m_bCancelPressed = true;
    return true;
}

bool CBaseCarDialog::OnLButtonUp(int x, int y) {
    int rx = 0, ry = 0;
    if (!Live() || !OnDialog(x, y, rx, ry))
        return m_bOpen;
    // These flags only choose the pressed button pictures in Draw; what happens on release depends
    // on the release point alone.
    m_bOkPressed = m_bCancelPressed = false;
    if (InOk(rx, ry)) {
        Confirm();
        return true;
    }
    if (InCancel(rx, ry)) {
        Cancel();
        return true;
    }
    // Rows are 60 high with gaps of 10, so a click at y 125 hits none. A row without a type passes
    // null, which AddCrewMember ignores.
    for (int i = 0; i < kRows; ++i)
        if (rx > 300 && rx < 595 && ry > kRowTop[i] && ry < kRowTop[i] + kRowHeight) {
            AddCrewMember(m_aRows[i].pType);
            return true;
        }
    // Neighbouring icons can overlap slightly: x 223 lies in both seat 1 (205 to 223) and seat 2
    // (223 to 241), and the lower seat wins.
    for (int i = 0; i < GetSeatCount(); ++i)
        if (Inside(rx, ry, kSeatX[i], kSeatY[i], kSeatX[i] + kSeatWidth, kSeatY[i] + kSeatHeight)) {
            RemoveCrewMember(i);
            return true;
        }
    if (InVehiclePicture(rx, ry))
        ShowDatabaseEntry();
    return true;
}

// Right clicks trigger nothing; the result only tells whether the point was on the live dialog.
bool CBaseCarDialog::OnRButtonDown(int x, int y) { return OnRButtonUp(x, y); }

bool CBaseCarDialog::OnRButtonUp(int x, int y) {
    int rx = 0, ry = 0;
    return Live() && OnDialog(x, y, rx, ry);
}

bool CBaseCarDialog::OnMouseMove(int x, int y) {
    if (!Live())
        return false;
    int rx = 0, ry = 0;
    // OnDialog fills rx and ry, so it must be evaluated first; the database is asked only when the
    // pointer is over the area.
    const bool info = OnDialog(x, y, rx, ry) && InInfoArea(rx, ry) && DatabaseKnowsVehicle();
    // Set on every move, so leaving the area brings the default cursor back.
    if (CLocation* screen = GetCurrentScreen())
        screen->SetCursor(&g_aCursors[info ? kInfoCursor : kDefaultCursor]);
    return true;
}

bool CBaseCarDialog::OnKeyUp(uint32_t key) {
    if (!Live())
        return false;
    if (key == Platform::VK_RETURN) {
        Confirm();
        return true;
    }
    if (key == Platform::VK_ESCAPE) {
        Cancel();
        return true;
    }
    return false;
}

// ---- drawing ----

void CBaseCarDialog::Draw() {
    if (!Live())
        return;
    if (g_pBankMgr)
        g_pBankMgr->ResetCoverage();
    // Picture 0 is the whole dialog; 1 and 2 are the pressed buttons laid over it, so they have to
    // follow.
    m_pPictures->Draw(0, m_iX, m_iY, kDepth, 1.0f);
    if (m_bOkPressed)
        m_pPictures->Draw(1, m_iX + 47, m_iY + 311, kDepth, 1.0f);
    if (m_bCancelPressed)
        m_pPictures->Draw(2, m_iX + 160, m_iY + 310, kDepth, 1.0f);
    const CCarType* type = GetVehicleType();
    if (type && type->m_sSymbol >= 0 && g_pCarMaskPics)
        g_pCarMaskPics->Draw(type->m_sSymbol, m_iX + 50, m_iY + 40, kDepth, 1.0f);
    DrawPortraits();
    DrawTexts();
}

void CBaseCarDialog::DrawPortraits() {
    const int seats = GetSeatCount();
    // An empty seat passes null to MiniFrame and gets frame 0, the empty seat picture.
    for (int i = 0; i < seats; ++i)
        if (g_pMinis)
            g_pMinis->Draw(MiniFrame(m_apSeats[i]), m_iX + kSeatX[i], m_iY + kSeatY[i], kDepth, 1.0f);
    if (seats < 1)
        return;
    // Drops the background pixels of the portraits. The state is put back after the loop, so a row
    // that cannot be drawn must use continue and not return.
    SetAlphaTest(Platform::CompareFunc::NotEqual, kPortraitBackground);
    for (int i = 0; i < kRows; ++i) {
        const CPersonType* type = m_aRows[i].pType;
        if (!type)
            continue;
        const int top = m_iY + kRowTop[i];
        if (Named(type, "FirefightersWithSafetyNet")) {
            if (m_pSafetyNet)
                m_pSafetyNet->Draw(m_iX + 292, top + 5, kDepth);
            continue;
        }
        // Every portrait is placed by the offsets of the row type's standing picture.
        int32_t offsetX = 0, offsetY = 0;
        GetGraphicFrameOffset(StayGraphic(type, 6), 0, &offsetX, &offsetY);
        CBankSprite* sprite = StayGraphic(type, 6);
        int x = m_iX + 300, y = top + 5;
        if (Named(type, "Paramedic")) {
            sprite = StayGraphic(type, 7);
            x = m_iX + 285;
            y = top;
        } else if (Named(type, "RescueDogTrainer")) {
            // If the handler type was not loaded, this gives null and the trainer's row stays
            // without a portrait.
            sprite = StayGraphic(m_pDogHandlerType, 6);
            x = m_iX + 295;
            y = top + 8;
        }
        if (!sprite || sprite->GetFrameCount() < 1)
            continue;
        // The sprite belongs to the person type, not to the dialog, so its colour is set before
        // drawing instead of being taken as found.
        sprite->SetColor(0, kWhite);
        // With the dialog at 100, 50 and a frame offset of 10, 4, a first-row portrait lands at x
        // 400 - 10 = 390 and y 115 - 4 = 111.
        sprite->Draw(0, x - offsetX, y - offsetY, kDepth, 1.0f, 0);
    }
    SetAlphaTest(Platform::CompareFunc::Greater, 0);
}

void CBaseCarDialog::DrawTexts() {
    CBitmapFont* font = g_pFontMisc1;
    if (!font)
        return;
    font->SetColor(CColor(255, 255, 255, 255));
    // The font is shared, so its mark flag is saved here and restored at the end; an early return
    // in between would leave it changed.
    const uint8_t marks = font->m_bBreakChars;
    font->SetMarkFlag(true);
    if (GetSeatCount() > 0)
        for (int i = 0; i < kRows; ++i)
            if (const CUnitRecord* r = m_aRows[i].pType ? m_aRows[i].pRecord : nullptr)
                font->Print(m_iX + 335, m_iY + kRowTop[i], "%s: %s\n%s: %d", "Einheit", UnitText(r->m_pName), "Kosten",
                            r->m_iPrice);
    if (const CUnitRecord* r = m_pRecord) {
        // snprintf cuts anything beyond 1023 characters. The parts of open length, throughput and
        // equipment, are added to the string below instead.
        char line[1024];
        std::snprintf(line, sizeof line, "%s: %s\n%s: %s\n%s: %d\n%s: %d\n%s: %s\n", "Einheit", UnitText(r->m_pName),
                      "Zugehörigkeit", UnitText(r->m_pUnit), "Besatzung", r->m_iSeats, "Kosten", r->m_iPrice,
                      "Geschwindigkeit", UnitText(r->m_pSpeed));
        std::string text = line;
        if (r->m_pThroughput)
            text += std::string("Wasserdurchsatz: ") + *r->m_pThroughput + "\n";
        if (r->m_pEquipment) {
            text += "Equipment:\n";
            // The list holds names of unit records; an item without a record is left out of the
            // text.
            for (const std::string& item : SplitEquipmentList(*r->m_pEquipment))
                if (const CUnitRecord* e = m_pBase ? m_pBase->FindUnitRecord(item.c_str()) : nullptr)
                    text += std::string("- ") + UnitText(e->m_pName) + "\n";
        }
        // Passed as an argument and not as the format, so a percent sign in the data is printed as
        // it is.
        font->Print(m_iX + 35, m_iY + 150, "%s", text.c_str());
    }
    font->SetMarkFlag(marks != 0);
}
