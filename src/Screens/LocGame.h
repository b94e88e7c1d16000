#pragma once
#include "Screens/View/GameView.h"
#include "Units/Soot.h"

#include <cstdint>
#include <functional>
#include <string>

class CBaseObject;
class CClock;
class CHintLine;
class CInfoDisplay;
class CMiniMap;
class CSelectionPanel;
class CStatusBar;

namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform

// The screen on which a mission is played (screen id 3): the world view of the mission's
// level, the six HUD widgets, the end state of the mission and the player's keys. It
// also owns the soot textures that burned houses and objects draw with.
class CLocGame : public CGameView {
public:
    CLocGame();
    ~CLocGame() override;

    bool Activate() override;
    bool Deactivate() override;
    bool OnLButtonDown(int x, int y) override;
    bool OnLButtonUp(int x, int y) override;
    bool OnLButtonDblClk(int x, int y) override;
    bool OnRButtonDown(int x, int y) override;
    bool OnRButtonUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    bool OnKeyDown(uint32_t key) override;
    bool OnKeyUp(uint32_t key) override;
    void Update(bool firstTick) override;
    void PreDraw() override;
    bool Init() override;
    void DrawOverlay() override;
    bool OnMessageShown() override;
    bool OnMessageHidden() override;
    bool OnHintShown() override;
    bool OnHintHidden() override;
    bool Reset(bool keepWorld) override;
    // The view's block, then the minimap's flagged spots.
    bool SaveGame(Platform::BinaryWriter* out) override;
    bool LoadGame(Platform::BinaryReader* in) override;

    // The mission has ended: the end state, the mission-end screen's flags, the view
    // let go of, then the switch to the mission-end screen.
    void EndMission(bool won);
    // Hides the message panel and frees the message service's message.
    void ClearMessages();

    const CSootTextures& GetSootTextures() const { return m_SootTextures; }

    CMiniMap* m_pMiniMap = nullptr;
    CClock* m_pClock = nullptr;
    CInfoDisplay* m_pInfoDisplay = nullptr;
    CHintLine* m_pHintLine = nullptr;
    CStatusBar* m_pStatusBar = nullptr;
    CSelectionPanel* m_pSelectionPanel = nullptr;
    // -1 running (also before the first mission), 1 lost, 2 won.
    int32_t m_iEndState = -1;
    // Space asked for mission control; the next Update switches.
    bool m_bMissionControlRequested = false;
    // In the tutorial Space opens mission control only while this is set.
    bool m_bSpaceAllowed = true;
    // Mission 13 shows its transmission picture until the first input.
    bool m_bInputSeen = true;
    // The unit the unit panel shows (none: no unit).
    CBaseObject** m_ppPanelUnit = nullptr;
    // Owned; burned houses and objects draw with them.
    CSootTextures m_SootTextures;
    int32_t m_iSootTextureCount = 0;

private:
    // Any input hides mission 13's transmission picture.
    void NoteInput();
    // Continues the campaign after an end: the next mission when won, the same one when lost.
    void ContinueAfterEnd(int nextWhenWon);
    void CenterOn(const CBaseObject* unit);
    bool CycleToNextPlayerCar();
    // The unit panel follows the selection.
    void UpdateUnitPanel();
    void SetPanelUnit(CBaseObject** unit);
    bool IsSelectedUnit(const CBaseObject* object) const;
};

// The car index the last Tab stopped at; one for the whole program.
extern int32_t g_iGameTabIndex;

// What the game screen reaches in screens built beside it; each entry may stay empty
// while that screen does not exist.
struct LocGameServices {
    // The mission-end screen's award and lost flags.
    std::function<void(bool award, bool lost)> setMissionEndFlags;
    // The base screen: its camera to a garage area (at once or gliding); the name of a
    // type's unit-database record (empty when it has none).
    std::function<void(int area, bool atOnce)> moveBaseCamera;
    std::function<std::string(const char* typeName)> unitRecordName;
};
extern LocGameServices g_LocGameServices;
