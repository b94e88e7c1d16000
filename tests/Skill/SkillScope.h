#pragma once
// The skill registry and the view's mouse and order points for one test.
#include "Skill/MoveSkills.h"
#include "Skill/Skill.h"
#include "Skill/SkillRegistry.h"

#include <functional>
#include <gtest/gtest.h>

namespace kv2test {

class SkillScope {
public:
    explicit SkillScope(std::function<SSkillPoint()> point) : m_Saved(g_SkillServices) {
        g_SkillServices.mousePoint = point;
        g_SkillServices.orderPoint = point;
        EXPECT_TRUE(CreateSkills());
    }
    ~SkillScope() {
        DestroySkills();
        g_SkillServices = m_Saved;
    }
    SkillScope(const SkillScope&) = delete;
    SkillScope& operator=(const SkillScope&) = delete;

private:
    SkillServices m_Saved;
};

} // namespace kv2test
