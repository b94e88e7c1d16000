/*
 * Runs three timed jobs of mission 11, each ordered with a stand point and heading: a firefighter
 * entering a wagon window, a crane pulling a wagon and a person going into a hole. Start checks
 * the place, prepares the unit and leaves the rest to Update, which checks again on every tick and
 * cancels when the conditions no longer hold. The actions own only the timing and the unit's
 * looks; changes to wagons and trapped people go through the mission object. Progress is kept in
 * tick counters, a phase number and a done flag.
 */
#include "Action/Actions/Mission11Actions.h"
#include "Action/ActionFactory.h"

#include "Action/ActionArgs.h"
#include "Action/Actions/CareActions.h"
#include "Action/Actions/UnitPose.h"
#include "Action/Actions/VehicleAnimation.h"
#include "Base/Helper.h"
#include "Mission/Mission11.h"
#include "Platform/Stream.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment/Environment.h"

#include <cstdlib>

KV2_REGISTER_ACTION(kActM11OpenWindow, CAction_M11_OpenWindow);
KV2_REGISTER_ACTION(kActM11PullWagon, CAction_M11_PullWagon);
KV2_REGISTER_ACTION(kActM11EnterHole, CAction_M11_EnterHole);

namespace {
constexpr int32_t kHiddenLayer = 3;
// Durations are milliseconds divided by a 50 ms tick: climbing and the hole take 6000 / 50 = 120
// updates, the stay inside 15000 / 50 = 300.
constexpr int32_t kClimbTicks = 6000 / 50;
constexpr int32_t kInsideTicks = 15000 / 50;
constexpr int32_t kHoleTicks = 6000 / 50;
// How far the firefighter steps into the window along his heading.
constexpr float kWindowStep = 20.0f;
constexpr int32_t kLoop = 1;

CMission11* Mission() { return GetCurrentMissionAs<CMission11>(11); }

// At the stand point within the tolerance on both axes, facing the heading.
bool AtPlace(const CBaseObject* unit, const int32_t* place, int32_t tolerance) {
    // Positions are truncated before the comparison and the limit is inclusive. With place x = 100
    // and tolerance 5, a unit at 105.9 counts as 105 and passes, while 106.0 fails. The heading
    // must match exactly, and a null unit is never in place, so callers may use the unit after a
    // true result.
    return unit && std::abs(TruncToInt(unit->m_fPosX) - place[0]) <= tolerance &&
           std::abs(TruncToInt(unit->m_fPosY) - place[1]) <= tolerance && unit->GetDirection() == place[2];
}

// Out of sight: invisible, deselected, on the hidden layer.
void HideUnit(CBaseObject& unit) {
    unit.m_bVisible = 0;
    unit.m_iLayer = kHiddenLayer;
    if (CPerson* person = AsPerson(&unit)) {
        person->m_bSelected = 0;
        person->m_dwLastCry = 0;
    }
    // The hook is optional. It runs after the selected flag is cleared, so the rebuilt selection
    // sees the new state.
    if (g_EnvironmentHooks.rebuildSelection)
        g_EnvironmentHooks.rebuildSelection(0);
}
} // namespace

// ---- 138 ----

CAction_M11_OpenWindow::CAction_M11_OpenWindow(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    for (int32_t& v : m_aiPlace)
        v = args.Int();
}

// The target has to stay valid for the whole action, while the place and the unopened window are
// conditions for starting only.
bool CAction_M11_OpenWindow::Test() const {
    if (!IsHandleValid(m_hTarget, m_iTargetId))
        return false;
    // Start itself breaks the checks below: it marks the window opened and steps the firefighter
    // 20 units along his heading, beyond the tolerance of 5. Without this early return the first
    // Update would cancel the action.
    if (m_iPhase != 0)
        return true;
    CMission11* mission = Mission();
    const CMission11::WindowRecord* window = mission ? mission->GetWagon(m_hTarget) : nullptr;
    return AtPlace(GetOwner(), m_aiPlace, 5) && window && !window->bOpened;
}

int32_t CAction_M11_OpenWindow::Start() {
    CPerson* ff = AsPerson(GetOwner());
    if (!ff || !Test())
        return ActCancelled;
    // His skills stay away until the last step of Update calls SetupSkills.
    ff->ClearSkills();
    ff->m_bSelected = 0;
    ff->m_dwLastCry = 0;
    if (g_EnvironmentHooks.rebuildSelection)
        g_EnvironmentHooks.rebuildSelection(0);
    // In phase 0 Test has just found both the mission and the window record, so neither is checked
    // again. Marking the window now, not at the end, keeps a second firefighter from starting on
    // it.
    Mission()->GetWagon(m_hTarget)->bOpened = 1;
    // The mask keeps the index within 16 rows; a heading of 17 would read row 1.
    const SDirectionRow& row = g_DirectionTable[m_aiPlace[2] & 15];
    ff->SetPosition(static_cast<float>(TruncToInt(ff->m_fPosX)) + kWindowStep * row.fDirX,
                    static_cast<float>(TruncToInt(ff->m_fPosY)) + kWindowStep * row.fDirY, false, 0);
    if (const CPersonType* type = ff->GetPersonType())
        unitpose::Show(*ff, type->m_pUse, kLoop);
    ff->m_iFrame = 0;
    m_iPhase = 1;
    m_iTicks = kClimbTicks;
    return ActRunning;
}

int32_t CAction_M11_OpenWindow::Update() {
    CPerson* ff = AsPerson(GetOwner());
    if (!ff || !Test())
        return ActCancelled;
    // The counter is lowered before the test, so a count of 120 gives 119 running updates and the
    // 120th goes on to the next phase.
    if (--m_iTicks > 0)
        return ActRunning;
    // The end of the climb: the wagon's graphic is switched and the firefighter vanishes in the
    // same tick, then the count starts anew for the time inside.
    if (m_iPhase == 1) {
        unitpose::Stay(*ff, kLoop);
        ff->m_iFrame = 0;
        if (CMission11* mission = Mission())
            mission->SwitchWagonGraphic(m_hTarget);
        HideUnit(*ff);
        m_iPhase = 2;
        m_iTicks = kInsideTicks;
        return ActRunning;
    }
    // The end of phase 2. HideUnit changed both the layer and the visibility, so both are put
    // back.
    ff->m_iLayer = 0;
    ff->m_bVisible = 1;
    CMission11* mission = Mission();
    const CMission11::WindowRecord* window = mission ? mission->GetWagon(m_hTarget) : nullptr;
    // Someone is brought out only when the record's iPerson is 1 and its handle still leads to a
    // person; otherwise the firefighter comes out alone with his type unchanged.
    CPerson* trapped = window && window->iPerson == 1 ? AsPerson(window->hPerson.Object()) : nullptr;
    if (trapped) {
        // The type is swapped before the pose is set, so that the pose is taken from the carrying
        // type. Either tool, axe or shears, leads to the same carrying type.
        unitpose::SwapType(*ff, {{"FirefighterAxe", "FirefighterWithPerson"},
                                 {"FirefighterShears", "FirefighterWithPerson"},
                                 {"Firefighter2Axe", "Firefighter2WithPerson"},
                                 {"Firefighter2Shears", "Firefighter2WithPerson"}});
        unitpose::Stay(*ff);
        trapped->m_iLayer = 0;
        trapped->m_bVisible = 1;
        carry::TakeUp(*ff, *trapped);
    }
    float x = static_cast<float>(m_aiPlace[0]), y = static_cast<float>(m_aiPlace[1]);
    // The search starts from the stand point, not from the spot inside the wagon. If it fails,
    // both coordinates are set again, so nothing it may have written to them is used.
    if (!ff->FindFreeSpot(15, &x, &y, 200.0f))
        x = static_cast<float>(m_aiPlace[0]), y = static_cast<float>(m_aiPlace[1]);
    ff->SetPosition(x, y, false, 0);
    ff->SetupSkills();
    return ActFinished;
}

bool CAction_M11_OpenWindow::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTarget(out, ETargetFields::KindIndexId, m_hTarget, m_iTargetId);
    SaveInts(out, m_aiPlace, 3);
    out.I32(m_iTicks);
    out.I32(m_iPhase);
    return true;
}

bool CAction_M11_OpenWindow::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTarget(in, ETargetFields::KindIndexId, m_hTarget, &m_iTargetId);
    LoadInts(in, m_aiPlace, 3);
    m_iTicks = in.I32();
    m_iPhase = in.I32();
    // Update takes any phase but 1 as the stay inside, so a record with a number outside 0 to 2 is
    // refused here.
    if (in.Ok() && (m_iPhase < 0 || m_iPhase > 2))
        in.Fail();
    return in.Ok();
}

// ---- 139 ----

CAction_M11_PullWagon::CAction_M11_PullWagon(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    for (int32_t& v : m_aiPlace)
        v = args.Int();
}

bool CAction_M11_PullWagon::Test() const {
    return IsHandleValid(m_hTarget, m_iTargetId) && AtPlace(GetOwner(), m_aiPlace, 5);
}

int32_t CAction_M11_PullWagon::Start() {
    CCar* crane = AsCar(GetOwner());
    if (!crane || !Test())
        return ActCancelled;
    const CCarType* type = crane->GetCarType();
    // A crane without USE still gets a running action; Update then does the pull on its first
    // call.
    if (type && HasAnimation(type->m_pUse))
        PlayOnce(*crane, type->m_pUse, true);
    m_bDone = 0;
    return ActRunning;
}

// The current animation and m_bDone together give the step: USE forward, DOWN forward, the
// mission's move, DOWN backward, USE backward. The same animation appears on the way out and on
// the way back, and only the flag tells them apart.
int32_t CAction_M11_PullWagon::Update() {
    CCar* crane = AsCar(GetOwner());
    if (!crane || !Test())
        return ActCancelled;
    const CCarType* type = crane->GetCarType();
    CAnimation* use = type && HasAnimation(type->m_pUse) ? type->m_pUse : nullptr;
    CAnimation* down = type && HasAnimation(type->m_pDown) ? type->m_pDown : nullptr;
    if (!use || !down) {
        // A crane without the two animations does its work at once.
        if (!m_bDone)
            if (CMission11* mission = Mission())
                mission->OnAction139(m_hTarget);
        m_bDone = 1;
        return ActFinished;
    }
    if (crane->m_pActAnim == use) {
        if (!m_bDone) {
            if (!IsPlaying(*crane, use, true))
                PlayOnce(*crane, down, true);
            return ActRunning;
        }
        return IsPlaying(*crane, use, false) ? ActRunning : ActFinished;
    }
    if (crane->m_pActAnim == down) {
        if (!m_bDone) {
            // DOWN has reached its end, the one moment for the mission's move. Setting the flag
            // afterwards keeps later updates from moving the wagon twice.
            if (!IsPlaying(*crane, down, true)) {
                if (CMission11* mission = Mission())
                    mission->OnAction139(m_hTarget);
                PlayOnce(*crane, down, false);
                m_bDone = 1;
            }
            return ActRunning;
        }
        if (!IsPlaying(*crane, down, false))
            PlayOnce(*crane, use, false);
        return ActRunning;
    }
    // Some other animation has taken over the crane, so the sequence cannot be followed further
    // and the action ends.
    return ActFinished;
}

bool CAction_M11_PullWagon::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveInts(out, m_aiPlace, 3);
    out.U8(m_bDone);
    return true;
}

bool CAction_M11_PullWagon::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadInts(in, m_aiPlace, 3);
    m_bDone = in.U8();
    return in.Ok();
}

// ---- 140 ----

CAction_M11_EnterHole::CAction_M11_EnterHole(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    for (int i = 0; i < 3; ++i)
        m_aiValues[i] = args.Int();
}

int32_t CAction_M11_EnterHole::Start() {
    CBaseObject* unit = GetOwner();
    if (!AtPlace(unit, m_aiValues, 5))
        return ActCancelled;
    HideUnit(*unit);
    m_aiValues[3] = kHoleTicks;
    return ActRunning;
}

int32_t CAction_M11_EnterHole::Update() {
    // Hiding does not move the unit, so the full place check can go on while it is in the hole.
    if (!AtPlace(GetOwner(), m_aiValues, 5))
        return ActCancelled;
    if (--m_aiValues[3] > 0)
        return ActRunning;
    // The unit is still hidden on layer 3 at this point; the mission gets its handle and handles
    // what follows.
    if (CMission11* mission = Mission())
        mission->FetchTrappedPerson(m_ppOwner);
    return ActFinished;
}

bool CAction_M11_EnterHole::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    // The fourth value is the remaining tick count, so a loaded action waits only for the rest of
    // the time.
    SaveInts(out, m_aiValues, 4);
    return true;
}

bool CAction_M11_EnterHole::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadInts(in, m_aiValues, 4);
    return in.Ok();
}
