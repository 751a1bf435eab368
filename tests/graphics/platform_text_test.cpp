// The text services over fontconfig, FreeType and HarfBuzz with DejaVu Sans, the font every machine of the
// project has: relative checks, not pixel counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "graphics/graphics.h"
#include "graphics/platform_text.h"
#include "graphics/shared_libraries.h"

namespace
{

class PlatformTextTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVGPlatformTextInitialize());
        m_plain = Make("DejaVu Sans", 5);
        ASSERT_NE(m_plain, nullptr);
    }
    void TearDown() override { ZVGPlatformFontRelease(m_plain); }

    static ZVGPlatformFontRef Make(const char *p_family, uint32_t p_weight, float p_size = 16)
    {
        ZVGPlatformFontRequest t_request;
        ZVStringRef t_family = nullptr;
        EXPECT_TRUE(ZVStringCreateWithCString(p_family, t_family));
        t_request.family = t_family;
        t_request.size = p_size;
        t_request.weight = p_weight;
        ZVGPlatformFontRef t_font = nullptr;
        EXPECT_TRUE(ZVGPlatformFontCreate(t_request, t_font));
        ZVValueRelease(t_family);
        return t_font;
    }

    static float Width(ZVGPlatformFontRef p_font, const std::u16string &p_text, const float *p_transform = nullptr)
    {
        return ZVGPlatformTextMeasure(p_font, p_text.data(), uint32_t(p_text.size() * 2), p_transform);
    }

    // The runs shaping makes of a text, as (units, right-to-left, fallback, glyphs) per run.
    struct Run
    {
        uint32_t units;
        bool rtl;
        bool fallback;
        std::vector<uint32_t> glyphs;
        float advance;
    };
    static std::vector<Run> Shape(ZVGPlatformFontRef p_font, const std::u16string &p_text)
    {
        ZVGShapedText *t_shaped = nullptr;
        EXPECT_TRUE(ZVGPlatformTextShape(p_font, p_text.data(), uint32_t(p_text.size()), t_shaped));
        std::vector<Run> t_runs;
        for (uint32_t i = 0; t_shaped != nullptr && i < ZVGShapedTextGetRunCount(t_shaped); i++)
        {
            const ZVGShapedRun &r = ZVGShapedTextGetRun(t_shaped, i);
            t_runs.push_back(Run{r.unit_count, r.right_to_left, r.fallback,
                                 std::vector<uint32_t>(r.glyphs, r.glyphs + r.glyph_count), r.advance});
        }
        ZVGShapedTextDestroy(t_shaped);
        return t_runs;
    }

    ZVGPlatformFontRef m_plain = nullptr;
};

} // namespace

TEST_F(PlatformTextTest, FindsTheFamilyAndMeasuresWithItsMetrics)
{
    EXPECT_TRUE(ZVStringIsEqualToCString(ZVGPlatformFontGetFamily(m_plain), "DejaVu Sans", kZVStringOptionCaseless));
    ZVGPlatformFontMetrics t_metrics;
    ZVGPlatformFontGetMetrics(m_plain, t_metrics);
    EXPECT_GT(t_metrics.ascent, 10);
    EXPECT_GT(t_metrics.descent, 2);
    EXPECT_LT(t_metrics.ascent + t_metrics.descent, 24);
    EXPECT_GT(t_metrics.average_char_width, 4);
    float t_hello = Width(m_plain, u"Hello");
    EXPECT_GT(t_hello, 20);
    EXPECT_LT(t_hello, 80);
    // Widths add up across a space (no kerning across it in this font), and a longer text is wider.
    EXPECT_NEAR(Width(m_plain, u"Hello Hello"), 2 * t_hello + Width(m_plain, u" "), 0.01);
    ZVGPlatformFontRef t_bold = Make("DejaVu Sans", 7);
    ZVGPlatformFontRef t_large = Make("DejaVu Sans", 5, 32);
    EXPECT_GT(Width(t_bold, u"Hello"), t_hello);
    EXPECT_NEAR(Width(t_large, u"Hello"), 2 * t_hello, 1.0);
    ZVGPlatformFontRelease(t_bold);
    ZVGPlatformFontRelease(t_large);
    // An unknown family still gives a font: fontconfig's default.
    ZVGPlatformFontRef t_unknown = Make("No Such Family Anywhere", 5);
    EXPECT_GT(Width(t_unknown, u"Hello"), 0);
    ZVGPlatformFontRelease(t_unknown);
    EXPECT_EQ(Width(m_plain, u""), 0);
}

TEST_F(PlatformTextTest, CompactingTheLibraryEmptiesTheMeasureCacheAndWidthsComeBackTheSame)
{
    float t_first = Width(m_plain, u"compact me");
    uint64_t t_cached = ZVGTextMeasureGetLayoutCount();
    EXPECT_EQ(Width(m_plain, u"compact me"), t_first);
    EXPECT_EQ(ZVGTextMeasureGetLayoutCount(), t_cached);
    ZVGraphicsCompact();
    EXPECT_EQ(Width(m_plain, u"compact me"), t_first);
    EXPECT_EQ(ZVGTextMeasureGetLayoutCount(), t_cached + 1);
    // The cache works again after compacting.
    EXPECT_EQ(Width(m_plain, u"compact me"), t_first);
    EXPECT_EQ(ZVGTextMeasureGetLayoutCount(), t_cached + 1);
}

TEST_F(PlatformTextTest, TheCacheMeasuresATextOnceAndKeysOnTheFontNotItsAddress)
{
    ZVGTextMeasureCacheClear();
    uint64_t t_before = ZVGTextMeasureGetLayoutCount();
    float t_first = Width(m_plain, u"cached text");
    uint64_t t_after_first = ZVGTextMeasureGetLayoutCount();
    EXPECT_GT(t_after_first, t_before);
    EXPECT_EQ(Width(m_plain, u"cached text"), t_first);
    EXPECT_EQ(ZVGTextMeasureGetLayoutCount(), t_after_first);
    // Another transform measures again.
    const float t_scaled[4] = {2, 0, 0, 2};
    Width(m_plain, u"cached text", t_scaled);
    EXPECT_GT(ZVGTextMeasureGetLayoutCount(), t_after_first);
    // A font freed and a different one made (perhaps at the same address) gets its own widths: every font
    // has its own serial.
    ZVGPlatformFontRef t_small = Make("DejaVu Sans", 5, 8);
    uint64_t t_serial = ZVGPlatformFontGetSerial(t_small);
    float t_small_width = Width(t_small, u"cached text");
    ZVGPlatformFontRelease(t_small);
    ZVGPlatformFontRef t_large = Make("DejaVu Sans", 5, 40);
    EXPECT_NE(ZVGPlatformFontGetSerial(t_large), t_serial);
    EXPECT_GT(Width(t_large, u"cached text"), 4 * t_small_width);
    ZVGPlatformFontRelease(t_large);
}

TEST_F(PlatformTextTest, RightToLeftAndMixedLinesShapeInDirectionRuns)
{
    // Hebrew alone: one right-to-left run.
    std::vector<Run> t_hebrew = Shape(m_plain, u"\u05E9\u05DC\u05D5\u05DD");
    ASSERT_EQ(t_hebrew.size(), 1u);
    EXPECT_TRUE(t_hebrew[0].rtl);
    EXPECT_EQ(t_hebrew[0].glyphs.size(), 4u);
    // Latin, Hebrew, Latin: three runs in logical order, the middle one right-to-left.
    std::vector<Run> t_mixed = Shape(m_plain, u"abc \u05E9\u05DC\u05D5\u05DD def");
    ASSERT_EQ(t_mixed.size(), 3u);
    EXPECT_FALSE(t_mixed[0].rtl);
    EXPECT_TRUE(t_mixed[1].rtl);
    EXPECT_FALSE(t_mixed[2].rtl);
    EXPECT_EQ(t_mixed[0].units + t_mixed[1].units + t_mixed[2].units, 12u);
    // Arabic joins: the letters of a word take their connected forms, so their glyphs differ from the
    // letters shaped one by one.
    std::u16string t_word = u"\u0633\u0644\u0627\u0645";
    std::vector<Run> t_arabic = Shape(m_plain, t_word);
    ASSERT_EQ(t_arabic.size(), 1u);
    EXPECT_TRUE(t_arabic[0].rtl);
    EXPECT_FALSE(t_arabic[0].fallback);
    std::vector<uint32_t> t_isolated;
    for (char16_t c : t_word)
        t_isolated.push_back(Shape(m_plain, std::u16string(1, c))[0].glyphs[0]);
    std::vector<uint32_t> t_joined = t_arabic[0].glyphs;
    std::reverse(t_joined.begin(), t_joined.end());
    EXPECT_NE(t_joined, t_isolated);
    EXPECT_GT(Width(m_plain, t_word), 0);
}

// A short text measured in two pieces gives, to the bit, the widths of the pieces shaped alone: cut where its
// second word's space begins, over faces whose layout tables give Latin and text of no script other lookups
// (digits kerned as Latin only, for one), and cut inside a kerned pair or a ligature. Most are taken from
// one shaping of the whole text.
TEST_F(PlatformTextTest, ATextMeasuredInPiecesGivesTheWidthsOfItsPiecesShapedAlone)
{
    const char *const kFamilies[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Nimbus Sans", "Nimbus Roman",
                                     "URW Bookman", "P052", "C059", "URW Gothic"};
    const float kSizes[] = {9, 12, 14, 20};
    // Each text and where it is cut (0: at its space).
    const std::pair<std::u16string, uint32_t> kTexts[] = {
        {u"Button 12", 0}, {u"Button 0.", 0}, {u"Hello world", 0}, {u"AV To", 0}, {u"fi fl", 0},
        {u"x, y", 0},      {u"(a) 1.5", 0},   {u"WAVE 77", 0},     {u"a b", 0},   {u"1 2", 0},
        {u"Te 7-", 0},     {u"LT ,", 0},      {u"Yo ...", 0},      {u"Ty 10%", 0}, {u"Wave 1/2", 0},
        {u"AVATAR", 1},    {u"office", 2},    {u"To", 1},          {u"fi", 1},    {u"Wave", 1}};
    uint32_t t_cases = 0, t_whole = 0;
    for (const char *t_family : kFamilies)
        for (uint32_t t_weight : {5u, 7u})
            for (float t_size : kSizes)
            {
                ZVGPlatformFontRef t_font = Make(t_family, t_weight, t_size);
                for (const auto &[t_text, t_at] : kTexts)
                {
                    uint32_t t_cut = t_at != 0 ? t_at : uint32_t(t_text.find(u' '));
                    const uint32_t t_pieces[4] = {0, t_cut, t_cut, uint32_t(t_text.size()) - t_cut};
                    float t_expected = 0;
                    t_expected += ZVGPlatformTextMeasureUncached(t_font, t_text.data(), 2 * t_cut);
                    t_expected += ZVGPlatformTextMeasureUncached(t_font, t_text.data() + t_cut, 2 * t_pieces[3]);
                    ZVGTextMeasureCacheClear();
                    uint64_t t_before = ZVGTextMeasureGetLayoutCount();
                    float t_width = ZVGPlatformTextMeasurePieces(t_font, t_text.data(), uint32_t(t_text.size()),
                                                                 t_pieces, 2, nullptr);
                    t_whole += ZVGTextMeasureGetLayoutCount() - t_before == 1;
                    EXPECT_EQ(t_width, t_expected) << t_family << " " << t_weight << " " << t_size << " text "
                                                   << t_cut << " in " << t_text.size();
                    // Known now: the same again without shaping.
                    t_before = ZVGTextMeasureGetLayoutCount();
                    EXPECT_EQ(ZVGPlatformTextMeasurePieces(t_font, t_text.data(), uint32_t(t_text.size()), t_pieces, 2,
                                                           nullptr),
                              t_expected);
                    EXPECT_EQ(ZVGTextMeasureGetLayoutCount(), t_before);
                    t_cases += 1;
                }
                ZVGPlatformFontRelease(t_font);
            }
    EXPECT_GT(t_whole, t_cases / 2) << t_whole << " of " << t_cases;
    EXPECT_LT(t_whole, t_cases) << "some pieces must be refused and shaped alone";
}

// Shaping answers each character's glyph and each glyph's advance from what the face's FreeType font answered
// before, and leaves out the fraction features where there is no fraction slash: over faces, sizes and
// scripts, every run comes out as that font alone shapes it with every feature (its glyphs, and its advance
// to the bit), fractions too, and a short label's glyphs with their advances and offsets; again after the
// measures (and the answers kept with them) are dropped.
TEST_F(PlatformTextTest, ShapingGivesWhatTheFacesOwnFontGives)
{
    const char *const kFamilies[] = {"DejaVu Sans", "DejaVu Serif", "Nimbus Sans", "Nimbus Roman", "URW Gothic"};
    const float kSizes[] = {9, 14, 13.25f, 40};
    const std::u16string kTexts[] = {u"Button 12",         u"AVATAR office fi", u"caf\u00E9 na\u00EFve \u00C6r\u00F8",
                                     u"\u0391\u03B8\u03AE\u03BD\u03B1", u"\u041C\u043E\u0441\u043A\u0432\u0430",
                                     u"e\u0301 n\u0303o",  u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 12",
                                     u"\u05E9\u05DC\u05D5\u05DD abc", u"Wy.Ta,Vo; 1/2 %",
                                     u"3\u20444 of 12\u204434"};
    FT_Library t_library = nullptr;
    ASSERT_EQ(g_freetype.FT_Init_FreeType(&t_library), 0);
    hb_buffer_t *t_buffer = g_harfbuzz.hb_buffer_create();
    // The units [p_first, p_first + p_count) of p_text shaped in p_font as one run; the glyphs' count.
    auto t_shape_in = [&](hb_font_t *p_font, const std::u16string &p_text, uint32_t p_first, uint32_t p_count,
                          bool p_right_to_left) {
        g_harfbuzz.hb_buffer_clear_contents(t_buffer);
        g_harfbuzz.hb_buffer_add_utf16(t_buffer, reinterpret_cast<const uint16_t *>(p_text.data()), int(p_text.size()),
                                       p_first, int(p_count));
        g_harfbuzz.hb_buffer_set_direction(t_buffer, p_right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        g_harfbuzz.hb_buffer_guess_segment_properties(t_buffer);
        g_harfbuzz.hb_shape(p_font, t_buffer, nullptr, 0);
        return g_harfbuzz.hb_buffer_get_length(t_buffer);
    };
    uint32_t t_runs = 0, t_labels = 0;
    for (const char *t_family : kFamilies)
        for (float t_size : kSizes)
        {
            // The face fontconfig gives the family, at the size, in a font of the test's own.
            FcPattern *t_pattern = g_fontconfig.FcPatternCreate();
            g_fontconfig.FcPatternAddString(t_pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(t_family));
            g_fontconfig.FcPatternAddInteger(t_pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
            g_fontconfig.FcPatternAddDouble(t_pattern, FC_PIXEL_SIZE, t_size);
            g_fontconfig.FcConfigSubstitute(nullptr, t_pattern, FcMatchPattern);
            g_fontconfig.FcDefaultSubstitute(t_pattern);
            FcResult t_result;
            FcPattern *t_match = g_fontconfig.FcFontMatch(nullptr, t_pattern, &t_result);
            g_fontconfig.FcPatternDestroy(t_pattern);
            ASSERT_NE(t_match, nullptr);
            FcChar8 *t_file = nullptr;
            int t_index = 0;
            ASSERT_EQ(g_fontconfig.FcPatternGetString(t_match, FC_FILE, 0, &t_file), FcResultMatch);
            g_fontconfig.FcPatternGetInteger(t_match, FC_INDEX, 0, &t_index);
            std::string t_path = reinterpret_cast<const char *>(t_file);
            g_fontconfig.FcPatternDestroy(t_match);
            FT_Face t_ft = nullptr;
            ASSERT_EQ(g_freetype.FT_New_Face(t_library, t_path.c_str(), t_index, &t_ft), 0);
            uint32_t t_size_26_6 = uint32_t(t_size * 64 + 0.5f);
            ASSERT_EQ(g_freetype.FT_Set_Char_Size(t_ft, 0, t_size_26_6, 72, 72), 0);
            hb_font_t *t_own = g_harfbuzz.hb_ft_font_create_referenced(t_ft);
            ZVGPlatformFontRef t_font = Make(t_family, 5, t_size);
            for (int t_pass = 0; t_pass < 2; t_pass++)
            {
                ZVGTextMeasureCacheClear();
                for (const std::u16string &t_text : kTexts)
                {
                    std::string t_case = std::string(t_family) + " " + std::to_string(t_size) + " text " +
                                         std::to_string(&t_text - kTexts);
                    ZVGShapedText *t_shaped = nullptr;
                    ASSERT_TRUE(ZVGPlatformTextShape(t_font, t_text.data(), uint32_t(t_text.size()), t_shaped));
                    for (uint32_t r = 0; r < ZVGShapedTextGetRunCount(t_shaped); r++)
                    {
                        const ZVGShapedRun &t_run = ZVGShapedTextGetRun(t_shaped, r);
                        if (t_run.fallback)
                            continue;
                        t_runs += 1;
                        unsigned t_count =
                            t_shape_in(t_own, t_text, t_run.first_unit, t_run.unit_count, t_run.right_to_left);
                        const hb_glyph_info_t *t_infos = g_harfbuzz.hb_buffer_get_glyph_infos(t_buffer, nullptr);
                        const hb_glyph_position_t *t_positions =
                            g_harfbuzz.hb_buffer_get_glyph_positions(t_buffer, nullptr);
                        std::vector<uint32_t> t_glyphs;
                        float t_advance = 0;
                        for (unsigned i = 0; i < t_count; i++)
                        {
                            t_glyphs.push_back(t_infos[i].codepoint);
                            t_advance += t_positions[i].x_advance / 64.0f;
                        }
                        EXPECT_EQ(std::vector<uint32_t>(t_run.glyphs, t_run.glyphs + t_run.glyph_count), t_glyphs)
                            << t_case << " run " << r;
                        EXPECT_EQ(t_run.advance, t_advance) << t_case << " run " << r;
                    }
                    ZVGShapedTextDestroy(t_shaped);
                }
                // A label measured whole, glyph by glyph.
                for (const std::u16string t_label : {u"Button 12", u"AVATAR office fi", u"Wy.Ta,Vo; 1/2 %"})
                {
                    const uint32_t t_whole[2] = {0, uint32_t(t_label.size())};
                    ZVGPlatformTextMeasurePieces(t_font, t_label.data(), uint32_t(t_label.size()), t_whole, 1, nullptr);
                    const ZVGShapedGlyph *t_kept = nullptr;
                    uint32_t t_kept_count = 0;
                    ASSERT_TRUE(ZVGPlatformTextFindShapedWhole(t_path.c_str(), t_index, t_size_26_6, t_label.data(),
                                                               uint32_t(t_label.size()), t_kept, t_kept_count))
                        << t_family << " " << t_size;
                    unsigned t_count = t_shape_in(t_own, t_label, 0, uint32_t(t_label.size()), false);
                    const hb_glyph_info_t *t_infos = g_harfbuzz.hb_buffer_get_glyph_infos(t_buffer, nullptr);
                    const hb_glyph_position_t *t_positions =
                        g_harfbuzz.hb_buffer_get_glyph_positions(t_buffer, nullptr);
                    ASSERT_EQ(t_kept_count, t_count) << t_family << " " << t_size;
                    for (unsigned i = 0; i < t_count; i++)
                    {
                        EXPECT_EQ(t_kept[i].glyph, t_infos[i].codepoint) << t_family << " " << t_size << " glyph " << i;
                        EXPECT_EQ(t_kept[i].x_advance, t_positions[i].x_advance) << t_family << " " << t_size;
                        EXPECT_EQ(t_kept[i].x_offset, t_positions[i].x_offset) << t_family << " " << t_size;
                        EXPECT_EQ(t_kept[i].y_offset, t_positions[i].y_offset) << t_family << " " << t_size;
                    }
                    t_labels += 1;
                }
            }
            ZVGPlatformFontRelease(t_font);
            g_harfbuzz.hb_font_destroy(t_own);
            g_freetype.FT_Done_Face(t_ft);
        }
    g_harfbuzz.hb_buffer_destroy(t_buffer);
    g_freetype.FT_Done_FreeType(t_library);
    // Most runs are the faces' own; the rest came from fallbacks and are not compared.
    EXPECT_GT(t_runs, 2 * std::size(kFamilies) * std::size(kSizes) * std::size(kTexts) / 2);
    EXPECT_EQ(t_labels, 2 * 3 * std::size(kFamilies) * std::size(kSizes));
}

TEST_F(PlatformTextTest, CombiningMarksAddNoAdvance)
{
    // e with a combining acute: the mark sits on the e and the cluster is as wide as the e.
    std::vector<Run> t_runs = Shape(m_plain, u"e\u0301");
    ASSERT_EQ(t_runs.size(), 1u);
    EXPECT_GE(t_runs[0].glyphs.size(), 1u);
    EXPECT_NEAR(Width(m_plain, u"e\u0301"), Width(m_plain, u"e"), 0.01);
    EXPECT_NEAR(Width(m_plain, u"ne\u0301e"), Width(m_plain, u"nee"), 0.01);
}

TEST_F(PlatformTextTest, ACharacterTheFontLacksComesFromAFallbackFont)
{
    // A CJK ideograph: DejaVu Sans has none.
    const codepoint_t t_char = 0x4E2D;
    ASSERT_FALSE(ZVGPlatformFontHasGlyph(m_plain, t_char));
    ZVStringRef t_family = nullptr;
    if (!ZVGFontFindFamilyForChar(t_char, t_family))
        GTEST_SKIP() << "no font on this machine has U+4E2D";
    ZVValueRelease(t_family);
    std::vector<Run> t_runs = Shape(m_plain, u"ab\u4E2Dcd");
    ASSERT_EQ(t_runs.size(), 3u);
    EXPECT_FALSE(t_runs[0].fallback);
    EXPECT_TRUE(t_runs[1].fallback);
    EXPECT_FALSE(t_runs[2].fallback);
    EXPECT_EQ(t_runs[1].units, 1u);
    // The fallback glyph is real (not the missing-glyph box) and has an advance.
    ASSERT_EQ(t_runs[1].glyphs.size(), 1u);
    EXPECT_NE(t_runs[1].glyphs[0], 0u);
    EXPECT_GT(t_runs[1].advance, 8);
}

TEST_F(PlatformTextTest, ListsFamiliesAndTakesFontFiles)
{
    ZVProperListRef t_names = nullptr;
    ASSERT_TRUE(ZVGFontListFamilyNames(t_names));
    bool t_found = false;
    for (uint32_t i = 0; i < ZVProperListGetLength(t_names); i++)
        t_found = t_found || ZVStringIsEqualToCString(static_cast<ZVStringRef>(ZVProperListFetchElementAtIndex(t_names, i)),
                                                      "DejaVu Sans", kZVStringOptionExact);
    EXPECT_TRUE(t_found);
    ZVValueRelease(t_names);
    // A file that is not there is refused; removing a path never added succeeds.
    ZVStringRef t_missing = ZVSTR("/nonexistent/font.ttf");
    EXPECT_FALSE(ZVGFontAddFile(t_missing));
    EXPECT_TRUE(ZVGFontRemoveFile(t_missing));
    // A real file is taken once.
    ZVStringRef t_file = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", t_file));
    EXPECT_TRUE(ZVGFontAddFile(t_file));
    EXPECT_TRUE(ZVGFontAddFile(t_file));
    EXPECT_TRUE(ZVGFontRemoveFile(t_file));
    ZVValueRelease(t_file);
}

// The tests run under the project's font configuration (tests/fonts): the families are those of the setup
// script's packages, whatever else the machine has, and the classic names find the faces that stand for them.
TEST_F(PlatformTextTest, TheTestsSeeThePackagesFontsWithTheClassicNamesMapped)
{
    const std::vector<std::string> kFamilies = {
        "C059",        "D050000L",       "DejaVu Sans",    "DejaVu Sans Mono", "DejaVu Serif",
        "Droid Sans Fallback", "Nimbus Mono PS", "Nimbus Roman", "Nimbus Sans", "Nimbus Sans Narrow",
        "P052",        "Standard Symbols PS", "URW Bookman", "URW Gothic",     "Z003"};
    ZVProperListRef t_names = nullptr;
    ASSERT_TRUE(ZVGFontListFamilyNames(t_names));
    std::vector<std::string> t_listed;
    for (uint32_t i = 0; i < ZVProperListGetLength(t_names); i++)
        t_listed.emplace_back(ZVStringGetCString(static_cast<ZVStringRef>(ZVProperListFetchElementAtIndex(t_names, i))));
    ZVValueRelease(t_names);
    std::sort(t_listed.begin(), t_listed.end());
    t_listed.erase(std::unique(t_listed.begin(), t_listed.end()), t_listed.end());
    EXPECT_EQ(t_listed, kFamilies);

    const std::pair<const char *, const char *> kNames[] = {
        {"Helvetica", "Nimbus Sans"},      {"Arial", "Nimbus Sans"},        {"Times", "Nimbus Roman"},
        {"Courier", "Nimbus Mono PS"},     {"Palatino", "P052"},            {"Symbol", "Standard Symbols PS"},
        {"Geneva", "Nimbus Sans"},         {"Chicago", "Nimbus Sans"},      {"Charcoal", "Nimbus Sans"},
        {"New York", "DejaVu Serif"},      {"Monaco", "DejaVu Sans Mono"},
        {"No Such Family Here", "DejaVu Sans"}};
    for (const auto &[t_name, t_face] : kNames)
    {
        ZVGPlatformFontRef t_font = Make(t_name, 5);
        ASSERT_NE(t_font, nullptr) << t_name;
        EXPECT_STREQ(ZVStringGetCString(ZVGPlatformFontGetFamily(t_font)), t_face) << t_name;
        ZVGPlatformFontRelease(t_font);
    }
}

// Sizes and styles come from the faces fontconfig holds: a scalable family has the one size 0; an unknown
// family has neither.
TEST_F(PlatformTextTest, ListsAFamilysSizesAndStyles)
{
    auto t_strings = [](ZVProperListRef p_list) {
        std::vector<std::string> t_items;
        for (uint32_t i = 0; i < ZVProperListGetLength(p_list); i++)
        {
            ZVValueRef t_item = ZVProperListFetchElementAtIndex(p_list, i);
            ZVStringRef t_text = nullptr;
            if (ZVValueGetTypeCode(t_item) == kZVValueTypeCodeString)
                t_text = static_cast<ZVStringRef>(ZVValueRetain(t_item));
            else
                EXPECT_TRUE(ZVValueCopyDescription(t_item, t_text));
            char *t_utf8 = nullptr;
            EXPECT_TRUE(ZVStringConvertToUTF8String(t_text, t_utf8));
            t_items.emplace_back(t_utf8);
            ZVMemoryDeallocate(t_utf8);
            ZVValueRelease(t_text);
        }
        ZVValueRelease(p_list);
        return t_items;
    };
    ZVProperListRef t_list = nullptr;
    ASSERT_TRUE(ZVGFontListFamilySizes(ZVSTR("DejaVu Sans"), t_list));
    EXPECT_EQ(t_strings(t_list), std::vector<std::string>{"0"});
    ASSERT_TRUE(ZVGFontListFamilyStyles(ZVSTR("dejavu sans"), t_list));
    std::vector<std::string> t_styles = t_strings(t_list);
    ASSERT_GE(t_styles.size(), 2u);
    EXPECT_EQ(t_styles[0], "plain");
    EXPECT_EQ(t_styles[1], "bold");
    ASSERT_TRUE(ZVGFontListFamilySizes(ZVSTR("No Such Family Here"), t_list));
    EXPECT_TRUE(t_strings(t_list).empty());
    ASSERT_TRUE(ZVGFontListFamilyStyles(ZVSTR("No Such Family Here"), t_list));
    EXPECT_TRUE(t_strings(t_list).empty());
}
