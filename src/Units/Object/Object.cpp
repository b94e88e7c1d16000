// CObject: construction, pictures by graphic state, placing, house and parent links.
#include "Units/Object/Object.h"

#include "Base/BankSprite.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/BaseMission.h"
#include "Platform/Random.h"
#include "Shell/Shell.h"
#include "Units/Fire.h"
#include "Units/Frames.h"
#include "Units/House/House.h"
#include "Units/Object/ObjectType.h"
#include "World/Environment/Environment.h"
#include "World/ObjectShape.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kSource = "src/Game/Object";
}

// Leaves the object without a picture; InitFromType is what gives an object made during play its
// type, children and place.
CObject::CObject(int32_t tableIndex) : m_iTableIndex(tableIndex) {
    m_iKind = kKindObject;
    Init();
}

CObject::~CObject() = default;

// The flags are indexed from 0 here, so the header's flag 8, the opacity in percent, is
// m_abFlags[7].
void CObject::Init() {
    m_bVisible = 1;
    m_bVehicle = 0;
    m_abFlags[0] = 1;
    for (int i = 1; i < 7; ++i)
        m_abFlags[i] = 0;
    m_abFlags[7] = 100;
    m_cGraphicState = kObjNormal;
    m_iPlayMode = 1;
    m_iRecordVersion = kObjectRecordVersion;
    m_iHouseDoor = 0;
    m_fDrawX = m_fDrawY = 0;
    m_iHeight = 0;
    m_pPicture = nullptr;
    m_iFrame = 0;
    m_bFireSource = 0;
    m_iHouseId = 0;
    m_ppHouse = nullptr;
    m_dwFrameTime = g_dwGameTime;
}

CObjectType* CObject::GetObjectType() const { return static_cast<CObjectType*>(m_pType); }

// The picture stays owned by the type and is shared by its objects, so callers must not delete it.
// The slot isn't range-checked.
CBankSprite* CObject::Picture(int32_t slot) const {
    const CObjectType* type = GetObjectType();
    return type ? type->m_apPictures[slot].get() : nullptr;
}

// The entry keeps a pointer into the type's child list, which must therefore outlive the entry and
// not be reallocated. A child of a particle type gets its own emitter, placed at the draw origin
// plus the child's offset, so m_fDrawX and m_fDrawY must be set before.
void CObject::StartChild(SObjectChildEntry& entry, const CObjectChild& record) {
    entry.pRecord = &record;
    entry.bForward = 1;
    entry.bLit = static_cast<uint8_t>(Platform::Rand() & 1);
    entry.iLastFrameTime = static_cast<int32_t>(g_dwGameTime);
    entry.pEmitter.reset();
    if (record.m_pType && record.m_pType->IsParticleType()) {
        entry.pEmitter = std::make_unique<CEmitter>();
        entry.pEmitter->CopySettings(*record.m_pType->m_pEmitter);
        entry.pEmitter->m_fX = m_fDrawX + record.m_sX;
        entry.pEmitter->m_fY = m_fDrawY + record.m_sY;
    }
}

// Entries run parallel to the type's child list, index for index. Children of group 0 start
// visible; those of other groups get an entry too, but hidden.
void CObject::MakeChildren() {
    m_Children.clear();
    const CObjectType* type = GetObjectType();
    if (type) {
        m_Children.resize(type->m_Children.size());
        for (size_t i = 0; i < type->m_Children.size(); ++i) {
            const CObjectChild& record = type->m_Children[i];
            SObjectChildEntry& entry = m_Children[i];
            entry.bVisible = record.m_iGroup == 0;
            StartChild(entry, record);
            // StartChild has just made an emitter if the child is of a particle type; a hidden
            // child must not keep it, or RestartEmitters would start it as well.
            if (record.m_iGroup != 0)
                entry.pEmitter.reset();
        }
    }
    m_iChildCount = static_cast<int32_t>(m_Children.size());
}

// The order matters: the draw origin is set before the emitter and the children, which are placed
// from it, and the emitter exists before SetAnimation, which does nothing for an object that has
// one. InitInstance comes last because it derives the fire from the graphic state.
void CObject::InitFromType(CObjectType* type, float x, float y) {
    CBaseObject::SetType(type);
    m_iHotX = type ? type->m_iHotX : 0;
    m_iHotY = type ? type->m_iHotY : 0;
    m_bVisible = 1;
    m_bVehicle = 0;
    for (int i = 0; i < 5; ++i)
        m_abFlags[i] = type ? type->m_abFlags[i] : (i == 0 ? 1 : 0);
    // The type's sixth flag goes to index 6, not 5: types hold six flags, while here index 5
    // starts cleared and index 7 takes the opacity.
    m_abFlags[6] = type ? type->m_abFlags[5] : 0;
    m_abFlags[5] = 0;
    m_abFlags[7] = type ? type->m_cOpacity : 100;
    m_cGraphicState = kObjNormal;
    m_iPlayMode = 1;
    m_pPicture = nullptr;
    m_iFrame = 0;
    m_dwFrameTime = g_dwGameTime;
    m_bFireSource = 0;
    m_ppParent = nullptr;
    m_iParentId = 0;
    m_FireTimers.clear();
    m_fDrawX = x;
    m_fDrawY = y;
    m_iHeight = 0;
    m_pEmitter.reset();
    if (type && type->IsParticleType()) {
        m_pEmitter = std::make_unique<CEmitter>();
        m_pEmitter->CopySettings(*type->m_pEmitter);
        m_pEmitter->m_fX = x;
        m_pEmitter->m_fY = y;
    }
    MakeChildren();
    SetAnimation(kObjNormal, false);
    InitInstance();
}

// An object with an emitter has no picture to choose, so it returns with its state unchanged.
// Otherwise the state is stored, the first picture present in the fallback order is taken, and the
// fire cells and the screen rectangle follow.
void CObject::SetAnimation(uint8_t state, bool keepFireCells) {
    if (m_pEmitter)
        return;
    const CObjectType* type = GetObjectType();
    CBankSprite* normal = Picture(kPicNormal);
    auto first = [&](std::initializer_list<int32_t> slots) -> CBankSprite* {
        for (int32_t s : slots)
            if (CBankSprite* p = Picture(s))
                return p;
        return nullptr;
    };
    // Small fire needs either its own picture or small flames in the type; with neither it becomes
    // full fire. This precedes the store below, so the stored state, the picture and the fire
    // cells all agree.
    if (state == kObjSmallFire && !Picture(kPicSmallFire) && !(type && !type->m_SmallFires.empty()))
        state = kObjFire;
    m_cGraphicState = state;
    switch (state) {
    case kObjNormal:
        m_pPicture = normal;
        break;
    case kObjFire:
        // A fallback changes the picture only: a type with nothing but a normal picture shows that
        // one while m_cGraphicState still says fire.
        m_pPicture = first({kPicFire, kPicHalfburned, kPicNormal});
        break;
    case kObjSmallFire:
        m_pPicture = first({kPicSmallFire, kPicNormal});
        break;
    case kObjHalfburned:
        m_pPicture = first({kPicHalfburned, kPicNormal});
        break;
    case kObjFullburned:
        m_pPicture = first({kPicFullburned, kPicHalfburned, kPicNormal});
        break;
    default:
        break;
    }
    // Both fire states set the cells and both burnt states clear them; the normal state leaves
    // them as they are.
    if (!keepFireCells) {
        if (state == kObjFire || state == kObjSmallFire)
            SetFireCells(*this, true);
        else if (state == kObjHalfburned || state == kObjFullburned)
            SetFireCells(*this, false);
    }
    if (!m_pPicture)
        ReportError(kSource, 0, 3, "CObject::SetAnimation() has zeroed anim (%s)", GetName());
    UpdateScreenRect();
}

// The draw origin is saved in whole pixels before the base call and put back after it, and the
// position is then rebuilt from it. With a draw origin of 100.7 and a hot spot of 16, the object
// ends with draw origin 100 and position 116.
void CObject::InitType(CBaseType* type) {
    float x = static_cast<float>(static_cast<int32_t>(m_fDrawX));
    float y = static_cast<float>(static_cast<int32_t>(m_fDrawY));
    CBaseObject::InitType(type);
    SetAnimation(kObjNormal, false);
    m_fDrawX = x;
    m_fDrawY = y;
    m_fPosX = x + static_cast<float>(m_iHotX);
    m_fPosY = y + static_cast<float>(m_iHotY);
    UpdateFootprint();
}

void CObject::UpdateDrawOrigin() {
    CBaseObject::UpdateDrawOrigin();
    if (m_pEmitter) {
        m_pEmitter->m_fX = m_fDrawX;
        m_pEmitter->m_fY = m_fDrawY;
    }
}

// The footprint shape is laid out from the draw origin, not from the hot spot position.
void CObject::UpdateFootprint() {
    UpdateScreenRect();
    AssignShape(m_Footprint, m_pType ? m_pType->m_ppFootprints[0] : nullptr, m_fDrawX, m_fDrawY);
}

void CObject::GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t) const {
    AssignShape(out, m_pType ? m_pType->m_ppFootprints[0] : nullptr, m_fDrawX + dx, m_fDrawY + dy);
}

// Here (x, y) is a hot spot position, so the hot spot is taken off to get the draw origin the
// shape needs: x 200 with hot spot 16 gives 184. The object itself doesn't move.
void CObject::GetFootprintAt(CFloorPolygon& out, float x, float y, int32_t) const {
    AssignShape(out, m_pType ? m_pType->m_ppFootprints[0] : nullptr, x - static_cast<float>(m_iHotX),
                y - static_cast<float>(m_iHotY));
}

int32_t CObject::GetMinLength() const { return m_pType ? m_pType->m_iMinLength : 0; }
int32_t CObject::GetMaxLength() const { return m_pType ? m_pType->m_iMaxLength : 0; }
int32_t CObject::GetMinWidth() const { return m_pType ? m_pType->m_iMinWidth : 0; }
int32_t CObject::GetMaxWidth() const { return m_pType ? m_pType->m_iMaxWidth : 0; }
int32_t CObject::GetLengthSquared(int32_t, int32_t) const { return m_pType ? m_pType->GetLengthSquared() : 0; }

// The id is kept beside the handle so that a later check can tell whether the handle still refers
// to the same object. A null or empty handle clears the parent id to 0.
void CObject::SetParent(CBaseObject** handle) {
    m_ppParent = handle;
    m_iParentId = handle && *handle ? (*handle)->m_iId : 0;
}

// A filled handle enters the house, a null or empty one leaves it. Both sides are kept in step:
// the object holds handle and id, the house a link back to the object's handle. The layer is 2
// inside and 0 outside.
void CObject::SetInHouse(CBaseObject** house) {
    if (house && *house) {
        m_ppHouse = house;
        m_iHouseId = (*house)->m_iId;
        if (CHouse* h = dynamic_cast<CHouse*>(*house))
            CObjectLink::Add(h->m_Links, m_ppHandle, kKindObject, 0);
        // Entering resets the door, so SetHouseDoor has to be called after this method.
        m_iHouseDoor = 0;
        m_iLayer = 2;
        return;
    }
    // The stored handle is dereferenced only once its id still matches, as the house may be gone
    // by now.
    if (m_ppHouse && IsHandleValid(m_ppHouse, m_iHouseId))
        if (CHouse* h = dynamic_cast<CHouse*>(*m_ppHouse))
            CObjectLink::Remove(h->m_Links, m_ppHandle);
    m_ppHouse = nullptr;
    m_iHouseId = -1;
    m_iLayer = 0;
}

// The door is stored on the object even without a house; with a valid one, the copy in the house's
// link is updated too.
void CObject::SetHouseDoor(int32_t door) {
    m_iHouseDoor = door;
    if (!m_ppHouse || !IsHandleValid(m_ppHouse, m_iHouseId))
        return;
    if (CHouse* h = dynamic_cast<CHouse*>(*m_ppHouse))
        for (CObjectLink& link : h->m_Links)
            if (link.ppHandle == m_ppHandle)
                link.iDoor = door;
}

// The result points to a member that the next call refills, so it is a snapshot: later house or
// door changes don't show in it until then.
const SHouseLink* CObject::GetHouseLink() const {
    m_HouseLinkView = {m_ppHouse, m_iHouseId, m_iHouseDoor};
    return &m_HouseLinkView;
}

int32_t CObject::GetSightBlock() const {
    const CObjectType* type = GetObjectType();
    if (!type)
        return 2;
    return m_iEnergy == 0 && m_bBurnt ? type->m_cBurntSight : type->m_cSight;
}

// Id 0 stands for no child and finds nothing, even if a record carries it.
const CObjectChild* CObject::FindChildRecord(int32_t id) const {
    const CObjectType* type = GetObjectType();
    if (!type || id == 0)
        return nullptr;
    for (const CObjectChild& record : type->m_Children)
        if (record.m_iId == id)
            return &record;
    return nullptr;
}

// Tries real positions with SetPosition, taking a zero result as a free place. Rings are half the
// object's greatest width apart and stay below radiusLimit: width 40 and limit 100 give radii 20,
// 40, 60 and 80. x and y change only on success.
bool CObject::FindFreeSpot(int32_t& x, int32_t& y, int32_t radiusLimit, int32_t sideMask) {
    if (!m_pType || sideMask == 0)
        return false;
    const int32_t s = GetMaxWidth() / 2;
    const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    bool found = false;
    // The test of s keeps a width of 0 or 1 from looping forever, since r would then never grow.
    for (int32_t r = s; s > 0 && r < radiusLimit && !found; r += s) {
        for (int32_t a = 0; a <= 352 && !found; a += 16) {
            // Angles start at the right and turn downwards, as y grows down the screen. Each side
            // covers 45 degrees either way: mask 2 alone tries 0, 16, 32, 320, 336 and 352.
            bool allowed = ((sideMask & 2) && (a <= 45 || a >= 315)) || ((sideMask & 1) && a >= 135 && a <= 225) ||
                           ((sideMask & 8) && a >= 45 && a <= 135) || ((sideMask & 4) && a >= 225 && a <= 315);
            if (!allowed)
                continue;
            double rad = a * 3.14159265358979323846 / 180.0;
            float px = x0 + static_cast<float>(r * std::cos(rad));
            float py = y0 + static_cast<float>(r * std::sin(rad));
            if (!SetPosition(px, py, true, 0)) {
                x = static_cast<int32_t>(px);
                y = static_cast<int32_t>(py);
                found = true;
            }
        }
    }
    // The trials have moved the object, so it goes back to the start whether or not a place was
    // found; the caller does the actual move.
    SetPosition(x0, y0, false, 0);
    return found;
}

int32_t CObject::GetImageWidth() const {
    if (m_pEmitter)
        return TruncToInt(m_pEmitter->m_fMaxX - m_pEmitter->m_fMinX);
    const CBankFrame* frame = m_pPicture ? m_pPicture->GetFrame(m_iFrame) : nullptr;
    return frame ? frame->iWidth : 0;
}

int32_t CObject::GetImageHeight() const {
    if (m_pEmitter)
        return TruncToInt(m_pEmitter->m_fMaxY - m_pEmitter->m_fMinY);
    const CBankFrame* frame = m_pPicture ? m_pPicture->GetFrame(m_iFrame) : nullptr;
    return frame ? frame->iHeight : 0;
}

// The colour is handed to the type's pictures, which other objects of the type share, for the
// frames shown now. Hidden children are included.
void CObject::SetColor(uint32_t argb) {
    if (m_pPicture)
        m_pPicture->SetColor(m_iFrame, argb);
    for (SObjectChildEntry& child : m_Children) {
        const CObjectType* t = child.pRecord ? child.pRecord->m_pType : nullptr;
        if (t && t->m_apPictures[kPicNormal])
            t->m_apPictures[kPicNormal]->SetColor(child.iFrame, argb);
    }
    m_dwColor = argb;
}

// Emitters start from the mission's clock at 50 time units a tick, so tick 200 gives 10000;
// without a mission the game time serves.
void CObject::RestartEmitters() {
    int32_t start = g_pCurrentMission ? g_pCurrentMission->m_iTicks * 50 : static_cast<int32_t>(g_dwGameTime);
    auto restart = [start](CEmitter* e) {
        if (e)
            e->Restart(start);
    };
    restart(m_pEmitter.get());
    for (SObjectChildEntry& child : m_Children)
        restart(child.pEmitter.get());
}

// Drops the parent, so SetParent must come after it. The timers are made before
// FireFromGraphicState and sized for the longer flame list, so that one array serves both: 3 small
// and 5 big flames give 5 timers.
void CObject::InitInstance() {
    m_ppParent = nullptr;
    m_iParentId = 0;
    PlaceAtDrawOrigin(*this);
    const CObjectType* type = GetObjectType();
    size_t timers = type ? std::max(type->m_SmallFires.size(), type->m_BigFires.size()) : 0;
    m_FireTimers.assign(timers, SFireTimer{static_cast<int32_t>(g_dwGameTime), 0, 0, 0});
    FireFromGraphicState();
    RestartEmitters();
}

CBankSprite* NormalOf(const CObjectType* type) { return type ? type->m_apPictures[kPicNormal].get() : nullptr; }

void WidenRect(CFloorPolygon& r, int left, int top, int right, int bottom) {
    r.m_iLeft = std::min(r.m_iLeft, left);
    r.m_iTop = std::min(r.m_iTop, top);
    r.m_iRight = std::max(r.m_iRight, right);
    r.m_iBottom = std::max(r.m_iBottom, bottom);
}

// The frame's own offset is added to (x, y): x 100, offset -5 and width 20 widen the rectangle to
// cover 95 to 115. Without a picture or frame it stays unchanged.
void WidenByFrame(CFloorPolygon& r, CBankSprite* picture, int32_t frame, int x, int y) {
    const CBankFrame* f = picture ? picture->GetFrame(frame) : nullptr;
    if (f)
        WidenRect(r, x + f->iXOffset, y + f->iYOffset, x + f->iXOffset + f->iWidth, y + f->iYOffset + f->iHeight);
}

// Turns a recorded frame into one the picture has. With 8 frames, 12 becomes 7, -3 becomes 0 and
// -1 asks for a random one. The empty case goes first because the modulo below would divide by
// zero.
int32_t ClampRecordFrame(int32_t frame, const CBankSprite* picture) {
    int32_t count = picture ? picture->GetFrameCount() : 0;
    if (count <= 0)
        return 0;
    if (frame >= count)
        return count - 1;
    if (frame == -1)
        return (Platform::Rand() * Platform::Rand()) % count;
    return frame < 0 ? 0 : frame;
}

// One random step, scaled by flicker, is added to all three colour channels, while alpha is kept.
// A random remainder of 4 with flicker 2 gives (12 - 4) * 2 = 16, so 100 becomes 116 and 250 is
// held at 255 instead of spilling into the next channel.
uint32_t FlickerColor(uint32_t base, int32_t flicker) {
    int32_t d = (12 - Platform::Rand() % 24) * flicker;
    uint32_t out = base & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int32_t c = static_cast<int32_t>((base >> shift) & 0xFF) + d;
        out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << shift;
    }
    return out;
}
