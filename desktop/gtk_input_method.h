// Input methods for the stack windows: each window's keys go through a GTK input method context first (the
// one the desktop chooses; GTK's simple one, which composes dead keys and compose sequences without any
// daemon, where none is chosen). Its preedit becomes the focused field's composition and its commits the
// composed text; the candidate window follows the composition. Private to desktop/.
#pragma once

#include <gtk/gtk.h>

class ZVStack;

// True when the input method took the key (the window then posts nothing of its own for it).
bool ZVGtkInputMethodFilter(GtkWidget *p_window, ZVStack *p_stack, GdkEventKey *p_event);
void ZVGtkInputMethodFocus(GtkWidget *p_window, bool p_in);
// The window goes: its context goes with it.
void ZVGtkInputMethodForget(GtkWidget *p_window);
// Wraps the mode's placement of the candidate window so that it moves the window's context too.
void ZVGtkInputMethodInstallSeam();
