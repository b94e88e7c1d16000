// CHouse: construction, pictures by graphic state, doors, links, the level record.
#include "Units/House/House.h"

#include "Base/BankSprite.h"
#include "Base/FileCoordinate.h"
#include "Base/Log.h"
#include "Mission/BaseMission.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/Fire.h"
#include "Units/Frames.h"
#include "Units/House/HouseType.h"
#include "Units/Object/ObjectType.h"
#include "World/Environment/Environment.h"
#include "World/ObjectShape.h"
#include "World/TypeHolder.h"
#include "World/WorldServices.h"

namespace {
// Turns a level record and a house type into a placed building and switches its pictures.
// LoadInstance reads the record, matches child slots to the type's child records, lets
// StartChildren set frames and emitters, and ends in InitInstance, which places doors, sizes the
// flame timers and sets the picture again. A graphic state is a single bit whose index picks the
// picture. Pictures and child records stay with the type and the house keeps plain pointers to
// them, so the type must outlive the house.
constexpr const char* kSource = "src/Game/House";
constexpr int32_t kNameMax = 1024;

// State 16 is bit 4 and gives slot 4; zero or a mix of bits such as 3 matches no slot and gives
// -1.
int32_t PictureSlot(uint8_t state) {
    for (int32_t i = 0; i < kHousePictures; ++i)
        if (state == (1 << i))
            return i;
    return -1;
}
} // namespace

// The newest link comes first. An empty or null handle gives id 0, and the handle's address is
// kept because Remove searches by it.
void CObjectLink::Add(std::vector<CObjectLink>& list, CBaseObject** handle, int32_t kind, int32_t door) {
    CObjectLink link;
    link.iKind = kind;
    link.iId = handle && *handle ? (*handle)->m_iId : 0;
    link.ppHandle = handle;
    link.iDoor = door;
    list.insert(list.begin(), link);
}

// Compares handle addresses, not the objects behind them: a second handle to the same object does
// not match. Nothing changes when the handle is null or unknown.
void CObjectLink::Remove(std::vector<CObjectLink>& list, CBaseObject** handle) {
    if (!handle)
        return;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->ppHandle == handle) {
            list.erase(it);
            return;
        }
    }
}

CHouse::CHouse() {
    m_iKind = kKindHouse;
    m_bVisible = 1;
    m_bVehicle = 0;
    m_iPlayMode = 1;
}

CHouse::~CHouse() = default;

CHouseType* CHouse::GetHouseType() const { return static_cast<CHouseType*>(m_pType); }

CBankSprite* CHouse::Picture(uint8_t state) const {
    const CHouseType* type = GetHouseType();
    int32_t slot = PictureSlot(state);
    return type && slot >= 0 ? type->m_apPictures[slot].get() : nullptr;
}

void CHouse::SetAnimation(uint8_t state) {
    m_cGraphicState = state;
    // A value that names no state keeps the current picture.
    if (int32_t slot = PictureSlot(state); slot >= 0) {
        // The fallback stays on the same side: without a picture for state 64 the house shows that
        // of state 16.
        const uint8_t standard = slot >= kInStandard ? kInStandardState : kOutStandardState;
        CBankSprite* picture = Picture(state);
        m_pPicture = picture ? picture : Picture(standard);
        if (!m_pPicture)
            ReportError(kSource, 0, 3, "CHouse::SetAnimation() has zeroed anim (%s)", GetName());
    }
    UpdateScreenRect();
}

void CHouse::SetInterior(bool inside) {
    // Inside states are the outside ones shifted by four bits: 1, 2, 4, 8 become 16, 32, 64, 128.
    const int shift = inside ? 4 : 0;
    bool anyFirst = false;
    for (int i = 0; i < 3; ++i)
        anyFirst = anyFirst || Picture(static_cast<uint8_t>((1 << i) << shift));
    // A side whose sole picture is the fully burned one is refused and the house stays as it is; a
    // side with no picture at all passes.
    if (!anyFirst && Picture(static_cast<uint8_t>(8 << shift)))
        return;
    m_bInterior = inside ? 1 : 0;
    UpdateAnimation();
}

int32_t CHouse::GetDoorAt(float x, float y) const {
    const CHouseType* type = GetHouseType();
    if (!type)
        return -1;
    // Door areas of the type are relative to the draw origin, so the point is brought there: x 530
    // with an origin of 500 tests 30.
    int px = static_cast<int>(x - m_fDrawX), py = static_cast<int>(y - m_fDrawY);
    int32_t doors = std::min<int32_t>(type->m_iDoorCount, static_cast<int32_t>(type->m_pDoors.size()));
    for (int32_t i = 0; i < doors; ++i)
        if (type->m_pDoors[i] && IsPointInPolygon(*type->m_pDoors[i], px, py))
            return i;
    return -1;
}

void CHouse::InitType(CBaseType* type) {
    if (!type)
        return;
    m_pType = type;
    SetAnimation(m_bInterior ? kInStandardState : kOutStandardState);
}

void CHouse::UpdateFootprint() {
    UpdateScreenRect();
    AssignShape(m_Footprint, m_pType ? m_pType->m_ppFootprints[0] : nullptr, m_fDrawX, m_fDrawY);
    // A house that is moved (a container on the crane) takes its doors along.
    PlaceDoors();
}

void CHouse::GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t) const {
    AssignShape(out, m_pType ? m_pType->m_ppFootprints[0] : nullptr, m_fDrawX + dx, m_fDrawY + dy);
}

// Here (x, y) is where the hot spot would stand; taking the hot spot off gives the draw origin.
// With a hot spot of (40, 60), the point (500, 300) places the shape at (460, 240). The selector
// is ignored, as footprint 0 serves for all its values.
void CHouse::GetFootprintAt(CFloorPolygon& out, float x, float y, int32_t) const {
    AssignShape(out, m_pType ? m_pType->m_ppFootprints[0] : nullptr, x - static_cast<float>(m_iHotX),
                y - static_cast<float>(m_iHotY));
}

int32_t CHouse::GetMinLength() const { return m_pType ? m_pType->m_iMinLength : 0; }
int32_t CHouse::GetMaxLength() const { return m_pType ? m_pType->m_iMaxLength : 0; }
int32_t CHouse::GetMinWidth() const { return m_pType ? m_pType->m_iMinWidth : 0; }
int32_t CHouse::GetMaxWidth() const { return m_pType ? m_pType->m_iMaxWidth : 0; }
int32_t CHouse::GetLengthSquared(int32_t, int32_t) const { return m_pType ? m_pType->GetLengthSquared() : 0; }

void CHouse::PlaceDoors() {
    CHouseType* type = GetHouseType();
    // Runs over the whole array, so slots past the type's doors are handed a null shape instead of
    // being left out.
    for (int32_t i = 0; i < kHouseDoors; ++i) {
        const CFloorPolygon* door = type && i < type->m_iDoorCount && i < static_cast<int32_t>(type->m_pDoors.size())
                                        ? type->m_pDoors[i].get()
                                        : nullptr;
        AssignShape(m_aDoors[i], door, m_fDrawX, m_fDrawY);
    }
}

bool CHouse::ShowsFullburned() const {
    return m_cGraphicState == (m_bInterior ? kInFullburnedState : kOutFullburnedState);
}

CBankSprite* CHouse::ChildPicture(const SHouseChildEntry& entry) const {
    const CObjectType* t = entry.pRecord ? entry.pRecord->m_pType : nullptr;
    if (!t)
        return nullptr;
    if (ShowsFullburned() && t->m_apPictures[kPicFullburned])
        return t->m_apPictures[kPicFullburned].get();
    return t->m_apPictures[kPicNormal].get();
}

void CHouse::StartChildren() {
    const uint32_t now = g_dwGameTime;
    for (auto* side : {&m_OutsideChildren, &m_InsideChildren}) {
        for (SHouseChildEntry& e : *side) {
            e.iLastFrameTime = static_cast<int32_t>(now);
            // A start frame is cut to the child's picture; -1 picks one at random.
            e.iFrame = ClampRecordFrame(e.iStartFrame, ChildPicture(e));
        }
    }
    m_Emitters.clear();
    for (const SHouseChildEntry& e : m_OutsideChildren) {
        // Children that are no particle types get an emitter as well, so that index i means the
        // same child in both lists.
        m_Emitters.push_back(std::make_unique<CEmitter>());
        const CObjectType* t = e.pRecord ? e.pRecord->m_pType : nullptr;
        if (t && t->IsParticleType())
            m_Emitters.back()->CopySettings(*t->m_pEmitter);
    }
}

void CHouse::RestartEmitters() {
    // Emitter time follows mission ticks at 50 per tick, so tick 200 starts at 10000; without a
    // mission the game clock serves.
    int32_t start = g_pCurrentMission ? g_pCurrentMission->m_iTicks * 50 : static_cast<int32_t>(g_dwGameTime);
    for (size_t i = 0; i < m_Emitters.size() && i < m_OutsideChildren.size(); ++i) {
        const CObjectType* t = m_OutsideChildren[i].pRecord ? m_OutsideChildren[i].pRecord->m_pType : nullptr;
        if (t && t->IsParticleType() && m_Emitters[i])
            m_Emitters[i]->Restart(start);
    }
}

// Sets up what depends on the type and the graphic state, so both must be filled in before.
// SetAnimation stays last because the screen rectangle it builds depends on m_bInterior.
void CHouse::InitInstance() {
    PlaceAtDrawOrigin(*this);
    PlaceDoors();
    FireFromGraphicState();
    m_bInterior = m_cGraphicState >= kInStandardState ? 1 : 0;
    m_bKeepInterior = 0;
    const CHouseType* type = GetHouseType();
    for (int32_t i = 0; i < kHouseFlameLists; ++i) {
        size_t n = type ? type->m_aFlames[i].size() : 0;
        // One timer per flame record keeps the indexes of both lists equal; old timers are dropped
        // and start again at frame 0, unlit.
        m_aFlameTimers[i].assign(n, SFlameTimer{0, static_cast<int32_t>(g_dwGameTime), 0, 0});
    }
    RestartEmitters();
    SetAnimation(m_cGraphicState);
}

namespace {

// The child values of one side as a level record stores them.
struct SRecordChildren {
    int32_t aiIds[kHouseChildSlots] = {};
    uint8_t abVisible[kHouseChildSlots] = {};
    int32_t aiStart[kHouseChildSlots] = {};
    uint8_t acMode[kHouseChildSlots] = {};
};

// Slots are packed: ids 3, 0, 1 give two entries, the second with the values of slot 2. Id 0 and
// ids unknown to the type are skipped, and there are never more entries than records.
void TakeChildren(const SRecordChildren& in, int32_t n, const std::vector<CHouseChild>& records,
                  std::vector<SHouseChildEntry>& out) {
    out.clear();
    for (int32_t k = 0; k < n; ++k) {
        if (out.size() >= records.size() || in.aiIds[k] == 0)
            continue;
        const CHouseChild* record = nullptr;
        for (const CHouseChild& r : records)
            if (r.m_iId == in.aiIds[k]) {
                record = &r;
                break;
            }
        if (!record)
            continue;
        SHouseChildEntry e;
        // Points into the type's vector, which must not grow or shrink while the house uses it.
        e.pRecord = record;
        e.bVisible = in.abVisible[k];
        e.iStartFrame = in.aiStart[k];
        e.cPlayMode = in.acMode[k];
        e.bLit = static_cast<uint8_t>(Platform::Rand() & 1);
        e.bForward = 1;
        out.push_back(e);
    }
}

CHouseType* FindHouseType(const std::string& name) {
    return g_pTypeHolder ? g_pTypeHolder->LoadHouseType(name, kOnDemand) : nullptr;
}

} // namespace

// Reads the fields in file order and returns false on a bad stream, version, type or height. By
// then the name, type and position may already have changed, so a house that failed must not be
// used.
bool CHouse::LoadInstance(Platform::BinaryReader& in) {
    const int32_t version = in.I32();
    if (in.Failed())
        return false;
    if (version < 0 || version > kHouseRecordVersion) {
        ReportError(kSource, 0, 0, "Invalid Houseinstance version %d expected %d\n", version, kHouseRecordVersion);
        return false;
    }
    m_iRecordVersion = version;
    std::string name, typeName;
    if (!in.String(name, kNameMax) || !in.String(typeName, kNameMax, false))
        return false;
    if (name != "unnamed")
        SetName(name.c_str());
    // A record whose type is missing is still read to its end, so that the next
    // record starts where it should.
    CHouseType* type = typeName.empty() ? nullptr : FindHouseType(typeName);
    if (!type)
        ReportError(kSource, 0, 0, "Can't find HouseType \"%s\" for Instance \"%s\"", typeName.c_str(), GetName());
    m_pType = type;
    const int32_t position = in.I32();
    // Low half x, high half y, both signed 16 bit: 0xFFF60064 gives x 100 and y -10.
    m_fDrawX = static_cast<float>(static_cast<int16_t>(position & 0xFFFF));
    m_fDrawY = static_cast<float>(static_cast<int16_t>((static_cast<uint32_t>(position) >> 16) & 0xFFFF));
    if (version >= 5)
        m_iHeight = in.I32();
    m_bVisible = in.U8();
    m_bVehicle = in.U8();
    m_bCoolDown = in.U8();
    const uint8_t state = in.U8();
    const int32_t frame = in.I32();
    m_iPlayMode = in.U8();
    m_cReserved = in.U8();
    if (version >= 4)
        m_iEntry = in.I32();
    if (version >= 8)
        m_cDrawLevel = in.I8();
    m_bBurning = version >= 7 ? in.U8() : 0;
    // Records before version 6 hold half the slots per side and no ids; slot k then means child id
    // k + 1.
    const int32_t n = version >= 6 ? kHouseChildSlots : kHouseChildSlots / 2;
    SRecordChildren outside, inside;
    for (int32_t k = 0; k < kHouseChildSlots; ++k)
        outside.aiIds[k] = inside.aiIds[k] = k + 1;
    if (version >= 6) {
        for (int32_t& id : outside.aiIds)
            id = in.I32();
        for (int32_t& id : inside.aiIds)
            id = in.I32();
    }
    in.Bytes(outside.abVisible, static_cast<size_t>(n));
    in.Bytes(inside.abVisible, static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        outside.aiStart[k] = in.I32();
    for (int32_t k = 0; k < n; ++k)
        inside.aiStart[k] = in.I32();
    in.Bytes(outside.acMode, static_cast<size_t>(n));
    in.Bytes(inside.acMode, static_cast<size_t>(n));
    if (in.Failed() || !type || !IsFileCoordinate(m_iHeight))
        return false;

    // The picture must be set before the frame, which is cut to it.
    SetAnimation(state);
    m_iFrame = ClampRecordFrame(frame, m_pPicture);
    TakeChildren(outside, n, type->m_OutdoorChildren, m_OutsideChildren);
    TakeChildren(inside, n, type->m_IndoorChildren, m_InsideChildren);
    m_iOutsideChildCount = static_cast<int32_t>(m_OutsideChildren.size());
    m_iInsideChildCount = static_cast<int32_t>(m_InsideChildren.size());
    // Must precede StartChildren: ChildPicture takes state 128 as fully burned only when the side
    // is already inside, and the picture it picks limits the start frame.
    m_bInterior = state >= kInStandardState ? 1 : 0;
    StartChildren();
    m_iHotX = type->m_iHotX;
    m_iHotY = type->m_iHotY;
    InitInstance();
    return true;
}
