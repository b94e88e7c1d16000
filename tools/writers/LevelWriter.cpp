/*
 * Assembles a complete level file in memory: header, tile grid, record sections and finally the
 * settings. Each kind of record has a function that returns its bytes, and a shared helper joins
 * them into a section. The level version decides which sections and settings exist, while each
 * record's own version governs the fields inside it. The type lists are written as the level holds
 * them; they can be gathered from the placed records beforehand, but writing does not do that
 * itself.
 */
#include "writers/LevelWriter.h"

#include "Platform/Stream.h"
#include "writers/FloorPolygonWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

namespace kv2w {

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the callback on a fresh memory stream and returns what it wrote. The callback is used only
// during the call, so it may capture locals by reference.
Bytes Written(const std::function<void(Platform::BinaryWriter&)>& write) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    write(out);
    return sink.Data();
}

void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

// A section: the count, from version 114 the byte length of the records, the records.
template <class T, class Record>
void Section(Platform::BinaryWriter& out, int32_t version, const std::vector<T>& records, Record record) {
    // The records are collected first because their total length goes out before them. Two records
    // of 10 and 14 bytes give count 2, length 24 and then the 24 bytes; before version 114 the
    // length is left out. An empty list still writes its zero count.
    Bytes body;
    for (const T& r : records)
        Append(body, record(r));
    out.I32(static_cast<int32_t>(records.size()));
    if (version >= 114)
        out.I32(static_cast<int32_t>(body.size()));
    out.Bytes(body.data(), body.size());
}

} // namespace

Bytes VObjectRecordBytes(const VObjectRecord& r) {
    return Written([&](Platform::BinaryWriter& out) {
        out.I32(r.version);
        out.String(r.name);
        WriteFloorPolygon(out, r.outline);
        out.String(r.material, false);
        out.String(r.terrain, false);
        out.String(r.terrain2, false);
        out.U8(r.sightBlock);
        out.U8(r.auxFlag);
    });
}

Bytes PathRecordBytes(const PathRecord& r) {
    return Written([&](Platform::BinaryWriter& out) {
        out.I32(r.version);
        out.String(r.name);
        out.U8(r.closed);
        out.U8(r.traffic);
        out.I32(static_cast<int32_t>(r.types.size()));
        for (const auto& [name, weight] : r.types) {
            out.String(name, false);
            out.I32(weight);
        }
        WriteFloorPolygon(out, r.points);
        // Version 3 writes the values even for a path without traffic; other versions do so only
        // with traffic. A version 4 path without traffic therefore ends after its points.
        if (r.version == 3 || r.traffic) {
            // No count is written, as the points already give it. Missing values become 0 and
            // surplus ones are dropped.
            for (size_t i = 0; i < r.points.size(); ++i)
                out.I32(i < r.values.size() ? r.values[i] : 0);
            // Nested on purpose: interval and speed appear only where the values do, and not in
            // version 1.
            if (r.version >= 2) {
                out.I32(r.interval);
                out.I32(r.speed);
            }
        }
    });
}

Bytes WaitPointRecordBytes(const WaitPointRecord& r) {
    return Written([&](Platform::BinaryWriter& out) {
        out.I32(r.version);
        out.String(r.name);
        out.I32(r.x);
        out.I32(r.y);
        out.I32(r.radius);
        out.I32(r.time);
        // The additions of versions 3 and 4 build up at the end, so a version 3 record has mode
        // and turn but no text.
        if (r.version >= 3) {
            out.I32(r.mode);
            out.I32(r.turn);
        }
        if (r.version >= 4)
            out.String(r.text);
    });
}

Bytes GazerTargetRecordBytes(const GazerTargetRecord& r) {
    return Written([&](Platform::BinaryWriter& out) {
        out.I32(r.version);
        // The name sits before the coordinates, so its presence moves them within the record.
        if (r.version >= 3)
            out.String(r.name);
        out.I32(r.x);
        out.I32(r.y);
        out.I32(r.radius);
    });
}

Bytes GlobalEdgeRecordBytes(const GlobalEdgeRecord& r) {
    return Written([&](Platform::BinaryWriter& out) {
        out.I32(r.version);
        out.String(r.name);
        WriteFloorPolygon(out, r.points);
        // One value per point, as in paths, but the filler here is 1 instead of 0.
        for (size_t i = 0; i < r.points.size(); ++i)
            out.I32(i < r.values.size() ? r.values[i] : 1);
    });
}

Bytes SpotRecordBytes(const SpotRecord& r) {
    return Written([&](Platform::BinaryWriter& out) {
        out.I32(r.version);
        // The name is written by hand as a length and raw bytes without a terminator. "Ab" takes 4
        // + 2 bytes, while an empty name takes 4 + 1, since a single zero byte follows the length
        // 0.
        out.I32(static_cast<int32_t>(r.name.size()));
        if (r.name.empty())
            out.U8(0);
        else
            out.Bytes(r.name.data(), r.name.size());
        out.I32(r.kind);
        out.I32(r.x);
        out.I32(r.y);
        out.I32(r.radius);
        // Version 1 holds two points (16 bytes), later versions three (24 bytes).
        for (size_t p = 0; p < (r.version >= 2 ? 3u : 2u); ++p) {
            out.I32(r.points[p][0]);
            out.I32(r.points[p][1]);
        }
    });
}

Bytes AtmoAreaRecordBytes(const AtmoAreaRecord& r) {
    return Written([&](Platform::BinaryWriter& out) {
        out.I32(r.version);
        out.String(r.name);
        out.I32(r.number);
        WriteFloorPolygon(out, r.polygon);
    });
}

Bytes LiquidRecordBytes(const LiquidRecord& r) {
    return Written([&](Platform::BinaryWriter& out) {
        out.I32(r.version);
        out.String(r.name);
        // These three numbers stand between the name and the outline, so version 1 goes straight
        // from one to the other.
        if (r.version >= 2) {
            out.I32(r.transparency);
            out.I32(r.kind);
            out.I32(r.unused);
        }
        WriteFloorPolygon(out, r.outline);
    });
}

// Collects the distinct types a level uses, in order of first appearance. One set serves all
// kinds, and the kind's letter in front keeps a house and a car of the same name apart.
LevelTypeLists TypeListsOf(const LevelFile& level) {
    LevelTypeLists lists;
    std::set<std::string> seen;
    auto add = [&](std::vector<std::string>& list, const std::string& name, const char* kind) {
        if (!name.empty() && seen.insert(std::string(kind) + name).second)
            list.push_back(name);
    };
    for (const HouseRecord& h : level.houses)
        add(lists.houses, h.typeName, "h");
    for (const CarRecord& c : level.cars)
        add(lists.cars, c.type, "c");
    // Paths name car types too, and these may have no placed car, so they are added to the same
    // list.
    for (const PathRecord& p : level.paths)
        for (const auto& t : p.types)
            add(lists.cars, t.first, "c");
    for (const LevelPerson& p : level.persons)
        add(lists.persons, p.record.type, "p");
    // Object types are told apart by category and name together, so one name in two categories
    // gives two entries.
    for (const ObjectRecord& o : level.objects)
        if (seen.insert("o" + o.category + "/" + o.typeName).second)
            lists.objects.push_back({o.category, o.typeName});
    return lists;
}

Bytes LevelBytes(const LevelFile& level) {
    const int32_t v = level.version;
    Bytes bytes;
    if (v >= 115) {
        // The type lists after the magic: their first int32 becomes the byte length
        // of what follows it.
        bytes = LevelTypeListBytes(level.types);
        // The 15-byte magic and the 4-byte number itself are not counted: a block of 119 bytes
        // stores 100 at offset 15.
        const int32_t length = static_cast<int32_t>(bytes.size() - 19);
        std::memcpy(bytes.data() + 15, &length, 4);
    } else {
        // Fourteen characters and the terminating zero fill the array exactly; version 107 gives
        // "KV2LEVEL V1.07". The format relies on v - 100 having at most two digits.
        char magic[15];
        std::snprintf(magic, sizeof magic, "KV2LEVEL V1.%02d", v - 100);
        bytes.assign(magic, magic + 15);
    }
    Append(bytes, Written([&](Platform::BinaryWriter& out) {
               out.I16(level.columns);
               out.I16(level.rows);
               // Negative dimensions count as 0, because converting them to size_t directly would
               // give a huge cell count. The grid always gets columns * rows tiles: missing ones
               // are 0, surplus ones dropped.
               const size_t cells = static_cast<size_t>(std::max<int16_t>(level.columns, 0)) *
                                    static_cast<size_t>(std::max<int16_t>(level.rows, 0));
               for (size_t i = 0; i < cells; ++i)
                   out.I32(i < level.tiles.size() ? level.tiles[i] : 0);
               Section(out, v, level.houses, HouseRecordBytes);
               Section(out, v, level.objects, ObjectRecordBytes);
               // From version 107 the kind precedes each person record. It is joined to the record
               // here so that the section's byte length includes it.
               Section(out, v, level.persons, [v](const LevelPerson& p) {
                   Bytes b;
                   if (v >= 107)
                       b = Written([&](Platform::BinaryWriter& o) { o.I32(p.kind); });
                   Append(b, PersonRecordBytes(p.record));
                   return b;
               });
               Section(out, v, level.cars, CarRecordBytes);
               if (v >= 113)
                   Section(out, v, level.edges, GlobalEdgeRecordBytes);
               else
                   out.I32(level.edgePlaceholder);
               Section(out, v, level.paths, PathRecordBytes);
               Section(out, v, level.gazerTargets, GazerTargetRecordBytes);
               // A section too new for the version leaves no trace, not even a zero count. The
               // sequence does not follow the versions: wait points date from 104 but come after
               // the spots of 110.
               if (v >= 103)
                   Section(out, v, level.vobjects, VObjectRecordBytes);
               if (v >= 106)
                   Section(out, v, level.liquids, LiquidRecordBytes);
               if (v >= 112)
                   Section(out, v, level.atmos, AtmoAreaRecordBytes);
               if (v >= 110)
                   Section(out, v, level.spots, SpotRecordBytes);
               if (v >= 104)
                   Section(out, v, level.waitPoints, WaitPointRecordBytes);
               // The settings have no length of their own. Later versions add to the end, so
               // version 109 has the clock, tint and rain values but neither the overview numbers
               // nor the polygons.
               if (v >= 105) {
                   const LevelSettings& s = level.settings;
                   out.I32(s.cameraX);
                   out.I32(s.cameraY);
                   out.I32(s.camera2X);
                   out.I32(s.camera2Y);
                   for (const auto& a : s.arrivals)
                       for (int32_t x : a)
                           out.I32(x);
                   out.String(s.text);
                   out.I32(s.value);
                   if (v >= 108) {
                       out.I32(s.startHour);
                       out.I32(s.startMinute);
                       out.U8(s.clockRuns);
                       out.I32(s.timeScale);
                       out.I32(s.tintAlpha1);
                       out.I32(s.tintAlpha2);
                   }
                   if (v >= 109) {
                       out.I32(s.tintColor);
                       out.I32(s.rainDrops);
                   }
                   if (v >= 111) {
                       for (int32_t x : s.overview)
                           out.I32(x);
                       // An empty polygon still writes its zero count, which keeps the number of
                       // polygons fixed.
                       for (const Ring& p : s.polygons)
                           WriteFloorPolygon(out, p);
                   }
               }
           }));
    return bytes;
}

} // namespace kv2w
