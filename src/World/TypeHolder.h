#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

class CBaseType;
class CCarType;
class CHouseType;
class CObjectType;
class CPersonType;

enum ETypeKind : int32_t { kTypeCar = 1, kTypeHouse = 2, kTypeObject = 3, kTypePerson = 4 };
// How a type came in: from the preload list or on demand.
enum ETypeHow : int32_t { kPreloaded = 1, kOnDemand = 2 };

// One registered type.
struct CTypeEntry {
    CTypeEntry();
    ~CTypeEntry();
    CTypeEntry(const CTypeEntry&) = delete;
    CTypeEntry& operator=(const CTypeEntry&) = delete;

    bool m_bUsed = true;
    int32_t m_iHow = kOnDemand;
    int32_t m_iKind = 0;
    int32_t m_iNameHash = 0;
    int32_t m_iCategoryHash = 0;
    std::unique_ptr<CBaseType> m_pType;
    // Names kept to tell apart two names of the same hash.
    std::string m_Name;
    std::string m_Category;
    // Stamp of the last walk over references, so cycles end.
    uint32_t m_uMark = 0;
};

// The one registry of loaded car, house, object and person types. A type is read
// from its file the first time it is asked for and kept until a purge drops it.
class CTypeHolder {
public:
    CTypeHolder() = default;
    virtual ~CTypeHolder();
    CTypeHolder(const CTypeHolder&) = delete;
    CTypeHolder& operator=(const CTypeHolder&) = delete;

    bool Init();

    // The registered type, or with noLoad false the on-demand load.
    CCarType* FindCarType(std::string_view name, bool noLoad);
    CPersonType* FindPersonType(std::string_view name, bool noLoad);
    CObjectType* FindObjectType(std::string_view name, std::string_view category, bool noLoad);

    // Find-or-load; a type whose file fails is not kept and the answer is null.
    CCarType* LoadCarType(std::string_view name, int32_t how);
    CHouseType* LoadHouseType(std::string_view name, int32_t how);
    CObjectType* LoadObjectType(std::string_view name, std::string_view category, int32_t how);
    CPersonType* LoadPersonType(std::string_view name, int32_t how);

    // A type built in memory (a tool or a test makes it), held as if it came from its file:
    // found by its name (an object's by name and category) from then on. The holder owns
    // it; a second type of a held name is kept too, but found only once the first is gone.
    template <class T> T* AddType(std::unique_ptr<T> type) {
        return static_cast<T*>(AddBuiltType(std::unique_ptr<CBaseType>(std::move(type))));
    }
    CBaseType* AddBuiltType(std::unique_ptr<CBaseType> type);

    CCarType* GetCarTypeByIndex(int n) const;
    CPersonType* GetPersonTypeByIndex(int n) const;
    CObjectType* GetObjectTypeByIndex(int n) const;

    // Flags a registered type and everything it refers to as used.
    void SetCarTypeUsed(std::string_view name);
    void SetHouseTypeUsed(std::string_view name);
    void SetObjectTypeUsed(std::string_view name, std::string_view category);
    void SetPersonTypeUsed(std::string_view name);

    // Mission set-up: preloaded types (and what they refer to) are used, all
    // others not, until the level's lists flag them.
    void ResetUsedFlags();
    bool PreInitTypes();
    void LoadLevelTypes(std::string_view levelPath, bool filter, int campaignPosition);
    void PurgeUnneededTypes();
    // Types whose file failed are read again at their next request (a level load and a
    // purge do this).
    void ForgetFailedTypes() { m_Failed.clear(); }

    CTypeEntry* GetEntry(int slot) const;

    int32_t m_iCapacity = 0;
    int32_t m_iTotal = 0;
    int32_t m_iCarTypes = 0;
    int32_t m_iHouseTypes = 0;
    int32_t m_iPersonTypes = 0;
    int32_t m_iObjectTypes = 0;
    std::vector<std::unique_ptr<CTypeEntry>> m_ppEntries;

private:
    CTypeEntry* Find(int32_t kind, std::string_view name, std::string_view category) const;
    CTypeEntry* FindByType(const CBaseType* type) const;
    CBaseType* GetByIndex(int32_t kind, int n) const;
    CTypeEntry* Register(int32_t kind, std::string_view name, std::string_view category, int32_t how,
                         std::unique_ptr<CBaseType> type);
    int32_t& KindCounter(int32_t kind);
    // Sets the used flag of the entry and of every type it refers to.
    void MarkUsed(CTypeEntry* entry);
    void MarkUsedWalk(CTypeEntry* entry);
    void ResolveObjectReferences(CObjectType* type);

    uint32_t m_uMarkStamp = 0;
    // Types whose file failed (kind, name, category): not read again, and not reported
    // again, until the next level load or purge.
    bool HasFailed(int32_t kind, std::string_view name, std::string_view category) const;
    void NoteFailed(int32_t kind, std::string_view name, std::string_view category);
    std::set<std::tuple<int32_t, std::string, std::string>> m_Failed;
};

extern CTypeHolder* g_pTypeHolder;

// The type a world object of that kind (1 object, 2 person, 3 car, 4 house) names, from
// the type holder, loaded on demand; null without a holder or when it cannot be had.
CBaseType* FindTypeOfKind(int32_t objectKind, std::string_view name, std::string_view category);
