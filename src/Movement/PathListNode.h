#pragma once
#include <cstdint>

// A node of the point lists of a car's road route: a value (the road node's
// index), a point and a flag, and the successor. Deleting a node deletes its
// successors.
class CPathListNode {
public:
    CPathListNode() = default;
    CPathListNode(int32_t index, float x, float y, int32_t flag) : m_iIndex(index), m_fX(x), m_fY(y), m_iFlag(flag) {}
    ~CPathListNode();
    CPathListNode(const CPathListNode&) = delete;
    CPathListNode& operator=(const CPathListNode&) = delete;

    int32_t m_iIndex = 0;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    CPathListNode* m_pNext = nullptr;
    int32_t m_iFlag = 0;
};

// Deletes a whole list (null is fine).
void DeletePathList(CPathListNode* head);
