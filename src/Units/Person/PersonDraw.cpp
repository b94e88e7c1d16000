// CPerson: the hose texture, blood puddles, drawing, the screen rectangle and animation.
#include "Units/Person/Person.h"

#include "Base/BankSprite.h"
#include "Base/Direct3d.h"
#include "Base/Draw2D.h"
#include "Base/Log.h"
#include "Base/MPGManager.h"
#include "Base/Picture.h"
#include "Cursors/Cursors.h"
#include "Platform/Random.h"
#include "Shell/Shell.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/PersonServices.h"
#include "Units/Person/PersonType.h"
#include "Units/WaterStream.h"
#include "World/Environment/Environment.h"

#include <algorithm>
#include <cmath>

namespace {

// The stored direction becomes an unsigned index, so HasGraphic is asked first. A null result
// means there is nothing to draw, and callers must test for it.
CBankSprite* CurrentGraphic(const CPerson& p) {
    return HasGraphic(p.m_pActAnim, p.m_cActDir) ? (*p.m_pActAnim)[static_cast<size_t>(p.m_cActDir)] : nullptr;
}

// DrawStatusIcons and UpdateScreenRect both pick the icon here, so the rectangle is measured with
// the picture that is drawn. Kind 0 and unknown kinds give null.
CMPGItem* ContaminationIcon(int32_t kind) {
    switch (kind) {
    case 1:
        return g_pContRadio;
    case 2:
        return g_pContBio;
    case 3:
        return g_pContChem;
    default:
        return nullptr;
    }
}

} // namespace

// Fills the static texture that DrawAt uses for the hose of every firefighter. When a step fails,
// s_pHoseTexture stays as it was, and DrawAt draws no hose while it is null.
void MakeHoseTexture() {
    if (!g_Direct3d.m_pDevice)
        return;
    int w = 0, h = 0, bits = 0;
    std::unique_ptr<uint32_t[]> picture = LoadTGA("misc/hose.tga", &w, &h, &bits);
    if (!picture)
        return;
    CTexture* texture = g_Direct3d.CreateTexture(w, h, Platform::PixelFormat::A4R4G4B4);
    if (!texture) {
        Log(1, "Error creating Texture %s\n", "misc/hose.tga");
        return;
    }
    Platform::LockedRect lock;
    if (!texture->Lock(lock)) {
        Log(1, "hosetex: Lock failed");
        // The texture has not been stored in s_pHoseTexture yet, so it has to be given back here.
        g_Direct3d.ReleaseTexture(texture);
        return;
    }
    for (int y = 0; y < h; ++y) {
        // The pitch is in bytes and may be larger than the width times two, so the row address is
        // computed on a byte pointer before the cast to 16-bit pixels.
        auto* row =
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lock.bits) + static_cast<ptrdiff_t>(y) * lock.pitch);
        for (int x = 0; x < w; ++x) {
            const uint32_t c = picture[static_cast<size_t>(y) * w + x];
            // Keeps the top four bits of each 8-bit channel and packs them as alpha, red, green,
            // blue. For example 0xFF8040C0 becomes 0xF84C.
            row[x] =
                static_cast<uint16_t>((c >> 16 & 0xf000) | (c >> 12 & 0x0f00) | (c >> 8 & 0x00f0) | (c >> 4 & 0x000f));
        }
    }
    texture->Unlock();
    CPerson::s_pHoseTexture = texture;
}

// Does nothing unless the person bleeds, the type has a blood object for the current facing and
// there is a current world. Nothing here prevents a second puddle, so callers must call it once
// per fall or death.
void CPerson::CreateBloodPuddle() {
    const CPersonType* type = GetPersonType();
    CEnvironment* world = GetCurrentWorld();
    // The mask keeps the index within the 16 directions of the type's tables; a direction of -1
    // would become 15.
    const int32_t d = m_cActDir & 15;
    if (!m_bBleeds || !type || !type->m_pBloodType[d] || !world)
        return;
    CObjectType* blood = type->m_pBloodType[d];
    // The puddle's point is the draw point plus the offset for this facing plus the blood type's
    // hot spot. With a draw x of 200, an offset of 10 and a hot spot of 8 it is 218.
    const float x = m_fDrawX + type->m_BloodOffset[d].x + static_cast<float>(blood->m_iHotX);
    const float y = m_fDrawY + type->m_BloodOffset[d].y + static_cast<float>(blood->m_iHotY);
    CBaseObject** puddle = world->CreateObject(blood, x, y);
    if (!puddle || !*puddle)
        return;
    (*puddle)->SetPosition(x, y, false, 0);
    // The puddle takes over the person's house and door, so that it belongs to the same interior
    // as the person. Only a CObject has these setters, hence the cast.
    if (auto* object = dynamic_cast<CObject*>(*puddle)) {
        object->SetInHouse(GetHouse() ? m_hHouse : nullptr);
        object->SetHouseDoor(m_iDoor);
    }
}

// Tints the current frame only. The graphic belongs to the type's animation and not to this
// person, so the colour stays on it until it is set again, as DrawAt does for persons in a house.
void CPerson::SetColor(uint32_t argb) {
    if (CBankSprite* graphic = CurrentGraphic(*this))
        graphic->SetColor(m_iFrame, argb);
}

void CPerson::Draw() { DrawAt(0.0f, 0.0f, 1.0f, 0); }

// Draws in the order marker, hose, sprite, water jet, icons. With markers false the selection
// marker, health bar and status icons are left out.
void CPerson::DrawAt(float cameraX, float cameraY, float zoom, int32_t value, bool markers) {
    if (!m_bVisible)
        return;
    // DrawSelectionMarker and DrawStatusIcons take no camera arguments and read these members, so
    // they must be set before either is called.
    m_fCameraX = cameraX;
    m_fCameraY = cameraY;
    m_fZoom = zoom;
    if (markers)
        DrawSelectionMarker();
    // The hose from its start object to the firefighter.
    const int32_t number = GetTypeNumber();
    CBaseObject* start = Resolve(m_hHoseStart, m_iHoseStartId);
    if ((number == kPtFirefighterHose || number == kPtFirefighter2Hose) && start && s_pHoseTexture &&
        g_Direct3d.m_pDevice) {
        // The ends are cut to whole units and lifted off the ground points, by 16 at the start
        // object and by 22 at the firefighter.
        const float ax = static_cast<float>(TruncToInt(start->m_fPosX)), ay = TruncToInt(start->m_fPosY) - 16.0f;
        const float bx = static_cast<float>(TruncToInt(m_fPosX)), by = TruncToInt(m_fPosY) - 22.0f;
        const float l = DistanceXY(ax, ay, bx, by);
        // The length is a divisor below, so a hose of almost no length is skipped.
        if (l >= 0.5f) {
            // This is the normal of the hose line scaled to length 2, which makes the strip 4
            // wide. From (0,0) to (30,40) the length is 50 and the normal is (-1.6, 1.2).
            const float nx = -(by - ay) / l * 2.0f, ny = (bx - ax) / l * 2.0f;
            auto v = [&](float x, float y, float u, float t) {
                return SScreenVertex{(x - cameraX) * zoom, (y - cameraY) * zoom, 0.8f, 1.0f, 0xFFFFF0E0u, u, t};
            };
            // The corners go round the outline, as a triangle fan needs; another order would fold
            // the quad. The texture's u runs from the start object to the firefighter, the other
            // coordinate across the hose.
            SScreenVertex quad[4] = {v(ax + nx, ay + ny, 0, 0), v(bx + nx, by + ny, 1, 0), v(bx - nx, by - ny, 1, 1),
                                     v(ax - nx, ay - ny, 0, 1)};
            g_Direct3d.SetTextureCached(0, s_pHoseTexture);
            g_Direct3d.m_pDevice->DrawPrimitiveUP(Platform::Primitive::TriangleFan, 2, quad, sizeof(SScreenVertex));
        }
    }
    if (CBankSprite* graphic = CurrentGraphic(*this)) {
        // Tints set through SetColor stay on the graphic, so all its frames, and not just the
        // current one, go back to plain white here.
        if (GetHouse() || m_iMode == 6)
            for (int i = 0; i < graphic->GetFrameCount(); ++i)
                graphic->SetColor(i, 0xFFFFFFFFu);
        graphic->Draw(m_iFrame, TruncToInt(m_fDrawX - cameraX),
                      TruncToInt(m_fDrawY - static_cast<float>(m_iHeight) - cameraY), 0.55f, zoom, value);
    }
    // The jet leaves the nozzle, 26 above the person's ground point.
    if (m_pWaterJet)
        m_pWaterJet->Draw(cameraX, cameraY + 26.0f, zoom);
    if (markers)
        DrawStatusIcons();
}

// Gives 0 to 30 units for energy between zero and kFullHealth; half of it gives 15. The product is
// taken in 64 bits so that it can't overflow. The state of an injured person stays hidden until it
// is diagnosed.
int32_t CPerson::GetHealthBarWidth() const {
    if (!m_bSelected || m_iSelectCandidate == 2 || (m_bInjured && !m_bDiagnosed))
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(m_iEnergy) * 30 / kFullHealth);
}

// Corner marks appear for selected persons and for selection candidates, but the health bar has
// stricter conditions further down. Relies on the camera and zoom stored by DrawAt.
void CPerson::DrawSelectionMarker() {
    const CPersonType* type = GetPersonType();
    if (!m_bVisible || !type || (!m_bSelected && m_iSelectCandidate == 0))
        return;
    const int32_t d = m_cActDir & 15;
    // A lying person covers another shape than a standing one, so the lying animation has its own
    // box for each facing.
    const CFloorPolygon& box = m_pActAnim && m_pActAnim == type->m_pLay ? type->m_LyingBoxes[d] : type->m_aSelFrame[d];
    const SDirectionRow& along = g_DirectionTable[d];
    // Twelve steps of sixteen are a quarter turn, so the two rows are at right angles: direction 2
    // pairs with 14, and 6 with 2.
    const SDirectionRow& across = g_DirectionTable[(d + 12) & 15];
    auto v = [&](float x, float y, uint32_t color) {
        return SScreenVertex{
            (m_fPosX + x - m_fCameraX) * m_fZoom, (m_fPosY + y - m_fCameraY) * m_fZoom, 0.5f, 1.0f, color, 0, 0};
    };
    if (g_Direct3d.m_pDevice) {
        ClearCurrentTexture();
        for (int i = 0; i < box.m_iCount && i < 4; ++i) {
            const float cx = box.m_pVertices[i].x, cy = box.m_pVertices[i].y;
            // Each corner gets a triangle with legs of 12 along the two directions. Alpha falls
            // from 255 at the corner to 0 at the leg ends.
            SScreenVertex tri[3] = {v(cx, cy, 0xFF00FF00u),
                                    v(cx + 12 * along.fDirX, cy + 12 * along.fDirY, 0x0000FF00u),
                                    v(cx + 12 * across.fDirX, cy + 12 * across.fDirY, 0x0000FF00u)};
            g_Direct3d.m_pDevice->DrawPrimitiveUP(Platform::Primitive::TriangleList, 1, tri, sizeof(SScreenVertex));
        }
    }
    // These are the conditions of GetHealthBarWidth. Keep the two alike, or the dark background
    // would appear with an empty bar.
    if (!m_bSelected || m_iSelectCandidate == 2 || (m_bInjured && !m_bDiagnosed))
        return;
    // The bar is 30 wide, centred on the ground point, and starts 13 above the lifted sprite
    // point. UpdateScreenRect reserves the same 13.
    const float x = m_fPosX - m_fCameraX - 15, y = m_fDrawY - m_fCameraY - static_cast<float>(m_iHeight) - 13;
    auto px = [&](float value) { return TruncToInt(value * m_fZoom); };
    FillRect2D(0x80000000u, px(x), px(y), px(x + 30), px(y + 3), 0.6f);
    FillRect2D(m_bInjured ? 0xFFFF0000u : 0xFF00FF00u, px(x), px(y), px(x + static_cast<float>(GetHealthBarWidth())),
               px(y + 3), 0.6f);
}

void CPerson::DrawStatusIcons() {
    if (m_iRole == kRoleAnimal)
        return;
    CMPGItem* contamination = ContaminationIcon(m_cContamination);
    const float x = m_fPosX - m_fCameraX, y = m_fPosY - 60 - m_fCameraY;
    if (contamination)
        contamination->DrawScaled(TruncToInt((x - contamination->m_iWidth / 2.0f) * m_fZoom),
                                  TruncToInt((y - contamination->m_iHeight) * m_fZoom), 0.9f, m_fZoom);
    // The banana icon leaves room for one icon of its own height plus a gap of 2, whether or not a
    // contamination icon is shown. With a height of 20 it starts 42 above the line.
    if (m_bBanana && g_pContBanana) {
        const float h = static_cast<float>(g_pContBanana->m_iHeight);
        g_pContBanana->DrawScaled(TruncToInt((x - g_pContBanana->m_iWidth / 2.0f) * m_fZoom),
                                  TruncToInt((y - h - 2 - h) * m_fZoom), 0.9f, m_fZoom);
    }
}

// Collects, in world units, what DrawAt may paint and stores it in m_Footprint. It takes the union
// over all frames of the graphic, so a mere frame change needs no new call, but a new animation,
// icon or jet does.
void CPerson::UpdateScreenRect() {
    int32_t left = TruncToInt(m_fDrawX), top = TruncToInt(m_fDrawY), right = left, bottom = top;
    bool any = false;
    if (CBankSprite* graphic = CurrentGraphic(*this)) {
        for (int i = 0; i < graphic->GetFrameCount(); ++i) {
            const CBankFrame* f = graphic->GetFrame(i);
            const int32_t l = TruncToInt(m_fDrawX) + f->iXOffset, t = TruncToInt(m_fDrawY) + f->iYOffset;
            // The first frame replaces the starting values, so the draw point itself counts only
            // when there is no graphic.
            left = any ? std::min(left, l) : l;
            top = any ? std::min(top, t) : t;
            right = any ? std::max(right, l + f->iWidth) : l + f->iWidth;
            bottom = any ? std::max(bottom, t + f->iHeight) : t + f->iHeight;
            any = true;
        }
    }
    if (m_iRole != kRoleAnimal) {
        const int32_t px = TruncToInt(m_fPosX), py = TruncToInt(m_fPosY);
        int32_t iconTop = py - 60;
        if (CMPGItem* icon = ContaminationIcon(m_cContamination)) {
            left = std::min(left, px - icon->m_iWidth / 2);
            right = std::max(right, px + icon->m_iWidth / 2);
            iconTop -= icon->m_iHeight;
            top = std::min(top, iconTop);
        }
        if (m_bBanana && g_pContBanana) {
            left = std::min(left, px - g_pContBanana->m_iWidth / 2);
            right = std::max(right, px + g_pContBanana->m_iWidth / 2);
            // The numbers follow DrawStatusIcons: 60 up to the icon line, then two heights and the
            // gap. Change both places together.
            top = std::min(top, py - 60 - 2 * g_pContBanana->m_iHeight - 2);
        }
    }
    top = std::min(top, TruncToInt(m_fDrawY) - 13);
    // A jet rectangle whose left lies beyond its right holds no area and would spoil the minimum
    // and maximum, so it is left out.
    if (m_pWaterJet && m_pWaterJet->m_Rect[0] <= m_pWaterJet->m_Rect[2]) {
        left = std::min(left, m_pWaterJet->m_Rect[0]);
        top = std::min(top, m_pWaterJet->m_Rect[1]);
        right = std::max(right, m_pWaterJet->m_Rect[2]);
        bottom = std::max(bottom, m_pWaterJet->m_Rect[3]);
    }
    // The hose reaches as far as its start object, so that point must lie within the rectangle
    // too.
    if (CBaseObject* start = Resolve(m_hHoseStart, m_iHoseStartId)) {
        left = std::min(left, TruncToInt(start->m_fPosX));
        right = std::max(right, TruncToInt(start->m_fPosX));
        top = std::min(top, TruncToInt(start->m_fPosY));
        bottom = std::max(bottom, TruncToInt(start->m_fPosY));
    }
    m_Footprint.m_iLeft = left;
    m_Footprint.m_iTop = top - m_iHeight;
    m_Footprint.m_iRight = right;
    m_Footprint.m_iBottom = bottom - m_iHeight;
}

// Advances at most one frame per call, however much time has passed. Mode 0 stands still, 3 plays
// forward once, 5 plays backward once, 6 swings to and fro, and other modes loop.
void CPerson::Animate() {
    CBankSprite* graphic = CurrentGraphic(*this);
    const int32_t frames = graphic ? graphic->GetFrameCount() : 0;
    const CPersonType* type = GetPersonType();
    if (frames > 0 && m_iPlayMode != 0) {
        // A new animation may have fewer frames than the last one, so the index is pulled back
        // before it is used.
        if (m_iFrame >= frames)
            m_iFrame = frames - 1;
        const CBankFrame* f = graphic->GetFrame(m_iFrame);
        // A negative frame value counts as 0, which means the next frame is due as soon as game
        // time has moved on.
        const uint32_t duration = f ? static_cast<uint32_t>(std::max(f->iValue, 0)) : 100;
        if (g_dwGameTime - m_dwFrameTime > duration) {
            m_dwFrameTime = g_dwGameTime;
            switch (m_iPlayMode) {
            // The last frame stays in place when the mode goes to 0. HealthStep relies on this: it
            // knows the end of a fall by the last frame.
            case 3:
                if (m_iFrame < frames - 1)
                    ++m_iFrame;
                else
                    m_iPlayMode = 0;
                break;
            case 5:
                if (m_iFrame > 0)
                    --m_iFrame;
                if (m_iFrame == 0)
                    m_iPlayMode = 0;
                break;
            // The end frames are not shown twice: four frames run 0, 1, 2, 3, 2, 1, 0, 1. A single
            // frame stays at 0 while only the direction flag flips.
            case 6:
                if (m_bForward) {
                    if (m_iFrame < frames - 1)
                        ++m_iFrame;
                    else if ((m_bForward = 0), m_iFrame > 0)
                        --m_iFrame;
                } else if (m_iFrame > 0) {
                    --m_iFrame;
                } else {
                    m_bForward = 1;
                    if (frames > 1)
                        ++m_iFrame;
                }
                break;
            default: {
                // A standing or lying person rests on frame 0 and leaves it only on a random draw,
                // made once per frame duration. Once off frame 0, the loop runs through to its end
                // without further draws.
                const bool still = type && (m_pActAnim == type->m_pStand || m_pActAnim == type->m_pLay);
                if (m_iFrame == 0 && still && (Platform::Rand() * Platform::Rand()) % 50 != 0)
                    break;
                m_iFrame = m_iFrame + 1 >= frames ? 0 : m_iFrame + 1;
                break;
            }
            }
        }
    }
    // Persons in the two worst medical states lie still, whatever the play mode did above.
    if (type && m_pActAnim && m_pActAnim == type->m_pLay && (m_iMedicalState == 4 || m_iMedicalState == 5))
        m_iFrame = 0;
    if (m_pWaterJet)
        UpdateScreenRect();
}
