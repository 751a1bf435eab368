// The filter command's matchers (wildcard, regular expression, where-expression) over the lines or items
// of a text and the elements or keys of an array.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;
class ZVExpression;

enum : uint32_t
{
    kZVExecErrorFilterGrow = 1,
};

// The native wildcard match: "*", "?", "[set]", "[!set]"; the pattern must consume the whole text.
bool ZVU_wildcard_match(const unichar_t *p_pattern, uint32_t p_pattern_length, const unichar_t *p_text,
                        uint32_t p_text_length, bool p_caseless);

// p_items: items rather than lines. p_invert: without / not matching. r_result retained.
void ZVStringsExecFilterWildcard(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_pattern, bool p_invert,
                                 bool p_items, ZVStringRef &r_result);
void ZVStringsExecFilterRegex(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_pattern, bool p_invert,
                              bool p_items, ZVStringRef &r_result);
void ZVStringsExecFilterWhere(ZVExecContext &x_context, ZVStringRef p_text, ZVExpression *p_where, bool p_invert,
                              bool p_items, ZVStringRef &r_result);
// p_keys: the keys are matched rather than the elements.
void ZVArraysExecFilterWildcard(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef p_pattern, bool p_invert,
                                bool p_keys, ZVArrayRef &r_result);
void ZVArraysExecFilterRegex(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef p_pattern, bool p_invert,
                             bool p_keys, ZVArrayRef &r_result);
void ZVArraysExecFilterWhere(ZVExecContext &x_context, ZVArrayRef p_array, ZVExpression *p_where, bool p_invert,
                             bool p_keys, ZVArrayRef &r_result);

