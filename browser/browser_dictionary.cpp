// Browser dictionaries.
#include "browser/browser_dictionary.h"

#include <new>

#include "browser/browser_list.h"
#include "engine/objects/legacy_helpers.h"

// Stores key and value pairs in two parallel arrays that are searched from the front, and exposes
// them through C functions. Reads go through Find; typed writes go through FindOrAdd, which
// appends a slot for a new key that the store then fills, and DropLast takes that slot back if the
// store fails. The arrays come from the ZVBrowserMemory functions, while the key strings are
// cloned and freed with the ZVCString helpers, so the destructor frees each kind its own way.
ZVBrowserDictionary::~ZVBrowserDictionary()
{
    for (uint32_t i = 0; i < count; i++)
    {
        ZVBrowserValueClear(elements[i]);
        ZVCStringFree(keys[i]);
    }
    ZVBrowserMemoryFree(elements);
    ZVBrowserMemoryFree(keys);
}

namespace
{

// The result points into the elements array, so it holds only until the next insertion, which may
// move that array. A null dictionary or key counts as not found, which lets the getters pass their
// arguments on unchecked.
ZVBrowserValue *Find(ZVBrowserDictionaryRef p_dictionary, const char *p_key)
{
    if (p_dictionary == nullptr || p_key == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < p_dictionary->count; i++)
        if (ZVCStringIsEqualCaseless(p_dictionary->keys[i], p_key))
            return &p_dictionary->elements[i];
    return nullptr;
}

// The element of the key, a new one of type none at the end when the key is new (both arrays grown to
// exactly count + 1 once the capacity is used up); null, and the dictionary unchanged, when memory runs out.
ZVBrowserValue *FindOrAdd(ZVBrowserDictionaryRef p_dictionary, const char *p_key, bool &r_added)
{
    r_added = false;
    if (p_dictionary == nullptr || p_key == nullptr)
        return nullptr;
    // Setting Width and then WIDTH reaches the same slot: the second call returns here before a
    // key is cloned, and the stored spelling stays Width.
    ZVBrowserValue *t_found = Find(p_dictionary, p_key);
    if (t_found != nullptr)
        return t_found;
    // At this count, count + 1 would wrap to 0, pass the capacity test and lead to an index past
    // the arrays.
    if (p_dictionary->count == UINT32_MAX)
        return nullptr;
    char *t_key = nullptr;
    if (!ZVCStringClone(p_key, t_key))
        return nullptr;
    uint32_t t_needed = p_dictionary->count + 1;
    // With room for 8 and 3 keys present, 4 is needed and nothing is reallocated. With all 8 used,
    // 9 is needed, both arrays are resized to 9 slots, and element pointers obtained earlier may
    // no longer be valid.
    if (t_needed > p_dictionary->capacity)
    {
        void *t_elements = nullptr;
        if (!ZVBrowserMemoryReallocate(p_dictionary->elements, size_t(t_needed) * sizeof(ZVBrowserValue), t_elements))
        {
            ZVCStringFree(t_key);
            return nullptr;
        }
        // Stored at once, because the old block is gone after a successful reallocation, even if
        // growing the keys then fails.
        p_dictionary->elements = static_cast<ZVBrowserValue *>(t_elements);
        void *t_keys = nullptr;
        if (!ZVBrowserMemoryReallocate(p_dictionary->keys, size_t(t_needed) * sizeof(char *), t_keys))
        {
            // The element array is larger than the count needs, which nothing reads.
            ZVCStringFree(t_key);
            return nullptr;
        }
        p_dictionary->keys = static_cast<char **>(t_keys);
        // Raised only when both arrays have grown. After a failure on the keys it keeps its old
        // value, so the next insertion resizes both again.
        p_dictionary->capacity = t_needed;
    }
    uint32_t t_index = p_dictionary->count++;
    p_dictionary->keys[t_index] = t_key;
    // The slot is raw memory, so it needs a type and a null pointer before a setter or the
    // destructor looks at it.
    p_dictionary->elements[t_index].type = kZVBrowserValueTypeNone;
    p_dictionary->elements[t_index].string = nullptr;
    r_added = true;
    return &p_dictionary->elements[t_index];
}

// Must run only right after FindOrAdd has added a key, while that key is still last. The capacity
// stays as grown: from 2 of 2 slots used, a failed third key leaves 2 of 3, and the next new key
// fits without reallocating.
void DropLast(ZVBrowserDictionaryRef p_dictionary)
{
    p_dictionary->count -= 1;
    ZVCStringFree(p_dictionary->keys[p_dictionary->count]);
}

} // namespace

extern "C" {

// Reserves room without adding keys: count stays 0, so the slots can stay uninitialised until
// FindOrAdd hands them out. A capacity of 0 leaves both arrays null, and the first insertion
// reallocates from there. The output is written only on success.
bool ZVBrowserDictionaryCreate(ZVBrowserDictionaryRef &r_dictionary, uint32_t p_initial_capacity)
{
    ZVBrowserDictionary *t_dictionary = new (std::nothrow) ZVBrowserDictionary;
    if (t_dictionary == nullptr)
        return false;
    if (p_initial_capacity > 0)
    {
        void *t_elements = nullptr;
        void *t_keys = nullptr;
        if (!ZVBrowserMemoryAllocate(size_t(p_initial_capacity) * sizeof(ZVBrowserValue), t_elements) ||
            !ZVBrowserMemoryAllocate(size_t(p_initial_capacity) * sizeof(char *), t_keys))
        {
            // If only the keys failed, the elements are already allocated but not yet owned by the
            // dictionary, so deleting it would not free them.
            ZVBrowserMemoryFree(t_elements);
            delete t_dictionary;
            return false;
        }
        t_dictionary->elements = static_cast<ZVBrowserValue *>(t_elements);
        t_dictionary->keys = static_cast<char **>(t_keys);
        t_dictionary->capacity = p_initial_capacity;
    }
    r_dictionary = t_dictionary;
    return true;
}

ZVBrowserDictionaryRef ZVBrowserDictionaryRetain(ZVBrowserDictionaryRef p_dictionary)
{
    if (p_dictionary != nullptr)
        p_dictionary->Retain();
    return p_dictionary;
}

void ZVBrowserDictionaryRelease(ZVBrowserDictionaryRef p_dictionary)
{
    if (p_dictionary != nullptr)
        p_dictionary->Release();
}

// Lends the internal array instead of copying it. An insertion can move the array and makes the
// returned count out of date, so callers must not free it or keep it across a change.
bool ZVBrowserDictionaryGetKeys(ZVBrowserDictionaryRef p_dictionary, char **&r_keys, uint32_t &r_count)
{
    if (p_dictionary == nullptr)
        return false;
    r_keys = p_dictionary->keys;
    r_count = p_dictionary->count;
    return true;
}

bool ZVBrowserDictionaryGetKeyCount(ZVBrowserDictionaryRef p_dictionary, uint32_t &r_count)
{
    if (p_dictionary == nullptr)
        return false;
    r_count = p_dictionary->count;
    return true;
}

// Unlike GetKeys, this returns a clone that belongs to the caller. Indexes follow insertion order.
bool ZVBrowserDictionaryGetKey(ZVBrowserDictionaryRef p_dictionary, uint32_t p_index, char *&r_key)
{
    if (p_dictionary == nullptr || p_index >= p_dictionary->count)
        return false;
    return ZVCStringClone(p_dictionary->keys[p_index], r_key);
}

bool ZVBrowserDictionaryGetType(ZVBrowserDictionaryRef p_dictionary, const char *p_key, ZVBrowserValueType &r_type)
{
    ZVBrowserValue *t_element = Find(p_dictionary, p_key);
    if (t_element == nullptr)
        return false;
    r_type = t_element->type;
    return true;
}

// A store that fails on a key it had just added takes the key back.
#define ZVB_DICTIONARY_SETTER(Kind, Type, store)                                                               \
    bool ZVBrowserDictionarySet##Kind(ZVBrowserDictionaryRef p_dictionary, const char *p_key, Type p_value)   \
    {                                                                                                          \
        bool t_added;                                                                                          \
        ZVBrowserValue *t_element = FindOrAdd(p_dictionary, p_key, t_added);                                   \
        if (t_element == nullptr)                                                                              \
            return false;                                                                                      \
        if (!(store))                                                                                          \
        {                                                                                                      \
            if (t_added)                                                                                       \
                DropLast(p_dictionary);                                                                        \
            return false;                                                                                      \
        }                                                                                                      \
        return true;                                                                                           \
    }

// The comma expression makes a store that reports no failure count as true. A null list or
// dictionary fails before its store runs: a newly added key is dropped again, while an existing
// key keeps its old value.
ZVB_DICTIONARY_SETTER(Boolean, bool, (ZVBrowserValueSetBoolean(*t_element, p_value), true))
ZVB_DICTIONARY_SETTER(Integer, int32_t, (ZVBrowserValueSetInteger(*t_element, p_value), true))
ZVB_DICTIONARY_SETTER(Double, double, (ZVBrowserValueSetDouble(*t_element, p_value), true))
ZVB_DICTIONARY_SETTER(UTF8String, const char *, ZVBrowserValueSetUTF8String(*t_element, p_value))
ZVB_DICTIONARY_SETTER(List, ZVBrowserListRef,
                      p_value != nullptr && (ZVBrowserValueSetList(*t_element, p_value), true))
ZVB_DICTIONARY_SETTER(Dictionary, ZVBrowserDictionaryRef,
                      p_value != nullptr && (ZVBrowserValueSetDictionary(*t_element, p_value), true))
#undef ZVB_DICTIONARY_SETTER

#define ZVB_DICTIONARY_GETTER(Kind, Type, tag, field)                                                          \
    bool ZVBrowserDictionaryGet##Kind(ZVBrowserDictionaryRef p_dictionary, const char *p_key, Type &r_value)  \
    {                                                                                                          \
        ZVBrowserValue *t_element = Find(p_dictionary, p_key);                                                 \
        if (t_element == nullptr || t_element->type != tag)                                                    \
            return false;                                                                                      \
        r_value = t_element->field;                                                                            \
        return true;                                                                                           \
    }

ZVB_DICTIONARY_GETTER(Boolean, bool, kZVBrowserValueTypeBoolean, boolean)
ZVB_DICTIONARY_GETTER(Integer, int32_t, kZVBrowserValueTypeInteger, integer)
ZVB_DICTIONARY_GETTER(Double, double, kZVBrowserValueTypeDouble, real)
ZVB_DICTIONARY_GETTER(List, ZVBrowserListRef, kZVBrowserValueTypeList, list)
ZVB_DICTIONARY_GETTER(Dictionary, ZVBrowserDictionaryRef, kZVBrowserValueTypeDictionary, dictionary)
#undef ZVB_DICTIONARY_GETTER

bool ZVBrowserDictionaryGetUTF8String(ZVBrowserDictionaryRef p_dictionary, const char *p_key, char *&r_value)
{
    // Another type is refused, not converted. On success the caller owns a copy that outlives the
    // entry.
    ZVBrowserValue *t_element = Find(p_dictionary, p_key);
    if (t_element == nullptr || t_element->type != kZVBrowserValueTypeUTF8String)
        return false;
    return ZVCStringClone(t_element->string, r_value);
}
}
