// Soot stains: the table of soot textures, and the stains that houses and objects
// without burnt pictures of their own draw from their flame lists.
#include "Units/Soot.h"
#include "Base/BankSprite.h"
#include "Base/Direct3d.h"
#include "Platform/FileSystem.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "World/TypeFixture.h"
#include "World/WorldFixture.h"
#include "support/GraphicsSupport.h"
#include "writers/HouseTypeWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/Pictures.h"

#include <vector>

namespace {

// The test colours lie far enough apart for PixelsNear and its tolerance of 40. The closest
// channels are 0xC0 = 192 against white with 255, a distance of 63, and against the grey 0x88 =
// 136, a distance of 56.
constexpr uint32_t kRed = 0xC00000;   // soot texture 0
constexpr uint32_t kGreen = 0x00C000; // soot texture 1

// A soot picture of one opaque colour.
void WriteSootPicture(const std::string& game, int index, uint32_t rgb) {
    std::vector<uint32_t> pixels(16 * 16, 0xFF000000u | rgb);
    ASSERT_TRUE(kv2w::WriteFileBytes(game + "/data/smut/smut" + std::to_string(index) + ".tga",
                                     kv2w::TgaBytes(16, 16, pixels.data())));
    // The file was just written to disk, so a directory listing cached earlier would not know it.
    Platform::InvalidateDirectoryCache();
}

// A flame with a stain on the quad from (x0, y0) to (x1, y1) relative to the owner.
kv2w::FlameRecord SootFlame(int32_t index, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The name matches the flame type that SetUp writes. The quad runs from the top left corner
    // around to the bottom left, and an index of -1 stands for a flame without a stain.
    kv2w::FlameRecord f;
    f.name = "Flamme";
    f.width = f.height = 4;
    f.sootIndex = index;
    f.sootQuad = {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    return f;
}

// Gives the tests a device, a world and two soot textures. SetSootTextures receives a pointer to
// the soot member, so TearDown has to take it back before the textures are released.
class SootTest : public TypeGraphicsFixture {
protected:
    void SetUp() override {
        TypeGraphicsFixture::SetUp();
        // A skip in the base SetUp ends just that function, so the rest has to be left out here.
        if (IsSkipped())
            return;
        boxes.boxes.clear(); // the world made before the device has no light map
        WriteSootPicture(Game(), 0, kRed);
        WriteSootPicture(Game(), 1, kGreen);
        ASSERT_EQ(soot.Load(Game().c_str()), 2);
        // The flames themselves: small blue boxes below the stains.
        kv2w::ObjectTypeFile flame;
        flame.name = "Flamme";
        flame.category = "Flames";
        flame.footprint = kv2w::RectPolygon(-2, -2, 2, 2);
        flame.pictures[kPicNormal] = kv2w::BoxGraphic(4, 4, 0xF00F);
        ASSERT_TRUE(kv2w::WriteObjectType(Game(), flame));
        SetSootTextures(&soot);
    }
    void TearDown() override {
        if (!IsSkipped()) {
            // The order matters: first the houses and objects that draw stains go, then the
            // pointer to the table, then the textures, and last whatever the base class holds.
            scope.world.Clear(true);
            SetSootTextures(nullptr);
            soot.Release();
        }
        TypeGraphicsFixture::TearDown();
    }

    // Pixels of the rectangle near a colour (each channel within 40).
    static int PixelsNear(uint32_t rgb, int x0, int y0, int x1, int y1) {
        // Counts over a half-open rectangle: x1 and y1 are outside, so 250 to 350 covers 100
        // columns. The three low bytes are compared and the top byte is ignored. A channel that is
        // off by 39 still matches, one that is off by 40 does not.
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint32_t p = kv2test::PixelAt(x, y);
                bool near = true;
                for (int s = 0; s < 24; s += 8)
                    near =
                        near && std::abs(static_cast<int>((p >> s) & 0xFF) - static_cast<int>((rgb >> s) & 0xFF)) < 40;
                count += near;
            }
        return count;
    }

    // Writes the type file, loads the type and places a house of it. The result is null if the
    // type does not load, which callers check with an ASSERT.
    CHouse* AddHouse(const kv2w::HouseTypeFile& file, float x, float y) {
        EXPECT_TRUE(kv2w::WriteHouseType(Game(), file));
        CHouseType* type = types.LoadHouseType(file.name, kOnDemand);
        EXPECT_NE(type, nullptr);
        if (!type)
            return nullptr;
        auto* house = new CHouse;
        house->SetType(type);
        // Type and position are set, and the house is in the table, before InitInstance runs.
        house->m_fDrawX = x;
        house->m_fDrawY = y;
        EXPECT_GE(scope.world.InsertIntoTable(kKindHouse, house), 0);
        house->InitInstance();
        return house;
    }
    // Returns the bare object behind the handle, so the pointer holds just as long as the object
    // stays in the world. Null means that the type or the object could not be made.
    CObject* AddObject(const kv2w::ObjectTypeFile& file, float x, float y) {
        EXPECT_TRUE(kv2w::WriteObjectType(Game(), file));
        CObjectType* type = types.LoadObjectType(file.name, file.category, kOnDemand);
        EXPECT_NE(type, nullptr);
        CBaseObject** handle = type ? scope.world.CreateObject(type, x, y) : nullptr;
        return handle ? static_cast<CObject*>(*handle) : nullptr;
    }

    // Declared before the world, so it is destroyed after it.
    CSootTextures soot;
    kv2test::WorldScope scope;
};

// A white house 100 x 60 whose picture's bottom centre is its draw origin; a red
// stain on its small-fire flames and a green one on its big-fire flames.
kv2w::HouseTypeFile SootyHouse(const char* name) {
    kv2w::HouseTypeFile f;
    f.name = name;
    f.footprint = kv2w::RectPolygon(-40, -20, 40, 20);
    f.pictures[kOutStandard] = kv2w::BoxGraphic(100, 60, 0xFFFF);
    f.flames[0] = {SootFlame(0, -40, -50, -10, -30)};                          // outside, fire state 1
    // The second flame has index -1 and adds no stain, so the green area stays at 30 x 20 = 600
    // pixels.
    f.flames[1] = {SootFlame(1, 10, -50, 40, -30), SootFlame(-1, 0, 0, 0, 0)}; // outside, 2 and 3
    return f;
}

TEST_F(SootTest, LoadingCountsThePicturesUntilOneIsMissing) {
    WriteSootPicture(Game(), 3, kRed); // after the gap: not counted
    // A table of its own. The fixture's table already has two textures in the global count, so the
    // checks compare with the count taken before loading.
    CSootTextures table;
    const int before = g_iTextureCount;
    EXPECT_EQ(table.Load(Game().c_str()), 2);
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(g_iTextureCount, before + 2);
    EXPECT_NE(table.Get(0), nullptr);
    EXPECT_NE(table.Get(1), nullptr);
    EXPECT_EQ(table.Get(2), nullptr);
    EXPECT_EQ(table.Get(-1), nullptr);

    // A picture that is no TGA keeps its place in the table, without a texture.
    ASSERT_TRUE(kv2w::WriteFileBytes(Game() + "/data/smut/smut1.tga", "no picture"));
    Platform::InvalidateDirectoryCache();
    boxes.boxes.clear();
    // Loads again into the same table. Picture 1 still counts, since its file exists. The texture
    // count ends at before + 1 and not before + 3, so Load also gives up the textures of the first
    // round.
    EXPECT_EQ(table.Load(Game().c_str()), 2);
    EXPECT_EQ(table.Get(1), nullptr);
    EXPECT_TRUE(Shown("Smuttexture load failed: " + Game() + "/data/smut/smut1.tga"));
    EXPECT_EQ(g_iTextureCount, before + 1);
    table.Release();
    EXPECT_EQ(g_iTextureCount, before);
}

TEST_F(SootTest, AHouseWithoutItsHalfBurnedPictureShowsTheStainsOfThatStatesFlames) {
    CHouse* house = AddHouse(SootyHouse("Russhaus"), 300, 300);
    ASSERT_NE(house, nullptr);
    // The small-fire stain covers x 260..290, y 250..270; the big-fire one x 310..340.
    struct Case {
        const char* what;
        uint8_t state;
        bool skipEffects;
        int red, green;
    };
    // The half-burned states pick the list: state 1 shows the red stain of the small fire, state 2
    // the green one of the big fire. The standard and full-burned pictures show neither.
    for (Case c :
         {Case{"standard", kOutStandardState, false, 0, 0}, Case{"half-burned 1", kOutHalfburned1State, false, 600, 0},
          Case{"half-burned 2", kOutHalfburned2State, false, 0, 600},
          Case{"half-burned 2, effects skipped", kOutHalfburned2State, true, 0, 0},
          Case{"full-burned", kOutFullburnedState, false, 0, 0}}) {
        SCOPED_TRACE(c.what);
        house->SetAnimation(c.state);
        // A black frame per case, so pixels of the previous case are not counted.
        ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        house->Draw(0, 0, 1.0f, 0, c.skipEffects);
        EXPECT_EQ(PixelsNear(kRed, 250, 240, 350, 300), c.red);
        EXPECT_EQ(PixelsNear(kGreen, 250, 240, 350, 300), c.green);
        // The picture has 100 x 60 = 6000 pixels and a stain hides 600 of them. The bound leaves
        // room for the flames as well.
        EXPECT_GT(PixelsNear(0xFFFFFF, 250, 240, 350, 300), 4000); // the house itself
    }

    // The stain moves with the view and grows with the zoom: twice the size at 2.
    house->SetAnimation(kOutHalfburned2State);
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    house->Draw(100, 100, 2.0f, 0, false);
    // That gives x 420..480 and y 300..340, so 60 x 40 = 2400 pixels, four times the area at zoom
    // 1.
    EXPECT_EQ(PixelsNear(kGreen, 380, 280, 520, 380), 2400); // (310..340 - 100) x 2, (250..270 - 100) x 2
    for (const auto& b : boxes.boxes)
        ADD_FAILURE() << b.text;
}

TEST_F(SootTest, AHouseWithItsOwnBurntPictureOrWithoutTexturesShowsNoStain) {
    kv2w::HouseTypeFile own = SootyHouse("Brandhaus");
    // The 4-bit channels of 0xF888 widen to 0x88 each, the grey that is counted below.
    own.pictures[kOutHalfburned2] = kv2w::BoxGraphic(100, 60, 0xF888);
    CHouse* house = AddHouse(own, 300, 300);
    ASSERT_NE(house, nullptr);
    house->SetAnimation(kOutHalfburned2State);
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    house->Draw(0, 0, 1.0f, 0, false);
    EXPECT_EQ(PixelsNear(kGreen, 250, 240, 350, 300), 0);
    EXPECT_GT(PixelsNear(0x888888, 250, 240, 350, 300), 4000);

    // A flame naming a texture past the table, and no table at all, draw nothing.
    kv2w::HouseTypeFile far = SootyHouse("Fernhaus");
    // The table holds textures 0 and 1, so index 7 has no entry.
    far.flames[1] = {SootFlame(7, 10, -50, 40, -30)};
    CHouse* other = AddHouse(far, 300, 300);
    ASSERT_NE(other, nullptr);
    other->SetAnimation(kOutHalfburned2State);
    for (const CSootTextures* table :
         {static_cast<const CSootTextures*>(&soot), static_cast<const CSootTextures*>(nullptr)}) {
        SetSootTextures(table);
        ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        other->Draw(0, 0, 1.0f, 0, false);
        // All 6000 pixels stay white, so nothing at all was drawn over the house.
        EXPECT_EQ(PixelsNear(0xFFFFFF, 250, 240, 350, 300), 6000);
    }
}

TEST_F(SootTest, AnObjectShowsTheStainsOfItsBigFireWhenBurntWithoutAPictureAndOfItsFlamesWhileBurning) {
    kv2w::ObjectTypeFile crate;
    crate.name = "Kiste";
    crate.category = "Misc";
    crate.footprint = kv2w::RectPolygon(-8, -8, 8, 8);
    crate.pictures[kPicNormal] = kv2w::BoxGraphic(60, 40, 0xFFFF); // x 270..330, y 260..300
    // Relative to the origin at 300, 300 this stain covers x 270..300 and y 260..280. The one of
    // the big fire lies right beside it at x 300..330, so the two can't hide each other.
    crate.smallFires = {SootFlame(0, -30, -40, 0, -20)};
    crate.bigFires = {SootFlame(1, 0, -40, 30, -20)};
    CObject* object = AddObject(crate, 300, 300);
    ASSERT_NE(object, nullptr);
    ASSERT_FALSE(object->m_FireTimers.empty());

    // Differs from the crate in its name and its half-burned picture, so a different result comes
    // from that picture.
    kv2w::ObjectTypeFile burnt = crate;
    burnt.name = "Kiste2";
    burnt.pictures[kPicHalfburned] = kv2w::BoxGraphic(60, 40, 0xF888);
    CObject* withPicture = AddObject(burnt, 300, 300);
    ASSERT_NE(withPicture, nullptr);

    struct Case {
        const char* what;
        CObject* object;
        uint8_t state;
        int red, green;
    };
    // While burning, the object shows the stain of the current fire's list. Once burnt, it takes
    // the big fire's list unless it has a burnt picture to show; the half-burned picture also
    // serves the full-burned state and keeps the stain away there too.
    for (Case c :
         {Case{"normal", object, kObjNormal, 0, 0}, Case{"small fire: its own list", object, kObjSmallFire, 600, 0},
          Case{"fire", object, kObjFire, 0, 600}, Case{"half-burned", object, kObjHalfburned, 0, 600},
          Case{"full-burned, neither picture", object, kObjFullburned, 0, 600},
          Case{"half-burned with its picture", withPicture, kObjHalfburned, 0, 0},
          Case{"full-burned, showing the half-burned picture", withPicture, kObjFullburned, 0, 0}}) {
        SCOPED_TRACE(c.what);
        c.object->SetAnimation(c.state, true);
        ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        c.object->Draw(0, 0, 1.0f, 0, false);
        EXPECT_EQ(PixelsNear(kRed, 250, 240, 350, 300), c.red);
        EXPECT_EQ(PixelsNear(kGreen, 250, 240, 350, 300), c.green);
    }
    for (const auto& b : boxes.boxes)
        ADD_FAILURE() << b.text;
}

} // namespace

TEST_F(SootTest, APictureThatIsShortOrNotThirtyTwoBitsIsWarnedAboutAndSkipped) {
    // A bare TGA header of 18 bytes: byte 2 is the image type, 2 for uncompressed true colour,
    // bytes 12 and 14 are the low bytes of width and height, and byte 16 is the bits per pixel.
    std::string header(18, '\0');
    header[2] = 2;
    header[12] = 4;
    header[14] = 4;
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string rgb = header;
    rgb[16] = 24;
    // All 48 bytes that 4 x 4 pixels need at 24 bits, so the depth is the sole reason for the
    // refusal.
    rgb += std::string(4 * 4 * 3, '\x40');
    std::string shortPicture = header;
    shortPicture[16] = 32;
    // At 32 bits the picture needs 4 x 4 x 4 = 64 bytes, but just 10 follow the header.
    shortPicture += std::string(10, '\x40');
    for (const Case& c : {Case{"24 bits", rgb}, Case{"short", shortPicture}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(kv2w::WriteFileBytes(Game() + "/data/smut/smut1.tga", c.bytes));
        Platform::InvalidateDirectoryCache();
        boxes.boxes.clear();
        CSootTextures table;
        // The count stays 2 because the file exists; the bad picture leaves an entry without a
        // texture.
        EXPECT_EQ(table.Load(Game().c_str()), 2);
        EXPECT_NE(table.Get(0), nullptr);
        EXPECT_EQ(table.Get(1), nullptr);
        EXPECT_TRUE(Shown("Smuttexture load failed: " + Game() + "/data/smut/smut1.tga"));
    }
}
