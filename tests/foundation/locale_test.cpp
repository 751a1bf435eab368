// Locales: names, Windows locale identifiers, and the break iterators each locale shares.
#include <gtest/gtest.h>

#include <string>

#include "foundation/locale.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{
typedef std::u16string U16;

// Releases a locale at scope end.
struct LocaleHolder
{
    ZVLocaleRef locale = nullptr;
    ~LocaleHolder() { ZVLocaleRelease(locale); }
};

struct IteratorHolder
{
    ZVBreakIteratorRef iterator = nullptr;
    ~IteratorHolder() { ZVBreakIteratorDestroy(iterator); }
};
} // namespace

TEST(LocaleTest, DefaultLocaleIsUSEnglish)
{
    ASSERT_NE(kZVDefaultLocale, nullptr);
    EXPECT_TRUE(ZVStringIsEqualToCString(ZVLocaleGetName(kZVDefaultLocale), "en_US", kZVStringOptionExact));
    EXPECT_TRUE(ZVStringIsEqualToCString(ZVLocaleGetLanguage(kZVDefaultLocale), "en", kZVStringOptionExact));
    EXPECT_TRUE(ZVStringIsEqualToCString(ZVLocaleGetCountry(kZVDefaultLocale), "US", kZVStringOptionExact));
    EXPECT_TRUE(ZVStringIsEmpty(ZVLocaleGetScript(kZVDefaultLocale)));
    // The names are cached: asking again lends the same string.
    EXPECT_EQ(ZVLocaleGetName(kZVDefaultLocale), ZVLocaleGetName(kZVDefaultLocale));
    ZVAutoRelease<ZVStringRef> t_display;
    ASSERT_TRUE(ZVLocaleCopyDisplayName(kZVDefaultLocale, t_display.Out()));
    EXPECT_TRUE(ZVStringIsEqualToCString(t_display, "English (United States)", kZVStringOptionExact));
}

TEST(LocaleTest, WindowsIdentifiersConvertThroughICU)
{
    struct Case
    {
        uint32_t lcid;
        const char *name;
    };
    const Case t_cases[] = {{0x0409, "en_US"}, {0x0407, "de_DE"}, {0x0411, "ja_JP"}, {0x040C, "fr_FR"}};
    for (const Case &t_case : t_cases)
    {
        LocaleHolder t_locale;
        ASSERT_TRUE(ZVLocaleCreateWithLCID(t_case.lcid, t_locale.locale)) << std::hex << t_case.lcid;
        EXPECT_TRUE(ZVStringIsEqualToCString(ZVLocaleGetName(t_locale.locale), t_case.name, kZVStringOptionExact))
            << t_case.name;
    }
    LocaleHolder t_unknown;
    EXPECT_FALSE(ZVLocaleCreateWithLCID(0xFFFF, t_unknown.locale));

    LocaleHolder t_script;
    ASSERT_TRUE(ZVLocaleCreateWithName("sr_Latn_RS", t_script.locale));
    EXPECT_TRUE(ZVStringIsEqualToCString(ZVLocaleGetScript(t_script.locale), "Latn", kZVStringOptionExact));
}

TEST(LocaleTest, RetainKeepsALocaleAlive)
{
    ZVLocaleRef t_locale;
    ASSERT_TRUE(ZVLocaleCreateWithName("fr_FR", t_locale));
    EXPECT_EQ(ZVLocaleRetain(t_locale), t_locale);
    ZVLocaleRelease(t_locale);
    EXPECT_TRUE(ZVStringIsEqualToCString(ZVLocaleGetLanguage(t_locale), "fr", kZVStringOptionExact));
    ZVLocaleRelease(t_locale);
}

TEST(LocaleTest, BreakIteratorsWalkTheirKinds)
{
    U16 t_text = u"Hi there. Next one.";
    IteratorHolder t_words, t_sentences, t_characters, t_lines, t_titles;
    ASSERT_TRUE(ZVLocaleGetBreakIterator(kZVDefaultLocale, kZVBreakIteratorWord, t_words.iterator));
    ASSERT_TRUE(ZVBreakIteratorSetText(t_words.iterator, t_text.data(), uint32_t(t_text.size())));
    EXPECT_EQ(ZVBreakIteratorNext(t_words.iterator), 2);
    EXPECT_EQ(ZVBreakIteratorNext(t_words.iterator), 3);
    EXPECT_EQ(ZVBreakIteratorFollowing(t_words.iterator, 4), 8);
    EXPECT_EQ(ZVBreakIteratorPreceding(t_words.iterator, 8), 3);
    EXPECT_TRUE(ZVBreakIteratorIsBoundary(t_words.iterator, 10));
    EXPECT_FALSE(ZVBreakIteratorIsBoundary(t_words.iterator, 11));

    ZVRange t_word = ZVRangeMake(0, 0);
    std::vector<std::pair<uint32_t, uint32_t>> t_found;
    while (ZVBreakIteratorNextTrueWord(t_words.iterator, t_word, t_word))
        t_found.push_back({t_word.offset, t_word.length});
    const std::vector<std::pair<uint32_t, uint32_t>> t_expected = {{0, 2}, {3, 5}, {10, 4}, {15, 3}};
    EXPECT_EQ(t_found, t_expected);

    ASSERT_TRUE(ZVLocaleGetBreakIterator(kZVDefaultLocale, kZVBreakIteratorSentence, t_sentences.iterator));
    ASSERT_TRUE(ZVBreakIteratorSetText(t_sentences.iterator, t_text.data(), uint32_t(t_text.size())));
    EXPECT_EQ(ZVBreakIteratorNext(t_sentences.iterator), 10);
    EXPECT_EQ(ZVBreakIteratorNext(t_sentences.iterator), 19);
    EXPECT_EQ(ZVBreakIteratorNext(t_sentences.iterator), -1);
    EXPECT_EQ(ZVBreakIteratorNextN(t_sentences.iterator, 1), -1);

    U16 t_graphemes = u"e\u0301\U0001F600";
    ASSERT_TRUE(ZVLocaleGetBreakIterator(kZVDefaultLocale, kZVBreakIteratorCharacter, t_characters.iterator));
    ASSERT_TRUE(ZVBreakIteratorSetText(t_characters.iterator, t_graphemes.data(), 4));
    EXPECT_EQ(ZVBreakIteratorNext(t_characters.iterator), 2);
    EXPECT_EQ(ZVBreakIteratorNext(t_characters.iterator), 4);

    ASSERT_TRUE(ZVLocaleGetBreakIterator(kZVDefaultLocale, kZVBreakIteratorLine, t_lines.iterator));
    ASSERT_TRUE(ZVBreakIteratorSetText(t_lines.iterator, t_text.data(), uint32_t(t_text.size())));
    EXPECT_EQ(ZVBreakIteratorNext(t_lines.iterator), 3);
    ASSERT_TRUE(ZVLocaleGetBreakIterator(kZVDefaultLocale, kZVBreakIteratorTitle, t_titles.iterator));
}

TEST(LocaleTest, WrappersShareOneIteratorPerKind)
{
    U16 t_first = u"aa bb", t_second = u"cccc dd";
    IteratorHolder t_one, t_two;
    ASSERT_TRUE(ZVLocaleGetBreakIterator(kZVDefaultLocale, kZVBreakIteratorWord, t_one.iterator));
    ASSERT_TRUE(ZVLocaleGetBreakIterator(kZVDefaultLocale, kZVBreakIteratorWord, t_two.iterator));
    ASSERT_TRUE(ZVBreakIteratorSetText(t_one.iterator, t_first.data(), 5));
    EXPECT_EQ(ZVBreakIteratorNext(t_one.iterator), 2);
    ASSERT_TRUE(ZVBreakIteratorSetText(t_two.iterator, t_second.data(), 7));
    // The first wrapper's text is no longer the shared iterator's: it answers "none" rather than walking
    // the other text.
    EXPECT_EQ(ZVBreakIteratorNext(t_one.iterator), -1);
    EXPECT_EQ(ZVBreakIteratorNext(t_two.iterator), 4);
    ZVBreakIteratorDestroy(t_two.iterator);
    t_two.iterator = nullptr;
    // Setting the text again takes the iterator back.
    ASSERT_TRUE(ZVBreakIteratorSetText(t_one.iterator, t_first.data(), 5));
    EXPECT_EQ(ZVBreakIteratorNext(t_one.iterator), 2);

    IteratorHolder t_none;
    ASSERT_TRUE(ZVLocaleGetBreakIterator(kZVDefaultLocale, 7, t_none.iterator));
    ASSERT_TRUE(ZVBreakIteratorSetText(t_none.iterator, t_first.data(), 5));
    EXPECT_EQ(ZVBreakIteratorNext(t_none.iterator), -1);
    EXPECT_EQ(ZVBreakIteratorGetLength(t_none.iterator), 5u);
}

TEST(LocaleTest, IteratorOutlivesTheCallersReferenceToItsLocale)
{
    ZVLocaleRef t_locale;
    ASSERT_TRUE(ZVLocaleCreateWithName("de_DE", t_locale));
    IteratorHolder t_words;
    ASSERT_TRUE(ZVLocaleGetBreakIterator(t_locale, kZVBreakIteratorWord, t_words.iterator));
    ZVLocaleRelease(t_locale);
    U16 t_text = u"Guten Tag";
    ASSERT_TRUE(ZVBreakIteratorSetText(t_words.iterator, t_text.data(), 9));
    EXPECT_EQ(ZVBreakIteratorNext(t_words.iterator), 5);
}
