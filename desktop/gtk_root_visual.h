// The visual of the screen's root window, for the windows the desktop host makes. GDK's own choice on X11
// is the visual its GL support prefers, which may differ from the root's: a screen whose windows are of two
// visuals is read back window by window by the tools that picture it (xwd), and such a reading shows a
// popup that lies over a window of another visual than the root's as what that window has under the popup
// (black on a virtual server), not as the screen shows it. Stack windows of the root's visual keep the
// screen one visual throughout.
#pragma once

#include <gtk/gtk.h>

// The GDK visual of the root window of the widget's screen on X11, or null (another window system, or no
// such visual known to GDK): the widget then keeps the toolkit's choice.
GdkVisual *ZVDesktopRootVisual(GtkWidget *p_widget);

// Gives the widget, not realised yet, the root's visual where there is one.
void ZVDesktopUseRootVisual(GtkWidget *p_widget);
