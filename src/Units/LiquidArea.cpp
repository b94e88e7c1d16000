/*
 * Turns the outline of a liquid area into a triangle mesh, makes it ripple and draws it with two
 * texture layers. LoadInstance reads the record and calls BuildMesh, which cuts the outline into
 * triangles, refines them, merges shared corners into indexed vertices and takes the textures. The
 * vertices are kept twice: a base copy in world coordinates, and a working copy that Animate
 * rewrites from it in screen coordinates. Render draws the working copy, so Animate has to run
 * before it. The textures are shared by all areas through one counted table, and an area gives up
 * its slots when it is rebuilt or destroyed.
 */
#include "Units/LiquidArea.h"

#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/Log.h"
#include "Base/Picture.h"
#include "Platform/Stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace {

constexpr int32_t kNameMax = 255;
// A pass can turn one triangle into four, so five passes make at most 1024 from each. Equal edges
// of 400 need four: 200, 100, 50, then 25, which is below kSplitEdge.
constexpr int32_t kRefinePasses = 5;
constexpr float kSplitEdge = 50.0f;

SLiquidVertex Corner(float x, float y) {
    SLiquidVertex v;
    v.x = x;
    v.y = y;
    return v;
}

float Length(const SLiquidVertex& a, const SLiquidVertex& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// Refining goes by the shortest edge, so a long thin triangle is left whole however long its other
// edges are.
float ShortestEdge(const SLiquidTriangle& t) {
    return std::min({Length(t.v[0], t.v[1]), Length(t.v[1], t.v[2]), Length(t.v[2], t.v[0])});
}

// The sign of a cross product, with y running downwards: from (0, 0) to (1, 0), the point (0, -1)
// is a left turn and (0, 1) is not. Three points in line count as a left turn.
bool IsLeftTurn(const SLiquidVertex& i, const SLiquidVertex& j, const SLiquidVertex& k) {
    return (j.y - i.y) * (k.x - i.x) - (k.y - i.y) * (j.x - i.x) >= 0;
}

// Mesh vertices by the cell of a square grid, so that the vertices near a point are
// found without a scan of the whole mesh.
class CVertexGrid {
public:
    // The cell must be no smaller than the distance searched for, or a near vertex could lie
    // outside the nine cells visited.
    explicit CVertexGrid(float cell) : m_fCell(cell) {}
    void Add(float x, float y, int32_t vertex) { m_Cells[Key(Cell(x), Cell(y))].push_back(vertex); }
    // Every vertex added in the cell of (x, y) and the eight around it.
    template <typename Visit> void ForNear(float x, float y, Visit&& visit) const {
        const int64_t cx = Cell(x), cy = Cell(y);
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dx = -1; dx <= 1; ++dx) {
                const auto found = m_Cells.find(Key(cx + dx, cy + dy));
                if (found != m_Cells.end())
                    for (int32_t vertex : found->second)
                        visit(vertex);
            }
    }

private:
    // Rounds down rather than towards zero, so that the cells on both sides of 0 stay apart: -0.5
    // with a cell of 1 falls in cell -1, not 0.
    int64_t Cell(float v) const { return static_cast<int64_t>(std::floor(v / m_fCell)); }
    // Packs x into the upper and y into the lower 32 bits. Cells further out than 32 bits could
    // share a key; callers test the real distance, so that would only cost time.
    static uint64_t Key(int64_t x, int64_t y) {
        return static_cast<uint64_t>(x) << 32 ^ (static_cast<uint64_t>(y) & 0xFFFFFFFFu);
    }
    float m_fCell;
    std::unordered_map<uint64_t, std::vector<int32_t>> m_Cells;
};

// The layer textures all liquid areas share: slot 2k is layer A, 2k + 1 layer B of kind k.
struct SSharedTexture {
    CTexture* texture = nullptr;
    int32_t users = 0;
};
// Ten slots for five kinds of two layers. A texture is loaded for its first user and released with
// its last.
SSharedTexture g_aLiquidTextures[10];

} // namespace

// A slot of -1, meaning no texture held, falls outside the range and gives null.
CTexture* CLiquidArea::SharedTexture(int32_t slot) {
    return slot >= 0 && slot < 10 ? g_aLiquidTextures[slot].texture : nullptr;
}

int32_t CLiquidArea::SharedTextureUsers(int32_t slot) {
    return slot >= 0 && slot < 10 ? g_aLiquidTextures[slot].users : 0;
}

CLiquidArea::~CLiquidArea() { ReleaseTextures(); }

// Gives back both layers and marks them as not held, so a second call does nothing. That matters
// because BuildMesh calls it before each build and the destructor calls it once more.
void CLiquidArea::ReleaseTextures() {
    for (int32_t* slot : {&m_iTextureA, &m_iTextureB}) {
        if (*slot >= 0 && *slot < 10) {
            SSharedTexture& shared = g_aLiquidTextures[*slot];
            if (--shared.users < 1) {
                shared.users = 0;
                if (shared.texture)
                    g_Direct3d.ReleaseTexture(shared.texture);
                else
                    Log(1, "NULL texture release");
                shared.texture = nullptr;
            }
        }
        *slot = -1;
    }
}

// Kind 0 takes slots 0 and 1 from liquid1a.tga and liquid1b.tga, kind 4 takes slots 8 and 9. If
// layer B fails after layer A was taken, layer A stays counted and ReleaseTextures gives it back.
bool CLiquidArea::LoadTextures() {
    const int32_t kind = std::clamp(m_iLiquidKind, 0, 4);
    for (int layer = 0; layer < 2; ++layer) {
        const int32_t slot = 2 * kind + layer;
        SSharedTexture& shared = g_aLiquidTextures[slot];
        if (shared.users < 1) {
            char path[64];
            std::snprintf(path, sizeof path, "misc/liquid%d%c.tga", kind + 1, layer ? 'b' : 'a');
            uint8_t header[18];
            std::vector<uint32_t> pixels;
            if (!LoadTGA32(path, header, pixels))
                return false;
            // The TGA header stores sizes low byte first: bytes 0 and 2 make 512.
            const int width = header[12] | header[13] << 8, height = header[14] | header[15] << 8;
            CTexture* texture = g_Direct3d.CreateTexture(width, height, Platform::PixelFormat::A4R4G4B4);
            Platform::LockedRect locked;
            if (!texture || !texture->Lock(locked)) {
                if (texture)
                    g_Direct3d.ReleaseTexture(texture);
                return false;
            }
            for (int y = 0; y < height; ++y) {
                // Rows are stepped by the pitch of the locked texture, which may be wider than the
                // pixels in it.
                auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.bits) +
                                                        static_cast<ptrdiff_t>(y) * locked.pitch);
                for (int x = 0; x < width; ++x) {
                    const uint32_t p =
                        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
                    // Keeps the upper four bits of each channel: 0xFF8040C0 becomes 0xF84C.
                    row[x] = static_cast<uint16_t>((p >> 28) << 12 | ((p >> 20) & 15) << 8 | ((p >> 12) & 15) << 4 |
                                                   ((p >> 4) & 15));
                }
            }
            texture->Unlock();
            shared.texture = texture;
        }
        // Counted only once the texture is there, and the slot is noted at once, so each count has
        // an owner that will give it back.
        ++shared.users;
        (layer ? m_iTextureB : m_iTextureA) = slot;
    }
    return true;
}

// Transparency and kind have to be read before BuildMesh, which puts the one into the vertex
// colours and picks the textures by the other. Records before version 2 have neither and keep the
// values already set.
bool CLiquidArea::LoadInstance(Platform::BinaryReader& in) {
    m_iRecordVersion = in.I32();
    std::string name;
    if (!in.String(name, kNameMax))
        return false;
    SetName(name.c_str());
    if (m_iRecordVersion >= 2) {
        m_iTransparency = in.I32();
        m_iLiquidKind = std::clamp(in.I32(), 0, 4);
        // This value is not used, but reading it keeps the stream in place for the outline.
        in.I32();
    }
    if (!m_Outline.Load(in))
        return false;
    if (!BuildMesh()) {
        ReportError("src/Game/LiquidArea", 0, 0, "Liquid area %s too large: more than %d mesh vertices",
                    m_pLiquidName.c_str(), kMaxLiquidVertices);
        return false;
    }
    // The footprint spans the mesh, so the grid box covers the water.
    m_Footprint.AssignTranslated(m_Outline, 0, 0);
    UpdateGridBox();
    return in.Ok();
}

// Cuts off one corner at a time until a triangle remains, so n corners give n - 2 triangles. Of
// the corners that can be cut, it takes the one whose new edge is shortest. Fewer than three
// corners or more than kMaxLiquidCorners give an empty list.
std::vector<SLiquidTriangle> CLiquidArea::Triangulate(const std::vector<SLiquidVertex>& outline) {
    std::vector<SLiquidTriangle> out;
    const int32_t n = static_cast<int32_t>(outline.size());
    if (n < 3 || n > kMaxLiquidCorners)
        return out;
    double area = 0;
    for (int32_t i = 0; i < n; ++i) {
        const SLiquidVertex& a = outline[static_cast<size_t>(i)];
        const SLiquidVertex& b = outline[static_cast<size_t>((i + 1) % n)];
        // Sums twice the signed area, whose sign tells which way round the outline runs. The
        // corners (0, 0), (1, 0), (1, 1) give 1, so o is true; in reverse order they give -1.
        area += double{a.x} * b.y - double{a.y} * b.x;
    }
    const bool o = area > 0;
    std::vector<int32_t> index(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        index[static_cast<size_t>(i)] = i;
    auto at = [&](int32_t p) -> const SLiquidVertex& {
        return outline[static_cast<size_t>(index[static_cast<size_t>(p)])];
    };
    while (index.size() > 3) {
        const int32_t m = static_cast<int32_t>(index.size());
        int32_t best = -1;
        float bestDistance = 0;
        for (int32_t p = 0; p < m; ++p) {
            const SLiquidVertex& a = at(p == 0 ? m - 1 : p - 1);
            const SLiquidVertex& t = at(p);
            const SLiquidVertex& b = at(p == m - 1 ? 0 : p + 1);
            // A corner bulges outwards when its turn has the same sign as the whole outline, which
            // makes the test work for both directions.
            const bool convex = ((b.y - a.y) * (t.x - a.x) - (t.y - a.y) * (b.x - a.x) >= 0) == o;
            if (!convex)
                continue;
            bool empty = true;
            for (int32_t q = 0; q < m && empty; ++q) {
                if (q == p || q == (p == 0 ? m - 1 : p - 1) || q == (p == m - 1 ? 0 : p + 1))
                    continue;
                const SLiquidVertex& v = at(q);
                // A corner on the inner side of all three edges lies within the triangle, so
                // cutting here would cover ground outside the outline.
                if (IsLeftTurn(t, v, a) != o && IsLeftTurn(a, v, b) != o && IsLeftTurn(b, v, t) != o)
                    empty = false;
            }
            if (!empty)
                continue;
            const float d = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
            // Squared lengths are enough for comparing, and on a tie the earlier corner stays.
            if (best < 0 || d < bestDistance) {
                best = p;
                bestDistance = d;
            }
        }
        // An outline that crosses itself may offer no corner to cut. Taking the first one anyway
        // shortens the list, so the loop always ends.
        if (best < 0)
            best = 0;
        const int32_t m1 = static_cast<int32_t>(index.size());
        SLiquidTriangle tri;
        tri.v[0] = at(best == 0 ? m1 - 1 : best - 1);
        tri.v[1] = at(best);
        tri.v[2] = at(best == m1 - 1 ? 0 : best + 1);
        out.push_back(tri);
        index.erase(index.begin() + best);
    }
    SLiquidTriangle last;
    for (int k = 0; k < 3; ++k)
        last.v[k] = at(k);
    out.push_back(last);
    for (SLiquidTriangle& t : out)
        for (SLiquidVertex& v : t.v)
            v = Corner(v.x, v.y);
    return out;
}

// Splits each triangle at its edge midpoints into three corner triangles and a middle one, all
// with edges half as long. Returns how many were split; zero tells BuildMesh that further passes
// would change nothing.
int32_t CLiquidArea::Refine(std::vector<SLiquidTriangle>& triangles) {
    std::vector<SLiquidTriangle> out;
    out.reserve(triangles.size() * 4);
    int32_t split = 0;
    for (const SLiquidTriangle& t : triangles) {
        const SLiquidVertex &a = t.v[0], &b = t.v[1], &c = t.v[2];
        if (ShortestEdge(t) < kSplitEdge) {
            out.push_back(t);
            continue;
        }
        const SLiquidVertex ab = Corner((a.x + b.x) / 2, (a.y + b.y) / 2);
        const SLiquidVertex bc = Corner((b.x + c.x) / 2, (b.y + c.y) / 2);
        const SLiquidVertex ca = Corner((c.x + a.x) / 2, (c.y + a.y) / 2);
        out.push_back({{a, ab, ca}});
        out.push_back({{ab, b, bc}});
        out.push_back({{bc, ca, c}});
        out.push_back({{ab, bc, ca}});
        ++split;
    }
    triangles = std::move(out);
    return split;
}

// Can run again on the same area, so it clears the old mesh first. False means the mesh is too
// large, and the area is then left without triangles. An outline that gives no triangles still
// succeeds with an empty mesh, which Animate and Render pass over.
bool CLiquidArea::BuildMesh() {
    m_pOutline.clear();
    m_pTriangles.clear();
    m_pVertices.clear();
    m_pBaseVertices.clear();
    m_pIndices.clear();
    m_pAmplitudes.clear();
    m_iTriangleCount = m_iVertexCount = m_iIndexCount = 0;
    // Bounds start inside out so that the first vertex sets all four in BuildVertices.
    m_fMinX = m_fMinY = 1e30f;
    m_fMaxX = m_fMaxY = -1e30f;
    // Must come before LoadTextures below, which counts this area as a new user each time and
    // overwrites the slots it held.
    ReleaseTextures();
    for (int32_t i = 0; i < m_Outline.m_iCount; ++i)
        m_pOutline.push_back(Corner(m_Outline.m_pVertices[i].x, m_Outline.m_pVertices[i].y));
    std::vector<SLiquidTriangle> triangles = Triangulate(m_pOutline);
    for (int pass = 0; pass < kRefinePasses; ++pass) {
        // A pass turns each split triangle into four; a mesh beyond what 16-bit
        // indices can draw is refused before it is made.
        size_t split = 0;
        for (const SLiquidTriangle& t : triangles)
            split += ShortestEdge(t) >= kSplitEdge;
        // Each split replaces one triangle by four, a gain of three: 100 triangles with 40 to
        // split become 220.
        if (triangles.size() + 3 * split > kMaxLiquidTriangles)
            return false;
        if (Refine(triangles) == 0)
            break;
    }
    m_pTriangles = std::move(triangles);
    m_iTriangleCount = static_cast<int32_t>(m_pTriangles.size());
    if (!BuildVertices()) {
        m_pTriangles.clear();
        m_pVertices.clear();
        m_pIndices.clear();
        m_iTriangleCount = 0;
        return false;
    }
    // The result is not looked at, so a texture that cannot be loaded does not make the area fail.
    LoadTextures();
    return true;
}

bool CLiquidArea::IsOnOutline(float x, float y) const {
    const size_t n = m_pOutline.size();
    for (size_t i = 0; i < n; ++i) {
        const SLiquidVertex& a = m_pOutline[i];
        const SLiquidVertex& b = m_pOutline[(i + 1) % n];
        // The cross product is twice the area of the triangle made by the point and the edge, so
        // 0.01 bounds an area, not a distance. For an edge of length 100 the point must lie within
        // 0.0001 of the line through it.
        if (std::fabs((y - a.y) * (b.x - a.x) - (x - a.x) * (b.y - a.y)) < 0.01f)
            return true;
    }
    return false;
}

// Works in three steps: merge the corners of all triangles into vertices and indices, lay the
// texture over them, then find how far each may sway. False means more than kMaxLiquidVertices;
// the counts are set only at the end, so they stay zero in that case.
bool CLiquidArea::BuildVertices() {
    // Transparency sets the alpha in steps of 25: 0 or less is opaque, 4 gives 150, and 10 or more
    // gives 0.
    const uint32_t color =
        m_iTransparency <= 0
            ? 0xFFFFFFFFu
            : (static_cast<uint32_t>(std::clamp(250 - 25 * std::min(m_iTransparency, 10), 0, 255)) << 24) | 0x00FFFFFFu;
    // A vertex within 0.01 of a point in both axes is that point; of several, the
    // first made.
    constexpr float kSame = 0.01f;
    CVertexGrid made(kSame);
    auto find = [&](float x, float y) {
        int32_t found = -1;
        made.ForNear(x, y, [&](int32_t k) {
            const SLiquidVertex& v = m_pVertices[static_cast<size_t>(k)];
            // Cells are not visited in the order the vertices were made, so the lowest index has
            // to be picked out here.
            if ((found < 0 || k < found) && std::fabs(v.x - x) < kSame && std::fabs(v.y - y) < kSame)
                found = k;
        });
        return found;
    };
    m_pIndices.reserve(m_pTriangles.size() * 3);
    for (const SLiquidTriangle& t : m_pTriangles) {
        for (const SLiquidVertex& p : t.v) {
            m_fMinX = std::min(m_fMinX, p.x);
            m_fMaxX = std::max(m_fMaxX, p.x);
            m_fMinY = std::min(m_fMinY, p.y);
            m_fMaxY = std::max(m_fMaxY, p.y);
            int32_t found = find(p.x, p.y);
            if (found < 0) {
                // Checked before adding, because the index is stored in 16 bits further down and a
                // larger one would be cut off.
                if (m_pVertices.size() >= static_cast<size_t>(kMaxLiquidVertices))
                    return false;
                SLiquidVertex v = Corner(p.x, p.y);
                v.z = IsOnOutline(p.x, p.y) ? 0.5f : 0.0f;
                v.rhw = p.rhw;
                v.color = color;
                found = static_cast<int32_t>(m_pVertices.size());
                m_pVertices.push_back(v);
                made.Add(p.x, p.y, found);
            }
            m_pIndices.push_back(static_cast<uint16_t>(found));
        }
    }
    // Without vertices the bounds still hold their starting values, which are no use for the
    // texture origin.
    if (m_pVertices.empty())
        return true;
    // The multiple of 1024 reached by adding 1024 until the bound is at most 1024 past it.
    auto origin = [](float bound) { return bound <= 1024 ? 0.0f : 1024.0f * std::ceil((bound - 1024) / 1024); };
    // A bound of 2500 gives an origin of 2048, and a vertex at 2560 then gets a texture coordinate
    // of 1. The origin moves in steps of two texture widths, one full period of the mirrored
    // texture, so the pattern does not shift.
    const float cx = origin(m_fMinX), cy = origin(m_fMinY);
    for (SLiquidVertex& v : m_pVertices) {
        v.tu1 = v.tu2 = (v.x - cx) / 512;
        v.tv1 = v.tv2 = (v.y - cy) / 512;
    }
    // Copied only now because Animate takes the texture coordinates from the base as well as the
    // position.
    m_pBaseVertices = m_pVertices;
    // Only vertices closer than 0.1 in texture space change an amplitude.
    constexpr float kFarthest = 0.1f;
    CVertexGrid texture(kFarthest);
    for (size_t j = 0; j < m_pVertices.size(); ++j)
        texture.Add(m_pVertices[j].tu1, m_pVertices[j].tv1, static_cast<int32_t>(j));
    m_pAmplitudes.assign(m_pVertices.size(), 0.0f);
    for (size_t j = 0; j < m_pVertices.size(); ++j) {
        const SLiquidVertex& vj = m_pVertices[j];
        // Starts at the limit, so a vertex with no close neighbour gets the largest amplitude,
        // 0.0125.
        float nearest = kFarthest;
        texture.ForNear(vj.tu1, vj.tv1, [&](int32_t k) {
            if (static_cast<size_t>(k) == j)
                return;
            const SLiquidVertex& vk = m_pVertices[static_cast<size_t>(k)];
            const float du = vk.tu1 - vj.tu1, dv = vk.tv1 - vj.tv1;
            nearest = std::min(nearest, std::sqrt(du * du + dv * dv));
        });
        // An eighth of the distance to the nearest neighbour: 0.08 gives 0.01. Even swinging
        // towards each other in both directions, two neighbours cannot meet, so the texture does
        // not fold over.
        m_pAmplitudes[j] = 0.125f * nearest;
    }
    m_iVertexCount = static_cast<int32_t>(m_pVertices.size());
    m_iIndexCount = static_cast<int32_t>(m_pIndices.size());
    return true;
}

// Works each vertex out afresh from its base copy, so no error builds up over time and calls may
// come at any rate. Below detail level 4 nothing is done, and Render stops at the same level.
void CLiquidArea::Animate(float cameraX, float cameraY, float offsetX, float offsetY, float zoom, double seconds) {
    if (g_Config.Details < 4 || m_pVertices.empty())
        return;
    // Three clocks of different speed: the sway repeats after about 6.3 and 6.9 seconds, the slow
    // drift after about 314, so the motion as a whole does not visibly repeat.
    const double t = seconds, t2 = seconds / 1.1, phi = seconds / 50;
    const float s = static_cast<float>(std::sin(phi)), c = static_cast<float>(std::cos(phi));
    for (size_t i = 0; i < m_pVertices.size(); ++i) {
        const SLiquidVertex& base = m_pBaseVertices[i];
        SLiquidVertex& v = m_pVertices[i];
        const float a = m_pAmplitudes[i];
        // The index serves as phase, so vertices sway out of step instead of all together.
        const double fi = static_cast<double>(i);
        // With zoom 2, offset 10 and the camera at 250, a base of 300 lands at 110 plus the draw
        // origin.
        v.x = offsetX + zoom * (base.x - cameraX) + static_cast<float>(g_iDrawOriginX);
        v.y = offsetY + zoom * (base.y - cameraY) + static_cast<float>(g_iDrawOriginY);
        v.tu1 = base.tu1 + static_cast<float>(std::sin(fi + t)) * a + s;
        v.tv1 = base.tv1 + static_cast<float>(std::cos(t2 - fi)) * a + c;
        // The second layer drifts on a circle half as wide as the first and along a different
        // path, so the two slide over each other.
        v.tu2 = base.tu2 - static_cast<float>(std::cos(fi + t)) * a - 0.5f * c;
        v.tv2 = base.tv2 - static_cast<float>(std::sin(t2 - fi)) * a - 0.5f * s;
        // The alpha stays as built from the transparency, while the colour follows m_dwColor on
        // each call.
        v.color = (base.color & 0xFF000000u) | (m_dwColor & 0x00FFFFFFu);
    }
}

namespace {

// Sets one texture stage to combine its texture with the second argument. Coordinates run past 1
// and drift below 0, hence the mirrored addressing. The stage number also picks the coordinate
// set, so layer A uses tu1 and tv1, layer B tu2 and tv2.
void SetLayer(Platform::GraphicsDevice& d, int stage, Platform::TextureOp op, Platform::TextureArg second) {
    using namespace Platform;
    d.SetTextureStageState(stage, StageState::ColorOp, uint32_t(op));
    d.SetTextureStageState(stage, StageState::ColorArg1, uint32_t(TextureArg::Texture));
    d.SetTextureStageState(stage, StageState::ColorArg2, uint32_t(second));
    d.SetTextureStageState(stage, StageState::MagFilter, uint32_t(TextureFilter::Linear));
    d.SetTextureStageState(stage, StageState::MinFilter, uint32_t(TextureFilter::Linear));
    d.SetTextureStageState(stage, StageState::AddressU, uint32_t(TextureAddress::Mirror));
    d.SetTextureStageState(stage, StageState::AddressV, uint32_t(TextureAddress::Mirror));
    d.SetTextureStageState(stage, StageState::TexCoordIndex, uint32_t(stage));
}

} // namespace

void CLiquidArea::Render() {
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    // Repeats the tests of Animate, so vertices it has passed over, still in world coordinates,
    // are not drawn.
    if (!device || g_Config.Details < 4 || m_pVertices.empty() || m_pIndices.empty())
        return;
    using namespace Platform;
    GraphicsDevice& d = *device;
    // Layer A is modulated with the vertex colour, layer B added on top.
    g_Direct3d.SetTextureCached(0, SharedTexture(m_iTextureA));
    SetLayer(d, 0, TextureOp::Modulate, TextureArg::Diffuse);
    g_Direct3d.SetTextureCached(1, SharedTexture(m_iTextureB));
    SetLayer(d, 1, TextureOp::Add, TextureArg::Current);
    d.SetVertexFormat(VertexFormat::Screen2);
    d.DrawIndexedPrimitiveUP(Primitive::TriangleList, 0, static_cast<uint32_t>(m_iVertexCount),
                             static_cast<uint32_t>(m_iTriangleCount), m_pIndices.data(), m_pVertices.data(),
                             sizeof(SLiquidVertex));

    // Device states outlast the draw call. From here on the second stage is switched off and both
    // stages go back to point filtering and clamping, so that later drawing does not pick up the
    // liquid's settings.
    d.SetVertexFormat(VertexFormat::Screen);
    d.SetTextureStageState(1, StageState::ColorOp, uint32_t(TextureOp::Disable));
    g_Direct3d.SetTextureCached(1, nullptr);
    for (int stage = 0; stage < 2; ++stage) {
        d.SetTextureStageState(stage, StageState::MagFilter, uint32_t(TextureFilter::Point));
        d.SetTextureStageState(stage, StageState::MinFilter, uint32_t(TextureFilter::Point));
        d.SetTextureStageState(stage, StageState::AddressU, uint32_t(TextureAddress::Clamp));
        d.SetTextureStageState(stage, StageState::AddressV, uint32_t(TextureAddress::Clamp));
        d.SetTextureStageState(stage, StageState::TexCoordIndex, uint32_t(stage));
    }
    d.SetTextureStageState(0, StageState::ColorOp, uint32_t(TextureOp::Modulate));
    d.SetTextureStageState(0, StageState::ColorArg1, uint32_t(TextureArg::Texture));
    d.SetTextureStageState(0, StageState::ColorArg2, uint32_t(TextureArg::Diffuse));
    d.SetTextureStageState(0, StageState::AlphaOp, uint32_t(TextureOp::Modulate));
    d.SetTextureStageState(0, StageState::AlphaArg1, uint32_t(TextureArg::Texture));
    d.SetTextureStageState(0, StageState::AlphaArg2, uint32_t(TextureArg::Diffuse));
}

// Reads an uncompressed 32-bit TGA into pixels with the top row first. The header is filled in
// even when the format is refused, but pixels is changed only on success.
bool LoadTGA32(const std::string& path, uint8_t header[18], std::vector<uint32_t>& pixels) {
    auto in = Platform::BinaryReader::OpenFile(path);
    if (!in || !in->Bytes(header, 18))
        return false;
    // Type 2 is uncompressed true colour. Other types or depths would not match the plain row
    // reads below.
    if (header[2] != 2 || header[16] != 32)
        return false;
    const size_t width = header[12] | header[13] << 8;
    const size_t height = header[14] | header[15] << 8;
    if (width == 0 || height == 0 || width * height * 4 > kMaxPictureBytes)
        return false;
    // Rows grow with the data read, so a header claiming more than the file holds
    // allocates no more than the file gives.
    std::vector<uint32_t> rows;
    // The file stores blue, green, red, alpha; read straight into a little-endian word this gives
    // alpha in the top byte, as LoadTextures expects.
    std::vector<uint32_t> row(width);
    for (size_t y = 0; y < height; ++y) {
        if (!in->Bytes(row.data(), width * 4))
            return false;
        rows.insert(rows.end(), row.begin(), row.end());
    }
    // File rows run bottom-up.
    pixels.assign(rows.size(), 0);
    // With a height of 4, file row 0 goes to row 3 and file row 3 to row 0.
    for (size_t y = 0; y < height; ++y)
        std::copy_n(rows.begin() + static_cast<ptrdiff_t>(y * width), width,
                    pixels.begin() + static_cast<ptrdiff_t>((height - 1 - y) * width));
    return true;
}
