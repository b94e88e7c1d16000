/*
 * Builds an object type and fills it from a versioned binary file. The constructor settles which
 * of two shapes the type has: with an emitter it is a particle type, without one it has pictures
 * and children, and Load takes a different path for each. Load consumes the stream strictly in
 * file order, so every field has to be read or skipped exactly when its version stores it. Linked
 * types such as the explosion, the wreck or the children are kept here as names and offsets, and
 * their type pointers stay unset. Load appends children, so it expects a type that holds none yet.
 */
#include "Units/Object/ObjectType.h"

#include "Base/BankSprite.h"
#include "Base/Config.h"
#include "Base/FloorPolygon.h"
#include "Base/Log.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "World/StuffHolder.h"

#include <cstring>

namespace {

constexpr const char* kSource = "src/Game/ObjectType";
const STypeFileHead kHead = {kSource,
                             "OBJTYP",
                             7,
                             19,
                             "Failed opening object \"%s\"",
                             "Wrong file id in \"%s\"",
                             "Wrong fileversion %d expected %d in \"%s\"",
                             "Corrupt object type \"%s\""};
constexpr const char* kPictureNames[kObjectPictures] = {"Normal", "Fire", "SmallFire", "Halfburned", "Fullburned"};
// The version from which each of flag bytes 2 to 6 is stored.
constexpr int kFlagVersions[5] = {6, 10, 14, 17, 19};

// The packed offset follows in the stream only after a name that is not empty. Reading it after an
// empty name would shift every later field; x and y then keep their old values.
void ReadNamed(Platform::BinaryReader& in, std::string& name, int16_t& x, int16_t& y) {
    in.String(name, kTypeStringMax, false);
    if (!name.empty()) {
        SPoint16 offset = UnpackPoint(in.I32());
        x = offset.x;
        y = offset.y;
    }
}

} // namespace

CObjectType::CObjectType(std::string_view name, std::string_view category) : CBaseType(name) {
    if (Platform::EqualsNoCase(category, kParticleCategory))
        m_pEmitter = std::make_unique<CEmitter>();
    // Init tests m_pEmitter to choose material and terrain, so the emitter has to exist before
    // this call.
    Init();
    m_Category = std::string(category);
}

CObjectType::~CObjectType() { FreeFootprints(*this); }

void CObjectType::Init() {
    FreeFootprints(*this);
    // Slot 0 holds a polygon from here on, because Load dereferences it without a test.
    m_ppFootprints[0] = new CFloorPolygon();
    m_pMaterial = nullptr;
    m_pTerrain = nullptr;
    if (g_pStuffHolder) {
        if (m_pEmitter) {
            m_pMaterial = g_pStuffHolder->FindMaterial("unbrennbar");
            m_pTerrain = g_pStuffHolder->FindTerrain("kein Hindernis");
        }
        // This catches both the types without an emitter and a named lookup that gave null.
        // Without a stuff holder, material and terrain stay null.
        if (!m_pMaterial)
            m_pMaterial = g_pStuffHolder->FirstMaterial();
        if (!m_pTerrain)
            m_pTerrain = g_pStuffHolder->FirstTerrain();
    }
    m_pTerrainAfterFire = m_pTerrain;
}

// A type without terrain counts as not free.
bool CObjectType::HasFreeTerrain() { return m_pTerrain && m_pTerrain->IsFree(); }

bool CObjectType::Load() {
    if (m_pName.empty() || m_Category.empty())
        return false;
    const std::string path = MakeTypeFilePath(g_Config.GamePath, "Objects/" + m_Category, m_pName, "kot");
    const char* p = path.c_str();
    int32_t v = 0;
    auto file = OpenTypeFile(path, kHead, v);
    if (!file)
        return false;
    Platform::BinaryReader& in = *file;
    auto corrupt = [&]() { return ReportCorruptTypeFile(kHead, p); };
    // The note is read only to move the stream past it, and its text is dropped.
    std::string note;
    if (v >= 15)
        in.String(note, kTypeStringMax, false);

    // A particle file holds just a footprint, the emitter settings and, from version 13, a draw
    // layer, so this branch returns before any picture or child is read.
    if (m_pEmitter) {
        if (!ReadFootprint(in, *m_ppFootprints[0]))
            return corrupt();
        MeasureFootprints(*this, false);
        if (!m_pEmitter->LoadSettings(in)) {
            ReportError(kSource, __LINE__, 0, "Corrupt particle settings in \"%s\"", p);
            return false;
        }
        if (v >= 13)
            m_cDrawLayer = in.U8();
        if (in.Failed())
            return corrupt();
        Log(1, "Loaded ObjectType \"%s\" (%i childs)", p, 0);
        return true;
    }

    // The presence bytes stand far ahead of the pictures they describe, so they are kept until
    // ReadPictures needs them.
    bool present[kObjectPictures];
    for (bool& b : present)
        b = in.Bool();
    m_cOpacity = in.U8();
    m_abFlags[0] = in.U8();
    // A version 14 file passes the tests for 6, 10 and 14 and fills flags 1 to 3, while flags 4
    // and 5 keep their 0.
    for (int i = 0; i < 5; ++i)
        if (v >= kFlagVersions[i])
            m_abFlags[i + 1] = in.U8();
    m_cDrawLayer = in.U8();
    m_cSight = in.U8();
    m_cBurntSight = in.U8();
    m_pMaterial = ReadTypeMaterial(in, kSource, __LINE__, p);
    m_pTerrain = ReadTypeTerrain(in, kSource, __LINE__, "Unknown Terrain \"%s\" in \"%s\"", p,
                                 g_pStuffHolder ? g_pStuffHolder->FirstTerrain() : nullptr);
    // The terrain just read goes in as the last argument, where the call above passes the first
    // terrain, so these two calls cannot change places.
    m_pTerrainAfterFire =
        ReadTypeTerrain(in, kSource, __LINE__, "Unknown Terrain(AfterFire) \"%s\" in \"%s\"", p, m_pTerrain);
    ReadNamed(in, m_ExplosionName, m_sExplosionX, m_sExplosionY);
    if (!m_ExplosionName.empty()) {
        m_iExplosionValue1 = in.I32();
        m_iExplosionValue2 = in.I32();
    }
    if (v >= 8) {
        ReadNamed(in, m_WreckName, m_sWreckX, m_sWreckY);
        ReadNamed(in, m_SmutName, m_sSmutX, m_sSmutY);
        ReadNamed(in, m_SmokeName, m_sSmokeX, m_sSmokeY);
    }
    if (!ReadFootprint(in, *m_ppFootprints[0]))
        return corrupt();
    MeasureFootprints(*this, false);
    // Versions 3 to 10 store one group for all children; from version 11 each child record has its
    // own, and before version 3 the group is 0.
    int32_t defaultGroup = 0;
    if (v >= 3 && v <= 10)
        defaultGroup = in.I32();
    if (v >= 12)
        in.I32(); // id counter: the records hold their ids

    int32_t count = 0;
    if (!ReadCount(in, kMaxTypeChildren, count)) {
        ReportError(kSource, __LINE__, 0, "Wrong child count %d in \"%s\"", count, p);
        return false;
    }
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        CObjectChild c;
        // Records older than version 12 carry no id, so they are numbered by position, starting at
        // 1.
        c.m_iId = v >= 12 ? in.I32() : i + 1;
        c.m_iGroup = v >= 11 ? in.I32() : defaultGroup;
        in.String(c.m_Category, kTypeStringMax, false);
        // An empty name is reported but the child is still kept. Testing Ok avoids this message
        // when the string is empty only because the stream failed.
        if (c.m_Category.empty() && in.Ok())
            ReportError(kSource, __LINE__, 0, "Corrupt ChildGroup(%d/%d) in \"%s\"", i, count, p);
        in.String(c.m_Name, kTypeStringMax, false);
        if (c.m_Name.empty() && in.Ok())
            ReportError(kSource, __LINE__, 0, "Corrupt ChildName(%d/%d) in \"%s\"", i, count, p);
        SPoint16 offset = UnpackPoint(in.I32());
        c.m_sX = offset.x;
        c.m_sY = offset.y;
        if (v >= 7) {
            c.m_bLit = in.Bool();
            c.m_iLightMode = in.I32();
        }
        if (v >= 9) {
            int32_t n = 0;
            if (!ReadCount(in, kMaxVisibilityBytes, n)) {
                ReportError(kSource, __LINE__, 0, "Wrong visibility count %d in \"%s\"", n, p);
                return false;
            }
            c.m_Visibility.resize(static_cast<size_t>(n));
            in.Bytes(c.m_Visibility.data(), c.m_Visibility.size());
            // The light block is present only for lit children, so m_bLit must be read before it.
            if (c.m_bLit) {
                c.m_bGlow = in.Bool();
                c.m_bLightFlag = in.Bool();
                c.m_iStoredValue = in.I32();
                c.m_iLightColor = in.U32();
                ReadQuad(in, c.m_StoredQuad);
                ReadQuad(in, c.m_LightQuad);
                // Centre and radius are not in the file; they are worked out from the light quad.
                if (c.m_bLightFlag) {
                    c.m_LightCentre = QuadCentre(c.m_LightQuad);
                    c.m_iLightRadius = QuadRadius(c.m_LightQuad, false);
                }
            }
        }
        // A record cut short by a stream failure is not added. The loop then ends, and the Failed
        // test further down rejects the file.
        if (in.Ok())
            m_Children.push_back(std::move(c));
    }
    m_iChildCount = static_cast<int32_t>(m_Children.size());

    if (v >= 5) {
        // Unlike the file's other strings, an empty flame name still has its zero byte.
        for (auto* list : {&m_SmallFires, &m_BigFires})
            if (!ReadFlameList(in, {true, v >= 16, v >= 18, true}, *list, kSource, p))
                return false;
        m_iSmallFireCount = static_cast<int32_t>(m_SmallFires.size());
        m_iBigFireCount = static_cast<int32_t>(m_BigFires.size());
    }

    if (!ReadPictures(in, v < 4, present, m_apPictures, kPictureNames, kObjectPictures, kSource,
                      "Corrupt GraphicBlock(%s) in \"%s\"", p))
        return false;
    if (in.Failed())
        return corrupt();

    // A child shows on every frame its table does not hide it on.
    const size_t frames = m_apPictures[kPicNormal] ? static_cast<size_t>(m_apPictures[kPicNormal]->GetFrameCount()) : 0;
    // With 5 frames and a table of 3 bytes, two bytes of 1 are added. A longer table is left as it
    // is, and without a Normal picture the frame count is 0, so no table changes.
    for (CObjectChild& c : m_Children)
        if (c.m_Visibility.size() < frames)
            c.m_Visibility.resize(frames, 1);
    Log(1, "Loaded ObjectType \"%s\" (%i childs)", p, m_iChildCount);
    return true;
}
