// The parse and execution error lists.
#include "engine/script/error_list.h"

#include "engine/objects/legacy_helpers.h"
#include "engine/script/script_point.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

ZVErrorList g_parse_errors;
// Besides the numbered lines, this list can hold the whole text of a script's own throw, see
// ZVExecContext::UserThrow.
ZVErrorList g_exec_errors;
// A counter and not a flag, so nested suppressions work: adds resume when the outermost one has
// ended.
int32_t g_error_suppression = 0;

// Two independent reasons: the global counter silences both lists, while m_frozen protects the
// text that SetMessage put into this one.
bool ZVErrorList::Suppressed() const
{
    return g_error_suppression > 0 || m_frozen;
}

bool ZVErrorList::IsEmpty() const
{
    return m_text == nullptr || ZVStringIsEmpty(m_text);
}

// Callers test Suppressed first; this method does not. The hint is borrowed, may be null, and is
// released by the caller.
void ZVErrorList::Append(uint16_t p_error, uint32_t p_line, uint32_t p_column, ZVStringRef p_hint)
{
    // The first position is kept even past the cap, so that a report still points at the first error.
    if (p_line != 0 && m_first_line == 0)
    {
        m_first_line = p_line;
        m_first_column = p_column;
    }
    // Dropping lines at the cap keeps a runaway trace bounded and the 16-bit count far from
    // overflowing.
    if (m_count >= kMaxLines)
        return;
    if (m_text == nullptr && !ZVStringCreateMutable(0, m_text))
        return;

    // Every error is exactly one line: the hint stops before its first line feed.
    ZVRange t_hint = ZVRangeMake(0, 0);
    if (p_hint != nullptr)
    {
        uint32_t t_length = ZVStringGetLength(p_hint);
        uint32_t t_break;
        if (ZVStringFirstIndexOfChar(p_hint, '\n', 0, kZVStringOptionExact, t_break))
            t_length = t_break;
        t_hint = ZVRangeMake(0, t_length);
    }

    // The separator and the line go in together or not at all, so a failed add leaves no stray line feed.
    ZVStringRef t_line;
    bool t_ok = t_hint.length == 0
                    ? ZVStringFormat(t_line, "%d,%d,%d", int(p_error), int(p_line), int(p_column))
                    : ZVStringFormat(t_line, "%d,%d,%d,%*@", int(p_error), int(p_line), int(p_column), &t_hint,
                                     p_hint);
    if (!t_ok)
        return;
    if (ZVStringIsEmpty(m_text) || ZVStringAppendChar(m_text, '\n'))
    {
        // If the text was "148,3,8", the line feed makes the length 8. When the append then fails,
        // the character at index 7 is removed and the old text is back. With length 0 no line feed
        // was added.
        uint32_t t_before = ZVStringGetLength(m_text);
        if (ZVStringAppend(m_text, t_line))
            m_count++;
        else if (t_before != 0)
            ZVStringRemove(m_text, ZVRangeMake(t_before - 1, 1));
    }
    ZVValueRelease(t_line);
}

void ZVErrorList::AddAtPoint(uint16_t p_error, ZVScriptPoint &p_point)
{
    // Tested before the hint is built, so a tentative parse that fails often creates no strings
    // for errors nobody will read.
    if (Suppressed())
        return;
    ZVStringRef t_hint = nullptr;
    if (p_point.GetTokenLength() != 0)
        ZVStringCreateWithChars(p_point.GetTokenText(), p_point.GetTokenLength(), t_hint);
    Append(p_error, p_point.GetLine(), p_point.GetTokenColumn(), t_hint);
    ZVValueRelease(t_hint);
}

void ZVErrorList::Add(uint16_t p_error, uint32_t p_line, uint32_t p_column)
{
    if (Suppressed())
        return;
    Append(p_error, p_line, p_column, nullptr);
}

void ZVErrorList::AddWithCString(uint16_t p_error, uint32_t p_line, uint32_t p_column, const char *p_hint)
{
    if (Suppressed())
        return;
    ZVStringRef t_hint = nullptr;
    if (p_hint != nullptr && *p_hint != 0)
        ZVStringCreateWithCString(p_hint, t_hint);
    Append(p_error, p_line, p_column, t_hint);
    ZVValueRelease(t_hint);
}

// The number is formatted as unsigned decimal and becomes an ordinary text hint, so it ends up as
// the fourth field of the line.
void ZVErrorList::AddWithNumber(uint16_t p_error, uint32_t p_line, uint32_t p_column, uint32_t p_hint)
{
    if (Suppressed())
        return;
    ZVStringRef t_hint = nullptr;
    ZVStringFormat(t_hint, "%u", p_hint);
    Append(p_error, p_line, p_column, t_hint);
    ZVValueRelease(t_hint);
}

void ZVErrorList::AddWithValue(uint16_t p_error, uint32_t p_line, uint32_t p_column, ZVValueRef p_hint)
{
    if (Suppressed())
        return;
    ZVStringRef t_hint = nullptr;
    if (p_hint != nullptr)
    {
        switch (ZVValueGetTypeCode(p_hint))
        {
        case kZVValueTypeCodeBoolean:
        case kZVValueTypeCodeNumber:
        case kZVValueTypeCodeName:
        case kZVValueTypeCodeString:
        case kZVValueTypeCodeData:
            // The value stays the caller's: the hint is a separate string, released below. A
            // failed conversion only costs the hint, the error itself is still added.
            if (!ZVValueCopyAsLegacyString(p_hint, t_hint))
                t_hint = nullptr;
            break;
        default:
            // Nothing, arrays and every other kind of value carry no hint.
            break;
        }
    }
    Append(p_error, p_line, p_column, t_hint);
    ZVValueRelease(t_hint);
}

bool ZVErrorList::CopyAsString(ZVStringRef &r_string) const
{
    if (m_text == nullptr)
        return ZVStringCopy(kZVEmptyString, r_string);
    return ZVStringCopy(m_text, r_string);
}

// Both are 0 when no error with a line number has been added since the last Clear.
void ZVErrorList::GetFirstPosition(uint32_t &r_line, uint32_t &r_column) const
{
    r_line = m_first_line;
    r_column = m_first_column;
}

void ZVErrorList::Clear()
{
    // The text is released rather than emptied in place: a copy handed out may still share its contents.
    ZVValueRelease(m_text);
    m_text = nullptr;
    m_first_line = 0;
    m_first_column = 0;
    m_count = 0;
    m_frozen = false;
    m_error_object.Release();
}

// The copy is made before the old text is released, so a failure changes nothing. The suppression
// counter is not asked, and the count and first position stay as they were.
bool ZVErrorList::SetMessage(ZVStringRef p_text, bool p_freeze)
{
    ZVStringRef t_copy;
    if (!ZVStringMutableCopy(p_text, t_copy))
        return false;
    ZVValueRelease(m_text);
    m_text = t_copy;
    m_frozen = p_freeze;
    return true;
}

void ZVErrorList::Finalize()
{
    Clear();
}
