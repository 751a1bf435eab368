// Laying out a megabyte of mixed text in paragraphs, and measuring 100,000 short strings with the measure
// cache warm, each beside HarfBuzz shaping the same text alone with the same face: what the layout and the
// cache cost or save over shaping itself.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/bench_font_file.h"
#include <hb-ft.h>
#include <hb.h>

#include "engine/text/font_cache.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

// Compares the engine's paragraph layout and text measuring with plain HarfBuzz shaping, and a
// relayout after one change with a full relayout. Paragraphs() and ShortStrings() draw from the
// word list below with fixed seeds, so both sides of a pair work on identical text in every run.
// Those texts and the two fonts are function-local statics, built on first use and then shared by
// the benchmarks. A ZVParagraph goes through SetText, Open, layout, Close and delete in that
// order, with only the layout inside the timed loops.
const char16_t *const kWords[] = {u"the",    u"layout", u"of",    u"fields", u"breaks", u"lines",  u"at",
                                  u"spaces", u"and",    u"tabs",  u"\u05E9\u05DC\u05D5\u05DD", u"1234",
                                  u"\u0633\u0644\u0627\u0645", u"caf\u00E9", u"na\u0308ive", u"quickly",
                                  u"jumps",  u"over",   u"lazy",  u"dogs"};
constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// About a megabyte (UTF-16 units) of paragraphs of some 600 units each, words picked pseudo-randomly.
const std::vector<std::u16string> &Paragraphs()
{
    static std::vector<std::u16string> s_paragraphs = [] {
        std::vector<std::u16string> t_paragraphs;
        uint32_t t_seed = 7;
        size_t t_total = 0;
        while (t_total < 1000000)
        {
            std::u16string t_text;
            // The last word may run past 600. The longest word has 7 units and is followed by one
            // separator, so a paragraph holds 600 to 607 units and the outer loop makes some 1,650
            // of them.
            while (t_text.size() < 600)
            {
                // The low bits of this generator repeat with short periods because it wraps at
                // 2^32, so the word is picked from bit 16 up and the separator from bit 8 up.
                // About one separator in 23 is a tab.
                t_seed = t_seed * 1103515245u + 12345u;
                t_text += kWords[(t_seed >> 16) % kWordCount];
                t_text += (t_seed >> 8) % 23 == 0 ? u'\t' : u' ';
            }
            t_total += t_text.size();
            t_paragraphs.push_back(t_text);
        }
        return t_paragraphs;
    }();
    return s_paragraphs;
}

// 100,000 short strings: one to three words.
const std::vector<std::u16string> &ShortStrings()
{
    // Twenty words in groups of one to three give at most 20 + 400 + 8000 = 8,420 different
    // strings, so the 100,000 contain many repeats.
    static std::vector<std::u16string> s_strings = [] {
        std::vector<std::u16string> t_strings;
        uint32_t t_seed = 11;
        for (int i = 0; i < 100000; i++)
        {
            std::u16string t_text;
            // The word count uses the seed as the previous string left it. At the start 11 >> 20
            // is 0, which gives one word; the seed then steps to 3548745448, whose upper half
            // 54149 leaves 9 modulo 20, so the first string is "tabs".
            int t_words = 1 + int((t_seed >> 20) % 3);
            for (int w = 0; w < t_words; w++)
            {
                t_seed = t_seed * 1103515245u + 12345u;
                if (w != 0)
                    t_text += u' ';
                t_text += kWords[(t_seed >> 16) % kWordCount];
            }
            t_strings.push_back(t_text);
        }
        return t_strings;
    }();
    return s_strings;
}

ZVFont *Font()
{
    static ZVFont *s_font = [] {
        ZVFont *t_font = nullptr;
        ZVFontCreate(ZVNAME("DejaVu Sans"), 0, 12, t_font);
        return t_font;
    }();
    return s_font;
}

// The same face at the same size for HarfBuzz alone.
hb_font_t *HarfBuzzFont()
{
    static hb_font_t *s_font = [] {
        hb_blob_t *t_blob = hb_blob_create_from_file(BenchFontFileOf("DejaVu Sans").c_str());
        hb_face_t *t_face = hb_face_create(t_blob, 0);
        hb_font_t *t_font = hb_font_create(t_face);
        // HarfBuzz returns positions in the units of this scale. With 12 * 64 an advance is
        // counted in 64ths, so 480 means 7.5, and Shape() must divide by the same 64. The 12 has
        // to match the size given to ZVFontCreate in Font().
        hb_font_set_scale(t_font, 12 * 64, 12 * 64);
        // The font holds a reference to the face and the face one to the blob, so these calls drop
        // only the local references and the static font keeps both alive.
        hb_face_destroy(t_face);
        hb_blob_destroy(t_blob);
        return t_font;
    }();
    return s_font;
}

// Shapes the whole text as one run, without breaking lines or splitting it by direction, and
// returns the sum of the advances. The caller owns the buffer and passes the same one again, which
// spares an allocation for each text.
float Shape(hb_buffer_t *p_buffer, const std::u16string &p_text)
{
    hb_buffer_clear_contents(p_buffer);
    hb_buffer_add_utf16(p_buffer, reinterpret_cast<const uint16_t *>(p_text.data()), int(p_text.size()), 0,
                        int(p_text.size()));
    // Clearing the buffer also reset its script and direction, so they are guessed anew for each
    // text, from the first character that belongs to a definite script. This must come after the
    // text is added and before hb_shape.
    hb_buffer_guess_segment_properties(p_buffer);
    hb_shape(HarfBuzzFont(), p_buffer, nullptr, 0);
    unsigned t_count;
    hb_glyph_position_t *t_positions = hb_buffer_get_glyph_positions(p_buffer, &t_count);
    int32_t t_width = 0;
    for (unsigned i = 0; i < t_count; i++)
        t_width += t_positions[i].x_advance;
    return t_width / 64.0f;
}

void LayoutOurs(benchmark::State &x_state)
{
    std::vector<ZVParagraph *> t_paragraphs;
    for (const std::u16string &t_text : Paragraphs())
    {
        ZVParagraph *t_paragraph = new ZVParagraph;
        ZVStringRef t_string;
        ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(t_text.data()), uint32_t(t_text.size()), t_string);
        t_paragraph->SetText(t_string);
        ZVValueRelease(t_string);
        t_paragraph->Open(Font());
        t_paragraphs.push_back(t_paragraph);
    }
    for (auto _ : x_state)
    {
        uint32_t t_lines = 0;
        for (ZVParagraph *t_paragraph : t_paragraphs)
        {
            ZVParagraphLayout(t_paragraph, 400);
            // Adds one for each paragraph that has lines, so the sum counts paragraphs and not
            // lines. It gives DoNotOptimize a result that depends on the layout.
            t_lines += t_paragraph->GetLines() != nullptr ? 1 : 0;
        }
        benchmark::DoNotOptimize(t_lines);
    }
    for (ZVParagraph *t_paragraph : t_paragraphs)
    {
        t_paragraph->Close();
        delete t_paragraph;
    }
}

// A field's recompute after one paragraph changed: only that paragraph is laid out again, against laying
// out every paragraph as before.
std::vector<ZVParagraph *> OpenParagraphs()
{
    std::vector<ZVParagraph *> t_paragraphs;
    for (const std::u16string &t_text : Paragraphs())
    {
        ZVParagraph *t_paragraph = new ZVParagraph;
        ZVStringRef t_string;
        ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(t_text.data()), uint32_t(t_text.size()), t_string);
        t_paragraph->SetText(t_string);
        ZVValueRelease(t_string);
        t_paragraph->Open(Font());
        t_paragraphs.push_back(t_paragraph);
    }
    return t_paragraphs;
}

// Ends what OpenParagraphs() began: each paragraph is closed before it is deleted, and the vector
// is emptied so that the caller keeps no dangling pointers.
void CloseParagraphs(std::vector<ZVParagraph *> &x_paragraphs)
{
    for (ZVParagraph *t_paragraph : x_paragraphs)
    {
        t_paragraph->Close();
        delete t_paragraph;
    }
    x_paragraphs.clear();
}

void RelayoutOneChangedOurs(benchmark::State &x_state)
{
    std::vector<ZVParagraph *> t_paragraphs = OpenParagraphs();
    // Lays out everything before timing starts, at the same width as the timed loop. Without this
    // the first iteration would also pay for the first layout of every paragraph.
    for (ZVParagraph *t_paragraph : t_paragraphs)
        ZVParagraphEnsureLayout(t_paragraph, 400, 1);
    size_t t_changed = 0;
    for (auto _ : x_state)
    {
        // Marks a different paragraph in each iteration, going round the list, so the result does
        // not hang on one paragraph's content. The timed work still includes one
        // ZVParagraphEnsureLayout call for every paragraph, changed or not.
        t_paragraphs[t_changed]->SetNeedsLayout(true);
        t_changed = (t_changed + 1) % t_paragraphs.size();
        uint32_t t_laid = 0;
        for (ZVParagraph *t_paragraph : t_paragraphs)
            t_laid += ZVParagraphEnsureLayout(t_paragraph, 400, 1) ? 1 : 0;
        benchmark::DoNotOptimize(t_laid);
    }
    CloseParagraphs(t_paragraphs);
}

// Unlike the other baselines this one is the engine's own layout, run over every paragraph in each
// iteration. The ratio of the pair is therefore the share of a full relayout that one change
// costs.
void RelayoutOneChangedBaseline(benchmark::State &x_state)
{
    std::vector<ZVParagraph *> t_paragraphs = OpenParagraphs();
    for (auto _ : x_state)
    {
        for (ZVParagraph *t_paragraph : t_paragraphs)
            ZVParagraphLayout(t_paragraph, 400);
        benchmark::DoNotOptimize(t_paragraphs.front()->GetLines());
    }
    CloseParagraphs(t_paragraphs);
}

void LayoutBaseline(benchmark::State &x_state)
{
    hb_buffer_t *t_buffer = hb_buffer_create();
    for (auto _ : x_state)
    {
        float t_width = 0;
        for (const std::u16string &t_text : Paragraphs())
            t_width += Shape(t_buffer, t_text);
        benchmark::DoNotOptimize(t_width);
    }
    hb_buffer_destroy(t_buffer);
}

void MeasureOurs(benchmark::State &x_state)
{
    // Warm: every string measured once before timing.
    for (const std::u16string &t_text : ShortStrings())
        ZVFontMeasureCharsFloat(Font(), reinterpret_cast<const unichar_t *>(t_text.data()), uint32_t(t_text.size()));
    for (auto _ : x_state)
    {
        float t_width = 0;
        for (const std::u16string &t_text : ShortStrings())
            t_width += ZVFontMeasureCharsFloat(Font(), reinterpret_cast<const unichar_t *>(t_text.data()),
                                               uint32_t(t_text.size()));
        benchmark::DoNotOptimize(t_width);
    }
}

// Has no cache of results: every string is shaped again in each iteration, including the repeats.
void MeasureBaseline(benchmark::State &x_state)
{
    hb_buffer_t *t_buffer = hb_buffer_create();
    for (auto _ : x_state)
    {
        float t_width = 0;
        for (const std::u16string &t_text : ShortStrings())
            t_width += Shape(t_buffer, t_text);
        benchmark::DoNotOptimize(t_width);
    }
    hb_buffer_destroy(t_buffer);
}

} // namespace

// ComparisonReporter splits a name at its last slash and pairs the results whose left parts are
// equal. Here the key is "text/layout a 1 MB field" and the side is "ours", so both names of a
// pair must match up to that slash.
BENCHMARK(LayoutOurs)->Name("text/layout a 1 MB field/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LayoutBaseline)->Name("text/layout a 1 MB field/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(MeasureOurs)->Name("text/measure 100000 short strings warm/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(MeasureBaseline)->Name("text/measure 100000 short strings warm/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(RelayoutOneChangedOurs)
    ->Name("text/recompute a 1 MB field after one paragraph changed/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RelayoutOneChangedBaseline)
    ->Name("text/recompute a 1 MB field after one paragraph changed/baseline")
    ->Unit(benchmark::kMillisecond);
