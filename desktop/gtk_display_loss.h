// A display that goes away while the engine runs (its X server ends, its connection breaks). The window
// system's library would end the process on the spot; here the loss is only noted, the library stops doing
// input and output on the connection, and the screen carries on without windows at its next pass, so the
// scripts, the open stacks and their data stay as they are. Private to desktop/.
#pragma once

typedef struct _GdkDisplay GdkDisplay;

// Replaces the ending of the process on a lost X connection with a note (nothing for a display of another
// window system). False when this X library cannot hand the loss back (it then still ends the process).
bool ZVDesktopWatchDisplayLoss(GdkDisplay *p_display);
// Whether the watched display has been lost.
bool ZVDesktopDisplayLost();
