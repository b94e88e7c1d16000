#pragma once
#include <cstdint>

class CBaseObject;

// The one checked handle of the world: a table slot and the id of the object it was
// given. It answers the slot only while that slot still holds the same object, so a
// seat, a carried thing or a target never names a stranger that took over the slot of
// an object deleted elsewhere. A handle read from a savegame whose slot is still empty
// knows only its slot until the objects are all read; it takes the id of the object it
// finds there on first use (or at Get after the world is read).
//
// Units and actions that keep the id under a member name of its own alias it:
//     SHeldHandle m_hLed;
//     int32_t& m_iLedId = m_hLed.id;
struct SHeldHandle {
    static constexpr int32_t kIdOnFirstUse = -2147483647 - 1;

    SHeldHandle() = default;
    // Takes the id of the object in the slot now (none for an empty slot).
    SHeldHandle(CBaseObject** handle);
    SHeldHandle(const SHeldHandle&) = default;
    // Copies slot and id, so an aliased id follows the handle it names.
    SHeldHandle& operator=(const SHeldHandle&) = default;

    // The slot while it holds the remembered object, else null.
    CBaseObject** Get() const;
    operator CBaseObject**() const { return Get(); }
    CBaseObject* Object() const;
    // A slot from a savegame: the id of what it holds now, or taken on first use while
    // it is still empty.
    static SHeldHandle Loaded(CBaseObject** handle);
    // The same for a handle whose id is kept apart from its slot.
    static int32_t IdOfLoaded(CBaseObject** handle);
    // After a savegame's world is read: an id still to be taken is taken now (an empty
    // slot names nothing).
    void Bind() const { Bind(slot, id); }
    static void Bind(CBaseObject** handle, int32_t& id);

    CBaseObject** slot = nullptr;
    mutable int32_t id = -1;
};

// The pair check of BaseObject.h for a checked handle and the id it is asked about
// (its own, read before or after a first use took it).
inline bool IsHandleValid(const SHeldHandle& handle, int32_t id) {
    return handle.Get() && (id == handle.id || id == SHeldHandle::kIdOnFirstUse);
}
