/*
 * Loads the material and terrain lists from their files and looks entries up by name. Each load
 * first empties its list, checks the file's magic text, then appends records until the count is
 * reached or one fails. The holder owns the entries and hands out plain pointers, which a reload
 * or the destructor leaves dangling. A missing file leaves the list empty without a report.
 */
#include "World/StuffHolder.h"

#include "Base/Log.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"

#include <cstring>

CStuffHolder* g_pStuffHolder = nullptr;

namespace {

constexpr const char* kSource = "src/Game/StuffHolder";
// The array sizes include the closing zero byte, which is compared too, so a file must hold it
// after the text.
constexpr char kMaterialMagic[15] = "MATERIAL V1.00";
constexpr char kTerrainMagic100[14] = "TERRAIN V1.00";
constexpr char kTerrainMagic101[14] = "TERRAIN V1.01";

// A count from the file; records are read one by one so a huge count simply
// ends with the data.
int32_t ReadCount(Platform::BinaryReader& in) {
    // A negative count marks the reader as failed, so the caller's loop does not run and its check
    // afterwards reports the file as corrupt.
    int32_t n = in.I32();
    if (n < 0)
        in.Fail();
    return in.Ok() ? n : 0;
}

} // namespace

CStuffHolder::~CStuffHolder() {
    FreeMaterials();
    FreeTerrains();
}

void CStuffHolder::FreeMaterials() {
    while (!m_ppMaterials.empty())
        m_ppMaterials.pop_back();
    m_iMaterialCount = 0;
}

void CStuffHolder::FreeTerrains() {
    // m_pStreet points into the list without owning its terrain, so it is reset before the
    // terrains go.
    m_pStreet = nullptr;
    while (!m_ppTerrains.empty())
        m_ppTerrains.pop_back();
    m_iTerrainCount = 0;
}

void CStuffHolder::LoadMaterials() {
    FreeMaterials();
    auto in = Platform::BinaryReader::OpenFile(kMaterialFile);
    if (!in)
        return;
    char magic[sizeof kMaterialMagic];
    if (!in->Bytes(magic, sizeof magic) || std::memcmp(magic, kMaterialMagic, sizeof magic) != 0)
        return;
    int32_t count = ReadCount(*in);
    for (int32_t i = 0; i < count && in->Ok(); ++i) {
        auto material = std::make_unique<CMaterial>();
        // A record that fails is dropped, while those read before it stay in the list and are
        // counted.
        if (!material->Load(*in))
            break;
        m_ppMaterials.push_back(std::move(material));
    }
    if (in->Failed())
        ReportError(kSource, __LINE__, 0, "Corrupt material file \"%s\"", kMaterialFile);
    m_iMaterialCount = static_cast<int32_t>(m_ppMaterials.size());
}

void CStuffHolder::LoadTerrains() {
    FreeTerrains();
    auto in = Platform::BinaryReader::OpenFile(kTerrainFile);
    if (!in)
        return;
    char magic[sizeof kTerrainMagic101];
    int version = 0;
    if (in->Bytes(magic, sizeof magic)) {
        if (std::memcmp(magic, kTerrainMagic100, sizeof magic) == 0)
            version = 100;
        else if (std::memcmp(magic, kTerrainMagic101, sizeof magic) == 0)
            version = 101;
    }
    // Version 0 stands for a file too short for the magic as well as for an unknown one.
    if (version == 0) {
        ReportError(kSource, 91, 0, "Wrong terrainfile version, expected 101");
        return;
    }
    int32_t count = ReadCount(*in);
    for (int32_t i = 0; i < count && in->Ok(); ++i) {
        auto terrain = std::make_unique<CTerrain>();
        if (!terrain->Load(*in, version))
            break;
        // This comparison is case-sensitive, unlike FindTerrain, and with duplicates the last one
        // wins. The pointer is taken before the move and stays good, since only ownership moves
        // into the list.
        if (terrain->m_pName == "Strasse")
            m_pStreet = terrain.get();
        m_ppTerrains.push_back(std::move(terrain));
    }
    if (in->Failed())
        ReportError(kSource, __LINE__, 0, "Corrupt terrain file \"%s\"", kTerrainFile);
    m_iTerrainCount = static_cast<int32_t>(m_ppTerrains.size());
}

// A linear search ignoring case; the first of several equal names is returned, and null when there
// is none.
CMaterial* CStuffHolder::FindMaterial(std::string_view name) const {
    for (const auto& m : m_ppMaterials)
        if (Platform::EqualsNoCase(m->m_pName, name))
            return m.get();
    return nullptr;
}

CTerrain* CStuffHolder::FindTerrain(std::string_view name) const {
    for (const auto& t : m_ppTerrains)
        if (Platform::EqualsNoCase(t->m_pName, name))
            return t.get();
    return nullptr;
}

CMaterial* CStuffHolder::FirstMaterial() const { return m_ppMaterials.empty() ? nullptr : m_ppMaterials.front().get(); }

CTerrain* CStuffHolder::FirstTerrain() const { return m_ppTerrains.empty() ? nullptr : m_ppTerrains.front().get(); }
