// The engine's teardown, run once on the main fiber after the last main-loop fiber: nothing still running
// (child processes, queued events, the screen's pending messages) may outlive the objects it refers to.
#pragma once

#include <cstdint>

// Answers the exit code (set by quit and by start-up failures).
int32_t ZVEngineShutdown();

// ---- What the teardown needs of parts not built yet; each does nothing until its owner lands.

// Releases every loaded extension.
void ZVExtensionFinalize();
// Stops the audio clip that is playing.
void ZVAudioClipStopPlaying();
// Pushes the three clipboards' contents to their stores, so that the system clipboard keeps what was
// copied; then, once nothing refers to them, drops them.
void ZVClipboardFlushAll();
void ZVClipboardReleaseAll();
// Destroys every open socket.
void ZVSocketsCloseAll();
void ZVImageFreePaintTools();
// Shuts the graphics library down.
void ZVGraphicsFinalize();
