// The level file: the full load, the static parts under a savegame, and the reload
// over a running mission that keeps its cars and persons.
#include "Base/Config.h"
#include "Base/ConsoleOut.h"
#include "Base/Log.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/HaloHold.h"
#include "Units/House/House.h"
#include "Units/LiquidArea.h"
#include "Units/Object/Object.h"
#include "Units/Person/Gangster.h"
#include "Units/Person/Person.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/GazerTarget.h"
#include "World/GlobalEdge.h"
#include "World/Path.h"
#include "World/Spot.h"
#include "World/TileManager.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr const char* kSource = "src/Game/Environment";
// The version is 100 plus the two digits at the end of the magic, so "KV2LEVEL V1.08" is version
// 108. The version tests in Read and Settings are on this scale.
constexpr int kFirstVersion = 102;
constexpr int kLastVersion = 115;
constexpr int32_t kStringMax = 4096;

// The values index kLines, so the two keep the same order. kStatics drops houses, objects,
// persons, cars, gazer targets and scenery objects; kReload drops only persons and cars.
enum class EMode { kFull, kStatics, kReload };

struct SMessageLines {
    int open;
    int version;
};
constexpr SMessageLines kLines[] = {{2279, 1700}, {2831, 2376}, {3458, 2908}};

template <class T> void DeleteList(std::vector<T*>& list) {
    for (T* record : list)
        delete record;
    list.clear();
}

// The version of a 15-byte magic, or 0 when it is none of the fourteen.
int MagicVersion(const char (&magic)[15]) {
    for (int v = kFirstVersion; v <= kLastVersion; ++v) {
        char want[15];
        // Fourteen characters and the closing zero fill the 15 bytes, and the comparison takes in
        // that zero, so the file must hold it too.
        std::snprintf(want, sizeof want, "KV2LEVEL V1.%02d", v - 100);
        if (std::memcmp(magic, want, 15) == 0)
            return v;
    }
    return 0;
}

bool IsSpecialCar(const CCar& car, const char* name) {
    const CBaseType* type = car.m_pType;
    return type && Platform::EqualsNoCase(type->m_pName, name);
}

// Reads what follows the head, in file order, from a stream shared with the caller. Below version
// 114 no section length is there to put a wrong position right, so a dropped section still has to
// be read record by record. Once the stream has failed, the record loops stop and the failure
// travels up as false. World, stream and path are held by reference and must outlive the reader.
class CLevelReader {
public:
    CLevelReader(CEnvironment& world, Platform::BinaryReader& in, int version, EMode mode, int32_t stage,
                 const std::string& path)
        : m_World(world), m_In(in), m_iVersion(version), m_Mode(mode), m_iStage(stage), m_Path(path) {}

    bool Read(int32_t columns, int32_t rows);
    // Whether a failure was already reported.
    bool Reported() const { return m_bReported; }

private:
    // length stays -1 below version 114, which End takes as unknown. start is the position just
    // after the section head, from which the length counts.
    struct SSection {
        int32_t count = 0;
        int64_t length = -1;
        uint64_t start = 0;
    };

    // The statics load reports no progress, so its step count stays at 0. A scratch reader runs in
    // that mode as well, so dropped records add no steps.
    void Step() {
        if (m_Mode == EMode::kStatics)
            return;
        ++m_World.m_iProgressSteps;
        if (g_EnvironmentHooks.stepProgress)
            g_EnvironmentHooks.stepProgress();
    }
    // A count or length that cannot be: the read ends there.
    bool Damaged(const char*) {
        // Failing the stream stops the record loops too, and the false result lets a caller return
        // this call directly. m_bReported stays as it was, so ReadSections still writes its
        // general message.
        m_In.Fail();
        return false;
    }
    // The section head: the count and (from version 114) the byte length.
    bool Begin(SSection& s, const char* what, int32_t capacity = INT32_MAX) {
        s.count = m_In.I32();
        if (m_iVersion >= 114)
            s.length = m_In.I32();
        s.start = m_In.Position();
        if (m_In.Failed())
            return false;
        // A negative length is refused here, before Drop and End cast it to unsigned, where -1
        // would become a huge skip.
        if (s.count < 0 || (m_iVersion >= 114 && s.length < 0))
            return Damaged(what);
        if (s.count > capacity) {
            ReportError(kSource, 0, 0, "Too many %s in \"%s\": %d, at most %d", what, m_Path.c_str(), s.count,
                        capacity);
            m_bReported = true;
            m_In.Fail();
            return false;
        }
        return true;
    }
    // Past the section's records even when a record read less than its length said.
    bool End(const SSection& s) {
        if (m_In.Ok() && s.length >= 0) {
            // With start 1000, length 200 and the position at 1150, the last 50 bytes are skipped.
            // A position already at or past the end is left alone, and without a length the
            // records themselves must have ended in the right place.
            const uint64_t end = s.start + static_cast<uint64_t>(s.length);
            if (m_In.Position() < end)
                m_In.Skip(end - m_In.Position());
        }
        return m_In.Ok();
    }
    // A section whose records this reading drops: skipped by its length (version 114
    // on) or read into a scratch world and deleted.
    bool Drop(void (CLevelReader::*read)(const SSection&), const char* what) {
        if (m_iVersion >= 114) {
            SSection s;
            if (!Begin(s, what))
                return false;
            return m_In.Skip(static_cast<uint64_t>(s.length));
        }
        CEnvironment& scratchWorld = m_World.DropWorld();
        // The scratch world stands in as the current and the game world, so that no
        // dropped record links itself to a house of a real world.
        CEnvironment* current = GetCurrentWorld();
        CEnvironment* game = GetGameWorld();
        SetCurrentWorld(&scratchWorld);
        SetGameWorld(&scratchWorld);
        CLevelReader scratch(scratchWorld, m_In, m_iVersion, EMode::kStatics, -1, m_Path);
        SSection s;
        bool ok = scratch.Begin(s, what, scratchWorld.GetTable(KindOf(read))->GetCapacity());
        if (ok) {
            (scratch.*read)(s);
            ok = scratch.End(s);
        }
        // Runs after a failed read as well, and while the scratch world is still the current one,
        // so its records are deleted under the same world they were loaded under. The real worlds
        // come back only afterwards.
        scratchWorld.Clear(true);
        SetCurrentWorld(current);
        SetGameWorld(game);
        // The flag is carried over so that a count too large for the scratch table is not reported
        // a second time by ReadSections.
        m_bReported = m_bReported || scratch.m_bReported;
        return ok;
    }
    // Finds the table by the section method. Anything not named here is taken for scenery objects,
    // so a new section method for Drop or Kept needs its own test.
    static int32_t KindOf(void (CLevelReader::*read)(const SSection&)) {
        if (read == &CLevelReader::Houses)
            return kKindHouse;
        if (read == &CLevelReader::Objects)
            return kKindObject;
        if (read == &CLevelReader::Persons)
            return kKindPerson;
        if (read == &CLevelReader::Cars)
            return kKindCar;
        return kKindVObject;
    }
    bool Kept(void (CLevelReader::*read)(const SSection&), const char* what) {
        SSection s;
        if (!Begin(s, what, m_World.GetTable(KindOf(read))->GetCapacity()))
            return false;
        (this->*read)(s);
        return End(s);
    }
    // A list of plain records: those that load are appended.
    template <class T, class Load> bool List(std::vector<T*>& list, const char* what, Load load) {
        SSection s;
        if (!Begin(s, what))
            return false;
        for (int32_t i = 0; i < s.count && m_In.Ok(); ++i) {
            // The unique_ptr owns the record until load accepts it. A refused record is freed at
            // the end of the turn, and the loop goes on while the stream is good.
            auto record = std::make_unique<T>();
            if (load(*record))
                list.push_back(record.release());
        }
        return End(s);
    }

    // A table record: entered in the next slot, deleted again when it fails.
    template <class T, class Load, class Done>
    void Records(const SSection& s, int32_t kind, std::function<T*()> make, Load load, Done done) {
        // The object takes its slot before it loads, because load is given the index. done runs
        // only after a successful load, so a refused record is not registered by it and only the
        // slot has to be given back.
        CObjectTable<CBaseObject>& table = *m_World.GetTable(kind);
        for (int32_t i = 0; i < s.count && m_In.Ok(); ++i) {
            T* object = make();
            if (!object)
                continue;
            const int32_t index = m_World.InsertIntoTable(kind, object);
            // Without a slot the record is not read, and its bytes would be taken for the next
            // one, so the whole reading fails.
            if (index < 0) {
                delete object;
                m_In.Fail();
                return;
            }
            if (load(*object, index)) {
                done(*object);
            } else {
                // Taken out of the table first, so that the slot does not point at a deleted
                // object.
                table.Remove(index);
                delete object;
            }
        }
    }
    void Houses(const SSection& s) {
        Records<CHouse>(
            s, kKindHouse, [] { return new CHouse; }, [&](CHouse& h, int32_t) { return h.LoadInstance(m_In); },
            [&](CHouse& h) { m_World.RegisterObject(h.m_ppHandle); });
    }
    void Objects(const SSection& s) {
        Records<CObject>(
            s, kKindObject, [] { return new CObject(0); },
            [&](CObject& o, int32_t index) {
                o.m_iTableIndex = index;
                return o.LoadInstance(m_In);
            },
            [&](CObject& o) { m_World.RegisterObject(o.m_ppHandle); });
    }
    void Persons(const SSection& s) {
        for (int32_t i = 0; i < s.count && m_In.Ok(); ++i) {
            // From version 107 on the kind stands before each person; older levels get 0 and so a
            // plain CPerson. As it is read ahead of the record, each person goes through Records
            // as a section of one.
            const int32_t kind = m_iVersion >= 107 ? m_In.I32() : 0;
            if (m_In.Failed())
                return;
            SSection one;
            one.count = 1;
            Records<CPerson>(
                one, kKindPerson, [kind]() -> CPerson* { return kind == 4 ? new CGangster(0) : new CPerson(0); },
                [&](CPerson& p, int32_t index) {
                    p.m_iTableIndex = index;
                    return p.LoadInstance(m_In, m_iStage);
                },
                [&](CPerson& p) {
                    p.SetupSkills();
                    m_World.RegisterObject(p.m_ppHandle);
                });
        }
    }
    void Cars(const SSection& s) {
        // Made only when there are cars to load, and held until the function returns, so that it
        // spans all of them.
        std::optional<CHaloHold> halo;
        if (s.count > 0)
            halo.emplace();
        Records<CCar>(
            s, kKindCar, [] { return new CCar; }, [&](CCar& c, int32_t) { return c.LoadInstance(m_In, m_iStage); },
            [&](CCar& c) {
                c.SetupSkills();
                m_World.RegisterObject(c.m_ppHandle);
                // The counters belong to the world being read into: cars of a dropped section
                // count in the scratch world and leave the real counts alone.
                if (IsSpecialCar(c, "F101"))
                    ++m_World.m_iF101Count;
                else if (IsSpecialCar(c, "F117"))
                    ++m_World.m_iF117Count;
                else if (IsSpecialCar(c, "F113"))
                    ++m_World.m_iF113Count;
            });
    }
    void VObjects(const SSection& s) {
        Records<CVObject>(
            s, kKindVObject, [] { return new CVObject; }, [&](CVObject& v, int32_t) { return v.LoadInstance(m_In); },
            [&](CVObject& v) { m_World.RegisterVObject(v.m_ppHandle); });
    }
    void LiquidAreas(const SSection& s) {
        Records<CLiquidArea>(
            s, kKindLiquidArea, [] { return new CLiquidArea; },
            [&](CLiquidArea& a, int32_t) { return a.LoadInstance(m_In); }, [](CLiquidArea&) {});
    }
    bool AtmoAreas(int32_t columns, int32_t rows) {
        SSection s;
        if (!Begin(s, "ambient-sound area"))
            return false;
        CWorldGrid& grid = m_World.Grid();
        for (int32_t i = 0; i < s.count && m_In.Ok(); ++i) {
            SAtmoArea area;
            // Read only to move past it; the value is not used.
            m_In.I32();
            if (!m_In.String(area.name, kStringMax))
                break;
            area.iNumber = m_In.I32();
            CFloorPolygon polygon;
            // The polygon is loaded before the number is tested, so an area with number 0 is
            // passed over with its bytes consumed.
            if (!polygon.Load(m_In) || area.iNumber == 0)
                continue;
            // The bit of an area number, counted from 1 and wrapping every 32 (also below 1).
            const int32_t bit = static_cast<int32_t>(((int64_t{area.iNumber} - 1) % 32 + 32) % 32);
            // One point is tested per tile: (3, 4) gives 64 * 3 + 32 = 224 and 64, while (3, 5)
            // gives 192 and 80, as even rows lie 32 further right. Area 33 gets bit 0 like area 1.
            // The bits are added with OR, so a tile can lie in several areas. Only these bits
            // remain; the name and the polygon go at the end of the turn.
            for (int32_t y = 0; y < rows; ++y)
                for (int32_t x = 0; x < columns; ++x)
                    if (IsPointInPolygon(polygon, 64 * x + (y % 2 ? 0 : 32), 16 * y))
                        grid.Bits(x, y) |= static_cast<int32_t>(1u << bit);
        }
        return End(s);
    }
    bool Settings();

    CEnvironment& m_World;
    Platform::BinaryReader& m_In;
    int m_iVersion;
    EMode m_Mode;
    int32_t m_iStage;
    const std::string& m_Path;
    bool m_bReported = false;
};

// The settings have no count or length before them, so the fields must be read in just this order,
// and none may be left out for a version that has it.
bool CLevelReader::Settings() {
    SLevelSettings& s = m_World.m_Settings;
    // The stored positions are moved by 400 and 300: 1000 and 800 in the file become 600 and 500.
    s.iCameraX = m_In.I32() - 400;
    s.iCameraY = m_In.I32() - 300;
    s.iCamera2X = m_In.I32() - 400;
    s.iCamera2Y = m_In.I32() - 300;
    for (auto& arrival : s.aiArrivals)
        for (int32_t& v : arrival)
            v = m_In.I32();
    if (!m_In.String(s.sText, kStringMax))
        return false;
    s.iNumber = m_In.I32();
    // What a level below version 108 starts with: 12:00 and a clock that does not run. Newer
    // levels overwrite all four values.
    s.iStartHour = 12;
    s.iStartMinute = 0;
    s.bClockRuns = 0;
    s.iTimeScale = kDefaultTimeScale;
    if (m_iVersion >= 108) {
        s.iStartHour = m_In.I32();
        s.iStartMinute = m_In.I32();
        s.bClockRuns = m_In.U8();
        s.iTimeScale = m_In.I32();
        m_World.m_iTintAlpha1 = m_In.I32();
        m_World.m_iTintAlpha2 = m_In.I32();
        // Defaults for version 108, which holds the two alphas but neither the color nor the rain.
        m_World.m_iTintColor = -1;
        m_World.m_iRainDrops = 0;
        if (m_iVersion >= 109) {
            m_World.m_iTintColor = m_In.I32();
            m_World.m_iRainDrops = m_In.I32();
        }
        // The base screen shows the weather of the mission under way.
        CEnvironment* game = GetGameWorld();
        // The copy comes after the file's own values are read, so the stream position does not
        // depend on it, and before the hook, which then sees the final values. The last test keeps
        // a world from copying itself.
        if (g_pCurrentLocation && g_pCurrentLocation == g_pLocBase && g_pLocGame && game && game != &m_World) {
            m_World.m_iTintAlpha1 = game->m_iTintAlpha1;
            m_World.m_iTintAlpha2 = game->m_iTintAlpha2;
            m_World.m_iTintColor = game->m_iTintColor;
            m_World.m_iRainDrops = game->m_iRainDrops;
        }
        if (g_EnvironmentHooks.createRainDrops)
            g_EnvironmentHooks.createRainDrops(m_World);
    } else {
        m_World.m_iTintAlpha1 = 0;
        m_World.m_iTintAlpha2 = 0;
    }
    if (m_iVersion >= 111) {
        for (int32_t& v : s.aiOverview)
            v = m_In.I32();
        for (CFloorPolygon& polygon : s.aPolygons)
            if (!polygon.Load(m_In))
                return false;
    }
    SDayClock& clock = m_World.m_Clock;
    clock.iHour = s.iStartHour;
    clock.iMinute = s.iStartMinute;
    clock.iTickCounter = 0;
    // In doubles: a damaged file's hour and scale can overflow even 64 bits; real values stay exact.
    const double minutes =
        std::trunc((double(s.iStartMinute) + double(s.iStartHour) * 60.0) * double(s.iTimeScale) / 60.0);
    // For 8:30 and a scale of 30 the value is (30 + 480) * 30 / 60 = 255. The clamp comes before
    // the cast, because converting a double outside the range of int32_t is undefined.
    clock.iMinuteCounter = static_cast<int32_t>(std::clamp(minutes, double(INT32_MIN), double(INT32_MAX)));
    return m_In.Ok();
}

// The calls below follow the order of the file, and the version tests guard parts that older
// levels lack. The first failure returns at once and leaves the world partly filled; nothing here
// rolls it back.
bool CLevelReader::Read(int32_t columns, int32_t rows) {
    const bool statics = m_Mode == EMode::kStatics;
    const bool reload = m_Mode == EMode::kReload;
    // Tiles, column by column; 0 is no tile.
    std::vector<int32_t> tiles(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int32_t x = 0; x < columns; ++x)
        for (int32_t y = 0; y < rows; ++y) {
            int32_t n = m_In.I32();
            // The file's 0 becomes -1 in the grid, and only the other tiles are counted.
            if (n == 0)
                n = -1;
            else
                ++m_World.m_iTileCount;
            // With 10 rows, tile (2, 3) lands at 2 * 10 + 3 = 23. The same formula reads it back
            // for the grid.
            tiles[static_cast<size_t>(x) * static_cast<size_t>(rows) + static_cast<size_t>(y)] = n;
        }
    // Checked before the tile manager and the grid see the array, so tiles from a file that ends
    // early do not reach them.
    if (m_In.Failed())
        return Damaged("tile");
    Step();
    if (g_pTileManager)
        g_pTileManager->LoadTiles(tiles.data(), static_cast<int32_t>(tiles.size()));
    // LoadTiles gets a writable pointer to the array, so the grid takes its tiles only after that
    // call.
    for (int32_t x = 0; x < columns; ++x)
        for (int32_t y = 0; y < rows; ++y)
            m_World.Grid().Tile(x, y) =
                tiles[static_cast<size_t>(x) * static_cast<size_t>(rows) + static_cast<size_t>(y)];

    if (statics) {
        if (!Drop(&CLevelReader::Houses, "house") || !Drop(&CLevelReader::Objects, "object") ||
            !Drop(&CLevelReader::Persons, "person") || !Drop(&CLevelReader::Cars, "car"))
            return false;
    } else {
        if (!Kept(&CLevelReader::Houses, "house"))
            return false;
        Step();
        if (!Kept(&CLevelReader::Objects, "object"))
            return false;
        Step();
        if (reload) {
            // The world still has its own persons and cars, so those of the file are dropped; one
            // step stands for both.
            if (!Drop(&CLevelReader::Persons, "person") || !Drop(&CLevelReader::Cars, "car"))
                return false;
            Step();
        } else {
            if (!Kept(&CLevelReader::Persons, "person"))
                return false;
            Step();
            if (!Kept(&CLevelReader::Cars, "car"))
                return false;
            Step();
        }
    }

    if (m_iVersion >= 113) {
        if (!List(m_World.m_GlobalEdges, "global edge", [&](CGlobalEdge& e) { return e.LoadInstance(m_In); }))
            return false;
    } else {
        // An older level keeps one int32 here, whatever it holds.
        m_In.I32();
    }
    if (!List(m_World.m_Paths, "path", [&](CPath& p) { return p.LoadInstance(m_In); }))
        return false;
    Step();
    if (statics) {
        // Drop works on object tables, but gazer targets are kept in a plain list, so both ways of
        // dropping them are written out here.
        if (m_iVersion >= 114) {
            SSection s;
            if (!Begin(s, "gazer target") || !m_In.Skip(static_cast<uint64_t>(s.length)))
                return false;
        } else {
            std::vector<CGazerTarget*> dropped;
            const bool ok = List(dropped, "gazer target", [&](CGazerTarget& g) { return g.LoadInstance(m_In); });
            DeleteList(dropped);
            if (!ok)
                return false;
        }
    } else {
        if (!List(m_World.m_GazerTargets, "gazer target", [&](CGazerTarget& g) { return g.LoadInstance(m_In); }))
            return false;
        Step();
    }
    if (m_iVersion >= 103) {
        if (statics) {
            if (!Drop(&CLevelReader::VObjects, "scenery object"))
                return false;
        } else {
            if (!Kept(&CLevelReader::VObjects, "scenery object"))
                return false;
            Step();
        }
    }
    if (m_iVersion >= 106) {
        SSection s;
        // Liquid areas are kept in every mode. The head is read here and not through Kept, because
        // KindOf does not know this section.
        if (!Begin(s, "liquid area", m_World.LiquidAreas().GetCapacity()))
            return false;
        LiquidAreas(s);
        if (!End(s))
            return false;
        Step();
    }
    if (m_iVersion >= 112 && !AtmoAreas(columns, rows))
        return false;
    if (m_iVersion >= 110) {
        if (!List(m_World.m_Spots, "spot", [&](CSpot& s) {
                s.LoadInstance(m_In);
                return m_In.Ok();
            }))
            return false;
        Step();
    }
    if (m_iVersion >= 104) {
        if (!List(m_World.m_WaitPoints, "wait point", [&](CWaitPoint& w) { return w.LoadInstance(m_In); }))
            return false;
        Step();
    }
    if (m_iVersion >= 105 && !Settings())
        return Damaged("settings");
    return m_In.Ok();
}

// What a load does before its records: the open, the magic and the size, all
// before anything of the world changes.
struct SLevelHead {
    std::unique_ptr<Platform::BinaryReader> in;
    int version = 0;
    int32_t columns = 0;
    int32_t rows = 0;
};

bool OpenLevel(CEnvironment& world, std::string_view path, EMode mode, SLevelHead& head) {
    const SMessageLines& lines = kLines[static_cast<int>(mode)];
    const std::string name(path);
    const std::string full = std::string(g_Config.GamePath) + "/" + name;
    head.in = Platform::BinaryReader::OpenFile(full);
    if (!head.in) {
        ReportError(kSource, lines.open, world.m_iLevelErrorSeverity, "Can't open file \"%s\"", name.c_str());
        return false;
    }
    char magic[15] = {};
    head.in->Bytes(magic, sizeof magic);
    // A file shorter than 15 bytes gives version 0 as well, and so the same message as an unknown
    // magic.
    head.version = head.in->Ok() ? MagicVersion(magic) : 0;
    if (head.version == 0) {
        ReportError(kSource, lines.version, world.m_iLevelErrorSeverity, "File version not known in \"%s\"",
                    name.c_str());
        return false;
    }
    if (head.version >= 115) {
        const int32_t length = head.in->I32();
        if (length < 0 || !head.in->Skip(static_cast<uint64_t>(length))) {
            ReportError(kSource, 0, 0, "Damaged type lists in \"%s\"", name.c_str());
            return false;
        }
    } else {
        ConsolePrint("WARN: levelversion less than 115");
        ConsolePrint("cannot save/load games, resave level in editor");
    }
    head.columns = head.in->I16();
    head.rows = head.in->I16();
    // Read sizes its tile array by these numbers and indexes the grid with them, so both must be
    // at least 1 and within the grid before they are used.
    if (head.in->Failed() || head.columns < 1 || head.columns > CWorldGrid::kColumns || head.rows < 1 ||
        head.rows > CWorldGrid::kRows) {
        ReportError(kSource, 0, 0, "Wrong level size %d x %d in \"%s\"", head.columns, head.rows, name.c_str());
        return false;
    }
    return true;
}

// The level's size goes to the world and its view.
void SetSize(CEnvironment& world, const SLevelHead& head) {
    world.SetLevelSize(head.columns, head.rows);
    // Read counts up from here, so the count of an earlier level must go first.
    world.m_iTileCount = 0;
    if (g_EnvironmentHooks.levelSizeSet)
        g_EnvironmentHooks.levelSizeSet(head.columns, head.rows);
}

void PlaceCamera(CEnvironment& world) {
    // The hook runs only while the game location is the current one; a load for another location
    // leaves the camera alone.
    if (g_pCurrentLocation && g_pCurrentLocation == g_pLocGame && g_EnvironmentHooks.placeCamera)
        g_EnvironmentHooks.placeCamera(world);
}

// The sections after the head, read into the current world; closes the file.
bool ReadSections(CEnvironment& world, SLevelHead& head, EMode mode, int32_t stage, std::string_view path) {
    const std::string name(path);
    // What an older level does not hold is not the previous level's.
    world.ResetLevelSettings();
    // Settings calls this hook from version 108 on. For older levels it is called here, after the
    // reset, so that it sees the reset values.
    if (head.version < 108 && g_EnvironmentHooks.createRainDrops)
        g_EnvironmentHooks.createRainDrops(world);
    CLevelReader reader(world, *head.in, head.version, mode, stage, name);
    const bool ok = reader.Read(head.columns, head.rows);
    if (!ok && !reader.Reported())
        ReportError(kSource, 0, 0, "Level \"%s\" ends early or is damaged", name.c_str());
    head.in.reset();
    return ok;
}

} // namespace

CEnvironment& CEnvironment::DropWorld() {
    // Made at the first need and kept for later sections; Drop empties it after each use.
    if (!m_pDropWorld)
        m_pDropWorld = std::make_unique<CEnvironment>();
    return *m_pDropWorld;
}

// False can mean two things. When OpenLevel fails, the old level is still there, though the three
// car counts are already 0. When a section fails, the old level is gone and the new one is partly
// loaded.
bool CEnvironment::LoadLevel(std::string_view path, int32_t stage) {
    m_iF101Count = m_iF117Count = m_iF113Count = 0;
    m_iProgressSteps = 0;
    SLevelHead head;
    if (!OpenLevel(*this, path, EMode::kFull, head))
        return false;
    Clear(true);
    m_sLevelPath = std::string(g_Config.GamePath) + "/" + std::string(path);
    SetSize(*this, head);
    // This world stays the current one until the return, so the camera hook and BuildRoadGraph run
    // under it too.
    CCurrentWorldScope scope(this);
    const bool ok = ReadSections(*this, head, EMode::kFull, stage, path);
    PlaceCamera(*this);
    BuildRoadGraph();
    return ok;
}

// Clears no records, so paths, global edges, spots and wait points are added to those the world
// holds, and the caller has to empty these lists first. Stage -1 is passed, and neither
// PlaceCamera nor BuildRoadGraph is called here.
bool CEnvironment::LoadLevelStatics(std::string_view path) {
    m_iProgressSteps = 0;
    SLevelHead head;
    if (!OpenLevel(*this, path, EMode::kStatics, head))
        return false;
    SetSize(*this, head);
    CCurrentWorldScope scope(this);
    return ReadSections(*this, head, EMode::kStatics, -1, path);
}

// The three special car counts are left alone, since the cars they count stay. The old records are
// deleted only once the head has proved good, so a failed open leaves the level in place.
bool CEnvironment::ReloadLevelKeepUnits(std::string_view path, int32_t stage) {
    m_iProgressSteps = 0;
    SLevelHead head;
    if (!OpenLevel(*this, path, EMode::kReload, head))
        return false;
    DeleteAllObjects();
    DeleteAllHouses();
    DeleteAllVObjects();
    DeleteAllLiquidAreas();
    // The cars that drive the old paths forget them before the paths go.
    for (int32_t i = 0; i < m_Cars.GetHighWater(); ++i)
        if (CCar* car = dynamic_cast<CCar*>(m_Cars.At(i)))
            car->m_pTrafficPath = nullptr;
    for (CWaitPoint* point : m_WaitPoints)
        delete point;
    m_WaitPoints.clear();
    DeleteList(m_Paths);
    DeleteList(m_GlobalEdges);
    DeleteList(m_GazerTargets);
    DeleteList(m_Spots);
    SetSize(*this, head);
    CCurrentWorldScope scope(this);
    const bool ok = ReadSections(*this, head, EMode::kReload, stage, path);
    PlaceCamera(*this);
    // The old paths were deleted and new ones read, so the graph is built again, also after a
    // failed reading.
    BuildRoadGraph();
    return ok;
}
