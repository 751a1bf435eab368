// Views of other toolkit users (a browser's WebKit view) inside a stack's window: a fixed container is the
// window's one child, made on the first view; each view is taken from the parent it had (its own off-screen
// window) while it is shown here and given back when it is removed or the window goes, so the view lives on
// with its owner. Private to desktop/.
#pragma once

#include <gtk/gtk.h>

#include "engine/objects/geometry.h"

class ZVImageBitmap;

// Only the view's part inside p_clip shows: the view sits in a box of its own covering just that part, whose
// window the toolkit clips it to.
bool ZVGtkNativeViewPlace(GtkWidget *p_window, GtkWidget *p_view, const ZVRectangle &p_rect, const ZVRectangle &p_clip,
                          bool p_visible);
void ZVGtkNativeViewRemove(GtkWidget *p_view);
// The view's box goes just above the box of p_below (null: below every box of the window); false when either
// view is not placed, or they are in different windows.
bool ZVGtkNativeViewRestack(GtkWidget *p_view, GtkWidget *p_below);
// Every view of the window goes back to its own parent (before the window is destroyed).
void ZVGtkNativeViewReleaseAll(GtkWidget *p_window);
// Draws the window's views over what the window drew.
void ZVGtkNativeViewDraw(GtkWidget *p_window, cairo_t *p_cairo);
// The X display of the default GDK display, or null.
void *ZVGtkNativeDisplay();
// The view drawn by the toolkit into a picture of the size, every pixel made opaque; false when it cannot
// be drawn.
bool ZVGtkNativeViewSnapshot(GtkWidget *p_view, uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap);
