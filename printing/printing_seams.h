// The printing host's seams: the system printer over CUPS and the list of its printers. Installed by the
// program at start-up after the engine's own.
#pragma once

void ZVPrintingInstallSeams();
