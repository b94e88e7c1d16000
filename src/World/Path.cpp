/*
 * Reads a route from a level record and, for traffic routes, spawns cars that drive it. Loading
 * turns the interval into ticks and sets the first countdown; each update then counts down, draws
 * a type by weight and places a car beside the first point. The whole drive is queued at once as
 * turns and straight moves, ending with the car's disappearance. The points, their lane offsets
 * and the start direction must therefore be in place before the first update.
 */
#include "World/Path.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Log.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "World/Environment.h"
#include "World/TypeHolder.h"

#include <cmath>

namespace {

constexpr int32_t kRecordVersion = 3;
constexpr int32_t kNameMax = 255;
// Points of a route and types of a spawner: far more than any level has.
constexpr int32_t kMaxPoints = 100000;
constexpr int32_t kMaxTypes = 1000;

CCarType* FindCarType(const std::string& name) {
    if (name.empty() || !g_pTypeHolder)
        return nullptr;
    return g_pTypeHolder->LoadCarType(name, kOnDemand);
}

// The direction index from a to b, as the road records count directions.
int DirectionTowards(float ax, float ay, float bx, float by) {
    long double angle = GetAngleFromNorth(bx - ax, by - ay);
    // A target that is not at a larger x gets the mirrored angle, so 90 becomes 270; equal x
    // counts as mirrored too.
    if (ax >= bx)
        angle = 360.0L - angle;
    return GetDirectionIndex(static_cast<float>(angle), true);
}

} // namespace

void CPath::SetName(const char* text) { m_pName = text ? text : ""; }

void CPath::ComputeStartDirection() {
    // With fewer than two points there is no segment, and the direction keeps its value.
    if (m_Points.size() < 2)
        return;
    m_iStartDirection = DirectionTowards(m_Points[0].x, m_Points[0].y, m_Points[1].x, m_Points[1].y);
}

bool CPath::LoadInstance(Platform::BinaryReader& in) {
    m_iVersion = in.I32();
    if (m_iVersion < 0 || m_iVersion > kRecordVersion) {
        ReportError("src/Game/Path", 50, 0, "Wrong Pathinstane %d expected %d", m_iVersion, kRecordVersion);
        return false;
    }
    std::string name;
    if (!in.String(name, kNameMax))
        return false;
    SetName(name.c_str());
    m_bClosed = in.U8();
    m_bTraffic = in.U8();
    const int32_t types = in.I32();
    // The count is checked before the tables are sized by it, so a damaged record cannot ask for a
    // huge allocation.
    if (types < 0 || types > kMaxTypes) {
        in.Fail();
        return false;
    }
    m_iTypeCount = types;
    m_pTypes.assign(static_cast<size_t>(types), nullptr);
    m_piWeights.assign(static_cast<size_t>(types), 0);
    m_iWeightMax = 0;
    for (int32_t i = 0; i < types && in.Ok(); ++i) {
        std::string typeName;
        if (!in.String(typeName, kNameMax, false))
            return false;
        m_pTypes[static_cast<size_t>(i)] = FindCarType(typeName);
        m_piWeights[static_cast<size_t>(i)] = in.I32();
        m_iWeightMax = std::max(m_iWeightMax, m_piWeights[static_cast<size_t>(i)]);
    }
    const int32_t count = in.I32();
    if (count < 0 || count > kMaxPoints) {
        in.Fail();
        return false;
    }
    m_Points.resize(static_cast<size_t>(count));
    for (SPoint16& p : m_Points) {
        p.x = in.I16();
        p.y = in.I16();
    }
    if (!in.Ok())
        return false;
    // Records before version 3 carry per-point values only for traffic routes; the others get an
    // offset of 1 at each point, to match the point count.
    const bool withValues = m_iVersion == 3 || m_bTraffic;
    if (!withValues) {
        m_piValues.assign(m_Points.size(), 1);
        m_iInterval = 15;
        m_iCountdown = 0;
    } else {
        m_piValues.resize(m_Points.size());
        for (int32_t& v : m_piValues)
            v = in.I32();
        if (m_iVersion >= 2) {
            m_iInterval = in.I32();
            m_iCarSpeed = in.I32();
        }
        if (m_iVersion == 3 && m_iInterval < 1)
            m_iInterval = 100000;
        // An interval of 0 from an older record would never count down; one second it is.
        if (m_iInterval < 1)
            m_iInterval = 1;
        // At 20 ticks a second, 15 seconds become 300 ticks. The product is formed in 64 bits
        // because a large interval would overflow 32, and is capped before it is narrowed.
        const int64_t ticks = int64_t{m_iInterval} * 1000 / 50;
        m_iInterval = static_cast<int32_t>(std::min<int64_t>(ticks, INT32_MAX));
        // A random first wait keeps routes with equal intervals from spawning in step.
        m_iCountdown = m_iInterval - Platform::Rand() % m_iInterval;
    }
    if (!m_Points.empty())
        ComputeStartDirection();
    return in.Ok();
}

int32_t CPath::ChooseType() {
    if (m_iTypeCount == 1)
        return 0;
    // The draw below ends only with two types of positive weight; otherwise the
    // heaviest type is taken (a repetition included).
    int32_t weighted = 0, heaviest = 0;
    for (int32_t i = 0; i < m_iTypeCount; ++i) {
        if (m_piWeights[static_cast<size_t>(i)] > 0)
            ++weighted;
        if (m_piWeights[static_cast<size_t>(i)] > m_piWeights[static_cast<size_t>(heaviest)])
            heaviest = i;
    }
    if (weighted < 2 || m_iWeightMax <= 0) {
        m_iLastType = heaviest;
        return heaviest;
    }
    // A type is accepted when r falls below its weight, which makes its chance proportional to the
    // weight. With weights 3 and 1, r runs from 0 to 2: the first type passes on each value, the
    // second only on 0. The last type is refused, so two weighted types simply alternate.
    for (;;) {
        const int32_t i = Platform::Rand() % m_iTypeCount;
        const int32_t r = Platform::Rand() % m_iWeightMax;
        if (r < m_piWeights[static_cast<size_t>(i)] && i != m_iLastType) {
            m_iLastType = i;
            return i;
        }
    }
}

void CPath::Update() {
    if (!m_bTraffic || m_iTypeCount == 0)
        return;
    if (--m_iCountdown > 0)
        return;
    const int32_t interval = std::max(m_iInterval, 1);
    // Takes off up to three quarters of the interval: 300 ticks give a wait of 76 to 300.
    m_iCountdown = interval - (Platform::Rand() % interval) * 3 / 4;
    const int32_t index = ChooseType();
    CCarType* type = m_pTypes[static_cast<size_t>(index)];
    if (m_bF307) {
        type = FindCarType("F307");
        m_bF307 = 0;
    }
    CEnvironment* world = GetCurrentWorld();
    if (!world || m_Points.empty())
        return;
    // The car is created away from the route and moved to its start below, where the collision
    // test decides whether it stays.
    CBaseObject** handle = world->CreateCar(type, 4, -100.0f, -100.0f, static_cast<int8_t>(m_iStartDirection));
    if (!handle)
        return;
    CCar* car = dynamic_cast<CCar*>(*handle);
    if (!car)
        return;

    auto pt = [&](size_t i) { return std::pair<float, float>(m_Points[i].x, m_Points[i].y); };
    auto value = [&](size_t i) { return static_cast<float>(m_piValues[i]); };
    float sx = m_Points[0].x, sy = m_Points[0].y;
    if (m_Points.size() > 1) {
        const float dx = static_cast<float>(m_Points[1].x - m_Points[0].x);
        const float dy = static_cast<float>(m_Points[1].y - m_Points[0].y);
        const float length = std::sqrt(dx * dx + dy * dy);
        // The start is shifted along the segment's normal (-dy, dx). For a segment towards larger
        // x and a value of 20, y grows by 20. Coinciding points have no normal and would divide by
        // zero.
        if (length > 0.001f) {
            sx += value(0) * -dy / length;
            sy += value(0) * dx / length;
        }
    }
    // A non-null result means the start is blocked; the car is dropped and the next try waits for
    // the new countdown.
    if (car->SetPositionFacing(sx, sy, true, m_iStartDirection)) {
        world->DeleteCar(handle, false);
        return;
    }
    car->m_pTrafficPath = this;
    car->m_fCurSpeed = static_cast<float>(m_iCarSpeed);

    float cx = sx, cy = sy;
    int heading = m_iStartDirection;
    auto unit = [](float x0, float y0, float x1, float y1) {
        const float dx = x1 - x0, dy = y1 - y0;
        const float l = std::sqrt(dx * dx + dy * dy);
        return l > 0.0f ? std::pair<float, float>(dx / l, dy / l) : std::pair<float, float>(0.0f, 0.0f);
    };
    for (size_t i = 1; i < m_Points.size(); ++i) {
        auto [px, py] = pt(i - 1);
        auto [qx, qy] = pt(i);
        auto [ux, uy] = unit(px, py, qx, qy);
        float tx, ty;
        if (i + 1 < m_Points.size()) {
            auto [nx, ny] = pt(i + 1);
            auto [wx, wy] = unit(qx, qy, nx, ny);
            const float ox = qx + value(i) * -wy, oy = qy + value(i) * wx;
            tx = ox;
            ty = oy;
            // At a bend the car has to turn where its present lane meets the next one. For points
            // (0,0), (100,0), (100,100) and offsets of 20, it starts at (0,20), the next lane runs
            // along x = 80, and the target becomes (80,20). If the lines do not meet, the offset
            // point stays the target.
            if (DirectionTowards(px, py, qx, qy) != DirectionTowards(qx, qy, nx, ny)) {
                int ix, iy;
                if (IntersectLines(TruncToInt(cx), TruncToInt(cy), TruncToInt(cx + 20000 * ux),
                                   TruncToInt(cy + 20000 * uy), TruncToInt(ox), TruncToInt(oy),
                                   TruncToInt(ox + 20000 * wx), TruncToInt(oy + 20000 * wy), &ix, &iy)) {
                    tx = static_cast<float>(ix);
                    ty = static_cast<float>(iy);
                }
            }
        } else {
            // The last point has no outgoing segment, so the offset of the point before it is
            // applied along the incoming one.
            tx = qx + value(i - 1) * -uy;
            ty = qy + value(i - 1) * ux;
        }
        const int direction = GetDirectionFromTo(cx, cy, tx, ty);
        // A turn is queued only when the direction index changes, and ahead of the move that needs
        // it.
        if (direction != heading) {
            car->AddAction(4, kActTurn, ActionArgs().Double(cx).Double(cy).Int(direction).Int(1).Int(0));
            heading = direction;
        }
        car->AddAction(4, kActGoStraight, ActionArgs().Double(tx).Double(ty).Int(1).Int(128));
        cx = tx;
        cy = ty;
    }
    car->AddAction(4, kActDisappear);
}
