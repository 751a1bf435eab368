// The system clipboards. Without a windowed host there are none: the engine keeps null clipboards.
#pragma once

#include "engine/objects/seam.h"

class ZVClipboard;

struct ZVClipboardServices
{
    // The system clipboard, the selection clipboard and the drag board, or null.
    ZVClipboard *(*create_system)();
    ZVClipboard *(*create_selection)();
    ZVClipboard *(*create_dragboard)();
};

extern ZVSeam<ZVClipboardServices> g_zv_clipboard_services;
