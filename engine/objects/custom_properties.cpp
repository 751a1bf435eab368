// Custom property sets: the list of an object's sets, one set's array, and their stack-file forms.
#include "engine/objects/custom_properties.h"

#include <bit>
#include <cstring>
#include <new>

#include "engine/objects/legacy_helpers.h"
#include "engine/objects/object.h"
#include "engine/objects/object_record_private.h"
#include "engine/script/exec_context.h"
#include "engine/objects/object_stream.h"
#include "engine/objects/record_cipher.h"
#include "engine/objects/record_window.h"
#include "engine/objects/typed_value.h"
#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/record_pool.h"
#include "foundation/name.h"
#include "foundation/stream.h"
#include "foundation/stream_window.h"
#include "foundation/string.h"
#include "foundation/string_bytes.h"
#include "foundation/string_edit.h"

// Gives the object's head pointer by reference, reached through a pointer to member, so callers
// can replace the first node by assigning to the result. The list order has meaning: the first set
// is the object's current one.
static ZVCustomPropertySet *&s_sets_of(ZVObject *p_object)
{
    return p_object->*ZVObjectRecordFields::props;
}

// ---- Nodes.

bool ZVCustomPropertySetCreate(ZVNameRef p_name, ZVCustomPropertySet *&r_node)
{
    // The callee consumes a reference to the name whether it succeeds or not, so one is added here
    // and the caller's own stays.
    return ZVCustomPropertySetCreateTakingName(ZVValueRetain(p_name), r_node);
}

// A set for every object with properties, ten thousand at a load of a stack of as many cards. The
// constructor sets every field, so a record is taken as it was left.
static ZVRecordPool s_sets = ZVRecordPoolMake(sizeof(ZVCustomPropertySet));

bool ZVCustomPropertySetCreateTakingName(ZVNameRef p_name, ZVCustomPropertySet *&r_node)
{
    return ZVCustomPropertySetCreateTakingNameAndArray(p_name, nullptr, r_node);
}

// Takes over the caller's references to the name and the array, also on failure, when both are
// released here; callers need no clean-up of their own. A null array is allowed and means a set
// without values.
bool ZVCustomPropertySetCreateTakingNameAndArray(ZVNameRef p_name, ZVArrayRef p_array, ZVCustomPropertySet *&r_node)
{
    void *t_block;
    if (!ZVRecordPoolTake(s_sets, t_block))
    {
        ZVValueRelease(p_name);
        if (p_array != nullptr)
            ZVValueRelease(p_array);
        return false;
    }
    // The block comes from the pool with old contents, so the object is constructed in place;
    // Destroy has to undo both steps, the destructor first and then the block.
    ZVCustomPropertySet *t_node = new (t_block) ZVCustomPropertySet();
    t_node->m_name = p_name;
    t_node->m_array = p_array;
    r_node = t_node;
    return true;
}

// Releases this node alone and does not look at the next one, so take it out of its list, or read
// its link, beforehand. Null is accepted.
void ZVCustomPropertySet::Destroy(ZVCustomPropertySet *p_node)
{
    if (p_node == nullptr)
        return;
    ZVValueRelease(p_node->m_name);
    if (p_node->m_array != nullptr)
        ZVValueRelease(p_node->m_array);
    p_node->~ZVCustomPropertySet();
    ZVRecordPoolDelete(s_sets, p_node);
}

void ZVCustomPropertySet::SetName(ZVNameRef p_name)
{
    ZVNameRef t_old = m_name;
    // The new name is retained before the old one is released, so passing the set's present name
    // does no harm.
    m_name = ZVValueRetain(p_name);
    ZVValueRelease(t_old);
}

bool ZVCustomPropertySet::IsDefault() const
{
    return ZVNameIsEmpty(m_name);
}

// A set without an array simply has no value for the key. Whether case matters is the context's
// choice, unlike the lookups in SetKeys, which ignore it.
bool ZVCustomPropertySet::FetchValue(ZVExecContext &x_context, ZVNameRef p_key, ZVValueRef &r_value)
{
    if (m_array == nullptr)
        return false;
    return ZVArrayFetchValue(m_array, x_context.GetCaseSensitive(), p_key, r_value);
}

// Makes the array at first use. The result is borrowed from the set, without a reference for the
// caller; RetainArray is the form that adds one.
bool ZVCustomPropertySet::FetchMutableArray(ZVArrayRef &r_array)
{
    if (m_array == nullptr && !ZVArrayCreateMutable(m_array))
        return false;
    r_array = m_array;
    return true;
}

bool ZVCustomPropertySet::RetainArray(ZVArrayRef &r_array)
{
    ZVArrayRef t_array;
    if (!FetchMutableArray(t_array))
        return false;
    r_array = ZVValueRetain(t_array);
    return true;
}

bool ZVCustomPropertySet::StoreValue(ZVExecContext &x_context, ZVNameRef p_key, ZVValueRef p_value)
{
    ZVArrayRef t_array;
    if (!FetchMutableArray(t_array))
        return false;
    return ZVArrayStoreValue(t_array, x_context.GetCaseSensitive(), p_key, p_value);
}

// Lists the keys one to a line in the order the array is walked, with a line feed between them and
// none at the end. The caller owns the result.
bool ZVCustomPropertySet::GetKeys(ZVStringRef &r_keys)
{
    if (m_array == nullptr || ZVArrayIsEmpty(m_array))
    {
        r_keys = ZVValueRetain(kZVEmptyString);
        return true;
    }
    ZVStringRef t_keys;
    if (!ZVStringCreateMutable(0, t_keys))
        return false;
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_value;
    bool t_first = true;
    while (ZVArrayIterate(m_array, t_position, t_key, t_value))
    {
        if ((!t_first && !ZVStringAppendNativeChar(t_keys, '\n')) ||
            !ZVStringAppend(t_keys, ZVNameGetString(t_key)))
        {
            ZVValueRelease(t_keys);
            return false;
        }
        t_first = false;
    }
    return ZVStringCopyAndRelease(t_keys, r_keys);
}

// Makes the set hold exactly the listed keys: a key that exists keeps its value, a new one gets
// the empty string and one not listed is dropped. The result is built in a second array, so until
// the swap at the end a failure leaves the set as it was.
bool ZVCustomPropertySet::SetKeys(ZVStringRef p_keys)
{
    ZVRange *t_ranges;
    uint32_t t_count;
    if (!ZVStringBreakIntoChunks(p_keys, '\n', kZVStringOptionExact, t_ranges, t_count))
        return false;
    // A line feed that ends the text ends the last line; it does not start an empty one.
    if (t_count != 0 && t_ranges[t_count - 1].length == 0 &&
        t_ranges[t_count - 1].offset == ZVStringGetLength(p_keys))
        t_count -= 1;

    ZVArrayRef t_new;
    bool t_ok = ZVArrayCreateMutable(t_new);
    // For "a\nb\n", a last range of length 0 at offset 4, the text's length, has just been
    // dropped, so the loop makes the keys a and b. An empty line in the middle stays and becomes
    // an empty key.
    for (uint32_t i = 0; t_ok && i < t_count; i++)
    {
        ZVStringRef t_line;
        ZVNameRef t_key = nullptr;
        t_ok = ZVStringCopySubstring(p_keys, t_ranges[i], t_line) && ZVNameCreateAndRelease(t_line, t_key);
        if (!t_ok)
            break;
        ZVValueRef t_value;
        // The value is looked up without regard to case, so listing "Size" for an existing "size"
        // keeps its value under the new spelling.
        if (m_array == nullptr || !ZVArrayFetchValue(m_array, false, t_key, t_value))
            t_value = kZVEmptyString;
        t_ok = ZVArrayStoreValue(t_new, false, t_key, t_value);
        ZVValueRelease(t_key);
    }
    ZVMemoryDeleteArray(t_ranges);
    if (!t_ok)
    {
        if (t_new != nullptr)
            ZVValueRelease(t_new);
        return false;
    }
    if (m_array != nullptr)
        ZVValueRelease(m_array);
    m_array = t_new;
    return true;
}

// Copies before releasing the old array, so p_array may be the set's own, and later changes to the
// caller's array do not reach the set.
bool ZVCustomPropertySet::SetArray(ZVArrayRef p_array)
{
    ZVArrayRef t_copy;
    if (!ZVArrayMutableCopy(p_array, t_copy))
        return false;
    if (m_array != nullptr)
        ZVValueRelease(m_array);
    m_array = t_copy;
    return true;
}

bool ZVCustomPropertySet::Clear()
{
    if (m_array != nullptr)
        ZVValueRelease(m_array);
    m_array = nullptr;
    return true;
}

bool ZVCustomPropertySet::CopyArray(ZVArrayRef &r_array)
{
    if (m_array == nullptr)
    {
        r_array = ZVValueRetain(kZVEmptyArray);
        return true;
    }
    return ZVArrayCopy(m_array, r_array);
}

// The clone has the name and a separate mutable array, made even when this set has none, but no
// link to a next node; ZVCustomPropertySetsCopy joins the clones.
bool ZVCustomPropertySet::Clone(ZVCustomPropertySet *&r_node)
{
    ZVArrayRef t_array;
    if (m_array != nullptr ? !ZVArrayMutableCopy(m_array, t_array) : !ZVArrayCreateMutable(t_array))
        return false;
    ZVCustomPropertySet *t_node;
    if (!ZVCustomPropertySetCreate(m_name, t_node))
    {
        ZVValueRelease(t_array);
        return false;
    }
    t_node->m_array = t_array;
    r_node = t_node;
    return true;
}

bool ZVCustomPropertySet::IsEmpty() const
{
    return m_array == nullptr || ZVArrayIsEmpty(m_array);
}

// Borrowed: the caller gets no reference. Answering the shared empty array instead of null lets
// the write and measure methods pass the result on unchecked.
ZVArrayRef ZVCustomPropertySet::GetArray() const
{
    return m_array != nullptr ? m_array : kZVEmptyArray;
}

ZVIOStatus ZVCustomPropertySet::ReadValue(ZVStreamRef p_stream)
{
    ZVArrayRef t_array;
    if (ZVIOReadArrayKeepingMutable(p_stream, t_array) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (m_array != nullptr)
        ZVValueRelease(m_array);
    m_array = t_array;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVCustomPropertySet::WriteValue(ZVStreamRef p_stream)
{
    return ZVIOWriteValue(p_stream, GetArray());
}

// Reads into a new array that replaces the old one only when the whole read succeeded.
static ZVIOStatus s_read_into_new_array(ZVStreamRef p_stream, ZVIOStatus (*p_reader)(ZVArrayRef, ZVStreamRef),
                                        ZVArrayRef &r_array)
{
    ZVArrayRef t_array;
    if (!ZVArrayCreateMutable(t_array))
        return kZVIOStatusError;
    if (p_reader(t_array, p_stream) != kZVIOStatusNormal)
    {
        ZVValueRelease(t_array);
        return kZVIOStatusError;
    }
    r_array = t_array;
    return kZVIOStatusNormal;
}

// The new array is complete before the old one is released, so a failed read leaves the set's
// values alone.
ZVIOStatus ZVCustomPropertySet::ReadLegacy(ZVStreamRef p_stream)
{
    ZVArrayRef t_array;
    if (s_read_into_new_array(p_stream, ZVArrayReadLegacy, t_array) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (m_array != nullptr)
        ZVValueRelease(m_array);
    m_array = t_array;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVCustomPropertySet::WriteLegacy(ZVStreamRef p_stream)
{
    return ZVArrayWriteLegacy(GetArray(), p_stream);
}

ZVIOStatus ZVCustomPropertySet::ReadTagged(ZVStreamRef p_stream)
{
    ZVArrayRef t_array;
    if (s_read_into_new_array(p_stream, ZVArrayReadTagged, t_array) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (m_array != nullptr)
        ZVValueRelease(m_array);
    m_array = t_array;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVCustomPropertySet::WriteTagged(ZVStreamRef p_stream)
{
    return ZVArrayWriteTagged(GetArray(), false, p_stream);
}

// Has to pass the same false as WriteTagged, or the size worked out might not be that of the bytes
// written.
uint32_t ZVCustomPropertySet::MeasureTagged() const
{
    return ZVArrayMeasureTagged(GetArray(), false);
}

// ---- The forms the dispatch calls.

bool ZVCustomPropertySetFetchValue(ZVCustomPropertySet *p_set, ZVExecContext &x_context, ZVNameRef p_key,
                                   ZVValueRef &r_value)
{
    return p_set->FetchValue(x_context, p_key, r_value);
}

bool ZVCustomPropertySetStoreValue(ZVCustomPropertySet *p_set, ZVExecContext &x_context, ZVNameRef p_key,
                                   ZVValueRef p_value)
{
    return p_set->StoreValue(x_context, p_key, p_value);
}

bool ZVCustomPropertySetGetKeys(ZVCustomPropertySet *p_set, ZVStringRef &r_keys)
{
    return p_set->GetKeys(r_keys);
}

bool ZVCustomPropertySetSetKeys(ZVCustomPropertySet *p_set, ZVStringRef p_keys)
{
    return p_set->SetKeys(p_keys);
}

bool ZVCustomPropertySetCopyArray(ZVCustomPropertySet *p_set, ZVArrayRef &r_array)
{
    return p_set->CopyArray(r_array);
}

bool ZVCustomPropertySetSetArray(ZVCustomPropertySet *p_set, ZVArrayRef p_array)
{
    return p_set->SetArray(p_array);
}

void ZVCustomPropertySetClear(ZVCustomPropertySet *p_set)
{
    p_set->Clear();
}

// ---- Whole lists.

bool ZVCustomPropertySetsCopy(ZVCustomPropertySet *p_sets, ZVCustomPropertySet *&r_copy)
{
    // Clones are added at the tail to keep the order, and with it which set is the current one.
    // When one fails, those already made are freed and r_copy is null.
    ZVCustomPropertySet *t_first = nullptr;
    ZVCustomPropertySet *t_last = nullptr;
    for (ZVCustomPropertySet *t_set = p_sets; t_set != nullptr; t_set = t_set->GetNext())
    {
        ZVCustomPropertySet *t_node;
        if (!t_set->Clone(t_node))
        {
            ZVCustomPropertySetsFree(t_first);
            r_copy = nullptr;
            return false;
        }
        if (t_last == nullptr)
            t_first = t_node;
        else
            t_last->SetNext(t_node);
        t_last = t_node;
    }
    r_copy = t_first;
    return true;
}

void ZVCustomPropertySetsFree(ZVCustomPropertySet *p_sets)
{
    while (p_sets != nullptr)
    {
        ZVCustomPropertySet *t_next = p_sets->GetNext();
        ZVCustomPropertySet::Destroy(p_sets);
        p_sets = t_next;
    }
}

// ---- Object operations.

ZVNameRef ZVObjectGetCurrentPropertySetName(ZVObject *p_object)
{
    // The current set is the first node; an object without sets answers the empty name, which is
    // the default set's.
    ZVCustomPropertySet *t_sets = s_sets_of(p_object);
    return t_sets != nullptr ? t_sets->GetName() : kZVEmptyName;
}

// r_set is written only on a match. The empty name has two meanings: with p_current_if_empty it
// picks the first node, without it the default set, wherever that stands. Names are compared
// without regard to case.
bool ZVObjectFindCustomPropertySet(ZVObject *p_object, ZVNameRef p_name, bool p_current_if_empty,
                                   ZVCustomPropertySet *&r_set)
{
    ZVCustomPropertySet *t_sets = s_sets_of(p_object);
    if (t_sets == nullptr)
        return false;
    if (p_current_if_empty && ZVNameIsEmpty(p_name))
    {
        r_set = t_sets;
        return true;
    }
    for (ZVCustomPropertySet *t_set = t_sets; t_set != nullptr; t_set = t_set->GetNext())
        if (ZVNameIsEqualToCaseless(t_set->GetName(), p_name))
        {
            r_set = t_set;
            return true;
        }
    return false;
}

// A default set as the only node, for an object that has none.
static bool s_ensure_default_set(ZVObject *p_object)
{
    ZVCustomPropertySet *&x_sets = s_sets_of(p_object);
    if (x_sets != nullptr)
        return true;
    // x_sets refers to the object's own head pointer, so the call itself installs the new node; on
    // failure the pointer stays null.
    return ZVCustomPropertySetCreate(kZVEmptyName, x_sets);
}

// Finds the set or makes it. A new node goes in second place, so the current set stays current:
// [A, default] with B added becomes [A, B, default]. An object without sets first gets a default
// one, even when another name is asked for.
bool ZVObjectEnsureCustomPropertySet(ZVObject *p_object, ZVNameRef p_name, bool p_current_if_empty,
                                     ZVCustomPropertySet *&r_set)
{
    if (!s_ensure_default_set(p_object))
        return false;
    if (ZVObjectFindCustomPropertySet(p_object, p_name, p_current_if_empty, r_set))
        return true;
    ZVCustomPropertySet *t_node;
    if (!ZVCustomPropertySetCreate(p_name, t_node))
        return false;
    ZVCustomPropertySet *t_first = s_sets_of(p_object);
    t_node->SetNext(t_first->GetNext());
    t_first->SetNext(t_node);
    r_set = t_node;
    return true;
}

// Makes a set current by moving it to the front, creating it if need be: with [default, A, B],
// choosing B gives [B, default, A].
bool ZVObjectSetCurrentPropertySet(ZVObject *p_object, ZVNameRef p_name)
{
    if (!s_ensure_default_set(p_object))
        return false;
    ZVCustomPropertySet *&x_sets = s_sets_of(p_object);
    if (ZVNameIsEqualToCaseless(x_sets->GetName(), p_name))
        return true;
    ZVCustomPropertySet *t_previous = x_sets;
    ZVCustomPropertySet *t_set = x_sets->GetNext();
    while (t_set != nullptr && !ZVNameIsEqualToCaseless(t_set->GetName(), p_name))
    {
        t_previous = t_set;
        t_set = t_set->GetNext();
    }
    // A node that was found is unlinked from its place; t_previous is never null, since the search
    // began after the first node. Otherwise one is made, and a failure there leaves the list as it
    // stands.
    if (t_set != nullptr)
        t_previous->SetNext(t_set->GetNext());
    else if (!ZVCustomPropertySetCreate(p_name, t_set))
        return false;
    t_set->SetNext(x_sets);
    x_sets = t_set;
    return true;
}

bool ZVObjectGetPropertySetNames(ZVObject *p_object, ZVStringRef &r_lines)
{
    ZVStringRef t_lines;
    if (!ZVStringCreateMutable(0, t_lines))
        return false;
    bool t_first = true;
    // Default sets have no name to show and are passed over. The separator depends on t_first, not
    // on the position, because a skipped set at the front must not leave a blank line.
    for (ZVCustomPropertySet *t_set = s_sets_of(p_object); t_set != nullptr; t_set = t_set->GetNext())
    {
        if (t_set->IsDefault())
            continue;
        if ((!t_first && !ZVStringAppendNativeChar(t_lines, '\n')) ||
            !ZVStringAppend(t_lines, ZVNameGetString(t_set->GetName())))
        {
            ZVValueRelease(t_lines);
            return false;
        }
        t_first = false;
    }
    return ZVStringCopyAndRelease(t_lines, r_lines);
}

// Rebuilds the list to match the names: listed sets keep their node and values, new ones are made
// empty and unlisted ones are destroyed together with their properties. With [default, A, B] and
// the names B, C the result is [default, B, C]. Empty names are ignored.
bool ZVObjectSetPropertySetNameList(ZVObject *p_object, const ZVNameRef *p_names, uint32_t p_count)
{
    ZVCustomPropertySet *&x_sets = s_sets_of(p_object);

    // Every node the new list needs is made first, so that running out of memory changes nothing.
    ZVCustomPropertySet *t_made = nullptr;
    uint32_t t_named = 0;
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (ZVNameIsEmpty(p_names[i]))
            continue;
        t_named += 1;
        ZVCustomPropertySet *t_set;
        if (ZVObjectFindCustomPropertySet(p_object, p_names[i], false, t_set))
            continue;
        bool t_listed = false;
        // A new name listed twice, in whatever case, gets one node.
        for (ZVCustomPropertySet *t_node = t_made; !t_listed && t_node != nullptr; t_node = t_node->GetNext())
            t_listed = ZVNameIsEqualToCaseless(t_node->GetName(), p_names[i]);
        if (t_listed)
            continue;
        ZVCustomPropertySet *t_node;
        if (!ZVCustomPropertySetCreate(p_names[i], t_node))
        {
            ZVCustomPropertySetsFree(t_made);
            return false;
        }
        t_node->SetNext(t_made);
        t_made = t_node;
    }
    ZVCustomPropertySet *t_new_default = nullptr;
    bool t_has_default = false;
    for (ZVCustomPropertySet *t_set = x_sets; t_set != nullptr; t_set = t_set->GetNext())
        t_has_default = t_has_default || t_set->IsDefault();
    // A default set is added when the object has none, but not for a list without names: then the
    // object may end with no sets at all.
    if (!t_has_default && t_named != 0 && !ZVCustomPropertySetCreate(kZVEmptyName, t_new_default))
    {
        ZVCustomPropertySetsFree(t_made);
        return false;
    }

    // Build the new list in the given order, taking nodes out of the old one.
    ZVCustomPropertySet *t_first = nullptr;
    ZVCustomPropertySet *t_last = nullptr;
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (ZVNameIsEmpty(p_names[i]))
            continue;
        ZVCustomPropertySet *t_node = nullptr;
        ZVCustomPropertySet *t_previous = nullptr;
        // Searches what remains of the old list and takes the node out of it; t_previous trails
        // one behind so that the gap can be closed. Default sets are left for the last step.
        for (ZVCustomPropertySet *t_set = x_sets; t_set != nullptr; t_previous = t_set, t_set = t_set->GetNext())
            if (!t_set->IsDefault() && ZVNameIsEqualToCaseless(t_set->GetName(), p_names[i]))
            {
                t_node = t_set;
                if (t_previous == nullptr)
                    x_sets = t_set->GetNext();
                else
                    t_previous->SetNext(t_set->GetNext());
                break;
            }
        if (t_node == nullptr)
        {
            // Either one made above or, for a name listed twice, already in the new list.
            ZVCustomPropertySet *t_made_previous = nullptr;
            for (ZVCustomPropertySet *t_set = t_made; t_set != nullptr;
                 t_made_previous = t_set, t_set = t_set->GetNext())
                if (ZVNameIsEqualToCaseless(t_set->GetName(), p_names[i]))
                {
                    t_node = t_set;
                    if (t_made_previous == nullptr)
                        t_made = t_set->GetNext();
                    else
                        t_made_previous->SetNext(t_set->GetNext());
                    break;
                }
        }
        // The name's first mention already took the node, so a repeat is passed over and the first
        // place counts.
        if (t_node == nullptr)
            continue;
        // The node still points into the list it came from, and as the new tail it must end the
        // list.
        t_node->SetNext(nullptr);
        if (t_last == nullptr)
            t_first = t_node;
        else
            t_last->SetNext(t_node);
        t_last = t_node;
    }
    ZVCustomPropertySetsFree(t_made);

    // Of what is left, the first default set is kept and put first; the rest goes.
    ZVCustomPropertySet *t_default = t_new_default;
    ZVCustomPropertySet *t_rest = x_sets;
    while (t_rest != nullptr)
    {
        ZVCustomPropertySet *t_next = t_rest->GetNext();
        if (t_default == nullptr && t_rest->IsDefault())
        {
            t_default = t_rest;
            t_default->SetNext(nullptr);
        }
        else
            ZVCustomPropertySet::Destroy(t_rest);
        t_rest = t_next;
    }
    if (t_default != nullptr)
    {
        // At the front the default set is also the object's current set from now on.
        t_default->SetNext(t_first);
        t_first = t_default;
    }
    x_sets = t_first;
    return true;
}

// A final line feed needs no special care here, unlike in SetKeys, as
// ZVObjectSetPropertySetNameList ignores the empty name it yields.
bool ZVObjectSetPropertySetNames(ZVObject *p_object, ZVStringRef p_lines)
{
    ZVRange *t_ranges;
    uint32_t t_count;
    if (!ZVStringBreakIntoChunks(p_lines, '\n', kZVStringOptionExact, t_ranges, t_count))
        return false;
    ZVNameRef *t_names = nullptr;
    bool t_ok = t_count == 0 || ZVMemoryNewArray(t_count, t_names);
    uint32_t t_made = 0;
    for (; t_ok && t_made < t_count; t_made++)
    {
        ZVStringRef t_line;
        t_ok = ZVStringCopySubstring(p_lines, t_ranges[t_made], t_line) &&
               ZVNameCreateAndRelease(t_line, t_names[t_made]);
    }
    if (t_ok)
        t_ok = ZVObjectSetPropertySetNameList(p_object, t_names, t_count);
    for (uint32_t i = 0; i < t_made; i++)
        if (t_names[i] != nullptr)
            ZVValueRelease(t_names[i]);
    ZVMemoryDeleteArray(t_names);
    ZVMemoryDeleteArray(t_ranges);
    return t_ok;
}

// Sets that exist but hold no values do not count, so an object with just an empty default set
// answers false.
bool ZVObjectHasCustomProperties(ZVObject *p_object)
{
    for (ZVCustomPropertySet *t_set = s_sets_of(p_object); t_set != nullptr; t_set = t_set->GetNext())
        if (!t_set->IsEmpty())
            return true;
    return false;
}

// ---- Stack files.

ZVIOStatus ZVObjectSavePropertySetRecords(ZVObject *p_object, ZVStreamRef p_stream, uint32_t p_version)
{
    // The records follow list order, so in the newer format the first one read back is the current
    // set again.
    for (ZVCustomPropertySet *t_set = s_sets_of(p_object); t_set != nullptr; t_set = t_set->GetNext())
    {
        ZVIOStatus t_status;
        if (p_version >= kZVStackFileVersion7000)
        {
            // The tag and the set's name (empty for the default set) are the head of a tagged text; while no
            // key enciphers the name they go into the window together.
            uint32_t t_count = 0;
            ZVNameRef t_name = t_set->GetName();
            const char_t *t_chars = t_name != nullptr ? ZVNamePeekNativeChars(t_name, t_count) : nullptr;
            if (t_chars != nullptr && !ZVRecordCipherHasKey() &&
                ZVRecordPutTextInWindow(p_stream, t_chars, t_count, true, kZVCustomPropertySetRecordTag))
                t_status = kZVIOStatusNormal;
            else
            {
                // Taken when a key is set, when the name has no native characters to peek at, or
                // when the window did not take the text. Tag and name are then written one after
                // the other.
                t_status = ZVIOWriteUInt8(p_stream, kZVCustomPropertySetRecordTag);
                if (t_status == kZVIOStatusNormal)
                    t_status = ZVIOWriteName(p_stream, t_name);
            }
            if (t_status == kZVIOStatusNormal)
                t_status = t_set->WriteValue(p_stream);
        }
        else
        {
            // The default set travels inside the object record in these formats.
            if (t_set->IsDefault())
                continue;
            t_status = ZVIOWriteUInt8(p_stream, kZVCustomPropertySetRecordTag);
            if (t_status == kZVIOStatusNormal)
                t_status = ZVIOWriteNameLegacy(p_stream, t_set->GetName(), 2);
            if (t_status == kZVIOStatusNormal)
                t_status = t_set->WriteLegacy(p_stream);
        }
        if (t_status != kZVIOStatusNormal)
            return t_status;
    }
    return kZVIOStatusNormal;
}

// Whether the next byte is a property-set record's tag; any other byte stays in the stream. The end of the
// stream is no record either.
static bool s_next_is_set_record(ZVStreamRef p_stream)
{
    uint8_t t_byte;
    if (ZVIOPeekUInt8(p_stream, t_byte) != kZVIOStatusNormal)
        return false;
    if (t_byte != kZVCustomPropertySetRecordTag)
        return false;
    // Only now is the tag taken out of the stream, so after a true answer the reader stands at the
    // set's name.
    return ZVIOReadUInt8(p_stream, t_byte) == kZVIOStatusNormal;
}

static void s_append_set(ZVObject *p_object, ZVCustomPropertySet *p_node)
{
    ZVCustomPropertySet *&x_sets = s_sets_of(p_object);
    if (x_sets == nullptr)
    {
        x_sets = p_node;
        return;
    }
    ZVCustomPropertySet *t_last = x_sets;
    while (t_last->GetNext() != nullptr)
        t_last = t_last->GetNext();
    t_last->SetNext(p_node);
}

ZVIOStatus ZVObjectLoadPropertySetRecords(ZVObject *p_object, ZVStreamRef p_stream, uint32_t p_version)
{
    if (p_version >= kZVStackFileVersion7000)
    {
        for (;;)
        {
            // Most objects' only set is the default one with a short array: the set's tag, the empty name's
            // length word, which has no bytes to decipher, and the array's tag and count are told at once
            // where they lie, when the window holds as many bytes as the entries take at least.
            ZVStreamWindows &t_window = ZVStreamWindowsOf(p_stream);
            // The head is 8 bytes: set tag 1, name length 2, array tag 1 and entry count 4. With
            // fewer in the window the general path below takes over.
            if (size_t(t_window.read_end - t_window.read) >= 8)
            {
                // The first byte in the stream is the lowest of the word. kHead asks for the set
                // tag in byte 0, 0 in bytes 1 and 2 (an empty name), the array tag in byte 3 and 0
                // in bytes 4 to 6, the upper part of the big-endian count. Byte 7, the count's low
                // byte, is masked out of the comparison.
                constexpr uint64_t kHead = uint64_t(kZVCustomPropertySetRecordTag) | uint64_t(kZVTypedValueTagArray) << 24;
                uint64_t t_word;
                memcpy(&t_word, t_window.read, 8);
                if constexpr (std::endian::native == std::endian::big)
                    t_word = __builtin_bswap64(t_word);
                // For the count bytes 0, 0, 0, 3 the shift leaves 3, and the test below then asks
                // for at least 9 more bytes in the window.
                uint32_t t_count = uint32_t(t_word >> 56);
                if ((t_word & 0x00FFFFFFFFFFFFFFu) == kHead && t_count <= kZVIOShortArrayMostEntries &&
                    size_t(t_window.read_end - t_window.read) - 8 >= size_t(t_count) * 3)
                {
                    t_window.read += 8;
                    // Most often the array of kept keys and short texts, read here without the call that
                    // tries it first for the other short arrays.
                    ZVArrayRef t_array = nullptr;
                    bool t_plain = !ZVRecordCipherHasKey();
                    // A true answer with t_array still null means that this reader did not take
                    // the array, and the one for short arrays in general is called instead. With a
                    // key set the first attempt is left out.
                    if (t_plain && !ZVIOReadKeyedTextArrayAtPlaces(p_stream, t_count, t_array))
                        return kZVIOStatusError;
                    ZVCustomPropertySet *t_node;
                    if (t_array == nullptr && ZVIOReadShortArrayEntriesKeepingMutable(p_stream, t_count, t_array,
                                                                                      t_plain) != kZVIOStatusNormal)
                        return kZVIOStatusError;
                    // On failure this call has released both the name and the array, so nothing is
                    // left to clean up.
                    if (!ZVCustomPropertySetCreateTakingNameAndArray(ZVValueRetain(kZVEmptyName), t_array, t_node))
                        return kZVIOStatusError;
                    s_append_set(p_object, t_node);
                    // What follows the set is most often the next record, told by its first byte.
                    if (t_window.read != t_window.read_end && *t_window.read != kZVCustomPropertySetRecordTag)
                        break;
                    continue;
                }
            }
            ZVNameRef t_name;
            // A short cut for default sets with other arrays: the tag and two zero length bytes
            // mean an empty name that needs no reading. Otherwise s_next_is_set_record takes the
            // tag, or ends the loop with the byte still unread.
            const uint8_t *t_head = ZVStreamPeekReadBytes(p_stream, 3);
            if (t_head != nullptr && t_head[0] == kZVCustomPropertySetRecordTag && t_head[1] == 0 && t_head[2] == 0)
            {
                ZVStreamTakeReadBytes(p_stream, 3);
                t_name = ZVValueRetain(kZVEmptyName);
            }
            else if (!s_next_is_set_record(p_stream))
                break;
            else if (ZVIOReadName(p_stream, t_name) != kZVIOStatusNormal)
                return kZVIOStatusError;
            ZVCustomPropertySet *t_node;
            if (!ZVCustomPropertySetCreateTakingName(t_name, t_node))
                return kZVIOStatusError;
            // The node joins the list only after its value is read, so on failure it is destroyed
            // alone; sets from earlier records stay with the object.
            if (t_node->ReadValue(p_stream) != kZVIOStatusNormal)
            {
                ZVCustomPropertySet::Destroy(t_node);
                return kZVIOStatusError;
            }
            s_append_set(p_object, t_node);
        }
        return kZVIOStatusNormal;
    }

    // The first node is the default set read with the record; each record names the next node, which the
    // extended data may already have made (unnamed, with its Unicode array) or which is appended now.
    ZVCustomPropertySet *t_cursor = s_sets_of(p_object);
    while (s_next_is_set_record(p_stream))
    {
        ZVNameRef t_name;
        if (ZVIOReadNameLegacy(p_stream, 2, t_name) != kZVIOStatusNormal)
            return kZVIOStatusError;
        // The cursor is the set dealt with last. It is null only before the first record of an
        // object without sets, when the list's head, null as well, leads to a new node being made.
        ZVCustomPropertySet *t_node = t_cursor != nullptr ? t_cursor->GetNext() : s_sets_of(p_object);
        bool t_appended = t_node == nullptr;
        if (t_appended && !ZVCustomPropertySetCreate(kZVEmptyName, t_node))
        {
            ZVValueRelease(t_name);
            return kZVIOStatusError;
        }
        t_node->SetName(t_name);
        ZVValueRelease(t_name);
        // The extended data's tagged array keeps Unicode text that the legacy form has lost, so an array
        // already read there is kept and the legacy one only read past.
        ZVArrayRef t_array;
        ZVIOStatus t_status = s_read_into_new_array(p_stream, ZVArrayReadLegacy, t_array);
        if (t_status == kZVIOStatusNormal)
        {
            if (t_node->IsEmpty())
                t_node->SetArray(t_array);
            ZVValueRelease(t_array);
        }
        // A node found in the list stays there; only one made here has to be appended, or
        // destroyed when its array could not be read.
        if (t_appended)
        {
            if (t_status != kZVIOStatusNormal)
            {
                ZVCustomPropertySet::Destroy(t_node);
                return t_status;
            }
            s_append_set(p_object, t_node);
        }
        if (t_status != kZVIOStatusNormal)
            return t_status;
        t_cursor = t_node;
    }
    return kZVIOStatusNormal;
}

ZVIOStatus ZVObjectSaveDefaultPropertySetLegacy(ZVObject *p_object, ZVStreamRef p_stream)
{
    // An object without a default set still writes an array, an empty one, so the loader finds one
    // to read in either case.
    ZVCustomPropertySet *t_default;
    if (!ZVObjectFindCustomPropertySet(p_object, kZVEmptyName, false, t_default))
        return ZVArrayWriteLegacy(kZVEmptyArray, p_stream);
    return t_default->WriteLegacy(p_stream);
}

ZVIOStatus ZVObjectLoadDefaultPropertySetLegacy(ZVObject *p_object, ZVStreamRef p_stream)
{
    ZVCustomPropertySet *&x_sets = s_sets_of(p_object);
    ZVCustomPropertySet *t_default;
    if (!ZVObjectFindCustomPropertySet(p_object, kZVEmptyName, false, t_default))
    {
        if (!ZVCustomPropertySetCreate(kZVEmptyName, t_default))
            return kZVIOStatusError;
        // Put first because ZVObjectLoadPropertySetRecords starts at the first node and names the
        // ones after it.
        t_default->SetNext(x_sets);
        x_sets = t_default;
    }
    return t_default->ReadLegacy(p_stream);
}

// The sets in the order of their indices in the extended data: the default set first (index 1), then the
// others in list order.
template <typename Visit> static bool s_visit_indexed_sets(ZVObject *p_object, Visit p_visit)
{
    ZVCustomPropertySet *t_default;
    // Index 1 belongs to the default set even when there is none, as the count goes up before each
    // other set: [A, default, B] is visited as default 1, A 2, B 3, and [A, B] as A 2, B 3. The
    // visitor stops the walk by answering false.
    uint32_t t_index = 1;
    if (ZVObjectFindCustomPropertySet(p_object, kZVEmptyName, false, t_default))
    {
        if (!p_visit(t_index, t_default))
            return false;
    }
    else
        t_default = nullptr;
    for (ZVCustomPropertySet *t_set = s_sets_of(p_object); t_set != nullptr; t_set = t_set->GetNext())
    {
        if (t_set == t_default)
            continue;
        t_index += 1;
        if (!p_visit(t_index, t_set))
            return false;
    }
    return true;
}

ZVIOStatus ZVObjectSaveCustomPropertySets(ZVObject *p_object, ZVObjectOutputStream &x_stream)
{
    ZVIOStatus t_status = kZVIOStatusNormal;
    // Empty sets are left out but keep their index, so the numbers may have gaps: an empty default
    // and a filled A write only index 2. A failed write stops the walk, and t_status carries the
    // error out.
    s_visit_indexed_sets(p_object, [&](uint32_t p_index, ZVCustomPropertySet *p_set) {
        if (p_set->IsEmpty())
            return true;
        t_status = x_stream.WriteUInt32(p_index);
        if (t_status == kZVIOStatusNormal)
            t_status = p_set->WriteTagged(x_stream.GetStream());
        return t_status == kZVIOStatusNormal;
    });
    if (t_status != kZVIOStatusNormal)
        return t_status;
    // Index 0 ends the list; no set has it.
    return x_stream.WriteUInt32(0);
}

// Must add up to what ZVObjectSaveCustomPropertySets writes: 4 bytes for the closing 0, then for
// each filled set 4 for the index plus its tagged array. One set whose array measures 20 gives 28.
uint32_t ZVObjectMeasureCustomPropertySets(ZVObject *p_object)
{
    uint32_t t_size = 4;
    s_visit_indexed_sets(p_object, [&](uint32_t, ZVCustomPropertySet *p_set) {
        if (!p_set->IsEmpty())
            t_size += 4 + p_set->MeasureTagged();
        return true;
    });
    return t_size;
}

// The tagged reader does not know its size ahead: it may take whatever the block has left, and what it
// really took is told by the file stream's position when the stream can tell it.
static ZVIOStatus s_read_tagged_in_block(ZVObjectInputStream &x_stream, ZVCustomPropertySet *p_set)
{
    // ReadTagged works on the underlying stream, past the block's own count, so what it used is
    // charged to the block afterwards: positions 100 before and 140 after consume 40 bytes. A
    // stream that cannot tell its position makes the load fail.
    uint64_t t_before = 0;
    bool t_can_tell = ZVStreamTell(x_stream.GetStream(), t_before);
    uint32_t t_remaining = x_stream.GetRemaining();
    if (p_set->ReadTagged(x_stream.GetStream()) != kZVIOStatusNormal)
        return kZVIOStatusError;
    uint64_t t_after = 0;
    if (!t_can_tell || !ZVStreamTell(x_stream.GetStream(), t_after))
        return kZVIOStatusError;
    // Taking more than the block had left is an error found only after the read, so the set
    // already holds the new array by then.
    if (t_after - t_before > t_remaining)
        return kZVIOStatusError;
    return x_stream.Consume(uint32_t(t_after - t_before));
}

ZVIOStatus ZVObjectLoadCustomPropertySets(ZVObject *p_object, ZVObjectInputStream &x_stream)
{
    for (;;)
    {
        uint32_t t_index;
        if (x_stream.ReadUInt32(t_index) != kZVIOStatusNormal)
            return kZVIOStatusError;
        if (t_index == 0)
            return kZVIOStatusNormal;
        // A list shorter than the index is filled up with unnamed placeholders that the property-set
        // records after the object's record name. Each placeholder needs at least one entry in the block,
        // which bounds how many a bad index can make.
        ZVCustomPropertySet *t_node = s_sets_of(p_object);
        // Places count from 1, as the saved index does. The walk stops at the wanted node or just
        // past the end, so t_position never exceeds t_index.
        uint32_t t_position = 1;
        ZVCustomPropertySet *t_last = nullptr;
        while (t_node != nullptr && t_position < t_index)
        {
            t_last = t_node;
            t_node = t_node->GetNext();
            t_position += 1;
        }
        // The subtraction cannot wrap, as t_position is at most t_index. With one set and index 3,
        // t_position is 2 here, the difference is 1 and two placeholders follow, the second of
        // which receives the array.
        if (t_node == nullptr && t_index - t_position > x_stream.GetRemaining())
            return kZVIOStatusError;
        while (t_node == nullptr)
        {
            ZVCustomPropertySet *t_placeholder;
            if (!ZVCustomPropertySetCreate(kZVEmptyName, t_placeholder))
                return kZVIOStatusError;
            if (t_last == nullptr)
                s_sets_of(p_object) = t_placeholder;
            else
                t_last->SetNext(t_placeholder);
            if (t_position == t_index)
                t_node = t_placeholder;
            else
            {
                t_last = t_placeholder;
                t_position += 1;
            }
        }
        if (s_read_tagged_in_block(x_stream, t_node) != kZVIOStatusNormal)
            return kZVIOStatusError;
    }
}
