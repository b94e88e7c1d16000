/*
 * Holds the shared steps of reading type files: building the path, checking the head, then reading
 * pictures, flames, animations, footprints and names from one stream. OpenTypeFile hands over a
 * reader placed just behind the version, and the other readers each move it on, so they must be
 * called in the order of the file. Several of them stop quietly when the reader fails and still
 * answer true, so the caller must check the reader itself. Footprints and animation pictures are
 * held by bare pointers and go through the Free functions.
 */
#include "World/TypeFile.h"

#include "Base/BankSprite.h"
#include "Base/Config.h"
#include "Base/FloorPolygon.h"
#include "Base/Log.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "World/BaseType.h"
#include "World/StuffHolder.h"

#include <cmath>
#include <cstring>

std::string MakeTypeFilePath(std::string_view root, std::string_view folder, std::string_view name,
                             std::string_view extension) {
    std::string path(root);
    path += '/';
    path += folder;
    path += '/';
    path += name;
    path += '.';
    path += extension;
    return path;
}

// head.idSize may be at most 16, the size of the buffer the id is read into. Versions from 0 up to
// and including newestVersion pass, and version is already written when that check fails.
std::unique_ptr<Platform::BinaryReader> OpenTypeFile(const std::string& path, const STypeFileHead& head,
                                                     int32_t& version) {
    const char* p = path.c_str();
    auto in = Platform::BinaryReader::OpenFile(path);
    if (!in) {
        ReportError(head.source, __LINE__, 0, head.openMessage, p);
        return nullptr;
    }
    char id[16];
    if (!in->Bytes(id, head.idSize) || std::memcmp(id, head.id, head.idSize) != 0) {
        ReportError(head.source, __LINE__, 0, head.idMessage, p);
        return nullptr;
    }
    version = in->I32();
    if (in->Failed() || version < 0 || version > head.newestVersion) {
        ReportError(head.source, __LINE__, 0, head.versionMessage, version, head.newestVersion, p);
        return nullptr;
    }
    return in;
}

bool ReportCorruptTypeFile(const STypeFileHead& head, const char* path) {
    ReportError(head.source, __LINE__, 0, head.corruptMessage, path);
    return false;
}

// A slot without its flag stays untouched and takes no bytes from the stream. If the reader has
// failed before a picture begins, the loop ends and the answer is true, so false stands for a
// broken picture only.
bool ReadPictures(Platform::BinaryReader& in, bool noVersion, const bool* present,
                  std::unique_ptr<CBankSprite>* pictures, const char* const* names, int count, const char* source,
                  const char* message, const char* path) {
    for (int i = 0; i < count && in.Ok(); ++i) {
        if (!present[i])
            continue;
        pictures[i] = ReadGraphic(in, noVersion);
        if (!pictures[i]) {
            ReportError(source, __LINE__, 0, message, names[i], path);
            return false;
        }
    }
    return true;
}

void ReadFlameRecord(Platform::BinaryReader& in, const SFlameForm& form, CFlameRecord& f) {
    in.String(f.m_Name, kTypeStringMax, form.zeroAfterEmptyName);
    SPoint16 offset = UnpackPoint(in.I32());
    f.m_sX = offset.x;
    f.m_sY = offset.y;
    f.m_iWidth = in.I32();
    f.m_iHeight = in.I32();
    if (form.withLight) {
        f.m_iLightColor = in.U32();
        ReadQuad(in, f.m_LightQuad);
        f.m_iFlicker = in.I32();
        f.m_bLightFlag = in.Bool();
        // The quad is read either way to keep the stream in step. An unlit flame in such a form
        // keeps the centre and radius it had: 0, 0 and 1 in a fresh record.
        if (f.m_bLightFlag || !form.lightOnlyWhenFlagged) {
            f.m_LightCentre = QuadCentre(f.m_LightQuad);
            f.m_iLightRadius = QuadRadius(f.m_LightQuad, false);
        }
    }
    if (form.withSoot) {
        f.m_iSootIndex = in.I32();
        ReadQuad(in, f.m_SootQuad);
        f.m_SootCentre = QuadCentre(f.m_SootQuad);
    }
}

bool ReadFlameList(Platform::BinaryReader& in, const SFlameForm& form, std::vector<CFlameRecord>& list,
                   const char* source, const char* path) {
    int32_t count = 0;
    if (!ReadCount(in, kMaxTypeFlames, count)) {
        ReportError(source, __LINE__, 0, "Wrong flame count %d in \"%s\"", count, path);
        return false;
    }
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        CFlameRecord f;
        ReadFlameRecord(in, form, f);
        if (in.Ok())
            list.push_back(std::move(f));
    }
    return true;
}

// The cast to unsigned keeps the sign out of the shift: 0x0005FFFE gives x -2 and y 5.
SPoint16 UnpackPoint(int32_t packed) {
    uint32_t u = static_cast<uint32_t>(packed);
    return {static_cast<int16_t>(u & 0xFFFF), static_cast<int16_t>(u >> 16)};
}

void ReadQuad(Platform::BinaryReader& in, SPoint32 (&quad)[4]) {
    for (SPoint32& p : quad) {
        p.x = in.I32();
        p.y = in.I32();
    }
}

// The sums are 64 bits wide so that four large corners cannot overflow. The shift rounds down,
// also below zero: a sum of -5 gives -2, where a division would give -1.
SPoint32 QuadCentre(const SPoint32 (&quad)[4]) {
    int64_t sx = 0;
    int64_t sy = 0;
    for (const SPoint32& p : quad) {
        sx += p.x;
        sy += p.y;
    }
    return {static_cast<int32_t>(sx >> 2), static_cast<int32_t>(sy >> 2)};
}

// The box starts inside out so that the first corner sets all four sides, which holds for
// coordinates within 16777215 of zero. A box of 30 by 40 has the diagonal 50 and gives 25; the
// root loses its fraction before it is halved.
int32_t QuadRadius(const SPoint32 (&quad)[4], bool atLeastOne) {
    int64_t minX = 16777215, minY = 16777215, maxX = -16777215, maxY = -16777215;
    for (const SPoint32& p : quad) {
        minX = std::min<int64_t>(minX, p.x);
        minY = std::min<int64_t>(minY, p.y);
        maxX = std::max<int64_t>(maxX, p.x);
        maxY = std::max<int64_t>(maxY, p.y);
    }
    const double dx = static_cast<double>(maxX - minX);
    const double dy = static_cast<double>(maxY - minY);
    const double d2 = dx * dx + dy * dy;
    if (atLeastOne && d2 <= 1.0)
        return 1;
    return static_cast<int32_t>(static_cast<int64_t>(std::sqrt(d2)) / 2);
}

CMaterial* ReadTypeMaterial(Platform::BinaryReader& in, const char* source, int line, const char* path) {
    std::string name;
    // The name is read before the holder is looked at, so the stream moves on even when there is
    // no table.
    in.String(name, kTypeStringMax, false);
    if (!g_pStuffHolder)
        return nullptr;
    CMaterial* material = name.empty() ? nullptr : g_pStuffHolder->FindMaterial(name);
    if (!material && !name.empty() && in.Ok())
        ReportError(source, line, 0, "Unknown Material \"%s\" in \"%s\"", name.c_str(), path);
    return material ? material : g_pStuffHolder->FirstMaterial();
}

// Without a stuff holder each name counts as unknown: a non-empty one is reported, and fallback
// comes back.
CTerrain* ReadTypeTerrain(Platform::BinaryReader& in, const char* source, int line, const char* message,
                          const char* path, CTerrain* fallback) {
    std::string name;
    in.String(name, kTypeStringMax, false);
    CTerrain* terrain = name.empty() || !g_pStuffHolder ? nullptr : g_pStuffHolder->FindTerrain(name);
    if (!terrain && !name.empty() && in.Ok())
        ReportError(source, line, 0, message, name.c_str(), path);
    return terrain ? terrain : fallback;
}

bool ReadFootprint(Platform::BinaryReader& in, CFloorPolygon& polygon) {
    polygon.Load(in, 1);
    return in.Ok();
}

std::unique_ptr<CBankSprite> ReadGraphic(Platform::BinaryReader& in, bool noVersion) {
    auto sprite = std::make_unique<CBankSprite>();
    if (!sprite->Load(noVersion, in) || in.Failed())
        return nullptr;
    return sprite;
}

// The first footprint must exist, and with perDirection all 16. Each direction is measured from
// the centre of the first one, so the extents share one hotspot.
void MeasureFootprints(CBaseType& type, bool perDirection) {
    const CFloorPolygon& first = *type.m_ppFootprints[0];
    int hx = 0;
    int hy = 0;
    first.GetCenter(&hx, &hy);
    type.m_iHotX = hx;
    type.m_iHotY = hy;
    for (int d = 0; d < 16; ++d) {
        const CFloorPolygon& p = perDirection ? *type.m_ppFootprints[d] : first;
        type.m_aiAlong[d] = p.GetExtentAlong(d, hx, hy);
        type.m_aiAcross[d] = p.GetExtentAcross(d, hx, hy);
    }
    type.CalcExtents();
}

void FreeFootprints(CBaseType& type) {
    for (CFloorPolygon*& footprint : type.m_ppFootprints) {
        delete footprint;
        footprint = nullptr;
    }
}

bool ReadCount(Platform::BinaryReader& in, int32_t max, int32_t& count) {
    count = in.I32();
    if (in.Failed()) {
        count = 0;
        return true;
    }
    return count >= 0 && count <= max;
}

bool ReadAnimations(Platform::BinaryReader& in, bool noVersion, const char* source, const char* path,
                    const SNamedAnimation* names, size_t nameCount, std::vector<CAnimation*>& anims) {
    int32_t count = 0;
    if (!ReadCount(in, kMaxTypeAnimations, count)) {
        ReportError(source, __LINE__, 0, "Wrong animation count %d in %s", count, path);
        return false;
    }
    for (int32_t a = 0; a < count && in.Ok(); ++a) {
        std::string name;
        in.FixedString(name, 21);
        auto anim = std::make_unique<CAnimation>();
        bool any = false;
        for (int d = 0; d < 16 && in.Ok(); ++d) {
            // A zero flag means no picture in this direction. A failed read lands here too and
            // then ends the loop at its condition.
            if (in.I32() == 0 || in.Failed())
                continue;
            std::unique_ptr<CBankSprite> sprite = ReadGraphic(in, noVersion);
            if (!sprite) {
                // The stream is out of step after a broken picture: the type fails.
                ReportError(source, __LINE__, 0, "Corrupt Grafik block(anim: %d | dir:%d) in %s", a, d, path);
                // The animation holds bare pointers, so its pictures are deleted before the
                // unique_ptr drops it. Animations already finished stay in anims for the caller to
                // free.
                FreeGraphics(*anim);
                return false;
            }
            (*anim)[d] = sprite.release();
            any = true;
        }
        if (!any) {
            // The empty place keeps later animations at their file index; no named member is set
            // for it.
            anims.push_back(nullptr);
            continue;
        }
        anims.push_back(anim.release());
        // The member borrows the animation from the list. When a name comes twice, the later one
        // wins.
        for (size_t i = 0; i < nameCount; ++i)
            if (Platform::EqualsNoCase(name, names[i].name))
                *names[i].member = anims.back();
    }
    return true;
}

// The list owns the animations, so members set by ReadAnimations must not be used after this.
void FreeAnimations(std::vector<CAnimation*>& anims) {
    for (CAnimation*& anim : anims) {
        if (anim)
            FreeGraphics(*anim);
        delete anim;
        anim = nullptr;
    }
    anims.clear();
}

void FreeGraphics(CAnimation& anim) {
    for (CBankSprite*& graphic : anim) {
        delete graphic;
        graphic = nullptr;
    }
}
