// The font cache and line layout of one paragraph with fixed metrics: at size 12 every character is 6
// pixels wide (combining marks 0), the ascent 9 and the descent 3.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/text/font_cache.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "tests/engine/text/text_fixture.h"
#include "tests/support/fixed_font_provider.h"

using namespace text_test;

namespace
{

class LineLayoutTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(ZVFontCreate(ZVNAME("Fixed Test Sans"), 0, 12, m_font)); }
    void TearDown() override
    {
        m_paragraph.Close();
        ZVFontRelease(m_font);
    }

    // Lays the text out at the width; answers each line as its text, its width and its offset.
    struct Line
    {
        std::string text;
        float width;
        int32_t offset;
        uint32_t segments;
    };
    std::vector<Line> Layout(const char *p_text, int32_t p_width)
    {
        ZVAutoRelease<ZVStringRef> t_text(Str(p_text));
        if (m_paragraph.IsOpen())
            m_paragraph.Close();
        EXPECT_TRUE(m_paragraph.SetText(t_text.Get()));
        m_paragraph.Open(m_font);
        ZVParagraphLayout(&m_paragraph, p_width);
        std::vector<Line> t_lines;
        ZVLine *t_head = m_paragraph.GetLines();
        ZVLine *t_line = t_head;
        do
        {
            ZVAutoRelease<ZVStringRef> t_part;
            EXPECT_TRUE(ZVStringCopySubstring(m_paragraph.GetText(),
                                              ZVRangeMake(uint32_t(t_line->first), uint32_t(t_line->after - t_line->first)),
                                              t_part.Out()));
            t_lines.push_back(Line{Utf8(t_part.Get()), t_line->width, t_line->offset, t_line->segment_count});
            t_line = t_line->NextLine();
        } while (t_line != t_head);
        return t_lines;
    }

    ZVSeamScope<ZVFontProvider> m_fixed{g_zv_font_provider, fixed_fonts::kProvider};
    ZVFont *m_font = nullptr;
    ZVParagraph m_paragraph;
};


} // namespace

TEST_F(LineLayoutTest, TheFontCacheSharesRecordsAndMeasuresInPieces)
{
    ZVFont *t_again = nullptr;
    uint32_t t_count = ZVFontCacheGetCount();
    ASSERT_TRUE(ZVFontCreate(ZVNAME("Fixed Test Sans"), 0, 12, t_again));
    EXPECT_EQ(t_again, m_font);
    EXPECT_EQ(ZVFontCacheGetCount(), t_count);
    ZVFont *t_bold = nullptr;
    ASSERT_TRUE(ZVFontCreate(ZVNAME("Fixed Test Sans"), kZVFontCreationBold, 12, t_bold));
    EXPECT_NE(t_bold, m_font);
    EXPECT_EQ(ZVFontCacheGetCount(), t_count + 1);
    // Every character alike: the space's width is the fixed advance.
    EXPECT_EQ(ZVFontGetFixedAdvance(m_font), 6);
    EXPECT_EQ(ZVFontGetFixedAdvance(t_bold), 7);
    EXPECT_FLOAT_EQ(ZVFontGetAscent(m_font), 9);
    EXPECT_FLOAT_EQ(ZVFontGetDescent(m_font), 3);
    ZVFontRelease(t_bold);
    ZVFontRelease(t_again);
    EXPECT_EQ(ZVFontCacheGetCount(), t_count);
    ZVAutoRelease<ZVStringRef> t_text(Str("two words"));
    EXPECT_FLOAT_EQ(ZVFontMeasureTextFloat(m_font, t_text.Get()), 54);
    EXPECT_EQ(ZVFontFlagsFromTextStyle(0x157), kZVFontCreationBold | kZVFontCreationItalic);
    // Condensed wins over expanded when both are asked for.
    EXPECT_EQ(ZVTextStyleFromFontFlags(kZVFontCreationBold | kZVFontCreationExpanded | kZVFontCreationCondensed), 0x37);
}

TEST(FontPiecesTest, CutsAtSpacesSlashesAndLengthButNeverInsideAPair)
{
    struct Case
    {
        std::u16string text;
        std::vector<uint32_t> pieces;
    };
    std::u16string t_letters(100, u'x');
    std::u16string t_slash = t_letters;
    t_slash[10] = u'/';
    std::u16string t_pair = std::u16string(62, u'x') + u"\U0001F600" + std::u16string(10, u'x');
    std::u16string t_marks = std::u16string(63, u'x') + u"\u0301\u0301" + std::u16string(10, u'x');
    const Case t_cases[] = {
        {u"two words", {3, 6}},
        {u"a  b", {1, 1, 2}},
        {t_letters, {63, 37}},
        {t_slash, {10, 63, 27}},
        {t_pair, {62, 12}},
        // A combining mark never begins a piece: the cut falls before the letter it sits on.
        {t_marks, {62, 13}},
    };
    for (const Case &t_case : t_cases)
    {
        std::vector<uint32_t> t_pieces;
        ZVFontBreakText(t_case.text.data(), 0, uint32_t(t_case.text.size()), false,
                        [](void *p_context, uint32_t, uint32_t p_length) {
                            static_cast<std::vector<uint32_t> *>(p_context)->push_back(p_length);
                        },
                        &t_pieces);
        EXPECT_EQ(t_pieces, t_case.pieces) << t_case.text.size();
    }
    // Right to left the scan runs from the end: the last word, then the first with the space after it.
    std::u16string t_text = u"two words";
    std::vector<std::pair<uint32_t, uint32_t>> t_pieces;
    ZVFontBreakText(t_text.data(), 0, uint32_t(t_text.size()), true,
                    [](void *p_context, uint32_t p_start, uint32_t p_length) {
                        static_cast<std::vector<std::pair<uint32_t, uint32_t>> *>(p_context)->emplace_back(p_start,
                                                                                                      p_length);
                    },
                    &t_pieces);
    EXPECT_EQ(t_pieces, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 5}, {0, 4}}));
}

TEST(BreakTest, BreaksBeforeSpaceAndBetweenIdeographs)
{
    EXPECT_TRUE(ZVTextCanBreakBetween('a', ' '));
    EXPECT_FALSE(ZVTextCanBreakBetween(' ', 'a'));
    EXPECT_FALSE(ZVTextCanBreakBetween(' ', ' '));
    EXPECT_FALSE(ZVTextCanBreakBetween('a', 0xA0));
    EXPECT_FALSE(ZVTextCanBreakBetween('a', 'b'));
    EXPECT_TRUE(ZVTextCanBreakBetween(0x4E2D, 0x6587));
    EXPECT_TRUE(ZVTextCanBreakBetween('a', 0x4E2D));
    // No line begins with an ideographic full stop.
    EXPECT_FALSE(ZVTextCanBreakBetween(0x4E2D, 0x3002));
}

TEST_F(LineLayoutTest, WrapsAtSpacesKeepingThemOnTheLineTheyFollow)
{
    std::vector<Line> t_lines = Layout("aaaa bbbb cccc", 60);
    ASSERT_EQ(t_lines.size(), 2u);
    EXPECT_EQ(t_lines[0].text, "aaaa bbbb ");
    EXPECT_FLOAT_EQ(t_lines[0].width, 60);
    EXPECT_EQ(t_lines[1].text, "cccc");
    // Exactly the width fits; a pixel less does not.
    EXPECT_EQ(Layout("aaaa bbbb", 54).size(), 1u);
    EXPECT_EQ(Layout("aaaa bbbb", 53).size(), 2u);
    // Several spaces at a break all stay behind.
    t_lines = Layout("aaaa    bbbb", 30);
    ASSERT_EQ(t_lines.size(), 2u);
    EXPECT_EQ(t_lines[0].text, "aaaa    ");
    EXPECT_EQ(t_lines[1].text, "bbbb");
}

TEST_F(LineLayoutTest, AWordWiderThanTheLineStaysWholeAndBreaksBetweenIdeographs)
{
    struct Case
    {
        const char *text;
        int32_t width;
        std::vector<std::string> lines;
    };
    const Case t_cases[] = {
        {"abcdefghij", 25, {"abcdefghij"}},
        // The word overflows its line; the next word starts a new one.
        {"abcdefghij kl", 25, {"abcdefghij ", "kl"}},
        {"ab cdefghijklm no", 30, {"ab ", "cdefghijklm ", "no"}},
        // Less than one character of room: still one line.
        {"abc", 1, {"abc"}},
        // After a tab the word moves to the next line and overflows there, whole.
        {"ab\tcdefghijklmnop", 80, {"ab\t", "cdefghijklmnop"}},
    };
    for (const Case &t_case : t_cases)
    {
        std::vector<Line> t_lines = Layout(t_case.text, t_case.width);
        std::vector<std::string> t_texts;
        for (const Line &t_line : t_lines)
            t_texts.push_back(t_line.text);
        EXPECT_EQ(t_texts, t_case.lines) << t_case.text;
    }
    // The overflowing line is as wide as its text.
    EXPECT_FLOAT_EQ(Layout("abcdefghij", 25)[0].width, 60);
    // Ideographs break anywhere, but not before a full stop.
    std::vector<Line> t_lines = Layout("\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE3\x80\x82", 20);
    ASSERT_EQ(t_lines.size(), 2u);
    EXPECT_EQ(t_lines[0].text, "\xE4\xB8\xAD\xE6\x96\x87");
}

// Layout's work grows with the text, not with its square: a word without break opportunities, which makes
// one overflowing line, and many words, which make many lines, each measured and read a few times a
// character whatever their length.
TEST(LineLayoutWorkTest, WrappingMeasuresAndReadsEachCharacterAFewTimes)
{
    ZVSeamScope<ZVFontProvider> t_scope{g_zv_font_provider, fixed_fonts::kCountingProvider};
    ZVFont *t_font = nullptr;
    ASSERT_TRUE(ZVFontCreate(ZVNAME("Fixed Test Sans"), 0, 10, t_font));
    struct Work
    {
        uint64_t measured;
        uint64_t read;
        uint32_t lines;
    };
    auto t_lay = [&](const std::string &p_text) {
        ZVParagraph t_paragraph;
        ZVAutoRelease<ZVStringRef> t_text(Str(p_text.c_str()));
        EXPECT_TRUE(t_paragraph.SetText(t_text.Get()));
        t_paragraph.Open(t_font);
        fixed_fonts::g_measured_units = 0;
        uint64_t t_read = ZVLineLayoutGetReadCount();
        ZVParagraphLayout(&t_paragraph, 100);
        Work t_work{fixed_fonts::g_measured_units, ZVLineLayoutGetReadCount() - t_read, 0};
        ZVLine *t_line = t_paragraph.GetLines();
        do
        {
            t_work.lines++;
            t_line = t_line->NextLine();
        } while (t_line != t_paragraph.GetLines());
        t_paragraph.Close();
        return t_work;
    };
    std::string t_words;
    for (int i = 0; i < 3200; i++)
        t_words += "word ";
    struct Case
    {
        const char *name;
        std::string text;
        // The lines made of the shorter text.
        uint32_t lines;
    };
    const Case t_cases[] = {
        // The word is one line, the tail another.
        {"one word", std::string(16384, 'x') + " tail", 2},
        // Four words and their spaces a line: 20 characters of 5 pixels.
        {"words", t_words, 400},
    };
    for (const Case &t_case : t_cases)
    {
        uint32_t t_half = uint32_t(t_case.text.size() / 2);
        Work t_short = t_lay(t_case.text.substr(t_case.text.size() - t_half));
        Work t_long = t_lay(t_case.text);
        EXPECT_EQ(t_short.lines, t_case.lines) << t_case.name;
        EXPECT_LE(t_short.measured, 4u * t_half) << t_case.name;
        EXPECT_LE(t_short.read, 8u * t_half) << t_case.name;
        // Twice the text, at most twice the work.
        EXPECT_LE(t_long.measured, 2 * t_short.measured + 64) << t_case.name;
        EXPECT_LE(t_long.read, 2 * t_short.read + 64) << t_case.name;
    }
    ZVFontRelease(t_font);
}

TEST_F(LineLayoutTest, TabsPlaceSegmentsAtStopsAndVerticalTabEndsALine)
{
    // Without a field the stop is 64: "ab" then a tab puts "c" at 64.
    std::vector<Line> t_lines = Layout("ab\tc", 500);
    ASSERT_EQ(t_lines.size(), 1u);
    EXPECT_EQ(t_lines[0].segments, 2u);
    EXPECT_FLOAT_EQ(t_lines[0].width, 70);
    EXPECT_FLOAT_EQ(ZVLineXOfIndex(&m_paragraph, m_paragraph.GetLines(), 3), 64);
    EXPECT_FLOAT_EQ(ZVLineXOfIndex(&m_paragraph, m_paragraph.GetLines(), 4), 70);
    // The next stop is past the previous text: 64 + 64 after 70 pixels of text.
    Layout("abcdefghijk\tc", 500);
    EXPECT_FLOAT_EQ(ZVLineXOfIndex(&m_paragraph, m_paragraph.GetLines(), 12), 128);
    // A tab column that does not fit moves whole to the next line.
    t_lines = Layout("ab\tcd", 60);
    ASSERT_EQ(t_lines.size(), 2u);
    EXPECT_EQ(t_lines[0].text, "ab\t");
    EXPECT_EQ(t_lines[1].text, "cd");
    // U+000B ends the line right after it, though more would fit.
    t_lines = Layout("ab\vcd", 500);
    ASSERT_EQ(t_lines.size(), 2u);
    EXPECT_EQ(t_lines[0].text, "ab\v");
    EXPECT_EQ(t_lines[1].text, "cd");
}

TEST_F(LineLayoutTest, HitTestingFindsTheNearestCharacterBoundary)
{
    Layout("abcdef", 500);
    const ZVLine *t_line = m_paragraph.GetLines();
    struct Case
    {
        float x;
        int32_t index;
    };
    const Case t_cases[] = {{-5, 0}, {2, 0}, {4, 1}, {17, 3}, {19, 3}, {35, 6}, {1000, 6}};
    for (const Case &t_case : t_cases)
        EXPECT_EQ(ZVLineIndexAtX(&m_paragraph, t_line, t_case.x), t_case.index) << t_case.x;
    for (int32_t i = 0; i <= 6; i++)
        EXPECT_FLOAT_EQ(ZVLineXOfIndex(&m_paragraph, t_line, i), 6.0f * i);
}

TEST_F(LineLayoutTest, RightToLeftParagraphsAlignTheirSegmentsRight)
{
    m_paragraph.SetDirection(1);
    std::vector<Line> t_lines = Layout("ab\tc", 500);
    ASSERT_EQ(t_lines.size(), 1u);
    // Right-aligned segments in a mirrored line: the first column ends at the line's right.
    ZVLineSegment *t_first = m_paragraph.GetLines()->segments;
    EXPECT_EQ(t_first->alignment, 2);
    EXPECT_GT(t_first->start, t_first->NextSegment()->start);
}
