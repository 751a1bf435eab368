// Text chunk iteration beside plain loops over a std::string doing the same work: "item i of" on a long
// line, and walking every word of a megabyte of text.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/string.h"
#include "foundation/text_chunk.h"

namespace
{
constexpr int kItemCount = 10000;
constexpr int kLookups = 100;

const std::string &ItemLine()
{
    // Gives "item0,item31,item62" and so on up to "item309969", with items of varied length. The
    // comma is written before each item but the first, so there are 9999 commas and none at the
    // end.
    static const std::string s_line = [] {
        std::string t_line;
        for (int i = 0; i < kItemCount; i++)
        {
            if (i != 0)
                t_line += ',';
            t_line += "item" + std::to_string(i * 31);
        }
        return t_line;
    }();
    return s_line;
}

// About 1 MB of words of varied length separated by spaces and line ends.
const std::string &Prose()
{
    static const std::string s_text = [] {
        static const char *const s_words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a",
                                              "lazy", "dog", "while", "stacks", "of", "cards", "wait"};
        std::string t_text;
        t_text.reserve(1 << 20);
        // The size is tested before each word, so the text stops at the first word and separator
        // that reach 1 MiB and may run a few bytes over.
        for (uint32_t i = 0; t_text.size() < (1u << 20); i++)
        {
            t_text += s_words[(i * 7) % 14];
            // The line end is tested first, so it wins where both rules hold: at i = 54 the
            // remainders are 10 and 4 and a line end is written. The double spaces make sure a run
            // of blanks has to count as one break.
            t_text += (i % 11 == 10) ? "\n" : (i % 5 == 4) ? "  " : " ";
        }
        return t_text;
    }();
    return s_text;
}

// The caller owns the string returned and must release it; null means that it could not be
// created. The length is passed explicitly, so no terminator is relied on.
ZVStringRef MakeString(const std::string &p_text)
{
    ZVStringRef t_string;
    if (!ZVStringCreateWithNativeChars(p_text.data(), uint32_t(p_text.size()), t_string))
        return nullptr;
    return t_string;
}

// The item numbers looked up: spread evenly over the line, the last one included.
int LookupAt(int p_lookup)
{
    // Dividing by kLookups - 1 makes the last look-up land exactly on the last item: 0 gives 1, 1
    // gives 102 and 99 gives 10000. The largest product, 99 * 9999, is well within an int.
    return 1 + (p_lookup * (kItemCount - 1)) / (kLookups - 1);
}

void ItemOf_Ours(benchmark::State &state)
{
    ZVAutoRelease<ZVStringRef> t_line(MakeString(ItemLine()));
    if (t_line.Get() == nullptr)
        return state.SkipWithError("string create failed");
    for (auto _ : state)
    {
        uint64_t t_sum = 0;
        for (int k = 0; k < kLookups; k++)
        {
            // A new iterator for each look-up makes each one walk from the start of the line. Over
            // the hundred look-ups that adds up to 500,050 calls of Next in one round.
            std::unique_ptr<ZVTextChunkIterator> t_iterator(ZVChunkCreateTextIterator(
                t_line, nullptr, kZVTextChunkTypeItem, kZVLineEndString, kZVCommaString, kZVStringOptionExact));
            // The iterator starts ahead of the first item, so item i takes i calls of Next.
            for (int i = LookupAt(k); i > 0; i--)
                t_iterator->Next();
            t_sum += t_iterator->GetOffset() + t_iterator->GetLength();
        }
        benchmark::DoNotOptimize(t_sum);
    }
}
BENCHMARK(ItemOf_Ours)->Name("item i of a 10000-item line x100/ours")->Unit(benchmark::kMicrosecond);

void ItemOf_Baseline(benchmark::State &state)
{
    const std::string &t_line = ItemLine();
    for (auto _ : state)
    {
        uint64_t t_sum = 0;
        for (int k = 0; k < kLookups; k++)
        {
            // The first item is already located here, so the loop below takes one step fewer than
            // the iterator does: i - 1 for item i.
            size_t t_start = 0, t_end = t_line.find(',');
            for (int i = LookupAt(k); i > 1; i--)
            {
                t_start = t_end + 1;
                t_end = t_line.find(',', t_start);
            }
            // No comma follows the last item, so the search gives npos and the end of the line is
            // used. LookupAt never goes past the last item, so the loop never steps on from npos.
            if (t_end == std::string::npos)
                t_end = t_line.size();
            t_sum += t_start + (t_end - t_start);
        }
        benchmark::DoNotOptimize(t_sum);
    }
}
BENCHMARK(ItemOf_Baseline)->Name("item i of a 10000-item line x100/baseline")->Unit(benchmark::kMicrosecond);

void WordWalk_Ours(benchmark::State &state)
{
    ZVAutoRelease<ZVStringRef> t_text(MakeString(Prose()));
    if (t_text.Get() == nullptr)
        return state.SkipWithError("string create failed");
    for (auto _ : state)
    {
        // Creating the iterator is timed too, but it is made once for a walk over the whole text.
        std::unique_ptr<ZVTextChunkIterator> t_iterator(ZVChunkCreateTextIterator(
            t_text, nullptr, kZVTextChunkTypeWord, kZVLineEndString, kZVCommaString, kZVStringOptionExact));
        uint64_t t_count = 0, t_length = 0;
        while (t_iterator->Next())
        {
            t_count++;
            t_length += t_iterator->GetLength();
        }
        benchmark::DoNotOptimize(t_count + t_length);
    }
    // Lets the report show bytes per second; both sides use the length of the same text.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Prose().size()));
}
BENCHMARK(WordWalk_Ours)->Name("words of 1 MB of text/ours")->Unit(benchmark::kMillisecond);

void WordWalk_Baseline(benchmark::State &state)
{
    const std::string &t_text = Prose();
    for (auto _ : state)
    {
        uint64_t t_count = 0, t_length = 0;
        size_t i = 0, n = t_text.size();
        while (i < n)
        {
            // The range from tab to carriage return also takes in line feed, vertical tab and form
            // feed. Skipping the whole run keeps double spaces from yielding empty words.
            while (i < n && (t_text[i] == ' ' || (t_text[i] >= '\t' && t_text[i] <= '\r')))
                i++;
            // The text ends in a separator, so the last pass finds only blanks; without this test
            // it would count one empty word.
            if (i >= n)
                break;
            size_t t_start = i;
            while (i < n && !(t_text[i] == ' ' || (t_text[i] >= '\t' && t_text[i] <= '\r')))
                i++;
            t_count++;
            t_length += i - t_start;
        }
        benchmark::DoNotOptimize(t_count + t_length);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Prose().size()));
}
BENCHMARK(WordWalk_Baseline)->Name("words of 1 MB of text/baseline")->Unit(benchmark::kMillisecond);
} // namespace
