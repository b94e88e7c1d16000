/*
 * Drives test units through animation and direction changes, turning, collision queries, skill
 * sounds, line of sight and saving. The animation tests set fields directly and call one method at
 * a time, so later checks build on the state left by earlier calls. The collision and sight tests
 * place several units in a shared world and compare the returned handles. Directions run from 0 to
 * 15 throughout, and a null graphic in an animation means that direction is missing.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>

#include "Base/BankSprite.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Sound/SoundManager.h"
#include "World/MovedObjectType.h"
#include "World/WorldFixture.h"
#include "support/TestSupport.h"

using kv2test::ServicesScope;
using kv2test::TestUnit;
using kv2test::WorldScope;

namespace {
// Graphics of three empty frames each.
CBankSprite* Graphic(int d) {
    // The graphics are built on first use and stay owned here, so animations made from them hold
    // borrowed pointers and must not go to FreeAnimation. The index must lie within 0 to 15.
    static std::unique_ptr<CBankSprite> graphics[16];
    if (!graphics[d])
        graphics[d] = std::make_unique<CBankSprite>(3);
    return graphics[d].get();
}

CAnimation AnimationWith(std::initializer_list<int> directions) {
    CAnimation a{};
    for (int d : directions)
        a[static_cast<size_t>(d)] = Graphic(d);
    return a;
}

CAnimation AllDirections() {
    CAnimation a{};
    for (int d = 0; d < 16; ++d)
        a[static_cast<size_t>(d)] = Graphic(d);
    return a;
}
} // namespace

TEST(MovedObject, SetAnimationKeepsTheDrawOriginAndFallsBack) {
    CMovedObjectType type("Unit");
    type.m_iHotX = 10;
    type.m_iHotY = 20;
    CAnimation all = AllDirections(), up = AnimationWith({7, 12}), down = AnimationWith({2}), none{};
    TestUnit u(kKindPerson, 5, 5);
    u.m_pType = &type;
    u.m_fDrawX = 100;
    u.m_fDrawY = 200;
    u.m_cActDir = 5;
    u.SetAnimation(&all);
    EXPECT_EQ(u.m_pActAnim, &all);
    // The draw origin stays put and the position follows from it plus the hot spot: 100 + 10 and
    // 200 + 20.
    EXPECT_EQ(u.m_fPosX, 110.0f);
    EXPECT_EQ(u.m_fPosY, 220.0f);
    EXPECT_EQ(u.m_fDrawX, 100.0f);
    u.m_iFrame = 3;
    u.SetAnimation(&all); // current: the frame stays
    EXPECT_EQ(u.m_iFrame, 3);
    u.SetAnimation(&up); // direction 5 missing: the next upward, 7
    EXPECT_EQ(u.m_cActDir, 7);
    EXPECT_EQ(u.m_iFrame, 0);
    u.m_cActDir = 13;
    u.SetAnimation(&down); // nothing upward: the nearest downward
    EXPECT_EQ(u.m_cActDir, 2);
    u.SetAnimation(nullptr);
    // Neither a null animation nor one without any graphic replaces the current one. The same
    // holds below for a current direction of 16, which is out of range even though the new
    // animation is complete.
    u.SetAnimation(&none);
    EXPECT_EQ(u.m_pActAnim, &down);
    u.m_cActDir = 16;
    u.SetAnimation(&all);
    EXPECT_EQ(u.m_pActAnim, &down);

    // SetDirection keeps the direction without a graphic and resets a frame past the end.
    u.m_cActDir = 2;
    // The current animation has a graphic for direction 2 only, so 9 is refused.
    u.SetDirection(9);
    EXPECT_EQ(u.m_cActDir, 2);
    u.m_pActAnim = &all;
    u.m_iFrame = 4;
    u.SetDirection(20); // counts as 0
    EXPECT_EQ(u.m_cActDir, 0);
    EXPECT_EQ(u.m_iFrame, 0);
    u.m_iFrame = 2; // below the frame count of 3: kept
    u.SetDirection(5);
    EXPECT_EQ(u.m_iFrame, 2);
    u.SetAimDirection(-1);
    EXPECT_EQ(u.m_cActDir, 15);

    // Stay and go switch only when set and not current.
    type.m_pStand = &all;
    type.m_pGo = &up;
    u.SetStayAnimation();
    EXPECT_EQ(u.m_pActAnim, &all);
    u.SetGoAnimation();
    EXPECT_EQ(u.m_pActAnim, &up);
}

TEST(MovedObject, FreeAnimationDeletesItsGraphics) {
    CAnimation a{};
    // These graphics come from new because FreeAnimation deletes them and clears their slots,
    // unlike the shared ones from Graphic.
    a[3] = new CBankSprite(2);
    a[9] = new CBankSprite(1);
    EXPECT_EQ(GetGraphicFrameCount(a[3]), 2);
    a[3]->m_pFrames[1].iXOffset = -4;
    int32_t x = 0, y = 0;
    EXPECT_TRUE(GetGraphicFrameOffset(a[3], 1, &x, &y));
    EXPECT_EQ(x, -4);
    EXPECT_FALSE(GetGraphicFrameOffset(a[3], 2, &x, &y));
    FreeAnimation(a);
    for (CBankSprite* g : a)
        EXPECT_EQ(g, nullptr);
}

TEST(MovedObject, TurnTowardsOneStepTheShorterWay) {
    InitDirectionTable();
    CAnimation all = AllDirections();
    TestUnit u(kKindCar, 5, 5);
    u.m_pActAnim = &all;
    for (int from = 0; from < 16; ++from) {
        for (int to = 0; to < 16; ++to) {
            // This turns a table angle into the heading that TurnTowards expects, a quarter turn
            // minus the angle, with a full turn added first and taken off again if the result
            // reaches it. The table must have been initialised before it is read.
            float heading = 6.2831855f + 1.5707964f - g_DirectionTable[to].fAngle;
            if (heading >= 6.2831855f)
                heading -= 6.2831855f;
            u.m_cActDir = static_cast<int8_t>(from);
            // The return value is the direction before the step, while the field already holds the
            // new one.
            EXPECT_EQ(u.TurnTowards(heading), from);
            int diff = ((to - from) % 16 + 16) % 16;
            // Adding 15 modulo 16 steps down by one. From 14 to 1 the difference is 3, so the unit
            // turns up to 15; from 1 to 14 it is 13, so it turns down to 0.
            int want = diff == 0 ? from : (diff < 9 ? (from + 1) % 16 : (from + 15) % 16);
            EXPECT_EQ(u.m_cActDir, want) << from << " -> " << to;
        }
    }
    u.m_cActDir = 0;
    u.TurnTowards(1.5707964f - 3.1415927f + 6.2831855f); // towards 8: a difference of 8 turns up
    EXPECT_EQ(u.m_cActDir, 1);
}

TEST(MovedObject, CollisionAtAndPositionFacing) {
    WorldScope w;
    CAnimation all = AllDirections();
    TestUnit* u = w.Add(kKindPerson, 100, 100, 5, 5);
    TestUnit* wall = w.Add(kKindObject, 200, 100, 10, 10);
    u->m_pActAnim = &all;
    u->m_cActDir = 3;
    u->m_iLayer = 0;
    const float minX = u->m_Footprint.m_fMinX;
    const int32_t left = u->m_Footprint.m_iLeft;
    // The query tries another place, direction or layer and reports the handle of what it would
    // hit. Position, draw origin, direction, layer and footprint must all read as before
    // afterwards, which the checks below compare one by one.
    EXPECT_EQ(u->GetCollisionAt(195, 100, 9, -1), wall->m_ppHandle);
    EXPECT_EQ(u->GetCollisionAt(195, 100, -1, 2), nullptr); // another layer
    EXPECT_EQ(u->GetCollisionAt(150, 100, -1, -1), nullptr);
    EXPECT_EQ(u->m_fPosX, 100.0f);
    EXPECT_EQ(u->m_fDrawX, 100.0f);
    EXPECT_EQ(u->m_cActDir, 3);
    EXPECT_EQ(u->m_iLayer, 0);
    EXPECT_EQ(u->m_Footprint.m_fMinX, minX);
    EXPECT_EQ(u->m_Footprint.m_iLeft, left);

    // A blocked move returns the obstacle and leaves the direction at 3; the free one below takes
    // over both the position and direction 6.
    EXPECT_EQ(u->SetPositionFacing(192, 100, true, 6), wall->m_ppHandle);
    EXPECT_EQ(u->m_cActDir, 3);
    EXPECT_EQ(u->SetPositionFacing(150, 100, true, 6), nullptr);
    EXPECT_EQ(u->m_cActDir, 6);
    EXPECT_EQ(u->m_fPosX, 150.0f);
}

TEST(MovedObject, SkillsAndTheirSounds) {
    // A sound manager without a device names each sound it was asked for on the console.
    CSoundManager sounds;
    g_pSoundManager = &sounds;
    kv2test::ConsoleCapture console;
    auto played = [&]() {
        std::vector<std::string> files;
        for (const std::string& line : console.lines)
            if (line.rfind("CSoundManager: Could not load ", 0) == 0)
                files.push_back(line.substr(30));
        return files;
    };
    CMovedObjectType type("Firefighter");
    type.m_cVoice = 2;
    TestUnit u(kKindPerson, 1, 1);
    u.m_pType = &type;
    u.m_iScreenId = 3;
    u.ClearSkills();
    int skills[33];
    // The array only supplies 33 distinct addresses, one more than a unit can hold. No CSkill lies
    // behind them, so the methods called here must compare the pointers without reading through
    // them.
    auto skill = [&](int i) { return reinterpret_cast<CSkill*>(&skills[i]); };
    u.AddSkill(nullptr, {1, 2});
    EXPECT_EQ(u.m_iSkillCount, 0);
    u.AddSkill(skill(0), {11, -1, 12});
    // Three entries give a count of 2, and the -1 keeps its slot. A draw modulo the count can
    // therefore land on it, as happens below.
    EXPECT_EQ(u.m_aiSoundCount[0], 2);
    EXPECT_EQ(u.m_aiSounds[0][1], -1);
    u.AddSkill(skill(1), {});
    u.AddSkill(skill(2), {20, 21, 22, 23, 24, 25, 26, 27, 28});
    // Nine sounds are passed but the count ends at 8, which is also the divisor for the random
    // draw.
    EXPECT_EQ(u.m_aiSoundCount[2], 8);
    EXPECT_EQ(u.GetSkill(2), skill(2));
    EXPECT_EQ(u.GetSkill(3), nullptr);
    EXPECT_TRUE(u.HasSkill(skill(1)));

    // rand() after srand(1) gives 41, 18467, 6334.
    Platform::SRand(1);
    u.PlaySkillSound(2); // 41 % 8 = 1
    u.PlaySkillSound(0); // 18467 % 2 = 1: the stored -1 plays nothing
    u.PlaySkillSound(1); // no sounds: nothing, no random number drawn
    u.PlaySkillSound(2); // 6334 % 8 = 6
    // Only slots 0 to 2 are filled, so this call must add nothing to the played list.
    u.PlaySkillSound(5);
    // Sounds 21 and 26 in the voice variant of the type.
    EXPECT_EQ(played(), std::vector<std::string>({"audio/voice/2/jawohl!_2.wav", "audio/voice/2/in arbeit!.wav"}));
    // The manager is a local object, so the global pointer is cleared before it can dangle.
    g_pSoundManager = nullptr;

    // Three skills are present already, and 29 more bring the unit to the limit of 32. The next
    // one is refused with a single console line naming the unit.
    for (int i = 3; i < 32; ++i)
        u.AddSkill(skill(i), {1});
    ASSERT_EQ(u.m_iSkillCount, 32);
    console.lines.clear();
    u.SetName("Feuerwehrmann");
    u.AddSkill(skill(32), {1});
    EXPECT_EQ(u.m_iSkillCount, 32);
    EXPECT_FALSE(u.HasSkill(skill(32)));
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0], "!!! TOO MANY SKILLS FOR Feuerwehrmann (32) !!!");
}

TEST(MovedObject, LineOfSightThroughBlockersBySightValue) {
    WorldScope w;
    CMovedObjectType sniperType("SNIPER");
    CMovedObjectType personType("Policeman");
    TestUnit* viewer = w.Add(kKindPerson, 100, 100, 2, 2);
    TestUnit* target = w.Add(kKindPerson, 100, 250, 5, 5);
    TestUnit* blocker = w.Add(kKindObject, 100, 180, 20, 5);
    struct Case {
        int32_t sight;
        bool sniper;
        bool seesTarget;
    };
    // All three units share x 100, with the blocker at y 180 between viewer and target. Value 0
    // lets everyone see through, 1 stops all but the sniper, and 2 stops the sniper too. Apart
    // from the blocker's value, only the name of the viewer's type differs between cases.
    const Case cases[] = {{0, false, true}, {1, false, false}, {1, true, true}, {2, false, false}, {2, true, false}};
    for (const Case& c : cases) {
        blocker->sightBlock = c.sight;
        viewer->m_pType = c.sniper ? &sniperType : &personType;
        CBaseObject** seen = viewer->CheckLineOfSight(target->m_ppHandle);
        EXPECT_EQ(seen, c.seesTarget ? target->m_ppHandle : blocker->m_ppHandle) << c.sight << " " << c.sniper;
    }
    // An injured person is looked through; a target beyond the view sees nothing.
    blocker->m_iKind = kKindPerson;
    blocker->injured = true;
    // The last case left value 2 in place, which stops even a sniper, so the target is reached
    // here only because the blocker is now an injured person.
    EXPECT_EQ(viewer->CheckLineOfSight(target->m_ppHandle), target->m_ppHandle);
    target->SetPosition(100, 500, false, 0);
    EXPECT_EQ(viewer->CheckLineOfSight(target->m_ppHandle), nullptr);
    // The nearest of several on a ray comes first.
    TestUnit* nearer = w.Add(kKindObject, 100, 150, 20, 5);
    blocker->injured = false;
    // The new object stands 50 away and the older blocker 80, so distance decides and not the
    // order of adding. The target is still beyond the view, yet an obstacle within it is reported.
    EXPECT_EQ(viewer->CheckLineOfSight(target->m_ppHandle), nearer->m_ppHandle);
}

TEST(MovedObject, SaveAppendRoundTrips) {
    TestUnit u(kKindPerson, 1, 1);
    u.m_bSelected = 1;
    u.m_iSelectCandidate = 2;
    u.m_fCurSpeed = 1.5f;
    u.m_iSpeedFactor = 80;
    u.m_iFrame = 4;
    u.m_cActDir = 11;
    u.m_bGone = 1;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    ASSERT_TRUE(u.SaveState(out));
    std::vector<uint8_t> bytes = sink.Data();
    TestUnit copy(kKindPerson, 1, 1);
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(copy.LoadState(in));
    EXPECT_EQ(copy.m_bSelected, 1);
    EXPECT_EQ(copy.m_iSelectCandidate, 2);
    EXPECT_EQ(copy.m_fCurSpeed, 1.5f);
    EXPECT_EQ(copy.m_iSpeedFactor, 80);
    EXPECT_EQ(copy.m_iFrame, 4);
    EXPECT_EQ(copy.m_cActDir, 11);
    EXPECT_EQ(copy.m_bGone, 1);
    // A direction outside 0 to 15 fails the record.
    bytes[bytes.size() - 7] = 16;
    Platform::BinaryReader bad = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    EXPECT_FALSE(copy.LoadState(bad));
}
