#pragma once
#include "Base/Direct3d.h"
#include "Base/FloorPolygon.h"
#include "World/BaseObject.h"

#include <cstdint>
#include <string>
#include <vector>

// One mesh vertex as the device draws it: pre-transformed position, colour and two
// texture coordinate pairs.
struct SLiquidVertex {
    float x = 0, y = 0, z = 0, rhw = 1.0f;
    uint32_t color = 0xFFFFFFFF;
    float tu1 = 0, tv1 = 0, tu2 = 0, tv2 = 0;
};
struct SLiquidTriangle {
    SLiquidVertex v[3];
};

// The most corners an outline may have.
constexpr int32_t kMaxLiquidCorners = 1024;
// The most a mesh may hold: its vertices are drawn through 16-bit indices, and a
// mesh of so many vertices has at most about twice as many triangles.
constexpr int32_t kMaxLiquidVertices = 65535;
constexpr size_t kMaxLiquidTriangles = 2 * static_cast<size_t>(kMaxLiquidVertices);

// A surface of water or oil on the map (object kind 6), cut into a triangle mesh
// when it is read.
class CLiquidArea : public CBaseObject {
public:
    CLiquidArea() { m_iKind = 6; }
    // Gives back its references to the layer textures.
    ~CLiquidArea() override;
    // The world view draws liquid areas in a pass of their own.
    void Draw() override {}
    void Animate() override {}

    // The level record and the mesh; false for a damaged record or a mesh beyond
    // the limits (reported).
    bool LoadInstance(Platform::BinaryReader& in);
    void SetName(const char* text) { m_pLiquidName = text ? text : ""; }
    // The mesh from the outline, then the layer textures; false (and no mesh) when
    // the mesh would need more than the limits.
    bool BuildMesh();
    // The two layer textures of the liquid kind from the shared table; false when a
    // picture or its texture could not be had (the area then draws without it).
    bool LoadTextures();
    // The shared layer texture of a slot (0 to 9), null when none is loaded.
    static CTexture* SharedTexture(int32_t slot);
    static int32_t SharedTextureUsers(int32_t slot);
    // Screen positions and moving texture coordinates of the mesh for a camera;
    // seconds is the running time.
    void Animate(float cameraX, float cameraY, float offsetX, float offsetY, float zoom, double seconds);
    // Draws the mesh in one indexed draw with the two layers on texture stages 0 and 1;
    // nothing below detail level 4 or without a mesh.
    void Render();

    // Ear clipping by the shortest closing diagonal; empty for fewer than three
    // corners or more than the limit.
    static std::vector<SLiquidTriangle> Triangulate(const std::vector<SLiquidVertex>& outline);
    // Splits every triangle whose shortest edge is at least 50 into four; the count split.
    static int32_t Refine(std::vector<SLiquidTriangle>& triangles);

    std::string m_pLiquidName;
    std::vector<SLiquidVertex> m_pOutline;
    int32_t m_iTriangleCount = 0;
    std::vector<SLiquidTriangle> m_pTriangles;
    int32_t m_iVertexCount = 0;
    std::vector<SLiquidVertex> m_pVertices;
    std::vector<SLiquidVertex> m_pBaseVertices;
    int32_t m_iIndexCount = 0;
    std::vector<uint16_t> m_pIndices;
    std::vector<float> m_pAmplitudes;
    float m_fMinX = 1e30f, m_fMaxX = -1e30f, m_fMinY = 1e30f, m_fMaxY = -1e30f;
    int32_t m_iTextureA = -1;
    int32_t m_iTextureB = -1;
    int32_t m_iTransparency = 3;
    int32_t m_iLiquidKind = 0;
    CFloorPolygon m_Outline;
    int32_t m_iRecordVersion = 0;

private:
    bool BuildVertices();
    bool IsOnOutline(float x, float y) const;
    void ReleaseTextures();
};

// An uncompressed 32-bit TGA picture, rows top first: false for another kind of
// picture or a short file.
bool LoadTGA32(const std::string& path, uint8_t header[18], std::vector<uint32_t>& pixels);
