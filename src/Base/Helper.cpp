/*
 * Provides the 16-direction table with its lookups, angles and distances, crossing and containment
 * tests for lines and polygons, nearest points on segments, and path splitting. InitDirectionTable
 * has to run before the direction lookups, which turn a vector into an angle clockwise from up and
 * search the table's sectors for it. The integer crossing tests share one set of line coefficients
 * in 128 bits, and the polygon tests are built on single edges. The path functions split into
 * strings first and then write to the caller's buffer.
 */
#include "Base/Helper.h"

#include "Base/FloorPolygon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

SDirectionRow g_DirectionTable[16];
uint32_t g_uDirectionTableStamp = 0;

// Builds 16 directions clockwise from up, with the y part of the evenly spaced ones halved for the
// 2:1 ground. On screen they are therefore uneven: direction 1 lies at about 39.6 degrees,
// direction 2 at 63.4, direction 3 at 78.3 and direction 4 at 90.
void InitDirectionTable() {
    const double t67 = 0.5 * std::tan(67.5 * M_PI / 180.0);
    const double t22 = 0.5 * std::tan(22.5 * M_PI / 180.0);
    const double vec[16][2] = {{0, -1}, {1, -t67}, {1, -0.5}, {1, -t22}, {1, 0},  {1, t22},   {1, 0.5},   {1, t67},
                               {0, 1},  {-1, t67}, {-1, 0.5}, {-1, t22}, {-1, 0}, {-1, -t22}, {-1, -0.5}, {-1, -t67}};
    const double a1 = std::atan(t67), a2 = std::atan(0.5), a3 = std::atan(t22);
    const double half = 1.5707963705062866, threeHalf = 4.71238911151886;
    const double angles[16] = {0,         half - a1,      half - a2,      half - a3,
                               half,      half + a3,      half + a2,      half + a1,
                               3.1415927, threeHalf - a1, threeHalf - a2, threeHalf - a3,
                               threeHalf, threeHalf + a3, threeHalf + a2, threeHalf + a1};
    float fa[16];
    for (int d = 0; d < 16; ++d)
        fa[d] = static_cast<float>(angles[d]);
    fa[4] = 1.5707964f;
    fa[8] = 3.1415927f;
    fa[12] = 4.712389f;
    // The border between directions 15 and 0, about 340.2 degrees. Both rows take this one value,
    // so no gap opens at the wrap.
    const float wrapMean = (fa[15] + 6.2831855f) / 2.0f;
    for (int d = 0; d < 16; ++d) {
        SDirectionRow& r = g_DirectionTable[d];
        r.fAngle = fa[d];
        // Sector borders lie midway between neighbouring angles, and each row computes them from
        // the same two floats, so one sector ends exactly where the next begins.
        r.fSectorStart = d == 0 ? wrapMean : (fa[d - 1] + fa[d]) / 2.0f;
        r.fSectorEnd = d == 15 ? wrapMean : (fa[d] + fa[d + 1]) / 2.0f;
        r.fAngleDeg = fa[d] * 57.295776f;
        double x = vec[d][0], y = vec[d][1];
        double len = std::sqrt(x * x + y * y);
        r.fDirX = static_cast<float>(x / len);
        r.fDirY = static_cast<float>(y / len);
        // The horizontal directions 4 and 12 have no x per y and store 0 instead of dividing by
        // zero; direction 2 gives 1 / -0.5 = -2.
        r.fXPerY = r.fDirY == 0.0f ? 0.0f : r.fDirX / r.fDirY;
    }
    ++g_uDirectionTableStamp;
}

// Scans the sectors for the one holding the angle. The angle is not normalised: with the table
// filled, negative angles and those from about 340.2 degrees up all give direction 0, and so does
// NaN through the last return.
int GetDirectionIndex(float angle, bool isDegrees) {
    if (isDegrees)
        angle *= 0.017453292f;
    for (int d = 0; d < 16; ++d) {
        const SDirectionRow& r = g_DirectionTable[d];
        // Only sector 0 starts above its end, as it spans the wrap; there either side of the wrap
        // is enough.
        if (r.fSectorStart > r.fSectorEnd) {
            if (angle >= r.fSectorStart || angle < r.fSectorEnd)
                return d;
        } else if (r.fSectorStart <= angle && angle < r.fSectorEnd) {
            return d;
        }
    }
    return 0;
}

int GetDirectionOfVector(float dx, float dy) {
    float a = static_cast<float>(GetAngleFromNorth(dx, dy));
    // The angle from north is the same for left and right, so vectors not pointing right are
    // mirrored: (-1, 0) has 90, becomes 270 and gives direction 12. A zero vector also counts as
    // 90 and ends in direction 12.
    if (!(dx > 0))
        a = 360.0f - a;
    return GetDirectionIndex(a, true);
}

int GetDirectionFromTo(float x1, float y1, float x2, float y2) {
    double a = static_cast<double>(GetAngleFromNorthRad(x2 - x1, y2 - y1));
    if (!(x1 < x2))
        a = 2.0 * M_PI - a;
    return GetDirectionIndex(static_cast<float>(a), false);
}

float DistanceXY(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

namespace {
// Rounding can push a cosine just past 1 or -1, where acos would return NaN. Such values are
// pulled slightly inside the range, so they give a tiny angle rather than exactly 0.
long double AcosClamped(float c) {
    if (c < -1.0f)
        c = -0.999999f;
    else if (c > 1.0f)
        c = 0.999999f;
    return std::acos(static_cast<double>(c));
}
} // namespace

// Unsigned angle in degrees, from 0 to about 180, whichever vector comes first; a vector without
// length gives 0.
long double GetAngleBetween(float ax, float ay, float bx, float by) {
    float l = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
    if (l == 0.0f)
        return 0;
    float c = (ax * bx + ay * by) / l;
    return AcosClamped(c) * 57.29577791868204;
}

// Up is negative y, hence the minus: (0, -1) gives 0 and (0, 1) gives pi. The sign of x is lost,
// so callers tell left from right themselves. A zero vector gives pi / 2.
long double GetAngleFromNorthRad(float x, float y) {
    float l = std::sqrt(x * x + y * y);
    float c = l == 0.0f ? 0.0f : -y / l;
    return AcosClamped(c);
}

long double GetAngleFromNorth(float x, float y) { return GetAngleFromNorthRad(x, y) * 57.29577791868204; }

namespace {
// In 128 bits: products of two int coordinates fill 64 bits, products of those overflow them.
using Wide = __int128;

// Two lines as a * x + b * y + c = 0. Putting a point into the left side tells by the sign on
// which side it lies; denom is 0 when the lines are parallel or a line's two points coincide.
struct LineCoeffs {
    Wide a1, b1, c1, a2, b2, c2, denom;
};

LineCoeffs Coeffs(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    LineCoeffs k;
    k.a1 = Wide{y2} - y1;
    k.b1 = Wide{x1} - x2;
    k.c1 = Wide{x2} * y1 - Wide{x1} * y2;
    k.a2 = Wide{y4} - y3;
    k.b2 = Wide{x3} - x4;
    k.c2 = Wide{x4} * y3 - Wide{x3} * y4;
    k.denom = k.a1 * k.b2 - k.a2 * k.b1;
    return k;
}

// Rounds half away from zero; lines almost parallel cross far out, there the point
// stops at the int limits.
void CrossingPoint(const LineCoeffs& k, int* outX, int* outY) {
    // Needs a denom other than 0. Division truncates, so half of denom's size is added away from
    // zero first. For (0,0)-(4,4) and (0,4)-(4,0) denom is -32 and both numerators are -64: (-64 -
    // 16) / -32 gives 2 for x and y.
    Wide offset = k.denom / 2;
    if (offset < 0)
        offset = -offset;
    auto coord = [&](Wide num) {
        Wide v = (num >= 0 ? num + offset : num - offset) / k.denom;
        return static_cast<int>(std::clamp<Wide>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    *outX = coord(k.b1 * k.c2 - k.b2 * k.c1);
    *outY = coord(k.a2 * k.c1 - k.a1 * k.c2);
}

// A zero, meaning a point on the line, never counts as the same side, so segments that only touch
// still intersect.
bool SameSign(Wide a, Wide b) { return a != 0 && b != 0 && ((a < 0) == (b < 0)); }
} // namespace

// Treats both lines as endless. The point is written only if both outputs are given; parallel
// lines, identical ones included, return false and leave them unchanged.
bool IntersectLines(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int* outX, int* outY) {
    LineCoeffs k = Coeffs(x1, y1, x2, y2, x3, y3, x4, y4);
    if (k.denom == 0)
        return false;
    if (!outX || !outY)
        return true;
    CrossingPoint(k, outX, outY);
    return true;
}

// Two segments cross when the ends of each are not strictly on one side of the other's line.
// Segments on one common line pass both side tests but have denom 0, so even overlapping ones
// return false.
bool IntersectSegments(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int* outX, int* outY) {
    LineCoeffs k = Coeffs(x1, y1, x2, y2, x3, y3, x4, y4);
    Wide r3 = k.a1 * x3 + k.b1 * y3 + k.c1;
    Wide r4 = k.a1 * x4 + k.b1 * y4 + k.c1;
    if (SameSign(r3, r4))
        return false;
    Wide r1 = k.a2 * x1 + k.b2 * y1 + k.c2;
    Wide r2 = k.a2 * x2 + k.b2 * y2 + k.c2;
    if (SameSign(r1, r2))
        return false;
    if (k.denom == 0)
        return false;
    if (outX && outY)
        CrossingPoint(k, outX, outY);
    return true;
}

// Reports the first crossed edge in ring order, which need not be the one nearest to the start. A
// segment wholly inside the ring crosses nothing and gives false.
bool IntersectSegmentPolygon(int x1, int y1, int x2, int y2, const SPoint16* ring, int count, int* outX, int* outY) {
    if (!ring || count <= 0)
        return false;
    for (int i = 0; i < count; ++i) {
        const SPoint16& a = ring[i];
        const SPoint16& b = ring[(i + 1) % count];
        if (IntersectSegments(x1, y1, x2, y2, a.x, a.y, b.x, b.y, outX, outY))
            return true;
    }
    return false;
}

// Counts the edges a ray from the point to the right meets; an odd count means inside. An edge
// excludes its smaller y and includes its larger one, so a corner between two edges is not counted
// twice. In a square from 0 to 10, points on the right and bottom sides are inside, those on the
// left and top sides outside.
bool IsPointInPolygon(const SPoint16* ring, int count, int x, int y) {
    if (!ring || count <= 0)
        return false;
    int crossings = 0;
    for (int j = 1; j <= count; ++j) {
        int x1 = ring[j - 1].x, y1 = ring[j - 1].y;
        int x2 = ring[j % count].x, y2 = ring[j % count].y;
        int minY = y1 < y2 ? y1 : y2, maxY = y1 < y2 ? y2 : y1, maxX = x1 < x2 ? x2 : x1;
        if (y > minY && y <= maxY && x <= maxX && y1 != y2) {
            if (x1 == x2) {
                ++crossings;
            } else {
                // In 64 bits: two differences of int16 corners overflow an int.
                int64_t xCross = (int64_t{y} - y1) * (x2 - x1) / (y2 - y1) + x1;
                // The offset from x1 is cut toward zero: on the edge (0,0)-(5,10), y = 5 gives 25
                // / 10 = 2, so x = 2 counts and x = 3 does not.
                if (x <= xCross)
                    ++crossings;
            }
        }
    }
    return (crossings & 1) != 0;
}

bool IsPointInPolygonF(const SPointF* ring, int count, float x, float y) {
    if (!ring || count <= 0)
        return false;
    int crossings = 0;
    for (int j = 1; j <= count; ++j) {
        float x1 = ring[j - 1].x, y1 = ring[j - 1].y;
        const int k = j == count ? 0 : j;
        float x2 = ring[k].x, y2 = ring[k].y;
        float minY = y1 < y2 ? y1 : y2, maxY = y1 < y2 ? y2 : y1, maxX = x1 < x2 ? x2 : x1;
        if (y > minY && y <= maxY && x <= maxX && y1 != y2) {
            if (x1 == x2) {
                ++crossings;
            } else {
                // Unlike the integer test this keeps the fraction, so the two can disagree close
                // to a slanted edge.
                float xCross = (y - y1) * (x2 - x1) / (y2 - y1) + x1;
                if (x <= xCross)
                    ++crossings;
            }
        }
    }
    return (crossings & 1) != 0;
}

bool IntersectSegmentPolygon(int x1, int y1, int x2, int y2, const CFloorPolygon& polygon, int* outX, int* outY) {
    return IntersectSegmentPolygon(x1, y1, x2, y2, polygon.m_pVertices, polygon.m_iCount, outX, outY);
}

bool IsPointInPolygon(const CFloorPolygon& polygon, int x, int y) {
    return IsPointInPolygon(polygon.m_pVertices, polygon.m_iCount, x, y);
}

bool IsPointInPolygonF(const CFloorPolygon& polygon, float x, float y) {
    const SPointF* ring = polygon.GetFloatVertices();
    // A polygon that yields no float ring contains no point.
    return ring && IsPointInPolygonF(ring, polygon.m_iCount, x, y);
}

// Drops a perpendicular from the point onto the segment's line, then moves the foot to an end if
// it lies outside. Horizontal and vertical segments are handled apart, since the slopes would
// divide by zero.
float NearestSegmentPointFlat(float x1, float y1, float x2, float y2, float px, float py, float* outX, float* outY) {
    float fx, fy;
    if (y1 == y2) {
        fx = px;
        fy = y1;
    } else if (x1 == x2) {
        fx = x1;
        fy = py;
    } else {
        float m = (y2 - y1) / (x2 - x1);
        float k = -(x2 - x1) / (y2 - y1);
        // Where the line with slope m meets the perpendicular with slope k: for (0,0)-(4,4) and
        // the point (0,2), m = 1 and k = -1 give 2 / 2 = 1, so the foot is (1,1).
        fx = (m * x1 - y1 - k * px + py) / (m - k);
        fy = (fx - x1) * m + y1;
    }
    long double a1 = GetAngleBetween(x2 - x1, y2 - y1, px - x1, py - y1);
    long double a2 = GetAngleBetween(x1 - x2, y1 - y2, px - x2, py - y2);
    float rx = fx, ry = fy;
    // An obtuse angle at an end means the foot lies beyond it. For (0,0)-(10,0) and the point
    // (-3,4) the angle at the start is about 127 degrees, so the start is taken, at distance 5.
    if (a1 >= 90 && a2 < 90) {
        rx = x1;
        ry = y1;
    } else if (a2 >= 90 && a1 < 90) {
        rx = x2;
        ry = y2;
    }
    if (outX)
        *outX = rx;
    if (outY)
        *outY = ry;
    return DistanceXY(px, py, rx, ry);
}

// Doubles y to undo the 2:1 view, so the perpendicular is right on the ground, then halves the
// result back. The distance is measured again in screen units: for (0,0)-(4,2) and the point (0,1)
// the nearest point is (1,0.5), about 1.12 away.
float NearestSegmentPoint(float x1, float y1, float x2, float y2, float px, float py, float* outX, float* outY) {
    float rx, ry;
    NearestSegmentPointFlat(x1, y1 * 2, x2, y2 * 2, px, py * 2, &rx, &ry);
    ry /= 2;
    if (outX)
        *outX = rx;
    if (outY)
        *outY = ry;
    return DistanceXY(px, py, rx, ry);
}

namespace {
// Splits a path into drive ("c:"), folder (with its last separator), base name and extension.
void SplitPath(const std::string& p, std::string& drive, std::string& dir, std::string& base, std::string& ext) {
    size_t start = 0;
    if (p.size() >= 2 && p[1] == ':') {
        drive = p.substr(0, 2);
        start = 2;
    }
    size_t slash = p.find_last_of("/\\");
    // Without a separator after the drive the name starts right behind it, so "c:a.b" has an empty
    // folder.
    size_t nameStart = (slash == std::string::npos || slash < start) ? start : slash + 1;
    dir = p.substr(start, nameStart - start);
    std::string name = p.substr(nameStart);
    // Only the name is searched, so a dot in a folder is not taken for an extension.
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        base = name;
        ext.clear();
    } else {
        base = name.substr(0, dot);
        ext = name.substr(dot);
    }
}

// Cuts the text to fit and ends it with a null; a buffer of size 0 is left alone, as outSize - 1
// would wrap around.
void CopyOut(const std::string& s, char* out, size_t outSize) {
    if (outSize == 0)
        return;
    size_t n = s.size() < outSize - 1 ? s.size() : outSize - 1;
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
}
} // namespace

void GetFileNameOfPath(const char* path, char* out, size_t outSize) {
    if (!path || !out)
        return;
    std::string drive, dir, base, ext;
    SplitPath(path, drive, dir, base, ext);
    CopyOut(base + ext, out, outSize);
}

// Works in place, since the parts are copied to strings before path is overwritten. The new
// extension brings its own dot, and a path without an extension gets it appended.
void ReplaceExtension(char* path, size_t pathSize, const char* newExtension) {
    if (!path || !newExtension)
        return;
    std::string drive, dir, base, ext;
    SplitPath(path, drive, dir, base, ext);
    if (drive.size() > 3)
        drive.resize(3);
    if (dir.size() > 1023)
        dir.resize(1023);
    // Shortening the base name here keeps the extension behind it whole; CopyOut can still cut the
    // end if pathSize is too small.
    if (base.size() > 255)
        base.resize(255);
    CopyOut(drive + dir + base + newExtension, path, pathSize);
}
