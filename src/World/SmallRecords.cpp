// Gazer targets, global edges and spots: their level and savegame records.
#include "Base/Log.h"
#include "Platform/Stream.h"
#include "World/GazerTarget.h"
#include "World/GlobalEdge.h"
#include "World/Spot.h"

namespace {

// Level record names are read into buffers of 256 bytes.
constexpr int32_t kNameMax = 255;

// The plain polygon form read as a point list: int32 n, n x (int16 x, int16 y).
bool ReadPoints(Platform::BinaryReader& in, std::vector<SPoint16>& points, int32_t max) {
    // The count is checked against max before the resize, so a damaged count fails the reader
    // instead of asking for a huge allocation. Zero is accepted and gives an empty list.
    const int32_t count = in.I32();
    if (count < 0 || count > max) {
        in.Fail();
        return false;
    }
    points.resize(static_cast<size_t>(count));
    for (SPoint16& p : points) {
        p.x = in.I16();
        p.y = in.I16();
    }
    // The reader is not tested inside the loop, so data that ends early is noticed only here, with
    // points already at its full size.
    return in.Ok();
}

} // namespace

// ---- gazer targets ----

bool CGazerTarget::LoadInstance(Platform::BinaryReader& in) {
    m_iVersion = in.I32();
    if (m_iVersion < 0 || m_iVersion > 3) {
        ReportError("src/Game/GazerTarget", 38, 0, "Wrong Gazertargetversion %d expected %d", m_iVersion, 3);
        return false;
    }
    // Only version 3 records carry a name. Versions 0 to 2 go straight on to the position, so
    // trying to read a name there would shift the fields after it.
    if (m_iVersion >= 3) {
        std::string name;
        if (!in.String(name, kNameMax))
            return false;
        SetName(name.c_str());
    } else {
        SetName("unnamed");
    }
    m_iX = in.I32();
    m_iY = in.I32();
    m_iRadius = in.I32();
    return in.Ok();
}

// Null clears the name here, whereas CGlobalEdge::SetName keeps the old one.
void CGazerTarget::SetName(const char* text) { m_pName = text ? text : ""; }

// The record has no version number, so the order of fields must stay the same as in LoadState.
bool CGazerTarget::SaveState(Platform::BinaryWriter& out) const {
    out.I32(m_iX);
    out.I32(m_iY);
    out.I32(m_iRadius);
    out.CountedString(m_pName);
    return !out.Failed();
}

bool CGazerTarget::LoadState(Platform::BinaryReader& in) {
    m_iX = in.I32();
    m_iY = in.I32();
    m_iRadius = in.I32();
    m_pName.clear();
    std::string name;
    if (!in.CountedString(name, 4096))
        return false;
    m_pName = name;
    return in.Ok();
}

// ---- global edges ----

bool CGlobalEdge::LoadInstance(Platform::BinaryReader& in) {
    m_iVersion = in.I32();
    if (m_iVersion < 0 || m_iVersion > 1) {
        ReportError("src/Game/GlobalEdge", 39, 0, "Wrong GlobalEdge Instane %d expected %d", m_iVersion, 1);
        return false;
    }
    std::string name;
    if (!in.String(name, kNameMax))
        return false;
    SetName(name.c_str());
    if (!ReadPoints(in, m_Points, 100000))
        return false;
    // The values follow the whole point list without a count of their own: 3 points mean 3 values.
    m_piValues.resize(m_Points.size());
    for (int32_t& v : m_piValues)
        v = in.I32();
    return in.Ok();
}

void CGlobalEdge::SetName(const char* text) {
    if (text)
        m_pName = text;
}

// ---- spots ----

void CSpot::LoadInstance(Platform::BinaryReader& in) {
    const int32_t version = in.I32();
    const int32_t n = in.I32();
    if (n < 0 || n > kNameMax) {
        in.Fail();
        return;
    }
    // An empty name still takes one byte in the record, which must be skipped to keep the
    // following fields aligned.
    if (n == 0) {
        in.Skip(1);
        m_pName.clear();
    } else {
        std::string name(static_cast<size_t>(n), '\0');
        in.Bytes(name.data(), name.size());
        // Assigning through c_str cuts the name at its first zero byte, so padding within the n
        // bytes is dropped.
        m_pName = name.c_str();
    }
    m_iKind = in.I32();
    m_iX = in.I32();
    m_iY = in.I32();
    m_iRadius = in.I32();
    for (int p = 0; p < 2; ++p) {
        m_aiPoints[p][0] = in.I32();
        m_aiPoints[p][1] = in.I32();
    }
    // Records before version 2 hold two points, and the third becomes a copy of the first: (10,
    // 20) and (30, 40) give (10, 20) again.
    if (version >= 2) {
        m_aiPoints[2][0] = in.I32();
        m_aiPoints[2][1] = in.I32();
    } else {
        m_aiPoints[2][0] = m_aiPoints[0][0];
        m_aiPoints[2][1] = m_aiPoints[0][1];
    }
}
