// The text forms of tab lists: a field's tabStops and tabWidths and the tab alignments, as paragraph
// styles and the field's own properties read and write them.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;

constexpr uint32_t kZVFieldPropertyTabStops = 585;
constexpr uint32_t kZVFieldPropertyTabWidths = 610;

// Comma-separated integers into stops (ZVMemory array, null for none): for tabWidths each value adds to
// the stop before; for tabStops a value below the stop before adds to it. A text that does not parse is
// execution error 204 with the text as hint.
bool ZVFieldParseTabList(ZVExecContext &x_context, uint32_t p_property, ZVStringRef p_text, uint16_t *&r_stops,
                         uint16_t &r_count);
// The stops, or their differences for tabWidths, joined by commas.
bool ZVFieldFormatTabList(uint32_t p_property, const uint16_t *p_stops, uint16_t p_count, ZVStringRef &r_text);
// "left", "center" and "right" (caselessly) joined by commas; anything else fails (error 849).
bool ZVFieldParseTabAlignList(ZVExecContext &x_context, ZVStringRef p_text, int32_t *&r_alignments,
                              uint16_t &r_count);
// "left", "center", "right" or "justify" per value; any other value fails.
bool ZVFieldFormatTabAlignList(ZVExecContext &x_context, const int32_t *p_alignments, uint16_t p_count,
                               ZVStringRef &r_text);
// Script values as stops: a value above 65535 is error 453; relative values (or one below the stop before)
// add to the stop before.
bool ZVFieldMakeTabStops(ZVExecContext &x_context, const int32_t *p_values, uint32_t p_count, bool p_relative,
                         uint16_t *&r_stops, uint16_t &r_count);
