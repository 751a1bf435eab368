// The htmlText of a styled field of 1 MB of text (10,000 paragraphs of runs in five styles: plain, bold,
// coloured, linked, italic with metadata) written out and set back into the field, beside a plain string
// copy of the same htmlText bytes, and beside Python's html.parser parsing the same page into a list of its
// events (python3 in a child process, which times its own parse so that its start-up is left out). Each
// comparison is made at 1x, 4x and 16x: a field of that many times the paragraphs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "bench/support/bench_scales.h"
#include "engine/text/field.h"
#include "engine/text/field_html.h"
#include "engine/text/paragraph.h"
#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{
// Multiplied by the scale in BuildHTML, so the field has 10,000 paragraphs at 1x and 160,000 at
// 16x.
constexpr uint32_t kParagraphs = 10000;
// The id under which paragraphs are set and fetched. The constructor and the round trip must use
// the same one, so that an export reads the paragraphs that were last set.
constexpr uint32_t kCard = 7;

// About 100 characters per paragraph: 1 MB of text.
const char *const kPieces[] = {"The quick brown fox ", "jumps over ", "the lazy dog ", "and runs ",
                               "far away into the trees beyond the river bank, where nobody sees it."};

std::string BuildHTML(uint32_t p_scale)
{
    std::string t_html;
    for (uint32_t i = 0; i < kParagraphs * p_scale; i++)
    {
        // Paragraphs 0, 7, 14 and so on carry paragraph attributes, 1,429 of the 10,000 at 1x, so
        // that the export and the import also handle paragraphs that are not plain.
        t_html += i % 7 == 0 ? "<p align=\"center\" leftindent=\"10\">" : "<p>";
        t_html += kPieces[0];
        t_html += "<b>";
        t_html += kPieces[1];
        t_html += "</b><font color=\"#FF0000\">";
        t_html += kPieces[2];
        t_html += "</font><a href=\"http://example.com/";
        // The addresses repeat after 50 paragraphs, so a larger scale adds more links but no new
        // addresses.
        t_html += std::to_string(i % 50);
        t_html += "\">";
        t_html += kPieces[3];
        t_html += "</a><i><span metadata=\"m\">";
        t_html += kPieces[4];
        t_html += "</span></i></p>\n";
    }
    return t_html;
}

// A field with its page, shared by the benchmarks of one scale. The round trip replaces the
// field's paragraphs at each pass, while html stays as the constructor exported it.
struct Fixture
{
    ZVField field;
    ZVStringRef html = nullptr;
    bool ready = false;

    explicit Fixture(uint32_t p_scale)
    {
        std::string t_html = BuildHTML(p_scale);
        // The length is passed in 32 bits, which leaves ample room: a paragraph comes to about 240
        // bytes with its markup, so the page is some 38 MB at 16x.
        ZVParagraph *t_ring = ZVFieldImportHTMLBytes(&field, t_html.data(), uint32_t(t_html.size()), false);
        // The steps run in this order and stop at the first that fails, which leaves ready false.
        // The page kept in html is the field's own export, not the text from BuildHTML, so the
        // string copy and Python work on what the engine writes.
        ready = t_ring != nullptr && field.SetParagraphs(t_ring, kCard, false) &&
                ZVFieldExportHTML(&field, field.GetParagraphs(kCard), 0, INT32_MAX, false, html);
    }
};

// The field at the benchmark's scale (its argument), made at its first use.
Fixture &Shared(const benchmark::State &p_state)
{
    static Fixture *s_fixtures[kBenchScaleCount] = {};
    size_t t_index = BenchScaleIndex(p_state);
    // A fixture that could not be built is kept too and not tried again; that is why each
    // benchmark checks ready before it uses one.
    if (s_fixtures[t_index] == nullptr)
        s_fixtures[t_index] = new Fixture(uint32_t(kBenchScales[t_index]));
    return *s_fixtures[t_index];
}

// Each pass exports the field, parses the result and sets it back, so the next pass exports what
// this one imported. Both directions are timed together.
void HTMLTextRoundTripOurs(benchmark::State &x_state)
{
    Fixture &t_fixture = Shared(x_state);
    if (!t_fixture.ready)
    {
        x_state.SkipWithError("the field could not be built");
        return;
    }
    size_t t_bytes = 0;
    for (auto _ : x_state)
    {
        ZVStringRef t_html = nullptr;
        if (!ZVFieldExportHTML(&t_fixture.field, t_fixture.field.GetParagraphs(kCard), 0, INT32_MAX, false, t_html))
        {
            x_state.SkipWithError("export failed");
            return;
        }
        t_bytes = ZVStringGetLength(t_html);
        ZVParagraph *t_ring = ZVFieldImportHTML(&t_fixture.field, t_html);
        // Released before the import's result is checked, so that the failing path frees the page
        // as well.
        ZVValueRelease(t_html);
        if (t_ring == nullptr || !t_fixture.field.SetParagraphs(t_ring, kCard, false))
        {
            x_state.SkipWithError("import failed");
            // The library requires the loop to be left at once after SkipWithError.
            return;
        }
    }
    // The rate counts the page once per pass, although it is both written and parsed, and takes
    // its length from the last export.
    x_state.SetBytesProcessed(int64_t(x_state.iterations()) * int64_t(t_bytes));
}

void HTMLTextRoundTripBaseline(benchmark::State &x_state)
{
    Fixture &t_fixture = Shared(x_state);
    if (!t_fixture.ready)
    {
        x_state.SkipWithError("the field could not be built");
        return;
    }
    uint32_t t_length = 0;
    // Fetched once outside the loop, so that a pass times only the making and release of the copy.
    const char_t *t_bytes = ZVStringGetNativeCharPtrAndLength(t_fixture.html, t_length);
    for (auto _ : x_state)
    {
        ZVStringRef t_copy = nullptr;
        if (!ZVStringCreateWithNativeChars(t_bytes, t_length, t_copy))
        {
            x_state.SkipWithError("copy failed");
            return;
        }
        // Keeps the compiler from treating the copy as unused.
        benchmark::DoNotOptimize(t_copy);
        ZVValueRelease(t_copy);
    }
    x_state.SetBytesProcessed(int64_t(x_state.iterations()) * int64_t(t_length));
}
// Only feed and close lie between the two clock readings; reading the page comes before them. The
// assertion guards against a parse that did little: a paragraph as BuildHTML writes it gives 18
// events, counting the line break after it, thus 180,000 at 1x. If it fails, no time is printed
// and the exit status is not zero.
const char *const kPythonParser = "import sys, time\n"
                                  "from html.parser import HTMLParser\n"
                                  "class Events(HTMLParser):\n"
                                  "    def __init__(self):\n"
                                  "        super().__init__(convert_charrefs=True)\n"
                                  "        self.events = []\n"
                                  "    def handle_starttag(self, tag, attrs):\n"
                                  "        self.events.append((tag, attrs))\n"
                                  "    def handle_endtag(self, tag):\n"
                                  "        self.events.append(tag)\n"
                                  "    def handle_data(self, data):\n"
                                  "        self.events.append(data)\n"
                                  "text = open(sys.argv[1], encoding='utf-8').read()\n"
                                  "parser = Events()\n"
                                  "start = time.perf_counter()\n"
                                  "parser.feed(text)\n"
                                  "parser.close()\n"
                                  "elapsed = time.perf_counter() - start\n"
                                  "assert len(parser.events) > 100000\n"
                                  "print(elapsed)\n";

void HTMLTextPythonParser(benchmark::State &x_state)
{
    Fixture &t_fixture = Shared(x_state);
    if (!t_fixture.ready)
    {
        x_state.SkipWithError("the field could not be built");
        return;
    }
    // The process id keeps the files of runs made at the same time apart.
    std::string t_base = "/tmp/quorvane_bench_html_" + std::to_string(getpid());
    char *t_utf8 = nullptr;
    if (!ZVStringConvertToUTF8String(t_fixture.html, t_utf8))
    {
        x_state.SkipWithError("the page could not be written");
        return;
    }
    // The stream is a temporary, closed at the end of the statement, so the page is complete on
    // disk before Python opens it. The script below is written the same way.
    std::ofstream(t_base + ".html", std::ios::binary) << t_utf8;
    ZVMemoryDeallocate(t_utf8);
    std::ofstream(t_base + ".py") << kPythonParser;
    std::string t_command = "python3 " + t_base + ".py " + t_base + ".html";
    for (auto _ : x_state)
    {
        FILE *t_pipe = popen(t_command.c_str(), "r");
        double t_seconds = -1;
        // pclose waits for the child and returns its exit status, so a script that stopped with an
        // error counts as a failure.
        if (t_pipe == nullptr || std::fscanf(t_pipe, "%lf", &t_seconds) != 1 || pclose(t_pipe) != 0 || t_seconds <= 0)
        {
            x_state.SkipWithError("python3 html.parser failed");
            // Leaves the loop without returning, so that the two files are still removed below.
            break;
        }
        // Reports the script's own figure as the time of the pass, which takes effect because the
        // benchmark is registered with UseManualTime.
        x_state.SetIterationTime(t_seconds);
    }
    std::remove((t_base + ".html").c_str());
    std::remove((t_base + ".py").c_str());
}
} // namespace

// Each comparison at each scale, the smaller scales first. Python's parse of the page at 16x takes seconds,
// so it runs three times there.
[[maybe_unused]] const bool s_registered = [] {
    for (int t_scale : kBenchScales)
    {
        std::string t_at = BenchAtScale(t_scale);
        std::string t_python = "html text of a 1 MB styled field set and read vs python html.parser" + t_at;
        std::string t_copy = "html text of a 1 MB styled field and set back" + t_at;
        // The round trip is registered twice because its peers are timed differently: here by
        // wall-clock time, as Python's perf_counter is, and below by processor time on both sides,
        // the library's default.
        benchmark::RegisterBenchmark((t_python + "/ours").c_str(), HTMLTextRoundTripOurs)
            ->Arg(t_scale)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        // The number of passes is fixed, five at 1x and 4x, so the library does not search for one
        // by running the script again and again.
        benchmark::RegisterBenchmark((t_python + "/baseline").c_str(), HTMLTextPythonParser)
            ->Arg(t_scale)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(t_scale >= 16 ? 3 : 5);
        benchmark::RegisterBenchmark((t_copy + "/ours").c_str(), HTMLTextRoundTripOurs)
            ->Arg(t_scale)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((t_copy + "/baseline").c_str(), HTMLTextRoundTripBaseline)
            ->Arg(t_scale)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
