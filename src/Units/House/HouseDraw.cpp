// CHouse: animation of children and flames, drawing, the screen rectangle and colour.
#include "Base/BankSprite.h"
#include "Base/Config.h"
#include "Base/DayTime.h"
#include "Shell/Shell.h"
#include "Units/Fire.h"
#include "Units/Frames.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/ObjectType.h"
#include "Units/Soot.h"
#include "World/Material.h"

#include <algorithm>
#include <typeinfo>

// Animates, draws and measures a house for the side that m_bInterior selects. Animate steps
// children, flames and lights, Draw paints body, children, soot and flames in that order, DrawLit
// adds a light, and UpdateScreenRect bounds the same parts without soot and particles. FlameList
// links them: a small fire takes the side's first flame list, a burning or full one the second,
// and -1 means no flames. Its index serves the type's flame records and the house's timers alike,
// so loops over both stop at the shorter one.
int32_t CHouse::FlameList() const {
    if (m_iFireState == kFireSmall)
        return m_bInterior ? kFlamesIn1 : kFlamesOut1;
    if (m_iFireState == kFireBurning || m_iFireState == kFireFull)
        return m_bInterior ? kFlamesIn23 : kFlamesOut23;
    return -1;
}

// A child whose record is lit shows only while its light is on, and not in a fully burned house.
// Other children need a burned picture there, so the fallback of ChildPicture is not drawn. A
// missing record ends at the first test, which makes the later uses of pRecord valid.
bool CHouse::ChildShown(const SHouseChildEntry& e) const {
    const CObjectType* t = e.pRecord ? e.pRecord->m_pType : nullptr;
    if (!e.bVisible || !NormalOf(t))
        return false;
    const bool full = ShowsFullburned();
    if (e.pRecord->m_bLit && (!e.bLit || full))
        return false;
    return !full || t->m_apPictures[kPicFullburned];
}

// Children hang on frame 0 of the side's standard picture, whatever state is shown, so they keep
// their place when the house burns. Origin (500, 300), height 20 and offset (5, -40) give (505,
// 240).
void CHouse::ChildOrigin(float& x, float& y) const {
    x = m_fDrawX;
    y = m_fDrawY - static_cast<float>(m_iHeight);
    const CHouseType* type = GetHouseType();
    CBankSprite* standard = type ? type->m_apPictures[m_bInterior ? kInStandard : kOutStandard].get() : nullptr;
    if (const CBankFrame* f = standard ? standard->GetFrame(0) : nullptr) {
        x += static_cast<float>(f->iXOffset);
        y += static_cast<float>(f->iYOffset);
    }
}

void CHouse::Animate() {
    const uint32_t now = g_dwGameTime;
    bool changed = false;
    for (SHouseChildEntry& e : m_bInterior ? m_InsideChildren : m_OutsideChildren) {
        const CHouseChild* record = e.pRecord;
        if (!record || !record->m_pType || !e.bVisible)
            continue;
        CBankSprite* picture = ChildPicture(e);
        if (picture && FrameDue(picture, e.iFrame, e.iLastFrameTime, now)) {
            // The time is set to now, not moved on by one duration, so a late tick steps one frame
            // and does not catch up.
            e.iLastFrameTime = static_cast<int32_t>(now);
            // A child that plays once hides itself at its end; the visible test above then skips
            // it from the next tick on.
            if (StepFrame(e.iFrame, picture->GetFrameCount(), e.cPlayMode, e.bForward))
                e.bVisible = 0;
        }
        if (record->m_bLit) {
            bool lit = record->m_iLightMode == 0   ? NextWindowLightState(e.bLit != 0)
                       : record->m_iLightMode == 1 ? NextLampState(e.bLit != 0)
                                                   : false;
            changed = changed || lit != (e.bLit != 0);
            e.bLit = lit ? 1 : 0;
        }
    }
    const int32_t list = FlameList();
    const CHouseType* type = GetHouseType();
    if (list >= 0 && type) {
        const std::vector<CFlameRecord>& flames = type->m_aFlames[list];
        std::vector<SFlameTimer>& timers = m_aFlameTimers[list];
        for (size_t i = 0; i < flames.size() && i < timers.size(); ++i) {
            CBankSprite* picture = NormalOf(flames[i].m_pType);
            if (!picture)
                continue;
            SFlameTimer& t = timers[i];
            if (FrameDue(picture, t.iFrame, t.iLastFrameTime, now)) {
                t.iLastFrameTime = static_cast<int32_t>(now);
                t.iFrame = t.iFrame + 1 >= picture->GetFrameCount() ? 0 : t.iFrame + 1;
            }
            t.bLit = NextLampState(t.bLit != 0) ? 1 : 0;
            // The colour is made anew from the record's base, not from the last one, so flicker
            // cannot drift. An unlit flame keeps its old colour.
            if (t.bLit)
                t.dwLightColor = FlickerColor(flames[i].m_iLightColor, flames[i].m_iFlicker);
        }
    }
    if (changed)
        UpdateScreenRect();
}

// Answers whether this tick has nothing to do. A derived class gets false because its Update may
// do more than the one here.
bool CHouse::TickQuietly() {
    // A cold house without animated children: Update would only clear pushes it does
    // not have, and Animate has nothing to step.
    if (typeid(*this) != typeid(CHouse) || !QueueHoldsStill() || HasPushes() || m_iFireState != kFireNone)
        return false;
    const CHouseType* type = GetHouseType();
    const CMaterial* m = type ? type->m_pMaterial : nullptr;
    // While energy is left, positive heat needs the full update, and so does heat at the ignition
    // point even when that point is zero or below. With ignition at 0, heat 0 is enough.
    if (m_iEnergy != 0 && m && (m_iHeat > 0 || m_iHeat >= m->m_iIgnitionHeat))
        return false;
    for (const SHouseChildEntry& e : m_bInterior ? m_InsideChildren : m_OutsideChildren)
        if (e.pRecord && e.pRecord->m_pType && e.bVisible)
            return false;
    return true;
}

void CHouse::Draw() { Draw(0.0f, 0.0f, 1.0f, 0, false); }

void CHouse::Draw(float viewX, float viewY, float zoom, int32_t depth, bool skipEffects) {
    const int x = static_cast<int>(m_fDrawX - viewX),
              y = static_cast<int>(m_fDrawY - static_cast<float>(m_iHeight) - viewY);
    if (m_pPicture)
        m_pPicture->Draw(m_iFrame, x, y, 0.0f, zoom, depth);
    const CHouseType* type = GetHouseType();
    if (!type)
        return;
    float cx = 0, cy = 0;
    ChildOrigin(cx, cy);
    const bool inside = m_bInterior != 0;
    std::vector<SHouseChildEntry>& children = inside ? m_InsideChildren : m_OutsideChildren;
    for (size_t i = 0; i < children.size(); ++i) {
        SHouseChildEntry& e = children[i];
        const CObjectType* t = e.pRecord ? e.pRecord->m_pType : nullptr;
        if (!t || !e.bVisible)
            continue;
        const float px = cx + static_cast<float>(e.pRecord->m_sX), py = cy + static_cast<float>(e.pRecord->m_sY);
        if (t->IsParticleType()) {
            if (inside || skipEffects || ShowsFullburned() || g_Config.Details <= 3 || i >= m_Emitters.size() ||
                !m_Emitters[i])
                continue;
            // Animate does not touch emitters; they are placed, advanced and drawn here, so they
            // follow a house that moves.
            m_Emitters[i]->m_fX = px;
            m_Emitters[i]->m_fY = py;
            m_Emitters[i]->Update(zoom);
            m_Emitters[i]->Draw(viewX, viewY, zoom);
            continue;
        }
        if (!ChildShown(e))
            continue;
        if (skipEffects && (inside || e.pRecord->m_bLit))
            continue;
        if (CBankSprite* picture = ChildPicture(e))
            picture->Draw(e.iFrame, static_cast<int>(px - viewX), static_cast<int>(py - viewY), 0.0f, zoom, depth);
    }
    if (skipEffects)
        return;
    DrawSoot(viewX, viewY, zoom);
    const int32_t list = FlameList();
    if (list < 0 || !m_pPicture)
        return;
    const CBankFrame* first = m_pPicture->GetFrame(0);
    const std::vector<CFlameRecord>& flames = type->m_aFlames[list];
    for (size_t i = 0; i < flames.size() && i < m_aFlameTimers[list].size(); ++i) {
        const CFlameRecord& flame = flames[i];
        CBankSprite* picture = NormalOf(flame.m_pType);
        const CBankFrame* f0 = picture ? picture->GetFrame(0) : nullptr;
        const int32_t frame = m_aFlameTimers[list][i].iFrame;
        const CBankFrame* f = picture ? picture->GetFrame(frame) : nullptr;
        if (!f0 || !f || f0->iWidth <= 0 || f0->iHeight <= 0)
            continue;
        // The record gives the size for frame 0 and other frames scale with their own size: width
        // 40, frame 0 at 20 and this frame at 30 give 60. Multiplying first matters, as 30 / 20 in
        // integers is 1. The test above rules out division by zero.
        const int w = flame.m_iWidth * f->iWidth / f0->iWidth, h = flame.m_iHeight * f->iHeight / f0->iHeight;
        // Flames hang on the first frame of the picture shown now, unlike children, which use the
        // standard picture.
        const int fx = static_cast<int>(m_fDrawX) + (first ? first->iXOffset : 0) + flame.m_sX;
        const int fy = static_cast<int>(m_fDrawY) + (first ? first->iYOffset : 0) + flame.m_sY;
        picture->DrawStretched(
            frame, static_cast<int>((static_cast<float>(fx) - viewX) * zoom),
            static_cast<int>((static_cast<float>(fy) - static_cast<float>(m_iHeight) - viewY) * zoom),
            static_cast<int>(static_cast<float>(w) * zoom), static_cast<int>(static_cast<float>(h) * zoom), 0.0f, 1.0f);
    }
}

// Goes by the graphic state, not the fire state, and pairs the first half-burned state with the
// flames of a small fire and the second with those of the larger ones. Standard and fully burned
// states give -1.
int32_t CHouse::SootList() const {
    const CHouseType* type = GetHouseType();
    if (!type)
        return -1;
    const bool inside = m_bInterior != 0;
    // A half-burned state the type has no picture for shows its flames' soot instead.
    if (m_cGraphicState == (inside ? kInHalfburned1State : kOutHalfburned1State))
        return type->m_apPictures[inside ? kInHalfburned1 : kOutHalfburned1] ? -1 : inside ? kFlamesIn1 : kFlamesOut1;
    if (m_cGraphicState == (inside ? kInHalfburned2State : kOutHalfburned2State))
        return type->m_apPictures[inside ? kInHalfburned2 : kOutHalfburned2] ? -1 : inside ? kFlamesIn23 : kFlamesOut23;
    return -1;
}

void CHouse::DrawSoot(float viewX, float viewY, float zoom) const {
    const int32_t list = SootList();
    if (list < 0)
        return;
    for (const CFlameRecord& flame : GetHouseType()->m_aFlames[list])
        DrawSootStain(flame, m_fDrawX, m_fDrawY - static_cast<float>(m_iHeight), viewX, viewY, zoom, 0.0f);
}

void CHouse::DrawLit(int32_t lightX, int32_t lightY, int32_t radius, uint32_t argb) {
    if (!m_pPicture)
        return;
    const int x = static_cast<int>(m_fDrawX), y = static_cast<int>(m_fDrawY) - m_iHeight;
    const uint32_t lit = m_pPicture->DrawLit(m_iFrame, x, y, lightX, lightY, radius, argb);
    if (m_bInterior)
        return;
    float cx = 0, cy = 0;
    ChildOrigin(cx, cy);
    for (SHouseChildEntry& e : m_OutsideChildren) {
        if (!ChildShown(e) || e.pRecord->m_pType->IsParticleType())
            continue;
        CBankSprite* picture = ChildPicture(e);
        if (!picture)
            continue;
        // From detail 4 on, children without a light of their own are drawn lit; below that the
        // pictures are merely given a colour for a later Draw.
        if (g_Config.Details >= 4) {
            if (e.pRecord->m_bLit) {
                picture->SetColor(-1, 0xFFFFFFFFu);
            } else {
                // The picture belongs to the object type and may still carry a colour from another
                // child, so the house's own is set first.
                picture->SetColor(e.iFrame, m_dwColor);
                picture->DrawLit(e.iFrame, static_cast<int>(cx) + e.pRecord->m_sX,
                                 static_cast<int>(cy) + e.pRecord->m_sY, lightX, lightY, radius, argb);
            }
        } else {
            picture->SetColor(-1, e.pRecord->m_bLit ? 0xFFFFFFFFu : lit);
        }
    }
}

void CHouse::UpdateScreenRect() {
    CFloorPolygon& r = m_Footprint;
    // An inverted start lets the first part set all four edges. With no picture, child or flame
    // the rectangle stays inverted, left beyond right.
    r.m_iLeft = r.m_iTop = 999999;
    r.m_iRight = r.m_iBottom = -999999;
    const int x = static_cast<int>(m_fDrawX), y = static_cast<int>(m_fDrawY);
    WidenByFrame(r, m_pPicture, m_iFrame, x, y);
    float cx = 0, cy = 0;
    ChildOrigin(cx, cy);
    // ChildOrigin has already taken off the height, which the end takes off everything; adding it
    // back avoids doing so twice. With y 300 and height 20, 280 goes back to 300 and ends at 280.
    cy += static_cast<float>(m_iHeight);
    for (SHouseChildEntry& e : m_bInterior ? m_InsideChildren : m_OutsideChildren) {
        // Goes by bVisible and not ChildShown, so a child whose light is off still counts and the
        // rectangle does not depend on lights.
        if (!e.bVisible || !e.pRecord || !e.pRecord->m_pType || e.pRecord->m_pType->IsParticleType())
            continue;
        WidenByFrame(r, ChildPicture(e), e.iFrame, static_cast<int>(cx) + e.pRecord->m_sX,
                     static_cast<int>(cy) + e.pRecord->m_sY);
    }
    const int32_t list = FlameList();
    const CHouseType* type = GetHouseType();
    if (list >= 0 && type && m_pPicture) {
        const CBankFrame* first = m_pPicture->GetFrame(0);
        for (const CFlameRecord& flame : type->m_aFlames[list]) {
            const int fx = x + (first ? first->iXOffset : 0) + flame.m_sX;
            const int fy = y + (first ? first->iYOffset : 0) + flame.m_sY;
            WidenRect(r, fx, fy, fx + flame.m_iWidth, fy + flame.m_iHeight);
        }
    }
    r.m_iTop -= m_iHeight;
    r.m_iBottom -= m_iHeight;
}

void CHouse::SetColor(uint32_t argb) {
    m_dwColor = argb;
    if (m_pPicture)
        m_pPicture->SetColor(m_iFrame, argb);
    // Children with a light are skipped so that the house's shade does not colour them; inside
    // children are left alone.
    for (SHouseChildEntry& e : m_OutsideChildren) {
        if (!e.pRecord || e.pRecord->m_bLit)
            continue;
        if (CBankSprite* picture = ChildPicture(e))
            picture->SetColor(e.iFrame, argb);
    }
}
