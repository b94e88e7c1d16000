#pragma once
#include <cstdint>

#include "Base/Direct3d.h"

// The visible stream of water from a nozzle to its target: a ballistic arc drawn as
// a chain of small textured quads, one per ground pixel. The world keeps every jet in
// its list; the spraying unit draws its own jet.
class CWaterStream {
public:
    CWaterStream() = default;
    virtual ~CWaterStream();
    CWaterStream(const CWaterStream&) = delete;
    CWaterStream& operator=(const CWaterStream&) = delete;

    // Stores the geometry (world pixels; heights above the ground line; launch angle in
    // degrees, strictly between 0 and 90) and makes the jet's own texture from
    // "<game>/misc/waterstream.tga". Without the picture the jet draws untextured.
    void Init(int32_t startX, int32_t startY, int32_t endX, int32_t endY, int32_t startHeight, int32_t endHeight,
              float angle);
    // Draws the arc for the camera (world pixels) and zoom and updates m_Rect.
    void Draw(float cameraX, float cameraY, float zoom);

    int32_t m_iStartX = 0;
    int32_t m_iStartY = 0;
    int32_t m_iEndX = 0;
    int32_t m_iEndY = 0;
    int32_t m_iStartHeight = 0;
    int32_t m_iEndHeight = 0;
    float m_fAngle = 0.0f;
    // Left, top, right, bottom of the last drawn arc in world pixels.
    int32_t m_Rect[4] = {999999999, 999999999, -999999999, -999999999};
    SScreenVertex m_Vertices[4] = {};
    int32_t m_iTexWidth = 0;
    int32_t m_iTexHeight = 0;
    CTexture* m_pTexture = nullptr;
};

// The arc of a jet, as a pure function of its geometry.
struct SWaterArc {
    float fLength = 0.0f; // ground distance l from start to end
    float fStepX = 0.0f;  // unit step along the ground line
    float fStepY = 0.0f;
    float fTan = 0.0f;  // tan of the launch angle
    float fDrop = 0.0f; // u: how far the arc falls below the launch line at the end (>= 0)
    // Height above the ground line at ground distance f.
    float HeightAt(float f) const;
};
SWaterArc ComputeWaterArc(int32_t startX, int32_t startY, int32_t endX, int32_t endY, int32_t startHeight,
                          int32_t endHeight, float angle);
// The colour of step k at p percent of the way; odd steps take a coin (rand() % 100).
uint32_t WaterStepColor(int32_t k, float percent, int32_t coin);

// Where the quads go: the device by default; tests record them.
using WaterQuadSink = void (*)(const SScreenVertex* quad);
WaterQuadSink SetWaterQuadSink(WaterQuadSink sink);
