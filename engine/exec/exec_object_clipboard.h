// The stack's editing keys reach the clipboard through the copy, cut and paste of the commands.
#pragma once

void ZVPasteboardInstallObjectClipboard();
