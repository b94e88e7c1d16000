#include "Platform/TextureAtlas.h"

#include <gtest/gtest.h>
#include <vector>

using Platform::AtlasPacker;

namespace {

struct Placed {
    AtlasPacker::Spot spot;
    int w, h;
};

bool Overlap(const Placed& a, const Placed& b) {
    return a.spot.x < b.spot.x + b.w && b.spot.x < a.spot.x + a.w && a.spot.y < b.spot.y + b.h &&
           b.spot.y < a.spot.y + a.h;
}

// Places until the page is full; every rectangle lies on the page and apart from the others.
std::vector<Placed> Fill(AtlasPacker& p, int w, int h) {
    std::vector<Placed> placed;
    Placed r{{}, w, h};
    while (p.Alloc(w, h, r.spot)) {
        EXPECT_GE(r.spot.x, 0);
        EXPECT_GE(r.spot.y, 0);
        EXPECT_LE(r.spot.x + w, p.Size());
        EXPECT_LE(r.spot.y + h, p.Size());
        for (const Placed& o : placed)
            EXPECT_FALSE(Overlap(r, o)) << r.spot.x << "," << r.spot.y;
        placed.push_back(r);
    }
    return placed;
}

} // namespace

TEST(AtlasPacker, FillsThePageWithoutOverlapAndRefusesWhatDoesNotFit) {
    AtlasPacker p(256);
    std::vector<Placed> placed = Fill(p, 66, 66);
    EXPECT_EQ(placed.size(), 9u); // three shelves of three
    AtlasPacker::Spot s;
    EXPECT_FALSE(p.Alloc(257, 1, s));
    EXPECT_FALSE(p.Alloc(0, 4, s));
    // The room right of the shelves still takes narrow ones of the same height.
    EXPECT_TRUE(p.Alloc(50, 66, s));
    EXPECT_EQ(s.x, 198);
}

TEST(AtlasPacker, FreedRoomIsHandedOutAgain) {
    AtlasPacker p(128);
    std::vector<Placed> placed = Fill(p, 18, 18);
    ASSERT_FALSE(placed.empty());
    // Two neighbours freed make room for one twice as wide in their shelf.
    p.Free(placed[1].spot, 18, 18);
    p.Free(placed[2].spot, 18, 18);
    AtlasPacker::Spot s;
    ASSERT_TRUE(p.Alloc(36, 18, s));
    EXPECT_EQ(s.x, placed[1].spot.x);
    EXPECT_EQ(s.y, placed[1].spot.y);
    EXPECT_FALSE(p.Alloc(18, 18, s));
}

TEST(AtlasPacker, EmptiedShelvesServeAnotherHeight) {
    AtlasPacker p(128);
    std::vector<Placed> small = Fill(p, 10, 10);
    AtlasPacker::Spot s;
    EXPECT_FALSE(p.Alloc(100, 100, s));
    for (const Placed& r : small)
        p.Free(r.spot, r.w, r.h);
    EXPECT_TRUE(p.Empty());
    ASSERT_TRUE(p.Alloc(100, 100, s));
    EXPECT_EQ(s.y, 0);
    // An emptied middle shelf is split for a lower height.
    p.Free(s, 100, 100);
    Placed a{{}, 128, 20}, b{{}, 128, 20}, c{{}, 128, 20};
    ASSERT_TRUE(p.Alloc(128, 20, a.spot));
    ASSERT_TRUE(p.Alloc(128, 20, b.spot));
    ASSERT_TRUE(p.Alloc(128, 20, c.spot));
    p.Free(b.spot, 128, 20);
    ASSERT_TRUE(p.Alloc(128, 8, s));
    EXPECT_EQ(s.y, b.spot.y);
    ASSERT_TRUE(p.Alloc(128, 12, s));
    EXPECT_EQ(s.y, b.spot.y + 8);
}
