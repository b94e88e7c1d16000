#pragma once
#include <cstdint>

#include "World/TypeFile.h"

class CBaseObject;

// One light of a world's light list. The world keeps a permanent head node and
// rebuilds the chain behind it every frame; the world view reads it from the node
// after the head. The corner and centre offsets point into the type's light
// records, which the node does not own.
class CLightNode {
public:
    CLightNode() = default;
    virtual ~CLightNode() = default;
    CLightNode(const CLightNode&) = delete;
    CLightNode& operator=(const CLightNode&) = delete;

    // Anchor: the owner's draw origin (or that plus the lit child's offset), y less
    // the owner's height.
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    // Four offsets of the glow quad's corners from the anchor.
    const SPoint32* m_pCorners = nullptr;
    int32_t m_iColor = -1;
    // Offset of the glow's centre from the anchor.
    const SPoint32* m_pCentre = nullptr;
    // Reach; the sprite lighting takes centre y plus radius as the light's lowest point.
    int32_t m_iRadius = 0;
    CLightNode* m_pNext = nullptr;
    // The house whose light this is; null for the lights of everything else.
    const CBaseObject* m_pHouse = nullptr;
};
