// Arrays: hash tables from names to values, looked up exactly or caselessly as each call chooses.
//
// A name's hash is the same for every name of its caseless class, so one table serves both kinds of
// lookup: an exact match is identity of the two names, a caseless one identity of their search keys.
// Storing under a key that matches an entry replaces the value and keeps the entry's key as it was.
// Iteration and description follow the table's slots, not the order of insertion.
//
// Copies are cheap: an immutable copy of a mutable array takes over its table and leaves the mutable
// array pointing at it, and a mutable copy shares the table of its source until its first change.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/value.h"

// The immutable empty array, alive between the foundation's initialise and finalise.
extern ZVArrayRef kZVEmptyArray;

// Immutable, from parallel runs of names and values stored in order (a later duplicate key replaces the
// earlier value); a count of 0 gives kZVEmptyArray retained.
bool ZVArrayCreate(bool p_case_sensitive, const ZVNameRef *p_keys, const ZVValueRef *p_values,
                   uint32_t p_count, ZVArrayRef &r_array);
bool ZVArrayCreateMutable(ZVArrayRef &r_array);
// A new mutable array holding the entries stored in turn, exactly as ZVArrayStoreValue would store them into
// a new array (the same table, slot for slot; a repeated key replaces the earlier value), except that the
// smaller tables it grows through are not taken from the heap.
bool ZVArrayCreateMutableStoringInTurn(bool p_case_sensitive, const ZVNameRef *p_keys, const ZVValueRef *p_values,
                                       uint32_t p_count, ZVArrayRef &r_array);
// The same, taking over the caller's references to the keys and values when it succeeds (none when it fails).
bool ZVArrayCreateMutableTakingInTurn(bool p_case_sensitive, const ZVNameRef *p_keys, const ZVValueRef *p_values,
                                      uint32_t p_count, ZVArrayRef &r_array);
// A key, and the text (length bytes at chars) whose string its entry is to hold.
struct ZVArrayKeyedText
{
    ZVNameRef key;
    const char_t *chars;
    uint32_t length;
};
// The array ZVArrayCreateMutableStoringInTurn makes, keeping keys apart by case, of the keys in turn and the
// strings that ZVStringCreateWithASCIIChars makes of their texts, made together; the array holds references
// to the keys of its own. The texts lie in memory readable up to p_readable_end and may be read in whole
// words past their ends up to there. True with r_array null, and nothing made, when a text is not ASCII;
// false when memory runs out.
bool ZVArrayCreateMutableOfASCIITextsInTurn(const ZVArrayKeyedText *p_texts, uint32_t p_count,
                                            const char_t *p_readable_end, ZVArrayRef &r_array);

// How an entry of a key and its text lies in bytes: the sixteen bytes from the entry's start, under mask,
// equal words; a big-endian 16-bit count of the text's bytes (1
// to 0x7fff) lies at count_at, within the first kZVArrayFramedHeadBytes + 2, and the text right after it.
struct ZVArrayFramedKey
{
    ZVNameRef key;
    uint32_t count_at;
    uint64_t words[2];
    uint64_t mask[2];
};
constexpr uint32_t kZVArrayFramedHeadBytes = 16;
// The text of the entry at x_at framed by p_key, x_at then moved past it; false, with nothing moved, when
// the bytes up to p_end do not hold an entry of that frame with a text of 1 to 32,766 bytes.
inline bool ZVArrayReadFramedText(const ZVArrayFramedKey &p_key, const uint8_t *&x_at, const uint8_t *p_end,
                                  ZVArrayKeyedText &r_text)
{
    if (size_t(p_end - x_at) < kZVArrayFramedHeadBytes + 2)
        return false;
    uint64_t t_first, t_second;
    memcpy(&t_first, x_at, 8);
    memcpy(&t_second, x_at + 8, 8);
    if (((t_first & p_key.mask[0]) ^ p_key.words[0]) | ((t_second & p_key.mask[1]) ^ p_key.words[1]))
        return false;
    const uint8_t *t_count = x_at + p_key.count_at;
    uint32_t t_length = uint32_t(t_count[0]) << 8 | t_count[1];
    const uint8_t *t_text = t_count + 2;
    if (t_length - 1 >= 0x7fffu || size_t(p_end - t_text) < t_length)
        return false;
    r_text = {p_key.key, reinterpret_cast<const char_t *>(t_text), t_length};
    x_at = t_text + t_length;
    return true;
}
// The array ZVArrayCreateMutableOfASCIITextsInTurn makes of p_count entries lying in turn from x_at (the
// bytes readable up to p_end), entry i framed by p_keys[i], when their keys are those of the last array so
// made or stored (a null key is never one of them) and the texts are ASCII; x_at is then moved past the
// last entry. True with r_array null, nothing made and x_at where it was otherwise (the entries are to be
// read the general way); false when memory runs out, x_at where it was. The caller holds the keys, and changes p_version (never 0 but
// to have them checked each time) whenever it changes any of them: keys once found to be the last layout's
// at one version are not looked at again until the version or the layout changes.
bool ZVArrayCreateMutableOfFramedASCIITexts(const ZVArrayFramedKey *p_keys, uint32_t p_count, uint64_t p_version,
                                             const uint8_t *&x_at, const uint8_t *p_end, ZVArrayRef &r_array);

bool ZVArrayCopy(ZVArrayRef p_array, ZVArrayRef &r_copy);
bool ZVArrayCopyAndRelease(ZVArrayRef p_array, ZVArrayRef &r_copy);
bool ZVArrayMutableCopy(ZVArrayRef p_array, ZVArrayRef &r_copy);
bool ZVArrayMutableCopyAndRelease(ZVArrayRef p_array, ZVArrayRef &r_copy);

bool ZVArrayIsMutable(ZVArrayRef p_array);
uint32_t ZVArrayGetCount(ZVArrayRef p_array);
bool ZVArrayIsEmpty(ZVArrayRef p_array);

// The case-sensitive flag chooses an exact key match (true) or a caseless one (false). Fetched values
// are borrowed; an absent key answers false with no error pending. Only a mutable array can be changed:
// a store or removal on an immutable one fails with an error pending. A removal of an absent key
// succeeds.
bool ZVArrayFetchValue(ZVArrayRef p_array, bool p_case_sensitive, ZVNameRef p_key, ZVValueRef &r_value);
bool ZVArrayStoreValue(ZVArrayRef p_array, bool p_case_sensitive, ZVNameRef p_key, ZVValueRef p_value);
bool ZVArrayRemoveValue(ZVArrayRef p_array, bool p_case_sensitive, ZVNameRef p_key);

// The same under the name of the decimal index, matched exactly. Fetch and removal never make the name.
bool ZVArrayFetchValueAtIndex(ZVArrayRef p_array, int32_t p_index, ZVValueRef &r_value);
bool ZVArrayStoreValueAtIndex(ZVArrayRef p_array, int32_t p_index, ZVValueRef p_value);
bool ZVArrayRemoveValueAtIndex(ZVArrayRef p_array, int32_t p_index);

// The same through nested arrays along a path of at least one name. A store makes the arrays the path
// lacks, replacing a value that is not an array on the way; a fetch or removal through a missing key or
// a value that is not an array stops there (the fetch failing, the removal succeeding).
bool ZVArrayFetchValueOnPath(ZVArrayRef p_array, bool p_case_sensitive, const ZVNameRef *p_path,
                             uint32_t p_path_length, ZVValueRef &r_value);
bool ZVArrayStoreValueOnPath(ZVArrayRef p_array, bool p_case_sensitive, const ZVNameRef *p_path,
                             uint32_t p_path_length, ZVValueRef p_value);
bool ZVArrayRemoveValueOnPath(ZVArrayRef p_array, bool p_case_sensitive, const ZVNameRef *p_path,
                              uint32_t p_path_length);
bool ZVArrayFetchValueOnPath(ZVArrayRef p_array, bool p_case_sensitive, ZVSpan<const ZVNameRef> p_path,
                             ZVValueRef &r_value);
bool ZVArrayStoreValueOnPath(ZVArrayRef p_array, bool p_case_sensitive, ZVSpan<const ZVNameRef> p_path,
                             ZVValueRef p_value);
bool ZVArrayRemoveValueOnPath(ZVArrayRef p_array, bool p_case_sensitive, ZVSpan<const ZVNameRef> p_path);

// Starts fetching the slot where a search for the key begins, for a caller that will store, fetch or
// remove under it shortly; only a table too large for the caches is touched. Changes nothing.
void ZVArrayPrefetchKey(ZVArrayRef p_array, ZVNameRef p_key);
// Makes the name of a text, as ZVNameCreate, for a key of the array: in a table too large for the caches
// the slot where the search for it begins is fetched while the name is looked for, so that the two misses
// overlap (for native text that is no index). Changes nothing in the array.
bool ZVArrayCreateKey(ZVArrayRef p_array, ZVStringRef p_text, ZVNameRef &r_key);
// The same for a native text given by its bytes, as ZVNameCreateWithNativeChars makes its name.
bool ZVArrayCreateKeyWithNativeChars(ZVArrayRef p_array, const char_t *p_chars, uint32_t p_count, ZVNameRef &r_key);

// Visits every entry in table order with borrowed key and value; stops with false as soon as the
// callback answers false. The array must not be changed during the visit.
typedef bool (*ZVArrayApplyCallback)(void *p_context, ZVArrayRef p_array, ZVNameRef p_key, ZVValueRef p_value);
bool ZVArrayApply(ZVArrayRef p_array, ZVArrayApplyCallback p_callback, void *p_context);

// The position is a slot number kept by the caller, starting at 0: gives the next entry at or after it
// (borrowed) and moves the position past it; false when no entry is left.
bool ZVArrayIterate(ZVArrayRef p_array, uint32_t &x_position, ZVNameRef &r_key, ZVValueRef &r_value);
// As many as p_max of the entries ZVArrayIterate would give next, in the same order, in one call: the count
// given, 0 when none is left; fewer than p_max only when none is left after them. For writers that pass over
// many small arrays.
uint32_t ZVArrayIterateSome(ZVArrayRef p_array, uint32_t &x_position, ZVNameRef *r_keys, ZVValueRef *r_values,
                            uint32_t p_max);
// Whether a fetch from p_array by p_key, under the case rule, gives what p_key's own entry in the immutable
// p_shared holds: p_array reads p_shared's table (it is p_shared, or a changeable array still sharing that
// table) and the search can match no key but p_key itself. Lets a caller holding that entry (an iteration
// of p_shared) skip the search.
bool ZVArrayFetchMeetsOwnEntry(ZVArrayRef p_array, ZVArrayRef p_shared, bool p_case_sensitive, ZVNameRef p_key);

// When the keys are exactly the index names 1 to count, a proper list of the values in key order;
// otherwise success with a null list. False only when the list cannot be built.
bool ZVArrayConvertToProperList(ZVArrayRef p_array, ZVProperListRef &r_list);

bool ZVArrayIsEqualTo(ZVArrayRef p_left, ZVArrayRef p_right);
uint32_t ZVArrayHash(ZVArrayRef p_array);
bool ZVArrayCopyDescription(ZVArrayRef p_array, ZVStringRef &r_description);
