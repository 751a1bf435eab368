// How the rest of the engine reads and replaces a field's text: whole texts, ranges of the index space,
// paragraph rings, and the hilited lines of list fields.
#include <new>

#include "engine/stacks/field_roles.h"
#include "engine/text/field.h"
#include "engine/text/field_selection.h"
#include "engine/text/field_export.h"
#include "engine/text/field_paragraph_edit.h"
#include "engine/text/field_undo.h"
#include "engine/text/paragraph.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_units.h"

namespace
{
// Both bits together mark a hilited line. IsHilited asks for the pair, so a paragraph with only
// one of them set does not count, and SetHilited switches both at once while keeping the other
// state bits.
constexpr uint8_t kHilited = kZVParagraphStateSelectedFromStart | kZVParagraphStateSelectedToEnd;

bool IsHilited(const ZVParagraph *p_paragraph)
{
    return (p_paragraph->GetState() & kHilited) == kHilited;
}

void SetHilited(ZVParagraph *p_paragraph, bool p_on)
{
    uint8_t t_state = p_paragraph->GetState();
    p_paragraph->SetState(uint8_t(p_on ? (t_state | kHilited) : (t_state & ~kHilited)));
}

// A ring of paragraphs owned by the field, one per piece of the text.
bool RingOfPieces(ZVField *p_field, ZVStringRef p_text, bool p_formatted, ZVParagraph *&r_ring)
{
    r_ring = nullptr;
    uint32_t t_length = ZVStringGetLength(p_text);
    uint32_t t_start = 0;
    for (;;)
    {
        // The stretch from t_start to t_end is still to be copied. In a formatted text the piece
        // may already hold earlier stretches, each followed by the space that replaced its line
        // feed; the last stretch is added after the scan.
        uint32_t t_end = t_start;
        ZVAutoRelease<ZVStringRef> t_piece;
        if (!ZVStringCreateMutable(0, t_piece.Out()))
            break;
        bool t_more = false;
        uint32_t t_next = t_length;
        while (t_end < t_length)
        {
            unichar_t t_char = ZVStringGetCharAtIndex(p_text, t_end);
            if (t_char == '\n')
            {
                // In unformatted text a line feed ends the paragraph at once. "a\n" makes two
                // paragraphs, "a" and an empty one, because the outer loop runs once more with
                // t_start equal to the length.
                if (!p_formatted)
                {
                    t_more = true;
                    t_next = t_end + 1;
                    break;
                }
                // Two line feeds in a row end a formatted paragraph. A third one belongs to the
                // next paragraph, where it turns into a space: "a\n\n\nb" gives "a" and " b".
                if (t_end + 1 < t_length && ZVStringGetCharAtIndex(p_text, t_end + 1) == '\n')
                {
                    t_more = true;
                    t_next = t_end + 2;
                    break;
                }
                // A single line feed inside a formatted paragraph is a space.
                if (!ZVStringAppendSubstring(t_piece.Get(), p_text, ZVRangeMake(t_start, t_end - t_start)) ||
                    !ZVStringAppendChar(t_piece.Get(), ' '))
                {
                    ZVParagraphListDelete(r_ring);
                    return false;
                }
                t_start = t_end + 1;
            }
            t_end++;
            if (t_end > kZVFieldMaxParagraphEnd)
                break;
        }
        if (!ZVStringAppendSubstring(t_piece.Get(), p_text, ZVRangeMake(t_start, t_end - t_start)))
        {
            ZVParagraphListDelete(r_ring);
            return false;
        }
        ZVParagraph *t_paragraph = new (std::nothrow) ZVParagraph();
        if (t_paragraph == nullptr || !t_paragraph->SetText(t_piece.Get()))
        {
            delete t_paragraph;
            ZVParagraphListDelete(r_ring);
            return false;
        }
        t_paragraph->SetOwner(p_field);
        t_paragraph->AppendTo(r_ring);
        if (!t_more)
            return true;
        t_start = t_next;
        // A formatted text ending in a paragraph break makes no empty last paragraph.
        if (p_formatted && t_start >= t_length)
            return true;
    }
    // Reached only when the piece string cannot be created. As on the other failure paths, the
    // paragraphs built so far are deleted before false is returned.
    ZVParagraphListDelete(r_ring);
    return false;
}

void OpenRing(ZVParagraph *p_ring, ZVFont *p_font)
{
    if (p_ring == nullptr)
        return;
    ZVParagraph *t_paragraph = p_ring;
    // A ring has no null end, so the walk stops on meeting its head again. Testing after the step
    // lets a ring of one paragraph be visited once.
    do
    {
        t_paragraph->Open(p_font);
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != p_ring);
}
} // namespace

// ---- Index services.

ZVParagraph *ZVField::ParagraphAtIndex(ZVParagraph *p_first, int32_t &x_start, int32_t &x_end, uint32_t *r_number)
{
    // A paragraph takes its length plus one index, the extra one for its separator. With "abc" and
    // "de", index 3 is the end of the first paragraph, while index 4 becomes index 0 of the
    // second, numbered 2.
    ZVParagraph *t_paragraph = p_first;
    uint32_t t_number = 1;
    for (;;)
    {
        int32_t t_length = int32_t(t_paragraph->GetLength());
        if (x_start <= t_length)
            break;
        // A start past the last paragraph is pulled back to that paragraph's end, and the range
        // becomes empty there.
        if (t_paragraph->NextParagraph() == p_first)
        {
            x_start = t_length;
            x_end = t_length;
            break;
        }
        x_start -= t_length + 1;
        // INT32_MAX as the end means "to the end of the text" and must stay as it is while the
        // walk goes on. Another end becomes relative to the paragraph found, and may still exceed
        // its length when the range runs on into later ones.
        if (x_end != INT32_MAX)
            x_end -= t_length + 1;
        t_paragraph = t_paragraph->NextParagraph();
        t_number++;
    }
    if (r_number != nullptr)
        *r_number = t_number;
    return t_paragraph;
}

// The last paragraph's separator is counted too: "abc" and "de" make 4 + 3 = 7, so the last valid
// index is one less, 6. No paragraphs count as 1, the same as one empty paragraph.
int32_t ZVField::GetTextLength(ZVParagraph *p_first)
{
    if (p_first == nullptr)
        return 1;
    // Summed in 64 bits so that a huge text cannot overflow on the way; the result is capped at
    // INT32_MAX.
    int64_t t_total = 0;
    ZVParagraph *t_paragraph = p_first;
    do
    {
        t_total += int64_t(t_paragraph->GetLength()) + 1;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != p_first);
    return t_total > INT32_MAX ? INT32_MAX : int32_t(t_total);
}

int32_t ZVField::CountChars(uint32_t p_card_id, int32_t p_from, int32_t p_to)
{
    int32_t t_start = p_from, t_end = p_to;
    UnitRangeToCharRange(p_card_id, t_start, t_end);
    return t_end - t_start;
}

// Both conversions walk the paragraphs: separators count one unit and one character. With p_to_chars the
// range is given in code units and answered in characters, else the other way round.
static void s_convert_range(ZVParagraph *p_first, bool p_to_chars, int32_t &x_start, int32_t &x_end)
{
    if (p_first == nullptr)
        return;
    // Where the paragraph starts in the range's measure and in the answer's.
    int32_t t_from = 0, t_to = 0;
    // The given range is kept apart because x_start may already hold its answer while later
    // paragraphs are still compared with the old values.
    int32_t t_start = x_start, t_end = x_end;
    bool t_start_done = false, t_end_done = false;
    ZVParagraph *t_paragraph = p_first;
    do
    {
        int32_t t_from_length = int32_t(t_paragraph->GetLength(!p_to_chars));
        ZVStringRef t_text = t_paragraph->GetText();
        // Converts an index by measuring the text before it inside the paragraph: the mapped
        // length of that prefix, added to t_to, is the answer. An index at or before the
        // paragraph's start gives the start itself, and if the mapping fails the offset is taken
        // one for one.
        auto t_map = [&](int32_t p_index, int32_t &r_out) {
            int32_t t_inside = p_index - t_from;
            ZVRange t_range;
            ZVRange t_prefix = ZVRangeMake(0, uint32_t(t_inside > 0 ? t_inside : 0));
            if (t_inside <= 0)
                r_out = t_to;
            else if (p_to_chars ? ZVStringUnmapIndices(t_text, kZVStringUnitCharacter, t_prefix, t_range)
                                : ZVStringMapIndices(t_text, kZVStringUnitCharacter, t_prefix, t_range))
                r_out = t_to + int32_t(t_range.length);
            else
                r_out = t_to + t_inside;
        };
        // An index equal to the paragraph's length still belongs to it, as in ParagraphAtIndex.
        // Start and end are settled separately, since they may fall in different paragraphs.
        if (!t_start_done && t_start <= t_from + t_from_length)
        {
            t_map(t_start, x_start);
            t_start_done = true;
        }
        if (!t_end_done && t_end <= t_from + t_from_length)
        {
            t_map(t_end, x_end);
            t_end_done = true;
        }
        if (t_start_done && t_end_done)
            return;
        // Both positions move past the paragraph and its separator, each in its own measure. A
        // paragraph of 4 units and 3 characters moves t_from to 5 and t_to to 4 when units are
        // converted to characters.
        t_from += t_from_length + 1;
        t_to += int32_t(t_paragraph->GetLength(p_to_chars)) + 1;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != p_first);
    // Past the end: the rest counts one for one.
    if (!t_start_done)
        x_start = t_to - 1 + (t_start - (t_from - 1));
    // After a full walk, t_from - 1 and t_to - 1 are the end of the text in the two measures. For
    // a single paragraph of 4 units and 3 characters, unit index 6 becomes 3 + (6 - 4) = 5.
    if (!t_end_done)
        x_end = t_to - 1 + (t_end - (t_from - 1));
}

void ZVField::UnitRangeToCharRange(uint32_t p_card_id, int32_t &x_start, int32_t &x_end)
{
    s_convert_range(GetParagraphs(p_card_id), true, x_start, x_end);
}

void ZVField::CharRangeToUnitRange(uint32_t p_card_id, int32_t &x_start, int32_t &x_end)
{
    s_convert_range(GetParagraphs(p_card_id), false, x_start, x_end);
}

// ---- Whole texts.

ZVParagraph *ZVField::ImportText(ZVStringRef p_text)
{
    // The ring starts with one empty paragraph, so a null or empty text still gives a field
    // something to show.
    ZVParagraph *t_ring = new (std::nothrow) ZVParagraph();
    if (t_ring == nullptr)
        return nullptr;
    t_ring->SetOwner(this);
    uint32_t t_length = p_text != nullptr ? ZVStringGetLength(p_text) : 0;
    uint32_t t_start = 0;
    ZVParagraph *t_last = t_ring;
    // The loop runs one step past the last character, so that the piece after the last line feed
    // is handled like the others. A text ending in a line feed therefore ends in an empty
    // paragraph.
    for (uint32_t i = 0; i <= t_length; i++)
    {
        if (i < t_length && ZVStringGetCharAtIndex(p_text, i) != '\n')
            continue;
        if (i > t_start)
        {
            ZVAutoRelease<ZVStringRef> t_piece;
            if (!ZVStringCopySubstring(p_text, ZVRangeMake(t_start, i - t_start), t_piece.Out()))
                break;
            t_last->AppendRun(t_piece.Get());
        }
        t_last->MergeRuns();
        if (i == t_length)
            break;
        ZVParagraph *t_next = new (std::nothrow) ZVParagraph();
        if (t_next == nullptr)
            break;
        t_next->SetOwner(this);
        t_next->AppendTo(t_ring);
        t_last = t_next;
        t_start = i + 1;
    }
    return t_ring;
}

bool ZVField::SetText(uint32_t p_card_id, ZVStringRef p_text)
{
    // The flag must cover both the building of the ring and its setting. There is no return in
    // between, so it is cleared on failure as well.
    m_importing = true;
    ZVParagraph *t_ring = ImportText(p_text);
    bool t_ok = t_ring != nullptr && SetParagraphs(t_ring, p_card_id, true);
    m_importing = false;
    return t_ok;
}

bool ZVField::SetPlainText(uint32_t p_card_id, ZVStringRef p_text, bool p_formatted)
{
    SetState(kZVFieldStateTextChanged, false);
    if (IsOpen())
    {
        ClearFound();
        StoreCurrentParagraphs();
        Unselect(false, true);
    }
    // The new ring is complete before the old text is touched; if it cannot be built, the stored
    // paragraphs stay in place.
    ZVParagraph *t_ring = nullptr;
    if (!RingOfPieces(this, p_text != nullptr ? p_text : kZVEmptyString, p_formatted, t_ring))
        return false;
    // The call takes over the ring, also when it fails for want of a card record, so it is not
    // deleted here. The whole-text value at both ends selects the branch that swaps rings instead
    // of editing a range.
    bool t_ok = SetParagraphsOfRange(t_ring, p_card_id, kZVFieldWholeText, kZVFieldWholeText, false);
    SignalPropertyChanged(572);
    return t_ok;
}

bool ZVField::SetParagraphsOfRange(ZVParagraph *p_ring, uint32_t p_card_id, int32_t p_start, int32_t p_end,
                                   bool p_keep_attributes)
{
    if (p_ring == nullptr)
        return false;
    // New text leaves the field's undo step pointing at other text. (While a step is being undone the
    // list holds it aside, so the undo's own replacement keeps it.)
    ZVFieldForgetUndo(this);
    uint32_t t_id = ResolveCardId(p_card_id);
    ZVCardContent *t_record = FindCardContent(t_id, true);
    if (t_record == nullptr)
    {
        ZVParagraphListDelete(p_ring);
        return false;
    }
    // Only the record on show has paragraphs that are open and pointed to by the field. Another
    // card's text is changed without closing, opening or drawing anything.
    bool t_shown = IsOpen() && t_record == m_contents;
    if (t_shown)
    {
        StoreCurrentParagraphs();
        ZVParagraph *t_current = m_paragraphs;
        if (t_current != nullptr)
        {
            ZVParagraph *t_paragraph = t_current;
            do
            {
                t_paragraph->Close();
                t_paragraph = t_paragraph->NextParagraph();
            } while (t_paragraph != t_current);
        }
        // These pointers lead into the old ring, which may be deleted below, so they are cleared
        // first. The first is set again from the record once the new text is in place.
        m_paragraphs = nullptr;
        m_top_paragraph = nullptr;
        m_focus_paragraph = nullptr;
    }
    ZVParagraphListSetOwner(p_ring, this);
    bool t_ok = true;
    if (p_start == kZVFieldWholeText && p_end == kZVFieldWholeText)
    {
        ZVParagraph *t_old = t_record->TakeParagraphs();
        // Importers that keep attributes carry those of the old first paragraph over to the new one.
        if (p_keep_attributes && t_old != nullptr && t_old->HasAttributes() && !p_ring->HasAttributes())
            p_ring->CopyAttributesFrom(t_old);
        // The old ring can go only now, after its first paragraph has had the chance to pass on
        // its attributes.
        ZVParagraphListDelete(t_old);
        t_record->SetParagraphs(p_ring);
    }
    else
    {
        ZVParagraph *t_first = t_record->GetParagraphs(this);
        if (t_first == nullptr)
        {
            ZVParagraphListDelete(p_ring);
            return false;
        }
        t_record->SetParagraphs(t_first);
        // The range goes first; then the ring is linked in at its start, and its ends are joined to the
        // text before and after.
        bool t_was_open = IsOpen();
        // The open count is held at zero during the inner replacement and restored right after it.
        // Nothing may return in between, or the field would keep a count of zero.
        uint32_t t_opens = m_open_count;
        m_open_count = 0;
        ReplaceTextOfRange(t_id, p_start, p_end, kZVEmptyString, true, 1);
        m_open_count = t_opens;
        (void)t_was_open;
        t_first = t_record->GetParagraphs(this);
        int32_t t_start = p_start, t_end = p_start;
        ZVParagraph *t_at = ParagraphAtIndex(t_first, t_start, t_end, nullptr);
        // With "abcd" split at 2, t_at keeps "ab" and the tail is "cd". A ring of "X" and "Y" then
        // ends up as "abX" and "Ycd"; a ring of "X" alone gives "abXcd".
        ZVParagraph *t_tail = field_edit::SplitAt(t_at, t_start);
        // Read before the ring is linked in: afterwards the paragraph before p_ring is t_at, and
        // the ring's own last one could no longer be found this way.
        ZVParagraph *t_ring_last = p_ring->PrevParagraph();
        t_at->InsertAfter(p_ring);
        // The first ring paragraph is joined into t_at, so an empty t_at takes over its attributes
        // beforehand; otherwise the joined text would keep those of the empty paragraph.
        if (!p_keep_attributes && t_at->GetLength() == 0)
            t_at->CopyAttributesFrom(p_ring);
        // A join that would be too long leaves the paragraphs apart, their text whole, and fails the set.
        bool t_joined = field_edit::JoinNext(t_at, true);
        if (t_tail != nullptr)
        {
            // A ring of one paragraph is part of t_at once joined.
            ZVParagraph *t_before_tail = t_joined && t_ring_last == p_ring ? t_at : t_ring_last;
            // JoinNext stands first in the expression so that the tail is joined even when the
            // first join failed. One failure is enough to make the result false.
            t_joined = field_edit::JoinNext(t_before_tail, true) && t_joined;
        }
        t_ok = t_joined;
    }
    if (t_shown)
    {
        m_paragraphs = t_record->GetParagraphs(this);
        OpenRing(m_paragraphs, GetFont());
        AdoptParagraphs();
        Recompute();
        Redraw();
    }
    return t_ok;
}

bool ZVField::ReplaceTextOfRange(uint32_t p_card_id, int32_t p_start, int32_t p_end, ZVStringRef p_text,
                                 bool p_keep_undo, uint32_t p_delete_mode)
{
    (void)p_delete_mode;
    SetState(kZVFieldStateTextChanged, false);
    if (!p_keep_undo)
        ZVFieldForgetUndo(this);
    uint32_t t_id = ResolveCardId(p_card_id);
    ZVCardContent *t_record = FindCardContent(t_id, true);
    if (t_record == nullptr)
        return false;
    bool t_shown = IsOpen() && t_record == m_contents && m_paragraphs != nullptr;
    if (t_shown)
    {
        ClearFound();
        Unselect(false, true);
        StoreCurrentParagraphs();
    }
    ZVParagraph *t_first = t_record->GetParagraphs(this);
    if (t_first == nullptr)
        return false;
    // The final separator cannot be replaced, so the highest index is the end of the last
    // paragraph: 6 for "abc" and "de".
    int32_t t_last_index = GetTextLength(t_first) - 1;
    // This special value must be tested before the limits below, which would treat it as an
    // ordinary index.
    if (p_start == kZVFieldEndOfText)
        p_start = t_last_index;
    if (p_start < 0)
        p_start = 0;
    if (p_start > t_last_index)
        p_start = t_last_index;
    if (p_end > t_last_index)
        p_end = t_last_index;
    // A range that ends before it starts becomes empty, which makes the call a plain insertion at
    // the start.
    if (p_end < p_start)
        p_end = p_start;

    int32_t t_start = p_start, t_end = p_end;
    ZVParagraph *t_paragraph = ParagraphAtIndex(t_first, t_start, t_end, nullptr);
    if (t_start < t_end)
    {
        int32_t t_length = int32_t(t_paragraph->GetLength());
        if (!field_edit::DeleteRange(t_paragraph, t_start, t_end < t_length ? t_end : t_length))
            return false;
        // The range reaches past this paragraph's separator. For "abc", "de", "fgh" and the range
        // 1 to 8, the first paragraph is cut to "a" and 4 indices remain; "de" uses 3 and is
        // deleted; the last one takes "f" away, and the join leaves "agh".
        if (t_end > t_length)
        {
            // What is left of the range after this paragraph's separator.
            int32_t t_rest = t_end - t_length - 1;
            // Either pointer may lead to a paragraph deleted below. The loop stops before it comes
            // round to the first paragraph, so that one is a valid target.
            m_top_paragraph = t_first;
            m_focus_paragraph = t_first;
            while (t_paragraph->NextParagraph() != t_first)
            {
                ZVParagraph *t_next = t_paragraph->NextParagraph();
                int32_t t_next_length = int32_t(t_next->GetLength());
                // A paragraph is deleted whole only if its separator is in the range too. If just
                // its text is, the paragraph stays for the join that follows.
                if (t_rest < t_next_length + 1)
                    break;
                t_rest -= t_next_length + 1;
                // The loop reads NextParagraph afresh each time and so relies on the destructor
                // taking the paragraph out of the ring.
                delete t_next;
            }
            if (t_paragraph->NextParagraph() != t_first)
            {
                // Too long a join keeps the two paragraphs apart and fails the replacement.
                if (!field_edit::DeleteRange(t_paragraph->NextParagraph(), 0, t_rest) ||
                    !field_edit::JoinNext(t_paragraph, true))
                    return false;
            }
        }
    }
    // The text goes in at the start; each line feed starts a new paragraph.
    ZVStringRef t_text = p_text != nullptr ? p_text : kZVEmptyString;
    uint32_t t_length = ZVStringGetLength(t_text);
    uint32_t t_piece_start = 0;
    int32_t t_at = t_start;
    // Inserting "x\ny" into "ab" at 1 first makes "axb", then splits at 2 into "ax" and "b", and
    // puts "y" at 0 of the second: "ax" and "yb". The last step, at i equal to the length, inserts
    // the final piece without a split.
    for (uint32_t i = 0; i <= t_length; i++)
    {
        if (i < t_length && ZVStringGetCharAtIndex(t_text, i) != '\n')
            continue;
        ZVAutoRelease<ZVStringRef> t_piece;
        if (!ZVStringCopySubstring(t_text, ZVRangeMake(t_piece_start, i - t_piece_start), t_piece.Out()) ||
            !field_edit::InsertPlain(t_paragraph, t_at, t_piece.Get()))
            return false;
        t_at += int32_t(i - t_piece_start);
        if (i == t_length)
            break;
        ZVParagraph *t_next = field_edit::SplitAt(t_paragraph, t_at);
        if (t_next == nullptr)
            return false;
        t_paragraph = t_next;
        t_at = 0;
        t_piece_start = i + 1;
    }
    t_paragraph->SetCaret(t_at);
    if (t_shown)
    {
        m_paragraphs = t_record->GetParagraphs(this);
        m_focus_paragraph = t_paragraph;
        if (m_top_paragraph == nullptr)
            m_top_paragraph = m_paragraphs;
        Recompute();
        Redraw();
        // A field with the focus keeps a caret, after the new text.
        if (GetState(kZVObjectStateKeyFocused))
        {
            // Works with the text-wide p_start, not the paragraph's t_start. Adding the text's
            // length is enough, because a line feed and the separator it became both take one
            // index.
            int32_t t_caret = p_start + int32_t(t_length);
            ZVFieldSetSelection(this, t_caret, t_caret);
        }
    }
    SignalPropertyChanged(572);
    return true;
}

// ---- List fields and selection.

bool ZVField::GetHilitedLines(uint32_t &r_count, int32_t *&r_lines)
{
    return GetHilitedLines(0, r_count, r_lines);
}

bool ZVField::GetHilitedLines(uint32_t p_card_id, uint32_t &r_count, int32_t *&r_lines)
{
    r_count = 0;
    r_lines = nullptr;
    // Another card's lines are in that card's text, not in the shown paragraphs.
    ZVParagraph *t_first = p_card_id == 0 && m_paragraphs != nullptr ? m_paragraphs : GetParagraphs(p_card_id);
    if (t_first == nullptr)
        return true;
    // The first pass counts so that the array can be made in one piece; the second fills it. With
    // nothing hilited the result is true, a count of 0 and a null array. An array returned is the
    // caller's to free.
    uint32_t t_count = 0;
    ZVParagraph *t_paragraph = t_first;
    do
    {
        t_count += IsHilited(t_paragraph) ? 1 : 0;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_first);
    if (t_count == 0)
        return true;
    if (!ZVMemoryNewArray(t_count, r_lines))
        return false;
    // Lines are numbered from 1 in ring order, so the array is ascending; GetFirstHilitedLine
    // depends on that when it takes the first entry.
    int32_t t_number = 1;
    t_paragraph = t_first;
    do
    {
        if (IsHilited(t_paragraph))
            r_lines[r_count++] = t_number;
        t_number++;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_first);
    return true;
}

void ZVField::SetHilitedLines(const int32_t *p_lines, uint32_t p_count)
{
    SetHilitedLines(0, p_lines, p_count);
}

void ZVField::SetHilitedLines(uint32_t p_card_id, const int32_t *p_lines, uint32_t p_count)
{
    // A closed field, or the field of a card not shown, keeps the hilites in that card's text, where
    // reading them finds them and opening shows them.
    ZVParagraph *t_first = p_card_id == 0 && IsOpen() && m_paragraphs != nullptr ? m_paragraphs
                                                                                  : GetParagraphs(p_card_id);
    // The focus paragraph may move only within the shown ring. For another card's text only the
    // hilites change.
    bool t_open = IsOpen() && m_paragraphs != nullptr && t_first == m_paragraphs;
    if (t_first == nullptr)
        return;
    int32_t t_number = 1;
    bool t_focus_set = false;
    ZVParagraph *t_paragraph = t_first;
    do
    {
        // Every paragraph is set or cleared, so the list replaces the old hilites: a count of 0
        // clears them all, and a number beyond the last line has no effect.
        bool t_on = false;
        for (uint32_t i = 0; i < p_count && !t_on; i++)
            t_on = p_lines[i] == t_number;
        SetHilited(t_paragraph, t_on);
        if (t_open && t_on && p_count != 0 && p_lines[0] == t_number && !t_focus_set)
        {
            m_focus_paragraph = t_paragraph;
            t_focus_set = true;
        }
        t_number++;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_first);
}

// Lines count from 1, so 0 is free to mean that none is hilited or that they could not be read.
uint32_t ZVField::GetFirstHilitedLine()
{
    uint32_t t_count = 0;
    int32_t *t_lines = nullptr;
    if (!GetHilitedLines(t_count, t_lines))
        return 0;
    uint32_t t_first = t_count != 0 ? uint32_t(t_lines[0]) : 0;
    ZVMemoryDeleteArray(t_lines);
    return t_first;
}

bool ZVField::CopySelectedText(ZVStringRef &r_text)
{
    r_text = nullptr;
    if (IsListField())
    {
        ZVParagraph *t_first = m_paragraphs != nullptr ? m_paragraphs : GetParagraphs(0);
        ZVAutoRelease<ZVStringRef> t_text;
        if (!ZVStringCreateMutable(0, t_text.Out()))
            return false;
        // A flag rather than the length of the text decides on the line feed, because the first
        // hilited line may be empty: an empty line and "a" give "\na".
        bool t_any = false;
        if (t_first != nullptr)
        {
            ZVParagraph *t_paragraph = t_first;
            do
            {
                if (IsHilited(t_paragraph))
                {
                    if ((t_any && !ZVStringAppendChar(t_text.Get(), '\n')) ||
                        !ZVStringAppend(t_text.Get(), t_paragraph->GetText()))
                        return false;
                    t_any = true;
                }
                t_paragraph = t_paragraph->NextParagraph();
            } while (t_paragraph != t_first);
        }
        return ZVStringCopy(t_text.Get(), r_text);
    }
    int32_t t_start = 0, t_end = 0;
    // A closed field, no selection or a bare caret all give the empty string, and that counts as
    // success.
    if (!IsOpen() || !ZVFieldGetSelectionRange(this, t_start, t_end) || t_start == t_end)
        return ZVStringCopy(kZVEmptyString, r_text);
    return ExportText(0, t_start, t_end, r_text);
}

void ZVField::Unselect(bool, bool)
{
    // In a list field the same state bits hold the hilited lines, so clearing them here would lose
    // the user's choice. Both arguments are ignored.
    if (m_paragraphs == nullptr || IsListField())
        return;
    ZVParagraph *t_paragraph = m_paragraphs;
    do
    {
        t_paragraph->SetSelection(kZVParagraphIndexNone, kZVParagraphIndexNone);
        SetHilited(t_paragraph, false);
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != m_paragraphs);
}
