// Custom properties: the named property sets of an object, each an array from property name to value,
// their maintenance, the element access of the custom property dispatch, and the forms they take in stack
// files.
//
// An object's sets are a singly linked list from its custom-properties field. Invariants kept here:
//   - the first node is the current set (with no sets at all the current set name is the empty name);
//   - at most one node per name, names compared without case, except that loading may create several
//     unnamed placeholders;
//   - the default set (the empty name) is created before any named set, so a list with named sets has one.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "foundation/value.h"

class ZVObject;
class ZVExecContext;
class ZVObjectOutputStream;
class ZVObjectInputStream;

// The tag byte of a property-set record after an object's record.
constexpr uint8_t kZVCustomPropertySetRecordTag = 24;

class ZVCustomPropertySet
{
  public:
    ZVCustomPropertySet *GetNext() const { return m_next; }
    void SetNext(ZVCustomPropertySet *p_next) { m_next = p_next; }
    // Borrowed; the empty name marks the default set.
    ZVNameRef GetName() const { return m_name; }
    // Retains the new name.
    void SetName(ZVNameRef p_name);
    bool IsDefault() const;

    // The value under the key (borrowed); case-sensitive exactly when the context is. False when absent.
    bool FetchValue(ZVExecContext &x_context, ZVNameRef p_key, ZVValueRef &r_value);
    // Creates the array when absent.
    bool StoreValue(ZVExecContext &x_context, ZVNameRef p_key, ZVValueRef p_value);
    // The keys joined by line feeds.
    bool GetKeys(ZVStringRef &r_keys);
    // One element per line of the text, keyed by the line, keeping the old value of that key or else the
    // empty string; keys not listed go.
    bool SetKeys(ZVStringRef p_keys);
    // The array becomes a mutable copy of the given one.
    bool SetArray(ZVArrayRef p_array);
    // Releases the array; the set stays, empty.
    bool Clear();
    // A copy of the array (the empty array when absent).
    bool CopyArray(ZVArrayRef &r_array);
    // A new node with the name and a mutable copy of the array.
    bool Clone(ZVCustomPropertySet *&r_node);

    // Whether the array is absent or empty.
    bool IsEmpty() const;
    // Borrowed; the shared empty array when absent.
    ZVArrayRef GetArray() const;
    // The mutable array, created when absent: borrowed, or retained for the caller.
    bool FetchMutableArray(ZVArrayRef &r_array);
    bool RetainArray(ZVArrayRef &r_array);

    // ---- Stack-file forms of the array (the empty array when absent).

    // One typed value, which must be an array (else 2).
    ZVIOStatus ReadValue(ZVStreamRef p_stream);
    ZVIOStatus WriteValue(ZVStreamRef p_stream);
    ZVIOStatus ReadLegacy(ZVStreamRef p_stream);
    ZVIOStatus WriteLegacy(ZVStreamRef p_stream);
    ZVIOStatus ReadTagged(ZVStreamRef p_stream);
    ZVIOStatus WriteTagged(ZVStreamRef p_stream);
    uint32_t MeasureTagged() const;

    // Releases the name and the array and frees the node (not the rest of the list).
    static void Destroy(ZVCustomPropertySet *p_node);

  private:
    friend bool ZVCustomPropertySetCreate(ZVNameRef p_name, ZVCustomPropertySet *&r_node);
    friend bool ZVCustomPropertySetCreateTakingName(ZVNameRef p_name, ZVCustomPropertySet *&r_node);
    friend bool ZVCustomPropertySetCreateTakingNameAndArray(ZVNameRef p_name, ZVArrayRef p_array,
                                                             ZVCustomPropertySet *&r_node);
    ZVCustomPropertySet() = default;
    ~ZVCustomPropertySet() = default;

    ZVCustomPropertySet *m_next = nullptr;
    ZVNameRef m_name = nullptr;
    ZVArrayRef m_array = nullptr;
};

// A new node with the name (retained, or taken over) and no array. On failure a taken name is released.
bool ZVCustomPropertySetCreate(ZVNameRef p_name, ZVCustomPropertySet *&r_node);
bool ZVCustomPropertySetCreateTakingName(ZVNameRef p_name, ZVCustomPropertySet *&r_node);
// A new node taking over the name and the (mutable) array, or none. On failure both are released.
bool ZVCustomPropertySetCreateTakingNameAndArray(ZVNameRef p_name, ZVArrayRef p_array, ZVCustomPropertySet *&r_node);

// The forms of the set operations that the property dispatch and the common properties call.
bool ZVCustomPropertySetFetchValue(ZVCustomPropertySet *p_set, ZVExecContext &x_context, ZVNameRef p_key,
                                   ZVValueRef &r_value);
bool ZVCustomPropertySetStoreValue(ZVCustomPropertySet *p_set, ZVExecContext &x_context, ZVNameRef p_key,
                                   ZVValueRef p_value);
bool ZVCustomPropertySetGetKeys(ZVCustomPropertySet *p_set, ZVStringRef &r_keys);
bool ZVCustomPropertySetSetKeys(ZVCustomPropertySet *p_set, ZVStringRef p_keys);
bool ZVCustomPropertySetCopyArray(ZVCustomPropertySet *p_set, ZVArrayRef &r_array);
bool ZVCustomPropertySetSetArray(ZVCustomPropertySet *p_set, ZVArrayRef p_array);
void ZVCustomPropertySetClear(ZVCustomPropertySet *p_set);

// Whole lists: a node-by-node copy (names retained, arrays copied mutable, an absent array as a new empty
// one) and freeing. These are what the object's copy constructor and destructor call.
bool ZVCustomPropertySetsCopy(ZVCustomPropertySet *p_sets, ZVCustomPropertySet *&r_copy);
void ZVCustomPropertySetsFree(ZVCustomPropertySet *p_sets);

// ---- Object operations.

// The first node's name (borrowed); the empty name when there are no sets.
ZVNameRef ZVObjectGetCurrentPropertySetName(ZVObject *p_object);
// With p_current_if_empty and an empty name, the first node; else the node of the name, without case.
bool ZVObjectFindCustomPropertySet(ZVObject *p_object, ZVNameRef p_name, bool p_current_if_empty,
                                   ZVCustomPropertySet *&r_set);
// As find; a default set is made first when the object has none, and a missing named set is made and
// linked right after the first node. False only when memory runs out.
bool ZVObjectEnsureCustomPropertySet(ZVObject *p_object, ZVNameRef p_name, bool p_current_if_empty,
                                     ZVCustomPropertySet *&r_set);
// The customPropertySet setter: the set of the name (made when missing) moves to the front.
bool ZVObjectSetCurrentPropertySet(ZVObject *p_object, ZVNameRef p_name);
// The customPropertySets getter: the names of the named sets in list order, one per line.
bool ZVObjectGetPropertySetNames(ZVObject *p_object, ZVStringRef &r_lines);
// The customPropertySets setter with one name per line: the sets are rebuilt in that order, reusing the
// sets of those names; the default set is kept and put first (made when the list is not empty); every
// other set goes.
bool ZVObjectSetPropertySetNames(ZVObject *p_object, ZVStringRef p_lines);
// The same with the names as a counted array (duplicates after the first are ignored).
bool ZVObjectSetPropertySetNameList(ZVObject *p_object, const ZVNameRef *p_names, uint32_t p_count);
// Whether any set's array is not empty.
bool ZVObjectHasCustomProperties(ZVObject *p_object);

// ---- Stack files.

// The property-set records after an object's record. From version 7000 every set in list order: tag 24,
// the name (new form), the array as a typed value. Before 7000 only the named sets: tag 24, the name as a
// legacy text (2-byte prefix), the array in the legacy encoding. Reading stops at the first byte that is
// not 24 and gives it back to the stream.
ZVIOStatus ZVObjectSavePropertySetRecords(ZVObject *p_object, ZVStreamRef p_stream, uint32_t p_version);
ZVIOStatus ZVObjectLoadPropertySetRecords(ZVObject *p_object, ZVStreamRef p_stream, uint32_t p_version);
// Before version 7000: the default set's array in the legacy encoding, inside the object record (the empty
// array when the object has no default set). Reading makes the default set the first node when there is
// none.
ZVIOStatus ZVObjectSaveDefaultPropertySetLegacy(ZVObject *p_object, ZVStreamRef p_stream);
ZVIOStatus ZVObjectLoadDefaultPropertySetLegacy(ZVObject *p_object, ZVStreamRef p_stream);
// Before version 7000, in the extended data: per non-empty set its 1-based list index (unsigned 32-bit)
// and its array in the tagged encoding, then an index of 0.
ZVIOStatus ZVObjectSaveCustomPropertySets(ZVObject *p_object, ZVObjectOutputStream &x_stream);
ZVIOStatus ZVObjectLoadCustomPropertySets(ZVObject *p_object, ZVObjectInputStream &x_stream);
uint32_t ZVObjectMeasureCustomPropertySets(ZVObject *p_object);
