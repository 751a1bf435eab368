// This host's platform player: there is no media framework to open a movie with. Every movie it is given
// is invalid, it has no picture, no tracks and no length, and it never plays. The gets that every
// implementation must answer are answered with zeros; the others leave the caller's value alone.
#include <new>

#include "foundation/string.h"

#include "engine/media/platform_player.h"
#include "foundation/value.h"

namespace
{
class ZVNonePlatformPlayer : public ZVPlatformPlayer
{
  public:
    bool GetNativeView(void *&) override { return false; }
    // There are no platform windows to attach to, and nothing needs one.
    bool SetParentView(void *) override { return true; }
    bool IsPlaying() override { return false; }
    void Start(double) override {}
    void Stop() override {}
    void Step(int32_t) override {}
    bool LockBitmap(uint32_t, uint32_t, ZVImageBitmap *&) override { return false; }
    void UnlockBitmap(ZVImageBitmap *) override {}

    void SetProperty(uint32_t p_property, uint32_t, void *p_value) override
    {
        switch (p_property)
        {
        case kZVPlatformPropertyURL:
        case kZVPlatformPropertyFilePath:
        {
            // Whatever the name, nothing opens; an empty name asks for no movie at all.
            ZVStringRef t_name = *static_cast<ZVStringRef *>(p_value);
            m_invalid = t_name != nullptr && !ZVStringIsEmpty(t_name);
            break;
        }
        case kZVPlatformPropertyOffscreen:
            m_offscreen = *static_cast<bool *>(p_value);
            break;
        default:
            break;
        }
    }

    void GetProperty(uint32_t p_property, uint32_t, void *x_value) override
    {
        switch (p_property)
        {
        case kZVPlatformPropertyInvalid:
            *static_cast<bool *>(x_value) = m_invalid;
            break;
        case kZVPlatformPropertyOffscreen:
            *static_cast<bool *>(x_value) = m_offscreen;
            break;
        case kZVPlatformPropertyMovieRect:
            *static_cast<ZVRectangle *>(x_value) = ZVRectangle{0, 0, 0, 0};
            break;
        case kZVPlatformPropertyMediaTypes:
            *static_cast<uint32_t *>(x_value) = 0;
            break;
        case kZVPlatformPropertyDuration:
        case kZVPlatformPropertyTimeScale:
        case kZVPlatformPropertyCurrentTime:
        case kZVPlatformPropertyStartTime:
        case kZVPlatformPropertyFinishTime:
        case kZVPlatformPropertyLoadedTime:
            *static_cast<uint64_t *>(x_value) = 0;
            break;
        case kZVPlatformPropertyPlayRate:
            *static_cast<double *>(x_value) = 0;
            break;
        case kZVPlatformPropertyQTVRConstraints:
            *static_cast<ZVPlatformPlayerConstraints *>(x_value) = ZVPlatformPlayerConstraints{};
            break;
        default:
            break;
        }
    }

    void CountTracks(uint32_t &r_count) override { r_count = 0; }
    bool FindTrackWithId(uint32_t, uint32_t &) override { return false; }
    void SetTrackProperty(uint32_t, uint32_t, uint32_t, void *) override {}
    void GetTrackProperty(uint32_t, uint32_t, uint32_t, void *) override {}

  private:
    bool m_invalid = false;
    bool m_offscreen = false;
};
} // namespace

ZVPlatformPlayer *ZVPlatformPlayerCreateNone()
{
    return new (std::nothrow) ZVNonePlatformPlayer();
}
