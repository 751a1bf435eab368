// The GStreamer platform player (gst_platform_player.cpp).
#pragma once

class ZVPlatformPlayer;

// A new player (one reference); it opens GStreamer when it is given its first movie.
ZVPlatformPlayer *ZVMediaCreateGstPlayer(bool p_dont_use_qt);
