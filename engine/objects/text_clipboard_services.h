// Text on the system clipboard, for the editing keys of the classes below the clipboard's layer. The exec
// layer answers it over the engine's clipboard; without it there is no clipboard to cut, copy or paste
// through, and both calls fail with an error that says so.
#pragma once

#include "engine/objects/seam.h"
#include "foundation/value.h"

struct ZVTextClipboardServices
{
    // Empties the clipboard and puts the text there.
    bool (*put_text)(ZVStringRef p_text);
    // The clipboard's contents as text (a new reference); false when it holds nothing that reads as text.
    bool (*copy_text)(ZVStringRef &r_text);
};

extern ZVSeam<ZVTextClipboardServices> g_zv_text_clipboard_services;
