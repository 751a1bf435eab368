// The string bodies of the built-in functions and text operators: case and code conversions, text
// encodings by name, normalisation and character properties, length, the offset functions, format, merge,
// the text tests of "is", "contains", "begins with" and "ends with", and replace.
//
// Every body takes the running context first, its inputs (borrowed), then its result. A body that fails
// leaves the status at error (with an error line when the failure has a number) and the result untouched.
// Script-visible character positions count grapheme clusters.
#pragma once

#include <cstdint>

#include "engine/objects/chunk_type.h"
#include "engine/script/error_list.h"
#include "foundation/value.h"

class ZVExecContext;

// Execution errors of the string bodies.
constexpr uint32_t kZVExecErrorFormat = 218;
constexpr uint32_t kZVExecErrorByteToNum = 667;
constexpr uint32_t kZVExecErrorTextDecodeEncoding = 833;
constexpr uint32_t kZVExecErrorTextDecodeData = 834;
constexpr uint32_t kZVExecErrorTextEncodeEncoding = 836;
constexpr uint32_t kZVExecErrorTextEncodeText = 837;
constexpr uint32_t kZVExecErrorNormalForm = 838;
constexpr uint32_t kZVExecErrorCodepointChar = 840;
constexpr uint32_t kZVExecErrorCodepointPropertyName = 841;

// ---- Text encodings by name (also for the open commands).

// Foundation encoding codes of the names.
enum : uint32_t
{
    kZVTextEncodingAscii = 0,
    kZVTextEncodingNative = 1,
    kZVTextEncodingMacRoman = 2,
    kZVTextEncodingIso8859_1 = 3,
    kZVTextEncodingUtf8 = 4,
    kZVTextEncodingUtf16LE = 5,
    kZVTextEncodingUtf16BE = 6,
    kZVTextEncodingUtf32LE = 7,
    kZVTextEncodingUtf32BE = 8,
    kZVTextEncodingUtf16 = 9,
    kZVTextEncodingUtf32 = 10,
};

// The encoding a name stands for, after the name is reduced (ASCII letters lower-cased, digits 1-9 kept, a
// 0 kept only after a kept digit, everything else dropped); false for an unknown name.
bool ZVStringsEncodingFromName(ZVStringRef p_name, uint32_t &r_encoding);

// ---- Case, characters and codes.

void ZVStringsEvalToLower(ZVExecContext &x_context, ZVStringRef p_string, ZVStringRef &r_result);
void ZVStringsEvalToUpper(ZVExecContext &x_context, ZVStringRef p_string, ZVStringRef &r_result);
// useUnicode: two bytes of data (host order); otherwise one native character.
void ZVStringsEvalNumToChar(ZVExecContext &x_context, uint32_t p_code, ZVValueRef &r_result);
void ZVStringsEvalNumToNativeChar(ZVExecContext &x_context, uint32_t p_code, ZVStringRef &r_result);
void ZVStringsEvalNumToCodepoint(ZVExecContext &x_context, uint32_t p_code, ZVStringRef &r_result);
void ZVStringsEvalNumToByte(ZVExecContext &x_context, int32_t p_code, ZVDataRef &r_result);
// Empty gives empty; otherwise a number.
void ZVStringsEvalCharToNum(ZVExecContext &x_context, ZVValueRef p_value, ZVValueRef &r_result);
void ZVStringsEvalNativeCharToNum(ZVExecContext &x_context, ZVStringRef p_string, uint32_t &r_result);
void ZVStringsEvalCodepointToNum(ZVExecContext &x_context, ZVStringRef p_string, uint32_t &r_result);
void ZVStringsEvalByteToNum(ZVExecContext &x_context, ZVStringRef p_string, int32_t &r_result);
void ZVStringsEvalLength(ZVExecContext &x_context, ZVStringRef p_string, int32_t &r_result);
void ZVStringsEvalIsNumber(ZVExecContext &x_context, ZVStringRef p_string, bool &r_result);
// "ltr" or "rtl".
void ZVStringsEvalBidiDirection(ZVExecContext &x_context, ZVStringRef p_string, ZVStringRef &r_result);

// ---- Encodings, normal forms and character properties.

void ZVStringsEvalTextDecode(ZVExecContext &x_context, ZVStringRef p_encoding, ZVDataRef p_data,
                             ZVStringRef &r_result);
void ZVStringsEvalTextEncode(ZVExecContext &x_context, ZVStringRef p_encoding, ZVStringRef p_text,
                             ZVDataRef &r_result);
void ZVStringsEvalNormalizeText(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_form,
                                ZVStringRef &r_result);
// A boolean, a number or a string by the kind of property.
void ZVStringsEvalCodepointProperty(ZVExecContext &x_context, ZVStringRef p_char, ZVStringRef p_property,
                                    ZVValueRef &r_result);
// The property number (0-94, 17 unused) of a name matched caselessly with "_" read as " "; false when
// unknown.
bool ZVStringsCodepointPropertyFromName(ZVStringRef p_name, uint32_t &r_property);

// ---- Format and merge.

void ZVStringsEvalFormat(ZVExecContext &x_context, ZVStringRef p_format, ZVValueRef *p_values, uint32_t p_count,
                         ZVStringRef &r_result);
void ZVStringsEvalMerge(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef &r_result);

// ---- Concatenation (failure to allocate is error 1).

void ZVStringsEvalConcatenate(ZVExecContext &x_context, ZVStringRef p_left, ZVStringRef p_right,
                              ZVStringRef &r_result);
void ZVStringsEvalConcatenateWithSpace(ZVExecContext &x_context, ZVStringRef p_left, ZVStringRef p_right,
                                       ZVStringRef &r_result);
void ZVStringsEvalConcatenateWithComma(ZVExecContext &x_context, ZVStringRef p_left, ZVStringRef p_right,
                                       ZVStringRef &r_result);
void ZVStringsEvalConcatenateBytes(ZVExecContext &x_context, ZVDataRef p_left, ZVDataRef p_right,
                                   ZVDataRef &r_result);

// ---- Text tests, under the context's comparison option with matches on grapheme boundaries.

void ZVStringsEvalContains(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_part, bool &r_result);
void ZVStringsEvalDoesNotContain(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_part, bool &r_result);
void ZVStringsEvalBeginsWith(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_part, bool &r_result);
void ZVStringsEvalEndsWith(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_part, bool &r_result);
// Whether the part equals one whole chunk of the type (line to codeunit) of the text.
void ZVStringsEvalIsAmongChunks(ZVExecContext &x_context, ZVChunkType p_type, ZVStringRef p_part,
                                ZVStringRef p_text, bool &r_result);
void ZVStringsEvalIsAmongTheLinesOf(ZVExecContext &x_context, ZVStringRef p_part, ZVStringRef p_text,
                                    bool &r_result);
void ZVStringsEvalIsNotAmongTheLinesOf(ZVExecContext &x_context, ZVStringRef p_part, ZVStringRef p_text,
                                       bool &r_result);
void ZVStringsEvalIsAmongTheItemsOf(ZVExecContext &x_context, ZVStringRef p_part, ZVStringRef p_text,
                                    bool &r_result);
void ZVStringsEvalIsAmongTheBytesOf(ZVExecContext &x_context, ZVDataRef p_part, ZVDataRef p_data, bool &r_result);
void ZVStringsEvalIsNotAmongTheBytesOf(ZVExecContext &x_context, ZVDataRef p_part, ZVDataRef p_data,
                                       bool &r_result);
void ZVStringsEvalIsAscii(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result);
void ZVStringsEvalIsNotAscii(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result);

// ---- Offsets: 0 when not found, else counted after the skipped chunks.

// Line to codeunit (61-70); the character form counts characters.
void ZVStringsEvalChunkOffset(ZVExecContext &x_context, ZVChunkType p_type, ZVStringRef p_part, ZVStringRef p_text,
                              uint32_t p_skip, uint32_t &r_result);
void ZVStringsEvalLineOffset(ZVExecContext &x_context, ZVStringRef p_part, ZVStringRef p_text, uint32_t p_skip,
                             uint32_t &r_result);
void ZVStringsEvalItemOffset(ZVExecContext &x_context, ZVStringRef p_part, ZVStringRef p_text, uint32_t p_skip,
                             uint32_t &r_result);
void ZVStringsEvalWordOffset(ZVExecContext &x_context, ZVStringRef p_part, ZVStringRef p_text, uint32_t p_skip,
                             uint32_t &r_result);
void ZVStringsEvalOffset(ZVExecContext &x_context, ZVStringRef p_part, ZVStringRef p_text, uint32_t p_skip,
                         uint32_t &r_result);
void ZVStringsEvalByteOffset(ZVExecContext &x_context, ZVDataRef p_part, ZVDataRef p_data, uint32_t p_skip,
                             uint32_t &r_result);

// ---- replace: every occurrence of the pattern in the target under the comparison option.

void ZVStringsExecReplace(ZVExecContext &x_context, ZVStringRef p_pattern, ZVStringRef p_replacement,
                          ZVStringRef p_target, ZVStringRef &r_result);

// ---- Splitting helpers: the pieces between delimiters keyed 1 to N, empty pieces included, and a last
// piece after a final delimiter.

bool ZVStringsSplitByChar(ZVStringRef p_text, unichar_t p_delimiter, ZVArrayRef &r_pieces);
bool ZVStringsSplitByString(ZVStringRef p_text, ZVStringRef p_delimiter, ZVArrayRef &r_pieces);
