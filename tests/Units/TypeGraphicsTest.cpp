// The pictures of the four type files: animations, cannon, house and object pictures.
#include "Base/BankSprite.h"
#include "Units/Car/CarType.h"
#include "Units/House/HouseType.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/PersonType.h"
#include "World/TypeFixture.h"
#include "writers/CarTypeWriter.h"
#include "writers/HouseTypeWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"

namespace {

using TypeGraphicsTest = TypeGraphicsFixture;

// Builds an animation with the same 32 by 16 box picture in each listed direction; the directions
// not listed stay without one. An empty list therefore gives a named animation without a single
// picture, and the frame count applies to every listed direction.
kv2w::Animation Anim(const std::string& name, std::initializer_list<int> directions, int frames = 1) {
    kv2w::Animation a;
    a.name = name;
    for (int d : directions)
        a.directions[static_cast<size_t>(d)] = kv2w::BoxGraphic(32, 16, 0xF00F, frames);
    return a;
}

// The tests address these animations by index, so their order matters. Each slot stands for one
// case: 0 has all sixteen directions, 1 is a known name in lower case, 2 a name with no member of
// its own, 3 a name without pictures, 4 a picture with three frames.
kv2w::CarTypeFile Car(int version) {
    kv2w::CarTypeFile f;
    f.name = "F101";
    f.version = version;
    f.footprints.fill(kv2w::RectPolygon(-30, -15, 30, 15));
    f.hasCannon = true;
    f.cannon.graphic = kv2w::BoxGraphic(16, 16, 0xFFFF, 16);
    // Mount and nozzle change with the direction on different axes, so a swapped axis, array or
    // direction shows up: direction 7 gives the mount {7, 2} and the nozzle {3, -7}.
    for (int d = 0; d < 16; ++d) {
        f.cannon.mount[d] = {int16_t(d), 2};
        f.cannon.nozzle[d] = {3, int16_t(-d)};
    }
    f.cannon.waterPower = 40;
    f.cannon.nozzleHeight = 12;
    f.cannon.range = 300;
    f.animations = {Anim("STAY", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), Anim("go", {3}),
                    Anim("Unbekannt", {0}), Anim("OPEN", {}), Anim("SHOOT", {15}, 3)};
    return f;
}

TEST_F(TypeGraphicsTest, CarAnimationsAndCannon) {
    // Versions 3 and 4 lie on either side of the change in how pixels are stored, which the last
    // check of the loop depends on.
    for (int v : {3, 4, 11}) {
        SCOPED_TRACE("version " + std::to_string(v));
        // Each version writes the same type name again, so each pass loads through a holder of its
        // own that has not seen F101 yet.
        CTypeHolder fresh;
        fresh.Init();
        g_pTypeHolder = &fresh;
        ASSERT_TRUE(kv2w::WriteCarType(Game(), Car(v)));
        CCarType* t = fresh.LoadCarType("F101", kOnDemand);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->m_bCannon);
        ASSERT_NE(t->m_pCannon, nullptr);
        EXPECT_EQ(t->m_pCannon->pGraphic->GetFrameCount(), 16);
        EXPECT_EQ(t->m_pCannon->Mount[7].x, 7);
        EXPECT_EQ(t->m_pCannon->Nozzle[7].y, -7);
        EXPECT_EQ(t->m_pCannon->sWaterPower, 40);
        EXPECT_EQ(t->m_pCannon->sNozzleHeight, 12);
        EXPECT_EQ(t->m_pCannon->sRange, 300);
        // The count includes the animation that is removed for lack of pictures. Its slot stays as
        // a null entry, so SHOOT keeps index 4 instead of moving up to 3.
        ASSERT_EQ(t->m_iAnimCount, 5);
        EXPECT_EQ(t->m_pStand, t->m_pAnims[0]);
        // The file says "go" in lower case, so this match also shows that the case of a name does
        // not count. The null check that follows is needed because two null pointers would compare
        // equal here.
        EXPECT_EQ(t->m_pGo, t->m_pAnims[1]);
        ASSERT_NE(t->m_pGo, nullptr);
        EXPECT_NE((*t->m_pGo)[3], nullptr);
        EXPECT_EQ((*t->m_pGo)[0], nullptr);
        EXPECT_NE(t->m_pAnims[2], nullptr); // unknown name: kept by index only
        EXPECT_EQ(t->m_pAnims[3], nullptr); // no picture: removed
        EXPECT_EQ(t->m_pOpen, nullptr);
        EXPECT_EQ(t->m_pShoot, t->m_pAnims[4]);
        EXPECT_EQ((*t->m_pShoot)[15]->GetFrameCount(), 3);
        // Pixels are stored from version 4 on; older pictures stay transparent.
        EXPECT_EQ((*t->m_pStand)[0]->GetFrame(0)->pFirst != nullptr, v >= 4);
        // The global has to leave the local holder before that goes out of scope at the end of the
        // pass.
        g_pTypeHolder = &types;
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// Each block writes a type with one broken picture and expects two things: no type comes back, and
// the message names the picture that failed.
TEST_F(TypeGraphicsTest, BrokenPicturesFailTheirType) {
    kv2w::CarTypeFile car = Car(11);
    // Animation 1 otherwise has a picture only in direction 3, so the "anim: 1 | dir:2" in the
    // message can only come from this one.
    car.animations[1].directions[2] = kv2w::BrokenGraphic();
    ASSERT_TRUE(kv2w::WriteCarType(Game(), car));
    EXPECT_EQ(types.LoadCarType("F101", kOnDemand), nullptr);
    EXPECT_TRUE(Shown("Corrupt Grafik block(anim: 1 | dir:2) in"));
    car = Car(11);
    car.cannon.graphic = kv2w::BrokenGraphic();
    ASSERT_TRUE(kv2w::WriteCarType(Game(), car));
    types.ForgetFailedTypes(); // the file was rewritten
    EXPECT_EQ(types.LoadCarType("F101", kOnDemand), nullptr);
    EXPECT_TRUE(Shown("Corrupt Cannongraphic in CarType"));

    kv2w::PersonTypeFile person;
    person.name = "Doctor";
    person.footprint = kv2w::RectPolygon(-4, -4, 4, 4);
    person.animations = {Anim("STAY", {0}), Anim("USE", {})};
    person.animations[1].directions[9] = kv2w::BrokenGraphic();
    ASSERT_TRUE(kv2w::WritePersonType(Game(), person));
    EXPECT_EQ(types.LoadPersonType("Doctor", kOnDemand), nullptr);
    EXPECT_TRUE(Shown("Corrupt Grafik block(anim: 1 | dir:9) in"));

    kv2w::HouseTypeFile house;
    house.name = "Villa";
    house.footprint = kv2w::RectPolygon(-40, -20, 40, 20);
    house.pictures[kOutStandard] = kv2w::BoxGraphic(64, 48, 0xF888);
    // The standard picture is sound, so one broken slot is enough to refuse the whole house type.
    house.pictures[kInHalfburned2] = kv2w::BrokenGraphic();
    ASSERT_TRUE(kv2w::WriteHouseType(Game(), house));
    EXPECT_EQ(types.LoadHouseType("Villa", kOnDemand), nullptr);
    EXPECT_TRUE(Shown("Corrupt GraphicBlock(InHalfburned2) in Housetype"));

    kv2w::ObjectTypeFile object;
    object.name = "Tonne";
    object.category = "Misc";
    object.pictures[kPicFire] = kv2w::BrokenGraphic();
    ASSERT_TRUE(kv2w::WriteObjectType(Game(), object));
    EXPECT_EQ(types.LoadObjectType("Tonne", "Misc", kOnDemand), nullptr);
    EXPECT_TRUE(Shown("Corrupt GraphicBlock(Fire) in"));
    // Five loads have failed by now, two of them for the car, and none of them may leave anything
    // in the total.
    EXPECT_EQ(types.m_iTotal, 0);
}

// The names and the members below are parallel arrays: entry i of one must belong to entry i of
// the other, and both follow the order in which the animations are written.
TEST_F(TypeGraphicsTest, PersonAnimationNames) {
    kv2w::PersonTypeFile f;
    f.name = "Policeman";
    f.footprint = kv2w::RectPolygon(-4, -4, 4, 4);
    const char* names[] = {"STAY",     "GO",     "LAY",     "SHOOT", "TOGUN",  "FROMGUN", "fallDown",
                           "USE",      "GODOWN", "GOUP",    "CHECK", "FROMGD", "TOGD",    "ATTACK",
                           "REDIRECT", "TOLOG",  "FROMLOG", "BLOCK", "JUMP",   "WINK"};
    // Every animation gets a picture in direction 1, since one without pictures can be dropped, as
    // the car test shows, and its slot would then be null.
    for (const char* n : names)
        f.animations.push_back(Anim(n, {1}));
    ASSERT_TRUE(kv2w::WritePersonType(Game(), f));
    CPersonType* t = types.LoadPersonType("Policeman", kOnDemand);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->m_iAnimCount, 20);
    CAnimation* members[] = {t->m_pStand,   t->m_pGo,       t->m_pLay,   t->m_pShoot,  t->m_pToGun,
                             t->m_pFromGun, t->m_pFallDown, t->m_pUse,   t->m_pGoDown, t->m_pGoUp,
                             t->m_pCheck,   t->m_pFromGd,   t->m_pToGd,  t->m_pAttack, t->m_pRedirect,
                             t->m_pToLog,   t->m_pFromLog,  t->m_pBlock, t->m_pJump};
    // The loop stops at 19 because the last of the twenty names, WINK, has no member. It is only
    // checked to be present under its index.
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(members[i], t->m_pAnims[static_cast<size_t>(i)]) << names[i];
    EXPECT_NE(t->m_pAnims[19], nullptr);
}

TEST_F(TypeGraphicsTest, HousePicturesAndChildVisibility) {
    kv2w::HouseTypeFile house;
    house.name = "Villa";
    house.version = 3; // pictures without their own version
    house.footprint = kv2w::RectPolygon(-40, -20, 40, 20);
    house.pictures[kOutStandard] = kv2w::BoxGraphic(64, 48, 0xF888);
    house.pictures[kInFullburned] = kv2w::BoxGraphic(64, 48, 0xF444, 2);
    ASSERT_TRUE(kv2w::WriteHouseType(Game(), house));
    CHouseType* h = types.LoadHouseType("Villa", kOnDemand);
    ASSERT_NE(h, nullptr);
    // Looks at every slot, not just the two that were filled, so a picture that lands in the wrong
    // slot fails both where it is missing and where it turns up.
    for (int i = 0; i < kHousePictures; ++i)
        EXPECT_EQ(h->m_apPictures[i] != nullptr, i == kOutStandard || i == kInFullburned) << i;
    EXPECT_EQ(h->m_apPictures[kInFullburned]->GetFrameCount(), 2);

    // A child without a table is shown on every frame of the Normal picture; a short
    // table shows the frames it does not name.
    kv2w::ObjectTypeFile object;
    object.name = "Ampel";
    object.category = "Misc";
    // These four frames set the length of the visibility tables expected below: one entry for each
    // frame of the Normal picture.
    object.pictures[kPicNormal] = kv2w::BoxGraphic(8, 24, 0xF0F0, 4);
    object.pictures[kPicFullburned] = kv2w::BoxGraphic(8, 24, 0xF222);
    // Both children name the category and type of the object that holds them, so no second type
    // file has to be written.
    kv2w::ObjectChild plain;
    plain.category = "Misc";
    plain.name = "Ampel";
    kv2w::ObjectChild partial = plain;
    partial.visibility = {0, 1};
    object.children = {plain, partial};
    // Version 8 is the last one whose visibility tables are not taken over, and 19 stands for
    // those that have them.
    for (int v : {8, 19}) {
        object.version = v;
        ASSERT_TRUE(kv2w::WriteObjectType(Game(), object));
        CTypeHolder fresh;
        fresh.Init();
        g_pTypeHolder = &fresh;
        CObjectType* t = fresh.LoadObjectType("Ampel", "Misc", kOnDemand);
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->m_apPictures[kPicNormal], nullptr);
        EXPECT_EQ(t->m_apPictures[kPicFire], nullptr);
        EXPECT_NE(t->m_apPictures[kPicFullburned], nullptr);
        EXPECT_EQ(t->m_Children[0].m_Visibility, std::vector<uint8_t>({1, 1, 1, 1}));
        // From version 9 on the table {0, 1} is filled up with ones to four entries, {0, 1, 1, 1}.
        // In version 8 the same child is visible on all four frames, as if it had no table.
        EXPECT_EQ(t->m_Children[1].m_Visibility,
                  v >= 9 ? std::vector<uint8_t>({0, 1, 1, 1}) : std::vector<uint8_t>({1, 1, 1, 1}));
        g_pTypeHolder = &types;
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
