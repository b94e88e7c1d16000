// The base mission's savegame block and the handles that missions write into theirs.
#include "Mission/BaseMission.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionSaveHelpers.h"
#include "Mission/MissionScreens.h"
#include "Platform/Stream.h"
#include "Sound/CDAudio.h"
#include "Units/Person/Person.h"
#include "World/BaseObject.h"
#include "World/Environment.h"

namespace {

// A mission whose campaign index is at most this loads with its start hint still to come; index 4
// and up loads with the hint marked as done.
constexpr int32_t kLastHintPlace = 3;

// The counters of the block, in their order there (the role-3 ones are not saved).
template <class TCounters, class Visit> void VisitSavedCounters(TCounters& c, Visit visit) {
    // Save and Load both walk this one list, so its order is the layout of the block. Adding,
    // dropping or moving an entry shifts every value behind it in saves already written. Pointers
    // are passed so that the visitor can store into the counter as well as read it.
    for (auto* v : {&c.DeadCivils,
                    &c.DeadTaskforce,
                    &c.DeadGangsters,
                    &c.InjuredCivils,
                    &c.InjuredTaskforce,
                    &c.InjuredGangsters,
                    &c.CurrentInjuredCivils,
                    &c.CurrentInjuredTaskforce,
                    &c.CurrentInjuredGangsters,
                    &c.DestroyedCivilCars,
                    &c.DestroyedApplicationVehicles,
                    &c.BurningHouses,
                    &c.BurnedHouses,
                    &c.BurningObjects,
                    &c.BurnedObjects,
                    &c.RadioactiveContaminatedCivils,
                    &c.RadioactiveContaminatedTaskforce,
                    &c.CurrentRadioActiveContaminatedCivils,
                    &c.CurrentRadioActiveContaminatedTaskforce,
                    &c.ChemicalContaminatedCivils,
                    &c.ChemicalContaminatedTaskforce,
                    &c.CurrentChemicalContaminatedCivils,
                    &c.CurrentChemicalChemicalContaminatedTaskforce,
                    &c.BiologicalContaminatedCivils,
                    &c.BiologicalContaminatedTaskforce,
                    &c.CurrentBiologicalContaminatedCivils,
                    &c.CurrentBiologicalContaminatedTaskforce,
                    &c.CurrentDeadCivils,
                    &c.CurrentDeadGangsters,
                    &c.CurrentDeadTaskforce})
        visit(*v);
}

// Injured, living persons of role 3 in the game world: the counter the block lacks.
int32_t CountInjuredRole3() {
    CEnvironment* world = GetGameWorld();
    // Without a game world nobody can be counted, and the counter starts at 0.
    if (!world)
        return 0;
    int32_t n = 0;
    CObjectTable<CBaseObject>& persons = world->Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        // The cast also sorts out empty slots, since a dynamic_cast of null gives null.
        auto* p = dynamic_cast<CPerson*>(persons.At(i));
        if (p && p->m_iRole == kRoleVictim && p->m_bInjured && p->m_iEnergy > 0)
            ++n;
    }
    return n;
}

// Looks in the game world, the one the saved indexes refer to. A null result means no world, which
// SaveHandle writes as index -1 and SlotOfSavedIndex treats as a failed load.
CObjectTable<CBaseObject>* GameTable(int32_t kind) {
    CEnvironment* world = GetGameWorld();
    return world ? world->GetTable(kind) : nullptr;
}

// Writes a slot index and then the id. The index is searched by id and not taken from the handle's
// slot, so an object that has left the table is saved as index -1 with its old id: id 57 found in
// slot 4 gives 4, 57, and once it is gone -1, 57.
void SaveHandle(int32_t kind, const SObjectHandle& handle, Platform::BinaryWriter& out) {
    int32_t index = -1;
    if (CObjectTable<CBaseObject>* table = GameTable(kind)) {
        for (int32_t i = 0; i < table->GetHighWater(); ++i) {
            const CBaseObject* o = table->At(i);
            if (o && o->m_iId == handle.id) {
                index = i;
                break;
            }
        }
    }
    out.I32(index);
    out.I32(handle.id);
}

// An index at or above the table's capacity is no slot of it: the load fails.
void LoadHandle(int32_t kind, Platform::BinaryReader& in, CBaseObject**& slot, int32_t& id) {
    // The index stands before the id in the block, so these two reads must keep this order.
    slot = ReadSlotIndex(in, kind);
    id = in.I32();
    // Slot and id are cleared together, so a failed read never leaves a handle with only one half
    // set.
    if (in.Failed()) {
        slot = nullptr;
        id = -1;
    }
}

} // namespace

// Load reads these fields back in exactly this order and width, and each mission's own Save calls
// this first. The result is always true; write errors stay in the stream, where the missions ask
// for them at the end of their own blocks.
bool CBaseMission::Save(Platform::BinaryWriter& out) {
    out.U8(m_bStarted);
    out.I32(m_iForcedResult);
    out.U8(m_bReserved);
    out.U8(m_bTutorial);
    out.U8(m_bFinished);
    out.I32(m_iCountdown);
    out.I32(m_iTicks);
    out.I32(m_iMoney);
    out.I32(m_iUnitsSent);
    VisitSavedCounters(static_cast<CMissionCounters&>(*this), [&](int32_t& v) { out.I32(v); });
    out.I32(g_pCDAudio ? g_pCDAudio->m_iCurrentTrack : -1);
    return true;
}

namespace {
// Far above what a game counts, and low enough that the scores' sums of multiples of
// the counters stay within int32.
constexpr int32_t kMaxSavedCount = 1 << 24;
} // namespace

// A false result can leave some members already overwritten. A bad countdown stops the reading at
// once, while other values out of range are only noted and the reading goes on to the end of the
// block.
bool CBaseMission::Load(Platform::BinaryReader& in) {
    m_bStarted = in.U8();
    m_iForcedResult = in.I32();
    m_bReserved = in.U8();
    m_bTutorial = in.U8();
    m_bFinished = in.U8();
    // The countdown stops at 0: a negative one was never written.
    const int32_t countdown = in.I32();
    if (in.Failed() || countdown < 0) {
        in.Fail();
        return false;
    }
    m_iCountdown = countdown;
    // A countdown still running has to be switched on again; a saved 0 leaves the switch as it
    // was.
    if (m_iCountdown != 0)
        m_bCountdownOn = 1;
    // A value outside its range fails the block and is not taken: the mission never
    // counts with it.
    bool inRange = true;
    // The value is already read when the range is tested, so a refused one still moves the stream
    // on and the next field is read from its right place.
    auto take = [&inRange](int32_t& field, int32_t value, int32_t low, int32_t high) {
        if (value < low || value > high)
            inRange = false;
        else
            field = value;
    };
    take(m_iTicks, in.I32(), 0, kTicksPerDay - 1);
    // -1 is unlimited money; a debt is never held.
    take(m_iMoney, in.I32(), -1, INT32_MAX);
    m_iUnitsSent = in.I32();
    VisitSavedCounters(static_cast<CMissionCounters&>(*this),
                       [&](int32_t& v) { take(v, in.I32(), -kMaxSavedCount, kMaxSavedCount); });
    // Not in the block: taken as the start sets it, and counted again from the world.
    m_bStartHintDone = GetCampaignIndex(m_iMissionNumber) > kLastHintPlace ? 1 : 0;
    // Counts the persons the game world holds at this moment, so they have to be in place before
    // the mission block is read; with no world the result is 0.
    CurrentInjuredRole3 = CountInjuredRole3();
    if (g_MissionScreens.loadMissionTexts)
        g_MissionScreens.loadMissionTexts(m_iMissionNumber);
    const int32_t track = in.I32();
    // Range errors noted by take are reported only here, after the last field has been read.
    if (in.Failed() || !inRange)
        return false;
    // The music changes only once the whole block has proved good.
    if (g_pCDAudio)
        g_pCDAudio->PlayTrack(track, false);
    return true;
}

// ---- handles ----

void CBaseMission::SavePersonHandle(const SObjectHandle& h, Platform::BinaryWriter& out) {
    // The kind picks the table that is searched and is not written itself. A handle must therefore
    // be read back by the loader of the same kind, or its index would point into another table.
    SaveHandle(kKindPerson, h, out);
}
void CBaseMission::SaveObjectHandle(const SObjectHandle& h, Platform::BinaryWriter& out) {
    SaveHandle(kKindObject, h, out);
}
void CBaseMission::SaveHouseHandle(const SObjectHandle& h, Platform::BinaryWriter& out) {
    SaveHandle(kKindHouse, h, out);
}
void CBaseMission::SaveCarHandle(const SObjectHandle& h, Platform::BinaryWriter& out) { SaveHandle(kKindCar, h, out); }

void CBaseMission::LoadPersonHandle(SObjectHandle& h, Platform::BinaryReader& in) {
    LoadHandle(kKindPerson, in, h.slot, h.id);
}
void CBaseMission::LoadObjectHandle(SObjectHandle& h, Platform::BinaryReader& in) {
    LoadHandle(kKindObject, in, h.slot, h.id);
}
void CBaseMission::LoadHouseHandle(SObjectHandle& h, Platform::BinaryReader& in) {
    LoadHandle(kKindHouse, in, h.slot, h.id);
}
void CBaseMission::LoadCarHandle(SObjectHandle& h, Platform::BinaryReader& in) {
    LoadHandle(kKindCar, in, h.slot, h.id);
}

void CBaseMission::LoadPersonSlot(Platform::BinaryReader& in, CBaseObject**& slot, int32_t& id) {
    // Reads the same two values as LoadPersonHandle, for callers that keep slot and id in separate
    // variables.
    LoadHandle(kKindPerson, in, slot, id);
}
void CBaseMission::LoadObjectSlot(Platform::BinaryReader& in, CBaseObject**& slot, int32_t& id) {
    LoadHandle(kKindObject, in, slot, id);
}
void CBaseMission::LoadHouseSlot(Platform::BinaryReader& in, CBaseObject**& slot, int32_t& id) {
    LoadHandle(kKindHouse, in, slot, id);
}

// ---- helpers of the mission blocks ----

void WriteMissionTrailer(Platform::BinaryWriter& out, int32_t version) {
    // Only the marker and the version are written here; the caller adds the fields of that version
    // directly behind them.
    out.U32(kMissionTrailerMarker);
    out.I32(version);
}

// Gives the version from 1 to maxVersion, 0 when the block ends without a trailer, and -1 when
// what follows is no known trailer. A reader that has already failed gives 0 too, so callers must
// test for failure before they call.
int32_t ReadMissionTrailer(Platform::BinaryReader& in, int32_t maxVersion) {
    if (in.Failed() || in.AtEnd())
        return 0;
    const uint32_t marker = in.U32();
    const int32_t version = in.I32();
    // With maxVersion 1, both version 0 and version 2 are refused, since the fields behind them
    // would be unknown.
    if (in.Failed() || marker != kMissionTrailerMarker || version < 1 || version > maxVersion) {
        in.Fail();
        return -1;
    }
    return version;
}

// Only the index is in the stream; the id is taken from the object now in that slot. An empty slot
// keeps its address but gets id -1.
SObjectHandle ReadSlotHandle(Platform::BinaryReader& in, int32_t kind) {
    CBaseObject** slot = ReadSlotIndex(in, kind);
    return {slot, slot && *slot ? (*slot)->m_iId : -1};
}

// Bounds a count before it is used to fill an array: with capacity 8, 0 to 8 pass, while -1 and 9
// fail the stream. On failure count is 0, so a loop over it does nothing.
bool ReadSavedCount(Platform::BinaryReader& in, int32_t capacity, int32_t& count) {
    const int32_t n = in.I32();
    if (in.Failed() || n < 0 || n > capacity) {
        in.Fail();
        count = 0;
        return false;
    }
    count = n;
    return true;
}

// The counterpart of ReadSlotIndex. A null slot, an empty slot and a missing world are all written
// as -1.
void WriteSlotIndex(Platform::BinaryWriter& out, int32_t kind, CBaseObject* const* slot) {
    CEnvironment* world = GetGameWorld();
    const CBaseObject* object = slot ? *slot : nullptr;
    out.I32(object && world ? world->GetIndexInTable(kind, object->m_iId) : -1);
}

// A negative index means no object and is no error, but an index beyond the table is. With a
// capacity of 100, -1 gives null, 99 gives the last slot, and 100 fails the stream.
CBaseObject** SlotOfSavedIndex(Platform::BinaryReader& in, int32_t kind, int32_t index) {
    if (in.Failed() || index < 0)
        return nullptr;
    CObjectTable<CBaseObject>* table = GameTable(kind);
    // The capacity is the limit and not the high water mark, so a slot that is still empty can be
    // named.
    if (!table || index >= table->GetCapacity()) {
        in.Fail();
        return nullptr;
    }
    return table->Slot(index);
}

CBaseObject** ReadSlotIndex(Platform::BinaryReader& in, int32_t kind) {
    const int32_t index = in.I32();
    // A failed read needs no test here, because SlotOfSavedIndex looks at the stream first.
    return SlotOfSavedIndex(in, kind, index);
}
