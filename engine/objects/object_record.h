// The object part of every stack-file record: identity, name, flags, font, script, colours, patterns,
// rectangle, the optional attributes and the extended-data block, written and read byte for byte.
//
// Each class's Save writes its record tag, calls ZVObjectSave, then adds its own fields; Load the same way.
// All integers are big-endian. The layout, in order:
//   id u32 | name | flags u32 | [font info] | [script] | colour mask u16 | colour count u16 | colours |
//   attribute word u16 | pattern ids u32 each | rect x i16, y i16, width u16, height u16 |
//   [legacy custom properties] [border width u8] [shadow offset i8] [tooltip] [alt id u16] [ink u8]
//   [extended part] [opacity u8] [check byte u8]
// Names, the script and colour names are new-form strings from 7000 and legacy texts with a 2-byte prefix
// before.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "foundation/value.h"

class ZVObject;
class ZVObjectOutputStream;
class ZVObjectInputStream;
class ZVParentScriptUse;

// Bits of the attribute word.
constexpr uint16_t kZVObjectAttributePatternCountMask = 0x000f;
constexpr uint16_t kZVObjectAttributeExtended = 0x0010;
constexpr uint16_t kZVObjectAttributeOpacity = 0x0020;
constexpr uint16_t kZVObjectAttributeNoFocusBorder = 0x0040;
constexpr uint16_t kZVObjectAttributeReserved = 0x0080;
constexpr uint16_t kZVObjectAttributeScriptInExtended = 0x0100;
constexpr uint16_t kZVObjectAttributeCantSelect = 0x0200;
constexpr uint16_t kZVObjectAttributeInk = 0x0400;
constexpr uint16_t kZVObjectAttributeAltId = 0x0800;
constexpr uint16_t kZVObjectAttributeToolTip = 0x1000;
constexpr uint16_t kZVObjectAttributeShadowOffset = 0x2000;
constexpr uint16_t kZVObjectAttributeBorderWidth = 0x4000;
constexpr uint16_t kZVObjectAttributeCustomProperties = 0x8000;

// Presence bits of the extended block (its tag).
constexpr uint32_t kZVObjectExtendedCustomProperties = 0x01;
constexpr uint32_t kZVObjectExtendedBehavior = 0x02;
constexpr uint32_t kZVObjectExtendedBitmapEffects = 0x04;
constexpr uint32_t kZVObjectExtendedLayerMode = 0x08;
constexpr uint32_t kZVObjectExtendedFontFlags = 0x10;
constexpr uint32_t kZVObjectExtendedTheme = 0x20;

// Before 7000 a script this long or longer no longer fits its 2-byte prefix and moves to the extended part.
constexpr uint32_t kZVObjectLegacyScriptLimit = 65535;

// ---- Records.

// The object part of a record. p_without_ids writes 0 for the id; p_extended asks for the extended part
// (formats from 2700) even when nothing needs it.
ZVIOStatus ZVObjectSave(ZVObject *p_object, ZVStreamRef p_stream, bool p_without_ids, bool p_extended,
                        uint32_t p_version);
ZVIOStatus ZVObjectLoad(ZVObject *p_object, ZVStreamRef p_stream, uint32_t p_version);
// Reads past the object part of a record without making anything of it (the extended part goes by its
// length, whatever its class wrote there) and gives the flag word it holds. For records this build keeps
// as bytes.
ZVIOStatus ZVObjectSkipRecord(ZVStreamRef p_stream, uint32_t p_version, uint32_t &r_flags);

// The extended block: a tag header (the presence bits and the block's byte count) and the parts whose bits
// are set. Nothing at all is written when no bit is set. Reading skips to the end of the block, passing
// over trailing data it does not know; p_length is what the block may take.
ZVIOStatus ZVObjectSaveExtended(ZVObject *p_object, ZVObjectOutputStream &x_stream, uint32_t p_parts,
                                uint32_t p_version);
ZVIOStatus ZVObjectLoadExtended(ZVObject *p_object, ZVObjectInputStream &x_stream, uint32_t p_version,
                                uint32_t p_length);
// The presence bits the object needs for a format.
uint32_t ZVObjectGetExtendedParts(ZVObject *p_object, uint32_t p_version);
// The byte count of the block ZVObjectSaveExtended writes for those parts (0 for none).
uint32_t ZVObjectMeasureExtended(ZVObject *p_object, uint32_t p_parts, uint32_t p_version);
// For classes with extended data of their own: an extension header (tag 0, length 0) first; on reading the
// header's size comes off the length available.
ZVIOStatus ZVObjectSaveExtendedBlock(ZVObject *p_object, ZVObjectOutputStream &x_stream, uint32_t p_parts,
                                     uint32_t p_version);
ZVIOStatus ZVObjectLoadExtendedBlock(ZVObject *p_object, ZVObjectInputStream &x_stream, uint32_t p_version,
                                     uint32_t p_length);

// The saving origin offset, added to the left and top of every rectangle written. A stack-file write or an
// object pickle starts it at (0, 0); a group adds its scroll while its children are written.
void ZVObjectGetSavingOrigin(int16_t &r_x, int16_t &r_y);
void ZVObjectSetSavingOrigin(int16_t p_x, int16_t p_y);

// The check byte written after a record from 2700: any fixed mix of the id and the written flags word.
uint8_t ZVObjectRecordCheckByte(uint32_t p_id, uint32_t p_flags);

// ---- What the records need of behaviors, defined by parent_script.cpp.

// Behaviors: the id and stack name of the behavior a use refers to (false when it has none to write), and
// installing a reference read from a file (false fails the read).
bool ZVParentScriptUseGetReference(ZVParentScriptUse *p_use, uint32_t &r_id, ZVNameRef &r_stack_name);
bool ZVObjectSetParentScriptReference(ZVObject *p_object, uint32_t p_id, ZVNameRef p_stack_name);

// ---- The layer effects block of a control, kept verbatim (ZVObject::GetEffectsBlock):
//   length u16 (the whole block, this field and the flags included) | flags u16 | the present effects
// Effects by flag bit; the block holds them in the order drop shadow, outer glow, inner shadow, inner glow,
// colour overlay.
enum ZVBitmapEffect : uint32_t
{
    kZVBitmapEffectDropShadow = 0,
    kZVBitmapEffectInnerShadow = 1,
    kZVBitmapEffectOuterGlow = 2,
    kZVBitmapEffectInnerGlow = 3,
    kZVBitmapEffectColorOverlay = 4,
    kZVBitmapEffectCount = 5,
};
// The length and flags words.
constexpr uint16_t kZVBitmapEffectsHeaderSize = 4;
// The bytes one effect takes in the block, and those the present effects of the flags take after the
// header.
uint32_t ZVBitmapEffectSize(uint32_t p_effect);
uint32_t ZVBitmapEffectsBodySize(uint16_t p_flags);
bool ZVControlHasBitmapEffects(ZVObject *p_control);
// Writes the block (an object without one fails); reads one, checking its length against the part and
// its flags, and hands it to the object, which drops it unless it is a control.
ZVIOStatus ZVBitmapEffectsSave(ZVObject *p_control, ZVObjectOutputStream &x_stream);
ZVIOStatus ZVBitmapEffectsLoad(ZVObject *p_control, ZVObjectInputStream &x_stream);
