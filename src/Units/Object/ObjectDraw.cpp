// CObject: animation of frames, children and flames; drawing and the screen rectangle.
#include "Base/BankMgr.h"
#include "Base/BankSprite.h"
#include "Base/Config.h"
#include "Base/DayTime.h"
#include "Base/Direct3d.h"
#include "Base/Helper.h"
#include "Shell/Shell.h"
#include "Units/Fire.h"
#include "Units/Frames.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectQuiet.h"
#include "Units/Object/ObjectType.h"
#include "Units/Soot.h"
#include "World/Environment/Environment.h"

#include <algorithm>
#include <typeinfo>

namespace {

// The stretched size of a flame's frame.
bool FlameSize(const CFlameRecord& flame, int32_t frame, int& w, int& h) {
    // Both sizes are measured against frame 0, so frame 0 must exist with a positive width and
    // height, or the divisions below would fail. A false return leaves w and h untouched.
    CBankSprite* picture = NormalOf(flame.m_pType);
    const CBankFrame* f0 = picture ? picture->GetFrame(0) : nullptr;
    const CBankFrame* f = picture ? picture->GetFrame(frame) : nullptr;
    if (!f0 || !f || f0->iWidth <= 0 || f0->iHeight <= 0)
        return false;
    // The record's size applies to frame 0 and the other frames grow or shrink with it: a record
    // width of 40 with a 20 pixel frame 0 makes a 30 pixel frame 60 wide.
    w = flame.m_iWidth * f->iWidth / f0->iWidth;
    h = flame.m_iHeight * f->iHeight / f0->iHeight;
    return true;
}

} // namespace

// An empty list falls back to the other size, so a type with only small fires still shows them
// when a big one is asked for. The result is null only without a type, and it may point to an
// empty list. It points into the type, which must outlive its use.
const std::vector<CFlameRecord>* CObject::FlameList(bool big) const {
    const CObjectType* type = GetObjectType();
    if (!type)
        return nullptr;
    const std::vector<CFlameRecord>& first = big ? type->m_BigFires : type->m_SmallFires;
    const std::vector<CFlameRecord>& other = big ? type->m_SmallFires : type->m_BigFires;
    return first.empty() ? &other : &first;
}

// Separate flames stand in for a missing picture: a type that has its own picture for the burning
// state gets null here, and so does an object in any other state.
const std::vector<CFlameRecord>* CObject::ShownFlames() const {
    if (m_cGraphicState == kObjSmallFire && !Picture(kPicSmallFire))
        return FlameList(false);
    if (m_cGraphicState == kObjFire && !Picture(kPicFire))
        return FlameList(true);
    return nullptr;
}

void CObject::Animate() {
    const uint32_t now = g_dwGameTime;
    // An object with its own emitter has nothing else stepped here: its frames, children and
    // flames are skipped. Its bounds move with the particles, so the rectangle is taken anew after
    // each step.
    if (m_pEmitter) {
        m_pEmitter->Update(1.0f);
        UpdateScreenRect();
        return;
    }
    if (m_pPicture && FrameDue(m_pPicture, m_iFrame, static_cast<int32_t>(m_dwFrameTime), now)) {
        m_dwFrameTime = now;
        // StepFrame may change the mode, so it works on a byte copy that is written back only when
        // the object stays.
        uint8_t mode = static_cast<uint8_t>(m_iPlayMode);
        if (StepFrame(m_iFrame, m_pPicture->GetFrameCount(), mode, m_bForward)) {
            // The world removes the object once this call has returned.
            if (CEnvironment* world = GetCurrentWorld())
                world->DeleteObject(m_ppHandle);
            // Nothing after this may touch the object's children or flames, as its removal has
            // been requested.
            return;
        }
        m_iPlayMode = mode;
    }
    // Set when a child's light switches, because a lit child can widen the screen rectangle by its
    // light quad.
    bool changed = false;
    for (SObjectChildEntry& e : m_Children) {
        const CObjectChild* record = e.pRecord;
        if (!record || record->m_iGroup != 0 || !record->m_pType || !e.bVisible)
            continue;
        if (e.pEmitter) {
            e.pEmitter->Update(1.0f);
        } else if (CBankSprite* picture = NormalOf(record->m_pType)) {
            // Each child keeps its own frame and time, so children run independently of the
            // parent's picture. A child whose one-way run has ended is hidden, not erased, and the
            // loop skips it from the next tick on.
            if (FrameDue(picture, e.iFrame, e.iLastFrameTime, now)) {
                e.iLastFrameTime = static_cast<int32_t>(now);
                if (StepFrame(e.iFrame, picture->GetFrameCount(), e.cPlayMode, e.bForward))
                    e.bVisible = 0;
            }
        }
        if (record->m_bLit) {
            // Mode 0 follows the window rule and mode 1 the lamp rule, both working from the
            // present state. With another mode the light goes out.
            bool lit = record->m_iLightMode == 0   ? NextWindowLightState(e.bLit != 0)
                       : record->m_iLightMode == 1 ? NextLampState(e.bLit != 0)
                                                   : false;
            changed = changed || lit != (e.bLit != 0);
            e.bLit = lit ? 1 : 0;
        }
    }
    if (changed)
        UpdateScreenRect();
    if (const std::vector<CFlameRecord>* flames = ShownFlames()) {
        // The timers are paired with the flames by index and serve both the small and the big
        // list, so the loop stops at the shorter of the two.
        for (size_t i = 0; i < flames->size() && i < m_FireTimers.size(); ++i) {
            const CFlameRecord& flame = (*flames)[i];
            CBankSprite* picture = NormalOf(flame.m_pType);
            if (!picture)
                continue;
            SFireTimer& t = m_FireTimers[i];
            if (FrameDue(picture, t.iFrame, t.iLastFrameTime, now)) {
                t.iLastFrameTime = static_cast<int32_t>(now);
                // Flames run in a circle whatever their play mode: with 8 frames, frame 7 is
                // followed by 0.
                t.iFrame = t.iFrame + 1 >= picture->GetFrameCount() ? 0 : t.iFrame + 1;
            }
            t.bLit = NextLampState(t.bLit != 0) ? 1 : 0;
            // A new flicker colour is drawn only while the flame is lit; an unlit one keeps its
            // last colour.
            if (t.bLit)
                t.dwLightColor = FlickerColor(flame.m_iLightColor, flame.m_iFlicker);
        }
    }
}

bool CObject::TickQuietly() {
    // Most placed things stand cold and still: the world asks this first and runs
    // Update, the queue and Animate only for the rest. A class of its own with its own
    // steps ticks in full.
    return typeid(*this) == typeid(CObject) && QuietTick();
}

void CObject::Draw() { Draw(0.0f, 0.0f, 1.0f, 0, false); }

void CObject::Draw(float viewX, float viewY, float zoom, int32_t depth, bool skipEffects) {
    if (m_pEmitter)
        return;
    // Height lifts the picture up the screen, where y grows downwards: draw y 300, height 40 and
    // view y 100 give 160.
    const int x = static_cast<int>(m_fDrawX - viewX),
              y = static_cast<int>(m_fDrawY - static_cast<float>(m_iHeight) - viewY);
    if (m_pPicture) {
        // A fire source's picture counts as an effect, so skipEffects leaves it out altogether.
        // Its colour is reset to full white before drawing.
        if (m_bFireSource) {
            if (!skipEffects) {
                m_pPicture->SetColor(m_iFrame, 0xFFFFFFFFu);
                m_pPicture->Draw(m_iFrame, x, y, 0.7f, zoom, depth);
            }
        } else {
            // The flag byte holds the opacity in percent and is scaled to 0..255: 100 gives 255
            // and 50 gives 127.
            if (!m_bFlag)
                m_pPicture->SetAlpha(m_iFrame, static_cast<uint8_t>(m_abFlags[7] * 255 / 100));
            m_pPicture->Draw(m_iFrame, x, y, 0.1f, zoom, depth);
        }
    }
    if (skipEffects)
        return;
    DrawChildren(viewX, viewY, zoom, depth);
    DrawSoot(viewX, viewY, zoom);
    // Stains are drawn before the flames that stand on them. Without fire timers neither appears.
    if (const std::vector<CFlameRecord>* flames = ShownFlames())
        if (!m_FireTimers.empty()) {
            DrawSootOf(*flames, viewX, viewY, zoom);
            DrawFlames(viewX, viewY, zoom, *flames);
        }
}

void CObject::DrawChildren(float viewX, float viewY, float zoom, int32_t depth) {
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    if (device) {
        // The alpha test is opened for the whole loop so that faint pixels of glows are not cut
        // away. Skipped children therefore use continue: a return inside the loop would miss the
        // closing block that sets the test again.
        device->SetRenderState(Platform::RenderState::AlphaFunc, static_cast<uint32_t>(Platform::CompareFunc::Always));
        device->SetRenderState(Platform::RenderState::AlphaRef, 0);
    }
    const bool burning = m_cGraphicState == kObjSmallFire || m_cGraphicState == kObjFire;
    for (SObjectChildEntry& e : m_Children) {
        const CObjectChild* record = e.pRecord;
        if (!record || record->m_iGroup != 0 || !record->m_pType || !e.bVisible)
            continue;
        // A visibility table shorter than the parent's frames shows the child past its end.
        if (m_iFrame >= 0 && static_cast<size_t>(m_iFrame) < record->m_Visibility.size() &&
            record->m_Visibility[static_cast<size_t>(m_iFrame)] == 0)
            continue;
        // This is a world position. The emitter takes it as it is and is given the view
        // separately, while the sprite below has the view subtracted first.
        const float px = m_fDrawX + record->m_sX, py = m_fDrawY - static_cast<float>(m_iHeight) + record->m_sY;
        if (e.pEmitter) {
            e.pEmitter->m_fX = px;
            e.pEmitter->m_fY = py;
            e.pEmitter->Draw(viewX, viewY, zoom);
            continue;
        }
        // A light that is off is not drawn at all, rather than drawn dark.
        if (record->m_bLit && !e.bLit)
            continue;
        CBankSprite* picture = NormalOf(record->m_pType);
        if (!picture)
            continue;
        bool additive = false;
        if (record->m_bLit && record->m_bGlow) {
            // The glow weakens as the alpha of the night shade rises: a shade alpha of 55 leaves
            // 200, and 255 leaves nothing. The record supplies only the colour, so 0x00FFC080 with
            // 200 becomes 0xC8FFC080.
            uint32_t alpha = m_bFlag ? 0 : 255 - (GetNightShade() >> 24);
            picture->SetColor(-1, (record->m_iLightColor & 0x00FFFFFFu) | (alpha << 24));
            // Tying this to the device lets the two blend changes below use it without another
            // null test.
            additive = device != nullptr;
        } else if (record->m_bLit || burning) {
            picture->SetColor(-1, 0xFFFFFFFFu);
        } else if (g_Config.Details < 4) {
            // Below detail 4, DrawLit does not light the children one by one, so they borrow the
            // first colour of the parent's current frame. From detail 4 on they keep the colours
            // DrawLit gave them.
            const CBankFrame* f = m_pPicture ? m_pPicture->GetFrame(m_iFrame) : nullptr;
            if (f && f->pFirst)
                picture->SetColor(-1, f->pFirst->aColors[0]);
        }
        if (additive)
            device->SetRenderState(Platform::RenderState::DestBlend, static_cast<uint32_t>(Platform::BlendFactor::One));
        picture->Draw(e.iFrame, static_cast<int>(px - viewX), static_cast<int>(py - viewY), 0.1f, zoom, depth);
        // The usual blending is put back at once, or the next child would be added to the
        // background as well.
        if (additive)
            device->SetRenderState(Platform::RenderState::DestBlend,
                                   static_cast<uint32_t>(Platform::BlendFactor::InvSrcAlpha));
    }
    if (device) {
        device->SetRenderState(Platform::RenderState::AlphaFunc,
                               static_cast<uint32_t>(Platform::CompareFunc::NotEqual));
        device->SetRenderState(Platform::RenderState::AlphaRef, 136);
    }
}

void CObject::DrawSoot(float viewX, float viewY, float zoom) {
    // A burnt state the type has no picture for shows the soot of its big fire.
    const bool halfburned = m_cGraphicState == kObjHalfburned && !Picture(kPicHalfburned);
    // A fully burnt object whose type has only the half-burnt picture gets no stains either; both
    // pictures must be missing.
    const bool fullburned = m_cGraphicState == kObjFullburned && !Picture(kPicFullburned) && !Picture(kPicHalfburned);
    if (halfburned || fullburned)
        if (const std::vector<CFlameRecord>* list = FlameList(true))
            DrawSootOf(*list, viewX, viewY, zoom);
}

void CObject::DrawSootOf(const std::vector<CFlameRecord>& list, float viewX, float viewY, float zoom) const {
    for (const CFlameRecord& flame : list)
        DrawSootStain(flame, m_fDrawX, m_fDrawY - static_cast<float>(m_iHeight), viewX, viewY, zoom, 0.1f);
}

void CObject::DrawFlames(float viewX, float viewY, float zoom, const std::vector<CFlameRecord>& list) {
    for (size_t i = 0; i < list.size() && i < m_FireTimers.size(); ++i) {
        const CFlameRecord& flame = list[i];
        const int32_t frame = m_FireTimers[i].iFrame;
        int w = 0, h = 0;
        // Success here also proves that the flame has a picture, which the call below relies on.
        if (!FlameSize(flame, frame, w, h))
            continue;
        const float fx = m_fDrawX + flame.m_sX - viewX,
                    fy = m_fDrawY - static_cast<float>(m_iHeight) + flame.m_sY - viewY;
        // Position and size are scaled here, as DrawStretched gets final screen values: an offset
        // of 100 at zoom 0.5 lands at 50.
        NormalOf(flame.m_pType)
            ->DrawStretched(frame, static_cast<int>(fx * zoom), static_cast<int>(fy * zoom),
                            static_cast<int>(static_cast<float>(w) * zoom),
                            static_cast<int>(static_cast<float>(h) * zoom), 0.55f, 1.0f);
    }
}

// Unlike Draw, this works in world coordinates with no view offset, so the light's position must
// be given in the same system.
void CObject::DrawLit(int32_t lightX, int32_t lightY, int32_t radius, uint32_t argb) {
    if (!m_pPicture)
        return;
    const int x = static_cast<int>(m_fDrawX), y = static_cast<int>(m_fDrawY) - m_iHeight;
    m_pPicture->DrawLit(m_iFrame, x, y, lightX, lightY, radius, argb);
    // At lower detail only the parent is lit, and DrawChildren copies its colour to the children.
    if (g_Config.Details < 4)
        return;
    for (SObjectChildEntry& e : m_Children) {
        const CObjectChild* record = e.pRecord;
        CBankSprite* picture =
            record && record->m_pType && !record->m_pType->IsParticleType() ? NormalOf(record->m_pType) : nullptr;
        if (!e.bVisible || !picture)
            continue;
        // Children that are lights themselves are not shaded by other lights. A lit one is set to
        // full white, and an unlit one is left alone because DrawChildren skips it.
        if (record->m_bLit) {
            if (e.bLit)
                picture->SetColor(-1, 0xFFFFFFFFu);
        } else {
            picture->DrawLit(e.iFrame, x + record->m_sX, y + record->m_sY, lightX, lightY, radius, argb);
        }
    }
}

void CObject::UpdateScreenRect() {
    CFloorPolygon& r = m_Footprint;
    if (m_pEmitter) {
        // An emitter without particles has the empty bounds of +-1e30.
        r.m_iLeft = TruncToInt(m_pEmitter->m_fMinX);
        r.m_iTop = TruncToInt(m_pEmitter->m_fMinY);
        r.m_iRight = TruncToInt(m_pEmitter->m_fMaxX);
        r.m_iBottom = TruncToInt(m_pEmitter->m_fMaxY);
        return;
    }
    // The rectangle starts inside out, so the first part that widens it sets all four edges. If
    // nothing is shown it stays inside out, with left greater than right.
    r.m_iLeft = r.m_iTop = 999999;
    r.m_iRight = r.m_iBottom = -999999;
    const int x = static_cast<int>(m_fDrawX), y = static_cast<int>(m_fDrawY);
    WidenByFrame(r, m_pPicture, m_iFrame, x, y);
    for (const SObjectChildEntry& e : m_Children) {
        const CObjectChild* record = e.pRecord;
        if (!e.bVisible || !record || !record->m_pType || record->m_pType->IsParticleType())
            continue;
        WidenByFrame(r, NormalOf(record->m_pType), e.iFrame, x + record->m_sX, y + record->m_sY);
        // The light quad is measured from the object's position, not from its drawing corner as
        // the pictures are.
        if (record->m_bLit && e.bLit && record->m_bLightFlag)
            for (const SPoint32& p : record->m_LightQuad)
                WidenRect(r, static_cast<int>(m_fPosX) + p.x, static_cast<int>(m_fPosY) + p.y,
                          static_cast<int>(m_fPosX) + p.x, static_cast<int>(m_fPosY) + p.y);
    }
    if (const std::vector<CFlameRecord>* flames = ShownFlames()) {
        for (size_t i = 0; i < flames->size(); ++i) {
            const CFlameRecord& flame = (*flames)[i];
            int w = 0, h = 0;
            // A flame beyond the timers is measured by its frame 0.
            if (!FlameSize(flame, i < m_FireTimers.size() ? m_FireTimers[i].iFrame : 0, w, h))
                continue;
            WidenRect(r, x + flame.m_sX, y + flame.m_sY, x + flame.m_sX + w, y + flame.m_sY + h);
        }
    }
    // The parts above were all measured without the height, so it is taken off once for the whole
    // rectangle. The emitter branch returns earlier and keeps its bounds as they are.
    r.m_iTop -= m_iHeight;
    r.m_iBottom -= m_iHeight;
}
