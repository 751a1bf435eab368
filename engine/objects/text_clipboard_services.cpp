/*
 * Refuses each text clipboard call when no clipboard is attached; three of the four defaults also
 * raise an error naming the edit that failed.
 */
#include "engine/objects/text_clipboard_services.h"

#include "foundation/error.h"
#include "foundation/string.h"

static bool DefaultPutText(ZVStringRef)
{
    return ZVErrorThrowGeneric(ZVSTR("cutting and copying text needs the clipboard"));
}

static bool DefaultCopyText(ZVStringRef &)
{
    return ZVErrorThrowGeneric(ZVSTR("pasting text needs the clipboard"));
}

static bool DefaultPutStyled(ZVDataRef)
{
    return ZVErrorThrowGeneric(ZVSTR("cutting and copying styled text needs the clipboard"));
}

// Raises no error: false alone means no styled form, so a caller can go on to copy_text.
static bool DefaultCopyStyled(ZVDataRef &)
{
    return false;
}

static constexpr ZVTextClipboardServices kDefaults = {DefaultPutText, DefaultCopyText, DefaultPutStyled,
                                                      DefaultCopyStyled};

constinit ZVSeam<ZVTextClipboardServices> g_zv_text_clipboard_services("text clipboard", kDefaults);
