// Behaviors over small script objects: a root standing for the dispatcher, stacks, a card and buttons, each
// with a script parsed into a handler list. The stacks are real stacks, and every button is a control of
// its stack, so that resolution finds them through the stacks' own lookups. What a handler does beyond the
// statements the parser can run now is given by test statements appended to it ("global gTest" runs as
// nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/parent_script.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"
#include "engine/script/script_handler.h"
#include "engine/script/statement.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "tests/engine/objects/test_object.h"
#include "engine/runtime/screen.h"

namespace
{
std::vector<std::string> s_log;

using Action = std::function<void(ZVExecContext &)>;

class ActionStatement : public ZVStatement
{
  public:
    explicit ActionStatement(Action p_action) : m_action(std::move(p_action)) {}
    void Exec(ZVExecContext &x_context) override
    {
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

// The variable a script name designates in the running handler (script locals through the behavior use).
ZVVariable *Designate(ZVExecContext &x_context, const char *p_name)
{
    ZVVarRef *t_ref = nullptr;
    if (!x_context.FindVariable(ZVNAME(p_name), t_ref))
        return nullptr;
    ZVVariable *t_variable = t_ref->GetVariable(x_context);
    delete t_ref;
    return t_variable;
}

// Adds one to the script local and logs the tag and the new value.
Action Count(const std::string &p_tag)
{
    return [p_tag](ZVExecContext &x_context) {
        ZVVariable *t_variable = Designate(x_context, "sCount");
        ASSERT_NE(t_variable, nullptr);
        double t_value = 0;
        x_context.ConvertToReal(t_variable->GetValueRef(), t_value);
        t_variable->SetReal(t_value + 1);
        s_log.push_back(p_tag + " " + Text(t_variable->GetValueRef()));
    };
}

Action Log(const std::string &p_text)
{
    return [p_text](ZVExecContext &) { s_log.push_back(p_text); };
}

Action Pass()
{
    return [](ZVExecContext &x_context) { x_context.SetStatus(kZVExecStatusPass); };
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
        JoinStack();
    }
    ScriptObject(const ScriptObject &p_source)
        : ZVObject(p_source), m_type(p_source.m_type), m_type_name(p_source.m_type_name)
    {
        SetOwner(p_source.GetOwner());
        JoinStack();
    }
    ~ScriptObject() override { LeaveStack(); }

    // A button is one of its stack's controls for the life of the test object.
    void JoinStack()
    {
        if (m_type != kZVChunkTypeButton)
            return;
        m_stack = ZVStackFromObject(GetStack().Get());
        if (m_stack != nullptr)
            m_stack->AppendControl(this);
    }
    void LeaveStack()
    {
        if (m_stack == nullptr)
            return;
        m_stack->UncacheObjectId(this);
        RemoveFrom(m_stack->GetControlsHead());
        m_stack = nullptr;
    }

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

    // The script as the script property sets it: with p_force the old list is parsed again in place.
    void SetScript(const char *p_script, bool p_reparse = false)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVStringCreateWithCString(p_script, t_text.Out()));
        SetScriptText(t_text.Get());
        if (!p_reparse)
            DestroyHandlerList();
        ASSERT_TRUE(ParseScript(false, true)) << p_script;
    }

    // Appends the actions to the handler, after its first statement.
    void Program(ZVScriptHandlerKind p_kind, const char *p_name, std::vector<Action> p_actions)
    {
        ASSERT_NE(m_handlers, nullptr);
        ZVScriptHandler *t_handler = m_handlers->FindInKind(p_kind, ZVNAME(p_name));
        ASSERT_NE(t_handler, nullptr) << p_name;
        ZVStatement *t_tail = t_handler->GetStatements();
        ASSERT_NE(t_tail, nullptr);
        while (t_tail->GetNext() != nullptr)
            t_tail = t_tail->GetNext();
        for (Action &t_action : p_actions)
        {
            ZVStatement *t_statement = new ActionStatement(std::move(t_action));
            t_tail->SetNext(t_statement);
            t_tail = t_statement;
        }
    }

    void DeleteByScript()
    {
        LeaveStack();
        RemoveReferences();
        ScheduleDelete(false);
    }

    uint8_t ObjectFlags() const { return m_object_flags; }

  private:
    ZVChunkType m_type;
    const char *m_type_name;
    ZVStack *m_stack = nullptr;
};

// A stack made by the stack factory, named and numbered by the test; a substack joins its main stack,
// which owns it from then on.
ZVStack *NewStack(const char *p_name, ZVObject *p_owner, uint32_t p_id)
{
    ZVStack *t_stack = MakeRealStack(p_name);
    t_stack->SetIdCounter(p_id);
    if (ZVStack *t_main = ZVStackFromObject(p_owner))
        t_main->AppendSubstack(t_stack);
    t_stack->SetOwner(p_owner);
    return t_stack;
}

// The stack's first card, made through the stack, named by the test.
ZVCard *FirstCard(ZVStack *p_stack, const char *p_name)
{
    EXPECT_TRUE(p_stack->EnsureCard());
    ZVCard *t_card = p_stack->GetCurrentCard();
    EXPECT_TRUE(t_card->SetNameFromCString(p_name));
    return t_card;
}

ZVExecStatus Send(ZVObject *p_object, const char *p_message)
{
    return ZVObjectMessage(p_object, ZVNAME(p_message), nullptr, true, false, false);
}

// The uses of a reference, from the most recent.
std::vector<ZVObject *> Referrers(ZVParentScript *p_ref)
{
    std::vector<ZVObject *> t_referrers;
    for (ZVParentScriptUse *t_use = p_ref->GetFirstUse(); t_use != nullptr; t_use = t_use->GetNext())
        t_referrers.push_back(t_use->GetReferrer());
    return t_referrers;
}

// The behavior objects a use's chain walks.
std::vector<ZVObject *> Chain(ZVObject *p_object)
{
    std::vector<ZVObject *> t_chain;
    for (ZVParentScriptUse *t_use = p_object->GetParentScript(); t_use != nullptr; t_use = t_use->GetSuper())
        t_chain.push_back(t_use->GetObject());
    return t_chain;
}
} // namespace

class BehaviorTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ZVEngineSetGlobalDefaults();
        ASSERT_TRUE(ZVDeletedObjectsInitialize());
        g_engine.screen = new ZVScreen();
        g_engine.tool = kZVToolBrowse;
        ZVRecursionRecordStackBase();
        s_log.clear();

        m_root = new ScriptObject(kZVChunkTypeNone, "dispatcher", "root", nullptr, 0);
        m_stack = NewStack("Main", m_root, 1);
        m_card = FirstCard(m_stack, "One");
    }

    void TearDown() override
    {
        for (auto t_object = m_objects.rbegin(); t_object != m_objects.rend(); ++t_object)
            delete *t_object;
        // The stack deletes its cards and substacks.
        delete m_stack;
        delete m_root;
        EXPECT_EQ(ZVParentScriptGetCount(), 0u) << "a reference outlived its last use";
        ZVParentScriptFinalize();
        g_exec_errors.Clear();
        g_parse_errors.Clear();
        ZVMessagePathResetState();
        ZVEngineSetDefaultStack(nullptr);
        delete g_engine.screen;
        g_engine.screen = nullptr;
        ZVDeletedObjectsFinalize();
        ZVExecFinalizeGlobals();
        g_engine.preserve_variables = false;
    }

    ScriptObject *Button(const char *p_name, uint32_t p_id, ZVObject *p_owner = nullptr)
    {
        ScriptObject *t_button =
            new ScriptObject(kZVChunkTypeButton, "button", p_name, p_owner != nullptr ? p_owner : m_card, p_id);
        m_objects.push_back(t_button);
        return t_button;
    }

    // The object names the behavior by id and stack name, as a stack file does, and resolves it.
    void Use(ZVObject *p_object, ZVObject *p_behavior, const char *p_stack_name = "Main")
    {
        uint32_t t_id = p_behavior->GetType() == kZVChunkTypeStack ? 0 : p_behavior->GetId();
        ASSERT_TRUE(ZVObjectSetParentScriptReference(p_object, t_id, ZVNAME(p_stack_name)));
        ASSERT_TRUE(ZVParentScriptResolveObject(p_object));
        ASSERT_EQ(p_object->GetParentScriptObject(), p_behavior);
    }

    ScriptObject *m_root = nullptr;
    ZVStack *m_stack = nullptr;
    ZVCard *m_card = nullptr;
    std::vector<ScriptObject *> m_objects;
};

constexpr const char *kMouseUp = "on mouseUp\n  global gTest\nend mouseUp\n";

TEST_F(BehaviorTest, TwoUsersShareOneReferenceAndKeepTheirOwnScriptLocals)
{
    ScriptObject *t_behavior = Button("Behavior", 10);
    t_behavior->SetScript("local sCount = 10\non mouseUp\n  global gTest\nend mouseUp\n");
    t_behavior->Program(kZVScriptHandlerKindMessage, "mouseUp", {Count("behavior")});
    ScriptObject *t_first = Button("First", 11);
    ScriptObject *t_second = Button("Second", 12);
    Use(t_first, t_behavior, "main");
    // Another spelling of the stack name is the same reference.
    Use(t_second, t_behavior, "MAIN");

    EXPECT_EQ(ZVParentScriptGetCount(), 1u);
    ZVParentScript *t_ref = ZVParentScriptFindByObject(t_behavior);
    ASSERT_NE(t_ref, nullptr);
    EXPECT_EQ(t_first->GetParentScript()->GetParent(), t_ref);
    EXPECT_EQ(t_second->GetParentScript()->GetParent(), t_ref);
    EXPECT_EQ(Referrers(t_ref), (std::vector<ZVObject *>{t_second, t_first}));
    EXPECT_NE(t_behavior->ObjectFlags() & kZVParentScriptObjectFlagTarget, 0);
    EXPECT_TRUE(m_stack->GetState(kZVStackStateHoldsBehaviors));
    // The mark is no stored flag: the flags word's 0x800000 is hcStack in a stack file.
    EXPECT_FALSE(m_stack->GetFlag(kZVStackFlagHCStack));

    EXPECT_EQ(Send(t_first, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(Send(t_first, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(Send(t_second, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(s_log, (std::vector<std::string>{"behavior 11", "behavior 12", "behavior 11"}));
    // The behavior's own copy is not the users'.
    EXPECT_EQ(Text(t_behavior->GetHandlerList()->GetScriptLocal(0)->GetValueRef()), "10");

    // The behaviorUses property: the users' long ids, most recent first, keyed from 1.
    ZVAutoRelease<ZVArrayRef> t_users;
    ASSERT_TRUE(ZVParentScriptGetReferrers(t_behavior, t_users.Out()));
    ZVAutoRelease<ZVStringRef> t_second_id, t_first_id;
    ASSERT_TRUE(t_second->GetNames(kZVObjectNameFormLongId, t_second_id.Out()));
    ASSERT_TRUE(t_first->GetNames(kZVObjectNameFormLongId, t_first_id.Out()));
    ZVValueRef t_entry;
    ASSERT_TRUE(ZVArrayFetchValueAtIndex(t_users, 1, t_entry));
    EXPECT_TRUE(ZVStringIsEqualTo(ZVStringRef(t_entry), t_second_id, kZVStringOptionExact));
    ASSERT_TRUE(ZVArrayFetchValueAtIndex(t_users, 2, t_entry));
    EXPECT_TRUE(ZVStringIsEqualTo(ZVStringRef(t_entry), t_first_id, kZVStringOptionExact));

    // The last use to go takes the reference with it and the behavior is no longer a target.
    delete t_second;
    m_objects.erase(std::find(m_objects.begin(), m_objects.end(), t_second));
    EXPECT_EQ(Referrers(t_ref), std::vector<ZVObject *>{t_first});
    delete t_first;
    m_objects.erase(std::find(m_objects.begin(), m_objects.end(), t_first));
    EXPECT_EQ(ZVParentScriptGetCount(), 0u);
    EXPECT_EQ(t_behavior->ObjectFlags() & kZVParentScriptObjectFlagTarget, 0);
}

TEST_F(BehaviorTest, AThreeLevelChainIsWalkedThroughTheSuperUses)
{
    ScriptObject *t_top = Button("Top", 20);
    ScriptObject *t_middle = Button("Middle", 21);
    ScriptObject *t_bottom = Button("Bottom", 22);
    t_top->SetScript(kMouseUp);
    t_top->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("top"), Pass()});
    t_middle->SetScript("on mouseUp\n  global gTest\nend mouseUp\nafter mouseUp\n  global gTest\nend mouseUp\n");
    t_middle->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("middle"), Pass()});
    t_middle->Program(kZVScriptHandlerKindAfter, "mouseUp", {Log("after middle")});
    t_bottom->SetScript("on mouseUp\n  global gTest\nend mouseUp\nbefore mouseUp\n  global gTest\nend mouseUp\n");
    t_bottom->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("bottom")});
    t_bottom->Program(kZVScriptHandlerKindBefore, "mouseUp", {Log("before bottom")});

    // Read from a file: the links are named, nothing is resolved yet.
    ScriptObject *t_user = Button("User", 23);
    ASSERT_TRUE(ZVObjectSetParentScriptReference(t_middle, 22, ZVNAME("Main")));
    ASSERT_TRUE(ZVObjectSetParentScriptReference(t_top, 21, ZVNAME("Main")));
    ASSERT_TRUE(ZVObjectSetParentScriptReference(t_user, 20, ZVNAME("Main")));
    EXPECT_EQ(t_user->GetParentScriptObject(), nullptr);

    // Resolving the user resolves the behaviors' own behaviors on the way.
    EXPECT_TRUE(ZVParentScriptResolveObject(t_user));
    EXPECT_EQ(Chain(t_user), (std::vector<ZVObject *>{t_top, t_middle, t_bottom}));
    EXPECT_EQ(Chain(t_top), (std::vector<ZVObject *>{t_middle, t_bottom}));
    for (ZVParentScriptUse *t_use = t_user->GetParentScript(); t_use != nullptr; t_use = t_use->GetSuper())
        EXPECT_EQ(t_use->GetReferrer(), t_user) << "a super use belongs to the same user";

    EXPECT_EQ(Send(t_user, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(s_log, (std::vector<std::string>{"before bottom", "top", "middle", "bottom", "after middle"}));

    // A copy of the user gets its own chain of uses of the same references.
    ScriptObject *t_copy = new ScriptObject(*t_user);
    m_objects.push_back(t_copy);
    EXPECT_EQ(Chain(t_copy), Chain(t_user));
    EXPECT_NE(t_copy->GetParentScript(), t_user->GetParentScript());
    EXPECT_EQ(t_copy->GetParentScript()->GetSuper()->GetReferrer(), t_copy);

    // The middle link gets another behavior: every chain through it is rebuilt.
    ScriptObject *t_other = Button("Other", 24);
    t_other->SetScript(kMouseUp);
    t_other->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("other")});
    ASSERT_TRUE(ZVObjectSetParentScriptReference(t_middle, 24, ZVNAME("Main")));
    ASSERT_TRUE(ZVParentScriptResolveObject(t_middle));
    EXPECT_EQ(Chain(t_user), (std::vector<ZVObject *>{t_top, t_middle, t_bottom})) << "not rebuilt yet";
    ZVParentScriptReinherit(t_middle);
    EXPECT_EQ(Chain(t_user), (std::vector<ZVObject *>{t_top, t_middle, t_other}));
    EXPECT_EQ(Chain(t_copy), (std::vector<ZVObject *>{t_top, t_middle, t_other}));
    EXPECT_EQ(ZVParentScriptFindByObject(t_bottom), nullptr) << "nobody uses the bottom behavior any more";

    s_log.clear();
    EXPECT_EQ(Send(t_user, "mouseUp"), kZVExecStatusNormal);
    EXPECT_EQ(s_log, (std::vector<std::string>{"top", "middle", "other", "after middle"}));
}

TEST_F(BehaviorTest, AChainThatComesBackToItselfStops)
{
    ScriptObject *t_first = Button("First", 30);
    ScriptObject *t_second = Button("Second", 31);
    ASSERT_TRUE(ZVObjectSetParentScriptReference(t_first, 31, ZVNAME("Main")));
    ASSERT_TRUE(ZVObjectSetParentScriptReference(t_second, 30, ZVNAME("Main")));
    ScriptObject *t_user = Button("User", 32);
    ASSERT_TRUE(ZVObjectSetParentScriptReference(t_user, 30, ZVNAME("Main")));
    EXPECT_TRUE(ZVParentScriptResolveObject(t_user));
    EXPECT_EQ(Chain(t_user), (std::vector<ZVObject *>{t_first, t_second}));
    EXPECT_EQ(Chain(t_first), std::vector<ZVObject *>{t_second});
}

TEST_F(BehaviorTest, DeletingTheBehaviorLeavesItsUsersUnresolvedWithTheirOwnScriptsWorking)
{
    ScriptObject *t_user = Button("User", 41);
    t_user->SetScript(kMouseUp);
    t_user->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("own"), Pass()});
    ASSERT_TRUE(ZVObjectSetParentScriptReference(t_user, 40, ZVNAME("Main")));
    ZVParentScriptUse *t_use = t_user->GetParentScript();

    for (bool t_by_script : {true, false})
    {
        SCOPED_TRACE(t_by_script ? "deleted by script" : "destroyed at once");
        s_log.clear();
        ScriptObject *t_behavior = new ScriptObject(kZVChunkTypeButton, "button", "Behavior", m_card, 40);
        t_behavior->SetScript("local sCount = 0\non mouseUp\n  global gTest\nend mouseUp\n");
        t_behavior->Program(kZVScriptHandlerKindMessage, "mouseUp", {Count("behavior")});
        // Set as the behavior property sets it: resolved directly, a block from before forgotten.
        ZVParentScriptUseInherit(t_use, t_behavior);
        EXPECT_EQ(Send(t_user, "mouseUp"), kZVExecStatusNormal);
        EXPECT_TRUE(t_use->HasVariables());

        if (t_by_script)
        {
            t_behavior->DeleteByScript();
            ZVDeletedObjectsDrain();
        }
        else
            delete t_behavior;
        EXPECT_EQ(t_user->GetParentScript(), t_use) << "the user keeps its use";
        EXPECT_EQ(t_user->GetParentScriptObject(), nullptr);
        EXPECT_FALSE(t_use->GetParent()->IsBlocked()) << "forgotten, not blocked";
        EXPECT_FALSE(t_use->HasVariables());

        // A new object of the id is found by the next lazy resolution.
        ScriptObject *t_again = new ScriptObject(kZVChunkTypeButton, "button", "Again", m_card, 40);
        t_again->SetScript(kMouseUp);
        t_again->Program(kZVScriptHandlerKindMessage, "mouseUp", {Log("again")});
        EXPECT_EQ(Send(t_user, "mouseUp"), kZVExecStatusNormal);
        delete t_again;
        EXPECT_EQ(Send(t_user, "mouseUp"), kZVExecStatusPass);
        EXPECT_EQ(s_log, (std::vector<std::string>{"own", "behavior 1", "own", "again", "own"}));
        // Nothing was found that time: the reference stays blocked until the behavior is set again.
        EXPECT_TRUE(t_use->GetParent()->IsBlocked());
    }
}

TEST_F(BehaviorTest, ABehaviorInAStackNotOpenBlocksUntilTheBehaviorIsSetAgain)
{
    ScriptObject *t_user = Button("User", 50);
    ASSERT_TRUE(ZVObjectSetParentScriptReference(t_user, 7, ZVNAME("Library")));
    EXPECT_TRUE(ZVParentScriptResolveObject(t_user)) << "no usable behavior is not a failure";
    ZVParentScript *t_ref = ZVObjectGetParentScriptReference(t_user);
    EXPECT_TRUE(t_ref->IsBlocked());

    // The stack opens, as a substack of Main, but a blocked reference does not look again.
    ZVStack *t_library = NewStack("Library", m_stack, 3);
    ZVCard *t_library_card = FirstCard(t_library, "L");
    ScriptObject *t_behavior = Button("Behavior", 7, t_library_card);
    EXPECT_TRUE(ZVParentScriptResolveObject(t_user));
    EXPECT_EQ(t_user->GetParentScriptObject(), nullptr);

    // Setting the behavior again resolves the reference directly.
    ZVParentScriptUseInherit(t_user->GetParentScript(), t_behavior);
    EXPECT_FALSE(t_ref->IsBlocked());
    EXPECT_EQ(t_user->GetParentScriptObject(), t_behavior);
    EXPECT_TRUE(t_library->GetState(kZVStackStateHoldsBehaviors));
    EXPECT_TRUE(m_stack->GetState(kZVStackStateHoldsBehaviors)) << "the substack's main stack is marked too";

    // The stack closes: its behaviors are forgotten.
    ZVParentScriptFlushStack(t_library);
    EXPECT_EQ(t_user->GetParentScriptObject(), nullptr);
    EXPECT_EQ(t_behavior->ObjectFlags() & kZVParentScriptObjectFlagTarget, 0);
    // The library goes before the fixture's objects: they leave its lists first.
    for (ScriptObject *t_object : m_objects)
        t_object->LeaveStack();
    m_stack->RemoveSubstack(t_library);
    delete t_library;
}

TEST_F(BehaviorTest, ReparsingTheBehaviorKeepsTheValuesOfLocalsThatStillExist)
{
    g_engine.preserve_variables = true;
    ScriptObject *t_behavior = Button("Behavior", 60);
    t_behavior->SetScript("local sA\nlocal sB\non mouseUp\n  global gTest\nend mouseUp\n");
    ScriptObject *t_first = Button("First", 61);
    ScriptObject *t_second = Button("Second", 62);
    ScriptObject *t_idle = Button("Idle", 63);
    Use(t_first, t_behavior);
    Use(t_second, t_behavior);
    Use(t_idle, t_behavior);
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVStringRef> t_one, t_two, t_b;
    ASSERT_TRUE(ZVStringCreateWithCString("one", t_one.Out()));
    ASSERT_TRUE(ZVStringCreateWithCString("two", t_two.Out()));
    ASSERT_TRUE(ZVStringCreateWithCString("b", t_b.Out()));
    ASSERT_TRUE(t_first->GetParentScript()->GetVariable(0)->SetValue(t_one));
    ASSERT_TRUE(t_first->GetParentScript()->GetVariable(1)->SetValue(t_b));
    ASSERT_TRUE(t_second->GetParentScript()->GetVariable(0)->SetValue(t_two));

    // sB goes, sC comes before sA.
    t_behavior->SetScript("local sC = 3\nlocal sA\non mouseUp\n  global gTest\nend mouseUp\n", true);

    for (auto [t_user, t_kept] : {std::pair<ScriptObject *, const char *>{t_first, "one"}, {t_second, "two"}})
    {
        ZVParentScriptUse *t_use = t_user->GetParentScript();
        ASSERT_EQ(t_use->GetVariableCount(), 2u);
        EXPECT_EQ(Text(t_use->GetVariable(0)->GetValueRef()), "3");
        EXPECT_EQ(Text(t_use->GetVariable(1)->GetValueRef()), t_kept);
        EXPECT_TRUE(ZVNameIsEqualToCaseless(t_use->GetVariable(1)->GetName(), ZVNAME("sA")));
    }
    EXPECT_FALSE(t_idle->GetParentScript()->HasVariables()) << "a use without variables stays without";
}

TEST_F(BehaviorTest, TheTableDoublesWhenFullAndHalvesWhenSparse)
{
    ScriptObject *t_user = Button("User", 70);
    std::vector<ZVParentScriptUse *> t_uses;
    auto t_acquire = [&](uint32_t p_id) {
        ZVParentScriptUse *t_use;
        EXPECT_TRUE(ZVParentScriptAcquire(t_user, p_id, ZVNAME("Main"), t_use));
        t_uses.push_back(t_use);
        return t_use;
    };
    for (uint32_t t_id = 1; t_id <= 1024; t_id++)
        t_acquire(t_id);
    EXPECT_EQ(ZVParentScriptGetCount(), 1024u);
    EXPECT_EQ(ZVParentScriptGetBucketCount(), 1024u);
    t_acquire(1025);
    EXPECT_EQ(ZVParentScriptGetBucketCount(), 2048u);

    // Every record is still found after the move: acquiring again adds a use, not a reference.
    for (uint32_t t_id = 1; t_id <= 1025; t_id++)
        EXPECT_EQ(t_acquire(t_id)->GetParent(), t_uses[t_id - 1]->GetParent()) << t_id;
    EXPECT_EQ(ZVParentScriptGetCount(), 1025u);

    // Down to 512 records the table halves; the rest are found again.
    for (uint32_t t_id = 1; t_id <= 513; t_id++)
    {
        t_uses[t_id - 1]->Release();
        t_uses[1025 + t_id - 1]->Release();
    }
    EXPECT_EQ(ZVParentScriptGetCount(), 512u);
    EXPECT_EQ(ZVParentScriptGetBucketCount(), 1024u);
    for (uint32_t t_id = 514; t_id <= 1025; t_id++)
    {
        ZVParentScriptUse *t_use = t_acquire(t_id);
        EXPECT_EQ(t_use->GetParent(), t_uses[t_id - 1]->GetParent()) << t_id;
        t_use->Release();
    }
    for (uint32_t t_id = 514; t_id <= 1025; t_id++)
    {
        t_uses[t_id - 1]->Release();
        t_uses[1025 + t_id - 1]->Release();
    }
    EXPECT_EQ(ZVParentScriptGetCount(), 0u);
    EXPECT_EQ(ZVParentScriptGetBucketCount(), 1024u);
}
