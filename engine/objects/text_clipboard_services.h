// Text on the system clipboard, for the editing keys of the classes below the clipboard's layer: plain, and
// styled as the engine's styled-text pickle (a pickled ZVStyledText). The exec layer answers it over the
// engine's clipboard; without it there is no clipboard to cut, copy or paste through, and every call fails
// with an error that says so.
#pragma once

#include "engine/objects/seam.h"
#include "foundation/value.h"

struct ZVTextClipboardServices
{
    // Empties the clipboard and puts the text there.
    bool (*put_text)(ZVStringRef p_text);
    // The clipboard's contents as text (a new reference); false when it holds nothing that reads as text.
    bool (*copy_text)(ZVStringRef &r_text);
    // Empties the clipboard and puts the styled text there with the forms made from it (RTF, HTML, text).
    bool (*put_styled)(ZVDataRef p_pickle);
    // The styled text there (a new reference), as stored or made from the RTF or HTML there; false, with no
    // error pending, when the clipboard holds no styled form (plain text is not one).
    bool (*copy_styled)(ZVDataRef &r_pickle);
};

extern ZVSeam<ZVTextClipboardServices> g_zv_text_clipboard_services;
