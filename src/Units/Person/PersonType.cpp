/*
 * Builds a person or animal type from its kpt file. The constructor puts default values in place,
 * and Load then overwrites them in strict file order, with the file's version deciding which
 * blocks are present and how names are stored. Fields that an older file lacks keep their defaults
 * or are copied from the standing footprint. Type number, unit category and the water pass class
 * come from the type's name and not from the file, so they are set last, once the whole file has
 * been read.
 */
#include "Units/Person/PersonType.h"

#include "Base/Config.h"
#include "Base/Log.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "World/TypeHolder.h"

#include <cstring>

namespace {

constexpr const char* kSource = "src/Game/PersonType";
// The opening, reporting and corrupt-file helpers all take their texts from this record, so the
// formats must keep their placeholders in the same order.
const STypeFileHead kHead = {kSource,
                             "MENTYP",
                             7,
                             8,
                             "Failed opening PersonType %s",
                             "Corrupt PersonType FileID %s",
                             "Wrong PersonType version %d expected %d in %s",
                             "Corrupt PersonType %s"};
constexpr int16_t kDefaultDamageDivisor = 3;

struct SPersonNumberRow {
    char name[128];
    int32_t number;
};
// 76 rows, the last one empty; alphabetical but for "FirefighterRope".
constexpr SPersonNumberRow kPersonNumbers[76] = {
    {"Alien", 1},
    {"Animal - CaveBear", 2},
    {"Animal - Chimpanzee", 3},
    {"Animal - Cow", 4},
    {"Animal - Horse", 5},
    {"Animal - Shark", 6},
    {"Animal - Sheep", 7},
    {"Animal - Zombie", 8},
    {"Bird - 01", 9},
    {"Civil - BikiniGirl", 10},
    {"Civil - Child1", 11},
    {"Civil - Docker", 12},
    {"Civil - Drowning01", 13},
    {"Civil - Drowning02", 14},
    {"Civil - Man1", 15},
    {"Civil - Man1WithGun", 16},
    {"Civil - Man2", 17},
    {"Civil - MIB", 18},
    {"Civil - Minister", 19},
    {"Civil - Mother", 20},
    {"Civil - OldMan", 21},
    {"Civil - OldWoman", 22},
    {"Civil - RichMan", 23},
    {"Civil - Sailor", 24},
    {"Civil - Woman1", 25},
    {"Civil - Woman2", 26},
    {"Civil - Woman3", 27},
    {"Civil - Woman4", 28},
    {"Civil - Woman5", 29},
    {"Civil - Worker", 30},
    {"Civil - Worker2", 31},
    {"Doctor", 32},
    {"Firefighter", 33},
    {"Firefighter2", 34},
    {"Firefighter2Axe", 35},
    {"Firefighter2CarryHose", 36},
    {"Firefighter2Ext", 37},
    {"Firefighter2Hose", 38},
    {"Firefighter2Shears", 39},
    {"Firefighter2WithLog", 40},
    {"Firefighter2WithPerson", 41},
    {"Firefighter3", 42},
    {"Firefighter3Axe", 43},
    {"Firefighter3WithPerson", 44},
    {"FirefighterAxe", 45},
    {"FirefighterCarryHose", 46},
    {"FirefighterChainsaw", 47},
    {"FirefighterExt", 48},
    {"FirefighterHose", 49},
    {"FirefighterShears", 50},
    {"FirefightersWithSafetyNet", 51},
    {"FirefighterWithLog", 52},
    {"FirefighterWithPerson", 53},
    {"FirefighterRope", 54},
    {"Mafioso", 55},
    {"MafiosoArrested", 56},
    {"MafiosoWithGun", 57},
    {"Mercenary", 58},
    {"MercenaryArrested", 59},
    {"MercenaryPrison", 60},
    {"MercenaryWithGun", 61},
    {"Paramedic", 62},
    {"ParamedicWithInjured", 63},
    {"Policeman", 64},
    {"PolicemanWithRoadblock", 65},
    {"Prisoner", 66},
    {"Psychologist", 67},
    {"RescueDog", 68},
    {"RescueDogTrainer", 69},
    {"RescueDogTrainerWithDog", 70},
    {"Shooter", 71},
    {"ShooterWithFlashGrenade", 72},
    {"ShooterWithGun", 73},
    {"Sniper", 74},
    {"Tutorial1", 75},
    {"", 0},
};

bool Contains(std::string_view s, const char* part) { return s.find(part) != std::string_view::npos; }

// A square of 24 by 24 around the origin, the corners in order around its edge.
void SetSquare(CFloorPolygon& p) {
    p.Clear();
    p.InsertVertex(0, -12, -12);
    p.InsertVertex(1, -12, 12);
    p.InsertVertex(2, 12, 12);
    p.InsertVertex(3, 12, -12);
}

// Four corners of two 16-bit numbers, 16 bytes in all. A short read is not reported here; Load
// notices it by the reader's state afterwards.
void ReadBox(Platform::BinaryReader& in, CFloorPolygon& p) {
    p.Clear();
    for (int i = 0; i < 4; ++i) {
        // Read in two statements because C++ leaves the evaluation order of function arguments
        // open, which could swap x and y.
        int16_t x = in.I16();
        int16_t y = in.I16();
        p.InsertVertex(i, x, y);
    }
}

} // namespace

CPersonType::CPersonType(std::string_view name) : CMovedObjectType(name) { Init(); }

// The blood types are not freed here, as they were handed out by the type holder.
CPersonType::~CPersonType() {
    FreeAnimations(m_pAnims);
    FreeFootprints(*this);
}

void CPersonType::Init() {
    m_iTypeNumber = 0;
    // The loop below overwrites the footprint pointers, so the old polygons have to go first or a
    // second Init would lose them.
    FreeFootprints(*this);
    for (CFloorPolygon*& footprint : m_ppFootprints)
        footprint = new CFloorPolygon();
    for (int d = 0; d < 16; ++d) {
        // These squares remain in force for files before version 8, which bring no boxes that Load
        // uses.
        SetSquare(m_aSelFrame[d]);
        SetSquare(m_LyingBoxes[d]);
        m_LyingFootprint[d].Clear();
        m_pBloodType[d] = nullptr;
        m_BloodOffset[d] = {0, 0};
    }
    m_iTypeParamA = 100;
    m_fSpeed = 1.0f;
    m_cVoice = 0;
    m_iTypeParamB = 1500;
    m_sSymbol = -1;
    m_cVoiceVariant = 0;
    m_sDamageDivisor = kDefaultDamageDivisor;
    m_ppCanGoInCar.clear();
    m_iCanGoInCarCount = 0;
    m_iValue7 = 0;
    m_iPassClass = 7;
}

int CPersonType::GetTypeNumber(std::string_view typeName) { return FindTypeNumber(kPersonNumbers, typeName); }

// Searches for case-sensitive parts of the name, and the first match wins.
// "PolicemanWithRoadblock" is police and "Firefighter2Axe" is fire, while "RescueDog" matches
// nothing and ends as kUnitOther. A new type whose name contains one of these words joins that
// category by itself.
int CPersonType::GetUnitCategory(std::string_view n) {
    if (Contains(n, "Policeman") || Contains(n, "Sniper") || Contains(n, "Psychologist") || Contains(n, "Shooter"))
        return kUnitPolice;
    if (Contains(n, "Firefighter"))
        return kUnitFire;
    if (Contains(n, "Doctor") || Contains(n, "Paramedic"))
        return kUnitMedical;
    return kUnitOther;
}

void CPersonType::SetTypeNumber() { m_iTypeNumber = GetTypeNumber(m_pName); }
void CPersonType::SetUnitCategory() { m_iUnitCategory = GetUnitCategory(m_pName); }

// A false return does not undo anything: fields read before the failure keep their new values.
bool CPersonType::Load() {
    const std::string path = MakeTypeFilePath(g_Config.GamePath, "Persons", m_pName, "kpt");
    // Borrowed from path, which must therefore live as long as the messages below need it.
    const char* p = path.c_str();
    int32_t v = 0;
    auto file = OpenTypeFile(path, kHead, v);
    if (!file)
        return false;
    Platform::BinaryReader& in = *file;
    auto corrupt = [&]() { return ReportCorruptTypeFile(kHead, p); };
    // Counted strings from version 6 on, fixed fields of 21 bytes before.
    auto readName = [&](std::string& out) {
        if (v >= 6)
            return in.String(out, kPersonNameMax, true);
        return in.FixedString(out, 21);
    };

    m_iTypeParamA = in.I32();
    m_fSpeed = in.F32();
    m_cVoice = in.I8();
    m_cVoiceVariant = in.U8();
    m_iTypeParamB = in.I32();
    // A byte without a use here, read so that the next field starts at the right place.
    in.U8();
    m_sSymbol = in.I16();
    if (v >= 7)
        m_iValue7 = in.I32();
    int32_t count = 0;
    // The limit is checked before the loop, so a damaged count cannot make it run away.
    if (!ReadCount(in, kMaxVehicleNames, count)) {
        ReportError(kSource, __LINE__, 0, "Wrong vehicle count %d in PersonType %s", count, p);
        return false;
    }
    // Names are appended, so the list must be empty at this point, as Init leaves it.
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        std::string car;
        if (readName(car))
            m_ppCanGoInCar.push_back(std::move(car));
    }
    // Taken from the list and not from the file, so that the two agree even when a name could not
    // be read.
    m_iCanGoInCarCount = static_cast<int32_t>(m_ppCanGoInCar.size());
    m_sDamageDivisor = in.I16();
    // Damage is divided by it: 0 would divide by zero, a negative one would heal.
    if (m_sDamageDivisor <= 0)
        m_sDamageDivisor = kDefaultDamageDivisor;
    for (int d = 0; d < 16; ++d) {
        std::string blood;
        // The result is not needed: a failed read shows in the reader's state. An empty name means
        // no puddle for this direction, but its offset is still read below to stay in step with
        // the file.
        readName(blood);
        if (in.Ok() && !blood.empty()) {
            // An unknown puddle does not stop the load. It is reported and the pointer stays null,
            // so users of m_pBloodType must expect null.
            m_pBloodType[d] = g_pTypeHolder ? g_pTypeHolder->LoadObjectType(blood, "Blood", kOnDemand) : nullptr;
            if (!m_pBloodType[d])
                ReportError(kSource, __LINE__, 0, "Unknown Bloodpuddle \"%s\" in %s", blood.c_str(), p);
        }
        m_BloodOffset[d].x = in.I16();
        m_BloodOffset[d].y = in.I16();
    }
    // This footprint has to be read before the lying ones, since files before version 3 take those
    // from it.
    if (in.Failed() || !ReadFootprint(in, *m_ppFootprints[0]))
        return corrupt();
    MeasureFootprints(*this, false);
    for (int d = 0; d < 16; ++d) {
        if (v >= 3) {
            if (!ReadFootprint(in, m_LyingFootprint[d]))
                return corrupt();
        } else {
            // No lying footprints in such files: each direction gets a copy of the first
            // footprint, shifted by nothing.
            m_LyingFootprint[d].AssignTranslated(*m_ppFootprints[0], 0, 0);
        }
    }
    if (v >= 8) {
        // The two boxes alternate for each direction, 32 bytes a time, so 512 bytes for all 16.
        // Two separate loops would mix them up.
        for (int d = 0; d < 16; ++d) {
            ReadBox(in, m_aSelFrame[d]);
            ReadBox(in, m_LyingBoxes[d]);
        }
    } else if (v >= 5) {
        // Versions 5 to 7 hold a block here that is not used, but the animations start behind it.
        in.Skip(272);
    }
    // After a failed read this block is passed over, and the check behind it reports the file as
    // corrupt.
    if (in.Ok()) {
        // Ties each animation name to the member that receives it, so a new animation needs both a
        // row here and a pointer in the class.
        const SNamedAnimation names[] = {
            {"STAY", &m_pStand},      {"GO", &m_pGo},           {"LAY", &m_pLay},           {"SHOOT", &m_pShoot},
            {"TOGUN", &m_pToGun},     {"FROMGUN", &m_pFromGun}, {"FALLDOWN", &m_pFallDown}, {"USE", &m_pUse},
            {"GODOWN", &m_pGoDown},   {"GOUP", &m_pGoUp},       {"CHECK", &m_pCheck},       {"FROMGD", &m_pFromGd},
            {"TOGD", &m_pToGd},       {"ATTACK", &m_pAttack},   {"REDIRECT", &m_pRedirect}, {"TOLOG", &m_pToLog},
            {"FROMLOG", &m_pFromLog}, {"BLOCK", &m_pBlock},     {"JUMP", &m_pJump},
        };
        if (!ReadAnimations(in, v < 4, kSource, p, names, std::size(names), m_pAnims))
            return false;
        m_iAnimCount = static_cast<int32_t>(m_pAnims.size());
    }
    // Catches what the steps above let pass, such as a file that ends within the boxes.
    if (in.Failed())
        return corrupt();

    SetTypeNumber();
    SetUnitCategory();
    CalcFootprintBoxes();
    m_iStep = 15;
    // Persons that move in the water.
    if (Contains(m_pName, "Civil - Drowning") || Contains(m_pName, "Animal - Shark"))
        m_iPassClass = 4;
    Log(1, "Loaded PersonType %s", p);
    return true;
}
