/*
 * Checks the security categories kept as a bit mask in g_engine.security, where a set bit forbids
 * its category. The mask and the g_exec_errors list are shared global state, so the fixture saves
 * the mask and empties the list before a test, then restores the one and empties the other
 * afterwards. The checks that raise errors run from one table, first with only the row's own bit
 * set and then with the remaining categories set instead. The plain queries and the reading of the
 * environment setting have tests of their own.
 */
#include <gtest/gtest.h>

#include "engine/script/secure_mode.h"
#include "engine/objects/engine_globals.h"
#include "engine/script/error_list.h"
#include "foundation/string.h"

namespace
{

class SecureModeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_saved = g_engine.security;
        g_exec_errors.Clear();
    }
    void TearDown() override
    {
        g_engine.security = m_saved;
        g_exec_errors.Clear();
    }
    std::string ErrorText()
    {
        ZVStringRef t_text;
        EXPECT_TRUE(g_exec_errors.CopyAsString(t_text));
        std::string t_result = ZVStringGetCString(t_text);
        ZVValueRelease(t_text);
        return t_result;
    }
    uint32_t m_saved = 0;
};

// The last two numbers of error_line are the 3 and 7 that the tests pass to check, so "679,3,7"
// also proves that the position reaches the error.
struct RaisingCase
{
    const char *category;
    uint32_t bit;
    bool (*check)(uint32_t, uint32_t);
    const char *error_line;
};

const RaisingCase kRaisingCases[] = {
    {"disk", 1, ZVSecureModeCheckDisk, "679,3,7"},
    {"network", 2, ZVSecureModeCheckNetwork, "680,3,7"},
    {"process", 4, ZVSecureModeCheckProcess, "681,3,7"},
    {"printing", 32, ZVSecureModeCheckPrinting, "684,3,7"},
    {"privacy", 64, ZVSecureModeCheckPrivacy, "685,3,7"},
    {"applescript", 128, ZVSecureModeCheckAppleScript, "696,3,7"},
    {"doalternate", 256, ZVSecureModeCheckAlternateLanguage, "697,3,7"},
};

TEST_F(SecureModeTest, ForbiddenCategoryRaisesItsErrorAtTheStatement)
{
    for (const RaisingCase &t_case : kRaisingCases)
    {
        SCOPED_TRACE(t_case.category);
        g_exec_errors.Clear();
        g_engine.security = t_case.bit;
        EXPECT_FALSE(t_case.check(3, 7));
        // Only the beginning is compared; whatever text follows the third number is free to
        // change.
        EXPECT_EQ(ErrorText().substr(0, strlen(t_case.error_line)), t_case.error_line);
    }
}

TEST_F(SecureModeTest, OtherCategoriesStayAllowedWithoutErrors)
{
    for (const RaisingCase &t_case : kRaisingCases)
    {
        SCOPED_TRACE(t_case.category);
        g_exec_errors.Clear();
        g_engine.security = kZVSecurityCategoriesAll & ~t_case.bit;
        EXPECT_TRUE(t_case.check(3, 7));
        EXPECT_EQ(g_exec_errors.GetCount(), 0);
    }
}

TEST_F(SecureModeTest, QueriesAnswerPerCategoryWithoutSideEffects)
{
    g_engine.security = kZVSecurityCategoryDisk;
    EXPECT_FALSE(ZVSecureModeCanAccessDisk());
    EXPECT_TRUE(ZVSecureModeCanAccessNetwork());
    EXPECT_TRUE(ZVSecureModeCanPrint());
    EXPECT_TRUE(ZVSecureModeCanLoadExternal());

    g_engine.security = kZVSecurityCategoryExternal | kZVSecurityCategoryExtension;
    EXPECT_FALSE(ZVSecureModeCanLoadExternal());
    EXPECT_FALSE(ZVSecureModeCanLoadExtension());
    EXPECT_TRUE(ZVSecureModeCanAccessDisk());
    EXPECT_EQ(g_exec_errors.GetCount(), 0);
}

TEST_F(SecureModeTest, EnvironmentSettingIsOnUnlessItStartsWithZero)
{
    // A null pointer, which getenv gives for an unset variable, means off. After that the first
    // character decides, so "0yes" is off just like "0".
    EXPECT_FALSE(ZVSecureModeFromEnvironment(nullptr));
    EXPECT_FALSE(ZVSecureModeFromEnvironment("0"));
    EXPECT_FALSE(ZVSecureModeFromEnvironment("0yes"));
    EXPECT_TRUE(ZVSecureModeFromEnvironment(""));
    EXPECT_TRUE(ZVSecureModeFromEnvironment("1"));
}

} // namespace
