#pragma once
#include <cstddef>
#include <cstdint>

// Geometry of the isometric ground plane: x right, y down, the ground seen at 2:1.

struct SDirectionRow {
    float fDirY;
    float fDirX;
    float fXPerY;
    float fAngle; // radians, clockwise from screen-up, [0, 2pi)
    float fAngleDeg;
    float fSectorStart; // inclusive
    float fSectorEnd;   // exclusive
};

extern SDirectionRow g_DirectionTable[16];
// Raised by every InitDirectionTable: what is made from the table is made again.
extern uint32_t g_uDirectionTableStamp;

class CFloorPolygon;

// One vertex of a floor polygon's integer ring.
struct SPoint16 {
    int16_t x;
    int16_t y;
};
struct SPointF {
    float x;
    float y;
};

// World grid cell range, all inclusive.
struct SGridRange {
    int firstColumn;
    int firstRow;
    int lastColumn;
    int lastRow;
};

constexpr int kGridColumns = 300;
constexpr int kGridRows = 600;

void InitDirectionTable();
int GetDirectionIndex(float angle, bool isDegrees);
// Inline, as every step and query of a mover asks.
inline uint8_t WrapDirection(int8_t d) { return static_cast<uint8_t>(((d % 16) + 16) % 16); }
// The direction of a vector (dx, dy), as the callers turn vectors into directions.
int GetDirectionOfVector(float dx, float dy);
// The direction from (x1, y1) to (x2, y2): the angle clockwise from up, 2 pi minus it
// when x1 is not left of x2, through GetDirectionIndex.
int GetDirectionFromTo(float x1, float y1, float x2, float y2);

float DistanceXY(float x1, float y1, float x2, float y2);
long double GetAngleBetween(float ax, float ay, float bx, float by);
long double GetAngleFromNorth(float x, float y);
long double GetAngleFromNorthRad(float x, float y);

bool IntersectLines(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int* outX, int* outY);
bool IntersectSegments(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int* outX, int* outY);
// Against the edges of a vertex ring; the floor polygon adds its own overloads.
bool IntersectSegmentPolygon(int x1, int y1, int x2, int y2, const SPoint16* ring, int count, int* outX, int* outY);
bool IsPointInPolygon(const SPoint16* ring, int count, int x, int y);
bool IsPointInPolygonF(const SPointF* ring, int count, float x, float y);
// The same against a floor polygon: its integer ring, respectively its float copy.
bool IntersectSegmentPolygon(int x1, int y1, int x2, int y2, const CFloorPolygon& polygon, int* outX, int* outY);
bool IsPointInPolygon(const CFloorPolygon& polygon, int x, int y);
bool IsPointInPolygonF(const CFloorPolygon& polygon, float x, float y);

// A float truncated toward zero to int32, as the game's casts do; saturates at the
// int32 range, NaN gives 0. Inline: collision queries call it for every corner.
inline int32_t TruncToInt(double v) {
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

float NearestSegmentPointFlat(float x1, float y1, float x2, float y2, float px, float py, float* outX, float* outY);
float NearestSegmentPoint(float x1, float y1, float x2, float y2, float px, float py, float* outX, float* outY);

// The cells a rectangle of pixels covers (the right and bottom widened by half a
// cell), clamped to the grid; a rectangle beside the grid gives its last cell.
// Inline, as every collision query asks.
inline void RectToGridCells(SGridRange* out, int left, int right, int top, int bottom) {
    if (!out)
        return;
    int c0 = left >> 6, c1 = (right + 32) >> 6;
    int r0 = top >> 4, r1 = (bottom + 16) >> 4;
    if (c0 < 0)
        c0 = 0;
    if (c1 > kGridColumns - 1)
        c1 = kGridColumns - 1;
    if (r0 < 0)
        r0 = 0;
    if (r1 > kGridRows - 1)
        r1 = kGridRows - 1;
    if (c0 > c1 || r0 > r1) {
        c0 = c1 = kGridColumns - 1;
        r0 = r1 = kGridRows - 1;
    }
    *out = SGridRange{c0, r0, c1, r1};
}

// The file name with its extension (drive and folders dropped), either separator.
void GetFileNameOfPath(const char* path, char* out, size_t outSize);
// path becomes its drive, folder and base name followed by newExtension (".tga").
void ReplaceExtension(char* path, size_t pathSize, const char* newExtension);
