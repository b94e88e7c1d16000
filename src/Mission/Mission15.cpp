#include "Mission/Mission15.h"

#include "Platform/Text.h"
#include "World/BaseObject.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"

#include <string>

CMission15::CMission15() { m_iMissionNumber = 15; }

bool CMission15::IsDykeBreach(CBaseObject** target) {
    const CBaseObject* t = target ? *target : nullptr;
    if (!t || t->m_iKind != kKindObject || !t->m_pType)
        return false;
    for (const char* name : {"defekt_a", "defekt_a2", "defekt_b", "defekt_b2"})
        if (Platform::EqualsNoCase(t->m_pType->m_pName, name))
            return true;
    return false;
}

bool CMission15::NeedsSandbags(CBaseObject** target) {
    const CBaseObject* t = target ? *target : nullptr;
    CEnvironment* world = GetGameWorld();
    if (!t || !world)
        return true;
    CBaseObject** bags = world->FindObject("s" + std::string(t->GetName()));
    return !(bags && *bags && (*bags)->m_bVisible);
}
