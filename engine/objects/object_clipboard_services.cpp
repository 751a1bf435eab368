/*
 * The defaults of the clipboard seam: both operations throw a generic error saying the clipboard
 * is needed, cut and copy worded apart, and answer the caller with the result of that throw.
 */
#include "engine/objects/object_clipboard_services.h"

#include "foundation/error.h"
#include "foundation/string.h"

static bool DefaultCopySelectedObjects(bool p_cut)
{
    return ZVErrorThrowGeneric(p_cut ? ZVSTR("cutting objects needs the clipboard")
                                     : ZVSTR("copying objects needs the clipboard"));
}

static bool DefaultPaste()
{
    return ZVErrorThrowGeneric(ZVSTR("pasting needs the clipboard"));
}

static constexpr ZVObjectClipboardServices kDefaults = {DefaultCopySelectedObjects, DefaultPaste};

constinit ZVSeam<ZVObjectClipboardServices> g_zv_object_clipboard_services("object clipboard", kDefaults);
