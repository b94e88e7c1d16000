/*
 * Wraps a signed ring index into 0..24: -1 gives 24.
 */
#include "Movement/Waypoints.h"

int WrapWaypointIndex(int8_t i) {
    int r = i % kWaypointCount;
    return r < 0 ? r + kWaypointCount : r;
}
