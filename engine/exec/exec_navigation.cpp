/*
 * Carries out script commands that go to cards, push, pop, find, mark and sort them, and close,
 * save and revert stacks, and answers references to stacks, backgrounds and cards. Forms of go
 * that name a card, and the pop that shows one, meet in GoToCard, which settles the window mode
 * and leaves the showing to ShowCard; moves through the recent cards are left to g_recent_cards.
 * The default stack, the two card lists and g_dispatcher are shared state. Failures are told
 * through the context, as a thrown error, an error status or a text in the result. Closing or
 * opening a stack can destroy it, so code that goes on using one afterwards checks a
 * ZVObjectHandle first.
 */
#include "engine/exec/exec_navigation.h"

#include <cstdio>

#include "engine/controls/group.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/recent_card_list.h"
#include "engine/objects/stack_list.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/functions/function_bodies.h"
#include "engine/script/variable.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/memory.h"
#include "foundation/string_format.h"
#include "platform/system_file_handle.h"
#include "engine/runtime/system_front_end.h"

namespace
{

// The errors of object references that name no background or card.
constexpr uint32_t kZVExecErrorNoBackground = 87;
constexpr uint32_t kZVExecErrorNoCard = 88;

constexpr uint32_t kZVSortAscending = 12;
constexpr uint32_t kZVSortDescending = 13;

// Null when the object is not a card or its stack object is not a stack, so one test in GoToCard
// covers both.
ZVStack *CardStack(ZVObject *p_card)
{
    ZVCard *t_card = ZVCardCast(p_card);
    return t_card != nullptr ? ZVStackFromObject(t_card->GetStackObject()) : nullptr;
}

ZVStack *DefaultStack()
{
    return ZVStackFromObject(ZVEngineGetDefaultStack());
}

// Sets "the result" only when nothing else has.
void SetResultIfEmpty(ZVExecContext &x_context, const char *p_text)
{
    // Empty here means no variable, no value, the null value or an empty string. A value of
    // another type, such as the number 0, counts as set and is kept.
    ZVVariable *t_result = ZVExecGetResultVariable();
    ZVValueRef t_value = t_result != nullptr ? t_result->GetValueRef() : nullptr;
    bool t_empty = t_value == nullptr || t_value == kZVNull ||
                   (ZVValueGetTypeCode(t_value) == kZVValueTypeCodeString && ZVStringIsEmpty((ZVStringRef)t_value));
    if (t_empty)
        x_context.SetResultNativeString(p_text);
}

// The card becomes current and its stack opens in the mode (16: its own); false when a handler error or an
// abort cut either short.
bool ShowCard(ZVStack *p_stack, ZVCard *p_card, uint32_t p_mode, ZVStack *p_parent)
{
    // The raw pointer may dangle once SetCard or OpenInMode has run, so the handle is checked
    // after each before the stack is touched again.
    ZVObjectHandle t_stack(p_stack);
    bool t_ok = true;
    // A card that is already current is not set again, so going to the card on show only reopens
    // its stack. A failed SetCard still lets the stack open, but the answer stays false.
    if (p_stack->GetCurrentCard() != p_card)
        t_ok = p_stack->SetCard(p_card, true, true) != 0;
    if (!t_stack.IsValid())
        return false;
    // The rectangle is read after the card change, so that a stack resized during it opens with
    // its new size.
    ZVRectangle t_rect = p_stack->GetRect();
    if (p_stack->OpenInMode(t_rect, p_mode, p_parent, 0, 0) == 0)
        t_ok = false;
    if (!t_stack.IsValid())
        return false;
    // A stack shown as a document becomes the default stack. The plain screen opens every window with its
    // mode, so the stored mode answers here too.
    uint32_t t_now = p_stack->GetMode();
    if (p_stack->IsOpen() && (t_now == kZVWindowModeTopLevel || t_now == kZVWindowModeTopLevelLocked))
        ZVEngineSetDefaultStack(p_stack);
    return t_ok;
}

// The shared path of the go commands. The order matters: the mode is settled first, then the
// window to take over, then the parent and the visibility, and only then is the card shown. A
// refused go throws before the other stack is closed or a flag is changed.
void GoToCard(ZVExecContext &x_context, ZVObject *p_card, ZVStringRef p_window, uint32_t p_mode,
              uint32_t p_visibility, bool p_this_window)
{
    ZVCard *t_card = ZVCardCast(p_card);
    ZVStack *t_stack = CardStack(p_card);
    if (t_card == nullptr || t_stack == nullptr)
    {
        // A missing card is not a script error: the script runs on and finds the text in the
        // result, unless an earlier step has already left a more exact reason there.
        SetResultIfEmpty(x_context, "No such card");
        return;
    }

    // Callers with no mode of their own pass 0, which is read as the default mode.
    uint32_t t_mode = p_mode == 0 ? uint32_t(kZVGoModeDefault) : p_mode;
    if (t_mode == kZVWindowModePulldown || t_mode == kZVWindowModePopup || t_mode == kZVWindowModeOption)
    {
        // A menu opens over the button that runs the script; this build has no buttons to run one.
        ZVObject *t_running = x_context.GetObject();
        if (t_running == nullptr || t_running->GetType() != kZVChunkTypeButton)
        {
            x_context.Throw(kZVExecErrorGoMenuTarget);
            return;
        }
    }

    // An empty window name counts as no window at all.
    bool t_has_window = p_window != nullptr && !ZVStringIsEmpty(p_window);
    // A stack with a style of its own opens in the mode two above it, so style 1 gives mode 3.
    // This applies only when the script asked for neither a mode nor a window, since those take
    // precedence.
    if (t_mode == kZVGoModeDefault && t_stack->GetStyle() != 0 && !t_has_window && !p_this_window)
        t_mode = t_stack->GetStyle() + 2;

    ZVStack *t_parent = nullptr;
    if (t_has_window || p_this_window)
    {
        ZVStack *t_window_stack = nullptr;
        if (p_this_window)
            t_window_stack = DefaultStack();
        else
        {
            // If the name cannot be created, the window stack stays null and the go fails below
            // just as for an unknown window.
            ZVAutoRelease<ZVNameRef> t_name;
            if (ZVNameCreate(p_window, t_name.Out()))
                t_window_stack = ZVStackFindStackByNameFrom(DefaultStack(), t_name.Get());
        }
        // A window given by name must belong to an open stack. With p_this_window the default
        // stack will do even while closed, and then there is nothing to take over.
        if (t_window_stack == nullptr || (!t_window_stack->IsOpen() && !p_this_window))
        {
            x_context.Throw(kZVExecErrorGoInWindow);
            return;
        }
        // A modal or sheet window cannot be handed to another stack. Going to a card of the stack
        // that already holds the window is still allowed.
        uint32_t t_window_mode = t_window_stack->GetMode();
        if (t_window_stack != t_stack &&
            (t_window_mode == kZVWindowModeModal || t_window_mode == kZVWindowModeSheet))
        {
            x_context.Throw(kZVExecErrorGoInWindow);
            return;
        }
        // Taking over the other stack's window: without platform windows that is closing the other
        // stack and opening this one in its place, with the messages of both.
        if (t_window_stack != t_stack && t_window_stack->IsOpen())
        {
            // Closing the other stack may destroy either stack. The other is therefore fetched
            // again through its handle before DestroyIfUnused, and the go ends quietly if the
            // target itself is gone.
            ZVObjectHandle t_target(t_stack);
            ZVObjectHandle t_other(t_window_stack);
            t_window_stack->Close();
            if (ZVStack *t_closed = ZVStackFromObject(t_other.Get()))
                t_closed->DestroyIfUnused();
            if (!t_target.IsValid())
                return;
        }
        // With a window given, the style rule above was skipped, so a mode that is still the
        // default becomes top level. An explicit mode is kept.
        if (t_mode == kZVGoModeDefault)
            t_mode = kZVWindowModeTopLevel;
    }

    // Sheets and drawers take the default stack as their parent, so the default stack cannot be
    // opened as one: it would be its own parent.
    if ((t_mode == kZVWindowModeSheet || t_mode == kZVWindowModeDrawer) && t_stack == DefaultStack())
    {
        x_context.Throw(kZVExecErrorGoInWindow);
        return;
    }
    if (t_mode == kZVWindowModeSheet || t_mode == kZVWindowModeDrawer)
        t_parent = DefaultStack();

    // An existing window is destroyed before the flag changes, and ShowCard then opens the stack
    // with the new visibility. Without a request for visibility both window and flag are left
    // alone.
    if (p_visibility != kZVGoVisibilityUnchanged)
    {
        if (t_stack->HasWindow())
            t_stack->DestroyWindow(false);
        t_stack->SetFlag(kZVObjectFlagVisible, p_visibility == kZVGoVisibilityVisible);
    }

    // Only the status is set, with no error thrown here, because the failure came from a handler
    // or an abort while the card was being shown.
    if (!ShowCard(t_stack, t_card, t_mode, t_parent))
        x_context.SetStatus(kZVExecStatusError);
}

} // namespace

// ---- Go.

void ZVInterfaceExecGoCardAsMode(ZVExecContext &x_context, ZVObject *p_card, uint32_t p_mode, uint32_t p_visibility,
                                 bool p_this_window)
{
    GoToCard(x_context, p_card, nullptr, p_mode, p_visibility, p_this_window);
}

// Passes mode 0, so with a window name or p_this_window the card opens as top level. With neither,
// this acts like a plain go.
void ZVInterfaceExecGoCardInWindow(ZVExecContext &x_context, ZVObject *p_card, ZVStringRef p_window,
                                   uint32_t p_visibility, bool p_this_window)
{
    GoToCard(x_context, p_card, p_window, 0, p_visibility, p_this_window);
}

// One step back in the recent cards; negative steps go back and positive ones forward.
void ZVInterfaceExecGoRecentCard(ZVExecContext &)
{
    g_recent_cards.GoRelative(-1);
}

void ZVInterfaceExecGoBackOrForward(ZVExecContext &, bool p_forward, double p_count)
{
    // The count is clamped before the cast, since converting a double beyond the int32_t range is
    // undefined. 1e10 becomes 2147483647, -3 becomes 0, and 2.9 is cut to 2. As the result is
    // never negative, negating it below cannot overflow.
    int32_t t_count = p_count >= 2147483647.0 ? 2147483647 : p_count <= 0.0 ? 0 : int32_t(p_count);
    g_recent_cards.GoRelative(p_forward ? t_count : -t_count);
}

void ZVInterfaceExecGoStartOrFinish(ZVExecContext &, bool p_start)
{
    g_recent_cards.GoEnd(p_start);
}

// A null card means the home stack's current card. EnsureCard comes first so that there is a card
// to ask for. Without a home stack the card stays null and GoToCard puts "No such card" in the
// result.
void ZVInterfaceExecGoHome(ZVExecContext &x_context, ZVObject *p_card)
{
    ZVObject *t_card = p_card;
    if (t_card == nullptr)
        if (ZVStack *t_home = ZVStackFromObject(ZVDispatcherGetHomeStack()))
        {
            t_home->EnsureCard();
            t_card = t_home->GetCurrentCard();
        }
    GoToCard(x_context, t_card, nullptr, 0, kZVGoVisibilityUnchanged, false);
}

// ---- Push and pop.

void ZVInterfaceExecPushCard(ZVExecContext &, ZVObject *p_card)
{
    // Null is ignored, so the callers below can pass on whatever card they found.
    if (p_card != nullptr)
        g_pushed_cards.Push(p_card);
}

// Pushes the card one step back, or the current entry of the recent cards when there is no earlier
// one.
void ZVInterfaceExecPushRecentCard(ZVExecContext &x_context)
{
    ZVObject *t_card = g_recent_cards.GetRelative(-1);
    if (t_card == nullptr)
        t_card = g_recent_cards.GetCurrentCard();
    ZVInterfaceExecPushCard(x_context, t_card);
}

// The card comes from the default stack, and nothing is pushed when there is none.
void ZVInterfaceExecPushCurrentCard(ZVExecContext &x_context)
{
    ZVStack *t_stack = DefaultStack();
    if (t_stack == nullptr)
        return;
    t_stack->EnsureCard();
    ZVInterfaceExecPushCard(x_context, t_stack->GetCurrentCard());
}

// A handle is popped rather than a pointer, because the card may have been deleted since it was
// pushed. In that case, or with nothing pushed, the entry is used up and the command does nothing.
void ZVInterfaceExecPopCard(ZVExecContext &x_context)
{
    ZVObjectHandle t_card = g_pushed_cards.Pop();
    if (t_card.Get() != nullptr)
        GoToCard(x_context, t_card.Get(), nullptr, 0, kZVGoVisibilityUnchanged, false);
}

// Pops without going anywhere and answers the card's long id. A vanished card gives an empty
// string and no error; a living card whose id cannot be made gives an empty string and an error
// status.
void ZVInterfaceExecPopCardId(ZVExecContext &x_context, ZVStringRef &r_id)
{
    r_id = nullptr;
    ZVObjectHandle t_card = g_pushed_cards.Pop();
    if (t_card.Get() == nullptr || !t_card.Get()->GetNames(kZVObjectNameFormLongId, r_id))
    {
        r_id = (ZVStringRef)ZVValueRetain(kZVEmptyString);
        if (t_card.Get() != nullptr)
            x_context.SetStatus(kZVExecStatusError);
    }
}

// ---- Find and mark.

void ZVInterfaceExecFind(ZVExecContext &x_context, uint32_t p_mode, ZVStringRef p_text, ZVChunk *p_field)
{
    // Finding nothing is also how a script drops the previous match: the found state is cleared
    // and the result reads "not found".
    if (p_text == nullptr || ZVStringIsEmpty(p_text))
    {
        ZVFindClearFound();
        x_context.SetResultNativeString("not found");
        return;
    }
    ZVStack *t_stack = DefaultStack();
    // Without a default stack the result is the same, but the earlier found state is left as it
    // was.
    if (t_stack == nullptr)
    {
        x_context.SetResultNativeString("not found");
        return;
    }
    t_stack->Find(x_context, p_mode, p_text, p_field);
}

// An object that is not a card is passed over without an error; unmarking does the same.
void ZVInterfaceExecMarkCard(ZVExecContext &, ZVObject *p_card)
{
    if (ZVCard *t_card = ZVCardCast(p_card))
        t_card->SetMarked(true);
}

void ZVInterfaceExecUnmarkCard(ZVExecContext &, ZVObject *p_card)
{
    if (ZVCard *t_card = ZVCardCast(p_card))
        t_card->SetMarked(false);
}

// The null expression means no condition, so the cards are marked without a test. The "where"
// forms below use the same call with the script's expression.
void ZVInterfaceExecMarkAllCards(ZVExecContext &x_context)
{
    if (ZVStack *t_stack = DefaultStack())
        t_stack->MarkCards(x_context, nullptr, true);
}

void ZVInterfaceExecUnmarkAllCards(ZVExecContext &x_context)
{
    if (ZVStack *t_stack = DefaultStack())
        t_stack->MarkCards(x_context, nullptr, false);
}

void ZVInterfaceExecMarkCardsWhere(ZVExecContext &x_context, ZVExpression *p_where)
{
    if (ZVStack *t_stack = DefaultStack())
        t_stack->MarkCards(x_context, p_where, true);
}

void ZVInterfaceExecUnmarkCardsWhere(ZVExecContext &x_context, ZVExpression *p_where)
{
    if (ZVStack *t_stack = DefaultStack())
        t_stack->MarkCards(x_context, p_where, false);
}

// The search is the default stack's own, and the last argument tells whether the cards found are
// marked or unmarked. Without a default stack neither form does anything.
void ZVInterfaceExecMarkCardsByFinding(ZVExecContext &x_context, uint32_t p_mode, ZVStringRef p_text,
                                       ZVChunk *p_field)
{
    if (ZVStack *t_stack = DefaultStack())
        t_stack->MarkCardsByFind(x_context, p_mode, p_text, p_field, true);
}

void ZVInterfaceExecUnmarkCardsByFinding(ZVExecContext &x_context, uint32_t p_mode, ZVStringRef p_text,
                                         ZVChunk *p_field)
{
    if (ZVStack *t_stack = DefaultStack())
        t_stack->MarkCardsByFind(x_context, p_mode, p_text, p_field, false);
}

// ---- Sorting cards.

void ZVInterfaceExecSortCardsOfStack(ZVExecContext &x_context, ZVObject *p_stack, bool p_ascending, uint32_t p_type,
                                     ZVExpression *p_key, bool p_marked)
{
    // Without a stack argument the default stack is sorted.
    ZVStack *t_stack = ZVStackFromObject(p_stack != nullptr ? p_stack : ZVEngineGetDefaultStack());
    if (t_stack == nullptr ||
        !t_stack->SortCards(x_context, p_ascending ? kZVSortAscending : kZVSortDescending, p_type, p_key, p_marked))
    {
        // An error already raised during the sort, for instance by the key expression, says more
        // than the general one, so the general one is thrown only when there is none.
        if (!x_context.HasError())
            x_context.Throw(kZVExecErrorSortFailed);
    }
}

// ---- Stacks.

void ZVInterfaceExecCloseStack(ZVExecContext &, ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    if (t_stack == nullptr)
        return;
    // Close may already destroy the stack, so DestroyIfUnused is called only while the handle
    // still holds.
    ZVObjectHandle t_handle(t_stack);
    t_stack->Close();
    if (t_handle.IsValid())
        t_stack->DestroyIfUnused();
}

void ZVInterfaceExecCloseDefaultStack(ZVExecContext &x_context)
{
    if (ZVObject *t_stack = ZVEngineGetDefaultStack())
        ZVInterfaceExecCloseStack(x_context, t_stack);
}

// The text must match a row exactly: "8.1" gives 8100, while "8" and "8.10" are refused. On
// failure r_version is left untouched.
bool ZVInterfaceParseStackFileVersion(ZVStringRef p_text, uint32_t &r_version)
{
    // The versions this engine writes, by the text scripts give them.
    static const struct
    {
        const char *text;
        uint32_t version;
    } kVersions[] = {{"2.4", 2400}, {"2.7", 2700}, {"5.5", 5500}, {"7.0", 7000}, {"8.0", 8000}, {"8.1", 8100}};
    if (p_text == nullptr)
        return false;
    for (const auto &t_row : kVersions)
        if (ZVStringIsEqualToCString(p_text, t_row.text, kZVStringOptionExact))
        {
            r_version = t_row.version;
            return true;
        }
    return false;
}

namespace
{

// The save bodies: the disk check, then the version (-1 newest, or the stackFileVersion property when
// none is asked), then the stack's own save.
void SaveStack(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_path, ZVStringRef p_format, bool p_newest)
{
    // The result is cleared before any check, so text from an earlier command cannot be taken for
    // the outcome of this save.
    x_context.ClearResult();
    if (!x_context.CheckDiskAccess())
        return;
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    if (t_stack == nullptr)
        return;
    uint32_t t_version = g_engine.stack_file_version;
    // The newest format wins over a format text. A text outside the version table throws before
    // anything is written.
    if (p_newest)
        t_version = UINT32_MAX;
    else if (p_format != nullptr && !ZVInterfaceParseStackFileVersion(p_format, t_version))
    {
        x_context.Throw(kZVExecErrorSaveVersion, p_format);
        return;
    }
    // A null path is passed as the empty string, which is how the forms without "as" reach the
    // stack's save.
    t_stack->SaveStackFile(p_path != nullptr ? p_path : kZVEmptyString, t_version);
}

} // namespace

void ZVInterfaceExecSaveStack(ZVExecContext &x_context, ZVObject *p_stack)
{
    SaveStack(x_context, p_stack, nullptr, nullptr, false);
}

void ZVInterfaceExecSaveStackAs(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_path)
{
    SaveStack(x_context, p_stack, p_path, nullptr, false);
}

void ZVInterfaceExecSaveStackWithFormat(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_format)
{
    SaveStack(x_context, p_stack, nullptr, p_format, false);
}

// Path and format are independent: the path says where to save, the format only which version to
// write.
void ZVInterfaceExecSaveStackAsWithFormat(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_path,
                                          ZVStringRef p_format)
{
    SaveStack(x_context, p_stack, p_path, p_format, false);
}

void ZVInterfaceExecSaveStackWithNewestFormat(ZVExecContext &x_context, ZVObject *p_stack)
{
    SaveStack(x_context, p_stack, nullptr, nullptr, true);
}

void ZVInterfaceExecSaveStackAsWithNewestFormat(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_path)
{
    SaveStack(x_context, p_stack, p_path, nullptr, true);
}

// Throws the stack away and reads it again from its file, so unsaved changes are lost. A substack
// cannot be reverted alone: its main stack is reloaded with everything in it. The home stack is
// refused.
void ZVInterfaceExecRevertStack(ZVExecContext &x_context, ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    if (t_stack == nullptr)
    {
        x_context.Throw(kZVExecErrorRevertNotStack);
        return;
    }
    t_stack = t_stack->GetMainStack();
    if (t_stack->IsHomeStack())
    {
        x_context.Throw(kZVExecErrorRevertHome);
        return;
    }
    // Mode, rectangle and file name are taken now because Delete removes their owner. The file
    // name is retained so that it outlives the stack.
    uint32_t t_mode = t_stack->GetMode();
    ZVRectangle t_rect = t_stack->GetRect();
    ZVAutoRelease<ZVStringRef> t_file(ZVValueRetain(t_stack->GetFileName()));
    // A stack that was never saved has no file to read back, so it is kept and the command ends
    // without an error.
    if (t_file.Get() == nullptr || ZVStringIsEmpty(t_file.Get()) || g_dispatcher == nullptr)
        return;
    if (!t_stack->IsDeletable())
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // The stack leaves the main stacks now, so that the file read next is not taken for it.
    if (!t_stack->Delete())
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVStack *t_reloaded = nullptr;
    if (g_dispatcher->LoadStackFile(t_file.Get(), t_reloaded) != kZVIOStatusNormal || t_reloaded == nullptr)
        return;
    // The reloaded stack takes the old mode and place. One that was closed stays closed.
    if (t_mode != kZVWindowModeClosed)
        t_reloaded->OpenInMode(t_rect, t_mode, nullptr, 0, 0);
}

// The top stack is preferred and the default stack is the fallback; with neither, nothing happens.
void ZVInterfaceExecRevert(ZVExecContext &x_context)
{
    ZVObject *t_stack = ZVEngineGetTopStack();
    if (t_stack == nullptr)
        t_stack = ZVEngineGetDefaultStack();
    if (t_stack == nullptr)
        return;
    ZVInterfaceExecRevertStack(x_context, t_stack);
}

void ZVInterfaceExecResetCursors(ZVExecContext &)
{
    if (g_dispatcher != nullptr)
        g_dispatcher->ClearCursors();
}

// ---- Stacks read from texts.

bool ZVInterfaceTextIsStackFile(ZVStringRef p_text)
{
    if (p_text == nullptr)
        return false;
    uint32_t t_length = ZVStringGetLength(p_text);
    ZVAutoRelease<ZVStringRef> t_marker;
    // This marker may stand anywhere in the text, not only at the start. If the marker string
    // cannot be made, the other tests still run.
    if (ZVStringCreateWithCString("# ZoraVelt ", t_marker.Out()))
    {
        uint32_t t_offset;
        if (ZVStringFirstIndexOf(p_text, t_marker.Get(), 0, kZVStringOptionExact, t_offset))
            return true;
    }
    if (t_length > 8 && ZVStringBeginsWithCString(p_text, "SOVR", kZVStringOptionExact))
        return true;
    // The prefix is the three bytes of a UTF-8 byte order mark, each held as a character, and
    // eight more characters: 11 in all. Asking for 13 leaves room for a name of one character and
    // its closing quote.
    if (t_length >= 13 && ZVStringBeginsWithCString(p_text, "\xEF\xBB\xBFscript \"", kZVStringOptionExact))
        return true;
    // "script" and a quoted name on the first line: left to the script-only reader to confirm.
    return ZVStringBeginsWithCString(p_text, "script \"", kZVStringOptionCaseless);
}

// Builds a stack from text held in memory. Null means that the text does not look like a stack
// file, or that the conversion or the reading failed; no error is thrown, so a caller can go on to
// treat the text as a name.
ZVObject *ZVInterfaceReadStackFromText(ZVStringRef p_text)
{
    if (p_text == nullptr || g_dispatcher == nullptr || !ZVInterfaceTextIsStackFile(p_text))
        return nullptr;
    char_t *t_chars = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringConvertToNative(p_text, t_chars, t_count))
        return nullptr;
    // The handle reads from t_chars, which stays this function's own. The buffer is freed on both
    // paths, and after reading only once the handle is closed.
    ZVSystemFileHandle *t_handle = ZVSystemOpenMemory(t_chars, t_count);
    if (t_handle == nullptr)
    {
        ZVMemoryDeallocate(t_chars);
        return nullptr;
    }
    ZVStack *t_stack = nullptr;
    ZVIOStatus t_status = g_dispatcher->ReadStackFromHandle(kZVEmptyString, kZVEmptyString, t_handle, t_stack);
    t_handle->Close();
    ZVMemoryDeallocate(t_chars);
    return t_status == kZVIOStatusNormal ? t_stack : nullptr;
}

// ---- Object references of stacks and cards (what chunk expressions ask of the stacks).

bool ZVInterfaceEvalDefaultStack(ZVExecContext &x_context, ZVObject *&r_stack)
{
    r_stack = ZVEngineGetDefaultStack();
    if (r_stack == nullptr)
    {
        x_context.Throw(kZVExecErrorChunkNoStack);
        return false;
    }
    return true;
}

// A stack, or null, is answered unchanged; another object gives the stack it belongs to.
ZVObject *ZVInterfaceEvalStackContext(ZVObject *p_object)
{
    if (p_object == nullptr || p_object->GetType() == kZVChunkTypeStack)
        return p_object;
    ZVObjectHandle t_stack = p_object->GetStack();
    return t_stack.Get();
}

// With a parent stack the search covers only its substacks. Without one it starts from the default
// stack. Finding nothing throws, so a true answer comes with a stack in r_stack.
bool ZVInterfaceEvalStackByChunk(ZVExecContext &x_context, ZVObject *p_parent, const ZVChunkObjectQuery &p_query,
                                 ZVObject *&r_stack)
{
    r_stack = nullptr;
    ZVStack *t_parent = ZVStackFromObject(p_parent);
    ZVStack *t_from = t_parent != nullptr ? t_parent : DefaultStack();
    if (p_query.kind == kZVChunkPartById)
        r_stack = t_parent != nullptr ? ZVStackFindSubstackById(t_parent, p_query.id)
                                      : ZVStackFindStackById(t_from, p_query.id);
    else if (p_query.kind == kZVChunkPartByExpression && p_query.name != nullptr)
    {
        if (t_parent != nullptr)
            r_stack = ZVStackFindSubstackByName(t_parent, p_query.name);
        else
        {
            // The name is tried as the text of a stack file before it is looked up. A name that
            // starts with script and a quote is thus read as a stack first, and looked up only if
            // that fails.
            r_stack = ZVInterfaceReadStackFromText(ZVNameGetString(p_query.name));
            if (r_stack == nullptr)
            {
                // With no default stack to start from, the dispatcher searches by name instead.
                if (t_from != nullptr)
                    r_stack = ZVStackFindStackByNameFrom(t_from, p_query.name);
                else if (g_dispatcher != nullptr)
                    r_stack = g_dispatcher->FindStackByName(p_query.name);
            }
        }
    }
    else if (p_query.kind == kZVChunkTypeThis)
        r_stack = t_from;
    if (r_stack == nullptr)
    {
        x_context.Throw(kZVExecErrorChunkNoStack);
        return false;
    }
    return true;
}

// The query picks the lookup by id or by name; another kind, such as an ordinal, goes to the
// stack's chunk lookup. A parent that is not a stack fails the same way as a background that is
// not found.
bool ZVInterfaceEvalBackgroundByChunk(ZVExecContext &x_context, ZVObject *p_stack, ZVObject *,
                                      const ZVChunkObjectQuery &p_query, ZVObject *&r_background)
{
    r_background = nullptr;
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    if (t_stack != nullptr)
    {
        if (p_query.kind == kZVChunkPartById)
            r_background = t_stack->FindBackgroundById(p_query.id);
        else if (p_query.kind == kZVChunkPartByExpression)
            r_background = t_stack->FindBackgroundByName(p_query.name);
        else
            r_background = t_stack->GetBackgroundByChunk(p_query.kind, nullptr, kZVChunkTypeBackground);
    }
    if (r_background == nullptr)
    {
        x_context.Throw(kZVExecErrorNoBackground);
        return false;
    }
    return true;
}

// Falls back to the default stack when p_stack is not a stack. A null query means the current
// card, and p_background narrows the stack's own lookups to the cards of that background.
bool ZVInterfaceEvalCardByChunk(ZVExecContext &x_context, ZVObject *p_stack, ZVObject *p_background,
                                const ZVChunkObjectQuery *p_query, ZVObject *&r_card)
{
    r_card = nullptr;
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    if (t_stack == nullptr)
        t_stack = DefaultStack();
    if (t_stack != nullptr)
    {
        uint32_t t_old_filter = t_stack->GetBackgroundFilter();
        // The marked setting lives on the stack and steers its lookups, so it is noted here and
        // put back after the search, whether or not a card was found.
        bool t_old_marked = t_stack->GetMarkedOnly();
        if (p_background != nullptr)
            t_stack->SetBackgroundFilter(p_background);
        if (p_query == nullptr)
            r_card = t_stack->GetCardByChunk(kZVChunkTypeThis, nullptr, kZVChunkTypeCard);
        else if (p_query->kind == kZVChunkPartById)
        {
            // The chunk lookup takes its id as text, so id 1002 is passed as "1002".
            ZVAutoRelease<ZVStringRef> t_id;
            if (ZVStringFormat(t_id.Out(), "%u", p_query->id))
                r_card = t_stack->GetCardByChunk(kZVChunkPartById, t_id.Get(), kZVChunkTypeCard);
        }
        else if (p_query->kind == kZVChunkPartByExpression)
        {
            ZVStringRef t_name = p_query->name != nullptr ? ZVNameGetString(p_query->name) : kZVEmptyString;
            // Only the exact word names the current card; "Window" is a card's name.
            if (ZVStringIsEqualToCString(t_name, "window", kZVStringOptionExact))
                r_card = t_stack->GetCardByChunk(kZVChunkTypeThis, nullptr, kZVChunkTypeCard);
            else
            {
                if (p_query->marked)
                    t_stack->SetMarkedOnly();
                r_card = t_stack->GetCardByChunk(kZVChunkPartByExpression, t_name, kZVChunkTypeCard);
            }
        }
        else if (p_query->kind == kZVChunkTypeRecent)
        {
            // The recent card comes from the global list and not from t_stack, so it may belong to
            // another stack. Neither the background nor the marked setting affects it.
            r_card = g_recent_cards.GetRelative(-1);
            if (r_card == nullptr)
                r_card = g_recent_cards.GetCurrentCard();
        }
        else
        {
            if (p_query->marked)
                t_stack->SetMarkedOnly();
            r_card = t_stack->GetCardByChunk(p_query->kind, nullptr, kZVChunkTypeCard);
        }
        if (t_old_marked)
            t_stack->SetMarkedOnly();
        else
            t_stack->ClearMarkedOnly();
        if (t_old_filter == 0)
            t_stack->ClearBackgroundFilter();
    }
    if (r_card == nullptr)
    {
        x_context.Throw(kZVExecErrorNoCard);
        return false;
    }
    return true;
}

// The kind of p_object decides who counts: a stack, a card or a group. Anything else sets an error
// status and leaves the count at 0. p_marked matters only when counting the cards of a stack.
bool ZVInterfaceCountChildren(ZVExecContext &x_context, ZVObject *p_object, uint32_t, ZVChunkType p_type,
                              uint32_t p_qualifier, bool p_marked, uint32_t &r_count)
{
    r_count = 0;
    if (ZVStack *t_stack = ZVStackFromObject(p_object))
    {
        if (p_type == kZVChunkTypeCard || p_type == kZVChunkTypeMarkedCard)
        {
            // Marked cards are counted as plain cards while the stack is limited to marked ones.
            // The limit is lifted afterwards only if it was not there before.
            bool t_old = t_stack->GetMarkedOnly();
            if (p_marked || p_type == kZVChunkTypeMarkedCard)
                t_stack->SetMarkedOnly();
            t_stack->EnsureCard();
            r_count = t_stack->CountChildren(kZVChunkTypeCard, nullptr);
            if (!t_old)
                t_stack->ClearMarkedOnly();
            return true;
        }
        r_count = t_stack->CountChildren(p_type, nullptr);
        return true;
    }
    if (ZVCard *t_card = ZVCardCast(p_object))
    {
        // The qualifier picks the layer: background or card counts that layer alone, and any other
        // value counts both.
        uint32_t t_layer = p_qualifier == kZVChunkTypeBackground ? kZVCardLayerBackground
                           : p_qualifier == kZVChunkTypeCard     ? kZVCardLayerCard
                                                                  : kZVCardLayerAny;
        // The answer of CountObjects tells whether a stop object was reached: there is none here.
        t_card->CountObjects(p_type, t_layer, nullptr, r_count, true);
        return true;
    }
    if (ZVGroup *t_group = ZVGroupCast(p_object))
    {
        // Cards count the cards that hold the group; groups and controls count the group too (the chunk
        // takes it off).
        t_group->Count(p_type == kZVChunkTypeMarkedCard ? uint32_t(kZVChunkTypeCard) : p_type, nullptr, r_count);
        return true;
    }
    x_context.SetStatus(kZVExecStatusError);
    return false;
}

// ---- Functions over the dispatcher's stacks.

void ZVInterfaceEvalMainStacks(ZVExecContext &x_context, ZVStringRef &r_result)
{
    // Without a dispatcher there are no main stacks to name, and the answer is an empty string
    // rather than an error.
    r_result = nullptr;
    if (g_dispatcher == nullptr)
    {
        r_result = (ZVStringRef)ZVValueRetain(kZVEmptyString);
        return;
    }
    if (!g_dispatcher->GetMainStackNames(r_result))
        x_context.SetStatus(kZVExecStatusError);
}

// ---- The found text of the last find.

namespace
{

// The found field's text described in a form; empty without a found field.
void EvalFound(ZVFoundTextForm p_form, ZVStringRef &r_result)
{
    // Shared by the four found functions below, which differ only in the form they ask for. The
    // caller gets a string even when nothing was found or the description failed.
    r_result = nullptr;
    ZVObject *t_field = ZVFindGetFoundField();
    if (t_field != nullptr && ZVFieldDescribeFound(t_field, p_form, r_result) && r_result != nullptr)
        return;
    // A failed description may have left a string behind, so it is released before the empty one
    // takes its place.
    ZVValueRelease(r_result);
    r_result = (ZVStringRef)ZVValueRetain(kZVEmptyString);
}

} // namespace

void ZVInterfaceEvalFoundChunk(ZVExecContext &, ZVStringRef &r_result)
{
    EvalFound(kZVFoundTextChunk, r_result);
}

void ZVInterfaceEvalFoundLine(ZVExecContext &, ZVStringRef &r_result)
{
    EvalFound(kZVFoundTextLine, r_result);
}

void ZVInterfaceEvalFoundLoc(ZVExecContext &, ZVStringRef &r_result)
{
    EvalFound(kZVFoundTextLoc, r_result);
}

void ZVInterfaceEvalFoundText(ZVExecContext &, ZVStringRef &r_result)
{
    EvalFound(kZVFoundTextText, r_result);
}

// Counts fields on the current card of the found field's stack until that field is reached, so a
// count of 3 reads "field 3". If the field is not on that card, or there is no found field, the
// answer is empty.
void ZVInterfaceEvalFoundField(ZVExecContext &, ZVStringRef &r_result)
{
    r_result = nullptr;
    ZVObject *t_field = ZVFindGetFoundField();
    ZVObjectHandle t_stack = t_field != nullptr ? t_field->GetStack() : ZVObjectHandle();
    ZVStack *t_found_stack = ZVStackFromObject(t_stack.Get());
    ZVCard *t_card = t_found_stack != nullptr ? t_found_stack->GetCurrentCard() : nullptr;
    uint32_t t_number = 0;
    // The field's number as scripts name it on the card it was found on.
    if (t_card != nullptr && t_card->CountObjects(kZVChunkTypeField, kZVCardLayerAny, t_field, t_number, false) &&
        ZVStringFormat(r_result, "field %u", t_number))
        return;
    r_result = (ZVStringRef)ZVValueRetain(kZVEmptyString);
}
