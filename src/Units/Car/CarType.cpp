/*
 * Reads a vehicle type's binary description into a CCarType and holds the name tables for type
 * numbers and sirens. The constructor calls Init, which creates the footprints and sets defaults;
 * Load then replaces them in file order, with branches for what each file version holds. Most
 * reads are not checked one by one: a failure is caught by the test near the end of Load. Load can
 * return false with some fields already replaced, so a type that failed to load must not be used.
 */
#include "Units/Car/CarType.h"

#include "Base/BankSprite.h"
#include "Base/Config.h"
#include "Base/FloorPolygon.h"
#include "Base/Log.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Units/Object/ObjectType.h"
#include "World/StuffHolder.h"
#include "World/TypeHolder.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kSource = "src/Game/CarType";
const STypeFileHead kHead = {kSource,
                             "CARTYP",
                             7,
                             11,
                             "Failed opening cartype \"%s\"",
                             "Wrong file cartype file id in \"%s\"",
                             "Wrong cartype fileversion %d expected %d in \"%s\"",
                             "Corrupt cartype file \"%s\""};
// Either coordinate of an exit point with this value marks the point as absent.
constexpr int16_t kNoExitPoint = -1111;

struct STypeNumberRow {
    char name[64];
    int32_t number;
};
// 35 rows, the last one empty.
constexpr STypeNumberRow kTypeNumbers[35] = {
    {"F101", 1},
    {"F102", 2},
    {"F104", 3},
    {"F105", 4},
    {"F106", 5},
    {"F107", 6},
    {"F108", 7},
    {"F109", 8},
    {"F110", 9},
    {"F110Covered", 10},
    {"F110WithObj", 11},
    {"F111", 12},
    {"F112", 13},
    {"F113", 14},
    {"F114", 15},
    {"F115", 16},
    {"F116", 17},
    {"F117", 18},
    {"F118", 19},
    {"F119", 20},
    {"F120", 21},
    {"F120Light", 22},
    {"F201", 23},
    {"F202", 24},
    {"F203", 25},
    {"F203WithInjured", 26},
    {"F204", 27},
    {"F205", 28},
    {"F301", 29},
    {"F302", 30},
    {"F303", 31},
    {"F304", 32},
    {"F305", 33},
    {"F307", 34},
    {"", 0},
};

struct SSirenRow {
    const char* name;
    int number; // the siren's entry in the sound table
};
constexpr int kFireSiren = 39;
constexpr int kAmbulanceSiren = 40;
constexpr int kPoliceSiren = 38;
// Names without a row, such as F203 and F110, have no siren, and GetSirenSound gives -1 for them.
constexpr SSirenRow kSirens[22] = {
    {"F101", kFireSiren},      {"F102", kFireSiren},      {"F104", kFireSiren},      {"F105", kFireSiren},
    {"F106", kFireSiren},      {"F107", kFireSiren},      {"F108", kFireSiren},      {"F109", kFireSiren},
    {"F112", kFireSiren},      {"F113", kFireSiren},      {"F117", kFireSiren},      {"F118", kFireSiren},
    {"F119", kFireSiren},      {"F120", kFireSiren},      {"F120Light", kFireSiren}, {"F201", kAmbulanceSiren},
    {"F202", kAmbulanceSiren}, {"F204", kAmbulanceSiren}, {"F301", kPoliceSiren},    {"F302", kPoliceSiren},
    {"F303", kPoliceSiren},    {"F305", kPoliceSiren},
};

// Refers to the object type of a name in a category; an empty name is none.
bool LoadReferredType(const std::string& name, const char* category, CObjectType*& type) {
    // Cleared first, so that an empty name or a failed load leaves null and not an earlier type. A
    // name that is not empty fails when there is no type holder.
    type = nullptr;
    if (name.empty())
        return true;
    if (g_pTypeHolder)
        type = g_pTypeHolder->LoadObjectType(name, category, kOnDemand);
    return type != nullptr;
}

} // namespace

// The constructor and destructor are defined here because the header only declares CBankSprite,
// and the unique_ptr needs the complete class to delete it.
CCarCannon::CCarCannon() = default;
CCarCannon::~CCarCannon() = default;

CCarType::CCarType(std::string_view name) : CMovedObjectType(name) {
    m_bCarType = true;
    Init();
}

// The type owns its animations and footprints through raw pointers, so they are released by hand;
// the cannon goes with its unique_ptr.
CCarType::~CCarType() {
    FreeAnimations(m_pAnims);
    FreeFootprints(*this);
}

// Frees the old footprints before making new ones, so a repeated call does not leak them. Load
// reads into these polygons and needs them to exist.
void CCarType::Init() {
    FreeFootprints(*this);
    for (CFloorPolygon*& footprint : m_ppFootprints)
        footprint = new CFloorPolygon();
    // The default selection frame is a square of 100 by 100 around the origin. It stays in use for
    // files below version 10, where Load reads no frames.
    for (CFloorPolygon& frame : m_aSelFrame) {
        frame.Clear();
        frame.InsertVertex(0, 50, -50);
        frame.InsertVertex(1, 50, 50);
        frame.InsertVertex(2, -50, 50);
        frame.InsertVertex(3, -50, -50);
    }
    m_fSpeed = 100.0f;
    m_iTypeParamA = 100;
    m_iTypeParamB = 1500;
    m_fOverviewSpeed = 0.02f;
    m_iPriority = 2;
}

int CCarType::GetTypeNumber(std::string_view typeName) { return FindTypeNumber(kTypeNumbers, typeName); }

int CCarType::GetSirenSound(std::string_view typeName) {
    int sound = FindTypeNumber(kSirens, typeName);
    // A result of 0 means that no row matched; callers get -1 instead.
    return sound ? sound : -1;
}

void CCarType::SetTypeNumber() { m_iTypeNumber = GetTypeNumber(m_pName); }

bool CCarType::Load() {
    const std::string path = MakeTypeFilePath(g_Config.GamePath, "Cars", m_pName, "kct");
    const char* p = path.c_str();
    int32_t v = 0;
    auto file = OpenTypeFile(path, kHead, v);
    if (!file)
        return false;
    Platform::BinaryReader& in = *file;
    auto corrupt = [&]() { return ReportCorruptTypeFile(kHead, p); };
    // A string that no type keeps; only a positive length has bytes.
    auto skipString = [&]() {
        // A positive length n is followed by n + 1 bytes: length 5 skips 6. A length of zero or
        // less has nothing after it. A length above the limit fails the stream rather than
        // skipping far ahead.
        int32_t n = in.I32();
        if (n > kTypeStringMax)
            in.Fail();
        else if (n > 0)
            in.Skip(static_cast<uint64_t>(n) + 1);
        return n > 0;
    };
    if (v >= 11)
        skipString(); // a note of the editor
    for (CFloorPolygon* footprint : m_ppFootprints)
        if (!ReadFootprint(in, *footprint))
            return corrupt();
    // Measures the polygons just read, so it has to come after the loop that fills them.
    MeasureFootprints(*this, true);

    if (v >= 10) {
        for (CFloorPolygon& frame : m_aSelFrame) {
            frame.Clear();
            for (int i = 0; i < 4; ++i) {
                int16_t x = in.I16();
                int16_t y = in.I16();
                frame.InsertVertex(i, x, y);
            }
        }
    } else if (v >= 6) {
        // These versions hold 16 bytes here that are not used; passing over them keeps the
        // following fields in step.
        in.Skip(16);
    }
    m_iTypeParamA = in.I32();
    m_fSpeed = in.F32();
    if (v >= 9) {
        m_fOverviewSpeed = in.F32();
    } else {
        // Older files store a divisor; 0 would make the symbol jump to the end at once.
        int32_t n = in.I32();
        // A divisor of 50 gives 0.02 and -25 gives 0.04, as the sign is dropped. With 0 the
        // default from Init stays.
        if (n != 0)
            m_fOverviewSpeed = static_cast<float>(1.0 / std::fabs(static_cast<double>(n)));
    }
    m_cVoice = in.I8();
    m_iTypeParamB = in.I32();
    // This byte is read and dropped only to reach the crew count behind it.
    in.U8();
    m_iCrew = in.I32();
    // The range is tested only on a good stream, so that a file cut short is reported as corrupt
    // and not as a wrong count. 32 is still accepted, 33 is not.
    if (in.Ok() && (m_iCrew < 0 || m_iCrew > kMaxCarCrew)) {
        ReportError(kSource, __LINE__, 0, "Wrong crew count %d in cartype \"%s\"", m_iCrew, p);
        return false;
    }
    m_sSymbol = in.I16();

    std::string name;
    // A named object type of a category, then its offset when the name is not empty.
    auto referred = [&](const char* category, const char* message, CObjectType*& type, int16_t& x, int16_t& y) {
        // The name is kept outside the lambda because the caller looks at it afterwards to know
        // whether more fields follow.
        in.String(name, kTypeStringMax, false);
        if (in.Ok() && !LoadReferredType(name, category, type)) {
            ReportError(kSource, __LINE__, 0, message, name.c_str(), p);
            return false;
        }
        if (!name.empty()) {
            x = in.I16();
            y = in.I16();
        }
        return true;
    };
    if (!referred("Explosions", "Unknown Explosion \"%s\" in cartype \"%s\"", m_pExplosionType, m_sExplosionX,
                  m_sExplosionY))
        return false;
    // The delay is in the file only when an explosion was named, so reading it without this test
    // would shift everything after it.
    if (!name.empty())
        m_iExplosionDelay = in.I32();
    if (v >= 7) {
        if (v >= 11) {
            // Only the name and offsets are stored; Load does not look up m_pWreckType.
            in.String(m_pWreckName, kTypeStringMax, false);
            if (!m_pWreckName.empty())
                for (SPoint16& o : m_WreckOffset) {
                    o.x = in.I16();
                    o.y = in.I16();
                }
        } else {
            // An old wreck field that no type uses.
            if (skipString())
                in.I32();
        }
        // The order of the two calls is the order in the file, smut before smoke.
        if (!referred("Smut", "Unknown Smut \"%s\" in cartype \"%s\"", m_pSmutType, m_sSmutX, m_sSmutY) ||
            !referred("Particle FX", "Unknown Smoke \"%s\" in cartype \"%s\"", m_pSmokeType, m_sSmokeX, m_sSmokeY))
            return false;
    }
    // The string is read to move past it; its content is not used, and the material is "Car" for
    // all types. If there is no stuff holder the material stays null, and CCar::ApplyDamage then
    // does nothing.
    in.String(name, kTypeStringMax, false);
    m_pMaterial = g_pStuffHolder ? g_pStuffHolder->FindMaterial("Car") : nullptr;
    m_iPassClass = in.I32();
    if (in.Ok() && (m_iPassClass < 0 || m_iPassClass >= kPassClasses)) {
        ReportError(kSource, __LINE__, 0, "Wrong passage class %d in cartype \"%s\"", m_iPassClass, p);
        return false;
    }
    m_iPriority = in.I32();

    // Each set starts as present and the loop below can only clear the flag. One marked point in
    // any of the 16 directions therefore drops the whole set.
    for (CCarExitSet& set : m_ExitSets)
        set.bPresent = true;
    // The file goes direction by direction with the four sets inside each, 64 points in all.
    // Swapping the loops would mix up the sets.
    for (int d = 0; d < 16; ++d)
        for (CCarExitSet& set : m_ExitSets) {
            SPoint16& pt = set.Points[d];
            pt.x = in.I16();
            pt.y = in.I16();
            if (pt.x == kNoExitPoint || pt.y == kNoExitPoint)
                set.bPresent = false;
        }
    // Older files leave the mode at 0. The value is not checked here; GetDoorSide refuses modes
    // outside 0 to 3.
    if (v >= 4)
        for (CCarExitSet& set : m_ExitSets)
            set.iMode = in.I32();

    m_bCannon = in.Bool();
    // A failed stream must not create a cannon from a meaningless flag.
    if (m_bCannon && in.Ok()) {
        m_pCannon = std::make_unique<CCarCannon>();
        m_pCannon->pGraphic = ReadGraphic(in, v < 4);
        if (!m_pCannon->pGraphic) {
            ReportError(kSource, __LINE__, 0, "Corrupt Cannongraphic in CarType %s", p);
            return false;
        }
        for (SPoint16& pt : m_pCannon->Mount) {
            pt.x = in.I16();
            pt.y = in.I16();
        }
        for (SPoint16& pt : m_pCannon->Nozzle) {
            pt.x = in.I16();
            pt.y = in.I16();
        }
        m_pCannon->sWaterPower = in.I16();
        m_pCannon->sNozzleHeight = in.I16();
        m_pCannon->sRange = in.I16();
    }

    if (v >= 8) {
        int32_t count = 0;
        if (!ReadCount(in, kMaxCarLights, count)) {
            ReportError(kSource, __LINE__, 0, "Wrong light count %d in cartype \"%s\"", count, p);
            return false;
        }
        // Stops at the first failed read, so a short file adds no more lights than the one being
        // read.
        for (int32_t i = 0; i < count && in.Ok(); ++i) {
            CCarTypeLight light;
            for (int d = 0; d < 16; ++d) {
                light.bFront[d] = in.Bool();
                light.Pos[d].x = in.I32();
                light.Pos[d].y = in.I32();
                ReadQuad(in, light.Quad[d]);
                // Centre and radius are not in the file; they are worked out from the quad and
                // must follow any change to it.
                light.Centre[d] = QuadCentre(light.Quad[d]);
                light.Radius[d] = QuadRadius(light.Quad[d], true);
            }
            light.iBlinkRate = in.I32();
            light.iPhase = in.I32();
            light.bNightOnly = in.Bool();
            light.iColor = in.I32();
            light.iGroundColor = in.I32();
            light.bGroundLight = in.Bool();
            light.bEnabled = true;
            m_pLights.push_back(light);
        }
        m_iLightCount = static_cast<int32_t>(m_pLights.size());
    }

    if (in.Ok()) {
        // Ties the animation names in the file to the members that the car code uses, such as
        // LANDED for IsLandedOrOpen.
        const SNamedAnimation names[] = {
            {"STAY", &m_pStand},  {"GO", &m_pGo},         {"OPENING", &m_pOpening}, {"OPEN", &m_pOpen},
            {"HOPEN", &m_pHOpen}, {"LANDED", &m_pLanded}, {"UP", &m_pUp},           {"DOWN", &m_pDown},
            {"SHOOT", &m_pShoot}, {"USE", &m_pUse},
        };
        if (!ReadAnimations(in, v < 4, kSource, p, names, std::size(names), m_pAnims))
            return false;
        m_iAnimCount = static_cast<int32_t>(m_pAnims.size());
    }
    // The one check for all the reads above that were not tested on their own.
    if (in.Failed())
        return corrupt();

    SetTypeNumber();
    CalcFootprintBoxes();
    // Slower types get a larger step: speed 2.5 gives 24, 3.0 gives 20, 6.0 gives 12, and 7.0 or
    // more gives 8.
    m_iStep = m_fSpeed < 3.0f ? 24 : m_fSpeed < 4.0f ? 20 : m_fSpeed < 5.0f ? 16 : m_fSpeed < 7.0f ? 12 : 8;
    Log(1, "Loaded CarType \"%s\"", m_pName.c_str());
    return true;
}
