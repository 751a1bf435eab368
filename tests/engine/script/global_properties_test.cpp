/*
 * Reads and writes the global properties the way a script does, going through the row lookup, the
 * fetch or store call and the text conversion instead of calling getters and setters directly.
 * Some settings live in the execution context and last as long as it does; others live in g_engine
 * and would outlast a test. The fixture therefore puts the engine defaults back before and after
 * each test, while m_context is new for each one. The later tests cover the rules that go beyond
 * storing a value: permissions that only shrink, a recursion limit clamped to the stack, and the
 * list of stacks in use.
 */
#include "engine/script/global_properties.h"
#include "engine/exec/global_property_table.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/recursion.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "engine/exec/exec_messaging.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_security.h"
#include "tests/engine/objects/test_object.h"

namespace
{

// A null string reads as empty text, because building a std::string from a null pointer is
// undefined.
std::string Text(ZVStringRef p_string)
{
    const char *t_chars = p_string != nullptr ? ZVStringGetCString(p_string) : nullptr;
    return t_chars != nullptr ? t_chars : "";
}

std::string ErrorText()
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!g_exec_errors.CopyAsString(t_text.Out()))
        return "<none>";
    return Text(t_text);
}

class GlobalPropertiesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ZVEngineSetGlobalDefaults();
        // 8 MiB is 8388608 bytes, the figure that the stack limit reads and the recursion ceiling
        // in the tests below are worked out from.
        ZVEngineSetRequestedStackSize(8u * 1024u * 1024u);
        g_exec_errors.Clear();
    }
    void TearDown() override
    {
        g_exec_errors.Clear();
        // Forbidden categories and a changed stack limit sit in engine-wide state, so without this
        // they would carry over into whatever test runs next.
        ZVEngineSetGlobalDefaults();
        ZVExecFinalizeGlobals();
    }

    // The property's text as a script reads it; "<error>" when the read fails.
    std::string Get(ZVExecContext &x_context, uint32_t p_id, bool p_effective = false)
    {
        // The last argument asks for the plain form of the row, not its element form.
        const ZVPropertyInfo *t_row = ZVGlobalPropertyFind(p_id, p_effective, false);
        if (t_row == nullptr || t_row->getter == nullptr)
            return "<no getter>";
        ZVGlobalPropertyTarget t_target = {&x_context, nullptr};
        ZVExecValue t_value;
        if (!ZVExecFetchProperty(x_context, t_row, &t_target, t_value))
        {
            // The context is shared by the calls of a test, so the error status must not stay
            // behind for the next one. The error lines are kept for the test to read.
            x_context.SetStatus(kZVExecStatusNormal);
            return "<error>";
        }
        ZVAutoRelease<ZVStringRef> t_text;
        // Getters give numbers, booleans or strings; converting here lets the tests compare them
        // all as text.
        EXPECT_TRUE(ZVExecValueConvertInPlace(x_context, t_value, kZVExecValueTypeStringRef));
        // t_text takes over the string's reference and releases it at the end of the scope, so
        // t_value is not released as well.
        t_text.Reset(t_value.stringref_value);
        return Text(t_text);
    }
    std::string Get(uint32_t p_id, bool p_effective = false) { return Get(m_context, p_id, p_effective); }

    // Sets the property from a text as a script does; false (status put back to normal) when the store fails.
    bool Set(ZVExecContext &x_context, uint32_t p_id, const char *p_text, bool p_effective = false)
    {
        // A missing row and a row without a setter give the same false as a failed store, but
        // leave the context's status and the error list as they were.
        const ZVPropertyInfo *t_row = ZVGlobalPropertyFind(p_id, p_effective, false);
        if (t_row == nullptr || t_row->setter == nullptr)
            return false;
        ZVStringRef t_string;
        EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
        ZVExecValue t_value = ZVExecValueMakeString(t_string);
        // The value holds a reference of its own, so the local one can go at once. The value's is
        // released after the store, whether that succeeded or not.
        ZVValueRelease(t_string);
        ZVGlobalPropertyTarget t_target = {&x_context, nullptr};
        bool t_ok = ZVExecStoreProperty(x_context, t_row, &t_target, t_value);
        ZVExecValueRelease(t_value);
        if (!t_ok)
            x_context.SetStatus(kZVExecStatusNormal);
        return t_ok;
    }
    bool Set(uint32_t p_id, const char *p_text, bool p_effective = false)
    {
        return Set(m_context, p_id, p_text, p_effective);
    }

    ZVExecContext m_context{nullptr, nullptr, nullptr};
};

TEST_F(GlobalPropertiesTest, TableIsSortedAndEveryRowServesTheObjectForm)
{
    EXPECT_TRUE(ZVPropertyTableIsSorted(&kZVGlobalPropertyTable));
    // With the extra table empty, the loop below covers all the rows there are.
    EXPECT_EQ(kZVExtraGlobalPropertyTable.count, 0u);
    for (uint32_t i = 0; i < kZVGlobalPropertyTable.count; i++)
    {
        const ZVPropertyInfo &t_row = kZVGlobalPropertyTable.rows[i];
        EXPECT_EQ(t_row.chunk_kind, 0u) << t_row.id;
        // Setters are not checked here, since read-only rows leave theirs null.
        EXPECT_NE(t_row.getter, nullptr) << t_row.id;
    }
}

// One setting's round trip: the text it reads at first, the text written to it, and the text it
// reads afterwards.
struct ReadSetCase
{
    uint32_t id;
    const char *initial;
    const char *set;
    const char *after;
};

TEST_F(GlobalPropertiesTest, ContextAndEngineSettingsReadTheirDefaultsAndTakeNewValues)
{
    // The rows run in this order on one context, so earlier changes are still in force for later
    // ones. The number format is already 0.00 when the century cutoff is read, yet it must give 35
    // and not 35.00: whole-number settings do not go through the number format.
    const ReadSetCase kCases[] = {
        {kZVGlobalPropertyItemDelimiter, ",", "|", "|"},
        {kZVGlobalPropertyColumnDelimiter, "\t", ";", ";"},
        {kZVGlobalPropertyLineDelimiter, "\n", "\r", "\r"},
        {kZVGlobalPropertyRowDelimiter, "\n", "::", "::"},
        {kZVGlobalPropertyNumberFormat, "0.######", "0.00", "0.00"},
        {kZVGlobalPropertyCaseSensitive, "false", "true", "true"},
        {kZVGlobalPropertyFormSensitive, "false", "true", "true"},
        {kZVGlobalPropertyCenturyCutoff, "35", "50", "50"},
        {kZVGlobalPropertyConvertOctals, "false", "true", "true"},
        {kZVGlobalPropertyWholeMatches, "false", "true", "true"},
        {kZVGlobalPropertyUseSystemDate, "false", "true", "true"},
        {kZVGlobalPropertyUseUnicode, "false", "true", "true"},
        {kZVGlobalPropertyAllowInterrupts, "true", "false", "false"},
        {kZVGlobalPropertyExplicitVariables, "false", "true", "true"},
        {kZVGlobalPropertyPreserveVariables, "false", "true", "true"},
        {kZVGlobalPropertyStackLimit, "8388608", "4194304", "4194304"},
        {kZVGlobalPropertyRecursionLimit, "400000", "300000", "300000"},
    };
    for (const ReadSetCase &t_case : kCases)
    {
        EXPECT_EQ(Get(t_case.id), t_case.initial) << t_case.id;
        EXPECT_TRUE(Set(t_case.id, t_case.set)) << t_case.id;
        EXPECT_EQ(Get(t_case.id), t_case.after) << t_case.id;
    }
    // No read or store above may leave an error line, even if it reported success.
    EXPECT_EQ(ErrorText(), "");
}

TEST_F(GlobalPropertiesTest, SettingsReachTheContextFieldsThatConversionsUse)
{
    ASSERT_TRUE(Set(kZVGlobalPropertyNumberFormat, "00.0##"));
    // The width is the length of the whole pattern with its point: "00.0##" has 6 characters.
    // Three of them follow the point, and one of those is a 0, which forces a digit.
    EXPECT_EQ(m_context.GetNumberFormatWidth(), 6);
    EXPECT_EQ(m_context.GetNumberFormatTrailing(), 3);
    EXPECT_EQ(m_context.GetNumberFormatForced(), 1);
    ZVAutoRelease<ZVStringRef> t_real;
    ASSERT_TRUE(m_context.FormatReal(2.5, t_real.Out()));
    // 2.5 gets a leading zero from "00" and keeps its one forced decimal; the two "#" places have
    // nothing to show and are dropped.
    EXPECT_EQ(Text(t_real), "02.5");

    // Case sensitivity: a lower-case letter and its capital stop being equal in the same handler.
    ZVAutoRelease<ZVStringRef> t_lower, t_upper;
    ASSERT_TRUE(ZVStringCreateWithCString("a", t_lower.Out()));
    ASSERT_TRUE(ZVStringCreateWithCString("A", t_upper.Out()));
    EXPECT_TRUE(ZVStringIsEqualTo(t_lower, t_upper, m_context.GetStringComparisonOptions()));
    ASSERT_TRUE(Set(kZVGlobalPropertyCaseSensitive, "true"));
    EXPECT_FALSE(ZVStringIsEqualTo(t_lower, t_upper, m_context.GetStringComparisonOptions()));
    // The two settings together choose the comparison: case alone gives normalised, both give
    // exact, and form alone gives caseless. Turning case off again below must therefore keep what
    // form sensitivity asked for.
    EXPECT_EQ(m_context.GetStringComparisonOptions(), kZVStringOptionNormalised);
    ASSERT_TRUE(Set(kZVGlobalPropertyFormSensitive, "true"));
    EXPECT_EQ(m_context.GetStringComparisonOptions(), kZVStringOptionExact);
    ASSERT_TRUE(Set(kZVGlobalPropertyCaseSensitive, "false"));
    EXPECT_EQ(m_context.GetStringComparisonOptions(), kZVStringOptionCaseless);

    ASSERT_TRUE(Set(kZVGlobalPropertyUseUnicode, "true"));
    ASSERT_TRUE(Set(kZVGlobalPropertyConvertOctals, "true"));
    // The match is exact, so the number format and the case and form settings changed above do not
    // show up in these flags.
    EXPECT_EQ(m_context.GetFlags(), kZVExecFlagUseUnicode | kZVExecFlagConvertOctals);
}

TEST_F(GlobalPropertiesTest, AChangeLastsOnlyInTheContextThatMadeIt)
{
    ASSERT_TRUE(Set(kZVGlobalPropertyItemDelimiter, "|"));
    ASSERT_TRUE(Set(kZVGlobalPropertyNumberFormat, "0"));
    // A handler called from this one starts with its own, fresh context.
    ZVExecContext t_called(nullptr, nullptr, nullptr);
    EXPECT_EQ(Get(t_called, kZVGlobalPropertyItemDelimiter), ",");
    EXPECT_EQ(Get(t_called, kZVGlobalPropertyNumberFormat), "0.######");
    // Reading through the second context must not have disturbed the first one's delimiter.
    EXPECT_EQ(Get(kZVGlobalPropertyItemDelimiter), "|");
}

TEST_F(GlobalPropertiesTest, DelimiterSetterKeepsItsOwnReference)
{
    ZVStringRef t_delimiter;
    ASSERT_TRUE(ZVStringCreateWithCString(";", t_delimiter));
    ZVExecValue t_value = ZVExecValueMakeString(t_delimiter);
    ZVGlobalPropertyTarget t_target = {&m_context, nullptr};
    ASSERT_TRUE(ZVExecStoreProperty(m_context, ZVGlobalPropertyFind(kZVGlobalPropertyItemDelimiter, false, false),
                                    &t_target, t_value));
    // Set is not used in this test because the order of the releases matters: both the value's and
    // the local reference must be gone before the delimiter is read back.
    ZVExecValueRelease(t_value);
    ZVValueRelease(t_delimiter);
    // The caller's references are gone; the context's own keeps the text alive.
    EXPECT_EQ(Text(m_context.GetItemDelimiter()), ";");
    // Setting the very string it holds changes nothing (and must not free it on the way).
    t_value = ZVExecValueMakeString(m_context.GetItemDelimiter());
    ASSERT_TRUE(ZVExecStoreProperty(m_context, ZVGlobalPropertyFind(kZVGlobalPropertyItemDelimiter, false, false),
                                    &t_target, t_value));
    ZVExecValueRelease(t_value);
    EXPECT_EQ(Text(m_context.GetItemDelimiter()), ";");
}

TEST_F(GlobalPropertiesTest, BadValuesFailBeforeTheSetterIsReached)
{
    // "maybe" is no boolean, so the conversion fails and the old value stays.
    EXPECT_FALSE(Set(kZVGlobalPropertyCaseSensitive, "maybe"));
    EXPECT_EQ(Get(kZVGlobalPropertyCaseSensitive), "false");
    // centuryCutoff is a 16-bit number: a larger one is error 453 and leaves the cutoff as it was.
    EXPECT_FALSE(Set(kZVGlobalPropertyCenturyCutoff, "70000"));
    // The list has not been cleared since "maybe" failed, so this exact text also shows that the
    // failed boolean left no line of its own. 70000 is past 65535; cut to 16 bits it would have
    // become 4464.
    EXPECT_EQ(ErrorText(), "453,0,0");
    EXPECT_EQ(Get(kZVGlobalPropertyCenturyCutoff), "35");
    g_exec_errors.Clear();
    EXPECT_FALSE(Set(kZVGlobalPropertyRecursionLimit, "lots"));
    EXPECT_EQ(Get(kZVGlobalPropertyRecursionLimit), "400000");
}

TEST_F(GlobalPropertiesTest, ReadOnlyRowsHaveNoSetter)
{
    for (uint32_t t_id : {kZVGlobalPropertyScriptExecutionErrors, kZVGlobalPropertyScriptParsingErrors,
                          kZVGlobalPropertyAddress, kZVGlobalPropertyStacksInUse, kZVGlobalPropertySecurityCategories})
    {
        const ZVPropertyInfo *t_row = ZVGlobalPropertyFind(t_id, false, false);
        ASSERT_NE(t_row, nullptr) << t_id;
        // The row exists and can be read; the null setter is what makes it read-only.
        EXPECT_EQ(t_row->setter, nullptr) << t_id;
    }
    // The effective stack limit is a row of its own without a setter, although the plain stack
    // limit can be set.
    const ZVPropertyInfo *t_effective = ZVGlobalPropertyFind(kZVGlobalPropertyStackLimit, true, false);
    ASSERT_NE(t_effective, nullptr);
    EXPECT_EQ(t_effective->setter, nullptr);
    EXPECT_EQ(Get(kZVGlobalPropertyScriptExecutionErrors), "");
    EXPECT_EQ(Get(kZVGlobalPropertyScriptParsingErrors), "");
    // No element form exists for these rows.
    EXPECT_EQ(ZVGlobalPropertyFind(kZVGlobalPropertyItemDelimiter, false, true), nullptr);
    // An id that is in no row gives null, not a neighbouring row.
    EXPECT_EQ(ZVGlobalPropertyFind(12345, false, false), nullptr);
}

TEST_F(GlobalPropertiesTest, EffectiveStackLimitReadsTheSizeInUse)
{
    ASSERT_TRUE(Set(kZVGlobalPropertyStackLimit, "2097152"));
    EXPECT_EQ(Get(kZVGlobalPropertyStackLimit, false), "2097152");
    // Lowering the requested size to 2 MiB leaves the size in use at 8 MiB, so the two forms now
    // differ.
    EXPECT_EQ(Get(kZVGlobalPropertyStackLimit, true), "8388608");
}

TEST_F(GlobalPropertiesTest, SecureModeCannotBeSwitchedOff)
{
    EXPECT_EQ(Get(kZVGlobalPropertySecureMode), "false");
    // Even storing "false" turns secure mode on: the store succeeds, whatever the value, and
    // forbids all categories.
    ASSERT_TRUE(Set(kZVGlobalPropertySecureMode, "false"));
    EXPECT_TRUE(g_engine.secure_mode);
    // The field holds the forbidden categories, so all bits set means that nothing is permitted
    // and the permissions below read empty.
    EXPECT_EQ(g_engine.security, kZVSecurityCategoriesAll);
    EXPECT_EQ(Get(kZVGlobalPropertySecureMode), "true");
    EXPECT_EQ(Get(kZVGlobalPropertySecurityPermissions), "");
    EXPECT_FALSE(m_context.CheckDiskAccess());
}

TEST_F(GlobalPropertiesTest, SecurityPermissionsOnlyEverShrink)
{
    const char *kAll = "disk,network,process,registryRead,registryWrite,printing,privacy,applescript,doalternate,"
                       "external,extension";
    EXPECT_EQ(Get(kZVGlobalPropertySecurityCategories), kAll);
    EXPECT_EQ(Get(kZVGlobalPropertySecurityPermissions), kAll);
    ASSERT_TRUE(Set(kZVGlobalPropertySecurityPermissions, "disk,network,printing"));
    EXPECT_EQ(Get(kZVGlobalPropertySecurityPermissions), "disk,network,printing");
    // The property lists what is permitted while the engine stores what is forbidden, so naming
    // three categories sets the bits of all the others.
    EXPECT_EQ(g_engine.security, kZVSecurityCategoriesAll & ~(kZVSecurityCategoryDisk | kZVSecurityCategoryNetwork |
                                                              kZVSecurityCategoryPrinting));
    // Naming a forbidden category again does not permit it.
    ASSERT_TRUE(Set(kZVGlobalPropertySecurityPermissions, "disk,network,printing,process"));
    // The new list is intersected with what is still permitted: process was forbidden by the store
    // before, so it stays out.
    EXPECT_EQ(Get(kZVGlobalPropertySecurityPermissions), "disk,network,printing");
    ASSERT_TRUE(Set(kZVGlobalPropertySecurityPermissions, "network"));
    EXPECT_EQ(Get(kZVGlobalPropertySecurityPermissions), "network");
    EXPECT_FALSE(m_context.CheckDiskAccess());
    // The refused disk check can leave an error status in the context; it is put back to normal
    // before the next check.
    m_context.SetStatus(kZVExecStatusNormal);
    EXPECT_TRUE(m_context.CheckNetworkAccess());
    // The secure-mode property reads true only once every category is forbidden.
    EXPECT_EQ(Get(kZVGlobalPropertySecureMode), "false");
    // An empty list permits nothing, so the last category, network, is forbidden too.
    ASSERT_TRUE(Set(kZVGlobalPropertySecurityPermissions, ""));
    EXPECT_EQ(Get(kZVGlobalPropertySecureMode), "true");
    g_exec_errors.Clear();
}

// A frame large enough that the stack already in use dominates the recursion limit's floor. The ballast is
// touched again after the call, so an optimiser can neither drop the frame nor turn the call into a jump
// that leaves it first.
__attribute__((noinline)) uint32_t ClampFromDeepFrame(uint32_t p_requested)
{
    // volatile makes the compiler carry out these accesses. With 200000 bytes in this frame, three
    // times the stack in use is at least 600000.
    volatile char t_ballast[200000];
    t_ballast[0] = 1;
    t_ballast[sizeof(t_ballast) - 1] = t_ballast[0];
    uint32_t t_limit = ZVEngineClampRecursionLimit(p_requested);
    t_ballast[1] = t_ballast[sizeof(t_ballast) - 1];
    return t_limit;
}

TEST_F(GlobalPropertiesTest, RecursionLimitIsClampedToTheStack)
{
    // The stack in use is measured from this base, so it has to be recorded before a limit is set.
    ZVRecursionRecordStackBase();
    ASSERT_TRUE(Set(kZVGlobalPropertyRecursionLimit, "0"));
    // The fixed floor of 65536 wins here as long as less than about 21845 bytes are in use above
    // the base, since three times that stays below it.
    EXPECT_EQ(Get(kZVGlobalPropertyRecursionLimit), "65536");
    // 4000000000 still fits an unsigned 32-bit number, so it is the clamp that lowers it, to
    // 8388608 - 65536 = 8323072, and not a failed conversion.
    ASSERT_TRUE(Set(kZVGlobalPropertyRecursionLimit, "4000000000"));
    EXPECT_EQ(Get(kZVGlobalPropertyRecursionLimit), std::to_string(8u * 1024u * 1024u - 65536u));
    // Never below three times the stack already in use.
    EXPECT_GE(ClampFromDeepFrame(0), 600000u);
    // 7000000 lies between the raised floor and the ceiling of 8323072, so it comes back
    // unchanged.
    EXPECT_EQ(ClampFromDeepFrame(7000000), 7000000u);
}

TEST_F(GlobalPropertiesTest, StacksInUseListsShortNamesLastStartedFirst)
{
    EXPECT_EQ(Get(kZVGlobalPropertyStacksInUse), "");
    ZVStack *t_stacks[3] = {};
    const char *t_names[3] = {"Utilities", "Helpers", "Gone"};
    for (uint32_t i = 0; i < 3; i++)
    {
        ASSERT_TRUE(ZVStackSecurityCreateStack(t_stacks[i]));
        ASSERT_TRUE(t_stacks[i]->SetNameFromCString(t_names[i]));
        // Each start puts its stack at the front, so after the loop the order is Gone, Helpers,
        // Utilities.
        ZVEngineExecStartUsingStack(m_context, t_stacks[i]);
    }
    // Started again, a stack moves to the front.
    ZVEngineExecStartUsingStack(m_context, t_stacks[1]);
    // Helpers is moved and not added a second time, so the list still has three names.
    EXPECT_EQ(Get(kZVGlobalPropertyStacksInUse), "Helpers\nGone\nUtilities");
    // A deleted stack drops out of the list by itself.
    delete t_stacks[2];
    EXPECT_EQ(Get(kZVGlobalPropertyStacksInUse), "Helpers\nUtilities");
    // Both remaining stacks are taken out of use first and deleted at the end, which covers the
    // other way of leaving the list.
    ZVEngineExecStopUsingStack(m_context, t_stacks[0]);
    EXPECT_EQ(Get(kZVGlobalPropertyStacksInUse), "Helpers");
    ZVEngineExecStopUsingStack(m_context, t_stacks[1]);
    EXPECT_EQ(Get(kZVGlobalPropertyStacksInUse), "");
    delete t_stacks[0];
    delete t_stacks[1];
}

TEST_F(GlobalPropertiesTest, AddressIsTheHostNameAndTheEnginePath)
{
    char t_host[65] = {};
    // One byte less than the buffer is offered, so the last one stays zero and ends the text even
    // if the name is cut short.
    ASSERT_EQ(gethostname(t_host, sizeof(t_host) - 1), 0);
    ASSERT_TRUE(ZVStringCreateWithCString("/opt/engine/quorvane", g_engine.command_name));
    EXPECT_EQ(Get(kZVGlobalPropertyAddress), std::string(t_host) + ":/opt/engine/quorvane");
    ZVValueRelease(g_engine.command_name);
    // The pointer is cleared along with its reference, since the next read would otherwise use a
    // released string.
    g_engine.command_name = nullptr;
    // Without a known path the address is the host name and the colon.
    EXPECT_EQ(Get(kZVGlobalPropertyAddress), std::string(t_host) + ":");
    // A missing path is an ordinary case, not an error.
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusNormal);
}

TEST_F(GlobalPropertiesTest, NumberFormatPatternsReadBackUnchanged)
{
    for (const char *t_pattern : {"0.######", "0.00", "00", "#.0##"})
    {
        ASSERT_TRUE(Set(kZVGlobalPropertyNumberFormat, t_pattern)) << t_pattern;
        // A "#" before the point reads back as "0", so "#.0##" gives "0.0##"; the other patterns
        // come back as written.
        std::string t_expected = std::string(t_pattern) == "#.0##" ? "0.0##" : t_pattern;
        EXPECT_EQ(Get(kZVGlobalPropertyNumberFormat), t_expected) << t_pattern;
    }
}

} // namespace
