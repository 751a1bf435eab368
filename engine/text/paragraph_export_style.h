// The paragraph and run attributes in export form: the records that the field text walker hands to the
// format writers and that importers hand back (ZVParagraph::ExportStyle / ImportStyle, ZVBlock::ExportStyle
// / ImportStyle). Presence bits say which values are set; colours are packed 0xFFRRGGBB.
#pragma once

#include <cstdint>

#include "foundation/value.h"

typedef uint16_t ZVTextStyle;

// presence1
constexpr uint8_t kZVParagraphStyleTextAlign = 0x01;
constexpr uint8_t kZVParagraphStyleList = 0x02;
constexpr uint8_t kZVParagraphStyleFirstIndent = 0x04;
constexpr uint8_t kZVParagraphStyleLeftIndent = 0x08;
constexpr uint8_t kZVParagraphStyleRightIndent = 0x10;
constexpr uint8_t kZVParagraphStyleSpaceAbove = 0x20;
constexpr uint8_t kZVParagraphStyleSpaceBelow = 0x40;
constexpr uint8_t kZVParagraphStyleTabStops = 0x80;
// presence2
constexpr uint8_t kZVParagraphStyleTabAlign = 0x01;
constexpr uint8_t kZVParagraphStyleBackgroundColor = 0x02;
constexpr uint8_t kZVParagraphStyleBorderWidth = 0x04;
constexpr uint8_t kZVParagraphStyleListIndent = 0x08;
constexpr uint8_t kZVParagraphStyleHGrid = 0x10;
constexpr uint8_t kZVParagraphStyleVGrid = 0x20;
constexpr uint8_t kZVParagraphStyleBorderColor = 0x40;
constexpr uint8_t kZVParagraphStyleDontWrap = 0x80;
// presence3
constexpr uint8_t kZVParagraphStylePadding = 0x01;
constexpr uint8_t kZVParagraphStyleMetadata = 0x02;
constexpr uint8_t kZVParagraphStyleListIndex = 0x04;
// flag bits
constexpr uint8_t kZVParagraphStyleFlagVGrid = 0x01;
constexpr uint8_t kZVParagraphStyleFlagHGrid = 0x02;
constexpr uint8_t kZVParagraphStyleFlagDontWrap = 0x04;
constexpr uint8_t kZVParagraphStyleFlagHidden = 0x08;

struct ZVFieldParagraphStyle
{
    uint8_t presence1 = 0;
    uint8_t presence2 = 0;
    uint8_t presence3 = 0;
    // bits 0-1 text align, 2-5 list style, 6-9 list depth - 1
    uint32_t layout_bits = 0;
    uint8_t flag_bits = 0;
    uint8_t border_width = 0;
    uint8_t padding = 0;
    int16_t list_indent = 0;
    int16_t first_indent = 0;
    int16_t left_indent = 0;
    int16_t right_indent = 0;
    int16_t space_above = 0;
    int16_t space_below = 0;
    uint16_t tab_stop_count = 0;
    const uint16_t *tab_stops = nullptr; // borrowed
    uint32_t tab_alignment_count = 0;
    const int32_t *tab_alignments = nullptr; // borrowed
    uint32_t background_color = 0;
    uint32_t border_color = 0;
    ZVStringRef metadata = nullptr; // borrowed
    uint16_t list_index = 0;
};

// presence of the run style
constexpr uint16_t kZVRunStyleTextColor = 0x01;
constexpr uint16_t kZVRunStyleBackColor = 0x02;
constexpr uint16_t kZVRunStyleLinkText = 0x04;
constexpr uint16_t kZVRunStyleImageSource = 0x08;
constexpr uint16_t kZVRunStyleMetadata = 0x10;
constexpr uint16_t kZVRunStyleTextFont = 0x20;
constexpr uint16_t kZVRunStyleTextStyle = 0x40;
constexpr uint16_t kZVRunStyleTextSize = 0x80;
constexpr uint16_t kZVRunStyleTextShift = 0x100;

struct ZVFieldRunStyle
{
    uint16_t presence = 0;
    uint32_t text_color = 0;
    uint32_t back_color = 0;
    ZVStringRef link_text = nullptr;    // borrowed
    ZVStringRef image_source = nullptr; // borrowed
    ZVStringRef metadata = nullptr;     // borrowed
    ZVNameRef text_font = nullptr;      // borrowed
    ZVTextStyle text_style = 0;
    uint16_t text_size = 0;
    int32_t text_shift = 0;
};
