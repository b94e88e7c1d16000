// CSkill: the base, the world view's points and what the skill files share about units.
#include "Skill/Skill.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Movement/MoverFacts.h"
#include "Platform/Text.h"
#include "Skill/SkillKinds.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarRules.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment/Environment.h"
#include "World/VObject.h"

SkillServices g_SkillServices;

SSkillPoint GetMousePoint() { return g_SkillServices.mousePoint ? g_SkillServices.mousePoint() : SSkillPoint{}; }
SSkillPoint GetOrderPoint() { return g_SkillServices.orderPoint ? g_SkillServices.orderPoint() : SSkillPoint{}; }

CSkill::CSkill(const char* name, const char* label, const char* cursor, const SSymbol* symbol)
    : m_pName(name ? name : ""), m_pLabel(label ? label : ""), m_pCursor(cursor), m_pSymbol(symbol) {}

// ---- units and targets ----

CVObject* SkillScenery(CBaseObject* object) {
    return object && object->m_iKind == kKindVObject ? dynamic_cast<CVObject*>(object) : nullptr;
}

bool CarTypeIs(const CCar* car, std::initializer_list<const char*> names) {
    if (!car || !car->m_pType)
        return false;
    for (const char* name : names)
        if (Platform::EqualsNoCase(car->m_pType->m_pName, name))
            return true;
    return false;
}

bool CarTypeIsExactly(const CCar* car, std::initializer_list<const char*> names) {
    if (!car || !car->m_pType)
        return false;
    for (const char* name : names)
        if (car->m_pType->m_pName == name)
            return true;
    return false;
}

int32_t CarTypeNumber(const CCar* car) {
    const CCarType* type = car ? car->GetCarType() : nullptr;
    return type ? type->m_iTypeNumber : -1;
}

bool IsLanded(const CCar* car) { return car && IsLandedOrOpen(*car); }

bool ObjectNamed(const CBaseObject* object, const char* name) {
    return object && Platform::EqualsNoCase(object->GetName(), name);
}

bool InHouse(const CPerson* person) { return person && person->GetHouse() != nullptr; }

const SHouseLink* TargetHouseLink(const CBaseObject* target) {
    if (!target || (target->m_iKind != kKindPerson && target->m_iKind != kKindObject))
        return nullptr;
    const SHouseLink* link = target->GetHouseLink();
    return link && IsHandleValid(link->house, link->houseId) ? link : nullptr;
}

int32_t CurrentMission() { return GetCurrentMissionNumber(); }

void RouteInMission13(CBaseObject** target, CBaseObject** unit) {
    if (g_SkillServices.m13RouteToTarget)
        g_SkillServices.m13RouteToTarget(target, unit);
}

void QueueMoveToPoint(CBaseObject* unit, float x, float y) { unit->QueueMoveTo(4, x, y, -1); }

void QueueTurnToAt(CBaseObject* unit, float x, float y, int32_t direction) { unit->QueueTurnAt(4, x, y, direction, 1); }

void QueueStraightLine(CBaseObject* unit, float x, float y) {
    unit->AddAction(4, kActGoStraight, ActionArgs().Double(x).Double(y).Int(3).Int(MoveStraightLine));
}
