// The dispatcher's drag-target entries as a window's drop target calls them: moves reach the stack only
// when the point or the keys changed, the card hears the drag's messages while a drag is over it, and
// leaving ends that.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/objects/interface_settings.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class DispatcherDragTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_file = std::filesystem::temp_directory_path() / ("dispatcher_drag_test_" + std::to_string(getpid()) + ".sov");
        std::ofstream(m_file) << "script \"Target\"\n"
                                 "on test\n"
                                 "  go to stack \"Target\"\n"
                                 "end test\n"
                                 "on dragMove x, y\n"
                                 "  global gR\n"
                                 "  put \"move\" && x & \",\" & y & \";\" after gR\n"
                                 "  if x > 50 then set the dragAction to \"copy\"\n"
                                 "end dragMove\n"
                                 "on mouseMove x, y\n"
                                 "  global gR\n"
                                 "  put \"mouseMove;\" after gR\n"
                                 "end mouseMove\n"
                                 "on dragLeave\n"
                                 "  global gR\n"
                                 "  put \"leave;\" after gR\n"
                                 "end dragLeave\n";
        ASSERT_NE(RunStackFile(m_file.string(), m_target), kZVExecStatusError);
        ASSERT_NE(m_target, nullptr);
        ASSERT_NE(g_dispatcher, nullptr);
        Run("put empty into gR");
    }
    void TearDown() override
    {
        g_dispatcher->SetDragOver(false);
        ZVEngineGetMouseState().modifiers = 0;
        std::filesystem::remove(m_file);
        ScriptTest::TearDown();
    }

    std::filesystem::path m_file;
    ZVStack *m_target = nullptr;
};

} // namespace

TEST_F(DispatcherDragTest, RepeatedMovesReachTheStackOnceAndAnswerTheAction)
{
    g_dispatcher->OnDragEnter(m_target);
    EXPECT_TRUE(g_dispatcher->IsDragOver());
    EXPECT_EQ(g_dispatcher->OnDragMove(m_target, 10, 20), 0u);
    EXPECT_EQ(g_dispatcher->OnDragMove(m_target, 10, 20), 0u);
    // The same point with other keys held is passed on again.
    ZVEngineGetMouseState().modifiers = 1;
    g_dispatcher->OnDragMove(m_target, 10, 20);
    // A handler that chooses an action is answered at once.
    EXPECT_EQ(g_dispatcher->OnDragMove(m_target, 60, 20), 2u);
    g_dispatcher->OnDragLeave(m_target);
    EXPECT_FALSE(g_dispatcher->IsDragOver());
    EXPECT_EQ(Global("gR"), "move 10,20;move 10,20;move 60,20;leave;");
    // Without a drag over it the card hears plain mouse moves.
    Run("put empty into gR");
    g_dispatcher->OnMouseMove(m_target, 30, 30);
    EXPECT_EQ(Global("gR"), "mouseMove;");
}

// The dragImage a dragStart handler names is looked up for the drag's source when the drag begins, and
// let go when it ends; an id that names no image gives none.
TEST_F(DispatcherDragTest, TheDragImageIsTheImageOfItsIdFromTheSource)
{
    std::filesystem::path t_file =
        std::filesystem::temp_directory_path() / ("dispatcher_drag_image_" + std::to_string(getpid()) + ".sov");
    std::ofstream(t_file) << "script \"Source\"\n"
                             "on test\n"
                             "  global gId\n"
                             "  go to stack \"Source\"\n"
                             "  create image \"pic\"\n"
                             "  put the id of image \"pic\" into gId\n"
                             "  create button \"src\"\n"
                             "  set the rect of button \"src\" to 10, 10, 60, 40\n"
                             "  set the script of button \"src\" to \"on dragStart\" & return & \"global gId\" & return & "
                             "\"set the dragData[\" & quote & \"text\" & quote & \"] to 1\" & return & "
                             "\"set the dragImage to gId\" & return & \"end dragStart\"\n"
                             "end test\n";
    ZVStack *t_stack = nullptr;
    ASSERT_NE(RunStackFile(t_file.string(), t_stack), kZVExecStatusError);
    std::filesystem::remove(t_file);
    ASSERT_NE(t_stack, nullptr);
    const std::string t_id = Global("gId");
    ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    auto StartDrag = [&]() {
        g_dispatcher->OnMouseMove(t_stack, 20, 20);
        t_mouse.buttons_down |= 1;
        g_dispatcher->OnMouseDown(t_stack, 1);
        return g_dispatcher->OnDragStart(t_stack);
    };
    ASSERT_TRUE(StartDrag());
    ZVObject *t_image = g_dispatcher->GetDragImage();
    ASSERT_NE(t_image, nullptr);
    EXPECT_EQ(t_image->GetType(), uint32_t(kZVChunkTypeImage));
    EXPECT_EQ(std::to_string(t_image->GetId()), t_id);
    g_dispatcher->EndDragAsSource(0);
    t_mouse.buttons_down = 0;
    EXPECT_EQ(g_dispatcher->GetDragImage(), nullptr) << "the drag's end lets it go";

    Run("global gId\nput 999999 into gId");
    ASSERT_TRUE(StartDrag());
    EXPECT_EQ(g_dispatcher->GetDragImage(), nullptr) << "no image has that id";
    g_dispatcher->EndDragAsSource(0);
    t_mouse.buttons_down = 0;
}
