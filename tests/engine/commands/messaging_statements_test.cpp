// Handler calls, send, call, dispatch, do, wait with timed messages, quit, assert and the internal verbs, run
// as real script text through the shared fixture.
#include "tests/engine/commands/script_fixture.h"

#include "engine/exec/exec_messaging.h"
#include "engine/script/parameter.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/property_table.h"
#include "engine/script/debugger.h"
#include "engine/runtime/main_loop.h"

namespace
{

// An object that notes, whenever a message reaches it, which stack is the default and which object the
// target: what send changes and call leaves alone.
class RecordingObject : public ScriptObject
{
  public:
    // The type is always stack, so ScriptObject::GetStack answers with the object itself; that is
    // why send can make it the default stack.
    RecordingObject(const char *p_name, ZVObject *p_owner) : ScriptObject(kZVChunkTypeStack, p_name, p_owner) {}
    ZVExecStatus Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters, ZVObject *p_pass_from) override
    {
        // Both are read before the base class runs the handler, so they show the state in which
        // the message arrived and not what the script made of it. They are noted even when the
        // script has no handler for the message.
        default_stack = ZVEngineGetDefaultStack();
        target = ZVEngineGetTargetObject();
        return ScriptObject::Handle(p_kind, p_name, p_parameters, p_pass_from);
    }
    // Null until a message arrives, then overwritten by each later one, so a test must look at
    // them before sending the next message.
    ZVObject *default_stack = nullptr;
    ZVObject *target = nullptr;
};

class MessagingTest : public ScriptTest
{
  protected:
    void TearDown() override
    {
        // The quit flag and exit code are engine-wide, and the quit test leaves them at true and
        // 3; they are put back so that they do not outlive the test that set them.
        ZVEngineSetQuit(false);
        ZVEngineSetExitCode(0);
        ScriptTest::TearDown();
    }

    // Parse errors of a script, as numbers.
    bool ParsesWithError(const std::string &p_body, uint32_t p_code)
    {
        g_parse_errors.Clear();
        std::string t_script = "on test\n" + p_body + "\nend test\n";
        ZVAutoRelease<ZVStringRef> t_errors;
        // Parsing has to come before the copy below, since it is what fills the list.
        bool t_parsed = m_stack->SetScript(t_script);
        if (!g_parse_errors.CopyAsString(t_errors.Out()))
            return false;
        // The added line feed lets the first line match the same pattern as the later ones. With
        // code 494 the search is for a line feed, "494" and a comma, so neither 1494 nor a 494
        // further along a line counts.
        std::string t_lines = "\n" + std::string(ZVStringGetCString(t_errors.Get()));
        return !t_parsed && t_lines.find("\n" + std::to_string(p_code) + ",") != std::string::npos;
    }
};

TEST_F(MessagingTest, ParametersGoByReferenceOnlyWhereTheHandlerAsks)
{
    // x goes from 1 to 2 through the reference, and addOneByValue changes only its own copy. The
    // array element goes from 5 to 6, which shows that a reference may name an element as well as
    // a whole variable.
    EXPECT_EQ(Run("  put 1 into x\n  addOne x\n  addOneByValue x\n  put 5 into a[\"k\"]\n  addOne a[\"k\"]\n"
                  "  put x & \",\" & a[\"k\"] into gR",
                  "on addOne @p\n  add 1 to p\nend addOne\non addOneByValue p\n  add 1 to p\nend addOneByValue\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "2,6");
}

TEST_F(MessagingTest, ReturnForValueFillsItAndReturnForErrorLeavesTheResult)
{
    const std::string t_handlers = "on giveValue\n  return 5 for value\nend giveValue\n"
                                   "on giveError\n  return \"broken\" for error\nend giveError\n"
                                   "function failing\n  return \"bad\" for error\nend failing\n";
    // "it" is set to "x" before giveError so that the empty brackets in gS prove the error return
    // emptied it; without that step an untouched "it" would still hold 5. gT shows that a function
    // returning for error yields empty as its value.
    ASSERT_EQ(Run("  giveValue\n  put it into gR\n  put \"x\" into it\n  giveError\n  put \"[\" & it & \"]\" into gS\n"
                  "  put \"[\" & failing() & \"]\" into gT",
                  t_handlers),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "5");
    EXPECT_EQ(Global("gS"), "[]");
    EXPECT_EQ(Global("gT"), "[]");
}

TEST_F(MessagingTest, UnhandledCallsAreErrorsNamingTheHandler)
{
    // The same failure has two codes: 573 for a command and 219 for a function call inside an
    // expression.
    EXPECT_EQ(Run("  noSuchCommand 1"), kZVExecStatusError);
    EXPECT_EQ(FirstError(), 573u);
    EXPECT_EQ(Run("  get noSuchFunction(1)"), kZVExecStatusError);
    EXPECT_EQ(FirstError(), 219u);
}

TEST_F(MessagingTest, APrivateHandlerIsFoundBeforeTheFrontScripts)
{
    ScriptObject t_front(kZVChunkTypeStack, "Front", m_root);
    ASSERT_TRUE(t_front.SetScript("on probe\n  global gR\n  put \"front\" into gR\nend probe\n"));
    // The front script is in place for both runs, so the only thing that changes between them is
    // whether the stack's own handler is private.
    ASSERT_TRUE(ZVU_script_ring_insert(kZVScriptRingFront, &t_front));
    EXPECT_EQ(Run("  probe", "private command probe\n  global gR\n  put \"private\" into gR\nend probe\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "private");
    // A public handler of the same name is behind the front script.
    EXPECT_EQ(Run("  probe", "on probe\n  global gR\n  put \"own\" into gR\nend probe\n"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "front");
    // t_front is a local and is destroyed before TearDown clears the rings, so it is taken out
    // here while it still exists.
    ZVU_script_rings_clear();
}

TEST_F(MessagingTest, SendMakesTheTargetsStackTheDefaultAndCallDoesNot)
{
    RecordingObject t_other("Other", m_root);
    ASSERT_TRUE(t_other.SetScript("on probe pA, pB\n  global gR\n  put pA & \"|\" & pB into gR\nend probe\n"));
    // The default starts as a stack other than the target; otherwise the switch made by send and
    // its undoing could not be told apart from no change.
    ZVEngineSetDefaultStack(m_stack);
    ZVExecContext t_context(m_stack, nullptr, nullptr);
    ZVAutoRelease<ZVStringRef> t_message;

    // The text is cut at the comma outside the quotes, giving "a,b" and 1+2; the second piece is
    // evaluated to 3, so the handler writes a,b|3.
    ASSERT_TRUE(ZVStringCreateWithCString("probe \"a,b\",1+2", t_message.Out()));
    ZVEngineExecSendMessage(t_context, t_message.Get(), &t_other);
    EXPECT_EQ(t_context.GetStatus(), kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "a,b|3") << "a quoted comma does not cut, and pieces are evaluated";
    EXPECT_EQ(t_other.default_stack, &t_other);
    EXPECT_EQ(t_other.target, &t_other);
    EXPECT_EQ(ZVEngineGetDefaultStack(), m_stack) << "restored afterwards";

    // An open parenthesis does not protect the comma, so the pieces are "(1" and "z". The first
    // cannot be parsed as an expression and goes over as written.
    ASSERT_TRUE(ZVStringCreateWithCString("probe (1,z", t_message.Out()));
    ZVEngineExecCallMessage(t_context, t_message.Get(), &t_other);
    EXPECT_EQ(Global("gR"), "(1|z") << "a piece that is no expression is passed as its text";
    // The call overwrote what the send had recorded, so this value belongs to the second message.
    EXPECT_EQ(t_other.default_stack, m_stack);
}

TEST_F(MessagingTest, SendReachesItsHandlerWhileMessagesAreLocked)
{
    ASSERT_TRUE(m_stack->SetScript("on probe p\n  global gR\n  put p into gR\nend probe\n"));
    g_engine.lock_messages = true;
    // The control case: the handler exists, but with the force argument false the lock keeps the
    // message from it and the status is "not handled".
    EXPECT_EQ(ZVObjectMessage(m_stack, ZVNAME("probe"), nullptr, true, true, false), kZVExecStatusNotHandled);
    ZVExecContext t_context(m_stack, nullptr, nullptr);
    ZVAutoRelease<ZVStringRef> t_message;
    ASSERT_TRUE(ZVStringCreateWithCString("probe 7", t_message.Out()));
    ZVEngineExecSendMessage(t_context, t_message.Get(), m_stack);
    EXPECT_EQ(t_context.GetStatus(), kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "7");
    EXPECT_TRUE(g_engine.lock_messages) << "locked again afterwards";
    // The lock is an engine-wide flag, so the test takes back what it set.
    g_engine.lock_messages = false;
}

TEST_F(MessagingTest, AMessageNobodyHandlesRunsAsAStatementOfTheTarget)
{
    // "cancel 1" is no handler's: it runs as the cancel command, which takes the queued message away.
    EXPECT_EQ(Run("  send \"later\" to me in 10 seconds\n  send \"cancel 1\" to me"), kZVExecStatusNormal);
    // The message was due in 10 seconds and the script never waits, so an empty queue can only
    // come from the cancel. The 1 works because it is the first message queued on the screen that
    // SetUp makes for each test.
    EXPECT_EQ(g_engine.screen->CountPendingMessages(), 0u);
    // A private handler of the name refuses the statement.
    EXPECT_EQ(Run("  send \"probe\" to me", "private command probe\nend probe\n"), kZVExecStatusError);
    EXPECT_EQ(FirstError(), 529u);
}

TEST_F(MessagingTest, DispatchAnswersInIt)
{
    const std::string t_handlers = "on done\nend done\non passer\n  pass passer\nend passer\n"
                                   "on leaver\n  exit leaver\nend leaver\n";
    // "it" is copied after each dispatch because the next one replaces it. A name without a
    // handler is an answer here and not an error, unlike a plain call, and leaving a handler by
    // exit still counts as handled.
    ASSERT_EQ(Run("  dispatch \"done\"\n  put it into gR\n  dispatch \"nobody\" with 1, 2\n  put \",\" & it after gR\n"
                  "  dispatch \"passer\"\n  put \",\" & it after gR\n  dispatch \"leaver\"\n  put \",\" & it after gR",
                  t_handlers),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "handled,unhandled,passed,handled");
}

// A handler hook that knows one name, "gadgetPing": it notes each call and the first parameter, and
// answers what the test asks for.
std::string s_hook_calls;
// What HookCall hands back as the status of the call; a test changes it to make the hook fail.
ZVExecStatus s_hook_status = kZVExecStatusNormal;
bool HookKnows(ZVNameRef p_name)
{
    // The comparison ignores case, so "GADGETPING" would be taken as well.
    return ZVNameIsEqualToCaseless(p_name, ZVNAME("gadgetPing"));
}
// The return value says whether the hook took the call, and r_status how the call went. A name it
// does not know leaves both r_status and the record untouched.
bool HookCall(ZVNameRef p_name, ZVParameter *p_parameters, ZVExecStatus &r_status)
{
    if (!HookKnows(p_name))
        return false;
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVValueRef> t_value;
    ZVAutoRelease<ZVStringRef> t_text;
    s_hook_calls += "[";
    // Only the head of the parameter list is read. Without parameters, or when the value cannot be
    // had as text, the call is still recorded, as an empty pair of brackets.
    if (p_parameters != nullptr && p_parameters->CopyValue(t_context, t_value.Out()) &&
        t_context.ConvertToString(t_value.Get(), t_text.Out()))
        s_hook_calls += ZVStringGetCString(t_text.Get());
    s_hook_calls += "]";
    // Set even when the status is an error: the hook still returns true, so the call counts as
    // taken and fails with this status.
    r_status = s_hook_status;
    return true;
}
// The same address is given when registering and unregistering, so the record has to last as long
// as the registration; at namespace scope it does.
const ZVEngineHandlerHook kGadgetHook{HookKnows, HookCall};

// Keeps the hook registered for the length of one test, so the tests on plain MessagingTest run
// without it and still see unknown names as unhandled.
class HookTest : public MessagingTest
{
  protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        // The record and the status are globals that keep what the last test left in them, so they
        // are reset before the hook can be called.
        s_hook_calls.clear();
        s_hook_status = kZVExecStatusNormal;
        ASSERT_TRUE(ZVEngineRegisterHook(kZVEngineHookKindHandler, &kGadgetHook));
    }
    void TearDown() override
    {
        // Removed before the base class takes the engine apart, in the reverse order of SetUp.
        ZVEngineUnregisterHook(kZVEngineHookKindHandler, &kGadgetHook);
        MessagingTest::TearDown();
    }
};

TEST_F(HookTest, AHookTakesTheCallsThatNoScriptHandles)
{
    // Commands and functions alike; the hook sees the evaluated parameters.
    EXPECT_EQ(Run("  gadgetPing 1 + 1\n  get gadgetPing(\"x\")\n  put \"done\" into gR"), kZVExecStatusNormal);
    // The command comes first with 1 + 1 already worked out as 2, then the function call with x.
    EXPECT_EQ(s_hook_calls, "[2][x]");
    EXPECT_EQ(Global("gR"), "done");

    // A script handler on the path comes first; the hook hears nothing.
    s_hook_calls.clear();
    EXPECT_EQ(Run("  gadgetPing 3", "on gadgetPing p\n  global gR\n  put \"script \" & p into gR\nend gadgetPing\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "script 3");
    EXPECT_EQ(s_hook_calls, "");

    // The name is the hook's: a private handler of the script does not stand in for it.
    EXPECT_EQ(Run("  gadgetPing 4", "private command gadgetPing p\n  global gR\n  put \"private\" into gR\n"
                                    "end gadgetPing\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(s_hook_calls, "[4]");
    // gR still holds "script 3" from the run before, since globals survive from one Run to the
    // next within a test; the check is therefore only that the private handler did not write to
    // it.
    EXPECT_NE(Global("gR"), "private");

    // A failing hook fails the call with its own status, as a failing handler does; a name no hook knows
    // is still unhandled.
    s_hook_status = kZVExecStatusError;
    s_hook_calls.clear();
    EXPECT_EQ(Run("  gadgetPing 5"), kZVExecStatusError);
    EXPECT_EQ(s_hook_calls, "[5]");
    // 573 would mean the call was treated as unhandled although the hook had taken it.
    EXPECT_NE(FirstError(), 573u);
    EXPECT_EQ(Run("  gadgetPong 5"), kZVExecStatusError);
    EXPECT_EQ(FirstError(), 573u);
}

TEST_F(MessagingTest, DispatchMakesItsTargetAndTheCardItWasReachedThroughTheEnginesTarget)
{
    ScriptObject t_card(kZVChunkTypeCard, "Card", m_root);
    // A known target without a part is set first, so that the checks at the end can see both
    // values come back.
    ZVEngineSetTarget(m_stack, nullptr);
    ZVObject *t_part_seen = nullptr;
    // Adds the target part to what RecordingObject notes, again before the handler runs.
    struct PartProbe : RecordingObject
    {
        using RecordingObject::RecordingObject;
        // Handle writes through this pointer without testing it, so it must be set before the
        // first message arrives.
        ZVObject **seen = nullptr;
        ZVExecStatus Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters, ZVObject *p_from) override
        {
            *seen = ZVEngineGetTargetPart();
            return RecordingObject::Handle(p_kind, p_name, p_parameters, p_from);
        }
    } t_probe("Probe", m_root);
    t_probe.seen = &t_part_seen;
    ASSERT_TRUE(t_probe.SetScript("on probe\nend probe\n"));

    ZVExecContext t_context(m_stack, nullptr, nullptr);
    // The probe is the object dispatched to and the card is the part it was reached through; they
    // are separate arguments and end up as target object and target part.
    ZVEngineExecDispatch(t_context, kZVDispatchKindCommand, ZVNAME("probe"), &t_probe, &t_card, nullptr);
    EXPECT_EQ(t_context.GetStatus(), kZVExecStatusNormal);
    EXPECT_EQ(t_probe.target, &t_probe);
    EXPECT_EQ(t_part_seen, &t_card);
    EXPECT_EQ(ZVEngineGetTargetObject(), m_stack) << "the previous target comes back";
    EXPECT_EQ(ZVEngineGetTargetPart(), nullptr);
    // TearDown deletes m_stack, so the target is cleared and does not go on naming it.
    ZVEngineSetTarget(nullptr, nullptr);
}

TEST_F(MessagingTest, DoRunsTextInTheHandlersScopeAndInCaller)
{
    // The first do sees x as 2 and writes 42. setInCaller has no x of its own in play: its do runs
    // in the scope of "test" and makes x there 5, which is then appended to give 425.
    EXPECT_EQ(Run("  put 2 into x\n  do \"put x * 21 into gR\"\n  setInCaller\n  put x after gR",
                  "on setInCaller\n  do \"put 5 into x\" in caller\nend setInCaller\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "425");
    // "test" is sent by the fixture and not called from another handler, so there is no caller
    // whose scope could be used.
    EXPECT_EQ(Run("  do \"put 1\" in caller"), kZVExecStatusError);
    EXPECT_EQ(FirstError(), 778u);
}

TEST_F(MessagingTest, TimedMessagesArriveInDueOrderDuringAWaitWithMessages)
{
    const std::string t_handlers = "on pulse n\n  global gR\n  put n after gR\nend pulse\n";
    // Both zero-tick messages are already due during the first wait, yet the first bar is written
    // before them because that wait takes no messages. The second wait is longer than 30
    // milliseconds, so pulse 3 arrives in it too, after 1 and 2 although it was queued first.
    ASSERT_EQ(Run("  put empty into gR\n  send \"pulse 3\" to me in 30 milliseconds\n  send \"pulse 1\" to me in 0 ticks\n"
                  "  send \"pulse 2\" to me in 0 ticks\n  wait 1 tick\n  put \"|\" after gR\n"
                  "  wait 100 milliseconds with messages\n  put \"|\" after gR",
                  t_handlers),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "|123|") << "a wait without messages delivers none; equal times keep their order";
    EXPECT_EQ(g_engine.screen->CountPendingMessages(), 0u);
}

TEST_F(MessagingTest, CancelRemovesAQueuedMessageAndIgnoresUnknownIds)
{
    // The final wait runs well past the 10 milliseconds, so a message that was not cancelled would
    // have written "pulsed". The ids 0 and 99999 belong to nothing queued and must not stop the
    // handler.
    ASSERT_EQ(Run("  put empty into gR\n  send \"pulse\" to me in 10 milliseconds\n  cancel 1\n  cancel 0\n"
                  "  cancel 99999\n  wait 50 milliseconds with messages",
                  "on pulse\n  global gR\n  put \"pulsed\" into gR\nend pulse\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "");
}

TEST_F(MessagingTest, WaitUntilTestsItsConditionBetweenMessages)
{
    // The condition is false at first and only the queued handler can make it true, so the wait
    // has to deliver messages and test again after them. "done" is appended to the 1 that setFlag
    // wrote.
    ASSERT_EQ(Run("  put 0 into gR\n  send \"setFlag\" to me in 20 milliseconds\n  wait until gR is 1 with messages\n"
                  "  put \"done\" after gR",
                  "on setFlag\n  global gR\n  put 1 into gR\nend setFlag\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "1done");
}

TEST_F(MessagingTest, QuitStoresTheExitCodeAndUnwindsTheScript)
{
    // Run sends to m_stack but does not make it the default stack, so the test does that itself.
    ZVEngineSetDefaultStack(m_stack);
    EXPECT_EQ(Run("  put 1 into gR\n  quit 3\n  put 2 into gR",
                  "on shutDown\n  global gS\n  put \"shut\" into gS\nend shutDown\n"),
              kZVExecStatusNormal);
    // The second put never runs, yet the status is normal: quit ends the handler without raising
    // an error.
    EXPECT_EQ(Global("gR"), "1");
    EXPECT_EQ(Global("gS"), "shut");
    EXPECT_TRUE(ZVEngineGetQuit());
    EXPECT_EQ(ZVEngineGetExitCode(), 3);
}

TEST_F(MessagingTest, AShutDownRequestThatIsNotPassedStopsQuit)
{
    ZVEngineSetDefaultStack(m_stack);
    // The handler does not pass the request, which counts as a refusal; quit then returns and the
    // next statement runs. The test above has no such handler, and there the quit goes through.
    EXPECT_EQ(Run("  quit\n  put \"went on\" into gR", "on shutDownRequest\nend shutDownRequest\n"),
              kZVExecStatusNormal);
    EXPECT_FALSE(ZVEngineGetQuit());
    EXPECT_EQ(Global("gR"), "went on");
}

TEST_F(MessagingTest, InsertAndRemoveChangeTheScriptRings)
{
    EXPECT_EQ(Run("  insert the script of me into back"), kZVExecStatusNormal);
    EXPECT_TRUE(ZVU_script_ring_contains(kZVScriptRingBack, m_stack));
    EXPECT_FALSE(ZVU_script_ring_contains(kZVScriptRingFront, m_stack));
    EXPECT_EQ(Run("  remove the script of me from back"), kZVExecStatusNormal);
    EXPECT_FALSE(ZVU_script_ring_contains(kZVScriptRingBack, m_stack));
    // "the" may be left out, and "remove all" empties the ring without naming the object.
    EXPECT_EQ(Run("  insert script of me into front\n  remove all from front"), kZVExecStatusNormal);
    EXPECT_FALSE(ZVU_script_ring_contains(kZVScriptRingFront, m_stack));
}

TEST_F(MessagingTest, StacksInUseHearLibraryStackAndReleaseStack)
{
    ASSERT_TRUE(m_stack->SetScript("on libraryStack\n  global gR\n  put \"in\" after gR\nend libraryStack\n"
                                   "on releaseStack\n  global gR\n  put \"out\" after gR\nend releaseStack\n"));
    ZVExecContext t_context(m_stack, nullptr, nullptr);
    // The second start adds no entry but does send libraryStack again, hence "in" twice. One stop
    // is enough to take the stack out, which gives a single "out".
    ZVEngineExecStartUsingStack(t_context, m_stack);
    ZVEngineExecStartUsingStack(t_context, m_stack);
    EXPECT_EQ(ZVEngineGetUsedStackCount(), 1u) << "a stack is in use once";
    ZVEngineExecStopUsingStack(t_context, m_stack);
    EXPECT_EQ(ZVEngineGetUsedStackCount(), 0u);
    EXPECT_EQ(Global("gR"), "ininout");
}

TEST_F(MessagingTest, EndlessRecursionThroughSendEndsWithErrorTwoAndTheEngineGoesOn)
{
    EXPECT_EQ(Run("  recurse", "on recurse\n  send \"recurse\" to me\nend recurse\n"), kZVExecStatusError);
    std::vector<uint32_t> t_errors = Errors();
    ASSERT_FALSE(t_errors.empty());
    // Error 2 has to be the innermost one, the recursion limit itself, and not something reported
    // while the sends unwind.
    EXPECT_EQ(t_errors.front(), 2u);
    // Each level of send enters a context and lifts the message lock for a while; after the
    // failure the stack of contexts must be empty and the lock off, as before the run.
    EXPECT_EQ(ZVDebugGetContextStackDepth(), 0u);
    EXPECT_FALSE(g_engine.lock_messages);
    EXPECT_EQ(Run("  put \"alive\" into gR"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "alive");
}

TEST_F(MessagingTest, AssertionsReportThroughAssertError)
{
    const std::string t_handler = "on assertError pHandler, pLine\n  global gR\n  put pHandler & \",\" & pLine into gR\nend assertError\n";
    // These two pass because the opposite of success is expected: the first expression is false,
    // and evaluating the second fails. That failure must not end the handler, or the put would not
    // be reached.
    EXPECT_EQ(Run("  assert false 1 = 2\n  assert failure noSuchFunction()\n  put \"passed\" into gR", t_handler),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "passed");
    EXPECT_EQ(Run("  put empty into gR\n  assert 1 = 2", t_handler), kZVExecStatusNormal);
    // Lines are counted from the start of the script: "on test" is 1, the global line Run adds is
    // 2, the first put is 3 and the assert is 4.
    EXPECT_EQ(Global("gR"), "test,4");
}

TEST_F(MessagingTest, InternalVerbsMustBeKnown)
{
    EXPECT_TRUE(ParsesWithError("  _internal nothing", 494));
    // The first word is known here but the second is not a verb of it, and the code is the same as
    // for an unknown first word.
    EXPECT_TRUE(ParsesWithError("  _internal vectorpath \"M0 0\"", 494));
    EXPECT_TRUE(ParsesWithError("  _internal VECTORPATH getbbox \"M0 0\"", 494)) << "the verbs are case-sensitive";
    EXPECT_TRUE(ParsesWithError("  wait", 450));
    EXPECT_TRUE(ParsesWithError("  send", 369));
    EXPECT_TRUE(ParsesWithError("  dispatch \"x\" with", 479));
    EXPECT_TRUE(ParsesWithError("  insert script of me into middle", 200));
}

} // namespace
