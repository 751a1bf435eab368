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

static constexpr ZVClipboardServices kDefaults = {
    DefaultCreateSystem,
    DefaultCreateSelection,
    DefaultCreateDragboard,
};

constinit ZVSeam<ZVClipboardServices> g_zv_clipboard_services("clipboards", kDefaults);
