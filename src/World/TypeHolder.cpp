/*
 * Keeps the table of loaded car, house, person and object types, and loads a type from its file
 * the first time it is asked for. A Load method looks in the table, then among the names that
 * failed before, and only then reads the file and registers the result. Used flags decide what a
 * purge keeps: ResetUsedFlags clears them except for preloaded types and what these refer to,
 * LoadLevelTypes sets them for a level's types, and PurgeUnneededTypes deletes the rest. Init must
 * come before other use, since it sizes the table.
 */
#include "World/TypeHolder.h"

#include "Base/Config.h"
#include "Base/Log.h"
#include "Platform/FileSystem.h"
#include "Units/Car/CarType.h"
#include "Units/House/HouseType.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/PersonType.h"
#include "World/TypeLists.h"
#include "World/WorldServices.h"

#include <cstdio>

CTypeHolder* g_pTypeHolder = nullptr;

namespace {

constexpr const char* kSource = "src/Game/TypeHolder";
constexpr int32_t kGrowth = 32;

// ok tells an empty file from one that cannot be opened, as both give an empty text.
std::string ReadTextFile(const std::string& nativePath, bool& ok) {
    std::string text;
    ok = false;
    FILE* f = std::fopen(nativePath.c_str(), "rb");
    if (!f)
        return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    ok = true;
    return text;
}

} // namespace

CTypeEntry::CTypeEntry() = default;
CTypeEntry::~CTypeEntry() = default;

CTypeHolder::~CTypeHolder() {
    for (size_t i = m_ppEntries.size(); i-- > 0;)
        m_ppEntries[i].reset();
}

// objectKind 1 to 4 stands for object, person, car and house, and category counts for 1 only. A
// type not yet in the table is loaded from its file. Null means no holder, another number or a
// failed load.
CBaseType* FindTypeOfKind(int32_t objectKind, std::string_view name, std::string_view category) {
    if (!g_pTypeHolder)
        return nullptr;
    switch (objectKind) {
    case 1:
        return g_pTypeHolder->LoadObjectType(name, category, kOnDemand);
    case 2:
        return g_pTypeHolder->LoadPersonType(name, kOnDemand);
    case 3:
        return g_pTypeHolder->LoadCarType(name, kOnDemand);
    case 4:
        return g_pTypeHolder->LoadHouseType(name, kOnDemand);
    default:
        return nullptr;
    }
}

bool CTypeHolder::Init() {
    // An object may hold a type of another kind (a savegame record names it): that has no category.
    g_WorldServices.objectTypeCategory = [](const CBaseType* type) {
        const auto* object = dynamic_cast<const CObjectType*>(type);
        return object ? object->m_Category : std::string();
    };
    for (size_t i = m_ppEntries.size(); i-- > 0;)
        m_ppEntries[i].reset();
    m_ppEntries.clear();
    // The size of m_ppEntries and m_iCapacity must stay equal, as Register takes m_iCapacity for
    // its next slot when the table is full.
    m_ppEntries.resize(kGrowth);
    m_iCapacity = kGrowth;
    m_iTotal = m_iCarTypes = m_iHouseTypes = m_iPersonTypes = m_iObjectTypes = 0;
    // A fresh table: nothing has failed in it yet.
    ForgetFailedTypes();
    return true;
}

CTypeEntry* CTypeHolder::GetEntry(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(m_ppEntries.size()))
        return nullptr;
    return m_ppEntries[static_cast<size_t>(slot)].get();
}

int32_t& CTypeHolder::KindCounter(int32_t kind) {
    switch (kind) {
    case kTypeCar:
        return m_iCarTypes;
    case kTypeHouse:
        return m_iHouseTypes;
    case kTypePerson:
        return m_iPersonTypes;
    default:
        return m_iObjectTypes;
    }
}

// Names and categories must match exactly, case included. The category matters for objects only,
// so the same object name in two categories stands for two types. Among equal entries the lowest
// slot wins.
CTypeEntry* CTypeHolder::Find(int32_t kind, std::string_view name, std::string_view category) const {
    const int32_t hash = HashTypeName(name);
    const int32_t categoryHash = kind == kTypeObject ? HashTypeName(category) : 0;
    for (const auto& e : m_ppEntries) {
        if (!e || e->m_iKind != kind || !e->m_pType || e->m_iNameHash != hash)
            continue;
        if (kind == kTypeObject && e->m_iCategoryHash != categoryHash)
            continue;
        // The hash only narrows the search: colliding names stay apart.
        if (e->m_Name != name || (kind == kTypeObject && e->m_Category != category))
            continue;
        return e.get();
    }
    return nullptr;
}

CTypeEntry* CTypeHolder::FindByType(const CBaseType* type) const {
    if (!type)
        return nullptr;
    for (const auto& e : m_ppEntries)
        if (e && e->m_pType.get() == type)
            return e.get();
    return nullptr;
}

// The class of the object decides its kind; one of no known class is deleted, and null comes back.
// References are taken as they stand, without the ResolveObjectReferences step of LoadObjectType.
CBaseType* CTypeHolder::AddBuiltType(std::unique_ptr<CBaseType> type) {
    if (!type)
        return nullptr;
    CBaseType* base = type.get();
    int32_t kind = 0;
    std::string category;
    if (dynamic_cast<CCarType*>(base))
        kind = kTypeCar;
    else if (dynamic_cast<CHouseType*>(base))
        kind = kTypeHouse;
    else if (dynamic_cast<CPersonType*>(base))
        kind = kTypePerson;
    else if (auto* object = dynamic_cast<CObjectType*>(base)) {
        kind = kTypeObject;
        category = object->m_Category;
    } else {
        return nullptr;
    }
    const std::string name = base->m_pName;
    return Register(kind, name, category, kOnDemand, std::move(type))->m_pType.get();
}

// Takes over the type. Entries sit behind unique_ptr, so a growing table moves only the pointers,
// and entries and types handed out earlier keep their addresses.
CTypeEntry* CTypeHolder::Register(int32_t kind, std::string_view name, std::string_view category, int32_t how,
                                  std::unique_ptr<CBaseType> type) {
    auto entry = std::make_unique<CTypeEntry>();
    entry->m_bUsed = true;
    entry->m_iHow = how;
    entry->m_iKind = kind;
    entry->m_iNameHash = HashTypeName(name);
    entry->m_iCategoryHash = kind == kTypeObject ? HashTypeName(category) : 0;
    entry->m_Name = std::string(name);
    if (kind == kTypeObject)
        entry->m_Category = std::string(category);
    entry->m_pType = std::move(type);

    // The lowest empty slot is filled first, so places left by a purge are used again. With 32
    // full slots the new entry gets slot 32 and the table grows to 64.
    size_t slot = 0;
    while (slot < m_ppEntries.size() && m_ppEntries[slot])
        ++slot;
    if (slot == m_ppEntries.size()) {
        slot = static_cast<size_t>(m_iCapacity);
        m_iCapacity += kGrowth;
        m_ppEntries.resize(static_cast<size_t>(m_iCapacity));
    }
    m_ppEntries[slot] = std::move(entry);
    m_iTotal += 1;
    KindCounter(kind) += 1;
    return m_ppEntries[slot].get();
}

void CTypeHolder::MarkUsed(CTypeEntry* entry) {
    if (!entry)
        return;
    // A new stamp makes the marks of earlier walks stale without clearing them.
    ++m_uMarkStamp;
    MarkUsedWalk(entry);
}

// Flags the entry and, by recursion, what it refers to. The stamp is set before the references are
// followed, so a ring of types ends at the entry it began with. A reference left out of this
// switch would leave its target unflagged, and PurgeUnneededTypes could delete it while it is
// still pointed to.
void CTypeHolder::MarkUsedWalk(CTypeEntry* entry) {
    if (!entry || entry->m_uMark == m_uMarkStamp)
        return;
    entry->m_uMark = m_uMarkStamp;
    entry->m_bUsed = true;
    auto visit = [this](const CBaseType* type) { MarkUsedWalk(FindByType(type)); };
    switch (entry->m_iKind) {
    case kTypeCar: {
        auto* t = static_cast<CCarType*>(entry->m_pType.get());
        visit(t->m_pWreckType);
        visit(t->m_pExplosionType);
        visit(t->m_pSmutType);
        visit(t->m_pSmokeType);
        break;
    }
    case kTypeHouse: {
        auto* t = static_cast<CHouseType*>(entry->m_pType.get());
        for (const auto* list : {&t->m_OutdoorChildren, &t->m_IndoorChildren})
            for (const CHouseChild& c : *list)
                visit(c.m_pType);
        for (const auto& list : t->m_aFlames)
            for (const CHouseFlame& f : list)
                visit(f.m_pType);
        break;
    }
    case kTypeObject: {
        auto* t = static_cast<CObjectType*>(entry->m_pType.get());
        for (const CObjectChild& c : t->m_Children)
            visit(c.m_pType);
        visit(t->m_pExplosionType);
        visit(t->m_pWreckType);
        visit(t->m_pSmutType);
        visit(t->m_pSmokeType);
        for (const auto* list : {&t->m_SmallFires, &t->m_BigFires})
            for (const CObjectFire& f : *list)
                visit(f.m_pType);
        break;
    }
    case kTypePerson: {
        auto* t = static_cast<CPersonType*>(entry->m_pType.get());
        for (const CObjectType* blood : t->m_pBloodType)
            visit(blood);
        break;
    }
    default:
        break;
    }
}

// noLoad asks the table alone. Unlike in LoadCarType, a hit here leaves the used flags as they
// are.
CCarType* CTypeHolder::FindCarType(std::string_view name, bool noLoad) {
    if (CTypeEntry* e = Find(kTypeCar, name, {}))
        return static_cast<CCarType*>(e->m_pType.get());
    return noLoad ? nullptr : LoadCarType(name, kOnDemand);
}

CPersonType* CTypeHolder::FindPersonType(std::string_view name, bool noLoad) {
    if (CTypeEntry* e = Find(kTypePerson, name, {}))
        return static_cast<CPersonType*>(e->m_pType.get());
    return noLoad ? nullptr : LoadPersonType(name, kOnDemand);
}

CObjectType* CTypeHolder::FindObjectType(std::string_view name, std::string_view category, bool noLoad) {
    if (CTypeEntry* e = Find(kTypeObject, name, category))
        return static_cast<CObjectType*>(e->m_pType.get());
    return noLoad ? nullptr : LoadObjectType(name, category, kOnDemand);
}

// A hit is flagged as used together with what it refers to, and keeps the m_iHow of its first load
// whatever how says. A name that failed before gives null at once, without another try at the
// file.
CCarType* CTypeHolder::LoadCarType(std::string_view name, int32_t how) {
    if (CTypeEntry* e = Find(kTypeCar, name, {})) {
        MarkUsed(e);
        return static_cast<CCarType*>(e->m_pType.get());
    }
    if (HasFailed(kTypeCar, name, {}))
        return nullptr;
    auto type = std::make_unique<CCarType>(name);
    if (!type->Load()) {
        NoteFailed(kTypeCar, name, {});
        return nullptr;
    }
    // The car is registered before its wreck loads, so a car that names itself as its wreck finds
    // its own entry instead of loading again. The pointer stays good even if that load grows the
    // table.
    auto* car = static_cast<CCarType*>(Register(kTypeCar, name, {}, how, std::move(type))->m_pType.get());
    if (!car->m_pWreckName.empty()) {
        // The wreck is itself a car type. If it fails, the car stays in the table with a null
        // m_pWreckType.
        car->m_pWreckType = LoadCarType(car->m_pWreckName, kOnDemand);
        if (!car->m_pWreckType)
            ReportError(kSource, 760, 0, "Failed loading Wreck \"%s\" in \"%s\"", car->m_pWreckName.c_str(),
                        car->m_pName.c_str());
    }
    return car;
}

CHouseType* CTypeHolder::LoadHouseType(std::string_view name, int32_t how) {
    if (CTypeEntry* e = Find(kTypeHouse, name, {})) {
        MarkUsed(e);
        return static_cast<CHouseType*>(e->m_pType.get());
    }
    if (HasFailed(kTypeHouse, name, {}))
        return nullptr;
    auto type = std::make_unique<CHouseType>(name);
    // Registering waits until Load has succeeded, so the table holds no half-read house. On
    // failure the object is deleted as type goes out of scope.
    if (!type->Load()) {
        NoteFailed(kTypeHouse, name, {});
        return nullptr;
    }
    return static_cast<CHouseType*>(Register(kTypeHouse, name, {}, how, std::move(type))->m_pType.get());
}

CPersonType* CTypeHolder::LoadPersonType(std::string_view name, int32_t how) {
    if (CTypeEntry* e = Find(kTypePerson, name, {})) {
        MarkUsed(e);
        return static_cast<CPersonType*>(e->m_pType.get());
    }
    if (HasFailed(kTypePerson, name, {}))
        return nullptr;
    auto type = std::make_unique<CPersonType>(name);
    if (!type->Load()) {
        NoteFailed(kTypePerson, name, {});
        return nullptr;
    }
    return static_cast<CPersonType*>(Register(kTypePerson, name, {}, how, std::move(type))->m_pType.get());
}

CObjectType* CTypeHolder::LoadObjectType(std::string_view name, std::string_view category, int32_t how) {
    if (CTypeEntry* e = Find(kTypeObject, name, category)) {
        MarkUsed(e);
        return static_cast<CObjectType*>(e->m_pType.get());
    }
    if (HasFailed(kTypeObject, name, category))
        return nullptr;
    auto type = std::make_unique<CObjectType>(name, category);
    if (!type->Load()) {
        NoteFailed(kTypeObject, name, category);
        return nullptr;
    }
    // Registered before its references load, so a type that refers to itself
    // (or a ring of types) finds the entry instead of loading without end.
    auto* object =
        static_cast<CObjectType*>(Register(kTypeObject, name, category, how, std::move(type))->m_pType.get());
    ResolveObjectReferences(object);
    return object;
}

// Loads what t names, which may register and resolve further objects in turn. t and typeName stay
// good meanwhile, as the load methods delete no entry. A reference that fails stays null, and t is
// kept.
void CTypeHolder::ResolveObjectReferences(CObjectType* t) {
    const char* typeName = t->m_pName.c_str();
    // A child that already has its type is left alone, and one that fails to load is not reported
    // here.
    for (CObjectChild& c : t->m_Children)
        if (!c.m_pType && !c.m_Name.empty())
            c.m_pType = LoadObjectType(c.m_Name, c.m_Category, kOnDemand);
    struct Named {
        CObjectType*& type;
        const std::string& name;
        const char* category;
        int line;
        const char* message;
    };
    // Each row ties a field of t to its name by reference, so the loop below sets t directly. The
    // category is fixed by the kind of reference.
    Named named[] = {
        {t->m_pExplosionType, t->m_ExplosionName, "Explosions", 576, "Failed loading Explosion \"%s\" in \"%s\""},
        {t->m_pWreckType, t->m_WreckName, "Wrecks", 584, "Failed loading Wreck \"%s\" in \"%s\""},
        {t->m_pSmutType, t->m_SmutName, "Smut", 592, "Failed loading ExplodeSmut \"%s\" in \"%s\""},
        {t->m_pSmokeType, t->m_SmokeName, "Particle FX", 600, "Failed loading ExplodeSmoke \"%s\" in \"%s\""},
    };
    for (Named& n : named) {
        if (n.name.empty())
            continue;
        n.type = LoadObjectType(n.name, n.category, kOnDemand);
        if (!n.type)
            ReportError(kSource, n.line, 0, n.message, n.name.c_str(), typeName);
    }
    int line = 611;
    for (auto* list : {&t->m_SmallFires, &t->m_BigFires}) {
        for (CObjectFire& f : *list) {
            f.m_pType = LoadObjectType(f.m_Name, "Flames", kOnDemand);
            if (!f.m_pType)
                ReportError(kSource, line, 0, "Failed loading Flame \"%s\" in \"%s\"", f.m_Name.c_str(), typeName);
        }
        line = 623;
    }
}

// Counts matching types in slot order, and n goes down only on a match: with cars in slots 0, 3
// and 7, n = 2 gives slot 7. The same n can mean another type after a load or a purge.
CBaseType* CTypeHolder::GetByIndex(int32_t kind, int n) const {
    if (n < 0)
        return nullptr;
    for (const auto& e : m_ppEntries)
        if (e && e->m_iKind == kind && e->m_pType && n-- == 0)
            return e->m_pType.get();
    return nullptr;
}

CCarType* CTypeHolder::GetCarTypeByIndex(int n) const { return static_cast<CCarType*>(GetByIndex(kTypeCar, n)); }

CPersonType* CTypeHolder::GetPersonTypeByIndex(int n) const {
    return static_cast<CPersonType*>(GetByIndex(kTypePerson, n));
}

CObjectType* CTypeHolder::GetObjectTypeByIndex(int n) const {
    return static_cast<CObjectType*>(GetByIndex(kTypeObject, n));
}

// These four flag only what is already in the table. For an unknown name Find gives null and
// MarkUsed does nothing.
void CTypeHolder::SetCarTypeUsed(std::string_view name) { MarkUsed(Find(kTypeCar, name, {})); }
void CTypeHolder::SetHouseTypeUsed(std::string_view name) { MarkUsed(Find(kTypeHouse, name, {})); }
void CTypeHolder::SetPersonTypeUsed(std::string_view name) { MarkUsed(Find(kTypePerson, name, {})); }
void CTypeHolder::SetObjectTypeUsed(std::string_view name, std::string_view category) {
    MarkUsed(Find(kTypeObject, name, category));
}

void CTypeHolder::ResetUsedFlags() {
    for (const auto& e : m_ppEntries)
        if (e)
            e->m_bUsed = false;
    // What a preloaded type refers to may have come in on demand; it must stay
    // as long as the preloaded type does.
    ++m_uMarkStamp;
    // One stamp serves all these walks, so a type shared by several preloaded ones is walked once.
    for (const auto& e : m_ppEntries)
        if (e && e->m_iHow == kPreloaded)
            MarkUsedWalk(e.get());
}

// A missing list is logged and still answers true, as types can load on demand later. An entry
// that fails to load does not stop the rest.
bool CTypeHolder::PreInitTypes() {
    std::string path = std::string(g_Config.GamePath) + "/data/preload.dat";
    std::string native = Platform::ResolvePath(path);
    bool ok = false;
    std::string text = native.empty() ? std::string() : ReadTextFile(native, ok);
    if (!ok) {
        Log(1, "PreInitTypes(): Can't find \"%s\"", path.c_str());
        return true;
    }
    for (const SPreloadEntry& e : ParsePreloadList(text)) {
        switch (e.cLetter) {
        case 'c':
            LoadCarType(e.name, kPreloaded);
            break;
        case 'h':
            LoadHouseType(e.name, kPreloaded);
            break;
        case 'o':
            LoadObjectType(e.name, e.category, kPreloaded);
            break;
        case 'p':
            LoadPersonType(e.name, kPreloaded);
            break;
        default:
            break;
        }
    }
    return true;
}

// The key holds kind, name and category, so HasFailed and NoteFailed need the same category for
// one type: empty for all but objects.
bool CTypeHolder::HasFailed(int32_t kind, std::string_view name, std::string_view category) const {
    return m_Failed.count({kind, std::string(name), std::string(category)}) != 0;
}

void CTypeHolder::NoteFailed(int32_t kind, std::string_view name, std::string_view category) {
    m_Failed.emplace(kind, std::string(name), std::string(category));
}

// Flags the types a level names. It loads none, so those not yet in the table are passed over. It
// only adds flags, so it belongs between ResetUsedFlags and PurgeUnneededTypes.
void CTypeHolder::LoadLevelTypes(std::string_view levelPath, bool filter, int campaignPosition) {
    // A new level may come with its type files mended.
    ForgetFailedTypes();
    std::string path = std::string(g_Config.GamePath) + "/" + std::string(levelPath);
    SLevelTypeLists lists;
    switch (ReadLevelTypeLists(path, lists)) {
    case ELevelListResult::kCannotOpen:
        return;
    case ELevelListResult::kWrongVersion:
        ReportError(kSource, 902, 1, "File version not known or <115 in \"%s\"", std::string(levelPath).c_str());
        return;
    case ELevelListResult::kCorrupt:
        // Flag what could be read: keeping a type too many is harmless.
        ReportError(kSource, __LINE__, 0, "Corrupt type lists in \"%s\"", std::string(levelPath).c_str());
        break;
    case ELevelListResult::kOk:
        break;
    }
    for (const auto& o : lists.objects)
        SetObjectTypeUsed(o.name, o.category);
    for (const std::string& n : lists.houses)
        SetHouseTypeUsed(n);
    for (const std::string& n : lists.cars)
        SetCarTypeUsed(n);
    // With filter set, a person picked out by IsPersonTypeFiltered gets no flag here, though a
    // flag set earlier stays.
    for (const std::string& n : lists.persons)
        if (!filter || !IsPersonTypeFiltered(n, campaignPosition))
            SetPersonTypeUsed(n);
}

// Call it only once the flags are complete: pointers to a deleted type are not cleared. The
// emptied slots stay for Register to refill, so the table does not shrink.
void CTypeHolder::PurgeUnneededTypes() {
    ForgetFailedTypes();
    for (auto& e : m_ppEntries) {
        if (!e || e->m_bUsed)
            continue;
        // The counters go down first, while the entry can still tell its kind.
        m_iTotal -= 1;
        KindCounter(e->m_iKind) -= 1;
        e.reset();
    }
}
