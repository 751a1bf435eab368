// The print and page-setup dialogs of the desktop, shown for the system printer when a user interface is
// up: GTK's own, which list the desktop's printers (those of CUPS and printing to a file) and its papers.
// Private to desktop/; reached by the engine through the print dialogs seam.
#pragma once

void ZVGtkPrintDialogsInstallSeam();
