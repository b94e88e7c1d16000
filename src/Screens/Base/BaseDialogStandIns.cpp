// Stand-ins for the two dispatch dialogs, so that the base screen links and runs before the
// dialogs' own implementation is merged: the vehicle dialog charges the price, fills seats and
// reports OK; the plane dialog only opens, closes and reports OK. Delete this file when
// BaseCarDialog.cpp and BasePlaneDialog.cpp arrive.
#include "Base/Block.h"
#include "Platform/Text.h"
#include "Screens/Base/BaseCarDialog.h"
#include "Screens/Base/BasePlaneDialog.h"
#include "Screens/Base/LocBase.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"

// Carries the state of both dispatch dialogs without drawing anything or reacting to clicks beyond
// claiming them while open. Open stores the vehicle handle, Confirm reports to the base screen's
// OnWidgetCommand, and the base screen then reads the vehicle, and the seats or target, back from
// the dialog. Close only clears the open flag, so these values outlast it and the two Confirm
// methods may close before or after reporting.
CBaseCarDialog::CBaseCarDialog(CLocBase* owner) : CUIWidget(owner, 0, 0, 2, 2), m_pBase(owner) {}
CBaseCarDialog::~CBaseCarDialog() = default;
void CBaseCarDialog::Draw() {}
bool CBaseCarDialog::OnLButtonDown(int, int) { return m_bOpen; }
bool CBaseCarDialog::OnLButtonUp(int, int) { return m_bOpen; }
bool CBaseCarDialog::OnRButtonDown(int, int) { return m_bOpen; }
bool CBaseCarDialog::OnRButtonUp(int, int) { return m_bOpen; }
bool CBaseCarDialog::OnMouseMove(int, int) { return m_bOpen; }
bool CBaseCarDialog::OnKeyUp(uint32_t) { return false; }
void CBaseCarDialog::Open(const SObjectHandle& v) {
    m_Vehicle = v;
    m_bOpen = true;
    // Crew picked for an earlier vehicle must not carry over into this one.
    for (auto& s : m_apSeats)
        s = nullptr;
    if (g_pCurrentMission) {
        // Taken before the charge: with 5000 and a price of 1200 the mission keeps 3800, and
        // Cancel puts back 5000.
        m_iSavedMoney = g_pCurrentMission->m_iMoney;
        // A balance of -1 is left as it is, and a vehicle without a type costs nothing.
        if (g_pCurrentMission->m_iMoney != -1 && GetVehicleType())
            g_pCurrentMission->m_iMoney -= GetVehicleType()->m_iTypeParamA;
    }
}
void CBaseCarDialog::Close() { m_bOpen = false; }
void CBaseCarDialog::Confirm() {
    m_pBase->OnWidgetCommand(this);
    Close();
}
void CBaseCarDialog::Cancel() {
    if (g_pCurrentMission)
        g_pCurrentMission->m_iMoney = m_iSavedMoney;
    Close();
}
void CBaseCarDialog::AddCrewMember(CPersonType* t) {
    // The first empty seat takes the person; with every seat taken the call changes nothing.
    for (int i = 0; i < GetSeatCount(); ++i)
        if (!m_apSeats[i]) {
            m_apSeats[i] = t;
            return;
        }
}
void CBaseCarDialog::RemoveCrewMember(int s) { m_apSeats[s] = nullptr; }
CCar* CBaseCarDialog::GetVehicle() const { return dynamic_cast<CCar*>(m_Vehicle.Object()); }
CCarType* CBaseCarDialog::GetVehicleType() const { return GetVehicle() ? GetVehicle()->GetCarType() : nullptr; }
// Capped at 8, so a crew of 12 gives 8 seats. Without a type the count is 0 and AddCrewMember
// finds no seat.
int CBaseCarDialog::GetSeatCount() const { return GetVehicleType() ? std::min(GetVehicleType()->m_iCrew, 8) : 0; }

CBasePlaneDialog::CBasePlaneDialog(CLocBase* owner) : CUIWidget(owner, 0, 0, 2, 2), m_pBase(owner) {}
CBasePlaneDialog::~CBasePlaneDialog() = default;
void CBasePlaneDialog::Draw() {}
bool CBasePlaneDialog::OnLButtonDown(int, int) { return m_bOpen; }
bool CBasePlaneDialog::OnLButtonUp(int, int) { return m_bOpen; }
bool CBasePlaneDialog::OnRButtonDown(int, int) { return m_bOpen; }
bool CBasePlaneDialog::OnRButtonUp(int, int) { return m_bOpen; }
bool CBasePlaneDialog::OnMouseMove(int, int) { return m_bOpen; }
bool CBasePlaneDialog::OnKeyDown(uint32_t) { return false; }
bool CBasePlaneDialog::OnKeyUp(uint32_t) { return false; }
bool CBasePlaneDialog::Update(bool) { return false; }
void CBasePlaneDialog::Open(const SObjectHandle& v) {
    m_Vehicle = v;
    m_bOpen = true;
}
void CBasePlaneDialog::Close() { m_bOpen = false; }
void CBasePlaneDialog::Confirm() {
    Close();
    m_pBase->OnWidgetCommand(this);
}
// Nothing to refund, since this dialog's Open charges nothing.
void CBasePlaneDialog::Cancel() { Close(); }
CCar* CBasePlaneDialog::GetVehicle() const { return dynamic_cast<CCar*>(m_Vehicle.Object()); }
CCarType* CBasePlaneDialog::GetVehicleType() const { return GetVehicle() ? GetVehicle()->GetCarType() : nullptr; }
