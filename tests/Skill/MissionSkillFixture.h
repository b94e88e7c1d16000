#pragma once
// The skill fixture with the real mission classes made current, and the places beside a
// target as a skill sends a unit there.
#include "Skill/SkillFixture.h"

#include <functional>
#include <memory>

namespace kv2test {

constexpr int32_t kTurnToObject = 2, kWait = 4, kUseShears = 20, kLoadUp = 23, kExtinguish = 30, kTalk = 31,
                  kDoNothing = 34, kHeliTakeOff = 36, kLeaveHouse = 42, kStopTarget = 43, kGoToSide = 44,
                  kMessageOnArrival = 47, kUseObject = 50, kSetOnFire = 51, kRedirect76 = 76, kLoadUpCage = 98,
                  kCloseCage = 99, kOpenCage = 100, kUnloadCage = 101, kGetBanana = 102, kLooseLogs = 103,
                  kPutBanana = 105, kUseDoor = 109, kLoadUpSand = 110, kDropSand = 111, kLoadUpBarrel = 112,
                  kEnterParliament118 = 118, kFixTransporter = 131, kUnloadPoller = 134, kUseRope = 141, kGo = 143,
                  kGoNearest = 145, kTurn = 147;

class MissionSkillTest : public SkillTest {
protected:
    template <class T> static CSkill* S() { return Skill(SkillSlotOf<T>()); }

    CObject* Named(const char* name, float x, float y, const char* type = "misc") {
        CObject* o = Thing(type, x, y);
        o->SetName(name);
        return o;
    }
    CPerson* Firefighter(float x = 1000, float y = 1000) { return Make("Firefighter", kRolePlayer, x, y); }

    // The point beside the target in direction d, as the unit would be sent there.
    static SSkillPoint Beside(CBaseObject* unit, CBaseObject* target, int32_t d) {
        SSkillPoint p;
        unit->GetPointBesideObject(target->m_ppHandle, d, &p.x, &p.y);
        return p;
    }
    // The go-nearest order and the work's stand points for the pairs (direction, facing).
    static std::vector<double> NearestOrder(CBaseObject* unit, CBaseObject* target,
                                            std::initializer_list<std::pair<int, int>> pairs) {
        std::vector<double> v{static_cast<double>(pairs.size())};
        for (auto [d, f] : pairs) {
            const SSkillPoint p = Beside(unit, target, d);
            v.insert(v.end(), {double(p.x), double(p.y), double(f)});
        }
        v.push_back(0);
        return v;
    }
    static std::vector<double> StandPoints(CBaseObject* unit, CBaseObject* target,
                                           std::initializer_list<std::pair<int, int>> pairs) {
        std::vector<double> v;
        for (auto [d, f] : pairs) {
            const SSkillPoint p = Beside(unit, target, d);
            v.insert(v.end(), {double(p.x), double(p.y), double(f)});
        }
        return v;
    }
    static void Inside(CPerson* person, CHouse* house, int32_t door = 0) {
        person->m_hHouse = house->m_ppHandle;
        person->m_iHouseId = house->m_iId;
        person->m_iDoor = door;
        person->m_iLayer = 2;
    }

    // The skill is offered only while its own mission is current: not with a mission of
    // another class under the same number, not with another mission, not with none; and
    // a refused Apply leaves the queue as it was.
    void ExpectOnlyInOwnMission(CSkill* skill, CBaseObject* target, CBaseObject* unit,
                                const std::function<void()>& makeOwn, int32_t number) {
        SCOPED_TRACE(skill->GetName());
        makeOwn();
        EXPECT_TRUE(skill->CanApply(target->m_ppHandle, unit->m_ppHandle)) << "own mission";
        const std::function<void()> others[] = {[&] { Mission(number); }, [&] { Mission(number == 5 ? 6 : 5); },
                                                [&] { EndMission(); }};
        const char* names[] = {"another class under the number", "another mission", "no mission"};
        for (int i = 0; i < 3; ++i) {
            others[i]();
            unit->ClearActions();
            unit->AddAction(4, kDoNothing);
            EXPECT_FALSE(skill->CanApply(target->m_ppHandle, unit->m_ppHandle)) << names[i];
            EXPECT_FALSE(skill->Apply(target->m_ppHandle, unit->m_ppHandle)) << names[i];
            EXPECT_EQ(Numbers(unit), (std::vector<int32_t>{kDoNothing})) << names[i];
        }
        unit->ClearActions();
    }
};

} // namespace kv2test
