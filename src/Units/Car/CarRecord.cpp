// CCar: the car record of a level file and the car's savegame record.
#include "Units/Car/Car.h"

#include <cstdlib>
#include <string>

#include "Base/FileCoordinate.h"
#include "Base/Log.h"
#include "Mission/BaseMission.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/Car/CarType.h"
#include "World/Path.h"
#include "World/Savegame.h"
#include "World/TypeHolder.h"

namespace {
constexpr const char* kSource = "src/Game/Car";
// The newest level record this code can read; LoadInstance refuses higher numbers.
constexpr int32_t kRecordVersion = 4;
constexpr int32_t kNameMax = 4096;
// Has to equal the count AllocCrew uses, or LoadState would refuse the seats that SaveState wrote.
constexpr int32_t kF204Seats = 10;

// Prefers the game world over the current one. The result can be null, so users of it test for
// that.
CEnvironment* SaveWorld() { return GetGameWorld() ? GetGameWorld() : GetCurrentWorld(); }

// A person-table index, or -1 for none.
int32_t PersonIndex(CBaseObject** person) {
    CEnvironment* world = SaveWorld();
    return person && *person && world ? world->GetPersonIndex((*person)->m_iId) : -1;
}

// Kind and table index of a reference, or -1 alone.
void SaveKindIndex(Platform::BinaryWriter& out, CBaseObject** handle) {
    // Writes one number for no reference and two otherwise, so a reader must look at the first
    // before it expects a second.
    CEnvironment* world = SaveWorld();
    int32_t index = handle && *handle && world ? world->GetIndexInTable((*handle)->m_iKind, (*handle)->m_iId) : -1;
    if (index < 0) {
        out.I32(-1);
        return;
    }
    out.I32((*handle)->m_iKind);
    out.I32(index);
}

// The slot a saved index names in a table; false (and the reader failed) for an index
// beyond the table. A negative index is none.
bool ResolveIndex(Platform::BinaryReader& in, int32_t kind, int32_t index, CBaseObject**& slot) {
    slot = nullptr;
    CEnvironment* world = SaveWorld();
    const CObjectTable<CBaseObject>* table = world ? world->GetTable(kind) : nullptr;
    // No table is treated like no reference: the result is true with an empty slot, and the reader
    // stays good.
    if (index < 0 || !table)
        return true;
    if (index >= table->GetCapacity()) {
        in.Fail();
        return false;
    }
    // Only the index is checked, not whether an object is in the slot yet. That lets a car refer
    // to persons who are read after it.
    slot = world->GetSlot(kind, index);
    return true;
}

// The kind-and-index form; a kind outside 1..4 leaves the reference empty.
bool LoadKindIndex(Platform::BinaryReader& in, int32_t& kind, CBaseObject**& slot) {
    slot = nullptr;
    kind = in.I32();
    if (kind == -1 || in.Failed())
        return in.Ok();
    // Read before the kind is judged, so that an unknown kind still leaves the reader at the next
    // field.
    int32_t index = in.I32();
    if (in.Failed())
        return false;
    if (kind < kKindObject || kind > kKindHouse)
        return true;
    return ResolveIndex(in, kind, index, slot);
}

// Compares pointers, so an animation that is not in the type's list gives -1, which LoadState
// takes as none.
int32_t AnimationIndex(const CCarType* type, const CAnimation* animation) {
    if (!type || !animation)
        return -1;
    for (size_t i = 0; i < type->m_pAnims.size(); ++i)
        if (type->m_pAnims[i] == animation)
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace

// A dropped car or one of unknown type is still read to the end of its record, because the next
// record starts right behind it. Only then does the method return false.
bool CCar::LoadInstance(Platform::BinaryReader& in, int32_t stage) {
    m_iRecordVersion = in.I32();
    if (in.Failed())
        return false;
    if (m_iRecordVersion < 0 || m_iRecordVersion > kRecordVersion) {
        ReportError(kSource, __LINE__, 0, "Corrupt Car fileversion %d expected %d", m_iRecordVersion, kRecordVersion);
        return false;
    }
    std::string name, typeName;
    if (!in.String(name, kNameMax, true))
        return false;
    bool dropped = false;
    if (stage != -1) {
        // With stage 5 the names starting with 1 to 5 stay and 6 is dropped. A name without a
        // leading number gives 0 and is dropped as well.
        int number = std::atoi(name.c_str());
        dropped = number < 1 || number > stage;
    }
    if (name != "unnamed")
        SetName(name.c_str());
    if (!in.String(typeName, kNameMax, false))
        return false;

    CCarType* type = nullptr;
    bool unknownType = false;
    if (!dropped && !typeName.empty()) {
        // A dropped car does not load its type, which saves the work for a car that will not
        // appear.
        type = g_pTypeHolder ? g_pTypeHolder->LoadCarType(typeName, kOnDemand) : nullptr;
        unknownType = type == nullptr;
    }
    SetType(type);
    // The type's speed serves records older than version 4; newer ones replace it below.
    m_fCurSpeed = type ? type->m_fSpeed : 1.0f;

    m_fDrawX = static_cast<float>(in.I16());
    m_fDrawY = static_cast<float>(in.I16());
    // Older records lack these fields. Reading them regardless would shift everything that
    // follows.
    if (m_iRecordVersion >= 3)
        m_iHeight = in.I32();
    if (m_iRecordVersion >= 4) {
        m_fCurSpeed = in.F32();
        // Not used, but it has to be read to reach the draw level.
        in.I32();
        m_cDrawLevel = in.I8();
    }
    m_bVisible = in.U8();
    m_bVehicle = in.U8();
    int32_t animation = in.I32();
    int8_t direction = in.I8();
    m_iMode = in.U8();
    if (in.Failed())
        return false;
    if (unknownType) {
        ReportError(kSource, __LINE__, 0, "Unknown Cartype \"%s\" in instance \"%s\"", typeName.c_str(), GetName());
        return false;
    }
    // A car without a type could never be drawn, moved or saved; one far off the map
    // or with a speed that is no number could not be placed.
    if (dropped || !type || !IsFileCoordinate(m_iHeight) || !IsFileCoordinate(m_fCurSpeed))
        return false;
    // The direction indexes tables of sixteen entries, so a value such as 16 or -1 becomes 0.
    m_cActDir = direction >= 0 && direction < 16 ? direction : 0;
    m_iHotX = type->m_iHotX;
    m_iHotY = type->m_iHotY;
    CAnimation* anim = animation >= 0 && animation < static_cast<int32_t>(type->m_pAnims.size())
                           ? type->m_pAnims[static_cast<size_t>(animation)]
                           : nullptr;
    // An index outside the type's list falls back to the standing animation, so the car is not
    // left without one.
    SetAnimation(anim ? anim : type->m_pStand);
    InitInstance();
    return true;
}

// The record has no field names, so the order and width of each value must match LoadState
// exactly. References and pointers are written as table indexes, since addresses mean nothing in a
// later run.
bool CCar::SaveState(Platform::BinaryWriter& out) {
    if (!CPathFollower::SaveState(out))
        return false;
    out.I32(m_iRecordVersion);
    out.I32(m_iMode);
    const CCarType* type = GetCarType();
    const int32_t seats = type ? type->m_iCrew : 0;
    out.I32(seats);
    // The count above comes from the type, so seats the array does not have are filled up with -1
    // to keep the two in step.
    for (int32_t i = 0; i < seats; ++i)
        out.I32(i < static_cast<int32_t>(m_pCrew.size()) ? PersonIndex(m_pCrew[static_cast<size_t>(i)]) : -1);
    out.U8(m_bRedirected);
    out.I32(m_iF204Seats);
    for (int32_t i = 0; i < m_iF204Seats; ++i)
        out.I32(PersonIndex(m_pF204Crew[static_cast<size_t>(i)]));
    out.U8(m_bInstalled);
    CEnvironment* world = SaveWorld();
    // The handle is checked against the remembered id, so a slot that no longer holds that house
    // is saved as -1.
    out.I32(m_bInstalled && IsHandleValid(m_hInstalledAt, m_iInstalledAtId) && world
                ? world->GetHouseIndex(m_iInstalledAtId)
                : -1);
    out.I32(m_iTurretDir);
    SaveKindIndex(out, m_hCarried);
    SaveKindIndex(out, IsHandleValid(m_hPushed, m_iPushedId) ? m_hPushed : nullptr);
    // Has to equal the size of m_pLights: the loop below writes one group per state, and LoadState
    // reads as many as the type has lights.
    out.I32(m_iLightCount);
    // The day state and the timer are not stored; the timer is worked out again on loading.
    for (const CCarLightState& light : m_pLights) {
        out.U8(light.bEnabled);
        out.U8(light.bOn);
        out.U8(light.bInFront);
    }
    out.U8(m_bSirenOn);
    out.I32(m_iSirenSound);
    out.U8(m_bWaterOn);
    out.I32(m_iAimDir);
    out.I32(m_iAimX);
    out.I32(m_iAimY);
    out.I32(m_iSprayTime);
    SaveKindIndex(out, IsHandleValid(m_hTarget, m_iTargetId) ? m_hTarget : nullptr);
    out.U8(m_bPontoon);
    out.I32(m_iPontoonDir);
    SaveKindIndex(out, IsHandleValid(m_hPontoon, m_iPontoonId) ? m_hPontoon : nullptr);
    out.I32(AnimationIndex(type, m_pActAnim));
    int32_t path = -1;
    if (world && m_pTrafficPath)
        for (size_t i = 0; i < world->m_Paths.size(); ++i)
            if (world->m_Paths[i] == m_pTrafficPath)
                path = static_cast<int32_t>(i);
    out.I32(path);
    // Must stay last, as LoadState reads the actions after all other fields.
    return SaveActions(out);
}

// The base part comes first because it supplies the type, on which seats, lights and animations
// depend. A false result means the record could not be used; the car may then be half filled.
bool CCar::LoadState(Platform::BinaryReader& in) {
    if (!CPathFollower::LoadState(in))
        return false;
    CCarType* type = GetCarType();
    // Sizes both arrays before readSeats fills them, and sets the m_iCrew that the stored count is
    // checked against.
    AllocCrew();
    m_bBindPending = true;
    m_iRecordVersion = in.I32();
    m_iMode = in.I32();
    // Seats, lights and animations index the type and the tables: a count or index that
    // does not fit them means the record is not this car's.
    auto fail = [&] {
        in.Fail();
        return false;
    };
    // The loop reads as many entries as the array holds, so the stored count must match or the
    // following fields would be misread.
    auto readSeats = [&](std::vector<SHeldHandle>& seats, int32_t expected) {
        int32_t count = in.I32();
        if (in.Failed() || count != expected)
            return false;
        for (SHeldHandle& seat : seats) {
            CBaseObject** slot = nullptr;
            if (!ResolveIndex(in, kKindPerson, in.I32(), slot) || in.Failed())
                return false;
            // Keeps only the slot for now; BindLoadedHandles completes it when the persons exist.
            seat = SHeldHandle::Loaded(slot);
        }
        return true;
    };
    if (!readSeats(m_pCrew, m_iCrew))
        return fail();
    m_bRedirected = in.U8();
    if (!readSeats(m_pF204Crew, kF204Seats))
        return fail();
    m_bInstalled = in.U8();
    CBaseObject** slot = nullptr;
    if (!ResolveIndex(in, kKindHouse, in.I32(), slot))
        return false;
    // Not among the handles bound later, so the house must already be in its slot; if it is not,
    // the reference stays empty.
    m_hInstalledAt = slot && *slot ? slot : nullptr;
    m_iTurretDir = in.I32();
    // The turret direction picks the cannon's frame, so only 0 to 15 is accepted.
    if (in.Ok() && (m_iTurretDir < 0 || m_iTurretDir > 15))
        return fail();
    int32_t kind = 0;
    if (!LoadKindIndex(in, kind, slot))
        return false;
    m_hCarried = SHeldHandle::Loaded(slot);
    if (!LoadKindIndex(in, kind, slot))
        return false;
    m_hPushed = SHeldHandle::Loaded(slot);

    int32_t lights = in.I32();
    if (in.Failed() || lights != (type ? static_cast<int32_t>(type->m_pLights.size()) : 0))
        return fail();
    // Must run before the loop: it makes the states with their type records, and the saved flags
    // then replace the fresh ones.
    BuildLights(g_iSavedTicks, true);
    for (CCarLightState& light : m_pLights) {
        light.bEnabled = in.U8();
        light.bOn = in.U8();
        light.bInFront = in.U8();
    }
    m_bSirenOn = in.U8();
    m_iSirenSound = in.I32();
    m_bWaterOn = in.U8();
    m_iAimDir = in.I32();
    m_iAimX = in.I32();
    m_iAimY = in.I32();
    m_iSprayTime = in.I32();
    if (in.Ok() && (m_iAimDir < -1 || m_iAimDir > 15))
        return fail();
    if (!LoadKindIndex(in, kind, slot))
        return false;
    // Only a person is accepted as target. A reference of another kind is dropped without failing
    // the load.
    m_hTarget = SHeldHandle::Loaded(kind == kKindPerson ? slot : nullptr);
    m_bPontoon = in.U8();
    m_iPontoonDir = in.I32();
    if (!LoadKindIndex(in, kind, slot))
        return false;
    m_hPontoon = SHeldHandle::Loaded(kind == kKindObject ? slot : nullptr);
    // The flag must not stay set without an object behind it.
    if (!m_hPontoon.slot)
        m_bPontoon = 0;
    int32_t animation = in.I32();
    int32_t path = in.I32();
    if (in.Failed())
        return false;
    const int32_t animCount = type ? static_cast<int32_t>(type->m_pAnims.size()) : 0;
    if (animation < -1 || animation >= animCount)
        return fail();
    m_pActAnim = animation >= 0 ? type->m_pAnims[static_cast<size_t>(animation)] : nullptr;
    // The frame number came with the base part and may not fit this graphic: frame 7 of 5 starts
    // again at 0.
    if (m_pActAnim && m_iFrame >= GetGraphicFrameCount((*m_pActAnim)[static_cast<size_t>(m_cActDir & 15)]))
        m_iFrame = 0;
    CEnvironment* world = SaveWorld();
    // A path index outside the list merely leaves the car without a path, while a bad animation
    // index fails the load.
    m_pTrafficPath = world && path >= 0 && path < static_cast<int32_t>(world->m_Paths.size())
                         ? world->m_Paths[static_cast<size_t>(path)]
                         : nullptr;
    if (!LoadActions(in))
        return false;

    if (m_iLayer == 4) {
        // StartRotor may replace the sound. The old one is stopped here, since m_pSound no longer
        // leads to it and it would play on.
        CSample* old = m_pSound;
        StartRotor();
        if (old && old != m_pSound && old->m_bPlaying)
            old->Stop();
    }
    // The position is not read here but derived: a draw origin of 100 and a hot point of 12 give
    // 112.
    m_fPosX = m_fDrawX + static_cast<float>(m_iHotX);
    m_fPosY = m_fDrawY + static_cast<float>(m_iHotY);
    UpdateFootprint();
    SetMode(m_iMode);
    for (CCarLightState& light : m_pLights)
        light.iTimer = g_iSavedTicks - light.pRecord->iPhase;
    SetupSkills();
    return in.Ok();
}

// Has to run after persons and objects are read, as the slots kept by LoadState may have been
// empty until then.
void CCar::BindLoadedHandles() {
    m_bBindPending = false;
    for (SHeldHandle& seat : m_pCrew)
        seat.Bind();
    for (SHeldHandle& seat : m_pF204Crew)
        seat.Bind();
    for (const SHeldHandle* h : {&m_hCarried, &m_hPushed, &m_hTarget, &m_hPontoon})
        h->Bind();
}
