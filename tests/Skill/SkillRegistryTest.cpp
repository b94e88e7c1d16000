/*
 * Checks the skill table from creation to teardown: which class fills a slot, which name, label,
 * cursor and symbol it carries, and whether lookups by slot, class and name agree. A test builds
 * the registry itself with CreateSkills, reads it through GetSkill, GetSkillOf and FindSkill, and
 * leaves the final DestroySkills to the fixture. The class of a slot and the allocation fault live
 * outside the created skills, so they have to be set before CreateSkills and taken back before the
 * next test. Expected texts are written out here, so a shifted row in the table shows up as a
 * failure.
 */
#include "Skill/SkillRegistry.h"
#include "Cursors/Cursors.h"
#include "Skill/MoveSkills.h"
#include "Skill/Skill.h"
#include "World/WorldServices.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <typeinfo>

namespace {

// Creates the registry for a test and destroys it afterwards, with allocation faults.
class Registry : public ::testing::Test {
protected:
    // Runs after a failed ASSERT as well, so neither the skills nor a fault hook leak into the
    // next test. Tests that already called DestroySkills get a second call here, which the
    // registry has to tolerate.
    void TearDown() override {
        DestroySkills();
        SetSkillAllocationFault(nullptr);
    }
};

// Indexed by slot, so the order is the data: a new slot needs its name at the same index. A
// missing entry at the end would be a null pointer and fail the name check. Skill_CallDog stands
// at 60 and 77, so a name is no unique key.
const char* const kNames[kSkillSlotCount] = {
    // clang-format off
    "Skill_Go", "Skill_GoWithHose", "Skill_EnterCar", "Skill_GetAxeFromCar", "Skill_GetExtFromCar", "Skill_GetChainsawFromCar", "Skill_GetShearsFromCar", "Skill_DragWeapon", "Skill_DropWeapon", "Skill_CrewGetOut", "Skill_DropEquipment", "Skill_Shoot", "Skill_ParamedicPickupInjured", "Skill_ParamedicDropInjured", "Skill_CutTree", "Skill_HealInjured", "Skill_LoadUp", "Skill_LoadUpBulldozer", "Skill_LoadUpBoat", "Skill_Unload", "Skill_UnloadBoat", "Skill_ReturnToBase", "Skill_EnterHouse", "Skill_EnterLockedHouse", "Skill_Extinguish", "Skill_PsychologistSpeak", "Skill_InstallPontoon", "Skill_BoatLanding", "Skill_HeliLanding", "Skill_HeliObserve", "Skill_GoInHouse", "Skill_CatchGangster", "Skill_CatchCivilian", "Skill_CheckPerson", "Skill_Unlink", "Skill_BreakHouseWithAxe", "Skill_CoolDown", "Skill_GetRoadblockFromCar", "Skill_RollOutRoadblock", "Skill_UnrollRoadblock", "Skill_PullAwayInjured", "Skill_PutDownInjured", "Skill_SniperTarget", "Skill_SniperRelease", "Skill_SniperShoot", "Skill_GetFlashGrenadeFromCar", "Skill_ThrowFlashGrenade", "Skill_SmallExtinguish", "Skill_ClearWay", "Skill_F303WaterOn", "Skill_F303WaterOff", "Skill_TutoExtinguish", "Skill_M01_OpenLandrover", "Skill_M01_LoadUpLandrover", "Skill_M01_SwitchSignal", "Skill_M02_HeliForceYacht", "Skill_MB2_SetOnFire", "Skill_SlayAlien", "Skill_M18_PsychologistSpeak", "Skill_M18_EnterTunnel", "Skill_CallDog", "Skill_SendDog", "Skill_F203Pickup", "Skill_F203Drop", "Skill_Evacuate", "Skill_M04_Switch", "Skill_M04_Redirect", "Skill_M04_OpenWreck", "Skill_M16_SwitchGasSupply", "Skill_PullAwayLog", "Skill_PutDownLog", "Skill_FeedF204", "Skill_DischargeF204", "Skill_Decontaminate", "Skill_M20_StartTransporter", "Skill_BlockCivils", "Skill_UnblockCivils", "Skill_CallDog", "Skill_F106Install", "Skill_F106Deinstall", "Skill_F106GoUp", "Skill_F106GoDown", "Skill_M25_OpenWreck", "Skill_F120Light", "Skill_F120LightOff", "Skill_F112Drag", "Skill_PickupDrowning", "Skill_PlugHose", "Skill_GetHoseFromCar", "Skill_M23_UseRadioSet", "Skill_M21_LoadUpCage", "Skill_M21_CloseCage", "Skill_M21_OpenCage", "Skill_M21_UnloadCage", "Skill_GetBanana", "Skill_M21_LooseLogs", "Skill_M21_PutBananaIntoCage", "Skill_M12_ClosePipe", "Skill_M12_MasterSwitch", "Skill_StopCars", "Skill_UseDoor", "Skill_M15_LoadUpSand", "Skill_M15_DropSand", "Skill_M15_LoadUpBarrel", "Skill_M07_GoOnBridge", "Skill_M10_SwitchGas", "Skill_M13_EnterHouse", "Skill_M13_GoInHouse", "Skill_M13_EnterParliament", "Skill_DeinstallPontoon", "Skill_UseBridge", "Skill_M05_Switch", "Skill_M14_OpenBus", "Skill_M14_OpenWagon", "Skill_M14_OpenBus2", "Skill_M14_FreeKurshid", "Skill_M14_OpenGate", "Skill_M14_UseCrane", "Skill_GetRopeFromCar", "Skill_M22_Disarm", "Skill_M22_Switch", "Skill_M22_SwitchTorpedo", "Skill_M17_EnterHole", "Skill_M17_OpenCell", "Skill_M17_OpenGate", "Skill_M17_CloseGate", "Skill_M07_OpenWreck", "Skill_M20_FixTransporter", "Skill_M20_StopTransporter", "Skill_M20_EnterParliament", "Skill_M04_LoadUp", "Skill_M23_SwitchSignal", "Skill_M23_UseCrane", "Skill_F304_LightOff", "Skill_F304_Light", "Skill_M09_UnloadPoller", "Skill_M09_KnotRope", "Skill_M09_OpenGondel", "Skill_Redirect", "Skill_M11_OpenWindow", "Skill_M11_PullWagon", "Skill_M11_BreakWagon", "Skill_M11_EnterHole", "Skill_M11_PowerSwitch", "Skill_M11_WaterSwitch", "Skill_M09_LoosenRope", "Skill_M11_Doggy", "Skill_M03_UseRope", "Skill_M03_GetOne"
    // clang-format on
};

// Each slot is made by the class its row names, not by the placeholder; the skills of
// missions 11 and 14 come with their missions.
TEST_F(Registry, EverySlotIsMadeByItsOwnClass) {
    ASSERT_TRUE(CreateSkills());
    for (int32_t slot = 0; slot < kSkillSlotCount; ++slot) {
        const std::string className = GetSkillSlot(slot)->className;
        if (className.starts_with("CSkill_M11_") || className.starts_with("CSkill_M14_"))
            continue;
        // GetSkill may return null for a slot, and typeid on a dereferenced null pointer throws,
        // hence the ASSERT before the type is read.
        const CSkill* skill = GetSkill(slot);
        ASSERT_NE(skill, nullptr) << slot;
        // typeid on the dereferenced base pointer gives the class of the object itself. With GCC
        // and Clang a global class is named by its length and identifier, so CSkill_Go reads
        // 9CSkill_Go. Matching the length too rejects a longer class name that merely ends the
        // same way. A class inside a namespace would end in E and not match.
        const std::string made = typeid(*skill).name();
        EXPECT_TRUE(made.ends_with(std::to_string(className.size()) + className))
            << slot << " " << className << " is " << made;
    }
}

TEST_F(Registry, EverySlotHoldsItsSkillWithTheSlotsName) {
    ASSERT_TRUE(CreateSkills());
    // Collects addresses, because names repeat: a slot sharing another slot's object would make
    // the set smaller than the number of slots.
    std::set<const CSkill*> objects;
    for (int32_t slot = 0; slot < kSkillSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        const CSkill* skill = GetSkill(slot);
        ASSERT_NE(skill, nullptr);
        EXPECT_STREQ(skill->GetName(), kNames[slot]);
        EXPECT_STRNE(skill->GetLabel(), "");
        ASSERT_NE(skill->m_pCursor, nullptr);
        objects.insert(skill);
    }
    // The literal count makes a change of kSkillSlotCount fail here until this test is adjusted as
    // well.
    EXPECT_EQ(objects.size(), 149u) << "one object per slot";
    // The valid slots run from 0 to 148. One below and one past that range must give null instead
    // of reading outside the table.
    EXPECT_EQ(GetSkill(-1), nullptr);
    EXPECT_EQ(GetSkill(149), nullptr);
}

// Samples rows across the table, among them slots that share a label or cursor, such as 0, 1, 30
// and 104. The texts are compared byte for byte, so umlauts need the same encoding here and in the
// skill table.
TEST_F(Registry, SlotsCarryTheirLabelsCursorsAndSymbols) {
    ASSERT_TRUE(CreateSkills());
    struct Row {
        int32_t slot;
        const char* label;
        const char* cursor;
        const char* symbol; // null: none
    } rows[] = {
        {0, "Gehen", "data/cursors/go.tga", "go"},
        {1, "Gehen", "data/cursors/go.tga", "go"},
        {2, "Einsteigen", "data/cursors/use.tga", "entercar"},
        {9, "Aussteigen", "data/cursors/use.tga", "crewout"},
        {11, "Schießen", "data/cursors/shoot.tga", "shoot"},
        {21, "Zurück zur Basis", "data/cursors/use.tga", "returntobase"},
        {22, "Haus betreten", "data/cursors/use.tga", "enterhouse"},
        {23, "Verschlossenes Haus betreten", "data/cursors/use.tga", "enterhouse"},
        {28, "Landen", "data/cursors/use.tga", "heli"},
        {29, "Objekt verfolgen", "data/cursors/use.tga", "watch"},
        {30, "Gehen", "data/cursors/go.tga", "go"},
        {48, "Weg freiräumen", "data/cursors/go.tga", "bulldoze"},
        {56, "Anzünden", "data/cursors/use.tga", nullptr},
        {60, "Hund zurückrufen", "data/cursors/use.tga", "calldog"},
        {77, "Zivilisten wegschicken", "data/cursors/use.tga", "displacecivils"},
        {99, "Verkehr stoppen", "data/cursors/default.tga", "stopcars"},
        {104, "Gehen", "data/cursors/go.tga", "go"},
        {148, "Person abholen", "data/cursors/use.tga", "empty"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        const CSkill* skill = GetSkill(row.slot);
        ASSERT_NE(skill, nullptr);
        EXPECT_STREQ(skill->GetLabel(), row.label);
        EXPECT_STREQ(skill->m_pCursor, row.cursor);
        if (row.symbol) {
            ASSERT_NE(skill->m_pSymbol, nullptr);
            EXPECT_STREQ(skill->m_pSymbol->pszName, row.symbol);
            // Compares addresses, not just the name: the skill must point into g_aSymbols itself.
            // The upper bound is one past the last row, hence the strict comparison.
            EXPECT_GE(skill->m_pSymbol, &g_aSymbols[0]);
            EXPECT_LT(skill->m_pSymbol, &g_aSymbols[kSymbolCount]) << "a row of the symbol table";
        } else {
            EXPECT_EQ(skill->m_pSymbol, nullptr);
        }
    }
}

TEST_F(Registry, TheTwoCallDogSlotsShareANameButAreTwoObjects) {
    ASSERT_TRUE(CreateSkills());
    EXPECT_STREQ(GetSkill(60)->GetName(), "Skill_CallDog");
    EXPECT_STREQ(GetSkill(77)->GetName(), "Skill_CallDog");
    EXPECT_NE(GetSkill(60), GetSkill(77));
    // Units name their skills by class.
    EXPECT_EQ(FindSkill("CSkill_CallDog"), GetSkill(60));
    // Slots 60 and 77 can be told apart by class name, since both skills answer to Skill_CallDog.
    // FindSkill takes either spelling, so CSkill_Go and Skill_Go both lead to slot 0.
    EXPECT_EQ(FindSkill("CSkill_CallDog2"), GetSkill(77));
    EXPECT_EQ(FindSkill("CSkill_Go"), GetSkill(0));
    EXPECT_EQ(FindSkill("Skill_Go"), GetSkill(0));
    // An unknown name and a null name are ordinary misses that give null.
    EXPECT_EQ(FindSkill("CSkill_Nothing"), nullptr);
    EXPECT_EQ(FindSkill(nullptr), nullptr);
    // Creating the registry also installs the lookup the world uses. The ASSERT keeps the next
    // line from calling an empty hook.
    ASSERT_TRUE(g_WorldServices.findSkill);
    EXPECT_EQ(g_WorldServices.findSkill("CSkill_EnterCar"), GetSkill(2)) << "the world looks skills up here";
}

TEST_F(Registry, ASlotOfALaterClassRefusesEverything) {
    ASSERT_TRUE(CreateSkills());
    CSkill* placeholder = GetSkill(24); // Skill_Extinguish
    ASSERT_NE(placeholder, nullptr);
    EXPECT_STREQ(placeholder->GetLabel(), "Löschen");
    // Null stands for both the target and the unit. Apply has to refuse by itself and return
    // false, without counting on the caller to have asked CanApply first.
    EXPECT_FALSE(placeholder->CanApply(nullptr, nullptr));
    EXPECT_FALSE(placeholder->Apply(nullptr, nullptr));
}

// A class that enters itself into a slot, as a new skill file does.
class CSkill_TestExtinguish : public CSkill {
public:
    using CSkill::CSkill;
    // Accepts even null handles, so a true answer from slot 24 shows that this class was built
    // there.
    bool CanApply(CBaseObject**, CBaseObject**) const override { return true; }
    bool Apply(CBaseObject**, CBaseObject**) const override { return true; }
};

TEST_F(Registry, BuiltClassesEnterThemselvesIntoTheirSlotsAndANewOneTakesItsSlotsTexts) {
    ASSERT_TRUE(CreateSkills());
    EXPECT_EQ(SkillSlotOf<CSkill_Go>(), 0);
    EXPECT_EQ(SkillSlotOf<CSkill_CrewGetOut>(), 9);
    EXPECT_EQ(SkillSlotOf<CSkill_ClearWay>(), 48);
    EXPECT_EQ(GetSkillOf<CSkill_HeliObserve>(), GetSkill(29));
    EXPECT_NE(dynamic_cast<CSkill_EnterLockedHouse*>(GetSkill(23)), nullptr);
    // A class that no slot is made by has slot -1, and GetSkillOf turns that into null instead of
    // indexing the table.
    EXPECT_EQ(SkillSlotOf<CSkill_TestExtinguish>(), -1);
    EXPECT_EQ(GetSkillOf<CSkill_TestExtinguish>(), nullptr);
    // Skills are made when the registry is created, so the old set has to go before another class
    // for slot 24 can take effect.
    DestroySkills();

    // The maker receives the texts of the slot's row and passes them on, which is why the new
    // class carries the name and label of slot 24 without knowing them. The object it returns goes
    // to the registry.
    SetSkillClass(24, [](const char* name, const char* label, const char* cursor, const SSymbol* symbol) -> CSkill* {
        return new CSkill_TestExtinguish(name, label, cursor, symbol);
    });
    ASSERT_TRUE(CreateSkills());
    CSkill* skill = GetSkill(24);
    // Taken back before the ASSERT below, which could leave the test early and keep the class for
    // later tests. The skill already built stays valid until DestroySkills.
    SetSkillClass(24, nullptr);
    ASSERT_NE(dynamic_cast<CSkill_TestExtinguish*>(skill), nullptr);
    EXPECT_STREQ(skill->GetName(), "Skill_Extinguish");
    EXPECT_STREQ(skill->GetLabel(), "Löschen");
    EXPECT_TRUE(skill->CanApply(nullptr, nullptr));
    DestroySkills();
    ASSERT_TRUE(CreateSkills());
    EXPECT_FALSE(GetSkill(24)->CanApply(nullptr, nullptr)) << "the placeholder is back";
}

TEST_F(Registry, AFailedAllocationLeavesOneSlotEmptyAndCreationSucceeds) {
    // The hook is asked with the slot number, and true makes that slot's allocation fail. It must
    // be in place before CreateSkills.
    SetSkillAllocationFault([](int32_t slot) { return slot == 2; });
    EXPECT_TRUE(CreateSkills());
    EXPECT_EQ(GetSkill(2), nullptr);
    // The search by class name has to pass over the empty slot and end in null.
    EXPECT_EQ(FindSkill("CSkill_EnterCar"), nullptr) << "a unit gets one skill fewer";
    // The neighbours and the last slot show that creation carried on after the failure in slot 2.
    for (int32_t slot : {0, 1, 3, 148})
        EXPECT_NE(GetSkill(slot), nullptr) << slot;
}

TEST_F(Registry, DestroyingPartlyFilledSlotsEmptiesThemAll) {
    // Slots 0, 3, 6 up to 147 fail, which leaves 50 empty and 99 filled. Destruction thus meets a
    // gap at the very first slot and after each pair of skills.
    SetSkillAllocationFault([](int32_t slot) { return slot % 3 == 0; });
    ASSERT_TRUE(CreateSkills());
    DestroySkills();
    for (int32_t slot = 0; slot < kSkillSlotCount; ++slot)
        EXPECT_EQ(GetSkill(slot), nullptr) << slot;
    // The world's lookup must be withdrawn together with the skills, or it would search a registry
    // that is gone.
    EXPECT_FALSE(g_WorldServices.findSkill);
    DestroySkills(); // twice is harmless
}

} // namespace
