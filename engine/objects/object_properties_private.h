// The object fields that the property accessors write. The base class keeps them protected and offers no
// setters for most; its property setters are these accessors, so they reach the fields through member
// pointers taken in a derived scope (a pointer to a member of ZVObject applies to any object).
#pragma once

#include "engine/objects/object.h"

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
