/*
 * Supplies the clipboard seam's defaults for an engine with no host clipboards: the create calls
 * give null, refreshing does nothing, and the selection text is reported as not held, with the
 * result set to null.
 */
#include "engine/objects/clipboard_services.h"

static ZVClipboard *DefaultCreateSystem()
{
    return nullptr;
}

static ZVClipboard *DefaultCreateSelection()
{
    return nullptr;
}

static ZVClipboard *DefaultCreateDragboard()
{
    return nullptr;
}

static void DefaultRefreshSystem()
{
}

static bool DefaultCopySelectionText(ZVStringRef &r_text)
{
    r_text = nullptr;
    return false;
}

static constexpr ZVClipboardServices kDefaults = {
    DefaultCreateSystem,
    DefaultCreateSelection,
    DefaultCreateDragboard,
    DefaultRefreshSystem,
    DefaultCopySelectionText,
};

constinit ZVSeam<ZVClipboardServices> g_zv_clipboard_services("clipboards", kDefaults);
