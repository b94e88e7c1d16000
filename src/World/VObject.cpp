/*
 * Reads, places and saves a ground area that carries a material and two terrains. LoadInstance
 * fills it from a level record and LoadState from what SaveState wrote; both read the outline and
 * then call PlaceFootprint, which derives the centre and the footprint from it. Files hold
 * materials and terrains by name, and loading turns the names back into pointers to records that
 * g_pStuffHolder owns.
 */
#include "World/VObject.h"

#include "Base/Log.h"
#include "Platform/Stream.h"
#include "World/Material.h"
#include "World/StuffHolder.h"
#include "World/Terrain.h"

namespace {

constexpr int32_t kRecordVersion = 1;
// Names of the level record are read into buffers of 256 bytes.
constexpr int32_t kNameMax = 255;
constexpr int32_t kSaveNameMax = 256;

// A level record name: int32 length (0 = none), then the name and its zero byte.
bool ReadOptionalName(Platform::BinaryReader& in, std::string& out) { return in.String(out, kNameMax, false); }

// Case-sensitive, and the record stays the table's property. Null for an empty or unknown name
// lets the caller choose a default.
template <class T> T* ExactMatch(const std::vector<std::unique_ptr<T>>& table, const std::string& name) {
    if (name.empty())
        return nullptr;
    for (const auto& record : table)
        if (record && record->m_pName == name)
            return record.get();
    return nullptr;
}

// The length counts the zero byte: "Mud" is written as 4 and then four bytes. A null name is a
// bare 0, which LoadState turns back into a null pointer.
void WriteName(Platform::BinaryWriter& out, const std::string* name) {
    if (!name) {
        out.I32(0);
        return;
    }
    out.I32(static_cast<int32_t>(name->size() + 1));
    out.Bytes(name->c_str(), name->size() + 1);
}

} // namespace

CVObject::CVObject() {
    m_iKind = 5;
    m_pType = nullptr;
}

void CVObject::SetName(const char* text) {
    if (text)
        CBaseObject::SetName(text);
}

void CVObject::PlaceFootprint() {
    m_Outline.GetCenter(&m_iCenterX, &m_iCenterY);
    // The bounds start inside out, left far above right, so no bound of an earlier placement
    // lingers.
    m_Footprint.m_iLeft = 99999999;
    m_Footprint.m_iTop = 99999999;
    m_Footprint.m_iRight = -99999999;
    m_Footprint.m_iBottom = -99999999;
    m_Footprint.AssignTranslated(m_Outline, m_fDrawX, m_fDrawY);
}

bool CVObject::LoadInstance(Platform::BinaryReader& in) {
    m_iVersion = in.I32();
    if (m_iVersion < 0 || m_iVersion > kRecordVersion) {
        ReportError("src/Game/VObject", 40, 0, "Wrong VObjectinstance version %d expected %d", m_iVersion,
                    kRecordVersion);
        return false;
    }
    std::string name;
    if (!in.String(name, kNameMax))
        return false;
    SetName(name.c_str());
    if (!m_Outline.Load(in))
        return false;
    PlaceFootprint();
    std::string material, terrain, terrain2;
    if (!ReadOptionalName(in, material) || !ReadOptionalName(in, terrain) || !ReadOptionalName(in, terrain2))
        return false;
    // An empty or unknown name falls back to the first record. m_pTerrain2 falls back to
    // m_pTerrain, which must therefore be settled before it. Without a stuff holder the pointers
    // keep their old values.
    if (g_pStuffHolder) {
        m_pMaterial = ExactMatch(g_pStuffHolder->m_ppMaterials, material);
        if (!m_pMaterial)
            m_pMaterial = g_pStuffHolder->FirstMaterial();
        m_pTerrain = ExactMatch(g_pStuffHolder->m_ppTerrains, terrain);
        if (!m_pTerrain)
            m_pTerrain = g_pStuffHolder->FirstTerrain();
        m_pTerrain2 = ExactMatch(g_pStuffHolder->m_ppTerrains, terrain2);
        if (!m_pTerrain2)
            m_pTerrain2 = m_pTerrain;
    }
    m_cSightBlock = in.U8();
    m_cAuxFlag = in.U8();
    if (!in.Ok())
        return false;
    UpdateGridBox();
    m_fPosX = static_cast<float>(m_iCenterX);
    m_fPosY = static_cast<float>(m_iCenterY);
    return true;
}

// LoadState must read the fields in this same order, outline last, as the data carries no field
// tags.
bool CVObject::SaveState(Platform::BinaryWriter& out) {
    if (!CBaseObject::SaveState(out))
        return false;
    out.I32(m_iVersion);
    WriteName(out, m_pMaterial ? &m_pMaterial->m_pName : nullptr);
    WriteName(out, m_pTerrain ? &m_pTerrain->m_pName : nullptr);
    WriteName(out, m_pTerrain2 ? &m_pTerrain2->m_pName : nullptr);
    out.U8(m_cSightBlock);
    out.U8(m_cAuxFlag);
    m_Outline.SaveRaw(out);
    return !out.Failed();
}

bool CVObject::LoadState(Platform::BinaryReader& in) {
    if (!CBaseObject::LoadState(in))
        return false;
    m_iVersion = in.I32();
    std::string material, terrain, terrain2;
    for (std::string* name : {&material, &terrain, &terrain2})
        if (!in.CountedString(*name, kSaveNameMax))
            return false;
    // No default here, unlike LoadInstance: an empty name leaves the pointer null, so a null that
    // was saved comes back as null.
    m_pMaterial = g_pStuffHolder && !material.empty() ? g_pStuffHolder->FindMaterial(material) : nullptr;
    m_pTerrain = g_pStuffHolder && !terrain.empty() ? g_pStuffHolder->FindTerrain(terrain) : nullptr;
    m_pTerrain2 = g_pStuffHolder && !terrain2.empty() ? g_pStuffHolder->FindTerrain(terrain2) : nullptr;
    m_cSightBlock = in.U8();
    m_cAuxFlag = in.U8();
    if (!m_Outline.LoadRaw(in))
        return false;
    // SaveState writes the outline but not the centre, so both it and the footprint are rebuilt
    // once the outline is in.
    PlaceFootprint();
    return in.Ok();
}
