// One world frame on the offscreen device with objects placed by hand: the object
// under the mouse found by the pixels it changes, and see-through holes in houses.
#include "Base/BankSprite.h"
#include "Base/Config.h"
#include "Screens/View/GameView.h"
#include "Shell/Shell.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/TypeFixture.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/SampleParts.h"
#include "writers/SampleTypes.h"

#include <algorithm>
#include <memory>

namespace {

// A rectangle on the screen. Points on its edges do not count as inside.
struct SRect {
    int left, top, right, bottom;
    bool Contains(int x, int y) const { return x > left && x < right && y > top && y < bottom; }
};

// Rectangles that do not overlap give a result whose left is not below its right, or top not below
// its bottom; Contains is then false for every point, so callers need no separate test for an
// empty result.
SRect Intersect(const SRect& a, const SRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Builds a real game view with its world, makes both current, and offers helpers that work out
// where an object should appear on the screen. Tests place objects, draw with Frame and then read
// the view's counters, its hovered handle or single pixels.
class WorldFrameTest : public TypeGraphicsFixture {
protected:
    void SetUp() override {
        TypeGraphicsFixture::SetUp();
        // The base class may skip or fail. Returning here leaves view null, which tells TearDown
        // that there is nothing of this class to undo.
        if (IsSkipped() || HasFatalFailure())
            return;
        savedConfig = g_Config;
        // See-through is off unless a test switches it on, so houses are drawn whole by default.
        g_Config.CTransparency = 0;
        ASSERT_TRUE(kv2w::WriteSampleTypes(Game()));
        stuff.LoadMaterials();
        stuff.LoadTerrains();
        types.Init();
        names = kv2w::GetSampleTypeNames();
        oldGame = g_pLocGame;
        oldCurrent = g_pCurrentLocation;
        ASSERT_TRUE(kv2w::WriteViewPictures(nullptr)); // the see-through masks
        view = std::make_unique<CGameView>();
        g_pLocGame = g_pCurrentLocation = view.get();
        ASSERT_TRUE(view->Init());
        world = view->m_pWorld;
        ASSERT_NE(world, nullptr);
        SetCurrentWorld(world);
        SetGameWorld(world);
        // A level without ground tiles: the frame is drawn on black.
        world->SetLevelSize(40, 120);
        world->m_iTileCount = 1;
        // The view has its own copy of the level size, which has to match the world's.
        view->m_iLevelWidth = 40;
        view->m_iLevelHeight = 120;
    }
    void TearDown() override {
        if (view) {
            // The world came from the view, so the global pointers to it are cleared before the
            // view is destroyed.
            SetCurrentWorld(nullptr);
            SetGameWorld(nullptr);
            view.reset();
            g_pLocGame = oldGame;
            g_pCurrentLocation = oldCurrent;
            g_Config = savedConfig;
        }
        TypeGraphicsFixture::TearDown();
    }
    // Writes a type file with a one-coloured 60 by 60 picture and loads it back by name. The
    // colour has 4 bits each for alpha, red, green and blue: 0xF00F is opaque blue, 0x000F the
    // same blue with alpha 0. The result may be null, so callers check it.
    CObjectType* BoxType(const char* name, uint16_t color) {
        kv2w::ObjectTypeFile t;
        t.name = name;
        t.category = "Misc";
        t.footprint = kv2w::RectPolygon(-30, -30, 30, 30);
        t.pictures[kPicNormal] = kv2w::BoxGraphic(60, 60, color);
        EXPECT_TRUE(kv2w::WriteObjectType(Game(), t));
        return types.LoadObjectType(name, "Misc", kOnDemand);
    }
    // The screen rectangle of an object's picture and of its footprint, at zoom 1.
    SRect ImageRect(const CObject& o) const {
        const CBankFrame* f = o.m_pPicture->GetFrame(o.m_iFrame);
        const int l = static_cast<int>(o.m_fDrawX) + f->iXOffset - view->m_iCameraX;
        // Height lifts the picture up the screen, so it is subtracted from y; the frame's own
        // offset is added.
        const int t = static_cast<int>(o.m_fDrawY) - o.m_iHeight + f->iYOffset - view->m_iCameraY;
        return {l, t, l + o.GetImageWidth(), t + o.GetImageHeight()};
    }
    SRect FootprintRect(const CBaseObject& o) const {
        // The footprint is already in world coordinates, so only the camera is taken off.
        const CFloorPolygon& f = o.m_Footprint;
        return {f.m_iLeft - view->m_iCameraX, f.m_iTop - view->m_iCameraY, f.m_iRight - view->m_iCameraX,
                f.m_iBottom - view->m_iCameraY};
    }
    // The mouse is set before drawing, because the hovered object is found while the frame is
    // drawn. A failed ASSERT leaves only this helper, not the test that called it.
    void Frame(int mouseX, int mouseY) {
        ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        view->SetMousePosition(mouseX, mouseY);
        view->PreDraw();
        view->Draw();
    }

    CConfig savedConfig;
    kv2w::SampleTypeNames names;
    CLocation* oldGame = nullptr;
    CLocation* oldCurrent = nullptr;
    std::unique_ptr<CGameView> view;
    CEnvironment* world = nullptr;
};

TEST_F(WorldFrameTest, TheLaterSpriteThatChangesThePixelUnderTheMouseIsHovered) {
    CObjectType* red = BoxType("Rot", 0xFF00);
    CObjectType* blue = BoxType("Blau", 0xF00F);
    CObjectType* clear = BoxType("Klar", 0x000F); // alpha 0 everywhere
    ASSERT_TRUE(red && blue && clear);
    CBaseObject** back = world->CreateObject(red, 300, 300);
    CBaseObject** front = world->CreateObject(blue, 310, 320);
    ASSERT_TRUE(back && front);
    auto& a = static_cast<CObject&>(**back);
    auto& b = static_cast<CObject&>(**front);
    // The point must lie in both pictures and both footprints, so that either object could be the
    // hovered one and the drawing order has to decide.
    const SRect both = Intersect(Intersect(ImageRect(a), ImageRect(b)), Intersect(FootprintRect(a), FootprintRect(b)));
    const int mx = (both.left + both.right) / 2, my = (both.top + both.bottom) / 2;
    ASSERT_TRUE(both.Contains(mx, my)) << "the two overlap under the mouse";

    Frame(mx, my);
    ASSERT_EQ(view->m_iObjectsDrawn, 2);
    EXPECT_EQ(view->m_pHovered, front) << "drawn later, and it changed the pixel";

    // Changes the type of the front object in place: it still covers the point but no longer
    // changes the pixel, so the hover falls to the one behind.
    b.InitType(clear);
    Frame(mx, my);
    EXPECT_EQ(view->m_pHovered, back) << "a transparent pixel never counts";

    const SRect onlyBack = ImageRect(a);
    // Three pixels inside the corner of the back object's picture, away from its edges.
    Frame(onlyBack.left + 3, onlyBack.top + 3);
    EXPECT_EQ(view->m_pHovered, back);
    Frame(900, 700);
    EXPECT_EQ(view->m_pHovered, nullptr) << "nothing under the mouse";
}

// A person standing behind a house of the sample types, inside the house's picture.
class SeeThroughTest : public WorldFrameTest {
protected:
    void SetUp() override {
        WorldFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CHouseType* houseType = types.LoadHouseType(names.houses.at(0), kOnDemand);
        CPersonType* personType = types.LoadPersonType(names.persons.at(0), kOnDemand);
        ASSERT_TRUE(houseType && personType);
        auto* made = new CHouse;
        const int32_t index = world->InsertIntoTable(kKindHouse, made);
        ASSERT_GE(index, 0);
        // The rest of the code knows a house by its handle, the address of its table slot, so the
        // house goes into the table before it is set up.
        house = world->Houses().Slot(index);
        made->InitType(houseType);
        made->m_fDrawX = 500;
        made->m_fDrawY = 500;
        // Type and position are set first, and the house is registered with the world only after
        // it is complete.
        made->InitInstance();
        world->RegisterObject(house);
        const CHouse& h = *made;
        const CBankFrame* f = h.m_pPicture ? h.m_pPicture->GetFrame(h.m_iFrame) : nullptr;
        ASSERT_NE(f, nullptr);
        // Behind the footprint, halfway up the picture.
        const float x = (h.m_Footprint.m_iLeft + h.m_Footprint.m_iRight) / 2.0f;
        const float y = static_cast<float>(h.m_Footprint.m_iTop) + 60.0f;
        person = world->CreatePerson(personType, 5, x, y, 0);
        ASSERT_NE(person, nullptr);
        unit = static_cast<CPerson*>(*person);
    }
    // The unit's picture box on the screen, at zoom 1.
    SRect UnitRect() const {
        int32_t ox = 0, oy = 0;
        // The offset belongs to the frame shown now, in the current animation and direction, so
        // the box holds only until the animation moves on.
        GetGraphicFrameOffset((*unit->m_pActAnim)[static_cast<size_t>(unit->m_cActDir)], unit->m_iFrame, &ox, &oy);
        const int l = static_cast<int>(unit->m_fDrawX) + ox - view->m_iCameraX;
        const int t = static_cast<int>(unit->m_fDrawY) - unit->m_iHeight + oy - view->m_iCameraY;
        return {l, t, l + unit->GetActFrameWidth(), t + unit->GetActFrameHeight()};
    }
    // Pixels of the unit's box that differ from the same frame without see-through.
    int ShownPixels(int mouseX, int mouseY) {
        // Taken once, so that both passes compare the same pixels.
        const SRect r = UnitRect();
        std::vector<uint32_t> pixels[2];
        const int32_t mode = g_Config.CTransparency;
        for (int pass = 0; pass < 2; ++pass) {
            // The first pass draws with see-through off, the second with the caller's mode, which
            // is thereby restored. The caller sets a mode other than 0 beforehand; with 0 both
            // frames would be alike and the count 0.
            g_Config.CTransparency = pass == 0 ? 0 : mode;
            Frame(mouseX, mouseY);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    pixels[pass].push_back(kv2test::PixelAt(x, y));
        }
        int differ = 0;
        for (size_t i = 0; i < pixels[0].size(); ++i)
            differ += pixels[0][i] != pixels[1][i];
        return differ;
    }

    CBaseObject** house = nullptr;
    CBaseObject** person = nullptr;
    CPerson* unit = nullptr;
};

TEST_F(SeeThroughTest, AlwaysModeCutsAHoleSoThePersonShows) {
    g_Config.CTransparency = 2;
    // The mouse is in the screen corner, so in mode 2 the hole does not depend on it.
    Frame(10, 10);
    ASSERT_GT(view->m_iPersonsDrawn, 0) << "the person is in the frame";
    EXPECT_EQ(unit->m_bViewFlag, 1);
    // The flag shows only the decision; the changed pixels show that the person can really be seen
    // through the house.
    EXPECT_GT(ShownPixels(10, 10), 20);
}

TEST_F(SeeThroughTest, MouseModeCutsTheHoleNearTheMouseOrForTheSelected) {
    g_Config.CTransparency = 1;
    const SRect r = UnitRect();
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    struct Case {
        const char* what;
        int mouseX, mouseY;
        bool selected;
        bool hole;
    };
    // 79 and 81 enclose a reach of 80 pixels, measured sideways from the middle of the person's
    // picture. At 400 pixels only the selection can cause the hole.
    const Case cases[] = {
        {"mouse on the person", cx, cy, false, true},
        {"mouse 79 pixels away", cx + 79, cy, false, true},
        {"mouse 81 pixels away", cx + 81, cy, false, false},
        {"far away but selected", cx + 400, cy, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit->m_bSelected = c.selected ? 1 : 0;
        Frame(c.mouseX, c.mouseY);
        // The case without a hole follows two with one, so it also shows that the flag is cleared
        // again by a new frame.
        EXPECT_EQ(unit->m_bViewFlag, c.hole ? 1 : 0);
    }
    // The last case left the person selected. This is undone so that the pixel count below depends
    // on the mouse alone.
    unit->m_bSelected = 0;
    g_Config.CTransparency = 1;
    EXPECT_GT(ShownPixels(cx, cy), 20);
}

TEST_F(SeeThroughTest, NoHoleOffTheGameScreen) {
    g_Config.CTransparency = 2;
    // The view still draws, but it is no longer the game screen, and then even mode 2 cuts no
    // hole.
    g_pLocGame = nullptr;
    Frame(10, 10);
    EXPECT_EQ(unit->m_bViewFlag, 0);
    g_pLocGame = view.get();
}

} // namespace
