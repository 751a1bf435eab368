// The script bodies that drive players and the playing audio clip: start and stop, and the sound and
// movies functions.
#include "engine/exec/exec_messaging.h"

#include "engine/media/audio_clip.h"
#include "engine/media/player.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function_bodies.h"
#include "foundation/list.h"
#include "foundation/string.h"

void ZVMultimediaExecStartPlayer(ZVExecContext &x_context, ZVObject *p_player)
{
    ZVPlayer *t_player = ZVPlayerCast(p_player);
    if (t_player == nullptr)
    {
        x_context.Throw(kZVExecErrorStartObject);
        return;
    }
    // A movie that cannot be prepared has left its reason in the result.
    t_player->Play();
}

void ZVMultimediaExecStopPlayingObject(ZVExecContext &, ZVObject *p_object)
{
    if (ZVPlayer *t_player = ZVPlayerCast(p_object))
        t_player->SetPaused(true);
    else
        ZVAudioClipStopPlaying();
}

void ZVMultimediaExecStopPlaying(ZVExecContext &)
{
    ZVAudioClipStopPlaying();
}

void ZVMultimediaEvalSound(ZVExecContext &, ZVStringRef &r_sound)
{
    ZVAudioClipPollPlaying();
    ZVAudioClip *t_clip = ZVAudioClipGetPlaying();
    if (t_clip == nullptr || !t_clip->IsPlaying())
    {
        r_sound = ZVValueRetain(ZVSTR("done"));
        return;
    }
    r_sound = ZVValueRetain(t_clip->GetName() != nullptr ? ZVNameGetString(t_clip->GetName()) : kZVEmptyString);
}

void ZVMultimediaEvalMovies(ZVExecContext &x_context, ZVStringRef &r_movies)
{
    r_movies = nullptr;
    ZVAutoRelease<ZVListRef> t_list;
    if (!ZVListCreateMutable('\n', t_list.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    bool t_any = false;
    bool t_ok = true;
    for (ZVPlayer *t_player = ZVPlayerGetFirst(); t_player != nullptr && t_ok;
         t_player = t_player->GetNextPlayerLink())
    {
        if (t_player->GetHandleCell() == nullptr || t_player->IsPaused())
            continue;
        t_any = true;
        ZVNameRef t_name = t_player->GetName();
        t_ok = ZVListAppend(t_list.Get(), t_name != nullptr ? ZVNameGetString(t_name) : kZVEmptyString);
    }
    if (!t_ok || (t_any ? !ZVListCopyAsString(t_list.Get(), r_movies) : false))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (!t_any)
        r_movies = ZVValueRetain(ZVSTR("done"));
}

void ZVMultimediaEvalQtVersion(ZVExecContext &, ZVStringRef &r_version)
{
    // The platform player's version: the one this host has gives "0.0".
    r_version = ZVValueRetain(ZVSTR("0.0"));
}

// No recording subsystem: nothing records, so there is nothing to stop.

void ZVMultimediaExecStopRecording(ZVExecContext &) {}
