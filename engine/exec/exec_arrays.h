// The bodies of combine and split: arrays to delimited text and back.
#pragma once

#include "foundation/value.h"

class ZVExecContext;

// The elements in key order (numeric keys by number), joined by the delimiter; with a second delimiter each
// element is preceded by its key and that delimiter.
void ZVArraysExecCombine(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef p_delimiter,
                         ZVStringRef p_second, ZVStringRef &r_text);
// The keys, joined by the delimiter.
void ZVArraysExecCombineAsSet(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef p_delimiter,
                              ZVStringRef &r_text);
// The pieces between delimiters keyed 1 to N; with a second delimiter each piece is split at its first
// occurrence of it into key and element.
void ZVArraysExecSplit(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_delimiter, ZVStringRef p_second,
                       ZVArrayRef &r_array);
// Every piece becomes a key whose element is "true".
void ZVArraysExecSplitAsSet(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_delimiter,
                            ZVArrayRef &r_array);
