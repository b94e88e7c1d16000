// CCar: animation, lights, drawing, the selection marker and the screen rectangle.
#include "Units/Car/Car.h"
#include "Units/Frames.h"

#include <algorithm>

#include "Base/BankSprite.h"
#include "Base/Config.h"
#include "Base/DayTime.h"
#include "Base/Direct3d.h"
#include "Base/Draw2D.h"
#include "Mission/BaseMission.h"
#include "Shell/Shell.h"
#include "Units/Car/CarType.h"
#include "Units/Object/ObjectType.h"
#include "Units/WaterStream.h"

namespace {
constexpr float kSpriteDepth = 0.55f;
constexpr int32_t kF304 = 32;
constexpr int32_t kTickMs = 50;

// Null when the animation has no graphic for the direction, so callers test the result instead of
// the index.
CBankSprite* GraphicOf(const CAnimation* animation, int32_t direction) {
    return HasGraphic(animation, direction) ? (*animation)[static_cast<size_t>(direction)] : nullptr;
}

void SetBlend(Platform::BlendFactor src, Platform::BlendFactor dest) {
    if (Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice) {
        dev->SetRenderState(Platform::RenderState::SrcBlend, static_cast<uint32_t>(src));
        dev->SetRenderState(Platform::RenderState::DestBlend, static_cast<uint32_t>(dest));
    }
}

} // namespace

// An energy of 1000000 gives 60 and 500000 gives 30; fractions are cut off. The energy is not
// clamped, so a value above 1000000 can give a bar wider than its background.
int32_t CarHealthBarWidth(int32_t energy) { return static_cast<int32_t>(static_cast<double>(energy) * 0.000001 * 60); }

// With 4 frames, mode 1 goes from 3 to 0 and mode 4 from 0 to 3, while mode 3 stays at 3 and mode
// 5 at 0. Getting the same frame back tells Animate that nothing moved.
int32_t NextAnimationFrame(int32_t playMode, int32_t frame, int32_t count) {
    if (count <= 0)
        return frame;
    switch (playMode) {
    case 1:
        return frame + 1 >= count ? 0 : frame + 1;
    case 3:
        return frame + 1 >= count ? frame : frame + 1;
    case 4:
        return frame <= 0 ? count - 1 : frame - 1;
    case 5:
        return frame <= 0 ? frame : frame - 1;
    default:
        return frame;
    }
}

// Advances the body by at most one frame per call, then works out the state of each light that
// Draw and UpdateScreenRect read.
void CCar::Animate() {
    if (CBankSprite* graphic = GraphicOf(m_pActAnim, m_cActDir)) {
        const CBankFrame* frame = graphic->GetFrame(m_iFrame);
        const uint32_t duration = frame ? static_cast<uint32_t>(frame->iValue) : 0;
        // The comparison is strict: a frame shown since 1000 with a duration of 100 changes at
        // 1101 at the earliest. A missing frame counts as duration 0.
        if (m_dwFrameTime + duration < g_dwGameTime) {
            int32_t next = NextAnimationFrame(m_iPlayMode, m_iFrame, graphic->GetFrameCount());
            if (next != m_iFrame) {
                m_iFrame = next;
                m_dwFrameTime = g_dwGameTime;
            }
        }
    }

    // A car without lights asks nothing of its crew, unless the seats are missing, which
    // the crew question reports.
    if (g_pCurrentMission && (!m_pLights.empty() || !SeatsMade())) {
        const int32_t t = g_pCurrentMission->m_iTicks;
        // Wrecks and inactive cars are dark, and so is a civilian car with nobody in it. Player
        // units and traffic are not asked for a crew.
        const bool dark = m_iMode == 0 || m_iMode == 3 || (m_iMode == 1 && IsCarEmpty());
        for (size_t i = 0; i < m_pLights.size(); ++i) {
            CCarLightState& light = m_pLights[i];
            if (dark) {
                light.bDayState = 0;
                light.bOn = 0;
                continue;
            }
            const CCarTypeLight* record = light.pRecord;
            if (!record || !record->bEnabled)
                continue;
            // For this light bDayState is the switch itself, so it has to be skipped before the
            // lamp state below overwrites it.
            if (i == 1 && GetTypeNumber() == kF304) {
                light.bOn = light.bDayState; // the searchlight, switched by its actions
                continue;
            }
            light.bDayState = NextLampState(light.bDayState != 0) ? 1 : 0;
            // Depends on the body direction, so it is renewed here; Draw uses it to put the halo
            // behind or over the body.
            light.bInFront = record->bFront[m_cActDir & 15] ? 1 : 0;
            // Night-only lights follow the lamp state; the others are lit by day too.
            const uint8_t lit = record->bNightOnly ? light.bDayState : 1;
            if (record->iBlinkRate < 1) {
                light.bOn = lit;
                continue;
            }
            // The quotient is compared with mission ticks. A rate of 5 gives a period of 10: with
            // the timer at 100 the light is off for ticks 100 to 109, on at 110, and off again
            // from 111 because the timer then stands at 110. A rate below 1 was handled above, so
            // there is no division by zero.
            const int32_t period = kTickMs / record->iBlinkRate;
            const int32_t d = t - light.iTimer;
            if (d < period) {
                light.bOn = 0;
                // UpdateScreenRect reads this flag, so a ground light in its off phase does not
                // widen the rectangle.
                light.bDayState = 0;
            } else {
                light.iTimer = t + (d - period);
                light.bOn = lit;
            }
        }
    }

    // The jet has its own rectangle, which is part of the car's, so the car's is rebuilt on each
    // call while there is a jet.
    if (m_pWaterJet)
        UpdateScreenRect();
}

// Paints from back to front: rear halos, marker, body, cannon, front halos, water. Halos, body and
// cannon are given the same depth, so keep the order of the calls. Subtracting m_iHeight from y
// lifts the car on the screen.
void CCar::Draw(float cx, float cy, float zoom, int32_t colorArg, bool markers) {
    const CCarType* type = GetCarType();
    const float ox = m_fDrawX, oy = m_fDrawY, h = static_cast<float>(m_iHeight);
    CObjectType* haloType = GetHaloType();
    CBankSprite* halo = haloType ? haloType->m_apPictures[0].get() : nullptr;
    // Called once for the lights behind the body and once for those in front. The halo graphic is
    // shared by all cars, so its colour is set anew before each use.
    auto drawHalos = [&](bool front) {
        if (!halo)
            return;
        for (const CCarLightState& light : m_pLights) {
            if (!light.bOn || !light.pRecord || (light.bInFront != 0) != front)
                continue;
            const CCarTypeLight& record = *light.pRecord;
            SetBlend(Platform::BlendFactor::SrcAlpha, Platform::BlendFactor::One);
            // Blinking lights are drawn at full strength. A steady one loses the alpha of the
            // night shade: a top byte of 96 leaves 255 - 96 = 159.
            const uint32_t alpha = record.iBlinkRate != 0 ? 255u : 255u - (GetNightShade() >> 24);
            halo->SetColor(-1, (static_cast<uint32_t>(record.iColor) & 0xFFFFFFu) | (alpha << 24));
            const CBankFrame* f = halo->GetFrame(0);
            const int32_t w = f ? f->iWidth : 0, hh = f ? f->iHeight : 0;
            const SPoint32& pos = record.Pos[m_cActDir & 15];
            // Half the frame size is taken off so that the light's position is the centre of the
            // halo.
            halo->Draw(0, TruncToInt(static_cast<float>(pos.x) + ox - cx - static_cast<float>(w / 2)),
                       TruncToInt(oy - h - cy + static_cast<float>(pos.y) - static_cast<float>(hh / 2)), kSpriteDepth,
                       zoom, colorArg);
            // The body and the cannon need ordinary alpha blending; left additive, they would be
            // drawn as glowing shapes.
            SetBlend(Platform::BlendFactor::SrcAlpha, Platform::BlendFactor::InvSrcAlpha);
        }
    };

    drawHalos(false);
    if (markers)
        DrawSelectionMarker(cx, cy, zoom);
    CBankSprite* body = GraphicOf(m_pActAnim, m_cActDir);
    if (body)
        body->Draw(m_iFrame, TruncToInt(ox - cx), TruncToInt(oy - h - cy), kSpriteDepth, zoom, colorArg);
    if (type && type->m_pCannon && type->m_pCannon->pGraphic) {
        CBankSprite* cannon = type->m_pCannon->pGraphic.get();
        int32_t mx = 0, my = 0;
        GetCannonOffset(&mx, &my);
        // The cannon graphic belongs to the type, so its colour may come from another car and is
        // taken again from this car's body before drawing. At detail 4 and above DrawLit handles
        // the cannon instead.
        if (g_Config.Details < 4 && body) {
            // Shaded like the body.
            const CBankFrame* f = body->GetFrame(m_iFrame);
            if (f && f->pFirst)
                cannon->SetColor(-1, f->pFirst->aColors[0]);
        }
        cannon->Draw(m_iTurretDir, TruncToInt(ox - cx + static_cast<float>(mx)),
                     TruncToInt(oy - h - cy + static_cast<float>(my)), kSpriteDepth, zoom, colorArg);
    }
    drawHalos(true);
    if (m_pWaterJet)
        m_pWaterJet->Draw(cx, cy, zoom);
}

void CCar::DrawLit(int32_t x, int32_t y, int32_t lightX, int32_t lightY, int32_t radius, uint32_t argb) {
    if (CBankSprite* body = GraphicOf(m_pActAnim, m_cActDir))
        body->DrawLit(m_iFrame, x, y, lightX, lightY, radius, argb);
    const CCarType* type = GetCarType();
    // The counterpart of the test in Draw: below detail 4 the cannon copies the body's colour and
    // needs no lighting of its own.
    if (type && type->m_pCannon && type->m_pCannon->pGraphic && g_Config.Details > 3) {
        const SPoint16& mount = type->m_pCannon->Mount[m_iTurretDir & 15];
        type->m_pCannon->pGraphic->DrawLit(m_iTurretDir, x + mount.x, y + mount.y, lightX, lightY, radius, argb);
    }
}

// Draws a fading triangle at each corner of the type's selection frame, then the health bar. A
// candidate value of 1 shows the corners even on an unselected car, 2 hides everything, and 0
// follows m_bSelected.
void CCar::DrawSelectionMarker(float cx, float cy, float zoom) {
    const bool candidate = m_iSelectCandidate == 1;
    if (!candidate && !(m_bSelected && m_iSelectCandidate != 2))
        return;
    const CMovedObjectType* type = GetMovedType();
    Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    if (!type || !dev)
        return;
    const int32_t d = m_cActDir & 15;
    const SDirectionRow& along = g_DirectionTable[d];
    // Four directions back is a quarter turn; WrapDirection keeps the index in the table, so d = 2
    // gives -2 and then 14.
    const SDirectionRow& across = g_DirectionTable[WrapDirection(static_cast<int8_t>(d - 4))];
    const SPointF u{12.0f * along.fDirX, 12.0f * along.fDirY}, v{12.0f * across.fDirX, 12.0f * across.fDirY};
    const CFloorPolygon& box = type->m_aSelFrame[d];
    // A type without four frame corners gets no triangles, but its health bar is still drawn
    // below.
    if (box.m_iCount >= 4) {
        SPointF p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = {static_cast<float>(box.m_pVertices[i].x) + m_fPosX - cx,
                    static_cast<float>(box.m_pVertices[i].y) + m_fPosY - cy};
        // Outer point, corner, second outer point for each corner.
        const SPointF tri[4][3] = {
            {{p[0].x - u.x, p[0].y - u.y}, p[0], {p[0].x + v.x, p[0].y + v.y}},
            {{p[1].x + u.x, p[1].y + u.y}, p[1], {p[1].x + v.x, p[1].y + v.y}},
            {{p[2].x + u.x, p[2].y + u.y}, p[2], {p[2].x - v.x, p[2].y - v.y}},
            {{p[3].x - u.x, p[3].y - u.y}, p[3], {p[3].x - v.x, p[3].y - v.y}},
        };
        SScreenVertex vertices[12];
        for (int t = 0; t < 4; ++t)
            for (int k = 0; k < 3; ++k) {
                // The cast cuts the zoomed position to a whole pixel: 100.5 at zoom 1.5 is 150.75
                // and becomes 150.
                const float x = static_cast<float>(static_cast<int16_t>(tri[t][k].x * zoom));
                const float y = static_cast<float>(static_cast<int16_t>(tri[t][k].y * zoom));
                // Only the middle point, the corner itself, is opaque; the outer two have alpha 0,
                // so the green fades out along the edges.
                vertices[t * 3 + k] = SScreenVertex{x, y, 0.5f, 1.0f, k == 1 ? 0xFF00FF00u : 0x0000FF00u, 0, 0};
            }
        // The vertices carry plain colour, which a texture left over from a sprite would alter.
        ClearCurrentTexture();
        dev->SetVertexFormat(Platform::VertexFormat::Screen);
        dev->DrawPrimitiveUP(Platform::Primitive::TriangleList, 4, vertices, sizeof(SScreenVertex));
    }
    if (m_bSelected && m_iSelectCandidate == 0) {
        // The bar is 60 wide, centred on the car, and starts 26 above the lifted draw origin.
        // UpdateScreenRect reserves the same 26, so change both together.
        const float x0 = m_fPosX - cx - 30.0f, y0 = m_fDrawY - cy - static_cast<float>(m_iHeight) - 26.0f;
        auto s = [zoom](float value) { return TruncToInt(value * zoom); };
        ClearCurrentTexture();
        FillRect2D(0x80000000u, s(x0), s(y0), s(x0 + 60.0f), s(y0 + 6.0f), 0.6f);
        FillRect2D(0xFF00FF00u, s(x0), s(y0), s(x0 + static_cast<float>(CarHealthBarWidth(m_iEnergy))), s(y0 + 6.0f),
                   0.6f);
    }
}

// Collects the bounds of whatever the car may draw into the edges of m_Footprint, in world pixels.
void CCar::UpdateScreenRect() {
    CFloorPolygon& r = m_Footprint;
    // An inside-out rectangle, so that the first widening sets all four edges.
    r.m_iLeft = r.m_iTop = 99999999;
    r.m_iRight = r.m_iBottom = -99999999;
    const int32_t ox = TruncToInt(m_fDrawX), oy = TruncToInt(m_fDrawY);
    if (CBankSprite* graphic = GraphicOf(m_pActAnim, m_cActDir)) {
        // All frames are taken, not just the current one, so the rectangle holds while the
        // animation runs.
        for (int i = 0; i < graphic->GetFrameCount(); ++i) {
            WidenByFrame(r, graphic, i, ox, oy);
        }
    }
    const CCarType* type = GetCarType();
    if (type && type->m_pCannon) {
        int32_t mx = 0, my = 0;
        GetCannonOffset(&mx, &my);
        WidenRect(r, ox + mx, oy + my, ox + mx, oy + my);
    }
    for (const CCarLightState& light : m_pLights) {
        if (!light.bDayState || !light.pRecord || !light.pRecord->bGroundLight)
            continue;
        for (const SPoint32& p : light.pRecord->Quad[m_cActDir & 15]) {
            const int32_t x = TruncToInt(m_fPosX + static_cast<float>(p.x));
            const int32_t y = TruncToInt(m_fPosY + static_cast<float>(p.y));
            WidenRect(r, x, y, x, y);
        }
    }
    // Leaves room for the health bar above a low graphic.
    r.m_iTop = std::min(r.m_iTop, oy - 26);
    if (m_pWaterJet)
        WidenRect(r, m_pWaterJet->m_Rect[0], m_pWaterJet->m_Rect[1], m_pWaterJet->m_Rect[2], m_pWaterJet->m_Rect[3]);
    // The body was measured at its draw origin without the height, while Draw lifts it by
    // m_iHeight; the edges have to follow.
    r.m_iTop -= m_iHeight;
    r.m_iBottom -= m_iHeight;
}

// True when the band covers more than half of the current frame in width and also in height. The
// band's corners may come in any order.
bool CCar::IsInSelectionRect(int32_t left, int32_t top, int32_t right, int32_t bottom, float cx, float cy,
                             float zoom) const {
    CBankSprite* graphic = GraphicOf(m_pActAnim, m_cActDir);
    const CBankFrame* f = graphic ? graphic->GetFrame(m_iFrame) : nullptr;
    if (!f || zoom <= 0.0f)
        return false;
    const float fl = m_fDrawX + static_cast<float>(f->iXOffset), ft = m_fDrawY + static_cast<float>(f->iYOffset);
    const float fr = fl + static_cast<float>(f->iWidth), fb = ft + static_cast<float>(f->iHeight);
    // From screen to world: pixel 50 at zoom 2 with the camera at 100 is 50 / 2 + 100 = 125.
    const float sl = static_cast<float>(std::min(left, right)) / zoom + cx;
    const float sr = static_cast<float>(std::max(left, right)) / zoom + cx;
    const float st = static_cast<float>(std::min(top, bottom)) / zoom + cy;
    const float sb = static_cast<float>(std::max(top, bottom)) / zoom + cy;
    // Negative when the two lie apart, which can never pass the test below. A frame 41 wide needs
    // an overlap above 20.
    const float w = std::min(fr, sr) - std::max(fl, sl), h = std::min(fb, sb) - std::max(ft, st);
    return w > static_cast<float>(f->iWidth / 2) && h > static_cast<float>(f->iHeight / 2);
}

// The graphics belong to the type and are shared by its cars; m_dwColor keeps this car's own
// value.
void CCar::SetColor(uint32_t argb) {
    m_dwColor = argb;
    if (CBankSprite* graphic = GraphicOf(m_pActAnim, m_cActDir))
        graphic->SetColor(m_iFrame, argb);
    const CCarType* type = GetCarType();
    if (type && type->m_pCannon && type->m_pCannon->pGraphic)
        type->m_pCannon->pGraphic->SetColor(-1, argb);
}
