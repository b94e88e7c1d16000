#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <vector>

// A world table of one object kind: a fixed array of slots that never moves while
// the world exists, so a slot's address serves as the handle of the object in it.
// The table does not own the objects; the world deletes them.
template <class TObject> class CObjectTable {
public:
    explicit CObjectTable(int32_t capacity) : m_iCapacity(capacity), m_ppSlots(new TObject*[capacity]) {
        std::memset(static_cast<void*>(m_ppSlots), 0, sizeof(TObject*) * static_cast<size_t>(capacity));
    }
    ~CObjectTable() { delete[] m_ppSlots; }
    CObjectTable(const CObjectTable&) = delete;
    CObjectTable& operator=(const CObjectTable&) = delete;

    // The lowest empty slot below the high-water count, else the next one above it;
    // -1 (nothing stored) when the table is full.
    int32_t Insert(TObject* object) {
        while (!m_Free.empty()) {
            std::pop_heap(m_Free.begin(), m_Free.end(), std::greater<>());
            const int32_t i = m_Free.back();
            m_Free.pop_back();
            // A slot filled in place since it was freed is passed over.
            if (i < m_iHighWater && !m_ppSlots[i]) {
                m_ppSlots[i] = object;
                ++m_iLive;
                return i;
            }
        }
        if (m_iHighWater >= m_iCapacity)
            return -1;
        m_ppSlots[m_iHighWater] = object;
        ++m_iLive;
        return m_iHighWater++;
    }

    // Empties a slot that holds an object; the high-water count stays.
    void Remove(int32_t index) {
        if (index < 0 || index >= m_iCapacity || !m_ppSlots[index])
            return;
        m_ppSlots[index] = nullptr;
        --m_iLive;
        if (index < m_iHighWater)
            FreeSlot(index);
    }

    // Stores an object in an empty slot below the high-water count (the savegame reader
    // puts each object back into its own slot); false for a taken or outside slot.
    bool PlaceAt(int32_t index, TObject* object) {
        if (!object || index < 0 || index >= m_iHighWater || m_ppSlots[index])
            return false;
        m_ppSlots[index] = object;
        ++m_iLive;
        return true;
    }
    // Raises the high-water count of an empty table (the slots above stay empty);
    // false when the table holds objects or the count is outside 0..capacity.
    bool SetHighWater(int32_t count) {
        if (m_iLive != 0 || count < 0 || count > m_iCapacity)
            return false;
        m_iHighWater = count;
        // Ascending order is already a heap of the lowest first.
        m_Free.resize(static_cast<size_t>(count));
        std::iota(m_Free.begin(), m_Free.end(), 0);
        return true;
    }

    // Forgets every slot (after the objects were deleted).
    void Reset() { ResetExcept(nullptr); }
    // The same, but a slot whose deletion waits for its object's step keeps its object.
    void ResetExcept(TObject* const* keep) {
        const int32_t kept = IndexOf(keep);
        TObject* object = kept >= 0 ? m_ppSlots[kept] : nullptr;
        // No slot above the high-water count is ever filled.
        std::memset(static_cast<void*>(m_ppSlots), 0, sizeof(TObject*) * static_cast<size_t>(m_iHighWater));
        m_iLive = 0;
        m_iHighWater = 0;
        m_Free.clear();
        if (object) {
            m_ppSlots[kept] = object;
            m_iLive = 1;
            m_iHighWater = kept + 1;
            m_Free.resize(static_cast<size_t>(kept));
            std::iota(m_Free.begin(), m_Free.end(), 0);
        }
    }

    TObject* At(int32_t index) const { return index >= 0 && index < m_iCapacity ? m_ppSlots[index] : nullptr; }
    TObject** Slot(int32_t index) { return index >= 0 && index < m_iCapacity ? &m_ppSlots[index] : nullptr; }
    // The index of a slot address of this table, or -1.
    int32_t IndexOf(TObject* const* slot) const {
        if (slot < m_ppSlots || slot >= m_ppSlots + m_iCapacity)
            return -1;
        return static_cast<int32_t>(slot - m_ppSlots);
    }
    bool Holds(TObject* const* slot) const { return IndexOf(slot) >= 0; }

    int32_t GetLiveCount() const { return m_iLive; }
    int32_t GetHighWater() const { return m_iHighWater; }
    int32_t GetCapacity() const { return m_iCapacity; }

private:
    void FreeSlot(int32_t index) {
        m_Free.push_back(index);
        std::push_heap(m_Free.begin(), m_Free.end(), std::greater<>());
    }

    int32_t m_iLive = 0;
    int32_t m_iHighWater = 0;
    int32_t m_iCapacity;
    TObject** m_ppSlots;
    // The empty slots below the high-water count, lowest on top, so that an insert
    // needs no scan.
    std::vector<int32_t> m_Free;
};
