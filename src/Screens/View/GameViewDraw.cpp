// CGameView: the world frame (scrolling step, see-through marking, terrain, the flat,
// liquid, light, shadow and main passes, tint, rain, ambient loops and the overlay).
#include "Screens/View/GameView.h"

#include "Action/Action.h"
#include "Base/BankMgr.h"
#include "Base/BankSprite.h"
#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/DayTime.h"
#include "Base/Draw2D.h"
#include "Mission/BaseMission.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Platform/Text.h"
#include "Shell/Shell.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/Emitter.h"
#include "Units/House/House.h"
#include "Units/LiquidArea.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "World/Environment/Environment.h"
#include "World/Environment/Lightmap.h"
#include "World/LightNode.h"
#include "World/TileManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

using Platform::BlendFactor;
using Platform::CompareFunc;
using Platform::RenderState;
using Platform::StageState;
using Platform::TextureFilter;

namespace {

constexpr int32_t kMissionEndScreenId = 7;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Sprite pixels with exactly this alpha count as shadow. The shadow pass draws them alone with an
// Equal test, and the main pass leaves them out of objects and houses with NotEqual, so both
// passes must share this value.
constexpr uint8_t kShadowAlpha = 0x88;
constexpr int32_t kFlatDrawLayer = 2;
// MarkSeeThrough makes no hole for a car in this mode.
constexpr int32_t kWreckMode = 3;
constexpr int32_t kLayerCarried = 1;
constexpr int32_t kLayerInHouse = 2;
// Ambient loops: bits 0 to 28 play sound-table entries 42 and up, the rest none.
constexpr int32_t kFirstAtmoSound = 42;
constexpr int32_t kAtmoSoundBits = 29;

// May be null. The state helpers below then do nothing, and the passes that call the device
// directly test it themselves.
Platform::GraphicsDevice* Device() { return g_Direct3d.m_pDevice; }

// The see-through masks write depth ahead of the main pass, in drawing order: the first
// just below the depth a unit's mask stands for, each later one lower by two steps of a
// 16-bit depth buffer. The main pass draws what lies below that depth at the depth of
// the masks drawn so far, so a mask hides only what is drawn after its unit, and the
// draws need no depth write state between them.
constexpr float kSeeThroughMaskDepth = 0.5f;
constexpr int32_t kMaxSeeThroughMasks = kMaxCars + kMaxPersons;
// For example, mask 0 lies at 32766.75 / 65535, about 0.49999, and mask 1 at 32764.75 / 65535,
// about 0.49996. DrawSeeThroughMasks and DrawMainPass both call this with the same counting, so a
// unit's number must agree in the two.
float SeeThroughMaskDepth(int32_t drawn) { return (32766.75f - 2.0f * static_cast<float>(drawn)) / 65535.0f; }

void SetState(RenderState state, uint32_t value) {
    if (Platform::GraphicsDevice* d = Device())
        d->SetRenderState(state, value);
}

// Turns the test on and leaves it on. Callers change only the function and the reference, so a
// pass that needs a different rule has to set it before it draws.
void AlphaTest(CompareFunc func, uint32_t ref) {
    SetState(RenderState::AlphaTestEnable, 1);
    SetState(RenderState::AlphaFunc, static_cast<uint32_t>(func));
    SetState(RenderState::AlphaRef, ref);
}

void Blend(BlendFactor src, BlendFactor dst) {
    SetState(RenderState::SrcBlend, static_cast<uint32_t>(src));
    SetState(RenderState::DestBlend, static_cast<uint32_t>(dst));
}

void Filter(TextureFilter filter) {
    if (Platform::GraphicsDevice* d = Device()) {
        d->SetTextureStageState(0, StageState::MagFilter, static_cast<uint32_t>(filter));
        d->SetTextureStageState(0, StageState::MinFilter, static_cast<uint32_t>(filter));
    }
}

float OriginX() { return static_cast<float>(g_iDrawOriginX); }
float OriginY() { return static_cast<float>(g_iDrawOriginY); }

// The positions are already screen pixels, so the fourth field, the reciprocal w, is a constant 1
// and no perspective is applied.
SScreenVertex Vertex(float x, float y, float z, uint32_t color, float u, float v) {
    return {x, y, z, 1.0f, color, u, v};
}

// A glow of the world's light list, as the light pass and the sprite lighting read it.
struct SViewLight {
    int32_t x = 0;
    int32_t y = 0;
    int32_t corners[4][2] = {};
    uint32_t color = kWhite;
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t radius = 0;
    // Centre in world pixels and its lowest point.
    int32_t CentreX() const { return x + centreX; }
    int32_t CentreY() const { return y + centreY; }
    // World y grows downwards, so this is the centre plus the radius: y 100, centreY 10 and radius
    // 50 give 160. The main pass lights an object, house or car only when this lies below its
    // m_fPosY.
    int32_t Lowest() const { return CentreY() + radius; }
};

// Copies the linked list into plain values so that a pass can run through it once per sprite
// without testing the node pointers again. A null list gives an empty result.
std::vector<SViewLight> CollectLights(const CEnvironment& world) {
    std::vector<SViewLight> lights;
    // The first node is only the head of the list and carries no light, so the walk starts at its
    // successor.
    for (const CLightNode* n = world.m_pLightList ? world.m_pLightList->m_pNext : nullptr; n; n = n->m_pNext) {
        SViewLight l;
        l.x = n->m_iX;
        l.y = n->m_iY;
        l.color = static_cast<uint32_t>(n->m_iColor);
        l.radius = n->m_iRadius;
        if (n->m_pCentre)
            l.centreX = n->m_pCentre->x, l.centreY = n->m_pCentre->y;
        // A light without corners keeps four zero corners. Its fan in the light pass then has no
        // area, but its centre, radius and colour still light sprites.
        for (int k = 0; n->m_pCorners && k < 4; ++k)
            l.corners[k][0] = n->m_pCorners[k].x, l.corners[k][1] = n->m_pCorners[k].y;
        lights.push_back(l);
    }
    return lights;
}

// Gives the object itself, or null for an unknown kind or an empty entry. The passes cast the
// result afterwards, and a dynamic_cast of null stays null, so one check after the cast covers
// both cases.
CBaseObject* At(CEnvironment& world, int32_t kind, int32_t index) {
    CObjectTable<CBaseObject>* table = world.GetTable(kind);
    return table ? table->At(index) : nullptr;
}

// Gives the address of the table entry instead of the object, because the hover is kept as a slot.
// The index is checked against the high-water mark before the address is formed, and a stale index
// gives null.
CBaseObject** SlotOf(CEnvironment& world, int32_t kind, int32_t index) {
    CObjectTable<CBaseObject>* table = world.GetTable(kind);
    return table && index >= 0 && index < table->GetHighWater() ? table->Slot(index) : nullptr;
}

// Flat objects belong to the flat pass alone. The shadow and main passes skip them by this same
// test, so they are not drawn twice. An object without a type counts as not flat.
bool IsFlat(const CObject& object) {
    const CObjectType* type = object.GetObjectType();
    return type && type->m_cDrawLayer == kFlatDrawLayer;
}

bool IsParticle(const CObject& object) {
    const CObjectType* type = object.GetObjectType();
    return type && type->IsParticleType();
}

// Flat objects that the mouse finds: road blocks and bridges, and three mission props.
bool IsFlatHoverCandidate(const CObject& object) {
    // The action decides first, so road blocks and bridges are found even without a mission. The
    // named props count only in their own mission.
    const int32_t action = object.GetActionNumber();
    if (action == kActBelongToRoadblock || action == kActBelongToBridge)
        return true;
    if (!g_pCurrentMission)
        return false;
    const int32_t mission = g_pCurrentMission->m_iMissionNumber;
    const char* name = object.GetName();
    return (mission == 9 && Platform::EqualsNoCase(name, "loch")) ||
           (mission == 3 && Platform::EqualsNoCase(name, "Krater")) ||
           (mission == 22 && Platform::EqualsNoCase(name, "uboot"));
}

// A person carried by another: the flag of the care actions, or held on layer 1.
bool IsCarried(const CPerson& person) {
    return person.IsCarried() || (person.m_iLayer == kLayerCarried && person.m_ppLink != nullptr);
}

bool InsideHouse(const CBaseObject& o) {
    const SHouseLink* link = o.GetHouseLink();
    return link && link->house;
}

// Null when the unit has no graphic for its current direction. MarkSeeThrough then makes no hole
// for it.
const CBankFrame* FrameZero(const CMovedObject& unit) {
    if (!HasGraphic(unit.m_pActAnim, unit.m_cActDir))
        return nullptr;
    return (*unit.m_pActAnim)[static_cast<size_t>(unit.m_cActDir)]->GetFrame(0);
}

// The first mask size above both sides, -1 when even 256 is too small.
int MaskIndexFor(int32_t width, int32_t height) {
    for (int i = 0; i < kMaskCount; ++i)
        if (kMaskSizes[i] > width && kMaskSizes[i] > height)
            return i;
    return -1;
}

struct SBox {
    int32_t left = 0, top = 0, width = 0, height = 0;
    // Edges that only touch do not overlap: a box from 0 with width 10 and one starting at 10 give
    // false, since 10 < 10 fails.
    bool Overlaps(const SBox& o) const {
        return left < o.left + o.width && o.left < left + width && top < o.top + o.height && o.top < top + height;
    }
};

// Boxes are those of the pictures as drawn: the draw origin raised by the height and
// moved by the frame's offset.
SBox UnitBox(const CMovedObject& unit, int32_t cameraX, int32_t cameraY) {
    int32_t ox = 0, oy = 0;
    if (HasGraphic(unit.m_pActAnim, unit.m_cActDir))
        GetGraphicFrameOffset((*unit.m_pActAnim)[static_cast<size_t>(unit.m_cActDir)], unit.m_iFrame, &ox, &oy);
    return {static_cast<int32_t>(unit.m_fDrawX) + ox - cameraX,
            static_cast<int32_t>(unit.m_fDrawY) - unit.m_iHeight + oy - cameraY, unit.GetActFrameWidth(),
            unit.GetActFrameHeight()};
}

// The box of an occluder's current image; false for other kinds.
bool OccluderBox(const CBaseObject& o, int32_t cameraX, int32_t cameraY, SBox& box) {
    const CBankFrame* f = nullptr;
    if (const auto* object = dynamic_cast<const CObject*>(&o)) {
        box.width = object->GetImageWidth();
        box.height = object->GetImageHeight();
        // An object with an emitter is not placed by a picture frame, so it gets no frame offset
        // and only its image size counts.
        f = object->m_pPicture && !object->m_pEmitter ? object->m_pPicture->GetFrame(object->m_iFrame) : nullptr;
    } else if (const auto* house = dynamic_cast<const CHouse*>(&o)) {
        f = house->m_pPicture ? house->m_pPicture->GetFrame(house->m_iFrame) : nullptr;
        // A house without a frame gets an empty box. MarkSeeThrough wants an occluder larger than
        // the unit on both sides, so such a house hides nothing.
        box.width = f ? f->iWidth : 0;
        box.height = f ? f->iHeight : 0;
    } else {
        return false;
    }
    box.left = static_cast<int32_t>(o.m_fDrawX) + (f ? f->iXOffset : 0) - cameraX;
    box.top = static_cast<int32_t>(o.m_fDrawY) - o.m_iHeight + (f ? f->iYOffset : 0) - cameraY;
    return true;
}

// What has been drawn at the watched pixel so far; -1 without a device.
int64_t WatchedPixel() {
    Platform::GraphicsDevice* device = Device();
    return device ? static_cast<int64_t>(device->WatchedPixelWrites()) : -1;
}

} // namespace

// Speeds up by 4 per step while a key or screen edge asks for scrolling, and glides to a stop when
// nothing does. From rest the first step moves by 0 and only sets the clock and the speed, and the
// next ones use 4, 8 and so on up to 24.
void CGameView::ScrollStep() {
    const uint32_t now = Platform::Clock::GetTickCount();
    // Whole intervals since the last step: 80 ms give 2, and less than 35 ms gives 0 and leaves
    // everything as it is. The unsigned subtraction stays right when the tick counter wraps
    // around.
    const uint32_t steps = (now - m_dwLastScroll) / kScrollInterval;
    if (steps == 0)
        return;
    // An open menu stops the movement at once, without the glide, so the map does not slide away
    // under it.
    if (IsSkillMenuOpen(this)) {
        m_iScrollDir = 0;
        m_iScrollSpeed = 0;
        return;
    }
    auto move = [this](int32_t dirs, int32_t amount) {
        if (dirs & kScrollRight)
            ScrollX(amount);
        if (dirs & kScrollLeft)
            ScrollX(-amount);
        if (dirs & kScrollUp)
            ScrollY(amount);
        if (dirs & kScrollDown)
            ScrollY(-amount);
    };
    if (const int32_t asked = m_iKeyScroll | m_iEdgeScroll) {
        m_iScrollDir = asked;
        // At full speed the missed intervals are made up; zoomed out the map moves faster.
        int32_t factor = m_iScrollSpeed == kMaxScrollSpeed ? static_cast<int32_t>(steps) : 1;
        if (m_fZoom < 1.0f)
            factor = static_cast<int32_t>(2.0f * static_cast<float>(factor) / m_fZoom);
        move(asked, m_iScrollSpeed * g_Config.ScrollSpeed * factor);
        m_dwLastScroll = now;
        m_iScrollSpeed = std::min(m_iScrollSpeed + 4, kMaxScrollSpeed);
        UpdateSelectionRect(-1, -1);
    } else if (m_iScrollDir) {
        // The glide uses the bare speed, without the configured scroll speed or the zoom factor.
        // Released at 24, it moves 20, 16, 12, 8 and 4 pixels, and the step after that clears the
        // direction.
        if (m_iScrollSpeed > 4) {
            m_iScrollSpeed -= 4;
            move(m_iScrollDir, m_iScrollSpeed);
            m_dwLastScroll = now;
        } else {
            m_iScrollDir = 0;
            m_iScrollSpeed = 0;
        }
        UpdateSelectionRect(-1, -1);
    }
}

// Must be called right after the object's own draw. The caller's pixel holds the write count at
// the last hit; when the count has changed since, this slot takes the hover, so a later object
// drawn over the pixel replaces an earlier one. For example, a house raises the count from 3 to 4
// and is hovered, and a person whose pixels miss the point leaves 4 and changes nothing. Without a
// device the count stays -1 and nothing is found.
void CGameView::HoverTest(CBaseObject** slot, int64_t& pixel) {
    if (IsSkillMenuOpen(this) || !slot || !*slot)
        return;
    // The bounds first: they turn away nearly every object of a frame.
    if (!(*slot)->HitTestScreen(static_cast<float>(m_iMouseX), static_cast<float>(m_iMouseY),
                                static_cast<float>(m_iCameraX), static_cast<float>(m_iCameraY), m_fZoom))
        return;
    // The tutorial's pointer dots stand on what is to be clicked; the click goes through.
    if (const auto* dot = dynamic_cast<const CObject*>(*slot);
        dot && dot->GetObjectType() && dot->GetObjectType()->m_Category == "Tutorial")
        return;
    const int64_t now = WatchedPixel();
    if (now != pixel) {
        pixel = now;
        m_pHovered = slot;
    }
}

// Sets m_bViewFlag on units that stand behind a larger object or house. The main pass and the mask
// drawing rely on that flag, and the terrain pass relies on the coverage cleared here, so this has
// to run before both.
void CGameView::MarkSeeThrough() {
    CEnvironment& world = *m_pWorld;
    // Mode 1 opens holes only for selected units and those near the mouse. The other non-zero
    // modes open them wherever the remaining conditions hold.
    const bool mouseMode = g_Config.CTransparency == 1;
    // Compared with a squared distance in screen pixels: 6400 is a radius of 80 at zoom 1.0. As
    // the square grows in step with the zoom, zoom 2.0 gives about 113 pixels, not 160.
    const float reach = 6400.0f * m_fZoom;
    // The units of the list with their boxes, once: each occluder then looks only at the
    // units listed before it that are not marked yet.
    struct SUnit {
        CMovedObject* unit;
        int32_t position;
        SBox box;
        bool eligible;
    };
    std::vector<SUnit> units;
    for (int32_t j = 0; j < world.m_iSortedCount; ++j) {
        const SDrawListItem& item = world.m_SortedList[static_cast<size_t>(j)];
        if (item.iKind != kKindPerson && item.iKind != kKindCar)
            continue;
        auto* unit = dynamic_cast<CMovedObject*>(At(world, item.iKind, item.iIndex));
        if (!unit)
            continue;
        // Wrecks and carried persons stay in the list but can never qualify.
        bool eligible = true;
        if (const auto* car = dynamic_cast<const CCar*>(unit); car && car->m_iMode == kWreckMode)
            eligible = false;
        if (const auto* person = dynamic_cast<const CPerson*>(unit); person && IsCarried(*person))
            eligible = false;
        units.push_back({unit, j, UnitBox(*unit, m_iCameraX, m_iCameraY), eligible});
    }
    for (int32_t i = 0; i < world.m_iSortedCount && !units.empty(); ++i) {
        const SDrawListItem& occluderItem = world.m_SortedList[static_cast<size_t>(i)];
        if (occluderItem.iKind != kKindObject && occluderItem.iKind != kKindHouse)
            continue;
        const CBaseObject* occluder = At(world, occluderItem.iKind, occluderItem.iIndex);
        SBox box;
        if (!occluder || !OccluderBox(*occluder, m_iCameraX, m_iCameraY, box))
            continue;
        for (SUnit& u : units) {
            // Units were collected in list order, so from here on they are all drawn after the
            // occluder, which cannot hide them.
            if (u.position >= i)
                break;
            CMovedObject* unit = u.unit;
            // The first occluder that qualifies settles the unit. Skipping it afterwards avoids
            // clearing the same coverage again for each further occluder.
            if (unit->m_bViewFlag)
                continue;
            const SBox& ub = u.box;
            bool qualifies = true;
            if (mouseMode && !unit->m_bSelected) {
                const float cx = static_cast<float>(ub.left + ub.width / 2) * m_fZoom;
                const float cy = static_cast<float>(ub.top + ub.height / 2) * m_fZoom;
                const float dx = static_cast<float>(m_iMouseX) - cx, dy = static_cast<float>(m_iMouseY) - cy;
                qualifies = dx * dx + dy * dy <= reach;
            }
            // The occluder must be larger on both sides, so a lamp post that is tall but narrower
            // than a car opens no hole.
            qualifies = qualifies && u.eligible && box.Overlaps(ub) && box.width > ub.width && box.height > ub.height;
            unit->m_bViewFlag = qualifies ? 1 : 0;
            if (!qualifies)
                continue;
            const CBankFrame* zero = FrameZero(*unit);
            const int mask = zero ? MaskIndexFor(zero->iWidth, zero->iHeight) : -1;
            // A unit without a first frame, or with one too large for the masks, loses its flag
            // again. Otherwise it would get a mask without the ground under it being uncovered.
            if (mask < 0) {
                unit->m_bViewFlag = 0;
                continue;
            }
            const int32_t size = kMaskSizes[mask];
            // DrawTerrain skips tiles that the bank manager reports as covered. Around a hole they
            // will be visible, so the mask's square is released. With the box centred on (100, 80)
            // and a 64 mask, that is the square from (68, 48) with side 64.
            if (g_pBankMgr)
                g_pBankMgr->ClearCoverage(ub.left + ub.width / 2 - size / 2, ub.top + ub.height / 2 - size / 2, size,
                                          size);
        }
    }
}

// Draws one frame in a fixed order from the ground upwards. The hover comes out of the drawing
// itself, and FindHoveredAt runs the same function with m_bHoverOnly set, so whatever advances
// with time must stay behind that flag.
void CGameView::Draw() {
    Platform::GraphicsDevice* device = Device();
    // The flash replaces one whole frame with white. A hover query in between leaves the flag set,
    // so the flash is still shown by the next real frame.
    if (m_bFlash && !m_bHoverOnly) {
        if (device)
            device->Clear(true, false, kWhite, 0.0f);
        m_bFlash = 0;
        return;
    }
    if (!m_pWorld || m_pWorld->m_iTileCount <= 0)
        return;
    CCurrentWorldScope scope(m_pWorld);
    // Passes layer by drawing order, not by written depth. DrawSeeThroughMasks and DrawOverlay
    // turn depth writing on for their own draws and put it back afterwards.
    SetState(RenderState::ZWriteEnable, 0);
    if (!m_bHoverOnly)
        ScrollStep();
    m_pWorld->DrawObjects();
    ClearCurrentTexture();
    if (g_Config.CTransparency != 0 && GetScreenId(g_pCurrentLocation) == kGameScreenId)
        MarkSeeThrough();
    FillRect2D(0xFFFF00FFu, m_iMouseX - 2, m_iMouseY - 2, m_iMouseX + 2, m_iMouseY + 2, 0.0f);
    DrawTerrain();
    const uint32_t light = GetDaylightColor();
    m_pHovered = nullptr;
    // The pixel under the mouse is watched as the passes draw, not read back.
    if (device)
        device->WatchPixel(m_iMouseX, m_iMouseY);
    int64_t pixel = WatchedPixel();
    AlphaTest(CompareFunc::Always, 0);
    DrawFlatPass(light, pixel);
    DrawLiquidPass(light);
    DrawLightPass();
    DrawShadowPass(light);
    m_iCarsDrawn = m_iHousesDrawn = m_iPersonsDrawn = m_iObjectsDrawn = 0;
    // The liquid, light and shadow passes may have written to the watched pixel too. Reading the
    // count again keeps those writes from being credited to the first unit tested. A flat object
    // found earlier stays hovered until something in the main pass takes its place.
    pixel = WatchedPixel();
    DrawMainPass(light, pixel);
    if (device)
        device->WatchPixel(-1, -1);
    // Records which pointer position the answer belongs to, so that a click elsewhere can be told
    // apart and answered by FindHoveredAt.
    m_iHoverX = m_iMouseX;
    m_iHoverY = m_iMouseY;
    AlphaTest(CompareFunc::Greater, 0);
    if (m_bHoverOnly)
        return;
    DrawScreenTint();
    if (!m_pRainDrops.empty())
        DrawRain();
    if (GetScreenId(g_pCurrentLocation) != kMissionEndScreenId)
        UpdateAmbientSounds();
    AlphaTest(CompareFunc::Greater, 0);
    if (m_bShowOverlay)
        DrawOverlay();
}

void CGameView::FindHoveredAt(int x, int y) {
    // Without a device or a world no frame names anything either: the hover stays.
    if (!Device() || !m_pWorld || m_pWorld->m_iTileCount <= 0 || IsSkillMenuOpen(this))
        return;
    // The frame's passes up to the units, into the back buffer, which the next frame
    // draws over completely: the same states, so the same object wins.
    const int savedX = m_iMouseX, savedY = m_iMouseY;
    // Draw resets these counters and counts afresh. They are put back below so that they keep
    // describing the last visible frame.
    const int32_t drawn[4] = {m_iCarsDrawn, m_iHousesDrawn, m_iPersonsDrawn, m_iObjectsDrawn};
    m_iMouseX = x;
    m_iMouseY = y;
    m_bHoverOnly = true;
    // The qualified call bypasses a derived screen's Draw and runs only the world frame.
    CGameView::Draw();
    m_bHoverOnly = false;
    m_iMouseX = savedX;
    m_iMouseY = savedY;
    m_iCarsDrawn = drawn[0], m_iHousesDrawn = drawn[1], m_iPersonsDrawn = drawn[2], m_iObjectsDrawn = drawn[3];
}

// Runs before the liquid, light and shadow passes, so those lie over flat objects. Only the few
// candidates take part in the hover search here.
void CGameView::DrawFlatPass(uint32_t light, int64_t& pixel) {
    CEnvironment& world = *m_pWorld;
    for (int32_t n = 0; n < world.m_iSortedCount; ++n) {
        const SDrawListItem& item = world.m_SortedList[static_cast<size_t>(n)];
        if (item.iKind != kKindObject)
            continue;
        auto* object = dynamic_cast<CObject*>(At(world, item.iKind, item.iIndex));
        if (!object || !IsFlat(*object))
            continue;
        object->SetColor(light);
        object->Draw(static_cast<float>(m_iCameraX), static_cast<float>(m_iCameraY), m_fZoom, n, false);
        if (!IsSkillMenuOpen(this) && IsFlatHoverCandidate(*object))
            HoverTest(SlotOf(world, item.iKind, item.iIndex), pixel);
    }
}

void CGameView::DrawLiquidPass(uint32_t light) {
    CEnvironment& world = *m_pWorld;
    const float left = static_cast<float>(m_iCameraX), top = static_cast<float>(m_iCameraY);
    // The right edge of the view in world pixels. With the camera at 100, a screen 800 wide and
    // zoom 2.0, it is 100 + 400 - 1 = 499. Areas wholly outside these edges are neither animated
    // nor drawn.
    const float right = left + static_cast<float>(g_Config.ScreenWidth) / m_fZoom - 1.0f;
    const float bottom = top + static_cast<float>(g_Config.ScreenHeight) / m_fZoom - 1.0f;
    const double seconds = Platform::Clock::GetTickCount() / 1000.0;
    CObjectTable<CBaseObject>& areas = world.LiquidAreas();
    for (int32_t i = 0; i < areas.GetHighWater(); ++i) {
        auto* area = dynamic_cast<CLiquidArea*>(areas.At(i));
        if (!area || area->m_fMinX > right || area->m_fMinY > bottom || area->m_fMaxX < left || area->m_fMaxY < top)
            continue;
        area->SetColor(light);
        area->Animate(left, top, 0.0f, 0.0f, m_fZoom, seconds);
        area->Render();
    }
}

void CGameView::DrawLightPass() {
    Platform::GraphicsDevice* device = Device();
    const std::vector<SViewLight> lights = CollectLights(*m_pWorld);
    if (!device || lights.empty())
        return;
    AlphaTest(CompareFunc::Always, 0);
    // The glow is added to what is already on the screen, so it can brighten the picture but not
    // darken it. The normal blend is set again after the loop for the passes that follow.
    Blend(BlendFactor::SrcAlpha, BlendFactor::One);
    Filter(TextureFilter::Linear);
    g_Direct3d.SetTextureCached(0, GetLightmapTexture());
    // The stronger the night shade's alpha, the weaker this value: 0 gives 127, 155 gives 50 and
    // 255 gives 0.
    const uint32_t alpha = (255u - (GetNightShade() >> 24)) / 2;
    static const float kCornerUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const SViewLight& l : lights) {
        const float sx = (static_cast<float>(l.x) - static_cast<float>(m_iCameraX)) * m_fZoom + OriginX();
        const float sy = (static_cast<float>(l.y) - static_cast<float>(m_iCameraY)) * m_fZoom + OriginY();
        const uint32_t color = (l.color & 0xFFFFFFu) | (alpha << 24);
        SScreenVertex fan[6];
        fan[0] = Vertex(sx + static_cast<float>(l.centreX) * m_fZoom, sy + static_cast<float>(l.centreY) * m_fZoom,
                        0.5f, color, 0.5f, 0.5f);
        // Five rim points for four corners: k = 4 wraps to corner 0 and closes the fan, which
        // makes the four triangles drawn below.
        for (int k = 0; k < 5; ++k) {
            const int c = k % 4;
            fan[k + 1] = Vertex(sx + static_cast<float>(l.corners[c][0]) * m_fZoom,
                                sy + static_cast<float>(l.corners[c][1]) * m_fZoom, 0.5f, color, kCornerUV[c][0],
                                kCornerUV[c][1]);
        }
        device->DrawPrimitiveUP(Platform::Primitive::TriangleFan, 4, fan, sizeof(SScreenVertex));
    }
    ClearCurrentTexture();
    Blend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    Filter(TextureFilter::Point);
}

// Draws only the shadow pixels of houses and standing objects. It runs before the main pass, so a
// shadow falls on the ground and never over a unit or wall. Persons and cars have no turn here;
// their main draw tests for alpha above 0, which includes the shadow value.
void CGameView::DrawShadowPass(uint32_t light) {
    CEnvironment& world = *m_pWorld;
    AlphaTest(CompareFunc::Equal, kShadowAlpha);
    const auto cx = static_cast<float>(m_iCameraX), cy = static_cast<float>(m_iCameraY);
    for (int32_t n = 0; n < world.m_iSortedCount; ++n) {
        const SDrawListItem& item = world.m_SortedList[static_cast<size_t>(n)];
        CBaseObject* o = At(world, item.iKind, item.iIndex);
        if (auto* house = item.iKind == kKindHouse ? dynamic_cast<CHouse*>(o) : nullptr) {
            house->SetColor(light);
            house->Draw(cx, cy, m_fZoom, n, true);
        } else if (auto* object = item.iKind == kKindObject ? dynamic_cast<CObject*>(o) : nullptr) {
            if (IsFlat(*object) || IsParticle(*object))
                continue;
            object->SetColor(light);
            object->Draw(cx, cy, m_fZoom, n, true);
        }
    }
}

// Draws the sorted list from back to front, counting each kind and testing each drawn sprite for
// the hover. The see-through masks go first, and the depth used for the draws is lowered each time
// a masked unit has been passed.
void CGameView::DrawMainPass(uint32_t light, int64_t& pixel) {
    CEnvironment& world = *m_pWorld;
    const std::vector<SViewLight> lights = CollectLights(world);
    const auto cx = static_cast<float>(m_iCameraX), cy = static_cast<float>(m_iCameraY);
    Platform::GraphicsDevice* device = Device();
    const int32_t masks = DrawSeeThroughMasks();
    int32_t masksPassed = 0;
    // A count above 0 implies a device, since DrawSeeThroughMasks answers 0 without one.
    if (masks > 0)
        device->SetRaisedDepth(kSeeThroughMaskDepth, SeeThroughMaskDepth(0));
    // Where a unit's mask was drawn: its depth now holds for what follows, and the states
    // are left as the mask's draw leaves them.
    auto passMask = [&] {
        // The masks were counted over the same list in the same order, so the n-th call here
        // matches the n-th mask. Beyond that number the depth must stay where it is.
        if (masksPassed >= masks)
            return;
        device->SetRaisedDepth(kSeeThroughMaskDepth, SeeThroughMaskDepth(++masksPassed));
        AlphaTest(CompareFunc::Greater, 0x80);
        SetState(RenderState::AlphaBlendEnable, 1);
        Blend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    };
    auto drawPerson = [&](CPerson& person, int32_t position, CBaseObject** slot) {
        ++m_iPersonsDrawn;
        AlphaTest(CompareFunc::Greater, 0);
        // Flagged persons and those in a house are shown at full brightness, free of daylight and
        // lamps.
        if (person.GetFlag() || InsideHouse(person)) {
            person.SetColor(kWhite);
        } else {
            person.SetColor(light);
            if (HasGraphic(person.m_pActAnim, person.m_cActDir))
                for (const SViewLight& l : lights)
                    (*person.m_pActAnim)[static_cast<size_t>(person.m_cActDir)]->DrawLit(
                        person.m_iFrame, static_cast<int>(person.m_fDrawX),
                        static_cast<int>(person.m_fDrawY) - person.m_iHeight, l.CentreX(), l.CentreY(), l.radius,
                        l.color);
        }
        person.DrawAt(cx, cy, m_fZoom, position);
        // Must follow the unit's own draw: until then the unit is drawn at its mask's depth, and
        // only what comes later falls behind the mask.
        if (person.m_bViewFlag)
            passMask();
        HoverTest(slot, pixel);
    };
    auto drawObject = [&](CObject& object, int32_t position, CBaseObject** slot) {
        if (IsFlat(object))
            return;
        ++m_iObjectsDrawn;
        if (IsParticle(object)) {
            // A hover query must not advance the particles, or each click would make smoke and
            // fire run ahead of the frames.
            if (object.m_pEmitter && !m_bHoverOnly) {
                object.m_pEmitter->Update(m_fZoom);
                object.m_pEmitter->Draw(cx, cy + static_cast<float>(object.m_iHeight), m_fZoom);
            }
            return;
        }
        AlphaTest(CompareFunc::NotEqual, kShadowAlpha);
        if (object.GetFlag() || object.m_iLayer == kLayerInHouse) {
            object.SetColor(kWhite);
        } else {
            object.SetColor(light);
            for (const SViewLight& l : lights)
                if (l.Lowest() > static_cast<int32_t>(object.m_fPosY))
                    object.DrawLit(l.CentreX(), l.CentreY(), l.radius, l.color);
        }
        object.Draw(cx, cy, m_fZoom, position, false);
        HoverTest(slot, pixel);
    };
    for (int32_t n = 0; n < world.m_iSortedCount; ++n) {
        const SDrawListItem& item = world.m_SortedList[static_cast<size_t>(n)];
        CBaseObject* o = At(world, item.iKind, item.iIndex);
        CBaseObject** slot = SlotOf(world, item.iKind, item.iIndex);
        if (!o)
            continue;
        if (item.iKind == kKindObject) {
            if (auto* object = dynamic_cast<CObject*>(o))
                drawObject(*object, n, slot);
        } else if (item.iKind == kKindHouse) {
            auto* house = dynamic_cast<CHouse*>(o);
            if (!house)
                continue;
            ++m_iHousesDrawn;
            AlphaTest(CompareFunc::NotEqual, kShadowAlpha);
            if (house->GetFlag() || house->m_bInterior) {
                house->SetColor(kWhite);
            } else {
                house->SetColor(light);
                for (const SViewLight& l : lights)
                    if (l.Lowest() > static_cast<int32_t>(house->m_fPosY)) {
                        house->DrawLit(l.CentreX(), l.CentreY(), l.radius, l.color);
                        ClearCurrentTexture();
                    }
            }
            house->Draw(cx, cy, m_fZoom, n, false);
            HoverTest(slot, pixel);
            // The contents are drawn directly after their house, ahead of the rest of the list.
            // They lie over its floor and win the hover from it, while later entries can still
            // cover them.
            if (house->m_bInterior && !house->m_Links.empty())
                DrawHouseInside(*house, light, pixel);
        } else if (item.iKind == kKindPerson) {
            if (auto* person = dynamic_cast<CPerson*>(o))
                drawPerson(*person, n, slot);
        } else if (item.iKind == kKindCar) {
            auto* car = dynamic_cast<CCar*>(o);
            if (!car)
                continue;
            ++m_iCarsDrawn;
            AlphaTest(CompareFunc::Greater, 0);
            if (car->GetFlag()) {
                car->SetColor(kWhite);
            } else {
                car->SetColor(light);
                for (const SViewLight& l : lights)
                    if (l.Lowest() > static_cast<int32_t>(car->m_fPosY))
                        car->DrawLit(static_cast<int>(car->m_fDrawX), static_cast<int>(car->m_fDrawY) - car->m_iHeight,
                                     l.CentreX(), l.CentreY(), l.radius, l.color);
            }
            car->Draw(cx, cy, m_fZoom, n, true);
            if (car->m_bViewFlag)
                passMask();
            HoverTest(slot, pixel);
        }
    }
    if (masks > 0)
        device->SetRaisedDepth(0.0f, 0.0f);
}

void CGameView::DrawHouseInside(CHouse& house, uint32_t light, int64_t& pixel) {
    (void)light;
    CEnvironment& world = *m_pWorld;
    // Sorts this house's links into the world's overlay list, which is filled anew for each house,
    // so its entries are good only until the next call.
    const int32_t count = world.SortOverlayList(house.m_Links);
    const auto cx = static_cast<float>(m_iCameraX), cy = static_cast<float>(m_iCameraY);
    for (int32_t n = 0; n < count && n < static_cast<int32_t>(world.m_OverlayList.size()); ++n) {
        const SDrawListItem& item = world.m_OverlayList[static_cast<size_t>(n)];
        CBaseObject* o = At(world, item.iKind, item.iIndex);
        CBaseObject** slot = SlotOf(world, item.iKind, item.iIndex);
        // Only persons and objects are drawn inside, at full brightness. Another kind of link is
        // passed over without a count or a hover test.
        if (auto* person = item.iKind == kKindPerson ? dynamic_cast<CPerson*>(o) : nullptr) {
            ++m_iPersonsDrawn;
            AlphaTest(CompareFunc::Greater, 0);
            person->SetColor(kWhite);
            person->DrawAt(cx, cy, m_fZoom, n);
            HoverTest(slot, pixel);
        } else if (auto* object = item.iKind == kKindObject ? dynamic_cast<CObject*>(o) : nullptr) {
            ++m_iObjectsDrawn;
            AlphaTest(CompareFunc::NotEqual, kShadowAlpha);
            object->SetColor(kWhite);
            object->Draw(cx, cy, m_fZoom, n, false);
            HoverTest(slot, pixel);
        }
    }
}

// Centres the mask on the unit's box, in camera-relative pixels: left 100, width 50 and size 64
// give 100 + 25 - 32 = 93. A unit too large for the sizes falls back to the 256 mask.
void CGameView::DrawSeeThroughMask(const CMovedObject& unit, float z) {
    const SBox box = UnitBox(unit, m_iCameraX, m_iCameraY);
    const int index = MaskIndexFor(box.width, box.height);
    CBlock* mask = GetSeeThroughMask(index < 0 ? kMaskCount - 1 : index);
    const int32_t size = kMaskSizes[index < 0 ? kMaskCount - 1 : index];
    if (mask)
        mask->Draw(0, box.left + box.width / 2 - size / 2, box.top + box.height / 2 - size / 2, z, m_fZoom);
}

// Leaves the render states as it found them, so the main pass need not know that it ran. The
// answer tells that pass how many depth steps to take.
int32_t CGameView::DrawSeeThroughMasks() {
    Platform::GraphicsDevice* device = Device();
    CEnvironment& world = *m_pWorld;
    if (!device)
        return 0;
    const RenderState kept[] = {RenderState::AlphaTestEnable, RenderState::AlphaFunc,        RenderState::AlphaRef,
                                RenderState::ZWriteEnable,    RenderState::AlphaBlendEnable, RenderState::SrcBlend,
                                RenderState::DestBlend};
    uint32_t values[std::size(kept)];
    for (size_t i = 0; i < std::size(kept); ++i)
        values[i] = device->GetRenderState(kept[i]);
    // Depth only: the colour stays as it is.
    AlphaTest(CompareFunc::Greater, 0x80);
    SetState(RenderState::ZWriteEnable, 1);
    SetState(RenderState::AlphaBlendEnable, 1);
    // Source times zero plus destination times one: each mask pixel keeps the colour already
    // there.
    Blend(BlendFactor::Zero, BlendFactor::One);
    int32_t count = 0;
    for (int32_t n = 0; n < world.m_iSortedCount; ++n) {
        const SDrawListItem& item = world.m_SortedList[static_cast<size_t>(n)];
        if (item.iKind != kKindPerson && item.iKind != kKindCar)
            continue;
        CBaseObject* o = At(world, item.iKind, item.iIndex);
        const auto* unit = item.iKind == kKindPerson ? static_cast<const CMovedObject*>(dynamic_cast<CPerson*>(o))
                                                     : static_cast<const CMovedObject*>(dynamic_cast<CCar*>(o));
        // The post-increment gives the first flagged unit number 0, which DrawMainPass assumes as
        // its starting depth. Units beyond the limit get no mask and are not counted.
        if (unit && unit->m_bViewFlag && count < kMaxSeeThroughMasks)
            DrawSeeThroughMask(*unit, SeeThroughMaskDepth(count++));
    }
    for (size_t i = 0; i < std::size(kept); ++i)
        device->SetRenderState(kept[i], values[i]);
    return count;
}

void CGameView::DrawScreenTint() {
    Platform::GraphicsDevice* device = Device();
    const int32_t top = m_pWorld->m_iTintAlpha1, bottom = m_pWorld->m_iTintAlpha2;
    // The common case of no tint costs no draw call.
    if (!device || top + bottom <= 0)
        return;
    ClearCurrentTexture();
    const uint32_t rgb = static_cast<uint32_t>(m_pWorld->m_iTintColor) & 0xFFFFFFu;
    // The clamp keeps an alpha above 255 from spilling out of its byte: 300 becomes 255. The upper
    // two corners take one alpha and the lower two the other, so the tint fades down the screen.
    const uint32_t ct = rgb | (static_cast<uint32_t>(std::clamp(top, 0, 255)) << 24);
    const uint32_t cb = rgb | (static_cast<uint32_t>(std::clamp(bottom, 0, 255)) << 24);
    const float l = OriginX(), t = OriginY();
    const float r = l + static_cast<float>(g_Config.ScreenWidth - 1),
                b = t + static_cast<float>(g_Config.ScreenHeight - 1);
    const SScreenVertex quad[4] = {Vertex(l, t, 0.5f, ct, 0, 0), Vertex(r, t, 0.5f, ct, 1, 0),
                                   Vertex(r, b, 0.5f, cb, 1, 1), Vertex(l, b, 0.5f, cb, 0, 1)};
    device->DrawPrimitiveUP(Platform::Primitive::TriangleFan, 2, quad, sizeof(SScreenVertex));
}

void CGameView::DrawRain() {
    Platform::GraphicsDevice* device = Device();
    int32_t dt = 1;
    if (g_pCurrentMission) {
        const int32_t ticks = g_pCurrentMission->m_iTicks;
        // Rain follows mission ticks. The first frame counts as 1 tick, a frame without a new tick
        // still as 1, so the rain keeps falling, and a gap of 100 as 4, so that the drops do not
        // leap.
        dt = m_iLastRainTick < 0 ? 1 : std::clamp(ticks - m_iLastRainTick, 1, 4);
        m_iLastRainTick = ticks;
    }
    if (CTexture* texture = GetRainTexture())
        g_Direct3d.SetTextureCached(0, texture);
    else
        ClearCurrentTexture();
    Filter(TextureFilter::Linear);
    // The top five bits of the daylight's blue, 0 to 31. They raise the tail's alpha from 0x20 at
    // dark to 0x3F at full blue.
    const uint32_t b = (GetDaylightColor() & 0xFFu) >> 3;
    const int32_t originX = static_cast<int32_t>(g_iDrawOriginX), originY = static_cast<int32_t>(g_iDrawOriginY);
    // The streaks go to the device in one call: a call per drop cost more than the drop.
    // The buffers stay from frame to frame.
    static std::vector<SScreenVertex> streaks;
    static std::vector<uint16_t> corners;
    streaks.clear();
    corners.clear();
    const auto flush = [&] {
        if (device && !streaks.empty())
            device->DrawIndexedPrimitiveUP(Platform::Primitive::TriangleList, 0, static_cast<uint32_t>(streaks.size()),
                                           static_cast<uint32_t>(corners.size() / 3), corners.data(), streaks.data(),
                                           sizeof(SScreenVertex));
        streaks.clear();
        corners.clear();
    };
    for (SRainDrop& drop : m_pRainDrops) {
        // At speed 40 and 1 tick a drop falls 20 pixels and drifts 5 to the right. Drops outside
        // the screen are moved as well, since the tests for drawing come later.
        drop.y += (drop.speed * dt) >> 1;
        if (drop.y > originY + g_Config.ScreenHeight) {
            // A drop that has left the bottom starts again 0 to 240 pixels above the top, in steps
            // of 16, with x from -512 to 1535. The room on the left feeds the screen's left side,
            // because drops drift to the right. Speed is 16 to 79, so faster drops are also
            // longer, 48 to 237.
            drop.y = (Platform::Rand() % 16) * -16;
            drop.x = Platform::Rand() % 2048 - 512;
            drop.speed = Platform::Rand() % 64 + 16;
            drop.length = 3 * drop.speed;
        }
        drop.x += (drop.speed * dt) >> 3;
        if (!device || drop.x < originX || drop.x > originX + g_Config.ScreenWidth)
            continue;
        // A streak still wholly above the screen changes no pixel.
        if (drop.y + drop.length + 16 < originY)
            continue;
        const auto x = static_cast<float>(drop.x), y = static_cast<float>(drop.y);
        const auto end = static_cast<float>(drop.y + drop.length + 16);
        const uint32_t head = 0x10A0C0FFu, tail = 0x00E0F0FFu | ((0x20u | b) << 24);
        // The two triangles of the fan 0-1-2-3, in its order.
        const auto first = static_cast<uint16_t>(streaks.size());
        for (int k : {0, 1, 2, 0, 2, 3})
            corners.push_back(static_cast<uint16_t>(first + k));
        // A slanted strip one pixel wide: it runs from x - 8 at the top to x + 8 at the bottom, 15
        // pixels to the right along its length.
        streaks.push_back(Vertex(x - 8, y, 0.5f, head, 0, 0));
        streaks.push_back(Vertex(x - 7, y, 0.5f, head, 1, 0));
        streaks.push_back(Vertex(x + 8, end, 0.5f, tail, 1, 1));
        streaks.push_back(Vertex(x + 7, end, 0.5f, tail, 0, 1));
        // Indices have 16 bits, so the batch goes out before it could outgrow them. At 65532
        // vertices four more would make 65536, so 16383 streaks are sent and the numbering starts
        // again at 0.
        if (streaks.size() + 4 > 0xFFFF)
            flush();
    }
    flush();
    Filter(TextureFilter::Point);
}

// Turns the shares counted by DrawTerrain into running loops, so it has to come after the terrain
// of the same frame.
void CGameView::UpdateAmbientSounds() {
    for (int32_t k = 0; k < kAtmoBits; ++k) {
        CSample*& loop = m_pAtmoSound[k];
        const float v = std::min(static_cast<float>(m_iAtmoShare[k]) / 256.0f, 1.0f);
        // A sound needs more than a tenth of the visible tiles: a share of 25 is 0.098 and ends
        // the loop, while 26 is 0.102 and keeps it.
        if (m_iAtmoShare[k] == 0 || v <= 0.1f) {
            if (loop && g_pSoundManager)
                g_pSoundManager->DeleteSample(loop);
            // The pointer is cleared along with the sample, so a deleted loop is not touched again
            // and the next rise of the share starts a new one.
            loop = nullptr;
            continue;
        }
        if (k >= kAtmoSoundBits || !g_pSoundManager)
            continue;
        // A failed start leaves null and is tried again on the next frame. The position is set
        // only here, so a running loop keeps the camera point at which it began.
        if (!loop) {
            loop = g_pSoundManager->PlaySound(kFirstAtmoSound + k, GetScreenId(this), 0, nullptr);
            if (loop)
                loop->SetPosition(static_cast<float>(m_iCameraX), static_cast<float>(m_iCameraY), 0.0f);
        }
        if (loop)
            loop->SetVolume(0.8f * v);
    }
}

// Works in two steps: it collects the visible tiles with their ambient bits, then draws those not
// covered by sprites. The shares are complete before the device is checked, so they are also right
// without one.
void CGameView::DrawTerrain() {
    if (!m_pWorld)
        return;
    CEnvironment& world = *m_pWorld;
    std::fill(std::begin(m_iAtmoShare), std::end(m_iAtmoShare), 0);
    m_iTilesDrawn = 0;
    SGridRange cells;
    const int right = m_iCameraX + static_cast<int>(static_cast<float>(g_Config.ScreenWidth) / m_fZoom - 1.0f);
    const int bottom = m_iCameraY + static_cast<int>(static_cast<float>(g_Config.ScreenHeight) / m_fZoom - 1.0f);
    RectToGridCells(&cells, m_iCameraX, right, m_iCameraY, bottom);
    AlphaTest(CompareFunc::NotEqual, 0);
    struct STile {
        int32_t x, y;
        const CTileUV* uv;
        CTexture* texture;
    };
    std::vector<STile> tiles;
    const CTileManager* manager = g_pTileManager;
    for (int32_t r = cells.firstRow; r <= cells.lastRow; ++r)
        for (int32_t c = cells.firstColumn; c <= cells.lastColumn; ++c) {
            if (!CWorldGrid::IsCell(c, r))
                continue;
            const int32_t t = world.Grid().Tile(c, r);
            // -1 marks a cell without a tile. It is neither drawn nor counted in the total for the
            // shares.
            if (t == -1)
                continue;
            // An entry the tile manager does not hold is skipped, never read past its pages.
            const CTileUV* uv = nullptr;
            CTexture* texture = nullptr;
            if (manager && t >= 0 && (t >> 5) < static_cast<int32_t>(manager->m_pPages.size())) {
                // The upper bits of the entry choose the page and the low five the tile in it: 70
                // is page 2, tile 6. That tile names the page of its texture in turn, which may be
                // a different one and is range-checked as well.
                uv = &manager->m_pPages[static_cast<size_t>(t >> 5)].aTiles[t & 31];
                if (uv->iPage >= 0 && uv->iPage < static_cast<int32_t>(manager->m_pPages.size()))
                    texture = manager->m_pPages[static_cast<size_t>(uv->iPage)].pTexture;
                else
                    uv = nullptr;
            }
            // Rows are 16 pixels apart and odd ones are shifted half a tile to the left. With the
            // camera at (32, 16), column 3 of row 5 lands at x = 192 - 32 - 32 = 128 and y = 80 -
            // 16 - 16 = 48. A tile without a picture is still added, so it counts for the shares.
            tiles.push_back({64 * c - m_iCameraX - 32 * (r % 2), 16 * r - m_iCameraY - 16, uv, texture});
            const auto bits = static_cast<uint32_t>(world.Grid().Bits(c, r));
            for (int32_t k = 0; k < kAtmoBits; ++k)
                if (bits & (1u << k))
                    ++m_iAtmoShare[k];
        }
    if (!tiles.empty())
        for (int32_t& share : m_iAtmoShare)
            if (share != 0)
                share = share * 256 / static_cast<int32_t>(tiles.size());
    Platform::GraphicsDevice* device = Device();
    if (!device)
        return;
    const uint32_t color = GetDaylightColor();
    const float z = m_fZoom, ox = OriginX(), oy = OriginY();
    for (const STile& tile : tiles) {
        // Coverage is asked in the same unzoomed, camera-relative pixels that MarkSeeThrough uses
        // to clear it.
        if (!tile.uv || (g_pBankMgr && g_pBankMgr->IsRectCovered(tile.x, tile.y, 64, 32)))
            continue;
        g_Direct3d.SetTextureCached(0, tile.texture);
        // The left and top edges reach 0.09 of a pixel outwards, so neighbouring tiles overlap
        // slightly and no seam shows when zooming puts the edges between pixels.
        const float l = (static_cast<float>(tile.x) - 0.09f) * z + ox, r = static_cast<float>(tile.x + 64) * z + ox;
        const float t = (static_cast<float>(tile.y) - 0.09f) * z + oy, b = static_cast<float>(tile.y + 32) * z + oy;
        const CTileUV& uv = *tile.uv;
        const SScreenVertex quad[4] = {
            Vertex(l, t, 0.0f, color, uv.fUMin, uv.fVMin), Vertex(r, t, 0.0f, color, uv.fUMax, uv.fVMin),
            Vertex(r, b, 0.0f, color, uv.fUMax, uv.fVMax), Vertex(l, b, 0.0f, color, uv.fUMin, uv.fVMax)};
        device->DrawPrimitiveUP(Platform::Primitive::TriangleFan, 2, quad, sizeof(SScreenVertex));
        ++m_iTilesDrawn;
    }
}

void CGameView::DrawOverlay() {
    if (!m_pWorld)
        return;
    ClearCurrentTexture();
    SetState(RenderState::ZWriteEnable, 1);
    DrawLine2D(0xFF000000u, 0, 0, g_Config.ScreenWidth, 0, 0.6f);
    if (m_bDragging) {
        // Keeps the band's first corner on its spot in the world while the map scrolls. If the
        // camera has moved from 100 to 120 at zoom 1.0, a corner begun at screen x 300 is now
        // drawn at 280.
        const int x1 = static_cast<int>(static_cast<float>(m_iDragCameraX - m_iCameraX) * m_fZoom) + m_iDragStartX;
        const int y1 = static_cast<int>(static_cast<float>(m_iDragCameraY - m_iCameraY) * m_fZoom) + m_iDragStartY;
        const int x2 = m_iDragX, y2 = m_iDragY;
        // The signs point from the start corner to the pointer, so the two faint frames lie one
        // pixel outside and one inside the bright one whichever way the band is pulled.
        const int sx = x1 <= x2 ? 1 : -1, sy = y1 <= y2 ? 1 : -1;
        DrawRect2D(0xFF60FF00u, x1, y1, x2, y2, 0.6f);
        DrawRect2D(0x4080FF00u, x1 - sx, y1 - sy, x2 + sx, y2 + sy, 0.6f);
        DrawRect2D(0x4080FF00u, x1 + sx, y1 + sy, x2 - sx, y2 - sy, 0.6f);
    }
    // Puts back the state that Draw set for the frame.
    SetState(RenderState::ZWriteEnable, 0);
}
