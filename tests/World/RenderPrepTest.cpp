// The render preparation: what of the world enters the sorted draw list, in which
// order, and which dots the minimap gets.
#include "World/Environment/RenderPrep.h"
#include "Base/BankMgr.h"
#include "Base/BankSprite.h"
#include "Base/Config.h"
#include "Shell/Shell.h"
#include "Ui/Location.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "World/LightNode.h"
#include "World/Spot.h"
#include "World/WorldSaveFixture.h"

#include <algorithm>

namespace {

// Places objects, persons, cars and houses in the fixture's world, calls DrawObjects and checks
// what that call leaves for drawing: the sorted list, the minimap dots, the see-through flags, the
// image coverage and the chain of light nodes. The overlay list of a house is the exception, as
// its test calls SortOverlayList directly. SetUp replaces the camera and the minimap target
// through g_RenderHooks, so results depend on fixed coordinates and land in dots. Tests compare
// list entries by kind and table index, which Index derives from a handle. The hooks and screen
// pointers are globals that point into the fixture, so TearDown puts them back before the base
// class clears up.
class RenderPrepTest : public kv2test::WorldSaveTest {
protected:
    void SetUp() override {
        WorldSaveTest::SetUp();
        // The base SetUp may skip the test. GoogleTest's skip does not leave this function by
        // itself, so it has to return before it touches the globals.
        if (IsSkipped())
            return;
        m_pOldGame = g_pLocGame;
        m_pOldCurrent = g_pCurrentLocation;
        // Both pointers name the same location, which is how the code under test sees that the
        // game screen is showing. A test that wants another screen changes g_pCurrentLocation
        // alone.
        g_pLocGame = &screen;
        g_pCurrentLocation = &screen;
        // The camera stands at (1000, 1000) at zoom 2: the visible rectangle runs to
        // (1000 + 1024 / 2 - 1, 1000 + 768 / 2 - 1).
        g_RenderHooks.currentView = [](SWorldView& view) {
            view.fZoom = 2.0f;
            view.fCameraX = 1000.0f;
            view.fCameraY = 1000.0f;
            view.iScreenWidth = 1024;
            view.iScreenHeight = 768;
            return true;
        };
        // The hook hands out the address of a fixture member through the captured this, so it must
        // not outlive the fixture.
        g_RenderHooks.miniMapDots = [this] { return &dots; };
    }
    void TearDown() override {
        // A default-constructed SRenderHooks drops both lambdas, including the one that holds
        // this.
        g_RenderHooks = SRenderHooks();
        g_pLocGame = m_pOldGame;
        g_pCurrentLocation = m_pOldCurrent;
        WorldSaveTest::TearDown();
    }
    // The sorted list as (kind, index) pairs.
    std::vector<std::pair<int32_t, int32_t>> Sorted() const {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t i = 0; i < world->m_iSortedCount; ++i)
            out.emplace_back(world->m_SortedList[static_cast<size_t>(i)].iKind,
                             world->m_SortedList[static_cast<size_t>(i)].iIndex);
        // The entry just past the count must have kind 0, which ends the list for a reader that
        // walks it without the count. Every call of Sorted checks this too, so the list needs room
        // for one entry more than it counts.
        EXPECT_EQ(world->m_SortedList[static_cast<size_t>(world->m_iSortedCount)].iKind, 0);
        return out;
    }
    bool Has(int32_t kind, int32_t index) const {
        auto s = Sorted();
        return std::find(s.begin(), s.end(), std::make_pair(kind, index)) != s.end();
    }
    // The handle is the address of a table slot, and the slot's object says which table to ask.
    // The object must still be alive, as its kind is read first.
    int32_t Index(CBaseObject** handle) const { return world->GetTable((*handle)->m_iKind)->IndexOf(handle); }

    CLocation screen;
    CLocation* m_pOldGame = nullptr;
    CLocation* m_pOldCurrent = nullptr;
    std::vector<SMiniMapDot> dots;
};

// Builds one thing for each reason to be listed or left out, draws once and asks for each by
// index. The final count of 3 (inside, car and crew) also catches an entry that no single check
// asks about.
TEST_F(RenderPrepTest, OnlyVisibleThingsOutsideHousesAndCarsAreSorted) {
    CBaseObject** inside = world->CreateObject(ObjectType(), 1200.0f, 1200.0f);
    // x 1700 lies beyond the right edge at 1511, while y 1200 is in range, so the horizontal limit
    // alone decides.
    CBaseObject** beyond = world->CreateObject(ObjectType(), 1700.0f, 1200.0f);
    CBaseObject** hidden = world->CreateObject(ObjectType(), 1250.0f, 1250.0f);
    (*hidden)->m_bVisible = 0;
    // This object is visible and within the camera, so a layer other than 0 is all that keeps it
    // out of the list.
    CBaseObject** loaded = world->CreateObject(ObjectType(), 1300.0f, 1250.0f);
    (*loaded)->m_iLayer = 1;
    // Left out because its m_ppHouse is set below. The person's slot serves as the handle, since
    // the test needs just a value that is not null.
    CBaseObject** stored = world->CreateObject(ObjectType(), 1350.0f, 1250.0f);
    CBaseObject** car = world->CreateCar(types.LoadCarType("F101", kOnDemand), 2, 1300.0f, 1300.0f, 3);
    CBaseObject** crew =
        world->CreatePerson(types.LoadPersonType(names.persons.at(0), kOnDemand), 5, 1400.0f, 1300.0f, 2);
    // Outside the camera on both axes, so it is missing from the sorted list and yet gets a
    // minimap dot: the dots do not depend on the camera rectangle.
    CBaseObject** far =
        world->CreatePerson(types.LoadPersonType(names.persons.at(0), kOnDemand), 5, 3000.0f, 3000.0f, 2);
    CBaseObject** guest =
        world->CreatePerson(types.LoadPersonType(names.persons.at(0), kOnDemand), 0, 1420.0f, 1320.0f, 2);
    auto* person = static_cast<CPerson*>(*guest);
    person->m_hHouse = crew; // any slot: a person with a house handle is drawn by its house
    static_cast<CObject*>(*stored)->m_ppHouse = crew;
    CBaseObject** parked = world->CreateCar(types.LoadCarType("F101", kOnDemand), 2, 1200.0f, 1300.0f, 3);
    (*parked)->m_iLayer = 1;
    world->DrawObjects();
    EXPECT_TRUE(Has(kKindObject, Index(inside)));
    EXPECT_FALSE(Has(kKindObject, Index(beyond)));
    EXPECT_FALSE(Has(kKindObject, Index(hidden)));
    EXPECT_FALSE(Has(kKindObject, Index(loaded)));
    EXPECT_FALSE(Has(kKindObject, Index(stored)));
    EXPECT_TRUE(Has(kKindCar, Index(car)));
    EXPECT_FALSE(Has(kKindCar, Index(parked)));
    EXPECT_TRUE(Has(kKindPerson, Index(crew)));
    EXPECT_FALSE(Has(kKindPerson, Index(far)));
    EXPECT_FALSE(Has(kKindPerson, Index(guest)));
    EXPECT_EQ(Sorted().size(), 3u);

    // Dots: both task-force persons (the far one too), the player car (colour 2 for
    // "F1.."); none for the car in layer 1.
    auto dotOf = [&](CBaseObject** o) {
        // Counts matches instead of searching for one, so a thing that gets two dots fails as
        // well.
        return std::count_if(dots.begin(), dots.end(), [&](const SMiniMapDot& d) { return d.pObject == o; });
    };
    EXPECT_EQ(dotOf(crew), 1);
    EXPECT_EQ(dotOf(far), 1);
    EXPECT_EQ(dotOf(car), 1);
    EXPECT_EQ(dotOf(parked), 0);
    EXPECT_EQ(dotOf(guest), 0);
    // The car is the one thing expected in colour 2. The two persons, crew and far, take colour 4.
    for (const SMiniMapDot& d : dots)
        EXPECT_EQ(d.iColor, d.pObject == car ? 2 : 4);

    // Off the game screen the minimap gets nothing.
    dots.clear();
    // With a current location that differs from g_pLocGame the dots stop, but the sorted list is
    // still built and keeps its 3 entries.
    CLocation other;
    g_pCurrentLocation = &other;
    world->DrawObjects();
    EXPECT_TRUE(dots.empty());
    EXPECT_EQ(Sorted().size(), 3u);
}

// Checks the two sort rules in turn: first y alone, with 1200 before 1210, then the class, which
// outranks y.
TEST_F(RenderPrepTest, FurtherDownIsDrawnLaterAndACarriedPersonFirst) {
    CBaseObject** back = world->CreateObject(ObjectType(), 1200.0f, 1200.0f);
    CBaseObject** front = world->CreateObject(ObjectType(), 1205.0f, 1210.0f);
    world->DrawObjects();
    auto order = Sorted();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].second, Index(back));
    EXPECT_EQ(order[1].second, Index(front));

    // At y 1220 this person is the furthest down of the three and would come last by position.
    // Coming first therefore shows that the class is compared before y.
    CBaseObject** carried =
        world->CreatePerson(types.LoadPersonType(names.persons.at(0), kOnDemand), 0, 1206.0f, 1220.0f, 2);
    static_cast<CPerson*>(*carried)->m_bBeingCarried = 1;
    world->DrawObjects();
    order = Sorted();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], std::make_pair(kKindPerson, Index(carried))) << "class 3 before every class-0 thing";
}

// Offers more cars than the minimap can take and expects the dots to stop at kMaxMiniMapDots
// without running past it.
TEST_F(RenderPrepTest, TheMinimapTakesAtMost256Dots) {
    CCarType* engine = types.LoadCarType("F101", kOnDemand);
    // Lays the cars out in 10 rows of 30, with x from 100 to 1840 and y from 2000 to 2360. All of
    // them are below the camera's bottom edge at 1383, so the limit is reached by cars that are
    // not in view.
    for (int i = 0; i < 300; ++i)
        world->CreateCar(engine, 2, 100.0f + static_cast<float>(i % 30) * 60.0f,
                         2000.0f + static_cast<float>(i / 30) * 40.0f, 0);
    // A spot is added on top of the 300 cars, so the total must hold with a second kind of map
    // entry in the world.
    auto* spot = new CSpot;
    spot->m_iKind = 1;
    world->m_Spots.push_back(spot);
    world->DrawObjects();
    EXPECT_EQ(dots.size(), kMaxMiniMapDots);
}

// Passes four links, of which two are valid, and expects those two in drawing order, closed by an
// entry of kind 0.
TEST_F(RenderPrepTest, TheOverlayListSortsTheValidLinksOfAHouse) {
    CBaseObject** thing = world->CreateObject(ObjectType(), 1200.0f, 1200.0f);
    CBaseObject** visitor =
        world->CreatePerson(types.LoadPersonType(names.persons.at(0), kOnDemand), 0, 1203.0f, 1208.0f, 2);
    CBaseObject** gone = world->CreateObject(ObjectType(), 1210.0f, 1210.0f);
    // The id has to be read before DeleteObject, because afterwards the handle no longer leads to
    // the object.
    const int32_t goneId = (*gone)->m_iId;
    world->DeleteObject(gone);
    // The third link carries the id of a deleted object. The fourth has a live handle and the
    // right id but claims kind car for an object. Both must be dropped, which leaves 2.
    std::vector<CObjectLink> links = {
        {kKindObject, (*thing)->m_iId, thing, 0},
        {kKindPerson, (*visitor)->m_iId, visitor, 0},
        {kKindObject, goneId, gone, 0},
        {kKindCar, (*thing)->m_iId, thing, 0},
    };
    EXPECT_EQ(world->SortOverlayList(links), 2);
    // The object at y 1200 comes before the person at y 1208, the same order by y as in the main
    // list.
    EXPECT_EQ(world->m_OverlayList[0].iIndex, Index(thing));
    EXPECT_EQ(world->m_OverlayList[1].iKind, kKindPerson);
    EXPECT_EQ(world->m_OverlayList[2].iKind, 0);
}

// Sets the flag on five units and expects one draw to clear it on those that are shown and in
// layer 0, whether or not the camera sees them.
TEST_F(RenderPrepTest, SeeThroughFlagsOfListedUnitsAreCleared) {
    CBaseObject** walker =
        world->CreatePerson(types.LoadPersonType(names.persons.at(0), kOnDemand), 5, 1200.0f, 1200.0f, 2);
    CBaseObject** far =
        world->CreatePerson(types.LoadPersonType(names.persons.at(0), kOnDemand), 5, 3000.0f, 3000.0f, 2);
    CBaseObject** aboard =
        world->CreatePerson(types.LoadPersonType(names.persons.at(0), kOnDemand), 5, 1250.0f, 1200.0f, 2);
    (*aboard)->m_iLayer = 1;
    CBaseObject** car = world->CreateCar(types.LoadCarType("F101", kOnDemand), 2, 1300.0f, 1300.0f, 3);
    CBaseObject** hidden = world->CreateCar(types.LoadCarType("F101", kOnDemand), 2, 1400.0f, 1300.0f, 3);
    (*hidden)->m_bVisible = 0;
    // All flags start at 1, so a 0 afterwards can come only from the draw, and a 1 shows that the
    // unit was passed over.
    for (CBaseObject** o : {walker, far, aboard, car, hidden})
        static_cast<CMovedObject*>(*o)->m_bViewFlag = 1;
    world->DrawObjects();
    auto flag = [](CBaseObject** o) { return static_cast<CMovedObject*>(*o)->m_bViewFlag; };
    EXPECT_EQ(flag(walker), 0);
    EXPECT_EQ(flag(far), 0) << "shown, though outside the camera";
    EXPECT_EQ(flag(car), 0);
    EXPECT_EQ(flag(aboard), 1) << "a person in a car is not listed";
    EXPECT_EQ(flag(hidden), 1) << "a car that is not shown is not listed";
}

// Gives an object a hand-made picture and checks which part of the screen the bank manager then
// counts as covered, and at which depth.
TEST_F(RenderPrepTest, SortedImagesRecordTheirCoverageAtTheirScreenPlace) {
    // The type's pictures live in the fixture's bank, so load it before the swap.
    CBaseObject** thing = world->CreateObject(ObjectType(), 1200.0f, 1200.0f);
    const int32_t oldDetails = g_Config.Details;
    g_Config.Details = 4; // one sample per pixel, 16-pixel grid cells
    // The test's own manager starts without coverage from elsewhere. It lives on the stack, so the
    // global has to be set back before the test ends.
    CBankMgr* oldMgr = g_pBankMgr;
    CBankMgr mgr;
    g_pBankMgr = &mgr;
    // A frame of 2 x 2 opaque cells, offset by (16, 32) from the draw origin.
    CBankSprite picture(1);
    CBankCell cells[4];
    // Index 0 to 3 gives the cells (0, 0), (16, 0), (0, 16) and (16, 16), linked in that order
    // with null after the last.
    for (int i = 0; i < 4; ++i) {
        cells[i].x = static_cast<float>(16 * (i % 2));
        cells[i].y = static_cast<float>(16 * (i / 2));
        cells[i].bOpaque = 1;
        cells[i].pNext = i < 3 ? &cells[i + 1] : nullptr;
    }
    CBankFrame* frame = picture.GetFrame(0);
    frame->iXOffset = 16;
    frame->iYOffset = 32;
    frame->pFirst = cells;
    auto* object = static_cast<CObject*>(*thing);
    CBankSprite* oldPicture = object->m_pPicture;
    object->m_pPicture = &picture;
    object->m_iFrame = 0;
    // The frame offset (16, 32) is added to screen (112, 0), giving (128, 32). The corner that all
    // four cells share is then at (128 + 16, 32 + 16) = (144, 48), the place checked below.
    object->m_fDrawX = 1112.0f; // screen (112, 0) at camera (1000, 1000): frame at (128, 32)
    object->m_fDrawY = 1000.0f;
    world->DrawObjects();
    ASSERT_EQ(world->m_iSortedCount, 1);
    // The frame's cells reach the grid cell at (144, 48) from all sides; its
    // neighbours are reached only partly.
    EXPECT_TRUE(mgr.IsRectCovered(144, 48, 16, 16));
    EXPECT_TRUE(mgr.IsRectCoveredAbove(144, 48, 16, 16, -1)) << "depth 0, the entry's place in the list";
    // The comparison is strict: an image at depth 0 counts as above -1 but not as above 0, so an
    // entry does not cover itself.
    EXPECT_FALSE(mgr.IsRectCoveredAbove(144, 48, 16, 16, 0));
    EXPECT_FALSE(mgr.IsRectCovered(128, 48, 16, 16));
    EXPECT_FALSE(mgr.IsRectCovered(144, 64, 16, 16));
    frame->pFirst = nullptr; // the cells are this test's own
    // The object stays in the world after this test body, while picture is a local, so the pointer
    // has to go back.
    object->m_pPicture = oldPicture;
    g_pBankMgr = oldMgr;
    g_Config.Details = oldDetails;
}

// A flame yields a glow node when its timer is lit, its type has a picture and its record has the
// light flag. Each of the four big fires but the first fails exactly one of these.
TEST_F(RenderPrepTest, BurningObjectsChainAGlowPerLitFlame) {
    CObjectType flameType("Flame", "Test");
    flameType.m_apPictures[kPicNormal] = std::make_unique<CBankSprite>(1);
    CObjectType bare("Bare", "Test");
    CObjectType* type = ObjectType();
    // The type belongs to the fixture and the records will point at local flame types, so both
    // lists are copied here and put back at the end.
    const auto oldBig = type->m_BigFires, oldSmall = type->m_SmallFires;
    CFlameRecord glowing;
    glowing.m_bLightFlag = true;
    type->m_BigFires.assign(4, glowing);
    type->m_BigFires[0].m_pType = &flameType;
    type->m_BigFires[0].m_iLightRadius = 40;
    type->m_BigFires[1].m_pType = &flameType; // not lit
    type->m_BigFires[2].m_pType = &bare;      // no picture
    type->m_BigFires[3].m_pType = &flameType; // lit, but without a light
    type->m_BigFires[3].m_bLightFlag = false;
    type->m_SmallFires.assign(1, glowing);
    type->m_SmallFires[0].m_pType = &flameType;

    CBankSprite picture(1);
    picture.GetFrame(0)->iXOffset = -20;
    picture.GetFrame(0)->iYOffset = -30;
    CBaseObject** burning = world->CreateObject(type, 1200.0f, 1200.0f);
    auto* object = static_cast<CObject*>(*burning);
    CBankSprite* oldPicture = object->m_pPicture;
    object->m_pPicture = &picture;
    object->m_iFrame = 0;
    object->m_fDrawX = 1150.0f;
    object->m_fDrawY = 1160.0f;
    object->m_iHeight = 5;
    // The graphic state selects the list of flames: kObjFire the big one, kObjSmallFire the small
    // one. Timers are matched to flames by index.
    object->m_cGraphicState = kObjFire;
    object->m_FireTimers.assign(4, SFireTimer());
    // The last value is the flame's current colour. It must turn up in the node in place of a
    // colour from the record.
    object->m_FireTimers[0] = {0, 2, 1, 0xFF804020u};
    object->m_FireTimers[2].bLit = 1;
    object->m_FireTimers[3].bLit = 1;
    // Its timers are lit and it shares the burning type, but its graphic state is not a fire, so
    // it must add no node.
    CBaseObject** cold = world->CreateObject(type, 1250.0f, 1200.0f);
    static_cast<CObject*>(*cold)->m_FireTimers.assign(3, SFireTimer{0, 0, 1, 0});

    auto chain = [&] {
        std::vector<const CLightNode*> out;
        // The walk starts at m_pNext because m_pLightList itself is the head of the chain and
        // carries no light.
        for (const CLightNode* e = world->m_pLightList->m_pNext; e; e = e->m_pNext)
            out.push_back(e);
        return out;
    };
    world->DrawObjects();
    auto entries = chain();
    ASSERT_EQ(entries.size(), 1u) << "only the lit flame with a picture; the unburnt object has none";
    // 1150 - 20 = 1130.
    EXPECT_EQ(entries[0]->m_iX, 1130); // draw origin + frame offset
    // 1160 - 5 for the height - 30 for the frame offset = 1125.
    EXPECT_EQ(entries[0]->m_iY, 1125); // raised by the height
    // Compared as addresses: the node points into the type's flame record and holds no copy of the
    // quad, so the record must outlive the chain's use.
    EXPECT_EQ(entries[0]->m_pCorners, type->m_BigFires[0].m_LightQuad);
    EXPECT_EQ(entries[0]->m_pCentre, &type->m_BigFires[0].m_LightCentre);
    EXPECT_EQ(static_cast<uint32_t>(entries[0]->m_iColor), 0xFF804020u) << "the flickered colour of the timer";
    EXPECT_EQ(entries[0]->m_iRadius, 40);
    EXPECT_EQ(entries[0]->m_pHouse, nullptr);

    // The next frame rebuilds the chain: a small fire shows the small list; with a
    // particle emitter the frame offset is left out.
    object->m_cGraphicState = kObjSmallFire;
    object->m_pEmitter = std::make_unique<CEmitter>();
    world->DrawObjects();
    entries = chain();
    // Timers 2 and 3 are still lit, but the small list has a single flame, so only timer 0 finds a
    // partner.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->m_pCorners, type->m_SmallFires[0].m_LightQuad);
    // Without the frame offset the place is the draw origin less the height: (1150, 1160 - 5).
    EXPECT_EQ(entries[0]->m_iX, 1150);
    EXPECT_EQ(entries[0]->m_iY, 1155);

    object->m_pEmitter.reset();
    object->m_pPicture = oldPicture;
    // Both objects go before the last draw, which must then leave an empty chain with no pointers
    // to this test's flame types.
    world->DeleteObject(burning);
    world->DeleteObject(cold);
    world->DrawObjects();
    EXPECT_TRUE(chain().empty());
    type->m_BigFires = oldBig;
    type->m_SmallFires = oldSmall;
}

// The lamps of objects, houses and cars: one node per light switched on, each frame anew.
TEST_F(RenderPrepTest, SwitchedOnLightsOfVisibleThingsFormTheLightList) {
    auto chain = [&] {
        std::vector<const CLightNode*> out;
        for (const CLightNode* e = world->m_pLightList->m_pNext; e; e = e->m_pNext)
            out.push_back(e);
        return out;
    };
    CObjectType lamp("Lamp", "Test");
    lamp.m_apPictures[kPicNormal] = std::make_unique<CBankSprite>(1);

    // An object with a lit lamp child that shows on frame 0 and not on frame 1, and an
    // unlit one.
    CObjectChild lit;
    lit.m_pType = &lamp;
    lit.m_sX = 7;
    lit.m_sY = -9;
    lit.m_bLit = true;
    lit.m_bLightFlag = true;
    lit.m_iLightColor = 0xFF10E0F0u;
    lit.m_LightCentre = {3, 4};
    lit.m_iLightRadius = 25;
    // One entry per frame of the parent object: shown on frame 0, hidden on frame 1.
    lit.m_Visibility = {1, 0};
    // The record is a copy and so is lit as well. What keeps this lamp dark is the state of the
    // child entry, whose bLit is not set below.
    CObjectChild dark = lit;
    CBaseObject** post = world->CreateObject(ObjectType(), 1200.0f, 1200.0f);
    auto* thing = static_cast<CObject*>(*post);
    thing->m_Children.clear();
    thing->m_Children.resize(2);
    thing->m_Children[0].pRecord = &lit;
    thing->m_Children[0].bVisible = 1;
    thing->m_Children[0].bLit = 1;
    thing->m_Children[1].pRecord = &dark;
    thing->m_Children[1].bVisible = 1;
    thing->m_fDrawX = 1190.0f;
    thing->m_fDrawY = 1180.0f;
    thing->m_iHeight = 6;
    thing->m_iFrame = 0;

    // A house with a lit window outside, a shown window without a light and a window
    // that is dark.
    CHouseChild window;
    window.m_pType = &lamp;
    window.m_bLit = true;
    window.m_bLightFlag = true;
    window.m_iLightColor = 0xFFFFD080u;
    window.m_iLightRadius = 40;
    CHouseChild plain = window;
    plain.m_bLightFlag = false;
    // Built by hand and put into the table, so the test has to fill in the place, height and
    // footprint itself. The footprint lies inside the camera rectangle.
    auto* house = new CHouse;
    house->m_fDrawX = 1300.0f;
    house->m_fDrawY = 1250.0f;
    house->m_iHeight = 10;
    house->m_Footprint.m_iLeft = 1280;
    house->m_Footprint.m_iTop = 1230;
    house->m_Footprint.m_iRight = 1320;
    house->m_Footprint.m_iBottom = 1270;
    house->m_OutsideChildren.resize(3);
    for (SHouseChildEntry& e : house->m_OutsideChildren)
        e.bVisible = 1, e.bLit = 1, e.pRecord = &window;
    // The first entry keeps a record with a light and is lit. The second is lit but its record has
    // no light, and the third has a light but is switched off, so one node is expected.
    house->m_OutsideChildren[1].pRecord = &plain;
    house->m_OutsideChildren[2].bLit = 0;
    const int32_t houseSlot = world->InsertIntoTable(kKindHouse, house);
    ASSERT_GE(houseSlot, 0);

    // A car facing direction 3 with its first light on and its second off.
    CCarTypeLight beacon;
    // Only index 3 of the per-direction arrays is filled in, so a node built for another direction
    // would show the wrong quad, centre and radius.
    beacon.iColor = static_cast<int32_t>(0xFF2040FFu);
    beacon.Quad[3][0] = {-5, -5};
    beacon.Centre[3] = {1, 2};
    beacon.Radius[3] = 12;
    CBaseObject** truck = world->CreateCar(types.LoadCarType("F101", kOnDemand), 2, 1400.0f, 1300.0f, 3);
    auto* car = static_cast<CCar*>(*truck);
    // The lights set below point at the local beacon, so the car's own are kept and put back
    // before the car is deleted.
    const auto oldLights = car->m_pLights;
    car->m_pLights.assign(2, CCarLightState());
    car->m_pLights[0].pRecord = &beacon;
    car->m_pLights[0].bOn = 1;
    car->m_pLights[1].pRecord = &beacon;
    car->m_cActDir = 3;
    car->m_iHeight = 0;

    world->DrawObjects();
    auto nodes = chain();
    // The order is part of the check: objects first, then houses, then cars.
    ASSERT_EQ(nodes.size(), 3u) << "the object's lit lamp, the house's lit window, the car's light that is on";
    // x is 1190 + 7 = 1197, and y is 1180 - 6 - 9 = 1165.
    EXPECT_EQ(nodes[0]->m_iX, 1197);
    EXPECT_EQ(nodes[0]->m_iY, 1165) << "draw origin less the height plus the child's offset";
    EXPECT_EQ(nodes[0]->m_pCorners, lit.m_LightQuad);
    EXPECT_EQ(nodes[0]->m_pCentre, &lit.m_LightCentre);
    EXPECT_EQ(nodes[0]->m_iRadius, 25);
    EXPECT_EQ(static_cast<uint32_t>(nodes[0]->m_iColor), 0xFF10E0F0u);
    EXPECT_EQ(nodes[0]->m_pHouse, nullptr) << "an object light has no house";
    EXPECT_EQ(nodes[1]->m_iX, 1300);
    // 1250 less the height of 10; the window record sets no offset of its own.
    EXPECT_EQ(nodes[1]->m_iY, 1240);
    EXPECT_EQ(nodes[1]->m_pCorners, window.m_LightQuad);
    EXPECT_EQ(nodes[1]->m_iRadius, 40);
    EXPECT_EQ(nodes[1]->m_pHouse, house) << "a house light carries its house";
    EXPECT_EQ(nodes[2]->m_iX, static_cast<int32_t>(car->m_fDrawX));
    EXPECT_EQ(nodes[2]->m_pCorners, beacon.Quad[3]);
    EXPECT_EQ(nodes[2]->m_pCentre, &beacon.Centre[3]);
    EXPECT_EQ(nodes[2]->m_iRadius, 12);
    EXPECT_EQ(static_cast<uint32_t>(nodes[2]->m_iColor), 0xFF2040FFu);

    // Next frame: the object shows frame 1 (the lamp is hidden there) and the car is
    // out of sight; the chain holds only the house's window.
    thing->m_iFrame = 1;
    (*truck)->m_bVisible = 0;
    world->DrawObjects();
    nodes = chain();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->m_pCorners, window.m_LightQuad);

    // A new node starts empty with colour -1.
    const CLightNode fresh;
    EXPECT_EQ(fresh.m_iColor, -1);
    EXPECT_EQ(fresh.m_pCorners, nullptr);
    EXPECT_EQ(fresh.m_pNext, nullptr);

    car->m_pLights = oldLights;
    // The entries point at the local records lit and dark, so they are dropped before the object
    // is deleted.
    thing->m_Children.clear();
    world->DeleteCar(truck, false);
    world->DeleteObject(post);
    // DeleteHouse takes a handle, so the index returned by InsertIntoTable is turned back into its
    // slot.
    world->DeleteHouse(world->Houses().Slot(houseSlot));
    world->DrawObjects();
    EXPECT_TRUE(chain().empty());
}

} // namespace
