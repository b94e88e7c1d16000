#pragma once
#include <cstdint>

class CCarType;
class CPersonType;

// One vehicle on its way from the base to the operation area. The base screen makes
// it when a vehicle leaves; the overview screen owns it from then on (or the savegame
// reader makes it) and frees it once the vehicle is in the world.
struct COverviewEntry {
    static constexpr int32_t kMaxCrew = 32;

    // Overview routes, fixed by the vehicle's type name when it leaves the base.
    enum ERoute : int32_t { kRoutePlane = 0, kRouteBoat = 1, kRouteHelicopter = 2, kRouteRoad = 3 };

    int32_t m_iRoute = kRouteRoad;
    CCarType* m_pCarType = nullptr;
    int32_t m_iCrewTypes = 0;
    CPersonType* m_pCrewTypes[kMaxCrew] = {};
    // Set by the overview when it takes the entry.
    int32_t m_iPoint = 1;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    float m_fProgress = 0.0f;
    int32_t m_iSpare = 0;
    // The plane's target point chosen at the base (route 0 only).
    int32_t m_iTargetX = 0;
    int32_t m_iTargetY = 0;
};
