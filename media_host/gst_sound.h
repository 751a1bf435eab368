// Audio clips' samples over GStreamer (gst_sound.cpp): the sound operations of the media seam.
#pragma once

struct ZVMediaSound;

bool ZVMediaGstOpenSound(const ZVMediaSound &p_sound, void *&r_device);
bool ZVMediaGstSoundIsDone(void *p_device);
void ZVMediaGstCloseSound(void *p_device);
