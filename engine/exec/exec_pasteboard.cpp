// The clipboards and the drag board. Neither exists in this build: every form that reads them fails with a
// line naming the form and what it needs, and copy, cut and paste answer "not supported".
#include "engine/exec/exec_arrange.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "engine/script/functions/function_bodies.h"
#include "foundation/value.h"

void ZVPasteboardEvalClipboard(ZVExecContext &x_context, ZVNameRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the clipboard", "the clipboards");
}

void ZVPasteboardEvalDragDestination(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the dragDestination", "the drag board");
}

void ZVPasteboardEvalDragSource(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the dragSource", "the drag board");
}

void ZVPasteboardEvalDropChunk(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the dropChunk", "the drag board");
}

void ZVPasteboardEvalDragboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the dragData", "the drag board");
}

void ZVPasteboardEvalClipboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the clipboardData", "the clipboards");
}

void ZVPasteboardEvalRawClipboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the rawClipboardData", "the clipboards");
}

void ZVPasteboardEvalRawDragboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the rawDragData", "the drag board");
}

void ZVPasteboardEvalFullClipboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the fullClipboardData", "the clipboards");
}

void ZVPasteboardEvalFullDragboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the fullDragData", "the drag board");
}

void ZVPasteboardEvalIsAmongDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the dragData", "the drag board");
}

void ZVPasteboardEvalIsNotAmongDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the dragData", "the drag board");
}

void ZVPasteboardEvalIsAmongClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the clipboardData", "the clipboards");
}

void ZVPasteboardEvalIsNotAmongClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the clipboardData", "the clipboards");
}

void ZVPasteboardEvalIsAmongRawClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the rawClipboardData", "the clipboards");
}

void ZVPasteboardEvalIsNotAmongRawClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the rawClipboardData", "the clipboards");
}

void ZVPasteboardEvalIsAmongRawDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the rawDragData", "the drag board");
}

void ZVPasteboardEvalIsNotAmongRawDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the rawDragData", "the drag board");
}

void ZVPasteboardEvalIsAmongFullClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the fullClipboardData", "the clipboards");
}

void ZVPasteboardEvalIsNotAmongFullClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the fullClipboardData", "the clipboards");
}

void ZVPasteboardEvalIsAmongFullDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the fullDragData", "the drag board");
}

void ZVPasteboardEvalIsNotAmongFullDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the fullDragData", "the drag board");
}

// ---- copy, cut and paste.

void ZVPasteboardExecCopy(ZVExecContext &x_context)
{
    x_context.SetResultNativeString("not supported");
}

void ZVPasteboardExecCut(ZVExecContext &x_context)
{
    x_context.SetResultNativeString("not supported");
}

void ZVPasteboardExecCopyObjects(ZVExecContext &x_context, ZVObject *const *, uint32_t)
{
    x_context.SetResultNativeString("not supported");
}

void ZVPasteboardExecCutObjects(ZVExecContext &x_context, ZVObject *const *, uint32_t)
{
    x_context.SetResultNativeString("not supported");
}

void ZVPasteboardExecPaste(ZVExecContext &x_context)
{
    x_context.SetResultNativeString("not supported");
}
