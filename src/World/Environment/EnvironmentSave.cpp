// CEnvironment: the world block of savegames (SaveState, LoadState).
#include "Base/Config.h"
#include "Base/ConsoleOut.h"
#include "Mission/BaseMission.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Gangster.h"
#include "Units/Person/Person.h"
#include "World/Environment/Environment.h"
#include "World/Environment/Statistics.h"
#include "World/Environment/WorldSave.h"
#include "World/GazerTarget.h"
#include "World/Savegame.h"
#include "World/TypeHolder.h"
#include "World/VObject.h"

#include <algorithm>
#include <functional>
#include <vector>

SWorldSaveHooks g_WorldSaveHooks{{}, {}, [](CEnvironment& world) { world.BuildRoadGraph(); }};
// Another level's statics come from its level file, named relative to the game path.
std::function<bool(CEnvironment& world, const std::string& levelPath)> g_LoadLevelForSavegame =
    [](CEnvironment& world, const std::string& levelPath) {
        const std::string prefix = std::string(g_Config.GamePath) + "/";
        std::string_view relative = levelPath;
        if (relative.starts_with(prefix))
            relative.remove_prefix(prefix.size());
        return world.LoadLevelStatics(relative);
    };

namespace {

constexpr size_t kBlockHeader = 64;
// A level has far fewer gazer targets; the bound keeps a hostile count from
// allocating gigabytes.
constexpr int32_t kMaxGazerTargets = 10000;
constexpr int32_t kMaxGazerName = 1024;

// The gazer target's savegame record: x, y, radius, then the name with its zero byte
// (length 0 for none).
void SaveGazerTarget(const CGazerTarget& target, Platform::BinaryWriter& out) {
    out.I32(target.m_iX);
    out.I32(target.m_iY);
    out.I32(target.m_iRadius);
    out.CountedString(target.m_pName);
}

bool LoadGazerTarget(CGazerTarget& target, Platform::BinaryReader& in) {
    target.m_iX = in.I32();
    target.m_iY = in.I32();
    target.m_iRadius = in.I32();
    target.m_pName.clear();
    return in.CountedString(target.m_pName, kMaxGazerName) && in.Ok();
}

// The class selector written before a person's record: 4 exactly for a hostile
// person, so that the reader makes the class whose record follows.
int32_t PersonSelector(CBaseObject* object) {
    if (dynamic_cast<CGangster*>(object))
        return kRoleGangster;
    const CPerson* person = dynamic_cast<CPerson*>(object);
    const int32_t role = person ? person->m_iRole : 0;
    return role == kRoleGangster ? 0 : role;
}

// Makes the world current and the game world while its block is read: the records
// resolve their saved indexes in the game world.
class WorldAsGameWorld {
public:
    explicit WorldAsGameWorld(CEnvironment* world) : m_pCurrent(GetCurrentWorld()), m_pGame(GetGameWorld()) {
        SetCurrentWorld(world);
        SetGameWorld(world);
    }
    ~WorldAsGameWorld() {
        SetCurrentWorld(m_pCurrent);
        SetGameWorld(m_pGame);
    }
    WorldAsGameWorld(const WorldAsGameWorld&) = delete;
    WorldAsGameWorld& operator=(const WorldAsGameWorld&) = delete;

private:
    CEnvironment* m_pCurrent;
    CEnvironment* m_pGame;
};

} // namespace

bool IsSafeLevelName(std::string_view name) {
    if (name.empty() || name.size() > static_cast<size_t>(kMaxSavedLevelName))
        return false;
    if (name.find("..") != std::string_view::npos)
        return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

std::string LevelNameOfPath(std::string_view levelPath) {
    const size_t slash = levelPath.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? levelPath : levelPath.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}

std::string LevelPathOfName(std::string_view name) {
    return std::string(g_Config.GamePath) + "/level/" + std::string(name) + ".klf";
}

// ---- saving ----

bool CEnvironment::SaveState(Platform::BinaryWriter& out) {
    out.Zeros(kBlockHeader);
    // A name the reader would refuse makes a savegame that cannot be loaded.
    const std::string level = LevelNameOfPath(m_sLevelPath);
    if (m_sLevelPath.empty() || !IsSafeLevelName(level))
        return false;
    out.CountedString(level);
    CObjectTable<CBaseObject>* const tables[] = {&m_Objects, &m_Houses, &m_Cars, &m_Persons, &m_VObjects};
    for (const CObjectTable<CBaseObject>* table : tables)
        out.I32(table->GetHighWater());
    out.I32(static_cast<int32_t>(m_GazerTargets.size()));

    const char* const names[] = {"objects", "houses", "cars", "persons", "vobjects"};
    bool ok = true;
    for (size_t t = 0; t < std::size(tables); ++t) {
        CObjectTable<CBaseObject>& table = *tables[t];
        int32_t written = 0;
        for (int32_t i = 0; i < table.GetHighWater(); ++i) {
            CBaseObject* object = table.At(i);
            if (!object) {
                out.I32(-1);
                continue;
            }
            out.I32(i);
            if (&table == &m_Persons)
                out.I32(PersonSelector(object));
            ok = object->SaveState(out) && ok;
            ++written;
        }
        ConsolePrint("%i/%i %s saved", written, table.GetHighWater(), names[t]);
    }
    for (size_t i = 0; i < m_GazerTargets.size(); ++i) {
        if (!m_GazerTargets[i]) {
            out.I32(-1);
            continue;
        }
        out.I32(static_cast<int32_t>(i));
        SaveGazerTarget(*m_GazerTargets[i], out);
    }

    out.U8(0); // the clearing flag
    out.I32(m_iTileCount);
    out.I16(m_sColumns);
    out.I16(m_sRows);
    out.I32(m_iPixelWidth);
    out.I32(m_iPixelHeight);
    out.I32(m_Clock.iHour);
    out.I32(m_Clock.iMinute);
    out.I32(m_Clock.iMinuteCounter);
    out.I32(m_Clock.iTickCounter);
    out.I32(g_iObjectCounter);
    out.I32(m_iF101Count);
    out.I32(m_iF113Count);
    out.I32(m_iF117Count);
    out.I32(m_iTintAlpha1);
    out.I32(m_iTintAlpha2);
    out.I32(m_iTintColor);
    return ok && !out.Failed();
}

// ---- loading ----

namespace {

// The highest id (and counter) a savegame may give: far enough below the int32 limit
// that the objects made afterwards still get new positive ids.
constexpr int32_t kMaxObjectId = 1 << 30;

// Makes the object a slot's record describes; null for an unknown selector.
using MakeObject = CBaseObject* (*)(int32_t selector);

struct TableRead {
    CObjectTable<CBaseObject>* table;
    int32_t highWater;
    bool selector; // persons: the class selector precedes the record
    MakeObject make;
};

// Reads one table's slots. Each index must name an empty slot below the high-water
// count: a hostile block can neither write outside the table nor put two objects
// into one slot.
bool ReadTable(CEnvironment& world, const TableRead& read, Platform::BinaryReader& in) {
    CObjectTable<CBaseObject>& table = *read.table;
    for (int32_t n = 0; n < read.highWater; ++n) {
        const int32_t index = in.I32();
        if (in.Failed())
            return false;
        if (index < 0)
            continue;
        if (index >= read.highWater || table.At(index)) {
            in.Fail();
            return false;
        }
        const int32_t selector = read.selector ? in.I32() : 0;
        if (in.Failed())
            return false;
        CBaseObject* object = read.make(selector);
        table.PlaceAt(index, object);
        object->m_ppHandle = table.Slot(index);
        if (!object->LoadState(in) || in.Failed()) {
            in.Fail();
            return false;
        }
        if (object->m_iKind == kKindVObject)
            world.RegisterVObject(object->m_ppHandle);
        else
            world.RegisterObject(object->m_ppHandle);
    }
    return true;
}

// The world's types for another level: its own lists, then those of the base level
// of the current mission, and the rest purged.
void RegisterLevelTypes(const std::string& name) {
    if (!g_pTypeHolder)
        return;
    g_pTypeHolder->ResetUsedFlags();
    g_pTypeHolder->LoadLevelTypes("level\\" + name + ".klf", false, -1);
    const int32_t mission = g_pCurrentMission ? g_pCurrentMission->m_iMissionNumber : 0;
    const std::string base = g_WorldSaveHooks.baseLevelName ? g_WorldSaveHooks.baseLevelName(mission) : "";
    if (!base.empty())
        g_pTypeHolder->LoadLevelTypes(base, true, GetCampaignIndex(mission) + 1);
    g_pTypeHolder->PurgeUnneededTypes();
}

} // namespace

bool CEnvironment::LoadState(Platform::BinaryReader& in) {
    WorldAsGameWorld scope(this);
    in.Skip(kBlockHeader);
    std::string name;
    if (!in.CountedString(name, kMaxSavedLevelName + 1) || !IsSafeLevelName(name)) {
        in.Fail();
        return false;
    }
    const std::string path = LevelPathOfName(name);
    if (Platform::EqualsNoCase(m_sLevelPath, path)) {
        Clear(false, true);
    } else {
        // The old level's paths, edges, spots and wait points go with it: the
        // statics read appends to them.
        Clear(true);
        RegisterLevelTypes(name);
        if (!g_LoadLevelForSavegame || !g_LoadLevelForSavegame(*this, path)) {
            in.Fail();
            return false;
        }
        m_sLevelPath = path;
    }
    if (g_WorldSaveHooks.loadMapPicture)
        g_WorldSaveHooks.loadMapPicture("level/" + name + "_map");

    const int32_t objects = in.I32(), houses = in.I32(), cars = in.I32(), persons = in.I32(), vobjects = in.I32();
    const int32_t gazers = in.I32();
    auto fail = [&] {
        in.Fail();
        Clear(false);
        return false;
    };
    // The tables are emptied in place (slot addresses are handles and must not move).
    if (in.Failed() || !m_Objects.SetHighWater(objects) || !m_Houses.SetHighWater(houses) ||
        !m_Cars.SetHighWater(cars) || !m_Persons.SetHighWater(persons) || !m_VObjects.SetHighWater(vobjects) ||
        gazers < 0 || gazers > kMaxGazerTargets)
        return fail();
    m_GazerTargets.assign(static_cast<size_t>(gazers), nullptr);

    const TableRead reads[] = {
        {&m_Objects, objects, false, [](int32_t) -> CBaseObject* { return new CObject(0); }},
        {&m_Houses, houses, false, [](int32_t) -> CBaseObject* { return new CHouse; }},
        {&m_Cars, cars, false, [](int32_t) -> CBaseObject* { return new CCar; }},
        {&m_Persons, persons, true,
         [](int32_t role) -> CBaseObject* {
             if (role == kRoleGangster)
                 return new CGangster(0);
             return new CPerson(0);
         }},
        {&m_VObjects, vobjects, false, [](int32_t) -> CBaseObject* { return new CVObject; }},
    };
    for (const TableRead& read : reads) {
        if (!ReadTable(*this, read, in))
            return fail();
        if (read.table == &m_Persons) {
            for (int32_t i = 0; i < m_Persons.GetHighWater(); ++i)
                if (auto* person = dynamic_cast<CMovedObject*>(m_Persons.At(i)))
                    person->SetupSkills();
        }
    }
    // Every object is read: the handles read as bare slots take the ids of what they name.
    for (int32_t i = 0; i < m_Persons.GetHighWater(); ++i)
        if (auto* person = dynamic_cast<CPerson*>(m_Persons.At(i)))
            person->BindLoadedHandles();
    for (int32_t i = 0; i < m_Cars.GetHighWater(); ++i)
        if (auto* car = dynamic_cast<CCar*>(m_Cars.At(i)))
            car->BindLoadedHandles();
    for (int32_t n = 0; n < gazers; ++n) {
        const int32_t index = in.I32();
        if (in.Failed())
            return fail();
        if (index < 0)
            continue;
        if (index >= gazers || m_GazerTargets[static_cast<size_t>(index)])
            return fail();
        auto* target = new CGazerTarget;
        m_GazerTargets[static_cast<size_t>(index)] = target;
        if (!LoadGazerTarget(*target, in))
            return fail();
    }

    in.U8(); // the clearing flag: a world being read is never clearing
    const int32_t tiles = in.I32();
    const int16_t columns = in.I16(), rows = in.I16();
    const int32_t pixelWidth = in.I32(), pixelHeight = in.I32();
    SDayClock clock;
    clock.iHour = in.I32();
    clock.iMinute = in.I32();
    clock.iMinuteCounter = in.I32();
    clock.iTickCounter = in.I32();
    const int32_t idCounter = in.I32();
    const int32_t f101 = in.I32(), f113 = in.I32(), f117 = in.I32();
    const int32_t tint1 = in.I32(), tint2 = in.I32(), tintColor = in.I32();
    // The level size indexes the grid: it must fit it.
    if (in.Failed() || columns < 0 || columns > CWorldGrid::kColumns || rows < 0 || rows > CWorldGrid::kRows ||
        tiles < 0 || tiles > CWorldGrid::kColumns * CWorldGrid::kRows || pixelWidth < 0 ||
        pixelWidth > CWorldGrid::kColumns * 64 + 32 || pixelHeight < 0 || pixelHeight > CWorldGrid::kRows * 16)
        return fail();
    // Objects made later must not take the id of one that was read, and the ids read
    // must tell the objects apart (the level's liquid areas are not in the block).
    int32_t highestId = 0;
    std::vector<int32_t> ids;
    size_t slots = 0;
    for (const CObjectTable<CBaseObject>* table : m_apTables)
        slots += static_cast<size_t>(table->GetHighWater());
    ids.reserve(slots);
    for (const CObjectTable<CBaseObject>* table : m_apTables) {
        const auto first = static_cast<std::ptrdiff_t>(ids.size());
        for (int32_t i = 0; i < table->GetHighWater(); ++i)
            if (const CBaseObject* object = table->At(i)) {
                if (table != &m_LiquidAreas) {
                    if (object->m_iId < 1 || object->m_iId > kMaxObjectId)
                        return fail();
                    ids.push_back(object->m_iId);
                }
                highestId = std::max(highestId, object->m_iId);
            }
        // A table's ids mostly come in the order of its slots: each table is sorted on
        // its own when it must be, then merged with those before it.
        const auto begin = ids.begin(), run = begin + first;
        if (!std::is_sorted(run, ids.end()))
            std::sort(run, ids.end());
        if (run != begin && run != ids.end() && *(run - 1) > *run)
            std::inplace_merge(begin, run, ids.end());
    }
    // Sorted, a repeated id stands beside its twin.
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end() || idCounter < 0 || idCounter > kMaxObjectId)
        return fail();
    m_iTileCount = tiles;
    m_sColumns = columns;
    m_sRows = rows;
    m_iPixelWidth = pixelWidth;
    m_iPixelHeight = pixelHeight;
    m_Clock = clock;
    g_iObjectCounter = std::max(idCounter, highestId);
    m_iF101Count = std::max(f101, 0);
    m_iF113Count = std::max(f113, 0);
    m_iF117Count = std::max(f117, 0);
    m_iTintAlpha1 = tint1;
    m_iTintAlpha2 = tint2;
    m_iTintColor = tintColor;

    if (g_WorldSaveHooks.buildRoadGraph)
        g_WorldSaveHooks.buildRoadGraph(*this);
    return true;
}
