/*
 * Writes and reads the part of a save record common to actions, and turns object references into
 * table positions and back, since a pointer means nothing in a later run. Saving looks up an index
 * in the current game world; loading asks that world for the slot at the index, so its tables must
 * be in place first. The format carries no field tags, so each load must read exactly the fields
 * its save wrote, in the same order.
 */
#include "Action/Action.h"

#include "Platform/Stream.h"
#include "World/BaseObject.h"
#include "World/Environment.h"

CAction::CAction(CBaseObject** owner, bool movement) : m_ppOwner(owner), m_bMovement(movement ? 1 : 0) {}

CAction::~CAction() = default;

bool CAction::Save(Platform::BinaryWriter& out) {
    out.I32(m_iNumber);
    out.U8(m_bStartPending);
    CBaseObject* owner = GetOwner();
    if (owner) {
        CEnvironment* world = GetGameWorld();
        out.I32(owner->m_iKind);
        // Without a world the index is -1, which Load turns into a null owner handle.
        out.I32(world ? world->GetIndexOfObject(owner) : -1);
    } else {
        // A lone -1 stands for kind and index together; Load then reads no index and leaves the
        // owner handle it was constructed with.
        out.I32(-1);
    }
    out.U8(m_bMovement);
    return true;
}

bool CAction::Load(Platform::BinaryReader& in) {
    m_bStartPending = in.U8();
    int32_t kind = in.I32();
    if (kind != -1) {
        int32_t index = in.I32();
        if (in.Ok() && kind >= kKindObject && kind <= kKindHouse) {
            CEnvironment* world = GetGameWorld();
            m_ppOwner = index >= 0 && world ? world->GetSlot(kind, index) : nullptr;
        }
    }
    m_bMovement = in.U8();
    return in.Ok();
}

void SaveTarget(Platform::BinaryWriter& out, ETargetFields fields, CBaseObject** target, int32_t id, int32_t table) {
    CEnvironment* world = GetGameWorld();
    // The one-table orders write no kind, so loading must be given the same table.
    if (fields == ETargetFields::IndexId || fields == ETargetFields::Index) {
        out.I32(world ? world->GetIndexInTable(table, id) : -1);
        if (fields == ETargetFields::IndexId)
            out.I32(id);
        return;
    }
    const bool held = target && *target;
    const int32_t kind = held ? (*target)->m_iKind : -1;
    const int32_t index = held && world ? world->GetIndexById(id) : -1;
    // Kind 2, index 5 and id 40 give 2, 5, 40 here, but 5, 2, 40 for IndexKindId and 5, 2 for
    // IndexKind.
    if (fields == ETargetFields::KindIndexId)
        out.I32(kind);
    out.I32(index);
    if (fields != ETargetFields::KindIndexId)
        out.I32(kind);
    if (fields != ETargetFields::IndexKind)
        out.I32(id);
}

void LoadTarget(Platform::BinaryReader& in, ETargetFields fields, CBaseObject**& target, int32_t* id, int32_t table) {
    int32_t kind = table;
    if (fields == ETargetFields::KindIndexId)
        kind = in.I32();
    const int32_t index = in.I32();
    if (fields == ETargetFields::IndexKindId || fields == ETargetFields::IndexKind)
        kind = in.I32();
    if (fields == ETargetFields::IndexId || fields == ETargetFields::IndexKindId ||
        fields == ETargetFields::KindIndexId) {
        // The id is consumed even when the caller passes null, or the next field would be read
        // from its bytes.
        const int32_t readId = in.I32();
        if (id)
            *id = readId;
    }
    CEnvironment* world = GetGameWorld();
    target = nullptr;
    if (in.Ok() && world && index >= 0 && kind >= kKindObject && kind <= kKindHouse)
        target = world->GetSlot(kind, index);
}

void LoadTarget(Platform::BinaryReader& in, ETargetFields fields, SHeldHandle& target, int32_t* id, int32_t table) {
    CBaseObject** slot = nullptr;
    int32_t readId = -1;
    LoadTarget(in, fields, slot, id ? &readId : nullptr, table);
    target.slot = slot;
    // Without a wanted id, the handle takes its id from the object found in the slot.
    target.id = id ? readId : SHeldHandle::IdOfLoaded(slot);
    if (id)
        *id = target.id;
}

void SaveInts(Platform::BinaryWriter& out, const int32_t* values, int count) {
    for (int i = 0; i < count; ++i)
        out.I32(values[i]);
}

void LoadInts(Platform::BinaryReader& in, int32_t* values, int count) {
    for (int i = 0; i < count; ++i)
        values[i] = in.I32();
}

CBaseObject* CAction::GetTargetObject() const {
    int32_t id = 0;
    CBaseObject** target = GetTargetHandle(&id);
    // The slot is read only after the id check passes.
    return IsHandleValid(target, id) ? *target : nullptr;
}

bool IsTargetAlive(CBaseObject** target, int32_t id) { return IsHandleValid(target, id); }

// Looks only for an object in the slot and compares no id, unlike IsTargetAlive.
bool HasTarget(CBaseObject** target) { return target && *target; }
