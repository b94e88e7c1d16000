/*
 * Checks that a floor polygon keeps its integer ring, reflex corner flags, float copy and bounds
 * consistent while it is loaded, edited, moved and saved, and that CFPHolder recycles the nodes
 * behind the float copies. Most polygon tests fill a ring through LoadRing or Place, apply one
 * operation and then look at the public fields directly. The integer ring takes only the whole
 * part of an offset, while the float copy keeps the fraction, so the two are checked separately.
 * The pool is reached through the global g_pFPHolder, which has to be set before a polygon makes
 * its float copy and reset before the pool goes away.
 */
#include "Base/FloorPolygon.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "Base/PolygonFixtures.h"

using kv2test::LoadRing;
using kv2test::Place;
using kv2test::Rect;
using kv2test::Reversed;
using kv2test::Ring;

namespace {
// Adds the flag values up, which equals the number of reflex corners as long as a flag is 0 or 1.
int FlagCount(const CFloorPolygon& p) {
    int n = 0;
    for (int i = 0; i < p.m_iCount; ++i)
        n += p.GetCornerFlag(i);
    return n;
}

// A 20 by 20 square with one 10 by 10 quarter cut out. Vertex 3, (10, 10), is its only reflex
// corner, and several tests below rely on that index.
Ring Ell() { return {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}; }

// Runs the callback on a writer over a memory sink and returns what it wrote, so that saved forms
// can be compared byte by byte.
std::vector<uint8_t> Bytes(const std::function<void(Platform::BinaryWriter&)>& write) {
    Platform::MemorySink sink;
    Platform::BinaryWriter w(sink);
    write(w);
    return sink.Data();
}
} // namespace

TEST(FloorPolygon, ReflexFlagsOnlyAtInnerCornersOfNonConvexRings) {
    struct Case {
        const char* name;
        Ring ring;
        int flags;
        int flaggedVertex; // -1: none
    };
    // Reversing the six corners of the L moves the inner one from index 3 to 5 - 3 = 2. The U has
    // two inner corners, (10, 20) and (20, 20), so a single index cannot name them and only the
    // count is checked.
    const Case cases[] = {
        {"triangle", {{0, 0}, {10, 0}, {5, 8}}, 0, -1},
        {"square", Rect(0, 0, 10, 10), 0, -1},
        {"square ccw", Reversed(Rect(0, 0, 10, 10)), 0, -1},
        {"pentagon with collinear point", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, -1},
        {"octagon", {{4, 0}, {8, 0}, {12, 4}, {12, 8}, {8, 12}, {4, 12}, {0, 8}, {0, 4}}, 0, -1},
        {"L clockwise", Ell(), 1, 3},
        {"L counter-clockwise", Reversed(Ell()), 1, 2},
        {"U shape", {{0, 0}, {10, 0}, {10, 20}, {20, 20}, {20, 0}, {30, 0}, {30, 30}, {0, 30}}, 2, -1},
    };
    for (const Case& c : cases) {
        CFloorPolygon p;
        LoadRing(p, c.ring);
        EXPECT_EQ(FlagCount(p), c.flags) << c.name;
        if (c.flaggedVertex >= 0) {
            EXPECT_EQ(p.GetCornerFlag(c.flaggedVertex), 1) << c.name;
        }
    }
}

TEST(FloorPolygon, WindingAndTurnSign) {
    CFloorPolygon cw, ccw, empty;
    LoadRing(cw, Rect(0, 0, 10, 10));
    LoadRing(ccw, Reversed(Rect(0, 0, 10, 10)));
    EXPECT_FALSE(cw.IsCounterClockwise());
    EXPECT_TRUE(ccw.IsCounterClockwise());
    EXPECT_FALSE(empty.IsCounterClockwise());
    // The sign is that of the cross product of the two edges: (10, 0) and (0, 10) give 100, hence
    // 1. Turning the other way gives -1, and collinear points give 0.
    EXPECT_EQ(GetTurnSign({0, 0}, {10, 0}, {10, 10}), 1);
    EXPECT_EQ(GetTurnSign({0, 0}, {10, 0}, {10, -10}), -1);
    EXPECT_EQ(GetTurnSign({0, 0}, {10, 0}, {20, 0}), 0);
    // x decides first and y only breaks a tie, so (0, 5) sorts before (1, 0).
    EXPECT_EQ(ComparePackedPoints({0, 5}, {1, 0}), -1);
    EXPECT_EQ(ComparePackedPoints({1, 5}, {1, 0}), 1);
    EXPECT_EQ(ComparePackedPoints({1, 5}, {1, 5}), 0);
    // An index past the four corners answers false.
    EXPECT_FALSE(cw.IsReflexCorner(7));
}

TEST(FloorPolygon, InsertAndRemoveVertices) {
    CFloorPolygon p;
    p.InsertVertex(0, 0, 0);
    p.InsertVertex(5, 10, 0); // beyond the end: appended
    p.InsertVertex(2, 10, 10);
    p.InsertVertex(0, 0, 10); // in front
    // The ring now reads (0, 10), (0, 0), (10, 0), (10, 10).
    ASSERT_EQ(p.m_iCount, 4);
    EXPECT_EQ(p.m_pVertices[0].y, 10);
    EXPECT_EQ(p.m_pVertices[3].x, 10);
    EXPECT_EQ(p.m_pVertices[3].y, 10);

    // A vertex equal to a neighbour leaves the ring as it was.
    p.InsertVertex(1, 0, 0);
    // Index 4 is the end of the ring, so the equal neighbour is the vertex before it; in the
    // insertion at index 1 it was the one after.
    p.InsertVertex(4, 10, 10);
    ASSERT_EQ(p.m_iCount, 4);
    EXPECT_EQ(p.m_pVertices[1].x, 0);
    EXPECT_EQ(p.m_pVertices[1].y, 0);

    // Cutting a notch into the corner (0, 10) makes an L with one reflex corner.
    p.InsertVertex(4, 5, 10);
    p.InsertVertex(5, 5, 5);
    p.InsertVertex(6, 0, 5);
    // Dropping (0, 10) leaves (0, 0), (10, 0), (10, 10), (5, 10), (5, 5), (0, 5), with the reflex
    // corner (5, 5) at index 4. The flags have to follow both the shift of the indices and the new
    // shape.
    EXPECT_TRUE(p.RemoveVertex(0));
    ASSERT_EQ(p.m_iCount, 6);
    EXPECT_EQ(FlagCount(p), 1);
    EXPECT_EQ(p.GetCornerFlag(4), 1);

    // With six corners the valid indices are 0 to 5, so this is the first one past the end.
    EXPECT_FALSE(p.RemoveVertex(6));
    EXPECT_FALSE(p.RemoveVertex(-1));
    EXPECT_TRUE(p.RemoveVertex(4)); // the inner corner: a convex pentagon is left
    EXPECT_EQ(FlagCount(p), 0);
    // Removal has to keep working below three corners, and taking the last one releases both
    // arrays.
    while (p.m_iCount > 0)
        ASSERT_TRUE(p.RemoveVertex(0));
    EXPECT_EQ(p.m_pVertices, nullptr);
    EXPECT_EQ(p.m_pCornerFlags, nullptr);
}

TEST(FloorPolygon, TranslatedBoundsAreTheBoundsOfTheMovedCopy) {
    // The collision query takes these bounds in place of a moved copy: any
    // difference, down to the last bit, would change which objects it meets.
    struct Case {
        Ring ring;
        float dx, dy;
    };
    const Case cases[] = {
        {Ell(), 10.7f, -3.2f},
        {Ell(), -0.3f, 0.0f},
        {{{-7, 3}, {5, -9}, {12, 14}}, 1234.567f, 9876.543f},
        {{{300, 200}, {-300, 200}, {-300, -200}, {300, -200}}, 19199.9f, 0.1f},
        {{{1, 1}, {3, 1}, {3, 2}, {2, 5}, {1, 2}}, -17.25f, 4711.0039f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        CFloorPolygon source, moved;
        LoadRing(source, c.ring);
        moved.AssignTranslated(source, c.dx, c.dy);
        SFloatBounds b{};
        ASSERT_TRUE(source.GetTranslatedBounds(c.dx, c.dy, &b));
        // EXPECT_EQ compares the floats exactly, whereas EXPECT_FLOAT_EQ would let a difference of
        // a few last bits pass.
        EXPECT_EQ(b.minX, moved.m_fMinX);
        EXPECT_EQ(b.maxX, moved.m_fMaxX);
        EXPECT_EQ(b.minY, moved.m_fMinY);
        EXPECT_EQ(b.maxY, moved.m_fMaxY);
    }
    // Two corners get no float copy, so no bounds either.
    CFloorPolygon line;
    LoadRing(line, {{0, 0}, {10, 0}});
    SFloatBounds b{};
    EXPECT_FALSE(line.GetTranslatedBounds(1.0f, 1.0f, &b));
}

TEST(FloorPolygon, AssignTranslatedKeepsTheFractionInTheFloatCopyOnly) {
    CFloorPolygon source, p;
    LoadRing(source, Ell());
    // An inside-out rectangle, left beyond right and top beyond bottom, so that the bounds of the
    // moved ring replace all four values.
    p.m_iLeft = p.m_iTop = 1000;
    p.m_iRight = p.m_iBottom = -1000;
    p.AssignTranslated(source, 10.7f, -3.2f);
    ASSERT_EQ(p.m_iCount, 6);
    const SPointF* f = p.GetFloatVertices();
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 6; ++i) {
        // The offset is truncated before it is added. For y = 10, 10 + trunc(-3.2) is 7, while
        // truncating the sum 6.8 would give 6 and distort the ring.
        EXPECT_EQ(p.m_pVertices[i].x, source.m_pVertices[i].x + 10);
        EXPECT_EQ(p.m_pVertices[i].y, source.m_pVertices[i].y - 3);
        EXPECT_FLOAT_EQ(f[i].x, source.m_pVertices[i].x + 10.7f);
        EXPECT_FLOAT_EQ(f[i].y, source.m_pVertices[i].y - 3.2f);
    }
    EXPECT_FLOAT_EQ(p.m_fMinX, 10.7f);
    EXPECT_FLOAT_EQ(p.m_fMaxX, 30.7f);
    EXPECT_FLOAT_EQ(p.m_fMinY, -3.2f);
    EXPECT_FLOAT_EQ(p.m_fMaxY, 16.8f);
    EXPECT_EQ(FlagCount(p), 1);
    // trunc(-3.2) - 1 and trunc(30.7) + 1: the rectangle widens toward zero-truncated bounds.
    EXPECT_EQ(p.m_iTop, -4);
    // In the same way trunc(16.8) + 1 is 17 and trunc(10.7) - 1 is 9, so the integer rectangle
    // encloses the float bounds.
    EXPECT_EQ(p.m_iBottom, 17);
    EXPECT_EQ(p.m_iLeft, 9);
    EXPECT_EQ(p.m_iRight, 31);
}

TEST(FloorPolygon, MovedOntoItselfItKeepsItsCornerFlags) {
    CFloorPolygon p;
    LoadRing(p, Ell());
    ASSERT_EQ(p.GetCornerFlag(3), 1); // the inner corner of the L
    // Source and target are the same object here, so the ring and flags must survive being read
    // and written in one call.
    p.AssignTranslated(p, 2.5f, 1.0f);
    EXPECT_EQ(p.m_pVertices[0].x, Ell()[0].x + 2);
    EXPECT_EQ(FlagCount(p), 1);
    EXPECT_EQ(p.GetCornerFlag(3), 1);
    p.UpdateFloatCopy(p, 0.5f, 0.5f);
    EXPECT_EQ(FlagCount(p), 1);
    EXPECT_EQ(p.GetCornerFlag(3), 1);
}

TEST(FloorPolygon, FloatCopyNeedsThreeVertices) {
    CFloorPolygon source, p;
    LoadRing(source, {{0, 0}, {10, 0}});
    p.AssignTranslated(source, 1.5f, 0);
    EXPECT_EQ(p.m_iCount, 2);
    EXPECT_EQ(p.m_pFloatCopy, nullptr);
    EXPECT_EQ(FlagCount(p), 0);
    // The moved segment runs from x = 1 to 11 at y = 0, so (5, 0) lies on it, yet without a float
    // copy the answer is false.
    EXPECT_FALSE(IsPointInPolygonF(p, 5, 0));
}

TEST(FloorPolygon, TranslateIntoWritesRingCopyAndBoundsButNotFlags) {
    CFloorPolygon source, target;
    LoadRing(source, Rect(0, 0, 10, 10));
    LoadRing(target, Ell());
    // A marker value: unlike AssignTranslated, TranslateInto must leave the integer rectangle
    // alone.
    target.m_iLeft = 77;
    source.TranslateInto(target, -2.5f, 4.25f);
    ASSERT_EQ(target.m_iCount, 4);
    EXPECT_EQ(target.m_pCornerFlags, nullptr); // the ring size changed
    // Vertex 2 is (10, 10): the ring gets 10 + trunc(-2.5) = 8 and 10 + 4 = 14, while the float
    // copy gets 7.5.
    EXPECT_EQ(target.m_pVertices[2].x, 8);
    EXPECT_EQ(target.m_pVertices[2].y, 14);
    ASSERT_NE(target.GetFloatVertices(), nullptr);
    EXPECT_FLOAT_EQ(target.GetFloatVertices()[2].x, 7.5f);
    EXPECT_FLOAT_EQ(target.m_fMinY, 4.25f);
    EXPECT_FLOAT_EQ(target.m_fMaxX, 7.5f);
    EXPECT_EQ(target.m_iLeft, 77);

    // Same size: the flags stay as they were.
    CFloorPolygon ell, moved;
    LoadRing(ell, Ell());
    LoadRing(moved, Rect(0, 0, 1, 1));
    // Index 9 is past the end, so both points are appended. They bring the square to six corners,
    // the size of the L, which is all that matters here.
    moved.InsertVertex(9, 0, 2);
    moved.InsertVertex(9, 0, 3);
    ASSERT_EQ(moved.m_iCount, 6);
    // The pointer itself is kept for comparison, so replacing the array would show even if its
    // contents were equal.
    uint8_t* flags = moved.m_pCornerFlags;
    ell.TranslateInto(moved, 1, 1);
    EXPECT_EQ(moved.m_pCornerFlags, flags);
}

TEST(FloorPolygon, CenterAndExtents) {
    // Done before the extent calls below, which take a direction index.
    InitDirectionTable();
    CFloorPolygon empty, one, rect;
    LoadRing(one, {{5, 7}});
    LoadRing(rect, Rect(-10, -4, 20, 6));
    // Starting from -1 shows that GetCenter really writes 0 for an empty ring.
    int x = -1, y = -1;
    empty.GetCenter(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    rect.GetCenter(&x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 1);
    // An empty ring yields this large negative value and not 0, so a caller that compares extents
    // has to allow for it.
    EXPECT_EQ(empty.GetExtentAlong(3, 0, 0), -1999997);
    EXPECT_EQ(empty.GetExtentAcross(3, 0, 0), -1999997);
    // Extents count both end points, so a single point measures 1 in each of the 16 directions.
    for (int d = 0; d < 16; ++d) {
        EXPECT_EQ(one.GetExtentAlong(d, 5, 7), 1) << d;
        EXPECT_EQ(one.GetExtentAcross(d, 5, 7), 1) << d;
    }
    // x runs from -10 to 20, which is 31 with both ends, and y from -4 to 6, which is 11.
    // Direction 8 is half a turn from 0 and measures the same; direction 4 is a quarter turn, so
    // the extent along it is the height.
    EXPECT_EQ(rect.GetExtentAlong(0, 5, 1), 31);
    EXPECT_EQ(rect.GetExtentAcross(0, 5, 1), 11);
    EXPECT_EQ(rect.GetExtentAlong(8, 5, 1), 31);
    EXPECT_EQ(rect.GetExtentAlong(4, 5, 1), 11);
}

TEST(FloorPolygon, LoadGivesBoundsAndFlagsButNoFloatCopy) {
    CFloorPolygon p;
    LoadRing(p, Ell());
    EXPECT_EQ(p.m_iCount, 6);
    EXPECT_EQ(p.m_pFloatCopy, nullptr);
    EXPECT_EQ(p.m_fMinX, 0.0f);
    EXPECT_EQ(p.m_fMaxX, 20.0f);
    EXPECT_EQ(p.m_fMaxY, 20.0f);
    EXPECT_EQ(FlagCount(p), 1);
}

TEST(FloorPolygon, SavedFormRoundTripsAndKeepsStoredFlags) {
    Ring square = Rect(0, 0, 10, 10);
    std::vector<uint8_t> bytes = Bytes([&](Platform::BinaryWriter& w) {
        kv2w::WriteSavedFloorPolygon(w, square, {0, 1, 0, 1});
    });
    // A four-byte count, four bytes of coordinates per corner, then one flag byte per corner: 24
    // bytes here.
    ASSERT_EQ(bytes.size(), 4u + 4 * 4 + 4);
    Platform::BinaryReader r = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    CFloorPolygon p;
    // A marker value that shows whether LoadRaw recomputes the bounds.
    p.m_fMinX = 123.0f;
    ASSERT_TRUE(p.LoadRaw(r));
    EXPECT_EQ(p.m_iCount, 4);
    EXPECT_EQ(p.GetCornerFlag(1), 1); // a convex ring, but the stored flags win
    EXPECT_EQ(p.GetCornerFlag(3), 1);
    EXPECT_EQ(p.m_fMinX, 123.0f); // bounds untouched
    EXPECT_EQ(Bytes([&](Platform::BinaryWriter& w) { p.SaveRaw(w); }), bytes);
}

// Rings of every size a footprint has, small and large: a moved polygon keeps its
// ring, flags and float copy and leaves the source empty, and the saved form reads back
// the same after the ring grew and shrank by single corners.
TEST(FloorPolygon, MovedAndResizedRingsOfEverySizeKeepTheirCorners) {
    // A star: its inner corners are the reflex ones.
    auto star = [](int n) {
        Ring ring;
        for (int i = 0; i < n; ++i) {
            const double a = 6.283185307179586 * i / n, r = i % 2 ? 40.0 : 100.0;
            ring.push_back({static_cast<int16_t>(std::lround(r * std::cos(a))),
                            static_cast<int16_t>(std::lround(r * std::sin(a)))});
        }
        return ring;
    };
    auto expectRing = [](const CFloorPolygon& p, const Ring& ring, const std::vector<uint8_t>& flags) {
        // ASSERT leaves only this lambda, which is enough to keep the loop from reading past a
        // ring of the wrong size.
        ASSERT_EQ(p.m_iCount, static_cast<int>(ring.size()));
        for (size_t i = 0; i < ring.size(); ++i) {
            EXPECT_EQ(p.m_pVertices[i].x, ring[i].x) << i;
            EXPECT_EQ(p.m_pVertices[i].y, ring[i].y) << i;
            EXPECT_EQ(p.GetCornerFlag(static_cast<int>(i)), flags[i]) << i;
        }
    };
    // Judged by the size classes in the pool tests below, 4 fills the smallest class, 8 and 9 lie
    // on either side of a step, and 33 is beyond the largest.
    for (int n : {4, 6, 7, 8, 9, 10, 16, 33}) {
        SCOPED_TRACE(n);
        const Ring ring = star(n);
        CFloorPolygon source;
        // Both offsets have a whole part of zero, so the integer ring stays equal to the input and
        // only the float copy shows the shift.
        Place(source, ring, 0.5f, 0.25f);
        std::vector<uint8_t> flags;
        for (int i = 0; i < n; ++i)
            flags.push_back(static_cast<uint8_t>(source.GetCornerFlag(i)));
        // Even stars have their inner corners reflex.
        EXPECT_EQ(FlagCount(source), n % 2 == 0 && n >= 6 ? n / 2 : FlagCount(source));

        // The source is read again on purpose: being empty after a move is part of what the class
        // promises, not just a valid but unknown state.
        CFloorPolygon moved(std::move(source));
        EXPECT_EQ(source.m_iCount, 0);
        EXPECT_EQ(source.m_pVertices, nullptr);
        EXPECT_EQ(source.GetFloatVertices(), nullptr);
        expectRing(moved, ring, flags);
        ASSERT_NE(moved.GetFloatVertices(), nullptr);
        EXPECT_EQ(moved.GetFloatVertices()[1].x, static_cast<float>(ring[1].x) + 0.5f);

        CFloorPolygon assigned;
        // The target starts with a ring and float copy of its own, so the move assignment has to
        // replace existing contents.
        Place(assigned, Rect(0, 0, 5, 5));
        assigned = std::move(moved);
        EXPECT_EQ(moved.m_iCount, 0);
        expectRing(assigned, ring, flags);
        // The source can be filled again without touching what it gave away.
        Place(moved, Rect(0, 0, 5, 5));
        expectRing(assigned, ring, flags);

        // One corner more and one less again: the ring is the same.
        assigned.InsertVertex(n, 100, 1);
        // The new corner (100, 1) differs from both neighbours, among them (100, 0) at index 0; an
        // equal one would have been dropped and the count unchanged.
        ASSERT_EQ(assigned.m_iCount, n + 1);
        EXPECT_EQ(assigned.m_pVertices[n].x, 100);
        EXPECT_EQ(assigned.m_pVertices[n - 1].x, ring[static_cast<size_t>(n - 1)].x);
        ASSERT_TRUE(assigned.RemoveVertex(n));
        expectRing(assigned, ring, flags);
        // Inserting in front shifts every corner by one, so the flags must move up and back down
        // with the vertices.
        assigned.InsertVertex(0, 100, -1);
        EXPECT_EQ(assigned.m_pVertices[1].x, ring[0].x);
        ASSERT_TRUE(assigned.RemoveVertex(0));
        expectRing(assigned, ring, flags);

        const std::vector<uint8_t> saved = Bytes([&](Platform::BinaryWriter& w) { assigned.SaveRaw(w); });
        // Five bytes per corner, four for the coordinates and one for the flag, after the
        // four-byte count: 169 for n = 33.
        ASSERT_EQ(saved.size(), 4u + 5u * static_cast<size_t>(n));
        Platform::BinaryReader r = Platform::BinaryReader::FromMemory(saved.data(), saved.size());
        CFloorPolygon loaded;
        // Gives LoadRaw an old ring of another size to replace.
        LoadRing(loaded, Rect(0, 0, 5, 5));
        ASSERT_TRUE(loaded.LoadRaw(r));
        expectRing(loaded, ring, flags);
    }
}

TEST(FloorPolygon, MalformedCountsFailBothStreamForms) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Writes the count n independently of the zero bytes after it, so that the two can disagree.
    auto count = [](int32_t n, int vertices, int extra) {
        return Bytes([&](Platform::BinaryWriter& w) {
            w.I32(n);
            w.Zeros(static_cast<size_t>(vertices) * 4 + static_cast<size_t>(extra));
        });
    };
    // 0x40000000 corners of four bytes come to 2^32, which wraps to 0 in 32-bit arithmetic, so the
    // count must be checked before a size is computed from it. The short ring announces 20 bytes
    // of coordinates and brings 8, and the last case ends inside the count itself.
    const Case cases[] = {
        {"negative", count(-1, 4, 4)},
        {"huge", count(0x40000000, 4, 4)},
        {"above the limit", count(kMaxFloorPolygonVertices + 1, 4, 4)},
        {"short ring", count(5, 2, 0)},
        {"no count", {1, 0}},
    };
    for (const Case& c : cases) {
        for (int raw = 0; raw < 2; ++raw) {
            Platform::BinaryReader r = Platform::BinaryReader::FromMemory(c.bytes.data(), c.bytes.size());
            CFloorPolygon p;
            // The polygon starts out filled, because a failed load has to leave it empty and not
            // with its former ring.
            LoadRing(p, Ell());
            bool ok = raw ? p.LoadRaw(r) : p.Load(r, 1);
            EXPECT_FALSE(ok) << c.name << " raw " << raw;
            // A bad count marks the reader as failed too, even where its four bytes could be read,
            // so the error also shows on the stream.
            EXPECT_TRUE(r.Failed()) << c.name;
            EXPECT_EQ(p.m_iCount, 0) << c.name;
            EXPECT_EQ(p.m_pVertices, nullptr) << c.name;
        }
    }
    // The saved form without its flag bytes is short too.
    std::vector<uint8_t> noFlags = count(4, 4, 0);
    Platform::BinaryReader r = Platform::BinaryReader::FromMemory(noFlags.data(), noFlags.size());
    CFloorPolygon p;
    EXPECT_FALSE(p.LoadRaw(r));
    // The coordinates were complete here, but the ring is not kept without its flags.
    EXPECT_EQ(p.m_iCount, 0);
}

TEST(FPHolder, SizeClassesAndReuse) {
    CFPHolder pool;
    SFPNode* eight = pool.AllocVertices(8);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->iCapacity, 8);
    pool.FreeVertices(eight);
    // List 1 holds the nodes for eight vertices; lists 0, 2 and 3 serve 4, 16 and 32.
    EXPECT_EQ(pool.GetFreeCount(1), 1);
    SFPNode* five = pool.AllocVertices(5);
    // A request for five rounds up to eight, so it gets the node just freed. The node must leave
    // the list without links to it.
    EXPECT_EQ(five, eight);
    EXPECT_EQ(five->pPrev, nullptr);
    EXPECT_EQ(five->pNext, nullptr);
    EXPECT_EQ(pool.GetFreeCount(1), 0);

    // Requests up to 32 round up to a class, and 0 still gets the smallest node; larger ones get
    // exactly what they ask for. Each node is freed before the next request, so 17 and 32 use the
    // same one in turn and each list ends up with a single node.
    const struct { int n, capacity; } classes[] = {{0, 4}, {4, 4}, {9, 16}, {17, 32}, {32, 32}, {33, 33}, {100, 100}};
    for (const auto& c : classes) {
        SFPNode* node = pool.AllocVertices(c.n);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->iCapacity, c.capacity) << c.n;
        pool.FreeVertices(node);
    }
    // The two large nodes went back to the heap; the others wait in their lists.
    EXPECT_EQ(pool.GetFreeCount(0), 1);
    EXPECT_EQ(pool.GetFreeCount(2), 1);
    EXPECT_EQ(pool.GetFreeCount(3), 1);
    pool.FreeVertices(five);
    pool.FreeAll();
    for (int c = 0; c < CFPHolder::kClassCount; ++c)
        EXPECT_EQ(pool.GetFreeCount(c), 0);
}

// Requests round up to a class, but freed nodes are filed by rounding their capacity down. That
// way each node in a list is large enough for any request the list serves.
TEST(FPHolder, AHeapNodeIsFiledByWhatItHolds) {
    CFPHolder pool;
    // Five vertices serve a request of four, never one of eight.
    pool.FreeVertices(CFPHolder::NewNode(5));
    EXPECT_EQ(pool.GetFreeCount(0), 1);
    EXPECT_EQ(pool.GetFreeCount(1), 0);
    SFPNode* eight = pool.AllocVertices(8);
    ASSERT_NE(eight, nullptr);
    // List 1 is empty, so this is a new node, and the one with five vertices stays in list 0.
    EXPECT_GE(eight->iCapacity, 8);
    EXPECT_EQ(pool.GetFreeCount(0), 1);
    SFPNode* four = pool.AllocVertices(4);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->iCapacity, 5);
    // Twenty go with sixteen; three hold no class and go back to the heap.
    pool.FreeVertices(CFPHolder::NewNode(20));
    pool.FreeVertices(CFPHolder::NewNode(3));
    EXPECT_EQ(pool.GetFreeCount(2), 1);
    // The node of five was taken by the request for four, and the node of three was not filed.
    EXPECT_EQ(pool.GetFreeCount(0), 0);
    SFPNode* sixteen = pool.AllocVertices(16);
    EXPECT_EQ(sixteen->iCapacity, 20);
    for (SFPNode* node : {eight, four, sixteen})
        pool.FreeVertices(node);
}

TEST(FPHolder, FootprintsRecycleTheirFloatCopies) {
    CFPHolder pool;
    // The inner block makes both polygons end while the pool is still alive and installed.
    g_pFPHolder = &pool;
    {
        CFloorPolygon source, p;
        LoadRing(source, Ell());
        p.AssignTranslated(source, 1, 1);
        SFPNode* first = p.m_pFloatCopy;
        ASSERT_NE(first, nullptr);
        // Six corners round up to the class of eight.
        EXPECT_EQ(first->iCapacity, 8);
        // Moving again hands the node back and takes the same one.
        p.AssignTranslated(source, 2, 2);
        EXPECT_EQ(p.m_pFloatCopy, first);
        EXPECT_EQ(pool.GetFreeCount(1), 0);
    }
    // Clear frees the copy to the heap, not to the pool.
    EXPECT_EQ(pool.GetFreeCount(1), 0);
    // The pool is a local object, so the global must be cleared before it is destroyed; later
    // tests would otherwise take nodes through a dangling pointer.
    g_pFPHolder = nullptr;
}
