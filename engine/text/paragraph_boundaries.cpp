// Word boundaries and bidi levels of a paragraph's text.

#include "engine/text/paragraph.h"

#include "engine/text/paragraph_owner.h"
#include "foundation/bidi.h"
#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/string.h"

// The boundary after (or before) an index by the word iterator of a locale; -1 when there is none.
static int32_t s_word_boundary(ZVStringRef p_text, int32_t p_index, bool p_forward)
{
    // The iterator works on a UTF-16 copy of the text, made for this one query. Both are given
    // back on the single way out below, whether or not the lookup worked.
    uint32_t t_length = ZVStringGetLength(p_text);
    ZVBreakIteratorRef t_iterator = nullptr;
    if (kZVDefaultLocale == nullptr || !ZVLocaleGetBreakIterator(kZVDefaultLocale, kZVBreakIteratorWord, t_iterator))
        return -1;
    unichar_t *t_chars = nullptr;
    uint32_t t_count = 0;
    int32_t t_boundary = -1;
    if (ZVStringConvertToUnicode(p_text, t_chars, t_count) && ZVBreakIteratorSetText(t_iterator, t_chars, t_length))
        t_boundary = p_forward ? ZVBreakIteratorFollowing(t_iterator, p_index) : ZVBreakIteratorPreceding(t_iterator, p_index);
    ZVMemoryDeallocate(t_chars);
    ZVBreakIteratorDestroy(t_iterator);
    return t_boundary;
}

// An index at or past the end answers the length without a lookup, and a negative one is looked up
// as 0. When no boundary is found the answer is the end of the text, so callers get a usable
// index.
int32_t ZVParagraph::NextWordBoundary(int32_t p_index) const
{
    int32_t t_length = int32_t(GetLength());
    if (p_index >= t_length)
        return t_length;
    int32_t t_next = s_word_boundary(m_text, p_index < 0 ? 0 : p_index, true);
    return t_next < 0 ? t_length : t_next;
}

// The mirror of NextWordBoundary: it falls back to 0, and an index past the end is first pulled
// back to it. With 10 characters, index 12 asks for the boundary before 10.
int32_t ZVParagraph::PreviousWordBoundary(int32_t p_index) const
{
    if (p_index <= 0)
        return 0;
    int32_t t_length = int32_t(GetLength());
    int32_t t_previous = s_word_boundary(m_text, p_index > t_length ? t_length : p_index, false);
    return t_previous < 0 ? 0 : t_previous;
}

// Double-click words use the same locale as keyboard moves: the engine has one.
int32_t ZVParagraph::WordEnd(int32_t p_index) const
{
    return NextWordBoundary(p_index);
}

int32_t ZVParagraph::WordStart(int32_t p_index) const
{
    return PreviousWordBoundary(p_index);
}

void ZVParagraph::ComputeBidiLevels()
{
    // A negative m_direction means that the paragraph has no direction of its own and takes the
    // field's. A value other than 0 or 1 lets the first strong character of the text decide.
    int32_t t_direction = m_direction >= 0 ? m_direction : ZVFieldGetTextDirectionValue(m_owner);
    int32_t t_base;
    if (t_direction == 0)
        t_base = kZVBidiDirectionLeftToRight;
    else if (t_direction == 1)
        t_base = kZVBidiDirectionRightToLeft;
    else
        t_base = ZVBidiIsFirstStrongRightToLeft(m_text, 0) ? kZVBidiDirectionRightToLeft : kZVBidiDirectionLeftToRight;
    uint8_t *t_levels = nullptr;
    uint32_t t_count = 0;
    if (!ZVBidiResolveLevels(m_text, t_base, t_levels, t_count))
        return;
    // An empty paragraph has no levels to spread, yet its head run still needs the base direction.
    if (t_count == 0)
    {
        ZVBlock *t_head = GetRuns();
        if (t_head != nullptr)
            t_head->SetLevel(uint8_t(t_base));
    }
    // Neighbours with equal levels go out as one range. Levels 0 0 1 1 1 0 make three calls: [0,
    // 2), [2, 5) and [5, 6).
    for (uint32_t t_start = 0; t_start < t_count;)
    {
        uint32_t t_end = t_start + 1;
        while (t_end < t_count && t_levels[t_end] == t_levels[t_start])
            t_end++;
        SetLevelForRange(int32_t(t_start), int32_t(t_end), t_levels[t_start]);
        t_start = t_end;
    }
    ZVMemoryDelete(t_levels);
}
