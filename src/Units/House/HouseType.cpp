/*
 * Reads a house type file into a CHouseType, block by block in file order. Each later block is
 * read only from the format version that brought it in, and older files keep the defaults set by
 * Init and the member initialisers. Names in the file are turned into materials, terrains and
 * object types through the global holders. A bad count or a failed read ends the load, while a
 * child or flame whose type is not found is reported and kept. Construction only sets defaults, so
 * Load has to be called before the type has any doors, children or pictures.
 */
#include "Units/House/HouseType.h"

#include "Base/BankSprite.h"
#include "Base/Config.h"
#include "Base/FloorPolygon.h"
#include "Base/Log.h"
#include "Platform/Stream.h"
#include "World/StuffHolder.h"
#include "World/TypeHolder.h"

#include <cstring>

namespace {

constexpr const char* kSource = "src/Game/HouseType";
const STypeFileHead kHead = {kSource,
                             "HOUSETYP",
                             9,
                             12,
                             "Can't open Housetype \"%s\"",
                             "Wrong Housetype fileid in \"%s\"",
                             "Wrong Housetype version %d expected %d in \"%s\"",
                             "Corrupt Housetype \"%s\""};
// Must keep the order of EHousePicture, since names, presence flags and picture slots are handed
// to ReadPictures together.
constexpr const char* kPictureNames[kHousePictures] = {"OutStandard",   "OutHalfburned1", "OutHalfburned2",
                                                       "OutFullburned", "InStandard",     "InHalfburned1",
                                                       "InHalfburned2", "InFullburned"};
// The flame lists in the order the file holds them.
constexpr EHouseFlames kFileFlameOrder[kHouseFlameLists] = {kFlamesOut1, kFlamesOut23, kFlamesIn1, kFlamesIn23};

// Reads one child in the layout of version v. The caller passes the counter of the child's side,
// so outdoor and indoor ids are numbered apart.
void ReadChild(Platform::BinaryReader& in, int v, CHouseChild& c, int32_t& idCounter) {
    in.String(c.m_Category, kTypeStringMax, false);
    in.String(c.m_Name, kTypeStringMax, false);
    SPoint16 offset = UnpackPoint(in.I32());
    c.m_sX = offset.x;
    c.m_sY = offset.y;
    if (v >= 7) {
        bool lit = in.Bool();
        // A version 7 file holds this byte too. It is read to keep the stream in step, but the
        // child stays unlit.
        c.m_bLit = v >= 8 && lit;
        c.m_iLightMode = in.I32();
    }
    if (v >= 8) {
        c.m_bLightFlag = in.Bool();
        if (c.m_bLightFlag) {
            c.m_iLightColor = in.U32();
            ReadQuad(in, c.m_LightQuad);
            // The centre and radius are not in the file; they follow from the quad, so they must
            // be worked out again if it changes.
            c.m_LightCentre = QuadCentre(c.m_LightQuad);
            c.m_iLightRadius = QuadRadius(c.m_LightQuad, false);
        }
    }
    // Files before version 9 hold no ids, so children are numbered as they are read: from a
    // counter of 0 the first gets 1, the second 2.
    c.m_iId = v >= 9 ? in.I32() : ++idCounter;
}

} // namespace

CHouseType::CHouseType(std::string_view name) : CBaseType(name) { Init(); }

CHouseType::~CHouseType() { FreeFootprints(*this); }

void CHouseType::Init() {
    // The footprints are owned through plain pointers, so the old ones are freed before the first
    // slot is given a new polygon. Load reads into that polygon and relies on it being there.
    FreeFootprints(*this);
    m_ppFootprints[0] = new CFloorPolygon();
    // These defaults stay in force for files before version 4, which name neither material nor
    // terrain. Without a stuff holder they are null.
    m_pMaterial = g_pStuffHolder ? g_pStuffHolder->FirstMaterial() : nullptr;
    m_pTerrain = g_pStuffHolder ? g_pStuffHolder->FirstTerrain() : nullptr;
    m_pTerrainAfterFire = nullptr;
}

bool CHouseType::HasFreeTerrain() { return m_pTerrain && m_pTerrain->IsFree(); }

// Doors and children are appended, so this expects a type that has not been loaded yet. After a
// false return the blocks read so far remain in the type.
bool CHouseType::Load() {
    const std::string path = MakeTypeFilePath(g_Config.GamePath, "Houses", m_pName, "kht");
    const char* p = path.c_str();
    int32_t v = 0;
    auto file = OpenTypeFile(path, kHead, v);
    if (!file)
        return false;
    Platform::BinaryReader& in = *file;
    auto corrupt = [&]() { return ReportCorruptTypeFile(kHead, p); };
    // The presence flags open the file but the pictures close it, so they are kept until
    // ReadPictures.
    bool present[kHousePictures];
    for (bool& b : present)
        b = in.Bool();
    if (v >= 9) {
        m_iOutdoorIdCounter = in.I32();
        m_iIndoorIdCounter = in.I32();
    }
    if (v >= 4) {
        m_pMaterial = ReadTypeMaterial(in, kSource, __LINE__, p);
        m_pTerrain = ReadTypeTerrain(in, kSource, __LINE__, "Unknown Terrain \"%s\" in \"%s\"", p,
                                     g_pStuffHolder ? g_pStuffHolder->FirstTerrain() : nullptr);
        // Takes m_pTerrain as its last argument, so the normal terrain has to be read first.
        m_pTerrainAfterFire =
            ReadTypeTerrain(in, kSource, __LINE__, "Unknown Terrain(afterFire) \"%s\" in \"%s\"", p, m_pTerrain);
    }
    if (!ReadFootprint(in, *m_ppFootprints[0]))
        return corrupt();
    MeasureFootprints(*this, false);

    int32_t doors = 0;
    if (!ReadCount(in, kMaxHouseDoors, doors)) {
        ReportError(kSource, __LINE__, 0, "Wrong door count %d in Housetype \"%s\"", doors, p);
        return false;
    }
    for (int32_t i = 0; i < doors; ++i) {
        m_pDoors.push_back(std::make_unique<CFloorPolygon>());
        if (!ReadFootprint(in, *m_pDoors.back()))
            return corrupt();
    }
    m_iDoorCount = doors;
    m_DoorData.assign(static_cast<size_t>(doors), CHouseDoor{});
    SPoint16 entrance = UnpackPoint(in.I32());
    m_sEntranceX = entrance.x;
    m_sEntranceY = entrance.y;
    m_iEntranceDir = in.I32();
    for (CHouseDoor& d : m_DoorData) {
        d.m_Approach = UnpackPoint(in.I32());
        d.m_iApproachDir = in.I32();
        // Before version 11 the file has no such value, and the door keeps its default of 20.
        if (v >= 11)
            d.m_iValue = in.I32();
    }
    // A second loop is needed because the file holds the approaches of all doors first and the
    // points of all doors after them.
    for (CHouseDoor& d : m_DoorData) {
        d.m_Point = UnpackPoint(in.I32());
        d.m_iDir = in.I32();
    }

    if (v >= 5) {
        struct Side {
            std::vector<CHouseChild>& children;
            int32_t& counter;
            int32_t& idCounter;
            const char* message;
        };
        // The file holds the outdoor children first. Each side binds its own list, count and id
        // counter by reference, so one loop fills both.
        Side sides[] = {
            {m_OutdoorChildren, m_iOutdoorChildCount, m_iOutdoorIdCounter,
             "Corrupt OutdoorChild(%d) in Housetype \"%s\""},
            {m_IndoorChildren, m_iIndoorChildCount, m_iIndoorIdCounter, "Corrupt IndoorChild(%d) in Housetype \"%s\""},
        };
        for (Side& side : sides) {
            int32_t count = 0;
            if (!ReadCount(in, kMaxTypeChildren, count)) {
                ReportError(kSource, __LINE__, 0, "Wrong child count %d in Housetype \"%s\"", count, p);
                return false;
            }
            for (int32_t i = 0; i < count && in.Ok(); ++i) {
                CHouseChild c;
                ReadChild(in, v, c, side.idCounter);
                if (in.Failed())
                    break;
                if (!c.m_Name.empty() && g_pTypeHolder)
                    c.m_pType = g_pTypeHolder->LoadObjectType(c.m_Name, c.m_Category, kOnDemand);
                // A child without a type is still added. Savegames match children to these records
                // by position, so dropping one would shift all that follow.
                if (!c.m_pType)
                    ReportError(kSource, __LINE__, 0, side.message, i, p);
                side.children.push_back(std::move(c));
            }
            side.counter = static_cast<int32_t>(side.children.size());
        }
    }

    if (v >= 6) {
        for (EHouseFlames list : kFileFlameOrder) {
            if (!ReadFlameList(in, {false, v >= 10, v >= 12, false}, m_aFlames[list], kSource, p))
                return false;
            for (CHouseFlame& f : m_aFlames[list]) {
                if (!f.m_Name.empty() && g_pTypeHolder)
                    f.m_pType = g_pTypeHolder->LoadObjectType(f.m_Name, "Flames", kOnDemand);
                if (!f.m_pType)
                    ReportError(kSource, __LINE__, 0, "Corrupt Flame \"%s\" in Housetype \"%s\"", f.m_Name.c_str(), p);
                // An index of -1 means no stain. A single stained flame sets the flag for its
                // list, and CHouse::Offers then accepts the half-burnt state without a picture.
                if (f.m_iSootIndex != -1)
                    m_abSoot[list] = true;
            }
            m_aiFlameCount[list] = static_cast<int32_t>(m_aFlames[list].size());
        }
    }

    if (!ReadPictures(in, v < 4, present, m_apPictures, kPictureNames, kHousePictures, kSource,
                      "Corrupt GraphicBlock(%s) in Housetype \"%s\"", p))
        return false;
    // Many reads above go unchecked one by one; a failure in any of them is caught here, before
    // the type is reported as loaded.
    if (in.Failed())
        return corrupt();
    Log(1, "Loaded Housetype \"%s\"", p);
    return true;
}
