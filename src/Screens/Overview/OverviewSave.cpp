// The overview screen's savegame block: the arrived flag, the vehicles on their way
// by place and the vehicle stack. The reader trusts nothing of the file.
#include "Screens/Overview/LocOverview.h"

#include "Base/Log.h"
#include "Platform/Stream.h"
#include "Units/Car/CarType.h"
#include "Units/Person/PersonType.h"
#include "World/TypeHolder.h"

#include <cmath>

namespace {
constexpr int32_t kFreePlace = -1;
// Type names are short; a longer length is a damaged file.
constexpr int32_t kMaxNameLength = 256;
// Far beyond any level (at most 19200 x 9600 pixels), so that nothing derived overflows.
constexpr int32_t kMaxCoordinate = 1 << 20;

void WriteName(Platform::BinaryWriter& out, const CBaseType* type) {
    const std::string& name = type ? type->m_pName : std::string();
    out.I32(static_cast<int32_t>(name.size()));
    out.Bytes(name.data(), name.size());
}

void WriteEntry(Platform::BinaryWriter& out, const COverviewEntry& e) {
    out.I32(e.m_iRoute);
    out.F32(e.m_fProgress);
    out.I32(e.m_iPoint);
    out.I32(e.m_iCrewTypes);
    out.I32(e.m_iTargetX);
    out.I32(e.m_iTargetY);
    out.I32(e.m_iX);
    out.I32(e.m_iY);
    out.I32(e.m_iSpare);
    for (int32_t i = 0; i < e.m_iCrewTypes && i < COverviewEntry::kMaxCrew; ++i)
        WriteName(out, e.m_pCrewTypes[i]);
    WriteName(out, e.m_pCarType);
}

void WritePlaces(Platform::BinaryWriter& out, const std::unique_ptr<COverviewEntry>* places, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (!places[i]) {
            out.I32(kFreePlace);
            continue;
        }
        out.I32(static_cast<int32_t>(i));
        WriteEntry(out, *places[i]);
    }
}

bool ReadName(Platform::BinaryReader& in, std::string& name) {
    const int32_t n = in.I32();
    if (in.Failed() || n < 0 || n > kMaxNameLength) {
        in.Fail();
        return false;
    }
    name.assign(static_cast<size_t>(n), '\0');
    return in.Bytes(name.data(), name.size());
}

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// One entry record; null (the reader failed) when it is damaged. A record whose car
// type cannot be had is read and then dropped: carType stays false.
std::unique_ptr<COverviewEntry> ReadEntry(Platform::BinaryReader& in, bool& carType) {
    auto e = std::make_unique<COverviewEntry>();
    e->m_iRoute = in.I32();
    e->m_fProgress = in.F32();
    e->m_iPoint = in.I32();
    e->m_iCrewTypes = in.I32();
    e->m_iTargetX = in.I32();
    e->m_iTargetY = in.I32();
    e->m_iX = in.I32();
    e->m_iY = in.I32();
    e->m_iSpare = in.I32();
    const bool sane =
        InRange(e->m_iRoute, 0, CLocOverview::kRouteCount - 1) && std::isfinite(e->m_fProgress) &&
        e->m_fProgress >= 0.0f && e->m_fProgress <= 1.0f && InRange(e->m_iCrewTypes, 0, COverviewEntry::kMaxCrew) &&
        InRange(e->m_iTargetX, -kMaxCoordinate, kMaxCoordinate) &&
        InRange(e->m_iTargetY, -kMaxCoordinate, kMaxCoordinate) && InRange(e->m_iX, -kMaxCoordinate, kMaxCoordinate) &&
        InRange(e->m_iY, -kMaxCoordinate, kMaxCoordinate);
    if (in.Failed() || !sane) {
        in.Fail();
        return nullptr;
    }
    std::string name;
    for (int32_t i = 0; i < e->m_iCrewTypes; ++i) {
        if (!ReadName(in, name))
            return nullptr;
        if (!name.empty() && g_pTypeHolder) {
            e->m_pCrewTypes[i] = g_pTypeHolder->LoadPersonType(name, kOnDemand);
            if (!e->m_pCrewTypes[i])
                Log(0, "CLocOverview::LoadGame(): person type %s not found", name.c_str());
        }
    }
    if (!ReadName(in, name))
        return nullptr;
    e->m_pCarType = !name.empty() && g_pTypeHolder ? g_pTypeHolder->LoadCarType(name, kOnDemand) : nullptr;
    carType = e->m_pCarType != nullptr;
    if (!carType)
        Log(0, "CLocOverview::LoadGame(): car type %s not found", name.c_str());
    return e;
}

// The places of one list: -1, or the place number and the record. A number outside the
// list or a place given twice fails.
bool ReadPlaces(Platform::BinaryReader& in, std::unique_ptr<COverviewEntry>* places, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const int32_t place = in.I32();
        if (in.Failed())
            return false;
        if (place == kFreePlace)
            continue;
        if (place < 0 || static_cast<size_t>(place) >= count || places[place])
            return false;
        bool carType = false;
        std::unique_ptr<COverviewEntry> entry = ReadEntry(in, carType);
        if (!entry)
            return false;
        if (carType)
            places[place] = std::move(entry);
    }
    return true;
}
} // namespace

bool CLocOverview::SaveGame(Platform::BinaryWriter* out) {
    if (!out)
        return false;
    out->U8(m_bArrived ? 1 : 0);
    out->I32(m_iEntries);
    out->I32(static_cast<int32_t>(m_pStack.size()));
    WritePlaces(*out, m_pEntries, kMaxEntries);
    WritePlaces(*out, m_pStack.data(), m_pStack.size());
    return !out->Failed();
}

bool CLocOverview::LoadGame(Platform::BinaryReader* in) {
    ClearEntries();
    m_iStackSize = kStackSize;
    m_pStack.resize(kStackSize);
    if (!in)
        return true;
    const bool arrived = in->U8() != 0;
    in->I32(); // the count of vehicles on their way: counted again from the places
    const int32_t stackSize = in->I32();
    if (in->Failed() || stackSize != kStackSize) {
        Log(0, "CLocOverview::LoadGame(): damaged overview block");
        return false;
    }
    std::unique_ptr<COverviewEntry> entries[kMaxEntries];
    std::vector<std::unique_ptr<COverviewEntry>> stack(kStackSize);
    bool ok = ReadPlaces(*in, entries, kMaxEntries) && ReadPlaces(*in, stack.data(), stack.size());
    // A vehicle on its way drives to a point of its route.
    for (int32_t i = 0; ok && i < kMaxEntries; ++i) {
        if (!entries[i])
            continue;
        const int32_t points = static_cast<int32_t>(GetRoute(entries[i]->m_iRoute).size());
        ok = entries[i]->m_iPoint >= 1 && entries[i]->m_iPoint < points;
    }
    if (!ok || in->Failed()) {
        Log(0, "CLocOverview::LoadGame(): damaged overview block");
        return false;
    }
    m_bArrived = arrived;
    for (int32_t i = 0; i < kMaxEntries; ++i) {
        m_iEntries += entries[i] ? 1 : 0;
        m_pEntries[i] = std::move(entries[i]);
    }
    // In arrival order without gaps, whatever places the file gave.
    size_t next = 0;
    for (auto& entry : stack)
        if (entry)
            m_pStack[next++] = std::move(entry);
    return true;
}
