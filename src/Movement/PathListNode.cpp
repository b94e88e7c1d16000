#include "Movement/PathListNode.h"

CPathListNode::~CPathListNode() {
    // Iteratively, so that a long list does not recurse once per node.
    CPathListNode* n = m_pNext;
    m_pNext = nullptr;
    while (n) {
        CPathListNode* next = n->m_pNext;
        n->m_pNext = nullptr;
        delete n;
        n = next;
    }
}

void DeletePathList(CPathListNode* head) { delete head; }
