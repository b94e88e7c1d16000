/*
 * Shares TGA pictures by name through an array of slots in which null means free. Get returns a
 * cached item with one more reference or loads the file and adds it; Release gives a reference
 * back and deletes the item with the last one. The array grows when it is full and is never
 * packed, so searches run over the capacity and not the count.
 */
#include "Base/MPGManager.h"

#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/Log.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"

#include <cstdio>

// Paths are cut at 1023 characters, as the name's limit says.
#pragma GCC diagnostic ignored "-Wformat-truncation"

CMPGManager* g_pMPGManager = nullptr;

namespace {
constexpr int kGrowth = 8;
}

CMPGItem::CMPGItem(const char* name, CMPGManager* manager) : m_pManager(manager), m_Name(name ? name : "") {}

CMPGItem::~CMPGItem() { delete m_pBlock; }

bool CMPGItem::Load(const char* path) {
    // A second Load replaces the old picture. After a failure the block is null, which drawing and
    // colouring test for.
    delete m_pBlock;
    m_pBlock = new CBlock(1);
    if (!m_pBlock->FrameFromTGA(0, path, nullptr, nullptr, false)) {
        delete m_pBlock;
        m_pBlock = nullptr;
        return false;
    }
    m_iWidth = m_pBlock->GetFrameWidth(0);
    m_iHeight = m_pBlock->GetFrameHeight(0);
    m_pBlock->SetColor(CColor(255, 255, 255, 255), -1);
    return true;
}

void CMPGItem::Draw(int x, int y, float z) { DrawScaled(x, y, z, 1.0f); }

void CMPGItem::DrawScaled(int x, int y, float z, float scale) {
    if (m_pBlock)
        m_pBlock->Draw(0, x, y, z, scale);
}

void CMPGItem::SetColor(uint32_t argb) {
    if (m_pBlock)
        m_pBlock->SetColor(CColor::FromARGB(argb), -1);
}

bool CMPGManager::Init() {
    delete[] m_pSlots;
    m_iCapacity = kGrowth;
    // The parentheses set each slot to null, which Find and Add rely on.
    m_pSlots = new CMPGItem*[m_iCapacity]();
    m_iCount = 0;
    return true;
}

CMPGManager::~CMPGManager() {
    // The manager owns its items and deletes them whatever their reference count, so pointers from
    // Get must not outlive it.
    for (int i = m_iCapacity - 1; i >= 0; --i)
        delete m_pSlots[i];
    delete[] m_pSlots;
}

CMPGItem* CMPGManager::Find(const char* name) {
    if (!name)
        return nullptr;
    for (int i = 0; i < m_iCapacity; ++i)
        if (m_pSlots[i] && Platform::EqualsNoCase(m_pSlots[i]->m_Name, name))
            return m_pSlots[i];
    return nullptr;
}

void CMPGManager::Add(CMPGItem* item) {
    if (!item)
        return;
    ++m_iCount;
    for (int i = 0; i < m_iCapacity; ++i)
        if (!m_pSlots[i]) {
            m_pSlots[i] = item;
            return;
        }
    // With 8 full slots, the ninth item goes to index 8 and the capacity becomes 16. Growth also
    // works from a capacity of 0.
    CMPGItem** grown = new CMPGItem*[m_iCapacity + kGrowth]();
    for (int i = 0; i < m_iCapacity; ++i)
        grown[i] = m_pSlots[i];
    grown[m_iCapacity] = item;
    delete[] m_pSlots;
    m_pSlots = grown;
    m_iCapacity += kGrowth;
}

void CMPGManager::Remove(CMPGItem* item) {
    if (!item)
        return;
    // Only an item that the cache holds is deleted.
    for (int i = 0; i < m_iCapacity; ++i)
        if (m_pSlots[i] == item) {
            // The freed slot stays as a hole that the next Add fills.
            m_pSlots[i] = nullptr;
            delete item;
            --m_iCount;
            return;
        }
}

CMPGItem* CMPGManager::Get(const char* name, bool quiet) {
    if (!name || !*name)
        return nullptr;
    if (CMPGItem* found = Find(name)) {
        ++found->m_iRefCount;
        return found;
    }
    CMPGItem* item = new CMPGItem(name, this);
    char path[1024];
    std::snprintf(path, sizeof path, "%s/%s.tga", g_Config.GamePath, name);
    bool opens = false;
    {
        // The probe has its own scope so that it is gone before Load opens the same file.
        Platform::GzInput probe;
        opens = probe.Open(path);
    }
    if (opens && item->Load(path)) {
        // No reference is added here: a new item starts with a count of 1, which belongs to this
        // caller.
        Add(item);
        return item;
    }
    if (!quiet)
        ReportError("src/Base/MPGManager", 134, 0, "Can't load MPG \"%s\"", path);
    delete item;
    return nullptr;
}

CMPGItem* CMPGManager::Release(CMPGItem* item) {
    if (!item)
        return nullptr;
    // The count before the decrement is compared: 2 leaves 1 and keeps the item, 1 removes it.
    if (item->m_iRefCount-- <= 1) {
        Remove(item);
        return nullptr;
    }
    return item;
}
