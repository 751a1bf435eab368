// A machine without GStreamer: the library that cannot be opened is named by every later attempt, a movie
// given to the player is invalid and no sound device opens, so the engine falls back as without a media
// layer (the player's error, a clip timed by its length). The library names stand for an absent install.
#include "media_host/gst_library.h"

#include <gtest/gtest.h>

#include "engine/media/media_services.h"
#include "engine/media/platform_player.h"
#include "foundation/string.h"
#include "media_host/media_host.h"

TEST(GstLibraryTest, AMachineWithoutGStreamerNamesTheMissingLibrary)
{
    ZVMediaGstUseLibraries("libgstreamer-absent-1.0.so.0", "libgstapp-absent-1.0.so.0");
    const ZVMediaServices &t_services = ZVMediaHostGetServices();
    EXPECT_EQ(t_services.failure(), nullptr) << "nothing is opened before it is needed";

    ZVPlatformPlayer *t_player = t_services.create_player(false);
    ASSERT_NE(t_player, nullptr);
    ZVAutoRelease<ZVStringRef> t_path;
    // Any file that exists: the library fails before the file is read.
    ASSERT_TRUE(ZVStringCreateWithCString("/proc/self/exe", t_path.Out()));
    ZVStringRef t_name = t_path.Get();
    t_player->SetProperty(kZVPlatformPropertyFilePath, kZVPlatformPropertyTypeStringRef, &t_name);
    bool t_invalid = false;
    t_player->GetProperty(kZVPlatformPropertyInvalid, kZVPlatformPropertyTypeBool, &t_invalid);
    EXPECT_TRUE(t_invalid);
    ASSERT_NE(t_services.failure(), nullptr);
    EXPECT_STREQ(t_services.failure(), "could not load libgstreamer-absent-1.0.so.0");
    t_player->Start(1.0);
    EXPECT_FALSE(t_player->IsPlaying());
    t_player->Release();

    uint8_t t_samples[100] = {};
    ZVMediaSound t_sound = {t_samples, sizeof t_samples, 1, 1, 8000, false, 100};
    void *t_device = nullptr;
    EXPECT_FALSE(t_services.open_sound(t_sound, t_device));
    EXPECT_EQ(t_device, nullptr);
    EXPECT_FALSE(ZVMediaOpenGst()) << "a failed open is not tried again";
    EXPECT_STREQ(ZVMediaGstFailure(), "could not load libgstreamer-absent-1.0.so.0");
}
