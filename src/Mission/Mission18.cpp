#include "Mission/Mission18.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"

CMission18::CMission18() { m_iMissionNumber = 18; }

namespace {
// The robbers' tunnel takes this long to crawl through.
constexpr int32_t kTunnelMs = 80000;
} // namespace

bool CMission18::EnterTunnel(CBaseObject** unitHandle, CBaseObject** target) {
    (void)target;
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    const CObject* entrance = AsThing(m_hTunnelEntrance.Object());
    if (!unit || !entrance)
        return false;
    unit->ClearActions();
    if (CPerson* person = AsPerson(unit)) {
        CBaseObject* house = person->GetHouse();
        if (house && house == m_hBank.Object()) {
            if (person->m_iDoor != entrance->m_iHouseDoor)
                person->UseHouseDoor(entrance->m_iHouseDoor);
        } else {
            if (house)
                person->LeaveHouse();
            // Without force the unit walks in only once the bank is open.
            person->EnterHouse(m_hBank.slot, 0, false);
        }
    }
    const int32_t x = IntX(*entrance), y = IntY(*entrance);
    unit->AddAction(4, kActWait, ActionArgs().Int(1));
    unit->QueueMoveTo(4, static_cast<float>(x), static_cast<float>(y), -1);
    unit->AddAction(4, kActM18EnterTunnel, ActionArgs().Int(x).Int(y).Int(kTunnelMs));
    return true;
}
