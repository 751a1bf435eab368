#define PCRE2_CODE_UNIT_WIDTH 16
#include "engine/exec/regex.h"

#include <pcre2.h>

#include <cstring>
#include <new>

#include "engine/script/exec_context.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_units.h"

static_assert(sizeof(unichar_t) == sizeof(PCRE2_UCHAR16), "the engine's text is UTF-16 code units");

struct ZVRegexPattern
{
    pcre2_code_16 *code;
    uint32_t capture_count;
    // Retained: the cache finds patterns by the identity of this value.
    ZVStringRef pattern;
    uint32_t flags;
    // The cache's reference and one per match record: an entry displaced while a record uses it lives on
    // until the record is freed.
    uint32_t references;
};

namespace
{

const char *const kMessages[17] = {
    "internal error",        "invalid repeat counts in {}",
    "pattern error",         "? * + invalid",
    "unbalanced {}",         "unbalanced []",
    "collation error - not relevant", "bad class",
    "bad escape sequence",   "empty expression",
    "unbalanced ()",         "bad range inside []",
    "expression too big",    "failed to get memory",
    "bad back reference",    "bad argument",
    "match failed",
};

// Compile error numbers (1 upward, PCRE2's less its base of 100) to message numbers.
const uint8_t kCompileErrors[51] = {9, 9, 9, 2, 2,  6, 8, 12, 4,  4,  1, 3, 13, 11, 15, 16, 16,
                                    11, 13, 13, 14, 11, 1, 3, 3, 3, 3, 3, 3,  8,  3,  16, 3, 3,
                                    3,  3,  9, 3, 3,  3, 3, 3,  3, 3, 3, 3, 3,  3,  3,  3,  3};

ZVRegexPattern *s_slots[kZVRegexCacheSize];
ZVStringRef s_last_error = nullptr;
pcre2_match_context_16 *s_match_context = nullptr;
// One block of match data for every run: a run copies what it found into its record before the next.
pcre2_match_data_16 *s_match_data = nullptr;
// The machine code's own stack, larger than the default so that deep patterns stay on the compiled path.
pcre2_jit_stack_16 *s_jit_stack = nullptr;
// Set by the last run that stopped at the match limit.
bool s_hit_limit = false;

void SetLastError(const char *p_message)
{
    ZVStringRef t_text = nullptr;
    if (!ZVStringCreateWithCString(p_message, t_text))
        return;
    ZVValueRelease(s_last_error);
    s_last_error = t_text;
}

void ReleasePattern(ZVRegexPattern *p_pattern)
{
    if (p_pattern == nullptr || --p_pattern->references > 0)
        return;
    pcre2_code_free_16(p_pattern->code);
    ZVValueRelease(p_pattern->pattern);
    delete p_pattern;
}

ZVRegexPattern *Compile(ZVStringRef p_pattern, uint32_t p_flags)
{
    const unichar_t *t_chars = ZVStringGetCharPtr(p_pattern);
    if (t_chars == nullptr)
    {
        SetLastError(kMessages[13]);
        return nullptr;
    }
    uint32_t t_options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if ((p_flags & kZVRegexFlagCaseless) != 0)
        t_options |= PCRE2_CASELESS;
    if ((p_flags & kZVRegexFlagMultiline) != 0)
        t_options |= PCRE2_MULTILINE;
    int t_error = 0;
    PCRE2_SIZE t_offset = 0;
    pcre2_code_16 *t_code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(t_chars), ZVStringGetLength(p_pattern),
                                             t_options, &t_error, &t_offset, nullptr);
    if (t_code == nullptr)
    {
        int t_index = t_error - 100;
        SetLastError(t_index >= 1 && t_index <= 51 ? kMessages[kCompileErrors[t_index - 1] - 1]
                                                   : "unknown error code");
        return nullptr;
    }
    ZVRegexPattern *t_entry = new (std::nothrow) ZVRegexPattern();
    if (t_entry == nullptr)
    {
        pcre2_code_free_16(t_code);
        SetLastError(kMessages[13]);
        return nullptr;
    }
    // Compiled to machine code where the library can: besides its speed, the compiled code needs no
    // validation pass over the rest of the text at every match, which made repeated matching quadratic.
    // Where it cannot, the interpreter gives the same answers.
    pcre2_jit_compile_16(t_code, PCRE2_JIT_COMPLETE);
    uint32_t t_count = 0;
    pcre2_pattern_info_16(t_code, PCRE2_INFO_CAPTURECOUNT, &t_count);
    t_entry->code = t_code;
    t_entry->capture_count = t_count;
    t_entry->pattern = ZVStringRef(ZVValueRetain(p_pattern));
    t_entry->flags = p_flags;
    t_entry->references = 1;
    return t_entry;
}

ZVRegexMatchRecord *NewRecord(ZVRegexPattern *p_pattern)
{
    ZVRegexMatchRecord *t_record = new (std::nothrow) ZVRegexMatchRecord();
    if (t_record == nullptr)
        return nullptr;
    p_pattern->references++;
    t_record->pattern = p_pattern;
    for (auto &t_slot : t_record->captures)
        t_slot[0] = t_slot[1] = -1;
    return t_record;
}

} // namespace

const char *ZVRegexErrorMessage(uint32_t p_number)
{
    return p_number >= 1 && p_number <= 17 ? kMessages[p_number - 1] : "unknown error code";
}

ZVRegexMatchRecord *ZVRegexCacheLookup(ZVStringRef p_pattern, uint32_t p_flags)
{
    int32_t t_empty = -1;
    for (uint32_t i = 0; i < kZVRegexCacheSize; i++)
    {
        ZVRegexPattern *t_entry = s_slots[i];
        if (t_entry == nullptr)
        {
            t_empty = int32_t(i);
            continue;
        }
        if (t_entry->pattern == p_pattern && t_entry->flags == p_flags)
            return NewRecord(t_entry);
    }

    ZVRegexPattern *t_entry = Compile(p_pattern, p_flags);
    if (t_entry == nullptr)
        return nullptr;
    uint32_t t_slot;
    if (t_empty >= 0)
        t_slot = uint32_t(t_empty);
    else
    {
        t_slot = uint32_t((reinterpret_cast<uintptr_t>(p_pattern) >> 4) % kZVRegexCacheSize);
        ReleasePattern(s_slots[t_slot]);
    }
    // The newest pattern always sits in slot 0; the one it displaces there takes the freed slot.
    if (t_slot != 0)
        s_slots[t_slot] = s_slots[0];
    s_slots[0] = t_entry;
    return NewRecord(t_entry);
}

void ZVRegexFree(ZVRegexMatchRecord *p_record)
{
    if (p_record == nullptr)
        return;
    ReleasePattern(p_record->pattern);
    delete p_record;
}

uint32_t ZVRegexGetCaptureCount(ZVRegexMatchRecord *p_record)
{
    return p_record->pattern->capture_count;
}

namespace
{
bool MatchUnits(ZVRegexMatchRecord *p_record, ZVStringRef p_text, uint32_t p_base, uint32_t p_start,
                uint32_t p_length);
}

bool ZVRegexMatch(ZVRegexMatchRecord *p_record, ZVStringRef p_text, uint32_t p_start, uint32_t p_length)
{
    return MatchUnits(p_record, p_text, 0, p_start, p_length);
}

bool ZVRegexMatchAlone(ZVRegexMatchRecord *p_record, ZVStringRef p_text, uint32_t p_start, uint32_t p_length)
{
    return MatchUnits(p_record, p_text, p_start, p_start, p_length);
}

namespace
{
// Matches from p_start to the end of the stretch, in a subject that begins at p_base: what lies before the
// base is not seen (no "^" after it, no look-behind into it). Captures are positions in the whole text.
bool MatchUnits(ZVRegexMatchRecord *p_record, ZVStringRef p_text, uint32_t p_base, uint32_t p_start,
                uint32_t p_length)
{
    s_hit_limit = false;
    for (auto &t_slot : p_record->captures)
        t_slot[0] = t_slot[1] = -1;
    const unichar_t *t_chars = ZVStringGetCharPtr(p_text);
    static const unichar_t kEmpty[1] = {0};
    if (t_chars == nullptr)
    {
        if (ZVStringGetLength(p_text) != 0)
        {
            SetLastError(kMessages[13]);
            return false;
        }
        t_chars = kEmpty;
    }
    if (s_match_context == nullptr)
    {
        s_match_context = pcre2_match_context_create_16(nullptr);
        if (s_match_context == nullptr)
        {
            SetLastError(kMessages[13]);
            return false;
        }
        pcre2_set_match_limit_16(s_match_context, kZVRegexMatchLimit);
        s_jit_stack = pcre2_jit_stack_create_16(32 * 1024, 1024 * 1024, nullptr);
        if (s_jit_stack != nullptr)
            pcre2_jit_stack_assign_16(s_match_context, nullptr, s_jit_stack);
    }
    if (s_match_data == nullptr)
    {
        s_match_data = pcre2_match_data_create_16(kZVRegexCaptureSlots, nullptr);
        if (s_match_data == nullptr)
        {
            SetLastError(kMessages[13]);
            return false;
        }
    }
    pcre2_match_data_16 *t_data = s_match_data;
    PCRE2_SPTR16 t_subject = reinterpret_cast<PCRE2_SPTR16>(t_chars) + p_base;
    PCRE2_SIZE t_end = PCRE2_SIZE(p_start - p_base) + p_length;
    int t_result = pcre2_match_16(p_record->pattern->code, t_subject, t_end, p_start - p_base, 0, t_data,
                                  s_match_context);
    // A pattern too deep for the compiled code's stack runs again in the interpreter, which has no such
    // bound short of the match limit.
    if (t_result == PCRE2_ERROR_JIT_STACKLIMIT)
        t_result = pcre2_match_16(p_record->pattern->code, t_subject, t_end, p_start - p_base, PCRE2_NO_JIT, t_data,
                                  s_match_context);
    bool t_matched = false;
    if (t_result >= 0)
    {
        uint32_t t_pairs = t_result == 0 ? kZVRegexCaptureSlots : uint32_t(t_result);
        PCRE2_SIZE *t_vector = pcre2_get_ovector_pointer_16(t_data);
        for (uint32_t i = 0; i < t_pairs && i < kZVRegexCaptureSlots; i++)
        {
            if (t_vector[2 * i] == PCRE2_UNSET)
                continue;
            p_record->captures[i][0] = int32_t(t_vector[2 * i] + p_base);
            p_record->captures[i][1] = int32_t(t_vector[2 * i + 1] + p_base);
        }
        t_matched = true;
    }
    else if (t_result == PCRE2_ERROR_NOMATCH)
        t_matched = false;
    else if (t_result == PCRE2_ERROR_NOMEMORY)
        SetLastError(kMessages[13]);
    else if (t_result == PCRE2_ERROR_NULL || t_result == PCRE2_ERROR_BADOPTION || t_result == PCRE2_ERROR_BADMAGIC)
        SetLastError(kMessages[15]);
    else if (t_result == PCRE2_ERROR_MATCHLIMIT || t_result == PCRE2_ERROR_DEPTHLIMIT ||
             t_result == PCRE2_ERROR_HEAPLIMIT)
    {
        // A pattern that backtracks without end is cut off rather than left to hang the engine.
        s_hit_limit = true;
        SetLastError("match limit exceeded");
    }
    else
        SetLastError(kMessages[0]);
    return t_matched;
}
} // namespace

bool ZVRegexHitMatchLimit()
{
    return s_hit_limit;
}

void ZVRegexCacheClear()
{
    for (ZVRegexPattern *&t_slot : s_slots)
    {
        ReleasePattern(t_slot);
        t_slot = nullptr;
    }
    ZVValueRelease(s_last_error);
    s_last_error = nullptr;
    if (s_match_context != nullptr)
        pcre2_match_context_free_16(s_match_context);
    s_match_context = nullptr;
    if (s_jit_stack != nullptr)
        pcre2_jit_stack_free_16(s_jit_stack);
    s_jit_stack = nullptr;
    if (s_match_data != nullptr)
        pcre2_match_data_free_16(s_match_data);
    s_match_data = nullptr;
}

ZVStringRef ZVRegexGetLastError()
{
    return s_last_error != nullptr ? s_last_error : kZVEmptyString;
}

ZVStringRef ZVRegexCacheSlotPattern(uint32_t p_slot)
{
    return p_slot < kZVRegexCacheSize && s_slots[p_slot] != nullptr ? s_slots[p_slot]->pattern : nullptr;
}

// ---- The script functions.

namespace
{

// The record for a function's pattern; null (with the error thrown) when it does not compile.
ZVRegexMatchRecord *LookupOrThrow(ZVExecContext &x_context, ZVStringRef p_pattern, uint32_t p_error)
{
    ZVRegexMatchRecord *t_record = ZVRegexCacheLookup(p_pattern, 0);
    if (t_record == nullptr)
        x_context.Throw(p_error, ZVRegexGetLastError());
    return t_record;
}

// A run cut off by the match limit is reported, so that a script never mistakes it for "no match".
bool CheckLimit(ZVExecContext &x_context, uint32_t p_error)
{
    if (!s_hit_limit)
        return true;
    x_context.Throw(p_error, ZVRegexGetLastError());
    return false;
}

// PCRE reports code units; scripts count characters (grapheme clusters), as offset() does.
// The characters that begin before the unit: for the end of a group, the position of its last character.
int32_t CharactersBefore(ZVStringRef p_text, uint32_t p_unit)
{
    ZVRange t_chars;
    if (!ZVStringUnmapGraphemeIndices(p_text, ZVRange{0, p_unit}, t_chars))
        return int32_t(p_unit);
    return int32_t(t_chars.length);
}

// The position (from 1) of the character holding the unit; a group may begin inside a character (at a
// combining mark), and then it is that character's position. At the end of the text, one past the last.
int32_t FirstCharacterAt(ZVStringRef p_text, uint32_t p_unit)
{
    if (p_unit >= ZVStringGetLength(p_text))
        return CharactersBefore(p_text, p_unit) + 1;
    return CharactersBefore(p_text, p_unit + 1);
}

} // namespace

bool ZVStringsEvalMatchText(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_pattern,
                            uint32_t p_variable_count, ZVStringRef *r_captures, bool &r_matched)
{
    ZVRegexMatchRecord *t_record = LookupOrThrow(x_context, p_pattern, kZVExecErrorRegexPattern);
    if (t_record == nullptr)
        return false;
    r_matched = ZVRegexMatch(t_record, p_text, 0, ZVStringGetLength(p_text));
    bool t_ok = CheckLimit(x_context, kZVExecErrorRegexPattern);
    for (uint32_t i = 0; t_ok && i < p_variable_count; i++)
    {
        uint32_t t_slot = (i + 1) % kZVRegexCaptureSlots;
        int32_t t_start = t_record->captures[t_slot][0];
        int32_t t_end = t_record->captures[t_slot][1];
        if (!r_matched || t_start < 0)
            r_captures[i] = ZVStringRef(ZVValueRetain(kZVEmptyString));
        else if (!ZVStringCopySubstring(p_text, ZVRangeMake(uint32_t(t_start), uint32_t(t_end - t_start)),
                                        r_captures[i]))
        {
            for (uint32_t j = 0; j < i; j++)
                ZVValueRelease(r_captures[j]);
            x_context.SetStatus(kZVExecStatusError);
            t_ok = false;
        }
    }
    ZVRegexFree(t_record);
    return t_ok;
}

bool ZVStringsEvalMatchChunk(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_pattern,
                             uint32_t p_variable_count, ZVStringRef *r_positions, bool &r_matched)
{
    ZVRegexMatchRecord *t_record = LookupOrThrow(x_context, p_pattern, kZVExecErrorRegexPattern);
    if (t_record == nullptr)
        return false;
    r_matched = ZVRegexMatch(t_record, p_text, 0, ZVStringGetLength(p_text));
    bool t_ok = CheckLimit(x_context, kZVExecErrorRegexPattern);
    for (uint32_t i = 0; t_ok && i < p_variable_count; i++)
    {
        // Two variables per group: the position of its first and of its last character.
        uint32_t t_slot = (i / 2 + 1) % kZVRegexCaptureSlots;
        int32_t t_start = t_record->captures[t_slot][0];
        int32_t t_end = t_record->captures[t_slot][1];
        bool t_pair_complete = (i | 1) < p_variable_count;
        if (!r_matched || t_start < 0 || !t_pair_complete)
        {
            r_positions[i] = ZVStringRef(ZVValueRetain(kZVEmptyString));
            continue;
        }
        int32_t t_position = (i % 2) == 0 ? FirstCharacterAt(p_text, uint32_t(t_start))
                                          : CharactersBefore(p_text, uint32_t(t_end));
        if (!x_context.FormatInteger(t_position, r_positions[i]))
        {
            for (uint32_t j = 0; j < i; j++)
                ZVValueRelease(r_positions[j]);
            x_context.SetStatus(kZVExecStatusError);
            t_ok = false;
        }
    }
    ZVRegexFree(t_record);
    return t_ok;
}

namespace
{

// The longest text a string may hold, in units.
constexpr size_t kLongestText = 0x7FFFFFFE;

// The result of a replacement built from native text: bytes copied straight from the text.
class NativeResult
{
  public:
    ~NativeResult() { ZVMemoryDeallocate(m_chars); }
    bool Append(const char_t *p_chars, size_t p_count)
    {
        if (p_count == 0)
            return true;
        if (m_length + p_count > kLongestText)
            return false;
        if (m_length + p_count > m_capacity)
        {
            size_t t_capacity = m_capacity < 64 ? 64 : m_capacity;
            while (t_capacity < m_length + p_count)
                t_capacity *= 2;
            char_t *t_chars = nullptr;
            if (!ZVMemoryReallocate(m_chars, t_capacity + 1, t_chars))
                return false;
            m_chars = t_chars;
            m_capacity = t_capacity;
        }
        std::memcpy(m_chars + m_length, p_chars, p_count);
        m_length += p_count;
        return true;
    }
    bool Finish(ZVStringRef &r_string)
    {
        if (m_length == 0)
            return ZVStringCreateWithNativeChars(nullptr, 0, r_string);
        if (!ZVStringCreateWithNativeCharsAndRelease(m_chars, uint32_t(m_length), r_string))
            return false;
        m_chars = nullptr;
        return true;
    }

  private:
    char_t *m_chars = nullptr;
    size_t m_length = 0;
    size_t m_capacity = 0;
};

// Runs the replacement over p_subject (the text in UTF-16), handing the kept stretches and the places of
// the replacement to the sink; r_end is where the last kept stretch begins. False when the sink fails.
template <typename Sink>
bool ReplaceMatches(ZVRegexMatchRecord *p_record, ZVStringRef p_subject, bool p_anchored, Sink &&x_sink,
                    uint32_t &r_end)
{
    uint32_t t_length = ZVStringGetLength(p_subject);
    uint32_t t_position = 0;
    bool t_ok = true;
    while (t_ok && t_position <= t_length)
    {
        if (!ZVRegexMatch(p_record, p_subject, t_position, t_length - t_position))
            break;
        uint32_t t_start = uint32_t(p_record->captures[0][0]);
        uint32_t t_end = uint32_t(p_record->captures[0][1]);
        // An empty match would replace forever at one place.
        if (t_end == t_start)
            break;
        t_ok = x_sink(t_position, t_start - t_position);
        t_position = t_end;
        if (p_anchored)
            break;
    }
    r_end = t_position;
    return t_ok;
}

} // namespace

bool ZVStringsEvalReplaceText(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_pattern,
                              ZVStringRef p_replacement, ZVStringRef &r_result)
{
    ZVRegexMatchRecord *t_record = LookupOrThrow(x_context, p_pattern, kZVExecErrorReplaceTextPattern);
    if (t_record == nullptr)
        return false;
    bool t_anchored = ZVStringGetLength(p_pattern) > 0 && ZVStringGetCharAtIndex(p_pattern, 0) == '^';
    uint32_t t_length = ZVStringGetLength(p_text);
    uint32_t t_end = 0;
    bool t_failed;
    ZVStringRef t_result = nullptr;
    const char_t *t_native = t_length != 0 ? ZVStringGetNativeCharPtr(p_text) : nullptr;
    uint32_t t_replacement_length = ZVStringGetLength(p_replacement);
    const char_t *t_native_replacement =
        t_replacement_length != 0 ? ZVStringGetNativeCharPtr(p_replacement) : reinterpret_cast<const char_t *>("");
    if (t_native != nullptr && t_native_replacement != nullptr)
    {
        // Native text and replacement: the matching runs over a UTF-16 copy (the caller's text keeps its
        // storage) and the result is copied from the native bytes, one unit for one byte.
        NativeResult t_native_result;
        ZVAutoRelease<ZVStringRef> t_wide;
        t_failed = !ZVStringUnicodeCopy(p_text, t_wide.Out()) ||
                   !ReplaceMatches(t_record, t_wide.Get(), t_anchored,
                                   [&](uint32_t p_start, uint32_t p_count) {
                                       return t_native_result.Append(t_native + p_start, p_count) &&
                                              t_native_result.Append(t_native_replacement, t_replacement_length);
                                   },
                                   t_end) ||
                   !CheckLimit(x_context, kZVExecErrorReplaceTextPattern) ||
                   !t_native_result.Append(t_native + t_end, t_length - t_end) ||
                   !t_native_result.Finish(t_result);
    }
    else
    {
        ZVStringRef t_mutable = nullptr;
        t_failed = !ZVStringCreateMutable(0, t_mutable) ||
                   !ReplaceMatches(t_record, p_text, t_anchored,
                                   [&](uint32_t p_start, uint32_t p_count) {
                                       return ZVStringAppendSubstring(t_mutable, p_text,
                                                                      ZVRangeMake(p_start, p_count)) &&
                                              ZVStringAppend(t_mutable, p_replacement);
                                   },
                                   t_end) ||
                   !CheckLimit(x_context, kZVExecErrorReplaceTextPattern) ||
                   !ZVStringAppendSubstring(t_mutable, p_text, ZVRangeMake(t_end, t_length - t_end)) ||
                   !ZVStringCopyAndRelease(t_mutable, t_result);
        // Still ours unless it became the result.
        if (t_failed)
            ZVValueRelease(t_mutable);
    }
    ZVRegexFree(t_record);
    if (t_failed)
    {
        ZVValueRelease(t_result);
        if (!x_context.HasError())
            x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    r_result = t_result;
    return true;
}
