// The object fields that the property accessors write. The base class keeps them protected and offers no
// setters for most; its property setters are these accessors, so they reach the fields through member
// pointers taken in a derived scope (a pointer to a member of ZVObject applies to any object).
#pragma once

#include "engine/objects/object.h"
#include "engine/objects/property_table.h"
#include "engine/script/property_type.h"

class ZVExecContext;

struct ZVObjectFields : ZVObject
{
    static constexpr auto id = &ZVObjectFields::m_id;
    static constexpr auto flags = &ZVObjectFields::m_flags;
    static constexpr auto rect = &ZVObjectFields::m_rect;
    static constexpr auto colors = &ZVObjectFields::m_colors;
    static constexpr auto color_names = &ZVObjectFields::m_color_names;
    static constexpr auto script = &ZVObjectFields::m_script;
    static constexpr auto patterns = &ZVObjectFields::m_patterns;
    static constexpr auto handlers = &ZVObjectFields::m_handlers;
    static constexpr auto text_height = &ZVObjectFields::m_text_height;
    static constexpr auto color_mask = &ZVObjectFields::m_color_mask;
    static constexpr auto color_count = &ZVObjectFields::m_color_count;
    static constexpr auto pattern_count = &ZVObjectFields::m_pattern_count;
    static constexpr auto alt_id = &ZVObjectFields::m_alt_id;
    static constexpr auto handler_flags = &ZVObjectFields::m_handler_flags;
    static constexpr auto border_width = &ZVObjectFields::m_border_width;
    static constexpr auto shadow_offset = &ZVObjectFields::m_shadow_offset;
    static constexpr auto ink = &ZVObjectFields::m_ink;
    static constexpr auto opacity = &ZVObjectFields::m_opacity;
    static constexpr auto font_flags = &ZVObjectFields::m_font_flags;
    static constexpr auto object_flags = &ZVObjectFields::m_object_flags;
    static constexpr auto listener_flags = &ZVObjectFields::m_listener_flags;
    static constexpr auto theme = &ZVObjectFields::m_theme;
    static constexpr auto theme_class = &ZVObjectFields::m_theme_class;
    static constexpr auto parent_script = &ZVObjectFields::m_parent_script;
    static constexpr auto font = &ZVObjectFields::m_font;
    static constexpr auto font_attributes = &ZVObjectFields::m_font_attributes;

    // The handler list is freed as the class frees it (script-local variables included).
    static void DestroyHandlers(ZVObject *p_object);
};

// Redraws an open control (type 48 or higher) over its effective rectangle.
void ZVObjectRedraw(ZVObject *p_object);
// Redraws an open control over its effective rectangle grown by n on every side.
void ZVObjectRedrawGrown(ZVObject *p_object, int32_t p_grow);

// The style kinds of the element form of textStyle: 1 bold, 2 condensed, 3 expanded, 4 italic, 5 oblique,
// 6 box, 7 threedbox, 8 underline, 9 strikeout, 10 link.
bool ZVObjectTextStyleKindFromName(ZVNameRef p_name, uint32_t &r_kind);
bool ZVObjectTextStyleHasKind(uint16_t p_style, uint32_t p_kind);
uint16_t ZVObjectTextStyleSetKind(uint16_t p_style, uint32_t p_kind, bool p_on);

// ---- Accessors of the object table that live beside the appearance rules (target: a
// ZVObjectPropertyTarget). The templates are instantiated there for the indices and forms the table uses.

inline ZVObject *ZVObjectPropTargetObject(void *p_target)
{
    return static_cast<ZVObjectPropertyTarget *>(p_target)->object;
}

inline ZVNameRef ZVObjectPropTargetIndex(void *p_target)
{
    return static_cast<ZVObjectPropertyTarget *>(p_target)->index;
}

template <uint32_t kIndex> void ZVObjectPropGetPixel(ZVExecContext &, void *p_target, uint32_t *&x_pixel);
template <uint32_t kIndex> void ZVObjectPropGetEffectivePixel(ZVExecContext &, void *p_target, uint32_t &r_pixel);
template <uint32_t kIndex>
void ZVObjectPropSetPixelAccessor(ZVExecContext &x_context, void *p_target, uint32_t *p_pixel);
template <uint32_t kIndex> void ZVObjectPropGetColor(ZVExecContext &, void *p_target, void *r_native);
template <uint32_t kIndex> void ZVObjectPropGetEffectiveColor(ZVExecContext &, void *p_target, void *r_native);
template <uint32_t kIndex>
void ZVObjectPropSetColorAccessor(ZVExecContext &x_context, void *p_target, void *p_native);
template <uint32_t kIndex> void ZVObjectPropGetPattern(ZVExecContext &, void *p_target, uint32_t *&x_id);
template <uint32_t kIndex> void ZVObjectPropGetEffectivePattern(ZVExecContext &, void *p_target, uint32_t *&x_id);
template <uint32_t kIndex>
void ZVObjectPropSetPatternAccessor(ZVExecContext &x_context, void *p_target, uint32_t *p_id);
void ZVObjectPropGetNoPattern(ZVExecContext &, void *, uint32_t *&x_id);
void ZVObjectPropGetNothing(ZVExecContext &, void *, ZVValueRef &r_value);
void ZVObjectPropSetNothing(ZVExecContext &, void *, ZVValueRef);
template <bool kEffective> void ZVObjectPropGetColors(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text);
void ZVObjectPropSetColors(ZVExecContext &x_context, void *p_target, ZVStringRef p_text);
template <bool kEffective>
void ZVObjectPropGetPatterns(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text);
void ZVObjectPropSetPatterns(ZVExecContext &x_context, void *p_target, ZVStringRef p_text);
void ZVObjectPropGetTextHeight(ZVExecContext &, void *p_target, uint32_t *&x_height);
void ZVObjectPropGetEffectiveTextHeight(ZVExecContext &, void *p_target, uint32_t &r_height);
void ZVObjectPropSetTextHeightAccessor(ZVExecContext &x_context, void *p_target, uint32_t *p_height);
void ZVObjectPropGetTextAlign(ZVExecContext &, void *p_target, int32_t *&x_align);
void ZVObjectPropGetEffectiveTextAlign(ZVExecContext &, void *p_target, int32_t &r_align);
void ZVObjectPropSetTextAlign(ZVExecContext &, void *p_target, int32_t *p_align);
void ZVObjectPropGetTextFont(ZVExecContext &, void *p_target, ZVStringRef &r_font);
void ZVObjectPropGetEffectiveTextFont(ZVExecContext &, void *p_target, ZVStringRef &r_font);
void ZVObjectPropSetTextFontAccessor(ZVExecContext &x_context, void *p_target, ZVStringRef p_font);
void ZVObjectPropGetTextSize(ZVExecContext &, void *p_target, uint32_t *&x_size);
void ZVObjectPropGetEffectiveTextSize(ZVExecContext &, void *p_target, uint32_t &r_size);
void ZVObjectPropSetTextSizeAccessor(ZVExecContext &x_context, void *p_target, uint32_t *p_size);
void ZVObjectPropGetTextStyle(ZVExecContext &, void *p_target, void *r_native);
void ZVObjectPropGetEffectiveTextStyle(ZVExecContext &, void *p_target, void *r_native);
void ZVObjectPropSetTextStyleAccessor(ZVExecContext &x_context, void *p_target, void *p_native);
void ZVObjectPropGetTextStyleElement(ZVExecContext &x_context, void *p_target, bool &r_flag);
void ZVObjectPropSetTextStyleElement(ZVExecContext &x_context, void *p_target, bool p_flag);
void ZVObjectPropGetEncoding(ZVExecContext &, void *p_target, int32_t &r_encoding);
