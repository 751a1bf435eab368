// The debugger hooks over small script objects: a stack "Main" with a card and a button "OK" under a root
// that stands for the dispatcher, and a debugger object inserted as a front script, as a debugger stack
// does. Handlers run what the parser can run now ("global gTest" runs as nothing) plus test statements
// appended to them, which log, read parameters, fail, or set the trace state the way the debugger's
// script sets traceReturn and traceAbort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/exec/exec_messaging.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/local_clipboard.h"
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_text_services.h"
#include "engine/objects/parent_script.h"
#include "engine/objects/redraw.h"
#include "engine/script/debugger.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"
#include "engine/script/script_handler.h"
#include "engine/script/statement.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/password_stack.h"
#include "engine/stacks/stack_file.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "tests/engine/objects/test_object.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"
#include "foundation/string.h"
#include "engine/runtime/screen.h"

namespace
{
// What the test handlers did, in order; most tests compare the whole of it. It outlives a test, so
// SetUp() empties it.
std::vector<std::string> s_log;
// The objects that ResolveWorldObjectText() can find by name. The pointers are not owned, so an
// entry has to be removed no later than its object is destroyed: a ScriptObject does this in its
// destructor, stacks and cards need ForgetObject().
std::vector<ZVObject *> s_world;

using Action = std::function<void(ZVExecContext &)>;

// Runs a C++ function as a statement of a script handler, so that a test can look at or change
// state while the script runs. The line given is the one that breakpoints are compared with and
// that trace messages report.
class ActionStatement : public ZVStatement
{
  public:
    ActionStatement(Action p_action, uint16_t p_line) : m_action(std::move(p_action))
    {
        m_line = p_line;
        m_column = 1;
    }
    void Exec(ZVExecContext &x_context) override
    {
        // Set before the action runs, so that an action that sets no status counts as having
        // succeeded and one that fails, like Fail(), only has to set the error status.
        x_context.SetStatus(kZVExecStatusNormal);
        m_action(x_context);
    }

  private:
    Action m_action;
};

std::string Text(ZVValueRef p_value)
{
    ZVAutoRelease<ZVStringRef> t_text;
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    if (p_value == nullptr || !t_context.ConvertToString(p_value, t_text.Out()))
        return "<none>";
    return ZVStringGetCString(t_text.Get());
}

// For getters that hand over a reference: the text is copied first, then the reference is
// released. The caller must not use p_text afterwards.
std::string Take(ZVStringRef p_text)
{
    std::string t_text = Text(p_text);
    ZVValueRelease(p_text);
    return t_text;
}

// The caller owns the reference; in the tests it goes straight into a ZVAutoRelease.
ZVStringRef Str(const char *p_text)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
    return t_string;
}

// Breakpoints, watches and contexts are read back by long id, so the expected texts are built with
// this instead of being written out.
std::string LongId(ZVObject *p_object)
{
    ZVAutoRelease<ZVStringRef> t_id;
    EXPECT_TRUE(p_object->GetNames(kZVObjectNameFormLongId, t_id.Out()));
    return Text(t_id.Get());
}

// The value of a parameter or variable of the running handler.
std::string Read(ZVExecContext &x_context, const char *p_name)
{
    ZVVarRef *t_ref = nullptr;
    if (!x_context.FindVariable(ZVNAME(p_name), t_ref))
        return "<unknown>";
    ZVVariable *t_variable = t_ref->GetVariable(x_context);
    delete t_ref;
    return t_variable != nullptr ? Text(t_variable->GetValueRef()) : "<none>";
}

Action Log(const std::string &p_text)
{
    // The text is captured by value, because the action runs long after the call that made it has
    // returned.
    return [p_text](ZVExecContext &) { s_log.push_back(p_text); };
}

// Logs the message name and the parameters of a debugger handler "on <name> pHandler, pLine, pColumn, pText".
Action LogTrace(const std::string &p_name)
{
    return [p_name](ZVExecContext &x_context) {
        s_log.push_back(p_name + " " + Read(x_context, "pHandler") + "," + Read(x_context, "pLine") + "," +
                        Read(x_context, "pText"));
    };
}

// Setting trace_return ends the wait that follows a trace message. A debugger handler that does
// not include this action leaves the script suspended until some other message sets it.
Action Resume()
{
    return [](ZVExecContext &) { g_debug.trace_return = 1; };
}

Action Fail()
{
    return [](ZVExecContext &x_context) { x_context.SetStatus(kZVExecStatusError); };
}

class ScriptObject : public ZVObject
{
  public:
    ScriptObject(ZVChunkType p_type, const char *p_type_name, const char *p_name, ZVObject *p_owner, uint32_t p_id)
        : m_type(p_type), m_type_name(p_type_name)
    {
        SetNameFromCString(p_name);
        SetOwner(p_owner);
        m_id = p_id;
        s_world.push_back(this);
    }
    // Passing the end iterator to erase() is undefined, so the object must still be registered at
    // this point: a ScriptObject must not also be given to ForgetObject().
    ~ScriptObject() override { s_world.erase(std::find(s_world.begin(), s_world.end(), this)); }

    ZVChunkType GetType() const override { return m_type; }
    const char *GetTypeString() const override { return m_type_name; }
    ZVObjectHandle GetStack() override
    {
        if (m_type == kZVChunkTypeStack)
            return GetHandle();
        return ZVObject::GetStack();
    }
    ZVExecStatus Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters, ZVObject *p_pass_from) override
    {
        return ZVObjectHandleBase(this, p_kind, p_name, p_parameters, p_pass_from);
    }

    // Destroying the old handler list takes the statements added by Program() with it, so
    // Program() has to be called again after each new script.
    void SetScript(const char *p_script)
    {
        ZVAutoRelease<ZVStringRef> t_text(Str(p_script));
        SetScriptText(t_text.Get());
        DestroyHandlerList();
        ASSERT_TRUE(ParseScript(false, true)) << p_script;
    }

    // Appends the actions to the handler at the line given.
    void Program(const char *p_name, std::vector<Action> p_actions, uint16_t p_line = 0)
    {
        ASSERT_NE(m_handlers, nullptr);
        ZVScriptHandler *t_handler = m_handlers->FindInKind(kZVScriptHandlerKindMessage, ZVNAME(p_name));
        ASSERT_NE(t_handler, nullptr) << p_name;
        // Actions are chained after the handler's last statement, so a handler needs at least one
        // statement of its own. That is why the test scripts hold a "global gTest" even where they
        // use no such variable.
        ZVStatement *t_tail = t_handler->GetStatements();
        ASSERT_NE(t_tail, nullptr);
        while (t_tail->GetNext() != nullptr)
            t_tail = t_tail->GetNext();
        for (Action &t_action : p_actions)
        {
            // The statement becomes part of the handler's chain and is not deleted here.
            ZVStatement *t_statement = new ActionStatement(std::move(t_action), p_line);
            t_tail->SetNext(t_statement);
            t_tail = t_statement;
        }
    }

  private:
    ZVChunkType m_type;
    const char *m_type_name;
};

ZVExecStatus Send(ZVObject *p_object, const char *p_message)
{
    return ZVObjectMessage(p_object, ZVNAME(p_message), nullptr, true, false, false);
}
} // namespace

// ---- What the debugger asks of the interface and stacks, answered from the registered objects.

static bool ResolveWorldObjectText(ZVExecContext &, ZVStringRef p_text, ZVObject *&r_object, uint32_t &r_part)
{
    // The first registered object whose type and name match wins, and objects without a name are
    // passed over. No match gives null and false, which is how the tests get an unreadable
    // reference out of "button \"Nobody\"".
    r_part = 0;
    for (ZVObject *t_object : s_world)
        if (t_object->GetName() != nullptr &&
            ZVU_match_object_name(p_text, t_object->GetType(), t_object->GetName()))
        {
            r_object = t_object;
            return true;
        }
    r_object = nullptr;
    return false;
}
static constexpr ZVObjectTextServices kWorldObjectText = {ResolveWorldObjectText};

// A stack made by the stack factory, known to the object lookups of these tests.
ZVStack *NewStack(const char *p_name, ZVObject *p_owner, uint32_t p_id)
{
    // Unlike a ScriptObject, a stack does not take itself out of s_world, so the caller has to
    // pass it to ForgetObject() before deleting it.
    ZVStack *t_stack = MakeRealStack(p_name);
    t_stack->SetOwner(p_owner);
    t_stack->SetIdCounter(p_id);
    s_world.push_back(t_stack);
    return t_stack;
}

void ForgetObject(ZVObject *p_object)
{
    s_world.erase(std::find(s_world.begin(), s_world.end(), p_object));
}

// A locked copy of the stack: given a password, written as a stack file and read back, as a protected
// stack is found on disk. Null when either step failed.
ZVStack *LoadLockedCopy(ZVStack *p_stack, const char *p_password)
{
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVStringRef> t_password(Str(p_password));
    // The factory makes password stacks.
    static_cast<ZVPasswordStack *>(p_stack)->SetPassword(t_context, t_password.Get());
    // SetPassword() reports a failure through the context, so the status is asked before the stack
    // is written out.
    if (t_context.GetStatus() == kZVExecStatusError)
        return nullptr;
    ZVAutoRelease<ZVStreamRef> t_out;
    ZVAutoRelease<ZVStringRef> t_message;
    if (!ZVMemoryOutputStreamCreate(t_out.Out()) ||
        ZVStackFileWriteBinaryStack(t_out.Get(), p_stack, 8100, t_message.Out()) != kZVIOStatusNormal)
        return nullptr;
    // The finished stream hands its bytes over to this function, which has to free them once the
    // stack has been read back.
    void *t_buffer = nullptr;
    size_t t_length = 0;
    if (!ZVMemoryOutputStreamFinish(t_out.Get(), t_buffer, t_length))
        return nullptr;
    ZVAutoRelease<ZVStreamRef> t_in;
    ZVStack *t_loaded = nullptr;
    ZVAutoRelease<ZVStringRef> t_error;
    if (ZVMemoryInputStreamCreate(t_buffer, t_length, t_in.Out()))
        ZVStackFileLoadBinaryStack(ZVSTR("/tmp/locked.zv"), ZVSTR("locked.zv"), t_in.Get(), nullptr, t_loaded,
                                   t_error.Out());
    // The input stream reads from t_buffer, so it has to be gone before the buffer is freed.
    // t_loaded is still null here if the stream could not be made.
    t_in.Reset();
    ZVMemoryDeallocate(t_buffer);
    return t_loaded;
}

// Builds two branches under the root: "Main" with its card and the button "OK", whose script is
// debugged, and "Tools" with the button "Debugger", whose script answers the trace messages.
// Breakpoints, watches, script rings and engine globals are shared by the whole process, so what
// SetUp() and a test change there is undone in TearDown().
class DebuggerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The defaults come first, so that the screen and the tool assigned to g_engine below are
        // not reset again.
        ZVEngineSetGlobalDefaults();
        ASSERT_TRUE(ZVDeletedObjectsInitialize());
        g_engine.screen = new ZVScreen();
        g_engine.tool = kZVToolBrowse;
        ZVRecursionRecordStackBase();
        s_log.clear();
        ZVDebugResetState();

        m_root = new ScriptObject(kZVChunkTypeNone, "dispatcher", "root", nullptr, 0);
        m_stack = NewStack("Main", m_root, 1);
        ASSERT_TRUE(m_stack->EnsureCard());
        m_card = m_stack->GetCurrentCard();
        ASSERT_TRUE(m_card->SetNameFromCString("One"));
        // The card is made by the stack and not by the ScriptObject constructor, so it has to be
        // registered by hand before object references can find it.
        s_world.push_back(m_card);
        m_button = new ScriptObject(kZVChunkTypeButton, "button", "OK", m_card, 3);
        m_tools = NewStack("Tools", m_root, 4);
        m_debugger = new ScriptObject(kZVChunkTypeButton, "button", "Debugger", m_tools, 5);
        m_button->SetScript(kTwoLines);
        m_button->Program("mouseUp", {Log("after")}, 4);
        ASSERT_TRUE(ZVU_script_ring_insert(kZVScriptRingFront, m_debugger));
    }

    void TearDown() override
    {
        // The rings, breakpoints and watches refer to the objects, so they are cleared while the
        // objects still exist.
        ZVU_script_rings_clear();
        ZVDebugClearBreakpoints(nullptr);
        ZVDebugClearWatches();
        ZVDebugResetState();
        // Objects go before their owners: the debugger button before "Tools", the button "OK"
        // before the card and stack that hold it, and the root last.
        delete m_debugger;
        ForgetObject(m_tools);
        delete m_tools;
        delete m_button;
        // The stack deletes its card.
        ForgetObject(m_card);
        // The stack and its card have to leave s_world by hand before they are deleted, or later
        // lookups would follow dead pointers.
        ForgetObject(m_stack);
        delete m_stack;
        delete m_root;
        ZVParentScriptFinalize();
        ZVU_reset_execution_state(true);
        g_exec_errors.Clear();
        g_parse_errors.Clear();
        ZVMessagePathResetState();
        ZVEngineSetDefaultStack(nullptr);
        delete g_engine.screen;
        g_engine.screen = nullptr;
        ZVDeletedObjectsFinalize();
        ZVExecFinalizeGlobals();
        // Catches a test, or a debugger hook, that pushed a context without popping it.
        EXPECT_EQ(ZVDebugGetContextStackDepth(), 0u);
    }

    // This replaces the whole script, so the actions have to be added with Program() after it and
    // not before.
    void Debugger(const char *p_script) { m_debugger->SetScript(p_script); }

    // The text replaces the list as a whole: after a call that names the button "OK", a breakpoint
    // set earlier on another object is gone.
    void SetBreakpoints(const char *p_text)
    {
        ZVExecContext t_context(m_button, nullptr, nullptr);
        ZVAutoRelease<ZVStringRef> t_text(Str(p_text));
        ZVDebugSetBreakpoints(t_context, t_text.Get());
    }

    std::string Breakpoints()
    {
        ZVStringRef t_text = nullptr;
        EXPECT_TRUE(ZVDebugGetBreakpoints(t_text));
        return Take(t_text);
    }

    static constexpr const char *kTwoLines = "on mouseUp\n  global gTest\n  global gTest\nend mouseUp\n";

    ScriptObject *m_root = nullptr;
    ZVStack *m_stack = nullptr;
    ZVCard *m_card = nullptr;
    ScriptObject *m_button = nullptr;
    ZVStack *m_tools = nullptr;
    ScriptObject *m_debugger = nullptr;
    // As a member it is in place before SetUp() runs and stays until after TearDown(), so object
    // references resolve through s_world for the whole test.
    ZVSeamScope<ZVObjectTextServices> m_object_text{g_zv_object_text_services, kWorldObjectText};
};

constexpr const char *kTraceBreak = "on traceBreak pHandler, pLine, pColumn, pText\n  global gTest\nend traceBreak\n";

// The number a global holds, as a script would read it; NaN when there is no such global or no number.
static double GlobalNumber(const char *p_name)
{
    ZVVariable *t_global = ZVVariableFindGlobalByCString(p_name);
    // NaN is unequal to every number, so a missing or unreadable global fails an EXPECT_EQ instead
    // of passing for 0.
    double t_real = std::nan("");
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    if (t_global == nullptr || !t_context.ConvertToReal(t_global->GetValueRef(), t_real))
        return std::nan("");
    return t_real;
}

// ---- Breakpoints.

TEST_F(DebuggerTest, ABreakpointReachesTheDebuggersHandlerWithTheSuspendedScriptsState)
{
    Debugger(kTraceBreak);
    std::vector<std::string> t_seen;
    m_debugger->Program("traceBreak", {LogTrace("traceBreak"), [&](ZVExecContext &) {
        // What the debugger sees while the script is suspended.
        t_seen.push_back(Text(ZVNameGetString(ZVExecGetResultVariable()->GetName())));
        // While the debugger's handler runs, the depth is 1 and context 0 is the button's: the
        // suspended mouseUp is on the stack and the debugger's own handler does not add itself.
        t_seen.push_back(std::to_string(ZVDebugGetContextStackDepth()));
        t_seen.push_back(ZVDebugGetContextAt(0)->GetObject() == m_button ? "button" : "other");
        t_seen.push_back(ZVDebugGetStoppedStack() == m_stack ? "Main stopped" : "not stopped");
        t_seen.push_back(ZVDebugIsTracingOrBreakpointSet() ? "breakpoints" : "none");
    }, Resume()});
    SetBreakpoints("button \"OK\",3,x > 3");
    EXPECT_TRUE(ZVDebugIsTracingOrBreakpointSet());

    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    // The condition travels as text: the engine does not evaluate it.
    EXPECT_EQ(s_log, (std::vector<std::string>{"traceBreak mouseUp,3,x > 3", "after"}));
    EXPECT_EQ(t_seen, (std::vector<std::string>{"ZVdebugresult", "1", "button", "Main stopped", "breakpoints"}));
    // Once the script goes on, the result variable is no longer the debugger's, so the debugger's
    // handlers cannot change "the result" of the script they interrupted.
    EXPECT_NE(ZVExecGetResultVariable(), nullptr);
    EXPECT_FALSE(ZVNameIsEqualToCaseless(ZVExecGetResultVariable()->GetName(), ZVNAME("ZVdebugresult")));
    EXPECT_EQ(ZVDebugGetStoppedStack(), nullptr);
    EXPECT_EQ(g_debug.trace_done_target.Get(), m_button);
}

TEST_F(DebuggerTest, ABreakpointInARepeatWithBodyIsMetOnEveryPass)
{
    // The body's statements are worked out on numbers directly while no breakpoint is set; with one set, each
    // pass reaches the debugger at the statement and the loop still gives its number.
    m_button->SetScript("on mouseUp\n  global gTest\n  put 0 into gTest\n  repeat with i = 1 to 3\n"
                        "    put gTest + i * 2 into gTest\n    put gTest mod 5 into tLast\n  end repeat\nend mouseUp\n");
    Debugger(kTraceBreak);
    m_debugger->Program("traceBreak", {LogTrace("traceBreak"), Resume()});
    SetBreakpoints("button \"OK\",6");
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(s_log, (std::vector<std::string>{"traceBreak mouseUp,6,", "traceBreak mouseUp,6,",
                                               "traceBreak mouseUp,6,"}));
    EXPECT_EQ(GlobalNumber("gTest"), 12.0);
}

TEST_F(DebuggerTest, ABreakpointSetWhileARepeatWithRunsIsMetFromTheNextPassOn)
{
    // The loop began without breakpoints, reading and storing its variable directly; the one set in its
    // second pass stops each later pass at the statement.
    m_button->SetScript("on mouseUp\n  global gTest\n  put 0 into gTest\n  repeat with i = 1 to 4\n"
                        "    put gTest + i into gTest\n    if i = 2 then arm\n  end repeat\nend mouseUp\n"
                        "on arm\n  global gTest\nend arm\n");
    m_button->Program("arm", {[this](ZVExecContext &) { SetBreakpoints("button \"OK\",5"); }});
    Debugger(kTraceBreak);
    m_debugger->Program("traceBreak", {LogTrace("traceBreak"), Resume()});
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(s_log, (std::vector<std::string>{"traceBreak mouseUp,5,", "traceBreak mouseUp,5,"}));
    EXPECT_EQ(GlobalNumber("gTest"), 10.0);
}

TEST_F(DebuggerTest, ABreakpointSetWhileAKeyLoopRunsIsMetFromTheNextPassOn)
{
    // The loop over the keys began without breakpoints, its body compiled; the breakpoint set in its second
    // pass stops each later pass at the element's statement, and every element is still added.
    m_button->SetScript("on mouseUp\n  global gTest\n  put 0 into gTest\n  repeat with i = 1 to 4\n"
                        "    put i * 10 into tArray[i]\n  end repeat\n  put 0 into tPass\n"
                        "  repeat for each key tKey in tArray\n    add tArray[tKey] to gTest\n    add 1 to tPass\n"
                        "    if tPass = 2 then arm\n  end repeat\nend mouseUp\n"
                        "on arm\n  global gTest\nend arm\n");
    m_button->Program("arm", {[this](ZVExecContext &) { SetBreakpoints("button \"OK\",9"); }});
    Debugger(kTraceBreak);
    m_debugger->Program("traceBreak", {LogTrace("traceBreak"), Resume()});
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(s_log, (std::vector<std::string>{"traceBreak mouseUp,9,", "traceBreak mouseUp,9,"}));
    EXPECT_EQ(GlobalNumber("gTest"), 100.0);
}

TEST_F(DebuggerTest, ABehaviorsHandlerStopsAtTheBehaviorsBreakpointsOnly)
{
    ScriptObject *t_behavior = new ScriptObject(kZVChunkTypeButton, "button", "Behavior", m_card, 6);
    t_behavior->SetScript("on mouseDown\n  global gTest\n  global gTest\nend mouseDown\n");
    // Set as the behavior property sets it: resolved to the object directly.
    ASSERT_TRUE(ZVObjectSetParentScriptReference(m_button, 6, ZVNAME("Main")));
    ZVParentScriptUseInherit(m_button->GetParentScript(), t_behavior);
    ASSERT_EQ(m_button->GetParentScriptObject(), t_behavior);
    Debugger(kTraceBreak);
    m_debugger->Program("traceBreak", {LogTrace("traceBreak"), Resume()});

    struct Case
    {
        const char *breakpoints;
        std::vector<std::string> log;
    } t_cases[] = {
        {"button \"Behavior\",3", {"traceBreak mouseDown,3,"}},
        {"button \"OK\",3", {}},
    };
    // In both cases mouseDown is sent to the button "OK", which has no such handler and runs the
    // behavior's. The breakpoint has to match the object whose script holds the handler, so the
    // one set on "OK" at the same line stops nothing.
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.breakpoints);
        s_log.clear();
        SetBreakpoints(t_case.breakpoints);
        EXPECT_EQ(Send(m_button, "mouseDown"), kZVExecStatusNormal);
        EXPECT_EQ(s_log, t_case.log);
    }
    delete t_behavior;
}

TEST_F(DebuggerTest, TheWaitForTraceReturnDispatchesEvents)
{
    // The debugger lets the script go on later, from a message delivered during the wait.
    Debugger("on traceBreak pHandler, pLine, pColumn, pText\n  global gTest\nend traceBreak\n"
             "on resume\n  global gTest\nend resume\n");
    // This handler has no Resume(): it queues a message that is due at once and returns, so the
    // script stays suspended. The wait has to deliver "resume" for the script to go on; if it did
    // not dispatch events, the test would not end.
    m_debugger->Program("traceBreak", {LogTrace("traceBreak"), [&](ZVExecContext &) {
        uint32_t t_id;
        ASSERT_TRUE(g_engine.screen->AddPendingMessage(m_debugger, ZVNAME("resume"), ZVSystemGetTime(), nullptr,
                                                       t_id));
    }});
    m_debugger->Program("resume", {Log("resume"), Resume()});
    SetBreakpoints("button \"OK\",2");

    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(s_log, (std::vector<std::string>{"traceBreak mouseUp,2,", "resume", "after"}));
}

TEST_F(DebuggerTest, TraceAbortStopsTheSuspendedScriptAsExitToTop)
{
    Debugger(kTraceBreak);
    m_debugger->Program("traceBreak", {LogTrace("traceBreak"), [](ZVExecContext &) { g_debug.trace_abort = true; },
                                       Resume()});
    SetBreakpoints("button \"OK\",2");

    // An abort is not an error: the send gives the normal status, and the missing "after" shows
    // that the rest of mouseUp did not run.
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(s_log, std::vector<std::string>{"traceBreak mouseUp,2,"});
    EXPECT_TRUE(ZVEngineGetExitToTop());
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNotHandled) << "nothing is delivered until the event loop";
    // This stands for the return to the event loop, which ends the exit to top and lets messages
    // through again.
    ZVU_reset_execution_state(true);
    EXPECT_FALSE(ZVEngineGetExitToTop());
}

// ---- Tracing.

TEST_F(DebuggerTest, StepsFromABreakpointToTheEndOfTheTracedHandlerThenTraceDone)
{
    Debugger("on traceBreak pHandler, pLine, pColumn, pText\n  global gTest\nend traceBreak\n"
             "on trace pHandler, pLine, pColumn, pText\n  global gTest\nend trace\n"
             "on traceDone\n  global gTest\nend traceDone\n");
    m_debugger->Program("traceBreak", {LogTrace("traceBreak"), Resume()});
    m_debugger->Program("trace", {LogTrace("trace"), Resume()});
    m_debugger->Program("traceDone", {Log("traceDone")});
    g_debug.trace_stack = m_stack;
    SetBreakpoints("button \"OK\",2");

    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    // After the breakpoint every statement is a step, then the handler's last line, then the end.
    EXPECT_EQ(s_log, (std::vector<std::string>{"traceBreak mouseUp,2,", "trace mouseUp,3,", "trace mouseUp,4,",
                                               "after", "trace mouseUp,4,", "traceDone"}));
    EXPECT_FALSE(g_debug.tracing);
}

TEST_F(DebuggerTest, TheMessageHandlerIsNeverTraced)
{
    Debugger("on trace pHandler, pLine, pColumn, pText\n  global gTest\nend trace\n");
    m_debugger->Program("trace", {LogTrace("trace"), Resume()});
    // Tracing is switched on directly here, with no breakpoint to start it, so both the message
    // text below and mouseUp run under the same conditions.
    g_debug.tracing = true;
    ZVAutoRelease<ZVStringRef> t_text(Str("global gTest"));
    EXPECT_TRUE(ZVObjectExecuteMessageScript(m_button, t_text.Get(), nullptr, true));
    EXPECT_TRUE(s_log.empty());

    // A handler of another name is.
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    ASSERT_FALSE(s_log.empty());
    EXPECT_EQ(s_log[0], "trace mouseUp,1,");
}

// ---- Errors.

TEST_F(DebuggerTest, TraceErrorOffersARetryAndIsNeverReentered)
{
    // Captured by reference by the button's and the debugger's actions: the debugger changes it
    // while the failing statement is suspended, and the statement sees the new value when it runs
    // again.
    bool t_broken = true;
    m_button->SetScript(kTwoLines);
    m_button->Program("mouseUp", {[&](ZVExecContext &x_context) {
        s_log.push_back(t_broken ? "fails" : "works");
        if (t_broken)
            x_context.SetStatus(kZVExecStatusError);
    }}, 3);
    Debugger("on traceError pHandler, pLine, pColumn, pText\n  global gTest\nend traceError\n");
    // The debugger mends the cause and asks for the statement again.
    m_debugger->Program("traceError", {LogTrace("traceError"), [&](ZVExecContext &) { t_broken = false; }, Resume()});
    // The script has four lines, so this breakpoint is not met; it serves to keep
    // ZVDebugIsTracingOrBreakpointSet() true during the run.
    SetBreakpoints("button \"OK\",99");

    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    // An ASSERT, because the lines below index the log. The three entries are the failing run of
    // the statement, the debugger's message and the second run of the same statement.
    ASSERT_EQ(s_log.size(), 3u);
    EXPECT_EQ(s_log[0], "fails");
    EXPECT_EQ(s_log[1], "traceError mouseUp,3,241,3,1\n353,0,0," + LongId(m_button));
    EXPECT_EQ(s_log[2], "works");
    EXPECT_TRUE(g_exec_errors.IsEmpty()) << "the lines went to the debugger and were cleared";

    // Back in the event loop; then a debugger whose own handler fails: one traceError, no retry, and no
    // more lines this run.
    ZVU_reset_execution_state(true);
    s_log.clear();
    t_broken = true;
    m_debugger->SetScript("on traceError pHandler, pLine, pColumn, pText\n  global gTest\nend traceError\n");
    // The handler asks to go on and then fails itself. The log of "fails" and one "traceError"
    // shows that this failure neither sends a second message nor brings a retry.
    m_debugger->Program("traceError", {Log("traceError"), Resume(), Fail()});
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusError);
    EXPECT_EQ(s_log, (std::vector<std::string>{"fails", "traceError"}));
    EXPECT_TRUE(g_exec_errors.IsEmpty());
    // The count stays raised after the run, which keeps further error lines out of the list, until
    // the execution state is reset.
    EXPECT_EQ(g_error_suppression, 1);
    ZVU_reset_execution_state(true);
    EXPECT_EQ(g_error_suppression, 0);
}

// ---- The context stack and the debug context.

TEST_F(DebuggerTest, TheContextStackHoldsAtMostAHundredContextsAndMessagesStillGoOut)
{
    std::vector<ZVExecContext *> t_contexts;
    for (int i = 0; i < 100; i++)
    {
        t_contexts.push_back(new ZVExecContext(m_button, nullptr, nullptr));
        EXPECT_TRUE(ZVDebugContextStackPush(t_contexts.back()));
    }
    ZVExecContext t_extra(m_button, m_button->GetHandlerList(), nullptr);
    // The push beyond the limit is refused and the depth stays at 100. A refused context must not
    // be popped, or the pop would take somebody else's.
    EXPECT_FALSE(ZVDebugContextStackPush(&t_extra));
    EXPECT_EQ(ZVDebugGetContextStackDepth(), 100u);

    // Full: the trace message is sent all the same, and the stack is as it was afterwards.
    Debugger(kTraceBreak);
    m_debugger->Program("traceBreak", {LogTrace("traceBreak"), Resume()});
    // t_extra runs no handler, so the name in front of the line is empty in the log: "traceBreak
    // ,7,".
    ZVDebugBreakpoint(t_extra, 7, 1);
    EXPECT_EQ(s_log, std::vector<std::string>{"traceBreak ,7,"});
    EXPECT_EQ(ZVDebugGetContextStackDepth(), 100u);

    ZVStringRef t_list = nullptr;
    ZVDebuggingGetExecutionContexts(t_extra, t_list);
    std::string t_text = Take(t_list);
    // A hundred rows are joined by 99 newlines.
    EXPECT_EQ(std::count(t_text.begin(), t_text.end(), '\n'), 99) << "the current context is not added";

    for (ZVExecContext *t_context : t_contexts)
    {
        ZVDebugContextStackPop();
        delete t_context;
    }
}

TEST_F(DebuggerTest, TheDebugContextIsChosenByNumberOrByObjectAndLine)
{
    ZVExecContext t_first(m_button, nullptr, nullptr), t_second(m_card, nullptr, nullptr),
        t_third(m_debugger, nullptr, nullptr);
    // The three lines differ so that each context can be told from the others by its row. They are
    // pushed in this order, which makes them numbers 1, 2 and 3 in the texts below.
    t_first.SetLineAndColumn(5, 1);
    t_second.SetLineAndColumn(6, 1);
    t_third.SetLineAndColumn(7, 1);
    for (ZVExecContext *t_context : {&t_first, &t_second, &t_third})
        ASSERT_TRUE(ZVDebugContextStackPush(t_context));
    auto t_get = [&]() {
        ZVStringRef t_text = nullptr;
        ZVDebuggingGetDebugContext(t_first, t_text);
        return Take(t_text);
    };
    auto t_set = [&](const char *p_text) {
        ZVAutoRelease<ZVStringRef> t_text(Str(p_text));
        // The shared context keeps its status between calls, so it is reset to let the returned
        // status speak for this one call.
        t_first.SetStatus(kZVExecStatusNormal);
        ZVDebuggingSetDebugContext(t_first, t_text.Get());
        return t_first.GetStatus();
    };

    EXPECT_EQ(t_get(), "") << "none selected";
    t_set("2");
    // Numbers count from 1 at the bottom of the stack, so "2" is the card's context. The part
    // between the commas is the handler's name, empty here because no handler runs.
    EXPECT_EQ(t_get(), LongId(m_card) + ",,6");
    for (const char *t_none : {"0", "4"})
    {
        // A context is chosen first, so that the empty answer shows that a number outside 1 to 3
        // clears the choice.
        t_set("2");
        t_set(t_none);
        EXPECT_EQ(t_get(), "") << t_none;
    }
    EXPECT_EQ(t_set("button \"Debugger\",7"), kZVExecStatusNormal);
    EXPECT_EQ(t_get(), LongId(m_debugger) + ",,7");
    t_set("button \"OK\",9");
    EXPECT_EQ(t_get(), LongId(m_debugger) + ",,7") << "no context at that line: unchanged";

    // Unreadable: the error status alone. A protected stack: error 564.
    EXPECT_EQ(t_set("button \"Nobody\",5"), kZVExecStatusError);
    EXPECT_TRUE(g_exec_errors.IsEmpty());
    // The debugger's button moves to a locked copy of its stack.
    ZVStack *t_locked = LoadLockedCopy(m_tools, "secret");
    ASSERT_NE(t_locked, nullptr);
    ASSERT_FALSE(t_locked->IsUnlocked());
    t_locked->SetOwner(m_root);
    m_debugger->SetOwner(t_locked);
    EXPECT_EQ(t_get(), LongId(m_debugger) + ",<protected>,0");
    EXPECT_EQ(t_set("button \"Debugger\",7"), kZVExecStatusError);
    ZVAutoRelease<ZVStringRef> t_errors;
    ASSERT_TRUE(g_exec_errors.CopyAsString(t_errors.Out()));
    // Only the number and its comma are compared; the position that follows is left open.
    EXPECT_EQ(Text(t_errors.Get()).substr(0, 4), "564,");

    ZVStringRef t_list = nullptr;
    ZVDebuggingGetExecutionContexts(t_first, t_list);
    // The current context is listed on top of the others for the duration of the read.
    EXPECT_EQ(Take(t_list), LongId(m_button) + ",,5\n" + LongId(m_card) + ",,6\n" + LongId(m_debugger) +
                                 ",<protected>,0\n" + LongId(m_button) + ",,5");
    EXPECT_EQ(ZVDebugGetContextStackDepth(), 3u);
    // The contexts are locals of this test, so they have to leave the stack before they go out of
    // scope.
    for (int i = 0; i < 3; i++)
        ZVDebugContextStackPop();
    // The button goes back to "Tools" before the locked copy is deleted, or its owner would be
    // gone when TearDown() deletes the button.
    m_debugger->SetOwner(m_tools);
    delete t_locked;
}

TEST_F(DebuggerTest, DebugDoRunsInTheChosenContextAndNeverInAProtectedOne)
{
    // Only the inspected context is pushed. The current one stays off the stack, which lets the
    // depth checks below show whether ZVDebuggingExecDebugDo() takes back what it pushes.
    ZVExecContext t_inspected(m_debugger, nullptr, nullptr), t_current(m_button, nullptr, nullptr);
    t_inspected.SetLineAndColumn(7, 1);
    ASSERT_TRUE(ZVDebugContextStackPush(&t_inspected));
    auto t_debugdo = [&](const char *p_text) {
        ZVAutoRelease<ZVStringRef> t_text(Str(p_text));
        t_current.SetStatus(kZVExecStatusNormal);
        // 12 and 3 are the position of the statement itself; they come back in the expected error
        // "564,12,3".
        ZVDebuggingExecDebugDo(t_current, t_text.Get(), 12, 3);
        return t_current.GetStatus();
    };
    // What the text puts goes into the message box.
    const char *kWho = "put the short name of me";
    auto GlobalWho = []() {
        ZVVariable *t_variable = ZVVariableGetMessage();
        return t_variable != nullptr ? Text(t_variable->GetValueRef()) : std::string("<none>");
    };

    // Nothing chosen: the running context itself, which is on the stack only for the duration.
    EXPECT_EQ(t_debugdo(kWho), kZVExecStatusNormal);
    // "me" in the text is the object of the context it runs in, so the name in the message box
    // tells which context was used.
    EXPECT_EQ(GlobalWho(), "OK");
    EXPECT_EQ(ZVDebugGetContextStackDepth(), 1u);
    EXPECT_EQ(ZVDebugGetContextIndex(), kZVDebugNoContext);

    // The chosen context (a message sent meanwhile, as the message box's "msgchanged", forgets the choice).
    ZVDebugSetContextIndex(0);
    EXPECT_EQ(t_debugdo(kWho), kZVExecStatusNormal);
    EXPECT_EQ(GlobalWho(), "Debugger");
    // A text that fails does not fail the debugger's statement, nor leave the inspected handler failing.
    ZVDebugSetContextIndex(0);
    // The expression breaks off after the plus sign, so the text cannot be run. Since no message
    // is sent on this path, the choice of context 0 is still there afterwards.
    EXPECT_EQ(t_debugdo("put 1 +"), kZVExecStatusNormal);
    EXPECT_EQ(t_inspected.GetStatus(), kZVExecStatusNormal);
    EXPECT_EQ(ZVDebugGetContextIndex(), 0u);

    // The chosen handler's stack becomes protected: error 564 and nothing runs.
    ZVStack *t_locked = LoadLockedCopy(m_tools, "secret");
    ASSERT_NE(t_locked, nullptr);
    t_locked->SetOwner(m_root);
    m_debugger->SetOwner(t_locked);
    // Emptied so that the list compared below holds the 564 alone, without anything the failing
    // text before it may have left.
    g_exec_errors.Clear();
    ZVDebugSetContextIndex(0);
    EXPECT_EQ(t_debugdo("put \"ran\""), kZVExecStatusError);
    // The message box still holds the name from the earlier run, which shows that the text was not
    // run at all.
    EXPECT_EQ(GlobalWho(), "Debugger");
    ZVAutoRelease<ZVStringRef> t_errors;
    ASSERT_TRUE(g_exec_errors.CopyAsString(t_errors.Out()));
    EXPECT_EQ(Text(t_errors.Get()), "564,12,3");
    EXPECT_EQ(ZVDebugGetContextStackDepth(), 1u);

    ZVDebugContextStackPop();
    m_debugger->SetOwner(m_tools);
    delete t_locked;
}

// ---- The text forms.

TEST_F(DebuggerTest, BreakpointTextsAreReadLenientlyAndReadBack)
{
    ScriptObject *t_odd = new ScriptObject(kZVChunkTypeButton, "button", "A,B", m_card, 9);
    struct Case
    {
        const char *text;
        std::string expected;
    } t_cases[] = {
        {"button \"OK\",12\nbutton \"OK\",0", LongId(m_button) + ",12"},
        {"button \"A,B\",5", LongId(t_odd) + ",5"},
        {"button \"OK\",3,x > 3", LongId(m_button) + ",3,x > 3"},
        {"button \"Nobody\",3\nno comma here\nbutton \"OK\",many", ""},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.text);
        SetBreakpoints(t_case.text);
        EXPECT_EQ(Breakpoints(), t_case.expected);
    }

    // A deleted object's rows go, and with them the last breakpoint.
    SetBreakpoints("button \"A,B\",5");
    EXPECT_TRUE(ZVDebugIsTracingOrBreakpointSet());
    // The references are removed before the object is deleted, and this is what takes its
    // breakpoints out of the list.
    t_odd->RemoveReferences();
    delete t_odd;
    EXPECT_EQ(Breakpoints(), "");
    EXPECT_FALSE(ZVDebugIsTracingOrBreakpointSet());
}

TEST_F(DebuggerTest, AWatchedVariableSendsUpdateVariableWhenItsConditionHolds)
{
    Debugger("on updateVariable pLine, pName, pValue\n  global gTest\nend updateVariable\n");
    m_debugger->Program("updateVariable", {[](ZVExecContext &x_context) {
        s_log.push_back("update " + Read(x_context, "pName") + "=" + Read(x_context, "pValue"));
    }, Resume()});
    ZVExecContext t_context(m_button, nullptr, nullptr);
    // A row reads object, handler, variable, condition. The first watches a variable of one
    // handler, the second a global, with object and handler left empty. The third names a handler
    // without an object and is dropped, as the text read back below shows.
    ZVAutoRelease<ZVStringRef> t_watches(Str("button \"OK\",mouseUp,tLocal,\n,,gGlobal,false\n,mouseUp,tSkipped,"));
    ZVDebugSetWatches(t_context, t_watches.Get());
    ZVStringRef t_text = nullptr;
    ASSERT_TRUE(ZVDebugGetWatches(t_text));
    EXPECT_EQ(Take(t_text), LongId(m_button) + ",mouseUp,tLocal,\n,,gGlobal,false");

    m_button->SetScript("on mouseUp\n  local tLocal\n  global gGlobal\n  global gTest\nend mouseUp\n");
    m_button->Program("mouseUp", {[](ZVExecContext &x_context) {
        for (const char *t_name : {"tLocal", "gGlobal"})
        {
            ZVVarRef *t_ref = nullptr;
            ASSERT_TRUE(x_context.FindVariable(ZVNAME(t_name), t_ref));
            ZVAutoRelease<ZVStringRef> t_value(Str("new"));
            ZVVariable *t_variable = t_ref->GetVariable(x_context);
            // A variable that stands for its own name is marked as a literal; the mark is cleared
            // because the variable is about to hold a real value.
            t_variable->SetIsLiteralName(false);
            // The store goes through the running context, which is what the watch is matched
            // against.
            t_variable->Set(x_context, t_value.Get(), kZVVariableModeReplace);
            delete t_ref;
        }
    }}, 4);
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    // The global's row has a condition that is false.
    EXPECT_EQ(s_log, std::vector<std::string>{"update tLocal=new"});
}

TEST_F(DebuggerTest, AWatchSetWhileACompiledLoopRunsSeesEveryLaterStore)
{
    // The loop keeps its numbers aside while nothing watches; the watch set in its second pass sees the
    // stores of every later pass, one by one.
    Debugger("on updateVariable pLine, pName, pValue\n  global gTest\nend updateVariable\n");
    m_debugger->Program("updateVariable", {[](ZVExecContext &x_context) {
        s_log.push_back("update " + Read(x_context, "pName") + "=" + Read(x_context, "pValue"));
    }, Resume()});
    m_button->SetScript("on mouseUp\n  global gTest\n  put 0 into tLocal\n  repeat with i = 1 to 4\n"
                        "    put tLocal + i into tLocal\n    put tLocal * 2 into tTwice\n    if i = 2 then arm\n"
                        "  end repeat\n  put tLocal + tTwice into gTest\nend mouseUp\non arm\n  global gTest\nend arm\n");
    // arm runs in the second pass, after tLocal has become 3. The later passes store 6 and 10, so
    // these are the two updates expected. tTwice ends as 20, and gTest as 10 + 20 = 30.
    m_button->Program("arm", {[this](ZVExecContext &x_context) {
        ZVAutoRelease<ZVStringRef> t_watches(Str("button \"OK\",mouseUp,tLocal,"));
        ZVDebugSetWatches(x_context, t_watches.Get());
    }});
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(s_log, (std::vector<std::string>{"update tLocal=6", "update tLocal=10"}));
    EXPECT_EQ(GlobalNumber("gTest"), 30.0);
}

// ---- Execution state.

TEST_F(DebuggerTest, ResettingTheExecutionStateClearsTheLocksAndRestoringBringsThemBack)
{
    ScriptObject *t_receiver = new ScriptObject(kZVChunkTypeButton, "button", "Receiver", m_card, 10);
    // Locked twice because the locks are counted: the reset has to bring the count to 0 and the
    // restore back to 2, which a plain flag could not show.
    ZVRedrawLockScreen();
    ZVRedrawLockScreen();
    g_error_suppression = 2;
    g_engine.lock_messages = g_engine.lock_error_dialogs = g_engine.lock_recent = g_engine.lock_menus = true;
    ZVScreenSetLockMoves(true);
    ZVEngineSetInterrupt(true);
    ZVEngineSetDragSpeed(5);
    g_engine.dynamic_card = m_card;
    ZVEngineSetErrorObject(m_button);
    ZVEngineSetErrorDialogReceiver(t_receiver);
    ZVEngineSetExitToTop(true);
    // Two nested locks, so the reset has to undo both before IsLocked() gives false.
    ASSERT_TRUE(g_local_clipboard.Lock(false));
    ASSERT_TRUE(g_local_clipboard.Lock(false));

    ZVExecutionState t_state;
    // The state must be saved before the reset, which wipes the values it is read from.
    ZVU_save_execution_state(t_state);
    ZVU_reset_execution_state(true);
    EXPECT_EQ(ZVRedrawGetScreenLockCount(), 0u);
    EXPECT_EQ(g_error_suppression, 0);
    EXPECT_FALSE(g_engine.lock_messages || g_engine.lock_error_dialogs || g_engine.lock_recent ||
                 g_engine.lock_menus || ZVScreenGetLockMoves() || ZVEngineGetInterrupt());
    EXPECT_EQ(ZVEngineGetDragSpeed(), 0u);
    EXPECT_FALSE(g_engine.dynamic_card.IsValid());
    EXPECT_EQ(ZVEngineGetErrorDialogReceiver(), nullptr);
    EXPECT_FALSE(ZVEngineGetExitToTop());
    EXPECT_FALSE(g_local_clipboard.IsLocked());
    EXPECT_EQ(ZVEngineGetErrorObject(), m_button) << "the error object stays for the report";

    // The receiver goes away while the state is saved: it comes back as nothing, not as a stale pointer.
    delete t_receiver;
    ZVU_restore_execution_state(t_state);
    EXPECT_EQ(ZVRedrawGetScreenLockCount(), 2u);
    EXPECT_EQ(g_error_suppression, 2);
    EXPECT_TRUE(g_engine.lock_messages && g_engine.lock_error_dialogs && g_engine.lock_recent &&
                ZVScreenGetLockMoves() && ZVEngineGetInterrupt());
    EXPECT_EQ(ZVEngineGetDragSpeed(), 5u);
    EXPECT_EQ(g_engine.dynamic_card.Get(), m_card);
    EXPECT_EQ(ZVEngineGetErrorDialogReceiver(), nullptr);
    EXPECT_TRUE(ZVEngineGetExitToTop());

    // The partial reset leaves the screen lock alone.
    ZVU_reset_execution_state(false);
    EXPECT_EQ(ZVRedrawGetScreenLockCount(), 2u);
    EXPECT_FALSE(g_engine.lock_messages);
    // The partial reset above left the count at 2, so the screen is unlocked here before the test
    // ends.
    ZVRedrawResetScreenLock();
}

TEST_F(DebuggerTest, PutWithoutAContainerGoesToTheMessageBoxAndLogMessageRoundTrips)
{
    ZVExecContext t_context(m_button, nullptr, nullptr);
    struct Step
    {
        const char *value;
        uint32_t preposition;
        const char *expected;
    } t_steps[] = {{"b", 7, "b"}, {"c", 1, "bc"}, {"a", 4, "abc"}, {"new", 7, "new"}};
    for (const Step &t_step : t_steps)
    {
        ZVAutoRelease<ZVStringRef> t_value(Str(t_step.value));
        ZVDebuggingExecPutIntoMessageBox(t_context, t_value.Get(), t_step.preposition);
        EXPECT_EQ(Text(ZVVariableGetMessage()->GetValueRef()), t_step.expected);
    }

    ZVStringRef t_text = nullptr;
    ZVDebuggingGetLogMessage(t_context, t_text);
    EXPECT_EQ(Take(t_text), "log");
    ZVAutoRelease<ZVStringRef> t_new(Str("myLog"));
    ZVDebuggingSetLogMessage(t_context, t_new.Get());
    // Take() released the first text, so the same variable can receive the new one.
    ZVDebuggingGetLogMessage(t_context, t_text);
    EXPECT_EQ(Take(t_text), "myLog");
}
