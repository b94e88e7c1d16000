// CHouse: the savegame record.
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/ObjectType.h"
#include "World/Environment/Environment.h"

namespace {

// The savegame holds the flame lists in this order.
constexpr int32_t kSavedFlameOrder[4] = {kFlamesIn1, kFlamesOut1, kFlamesIn23, kFlamesOut23};
// Written between the two child lists. LoadState reads it and drops it without a check, but the
// four bytes must stay in the record.
constexpr int32_t kChildSeparator = 2323;
// More links than persons and objects can exist is a damaged record.
constexpr int32_t kMaxLinks = kMaxObjects + kMaxPersons;

// Times are saved as ages, so they survive a different game clock on loading: at time 5000 a last
// frame at 4800 is saved as 200, and loaded at time 1000 it becomes 800. The unsigned subtraction
// also holds when the clock wraps.
int32_t Age(int32_t lastTime) { return static_cast<int32_t>(g_dwGameTime - static_cast<uint32_t>(lastTime)); }
int32_t FromAge(int32_t age) { return static_cast<int32_t>(g_dwGameTime - static_cast<uint32_t>(age)); }

// The record pointer is not saved; LoadChildren finds it again by position, so the order of the
// children is part of the format.
void SaveChildren(Platform::BinaryWriter& out, const std::vector<SHouseChildEntry>& children) {
    out.I32(static_cast<int32_t>(children.size()));
    for (const SHouseChildEntry& e : children) {
        out.U8(e.cPlayMode);
        out.U8(e.bForward);
        out.U8(e.bVisible);
        out.U8(e.bLit);
        out.I32(Age(e.iLastFrameTime));
        out.I32(e.iFrame);
        out.I32(e.iStartFrame);
    }
}

// Child k takes the type's k-th record of that side; more children than the type
// has records is a damaged record.
bool LoadChildren(Platform::BinaryReader& in, std::vector<SHouseChildEntry>& children,
                  const std::vector<CHouseChild>& records) {
    int32_t n = in.I32();
    // The count is checked before the list is sized, so a damaged record cannot ask for a huge
    // allocation.
    if (in.Failed() || n < 0 || n > kHouseChildSlots || n > static_cast<int32_t>(records.size())) {
        in.Fail();
        return false;
    }
    children.assign(static_cast<size_t>(n), SHouseChildEntry{});
    for (int32_t k = 0; k < n; ++k) {
        SHouseChildEntry& e = children[static_cast<size_t>(k)];
        e.cPlayMode = in.U8();
        e.bForward = in.U8();
        e.bVisible = in.U8();
        e.bLit = in.U8();
        e.iLastFrameTime = FromAge(in.I32());
        e.iFrame = in.I32();
        e.iStartFrame = in.I32();
        // Points into the type's own vector, which must not be resized or freed while a house
        // refers to it.
        e.pRecord = &records[static_cast<size_t>(k)];
    }
    return in.Ok();
}

// Turns a saved kind and index back into a handle. Index -1, written when there was no world to
// ask, gives null, as does a kind outside the range.
CBaseObject** HandleOf(int32_t kind, int32_t index) {
    CEnvironment* world = GetGameWorld();
    if (!world || index < 0 || kind < kKindObject || kind > kKindHouse)
        return nullptr;
    return world->GetSlot(kind, index);
}

} // namespace

// The order of the writes is the format, and LoadState reads the same fields in the same order. A
// field added here must be added there at the same place.
bool CHouse::SaveState(Platform::BinaryWriter& out) {
    if (!CBaseObject::SaveState(out))
        return false;
    out.I32(m_iRecordVersion);
    out.U8(m_bCoolDown);
    out.U8(m_cReserved);
    out.I32(m_iEntry);
    out.U8(m_bBurning);
    out.U8(m_bInterior);
    out.U8(m_bKeepInterior);
    out.I32(m_iFrame);
    out.U8(m_cGraphicState);
    for (int32_t list : kSavedFlameOrder) {
        out.I32(static_cast<int32_t>(m_aFlameTimers[list].size()));
        for (const SFlameTimer& t : m_aFlameTimers[list]) {
            out.U8(t.bLit);
            out.U32(t.dwLightColor);
            out.I32(t.iFrame);
            out.I32(Age(t.iLastFrameTime));
        }
    }
    SaveChildren(out, m_InsideChildren);
    out.I32(kChildSeparator);
    SaveChildren(out, m_OutsideChildren);
    CEnvironment* world = GetGameWorld();
    // The head carries no link.
    out.I32(-1);
    out.I32(0);
    out.I32(0);
    out.I32(0);
    // One byte before each link says whether it follows. For two links the bytes are 1 after the
    // head, 1 after the first link and 0 after the second.
    out.U8(m_Links.empty() ? 0 : 1);
    for (size_t i = 0; i < m_Links.size(); ++i) {
        const CObjectLink& link = m_Links[i];
        // A handle is an address and means nothing in a later run, so the slot index is saved to
        // find it again, next to the id.
        out.I32(world ? world->GetIndexById(link.iId) : -1);
        out.I32(link.iKind);
        out.I32(link.iId);
        out.I32(link.iDoor);
        out.U8(i + 1 < m_Links.size() ? 1 : 0);
    }
    // Each outside child gets a flag, even with no emitter to save, so the loader can walk the
    // children without knowing their types.
    for (size_t i = 0; i < m_OutsideChildren.size(); ++i) {
        const CObjectType* t = m_OutsideChildren[i].pRecord ? m_OutsideChildren[i].pRecord->m_pType : nullptr;
        if (t && t->IsParticleType() && i < m_Emitters.size() && m_Emitters[i]) {
            out.I32(1);
            m_Emitters[i]->SaveState(&out);
        } else {
            out.I32(0);
        }
    }
    for (const CFloorPolygon& door : m_aDoors)
        door.SaveRaw(out);
    SaveActions(out);
    return !out.Failed();
}

bool CHouse::LoadState(Platform::BinaryReader& in) {
    if (!CBaseObject::LoadState(in))
        return false;
    // The type is needed from here on: it bounds the flame timers, the children and the doors, so
    // loading cannot go on without it.
    CHouseType* type = GetHouseType();
    if (!type) {
        in.Fail();
        return false;
    }
    m_iRecordVersion = in.I32();
    m_bCoolDown = in.U8();
    m_cReserved = in.U8();
    m_iEntry = in.I32();
    m_bBurning = in.U8();
    m_bInterior = in.U8();
    m_bKeepInterior = in.U8();
    m_iFrame = in.I32();
    m_cGraphicState = in.U8();
    for (int32_t list : kSavedFlameOrder) {
        // The timers are sized by the type's flames.
        int32_t n = in.I32();
        // The flame count must match the type exactly, whereas LoadChildren accepts fewer children
        // than the type has.
        if (in.Failed() || n != static_cast<int32_t>(type->m_aFlames[list].size())) {
            in.Fail();
            return false;
        }
        m_aFlameTimers[list].assign(static_cast<size_t>(n), SFlameTimer{});
        for (SFlameTimer& t : m_aFlameTimers[list]) {
            t.bLit = in.U8();
            t.dwLightColor = in.U32();
            t.iFrame = in.I32();
            t.iLastFrameTime = FromAge(in.I32());
        }
    }
    if (!LoadChildren(in, m_InsideChildren, type->m_IndoorChildren))
        return false;
    in.I32();
    if (!LoadChildren(in, m_OutsideChildren, type->m_OutdoorChildren))
        return false;
    m_iInsideChildCount = static_cast<int32_t>(m_InsideChildren.size());
    m_iOutsideChildCount = static_cast<int32_t>(m_OutsideChildren.size());
    m_Links.clear();
    in.I32();
    in.I32();
    in.I32();
    in.I32();
    bool more = in.U8() != 0;
    while (more && in.Ok()) {
        // The chain carries no count, only the byte after each link, so this cap ends a damaged
        // chain that never says stop.
        if (static_cast<int32_t>(m_Links.size()) >= kMaxLinks) {
            in.Fail();
            return false;
        }
        CObjectLink link;
        int32_t index = in.I32();
        link.iKind = in.I32();
        link.iId = in.I32();
        link.iDoor = in.I32();
        more = in.U8() != 0;
        link.ppHandle = HandleOf(link.iKind, index);
        m_Links.push_back(link);
    }
    m_Emitters.clear();
    for (size_t i = 0; i < m_OutsideChildren.size() && in.Ok(); ++i) {
        // Every outside child gets an emitter, used or not, which keeps m_Emitters in step with
        // m_OutsideChildren by index.
        m_Emitters.push_back(std::make_unique<CEmitter>());
        int32_t flag = in.I32();
        if (flag == 1 && !m_Emitters.back()->LoadState(in))
            return false;
    }
    for (int32_t k = 0; k < kHouseDoors && in.Ok(); ++k) {
        // A door's vertices are checked against the type's door; the polygon is then
        // rebuilt from the type.
        CFloorPolygon saved;
        if (!saved.LoadRaw(in))
            return false;
        const CFloorPolygon* door = k < type->m_iDoorCount && k < static_cast<int32_t>(type->m_pDoors.size())
                                        ? type->m_pDoors[k].get()
                                        : nullptr;
        // A slot beyond the type's doors must be empty: with two doors in the type, any vertex
        // saved in the third slot fails the load.
        if (saved.m_iCount > (door ? door->m_iCount : 0)) {
            in.Fail();
            return false;
        }
    }
    if (in.Failed() || !LoadActions(in))
        return false;
    // The saved state is set directly rather than chosen by UpdateAnimation, so the house comes
    // back with the look it was saved with.
    SetAnimation(m_cGraphicState);
    m_iHotX = type->m_iHotX;
    m_iHotY = type->m_iHotY;
    // The position is worked out from the draw position and the type's hot spot: drawn at 100 with
    // a hot spot of 30, the house stands at 130.
    m_fPosX = m_fDrawX + static_cast<float>(m_iHotX);
    m_fPosY = m_fDrawY + static_cast<float>(m_iHotY);
    UpdateFootprint();
    PlaceDoors();
    return true;
}
