// Foreign values (boxed C data), aggregate (C structure) types and the foreign layer's start and end.
#include "foundation/foreign.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "foundation/error.h"
#include "foundation/foreign_private.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

ZVTypeInfoRef kZVForeignImportErrorTypeInfo = nullptr;
ZVTypeInfoRef kZVForeignExportErrorTypeInfo = nullptr;
ZVTypeInfoRef kZVForeignAggregateExportErrorTypeInfo = nullptr;

static_assert(sizeof(__ZVForeignValue) % alignof(std::max_align_t) == 0,
              "the inline data must start aligned for any scalar");

// ---- Foreign values

static void *ContentsOf(ZVForeignValueRef p_value)
{
    return reinterpret_cast<byte_t *>(p_value) + sizeof(__ZVForeignValue);
}

void *ZVForeignValueGetContentsPtr(ZVForeignValueRef p_value)
{
    return ContentsOf(p_value);
}

static const ZVForeignTypeDescriptor *DescriptorOf(ZVForeignValueRef p_value)
{
    return ZVForeignTypeInfoGetDescriptor(p_value->type);
}

static void ForeignValueDestroy(ZVValueRef p_value)
{
    ZVForeignValueRef t_value = static_cast<ZVForeignValueRef>(p_value);
    // A value whose data was never filled in has no type yet, and nothing to finalize.
    if (t_value->type == nullptr)
        return;
    const ZVForeignTypeDescriptor *t_descriptor = DescriptorOf(t_value);
    if (t_descriptor != nullptr && t_descriptor->finalize != nullptr)
        t_descriptor->finalize(ContentsOf(t_value));
    ZVValueRelease(t_value->type);
}

static bool ForeignValueIsEqualTo(ZVValueRef p_left, ZVValueRef p_right)
{
    ZVForeignValueRef t_left = static_cast<ZVForeignValueRef>(p_left);
    ZVForeignValueRef t_right = static_cast<ZVForeignValueRef>(p_right);
    const ZVForeignTypeDescriptor *t_descriptor = DescriptorOf(t_left);
    if (t_descriptor == nullptr || t_descriptor != DescriptorOf(t_right) || t_descriptor->equal == nullptr)
        return false;
    bool t_equal = false;
    return t_descriptor->equal(t_descriptor, ContentsOf(t_left), ContentsOf(t_right), t_equal) && t_equal;
}

static uint32_t ForeignValueHash(ZVValueRef p_value)
{
    ZVForeignValueRef t_value = static_cast<ZVForeignValueRef>(p_value);
    const ZVForeignTypeDescriptor *t_descriptor = DescriptorOf(t_value);
    uint32_t t_hash = 0;
    if (t_descriptor == nullptr || t_descriptor->hash == nullptr ||
        !t_descriptor->hash(t_descriptor, ContentsOf(t_value), t_hash))
        return 0;
    return t_hash;
}

static bool ForeignValueCopyDescription(ZVValueRef p_value, ZVStringRef &r_description)
{
    ZVForeignValueRef t_value = static_cast<ZVForeignValueRef>(p_value);
    const ZVForeignTypeDescriptor *t_descriptor = DescriptorOf(t_value);
    if (t_descriptor == nullptr || t_descriptor->describe == nullptr)
        return ZVStringFormat(r_description, "<foreign: %p>", p_value);
    return t_descriptor->describe(t_descriptor, ContentsOf(t_value), r_description);
}

// Foreign values never change, so each is its own copy (the default).
static const ZVValueTypeOps kZVForeignValueOps = {
    ForeignValueDestroy, nullptr, ForeignValueIsEqualTo, ForeignValueHash, ForeignValueCopyDescription,
    nullptr,             nullptr,
};

// A record for the type's data, still without its type: if filling the data fails, releasing the record
// then frees it without finalizing data that was never made.
static bool ForeignValueAllocate(ZVTypeInfoRef p_type, const ZVForeignTypeDescriptor *&r_descriptor,
                                 ZVForeignValueRef &r_value)
{
    r_descriptor = ZVForeignTypeInfoGetDescriptor(p_type);
    if (r_descriptor == nullptr)
        return ZVErrorThrowGeneric(ZVSTR("not a foreign type"));
    ZVValueRef t_record;
    if (!ZVValueCreate(kZVValueTypeCodeForeignValue, sizeof(__ZVForeignValue) + r_descriptor->size, t_record))
        return false;
    r_value = static_cast<ZVForeignValueRef>(t_record);
    return true;
}

static bool ForeignValueFinish(ZVTypeInfoRef p_type, bool p_filled, ZVForeignValueRef p_value,
                               ZVForeignValueRef &r_value)
{
    if (!p_filled)
    {
        ZVValueRelease(p_value);
        return false;
    }
    p_value->type = ZVValueRetain(p_type);
    r_value = p_value;
    return true;
}

bool ZVForeignValueCreate(ZVTypeInfoRef p_type, const void *p_contents, ZVForeignValueRef &r_value)
{
    const ZVForeignTypeDescriptor *t_descriptor;
    ZVForeignValueRef t_value;
    if (!ForeignValueAllocate(p_type, t_descriptor, t_value))
        return false;
    bool t_filled = t_descriptor->copy(t_descriptor, const_cast<void *>(p_contents), ContentsOf(t_value));
    return ForeignValueFinish(p_type, t_filled, t_value, r_value);
}

bool ZVForeignValueCreateAndRelease(ZVTypeInfoRef p_type, void *p_contents, ZVForeignValueRef &r_value)
{
    const ZVForeignTypeDescriptor *t_descriptor;
    ZVForeignValueRef t_value;
    if (!ForeignValueAllocate(p_type, t_descriptor, t_value))
        return false;
    bool t_filled = t_descriptor->move(t_descriptor, p_contents, ContentsOf(t_value));
    return ForeignValueFinish(p_type, t_filled, t_value, r_value);
}

bool ZVForeignValueExport(ZVTypeInfoRef p_type, ZVValueRef p_value, ZVForeignValueRef &r_value)
{
    const ZVForeignTypeDescriptor *t_descriptor = ZVForeignTypeInfoGetDescriptor(p_type);
    if (t_descriptor != nullptr && t_descriptor->export_value == nullptr)
        return false;
    ZVForeignValueRef t_value;
    if (!ForeignValueAllocate(p_type, t_descriptor, t_value))
        return false;
    bool t_filled = t_descriptor->export_value(t_descriptor, p_value, false, ContentsOf(t_value));
    return ForeignValueFinish(p_type, t_filled, t_value, r_value);
}

// ---- Aggregates

namespace
{
struct AggregateLetter
{
    char letter;
    ZVForeignPrimitiveType layout;
};

// Sorted by letter (upper case first), for the binary search.
const AggregateLetter kZVAggregateLetters[] = {
    {'C', kZVForeignPrimitiveTypeSInt8},  {'D', kZVForeignPrimitiveTypeSInt16}, {'E', kZVForeignPrimitiveTypeSInt32},
    {'F', kZVForeignPrimitiveTypeSInt32}, {'G', kZVForeignPrimitiveTypeSInt64}, {'H', kZVForeignPrimitiveTypeSInt8},
    {'I', kZVForeignPrimitiveTypeSInt16}, {'J', kZVForeignPrimitiveTypeSInt32}, {'K', kZVForeignPrimitiveTypeSInt64},
    {'L', kZVForeignPrimitiveTypeSInt32}, {'M', kZVForeignPrimitiveTypeSInt32}, {'N', kZVForeignPrimitiveTypeDouble},
    {'O', kZVForeignPrimitiveTypeSInt32}, {'P', kZVForeignPrimitiveTypeSInt32}, {'a', kZVForeignPrimitiveTypeBool},
    {'b', kZVForeignPrimitiveTypeSInt8},  {'c', kZVForeignPrimitiveTypeUInt8},  {'d', kZVForeignPrimitiveTypeUInt16},
    {'e', kZVForeignPrimitiveTypeUInt32}, {'f', kZVForeignPrimitiveTypeUInt32}, {'g', kZVForeignPrimitiveTypeUInt64},
    {'h', kZVForeignPrimitiveTypeUInt8},  {'i', kZVForeignPrimitiveTypeUInt16}, {'j', kZVForeignPrimitiveTypeUInt32},
    {'k', kZVForeignPrimitiveTypeUInt64}, {'l', kZVForeignPrimitiveTypeUInt32}, {'m', kZVForeignPrimitiveTypeUInt32},
    {'n', kZVForeignPrimitiveTypeFloat},  {'o', kZVForeignPrimitiveTypeUInt32}, {'p', kZVForeignPrimitiveTypeUInt32},
    {'q', kZVForeignPrimitiveTypeFloat},  {'r', kZVForeignPrimitiveTypePointer},
};

bool LayoutOfLetter(unichar_t p_char, ZVForeignPrimitiveType &r_layout)
{
    const AggregateLetter *t_end = std::end(kZVAggregateLetters);
    const AggregateLetter *t_found =
        std::lower_bound(std::begin(kZVAggregateLetters), t_end, p_char,
                         [](const AggregateLetter &p_entry, unichar_t p_key) { return p_entry.letter < p_key; });
    if (t_found == t_end || t_found->letter != p_char)
        return false;
    r_layout = t_found->layout;
    return true;
}

// The size of a field, which on this host is also its alignment.
uint32_t FieldSizeOf(ZVForeignPrimitiveType p_layout)
{
    switch (p_layout)
    {
    case kZVForeignPrimitiveTypeUInt16:
    case kZVForeignPrimitiveTypeSInt16:
        return 2;
    case kZVForeignPrimitiveTypeUInt32:
    case kZVForeignPrimitiveTypeSInt32:
    case kZVForeignPrimitiveTypeFloat:
        return 4;
    case kZVForeignPrimitiveTypeUInt64:
    case kZVForeignPrimitiveTypeSInt64:
    case kZVForeignPrimitiveTypeDouble:
    case kZVForeignPrimitiveTypePointer:
        return 8;
    default:
        return 1;
    }
}

uint32_t AlignUp(uint32_t p_offset, uint32_t p_alignment)
{
    return (p_offset + p_alignment - 1) / p_alignment * p_alignment;
}

// Walks the fields of an aggregate descriptor in order, with each field's offset.
struct FieldCursor
{
    const ZVForeignTypeDescriptor *descriptor;
    uint32_t index = 0;
    uint32_t offset = 0;

    bool Next(ZVForeignPrimitiveType &r_layout, uint32_t &r_offset)
    {
        if (index >= descriptor->layout_count)
            return false;
        r_layout = descriptor->layout[index++];
        r_offset = offset = AlignUp(offset, FieldSizeOf(r_layout));
        offset += FieldSizeOf(r_layout);
        return true;
    }
};

void AggregateFinalize(void *) {}

bool AggregateCopy(const ZVForeignTypeDescriptor *p_descriptor, void *p_from, void *p_to)
{
    memcpy(p_to, p_from, p_descriptor->size);
    return true;
}

// Field by field: the padding between and after fields holds whatever the C side left there, and must
// not make equal structures differ.
bool AggregateEqual(const ZVForeignTypeDescriptor *p_descriptor, void *p_left, void *p_right, bool &r_equal)
{
    FieldCursor t_cursor{p_descriptor};
    ZVForeignPrimitiveType t_layout;
    uint32_t t_offset;
    r_equal = true;
    while (r_equal && t_cursor.Next(t_layout, t_offset))
        r_equal = memcmp(static_cast<byte_t *>(p_left) + t_offset, static_cast<byte_t *>(p_right) + t_offset,
                         FieldSizeOf(t_layout)) == 0;
    return true;
}

bool AggregateHash(const ZVForeignTypeDescriptor *p_descriptor, void *p_contents, uint32_t &r_hash)
{
    FieldCursor t_cursor{p_descriptor};
    ZVForeignPrimitiveType t_layout;
    uint32_t t_offset;
    r_hash = 0;
    while (t_cursor.Next(t_layout, t_offset))
        r_hash = ZVHashBytesStream(r_hash, static_cast<byte_t *>(p_contents) + t_offset, FieldSizeOf(t_layout));
    return true;
}

bool AggregateDescribe(const ZVForeignTypeDescriptor *, void *, ZVStringRef &r_string)
{
    return ZVStringCreateWithCString("<foreign aggregate>", r_string);
}

bool ImportField(ZVTypeInfoRef p_field_type, void *p_contents, ZVValueRef &r_value)
{
    const ZVForeignTypeDescriptor *t_field = ZVForeignTypeInfoGetDescriptor(p_field_type);
    if (t_field->bridge_type != kZVNullTypeInfo && t_field->import_value != nullptr)
        return t_field->import_value(t_field, p_contents, false, r_value);
    if (t_field->defined != nullptr && !t_field->defined(p_contents))
    {
        r_value = ZVValueRetain(kZVNull);
        return true;
    }
    ZVForeignValueRef t_boxed;
    if (!ZVForeignValueCreate(p_field_type, p_contents, t_boxed))
        return false;
    r_value = t_boxed;
    return true;
}

bool AggregateImport(const ZVForeignTypeDescriptor *p_descriptor, void *p_contents, bool, ZVValueRef &r_value)
{
    ZVAutoRelease<ZVProperListRef> t_list;
    if (!ZVProperListCreateMutable(t_list.Out()))
        return false;
    FieldCursor t_cursor{p_descriptor};
    ZVForeignPrimitiveType t_layout;
    uint32_t t_offset;
    while (t_cursor.Next(t_layout, t_offset))
    {
        ZVAutoRelease<ZVValueRef> t_element;
        if (!ImportField(ZVForeignPrimitiveTypeInfoForLayout(t_layout), static_cast<byte_t *>(p_contents) + t_offset,
                         t_element.Out()) ||
            !ZVProperListPushElementOntoBack(t_list, t_element))
            return false;
    }
    ZVProperListRef t_immutable;
    if (!ZVProperListCopyAndRelease(t_list.Take(), t_immutable))
        return false;
    r_value = t_immutable;
    return true;
}

// Writes one field from a list element; false for a mismatch with no error, or with the conversion's error
// pending.
bool ExportField(ZVTypeInfoRef p_field_type, ZVValueRef p_element, void *p_contents)
{
    const ZVForeignTypeDescriptor *t_field = ZVForeignTypeInfoGetDescriptor(p_field_type);
    ZVTypeInfoRef t_element_type = ZVValueGetTypeInfo(p_element);
    const ZVForeignTypeDescriptor *t_element_field =
        ZVValueGetTypeCode(p_element) == kZVValueTypeCodeForeignValue ? ZVForeignTypeInfoGetDescriptor(t_element_type)
                                                                      : nullptr;
    if (t_element_field == t_field)
        return t_field->copy(t_field, ZVForeignValueGetContentsPtr(static_cast<ZVForeignValueRef>(p_element)),
                             p_contents);

    if (t_element_field == nullptr && t_element_type == t_field->bridge_type)
    {
        if (t_field->bridge_type == kZVNullTypeInfo)
        {
            memset(p_contents, 0, t_field->size);
            return true;
        }
        return t_field->export_value != nullptr && t_field->export_value(t_field, p_element, false, p_contents);
    }

    if (t_element_field != nullptr && t_element_field->bridge_type == t_field->bridge_type &&
        t_element_field->import_value != nullptr && t_field->export_value != nullptr)
    {
        ZVAutoRelease<ZVValueRef> t_bridged;
        return t_element_field->import_value(t_element_field,
                                             ZVForeignValueGetContentsPtr(static_cast<ZVForeignValueRef>(p_element)),
                                             false, t_bridged.Out()) &&
               t_field->export_value(t_field, t_bridged, false, p_contents);
    }
    return false;
}

bool AggregateExport(const ZVForeignTypeDescriptor *p_descriptor, ZVValueRef p_value, bool p_release,
                     void *p_contents)
{
    if (ZVValueGetTypeCode(p_value) != kZVValueTypeCodeProperList)
        return false;
    ZVProperListRef t_list = static_cast<ZVProperListRef>(p_value);
    if (ZVProperListGetLength(t_list) != p_descriptor->layout_count)
        return false;

    // Built aside, so that a failure part-way leaves the caller's data as it was.
    byte_t *t_buffer;
    if (!ZVMemoryNew(p_descriptor->size, t_buffer))
        return false;
    FieldCursor t_cursor{p_descriptor};
    ZVForeignPrimitiveType t_layout;
    uint32_t t_offset;
    while (t_cursor.Next(t_layout, t_offset))
    {
        uint32_t t_index = t_cursor.index - 1;
        if (ExportField(ZVForeignPrimitiveTypeInfoForLayout(t_layout),
                        ZVProperListFetchElementAtIndex(t_list, t_index), t_buffer + t_offset))
            continue;

        ZVMemoryDelete(t_buffer);
        ZVAutoRelease<ZVStringRef> t_reason;
        ZVErrorRef t_error;
        if (ZVErrorCatch(t_error))
        {
            t_reason.Reset(ZVValueRetain(ZVErrorGetMessage(t_error)));
            ZVValueRelease(t_error);
        }
        else
            t_reason.Reset(ZVValueRetain(ZVSTR("type mismatch")));
        ZVAutoRelease<ZVNumberRef> t_field;
        if (!ZVNumberCreateWithInteger(int32_t(t_index + 1), t_field.Out()))
            return false;
        return ZVErrorCreateAndThrow(kZVForeignAggregateExportErrorTypeInfo, "field", t_field.Get(), "reason",
                                     t_reason.Get(), nullptr);
    }
    memcpy(p_contents, t_buffer, p_descriptor->size);
    ZVMemoryDelete(t_buffer);
    if (p_release)
        ZVValueRelease(p_value);
    return true;
}
} // namespace

bool ZVAggregateTypeInfo(ZVStringRef p_type_string, ZVTypeInfoRef &r_type)
{
    uint32_t t_count = ZVStringGetLength(p_type_string);
    // A structure needs a field.
    if (t_count == 0)
        return false;
    ZVForeignPrimitiveType *t_layout;
    if (!ZVMemoryNewArray(t_count, t_layout))
        return false;

    uint32_t t_size = 0;
    uint32_t t_alignment = 1;
    for (uint32_t i = 0; i < t_count; i++)
    {
        if (!LayoutOfLetter(ZVStringGetCharAtIndex(p_type_string, i), t_layout[i]))
        {
            ZVMemoryDeleteArray(t_layout);
            return false;
        }
        uint32_t t_field_size = FieldSizeOf(t_layout[i]);
        t_size = AlignUp(t_size, t_field_size) + t_field_size;
        t_alignment = std::max(t_alignment, t_field_size);
    }

    ZVForeignTypeDescriptor t_descriptor = {};
    // Padded at the end to the structure's alignment, as the C compiler and libffi lay it out: storage made
    // for one value must hold all that a foreign call reads or writes.
    t_descriptor.size = AlignUp(t_size, t_alignment);
    t_descriptor.base_type = kZVNullTypeInfo;
    t_descriptor.bridge_type = kZVProperListTypeInfo;
    t_descriptor.layout = t_layout;
    t_descriptor.layout_count = t_count;
    t_descriptor.finalize = AggregateFinalize;
    t_descriptor.move = AggregateCopy;
    t_descriptor.copy = AggregateCopy;
    t_descriptor.equal = AggregateEqual;
    t_descriptor.hash = AggregateHash;
    t_descriptor.import_value = AggregateImport;
    t_descriptor.export_value = AggregateExport;
    t_descriptor.describe = AggregateDescribe;
    t_descriptor.promoted_type = kZVNullTypeInfo;
    bool t_made = ZVForeignTypeInfoCreate(&t_descriptor, r_type);
    ZVMemoryDeleteArray(t_layout);
    return t_made;
}

// ---- Start and end

static bool RegisterForeignError(const char *p_name, const char *p_template, ZVTypeInfoRef &r_type)
{
    ZVAutoRelease<ZVNameRef> t_name, t_domain;
    ZVAutoRelease<ZVStringRef> t_template;
    return ZVNameCreateWithNativeChars(p_name, uint32_t(strlen(p_name)), t_name.Out()) &&
           ZVNameCreateWithNativeChars("runtime", 7, t_domain.Out()) &&
           ZVStringCreateWithCString(p_template, t_template.Out()) &&
           ZVNamedErrorTypeInfoCreate(t_name, t_domain, t_template, r_type);
}

bool ZVForeignInitialize()
{
    ZVValueSetTypeOps(kZVValueTypeCodeForeignValue, &kZVForeignValueOps);
    return ZVForeignPrimitivesDefer() &&
           RegisterForeignError("quorvane.lang.ForeignTypeImportError",
                                "error importing foreign '%{type}' value: %{reason}", kZVForeignImportErrorTypeInfo) &&
           RegisterForeignError("quorvane.lang.ForeignTypeExportError",
                                "error exporting foreign '%{type}' value: %{reason}", kZVForeignExportErrorTypeInfo) &&
           RegisterForeignError("quorvane.lang.ForeignAggregateExportError",
                                "error exporting aggregate field %{field}: %{reason}",
                                kZVForeignAggregateExportErrorTypeInfo);
}

void ZVForeignFinalize()
{
    ZVTypeInfoRef *t_errors[] = {&kZVForeignImportErrorTypeInfo, &kZVForeignExportErrorTypeInfo,
                                 &kZVForeignAggregateExportErrorTypeInfo};
    for (ZVTypeInfoRef *t_error : t_errors)
    {
        ZVValueRelease(*t_error);
        *t_error = nullptr;
    }
    ZVForeignPrimitivesRelease();
}
