// The common properties of every object: the rows of the object table and the rules behind them (identity
// and names, layer and number, script and behavior, colours, pixels and patterns with their inheritance,
// font attributes, appearance flags, geometry, the properties array, custom property access, theme), the
// value types that the object model declares, and the theme queries.
//
// The setters that subclasses refine (from SetId to SetTheme) are the base bodies of the object's
// overridable setters; ZVObject declares no such virtual members yet, so the rows call these bodies.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/script/property_type.h"
#include "foundation/name.h"
#include "foundation/string.h"

class ZVObject;
class ZVExecContext;
class ZVParentScriptUse;
class ZVFont;

// ---- Value types declared by the object model.

// Interface.Layer: unsigned 32-bit; "top" is 32767, "bottom" 1, else a whole number (error 349).
extern const ZVExecCustomTypeInfo kZVInterfaceLayerTypeInfo;
// Interface.TextStyle: a ZVTextStyle word; the empty text is 0, 85 reads "plain" (error 346).
extern const ZVExecCustomTypeInfo kZVInterfaceTextStyleTypeInfo;
// Interface.Shadow: a boolean or a 16-bit number (error 352).
extern const ZVExecCustomTypeInfo kZVInterfaceShadowTypeInfo;
// Interface.TriState: false 0, true 1, "mixed" 2 (error 352).
extern const ZVExecCustomTypeInfo kZVInterfaceTriStateTypeInfo;

extern const ZVExecEnumTypeInfo kZVInterfaceTextAlignTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceEncodingTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceThemeTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceScriptStatusTypeInfo;

// Declared by other subsystems; neutral forms stand in until they land (weak definitions): the 50 inks, the
// native control types, and the named colour (whose stand-in reads only "red,green,blue" texts).
extern const ZVExecEnumTypeInfo kZVInterfaceInkNamesTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceControlTypeTypeInfo;
extern const ZVExecCustomTypeInfo kZVInterfaceNamedColorTypeInfo;

typedef uint16_t ZVTextStyle;
constexpr ZVTextStyle kZVTextStylePlain = 0x55;

struct ZVInterfaceShadow
{
    bool is_boolean;
    int16_t value;
};

enum ZVInterfaceTriState : uint32_t
{
    kZVTriStateFalse = 0,
    kZVTriStateTrue = 1,
    kZVTriStateMixed = 2,
};

// A colour with the name it was set by (null when it was given as numbers).
struct ZVInterfaceNamedColor
{
    ZVStringRef name;
    ZVColor color;
};

// Text styles, in the words of the textStyle property.
bool ZVObjectParseTextStyle(ZVStringRef p_text, ZVTextStyle &r_style);
bool ZVObjectFormatTextStyle(ZVTextStyle p_style, ZVStringRef &r_text);

// ---- Execution errors of the common properties.

constexpr uint32_t kZVExecErrorNoCardForLayer = 88;
constexpr uint32_t kZVExecErrorDuplicateId = 257;
constexpr uint32_t kZVExecErrorRelayerFailed = 345;
constexpr uint32_t kZVExecErrorBadTextStyle = 346;
constexpr uint32_t kZVExecErrorBadLayer = 349;
constexpr uint32_t kZVExecErrorBadShadow = 352;
constexpr uint32_t kZVExecErrorScriptWhileRunning = 360;
constexpr uint32_t kZVExecErrorBadColor = 415;
constexpr uint32_t kZVExecErrorScriptAccess = 564;
constexpr uint32_t kZVExecErrorBadBehavior = 673;
constexpr uint32_t kZVExecErrorBehaviorCycle = 678;
constexpr uint32_t kZVExecErrorIdWhileEditingGroup = 710;
constexpr uint32_t kZVExecErrorBehaviorBusy = 898;

// Built-in pattern ids 1-164 are stored with this added; stored values 137-300 read back without it.
constexpr uint32_t kZVBuiltInPatternOffset = 136;
constexpr uint32_t kZVBuiltInPatternLast = 164;
uint32_t ZVPatternIdToStored(uint32_t p_id);
uint32_t ZVPatternIdFromStored(uint32_t p_stored);

// ---- Colours, patterns and fonts of an object.

// The own colour (and the name it was set by, borrowed, null when none) of an index 0-7.
bool ZVObjectGetOwnColor(const ZVObject *p_object, uint32_t p_index, ZVColor &r_color, ZVStringRef *r_name);
// The own pattern id of an index, as the property reads it (built-in ids without their offset).
bool ZVObjectGetOwnPattern(const ZVObject *p_object, uint32_t p_index, uint32_t &r_id);
// The own colour; else the first owner's; else the native theme's for the object's theme query; else the
// dispatcher's default colour of the index.
void ZVObjectGetEffectiveColor(const ZVObject *p_object, uint32_t p_index, ZVColor &r_color);
// The own pattern, else the first owner's; false when nobody up the chain has one.
bool ZVObjectGetEffectivePattern(const ZVObject *p_object, uint32_t p_index, uint32_t &r_id);
// Sets or (p_name empty) removes the own colour; a colour replaces an own pattern of the index. The name is
// retained (null for none). False when memory runs out.
bool ZVObjectSetOwnColor(ZVObject *p_object, uint32_t p_index, const ZVColor &p_color, ZVStringRef p_name);
void ZVObjectRemoveOwnColor(ZVObject *p_object, uint32_t p_index);
// Sets (id above 0) or removes (0) the own pattern; a pattern replaces an own colour of the index.
bool ZVObjectSetOwnPattern(ZVObject *p_object, uint32_t p_index, uint32_t p_id);

// The font attributes in effect: the object's own, what the owners give for the rest, and the theme's or
// the default font (Helvetica, 14, plain) for what is still missing. Answers the font-flag bits found on the
// object or its owners. The name is borrowed.
uint8_t ZVObjectGetFontAttributes(const ZVObject *p_object, ZVNameRef &r_name, uint16_t &r_size,
                                  ZVTextStyle &r_style);
// Whether ZVObjectGetFontAttributes gives the object what it gives any other object of the same owner for
// which this holds: the object has none of its own, it has an owner to go on to, and no theme answers for
// the object itself.
bool ZVObjectFontAttributesAreTheOwnersChain(const ZVObject *p_object);
// The own text height, else four thirds of the effective text size.
uint16_t ZVObjectGetEffectiveTextHeight(const ZVObject *p_object);
// Sets the attributes of the mask (font-flag bits 0-2) from the arguments; an empty name, a size of 0 or a
// style of 0 clears its bit; a mask without any bit left frees the record. False when memory runs out.
bool ZVObjectSetFontAttributesMasked(ZVObject *p_object, uint8_t p_mask, ZVNameRef p_name, ZVTextStyle p_style,
                                     uint16_t p_size);
// The first non-zero theme up the owner chain; 1 (native) when none.
uint32_t ZVObjectGetEffectiveTheme(const ZVObject *p_object);

// ---- Theme queries.

uint32_t ZVObjectGetThemeControlType(const ZVObject *p_object);
uint32_t ZVObjectGetThemeControlPart(const ZVObject *p_object);
uint32_t ZVObjectGetThemeState(const ZVObject *p_object);

enum ZVThemeQueryKind : uint32_t
{
    kZVThemeQueryKindColor = 0,
    kZVThemeQueryKindFont = 1,
    kZVThemeQueryKindSize = 2,
};

struct ZVThemeQuery
{
    uint32_t control_type;
    uint32_t part;
    uint32_t state;
    uint32_t attribute;
    ZVThemeQueryKind kind;
};

// What the effective colour and font getters ask the native theme; false for ids that have no query.
bool ZVObjectGetThemeQuery(const ZVObject *p_object, uint32_t p_property, ZVThemeQuery &r_query);

// ---- The overridable setters (base behaviour). Each reports failure through the context's status.

void ZVObjectSetId(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_id);
void ZVObjectSetNameProp(ZVObject *p_object, ZVExecContext &x_context, ZVStringRef p_name);
// The setters of colour index 0-7: by pixel (0xRRGGBB; none removes the own colour), by named colour (an
// empty name removes it) and by pattern (none or 0 removes it).
void ZVObjectSetPixelProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_index, const uint32_t *p_pixel);
void ZVObjectSetColorProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_index,
                          const ZVInterfaceNamedColor &p_color);
void ZVObjectSetPatternProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_index, const uint32_t *p_id);
void ZVObjectSetTextHeight(ZVObject *p_object, ZVExecContext &x_context, const uint32_t *p_height);
void ZVObjectSetTextFont(ZVObject *p_object, ZVExecContext &x_context, ZVStringRef p_font);
void ZVObjectSetTextSize(ZVObject *p_object, ZVExecContext &x_context, const uint32_t *p_size);
void ZVObjectSetTextStyle(ZVObject *p_object, ZVExecContext &x_context, ZVTextStyle p_style);
void ZVObjectSetShowBorder(ZVObject *p_object, ZVExecContext &x_context, bool p_flag);
void ZVObjectSetShowFocusBorder(ZVObject *p_object, ZVExecContext &x_context, bool p_flag);
void ZVObjectSetBorderWidth(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_width);
void ZVObjectSetOpaque(ZVObject *p_object, ZVExecContext &x_context, bool p_flag);
void ZVObjectSetShadow(ZVObject *p_object, ZVExecContext &x_context, const ZVInterfaceShadow &p_shadow);
void ZVObjectSetThreeD(ZVObject *p_object, ZVExecContext &x_context, bool p_flag);
void ZVObjectSetVisible(ZVObject *p_object, ZVExecContext &x_context, bool p_flag);
void ZVObjectSetInvisible(ZVObject *p_object, ZVExecContext &x_context, bool p_flag);
void ZVObjectSetEnabled(ZVObject *p_object, ZVExecContext &x_context, bool p_flag);
void ZVObjectSetDisabled(ZVObject *p_object, ZVExecContext &x_context, bool p_flag);
void ZVObjectSetInk(ZVObject *p_object, ZVExecContext &x_context, int32_t p_ink);
void ZVObjectSetCantSelect(ZVObject *p_object, ZVExecContext &x_context, bool p_flag);
void ZVObjectSetBlendLevel(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_level);
void ZVObjectSetWidth(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_width, bool p_effective);
void ZVObjectSetHeight(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_height, bool p_effective);
void ZVObjectSetRectangleProp(ZVObject *p_object, ZVExecContext &x_context, const ZVRectangle &p_rect,
                              bool p_effective);
void ZVObjectSetTheme(ZVObject *p_object, ZVExecContext &x_context, int32_t p_theme);

// ---- Geometry keyed by property id: a point for 229, 230, 259, 270 and 271, an integer for 228, 257, 258,
// 265, 269 and 274, plain or effective. False for other ids.

bool ZVObjectGetGeometryPoint(const ZVObject *p_object, uint32_t p_property, bool p_effective, ZVPoint &r_point);
bool ZVObjectSetGeometryPoint(ZVObject *p_object, uint32_t p_property, bool p_effective, ZVPoint p_point);
bool ZVObjectGetGeometryInteger(const ZVObject *p_object, uint32_t p_property, bool p_effective,
                                int32_t &r_value);
bool ZVObjectSetGeometryInteger(ZVObject *p_object, uint32_t p_property, bool p_effective, int32_t p_value);
// The object takes a new rectangle (for the effective forms given as the effective rectangle).
void ZVObjectSetGeometry(ZVObject *p_object, const ZVRectangle &p_rect, bool p_effective);

// ---- Lists of the children of stacks and groups (a circular sibling list from its first object).

// The ids of all objects, or only of those of p_type (0: all), in list order; a new array (ZVMemory) owned
// by the caller, null when there are none.
bool ZVObjectListGetIds(ZVObject *p_first, uint32_t p_type, uint32_t *&r_ids, uint32_t &r_count);
// Their short names as strings; the status becomes error at the first failure.
bool ZVObjectListGetNames(ZVExecContext &x_context, ZVObject *p_first, uint32_t p_type, ZVStringRef *&r_names,
                          uint32_t &r_count);

// ---- The properties array: the keys of a type (from its list) and their values.

bool ZVObjectGetPropertiesArray(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, bool p_effective,
                                ZVArrayRef &r_array);
void ZVObjectSetPropertiesArray(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, ZVArrayRef p_array);
// A key of a properties array. The name is held in the row, not pointed to: the lists are then read-only
// data that the loader does not relocate at each start.
struct ZVPropertyName
{
    char name[24];
    uint32_t id;
};
// The keys of the properties array of an object type, and their count; null for types without a list.
const ZVPropertyName *ZVObjectGetPropertyNames(uint32_t p_type, uint32_t &r_count);

// ---- What the common properties need of other core parts: the selection list, the fonts and the property
// sets and behaviors are defined by their owners (selection_list.h, object_appearance.h,
// custom_properties.h, parent_script.cpp) and declared here for the accessors.

// Selection (with notification).
void ZVSelectedListAdd(ZVObject *p_object, bool p_notify);
// Behaviors.
bool ZVParentScriptAcquire(ZVObject *p_object, uint32_t p_id, ZVNameRef p_stack_name, ZVParentScriptUse *&r_use);
void ZVParentScriptUseInherit(ZVParentScriptUse *p_use, ZVObject *p_behavior);
void ZVParentScriptReinherit(ZVObject *p_behavior);
// The long ids of the users of an object used as a behavior; false when there are none.
bool ZVParentScriptGetReferrers(ZVObject *p_behavior, ZVArrayRef &r_array);
// Parses a text as an object reference (errors suppressed) and resolves it without raising errors.
bool ZVInterfaceResolveObjectText(ZVExecContext &x_context, ZVStringRef p_text, ZVObject *&r_object,
                                  uint32_t &r_part);
// Fonts: the object recomputes its font with its owner's; true when it changed.
bool ZVObjectRecomputeFonts(ZVObject *p_object, ZVFont *p_parent_font, bool p_force);
// Handler lists: the listing after parsing (its first line naming the owner when asked, for listings that
// join several objects), and the variable names.
bool ZVScriptHandlerListGetListing(ZVObject *p_object, bool p_name_owner, ZVStringRef &r_listing);
bool ZVScriptHandlerListGetVariables(ZVObject *p_object, uint32_t p_kind, ZVStringRef p_handler,
                                     ZVStringRef &r_names);
// Custom property sets beyond a single key.
ZVNameRef ZVObjectGetCurrentPropertySetName(ZVObject *p_object);
bool ZVObjectSetCurrentPropertySet(ZVObject *p_object, ZVNameRef p_name);
bool ZVObjectGetPropertySetNames(ZVObject *p_object, ZVStringRef &r_lines);
bool ZVObjectSetPropertySetNames(ZVObject *p_object, ZVStringRef p_lines);
bool ZVCustomPropertySetGetKeys(ZVCustomPropertySet *p_set, ZVStringRef &r_keys);
bool ZVCustomPropertySetSetKeys(ZVCustomPropertySet *p_set, ZVStringRef p_keys);
bool ZVCustomPropertySetCopyArray(ZVCustomPropertySet *p_set, ZVArrayRef &r_array);
bool ZVCustomPropertySetSetArray(ZVCustomPropertySet *p_set, ZVArrayRef p_array);
void ZVCustomPropertySetClear(ZVCustomPropertySet *p_set);
