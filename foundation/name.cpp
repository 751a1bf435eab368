// The global name table.
//
// Buckets are chains of names. Within a chain the members of one caseless class stand together: the
// class head (the first-made name of the class, its own key) first, the members made later right after it.
// Classes are pushed at the front of their bucket, so a walk meets one head, then its members, then the next
// head. The table is sized by the number of classes, not of names: members never lengthen a search for a
// class, since the walk steps over them.
#include "foundation/name_private.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/error.h"
#include "foundation/hash.h"
#include "foundation/large_pages.h"
#include "foundation/memory.h"
#include "foundation/native_codepage.h"
#include "foundation/string.h"
#include "foundation/string_bytes.h"
#include "foundation/string_compare.h"
#include "foundation/string_private.h"

ZVNameRef kZVEmptyName = nullptr;
ZVNameRef kZVTrueName = nullptr;
ZVNameRef kZVFalseName = nullptr;

static constexpr uint32_t kZVNameMinimumBucketCount = 1024;
static constexpr uint32_t kZVFNVOffsetBasis = 0x811C9DC5u;
static constexpr uint32_t kZVFNVPrime = 0x01000193u;

// The longest native text looked up from a stack buffer when a name is made from UTF-16 units.
static constexpr uint32_t kZVNameStackTextLength = 256;

// The bucket count in use is a power of two; the array may hold more elements than that (when halving
// could not shrink it), all past the count in use null.
static __ZVName **s_buckets = nullptr;
static uint32_t s_bucket_count = 0;
static uint32_t s_bucket_capacity = 0;
// The number of class heads in the table, not counting the three shared names.
static uint32_t s_class_count = 0;

uint32_t ZVNameTableGetBucketCount()
{
    return s_bucket_count;
}

uint32_t ZVNameTableGetClassCount()
{
    return s_class_count;
}

// The words string_bytes.h reads must be where the record has them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(__ZVName, flags) == kZVStringFlagsOffset && sizeof(__ZVName::flags) == 4);
static_assert(offsetof(__ZVName, string) == kZVNameStringOffset);
#pragma GCC diagnostic pop
static_assert(kZVNameInlineTextFlag == kZVNameFlagInlineText);
static_assert(kZVNameInlineTextMaxLength >= kZVNameShortWordBytes);

// The inverse of the FNV prime squared, modulo 2^32.
static constexpr uint32_t kZVFNVPrimeSquaredInverse = 0xDD4AB5D9u;
static_assert(kZVFNVPrime * kZVFNVPrime * kZVFNVPrimeSquaredInverse == 1u);

// What a name's bucket is chosen by: its hash with the last character's two multiplications undone, which
// for a last unit below 256 is the hash of the text before it XOR that unit. Names that differ only in
// their last character (keys made from a counter: "k1", "k2", ...) then lie in neighbouring buckets, and a
// run of them is found, made and released without a cache miss for each. The mapping is one to one, so
// names that share a hash (every member of a class) still share a bucket.
static inline uint32_t ZVNameBucketKey(uint32_t p_hash)
{
    return p_hash * kZVFNVPrimeSquaredInverse;
}

static inline __ZVName *&ZVNameBucket(uint32_t p_hash)
{
    return s_buckets[ZVNameBucketKey(p_hash) & (s_bucket_count - 1)];
}

// The head of the class that follows the class of p_head in its chain.
static inline __ZVName *ZVNameNextClass(__ZVName *p_head)
{
    __ZVName *t_name = p_head->next;
    while (t_name != nullptr && t_name->key == p_head)
        t_name = t_name->next;
    return t_name;
}

// Redistributes the chains of buckets [p_first, p_end) for a bucket count of p_new_count. Runs of
// consecutive names bound for the same bucket move as a whole; members share their head's hash, so a
// class always lies within one run and stays together. A run only ever moves to a bucket outside the
// range being walked (up when doubling, down when halving), so it is not visited twice.
static void ZVNameMoveChains(uint32_t p_first, uint32_t p_end, uint32_t p_new_count)
{
    uint32_t t_mask = p_new_count - 1;
    for (uint32_t t_bucket = p_first; t_bucket < p_end; t_bucket++)
    {
        __ZVName **t_link = &s_buckets[t_bucket];
        while (*t_link != nullptr)
        {
            __ZVName *t_first = *t_link;
            uint32_t t_index = ZVNameBucketKey(t_first->hash) & t_mask;
            __ZVName *t_last = t_first;
            while (t_last->next != nullptr && (ZVNameBucketKey(t_last->next->hash) & t_mask) == t_index)
                t_last = t_last->next;
            if (t_index == t_bucket)
            {
                t_link = &t_last->next;
                continue;
            }
            *t_link = t_last->next;
            t_last->next = s_buckets[t_index];
            s_buckets[t_index] = t_first;
        }
    }
}

// From this size a table is its own mapping (the allocator maps blocks this large), which is handed out
// zeroed and costs nothing until touched.
constexpr size_t kZVNameFreshTableBytes = size_t(128) << 10;

// The index table is filled in runs of one page of entries; a bit for each run in which an entry was ever
// set lets its growth copy those runs alone.
constexpr uint32_t kZVNameIndexRunShift = 9;
constexpr uint32_t kZVNameIndexRunCount = kZVNameIndexTableLimit >> kZVNameIndexRunShift;
static uint64_t s_index_runs_set[kZVNameIndexRunCount / 64];
static uint32_t s_index_runs_set_count = 0;

// Makes a table of names hold p_count entries, the new ones null. A large table is made afresh and the old
// entries copied in: growing it in place would first fill the whole new part with zeroed small pages,
// where a fresh block is only mapped as its entries are touched (one name of a large index, a literal such
// as 1000003, would otherwise zero megabytes). p_runs, when given, tells which runs of the index table can
// hold entries: only they are copied, since reading and copying the untouched rest of a large old table
// maps every page of both. Large pages are asked for only when the table was filled densely enough for
// them to pay; otherwise each far index would have a whole large page zeroed for it. On failure the table
// stays as it was.
static bool ZVNameResizeTable(uint32_t p_count, __ZVName **&x_table, uint32_t &x_capacity,
                              const uint64_t *p_runs = nullptr, uint32_t p_run_count = 0)
{
    if (size_t(p_count) * sizeof(__ZVName *) < kZVNameFreshTableBytes)
        return ZVMemoryResizeArray(p_count, x_table, x_capacity);
    __ZVName **t_table;
    if (!ZVMemoryNewArray(p_count, t_table))
        return false;
    if (p_runs == nullptr || (uint64_t(p_run_count) << kZVNameIndexRunShift) >= p_count / 4)
        ZVLargePagesAdvise(t_table, size_t(p_count) * sizeof(__ZVName *));
    uint32_t t_kept = x_capacity < p_count ? x_capacity : p_count;
    if (p_runs == nullptr)
    {
        if (t_kept != 0)
            memcpy(t_table, x_table, size_t(t_kept) * sizeof(__ZVName *));
    }
    else
    {
        for (uint32_t t_first = 0; t_first < t_kept; t_first += 1u << kZVNameIndexRunShift)
        {
            uint32_t t_run = t_first >> kZVNameIndexRunShift;
            if ((p_runs[t_run / 64] & (uint64_t(1) << (t_run % 64))) == 0)
                continue;
            uint32_t t_length = t_kept - t_first < (1u << kZVNameIndexRunShift) ? t_kept - t_first
                                                                                 : 1u << kZVNameIndexRunShift;
            memcpy(t_table + t_first, x_table + t_first, size_t(t_length) * sizeof(__ZVName *));
        }
    }
    ZVMemoryDeleteArray(x_table);
    x_table = t_table;
    x_capacity = p_count;
    return true;
}

// Splits each chain of a table of p_old_count buckets between the same bucket and the one p_old_count
// above it in a table twice the size, writing every bucket of the new table once, so that none of it needs
// zeroing or copying first. The chains come out as ZVNameMoveChains leaves them: the runs that stay keep
// their order, and those that move are pushed at the front of their new bucket one after another.
static void ZVNameSplitChains(__ZVName *const *p_old, uint32_t p_old_count, __ZVName **r_new)
{
    for (uint32_t t_bucket = 0; t_bucket < p_old_count; t_bucket++)
    {
        __ZVName *t_low = nullptr;
        __ZVName **t_low_link = &t_low;
        __ZVName *t_high = nullptr;
        __ZVName *t_first = p_old[t_bucket];
        while (t_first != nullptr)
        {
            bool t_moves = (ZVNameBucketKey(t_first->hash) & p_old_count) != 0;
            __ZVName *t_last = t_first;
            while (t_last->next != nullptr && ((ZVNameBucketKey(t_last->next->hash) & p_old_count) != 0) == t_moves)
                t_last = t_last->next;
            __ZVName *t_rest = t_last->next;
            if (t_moves)
            {
                t_last->next = t_high;
                t_high = t_first;
            }
            else
            {
                *t_low_link = t_first;
                t_low_link = &t_last->next;
            }
            t_first = t_rest;
        }
        *t_low_link = nullptr;
        r_new[t_bucket] = t_low;
        r_new[t_bucket + p_old_count] = t_high;
    }
}

// A failed doubling keeps the table as it is; the caller goes on (the out-of-memory error stays pending).
// Apart from the linking of a class head, which it would make save registers each time.
[[gnu::noinline]] static void ZVNameTableGrow()
{
    uint32_t t_new_count = s_bucket_count * 2;
    if (t_new_count <= s_bucket_count)
        return;
    if (s_bucket_capacity >= t_new_count)
    {
        // The array kept its size as the table halved: the buckets above the count in use are null.
        ZVNameMoveChains(0, s_bucket_count, t_new_count);
        s_bucket_count = t_new_count;
        return;
    }
    // A new array, not zeroed, that the split fills: zeroing it, and copying the old buckets in before
    // moving half the chains out again, read and wrote every bucket twice more.
    size_t t_bytes = size_t(t_new_count) * sizeof(__ZVName *);
    __ZVName **t_buckets;
    if (!ZVMemoryAllocate(t_bytes, t_buckets))
        return;
    if (t_bytes >= kZVNameFreshTableBytes)
        ZVLargePagesAdvise(t_buckets, t_bytes);
    ZVNameSplitChains(s_buckets, s_bucket_count, t_buckets);
    ZVMemoryDeleteArray(s_buckets);
    s_buckets = t_buckets;
    s_bucket_capacity = t_new_count;
    s_bucket_count = t_new_count;
}

// Halves the table while it is above the minimum and under a load of 5/16. The chains move down; the array
// keeps its size until the table is back at the minimum. Reallocating it at every halving, in the middle of
// a mass release (an array of a million keys emptied), made the allocator sweep all the blocks freed so far
// each time, which was most of the cost of the release. When the final shrink fails the smaller count is
// still used, over the larger array.
//
// While a large array releases its keys, halving waits: each halving walks every name left in the upper
// half (at a million names, a cache miss each, and most of them released a moment later). The table then
// halves as often as it would have, in one walk over the names that are left.
static uint32_t s_shrink_deferrals = 0;

static void ZVNameTableShrinkIfSparseNow();

// Asked after each class head goes: nothing while halving waits, or while the table holds enough.
static inline void ZVNameTableShrinkIfSparse()
{
    if (s_shrink_deferrals != 0 || s_bucket_count <= kZVNameMinimumBucketCount ||
        uint64_t(s_class_count) * 16 >= uint64_t(s_bucket_count) * 5)
        return;
    ZVNameTableShrinkIfSparseNow();
}

[[gnu::noinline]] static void ZVNameTableShrinkIfSparseNow()
{
    uint32_t t_new_count = s_bucket_count;
    while (t_new_count > kZVNameMinimumBucketCount && (uint64_t(s_class_count) * 16) / t_new_count < 5)
        t_new_count /= 2;
    if (t_new_count == s_bucket_count)
        return;
    ZVNameMoveChains(t_new_count, s_bucket_count, t_new_count);
    s_bucket_count = t_new_count;
    if (t_new_count == kZVNameMinimumBucketCount)
        ZVMemoryResizeArray(t_new_count, s_buckets, s_bucket_capacity);
}

void ZVNameTableDeferShrinking()
{
    s_shrink_deferrals++;
}

void ZVNameTableResumeShrinking()
{
    if (s_shrink_deferrals != 0 && --s_shrink_deferrals == 0 && s_buckets != nullptr)
        ZVNameTableShrinkIfSparse();
}

// After a failed doubling the count passes the bucket count, so the next new class tries again.
static void ZVNameLinkClassHead(__ZVName *p_name)
{
    if (s_class_count >= s_bucket_count)
        ZVNameTableGrow();
    s_class_count += 1;
    p_name->key = p_name;
    __ZVName *&t_bucket = ZVNameBucket(p_name->hash);
    p_name->next = t_bucket;
    t_bucket = p_name;
}

// The names of the indices 0 to kZVNameIndexTableLimit - 1 live in a table by index instead of the chains:
// the keys of arrays filled from a counter are made, found and released without hashing or comparing
// their text or walking a chain, which at a million keys (each step a cache miss) was most of the cost
// of every access and of the release. Digits have no case and do not normalise, so such a name is alone
// in its class: its own key, with no members. The table lends its names; a name leaves it when it dies. It
// grows by doubling up to the limit; a name it cannot hold for want of memory goes into the chains, and
// the finders look there too while any such name lives.
static __ZVName **s_index_names = nullptr;
static uint32_t s_index_name_capacity = 0;
static uint32_t s_chained_index_name_count = 0;

// Set on an index name that is in the chains because the table could not hold it.
constexpr uint32_t kZVNameFlagChainedIndex = 1u << 2;

ZVNameRef ZVNameIndexTableGet(int32_t p_index)
{
    return p_index >= 0 && uint32_t(p_index) < s_index_name_capacity ? s_index_names[p_index] : nullptr;
}

// The index whose canonical decimal text this is ("0", or digits not starting with "0"), within the
// table's limit.
static bool ZVNameIndexOfText(const char_t *p_chars, uint32_t p_count, uint32_t &r_index)
{
    if (p_count == 0 || p_count > 7 || (p_chars[0] == '0' && p_count > 1))
        return false;
    uint32_t t_value = 0;
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (p_chars[i] < '0' || p_chars[i] > '9')
            return false;
        t_value = t_value * 10 + uint32_t(p_chars[i] - '0');
    }
    if (t_value >= kZVNameIndexTableLimit)
        return false;
    r_index = t_value;
    return true;
}

static bool ZVNameIndexOfString(ZVStringRef p_string, uint32_t &r_index)
{
    ZVStringRef t_text = ZVStringResolved(p_string);
    if ((t_text->flags & kZVStringFlagUnicode) == 0)
        return ZVNameIndexOfText(t_text->native_chars, t_text->length, r_index);
    if (t_text->length == 0 || t_text->length > 7)
        return false;
    char_t t_digits[7];
    for (uint32_t i = 0; i < t_text->length; i++)
    {
        unichar_t t_unit = t_text->chars[i];
        if (t_unit < '0' || t_unit > '9')
            return false;
        t_digits[i] = char_t(t_unit);
    }
    return ZVNameIndexOfText(t_digits, t_text->length, r_index);
}

// What the finders answer for an index text: the listed name, or null with r_search_chains telling
// whether an unlisted one may be in the chains.
static __ZVName *ZVNameFindListedIndex(uint32_t p_index, bool &r_search_chains)
{
    __ZVName *t_name = p_index < s_index_name_capacity ? s_index_names[p_index] : nullptr;
    r_search_chains = t_name == nullptr && s_chained_index_name_count != 0;
    return t_name;
}

static inline void ZVNameIndexTableSet(uint32_t p_index, __ZVName *p_name);

// Lists a new index name; false (no error left behind) when the table cannot grow to hold it.
static bool ZVNameIndexTableAdd(uint32_t p_index, __ZVName *p_name)
{
    if (p_index >= s_index_name_capacity)
    {
        // A start lists only the few indices of its arguments: the first table is small (8 KB of them was two
        // pages zeroed at every start) and doubles from there.
        uint32_t t_count = s_index_name_capacity < 64 ? 64 : s_index_name_capacity;
        while (t_count <= p_index)
            t_count *= 2;
        bool t_was_pending = ZVErrorIsPending();
        if (!ZVNameResizeTable(t_count, s_index_names, s_index_name_capacity, s_index_runs_set,
                               s_index_runs_set_count))
        {
            if (!t_was_pending)
                ZVErrorReset();
            return false;
        }
    }
    ZVNameIndexTableSet(p_index, p_name);
    return true;
}

// Lists a new index name in a table that holds its slot already.
static inline void ZVNameIndexTableSet(uint32_t p_index, __ZVName *p_name)
{
    s_index_names[p_index] = p_name;
    uint32_t t_run = p_index >> kZVNameIndexRunShift;
    uint64_t t_bit = uint64_t(1) << (t_run % 64);
    if ((s_index_runs_set[t_run / 64] & t_bit) == 0)
    {
        s_index_runs_set[t_run / 64] |= t_bit;
        s_index_runs_set_count += 1;
    }
    p_name->index = p_index;
    p_name->flags |= kZVNameFlagIndexed;
    p_name->key = p_name;
    p_name->next = nullptr;
}

static void ZVNameIndexTableRemove(__ZVName *p_name)
{
    if (p_name->index < s_index_name_capacity && s_index_names[p_name->index] == p_name)
        s_index_names[p_name->index] = nullptr;
}

// Links a new name into its class, right after the head.
static inline void ZVNameLinkMember(__ZVName *p_name, __ZVName *p_class)
{
    p_name->key = ZVValueRetainInPlace(p_class);
    p_name->next = p_class->next;
    p_class->next = p_name;
}

// What ZVNameMake is told of the text's index: to read it from the text, or that the text names none.
constexpr uint32_t kZVNameIndexFromText = UINT32_MAX;
constexpr uint32_t kZVNameNoIndex = UINT32_MAX - 1;

static bool ZVNameMakeIndexText(uint32_t p_index, ZVStringRef &r_text);
static ZVStringRef ZVNameText(const __ZVName *p_name);

// Whether a name's text equals the string under the options; an inline text is compared where it lies.
static bool ZVNameTextIsEqualToString(const __ZVName *p_name, ZVStringRef p_string, ZVStringOptions p_options)
{
    if ((p_name->flags & kZVNameFlagInlineText) != 0)
        return ZVStringIsEqualToNativeChars(p_string, ZVNameInlineChars(p_name), ZVNameInlineLength(p_name), p_options);
    return ZVStringIsEqualTo(ZVNameText(p_name), p_string, p_options);
}

// Makes the record for an immutable text that it takes over, and links it into p_class (or as a new class
// when p_class is null; a new index name is listed in the index table instead). The caller that made the
// text from an index passes that index (below the table's limit) or kZVNameNoIndex, so that the text is not
// read again. A caller with such an index may pass no text: a listed name makes its text only when it is
// first asked for (most keys of a large array never are), and one the table cannot list makes it here. On
// failure the text is still the caller's.
static bool ZVNameMake(ZVStringRef p_text, uint32_t p_hash, __ZVName *p_class, ZVNameRef &r_name,
                       uint32_t p_index = kZVNameIndexFromText)
{
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeName, sizeof(__ZVName), t_value))
        return false;
    __ZVName *t_name = static_cast<__ZVName *>(t_value);
    t_name->string = p_text;
    t_name->hash = p_hash;
    uint32_t t_index = p_index;
    bool t_is_index = p_class == nullptr && (p_index == kZVNameIndexFromText ? ZVNameIndexOfString(p_text, t_index)
                                                                             : p_index != kZVNameNoIndex);
    if (t_is_index && ZVNameIndexTableAdd(t_index, t_name))
    {
        r_name = t_name;
        return true;
    }
    if (p_text == nullptr && !ZVNameMakeIndexText(p_index, t_name->string))
    {
        ZVValueRelease(t_name);
        return false;
    }
    if (p_class != nullptr)
        ZVNameLinkMember(t_name, p_class);
    else
    {
        ZVNameLinkClassHead(t_name);
        if (t_is_index)
        {
            t_name->flags |= kZVNameFlagChainedIndex;
            s_chained_index_name_count += 1;
        }
    }
    r_name = t_name;
    return true;
}

// Makes the record of a name whose short native text (no index's, not empty) it holds itself, linked as
// ZVNameMake links it.
[[gnu::always_inline]] static inline bool ZVNameMakeInline(const char_t *p_chars, uint32_t p_count, uint32_t p_hash,
                                                           __ZVName *p_class, ZVNameRef &r_name)
{
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeName, sizeof(__ZVName), t_value))
        return false;
    __ZVName *t_name = static_cast<__ZVName *>(t_value);
    // At most twelve bytes, copied without a call; the record is zeroed, so the bytes past the text stay
    // zero.
    ZVCopyShortBytes(ZVNameInlineChars(t_name), p_chars, p_count);
    t_name->flags |= kZVNameFlagInlineText | p_count << kZVNameInlineLengthShift;
    t_name->hash = p_hash;
    if (p_class != nullptr)
        ZVNameLinkMember(t_name, p_class);
    else
        ZVNameLinkClassHead(t_name);
    r_name = t_name;
    return true;
}

static __ZVName *ZVNameFindClass(uint32_t p_hash, ZVStringRef p_string)
{
    uint32_t t_index;
    bool t_search_chains = true;
    if (ZVNameIndexOfString(p_string, t_index))
        if (__ZVName *t_listed = ZVNameFindListedIndex(t_index, t_search_chains); t_listed != nullptr ||
                                                                                   !t_search_chains)
            return t_listed;
    for (__ZVName *t_head = ZVNameBucket(p_hash); t_head != nullptr; t_head = ZVNameNextClass(t_head))
        if (t_head->hash == p_hash && ZVNameTextIsEqualToString(t_head, p_string, kZVStringOptionCaselessNormalised))
            return t_head;
    return nullptr;
}

static __ZVName *ZVNameFindNative(const char_t *p_chars, uint32_t p_count);
static __ZVName *ZVNameFindNativeInClass(const char_t *p_chars, uint32_t p_count, uint32_t &r_hash,
                                         __ZVName *&r_class);

// The creation behind ZVNameCreate, without its shortcut for the empty text (which the shared empty name
// is made through).
static bool ZVNameCreateFromString(ZVStringRef p_string, ZVNameRef &r_name)
{
    uint32_t t_hash = ZVStringHash(p_string, kZVStringOptionCaselessNormalised);
    __ZVName *t_class = ZVNameFindClass(t_hash, p_string);
    for (__ZVName *t_member = t_class; t_member != nullptr && t_member->key == t_class; t_member = t_member->next)
        if (ZVNameTextIsEqualToString(t_member, p_string, kZVStringOptionExact))
        {
            r_name = ZVValueRetain(t_member);
            return true;
        }

    // A mutable string is left undisturbed: the copy is immutable (and shares the buffer until it changes).
    ZVStringRef t_text;
    if (!ZVStringCopy(p_string, t_text))
        return false;
    if (!ZVNameMake(t_text, t_hash, t_class, r_name))
    {
        ZVValueRelease(t_text);
        return false;
    }
    return true;
}

static bool ZVNameCreateNative(ZVStringRef p_string, ZVStringRef p_text, uint32_t p_hash, ZVNameRef &r_name);
static inline bool ZVNameMakeNative(const char_t *p_chars, uint32_t p_count, uint32_t p_hash, __ZVName *p_class,
                                    ZVNameRef &r_name, uint32_t p_index);
static uint32_t ZVNameHashNativeCaseless(const char_t *p_chars, uint32_t p_count);
template <typename Fetch>
static void ZVNameFetchAheadOfRun(const char_t *p_chars, uint32_t p_count, uint32_t p_hash, Fetch p_fetch);
static __ZVName *ZVNameFindNativeWithHash(const char_t *p_chars, uint32_t p_count, uint32_t p_hash,
                                          __ZVName *&r_class);

bool ZVNameCreate(ZVStringRef p_string, ZVNameRef &r_name)
{
    if (ZVStringIsEmpty(p_string))
    {
        r_name = ZVValueRetain(kZVEmptyName);
        return true;
    }
    // Native text is looked up from its bytes, which also finds where a new name goes.
    ZVStringRef t_text = ZVStringResolved(p_string);
    if ((t_text->flags & kZVStringFlagUnicode) != 0)
        return ZVNameCreateFromString(p_string, r_name);
    return ZVNameCreateNative(p_string, t_text, ZVNameHashNativeCaseless(t_text->native_chars, t_text->length),
                              r_name);
}

bool ZVNameCreateFetchingAhead(ZVStringRef p_string, ZVNameFetchAheadCallback p_fetch, const void *p_context,
                               ZVNameRef &r_name)
{
    ZVStringRef t_text = ZVStringResolved(p_string);
    uint32_t t_index;
    // An index text's name is listed apart, under a hash of its own: the name is made first.
    if (ZVStringIsEmpty(p_string) || (t_text->flags & kZVStringFlagUnicode) != 0 || s_buckets == nullptr ||
        ZVNameIndexOfText(t_text->native_chars, t_text->length, t_index))
    {
        if (!ZVNameCreate(p_string, r_name))
            return false;
        p_fetch(p_context, static_cast<const __ZVName *>(r_name)->hash);
        return true;
    }
    uint32_t t_hash = ZVNameHashNativeCaseless(t_text->native_chars, t_text->length);
    ZVNameFetchAheadOfRun(t_text->native_chars, t_text->length, t_hash,
                          [&](uint32_t p_ahead) { p_fetch(p_context, p_ahead); });
    // The bucket word is often at hand (names made in a run lie in neighbouring buckets); the head it leads
    // to is a record anywhere in memory.
    if (const __ZVName *t_head = ZVNameBucket(t_hash))
        __builtin_prefetch(t_head);
    p_fetch(p_context, t_hash);
    return ZVNameCreateNative(p_string, t_text, t_hash, r_name);
}

// ZVNameCreate for a text that is not empty, whose resolved native text and caseless hash are given.
static bool ZVNameCreateNative(ZVStringRef p_string, ZVStringRef p_text, uint32_t p_hash, ZVNameRef &r_name)
{
    uint32_t t_hash = p_hash;
    __ZVName *t_class;
    if (__ZVName *t_name = ZVNameFindNativeWithHash(p_text->native_chars, p_text->length, t_hash, t_class))
    {
        r_name = ZVValueRetainInPlace(t_name);
        return true;
    }
    // The name is filed by the string's own hash, which for native text is the bytes' hash computed above
    // (each byte hashed as its folded unit, from the same fold): the search looked in the right chain, its
    // answer stands, and its class is where the name goes.
    uint32_t t_string_hash = t_hash;
    // A short text is held in the record, as one made from its bytes is: a lookup that meets the name then
    // compares the text in the record it reads anyway instead of waiting for the string's. A string that
    // keeps a number for its text is kept, number and all.
    if (p_text->length <= kZVNameInlineTextMaxLength && (p_text->flags & kZVStringFlagNumericCached) == 0)
        return ZVNameMakeNative(p_text->native_chars, p_text->length, t_string_hash, t_class, r_name,
                                kZVNameIndexFromText);
    // A mutable string is left undisturbed: the copy is immutable (and shares the buffer until it changes).
    ZVStringRef t_copy;
    if (!ZVStringCopy(p_string, t_copy))
        return false;
    if (!ZVNameMake(t_copy, t_string_hash, t_class, r_name))
    {
        ZVValueRelease(t_copy);
        return false;
    }
    return true;
}

bool ZVNameCreateAndRelease(ZVStringRef p_string, ZVNameRef &r_name)
{
    if (!ZVNameCreate(p_string, r_name))
        return false;
    ZVValueRelease(p_string);
    return true;
}

// The folded unit of each native byte, filled at initialisation so that hashing a lookup's bytes is a table
// walk.
static unichar_t s_folded_units[256];

// The caseless (option 3) hash of native text, computed from the bytes as the string hash computes it for a
// native string: native text is already in NFC, so only the fold applies.
static uint32_t ZVNameHashNativeCaseless(const char_t *p_chars, uint32_t p_count)
{
    // A unit below 256 hashes its high byte, a zero, as one more multiplication: the two are one by the
    // prime's square.
    constexpr uint32_t kZVFNVPrimeSquared = kZVFNVPrime * kZVFNVPrime;
    uint32_t t_hash = kZVFNVOffsetBasis;
    for (uint32_t i = 0; i < p_count; i++)
    {
        unichar_t t_unit = s_folded_units[uint8_t(p_chars[i])];
        if (t_unit < 0x100) [[likely]]
            t_hash = (t_hash ^ t_unit) * kZVFNVPrimeSquared;
        else
        {
            t_hash = (t_hash ^ (t_unit & 0xFF)) * kZVFNVPrime;
            t_hash = (t_hash ^ (t_unit >> 8)) * kZVFNVPrime;
        }
    }
    return t_hash;
}

// The caseless hash after one more decimal digit (a digit folds to itself).
static inline uint32_t ZVNameDecimalHashStep(uint32_t p_hash, uint32_t p_digit)
{
    constexpr uint32_t kZVFNVPrimeSquared = kZVFNVPrime * kZVFNVPrime;
    return (p_hash ^ ('0' + p_digit)) * kZVFNVPrimeSquared;
}

// Texts made one after another from one leading text and a last digit going up by one ("row1", "row2", ...,
// "row9", "row10"), as a loop filling a large array makes its keys. Each such text has the places its name
// and its slot will need fetched a few counts ahead, so that making it and storing under it does not wait for
// memory: the bucket and the slot of the text kZVNameRunFarAhead counts on, and the chain of the one
// kZVNameRunNearAhead on, whose bucket was fetched by then. The run is followed by hashes alone: a text's
// bucket key is the hash of its leading text XOR its last unit, so each text gives the hash of its leading
// text at once, and the texts ahead cost one step each. Only the next leading text's hash ("row2" after
// "row1") is worked out from the characters, once in ten counts. A run seen where there is none only
// fetches in vain.
constexpr uint32_t kZVNameRunFarAhead = 4;
constexpr uint32_t kZVNameRunNearAhead = 2;
constexpr uint32_t kZVNameRunTextAhead = 1;
constexpr uint32_t kZVNameRunLeadMost = 32;
constexpr uint32_t kZVNameRunNoDigit = 10;
struct ZVNameRun
{
    uint32_t lead_hash = 0;
    uint32_t last_digit = kZVNameRunNoDigit;
    // The hash of the leading text counted up by one, and the leading text's hash it was worked out for.
    bool has_next_lead = false;
    uint32_t next_lead_hash = 0;
    uint32_t next_lead_of = 0;
    // The last text's bytes when it had 8 to 16 (its first and last eight), else a count of 0: a text that
    // counts it up by one is told from them without hashing its bytes.
    uint32_t text_count = 0;
    uint64_t text_first = 0;
    uint64_t text_last = 0;
    // The same of the text that follows a nine: the next leading text and a zero ("card 1240" after "card
    // 1239"), worked out with the next leading text's hash.
    uint32_t next_text_count = 0;
    uint64_t next_text_first = 0;
    uint64_t next_text_last = 0;
};
static ZVNameRun s_run;

constexpr uint32_t kZVNameRunTextLeast = 8;
constexpr uint32_t kZVNameRunTextMost = 16;

// The caseless hash of a text that counts the run's last one up by one ("card 1235" after "card 1234"),
// told from its bytes alone. After a digit below nine: every byte the same as the last text's but the last,
// which is one more; the leading text is the same, so its hash is the run's, and the new digit folds to
// itself. After a nine followed in turn: the next leading text and a zero, whose hash was worked out at
// the sixth. False for any other text.
static inline bool ZVNameRunNextHash(const char_t *p_chars, uint32_t p_count, uint32_t &r_hash)
{
    if (p_count < kZVNameRunTextLeast)
        return false;
    uint64_t t_first, t_last;
    memcpy(&t_first, p_chars, 8);
    memcpy(&t_last, p_chars + p_count - 8, 8);
    if (s_run.last_digit < 9)
    {
        // The last byte is the top one of the last word, and of the first too in a text of eight.
        uint64_t t_lead_mask = p_count == 8 ? ~uint64_t(0) >> 8 : ~uint64_t(0);
        if (p_count != s_run.text_count || ((t_first ^ s_run.text_first) & t_lead_mask) != 0 ||
            t_last - s_run.text_last != uint64_t(1) << 56)
            return false;
        r_hash = ZVNameDecimalHashStep(s_run.lead_hash, s_run.last_digit + 1);
        return true;
    }
    if (s_run.last_digit != 9 || !s_run.has_next_lead || s_run.next_lead_of != s_run.lead_hash ||
        p_count != s_run.next_text_count || t_first != s_run.next_text_first || t_last != s_run.next_text_last)
        return false;
    r_hash = ZVNameDecimalHashStep(s_run.next_lead_hash, 0);
    return true;
}

// The hash of the leading text counted up by one as decimal text ("row19" gives "row20", "row" gives
// "row1"), and the words of that text with a zero after it in the run; false when the text is too long to
// count here.
static bool ZVNameRunNextLeadHash(const char_t *p_lead, uint32_t p_length, uint32_t &r_hash)
{
    if (p_length >= kZVNameRunLeadMost)
        return false;
    // Room for a digit more and the zero.
    char_t t_text[kZVNameRunLeadMost + 1];
    memcpy(t_text, p_lead, p_length);
    uint32_t t_at = p_length;
    while (t_at != 0 && t_text[t_at - 1] == '9')
        t_text[--t_at] = '0';
    if (t_at != 0 && t_text[t_at - 1] >= '0' && t_text[t_at - 1] <= '8')
        t_text[t_at - 1]++;
    else
    {
        memmove(t_text + t_at + 1, t_text + t_at, p_length - t_at);
        t_text[t_at] = '1';
        p_length++;
    }
    r_hash = ZVNameHashNativeCaseless(t_text, p_length);
    t_text[p_length] = '0';
    uint32_t t_next_count = p_length + 1;
    s_run.next_text_count = 0;
    if (t_next_count >= kZVNameRunTextLeast && t_next_count <= kZVNameRunTextMost)
    {
        s_run.next_text_count = t_next_count;
        memcpy(&s_run.next_text_first, t_text, 8);
        memcpy(&s_run.next_text_last, t_text + t_next_count - 8, 8);
    }
    return true;
}

// ZVNameRunNextLeadHash for a leading text of p_length bytes whose hash is p_lead_hash, told without
// reading it all where its last byte is a digit below nine and the text after the next nine is of eight to
// sixteen bytes: the leading text then only counts up its last digit ("card 12" gives "card 13"), so its
// hash is that of the text before the digit, which the lead's hash gives as a bucket key does, with the
// next digit. False, with nothing done, for any other text. The leading text is followed by one byte more
// (it is a text of the run without its last digit), which is read too.
static inline bool ZVNameRunNextLeadHashByDigit(const char_t *p_lead, uint32_t p_length, uint32_t p_lead_hash,
                                                uint32_t &r_hash)
{
    uint32_t t_next_count = p_length + 1;
    if (p_length == 0 || t_next_count < kZVNameRunTextLeast || t_next_count > kZVNameRunTextMost)
        return false;
    uint32_t t_digit = uint32_t(uint8_t(p_lead[p_length - 1])) - '0';
    if (t_digit > 8)
        return false;
    r_hash = ZVNameDecimalHashStep(ZVNameBucketKey(p_lead_hash) ^ ('0' + t_digit), t_digit + 1);
    char_t t_text[kZVNameRunTextMost];
    memcpy(t_text, p_lead, 8);
    memcpy(t_text + t_next_count - 8, p_lead + t_next_count - 8, 8);
    t_text[p_length - 1] = char_t('0' + t_digit + 1);
    t_text[p_length] = '0';
    s_run.next_text_count = t_next_count;
    memcpy(&s_run.next_text_first, t_text, 8);
    memcpy(&s_run.next_text_last, t_text + t_next_count - 8, 8);
    return true;
}

// Keeps the words of a text of eight to sixteen bytes, by which the next one that counts it up is told.
static inline void ZVNameRunNoteText(const char_t *p_chars, uint32_t p_count)
{
    s_run.text_count = 0;
    if (p_count >= kZVNameRunTextLeast && p_count <= kZVNameRunTextMost)
    {
        s_run.text_count = p_count;
        memcpy(&s_run.text_first, p_chars, 8);
        memcpy(&s_run.text_last, p_chars + p_count - 8, 8);
    }
}

// The fetches ahead of a text that counts up in turn, whose leading text hashes to p_lead and whose last
// digit is p_digit.
template <typename Fetch>
static inline void ZVNameRunFetchAhead(const char_t *p_chars, uint32_t p_count, uint32_t p_lead, uint32_t p_digit,
                                       Fetch p_fetch)
{
    // The texts ahead that pass the next ten need the next leading text's hash.
    if (p_digit + kZVNameRunFarAhead > 9 && (!s_run.has_next_lead || s_run.next_lead_of != p_lead))
    {
        s_run.has_next_lead = ZVNameRunNextLeadHashByDigit(p_chars, p_count - 1, p_lead, s_run.next_lead_hash) ||
                              ZVNameRunNextLeadHash(p_chars, p_count - 1, s_run.next_lead_hash);
        s_run.next_lead_of = p_lead;
    }
    // Past the next ten, the next leading text's hash is the one just made sure of, when it could be had.
    auto t_hash_ahead = [&](uint32_t p_ahead, uint32_t &r_hash) {
        uint32_t t_next = p_digit + p_ahead;
        if (t_next <= 9)
            r_hash = ZVNameDecimalHashStep(p_lead, t_next);
        else if (s_run.has_next_lead)
            r_hash = ZVNameDecimalHashStep(s_run.next_lead_hash, t_next - 10);
        else
            return false;
        return true;
    };
    uint32_t t_far_hash, t_near_hash;
    if (t_hash_ahead(kZVNameRunFarAhead, t_far_hash))
    {
        __builtin_prefetch(&ZVNameBucket(t_far_hash));
        p_fetch(t_far_hash);
    }
    if (t_hash_ahead(kZVNameRunNearAhead, t_near_hash))
        if (const __ZVName *t_head = ZVNameBucket(t_near_hash))
            __builtin_prefetch(t_head);
    // The text of the next one's chain head, which the head fetched a count ago now leads to: a text too
    // long for the name record lies in its string's, whose length and pointer come first and whose short
    // text lies inside it after those. Comparing with it was the wait of every name found.
    uint32_t t_text_hash;
    if (t_hash_ahead(kZVNameRunTextAhead, t_text_hash))
        if (const __ZVName *t_head = ZVNameBucket(t_text_hash);
            t_head != nullptr && (t_head->flags & kZVNameFlagInlineText) == 0 && t_head->string != nullptr)
        {
            const char *t_record = reinterpret_cast<const char *>(t_head->string);
            __builtin_prefetch(t_record);
            __builtin_prefetch(t_record + kZVStringInlineCharsOffset);
        }
}

// Told each text that is not empty, with its caseless hash, as a name is made for it with a fetch ahead.
template <typename Fetch>
static void ZVNameFetchAheadOfRun(const char_t *p_chars, uint32_t p_count, uint32_t p_hash, Fetch p_fetch)
{
    uint32_t t_digit = uint32_t(uint8_t(p_chars[p_count - 1])) - '0';
    if (t_digit > 9)
    {
        s_run.last_digit = kZVNameRunNoDigit;
        return;
    }
    uint32_t t_lead = ZVNameBucketKey(p_hash) ^ ('0' + t_digit);
    bool t_in_turn = t_digit != 0 ? t_lead == s_run.lead_hash && t_digit == s_run.last_digit + 1
                                  : s_run.last_digit == 9 && s_run.has_next_lead &&
                                        s_run.next_lead_of == s_run.lead_hash && s_run.next_lead_hash == t_lead;
    s_run.lead_hash = t_lead;
    s_run.last_digit = t_digit;
    ZVNameRunNoteText(p_chars, p_count);
    if (t_in_turn)
        ZVNameRunFetchAhead(p_chars, p_count, t_lead, t_digit, p_fetch);
}

// Whether count bytes (from one word's width up to two) are the same, as the words at their two ends.
template <typename Word>
static inline bool ZVNameEndWordsAreEqual(const char_t *p_left, const char_t *p_right, uint32_t p_count)
{
    Word t_left[2], t_right[2];
    memcpy(&t_left[0], p_left, sizeof(Word));
    memcpy(&t_left[1], p_left + p_count - sizeof(Word), sizeof(Word));
    memcpy(&t_right[0], p_right, sizeof(Word));
    memcpy(&t_right[1], p_right + p_count - sizeof(Word), sizeof(Word));
    return ((t_left[0] ^ t_right[0]) | (t_left[1] ^ t_right[1])) == 0;
}

// Whether count bytes are the same: from four up to sixteen as the two words at each end, of eight bytes
// or four, without a call (most names are that short, and the call cost more than the comparison).
static inline bool ZVNameBytesAreEqual(const char_t *p_left, const char_t *p_right, uint32_t p_count)
{
    if (p_count - 8 <= 8)
        return ZVNameEndWordsAreEqual<uint64_t>(p_left, p_right, p_count);
    if (p_count - 4 < 4)
        return ZVNameEndWordsAreEqual<uint32_t>(p_left, p_right, p_count);
    return memcmp(p_left, p_right, p_count) == 0;
}

// Whether the text of a name in the chains is exactly the native text: an inline text, or the bytes of its
// string, which is immutable, so never indirect, and nearly always native, are compared in place.
static inline bool ZVNameTextIsExactly(const __ZVName *p_name, const char_t *p_chars, uint32_t p_count)
{
    if ((p_name->flags & kZVNameFlagInlineText) != 0)
        return ZVNameInlineLength(p_name) == p_count &&
               ZVNameBytesAreEqual(ZVNameInlineChars(p_name), p_chars, p_count);
    ZVStringRef t_string = p_name->string;
    if ((t_string->flags & kZVStringFlagUnicode) == 0)
        return t_string->length == p_count && ZVNameBytesAreEqual(t_string->native_chars, p_chars, p_count);
    return ZVStringIsEqualToNativeChars(t_string, p_chars, p_count, kZVStringOptionExact);
}

// The existing name of exactly this native text, found without making a string; null when there is none.
// Most lookups ask for a class head's own text, which the exact comparison settles at once.
// Also gives what making the name needs when there is none: the text's caseless hash and the head of its
// class (null for a new class), as ZVNameFindClass would find them.
static __ZVName *ZVNameFindNativeInClass(const char_t *p_chars, uint32_t p_count, uint32_t &r_hash,
                                         __ZVName *&r_class)
{
    r_hash = ZVNameHashNativeCaseless(p_chars, p_count);
    return ZVNameFindNativeWithHash(p_chars, p_count, r_hash, r_class);
}

// The search of ZVNameFindNativeInClass, given the text's caseless hash.
static __ZVName *ZVNameFindNativeWithHash(const char_t *p_chars, uint32_t p_count, uint32_t p_hash,
                                          __ZVName *&r_class)
{
    r_class = nullptr;
    uint32_t t_index;
    bool t_search_chains = true;
    if (ZVNameIndexOfText(p_chars, p_count, t_index))
        if (__ZVName *t_listed = ZVNameFindListedIndex(t_index, t_search_chains); t_listed != nullptr ||
                                                                                   !t_search_chains)
            return t_listed;
    uint32_t t_hash = p_hash;
    for (__ZVName *t_head = ZVNameBucket(t_hash); t_head != nullptr; t_head = ZVNameNextClass(t_head))
    {
        if (t_head->hash != t_hash)
            continue;
        if (ZVNameTextIsExactly(t_head, p_chars, p_count))
            return t_head;
        if (!ZVStringIsEqualToNativeChars(ZVNameText(t_head), p_chars, p_count, kZVStringOptionCaselessNormalised))
            continue;
        r_class = t_head;
        for (__ZVName *t_member = t_head->next; t_member != nullptr && t_member->key == t_head;
             t_member = t_member->next)
            if (ZVNameTextIsExactly(t_member, p_chars, p_count))
                return t_member;
        return nullptr;
    }
    return nullptr;
}

static __ZVName *ZVNameFindNative(const char_t *p_chars, uint32_t p_count)
{
    uint32_t t_hash;
    __ZVName *t_class;
    return ZVNameFindNativeInClass(p_chars, p_count, t_hash, t_class);
}

// A new name for native text the search did not find, filed by the hash and in the class it found;
// p_index as for ZVNameMake.
// Made where it is called, as ZVNameMakeInline is (the path of every new short key).
[[gnu::always_inline]] static inline bool ZVNameMakeNative(const char_t *p_chars, uint32_t p_count, uint32_t p_hash,
                                                           __ZVName *p_class, ZVNameRef &r_name,
                                                           uint32_t p_index = kZVNameIndexFromText)
{
    // A short text keeps no string until one is asked for; an index's name goes to the index table (or,
    // when that cannot list it, into the chains with its string) as ZVNameMake files it.
    if (p_count != 0 && p_count <= kZVNameInlineTextMaxLength)
    {
        uint32_t t_index;
        bool t_is_index = p_class == nullptr && (p_index == kZVNameIndexFromText
                                                     ? ZVNameIndexOfText(p_chars, p_count, t_index)
                                                     : p_index != kZVNameNoIndex);
        if (!t_is_index)
            return ZVNameMakeInline(p_chars, p_count, p_hash, p_class, r_name);
    }
    ZVStringRef t_string;
    if (!ZVStringCreateWithNativeChars(p_chars, p_count, t_string))
        return false;
    if (!ZVNameMake(t_string, p_hash, p_class, r_name, p_index))
    {
        ZVValueRelease(t_string);
        return false;
    }
    return true;
}

bool ZVNameCreateWithNativeChars(const char_t *p_chars, uint32_t p_count, ZVNameRef &r_name)
{
    if (p_count == 0)
    {
        r_name = ZVValueRetain(kZVEmptyName);
        return true;
    }
    uint32_t t_hash;
    __ZVName *t_class;
    if (__ZVName *t_name = ZVNameFindNativeInClass(p_chars, p_count, t_hash, t_class))
    {
        r_name = ZVValueRetainInPlace(t_name);
        return true;
    }
    // A new name is filed where the search looked, as ZVNameCreate files a native string: by the bytes'
    // caseless hash, in the class found (the string made here is immutable, so it is the name's own text).
    return ZVNameMakeNative(p_chars, p_count, t_hash, t_class, r_name);
}

bool ZVNameCreateWithNativeCharsFetchingAhead(const char_t *p_chars, uint32_t p_count, ZVNameFetchAheadCallback p_fetch,
                                             const void *p_context, ZVNameRef &r_name)
{
    uint32_t t_index;
    // As ZVNameCreateFetchingAhead: an index text's name, and the empty one, are made first.
    if (p_count == 0 || s_buckets == nullptr || ZVNameIndexOfText(p_chars, p_count, t_index))
    {
        if (!ZVNameCreateWithNativeChars(p_chars, p_count, r_name))
            return false;
        p_fetch(p_context, static_cast<const __ZVName *>(r_name)->hash);
        return true;
    }
    uint32_t t_hash = ZVNameHashNativeCaseless(p_chars, p_count);
    ZVNameFetchAheadOfRun(p_chars, p_count, t_hash, [&](uint32_t p_ahead) { p_fetch(p_context, p_ahead); });
    if (const __ZVName *t_head = ZVNameBucket(t_hash))
        __builtin_prefetch(t_head);
    p_fetch(p_context, t_hash);
    __ZVName *t_class;
    if (__ZVName *t_name = ZVNameFindNativeWithHash(p_chars, p_count, t_hash, t_class))
    {
        r_name = ZVValueRetainInPlace(t_name);
        return true;
    }
    // The text was found above to name no index.
    return ZVNameMakeNative(p_chars, p_count, t_hash, t_class, r_name, kZVNameNoIndex);
}

// The name of a text that is no index's and not empty, by its caseless hash, once the run has been told of
// it. The name asked for is most often the first class of its hash in its bucket, its own text; a bucket
// with no class of that hash has none to join, and the name is made at once. Only another text of the hash
// (a case partner, most often) needs the whole search.
static inline bool ZVNameFindOrMakeInTurn(const char_t *p_chars, uint32_t p_count, uint32_t p_hash, ZVNameRef &r_name)
{
    __ZVName *t_class = nullptr;
    for (__ZVName *t_head = ZVNameBucket(p_hash); t_head != nullptr; t_head = ZVNameNextClass(t_head))
    {
        if (t_head->hash != p_hash)
            continue;
        if (ZVNameTextIsExactly(t_head, p_chars, p_count))
        {
            r_name = ZVValueRetainInPlace(t_head);
            return true;
        }
        if (__ZVName *t_name = ZVNameFindNativeWithHash(p_chars, p_count, p_hash, t_class))
        {
            r_name = ZVValueRetainInPlace(t_name);
            return true;
        }
        break;
    }
    // The text was found above to name no index.
    return ZVNameMakeNative(p_chars, p_count, p_hash, t_class, r_name, kZVNameNoIndex);
}

// The name of a text that is no index's and not empty, by its caseless hash, as the next of the run.
static bool ZVNameCreateInTurnWithHash(const char_t *p_chars, uint32_t p_count, uint32_t p_hash, ZVNameRef &r_name)
{
    // The run's own fetches are all it needs: no other memory follows from the hash.
    ZVNameFetchAheadOfRun(p_chars, p_count, p_hash, [](uint32_t) {});
    return ZVNameFindOrMakeInTurn(p_chars, p_count, p_hash, r_name);
}

bool ZVNameCreateWithNativeCharsInTurn(const char_t *p_chars, uint32_t p_count, ZVNameRef &r_name)
{
    // A text that counts the last one up is of eight bytes or more, so no index's.
    uint32_t t_hash;
    if (ZVNameRunNextHash(p_chars, p_count, t_hash))
        return ZVNameCreateInTurnWithHash(p_chars, p_count, t_hash, r_name);
    uint32_t t_index;
    if (p_count == 0 || s_buckets == nullptr || ZVNameIndexOfText(p_chars, p_count, t_index))
        return ZVNameCreateWithNativeChars(p_chars, p_count, r_name);
    return ZVNameCreateInTurnWithHash(p_chars, p_count, ZVNameHashNativeCaseless(p_chars, p_count), r_name);
}

bool ZVNameCreateIfNextInTurn(const char_t *p_chars, uint32_t p_count, ZVNameRef &r_name)
{
    uint32_t t_hash;
    if (!ZVNameRunNextHash(p_chars, p_count, t_hash))
    {
        r_name = nullptr;
        return true;
    }
    // The places of the names a few counts on are fetched as for any run. The name of each of ten thousand
    // cards is looked up once among the other work of reading its record; on a quiet machine that work hid
    // most of the lookup's wait, and the fetches cost a few percent more than they saved, but when other
    // programs share the cache the wait is for memory, and fetching ahead saved a tenth of the load.
    return ZVNameCreateInTurnWithHash(p_chars, p_count, t_hash, r_name);
}

bool ZVNameCreateWithChars(const unichar_t *p_chars, uint32_t p_count, ZVNameRef &r_name)
{
    // Units that all fit the code page make a native string anyway: look them up as native text first.
    if (p_count <= kZVNameStackTextLength && ZVUnicodeCharsAreNative(p_chars, p_count))
    {
        char_t t_native[kZVNameStackTextLength];
        ZVUnicodeMapToNativeChars(p_chars, p_count, '?', t_native);
        return ZVNameCreateWithNativeChars(t_native, p_count, r_name);
    }
    ZVStringRef t_string;
    if (!ZVStringCreateWithChars(p_chars, p_count, t_string))
        return false;
    if (!ZVNameCreateAndRelease(t_string, r_name))
    {
        ZVValueRelease(t_string);
        return false;
    }
    return true;
}

// Index names

static const char s_digit_pairs[201] = "00010203040506070809"
                                       "10111213141516171819"
                                       "20212223242526272829"
                                       "30313233343536373839"
                                       "40414243444546474849"
                                       "50515253545556575859"
                                       "60616263646566676869"
                                       "70717273747576777879"
                                       "80818283848586878889"
                                       "90919293949596979899";

// Room for "-2147483648".
struct ZVNameIndexText
{
    char_t chars[11];
    uint32_t length;
};

static void ZVNameFormatIndex(int32_t p_index, ZVNameIndexText &r_text)
{
    // Negated as unsigned, so that the most negative index has its magnitude.
    uint32_t t_value = p_index < 0 ? 0u - uint32_t(p_index) : uint32_t(p_index);
    uint32_t t_sign = p_index < 0 ? 1 : 0;

    uint32_t t_digits = 1;
    for (uint32_t t_rest = t_value;; t_rest /= 10000, t_digits += 4)
    {
        if (t_rest < 10)
            break;
        if (t_rest < 100)
        {
            t_digits += 1;
            break;
        }
        if (t_rest < 1000)
        {
            t_digits += 2;
            break;
        }
        if (t_rest < 10000)
        {
            t_digits += 3;
            break;
        }
    }

    r_text.length = t_sign + t_digits;
    uint32_t t_at = r_text.length;
    while (t_value >= 100)
    {
        uint32_t t_pair = (t_value % 100) * 2;
        t_value /= 100;
        r_text.chars[--t_at] = s_digit_pairs[t_pair + 1];
        r_text.chars[--t_at] = s_digit_pairs[t_pair];
    }
    if (t_value >= 10)
    {
        r_text.chars[--t_at] = s_digit_pairs[t_value * 2 + 1];
        r_text.chars[--t_at] = s_digit_pairs[t_value * 2];
    }
    else
        r_text.chars[--t_at] = char_t('0' + t_value);
    if (t_sign != 0)
        r_text.chars[0] = '-';
}

// Digits and "-" have no case and do not normalise, so the plain native hash is the caseless one, and the
// name of an index is always the head of its class.
static __ZVName *ZVNameFindIndex(int32_t p_index, const ZVNameIndexText &p_text, uint32_t p_hash)
{
    bool t_search_chains = true;
    if (p_index >= 0 && uint32_t(p_index) < kZVNameIndexTableLimit)
        if (__ZVName *t_listed = ZVNameFindListedIndex(uint32_t(p_index), t_search_chains); t_listed != nullptr ||
                                                                                             !t_search_chains)
            return t_listed;
    for (__ZVName *t_head = ZVNameBucket(p_hash); t_head != nullptr; t_head = ZVNameNextClass(t_head))
        if (t_head->hash == p_hash &&
            ZVNameTextIsExactly(t_head, p_text.chars, p_text.length))
            return t_head;
    return nullptr;
}

// The hash of the decimal text of a whole number, reckoned without forming the text: the text's hash is that
// of its digits but the last, taken one step on by the last. The hashes of the last few such leading parts
// are kept, so that a run of indices (a loop's keys, and the few a search looks ahead of them) costs one
// step each; the slots go by the leading part's last bits, so that a run and its look-ahead, which straddle
// at most a few neighbouring leading parts, do not evict each other.
struct ZVNameIndexPrefixHash
{
    uint32_t prefix;
    uint32_t hash;
};
constexpr uint32_t kZVNameIndexPrefixHashCount = 4;
// No leading part of an index is UINT32_MAX, so the empty slots match nothing.
static ZVNameIndexPrefixHash s_index_prefix_hashes[kZVNameIndexPrefixHashCount] = {
    {UINT32_MAX, 0}, {UINT32_MAX, 0}, {UINT32_MAX, 0}, {UINT32_MAX, 0}};

[[gnu::noinline]] static uint32_t ZVNameIndexPrefixHashMiss(uint32_t p_prefix)
{
    ZVNameIndexText t_text;
    ZVNameFormatIndex(int32_t(p_prefix), t_text);
    uint32_t t_hash = ZVHashNativeChars(t_text.chars, t_text.length);
    s_index_prefix_hashes[p_prefix % kZVNameIndexPrefixHashCount] = {p_prefix, t_hash};
    return t_hash;
}

static inline uint32_t ZVNameWholeIndexHash(int32_t p_index)
{
    uint32_t t_value = uint32_t(p_index);
    if (t_value < 10)
        return ZVNameDecimalHashStep(kZVFNVOffsetBasis, t_value);
    uint32_t t_prefix = t_value / 10;
    uint32_t t_digit = t_value - t_prefix * 10;
    const ZVNameIndexPrefixHash &t_slot = s_index_prefix_hashes[t_prefix % kZVNameIndexPrefixHashCount];
    uint32_t t_prefix_hash = t_slot.prefix == t_prefix ? t_slot.hash : ZVNameIndexPrefixHashMiss(t_prefix);
    return ZVNameDecimalHashStep(t_prefix_hash, t_digit);
}

// The hash of the index's decimal text, however it is reckoned.
static inline uint32_t ZVNameIndexTextHash(int32_t p_index)
{
    if (p_index >= 0)
        return ZVNameWholeIndexHash(p_index);
    ZVNameIndexText t_text;
    ZVNameFormatIndex(p_index, t_text);
    return ZVHashNativeChars(t_text.chars, t_text.length);
}

// ZVNameMake for a new name of an index the table can list, whose hash is known. In the common case, where
// the table holds the index's slot already, the record is made and listed here, without the general maker's
// questions.
static inline bool ZVNameMakeListableIndex(uint32_t p_index, uint32_t p_hash, ZVNameRef &r_name)
{
    if (p_index >= s_index_name_capacity) [[unlikely]]
        return ZVNameMake(nullptr, p_hash, nullptr, r_name, p_index);
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeName, sizeof(__ZVName), t_value))
        return false;
    __ZVName *t_name = static_cast<__ZVName *>(t_value);
    t_name->hash = p_hash;
    ZVNameIndexTableSet(p_index, t_name);
    r_name = t_name;
    return true;
}

bool ZVNameCreateWithIndex(int32_t p_index, ZVNameRef &r_name)
{
    // A listed name is found before any text is formed or hashed.
    if (ZVNameRef t_listed = ZVNameIndexTableGet(p_index))
    {
        r_name = ZVValueRetainInPlace(t_listed);
        return true;
    }
    // A name the index table can list, when no index name is in the chains, is new: it is made without its
    // text, which it makes later, if ever.
    bool t_listable = p_index >= 0 && uint32_t(p_index) < kZVNameIndexTableLimit;
    if (t_listable && s_chained_index_name_count == 0)
        return ZVNameMakeListableIndex(uint32_t(p_index), ZVNameWholeIndexHash(p_index), r_name);
    ZVNameIndexText t_text;
    ZVNameFormatIndex(p_index, t_text);
    uint32_t t_hash = ZVHashNativeChars(t_text.chars, t_text.length);
    if (__ZVName *t_name = ZVNameFindIndex(p_index, t_text, t_hash))
    {
        r_name = ZVValueRetainInPlace(t_name);
        return true;
    }
    if (t_listable)
        return ZVNameMake(nullptr, t_hash, nullptr, r_name, uint32_t(p_index));
    ZVStringRef t_string;
    if (!ZVStringCreateWithNativeChars(t_text.chars, t_text.length, t_string))
        return false;
    if (!ZVNameMake(t_string, t_hash, nullptr, r_name, kZVNameNoIndex))
    {
        ZVValueRelease(t_string);
        return false;
    }
    return true;
}

ZVNameRef ZVNameLookupIndex(int32_t p_index)
{
    if (ZVNameRef t_listed = ZVNameIndexTableGet(p_index))
        return t_listed;
    // An unlisted index the table could list names nothing, unless index names are in the chains.
    if (p_index >= 0 && uint32_t(p_index) < kZVNameIndexTableLimit && s_chained_index_name_count == 0)
        return nullptr;
    ZVNameIndexText t_text;
    ZVNameFormatIndex(p_index, t_text);
    return ZVNameFindIndex(p_index, t_text, ZVHashNativeChars(t_text.chars, t_text.length));
}

uint32_t ZVNameIndexHash(int32_t p_index)
{
    if (ZVNameRef t_listed = ZVNameIndexTableGet(p_index))
        return t_listed->hash;
    return ZVNameIndexTextHash(p_index);
}

ZVNameRef ZVNameLookupCaseless(ZVStringRef p_string)
{
    if (p_string == nullptr)
        p_string = kZVEmptyString;
    return ZVNameFindClass(ZVStringHash(p_string, kZVStringOptionCaselessNormalised), p_string);
}

// The decimal text of an index of the index table, made for a name that was listed without one.
static bool ZVNameMakeIndexText(uint32_t p_index, ZVStringRef &r_text)
{
    ZVNameIndexText t_text;
    ZVNameFormatIndex(int32_t(p_index), t_text);
    return ZVStringCreateWithNativeChars(t_text.chars, t_text.length, r_text);
}

// The string of a name that has none yet: a listed index name's, or one made from the text the record holds,
// which the string then replaces. Every caller counts on an answer, so running out of memory for those few
// bytes ends the program, as it would for any other allocation that cannot be refused.
[[gnu::noinline]] static ZVStringRef ZVNameMakeText(__ZVName *x_name)
{
    ZVStringRef t_text;
    if ((x_name->flags & kZVNameFlagInlineText) != 0)
    {
        if (!ZVStringCreateWithNativeChars(ZVNameInlineChars(x_name), ZVNameInlineLength(x_name), t_text))
        {
            fprintf(stderr, "out of memory making the text of a name\n");
            abort();
        }
        x_name->flags &= ~(kZVNameFlagInlineText | kZVNameInlineLengthMask);
        x_name->index = 0;
    }
    else if (!ZVNameMakeIndexText(x_name->index, t_text))
    {
        fprintf(stderr, "out of memory making the text of the name of index %u\n", x_name->index);
        abort();
    }
    x_name->string = t_text;
    return t_text;
}

// A name's text, made now for a name that has no string yet.
static ZVStringRef ZVNameText(const __ZVName *p_name)
{
    if ((p_name->flags & kZVNameFlagInlineText) == 0 && p_name->string != nullptr)
        return p_name->string;
    return ZVNameMakeText(const_cast<__ZVName *>(p_name));
}

ZVStringRef ZVNameGetString(ZVNameRef p_name)
{
    return ZVNameText(p_name);
}

ZVNameRef ZVNameGetCaselessSearchKey(ZVNameRef p_name)
{
    return p_name->key;
}

bool ZVNameIsEmpty(ZVNameRef p_name)
{
    return p_name == kZVEmptyName;
}

bool ZVNameIsEqualTo(ZVNameRef p_left, ZVNameRef p_right, ZVStringOptions p_options)
{
    if (p_left == p_right)
        return true;
    switch (p_options)
    {
    case kZVStringOptionExact:
        return false;
    case kZVStringOptionCaselessNormalised:
        return p_left->key == p_right->key;
    default:
        return ZVStringIsEqualTo(ZVNameText(p_left), ZVNameText(p_right), p_options);
    }
}

bool ZVNameIsEqualToCaseless(ZVNameRef p_left, ZVNameRef p_right)
{
    return p_left == p_right || p_left->key == p_right->key;
}

// Names made by ZVNAME, each holding here the one reference that its callers never release; they are
// released when the foundation is finalised.
static ZVNameRef *s_literal_names = nullptr;
static uint32_t s_literal_name_count = 0;
static uint32_t s_literal_name_capacity = 0;

// Keeps a name for the rest of the process, taking over the caller's reference, which is released when this
// name is already kept (so that a literal used in a hot path cannot wrap the reference count).
static void ZVNameKeepLiteral(__ZVName *p_name)
{
    if ((p_name->flags & kZVNameFlagImmortal) != 0)
    {
        ZVValueRelease(p_name);
        return;
    }
    p_name->flags |= kZVNameFlagImmortal;
    // When the list cannot grow the name is simply never released.
    if (s_literal_name_count == s_literal_name_capacity &&
        !ZVMemoryResizeArray(s_literal_name_capacity < 64 ? 64 : s_literal_name_capacity * 2, s_literal_names,
                             s_literal_name_capacity))
        return;
    s_literal_names[s_literal_name_count++] = p_name;
}

ZVNameRef ZVNAME(const char *p_text)
{
    size_t t_length = strlen(p_text);
    if (t_length == 0)
        return kZVEmptyName;
    if (t_length <= UINT32_MAX)
        if (__ZVName *t_name = ZVNameFindNative(p_text, uint32_t(t_length)))
        {
            if ((t_name->flags & kZVNameFlagImmortal) == 0)
                ZVNameKeepLiteral(ZVValueRetain(t_name));
            return t_name;
        }

    ZVStringRef t_string = ZVSTR(p_text);
    ZVNameRef t_name;
    if (t_string == nullptr || !ZVNameCreate(t_string, t_name))
        return nullptr;
    ZVNameKeepLiteral(t_name);
    return t_name;
}

void ZVNamePrefetchForRelease(ZVNameRef p_name)
{
    const __ZVName *t_name = p_name;
    if ((t_name->flags & kZVNameFlagIndexed) == 0 && s_buckets != nullptr)
        __builtin_prefetch(&ZVNameBucket(t_name->hash));
}

// Type operations

static void ZVNameDestroy(ZVValueRef p_value)
{
    __ZVName *t_name = static_cast<__ZVName *>(p_value);
    // A listed index name is in no chain and counts as no class.
    if ((t_name->flags & kZVNameFlagIndexed) != 0)
        ZVNameIndexTableRemove(t_name);
    // A name outliving the table (released after the foundation was finalised) has no chain to leave.
    else if (s_buckets != nullptr)
    {
        if ((t_name->flags & kZVNameFlagChainedIndex) != 0)
            s_chained_index_name_count -= 1;
        for (__ZVName **t_link = &ZVNameBucket(t_name->hash); *t_link != nullptr; t_link = &(*t_link)->next)
            if (*t_link == t_name)
            {
                *t_link = t_name->next;
                break;
            }
        // The shared names were never counted.
        bool t_is_shared = t_name == kZVEmptyName || t_name == kZVTrueName || t_name == kZVFalseName;
        if (t_name->key == t_name && !t_is_shared)
        {
            s_class_count -= 1;
            ZVNameTableShrinkIfSparse();
        }
    }
    if (t_name->key != t_name)
        ZVValueRelease(t_name->key);
    if ((t_name->flags & kZVNameFlagInlineText) == 0)
        ZVValueRelease(t_name->string);
}

static uint32_t ZVNameHashValue(ZVValueRef p_value)
{
    return static_cast<__ZVName *>(p_value)->hash;
}

static bool ZVNameCopyDescription(ZVValueRef p_value, ZVStringRef &r_description)
{
    return ZVStringCopy(ZVNameText(static_cast<__ZVName *>(p_value)), r_description);
}

static const ZVValueTypeOps kZVNameOps = {
    ZVNameDestroy, nullptr, nullptr, ZVNameHashValue, ZVNameCopyDescription, nullptr, nullptr,
};

// Lifecycle

bool ZVNameInitialize()
{
    ZVValueSetTypeOps(kZVValueTypeCodeName, &kZVNameOps);
    for (uint32_t i = 0; i < 256; i++)
        s_folded_units[i] = ZVUnicodeFoldNative(char_t(i));
    if (!ZVMemoryNewArray(kZVNameMinimumBucketCount, s_buckets, s_bucket_capacity))
        return false;
    s_bucket_count = kZVNameMinimumBucketCount;
    s_class_count = 0;
    if (!ZVNameCreateFromString(kZVEmptyString, kZVEmptyName) || !ZVNameCreate(kZVTrueString, kZVTrueName) ||
        !ZVNameCreate(kZVFalseString, kZVFalseName))
    {
        ZVNameFinalize();
        return false;
    }
    s_class_count = 0;
    return true;
}

void ZVNameFinalize()
{
    for (uint32_t i = 0; i < s_literal_name_count; i++)
        ZVValueRelease(s_literal_names[i]);
    ZVMemoryDeleteArray(s_literal_names);
    s_literal_names = nullptr;
    s_literal_name_count = 0;
    s_literal_name_capacity = 0;
    ZVValueRelease(kZVFalseName);
    ZVValueRelease(kZVTrueName);
    ZVValueRelease(kZVEmptyName);
    kZVFalseName = nullptr;
    kZVTrueName = nullptr;
    kZVEmptyName = nullptr;
    ZVMemoryDeleteArray(s_buckets);
    s_buckets = nullptr;
    ZVMemoryDeleteArray(s_index_names);
    s_index_names = nullptr;
    s_index_name_capacity = 0;
    memset(s_index_runs_set, 0, sizeof(s_index_runs_set));
    s_index_runs_set_count = 0;
    s_chained_index_name_count = 0;
    s_bucket_count = 0;
    s_bucket_capacity = 0;
    s_class_count = 0;
}
