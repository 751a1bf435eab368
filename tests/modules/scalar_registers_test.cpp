// Integers, reals and C booleans kept unboxed in registers: they must behave exactly as the foreign values
// they stand for when passed to handlers, returned, converted to declared types, boxed for calls that take
// values, and when a call fails part-way.
#include <cmath>
#include <cstring>

#include "foundation/foreign.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "tests/modules/module_test_support.h"

using qvtest::Integer;
using qvtest::ModuleTest;
using qvtest::Real;
using qvtest::String;
using qvtest::TakeError;

namespace
{

// One module source holds every handler the first two tests call. The word after the handler name
// in an invoke is the register for its result and the rest are its arguments, so a handler that
// answers through an out parameter leaves x unused: "invoke IntegerPlusInteger, x, r, n, s" puts r
// + n into s. Handlers without public, such as split and ofNumber, are reached through the public
// ones and not by name from a test. Names are matched as text, so renaming a handler here means
// renaming it in the case tables too.
const char *const kScalars = "module test.scalars\n"
                             "use com.quorvane.arithmetic\n"
                             "use __builtin__\n"
                             "use com.quorvane.string\n"
                             "import handler Concatenate from com.quorvane.string\n"
                             "import handler IntegerPlusInteger from com.quorvane.arithmetic\n"
                             "import handler IntegerMinusInteger from com.quorvane.arithmetic\n"
                             "import handler IntegerIsLessThanInteger from com.quorvane.arithmetic\n"
                             "import handler AddIntegerToInteger from com.quorvane.arithmetic\n"
                             "import handler NumberFormattedAsString from com.quorvane.arithmetic\n"
                             "import handler RepeatUpToCondition from __builtin__\n"
                             "import handler RepeatUpToIterate from __builtin__\n"
                             // Integer parameters and results through recursion: n + (n - 1) + ... + 1.
                             "public handler triangle(in n as Integer) returns Integer\n"
                             "  invoke IntegerIsLessThanInteger, x, n, 1, stop\n"
                             "  jumpiftrue stop, bottom\n"
                             "  invoke IntegerMinusInteger, x, n, 1, m\n"
                             "  invoke triangle, r, m\n"
                             "  invoke IntegerPlusInteger, x, r, n, s\n"
                             "  return s\n"
                             "bottom:\n"
                             "  return 0\n"
                             "end handler\n"
                             // An out and an inout integer parameter of a module handler.
                             "handler split(in n as Integer, out twice as Integer, inout total as Integer) returns Integer\n"
                             "  invoke IntegerPlusInteger, x, n, n, twice\n"
                             "  invoke AddIntegerToInteger, x, n, total\n"
                             "  return n\n"
                             "end handler\n"
                             "public handler useSplit(in n as Integer) returns String\n"
                             "  local total as Integer\n"
                             "  assign total, 10\n"
                             "  invoke split, r, n, t, total\n"
                             "  invoke IntegerPlusInteger, x, r, t, rt\n"
                             "  invoke IntegerPlusInteger, x, rt, total, all\n"
                             "  invoke NumberFormattedAsString, x, all, text\n"
                             "  return text\n"
                             "end handler\n"
                             // An integer result assigned to a register declared Number is converted.
                             "public handler intoNumber(in a as Integer, in b as Integer) returns any\n"
                             "  local r as Number\n"
                             "  invoke IntegerPlusInteger, x, a, b, r\n"
                             "  return r\n"
                             "end handler\n"
                             "public handler untyped(in a as Integer, in b as Integer) returns Integer\n"
                             "  invoke IntegerPlusInteger, x, a, b, r\n"
                             "  return r\n"
                             "end handler\n"
                             // A group tells the two apart by the register's type.
                             "handler ofNumber(in x as Number) returns String\n"
                             "  return \"number\"\n"
                             "end handler\n"
                             "handler ofInteger(in x as Integer) returns String\n"
                             "  return \"integer\"\n"
                             "end handler\n"
                             "group kind is ofNumber, ofInteger\n"
                             "public handler kindOfSum(in a as Integer) returns String\n"
                             "  invoke IntegerPlusInteger, x, a, 1, s\n"
                             "  invoke kind, k, s\n"
                             "  return k\n"
                             "end handler\n"
                             "public handler kindOfNumberSum(in a as Integer) returns String\n"
                             "  local r as Number\n"
                             "  invoke IntegerPlusInteger, x, a, 1, r\n"
                             "  invoke kind, k, r\n"
                             "  return k\n"
                             "end handler\n"
                             // An Integer parameter given a number by its caller is an Integer to the group.
                             "public handler kindOfParameter(in a as Integer) returns String\n"
                             "  invoke kind, k, a\n"
                             "  return k\n"
                             "end handler\n"
                             "public handler kindOfArgument() returns String\n"
                             "  invoke kindOfParameter, k, 7\n"
                             "  return k\n"
                             "end handler\n"
                             "public handler asList(in a as Integer) returns any\n"
                             "  invoke IntegerPlusInteger, x, a, a, r\n"
                             "  invoke IntegerIsLessThanInteger, x, a, r, less\n"
                             "  list l, r, less\n"
                             "  return l\n"
                             "end handler\n"
                             // A real counter and a C boolean returned as a result.
                             "public handler realSteps(in limit as Real) returns Real\n"
                             "  local c as Real\n"
                             "  assign c, 1\n"
                             "top:\n"
                             "  invoke RepeatUpToCondition, go, c, limit\n"
                             "  jumpiffalse go, done\n"
                             "  invoke RepeatUpToIterate, c, c, 0.5\n"
                             "  jump top\n"
                             "done:\n"
                             "  return c\n"
                             "end handler\n"
                             "public handler unassigned() returns Integer\n"
                             "  local never as Integer\n"
                             "  invoke IntegerPlusInteger, x, never, 1, r\n"
                             "  return r\n"
                             "end handler\n"
                             "public handler notAnInteger(in s as String) returns Integer\n"
                             "  invoke IntegerPlusInteger, x, s, 1, r\n"
                             "  return r\n"
                             "end handler\n"
                             "public handler wrongResult(in a as Integer) returns String\n"
                             "  invoke IntegerPlusInteger, x, a, 1, r\n"
                             "  return r\n"
                             "end handler\n"
                             // Passes after the first take the quick call: a constant, a string in and out.
                             "public handler concatTimes(in n as Integer) returns String\n"
                             "  local s as String\n"
                             "  local i as Integer\n"
                             "  assign s, \"\"\n"
                             "  assign i, 0\n"
                             "top:\n"
                             "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                             "  jumpiffalse more, done\n"
                             "  invoke Concatenate, x, s, \"ab\", s\n"
                             "  invoke IntegerPlusInteger, x, i, 1, i\n"
                             "  jump top\n"
                             "done:\n"
                             "  return s\n"
                             "end handler\n"
                             // The overflow leaves the inout target as it was; the error ends the handler.
                             "public handler overflowDeep(in n as Integer) returns Integer\n"
                             "  invoke triangle, r, n\n"
                             "  invoke AddIntegerToInteger, x, 2147483647, r\n"
                             "  return r\n"
                             "end handler\n";

// Room for the 70,000 calls of the deepest triangle below, far past the default recursion limit.
uint64_t RoomForDeepTriangles()
{
    // 64u << 20 is 67,108,864, which fits an unsigned int before it widens to uint64_t.
    // triangle(70000) nests 70,001 calls, for n from 70000 down to 0, which leaves about 958 units
    // of this limit for each. A deeper case or a larger frame needs that sum done again.
    return 64u << 20;
}

} // namespace

TEST_F(ModuleTest, ScalarRegistersGiveTheSameResultsAsBoxedValues)
{
    ZVScriptInstanceRef t_instance = Load(kScalars);
    ASSERT_NE(t_instance, nullptr) << TakeError();
    // Installed only after the fatal check on the module, since a failed ASSERT returns from the
    // test at once and would leave this callback in place for whatever runs next.
    ZVScriptSetRecursionLimitCallback(RoomForDeepTriangles);
    // One call and what it must give. Errors are expected in the same field as results, as text
    // that begins with "error: ", so one comparison in the loop covers both outcomes.
    struct Case
    {
        const char *handler;
        // Each case runs once, so the boxes made here are handed straight to Call and not released
        // by this test. A case run more than once would need an extra reference for each run, as
        // the loop over t_texts further down takes.
        std::vector<ZVValueRef> arguments;
        std::string expected;
    };
    // realSteps starts at 1 and adds 0.5 while the counter has not passed the limit: with 3 it
    // goes 1, 1.5, 2, 2.5, 3 and stops at 3.5, and with 0 it stops before the first step.
    // overflowDeep(3) adds 6 to 2147483647. triangle(70000) first recurses all the way down and
    // adds on the way back: triangle(65535) is 2147450880 and still fits, but adding 65536 gives
    // 2147516416, past the 32-bit limit, so the error passes up through thousands of waiting
    // calls.
    const std::vector<Case> t_cases = {
        {"triangle", {Integer(1000)}, "500500"},
        {"triangle", {Integer(0)}, "0"},
        // r = 4, t = 8, total = 10 + 4.
        {"useSplit", {Integer(4)}, "26"},
        {"intoNumber", {Integer(40), Integer(2)}, "42"},
        {"kindOfSum", {Integer(1)}, "integer"},
        {"kindOfNumberSum", {Integer(1)}, "number"},
        {"kindOfParameter", {Integer(1)}, "integer"},
        {"kindOfArgument", {}, "integer"},
        {"realSteps", {Real(3)}, "3.500000"},
        {"realSteps", {Real(0)}, "1.000000"},
        {"unassigned", {}, "error: Variables must be assigned before being used - variable never in test.scalars.unassigned"},
        {"notAnInteger", {String("seven")},
         "error: Value is not of correct type for passing as argument - expected type <type: __builtin__.sint32> for "
         "passing to parameter Left of com.quorvane.arithmetic.IntegerPlusInteger"},
        {"wrongResult", {Integer(1)},
         "error: Value is not of correct type for return - expected type <type: quorvane.lang.string> when returning "
         "from test.scalars.wrongResult"},
        {"concatTimes", {Integer(4)}, "abababab"},
        {"concatTimes", {Integer(0)}, ""},
        {"overflowDeep", {Integer(3)}, "error: integer overflow"},
        {"triangle", {Integer(70000)}, "error: integer overflow"},
    };
    // EXPECT_EQ does not end the test, so one wrong case hides none of the others and the line
    // that takes the callback away is still reached.
    for (const Case &t_case : t_cases)
        EXPECT_EQ(Call(t_instance, t_case.handler, t_case.arguments), t_case.expected) << t_case.handler;
    // The callback is set for the script engine and not for this instance, so it has to be taken
    // away here or later tests would run under the raised limit.
    ZVScriptSetRecursionLimitCallback(nullptr);
}

// What leaves a handler is a real value of the type the register stood for.
TEST_F(ModuleTest, ScalarRegistersBoxToTheirOwnType)
{
    ZVScriptInstanceRef t_instance = Load(kScalars);
    ASSERT_NE(t_instance, nullptr) << TakeError();
    // Calls a handler and hands back the value itself, where Call gives text, so that its type can
    // be examined. The caller owns the result and must release it. After a failed call the EXPECT
    // has recorded the error but the lambda still returns, so each use below checks for null
    // before touching the value.
    auto t_raw = [&](const char *p_handler, std::vector<ZVValueRef> p_arguments) {
        ZVValueRef t_result = nullptr;
        bool t_ok = ZVScriptCallHandlerOfInstanceByName(t_instance, ZVNAME(p_handler), p_arguments.data(),
                                                        uint32_t(p_arguments.size()), t_result);
        // The argument references belong to this lambda and are dropped whether or not the call
        // worked.
        for (ZVValueRef t_argument : p_arguments)
            ZVValueRelease(t_argument);
        EXPECT_TRUE(t_ok) << p_handler << ": " << TakeError();
        return t_result;
    };
    // r has no declared type in untyped, so it takes the type of the sum. The handler returns
    // Integer, and the host must see a 32-bit foreign integer and not a number value.
    ZVValueRef t_untyped = t_raw("untyped", {Integer(40), Integer(2)});
    ASSERT_NE(t_untyped, nullptr);
    EXPECT_EQ(ZVValueGetTypeInfo(t_untyped), kZVSInt32TypeInfo);
    // The pointer leads to the contents of t_untyped, so it is read before the release on the next
    // line.
    EXPECT_EQ(*static_cast<int32_t *>(ZVForeignValueGetContentsPtr(static_cast<ZVForeignValueRef>(t_untyped))), 42);
    ZVValueRelease(t_untyped);

    // The same sum as above, but r is declared Number and the handler returns any. Nothing
    // converts it on the way out, so the type seen here is the one the assignment to r gave it.
    ZVValueRef t_number = t_raw("intoNumber", {Integer(40), Integer(2)});
    ASSERT_NE(t_number, nullptr);
    EXPECT_EQ(ZVValueGetTypeCode(t_number), kZVValueTypeCodeNumber);
    ZVValueRelease(t_number);

    // With a limit of 2 the counter ends at 2.5. Only the type is checked here, since the values
    // of realSteps are covered by the test above.
    ZVValueRef t_real = t_raw("realSteps", {Real(2)});
    ASSERT_NE(t_real, nullptr);
    EXPECT_EQ(ZVValueGetTypeInfo(t_real), kZVDoubleTypeInfo);
    ZVValueRelease(t_real);

    // A list takes the bridged values: a number and a boolean.
    ZVValueRef t_list = t_raw("asList", {Integer(3)});
    ASSERT_NE(t_list, nullptr);
    // The type code is checked fatally before the cast, because the list functions below are given
    // the pointer as a list without a further check.
    ASSERT_EQ(ZVValueGetTypeCode(t_list), kZVValueTypeCodeProperList);
    ZVProperListRef t_elements = static_cast<ZVProperListRef>(t_list);
    // asList(3) makes r = 6 and less = (3 < 6), so two elements are expected. The length is a
    // fatal check because the fetches at 0 and 1 rely on it.
    ASSERT_EQ(ZVProperListGetLength(t_elements), 2u);
    EXPECT_EQ(qvtest::Text(ZVProperListFetchElementAtIndex(t_elements, 0)), "6");
    // Compared by identity: the C boolean in less must have become the shared true value, and not
    // a foreign box that merely holds true. The fetched elements are not released, as they are the
    // list's own and last only as long as it does.
    EXPECT_EQ(ZVProperListFetchElementAtIndex(t_elements, 1), kZVTrue);
    ZVValueRelease(t_list);
}

namespace
{

// Numbers through loops and recursion, where registers hold them unboxed after the first pass, and through
// calls whose arguments or results stop passing as they are part-way.
const char *const kNumbers = "module test.numbers\n"
                             "use com.quorvane.arithmetic\n"
                             "import handler IntegerPlusInteger from com.quorvane.arithmetic\n"
                             "import handler IntegerIsLessThanInteger from com.quorvane.arithmetic\n"
                             "import handler IntegerIsEqualToInteger from com.quorvane.arithmetic\n"
                             "import handler NumberPlusNumber from com.quorvane.arithmetic\n"
                             "import handler NumberMinusNumber from com.quorvane.arithmetic\n"
                             "import handler NumberIsLessThanNumber from com.quorvane.arithmetic\n"
                             "import handler NumberFormattedAsString from com.quorvane.arithmetic\n"
                             // start + n * step, one addition at a time.
                             "public handler steps(in start as Number, in step as any, in n as Integer) returns Number\n"
                             "  local i as Integer\n"
                             "  local total as Number\n"
                             "  assign i, 0\n"
                             "  assign total, start\n"
                             "top:\n"
                             "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                             "  jumpiffalse more, done\n"
                             "  invoke NumberPlusNumber, x, total, step, total\n"
                             "  invoke IntegerPlusInteger, x, i, 1, i\n"
                             "  jump top\n"
                             "done:\n"
                             "  return total\n"
                             "end handler\n"
                             "public handler stepsText(in start as Number, in step as any, in n as Integer) returns String\n"
                             "  invoke steps, r, start, step, n\n"
                             "  invoke NumberFormattedAsString, x, r, t\n"
                             "  return t\n"
                             "end handler\n"
                             "public handler fib(in n as Number) returns Number\n"
                             "  invoke NumberIsLessThanNumber, x, n, 2, small\n"
                             "  jumpiffalse small, recurse\n"
                             "  return n\n"
                             "recurse:\n"
                             "  invoke NumberMinusNumber, x, n, 1, a\n"
                             "  invoke fib, ra, a\n"
                             "  invoke NumberMinusNumber, x, n, 2, b\n"
                             "  invoke fib, rb, b\n"
                             "  invoke NumberPlusNumber, x, ra, rb, sum\n"
                             "  return sum\n"
                             "end handler\n"
                             "handler takesNumber(in v as Number) returns Number\n"
                             "  return v\n"
                             "end handler\n"
                             "handler givesNumber(in v as any) returns Number\n"
                             "  return v\n"
                             "end handler\n"
                             // Passes 1 to the callee n times, and from the third call on the value late.
                             "public handler feedArgument(in n as Integer, in late as any) returns any\n"
                             "  local i as Integer\n"
                             "  assign i, 0\n"
                             "  assign v, 1\n"
                             "top:\n"
                             "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                             "  jumpiffalse more, done\n"
                             "  invoke takesNumber, r, v\n"
                             "  invoke IntegerPlusInteger, x, i, 1, i\n"
                             "  invoke IntegerIsEqualToInteger, x, i, 2, swap\n"
                             "  jumpiffalse swap, top\n"
                             "  assign v, late\n"
                             "  jump top\n"
                             "done:\n"
                             "  return r\n"
                             "end handler\n"
                             "public handler feedReturn(in n as Integer, in late as any) returns any\n"
                             "  local i as Integer\n"
                             "  assign i, 0\n"
                             "  assign v, 1\n"
                             "top:\n"
                             "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                             "  jumpiffalse more, done\n"
                             "  invoke givesNumber, r, v\n"
                             "  invoke IntegerPlusInteger, x, i, 1, i\n"
                             "  invoke IntegerIsEqualToInteger, x, i, 2, swap\n"
                             "  jumpiffalse swap, top\n"
                             "  assign v, late\n"
                             "  jump top\n"
                             "done:\n"
                             "  return r\n"
                             "end handler\n";

// Lets doubles be compared exactly. With == a negative zero equals zero and a NaN does not equal
// itself, so a lost sign would go unseen and a correct NaN would fail. -0.0 gives
// 0x8000000000000000 while 0.0 gives 0. The bytes are copied with memcpy because reading a double
// through an integer pointer is undefined in C++.
uint64_t BitsOf(double p_value)
{
    uint64_t t_bits;
    memcpy(&t_bits, &p_value, sizeof t_bits);
    return t_bits;
}

// The reverse of BitsOf, for making a NaN with chosen bits, which no ordinary literal can spell.
double RealOfBits(uint64_t p_bits)
{
    double t_value;
    memcpy(&t_value, &p_bits, sizeof t_value);
    return t_value;
}

} // namespace

// What comes back is the number the boxed arithmetic gives: its kind (integer or real), its exact bits (a
// negative zero, a NaN whose high word is all ones, which must not pass for an integer), its formatting, and
// the same errors when a call's argument or result stops passing as it is.
TEST_F(ModuleTest, UnboxedNumbersKeepTheirKindBitsAndErrors)
{
    ZVScriptInstanceRef t_instance = Load(kNumbers);
    ASSERT_NE(t_instance, nullptr) << TakeError();
    // The exponent bits are all ones and the fraction is not zero, so this is a NaN. Its high word
    // is 0xFFFFFFFF and its low word 7, so code that took an all-ones high word as the mark of an
    // integer would read it as 7.
    const uint64_t t_tagged_nan = 0xFFFFFFFF00000007ull;
    // A call that must succeed with a Number. Kind and value are checked apart, because an integer
    // 2 and a real 2.0 have the same value as doubles and only the flag tells them apart.
    struct Case
    {
        const char *handler;
        std::vector<ZVValueRef> arguments;
        // For a Number result: whether it is real and its bits (as a double).
        bool real;
        // A double can hold every 32-bit integer exactly, so integer results are stored here
        // without loss.
        double value;
    };
    // steps adds step to start n times, so 2147483645 plus 1 twice is still the integer
    // 2147483647, while five times gives the real 2147483650. With n = 0 the start comes back
    // untouched, kind included. In feedArgument and feedReturn the first two calls get 1 and later
    // ones get late: with n = 2 the string is assigned to v, but the loop ends before it is
    // passed, so the result is the integer 1. fib(20) makes 21,891 calls, so most of its work is
    // done long after the first pass.
    const std::vector<Case> t_cases = {
        {"steps", {Integer(1), Integer(2), Integer(10)}, false, 21},
        {"steps", {Real(0.5), Real(0.25), Integer(4)}, true, 1.5},
        {"steps", {Integer(1), Real(0.5), Integer(2)}, true, 2},
        // Integers stay integers up to the 32-bit limit, then the sum is real.
        {"steps", {Integer(INT32_MAX - 2), Integer(1), Integer(2)}, false, INT32_MAX},
        {"steps", {Integer(INT32_MAX - 2), Integer(1), Integer(5)}, true, 2147483650.0},
        {"steps", {Integer(INT32_MIN + 1), Integer(-1), Integer(2)}, true, -2147483649.0},
        {"steps", {Real(-0.0), Real(-0.0), Integer(3)}, true, -0.0},
        {"steps", {Real(RealOfBits(t_tagged_nan)), Real(0.0), Integer(3)}, true, RealOfBits(t_tagged_nan)},
        {"steps", {Real(0.5), Integer(0), Integer(0)}, true, 0.5},
        {"fib", {Integer(20)}, false, 6765},
        {"fib", {Real(20)}, true, 6765},
        {"feedArgument", {Integer(2), String("seven")}, false, 1},
        {"feedArgument", {Integer(5), Real(2.5)}, true, 2.5},
        {"feedReturn", {Integer(5), Real(-4.0)}, true, -4.0},
    };
    // Every case runs three times on the same instance, since a handler may take another path once
    // it has run and the answer must not change with it.
    for (const Case &t_case : t_cases)
        for (int t_pass = 0; t_pass < 3; t_pass++)
        {
            std::vector<ZVValueRef> t_arguments;
            // Each pass takes its own references and drops them after the call, so the boxes in
            // the table outlive all three passes. The table's own references are released after
            // the loop.
            for (ZVValueRef t_argument : t_case.arguments)
                t_arguments.push_back(ZVValueRetain(t_argument));
            ZVValueRef t_result = nullptr;
            ASSERT_TRUE(ZVScriptCallHandlerOfInstanceByName(t_instance, ZVNAME(t_case.handler), t_arguments.data(),
                                                            uint32_t(t_arguments.size()), t_result))
                << t_case.handler << ": " << TakeError();
            for (ZVValueRef t_argument : t_arguments)
                ZVValueRelease(t_argument);
            // Checked before the cast below. feedArgument and feedReturn return any, so their
            // declared type alone does not promise a number.
            ASSERT_EQ(ZVValueGetTypeCode(t_result), kZVValueTypeCodeNumber) << t_case.handler;
            ZVNumberRef t_number = static_cast<ZVNumberRef>(t_result);
            EXPECT_EQ(ZVNumberIsReal(t_number), t_case.real) << t_case.handler << " pass " << t_pass;
            // The bits are compared, not the values, which is what makes the -0.0 and NaN cases
            // mean anything. The message prints the value as well, since bit patterns are hard to
            // read.
            EXPECT_EQ(BitsOf(ZVNumberFetchAsReal(t_number)), BitsOf(t_case.value))
                << t_case.handler << " pass " << t_pass << " gave " << ZVNumberFetchAsReal(t_number);
            ZVValueRelease(t_result);
        }
    // Drops the references the table has held since it was built. This has to wait until the last
    // pass of the last case.
    for (const Case &t_case : t_cases)
        for (ZVValueRef t_argument : t_case.arguments)
            ZVValueRelease(t_argument);

    // For results best checked as text: formatted numbers, and errors with their full wording,
    // including which parameter or return was refused.
    struct TextCase
    {
        const char *handler;
        std::vector<ZVValueRef> arguments;
        std::string expected;
    };
    // 2147483647 + 1 is a real and prints with six significant digits as 2.14748e+09. step is
    // declared any, so the string "two" enters steps freely and is refused only by the first
    // addition. With late = "seven" the first two calls work and the third fails: takesNumber
    // refuses it as its argument, while givesNumber accepts it, since its parameter is any, and
    // fails when it returns it.
    const std::vector<TextCase> t_texts = {
        {"stepsText", {Integer(1), Integer(2), Integer(10)}, "21"},
        {"stepsText", {Integer(INT32_MAX), Integer(1), Integer(1)}, "2.14748e+09"},
        {"stepsText", {Real(0.25), Integer(1), Integer(4)}, "4.25"},
        {"stepsText", {Real(-0.0), Real(-0.0), Integer(2)}, "-0"},
        {"stepsText", {Integer(1), String("two"), Integer(3)},
         "error: Value is not of correct type for passing as argument - expected type <type: quorvane.lang.number> "
         "for passing to parameter Right of com.quorvane.arithmetic.NumberPlusNumber"},
        {"feedArgument", {Integer(5), String("seven")},
         "error: Value is not of correct type for passing as argument - expected type <type: quorvane.lang.number> "
         "for passing to parameter v of test.numbers.takesNumber"},
        {"feedReturn", {Integer(5), String("seven")},
         "error: Value is not of correct type for return - expected type <type: quorvane.lang.number> when returning "
         "from test.numbers.givesNumber"},
    };
    // Repeated so that an error raised on a later run must read exactly like the first one.
    for (const TextCase &t_case : t_texts)
        for (int t_pass = 0; t_pass < 3; t_pass++)
        {
            std::vector<ZVValueRef> t_arguments;
            // Call is given a reference of its own for each argument, and this loop does not
            // release it afterwards, unlike the loop above, which calls the engine directly.
            for (ZVValueRef t_argument : t_case.arguments)
                t_arguments.push_back(ZVValueRetain(t_argument));
            EXPECT_EQ(Call(t_instance, t_case.handler, t_arguments), t_case.expected)
                << t_case.handler << " pass " << t_pass;
        }
    for (const TextCase &t_case : t_texts)
        for (ZVValueRef t_argument : t_case.arguments)
            ZVValueRelease(t_argument);
}

namespace
{

// The scalar types a value may be declared as, by the names a module gives them.
const char *const kScalarTypes[] = {"Integer", "UInt32", "Real", "Number"};

// Literals assigned to locals of each of those types.
const char *const kLiterals[] = {"0",   "-1",   "2147483647",    "-2147483648", "4294967295", "4294967296.0",
                                 "0.5", "-2.5", "-0.0",          "2147483647.75", "1.0e300"};

// For each pair of them, four handlers that carry a value of the first to the second: as an argument of a
// call (held unboxed, or as the number an untyped parameter makes of it), as a returned value and by an
// assignment to a local, the value then escaping into a list. The
// identity handler of each type, called from the host with a box, converts it the boxed way.
std::string ConversionModule()
{
    // Builds 139 handlers: 4 identities, 5 for each of the 16 pairs of types, and 5 for each of
    // the 11 literals. The last test puts the same names together from the same pieces, so the
    // prefixes, the order of the types and the literal index must agree in both places.
    std::string t_source = "module test.conversions\n";
    // asInteger, asReal and so on only return their parameter, so any change in the value comes
    // from converting the argument. They are the yardstick for the test and also the callee of the
    // argument and value handlers below.
    for (const char *t_to : kScalarTypes)
        t_source += std::string("public handler as") + t_to + "(in v as " + t_to + ") returns " + t_to +
                    "\n  return v\nend handler\n";
    for (const char *t_from : kScalarTypes)
        for (const char *t_to : kScalarTypes)
        {
            // Read as from, then to: RealToInteger starts with a Real and asks for an Integer.
            // Pairs of a type with itself are included, where the value has to come through
            // unchanged.
            std::string t_pair = std::string(t_from) + "To" + t_to;
            t_source += "public handler argument" + t_pair + "(in a as " + t_from + ") returns any\n  invoke as" + t_to +
                        ", r, a\n  list l, r\n  return l\nend handler\n";
            // The conversion happens at the return here, since a has the first type and the result
            // the second. This handler is not public and is called by the return handler that
            // follows.
            t_source += "handler give" + t_pair + "(in a as " + t_from + ") returns " + t_to + "\n  return a\nend handler\n";
            t_source += "public handler return" + t_pair + "(in a as " + t_from + ") returns any\n  invoke give" + t_pair +
                        ", r, a\n  list l, r\n  return l\nend handler\n";
            // a is declared any, so the type named first in the pair is not stated in this
            // handler. It only tells which kind of box the test will pass in.
            t_source += "public handler value" + t_pair + "(in a as any) returns any\n  invoke as" + t_to +
                        ", r, a\n  list l, r\n  return l\nend handler\n";
            // No call is involved: the assignment to t is the only place where the value can
            // change type or be refused.
            t_source += "public handler assign" + t_pair + "(in a as " + t_from + ") returns any\n  local t as " + t_to +
                        "\n  assign t, a\n  list l, t\n  return l\nend handler\n";
        }
    for (size_t i = 0; i < sizeof kLiterals / sizeof kLiterals[0]; i++)
    {
        // Handlers are numbered by the literal's place in kLiterals, which keeps signs and points
        // out of their names: literal6 returns 0.5 and constantInteger6 assigns 0.5 to an Integer.
        // Adding a literal in the middle renumbers those after it, which does no harm as the test
        // counts through the same array.
        std::string t_index = std::to_string(i);
        // Returns any, so the literal reaches the host without passing through one of the four
        // declared types.
        t_source += "public handler literal" + t_index + "() returns any\n  return " + kLiterals[i] + "\nend handler\n";
        for (const char *t_to : kScalarTypes)
            t_source += std::string("public handler constant") + t_to + t_index + "() returns any\n  local t as " +
                        t_to + "\n  assign t, " + kLiterals[i] + "\n  list l, t\n  return l\nend handler\n";
    }
    return t_source;
}

// A box of the value as the type holds it, or null when the type cannot hold it.
ZVValueRef BoxAs(const char *p_type, double p_value)
{
    // Copied into a std::string so that the comparisons below compare the text and not the
    // pointers.
    std::string t_type = p_type;
    // -0.0 compares equal to the integer 0, so the sign bit is tested as well to keep it a real.
    // The test also sends negative whole values the same way: 1 becomes an integer number but -1 a
    // real one.
    if (t_type == "Number")
        return p_value == int32_t(p_value) && !std::signbit(p_value) ? qvtest::Integer(int32_t(p_value)) : Real(p_value);
    // Stays null unless one of the branches below fills it, and that null tells the caller to
    // leave the pair out. For example 0.5 has no Integer box and -1 no UInt32 box.
    ZVForeignValueRef t_box = nullptr;
    if (t_type == "Real")
        ZVForeignValueCreate(kZVDoubleTypeInfo, &p_value, t_box);
    else if (t_type == "Integer" && p_value == int32_t(p_value))
    {
        // -0.0 gets this far, since it equals 0, and is stored as a plain 0: an Integer has no
        // negative zero to keep.
        int32_t t_integer = int32_t(p_value);
        ZVForeignValueCreate(kZVSInt32TypeInfo, &t_integer, t_box);
    }
    else if (t_type == "UInt32" && p_value >= 0 && p_value <= 4294967295.0 && p_value == uint32_t(p_value))
    {
        // The range is tested before the value is cast, in that order, because casting a double
        // outside the range of uint32_t is undefined. 4294967295 passes, 4294967296 is stopped by
        // the upper bound, and a NaN already fails the test against 0.
        uint32_t t_unsigned = uint32_t(p_value);
        ZVForeignValueCreate(kZVUInt32TypeInfo, &t_unsigned, t_box);
    }
    return t_box;
}

// What a result is, exactly: the number it bridges to, an integer or a real with its bits, or the error.
std::string Fingerprint(bool p_ok, ZVValueRef p_value)
{
    // On failure p_value is not looked at, so callers may pass null along with false.
    if (!p_ok)
        return "error: " + TakeError();
    // The value may be a foreign box, as the identity handlers return, or an element taken from a
    // list, which is bridged already. Bridging both brings them to one form, so that only a true
    // difference shows in the text.
    ZVValueRef t_bridged = nullptr;
    if (!ZVScriptBridgeValue(p_value, t_bridged))
        return "error bridging: " + TakeError();
    std::string t_text = qvtest::Text(t_bridged);
    // A result that is not a number is told by its text alone.
    if (ZVValueGetTypeCode(t_bridged) == kZVValueTypeCodeNumber)
    {
        ZVNumberRef t_number = static_cast<ZVNumberRef>(t_bridged);
        // The text may round, and it does not tell one NaN from another, so the kind and all 64
        // bits are added: the integer 1 becomes "integer 1 3ff0000000000000". The hex is padded to
        // 16 digits, which fits t_hex with room for the closing null.
        double t_real = ZVNumberFetchAsReal(t_number);
        uint64_t t_bits;
        memcpy(&t_bits, &t_real, sizeof t_bits);
        char t_hex[32];
        snprintf(t_hex, sizeof t_hex, "%016llx", static_cast<unsigned long long>(t_bits));
        t_text = (ZVNumberIsReal(t_number) ? "real " : "integer ") + t_text + " " + t_hex;
    }
    ZVValueRelease(t_bridged);
    return t_text;
}

} // namespace

// A scalar carried unboxed into a parameter, out of a handler or into a local of another scalar type is the
// value converting its box gives, or fails with the same error, on the first pass (the general path) and
// on later ones (the quick loop); the value escaping into a list afterwards is the same as well.
TEST_F(ModuleTest, ScalarsConvertedUnboxedAgreeWithTheirBoxes)
{
    ZVScriptInstanceRef t_instance = Load(ConversionModule());
    ASSERT_NE(t_instance, nullptr) << TakeError();
    const uint64_t t_tagged_nan = 0xFFFFFFFF00000007ull;
    // Chosen around the edges of the types: 2147483647 and 2147483648 lie on either side of the
    // signed limit, 4294967295 and 4294967296 of the unsigned one. 2147483647.75 and
    // -2147483648.75 are just outside the signed range but would fall back into it if the fraction
    // were cut off first, so they show in which order a conversion checks and truncates.
    const double t_values[] = {0, -0.0, 1, -1, 0.5, -2.5, 2147483647.0, -2147483648.0, 2147483648.0,
                               2147483647.75, -2147483648.75, 4294967295.0, 4294967296.0, 1e300, -1e-300,
                               INFINITY, NAN, RealOfBits(t_tagged_nan)};
    // Passes its own reference to the argument and drops it after the call, so one box can serve
    // many calls. A result left in r_result belongs to the caller, who releases it.
    auto t_call = [&](const std::string &p_handler, ZVValueRef p_argument, ZVValueRef &r_result) {
        ZVValueRef t_arguments[1] = {ZVValueRetain(p_argument)};
        bool t_ok = ZVScriptCallHandlerOfInstanceByName(t_instance, ZVNAME(p_handler.c_str()), t_arguments, 1, r_result);
        ZVValueRelease(t_arguments[0]);
        return t_ok;
    };
    for (const char *t_from : kScalarTypes)
        for (const char *t_to : kScalarTypes)
            for (double t_value : t_values)
            {
                ZVValueRef t_box = BoxAs(t_from, t_value);
                // The type cannot hold this value, so there is nothing to convert from.
                if (t_box == nullptr)
                    continue;
                ZVValueRef t_boxed = nullptr;
                // The expected outcome is not written down but taken from the identity handler
                // called with the box, success or error alike. The test therefore demands that the
                // routes agree, and does not itself say what, for instance, a Real of 0.5 should
                // become as an Integer.
                bool t_boxed_ok = t_call(std::string("as") + t_to, t_box, t_boxed);
                std::string t_expected = Fingerprint(t_boxed_ok, t_boxed);
                ZVValueRelease(t_boxed);
                // One expected text is held against twelve calls: four routes, three passes each.
                // These words are the prefixes used in ConversionModule, so "argument" with Real
                // and Integer calls argumentRealToInteger.
                for (const char *t_route : {"argument", "value", "return", "assign"})
                {
                    std::string t_handler = std::string(t_route) + t_from + "To" + t_to;
                    for (int t_pass = 0; t_pass < 3; t_pass++)
                    {
                        ZVValueRef t_list = nullptr;
                        bool t_ok = t_call(t_handler, t_box, t_list);
                        // Stays null when the call fails, and Fingerprint then reports the error
                        // instead.
                        ZVValueRef t_element = nullptr;
                        if (t_ok)
                        {
                            ASSERT_EQ(ZVValueGetTypeCode(t_list), kZVValueTypeCodeProperList) << t_handler;
                            // The element is borrowed from the list, so its fingerprint is taken
                            // before the list is released below.
                            t_element = ZVProperListFetchElementAtIndex(static_cast<ZVProperListRef>(t_list), 0);
                        }
                        EXPECT_EQ(Fingerprint(t_ok, t_element), t_expected)
                            << t_handler << " of " << t_value << ", pass " << t_pass;
                        ZVValueRelease(t_list);
                    }
                }
                ZVValueRelease(t_box);
            }
    // A literal assigned to a local converts as the same number passed in a box does.
    for (size_t i = 0; i < sizeof kLiterals / sizeof kLiterals[0]; i++)
    {
        // The same index as in ConversionModule, so literal, constant handler and the text in the
        // message all speak of one entry of kLiterals.
        std::string t_index = std::to_string(i);
        ZVValueRef t_literal = nullptr;
        // Fatal, because every comparison for this literal starts from the value fetched here. The
        // handler takes no parameters, hence the null array and the count of 0.
        ASSERT_TRUE(ZVScriptCallHandlerOfInstanceByName(t_instance, ZVNAME(("literal" + t_index).c_str()), nullptr, 0,
                                                        t_literal))
            << TakeError();
        for (const char *t_to : kScalarTypes)
        {
            ZVValueRef t_boxed = nullptr;
            // Here the literal arrives as an argument from the host, while the constant handler
            // assigns it inside the module. Both must reach the same value or the same error text.
            bool t_boxed_ok = t_call(std::string("as") + t_to, t_literal, t_boxed);
            std::string t_expected = Fingerprint(t_boxed_ok, t_boxed);
            ZVValueRelease(t_boxed);
            // The index follows the type name directly, as it does in the module: UInt32 with
            // literal 4 gives constantUInt324.
            std::string t_handler = std::string("constant") + t_to + t_index;
            for (int t_pass = 0; t_pass < 3; t_pass++)
            {
                ZVValueRef t_list = nullptr;
                bool t_ok = ZVScriptCallHandlerOfInstanceByName(t_instance, ZVNAME(t_handler.c_str()), nullptr, 0, t_list);
                // The list is opened only after a successful call, as there is no list to read
                // from otherwise.
                ZVValueRef t_element = t_ok ? ZVProperListFetchElementAtIndex(static_cast<ZVProperListRef>(t_list), 0)
                                            : nullptr;
                EXPECT_EQ(Fingerprint(t_ok, t_element), t_expected)
                    << t_handler << " (" << kLiterals[i] << "), pass " << t_pass;
                ZVValueRelease(t_list);
            }
        }
        // Held until all four types have been tried, since each of them converts this same value.
        ZVValueRelease(t_literal);
    }
}
