#include <gtest/gtest.h>

#include "engine/exec/exec_interface.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class InterfaceFunctionsTest : public ScriptTest
{
  protected:
    void TearDown() override
    {
        ZVEngineSetClickLocation(nullptr, ZVPoint{0, 0});
        ScriptTest::TearDown();
    }
};

// The click functions read what the input layer recorded; a click stack that is gone reads as none.
TEST_F(InterfaceFunctionsTest, ClickFunctionsReadTheRecordedClick)
{
    ZVEngineSetClickLocation(m_stack, ZVPoint{12, -7});
    ASSERT_EQ(Run("put the clickLoc && the clickH && the clickV into gR\n"
                  "put the clickStack = the long name of me into gS"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "12,-7 12 -7");
    EXPECT_EQ(Global("gS"), "true");

    ScriptObject *t_gone = new ScriptObject(kZVChunkTypeStack, "Gone", m_root);
    ZVEngineSetClickLocation(t_gone, ZVPoint{3, 4});
    delete t_gone;
    ASSERT_EQ(Run("put \"[\" & the clickStack & \"]\" && the clickLoc into gR"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "[] 3,4");
}

TEST(InterfaceEventClasses, AreMatchedCaselesslyInTheirOrder)
{
    EXPECT_EQ(ZVInterfaceEventClassIndex("all"), 0);
    EXPECT_EQ(ZVInterfaceEventClassIndex("MOUSEUP"), 2);
    EXPECT_EQ(ZVInterfaceEventClassIndex("system"), 9);
    EXPECT_EQ(ZVInterfaceEventClassIndex("clicks"), -1);
    EXPECT_EQ(ZVInterfaceEventClassIndex(""), -1);
}

} // namespace
