/*
 * Checks script functions that report interface state by setting that state directly in the engine
 * and then running a script that reads it. The recorded click and the edited image both refer to
 * objects that can be deleted meanwhile, so each test deletes its object and reads again. The
 * lookup of event class names is checked without a script.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/exec/exec_interface.h"
#include "engine/objects/engine_globals.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/name.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class InterfaceFunctionsTest : public ScriptTest
{
  protected:
    void TearDown() override
    {
        // The click is recorded outside the fixture, so it is cleared here and does not carry over
        // into the next test.
        ZVEngineSetClickLocation(nullptr, ZVPoint{0, 0});
        ScriptTest::TearDown();
    }
};

// The click functions read what the input layer recorded; a click stack that is gone reads as none.
TEST_F(InterfaceFunctionsTest, ClickFunctionsReadTheRecordedClick)
{
    // The negative coordinate shows that the sign survives in both clickLoc and clickV.
    ZVEngineSetClickLocation(m_stack, ZVPoint{12, -7});
    ASSERT_EQ(Run("put the clickLoc && the clickH && the clickV into gR\n"
                  "put the clickStack = the long name of me into gS"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "12,-7 12 -7");
    EXPECT_EQ(Global("gS"), "true");

    ScriptObject *t_gone = new ScriptObject(kZVChunkTypeStack, "Gone", m_root);
    ZVEngineSetClickLocation(t_gone, ZVPoint{3, 4});
    // The stack is deleted while it is still the recorded one. Its name then reads as empty, but
    // the location stays 3,4.
    delete t_gone;
    ASSERT_EQ(Run("put \"[\" & the clickStack & \"]\" && the clickLoc into gR"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "[] 3,4");
}

// The selectedImage names the image being edited by its number on its card, and reads empty once it is
// gone or when none is being edited.
TEST_F(InterfaceFunctionsTest, SelectedImageNumbersTheEditedImage)
{
    // The process id in the file name keeps test runs in parallel from sharing a file.
    std::filesystem::path t_file =
        std::filesystem::temp_directory_path() / ("selected_image_test_" + std::to_string(getpid()) + ".sov");
    // The button between the two images shows that only images are counted: "second" is the third
    // control created, yet it reads as image 2.
    std::ofstream(t_file) << "script \"Painted\"\n"
                             "on test\n"
                             "  go to stack \"Painted\"\n"
                             "  create image \"first\"\n"
                             "  create button \"between\"\n"
                             "  create image \"second\"\n"
                             "end test\n";
    ZVStack *t_stack = nullptr;
    ASSERT_NE(RunStackFile(t_file.string(), t_stack), kZVExecStatusError);
    std::filesystem::remove(t_file);
    ASSERT_NE(t_stack, nullptr);
    ZVAutoRelease<ZVNameRef> t_name;
    ASSERT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("second"), 6, t_name.Out()));
    ZVObject *t_image = ZVStackFindObjectByName(t_stack, kZVChunkTypeImage, t_name.Get());
    ASSERT_NE(t_image, nullptr);

    ASSERT_EQ(Run("put \"[\" & the selectedImage & \"]\" into gR"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "[]");
    g_engine.active_image = ZVObjectHandle(t_image);
    ASSERT_EQ(Run("put the selectedImage into gR"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "image 2");
    // The handle in active_image is left in place on purpose, so the next read meets a handle
    // whose object is gone.
    delete t_image;
    ASSERT_EQ(Run("put \"[\" & the selectedImage & \"]\" into gR"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "[]");
    // The handle is global, so it is released before other tests run.
    g_engine.active_image.Release();
}

TEST(InterfaceEventClasses, AreMatchedCaselesslyInTheirOrder)
{
    // Index 0 is a real match, so a name that is not found gives -1 and callers cannot treat zero
    // as a failure.
    EXPECT_EQ(ZVInterfaceEventClassIndex("all"), 0);
    EXPECT_EQ(ZVInterfaceEventClassIndex("MOUSEUP"), 2);
    EXPECT_EQ(ZVInterfaceEventClassIndex("system"), 9);
    EXPECT_EQ(ZVInterfaceEventClassIndex("clicks"), -1);
    EXPECT_EQ(ZVInterfaceEventClassIndex(""), -1);
}

} // namespace
