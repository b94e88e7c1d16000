// The level's own records: scenery, paths and their spawner, wait points, gazer
// targets, global edges and the road graph, spots, liquid areas and the tiles.
#include "Action/Actions/Action_Wait.h"
#include "Action/MoveAction.h"
#include "Base/Picture.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/LiquidArea.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment.h"
#include "World/GazerTarget.h"
#include "World/GlobalEdge.h"
#include "World/Path.h"
#include "World/Spot.h"
#include "World/Terrain.h"
#include "World/TileManager.h"
#include "World/TypeFixture.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"
#include "World/WorldServices.h"
#include "writers/CarTypeWriter.h"
#include "writers/LevelWriter.h"
#include "writers/Pictures.h"
#include "writers/SampleLevel.h"
#include "writers/SampleTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace {

// The road graph as the crossing search is described, link against every link and
// again after each split: what the world's build must give, node for node.
std::vector<SRoadNode> RoadGraphByTheRule(const std::vector<CGlobalEdge*>& edges) {
    // Holds the edge points first, in the order of the edges, and then the crossings as they are
    // found. Nodes are only added at the end, so an index stays valid, and the test can compare
    // both graphs index by index.
    std::vector<SRoadNode> nodes;
    // A node without links: -1 in a neighbour slot means that no link leaves in that direction.
    auto empty = [](int32_t x, int32_t y) {
        SRoadNode n;
        n.iX = x;
        n.iY = y;
        for (int d = 0; d < 16; ++d)
            n.aiNeighbours[d] = -1, n.aiSearch[d] = 0, n.aiValues[d] = -1;
        return n;
    };
    // Gives the one of 16 directions in which a point lies, clockwise from north. The angle does
    // not tell west from east, so a point to the west is turned to the other side: straight west
    // is 90, becomes 270 and falls into slot 12, while straight east stays 90 and falls into slot
    // 4.
    auto towards = [](const SRoadNode& n, int32_t px, int32_t py) {
        long double angle = GetAngleFromNorth(static_cast<float>(px - n.iX), static_cast<float>(py - n.iY));
        if (px <= n.iX)
            angle = 360.0L - angle;
        return GetDirectionIndex(static_cast<float>(angle), true);
    };
    for (const CGlobalEdge* e : edges) {
        const auto first = static_cast<int32_t>(nodes.size()), count = static_cast<int32_t>(e->m_Points.size());
        for (const SPoint16& p : e->m_Points)
            nodes.push_back(empty(p.x, p.y));
        for (int32_t k = 0; k < count; ++k) {
            SRoadNode& n = nodes[static_cast<size_t>(first + k)];
            // The point before comes first and the point after second, so if both lie in the same
            // direction slot the later one stays.
            for (int32_t other : {k - 1, k + 1}) {
                if (other < 0 || other >= count)
                    continue;
                const int d =
                    towards(n, e->m_Points[static_cast<size_t>(other)].x, e->m_Points[static_cast<size_t>(other)].y);
                n.aiNeighbours[d] = first + other;
                // The stretch between two points takes the value of the earlier point, seen from
                // either end. With the values 7, 8, 9 the first stretch has 7 and the second 8,
                // and the 9 is not used.
                n.aiValues[d] = e->m_piValues[static_cast<size_t>(std::min(k, other))];
            }
        }
    }
    // Looks up the value of the link that leads back. There may be none, because a slot holds one
    // link and a later one in the same direction replaces it; the caller's fallback is used then.
    auto valueOf = [&](int32_t from, int32_t to, int32_t fallback) {
        for (int d = 0; d < 16; ++d)
            if (nodes[static_cast<size_t>(from)].aiNeighbours[d] == to)
                return nodes[static_cast<size_t>(from)].aiValues[d];
        return fallback;
    };
    // Writes a link in one direction only and replaces whatever the slot held.
    auto link = [&](int32_t from, int32_t to, int32_t value) {
        const int d = towards(nodes[static_cast<size_t>(from)], nodes[static_cast<size_t>(to)].iX,
                              nodes[static_cast<size_t>(to)].iY);
        nodes[static_cast<size_t>(from)].aiNeighbours[d] = to;
        nodes[static_cast<size_t>(from)].aiValues[d] = value;
    };
    // Takes an end off its old partner and ties it to the crossing. The old link has to go first:
    // the new one may land in a different slot, and the end would then keep a link right through
    // the crossing.
    auto relink = [&](int32_t end, int32_t other, int32_t crossing, int32_t value) {
        SRoadNode& e = nodes[static_cast<size_t>(end)];
        for (int d = 0; d < 16; ++d)
            if (e.aiNeighbours[d] == other)
                e.aiNeighbours[d] = -1, e.aiValues[d] = -1;
        // The slot opposite to the one in which the crossing sees this end. If the crossing sees
        // it in the west, slot 12, the end gets (12 + 8) % 16 = 4, east. Taking the end's own
        // angle could round to another slot.
        const int back = (towards(nodes[static_cast<size_t>(crossing)], e.iX, e.iY) + 8) % 16;
        e.aiNeighbours[back] = crossing;
        e.aiValues[back] = value;
    };
    // Tests the link in slot da of node a against the links of the other nodes and splits at the
    // first crossing that counts. Returns true after one split, so that the caller tries the
    // shortened link again, and false when nothing is left to split.
    auto split = [&](int32_t a, int da) {
        const int32_t b = nodes[static_cast<size_t>(a)].aiNeighbours[da];
        if (b < 0)
            return false;
        for (int32_t c = 0; c < static_cast<int32_t>(nodes.size()); ++c) {
            // Links that share an end with this one meet it there already and are passed over,
            // here for one end and below for the other.
            if (c == a || c == b)
                continue;
            for (int dc = 0; dc < 16; ++dc) {
                const int32_t d = nodes[static_cast<size_t>(c)].aiNeighbours[dc];
                if (d < 0 || d == a || d == b)
                    continue;
                // Copies, not references: the push_back below can move the whole vector, and the
                // old values are needed after it.
                const SRoadNode na = nodes[static_cast<size_t>(a)], nb = nodes[static_cast<size_t>(b)];
                const SRoadNode nc = nodes[static_cast<size_t>(c)], nd = nodes[static_cast<size_t>(d)];
                int x = 0, y = 0;
                if (!IntersectSegments(na.iX, na.iY, nb.iX, nb.iY, nc.iX, nc.iY, nd.iX, nd.iY, &x, &y))
                    continue;
                // A crossing less than 5 units from a node in both x and y counts as that node and
                // adds nothing. This also lets the repeated splitting end, because the new pieces
                // keep meeting at the node just made.
                bool near = false;
                for (const SRoadNode& n : nodes)
                    near = near || (std::abs(n.iX - x) < 5 && std::abs(n.iY - y) < 5);
                if (near)
                    continue;
                // The values of both directions are read before any link is changed. The value
                // from a to b is then used for a to the crossing and for the crossing to b, and
                // the value back likewise.
                const int32_t vab = na.aiValues[da], vba = valueOf(b, a, vab);
                const int32_t vcd = nc.aiValues[dc], vdc = valueOf(d, c, vcd);
                nodes.push_back(empty(x, y));
                const auto n = static_cast<int32_t>(nodes.size()) - 1;
                link(n, a, vba), link(n, b, vab), link(n, c, vdc), link(n, d, vcd);
                relink(a, b, n, vab), relink(b, a, n, vba), relink(c, d, n, vcd), relink(d, c, n, vdc);
                return true;
            }
        }
        return false;
    };
    // The size is read again in each round, so the links of crossings added on the way are tested
    // too.
    for (int32_t a = 0; a < static_cast<int32_t>(nodes.size()); ++a)
        for (int da = 0; da < 16; ++da)
            while (split(a, da)) {
            }
    return nodes;
}

using namespace kv2w;

Platform::BinaryReader Reader(const std::vector<uint8_t>& bytes) {
    return Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
}

// Records that need no types.
class LevelRecordTest : public TypeFixture {
protected:
    // The table must be filled before a path or an edge is turned into one of the 16 directions.
    LevelRecordTest() { InitDirectionTable(); }
};

// Reads a scenery record, then sends it through a save and back. The level record finds a terrain
// only by its exact name, and what the save brings back must be the terrain the area has at that
// time, not the one its level record gave.
TEST_F(LevelRecordTest, ASceneryRecordPlacesItsOutline) {
    VObjectRecord r;
    r.name = "Zaun";
    // A square from 0 to 10, so the centre is at 5. The footprint is the bounding box grown by one
    // on each side, which gives -1 and 11.
    r.outline = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    r.material = "Holz";
    r.terrain = stuff.m_ppTerrains[2]->m_pName; // exact
    r.sightBlock = 1;
    r.auxFlag = 7;
    CVObject area;
    auto in = Reader(VObjectRecordBytes(r));
    ASSERT_TRUE(area.LoadInstance(in));
    EXPECT_EQ(area.m_pName, "Zaun");
    EXPECT_EQ(area.m_iCenterX, 5);
    EXPECT_EQ(area.m_iCenterY, 5);
    EXPECT_FLOAT_EQ(area.m_fPosX, 5.0f);
    EXPECT_FLOAT_EQ(area.m_fPosY, 5.0f);
    EXPECT_EQ(area.m_Footprint.m_iLeft, -1);
    EXPECT_EQ(area.m_Footprint.m_iTop, -1);
    EXPECT_EQ(area.m_Footprint.m_iRight, 11);
    EXPECT_EQ(area.m_Footprint.m_iBottom, 11);
    EXPECT_EQ(area.m_pMaterial, stuff.FindMaterial("Holz"));
    EXPECT_EQ(area.m_pTerrain, stuff.m_ppTerrains[2].get());
    EXPECT_EQ(area.m_pTerrain2, area.m_pTerrain) << "no second terrain: the first";
    EXPECT_EQ(area.m_cSightBlock, 1);
    EXPECT_EQ(area.m_cAuxFlag, 7);

    // A name that differs in case takes the first terrain; the save record finds it by name.
    std::string upper = r.terrain;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    r.terrain = upper;
    r.terrain2 = upper;
    CVObject other;
    auto in2 = Reader(VObjectRecordBytes(r));
    ASSERT_TRUE(other.LoadInstance(in2));
    EXPECT_EQ(other.m_pTerrain, stuff.FirstTerrain());
    // Makes the two terrains differ, so that the save shows whether each is kept on its own.
    other.m_pTerrain = stuff.m_ppTerrains[2].get();
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    ASSERT_TRUE(other.SaveState(out));
    CVObject restored;
    auto in3 = Reader(sink.Data());
    ASSERT_TRUE(restored.LoadState(in3));
    EXPECT_EQ(restored.m_pTerrain, stuff.m_ppTerrains[2].get());
    EXPECT_EQ(restored.m_pTerrain2, stuff.FirstTerrain());
    EXPECT_EQ(restored.m_Outline.m_iCount, 4);
    EXPECT_EQ(restored.m_iCenterX, 5);

    r.version = 2;
    CVObject refused;
    auto in4 = Reader(VObjectRecordBytes(r));
    EXPECT_FALSE(refused.LoadInstance(in4));
    EXPECT_TRUE(Shown("Wrong VObjectinstance version 2 expected 1"));
}

// Runs path records of versions 0 to 3 with and without traffic. Up to version 2 a path without
// traffic keeps the defaults, interval 15 and values of 1; version 3 uses the file's numbers
// whether traffic is set or not.
TEST_F(LevelRecordTest, PathRecordsByVersion) {
    struct Case {
        int32_t version;
        uint8_t traffic;
        int32_t interval; // seconds in the file
        // In ticks, 20 to the second, so 10 seconds become 200. Version 1 ignores the 99 in the
        // record and takes 15 seconds, 300 ticks. An interval of 0 becomes 2000000, so that cars
        // practically stop coming.
        int32_t wantInterval;
        int32_t wantValue;
    } cases[] = {
        {0, 0, 99, 15, 1}, {1, 0, 99, 15, 1},  {1, 1, 99, 300, 9},    {2, 1, 10, 200, 9},
        {2, 0, 10, 15, 1}, {3, 0, 10, 200, 9}, {3, 1, 0, 2000000, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " traffic " << int(c.traffic));
        PathRecord r;
        r.version = c.version;
        r.name = "Weg";
        r.traffic = c.traffic;
        r.points = {{0, 0}, {100, 0}, {100, 100}};
        r.values = {9, 9, 9};
        r.interval = c.interval;
        r.speed = 4;
        CPath path;
        auto in = Reader(PathRecordBytes(r));
        ASSERT_TRUE(path.LoadInstance(in));
        EXPECT_TRUE(in.Ok());
        EXPECT_EQ(path.m_iInterval, c.wantInterval);
        EXPECT_EQ(path.m_piValues[1], c.wantValue);
        // A value of 1 marks the rows that keep the defaults, and there the countdown stays 0. The
        // others start at a random point from 1 up to the interval.
        if (c.wantValue == 1)
            EXPECT_EQ(path.m_iCountdown, 0);
        else
            EXPECT_TRUE(path.m_iCountdown >= 1 && path.m_iCountdown <= c.wantInterval) << path.m_iCountdown;
        // The first leg runs from (0, 0) to (100, 0), which is slot 4 of 16 counted clockwise from
        // north.
        EXPECT_EQ(path.m_iStartDirection, 4) << "east";
    }
    PathRecord r;
    r.version = 4;
    CPath path;
    auto in = Reader(PathRecordBytes(r));
    EXPECT_FALSE(path.LoadInstance(in));
    EXPECT_TRUE(Shown("Wrong Pathinstane 4 expected 3"));
}

// Takes one record each of the gazer target, the spot and the global edge, with a version whose
// reading differs from the plain case.
TEST_F(LevelRecordTest, SmallRecords) {
    // The name in this version 2 record does not reach the target, which is called "unnamed"
    // instead and keeps that name through a save.
    GazerTargetRecord g{2, "ignored", 10, 20, 30};
    CGazerTarget target;
    auto in = Reader(GazerTargetRecordBytes(g));
    ASSERT_TRUE(target.LoadInstance(in));
    EXPECT_EQ(target.m_pName, "unnamed");
    EXPECT_EQ(target.m_iRadius, 30);
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    target.SaveState(out);
    CGazerTarget back;
    auto saved = Reader(sink.Data());
    ASSERT_TRUE(back.LoadState(saved));
    EXPECT_EQ(back.m_pName, "unnamed");
    EXPECT_EQ(back.m_iY, 20);

    SpotRecord s;
    s.version = 1;
    // The third point differs from the first, so the result shows that it is not taken from the
    // record.
    s.points = {{{1, 2}, {3, 4}, {5, 6}}};
    CSpot spot;
    auto spotIn = Reader(SpotRecordBytes(s));
    spot.LoadInstance(spotIn);
    EXPECT_TRUE(spotIn.Ok());
    EXPECT_TRUE(spot.m_pName.empty());
    EXPECT_EQ(spot.m_aiPoints[2][0], 1) << "version 1 copies the first point";
    EXPECT_EQ(spot.m_aiPoints[2][1], 2);

    GlobalEdgeRecord e{2, "Strasse", {{0, 0}, {10, 0}}, {1, 1}};
    CGlobalEdge edge;
    auto edgeIn = Reader(GlobalEdgeRecordBytes(e));
    EXPECT_FALSE(edge.LoadInstance(edgeIn));
    EXPECT_TRUE(Shown("Wrong GlobalEdge Instane 2 expected 1"));
}

// Compares the world's own graph with the slow one above, node by node and slot by slot. The order
// in which crossings are found matters as much as the crossings, since it decides the numbers of
// the new nodes.
TEST_F(LevelRecordTest, TheRoadGraphOfManyCrossingEdgesIsTheOneTheRuleGives) {
    InitDirectionTable();
    CEnvironment world;
    Platform::SRand(66);
    // From 0 to 2999, which keeps the random lines clear of the grid that starts at 3100.
    auto coordinate = [] { return static_cast<int16_t>(Platform::Rand() % 3000); };
    // Random polylines, and a grid of streets with crossings close to each other.
    for (int i = 0; i < 40; ++i) {
        auto* e = new CGlobalEdge;
        const int points = 2 + Platform::Rand() % 3;
        for (int k = 0; k < points; ++k) {
            e->m_Points.push_back({coordinate(), coordinate()});
            e->m_piValues.push_back(Platform::Rand() % 40);
        }
        world.m_GlobalEdges.push_back(e);
    }
    for (int i = 0; i < 12; ++i) {
        // The factor 1, 2 or 3 makes the spacing uneven: streets 2 and 6 both start at 3242. As
        // each street also leans by i units, some crossings come within 5 units of each other,
        // where the rule for near nodes decides.
        const auto at = static_cast<int16_t>(3200 + i * 7 * (i % 3 + 1));
        auto* across = new CGlobalEdge;
        across->m_Points = {{3100, at}, {3400, static_cast<int16_t>(at + i)}};
        across->m_piValues = {i, i + 1};
        auto* down = new CGlobalEdge;
        down->m_Points = {{at, 3100}, {static_cast<int16_t>(at - i), 3400}};
        down->m_piValues = {2 * i, 2 * i + 1};
        world.m_GlobalEdges.push_back(across);
        world.m_GlobalEdges.push_back(down);
    }
    // Worked out from the same edges before the world builds its graph.
    const std::vector<SRoadNode> expected = RoadGraphByTheRule(world.m_GlobalEdges);
    world.BuildRoadGraph();
    // Must hold before the loop, which uses the indices of the expected list on the world's nodes.
    ASSERT_EQ(world.m_iRoadNodeCount, static_cast<int32_t>(expected.size()));
    EXPECT_GT(world.m_iRoadNodeCount, 300) << "many crossings";
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const SRoadNode& got = world.m_RoadNodes[i];
        ASSERT_EQ(got.iX, expected[i].iX);
        ASSERT_EQ(got.iY, expected[i].iY);
        for (int d = 0; d < 16; ++d) {
            ASSERT_EQ(got.aiNeighbours[d], expected[i].aiNeighbours[d]) << d;
            ASSERT_EQ(got.aiValues[d], expected[i].aiValues[d]) << d;
        }
    }
}

TEST_F(LevelRecordTest, TheRoadGraphJoinsCrossingEdges) {
    // Edges are made with new because the world's list holds plain pointers; the test deletes the
    // first pair itself before it puts other edges in.
    auto edge = [](std::vector<SPoint16> points, std::vector<int32_t> values) {
        auto* e = new CGlobalEdge;
        e->m_Points = std::move(points);
        e->m_piValues = std::move(values);
        return e;
    };
    // Collects the neighbours without their directions, so that a test can ask who is linked and
    // leave the slots aside.
    auto links = [](const SRoadNode& n) {
        std::set<int32_t> to;
        for (int32_t i : n.aiNeighbours)
            if (i >= 0)
                to.insert(i);
        return to;
    };
    CEnvironment world;
    InitDirectionTable();
    // An X: a fifth node at the crossing, the ends link to it instead of each other.
    world.m_GlobalEdges = {edge({{0, 0}, {100, 100}}, {3, 3}), edge({{0, 100}, {100, 0}}, {5, 5})};
    world.BuildRoadGraph();
    ASSERT_EQ(world.m_iRoadNodeCount, 5);
    // Five nodes in use and two spare ones behind them.
    EXPECT_EQ(world.m_iRoadNodeCapacity, 7);
    const SRoadNode& x = world.m_RoadNodes[4];
    EXPECT_EQ(x.iX, 50);
    EXPECT_EQ(x.iY, 50);
    EXPECT_EQ(links(x), (std::set<int32_t>{0, 1, 2, 3}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(links(world.m_RoadNodes[static_cast<size_t>(i)]), std::set<int32_t>{4}) << i;
    EXPECT_EQ(world.m_RoadNodes[5].aiNeighbours[0], -1) << "the spare nodes are empty";

    // Edges that only touch stay apart; a middle point links both ways with its values.
    for (CGlobalEdge* e : world.m_GlobalEdges)
        delete e;
    // The second and third edge start exactly on points of the first. These points stay nodes of
    // their own, so there are 3 + 2 + 2 = 7, with nodes 1 and 3 at the same place.
    world.m_GlobalEdges = {edge({{0, 0}, {100, 0}, {200, 0}}, {7, 8, 9}), edge({{100, 0}, {100, 100}}, {1, 1}),
                           edge({{200, 0}, {200, 100}}, {1, 1})};
    world.BuildRoadGraph();
    ASSERT_EQ(world.m_iRoadNodeCount, 7);
    const SRoadNode& middle = world.m_RoadNodes[1];
    EXPECT_EQ(links(middle), (std::set<int32_t>{0, 2}));
    EXPECT_EQ(middle.aiValues[12], 7) << "west: the value of the first point";
    EXPECT_EQ(middle.aiValues[4], 8) << "east: its own value";
    // Node 3 lies on node 1 but has only its own edge: touching makes no link.
    EXPECT_EQ(links(world.m_RoadNodes[3]), std::set<int32_t>{4});
}

// Builds meshes from outlines alone, without a record. Small outlines give the plain count of
// corners less two triangles; larger ones are split further until the shortest edge is small
// enough.
TEST_F(LevelRecordTest, LiquidMeshes) {
    auto area = [](std::vector<SPoint16> ring, int32_t transparency = 3) {
        auto a = std::make_unique<CLiquidArea>();
        for (size_t i = 0; i < ring.size(); ++i)
            a->m_Outline.InsertVertex(static_cast<int>(i), ring[i].x, ring[i].y);
        a->m_iTransparency = transparency;
        a->BuildMesh();
        return a;
    };
    // Four corners give two triangles. The edges of 40 are short enough to need no split, and
    // transparency 0 leaves the colour fully opaque.
    auto small = area({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, 0);
    EXPECT_EQ(small->m_iTriangleCount, 2);
    EXPECT_EQ(small->m_iVertexCount, 4);
    EXPECT_EQ(small->m_iIndexCount, 6);
    EXPECT_EQ(small->m_pVertices[0].color, 0xFFFFFFFFu);
    // Each split makes four triangles out of one and halves the edges, so the two triangles become
    // 2 * 4 * 4 * 4 = 128 with edges of 25.
    auto big = area({{0, 0}, {200, 0}, {200, 200}, {0, 200}});
    EXPECT_EQ(big->m_iTriangleCount, 128) << "shortest edges 200, 100, 50: three splits";
    EXPECT_EQ(big->m_pVertices[0].color >> 24, 175u);
    EXPECT_EQ(area({{0, 0}, {30, 0}, {0, 30}}, 1)->m_iTriangleCount, 1);
    auto other = area({{0, 0}, {0, 30}, {30, 0}}, 1);
    EXPECT_EQ(other->m_iTriangleCount, 1) << "either winding";
    EXPECT_EQ(other->m_pVertices[0].color >> 24, 225u);
    // An L: no triangle covers the notch (30..40, 10..40).
    auto l = area({{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}});
    // Six corners less two.
    EXPECT_EQ(l->m_iTriangleCount, 4);
    for (const SLiquidTriangle& t : l->m_pTriangles) {
        const SLiquidVertex &a = t.v[0], &b = t.v[1], &c = t.v[2];
        // The middle of a triangle lies inside it, so a middle in the notch betrays a triangle
        // that covers it.
        const float cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
        EXPECT_FALSE(cx > 10 && cy > 10) << cx << ", " << cy;
    }
    auto far = area({{3000, 0}, {3040, 0}, {3040, 40}, {3000, 40}});
    // The x is reduced by 2048 before it is divided by 512, which gives about 1.86 here instead of
    // 5.86.
    EXPECT_FLOAT_EQ(far->m_pBaseVertices[0].tu1, (3000.0f - 2048.0f) / 512.0f);
    std::vector<SPoint16> huge;
    // One corner more than the limit, on a circle of radius 900 around (1000, 1000).
    for (int i = 0; i < 1025; ++i)
        huge.push_back({static_cast<int16_t>(1000 + 900 * std::cos(i * 6.2831853 / 1025)),
                        static_cast<int16_t>(1000 + 900 * std::sin(i * 6.2831853 / 1025))});
    EXPECT_EQ(area(huge)->m_iTriangleCount, 0) << "more than 1024 corners make no mesh";
}

// The reader must compare the size in the header with the bytes that are there, both at the end of
// a file and before it makes room for the pixels.
TEST_F(LevelRecordTest, ATgaMustBeWhole) {
    std::vector<uint32_t> pixels = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    const std::string tga = TgaBytes(2, 2, pixels.data());
    ASSERT_TRUE(SaveBytes("misc/t.tga", std::vector<uint8_t>(tga.begin(), tga.end())));
    uint8_t header[18];
    std::vector<uint32_t> out;
    ASSERT_TRUE(LoadTGA32("misc/t.tga", header, out));
    ASSERT_EQ(out.size(), 4u);
    // Three bytes short, so the end of the picture is missing although the header is right.
    ASSERT_TRUE(SaveBytes("misc/short.tga", std::vector<uint8_t>(tga.begin(), tga.end() - 3)));
    EXPECT_FALSE(LoadTGA32("misc/short.tga", header, out));
    // A header claiming 65535 x 65535 pixels over four: refused without asking for 17 GB.
    std::string claims = tga;
    // Bytes 12 to 15 of a TGA header are the width and the height, low byte first.
    claims[12] = claims[13] = claims[14] = claims[15] = '\xFF';
    ASSERT_TRUE(SaveBytes("misc/claims.tga", std::vector<uint8_t>(claims.begin(), claims.end())));
    EXPECT_FALSE(LoadTGA32("misc/claims.tga", header, out));
    // The low bytes are 0 and the high bytes 1, so both sides are 256. That size is quite usual
    // and needs 262144 bytes of pixels, so only a comparison with the file's length can refuse it.
    claims[12] = claims[14] = '\x00';
    claims[13] = claims[15] = '\x01'; // 256 x 256 from four pixels
    ASSERT_TRUE(SaveBytes("misc/claims.tga", std::vector<uint8_t>(claims.begin(), claims.end())));
    EXPECT_FALSE(LoadTGA32("misc/claims.tga", header, out));
}

// Records that spawn and track units of the sample types.
class UnitRecordTest : public TypeGraphicsFixture {
protected:
    void SetUp() override {
        TypeGraphicsFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(WriteSampleTypes(Game()));
        stuff.LoadMaterials();
        stuff.LoadTerrains();
        SetCurrentWorld(&world);
        SetGameWorld(&world);
        InitDirectionTable();
        // Spawn delays, car choice and waiting times are random; the fixed seed keeps a run
        // repeatable.
        Platform::SRand(11);
    }
    void TearDown() override {
        world.Clear(true);
        SetCurrentWorld(nullptr);
        SetGameWorld(nullptr);
        TypeGraphicsFixture::TearDown();
    }
    // Makes a path through its level record, as a level would, and adds it to the world. Each
    // point gets the same value, which is the distance of the lane from the line, and a car comes
    // at most every 10 seconds.
    CPath* Traffic(std::vector<std::pair<std::string, int32_t>> carTypes, kv2w::Ring points, int32_t value) {
        PathRecord r;
        r.traffic = 1;
        r.types = std::move(carTypes);
        // Has to come before the points are moved away on the next line; after that their size
        // would no longer be the number wanted here.
        r.values.assign(points.size(), value);
        r.points = std::move(points);
        r.interval = 10;
        auto* path = new CPath;
        auto in = Reader(PathRecordBytes(r));
        EXPECT_TRUE(path->LoadInstance(in));
        world.m_Paths.push_back(path);
        return path;
    }
    std::vector<CCar*> Cars() {
        std::vector<CCar*> cars;
        // The high water mark also covers slots that are empty by now. The cast gives null for
        // these, and they are left out.
        for (int32_t i = 0; i < world.Cars().GetHighWater(); ++i)
            if (auto* car = dynamic_cast<CCar*>(world.Cars().At(i)))
                cars.push_back(car);
        return cars;
    }
    // Places a person of the sample type with the given role, by default one that wait points
    // stop. Returns null when none could be made.
    CPerson* Walker(float x, float y, int32_t role = 2) {
        CBaseObject** h = world.CreatePerson(types.LoadPersonType("Civil - Man1", kOnDemand), role, x, y, 0);
        return h ? dynamic_cast<CPerson*>(*h) : nullptr;
    }
    CEnvironment world;
};

// Follows one spawn from the countdown to the car's list of actions, for a path that goes east and
// then turns south.
TEST_F(UnitRecordTest, TheSpawnerDrivesCarsAlongTheLane) {
    CPath* path = Traffic({{"Civil - Car1", 1}}, {{100, 100}, {300, 100}, {300, 300}}, 10);
    EXPECT_LE(path->m_iCountdown, 200);
    // The next Update then brings the countdown to its end and spawns, without 200 ticks of
    // waiting.
    path->m_iCountdown = 1;
    path->Update();
    std::vector<CCar*> cars = Cars();
    ASSERT_EQ(cars.size(), 1u);
    CCar* car = cars[0];
    EXPECT_EQ(car->m_iMode, 4);
    EXPECT_EQ(car->m_pTrafficPath, path);
    EXPECT_FLOAT_EQ(car->m_fPosX, 100.0f);
    EXPECT_FLOAT_EQ(car->m_fPosY, 110.0f) << "the lane lies right of the driving direction";
    // The spawn has drawn a new delay for the next car, at most the 10 seconds or 200 ticks of the
    // path.
    EXPECT_GE(path->m_iCountdown, 50);
    EXPECT_LE(path->m_iCountdown, 200);
    // The bend's lane point is where the two offset lanes meet; the end is beside the last point.
    std::vector<std::pair<double, double>> straight;
    int turns = 0;
    for (int32_t i = 0; i < car->GetActionCount(); ++i) {
        CAction* a = car->GetAction(i);
        if (a->m_iNumber == kActGoStraight) {
            auto* m = dynamic_cast<CMoveAction*>(a);
            ASSERT_NE(m, nullptr);
            straight.emplace_back(m->m_dX, m->m_dY);
        }
        turns += a->m_iNumber == kActTurn;
    }
    ASSERT_EQ(straight.size(), 2u);
    // Heading east, the lane lies at y = 100 + 10; heading south, at x = 300 - 10. They meet at
    // (290, 110), so the car turns there and not at the path's own corner (300, 100).
    EXPECT_EQ(straight[0], std::make_pair(290.0, 110.0));
    EXPECT_EQ(straight[1], std::make_pair(290.0, 300.0));
    EXPECT_EQ(turns, 1);
    // A car that reaches the end takes itself out of the world, which keeps the traffic from
    // piling up.
    EXPECT_EQ(car->GetAction(car->GetActionCount() - 1)->m_iNumber, kActDisappear);
}

TEST_F(UnitRecordTest, TheSpawnerTakesTurnsAndTheSpecialCar) {
    CPath* path = Traffic({{"Civil - Car1", 1}, {"F301", 1}}, {{100, 100}, {2000, 100}}, 0);
    std::vector<std::string> order;
    for (int spawn = 0; spawn < 6; ++spawn) {
        path->m_iCountdown = 1;
        path->Update();
        CCar* car = Cars().back();
        order.push_back(car->GetCarType()->m_pName);
        // Removed at once, so that the next round finds just the car it has spawned.
        world.DeleteCar(car->m_ppHandle, false);
    }
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_NE(order[i], order[i - 1]) << "never the same type twice in a row";
    // The special car comes by its name whatever the path's types are.
    ASSERT_TRUE(WriteCarType(Game(), SampleVehicle("F307", 0xF00F, 0xFFFF, 2, 4.0f, -1)));
    // The flag asks for this one car and is cleared by the spawn, so the car comes once.
    path->m_bF307 = 1;
    path->m_iCountdown = 1;
    path->Update();
    EXPECT_EQ(path->m_bF307, 0);
    EXPECT_EQ(Cars().back()->GetCarType()->m_pName, "F307");
    // Without a weighted pair the choice still ends.
    CPath* lopsided = Traffic({{"Civil - Car1", 0}, {"F301", 3}}, {{100, 300}, {2000, 300}}, 0);
    lopsided->m_iCountdown = 1;
    lopsided->Update();
    // The special car is still in the world, so the new one is the last of the list.
    EXPECT_EQ(Cars().back()->GetCarType()->m_pName, "F301");
}

// Lets one walker and one onlooker stand inside a wait point for each mode. Only the walker may
// get a wait, and only once for its stay.
TEST_F(UnitRecordTest, WaitPointsByMode) {
    // In ticks of 50 ms, 10 seconds are 200. Mode 0 draws between half of that and all of it, mode
    // 4 takes exactly 200, and mode 2 gives no wait. With 0 seconds a wait is still added, but
    // lasts 0 ticks.
    struct Case {
        int32_t mode;
        int32_t seconds;
        int32_t minTicks, maxTicks; // -1: no wait
    } cases[] = {{0, 10, 100, 200}, {4, 10, 200, 200}, {2, 10, -1, -1}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " time " << c.seconds);
        CWaitPoint point;
        // A circle of radius 30 around (500, 500); the two persons stand 10 and 5 away from its
        // middle, so distance cannot be what tells them apart.
        WaitPointRecord r{4, "Halt", 500, 500, 30, c.seconds, c.mode, -1, ""};
        auto in = Reader(WaitPointRecordBytes(r));
        ASSERT_TRUE(point.LoadInstance(in));
        CPerson* walker = Walker(510, 500);
        CPerson* onlooker = Walker(505, 500, 1);
        ASSERT_TRUE(walker && onlooker);
        // Counted beforehand, because a new person may already have actions.
        const int32_t before = walker->GetActionCount(), onlookerBefore = onlooker->GetActionCount();
        point.Update();
        EXPECT_EQ(onlooker->GetActionCount(), onlookerBefore) << "only walkers wait";
        if (c.minTicks < 0) {
            EXPECT_EQ(walker->GetActionCount(), before);
            EXPECT_EQ(point.m_iCount, 0);
        } else {
            ASSERT_EQ(walker->GetActionCount(), before + 1);
            // The wait goes to the front of the list, so it runs before whatever the walker was
            // doing.
            auto* wait = dynamic_cast<CAction_Wait*>(walker->GetAction(0));
            ASSERT_NE(wait, nullptr);
            EXPECT_GE(wait->m_iTicks, c.minTicks);
            EXPECT_LE(wait->m_iTicks, c.maxTicks);
            EXPECT_EQ(point.m_iCount, 1);
            point.Update();
            EXPECT_EQ(walker->GetActionCount(), before + 1) << "a tracked walker waits once";
        }
        // Both persons go before the next case, which would otherwise find them inside its own
        // point.
        world.DeletePerson(walker->m_ppHandle, false);
        world.DeletePerson(onlooker->m_ppHandle, false);
    }
}

// The point remembers whom it has stopped. When such a person is deleted and another takes the
// same table slot, the slot alone must not make the newcomer look like an old acquaintance.
TEST_F(UnitRecordTest, AWaitPointForgetsDeletedUnits) {
    CWaitPoint point;
    WaitPointRecord r{4, "Halt", 500, 500, 30, 10, 0, -1, ""};
    auto in = Reader(WaitPointRecordBytes(r));
    ASSERT_TRUE(point.LoadInstance(in));
    CPerson* first = Walker(510, 500);
    point.Update();
    ASSERT_EQ(point.m_iCount, 1);
    CBaseObject** slot = first->m_ppHandle;
    world.DeletePerson(slot, false);
    // A new person in the same table slot is a new arrival.
    CPerson* second = Walker(505, 500);
    // The test depends on the slot being used again; with a different slot it would pass without
    // showing anything.
    ASSERT_EQ(second->m_ppHandle, slot);
    const int32_t before = second->GetActionCount();
    point.Update();
    EXPECT_EQ(second->GetActionCount(), before + 1);
    EXPECT_NE(dynamic_cast<CAction_Wait*>(second->GetAction(0)), nullptr);
    // Still one, not two: the entry of the deleted person is gone.
    EXPECT_EQ(point.m_iCount, 1);
}

TEST_F(UnitRecordTest, WaitPointQueries) {
    CWaitPoint point;
    point.m_iX = 500;
    point.m_iY = 500;
    // Without a record the radius and its square are set by hand and must agree, 30 * 30 = 900.
    point.m_fRadius = 30;
    point.m_fRadiusSquared = 900;
    CPerson* gangster = Walker(530, 500, 4);
    ASSERT_NE(gangster, nullptr);
    // At a distance of 30 this query says outside, while FindPersonInside below still finds the
    // same person. The two treat the rim differently.
    EXPECT_FALSE(point.IsGangsterInside()) << "exactly one radius away";
    EXPECT_EQ(point.FindPersonInside(false), gangster->m_ppHandle);
    EXPECT_FALSE(point.IsTaskforcePersonInside(-1));
    // The taskforce queries look for role 5, so the gangster with role 4 did not count for them
    // above. This unit stands 10 from the middle.
    CPerson* unit = Walker(500, 510, 5);
    EXPECT_TRUE(point.IsTaskforcePersonInside(-1));
    // The argument narrows the search, and -1 leaves it open: this unit answers to -1 but not to
    // 1.
    EXPECT_FALSE(point.IsTaskforcePersonInside(1));
    EXPECT_EQ(point.FindTaskforceInside(), unit->m_ppHandle);
    EXPECT_TRUE(point.IsObjectInside(unit->m_ppHandle));
    EXPECT_FALSE(point.IsObjectInside(nullptr));
}

// Splitting can turn a modest outline into more vertices than a 16-bit index can address. Such an
// area must be refused with a message and not drawn with indices that have wrapped round.
TEST_F(UnitRecordTest, ALiquidAreaBeyondWhatItsMeshCanHoldIsRefused) {
    // A square outline with a corner every `step` units along its sides.
    auto record = [](int32_t side, int32_t step) {
        Platform::MemorySink sink;
        Platform::BinaryWriter out(sink);
        out.I32(2);
        out.String("See");
        out.I32(3);
        out.I32(0);
        out.I32(0);
        std::vector<std::pair<int, int>> ring;
        // Each side leaves its last corner to the next one, so no corner comes twice. Side 8000
        // gives 4 * 10 = 40 corners and side 31200 gives 4 * 39 = 156, both far below the 1024
        // allowed: what is refused is the mesh, not the outline.
        for (int32_t i = 0; i < side; i += step)
            ring.push_back({100 + i, 100});
        for (int32_t i = 0; i < side; i += step)
            ring.push_back({100 + side, 100 + i});
        for (int32_t i = 0; i < side; i += step)
            ring.push_back({100 + side - i, 100 + side});
        for (int32_t i = 0; i < side; i += step)
            ring.push_back({100, 100 + side - i});
        out.I32(static_cast<int32_t>(ring.size()));
        for (auto [x, y] : ring) {
            // The largest coordinate is 100 + 31200 = 31300, which still fits into 16 bits.
            out.I16(static_cast<int16_t>(x));
            out.I16(static_cast<int16_t>(y));
        }
        return sink.Data();
    };
    struct Case {
        int32_t side, step;
        bool kept;
    } cases[] = {{8000, 800, true}, {31200, 800, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        boxes.boxes.clear();
        const std::vector<uint8_t> bytes = record(c.side, c.step);
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
        CLiquidArea area;
        EXPECT_EQ(area.LoadInstance(in), c.kept);
        EXPECT_EQ(Shown("too large"), !c.kept);
        // Holds for the refused area too, which must not keep a mesh that is too large.
        EXPECT_LE(area.m_iVertexCount, 65535);
        EXPECT_EQ(area.m_iIndexCount, 3 * area.m_iTriangleCount) << "every corner of every triangle is drawn";
        for (uint16_t index : area.m_pIndices)
            ASSERT_LT(index, area.m_iVertexCount);
    }
}

// The textures belong to the kind of liquid and count their users: the first area loads them,
// later ones join in, and the last to go releases them.
TEST_F(UnitRecordTest, LiquidAreasOfAKindShareTheirTextures) {
    ASSERT_TRUE(WriteSampleLevel(nullptr));
    auto area = [] {
        auto a = std::make_unique<CLiquidArea>();
        a->m_iLiquidKind = 1;
        for (auto [x, y] : {std::pair{0, 0}, {40, 0}, {40, 40}, {0, 40}})
            a->m_Outline.InsertVertex(a->m_Outline.m_iCount, static_cast<int16_t>(x), static_cast<int16_t>(y));
        a->BuildMesh();
        return a;
    };
    // Other textures may exist already, so the test looks at the change and not at the total.
    const int32_t before = g_iTextureCount;
    auto first = area();
    EXPECT_EQ(first->m_iTextureA, 2);
    EXPECT_EQ(first->m_iTextureB, 3);
    ASSERT_NE(CLiquidArea::SharedTexture(2), nullptr);
    EXPECT_EQ(CLiquidArea::SharedTexture(2)->Format(), Platform::PixelFormat::A4R4G4B4);
    auto second = area();
    EXPECT_EQ(CLiquidArea::SharedTextureUsers(3), 2);
    // Two areas with two textures each still add two, not four.
    EXPECT_EQ(g_iTextureCount, before + 2);
    first.reset();
    EXPECT_EQ(g_iTextureCount, before + 2);
    second.reset();
    EXPECT_EQ(g_iTextureCount, before) << "released with the last area";
    EXPECT_EQ(CLiquidArea::SharedTexture(2), nullptr);
}

// Writes picture sheets by hand and follows a few tiles from the sheet into the texture pages,
// down to single pixels.
TEST_F(UnitRecordTest, TilesAreCutOnceIntoPages) {
    std::vector<uint8_t> palette(768, 0);
    // Three bytes to an entry in the order red, green, blue, so the blue of index 1 is byte 5.
    palette[3 * 1 + 2] = 255; // index 1 pure blue
    palette[3 * 2 + 2] = 254; // index 2 almost
    palette[3 * 3] = 255;     // index 3 red
    std::vector<uint8_t> pixels(640 * 480, 3);
    // The first tile starts at pixel (1, 1) of the sheet, one in from the edge, so row 1 and
    // column 1 hold its first pixel.
    pixels[1 * 640 + 1] = 1; // tile 0, pixel (0, 0)
    pixels[1 * 640 + 2] = 2; // tile 0, pixel (1, 0)
    const std::string sheet = PcxBytes(640, 480, pixels.data(), palette.data());
    ASSERT_TRUE(SaveBytes("Background/Back0001.pcx", std::vector<uint8_t>(sheet.begin(), sheet.end())));
    ASSERT_TRUE(SaveBytes("Background/Back0002.pcx", std::vector<uint8_t>(sheet.begin(), sheet.end())));
    ASSERT_TRUE(SaveBytes("Background/Back0004.pcx", std::vector<uint8_t>(sheet.begin(), sheet.end())));
    CTileManager tiles;
    tiles.Init();
    // Two sheets of 140 tiles. Counting stops at the gap, so sheet 4 adds nothing although its
    // file is there.
    EXPECT_EQ(tiles.m_iTileCount, 280) << "sheet 3 is missing";
    std::vector<int32_t> numbers;
    // 33 different tiles, numbers 0, 8 and so on up to 256, one more than a page can take.
    for (int32_t n = 0; n < 33; ++n)
        numbers.push_back(n * 8);
    numbers.push_back(-1);
    numbers.push_back(0);
    numbers.push_back(999);
    // The numbers are replaced in place: each tile number becomes the position of the cut tile,
    // counted on over the pages, or -1 if there is none.
    ASSERT_TRUE(tiles.LoadTiles(numbers.data(), static_cast<int32_t>(numbers.size())));
    EXPECT_EQ(numbers[0], 0);
    EXPECT_EQ(numbers[4], 4);
    // A page of 256 x 256 holds 4 columns of 64 and 8 rows of 32, so 32 tiles fill it.
    EXPECT_EQ(numbers[32], 32) << "the thirty-third opens a second page";
    EXPECT_EQ(numbers[33], -1);
    EXPECT_EQ(numbers[34], 0) << "the same tile, cut once";
    EXPECT_EQ(numbers[35], -1) << "no sheet holds it";
    ASSERT_EQ(tiles.m_iPageCount, 2);
    // Tile 4 is the first of the second row, so it runs from 0 to 64 across and from 32 to 64
    // down.
    const CTileUV& fifth = tiles.m_pPages[0].aTiles[4];
    EXPECT_FLOAT_EQ(fifth.fUMin, 0.0f);
    EXPECT_FLOAT_EQ(fifth.fVMin, 32.0f / 256);
    EXPECT_FLOAT_EQ(fifth.fUMax, 64.0f / 256);
    EXPECT_FLOAT_EQ(fifth.fVMax, 64.0f / 256);
    Platform::LockedRect locked;
    ASSERT_TRUE(tiles.m_pPages[0].pTexture->Lock(locked));
    auto* row = static_cast<const uint16_t*>(locked.bits);
    // The top bit of a texel marks it as opaque. Only exact blue clears it; blue 254 in the next
    // pixel keeps it set.
    EXPECT_EQ(row[0] & 0x8000, 0) << "pure blue is transparent";
    EXPECT_NE(row[1] & 0x8000, 0);
    EXPECT_EQ(row[2], TileTexel(255, 0, 0));
    // The last two texels of the tile's first row stay clear and take nothing from the red sheet.
    EXPECT_EQ(row[62], 0);
    EXPECT_EQ(row[63], 0);
    tiles.m_pPages[0].pTexture->Unlock();

    std::vector<uint8_t> tiny(320 * 200, 3);
    const std::string small = PcxBytes(320, 200, tiny.data(), palette.data());
    // Takes the place of the first sheet with a picture of 320 x 200, too small to cut tiles from,
    // and the load must report this instead of reading past the pixels.
    ASSERT_TRUE(SaveBytes("Background/Back0001.pcx", std::vector<uint8_t>(small.begin(), small.end())));
    int32_t one = 200;
    EXPECT_FALSE(tiles.LoadTiles(&one, 1));
    EXPECT_TRUE(Shown("Error loading File"));
}

} // namespace
