#pragma once
// The scripted run on the sample level: units made from the sample's written types,
// each skill given once, the orders it queues recorded.
#include "Base/DayTime.h"
#include "Skill/SkillFixture.h"
#include "Skill/SkillKinds.h"
#include "Skill/SkillScope.h"
#include "Units/Car/CarFixture.h"
#include "World/EnvironmentFixture.h"
#include "writers/SampleLevel.h"

namespace kv2test {

constexpr int32_t kGo = 143, kGoNearest = 145, kTurn = 147;
using Queued = std::vector<int32_t>;

class SampleSkillRun : public CarTest {
protected:
    void TearDown() override {
        SetDayClockSource(nullptr);
        CarTest::TearDown();
    }
    static Queued Numbers(const CBaseObject* o) {
        Queued numbers;
        for (int i = 0; i < o->GetActionCount(); ++i)
            numbers.push_back(o->GetAction(i)->m_iNumber);
        return numbers;
    }
    // Gives the skill of a class once and answers the unit's queue.
    template <class T> Queued Give(CBaseObject* target, CBaseObject* unit) {
        CSkill* skill = GetSkillOf<T>();
        EXPECT_NE(skill, nullptr);
        if (!skill)
            return {};
        CBaseObject** t = target ? target->m_ppHandle : nullptr;
        EXPECT_TRUE(skill->CanApply(t, unit->m_ppHandle)) << skill->GetName();
        EXPECT_TRUE(skill->Apply(t, unit->m_ppHandle)) << skill->GetName();
        ++given;
        return Numbers(unit);
    }
    // A sample vehicle of that name with its equipment door (set 3) at its right side.
    CCar* Vehicle(const std::string& name, float x, float y, int8_t direction = 0) {
        kv2w::CarTypeFile file = CarTest::Vehicle(name);
        file.exits[2] = file.exits[0];
        CCar* car = Make(Write(file), 2, x, y, direction);
        EXPECT_NE(car, nullptr) << name;
        return car;
    }
    CBaseObject* Named(CObjectTable<CBaseObject>& table, const char* name) {
        for (int32_t i = 0; i < table.GetCapacity(); ++i) {
            CBaseObject** h = table.Slot(i);
            if (h && *h && (*h)->m_pName == name)
                return *h;
        }
        return nullptr;
    }

    SSkillPoint point{1600, 880};
    OrderRecorderScope orders;
    int given = 0;
};

} // namespace kv2test
