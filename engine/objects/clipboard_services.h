// The system clipboards. Without a windowed host there are none: the engine keeps its own stores, and
// nothing outside the engine sees them.
#pragma once

#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVClipboard;

struct ZVClipboardServices
{
    // The system clipboard, the selection clipboard and the drag board, or null.
    ZVClipboard *(*create_system)();
    ZVClipboard *(*create_selection)();
    ZVClipboard *(*create_dragboard)();
    // Before the engine reads or changes its system clipboard: the host brings in what another program
    // put on the desktop's clipboard since the last time, replacing the store's contents.
    void (*refresh_system)();
    // The text another program holds in the desktop's selection, for a middle-button paste; false when
    // no other program holds it (the engine's own selection then answers).
    bool (*copy_selection_text)(ZVStringRef &r_text);
};

extern ZVSeam<ZVClipboardServices> g_zv_clipboard_services;
