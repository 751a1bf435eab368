// The bodies behind the printing statements: each adds cards, a page break, an anchor, a link or a bookmark
// to the current print job (a job of its own when none is open), opens or closes a job, or shows a print
// dialog; the job's outcome is left in the result.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVObject;

// The kinds of link target.
enum : uint32_t
{
    kZVPrintLinkPlain = 0,
    kZVPrintLinkAnchor = 1,
    kZVPrintLinkUrl = 2,
};

// The execution error of a print job to a destination for which no printer can be made.
constexpr uint32_t kZVExecErrorPrintingDestination = 709;
// The stack to print is not open.
constexpr uint32_t kZVExecErrorPrintingStackNotOpen = 411;

// answer printer and answer page setup: "it" is the dialog's answer text, the result "Cancel" when it is
// not empty.
void ZVPrintingExecAnswerPrinter(ZVExecContext &x_context, bool p_as_sheet);
void ZVPrintingExecAnswerPageSetup(ZVExecContext &x_context, bool p_as_sheet);

// open printing [with dialog [as sheet]], open printing to <format> <file> [with options <array>] (a null
// options array when none was given), and close printing.
void ZVPrintingExecOpenPrinting(ZVExecContext &x_context);
void ZVPrintingExecOpenPrintingWithDialog(ZVExecContext &x_context, bool p_as_sheet);
void ZVPrintingExecOpenPrintingToDestination(ZVExecContext &x_context, ZVStringRef p_format, ZVStringRef p_file,
                                             ZVArrayRef p_options);
void ZVPrintingExecClosePrinting(ZVExecContext &x_context);

void ZVPrintingExecPrintAnchor(ZVExecContext &x_context, ZVStringRef p_name, ZVPoint p_location);
void ZVPrintingExecPrintLink(ZVExecContext &x_context, uint32_t p_kind, ZVStringRef p_target,
                             ZVRectangle p_area);
// p_position is null when none was given.
void ZVPrintingExecPrintBookmark(ZVExecContext &x_context, ZVStringRef p_title, uint32_t p_level,
                                 const ZVPoint *p_position, bool p_closed);
// The title is UTF-16 in host order.
void ZVPrintingExecPrintUnicodeBookmark(ZVExecContext &x_context, ZVDataRef p_title, uint32_t p_level,
                                        const ZVPoint *p_position, bool p_closed);
void ZVPrintingExecPrintBreak(ZVExecContext &x_context);
// A null stack is the default stack; p_from and p_to are the top-left and bottom-right of the part printed.
void ZVPrintingExecPrintAllCards(ZVExecContext &x_context, ZVObject *p_stack, bool p_marked);
void ZVPrintingExecPrintAllCardsInRect(ZVExecContext &x_context, ZVObject *p_stack, bool p_marked, ZVPoint p_from,
                                       ZVPoint p_to);
// A null card is the default stack's current card.
void ZVPrintingExecPrintCard(ZVExecContext &x_context, ZVObject *p_card);
void ZVPrintingExecPrintCardInRect(ZVExecContext &x_context, ZVObject *p_card, ZVPoint p_from, ZVPoint p_to);
void ZVPrintingExecPrintCardIntoRect(ZVExecContext &x_context, ZVObject *p_card, ZVRectangle p_destination);
void ZVPrintingExecPrintCardInRectIntoRect(ZVExecContext &x_context, ZVObject *p_card, ZVPoint p_from,
                                           ZVPoint p_to, ZVRectangle p_destination);
// p_count cards of the default stack.
void ZVPrintingExecPrintSomeCards(ZVExecContext &x_context, int32_t p_count);
void ZVPrintingExecPrintSomeCardsInRect(ZVExecContext &x_context, int32_t p_count, ZVPoint p_from, ZVPoint p_to);
