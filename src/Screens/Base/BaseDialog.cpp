// What the base screen's vehicle and plane dispatch dialogs share.
#include "Screens/Base/BaseDialog.h"

#include "Base/Block.h"
#include "Base/Config.h"
#include "Platform/Input.h"
#include "Screens/Base/BaseCarDialog.h"
#include "Screens/Base/LocBase.h"
#include "Screens/Hud/HudCommon.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"

#include <string>

// Keeps what a dispatch dialog builds on: a picture block with its hit mask, a handle to the
// vehicle being bought, and the mission money from before the charge. Pictures must be loaded
// before Place, which takes the dialog's size from frame 0, and Place must run before ChargePrice
// and FindRecord, because both look up the type through the handle it stores. GetVehicle resolves
// that handle anew on each call, so a vehicle that has gone shows up as null.
CBaseDialog::CBaseDialog(CLocBase* owner) : CUIWidget(owner, 0, 0, 2, 2), m_pBase(owner) {}

void CBaseDialog::LoadPictures(const char* dialogPicture) {
    m_pPictures = std::make_unique<CBlock>(3);
    hud::LoadFrames(*m_pPictures, {dialogPicture, "data/basecardialog1.tga", "data/basecardialog2.tga"});
    hud::LoadMask(m_Mask, dialogPicture);
}

CCar* CBaseDialog::GetVehicle() const {
    CBaseObject* o = m_Vehicle.Object();
    return o && o->m_iKind == kKindCar ? static_cast<CCar*>(o) : nullptr;
}

CCarType* CBaseDialog::GetVehicleType() const {
    CCar* car = GetVehicle();
    return car ? car->GetCarType() : nullptr;
}

void CBaseDialog::Place(const SObjectHandle& vehicle) {
    const int w = m_pPictures->GetFrameCount() > 0 ? m_pPictures->GetFrameWidth(0) : 0;
    const int h = m_pPictures->GetFrameCount() > 0 ? m_pPictures->GetFrameHeight(0) : 0;
    SetPosition(g_Config.ScreenWidth / 2 - w / 2, g_Config.ScreenHeight / 2 - h / 2);
    SetSize(w, h);
    m_Vehicle = vehicle;
}

void CBaseDialog::ChargePrice() {
    // Saved before the charge, or Cancel would restore the already reduced sum.
    if (g_pCurrentMission)
        m_iSavedMoney = g_pCurrentMission->m_iMoney;
    const CCarType* type = GetVehicleType();
    MoveMissionMoney(-int64_t{type ? type->m_iTypeParamA : 0});
}

void CBaseDialog::FindRecord() {
    const CCarType* type = GetVehicleType();
    m_pRecord = type && m_pBase ? m_pBase->FindUnitRecord(type->m_pName.c_str()) : nullptr;
}

void CBaseDialog::Cancel() {
    if (IsTutorialRunning())
        return;
    if (g_pCurrentMission)
        g_pCurrentMission->m_iMoney = m_iSavedMoney;
    Close();
}

bool CBaseDialog::Live() {
    // The vehicle went with the base world (the mission ended meanwhile): what the
    // dialog holds is stale.
    if (m_bOpen && !GetVehicle())
        Close();
    return m_bOpen;
}

bool CBaseDialog::InsideRect(int x, int y) const {
    return x >= m_iX && x < m_iX + m_iWidth && y >= m_iY && y < m_iY + m_iHeight;
}

bool CBaseDialog::OnDialog(int x, int y, int& rx, int& ry) const {
    // Set even when the point misses: the plane dialog goes on to test them against its map window
    // after a false return.
    rx = x - m_iX;
    ry = y - m_iY;
    return InsideRect(x, y) && m_Mask.Test(rx, ry);
}

bool CBaseDialog::DatabaseKnowsVehicle() const {
    const CCarType* type = GetVehicleType();
    return type && !IsTutorialRunning() && g_HudServices.isEntryKnown &&
           g_HudServices.isEntryKnown(type->m_pName.c_str());
}

bool CBaseDialog::ShowDatabaseEntry() {
    if (!DatabaseKnowsVehicle())
        return false;
    const std::string name = GetVehicleType()->m_pName;
    if (g_HudServices.setDatabaseEntry)
        g_HudServices.setDatabaseEntry(name.c_str());
    // Refunds the price, so a look into the database costs nothing. DatabaseKnowsVehicle has
    // already ruled out the tutorial, in which Cancel returns without closing.
    Cancel();
    // The base screen leaves for mission control on Space.
    if (CLocation* screen = GetCurrentScreen())
        screen->OnKeyDown(Platform::VK_SPACE);
    return true;
}
