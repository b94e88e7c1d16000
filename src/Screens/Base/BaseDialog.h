#pragma once
#include "Mission/BaseMission.h"
#include "Ui/UIAlphaMask.h"
#include "Ui/UIWidget.h"

#include <cstdint>
#include <memory>

class CBlock;
class CCar;
class CCarType;
class CLocBase;
struct CUnitRecord;

// What the base screen's two dispatch dialogs share: the vehicle being bought and its
// unit record, the dialog's pictures and hit mask, the money before opening, OK and
// Cancel with their pressed state, and the vehicle picture's way to the database.
class CBaseDialog : public CUIWidget {
public:
    explicit CBaseDialog(CLocBase* owner);

    // Closes without refund.
    virtual void Close() = 0;
    // Cancel: the money as before Open, closed; nothing while the tutorial runs.
    void Cancel();

    bool IsOpen() const { return m_bOpen; }
    // The vehicle while its handle is valid, else null; and its type.
    CCar* GetVehicle() const;
    CCarType* GetVehicleType() const;

    CLocBase* m_pBase = nullptr;
    const CUnitRecord* m_pRecord = nullptr;
    // Frame 0 the dialog, 1 OK pressed, 2 Cancel pressed.
    std::unique_ptr<CBlock> m_pPictures;
    CUIAlphaMask m_Mask;
    SObjectHandle m_Vehicle;
    bool m_bOpen = false;
    int32_t m_iSavedMoney = 0;
    bool m_bOkPressed = false;
    bool m_bCancelPressed = false;

protected:
    // The three frames and the hit mask of the dialog picture.
    void LoadPictures(const char* dialogPicture);
    // Centred on the screen with frame 0's size, the vehicle stored.
    void Place(const SObjectHandle& vehicle);
    // The money saved for Cancel, then the vehicle's price charged.
    void ChargePrice();
    void FindRecord();
    // Still open: closes (without refund) once the vehicle is gone.
    bool Live();
    bool InsideRect(int x, int y) const;
    // The point relative to the dialog, when it lies on the dialog's opaque part.
    bool OnDialog(int x, int y, int& rx, int& ry) const;
    bool DatabaseKnowsVehicle() const;
    // The vehicle's entry in the unit database viewer; the dialog cancelled and the base
    // screen sent to mission control.
    bool ShowDatabaseEntry();
};
