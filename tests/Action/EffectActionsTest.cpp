// Explosions and their remains, smoke over a wreck and blood spurts, ticked as the world
// does with the effect objects animating.
#include "Action/RescueFixture.h"

#include "Action/Actions/EffectActions.h"
#include "Units/UnitKinds.h"
#include "World/Material.h"

#include <gtest/gtest.h>

using kv2test::RescueTest;

namespace {
// Plays out explosions, smoke and bleeding in a test world and checks which objects they leave,
// where, and for how long. SetUp links the barrel type to its blast, crater, ruin and smoke types;
// a test queues an action on an object, car or person, lets ticks pass and looks the results up by
// type name. Play animates the objects before the tick, which explosions need because they wait
// for picture frames. Owners vanish when their action ends, so the tests keep the handle slot and
// watch it become null. The types are shared within a test, so a change to the barrel type holds
// for the barrels made after it.
class EffectTest : public RescueTest {
protected:
    void SetUp() override {
        RescueTest::SetUp();
        boom = Object("boom", "Explosions");
        // Three pictures make the blast last longer than one tick; the tests that expect more than
        // one tick of waiting depend on it.
        boom->m_apPictures[kPicNormal] = std::make_unique<CBankSprite>(3);
        crater = Object("crater", "Smut");
        ruin = Object("ruin", "Wrecks");
        fume = Particles("fume");
        barrel = Object("barrel", "misc");
        barrel->m_pMaterial = &material;
        barrel->m_pExplosionType = boom;
        // The four offsets differ from each other, so remains placed with another one's offset are
        // caught. They count from the draw origin, not from the position.
        barrel->m_sExplosionX = 5, barrel->m_sExplosionY = -5;
        barrel->m_iExplosionValue1 = 2;
        barrel->m_pSmutType = crater, barrel->m_sSmutX = 1, barrel->m_sSmutY = 2;
        barrel->m_pWreckType = ruin, barrel->m_sWreckX = 3, barrel->m_sWreckY = 4;
        barrel->m_pSmokeType = fume, barrel->m_sSmokeX = -6, barrel->m_sSmokeY = -7;
    }
    CObjectType* Particles(const char* name) {
        CObjectType* t = Object(name, kParticleCategory);
        t->m_pEmitter = std::make_unique<CEmitter>();
        return t;
    }
    // A car that explodes into a wreck car 7 right and 2 up of its draw origin when facing 5.
    CCarType* Exploding() {
        CCarType* wreck = Car("F101 wreck");
        // A hot point other than zero is meant to keep the wreck's draw origin apart from its
        // position, so the later check of dx + 7 and dy - 2 is about the draw origin.
        wreck->m_iHotX = 3, wreck->m_iHotY = 4;
        CCarType* t = Car("F101");
        t->m_pExplosionType = boom;
        t->m_iExplosionDelay = 2;
        t->m_pWreckType = wreck;
        // Only direction 5 gets an offset, so a test using this type has to make its car facing 5.
        t->m_WreckOffset[5] = {7, -2};
        t->m_pSmutType = crater, t->m_sSmutX = 1, t->m_sSmutY = 2;
        t->m_pSmokeType = fume, t->m_sSmokeX = -6, t->m_sSmokeY = -7;
        return t;
    }
    // One tick with the objects animating first (an explosion plays its frames).
    void Play(int n = 1) {
        for (int i = 0; i < n; ++i) {
            CObjectTable<CBaseObject>& objects = m_pWorld->Objects();
            // Slots below the high-water mark can be empty, hence the null test before animating.
            for (int32_t k = 0; k < objects.GetHighWater(); ++k)
                if (CBaseObject* o = objects.At(k))
                    o->Animate();
            Tick();
        }
    }
    // Plays until the slot is empty; the ticks it took, -1 after the limit.
    int PlayUntilGone(CBaseObject** slot, int limit = 200) {
        // Counting starts at 1 and the slot is read after the tick, so an owner that goes in the
        // very first tick gives 1. The limit's -1 also fails the checks for more than one tick, so
        // a hang shows up as a failure.
        for (int n = 1; n <= limit; ++n) {
            Play();
            if (!*slot)
                return n;
        }
        return -1;
    }
    CCar* FindWreck() {
        CObjectTable<CBaseObject>& cars = m_pWorld->Cars();
        // Mode 3 is what marks a wreck here. The first one found is returned, so a test should
        // have only one at a time.
        for (int32_t k = 0; k < cars.GetHighWater(); ++k)
            if (CCar* c = AsCar(cars.At(k)); c && c->m_iMode == 3)
                return c;
        return nullptr;
    }
    // The barrel type holds the plain address of this member, so it has to live as long as the
    // fixture.
    CMaterial material;
    CObjectType *boom = nullptr, *crater = nullptr, *ruin = nullptr, *fume = nullptr, *barrel = nullptr;
};
} // namespace

TEST_F(EffectTest, AnObjectExplodesLeavingSmutWreckAndSmokeThatFollowsIt) {
    // The second round saves and loads the barrel in the middle of its explosion; everything
    // checked afterwards must come out the same.
    for (bool reload : {false, true}) {
        SCOPED_TRACE(reload);
        mission->calls.clear();
        CObject* b = MakeObject(barrel, 1000, 1000);
        // The slot and the draw origin are taken now because the barrel no longer exists when its
        // remains are checked.
        CBaseObject** slot = b->m_ppHandle;
        const float dx = b->m_fDrawX, dy = b->m_fDrawY;
        ASSERT_TRUE(b->AddAction(0, kActExplode));
        Play();
        CObject* blast = FindObject("boom");
        ASSERT_NE(blast, nullptr);
        EXPECT_EQ(blast->m_fDrawX, dx + 5);
        EXPECT_EQ(blast->m_fDrawY, dy - 5);
        EXPECT_EQ(blast->m_cDrawLevel, 1);
        // The cast compares the level as an unsigned byte; in a signed char 255 would read as -1
        // and never match.
        EXPECT_EQ(static_cast<uint8_t>(b->m_cDrawLevel), 255);
        EXPECT_EQ(blast->m_iPlayMode, 2);
        EXPECT_EQ(blast->m_bFireSource, 1);
        // The fire source lies at the barrel's position, 1000, and not at its draw origin or the
        // blast's offset.
        EXPECT_EQ(blast->m_iFireSourceX, 1000);
        if (reload)
            ASSERT_TRUE(Reload(b));
        EXPECT_GT(PlayUntilGone(slot), 1) << "waits for the explosion's frames";
        EXPECT_EQ(Calls("OnAction18"), 1);
        EXPECT_EQ(mission->lastUnit, slot);
        CObject* smut = FindObject("crater");
        CObject* wreck = FindObject("ruin");
        CObject* smoke = FindObject("fume");
        ASSERT_TRUE(smut && wreck && smoke);
        EXPECT_EQ(smut->m_fDrawX, dx + 1);
        EXPECT_EQ(wreck->m_fDrawY, dy + 4);
        EXPECT_EQ(smoke->m_fDrawX, dx - 6);
        EXPECT_EQ(static_cast<uint8_t>(wreck->m_cDrawLevel), 255);
        EXPECT_EQ(smoke->m_cDrawLevel, 1);
        ASSERT_EQ(smoke->GetActionNumber(), kActSmoke);
        // The smoke has to hold on to the wreck itself, since that is the object it follows.
        EXPECT_EQ(smoke->GetFrontAction()->GetTargetObject(), wreck);
        // Without this the second round could find the first round's remains by name.
        for (CObject* o : {smut, wreck, smoke})
            m_pWorld->DeleteObject(o->m_ppHandle);
    }
}

TEST_F(EffectTest, AnExplosionThatCannotPlayItsFramesDoesNotHoldTheOwnerForEver) {
    // A particle explosion never advances a picture frame.
    barrel->m_pExplosionType = Particles("flash");
    // Ten frames are asked for, but a particle object has none to show, so waiting for them would
    // never end. The barrel must go in the first tick.
    barrel->m_iExplosionValue1 = 10;
    CObject* b = MakeObject(barrel, 1000, 1000);
    ASSERT_TRUE(b->AddAction(0, kActExplode));
    EXPECT_EQ(PlayUntilGone(b->m_ppHandle), 1);
    // More frames than pictures: done at the last picture.
    barrel->m_pExplosionType = boom;
    // 99 is far beyond the three pictures. The limit of 50 ticks turns endless waiting into -1,
    // which fails the check.
    barrel->m_iExplosionValue1 = 99;
    b = MakeObject(barrel, 1200, 1000);
    ASSERT_TRUE(b->AddAction(0, kActExplode));
    EXPECT_GT(PlayUntilGone(b->m_ppHandle, 50), 1);
    // Without an explosion type the remains are left at once.
    barrel->m_pExplosionType = nullptr;
    b = MakeObject(barrel, 1400, 1000);
    ASSERT_TRUE(b->AddAction(0, kActExplode));
    EXPECT_EQ(PlayUntilGone(b->m_ppHandle), 1);
    // One ruin from each of the three barrels: however the explosion ended, the remains were left.
    EXPECT_EQ(CountObjects("ruin"), 3);
}

TEST_F(EffectTest, ACarExplodesIntoASmokingWreckFacingItsWay) {
    CCar* car = MakeCar(Exploding(), 1000, 1000, 5);
    CBaseObject** slot = car->m_ppHandle;
    const float dx = car->m_fDrawX, dy = car->m_fDrawY;
    ASSERT_TRUE(car->AddAction(0, kActExplode));
    EXPECT_GT(PlayUntilGone(slot), 1);
    EXPECT_EQ(Calls("OnAction18"), 1);
    // A car's wreck is itself a car, so it is searched among the cars and not by object name.
    CCar* wreck = FindWreck();
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(wreck->m_cActDir, 5);
    EXPECT_EQ(wreck->m_fDrawX, dx + 7);
    EXPECT_EQ(wreck->m_fDrawY, dy - 2);
    EXPECT_EQ(FindObject("crater")->m_fDrawX, dx + 1);
    CObject* smoke = FindObject("fume");
    ASSERT_NE(smoke, nullptr);
    ASSERT_EQ(smoke->GetActionNumber(), kActSmoke);

    // The smoke goes where the wreck goes, also after a savegame.
    const float sx = smoke->m_fPosX, sy = smoke->m_fPosY;
    // Only the wreck is moved; the smoke catches up in the next tick. 10 to the right must shift
    // it by 10 in x and leave y alone.
    wreck->SetPosition(wreck->m_fPosX + 10, wreck->m_fPosY, false, 0);
    Play();
    EXPECT_EQ(smoke->m_fPosX, sx + 10);
    EXPECT_EQ(smoke->m_fPosY, sy);
    ASSERT_TRUE(Reload(smoke));
    // The link to the wreck has to survive loading: 4 down for the wreck must be 4 down for the
    // smoke.
    wreck->SetPosition(wreck->m_fPosX, wreck->m_fPosY + 4, false, 0);
    Play();
    EXPECT_EQ(smoke->m_fPosY, sy + 4);

    // Loaded onto a transporter: the smoke stops on the next tick and goes with its last particle.
    CBaseObject** smokeSlot = smoke->m_ppHandle;
    CEmitter& emitter = *smoke->m_pEmitter;
    // Three particles with a very long life cannot run out by themselves, so the test decides when
    // the last one is gone by setting the live count.
    emitter.SetParticleCount(3);
    for (SParticle& p : emitter.m_pParticles)
        p.life = 1000000;
    emitter.m_iLive = 3;
    // The layer alone tells the smoke that its wreck is loaded, so no transporter is needed here.
    wreck->m_iLayer = 1;
    Play();
    EXPECT_TRUE(smoke->m_pEmitter->m_bHold);
    Play(3);
    EXPECT_EQ(*smokeSlot, smoke) << "particles still alive";
    // The emitter belongs to the smoke object, so this reference must not be used after the next
    // tick, which deletes it.
    emitter.m_iLive = 0;
    Play();
    EXPECT_EQ(*smokeSlot, nullptr);
}

TEST_F(EffectTest, SmokeDiesOutAfterItsTimeAndAnObjectWithoutEmitterGoesAtOnce) {
    CObject* smoke = MakeObject(fume, 1000, 1000);
    // The null handle means no wreck to follow, so only the time ends the smoke. At 50 per tick,
    // 500 lasts 10 ticks and the object goes in the 11th.
    ASSERT_TRUE(smoke->AddAction(0, kActSmoke, ActionArgs().Handle(nullptr).Int(500)));
    CBaseObject** slot = smoke->m_ppHandle;
    EXPECT_EQ(PlayUntilGone(slot), 11) << "ten ticks of smoke, then gone without particles";
    // The crater type has no emitter, so there are no particles to wait for and the time of 500 is
    // not used up.
    CObject* plain = MakeObject(crater, 1000, 1000);
    ASSERT_TRUE(plain->AddAction(0, kActSmoke, ActionArgs().Handle(nullptr).Int(500)));
    EXPECT_EQ(PlayUntilGone(plain->m_ppHandle), 1);
}

TEST_F(EffectTest, BloodSpurtsAboveOrBelowByTheShootersSide) {
    Particles("blood");
    CPersonType* type = PersonType("Civil - Man1");
    // The lift is worked out from the frame height, so every standing direction gets the same
    // known value.
    for (CBankSprite* g : *type->m_pStand)
        g->m_pFrames[0].iHeight = 40;
    struct Case {
        const char* name;
        float shooterY;
        float y;
        int height;
    };
    // Footprint 6 high: half 3; frame 40 high: lift 3 + 3 x 10.
    for (const Case& c : {Case{"shot from below", 1100, 1003, 33}, Case{"shot from above", 900, 1003 - 33, 0},
                          Case{"no shooter", -1, 1003, 33}}) {
        SCOPED_TRACE(c.name);
        CPerson* victim = Person(type, 1000, 1000, 0, kRoleCivilian);
        // A shooter y of -1 stands for no shooter; the action then gets a null handle and must
        // behave as if shot from below.
        CPerson* shooter = c.shooterY > 0 ? Person(type, 1000, c.shooterY, 0, kRoleCivilian) : nullptr;
        ASSERT_TRUE(victim->AddAction(0, kActBleed, ActionArgs().Handle(shooter ? shooter->m_ppHandle : nullptr)));
        Step();
        CObject* blood = FindObject("blood");
        ASSERT_NE(blood, nullptr);
        EXPECT_EQ(blood->m_fPosX, 1000);
        EXPECT_EQ(blood->m_fPosY, c.y);
        EXPECT_EQ(blood->m_iHeight, c.height);
        EXPECT_FALSE(blood->m_pEmitter->m_bOff);
        Step(3);
        EXPECT_EQ(victim->GetActionNumber(), kActBleed);
        // The bleeding lasts as long as its emitter runs: three more steps leave it going, and
        // switching the emitter off ends it in the next step.
        blood->m_pEmitter->m_bOff = true;
        Step();
        EXPECT_EQ(victim->GetActionCount(), 0);
        EXPECT_EQ(CountObjects("blood"), 0) << "the blood lives as long as the action";
        m_pWorld->DeletePerson(victim->m_ppHandle, false);
        if (shooter)
            m_pWorld->DeletePerson(shooter->m_ppHandle, false);
    }
}

TEST_F(EffectTest, BleedingKeepsToItsOwnBloodAndIsNeverSaved) {
    Particles("blood");
    CPerson* victim = Person(PersonType("Civil - Man1"), 1000, 1000, 0, kRoleCivilian);
    ASSERT_TRUE(victim->AddAction(0, kActBleed, ActionArgs().Handle(nullptr)));
    Step();
    CObject* blood = FindObject("blood");
    ASSERT_NE(blood, nullptr);
    // The blood went elsewhere and its slot holds a new object: that one stays.
    CBaseObject** slot = blood->m_ppHandle;
    m_pWorld->DeleteObject(slot);
    CObject* other = MakeObject(crater, 500, 500);
    // The test depends on the slot being used again at once. Otherwise the action would just find
    // an empty slot, and the mix-up of old and new object would not be tried.
    ASSERT_EQ(other->m_ppHandle, slot);
    Step();
    EXPECT_EQ(victim->GetActionCount(), 0) << "its blood has vanished";
    EXPECT_EQ(*slot, other);

    ASSERT_TRUE(victim->AddAction(0, kActBleed, ActionArgs().Handle(nullptr)));
    Step();
    // The action is dropped from the saved queue, and its blood must go with it, or a spurt
    // without an owner would stay in the world.
    ASSERT_TRUE(Reload(victim));
    EXPECT_EQ(victim->GetActionCount(), 0) << "-1 in the queue record";
    EXPECT_EQ(CountObjects("blood"), 0);

    // Emptying the world mid-bleed leaves the world to itself.
    ASSERT_TRUE(victim->AddAction(0, kActBleed, ActionArgs().Handle(nullptr)));
    Step();
    // The blood is an object of the world as well as something the action removes when it ends, so
    // clearing must cope with both, in whichever order they go.
    m_pWorld->Clear(false);
    EXPECT_EQ(CountObjects("blood"), 0);
}

// No blood type is made here, so the action finds nothing to create. It must leave the queue in
// its first step and add no object to the world.
TEST_F(EffectTest, WithoutABloodTypeTheBleedingEndsAtOnce) {
    CPerson* victim = Person(PersonType("Civil - Man1"), 1000, 1000, 0, kRoleCivilian);
    ASSERT_TRUE(victim->AddAction(0, kActBleed, ActionArgs().Handle(nullptr)));
    Step();
    EXPECT_EQ(victim->GetActionCount(), 0);
    EXPECT_EQ(m_pWorld->Objects().GetLiveCount(), 0);
}
