#pragma once
#include "Game/MovedObject.h"

#include <cstdint>

// Bits of the movement flag byte.
constexpr uint8_t kMoveReverse = 0x01;
constexpr uint8_t kMoveMoving = 0x02;
constexpr uint8_t kMoveFollowsPath = 0x04;
constexpr uint8_t kMoveSearching = 0x08;
constexpr uint8_t kMoveRouting = 0x10;

// The moving object that follows the movement actions of its queue; base of cars
// and persons. So far only the movement flag byte, which the world reads.
class CPathFollower : public CMovedObject {
public:
    CPathFollower() = default;
    ~CPathFollower() override = default;

    uint8_t m_cMoveFlags = 0;
};
