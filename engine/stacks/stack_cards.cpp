// The stack's card operations: going to a card, adding and removing cards, stepping, marking, sorting and
// the card-by-card search of find.
//
// Going to a card sends messages, and any handler may go elsewhere, close the stack or delete cards: each
// step that follows a send first checks that the card it works on is still the current one of an open
// stack, and the objects are held by handle across the sends.
#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/input_services.h"
#include "engine/objects/stack_services.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/recent_card_list.h"
#include "engine/objects/redraw.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/sort_services.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_visual_effects.h"
#include "engine/stacks/stack_private.h"
#include "foundation/proper_list.h"
#include "foundation/string_compare.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/screen.h"

// Find modes whose text is a list of words (the others search for the whole text).
static bool FindModeSplitsWords(uint32_t p_mode)
{
    return p_mode == 1 || p_mode == 3 || p_mode == 4;
}

static ZVCard *NextCard(ZVCard *p_card)
{
    return static_cast<ZVCard *>(p_card->Next());
}

// ---- Going to a card.

uint32_t ZVStack::SetCard(ZVCard *p_card, bool p_effects, bool p_record)
{
    if (p_card == nullptr || GetState(kZVStackStateClosing))
        return 1;
    if (IsEditingGroup() && p_card != m_current_card)
        ZVStackStopEditingGroup(this);
    if (!IsOpen())
    {
        m_current_card = p_card;
        return 1;
    }

    // Queued effects start from the card as it is now (or as it was when the screen was locked for them).
    if (ZVRedrawCountVisualEffects() != 0)
        ZVStackSnapshotForEffects(this, nullptr);
    ZVRedrawLockScreen();
    ZVObjectHandle t_self = GetHandle();
    ZVObjectHandle t_new = p_card->GetHandle();
    ZVCard *t_old = m_current_card;
    ZVObjectHandle t_old_handle = t_old != nullptr ? t_old->GetHandle() : ZVObjectHandle();
    bool t_old_lock = g_engine.lock_messages;
    bool t_error = false;
    bool t_refocus = false;
    bool t_changed = p_card != t_old;

    // Still this stack, still open, and still on the card the step expects (which still exists).
    auto t_current_is = [&](ZVCard *p_expected) {
        if (!t_self.IsValid() || !IsOpen() || m_current_card != p_expected)
            return false;
        if (p_expected == p_card)
            return t_new.IsValid();
        return p_expected == nullptr || t_old_handle.IsValid();
    };

    if (t_changed)
    {
        ZVFindClearFound();
        if (t_old != nullptr && GetState(kZVObjectStateKeyFocused))
        {
            t_old->KeyUnfocus();
            t_refocus = true;
        }
        if (t_old != nullptr)
        {
            t_error = !t_old->CloseControls();
            if (!t_error && t_old_handle.IsValid())
                t_error = t_old->Message(kZVNameCloseCard) == kZVExecStatusError;
            if (!t_error && t_current_is(t_old) && t_old_handle.IsValid() && t_new.IsValid())
                t_error = !t_old->CloseBackgrounds(p_card);
        }
        if (!t_error && t_current_is(t_old) && t_new.IsValid())
        {
            if (p_record && GetFlag(kZVStackFlagDynamicPaths))
                g_engine.dynamic_card.Set(p_card);
            if (t_old != nullptr && t_old_handle.IsValid())
                ZVScreenCancelMessages(t_old, kZVNameIdle);
            m_current_card = p_card;
            p_card->Open();
            if (t_old != nullptr && t_old_handle.IsValid())
                t_old->Close();
            // The window's bar is the menubar group as the new card holds it, or none; the card then takes
            // the content's size, the bar's rows included.
            int32_t t_scroll = m_vertical_scroll;
            UpdateMenuBarScroll();
            if (t_scroll != m_vertical_scroll)
                UpdateMenuBar();
            ZVRectangle t_content = GetContentRect();
            p_card->SetSize(t_content.width, t_content.height);

            if (t_current_is(p_card))
                t_error = !p_card->OpenBackgrounds(true, t_old_handle.IsValid() ? t_old : nullptr);
            if (!t_error && t_current_is(p_card))
                t_error = p_card->Message(kZVNamePreOpenCard) == kZVExecStatusError;
            if (!t_error && t_current_is(p_card))
                t_error = !p_card->OpenControls(true);
        }

        if (t_error || !t_current_is(p_card))
        {
            ZVRedrawUnlockScreen();
            if (!t_self.IsValid() || m_current_card != p_card)
                return 1;
            DirtyAll();
            MarkTitleStale();
            return 0;
        }

        g_engine.lock_messages = true;
        if (m_mode == kZVWindowModeTopLevel || m_mode == kZVWindowModeTopLevelLocked)
            MarkTitleStale();
        if (p_effects)
            g_recent_cards.AddCard(p_card);
        DirtyAll();
    }

    ZVRedrawUnlockScreen();
    if (!ZVRedrawIsScreenLocked())
        g_zv_stack_services->play_visual_effects(this);
    g_engine.lock_messages = t_old_lock;

    if (t_old != nullptr && t_changed)
    {
        ZVCard *t_previous = t_old_handle.IsValid() ? t_old : nullptr;
        bool t_ok = t_current_is(p_card) && p_card->OpenBackgrounds(false, t_previous);
        if (t_ok && t_current_is(p_card))
            t_ok = p_card->Message(kZVNameOpenCard) != kZVExecStatusError;
        if (t_ok && t_current_is(p_card))
            p_card->OpenControls(false);
    }

    if (t_refocus && t_self.IsValid() && m_current_card != nullptr)
        m_current_card->KeyFocus();

    if (t_changed && t_self.IsValid() && t_new.IsValid() && g_zv_input_services->get_mouse_stack() == this &&
        m_current_card == p_card)
        p_card->Message(kZVNameMouseEnter);
    return 1;
}

void ZVStack::EnterCard()
{
    ResetCursor(true);
    if (m_current_card != nullptr)
        m_current_card->Message(kZVNameMouseEnter);
}

// ---- Adding and removing.

void ZVStack::AppendCard(ZVCard *p_card)
{
    p_card->SetOwner(this);
    if (m_cards != nullptr)
    {
        ZVCard *t_after = m_current_card != nullptr ? m_current_card : static_cast<ZVCard *>(m_cards->Prev());
        t_after->InsertAfter(p_card);
        SetCard(p_card, true, false);
    }
    else
    {
        p_card->AppendTo(m_cards);
        m_current_card = p_card;
    }
    p_card->Message(kZVNameNewCard);
}

void ZVStack::RemoveCard(ZVCard *p_card)
{
    if (GetState(kZVStackStateClosing))
    {
        if (m_current_card == p_card)
            m_current_card = p_card->IsAlone() ? nullptr : NextCard(p_card);
        p_card->Close();
        p_card->RemoveFrom(m_cards);
        if (m_cards == nullptr)
            EnsureCard();
    }
    else
    {
        if (m_current_card == p_card)
            SetCard(NextCard(p_card), true, false);
        if (m_current_card == p_card)
        {
            // The only card: a stack never stays without one.
            ZVCard *t_fresh = new ZVCard();
            t_fresh->SetSize(m_rect.width, m_rect.height);
            ZVStackAssignCardId(this, t_fresh);
            AppendCard(t_fresh);
        }
        if (m_current_card == p_card)
        {
            // A handler kept the card current; it stays out of the list all the same.
            m_current_card = p_card->IsAlone() ? nullptr : NextCard(p_card);
            p_card->Close();
        }
        p_card->RemoveFrom(m_cards);
        MarkTitleStale();
    }
    g_recent_cards.RemoveCard(p_card);
    g_pushed_cards.RemoveCard(p_card);
}

// ---- Stepping.

void ZVStack::StepCards(uint16_t p_count)
{
    if (m_current_card == nullptr)
        return;
    uint32_t t_count = p_count < 1 ? 1 : p_count;
    // The walk itself goes to every card it stops at; only the qualifying ones count.
    bool t_marked_only = GetMarkedOnly();
    ClearMarkedOnly();
    ZVObjectHandle t_self = GetHandle();
    ZVCard *t_card = m_current_card;
    ZVCard *t_start = t_card;
    while (t_count > 0 && t_self.IsValid())
    {
        t_card = NextCard(t_card);
        bool t_qualifies = !t_marked_only || t_card->IsMarked();
        if (!t_qualifies)
        {
            if (t_card == t_start)
                break;
            continue;
        }
        SetCard(t_card, true, false);
        if (!t_self.IsValid() || m_current_card == nullptr)
            break;
        t_card = m_current_card;
        t_start = t_card;
        t_count -= 1;
        if (t_count > 0 && g_engine.screen != nullptr && g_engine.screen->CheckAbortKey())
        {
            g_exec_errors.Add(kZVExecErrorStepAborted, 0, 0);
            break;
        }
    }
    if (t_self.IsValid() && t_marked_only)
        SetMarkedOnly();
}

// ---- Marking.

void ZVStack::MarkCards(ZVExecContext &x_context, ZVExpression *p_condition, bool p_mark)
{
    ZVCard *t_first = GetCardList();
    if (t_first == nullptr)
        return;
    if (p_condition == nullptr)
    {
        ZVCard *t_card = t_first;
        do
        {
            t_card->SetMarked(p_mark);
            t_card = NextCard(t_card);
        } while (t_card != t_first);
        return;
    }

    // Each card in turn is the current card, quietly, while the condition is evaluated.
    ZVCard *t_saved = m_current_card;
    ZVErrorSuppression t_quiet;
    ZVCard *t_card = t_first;
    do
    {
        m_current_card = t_card;
        ZVAutoRelease<ZVBooleanRef> t_value;
        bool t_true = x_context.EvalExprAsBoolean(p_condition, kZVExecErrorMarkCondition, t_value.Out()) &&
                      t_value.Get() == kZVTrue;
        if (x_context.HasError())
            x_context.SetStatus(kZVExecStatusNormal);
        else if (t_true)
            t_card->SetMarked(p_mark);
        t_card = NextCard(t_card);
    } while (t_card != t_first);
    m_current_card = t_saved;
}

void ZVStack::MarkCardsByFind(ZVExecContext &x_context, uint32_t p_mode, ZVStringRef p_text, ZVChunk *p_field,
                              bool p_mark)
{
    ZVAutoRelease<ZVProperListRef> t_words;
    if (!SplitFindText(p_text, p_mode, t_words.Out()))
        return;
    ZVCard *t_first = GetCardList();
    if (t_first == nullptr)
        return;
    ZVCard *t_card = t_first;
    do
    {
        // Marking looks for the text without moving the find command's found text.
        if (FindOnCard(x_context, t_card, p_mode, t_words.Get(), p_field, false))
            t_card->SetMarked(p_mark);
        t_card = NextCard(t_card);
    } while (t_card != t_first);
}

// ---- Sorting.

bool ZVStack::SortCards(ZVExecContext &x_context, uint32_t p_direction, uint32_t p_type, ZVExpression *p_key,
                        bool p_marked_only)
{
    if (p_key == nullptr || m_cards == nullptr)
        return false;
    if (IsEditingGroup())
        ZVStackStopEditingGroup(this);
    ZVObjectHandle t_self = GetHandle();
    // Scripts of the key name "this stack" and "this card": the default stack is this one meanwhile.
    ZVObject *t_old_default = ZVEngineGetDefaultStack();
    ZVObjectHandle t_old_default_handle = t_old_default != nullptr ? t_old_default->GetHandle() : ZVObjectHandle();
    ZVEngineSetDefaultStack(this);

    // Keys computed with each card as the current card, from the current one round the list. Unmarked
    // cards of a marked-only sort take no part and follow the sorted ones in their order, whatever the
    // direction.
    std::vector<ZVSortItem> t_items;
    std::vector<ZVCard *> t_unmarked;
    {
        ZVErrorSuppression t_quiet;
        ZVCard *t_saved = m_current_card != nullptr ? m_current_card : m_cards;
        ZVCard *t_card = t_saved;
        do
        {
            if (p_marked_only && !t_card->IsMarked())
                t_unmarked.push_back(t_card);
            else
            {
                m_current_card = t_card;
                t_items.push_back(ZVSortItem{nullptr, 0.0, nullptr});
                uint32_t t_index = uint32_t(t_items.size() - 1);
                g_zv_sort_services->add_item(x_context, t_items.data(), t_index, p_type, kZVEmptyString, p_key,
                                             t_card);
                if (x_context.HasError())
                    x_context.SetStatus(kZVExecStatusNormal);
            }
            if (!t_self.IsValid())
                break;
            t_card = NextCard(t_card);
        } while (t_card != t_saved);
        if (t_self.IsValid())
            m_current_card = t_saved;
    }
    g_zv_sort_services->sort_items(t_items.data(), uint32_t(t_items.size()), p_direction, p_type,
                                   x_context.GetStringComparisonOptions());
    if (!t_self.IsValid())
    {
        ZVEngineSetDefaultStack(t_old_default_handle.Get());
        return true;
    }

    // Relink in the sorted order.
    for (ZVSortItem &t_item : t_items)
        static_cast<ZVCard *>(t_item.payload)->RemoveFrom(m_cards);
    for (ZVCard *t_card : t_unmarked)
        t_card->RemoveFrom(m_cards);
    for (ZVSortItem &t_item : t_items)
        static_cast<ZVCard *>(t_item.payload)->AppendTo(m_cards);
    for (ZVCard *t_card : t_unmarked)
        t_card->AppendTo(m_cards);
    SetCard(m_cards, false, false);
    MarkTitleStale();
    ZVEngineSetDefaultStack(t_old_default_handle.Get());
    return true;
}

// ---- Find, and the found text.

namespace
{
ZVObjectHandle s_found_field;

// The found field is forgotten without dropping its found text (a find going to the card of its match).
ZVObjectHandle TakeFoundField()
{
    ZVObjectHandle t_field;
    t_field.Swap(s_found_field);
    return t_field;
}
} // namespace

ZVObject *ZVFindGetFoundField()
{
    return s_found_field.Get();
}

void ZVFindSetFoundField(ZVObject *p_field)
{
    ZVObject *t_old = s_found_field.Get();
    s_found_field.Set(p_field);
    if (t_old != nullptr && t_old != p_field)
        ZVFieldClearFound(t_old);
}

void ZVFindClearFound()
{
    ZVObject *t_field = s_found_field.Get();
    s_found_field.Release();
    if (t_field != nullptr)
        ZVFieldClearFound(t_field);
}

bool ZVStack::SplitFindText(ZVStringRef p_text, uint32_t p_mode, ZVProperListRef &r_words)
{
    ZVAutoRelease<ZVProperListRef> t_list;
    if (!ZVProperListCreateMutable(t_list.Out()))
        return false;
    if (!FindModeSplitsWords(p_mode))
    {
        if (!ZVProperListPushElementOntoBack(t_list.Get(), p_text))
            return false;
        return ZVProperListCopy(t_list.Get(), r_words);
    }
    uint32_t t_length = ZVStringGetLength(p_text);
    uint32_t t_index = 0;
    while (t_index < t_length)
    {
        while (t_index < t_length && ZVStringGetCharAtIndex(p_text, t_index) == ' ')
            t_index += 1;
        uint32_t t_start = t_index;
        while (t_index < t_length && ZVStringGetCharAtIndex(p_text, t_index) != ' ')
            t_index += 1;
        if (t_index == t_start)
            break;
        ZVAutoRelease<ZVStringRef> t_word;
        if (!ZVStringCopySubstring(p_text, ZVRangeMake(t_start, t_index - t_start), t_word.Out()) ||
            !ZVProperListPushElementOntoBack(t_list.Get(), t_word.Get()))
            return false;
    }
    return ZVProperListCopy(t_list.Get(), r_words);
}

bool ZVStack::FindOnCard(ZVExecContext &x_context, ZVCard *p_card, uint32_t p_mode, ZVProperListRef p_words,
                         ZVChunk *p_field, bool p_first)
{
    uint32_t t_count = ZVProperListGetLength(p_words);
    if (t_count == 0)
        return false;
    ZVObject *t_field = nullptr;
    if (p_field != nullptr)
    {
        // The field must be on this card, or named without a card.
        uint32_t t_part = 0;
        ZVErrorSuppression t_quiet;
        if (!p_field->GetObjectOptional(x_context, t_field, t_part, true) || t_field == nullptr ||
            t_field->GetType() != kZVChunkTypeField)
        {
            x_context.SetStatus(kZVExecStatusNormal);
            return false;
        }
        if (t_part != 0 && t_part != p_card->GetId())
            return false;
        if (!p_card->HasObjectRef(t_field) && !(t_field->GetOwner() != nullptr && t_field->GetOwner() != p_card &&
                                                t_field->GetOwner()->GetType() == kZVChunkTypeGroup &&
                                                p_card->HasControlId(t_field->GetOwner()->GetId())))
            return false;
    }
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVStringRef t_word = static_cast<ZVStringRef>(ZVProperListFetchElementAtIndex(p_words, i));
        // Only the first word is marked: the others need only be on the card too.
        bool t_mark = p_first && i == 0;
        ZVObject *t_matched = t_field;
        bool t_found = t_field != nullptr ? ZVFieldFind(t_field, x_context, p_card->GetId(), p_mode, t_word, t_mark)
                                          : p_card->Find(x_context, p_mode, t_word, t_mark, &t_matched);
        if (!t_found)
            return false;
        if (t_mark && t_matched != nullptr)
            ZVFindSetFoundField(t_matched);
    }
    return true;
}

void ZVStack::Find(ZVExecContext &x_context, uint32_t p_mode, ZVStringRef p_text, ZVChunk *p_field)
{
    ZVAutoRelease<ZVProperListRef> t_words;
    if (!SplitFindText(p_text, p_mode, t_words.Out()))
        return;
    if (!EnsureCard())
        return;
    ZVObjectHandle t_self = GetHandle();
    ZVCard *t_start = m_current_card;
    ZVObjectHandle t_start_handle = t_start->GetHandle();
    ZVCard *t_card = t_start;
    do
    {
        if (FindOnCard(x_context, t_card, p_mode, t_words.Get(), p_field, true))
        {
            // Going to the card drops the found text of the card left; the match on the new card keeps its.
            if (t_card != m_current_card)
            {
                ZVObjectHandle t_found = TakeFoundField();
                SetCard(t_card, true, false);
                if (t_found.IsValid() && ZVFindGetFoundField() == nullptr)
                    ZVFindSetFoundField(t_found.Get());
            }
            if (!t_self.IsValid())
                return;
            if (IsOpen() && ZVFindGetFoundField() != nullptr)
                ZVFieldScrollToFound(ZVFindGetFoundField());
            x_context.ClearResult();
            return;
        }
        ZVFindClearFound();
        t_card = NextCard(t_card);
    } while (t_card != t_start && t_self.IsValid());
    if (!t_self.IsValid())
        return;
    if (t_start_handle.IsValid())
        m_current_card = t_start;
    DirtyAll();
    x_context.SetResultNativeString("not found");
}

// ---- The stack's card operations for parts that know it as ZVObject.

void ZVStackSetCard(ZVObject *p_stack, ZVObject *p_card, uint32_t p_flags)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    ZVCard *t_card = ZVCardCast(p_card);
    if (t_stack != nullptr && t_card != nullptr)
        t_stack->SetCard(t_card, (p_flags & kZVStackSetCardEffects) != 0, (p_flags & kZVStackSetCardRecord) != 0);
}

ZVObject *ZVStack::GetStackCurrentCard() const
{
    return m_current_card;
}

ZVObject *ZVStackGetCurrentCard(ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    return t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
}

void ZVStackEnterCard(ZVObject *p_stack)
{
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->EnterCard();
}
