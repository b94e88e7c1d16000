#pragma once
#include <cstdint>
#include <string>

class CBlock;
class CMPGManager;

// One cached picture: a one-frame block of "<GamePath>/<name>.tga".
class CMPGItem {
public:
    CMPGItem(const char* name, CMPGManager* manager);
    virtual bool Load(const char* path);
    virtual ~CMPGItem();
    virtual void Draw(int x, int y, float z);
    virtual void DrawScaled(int x, int y, float z, float scale);
    void SetColor(uint32_t argb);

    CMPGManager* m_pManager = nullptr;
    CBlock* m_pBlock = nullptr;
    std::string m_Name;
    int32_t m_iRefCount = 1;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
};

// The named, reference-counted picture cache of the screens and dialogs.
class CMPGManager {
public:
    CMPGManager() = default;
    virtual void Add(CMPGItem* item);
    // Empties the item's slot and deletes the item.
    virtual void Remove(CMPGItem* item);
    // The first item of that name, compared without regard to case.
    virtual CMPGItem* Find(const char* name);
    virtual ~CMPGManager();
    virtual bool Init();
    // The picture of that name with one more reference, loaded on first use; none
    // (and, unless quiet, a message) when it cannot be loaded.
    virtual CMPGItem* Get(const char* name, bool quiet);
    // The item, or none when its last reference went and it was deleted.
    virtual CMPGItem* Release(CMPGItem* item);

    int32_t m_iCount = 0;
    int32_t m_iCapacity = 0;
    CMPGItem** m_pSlots = nullptr;

    CMPGManager(const CMPGManager&) = delete;
    CMPGManager& operator=(const CMPGManager&) = delete;
};

extern CMPGManager* g_pMPGManager;
