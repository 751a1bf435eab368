/*
 * Drives a script variable through its public calls and reads the outcome back as text, as raw
 * bytes or by the type of the stored value. The fixture gives each test a fresh unset variable and
 * a context of its own; text goes in through Put and comes back through TextOf or ElementText. The
 * error list and the globals belong to the whole process, so they are emptied after each test, and
 * the tests of globals rely on starting with none. The last test stands outside the fixture
 * because it deletes its variables itself under changing quit settings, and it has to undo those
 * settings on its own.
 */
#include "engine/script/variable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "engine/program/program.h"
#include "engine/runtime/main_loop.h"

namespace
{
// Copies the characters, so the result stays valid after the caller's string is released, as
// happens when TextOf returns. A null C string reads as empty, and a zero byte inside the text
// would cut it short, so tests of byte data read by index instead.
std::string Text(ZVStringRef p_string)
{
    const char *t_chars = ZVStringGetCString(p_string);
    return t_chars != nullptr ? t_chars : "";
}

// The caller owns the returned reference and has to release it; the callers here put it straight
// into a ZVAutoRelease. The check inside is an EXPECT because a fatal ASSERT cannot be used in a
// function that returns a value.
ZVStringRef MakeString(const char *p_text)
{
    ZVStringRef t_string;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
    return t_string;
}

// The string is needed just to build the name and is released on return. The name itself belongs
// to the caller, unlike the results of ZVNAME, which the tests use without releasing them.
ZVNameRef MakeName(const char *p_text)
{
    ZVNameRef t_name;
    ZVAutoRelease<ZVStringRef> t_string(MakeString(p_text));
    EXPECT_TRUE(ZVNameCreate(t_string, t_name));
    return t_name;
}

class VariableTest : public ::testing::Test
{
  protected:
    // If this fatal check fails, the test body is skipped but TearDown still runs. m_variable
    // starts as null so that its delete then does nothing.
    void SetUp() override { ASSERT_TRUE(ZVVariableCreate(ZVNAME("v"), m_variable)); }
    // Globals left behind would leak into the next test: the check that ZVVariableGetFirstGlobal
    // gives the one global just made holds only when the earlier ones are gone.
    void TearDown() override
    {
        delete m_variable;
        g_exec_errors.Clear();
        ZVExecFinalizeGlobals();
    }

    // The variable's text, or "<none>" when it has no text form.
    std::string TextOf(ZVVariable *p_variable)
    {
        // Reading the text is not free of effects: GetValueRef turns a plain number held by the
        // variable into a boxed reference and keeps it there. A test that cares about the stored
        // type must check it before calling this.
        ZVAutoRelease<ZVStringRef> t_string;
        if (!m_context.ConvertToString(p_variable->GetValueRef(), t_string.Out()))
            return "<none>";
        return Text(t_string);
    }

    // Passes the one key as a path of length 1. The false asks for a caseless match whatever the
    // context is set to, so "key" finds an element stored as "Key". A missing element is no
    // failure: the copy succeeds and its text is empty.
    std::string ElementText(ZVVariable *p_variable, ZVNameRef p_key)
    {
        ZVAutoRelease<ZVValueRef> t_value;
        EXPECT_TRUE(p_variable->CopyValueAtPath(&p_key, 1, false, t_value.Out()));
        ZVAutoRelease<ZVStringRef> t_string;
        EXPECT_TRUE(m_context.ConvertToString(t_value, t_string.Out()));
        return Text(t_string);
    }

    // The string is released on return, so the variable has to keep a hold of its own on what it
    // stores. The result of Set is handed back for the caller to assert on.
    bool Put(ZVVariable *p_variable, const char *p_text, ZVVariableModifyMode p_mode)
    {
        ZVAutoRelease<ZVStringRef> t_string(MakeString(p_text));
        return p_variable->Set(m_context, t_string, p_mode);
    }

    ZVExecContext m_context{nullptr, nullptr, nullptr};
    ZVVariable *m_variable = nullptr;
};

// An unset variable must count as empty text for the first append. After that the mode decides the
// side: "b", then "a" in front gives "ab", then "c" behind gives "abc".
TEST_F(VariableTest, AppendingAndPrependingBuildTextFromNothing)
{
    EXPECT_TRUE(m_variable->IsUnset());
    ASSERT_TRUE(Put(m_variable, "b", kZVVariableModeAppend));
    EXPECT_EQ(TextOf(m_variable), "b");
    ASSERT_TRUE(Put(m_variable, "a", kZVVariableModePrepend));
    EXPECT_EQ(TextOf(m_variable), "ab");
    ASSERT_TRUE(Put(m_variable, "c", kZVVariableModeAppend));
    EXPECT_EQ(TextOf(m_variable), "abc");

    // A number is extended through its text.
    m_variable->SetReal(2.5);
    ASSERT_TRUE(Put(m_variable, "x", kZVVariableModeAppend));
    EXPECT_EQ(TextOf(m_variable), "2.5x");
}

// t_held is a second holder of the value from before the append. If the append wrote into a string
// the two share, t_held would read "abcd" as well.
TEST_F(VariableTest, AppendingCopiesSoThatAnotherHolderKeepsItsText)
{
    ASSERT_TRUE(Put(m_variable, "abc", kZVVariableModeReplace));
    ZVAutoRelease<ZVValueRef> t_held;
    ASSERT_TRUE(m_variable->CopyValueRef(t_held.Out()));
    ASSERT_TRUE(Put(m_variable, "d", kZVVariableModeAppend));
    EXPECT_EQ(TextOf(m_variable), "abcd");
    EXPECT_EQ(Text(ZVStringRef(t_held.Get())), "abc");
}

TEST_F(VariableTest, ElementsAreReachedByPathsAndMissingOnesReadEmpty)
{
    ZVAutoRelease<ZVNameRef> t_key(MakeName("Key"));
    ZVAutoRelease<ZVNameRef> t_lower(MakeName("key"));
    EXPECT_EQ(ElementText(m_variable, t_key), "");
    ASSERT_TRUE(Put(m_variable, "plain", kZVVariableModeReplace));
    EXPECT_EQ(ElementText(m_variable, t_key), "");

    // Appending to an element of a non-array makes an array with that one element.
    ZVAutoRelease<ZVStringRef> t_text(MakeString("x"));
    ZVNameRef t_path[] = {t_key};
    ASSERT_TRUE(m_variable->SetAtPath(m_context, t_text, t_path, 1, kZVVariableModeAppend));
    ASSERT_TRUE(m_variable->IsArray());
    // The count of 1 shows that the old text "plain" is dropped, not carried over as an element.
    EXPECT_EQ(ZVArrayGetCount(m_variable->GetExecValue().arrayref_value), 1u);
    EXPECT_EQ(ElementText(m_variable, t_lower), "x");

    // Keys compare caselessly until the context asks for case.
    m_context.SetCaseSensitive(true);
    // With case respected, "key" no longer matches the stored "Key", so this append makes a second
    // element instead of extending the first to "xx".
    ZVNameRef t_lower_path[] = {t_lower};
    ASSERT_TRUE(m_variable->SetAtPath(m_context, t_text, t_lower_path, 1, kZVVariableModeAppend));
    EXPECT_EQ(ZVArrayGetCount(m_variable->GetExecValue().arrayref_value), 2u);

    // Nested paths make the arrays between.
    ZVNameRef t_deep[] = {t_key, ZVNAME("inner")};
    // The element "Key" holds the text "x" at this point. Storing one level below it replaces that
    // text with an array that holds "inner".
    ZVAutoRelease<ZVStringRef> t_deep_text(MakeString("deep"));
    ASSERT_TRUE(m_variable->SetAtPath(m_context, t_deep_text, t_deep, 2, kZVVariableModeReplace));
    ZVAutoRelease<ZVValueRef> t_value;
    // Reads with case respected, to match the way the paths were written since the context was
    // switched.
    ASSERT_TRUE(m_variable->CopyValueAtPath(t_deep, 2, true, t_value.Out()));
    EXPECT_EQ(Text(ZVStringRef(t_value.Get())), "deep");
}

TEST_F(VariableTest, RemovingChangesOnlyArraysOrTheWholeVariable)
{
    ASSERT_TRUE(Put(m_variable, "text", kZVVariableModeReplace));
    ZVNameRef t_path[] = {ZVNAME("k")};
    // Removing an element from something that is not an array succeeds and changes nothing, so a
    // caller cannot tell from the result whether anything was there.
    EXPECT_TRUE(m_variable->Remove(m_context, t_path, 1));
    EXPECT_EQ(TextOf(m_variable), "text");

    ZVAutoRelease<ZVStringRef> t_one(MakeString("1"));
    ASSERT_TRUE(m_variable->SetAtPath(m_context, t_one, t_path, 1, kZVVariableModeReplace));
    ZVNameRef t_other[] = {ZVNAME("j")};
    ASSERT_TRUE(m_variable->SetAtPath(m_context, t_one, t_other, 1, kZVVariableModeReplace));
    EXPECT_TRUE(m_variable->Remove(m_context, t_path, 1));
    EXPECT_EQ(ZVArrayGetCount(m_variable->GetExecValue().arrayref_value), 1u);

    // A null path of length 0 stands for the variable itself. It ends up unset, which is more than
    // having its last element removed.
    EXPECT_TRUE(m_variable->Remove(m_context, nullptr, 0));
    EXPECT_TRUE(m_variable->IsUnset());
}

// Appending bytes 1 and 2 to "ab" gives the four bytes a, b, 1, 2, stored as data. After a text
// with the character 0x4E2D, which a byte cannot hold, the result has to stay a string, and each
// appended byte becomes one character: 1 at index 2, 2 at index 3.
TEST_F(VariableTest, DataStaysBytesOnlyWhereTheTextIsNative)
{
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("\x01\x02"), 2, t_data.Out()));

    ASSERT_TRUE(Put(m_variable, "ab", kZVVariableModeReplace));
    ASSERT_TRUE(m_variable->Set(m_context, t_data, kZVVariableModeAppend));
    ASSERT_EQ(m_variable->GetExecValue().type, kZVExecValueTypeDataRef);
    // Taken straight out of the variable and not released here, so it is to be used only until the
    // variable changes.
    ZVDataRef t_result = m_variable->GetExecValue().dataref_value;
    ASSERT_EQ(ZVDataGetLength(t_result), 4u);
    EXPECT_EQ(ZVDataGetByteAtIndex(t_result, 0), 'a');
    EXPECT_EQ(ZVDataGetByteAtIndex(t_result, 3), 2);

    const unichar_t t_wide[] = {u'a', 0x4E2D};
    ZVAutoRelease<ZVStringRef> t_unicode;
    ASSERT_TRUE(ZVStringCreateWithChars(t_wide, 2, t_unicode.Out()));
    ASSERT_TRUE(m_variable->Set(m_context, t_unicode, kZVVariableModeReplace));
    ASSERT_TRUE(m_variable->Set(m_context, t_data, kZVVariableModeAppend));
    ASSERT_EQ(m_variable->GetExecValue().type, kZVExecValueTypeStringRef);
    ZVStringRef t_text = m_variable->GetExecValue().stringref_value;
    ASSERT_EQ(ZVStringGetLength(t_text), 4u);
    EXPECT_EQ(ZVStringGetCharAtIndex(t_text, 1), 0x4E2D);
    EXPECT_EQ(ZVStringGetCharAtIndex(t_text, 2), 1);
}

// Asking for a reference boxes the 42 and stores the box in the variable, so the type changes from
// int to value reference. The second request must return the same pointer, which shows that the
// boxing is done once.
TEST_F(VariableTest, PlainValuesStayPlainUntilAReferenceIsAskedFor)
{
    ZVExecValue t_value = ZVExecValueMakeInt(42);
    ASSERT_TRUE(m_variable->SetExecValue(m_context, t_value, kZVVariableModeReplace));
    EXPECT_EQ(m_variable->GetExecValue().type, kZVExecValueTypeInt);
    ZVValueRef t_boxed = m_variable->GetValueRef();
    EXPECT_EQ(m_variable->GetExecValue().type, kZVExecValueTypeValueRef);
    EXPECT_EQ(TextOf(m_variable), "42");
    EXPECT_EQ(t_boxed, m_variable->GetValueRef());

    // An element store boxes the value on the way in.
    ZVNameRef t_path[] = {ZVNAME("n")};
    ZVExecValue t_real = ZVExecValueMakeDouble(0.5);
    ASSERT_TRUE(m_variable->SetExecValueAtPath(m_context, t_real, t_path, 1, kZVVariableModeReplace));
    EXPECT_EQ(ElementText(m_variable, t_path[0]), "0.5");
}

// The two numbers are a start and an end, with the end left out, not a start and a length. In
// "hello world" the range 6 to 11 is "world"; deleting 0 to 6 then takes "hello " with its space.
TEST_F(VariableTest, ARangeOfTheTextIsReplacedOrDeleted)
{
    ASSERT_TRUE(Put(m_variable, "hello world", kZVVariableModeReplace));
    ZVAutoRelease<ZVStringRef> t_there(MakeString("there"));
    ASSERT_TRUE(m_variable->ReplaceRange(m_context, t_there, 6, 11, nullptr, 0));
    EXPECT_EQ(TextOf(m_variable), "hello there");
    ASSERT_TRUE(m_variable->DeleteRange(m_context, 0, 6, nullptr, 0));
    EXPECT_EQ(TextOf(m_variable), "there");
}

TEST_F(VariableTest, ARangeOfDataStaysData)
{
    ZVAutoRelease<ZVDataRef> t_bytes, t_patch;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("abcdef"), 6, t_bytes.Out()));
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("XY"), 2, t_patch.Out()));
    ASSERT_TRUE(m_variable->SetValue(t_bytes));
    // Replaces "bc", so "abcdef" becomes "aXYdef". Deleting 0 to 1 afterwards leaves "XYdef", five
    // bytes with X at index 0 and d at index 2.
    ASSERT_TRUE(m_variable->ReplaceRange(m_context, t_patch, 1, 3, nullptr, 0));
    ASSERT_EQ(m_variable->GetExecValue().type, kZVExecValueTypeDataRef);
    ASSERT_TRUE(m_variable->DeleteRange(m_context, 0, 1, nullptr, 0));
    ZVDataRef t_result = m_variable->GetExecValue().dataref_value;
    ASSERT_EQ(ZVDataGetLength(t_result), 5u);
    EXPECT_EQ(ZVDataGetByteAtIndex(t_result, 0), 'X');
    EXPECT_EQ(ZVDataGetByteAtIndex(t_result, 2), 'd');
    // The value the variable was given is not changed in place.
    EXPECT_EQ(ZVDataGetLength(t_bytes), 6u);
}

// No value is ever put into this variable: the flag alone makes it read as its name, with the case
// kept. It is neither a global nor the fixture's variable, so the test deletes it.
TEST_F(VariableTest, AVariableForALiteralReadsAsItsName)
{
    ZVVariable *t_literal;
    ASSERT_TRUE(ZVVariableCreate(ZVNAME("Bare"), t_literal));
    t_literal->SetIsLiteralName(true);
    EXPECT_EQ(TextOf(t_literal), "Bare");
    EXPECT_TRUE(t_literal->IsLiteralName());
    delete t_literal;
}

// The lookup creates a global that is missing, while the two find calls only search and answer
// null. Names differing in case lead to the same object, compared here by address. The test does
// not delete it, since globals are cleaned up in TearDown.
TEST_F(VariableTest, GlobalsAreFoundCaselesslyAndCreatedOnce)
{
    ZVVariable *t_first;
    ZVAutoRelease<ZVNameRef> t_name(MakeName("ZvCounter"));
    ASSERT_TRUE(ZVVariableLookupGlobal(t_name, t_first));
    EXPECT_TRUE(t_first->IsGlobal());
    ZVVariable *t_again;
    ASSERT_TRUE(ZVVariableLookupGlobal(ZVNAME("zvcounter"), t_again));
    EXPECT_EQ(t_first, t_again);
    EXPECT_EQ(ZVVariableFindGlobal(ZVNAME("ZVCOUNTER")), t_first);
    EXPECT_EQ(ZVVariableFindGlobalByCString("zvCOUNTER"), t_first);
    EXPECT_EQ(ZVVariableFindGlobalByCString("nothing like it"), nullptr);
    EXPECT_EQ(ZVVariableGetFirstGlobal(), t_first);
}

TEST_F(VariableTest, DollarGlobalsMirrorTheEnvironment)
{
    ASSERT_EQ(setenv("ZVTEST_HOME", "/home/zv", 1), 0);
    ZVVariable *t_home;
    ASSERT_TRUE(ZVVariableLookupGlobal(ZVNAME("$ZVTEST_HOME"), t_home));
    EXPECT_TRUE(t_home->IsEnvironment());
    EXPECT_EQ(TextOf(t_home), "/home/zv");

    ASSERT_TRUE(Put(t_home, "/elsewhere", kZVVariableModeReplace));
    ASSERT_NE(getenv("ZVTEST_HOME"), nullptr);
    EXPECT_STREQ(getenv("ZVTEST_HOME"), "/elsewhere");
    // The environment must receive the whole joined value, not just the part added. getenv is
    // called afresh after each change because a pointer from an earlier call may no longer be
    // valid.
    ASSERT_TRUE(Put(t_home, "/more", kZVVariableModeAppend));
    EXPECT_STREQ(getenv("ZVTEST_HOME"), "/elsewhere/more");

    // Removing the whole variable deletes the environment entry too: getenv gives null, not an
    // empty string.
    ASSERT_TRUE(t_home->Remove(m_context, nullptr, 0));
    EXPECT_EQ(getenv("ZVTEST_HOME"), nullptr);

    // A global without an environment variable starts unset.
    ZVVariable *t_absent;
    ASSERT_TRUE(ZVVariableLookupGlobal(ZVNAME("$ZVTEST_NOT_SET"), t_absent));
    EXPECT_TRUE(t_absent->IsUnset());
}

TEST_F(VariableTest, TheCommandLineGlobalsNeverReachTheEnvironment)
{
    // Entries inherited from the process that started the tests would make the null checks below
    // fail without the variable having written anything.
    unsetenv("1");
    unsetenv("#");
    const char *const t_names[] = {"$1", "$#", "$0"};
    for (const char *t_name : t_names)
    {
        SCOPED_TRACE(t_name);
        ZVVariable *t_global;
        ASSERT_TRUE(ZVVariableLookupGlobal(ZVNAME(t_name), t_global));
        ASSERT_TRUE(Put(t_global, "argument", kZVVariableModeReplace));
        // Skips the dollar sign, so "$1" is checked against an environment entry named "1". The
        // value must still be readable from the global itself.
        EXPECT_EQ(getenv(t_name + 1), nullptr);
        EXPECT_EQ(TextOf(t_global), "argument");
    }
}

TEST_F(VariableTest, AssigningMsgWritesOneLineWhenNothingHandlesIt)
{
    ZVVariable *t_msg = ZVVariableGetMessage();
    ASSERT_NE(t_msg, nullptr);
    EXPECT_TRUE(t_msg->IsMessage());

    // Without a user interface ("-ui") the line is standard output.
    ZVEngineSetNoUserInterface(true);
    ::testing::internal::CaptureStdout();
    // The results are kept in a bool and asserted later, because a fatal check here would leave
    // the test with output still captured and the interface switch still on. "hello" gets a line
    // end added, while "line\n" already has one and gets no second.
    bool t_put = Put(t_msg, "hello", kZVVariableModeReplace) && Put(t_msg, "line\n", kZVVariableModeReplace);
    std::string t_output = ::testing::internal::GetCapturedStdout();
    ZVEngineSetNoUserInterface(false);
    ASSERT_TRUE(t_put);
    EXPECT_EQ(t_output, "hello\nline\n");

    // With one it goes to the host's debug channel, standard error here.
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Put(t_msg, "again", kZVVariableModeReplace));
    std::string t_error = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(t_error, "again\n");
}
} // namespace

// A large array is left to the exit only when asked, only once quitting, and only from the size on; every
// other value is released with its variable.
TEST(VariableAtQuitTest, OnlyALargeArrayOfAQuittingReleaseProgramOutlivesItsVariable)
{
    // The keys are the decimal texts "0", "1" and so on, all different, so the array has exactly
    // p_count elements. ZVArrayCopyAndRelease gives up the mutable array, which leaves the caller
    // one reference to release.
    auto t_make_array = [](uint32_t p_count) {
        ZVArrayRef t_array = nullptr;
        EXPECT_TRUE(ZVArrayCreateMutable(t_array));
        for (uint32_t i = 0; i < p_count; i++)
        {
            ZVAutoRelease<ZVNameRef> t_key(MakeName(std::to_string(i).c_str()));
            EXPECT_TRUE(ZVArrayStoreValue(t_array, false, t_key, kZVTrue));
        }
        ZVArrayRef t_immutable = nullptr;
        EXPECT_TRUE(ZVArrayCopyAndRelease(t_array, t_immutable));
        return t_immutable;
    };
    // The two sizes sit on either side of the limit: an array of exactly kZVArrayKeptAtQuit
    // elements is kept, one with a single element less is not.
    ZVArrayRef t_large = t_make_array(kZVArrayKeptAtQuit);
    ZVArrayRef t_small = t_make_array(kZVArrayKeptAtQuit - 1);
    struct Case
    {
        // The first row meets all three conditions, the next three drop one each, and the last
        // drops both switches.
        bool keep, quit, large, kept;
    } const t_cases[] = {
        {true, true, true, true},   {true, true, false, false},  {true, false, true, false},
        {false, true, true, false}, {false, false, true, false},
    };
    for (const Case &t_case : t_cases)
    {
        ZVArrayRef t_array = t_case.large ? t_large : t_small;
        ZVVariable *t_variable = nullptr;
        ASSERT_TRUE(ZVVariableCreate(ZVNAME("v"), t_variable));
        ASSERT_TRUE(t_variable->SetValue(t_array));
        ASSERT_TRUE(t_variable->IsArray());
        // Taken while the variable holds the array, so it includes that hold: 2 here, with the
        // test's own. A normal delete brings it to 1; a kept array stays at 2.
        uint32_t t_held = ZVValueGetRetainCount(t_array);
        ZVVariableKeepLargeArraysAtQuit(t_case.keep);
        // The switches are on only around the delete and are reset before anything is checked, so
        // a failure cannot leave later tests running as if the program were quitting.
        ZVEngineSetQuit(t_case.quit);
        delete t_variable;
        ZVEngineSetQuit(false);
        ZVVariableKeepLargeArraysAtQuit(false);
        EXPECT_EQ(ZVValueGetRetainCount(t_array), t_case.kept ? t_held : t_held - 1)
            << "keep " << t_case.keep << ", quit " << t_case.quit << ", large " << t_case.large;
        // What the variable left is let go here, so that the leak check still sees every value.
        if (t_case.kept)
            ZVValueRelease(t_array);
    }
    // Back to the reference from t_make_array alone, which shows that the rows above balanced out.
    EXPECT_EQ(ZVValueGetRetainCount(t_large), 1u);
    ZVValueRelease(t_large);
    ZVValueRelease(t_small);
    ZVExecFinalizeGlobals();
}
