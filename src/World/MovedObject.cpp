/*
 * Handles what units that move and turn share: animation and direction, trial moves, skills with
 * their sounds, line of sight and saved state. The direction, 0 to 15, picks the graphic within
 * the current animation, and with it the hot spot and the footprint that collision tests use.
 * Changes of pose therefore have to refresh these together. Type data is reached through
 * GetMovedType, which may give null, so its callers test for that. World queries go through the
 * current world and find nothing when there is none.
 */
#include "World/MovedObject.h"

#include <cmath>
#include <utility>
#include <vector>

#include "Base/BankSprite.h"
#include "Base/ConsoleOut.h"
#include "Base/FileCoordinate.h"
#include "Base/Log.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Sound/SoundManager.h"
#include "World/Environment.h"
#include "World/MovedObjectType.h"

namespace {
constexpr const char* kSource = "src/Game/MovedObject";
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr int kMaxRayHits = 64;

// The % of C++ keeps the sign, hence the second step: -1 gives -1, then 15, and 17 gives 1.
int32_t WrapDir(int32_t d) { return ((d % 16) + 16) % 16; }
} // namespace

CMovedObject::CMovedObject() = default;

CMovedObject::~CMovedObject() {
    if (m_pWaterJet) {
        // The world deletes the stream; without a current world the pointer is only dropped.
        if (CEnvironment* world = GetCurrentWorld())
            world->DeleteWaterStream(m_pWaterJet);
        m_pWaterJet = nullptr;
    }
}

// The cast is valid only for a type that reports itself as a moved type; for others, or with no
// type, the answer is null.
const CMovedObjectType* CMovedObject::GetMovedType() const {
    return m_pType && m_pType->IsMovedType() ? static_cast<const CMovedObjectType*>(m_pType) : nullptr;
}

void CMovedObject::InitType(CBaseType* type) {
    CBaseObject::InitType(type);
    SetupSkills();
    const CMovedObjectType* moved = GetMovedType();
    SetAnimation(moved ? moved->m_pStand : nullptr);
}

void CMovedObject::SetAnimation(CAnimation* animation) {
    // Setting the running animation again must not restart it at frame 0. This also lets null pass
    // without a report while no animation is set.
    if (animation == m_pActAnim)
        return;
    if (!animation) {
        ReportError(kSource, 170, 3, "CMovedObject::SetAnimation() has zeroed anim (%s)", GetName());
        return;
    }
    if (m_cActDir < 0 || m_cActDir >= 16) {
        ReportError(kSource, 175, 3, "CMovedObject::SetAnimation() object has wrong direction (%d)", m_cActDir);
        return;
    }
    int32_t dir = m_cActDir;
    // When the animation lacks the current direction, higher directions are tried first, then
    // lower ones, without wrapping. From 5, with graphics only at 2 and 3, the search runs up to
    // 15, then down, and takes 3.
    if (!HasGraphic(animation, dir)) {
        int32_t found = -1;
        for (int32_t d = dir + 1; d < 16 && found < 0; ++d)
            found = HasGraphic(animation, d) ? d : -1;
        for (int32_t d = dir - 1; d >= 0 && found < 0; --d)
            found = HasGraphic(animation, d) ? d : -1;
        // Nothing has been changed up to here, so the old animation stays in use.
        if (found < 0) {
            ReportError(kSource, 196, 3, "CMovedObject::SetAnimation() has zeroed m_pActAnim[m_cActDir] (%s)",
                        GetName());
            return;
        }
        dir = found;
        m_cActDir = static_cast<int8_t>(found);
    }
    m_pActAnim = animation;
    m_iFrame = 0;
    int32_t hx, hy;
    if (GetPoseHotspot(animation, dir, &hx, &hy)) {
        m_iHotX = hx;
        m_iHotY = hy;
    } else if (m_pType) {
        m_iHotX = m_pType->m_iHotX;
        m_iHotY = m_pType->m_iHotY;
    }
    // The draw origin stays fixed and the position follows the new hot spot: with the origin at
    // 100, a hot spot going from 20 to 32 moves the position from 120 to 132. The footprint and
    // screen rectangle are refreshed after that.
    m_fPosX = m_fDrawX + static_cast<float>(m_iHotX);
    m_fPosY = m_fDrawY + static_cast<float>(m_iHotY);
    UpdateFootprint();
    m_iPlayMode = 1;
    UpdateScreenRect();
}

void CMovedObject::SetStayAnimation() {
    const CMovedObjectType* type = GetMovedType();
    if (type && type->m_pStand && type->m_pStand != m_pActAnim)
        SetAnimation(type->m_pStand);
}

void CMovedObject::SetGoAnimation() {
    const CMovedObjectType* type = GetMovedType();
    if (type && type->m_pGo && type->m_pGo != m_pActAnim)
        SetAnimation(type->m_pGo);
}

// An out-of-range direction becomes 0 instead of wrapping, and one without a graphic leaves the
// old direction in place.
void CMovedObject::SetDirection(int32_t direction) {
    if (direction < 0 || direction >= 16)
        direction = 0;
    if (HasGraphic(m_pActAnim, direction))
        m_cActDir = static_cast<int8_t>(direction);
    // Directions may differ in frame count, so a frame past the end of the new one starts again at
    // 0.
    if (m_pActAnim && m_cActDir >= 0 && m_cActDir < 16 &&
        m_iFrame >= GetGraphicFrameCount((*m_pActAnim)[static_cast<size_t>(m_cActDir)]))
        m_iFrame = 0;
}

// Unlike SetDirection this wraps the value and does not ask whether a graphic exists.
void CMovedObject::SetAimDirection(int32_t direction) { m_cActDir = static_cast<int8_t>(WrapDir(direction)); }

int32_t CMovedObject::TurnTowards(float heading) {
    // Turns the heading into the angle measure of the direction table. For headings from 0 to a
    // full turn the sum stays below two and a half half-turns, so one subtraction is enough:
    // heading 0 gives 7.85, then 1.57.
    float a = kTwoPi - heading + kHalfPi;
    if (a >= kTwoPi)
        a -= kTwoPi;
    int32_t target = 0;
    const SDirectionRow& north = g_DirectionTable[0];
    // The sector of direction 0 spans the jump from a full turn to zero, so either side of it
    // counts. It is tested apart because the search below needs sectors with start below end.
    if (!(a >= north.fSectorStart || a < north.fSectorEnd)) {
        target = 8;
        // Halving steps of 4, 2 and 1 from 8 can reach each direction from 1 to 15; direction 3 is
        // found as 8, 4, 2, 3.
        for (int32_t step = 4; step >= 1; step /= 2) {
            const SDirectionRow& r = g_DirectionTable[target];
            if (a < r.fSectorStart)
                target -= step;
            else if (a >= r.fSectorEnd)
                target += step;
            else
                break;
        }
    }
    const int32_t current = m_cActDir;
    if (target != current) {
        // The shorter way; a difference of exactly 8 turns up.
        int32_t next = WrapDir(target - current) < 9 ? current + 1 : current - 1;
        // One call turns by one step at most. From 15 towards 1 the difference wraps to 2, so next
        // is 16, which wraps to 0.
        SetDirection(WrapDir(next));
    }
    UpdateScreenRect();
    // The answer is the direction held before the step, not the new one.
    return current;
}

// Puts the object at the asked place for the length of the query, then restores it, so the caller
// sees no change. A value of -1 keeps the present direction or layer. The result is the handle in
// the way, or null.
CBaseObject** CMovedObject::GetCollisionAt(float x, float y, int32_t direction, int32_t layer) {
    const int8_t oldDir = m_cActDir;
    const int32_t oldLayer = m_iLayer;
    const float oldX = m_fPosX, oldY = m_fPosY, oldDrawX = m_fDrawX, oldDrawY = m_fDrawY;
    CFloorPolygon kept = std::move(m_Footprint);
    // The footprint was moved into kept; its integer edges are put back so that UpdateFootprint
    // starts with them.
    m_Footprint.m_iLeft = kept.m_iLeft;
    m_Footprint.m_iTop = kept.m_iTop;
    m_Footprint.m_iRight = kept.m_iRight;
    m_Footprint.m_iBottom = kept.m_iBottom;
    if (direction != -1)
        m_cActDir = static_cast<int8_t>(WrapDir(direction));
    if (layer != -1)
        m_iLayer = layer;
    m_fPosX = x;
    m_fPosY = y;
    UpdateDrawOrigin();
    UpdateFootprint();
    SGridRange box;
    RectToGridCells(&box, TruncToInt(m_Footprint.m_fMinX), TruncToInt(m_Footprint.m_fMaxX),
                    TruncToInt(m_Footprint.m_fMinY), TruncToInt(m_Footprint.m_fMaxY));
    CBaseObject** blocker = nullptr;
    CEnvironment* world = GetCurrentWorld();
    // The grid is asked first whether another handle stands in these cells, which spares the
    // collision test in empty surroundings.
    if (world && world->IsCellRangeOccupied(m_ppHandle, box.firstColumn, box.firstRow, box.lastColumn, box.lastRow))
        blocker =
            world->CheckCollision(m_ppHandle, 0, 0, 0, box.firstColumn, box.firstRow, box.lastColumn, box.lastRow);
    m_fPosX = oldX;
    m_fPosY = oldY;
    m_fDrawX = oldDrawX;
    m_fDrawY = oldDrawY;
    m_cActDir = oldDir;
    m_iLayer = oldLayer;
    m_Footprint = std::move(kept);
    return blocker;
}

// Turns before moving, so that the collision test sees the footprint of the new direction, and
// turns back when something blocks the way. A direction of -1 moves without turning.
CBaseObject** CMovedObject::SetPositionFacing(float x, float y, bool test, int32_t direction) {
    const int32_t oldDir = m_cActDir;
    auto face = [this](int32_t d) {
        SetDirection(d);
        int32_t hx, hy;
        if (GetPoseHotspot(m_pActAnim, m_cActDir, &hx, &hy)) {
            m_iHotX = hx;
            m_iHotY = hy;
        }
        UpdateFootprint();
    };
    if (direction != -1)
        face(direction);
    CBaseObject** blocker = SetPosition(x, y, test, 0);
    if (blocker && direction != -1)
        face(oldDir);
    return blocker;
}

void CMovedObject::ClearSkills() {
    for (int32_t i = 0; i < kMaxSkills; ++i) {
        m_apSkills[i] = nullptr;
        m_aiSoundCount[i] = 0;
        for (int32_t& s : m_aiSounds[i])
            s = -1;
    }
    m_iSkillCount = 0;
}

// Sounds are stored up to and including the first -1, and that -1 counts as a variant. With 12 and
// -1 the count is 2, given room for both, so PlaySkillSound stays silent about half the time.
void CMovedObject::AddSkill(CSkill* skill, std::initializer_list<int32_t> sounds) {
    if (!skill)
        return;
    if (m_iSkillCount >= kMaxSkills) {
        ConsolePrint("!!! TOO MANY SKILLS FOR %s (%i) !!!", GetName(), m_iSkillCount);
        return;
    }
    const int32_t slot = m_iSkillCount;
    m_apSkills[slot] = skill;
    int32_t variants = 0;
    for (int32_t index : sounds) {
        if (variants >= kMaxSkillSounds)
            break;
        m_aiSounds[slot][variants++] = index;
        if (index == -1)
            break;
    }
    m_aiSoundCount[slot] = variants;
    ++m_iSkillCount;
}

bool CMovedObject::HasSkill(const CSkill* skill) const {
    for (int32_t i = 0; i < m_iSkillCount; ++i) {
        if (m_apSkills[i] == skill)
            return true;
    }
    return false;
}

int32_t CMovedObject::GetSkillVoice() const {
    const CMovedObjectType* type = GetMovedType();
    return type ? type->m_cVoice : 0;
}

void CMovedObject::PlaySkillSound(int32_t i) {
    if (i < 0 || i >= m_iSkillCount)
        return;
    int32_t n = m_aiSoundCount[i] < kMaxSkillSounds ? m_aiSoundCount[i] : kMaxSkillSounds;
    // Also keeps the remainder below from dividing by zero.
    if (n < 1)
        return;
    int32_t index = m_aiSounds[i][Platform::Rand() % n];
    if (index == -1 || !g_pSoundManager)
        return;
    g_pSoundManager->PlaySound(index, m_iScreenId, GetSkillVoice(), this);
}

void CMovedObject::GetView(int32_t* distance, float* halfAngle) const {
    if (distance)
        *distance = 300;
    // Five degrees in radians, so the default view is ten degrees wide.
    if (halfAngle)
        *halfAngle = 0.0872664675f;
}

// Casts three rays towards the target and looks at the nearest hit on each. The target itself is
// returned when it comes first on some ray, otherwise the handle of an obstacle, or null when
// nothing is hit or the query cannot be made.
CBaseObject** CMovedObject::CheckLineOfSight(CBaseObject** target) {
    CEnvironment* world = GetCurrentWorld();
    if (!world || !target || !*target)
        return nullptr;
    const float x = m_fPosX, y = m_fPosY;
    // With x before y the angle is measured from the y axis, which is why the ray ends take the
    // sine for x and the cosine for y.
    const float a = std::atan2((*target)->m_fPosX - x, (*target)->m_fPosY - y);
    int32_t r = 0;
    float half = 0;
    GetView(&r, &half);
    const float angles[3] = {a, a - half, a + half}; // centre, left, right
    int32_t ex[3], ey[3];
    int32_t left = TruncToInt(x), right = left, top = TruncToInt(y), bottom = top;
    for (int k = 0; k < 3; ++k) {
        // The rays have the length of the view, not the distance to the target, so a target beyond
        // their reach is not hit. At 300 and five degrees a side ray ends about 26 units off the
        // centre one.
        ex[k] = TruncToInt(x + static_cast<float>(r) * std::sin(angles[k]));
        ey[k] = TruncToInt(y + static_cast<float>(r) * std::cos(angles[k]));
        left = ex[k] < left ? ex[k] : left;
        right = ex[k] > right ? ex[k] : right;
        top = ey[k] < top ? ey[k] : top;
        bottom = ey[k] > bottom ? ey[k] : bottom;
    }
    const bool sniper = m_iKind == kKindPerson && m_pType && Platform::EqualsNoCase(m_pType->m_pName, "Sniper");
    const SHouseLink* ownHouse = m_iKind == kKindPerson ? GetHouseLink() : nullptr;
    const bool ownInside = ownHouse && IsHandleValid(ownHouse->house, ownHouse->houseId);

    struct Hit {
        CBaseObject** handle;
        float distance;
    };
    std::vector<Hit> lists[3];
    const int32_t sx = TruncToInt(x), sy = TruncToInt(y);
    for (CBaseObject** h : world->GetObjectsInRect(left, top, right, bottom, m_iLayer)) {
        CBaseObject* o = *h;
        if (!o || o == this || o->m_iLayer != m_iLayer)
            continue;
        if (o->m_iKind == kKindObject || o->m_iKind == kKindVObject) {
            int32_t block = o->GetSightBlock();
            // Sight block 0 never hides anything and 1 hides things from everyone but a sniper;
            // other values block snipers too.
            if (block == 0 || (block == 1 && sniper))
                continue;
        }
        if (o->m_iKind == kKindPerson) {
            // This holds for the target as well: an injured person is never returned.
            if (o->IsInjured())
                continue;
            const SHouseLink* theirs = o->GetHouseLink();
            // Persons who are both inside houses count for each other only with the same house and
            // the same door.
            if (ownInside && theirs && IsHandleValid(theirs->house, theirs->houseId) &&
                (theirs->house != ownHouse->house || theirs->door != ownHouse->door))
                continue;
        }
        for (int k = 0; k < 3; ++k) {
            int32_t ix, iy;
            if (!IntersectSegmentPolygon(sx, sy, ex[k], ey[k], o->m_Footprint, &ix, &iy))
                continue;
            if (static_cast<int>(lists[k].size()) < kMaxRayHits)
                lists[k].push_back(Hit{h, DistanceXY(x, y, static_cast<float>(ix), static_cast<float>(iy))});
            // An object goes to the first ray that crosses it, centre before left before right,
            // and is not entered for the others.
            break;
        }
    }
    CBaseObject** first[3] = {nullptr, nullptr, nullptr};
    for (int k = 0; k < 3; ++k) {
        float best = 0;
        for (const Hit& hit : lists[k]) {
            // The first hit is taken whatever its distance; equal distances keep the earlier one.
            if (!first[k] || hit.distance < best) {
                first[k] = hit.handle;
                best = hit.distance;
            }
        }
    }
    // The target is looked for on the three rays before an obstacle is reported, so one free ray
    // is enough to see it.
    for (CBaseObject** f : first) {
        if (f == target)
            return target;
    }
    for (CBaseObject** f : first) {
        if (f)
            return f;
    }
    return nullptr;
}

bool CMovedObject::SaveState(Platform::BinaryWriter& out) {
    if (!CBaseObject::SaveState(out))
        return false;
    // LoadState reads these fields in the same order and widths, so a change here needs the same
    // change there.
    out.U8(m_bSelected);
    out.I32(m_iSelectCandidate);
    out.F32(m_fCurSpeed);
    out.I32(m_iSpeedFactor);
    out.I32(m_iParamB);
    out.I32(m_iFrame);
    out.I8(m_cActDir);
    out.U8(m_bViewFlag);
    out.I32(m_iUnitValue);
    out.U8(m_bGone);
    return true;
}

bool CMovedObject::LoadState(Platform::BinaryReader& in) {
    if (!CBaseObject::LoadState(in))
        return false;
    m_bSelected = in.U8();
    m_iSelectCandidate = in.I32();
    m_fCurSpeed = in.F32();
    m_iSpeedFactor = in.I32();
    m_iParamB = in.I32();
    m_iFrame = in.I32();
    // Held back until it is checked, because the direction serves as an index into the animation.
    // The other fields are already overwritten when the load fails.
    int8_t dir = in.I8();
    m_bViewFlag = in.U8();
    m_iUnitValue = in.I32();
    m_bGone = in.U8();
    if (in.Failed())
        return false;
    if (dir < 0 || dir >= 16 || !IsFileCoordinate(m_fCurSpeed)) {
        // Marks the stream as failed too, so later checks of the reader notice the bad value.
        in.Fail();
        return false;
    }
    m_cActDir = dir;
    return true;
}

namespace {
// Null when the current direction has no graphic; the two size getters turn a null frame into 0.
const CBankFrame* ActFrame(const CMovedObject& unit) {
    if (!HasGraphic(unit.m_pActAnim, unit.m_cActDir))
        return nullptr;
    return (*unit.m_pActAnim)[static_cast<size_t>(unit.m_cActDir)]->GetFrame(unit.m_iFrame);
}
} // namespace

int32_t CMovedObject::GetActFrameWidth() const {
    const CBankFrame* f = ActFrame(*this);
    return f ? f->iWidth : 0;
}

int32_t CMovedObject::GetActFrameHeight() const {
    const CBankFrame* f = ActFrame(*this);
    return f ? f->iHeight : 0;
}
