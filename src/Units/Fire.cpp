/*
 * Passes heat from a hot object to its neighbours and marks the grid cells around a fire.
 * HandOnHeat gathers the objects near the giver, weakens the heat by distance and adds each share
 * to the receiver's kHeatSlot weight. TakeInHeat later moves that weight into m_iHeat, so giving
 * and taking are separate steps.
 */
#include "Units/Fire.h"

#include "Mission/BaseMission.h"
#include "Shell/Shell.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"

#include <cmath>

CBaseMission* FireCounters() { return g_pCurrentMission; }

void DecFireCounter(int32_t& counter) { DecCounter(counter, 1); }

// Positive heat is added without condition; a negative weight cools only while m_iHeat is above
// kPutOutHeat. The test comes before the addition, so one step can end below that limit. The
// slot's weight is left as it is.
void TakeInHeat(CBaseObject& thing) {
    int32_t h = thing.m_aEscape[kHeatSlot].weight;
    if (h > 0 || thing.m_iHeat > kPutOutHeat)
        thing.m_iHeat += h;
}

// Marks or clears the object's cells with a margin of three. Clear before m_rcCells changes, or
// other cells than the marked ones are cleared.
void SetFireCells(CBaseObject& object, bool on) {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return;
    SGridRange box = object.m_rcCells;
    // A side too close to the grid's edge is not widened at all: first row 5 becomes 2, but 2
    // stays 2.
    if (box.firstRow >= 3)
        box.firstRow -= 3;
    if (box.firstColumn >= 3)
        box.firstColumn -= 3;
    if (box.lastColumn < kGridColumns - 4)
        box.lastColumn += 3;
    if (box.lastRow < kGridRows - 4)
        box.lastRow += 3;
    for (int32_t c = box.firstColumn; c <= box.lastColumn; ++c) {
        for (int32_t r = box.firstRow; r <= box.lastRow; ++r) {
            if (!CWorldGrid::IsCell(c, r))
                continue;
            int32_t& bits = world->Grid().Bits(c, r);
            // A single bit, not a count: clearing removes it whichever object set it.
            bits = on ? bits | kFireCellBit : bits & ~kFireCellBit;
        }
    }
}

void ReceiveHeat(CBaseObject& receiver, float fromX, float fromY, int32_t amount) {
    receiver.AddPushVector(kHeatSlot, fromX, fromY, 0);
    // The weight adds up over several givers.
    receiver.m_aEscape[kHeatSlot].weight += amount;
}

// Falls with the square of the remaining share: heat 100, radius 10 and d = 5 give 0.5 * 0.5 * 100
// = 25. With radius 0 the first two tests return, so the division is never reached.
int32_t HeatAtDistance(int32_t heat, float d, int32_t radius) {
    if (d <= 0.0f)
        return heat;
    if (d > static_cast<float>(radius))
        return 0;
    float share = (static_cast<float>(radius) - d) / static_cast<float>(radius);
    return static_cast<int32_t>(share * share * static_cast<float>(heat));
}

namespace {

// The house a person or an object is in, when that house still exists.
CBaseObject** HouseOf(const CBaseObject& thing) {
    const SHouseLink* link = thing.GetHouseLink();
    if (!link || !link->house || !IsHandleValid(link->house, link->houseId))
        return nullptr;
    return link->house;
}

// Objects and persons inside a house get heat only from their own house.
bool ShareFor(const CBaseObject& giver, const CBaseObject& receiver, int32_t v, int32_t& amount) {
    CBaseObject** house = HouseOf(receiver);
    if (!house) {
        amount = v;
        return true;
    }
    if (giver.m_iKind == kKindHouse && house == giver.m_ppHandle) {
        // Indoors the distance does not matter: a house with heat 500 gives 50.
        amount = giver.m_iHeat / 10;
        return true;
    }
    return false;
}

} // namespace

void HandOnHeat(CBaseObject& giver, float px, float py, int32_t radius, int32_t heat) {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return;
    float g = static_cast<float>(giver.GetMaxLength() / 2);
    float reach = g + static_cast<float>(radius);
    SGridRange cells;
    RectToGridCells(&cells, static_cast<int>(px - reach), static_cast<int>(px + reach), static_cast<int>(py - reach),
                    static_cast<int>(py + reach));
    // The world's shared scratch set, so it is emptied before use and again at the end.
    CHandleSet& set = world->ScratchSet();
    world->ClearObjectSet(set);
    for (int32_t r = cells.firstRow; r <= cells.lastRow; ++r)
        for (int32_t c = cells.firstColumn; c <= cells.lastColumn; ++c)
            if (CWorldGrid::IsCell(c, r) && world->Grid().IsOccupied(c, r))
                world->CollectCellObjects(world->Grid().Cell(c, r), set, giver.m_iLayer);
    for (size_t i = 0; i < set.Size(); ++i) {
        CBaseObject* other = *set[i];
        // Only things not already on fire receive heat.
        if (!other || other == &giver || other->m_iFireState != kFireNone)
            continue;
        float dx = other->m_fPosX - px, dy = other->m_fPosY - py;
        // The gap between the outlines, taken as circles: centres 50 apart with lengths 20 and 30
        // leave 50 - 10 - 15 = 25.
        float d = std::sqrt(dx * dx + dy * dy) - static_cast<float>(other->GetMaxLength() / 2) - g;
        int32_t v = HeatAtDistance(heat, d, radius);
        if (v <= 0)
            continue;
        int32_t amount = 0;
        switch (other->m_iKind) {
        case kKindObject:
        case kKindPerson:
            if (!ShareFor(giver, *other, v, amount))
                continue;
            break;
        case kKindCar:
        case kKindHouse:
            amount = v;
            break;
        default:
            continue;
        }
        // Distance was measured from (px, py), but the push is given the giver's own position.
        ReceiveHeat(*other, giver.m_fPosX, giver.m_fPosY, amount);
    }
    world->ClearObjectSet(set);
}
