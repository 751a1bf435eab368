// The desktop's CLIPBOARD selection over the engine's system clipboard. What the engine puts on its
// clipboard is offered to other programs under the desktop's MIME types (and the legacy text targets);
// what another program puts there is brought into the engine's store the next time a script reads or
// changes its clipboard. The engine's text selection is offered as the X selection (PRIMARY), and a
// middle click pastes another program's. Private to desktop/.
#pragma once

// Installs the clipboard seam (the host's refresh of the engine's store).
void ZVGtkClipboardInstallSeam();
// Once a pass of the screen's wait: when the engine's clipboard changed since it was last offered or
// brought in, the desktop's clipboard is taken over with the new contents (or given up when empty).
void ZVGtkClipboardFlush();
