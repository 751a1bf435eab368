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
// Each element (keys 1 to N, positive integers) is a column of cells at the row delimiter; output row r joins
// the r-th cell of every column with the column delimiter. Keys with a gap give empty text; a key that is not
// a positive integer is an error.
void ZVArraysExecCombineByColumn(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef &r_text);
// The reverse: element n holds the n-th cell of every row, joined by the row delimiter (short rows give
// empty cells).
void ZVArraysExecSplitByColumn(ZVExecContext &x_context, ZVStringRef p_text, ZVArrayRef &r_array);

// ---- The set operations. Each answers the new value of the left operand; an operand that is not an array
// (an empty array is not one) leaves the left unchanged or is replaced as each says.

// Keys of the right that the left lacks are added; recursively, shared keys hold the union of both elements.
void ZVArraysExecUnion(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right, ZVValueRef &r_result);
void ZVArraysExecUnionRecursively(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right,
                                  ZVValueRef &r_result);
// Keys of the left that the right lacks are removed; recursively, kept keys hold the intersection of both.
void ZVArraysExecIntersect(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right, ZVValueRef &r_result);
void ZVArraysExecIntersectRecursively(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right,
                                      ZVValueRef &r_result);
// Keys of the left that the right holds are removed.
void ZVArraysExecDifference(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right, ZVValueRef &r_result);
// Keys in just one of the two are kept.
void ZVArraysExecSymmetricDifference(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right,
                                     ZVValueRef &r_result);

// ---- The array functions and tests.

constexpr uint32_t kZVExecErrorMatrixMultiply = 305;
constexpr uint32_t kZVExecErrorTranspose = 601;
constexpr uint32_t kZVExecErrorVectorDotProduct = 891;

// The keys one per line, in the array's own order.
void ZVArraysEvalKeys(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef &r_keys);
// "lowest,highest" per dimension, one per line; empty unless every key is an index key of one dimension count.
void ZVArraysEvalExtents(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef &r_extents);
// Without a version (null or empty), or from 7000 on: byte 6 then the typed value; below: the legacy form.
void ZVArraysEvalArrayEncode(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef p_version, ZVDataRef &r_data);
void ZVArraysEvalArrayDecode(ZVExecContext &x_context, ZVDataRef p_data, ZVArrayRef &r_array);
void ZVArraysEvalMatrixMultiply(ZVExecContext &x_context, ZVArrayRef p_left, ZVArrayRef p_right,
                                ZVArrayRef &r_product);
void ZVArraysEvalTranspose(ZVExecContext &x_context, ZVArrayRef p_matrix, ZVArrayRef &r_transposed);
void ZVArraysEvalVectorDotProduct(ZVExecContext &x_context, ZVArrayRef p_left, ZVArrayRef p_right, double &r_product);
void ZVArraysEvalIsAnArray(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result);
void ZVArraysEvalIsNotAnArray(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result);
void ZVArraysEvalIsAmongTheKeysOf(ZVExecContext &x_context, ZVNameRef p_key, ZVArrayRef p_array, bool &r_result);
void ZVArraysEvalIsNotAmongTheKeysOf(ZVExecContext &x_context, ZVNameRef p_key, ZVArrayRef p_array,
                                     bool &r_result);
