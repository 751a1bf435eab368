// A property set's entries kept as their bytes: one block of the bytes as the file has them, which
// references the keys and frames it shares with the blocks made before it.
#include "engine/objects/kept_property_texts.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/objects/record_cipher.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/record_pool.h"
#include "foundation/string.h"
#include "foundation/value.h"

struct ZVKeptPropertyKeys
{
    uint32_t references;
    uint32_t count;
    // How many of the first frames lie in their first words, the second masked out.
    uint32_t first_word_count;
    ZVArrayFramedKey frames[];
};

struct ZVKeptPropertyTexts
{
    uint16_t count;
    // The pool the block was taken from, or kZVKeptFromHeap.
    uint8_t size_class;
    uint32_t entry_bytes;
    ZVKeptPropertyKeys *keys;
    uint8_t entries[];
};

// Blocks are taken by the ten thousand at a load, and given back together when the stack goes: from pools
// of a few sizes, each at most half again the size below it, and from the heap above them.
constexpr uint32_t kZVKeptSizes[] = {64, 96, 128, 192, 256, 384, 512};
constexpr uint32_t kZVKeptSizeClasses = sizeof(kZVKeptSizes) / sizeof(kZVKeptSizes[0]);
constexpr uint8_t kZVKeptFromHeap = 0xFF;
// The smallest class of each run of 32 bytes.
constexpr uint8_t kZVKeptClassOfSize[16] = {0, 0, 1, 2, 3, 3, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6};
static_assert(kZVKeptSizes[kZVKeptSizeClasses - 1] == 32 * sizeof(kZVKeptClassOfSize));
static ZVRecordPool s_kept_pools[kZVKeptSizeClasses] = {
    ZVRecordPoolMake(kZVKeptSizes[0]), ZVRecordPoolMake(kZVKeptSizes[1]), ZVRecordPoolMake(kZVKeptSizes[2]),
    ZVRecordPoolMake(kZVKeptSizes[3]), ZVRecordPoolMake(kZVKeptSizes[4]), ZVRecordPoolMake(kZVKeptSizes[5]),
    ZVRecordPoolMake(kZVKeptSizes[6])};

bool ZVKeptPropertyKeysCreate(const ZVArrayFramedKey *p_frames, uint32_t p_count, ZVKeptPropertyKeys *&r_keys)
{
    uint32_t t_count = 0;
    for (; t_count < p_count && t_count < kZVKeptPropertyTextsMostEntries && p_frames[t_count].key != nullptr;
         t_count++)
    {
        uint32_t j = 0;
        while (j < t_count && p_frames[j].key != p_frames[t_count].key)
            j++;
        if (j != t_count)
            break;
    }
    ZVKeptPropertyKeys *t_keys;
    if (!ZVMemoryAllocate(sizeof(ZVKeptPropertyKeys) + t_count * sizeof(ZVArrayFramedKey), t_keys))
        return false;
    t_keys->references = 1;
    t_keys->count = t_count;
    t_keys->first_word_count = 0;
    for (uint32_t i = 0; i < t_count; i++)
    {
        t_keys->frames[i] = p_frames[i];
        ZVValueRetain(p_frames[i].key);
        if (t_keys->first_word_count == i && (p_frames[i].mask[1] | p_frames[i].words[1]) == 0)
            t_keys->first_word_count = i + 1;
    }
    r_keys = t_keys;
    return true;
}

void ZVKeptPropertyKeysRelease(ZVKeptPropertyKeys *p_keys)
{
    if (--p_keys->references != 0)
        return;
    for (uint32_t i = 0; i < p_keys->count; i++)
        ZVValueRelease(p_keys->frames[i].key);
    ZVMemoryDeallocate(p_keys);
}

// The eight bytes p_offset on from p_bytes, of which p_held are readable, as a word read as the frames'
// words were; those past the readable ones as zeroes.
static inline uint64_t s_word_at(const uint8_t *p_bytes, size_t p_held, size_t p_offset)
{
    uint64_t t_word = 0;
    if (p_held > p_offset)
        memcpy(&t_word, p_bytes + p_offset, p_held - p_offset < 8 ? p_held - p_offset : 8);
    return t_word;
}

// The entry at x_at framed by p_frame, x_at then moved past it: as ZVArrayReadFramedText reads it, but
// needing only the bytes that the frame and the text take (the frame's bytes lie before its count, which
// the mask keeps to), so that the last entries of a file are kept too.
[[gnu::always_inline]] static inline bool s_read_entry(const ZVArrayFramedKey &p_frame, const uint8_t *&x_at,
                                                       const uint8_t *p_end)
{
    size_t t_held = size_t(p_end - x_at);
    uint64_t t_first, t_second;
    if (t_held >= 16) [[likely]]
    {
        memcpy(&t_first, x_at, 8);
        memcpy(&t_second, x_at + 8, 8);
    }
    else
    {
        t_first = s_word_at(x_at, t_held, 0);
        t_second = s_word_at(x_at, t_held, 8);
    }
    // A place with no key has no frame: its words are zeroes that any bytes would match.
    if (p_frame.key == nullptr || t_held < p_frame.count_at + 2 ||
        (((t_first & p_frame.mask[0]) ^ p_frame.words[0]) | ((t_second & p_frame.mask[1]) ^ p_frame.words[1])) != 0)
        return false;
    const uint8_t *t_count = x_at + p_frame.count_at;
    uint32_t t_length = uint32_t(t_count[0]) << 8 | t_count[1];
    const uint8_t *t_text = t_count + 2;
    if (t_length - 1 >= 0x7fffu || size_t(p_end - t_text) < t_length)
        return false;
    x_at = t_text + t_length;
    return true;
}

// s_read_entry for a frame of the keys, which has a key, where it lies in its first word and the bytes
// hold sixteen; the frame's other entries are read as s_read_entry reads them.
[[gnu::always_inline]] static inline bool s_read_first_word_entry(const ZVArrayFramedKey &p_frame,
                                                                  const uint8_t *&x_at, const uint8_t *p_end)
{
    if (size_t(p_end - x_at) < 16) [[unlikely]]
        return s_read_entry(p_frame, x_at, p_end);
    uint64_t t_first;
    memcpy(&t_first, x_at, 8);
    if ((t_first & p_frame.mask[0]) != p_frame.words[0])
        return false;
    const uint8_t *t_count = x_at + p_frame.count_at;
    uint32_t t_length = uint32_t(t_count[0]) << 8 | t_count[1];
    const uint8_t *t_text = t_count + 2;
    if (t_length - 1 >= 0x7fffu || size_t(p_end - t_text) < t_length)
        return false;
    x_at = t_text + t_length;
    return true;
}

// Whether every text of the p_count entries in the block's bytes is ASCII.
static bool s_texts_are_ascii(const ZVKeptPropertyKeys *p_keys, uint32_t p_count, const uint8_t *p_entries)
{
    const uint8_t *t_at = p_entries;
    for (uint32_t i = 0; i < p_count; i++)
    {
        const uint8_t *t_count = t_at + p_keys->frames[i].count_at;
        uint32_t t_length = uint32_t(t_count[0]) << 8 | t_count[1];
        if (!ZVRecordBytesAreASCII(t_count + 2, t_length))
            return false;
        t_at = t_count + 2 + t_length;
    }
    return true;
}

static void s_give_back(ZVKeptPropertyTexts *p_kept)
{
    if (p_kept->size_class == kZVKeptFromHeap)
        ZVMemoryDeallocate(p_kept);
    else
        ZVRecordPoolDelete(s_kept_pools[p_kept->size_class], p_kept);
}

bool ZVKeptPropertyTextsRead(ZVKeptPropertyKeys *p_keys, const ZVArrayFramedKey *p_frames, uint32_t p_count,
                             bool (*p_fetch_keys)(ZVKeptPropertyKeys *&r_keys), const uint8_t *&x_at,
                             const uint8_t *p_end, ZVKeptPropertyTexts *&r_kept)
{
    r_kept = nullptr;
    const uint8_t *t_start = x_at;
    const uint8_t *t_at = t_start;
    ZVKeptPropertyKeys *t_keys = p_keys;
    if (t_keys != nullptr)
    {
        // The keys' frames have keys, and most lie in their first words.
        if (p_count > t_keys->count)
            return true;
        uint32_t i = 0;
        for (uint32_t t_first_words = p_count < t_keys->first_word_count ? p_count : t_keys->first_word_count;
             i < t_first_words; i++)
            if (!s_read_first_word_entry(t_keys->frames[i], t_at, p_end))
                return true;
        for (; i < p_count; i++)
            if (!s_read_entry(t_keys->frames[i], t_at, p_end))
                return true;
    }
    else
    {
        for (uint32_t i = 0; i < p_count; i++)
            if (!s_read_entry(p_frames[i], t_at, p_end))
                return true;
        // Places that name one key twice keep no texts.
        if (!p_fetch_keys(t_keys))
            return false;
        if (p_count > t_keys->count)
            return true;
    }
    size_t t_bytes = size_t(t_at - t_start);
    size_t t_size = sizeof(ZVKeptPropertyTexts) + t_bytes;
    uint8_t t_class = t_size <= kZVKeptSizes[kZVKeptSizeClasses - 1] ? kZVKeptClassOfSize[(t_size - 1) / 32]
                                                                       : kZVKeptSizeClasses;
    void *t_block;
    size_t t_capacity;
    if (t_class < kZVKeptSizeClasses)
    {
        if (!ZVRecordPoolTake(s_kept_pools[t_class], t_block))
            return false;
        t_capacity = kZVKeptSizes[t_class];
    }
    else
    {
        if (!ZVMemoryAllocate(t_size, t_block))
            return false;
        t_class = kZVKeptFromHeap;
        t_capacity = t_size;
    }
    ZVKeptPropertyTexts *t_kept = static_cast<ZVKeptPropertyTexts *>(t_block);
    t_kept->count = uint16_t(p_count);
    t_kept->size_class = t_class;
    t_kept->entry_bytes = uint32_t(t_bytes);
    // The bytes are moved sixteen at a time where both ends have room for the last sixteen, instead of by a
    // call, and looked at as they go: when no byte has its high bit set, every text is ASCII. Otherwise (a
    // length of 128 or more, a key or text that is not ASCII) the texts are looked at one by one.
    size_t t_rounded = (t_bytes + 15) & ~size_t(15);
    bool t_ascii;
    if (t_capacity - sizeof(ZVKeptPropertyTexts) >= t_rounded && size_t(p_end - t_start) >= t_rounded)
    {
        bool t_high;
#if defined(__SSE2__)
        __m128i t_bits = _mm_setzero_si128();
        for (size_t i = 0; i < t_rounded; i += 16)
        {
            __m128i t_word = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t_start + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(t_kept->entries + i), t_word);
            t_bits = _mm_or_si128(t_bits, t_word);
        }
        t_high = _mm_movemask_epi8(t_bits) != 0;
#else
        uint64_t t_bits = 0;
        for (size_t i = 0; i < t_rounded; i += 16)
        {
            uint64_t t_words[2];
            memcpy(t_words, t_start + i, 16);
            memcpy(t_kept->entries + i, t_words, 16);
            t_bits |= t_words[0] | t_words[1];
        }
        t_high = (t_bits & 0x8080808080808080u) != 0;
#endif
        // A high bit may also be one of the bytes moved past the entries, which were not theirs.
        t_ascii = !t_high || s_texts_are_ascii(t_keys, p_count, t_kept->entries);
    }
    else
    {
        memcpy(t_kept->entries, t_start, t_bytes);
        t_ascii = s_texts_are_ascii(t_keys, p_count, t_kept->entries);
    }
    if (!t_ascii)
    {
        s_give_back(t_kept);
        return true;
    }
    t_kept->keys = t_keys;
    t_keys->references++;
    x_at = t_at;
    r_kept = t_kept;
    return true;
}

bool ZVKeptPropertyTextsCreateArray(const ZVKeptPropertyTexts *p_kept, ZVArrayRef &r_array)
{
    ZVArrayKeyedText t_texts[kZVKeptPropertyTextsMostEntries];
    const uint8_t *t_at = p_kept->entries;
    const uint8_t *t_end = t_at + p_kept->entry_bytes;
    // The block holds the entries found so framed when it was made, and it is never changed: each text's
    // length lies where its frame says.
    for (uint32_t i = 0; i < p_kept->count; i++)
    {
        const ZVArrayFramedKey &t_frame = p_kept->keys->frames[i];
        const uint8_t *t_count = t_at + t_frame.count_at;
        uint32_t t_length = uint32_t(t_count[0]) << 8 | t_count[1];
        t_texts[i] = {t_frame.key, reinterpret_cast<const char_t *>(t_count + 2), t_length};
        t_at = t_count + 2 + t_length;
    }
    ZVArrayRef t_array;
    if (!ZVArrayCreateMutableOfASCIITextsInTurn(t_texts, p_kept->count, reinterpret_cast<const char_t *>(t_end),
                                                t_array))
        return false;
    if (t_array == nullptr)
        return ZVErrorThrowGeneric(ZVSTR("kept property texts are damaged"));
    r_array = t_array;
    return true;
}

void ZVKeptPropertyTextsDestroy(ZVKeptPropertyTexts *p_kept)
{
    ZVKeptPropertyKeysRelease(p_kept->keys);
    s_give_back(p_kept);
}
