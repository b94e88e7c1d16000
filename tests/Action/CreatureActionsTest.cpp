// The animals' attacks, the alien's ray and its fade, slaying the alien, the banana and
// the talking units, on the shared world with a mission that records its hooks.
#include "Action/Actions/CreatureActions.h"
#include "Action/RecordingMission.h"
#include "Base/Config.h"
#include "Base/ShellGlobals.h"
#include "Platform/Audio.h"
#include "Platform/Text.h"
#include "Sound/SoundManager.h"
#include "Units/Person/Gangster.h"
#include "Units/UnitKinds.h"
#include "support/AudioSupport.h"
#include "support/TestSupport.h"
#include "writers/WaveWriter.h"

#include <gtest/gtest.h>

namespace kv2test {
namespace {

// Each test gives an order to a creature or unit and follows it tick by tick. The effects show in
// three places: the weight in the victim's push slot 0, the actions queued on the target, and the
// hooks that the recording mission counts with their last arguments. A tick lasts 50 ms here, so
// an order of 2000 ms ends on the 40th. Faded persons leave the world, so a test has to keep their
// slot and id before the fade and ask Gone afterwards, without touching the object pointer.
class Creatures : public RescueTest {
protected:
    void SetUp() override {
        RescueTest::SetUp();
        hooks = UseMission<RecordingMission>();
        bear = Worker("Animal - Bear", true);
        bear->m_pAttack = Animation(bear->m_pAnims, bear->m_iAnimCount, 2);
        shark = Worker("Animal - Shark", true);
        alienType = Worker("Alien", true);
        alienType->m_pShoot = Animation(alienType->m_pAnims, alienType->m_iAnimCount, 4);
        alienType->m_iValue7 = 1; // the ray leaves at frame 1
        Object("alienshot", "misc", 2);
        walker = Worker("Civil - Man1", true);
        psychologist = Worker("Psychologist");
        bananaType = Object("Banana", "MissionSpecials", 3);
    }
    CPerson* Civil(float x, float y) { return Person(walker, x, y, 0, kRoleCivilian); }
    // A hostile person of this type comes out as a CGangster, which holds the ray flag and the
    // attack range. The range of 250 covers the victims, which stand 100 away.
    CGangster* Alien(float x, float y) {
        auto* alien = dynamic_cast<CGangster*>(Person(alienType, x, y, 4, kRoleHostile));
        alien->m_iAttackRange = 250;
        return alien;
    }
    // The id is checked along with the slot, since a slot by itself does not say whether the same
    // object is still in it.
    static bool Gone(CBaseObject** slot, int32_t id) { return !IsHandleValid(slot, id); }
    // Steps until the object's front action is the number; the steps, -1 after the limit.
    int StepUntilFront(const CBaseObject* o, int32_t number, int limit = 100) {
        // It steps before it looks, so the smallest result is 1 and callers can test for a value
        // above 0.
        for (int n = 1; n <= limit; ++n) {
            Step();
            if (o->GetActionNumber() == number)
                return n;
        }
        return -1;
    }

    RecordingMission* hooks = nullptr;
    CPersonType* bear = nullptr;
    CPersonType* shark = nullptr;
    CPersonType* alienType = nullptr;
    CPersonType* walker = nullptr;
    CPersonType* psychologist = nullptr;
    CObjectType* bananaType = nullptr;
};

// The reach of 50 is inclusive. The first tick takes the pose and each later one adds 1000, until
// the victim is out of reach; the hook then comes only because the bear has hit it before.
TEST_F(Creatures, ABearPushesWithinFiftyAndTellsTheMissionWhenTheVictimGotAway) {
    CPerson* animal = Person(bear, 1000, 1000, 4, kRoleAnimal);
    CPerson* victim = Civil(1050, 1000);
    ASSERT_TRUE(animal->AddAction(0, kActAttack, ActionArgs().Handle(victim->m_ppHandle)));
    Step();
    EXPECT_EQ(animal->m_pActAnim, bear->m_pAttack);
    EXPECT_EQ(victim->m_aEscape[0].weight, 0) << "the start only takes the pose";
    Step();
    EXPECT_EQ(victim->m_aEscape[0].weight, 1000);
    ASSERT_TRUE(Reload(animal)); // the hit flag goes with the savegame
    Step();
    EXPECT_EQ(victim->m_aEscape[0].weight, 2000) << "a push every tick";
    // Just over the limit, to show that 50 itself still counts as within reach.
    victim->m_fPosX = 1050.01f;
    Step();
    EXPECT_EQ(animal->GetActionCount(), 0);
    EXPECT_EQ(animal->m_pActAnim, bear->m_pStand);
    EXPECT_EQ(Calls("OnAction65"), 1);
    EXPECT_EQ(hooks->lastUnit, animal->m_ppHandle);
    EXPECT_EQ(hooks->lastTarget, victim->m_ppHandle);

    // Out of reach from the start: no push, no hook.
    ASSERT_TRUE(animal->AddAction(0, kActAttack, ActionArgs().Handle(victim->m_ppHandle)));
    // The end is the same as above, but without an earlier push there is no victim that got away,
    // so the hook count stays at 1.
    Step(2);
    EXPECT_EQ(animal->GetActionCount(), 0);
    EXPECT_EQ(Calls("OnAction65"), 1);
    EXPECT_EQ(victim->m_aEscape[0].weight, 2000);
}

TEST_F(Creatures, ASharkBitesAQuarterOfTheHealthOnce) {
    CPerson* animal = Person(shark, 1000, 1000, 4, kRoleAnimal);
    CPerson* swimmer = Civil(1030, 1000);
    swimmer->m_iEnergy = 1000000;
    ASSERT_TRUE(animal->AddAction(0, kActAttack, ActionArgs().Handle(swimmer->m_ppHandle)));
    // One tick for the pose and one for the bite; unlike the bear, the shark does not go on. A
    // quarter of 1000000 gives the weight of 250000.
    EXPECT_EQ(StepUntilIdle(animal), 2);
    EXPECT_EQ(swimmer->m_aEscape[0].weight, 250000);
}

TEST_F(Creatures, TheRayFadesOutTheNearestPersonPastAnotherAlienAndOneAlreadyFading) {
    CGangster* alien = Alien(1000, 1000);
    // The other alien, the fading person, the victim and the one behind stand on one line at 30,
    // 60, 100 and 150 from the shooter, so the ray has to pass the first two and stop at the
    // third.
    Alien(1030, 1000);
    CPerson* fading = Civil(1060, 1000);
    // A fade of 500 ticks is still running when the ray comes by.
    ASSERT_TRUE(fading->AddAction(0, kActFadeOut, ActionArgs().Int(500)));
    CPerson* victim = Civil(1100, 1000);
    CPerson* behind = Civil(1150, 1000);
    CBaseObject** slot = victim->m_ppHandle;
    const int32_t id = victim->m_iId;
    ASSERT_TRUE(alien->AddAction(0, kActAlienAttack, ActionArgs().Handle(victim->m_ppHandle).Int(1)));
    Step();
    ASSERT_TRUE(Reload(alien)); // mid-aim: the shot's record
    // The ray works by queuing a fade on the person it meets, so the victim's front action shows
    // the hit.
    ASSERT_GT(StepUntilFront(victim, kActFadeOut), 0);
    EXPECT_EQ(alien->m_pActAnim, alienType->m_pShoot);
    EXPECT_TRUE(alien->m_bRayActive);
    EXPECT_EQ(behind->GetActionCount(), 0);
    // The hook does not come with the hit but when the shot is over.
    EXPECT_EQ(Calls("OnAction66"), 0);

    Step();
    ASSERT_TRUE(Reload(victim));
    // With the step before it, this loop brings the fade to 19 ticks, 1 + 18, which is the last
    // one with the victim still in the world.
    for (int tick = 2; tick < 20; ++tick)
        Step();
    EXPECT_FALSE(Gone(slot, id));
    Step();
    EXPECT_TRUE(Gone(slot, id)) << "removed on the 20th tick of its fade";

    EXPECT_EQ(alien->GetActionCount(), 0);
    EXPECT_EQ(alien->m_pActAnim, alienType->m_pStand);
    EXPECT_FALSE(alien->m_bRayActive);
    // No sound manager here: the mission still hears of the ray.
    EXPECT_EQ(Calls("OnAction66"), 1);
    EXPECT_EQ(hooks->lastUnit, alien->m_ppHandle);
    EXPECT_EQ(hooks->lastTarget, slot);
}

TEST_F(Creatures, TheRaySoundStopsWithTheShotAndTheHookComesAsWithout) {
    TempDir dir;
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", Platform::Utf8ToCp1252(dir.Path()).c_str());
    // The sound file has to be in place before the shot, or there is nothing to load and
    // m_pRaySound has no sound to hold.
    ASSERT_TRUE(kv2w::WriteGameFile(std::string(g_Config.GamePath) + "/audio/alienschuss1.wav",
                                    kv2w::ToneWaveBytes(440.0, 2000)));
    g_iCurrentLocationId = 3;
    // The device has to be open before the sound manager is initialised, and the end of the test
    // takes them down in the opposite order.
    ASSERT_TRUE(Platform::AudioOpenLoopback(kLoopbackRate));
    g_pSoundManager = new CSoundManager();
    ASSERT_TRUE(g_pSoundManager->Init(16, 1, 22050));

    CGangster* alien = Alien(1000, 1000);
    CPerson* victim = Civil(1100, 1000);
    ASSERT_TRUE(alien->AddAction(0, kActAlienAttack, ActionArgs().Handle(victim->m_ppHandle).Int(1)));
    ASSERT_GT(StepUntilFront(victim, kActFadeOut), 0);
    // The ray is looked at while the shot still runs; the action is deleted when it ends, so this
    // pointer must not be used after StepUntilIdle.
    const auto* ray = dynamic_cast<const CAction_AlienAttack*>(alien->GetFrontAction());
    ASSERT_NE(ray, nullptr);
    ASSERT_NE(ray->m_pRaySound, nullptr);
    EXPECT_EQ(alien->m_pSound, ray->m_pRaySound);
    StepUntilIdle(alien);
    // Alien and action share one sound, so the alien's pointer has to be cleared when the shot
    // ends.
    EXPECT_EQ(alien->m_pSound, nullptr);
    EXPECT_EQ(Calls("OnAction66"), 1);

    // The globals are put back because other tests here count on there being no sound manager.
    delete g_pSoundManager;
    g_pSoundManager = nullptr;
    Platform::AudioClose();
    g_iCurrentLocationId = 0;
}

// The order is given up on its first tick and the victim gets no fade, although it stands as close
// as in the alien's own test.
TEST_F(Creatures, AnOwnerThatIsNoAlienCastsNoRay) {
    CPerson* civil = Civil(1000, 1000);
    CPerson* victim = Civil(1100, 1000);
    ASSERT_TRUE(civil->AddAction(0, kActAlienAttack, ActionArgs().Handle(victim->m_ppHandle).Int(1)));
    EXPECT_EQ(StepUntilIdle(civil), 1);
    EXPECT_EQ(victim->GetActionCount(), 0);
}

TEST_F(Creatures, AFadeLowersTheAlphaEachTickAndOneOfNoLengthEndsOnItsFirstTick) {
    // An owner that keeps its colour itself.
    TestUnit unit(kKindPerson, 3, 3);
    CBaseObject* slot = &unit;
    unit.m_ppHandle = &slot;
    unit.m_dwColor = 0xff102030u;
    ASSERT_TRUE(unit.AddAction(0, kActFadeOut, ActionArgs().Int(20)));
    // The first call starts the fade at tick 0, so the count in the alpha formula is one behind
    // the number of calls.
    ASSERT_TRUE(unit.ProcessActions());
    EXPECT_EQ(unit.m_bFlag, 1);
    ASSERT_TRUE(unit.ProcessActions());
    // Only the top byte changes; the colour in the lower 24 bits stays 102030.
    EXPECT_EQ(unit.m_dwColor, 0xf3102030u) << "alpha 255 - 1 x 255 / 20 = 243";
    for (int tick = 2; tick < 20; ++tick)
        ASSERT_TRUE(unit.ProcessActions()) << tick;
    // At tick 19 the alpha is 255 - 4845 / 20 = 255 - 242 = 13, so the owner leaves before it
    // reaches 0.
    EXPECT_EQ(unit.m_dwColor >> 24, 255u - 19u * 255u / 20u);
    EXPECT_FALSE(unit.ProcessActions()) << "the owner leaves on the 20th";

    CObject* thing = MakeObject(bananaType, 1000, 1000);
    CBaseObject** handle = thing->m_ppHandle;
    const int32_t id = thing->m_iId;
    // The length is the divisor of the alpha formula, so a length of 0 has to end the fade before
    // it is used.
    ASSERT_TRUE(thing->AddAction(0, kActFadeOut, ActionArgs().Int(0)));
    Step(2);
    EXPECT_TRUE(Gone(handle, id));
}

TEST_F(Creatures, AUnitSlaysTheAlienAfterTwoSecondsUnlessItIsInjuredMeanwhile) {
    CPerson* unit = Person(Worker("Policeman"), 1000, 1000, 4);
    CGangster* alien = Alien(1030, 1000);
    // Set to show that slaying works on an alien that is otherwise invulnerable and that it takes
    // the flag away.
    alien->m_bInvulnerable = 1;
    ASSERT_TRUE(unit->AddAction(0, kActSlayAlien, ActionArgs().Handle(alien->m_ppHandle).Int(2000)));
    Step(10);
    ASSERT_TRUE(Reload(unit));
    // 10 ticks before the save and 29 after it make 39, or 1950 ms, one short of the 2000; the
    // elapsed time therefore has to be part of the save.
    Step(29);
    EXPECT_FALSE(alien->IsInjured());
    EXPECT_EQ(unit->m_pActAnim, unit->GetPersonType()->m_pUse);
    Step();
    EXPECT_TRUE(alien->IsInjured()) << "slain on the 40th tick";
    EXPECT_FALSE(alien->m_bInvulnerable);
    EXPECT_EQ(unit->GetActionCount(), 0);
    EXPECT_EQ(Calls("OnAction68"), 1);
    // The hook gets the alien as its unit and the one who slew it as its target, the reverse of
    // the order's owner and target.
    EXPECT_EQ(hooks->lastUnit, alien->m_ppHandle);
    EXPECT_EQ(hooks->lastTarget, unit->m_ppHandle);

    CGangster* second = Alien(1000, 1030);
    ASSERT_TRUE(unit->AddAction(0, kActSlayAlien, ActionArgs().Handle(second->m_ppHandle).Int(2000)));
    Step(10);
    // Someone else has brought the alien down: the unit stops and stands, and the mission hears of
    // no second slaying.
    second->m_bInjured = 1;
    Step();
    EXPECT_EQ(unit->GetActionCount(), 0);
    EXPECT_EQ(unit->m_pActAnim, unit->GetPersonType()->m_pStand);
    EXPECT_EQ(Calls("OnAction68"), 1);
}

TEST_F(Creatures, TheAlienRayFadesAPersonOutAndAUnitSlaysTheAlien) {
    CGangster* alien = Alien(1000, 1000);
    CPerson* victim = Civil(1100, 1000);
    CBaseObject** slot = victim->m_ppHandle;
    const int32_t id = victim->m_iId;
    CPerson* unit = Person(Worker("Firefighter"), 1000, 1030, 0);
    ASSERT_TRUE(alien->AddAction(0, kActAlienAttack, ActionArgs().Handle(victim->m_ppHandle).Int(1)));
    // The limit of 60 ticks leaves room for the aim, the shot and the 20 ticks of the fade, and a
    // ray that misses fails the test instead of hanging it.
    for (int n = 0; n < 60 && !Gone(slot, id); ++n)
        Step();
    EXPECT_TRUE(Gone(slot, id));
    ASSERT_TRUE(unit->AddAction(0, kActSlayAlien, ActionArgs().Handle(alien->m_ppHandle).Int(2000)));
    EXPECT_EQ(StepUntilIdle(unit), 40);
    EXPECT_TRUE(alien->IsInjured());
    EXPECT_EQ(Calls("OnAction66"), 1);
    EXPECT_EQ(Calls("OnAction68"), 1);
}

TEST_F(Creatures, ThePsychologistChecksCloseUsesFartherAndStopsWhenTheTargetSteps) {
    struct Case {
        float distance;
        bool check;
    };
    float y = 500;
    // Below 50 the psychologist uses the checking animation, from 50 on the other one.
    for (Case c : {Case{49, true}, Case{50, false}}) {
        SCOPED_TRACE(c.distance);
        y += 300;
        CPerson* psych = Person(psychologist, 1000, y, 4);
        CPerson* person = Civil(1000 + c.distance, y);
        ASSERT_TRUE(psych->AddAction(0, kActPsychologistSpeak,
                                     ActionArgs().Handle(person->m_ppHandle).Int(990).Int(y).Int(4).Int(5000)));
        Step();
        EXPECT_EQ(psych->m_pActAnim, c.check ? psychologist->m_pCheck : psychologist->m_pUse);
        EXPECT_EQ(psych->m_iPlayMode, 6);
        // With the first step this makes 10 ticks; the 90 after the save bring it to 100, and 100
        // x 50 ms = 5000 ms.
        Step(9);
        ASSERT_TRUE(Reload(psych));
        EXPECT_EQ(StepUntilIdle(psych), 90) << "5000 ms in all";
        EXPECT_EQ(psych->m_pActAnim, psychologist->m_pStand);
        EXPECT_EQ(psych->m_iPlayMode, 1);
    }
    EXPECT_EQ(Calls("OnTalk"), 2);

    CPerson* psych = Person(psychologist, 1000, 2000, 4);
    CPerson* person = Civil(1040, 2000);
    ASSERT_TRUE(psych->AddAction(0, kActPsychologistSpeak,
                                 ActionArgs().Handle(person->m_ppHandle).Int(990).Int(2000).Int(4).Int(5000)));
    Step(5);
    // One unit of movement is enough to break off. The hook count stays at 2, since the mission
    // hears only of a talk that ran its full time.
    person->m_fPosX += 1.0f;
    Step();
    EXPECT_EQ(psych->GetActionCount(), 0);
    EXPECT_EQ(Calls("OnTalk"), 2);
}

TEST_F(Creatures, TheMessageShowsOnlyWithinTheRadiusOnTheTickTheActionComesUp) {
    // At 41 from x = 1000 the unit is just outside the radius of 40. The y of -1 leaves that axis
    // unchecked, which is why y = 700 does not matter.
    CPerson* unit = Person(walker, 1041, 700, 4);
    ASSERT_TRUE(unit->AddAction(
        0, kActMessageOnArrival,
        ActionArgs().Int(-1).Int(1000).Int(-1).Int(40).Text("Legen Sie bitte sofort an!").Int(0).Int(1500)));
    Step();
    EXPECT_EQ(unit->GetActionCount(), 0);
    EXPECT_FALSE(help.m_pMessage.has_value());
    EXPECT_EQ(Calls("OnSpeak"), 0);

    unit->m_fPosX = 1040;
    // The wait keeps the message back in the queue, so the save catches it before it has run and
    // its text has to come back from the record.
    ASSERT_TRUE(unit->AddAction(0, kActWait, ActionArgs().Int(100)));
    ASSERT_TRUE(unit->AddAction(
        4, kActMessageOnArrival,
        ActionArgs().Int(-1).Int(1000).Int(-1).Int(40).Text("Legen Sie bitte sofort an!").Int(0).Int(1500)));
    Step();
    ASSERT_TRUE(Reload(unit));
    StepUntilIdle(unit);
    ASSERT_TRUE(help.m_pMessage.has_value());
    EXPECT_EQ(*help.m_pMessage, "Legen Sie bitte sofort an!");
    EXPECT_EQ(Calls("OnSpeak"), 1);
    EXPECT_EQ(hooks->lastText, "Legen Sie bitte sofort an!");
    EXPECT_EQ(hooks->lastX, 1000);
    // The hook gets the -1 as it was ordered and not the unit's own y.
    EXPECT_EQ(hooks->lastY, -1);
    EXPECT_EQ(hooks->lastValue, 1500);

    // A null text is an empty one.
    ASSERT_TRUE(unit->AddAction(0, kActMessageOnArrival,
                                ActionArgs().Int(-1).Int(-1).Int(-1).Int(-1).Text(nullptr).Int(1).Int(1000)));
    // With x, y and radius at -1 the message comes wherever the unit is.
    Step();
    EXPECT_EQ(Calls("OnSpeak"), 2);
    EXPECT_EQ(hooks->lastText, "");
}

TEST_F(Creatures, AMessageRecordWithATextLengthOutOfRangeFailsItsReader) {
    CPerson* unit = Person(walker, 1000, 700, 4);
    ASSERT_TRUE(unit->AddAction(0, kActMessageOnArrival,
                                ActionArgs().Int(-1).Int(1).Int(2).Int(3).Text("abc").Int(0).Int(1500)));
    Platform::MemorySink sink;
    {
        // The inner scope ends the writer before the sink's bytes are copied.
        Platform::BinaryWriter out(sink);
        ASSERT_TRUE(unit->SaveActions(out));
    }
    std::vector<uint8_t> bytes = sink.Data();
    // x, y, then the length: 4 bytes of text and 16 of the tail follow it.
    const size_t at = bytes.size() - 16 - 4 - 4;
    // The smallest valid length is 1, for the terminator alone, so 0 and -1 are too small, while 1
    // << 30 is far more than the record holds.
    for (int32_t length : {0, -1, 1 << 30}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> broken = bytes;
        std::memcpy(broken.data() + at, &length, 4);
        // The queue is emptied so that each broken record is loaded into a unit without actions.
        unit->ClearActions();
        Platform::MemorySource src(broken);
        Platform::BinaryReader in(src);
        // A reader may report the failure by its result or by the state of the stream; either one
        // counts.
        EXPECT_FALSE(unit->LoadActions(in) && in.Ok());
    }
}

TEST_F(Creatures, AChimpanzeeEatsABananaWithinFiftyAndAUnitTakesOne) {
    struct Case {
        float distance;
        bool eats;
    };
    float y = 500;
    // The reach of 50 is inclusive here too, and 51 is too far.
    for (Case c : {Case{50, true}, Case{51, false}}) {
        SCOPED_TRACE(c.distance);
        y += 300;
        CPerson* chimp = Person(walker, 1000, y, 4, kRoleAnimal);
        CObject* banana = MakeObject(bananaType, 1000 + c.distance, y);
        ASSERT_TRUE(chimp->AddAction(0, kActEat, ActionArgs().Handle(banana->m_ppHandle)));
        Step();
        // Saved between the two ticks: the running meal keeps its banana through the save, unlike
        // the fetching tested further down.
        if (c.eats) {
            ASSERT_TRUE(Reload(chimp));
        }
        Step();
        EXPECT_EQ(chimp->GetActionCount(), 0);
        // Eating does not delete the banana at once but queues its disappearance on it; -1 means
        // that the banana has no action.
        EXPECT_EQ(banana->GetLastActionNumber(), c.eats ? kActDisappear : -1);
    }

    CPerson* unit = Person(walker, 1000, 1500, 4);
    CObject* banana = MakeObject(bananaType, 1010, 1500);
    ASSERT_TRUE(unit->AddAction(0, kActGetBanana, ActionArgs().Handle(banana->m_ppHandle)));
    EXPECT_EQ(StepUntilIdle(unit), 2);
    EXPECT_TRUE(unit->m_bBanana);
    EXPECT_TRUE(IsHandleValid(banana->m_ppHandle, banana->m_iId)) << "the banana stays";
    // Without its target (after loading) the action cancels.
    unit->m_bBanana = 0;
    // The wait holds the order back, so it is saved before it starts.
    ASSERT_TRUE(unit->AddAction(0, kActWait, ActionArgs().Int(100)));
    ASSERT_TRUE(unit->AddAction(4, kActGetBanana, ActionArgs().Handle(banana->m_ppHandle)));
    ASSERT_TRUE(Reload(unit));
    StepUntilIdle(unit);
    EXPECT_FALSE(unit->m_bBanana);
}

TEST_F(Creatures, TheFactoryBuildsEveryCreatureNumberFromAnOrderAndForLoading) {
    CPerson* unit = Person(walker, 1000, 1000, 4);
    CObject* thing = MakeObject(bananaType, 1010, 1000);
    CBaseObject** t = thing->m_ppHandle;
    // The arguments follow the order in which each action expects them. The orders are only built
    // and never ticked, so a banana can stand in as the target for each of them.
    const std::pair<int32_t, ActionArgs> orders[] = {
        {kActAttack, ActionArgs().Handle(t)},
        {kActAlienAttack, ActionArgs().Handle(t).Int(1)},
        {kActFadeOut, ActionArgs().Int(20)},
        {kActSlayAlien, ActionArgs().Handle(t).Int(2000)},
        {kActPsychologistSpeak, ActionArgs().Handle(t).Int(1).Int(2).Int(3).Int(5000)},
        {kActMessageOnArrival, ActionArgs().Int(-1).Int(1).Int(2).Int(3).Text("x").Int(0).Int(1500)},
        {kActEat, ActionArgs().Handle(t)},
        {kActGetBanana, ActionArgs().Handle(t)},
    };
    for (const auto& [number, args] : orders) {
        // The caller owns what the factory returns, so a unique_ptr deletes it at the end of each
        // round.
        std::unique_ptr<CAction> made(CreateAction(number, unit->m_ppHandle, args));
        EXPECT_NE(made, nullptr) << number;
        // Loading starts from an action without arguments and fills it from the record, so each
        // number needs this second way of being built.
        std::unique_ptr<CAction> empty(CreateEmptyAction(number, unit->m_ppHandle));
        EXPECT_NE(empty, nullptr) << number;
    }
}

} // namespace
} // namespace kv2test
