// The runtime's error types are made when first needed: whoever asks for one by name, or meets one thrown,
// must find what a start that made them all at once gave. Each test runs in a process of its own, so the
// first thing it does is the first need.
#include "foundation/error.h"
#include "foundation/typeinfo.h"
#include "tests/modules/module_test_support.h"

namespace
{
using qvtest::TakeError;
using qvtest::Text;

class ScriptErrorsTest : public qvtest::ModuleTest
{
};

// The named type an external or a module's type table gets for the text, bound or not.
ZVTypeInfoRef Named(const char *p_text)
{
    ZVTypeInfoRef t_named = nullptr;
    EXPECT_TRUE(ZVNamedTypeInfoCreate(ZVNAME(p_text), t_named)) << TakeError();
    return t_named;
}

TEST_F(ScriptErrorsTest, AskedForByNameFirstTheyAreBoundErrorTypesOfTheRuntime)
{
    // Named types match caselessly, so another case is a request for the same type.
    ZVTypeInfoRef t_named = Named("QUORVANE.LANG.notabooleanvalueerror");
    ASSERT_TRUE(ZVNamedTypeInfoIsBound(t_named));
    ZVTypeInfoRef t_bound = ZVNamedTypeInfoGetBoundTypeInfo(t_named);
    ASSERT_TRUE(ZVTypeInfoIsError(t_bound));
    EXPECT_EQ(Text(ZVErrorTypeInfoGetMessage(t_bound)), "Value is not a boolean");
    EXPECT_EQ(Text(ZVErrorTypeInfoGetDomain(t_bound)), "runtime");
    EXPECT_EQ(t_named, ZVScriptGetErrorType(kZVScriptErrorNotABooleanValue));

    // Every other one was made with it.
    struct Case
    {
        ZVScriptErrorType type;
        const char *name;
        const char *message;
    };
    const Case t_cases[] = {
        {kZVScriptErrorVariableUsedBeforeAssigned, "quorvane.lang.VariableUsedBeforeAssignedError",
         "Variables must be assigned before being used - variable %{variable} in %{module}.%{handler}"},
        {kZVScriptErrorHandlerNotFound, "quorvane.lang.HandlerNotFoundError",
         "No handler %{handler} in module %{module}"},
        {kZVScriptErrorPropertyNotFound, "quorvane.lang.PropertyNotFoundError",
         "No property %{property} in module %{module}"},
    };
    for (const Case &t_case : t_cases)
    {
        ZVTypeInfoRef t_other = Named(t_case.name);
        EXPECT_EQ(t_other, ZVScriptGetErrorType(t_case.type)) << t_case.name;
        ASSERT_TRUE(ZVNamedTypeInfoIsBound(t_other)) << t_case.name;
        EXPECT_EQ(Text(ZVErrorTypeInfoGetMessage(ZVNamedTypeInfoGetBoundTypeInfo(t_other))), t_case.message);
        ZVValueRelease(t_other);
    }
    ZVValueRelease(t_named);
}

TEST_F(ScriptErrorsTest, ThrownFirstItsTypeIsTheOneFoundByName)
{
    ZVScriptInstanceRef t_instance = Load("module test.firsterror\n"
                                          "public handler two(in a as any, in b as any) returns any\n"
                                          "  return a\n"
                                          "end handler\n");
    ASSERT_NE(t_instance, nullptr) << TakeError();
    ZVValueRef t_result = nullptr;
    ZVValueRef t_arguments[] = {kZVNull};
    ASSERT_FALSE(ZVScriptCallHandlerOfInstanceByName(t_instance, ZVNAME("two"), t_arguments, 1, t_result));
    ZVErrorRef t_error = ZVErrorPeek();
    ASSERT_NE(t_error, nullptr);
    EXPECT_EQ(Text(ZVErrorGetMessage(t_error)), "Wrong number of arguments passed to handler test.firsterror.two");
    ZVTypeInfoRef t_type = ZVValueRetain(ZVErrorGetTypeInfo(t_error));
    ZVErrorReset();
    ZVTypeInfoRef t_named = Named("quorvane.lang.WrongNumberOfArgumentsError");
    EXPECT_EQ(t_type, t_named);
    ZVValueRelease(t_named);
    ZVValueRelease(t_type);
}

TEST_F(ScriptErrorsTest, OtherNamedTypesAreLeftAsTheyWere)
{
    // A name that is none of the runtime's stays unbound, as any new name does.
    ZVTypeInfoRef t_named = Named("quorvane.lang.NotABooleanValueErrorToo");
    EXPECT_FALSE(ZVNamedTypeInfoIsBound(t_named));
    ZVValueRelease(t_named);
}
} // namespace
