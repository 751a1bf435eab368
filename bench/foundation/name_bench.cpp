// Names, string creation and text hashing, each beside a plain C++ equivalent doing the same work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/hash.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{
// Times creating and finding names, making strings from C strings and from UTF-8, and hashing a
// megabyte of text. The inputs are function-local statics built on first use, so the two sides of
// a pair read the same data. The name baselines imitate caseless names with an unordered_map keyed
// by lower-cased text. What a loop creates it also releases or destroys inside the timed part, on
// both sides. The hash function is registered twice because it is compared with two baselines.
constexpr int kNameCount = 100000;

// Mixed-case identifiers, as scripts write handler and property names.
const std::vector<std::string> &NameTexts()
{
    static std::vector<std::string> s_texts = [] {
        std::vector<std::string> t_texts;
        t_texts.reserve(kNameCount);
        for (int i = 0; i < kNameCount; i++)
        {
            // The largest product, 99999 * 7919 = 791892081, fits in an int. The numbers all
            // differ, so no two texts are equal even when case is ignored: i = 2 gives
            // "handlerName15838" and i = 3 gives "HandlerName23757".
            std::string t_text = "handlerName" + std::to_string(i * 7919);
            if (i % 3 == 0)
                t_text[0] = 'H';
            t_texts.push_back(t_text);
        }
        return t_texts;
    }();
    return s_texts;
}

// The same texts in another case, so that lookups exercise caseless matching.
const std::vector<std::string> &OtherCaseTexts()
{
    static std::vector<std::string> s_texts = [] {
        std::vector<std::string> t_texts = NameTexts();
        // Swaps the case of each letter and leaves digits alone, so "handlerName15838" becomes
        // "HANDLERnAME15838". Every text has letters, so each one differs from its original.
        for (std::string &t_text : t_texts)
            for (char &c : t_text)
                c = std::isupper((unsigned char)c) ? std::tolower((unsigned char)c) : std::toupper((unsigned char)c);
        return t_texts;
    }();
    return s_texts;
}

// Returns a lower-cased copy, the key under which the baseline tables store and find a text. The
// cast to unsigned char is needed because std::tolower is undefined for negative values other than
// EOF.
std::string Folded(const std::string &p_text)
{
    std::string t_key = p_text;
    for (char &c : t_key)
        c = std::tolower((unsigned char)c);
    return t_key;
}

void NameCreateNew_Ours(benchmark::State &state)
{
    const auto &t_texts = NameTexts();
    for (auto _ : state)
    {
        std::vector<ZVNameRef> t_names;
        t_names.reserve(kNameCount);
        for (const std::string &t_text : t_texts)
        {
            ZVNameRef t_name;
            if (!ZVNameCreateWithNativeChars(t_text.data(), (uint32_t)t_text.size(), t_name))
                state.SkipWithError("name create failed");
            t_names.push_back(t_name);
        }
        // The names are held until the whole set exists and then released within the timing, as
        // the baseline's table is destroyed within it. References kept longer would let the next
        // iteration find living names, which is the case NameLookupExisting_Ours measures.
        for (ZVNameRef t_name : t_names)
            ZVValueRelease(t_name);
    }
}
BENCHMARK(NameCreateNew_Ours)->Name("name create new x100000/ours")->Unit(benchmark::kMillisecond);

void NameCreateNew_Baseline(benchmark::State &state)
{
    const auto &t_texts = NameTexts();
    for (auto _ : state)
    {
        // The key serves the caseless search and the value keeps the original spelling. The table
        // starts empty in each iteration, so its growth and rehashing are timed too.
        std::unordered_map<std::string, std::string> t_table;
        for (const std::string &t_text : t_texts)
            t_table.emplace(Folded(t_text), t_text);
        benchmark::DoNotOptimize(t_table.size());
    }
}
BENCHMARK(NameCreateNew_Baseline)->Name("name create new x100000/baseline")->Unit(benchmark::kMillisecond);

void NameLookupExisting_Ours(benchmark::State &state)
{
    const auto &t_texts = NameTexts();
    const auto &t_other = OtherCaseTexts();
    // Keeps one reference to every name for the whole run, so that the timed calls meet names that
    // already exist. These are released only after the loop.
    std::vector<ZVNameRef> t_held;
    for (const std::string &t_text : t_texts)
    {
        ZVNameRef t_name;
        ZVNameCreateWithNativeChars(t_text.data(), (uint32_t)t_text.size(), t_name);
        t_held.push_back(t_name);
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < t_other.size(); i++)
        {
            // Every other lookup uses the other case: both must find the existing name.
            const std::string &t_text = (i & 1) ? t_other[i] : t_texts[i];
            ZVNameRef t_name;
            ZVNameCreateWithNativeChars(t_text.data(), (uint32_t)t_text.size(), t_name);
            // Compares search keys and not the names themselves, since a spelling in another case
            // may be another name of the same caseless class. For i = 1, "HANDLERnAME7919" must
            // lead to the same key as the held "handlerName7919".
            if (ZVNameGetCaselessSearchKey(t_name) != ZVNameGetCaselessSearchKey(t_held[i]))
                state.SkipWithError("lookup found another name");
            ZVValueRelease(t_name);
        }
    }
    for (ZVNameRef t_name : t_held)
        ZVValueRelease(t_name);
}
BENCHMARK(NameLookupExisting_Ours)->Name("name lookup existing x100000/ours")->Unit(benchmark::kMillisecond);

void NameLookupExisting_Baseline(benchmark::State &state)
{
    const auto &t_texts = NameTexts();
    const auto &t_other = OtherCaseTexts();
    std::unordered_map<std::string, std::string> t_table;
    for (const std::string &t_text : t_texts)
        t_table.emplace(Folded(t_text), t_text);
    for (auto _ : state)
    {
        for (size_t i = 0; i < t_other.size(); i++)
        {
            const std::string &t_text = (i & 1) ? t_other[i] : t_texts[i];
            // Each probe is folded, even one already in the stored spelling, because the table
            // knows only folded keys. The cost of the copy and the lower-casing is thus part of
            // every lookup.
            auto t_found = t_table.find(Folded(t_text));
            benchmark::DoNotOptimize(t_found);
        }
    }
}
BENCHMARK(NameLookupExisting_Baseline)->Name("name lookup existing x100000/baseline")->Unit(benchmark::kMillisecond);

void StringFromCString_Ours(benchmark::State &state)
{
    const auto &t_texts = NameTexts();
    for (auto _ : state)
        for (const std::string &t_text : t_texts)
        {
            ZVStringRef t_string;
            ZVStringCreateWithCString(t_text.c_str(), t_string);
            ZVValueRelease(t_string);
        }
}
BENCHMARK(StringFromCString_Ours)->Name("string from C string x100000/ours")->Unit(benchmark::kMillisecond);

void StringFromCString_Baseline(benchmark::State &state)
{
    const auto &t_texts = NameTexts();
    for (auto _ : state)
        for (const std::string &t_text : t_texts)
        {
            // The string object itself is allocated on the heap and built from c_str(), so the
            // baseline also has to find the terminator and pay for an object per text.
            std::string *t_copy = new std::string(t_text.c_str());
            benchmark::DoNotOptimize(t_copy->data());
            delete t_copy;
        }
}
BENCHMARK(StringFromCString_Baseline)->Name("string from C string x100000/baseline")->Unit(benchmark::kMillisecond);

// UTF-8 with a non-Latin character in every other text, so both storage forms are made.
const std::vector<std::string> &Utf8Texts()
{
    static std::vector<std::string> s_texts = [] {
        std::vector<std::string> t_texts;
        // Odd texts hold one two-byte sequence; even texts begin with a three-byte sequence
        // followed by a two-byte one. The decoder in StringFromUtf8_Baseline relies on there being
        // no longer sequences.
        for (int i = 0; i < kNameCount; i++)
            t_texts.push_back((i & 1) ? "caf\xc3\xa9 " + std::to_string(i) : "\xe2\x82\xac\xce\xa9 " + std::to_string(i));
        return t_texts;
    }();
    return s_texts;
}

void StringFromUtf8_Ours(benchmark::State &state)
{
    const auto &t_texts = Utf8Texts();
    for (auto _ : state)
        for (const std::string &t_text : t_texts)
        {
            ZVStringRef t_string;
            ZVStringCreateWithBytes((const byte_t *)t_text.data(), (uint32_t)t_text.size(), kZVStringEncodingUTF8,
                                    false, t_string);
            ZVValueRelease(t_string);
        }
}
BENCHMARK(StringFromUtf8_Ours)->Name("string from UTF-8 x100000/ours")->Unit(benchmark::kMillisecond);

// A plain UTF-8 to UTF-16 decoder into a fresh std::u16string.
void StringFromUtf8_Baseline(benchmark::State &state)
{
    const auto &t_texts = Utf8Texts();
    for (auto _ : state)
        for (const std::string &t_text : t_texts)
        {
            std::u16string t_out;
            // No sequence yields more UTF-16 units than it has bytes, so the byte count is an
            // upper bound and push_back never has to reallocate.
            t_out.reserve(t_text.size());
            const unsigned char *p = (const unsigned char *)t_text.data(), *e = p + t_text.size();
            while (p < e)
            {
                uint32_t c = *p++;
                // The longer form must be tested first, since a lead byte of 0xE0 or more also
                // passes the 0xC0 test. The bytes E2 82 AC give 0x2000 | 0x80 | 0x2C = 0x20AC, and
                // C3 A9 give 0xC0 | 0x29 = 0xE9. The length checks keep the reads before the end
                // of the text.
                if (c >= 0xE0 && e - p >= 2)
                    c = ((c & 0x0F) << 12) | ((p[0] & 0x3F) << 6) | (p[1] & 0x3F), p += 2;
                else if (c >= 0xC0 && e - p >= 1)
                    c = ((c & 0x1F) << 6) | (p[0] & 0x3F), p += 1;
                t_out.push_back((char16_t)c);
            }
            benchmark::DoNotOptimize(t_out.data());
        }
}
BENCHMARK(StringFromUtf8_Baseline)->Name("string from UTF-8 x100000/baseline")->Unit(benchmark::kMillisecond);

const std::u16string &MegabyteOfText()
{
    static std::u16string s_text = [] {
        std::u16string t_text;
        // The size is counted in units of two bytes, so 512 * 1024 of them make one megabyte. The
        // sentence has 45 characters with its final space, and the modulo keeps the literal's
        // terminating null out of the text.
        for (size_t i = 0; t_text.size() < 512 * 1024; i++)
            t_text.push_back(u"The quick brown fox jumps over the lazy dog. "[i % 45]);
        return t_text;
    }();
    return s_text;
}

void HashMegabyte_Ours(benchmark::State &state)
{
    const std::u16string &t_text = MegabyteOfText();
    for (auto _ : state)
        benchmark::DoNotOptimize(ZVHashChars(t_text.data(), t_text.size()));
}
BENCHMARK(HashMegabyte_Ours)->Name("hash 1 MB of text, std::hash/ours")->Unit(benchmark::kMicrosecond);

// Does the same work as HashMegabyte_Ours under a second name. The reporter keeps one "ours" time
// per comparison, so the plain loop needs its own partner to be paired with.
void HashMegabyte_OursAgain(benchmark::State &state)
{
    const std::u16string &t_text = MegabyteOfText();
    for (auto _ : state)
        benchmark::DoNotOptimize(ZVHashChars(t_text.data(), t_text.size()));
}
BENCHMARK(HashMegabyte_OursAgain)->Name("hash 1 MB of text, FNV-1a loop/ours")->Unit(benchmark::kMicrosecond);

void HashMegabyte_Baseline(benchmark::State &state)
{
    const std::u16string &t_text = MegabyteOfText();
    for (auto _ : state)
        benchmark::DoNotOptimize(std::hash<std::u16string_view>{}(std::u16string_view(t_text)));
}
BENCHMARK(HashMegabyte_Baseline)->Name("hash 1 MB of text, std::hash/baseline")->Unit(benchmark::kMicrosecond);

// The same FNV-1a over UTF-16 units as a plain loop: what our hash costs beyond the algorithm itself.
void HashMegabyte_PlainLoop(benchmark::State &state)
{
    const std::u16string &t_text = MegabyteOfText();
    for (auto _ : state)
    {
        uint32_t h = 0x811C9DC5;
        for (char16_t c : t_text)
        {
            // The low byte goes in before the high byte, and the product wraps at 2^32 by design.
            // For 'T' (0x0054) the second step mixes in 0 but still multiplies, so a unit costs
            // two steps whatever its value and the text takes 1,048,576 of them.
            h = (h ^ (c & 0xFF)) * 0x01000193;
            h = (h ^ (c >> 8)) * 0x01000193;
        }
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(HashMegabyte_PlainLoop)->Name("hash 1 MB of text, FNV-1a loop/baseline")->Unit(benchmark::kMicrosecond);
} // namespace
