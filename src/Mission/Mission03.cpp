#include "Mission/Mission03.h"

#include "Platform/Text.h"
#include "Units/Emitter.h"
#include "Units/Object/Object.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"

CMission03::CMission03() { m_iMissionNumber = 3; }

CBaseObject** CMission03::GetPatientsToEvacuate(CBaseObject** target) const {
    const CBaseObject* t = target ? *target : nullptr;
    if (!t)
        return nullptr;
    if (Platform::EqualsNoCase(t->GetName(), "Hospital1"))
        return m_pBrunhild;
    if (Platform::EqualsNoCase(t->GetName(), "Hospital2"))
        return m_pGundolf;
    return nullptr;
}

bool CMission03::IsCraterStopped() const {
    const CObject* crater = AsThing(m_hCrater.Object());
    return crater && crater->m_pEmitter && crater->m_pEmitter->m_bHold;
}
