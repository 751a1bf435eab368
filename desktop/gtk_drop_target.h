// Stack windows as drop targets of other programs' drags (XDND through GTK): the dragged data fills the
// engine's drag board, and the dispatcher's drag entry points run from the engine's event queue, so
// dragEnter, dragMove and dragDrop reach the scripts as for a drag inside the engine. Private to desktop/.
#pragma once

#include <gtk/gtk.h>

class ZVObject;

void ZVGtkDropTargetAttach(GtkWidget *p_window, ZVObject *p_stack);
