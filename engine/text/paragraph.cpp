// Paragraphs: lifetime, text, characters, open and close, and the run list.

#include "engine/text/paragraph.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "engine/objects/object_visitor.h"
#include "engine/text/paragraph_owner.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_units.h"
#include "foundation/unicode.h"

// Builds, copies and destroys paragraphs, and edits the text and the ring of style runs that
// covers it. Runs are made lazily: GetRuns falls back to ResetRuns, which lays one plain run over
// the whole text, so dropping the runs is a valid way out of a failed allocation. Methods that
// replace text or runs set the runs-changed state bit and the layout-needed flag for later code to
// read. Open and Close are counted, and the outermost pair opens and closes the runs; code that
// adds a run while the count is above zero generally has to open that run too.
ZVParagraph::ZVParagraph() : ZVParagraph(ZVParagraphToLoad{})
{
    // A null text is a legal state: GetLength, IsEmpty and CopyText all treat it as empty, so a
    // failed creation leaves a usable empty paragraph.
    if (!ZVStringCreateMutable(0, m_text))
        m_text = nullptr;
}

// Leaves m_runs null, so the first GetRuns builds the plain run. Layout is marked as needed from
// the start because there are no lines yet.
ZVParagraph::ZVParagraph(ZVParagraphToLoad)
    : m_owner(nullptr), m_text(nullptr), m_runs(nullptr), m_segments(nullptr), m_lines(nullptr), m_caret(0),
      m_selection_start(kZVParagraphIndexNone), m_selection_end(kZVParagraphIndexNone),
      m_anchor(kZVParagraphIndexNone), m_direction(-1), m_group_offset(0), m_attrs(nullptr), m_caret_side(0),
      m_caret_affinity(1), m_open_count(0), m_state(0), m_layout_flags(kZVParagraphLayoutNeeded),
      m_default_tab(0)
{
}

// Only content is taken over. Caret, selection, anchor, state and open count start afresh, so the
// copy is closed even when the source is open. The group offset is 0 because the copy has storage
// of its own, wherever the source lies.
ZVParagraph::ZVParagraph(const ZVParagraph &p_other)
    : ZVListNode(p_other), m_owner(p_other.m_owner), m_text(nullptr), m_runs(nullptr), m_segments(nullptr),
      m_lines(nullptr), m_caret(0), m_selection_start(kZVParagraphIndexNone),
      m_selection_end(kZVParagraphIndexNone), m_anchor(kZVParagraphIndexNone), m_direction(p_other.m_direction),
      m_group_offset(0), m_attrs(nullptr), m_caret_side(0), m_caret_affinity(1), m_open_count(0), m_state(0),
      m_layout_flags(kZVParagraphLayoutNeeded), m_default_tab(0)
{
    // Without a text there is nothing for runs to cover, so the copy falls back to an empty text
    // and returns before runs or attributes are copied.
    if (p_other.m_text == nullptr || !ZVStringMutableCopy(p_other.m_text, m_text))
    {
        if (!ZVStringCreateMutable(0, m_text))
            m_text = nullptr;
        return;
    }
    if (p_other.m_runs != nullptr)
    {
        const ZVBlock *t_run = p_other.m_runs;
        do
        {
            ZVBlock *t_copy = new (std::nothrow) ZVBlock(*t_run);
            if (t_copy == nullptr)
            {
                // The runs must cover the text: without all of them, one plain run does.
                DeleteRuns();
                break;
            }
            // The copied run still has to be pointed at its new paragraph before it joins this
            // ring.
            t_copy->SetParagraph(this);
            t_copy->AppendTo(m_runs);
            t_run = t_run->NextRun();
        } while (t_run != p_other.m_runs);
    }
    if (p_other.m_attrs != nullptr)
        ZVParagraphAttrsCopy(p_other.m_attrs, m_attrs);
}

ZVParagraph::~ZVParagraph()
{
    // Opens may be nested, so Close repeats until the last one has closed the runs; they are
    // deleted only after that.
    while (m_open_count != 0)
        Close();
    DeleteRuns();
    ClearLayout();
    ZVParagraphAttrsFree(m_attrs);
    ZVValueRelease(m_text);
}

// A destroying delete receives the object still alive and has to run the destructor itself. That
// is what lets it choose how the storage goes back: a paragraph of its own to the global
// allocator, one made in a group block to that block.
void ZVParagraph::operator delete(ZVParagraph *p_paragraph, std::destroying_delete_t) noexcept
{
    // Read before the destructor runs, since the member may not be read afterwards.
    uint32_t t_offset = p_paragraph->m_group_offset;
    p_paragraph->~ZVParagraph();
    if (t_offset == 0)
    {
        ::operator delete(p_paragraph);
        return;
    }
#if defined(__SANITIZE_ADDRESS__)
    // Runs moved elsewhere may keep the block: the paragraph's place is marked as freed meanwhile.
    ASAN_POISON_MEMORY_REGION(p_paragraph, sizeof(ZVParagraph));
#endif
    // The block starts t_offset bytes before the paragraph, so the subtraction gives the address
    // that the group release works on.
    ZVBlockGroupRelease(reinterpret_cast<char *>(p_paragraph) - t_offset);
}

void ZVParagraph::DeleteRuns()
{
    // The head is unlinked before it is deleted, and RemoveFrom moves m_runs on, until it becomes
    // null with the last run.
    while (m_runs != nullptr)
    {
        ZVBlock *t_run = m_runs;
        t_run->RemoveFrom(m_runs);
        delete t_run;
    }
}

void ZVParagraph::ClearLayout()
{
    // Lines and segments go in one call, and both pointers are cleared so that a second call does
    // nothing.
    if (m_lines != nullptr || m_segments != nullptr)
        ZVParagraphDeleteLayout(m_lines, m_segments);
    m_lines = nullptr;
    m_segments = nullptr;
}

void ZVParagraph::SetNeedsLayout(bool p_needed)
{
    if (p_needed)
        m_layout_flags |= kZVParagraphLayoutNeeded;
    else
        m_layout_flags &= ~kZVParagraphLayoutNeeded;
}

// ---- Text.

bool ZVParagraph::CopyText(ZVStringRef &r_text) const
{
    return ZVStringCopy(m_text != nullptr ? m_text : kZVEmptyString, r_text);
}

// The copy is made before anything is released, so a failure returns false with the old text and
// runs intact, and p_text may be the paragraph's own text.
bool ZVParagraph::SetText(ZVStringRef p_text)
{
    ZVStringRef t_text;
    if (!ZVStringMutableCopy(p_text != nullptr ? p_text : kZVEmptyString, t_text))
        return false;
    // The text is cut to the longest a paragraph may hold.
    if (ZVStringGetLength(t_text) > uint32_t(kZVParagraphMaxLength))
        ZVStringSubstring(t_text, ZVRangeMake(0, uint32_t(kZVParagraphMaxLength)));
    ClearLayout();
    DeleteRuns();
    ZVValueRelease(m_text);
    m_text = t_text;
    MarkRunsChanged();
    SetNeedsLayout(true);
    ZVBlock *t_run = new (std::nothrow) ZVBlock(this);
    if (t_run == nullptr)
        return true; // runs are rebuilt when next needed
    t_run->SetRange(0, int32_t(ZVStringGetLength(m_text)));
    t_run->AppendTo(m_runs);
    return true;
}

// Characters are counted by mapping the whole code unit range back to grapheme indices. An "e"
// followed by a combining acute accent is 2 code units but 1 character. If the mapping fails, the
// code unit count is answered instead.
uint32_t ZVParagraph::GetLength(bool p_in_characters) const
{
    if (m_text == nullptr)
        return 0;
    uint32_t t_length = ZVStringGetLength(m_text);
    if (!p_in_characters)
        return t_length;
    ZVRange t_range;
    if (!ZVStringUnmapGraphemeIndices(m_text, ZVRangeMake(0, t_length), t_range))
        return t_length;
    return t_range.length;
}

bool ZVParagraph::IsEmpty() const
{
    return m_text == nullptr || ZVStringIsEmpty(m_text);
}

uint32_t ZVParagraph::GetEncoding() const
{
    return m_text != nullptr && !ZVStringIsNative(m_text) ? 1 : 0;
}

// ---- Characters.

int32_t ZVParagraph::NextCodePoint(int32_t p_index) const
{
    if (p_index < 0)
        return 0;
    int32_t t_length = int32_t(GetLength());
    if (p_index >= t_length)
        return t_length;
    unichar_t t_unit = ZVStringGetCharAtIndex(m_text, uint32_t(p_index));
    int32_t t_next = p_index + ((t_unit >= 0xD800 && t_unit <= 0xDBFF) ? 2 : 1);
    return t_next > t_length ? t_length : t_next;
}

// Looks at the unit before the index: a low surrogate there means a pair, so index 5 after a pair
// at 3 and 4 gives 3. A lone low surrogate at offset 0 would give -1, hence the clamp.
int32_t ZVParagraph::PreviousCodePoint(int32_t p_index) const
{
    if (p_index <= 0)
        return 0;
    int32_t t_length = int32_t(GetLength());
    if (p_index > t_length)
        p_index = t_length;
    unichar_t t_unit = ZVStringGetCharAtIndex(m_text, uint32_t(p_index - 1));
    int32_t t_previous = p_index - ((t_unit >= 0xDC00 && t_unit <= 0xDFFF) ? 2 : 1);
    return t_previous < 0 ? 0 : t_previous;
}

codepoint_t ZVParagraph::CodePointAt(int32_t p_index) const
{
    if (p_index < 0 || uint32_t(p_index) >= GetLength())
        return 0;
    return ZVStringGetCodepointAtIndex(m_text, uint32_t(p_index));
}

// A negative answer from the string library, or one past the end, becomes the length, so callers
// can loop until they reach it.
int32_t ZVParagraph::NextCharacterBoundary(int32_t p_index) const
{
    int32_t t_length = int32_t(GetLength());
    if (p_index >= t_length)
        return t_length;
    int32_t t_next = ZVStringGetNextCharacterBoundary(m_text, uint32_t(p_index < 0 ? 0 : p_index));
    return t_next < 0 || t_next > t_length ? t_length : t_next;
}

int32_t ZVParagraph::PreviousCharacterBoundary(int32_t p_index) const
{
    if (p_index <= 0)
        return 0;
    int32_t t_previous = ZVStringGetPreviousCharacterBoundary(m_text, uint32_t(p_index));
    return t_previous < 0 ? 0 : t_previous;
}

bool ZVParagraph::IsWhiteSpace(codepoint_t p_char)
{
    return ZVUnicodeIsWhitespace(p_char);
}

// Vertical tab and U+2028 break a line within the paragraph.
bool ZVParagraph::IsLineSeparator(codepoint_t p_char)
{
    return p_char == 0x0B || p_char == 0x2028;
}

// Line feed and U+2029 count; a carriage return does not.
bool ZVParagraph::IsParagraphSeparator(codepoint_t p_char)
{
    return p_char == 0x0A || p_char == 0x2029;
}

bool ZVParagraph::IsPunctuation(codepoint_t p_char)
{
    return ZVUnicodeIsPunctuation(p_char);
}

// ---- Open and close.

ZVFont *ZVParagraph::GetFieldFont() const
{
    return ZVFieldGetOpenFont(m_owner);
}

void ZVParagraph::Open(ZVFont *p_field_font)
{
    // Only the first of nested opens does the work: after two opens, one Close still leaves the
    // runs open.
    if (m_open_count++ != 0)
        return;
    // Cleared before GetRuns, so that a rebuild there can still leave its runs-changed bit set.
    m_state = 0;
    ZVBlock *t_head = GetRuns();
    if (t_head == nullptr)
        return;
    ZVBlock *t_run = t_head;
    do
    {
        t_run->Open(p_field_font);
        t_run = t_run->NextRun();
    } while (t_run != t_head);
}

void ZVParagraph::Close()
{
    if (m_open_count == 0)
        return;
    if (--m_open_count != 0)
        return;
    // Merging comes before ClearLayout and before the runs are closed, so the loop below walks the
    // ring as it finally stands.
    MergeRuns();
    ClearLayout();
    m_selection_start = kZVParagraphIndexNone;
    m_selection_end = kZVParagraphIndexNone;
    m_anchor = kZVParagraphIndexNone;
    if (m_runs == nullptr)
        return;
    ZVBlock *t_run = m_runs;
    do
    {
        t_run->Close();
        t_run = t_run->NextRun();
    } while (t_run != m_runs);
}

bool ZVParagraph::UpdateFonts(ZVFont *p_field_font)
{
    bool t_changed = false;
    ZVBlock *t_head = GetRuns();
    if (t_head == nullptr)
        return false;
    ZVBlock *t_run = t_head;
    do
    {
        // Every run is asked, even after one has changed, because each holds its own font.
        if (t_run->UpdateFont(p_field_font))
            t_changed = true;
        t_run = t_run->NextRun();
    } while (t_run != t_head);
    if (t_changed)
        SetNeedsLayout(true);
    return t_changed;
}

// ---- Runs.

ZVBlock *ZVParagraph::ResetAndGetRuns()
{
    ResetRuns();
    return m_runs;
}

// Discards all styling: the single new run has the plain style. Pointers to earlier runs and lines
// are dead after this call. If the run cannot be made, m_runs stays null and the next GetRuns
// tries again.
void ZVParagraph::ResetRuns()
{
    ClearLayout();
    DeleteRuns();
    MarkRunsChanged();
    SetNeedsLayout(true);
    ZVBlock *t_run = new (std::nothrow) ZVBlock(this);
    if (t_run == nullptr)
        return;
    t_run->SetRange(0, int32_t(GetLength()));
    t_run->AppendTo(m_runs);
    // The paragraph counts as open, so its new run must hold a font like the ones it replaces.
    if (m_open_count != 0)
        t_run->Open(GetFieldFont());
}

ZVBlock *ZVParagraph::AppendRun(ZVStringRef p_text)
{
    ZVBlock *t_head = GetRuns();
    if (t_head == nullptr || m_text == nullptr)
        return nullptr;
    ZVBlock *t_last = t_head->PrevRun();
    // An empty last run is reused with its style; otherwise a new empty run is linked after it
    // first.
    if (t_last->GetSize() != 0)
    {
        ZVBlock *t_run = new (std::nothrow) ZVBlock(this);
        if (t_run == nullptr)
            return nullptr;
        t_run->SetRange(t_last->GetEnd(), 0);
        t_last->InsertAfter(t_run);
        if (m_open_count != 0)
            t_run->Open(GetFieldFont());
        t_last = t_run;
    }
    uint32_t t_length = GetLength();
    uint32_t t_add = p_text != nullptr ? ZVStringGetLength(p_text) : 0;
    // The room left is computed by subtraction, which avoids adding two large lengths. With 10
    // units of room and 25 to add, 10 are appended.
    if (t_add > uint32_t(kZVParagraphMaxLength) - t_length)
        t_add = uint32_t(kZVParagraphMaxLength) - t_length;
    if (t_add != 0 && !ZVStringAppendSubstring(m_text, p_text, ZVRangeMake(0, t_add)))
        return nullptr;
    // Set after the text has grown, so the run never reaches past the end of the text.
    t_last->SetRange(int32_t(t_length), int32_t(t_add));
    MarkRunsChanged();
    SetNeedsLayout(true);
    return t_last;
}

// An index equal to a run's end belongs to the run before it only when asked to prefer it and the caret's
// affinity says so; else to the next run (the last run keeps it).
ZVBlock *ZVParagraph::RunAt(int32_t p_index, bool p_for_insertion, bool p_prefer_before)
{
    ZVBlock *t_head = GetRuns();
    if (t_head == nullptr)
        return nullptr;
    if (p_index == kZVParagraphIndexNone)
        p_index = 0;
    ZVBlock *t_last = t_head->PrevRun();
    ZVBlock *t_found = nullptr;
    ZVBlock *t_run = t_head;
    // Plain lookup. With runs [0,5) and [5,9), index 5 gives the second run, or the first when
    // p_prefer_before is set and the affinity is 1. An index that no run holds gives the last run.
    if (!p_for_insertion)
    {
        do
        {
            int32_t t_start = t_run->GetStart();
            int32_t t_end = t_run->GetEnd();
            if (t_start <= p_index && p_index <= t_end)
            {
                if (p_index < t_end || (p_prefer_before && m_caret_affinity == 1) || t_run == t_last)
                    return t_run;
                return t_run->NextRun();
            }
            t_run = t_run->NextRun();
        } while (t_run != t_head);
        return t_last;
    }
    // Lookup for typing prefers the run that ends at the index, so new text continues the style
    // before it. An empty run there wins, since it carries a style chosen for the next input: with
    // [0,5), [5,5) and [5,9), index 5 skips the first run and stops at the empty one.
    do
    {
        int32_t t_start = t_run->GetStart();
        int32_t t_end = t_run->GetEnd();
        if ((t_start <= p_index && p_index < t_end) ||
            (p_index == t_end && (t_run == t_last || t_run->NextRun()->GetSize() != 0)))
        {
            t_found = t_run;
            break;
        }
        t_run = t_run->NextRun();
    } while (t_run != t_head);
    if (t_found == nullptr)
        t_found = t_last;
    if (!t_found->HasImage())
        return t_found;

    // Typing never goes into an image: it goes into a neighbour, or a new empty copy of the image run's
    // style without the image.
    bool t_at_start = p_index <= t_found->GetStart() && t_found->GetSize() != 0;
    if (!t_at_start && t_found != t_last)
        return t_found->NextRun();
    if (t_at_start && t_found != t_head)
        return t_found->PrevRun();
    // No neighbour lies on the wanted side. For an image run [0,1) at the head and index 0, the
    // copy becomes [0,0) and the new head; for a last image run it goes after the end.
    ZVBlock *t_empty = new (std::nothrow) ZVBlock(*t_found);
    if (t_empty == nullptr)
        return t_found;
    t_empty->SetImageSource(nullptr);
    t_empty->CompactAttributes();
    if (t_at_start)
    {
        t_empty->SetRange(t_found->GetStart(), 0);
        t_empty->InsertAtFront(m_runs);
    }
    else
    {
        t_empty->SetRange(t_found->GetEnd(), 0);
        t_found->InsertAfter(t_empty);
    }
    if (m_open_count != 0)
        t_empty->Open(GetFieldFont());
    MarkRunsChanged();
    return t_empty;
}

// Joins neighbours that IsMergeableWith accepts. The walk ends at the last run, so the tail is
// never joined to the head although the list is a ring. Pointers to runs held by callers may be
// dead afterwards.
void ZVParagraph::MergeRuns()
{
    if (m_runs == nullptr)
        return;
    bool t_merged = false;
    ZVBlock *t_run = m_runs;
    while (t_run->NextRun() != m_runs)
    {
        ZVBlock *t_next = t_run->NextRun();
        if (t_run->IsMergeableWith(t_next, false))
        {
            t_run->SetRange(t_run->GetStart(), t_run->GetSize() + t_next->GetSize());
            t_next->RemoveFrom(m_runs);
            delete t_next;
            t_merged = true;
            // Stays on the grown run and tests it against its new neighbour, so [0,2), [2,5) and
            // [5,9) of one style collapse to [0,9) in one pass.
            continue;
        }
        t_run = t_next;
    }
    if (t_merged)
    {
        MarkRunsChanged();
        SetNeedsLayout(true);
    }
}

// Scans from p_from, or the head, to the end of the ring. The last remaining run is kept even when
// empty, so the paragraph does not lose its style. p_from itself may be deleted.
bool ZVParagraph::RemoveEmptyRuns(ZVBlock *p_from)
{
    if (m_runs == nullptr || m_runs->IsAlone())
        return false;
    bool t_removed = false;
    ZVBlock *t_run = p_from != nullptr ? p_from : m_runs;
    for (;;)
    {
        // The successor and the end test are taken before the removal, which frees t_run and may
        // move the head.
        ZVBlock *t_next = t_run->NextRun();
        bool t_at_end = t_next == m_runs;
        if (t_run->GetSize() == 0 && !m_runs->IsAlone())
        {
            t_run->RemoveFrom(m_runs);
            delete t_run;
            t_removed = true;
        }
        if (t_at_end || m_runs == nullptr)
            break;
        t_run = t_next;
    }
    if (t_removed)
        MarkRunsChanged();
    return t_removed;
}

// With one run [0,10) and the range 3 to 7, the cut at 3 leaves [3,10) as the first run inside,
// and the cut at 7 shortens it to [3,7). Ends that already fall on run boundaries cut nothing, and
// r_split stays false.
ZVBlock *ZVParagraph::SplitRunsForRange(int32_t p_start, int32_t p_end, bool &r_split)
{
    r_split = false;
    ZVBlock *t_first = RunAt(p_start, false, false);
    if (t_first == nullptr)
        return nullptr;
    if (t_first->GetStart() < p_start && p_start < t_first->GetEnd())
    {
        ZVBlock *t_piece = t_first->SplitAt(p_start);
        if (t_piece == nullptr)
            return nullptr;
        r_split = true;
        t_first = t_piece;
    }
    ZVBlock *t_run = t_first;
    // Stops at the run that reaches p_end, the only one the second cut can fall in.
    while (t_run->GetEnd() < p_end && t_run->NextRun() != m_runs)
        t_run = t_run->NextRun();
    if (t_run->GetStart() < p_end && p_end < t_run->GetEnd())
    {
        if (t_run->SplitAt(p_end) == nullptr)
            return nullptr;
        r_split = true;
    }
    return t_first;
}

void ZVParagraph::SetLevelForRange(int32_t p_start, int32_t p_end, uint8_t p_level)
{
    bool t_split;
    ZVBlock *t_run = SplitRunsForRange(p_start, p_end, t_split);
    if (t_run == nullptr)
        return;
    do
    {
        // An empty run at p_end still takes the level; the first non-empty run from there on ends
        // the walk.
        if (t_run->GetStart() >= p_end && t_run->GetSize() != 0)
            break;
        t_run->SetLevel(p_level);
        t_run = t_run->NextRun();
    } while (t_run != m_runs);
    if (t_split)
        MarkRunsChanged();
}

// Goes through all runs even after a match, since several may show the same image. It reads m_runs
// directly, so no run is built just to be searched.
bool ZVParagraph::ImageReferenceRemoved(ZVObject *p_image, bool p_forget)
{
    if (m_runs == nullptr)
        return false;
    bool t_found = false;
    ZVBlock *t_run = m_runs;
    do
    {
        if (t_run->ForgetImage(p_image, p_forget))
            t_found = true;
        t_run = t_run->NextRun();
    } while (t_run != m_runs);
    return t_found;
}

static bool s_is_link(const ZVBlock *p_run)
{
    ZVTextStyle t_style;
    return p_run->GetTextStyle(t_style) && (t_style & kZVTextStyleLink) != 0;
}

// One link may be spread over several runs of different style. The walk goes back while the
// previous run is a link with the same link text and stops at the head, so it does not wrap round
// to the tail. r_start is left alone when p_run is not a link.
bool ZVParagraph::ExtendLinkBackward(ZVBlock *p_run, int32_t &r_start)
{
    if (p_run == nullptr || !s_is_link(p_run))
        return false;
    ZVBlock *t_run = p_run;
    while (t_run != m_runs && s_is_link(t_run->PrevRun()) && t_run->PrevRun()->GetLinkText() == p_run->GetLinkText())
        t_run = t_run->PrevRun();
    r_start = t_run->GetStart();
    return true;
}

// The mirror of ExtendLinkBackward, ending before the walk would return to the head.
bool ZVParagraph::ExtendLinkForward(ZVBlock *p_run, int32_t &r_end)
{
    if (p_run == nullptr || !s_is_link(p_run))
        return false;
    ZVBlock *t_run = p_run;
    while (t_run->NextRun() != m_runs && s_is_link(t_run->NextRun()) &&
           t_run->NextRun()->GetLinkText() == p_run->GetLinkText())
        t_run = t_run->NextRun();
    r_end = t_run->GetEnd();
    return true;
}

// For flagged runs [0,4) and [4,9) and the range 2 to 6, one pair 2, 6 is appended. Empty runs
// neither start nor end a stretch. On false, the pairs appended so far remain in x_pairs, and
// x_count matches them.
bool ZVParagraph::FlaggedRanges(int32_t p_start, int32_t p_end, int32_t *&x_pairs, uint32_t &x_count)
{
    ZVBlock *t_head = GetRuns();
    if (t_head == nullptr)
        return true;
    int32_t t_first = -1;
    int32_t t_after = -1;
    ZVBlock *t_run = t_head;
    // Writes out the open stretch, if there is one, and marks it closed. x_pairs is replaced only
    // after the reallocation has succeeded.
    auto t_flush = [&]() -> bool {
        if (t_first < 0)
            return true;
        int32_t *t_grown = nullptr;
        if (!ZVMemoryReallocate(x_pairs, sizeof(int32_t) * (x_count + 2), t_grown))
            return false;
        x_pairs = t_grown;
        x_pairs[x_count++] = t_first;
        x_pairs[x_count++] = t_after;
        t_first = -1;
        return true;
    };
    do
    {
        bool t_inside = t_run->GetEnd() > p_start && t_run->GetStart() < p_end;
        if (t_run->GetSize() != 0 && t_inside && t_run->GetFlag(kZVBlockFlagFlagged))
        {
            int32_t t_from = t_run->GetStart() < p_start ? p_start : t_run->GetStart();
            int32_t t_to = t_run->GetEnd() > p_end ? p_end : t_run->GetEnd();
            if (t_first < 0)
                t_first = t_from;
            t_after = t_to;
        }
        else if (t_run->GetSize() != 0 && !t_flush())
            return false;
        t_run = t_run->NextRun();
    } while (t_run != t_head);
    // A stretch that lasts to the final run has met nothing to close it, so it is written here.
    return t_flush();
}

// ---- Visiting.

bool ZVParagraph::Visit(uint32_t p_flags, ZVObjectVisitor *p_visitor)
{
    bool t_after = (p_flags & 2) != 0;
    if (!t_after && !p_visitor->OnParagraph(this))
        return false;
    // A visitor that takes the runs with the paragraph gets no OnBlock calls. Otherwise GetRuns
    // may build the plain run, so a visit can change the paragraph.
    ZVBlock *t_head = p_visitor->TakesParagraphRuns() ? nullptr : GetRuns();
    if (t_head != nullptr)
    {
        ZVBlock *t_run = t_head;
        do
        {
            // The next run is read after the callback, so a visitor must not delete or unlink the
            // run it is given. A false answer ends the whole visit.
            if (!p_visitor->OnBlock(t_run))
                return false;
            t_run = t_run->NextRun();
        } while (t_run != t_head);
    }
    if (t_after)
        return p_visitor->OnParagraph(this);
    return true;
}
