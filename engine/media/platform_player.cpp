// The platform player's reference count and its factory.
#include "engine/media/platform_player.h"

#include "engine/media/media_services.h"

namespace
{
ZVPlatformPlayerFactory s_factory = nullptr;
} // namespace

void ZVPlatformPlayer::Release()
{
    if (--m_references == 0)
        delete this;
}

bool ZVPlatformPlayerCreate(bool p_dont_use_qt, ZVPlatformPlayer *&r_player)
{
    // An installed factory takes precedence over the media seam. The slot is overwritten without
    // releasing what it held, so callers pass an empty one, as ZVPlayer::Prepare does.
    r_player = s_factory != nullptr ? s_factory(p_dont_use_qt) : g_zv_media_services->create_player(p_dont_use_qt);
    return r_player != nullptr;
}

void ZVPlatformPlayerSetFactory(ZVPlatformPlayerFactory p_factory)
{
    s_factory = p_factory;
}
