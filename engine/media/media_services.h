// The host's media framework: the platform player behind player controls, and the sound output that
// audio clips play their own samples through. Without a media layer the player opens no movie
// (platform_player_none.cpp) and no sound device exists, so a clip counts as playing for as long as its
// sound lasts. A media layer above the engine installs its table at start-up.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"

class ZVPlatformCamera;
class ZVPlatformPlayer;

// Samples as a device plays them: 8-bit unsigned, wider samples little-endian, channels interleaved.
struct ZVMediaSound
{
    const uint8_t *samples;
    uint32_t size;
    uint16_t channels;
    uint16_t width;
    uint32_t rate;
    // Played again from the start each time it ends, until closed.
    bool looping;
    // 0 to 100.
    uint32_t volume;
};

struct ZVMediaServices
{
    // A new platform player (one reference), or null.
    ZVPlatformPlayer *(*create_player)(bool p_dont_use_qt);
    // Why the host's media framework cannot be used (a library or an element it lacks), or null when it
    // can. Player errors name it after their own text.
    const char *(*failure)();
    // Opens the sound device and starts the samples, which must stay unchanged until the close; false when
    // no device can be had.
    bool (*open_sound)(const ZVMediaSound &p_sound, void *&r_device);
    // True once the samples have all been played (or the device failed).
    bool (*sound_is_done)(void *p_device);
    void (*close_sound)(void *p_device);
    // A new camera, hidden, with no device selected; null when the host has none.
    ZVPlatformCamera *(*create_camera)();
};

extern ZVSeam<ZVMediaServices> g_zv_media_services;
