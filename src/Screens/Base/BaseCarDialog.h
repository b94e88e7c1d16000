#pragma once
#include "Screens/Base/BaseDialog.h"

#include <cstdint>
#include <memory>

class CBlock;
class CCar;
class CCarType;
class CLocBase;
class CMPGItem;
class CPersonType;
struct CUnitRecord;

// The current mission's money moves by the amount unless it is unlimited (or there is
// no mission); it stays within the int32 range whatever the type files say.
void MoveMissionMoney(int64_t amount);

// The modal dialog of the base screen in which the player buys a vehicle and hires
// its crew. The price is charged when it opens, each crew member when a seat is
// filled and refunded when the seat is emptied; Cancel gives everything back. OK
// reports to the base screen's OnWidgetCommand, which dispatches the vehicle with the
// seats as they are. While the tutorial runs, OK asks the tutorial and Cancel does
// nothing.
class CBaseCarDialog : public CBaseDialog {
public:
    static constexpr int kSeats = 8;
    static constexpr int kRows = 4;
    // Seat icons, relative to the dialog.
    static constexpr int kSeatWidth = 20, kSeatHeight = 22;
    static constexpr int kSeatX[kSeats] = {184, 204, 222, 242, 184, 204, 222, 242};
    static constexpr int kSeatY[kSeats] = {54, 54, 54, 54, 88, 88, 88, 88};
    // Top of each hiring row, relative to the dialog; a row is 60 high.
    static constexpr int kRowTop[kRows] = {60, 130, 200, 270};
    static constexpr int kRowHeight = 60;

    // A person type that can be hired for the vehicle, with its unit record.
    struct SCrewRow {
        CPersonType* pType = nullptr;
        const CUnitRecord* pRecord = nullptr;
    };

    explicit CBaseCarDialog(CLocBase* owner);
    ~CBaseCarDialog() override;

    void Draw() override;
    bool OnLButtonDown(int x, int y) override;
    bool OnLButtonUp(int x, int y) override;
    bool OnRButtonDown(int x, int y) override;
    bool OnRButtonUp(int x, int y) override;
    bool OnMButtonDown(int, int) override { return false; }
    bool OnMButtonUp(int, int) override { return false; }
    bool OnMouseMove(int x, int y) override;
    bool OnKeyDown(uint32_t) override { return false; }
    bool OnKeyUp(uint32_t key) override;
    bool OnChar(uint32_t) override { return false; }
    bool Update(bool) override { return false; }
    bool OnLButtonDblClk(int, int) override { return false; }
    bool OnMouseWheel(uint32_t) override { return false; }
    void OnDeviceReset() override {}

    // Opens the dialog for the vehicle (centred, price charged, rows filled, modal).
    void Open(const SObjectHandle& vehicle);
    // Closes without refund (the base screen leaving for mission control).
    void Close() override;
    // OK or Enter: the tutorial may refuse; then the base screen's OnWidgetCommand.
    void Confirm();
    // The first empty seat takes the type, its price charged; refused without money
    // (with the message) and for a second doctor or paramedic of an F201 or F203.
    void AddCrewMember(CPersonType* type);
    // Empties a filled seat below the seat count and refunds its price.
    void RemoveCrewMember(int seat);

    // The tutorial's queries: the screen point of the row of a person type (x, y of -1
    // when none), and how many seats hold a type of that name (both case-blind).
    void GetCrewButtonPosition(const char* typeName, int& x, int& y) const;
    int CountCrewOfType(const char* typeName) const;

    // Seats offered: the type's seat count, at most the dialog's eight.
    int GetSeatCount() const;

    CMPGItem* m_pSafetyNet = nullptr;
    SCrewRow m_aRows[kRows];
    // The chosen crew by seat; null = empty.
    CPersonType* m_apSeats[kSeats] = {};
    // "RescueDogTrainerWithDog", for the dog trainer's portrait only.
    CPersonType* m_pDogHandlerType = nullptr;

private:
    void FillRows();
    void DrawPortraits();
    void DrawTexts();
};
