// A scripted run on the sample level: every police, armed-unit, medical and rescue skill
// is given once to units made from the sample's written types, and the orders each
// queues are checked as recorded.
#include "Skill/MedicalSkills.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SampleSkillRun.h"
#include "Skill/WeaponSkills.h"

#include <algorithm>

namespace kv2test {
namespace {

// Loads the sample level, builds units from written types and gives them skills one after another,
// comparing the order numbers left in a unit's queue with a list. The world is not updated between
// the skills, so units stay where they were placed and queued orders are checked as numbers rather
// than by their results. Where a later skill needs the outcome of an earlier one, such as a
// carried casualty or a taken aim, the test sets that state by hand first. Give reads back the
// whole queue, so leftovers of an earlier skill would show up in the comparison.
constexpr int32_t kTurnToObject = 2, kWait = 4, kDragWeapon = 6, kDropWeapon = 7, kShoot = 17, kParamedicPickup = 19,
                  kHeal = 27, kStandUp = 28, kParamedicDrop = 29, kPsychologistSpeak = 31, kHeliTakeOff = 36,
                  kLeadAway = 40, kStopTarget = 43, kGoToSide = 44, kCheckPerson = 48, kGetRoadblock = 52,
                  kRollOut = 53, kUnroll = 55, kPullAway = 57, kPutDown = 58, kSniperTarget = 59, kGetFlashGrenade = 60,
                  kThrowFlashGrenade = 62, kSlayAlien = 68, kDogJoinTrainer = 69, kF203Pickup = 71, kF203Drop = 72,
                  kEvacuate = 74, kFeedF204 = 80, kDischargeF204 = 81, kDecontaminate = 82, kBlockCivils = 84,
                  kDisplaceCivils = 85, kPickupDrowning = 95, kStopCars = 120, kRedirect = 135;
// The shared approach to a target that can move: go, stop it, step to its side. Skills that close
// in this way differ in the orders added after these three.
const Queued kCloseIn{kGo, kStopTarget, kGoToSide};

// Takes the queue by value, so the shared constant passed in stays unchanged. Then(kCloseIn,
// {kLeadAway}) gives 143, 43, 44, 40.
Queued Then(Queued q, std::initializer_list<int32_t> more) {
    q.insert(q.end(), more);
    return q;
}

class SamplePoliceMedicalRun : public SampleSkillRun {
protected:
    // A person of a sample type, or of a sample figure of that name written for the run.
    CPerson* Unit(const std::string& type, float x, float y, int32_t role = kRolePlayer, int8_t dir = 0) {
        // A type file is written only if the name is neither among the sample's persons nor
        // already found by the type registry, so asking twice for one name does not write it
        // twice. This has to happen before LoadPersonType below reads the type. The last argument
        // is true for names that begin with "Dog" and for exactly "RescueDog"; "RescueDogTrainer"
        // has "Dog" at position 3 or later, not 0, so it counts as a person.
        const std::vector<std::string> sample = kv2w::GetSampleTypeNames().persons;
        if (std::find(sample.begin(), sample.end(), type) == sample.end() && !types.FindPersonType(type, true))
            EXPECT_TRUE(kv2w::WritePersonType(
                Game(), kv2w::SamplePerson(type, 0xF888, {}, -1, type.find("Dog") == 0 || type == "RescueDog")));
        CBaseObject** h = world->CreatePerson(types.LoadPersonType(type, kOnDemand), role, x, y, dir);
        EXPECT_NE(h, nullptr) << type;
        return h ? static_cast<CPerson*>(*h) : nullptr;
    }
    // Injury is set directly on the person after creation, so the medical skills find a casualty
    // without any accident being played out.
    CPerson* Casualty(float x, float y, int8_t dir = 2) {
        CPerson* p = Unit("Civil - Man1", x, y, kRoleCivilian, dir);
        p->m_bInjured = 1;
        p->m_iMedicalState = 2;
        return p;
    }
    // Links both sides: the carrier holds the person's handle and id, and the person is attached
    // to the carrier. Setting one side alone would leave the two disagreeing about who is carried.
    static void Carry(CPerson* carrier, CPerson* person) {
        SetHandle(person->m_ppHandle, carrier->m_hCarried, carrier->m_iCarriedId);
        person->AttachTo(carrier->m_ppHandle, true);
    }
    // A sample vehicle with the side doors of the given sets (3 of side kind 0, 4 of kind 1).
    CCar* SideDoorVehicle(const std::string& name, float x, float y, bool set3, bool set4) {
        // The doors are added to the type file in memory, before Write and Make turn it into a
        // vehicle. Sets are counted from 1 and exits from 0, so set 3 is exits[2] and set 4 is
        // exits[3]. Both copy the first exit, and set 4 then gets mode 1 for the other side kind.
        kv2w::CarTypeFile file = CarTest::Vehicle(name);
        if (set3)
            file.exits[2] = file.exits[0];
        if (set4) {
            file.exits[3] = file.exits[0];
            file.exits[3].mode = 1;
        }
        CCar* car = Make(Write(file), 2, x, y, 0);
        EXPECT_NE(car, nullptr) << name;
        return car;
    }
    // Empties the queue first, so that the result holds just what this skill adds. It is used
    // where the unit still has an order from the skill before.
    template <class T> Queued GiveCleared(CBaseObject* target, CBaseObject* unit) {
        unit->ClearActions();
        return Give<T>(target, unit);
    }
};

TEST_F(SamplePoliceMedicalRun, EachPoliceArmedAndMedicalSkillQueuesItsOrders) {
    if (IsSkipped())
        return;
    SkillScope skills([this] { return point; });
    orders.Real(kActBelongToRoadblock); // the skill reads the segments' own links
    orders.Real(kActSniperTarget);      // and the sniper's aim
    ASSERT_TRUE(kv2w::WriteSampleLevel(nullptr));
    ASSERT_TRUE(world->LoadLevel("level/sample.klf", -1));
    auto* home = AsHouse(Named(world->Houses(), "Wohnhaus Nord"));
    ASSERT_NE(home, nullptr);

    // Arrest, check and lead.
    CPerson* cop = Unit("Policeman", 1200, 700);
    CPerson* hostile = Unit("Mafioso", 1300, 700, kRoleHostile);
    CPerson* civilian = Unit("Civil - Man1", 1200, 800, kRoleCivilian);
    ASSERT_TRUE(cop && hostile && civilian);
    // The same policeman takes three skills in a row without clearing. Each expected queue has
    // four orders, not eight or twelve, so each new skill must replace the queue of the last.
    EXPECT_EQ(Give<CSkill_CatchGangster>(hostile, cop), Then(kCloseIn, {kLeadAway}));
    EXPECT_EQ(Give<CSkill_CatchCivilian>(civilian, cop), Then(kCloseIn, {kLeadAway}));
    EXPECT_EQ(Give<CSkill_CheckPerson>(civilian, cop), Then(kCloseIn, {kCheckPerson}));
    cop->ClearActions();
    // Leading away was only queued, so the bond is made by hand, with handle and id on both the
    // leader and the led. Unlink acts at once: it queues nothing, and the check is that GetLed
    // turns null.
    SetHandle(civilian->m_ppHandle, cop->m_hLed, cop->m_iLedId);
    SetHandle(cop->m_ppHandle, civilian->m_hLeader, civilian->m_iLeaderId);
    EXPECT_EQ(Give<CSkill_Unlink>(civilian, cop), Queued{});
    EXPECT_EQ(cop->GetLed(), nullptr) << "let go";

    // Crowd and traffic control on the policeman himself.
    EXPECT_EQ(GiveCleared<CSkill_BlockCivils>(cop, cop), Queued{kBlockCivils});
    EXPECT_EQ(Give<CSkill_UnblockCivils>(cop, cop), Queued{});
    // No clearing is needed here, because the skill before is expected to leave the queue empty.
    // The order queued now does remain, hence the cleared calls that follow.
    EXPECT_EQ(Give<CSkill_CallDog2>(cop, cop), Queued{kDisplaceCivils});
    EXPECT_EQ(GiveCleared<CSkill_StopCars>(cop, cop), Queued{kStopCars});
    EXPECT_EQ(GiveCleared<CSkill_Redirect>(cop, cop), Queued{kRedirect});

    // The roadblock from the van, rolled out and taken in again.
    CCar* van = SideDoorVehicle("F302", 1500, 700, true, true);
    EXPECT_EQ(Give<CSkill_GetRoadblockFromCar>(van, cop), (Queued{kGoNearest, kGetRoadblock, kTurn}));
    EXPECT_EQ(GiveCleared<CSkill_RollOutRoadblock>(cop, cop), Queued{kRollOut});
    CObjectType segmentType("roadblock", "misc");
    SetShape(segmentType, *MakeBox(10, 10));
    for (int32_t& along : segmentType.m_aiAlong)
        along = 40;
    CObject* segment = AsThing(*world->CreateObject(&segmentType, 1250, 1500));
    // This order kind was passed to orders.Real above, so the segment has its links by the time
    // the unroll skill reads them. It must be added before that skill is given.
    ASSERT_TRUE(segment->AddAction(0, kActBelongToRoadblock, ActionArgs().Handle(nullptr).Int(4)));
    EXPECT_EQ(Give<CSkill_UnrollRoadblock>(segment, cop), (Queued{kGoNearest, kUnroll}));

    // Armed units: the flash grenade from the special vehicle, the alien.
    CCar* swat = SideDoorVehicle("F305", 1700, 700, false, true);
    CPerson* grenadier = Unit("ShooterWithFlashGrenade", 1650, 800);
    EXPECT_EQ(Give<CSkill_GetFlashGrenadeFromCar>(swat, grenadier), (Queued{kGo, kTurn, kGetFlashGrenade, kTurn}));
    EXPECT_EQ(Give<CSkill_ThrowFlashGrenade>(hostile, grenadier), (Queued{kGo, kTurnToObject, kThrowFlashGrenade}));
    CPerson* alien = Unit("Alien", 1400, 900, kRoleHostile);
    alien->m_iMode = 6;
    EXPECT_EQ(Give<CSkill_SlayAlien>(alien, grenadier), Then(kCloseIn, {kTurn, kSlayAlien}));

    // Weapons and the sniper.
    CPerson* shooter = Unit("Shooter", 1100, 1000);
    EXPECT_EQ(Give<CSkill_DragWeapon>(shooter, shooter), Queued{kDragWeapon});
    EXPECT_EQ(Give<CSkill_DropWeapon>(shooter, shooter), Queued{kDropWeapon});
    CPerson* gunman = Unit("ShooterWithGun", 1100, 1050);
    EXPECT_EQ(Give<CSkill_Shoot>(hostile, gunman), Queued{kShoot});
    CPerson* sniper = Unit("Sniper", 1000, 700);
    EXPECT_EQ(Give<CSkill_SniperTarget>(hostile, sniper), (Queued{kTurn, kSniperTarget}));
    // The aim is given directly as an order of a kind marked real, since the shoot skill takes its
    // target from the aim; the skill itself is given with the sniper as its own target.
    ASSERT_TRUE(sniper->AddAction(0, kActSniperTarget, ActionArgs().Handle(hostile->m_ppHandle).Byte(1)));
    EXPECT_EQ(Give<CSkill_SniperShoot>(sniper, sniper), (Queued{kTurn, kShoot})) << "at the aimed target";
    // After the shot the queue holds just the turn and the shot, so the aim is set up again to
    // give the release something to end.
    ASSERT_TRUE(sniper->AddAction(0, kActSniperTarget, ActionArgs().Handle(hostile->m_ppHandle).Byte(1)));
    EXPECT_EQ(Give<CSkill_SniperRelease>(sniper, sniper), Queued{kStandUp});

    // Treating, taking up, pulling away and setting down.
    CPerson* doctor = Unit("Doctor", 1200, 1200);
    // One casualty serves the doctor, the paramedic and the firefighter in turn. Their orders are
    // queued but not carried out, so the casualty is still lying there, untouched, for the next
    // skill.
    CPerson* casualty = Casualty(1400, 1200);
    EXPECT_EQ(Give<CSkill_HealInjured>(casualty, doctor), (Queued{kGoNearest, kHeal}));
    CPerson* paramedic = Unit("Paramedic", 1200, 1300);
    EXPECT_EQ(Give<CSkill_ParamedicPickupInjured>(casualty, paramedic), (Queued{kGoNearest, kParamedicPickup}));
    CPerson* firefighter = Unit("Firefighter", 1200, 1400);
    EXPECT_EQ(Give<CSkill_PullAwayInjured>(casualty, firefighter), (Queued{kGoNearest, kPullAway}));
    CPerson* bearer = Unit("ParamedicWithInjured", 1600, 1400);
    // The casualty is created at the bearer's own position and then linked, which stands for a
    // finished pickup.
    Carry(bearer, Casualty(1600, 1400));
    EXPECT_EQ(Give<CSkill_ParamedicDropInjured>(bearer, bearer), (Queued{kTurn, kParamedicDrop}));
    CPerson* carrier = Unit("FirefighterWithPerson", 1800, 1400);
    Carry(carrier, Casualty(1800, 1400));
    EXPECT_EQ(Give<CSkill_PutDownInjured>(carrier, carrier), (Queued{kTurn, kPutDown}));

    // The boat takes up a drowning person; the psychologist talks to a standing one.
    CCar* boat = Make(Write(CarTest::Vehicle("F116")), 2, 600, 1500);
    CPerson* swimmer = Unit("Civil - Man1", 700, 1500, 7);
    EXPECT_EQ(Give<CSkill_PickupDrowning>(swimmer, boat), Then(kCloseIn, {kPickupDrowning}));
    CPerson* psychologist = Unit("Psychologist", 900, 1200);
    CPerson* standing = Unit("Civil - Woman1", 1000, 1200, kRoleCivilian, 4);
    EXPECT_EQ(Give<CSkill_PsychologistSpeak>(standing, psychologist), (Queued{kGoToSide, kPsychologistSpeak}));

    // The dog team: called to the trainer, then sent searching.
    CPerson* trainer = Unit("RescueDogTrainer", 2000, 1600);
    CPerson* dog = Unit("RescueDog", 2100, 1600);
    EXPECT_EQ(Give<CSkill_CallDog>(trainer, trainer), Queued{});
    // The skill is given to the trainer but the order lands on the dog, so the trainer's queue
    // stays empty and the dog's has to be read separately.
    EXPECT_EQ(Numbers(dog), Then(kCloseIn, {kDogJoinTrainer})) << "the dog comes";
    dog->ClearActions();
    CPerson* handler = Unit("RescueDogTrainerWithDog", 2000, 1800);
    CPerson* searcher = Unit("RescueDog", 2000, 1800);
    // Sending needs a dog at hand, so a second pair is made and the dog is linked to its handler
    // as something carried.
    Carry(handler, searcher);
    // A fixed seed makes the random draws repeat from run to run. The check below compares order
    // numbers only, not the points chosen.
    Platform::SRand(7);
    EXPECT_EQ(Give<CSkill_SendDog>(handler, handler), Queued{});
    Queued search;
    // Nine pairs of go and wait, 18 entries in all, again in the dog's queue and not in the
    // handler's.
    for (int i = 0; i < 9; ++i)
        search.insert(search.end(), {kGo, kWait});
    EXPECT_EQ(Numbers(searcher), search) << "nine search points";

    // The house evacuated at its entrance.
    CPerson* evacuator = Unit("Firefighter", 1500, 1600);
    EXPECT_EQ(Give<CSkill_Evacuate>(home, evacuator), (Queued{kGo, kTurn, kEvacuate}));

    // The rescue helicopter above a casualty and setting it down.
    CCar* heli = Make(Write(CarTest::Vehicle("F203")), 2, 2200, 1000, 5);
    CPerson* lying = Casualty(2400, 1200, 7);
    heli->m_iHeight = 40;
    EXPECT_EQ(Give<CSkill_F203Pickup>(lying, heli), (Queued{kHeliTakeOff, kGo, kTurn, kF203Pickup}));
    // The pickup was only queued, so the casualty is put into the helicopter's hold by hand before
    // the drop skill is given.
    heli->m_hCarried = SHeldHandle(lying->m_ppHandle);
    EXPECT_EQ(Give<CSkill_F203Drop>(heli, heli), (Queued{kTurn, kF203Drop}));

    // The ambulance bus at its two side doors, and the decontamination vehicle.
    CCar* bus = SideDoorVehicle("F204", 2000, 1200, true, true);
    EXPECT_EQ(Give<CSkill_FeedF204>(bus, paramedic), (Queued{kGoNearest, kFeedF204}));
    // Feeding was only queued and leaves the bus empty, so a new casualty is entered directly; a
    // result other than 0 stops the test before the discharge.
    ASSERT_EQ(bus->EnterF204Car(Casualty(2500, 2000)->m_ppHandle), 0);
    EXPECT_EQ(Give<CSkill_DischargeF204>(bus, paramedic), (Queued{kGoNearest, kDischargeF204}));
    CCar* decon = SideDoorVehicle("F109", 1700, 1800, true, false);
    CPerson* exposed = Unit("Firefighter3", 1500, 1800);
    // The contamination is set before the skill is given, as a newly made unit has not been
    // through anything that would cause it.
    exposed->m_cContamination = 3;
    EXPECT_EQ(Give<CSkill_Decontaminate>(decon, exposed), (Queued{kGo, kTurn, kDecontaminate}));

    // Give counts each call, including the four made through GiveCleared, so adding or removing a
    // skill above means changing this number.
    EXPECT_EQ(given, 36) << "every police, armed-unit, medical and rescue skill";
}

} // namespace
} // namespace kv2test
