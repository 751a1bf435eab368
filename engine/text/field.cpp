// The field object: construction and copies, per-card content records, open and close, and the
// card-content operations that cards and backgrounds use.
#include "engine/text/field.h"
#include "engine/text/line_layout.h"

#include <cstring>
#include <new>

#include "engine/controls/control_kinds.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_visitor.h"
#include "engine/objects/property_id.h"
#include "engine/objects/undo_list.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/text/paragraph.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"

// ---- Card content records.

ZVCardContent::ZVCardContent(const ZVCardContent &p_source, ZVObject *p_owner) : ZVListNode(p_source)
{
    // The copy takes its text in the form the source holds it: flat text is duplicated byte for
    // byte and stays pending, a paragraph ring is copied paragraph by paragraph. The cast below
    // means p_owner must be a ZVField whenever the source holds paragraphs.
    m_id = p_source.m_id;
    m_hilite = p_source.m_hilite;
    m_scroll = p_source.m_scroll;
    if (p_source.HasPendingText())
    {
        // The length leaves out the terminator, so one more byte is allocated and copied. If the
        // allocation fails the pending bit is cleared again, since that bit came over with m_id
        // and would otherwise claim text that this record does not hold.
        size_t t_length = std::strlen(p_source.m_flat_text);
        if (ZVMemoryAllocate(t_length + 1, m_flat_text))
            std::memcpy(m_flat_text, p_source.m_flat_text, t_length + 1);
        else
            m_id &= ~kPendingText;
    }
    else if (p_source.m_paragraphs != nullptr)
        ZVParagraphListCopy(p_source.m_paragraphs, static_cast<ZVField *>(p_owner), m_paragraphs);
}

ZVCardContent::~ZVCardContent()
{
    FreeData();
}

// Empties the record of both kinds of text but keeps its id, hilite and scroll. The pending bit
// lives inside m_id, so it is masked off there and the rest of the id is untouched.
void ZVCardContent::FreeData()
{
    if (m_flat_text != nullptr)
        ZVMemoryDeallocate(m_flat_text);
    m_flat_text = nullptr;
    ZVParagraphListDelete(m_paragraphs);
    m_id &= ~kPendingText;
}

// Turns pending flat text into paragraphs on first use, so a record whose text is not asked for is
// not parsed. The record keeps ownership of the ring it returns. An empty record is given one
// empty paragraph, so the answer is null only when memory runs out. p_owner must be a ZVField.
ZVParagraph *ZVCardContent::GetParagraphs(ZVObject *p_owner)
{
    ZVField *t_owner = static_cast<ZVField *>(p_owner);
    if (HasPendingText())
    {
        // Every line feed ends a paragraph, so empty lines are kept; only a final line feed adds none, as
        // legacy text ends its last line with one.
        const char *t_text = m_flat_text != nullptr ? m_flat_text : "";
        // For example "a\n\nb\n" gives three paragraphs: "a", an empty one and "b". Text of a
        // single line feed gives one empty paragraph, and empty text gives none here and gets its
        // paragraph from the fallback further down.
        ZVParagraph *t_ring = nullptr;
        const char *t_at = t_text;
        while (*t_at != '\0')
        {
            const char *t_end = t_at;
            while (*t_end != '\0' && *t_end != '\n')
                t_end++;
            ZVAutoRelease<ZVStringRef> t_piece;
            ZVParagraph *t_paragraph = new (std::nothrow) ZVParagraph();
            if (t_paragraph == nullptr ||
                !ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(t_at), uint32_t(t_end - t_at),
                                               t_piece.Out()) ||
                !t_paragraph->SetText(t_piece.Get()))
            {
                delete t_paragraph;
                break;
            }
            t_paragraph->SetOwner(t_owner);
            t_paragraph->AppendTo(t_ring);
            // Steps past the line feed when there is one; at the end of the text it stays on the
            // terminator, which ends the outer loop.
            t_at = *t_end == '\n' ? t_end + 1 : t_end;
        }
        ZVMemoryDeallocate(m_flat_text);
        m_flat_text = nullptr;
        m_id &= ~kPendingText;
        m_paragraphs = t_ring;
    }
    if (m_paragraphs == nullptr)
    {
        m_paragraphs = new (std::nothrow) ZVParagraph();
        if (m_paragraphs != nullptr)
            m_paragraphs->SetOwner(t_owner);
    }
    return m_paragraphs;
}

// Takes ownership of the ring and drops pending text. The ring held before is not deleted, because
// callers often hand back that same ring; a caller that brings a different one must have taken or
// freed the old ring first.
void ZVCardContent::SetParagraphs(ZVParagraph *p_ring)
{
    if (HasPendingText())
    {
        ZVMemoryDeallocate(m_flat_text);
        m_flat_text = nullptr;
    }
    m_id &= ~kPendingText;
    m_paragraphs = p_ring;
}

// Hands the ring over to the caller and leaves the record without one. While flat text is pending
// the answer is null and the text stays in the record; GetParagraphs must run first to get it as
// paragraphs.
ZVParagraph *ZVCardContent::TakeParagraphs()
{
    ZVParagraph *t_ring = HasPendingText() ? nullptr : m_paragraphs;
    if (!HasPendingText())
        m_paragraphs = nullptr;
    return t_ring;
}

// Takes ownership of p_text, which is later released with ZVMemoryDeallocate and so must come from
// the matching allocator. Old content is freed first, so the record's own buffer must not be
// passed in. Null just leaves the record empty.
void ZVCardContent::SetPendingText(char *p_text)
{
    FreeData();
    m_flat_text = p_text;
    if (p_text != nullptr)
        m_id |= kPendingText;
}

// ---- Construction.

ZVField::ZVField()
{
    StoreMargins(kZVFieldDefaultMargin, kZVFieldDefaultMargin, kZVFieldDefaultMargin, kZVFieldDefaultMargin);
    SetFlag(kZVObjectFlagTraversalOn | kZVFieldFlagFixedLineHeight, true);
}

ZVField::ZVField(const ZVField &p_source)
    : ZVControl(p_source), m_first_indent(p_source.m_first_indent),
      m_scrollbar_width(p_source.m_scrollbar_width), m_text_direction(p_source.m_text_direction),
      m_cursor_movement(p_source.m_cursor_movement), m_keyboard_types(p_source.m_keyboard_types)
{
    // The counts are set after their array has been allocated and filled, so a failed allocation
    // leaves the copy with no tab stops rather than a count without an array. The alignments below
    // follow the same pattern.
    if (p_source.m_tab_count != 0 && ZVMemoryNewArray(p_source.m_tab_count, m_tabs))
    {
        std::memcpy(m_tabs, p_source.m_tabs, p_source.m_tab_count * sizeof(uint16_t));
        m_tab_count = p_source.m_tab_count;
    }
    if (p_source.m_tab_align_count != 0 && ZVMemoryNewArray(p_source.m_tab_align_count, m_tab_aligns))
    {
        std::memcpy(m_tab_aligns, p_source.m_tab_aligns, p_source.m_tab_align_count * sizeof(int32_t));
        m_tab_align_count = p_source.m_tab_align_count;
    }
    if (p_source.m_label != nullptr)
        m_label = ZVValueRetain(p_source.m_label);
    // The bars are copied one by one, because two fields must not share a bar that each may
    // delete. A bar that can't be copied is left out and the rest of the copy goes on.
    for (int t_which = 0; t_which < 2; t_which++)
    {
        ZVControl *t_bar = t_which == 0 ? p_source.m_vscrollbar : p_source.m_hscrollbar;
        if (t_bar == nullptr)
            continue;
        ZVControl *t_copy = CopyEmbeddedScrollbar(t_bar);
        if (t_copy == nullptr)
            continue;
        t_copy->SetFlag(kZVObjectFlagOpaque, GetFlag(kZVObjectFlagOpaque));
        (t_which == 0 ? m_vscrollbar : m_hscrollbar) = t_copy;
    }
    // The records are copied in ring order, so the record at the head of the source is also at the
    // head of the copy. The text comes from the records and not from the source's m_paragraphs,
    // which is why Clone stores the shown paragraphs before it copies.
    if (p_source.m_contents != nullptr)
    {
        ZVCardContent *t_record = p_source.m_contents;
        do
        {
            ZVCardContent *t_copy = new (std::nothrow) ZVCardContent(*t_record, this);
            if (t_copy != nullptr)
                t_copy->AppendTo(m_contents);
            t_record = static_cast<ZVCardContent *>(t_record->Next());
        } while (t_record != p_source.m_contents);
    }
    // The state came over with the base copy, but the keyboard focus stays with the source field.
    SetState(kZVObjectStateKeyFocused, false);
}

ZVField::~ZVField()
{
    // The field's undo records hold paragraphs it owns: they go while the field is whole.
    ZVUndoListRemove(this);
    // A field may be open more than once. Closing it down to zero writes the shown paragraphs back
    // to their records and clears m_paragraphs, so that DeleteContents below finds one owner for
    // them.
    while (m_open_count != 0)
        Close();
    if (ZVFindGetFoundField() == this)
        ZVFindClearFound();
    DeleteContents();
    while (m_scroll_memory != nullptr)
    {
        ZVCardContent *t_node = m_scroll_memory;
        t_node->RemoveFrom(m_scroll_memory);
        delete t_node;
    }
    delete m_remembered_record;
    m_remembered_record = nullptr;
    for (int t_which = 0; t_which < 2; t_which++)
    {
        ZVControl *&t_bar = t_which == 0 ? m_vscrollbar : m_hscrollbar;
        // A bar marked as not owned belongs to someone else: its pointer is dropped without
        // deleting it.
        bool t_owned = !GetState(t_which == 0 ? kZVFieldStateVScrollbarNotOwned : kZVFieldStateHScrollbarNotOwned);
        if (t_bar != nullptr && t_owned)
            delete t_bar;
        t_bar = nullptr;
    }
    ZVMemoryDeleteArray(m_tabs);
    ZVMemoryDeleteArray(m_tab_aligns);
    if (m_label != nullptr)
        ZVValueRelease(m_label);
}

// While a record and m_paragraphs point at the same ring, the ring goes with the record.
// m_paragraphs is cleared first so that the call after the loop does not delete it a second time.
void ZVField::DeleteContents()
{
    while (m_contents != nullptr)
    {
        ZVCardContent *t_record = m_contents;
        t_record->RemoveFrom(m_contents);
        if (t_record->PeekParagraphs() == m_paragraphs)
            m_paragraphs = nullptr;
        delete t_record;
    }
    ZVParagraphListDelete(m_paragraphs);
    ZVParagraphListDelete(m_remembered_paragraphs);
}

uint32_t ZVField::GetMinimumFileVersion() const
{
    return kZVObjectMinimumFileVersion;
}

// A shared field, or a call with a non-zero p_part, visits one record: id 0 when the text is
// shared, otherwise the card's. With p_part 0 and unshared text every record in the ring is
// walked. No record is created for a card that has none; the answer is then true.
bool ZVField::VisitChildren(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor)
{
    // The walk reads the records, so the paragraphs on show must be in theirs before it starts.
    StoreCurrentParagraphs();
    uint32_t t_flags = p_style == kZVVisitStyleDepthLast ? 2 : 0;
    bool t_answer = true;
    auto t_walk = [&](ZVCardContent *p_record) {
        ZVParagraph *t_first = p_record->PeekParagraphs();
        if (t_first == nullptr)
            return;
        if (p_visitor->TakesParagraphRings())
        {
            t_answer = p_visitor->OnParagraphRing(t_first);
            return;
        }
        ZVParagraph *t_paragraph = t_first;
        // A visitor that takes a paragraph's runs itself is called once per paragraph, before or after
        // alike: it is told here without a call through the paragraph.
        bool t_whole = p_visitor->TakesParagraphRuns();
        do
        {
            t_answer = t_whole ? p_visitor->OnParagraph(t_paragraph) : t_paragraph->Visit(t_flags, p_visitor);
            if (!t_answer)
                break;
            t_paragraph = t_paragraph->NextParagraph();
        } while (t_paragraph != t_first);
    };
    if (GetFlag(kZVFieldFlagSharedText) || p_part != 0)
    {
        if (ZVCardContent *t_record = FindCardContent(GetFlag(kZVFieldFlagSharedText) ? 0 : p_part, false))
            t_walk(t_record);
        return t_answer;
    }
    if (m_contents != nullptr)
    {
        ZVCardContent *t_record = m_contents;
        do
        {
            t_walk(t_record);
            t_record = static_cast<ZVCardContent *>(t_record->Next());
        } while (t_record != m_contents);
    }
    return t_answer;
}

// ---- Card content.

uint32_t ZVField::CurrentCardId() const
{
    ZVStack *t_stack = ZVStackFromObject(const_cast<ZVField *>(this)->GetStack().Get());
    if (t_stack == nullptr || t_stack->GetCurrentCard() == nullptr)
        return 0;
    return t_stack->GetCurrentCard()->GetId();
}

// Maps a caller's card id to the id a record is kept under. Shared text lives under 0 whatever the
// card; otherwise 0 means the current card. With card 1005 current, 0 gives 1005 and 1010 gives
// 1010, while a shared field gives 0 for both.
uint32_t ZVField::ResolveCardId(uint32_t p_card_id) const
{
    if (GetFlag(kZVFieldFlagSharedText))
        return 0;
    if (p_card_id == 0)
        return CurrentCardId();
    return p_card_id;
}

// Searches one ring of records, either the contents or the scroll memory, both of which are keyed
// by card id. A shared field is looked up under 0. Without p_create a missing record gives null;
// with it, an empty record is appended at the tail, so the head doesn't change unless the ring was
// empty.
ZVCardContent *ZVField::FindCardContent(ZVCardContent *&x_ring, uint32_t p_card_id, bool p_create)
{
    if (GetFlag(kZVFieldFlagSharedText))
        p_card_id = 0;
    if (x_ring != nullptr)
    {
        ZVCardContent *t_record = x_ring;
        do
        {
            if (t_record->GetId() == p_card_id)
                return t_record;
            t_record = static_cast<ZVCardContent *>(t_record->Next());
        } while (t_record != x_ring);
    }
    if (!p_create)
        return nullptr;
    ZVCardContent *t_record = new (std::nothrow) ZVCardContent(p_card_id);
    if (t_record != nullptr)
        t_record->AppendTo(x_ring);
    return t_record;
}

// An open field answers with the paragraphs on show when asked for card 0 or for the card whose
// record stands at the head. Any other card's record is found or created, so asking for the text
// of a card without one adds an empty record.
ZVParagraph *ZVField::GetParagraphs(uint32_t p_card_id)
{
    if (GetFlag(kZVFieldFlagSharedText))
        p_card_id = 0;
    if (IsOpen() && m_paragraphs != nullptr &&
        (p_card_id == 0 || (m_contents != nullptr && m_contents->GetId() == p_card_id)))
        return m_paragraphs;
    uint32_t t_id = ResolveCardId(p_card_id);
    ZVCardContent *t_record = FindCardContent(t_id, true);
    return t_record != nullptr ? t_record->GetParagraphs(this) : nullptr;
}

// While the field is open m_paragraphs is the working pointer, and the record's own would be stale
// if the ring got another first paragraph. Methods that read or move records call this first. It
// relies on the shown record being at the head of m_contents, where Open puts it.
void ZVField::StoreCurrentParagraphs()
{
    if (IsOpen() && m_paragraphs != nullptr && m_contents != nullptr)
        m_contents->SetParagraphs(m_paragraphs);
}

void ZVField::ShowParagraphs()
{
    if (m_paragraphs != nullptr)
    {
        // Opening a paragraph starts its state afresh; the lines of a list keep their hilites, which may
        // have been set while the field was closed.
        constexpr uint8_t kHilited = kZVParagraphStateSelectedFromStart | kZVParagraphStateSelectedToEnd;
        bool t_list = IsListField();
        ZVParagraph *t_paragraph = m_paragraphs;
        do
        {
            uint8_t t_hilite = t_list ? uint8_t(t_paragraph->GetState() & kHilited) : uint8_t(0);
            t_paragraph->Open(GetFont());
            if (t_hilite != 0)
                t_paragraph->SetState(uint8_t(t_paragraph->GetState() | t_hilite));
            t_paragraph = t_paragraph->NextParagraph();
        } while (t_paragraph != m_paragraphs);
    }
    // The paragraphs get their owner, and with it their font, before they are measured. Adopting
    // also clears the selection and both scroll offsets, so a caller that wants a scroll position
    // restored must do so after this method.
    AdoptParagraphs();
    Recompute();
}

void ZVField::AdoptParagraphs()
{
    if (m_paragraphs == nullptr)
        return;
    // The field counts as closed while its paragraphs take its font.
    uint32_t t_open = m_open_count;
    m_open_count = 0;
    ZVParagraphListSetOwner(m_paragraphs, this);
    m_open_count = t_open;
    m_focus_paragraph = nullptr;
    ResetSelectionState();
}

// Besides the selection this puts the top and focus paragraphs back to the first one and both
// scroll offsets to 0. RelayoutKeepScroll therefore saves the offsets before calling it.
void ZVField::ResetSelectionState()
{
    // List fields keep their hilited lines through the reset; the other selection is dropped.
    if (m_paragraphs != nullptr && !IsListField())
    {
        ZVParagraph *t_paragraph = m_paragraphs;
        do
        {
            t_paragraph->SetSelection(kZVParagraphIndexNone, kZVParagraphIndexNone);
            t_paragraph->SetState(uint8_t(t_paragraph->GetState() & ~(kZVParagraphStateSelectedFromStart |
                                                                       kZVParagraphStateSelectedToEnd)));
            t_paragraph = t_paragraph->NextParagraph();
        } while (t_paragraph != m_paragraphs);
    }
    m_top_paragraph = m_paragraphs;
    m_focus_paragraph = m_paragraphs;
    m_hscroll = 0;
    m_vscroll = 0;
}

void ZVField::StoreScrollMemory(uint32_t p_card_id)
{
    if (!GetFlag(kZVFieldFlagVScrollbar))
        return;
    // A node is created just for a non-zero scroll, as RecallScrollMemory answers 0 when there is
    // none. A node that exists is updated even to 0, or the old position would come back.
    ZVCardContent *t_node = FindCardContent(m_scroll_memory, p_card_id, m_vscroll != 0);
    if (t_node != nullptr)
        t_node->SetScroll(m_vscroll);
}

int32_t ZVField::RecallScrollMemory(uint32_t p_card_id)
{
    ZVCardContent *t_node = FindCardContent(m_scroll_memory, p_card_id, false);
    return t_node != nullptr ? t_node->GetScroll() : 0;
}

// ---- Open and close.

void ZVField::Open()
{
    // The menu-list state is carried across the base class's open, so it is the same afterwards
    // whatever that call does to the object's states.
    bool t_menu_list = GetState(kZVFieldStateMenuList);
    ZVControl::Open();
    SetState(kZVFieldStateMenuList, t_menu_list);
    // The owner is set before a bar opens, so the bar belongs to this field by the time its own
    // open runs.
    for (ZVControl *t_bar : {m_vscrollbar, m_hscrollbar})
        if (t_bar != nullptr)
        {
            t_bar->SetOwner(this);
            t_bar->Open();
        }
    if (m_open_count == 1)
    {
        m_remembered_paragraphs = nullptr;
        m_remembered_record = nullptr;
        LayoutScrollbars();
    }
    else
    {
        // The card changed under an open field: what it showed is kept until the matching close.
        m_remembered_paragraphs = m_paragraphs;
        m_remembered_record = m_contents;
        if (m_contents != nullptr)
        {
            // Both steps need the old record still at the head and m_vscroll still its scroll; the
            // code below moves another record to the front and resets the offset.
            StoreCurrentParagraphs();
            StoreScrollMemory(m_contents->GetId());
        }
        if (HasFoundText())
            ClearFound();
    }
    // A field read from a single card's pickle holds that card's text as its only record, under id 0:
    // the card it opens on first takes it.
    uint32_t t_card_id = ResolveCardId(0);
    // For example a lone record under id 0 becomes record 1005 when the field opens on card 1005.
    // Without this the lookup below would create an empty record for the card and the text would
    // stay hidden under 0. Shared text resolves to 0 and keeps its record as it is.
    if (t_card_id != 0 && m_contents != nullptr && m_contents->IsAlone() && m_contents->GetId() == 0 &&
        FindCardContent(t_card_id, false) == nullptr)
        m_contents->SetId(t_card_id);
    ZVCardContent *t_record = FindCardContent(t_card_id, true);
    if (t_record == nullptr)
        return;
    // The head of m_contents is the record on show; StoreCurrentParagraphs, GetParagraphs and
    // Close all count on that.
    t_record->MoveToFront(m_contents);
    m_paragraphs = t_record->GetParagraphs(this);
    // The same text is on show as before, as with shared text on two cards. It is already open and
    // laid out, so it keeps its selection and scroll. Clearing the remembered pair also keeps the
    // matching close from closing paragraphs that are still shown.
    if (m_paragraphs != nullptr && m_paragraphs == m_remembered_paragraphs)
    {
        m_remembered_paragraphs = nullptr;
        m_remembered_record = nullptr;
        return;
    }
    ShowParagraphs();
    if (GetFlag(kZVFieldFlagVScrollbar))
    {
        // This comes after ShowParagraphs, which has just set the scroll to 0.
        m_vscroll = RecallScrollMemory(t_record->GetId());
        ResetScrollbars(false);
    }
}

static void CloseRing(ZVParagraph *p_ring)
{
    if (p_ring == nullptr)
        return;
    ZVParagraph *t_paragraph = p_ring;
    do
    {
        t_paragraph->Close();
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != p_ring);
}

// Undoes one Open. With the count still above zero the text on show stays, and the text remembered
// by the second open is closed and handed to its record. The last close closes the text on show,
// stores it with its scroll and leaves m_paragraphs null.
void ZVField::Close()
{
    if (!IsOpen())
        return;
    ZVControl::Close();
    if (IsOpen())
    {
        // A nested close: the paragraphs of the card shown before go back to their record.
        if (m_remembered_paragraphs != nullptr)
        {
            CloseRing(m_remembered_paragraphs);
            if (m_remembered_record != nullptr)
                m_remembered_record->SetParagraphs(m_remembered_paragraphs);
        }
        m_remembered_paragraphs = nullptr;
        m_remembered_record = nullptr;
    }
    else
    {
        if (HasFoundText())
            ClearFound();
        // The ring must be closed before it is stored, as storing it clears m_paragraphs.
        CloseRing(m_paragraphs);
        StoreCurrentParagraphsClosed();
        m_top_paragraph = nullptr;
        m_focus_paragraph = nullptr;
    }
    // The counts are compared because a bar may have been added while the field was already open.
    // A bar opened once in a field opened twice stays open when the field drops to 1, and closes
    // when the field drops to 0.
    for (ZVControl *t_bar : {m_vscrollbar, m_hscrollbar})
        if (t_bar != nullptr && t_bar->GetOpenCount() > m_open_count)
            t_bar->Close();
}

// Does the work of StoreCurrentParagraphs for the last close: by then the open count is 0, so that
// method would do nothing. The scroll is saved under the same record's id.
void ZVField::StoreCurrentParagraphsClosed()
{
    if (m_contents != nullptr && m_paragraphs != nullptr)
    {
        m_contents->SetParagraphs(m_paragraphs);
        StoreScrollMemory(m_contents->GetId());
    }
    m_paragraphs = nullptr;
}

// Tells the paragraphs on show that an image is gone. Those that used it are marked for layout,
// and the field is measured and redrawn once after the loop rather than once per paragraph. A
// closed field has no m_paragraphs and returns at once.
void ZVField::ReleaseImageReference(ZVObject *p_image, bool p_destroying)
{
    if (m_paragraphs == nullptr)
        return;
    bool t_found = false;
    ZVParagraph *t_paragraph = m_paragraphs;
    do
    {
        if (t_paragraph->ImageReferenceRemoved(p_image, p_destroying))
        {
            t_paragraph->SetNeedsLayout(true);
            t_found = true;
        }
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != m_paragraphs);
    if (t_found && IsOpen())
    {
        Recompute();
        Redraw();
    }
}

void ZVField::Recompute()
{
    if (!IsOpen())
        return;
    m_formatted_width = uint16_t(ZVFieldMeasureFormattedWidth(this));
    m_text_height = int32_t(ZVFieldMeasureTextHeight(this));
}

// ---- Card-content slots.

ZVCardContent *ZVField::GetCardContent(uint32_t p_card_id, bool p_copy)
{
    if (GetFlag(kZVFieldFlagSharedText))
        p_card_id = 0;
    StoreCurrentParagraphs();
    if (p_copy)
    {
        ZVCardContent *t_record = FindCardContent(p_card_id, false);
        return t_record != nullptr ? new (std::nothrow) ZVCardContent(*t_record, this)
                                   : new (std::nothrow) ZVCardContent(p_card_id);
    }
    // Text under id 0 is not taken out of the field: the caller gets an empty record with id 0.
    // ReplaceCardContent recognises that id on a shared field and discards the record, so the
    // shared text stays where it is.
    if (p_card_id == 0)
        return new (std::nothrow) ZVCardContent(0);
    ZVCardContent *t_record = FindCardContent(p_card_id, false);
    if (t_record == nullptr)
        return new (std::nothrow) ZVCardContent(p_card_id);
    // The record on show is about to leave, so its paragraphs are closed and the field's pointers
    // into them cleared; otherwise they would point at text the caller may delete.
    if (t_record == m_contents && IsOpen())
    {
        CloseRing(m_paragraphs);
        m_paragraphs = nullptr;
        m_top_paragraph = nullptr;
        m_focus_paragraph = nullptr;
    }
    t_record->RemoveFrom(m_contents);
    return t_record;
}

// Takes ownership of p_record in every case, deleting it when the field has no use for it. It
// replaces the record the card has, and a shared field files it under 0 whatever card is named.
void ZVField::ReplaceCardContent(ZVCardContent *p_record, uint32_t p_card_id)
{
    if (p_record == nullptr)
        return;
    if (GetFlag(kZVFieldFlagSharedText))
    {
        if (p_record->GetId() == 0)
        {
            delete p_record;
            return;
        }
        p_card_id = 0;
    }
    bool t_shown = IsOpen() && m_contents != nullptr && m_contents->GetId() == p_card_id;
    if (t_shown)
    {
        // The paragraphs are closed and stored in their record before the pointers are cleared, so
        // that deleting the old record below deletes them too.
        CloseRing(m_paragraphs);
        StoreCurrentParagraphs();
        m_paragraphs = nullptr;
        m_top_paragraph = nullptr;
        m_focus_paragraph = nullptr;
    }
    if (ZVCardContent *t_old = FindCardContent(p_card_id, false))
    {
        t_old->RemoveFrom(m_contents);
        delete t_old;
    }
    p_record->SetId(p_card_id);
    p_record->InsertAtFront(m_contents);
    if (IsOpen() && (t_shown || ResolveCardId(0) == p_card_id))
    {
        m_paragraphs = p_record->GetParagraphs(this);
        ShowParagraphs();
        Redraw();
    }
}

// Drops the records of cards that don't carry this field, and on a shared field those of all
// cards, leaving id 0. The record at the head of an open field is kept in either case, as
// m_paragraphs points into it.
void ZVField::CompactCardContent()
{
    StoreCurrentParagraphs();
    ZVStack *t_stack = ZVStackFromObject(GetStack().Get());
    // A card lists the outermost group and not the fields inside it, so for a grouped field it is
    // the group's id that is looked for.
    ZVObject *t_placed = ZVGroupOutermost(this);
    auto t_placed_on_some_card = [&](uint32_t p_card_id) {
        if (t_stack == nullptr || t_stack->GetCards() == nullptr)
            return false;
        ZVCard *t_card = t_stack->GetCards();
        do
        {
            if (t_card->GetId() == p_card_id)
                return t_card->HasControlId(t_placed->GetId());
            t_card = static_cast<ZVCard *>(t_card->Next());
        } while (t_card != t_stack->GetCards());
        return false;
    };
    if (m_contents == nullptr)
        return;
    ZVCardContent *t_record = m_contents;
    bool t_more = true;
    while (t_more && m_contents != nullptr)
    {
        // The next record is read before the current one can be deleted. The walk ends when the
        // next record is the head again; if the head itself was dropped the ring has a new head,
        // so the walk goes on as long as any record is left.
        ZVCardContent *t_next = static_cast<ZVCardContent *>(t_record->Next());
        t_more = t_next != m_contents;
        uint32_t t_id = t_record->GetId();
        bool t_drop = t_id != 0 && (GetFlag(kZVFieldFlagSharedText) || !t_placed_on_some_card(t_id));
        if (t_drop && !(IsOpen() && t_record == m_contents))
        {
            bool t_was_head = t_record == m_contents;
            t_record->RemoveFrom(m_contents);
            delete t_record;
            if (t_was_head)
                t_more = m_contents != nullptr;
        }
        t_record = t_next;
    }
}

// Leaves the head record as the field's whole text and deletes the others. Unless the text is
// shared, the record is refiled under the current card's id, so that the next open finds it there.
void ZVField::CollapseCardContent()
{
    StoreCurrentParagraphs();
    if (m_contents == nullptr)
        return;
    ZVCardContent *t_head = m_contents;
    while (t_head->Next() != t_head)
    {
        ZVCardContent *t_other = static_cast<ZVCardContent *>(t_head->Next());
        t_other->RemoveFrom(m_contents);
        delete t_other;
    }
    if (ZVParagraph *t_ring = t_head->PeekParagraphs())
        ZVParagraphListSetOwner(t_ring, this);
    if (!GetFlag(kZVFieldFlagSharedText))
        t_head->SetId(CurrentCardId());
    if (IsOpen())
    {
        ResetSelectionState();
        Recompute();
    }
}

// Changes where the text is filed without changing what an open field shows. Sharing a field open
// on card 1005 moves its text from record 1005 to record 0; unsharing moves it from 0 to the
// current card's record. On a closed field just the flag changes.
void ZVField::SetSharedText(bool p_shared)
{
    if (GetFlag(kZVFieldFlagSharedText) == p_shared)
        return;
    bool t_open = IsOpen() && m_contents != nullptr && m_paragraphs != nullptr;
    ZVCardContent *t_head = m_contents;
    // This runs before the flag changes, while the head is still the record the shown paragraphs
    // belong to. The lookup after it depends on the new flag, since ResolveCardId answers 0 for
    // shared text.
    if (t_open)
        StoreCurrentParagraphs();
    SetFlag(kZVFieldFlagSharedText, p_shared);
    if (!t_open)
        return;
    ZVCardContent *t_record = FindCardContent(ResolveCardId(0), true);
    if (t_record == nullptr || t_record == t_head)
        return;
    // Both rings are taken out of their records before either is set, because SetParagraphs
    // overwrites a ring without freeing it. The record that now holds the shown text then moves to
    // the front to be the head.
    ZVParagraph *t_shown = t_head->TakeParagraphs();
    ZVParagraph *t_held = t_record->TakeParagraphs();
    t_record->SetParagraphs(t_shown);
    t_head->SetParagraphs(t_held);
    t_record->MoveToFront(m_contents);
    m_paragraphs = t_shown;
    RelayoutKeepScroll();
}

// ---- Combo-box entry.

void ZVField::SetupAsComboEntry(ZVObject *p_button, ZVStringRef p_text)
{
    SetOwner(p_button);
    m_id = p_button->GetId();
    SetName(p_button->GetName());
    m_border_width = 0;
    // With this look, text sizes below 11 get the larger top margin: size 10 gives 9, size 11
    // gives 5.
    if (g_engine.look_and_feel == kZVLookAndFeelWindows95)
    {
        m_top_margin = ZVObjectGetEffectiveTextSize(p_button) < 11 ? 9 : 5;
        m_left_margin = 4;
    }
    else
        m_top_margin = 6;
    // The flags are replaced as a whole, not added to. With shared text set, the entry's text is
    // filed under 0 and does not depend on a card.
    m_flags = kZVFieldFlagSharedText | kZVFieldFlagFixedLineHeight | kZVFieldFlagDontWrap | kZVFieldFlagAutoTab |
              kZVObjectFlagTraversalOn | kZVObjectFlagVisible | kZVObjectFlagThreeD | kZVObjectFlagOpaque |
              kZVObjectFlagShowBorder;
    SetPlainText(0, p_text != nullptr ? p_text : kZVEmptyString, false);
}

void ZVField::SetupAsMenuList(ZVObject *p_button, ZVStringRef p_text, uint16_t p_text_height, bool p_scrollbar)
{
    SetOwner(p_button);
    SetName(p_button->GetName());
    m_flags = kZVFieldFlagSharedText | kZVFieldFlagFixedLineHeight | kZVFieldFlagDontWrap | kZVFieldFlagLockText |
              kZVFieldFlagListBehavior | kZVObjectFlagVisible | kZVObjectFlagOpaque;
    m_border_width = 0;
    // The text's origin lies 6 above the top margin, so these margins put the first row at the list's top.
    m_top_margin = 6;
    m_bottom_margin = 6;
    // The qualified name picks the object's own text height, here the height of a row, and not the
    // field member that Recompute fills with the height of the whole text.
    ZVObject::m_text_height = p_text_height;
    SetState(kZVFieldStateMenuList, true);
    SetPlainText(0, p_text != nullptr ? p_text : kZVEmptyString, false);
    // The bar is added last because the assignment to m_flags above would wipe out its scrollbar
    // flag, and because the bar copies the opaque flag set there.
    if (p_scrollbar)
        SetHasScrollbar(true, true);
}

// ---- Clone.

ZVControl *ZVField::Clone(bool p_attach, uint32_t p_placement, bool p_invisible)
{
    StoreCurrentParagraphs();
    ZVField *t_copy = new (std::nothrow) ZVField(*this);
    if (t_copy != nullptr && p_attach)
        t_copy->Attach(p_placement, p_invisible);
    return t_copy;
}

// ---- Scrolling (clamped to the text once layout measures it).

bool ZVField::HScroll(int32_t p_delta, bool p_redraw)
{
    int32_t t_new = m_hscroll + p_delta;
    int32_t t_limit = m_left_margin + m_right_margin + int32_t(m_formatted_width) - 4 - ZVFieldGetViewWidth(this);
    if (t_new > t_limit)
        t_new = t_limit;
    if (t_new < 0)
        t_new = 0;
    if (t_new == m_hscroll)
        return false;
    m_hscroll = t_new;
    if (p_redraw)
        Redraw();
    return true;
}

bool ZVField::VScroll(int32_t p_delta, bool p_redraw)
{
    int32_t t_new = m_vscroll + p_delta;
    // A text height of 500 with margins of 8 and 8 in a view 200 high gives 500 + 8 + 8 - 12 - 200
    // = 304 as the furthest scroll.
    int32_t t_limit = m_text_height + m_top_margin + m_bottom_margin - 12 - ZVFieldGetViewHeight(this);
    if (t_new > t_limit)
        t_new = t_limit;
    if (t_new < 0)
        t_new = 0;
    if (t_new == m_vscroll)
        return false;
    m_vscroll = t_new;
    if (p_redraw)
        Redraw();
    return true;
}

// ---- Margins: an open field lays its text out again.

void ZVField::SetLeftMargin(ZVExecContext &x_context, int32_t p_value)
{
    ZVControl::SetLeftMargin(x_context, p_value);
    RelayoutKeepScroll();
}

void ZVField::SetRightMargin(ZVExecContext &x_context, int32_t p_value)
{
    ZVControl::SetRightMargin(x_context, p_value);
    RelayoutKeepScroll();
}

void ZVField::SetTopMargin(ZVExecContext &x_context, int32_t p_value)
{
    ZVControl::SetTopMargin(x_context, p_value);
    RelayoutKeepScroll();
}

void ZVField::SetBottomMargin(ZVExecContext &x_context, int32_t p_value)
{
    ZVControl::SetBottomMargin(x_context, p_value);
    RelayoutKeepScroll();
}

void ZVField::SetMargins(ZVExecContext &x_context, const ZVControlMargins &p_margins)
{
    ZVControl::SetMargins(x_context, p_margins);
    RelayoutKeepScroll();
}

// The offsets are saved because ResetSelectionState sets them to 0. Scrolling from 0 by the saved
// amount then restores them, clamped to the new measurements; that is why Recompute has to come
// first.
void ZVField::RelayoutKeepScroll()
{
    if (!IsOpen())
        return;
    int32_t t_h = m_hscroll, t_v = m_vscroll;
    Recompute();
    ResetSelectionState();
    HScroll(t_h, false);
    VScroll(t_v, false);
    ResetScrollbars(true);
    Redraw();
}

// Keeps the selection and the scroll. Scrolling by 0 still applies the limits, so an offset of 304
// becomes 104 when the text has shrunk by 200.
void ZVField::RelayoutReclamp()
{
    if (!IsOpen())
        return;
    Recompute();
    HScroll(0, false);
    VScroll(0, false);
    ResetScrollbars(true);
    Redraw();
}

void ZVField::RelayoutFromTop()
{
    if (!IsOpen())
        return;
    Recompute();
    ResetSelectionState();
    HScroll(0, false);
    VScroll(0, false);
    ResetScrollbars(false);
    Redraw();
}

void ZVField::TextChanged()
{
    SignalPropertyChanged(572);
    if (IsOpen())
    {
        Recompute();
        Redraw();
    }
}

void ZVField::SignalTextChanged()
{
    // A handler of the message may change the text again; the state stops that change from sending
    // a second message from inside the first.
    if (GetState(kZVFieldStateSendingTextChanged))
        return;
    SignalPropertyChanged(kZVPropertyIdText);
    ZVObjectHandle t_self = GetHandle();
    SetState(kZVFieldStateSendingTextChanged, true);
    Message(ZVNAME("textChanged"));
    // The handler may also have deleted the field, so the handle is checked before the state is
    // touched again.
    if (t_self.IsValid())
        SetState(kZVFieldStateSendingTextChanged, false);
}

// ---- Fields.

void ZVField::SetTabStops(uint16_t *p_tabs, uint16_t p_count)
{
    ZVMemoryDeleteArray(m_tabs);
    m_tabs = p_count != 0 ? p_tabs : nullptr;
    m_tab_count = p_count;
    if (p_count == 0)
        ZVMemoryDeleteArray(p_tabs);
    SetFlag(kZVFieldFlagTabStops, p_count != 0);
}

void ZVField::SetTabAlignments(int32_t *p_aligns, uint16_t p_count)
{
    ZVMemoryDeleteArray(m_tab_aligns);
    m_tab_aligns = p_count != 0 ? p_aligns : nullptr;
    m_tab_align_count = p_count;
    if (p_count == 0)
        ZVMemoryDeleteArray(p_aligns);
}

void ZVField::SetLabel(ZVStringRef p_label)
{
    // The new label is retained before the old one is released, so setting the label to the string
    // it already holds can't free it in between. A null or empty label is kept as null.
    ZVStringRef t_old = m_label;
    m_label = p_label != nullptr && !ZVStringIsEmpty(p_label) ? ZVValueRetain(p_label) : nullptr;
    if (t_old != nullptr)
        ZVValueRelease(t_old);
}

void ZVField::ConfigureScrollbar(ZVControl *p_bar)
{
    AdoptEmbeddedScrollbar(p_bar);
    // A field's bars are opaque with it: a transparent field shows its card through its bars too.
    p_bar->SetFlag(kZVObjectFlagOpaque, GetFlag(kZVObjectFlagOpaque));
}

ZVControl *ZVField::MakeScrollbar(bool)
{
    ZVControl *t_bar = ZVScrollbarCreate();
    if (t_bar != nullptr)
        ConfigureScrollbar(t_bar);
    return t_bar;
}

// Turning a bar on when it exists, or off when it doesn't, changes just the flag. If no bar can be
// made, the flag is still set and the pointer stays null.
void ZVField::SetHasScrollbar(bool p_vertical, bool p_on)
{
    uint32_t t_flag = p_vertical ? kZVFieldFlagVScrollbar : kZVFieldFlagHScrollbar;
    ZVControl *&t_bar = p_vertical ? m_vscrollbar : m_hscrollbar;
    SetFlag(t_flag, p_on);
    if (p_on && t_bar == nullptr)
    {
        t_bar = MakeScrollbar(p_vertical);
        if (t_bar != nullptr)
        {
            // The field's scrollbar width sets the bar's thickness: its width when vertical, its
            // height when horizontal.
            ZVRectangle t_rect = t_bar->GetRect();
            if (p_vertical)
                t_rect.width = m_scrollbar_width;
            else
                t_rect.height = m_scrollbar_width;
            t_bar->SetRect(t_rect);
            if (IsOpen())
                t_bar->Open();
        }
    }
    else if (!p_on && t_bar != nullptr)
    {
        bool t_owned =
            !GetState(p_vertical ? kZVFieldStateVScrollbarNotOwned : kZVFieldStateHScrollbarNotOwned);
        // A bar can be open as many times as its field, so it is closed until its count is zero
        // before it is deleted or let go.
        while (t_bar->IsOpen())
            t_bar->Close();
        if (t_owned)
            delete t_bar;
        t_bar = nullptr;
    }
}

// ---- Free forms.

ZVField *ZVFieldCast(ZVObject *p_object)
{
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypeField)
        return nullptr;
    ZVControl *t_control = ZVControlCast(p_object);
    if (t_control == nullptr)
        return nullptr;
    for (const ZVPropertyTable *t_table = t_control->GetPropertyTable(); t_table != nullptr; t_table = t_table->parent)
        if (t_table == &kZVFieldPropertyTable)
            return static_cast<ZVField *>(t_control);
    return nullptr;
}

ZVControl *ZVFieldCreate()
{
    return new (std::nothrow) ZVField();
}

