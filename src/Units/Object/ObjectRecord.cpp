// CObject: the level record and the savegame record.
#include "Base/BankSprite.h"
#include "Base/FileCoordinate.h"
#include "Base/Log.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/Frames.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "World/Environment/Environment.h"
#include "World/Material.h"
#include "World/Savegame.h"
#include "World/StuffHolder.h"
#include "World/TypeHolder.h"
#include "World/WorldServices.h"

namespace {

constexpr const char* kSource = "src/Game/Object";
constexpr int32_t kNameMax = 1024;
// More child records than a type can list is a damaged record.
constexpr int32_t kMaxChildRecords = 65536;
constexpr int32_t kMaxFireTimers = 65536;

CObjectType* FindObjectType(const std::string& name, const std::string& category) {
    return g_pTypeHolder ? g_pTypeHolder->LoadObjectType(name, category, kOnDemand) : nullptr;
}

// Times are saved as ages because the game clock may read differently after loading. An age of 200
// loaded at time 100 becomes -100, and at time 150 it reads as 250: the unsigned subtraction wraps
// correctly.
int32_t Age(int32_t lastTime) { return static_cast<int32_t>(g_dwGameTime - static_cast<uint32_t>(lastTime)); }
int32_t FromAge(int32_t age) { return static_cast<int32_t>(g_dwGameTime - static_cast<uint32_t>(age)); }

// Holds one child record while the list is read, so that m_Children is changed only after the
// whole list has arrived.
struct SChildValues {
    int32_t iId;
    uint8_t bVisible;
    int32_t iFrame;
    uint8_t cMode;
};

} // namespace

bool CObject::ReadChildren(Platform::BinaryReader& in) {
    const CObjectType* type = GetObjectType();
    // Records before version 7 hold no children, so they are built from the type and nothing is
    // read.
    if (m_iRecordVersion < 7) {
        MakeChildren();
        return true;
    }
    const int32_t m = in.I32();
    // The count is checked before it sizes the vector, so a damaged record cannot ask for a huge
    // or negative length.
    if (in.Failed() || m < 0 || m > kMaxChildRecords) {
        in.Fail();
        return false;
    }
    std::vector<SChildValues> values(static_cast<size_t>(m));
    for (int32_t k = 0; k < m; ++k) {
        SChildValues& v = values[static_cast<size_t>(k)];
        // Before version 9 the id is not stored, and a record's place stands for it: record 2
        // takes the id of the type's child 2. Past the end of the type's list the id is 0.
        if (m_iRecordVersion >= 9)
            v.iId = in.I32();
        else
            v.iId = type && k < static_cast<int32_t>(type->m_Children.size()) ? type->m_Children[k].m_iId : 0;
        v.bVisible = in.U8();
        v.iFrame = in.I32();
        v.cMode = in.U8();
    }
    if (in.Failed())
        return false;
    m_Children.clear();
    const size_t limit = type ? type->m_Children.size() : 0;
    for (const SChildValues& v : values) {
        // No more entries are kept than the type lists. The surplus has already been read, so the
        // stream position is still right.
        if (m_Children.size() >= limit)
            break;
        const CObjectChild* record = FindChildRecord(v.iId);
        // Children saved as invisible are left out entirely, not kept as hidden entries.
        if (!record || record->m_iGroup != 0 || v.bVisible == 0)
            continue;
        SObjectChildEntry& e = m_Children.emplace_back();
        e.bVisible = v.bVisible;
        e.cPlayMode = v.cMode;
        // The stored frame is fitted to the child's picture, whose frame count may not match the
        // record.
        e.iFrame = ClampRecordFrame(v.iFrame, NormalOf(record->m_pType));
        StartChild(e, *record);
    }
    m_iChildCount = static_cast<int32_t>(m_Children.size());
    return true;
}

// Returns true only for an object that is ready to use. Reading follows the stream order exactly,
// and fields added by later versions are read only from the version that has them.
bool CObject::LoadInstance(Platform::BinaryReader& in) {
    const int32_t version = in.I32();
    if (in.Failed())
        return false;
    if (version < 3 || version > kObjectRecordVersion) {
        ReportError(kSource, 0, 0, "Wrong ObjectIntance Version %d expected %d.", version, kObjectRecordVersion);
        return false;
    }
    m_iRecordVersion = version;
    std::string name, typeName, category;
    if (!in.String(name, kNameMax))
        return false;
    // A record without a name of its own carries the word "unnamed", which is not set as a name.
    if (name != "unnamed")
        SetName(name.c_str());
    const int32_t emitterFlag = version >= 5 ? in.I32() : 0;
    int32_t typeLength = in.I32();
    if (in.Failed() || typeLength < 0 || typeLength > kNameMax) {
        in.Fail();
        return false;
    }
    if (typeLength > 0) {
        // One byte more than the length is read, since a closing byte follows the text: a length
        // of 4 takes 5 bytes. The assign then leaves it out. A length of 0 has neither this byte
        // nor a category.
        std::vector<char> bytes(static_cast<size_t>(typeLength) + 1);
        in.Bytes(bytes.data(), bytes.size());
        typeName.assign(bytes.data(), static_cast<size_t>(typeLength));
        if (!in.String(category, kNameMax))
            return false;
    }
    CObjectType* type = typeLength > 0 ? FindObjectType(typeName, category) : nullptr;
    // A record that cannot be used is still read to its end, so that the next record
    // starts where it should.
    bool usable = true;
    // A type is usable if it has a picture or is a particle type; one with neither could not be
    // shown.
    if (!type || (!NormalOf(type) && !type->IsParticleType())) {
        ReportError(kSource, 0, 0, "Can't find ObjectType \"%s-%s\" in Instance \"%s\"", typeName.c_str(),
                    category.c_str(), GetName());
        usable = false;
        type = nullptr;
    }
    CBaseObject::SetType(type);
    m_pEmitter.reset();
    if (emitterFlag != 0 && type) {
        // Each object gets an emitter of its own, with only the settings copied from the type.
        m_pEmitter = std::make_unique<CEmitter>();
        if (type->m_pEmitter)
            m_pEmitter->CopySettings(*type->m_pEmitter);
    }
    const int32_t houseIndex = in.I32();
    // The door field exists only in records with a house, so reading it without one would shift
    // everything after it.
    const int32_t linkDoor = houseIndex != -1 ? in.I32() : 0;
    if (version >= 11)
        m_iHouseDoor = in.I32();
    const int32_t position = in.I32();
    // Two signed 16-bit values share the word, x in the low half: 0xFFF60064 gives x 100 and y
    // -10. The casts to int16_t keep negative positions negative.
    m_fDrawX = static_cast<float>(static_cast<int16_t>(position & 0xFFFF));
    m_fDrawY = static_cast<float>(static_cast<int16_t>((static_cast<uint32_t>(position) >> 16) & 0xFFFF));
    if (version >= 8)
        m_iHeight = in.I32();
    m_bVisible = in.U8();
    m_bVehicle = in.U8();
    m_abFlags[0] = in.U8();
    // Reads a flag if the record's version has it; otherwise takes the type's value, or 0 for
    // index -1. In version 5, flag 1 comes from the file, flag 2 from the type and flag 5 is 0.
    // The calls must stay in stream order.
    auto flag = [&](int32_t from, int32_t typeIndex) -> uint8_t {
        if (version >= from)
            return in.U8();
        return typeIndex >= 0 && type ? type->m_abFlags[typeIndex] : 0;
    };
    m_abFlags[1] = flag(4, 1);
    m_abFlags[2] = flag(6, 2);
    m_abFlags[3] = flag(10, 3);
    m_abFlags[4] = flag(12, 4);
    m_abFlags[5] = flag(13, -1);
    m_abFlags[6] = flag(15, -1);
    // State and frame wait in locals because they can be applied only after the record has proved
    // usable.
    const uint8_t state = in.U8();
    const int32_t frame = in.I32();
    m_iPlayMode = in.U8();
    m_abFlags[7] = in.U8();
    if (version >= 14)
        m_cDrawLevel = in.I8();
    if (in.Failed())
        return false;
    // An elevation far off the map is read to the record's end and dropped.
    if (!IsFileCoordinate(m_iHeight))
        usable = false;
    if (!usable) {
        // Only the child records are left to skip.
        if (version >= 7) {
            const int32_t m = in.I32();
            if (in.Failed() || m < 0 || m > kMaxChildRecords) {
                in.Fail();
                return false;
            }
            // A child record takes 10 bytes: id 4, visibility 1, frame 4 and mode 1. Before
            // version 9 it has no id and takes 6. Three children of version 9 skip 30.
            in.Skip(static_cast<uint64_t>(m) * (version >= 9 ? 10u : 6u));
        }
        return false;
    }
    CHouse* house = nullptr;
    if (houseIndex != -1) {
        CEnvironment* world = GetCurrentWorld();
        // The house must already be in the world's table, so houses have to be loaded before the
        // objects that belong to them.
        CBaseObject** slot = world && houseIndex >= 0 ? world->GetSlot(kKindHouse, houseIndex) : nullptr;
        house = slot ? dynamic_cast<CHouse*>(*slot) : nullptr;
        if (!house) {
            ReportError(kSource, 0, 0, "Parent of Object not found!!!");
            // No return here: the child records still have to be read, and the failure is reported
            // after that.
            usable = false;
        } else {
            m_ppHouse = slot;
            m_iHouseId = house->m_iId;
            m_iLayer = 2;
        }
    } else {
        m_ppHouse = nullptr;
        m_iHouseId = -1;
    }
    // The picture must be chosen first, because the frame on the next line is clamped to that
    // picture's frame count.
    SetAnimation(state, true);
    m_iFrame = ClampRecordFrame(frame, m_pPicture);
    m_iHotX = type->m_iHotX;
    m_iHotY = type->m_iHotY;
    SetFireSource(false, nullptr, 0, 0);
    if (m_pEmitter) {
        m_pEmitter->m_fX = m_fDrawX;
        m_pEmitter->m_fY = m_fDrawY;
    }
    // ReadChildren stands first in the test so that it also runs for an unusable object and moves
    // the stream to the record's end.
    if (!ReadChildren(in) || !usable)
        return false;
    // The link is added only after every check has passed, so a rejected object leaves no link in
    // the house.
    if (house)
        CObjectLink::Add(house->m_Links, m_ppHandle, kKindObject, linkDoor);
    InitInstance();
    return true;
}

// LoadState reads these fields back in the same order and widths, so a change here needs the same
// change there.
bool CObject::SaveState(Platform::BinaryWriter& out) {
    if (!CBaseObject::SaveState(out))
        return false;
    out.I32(m_iRecordVersion);
    out.I32(m_iReserved);
    out.U8(m_bFireSource);
    out.I32(m_iFireSourceX);
    out.I32(m_iFireSourceY);
    // The material is saved by name and looked up again on loading. Without one, a zero count is
    // written, which reads back as an empty name and so as no material.
    if (m_pFireSourceMaterial)
        out.CountedString(m_pFireSourceMaterial->m_pName);
    else
        out.I32(0);
    out.Bytes(m_abFlags, sizeof m_abFlags);
    out.I32(m_iFrame);
    out.U8(m_cGraphicState);
    const CObjectType* type = GetObjectType();
    out.I32(static_cast<int32_t>(m_Children.size()));
    for (const SObjectChildEntry& e : m_Children) {
        out.U8(e.bVisible);
        out.U8(e.bLit);
        out.I32(e.iFrame);
        out.U8(e.cPlayMode);
        // Fills the mode up to four bytes; LoadState reads all four and uses the first.
        out.Zeros(3);
        out.I32(Age(e.iLastFrameTime));
        out.I32(e.pEmitter ? 1 : 0);
        if (e.pEmitter)
            e.pEmitter->SaveState(&out);
        // The record pointer is saved as its place in the type's child list: a pointer to the
        // third entry is written as 2.
        int32_t index = -1;
        if (type && e.pRecord)
            index = static_cast<int32_t>(e.pRecord - type->m_Children.data());
        out.I32(index);
    }
    CEnvironment* world = GetGameWorld();
    out.I32(m_iHouseId);
    out.I32(m_ppHouse && world ? world->GetHouseIndex(m_iHouseId) : -1);
    out.I32(m_iTableIndex);
    out.I32(m_pEmitter ? 1 : 0);
    if (m_pEmitter)
        m_pEmitter->SaveState(&out);
    out.I32(static_cast<int32_t>(m_FireTimers.size()));
    for (const SFireTimer& t : m_FireTimers) {
        out.U8(t.bLit);
        out.U32(t.dwLightColor);
        out.I32(Age(t.iLastFrameTime));
        out.I32(t.iFrame);
    }
    out.I32(m_iParentId);
    // The kind is followed by an index only when there is a parent. Otherwise a single -1 is
    // written, and LoadState then reads no index.
    if (m_ppParent && *m_ppParent && world) {
        out.I32((*m_ppParent)->m_iKind);
        out.I32(world->GetIndexById(m_iParentId));
    } else {
        out.I32(-1);
    }
    SaveActions(out);
    return !out.Failed();
}

// A false return can leave the object partly filled, since the fields are written as they are
// read.
bool CObject::LoadState(Platform::BinaryReader& in) {
    if (!CBaseObject::LoadState(in))
        return false;
    const CObjectType* type = GetObjectType();
    m_iRecordVersion = in.I32();
    m_iReserved = in.I32();
    m_bFireSource = in.U8();
    m_iFireSourceX = in.I32();
    m_iFireSourceY = in.I32();
    std::string material;
    if (!in.CountedString(material, kNameMax))
        return false;
    m_pFireSourceMaterial = !material.empty() && g_pStuffHolder ? g_pStuffHolder->FindMaterial(material) : nullptr;
    in.Bytes(m_abFlags, sizeof m_abFlags);
    m_iFrame = in.I32();
    m_cGraphicState = in.U8();
    const int32_t children = in.I32();
    // The children are sized by the type's child records.
    const int32_t records = type ? static_cast<int32_t>(type->m_Children.size()) : 0;
    // Each saved child belongs to a record of the type, so more children than records means that
    // save and type do not match.
    if (in.Failed() || children < 0 || children > records) {
        in.Fail();
        return false;
    }
    // Clearing before the resize makes every entry start from its defaults, without an emitter
    // left from earlier use.
    m_Children.clear();
    m_Children.resize(static_cast<size_t>(children));
    for (SObjectChildEntry& e : m_Children) {
        e.bVisible = in.U8();
        e.bLit = in.U8();
        e.iFrame = in.I32();
        uint8_t mode[4] = {};
        in.Bytes(mode, 4);
        e.cPlayMode = mode[0];
        e.iLastFrameTime = FromAge(in.I32());
        if (in.I32() == 1) {
            e.pEmitter = std::make_unique<CEmitter>();
            if (!e.pEmitter->LoadState(in))
                return false;
        }
        const int32_t index = in.I32();
        // Checked before it is used as an index. Without a type the record count is 0, so no index
        // can pass.
        if (in.Failed() || index < 0 || index >= records) {
            in.Fail();
            return false;
        }
        e.pRecord = &type->m_Children[static_cast<size_t>(index)];
    }
    m_iChildCount = children;
    m_iHouseId = in.I32();
    const int32_t houseIndex = in.I32();
    m_iTableIndex = in.I32();
    CEnvironment* world = GetGameWorld();
    m_ppHouse = world && houseIndex >= 0 ? world->GetSlot(kKindHouse, houseIndex) : nullptr;
    m_pEmitter.reset();
    if (in.I32() == 1) {
        m_pEmitter = std::make_unique<CEmitter>();
        if (!m_pEmitter->LoadState(in))
            return false;
    }
    const int32_t timers = in.I32();
    // One set of timers serves both flame lists, so its length must equal the longer one: 2 small
    // and 5 big fires need exactly 5.
    const size_t sized = type ? std::max(type->m_SmallFires.size(), type->m_BigFires.size()) : 0;
    if (in.Failed() || timers < 0 || timers > kMaxFireTimers || static_cast<size_t>(timers) != sized) {
        in.Fail();
        return false;
    }
    m_FireTimers.assign(static_cast<size_t>(timers), SFireTimer{});
    for (SFireTimer& t : m_FireTimers) {
        t.bLit = in.U8();
        t.dwLightColor = in.U32();
        t.iLastFrameTime = FromAge(in.I32());
        t.iFrame = in.I32();
    }
    m_iParentId = in.I32();
    const int32_t parentKind = in.I32();
    m_ppParent = nullptr;
    // The index is read whenever a kind was saved, even if no slot is looked up, to keep the
    // stream in step.
    if (parentKind != -1) {
        const int32_t parentIndex = in.I32();
        if (world && parentKind >= kKindObject && parentKind <= kKindHouse && parentIndex >= 0)
            m_ppParent = world->GetSlot(parentKind, parentIndex);
    }
    if (in.Failed() || !LoadActions(in))
        return false;
    // Only the object's own emitter starts again; a child emitter that had finished
    // stays off.
    if (m_pEmitter)
        m_pEmitter->Restart(g_iSavedTicks * 50);
    // Only the state number was saved, so the picture is chosen again here, before the frame is
    // checked against it.
    SetAnimation(m_cGraphicState, false);
    const int32_t count = m_pPicture ? m_pPicture->GetFrameCount() : 0;
    // A frame past the end becomes the last one: frame 9 of a 6-frame picture becomes 5. Without a
    // picture it becomes 0.
    if (m_iFrame >= count)
        m_iFrame = count > 0 ? count - 1 : 0;
    if (m_iFrame < 0)
        m_iFrame = 0;
    // The position is the drawing corner plus the hot spot, so a corner x of 100 with a hot spot
    // of 16 gives 116. It is set before UpdateFootprint, which ends the load.
    m_fPosX = m_fDrawX + static_cast<float>(m_iHotX);
    m_fPosY = m_fDrawY + static_cast<float>(m_iHotY);
    UpdateFootprint();
    return true;
}
