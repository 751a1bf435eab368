// The printing bodies. This build has no printing subsystem: no job runs, so there is nothing to cancel,
// and no print settings to return to their defaults. The print bodies have no job to add to: after the
// secure-mode check, which a script must meet whatever the printer, each fails naming itself.
#include "engine/exec/exec_printing.h"

#include "engine/commands/stack_statements.h"
#include "engine/exec/exec_wait.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "foundation/string_format.h"

void ZVPrintingExecCancelPrinting(ZVExecContext &) {}

void ZVPrintingExecResetPrinting(ZVExecContext &) {}

namespace
{

void PrintWithoutJob(ZVExecContext &x_context, const char *p_body)
{
    if (!x_context.CheckPrintingAccess())
        return;
    ZVFunctionBodyUnavailable(x_context, p_body);
}

} // namespace

void ZVPrintingExecOpenPrinting(ZVExecContext &x_context)
{
    PrintWithoutJob(x_context, "ZVPrintingExecOpenPrinting");
}

void ZVPrintingExecOpenPrintingWithDialog(ZVExecContext &x_context, bool)
{
    PrintWithoutJob(x_context, "ZVPrintingExecOpenPrintingWithDialog");
}

// Printing to a file goes through a printer made for the destination; without the printing module none
// can be made, which is the command's own error.
void ZVPrintingExecOpenPrintingToDestination(ZVExecContext &x_context, ZVStringRef p_format, ZVStringRef,
                                             ZVArrayRef)
{
    ZVAutoRelease<ZVStringRef> t_hint;
    if (ZVStringFormat(t_hint.Out(), "no printer for \"%@\": printing is not in this build", p_format))
        x_context.Throw(kZVExecErrorPrintingDestination, t_hint.Get());
    else
        x_context.SetStatus(kZVExecStatusError);
}

void ZVPrintingExecClosePrinting(ZVExecContext &x_context)
{
    ZVFunctionBodyUnavailable(x_context, "ZVPrintingExecClosePrinting");
}

void ZVPrintingExecPrintAnchor(ZVExecContext &x_context, ZVStringRef, ZVPoint)
{
    PrintWithoutJob(x_context, "ZVPrintingExecPrintAnchor");
}

void ZVPrintingExecPrintLink(ZVExecContext &x_context, uint32_t, ZVStringRef, ZVRectangle)
{
    PrintWithoutJob(x_context, "ZVPrintingExecPrintLink");
}

void ZVPrintingExecPrintBookmark(ZVExecContext &x_context, ZVStringRef, uint32_t, const ZVPoint *, bool)
{
    PrintWithoutJob(x_context, "ZVPrintingExecPrintBookmark");
}

void ZVPrintingExecPrintUnicodeBookmark(ZVExecContext &x_context, ZVDataRef, uint32_t, const ZVPoint *, bool)
{
    PrintWithoutJob(x_context, "ZVPrintingExecPrintUnicodeBookmark");
}

void ZVPrintingExecPrintBreak(ZVExecContext &x_context)
{
    PrintWithoutJob(x_context, "ZVPrintingExecPrintBreak");
}

void ZVPrintingExecPrintAllCards(ZVExecContext &x_context, ZVObject *, bool)
{
    PrintWithoutJob(x_context, "ZVPrintingExecPrintAllCards");
}

void ZVPrintingExecPrintAllCardsInRect(ZVExecContext &x_context, ZVObject *, bool, ZVPoint, ZVPoint)
{
    PrintWithoutJob(x_context, "ZVPrintingExecPrintAllCardsInRect");
}

void ZVPrintingExecPrintCard(ZVExecContext &x_context, ZVObject *)
{
    PrintWithoutJob(x_context, "ZVPrintingExecPrintCard");
}

void ZVPrintingExecPrintCardInRect(ZVExecContext &x_context, ZVObject *, ZVPoint, ZVPoint)
{
    PrintWithoutJob(x_context, "ZVPrintingExecPrintCardInRect");
}

void ZVPrintingExecPrintCardIntoRect(ZVExecContext &x_context, ZVObject *, ZVRectangle)
{
    PrintWithoutJob(x_context, "ZVPrintingExecPrintCardIntoRect");
}

void ZVPrintingExecPrintCardInRectIntoRect(ZVExecContext &x_context, ZVObject *, ZVPoint, ZVPoint, ZVRectangle)
{
    PrintWithoutJob(x_context, "ZVPrintingExecPrintCardInRectIntoRect");
}

void ZVPrintingExecPrintSomeCards(ZVExecContext &x_context, int32_t)
{
    PrintWithoutJob(x_context, "ZVPrintingExecPrintSomeCards");
}

void ZVPrintingExecPrintSomeCardsInRect(ZVExecContext &x_context, int32_t, ZVPoint, ZVPoint)
{
    PrintWithoutJob(x_context, "ZVPrintingExecPrintSomeCardsInRect");
}
