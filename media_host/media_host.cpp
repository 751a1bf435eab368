/*
 * Binds the GStreamer player, sound and camera functions into one constant table, which start-up
 * installs into the media seam and tests can borrow.
 */
#include "media_host/media_host.h"

#include "engine/media/media_services.h"
#include "media_host/gst_camera.h"
#include "media_host/gst_library.h"
#include "media_host/gst_platform_player.h"
#include "media_host/gst_sound.h"

namespace
{
const char *Failure()
{
    if (const char *t_reason = ZVMediaGstFailure())
        return t_reason;
    // An empty name counts as no reason and gives null.
    const char *t_missing = ZVMediaGstLastMissing();
    return t_missing != nullptr && *t_missing != '\0' ? t_missing : nullptr;
}

// Entries are positional, so their order must match the struct's fields.
constexpr ZVMediaServices kServices = {
    ZVMediaCreateGstPlayer, Failure,          ZVMediaGstOpenSound, ZVMediaGstSoundIsDone, ZVMediaGstCloseSound,
    ZVMediaCreateGstCamera,
};
} // namespace

const ZVMediaServices &ZVMediaHostGetServices()
{
    return kServices;
}

void ZVMediaHostInstallSeams()
{
    g_zv_media_services.Install(kServices);
}
