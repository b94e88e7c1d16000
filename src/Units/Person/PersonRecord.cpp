// CPerson: the level record and the savegame record.
#include "Units/Person/Person.h"

#include "Base/FileCoordinate.h"
#include "Base/Log.h"
#include "Platform/Stream.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/ObjectShape.h"
#include "World/TypeHolder.h"

#include <cstdlib>
#include <limits>
#include <strings.h>

namespace {

// Reads a person from a level and writes or reads one in a savegame. The level record has a
// version that decides which fields are present, and names its type and animation by text and
// index, so the person is finished only once the type is found. The savegame pair has no such
// switches: LoadState must read exactly the order and widths that SaveState writes. Links to other
// units are stored as table indexes, with -1 for none, and turned back into slots on loading.
constexpr const char* kSource = "src/Game/Person";
// Names and type names are read into buffers of 256 bytes.
constexpr int32_t kNameMax = 255;

// A record name kept as the default name.
bool IsUnnamed(const std::string& name) { return name.empty() || name == "unnamed"; }

// The stage filter: a record named by a number outside 1 to the stage is dropped.
bool DroppedByStage(const std::string& name, int32_t stage) {
    if (stage == -1 || IsUnnamed(name))
        return false;
    // A name that does not begin with a number reads as 0 and is dropped too. With a stage of 3,
    // "2" stays while "4" and "guard" go; a stage of -1 or a default name switches the filter off.
    const long number = std::strtol(name.c_str(), nullptr, 10);
    return number < 1 || number > stage;
}

int32_t SaturatedHealth(int32_t hundredths) {
    // The product is formed in 64 bits, as it can pass the 32-bit range: 214748 gives 2147480000,
    // while 214749 would give 2147490000 and is held at the maximum.
    const int64_t health = static_cast<int64_t>(hundredths) * 10000;
    if (health > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (health < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(health);
}

// A slot of a world table, or null for an index outside it.
CBaseObject** SlotOf(int32_t kind, int32_t index) {
    // The game world comes before the current one here, in IndexIn and in SaveState; saving and
    // loading must agree on this, or an index would point into another table.
    CEnvironment* world = GetGameWorld() ? GetGameWorld() : GetCurrentWorld();
    return world && index >= 0 ? world->GetSlot(kind, index) : nullptr;
}

int32_t IndexIn(int32_t kind, CBaseObject** handle, int32_t id) {
    CEnvironment* world = GetGameWorld() ? GetGameWorld() : GetCurrentWorld();
    // A handle that no longer resolves to its id is written as -1, which SlotOf turns into null.
    if (!world || !CPerson::Resolve(handle, id))
        return -1;
    return world->GetIndexInTable(kind, (*handle)->m_iId);
}

} // namespace

// Returns true for a person that is ready for use. False covers a bad version, a damaged record
// and a missing type, which are reported, and a person dropped by the stage filter, which is not.
bool CPerson::LoadInstance(Platform::BinaryReader& in, int32_t stage) {
    const int32_t version = in.I32();
    if (in.Failed())
        return false;
    if (version < 0 || version > kPersonRecordVersion) {
        ReportError(kSource, 1203, 0, "Wrong personinstance %d expected %d.", version, kPersonRecordVersion);
        return false;
    }
    m_iRecordVersion = version;
    std::string name, typeName;
    in.String(name, kNameMax);
    in.String(typeName, kNameMax);
    if (!IsUnnamed(name))
        SetName(name.c_str());
    // The decision is made here but acted on after the last field, so a dropped record is still
    // read to its end and the stream stands at what follows.
    const bool dropped = DroppedByStage(name, stage);

    const int32_t houseIndex = in.I32();
    // The door number is in the stream only for a person in a house; reading it in other cases
    // would shift all later fields.
    if (houseIndex != -1) {
        SetHouseDoor(in.I32());
        CBaseObject** slot = SlotOf(kKindHouse, houseIndex);
        // An index without a house in its slot is passed as null, which puts the person outside.
        SetInHouse(slot && *slot ? slot : nullptr);
    }
    m_iPath = in.I32();
    m_iPathPoint = in.I32();
    m_iPathForward = in.I32();
    // Fields newer than the record's version are not in the stream, so the person keeps the values
    // it already had.
    if (version >= 4) {
        m_iPath2 = in.I32();
        m_iPath2Point = in.I32();
        m_iPath2Forward = in.I32();
    }
    m_fDrawX = in.I16();
    m_fDrawY = in.I16();
    if (version >= 6)
        m_iHeight = in.I32();
    m_bVisible = in.U8();
    m_bVehicle = in.U8();
    m_bInjured = in.U8();
    if (version >= 7)
        m_bBeingCarried = in.U8();
    if (version >= 8)
        m_cDrawLevel = in.I8();
    // Kept as a bare index for now, because the table it points into belongs to the type, which is
    // looked up further down.
    const int32_t animation = in.I32();
    m_cActDir = static_cast<int8_t>(in.U8() & 15);
    m_iRole = in.I32();
    m_iMode = in.I32();
    m_cContamination = in.U8();
    m_bBleeds = in.U8();
    m_iEnergy = SaturatedHealth(in.I32());
    m_sHealthLoss = in.I16();
    m_sHealing = in.I16();
    if (version >= 3)
        m_iAttackRange = in.I32();
    if (version >= 4) {
        m_bAlarmed = in.U8();
        m_iAttackCone = in.I32();
    }
    if (version >= 2) {
        m_iViewDistance = in.I32();
        m_iViewAngle = in.I32();
        m_iShotStrength = in.I32();
        m_iShotInterval = in.I32();
    }
    if (version >= 5)
        m_iDoor = in.I32();
    // One test after the last read covers the whole record, and it comes before the stage filter,
    // so damage is reported for a dropped person as well.
    if (in.Failed() || !IsFileCoordinate(m_iHeight)) {
        ReportError(kSource, __LINE__, 0, "Corrupt personinstance %s.", name.c_str());
        return false;
    }
    if (dropped)
        return false;

    CPersonType* type = typeName.empty() ? nullptr : FindPersonTypeNamed(typeName);
    if (!type) {
        ReportError(kSource, 1287, 0, "Can't find persontype %s for instance %s", typeName.c_str(), name.c_str());
        return false;
    }
    SetType(type);
    m_fCurSpeed = type->m_fSpeed;
    m_iHotX = type->m_iHotX;
    m_iHotY = type->m_iHotY;
    // The index must lie in the table and its entry must be filled; otherwise the first animation
    // is used, and an empty table leaves the animation unchanged.
    const bool known = animation >= 0 && animation < static_cast<int32_t>(type->m_pAnims.size()) &&
                       type->m_pAnims[static_cast<size_t>(animation)];
    CAnimation* anim =
        known ? type->m_pAnims[static_cast<size_t>(animation)] : (type->m_pAnims.empty() ? nullptr : type->m_pAnims[0]);
    if (anim)
        SetAnimation(anim);
    if (m_iViewAngle < 2)
        m_iViewAngle = 2;
    // Comes last, when type, animation and all record fields are set.
    InitInstance();
    return true;
}

// The base class part goes first. A field added or moved here needs the same change in LoadState,
// as nothing in the stream marks where a field begins.
bool CPerson::SaveState(Platform::BinaryWriter& out) {
    if (!CPathFollower::SaveState(out))
        return false;
    out.I32(m_iRecordVersion);
    out.U8(m_bInjured);
    out.U8(m_bDying);
    out.U8(m_bBeingCarried);
    out.I32(m_iMode);
    out.U8(m_cContamination);
    out.I32(m_iExposure);
    out.I32(m_iMedicalState);
    for (int32_t v :
         {m_iPath, m_iPathState, m_iPathPoint, m_iPathForward, m_iPath2, m_iPath2State, m_iPath2Point, m_iPath2Forward})
        out.I32(v);
    out.I32(m_iRole);
    out.U8(m_bDogSearch);
    out.U8(m_bInvulnerable);
    out.U8(m_bBleeds);
    out.I32(m_iReserved);
    out.I16(m_sHealthLoss);
    out.I16(m_sHealing);
    out.U8(m_bAlarmed);
    for (int32_t v : {m_iAttackRange, m_iAttackCone, m_iViewDistance, m_iViewAngle, m_iShotStrength, m_iShotInterval})
        out.I32(v);
    out.U8(m_bDiagnosed);
    out.U8(m_bReserved);
    out.U8(m_bInTreatment);
    out.I32(m_iHouseId);
    CEnvironment* world = GetGameWorld() ? GetGameWorld() : GetCurrentWorld();
    // Ids start at 1: a person in no house needs no search of the house table.
    out.I32(world && m_iHouseId > 0 ? world->GetHouseIndex(m_iHouseId) : -1);
    out.I32(m_iDoor);
    out.I32(m_iTableIndex);
    out.U8(m_bProtected);
    out.U8(m_bCaught);
    out.U8(m_bBanana);
    out.I32(IndexIn(kKindObject, m_hHoseStart, m_iHoseStartId));
    // The kind follows the index so that loading knows which table to use. With nothing carried a
    // lone -1 is written and no kind, and LoadState skips the kind for that value.
    if (CBaseObject* carried = Resolve(m_hCarried, m_iCarriedId); carried && world) {
        out.I32(world->GetIndexById(carried->m_iId));
        out.I32(carried->m_iKind);
    } else {
        out.I32(-1);
    }
    out.I32(IndexIn(kKindPerson, m_hLed, m_iLedId));
    out.I32(IndexIn(kKindPerson, m_hLeader, m_iLeaderId));
    // A pointer cannot be saved, so the first matching position in the type's table stands for the
    // animation, and -1 for none.
    int32_t animation = -1;
    if (const CPersonType* type = GetPersonType())
        for (size_t i = 0; i < type->m_pAnims.size() && animation < 0; ++i)
            if (m_pActAnim && type->m_pAnims[i] == m_pActAnim)
                animation = static_cast<int32_t>(i);
    out.I32(animation);
    // Hostile persons have no action block. LoadState makes the same choice from the role it has
    // read earlier in this record.
    if (m_iRole != kRoleHostile)
        SaveActions(out);
    return true;
}

// Fields are filled as they are read, so a person whose load returned false is partly overwritten
// and should not be used.
bool CPerson::LoadState(Platform::BinaryReader& in) {
    if (!CPathFollower::LoadState(in))
        return false;
    m_iRecordVersion = in.I32();
    m_bInjured = in.U8();
    m_bDying = in.U8();
    m_bBeingCarried = in.U8();
    m_iMode = in.I32();
    m_cContamination = in.U8();
    m_iExposure = in.I32();
    m_iMedicalState = in.I32();
    for (int32_t* v : {&m_iPath, &m_iPathState, &m_iPathPoint, &m_iPathForward, &m_iPath2, &m_iPath2State,
                       &m_iPath2Point, &m_iPath2Forward})
        *v = in.I32();
    m_iRole = in.I32();
    m_bDogSearch = in.U8();
    m_bInvulnerable = in.U8();
    m_bBleeds = in.U8();
    m_iReserved = in.I32();
    m_sHealthLoss = in.I16();
    m_sHealing = in.I16();
    m_bAlarmed = in.U8();
    for (int32_t* v :
         {&m_iAttackRange, &m_iAttackCone, &m_iViewDistance, &m_iViewAngle, &m_iShotStrength, &m_iShotInterval})
        *v = in.I32();
    m_bDiagnosed = in.U8();
    m_bReserved = in.U8();
    m_bInTreatment = in.U8();
    // The id comes before the index, as written. The link is set directly and not through
    // SetInHouse, so no link is added to the house list, no interior opens and the door is not
    // reset.
    const int32_t houseId = in.I32();
    m_hHouse.slot = SlotOf(kKindHouse, in.I32());
    m_iHouseId = houseId;
    m_iDoor = in.I32();
    m_iTableIndex = in.I32();
    m_bProtected = in.U8();
    m_bCaught = in.U8();
    m_bBanana = in.U8();
    m_hHoseStart = SHeldHandle::Loaded(SlotOf(kKindObject, in.I32()));
    const int32_t carried = in.I32();
    CBaseObject** carriedSlot = nullptr;
    if (carried >= 0) {
        const int32_t kind = in.I32();
        // The kind is read in any case to keep the stream in step, but only objects and persons
        // are accepted as carried.
        if (kind == kKindObject || kind == kKindPerson)
            carriedSlot = SlotOf(kind, carried);
    }
    m_hCarried = SHeldHandle::Loaded(carriedSlot);
    m_hLed = SHeldHandle::Loaded(SlotOf(kKindPerson, in.I32()));
    m_hLeader = SHeldHandle::Loaded(SlotOf(kKindPerson, in.I32()));
    const int32_t animation = in.I32();
    if (in.Failed())
        return false;
    // Cleared first, so an index of -1 or one outside the type's table leaves no animation.
    m_pActAnim = nullptr;
    if (const CPersonType* type = GetPersonType();
        type && animation >= 0 && animation < static_cast<int32_t>(type->m_pAnims.size()))
        m_pActAnim = type->m_pAnims[static_cast<size_t>(animation)];
    if (m_iRole != kRoleHostile && !LoadActions(in))
        return false;
    // Footprint and position are worked out last, after the animation and the actions are in
    // place.
    UpdateFootprint();
    PlaceAtDrawOrigin(*this);
    return true;
}
