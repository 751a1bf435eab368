// The GStreamer platform camera (gst_camera.cpp).
#pragma once

class ZVPlatformCamera;

// A new camera, hidden, with no device selected; it opens GStreamer when its preview first starts.
ZVPlatformCamera *ZVMediaCreateGstCamera();
