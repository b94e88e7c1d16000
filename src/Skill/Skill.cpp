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

bool IsUnitItself(CBaseObject** target, CBaseObject** unit) { return target && target == unit && *target; }

bool IsUnitItselfById(CBaseObject** target, CBaseObject** unit) {
    const CBaseObject* t = SkillObject(target);
    const CBaseObject* u = SkillObject(unit);
    return t && u && t->m_iId == u->m_iId;
}

bool TypeIs(const CBaseObject* object, std::initializer_list<const char*> names) {
    if (!object || !object->m_pType)
        return false;
    for (const char* name : names)
        if (Platform::EqualsNoCase(object->m_pType->m_pName, name))
            return true;
    return false;
}

CPerson* CarriedPersonOf(const CPerson* unit) {
    return unit ? AsPerson(CPerson::Resolve(unit->m_hCarried, unit->m_iCarriedId)) : nullptr;
}

int32_t QuadrantDiagonal(int32_t direction) { return (direction & 15) / 4 * 4 + 2; }

void QueueMoveToward(CBaseObject* unit, float x, float y, CBaseObject** target, int32_t distance) {
    unit->AddAction(4, kActGo,
                    ActionArgs()
                        .Double(x)
                        .Double(y)
                        .Int(-1)
                        .Int(0)
                        .Int(0)
                        .Double(0)
                        .Double(0)
                        .Int(0)
                        .Handle(target)
                        .Double(0)
                        .Double(0)
                        .Int(distance));
}

void CSkill::QueueCloseIn(CBaseObject** target, CBaseObject** unitHandle, int32_t distance, int32_t hold) {
    CBaseObject* unit = SkillObject(unitHandle);
    if (!unit)
        return;
    unit->QueueMoveToObject(4, target, distance);
    unit->AddAction(4, kActStopTarget, ActionArgs().Handle(target).Int(hold).Int(10000));
    unit->AddAction(4, kActGoToSide, ActionArgs().Handle(target).Int(4).Int(2).Int(6).Int(10).Int(14));
}

void LeaveAnyHouse(CBaseObject* unit) {
    CPerson* person = AsPerson(unit);
    if (InHouse(person))
        person->LeaveHouse();
}

bool IsMission20Transporter(const CBaseObject* object) {
    return object && CurrentMission() == 20 && g_SkillServices.m20Transporter &&
           g_SkillServices.m20Transporter() == object;
}
