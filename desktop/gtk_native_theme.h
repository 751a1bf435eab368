// The native look over GTK's theme: the widgets controls ask for (push buttons, check boxes, radio buttons,
// fields, tabs, scroll bars, spinners, menus) are rendered by the desktop theme's style contexts into a
// surface of the widget's size and drawn into the engine's context as an image. Private to desktop/.
#pragma once

// Installs the theme's part of the theme seam; until GTK and a display are open it draws nothing.
void ZVGtkNativeThemeInstallSeam();
