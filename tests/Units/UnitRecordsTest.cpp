// Houses and objects: graphic states and their fallbacks, the level records of every
// version, and the savegame records.
#include "Platform/Stream.h"
#include "Units/FireFixture.h"
#include "World/Terrain.h"
#include "support/TestSupport.h"
#include "writers/InstanceWriter.h"

#include <functional>

namespace {

using kv2test::FireTest;
using kv2test::MakeMaterial;

// Shared base of the house and object tests. It owns the one material that the types are built
// with and captures the message boxes, so that a refused record can be checked by its text. The
// types get the material as a plain pointer, so it has to stay alive as long as they are used.
class UnitRecordsTest : public FireTest {
protected:
    // The record tests expect 1000000, the same number as the third argument, as the energy of a
    // unit that has not burnt down.
    UnitRecordsTest() : material(MakeMaterial(100000, 10, 1000000, 40000, 100, 50)) {}

    // Searches for a part of the text in all boxes captured so far, not just the last one. A test
    // that needs the message of one particular step has to clear the list before it.
    bool Shown(const std::string& text) const {
        for (const auto& b : boxes.boxes)
            if (b.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::unique_ptr<CMaterial> material;
    kv2test::MessageBoxCapture boxes;
};

// ---- graphic states ----

TEST_F(UnitRecordsTest, AHouseShowsTheFirstStateItsTypeOffers) {
    // One row is a house in a given condition and the graphic state that UpdateAnimation must
    // derive from it. The states 1, 2, 4 and 8 are outside ones, 64 and 128 inside ones.
    struct Case {
        const char* what;
        std::vector<int> pictures; // EHousePicture slots present
        bool soot1;                // outside state-1 flames leave soot
        bool interior;
        int32_t fireState;
        bool burnt;
        int32_t energy;
        uint8_t want;
        bool cells;
    };
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
    // With slots 0 and 3 only, a fire of 2 cannot show state 4 and goes on to 8. A small fire with
    // slot 0 alone still gets state 2 if its flames leave soot, while a house that was put out
    // falls back to 1. With all pictures, energy 0 turns the 4 of a house that was put out into 8.
    const Case cases[] = {
        {"fresh", all, false, false, 0, false, 1, 1, false},
        {"put out", all, false, false, 0, true, 1, 4, false},
        {"burnt down", all, false, false, 0, true, 0, 8, false},
        {"small fire", all, false, false, 1, true, 1, 2, true},
        {"fire", all, false, false, 2, true, 1, 4, true},
        {"full fire", all, false, false, 3, true, 1, 4, true},
        {"fire without half-burned pictures", {0, 3}, false, false, 2, true, 1, 8, true},
        {"small fire shown by soot", {0}, true, false, 1, true, 1, 2, true},
        {"put out without pictures of it", {0}, false, false, 0, true, 1, 1, false},
        {"inside fire", all, false, true, 2, true, 1, 64, true},
        {"inside burnt down", all, false, true, 0, true, 0, 128, false},
        {"inside without pictures", {0}, false, true, 1, true, 1, 99, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHouseType* type = HouseType(material.get());
        for (int slot : c.pictures)
            GivePicture(type->m_apPictures[slot]);
        type->m_abSoot[kFlamesOut1] = c.soot1;
        CHouse* house = AddHouse(type, 1000, 1000);
        house->m_bInterior = c.interior;
        // 99 is not a state, so it shows whether UpdateAnimation wrote the byte at all. The row
        // for the inside without pictures expects it to be still there.
        house->m_cGraphicState = 99;
        house->m_iFireState = c.fireState;
        house->m_bBurnt = c.burnt;
        house->m_iEnergy = c.energy;
        house->UpdateAnimation();
        EXPECT_EQ(house->m_cGraphicState, c.want);
        // The cell depends on the fire state alone: it is marked in every row with a fire state
        // above 0, even in the one where no graphic state can be set. Position (1000, 1000) falls
        // into cell (15, 62), which fits cells of 64 by 16: 1000 / 64 = 15 and 1000 / 16 = 62.
        EXPECT_EQ((World().Grid().Bits(15, 62) & kFireCellBit) != 0, c.cells);
        // All rows use the same spot, and rows that expect a clear cell follow rows that mark it.
        // The old house has to go before the next one is placed.
        World().DeleteHouse(house->m_ppHandle);
    }
}

// SetAnimation is called directly here, so the state is given and only the choice of the picture
// is tested. The type has no half-burned picture on either side.
TEST_F(UnitRecordsTest, AHouseFallsBackToItsSidesStandardPicture) {
    CHouseType* type = HouseType(material.get());
    GivePicture(type->m_apPictures[kOutStandard]);
    GivePicture(type->m_apPictures[kInStandard]);
    GivePicture(type->m_apPictures[kOutFullburned]);
    CHouse* house = AddHouse(type, 1000, 1000);
    // State 4 has no picture in this type. The byte keeps the 4 that was asked for, and only the
    // picture falls back to the outside standard one.
    house->SetAnimation(4);
    EXPECT_EQ(house->m_cGraphicState, 4);
    EXPECT_EQ(house->m_pPicture, type->m_apPictures[kOutStandard].get());
    house->SetAnimation(8);
    EXPECT_EQ(house->m_pPicture, type->m_apPictures[kOutFullburned].get());
    // An inside state falls back to the inside standard picture, although outside pictures are
    // there as well.
    house->SetAnimation(64);
    EXPECT_EQ(house->m_pPicture, type->m_apPictures[kInStandard].get());
    house->SetAnimation(3); // no state: the byte is stored, the picture stays
    EXPECT_EQ(house->m_cGraphicState, 3);
    EXPECT_EQ(house->m_pPicture, type->m_apPictures[kInStandard].get());

    // A type whose only inside picture is the burnt one keeps the house outside.
    CHouseType* ruin = HouseType(material.get(), 32, "Ruine");
    GivePicture(ruin->m_apPictures[kOutStandard]);
    GivePicture(ruin->m_apPictures[kInFullburned]);
    CHouse* shell = AddHouse(ruin, 3000, 3000);
    shell->SetInterior(true);
    EXPECT_FALSE(shell->m_bInterior);
    // Without any inside picture the flag is taken but the state stays.
    CHouseType* plain = HouseType(material.get(), 32, "Schuppen");
    GivePicture(plain->m_apPictures[kOutStandard]);
    CHouse* shed = AddHouse(plain, 5000, 5000);
    shed->SetInterior(true);
    EXPECT_TRUE(shed->m_bInterior);
    EXPECT_EQ(shed->m_cGraphicState, kOutStandardState);
}

// There are two kinds of fallback. For fire and full-burned the state stays as asked and only the
// picture changes, first to half-burned and then to normal. A small fire that the type cannot show
// changes the state itself to fire.
TEST_F(UnitRecordsTest, AnObjectFallsBackToThePicturesItsTypeHas) {
    struct Case {
        const char* what;
        std::vector<int> pictures;
        bool smallFlames;
        uint8_t ask;
        uint8_t wantState;
        int wantPicture; // -1 none
    };
    const Case cases[] = {
        {"fire shows half-burned", {kPicNormal, kPicHalfburned}, false, kObjFire, kObjFire, kPicHalfburned},
        {"fire shows normal", {kPicNormal}, false, kObjFire, kObjFire, kPicNormal},
        {"small fire with flames", {kPicNormal, kPicFire}, true, kObjSmallFire, kObjSmallFire, kPicNormal},
        {"small fire becomes fire", {kPicNormal, kPicFire}, false, kObjSmallFire, kObjFire, kPicFire},
        {"full-burned shows half-burned",
         {kPicNormal, kPicHalfburned},
         false,
         kObjFullburned,
         kObjFullburned,
         kPicHalfburned},
        {"full-burned shows normal", {kPicNormal}, false, kObjFullburned, kObjFullburned, kPicNormal},
        {"half-burned has its own",
         {kPicNormal, kPicHalfburned},
         false,
         kObjHalfburned,
         kObjHalfburned,
         kPicHalfburned},
        {"no pictures", {}, false, kObjHalfburned, kObjHalfburned, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CObjectType* type = ObjectType(material.get());
        for (int slot : c.pictures)
            GivePicture(type->m_apPictures[slot]);
        // One entry in the type's small flames is enough: the object then stays in the small-fire
        // state and shows its normal picture below the flames, even though a fire picture exists.
        if (c.smallFlames)
            type->m_SmallFires.emplace_back();
        CObject* object = AddObject(type, 1000, 1000);
        object->SetAnimation(c.ask, true);
        EXPECT_EQ(object->m_cGraphicState, c.wantState);
        EXPECT_EQ(object->m_pPicture, c.wantPicture < 0 ? nullptr : type->m_apPictures[c.wantPicture].get());
    }
    // An object with an emitter ignores the call altogether.
    CObjectType* smoke = ObjectType(material.get(), 4, "Rauch", kParticleCategory);
    smoke->m_pEmitter = std::make_unique<CEmitter>();
    CObject* puff = AddObject(smoke, 2000, 2000);
    // The object must have received an emitter from its type, or the checks below would only test
    // an ordinary object.
    ASSERT_NE(puff->m_pEmitter, nullptr);
    puff->SetAnimation(kObjFire, false);
    EXPECT_EQ(puff->m_cGraphicState, kObjNormal);
    // Cell (31, 125) belongs to position (2000, 2000) by the same division as in the house test:
    // 2000 / 64 = 31 and 2000 / 16 = 125. It stays clear, so the ignored call has not marked a
    // fire either.
    EXPECT_FALSE(World().Grid().Bits(31, 125) & kFireCellBit);
}

// The burnt value replaces the normal one only when the energy is 0 and the burnt flag is set, so
// the test changes the two one after the other.
TEST_F(UnitRecordsTest, SightBlockAndChildRecords) {
    CObjectType* type = ObjectType(material.get());
    type->m_cSight = 1;
    type->m_cBurntSight = 0;
    type->m_Children.resize(2);
    type->m_Children[0].m_iId = 4;
    type->m_Children[1].m_iId = 9;
    CObject* object = AddObject(type, 1000, 1000);
    EXPECT_EQ(object->GetSightBlock(), 1);
    object->m_iEnergy = 0;
    EXPECT_EQ(object->GetSightBlock(), 1); // burnt down needs the flag too
    object->m_bBurnt = 1;
    EXPECT_EQ(object->GetSightBlock(), 0);
    // Id 9 sits at index 1, which tells a search by id from an access by index. The result points
    // into the type's own array, so it is only valid while that array is not resized.
    EXPECT_EQ(object->FindChildRecord(9), &type->m_Children[1]);
    EXPECT_EQ(object->FindChildRecord(0), nullptr);
    EXPECT_EQ(object->FindChildRecord(5), nullptr);
}

// The coordinates go in as the start point and come back as the spot that was found. The object
// itself is not moved, which the last two checks confirm.
TEST_F(UnitRecordsTest, FindFreeSpotTriesOnlyTheAllowedSidesAndStaysAtTheStart) {
    CObjectType* type = ObjectType(material.get(), 10);
    CObject* object = AddObject(type, 1000, 1000);
    CHouseType* wall = HouseType(material.get(), 40, "Mauer");
    kv2test::MessageBoxCapture quiet;
    // Terrain that blocks: the house stands right of the start point.
    auto block = std::make_unique<CTerrain>();
    // A passage value of 0 in every entry makes the terrain impassable.
    for (int32_t& v : block->m_aiPassage)
        v = 0;
    // The wall type only gets a plain pointer; the terrain remains owned by this test and must
    // outlive the search below.
    wall->m_pTerrain = block.get();
    AddHouse(wall, 1070, 1000);
    int32_t x = 1000, y = 1000;
    EXPECT_FALSE(object->FindFreeSpot(x, y, 10, 2)); // a limit of s tries nothing
    // No side is allowed, so nothing is found even with a limit that is large enough for the next
    // call.
    EXPECT_FALSE(object->FindFreeSpot(x, y, 100, 0));
    EXPECT_TRUE(object->FindFreeSpot(x, y, 100, 1)); // left is free
    EXPECT_LT(x, 1000);
    EXPECT_FLOAT_EQ(object->m_fPosX, 1000);
    EXPECT_FLOAT_EQ(object->m_fPosY, 1000);
}

// ---- level records ----

class ObjectRecordTest : public UnitRecordsTest {
protected:
    // The type's flags are 21 to 26 and those of the record 11 to 17, so the value of a loaded
    // flag tells which of the two it came from.
    ObjectRecordTest() {
        type = ObjectType(material.get(), 8, "Tonne", "Misc");
        GivePicture(type->m_apPictures[kPicNormal], 4);
        type->m_abFlags[0] = 21, type->m_abFlags[1] = 22, type->m_abFlags[2] = 23;
        type->m_abFlags[3] = 24, type->m_abFlags[4] = 25, type->m_abFlags[5] = 26;
        // The hot spot is added to the position of the record: the draw position (120, -40)
        // becomes the position (123, -35).
        type->m_iHotX = 3;
        type->m_iHotY = 5;
        child = ObjectType(material.get(), 2, "Lampe", "Lights");
        GivePicture(child->m_apPictures[kPicNormal], 3);
        type->m_Children.resize(3);
        // The ids differ from the indexes 0 to 2, so a child found by its id cannot be mistaken
        // for one found by its place.
        int32_t ids[3] = {5, 6, 7};
        for (int i = 0; i < 3; ++i) {
            type->m_Children[i].m_iId = ids[i];
            type->m_Children[i].m_pType = child;
        }
        type->m_Children[1].m_iGroup = 2; // a group record
    }
    // Every version starts from the same values. What an older version does not take from its
    // record shows up in the tests as a default or as the value of the type.
    kv2w::ObjectRecord Record(int32_t version) const {
        kv2w::ObjectRecord r;
        r.version = version;
        r.name = "Tonne 1";
        r.typeName = "Tonne";
        r.category = "Misc";
        r.position = {120, -40};
        r.height = 9;
        r.houseDoor = 2;
        r.flags = {11, 12, 13, 14, 15, 16, 17};
        r.graphicState = kObjNormal;
        r.frame = 2;
        r.playMode = 3;
        r.opacity = 60;
        r.drawLevel = 4;
        return r;
    }
    // Reads the bytes and checks they were all consumed.
    CObject* Read(const std::vector<uint8_t>& bytes, bool want = true, bool toTheEnd = true) {
        // The object goes into the world's table before it is read, because a record with a house
        // makes LoadInstance enter the object's handle in the links of that house.
        auto* object = new CObject(0);
        World().InsertIntoTable(kKindObject, object);
        auto in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
        EXPECT_EQ(object->LoadInstance(in), want);
        // The position check is switched off for versions that are refused, as reading stops
        // before the end there.
        if (toTheEnd)
            EXPECT_EQ(in.Position(), bytes.size());
        return object;
    }
    CObjectType* type;
    CObjectType* child;
};

TEST_F(ObjectRecordTest, EveryVersionTakesItsFlagsFromTheRecordOrTheType) {
    for (int32_t v = 3; v <= 15; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        CObject* o = Read(kv2w::ObjectRecordBytes(Record(v)));
        EXPECT_STREQ(o->GetName(), "Tonne 1");
        EXPECT_EQ(o->m_iRecordVersion, v);
        EXPECT_EQ(o->GetObjectType(), type);
        EXPECT_FLOAT_EQ(o->m_fDrawX, 120);
        EXPECT_FLOAT_EQ(o->m_fDrawY, -40);
        EXPECT_FLOAT_EQ(o->m_fPosX, 123);
        EXPECT_FLOAT_EQ(o->m_fPosY, -35);
        // Height comes with version 8, the house door with 11 and the draw level with 14; before
        // that each of them is 0.
        EXPECT_EQ(o->m_iHeight, v >= 8 ? 9 : 0);
        EXPECT_EQ(o->m_iHouseDoor, v >= 11 ? 2 : 0);
        EXPECT_EQ(o->m_cDrawLevel, v >= 14 ? 4 : 0);
        // For version 3 this gives 11, 22, 23, 24, 25, 0, 0, 60, and for version 10 it gives 11,
        // 12, 13, 14, 25, 0, 0, 60. The sixth and seventh flags fall back to 0 and not to the
        // type, whose sixth flag is 26. The last entry is the opacity of the record.
        const uint8_t want[8] = {11,
                                 uint8_t(v >= 4 ? 12 : 22),
                                 uint8_t(v >= 6 ? 13 : 23),
                                 uint8_t(v >= 10 ? 14 : 24),
                                 uint8_t(v >= 12 ? 15 : 25),
                                 uint8_t(v >= 13 ? 16 : 0),
                                 uint8_t(v >= 15 ? 17 : 0),
                                 60};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(o->m_abFlags[i], want[i]) << "flag " << i + 1;
        EXPECT_EQ(o->m_iFrame, 2);
        EXPECT_EQ(o->m_iPlayMode, 3);
        EXPECT_EQ(o->m_iHouseId, -1);
        EXPECT_EQ(o->m_iEnergy, 1000000);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// Version 6 takes all children from the type, versions 7 and 8 match the entries of the record by
// their place, and version 9 matches them by id.
TEST_F(ObjectRecordTest, ChildrenByTypeOrderPositionOrId) {
    struct Case {
        int32_t version;
        std::vector<kv2w::ObjectRecordChild> children;
        std::vector<int32_t> wantIds;
        std::vector<uint8_t> wantVisible;
    };
    // An entry holds id, visibility, frame and play mode. The type has three children and the
    // record four entries: the second falls on the group record and is dropped, the third goes to
    // id 7, and the fourth has no child to go to. That leaves the ids 5 and 7.
    const std::vector<kv2w::ObjectRecordChild> byPosition = {{0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 9, 4}, {0, 1, 1, 1}};
    // In version 6 the group child 6 is kept but hidden. In version 9 the entries for the group 6
    // and the unknown id 99 yield no child, and neither does the hidden entry for id 5. The
    // visible one after it does, so the result is 7 and 5 in the order of the record.
    const Case cases[] = {
        {6, {}, {5, 6, 7}, {1, 0, 1}},
        {7, byPosition, {5, 7}, {1, 1}},
        {8, byPosition, {5, 7}, {1, 1}},
        {9, {{7, 1, -5, 2}, {6, 1, 0, 1}, {99, 1, 0, 1}, {5, 0, 0, 1}, {5, 1, -1, 6}}, {7, 5}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        kv2w::ObjectRecord r = Record(c.version);
        r.children = c.children;
        CObject* o = Read(kv2w::ObjectRecordBytes(r));
        ASSERT_EQ(o->m_Children.size(), c.wantIds.size());
        EXPECT_EQ(o->m_iChildCount, static_cast<int32_t>(c.wantIds.size()));
        for (size_t i = 0; i < c.wantIds.size(); ++i) {
            EXPECT_EQ(o->m_Children[i].pRecord->m_iId, c.wantIds[i]);
            EXPECT_EQ(o->m_Children[i].bVisible, c.wantVisible[i]);
        }
        if (c.version == 7) {
            EXPECT_EQ(o->m_Children[1].iFrame, 2); // 9 is past the child's 3 frames
            EXPECT_EQ(o->m_Children[1].cPlayMode, 4);
        }
        if (c.version == 9) {
            // Among the negative frames only -1 asks for a random one; -5 is simply raised to 0.
            EXPECT_EQ(o->m_Children[0].iFrame, 0); // -5
            EXPECT_EQ(o->m_Children[0].cPlayMode, 2);
            EXPECT_GE(o->m_Children[1].iFrame, 0); // -1: a random frame
            EXPECT_LT(o->m_Children[1].iFrame, 3);
        }
    }
}

// Three records lie back to back in one stream. The good one at the end can only load if both
// refused ones were read exactly to their last byte, as the loader does after an error in the
// middle of a level.
TEST_F(ObjectRecordTest, BadRecordsAreReadToTheirEndAndRefused) {
    kv2w::ObjectRecord unknown = Record(15);
    unknown.typeName = "Gibtsnicht";
    // The children must be read past as well, although there is no type to match their ids
    // against.
    unknown.children = {{5, 1, 0, 1}, {7, 1, 0, 1}};
    kv2w::ObjectRecord noHouse = Record(15);
    noHouse.houseIndex = 7;
    noHouse.linkDoor = 1;
    std::vector<uint8_t> bytes = kv2w::ObjectRecordBytes(unknown);
    std::vector<uint8_t> second = kv2w::ObjectRecordBytes(noHouse);
    std::vector<uint8_t> third = kv2w::ObjectRecordBytes(Record(12));
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.insert(bytes.end(), third.begin(), third.end());
    auto in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    for (bool want : {false, false, true}) {
        auto* object = new CObject(0);
        World().InsertIntoTable(kKindObject, object);
        EXPECT_EQ(object->LoadInstance(in), want);
    }
    EXPECT_EQ(in.Position(), bytes.size());
    EXPECT_TRUE(Shown("Can't find ObjectType \"Gibtsnicht-Misc\" in Instance \"Tonne 1\""));
    EXPECT_TRUE(Shown("Parent of Object not found!!!"));
    // These are the nearest versions outside the range 3 to 15 that the loader accepts.
    for (int32_t v : {2, 16}) {
        boxes.boxes.clear();
        Read(kv2w::ObjectRecordBytes(Record(v)), false, false);
        EXPECT_TRUE(Shown("Wrong ObjectIntance Version " + std::to_string(v) + " expected 15."));
    }
    // A type without pictures or emitter cannot be placed.
    ObjectType(material.get(), 8, "Leer", "Misc");
    kv2w::ObjectRecord empty = Record(15);
    empty.typeName = "Leer";
    // Unlike a wrong version, a type that cannot be placed still lets the record be read to its
    // end, so the position check stays on.
    Read(kv2w::ObjectRecordBytes(empty), false);
    EXPECT_TRUE(Shown("Can't find ObjectType \"Leer-Misc\""));
}

// The link is kept on both sides: the object knows the handle and id of its house, and the house
// lists the handle, door and kind of the object. The test follows both through loading, a change
// of door and the removal.
TEST_F(ObjectRecordTest, AnObjectInAHouseIsLinkedToIt) {
    CHouse* house = AddHouse(HouseType(material.get()), 500, 500);
    kv2w::ObjectRecord r = Record(15);
    // The record names the house by its index in the world's table, not by its id.
    r.houseIndex = World().Houses().IndexOf(house->m_ppHandle);
    r.linkDoor = 3;
    CObject* o = Read(kv2w::ObjectRecordBytes(r));
    EXPECT_EQ(o->m_ppHouse, house->m_ppHandle);
    EXPECT_EQ(o->m_iHouseId, house->m_iId);
    EXPECT_EQ(o->m_iLayer, 2);
    ASSERT_EQ(house->m_Links.size(), 1u);
    EXPECT_EQ(house->m_Links[0].ppHandle, o->m_ppHandle);
    EXPECT_EQ(house->m_Links[0].iDoor, 3);
    EXPECT_EQ(house->m_Links[0].iKind, kKindObject);
    // The new door has to reach the entry in the house too, not just the object.
    o->SetHouseDoor(1);
    EXPECT_EQ(house->m_Links[0].iDoor, 1);
    // A null handle takes the object out: the entry in the house disappears, and the house id and
    // the layer return to -1 and 0.
    o->SetInHouse(nullptr);
    EXPECT_TRUE(house->m_Links.empty());
    EXPECT_EQ(o->m_iHouseId, -1);
    EXPECT_EQ(o->m_iLayer, 0);
}

TEST_F(ObjectRecordTest, GraphicStatesOfTheRecordSetTheFire) {
    // The small-fire picture keeps the small-fire state from turning into fire, which happens to a
    // type that has neither this picture nor small flames.
    GivePicture(type->m_apPictures[kPicFire]);
    GivePicture(type->m_apPictures[kPicSmallFire]);
    struct Case {
        uint8_t state;
        int32_t fireState, heat, energy;
        bool burnt;
        int burning;
    };
    // The record holds no fire values of its own for these checks; they follow from the state.
    // Fire gives fire state 2 with heat 20000, small fire gives 1 without heat, half-burned only
    // sets the burnt flag, and full-burned also takes the energy to 0.
    const Case cases[] = {{kObjFire, 2, 20000, 1000000, true, 1},
                          {kObjSmallFire, 1, 0, 1000000, true, 1},
                          {kObjHalfburned, 0, 0, 1000000, true, 0},
                          {kObjFullburned, 0, 0, 0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        // The objects of earlier rows stay in the world, so the counter is reset to let each row
        // count only its own.
        mission.BurningObjects = 0;
        kv2w::ObjectRecord r = Record(15);
        r.graphicState = c.state;
        CObject* o = Read(kv2w::ObjectRecordBytes(r));
        EXPECT_EQ(o->m_iFireState, c.fireState);
        EXPECT_EQ(o->m_iHeat, c.heat);
        EXPECT_EQ(o->m_iEnergy, c.energy);
        EXPECT_EQ(o->m_bBurnt != 0, c.burnt);
        EXPECT_EQ(mission.BurningObjects, c.burning);
    }
}

class HouseRecordTest : public UnitRecordsTest {
protected:
    // The standard picture has five frames, which sets the range 0 to 4 for the frame tests. Both
    // sides get the same three children with the ids 1 to 3, so the id of a child is its index
    // plus one.
    HouseRecordTest() {
        type = HouseType(material.get(), 32, "Villa");
        GivePicture(type->m_apPictures[kOutStandard], 5);
        GivePicture(type->m_apPictures[kOutHalfburned1]);
        GivePicture(type->m_apPictures[kOutHalfburned2]);
        GivePicture(type->m_apPictures[kOutFullburned]);
        type->m_iHotX = 10;
        type->m_iHotY = 20;
        child = ObjectType(material.get(), 2, "Fenster", "Lights");
        GivePicture(child->m_apPictures[kPicNormal], 4);
        for (auto* side : {&type->m_OutdoorChildren, &type->m_IndoorChildren}) {
            side->resize(3);
            for (int i = 0; i < 3; ++i) {
                (*side)[i].m_iId = i + 1;
                (*side)[i].m_pType = child;
            }
        }
    }
    // Fields that older versions lack differ here from the defaults expected for them, such as
    // entry 1 against 2, height 6 against 0 and burning 1 against 0, so a wrong version limit is
    // noticed.
    kv2w::HouseRecord Record(int32_t version) const {
        kv2w::HouseRecord r;
        r.version = version;
        r.name = "Rathaus";
        r.typeName = "Villa";
        r.position = {-300, 700};
        r.height = 6;
        r.coolDown = 0;
        r.frame = 2;
        r.playMode = 4;
        r.reserved = 77;
        r.entry = 1;
        r.drawLevel = -2;
        r.burning = 1;
        return r;
    }
    // Returns the house even if its record was refused, after checking the result against the
    // expected one.
    CHouse* Read(const std::vector<uint8_t>& bytes, bool want = true, bool toTheEnd = true) {
        auto* house = new CHouse;
        World().InsertIntoTable(kKindHouse, house);
        auto in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
        EXPECT_EQ(house->LoadInstance(in), want);
        if (toTheEnd)
            EXPECT_EQ(in.Position(), bytes.size());
        return house;
    }
    CHouseType* type;
    CObjectType* child;
};

TEST_F(HouseRecordTest, VersionsFiveSixAndEight) {
    // Each version from 4 on adds something: the entry in 4, the height in 5, children matched by
    // id in 6, the burning flag in 7 and the draw level in 8.
    for (int32_t v : {0, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE("version " + std::to_string(v));
        kv2w::HouseRecord r = Record(v);
        // Ids 2 and 9 name no child before version 6 only by position; 9 never exists.
        r.outdoor = {{2, 1, 1, 1}, {9, 1, 0, 1}, {1, 0, -5, 2}, {3, 1, 99, 6}};
        r.indoor = {{3, 1, -1, 1}};
        CHouse* h = Read(kv2w::HouseRecordBytes(r));
        EXPECT_STREQ(h->GetName(), "Rathaus");
        EXPECT_FLOAT_EQ(h->m_fDrawX, -300);
        // The draw position 700 plus the vertical hot spot 20.
        EXPECT_FLOAT_EQ(h->m_fPosY, 720);
        EXPECT_EQ(h->m_iHeight, v >= 5 ? 6 : 0);
        EXPECT_EQ(h->m_bCoolDown, 0);
        EXPECT_EQ(h->m_cReserved, 77);
        EXPECT_EQ(h->m_iEntry, v >= 4 ? 1 : 2);
        EXPECT_EQ(h->m_cDrawLevel, v >= 8 ? -2 : 0);
        EXPECT_EQ(h->m_bBurning, v >= 7 ? 1 : 0);
        EXPECT_EQ(h->m_iFrame, 2);
        EXPECT_EQ(h->m_iPlayMode, 4);
        if (v >= 6) {
            // Id 9 is skipped with its values; the next children move up.
            ASSERT_EQ(h->m_OutsideChildren.size(), 3u);
            EXPECT_EQ(h->m_OutsideChildren[0].pRecord->m_iId, 2);
            EXPECT_EQ(h->m_OutsideChildren[1].pRecord->m_iId, 1);
            EXPECT_EQ(h->m_OutsideChildren[1].bVisible, 0);
            EXPECT_EQ(h->m_OutsideChildren[1].iFrame, 0); // -5
            EXPECT_EQ(h->m_OutsideChildren[1].cPlayMode, 2);
            EXPECT_EQ(h->m_OutsideChildren[2].pRecord->m_iId, 3);
            EXPECT_EQ(h->m_OutsideChildren[2].cPlayMode, 6);
            ASSERT_EQ(h->m_InsideChildren.size(), 1u);
            EXPECT_EQ(h->m_InsideChildren[0].pRecord->m_iId, 3);
            EXPECT_GE(h->m_InsideChildren[0].iFrame, 0); // -1: random
            EXPECT_LT(h->m_InsideChildren[0].iFrame, 4);
        } else {
            // Slots k are the ids k + 1: the type's three children in order.
            ASSERT_EQ(h->m_OutsideChildren.size(), 3u);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(h->m_OutsideChildren[i].pRecord->m_iId, i + 1);
            // Before version 6 the first slot takes frame 1 from the first entry, although that
            // entry carries id 2. The third slot takes the -5 of the third entry, raised to 0, and
            // the fourth entry yields no child.
            EXPECT_EQ(h->m_OutsideChildren[0].iFrame, 1);
            EXPECT_EQ(h->m_OutsideChildren[2].iFrame, 0); // -5
            // The record has a single inside entry, yet the type's three inside children are all
            // there.
            EXPECT_EQ(h->m_InsideChildren.size(), 3u);
        }
        // The emitter list runs parallel to the outside children and must have the same length,
        // even when an entry was skipped.
        EXPECT_EQ(h->m_Emitters.size(), h->m_OutsideChildren.size());
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(HouseRecordTest, TheFrameIsCutToThePicture) {
    struct Case {
        int32_t frame;
        int32_t low, high;
    };
    // With five frames 9 is cut to 4, -5 is raised to 0 and 3 stays. For -1 a random frame is
    // chosen, so only the range 0 to 4 can be checked.
    for (Case c : {Case{9, 4, 4}, Case{-5, 0, 0}, Case{-1, 0, 4}, Case{3, 3, 3}}) {
        SCOPED_TRACE(c.frame);
        kv2w::HouseRecord r = Record(8);
        r.frame = c.frame;
        CHouse* h = Read(kv2w::HouseRecordBytes(r));
        EXPECT_GE(h->m_iFrame, c.low);
        EXPECT_LE(h->m_iFrame, c.high);
    }
}

TEST_F(HouseRecordTest, HalfBurnedHousesBurnOnlyWithTheirFlag) {
    struct Case {
        uint8_t state;
        uint8_t burning;
        int32_t fireState, heat, energy;
        int burningHouses;
    };
    // The two rows with state 4 differ only in the flag: without it the house is burnt but has
    // neither fire nor heat and does not count as burning. The flag has no effect on states 8 and
    // 1, as one has burnt down and the other has never burned.
    const Case cases[] = {{2, 1, 1, 0, 1000000, 1},
                          {4, 1, 2, 20000, 1000000, 1},
                          {4, 0, 0, 0, 1000000, 0},
                          {8, 1, 0, 0, 0, 0},
                          {1, 1, 0, 0, 1000000, 0}};
    for (const Case& c : cases) {
        // Joins state and flag into one number, so the two rows with state 4 show up as 41 and 40.
        SCOPED_TRACE(int(c.state) * 10 + c.burning);
        // Houses from earlier rows remain in the world, so the count starts again for each row.
        mission.BurningHouses = 0;
        kv2w::HouseRecord r = Record(8);
        r.graphicState = c.state;
        r.burning = c.burning;
        CHouse* h = Read(kv2w::HouseRecordBytes(r));
        EXPECT_EQ(h->m_iFireState, c.fireState);
        EXPECT_EQ(h->m_iHeat, c.heat);
        EXPECT_EQ(h->m_iEnergy, c.energy);
        EXPECT_EQ(h->m_bBurnt != 0, c.state != 1);
        EXPECT_EQ(mission.BurningHouses, c.burningHouses);
        EXPECT_EQ(h->m_cGraphicState, c.state);
    }
}

TEST_F(HouseRecordTest, BadRecordsAreReadToTheirEndAndRefused) {
    kv2w::HouseRecord unknown = Record(8);
    unknown.typeName = "Gibtsnicht";
    std::vector<uint8_t> bytes = kv2w::HouseRecordBytes(unknown);
    // The good record has an older version than the refused one before it, so the loader must pick
    // the layout for each record anew.
    std::vector<uint8_t> good = kv2w::HouseRecordBytes(Record(6));
    bytes.insert(bytes.end(), good.begin(), good.end());
    auto in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    for (bool want : {false, true}) {
        auto* house = new CHouse;
        World().InsertIntoTable(kKindHouse, house);
        EXPECT_EQ(house->LoadInstance(in), want);
    }
    EXPECT_EQ(in.Position(), bytes.size());
    EXPECT_TRUE(Shown("Can't find HouseType \"Gibtsnicht\" for Instance \"Rathaus\""));
    // One version above the highest accepted. Reading stops early, so the position is not checked.
    Read(kv2w::HouseRecordBytes(Record(9)), false, false);
    EXPECT_TRUE(Shown("Invalid Houseinstance version 9 expected 8"));
}

// The door polygon stays where the type has it, and the point is moved instead. (-295, 705) less
// the draw position (-300, 700) gives (5, 5), inside the 20 by 10 door. With the hot spot included
// it would be (-5, -15) and miss. The unmoved point (5, 5) ends up far outside.
TEST_F(HouseRecordTest, DoorsAreFoundInTheTypesUnmovedPolygons) {
    auto door = std::make_unique<CFloorPolygon>();
    door->InsertVertex(0, 0, 0);
    door->InsertVertex(1, 20, 0);
    door->InsertVertex(2, 20, 10);
    door->InsertVertex(3, 0, 10);
    type->m_pDoors.push_back(std::move(door));
    // The door count is a field of its own next to the vector, so it has to be set along with it.
    type->m_iDoorCount = 1;
    CHouse* h = Read(kv2w::HouseRecordBytes(Record(8)));
    EXPECT_EQ(h->GetDoorAt(-300 + 5, 700 + 5), 0);
    EXPECT_EQ(h->GetDoorAt(5, 5), -1);
    EXPECT_EQ(h->m_aDoors[0].m_iCount, 4);
}

// ---- savegames ----

std::vector<uint8_t> Saved(CBaseObject& object) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    // This is an EXPECT because the fatal ASSERT macros of GoogleTest can only be used in
    // functions that return void.
    EXPECT_TRUE(object.SaveState(out));
    return sink.Data();
}

TEST_F(HouseRecordTest, ASavedHouseComesBackByteForByte) {
    // The flame lists of the type set how many timers the house gets, so they must be filled
    // before the record is read.
    type->m_aFlames[kFlamesOut1].resize(2);
    type->m_aFlames[kFlamesIn23].resize(1);
    auto door = std::make_unique<CFloorPolygon>();
    door->InsertVertex(0, 0, 0);
    door->InsertVertex(1, 20, 0);
    door->InsertVertex(2, 20, 10);
    type->m_pDoors.push_back(std::move(door));
    type->m_iDoorCount = 1;
    kv2w::HouseRecord r = Record(8);
    // The children are in the order 3, 1 on purpose. After loading, the first child points to the
    // type's first record instead of its third, while its saved play mode 6 is kept.
    r.outdoor = {{3, 1, 2, 6}, {1, 1, 1, 1}};
    r.graphicState = 2;
    CHouse* h = Read(kv2w::HouseRecordBytes(r));
    CObject* inside = AddObject(ObjectType(material.get()), 100, 100);
    // Gives the house a link, so that the saved bytes also contain the handle of another unit,
    // which must lead to the same object again.
    inside->SetInHouse(h->m_ppHandle);
    // This flag and the timer below are set to values of their own, so the checks on the copy show
    // that they really went through the save.
    h->m_bKeepInterior = 1;
    h->m_aFlameTimers[kFlamesOut1][1].iFrame = 3;
    const std::vector<uint8_t> bytes = Saved(*h);

    auto* copy = new CHouse;
    World().InsertIntoTable(kKindHouse, copy);
    auto in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(copy->LoadState(in));
    EXPECT_EQ(in.Position(), bytes.size());
    EXPECT_EQ(copy->GetHouseType(), type);
    EXPECT_EQ(copy->m_cGraphicState, 2);
    EXPECT_EQ(copy->m_iFireState, kFireSmall);
    EXPECT_EQ(copy->m_bKeepInterior, 1);
    ASSERT_EQ(copy->m_OutsideChildren.size(), 2u);
    // Loaded children take the type's records by position.
    EXPECT_EQ(copy->m_OutsideChildren[0].pRecord, &type->m_OutdoorChildren[0]);
    EXPECT_EQ(copy->m_OutsideChildren[0].cPlayMode, 6);
    ASSERT_EQ(copy->m_Links.size(), 1u);
    EXPECT_EQ(copy->m_Links[0].ppHandle, inside->m_ppHandle);
    EXPECT_EQ(copy->m_aFlameTimers[kFlamesOut1][1].iFrame, 3);
    EXPECT_EQ(copy->m_aDoors[0].m_iCount, 3);
    // Both are alive at once with different ids. With the ids made equal, the comparison of the
    // bytes tests the rest of the state.
    copy->m_iId = h->m_iId;
    EXPECT_EQ(Saved(*copy), bytes);
}

// The house is saved with the full type, then the type is made smaller in one respect at a time.
// LoadState must return false for a count that no longer fits the arrays of the type.
TEST_F(HouseRecordTest, SavedCountsBeyondTheTypesArraysAreRefused) {
    type->m_aFlames[kFlamesOut1].resize(2);
    auto door = std::make_unique<CFloorPolygon>();
    for (int i = 0; i < 4; ++i)
        door->InsertVertex(i, static_cast<int16_t>(i * 5), static_cast<int16_t>(i % 2 * 5));
    type->m_pDoors.push_back(std::move(door));
    type->m_iDoorCount = 1;
    kv2w::HouseRecord r = Record(8);
    r.outdoor = {{1, 1, 0, 1}, {2, 1, 0, 1}, {3, 1, 0, 1}};
    CHouse* h = Read(kv2w::HouseRecordBytes(r));
    const std::vector<uint8_t> bytes = Saved(*h);
    // Has three vertices where the saved door has four. The same swap serves to shrink and to
    // restore, because the second one puts the first door back.
    auto triangle = std::make_unique<CFloorPolygon>();
    for (int i = 0; i < 3; ++i)
        triangle->InsertVertex(i, static_cast<int16_t>(i * 5), static_cast<int16_t>(i % 2 * 5));
    struct Case {
        const char* what;
        std::function<void()> shrink, restore;
    };
    const Case cases[] = {
        {"flames", [&] { type->m_aFlames[kFlamesOut1].resize(1); }, [&] { type->m_aFlames[kFlamesOut1].resize(2); }},
        {"children", [&] { type->m_OutdoorChildren.resize(2); },
         [&] {
             // Cutting the vector to two destroyed the third record, and growing it again only
             // adds a default one, so its id and type must be set once more.
             type->m_OutdoorChildren.resize(3);
             type->m_OutdoorChildren[2].m_iId = 3;
             type->m_OutdoorChildren[2].m_pType = child;
         }},
        {"door vertices", [&] { type->m_pDoors[0].swap(triangle); }, [&] { type->m_pDoors[0].swap(triangle); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.shrink();
        CHouse copy;
        auto in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
        EXPECT_FALSE(copy.LoadState(in));
        // Undone after every case, so that the next one is refused for its own reason alone.
        c.restore();
    }
}

TEST_F(ObjectRecordTest, ASavedObjectComesBackByteForByte) {
    // The type's big fires set the number of fire timers, and index 1 used below needs two of
    // them.
    type->m_BigFires.resize(2);
    kv2w::ObjectRecord r = Record(15);
    r.children = {{7, 1, 1, 6}, {5, 1, 2, 1}};
    CObject* o = Read(kv2w::ObjectRecordBytes(r));
    CObject* parent = AddObject(ObjectType(material.get(), 4, "Halter"), 300, 300);
    o->SetParent(parent->m_ppHandle);
    o->m_FireTimers[1].iFrame = 5;
    o->m_FireTimers[1].dwLightColor = 0xFF112233u;
    // Set to a value that can be recognised, to show that the field passes through saving and
    // loading unchanged.
    o->m_iReserved = 42;
    const std::vector<uint8_t> bytes = Saved(*o);

    auto* copy = new CObject(0);
    World().InsertIntoTable(kKindObject, copy);
    auto in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(copy->LoadState(in));
    EXPECT_EQ(in.Position(), bytes.size());
    EXPECT_EQ(copy->GetObjectType(), type);
    EXPECT_EQ(copy->m_iReserved, 42);
    ASSERT_EQ(copy->m_Children.size(), 2u);
    // Unlike the children of a house, this child finds its own record again: id 7 sits at index 2
    // of the type, although it is the first child of the object.
    EXPECT_EQ(copy->m_Children[0].pRecord, &type->m_Children[2]);
    EXPECT_EQ(copy->m_Children[0].cPlayMode, 6);
    EXPECT_EQ(copy->m_ppParent, parent->m_ppHandle);
    EXPECT_EQ(copy->m_FireTimers[1].dwLightColor, 0xFF112233u);
    EXPECT_EQ(copy->m_pPicture, type->m_apPictures[kPicNormal].get());
    copy->m_iId = o->m_iId;
    EXPECT_EQ(Saved(*copy), bytes);

    // Children or fire timers beyond what the type sizes are refused.
    type->m_BigFires.resize(1);
    // The saved bytes still hold two fire timers, while the type now allows one, so the whole load
    // is refused.
    CObject fewer(0);
    auto again = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    EXPECT_FALSE(fewer.LoadState(again));
}

// The same switched-off flag is treated in two ways. The object's own emitter runs again after
// loading, while each child's emitter keeps the flag it was saved with.
TEST_F(ObjectRecordTest, LoadingStartsTheObjectsEmitterAgainButNoFinishedChildEmitter) {
    kv2w::ObjectRecord r = Record(15);
    r.children = {{7, 1, 1, 6}, {5, 1, 2, 1}};
    CObject* o = Read(kv2w::ObjectRecordBytes(r));
    o->m_pEmitter = std::make_unique<CEmitter>();
    o->m_pEmitter->m_bOff = true;
    o->m_Children[0].pEmitter = std::make_unique<CEmitter>();
    o->m_Children[0].pEmitter->m_bOff = true; // a puff that has run out
    o->m_Children[1].pEmitter = std::make_unique<CEmitter>();
    // The running counterpart to the first child: together they show that the flag is carried over
    // and not just set to one value for all children.
    o->m_Children[1].pEmitter->m_bOff = false;
    const std::vector<uint8_t> bytes = Saved(*o);
    auto* copy = new CObject(0);
    World().InsertIntoTable(kKindObject, copy);
    auto in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(copy->LoadState(in));
    ASSERT_NE(copy->m_pEmitter, nullptr);
    EXPECT_FALSE(copy->m_pEmitter->m_bOff);
    ASSERT_NE(copy->m_Children[0].pEmitter, nullptr);
    EXPECT_TRUE(copy->m_Children[0].pEmitter->m_bOff) << "a finished child emitter stays off";
    EXPECT_FALSE(copy->m_Children[1].pEmitter->m_bOff);
}

} // namespace
