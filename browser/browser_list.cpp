// Browser lists.
#include "browser/browser_list.h"

#include <new>

#include "browser/browser_dictionary.h"
#include "engine/objects/legacy_helpers.h"

// Keeps an array of typed values and exposes it through C functions. Indexed reads and writes go
// through ElementAt, which refuses a null list or an index out of range, while appends go through
// AppendElement, which makes a slot of type none for the store to fill. If that store fails,
// DropLast removes the slot and the list has its former count again. The destructor clears each
// value before it frees the array.
ZVBrowserList::~ZVBrowserList()
{
    for (uint32_t i = 0; i < count; i++)
        ZVBrowserValueClear(elements[i]);
    ZVBrowserMemoryFree(elements);
}

namespace
{

// With 3 elements, indexes 0 to 2 are accepted and 3 is refused, so the Set functions cannot
// extend a list. The pointer is good only until the next append, which may move the array.
ZVBrowserValue *ElementAt(ZVBrowserListRef p_list, uint32_t p_index)
{
    if (p_list == nullptr || p_index >= p_list->count)
        return nullptr;
    return &p_list->elements[p_index];
}

// Grows the array by exactly one element of type none; the list is unchanged when memory runs out.
ZVBrowserValue *AppendElement(ZVBrowserListRef p_list)
{
    // The limit keeps count from wrapping to 0 on the increment below.
    if (p_list == nullptr || p_list->count == UINT32_MAX)
        return nullptr;
    void *t_grown = nullptr;
    // No spare capacity is tracked, so each append reallocates. For a list that has no array yet
    // the pointer is null, and this becomes the first allocation.
    if (!ZVBrowserMemoryReallocate(p_list->elements, (size_t(p_list->count) + 1) * sizeof(ZVBrowserValue), t_grown))
        return nullptr;
    p_list->elements = static_cast<ZVBrowserValue *>(t_grown);
    ZVBrowserValue &t_new = p_list->elements[p_list->count++];
    // The new slot is raw memory and needs a valid empty state before the store or the destructor
    // reads it.
    t_new.type = kZVBrowserValueTypeNone;
    t_new.string = nullptr;
    return &t_new;
}

// For use right after AppendElement, when the store has failed. The block is not shrunk: a list of
// 3 grown to 4 counts 3 again, and the next append asks for 4 slots once more.
void DropLast(ZVBrowserListRef p_list)
{
    p_list->count -= 1;
}

} // namespace

extern "C" {

// The size counts real elements, unlike a dictionary's initial capacity: a list made with 5
// reports size 5, holds five values of type none, and its first append lands at index 5.
bool ZVBrowserListCreate(ZVBrowserListRef &r_list, uint32_t p_initial_size)
{
    ZVBrowserList *t_list = new (std::nothrow) ZVBrowserList;
    if (t_list == nullptr)
        return false;
    if (p_initial_size > 0)
    {
        void *t_elements = nullptr;
        if (!ZVBrowserMemoryAllocate(size_t(p_initial_size) * sizeof(ZVBrowserValue), t_elements))
        {
            // At this point count is 0 and elements is null, so the destructor has nothing to
            // clear or free.
            delete t_list;
            return false;
        }
        t_list->elements = static_cast<ZVBrowserValue *>(t_elements);
        for (uint32_t i = 0; i < p_initial_size; i++)
        {
            t_list->elements[i].type = kZVBrowserValueTypeNone;
            t_list->elements[i].string = nullptr;
        }
        // Set after the loop, so that count does not cover an uninitialised slot.
        t_list->count = p_initial_size;
    }
    // Written only when everything has succeeded; on failure the caller's variable keeps its
    // value.
    r_list = t_list;
    return true;
}

ZVBrowserListRef ZVBrowserListRetain(ZVBrowserListRef p_list)
{
    if (p_list != nullptr)
        p_list->Retain();
    return p_list;
}

void ZVBrowserListRelease(ZVBrowserListRef p_list)
{
    if (p_list != nullptr)
        p_list->Release();
}

bool ZVBrowserListGetSize(ZVBrowserListRef p_list, uint32_t &r_count)
{
    if (p_list == nullptr)
        return false;
    r_count = p_list->count;
    return true;
}

// An element that was never set gives type none and true; false means that there is no such
// element.
bool ZVBrowserListGetType(ZVBrowserListRef p_list, uint32_t p_index, ZVBrowserValueType &r_type)
{
    ZVBrowserValue *t_element = ElementAt(p_list, p_index);
    if (t_element == nullptr)
        return false;
    r_type = t_element->type;
    return true;
}

// Each store answers whether it happened; a failed append takes its new element back.
#define ZVB_LIST_SETTER(Kind, Type, store)                                                                     \
    bool ZVBrowserListSet##Kind(ZVBrowserListRef p_list, uint32_t p_index, Type p_value)                      \
    {                                                                                                          \
        ZVBrowserValue *t_element = ElementAt(p_list, p_index);                                                \
        return t_element != nullptr && (store);                                                                \
    }                                                                                                          \
    bool ZVBrowserListAppend##Kind(ZVBrowserListRef p_list, Type p_value)                                     \
    {                                                                                                          \
        ZVBrowserValue *t_element = AppendElement(p_list);                                                     \
        if (t_element == nullptr)                                                                              \
            return false;                                                                                      \
        if (!(store))                                                                                          \
        {                                                                                                      \
            DropLast(p_list);                                                                                  \
            return false;                                                                                      \
        }                                                                                                      \
        return true;                                                                                           \
    }

// Each use makes a Set and an Append function from one store expression, with the comma turning a
// store that reports no failure into true. A null list or dictionary stops before the store: Set
// leaves the old value alone, and Append drops its new slot.
ZVB_LIST_SETTER(Boolean, bool, (ZVBrowserValueSetBoolean(*t_element, p_value), true))
ZVB_LIST_SETTER(Integer, int32_t, (ZVBrowserValueSetInteger(*t_element, p_value), true))
ZVB_LIST_SETTER(Double, double, (ZVBrowserValueSetDouble(*t_element, p_value), true))
ZVB_LIST_SETTER(UTF8String, const char *, ZVBrowserValueSetUTF8String(*t_element, p_value))
ZVB_LIST_SETTER(List, ZVBrowserListRef, p_value != nullptr && (ZVBrowserValueSetList(*t_element, p_value), true))
ZVB_LIST_SETTER(Dictionary, ZVBrowserDictionaryRef,
                p_value != nullptr && (ZVBrowserValueSetDictionary(*t_element, p_value), true))
#undef ZVB_LIST_SETTER

#define ZVB_LIST_GETTER(Kind, Type, tag, field)                                                                \
    bool ZVBrowserListGet##Kind(ZVBrowserListRef p_list, uint32_t p_index, Type &r_value)                     \
    {                                                                                                          \
        ZVBrowserValue *t_element = ElementAt(p_list, p_index);                                                \
        if (t_element == nullptr || t_element->type != tag)                                                    \
            return false;                                                                                      \
        r_value = t_element->field;                                                                            \
        return true;                                                                                           \
    }

ZVB_LIST_GETTER(Boolean, bool, kZVBrowserValueTypeBoolean, boolean)
ZVB_LIST_GETTER(Integer, int32_t, kZVBrowserValueTypeInteger, integer)
ZVB_LIST_GETTER(Double, double, kZVBrowserValueTypeDouble, real)
ZVB_LIST_GETTER(List, ZVBrowserListRef, kZVBrowserValueTypeList, list)
ZVB_LIST_GETTER(Dictionary, ZVBrowserDictionaryRef, kZVBrowserValueTypeDictionary, dictionary)
#undef ZVB_LIST_GETTER

bool ZVBrowserListGetUTF8String(ZVBrowserListRef p_list, uint32_t p_index, char *&r_value)
{
    ZVBrowserValue *t_element = ElementAt(p_list, p_index);
    if (t_element == nullptr || t_element->type != kZVBrowserValueTypeUTF8String)
        return false;
    // The caller gets its own copy, whereas the getters for lists and dictionaries hand out the
    // stored reference without retaining it.
    return ZVCStringClone(t_element->string, r_value);
}
}
