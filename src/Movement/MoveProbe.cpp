/*
 * Simulates a move pose by pose, without moving the mover, and reports whether the target can be
 * reached or what stands in the way. ProbeMove writes batches of steps into the waypoint ring and
 * tests each batch with one swept box, going to single poses only where that box is not free. When
 * a turn is blocked it creates a CStepProbe record, and StepProbe then searches from the last free
 * pose for a place where the turn is possible. That record lives in m_pProbeBuffer and can outlast
 * a call, in which case the next ProbeMove resumes it instead of simulating from its start.
 */
#include "Movement/PathFollower.h"

#include "Action/Actions/Action_Go.h"
#include "Movement/Direction.h"
#include "Movement/StepProbe.h"
#include "World/MovedObjectType.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBatchSteps = 6;
// A mover that turns one direction per step is back at its first direction after 16 steps, so an
// equal pose at this distance shows a closed circle. It also caps the count left in
// m_iWaypointRead.
constexpr int kCircleDistance = 16;
// A probe never simulates more steps than this, nor a circumvention more steps in
// all: a way that long is no way.
constexpr int kMaxProbeSteps = 4096;
constexpr int kMaxCircumventionSteps = 600;

// The swept box of a batch; its float vertex array stays with it between calls.
CFloorPolygon& SweptBox() {
    static CFloorPolygon box;
    return box;
}

// The coordinates are compared exactly, so a path that merely passes close to an older pose is no
// circle.
bool SamePose(const SWaypoint& a, const SWaypoint& b) { return a.fX == b.fX && a.fY == b.fY && a.cDir == b.cDir; }

int LookAheadCount(const CBaseObject* mover) {
    const CMovedObjectType* t = static_cast<const CMovedObjectType*>(mover->m_pType);
    return t ? t->m_iStep : 10;
}

} // namespace

// The pointer must be cleared as well, since ProbeMove takes a non-null one as a circumvention
// under way.
void CPathFollower::DeleteProbeRecord() {
    delete m_pProbeBuffer;
    m_pProbeBuffer = nullptr;
}

// Returns true when the target or its approach range is reached. On false, the result tells why
// through its code, kind and handle. The ring is started anew on each call, even when a pending
// record makes the call go straight to the circumvention.
bool CPathFollower::ProbeMove(float sx, float sy, int sdir, float tx, float ty, SProbeResult* out, bool angleMode) {
    SProbeResult local;
    SProbeResult& r = out ? *out : local;
    r = SProbeResult{};
    r.cSweepDir = 16;
    ResetWaypoints();
    r.cDir = static_cast<uint8_t>(sdir);
    r.fX = sx;
    r.fY = sy;
    WriteWaypoint(static_cast<int8_t>(sdir), static_cast<int8_t>(sdir), sx, sy);
    int total = 0;
    int written = 0;
    auto entry = [&](int back) -> SWaypoint& { return m_Waypoints[WrapWaypointIndex(m_iWaypointWrite - 1 - back)]; };
    auto finish = [&](bool answer) {
        // The start entry is not counted in written, so a probe of 3 steps leaves 3 here although
        // the ring received 4 entries.
        m_iWaypointRead = std::min(written, kCircleDistance);
        return answer;
    };
    float px = sx, py = sy;
    int c = WrapDirection(static_cast<int8_t>(sdir));
    const bool person = m_iKind == 2;
    // The go action does not change while the probe runs: its range is read once.
    const float approach = ApproachRange(tx, ty);

    for (;;) {
        if (px == tx && py == ty)
            return finish(true);
        if (total >= kMaxProbeSteps) {
            r.iCode = kProbeNoWay;
            r.cKind |= 0x40;
            return finish(false);
        }
        if (!m_pProbeBuffer) {
            // One batch of up to six steps.
            const int batchFirst = m_iWaypointWrite; // index of the batch's first entry
            const SWaypoint batchStart = entry(0);
            int steps = 0;
            bool detailed = false;
            for (int i = 0; i < kBatchSteps; ++i) {
                const int w = WantedDirection(c, px, py, tx, ty, angleMode);
                bool turned = false;
                // Only the first step of a batch may turn. A later need to turn ends the batch, so
                // all its steps share one direction and its first and last pose are enough for the
                // swept box. If the turn is needed right at the second step, the single pose is
                // tested directly.
                if (w != c) {
                    if (i == 0) {
                        c = TurnOneStep(c, w);
                        turned = true;
                    } else {
                        detailed = i == 1;
                        break;
                    }
                }
                const bool facing = c == w;
                // A person turns on the spot: the turning step writes a pose with unchanged
                // coordinates. Any other mover also advances while it turns, and does so
                // unclamped, because only a step in the wanted direction may snap onto the target.
                if (person) {
                    if (!turned && facing) {
                        if (angleMode)
                            StepTowardPointClamped(1, c, &px, &py, tx, ty);
                        else
                            StepAlongDirectionClamped(1, c, &px, &py, tx, ty);
                    }
                } else if (!turned && facing) {
                    if (angleMode)
                        StepTowardPointClamped(1, c, &px, &py, tx, ty);
                    else
                        StepAlongDirectionClamped(1, c, &px, &py, tx, ty);
                } else if (angleMode) {
                    StepTowardPoint(1, &px, &py, tx, ty);
                } else {
                    StepAlongDirection(1, c, &px, &py);
                }
                WriteWaypoint(static_cast<int8_t>(c), static_cast<int8_t>(w), px, py);
                ++steps;
                ++total;
                ++written;
                r.cDir = static_cast<uint8_t>(c);
                if (written >= kCircleDistance && SamePose(entry(0), entry(kCircleDistance))) {
                    detailed = true;
                    break;
                }
                if (px == tx && py == ty) {
                    detailed = i == 0;
                    break;
                }
            }
            if (!detailed && steps > 0) {
                // The box that covers the footprint bounds at the batch's first and last point.
                const SWaypoint& last = entry(0);
                // The box covers more ground than the poses themselves, so a hit proves nothing
                // yet and only sends the batch to the exact test. A free box clears all its steps
                // with one query.
                if (!SweptBoxFree(batchStart, last))
                    detailed = true;
            }
            if (detailed) {
                for (int k = 0; k < steps; ++k) {
                    const int idx = WrapWaypointIndex(static_cast<int8_t>(batchFirst + k));
                    const SWaypoint e = m_Waypoints[idx];
                    const SWaypoint prev = m_Waypoints[WrapWaypointIndex(static_cast<int8_t>(idx - 1))];
                    // History index of the entry (the start entry is 0).
                    const int age = written - steps + k + 1;
                    const bool circle =
                        age >= kCircleDistance &&
                        SamePose(e, m_Waypoints[WrapWaypointIndex(static_cast<int8_t>(idx - kCircleDistance))]);
                    // The mover would circle for ever here. The query at the target tells the two
                    // reasons apart: an occupied target is no way, a free one is merely out of
                    // reach of the turning circle.
                    if (circle) {
                        int16_t edge = -1;
                        uint8_t kind = 0;
                        CBaseObject** h = QueryCollision(0x242, tx, ty, e.cDir, &edge, &kind, nullptr);
                        r.pHandle = h;
                        r.sEdge = edge;
                        r.cKind = static_cast<uint8_t>(kind | 0x40);
                        if (h) {
                            r.iCode = kProbeNoWay;
                        } else {
                            r.fX = e.fX;
                            r.fY = e.fY;
                            r.cDir = static_cast<uint8_t>(e.cDir);
                            r.iCode = kProbeCircling;
                        }
                        return finish(false);
                    }
                    int16_t edge = -1;
                    uint8_t kind = 0;
                    CBaseObject** h = QueryCollision(0x242, e.fX, e.fY, e.cDir, &edge, &kind, nullptr);
                    if (!h && kind == 0) {
                        r.fX = e.fX;
                        r.fY = e.fY;
                        r.cDir = static_cast<uint8_t>(e.cDir);
                        continue;
                    }
                    // Blocked: the ring ends at the last free pose.
                    r.pHandle = h;
                    r.sEdge = edge;
                    r.cKind = kind;
                    // Drops the blocked pose and those after it. With 6 steps and a hit at k = 2,
                    // two poses stay, four are taken off both counters, and the write index points
                    // just behind the last free pose.
                    m_iWaypointWrite = NextWaypointIndex(WrapWaypointIndex(static_cast<int8_t>(idx - 1)));
                    written -= steps - k;
                    total -= steps - k;
                    r.fX = prev.fX;
                    r.fY = prev.fY;
                    r.cDir = static_cast<uint8_t>(prev.cDir);
                    const int prevDir = WrapDirection(prev.cDir);
                    if (angleMode) {
                        if (GetDirectionByAngle(prev.fX, prev.fY, tx, ty) != prevDir) {
                            r.iCode = kProbeNoWay;
                            r.cKind |= 0x40;
                        }
                        return finish(false);
                    }
                    const int w = WantedDirection(prevDir, prev.fX, prev.fY, tx, ty, false);
                    // Facing the wanted direction already means that the obstacle lies straight
                    // ahead, and the probe ends. Only a blocked turn starts a circumvention, since
                    // that searches for a spot where the turn fits.
                    if (w == prevDir)
                        return finish(false);
                    r.cKind |= 0x80;
                    px = prev.fX;
                    py = prev.fY;
                    c = prevDir;
                    CStepProbe* rec = new CStepProbe;
                    rec->fStartX = rec->fX = px;
                    rec->fStartY = rec->fY = py;
                    rec->cDir = rec->cBaseDir = static_cast<uint8_t>(c);
                    rec->fTargetX = tx;
                    rec->fTargetY = ty;
                    rec->cWantDir = static_cast<uint8_t>(w);
                    // Phase 1 makes the first StepProbe report the way up to this pose as under
                    // way and keep the record, so the caller gets that stretch first. With no such
                    // stretch, when the start itself is the last free pose, the search begins at
                    // once in phase 2.
                    rec->iPhase = (px != sx || py != sy) ? 1 : 2;
                    m_pProbeBuffer = rec;
                    break;
                }
            }
            if (approach > 0.0f && DistanceXY(px, py, tx, ty) < approach)
                return finish(true);
            continue;
        }

        // Circumvention.
        CStepProbe* rec = m_pProbeBuffer;
        r.iCode = 0;
        r.cKind |= 0x40;
        r.fX = rec->fX;
        r.fY = rec->fY;
        r.cDir = rec->cDir;
        for (;;) {
            const bool done = StepProbe(angleMode);
            // StepProbe may have deleted the record in search mode, so the pointer has to be read
            // again before it is used.
            rec = m_pProbeBuffer;
            if (!rec) {
                r.iCode = kProbeNoWay;
                return finish(false);
            }
            if (done) {
                // The way found: where, the direction it arrives with and the one it turns to.
                auto found = [&](float x, float y, int32_t code) {
                    r.fX = x;
                    r.fY = y;
                    r.cSecondDir = rec->cDir;
                    r.cDir = rec->cWantDir;
                    r.iCode = code;
                };
                switch (rec->iState) {
                case kStepFoundAhead:
                case kStepFoundBacking:
                    found(rec->fX, rec->fY,
                          rec->iState == kStepFoundBacking ? kProbeBacked
                          : rec->iCounter <= 0             ? kProbeStraight
                                                           : kProbeStraightCounted);
                    r.cSweepDir = rec->cSweepDir;
                    break;
                case kStepFoundSliding:
                    found(rec->fX, rec->fY, kProbeSlid);
                    break;
                case kStepFoundSlidBack:
                    found(rec->fSavedX, rec->fSavedY, kProbeSlidBacked);
                    // This way has two legs. The first answer is the point to back up to, and the
                    // record is kept with this flag; the next StepProbe sees the flag and reports
                    // the end of the slide as the second leg.
                    rec->cFlags |= kProbeFinished;
                    return finish(false);
                default:
                    break;
                }
                DeleteProbeRecord();
                return finish(false);
            }
            if (rec->iState == kStepGaveUp) {
                r.iCode = kProbeGaveUp;
                return finish(false);
            }
            if (rec->iState == kStepUnderWay) {
                r.fX = rec->fX;
                r.fY = rec->fY;
                r.cDir = rec->cDir;
                r.iCode = kProbeUnderWay;
                // The record stays alive here, and the next ProbeMove goes on with it.
                return finish(false);
            }
        }
    }
}

// Probes as if the mover drove forwards, whatever its present reverse bit, and restores the bit
// afterwards. The record is deleted because no later call is to resume this trial. A record
// pending beforehand would be resumed in place of the given start, and then lost.
bool CPathFollower::ProbeMoveForward(float sx, float sy, int sdir, float tx, float ty, SProbeResult* out,
                                     bool angleMode) {
    const uint8_t flags = m_cMoveFlags;
    m_cMoveFlags &= static_cast<uint8_t>(~kMoveReverse);
    const bool ok = ProbeMove(sx, sy, sdir, tx, ty, out, angleMode);
    DeleteProbeRecord();
    m_cMoveFlags = flags;
    return ok;
}

// Makes one move of the search: first it tries the turn at the current point, and if that is
// blocked it shifts the point by one step or changes the phase. True means that a way was found,
// with its sort in iState. False means running, under way, given up, or a record deleted in search
// mode.
bool CPathFollower::StepProbe(bool angleMode) {
    CStepProbe* rec = m_pProbeBuffer;
    if (!rec)
        return false;
    if (rec->cFlags & kProbeFinished) {
        rec->iState = kStepFoundSliding;
        return true;
    }
    if (rec->iPhase == 1) {
        rec->iPhase = 2;
        rec->iState = kStepUnderWay;
        return false;
    }
    rec->iState = kStepRunning;
    const int L = LookAheadCount(this);
    const bool search = (rec->cFlags & kProbeSearchMode) != 0;
    auto freeAt = [&](float x, float y, int dir) {
        int16_t edge;
        uint8_t kind = 0;
        return QueryCollision(0x252, x, y, dir, &edge, &kind, nullptr) == nullptr && kind == 0;
    };
    // The count is kept in the record, so it runs on through all phases and across resumed calls.
    if (++rec->iSteps > kMaxCircumventionSteps) {
        rec->iState = kStepGaveUp;
        if (search)
            DeleteProbeRecord();
        return false;
    }

    // Try to turn toward the wanted direction at the current point.
    int d = TurnOneStep(rec->cDir, rec->cWantDir);
    bool canTurn = freeAt(rec->fX, rec->fY, d);
    int lastFree = canTurn ? d : rec->cDir;
    // Normally one free turning step is enough. Search mode demands the whole turn: from 2 to 5,
    // directions 3, 4 and 5 must all be free here. If 5 is blocked, the turn fails and lastFree
    // stays 4, which becomes the sliding direction.
    if (search) {
        while (canTurn && d != rec->cWantDir) {
            d = TurnOneStep(d, rec->cWantDir);
            canTurn = freeAt(rec->fX, rec->fY, d);
            if (canTurn)
                lastFree = d;
        }
        canTurn = canTurn && d == rec->cWantDir;
    }
    if (canTurn) {
        // The two directions change roles: cWantDir now holds the direction of arrival and cDir
        // the one turned to. ProbeMove copies them into the result in that sense.
        rec->cWantDir = rec->cDir;
        rec->cDir = static_cast<uint8_t>(d);
        switch (rec->iPhase) {
        case 3:
        case 9:
        case 12:
        case 13:
            rec->iState = kStepFoundBacking;
            break;
        case 4:
        case 5:
            rec->iState = kStepFoundSliding;
            break;
        case 6:
        case 7:
            rec->iState = kStepFoundSlidBack;
            break;
        default:
            rec->iState = kStepFoundAhead;
            break;
        }
        return true;
    }
    if (search)
        d = lastFree;

    auto toStart = [&] {
        rec->fX = rec->fStartX;
        rec->fY = rec->fStartY;
        rec->cDir = rec->cBaseDir;
    };
    // One step from the current point; true when it was free and has been made.
    auto stepAlong = [&](int dir, bool backing, bool towardTarget) {
        float x = rec->fX, y = rec->fY;
        // The step functions take their sense of travel from the mover's own flag, so it is set
        // for this one step and put back before the collision test.
        const uint8_t flags = m_cMoveFlags;
        if (backing)
            m_cMoveFlags |= kMoveReverse;
        else
            m_cMoveFlags &= static_cast<uint8_t>(~kMoveReverse);
        bool moved = towardTarget ? StepTowardPoint(1, &x, &y, rec->fTargetX, rec->fTargetY)
                                  : StepAlongDirection(1, dir, &x, &y);
        m_cMoveFlags = flags;
        // The pose is tested with the direction the mover faces, not with dir, because a slide
        // moves it sideways without turning it.
        if (!moved || !freeAt(x, y, rec->cDir))
            return false;
        rec->fX = x;
        rec->fY = y;
        return true;
    };

    switch (rec->iPhase) {
    case 2:
    case 8:
        // Phase 2 looks for room at most 2 * L steps ahead, 20 for L = 10. Phase 8 repeats the
        // walk without that limit, after the shorter ways have failed, and ends at an obstacle or
        // at the total step limit.
        if ((rec->iPhase == 8 || rec->iCounter < 2 * L) && stepAlong(rec->cDir, false, angleMode)) {
            ++rec->iCounter;
        } else {
            toStart();
            rec->iCounter = 0;
            rec->iPhase = rec->iPhase == 2 ? 3 : 9;
        }
        break;
    case 3:
        if (rec->iCounter < 2 * L && stepAlong(rec->cDir, true, false)) {
            ++rec->iCounter;
        } else {
            // The farthest point reached backwards is kept as the start of the slides in phases 6
            // and 7.
            rec->fSavedX = rec->fX;
            rec->fSavedY = rec->fY;
            toStart();
            rec->iCounter = 0;
            rec->iPhase = angleMode ? 8 : 4;
        }
        break;
    case 4:
    case 5:
    case 6:
    case 7:
        // Slides along d, the direction of the turn that failed, while still facing cDir. Phases 4
        // and 5 begin at the start point, 6 and 7 at the saved rear point, which is why their
        // finds are reported as two legs.
        if (stepAlong(d, false, false)) {
            ++rec->iCounter;
        } else if (rec->iPhase == 4) {
            toStart();
            rec->iPhase = 5;
        } else if (rec->iPhase == 7) {
            toStart();
            rec->iCounter = 0;
            rec->iPhase = 8;
        } else {
            rec->fX = rec->fSavedX;
            rec->fY = rec->fSavedY;
            rec->cDir = rec->cBaseDir;
            rec->iPhase = rec->iPhase + 1;
        }
        break;
    case 9:
        if (stepAlong(rec->cDir, true, false)) {
            ++rec->iCounter;
        } else if (angleMode) {
            if (search) {
                DeleteProbeRecord();
                return false;
            }
            rec->iState = kStepGaveUp;
        } else {
            toStart();
            rec->iCounter = -1;
            rec->cSweepDir = WrapDirection(static_cast<int8_t>(rec->cBaseDir - 1));
            rec->iPhase = 10;
        }
        break;
    case 10:
    case 11:
    case 12:
    case 13: {
        // The sweeps try other directions from the start point: 10 and 11 forwards, 12 and 13
        // backwards, the even ones anticlockwise and the odd ones clockwise. From base direction
        // 5, phase 10 tries 4, 3, 2 and so on, and phase 11 tries 6, 7, 8.
        const bool clockwise = rec->iPhase == 11 || rec->iPhase == 13;
        const bool backing = rec->iPhase >= 12;
        auto endSweep = [&] {
            toStart();
            switch (rec->iPhase) {
            case 10:
                rec->cSweepDir = WrapDirection(static_cast<int8_t>(rec->cBaseDir + 1));
                rec->iCounter = -1;
                rec->iPhase = 11;
                break;
            case 11:
                rec->cSweepDir = WrapDirection(static_cast<int8_t>(rec->cBaseDir - 1));
                rec->iCounter = 1;
                rec->iPhase = 12;
                break;
            case 12:
                rec->cSweepDir = WrapDirection(static_cast<int8_t>(rec->cBaseDir + 1));
                rec->iCounter = 1;
                rec->iPhase = 13;
                break;
            default:
                rec->cSweepDir = 16;
                if (search) {
                    // The record is gone after this, so nothing may use rec any more; both callers
                    // of endSweep go straight to the return.
                    DeleteProbeRecord();
                    return;
                }
                rec->iState = kStepGaveUp;
                break;
            }
        };
        // The counter also marks the moment before the turn: -1 when going forwards, 1 when
        // backing. Walking then counts from 0 upwards or downwards, away from the mark, so the two
        // cannot be confused.
        const bool atSpot = backing ? rec->iCounter == 1 : rec->iCounter == -1;
        if (atSpot) {
            // Turn on the spot to the sweep direction, then walk along it.
            if (rec->cSweepDir == rec->cBaseDir || !freeAt(rec->fX, rec->fY, rec->cSweepDir)) {
                endSweep();
                break;
            }
            rec->cDir = rec->cSweepDir;
            rec->iCounter = backing ? 0 : 0;
            break;
        }
        const int steps = std::abs(rec->iCounter);
        if (steps < 6 * L && stepAlong(rec->cDir, backing, false)) {
            rec->iCounter += backing ? -1 : 1;
            break;
        }
        // The next sweep direction, from the start again.
        const int8_t next = static_cast<int8_t>(rec->cSweepDir + (clockwise ? 1 : -1));
        const uint8_t sweep = rec->cSweepDir;
        toStart();
        rec->cSweepDir = WrapDirection(next);
        rec->iCounter = backing ? 1 : -1;
        // The sweep has come full circle. endSweep then chooses the next phase and its first
        // direction.
        if (rec->cSweepDir == rec->cBaseDir) {
            rec->cSweepDir = sweep;
            endSweep();
        }
        break;
    }
    default:
        rec->iState = kStepGaveUp;
        break;
    }
    return false;
}

// Tests one rectangle around the footprints at both ends of a batch and the ground between them.
// It is exact enough only for a free answer.
bool CPathFollower::SweptBoxFree(const SWaypoint& first, const SWaypoint& last) {
    // Footprint bounds relative to the hotspot, over both directions of the batch. The
    // footprint of a direction is the one the collision query places: a person has one
    // for every direction, a car one per direction.
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    if (m_pType) {
        const int8_t saved = m_cActDir;
        const int firstDir = WrapDirection(first.cDir), lastDir = WrapDirection(last.cDir);
        // The footprint is looked up by m_cActDir, so the direction is lent for the lookup and
        // restored before any query runs.
        m_cActDir = static_cast<int8_t>(firstDir);
        const CFloorPolygon* a = GetFootprintPolygon();
        // A batch without a turn, or a mover with one footprint for all directions,
        // meets the same outline twice: once widens the bounds as much.
        const CFloorPolygon* b = nullptr;
        if (lastDir != firstDir) {
            m_cActDir = static_cast<int8_t>(lastDir);
            b = GetFootprintPolygon();
        }
        m_cActDir = saved;
        for (const CFloorPolygon* fp : {a, b == a ? nullptr : b}) {
            if (!fp || fp->m_iCount <= 0)
                continue;
            const SPoint16* v = fp->m_pVertices;
            int x0 = v[0].x, x1 = x0, y0 = v[0].y, y1 = y0;
            for (int i = 1, n = fp->m_iCount; i < n; ++i) {
                const int x = v[i].x, y = v[i].y;
                x0 = x < x0 ? x : x0;
                x1 = x > x1 ? x : x1;
                y0 = y < y0 ? y : y0;
                y1 = y > y1 ? y : y1;
            }
            if (!any) {
                minX = x0;
                maxX = x1;
                minY = y0;
                maxY = y1;
                any = true;
            } else {
                minX = std::min(minX, x0);
                maxX = std::max(maxX, x1);
                minY = std::min(minY, y0);
                maxY = std::max(maxY, y1);
            }
        }
    }
    if (any) {
        // Makes the bounds relative to the hotspot, the point whose coordinates the waypoints
        // hold.
        minX -= m_iHotX;
        maxX -= m_iHotX;
        minY -= m_iHotY;
        maxY -= m_iHotY;
    }
    const float dx = last.fX - first.fX, dy = last.fY - first.fY;
    // Rounds outwards and adds one unit, so that fractions cannot leave a pose sticking out. With
    // minX = -10, maxX = 12 and dx = 3.4, left is -11 and right is 12 + 4 + 1 = 17.
    const int left = minX + static_cast<int>(std::floor(std::min(0.0f, dx))) - 1;
    const int right = maxX + static_cast<int>(std::ceil(std::max(0.0f, dx))) + 1;
    const int top = minY + static_cast<int>(std::floor(std::min(0.0f, dy))) - 1;
    const int bottom = maxY + static_cast<int>(std::ceil(std::max(0.0f, dy))) + 1;
    // The box's ring is made once and its four corners rewritten.
    static CFloorPolygon box;
    if (box.m_iCount != 4) {
        box.Clear();
        box.InsertVertex(0, 0, 0);
        box.InsertVertex(1, 2, 0);
        box.InsertVertex(2, 2, 2);
        box.InsertVertex(3, 0, 2);
    }
    // The corners are relative to the batch's first point, which the query receives separately.
    // The box is static and rewritten by each call.
    box.m_pVertices[0] = SPoint16{static_cast<int16_t>(left), static_cast<int16_t>(top)};
    box.m_pVertices[1] = SPoint16{static_cast<int16_t>(right), static_cast<int16_t>(top)};
    box.m_pVertices[2] = SPoint16{static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
    box.m_pVertices[3] = SPoint16{static_cast<int16_t>(left), static_cast<int16_t>(bottom)};
    // Moved to the batch's first point only when an object near needs the outline.
    int16_t edge = -1;
    uint8_t kind = 0;
    return QueryMovedShape(kQueryCrossingEdge, last.fX, last.fY, last.cDir, &edge, &kind, SweptBox(), box, first.fX,
                           first.fY) == nullptr &&
           kind == 0;
}

// The distance at which a probe may stop short of its target, or 0 for none. It applies only if
// the probe aims at the very point the front go action follows, so a probe to another point must
// arrive exactly.
float CPathFollower::ApproachRange(float tx, float ty) const {
    const CAction_Go* go = FrontGoAction(this);
    if (!go || go->m_Target.range <= 0)
        return 0.0f;
    if (static_cast<float>(go->m_Target.followX) != tx || static_cast<float>(go->m_Target.followY) != ty)
        return 0.0f;
    return static_cast<float>(go->m_Target.range);
}
