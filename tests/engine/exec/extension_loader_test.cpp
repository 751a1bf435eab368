// The limits the engine gives the module interpreter: scripts' abort key and abort request, and the room
// the recursion limit leaves.
#include <gtest/gtest.h>

#include "engine/exec/extension_loader.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/main_loop.h"
#include "engine/runtime/screen.h"
#include "engine/script/recursion.h"

namespace
{

class KeyScreen : public ZVScreen
{
  public:
    bool CheckAbortKey() override
    {
        return pressed;
    }
    bool pressed = false;
};

} // namespace

TEST(ExtensionLimitsTest, AModuleRunStopsAtTheAbortKeyOrTheAbortRequest)
{
    ZVScreen *t_saved = g_engine.screen;
    KeyScreen t_screen;
    g_engine.screen = &t_screen;
    ZVEngineSetAbort(false);
    EXPECT_FALSE(ZVExtensionShouldStopRun());
    t_screen.pressed = true;
    EXPECT_TRUE(ZVExtensionShouldStopRun());
    t_screen.pressed = false;
    ZVEngineSetAbort(true);
    EXPECT_TRUE(ZVExtensionShouldStopRun());
    ZVEngineSetAbort(false);
    g_engine.screen = nullptr;
    EXPECT_FALSE(ZVExtensionShouldStopRun());
    g_engine.screen = t_saved;
}

TEST(ExtensionLimitsTest, ModuleFramesGetTheRoomTheRecursionLimitLeaves)
{
    uint32_t t_saved_limit = g_engine.recursion_limit;
    bool t_saved_check = g_engine.check_recursion;
    ZVRecursionRecordStackBase();
    uint64_t t_used = ZVRecursionGetStackUsed();
    g_engine.check_recursion = true;
    g_engine.recursion_limit = 400000;
    // Measured from the callee's frame, a little deeper than this one.
    uint64_t t_room = ZVExtensionRecursionRoom();
    EXPECT_LE(t_room, 400000 - t_used);
    EXPECT_GT(t_room, 400000 - t_used - 1024);
    // Nothing left once the stack already in use reaches the limit.
    g_engine.recursion_limit = uint32_t(t_used);
    EXPECT_EQ(ZVExtensionRecursionRoom(), 0u);
    // With the check off, the stack's own size bounds the frames.
    g_engine.check_recursion = false;
    t_room = ZVExtensionRecursionRoom();
    EXPECT_LE(t_room, ZVEngineGetStackSizeInUse() - t_used);
    EXPECT_GT(t_room, ZVEngineGetStackSizeInUse() - t_used - 1024);
    g_engine.recursion_limit = t_saved_limit;
    g_engine.check_recursion = t_saved_check;
}
