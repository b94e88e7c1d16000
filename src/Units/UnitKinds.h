#pragma once
// The concrete class of a world object by its kind, and its position as integers: what
// actions, skills and panels ask of every unit.
#include <cstdint>

class CBaseObject;
class CCar;
class CHouse;
class CObject;
class CPerson;

// Null for a null object or one of another kind.
CPerson* AsPerson(CBaseObject* object);
CCar* AsCar(CBaseObject* object);
CHouse* AsHouse(CBaseObject* object);
CObject* AsThing(CBaseObject* object);
// The position truncated to integers.
int32_t IntX(const CBaseObject& object);
int32_t IntY(const CBaseObject& object);
