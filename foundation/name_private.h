// The name record and the global name table. Foundation-internal.
#pragma once

#include <cstddef>

#include "foundation/name.h"
#include "foundation/string_bytes.h"
#include "foundation/value_private.h"

// Members of one caseless class stand together in their bucket chain, the head first; every member that
// is not the head holds one reference to it, so a head outlives its class.
struct __ZVName : __ZVValue
{
    __ZVName *next;
    __ZVName *key;
    uint32_t hash;
    // The slot of a name listed in the index table (flag kZVNameFlagIndexed).
    uint32_t index;
    // Null in a name listed in the index table until its text is first asked for (see ZVNameGetString).
    ZVStringRef string;
};

// Set on a name made by ZVNAME: the table keeps one reference to it until the foundation is finalised.
constexpr uint32_t kZVNameFlagImmortal = 1u << 0;
// Set on a name listed in the index table (the names of the indices 0 to kZVNameIndexTableLimit - 1), which
// is in no bucket chain.
constexpr uint32_t kZVNameFlagIndexed = 1u << 1;
constexpr uint32_t kZVNameIndexTableLimit = 1u << 22;
// Set on a name whose native text (at most kZVNameInlineTextMaxLength bytes, not terminated) is held in the
// record in place of its index and string, from the index's first byte, its length in the flags' bits
// from kZVNameInlineLengthShift (string_bytes.h); cleared once the string is made. A short key needs no
// string record of its own to be made, found and released, and a search that meets the name compares the
// text in the record it reads anyway: a card's name of nine to twelve bytes ("card 1234") was a wait for
// its string's record at every load.
constexpr uint32_t kZVNameFlagInlineText = 1u << 3;
constexpr uint32_t kZVNameInlineTextMaxLength = 12;
static_assert(kZVNameInlineTextMaxLength <= kZVNameInlineLengthMask >> kZVNameInlineLengthShift);

// The bytes of the record that hold an inline text (string_bytes.h's offset): those of its index and
// string, to the record's end.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(__ZVName, index) == kZVNameInlineTextOffset &&
              sizeof(__ZVName) == kZVNameInlineTextOffset + kZVNameInlineTextMaxLength);
#pragma GCC diagnostic pop
inline char_t *ZVNameInlineChars(__ZVName *p_name)
{
    return reinterpret_cast<char_t *>(p_name) + kZVNameInlineTextOffset;
}
inline const char_t *ZVNameInlineChars(const __ZVName *p_name)
{
    return reinterpret_cast<const char_t *>(p_name) + kZVNameInlineTextOffset;
}
inline uint32_t ZVNameInlineLength(const __ZVName *p_name)
{
    return ZVNameInlineLengthOfFlags(p_name->flags);
}

bool ZVNameInitialize();
void ZVNameFinalize();

// Starts fetching what releasing the name's last reference will touch (its place in the chains), for a
// caller about to release many names.
void ZVNamePrefetchForRelease(ZVNameRef p_name);

// ZVNameCreate, for a caller that will soon touch memory chosen by the name's hash: p_fetch is given that
// hash, to start fetching the memory. For native text that is no index it is given before the search, while
// the chain the search walks first is fetched, so that the misses overlap; for other texts once the name is
// made (not at all when that fails).
typedef void (*ZVNameFetchAheadCallback)(const void *p_context, uint32_t p_hash);
bool ZVNameCreateFetchingAhead(ZVStringRef p_string, ZVNameFetchAheadCallback p_fetch, const void *p_context,
                               ZVNameRef &r_name);
// The same for a native text given by its bytes (ZVNameCreateWithNativeChars).
bool ZVNameCreateWithNativeCharsFetchingAhead(const char_t *p_chars, uint32_t p_count, ZVNameFetchAheadCallback p_fetch,
                                             const void *p_context, ZVNameRef &r_name);

// Between these calls (which nest) the table does not halve as names go; the last resume halves it as
// often as the names left call for. For a caller about to release many names.
void ZVNameTableDeferShrinking();
void ZVNameTableResumeShrinking();

// The table's shape, for the tests of its growth and shrinking.
uint32_t ZVNameTableGetBucketCount();
uint32_t ZVNameTableGetClassCount();
// The hash of the name of the index, whether or not that name exists; makes nothing.
uint32_t ZVNameIndexHash(int32_t p_index);
// The name the index table holds for an index (not retained); null when it holds none.
ZVNameRef ZVNameIndexTableGet(int32_t p_index);
