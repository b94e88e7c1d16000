/*
 * Tests the root object of the game world through small test units: ids and names, slot handles,
 * push vectors, hit testing, links, grid moves, approach points and the saved record. Cases that
 * need the grid or the object tables open a WorldScope first and add their units to it; the others
 * build a bare unit on the stack. The grid cases rest on cells 64 units wide and 16 high. The save
 * test fixes the byte layout, and the load test then damages records of that same layout at known
 * offsets, so a change to the format has to be carried through both.
 */
#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

#include "Base/BankSprite.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/Object/ObjectType.h"
#include "World/BaseType.h"
#include "World/MovedObjectType.h"
#include "World/WorldFixture.h"

using kv2test::ServicesScope;
using kv2test::TestUnit;
using kv2test::TypeHolderScope;
using kv2test::WorldScope;

TEST(BaseObject, IdsAndDefaultNames) {
    // The counter is raised before it is used, so 0 gives id 1 and 0x1234abcc gives 0x1234abcd.
    // Setting it here keeps the expected names independent of objects made by earlier tests.
    g_iObjectCounter = 0;
    TestUnit first(kKindObject, 1, 1);
    EXPECT_EQ(first.m_iId, 1);
    EXPECT_STREQ(first.GetName(), "ID 0x00000001");
    g_iObjectCounter = 0x1234abcc;
    TestUnit second(kKindObject, 1, 1);
    EXPECT_STREQ(second.GetName(), "ID 0x1234abcd");
    // A null name brings back the default built from the id; it does not leave an empty name.
    second.SetName(nullptr);
    EXPECT_STREQ(second.GetName(), "ID 0x1234abcd");
    second.SetName("Feuerwehr");
    EXPECT_STREQ(second.GetName(), "Feuerwehr");
    EXPECT_EQ(second.m_iLinkId, -1);
    EXPECT_EQ(second.m_dwColor, 0xffffffffu);
    EXPECT_EQ(second.m_iPlayMode, 1);
    EXPECT_EQ(second.m_bVisible, 1);
}

TEST(BaseObject, HandlesAreSlotAndId) {
    WorldScope w;
    TestUnit* unit = w.Add(kKindPerson, 100, 100);
    CBaseObject** handle = unit->m_ppHandle;
    int32_t id = unit->m_iId;
    EXPECT_TRUE(IsHandleValid(handle, id));
    // The slot still holds an object here, but the id must match too. That is how a handle kept
    // after its slot went to another object is told apart.
    EXPECT_FALSE(IsHandleValid(handle, id + 1));
    EXPECT_FALSE(IsHandleValid(nullptr, id));
    *handle = nullptr; // the world emptied the slot
    EXPECT_FALSE(IsHandleValid(handle, id));
    // With its slot emptied the unit can no longer be reached through the world's table, so the
    // test frees it itself.
    delete unit;
}

TEST(BaseObject, EscapeVectors) {
    TestUnit u(kKindPerson, 1, 1);
    struct Case {
        float x, y, angle;
    };
    // Angles run clockwise from straight up, with y growing downwards: (1, 0) is right and gives
    // 90, (0, 1) is down and gives 180. Straight up comes out as 360 rather than 0, and so does
    // the zero vector.
    const Case cases[] = {{1, 0, 90}, {0, 1, 180}, {-1, 0, 270}, {0, -1, 360}, {0, 0, 360}, {1, -1, 45}};
    for (const Case& c : cases) {
        u.m_aEscape[2].x = c.x;
        u.m_aEscape[2].y = c.y;
        EXPECT_NEAR(u.GetEscapeAngle(2), c.angle, 0.01) << c.x << "," << c.y;
    }
    u.ClearEscapeVectors();
    u.m_fPosX = 10;
    u.m_fPosY = 10;
    u.AddPushVector(3, 10, 10, 500); // zero distance: nothing
    EXPECT_EQ(u.m_aEscape[3].weight, 0);
    EXPECT_EQ(u.m_aEscape[3].x, 0.0f);
    u.AddPushVector(3, 10, 14, -20000); // from below: pushed up
    u.AddPushVector(3, 7, 10, 100);     // from the left: pushed right
    // Weights add up with their sign, -20000 + 100, but do not scale the direction. Distances 4
    // and 3 both shrink to unit length, giving (0, -1) and (1, 0), and a negative weight does not
    // turn its push round.
    EXPECT_EQ(u.m_aEscape[3].weight, -19900);
    EXPECT_FLOAT_EQ(u.m_aEscape[3].x, 1.0f);
    EXPECT_FLOAT_EQ(u.m_aEscape[3].y, -1.0f);
    // The slots are 0 to 5, so 6 is one past the end and the call must return without writing.
    u.AddPushVector(6, 0, 0, 1); // no such slot
}

TEST(BaseObject, HitTestScreenIsStrictlyInside) {
    TestUnit u(kKindObject, 1, 1);
    u.m_fDrawX = 100;
    u.m_fDrawY = 50;
    u.UpdateScreenRect();
    EXPECT_EQ(u.m_Footprint.m_iRight, 123);
    EXPECT_EQ(u.m_Footprint.m_iBottom, 73);
    // The arguments are the point, the view origin and the zoom. At zoom 1 the box runs from 100 -
    // 95 = 5 to 123 - 95 = 28 across, and from 50 - 45 = 5 to 73 - 45 = 28 down; points on those
    // borders miss.
    EXPECT_TRUE(u.HitTestScreen(10, 10, 95, 45, 1.0f));
    EXPECT_FALSE(u.HitTestScreen(5, 10, 95, 45, 1.0f));  // on the left edge
    EXPECT_FALSE(u.HitTestScreen(10, 28, 95, 45, 1.0f)); // on the bottom edge
    // Zoom scales the box after the view origin is taken off: (100 - 95) * 2 = 10, so x 11 is just
    // inside.
    EXPECT_TRUE(u.HitTestScreen(11, 12, 95, 45, 2.0f));
    EXPECT_FALSE(u.HitTestScreen(56, 12, 95, 45, 2.0f)); // (123 - 95) * 2
}

TEST(BaseObject, AttachTo) {
    WorldScope w;
    TestUnit* car = w.Add(kKindCar, 50, 50);
    TestUnit u(kKindPerson, 1, 1);
    // A null handle with true changes nothing, so the layer keeps its starting value of 1.
    u.AttachTo(nullptr, true);
    EXPECT_EQ(u.m_iLayer, 1);
    EXPECT_EQ(u.m_ppLink, nullptr);
    EXPECT_EQ(u.m_iLinkId, -1);
    u.AttachTo(car->m_ppHandle, true);
    EXPECT_EQ(u.m_ppLink, car->m_ppHandle);
    EXPECT_EQ(u.m_iLinkId, car->m_iId);
    u.AttachTo(car->m_ppHandle, false);
    // Letting go sets the layer to 0, not back to the 1 the unit began with.
    EXPECT_EQ(u.m_iLayer, 0);
    EXPECT_EQ(u.m_ppLink, nullptr);
    EXPECT_EQ(u.m_iLinkId, -1);
}

TEST(BaseObject, SetPositionMovesCellsOrReportsTheBlocker) {
    WorldScope w;
    TestUnit* mover = w.Add(kKindPerson, 100, 100, 5, 5);
    TestUnit* wall = w.Add(kKindObject, 200, 100, 20, 20);
    const SGridRange cells = mover->m_rcCells;
    EXPECT_EQ(cells.firstColumn, 1);
    // Cells are asked for by column and row: 100 / 64 = 1 and 100 / 16 = 6.
    EXPECT_EQ(w.world.GetCellEntryCount(1, 6), 1);

    // In the way: nothing changes.
    const float drawX = mover->m_fDrawX;
    // Draw origin and footprint move along with the position, so a refused move must leave them as
    // they were too.
    const float minX = mover->m_Footprint.m_fMinX;
    // The mover would cover x 175 to 185 and the wall covers 180 to 220. The return value is the
    // handle of the object in the way; null means the move was made.
    EXPECT_EQ(mover->SetPosition(180, 100, true, 0), wall->m_ppHandle);
    EXPECT_EQ(mover->m_fPosX, 100.0f);
    EXPECT_EQ(mover->m_fDrawX, drawX);
    EXPECT_EQ(mover->m_Footprint.m_fMinX, minX);
    EXPECT_EQ(mover->m_rcCells.firstColumn, cells.firstColumn);
    EXPECT_EQ(mover->m_rcCells.lastColumn, cells.lastColumn);
    EXPECT_EQ(mover->GetOverlappingObject(), nullptr);

    // Without the test the move is made, and the grid follows.
    EXPECT_EQ(mover->SetPosition(400, 300, false, 0), nullptr);
    EXPECT_EQ(mover->m_fPosX, 400.0f);
    EXPECT_EQ(w.world.GetCellEntryCount(1, 6), 0);
    EXPECT_EQ(w.world.GetCellEntryCount(6, 18), 1);
    mover->SetPosition(195, 100, false, 0);
    EXPECT_EQ(mover->GetOverlappingObject(), wall->m_ppHandle);
    // The mover starts out overlapping the wall, and the tested move still succeeds, because the
    // destination is what counts. That lets a stuck unit get free.
    EXPECT_EQ(mover->SetPosition(300, 100, true, 0), nullptr);
}

TEST(BaseObject, PointBesideAndApproachPoint) {
    WorldScope w;
    CBaseType type("Unit");
    type.m_iMaxWidth = 20;
    CBaseType wide("Wide");
    wide.m_iMaxWidth = 41;
    TestUnit* target = w.Add(kKindObject, 300, 300, 10, 10);
    target->m_pType = &wide;
    TestUnit* person = w.Add(kKindPerson, 100, 100, 5, 5);
    person->m_pType = &type;
    int32_t x = 0, y = 0;
    // Direction 4 steps right by 10 until the footprints are apart: 300 + 10 + 10.
    person->GetPointBesideObject(target->m_ppHandle, 4, &x, &y);
    // The step is half the type's width, 20 / 2 = 10. At 310 the person covers 305 to 315 and
    // still meets the target, which ends at 310; at 320 it starts at 315 and is clear.
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 300);
    EXPECT_EQ(person->m_fPosX, 100.0f); // back where it was
    // The fine form steps by 20 / 8 = 2.
    person->GetPointBesideObjectFine(target->m_ppHandle, 4, &x, &y);
    // At 314 the person's left edge is 309, still inside the target; the next step of 2 puts it at
    // 311. The finer step stops closer than the 320 above.
    EXPECT_EQ(x, 316);
    // A footprint already apart at the target's position gives that position.
    target->SetShape(0, 0);
    target->SetPosition(300, 300, false, 0);
    person->SetShape(0, 0);
    person->GetPointBesideObject(target->m_ppHandle, 4, &x, &y);
    // The overlap test comes before the first step, so two footprints without extent give the
    // target's own position.
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);

    // A car takes half both widths plus 2 without any overlap test.
    TestUnit* car = w.Add(kKindCar, 0, 0, 5, 5);
    car->m_pType = &type;
    car->GetPointBesideObject(target->m_ppHandle, 8, &x, &y);
    EXPECT_EQ(x, 300);
    // Direction 8 is down. The halves are whole numbers: 20 / 2 = 10 and 41 / 2 = 20.
    EXPECT_EQ(y, 300 + 10 + 20 + 2);

    // Approach: the mover's half width + 2 in front of the anchor, plus the packed offset.
    int32_t offset = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(-7)) << 16) | 5u);
    person->GetApproachPoint(target->m_ppHandle, 4, offset, &x, &y);
    EXPECT_EQ(x, 300 + 5 + 12);
    EXPECT_EQ(y, 300 - 7);
    // Rewriting the kind lets one object serve for several cases. A house is approached from its
    // draw origin instead of its position, and direction 0 puts the 12 units above it.
    target->m_iKind = kKindHouse;
    target->m_fDrawX = 250;
    target->m_fDrawY = 260;
    person->GetApproachPoint(target->m_ppHandle, 0, 0, &x, &y);
    EXPECT_EQ(x, 250);
    EXPECT_EQ(y, 260 - 12);
    // A car is approached at its draw origin plus the offset of frame 0 of its standing
    // graphic for its direction.
    CMovedObjectType carType("F101");
    CBankSprite standing(1);
    standing.m_pFrames[0].iXOffset = 10;
    standing.m_pFrames[0].iYOffset = -6;
    CAnimation stand{};
    stand[2] = &standing;
    carType.m_pStand = &stand;
    target->m_iKind = kKindCar;
    target->m_pType = &carType;
    target->m_cActDir = 2;
    person->GetApproachPoint(target->m_ppHandle, 0, 0, &x, &y);
    EXPECT_EQ(x, 260);
    EXPECT_EQ(y, 254 - 12);
}

namespace {
// The root record alone (the test units append the moved-object fields).
std::vector<uint8_t> SaveOf(CBaseObject& o) {
    Platform::MemorySink sink;
    Platform::BinaryWriter w(sink);
    // The qualified call bypasses a virtual override, which would add the moved-object fields to
    // the bytes.
    o.CBaseObject::SaveState(w);
    return sink.Data();
}
} // namespace

TEST(BaseObject, SaveRecordByteForByte) {
    WorldScope w;
    ServicesScope services;
    g_WorldServices.objectTypeCategory = [](const CBaseType*) { return std::string("Trees"); };
    TestUnit* car = w.Add(kKindCar, 10, 10);
    CBaseType type("Tree01");
    type.m_iHotX = 3;
    type.m_iHotY = 4;
    TestUnit* o = w.Add(kKindObject, 0, 0, 1, 1);
    o->InitType(&type);
    o->m_fDrawX = 20;
    o->m_fDrawY = 30;
    // The position is the draw origin plus the type's hotspot: 20 + 3 = 23 and 30 + 4 = 34.
    o->SetPosition(23, 34, false, 0);
    o->SetName("baum");
    o->m_pText = "x";
    o->m_aEscape[1] = SEscapeVector{0.5f, -0.25f, 7};
    o->m_iHeight = 9;
    g_dwGameTime = 5000;
    o->m_dwFrameTime = 4900;
    o->m_iLayer = 3;
    o->m_cDrawLevel = -2;
    o->m_iEnergy = 1000;
    // Just the id is set, not m_ppLink, so the car's slot in the record has to be found from the
    // id.
    o->m_iLinkId = car->m_iId;

    Platform::MemorySink sink;
    Platform::BinaryWriter g(sink);
    g.I32(o->m_iId);
    g.I32(o->m_iScreenId);
    for (int k = 0; k < 6; ++k) {
        g.F32(k == 1 ? 0.5f : 0.0f);
        g.F32(k == 1 ? -0.25f : 0.0f);
        g.I32(k == 1 ? 7 : 0);
    }
    g.I32(1);
    // Type name, category, name and text follow each other, each with an int32 length that counts
    // the closing zero: Tree01 has 6 letters and length 7. The size less 1 drops the literal's own
    // terminator.
    const char strings[] = "\x07\0\0\0Tree01\0\x06\0\0\0Trees\0\x05\0\0\0baum\0\x02\0\0\0x\0";
    g.Bytes(strings, sizeof strings - 1);
    g.F32(20);
    g.F32(30);
    g.F32(23);
    g.F32(34);
    g.I32(9);
    g.U8(1);
    g.U8(0);
    // The frame time is saved as an age, 5000 - 4900 = 100, not as the clock value.
    g.I32(100);
    g.I32(3);
    g.I32(4);
    o->m_Footprint.SaveRaw(g); // n = 4, the vertices, four flag bytes
    g.I32(o->m_rcCells.firstColumn);
    g.I32(o->m_rcCells.firstRow);
    g.I32(o->m_rcCells.lastColumn);
    g.I32(o->m_rcCells.lastRow);
    g.I32(1);
    g.U8(1);
    g.I8(-2);
    g.I32(3);
    g.I32(0);
    g.I32(0);
    g.I32(1000);
    g.U8(0);
    g.I32(car->m_iId);
    g.I32(0); // the car's slot
    g.I32(-1);
    g.I32(1234);
    const std::vector<uint8_t> bytes = SaveOf(*o);
    // The strings take 36 of these bytes and the footprint 24: a count, four vertices of 4 bytes
    // and four flags.
    ASSERT_EQ(bytes.size(), 233u);
    EXPECT_EQ(bytes, sink.Data());

    // Without a type only int32 0 is written, also for kind 1.
    o->m_pType = nullptr;
    const std::vector<uint8_t> untyped = SaveOf(*o);
    // The name's 11 bytes and the category's 10 give way to a 4-byte zero: 21 - 4 = 17.
    EXPECT_EQ(untyped.size(), bytes.size() - 17);
    int32_t typeLength = -1;
    // The type name's length stands at 84: two ids (8), six push vectors of 12 bytes (72) and one
    // int32 (4).
    std::memcpy(&typeLength, untyped.data() + 84, 4);
    EXPECT_EQ(typeLength, 0);
}

TEST(BaseObject, LoadStateRestoresAndChecksTheRecord) {
    WorldScope w;
    ServicesScope services;
    // Two object types of one name: the record's category tells them apart.
    TypeHolderScope holder;
    holder.types.AddType(std::make_unique<CObjectType>("Tree01", "Misc"));
    CObjectType* type = holder.types.AddType(std::make_unique<CObjectType>("Tree01", "Trees"));
    TestUnit* car = w.Add(kKindCar, 10, 10);
    TestUnit* o = w.Add(kKindObject, 50, 60, 2, 2);
    o->m_pType = type;
    o->m_iLinkId = car->m_iId;
    o->m_Footprint.m_pCornerFlags[2] = 1;
    std::vector<uint8_t> bytes = SaveOf(*o);

    TestUnit copy(kKindObject, 1, 1);
    // Gives the unit an action to lose: loading must empty the queue.
    copy.AddAction(4, 0);
    Platform::BinaryReader r = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(copy.CBaseObject::LoadState(r));
    EXPECT_EQ(copy.m_iId, o->m_iId);
    EXPECT_EQ(copy.m_pType, type);
    EXPECT_EQ(copy.m_fPosX, 50.0f);
    EXPECT_EQ(copy.m_ppLink, car->m_ppHandle);
    EXPECT_EQ(copy.m_Footprint.m_iCount, 4);
    EXPECT_EQ(copy.m_Footprint.GetCornerFlag(2), 1);
    EXPECT_EQ(copy.GetActionCount(), 0);

    // Offsets from the end of the record: trailer, sound index, link index.
    auto patched = [&](size_t fromEnd, int32_t value) {
        std::vector<uint8_t> b = bytes;
        std::memcpy(b.data() + b.size() - fromEnd, &value, 4);
        return b;
    };
    // Fields before the strings sit at fixed offsets from the start, those after them at fixed
    // offsets from the end, since the strings vary in length.
    auto patchedAt = [&](size_t at, float value) {
        std::vector<uint8_t> b = bytes;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    auto patchedFloat = [&](size_t fromEnd, float value) { return patchedAt(bytes.size() - fromEnd, value); };
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
        bool ok;
        bool linked;
    };
    // Counted from the end, 113 and 109 are the draw origin, 101 is position y, 97 the height, 83
    // the hotspot's y, 43 the cell box's last row and 12 the link's slot. From the start, 8 + 12
    // is x of push vector 1. The short record loses the trailer and one byte of the sound index.
    const Case cases[] = {
        {"no link", patched(12, -1), true, false},
        {"link beyond the car table", patched(12, 1000), false, false},
        {"cell box beyond the grid", patched(12 + 4 + 1 + 12 + 4 + 1 + 1 + 4 + 4, 600), false, false},
        // Places are truncated to whole units for the screen rectangle: no NaN, nothing far off the map.
        {"draw origin x NaN", patchedFloat(113, std::nanf("")), false, false},
        {"draw origin y 3e9", patchedFloat(109, 3e9f), false, false},
        {"position y infinite", patchedFloat(101, std::numeric_limits<float>::infinity()), false, false},
        {"height at the int32 limit", patched(97, INT32_MAX), false, false},
        {"hotspot far off the map", patched(83, -2000000000), false, false},
        {"push vector NaN", patchedAt(8 + 12, std::nanf("")), false, false},
        {"draw origin at the edge of the range", patchedFloat(113, -1048576.0f), true, true},
        {"short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 5), false, false},
    };
    for (const Case& c : cases) {
        // A new unit for each record, so that nothing a refused load left behind reaches the next
        // case.
        TestUnit t(kKindObject, 1, 1);
        Platform::BinaryReader cr = Platform::BinaryReader::FromMemory(c.record.data(), c.record.size());
        EXPECT_EQ(t.CBaseObject::LoadState(cr), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(t.m_ppLink != nullptr, c.linked) << c.name;
        }
    }
}
