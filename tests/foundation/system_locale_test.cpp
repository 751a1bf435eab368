// The C library's locale: the user's is taken where it is first needed, once the host follows it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/system_locale.h"

namespace
{
std::string Current(int p_category)
{
    const char *t_name = setlocale(p_category, nullptr);
    return t_name != nullptr ? t_name : "";
}

std::string SysBytes(const char *p_utf8)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_utf8), uint32_t(strlen(p_utf8)),
                                        kZVStringEncodingUTF8, false, t_string));
    char *t_bytes = nullptr;
    uint32_t t_count = 0;
    EXPECT_TRUE(ZVStringConvertToSysString(t_string, t_bytes, t_count));
    std::string t_result(t_bytes != nullptr ? t_bytes : "", t_count);
    ZVMemoryDeallocate(t_bytes);
    ZVValueRelease(t_string);
    return t_result;
}
} // namespace

// One test: whether the locale is taken is the process's, once.
TEST(SystemLocaleTest, TheUsersLocaleIsTakenAtTheConsolesFirstTextOnceFollowed)
{
    ASSERT_EQ(Current(LC_CTYPE), "C");
    ASSERT_EQ(setenv("LC_ALL", "C.UTF-8", 1), 0);

    // Not followed: nothing is taken, and the console's text is the C library's own ("C": ASCII).
    ZVSLocaleMakeReady();
    EXPECT_FALSE(ZVSLocaleIsTaken());
    EXPECT_EQ(SysBytes("caf\xC3\xA9"), "caf?");
    EXPECT_EQ(Current(LC_CTYPE), "C");

    // Followed: still nothing until the first need, which takes classes and collation but not numbers.
    ZVSLocaleFollowUser();
    EXPECT_FALSE(ZVSLocaleIsTaken());
    EXPECT_EQ(Current(LC_CTYPE), "C");
    EXPECT_EQ(SysBytes("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_TRUE(ZVSLocaleIsTaken());
    EXPECT_EQ(Current(LC_CTYPE), "C.UTF-8");
    EXPECT_EQ(Current(LC_COLLATE), "C.UTF-8");
    EXPECT_EQ(Current(LC_NUMERIC), "C");

    // Taken once: a locale set after it stands.
    setlocale(LC_CTYPE, "C");
    ZVSLocaleMakeReady();
    EXPECT_EQ(Current(LC_CTYPE), "C");

    setlocale(LC_ALL, "C");
    unsetenv("LC_ALL");
}
