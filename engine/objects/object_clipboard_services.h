// The selected objects on the system clipboard, for the stack's editing keys, which sit below the
// clipboard's layer. The exec layer answers it with the copy, cut and paste the commands use, so that what
// a key copies a command pastes and the other way round; without it the keys fail with an error that says
// what they need.
#pragma once

#include "engine/objects/seam.h"

struct ZVObjectClipboardServices
{
    // The selected objects onto the clipboard; cutting then deletes them. False when nothing was copied.
    bool (*copy_selected_objects)(bool p_cut);
    // The clipboard's objects onto the current card of the top stack, which becomes the default stack (text
    // goes into the field that holds the text selection). Objects are pasted only under the pointer tool.
    // False when nothing was pasted.
    bool (*paste)();
};

extern ZVSeam<ZVObjectClipboardServices> g_zv_object_clipboard_services;
