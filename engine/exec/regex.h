// The engine's glue to PCRE2 over UTF-16: a cache of 20 compiled patterns (slot 0 always the newest),
// match records with 50 capture slots, and the last error message. A run is capped by PCRE2's match limit,
// so a pattern that backtracks without end fails with "match failed" instead of hanging the engine.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;

constexpr uint32_t kZVRegexCacheSize = 20;
constexpr uint32_t kZVRegexCaptureSlots = 50;
// The most backtracking steps one match may take.
constexpr uint32_t kZVRegexMatchLimit = 10000000;

// Flag bits of a lookup: caseless; multiline (no caller uses it).
constexpr uint32_t kZVRegexFlagCaseless = 1u << 0;
constexpr uint32_t kZVRegexFlagMultiline = 1u << 1;

enum : uint32_t
{
    kZVExecErrorRegexPattern = 301,
    kZVExecErrorReplaceTextPattern = 501,
};

struct ZVRegexPattern;

// One run's captures over a cached pattern: {start, end} in UTF-16 units; -1 in both for a group that did
// not take part.
struct ZVRegexMatchRecord
{
    ZVRegexPattern *pattern;
    int32_t captures[kZVRegexCaptureSlots][2];
};

// A new record over the cached or newly compiled pattern (looked up by the identity of the value and the
// flag); null after a compile failure, with the message in the last error. Free with ZVRegexFree.
ZVRegexMatchRecord *ZVRegexCacheLookup(ZVStringRef p_pattern, uint32_t p_flags);
void ZVRegexFree(ZVRegexMatchRecord *p_record);
// Whether the pattern matched within the stretch; fills the captures (positions in the whole text).
bool ZVRegexMatch(ZVRegexMatchRecord *p_record, ZVStringRef p_text, uint32_t p_start, uint32_t p_length);
// Whether the pattern matched the stretch taken as a text of its own: "^" and look-behinds see its start as
// the start of the text. Captures are positions in the whole text.
bool ZVRegexMatchAlone(ZVRegexMatchRecord *p_record, ZVStringRef p_text, uint32_t p_start, uint32_t p_length);
// The number of capture groups of the record's pattern.
uint32_t ZVRegexGetCaptureCount(ZVRegexMatchRecord *p_record);
// Whether the last run stopped at the match limit (its message is then "match limit exceeded").
bool ZVRegexHitMatchLimit();
void ZVRegexCacheClear();
// Borrowed; the empty string when there was no error.
ZVStringRef ZVRegexGetLastError();
// The message of one of the numbered regex errors (1 to 17); "unknown error code" otherwise.
const char *ZVRegexErrorMessage(uint32_t p_number);
// For tests: the pattern value held by a slot, or null.
ZVStringRef ZVRegexCacheSlotPattern(uint32_t p_slot);

// matchText(text, pattern [, variables]): p_variables are the by-reference parameters' values to set, as
// r_captures[i] (retained) for the i-th variable.
bool ZVStringsEvalMatchText(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_pattern,
                            uint32_t p_variable_count, ZVStringRef *r_captures, bool &r_matched);
// matchChunk: r_positions[i] for the i-th variable (character positions from 1, or empty).
bool ZVStringsEvalMatchChunk(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_pattern,
                             uint32_t p_variable_count, ZVStringRef *r_positions, bool &r_matched);
// replaceText(text, pattern, replacement); the replacement is literal.
bool ZVStringsEvalReplaceText(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_pattern,
                              ZVStringRef p_replacement, ZVStringRef &r_result);
