// Running handlers: calls, loops, type checks, errors with their backtraces, groups, handler values and
// the abort check that keeps a looping handler from hanging its host.
#include <functional>

#include "foundation/handler.h"
#include "foundation/number.h"
#include "tests/modules/module_test_support.h"

using qvtest::ModuleTest;
using qvtest::Number;
using qvtest::String;
using qvtest::TakeError;

namespace
{

// Source that several tests load, each making its own instance. In an invoke the first name is the
// handler, the next is the register that takes its result, and the rest are arguments. The
// arithmetic shims give their answer through a last, out parameter, which is why x is named in
// each call and not read. For example, "invoke NumberMinusNumber, x, n, 1, a" leaves n - 1 in a,
// while "invoke fib, ra, a" puts the result of fib straight into ra.
const char *const kArithmetic = "module test.calc\n"
                                "use com.quorvane.arithmetic\n"
                                "import handler NumberPlusNumber from com.quorvane.arithmetic\n"
                                "import handler NumberMinusNumber from com.quorvane.arithmetic\n"
                                "import handler NumberIsLessThanNumber from com.quorvane.arithmetic\n"
                                "import handler IntegerPlusInteger from com.quorvane.arithmetic\n"
                                "import handler IntegerOverInteger from com.quorvane.arithmetic\n"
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
                                "public handler sumTo(in n as Number) returns Number\n"
                                "  assign total, 0\n"
                                "  assign i, 0\n"
                                "top:\n"
                                "  invoke NumberIsLessThanNumber, x, i, n, more\n"
                                "  jumpiffalse more, done\n"
                                "  invoke NumberPlusNumber, x, i, 1, i\n"
                                "  invoke NumberPlusNumber, x, total, i, total\n"
                                "  jump top\n"
                                "done:\n"
                                "  return total\n"
                                "end handler\n"
                                "public handler addIntegers(in a as Integer, in b as Integer) returns Integer\n"
                                "  invoke IntegerPlusInteger, x, a, b, r\n"
                                "  return r\n"
                                "end handler\n"
                                "public handler divideIntegers(in a as Integer, in b as Integer) returns Integer\n"
                                "  invoke IntegerOverInteger, x, a, b, r\n"
                                "  return r\n"
                                "end handler\n"
                                "public handler spin() returns nothing\n"
                                "forever:\n"
                                "  jump forever\n"
                                "  return\n"
                                "end handler\n";

// Number of checks still to be answered with false before one is answered with true. A negative
// value means disarmed, which is also the state after the abort has been given.
int s_abort_after = -1;

// An abort callback that fires once. It takes no context argument, so its count has to live in a
// static that the test sets beforehand.
bool AbortAfterSomeChecks()
{
    // The decrement comes after the comparison, so a start of 20 answers false twenty times,
    // answers true on the 21st check and leaves -1. The first half of the condition stops a
    // disarmed counter from being decremented further, so it stays at exactly -1 and a test can
    // tell that the abort was given.
    return s_abort_after >= 0 && s_abort_after-- == 0;
}

} // namespace

// Covers the three ways control moves in kArithmetic: recursion in fib, a backward jump in sumTo
// and a plain shim call in addIntegers.
TEST_F(ModuleTest, HandlersRecurseLoopAndCallShims)
{
    // An instance that failed to load comes back null, and the assertion then ends the test with
    // the loader's error as its message. The calls below can therefore rely on a usable instance.
    ZVScriptInstanceRef t_calc = Load(kArithmetic);
    ASSERT_NE(t_calc, nullptr) << TakeError();
    // Below 2 fib returns its argument, so fib(2) is 1 + 0 and the series reaches 610 at 15.
    // Registers must belong to one call: ra has to survive the second recursive invoke before the
    // two are added.
    EXPECT_EQ(Call(t_calc, "fib", {Number(15)}), "610");
    // The counter is raised before it is added, so the loop sums 1 to 100 and not 0 to 99. That is
    // 100 * 101 / 2 = 5050; adding before counting would give 4950.
    EXPECT_EQ(Call(t_calc, "sumTo", {Number(100)}), "5050");
    EXPECT_EQ(Call(t_calc, "addIntegers", {Number(40), Number(2)}), "42");
}

// Integer arithmetic has to report a result it can't hold, not wrap round, and a division by zero
// has to come back as an ordinary script error that leaves the instance callable for the next
// line.
TEST_F(ModuleTest, IntegerOverflowAndDivisionByZeroRaiseErrors)
{
    ZVScriptInstanceRef t_calc = Load(kArithmetic);
    ASSERT_NE(t_calc, nullptr) << TakeError();
    // One past the top of the range: 2147483647 + 1 is 2147483648, which a 32-bit signed integer
    // can't hold.
    EXPECT_EQ(Call(t_calc, "addIntegers", {Number(2147483647), Number(1)}), "error: integer overflow");
    // One past the bottom: -2147483647 - 2 is -2147483649, while the lowest value is -2147483648.
    // Adding -1 instead would still fit.
    EXPECT_EQ(Call(t_calc, "addIntegers", {Number(-2147483647), Number(-2)}), "error: integer overflow");
    EXPECT_EQ(Call(t_calc, "divideIntegers", {Number(7), Number(0)}), "error: division by zero");
    // The quotient is cut towards zero: -7 / 2 is -3.5 and gives -3, where rounding down would
    // give -4.
    EXPECT_EQ(Call(t_calc, "divideIntegers", {Number(-7), Number(2)}), "-3");
}

// Neither part of this test depends on the handler ending by itself: spin has no way out of its
// loop, and fib is given more work than the abort lets it finish.
TEST_F(ModuleTest, AbortStopsALoopingHandler)
{
    ZVScriptInstanceRef t_calc = Load(kArithmetic);
    ASSERT_NE(t_calc, nullptr) << TakeError();
    // The host is asked at every 256th backward jump or call.
    s_abort_after = 1000;
    // The setter takes no instance, so the callback isn't tied to t_calc. It has to be taken away
    // again at the end, or later tests would run with it.
    ZVScriptSetAbortCallback(AbortAfterSomeChecks);
    // The 1001st check is the one that aborts, so at one check in 256 the loop makes about 1001 *
    // 256 = 256256 jumps first.
    EXPECT_EQ(Call(t_calc, "spin"), "error: handler aborted");
    // The recursion checks on each call as well.
    s_abort_after = 20;
    // The counter was left at -1 by the first abort and has been armed again. The 21st check comes
    // after about 21 * 256 = 5376 counted steps, while fib(20) needs 21891 calls of fib alone, so
    // the abort arrives well before a result could.
    EXPECT_EQ(Call(t_calc, "fib", {Number(20)}), "error: handler aborted");
    ZVScriptSetAbortCallback(nullptr);
    // A counter that had not run out would still be zero or more here, so -1 shows that the abort
    // came from this callback after all of the allowed checks.
    EXPECT_EQ(s_abort_after, -1);
}

namespace
{

// Each call counts itself in a module variable before calling itself again.
const char *const kBottomless = "module test.bottomless\n"
                                "use com.quorvane.arithmetic\n"
                                "import handler IntegerPlusInteger from com.quorvane.arithmetic\n"
                                "public variable depth as Integer\n"
                                "public handler start() returns nothing\n"
                                "  assign zero, 0\n"
                                "  store zero, depth\n"
                                "  invoke down, x\n"
                                "  return\n"
                                "end handler\n"
                                "public handler down() returns nothing\n"
                                "  fetch d, depth\n"
                                "  invoke IntegerPlusInteger, d, d, 1, d\n"
                                "  store d, depth\n"
                                "  invoke down, x\n"
                                "  return\n"
                                "end handler\n"
                                "public handler reached() returns Integer\n"
                                "  fetch d, depth\n"
                                "  return d\n"
                                "end handler\n";

// The limit in bytes that TheLimit hands out. The callback has no parameters, so each case passes
// its number through this static.
uint64_t s_limit = 0;

// Installed as the recursion limit callback for the cases with a limit of their own. Without it
// the built-in default applies.
uint64_t TheLimit()
{
    return s_limit;
}

// A backstop for the code without a limit: such a run ends as aborted long before memory runs out.
int s_backstop = 0;

// Counts upwards and goes on answering true once the bound is passed, unlike AbortAfterSomeChecks,
// which answers true once. The first 200000 checks pass, so every run has to start with the
// counter back at zero.
bool AbortAtTheBackstop()
{
    return ++s_backstop > 200000;
}

} // namespace

// The depth is measured by the script itself: down stores the raised count before it recurses, so
// the variable still holds the number of calls that got through after the run has failed.
// Comparing those numbers across limits shows that the limit is honoured and that failed runs
// leave no frames behind.
TEST_F(ModuleTest, AHandlerThatCallsItselfStopsAtTheRecursionLimit)
{
    // One instance serves all of the runs. A new one for each would hide frames left behind by a
    // failed run, if those were counted per instance.
    ZVScriptInstanceRef t_instance = Load(kBottomless);
    ASSERT_NE(t_instance, nullptr) << TakeError();
    // Installed for the whole series. Should the recursion limit not work, the error text would be
    // that of an abort and the comparison in the loop would fail instead of the process.
    ZVScriptSetAbortCallback(AbortAtTheBackstop);
    // The default limit, then one set by the host; the frames of a run that failed are given back, so a
    // second run reaches the same depth.
    std::string t_reached[3];
    // The first case installs no callback, so its limit of 0 isn't read by the interpreter. The
    // last two are the same on purpose: the third run is there to be compared with the second.
    const struct
    {
        uint64_t limit;
        // Tells whether the host's callback is installed or the default is left in force.
        bool set;
    } kCases[] = {{0, false}, {100000, true}, {100000, true}};
    for (int i = 0; i < 3; i++)
    {
        s_limit = kCases[i].limit;
        // A null callback brings the default limit back. The static is written before this line so
        // that TheLimit has the right number from its first call.
        ZVScriptSetRecursionLimitCallback(kCases[i].set ? TheLimit : nullptr);
        s_backstop = 0;
        // start sets depth to zero before it recurses, so the counts of successive runs don't add
        // up. The index in the message tells which of the three cases failed.
        EXPECT_EQ(Call(t_instance, "start"), "error: handler recursion limit exceeded") << i;
        // Read under the same limit that the run has just exhausted. This call needs a frame of
        // its own, so it succeeds only if the frames of the failed run have been given back.
        t_reached[i] = Call(t_instance, "reached");
    }
    ZVScriptSetRecursionLimitCallback(nullptr);
    ZVScriptSetAbortCallback(nullptr);
    // A frame takes more than 64 bytes, so the limit allows fewer calls than that many bytes; the default
    // is the scripts' limit of 400000 bytes and lets a useful depth through.
    int t_default = std::stoi(t_reached[0]);
    int t_set = std::stoi(t_reached[1]);
    // A depth above 1000 within 400000 bytes means that a call of down takes less than 400 bytes
    // on average.
    EXPECT_GT(t_default, 1000);
    // 400000 / 64 is 6250, so the default depth must lie between 1001 and 6249. The bounds are
    // loose so that a change in the size of a frame doesn't break the test.
    EXPECT_LT(t_default, int(kZVScriptDefaultRecursionLimit / 64));
    EXPECT_GT(t_set, 100);
    // The division is done in integers: 100000 / 64 gives 1562, so at most 1561 calls may get
    // through.
    EXPECT_LT(t_set, 100000 / 64);
    // The host's limit is a quarter of the default, so it must stop the recursion earlier. Equal
    // depths would mean that the callback was ignored.
    EXPECT_LT(t_set, t_default);
    // Frames kept from the second run would leave less room for the third and make its depth
    // smaller, so the two have to be exactly equal.
    EXPECT_EQ(t_reached[2], t_reached[1]);
    // A limit too small for the first frame stops the outermost call itself.
    s_limit = 8;
    ZVScriptSetRecursionLimitCallback(TheLimit);
    // reached calls no other handler, so the refusal can only concern its own frame. The check
    // therefore has to come before the outermost frame is entered, not just on nested calls.
    EXPECT_EQ(Call(t_instance, "reached"), "error: handler recursion limit exceeded");
    ZVScriptSetRecursionLimitCallback(nullptr);
    // With the default back, the same handler runs again. The depth is still that of the third
    // run, because the refused call changed nothing and start hasn't run since.
    EXPECT_EQ(Call(t_instance, "reached"), t_reached[2]);
}

// The messages are compared in full where their wording is fixed, since scripts' authors find the
// faulty handler by the names in them. Each handler in the source provokes one kind of error, or
// is the helper of one that does.
TEST_F(ModuleTest, TypeAndArgumentErrorsNameTheModuleAndHandler)
{
    ZVScriptInstanceRef t_instance = Load("module test.errors\n"
                                          "public handler two(in a as Number, in b as Number) returns Number\n"
                                          "  return a\n"
                                          "end handler\n"
                                          "public handler noResult() returns Number\n"
                                          "  return\n"
                                          "end handler\n"
                                          "public handler unassigned() returns any\n"
                                          "  return never\n"
                                          "end handler\n"
                                          "public handler leavesOut(out r as Number) returns nothing\n"
                                          "  return\n"
                                          "end handler\n"
                                          "public handler callsLeavesOut() returns nothing\n"
                                          "  invoke leavesOut, x, y\n"
                                          "  return\n"
                                          "end handler\n"
                                          "public variable counter as any\n"
                                          "public handler readCounter() returns any\n"
                                          "  fetch r, counter\n"
                                          "  return r\n"
                                          "end handler\n"
                                          "public handler notBoolean() returns nothing\n"
                                          "  jumpiftrue 1, out\n"
                                          "out:\n"
                                          "  return\n"
                                          "end handler\n");
    ASSERT_NE(t_instance, nullptr) << TakeError();
    // Three arguments for two parameters. The handler is named with its module in front, as in the
    // other messages.
    EXPECT_EQ(Call(t_instance, "two", {Number(1), Number(2), Number(3)}),
              "error: Wrong number of arguments passed to handler test.errors.two");
    // The first argument is the wrong one, and the message names its parameter a. The second would
    // have fitted, so the check goes argument by argument.
    EXPECT_EQ(Call(t_instance, "two", {String("x"), Number(2)}),
              "error: Value is not of correct type for passing as argument - expected type <type: quorvane.lang.number> for "
              "passing to parameter a of test.errors.two");
    // rfind with a start of 0 can match at the first character only, so this tests that the text
    // begins with the prefix. A bare return in a handler that promises a Number is caught by the
    // return type check.
    EXPECT_EQ(Call(t_instance, "noResult").rfind("error: Value is not of correct type for return", 0), 0u);
    // The register was never declared, so it has no name to report and the message has two spaces
    // where the name would stand. Compare the reset test below, where a declared local is named.
    EXPECT_EQ(Call(t_instance, "unassigned"),
              "error: Variables must be assigned before being used - variable  in test.errors.unassigned");
    // The message names r in leavesOut, not y in the caller. The out parameter is thus checked
    // when the called handler returns, before its value reaches the caller's register.
    EXPECT_EQ(Call(t_instance, "callsLeavesOut"),
              "error: Variables must be assigned before being used - variable r in test.errors.leavesOut");
    // A module variable belongs to no handler, so the part after the module's dot is empty and the
    // message ends with that dot.
    EXPECT_EQ(Call(t_instance, "readCounter"),
              "error: Variables must be assigned before being used - variable counter in test.errors.");
    // A number isn't taken for a truth value: the jump refuses 1 instead of reading it as true.
    EXPECT_EQ(Call(t_instance, "notBoolean"), "error: Value is not a boolean");
    EXPECT_EQ(Call(t_instance, "missing"), "error: No handler missing in module test.errors");
    // Filled with a value beforehand, so that the null expected below must have been written by
    // the call. No reference is taken on the constant, so none has to be given back when it is
    // overwritten.
    ZVValueRef t_result = kZVTrue;
    // Unlike the call by name above, this one treats an absent handler as success with a null
    // result and not as an error.
    EXPECT_TRUE(ZVScriptCallHandlerOfInstanceIfFound(t_instance, ZVNAME("missing"), nullptr, 0, t_result));
    EXPECT_EQ(t_result, nullptr);
}

// Covers both ways in which a CBool reaches a caller's register, one as a result and one through
// an out parameter, and both truth values.
TEST_F(ModuleTest, AConditionTakesTheCBoolAHandlerReturnsOrGivesOut)
{
    // The CBool of a module handler's result or out parameter is the __builtin__ type's, named as the
    // module declares it, yet still a boolean to jump on.
    ZVScriptInstanceRef t_instance = Load("module test.cbool\n"
                                          "handler yes() returns CBool\n"
                                          "  return true\n"
                                          "end handler\n"
                                          "handler gives(out r as CBool) returns nothing\n"
                                          "  assign r, false\n"
                                          "  return\n"
                                          "end handler\n"
                                          "public handler test() returns String\n"
                                          "  invoke yes, answer\n"
                                          "  jumpiffalse answer, No\n"
                                          "  invoke gives, x, given\n"
                                          "  jumpiftrue given, No\n"
                                          "  return \"yes, no\"\n"
                                          "No:\n"
                                          "  return \"wrong\"\n"
                                          "end handler\n");
    ASSERT_NE(t_instance, nullptr) << TakeError();
    // Both jumps lead to No and neither may be taken: answer has to read as true and given as
    // false. A value misread gives "wrong", and one that isn't accepted as a boolean gives an
    // error text, so the two failures can be told apart.
    EXPECT_EQ(Call(t_instance, "test"), "yes, no");
}

// Each handler that the error leaves on its way out adds the place of its own invoke. Throw is
// called from inner but adds no level itself, so three handlers give three levels.
TEST_F(ModuleTest, AnErrorThreeCallsDeepHasThreeBacktraceLevels)
{
    // The rows checked below count the lines of this text from 1, with the module line as the
    // first. Adding or removing a line here moves them.
    ZVScriptInstanceRef t_instance = Load("module test.deep\n"
                                          "use __builtin__\n"
                                          "import handler Throw from __builtin__\n"
                                          "public handler outer() returns nothing\n"
                                          "  invoke middle, x\n"
                                          "  return\n"
                                          "end handler\n"
                                          "handler middle() returns nothing\n"
                                          "  invoke inner, x\n"
                                          "  return\n"
                                          "end handler\n"
                                          "handler inner() returns nothing\n"
                                          "  invoke Throw, x, \"deep trouble\"\n"
                                          "  return\n"
                                          "end handler\n");
    ASSERT_NE(t_instance, nullptr) << TakeError();
    ZVValueRef t_result = nullptr;
    // Called directly and not through Call, because the error object itself is examined below and
    // has to be still pending after the call.
    ASSERT_FALSE(ZVScriptCallHandlerOfInstanceByName(t_instance, ZVNAME("outer"), nullptr, 0, t_result));
    ZVErrorRef t_error = ZVErrorPeek();
    ASSERT_NE(t_error, nullptr);
    EXPECT_EQ(qvtest::ErrorText(), "deep trouble");
    // An assertion and not an expectation, since levels 0 to 2 are read next and must exist.
    ASSERT_EQ(ZVErrorGetDepth(t_error), 3u);
    // Innermost first, at the lines of the source above (the assembler records every operation's line).
    EXPECT_EQ(ZVErrorGetRowAtLevel(t_error, 0), 13u);
    EXPECT_EQ(ZVErrorGetRowAtLevel(t_error, 1), 9u);
    EXPECT_EQ(ZVErrorGetRowAtLevel(t_error, 2), 5u);
    EXPECT_EQ(ZVErrorGetColumnAtLevel(t_error, 0), 1u);
    // The error was only looked at until now. It is cleared here so that it doesn't stay pending
    // for whatever runs next; t_error must not be used after this.
    ZVErrorReset();
}

// The parameter x of pick is declared any, so its declaration can't decide between the members of
// the group. The choice has to be made at each call from the value that x holds.
TEST_F(ModuleTest, GroupsChooseTheCheapestHandler)
{
    ZVScriptInstanceRef t_instance = Load("module test.group\n"
                                          "handler ofNumber(in x as Number) returns String\n"
                                          "  return \"number\"\n"
                                          "end handler\n"
                                          "handler ofString(in x as String) returns String\n"
                                          "  return \"string\"\n"
                                          "end handler\n"
                                          "group describe is ofNumber, ofString\n"
                                          "public handler pick(in x as any) returns String\n"
                                          "  invoke describe, r, x\n"
                                          "  return r\n"
                                          "end handler\n");
    ASSERT_NE(t_instance, nullptr) << TakeError();
    EXPECT_EQ(Call(t_instance, "pick", {String("s")}), "string");
    // The same invoke operation chose ofString just before. It must choose again for a number and
    // not keep its earlier answer.
    EXPECT_EQ(Call(t_instance, "pick", {Number(3)}), "number");
    // A boolean fits neither member, and the group then fails instead of falling back on one of
    // them. The shared constant is retained so that this call has a reference of its own to pass,
    // like the newly made values in the lines above.
    EXPECT_EQ(Call(t_instance, "pick", {ZVValueRetain(kZVTrue)}).rfind("error: No matching handler for arguments", 0), 0u);
}

// Fetching a handler by its name gives a value that can be called from the script, returned to the
// host and held there for longer than the instance it came from.
TEST_F(ModuleTest, HandlerValuesCallAndOutliveTheirInstanceSafely)
{
    ZVScriptInstanceRef t_instance = Load("module test.values\n"
                                          "handler twice(in x as String) returns String\n"
                                          "  return x\n"
                                          "end handler\n"
                                          "public handler viaValue() returns any\n"
                                          "  fetch h, twice\n"
                                          "  invokeindirect h, r, \"called\"\n"
                                          "  return r\n"
                                          "end handler\n"
                                          "public handler value() returns any\n"
                                          "  fetch h, twice\n"
                                          "  return h\n"
                                          "end handler\n");
    ASSERT_NE(t_instance, nullptr) << TakeError();
    // invokeindirect takes the register holding the handler value where invoke has a name; the
    // result register and the arguments follow in the same order.
    EXPECT_EQ(Call(t_instance, "viaValue"), "called");
    ZVValueRef t_handler = nullptr;
    // The test gets a reference of its own in t_handler and gives it back at the end. An assertion
    // is needed, since the rest of the test uses the value.
    ASSERT_TRUE(ZVScriptCallHandlerOfInstanceByName(t_instance, ZVNAME("value"), nullptr, 0, t_handler));
    // The text of a handler value is its name with the module in front, even though twice isn't
    // public.
    EXPECT_EQ(qvtest::Text(t_handler), "test.values.twice");
    // The instance goes while the value is still held: calling it fails instead of reaching freed memory.
    m_instances.clear();
    // The fixture's list was emptied first, so the instance is released here and isn't left for
    // the fixture to release again.
    ZVScriptReleaseInstance(t_instance);
    ZVValueRef t_argument = String("x");
    ZVValueRef t_result = nullptr;
    // One String is what twice accepts, so neither the count nor the type of the arguments can be
    // the cause of the failure. It comes from the instance being gone.
    EXPECT_FALSE(ZVHandlerInvoke(static_cast<ZVHandlerRef>(t_handler), &t_argument, 1, t_result));
    // Takes the error that the failed call left, so that it isn't pending in the next test. Its
    // text isn't compared.
    TakeError();
    // The argument was passed by address and still belongs to the test after the call, as does the
    // handler value, which can be released although its instance no longer exists.
    ZVValueRelease(t_argument);
    ZVValueRelease(t_handler);
}

// Reset gives a register its type's default; an untyped register, or one of a type without a default,
// becomes unassigned (it used to take a reference on the missing default and crash).
TEST_F(ModuleTest, ResetGivesTheDefaultOrLeavesTheRegisterUnassigned)
{
    // The handlers assign a value before the reset wherever the reset is to be seen taking it
    // away. In reassigned the order is turned round: a register that holds nothing yet may be
    // reset and then used as usual.
    ZVScriptInstanceRef t_instance = Load("module test.reset\n"
                                          "use __builtin__\n"
                                          "public handler temporary() returns any\n"
                                          "  assign t, 1\n"
                                          "  reset t\n"
                                          "  return t\n"
                                          "end handler\n"
                                          "public handler ofInteger() returns any\n"
                                          "  local n as Integer\n"
                                          "  assign n, 5\n"
                                          "  reset n\n"
                                          "  return n\n"
                                          "end handler\n"
                                          "public handler ofOptional() returns any\n"
                                          "  local o as optional String\n"
                                          "  assign o, \"x\"\n"
                                          "  reset o\n"
                                          "  return o\n"
                                          "end handler\n"
                                          "public handler ofList() returns any\n"
                                          "  local l as List\n"
                                          "  list l, l\n"
                                          "  reset l\n"
                                          "  return l\n"
                                          "end handler\n"
                                          "public handler reassigned() returns any\n"
                                          "  reset t\n"
                                          "  assign t, 7\n"
                                          "  return t\n"
                                          "end handler\n");
    ASSERT_NE(t_instance, nullptr) << TakeError();
    // Null and unassigned are different outcomes here. An optional String has null as its default
    // and can be returned, while Integer and List have no default, so returning such a register
    // after a reset is an error and not 0 or an empty list.
    const struct
    {
        const char *handler;
        const char *expected;
    } t_cases[] = {
        {"temporary", "error: Variables must be assigned before being used - variable  in test.reset.temporary"},
        {"ofInteger", "error: Variables must be assigned before being used - variable n in test.reset.ofInteger"},
        {"ofOptional", "<null>"},
        {"ofList", "error: Variables must be assigned before being used - variable l in test.reset.ofList"},
        {"reassigned", "7"},
    };
    // The handler's name goes into the message, because several of the expected texts differ in
    // little more than that.
    for (const auto &t_case : t_cases)
        EXPECT_EQ(Call(t_instance, t_case.handler), t_case.expected) << t_case.handler;
}

namespace
{

// Each arithmetic shim the interpreter may do itself, on values of any kind: the first call of a handler goes
// through the shim (which binds it), every later one may not, and the two must agree in value, in kind
// (integer or real number, foreign integer, C boolean) and in errors.
const char *const kInlineArithmetic = "module test.inline\n"
                                      "use com.quorvane.arithmetic\n"
                                      "import handler IntegerPlusInteger from com.quorvane.arithmetic\n"
                                      "import handler IntegerMinusInteger from com.quorvane.arithmetic\n"
                                      "import handler IntegerTimesInteger from com.quorvane.arithmetic\n"
                                      "import handler IntegerIsLessThanInteger from com.quorvane.arithmetic\n"
                                      "import handler IntegerIsEqualToInteger from com.quorvane.arithmetic\n"
                                      "import handler NumberPlusNumber from com.quorvane.arithmetic\n"
                                      "import handler NumberMinusNumber from com.quorvane.arithmetic\n"
                                      "import handler NumberTimesNumber from com.quorvane.arithmetic\n"
                                      "import handler NumberIsLessThanNumber from com.quorvane.arithmetic\n"
                                      "import handler NumberIsGreaterThanNumber from com.quorvane.arithmetic\n"
                                      "import handler NumberIsEqualToNumber from com.quorvane.arithmetic\n"
                                      "import handler NumberFormattedAsString from com.quorvane.arithmetic\n";

// Builds a handler with a single invoke in it, so that each pair of shim and left type has a call
// operation of its own, bound separately from the others. The right operand stays any, so it
// reaches the shim as the caller gave it. The answer is read from the shim's out parameter r, not
// from its result x.
std::string InlineHandler(const std::string &p_name, const std::string &p_shim, const std::string &p_left_type)
{
    return "public handler " + p_name + "(in a as " + p_left_type + ", in b as any) returns any\n"
           "  invoke " + p_shim + ", x, a, b, r\n"
           "  return r\n"
           "end handler\n";
}

} // namespace

// Every case runs on one instance, so an operation keeps what it learnt from the cases before.
// Values that can be handled inline, values that need the shim and values that fail follow each
// other on the same operation, and none may spoil the next.
TEST_F(ModuleTest, ArithmeticDoneInlineGivesWhatItsShimGives)
{
    std::string t_source = kInlineArithmetic;
    // Eleven shims with two left types give 22 handlers, named by the type's prefix and the shim:
    // anyIntegerPlusInteger, typedIntegerPlusInteger and so on. The cases below refer to them by
    // these names.
    for (const char *t_shim : {"IntegerPlusInteger", "IntegerMinusInteger", "IntegerTimesInteger",
                               "IntegerIsLessThanInteger", "IntegerIsEqualToInteger", "NumberPlusNumber",
                               "NumberMinusNumber", "NumberTimesNumber", "NumberIsLessThanNumber",
                               "NumberIsGreaterThanNumber", "NumberIsEqualToNumber"})
    {
        t_source += InlineHandler(std::string("any") + t_shim, t_shim, "any");
        // An argument converted to Integer on entry is a foreign value of the language's name for it.
        t_source += InlineHandler(std::string("typed") + t_shim, t_shim, "Integer");
    }
    // The kind of a number result: a Number the shim made integer says so by its formatting.
    t_source += "public handler sumText(in a as any, in b as any) returns String\n"
                "  invoke NumberPlusNumber, x, a, b, r\n"
                "  invoke NumberFormattedAsString, x, r, t\n"
                "  return t\n"
                "end handler\n";
    ZVScriptInstanceRef t_instance = Load(t_source);
    ASSERT_NE(t_instance, nullptr) << TakeError();
    // Makes a new number of the integer kind and hands its reference to the caller.
    auto Integer = [](int32_t p_value) -> ZVValueRef {
        ZVNumberRef t_number = nullptr;
        ZVNumberCreateWithInteger(p_value, t_number);
        return t_number;
    };
    // Makes a number of the real kind even when the value is whole. Real(2.0) and Integer(2) are
    // equal in value but take different paths through the arithmetic, which is what several cases
    // rely on.
    auto Real = [](double p_value) -> ZVValueRef {
        ZVNumberRef t_number = nullptr;
        ZVNumberCreateWithReal(p_value, t_number);
        return t_number;
    };
    auto Text = [](const char *p_text) -> ZVValueRef {
        ZVStringRef t_string = nullptr;
        ZVStringCreateWithCString(p_text, t_string);
        return t_string;
    };
    struct Case
    {
        const char *handler;
        // Functions and not values, because each case runs three times and every run needs fresh
        // arguments to hand over.
        std::function<ZVValueRef()> left, right;
        std::string expected;
    };
    // The whole message, compared in full. Only the Integer shims give it; the Number shims turn
    // to a real instead.
    const std::string t_overflow = "error: integer overflow";
    // The overflow cases lie just outside the range, or wrap to something plausible: 65536 * 65536
    // is 4294967296, whose low 32 bits are 0. The Number shims go on with a real where the integer
    // kind is too small: 100000 * 100000 gives "10000000000.000000", and INT32_MAX + 1 is
    // formatted as "2.14748e+09". Call shows a real with six decimals, so "9" and "0.750000" also
    // tell the two kinds apart.
    const std::vector<Case> t_cases = {
        {"anyIntegerPlusInteger", [&] { return Integer(2); }, [&] { return Integer(3); }, "5"},
        {"typedIntegerPlusInteger", [&] { return Integer(-7); }, [&] { return Integer(3); }, "-4"},
        {"anyIntegerPlusInteger", [&] { return Integer(INT32_MAX); }, [&] { return Integer(1); }, t_overflow},
        {"anyIntegerMinusInteger", [&] { return Integer(INT32_MIN); }, [&] { return Integer(1); }, t_overflow},
        {"typedIntegerMinusInteger", [&] { return Integer(5); }, [&] { return Integer(9); }, "-4"},
        {"anyIntegerTimesInteger", [&] { return Integer(65536); }, [&] { return Integer(65536); }, t_overflow},
        {"typedIntegerTimesInteger", [&] { return Integer(-3); }, [&] { return Integer(7); }, "-21"},
        {"anyIntegerIsLessThanInteger", [&] { return Integer(1); }, [&] { return Integer(2); }, "true"},
        {"typedIntegerIsLessThanInteger", [&] { return Integer(2); }, [&] { return Integer(2); }, "false"},
        {"anyIntegerIsEqualToInteger", [&] { return Integer(-1); }, [&] { return Integer(-1); }, "true"},
        // A real where an Integer is wanted is the shim's to convert or refuse.
        {"anyIntegerPlusInteger", [&] { return Real(2.0); }, [&] { return Integer(1); }, "3"},
        {"anyIntegerPlusInteger", [&] { return Text("two"); }, [&] { return Integer(1); },
         "error: Value is not of correct type for passing as argument - expected type <type: __builtin__.sint32> for "
         "passing to parameter Left of com.quorvane.arithmetic.IntegerPlusInteger"},
        {"sumText", [&] { return Integer(2); }, [&] { return Integer(3); }, "5"},
        {"sumText", [&] { return Real(2.5); }, [&] { return Real(0.5); }, "3"},
        {"sumText", [&] { return Integer(INT32_MAX); }, [&] { return Integer(1); }, "2.14748e+09"},
        {"sumText", [&] { return Real(0.25); }, [&] { return Integer(1); }, "1.25"},
        {"anyNumberMinusNumber", [&] { return Integer(1); }, [&] { return Real(0.25); }, "0.750000"},
        {"anyNumberTimesNumber", [&] { return Integer(100000); }, [&] { return Integer(100000); }, "10000000000.000000"},
        {"anyNumberIsLessThanNumber", [&] { return Real(1.5); }, [&] { return Integer(2); }, "true"},
        {"anyNumberIsGreaterThanNumber", [&] { return Real(1.5); }, [&] { return Integer(2); }, "false"},
        {"anyNumberIsEqualToNumber", [&] { return Integer(1); }, [&] { return Real(1.0); }, "true"},
        // An Integer argument is no Number value: the shim converts it.
        {"typedNumberPlusNumber", [&] { return Integer(4); }, [&] { return Integer(5); }, "9"},
        {"typedNumberIsLessThanNumber", [&] { return Integer(4); }, [&] { return Real(4.5); }, "true"},
    };
    // The passes are the inner loop, so a case repeats at once on an operation that is already
    // bound. By the time Real(2.0) reaches anyIntegerPlusInteger, that operation has run six times
    // with integers, three of them overflowing.
    for (const Case &t_case : t_cases)
        for (int t_pass = 0; t_pass < 3; t_pass++)
            EXPECT_EQ(Call(t_instance, t_case.handler, {t_case.left(), t_case.right()}), t_case.expected)
                << t_case.handler << " pass " << t_pass;
}

// One call operation reaching handlers whose parameters differ in type: a constant argument is converted for
// each as its own parameter says, however often the operation ran before.
TEST_F(ModuleTest, AConstantArgumentIsConvertedForEachHandlerItReaches)
{
    // The choice of handler is made in h, and both ways meet at the one invokeindirect, so the
    // constant 7 in that operation serves an Integer parameter in one call and a Real parameter in
    // another.
    ZVScriptInstanceRef t_instance = Load("module test.constants\n"
                                          "handler asInteger(in x as Integer) returns any\n"
                                          "  return x\n"
                                          "end handler\n"
                                          "handler asReal(in x as Real) returns any\n"
                                          "  return x\n"
                                          "end handler\n"
                                          "public handler callWith(in real as any) returns any\n"
                                          "  fetch h, asInteger\n"
                                          "  jumpiffalse real, go\n"
                                          "  fetch h, asReal\n"
                                          "go:\n"
                                          "  invokeindirect h, r, 7\n"
                                          "  return r\n"
                                          "end handler\n");
    ASSERT_NE(t_instance, nullptr) << TakeError();
    // The order covers a repeat of each kind and a change in both directions. If a converted 7
    // were kept for the operation, the first true after two false would return "7" instead of
    // "7.000000", or the later false would return the real.
    for (bool t_real : {false, false, true, true, false, true})
        EXPECT_EQ(Call(t_instance, "callWith", {ZVValueRetain(t_real ? kZVTrue : kZVFalse)}),
                  t_real ? "7.000000" : "7")
            << t_real;
}

// A handler's result is checked against its return type on every return, whatever came back before.
TEST_F(ModuleTest, EachReturnedValueIsCheckedAgainstTheReturnType)
{
    // through first makes pick return x, which is already an Integer and passes the check, and
    // then makes it return y. The first return must not lead the second to be let through
    // unchecked.
    ZVScriptInstanceRef t_instance = Load("module test.returns\n"
                                          // x is held as converted to Integer, y as it came.
                                          "handler pick(in x as Integer, in y as any, in second as any) returns Integer\n"
                                          "  jumpiftrue second, other\n"
                                          "  return x\n"
                                          "other:\n"
                                          "  return y\n"
                                          "end handler\n"
                                          "public handler through(in y as any) returns any\n"
                                          "  invoke pick, r, 5, y, false\n"
                                          "  invoke pick, s, 5, y, true\n"
                                          "  return s\n"
                                          "end handler\n");
    ASSERT_NE(t_instance, nullptr) << TakeError();
    const std::string t_refused = "error: Value is not of correct type for return - expected type";
    // A good value and a bad one alternate on the same return operation, so in the later passes
    // the refusal follows returns that were accepted, and acceptance follows a refusal.
    for (int t_pass = 0; t_pass < 3; t_pass++)
    {
        // Through the any parameter the 3 arrives as a Number and not as an Integer, yet the
        // return type accepts it.
        EXPECT_EQ(Call(t_instance, "through", {Number(3)}), "3") << t_pass;
        // Only the start of the message is compared; the type it goes on to name is left open.
        EXPECT_EQ(Call(t_instance, "through", {String("three")}).rfind(t_refused, 0), 0u) << t_pass;
    }
}

namespace
{

// Loops whose arithmetic takes a literal, as the quick loop runs them: the literal's assignment and the
// operation reading it as one step, and an operation and the jump after it as one step.
const char *const kLiteralLoops = "module test.literals\n"
                                  "use com.quorvane.arithmetic\n"
                                  "import handler IntegerPlusInteger from com.quorvane.arithmetic\n"
                                  "import handler IntegerMinusInteger from com.quorvane.arithmetic\n"
                                  "import handler IntegerIsLessThanInteger from com.quorvane.arithmetic\n"
                                  "import handler NumberPlusNumber from com.quorvane.arithmetic\n"
                                  "import handler NumberIsLessThanNumber from com.quorvane.arithmetic\n"
                                  "public handler thousands(in n as Integer, in start as any) returns any\n"
                                  "  assign total, start\n"
                                  "  assign i, 0\n"
                                  "top:\n"
                                  "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                                  "  jumpiffalse more, done\n"
                                  "  invoke IntegerPlusInteger, x, total, 1000, total\n"
                                  "  invoke IntegerPlusInteger, x, i, 1, i\n"
                                  "  jump top\n"
                                  "done:\n"
                                  "  return total\n"
                                  "end handler\n"
                                  "public handler halves(in n as Integer, in start as any) returns any\n"
                                  "  assign total, start\n"
                                  "  assign i, 0\n"
                                  "top:\n"
                                  "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                                  "  jumpiffalse more, done\n"
                                  "  invoke NumberPlusNumber, x, total, 0.5, total\n"
                                  "  invoke IntegerPlusInteger, x, i, 1, i\n"
                                  "  jump top\n"
                                  "done:\n"
                                  "  return total\n"
                                  "end handler\n"
                                  // The literal on the left: v becomes 7 - v on each pass.
                                  "public handler flips(in n as Integer) returns any\n"
                                  "  assign v, 0\n"
                                  "  assign i, 0\n"
                                  "top:\n"
                                  "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                                  "  jumpiffalse more, done\n"
                                  "  invoke IntegerMinusInteger, x, 7, v, v\n"
                                  "  invoke IntegerPlusInteger, x, i, 1, i\n"
                                  "  jump top\n"
                                  "done:\n"
                                  "  return v\n"
                                  "end handler\n"
                                  // A comparison with a literal, branched on.
                                  "public handler past(in start as any) returns any\n"
                                  "  assign i, start\n"
                                  "top:\n"
                                  "  invoke NumberIsLessThanNumber, x, i, 2.5, more\n"
                                  "  jumpiffalse more, done\n"
                                  "  invoke NumberPlusNumber, x, i, 1, i\n"
                                  "  jump top\n"
                                  "done:\n"
                                  "  return i\n"
                                  "end handler\n"
                                  // A loop tested at its foot: the branch on the comparison goes back, so
                                  // now and then it is left to the general path, which reads the truth.
                                  "public handler footTested(in start as any) returns any\n"
                                  "  assign i, start\n"
                                  "again:\n"
                                  "  invoke IntegerPlusInteger, x, i, 1, i\n"
                                  "  invoke IntegerIsLessThanInteger, x, i, 1000, more\n"
                                  "  jumpiftrue more, again\n"
                                  "  return i\n"
                                  "end handler\n"
                                  // The same with the branch going back while the comparison is false.
                                  "public handler countedDown(in start as any, in limit as Integer) returns any\n"
                                  "  assign i, start\n"
                                  "  invoke IntegerPlusInteger, x, limit, 0, bound\n"
                                  "again:\n"
                                  "  invoke IntegerMinusInteger, x, i, 1, i\n"
                                  "  invoke IntegerIsLessThanInteger, x, i, bound, below\n"
                                  "  jumpiffalse below, again\n"
                                  "  return i\n"
                                  "end handler\n"
                                  // A comparison with an integer literal, counting up to the largest Integer.
                                  "public handler upToTheLimit(in start as any) returns any\n"
                                  "  assign i, start\n"
                                  "top:\n"
                                  "  invoke IntegerIsLessThanInteger, x, i, 2147483647, more\n"
                                  "  jumpiffalse more, done\n"
                                  "  invoke IntegerPlusInteger, x, i, 1, i\n"
                                  "  jump top\n"
                                  "done:\n"
                                  "  return i\n"
                                  "end handler\n"
                                  // An integer operation given a real literal: the shim's to convert.
                                  "public handler realLiteral(in start as any) returns any\n"
                                  "  assign i, start\n"
                                  "  invoke IntegerPlusInteger, x, i, 2.0, i\n"
                                  "  invoke IntegerIsLessThanInteger, x, i, 2.5, more\n"
                                  "  jumpiffalse more, done\n"
                                  "  return i\n"
                                  "done:\n"
                                  "  return more\n"
                                  "end handler\n"
                                  // The result register of an inline operation read afterwards holds nothing.
                                  "public handler resultRead(in n as Integer) returns any\n"
                                  "  assign x, 5\n"
                                  "  assign i, 0\n"
                                  "top:\n"
                                  "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                                  "  jumpiffalse more, done\n"
                                  "  invoke IntegerPlusInteger, x, i, 1, i\n"
                                  "  jump top\n"
                                  "done:\n"
                                  "  return x\n"
                                  "end handler\n";

} // namespace

// Runs each loop with operands that suit the quick steps and with operands that force the shim,
// starting from an any parameter so that the kind of the value is known only when the loop runs.
// Results, kinds and errors must not depend on which way was taken.
TEST_F(ModuleTest, ALiteralInALoopGivesWhatItsShimGives)
{
    ZVScriptInstanceRef t_instance = Load(kLiteralLoops);
    ASSERT_NE(t_instance, nullptr) << TakeError();
    // Makes a number of the real kind, also for whole values such as 2.0, which the shim then has
    // to convert.
    auto Real = [](double p_value) -> ZVValueRef {
        ZVNumberRef t_number = nullptr;
        ZVNumberCreateWithReal(p_value, t_number);
        return t_number;
    };
    const std::string t_overflow = "error: integer overflow";
    // A prefix only, since the rest of the message differs with the shim and its parameter. This
    // is why the comparison below has two steps.
    const std::string t_refused = "error: Value is not of correct type for passing as argument";
    struct Case
    {
        const char *handler;
        // Makes the whole argument list anew for every call, as each case runs in all three
        // passes.
        std::function<std::vector<ZVValueRef>()> arguments;
        std::string expected;
    };
    // From INT32_MAX - 2500 the totals are 2147482147 and 2147483147, and the next thousand would
    // pass 2147483647. flips goes 0, 7, 0, 7, so an odd count ends at 7. past goes from -0.25 over
    // 0.75 and 1.75 to 2.75, the first value not below 2.5. realLiteral turns 0 into 2, and 2 is
    // not less than the converted 2, hence "false"; compared as reals it would be true. resultRead
    // loses its 5 at the first comparison, even with n = 0.
    const std::vector<Case> t_cases = {
        {"thousands", [] { return std::vector<ZVValueRef>{Number(5), Number(0)}; }, "5000"},
        // The third pass overflows.
        {"thousands", [] { return std::vector<ZVValueRef>{Number(3), Number(INT32_MAX - 2500)}; }, t_overflow},
        {"thousands", [] { return std::vector<ZVValueRef>{Number(2), Number(INT32_MAX - 2500)}; }, "2147483147"},
        // A real that is a whole number is converted by the shim, and the total is an integer from then on.
        {"thousands", [&] { return std::vector<ZVValueRef>{Number(4), Real(2.0)}; }, "4002"},
        {"thousands", [] { return std::vector<ZVValueRef>{Number(2), String("two")}; }, t_refused},
        {"halves", [] { return std::vector<ZVValueRef>{Number(4), Number(0)}; }, "2.000000"},
        {"halves", [] { return std::vector<ZVValueRef>{Number(3), Number(INT32_MAX)}; }, "2147483648.500000"},
        {"halves", [] { return std::vector<ZVValueRef>{Number(0), Number(9)}; }, "9"},
        {"halves", [] { return std::vector<ZVValueRef>{Number(2), String("nine")}; }, t_refused},
        {"flips", [] { return std::vector<ZVValueRef>{Number(3)}; }, "7"},
        {"flips", [] { return std::vector<ZVValueRef>{Number(4)}; }, "0"},
        {"past", [] { return std::vector<ZVValueRef>{Number(0)}; }, "3"},
        {"past", [&] { return std::vector<ZVValueRef>{Real(-0.25)}; }, "2.750000"},
        {"past", [] { return std::vector<ZVValueRef>{Number(7)}; }, "7"},
        {"past", [] { return std::vector<ZVValueRef>{String("seven")}; }, t_refused},
        {"footTested", [] { return std::vector<ZVValueRef>{Number(0)}; }, "1000"},
        {"footTested", [] { return std::vector<ZVValueRef>{Number(5000)}; }, "5001"},
        {"countedDown", [] { return std::vector<ZVValueRef>{Number(5000), Number(1000)}; }, "999"},
        {"countedDown", [] { return std::vector<ZVValueRef>{Number(0), Number(1000)}; }, "-1"},
        {"upToTheLimit", [] { return std::vector<ZVValueRef>{Number(INT32_MAX - 3)}; }, "2147483647"},
        {"upToTheLimit", [] { return std::vector<ZVValueRef>{Number(INT32_MAX)}; }, "2147483647"},
        // 2.5 passes to an Integer parameter as 2.
        {"realLiteral", [] { return std::vector<ZVValueRef>{Number(-1)}; }, "1"},
        {"realLiteral", [] { return std::vector<ZVValueRef>{Number(0)}; }, "false"},
        {"resultRead", [] { return std::vector<ZVValueRef>{Number(0)}; }, "<null>"},
        {"resultRead", [] { return std::vector<ZVValueRef>{Number(600)}; }, "<null>"},
    };
    // Here the passes are the outer loop: before a case comes round again, the same operations
    // have met other kinds of values and failures from the cases between. footTested starting at 0
    // jumps back 999 times in one call, so it also crosses the 256-step checks within a run.
    for (int t_pass = 0; t_pass < 3; t_pass++)
        for (const Case &t_case : t_cases)
        {
            // Kept in a variable because it is compared twice; a second call would need new
            // arguments and would run the operations once more.
            std::string t_result = Call(t_instance, t_case.handler, t_case.arguments());
            // Cuts the result to the length of the expected text, so that t_refused can match the
            // start of a longer message.
            EXPECT_EQ(t_result.substr(0, t_case.expected.size()), t_case.expected)
                << t_case.handler << " pass " << t_pass << ": " << t_result;
            // A value has to match in full. With the prefix alone, an expected "7" would accept
            // "7.000000" and miss a change of kind.
            if (t_case.expected.rfind("error:", 0) != 0)
                EXPECT_EQ(t_result, t_case.expected) << t_case.handler << " pass " << t_pass;
        }
    // An operation taken with the jump after it still counts towards the abort check.
    s_abort_after = 1000;
    ZVScriptSetAbortCallback(AbortAfterSomeChecks);
    // The loop has to be stopped by the abort and not by an overflow. The total passes INT32_MAX
    // only after 2147483 rounds, while the 1001st check comes after at most about 256256 backward
    // jumps, when the total is still near 256 million.
    EXPECT_EQ(Call(t_instance, "thousands", {Number(1000000000), Number(0)}), "error: handler aborted");
    ZVScriptSetAbortCallback(nullptr);
    // Shows that the checks really ran down to the abort, as in the test of spin: had the jumps
    // taken together with an operation not been counted, the counter would still be above -1.
    EXPECT_EQ(s_abort_after, -1);
}
