/*
 * Supplies the media table that serves until a media layer installs one: its player opens no
 * movie, and no sound device or camera can be had. Being constinit, the seam is ready before any
 * dynamic initializer runs.
 */
#include "engine/media/media_services.h"

#include "engine/media/platform_player.h"

static ZVPlatformPlayer *DefaultCreatePlayer(bool)
{
    return ZVPlatformPlayerCreateNone();
}

static const char *DefaultFailure()
{
    return nullptr;
}

static bool DefaultOpenSound(const ZVMediaSound &, void *&r_device)
{
    r_device = nullptr;
    return false;
}

static bool DefaultSoundIsDone(void *)
{
    return true;
}

static void DefaultCloseSound(void *) {}

static ZVPlatformCamera *DefaultCreateCamera()
{
    return nullptr;
}

static constexpr ZVMediaServices kDefaults = {
    DefaultCreatePlayer,
    DefaultFailure,
    DefaultOpenSound,
    DefaultSoundIsDone,
    DefaultCloseSound,
    DefaultCreateCamera,
};

constinit ZVSeam<ZVMediaServices> g_zv_media_services("media", kDefaults);
