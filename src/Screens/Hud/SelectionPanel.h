#pragma once
#include "Base/Block.h"
#include "Ui/UIAlphaMask.h"
#include "Ui/UIWidget.h"

#include <cstdint>
#include <vector>

class CBaseObject;
class CCar;
class CPerson;

// The panel at the bottom left of the game screen that shows one unit: portrait, name,
// health, injury state, contamination, equipment and a vehicle's crew seats. Its
// extension slides out to the right with the person the unit is linked to (a patient, a
// carried or led person, an ambulance's places for the injured), with the heart monitor
// while a doctor treats. A click on a crew seat lets that crew member get out; a click on
// the portrait or the equipment opens the unit database there.
class CSelectionPanel : public CUIWidget {
public:
    enum EExtensionState : int32_t { kOut = 0, kSlidingOut = 1, kIn = 2, kSlidingIn = 3 };
    enum EMode : int32_t {
        kNone = 0,
        kPatient = 1,
        kParamedicCarries = 2,
        kAmbulancePlaces = 3,
        kFirefighterCarries = 4,
        kVehicleLoad = 5,
        kAmbulanceCrew = 6,
        kLoad = 7,
        kPartner = 8
    };
    static constexpr int32_t kExtensionWidth = 130;
    static constexpr int32_t kSlideStep = 10;
    static constexpr int32_t kMaxSeats = 8;
    static constexpr int32_t kMaxF204Places = 10;
    static constexpr uint32_t kMissionControlKey = 32;

    explicit CSelectionPanel(CLocation* owner);

    void Draw() override;
    bool Update(bool firstTick) override;
    bool OnLButtonDown(int x, int y) override { return OnPanel(x, y); }
    bool OnRButtonUp(int x, int y) override { return OnPanel(x, y); }
    bool OnRButtonDown(int x, int y) override { return OnRButtonUp(x, y); }
    bool OnLButtonUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    void OnDeviceReset() override;

    // Shows the unit of a world-table slot, or none for null.
    void SetUnit(CBaseObject** slot);
    // The wanted extension mode and the extension's state from it.
    void UpdateLinkIcons();

    // The shown unit while its slot still holds it, else null.
    CBaseObject* GetUnit() const;
    int32_t GetMode() const { return m_iMode; }
    int32_t GetWantedMode() const { return m_iWantedMode; }
    int32_t GetExtensionState() const { return m_iExtensionState; }
    int32_t GetOffset() const { return m_iOffset; }
    bool GetBlink() const { return m_bBlink != 0; }

    // The mode the unit's state asks for, and the person the extension shows in it.
    static int32_t WantedMode(const CBaseObject* unit);
    static CPerson* LinkedPerson(const CBaseObject* unit, int32_t mode);

private:
    bool OnPanel(int x, int y) const;
    bool OnPortrait(int x, int y) const;
    // The seat under the point, or -1.
    int SeatAt(const CCar& car, int x, int y) const;
    void DrawPortrait(const CBaseObject& unit, int x, int y, bool mirrored);
    void DrawPersonState(const CPerson& person, int x, int y, int width, int textX);
    void DrawTransport(const CPerson& person, int ambulanceX, int heliX, int y);
    // Minis with health bars of the occupants (null for a free place) at the places.
    void DrawSeats(const std::vector<CBaseObject*>& occupants, const int (*places)[2], int baseX, int baseY,
                   uint32_t barColor);
    void DrawExtension(const CBaseObject& unit);
    void UpdateHeartMonitor(const CBaseObject& unit);
    void UpdateBlink(const CBaseObject* unit);
    bool CrewGetOut(CCar& car, int seat);
    void OpenDatabase(const char* name);

    CBlock m_Panel{1};
    CBlock m_Extension{2};
    CBlock m_Placeholders{4};
    CBlock m_Pictograms{10};
    CBlock m_Transport{4};
    CUIAlphaMask m_PanelMask;
    CUIAlphaMask m_ExtensionMask;
    CUIAlphaMask m_PortraitMask;
    CBaseObject** m_ppUnit = nullptr;
    int32_t m_iUnitId = -1;
    int32_t m_iMode = kNone;
    int32_t m_iWantedMode = kNone;
    int32_t m_iExtensionState = kIn;
    int32_t m_iOffset = 0;
    uint8_t m_bBlink = 1;
    int32_t m_iBlinkCounter = 0;
    // The unit's id at the last link check, -1 none.
    int32_t m_iLinkUnitId = -1;
};
