// Drags that start in the engine's windows, run by the toolkit (XDND under X11): a press that moves the
// drag distance lets the pressed control start a drag; the drag board's contents are offered to the
// program under the pointer in the forms of the clipboard, the drag image follows the pointer, and the
// action the drop chose ends the drag in the engine. Private to desktop/.
#pragma once

#include "desktop/gtk_library.h"

class ZVObject;

// Watches a stack window's presses and moves for the start of a drag, and serves the drag's data.
void ZVGtkDragSourceAttach(GtkWidget *p_window, ZVObject *p_stack);
// Whether the drag is one the engine began itself: the drag board holds its data as it is (private data
// too, which never leaves the engine).
bool ZVGtkDragSourceIsOwnDrag(GdkDragContext *p_context);
