// The printing bodies: each works on the current printer (the system printer, or the PDF printer of an
// open PDF job), reports script errors through the context and leaves the job's outcome in the result.
#include "engine/exec/exec_printing.h"

#include "engine/commands/stack_statements.h"
#include "engine/exec/exec_wait.h"
#include "engine/exec/pdf_printer.h"
#include "engine/exec/printer.h"
#include "engine/objects/chunk_type.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "foundation/data.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

namespace
{

// The stack a card or stack object belongs to; null for any other object.
ZVStack *StackOf(ZVObject *p_object)
{
    // Tested first because the type is read through the pointer; callers such as PrintAllBody and
    // CardOrCurrent may pass on whatever object the script named.
    if (p_object == nullptr)
        return nullptr;
    if (p_object->GetType() == kZVChunkTypeStack)
        return dynamic_cast<ZVStack *>(p_object);
    // A card's stack is its owner. The dynamic_cast gives null when the owner is not a stack,
    // which Preparation then reports as a stack that is not open.
    if (p_object->GetType() == kZVChunkTypeCard)
        return dynamic_cast<ZVStack *>(p_object->GetOwner());
    return nullptr;
}

// The checks every card-printing body makes first: printing allowed, the stack open (it has its window);
// the result is emptied and the busy cursor shows while the printer works.
class Preparation
{
  public:
    // Either failed check returns with m_ready still false, so the result keeps what it had and no
    // cursor is changed. A null stack is reported in the same way as a closed one.
    Preparation(ZVExecContext &x_context, ZVStack *p_stack) : m_context(x_context)
    {
        if (!x_context.CheckPrintingAccess())
            return;
        if (p_stack == nullptr || !p_stack->IsOpen())
        {
            x_context.Throw(kZVExecErrorPrintingStackNotOpen);
            return;
        }
        x_context.ClearResult();
        // The cursor belongs to the stack of the object whose script is running, which need not be
        // the stack being printed. It is null when the context has no object, and it is kept so
        // that the destructor passes the same pointer to the off call.
        m_cursor = x_context.GetObject() != nullptr ? x_context.GetObject()->GetStack().Get() : nullptr;
        ZVU_watch_cursor_on(m_cursor, false);
        // Set last, after the cursor is on, so that the destructor only undoes a cursor change
        // that was made.
        m_ready = true;
    }
    // Runs when the printing body returns, which keeps the busy cursor on for the whole printer
    // call. The Preparation must therefore be a named local, not a temporary.
    ~Preparation()
    {
        if (m_ready)
            ZVU_watch_cursor_off(m_cursor, false);
    }
    // A body must test this before it touches the printer; when it is false, the constructor has
    // already stopped at a failed check.
    bool Ready() const { return m_ready; }

  private:
    ZVExecContext &m_context;
    ZVObject *m_cursor = nullptr;
    bool m_ready = false;
};

// Gives null when there is no default stack, which callers hand to Preparation rather than test
// themselves.
ZVStack *DefaultStack()
{
    return StackOf(ZVEngineGetDefaultStack());
}

// A card is taken as it is, a stack stands for its current card, and null stands for the current
// card of the default stack. Any other kind of object gives null.
ZVCard *CardOrCurrent(ZVObject *p_card)
{
    if (p_card != nullptr && p_card->GetType() == kZVChunkTypeCard)
        return dynamic_cast<ZVCard *>(p_card);
    ZVStack *t_stack = p_card != nullptr ? StackOf(p_card) : DefaultStack();
    return t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
}

// Turns two corners into a position and size. From (10,20) to (110,70) gives x 10, y 20, width
// 100, height 50. With the corners swapped both differences are negative, so the size becomes 0 by
// 0 at (110,70) instead of wrapping round in the unsigned fields.
ZVRectangle RectOfPoints(ZVPoint p_from, ZVPoint p_to)
{
    int32_t t_width = p_to.x - p_from.x, t_height = p_to.y - p_from.y;
    return ZVRectangle{p_from.x, p_from.y, uint16_t(t_width > 0 ? t_width : 0), uint16_t(t_height > 0 ? t_height : 0)};
}

// The printer's rectangle holds edges, not a size: x 10, y 20, width 100, height 50 becomes 10,
// 20, 110, 70.
ZVPrinterRect PageRect(const ZVRectangle &p_rect)
{
    return ZVPrinterRect{double(p_rect.x), double(p_rect.y), double(p_rect.x + p_rect.width),
                         double(p_rect.y + p_rect.height)};
}

// A null p_rect is passed on to the printer as it is, meaning that no part of the card was singled
// out.
void PrintCardBody(ZVExecContext &x_context, ZVObject *p_card, const ZVRectangle *p_rect)
{
    ZVCard *t_card = CardOrCurrent(p_card);
    // With no card to print, the default stack is checked instead, so that a closed or absent
    // stack still throws. If that stack is open, the body ends quietly with the result emptied.
    Preparation t_preparation(x_context, t_card != nullptr ? StackOf(t_card) : DefaultStack());
    if (!t_preparation.Ready() || t_card == nullptr)
        return;
    ZVPrintingGetCurrentPrinter()->PrintCard(x_context, t_card, p_rect);
}

// Unlike PrintCardBody this one needs a definite source, so a null p_source becomes the card's own
// rectangle. The destination is converted to edges for the printer.
void PrintIntoBody(ZVExecContext &x_context, ZVObject *p_card, const ZVRectangle *p_source,
                   const ZVRectangle &p_destination)
{
    ZVCard *t_card = CardOrCurrent(p_card);
    Preparation t_preparation(x_context, t_card != nullptr ? StackOf(t_card) : DefaultStack());
    if (!t_preparation.Ready() || t_card == nullptr)
        return;
    ZVPrintingGetCurrentPrinter()->PrintCardInto(x_context, t_card, p_source != nullptr ? *p_source : t_card->GetRect(),
                                                 PageRect(p_destination));
}

// The object may be a stack or one of its cards, since StackOf accepts both. Any other object
// gives a null stack, and Preparation throws the not-open error before the printer sees it.
void PrintAllBody(ZVExecContext &x_context, ZVObject *p_stack, bool p_marked, const ZVRectangle *p_rect)
{
    ZVStack *t_stack = p_stack != nullptr ? StackOf(p_stack) : DefaultStack();
    Preparation t_preparation(x_context, t_stack);
    if (!t_preparation.Ready())
        return;
    ZVPrintingGetCurrentPrinter()->PrintAllCards(x_context, t_stack, p_marked, p_rect);
}

// Works on the default stack alone; p_count goes to the printer unchanged, with no range check
// here.
void PrintSomeBody(ZVExecContext &x_context, int32_t p_count, const ZVRectangle *p_rect)
{
    ZVStack *t_stack = DefaultStack();
    Preparation t_preparation(x_context, t_stack);
    if (!t_preparation.Ready())
        return;
    ZVPrintingGetCurrentPrinter()->PrintCards(x_context, t_stack, p_count, p_rect);
}

// Shared by both answer statements. The dialog's text decides the outcome: an empty text means it
// was accepted, and any other text means it was cancelled.
void AnswerDialog(ZVExecContext &x_context, bool p_page_setup, bool p_as_sheet)
{
    if (!x_context.CheckPrintingAccess())
        return;
    ZVPrinter *t_printer = ZVPrintingGetCurrentPrinter();
    const char *t_text = p_page_setup ? t_printer->ShowPageSetupDialog(p_as_sheet) : t_printer->ShowPrinterDialog(p_as_sheet);
    ZVAutoRelease<ZVStringRef> t_it;
    if (!ZVStringCreateWithCString(t_text, t_it.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // "it" is set in both cases, so after an accepted dialog it holds the empty string rather than
    // an earlier value.
    x_context.SetIt(t_it.Get());
    if (*t_text != '\0')
        x_context.SetResultNativeString("Cancel");
    else
        x_context.ClearResult();
}

} // namespace

void ZVPrintingExecAnswerPrinter(ZVExecContext &x_context, bool p_as_sheet)
{
    AnswerDialog(x_context, false, p_as_sheet);
}

void ZVPrintingExecAnswerPageSetup(ZVExecContext &x_context, bool p_as_sheet)
{
    AnswerDialog(x_context, true, p_as_sheet);
}

// Cancel must come before the restore: once the system printer is current again, the call would
// reach that printer and not the one that holds the job. ZVPrintingExecResetPrinting keeps the
// same order.
void ZVPrintingExecCancelPrinting(ZVExecContext &x_context)
{
    ZVPrintingGetCurrentPrinter()->Cancel(x_context);
    ZVPrintingRestoreSystemPrinter();
}

void ZVPrintingExecResetPrinting(ZVExecContext &x_context)
{
    ZVPrintingGetCurrentPrinter()->Reset(x_context);
    ZVPrintingRestoreSystemPrinter();
}

void ZVPrintingExecOpenPrinting(ZVExecContext &x_context)
{
    if (!x_context.CheckPrintingAccess())
        return;
    ZVPrintingGetCurrentPrinter()->Open(x_context);
}

// A cancelled dialog ends here with "Cancel" in the result and no job opened. Unlike the answer
// statements, "it" is left alone.
void ZVPrintingExecOpenPrintingWithDialog(ZVExecContext &x_context, bool p_as_sheet)
{
    const char *t_text = ZVPrintingGetCurrentPrinter()->ShowPrinterDialog(p_as_sheet);
    if (*t_text != '\0')
    {
        x_context.SetResultNativeString("Cancel");
        return;
    }
    x_context.ClearResult();
    if (!x_context.CheckPrintingAccess())
        return;
    ZVPrintingGetCurrentPrinter()->Open(x_context);
}

// Makes a printer for the named format, installs it as the current printer and opens its job, so
// that the printing statements that follow reach it through ZVPrintingGetCurrentPrinter.
void ZVPrintingExecOpenPrintingToDestination(ZVExecContext &x_context, ZVStringRef p_format, ZVStringRef p_file,
                                             ZVArrayRef p_options)
{
    ZVCustomPrinterFailure t_failure;
    ZVCustomPrinter *t_printer = ZVCustomPrinterCreateFor(p_format, p_file, p_options, t_failure);
    if (t_printer == nullptr)
    {
        // Indexed by the failure code, so the order of these texts must match the values of
        // ZVCustomPrinterFailure, and a new code needs a new entry. Each text after the empty
        // first one takes the format name for its %@.
        static const char *const kWhy[] = {"", "no printer for \"%@\"", "no printer for \"%@\": the PDF printing module sovpdfprinter.so is missing",
                                           "no printer for \"%@\": the PDF printing module has no entry point",
                                           "no printer for \"%@\": the PDF printing module made no device"};
        ZVAutoRelease<ZVStringRef> t_hint;
        if (ZVStringFormat(t_hint.Out(), kWhy[t_failure], p_format))
            x_context.Throw(kZVExecErrorPrintingDestination, t_hint.Get());
        else
            x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // The new printer is already current when access is checked, so a refusal has to put the
    // system printer back; otherwise later statements would print to a destination that was never
    // opened.
    ZVPrintingSetCurrentPrinter(t_printer);
    if (!x_context.CheckPrintingAccess())
    {
        ZVPrintingRestoreSystemPrinter();
        return;
    }
    t_printer->Open(x_context);
}

void ZVPrintingExecClosePrinting(ZVExecContext &x_context)
{
    // The pointer is held across Close so that the same printer is asked afterwards whether its
    // job has ended.
    ZVPrinter *t_printer = ZVPrintingGetCurrentPrinter();
    t_printer->Close(x_context);
    // The system printer comes back only once the job is really closed. While the job is still
    // open, its printer stays current and a later close can reach it.
    if (!t_printer->IsJobOpen())
        ZVPrintingRestoreSystemPrinter();
}

// Anchors, links and bookmarks draw no card, so they check access alone: no stack has to be open,
// and neither the result nor the cursor is touched here.
void ZVPrintingExecPrintAnchor(ZVExecContext &x_context, ZVStringRef p_name, ZVPoint p_location)
{
    if (!x_context.CheckPrintingAccess())
        return;
    ZVPrintingGetCurrentPrinter()->PrintAnchor(x_context, p_name, p_location);
}

// The kind comes first here but last in the printer's call.
void ZVPrintingExecPrintLink(ZVExecContext &x_context, uint32_t p_kind, ZVStringRef p_target, ZVRectangle p_area)
{
    if (!x_context.CheckPrintingAccess())
        return;
    ZVPrintingGetCurrentPrinter()->PrintLink(x_context, p_target, p_area, p_kind);
}

// Without a position the bookmark points at (0,0).
void ZVPrintingExecPrintBookmark(ZVExecContext &x_context, ZVStringRef p_title, uint32_t p_level,
                                 const ZVPoint *p_position, bool p_closed)
{
    if (!x_context.CheckPrintingAccess())
        return;
    ZVPrintingGetCurrentPrinter()->PrintBookmark(x_context, p_title, p_position != nullptr ? *p_position : ZVPoint{0, 0},
                                                 p_level, p_closed);
}

void ZVPrintingExecPrintUnicodeBookmark(ZVExecContext &x_context, ZVDataRef p_title, uint32_t p_level,
                                        const ZVPoint *p_position, bool p_closed)
{
    ZVAutoRelease<ZVStringRef> t_title;
    // The data's length is in bytes and the string wants UTF-16 units, hence the halving below: 10
    // bytes make 5 units, and the odd byte of 7 is dropped, leaving 3.
    uint32_t t_length = p_title != nullptr ? ZVDataGetLength(p_title) : 0;
    if (!ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(ZVDataGetBytePtr(p_title)), t_length / 2,
                                 t_title.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVPrintingExecPrintBookmark(x_context, t_title.Get(), p_level, p_position, p_closed);
}

// A break goes through the full Preparation, so the default stack must be open even though none of
// its cards is drawn.
void ZVPrintingExecPrintBreak(ZVExecContext &x_context)
{
    Preparation t_preparation(x_context, DefaultStack());
    if (!t_preparation.Ready())
        return;
    ZVPrintingGetCurrentPrinter()->Break(x_context);
}

void ZVPrintingExecPrintAllCards(ZVExecContext &x_context, ZVObject *p_stack, bool p_marked)
{
    PrintAllBody(x_context, p_stack, p_marked, nullptr);
}

void ZVPrintingExecPrintAllCardsInRect(ZVExecContext &x_context, ZVObject *p_stack, bool p_marked, ZVPoint p_from,
                                       ZVPoint p_to)
{
    // The rectangle lives on this frame and is passed by address, which holds for the length of
    // the call; a printer must copy it to keep it longer.
    ZVRectangle t_rect = RectOfPoints(p_from, p_to);
    PrintAllBody(x_context, p_stack, p_marked, &t_rect);
}

void ZVPrintingExecPrintCard(ZVExecContext &x_context, ZVObject *p_card)
{
    PrintCardBody(x_context, p_card, nullptr);
}

void ZVPrintingExecPrintCardInRect(ZVExecContext &x_context, ZVObject *p_card, ZVPoint p_from, ZVPoint p_to)
{
    ZVRectangle t_rect = RectOfPoints(p_from, p_to);
    PrintCardBody(x_context, p_card, &t_rect);
}

void ZVPrintingExecPrintCardIntoRect(ZVExecContext &x_context, ZVObject *p_card, ZVRectangle p_destination)
{
    PrintIntoBody(x_context, p_card, nullptr, p_destination);
}

void ZVPrintingExecPrintCardInRectIntoRect(ZVExecContext &x_context, ZVObject *p_card, ZVPoint p_from, ZVPoint p_to,
                                           ZVRectangle p_destination)
{
    ZVRectangle t_rect = RectOfPoints(p_from, p_to);
    PrintIntoBody(x_context, p_card, &t_rect, p_destination);
}

// The count is signed and passes through as given; the null rectangle means that no part of the
// cards was chosen.
void ZVPrintingExecPrintSomeCards(ZVExecContext &x_context, int32_t p_count)
{
    PrintSomeBody(x_context, p_count, nullptr);
}

void ZVPrintingExecPrintSomeCardsInRect(ZVExecContext &x_context, int32_t p_count, ZVPoint p_from, ZVPoint p_to)
{
    ZVRectangle t_rect = RectOfPoints(p_from, p_to);
    PrintSomeBody(x_context, p_count, &t_rect);
}
