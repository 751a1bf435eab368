// The object fields that the record reader and the custom property sets write. The base class keeps them
// protected and offers no setters for most, so they are reached through member pointers taken in a derived
// scope (a pointer to a member of ZVObject applies to any object).
#pragma once

#include "engine/objects/object.h"

struct ZVObjectRecordFields : ZVObject
{
    static constexpr auto id = &ZVObjectRecordFields::m_id;
    static constexpr auto flags = &ZVObjectRecordFields::m_flags;
    static constexpr auto rect = &ZVObjectRecordFields::m_rect;
    static constexpr auto colors = &ZVObjectRecordFields::m_colors;
    static constexpr auto color_names = &ZVObjectRecordFields::m_color_names;
    static constexpr auto patterns = &ZVObjectRecordFields::m_patterns;
    static constexpr auto props = &ZVObjectRecordFields::m_props;
    static constexpr auto text_height = &ZVObjectRecordFields::m_text_height;
    static constexpr auto color_mask = &ZVObjectRecordFields::m_color_mask;
    static constexpr auto color_count = &ZVObjectRecordFields::m_color_count;
    static constexpr auto pattern_count = &ZVObjectRecordFields::m_pattern_count;
    static constexpr auto alt_id = &ZVObjectRecordFields::m_alt_id;
    static constexpr auto border_width = &ZVObjectRecordFields::m_border_width;
    static constexpr auto shadow_offset = &ZVObjectRecordFields::m_shadow_offset;
    static constexpr auto ink = &ZVObjectRecordFields::m_ink;
    static constexpr auto extra_flags = &ZVObjectRecordFields::m_extra_flags;
    static constexpr auto opacity = &ZVObjectRecordFields::m_opacity;
    static constexpr auto font_flags = &ZVObjectRecordFields::m_font_flags;
    static constexpr auto theme = &ZVObjectRecordFields::m_theme;
    static constexpr auto theme_class = &ZVObjectRecordFields::m_theme_class;
    static constexpr auto tooltip = &ZVObjectRecordFields::m_tooltip;
    static constexpr auto font = &ZVObjectRecordFields::m_font;
    static constexpr auto font_attributes = &ZVObjectRecordFields::m_font_attributes;
};
