// The status icon on this host: a GtkStatusIcon in the desktop's notification area (a tray that speaks the
// system-tray protocol; without one the icon is kept but shows nowhere). Clicks on it, its menu and a pick
// from the menu become "statusIconClick", "statusIconDoubleClick", "statusIconMenuOpening" and
// "statusIconMenuPick" to the current card of the default stack. Private to desktop/.
#pragma once

#include <string>

class ZVImageBitmap;

// Shows the icon (a 0xAARRGGBB picture; null removes the icon) with the menu's text and the tooltip.
void ZVDesktopSetStatusIcon(const ZVImageBitmap *p_icon, const std::string &p_menu, const std::string &p_tooltip);
