// The object part of stack-file records, the extended-data block and the lowest format of an object tree.
#include "engine/objects/object_record.h"

#include <bit>
#include <cstring>

#include "engine/objects/cipher_services.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/legacy_helpers.h"
#include "engine/objects/object.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_record_private.h"
#include "engine/objects/object_visitor.h"
#include "engine/objects/pattern_services.h"
#include "engine/script/property_type.h"
#include "engine/objects/object_stream.h"
#include "engine/objects/record_cipher.h"
#include "engine/objects/record_window.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/string_bytes.h"
#include "foundation/string_compare.h"
#include "engine/objects/io_try.h"

using F = ZVObjectRecordFields;

// The offset added to the position of each rectangle ZVObjectSave writes. It is shared by all
// saves and stays until it is set again, so code that changes it for one save has to put the
// former value back, which ZVObjectGetSavingOrigin supplies. With an origin of 100, an object at x
// 10 is stored at 110; loading takes nothing off again.
static int16_t s_saving_origin_x = 0;
static int16_t s_saving_origin_y = 0;

void ZVObjectGetSavingOrigin(int16_t &r_x, int16_t &r_y)
{
    r_x = s_saving_origin_x;
    r_y = s_saving_origin_y;
}

void ZVObjectSetSavingOrigin(int16_t p_x, int16_t p_y)
{
    s_saving_origin_x = p_x;
    s_saving_origin_y = p_y;
}

uint8_t ZVObjectRecordCheckByte(uint32_t p_id, uint32_t p_flags)
{
    // Only the top byte of the mix is kept, so of the flags just bits 24 to 31 influence the
    // result, while the multiplication carries lower bits of the id upwards. The writer has to
    // pass the id and flags as it wrote them: in a record saved without ids the id is 0 here too,
    // and the flags are those of the plan, not of the object.
    uint32_t t_mix = ((p_id ^ 0xA5C3E1F7u) * 0x9E3779B1u) ^ p_flags;
    return uint8_t(t_mix >> 24);
}

// ---- Theme names: the enumerations of the theme and themeClass properties.

static bool s_enum_to_name(const ZVExecEnumTypeInfo &p_info, uint32_t p_value, ZVStringRef &r_name)
{
    // The search goes by the value field because rows need not be in value order. On a match the
    // caller gets a new string to release; for a value without a row it gets false and no string,
    // which s_write_extended_parts turns into a failed save.
    for (uint32_t i = 0; i < p_info.count; i++)
        if (p_info.elements[i].value == int32_t(p_value))
            return ZVStringCreateWithCString(p_info.elements[i].tag, r_name);
    return false;
}

static bool s_enum_from_name(const ZVExecEnumTypeInfo &p_info, ZVStringRef p_name, uint32_t &r_value)
{
    // Case is ignored, and rows marked as output only are passed over, so such a tag can be shown
    // but not read back. On false r_value is left alone, and the caller must not use it.
    for (uint32_t i = 0; i < p_info.count; i++)
        if (!p_info.elements[i].output_only &&
            ZVStringIsEqualToCString(p_name, p_info.elements[i].tag, kZVStringOptionCaseless))
        {
            r_value = uint32_t(p_info.elements[i].value);
            return true;
        }
    return false;
}

// ---- What the extended part holds.

static bool s_has_behavior(ZVObject *p_object)
{
    uint32_t t_id;
    ZVNameRef t_stack;
    // Having a parent script is not enough: the record stores it as a stack name and an id, so one
    // that yields no such reference counts as no behaviour and is left out of the record.
    return p_object->GetParentScript() != nullptr &&
           ZVParentScriptUseGetReference(p_object->GetParentScript(), t_id, t_stack);
}

// What a record's planning reads of the object's font information once, for the several questions it asks.
struct ZVObjectFontFacts
{
    uint8_t flags;
    // True when the object's Unicode-text bit is not the same as its owner's. An object without an
    // owner is compared with a clear bit. It catches the case the flag alone would miss: an owner
    // with the bit set and an object with it clear.
    bool unicode_differs;
    uint16_t text_height;
};

static inline ZVObjectFontFacts s_font_facts(ZVObject *p_object)
{
    ZVObject *t_owner = p_object->GetOwner();
    uint8_t t_flags = p_object->GetFontFlags();
    uint8_t t_owner_bit = t_owner != nullptr ? (t_owner->GetFontFlags() & kZVObjectFontFlagUnicodeText) : 0;
    return {t_flags, (t_flags & kZVObjectFontFlagUnicodeText) != t_owner_bit, p_object->GetTextHeight()};
}

static inline uint32_t s_extended_parts(ZVObject *p_object, uint32_t p_version, ZVChunkType p_type,
                                        const ZVObjectFontFacts &p_font)
{
    // Gathers the bits that later serve both as the block's tag and as the list of parts to write.
    // The bits only say what there is to store; s_plan_record decides whether an extended part is
    // written at all, and drops them if not.
    uint32_t t_parts = 0;
    // From 7000 on the custom property sets are no part of this block; the record's custom
    // properties attribute announces them instead.
    if (p_version < kZVStackFileVersion7000 && ZVObjectHasCustomProperties(p_object))
        t_parts |= kZVObjectExtendedCustomProperties;
    if (s_has_behavior(p_object))
        t_parts |= kZVObjectExtendedBehavior;
    if (p_type >= kZVChunkTypeGroup)
    {
        if (p_object->GetEffectsBlock() != nullptr)
            t_parts |= kZVObjectExtendedBitmapEffects;
        if (p_object->GetRequestedLayerMode() != 0)
            t_parts |= kZVObjectExtendedLayerMode;
    }
    uint8_t t_own = p_font.flags & kZVObjectFontFlagHasAttributes;
    // True for one or two own attributes, not for none and not for all three. An object that sets
    // just its text size needs the flags stored, because otherwise its inherited font and style
    // would come back as its own. With all three set, a reader's assumption is already right.
    bool t_some_own = t_own != 0 && t_own != kZVObjectFontFlagHasAttributes;
    if (t_some_own || p_font.unicode_differs || p_font.text_height != 0 ||
        (p_font.flags & kZVObjectFontFlagUnicodeText) != 0)
        t_parts |= kZVObjectExtendedFontFlags;
    if (p_object->GetTheme() != 0 || p_object->GetThemeClass() != 0)
        t_parts |= kZVObjectExtendedTheme;
    return t_parts;
}

uint32_t ZVObjectGetExtendedParts(ZVObject *p_object, uint32_t p_version)
{
    return s_extended_parts(p_object, p_version, p_object->GetType(), s_font_facts(p_object));
}

// Whether the font information goes into the record: own attributes, the Unicode-text bit or its
// difference from the owner's, or an own text height.
static inline bool s_writes_font_info(const ZVObjectFontFacts &p_font)
{
    return (p_font.flags & (kZVObjectFontFlagHasAttributes | kZVObjectFontFlagUnicodeText)) != 0 ||
           p_font.text_height != 0 || p_font.unicode_differs;
}

// Whether the parts demand an extended part of their own; the font flags and the theme ride along only
// when one is written anyway. A reader takes font information as all three attributes being the object's
// own, so the font flags are needed whenever font information is written without all three: for some of
// them, and also for none (a text height or a Unicode bit alone), which would otherwise come back as three
// own attributes and stop inheriting.
static inline bool s_parts_need_extended(const ZVObjectFontFacts &p_font, bool p_font_info, uint32_t p_parts)
{
    const uint32_t kDemanding = kZVObjectExtendedCustomProperties | kZVObjectExtendedBehavior |
                                kZVObjectExtendedBitmapEffects | kZVObjectExtendedLayerMode;
    if ((p_parts & kDemanding) != 0)
        return true;
    // A text height alone gives font information with none of the three attributes, so this is
    // true and forces an extended part. A font, size and style all set give equality and false,
    // and the record can stay plain if no demanding part is present.
    return p_font_info && (p_font.flags & kZVObjectFontFlagHasAttributes) != kZVObjectFontFlagHasAttributes;
}

// ---- The extended block.

static ZVIOStatus s_write_block_string(ZVObjectOutputStream &x_stream, ZVStringRef p_string, uint32_t p_version)
{
    if (p_version >= kZVStackFileVersion7000)
        return x_stream.WriteString(p_string);
    return x_stream.WriteStringLegacy(p_string);
}

static ZVIOStatus s_read_block_string(ZVObjectInputStream &x_stream, ZVStringRef &r_string, uint32_t p_version)
{
    if (p_version >= kZVStackFileVersion7000)
        return x_stream.ReadString(r_string);
    return x_stream.ReadStringLegacy(r_string);
}

// Two block strings in a row; neither is kept when the second cannot be read.
static ZVIOStatus s_read_block_string_pair(ZVObjectInputStream &x_stream, ZVStringRef &r_first,
                                           ZVStringRef &r_second, uint32_t p_version)
{
    if (s_read_block_string(x_stream, r_first, p_version) != kZVIOStatusNormal)
        return kZVIOStatusError;
    // The first string has been read by now and the caller will not look at it after an error, so
    // it is released here. On success both references belong to the caller.
    if (s_read_block_string(x_stream, r_second, p_version) != kZVIOStatusNormal)
    {
        ZVValueRelease(r_first);
        return kZVIOStatusError;
    }
    return kZVIOStatusNormal;
}

static ZVIOStatus s_write_extended_parts(ZVObject *p_object, ZVObjectOutputStream &x_stream, uint32_t p_parts,
                                         uint32_t p_version)
{
    ZVIOStatus t_status = kZVIOStatusNormal;
    // The parts have no markers between them: a reader knows only from the tag which are present,
    // so the order here must be the order in ZVObjectLoadExtended. Each step runs only while the
    // status is still normal, which keeps the first failure for the caller.
    if ((p_parts & kZVObjectExtendedCustomProperties) != 0)
        t_status = ZVObjectSaveCustomPropertySets(p_object, x_stream);
    if (t_status == kZVIOStatusNormal && (p_parts & kZVObjectExtendedBehavior) != 0)
    {
        uint32_t t_id = 0;
        ZVNameRef t_stack = nullptr;
        if (!ZVParentScriptUseGetReference(p_object->GetParentScript(), t_id, t_stack))
            return kZVIOStatusError;
        // These two bytes are fixed. The loader reads and discards them, but they must be there,
        // since the id is found only by its place after them.
        t_status = x_stream.WriteUInt8(1);
        if (t_status == kZVIOStatusNormal)
            t_status = x_stream.WriteUInt8(128);
        if (t_status == kZVIOStatusNormal)
            t_status = x_stream.WriteUInt32(t_id);
        if (t_status == kZVIOStatusNormal)
            t_status = s_write_block_string(x_stream, t_stack != nullptr ? ZVNameGetString(t_stack) : nullptr,
                                            p_version);
        // The second string of the pair is written empty and dropped by the loader. Leaving it out
        // would make the loader take the start of the next part for it.
        if (t_status == kZVIOStatusNormal)
            t_status = s_write_block_string(x_stream, kZVEmptyString, p_version);
    }
    if (t_status == kZVIOStatusNormal && (p_parts & kZVObjectExtendedBitmapEffects) != 0)
        t_status = ZVBitmapEffectsSave(p_object, x_stream);
    // Three bits are kept, here and on loading, so a mode has to lie between 0 and 7 to survive
    // the round trip.
    if (t_status == kZVIOStatusNormal && (p_parts & kZVObjectExtendedLayerMode) != 0)
        t_status = x_stream.WriteUInt8(p_object->GetRequestedLayerMode() & 7);
    if (t_status == kZVIOStatusNormal && (p_parts & kZVObjectExtendedFontFlags) != 0)
        t_status = x_stream.WriteUInt8(p_object->GetFontFlags() & kZVObjectFontFlagHasAttributes);
    if (t_status == kZVIOStatusNormal && (p_parts & kZVObjectExtendedTheme) != 0)
    {
        // Theme and class are stored by tag, not by number. Both names are looked up before
        // anything of this part is written, and a value without a tag fails the save. Each string
        // that was made is released at the end, even when the other lookup or a write failed.
        ZVStringRef t_theme = nullptr;
        ZVStringRef t_class = nullptr;
        if (!s_enum_to_name(kZVInterfaceThemeTypeInfo, p_object->GetTheme(), t_theme) ||
            !s_enum_to_name(kZVInterfaceControlTypeTypeInfo, p_object->GetThemeClass(), t_class))
            t_status = kZVIOStatusError;
        if (t_status == kZVIOStatusNormal)
            t_status = s_write_block_string(x_stream, t_theme, p_version);
        if (t_status == kZVIOStatusNormal)
            t_status = s_write_block_string(x_stream, t_class, p_version);
        if (t_theme != nullptr)
            ZVValueRelease(t_theme);
        if (t_class != nullptr)
            ZVValueRelease(t_class);
    }
    return t_status;
}

// The parts are collected first, so that the header can give their exact length without a seekable file.
static ZVIOStatus s_collect_extended_parts(ZVObject *p_object, uint32_t p_parts, uint32_t p_version,
                                           void *&r_bytes, size_t &r_length)
{
    ZVStreamRef t_memory;
    if (!ZVMemoryOutputStreamCreate(t_memory))
        return kZVIOStatusError;
    ZVObjectOutputStream t_stream(t_memory);
    ZVIOStatus t_status = s_write_extended_parts(p_object, t_stream, p_parts, p_version);
    // Finishing hands over the collected bytes, which from then on are the caller's to free. If it
    // is not reached or fails, the caller gets an error and must not touch r_bytes.
    if (t_status == kZVIOStatusNormal && !ZVMemoryOutputStreamFinish(t_memory, r_bytes, r_length))
        t_status = kZVIOStatusError;
    ZVValueRelease(t_memory);
    // The tag stores a 32-bit length, and ZVObjectMeasureExtended adds the header size to it.
    // Keeping that much room below the 32-bit maximum stops the sum from wrapping to a small
    // number. The buffer is freed here because the caller frees it only on success.
    if (t_status == kZVIOStatusNormal && r_length > UINT32_MAX - kZVObjectStreamTagHeaderSize)
    {
        ZVMemoryDeallocate(r_bytes);
        t_status = kZVIOStatusError;
    }
    return t_status;
}

ZVIOStatus ZVObjectSaveExtended(ZVObject *p_object, ZVObjectOutputStream &x_stream, uint32_t p_parts,
                                uint32_t p_version)
{
    // With no parts not even a header is written. ZVObjectLoadExtended matches this by taking a
    // length of 0 as an object without extended data.
    if (p_parts == 0)
        return kZVIOStatusNormal;
    void *t_bytes;
    size_t t_length;
    if (s_collect_extended_parts(p_object, p_parts, p_version, t_bytes, t_length) != kZVIOStatusNormal)
        return kZVIOStatusError;
    ZVIOStatus t_status = x_stream.WriteTag(p_parts, uint32_t(t_length));
    if (t_status == kZVIOStatusNormal)
        t_status = x_stream.WriteBytes(t_bytes, uint32_t(t_length));
    ZVMemoryDeallocate(t_bytes);
    return t_status;
}

// Finds the size by really building the block and throwing it away, so it costs about as much as a
// save and cannot drift from what ZVObjectSaveExtended writes. It returns 0 both for no parts and
// for a failure; a caller that has to tell these apart has to look at p_parts.
uint32_t ZVObjectMeasureExtended(ZVObject *p_object, uint32_t p_parts, uint32_t p_version)
{
    if (p_parts == 0)
        return 0;
    void *t_bytes;
    size_t t_length;
    if (s_collect_extended_parts(p_object, p_parts, p_version, t_bytes, t_length) != kZVIOStatusNormal)
        return 0;
    ZVMemoryDeallocate(t_bytes);
    return uint32_t(t_length) + kZVObjectStreamTagHeaderSize;
}

ZVIOStatus ZVObjectLoadExtended(ZVObject *p_object, ZVObjectInputStream &x_stream, uint32_t p_version,
                                uint32_t p_length)
{
    if (p_length == 0)
        return kZVIOStatusNormal;
    uint32_t t_parts, t_block_length, t_header_length;
    // p_length is the room the block may take, header included. The tag read here tells which of
    // the following parts are present. The parts are then taken in the writer's order, and the
    // first failure ends the load with the earlier parts already in the object.
    if (x_stream.ReadBlockTag(p_length, t_parts, t_block_length, t_header_length) != kZVIOStatusNormal)
        return kZVIOStatusError;

    if ((t_parts & kZVObjectExtendedCustomProperties) != 0 &&
        ZVObjectLoadCustomPropertySets(p_object, x_stream) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if ((t_parts & kZVObjectExtendedBehavior) != 0)
    {
        uint8_t t_first, t_second;
        uint32_t t_id;
        if (x_stream.ReadUInt8(t_first) != kZVIOStatusNormal || x_stream.ReadUInt8(t_second) != kZVIOStatusNormal ||
            x_stream.ReadUInt32(t_id) != kZVIOStatusNormal)
            return kZVIOStatusError;
        ZVStringRef t_stack, t_empty;
        if (s_read_block_string_pair(x_stream, t_stack, t_empty, p_version) != kZVIOStatusNormal)
            return kZVIOStatusError;
        ZVValueRelease(t_empty);
        ZVNameRef t_stack_name;
        if (!ZVNameCreateAndRelease(t_stack, t_stack_name))
            return kZVIOStatusError;
        // The name is released whether or not the reference was installed, before the result is
        // tested, so the error path does not leak it.
        bool t_installed = ZVObjectSetParentScriptReference(p_object, t_id, t_stack_name);
        ZVValueRelease(t_stack_name);
        if (!t_installed)
            return kZVIOStatusError;
    }
    if ((t_parts & kZVObjectExtendedBitmapEffects) != 0 &&
        ZVBitmapEffectsLoad(p_object, x_stream) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if ((t_parts & kZVObjectExtendedLayerMode) != 0)
    {
        uint8_t t_mode;
        if (x_stream.ReadUInt8(t_mode) != kZVIOStatusNormal)
            return kZVIOStatusError;
        p_object->SetRequestedLayerMode(t_mode & 7);
    }
    if ((t_parts & kZVObjectExtendedFontFlags) != 0)
    {
        uint8_t t_flags;
        if (x_stream.ReadUInt8(t_flags) != kZVIOStatusNormal)
            return kZVIOStatusError;
        // For a record with a font table index ZVObjectLoad has already marked all three
        // attributes as the object's own. This replaces them with the saved ones, so the others
        // inherit again; the remaining bits, such as the Unicode ones, stay. A saved value of 0
        // therefore leaves just the text height or the Unicode bit as the object's own.
        uint8_t &x_flags = p_object->*F::font_flags;
        x_flags = uint8_t((x_flags & ~kZVObjectFontFlagHasAttributes) | (t_flags & kZVObjectFontFlagHasAttributes));
    }
    if ((t_parts & kZVObjectExtendedTheme) != 0)
    {
        ZVStringRef t_theme, t_class;
        if (s_read_block_string_pair(x_stream, t_theme, t_class, p_version) != kZVIOStatusNormal)
            return kZVIOStatusError;
        // A name this reader does not know leaves the value as it was.
        uint32_t t_value;
        // The two names are handled one by one, so an unknown theme does not prevent a known class
        // from being set. t_value is assigned only on a match and is read nowhere else.
        if (s_enum_from_name(kZVInterfaceThemeTypeInfo, t_theme, t_value))
            p_object->*F::theme = t_value;
        if (s_enum_from_name(kZVInterfaceControlTypeTypeInfo, t_class, t_value))
            p_object->*F::theme_class = t_value;
        ZVValueRelease(t_theme);
        ZVValueRelease(t_class);
    }
    // The whole block length is passed, not the unread remainder: the stream counts from its mark,
    // which is also why s_skip_rest sets a mark first. Parts that this reader has no code for, at
    // the end of the block, are passed over in this way.
    return x_stream.Skip(t_block_length);
}

ZVIOStatus ZVObjectSaveExtendedBlock(ZVObject *p_object, ZVObjectOutputStream &x_stream, uint32_t p_parts,
                                     uint32_t p_version)
{
    // An empty block comes first, in the place where a class puts its own extended data.
    // ZVObjectLoadExtendedBlock passes over whatever stands there by its length, so it reads the
    // object's parts from either kind of record.
    ZVIOStatus t_status = x_stream.WriteTag(0, 0);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    return ZVObjectSaveExtended(p_object, x_stream, p_parts, p_version);
}

ZVIOStatus ZVObjectLoadExtendedBlock(ZVObject *p_object, ZVObjectInputStream &x_stream, uint32_t p_version,
                                     uint32_t p_length)
{
    uint32_t t_tag, t_length, t_header_length;
    if (x_stream.ReadBlockTag(p_length, t_tag, t_length, t_header_length) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (x_stream.Skip(t_length) != kZVIOStatusNormal)
        return kZVIOStatusError;
    // What is left for the object's parts is the given length less the first block and its header.
    // With 60 bytes in all, a header of 4 and a block of 16 it would be 40. A result of 0 means
    // that no parts follow.
    return ZVObjectLoadExtended(p_object, x_stream, p_version, p_length - t_header_length - t_length);
}

// ---- Saving.

static ZVIOStatus s_write_record_string(ZVStreamRef p_stream, ZVStringRef p_string, uint32_t p_version)
{
    if (p_version >= kZVStackFileVersion7000)
        return ZVIOWriteString(p_stream, p_string);
    return ZVIOWriteStringLegacy(p_stream, p_string, 2);
}

static ZVIOStatus s_read_record_string(ZVStreamRef p_stream, ZVStringRef &r_string, uint32_t p_version)
{
    if (p_version >= kZVStackFileVersion7000)
        return ZVIOReadString(p_stream, r_string);
    return ZVIOReadStringLegacy(p_stream, 2, r_string);
}

static bool s_has_script(ZVObject *p_object)
{
    // Uses the peeking test on the script, as the plan does for the tool tip too. The answer
    // decides whether a script is written, and ZVObjectSave takes it from the plan instead of
    // asking again.
    return !ZVStringPeekIsEmpty(p_object->GetScript());
}

// Everything the record writes that depends on the object, worked out before the first byte.
struct ZVObjectRecordPlan
{
    uint32_t parts;
    bool extended;
    bool font_info;
    bool script;
    bool script_in_extended;
    uint32_t flags;
    uint16_t attributes;
    uint8_t ink;
};

static ZVObjectRecordPlan s_plan_record(ZVObject *p_object, bool p_extended, uint32_t p_version)
{
    // The plan is made once and only read afterwards. The attributes tell a reader which optional
    // fields follow, so the field writers test the plan's bits rather than the object's state;
    // otherwise the word and the fields could disagree and everything after them would be read at
    // the wrong place.
    ZVObjectRecordPlan t_plan{};
    t_plan.script = s_has_script(p_object);
    ZVChunkType t_type = p_object->GetType();
    ZVObjectFontFacts t_font = s_font_facts(p_object);
    t_plan.font_info = s_writes_font_info(t_font);
    t_plan.parts = p_version >= kZVStackFileVersion2700 ? s_extended_parts(p_object, p_version, t_type, t_font) : 0;
    // Scripts shorter than the limit can stand in the record itself in the older formats. A longer
    // one forces an extended part in files from 2700 up to 7000, while from 7000 on its length
    // does not matter.
    bool t_long_script = t_plan.script && ZVStringGetLength(p_object->GetScript()) >= kZVObjectLegacyScriptLimit;
    t_plan.extended = p_version >= kZVStackFileVersion2700 &&
                      (p_extended || s_parts_need_extended(t_font, t_plan.font_info, t_plan.parts) ||
                       (p_version < kZVStackFileVersion7000 && t_long_script));
    // Without an extended part there is nowhere to put the parts, so the bits are cleared. This is
    // how a theme alone, which demands no extended part, goes unwritten.
    if (!t_plan.extended)
        t_plan.parts = 0;
    // The script moves out of the record when it is long, or when an extended part is written
    // anyway. Under version 5500 a short script with a layer mode set goes into the extended part,
    // and the same script without one stays in place. Before 2700 a long script gives true here
    // with no extended part; ZVObjectSave then writes it on its own with a four-byte length.
    t_plan.script_in_extended =
        t_plan.script && p_version < kZVStackFileVersion7000 && (t_long_script || t_plan.extended);

    // Both bits describe the record, not the object, so the object's own values are dropped and
    // the bits set again from the plan. A reader expects a font entry or a script exactly when its
    // bit is set.
    t_plan.flags = p_object->GetFlags() & ~(kZVObjectFlagScript | kZVObjectFlagFontIndex);
    if (t_plan.script && !t_plan.script_in_extended)
        t_plan.flags |= kZVObjectFlagScript;
    if (t_plan.font_info)
        t_plan.flags |= kZVObjectFlagFontIndex;

    // The oldest readers know only the first 25 inks; images carry a blend there as 0x80 and a percentage.
    t_plan.ink = p_object->GetInk();
    // For an old format an ink of 24 is kept and 30 is replaced by the default, in the record
    // only: the object keeps its ink. An image whose ink has the 0x80 bit is exempt, since the
    // number is then a blend and not a place in the list of inks.
    bool t_image_blend = t_type == kZVChunkTypeImage && (t_plan.ink & 0x80) != 0;
    if (p_version < kZVStackFileVersion2700 && t_plan.ink >= 25 && !t_image_blend)
        t_plan.ink = kZVObjectDefaultInk;

    // The low bits of this word are a number, the count of patterns, and the rest are separate
    // flags. A reader takes the count from here, and it has to match the set bits in the upper
    // half of the colour mask.
    uint16_t t_attributes = uint16_t(p_object->GetPatternCount() & kZVObjectAttributePatternCountMask);
    if (t_plan.extended)
        t_attributes |= kZVObjectAttributeExtended;
    if (p_version >= kZVStackFileVersion2700 && p_object->GetOpacity() != 100)
        t_attributes |= kZVObjectAttributeOpacity;
    if (p_object->GetExtraFlag(kZVObjectExtraFlagNoFocusBorder))
        t_attributes |= kZVObjectAttributeNoFocusBorder;
    if (t_plan.script_in_extended)
        t_attributes |= kZVObjectAttributeScriptInExtended;
    if (p_object->GetExtraFlag(kZVObjectExtraFlagCantSelect))
        t_attributes |= kZVObjectAttributeCantSelect;
    if (t_plan.ink != kZVObjectDefaultInk)
        t_attributes |= kZVObjectAttributeInk;
    if (p_object->GetAltId() != 0)
        t_attributes |= kZVObjectAttributeAltId;
    if (!ZVStringPeekIsEmpty(p_object->GetToolTip()))
        t_attributes |= kZVObjectAttributeToolTip;
    // A field is stored only if it differs from the value a reader assumes: 4 for the shadow
    // offset, 2 for the border width, 100 for the opacity. The loader leaves an absent field as
    // the new object has it, so these numbers have to agree with the defaults of the class.
    if (p_object->GetShadowOffset() != 4)
        t_attributes |= kZVObjectAttributeShadowOffset;
    if (p_object->GetBorderWidth() != 2)
        t_attributes |= kZVObjectAttributeBorderWidth;
    if (p_object->GetCustomPropertySets() != nullptr)
        t_attributes |= kZVObjectAttributeCustomProperties;
    t_plan.attributes = t_attributes;
    return t_plan;
}

static ZVIOStatus s_write_font_info(ZVObject *p_object, ZVStreamRef p_stream, uint32_t p_version)
{
    // Files before 1301 have no font table, so the name, height, size and style are written out.
    // Later ones hold an index into the stack's table and the height. The height comes second in
    // both forms, and the loader and ZVObjectSkipRecord depend on that order.
    if (p_version < kZVStackFileVersion1301)
    {
        ZVNameRef t_name;
        uint16_t t_size;
        ZVTextStyle t_style;
        ZVObjectGetFontAttributes(p_object, t_name, t_size, t_style);
        ZVIOStatus t_status = ZVIOWriteNameLegacy(p_stream, t_name, 2);
        if (t_status == kZVIOStatusNormal)
            t_status = ZVIOWriteUInt16(p_stream, p_object->GetTextHeight());
        if (t_status == kZVIOStatusNormal)
            t_status = ZVIOWriteUInt16(p_stream, t_size);
        if (t_status == kZVIOStatusNormal)
            t_status = ZVIOWriteUInt16(p_stream, t_style);
        return t_status;
    }
    uint16_t t_index;
    // An object whose font cannot be given a table index cannot be stored in this form, and the
    // save fails before any byte of the font entry is written.
    if (!ZVObjectGetFontTableIndex(p_object, t_index))
        return kZVIOStatusError;
    ZVIOStatus t_status = ZVIOWriteUInt16(p_stream, t_index);
    if (t_status == kZVIOStatusNormal)
        t_status = ZVIOWriteUInt16(p_stream, p_object->GetTextHeight());
    return t_status;
}

static ZVIOStatus s_write_tooltip(ZVObject *p_object, ZVStreamRef p_stream, uint32_t p_version)
{
    // Three encodings by version: below 5500 the older text form, from there up to 7000 UTF-8, and
    // from 7000 the new string form. s_read_tooltip and ZVObjectSkipRecord make the same choice
    // and have to change together with this one.
    if (p_version < kZVStackFileVersion5500)
        return ZVIOWriteStringLegacy(p_stream, p_object->GetToolTip(), 2);
    if (p_version < kZVStackFileVersion7000)
        return ZVIOWriteUTF8CString(p_stream, p_object->GetToolTip(), 2);
    return ZVIOWriteString(p_stream, p_object->GetToolTip());
}

static ZVIOStatus s_write_extended_part(ZVObject *p_object, ZVStreamRef p_stream, const ZVObjectRecordPlan &p_plan,
                                        uint32_t p_version)
{
    // Written whole into memory first: its length comes before it. While a stack key is set the part is
    // enciphered as one block.
    ZVStreamRef t_memory;
    if (!ZVMemoryOutputStreamCreate(t_memory))
        return kZVIOStatusError;
    ZVObjectOutputStream *t_stream;
    if (!g_zv_cipher_services->create_output_stream(t_memory, t_stream))
    {
        ZVValueRelease(t_memory);
        return kZVIOStatusError;
    }
    ZVIOStatus t_status = kZVIOStatusNormal;
    // The script stands first in the part, without a marker; only the script attribute in the
    // record tells a reader to expect it before the block.
    if (p_version < kZVStackFileVersion7000 && p_plan.script_in_extended)
        t_status = t_stream->WriteStringLegacy(p_object->GetScript());
    if (t_status == kZVIOStatusNormal)
        t_status = p_object->SaveExtended(*t_stream, p_plan.parts, p_version);
    // The closing zero byte of the older form. The reader gives the block all but the last byte
    // and then demands this zero, so a block of 40 bytes leaves 41 unread before it.
    if (t_status == kZVIOStatusNormal && p_version < kZVStackFileVersion7000)
        t_status = t_stream->WriteUInt8(0);
    // The object stream may still hold bytes back, so it has to be flushed before it is deleted
    // and before the memory stream is finished; otherwise the length written below would be too
    // short.
    if (t_status == kZVIOStatusNormal)
        t_status = t_stream->Flush(true);
    delete t_stream;
    void *t_bytes = nullptr;
    size_t t_length = 0;
    if (t_status == kZVIOStatusNormal && !ZVMemoryOutputStreamFinish(t_memory, t_bytes, t_length))
        t_status = kZVIOStatusError;
    ZVValueRelease(t_memory);
    if (t_status == kZVIOStatusNormal && t_length > UINT32_MAX)
        t_status = kZVIOStatusError;
    // The length goes out only after everything else has succeeded, so a failure while the part is
    // built leaves nothing of it in the file stream. It counts the bytes as they came out of the
    // object stream, enciphered or not.
    if (t_status == kZVIOStatusNormal)
        t_status = ZVIOWriteUInt32(p_stream, uint32_t(t_length));
    if (t_status == kZVIOStatusNormal && t_length != 0 && !ZVStreamWrite(p_stream, t_bytes, t_length))
        t_status = kZVIOStatusError;
    if (t_bytes != nullptr)
        ZVMemoryDeallocate(t_bytes);
    return t_status;
}

// The fields from the flags to the rectangle when there is no script, colour or pattern among them, at the
// cursor, and the cursor past them (at most kZVRecordPlainHeadBytes).
constexpr size_t kZVRecordPlainHeadBytes = 4 + 4 + 2 + 2 + 2 + 8;
static inline uint8_t *s_put_plain_head(uint8_t *p_out, ZVObject *p_object, const ZVObjectRecordPlan &p_plan,
                                        uint16_t p_font_index)
{
    // The byte order and field order have to equal those of the field-by-field branch in
    // ZVObjectSave. Without font information 18 bytes are put, 4 for the flags, 2 each for mask,
    // count and attributes and 8 for the rectangle, which is the run ZVObjectLoad looks for; with
    // it there are 22.
    const ZVRectangle &t_rect = p_object->GetRect();
    uint8_t *t_out = ZVRecordPutUInt32(p_out, p_plan.flags);
    if (p_plan.font_info)
        t_out = ZVRecordPutUInt16(ZVRecordPutUInt16(t_out, p_font_index), p_object->GetTextHeight());
    t_out = ZVRecordPutUInt16(t_out, p_object->GetColorMask());
    // The colour count is a constant 0, because a plain head is chosen only for an object without
    // colours.
    t_out = ZVRecordPutUInt16(t_out, 0);
    t_out = ZVRecordPutUInt16(t_out, p_plan.attributes);
    // The sum is cut to 16 bits, as in the other branch, so a position outside the signed 16-bit
    // range wraps around.
    t_out = ZVRecordPutUInt16(t_out, uint16_t(int16_t(t_rect.x + s_saving_origin_x)));
    t_out = ZVRecordPutUInt16(t_out, uint16_t(int16_t(t_rect.y + s_saving_origin_y)));
    t_out = ZVRecordPutUInt16(t_out, t_rect.width);
    return ZVRecordPutUInt16(t_out, t_rect.height);
}

// The numbers after the rectangle when nothing but numbers follow it, at the cursor, and the cursor past
// them (at most kZVRecordPlainTailBytes).
constexpr size_t kZVRecordPlainTailBytes = 1 + 1 + 2 + 1 + 1 + 1;
static inline uint8_t *s_put_plain_tail(uint8_t *p_out, ZVObject *p_object, const ZVObjectRecordPlan &p_plan,
                                        uint32_t p_id, uint32_t p_version)
{
    // Puts between 0 and 7 bytes. Each field is guarded by the attribute that announces it, in the
    // order in which ZVObjectLoad reads them. There is no case for a tool tip, script or extended
    // part, since their presence rules out a plain tail.
    uint8_t *t_out = p_out;
    if ((p_plan.attributes & kZVObjectAttributeBorderWidth) != 0)
        t_out = ZVRecordPutUInt8(t_out, p_object->GetBorderWidth());
    if ((p_plan.attributes & kZVObjectAttributeShadowOffset) != 0)
        t_out = ZVRecordPutUInt8(t_out, uint8_t(int8_t(p_object->GetShadowOffset())));
    if ((p_plan.attributes & kZVObjectAttributeAltId) != 0)
        t_out = ZVRecordPutUInt16(t_out, p_object->GetAltId());
    if ((p_plan.attributes & kZVObjectAttributeInk) != 0)
        t_out = ZVRecordPutUInt8(t_out, p_plan.ink);
    if ((p_plan.attributes & kZVObjectAttributeOpacity) != 0)
        t_out = ZVRecordPutUInt8(t_out, p_object->GetOpacity());
    if (p_version >= kZVStackFileVersion2700)
        t_out = ZVRecordPutUInt8(t_out, ZVObjectRecordCheckByte(p_id, p_plan.flags));
    return t_out;
}

// A record that is plain from end to end (the new form's name, a plain head and tail, nothing enciphered)
// put whole into the write window with one check of its room: most of a stack's cards and controls are such
// records. False, with nothing written, when the window lacks room for the longest such record or the name
// is not a short ASCII text held where it can be read.
static bool s_put_plain_record(ZVObject *p_object, ZVStreamRef p_stream, const ZVObjectRecordPlan &p_plan,
                               uint32_t p_id, uint16_t p_font_index, uint32_t p_version)
{
    // The longest record possible: 4 bytes of id, 2 of name length, the longest name, 22 of head
    // and 7 of tail. With that room checked once, none of the puts below needs a check of its own,
    // so a field added to the head or tail has to be added to its constant too.
    constexpr size_t kMostBytes = 4 + 2 + kZVIOWindowStringBytes + kZVRecordPlainHeadBytes + kZVRecordPlainTailBytes;
    ZVStreamWindows &t_window = ZVStreamWindowsOf(p_stream);
    if (t_window.write == nullptr || size_t(t_window.write_end - t_window.write) < kMostBytes)
        return false;
    ZVNameRef t_name = p_object->GetName();
    uint32_t t_count = 0;
    const char_t *t_chars = t_name != nullptr ? ZVNamePeekNativeChars(t_name, t_count) : nullptr;
    if (t_chars == nullptr || t_count > kZVIOWindowStringBytes)
        return false;
    // The bytes go straight to the window, with the name copied behind the space for its length.
    // For a name of four characters the id takes bytes 0 to 3, the length 4 and 5 and the name 6
    // to 9, so the head begins at 10.
    uint8_t *t_out = ZVRecordPutUInt32(t_window.write, p_id);
    // Copied before it is known to be ASCII: nothing counts until the cursor moves.
    if (!ZVRecordCopyASCII(t_out + 2, t_chars, t_count))
        return false;
    t_out = ZVRecordPutUInt16(t_out, uint16_t(t_count)) + t_count;
    t_out = s_put_plain_head(t_out, p_object, p_plan, p_font_index);
    // Moving the window's cursor is what makes the record part of the stream. Until then each
    // return leaves the stream as it was, and ZVObjectSave can start again field by field.
    t_window.write = s_put_plain_tail(t_out, p_object, p_plan, p_id, p_version);
    return true;
}

// The record writer and reader stop at the first step that does not succeed, passing its status on.

ZVIOStatus ZVObjectSave(ZVObject *p_object, ZVStreamRef p_stream, bool p_without_ids, bool p_extended,
                        uint32_t p_version)
{
    ZVObjectRecordPlan t_plan = s_plan_record(p_object, p_extended, p_version);
    // A record without ids stores 0. The same local value goes into the check byte, so the byte
    // belongs to the id in the file and not to the object's.
    uint32_t t_id = p_without_ids ? 0 : p_object->GetId();

    // Most records have no script, colours or patterns before the rectangle, and nothing but numbers after
    // it: each such run of fixed fields goes out in one gathering, and the whole record in one when its name
    // allows. The rest is written field by field, to the same bytes.
    bool t_plain_head = (t_plan.flags & kZVObjectFlagScript) == 0 && p_object->GetColorCount() == 0 &&
                        p_object->GetPatternCount() == 0 &&
                        (!t_plan.font_info || p_version >= kZVStackFileVersion1301);
    // Before 7000 the default property set is stored inside the record, right after the rectangle.
    // From 7000 the same attribute bit is still set, but nothing is written for it here.
    bool t_legacy_properties =
        p_version < kZVStackFileVersion7000 && (t_plan.attributes & kZVObjectAttributeCustomProperties) != 0;
    bool t_plain_tail = !t_legacy_properties && (t_plan.attributes & kZVObjectAttributeToolTip) == 0 &&
                        !t_plan.script_in_extended && !t_plan.extended;
    uint16_t t_font_index = 0;
    // The index is fetched before the first byte goes out, so a failure here leaves the stream
    // untouched. The slower branch fetches its own in s_write_font_info.
    if (t_plain_head && t_plan.font_info && !ZVObjectGetFontTableIndex(p_object, t_font_index))
        return kZVIOStatusError;
    // The one-step form needs the new name format, which starts at 7000, and no stack key, because
    // it puts plain bytes into the window. If it declines, nothing has been written and the steps
    // below produce the whole record.
    if (t_plain_head && t_plain_tail && p_version >= kZVStackFileVersion7000 && !ZVRecordCipherHasKey() &&
        s_put_plain_record(p_object, p_stream, t_plan, t_id, t_font_index, p_version))
        return kZVIOStatusNormal;

    ZV_TRY(ZVIOWriteUInt32(p_stream, t_id));
    if (p_version >= kZVStackFileVersion7000)
        ZV_TRY(ZVIOWriteName(p_stream, p_object->GetName()));
    else
        ZV_TRY(ZVIOWriteNameLegacy(p_stream, p_object->GetName(), 2));
    const ZVRectangle &t_rect = p_object->GetRect();
    if (t_plain_head)
    {
        // Finish is given the cursor that s_put_plain_head returns, so only the bytes really put
        // count, not the full size of the buffer.
        ZVRecordFields<kZVRecordPlainHeadBytes> t_fields(p_stream);
        if (!t_fields.Finish(s_put_plain_head(t_fields.Start(), p_object, t_plan, t_font_index)))
            return kZVIOStatusError;
    }
    else
    {
        ZV_TRY(ZVIOWriteUInt32(p_stream, t_plan.flags));
        if (t_plan.font_info)
            ZV_TRY(s_write_font_info(p_object, p_stream, p_version));
        if ((t_plan.flags & kZVObjectFlagScript) != 0)
            ZV_TRY(s_write_record_string(p_stream, p_object->GetScript(), p_version));

        ZV_TRY(ZVIOWriteUInt16(p_stream, p_object->GetColorMask()));
        ZV_TRY(ZVIOWriteUInt16(p_stream, p_object->GetColorCount()));
        for (uint32_t i = 0; i < p_object->GetColorCount(); i++)
        {
            // Each colour is followed by its name, also when it has none, so a reader can take the
            // pairs without a further flag. s_read_colors turns an empty name back into a null
            // entry.
            ZV_TRY(ZVIOWriteColor(p_stream, p_object->GetColors()[i]));
            ZV_TRY(s_write_record_string(p_stream, p_object->GetColorNames()[i], p_version));
        }
        ZV_TRY(ZVIOWriteUInt16(p_stream, t_plan.attributes));
        for (uint32_t i = 0; i < p_object->GetPatternCount(); i++)
            ZV_TRY(ZVIOWriteUInt32(p_stream, p_object->GetPatterns()[i].image_id));

        ZV_TRY(ZVIOWriteInt16(p_stream, int16_t(t_rect.x + s_saving_origin_x)));
        ZV_TRY(ZVIOWriteInt16(p_stream, int16_t(t_rect.y + s_saving_origin_y)));
        ZV_TRY(ZVIOWriteUInt16(p_stream, t_rect.width));
        ZV_TRY(ZVIOWriteUInt16(p_stream, t_rect.height));
    }

    // A plain tail ends the record here, check byte included. The fields below it are the same
    // ones in the same order, with the variable-length parts in their places between them.
    if (t_plain_tail)
    {
        ZVRecordFields<kZVRecordPlainTailBytes> t_fields(p_stream);
        return t_fields.Finish(s_put_plain_tail(t_fields.Start(), p_object, t_plan, t_id, p_version))
                   ? kZVIOStatusNormal
                   : kZVIOStatusError;
    }
    if (t_legacy_properties)
        ZV_TRY(ZVObjectSaveDefaultPropertySetLegacy(p_object, p_stream));
    if ((t_plan.attributes & kZVObjectAttributeBorderWidth) != 0)
        ZV_TRY(ZVIOWriteUInt8(p_stream, p_object->GetBorderWidth()));
    if ((t_plan.attributes & kZVObjectAttributeShadowOffset) != 0)
        ZV_TRY(ZVIOWriteInt8(p_stream, p_object->GetShadowOffset()));
    if ((t_plan.attributes & kZVObjectAttributeToolTip) != 0)
        ZV_TRY(s_write_tooltip(p_object, p_stream, p_version));
    if ((t_plan.attributes & kZVObjectAttributeAltId) != 0)
        ZV_TRY(ZVIOWriteUInt16(p_stream, p_object->GetAltId()));
    if ((t_plan.attributes & kZVObjectAttributeInk) != 0)
        ZV_TRY(ZVIOWriteUInt8(p_stream, t_plan.ink));
    // Only a long script in a format before 2700 comes here: there is no extended part, and the
    // four-byte length allows for the size that the ordinary two-byte form cannot take.
    if (t_plan.script_in_extended && !t_plan.extended)
        ZV_TRY(ZVIOWriteStringLegacy(p_stream, p_object->GetScript(), 4));
    if (t_plan.extended)
        ZV_TRY(s_write_extended_part(p_object, p_stream, t_plan, p_version));
    if ((t_plan.attributes & kZVObjectAttributeOpacity) != 0)
        ZV_TRY(ZVIOWriteUInt8(p_stream, p_object->GetOpacity()));
    if (p_version >= kZVStackFileVersion2700)
        ZV_TRY(ZVIOWriteUInt8(p_stream, ZVObjectRecordCheckByte(t_id, t_plan.flags)));
    return kZVIOStatusNormal;
}

// ---- Loading.

// A new object, as every object a stack file's reader makes, has none: it is told at once.
static void s_free_colors(ZVObject *p_object)
{
    if (p_object->*F::colors == nullptr && p_object->*F::color_names == nullptr)
    {
        p_object->*F::color_count = 0;
        // Only the low byte of the mask, the bits for colours, is cleared; the high byte belongs
        // to the patterns. s_free_patterns does the reverse, so either can run without disturbing
        // the other.
        p_object->*F::color_mask &= 0xff00;
        return;
    }
    // The names are released before the arrays and the count are cleared, because the loop needs
    // both. Entries without a name are null and are passed over.
    for (uint32_t i = 0; i < p_object->GetColorCount(); i++)
        if (p_object->GetColorNames()[i] != nullptr)
            ZVValueRelease(p_object->GetColorNames()[i]);
    ZVMemoryDeleteArray(p_object->*F::colors);
    ZVMemoryDeleteArray(p_object->*F::color_names);
    p_object->*F::colors = nullptr;
    p_object->*F::color_names = nullptr;
    p_object->*F::color_count = 0;
    p_object->*F::color_mask &= 0xff00;
}

static void s_free_patterns(ZVObject *p_object)
{
    ZVObjectPattern *t_patterns = p_object->*F::patterns;
    if (t_patterns == nullptr)
    {
        p_object->*F::pattern_count = 0;
        p_object->*F::color_mask &= 0x00ff;
        return;
    }
    // A pattern may not have been realised yet: records load with an image id and a null pattern,
    // and such entries have nothing to give back.
    for (uint32_t i = 0; i < p_object->GetPatternCount(); i++)
        if (t_patterns[i].pattern != nullptr)
            g_zv_pattern_services->release(t_patterns[i].pattern);
    ZVMemoryDeleteArray(t_patterns);
    p_object->*F::patterns = nullptr;
    p_object->*F::pattern_count = 0;
    p_object->*F::color_mask &= 0x00ff;
}

// The colours of the record; on failure the object is left without colours (mask and array agree).
static ZVIOStatus s_read_colors(ZVObject *p_object, ZVStreamRef p_stream, uint32_t p_version, uint16_t p_mask,
                                uint16_t p_count)
{
    // The old colours go first, so mask, count and arrays already agree on none if a later step
    // fails. The new arrays are kept in locals and given to the object only when the last colour
    // has been read.
    s_free_colors(p_object);
    if (p_count == 0)
        return kZVIOStatusNormal;
    ZVColor *t_colors;
    ZVStringRef *t_names;
    if (!ZVMemoryNewArray(p_count, t_colors))
        return kZVIOStatusError;
    if (!ZVMemoryNewArray(p_count, t_names))
    {
        ZVMemoryDeleteArray(t_colors);
        return kZVIOStatusError;
    }
    ZVIOStatus t_status = kZVIOStatusNormal;
    for (uint32_t i = 0; t_status == kZVIOStatusNormal && i < p_count; i++)
    {
        t_status = ZVIOReadColor(p_stream, t_colors[i]);
        ZVStringRef t_name;
        if (t_status == kZVIOStatusNormal)
            t_status = s_read_record_string(p_stream, t_name, p_version);
        if (t_status != kZVIOStatusNormal)
            break;
        // An empty name is stored as null, the mark of a nameless colour that s_free_colors tests
        // for. Otherwise the entry takes over the reference.
        if (ZVStringIsEmpty(t_name))
            ZVValueRelease(t_name);
        else
            t_names[i] = t_name;
    }
    if (t_status != kZVIOStatusNormal)
    {
        // The clean-up walks all entries, not just those read, and so relies on a new names array
        // starting out as nulls. An object loaded in this way never sees a half-filled array.
        for (uint32_t i = 0; i < p_count; i++)
            if (t_names[i] != nullptr)
                ZVValueRelease(t_names[i]);
        ZVMemoryDeleteArray(t_colors);
        ZVMemoryDeleteArray(t_names);
        return t_status;
    }
    p_object->*F::colors = t_colors;
    p_object->*F::color_names = t_names;
    p_object->*F::color_count = p_count;
    // The bits for colours come from the record and those for patterns stay as they are.
    // s_read_patterns fills in the high byte afterwards, once the patterns are really there.
    p_object->*F::color_mask = uint16_t((p_object->GetColorMask() & 0xff00) | (p_mask & 0x00ff));
    return kZVIOStatusNormal;
}

static ZVIOStatus s_read_patterns(ZVObject *p_object, ZVStreamRef p_stream, uint16_t p_mask, uint32_t p_count)
{
    s_free_patterns(p_object);
    if (p_count == 0)
        return kZVIOStatusNormal;
    ZVObjectPattern *t_patterns;
    if (!ZVMemoryNewArray(p_count, t_patterns))
        return kZVIOStatusError;
    for (uint32_t i = 0; i < p_count; i++)
    {
        uint32_t t_id;
        if (ZVIOReadUInt32(p_stream, t_id) != kZVIOStatusNormal)
        {
            // The array can be deleted outright, since no entry holds a realised pattern yet and
            // none has to be released. The object was already cleared of patterns above.
            ZVMemoryDeleteArray(t_patterns);
            return kZVIOStatusError;
        }
        t_patterns[i] = ZVObjectPattern{t_id, nullptr};
    }
    p_object->*F::patterns = t_patterns;
    p_object->*F::pattern_count = uint16_t(p_count);
    p_object->*F::color_mask = uint16_t((p_object->GetColorMask() & 0x00ff) | (p_mask & 0xff00));
    return kZVIOStatusNormal;
}

static ZVIOStatus s_read_tooltip(ZVObject *p_object, ZVStreamRef p_stream, uint32_t p_version)
{
    ZVStringRef t_tooltip;
    ZVIOStatus t_status;
    if (p_version < kZVStackFileVersion5500)
        t_status = ZVIOReadStringLegacy(p_stream, 2, t_tooltip);
    else if (p_version < kZVStackFileVersion7000)
        t_status = ZVIOReadUTF8CString(p_stream, 2, t_tooltip);
    else
        t_status = ZVIOReadString(p_stream, t_tooltip);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    ZVStringRef &x_tooltip = p_object->*F::tooltip;
    // The old tool tip is released only after the new one has been read, so a failed read leaves
    // the object with the text it had.
    if (x_tooltip != nullptr)
        ZVValueRelease(x_tooltip);
    x_tooltip = t_tooltip;
    return kZVIOStatusNormal;
}

static void s_set_script(ZVObject *p_object, ZVStringRef p_script)
{
    p_object->SetScriptText(p_script);
    bool t_has = !ZVStringIsEmpty(p_script);
    // The flag is set to match the text whichever way the script came, which matters for one from
    // an extended part: the record's own script bit is clear there, and without this the object
    // would hold a script and deny it.
    p_object->SetFlag(kZVObjectFlagScript, t_has);
    // A protected stack keeps its scripts scrambled in memory.
    if (t_has && p_object->GetOwner() != nullptr)
    {
        // Done after the text is set, as it works on the script the object then holds. Without an
        // owner there is no stack to ask, and the text stays as it was given.
        ZVObjectHandle t_stack = p_object->GetStack();
        if (t_stack.IsValid())
            t_stack.Get()->SecureScript(p_object);
    }
}

// Passes over whatever is left of a part.
static ZVIOStatus s_skip_rest(ZVObjectInputStream &x_stream)
{
    // The mark is moved to the present position first, so that the remaining count is measured
    // from here and not from the start of an earlier block.
    x_stream.Mark();
    return x_stream.Skip(x_stream.GetRemaining());
}

static ZVIOStatus s_read_extended_block(ZVObject *p_object, ZVObjectInputStream &x_stream, uint32_t p_version,
                                        uint16_t p_attributes, uint32_t p_length);

// The part is read through an object stream bounded by its length, which deciphers it while a stack key
// is set.
static ZVIOStatus s_read_extended_part(ZVObject *p_object, ZVStreamRef p_stream, uint32_t p_version,
                                       uint16_t p_attributes)
{
    uint32_t t_length;
    if (ZVIOReadUInt32(p_stream, t_length) != kZVIOStatusNormal)
        return kZVIOStatusError;
    size_t t_available;
    // A length beyond the end of the file is refused before a reader is made for it. Where the
    // stream cannot tell how much is left, the check is skipped and a short read shows up later as
    // a failure.
    if (ZVStreamGetAvailableForRead(p_stream, t_available) && t_length > t_available)
        return kZVIOStatusError;
    ZVObjectInputStream *t_reader;
    if (!g_zv_cipher_services->create_input_stream(p_stream, t_length, true, t_reader))
        return kZVIOStatusError;
    ZVIOStatus t_status = s_read_extended_block(p_object, *t_reader, p_version, p_attributes, t_length);
    // The reader belongs to this function and is deleted before the status goes back, on success
    // and failure alike.
    delete t_reader;
    return t_status;
}

static ZVIOStatus s_read_extended_block(ZVObject *p_object, ZVObjectInputStream &x_stream, uint32_t p_version,
                                        uint16_t p_attributes, uint32_t p_length)
{
    if (p_version >= kZVStackFileVersion7000)
    {
        if (p_object->LoadExtended(x_stream, p_version, p_length) != kZVIOStatusNormal)
            return kZVIOStatusError;
        // Whatever follows the block inside the part belongs to a newer writer.
        return s_skip_rest(x_stream);
    }
    if ((p_attributes & kZVObjectAttributeScriptInExtended) != 0)
    {
        ZVStringRef t_script;
        if (x_stream.ReadStringLegacy(t_script) != kZVIOStatusNormal)
            return kZVIOStatusError;
        // The script is set before the block is loaded, in the order s_write_extended_part wrote
        // them. The local reference is released afterwards, so the object has to hold its own.
        s_set_script(p_object, t_script);
        ZVValueRelease(t_script);
    }
    // The block takes what is left but the closing zero byte.
    if (x_stream.GetRemaining() == 0)
        return kZVIOStatusError;
    // With 41 bytes left the block gets 40 and the last is the closing zero. If that byte is all
    // that is left, the block length is 0 and the object has no parts. The test above keeps the
    // subtraction from wrapping round when nothing is left.
    if (p_object->LoadExtended(x_stream, p_version, x_stream.GetRemaining() - 1) != kZVIOStatusNormal)
        return kZVIOStatusError;
    uint8_t t_zero;
    if (x_stream.ReadUInt8(t_zero) != kZVIOStatusNormal || t_zero != 0)
        return kZVIOStatusError;
    return s_skip_rest(x_stream);
}

// The set bits of a 16-bit mask, counted in four steps: for a processor not known to count them itself the
// compiler calls the library, twice for every record read.
static inline uint32_t s_bit_count(uint32_t p_mask)
{
    // Pairs of bits are summed first, then groups of four, then bytes, then the two bytes
    // together. For 0xFF the steps give 0xAA, 0x44, 8 and 8. The largest result is 16, which the
    // final mask of five bits just holds, so p_mask must not have bits above the sixteenth.
    p_mask = p_mask - ((p_mask >> 1) & 0x5555);
    p_mask = (p_mask & 0x3333) + ((p_mask >> 2) & 0x3333);
    p_mask = (p_mask + (p_mask >> 4)) & 0x0F0F;
    return (p_mask + (p_mask >> 8)) & 0x1F;
}

ZVIOStatus ZVObjectLoad(ZVObject *p_object, ZVStreamRef p_stream, uint32_t p_version)
{
    uint32_t t_id;
    ZV_TRY(ZVIOReadUInt32(p_stream, t_id));
    // The object is filled in as the record is read, so a failure further on returns an error with
    // an object that is partly loaded; the caller has to discard it or not rely on it.
    p_object->*F::id = t_id;

    ZVNameRef t_name;
    if (p_version >= kZVStackFileVersion7000)
    {
        // A false result here means that the name was not taken by the quick way, not that the
        // file is bad; the second call then reads it, and only its failure ends the load.
        if (!ZVIOReadNameInTurn(p_stream, t_name))
            ZV_TRY(ZVIOReadNameNotInTurn(p_stream, t_name));
    }
    else
        ZV_TRY(ZVIOReadNameLegacy(p_stream, 2, t_name));
    p_object->SetNameAndRelease(t_name);

    // The words are big-endian: each is loaded whole and its bytes swapped.
    auto t_word = [](const uint8_t *p_bytes) {
        uint16_t t_bits;
        memcpy(&t_bits, p_bytes, 2);
        return std::endian::native == std::endian::little ? __builtin_bswap16(t_bits) : t_bits;
    };
    // Sets the attributes and rectangle from the fourteen bytes of a record with neither colours nor
    // patterns: its mask and count (both zero), attributes (no pattern counted) and rectangle.
    uint16_t t_attributes;
    ZVRectangle t_rect;
    auto t_take_plain_fields = [&](const uint8_t *p_fields) {
        // A new object, as every object a stack file's reader makes, has neither to free.
        if (p_object->*F::colors != nullptr || p_object->*F::color_names != nullptr ||
            p_object->*F::patterns != nullptr)
        {
            s_free_colors(p_object);
            s_free_patterns(p_object);
        }
        else
        {
            p_object->*F::color_count = 0;
            p_object->*F::pattern_count = 0;
            p_object->*F::color_mask = 0;
        }
        // p_fields points at the attributes word, past the mask and count that t_plain has already
        // found to be zero. The attributes are at offset 0 and the rectangle at 2 to 9.
        t_attributes = t_word(p_fields);
        // The rectangle's four words are swapped at once and stored whole: four stores of a word each, read
        // back as one, waited for each of them to land.
        uint64_t t_rect_words;
        memcpy(&t_rect_words, p_fields + 2, 8);
        // Swaps the two bytes within each of the four words and leaves the words in their places.
        // The bytes 00 0A for an x of 10 become 0A 00, which a little-endian machine reads as 10.
        // The copy below needs the rectangle to be exactly four 16-bit words in file order.
        if constexpr (std::endian::native == std::endian::little)
            t_rect_words = (t_rect_words & 0x00FF00FF00FF00FFu) << 8 | (t_rect_words >> 8 & 0x00FF00FF00FF00FFu);
        static_assert(sizeof(ZVRectangle) == 8);
        memcpy(&t_rect, &t_rect_words, 8);
    };
    auto t_plain = [&](const uint8_t *p_mask) {
        uint32_t t_mask_and_count;
        memcpy(&t_mask_and_count, p_mask, 4);
        // The mask and count are tested together for zero, which needs no byte swap. The
        // attributes word does, because only its pattern count bits have to be zero and other bits
        // may be set.
        return t_mask_and_count == 0 && (t_word(p_mask + 4) & kZVObjectAttributePatternCountMask) == 0;
    };

    bool t_has_font_index = false;
    uint16_t t_font_index = 0;
    // Most records have no font index and no script, nor colours or patterns: their flags and the fourteen
    // bytes of those then lie in turn, taken from the window in one step.
    uint32_t t_flags = 0;
    // Looks at 18 bytes without consuming them: 4 of flags, 2 each of mask, count and attributes
    // and 8 of rectangle. If they are not all at hand, or turn out to hold something else, nothing
    // has been taken and the branch below reads the flags again from the same place.
    const uint8_t *t_fields = ZVStreamPeekReadBytes(p_stream, 18);
    if (t_fields != nullptr)
    {
        memcpy(&t_flags, t_fields, 4);
        if constexpr (std::endian::native == std::endian::little)
            t_flags = __builtin_bswap32(t_flags);
    }
    if (t_fields != nullptr && (t_flags & (kZVObjectFlagFontIndex | kZVObjectFlagScript)) == 0 &&
        t_plain(t_fields + 4))
    {
        ZVStreamTakeReadBytes(p_stream, 18);
        p_object->*F::flags = t_flags;
        // An object without font information of its own takes the Unicode-font bit of its owner,
        // so the owner has to be set before the record is loaded. The other branch does the same
        // when there is no font index.
        if (ZVObject *t_owner = p_object->GetOwner())
            p_object->*F::font_flags |= t_owner->GetFontFlags() & kZVObjectFontFlagUnicodeFont;
        t_take_plain_fields(t_fields + 8);
    }
    else
    {
        ZV_TRY(ZVIOReadUInt32(p_stream, t_flags));
        p_object->*F::flags = t_flags;

        if ((t_flags & kZVObjectFlagFontIndex) != 0)
        {
            if (p_version < kZVStackFileVersion1301)
            {
                ZVStringRef t_font;
                uint16_t t_height, t_size, t_style;
                ZV_TRY(ZVIOReadStringLegacy(p_stream, 2, t_font));
                ZVIOStatus t_status = ZVIOReadUInt16(p_stream, t_height);
                if (t_status == kZVIOStatusNormal)
                    t_status = ZVIOReadUInt16(p_stream, t_size);
                if (t_status == kZVIOStatusNormal)
                    t_status = ZVIOReadUInt16(p_stream, t_style);
                ZVNameRef t_font_name = nullptr;
                // Making the name takes over the string, so the string is released here only if a
                // read failed before that point. The name itself is released after use in either
                // case, and the collected status is passed on only when both are dealt with.
                if (t_status == kZVIOStatusNormal && !ZVNameCreateAndRelease(t_font, t_font_name))
                    t_status = kZVIOStatusError;
                else if (t_status != kZVIOStatusNormal)
                    ZVValueRelease(t_font);
                if (t_status == kZVIOStatusNormal &&
                    !ZVObjectSetFontAttributes(p_object, t_font_name, t_size, ZVTextStyle(t_style)))
                    t_status = kZVIOStatusError;
                if (t_font_name != nullptr)
                    ZVValueRelease(t_font_name);
                ZV_TRY(t_status);
                p_object->*F::text_height = t_height;
                // The bit says that the record held a font, which has now been given to the
                // object, so it is cleared. The index form clears it at the end of the load
                // instead.
                p_object->SetFlag(kZVObjectFlagFontIndex, false);
            }
            else
            {
                uint16_t t_height;
                ZV_TRY(ZVIOReadUInt16(p_stream, t_font_index));
                ZV_TRY(ZVIOReadUInt16(p_stream, t_height));
                p_object->*F::text_height = t_height;
                // All three attributes count as the object's own for now. The extended part, read
                // further down, can narrow them, which is why the font itself is set from the
                // table only after it.
                p_object->*F::font_flags |= kZVObjectFontFlagHasAttributes;
                t_has_font_index = true;
            }
        }
        else if (p_object->GetOwner() != nullptr)
            p_object->*F::font_flags |= p_object->GetOwner()->GetFontFlags() & kZVObjectFontFlagUnicodeFont;

        if ((t_flags & kZVObjectFlagScript) != 0)
        {
            ZVStringRef t_script;
            ZV_TRY(s_read_record_string(p_stream, t_script, p_version));
            s_set_script(p_object, t_script);
            ZVValueRelease(t_script);
        }

        // The same plain run without the flags, 14 bytes, for records that had a font index or a
        // script before it. When there are colours or patterns, or the bytes are not at hand, the
        // fields are read one by one.
        const uint8_t *t_mask_at = ZVStreamPeekReadBytes(p_stream, 14);
        if (t_mask_at != nullptr && t_plain(t_mask_at))
        {
            ZVStreamTakeReadBytes(p_stream, 14);
            t_take_plain_fields(t_mask_at + 4);
        }
        else
        {
            uint16_t t_mask, t_count;
            ZV_TRY(ZVIOReadUInt16(p_stream, t_mask));
            ZV_TRY(ZVIOReadUInt16(p_stream, t_count));
            // The array must agree with the mask: one colour per set bit 0-7. An image's table is the palette
            // of its stored data instead (up to 256 colours, the mask's low seven bits set past seven).
            uint16_t t_mask_colors = uint16_t(s_bit_count(t_mask & 0xff));
            bool t_palette =
                p_object->GetType() == kZVChunkTypeImage && t_count > 7 && t_count <= 256 && t_mask_colors == 7;
            if (t_count != t_mask_colors && !t_palette)
                return kZVIOStatusError;
            ZV_TRY(s_read_colors(p_object, p_stream, p_version, t_mask, t_count));

            ZV_TRY(ZVIOReadUInt16(p_stream, t_attributes));
            uint32_t t_pattern_count = t_attributes & kZVObjectAttributePatternCountMask;
            // Eight slots at most, one per set pattern bit of the mask.
            if (t_pattern_count > 8 || t_pattern_count != s_bit_count(t_mask & 0xff00))
                return kZVIOStatusError;
            // The attributes word stands between the colours and the pattern ids, so the number of
            // patterns is known only now. A mask of 0x0300 needs a count of 2.
            ZV_TRY(s_read_patterns(p_object, p_stream, t_mask, t_pattern_count));

            ZV_TRY(ZVIOReadInt16(p_stream, t_rect.x));
            ZV_TRY(ZVIOReadInt16(p_stream, t_rect.y));
            ZV_TRY(ZVIOReadUInt16(p_stream, t_rect.width));
            ZV_TRY(ZVIOReadUInt16(p_stream, t_rect.height));
        }
    }
    // The rectangle is set from a local once it is complete, so a record that breaks off inside it
    // leaves the object's old one in place.
    p_object->*F::rect = t_rect;

    // Most records have none of the parts that follow the rectangle, told by one test. From 7000 the custom
    // properties bit tells of the sets after the record, not of a part here.
    constexpr uint16_t kOptionalParts = kZVObjectAttributeBorderWidth | kZVObjectAttributeShadowOffset |
                                        kZVObjectAttributeToolTip | kZVObjectAttributeAltId | kZVObjectAttributeInk;
    if ((t_attributes & kOptionalParts) != 0 ||
        (p_version < kZVStackFileVersion7000 && (t_attributes & kZVObjectAttributeCustomProperties) != 0))
    {
        // The order of these parts is fixed and no field carries a marker, so one read too many or
        // too few shifts all the rest. A field without its attribute bit is not touched and keeps
        // the value the object came with.
        if (p_version < kZVStackFileVersion7000 && (t_attributes & kZVObjectAttributeCustomProperties) != 0)
            ZV_TRY(ZVObjectLoadDefaultPropertySetLegacy(p_object, p_stream));
        if ((t_attributes & kZVObjectAttributeBorderWidth) != 0)
            ZV_TRY(ZVIOReadUInt8(p_stream, p_object->*F::border_width));
        if ((t_attributes & kZVObjectAttributeShadowOffset) != 0)
            ZV_TRY(ZVIOReadInt8(p_stream, p_object->*F::shadow_offset));
        if ((t_attributes & kZVObjectAttributeToolTip) != 0)
            ZV_TRY(s_read_tooltip(p_object, p_stream, p_version));
        if ((t_attributes & kZVObjectAttributeAltId) != 0)
            ZV_TRY(ZVIOReadUInt16(p_stream, p_object->*F::alt_id));
        if ((t_attributes & kZVObjectAttributeInk) != 0)
            ZV_TRY(ZVIOReadUInt8(p_stream, p_object->*F::ink));
    }
    uint8_t &x_extra_flags = p_object->*F::extra_flags;
    // Both bits are cleared first, so the record decides them in either direction. The other extra
    // flags are no part of this word and are kept.
    x_extra_flags = uint8_t((x_extra_flags & ~(kZVObjectExtraFlagCantSelect | kZVObjectExtraFlagNoFocusBorder)) |
                            ((t_attributes & kZVObjectAttributeCantSelect) != 0 ? kZVObjectExtraFlagCantSelect : 0) |
                            ((t_attributes & kZVObjectAttributeNoFocusBorder) != 0 ? kZVObjectExtraFlagNoFocusBorder
                                                                                   : 0));

    // Before 2700 the bit is not looked at. The extended part, when there is one, also brings the
    // script of the older formats, so the lone script with its four-byte length is looked for only
    // without it.
    bool t_extended = p_version >= kZVStackFileVersion2700 && (t_attributes & kZVObjectAttributeExtended) != 0;
    if (t_extended)
        ZV_TRY(s_read_extended_part(p_object, p_stream, p_version, t_attributes));
    else if (p_version < kZVStackFileVersion7000 && (t_attributes & kZVObjectAttributeScriptInExtended) != 0)
    {
        ZVStringRef t_script;
        ZV_TRY(ZVIOReadStringLegacy(p_stream, 4, t_script));
        s_set_script(p_object, t_script);
        ZVValueRelease(t_script);
    }

    if (p_version >= kZVStackFileVersion2700)
    {
        // The opacity, when there is one, and the check byte, which nothing reads, at once.
        bool t_opacity = (t_attributes & kZVObjectAttributeOpacity) != 0;
        // Takes one or two bytes in a single step when they are at hand. Otherwise none has been
        // consumed, and the fields are read one after the other.
        if (const uint8_t *t_tail = ZVStreamTakeReadBytes(p_stream, t_opacity ? 2 : 1))
        {
            if (t_opacity)
                p_object->*F::opacity = t_tail[0];
        }
        else
        {
            if (t_opacity)
                ZV_TRY(ZVIOReadUInt8(p_stream, p_object->*F::opacity));
            uint8_t t_check;
            ZV_TRY(ZVIOReadUInt8(p_stream, t_check));
        }
    }

    if (t_has_font_index)
    {
        // A stack's font table follows its record; other objects' tables are there already.
        if (p_object->GetType() == kZVChunkTypeStack)
            p_object->SetPendingFontIndex(t_font_index);
        else
        {
            // Done last, when the extended part has settled which attributes are the object's own.
            // The flag is then cleared as the font is in place; a stack keeps it set, since its
            // index waits for the table.
            if (!ZVObjectSetFontFromTableIndex(p_object, t_font_index))
                return kZVIOStatusError;
            p_object->SetFlag(kZVObjectFlagFontIndex, false);
        }
    }
    return kZVIOStatusNormal;
}

// ---- Passing over a record.

// A value read only to be passed over: released once read.
template <typename T> static ZVIOStatus s_drop(ZVIOStatus p_status, T &x_value)
{
    // The value is released only when the read succeeded, and the variable is set to null either
    // way. Callers start it as null, so a reader that succeeds without giving a value is covered
    // too.
    if (p_status == kZVIOStatusNormal && x_value != nullptr)
        ZVValueRelease(x_value);
    x_value = nullptr;
    return p_status;
}

ZVIOStatus ZVObjectSkipRecord(ZVStreamRef p_stream, uint32_t p_version, uint32_t &r_flags)
{
    // Walks the same fields as ZVObjectLoad in the same order without an object to put them in. A
    // field added to the record has to be added here as well, or whatever follows the skipped
    // record is read from the wrong place.
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    uint32_t t_id;
    ZV_TRY(ZVIOReadUInt32(p_stream, t_id));
    ZVNameRef t_name = nullptr;
    ZVIOStatus t_read = t_new_form ? ZVIOReadName(p_stream, t_name) : ZVIOReadNameLegacy(p_stream, 2, t_name);
    ZV_TRY(s_drop(t_read, t_name));
    uint32_t t_flags;
    ZV_TRY(ZVIOReadUInt32(p_stream, t_flags));
    uint16_t t_word;
    if ((t_flags & kZVObjectFlagFontIndex) != 0)
    {
        if (p_version < kZVStackFileVersion1301)
        {
            ZVStringRef t_font = nullptr;
            t_read = ZVIOReadStringLegacy(p_stream, 2, t_font);
            ZV_TRY(s_drop(t_read, t_font));
            // The old form has three words after the font name: height, size and style. The later
            // form has two, the table index and the height.
            for (uint32_t i = 0; i < 3; i++)
                ZV_TRY(ZVIOReadUInt16(p_stream, t_word));
        }
        else
            for (uint32_t i = 0; i < 2; i++)
                ZV_TRY(ZVIOReadUInt16(p_stream, t_word));
    }
    if ((t_flags & kZVObjectFlagScript) != 0)
    {
        ZVStringRef t_script = nullptr;
        t_read = s_read_record_string(p_stream, t_script, p_version);
        ZV_TRY(s_drop(t_read, t_script));
    }
    uint16_t t_mask, t_count;
    ZV_TRY(ZVIOReadUInt16(p_stream, t_mask));
    ZV_TRY(ZVIOReadUInt16(p_stream, t_count));
    if (t_count != uint16_t(s_bit_count(t_mask & 0xff)))
        return kZVIOStatusError;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVColor t_color;
        ZV_TRY(ZVIOReadColor(p_stream, t_color));
        ZVStringRef t_color_name = nullptr;
        t_read = s_read_record_string(p_stream, t_color_name, p_version);
        ZV_TRY(s_drop(t_read, t_color_name));
    }
    uint16_t t_attributes;
    ZV_TRY(ZVIOReadUInt16(p_stream, t_attributes));
    uint32_t t_pattern_count = t_attributes & kZVObjectAttributePatternCountMask;
    if (t_pattern_count > 8 || t_pattern_count != s_bit_count(t_mask & 0xff00))
        return kZVIOStatusError;
    // The ids and the rectangle are read as 32-bit units, as the values do not matter: three
    // patterns give five reads, 12 bytes of ids and 8 of rectangle.
    for (uint32_t i = 0; i < t_pattern_count + 2; i++)
    {
        // The pattern ids, then the rectangle's four words.
        uint32_t t_long;
        ZV_TRY(ZVIOReadUInt32(p_stream, t_long));
    }
    if (!t_new_form && (t_attributes & kZVObjectAttributeCustomProperties) != 0)
    {
        // The old property set has no length in front that would let it be skipped, so it is read
        // into a scratch array. That array is released before the status is tested, so a failed
        // read does not leak it.
        ZVArrayRef t_array;
        if (!ZVArrayCreateMutable(t_array))
            return kZVIOStatusError;
        ZVIOStatus t_status = ZVArrayReadLegacy(t_array, p_stream);
        ZVValueRelease(t_array);
        ZV_TRY(t_status);
    }
    uint8_t t_byte;
    if ((t_attributes & kZVObjectAttributeBorderWidth) != 0)
        ZV_TRY(ZVIOReadUInt8(p_stream, t_byte));
    if ((t_attributes & kZVObjectAttributeShadowOffset) != 0)
        ZV_TRY(ZVIOReadUInt8(p_stream, t_byte));
    if ((t_attributes & kZVObjectAttributeToolTip) != 0)
    {
        ZVStringRef t_tooltip = nullptr;
        ZVIOStatus t_status = p_version < kZVStackFileVersion5500   ? ZVIOReadStringLegacy(p_stream, 2, t_tooltip)
                              : p_version < kZVStackFileVersion7000 ? ZVIOReadUTF8CString(p_stream, 2, t_tooltip)
                                                                    : ZVIOReadString(p_stream, t_tooltip);
        ZV_TRY(s_drop(t_status, t_tooltip));
    }
    if ((t_attributes & kZVObjectAttributeAltId) != 0)
        ZV_TRY(ZVIOReadUInt16(p_stream, t_word));
    if ((t_attributes & kZVObjectAttributeInk) != 0)
        ZV_TRY(ZVIOReadUInt8(p_stream, t_byte));
    if (p_version >= kZVStackFileVersion2700 && (t_attributes & kZVObjectAttributeExtended) != 0)
    {
        // The extended part is passed over by its length, whatever the class put into it.
        uint32_t t_length;
        ZV_TRY(ZVIOReadUInt32(p_stream, t_length));
        size_t t_available;
        if (ZVStreamGetAvailableForRead(p_stream, t_available) && t_length > t_available)
            return kZVIOStatusError;
        // A length of 0 is valid and skips nothing. Nothing inside the part is deciphered or
        // checked.
        if (t_length != 0 && !ZVStreamSkip(p_stream, t_length))
            return kZVIOStatusError;
    }
    else if (!t_new_form && (t_attributes & kZVObjectAttributeScriptInExtended) != 0)
    {
        ZVStringRef t_script = nullptr;
        t_read = ZVIOReadStringLegacy(p_stream, 4, t_script);
        ZV_TRY(s_drop(t_read, t_script));
    }
    if (p_version >= kZVStackFileVersion2700)
    {
        if ((t_attributes & kZVObjectAttributeOpacity) != 0)
            ZV_TRY(ZVIOReadUInt8(p_stream, t_byte));
        ZV_TRY(ZVIOReadUInt8(p_stream, t_byte));
    }
    // Handed out only when the whole record has been passed, so after an error the caller's
    // variable still has its old value. These are the flags as stored, with the script and font
    // index bits that describe the record.
    r_flags = t_flags;
    return kZVIOStatusNormal;
}

// ---- The layer effects block.

uint32_t ZVBitmapEffectSize(uint32_t p_effect)
{
    // The sizes in bytes of one effect's stored settings. The loader uses them to judge whether a
    // block is long enough, so they have to match the layout of the block.
    switch (p_effect)
    {
    case kZVBitmapEffectDropShadow:
    case kZVBitmapEffectInnerShadow:
        return 10;
    case kZVBitmapEffectOuterGlow:
    case kZVBitmapEffectInnerGlow:
        return 8;
    default:
        return 5;
    }
}

uint32_t ZVBitmapEffectsBodySize(uint16_t p_flags)
{
    uint32_t t_size = 0;
    // Bit n of the flags stands for effect n. A drop shadow and an outer glow together need 10 + 8
    // = 18 bytes; with no bit set the body is 0 bytes. Bits at or above the number of effects add
    // nothing.
    for (uint32_t t_effect = 0; t_effect < kZVBitmapEffectCount; t_effect++)
        if ((p_flags & (1u << t_effect)) != 0)
            t_size += ZVBitmapEffectSize(t_effect);
    return t_size;
}

bool ZVControlHasBitmapEffects(ZVObject *p_control)
{
    return p_control != nullptr && p_control->GetEffectsBlock() != nullptr;
}

ZVIOStatus ZVBitmapEffectsSave(ZVObject *p_control, ZVObjectOutputStream &x_stream)
{
    // Only a control that has a block can be saved. The planner sets the effects bit on the same
    // condition, so an error here means that the parts and the object do not agree.
    ZVDataRef t_block = p_control != nullptr ? p_control->GetEffectsBlock() : nullptr;
    if (t_block == nullptr)
        return kZVIOStatusError;
    // The block is kept in its stored form, with its own length and flags at the front, so it goes
    // out as it is. ZVBitmapEffectsLoad rebuilds the same form for this reason.
    return x_stream.WriteBytes(ZVDataGetBytePtr(t_block), ZVDataGetLength(t_block));
}

ZVIOStatus ZVBitmapEffectsLoad(ZVObject *p_control, ZVObjectInputStream &x_stream)
{
    uint16_t t_length;
    ZVIOStatus t_status = x_stream.ReadUInt16(t_length);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    // The length counts itself: anything shorter than the header, or longer than the part, is damage.
    if (t_length < kZVBitmapEffectsHeaderSize || uint32_t(t_length - 2) > x_stream.GetRemaining())
        return kZVIOStatusError;
    byte_t *t_bytes;
    if (!ZVMemoryAllocate(t_length, t_bytes))
        return kZVIOStatusError;
    // The length has already been taken from the stream and is put back in front, high byte first,
    // so the block is complete again. A length of 22 gives the bytes 0 and 22 and leaves 20 to
    // read behind them.
    t_bytes[0] = byte_t(t_length >> 8);
    t_bytes[1] = byte_t(t_length & 0xff);
    t_status = x_stream.ReadBytes(t_bytes + 2, uint32_t(t_length - 2));
    // So are present effects that do not fit in the length: nothing of them could be read.
    if (t_status == kZVIOStatusNormal &&
        ZVBitmapEffectsBodySize(uint16_t((t_bytes[2] << 8) | t_bytes[3])) >
            uint32_t(t_length - kZVBitmapEffectsHeaderSize))
        t_status = kZVIOStatusError;
    ZVDataRef t_block = nullptr;
    if (t_status != kZVIOStatusNormal || !ZVDataCreateWithBytesAndRelease(t_bytes, t_length, t_block))
    {
        // The buffer passes to the data object only if that could be made, so on either kind of
        // failure it is still this function's to free. A read error keeps its own status; a failed
        // creation becomes a general error.
        ZVMemoryDeallocate(t_bytes);
        return t_status != kZVIOStatusNormal ? t_status : kZVIOStatusError;
    }
    // Objects that are no controls carry no effects: their block is read past and dropped.
    if (p_control != nullptr)
        p_control->SetEffectsBlock(t_block);
    // The function's own reference is given up whether or not there was a control to take the
    // block.
    ZVValueRelease(t_block);
    return kZVIOStatusNormal;
}

// ---- The object's own parts: the defaults of the classes without extended data of their own.

ZVIOStatus ZVObject::SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version)
{
    // s_write_extended_part calls this on the object, so a class with extended data of its own can
    // write that first. The default writes only the common parts, with no empty block before them,
    // and the loader of the same class has to expect exactly that form.
    return ZVObjectSaveExtended(this, x_stream, p_parts, p_version);
}

ZVIOStatus ZVObject::LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length)
{
    // The counterpart of the default writer. In the older formats p_length leaves out the script
    // and the closing zero byte, which s_read_extended_block handles itself.
    return ZVObjectLoadExtended(this, x_stream, p_version, p_length);
}
