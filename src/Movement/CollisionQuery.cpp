/*
 * Finds what a mover would run into at a given place by walking the objects of the grid cells
 * around its outline and returning the handle of the first one that blocks, with the kind of hit
 * and an edge. Cheap tests on layer and bounds come first; the outline is moved to its place as
 * late as possible. Objects that only slow the mover lower a running value, which ends up in
 * m_iSpeedFactor when nothing blocks. The scratch polygon and the corner buffer are shared by all
 * calls, so one query must end before the next begins.
 */
#include "Action/Action.h"
#include "Base/FloatRing.h"
#include "Movement/MoverFacts.h"
#include "Movement/PathFollower.h"
#include "World/MovedObjectType.h"
#include "World/ObjectShape.h"
#include "World/StuffHolder.h"

#include <algorithm>
#include <strings.h>

namespace {

// Start value of the running minimum in the query; it stands for "no passage value met yet", so
// the first value below it replaces it.
constexpr int32_t kNoValue = 9999;

// The shape the query places, reused by every call; at namespace scope, as a local
// static would test its guard on every query.
CFloorPolygon s_ScratchShape;
CFloorPolygon& ScratchShape() { return s_ScratchShape; }

// Whether the mover may meet an object of a cell walk: its layer (a person in a
// house also meets houses) and bounds that reach near (but the houses a person
// inside a house keeps to).
bool MayMeetInCells(const CBaseObject* object, bool person, int32_t layer, const SFloatBounds& near) {
    if (!object)
        return false;
    // A person on layer 2 is held in by the interior of a house, not stopped by its outline, so a
    // house passes here from layer 0 as well and without its bounds being compared.
    const bool houseFromInside = person && object->m_iKind == kKindHouse && layer == 2;
    // For a mover that is no person a negative layer lets objects of every layer through here; the
    // query compares the layers again itself.
    if (person ? object->m_iLayer != layer && !(houseFromInside && object->m_iLayer == 0)
               : layer >= 0 && object->m_iLayer != layer)
        return false;
    return houseFromInside || object->m_Footprint.BoundsMeet(near);
}

// The float corners of the outline a query tests, placed without building a polygon.
std::vector<SPointF> s_PlacedCorners;
std::vector<SPointF>& PlacedCorners() { return s_PlacedCorners; }

// The float ring that source moved by (dx, dy) gets, as AssignShape gives a polygon.
SFloatRing PlaceCorners(const CFloorPolygon& source, float dx, float dy) {
    const int n = source.m_iCount;
    // The bounds start inverted, minimum above maximum. An outline of two corners or fewer returns
    // them that way with null vertices, an empty ring.
    SFloatRing ring{nullptr, n, {10000000.0f, -10000000.0f, 10000000.0f, -10000000.0f}};
    if (n <= 2 || !source.m_pVertices)
        return ring;
    std::vector<SPointF>& corners = PlacedCorners();
    // The buffer only grows, so it can hold more corners than this outline has; the ring's own
    // count says how many are valid.
    if (corners.size() < static_cast<size_t>(n))
        corners.resize(static_cast<size_t>(n));
    PlaceFloatCorners(source.m_pVertices, n, dx, dy, corners.data(), ring.b);
    // The ring borrows the shared buffer and owns nothing: the next placing overwrites its
    // corners, and a resize would leave the pointer dangling.
    ring.v = corners.data();
    return ring;
}

} // namespace

void ClearCollisionScratch() {
    ScratchShape().Clear();
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity.
    std::vector<SPointF>().swap(PlacedCorners());
}

CBaseObject** CPathFollower::QueryCollision(uint32_t flags, float x, float y, int dir, int16_t* outEdge,
                                            uint8_t* outKind, CFloorPolygon* polygon) {
    // Without a source outline, a polygon passed with kQueryGivenPolygon must already stand at its
    // place.
    return QueryCollisionOf(flags, x, y, dir, outEdge, outKind, polygon, nullptr, 0.0f, 0.0f);
}

CBaseObject** CPathFollower::QueryMovedShape(uint32_t flags, float x, float y, int dir, int16_t* outEdge,
                                             uint8_t* outKind, CFloorPolygon& polygon, const CFloorPolygon& source,
                                             float dx, float dy) {
    // The polygon is the target for the moved source, but it is written only if a test needs it
    // built. Callers can't count on finding the moved outline in it afterwards.
    return QueryCollisionOf(flags | kQueryGivenPolygon, x, y, dir, outEdge, outKind, &polygon, &source, dx, dy);
}

CBaseObject** CPathFollower::QueryCollisionOf(uint32_t flags, float x, float y, int dir, int16_t* outEdge,
                                              uint8_t* outKind, CFloorPolygon* polygon, const CFloorPolygon* given,
                                              float givenX, float givenY) {
    int16_t edgeLocal = -1;
    uint8_t kindLocal = 0;
    // Both results are bound to locals when the caller passes null, so the code below writes them
    // without checking. They are reset first, so a null return leaves edge -1 and kHitNone.
    int16_t& edge = outEdge ? *outEdge : edgeLocal;
    uint8_t& kind = outKind ? *outKind : kindLocal;
    edge = -1;
    kind = kHitNone;

    // The mover's outline at the place is only moved there once an object near
    // needs it: most places have nothing near, and their bounds follow from the
    // outline's own.
    const CFloorPolygon* shape = polygon;
    CFloorPolygon* target = nullptr;
    const CFloorPolygon* pending = nullptr;
    float pendingX = 0.0f, pendingY = 0.0f;
    SFloatBounds near;
    // A null polygon falls back to the mover's own footprint even when the flag is set.
    if (!(flags & kQueryGivenPolygon) || !shape) {
        CFloorPolygon& s = ScratchShape();
        target = &s;
        const int8_t saved = m_cActDir;
        // The footprint calls take no direction, so the wanted one is put into m_cActDir for their
        // duration. It has to be restored on every path, as the query must not turn the mover.
        m_cActDir = static_cast<int8_t>(WrapDirection(static_cast<int8_t>(dir)));
        const int32_t selector = (flags & kQueryInnerBox)   ? kFootprintInnerBox
                                 : (flags & kQueryOuterBox) ? kFootprintOuterBox
                                                            : kFootprintPose;
        const CFloorPolygon* source = nullptr;
        // When there is no source outline, or its moved bounds can't be had, the footprint is
        // built at once and the bounds are read from it; pending then stays null.
        if (!GetFootprintSourceAt(x, y, selector, &source, &pendingX, &pendingY) || !source ||
            !source->GetTranslatedBounds(pendingX, pendingY, &near)) {
            GetFootprintAt(s, x, y, selector);
            near = {s.m_fMinX, s.m_fMaxX, s.m_fMinY, s.m_fMaxY};
        } else {
            pending = source;
        }
        m_cActDir = saved;
        shape = &s;
    } else if (given && given->GetTranslatedBounds(givenX, givenY, &near)) {
        // The given outline is still to be moved to its place.
        target = polygon;
        pending = given;
        pendingX = givenX;
        pendingY = givenY;
    } else {
        // A source without translated bounds is placed right away. With no source the polygon is
        // used as it stands.
        if (given)
            AssignShape(*polygon, given, givenX, givenY);
        near = {shape->m_fMinX, shape->m_fMaxX, shape->m_fMinY, shape->m_fMaxY};
    }
    // Builds the polygon on first use and clears pending, so it is built at most once per query.
    // From then on the crossing test below reads the polygon instead of the loose corners.
    auto placed = [&]() -> const CFloorPolygon& {
        if (pending) {
            AssignShape(*target, pending, pendingX, pendingY);
            pending = nullptr;
        }
        return *shape;
    };
    // The crossing tests read the moved outline's float corners only: those are
    // placed once, and the polygon is built only for the area tests that need it.
    SFloatRing corners{nullptr, 0, {}};
    bool cornersPlaced = false;
    auto crossingEdge = [&](const CFloorPolygon& foot) {
        if (!pending)
            return shape->FindCrossingEdge(foot);
        if (!cornersPlaced) {
            corners = PlaceCorners(*pending, pendingX, pendingY);
            cornersPlaced = true;
        }
        return FindCrossingEdgeOf(corners, foot);
    };

    const CMovedObjectType* type = static_cast<const CMovedObjectType*>(m_pType);
    int left, right, top, bottom;
    // For the box queries the cells come from the type's box centred on (x, y), with halves in
    // whole numbers: a width of 25 at x = 100 gives 12, so 88 to 112. The bounds in near still
    // decide which objects are tested.
    if ((flags & kQueryInnerBox) && type) {
        const int w = type->m_iInnerW / 2, h = type->m_iInnerH / 2;
        left = static_cast<int>(x - static_cast<float>(w));
        right = static_cast<int>(x + static_cast<float>(w));
        top = static_cast<int>(y - static_cast<float>(h));
        bottom = static_cast<int>(y + static_cast<float>(h));
    } else if ((flags & kQueryOuterBox) && type) {
        const int w = type->m_iOuterW / 2, h = type->m_iOuterH / 2;
        left = static_cast<int>(x - static_cast<float>(w));
        right = static_cast<int>(x + static_cast<float>(w));
        top = static_cast<int>(y - static_cast<float>(h));
        bottom = static_cast<int>(y + static_cast<float>(h));
    } else {
        left = TruncToInt(near.minX);
        right = TruncToInt(near.maxX);
        top = TruncToInt(near.minY);
        bottom = TruncToInt(near.maxY);
    }
    SGridRange cells;
    RectToGridCells(&cells, left, right, top, bottom);

    const int32_t m = m_pType ? m_pType->m_iPassClass : -1;
    const CTerrain* street = g_pStuffHolder ? g_pStuffHolder->m_pStreet : nullptr;
    CEnvironment* world = GetCurrentWorld();
    // With no world there is nothing to hit, so the place counts as free at the street's value, or
    // 100 without a street.
    if (!world) {
        m_iSpeedFactor = street ? PassageValue(street, m) : 100;
        return nullptr;
    }
    const bool person = m_iKind == kKindPerson;
    // The objects of the cells newest first, as a handle set of them gives them; a
    // person's carried object comes first. Every test below needs the outlines'
    // bounds to meet, but a person's own house.
    const std::vector<CBaseObject**>& walk = WalkGridCells(world, cells);
    const int32_t layer = m_iLayer;
    CBaseObject** carried = nullptr;
    if (person) {
        CBaseObject** linked = GetCarriedObject();
        // A linked object that the walk will deliver anyway is left to it, so it isn't tested
        // twice. The linear search runs only once the cheaper filter has passed.
        if (linked && *linked &&
            !(MayMeetInCells(*linked, true, layer, near) && std::find(walk.begin(), walk.end(), linked) != walk.end()))
            carried = linked;
    }

    // Asked only once an object near needs them: most places have none.
    int8_t civil = -1;
    // -1 means not asked yet; afterwards 0 or 1 is kept for the rest of the query. Only a car in
    // mode 1 with kMoveSearching set gives 1.
    auto civilSearching = [&] {
        if (civil < 0)
            civil = m_iKind == kKindCar && GetCarMode(this) == 1 && (m_cMoveFlags & kMoveSearching);
        return civil != 0;
    };
    int32_t g = kNoValue;
    // Used when the walk ends early: the lowest value met so far, or 100 if none. The street's
    // value is not consulted here, unlike at the end of the query.
    auto speedFromBest = [&] { m_iSpeedFactor = g == kNoValue ? 100 : g; };
    // Common end for a blocking object. The edge is the crossing just found if the caller asked
    // for that, else the visible footprint edge nearest to (x, y).
    auto answer = [&](CBaseObject** handle, const CBaseObject* other, uint8_t k, int crossing) {
        kind = k;
        if (flags & kQueryCrossingEdge)
            edge = static_cast<int16_t>(crossing);
        else
            edge = static_cast<int16_t>(other->m_Footprint.FindNearestVisibleEdge(x, y));
        return handle;
    };

    // The list is read from its end, and the index is lowered before use, so zero means it is used
    // up.
    size_t next = walk.size();
    for (;;) {
        CBaseObject** handle = carried;
        if (handle) {
            carried = nullptr;
        } else {
            if (next == 0)
                break;
            handle = walk[--next];
            // Fetches the object due four rounds later: while walk[10] is handled, walk[6] is
            // loaded.
            if (next >= 4)
                if (const CBaseObject* ahead = *walk[next - 4]) {
                    // What the tests below read: kind, footprint bounds and layer.
                    __builtin_prefetch(&ahead->m_iKind);
                    __builtin_prefetch(&ahead->m_Footprint.m_fMinX);
                    __builtin_prefetch(&ahead->m_iLayer);
                }
            if (!MayMeetInCells(*handle, person, layer, near))
                continue;
        }
        CBaseObject* other = *handle;
        if (!other || other == this)
            continue;
        // The carried object skipped MayMeetInCells, so layer and bounds are checked here for it
        // too.
        if (other->m_iLayer != m_iLayer && !(m_iLayer == 2 && other->m_iKind == kKindHouse))
            continue;
        const CFloorPolygon& foot = other->m_Footprint;
        // A person on layer 2 must reach the house case even when the bounds no longer meet, or
        // having left the house would go unnoticed.
        if (!foot.BoundsMeet(near) && !(person && m_iLayer == 2 && other->m_iKind == kKindHouse))
            continue;
        switch (other->m_iKind) {
        case kKindObject: {
            if (other->GetActionNumber() == kActBelongToRoadblock && civilSearching())
                continue;
            // A value of 0 blocks, 100 or more is ignored, and those between slow the mover.
            // Crossing objects worth 60 and then 40 leaves g at 40.
            const int32_t t = PassageValue(GetPassageTerrain(other), m);
            if (t >= 100)
                continue;
            const int crossing = crossingEdge(foot);
            if (crossing == -1)
                continue;
            if (t == 0) {
                speedFromBest();
                return answer(handle, other, kHitObject, crossing);
            }
            g = std::min(g, t);
            break;
        }
        case kKindPerson: {
            if (civilSearching())
                continue;
            // In this mode a car drives through persons of roles 0, 1, 2 and 6 who are neither
            // lying nor carried. In mission 11 a person named "shocked", in any letter case, still
            // stops it.
            if ((flags & kQueryThroughCivils) && m_iKind == kKindCar) {
                const int32_t role = GetPersonRole(other);
                const bool standsFree = !IsLyingDown(other) && !IsBeingCarried(other);
                const bool shocked = GetCurrentMissionNumber() == 11 && strcasecmp(other->GetName(), "shocked") == 0;
                if ((role == 0 || role == 1 || role == 2 || role == 6) && standsFree && !shocked)
                    continue;
            }
            // Whoever the person carries or leads stays close by, and would otherwise block each
            // step.
            if (person && IsCarriedOrLedBy(other, this))
                continue;
            const CPathFollower* unit = AsPathFollower(other);
            if ((flags & kQueryPassMoving) && unit && (unit->m_cMoveFlags & kMoveMoving))
                continue;
            if (GetCurrentMissionNumber() == 13 && IsLyingDown(other) && m_iLayer != 0)
                continue;
            const int crossing = crossingEdge(foot);
            // Hits on persons and cars leave m_iSpeedFactor as it was before the query.
            if (crossing != -1)
                return answer(handle, other, kHitPerson, crossing);
            break;
        }
        case kKindCar: {
            const CPathFollower* unit = AsPathFollower(other);
            if ((flags & kQueryPassMoving) && unit && (unit->m_cMoveFlags & kMoveMoving))
                continue;
            if (civilSearching() && GetCarMode(other) == 2)
                continue;
            const int crossing = crossingEdge(foot);
            if (crossing != -1)
                return answer(handle, other, kHitCar, crossing);
            break;
        }
        case kKindHouse: {
            // Houses block only movers with a passage class in range for which the terrain value
            // is 0; a mover without a type has -1 and passes.
            if (m < 0 || m >= kPassClasses || PassageValue(GetPassageTerrain(other), m) != 0)
                continue;
            if (person && m_iLayer == 2) {
                // Inside, only the house the person is linked to matters; the link is compared by
                // handle, and other houses are skipped.
                const SHouseLink* link = GetHouseLink();
                if (!link || link->house != handle)
                    continue;
                const CFloorPolygon* interior = GetHouseInterior(other, link->door);
                // Only an overlap result of 1 counts as staying inside. Anything else, or a
                // missing interior, is an area hit, with edge -1 if there is no interior to
                // measure.
                if (!interior || interior->Overlaps(placed()) != 1) {
                    kind = kHitArea;
                    edge = static_cast<int16_t>(interior ? interior->FindNearestVisibleEdge(x, y) : -1);
                    return handle;
                }
                // This value lasts only if a later hit returns without setting the speed; reaching
                // the end of the walk overwrites it.
                speedFromBest();
                continue;
            }
            const int crossing = crossingEdge(foot);
            if (crossing == -1)
                continue;
            speedFromBest();
            return answer(handle, other, kHitHouse, crossing);
        }
        case kKindVObject: {
            const int32_t t = PassageValue(GetPassageTerrain(other), m);
            if ((m == 4 || m == 5) && t > 0) {
                // Such movers keep inside the area: crossing its outline is leaving it.
                const int overlap = foot.Overlaps(placed());
                // Overlap 0 means the mover is clear of this area and 2 that it crosses the
                // outline. Otherwise it is inside, and the area's value counts even at 100 or
                // more.
                if (overlap == 0)
                    continue;
                if (overlap == 2) {
                    kind = kHitArea;
                    edge = static_cast<int16_t>((flags & kQueryCrossingEdge) ? crossingEdge(foot)
                                                                             : foot.FindNearestVisibleEdge(x, y));
                    return handle;
                }
                g = std::min(g, t);
                break;
            }
            if (t >= 100)
                continue;
            const int crossing = crossingEdge(foot);
            if (crossing == -1)
                continue;
            g = std::min(g, t);
            if (t == 0)
                return answer(handle, other, kHitScenery, crossing);
            break;
        }
        default:
            break;
        }
    }
    // Nothing blocked. A value met on the way takes precedence over the street's, even when the
    // street's is lower.
    if (g != kNoValue)
        m_iSpeedFactor = g;
    else
        m_iSpeedFactor = street ? PassageValue(street, m) : 100;
    return nullptr;
}
