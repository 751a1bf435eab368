/*
 * Checks that handler values can be called from C through generated function pointers, and
 * directly through the invoke functions. Each test sets up a Recorder, builds a handler whose
 * context points at it, calls the handler and then reads back what RecorderInvoke logged. The
 * fixture holds one handler and one type at a time, so a function pointer has to be used before
 * the next Make replaces the handler behind it. Tests that provoke an error must also take it,
 * because TearDown expects none pending and as many release callbacks as handlers counted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <ffi.h>

#include "foundation/error.h"
#include "foundation/foreign.h"
#include "foundation/handler.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_format.h"
#include "foundation/typeinfo.h"
#include "tests/foundation/value_text.h"

namespace
{
// What the callee of the test handlers saw and what it is told to do, through the context block.
struct Recorder
{
    // Text forms of the last call's arguments. A call refused before it reaches the callee leaves
    // the previous call's list here.
    std::vector<std::string> arguments;
    // Counts failing calls too, so a value still at 0 proves that the callee was not entered.
    int invocations = 0;
    int releases = 0;
    // Looked at after the arguments are logged and before a slot is replaced, so a failing call is
    // recorded but leaves its argument array untouched.
    bool fail = false;
    // Matters only while fail is set: false makes the callee return false without raising an
    // error.
    bool throw_on_fail = true;
    // The result of the next successful call; null makes the callee sum its numeric arguments.
    ZVValueRef result = nullptr;
    // When set, the callee replaces this argument slot with the string "changed".
    int replace_slot = -1;
};

// The block each handler copies at creation. The copy holds a pointer to the Recorder, not the
// Recorder itself, so several handlers can report to one Recorder, which must outlive them.
struct Context
{
    Recorder *recorder;
    // Tells handlers apart in descriptions and shows which moment of the block was copied.
    int tag;
};

// Frees nothing, since the context only borrows its Recorder; it just counts the call for TearDown
// to compare.
void RecorderRelease(void *p_context)
{
    static_cast<Context *>(p_context)->recorder->releases++;
}

// Logs the arguments, then fails, hands out the preset result or sums the numbers, in that order
// of precedence. On failure r_result is not written. On success it holds a reference that the
// caller must release.
bool RecorderInvoke(void *p_context, ZVValueRef *x_arguments, uint32_t p_count, ZVValueRef &r_result)
{
    Recorder &t_recorder = *static_cast<Context *>(p_context)->recorder;
    t_recorder.invocations++;
    t_recorder.arguments.clear();
    double t_sum = 0;
    for (uint32_t i = 0; i < p_count; i++)
    {
        t_recorder.arguments.push_back(Description(x_arguments[i]));
        // Other values are logged but add nothing: the arguments 0.5, 250, true and a pointer sum
        // to 250.5.
        if (ZVValueGetTypeCode(x_arguments[i]) == kZVValueTypeCodeNumber)
            t_sum += ZVNumberFetchAsReal(static_cast<ZVNumberRef>(x_arguments[i]));
    }
    if (t_recorder.fail)
        return t_recorder.throw_on_fail ? ZVErrorThrowGeneric(ZVSTR("callee failed")) : false;
    if (t_recorder.replace_slot >= 0)
    {
        // The slot owns its reference, so the old value is released and the new one retained.
        // Without the retain, whoever clears the array later would release a reference it doesn't
        // have.
        ZVValueRelease(x_arguments[t_recorder.replace_slot]);
        x_arguments[t_recorder.replace_slot] = ZVValueRetain(ZVSTR("changed"));
    }
    if (t_recorder.result != nullptr)
    {
        // The Recorder only borrows its result, so the caller gets a reference of its own and the
        // same value can serve several calls.
        r_result = ZVValueRetain(t_recorder.result);
        return true;
    }
    ZVNumberRef t_number;
    // The sum is created as a real even for whole arguments, which is why a handler with an
    // untyped result gives "3.000000" for 3.
    if (!ZVNumberCreateWithReal(t_sum, t_number))
        return false;
    // The new number's only reference passes to the caller, so no retain is needed here.
    r_result = t_number;
    return true;
}

// With tag 2 this gives "handler #2".
bool RecorderDescribe(void *p_context, ZVStringRef &r_description)
{
    return ZVStringFormat(r_description, "handler #%d", static_cast<Context *>(p_context)->tag);
}

// No describe callback is given, so these handlers show the general "<handler>" text.
const ZVHandlerCallbacks kRecorderCallbacks = {sizeof(Context), RecorderRelease, RecorderInvoke, nullptr, nullptr};
const ZVHandlerCallbacks kDescribedCallbacks = {sizeof(Context), RecorderRelease, RecorderInvoke, RecorderDescribe,
                                                nullptr};

// Returns a reference that the caller must give to an owner, as Make does with m_type. EXPECT is
// used because ASSERT returns without a value and so compiles only in void functions.
ZVTypeInfoRef HandlerType(std::initializer_list<ZVHandlerTypeFieldInfo> p_parameters, ZVTypeInfoRef p_return)
{
    std::vector<ZVHandlerTypeFieldInfo> t_parameters(p_parameters);
    ZVTypeInfoRef t_type = nullptr;
    EXPECT_TRUE(ZVHandlerTypeInfoCreate(t_parameters.data(), int32_t(t_parameters.size()), p_return, t_type));
    return t_type;
}

ZVHandlerTypeFieldInfo In(ZVTypeInfoRef p_type)
{
    return {p_type, kZVHandlerTypeFieldModeIn};
}

// GoogleTest builds a new fixture for each test, so the Recorder and the count of handlers start
// afresh every time.
class HandlerTest : public ::testing::Test
{
  protected:
    // The tests read the primitive types directly, as the interpreter does once a module is read.
    static void SetUpTestSuite() { ASSERT_TRUE(ZVForeignPrimitivesEnsure()); }
    // The error check comes first, before any clean-up code runs. CatchMessage is evaluated only
    // when that check fails, to show the stray error's text.
    void TearDown() override
    {
        EXPECT_FALSE(ZVErrorIsPending()) << CatchMessage();
        // The last handler has to go before releases are counted, or the total would be one short
        // of m_made.
        m_handler.Reset();
        m_type.Reset();
        EXPECT_EQ(m_recorder.releases, m_made);
    }

    // Takes over the caller's reference to p_type and returns a borrowed handler that stays valid
    // until the next Make or TearDown. Tests that need two handlers alive together create them by
    // hand and raise m_made themselves.
    ZVHandlerRef Make(ZVTypeInfoRef p_type, const ZVHandlerCallbacks *p_callbacks = &kRecorderCallbacks,
                      int p_tag = 0)
    {
        m_type.Reset(p_type);
        // A local is enough, because the handler keeps its own copy of the block.
        Context t_context = {&m_recorder, p_tag};
        ZVHandlerRef t_handler = nullptr;
        EXPECT_TRUE(ZVHandlerCreate(p_type, p_callbacks, &t_context, t_handler));
        m_made++;
        // Replacing the held handler drops the previous one, whose release callback is then
        // counted against its own increment of m_made.
        m_handler.Reset(t_handler);
        return t_handler;
    }

    // Gives null if no pointer could be made. The pointer belongs to the handler and must not be
    // called once the handler is gone.
    void *FunctionOf(ZVHandlerRef p_handler)
    {
        void *t_function = nullptr;
        EXPECT_TRUE(ZVHandlerGetFunctionPtr(p_handler, t_function)) << CatchMessage();
        return t_function;
    }

    Recorder m_recorder;
    // Handlers created so far, and so the number of release callbacks due by the end of TearDown.
    int m_made = 0;
    ZVAutoRelease<ZVTypeInfoRef> m_type;
    ZVAutoRelease<ZVHandlerRef> m_handler;
};

TEST_F(HandlerTest, AHandlerBecomesACFunctionPointerThatCCodeCalls)
{
    ZVHandlerRef t_handler = Make(HandlerType({In(kZVSInt32TypeInfo), In(kZVSInt32TypeInfo)}, kZVSInt32TypeInfo));
    // The cast has to spell out the C signature that the handler type describes. Calling through
    // any other signature would be undefined.
    auto t_add = reinterpret_cast<int32_t (*)(int32_t, int32_t)>(FunctionOf(t_handler));
    ASSERT_NE(t_add, nullptr);

    EXPECT_EQ(t_add(40, 2), 42);
    EXPECT_EQ(m_recorder.arguments, (std::vector<std::string>{"40", "2"}));
    // A second call through the same pointer shows that a closure can be used again, and that
    // negative arguments keep their sign.
    EXPECT_EQ(t_add(-5, 3), -2);
    EXPECT_EQ(m_recorder.invocations, 2);
}

TEST_F(HandlerTest, ForeignArgumentsArriveAsBridgeValuesAndPointersAsBoxedOrNull)
{
    ZVHandlerRef t_handler = Make(HandlerType(
        {In(kZVDoubleTypeInfo), In(kZVUInt8TypeInfo), In(kZVBoolTypeInfo), In(kZVPointerTypeInfo)}, kZVDoubleTypeInfo));
    auto t_call = reinterpret_cast<double (*)(double, uint8_t, bool, void *)>(FunctionOf(t_handler));

    EXPECT_EQ(t_call(0.5, 250, true, reinterpret_cast<void *>(0x10)), 250.5);
    ASSERT_EQ(m_recorder.arguments.size(), 4u);
    // 250 has its top bit set: read as a signed byte it would arrive as -6.
    EXPECT_EQ(m_recorder.arguments[1], "250");
    EXPECT_EQ(m_recorder.arguments[2], "true");
    EXPECT_EQ(m_recorder.arguments[3], "<foreign pointer 0x10>");

    // The sum is -1 + 0. The false and the null pointer are logged but not counted.
    EXPECT_EQ(t_call(-1, 0, false, nullptr), -1.0);
    EXPECT_EQ(m_recorder.arguments[2], "false");
    EXPECT_EQ(m_recorder.arguments[3], "<null>");
}

TEST_F(HandlerTest, NarrowForeignResultsReachTheCallerWidenedAsCReturnsThem)
{
    ZVAutoRelease<ZVNumberRef> t_minus_one;
    ASSERT_TRUE(ZVNumberCreateWithInteger(-1, t_minus_one.Out()));
    // The Recorder doesn't retain this value, so the local must stay alive until the last call
    // that returns it.
    m_recorder.result = t_minus_one;
    ZVHandlerRef t_handler = Make(HandlerType({}, kZVSInt8TypeInfo));
    EXPECT_EQ(reinterpret_cast<int8_t (*)()>(FunctionOf(t_handler))(), -1);

    // Through libffi's own call, which reads a narrow integer result as a whole register.
    ffi_cif *t_cif;
    ASSERT_TRUE(ZVHandlerTypeInfoGetLayoutType(m_type, kZVHandlerTypeInfoAbiDefault, t_cif));
    // libffi writes integer results narrower than a register as a full ffi_arg, so an int8_t
    // variable here would be overrun.
    ffi_sarg t_result = 0;
    ffi_call(t_cif, FFI_FN(FunctionOf(t_handler)), &t_result, nullptr);
    // The whole register has to read -1. If only the low byte were written, the zeroed variable
    // would hold 255 on a little-endian host.
    EXPECT_EQ(t_result, -1);

    ZVAutoRelease<ZVNumberRef> t_200;
    ASSERT_TRUE(ZVNumberCreateWithInteger(200, t_200.Out()));
    m_recorder.result = t_200;
    ZVHandlerRef t_unsigned = Make(HandlerType({}, kZVUInt8TypeInfo));
    // As a signed byte 200 would be -56, so the unsigned type has to widen with zeros.
    EXPECT_EQ(reinterpret_cast<uint8_t (*)()>(FunctionOf(t_unsigned))(), 200);
}

TEST_F(HandlerTest, ValueTypedParametersAndResultsPassAsReferences)
{
    m_recorder.result = ZVSTR("answer");
    ZVHandlerRef t_handler = Make(HandlerType({In(kZVNumberTypeInfo)}, kZVStringTypeInfo));
    auto t_call = reinterpret_cast<ZVValueRef (*)(ZVValueRef)>(FunctionOf(t_handler));
    ZVAutoRelease<ZVNumberRef> t_seven;
    ASSERT_TRUE(ZVNumberCreateWithInteger(7, t_seven.Out()));
    // Taken before the call, so that a reference kept or dropped by the closure would show as a
    // changed count.
    uint32_t t_before = ZVValueGetRetainCount(t_seven);

    ZVValueRef t_result = t_call(t_seven);
    EXPECT_EQ(m_recorder.arguments, (std::vector<std::string>{"7"}));
    // The argument was lent for the call; the result's reference is the caller's.
    EXPECT_EQ(ZVValueGetRetainCount(t_seven), t_before);
    // Compares pointers, not text: the callee's own string object must come through, and ZVSTR
    // must give one object for equal literals.
    EXPECT_EQ(t_result, static_cast<ZVValueRef>(ZVSTR("answer")));
    ZVValueRelease(t_result);
}

// Asks for each pointer twice to show that it's made once and then kept, and compares the
// conventions with one another.
TEST_F(HandlerTest, EachConventionHasOneFunctionPointerAndDefaultAndCdeclShareIt)
{
    ZVHandlerRef t_handler = Make(HandlerType({In(kZVSInt32TypeInfo), In(kZVSInt32TypeInfo)}, kZVSInt32TypeInfo));
    void *t_default = nullptr, *t_again = nullptr, *t_cdecl = nullptr, *t_stdcall = nullptr, *t_stdcall_again = nullptr;
    ASSERT_TRUE(ZVHandlerGetFunctionPtr(t_handler, t_default));
    ASSERT_TRUE(ZVHandlerGetFunctionPtrWithAbi(t_handler, kZVHandlerCallingConventionDefault, t_again));
    ASSERT_TRUE(ZVHandlerGetFunctionPtrWithAbi(t_handler, kZVHandlerCallingConventionCdecl, t_cdecl));
    ASSERT_TRUE(ZVHandlerGetFunctionPtrWithAbi(t_handler, kZVHandlerCallingConventionStdcall, t_stdcall));
    ASSERT_TRUE(ZVHandlerGetFunctionPtrWithAbi(t_handler, kZVHandlerCallingConventionStdcall, t_stdcall_again));
    EXPECT_EQ(t_default, t_again);
    EXPECT_EQ(t_default, t_cdecl);
    EXPECT_NE(t_default, t_stdcall);
    EXPECT_EQ(t_stdcall, t_stdcall_again);

    // Every convention is the host's one C convention, so each pointer calls the handler the same way.
    for (uint32_t t_convention = 0; t_convention <= 6; t_convention++)
    {
        // Conventions 0 to 6 are accepted. Passing the number itself as an argument makes each
        // result distinct: convention 3 gives 3 + 10 = 13.
        void *t_function = nullptr;
        ASSERT_TRUE(ZVHandlerGetFunctionPtrWithAbi(t_handler, t_convention, t_function));
        EXPECT_EQ(reinterpret_cast<int32_t (*)(int32_t, int32_t)>(t_function)(int32_t(t_convention), 10),
                  int32_t(t_convention) + 10);
    }

    void *t_refused = nullptr;
    // 7 is the first number past the accepted range. The output stays null, and an error is raised
    // that CatchMessage below takes away.
    EXPECT_FALSE(ZVHandlerGetFunctionPtrWithAbi(t_handler, 7, t_refused));
    EXPECT_EQ(t_refused, nullptr);
    EXPECT_EQ(CatchMessage(), "invalid abi specified");
}

// The pointer itself can be made for such a type. The refusal comes at the call, which returns 0
// and leaves an error pending because C has no other way to hear of it.
TEST_F(HandlerTest, AClosureRefusesOutParametersWhenCalled)
{
    ZVHandlerRef t_handler =
        Make(HandlerType({{kZVSInt32TypeInfo, kZVHandlerTypeFieldModeOut}}, kZVSInt32TypeInfo));
    auto t_call = reinterpret_cast<int32_t (*)(int32_t *)>(FunctionOf(t_handler));
    ASSERT_NE(t_call, nullptr);
    int32_t t_slot = 5;
    EXPECT_EQ(t_call(&t_slot), 0);
    EXPECT_EQ(m_recorder.invocations, 0);
    ZVErrorRef t_error;
    // Catching hands the error over and clears the pending state, so the test must release it and
    // TearDown finds nothing left.
    ASSERT_TRUE(ZVErrorCatch(t_error));
    EXPECT_EQ(ZVErrorGetTypeInfo(t_error), kZVUnimplementedErrorTypeInfo);
    EXPECT_EQ(Text(ZVErrorGetMessage(t_error)), "closures only support in arguments");
    ZVValueRelease(t_error);
}

// Creating the type and the function pointer both succeed with 17 parameters; only the call is
// refused.
TEST_F(HandlerTest, AClosureRefusesMoreThanSixteenParameters)
{
    std::vector<ZVHandlerTypeFieldInfo> t_parameters(17, In(kZVSInt32TypeInfo));
    ZVTypeInfoRef t_type = nullptr;
    ASSERT_TRUE(ZVHandlerTypeInfoCreate(t_parameters.data(), 17, kZVSInt32TypeInfo, t_type));
    // Make takes over the reference, so t_type is used below without being released here.
    ZVHandlerRef t_handler = Make(t_type);

    ffi_cif *t_cif;
    ASSERT_TRUE(ZVHandlerTypeInfoGetLayoutType(t_type, kZVHandlerTypeInfoAbiDefault, t_cif));
    int32_t t_values[17];
    void *t_arguments[17];
    // ffi_call wants an array of pointers to the argument values, not the values themselves.
    for (int i = 0; i < 17; i++)
        t_values[i] = i, t_arguments[i] = &t_values[i];
    // Starts at 99 so that the 0 expected below must have been written by the refused call.
    ffi_sarg t_result = 99;
    ffi_call(t_cif, FFI_FN(FunctionOf(t_handler)), &t_result, t_arguments);
    EXPECT_EQ(t_result, 0);
    EXPECT_EQ(m_recorder.invocations, 0);
    EXPECT_EQ(CatchMessage(), "closures only supported for handlers with at most 16 parameters");
}

// The C side of the aggregate type the structure tests build. Its fields must keep that type's
// order and sizes, because the closure writes straight into it. With 8-byte alignment it takes 24
// bytes, 7 of them padding after third.
struct Wide
{
    int64_t first;
    double second;
    char third;
};

TEST_F(HandlerTest, AFailingCallLeavesZerosInTheReturnedValueAndTheErrorPending)
{
    ZVHandlerRef t_handler = Make(HandlerType({In(kZVSInt64TypeInfo)}, kZVDoubleTypeInfo));
    auto t_call = reinterpret_cast<double (*)(int64_t)>(FunctionOf(t_handler));
    // A successful call first leaves its result where the next call's result is built.
    EXPECT_EQ(t_call(1234567), 1234567.0);
    m_recorder.fail = true;
    EXPECT_EQ(t_call(7654321), 0.0);
    EXPECT_EQ(CatchMessage(), "callee failed");

    // A structure result is zeroed whole, padding included.
    ZVAutoRelease<ZVTypeInfoRef> t_wide;
    ASSERT_TRUE(ZVAggregateTypeInfo(ZVSTR("GNa"), t_wide.Out()));
    ZVHandlerRef t_struct_handler = Make(HandlerType({}, t_wide));
    auto t_struct_call = reinterpret_cast<Wide (*)()>(FunctionOf(t_struct_handler));
    // The fail flag is still set from above, so this call fails too and its error is the one
    // caught below.
    Wide t_result = t_struct_call();
    EXPECT_EQ(t_result.first, 0);
    EXPECT_EQ(t_result.second, 0.0);
    EXPECT_EQ(t_result.third, 0);
    EXPECT_EQ(CatchMessage(), "callee failed");

    // And a result the foreign type refuses leaves zero with the export error pending.
    m_recorder.fail = false;
    ZVAutoRelease<ZVNumberRef> t_big;
    // 1e10 is beyond the largest int32_t, 2147483647, so the callee succeeds but its result can't
    // be exported.
    ASSERT_TRUE(ZVNumberCreateWithReal(1e10, t_big.Out()));
    m_recorder.result = t_big;
    ZVHandlerRef t_narrow = Make(HandlerType({}, kZVSInt32TypeInfo));
    EXPECT_EQ(reinterpret_cast<int32_t (*)()>(FunctionOf(t_narrow))(), 0);
    ZVErrorRef t_error;
    ASSERT_TRUE(ZVErrorCatch(t_error));
    EXPECT_EQ(ZVErrorGetTypeInfo(t_error), kZVForeignExportErrorTypeInfo);
    ZVValueRelease(t_error);
}

TEST_F(HandlerTest, AStructureResultIsExportedFromTheListTheHandlerGives)
{
    ZVAutoRelease<ZVTypeInfoRef> t_wide;
    ASSERT_TRUE(ZVAggregateTypeInfo(ZVSTR("GNa"), t_wide.Out()));
    ZVAutoRelease<ZVNumberRef> t_first, t_second;
    ASSERT_TRUE(ZVNumberCreateWithInteger(-9, t_first.Out()));
    ASSERT_TRUE(ZVNumberCreateWithReal(0.25, t_second.Out()));
    // The elements stand in field order. The boolean goes into the char field, where true becomes
    // 1.
    ZVValueRef t_elements[] = {t_first.Get(), t_second.Get(), kZVTrue};
    ZVAutoRelease<ZVProperListRef> t_list;
    ASSERT_TRUE(ZVProperListCreate(t_elements, 3, t_list.Out()));
    m_recorder.result = t_list;

    ZVHandlerRef t_handler = Make(HandlerType({}, t_wide));
    Wide t_result = reinterpret_cast<Wide (*)()>(FunctionOf(t_handler))();
    EXPECT_EQ(t_result.first, -9);
    EXPECT_EQ(t_result.second, 0.25);
    EXPECT_EQ(t_result.third, 1);
}

TEST_F(HandlerTest, InvokeHandsTheArgumentArrayToTheCallee)
{
    ZVHandlerRef t_handler = Make(HandlerType({In(kZVAnyTypeInfo), In(kZVAnyTypeInfo)}, kZVAnyTypeInfo));
    ZVAutoRelease<ZVNumberRef> t_three;
    ASSERT_TRUE(ZVNumberCreateWithInteger(3, t_three.Out()));
    ZVValueRef t_arguments[] = {t_three.Get(), ZVSTR("x")};
    // Both entry points share one signature and must behave alike, so the same checks run over
    // each.
    for (auto t_invoke : {ZVHandlerInvoke, ZVHandlerExternalInvoke})
    {
        ZVValueRef t_result = nullptr;
        ASSERT_TRUE(t_invoke(t_handler, t_arguments, 2, t_result));
        // Only the 3 is a number, so the string leaves the sum unchanged.
        EXPECT_EQ(Description(t_result), "3.000000");
        ZVValueRelease(t_result);
        EXPECT_EQ(m_recorder.arguments, (std::vector<std::string>{"3", "\"x\""}));
    }
    EXPECT_EQ(m_recorder.invocations, 2);
}

// On success the list variable is exchanged for a new list holding the final slots. On failure
// it's left alone and the error is returned instead of staying pending.
TEST_F(HandlerTest, InvokingWithAListReturnsTheSlotsAsTheCalleeLeftThem)
{
    ZVHandlerRef t_handler = Make(HandlerType({In(kZVAnyTypeInfo), {kZVAnyTypeInfo, kZVHandlerTypeFieldModeInOut}},
                                              kZVAnyTypeInfo));
    ZVAutoRelease<ZVNumberRef> t_one;
    ASSERT_TRUE(ZVNumberCreateWithInteger(1, t_one.Out()));
    ZVValueRef t_elements[] = {t_one.Get(), ZVSTR("before")};
    ZVProperListRef t_list;
    ASSERT_TRUE(ZVProperListCreate(t_elements, 2, t_list));
    // A second reference to the same list, so the test can still look at it after an invocation
    // has released the one it was given.
    ZVProperListRef t_original = ZVValueRetain(t_list);

    m_recorder.replace_slot = 1;
    ZVValueRef t_result = nullptr;
    for (auto t_invoke : {ZVHandlerTryToInvokeWithList, ZVHandlerTryToExternalInvokeWithList})
    {
        // Each pass gives away one reference, since a successful call releases the list it
        // receives.
        ZVProperListRef t_arguments = ZVValueRetain(t_original);
        EXPECT_EQ(t_invoke(t_handler, t_arguments, t_result), nullptr);
        EXPECT_NE(t_arguments, t_original);
        EXPECT_EQ(Description(t_arguments), "[1, \"changed\"]");
        EXPECT_EQ(Description(t_result), "1.000000");
        ZVValueRelease(t_result);
        ZVValueRelease(t_arguments);
    }
    // The caller's old list was released in exchange, and its contents were not touched.
    EXPECT_EQ(ZVValueGetRetainCount(t_original), 2u);
    EXPECT_EQ(Description(t_original), "[1, \"before\"]");
    ZVValueRelease(t_list);

    // A failing callee: its error comes back and none stays pending; the list stays the caller's.
    m_recorder.fail = true;
    // No retain this time: a failing call doesn't consume the list, so t_original still owns the
    // reference.
    ZVProperListRef t_arguments = t_original;
    // A leftover value shows that failure clears the result to null. It's a borrowed constant, so
    // overwriting it loses no reference.
    t_result = ZVSTR("stale");
    ZVErrorRef t_error = ZVHandlerTryToInvokeWithList(t_handler, t_arguments, t_result);
    ASSERT_NE(t_error, nullptr);
    EXPECT_EQ(Text(ZVErrorGetMessage(t_error)), "callee failed");
    EXPECT_FALSE(ZVErrorIsPending());
    EXPECT_EQ(t_result, nullptr);
    EXPECT_EQ(t_arguments, t_original);
    // One reference is t_one's and one the list's, so the failed call has released those it took
    // for its argument array.
    EXPECT_EQ(ZVValueGetRetainCount(t_one), 2u);
    ZVValueRelease(t_error);

    // Failing with no error gives no error back either.
    m_recorder.throw_on_fail = false;
    // A null return therefore doesn't prove success. Here only the null result tells that the
    // callee failed.
    EXPECT_EQ(ZVHandlerTryToInvokeWithList(t_handler, t_arguments, t_result), nullptr);
    EXPECT_EQ(t_result, nullptr);
    ZVValueRelease(t_original);
}

TEST_F(HandlerTest, HandlersAreImmutableIdentityValuesThatOwnACopyOfTheirContext)
{
    // These handlers are created without Make because both must be alive at once, so m_made is
    // adjusted by hand below.
    ZVAutoRelease<ZVTypeInfoRef> t_type(HandlerType({}, kZVNullTypeInfo));
    Context t_context = {&m_recorder, 1};
    ZVAutoRelease<ZVHandlerRef> t_plain, t_described;
    ASSERT_TRUE(ZVHandlerCreate(t_type, &kRecorderCallbacks, &t_context, t_plain.Out()));
    t_context.tag = 2;
    ASSERT_TRUE(ZVHandlerCreate(t_type, &kDescribedCallbacks, &t_context, t_described.Out()));
    m_made += 2;
    // Changes only the local block. The handlers keep the tags 1 and 2 they were created with.
    t_context.tag = 3;

    EXPECT_EQ(static_cast<Context *>(ZVHandlerGetContext(t_plain))->tag, 1);
    // The table is kept by address and not copied, so callbacks have to outlive the handlers that
    // use them, as these constants do.
    EXPECT_EQ(ZVHandlerGetCallbacks(t_described), &kDescribedCallbacks);
    EXPECT_EQ(ZVValueGetTypeInfo(t_plain), t_type.Get());
    EXPECT_EQ(Description(t_plain), "<handler>");
    EXPECT_EQ(Description(t_described), "handler #2");
    EXPECT_FALSE(ZVValueIsEqualTo(t_plain, t_described));
    // Equality and hash both go by address, so two handlers with the same type and callbacks still
    // differ.
    EXPECT_EQ(ZVValueHash(t_plain), ZVHashPointer(t_plain.Get()));
    ZVValueRef t_copy = nullptr;
    ASSERT_TRUE(ZVValueCopy(t_plain, t_copy));
    // Copying an immutable value gives the same object with one more reference, which is released
    // just below.
    EXPECT_EQ(t_copy, static_cast<ZVValueRef>(t_plain.Get()));
    ZVValueRelease(t_copy);

    // A void handler called from C runs and returns nothing; its closure goes with the value.
    void *t_function = nullptr;
    ASSERT_TRUE(ZVHandlerGetFunctionPtrWithAbi(t_plain, kZVHandlerCallingConventionPascal, t_function));
    reinterpret_cast<void (*)()>(t_function)();
    EXPECT_EQ(m_recorder.invocations, 1);
    // Drops the last reference, so the release callback runs at once. t_described is still alive,
    // hence a count of 1 and not 2.
    t_plain.Reset();
    EXPECT_EQ(m_recorder.releases, 1);
}
} // namespace
