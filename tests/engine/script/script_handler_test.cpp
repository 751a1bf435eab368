// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include <gtest/gtest.h>

#include <string>

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/object.h"
#include "engine/script/container.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "engine/script/literal.h"
#include "engine/script/message_path.h"
#include "engine/script/parameter.h"
#include "engine/script/script_handler.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

// An object whose script is parsed into its handler list, and whose part of the message path is the base
// class's. Only an object with an owner has its script parsed.
class ScriptObject : public ZVObject
{
  public:
    // The owner has to be set before ParseScript, which depends on it. The parse must also answer
    // true for an object without an owner, as with the empty card below.
    ScriptObject(const char *p_script, ZVObject *p_owner)
    {
        SetOwner(p_owner);
        ZVAutoRelease<ZVStringRef> t_text;
        EXPECT_TRUE(ZVStringCreateWithCString(p_script, t_text.Out()));
        SetScriptText(t_text.Get());
        EXPECT_TRUE(ParseScript(false, true)) << p_script;
    }
    ZVChunkType GetType() const override { return kZVChunkTypeButton; }
    const char *GetTypeString() const override { return "button"; }
    ZVExecStatus Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters, ZVObject *p_pass_from) override
    {
        // Hands the message to the shared base handling, through which one handler's call can find
        // another handler in the same script.
        return ZVObjectHandleBase(this, p_kind, p_name, p_parameters, p_pass_from);
    }
};

class ScriptHandlerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The lists are global, so errors left by an earlier test would show up in the exact texts
        // compared here.
        g_parse_errors.Clear();
        g_exec_errors.Clear();
    }
    void TearDown() override
    {
        g_parse_errors.Clear();
        g_exec_errors.Clear();
    }

    // Gives back null when the script has no such handler, so callers assert the result before
    // using it. The handler is reached through x_list, which has to stay alive as long as the
    // pointer is in use.
    ZVScriptHandler *ParseOne(ZVScriptHandlerList &x_list, const char *p_script, ZVScriptHandlerKind p_kind,
                              const char *p_name)
    {
        ZVStringRef t_text = nullptr;
        EXPECT_TRUE(ZVStringCreateWithCString(p_script, t_text));
        EXPECT_TRUE(x_list.ParseString(nullptr, t_text));
        ZVValueRelease(t_text);
        // Starts as null because the status of Find is not looked at; the pointer alone tells
        // whether it was found.
        ZVScriptHandler *t_handler = nullptr;
        x_list.Find(p_kind, ZVNAME(p_name), t_handler);
        return t_handler;
    }

    std::string ExecErrors()
    {
        ZVStringRef t_text = nullptr;
        g_exec_errors.CopyAsString(t_text);
        std::string t_result = ZVStringGetCString(t_text);
        ZVValueRelease(t_text);
        return t_result;
    }
};

TEST_F(ScriptHandlerTest, ParametersLocalsAndItResolveInTheHandlerScope)
{
    ZVScriptHandlerList t_list;
    ZVScriptHandler *t_handler =
        ParseOne(t_list, "on x a, @b\n  local tLocal = 5\n  global gOne\nend x\n", kZVScriptHandlerKindMessage, "x");
    ASSERT_NE(t_handler, nullptr);
    EXPECT_EQ(t_handler->GetDeclaredParameterCount(), 2u);

    // A name to look up and where it should be found: among the parameters, among the locals or as
    // a global.
    struct Case
    {
        const char *name;
        bool is_parameter;
        uint16_t index;
        bool direct; // a global, held directly
    };
    // "it" is the first local (declared before the body), tLocal the second.
    const Case kCases[] = {{"A", true, 0, false}, {"b", true, 1, false}, {"it", false, 0, false},
                           {"tlocal", false, 1, false}, {"gOne", false, 0, true}};
    for (const Case &t_case : kCases)
    {
        ZVVarRef *t_reference = nullptr;
        // Names are found without regard to case: "A" finds the parameter a, and "tlocal" finds
        // tLocal.
        ASSERT_EQ(t_handler->FindVariable(ZVNAME(t_case.name), t_reference), kZVParseStatusNormal) << t_case.name;
        EXPECT_EQ(t_reference->IsParameter(), t_case.is_parameter) << t_case.name;
        EXPECT_EQ(t_reference->GetDirectVariable() != nullptr, t_case.direct) << t_case.name;
        // A global is held directly and not through a slot of the handler, so its index is not
        // compared.
        if (!t_case.direct)
        {
            EXPECT_EQ(t_reference->GetIndex(), t_case.index) << t_case.name;
        }
        // Each lookup makes a reference that the caller has to delete.
        delete t_reference;
    }
    ZVStringRef t_names = nullptr;
    ASSERT_TRUE(t_handler->GetVariableNames(true, t_names));
    // Parameters stand on the first line, locals on the second and globals on the fourth. The
    // third line is empty for this handler.
    EXPECT_STREQ(ZVStringGetCString(t_names), "a,b\nit,tLocal\n\ngOne");
    ZVValueRelease(t_names);
}

TEST_F(ScriptHandlerTest, AParameterNamedItIsIt)
{
    ZVScriptHandlerList t_list;
    ZVScriptHandler *t_handler = ParseOne(t_list, "on x it\nend x\n", kZVScriptHandlerKindMessage, "x");
    ASSERT_NE(t_handler, nullptr);
    ASSERT_NE(t_handler->GetItVarRef(), nullptr);
    EXPECT_TRUE(t_handler->GetItVarRef()->IsParameter());
    // No separate local is made for "it" when a parameter has that name. In the test above,
    // without such a parameter, "it" takes local slot 0.
    EXPECT_EQ(t_handler->GetDeclaredLocalCount(), 0u);
}

TEST_F(ScriptHandlerTest, HandlerNamedLikeACommandIsRefusedButLogIsAllowed)
{
    ZVScriptHandlerList t_list;
    ZVStringRef t_text = ZVSTR("on log\nend log\n");
    EXPECT_TRUE(t_list.ParseString(nullptr, t_text));
    // The same list is used again, so the refusal comes from the name put and not from the state
    // of a new list.
    t_text = ZVSTR("on put\nend put\n");
    EXPECT_FALSE(t_list.ParseString(nullptr, t_text));
}

// Runs the handler with literal actual parameters and answers the status.
ZVExecStatus RunWithLiterals(ZVScriptHandlerList &x_list, ZVScriptHandler *p_handler,
                             std::initializer_list<const char *> p_values, ZVParameter *&r_chain)
{
    // The chain goes back to the caller even when the run fails, and the caller has to delete it
    // with ZVParameterListDelete.
    r_chain = nullptr;
    ZVParameter *t_tail = nullptr;
    for (const char *t_text : p_values)
    {
        ZVParameter *t_parameter = new ZVParameter();
        // Each parameter gets both an expression and a ready value; a literal expression offers no
        // container that a by-reference parameter could bind to.
        t_parameter->SetExpression(new ZVLiteral(ZVNAME(t_text)));
        t_parameter->SetValueRef(ZVNAME(t_text));
        // Appends at the tail, so the chain keeps the order of the values: the first becomes the
        // head and the others are linked behind it.
        if (t_tail == nullptr)
            r_chain = t_parameter;
        else
            t_tail->SetNext(t_parameter);
        t_tail = t_parameter;
    }
    ZVExecContext t_context(nullptr, &x_list, p_handler);
    return p_handler->Execute(t_context, r_chain);
}

TEST_F(ScriptHandlerTest, ByReferenceParameterWithoutAContainerFailsWithBindingError)
{
    ZVScriptHandlerList t_list;
    // The "@" makes b a by-reference parameter, and "two" is a literal, so the binding fails
    // before the body runs.
    ZVScriptHandler *t_handler = ParseOne(t_list, "\non x a, @b\nend x\n", kZVScriptHandlerKindMessage, "x");
    ASSERT_NE(t_handler, nullptr);
    ZVParameter *t_chain = nullptr;
    EXPECT_EQ(RunWithLiterals(t_list, t_handler, {"one", "two"}, t_chain), kZVExecStatusError);
    // The leading newline puts the handler on the script's second line, yet the position reads
    // 1,1, so these numbers are not the handler's own line. The last field is its name.
    EXPECT_EQ(ExecErrors(), "242,1,1,x");
    ZVParameterListDelete(t_chain);
    // The depth has to return to zero on the failing path too, or the handler would still count as
    // running.
    EXPECT_EQ(t_handler->GetDepth(), 0);
}

TEST_F(ScriptHandlerTest, ParameterValuesAreBoundForTheRunAndGoneAfterIt)
{
    ZVScriptHandlerList t_list;
    ZVScriptHandler *t_handler = ParseOne(t_list, "on x a\nend x\n", kZVScriptHandlerKindMessage, "x");
    ASSERT_NE(t_handler, nullptr);
    ZVParameter *t_chain = nullptr;
    // One more value is passed than the handler declares, and the run still succeeds.
    EXPECT_EQ(RunWithLiterals(t_list, t_handler, {"first", "extra"}, t_chain), kZVExecStatusNormal);
    ZVParameterListDelete(t_chain);
    // After the run no live containers are left: param(1) reads empty again, param(0) is the name.
    ZVExecContext t_context(nullptr, &t_list, t_handler);
    ZVValueRef t_value = nullptr;
    ASSERT_TRUE(t_handler->GetParameterValue(t_context, 0, t_value));
    EXPECT_STREQ(ZVStringGetCString(ZVStringRef(t_value)), "x");
    ZVValueRelease(t_value);
    ASSERT_TRUE(t_handler->GetParameterValue(t_context, 1, t_value));
    EXPECT_TRUE(ZVStringIsEmpty(ZVStringRef(t_value)));
    ZVValueRelease(t_value);
}

TEST_F(ScriptHandlerTest, FailingStatementAddsTheStatementErrorWithTheHandlerName)
{
    // A call that no handler of the object's path takes fails, and each handler it failed in adds 241. The
    // calls go through the message path, so the handlers are an object's script.
    ASSERT_TRUE(ZVDeletedObjectsInitialize());
    {
        // The inner block destroys both objects before the deleted object pool is finalized. The
        // card is declared first because it owns the other object and must outlive it.
        ScriptObject t_card("", nullptr);
        ScriptObject t_object("on outer\n  inner\nend outer\non inner\n  frobnicate\nend inner\n", &t_card);
        ZVScriptHandlerList *t_list = t_object.GetHandlerList();
        ASSERT_NE(t_list, nullptr);
        ZVScriptHandler *t_handler = nullptr;
        ASSERT_EQ(t_list->Find(kZVScriptHandlerKindMessage, ZVNAME("outer"), t_handler), kZVExecStatusNormal);
        ZVExecContext t_context(&t_object, t_list, t_handler);
        EXPECT_EQ(t_handler->Execute(t_context, nullptr), kZVExecStatusError);
        // The unknown handler's name (573), the inner handler's failing call of it, then the outer's call,
        // innermost first; between them the path names the object whose handler the outer call ran.
        ZVAutoRelease<ZVStringRef> t_id;
        ASSERT_TRUE(t_object.GetNames(kZVObjectNameFormLongId, t_id.Out()));
        EXPECT_EQ(ExecErrors(), std::string("573,5,1,frobnicate\n241,5,1,inner\n353,0,0,") +
                                    ZVStringGetCString(t_id.Get()) + "\n241,2,1,outer");
    }
    ZVDeletedObjectsFinalize();
}

TEST_F(ScriptHandlerTest, ContainerMovesKeysToTheHeapFromTheSeventhOn)
{
    ZVVariable *t_variable = nullptr;
    ASSERT_TRUE(ZVVariableCreate(ZVNAME("v"), t_variable));
    {
        // The container refers to the variable, so the block ends its life before the variable is
        // deleted.
        ZVContainer t_container;
        t_container.SetVariable(t_variable);
        // Nine keys go well past the seventh, so keys added before the move and after it are both
        // in the path.
        const char *kKeys[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
        for (const char *t_key : kKeys)
            ASSERT_TRUE(t_container.AddKey(ZVNAME(t_key)));
        const ZVNameRef *t_path;
        uint32_t t_count;
        t_container.GetPath(t_path, t_count);
        ASSERT_EQ(t_count, 9u);
        // Index 8 is the ninth key, one added after the move to the heap.
        EXPECT_TRUE(ZVNameIsEqualToCaseless(t_path[8], ZVNAME("i")));
        // Writes through all nine keys into a variable that held nothing yet, and the next line
        // reads the value back along the same path.
        ASSERT_TRUE(t_container.Replace(ZVSTR("deep")));
        EXPECT_STREQ(ZVStringGetCString(ZVStringRef(t_container.GetValueRef())), "deep");
    }
    delete t_variable;
}

} // namespace
