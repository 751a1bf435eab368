// Error values: message forming, the info array of the key-and-value forms, error values as values, the
// backtrace and the pending-error slot.
#include <gtest/gtest.h>

#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/error_private.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/typeinfo.h"

namespace
{
// A null string counts as a mismatch, so a missing message fails the expectation without reaching
// the comparison.
bool TextIs(ZVStringRef p_string, const char *p_expected)
{
    return p_string != nullptr && ZVStringIsEqualToCString(p_string, p_expected, kZVStringOptionExact);
}

// Every test starts and ends with an empty slot.
class ErrorTest : public ::testing::Test
{
  protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs with a foreign
    // error in the slot.
    void SetUp() override { ASSERT_FALSE(ZVErrorIsPending()); }
    // Clears without checking, because several tests end with an error pending on purpose.
    void TearDown() override { ZVErrorReset(); }
};

TEST_F(ErrorTest, MessagesAreFormedFromTemplatePlaceholders)
{
    struct Case
    {
        const char *template_text;
        const char *key;   // null: no info array at all
        const char *value; // null with a key: an info array without that key's value
        const char *expected;
    };
    // A placeholder without a value vanishes, keys match in either case, and %% gives one percent
    // sign, while a percent sign before other text stays as it is. An unclosed placeholder is not
    // looked up: abc%{def loses its two opening characters but ignores the value given for def,
    // and a template that ends in %{ keeps them.
    const Case t_cases[] = {
        {"%{reason}", nullptr, nullptr, ""},
        {"%{reason}", "REASON", "x", "x"},
        {"%{missing} stays", "reason", "x", " stays"},
        {"100%% sure", nullptr, nullptr, "100% sure"},
        {"50% off, %d", nullptr, nullptr, "50% off, %d"},
        {"abc%{def", "def", "never", "abcdef"},
        {"abc%{", "reason", "x", "abc%{"},
        {"trailing %", nullptr, nullptr, "trailing %"},
        {"a%{}b", "reason", "x", "ab"},
        {"%{n}/%{N}%%", "n", "1", "1/1%"},
        {"[%{reason}] %{reason}.", "reason", "twice", "[twice] twice."},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_template, t_value;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.template_text, t_template.Out()));
        ZVAutoRelease<ZVErrorRef> t_error;
        if (t_case.key == nullptr)
            ASSERT_TRUE(ZVErrorCreateWithMessage(kZVGenericErrorTypeInfo, t_template, nullptr, t_error.Out()));
        else
        {
            ASSERT_TRUE(ZVStringCreateWithCString(t_case.value, t_value.Out()));
            // The last null ends the list of keys and values. Get() passes the plain reference,
            // since an untyped argument list would not unwrap the holder.
            ASSERT_TRUE(ZVErrorCreateWithMessageS(t_error.Out(), kZVGenericErrorTypeInfo, t_template, t_case.key,
                                                  t_value.Get(), nullptr));
        }
        EXPECT_TRUE(TextIs(ZVErrorGetMessage(t_error), t_case.expected)) << t_case.template_text;
    }
}

TEST_F(ErrorTest, PlaceholdersInsertNamesAndDescriptionsOfOtherValues)
{
    ZVAutoRelease<ZVNameRef> t_name;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("foo.Bar", 7, t_name.Out()));
    ZVAutoRelease<ZVErrorRef> t_error;
    // No template is given here, so the message is formed from the one of the type, and the name
    // is inserted as its text.
    ASSERT_TRUE(ZVErrorCreateS(t_error.Out(), kZVUnboundTypeErrorTypeInfo, "type", t_name.Get(), nullptr));
    EXPECT_TRUE(TextIs(ZVErrorGetMessage(t_error), "attempt to use unbound named type foo.Bar"));

    // The template of this type is just %{reason}, so the whole message is the description of the
    // boolean.
    ASSERT_TRUE(ZVErrorCreateS(t_error.Out(), kZVGenericErrorTypeInfo, "reason", kZVTrue, nullptr));
    EXPECT_TRUE(TextIs(ZVErrorGetMessage(t_error), "true"));
}

TEST_F(ErrorTest, KeyValueFormsBuildAMutableInfoArray)
{
    ZVAutoRelease<ZVStringRef> t_first, t_second;
    ASSERT_TRUE(ZVStringCreateWithCString("first", t_first.Out()));
    ASSERT_TRUE(ZVStringCreateWithCString("second", t_second.Out()));

    // A null value leaves no entry, but the array is there.
    ZVAutoRelease<ZVErrorRef> t_error;
    // The first null is the value for the key, the second ends the list.
    ASSERT_TRUE(ZVErrorCreateS(t_error.Out(), kZVGenericErrorTypeInfo, "reason", nullptr, nullptr));
    ASSERT_NE(ZVErrorGetInfo(t_error), nullptr);
    EXPECT_EQ(ZVArrayGetCount(ZVErrorGetInfo(t_error)), 0u);
    EXPECT_TRUE(ZVArrayIsMutable(ZVErrorGetInfo(t_error)));
    EXPECT_TRUE(TextIs(ZVErrorGetMessage(t_error), ""));

    // A later pair of the same key replaces the value; keys are stored case-sensitively.
    ASSERT_TRUE(ZVErrorCreateS(t_error.Out(), kZVGenericErrorTypeInfo, "k", t_first.Get(), "k", t_second.Get(),
                               "K", t_first.Get(), nullptr));
    ZVArrayRef t_info = ZVErrorGetInfo(t_error);
    // Three pairs leave two entries: k was given twice, and K is a key of its own.
    EXPECT_EQ(ZVArrayGetCount(t_info), 2u);
    ZVValueRef t_value;
    // Passing true keeps k and K apart in the lookup. Placeholders are more lenient and find their
    // key in either case.
    ASSERT_TRUE(ZVArrayFetchValue(t_info, true, ZVNAME("k"), t_value));
    EXPECT_EQ(t_value, t_second.Get());
    ASSERT_TRUE(ZVArrayFetchValue(t_info, true, ZVNAME("K"), t_value));
    EXPECT_EQ(t_value, t_first.Get());
}

TEST_F(ErrorTest, GivenInfoArrayIsHeldNotCopied)
{
    ZVAutoRelease<ZVErrorRef> t_error;
    ASSERT_TRUE(ZVErrorCreate(kZVGenericErrorTypeInfo, nullptr, t_error.Out()));
    // Without an array the info stays null, whereas the key and value form makes an array even
    // when it has nothing to store.
    EXPECT_EQ(ZVErrorGetInfo(t_error), nullptr);

    ZVAutoRelease<ZVArrayRef> t_info;
    ASSERT_TRUE(ZVArrayCreateMutable(t_info.Out()));
    ASSERT_TRUE(ZVArrayStoreValue(t_info, true, ZVNAME("reason"), ZVSTR("given")));
    ASSERT_TRUE(ZVErrorCreate(kZVGenericErrorTypeInfo, t_info, t_error.Out()));
    EXPECT_EQ(ZVErrorGetInfo(t_error), t_info.Get());
    // One reference belongs to the test and one to the error, so both hold the same array.
    EXPECT_EQ(ZVValueGetRetainCount(t_info), 2u);
    EXPECT_TRUE(TextIs(ZVErrorGetMessage(t_error), "given"));
}

TEST_F(ErrorTest, ErrorsCompareByTypeHashToZeroAndDescribeAsTheirMessage)
{
    ZVAutoRelease<ZVErrorRef> t_one, t_two, t_other;
    ASSERT_TRUE(ZVErrorCreateS(t_one.Out(), kZVGenericErrorTypeInfo, "reason", ZVSTR("one"), nullptr));
    ASSERT_TRUE(ZVErrorCreateS(t_two.Out(), kZVGenericErrorTypeInfo, "reason", ZVSTR("two"), nullptr));
    ASSERT_TRUE(ZVErrorCreateS(t_other.Out(), kZVUnimplementedErrorTypeInfo, "reason", ZVSTR("one"), nullptr));
    // These two share a type but not a message, while t_other shares its message with t_one but
    // not its type. Together the two checks show that the type alone decides.
    EXPECT_TRUE(ZVValueIsEqualTo(t_one, t_two));
    EXPECT_FALSE(ZVValueIsEqualTo(t_one, t_other));
    // Errors of one type are equal whatever they say, so their hashes must agree; a constant
    // ensures that.
    EXPECT_EQ(ZVValueHash(t_one), 0u);
    EXPECT_EQ(ZVValueHash(t_two), 0u);

    ZVAutoRelease<ZVStringRef> t_description;
    ASSERT_TRUE(ZVValueCopyDescription(t_one, t_description.Out()));
    EXPECT_TRUE(TextIs(t_description, "one"));

    ZVAutoRelease<ZVValueRef> t_copy;
    ASSERT_TRUE(ZVValueCopy(t_one, t_copy.Out()));
    // Copying gives the same error with one more reference, not a second record.
    EXPECT_EQ(t_copy.Get(), static_cast<ZVValueRef>(t_one.Get()));
}

TEST_F(ErrorTest, PendingSlotOwnsWhatItHolds)
{
    // A marker address that is never followed. It shows that a catch with nothing pending leaves
    // the variable as it was, so callers must go by the result.
    ZVErrorRef t_caught = reinterpret_cast<ZVErrorRef>(0x1);
    EXPECT_FALSE(ZVErrorCatch(t_caught));
    EXPECT_EQ(t_caught, reinterpret_cast<ZVErrorRef>(0x1));
    EXPECT_EQ(ZVErrorPeek(), nullptr);

    ZVErrorRef t_error;
    ASSERT_TRUE(ZVErrorCreateS(t_error, kZVGenericErrorTypeInfo, "reason", ZVSTR("held"), nullptr));
    // Throwing returns false even though it worked, so a function can pass the result straight on
    // as its own failure.
    EXPECT_FALSE(ZVErrorThrow(t_error));
    // One reference is the test's, the other the slot's.
    EXPECT_EQ(ZVValueGetRetainCount(t_error), 2u);
    // Throwing the pending error again keeps it pending and alive.
    EXPECT_FALSE(ZVErrorThrow(t_error));
    // Still 2: throwing the same error again neither adds a reference nor loses the one the slot
    // has.
    EXPECT_EQ(ZVValueGetRetainCount(t_error), 2u);
    EXPECT_EQ(ZVErrorPeek(), t_error);

    // A newer error replaces it and drops the slot's reference.
    EXPECT_FALSE(ZVErrorThrowGeneric(ZVSTR("newer")));
    EXPECT_EQ(ZVValueGetRetainCount(t_error), 1u);
    ZVValueRelease(t_error);

    // The catch empties the slot and hands its reference over, so the test must release t_caught.
    ASSERT_TRUE(ZVErrorCatch(t_caught));
    EXPECT_FALSE(ZVErrorIsPending());
    EXPECT_TRUE(TextIs(ZVErrorGetMessage(t_caught), "newer"));
    // Made and thrown in one step: the slot held the only reference, now the catcher's.
    EXPECT_EQ(ZVValueGetRetainCount(t_caught), 1u);
    ZVValueRelease(t_caught);
}

TEST_F(ErrorTest, ThrowHelpersUseTheirTypesAndTemplates)
{
    struct Case
    {
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        bool (*make)();
        // Points at the global variable, so the type is read when the case is checked and not when
        // the table is built.
        ZVTypeInfoRef *type;
        const char *message;
    };
    const Case t_cases[] = {
        {[] { return ZVErrorThrowGeneric(ZVSTR("generic reason")); }, &kZVGenericErrorTypeInfo, "generic reason"},
        {[] { return ZVErrorThrowUnimplemented(ZVSTR("not yet")); }, &kZVUnimplementedErrorTypeInfo, "not yet"},
        {[] { return ZVErrorThrowGenericWithMessage(ZVSTR("bad %{what}!"), "what", ZVSTR("thing"), nullptr); },
         &kZVGenericErrorTypeInfo, "bad thing!"},
        {[] { return ZVErrorCreateAndThrowWithMessage(kZVUnimplementedErrorTypeInfo, ZVSTR("fixed"), nullptr); },
         &kZVUnimplementedErrorTypeInfo, "fixed"},
        {[] { return ZVErrorThrowOutOfMemory(); }, &kZVOutOfMemoryErrorTypeInfo, "out of memory"},
    };
    for (const Case &t_case : t_cases)
    {
        EXPECT_FALSE(t_case.make());
        // Peeking leaves the error with the slot, so t_error is not released here and must not be
        // used after the reset below.
        ZVErrorRef t_error = ZVErrorPeek();
        ASSERT_NE(t_error, nullptr);
        EXPECT_EQ(ZVErrorGetTypeInfo(t_error), *t_case.type);
        EXPECT_TRUE(TextIs(ZVErrorGetMessage(t_error), t_case.message)) << t_case.message;
        // Empties the slot, so the next case cannot pass on the error of this one.
        ZVErrorReset();
    }
}

TEST_F(ErrorTest, UnboundTypeErrorNamesTheType)
{
    ZVAutoRelease<ZVTypeInfoRef> t_named;
    // Makes a type from a name alone; nothing in this test binds it to a definition.
    ASSERT_TRUE(ZVNamedTypeInfoCreate(ZVNAME("test.error.NeverBound"), t_named.Out()));
    EXPECT_FALSE(ZVErrorThrowUnboundType(t_named));
    ASSERT_TRUE(ZVErrorIsPending());
    EXPECT_EQ(ZVErrorGetTypeInfo(ZVErrorPeek()), kZVUnboundTypeErrorTypeInfo);
    EXPECT_TRUE(TextIs(ZVErrorGetMessage(ZVErrorPeek()), "attempt to use unbound named type test.error.NeverBound"));
}

TEST_F(ErrorTest, FoundationErrorTypesAreNamedInTheRuntimeDomain)
{
    struct Case
    {
        ZVTypeInfoRef *type;
        const char *name;
        const char *message_template;
    };
    const Case t_cases[] = {
        {&kZVOutOfMemoryErrorTypeInfo, "quorvane.lang.OutOfMemoryError", "out of memory"},
        {&kZVGenericErrorTypeInfo, "quorvane.lang.GenericError", "%{reason}"},
        {&kZVUnboundTypeErrorTypeInfo, "quorvane.lang.UnboundTypeError", "attempt to use unbound named type %{type}"},
        {&kZVUnimplementedErrorTypeInfo, "quorvane.lang.UnimplementedError", "%{reason}"},
    };
    for (const Case &t_case : t_cases)
    {
        // Stops at a type that was never set up, since the calls below need one.
        ASSERT_NE(*t_case.type, nullptr) << t_case.name;
        EXPECT_TRUE(TextIs(ZVNameGetString(ZVNamedTypeInfoGetName(*t_case.type)), t_case.name));
        EXPECT_TRUE(TextIs(ZVErrorTypeInfoGetMessage(*t_case.type), t_case.message_template)) << t_case.name;
        ZVAutoRelease<ZVErrorRef> t_error;
        // The domain is read from an error and not from its type, so each row makes one; it needs
        // no info array for that.
        ASSERT_TRUE(ZVErrorCreate(*t_case.type, nullptr, t_error.Out()));
        EXPECT_TRUE(TextIs(ZVNameGetString(ZVErrorGetDomain(t_error)), "runtime")) << t_case.name;
    }
}

TEST_F(ErrorTest, NamedErrorTypesBindOnce)
{
    ZVAutoRelease<ZVTypeInfoRef> t_type;
    // Creates the name's type and binds it to a domain and a template in one step.
    ASSERT_TRUE(ZVNamedErrorTypeInfoCreate(ZVNAME("test.error.DiskError"), ZVNAME("disk"),
                                           ZVSTR("disk %{unit} failed"), t_type.Out()));
    ZVAutoRelease<ZVErrorRef> t_error;
    ASSERT_TRUE(ZVErrorCreateS(t_error.Out(), t_type, "unit", ZVSTR("C"), nullptr));
    EXPECT_TRUE(TextIs(ZVErrorGetMessage(t_error), "disk C failed"));
    EXPECT_TRUE(TextIs(ZVNameGetString(ZVErrorGetDomain(t_error)), "disk"));

    ZVTypeInfoRef t_again = nullptr;
    // The name is taken, so the call is refused although the domain is the same and the template
    // alone differs. The result stays null and an error is left pending, which TearDown clears.
    EXPECT_FALSE(ZVNamedErrorTypeInfoCreate(ZVNAME("test.error.DiskError"), ZVNAME("disk"), ZVSTR("other"), t_again));
    EXPECT_EQ(t_again, nullptr);
    EXPECT_TRUE(ZVErrorIsPending());
}

TEST_F(ErrorTest, BacktraceKeepsLevelsInTheOrderAdded)
{
    ZVAutoRelease<ZVErrorRef> t_error;
    ASSERT_TRUE(ZVErrorCreate(kZVGenericErrorTypeInfo, nullptr, t_error.Out()));
    EXPECT_EQ(ZVErrorGetDepth(t_error), 0u);

    ZVAutoRelease<ZVStringRef> t_target;
    ASSERT_TRUE(ZVStringCreateWithCString("inner frame", t_target.Out()));
    // Each call adds one level made of target, row and column; the first one added is level 0.
    ASSERT_TRUE(ZVErrorUnwind(t_error, t_target, 10, 1));
    // A target of kZVNull still takes up a level, and its row and column can be read like the
    // others.
    ASSERT_TRUE(ZVErrorUnwind(t_error, kZVNull, 20, 2));
    ASSERT_TRUE(ZVErrorUnwind(t_error, kZVTrue, 30, 3));
    // The backtrace holds a reference to its target, next to the test's own.
    EXPECT_EQ(ZVValueGetRetainCount(t_target), 2u);

    EXPECT_EQ(ZVErrorGetDepth(t_error), 3u);
    EXPECT_EQ(ZVErrorGetTargetAtLevel(t_error, 0), static_cast<ZVValueRef>(t_target.Get()));
    EXPECT_EQ(ZVErrorGetRowAtLevel(t_error, 0), 10u);
    EXPECT_EQ(ZVErrorGetColumnAtLevel(t_error, 1), 2u);
    EXPECT_EQ(ZVErrorGetTargetAtLevel(t_error, 2), static_cast<ZVValueRef>(kZVTrue));
    EXPECT_EQ(ZVErrorGetRowAtLevel(t_error, 2), 30u);
    // Level 3 is one past the last. It reads as row 0, column 0 and a null target rather than
    // failing, so a caller must use the depth to tell where the levels end.
    EXPECT_EQ(ZVErrorGetRowAtLevel(t_error, 3), 0u);
    EXPECT_EQ(ZVErrorGetColumnAtLevel(t_error, 3), 0u);
    EXPECT_EQ(ZVErrorGetTargetAtLevel(t_error, 3), nullptr);

    // The error's end releases the targets it held.
    t_error.Reset();
    EXPECT_EQ(ZVValueGetRetainCount(t_target), 1u);
}
// Allocations can fail before the errors exist (the value core starts first); reporting then must not crash.
TEST_F(ErrorTest, OutOfMemoryBeforeTheErrorsExistIsReportedByFalseAlone)
{
    // Takes the error types away, which leaves the state that exists before initialization: there
    // is no type from which an error could be made.
    ZVErrorFinalize();
    EXPECT_EQ(kZVOutOfMemoryErrorTypeInfo, nullptr);
    EXPECT_FALSE(ZVErrorThrowOutOfMemory());
    EXPECT_FALSE(ZVErrorIsPending());
    // Brings the types back for the checks below and for tests that run later in the same process.
    ASSERT_TRUE(ZVErrorInitialize());
    // The same call returned false above as well, so the result cannot tell the two states apart;
    // the slot does.
    EXPECT_FALSE(ZVErrorThrowOutOfMemory());
    ASSERT_TRUE(ZVErrorIsPending());
    EXPECT_EQ(ZVErrorGetTypeInfo(ZVErrorPeek()), kZVOutOfMemoryErrorTypeInfo);
}
} // namespace
