/*
 * Checks how a person takes its state from bytes along two separate paths: a level record read by
 * LoadInstance, and a savegame block written by SaveState and read back by LoadState. The level
 * tests build bytes with kv2w::PersonRecordBytes, pass them to Read and compare the members of the
 * person that stays. The savegame tests make persons through the fixture, turn them into bytes
 * with Save and load these into a person on the stack that has no slot in the world's table.
 * Messages land in boxes, which lets a test tell a silent drop from a refusal with a message.
 */
#include "Units/Person/PersonFixture.h"
#include "support/TestSupport.h"
#include "writers/PersonRecordWriter.h"

#include "Units/Object/Object.h"

#include <cstring>

namespace kv2test {
namespace {

// Shares its name with the struct kv2w::PersonRecord. Inside the fixture the bare name means the
// fixture itself, so the struct needs its kv2w:: prefix.
class PersonRecord : public PersonTest {
protected:
    // A person read from a level record, entered in the table when it stays.
    CPerson* Read(const std::vector<uint8_t>& bytes, int32_t stage, uint64_t* consumed = nullptr,
                  bool hostile = false) {
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
        CPerson* p = hostile ? new CGangster(0) : new CPerson(0);
        // The slot comes first, so the person already has its handle and table index while
        // LoadInstance runs.
        int32_t slot = m_pWorld->InsertIntoTable(kKindPerson, p);
        p->m_ppHandle = m_pWorld->GetSlot(kKindPerson, slot);
        p->m_iTableIndex = slot;
        const bool kept = p->LoadInstance(in, stage);
        // Stored before the result is looked at, so a test can check how far a dropped record was
        // read.
        if (consumed)
            *consumed = in.Position();
        if (!kept) {
            // A refused person already sits in the table and has to leave through its handle. The
            // caller gets null and p is not used again.
            m_pWorld->DeletePerson(p->m_ppHandle, false);
            return nullptr;
        }
        m_pWorld->RegisterObject(p->m_ppHandle);
        return p;
    }
    // Calls Type for the same name that goes into the record, so the lookup during loading
    // succeeds. A test that wants an unknown type changes r.type afterwards.
    kv2w::PersonRecord Record(int version, const std::string& type = "Civil - Man1") {
        Type(type);
        kv2w::PersonRecord r;
        r.version = version;
        r.type = type;
        r.drawX = 300;
        r.drawY = 400;
        return r;
    }
    // Looks for a substring, so a test may give just the telling part of a message.
    bool Shown(const std::string& text) const {
        for (const auto& b : boxes.boxes)
            if (b.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    MessageBoxCapture boxes;
};

// The record is filled the same way for all nine versions, with values that differ from the
// defaults expected below. A field newer than the version must therefore show its default:
// m_iPath2 is -1 at version 3 and 2 from version 4 on.
TEST_F(PersonRecord, EveryVersionConsumesExactlyItsBytes) {
    for (int v = 0; v <= 8; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        kv2w::PersonRecord r = Record(v);
        r.name = "anna";
        r.path2 = 2;
        r.height = 7;
        r.beingCarried = 1;
        r.drawLevel = 3;
        r.attackRange = 90;
        r.alarmed = 1;
        r.attackCone = 45;
        r.viewDistance = 111;
        r.viewAngle = 7;
        r.shotStrength = 50;
        r.shotInterval = 700;
        r.door = 2;
        r.health = 40;
        r.direction = 5;
        std::vector<uint8_t> bytes = kv2w::PersonRecordBytes(r);
        uint64_t consumed = 0;
        CPerson* p = Read(bytes, -1, &consumed);
        ASSERT_NE(p, nullptr);
        // A field read at the wrong version would shift the position, even if the members checked
        // below happened to match.
        EXPECT_EQ(consumed, bytes.size());
        EXPECT_STREQ(p->GetName(), "anna");
        EXPECT_EQ(p->m_iRecordVersion, v);
        // Energy is health times 10000: 40 becomes 400000.
        EXPECT_EQ(p->m_iEnergy, 400000);
        EXPECT_EQ(p->m_cActDir, 5);
        EXPECT_EQ(p->m_iPath2, v >= 4 ? 2 : -1);
        EXPECT_EQ(p->m_iHeight, v >= 6 ? 7 : 0);
        EXPECT_EQ(p->m_bBeingCarried, v >= 7 ? 1 : 0);
        EXPECT_EQ(p->m_cDrawLevel, v >= 8 ? 3 : 0);
        EXPECT_EQ(p->m_iAttackRange, v >= 3 ? 90 : 250);
        EXPECT_EQ(p->m_iAttackCone, v >= 4 ? 45 : 360);
        EXPECT_EQ(p->m_bAlarmed, v >= 4 ? 1 : 0);
        EXPECT_EQ(p->m_iViewDistance, v >= 2 ? 111 : 250);
        EXPECT_EQ(p->m_iViewAngle, v >= 2 ? 7 : 15);
        EXPECT_EQ(p->m_iShotStrength, v >= 2 ? 50 : 100);
        EXPECT_EQ(p->m_iShotInterval, v >= 2 ? 700 : 1000);
        EXPECT_EQ(p->m_iDoor, v >= 5 ? 2 : 0);
        // The record holds the draw position; the person's own position adds the hot spot offset
        // to it.
        EXPECT_FLOAT_EQ(p->m_fPosX, 300.0f + p->m_iHotX);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PersonRecord, StageFilterDropsNumberedRecordsBeyondTheStageSilently) {
    struct Case {
        const char* name;
        int32_t stage;
        bool kept;
    } cases[] = {{"1", 3, true},  {"2", 3, true},    {"3", 3, true},  {"unnamed", 3, true}, {"", 3, true},
                 {"4", 3, false}, {"abc", 3, false}, {"0", 3, false}, {"4", -1, true},      {"abc", -1, true}};
    // At stage 3 the names 1 to 3, the empty name and "unnamed" stay, while 4, 0 and abc go. Stage
    // -1 turns the filter off, which is why the other tests pass it.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at stage " + std::to_string(c.stage));
        kv2w::PersonRecord r = Record(8);
        r.name = c.name;
        r.role = kRoleWalker; // a walker queues a wait once it stays
        std::vector<uint8_t> bytes = kv2w::PersonRecordBytes(r);
        uint64_t consumed = 0;
        CPerson* p = Read(bytes, c.stage, &consumed);
        // The position matters for dropped records too: whatever followed in the same stream would
        // otherwise be read from the wrong place.
        EXPECT_EQ(p != nullptr, c.kept);
        EXPECT_EQ(consumed, bytes.size()) << "a dropped record is read to its end";
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PersonRecord, UnnamedRecordsKeepTheDefaultName) {
    CPerson* p = Read(kv2w::PersonRecordBytes(Record(8)), -1);
    ASSERT_NE(p, nullptr);
    char expected[32];
    // The default name is built from the id in at least eight hex digits: id 26 gives "ID
    // 0x0000001a". The cast matches the type that %lx expects.
    std::snprintf(expected, sizeof expected, "ID 0x%08lx", static_cast<unsigned long>(p->m_iId));
    EXPECT_STREQ(p->GetName(), expected);
}

TEST_F(PersonRecord, BadVersionsUnknownTypesAndLongNamesAreRefused) {
    kv2w::PersonRecord r = Record(8);
    std::vector<uint8_t> bad = kv2w::PersonRecordBytes(r);
    // The first byte is the low byte of the version, so this turns version 8 into 9.
    bad[0] = 9;
    EXPECT_EQ(Read(bad, -1), nullptr);
    EXPECT_TRUE(Shown("Wrong personinstance 9 expected 8."));

    r.type = "Nobody";
    r.name = "bob";
    EXPECT_EQ(Read(kv2w::PersonRecordBytes(r), -1), nullptr);
    EXPECT_TRUE(Shown("Can't find persontype Nobody for instance bob"));

    // A type name longer than the reader's buffer ends the record.
    r.type = std::string(300, 'x');
    EXPECT_EQ(Read(kv2w::PersonRecordBytes(r), -1), nullptr);
    // Cut records end without reading past their end.
    std::vector<uint8_t> whole = kv2w::PersonRecordBytes(Record(8));
    // The lengths 0, 7, 14 and so on stay below the full size, so an empty record is tried as well
    // and the complete one is not.
    for (size_t n = 0; n < whole.size(); n += 7)
        EXPECT_EQ(Read(std::vector<uint8_t>(whole.begin(), whole.begin() + n), -1), nullptr) << n;
}

TEST_F(PersonRecord, OutOfRangeValuesAreBounded) {
    kv2w::PersonRecord r = Record(8);
    r.animation = 99; // beyond the type's list: the first animation
    r.viewAngle = 1;  // raised to 2
    r.house = 5000;   // beyond the house table: outside
    r.houseDoor = 3;
    r.health = 0x7fffffff; // saturates instead of overflowing
    CPerson* p = Read(kv2w::PersonRecordBytes(r), -1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_pActAnim, p->GetPersonType()->m_pAnims[0]);
    EXPECT_EQ(p->m_iViewAngle, 2);
    EXPECT_EQ(p->GetHouse(), nullptr);
    // With the factor of 10000 the largest health that fits in 32 bits is 214748. Anything above
    // it has to end at the maximum and not wrap to a negative energy.
    EXPECT_EQ(p->m_iEnergy, 0x7fffffff);
}

TEST_F(PersonRecord, Firefighter3TypesStartProtectedAndUnexposed) {
    kv2w::PersonRecord r = Record(8, "Firefighter3Axe");
    r.contamination = 1;
    CPerson* p = Read(kv2w::PersonRecordBytes(r), -1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_bProtected, 1);
    EXPECT_EQ(p->m_iExposure, 0);
    r = Record(8, "Civil - Man1");
    r.contamination = 2;
    p = Read(kv2w::PersonRecordBytes(r), -1);
    // The counterpart to the protected type above: contamination on an ordinary civilian does set
    // an exposure.
    EXPECT_EQ(p->m_iExposure, 10000);
}

TEST_F(PersonRecord, StartingInjuredOrContaminatedUpdatesTheCurrentCounters) {
    // The mission has to be running before the records are read, because loading a person changes
    // its counters.
    StartMission();
    kv2w::PersonRecord r = Record(8);
    r.injured = 1;
    r.health = 50;
    r.contamination = 3;
    ASSERT_NE(Read(kv2w::PersonRecordBytes(r), -1), nullptr);
    // injured is still 1 from the first record, but health 0 makes this player count as dead:
    // CurrentInjuredCivils stays at 1 and CurrentDeadTaskforce rises to 1.
    r.health = 0;
    r.contamination = 0;
    r.role = kRolePlayer;
    ASSERT_NE(Read(kv2w::PersonRecordBytes(r), -1), nullptr);
    EXPECT_EQ(m_pMission->CurrentInjuredCivils, 1);
    EXPECT_EQ(m_pMission->CurrentChemicalContaminatedCivils, 1);
    EXPECT_EQ(m_pMission->CurrentDeadTaskforce, 1);
    EXPECT_EQ(m_pMission->InjuredCivils, 0) << "only the current counters";
}

// ---- savegame ----

std::vector<uint8_t> Save(CPerson& p) {
    // The result is a vector returned by value, so the bytes outlive this local sink.
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    // An EXPECT, since a gtest ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(p.SaveState(out));
    out.Close();
    return sink.Data();
}

TEST_F(PersonRecord, SavegameRoundTripWithAndWithoutACarriedThing) {
    CPerson* a = Make("Firefighter", kRolePlayer, 500, 500, 3);
    CPerson* b = Make("Firefighter", kRolePlayer, 600, 500, 3);
    CBaseObject** log = m_pWorld->CreateObject(m_pObjectType.get(), 550, 550);
    // Sets the handle and the id together. The id later tells whether the slot still holds the
    // same thing.
    SetHandle(log, a->m_hCarried, a->m_iCarriedId);
    a->m_iPath2 = 4;
    a->m_iPath2Point = 2;
    a->m_bAlarmed = 1;
    a->m_iExposure = 77;
    a->m_sHealthLoss = 31;
    a->m_bBanana = 1;
    a->SetAnimation(a->GetPersonType()->m_pUse);
    std::vector<uint8_t> withLog = Save(*a);
    std::vector<uint8_t> without = Save(*b);
    // The carried thing: index and kind 1, or a single -1.
    EXPECT_EQ(withLog.size(), without.size() + 4);

    CPerson loaded(0);
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(withLog.data(), withLog.size());
    ASSERT_TRUE(loaded.LoadState(in));
    EXPECT_EQ(in.Position(), withLog.size());
    EXPECT_EQ(loaded.m_hCarried, log);
    // The carried thing can be reached here although BindLoadedHandles has not run.
    EXPECT_EQ(loaded.GetCarriedObject(), log);
    EXPECT_EQ(loaded.m_iPath2Point, 2);
    EXPECT_EQ(loaded.m_bAlarmed, 1);
    EXPECT_EQ(loaded.m_iExposure, 77);
    EXPECT_EQ(loaded.m_sHealthLoss, 31);
    EXPECT_EQ(loaded.m_bBanana, 1);
    EXPECT_EQ(loaded.m_pActAnim, a->GetPersonType()->m_pUse);
    // Saving the loaded person again must give identical bytes. This also covers saved members
    // that have no expectation of their own above.
    EXPECT_EQ(Save(loaded), withLog);
}

TEST_F(PersonRecord, LoadedHandlesTakeTheIdsOfWhatTheyNameAndDeletionChecksThem) {
    CPerson* a = Make("Firefighter", kRolePlayer, 500, 500, 3);
    CPerson* led = Make("Civil - Man1", kRoleCivilian, 520, 500, 3);
    CBaseObject** log = m_pWorld->CreateObject(m_pObjectType.get(), 550, 550);
    SetHandle(log, a->m_hCarried, a->m_iCarriedId);
    SetHandle(led->m_ppHandle, a->m_hLed, a->m_iLedId);
    const std::vector<uint8_t> bytes = Save(*a);
    CPerson loaded(0);
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.LoadState(in));
    // Takes the ids from whatever the handles point at now, so it has to run while those slots
    // still hold the things that were saved.
    loaded.BindLoadedHandles();
    EXPECT_EQ(loaded.m_iCarriedId, (*log)->m_iId);
    EXPECT_EQ(loaded.m_iLedId, led->m_iId);

    // The log goes and another object takes its slot: the handles name nothing now.
    const int32_t logId = (*log)->m_iId;
    m_pWorld->DeleteObject(log);
    CBaseObject** stranger = m_pWorld->CreateObject(m_pObjectType.get(), 900, 900);
    // The test depends on this reuse: the handle is equal but the id is new, so only the id can
    // tell the stranger from the log.
    ASSERT_EQ(stranger, log);
    ASSERT_NE((*stranger)->m_iId, logId);
    // Holds for both ways of getting an id: loaded took its from BindLoadedHandles, a from
    // SetHandle.
    EXPECT_EQ(loaded.GetCarriedObject(), nullptr);
    EXPECT_EQ(a->GetCarriedObject(), nullptr);
    // Deleting the person leaves the stranger in the carried thing's old slot alone.
    m_pWorld->DeletePerson(a->m_ppHandle, false);
    // An ASSERT, because the next line dereferences the slot.
    ASSERT_NE(*stranger, nullptr);
    EXPECT_NE((*stranger)->m_iId, logId);
    EXPECT_EQ(m_pWorld->Objects().GetLiveCount(), 1);
}

TEST_F(PersonRecord, HostileSavegameKeepsTextHomeAndSecondPathPoint) {
    CGangster* g = MakeHostile("Mercenary", 3, 700, 700, 6);
    g->SetWarningText("Halt!");
    g->m_bAlarmed = 1;
    // Index 0 is a real path here; a person without one has -1.
    g->m_iPath2 = 0;
    g->m_iPath2Point = 3;
    g->m_bAttacked = 1;
    std::vector<uint8_t> bytes = Save(*g);
    CGangster loaded(0);
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.LoadState(in));
    EXPECT_EQ(in.Position(), bytes.size());
    EXPECT_STREQ(loaded.GetWarningText(), "Halt!");
    // The home is the place and direction the hostile person was made with, and it comes back from
    // the savegame.
    EXPECT_EQ(loaded.m_iHomeX, 700);
    EXPECT_EQ(loaded.m_iHomeY, 700);
    EXPECT_EQ(loaded.m_iHomeDir, 6);
    EXPECT_EQ(loaded.m_bAttacked, 1);
    EXPECT_EQ(loaded.m_iPath2Point, 3);
    EXPECT_EQ(loaded.m_bRayActive, 0);

    // Without a text of its own, a hostile person loads with the built-in warning. A new CGangster
    // is used below so that "Halt!" can't linger from the first load.
    g->SetWarningText(nullptr);
    bytes = Save(*g);
    CGangster plain(0);
    in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(plain.LoadState(in));
    EXPECT_STREQ(plain.GetWarningText(), "Noch einen Schritt, und ich schieße! Verschwindet!");
}

TEST_F(PersonRecord, SavedIndexesOutsideTheTablesLoadAsNone) {
    // This person carries nothing and has an empty queue, and the offsets below rely on that: the
    // carried thing then takes 4 bytes instead of 8, and the block ends with the queue count.
    CPerson* a = Make("Firefighter", kRolePlayer, 500, 500);
    std::vector<uint8_t> bytes = Save(*a);
    // The five indexes after the banana byte: hose start, carried, led, leader, then the animation.
    const size_t tail = bytes.size() - 4 /*queue count*/ - 4 /*anim*/ - 4 - 4 - 4 - 4;
    // From tail, which is 24 bytes before the end, the fields lie 4 bytes apart: hose start at 0,
    // carried at 4, led at 8, leader at 12, animation at 16. memcpy is used since an offset need
    // not be aligned.
    auto put = [&](size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); };
    put(tail, 999999);     // hose start
    put(tail + 8, 5000);   // led
    put(tail + 16, 12345); // animation
    CPerson loaded(0);
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.LoadState(in));
    // A bad index does not fail the load; it becomes null while the rest of the state is kept.
    EXPECT_EQ(loaded.m_hHoseStart, nullptr);
    EXPECT_EQ(loaded.GetLed(), nullptr);
    EXPECT_EQ(loaded.m_pActAnim, nullptr);
}

} // namespace
} // namespace kv2test
