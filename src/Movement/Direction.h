#pragma once
#include <cstdint>

// Direction rules of movers on the isometric ground plane (directions 0..15,
// clockwise from screen-up). The path follower adds its reverse bit on top.

// One turning step from current toward wanted: clockwise when the clockwise
// distance is below 9 (so an opposite direction is reached clockwise);
// current itself when both are equal.
int TurnOneStep(int current, int wanted);

// The direction of the vector (dx, dy) by its quadrant: the axes give exactly
// 0, 4, 8 and 12, every other vector one of the three inner directions of its
// quadrant.
int GetDirectionOfHeading(float dx, float dy);

// The sector of the heading from (x1, y1) to (x2, y2) by the table's angle bounds;
// 0 when no sector holds it.
int GetDirectionByAngleBounds(float x1, float y1, float x2, float y2);

// The hysteresis of cars: r is the plain direction of the heading from P to T, c
// the current one. A keep zone of 8 units around the target and 3 degrees around
// c's angle keep c.
int GetSteadyDirectionFrom(int c, int r, float px, float py, float tx, float ty);

// Snaps the coordinates that reached or passed the target in the direction of
// travel onto the target's.
void ClampAtTarget(int travelDirection, float* x, float* y, float tx, float ty);

// Whether a point facing d has reached or passed (tx, ty) (the go action's
// arrival test; the same sectors as the clamp).
bool HasReachedPoint(int d, float x, float y, float tx, float ty);
