/*
 * Turns a world object into its concrete class by comparing the kind first, which is cheap, and
 * then confirming it with dynamic_cast. An object whose kind disagrees with its real class
 * therefore gives null and not a wrongly typed pointer.
 */
#include "Units/UnitKinds.h"

#include "Base/Helper.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"

CPerson* AsPerson(CBaseObject* object) {
    return object && object->m_iKind == kKindPerson ? dynamic_cast<CPerson*>(object) : nullptr;
}
CCar* AsCar(CBaseObject* object) {
    return object && object->m_iKind == kKindCar ? dynamic_cast<CCar*>(object) : nullptr;
}
CHouse* AsHouse(CBaseObject* object) {
    return object && object->m_iKind == kKindHouse ? dynamic_cast<CHouse*>(object) : nullptr;
}
CObject* AsThing(CBaseObject* object) {
    return object && object->m_iKind == kKindObject ? dynamic_cast<CObject*>(object) : nullptr;
}
int32_t IntX(const CBaseObject& object) { return TruncToInt(object.m_fPosX); }
int32_t IntY(const CBaseObject& object) { return TruncToInt(object.m_fPosY); }
