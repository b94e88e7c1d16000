// The sample game directory's unit database, tips and briefings as the panels read them.
#include "Screens/MissionControl/BriefingPanel.h"
#include "Screens/MissionControl/DatabaseDialog.h"
#include "Screens/MissionControl/TipsPanel.h"
#include "Screens/PanelFixture.h"
#include "Ui/UIScrollBar.h"
#include "writers/Sample.h"
#include "writers/SampleTypes.h"

#include <gtest/gtest.h>

namespace {

class SampleMissionTextsTest : public kv2test::PanelFixture {};

TEST_F(SampleMissionTextsTest, TheViewerListsTheSampleUnitsWithIconsAndLinks) {
    ASSERT_TRUE(kv2w::WriteSampleGameDir(dir.Path()));
    kv2w::SampleTypeNames names = kv2w::GetSampleTypeNames();
    // The types go into the holder before the dialog is built, because its entries are checked
    // straight after construction.
    for (const std::string& car : names.cars)
        ASSERT_NE(types.LoadCarType(car, kOnDemand), nullptr) << car;
    for (const std::string& person : names.persons)
        ASSERT_NE(types.LoadPersonType(person, kOnDemand), nullptr) << person;
    CDatabaseDialog d(&screen);
    EXPECT_EQ(d.m_iVehiclesEnd, 3);
    // The end marks are running indexes, so the difference is the number of entries that follow
    // the equipment.
    EXPECT_EQ(d.m_iEntryCount - d.m_iEquipmentEnd, 4);
    for (const CDatabaseEntry& e : d.m_Entries) {
        SCOPED_TRACE(e.m_TypeName);
        EXPECT_NE(e.m_pIcon, nullptr);
        EXPECT_FALSE(e.m_CrossRefs.empty());
        // Each link has to name an entry the viewer knows, or following it would lead nowhere.
        for (const SDatabaseCrossRef& r : e.m_CrossRefs)
            EXPECT_TRUE(d.IsEntryKnown(r.m_TargetName)) << r.m_TargetName;
    }
    d.SetVisible(true);
    // The scroll range is read only after the entry is shown; a maximum above 0 means the text is
    // longer than its window.
    d.ShowEntry("F101");
    EXPECT_GT(d.m_pTextScroll->m_iMax, 0) << "the function page scrolls";
    EXPECT_NE(d.m_pLogo, nullptr);

    CTipsPanel tips(&screen);
    tips.LoadTips(1);
    EXPECT_EQ(tips.m_iTipCount, 3);
    CBriefingPanel briefing(&screen);
    // Looks for a word of this mission's text, so that some other briefing would not pass.
    briefing.LoadBriefing(19);
    EXPECT_NE(briefing.m_pBriefingText.find("Vulkanausbruch"), std::string::npos) << "mission 19's own briefing";
}

} // namespace
