// Binding strings, C calls through libffi, built-in shims by index, and the languages this host cannot bind.
#include <functional>

#include "foundation/number.h"
#include "foundation/string.h"
#include "modules/builtin_table.h"
#include "tests/modules/module_test_support.h"

using qvtest::ModuleTest;
using qvtest::TakeError;

namespace
{

// Flattens a parsed binding into one line, so that a case in the table below is a plain string
// comparison. A refused binding becomes "error: " and the pending error's text, which is taken
// here so that it does not linger into the next case.
std::string ParseText(const char *p_binding)
{
    ZVScriptForeignBinding t_binding;
    if (!ZVScriptParseForeignBinding(ZVSTR(p_binding), t_binding))
        return "error: " + TakeError();
    std::string t_text;
    switch (t_binding.language)
    {
    case kZVScriptForeignLanguageC:
        // Convention and thread affinity are printed as the numbers of their enumerators, so
        // reordering either enumeration changes the expected texts below.
        t_text = "c lib=" + qvtest::Text(t_binding.library) + " fn=" + qvtest::Text(t_binding.function) +
                 " convention=" + std::to_string(t_binding.convention) + " thread=" + std::to_string(t_binding.thread);
        break;
    case kZVScriptForeignLanguageObjC:
        // The sign before an Objective-C method is not part of the printed name: "+" shows up only
        // as the class-method mark.
        t_text = "objc lib=" + qvtest::Text(t_binding.library) + " class=" + qvtest::Text(t_binding.class_name) +
                 " method=" + qvtest::Text(t_binding.function) + (t_binding.class_method ? " class-method" : "");
        break;
    case kZVScriptForeignLanguageJava:
        // Only the class and the call type are printed for Java. The library, the method name and
        // the signature are parsed but not checked by these cases.
        t_text = "java class=" + qvtest::Text(t_binding.class_name) + " call=" + std::to_string(t_binding.java_call_type);
        break;
    case kZVScriptForeignLanguageBuiltin:
        t_text = "builtin";
        break;
    default:
        // An unknown language is not a parse error: "lisp:x" parses successfully and ends up here,
        // and it is left to whoever uses the binding to refuse it.
        t_text = "unknown language";
        break;
    }
    // The text holds its own copies by now, so the binding's strings can be given up before
    // returning.
    ZVScriptForeignBindingFinalize(t_binding);
    return t_text;
}

} // namespace

TEST_F(ModuleTest, BindingStringsParseAsTheGrammarSays)
{
    // In "MyLib>myFunc!stdcall?ui" the part before ">" is the library, "!" introduces the calling
    // convention and "?" the thread. Leaving these out gives an empty library, convention 5 and
    // thread 0, as plain "myFunc" shows. For Java the call type depends on both the method and the
    // suffix: "new" without a suffix gives 3, and "get" with "!static" gives 7.
    const std::pair<const char *, const char *> kCases[] = {
        {"MyLib>myFunc!stdcall?ui", "c lib=MyLib fn=myFunc convention=2 thread=1"},
        {"myFunc", "c lib= fn=myFunc convention=5 thread=0"},
        {"c:>f", "c lib= fn=f convention=5 thread=0"},
        {"libm.so.6>cos!SYSV", "c lib=libm.so.6 fn=cos convention=1 thread=0"},
        {"MyLib>myFunc!fast", "error: unknown calling convention"},
        {"MyLib>myFunc?gui", "error: unknown thread affinity specified in binding string"},
        {"MyLib>", "error: no function specified in binding string"},
        {"lisp:x", "unknown language"},
        {"<builtin>", "builtin"},
        {"objc:Foundation>NSString.+stringWithUTF8String:", "objc lib=Foundation class=NSString method=stringWithUTF8String: class-method"},
        {"java:lib>java.lang.Object.new()V", "java class=java.lang.Object call=3"},
        {"java:lib>a.B.get(I)V!static", "java class=a.B call=7"},
        {"java:lib>a.B.run()V!sideways", "error: unknown calling convention"},
    };
    for (const auto &[t_binding, t_expected] : kCases)
        EXPECT_EQ(ParseText(t_binding), t_expected) << t_binding;
}

// Covers one binding that works and three that fail for different reasons: no library, no such
// function in a library that exists, and a language this platform does not bind. Each failure has
// its own error text, so a caller can tell them apart.
TEST_F(ModuleTest, CFunctionsAreCalledThroughLibffi)
{
    ZVScriptInstanceRef t_instance = Load("module test.ffi\n"
                                          "foreign handler Cosine(in x as Real) returns Real binds to \"libm.so.6>cos\"\n"
                                          "foreign handler Missing(in x as Real) returns Real binds to \"libm.so.6>no_such_fn\"\n"
                                          "foreign handler NoLibrary(in x as Real) returns Real binds to \"no-such-lib>f\"\n"
                                          "foreign handler Objc(in x as Real) returns Real binds to \"objc:F>C.-m\"\n"
                                          "public handler cosineOf(in x as Real) returns Real\n"
                                          "  invoke Cosine, r, x\n"
                                          "  return r\n"
                                          "end handler\n"
                                          "public handler exists() returns any\n"
                                          "  fetch h, NoLibrary\n"
                                          "  return h\n"
                                          "end handler\n"
                                          "public handler callNoLibrary() returns any\n"
                                          "  invoke NoLibrary, r, 1.0\n"
                                          "  return r\n"
                                          "end handler\n"
                                          "public handler callMissing() returns any\n"
                                          "  invoke Missing, r, 1.0\n"
                                          "  return r\n"
                                          "end handler\n"
                                          "public handler callObjc() returns any\n"
                                          "  invoke Objc, r, 1.0\n"
                                          "  return r\n"
                                          "end handler\n");
    // The module loads although three of its four foreign handlers can never be bound. Binding is
    // put off until a handler is fetched or invoked, so one unusable binding does not take the
    // rest of the module with it.
    ASSERT_NE(t_instance, nullptr) << TakeError();
    ZVNumberRef t_zero = nullptr;
    ASSERT_TRUE(ZVNumberCreateWithReal(0.0, t_zero));
    // The cosine of 0 is 1, and a real result is printed with six decimals.
    EXPECT_EQ(Call(t_instance, "cosineOf", {t_zero}), "1.000000");
    // A library that does not exist: fetching gives nothing, calling raises the loader's error.
    EXPECT_EQ(Call(t_instance, "exists"), "<null>");
    EXPECT_EQ(Call(t_instance, "callNoLibrary"), "error: unable to load foreign library");
    // Here the library opens and only the function is missing, so the error names the handler,
    // qualified by its module, rather than the library.
    EXPECT_EQ(Call(t_instance, "callMissing"), "error: Unable to bind foreign handler test.ffi.Missing");
    EXPECT_EQ(Call(t_instance, "callObjc"), "error: objc binding not supported on this platform");
}

TEST_F(ModuleTest, NoHandlerForAForeignHandlerParameterIsANullFunctionPointer)
{
    // memmove with a count of 0 touches nothing and answers its destination: what the callee was given.
    ZVScriptInstanceRef t_instance =
        Load("module test.nocallback\n"
             "foreign handler type Callback() returns nothing\n"
             "type UIntSize is foreign \"ZVForeignUIntSizeTypeInfo\"\n"
             "foreign handler Given(in pCallback as optional Callback, in pSource as optional Pointer, in pCount as UIntSize) "
             "returns Pointer binds to \"libc.so.6>memmove\"\n"
             "public handler passNothing() returns any\n"
             "  invoke Given, r, null, null, 0\n"
             "  return r\n"
             "end handler\n");
    ASSERT_NE(t_instance, nullptr) << TakeError();
    // The callback is memmove's destination, so its return value shows the pointer that was passed
    // for it. Had the missing handler been wrapped in a callable stub, a non-null pointer would
    // come back instead of "<null>".
    EXPECT_EQ(Call(t_instance, "passNothing"), "<null>");
}

// In a built-in module a binding string that is a plain number is an index into the table of shims
// given with the module's record. This checks an index just outside the table and one inside it.
TEST_F(ModuleTest, IntegerBindingsPastTheShimTableAreRefused)
{
    // Indexes start at 0, so the count itself, used for Past below, is the first index outside the
    // table.
    EXPECT_GT(kZVScriptBuiltinShimCount, 0u);
    // A built-in module binds by index; read one with the built-in table and an index past its end.
    std::vector<uint8_t> t_bytes = qvtest::Assemble(
        "module test.shims\n"
        "foreign handler Past() returns nothing binds to \"" + std::to_string(kZVScriptBuiltinShimCount) + "\"\n"
        "foreign handler Last(inout Count as UInt32) returns CBool binds to \"14\"\n"
        "public handler callPast() returns nothing\n"
        "  invoke Past, r\n"
        "  return\n"
        "end handler\n"
        "public handler countDown(in n as UInt32) returns any\n"
        "  invoke Last, r, n\n"
        "  return n\n"
        "end handler\n");
    // The last two fields hand the module its shim table and that table's length. The length is
    // what lets an index past the end be recognised instead of read.
    ZVScriptBuiltinModuleRecord t_record = {nullptr, nullptr, t_bytes.data(), t_bytes.size(), nullptr, nullptr,
                                            g_zv_script_builtin_shims, kZVScriptBuiltinShimCount};
    // The record is loaded directly because the shim table travels in it. Loading comes first,
    // then the usability check, then the instance, as each step needs the result of the one
    // before.
    ASSERT_TRUE(ZVScriptLoadBuiltinModuleRecord(&t_record)) << TakeError();
    ZVScriptModuleRef t_module = t_record.module;
    // The module and the instance are put in the fixture's lists, which hold what a case has to
    // release.
    m_modules.push_back(t_module);
    // The module is usable even with Past's index out of range; as with a missing C function, the
    // error waits for the call.
    ASSERT_TRUE(ZVScriptEnsureModuleIsUsable(t_module)) << TakeError();
    ZVScriptInstanceRef t_instance = nullptr;
    ASSERT_TRUE(ZVScriptCreateInstanceOfModule(t_module, t_instance));
    m_instances.push_back(t_instance);
    EXPECT_EQ(Call(t_instance, "callPast"), "error: Unable to bind foreign handler test.shims.Past");
    ZVNumberRef t_three = nullptr;
    ASSERT_TRUE(ZVNumberCreateWithInteger(3, t_three));
    // The shim lowers its inout Count by one and the handler returns its own n afterwards. Getting
    // 2 from 3 therefore shows both that the right shim was reached and that the changed value was
    // written back to the caller's variable.
    EXPECT_EQ(Call(t_instance, "countDown", {t_three}), "2");
}

// A call's arguments each take one slot of a fixed frame: 32 reach the C function, a 33rd is refused before
// anything is written past the frame.
TEST_F(ModuleTest, ForeignCallsTakeAtMost32Arguments)
{
    // Builds a module whose foreign handler has p_count Integer parameters and whose public
    // handler passes that many constants. With a count of 2 the parameters are "in p0 as Integer,
    // in p1 as Integer" and the arguments ", -7, 1"; the leading comma follows the result register
    // r in the invoke line.
    auto t_module = [](const char *p_name, int p_count) {
        std::string t_parameters, t_arguments;
        for (int i = 0; i < p_count; i++)
        {
            t_parameters += std::string(i == 0 ? "" : ", ") + "in p" + std::to_string(i) + " as Integer";
            t_arguments += i == 0 ? ", -7" : ", 1";
        }
        return std::string("module ") + p_name + "\n" + "foreign handler Abs(" + t_parameters +
               ") returns Integer binds to \"libc.so.6>abs\"\n" + "public handler call() returns any\n" +
               "  invoke Abs, r" + t_arguments + "\n  return r\nend handler\n";
    };
    // The two modules need different names, since both stay loaded and a second module of the same
    // name would be refused.
    ZVScriptInstanceRef t_limit = Load(t_module("test.ffi.limit", 32));
    ASSERT_NE(t_limit, nullptr) << TakeError();
    // The C function abs reads only its first argument, so the answer is 7 however many 1s follow.
    // A shifted or overwritten first slot would give another number.
    EXPECT_EQ(Call(t_limit, "call"), "7");
    ZVScriptInstanceRef t_past = Load(t_module("test.ffi.past", 33));
    ASSERT_NE(t_past, nullptr) << TakeError();
    // Declaring 33 parameters is accepted when the module loads; the limit is enforced when the
    // call is made.
    EXPECT_EQ(Call(t_past, "call"), "error: a foreign call takes at most 32 arguments");
}

// A C function called over and over from one operation: after the first call, which binds it, calls whose
// arguments are plain scalars take the function's call interface straight; each call must give what the
// first gave, for an integer, a number the parameter converts, a constant, and a value it refuses.
TEST_F(ModuleTest, ACFunctionCalledInALoopGivesWhatItsFirstCallGave)
{
    // In absolutes the first Abs is an operation of its own, before the loop, while the one inside
    // the loop runs n times. Returning the first result next to the sum of the others shows
    // whether repeated calls drift from the first. The constant handler does the same summing with
    // -7 written into the invoke itself, so no variable is read for the argument.
    ZVScriptInstanceRef t_instance =
        Load("module test.ffi.loop\n"
             "use com.quorvane.arithmetic\n"
             "use com.quorvane.string\n"
             "import handler IntegerPlusInteger from com.quorvane.arithmetic\n"
             "import handler IntegerIsLessThanInteger from com.quorvane.arithmetic\n"
             "import handler NumberFormattedAsString from com.quorvane.arithmetic\n"
             "import handler Concatenate from com.quorvane.string\n"
             "foreign handler Abs(in v as Integer) returns Integer binds to \"libc.so.6>abs\"\n"
             // The first result, a comma, and the sum of n results.
             "public handler absolutes(in v as any, in n as Integer) returns String\n"
             "  local i as Integer\n"
             "  local total as Integer\n"
             "  assign i, 0\n"
             "  assign total, 0\n"
             "  invoke Abs, first, v\n"
             "top:\n"
             "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
             "  jumpiffalse more, done\n"
             "  invoke Abs, r, v\n"
             "  invoke IntegerPlusInteger, x, total, r, total\n"
             "  invoke IntegerPlusInteger, x, i, 1, i\n"
             "  jump top\n"
             "done:\n"
             "  invoke NumberFormattedAsString, x, first, a\n"
             "  invoke NumberFormattedAsString, x, total, b\n"
             "  invoke Concatenate, x, a, \",\", c\n"
             "  invoke Concatenate, x, c, b, d\n"
             "  return d\n"
             "end handler\n"
             "public handler constant(in n as Integer) returns Integer\n"
             "  local i as Integer\n"
             "  local total as Integer\n"
             "  assign i, 0\n"
             "  assign total, 0\n"
             "top:\n"
             "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
             "  jumpiffalse more, done\n"
             "  invoke Abs, r, -7\n"
             "  invoke IntegerPlusInteger, x, total, r, total\n"
             "  invoke IntegerPlusInteger, x, i, 1, i\n"
             "  jump top\n"
             "done:\n"
             "  return total\n"
             "end handler\n"
             );
    ASSERT_NE(t_instance, nullptr) << TakeError();
    auto Integer = [](int32_t p_value) -> ZVValueRef {
        ZVNumberRef t_number = nullptr;
        ZVNumberCreateWithInteger(p_value, t_number);
        return t_number;
    };
    auto Real = [](double p_value) -> ZVValueRef {
        ZVNumberRef t_number = nullptr;
        ZVNumberCreateWithReal(p_value, t_number);
        return t_number;
    };
    const struct
    {
        const char *handler;
        // Arguments are made by a function rather than stored, so each of the three passes below
        // hands Call newly created values.
        std::function<std::vector<ZVValueRef>()> arguments;
        std::string expected;
    } kCases[] = {
        {"absolutes", [&] { return std::vector<ZVValueRef>{Integer(-3), Integer(5)}; }, "3,15"},
        {"absolutes", [&] { return std::vector<ZVValueRef>{Integer(INT32_MAX), Integer(1)}; }, "2147483647,2147483647"},
        {"absolutes", [&] { return std::vector<ZVValueRef>{Real(-2.0), Integer(4)}; }, "2,8"},
        {"constant", [&] { return std::vector<ZVValueRef>{Integer(6)}; }, "42"},
    };
    // All passes use the same instance, so from the second pass on even the operation before the
    // loop meets a function that is already bound. A result that depended on binding would differ
    // between passes.
    for (int t_pass = 0; t_pass < 3; t_pass++)
        for (const auto &t_case : kCases)
            EXPECT_EQ(Call(t_instance, t_case.handler, t_case.arguments()), t_case.expected)
                << t_case.handler << " pass " << t_pass;
    // A text is refused by the first call of a run and by every later run alike.
    auto Text = [](const char *p_text) -> ZVValueRef {
        ZVStringRef t_string = nullptr;
        ZVStringCreateWithCString(p_text, t_string);
        return t_string;
    };
    const std::string t_refused = Call(t_instance, "absolutes", {Text("x"), Integer(3)});
    // Finding the text at position 0 is a test for a prefix, so the rest of the message is left
    // open here.
    EXPECT_EQ(t_refused.rfind("error: Value is not of correct type for passing as argument", 0), 0u) << t_refused;
    // The whole message must be the same the second time, including the part the prefix check
    // leaves open. By now Abs has been called many times with numbers, so the refusal also shows
    // that a bound function still checks the type of its argument.
    EXPECT_EQ(Call(t_instance, "absolutes", {Text("x"), Integer(3)}), t_refused);
}

// A C function of 32-bit integers, called on every pass of a loop, gives what the call interface gives: a
// negative result, an unsigned one past the largest signed integer, and none at all.
TEST_F(ModuleTest, A32BitCFunctionInALoopGivesWhatTheCallInterfaceGives)
{
    // The three functions cover the result kinds in turn: toupper a signed integer, htonl an
    // unsigned one and srand nothing. The handlers return r as the last pass left it, so with a
    // count of 3 the value checked comes from the third call and not from the one that bound the
    // function.
    ZVScriptInstanceRef t_instance =
        Load("module test.ffi.plain\n"
             "use com.quorvane.arithmetic\n"
             "import handler IntegerPlusInteger from com.quorvane.arithmetic\n"
             "import handler IntegerIsLessThanInteger from com.quorvane.arithmetic\n"
             "type UInt32 is foreign \"ZVForeignUInt32TypeInfo\"\n"
             "foreign handler Upper(in c as Integer) returns Integer binds to \"libc.so.6>toupper\"\n"
             "foreign handler Swapped(in v as UInt32) returns UInt32 binds to \"libc.so.6>htonl\"\n"
             "foreign handler Seed(in v as UInt32) returns nothing binds to \"libc.so.6>srand\"\n"
             "public handler uppers(in v as any, in n as Integer) returns any\n"
             "  local i as Integer\n"
             "  assign i, 0\n"
             "top:\n"
             "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
             "  jumpiffalse more, done\n"
             "  invoke Upper, r, v\n"
             "  invoke IntegerPlusInteger, x, i, 1, i\n"
             "  jump top\n"
             "done:\n"
             "  return r\n"
             "end handler\n"
             "public handler swaps(in v as any, in n as Integer) returns any\n"
             "  local i as Integer\n"
             "  assign i, 0\n"
             "top:\n"
             "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
             "  jumpiffalse more, done\n"
             "  invoke Swapped, r, v\n"
             "  invoke IntegerPlusInteger, x, i, 1, i\n"
             "  jump top\n"
             "done:\n"
             "  return r\n"
             "end handler\n"
             "public handler seeds(in n as Integer) returns any\n"
             "  local i as Integer\n"
             "  assign i, 0\n"
             "top:\n"
             "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
             "  jumpiffalse more, done\n"
             "  invoke Seed, r, 1\n"
             "  invoke IntegerPlusInteger, x, i, 1, i\n"
             "  jump top\n"
             "done:\n"
             "  return r\n"
             "end handler\n");
    ASSERT_NE(t_instance, nullptr) << TakeError();
    auto Integer = [](int32_t p_value) -> ZVValueRef {
        ZVNumberRef t_number = nullptr;
        ZVNumberCreateWithInteger(p_value, t_number);
        return t_number;
    };
    const struct
    {
        const char *handler;
        std::function<std::vector<ZVValueRef>()> arguments;
        std::string expected;
    } kCases[] = {
        {"uppers", [&] { return std::vector<ZVValueRef>{Integer('a'), Integer(3)}; }, "65"},
        {"uppers", [&] { return std::vector<ZVValueRef>{Integer(-1), Integer(3)}; }, "-1"},
        {"swaps", [&] { return std::vector<ZVValueRef>{Integer(0x01020304), Integer(3)}; }, "67305985"},
        {"swaps", [&] { return std::vector<ZVValueRef>{Integer(0xFF), Integer(3)}; }, "4278190080.000000"},
        {"seeds", [&] { return std::vector<ZVValueRef>{Integer(3)}; }, "<null>"},
    };
    // The passes after the first repeat each case once all three functions are bound, and mix the
    // cases in between, so a value left over from another function's call would show up as a wrong
    // result.
    for (int t_pass = 0; t_pass < 3; t_pass++)
        for (const auto &t_case : kCases)
            EXPECT_EQ(Call(t_instance, t_case.handler, t_case.arguments()), t_case.expected)
                << t_case.handler << " pass " << t_pass;
}
