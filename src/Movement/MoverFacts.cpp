#include "Movement/MoverFacts.h"

#include "Game/Environment.h"
#include "Game/WorldServices.h"
#include "Movement/Direction.h"
#include "Movement/PathFollower.h"

#include <cstdlib>

CPathFollower* AsPathFollower(CBaseObject* object) {
    return object && (object->m_iKind == kKindPerson || object->m_iKind == kKindCar)
               ? dynamic_cast<CPathFollower*>(object)
               : nullptr;
}

const CPathFollower* AsPathFollower(const CBaseObject* object) {
    return object && (object->m_iKind == kKindPerson || object->m_iKind == kKindCar)
               ? dynamic_cast<const CPathFollower*>(object)
               : nullptr;
}

int32_t GetCarMode(const CBaseObject* object) {
    const CPathFollower* unit = AsPathFollower(object);
    return unit && unit->m_iKind == kKindCar ? unit->GetUnitMode() : -1;
}

int32_t GetCarTypeOrder(const CBaseObject* car) {
    const CPathFollower* unit = AsPathFollower(car);
    return unit ? unit->GetTypeOrder() : 2;
}

int32_t GetCarTypeNumber(const CBaseObject* car) {
    const CPathFollower* unit = AsPathFollower(car);
    return unit ? unit->GetTypeNumber() : 0;
}

int32_t GetPersonRole(const CBaseObject* object) {
    const CPathFollower* unit = AsPathFollower(object);
    return unit && unit->m_iKind == kKindPerson ? unit->GetUnitMode() : -1;
}

CPathFollower* GetLeadPartner(const CBaseObject* person) {
    const CPathFollower* unit = AsPathFollower(person);
    return unit ? AsPathFollower(unit->GetLeadPartner()) : nullptr;
}

bool HasLeadLink(const CBaseObject* person) { return GetLeadPartner(person) != nullptr; }

bool IsLyingDown(const CBaseObject* person) {
    const CPathFollower* unit = AsPathFollower(person);
    return unit && unit->IsLying();
}

bool IsBeingCarried(const CBaseObject* person) {
    const CPathFollower* unit = AsPathFollower(person);
    return unit && unit->IsCarried();
}

bool IsCarriedOrLedBy(const CBaseObject* other, const CBaseObject* mover) {
    const CPathFollower* unit = AsPathFollower(mover);
    if (!unit || !other)
        return false;
    CBaseObject** carried = unit->GetCarriedObject();
    return (carried && *carried == other) || unit->GetLeadPartner() == other;
}

CBaseObject** GetPersonLinkedObject(const CBaseObject* person) {
    const CPathFollower* unit = AsPathFollower(person);
    return unit ? unit->GetCarriedObject() : nullptr;
}

void LieDownPerson(CBaseObject* person) {
    if (CPathFollower* unit = AsPathFollower(person))
        unit->LieDown();
}

const CFloorPolygon* GetHouseInterior(const CBaseObject*, int32_t) { return nullptr; }

const CTerrain* GetPassageTerrain(const CBaseObject*) { return nullptr; }

const std::vector<CBaseObject**>& GatherCellObjects(CEnvironment* world, const SGridRange& cells,
                                                    const CBaseObject* mover) {
    static std::vector<CBaseObject**> set;
    set = world->GetObjectsInRect(cells.firstColumn * 64, cells.firstRow * 16, cells.lastColumn * 64,
                                  cells.lastRow * 16, -1);
    (void)mover;
    return set;
}

int32_t WorldPixelWidth() { return kGridColumns * 64 + 32; }
int32_t WorldPixelHeight() { return kGridRows * 16; }

bool HasShoveFlag(const CBaseObject*) { return false; }

int32_t GetCurrentMissionNumber() {
    return g_WorldServices.currentMissionNumber ? g_WorldServices.currentMissionNumber() : 0;
}

bool OnMoverBlocked(CBaseObject* mover, CBaseObject* blocker, int32_t index) {
    return g_WorldServices.onMoverBlocked ? g_WorldServices.onMoverBlocked(mover, blocker, index) : true;
}

bool GetActionTarget(CAction*, CBaseObject***, int32_t*) { return false; }

void PushPedestrian(CPathFollower* car, CBaseObject* person, int threshold, int back) {
    auto difference = [](int a, int b) {
        const int d = ((a - b) % 16 + 16) % 16;
        return d > 8 ? 16 - d : d;
    };
    float px = car->m_fPosX, py = car->m_fPosY;
    const int own = car->m_cActDir;
    if (difference(GetDirectionFromTo(car->m_fPosX, car->m_fPosY, person->m_fPosX, person->m_fPosY), own) < threshold) {
        int k = car->GetDirectionTo(car->m_fPosX, car->m_fPosY, person->m_fPosX, person->m_fPosY);
        if (back >= 2 ? difference(k, own) < 2 : k == own)
            k = WrapDirection(static_cast<int8_t>(k - back));
        px = person->m_fPosX - 4.0f * g_DirectionTable[k].fDirX;
        py = person->m_fPosY - 4.0f * g_DirectionTable[k].fDirY;
    }
    person->AddPushVector(5, px, py, 1000);
}
