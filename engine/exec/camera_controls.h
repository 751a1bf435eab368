// The camera control handlers ("cameraControlCreate", "cameraControlDelete", "cameraControlSet",
// "cameraControlGet", "cameraControlDo", "cameraControlTarget", "cameraControls"): an engine handler hook
// over the platform cameras of the media seam.
#pragma once

// At start-up: the hook joins the engine's handler hooks. False when memory runs out.
bool ZVCameraControlsRegister();
// At shut-down: every camera control closes and goes.
void ZVCameraControlsDeleteAll();
