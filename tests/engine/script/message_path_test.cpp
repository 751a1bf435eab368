// The message path over small objects: a stack, a card and a button under a root that stands for the
// dispatcher, each with a script parsed into a handler list.
//
// What a handler does beyond the statements the parser can already run is given by test statements put
// after each handler's first line ("global gTest", which runs as nothing): they log, pass, fail or delete.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/parent_script.h"
#include "engine/objects/property_table.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "engine/script/message_path.h"
#include "engine/script/parameter.h"
#include "engine/script/recursion.h"
#include "engine/script/script_handler.h"
#include "engine/script/statement.h"
#include "foundation/string.h"
#include "engine/program/program.h"
#include "engine/runtime/pending_message_list.h"
#include "engine/runtime/screen.h"

// ---- Allocation counting through the sanitizer's hooks (sanitizer builds only).

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*p_malloc)(const volatile void *, size_t),
                                                         void (*p_free)(const volatile void *));
namespace
{
// Counting is switched on just around the measured calls, so allocations made by the fixture or by
// the test framework do not enter the total.
bool s_counting = false;
uint64_t s_allocations = 0;
// This runs inside the allocator on every allocation of the process. It must not allocate itself,
// or it would call itself again, so it does no more than raise a counter.
void CountAllocation(const volatile void *, size_t)
{
    if (s_counting)
        s_allocations++;
}
// The hooks are installed as a pair; frees are of no interest, so this half does nothing.
void IgnoreFree(const volatile void *) {}
} // namespace
#endif

namespace
{
// Records which handlers ran and in what order. It is shared by all tests of the file: SetUp
// empties it, and a test with several rounds clears it between them.
std::vector<std::string> s_log;

using Action = std::function<void(ZVExecContext &)>;

// A statement whose effect is a C++ function. Linked into a parsed handler by PathObject::Program,
// it runs in sequence with the statements the parser made, and gets the same execution context.
class ActionStatement : public ZVStatement
{
  public:
    // The line and column are those an error report gives for this statement; they stay 0 unless a
    // test looks at them.
    ActionStatement(Action p_action, uint16_t p_line, uint16_t p_column) : m_action(std::move(p_action))
    {
        m_line = p_line;
        m_column = p_column;
    }
    void Exec(ZVExecContext &x_context) override
    {
        // The status is reset before the action runs, so an action that leaves it alone, such as
        // Log, counts as a success. An action made by Finish sets its own status afterwards, and
        // that one stands.
        x_context.SetStatus(kZVExecStatusNormal);
        m_action(x_context);
    }

  private:
    Action m_action;
};

// The text is captured by copy because the action runs long after the argument is gone, when a
// message reaches the handler.
Action Log(const std::string &p_text)
{
    return [p_text](ZVExecContext &) { s_log.push_back(p_text); };
}

// Makes the handler end with the given status. It comes last in the action lists, after Log, so
// that the run is recorded before the handler ends.
Action Finish(ZVExecStatus p_status)
{
    return [p_status](ZVExecContext &x_context) { x_context.SetStatus(p_status); };
}

std::string NameText(ZVNameRef p_name)
{
    return ZVStringGetCString(ZVNameGetString(p_name));
}

// One class plays every level of the path; the type and type name come from the constructor. Its
// helpers set script, behavior and deletion state directly, without running a script to do it.
class PathObject : public ZVObject
{
  public:
    PathObject(ZVChunkType p_type, const char *p_type_name, const char *p_name, ZVObject *p_owner)
        : m_type(p_type), m_type_name(p_type_name)
    {
        SetNameFromCString(p_name);
        SetOwner(p_owner);
    }
    ZVChunkType GetType() const override { return m_type; }
    const char *GetTypeString() const override { return m_type_name; }
    ZVObjectHandle GetStack() override
    {
        // A stack answers with itself; other types leave the answer to the base class. The default
        // stack set during a message depends on this, as it must be m_stack when the button is the
        // receiver.
        if (m_type == kZVChunkTypeStack)
            return GetHandle();
        return ZVObject::GetStack();
    }
    // The base class's part of the path, which every class that overrides Handle falls back on.
    ZVExecStatus Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters, ZVObject *p_pass_from) override
    {
        return ZVObjectHandleBase(this, p_kind, p_name, p_parameters, p_pass_from);
    }

    // The script as the script property sets it: the old handlers go, the new text is parsed.
    void SetScript(const char *p_script)
    {
        // A failed ASSERT here returns from this helper but not from the calling test, which goes
        // on with whatever handlers are left.
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVStringCreateWithCString(p_script, t_text.Out()));
        SetScriptText(t_text.Get());
        // The actions added by Program belong to the old handlers and go with them, so a test has
        // to call Program again after each SetScript.
        DestroyHandlerList();
        ASSERT_TRUE(ParseScript(false, true)) << p_script;
    }

    // Appends the actions to the handler, after its first statement.
    void Program(ZVScriptHandlerKind p_kind, const char *p_name, std::vector<Action> p_actions,
                 uint16_t p_line = 0, uint16_t p_column = 0)
    {
        ASSERT_NE(m_handlers, nullptr);
        // The lookup needs both kind and name, so a before, an on and an after handler of the same
        // name can each be given their own actions.
        ZVScriptHandler *t_handler = m_handlers->FindInKind(p_kind, ZVNAME(p_name));
        ASSERT_NE(t_handler, nullptr) << p_name;
        // Actions are hung on the last existing statement, so a handler with an empty body has
        // nothing to hang them on. This is why the scripts here open their handlers with a "global
        // gTest" line.
        ZVStatement *t_tail = t_handler->GetStatements();
        ASSERT_NE(t_tail, nullptr) << "a handler's first line is a statement";
        // Walking to the end makes repeated calls add up: a second Program on the same handler
        // runs after the actions of the first, and after any parsed call such as "helper".
        while (t_tail->GetNext() != nullptr)
            t_tail = t_tail->GetNext();
        for (Action &t_action : p_actions)
        {
            ZVStatement *t_statement = new ActionStatement(std::move(t_action), p_line, p_column);
            t_tail->SetNext(t_statement);
            t_tail = t_statement;
        }
    }

    // Behaviors are referred to by id, and SetBehavior rejects id 0, so a button needs an id from
    // here before it can serve as a behavior.
    void SetIdForTest(uint32_t p_id) { m_id = p_id; }

    // The behavior as the behavior property sets it: a reference to the button's id in the stack, resolved
    // to the button at once, whose own behavior continues the chain. Null drops the behavior.
    void SetBehavior(PathObject *p_behavior)
    {
        // The previous use is released first, so a behavior can be replaced or dropped by calling
        // this again. Clearing the pointer keeps a released use from being reached when p_behavior
        // is null.
        ZVParentScriptUseRelease(m_parent_script);
        m_parent_script = nullptr;
        if (p_behavior == nullptr)
            return;
        ASSERT_NE(p_behavior->GetId(), 0u) << "id 0 names the stack";
        ASSERT_TRUE(ZVObjectSetParentScriptReference(this, p_behavior->GetId(), ZVNAME("Main")));
        // The chain continues with the behavior that p_behavior has now, so a chain is built from
        // its far end: the behavior's own behavior is set before this call.
        ZVParentScriptUseInherit(m_parent_script, p_behavior);
    }

    // Deletion as a script does it: detach, then hand to the pools.
    void DeleteByScript()
    {
        // After this call the object belongs to the deletion pools. The test must not delete it,
        // and sets its pointer to null so that TearDown does not either.
        RemoveReferences();
        ScheduleDelete(false);
    }

  private:
    ZVChunkType m_type;
    const char *m_type_name;
};

class MessagePathTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The defaults come first, because the screen and the tool set below would be overwritten
        // by them.
        ZVEngineSetGlobalDefaults();
        ASSERT_TRUE(ZVDeletedObjectsInitialize());
        g_engine.screen = new ZVScreen();
        // The browse tool is the starting point for the delivery tests: with it a disabled object
        // refuses a message, while with the pointer tool it accepts one.
        g_engine.tool = kZVToolBrowse;
        // The recursion check measures stack use from this point, so it is recorded before any
        // handler runs.
        ZVRecursionRecordStackBase();
        s_log.clear();

        m_root = new PathObject(kZVChunkTypeNone, "dispatcher", "root", nullptr);
        m_stack = new PathObject(kZVChunkTypeStack, "stack", "Main", m_root);
        m_card = new PathObject(kZVChunkTypeCard, "card", "One", m_stack);
        m_button = new PathObject(kZVChunkTypeButton, "button", "OK", m_card);
        // Each object gets a handler list with a handler no test sends to, so the path has a real
        // script to search and pass over at every level.
        for (PathObject *t_object : {m_stack, m_card, m_button})
            t_object->SetScript("on unused\n  global gTest\nend unused\n");
    }

    void TearDown() override
    {
        // The rings are emptied before the objects go, so that no ring entry is left naming a
        // deleted object.
        ZVU_script_rings_clear();
        // Objects are deleted from the inside out, each before its owner. A test that gave one to
        // the pools or deleted it has set the pointer to null, and deleting null does nothing.
        delete m_button;
        delete m_card;
        delete m_stack;
        delete m_root;
        // Tests of failing messages leave their errors in these global lists, so they are emptied
        // for the next test.
        g_exec_errors.Clear();
        g_parse_errors.Clear();
        ZVMessagePathResetState();
        ZVEngineSetDefaultStack(nullptr);
        delete g_engine.screen;
        g_engine.screen = nullptr;
        ZVDeletedObjectsFinalize();
        ZVExecFinalizeGlobals();
        ZVValueRelease(g_engine.command_name);
        g_engine.command_name = nullptr;
        // The test of the console line switches the user interface off and leaves it off; this
        // turns it back on.
        ZVEngineSetNoUserInterface(false);
    }

    // Sends without parameters. Either p_sent or p_force lets the message through to a disabled
    // object, as the delivery table shows; neither gets past an exit to top in progress.
    ZVExecStatus Send(ZVObject *p_object, const char *p_message, bool p_sent = false, bool p_force = false)
    {
        return ZVObjectMessage(p_object, ZVNAME(p_message), nullptr, true, p_sent, p_force);
    }

    // Each object is the owner of the next one, so a message sent to the button climbs through
    // card and stack to the root.
    PathObject *m_root = nullptr;
    PathObject *m_stack = nullptr;
    PathObject *m_card = nullptr;
    PathObject *m_button = nullptr;
};

// The handler runs as nothing by itself; its one statement is there for Program to append to.
constexpr const char *kMouseUp = "on mouseUp\n  global gTest\nend mouseUp\n";

// ---- The path through the owners.

TEST_F(MessagePathTest, OnlyPassAndNotHandledLetAMessageReachTheOwners)
{
    // In the row "passed" the button logs and passes, the card logs and ends normally, and the
    // result is the card's status, not the button's. With a pass to top the card is skipped and
    // the button's status comes back unchanged.
    struct Case
    {
        const char *what;
        bool button_has_handler;
        ZVExecStatus button_status;
        std::vector<std::string> log;
        ZVExecStatus result;
    } t_cases[] = {
        {"handled", true, kZVExecStatusNormal, {"button"}, kZVExecStatusNormal},
        {"passed", true, kZVExecStatusPass, {"button", "card"}, kZVExecStatusNormal},
        {"passed to top ends at once", true, kZVExecStatusPassAll, {"button"}, kZVExecStatusPassAll},
        {"exit to top", true, kZVExecStatusExitAllHandlers, {"button"}, kZVExecStatusExitAllHandlers},
        {"no handler", false, kZVExecStatusNormal, {"card"}, kZVExecStatusNormal},
    };
    for (Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.what);
        s_log.clear();
        // An empty script leaves the button without a mouseUp handler, so the message goes
        // straight to the card.
        m_button->SetScript(t_case.button_has_handler ? kMouseUp : "");
        if (t_case.button_has_handler)
            m_button->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("button"), Finish(t_case.button_status)});
        m_card->SetScript(kMouseUp);
        m_card->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("card")});
        // The stack handles the message too, yet "stack" is in no expected log: in each row the
        // path ends at the button or the card.
        m_stack->SetScript(kMouseUp);
        m_stack->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("stack")});

        EXPECT_EQ(Send(m_button, "mouseUp"), t_case.result);
        EXPECT_EQ(s_log, t_case.log);
    }
}

TEST_F(MessagePathTest, APassThatNobodyTakesEndsAsPass)
{
    m_button->SetScript(kMouseUp);
    m_button->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("button"), Finish(kZVExecStatusPass)});
    // Card and stack hold just the unused handler, so the pass runs off the end of the path. The
    // result tells this apart from NotHandled, which means that no handler ran at all.
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusPass);
    EXPECT_TRUE(ZVEngineGetPassedFlag());
    EXPECT_EQ(Send(m_button, "mouseDown"), kZVExecStatusNotHandled) << "nobody has a handler";
}

TEST_F(MessagePathTest, AFrontScriptSeesTheMessageFirstAndItsPassSurvivesNotHandled)
{
    // The front script is not an owner of the button, so it can see the message through the ring
    // alone.
    PathObject *t_front = new PathObject(kZVChunkTypeButton, "button", "Front", m_card);
    t_front->SetScript(kMouseUp);
    t_front->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("front"), Finish(kZVExecStatusPass)});
    ASSERT_TRUE(ZVU_script_ring_insert(kZVScriptRingFront, t_front));

    // The front script passes and then neither the button nor its owners have a handler. The
    // NotHandled from that part of the path must not replace the pass.
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusPass);
    EXPECT_EQ(s_log, std::vector<std::string>{"front"});

    // A front script that handles the message keeps it from the target.
    s_log.clear();
    // The ring refers to the object, not to its handlers, so a new script takes effect without
    // inserting it again.
    t_front->SetScript(kMouseUp);
    t_front->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("front")});
    m_button->SetScript(kMouseUp);
    m_button->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("button")});
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(s_log, std::vector<std::string>{"front"});

    // Once removed, the front script is skipped.
    s_log.clear();
    ZVObjectRemoveFromScriptRing(t_front, kZVScriptRingFront);
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(s_log, std::vector<std::string>{"button"});
    // No ring may still hold the front object when it is deleted on the next line.
    ZVU_script_rings_clear();
    delete t_front;
}

TEST_F(MessagePathTest, PrivateHandlersDoNotReceiveMessages)
{
    // A private handler is stored under the message kind, which is how Program finds it below. The
    // message therefore meets a handler of the right name and has to skip it because it is
    // private.
    m_button->SetScript("private command mouseUp\n  global gTest\nend mouseUp\n");
    m_button->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("private")});
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNotHandled);
    EXPECT_TRUE(s_log.empty());
}

TEST_F(MessagePathTest, AHandlerCallFromAScriptWalksTheCallersPath)
{
    // The button has no helper handler, so the call climbs through the card to the stack. The
    // action is appended behind the call, so "after call" is logged second if the caller waits for
    // the helper to finish.
    m_button->SetScript("on mouseUp\n  global gTest\n  helper\nend mouseUp\n");
    m_button->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("after call")});
    m_stack->SetScript("on helper\n  global gTest\nend helper\n");
    m_stack->Program(kZVScriptHandlerKindMessage, "helper", {Log("stack helper")});

    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(s_log, (std::vector<std::string>{"stack helper", "after call"}));
}

TEST_F(MessagePathTest, ThePathAllocatesNothingBeyondWhatTheHandlerRunItselfNeeds)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "allocations are counted through the sanitizer's hooks";
#else
    // The hooks stay installed for the life of the process, so the static makes this happen once
    // even if the test is repeated. A result of 0 means that they could not be installed.
    static const bool s_installed = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) != 0;
    ASSERT_TRUE(s_installed);
    // One run first: names are made on their first use and live on.
    auto t_count = [](const std::function<void()> &p_work) {
        p_work();
        s_allocations = 0;
        s_counting = true;
        // The total covers 100 runs and is not divided, so two counts can be compared because both
        // come from the same number of runs.
        for (int i = 0; i < 100; i++)
            p_work();
        s_counting = false;
        return s_allocations;
    };
    // The handler is empty and logs nothing, since adding to s_log would allocate and spoil the
    // count.
    m_stack->SetScript("on mouseUp\nend mouseUp\n");
    ASSERT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    ASSERT_EQ(Send(m_button, "mouseDown"), kZVExecStatusNotHandled);

    // A message nobody handles walks every script of the path.
    EXPECT_EQ(t_count([this] { Send(m_button, "mouseDown"); }), 0u);

    // A message handled two owners up costs what running that handler costs on its own (its locals).
    ZVScriptHandler *t_handler = m_stack->GetHandlerList()->FindInKind(kZVScriptHandlerKindMessage, ZVNAME("mouseUp"));
    // The baseline builds a context and runs the same handler directly, without the path. Equal
    // totals below mean that the climb from button to stack adds no allocation.
    uint64_t t_handler_only = t_count([&] {
        ZVExecContext t_context(m_stack, m_stack->GetHandlerList(), t_handler);
        t_handler->Execute(t_context, nullptr);
    });
    EXPECT_EQ(t_count([this] { Send(m_button, "mouseUp"); }), t_handler_only);
#endif
}

TEST_F(MessagePathTest, NumbersTravelAsTheMessagesParameters)
{
    m_button->SetScript("on moved pX, pY\n  global gTest\nend moved\n");
    m_button->Program(kZVScriptHandlerKindMessage, "moved", {[](ZVExecContext &x_context) {
                          std::string t_line = "moved";
                          // Parameters are numbered from 1; number 0 is not one of the values that
                          // were sent.
                          for (uint32_t i = 1; i <= 2; i++)
                          {
                              ZVValueRef t_value = nullptr;
                              double t_real = 0;
                              if (x_context.GetHandler()->GetParameterValue(x_context, i, t_value))
                              {
                                  // GetParameterValue hands over a reference that must be
                                  // released, so the value is owned here before it is converted.
                                  ZVAutoRelease<ZVValueRef> t_owned(t_value);
                                  if (x_context.ConvertToReal(t_value, t_real))
                                      t_line += " " + std::to_string(int(t_real));
                              }
                          }
                          s_log.push_back(t_line);
                      }});
    // Whole numbers survive the cast to int in the handler, so 12 and -3 come back as "moved 12
    // -3". A missing parameter would shorten the line.
    const double t_numbers[2] = {12, -3};
    EXPECT_EQ(ZVObjectMessageWithNumbers(m_button, ZVNAME("moved"), t_numbers, 2), kZVExecStatusNormal);
    EXPECT_EQ(s_log, std::vector<std::string>{"moved 12 -3"});
}

// ---- Delivery.

TEST_F(MessagePathTest, UndeliverableMessagesRunNothingAndReportNotHandled)
{
    // The button's handler stays the same for all rows; what changes is the engine or object state
    // and the two flags.
    m_button->SetScript(kMouseUp);
    m_button->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("button")});
    struct Case
    {
        // Each row changes one condition, names the flags for Send and tells whether the handler
        // must run. The exit to top row sets both flags and is still refused, while either flag
        // alone is enough for a disabled object.
        const char *what;
        std::function<void()> set_up;
        std::function<void()> undo;
        bool sent;
        bool force;
        bool delivered;
    } t_cases[] = {
        {"messages locked", [] { g_engine.lock_messages = true; }, [] { g_engine.lock_messages = false; }, false,
         false, false},
        {"exit to top in progress", [] { ZVEngineSetExitToTop(true); }, [] { ZVEngineSetExitToTop(false); }, true,
         true, false},
        {"object refuses messages", [this] { m_button->SetMessagesEnabled(false); },
         [this] { m_button->SetMessagesEnabled(true); }, false, false, false},
        {"disabled in browse mode", [this] { m_button->SetFlag(kZVObjectFlagDisabled, true); },
         [this] { m_button->SetFlag(kZVObjectFlagDisabled, false); }, false, false, false},
        {"disabled but sent by a script", [this] { m_button->SetFlag(kZVObjectFlagDisabled, true); },
         [this] { m_button->SetFlag(kZVObjectFlagDisabled, false); }, true, false, true},
        {"disabled but forced", [this] { m_button->SetFlag(kZVObjectFlagDisabled, true); },
         [this] { m_button->SetFlag(kZVObjectFlagDisabled, false); }, false, true, true},
        {"disabled with the pointer tool",
         [this] {
             m_button->SetFlag(kZVObjectFlagDisabled, true);
             g_engine.tool = kZVToolPointer;
         },
         [this] {
             m_button->SetFlag(kZVObjectFlagDisabled, false);
             g_engine.tool = kZVToolBrowse;
         },
         false, false, true},
    };
    for (Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.what);
        s_log.clear();
        t_case.set_up();
        ZVExecStatus t_status = Send(m_button, "mouseUp", t_case.sent, t_case.force);
        // The state is put back before the results are checked, so each row starts from the same
        // conditions.
        t_case.undo();
        EXPECT_EQ(t_status, t_case.delivered ? kZVExecStatusNormal : kZVExecStatusNotHandled);
        EXPECT_EQ(s_log.size(), t_case.delivered ? 1u : 0u);
    }
}

TEST_F(MessagePathTest, AnObjectWhoseOwnerWasDeletedGetsNoMessage)
{
    m_button->SetScript(kMouseUp);
    m_button->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("button")});
    // The button still has its handler and is itself not deleted; the deleted owner alone makes it
    // undeliverable.
    m_card->DeleteByScript();
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNotHandled);
    EXPECT_TRUE(s_log.empty());
    // The pools own the card now.
    delete m_button;
    m_button = nullptr;
    // Both pointers are cleared because the button has been deleted here and the card is in the
    // pools; TearDown would otherwise delete them a second time.
    m_card = nullptr;
}

TEST_F(MessagePathTest, DispatchIgnoresTheMessageLock)
{
    m_button->SetScript(kMouseUp);
    m_button->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("button")});
    g_engine.lock_messages = true;
    // The message lock is checked where ZVObjectMessage decides on delivery. ZVObjectDispatch goes
    // to the handlers directly, so the same lock that stops Send does not stop this.
    EXPECT_EQ(ZVObjectDispatch(m_button, kZVScriptHandlerKindMessage, ZVNAME("mouseUp"), nullptr),
              kZVExecStatusNormal);
    EXPECT_EQ(s_log, std::vector<std::string>{"button"});
}

TEST_F(MessagePathTest, TheTargetAndDefaultStackAreTheReceiversDuringTheMessageOnly)
{
    // A default stack other than the receiver's is needed, or it could not be seen whether the
    // message changes it and puts it back.
    PathObject *t_other = new PathObject(kZVChunkTypeStack, "stack", "Other", m_root);
    ZVEngineSetDefaultStack(t_other);
    ZVObject *t_seen_target = nullptr;
    ZVObject *t_seen_default = nullptr;
    m_button->SetScript(kMouseUp);
    // Both values are read while the handler runs, since they hold for the length of the message.
    m_button->Program(kZVScriptHandlerKindMessage, "mouseUp", {[&](ZVExecContext &) {
                          t_seen_target = ZVEngineGetTargetObject();
                          t_seen_default = ZVEngineGetDefaultStack();
                      }});
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(t_seen_target, m_button);
    EXPECT_EQ(t_seen_default, m_stack);
    EXPECT_EQ(ZVEngineGetTargetObject(), nullptr);
    EXPECT_EQ(ZVEngineGetDefaultStack(), t_other);
    // The default stack is cleared before the stack it names is deleted.
    ZVEngineSetDefaultStack(nullptr);
    delete t_other;
}

TEST_F(MessagePathTest, AHandlerThatDeletesTheTargetAndPassesStopsThePath)
{
    m_button->SetScript(kMouseUp);
    // Deletion is put off to the pools, so the second action can still run and pass after the
    // button was deleted by the first.
    m_button->Program(kZVScriptHandlerKindMessage, "mouseUp",
                      {[this](ZVExecContext &) { m_button->DeleteByScript(); }, Finish(kZVExecStatusPass)});
    m_card->SetScript(kMouseUp);
    m_card->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("card")});
    // The pass would normally take the message to the card, whose handler logs. With the target
    // gone the path ends, and the sender gets Normal instead of Pass.
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    EXPECT_TRUE(s_log.empty());
    m_button = nullptr; // the pools own it now
}

// ---- Behaviors: before and after handlers around the object's own.

TEST_F(MessagePathTest, BeforeOwnBehaviorAndAfterHandlersRunInThatOrder)
{
    PathObject *t_behavior = new PathObject(kZVChunkTypeButton, "button", "Behavior", m_card);
    t_behavior->SetIdForTest(1010);
    t_behavior->SetScript("before mouseUp\n  global gTest\nend mouseUp\n"
                          "on mouseUp\n  global gTest\nend mouseUp\n"
                          "after mouseUp\n  global gTest\nend mouseUp\n");
    t_behavior->Program(kZVScriptHandlerKindBefore, "mouseUp", {Log("before")});
    t_behavior->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("behavior")});
    t_behavior->Program(kZVScriptHandlerKindAfter, "mouseUp", {Log("after")});
    m_button->SetBehavior(t_behavior);
    m_button->SetScript(kMouseUp);
    // The object's own handler has to pass, or the behavior's on handler would not get its turn.
    m_button->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("own"), Finish(kZVExecStatusPass)});
    m_card->SetScript(kMouseUp);
    m_card->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("card")});

    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    // The behavior's on handler ends normally, so "card" is missing from the log; the after
    // handler still runs, as the last step for this object.
    EXPECT_EQ(s_log, (std::vector<std::string>{"before", "own", "behavior", "after"}));

    // The behavior's handler runs for the object, with the object's use of the behavior (whose copies of
    // the behavior's script locals are the object's own) and the behavior's handler list.
    ZVExecContext t_seen(nullptr, nullptr, nullptr);
    // This is added behind the Log action already in the handler. It copies the context into
    // t_seen, as the context itself is gone once the handler returns.
    t_behavior->Program(kZVScriptHandlerKindMessage, "mouseUp", {[&](ZVExecContext &x_context) {
                            t_seen.SetObject(x_context.GetObject());
                            t_seen.SetParentScript(x_context.GetParentScript());
                            t_seen.SetHandlerList(x_context.GetHandlerList());
                        }});
    s_log.clear();
    Send(m_button, "mouseUp");
    EXPECT_EQ(t_seen.GetObject(), m_button);
    EXPECT_EQ(t_seen.GetParentScript(), m_button->GetParentScript());
    EXPECT_NE(t_seen.GetParentScript(), nullptr);
    EXPECT_EQ(t_seen.GetHandlerList(), t_behavior->GetHandlerList());

    // The button lets go of its use of the behavior before the behavior is deleted.
    m_button->SetBehavior(nullptr);
    delete t_behavior;
}

TEST_F(MessagePathTest, BeforeAndAfterHandlersCanStopButNotChangeTheOutcome)
{
    PathObject *t_behavior = new PathObject(kZVChunkTypeButton, "button", "Behavior", m_card);
    t_behavior->SetIdForTest(1010);
    m_button->SetBehavior(t_behavior);
    m_card->SetScript(kMouseUp);
    m_card->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("card")});

    // Exit to top in a before handler: the object's own handler never runs.
    t_behavior->SetScript("before mouseUp\n  global gTest\nend mouseUp\n");
    t_behavior->Program(kZVScriptHandlerKindBefore, "mouseUp", {Log("before"), Finish(kZVExecStatusExitAllHandlers)});
    m_button->SetScript(kMouseUp);
    m_button->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("own")});
    // The before handler's exit is the result of the whole message, and the card, which has a
    // handler too, does not see it either.
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusExitAllHandlers);
    EXPECT_EQ(s_log, std::vector<std::string>{"before"});

    // An after handler that handles the message leaves the own handler's pass in force.
    s_log.clear();
    t_behavior->SetScript("after mouseUp\n  global gTest\nend mouseUp\n");
    t_behavior->Program(kZVScriptHandlerKindAfter, "mouseUp", {Log("after")});
    m_button->SetScript(kMouseUp);
    m_button->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("own"), Finish(kZVExecStatusPass)});
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    // The own handler passes, the after handler then ends normally, yet the card still gets the
    // message: the pass decides. The final Normal is the card's.
    EXPECT_EQ(s_log, (std::vector<std::string>{"own", "after", "card"}));

    m_button->SetBehavior(nullptr);
    delete t_behavior;
}

TEST_F(MessagePathTest, ABehaviorChainIsWalkedUntilAHandlerDoesNotPass)
{
    PathObject *t_first = new PathObject(kZVChunkTypeButton, "button", "First", m_card);
    PathObject *t_second = new PathObject(kZVChunkTypeButton, "button", "Second", m_card);
    PathObject *t_third = new PathObject(kZVChunkTypeButton, "button", "Third", m_card);
    t_first->SetScript(kMouseUp);
    t_first->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("first"), Finish(kZVExecStatusPass)});
    t_second->SetScript(kMouseUp);
    t_second->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("second")});
    t_third->SetScript(kMouseUp);
    t_third->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("third")});
    t_first->SetIdForTest(1011);
    t_second->SetIdForTest(1012);
    t_third->SetIdForTest(1013);
    // The button's chain is its behavior's behaviors, each set on the behavior itself.
    t_second->SetBehavior(t_third);
    // The chain is built from its far end, so each behavior already has its own behavior when the
    // next object takes it over.
    t_first->SetBehavior(t_second);
    m_button->SetBehavior(t_first);
    // Without a handler of its own, the button hands the message straight to its first behavior.
    m_button->SetScript("");

    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    // The first behavior passes and the second does not, so the third has a handler that stays
    // unused.
    EXPECT_EQ(s_log, (std::vector<std::string>{"first", "second"}));

    m_button->SetBehavior(nullptr);
    // Each behavior is deleted before the one it uses itself, so no use outlives its behavior.
    delete t_first;
    delete t_second;
    delete t_third;
}

// ---- Notices, errors and recursion.

TEST_F(MessagePathTest, MessageMessagesAnnounceEachHandlerRun)
{
    m_button->SetScript("on mouseUp\n  global gTest\nend mouseUp\n"
                        "on messageHandled\n  global gTest\nend messageHandled\n");
    m_button->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("mouseUp")});
    // The notice handler reads its two parameters as strings: the kind of the handler about to run
    // and its name.
    m_button->Program(kZVScriptHandlerKindMessage, "messageHandled", {[](ZVExecContext &x_context) {
                          ZVScriptHandler *t_handler = x_context.GetHandler();
                          std::string t_line = "notice";
                          for (uint32_t i = 1; i <= 2; i++)
                          {
                              ZVValueRef t_value = nullptr;
                              if (t_handler->GetParameterValue(x_context, i, t_value))
                              {
                                  ZVAutoRelease<ZVValueRef> t_owned(t_value);
                                  t_line += std::string(" ") + ZVStringGetCString(static_cast<ZVStringRef>(t_value));
                              }
                          }
                          s_log.push_back(t_line);
                      }});
    // The notices are switched on for this one message and off again before the log is checked.
    ZVEngineSetMessageMessages(true);
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
    ZVEngineSetMessageMessages(false);
    // The notice comes before the handler it announces. The run of messageHandled itself causes no
    // further notice, or the log would hold more than two entries.
    EXPECT_EQ(s_log, (std::vector<std::string>{"notice message mouseUp", "mouseUp"}));
}

// The console line goes to a temporary file in place of standard error.
class ConsoleCapture
{
  public:
    ConsoleCapture() : m_file(std::tmpfile()) { ZVMessagePathSetErrorStream(m_file); }
    // The stream is taken out of use before its file is closed, so nothing can write to a closed
    // file. The temporary file is removed when it is closed.
    ~ConsoleCapture()
    {
        ZVMessagePathSetErrorStream(nullptr);
        std::fclose(m_file);
    }
    // Returns everything written so far. The flush brings buffered text into the file, and reading
    // to the end leaves the position there, so later output is added behind it and a second call
    // returns old and new text together.
    std::string Text()
    {
        std::fflush(m_file);
        std::rewind(m_file);
        std::string t_text;
        char t_buffer[512];
        size_t t_count;
        // The buffer has no terminating zero, so just the bytes that were read are appended; a
        // count of 0 ends the loop.
        while ((t_count = std::fread(t_buffer, 1, sizeof(t_buffer), m_file)) > 0)
            t_text.append(t_buffer, t_count);
        return t_text;
    }

  private:
    FILE *m_file;
};

TEST_F(MessagePathTest, WithoutAUserInterfaceAFailedMessageWritesOneLineToStandardError)
{
    // As "-ui" on the command line sets it.
    ZVEngineSetNoUserInterface(true);
    ASSERT_TRUE(ZVEngineHasNoUserInterface());
    // The old name is released before the variable takes the new string, or its reference would be
    // lost.
    ZVValueRelease(g_engine.command_name);
    ASSERT_TRUE(ZVStringCreateWithCString("qvtest", g_engine.command_name));
    m_stack->SetScript("on openStack\n  global gTest\nend openStack\n");
    m_stack->Program(kZVScriptHandlerKindMessage, "openStack", {Finish(kZVExecStatusError)}, 3, 7);

    ConsoleCapture t_capture;
    EXPECT_EQ(Send(m_stack, "openStack"), kZVExecStatusError);
    EXPECT_EQ(t_capture.Text(), "qvtest: Script execution error at line 3, column 7 in stack \"Main\"\n");
    EXPECT_TRUE(g_exec_errors.IsEmpty()) << "the line reported the message's errors";

    // Inside a try the sender handles the error: nothing is written and the errors stay.
    g_exec_try_depth++;
    EXPECT_EQ(Send(m_stack, "openStack"), kZVExecStatusError);
    // The depth is a global counter, so it is lowered again at once to leave later messages
    // outside a try.
    g_exec_try_depth--;
    // Text returns the whole file, so an unchanged result shows that the second failure added no
    // line.
    EXPECT_EQ(t_capture.Text(), "qvtest: Script execution error at line 3, column 7 in stack \"Main\"\n");
    EXPECT_FALSE(g_exec_errors.IsEmpty());
    EXPECT_EQ(ZVEngineGetErrorObject(), m_stack);
}

TEST_F(MessagePathTest, EndlessRecursionFailsWithErrorTwoAndTheProcessSurvives)
{
    // The handler calls itself from its third line, and nothing in the script ends the recursion.
    m_button->SetScript("on recurse\n  global gTest\n  recurse\nend recurse\n");
    ConsoleCapture t_capture;
    EXPECT_EQ(Send(m_button, "recurse", true), kZVExecStatusError);

    ZVAutoRelease<ZVStringRef> t_errors;
    ASSERT_TRUE(g_exec_errors.CopyAsString(t_errors.Out()));
    std::string t_text = ZVStringGetCString(t_errors.Get());
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // text begins with the recursion error. The entries of the outer levels follow it.
    EXPECT_EQ(t_text.rfind("2,0,0", 0), 0u) << t_text.substr(0, 80);
    EXPECT_NE(t_text.find("241,3,"), std::string::npos) << "each level adds its failing statement";
    EXPECT_NE(t_text.find("\n353,0,0,"), std::string::npos) << "and names the object whose handler failed";
    EXPECT_EQ(ZVEngineGetErrorObject(), m_button);
    // Every level that was entered has been left again, so the failure does not leave the button
    // marked as busy.
    EXPECT_EQ(m_button->GetBusyCount(), 0u);

    // The recursion check ends within the limit: a shallow run is not stopped.
    g_exec_errors.Clear();
    // After the failure a plain message runs as usual, so the recursion check keeps no state that
    // would block later handlers.
    m_button->SetScript(kMouseUp);
    m_button->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("button")});
    EXPECT_EQ(Send(m_button, "mouseUp"), kZVExecStatusNormal);
}

TEST_F(MessagePathTest, TheErrorDialogIsPostedToTheErrorObjectWithBothErrorTexts)
{
    m_button->SetScript("on errorDialog\n  global gTest\nend errorDialog\n");
    m_button->Program(kZVScriptHandlerKindMessage, "errorDialog", {Log("dialog")});
    // The errors are entered by hand, so the texts carried by the posted message are known in
    // advance.
    g_exec_errors.Add(241, 4, 2);
    g_exec_errors.SetErrorObject(m_button);
    g_parse_errors.Add(166, 1, 1);

    // The card is the object passed in, but the button is the recorded error object and so becomes
    // the receiver.
    ZVObjectSendErrorDialog(m_card);
    EXPECT_TRUE(s_log.empty()) << "posted, not sent";
    ASSERT_EQ(g_engine.screen->CountPendingMessages(), 1u);
    const ZVPendingMessage &t_message = g_engine.screen->GetPendingMessage(0);
    EXPECT_EQ(t_message.object.Get(), m_button);
    EXPECT_EQ(NameText(t_message.name), "errorDialog");
    // The lists are emptied because the message now carries their texts; the same errors are not
    // reported again by the next dialog.
    EXPECT_TRUE(g_exec_errors.IsEmpty());
    EXPECT_TRUE(g_parse_errors.IsEmpty());
    EXPECT_EQ(ZVEngineGetErrorObject(), nullptr);

    ZVExecContext t_context(m_card, nullptr, nullptr);
    ZVValueRef t_exec = nullptr, t_parse = nullptr;
    // The parameters form a linked list: execution errors first, parse errors next. Each copied
    // value is owned by this test and released at its end.
    ASSERT_TRUE(t_message.parameters->CopyValue(t_context, t_exec));
    ZVAutoRelease<ZVValueRef> t_exec_owned(t_exec);
    ASSERT_TRUE(t_message.parameters->GetNext()->CopyValue(t_context, t_parse));
    ZVAutoRelease<ZVValueRef> t_parse_owned(t_parse);
    EXPECT_STREQ(ZVStringGetCString(static_cast<ZVStringRef>(t_exec)), "241,4,2");
    std::string t_parse_text = ZVStringGetCString(static_cast<ZVStringRef>(t_parse));
    // The parse error entered above comes first, and a further entry starting with 1,0,0 follows;
    // the rest of the text is not compared.
    EXPECT_EQ(t_parse_text.rfind("166,1,1\n1,0,0,", 0), 0u) << "[" << t_parse_text << "]";

    // An object that locked error dialogs receives them in place of the error object.
    g_exec_errors.Add(241, 1, 1);
    ZVEngineSetErrorDialogReceiver(m_stack);
    ZVObjectSendErrorDialog(m_button);
    // Nothing has run the pending messages, so the first one is still there and the new one has
    // index 1.
    ASSERT_EQ(g_engine.screen->CountPendingMessages(), 2u);
    // The button is the object passed in here, yet the registered receiver gets the dialog.
    EXPECT_EQ(g_engine.screen->GetPendingMessage(1).object.Get(), m_stack);
}

// ---- Message scripts.

TEST_F(MessagePathTest, AMessageScriptRunsAsAHandlerOfTheObject)
{
    ZVAutoRelease<ZVStringRef> t_good, t_bad;
    // The text has no "on" line or end line: it is the body alone, and the call makes a handler of
    // it.
    ASSERT_TRUE(ZVStringCreateWithCString("global gTest", t_good.Out()));
    ASSERT_TRUE(ZVStringCreateWithCString("end if end", t_bad.Out()));
    EXPECT_TRUE(ZVObjectExecuteMessageScript(m_button, t_good.Get(), nullptr, true));
    EXPECT_FALSE(ZVObjectExecuteMessageScript(m_button, t_bad.Get(), nullptr, true));
    EXPECT_TRUE(g_parse_errors.IsEmpty()) << "a message script's parse errors are not recorded";
    // The target and the error dialog lock are back to their resting values after both the good
    // and the failing script.
    EXPECT_EQ(ZVEngineGetTargetObject(), nullptr);
    EXPECT_FALSE(g_engine.lock_error_dialogs);
}

TEST(HandlerKindNamesTest, KindsHaveTheirNotificationNames)
{
    // The position in the table is the kind's number; 0 and 8 both give "undefined", so a number
    // outside the named kinds still gets a usable text.
    const char *const t_names[] = {"undefined", "message", "function", "getprop",  "setprop",
                                   "before",    "after",   "private",  "undefined"};
    for (uint32_t i = 0; i < 9; i++)
        EXPECT_STREQ(ZVScriptHandlerKindName(i), t_names[i]) << i;
}
} // namespace
