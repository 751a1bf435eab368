// The engine event queue: mouse dispatch and click counting, waiting for a click, removing a stack's
// events, the quit request's effect on a tracing debugger, and engine-API objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/script/debugger.h"
#include "engine/script/message_path.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/main_loop.h"
#include "tests/engine/objects/test_object.h"

namespace
{

// Stands where a stack's window would: records what dispatch asks of it (not a stack, so the stack
// operations of dispatch leave it alone).
struct Recorder : TestObject
{
    bool MouseDown(uint32_t p_button) override { return Log("down", p_button); }
    bool DoubleDown(uint32_t p_button) override { return Log("double down", p_button); }
    bool MouseUp(uint32_t p_button) override
    {
        // The lock is noted at the moment of the call, because dispatch has lifted it again by the
        // time a test can look.
        return Log(g_engine.lock_messages ? "up (locked)" : "up", p_button);
    }
    bool DoubleUp(uint32_t p_button) override { return Log("double up", p_button); }
    bool MouseMove(int32_t p_x, int32_t p_y) override
    {
        calls.push_back("move " + std::to_string(p_x) + "," + std::to_string(p_y));
        return true;
    }
    void MouseRelease(uint32_t p_button) override { Log("release", p_button); }
    void KeyFocus() override { calls.push_back("focus"); }
    // Returns true so that the overrides can record a call and report it as handled in one
    // statement.
    bool Log(const char *p_what, uint32_t p_button)
    {
        calls.push_back(std::string(p_what) + " " + std::to_string(p_button));
        return true;
    }
    std::vector<std::string> calls;
};

// Counts its runs and its destruction.
struct ApiObject final : ZVEngineEventObject
{
    ApiObject(std::vector<std::string> &x_log, const char *p_name) : log(x_log), name(p_name) {}
    // The object deletes itself, so it must be made with new and not be touched once the queue has
    // destroyed it. The log is a reference and has to outlive the object.
    void Destroy() override
    {
        log.push_back(name + " destroyed");
        delete this;
    }
    void Run() override { log.push_back(name + " ran"); }
    std::vector<std::string> &log;
    std::string name;
};

// Gives each test an empty queue and a fresh mouse state. Both are global: a leftover click count
// or release time could turn the next test's first press into a double click.
class EventQueueTest : public PoolFixture
{
  protected:
    void SetUp() override
    {
        PoolFixture::SetUp();
        ZVEngineSetGlobalDefaults();
        ZVEventQueueInitialize();
        ZVEngineGetMouseState() = ZVEngineMouseState();
    }
    void TearDown() override
    {
        // Events still queued are dropped while the pool and the engine state they may refer to
        // are there.
        ZVEventQueueFlush();
        ZVEngineGetMouseState() = ZVEngineMouseState();
        ZVEngineSetQuit(false);
        ZVEngineSetExitToTop(false);
        ZVDebugResetState();
        PoolFixture::TearDown();
    }
    static void DispatchAll()
    {
        while (ZVEventQueueDispatchOne())
            ;
    }
    // Lists the queued kinds in order without dispatching them. In the expectations 5 is a menu
    // pick, 6 a reshape, 8 a mouse press or release, 10 a mouse position, 11 a key focus and 20 a
    // posted object.
    static std::vector<uint32_t> Kinds()
    {
        std::vector<uint32_t> t_kinds;
        for (const ZVEngineEvent *t_event = ZVEventQueueGetHead(); t_event != nullptr; t_event = t_event->next)
            t_kinds.push_back(t_event->kind);
        return t_kinds;
    }
};

TEST_F(EventQueueTest, PressesCountClicksWithinTheIntervalAndTheDeltaOnlyForTheStackUnderTheMouse)
{
    Recorder t_stack, t_other;
    // Presses of a stack the mouse is not over are not performed.
    ZVEventQueuePostMousePress(&t_stack, 10, 0, kZVMouseStatePress, 0);
    DispatchAll();
    EXPECT_TRUE(t_stack.calls.empty());

    // Gaining the focus itself reports a move to the last known position, which is the "move 0,0"
    // expected below.
    ZVEventQueuePostMouseFocus(&t_stack, 20, true);
    ZVEventQueuePostMousePosition(&t_stack, 30, 0, 5, 5);
    ZVEventQueuePostMousePress(&t_stack, 100, 0, kZVMouseStatePress, 0);
    ZVEventQueuePostMousePress(&t_stack, 150, 2, kZVMouseStateRelease, 0);
    // Within 250 ms of the release and 4 pixels of the click: a double click, then a triple.
    ZVEventQueuePostMousePress(&t_stack, 200, 0, kZVMouseStatePress, 0);
    // The presses at 200 and 300 come 50 and 80 ms after the releases before them. The third click
    // is reported as a plain "down" and "up", with triple_click set. Button 0 of the event is
    // reported as button 1.
    ZVEventQueuePostMousePress(&t_stack, 220, 0, kZVMouseStateRelease, 0);
    ZVEventQueuePostMousePress(&t_stack, 300, 0, kZVMouseStatePress, 0);
    ZVEventQueuePostMousePress(&t_stack, 310, 0, kZVMouseStateRelease, 0);
    ZVEventQueuePostMousePress(&t_other, 320, 0, kZVMouseStatePress, 2);
    DispatchAll();
    EXPECT_EQ(t_stack.calls, (std::vector<std::string>{"move 0,0", "move 5,5", "down 1", "up 1", "double down 1",
                                                        "double up 1", "down 1", "up 1"}));
    EXPECT_TRUE(t_other.calls.empty());
    EXPECT_TRUE(ZVEngineGetMouseState().triple_click);
    EXPECT_EQ(ZVEngineGetMouseState().last_release_time, 310u);

    // Too late after the release, or moved too far: a single click again.
    t_stack.calls.clear();
    // 600 is 290 ms after the release at 310, over the 250 ms interval, so the time alone makes
    // this a single click.
    ZVEventQueuePostMousePress(&t_stack, 600, 0, kZVMouseStatePress, 2);
    ZVEventQueuePostMousePress(&t_stack, 610, 0, kZVMouseStateRelease, 2);
    ZVEventQueuePostMousePosition(&t_stack, 620, 0, 9, 5);
    // Only 20 ms have passed since the release, but the pointer went from 5 to 9. A distance of 4
    // pixels is already too far.
    ZVEventQueuePostMousePress(&t_stack, 630, 0, kZVMouseStatePress, 2);
    DispatchAll();
    EXPECT_EQ(t_stack.calls, (std::vector<std::string>{"down 3", "up 3", "move 9,5", "down 3"}));
    // The mask has one bit for each button: button 2 is still held, and 1 << 2 is 4.
    EXPECT_EQ(ZVEngineGetMouseState().buttons_down, 4u);
}

TEST_F(EventQueueTest, AReleaseElsewhereIsAnUpWithMessagesLockedThenMouseRelease)
{
    // Messages reach only objects that have an owner.
    TestObject t_owner;
    Recorder t_stack;
    t_stack.SetOwner(&t_owner);
    ZVEventQueuePostMouseFocus(&t_stack, 1, true);
    ZVEventQueuePostMousePress(&t_stack, 1000, 0, kZVMouseStatePress, 1);
    ZVEventQueuePostMousePress(&t_stack, 1001, 0, kZVMouseStateReleaseElsewhere, 1);
    ZVEventQueuePostMouseFocus(&t_stack, 1002, false);
    DispatchAll();
    // The release call gets 0 as its button, not the 2 of the press and the up.
    EXPECT_EQ(t_stack.calls, (std::vector<std::string>{"move 0,0", "down 2", "up (locked) 2", "release 0"}));
    EXPECT_FALSE(g_engine.lock_messages);
    // The message gets through because the lock covers only the up before it.
    EXPECT_EQ(t_stack.received, (std::vector<std::string>{"mouseRelease"}));
    EXPECT_EQ(ZVEngineGetMouseState().mouse_stack.Get(), nullptr);
    // Losing the mouse clears the count, so a later press starts a new click.
    EXPECT_EQ(ZVEngineGetMouseState().click_count, 0u);
}

TEST_F(EventQueueTest, AWaitingClickIsConsumedWithTheMouseEventsBeforeIt)
{
    Recorder t_stack;
    ZVEventQueuePostMousePosition(&t_stack, 1, 0, 5, 6);
    ZVEventQueuePostMousePress(&t_stack, 2, 0, kZVMouseStatePress, 0);
    ZVEventQueuePostKeyFocus(&t_stack, true);
    // A release of another button does not complete the click.
    ZVEventQueuePostMousePress(&t_stack, 3, 0, kZVMouseStateRelease, 2);
    // Without a matching release nothing is consumed, and the four events stay as they were
    // posted.
    EXPECT_FALSE(ZVEventQueueWaitForClick(0));
    EXPECT_EQ(Kinds(), (std::vector<uint32_t>{10, 8, 11, 8}));

    ZVEventQueuePostMousePosition(&t_stack, 4, 0, 7, 8);
    ZVEventQueuePostMousePress(&t_stack, 5, 3, kZVMouseStateRelease, 0);
    ZVEventQueuePostMousePosition(&t_stack, 6, 0, 9, 9);
    EXPECT_TRUE(ZVEventQueueWaitForClick(0));
    // The click is where the pointer was before the press; only what follows the release and the
    // non-mouse events stay.
    EXPECT_EQ(ZVEngineGetMouseState().click_x, 5);
    EXPECT_EQ(ZVEngineGetMouseState().click_y, 6);
    EXPECT_EQ(ZVEngineGetMouseState().modifiers, 3u);
    EXPECT_EQ(Kinds(), (std::vector<uint32_t>{11, 10}));
    // The click is taken out of the queue without being dispatched, so no handler hears of it.
    EXPECT_TRUE(t_stack.calls.empty());
}

TEST_F(EventQueueTest, ClosingAStackRemovesItsWindowEventsAndThoseOfDeletedStacks)
{
    Recorder t_closing, t_staying;
    // Made with new so that it can be deleted while events still name it.
    Recorder *t_deleted = new Recorder();
    std::vector<std::string> t_log;
    ZVEventQueuePostKeyPress(&t_closing, 0, 'a', 97, kZVKeyStateDown);
    ZVEventQueuePostMenuPick(t_deleted, ZVSTR("Item"));
    ZVEventQueuePostMouseFocus(t_deleted, 1, true);
    ZVEventQueuePostWindowReshape(&t_staying, 2.0f);
    ZVEventQueuePostObject(new ApiObject(t_log, "object"));
    const uint16_t t_chars[] = {'x'};
    ZVEventQueuePostImeCompose(&t_closing, true, 0, t_chars, 1);
    ZVEventQueuePostKeyFocus(&t_staying, true);
    delete t_deleted;
    // Closing one stack also sweeps out window events whose own stack is gone, such as the mouse
    // focus of t_deleted.
    ZVEventQueueRemoveForStack(&t_closing);
    // Menu events are not window events: the deleted object's pick stays and does nothing.
    EXPECT_EQ(Kinds(), (std::vector<uint32_t>{5, 6, 20, 11}));
    DispatchAll();
    EXPECT_EQ(t_staying.calls, (std::vector<std::string>{"focus"}));
    // Posted objects belong to no stack, so the removal passes over this one and it still runs.
    EXPECT_EQ(t_log, (std::vector<std::string>{"object ran", "object destroyed"}));
}

// Posting hands the object to the queue, which destroys it exactly once: after its run, or in the
// flush if it never ran.
TEST_F(EventQueueTest, AnObjectPostedAtTheHeadRunsFirstAndFlushingDestroysWhatNeverRan)
{
    std::vector<std::string> t_log;
    ASSERT_TRUE(ZVEventQueuePostObject(new ApiObject(t_log, "second")));
    ASSERT_TRUE(ZVEventQueuePostObjectAtHead(new ApiObject(t_log, "first")));
    ASSERT_TRUE(ZVEventQueuePostObject(new ApiObject(t_log, "never")));
    EXPECT_TRUE(ZVEventQueueDispatchOne());
    EXPECT_TRUE(ZVEventQueueDispatchOne());
    ZVEventQueueFlush();
    EXPECT_FALSE(ZVEventQueueDispatchOne());
    EXPECT_EQ(t_log, (std::vector<std::string>{"first ran", "first destroyed", "second ran", "second destroyed",
                                                "never destroyed"}));
}

TEST_F(EventQueueTest, AnAcceptedQuitRequestLetsATracingDebuggerGo)
{
    Recorder t_traced;
    // Sets up a debugger in the middle of tracing. Accepting the quit has to clear the stack and
    // set both the abort flag and the return value, as the checks below require.
    g_debug.trace_stack = ZVObjectHandle(&t_traced);
    g_debug.trace_abort = false;
    g_debug.trace_return = 0;
    ASSERT_TRUE(ZVEventQueuePostQuitRequest());
    EXPECT_TRUE(ZVEventQueueDispatchOne());
    EXPECT_TRUE(ZVEngineGetQuit());
    EXPECT_EQ(g_debug.trace_stack.Get(), nullptr);
    EXPECT_TRUE(g_debug.trace_abort);
    EXPECT_NE(g_debug.trace_return, 0u);
}

} // namespace
