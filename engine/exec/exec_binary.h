// The binary bodies: binaryencode and binarydecode over their format letters, and the wrappers over the
// foundation's filters and character-set conversions (base64, gzip, URL encoding, Mac Roman, UTF-16).
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;

constexpr uint32_t kZVExecErrorBinaryDecodeNoVariable = 45;
constexpr uint32_t kZVExecErrorBinaryDecodeLetter = 46;
constexpr uint32_t kZVExecErrorBinaryDecodeData = 47;
constexpr uint32_t kZVExecErrorBinaryEncodeValue = 49;
constexpr uint32_t kZVExecErrorBinaryEncodeNoValue = 50;
constexpr uint32_t kZVExecErrorCompress = 115;
constexpr uint32_t kZVExecErrorNotCompressed = 141;
constexpr uint32_t kZVExecErrorDecompress = 142;

void ZVStringsEvalBinaryEncode(ZVExecContext &x_context, ZVStringRef p_format, ZVValueRef *p_values,
                               uint32_t p_count, ZVDataRef &r_data);
// Fills r_results (p_count slots, null where nothing was decoded; the caller releases them) and answers the
// number of values decoded. A null p_data is error 47.
void ZVStringsEvalBinaryDecode(ZVExecContext &x_context, ZVStringRef p_format, ZVDataRef p_data,
                               ZVValueRef *r_results, uint32_t p_count, int32_t &r_done);

void ZVStringsEvalBase64Encode(ZVExecContext &x_context, ZVDataRef p_data, ZVStringRef &r_text);
void ZVStringsEvalBase64Decode(ZVExecContext &x_context, ZVStringRef p_text, ZVDataRef &r_data);
void ZVStringsEvalCompress(ZVExecContext &x_context, ZVDataRef p_data, ZVDataRef &r_data);
void ZVStringsEvalDecompress(ZVExecContext &x_context, ZVDataRef p_data, ZVDataRef &r_data);
void ZVStringsEvalUrlEncode(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef &r_text);
void ZVStringsEvalUrlDecode(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef &r_text);
void ZVStringsEvalIsoToMac(ZVExecContext &x_context, ZVDataRef p_data, ZVDataRef &r_data);
void ZVStringsEvalMacToIso(ZVExecContext &x_context, ZVDataRef p_data, ZVDataRef &r_data);
// UTF-16 in host order and back.
void ZVStringsEvalUniEncode(ZVExecContext &x_context, ZVStringRef p_text, ZVDataRef &r_data);
void ZVStringsEvalUniDecode(ZVExecContext &x_context, ZVDataRef p_data, ZVStringRef &r_text);
// uniEncode(bytes, language): bytes in the language's character set ("utf8", "ansi", "roman", ...) to UTF-16;
// uniDecode(utf16, language): the other way.
void ZVStringsEvalUniEncodeToEncoding(ZVExecContext &x_context, ZVDataRef p_data, ZVNameRef p_language,
                                      ZVDataRef &r_data);
void ZVStringsEvalUniDecodeFromEncoding(ZVExecContext &x_context, ZVDataRef p_data, ZVNameRef p_language,
                                        ZVDataRef &r_data);
