// Caseless comparison and search of native text, beside a plain byte loop over the same fold table and
// beside ICU's u_strcasecmp over the same text in UTF-16.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{
// Length in bytes of each of the two texts, and also of the haystack built from the first.
constexpr size_t kTextLength = 4096;

// Mixed-case letters and spaces; the two texts differ only in case.
std::string MakeText(bool p_upper)
{
    std::string t_text;
    for (size_t i = 0; i < kTextLength; i++)
    {
        // 7 and 26 share no factor, so the steps reach every letter: a, h, o, v, c and so on.
        char c = char('a' + (i * 7) % 26);
        // Each ninth character is a space. Elsewhere one text has capitals where i % 3 is 0 and
        // the other where it is not, so every letter differs in case: position 0 is 'A' against
        // 'a', position 1 is 'h' against 'H'.
        if (i % 9 == 8)
            c = ' ';
        else if (p_upper ? (i % 3 != 0) : (i % 3 == 0))
            c = char(c - 'a' + 'A');
        t_text += c;
    }
    return t_text;
}

// The fixtures shared by all the benchmarks here, as std::string for the byte loops and as native
// strings for the library. The member initialisers run before the constructor body, which needs
// left and needle already filled.
struct Texts
{
    std::string left = MakeText(false), right = MakeText(true);
    // Found once, near the end.
    std::string needle = "QuorNeedle";
    std::string haystack;
    ZVStringRef left_string = nullptr, right_string = nullptr, needle_string = nullptr, haystack_string = nullptr;

    Texts()
    {
        // The parts add up to 4032 + 10 + 54 = 4096 characters, so a search passes over 4032
        // characters before it matches. The inserted word has the opposite case to needle in every
        // letter, so an exact search would not find it.
        haystack = left.substr(0, kTextLength - 64) + "qUORnEEDLE" + left.substr(0, 54);
        ZVStringCreateWithCString(left.c_str(), left_string);
        ZVStringCreateWithCString(right.c_str(), right_string);
        ZVStringCreateWithCString(needle.c_str(), needle_string);
        ZVStringCreateWithCString(haystack.c_str(), haystack_string);
    }
};

// Built on the first call. The benchmarks call this ahead of their loops, so the construction is
// not timed.
Texts &GetTexts()
{
    static Texts s_texts;
    return s_texts;
}

bool PlainCaselessEqual(const std::string &p_left, const std::string &p_right)
{
    // Differing lengths settle the answer at once, and the loop can then use one index for both.
    // The benchmark's texts match throughout, so the loop runs its full 4096 steps.
    if (p_left.size() != p_right.size())
        return false;
    // The table is indexed by byte_t because a signed char of 0x80 or above would make a negative
    // index.
    const byte_t *a = reinterpret_cast<const byte_t *>(p_left.data());
    const byte_t *b = reinterpret_cast<const byte_t *>(p_right.data());
    for (size_t i = 0; i < p_left.size(); i++)
        if (kZVNativeLowerTable[a[i]] != kZVNativeLowerTable[b[i]])
            return false;
    return true;
}

// Returns the offset of the first match, 4032 for the benchmark's haystack, or -1 when there is
// none. An empty needle matches at 0 if the loop is entered, which it is even for an empty text.
long PlainCaselessFind(const std::string &p_text, const std::string &p_needle)
{
    const byte_t *t = reinterpret_cast<const byte_t *>(p_text.data());
    const byte_t *n = reinterpret_cast<const byte_t *>(p_needle.data());
    size_t m = p_text.size(), k = p_needle.size();
    // Written as a sum because m - k would wrap round to a huge value when the needle is longer
    // than the text. With 4096 and 10 the last start tried is 4086.
    for (size_t i = 0; i + k <= m; i++)
    {
        size_t j = 0;
        while (j < k && kZVNativeLowerTable[t[i + j]] == kZVNativeLowerTable[n[j]])
            j++;
        if (j == k)
            return long(i);
    }
    return -1;
}

void CaselessCompareOurs(benchmark::State &p_state)
{
    Texts &t_texts = GetTexts();
    for (auto _ : p_state)
        benchmark::DoNotOptimize(
            ZVStringIsEqualTo(t_texts.left_string, t_texts.right_string, kZVStringOptionCaseless));
}

void CaselessCompareByteLoop(benchmark::State &p_state)
{
    Texts &t_texts = GetTexts();
    for (auto _ : p_state)
        benchmark::DoNotOptimize(PlainCaselessEqual(t_texts.left, t_texts.right));
}

void CaselessCompareICUStrcasecmp(benchmark::State &p_state)
{
    Texts &t_texts = GetTexts();
    // Copying each char to one UTF-16 unit is a correct conversion only because the texts are
    // plain ASCII. It happens before the loop, so ICU is timed on the comparison alone.
    std::u16string t_left(t_texts.left.begin(), t_texts.left.end());
    std::u16string t_right(t_texts.right.begin(), t_texts.right.end());
    for (auto _ : p_state)
        benchmark::DoNotOptimize(u_strcasecmp(t_left.c_str(), t_right.c_str(), U_FOLD_CASE_DEFAULT));
}

void CaselessFindOurs(benchmark::State &p_state)
{
    Texts &t_texts = GetTexts();
    for (auto _ : p_state)
    {
        // The offset comes back through a reference while the call itself returns another result;
        // both are passed to DoNotOptimize so that neither counts as unused.
        uint32_t t_offset = 0;
        benchmark::DoNotOptimize(ZVStringFirstIndexOf(t_texts.haystack_string, t_texts.needle_string, 0,
                                                      kZVStringOptionCaseless, t_offset));
        benchmark::DoNotOptimize(t_offset);
    }
}

void CaselessFindByteLoop(benchmark::State &p_state)
{
    Texts &t_texts = GetTexts();
    for (auto _ : p_state)
        benchmark::DoNotOptimize(PlainCaselessFind(t_texts.haystack, t_texts.needle));
}
} // namespace

BENCHMARK(CaselessCompareOurs)->Name("native_caseless_compare/ours");
BENCHMARK(CaselessCompareByteLoop)->Name("native_caseless_compare/baseline");
// The same function is registered a second time under another name, so that the ICU baseline has
// its own "ours" partner.
BENCHMARK(CaselessCompareOurs)->Name("native_caseless_compare_vs_icu/ours");
BENCHMARK(CaselessCompareICUStrcasecmp)->Name("native_caseless_compare_vs_icu/baseline");
BENCHMARK(CaselessFindOurs)->Name("native_caseless_find/ours");
BENCHMARK(CaselessFindByteLoop)->Name("native_caseless_find/baseline");
