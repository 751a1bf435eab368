// Decoding a 640 by 480 movie (100 frames of Theora, made here with GStreamer's own tools) and drawing each
// frame into a card through a player control, as fast as the frames decode (QV_VIDEO_CLOCK=off: each frame
// waits until the card has drawn the one before), beside gst-launch-1.0 decoding the same file to BGRA into
// a fake sink, in the same run. Both report the movie's frames per second; the baseline's time includes
// starting its process.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/controls/control_kinds.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/media_services.h"
#include "engine/media/platform_player.h"
#include "engine/media/player.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/command_line.h"
#include "engine/runtime/screen.h"
#include "engine/script/exec_context.h"
#include "engine/runtime/system_front_end.h"
#include "engine/stacks/card.h"
#include "engine/stacks/card_drawing.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_security.h"
#include "foundation/string.h"
#include "media_host/media_host.h"
#include "platform/notify.h"

namespace
{
constexpr int kWidth = 640, kHeight = 480, kFrames = 100;

// The movie, made once; empty when GStreamer's tools could not make it.
const std::string &MoviePath()
{
    static std::string s_path;
    static bool s_made = false;
    if (s_made)
        return s_path;
    s_made = true;
    char t_folder[] = "/tmp/qv_movie_bench_XXXXXX";
    if (mkdtemp(t_folder) == nullptr)
        return s_path;
    std::string t_path = std::string(t_folder) + "/movie.ogv";
    std::string t_command = "gst-launch-1.0 -q videotestsrc num-buffers=" + std::to_string(kFrames) +
                            " pattern=ball ! video/x-raw,width=640,height=480,framerate=25/1 ! theoraenc ! oggmux ! "
                            "filesink location=" + t_path;
    if (system(t_command.c_str()) == 0)
        s_path = t_path;
    return s_path;
}

struct Scene
{
    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;
    ZVPlayer *player = nullptr;
    bool ready = false;
};

Scene &GetScene()
{
    static Scene s_scene;
    static bool s_made = false;
    if (s_made)
        return s_scene;
    s_made = true;
    setenv("QV_VIDEO_CLOCK", "off", 1);
    setenv("QV_AUDIO_SINK", "fakesink", 1);
    g_zv_media_services.Install(ZVMediaHostGetServices());
    if (MoviePath().empty() || !ZVSystemInitialize())
        return s_scene;
    ZVEngineSetGlobalDefaults();
    if (!ZVDeletedObjectsInitialize())
        return s_scene;
    if (g_engine.screen == nullptr)
        g_engine.screen = new ZVScreen();
    ZVEngineSetNoUserInterface(true);
    ZVStackSecurityInitialize();
    if (!ZVStackSecurityCreateStack(s_scene.stack))
        return s_scene;
    s_scene.stack->SetNameFromCString("Cinema");
    s_scene.stack->SetRect({0, 0, kWidth, kHeight});
    s_scene.card = new ZVCard();
    s_scene.stack->AppendCard(s_scene.card);
    s_scene.stack->SetCurrentCardField(s_scene.card);
    s_scene.card->SetSize(kWidth, kHeight);
    s_scene.player = ZVPlayerCast(ZVPlayerCreate());
    s_scene.player->SetOwner(s_scene.card);
    s_scene.player->Attach(1, false);
    s_scene.player->SetFlag(kZVObjectFlagShowBorder, false);
    s_scene.player->SetRect({0, 0, kWidth, kHeight});
    s_scene.card->Open();
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVStringRef> t_name;
    if (!ZVStringCreateWithCString(MoviePath().c_str(), t_name.Out()))
        return s_scene;
    s_scene.player->SetFileName(t_context, t_name.Get());
    s_scene.ready = s_scene.player->IsPrepared() && s_scene.player->GetDuration() > 0;
    return s_scene;
}

void MoviePlayback_Ours(benchmark::State &p_state)
{
    Scene &t_scene = GetScene();
    if (!t_scene.ready)
    {
        p_state.SkipWithError("the movie or its player could not be made (GStreamer and gst-launch-1.0 needed)");
        return;
    }
    ZVPlatformPlayer *t_platform = t_scene.player->GetPlatformPlayer();
    for (auto _ : p_state)
    {
        t_scene.player->SetCurrentTime(0, false);
        t_scene.player->SetPaused(false);
        // Each wake is a frame (or the end, or a tick): the card is drawn with the latest frame, which
        // lets the decoder hand over the next.
        while (t_platform->IsPlaying())
        {
            ZVNotifyWaitForWake(0.5);
            ZVNotifyResetWake();
            ZVNotifyDispatch(false);
            ZVImageBitmap *t_bitmap = ZVCardRenderSnapshot(t_scene.card, {0, 0, kWidth, kHeight}, kWidth, kHeight, true);
            if (t_bitmap != nullptr)
                benchmark::DoNotOptimize(t_bitmap->pixels);
            ZVImageBitmapDestroy(t_bitmap);
        }
        t_scene.player->SetPaused(true);
    }
    p_state.counters["fps"] = benchmark::Counter(double(kFrames) * double(p_state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

void MoviePlayback_Baseline(benchmark::State &p_state)
{
    if (MoviePath().empty())
    {
        p_state.SkipWithError("the movie could not be made (gst-launch-1.0 needed)");
        return;
    }
    std::string t_command = "gst-launch-1.0 -q filesrc location=" + MoviePath() +
                            " ! decodebin ! videoconvert ! video/x-raw,format=BGRA ! fakesink sync=false";
    for (auto _ : p_state)
        if (system(t_command.c_str()) != 0)
        {
            p_state.SkipWithError("gst-launch-1.0 failed");
            break;
        }
    p_state.counters["fps"] = benchmark::Counter(double(kFrames) * double(p_state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(MoviePlayback_Ours)->Name("MoviePlayback640x480/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MoviePlayback_Baseline)->Name("MoviePlayback640x480/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
