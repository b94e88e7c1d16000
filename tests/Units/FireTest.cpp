// The fire model of houses and objects: ignition, growth, putting out, burning down,
// handing on heat, fire sources, counters and fire cells.
#include "Action/Action.h"
#include "Action/ActionFactory.h"
#include "Units/FireFixture.h"

namespace {

using kv2test::FireTest;
using kv2test::MakeMaterial;

// As an ignition heat it keeps things from lighting by warmth, as an energy it keeps them from
// burning down. Its negative also fits an int32_t.
constexpr int32_t kBig = 1000000000;

// An action that only stays in the queue.
class Pending : public CAction {
public:
    // The number is what GetActionNumber returns once this action is queued, which is how the
    // tests notice an explosion.
    explicit Pending(CBaseObject** owner) : CAction(owner, false) { m_iNumber = kActExplode; }
    int32_t Start() override { return 0; }
    int32_t Update() override { return 0; }
    bool CanSave() override { return false; }
};

// Action 18 queued as a pending action while the scope lasts.
class ExplosionScope {
public:
    // SetActionClass hands back the earlier registration, kept in m_Old so that the destructor can
    // put it back for later tests. Both ways of making the action, with and without an argument
    // reader, yield a Pending.
    ExplosionScope()
        : m_Old(SetActionClass(kActExplode,
                               {[](CBaseObject** owner, ActionArgReader&) -> CAction* { return new Pending(owner); },
                                [](CBaseObject** owner) -> CAction* { return new Pending(owner); }})) {}
    ~ExplosionScope() { SetActionClass(kActExplode, m_Old); }

private:
    SActionClass m_Old;
};

// Both things start at heat 0 with an ignition heat of 0. The house lights on reaching it, the
// object needs more than 0, so a push of 1 is enough. They stand far beyond the heat radius of 10,
// so neither warms the other.
TEST_F(FireTest, IgnitionHeatZeroLightsAHouseAtOnceButAnObjectOnlyWithSomeHeat) {
    auto m = MakeMaterial(0, 0, kBig, 100000, 10, 10);
    CHouse* house = AddHouse(HouseType(m.get()), 1000, 1000);
    CObject* box = AddObject(ObjectType(m.get()), 3000, 3000);
    house->Update();
    box->Update();
    EXPECT_EQ(house->m_iFireState, kFireSmall);
    EXPECT_EQ(mission.BurningHouses, 1);
    EXPECT_TRUE(house->m_bBurnt);
    EXPECT_EQ(box->m_iFireState, kFireNone);
    Heat(*box, 1);
    box->Update();
    EXPECT_EQ(box->m_iFireState, kFireSmall);
    EXPECT_EQ(box->m_cGraphicState, kObjFire); // no SmallFire picture, no small flames
    EXPECT_EQ(mission.BurningObjects, 1);
}

TEST_F(FireTest, HalfTheMaximumHeatMovesAnObjectOnButNotAHouse) {
    // Maximum heat 1000, burn rate 500: one tick from 0 reaches exactly half.
    auto m = MakeMaterial(kBig, 0, kBig, 1000, 500, 10);
    CHouse* house = AddHouse(HouseType(m.get()), 1000, 1000);
    CObject* box = AddObject(ObjectType(m.get()), 3000, 3000);
    house->Ignite(0);
    box->Ignite(false);
    house->Update();
    box->Update();
    EXPECT_EQ(house->m_iHeat, 500);
    EXPECT_EQ(house->m_iFireState, kFireSmall);
    EXPECT_EQ(box->m_iFireState, kFireBurning);
    // The next tick passes the half for the house too.
    house->Update();
    // The heat is now 500 + 500 = 1000, above the half. That is also the maximum, yet the state
    // moves on by one step only, not straight to kFireFull.
    EXPECT_EQ(house->m_iFireState, kFireBurning);
}

TEST_F(FireTest, AtTheMaximumAHouseIsCutAtOnceAnObjectOneTickLater) {
    auto m = MakeMaterial(kBig, 0, kBig, 1000, 700, 10);
    CHouse* house = AddHouse(HouseType(m.get()), 1000, 1000);
    CObject* box = AddObject(ObjectType(m.get()), 3000, 3000);
    // Lighting with true starts at half the maximum, 1000 / 2 = 500. The next tick adds the burn
    // rate: 500 + 700 = 1200, which is left uncut while the state becomes kFireFull.
    box->Ignite(true); // state 2 at half the maximum
    EXPECT_EQ(box->m_iHeat, 500);
    box->Update();
    EXPECT_EQ(box->m_iFireState, kFireFull);
    EXPECT_EQ(box->m_iHeat, 1200);
    // Now in kFireFull, the object is brought back to 1000, whatever the burn rate would have
    // added to 1200.
    box->Update();
    EXPECT_EQ(box->m_iHeat, 1000);
    house->Ignite(0);
    house->Update(); // 700: state 2
    ASSERT_EQ(house->m_iFireState, kFireBurning);
    house->Update(); // 1400: cut, state 3
    EXPECT_EQ(house->m_iFireState, kFireFull);
    EXPECT_EQ(house->m_iHeat, 1000);
}

TEST_F(FireTest, WaterPutsOutAndLeavesThePutOutHeatThatOnlyWarmthRaises) {
    auto m = MakeMaterial(0, 0, kBig, 100000, 10, 10);
    CHouse* house = AddHouse(HouseType(m.get()), 1000, 1000);
    CObject* box = AddObject(ObjectType(m.get()), 3000, 3000);
    house->Update();
    Heat(*box, 5);
    box->Update();
    ASSERT_EQ(mission.BurningHouses, 1);
    ASSERT_EQ(mission.BurningObjects, 1);
    const int32_t boxEnergy = box->m_iEnergy;
    for (CBaseObject* thing : {static_cast<CBaseObject*>(house), static_cast<CBaseObject*>(box)}) {
        // The push of -50 outweighs the little heat gathered so far, 5 in the box, together with
        // one tick's burn rate of 10. The heat is then set to kPutOutHeat and does not keep the
        // computed sum.
        Heat(*thing, -50);
        thing->Update();
        EXPECT_EQ(thing->m_iFireState, kFireNone);
        EXPECT_EQ(thing->m_iHeat, kPutOutHeat);
        EXPECT_TRUE(thing->m_bBurnt);
        // More water changes nothing; warmth is taken in.
        Heat(*thing, -1000);
        thing->Update();
        EXPECT_EQ(thing->m_iHeat, kPutOutHeat);
        Heat(*thing, 1000);
        thing->Update();
        EXPECT_EQ(thing->m_iHeat, kPutOutHeat + 1000);
        EXPECT_EQ(thing->m_iFireState, kFireNone);
    }
    EXPECT_EQ(mission.BurningHouses, 0);
    EXPECT_EQ(mission.BurningObjects, 0);
    EXPECT_EQ(box->m_cGraphicState, kObjHalfburned);
    EXPECT_EQ(box->m_iEnergy, boxEnergy); // water keeps what is left
    // Once warm again a put-out object flares up in full fire.
    Heat(*box, -kPutOutHeat);
    // The heat stood at kPutOutHeat + 1000, so this push leaves 1000, above the ignition heat of
    // 0. The object skips kFireSmall and kFireBurning on its second fire.
    box->Update();
    EXPECT_EQ(box->m_iFireState, kFireFull);
    EXPECT_EQ(box->m_cGraphicState, kObjFire);
}

TEST_F(FireTest, CountersNeverFallBelowZero) {
    auto m = MakeMaterial(kBig, 0, kBig, 1000, 10, 10);
    CHouse* house = AddHouse(HouseType(m.get()), 1000, 1000);
    house->Ignite(0); // a mission's ignition counts nothing
    house->Update();
    Heat(*house, -kBig);
    // Going out takes one from the count of burning houses, which is still 0 because the lighting
    // was not counted. It has to stay at 0 instead of becoming -1.
    house->Update();
    EXPECT_EQ(house->m_iFireState, kFireNone);
    EXPECT_EQ(mission.BurningHouses, 0);
}

TEST_F(FireTest, BurningDownEndsTheFireForGood) {
    auto m = MakeMaterial(0, 0, 1000, 100000, 600, 10);
    CHouse* house = AddHouse(HouseType(m.get()), 1000, 1000);
    CObject* box = AddObject(ObjectType(m.get()), 3000, 3000);
    Heat(*box, 1);
    // Two burning ticks that take 600 or more each use up an energy of 1000, so four ticks cover
    // the lighting as well. With an ignition heat of 0 the house would light again in the last
    // tick if an energy of 0 did not prevent it.
    for (int tick = 0; tick < 4; ++tick) {
        house->Update();
        box->Update();
    }
    for (CBaseObject* thing : {static_cast<CBaseObject*>(house), static_cast<CBaseObject*>(box)}) {
        EXPECT_EQ(thing->m_iEnergy, 0);
        EXPECT_EQ(thing->m_iHeat, 0);
        EXPECT_EQ(thing->m_iFireState, kFireNone);
        EXPECT_TRUE(thing->m_bBurnt);
    }
    EXPECT_EQ(mission.BurningHouses, 0);
    // Exactly 1, although the house was still ticked after its energy ran out: the loss is counted
    // once.
    EXPECT_EQ(mission.BurnedHouses, 1);
    EXPECT_EQ(mission.BurningObjects, 0);
    EXPECT_EQ(mission.BurnedObjects, 1);
    EXPECT_EQ(box->m_cGraphicState, kObjFullburned);
    // Heat no longer reaches a burnt-down thing.
    Heat(*house, 100);
    house->Update();
    EXPECT_EQ(house->m_iHeat, 0);
    // The push is cleared although it was not taken in, so it cannot pile up in the slot.
    EXPECT_EQ(house->m_aEscape[kHeatSlot].weight, 0);
}

TEST_F(FireTest, HeatFallsOffOverTheRadiusBeyondBothFootprints) {
    // Giver and receivers are 16 long: 8 of each is taken off the distance.
    auto m = MakeMaterial(kBig, 0, kBig, 100000, 10, 100);
    CObjectType* type = ObjectType(m.get(), 8);
    CObject* giver = AddObject(type, 1000, 1000);
    struct Case {
        float d;
        int32_t heat;
    };
    // With radius 100, d = 50 leaves half the way, and 1000 * 0.5 * 0.5 = 250 fits a fall-off by
    // the square. A negative d, where the footprints overlap, counts as 0 and gives the full 1000;
    // at 100 and beyond nothing arrives.
    const Case cases[] = {{-4, 1000}, {0, 1000}, {50, 250}, {100, 0}, {101, 0}};
    std::vector<CObject*> receivers;
    for (const Case& c : cases)
        receivers.push_back(AddObject(type, 1000 + 16 + c.d, 1000));
    giver->m_iHeat = 1000;
    // Called directly instead of through Update, so the pushes can be read before any receiver's
    // tick takes them in and clears them.
    giver->AffectNeighbours();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("d = " + std::to_string(cases[i].d));
        EXPECT_EQ(receivers[i]->m_aEscape[kHeatSlot].weight, cases[i].heat);
    }
    EXPECT_EQ(giver->m_aEscape[kHeatSlot].weight, 0);
    // The push points away from the giver.
    EXPECT_GT(receivers[2]->m_aEscape[kHeatSlot].x, 0.99f);
}

// Things linked to the house get a fixed share of its heat by their kind, wherever they stand.
// Things outside are found by distance, and those that belong to another house are passed over.
TEST_F(FireTest, AHouseHeatsWhatIsInsideItByItsLinks) {
    auto m = MakeMaterial(kBig, 0, kBig, 100000, 10, 50);
    CHouse* house = AddHouse(HouseType(m.get()), 1000, 1000);
    CObjectType* type = ObjectType(m.get());
    CObject* inside = AddObject(type, 5000, 5000); // far away, yet inside
    inside->SetInHouse(house->m_ppHandle);
    kv2test::TestUnit* person = AddPerson(6000, 6000);
    CObjectLink::Add(house->m_Links, person->m_ppHandle, kKindPerson, 0);
    CObject* outside = AddObject(type, 1000 + 32 + 8, 1000); // touching the house
    CHouse* other = AddHouse(HouseType(m.get(), 32, "Nachbar"), 1200, 1000);
    // The gap to the heated house is 60 - 32 - 8 = 20, well inside the radius of 50. Only its
    // being in the other house keeps the heat from it.
    CObject* inOther = AddObject(type, 1060, 1000);
    inOther->SetInHouse(other->m_ppHandle);
    inOther->m_iLayer = 0; // met by the cell search, but in another house
    house->m_iHeat = 3000;
    house->AffectNeighbours();
    // The object gets a tenth, 3000 / 10 = 300, and the person three fifths, 3000 * 3 / 5 = 1800.
    // The box outside has a gap of 40 - 32 - 8 = 0 and takes all 3000.
    EXPECT_EQ(inside->m_aEscape[kHeatSlot].weight, 300);
    EXPECT_EQ(person->m_aEscape[kHeatSlot].weight, 1800);
    EXPECT_EQ(outside->m_aEscape[kHeatSlot].weight, 3000);
    EXPECT_EQ(inOther->m_aEscape[kHeatSlot].weight, 0);
    // An object giver heats nothing inside a house, not even next to it.
    inOther->m_aEscape[kHeatSlot] = {};
    outside->m_iHeat = 500;
    outside->AffectNeighbours();
    EXPECT_EQ(inOther->m_aEscape[kHeatSlot].weight, 0);
    EXPECT_EQ(house->m_aEscape[kHeatSlot].weight, 500);
    // A burning thing takes no heat.
    house->m_aEscape[kHeatSlot] = {};
    house->m_iFireState = kFireBurning;
    outside->AffectNeighbours();
    EXPECT_EQ(house->m_aEscape[kHeatSlot].weight, 0);
}

TEST_F(FireTest, AFreshFireHandsOnNothingAFireSourceHandsOnEveryTick) {
    auto m = MakeMaterial(0, 0, kBig, 1000000, 10, 100);
    CObjectType* type = ObjectType(m.get());
    CObject* giver = AddObject(type, 1000, 1000);
    // The gap is 20 - 8 - 8 = 4 with a radius of 100, so any heat handed on would show here.
    CObject* near = AddObject(type, 1020, 1000);
    Heat(*giver, 1);
    giver->Update(); // ignites
    giver->Update(); // state 1 still
    EXPECT_EQ(giver->m_iFireState, kFireSmall);
    EXPECT_EQ(near->m_aEscape[kHeatSlot].weight, 0);

    auto source = MakeMaterial(0, 0, 1000, 0, 300, 60);
    CObject* fs = AddObject(type, 3000, 3000);
    CObject* byPoint = AddObject(type, 4000, 4000);
    // The source burns with the given material, not with that of its type: its energy becomes 1000
    // instead of kBig. Its heat goes out from the point (4000, 4000), not from where the object
    // stands.
    fs->SetFireSource(true, source.get(), 4000, 4000);
    EXPECT_EQ(fs->m_iEnergy, 1000);
    fs->Update();
    EXPECT_EQ(fs->m_iHeat, 300);
    EXPECT_EQ(fs->m_iEnergy, 700);
    EXPECT_EQ(byPoint->m_aEscape[kHeatSlot].weight, 300);
    fs->Update();
    fs->Update(); // heat 900, energy used up
    // The figures fit a drain by the current heat, not by the burn rate: 1000 - 300 = 700, 700 -
    // 600 = 100, and then 900 is more than is left, so the energy stops at 0.
    EXPECT_EQ(fs->m_iEnergy, 0);
    EXPECT_EQ(fs->m_iFireState, kFireNone);
    // A spent source keeps its normal look, unlike an object that burns down by its own fire.
    EXPECT_EQ(fs->m_cGraphicState, kObjNormal);
    fs->SetFireSource(false, nullptr, 0, 0);
    EXPECT_EQ(fs->m_pFireSourceMaterial, nullptr);
}

TEST_F(FireTest, MissionIgnitionAndExtinguishing) {
    auto m = MakeMaterial(kBig, 0, 5000, 1000, 10, 10);
    CObjectType* type = ObjectType(m.get());
    GivePicture(type->m_apPictures[kPicNormal]);
    // With this picture present the object can show kObjSmallFire; without one a small fire shows
    // as kObjFire.
    GivePicture(type->m_apPictures[kPicSmallFire]);
    CObject* box = AddObject(type, 1000, 1000);
    box->Ignite(false);
    EXPECT_EQ(box->m_iFireState, kFireSmall);
    EXPECT_EQ(box->m_cGraphicState, kObjSmallFire);
    EXPECT_EQ(box->m_pPicture, type->m_apPictures[kPicSmallFire].get());
    EXPECT_EQ(mission.BurningObjects, 1);
    box->Ignite(true); // already burning: nothing
    EXPECT_EQ(box->m_iFireState, kFireSmall);
    box->m_iEnergy = 10;
    // Unlike water, a mission's putting out undoes the damage: the energy goes from 10 back to the
    // material's 5000 and the burnt mark is gone. The object can then be lit afresh, as the second
    // Ignite shows.
    box->Extinguish();
    EXPECT_EQ(box->m_iFireState, kFireNone);
    EXPECT_FALSE(box->m_bBurnt);
    EXPECT_EQ(box->m_iEnergy, 5000);
    EXPECT_EQ(box->m_cGraphicState, kObjNormal);
    EXPECT_EQ(mission.BurningObjects, 0);
    box->Ignite(true);
    EXPECT_EQ(box->m_iFireState, kFireBurning);
    EXPECT_EQ(box->m_iHeat, 500);
}

TEST_F(FireTest, ExplosiveThingsExplodeInsteadOfBurning) {
    // Must stand before the first tick that can queue kActExplode, so that a waiting Pending is
    // queued and the barrel remains to be examined.
    ExplosionScope explosion;
    auto m = MakeMaterial(0, 0, 100, 1000, 500, 10);
    CObjectType* boom = ObjectType(m.get(), 4, "Boom", "Explosions");
    CObjectType* type = ObjectType(m.get(), 8, "Fass");
    type->m_pExplosionType = boom;
    CObject* barrel = AddObject(type, 1000, 1000);
    Heat(*barrel, 1);
    barrel->Update();
    EXPECT_EQ(barrel->m_iFireState, kFireSmall);
    EXPECT_EQ(barrel->GetActionNumber(), kActExplode);
    EXPECT_EQ(mission.BurningObjects, 1);
    // A burn rate of 500 against an energy of 100 would finish an ordinary object in the first of
    // these ticks.
    for (int i = 0; i < 5; ++i)
        barrel->Update();
    EXPECT_EQ(barrel->m_iEnergy, 100); // never burns down by itself

    // Damage drains an object with the damage flag and ends its tick at once.
    auto steel = MakeMaterial(kBig, 0, 100, 1000, 500, 10);
    // The ignition heat of kBig rules out fire, so only damage can set this object off. The first
    // hit leaves 100 - 60 = 40 and queues nothing; the second takes more than the 40 left and
    // queues the explosion.
    CObject* tank = AddObject(ObjectType(steel.get(), 8, "Tank"), 3000, 3000);
    tank->m_abFlags[3] = 1;
    tank->m_aEscape[kDamageSlot].weight = 60;
    Heat(*tank, 7);
    tank->Update();
    EXPECT_EQ(tank->m_iEnergy, 40);
    EXPECT_EQ(tank->GetActionCount(), 0);
    tank->m_aEscape[kDamageSlot].weight = 60;
    Heat(*tank, 7);
    tank->Update();
    EXPECT_EQ(tank->GetActionNumber(), kActExplode);
    // Still 7 and not 14, so the first hit's tick did clear its push; only the tick that uses up
    // the energy ends before the clearing.
    EXPECT_EQ(tank->m_aEscape[kHeatSlot].weight, 7); // not cleared
}

// Cells are 64 wide and 16 high. For the corner object, column 0 and row 2 widened by 3 give
// column 3 and row 5 as the last lit ones. For the far one, 298 - 3 = 295 and 598 - 3 = 595 are
// the first, and the other side is cut off at the grid's last cell (299, 599).
TEST_F(FireTest, FireCellsWidenByThreeCellsInsideTheGrid) {
    auto m = MakeMaterial(kBig, 0, kBig, 1000, 10, 10);
    CObjectType* type = ObjectType(m.get(), 8);
    CWorldGrid& grid = World().Grid();
    auto lit = [&](int c, int r) { return (grid.Bits(c, r) & kFireCellBit) != 0; };
    CObject* corner = AddObject(type, 10, 10); // cells 0..0, rows 0..2
    corner->Ignite(false);
    EXPECT_TRUE(lit(0, 0));
    EXPECT_TRUE(lit(3, 5));
    EXPECT_FALSE(lit(4, 5));
    EXPECT_FALSE(lit(3, 6));
    CObject* far = AddObject(type, 299 * 64, 599 * 16); // cells 298..299, rows 598..599
    far->Ignite(false);
    EXPECT_TRUE(lit(299, 599));
    EXPECT_TRUE(lit(295, 595));
    EXPECT_FALSE(lit(294, 595));
    EXPECT_FALSE(lit(295, 594));
    // Putting out by a mission leaves them; the half-burned look clears them.
    corner->Extinguish();
    EXPECT_TRUE(lit(0, 0));
    corner->SetAnimation(kObjHalfburned, false);
    EXPECT_FALSE(lit(0, 0));
    EXPECT_FALSE(lit(3, 5));
}

TEST_F(FireTest, AHouseCatchesFireFromTheObjectBurningBesideIt) {
    auto wood = MakeMaterial(50000, 100, 100000000, 40000, 2000, 80);
    CHouse* house = AddHouse(HouseType(wood.get()), 1000, 1000);
    // The gap is 62 - 32 - 8 = 22, inside the radius of 80. The material's maximum of 40000 lies
    // below its ignition heat of 50000, so the house has to gather several pushes, less its
    // cooling of 100, before it lights.
    CObject* box = AddObject(ObjectType(wood.get()), 1000 + 32 + 30, 1000);
    box->Ignite(true);
    int ticks = 0;
    for (; ticks < 200 && house->m_iFireState == kFireNone; ++ticks)
        World().Update();
    EXPECT_LT(ticks, 200);
    EXPECT_EQ(house->m_iFireState, kFireSmall);
    EXPECT_EQ(mission.BurningHouses, 1);
    EXPECT_EQ(mission.BurningObjects, 1);
    // Column 16 starts at x = 1024 and row 62 at y = 992, so this cell lies under the house's
    // footprint, which reaches from 968 to 1032 both ways.
    EXPECT_TRUE(World().Grid().Bits(16, 62) & kFireCellBit);
}

} // namespace
