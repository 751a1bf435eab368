// The engine's one loop: ZVEngineMainLoopStep runs again and again on the main-loop fiber; each step waits
// through the screen and then does the engine's housekeeping. The quit flag (engine/runtime/main_loop.h)
// ends the loop.
#pragma once

// One iteration; false when it made the engine quit (nothing open: "shutDown" was sent).
bool ZVEngineMainLoopStep();
