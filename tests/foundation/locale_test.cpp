// Locales: names, Windows locale identifiers, and the break iterators each locale shares.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ustring.h>

#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/unicode.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{
typedef std::u16string U16;

// Releases a locale at scope end.
struct LocaleHolder
{
    // A create call fills this in directly. The holder owns one reference and must not be copied,
    // or that reference would be released twice.
    ZVLocaleRef locale = nullptr;
    ~LocaleHolder() { ZVLocaleRelease(locale); }
};

// Owns one iterator wrapper. Code that destroys the wrapper early has to set the field back to
// null.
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
    // A locale named without a script gives an empty string here, not null.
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
    // An identifier without a locale makes creation return false rather than fall back to a
    // default.
    EXPECT_FALSE(ZVLocaleCreateWithLCID(0xFFFF, t_unknown.locale));

    LocaleHolder t_script;
    ASSERT_TRUE(ZVLocaleCreateWithName("sr_Latn_RS", t_script.locale));
    EXPECT_TRUE(ZVStringIsEqualToCString(ZVLocaleGetScript(t_script.locale), "Latn", kZVStringOptionExact));
}

TEST(LocaleTest, RetainKeepsALocaleAlive)
{
    ZVLocaleRef t_locale;
    ASSERT_TRUE(ZVLocaleCreateWithName("fr_FR", t_locale));
    // Returns the same locale and adds a reference, so two releases are due, and the name must
    // still be readable after the first.
    EXPECT_EQ(ZVLocaleRetain(t_locale), t_locale);
    ZVLocaleRelease(t_locale);
    EXPECT_TRUE(ZVStringIsEqualToCString(ZVLocaleGetLanguage(t_locale), "fr", kZVStringOptionExact));
    ZVLocaleRelease(t_locale);
}

TEST(LocaleTest, BreakIteratorsWalkTheirKinds)
{
    // Offsets used below: "Hi" is 0 to 2, "there" 3 to 8, "Next" 10 to 14 and "one" 15 to 18, with
    // 19 units in all.
    U16 t_text = u"Hi there. Next one.";
    IteratorHolder t_words, t_sentences, t_characters, t_lines, t_titles;
    ASSERT_TRUE(ZVLocaleGetBreakIterator(kZVDefaultLocale, kZVBreakIteratorWord, t_words.iterator));
    ASSERT_TRUE(ZVBreakIteratorSetText(t_words.iterator, t_text.data(), uint32_t(t_text.size())));
    EXPECT_EQ(ZVBreakIteratorNext(t_words.iterator), 2);
    EXPECT_EQ(ZVBreakIteratorNext(t_words.iterator), 3);
    // Following and Preceding look strictly past the given offset: after 4 comes 8, the end of
    // "there", and before 8 comes 3, its start.
    EXPECT_EQ(ZVBreakIteratorFollowing(t_words.iterator, 4), 8);
    EXPECT_EQ(ZVBreakIteratorPreceding(t_words.iterator, 8), 3);
    EXPECT_TRUE(ZVBreakIteratorIsBoundary(t_words.iterator, 10));
    EXPECT_FALSE(ZVBreakIteratorIsBoundary(t_words.iterator, 11));

    ZVRange t_word = ZVRangeMake(0, 0);
    std::vector<std::pair<uint32_t, uint32_t>> t_found;
    // The range is both input and output: each search goes on from the word found last, starting
    // with the empty range at 0. Spaces and full stops are boundaries too but are skipped as not
    // being words.
    while (ZVBreakIteratorNextTrueWord(t_words.iterator, t_word, t_word))
        t_found.push_back({t_word.offset, t_word.length});
    const std::vector<std::pair<uint32_t, uint32_t>> t_expected = {{0, 2}, {3, 5}, {10, 4}, {15, 3}};
    EXPECT_EQ(t_found, t_expected);

    ASSERT_TRUE(ZVLocaleGetBreakIterator(kZVDefaultLocale, kZVBreakIteratorSentence, t_sentences.iterator));
    ASSERT_TRUE(ZVBreakIteratorSetText(t_sentences.iterator, t_text.data(), uint32_t(t_text.size())));
    // The space after the full stop belongs to the first sentence, so the break is at 10 and not
    // 9.
    EXPECT_EQ(ZVBreakIteratorNext(t_sentences.iterator), 10);
    EXPECT_EQ(ZVBreakIteratorNext(t_sentences.iterator), 19);
    EXPECT_EQ(ZVBreakIteratorNext(t_sentences.iterator), -1);
    // At the end of the text a further step keeps answering -1.
    EXPECT_EQ(ZVBreakIteratorNextN(t_sentences.iterator, 1), -1);

    // Four code units but two characters: "e" with its combining accent, and an emoji stored as a
    // surrogate pair. An iterator must not stop inside either.
    U16 t_graphemes = u"e\u0301\U0001F600";
    ASSERT_TRUE(ZVLocaleGetBreakIterator(kZVDefaultLocale, kZVBreakIteratorCharacter, t_characters.iterator));
    ASSERT_TRUE(ZVBreakIteratorSetText(t_characters.iterator, t_graphemes.data(), 4));
    EXPECT_EQ(ZVBreakIteratorNext(t_characters.iterator), 2);
    EXPECT_EQ(ZVBreakIteratorNext(t_characters.iterator), 4);

    ASSERT_TRUE(ZVLocaleGetBreakIterator(kZVDefaultLocale, kZVBreakIteratorLine, t_lines.iterator));
    ASSERT_TRUE(ZVBreakIteratorSetText(t_lines.iterator, t_text.data(), uint32_t(t_text.size())));
    // A line may break after a space, so the first stop is 3, where the word iterator stopped at
    // 2.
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
    // Both wrappers use the locale's one word iterator, so giving it a text here takes it away
    // from t_one.
    ASSERT_TRUE(ZVBreakIteratorSetText(t_two.iterator, t_second.data(), 7));
    // The first wrapper's text is no longer the shared iterator's: it answers "none" rather than walking
    // the other text.
    EXPECT_EQ(ZVBreakIteratorNext(t_one.iterator), -1);
    EXPECT_EQ(ZVBreakIteratorNext(t_two.iterator), 4);
    // Destroying one wrapper must leave the shared iterator usable, as the calls on t_one below
    // show.
    ZVBreakIteratorDestroy(t_two.iterator);
    // Keeps the holder's destructor from destroying the same wrapper again.
    t_two.iterator = nullptr;
    // Setting the text again takes the iterator back.
    ASSERT_TRUE(ZVBreakIteratorSetText(t_one.iterator, t_first.data(), 5));
    EXPECT_EQ(ZVBreakIteratorNext(t_one.iterator), 2);

    IteratorHolder t_none;
    // An unknown kind still gives a wrapper. It finds no boundaries, yet it knows the length of
    // its text.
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
    // The iterator has to hold the locale itself, since this gives up the test's only reference
    // before the iterator is used.
    ZVLocaleRelease(t_locale);
    U16 t_text = u"Guten Tag";
    ASSERT_TRUE(ZVBreakIteratorSetText(t_words.iterator, t_text.data(), 9));
    EXPECT_EQ(ZVBreakIteratorNext(t_words.iterator), 5);
}

namespace
{
// Names of every shape a locale may be given: plain ones, ones ICU rewrites (case, hyphens, three-letter
// codes, POSIX charsets and variants, keywords), scripts, the root's spellings and one longer than ICU's
// fixed buffers.
const char *const kLocaleNames[] = {
    "en_US", "en", "de_DE", "tr_TR", "TR_tr", "tr-TR", "tur_TR", "tur", "zh_Hans_CN", "sr_Latn_RS",
    "en_US_POSIX", "de_DE@collation=phonebook", "de.UTF-8", "de_DE.UTF-8@euro", "tr.UTF-8",
    "tr@calendar=islamic", "", "root", "und", "C", "POSIX", "i-klingon", "en_USA", "eng_GB", "iw_IL", "EN",
    "en_us", "az_Cyrl_AZ", "el_GR", "lt_LT", "nl_NL", "hy_AM", "ja_JP_TRADITIONAL",
    "en_US@aaaaaaaaaa=bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
    "bbbbbbbbbbbbbbb;cccccccccc=ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd"
    "ddddddddddddddddddd"};

// A null string and a failed conversion both come back as an empty string.
std::string Utf8(ZVStringRef p_string)
{
    std::string t_result;
    // Starts as null because it's passed to the deallocation below even when no conversion was
    // made.
    char *t_chars = nullptr;
    uint32_t t_length = 0;
    if (p_string != nullptr && ZVStringConvertToUTF8(p_string, t_chars, t_length))
        t_result.assign(t_chars, t_length);
    // The converted buffer belongs to the caller, so it's freed once its bytes are copied.
    ZVMemoryDeallocate(t_chars);
    return t_result;
}

// toUTF8String appends to the string it's given and returns a reference to it, so it has to start
// empty.
std::string Utf8(const icu::UnicodeString &p_string)
{
    std::string t_result;
    return p_string.toUTF8String(t_result);
}

} // namespace

// A locale's name and parts are ICU's own locale's, whether read from a plain name or asked of ICU.
TEST(LocaleTest, NamesAndPartsAreThoseOfICUsLocale)
{
    // ICU's display names depend on the language they are shown in. English is fixed here to match
    // ZVLocaleCopyDisplayName.
    icu::Locale t_english("en_US");
    for (const char *t_name : kLocaleNames)
    {
        icu::Locale t_icu(t_name);
        LocaleHolder t_locale;
        ASSERT_TRUE(ZVLocaleCreateWithName(t_name, t_locale.locale)) << t_name;
        // The expected names come from ICU at run time, so a change in ICU's own data doesn't
        // break the test.
        EXPECT_STREQ(ZVLocaleGetICUName(t_locale.locale), t_icu.getName()) << t_name;
        EXPECT_EQ(Utf8(ZVLocaleGetName(t_locale.locale)), t_icu.getName()) << t_name;
        EXPECT_EQ(Utf8(ZVLocaleGetLanguage(t_locale.locale)), t_icu.getLanguage()) << t_name;
        EXPECT_EQ(Utf8(ZVLocaleGetCountry(t_locale.locale)), t_icu.getCountry()) << t_name;
        EXPECT_EQ(Utf8(ZVLocaleGetScript(t_locale.locale)), t_icu.getScript()) << t_name;
        ZVAutoRelease<ZVStringRef> t_display;
        ASSERT_TRUE(ZVLocaleCopyDisplayName(t_locale.locale, t_display.Out())) << t_name;
        icu::UnicodeString t_icu_display;
        // getDisplayName fills its second argument and returns it, so one expression can both
        // fetch and convert the name.
        EXPECT_EQ(Utf8(t_display.Get()), Utf8(t_icu.getDisplayName(t_english, t_icu_display))) << t_name;
    }
}

// Case mapping under each name picks ICU's rules for it (Turkish and Azeri dotted i, Lithuanian dots,
// Greek accents, Dutch IJ, Armenian ligature), as ICU's string mappers do.
TEST(LocaleTest, CaseMappingFollowsICUsRulesForEachName)
{
    const U16 t_text = u"i I \u0131 \u0130 i\u0307 \u03AC\u03AD\u03AE \u03A3\u03C3\u03C2 ij IJ \uFB01 \u00DF \u0587 "
                       u"ijssel \u00EDj";
    for (const char *t_name : kLocaleNames)
    {
        LocaleHolder t_locale;
        ASSERT_TRUE(ZVLocaleCreateWithName(t_name, t_locale.locale)) << t_name;
        const icu::Locale t_icu_locale(t_name);
        // The C mapping functions take a locale by name. Using the name ICU settled on gives them
        // the same canonical form for every spelling in the table.
        const char *t_icu_name = t_icu_locale.getName();
        // Pairs one function of each library. Ours returns a buffer that the caller frees, while
        // ICU's writes into one the caller provides.
        struct Mapping
        {
            bool (*ours)(ZVLocaleRef, const unichar_t *, uint32_t, unichar_t *&, uint32_t &);
            int32_t (*icu)(UChar *, int32_t, const UChar *, int32_t, const char *, UErrorCode *);
        };
        const Mapping t_mappings[] = {
            {ZVUnicodeLowercase, u_strToLower},
            {ZVUnicodeUppercase, u_strToUpper},
            {ZVUnicodeTitlecase,
             [](UChar *p_buffer, int32_t p_capacity, const UChar *p_chars, int32_t p_length, const char *p_name,
                UErrorCode *x_status) {
                 // With no break iterator given, ICU opens its own for the locale. The lambda
                 // drops that extra parameter so that all three mappings share one signature.
                 return u_strToTitle(p_buffer, p_capacity, p_chars, p_length, nullptr, p_name, x_status);
             }}};
        for (const Mapping &t_mapping : t_mappings)
        {
            unichar_t *t_chars = nullptr;
            uint32_t t_length = 0;
            ASSERT_TRUE(t_mapping.ours(t_locale.locale, t_text.data(), uint32_t(t_text.size()), t_chars, t_length))
                << t_name;
            // Copied first, so the buffer can be freed before any assertion below returns early.
            U16 t_ours(t_chars, t_length);
            ZVMemoryDeallocate(t_chars);
            // Well above the length of the text, since a mapping can grow it: the sharp s becomes
            // two letters in upper case. A result that didn't fit would set a failing status and
            // stop the test, not be compared cut short.
            UChar t_buffer[128];
            UErrorCode t_status = U_ZERO_ERROR;
            int32_t t_icu_length = t_mapping.icu(t_buffer, 128, t_text.data(), int32_t(t_text.size()), t_icu_name,
                                                 &t_status);
            ASSERT_TRUE(U_SUCCESS(t_status)) << t_name;
            EXPECT_EQ(t_ours, U16(t_buffer, size_t(t_icu_length))) << t_name;
        }
    }
}

// Every kind of iterator stops where ICU's own iterator for the locale stops, moving forwards, backwards, by
// counts and from offsets.
TEST(LocaleTest, BreakIteratorsStopWhereICUsOwnDo)
{
    // Mixes cases where simple rules go wrong: abbreviations with full stops, a decimal point,
    // Thai words written without spaces, a combining accent, and two emoji joined into one
    // character.
    const U16 t_text = u"Mr. Smith went to Washington D.C. today! He said: \"co-operate\", 3.14 times. "
                       u"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e04\u0e23\u0e31\u0e1a e\u0301 "
                       u"\U0001F469\u200D\U0001F4BB ok?";
    typedef icu::BreakIterator *(*Make)(const icu::Locale &, UErrorCode &);
    // The position in this array is the kind number passed to ZVLocaleGetBreakIterator below, so
    // the order must stay character, word, line, sentence, title.
    const Make t_makes[] = {icu::BreakIterator::createCharacterInstance, icu::BreakIterator::createWordInstance,
                            icu::BreakIterator::createLineInstance, icu::BreakIterator::createSentenceInstance,
                            icu::BreakIterator::createTitleInstance};
    // The Thai locale and the "ss=standard" keyword, which asks ICU not to end sentences at known
    // abbreviations, check that the full name reaches the iterator.
    for (const char *t_name : {"en_US", "th_TH", "de_DE@ss=standard"})
    {
        LocaleHolder t_locale;
        ASSERT_TRUE(ZVLocaleCreateWithName(t_name, t_locale.locale));
        for (uint32_t t_kind = 0; t_kind < 5; t_kind++)
        {
            UErrorCode t_status = U_ZERO_ERROR;
            // ICU's create functions hand over ownership, so the pointer is wrapped at once.
            std::unique_ptr<icu::BreakIterator> t_icu(t_makes[t_kind](icu::Locale(t_name), t_status));
            ASSERT_TRUE(U_SUCCESS(t_status));
            // The ICU iterator refers to this string and doesn't copy it, so it must stay alive
            // and unchanged while the iterator is in use.
            icu::UnicodeString t_icu_text(t_text.data(), int32_t(t_text.size()));
            t_icu->setText(t_icu_text);
            IteratorHolder t_iterator;
            ASSERT_TRUE(ZVLocaleGetBreakIterator(t_locale.locale, t_kind, t_iterator.iterator));
            ASSERT_TRUE(ZVBreakIteratorSetText(t_iterator.iterator, t_text.data(), uint32_t(t_text.size())));
            // Translates ICU's end marker into the -1 that our functions return, whatever value
            // ICU gives it.
            auto t_done = [](int32_t p_offset) { return p_offset == icu::BreakIterator::DONE ? -1 : p_offset; };
            std::vector<int32_t> t_ours, t_theirs;
            for (int32_t t_at = ZVBreakIteratorNext(t_iterator.iterator); t_at != -1;
                 t_at = ZVBreakIteratorNext(t_iterator.iterator))
                t_ours.push_back(t_at);
            for (int32_t t_at = t_icu->next(); t_at != icu::BreakIterator::DONE; t_at = t_icu->next())
                t_theirs.push_back(t_at);
            EXPECT_EQ(t_ours, t_theirs) << t_name << " kind " << t_kind;
            // Goes from one before the text to at most one past its end, so offsets outside the
            // text are compared as well.
            for (int32_t t_offset = -1; t_offset <= int32_t(t_text.size()) + 1; t_offset += 3)
            {
                // Each call moves its iterator, and NextN goes on from where the last one stopped.
                // Both sides therefore need the same calls in the same order, or later comparisons
                // would start from different places.
                EXPECT_EQ(ZVBreakIteratorPreceding(t_iterator.iterator, t_offset), t_done(t_icu->preceding(t_offset)))
                    << t_name << " kind " << t_kind << " at " << t_offset;
                // Forwards, backwards and not at all: a count of 0 should report the current
                // position.
                for (int32_t t_count : {3, -2, 0})
                    EXPECT_EQ(ZVBreakIteratorNextN(t_iterator.iterator, t_count), t_done(t_icu->next(t_count)))
                        << t_name << " kind " << t_kind << " at " << t_offset << " by " << t_count;
                EXPECT_EQ(ZVBreakIteratorFollowing(t_iterator.iterator, t_offset), t_done(t_icu->following(t_offset)))
                    << t_name << " kind " << t_kind << " at " << t_offset;
                // Boundaries are compared only inside the text, both ends included.
                if (t_offset >= 0 && t_offset <= int32_t(t_text.size()))
                {
                    EXPECT_EQ(ZVBreakIteratorIsBoundary(t_iterator.iterator, t_offset),
                              bool(t_icu->isBoundary(t_offset)))
                        << t_name << " kind " << t_kind << " at " << t_offset;
                }
            }
        }
    }
}
