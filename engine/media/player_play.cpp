// The play command's bodies: an audio clip (found in the stack, or read from a file or URL into a clip
// that deletes itself when it stops), a video clip (through a player in clip mode) and player transport.
#include "engine/media/player_play.h"

#include <new>

#include "engine/controls/control_kinds.h"
#include "engine/media/audio_clip.h"
#include "engine/media/player.h"
#include "engine/media/video_clip.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/engine_utilities.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string_compare.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/system_front_end.h"
#include "platform/system_interface.h"

namespace
{
// These texts reach the script through SetResultNativeString as the command's result. A failed
// import also sets the error status, and a player id that is not a number throws
// kZVExecErrorPlayOperand instead.
constexpr char kNoAudioData[] = "no data in audioClip";
constexpr char kAudioReadError[] = "error reading audioClip";
constexpr char kVideoNotPlaying[] = "videoClip is not playing";
constexpr char kVideoWriteError[] = "error writing videoClip";
// The play command's own code for an operand it cannot use: here a player id that is not a number.
constexpr uint32_t kZVExecErrorPlayOperand = 391;

// Falls back to the default stack when p_stack yields no stack. The answer can still be null, so
// callers test it.
ZVStack *StackFor(ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    return t_stack != nullptr ? t_stack : ZVStackFromObject(ZVEngineGetDefaultStack());
}

// With p_by_id set, p_name carries the id as text. A null stack counts as "no such clip", which
// sends the callers on to try the name as a file.
ZVObject *FindClip(ZVStack *p_stack, uint32_t p_type, bool p_by_id, ZVStringRef p_name)
{
    if (p_stack == nullptr)
        return nullptr;
    return p_stack->GetAVClip(p_by_id ? kZVChunkTermId : kZVChunkTermExpression, p_name, p_type);
}

// The bytes of a file, or of a URL's contents; false when neither gives any.
bool ReadSource(ZVExecContext &x_context, ZVStringRef p_name, ZVDataRef &r_bytes, bool &r_empty_url)
{
    // Cleared before the first return, so true can mean one thing: the URL was fetched and held no
    // bytes. The audio command then answers "no data in audioClip" rather than "error reading
    // audioClip".
    r_empty_url = false;
    // An existing file wins over a URL. If reading it fails, the name is not tried as a URL
    // afterwards.
    if (ZVSystemExists(p_name, true))
        return ZVSystemReadFileData(p_name, r_bytes);
    if (!ZVU_is_url(p_name))
        return false;
    ZVAutoRelease<ZVValueRef> t_value;
    ZVAutoRelease<ZVDataRef> t_data;
    if (!ZVU_get_url(&x_context, p_name, t_value.Out()) || !x_context.ConvertToData(t_value.Get(), t_data.Out()))
        return false;
    if (ZVDataGetLength(t_data.Get()) == 0)
    {
        r_empty_url = true;
        return false;
    }
    // Take passes the reference to the caller; otherwise t_data would release the bytes on return.
    r_bytes = t_data.Take();
    return true;
}

// The clip players, newest first.
ZVPlayer *FindClipPlayer(ZVStringRef p_name)
{
    for (ZVPlayer *t_player = ZVPlayerGetFirst(); t_player != nullptr; t_player = t_player->GetNextPlayerLink())
    {
        // ZVPlayerGetFirst skips deleted players at the head of the list only. The links followed
        // from there can still lead to one waiting for destruction, so each player's handle cell
        // is tested here.
        if (t_player->GetHandleCell() == nullptr || !t_player->IsClipMode())
            continue;
        // A null p_name accepts the first clip player met, which is the newest. A player without a
        // name can match in that way only.
        if (p_name == nullptr || (t_player->GetName() != nullptr && ZVStringIsEqualTo(ZVNameGetString(t_player->GetName()),
                                                                                    p_name, kZVStringOptionCaseless)))
            return t_player;
    }
    return nullptr;
}

void ApplyAction(ZVPlayer *p_player, uint32_t p_action)
{
    switch (p_action)
    {
    case kZVPlayActionPlay:
    case kZVPlayActionResume:
        // A player that is already running is left alone, so repeating the action does not start
        // it again.
        if (p_player->IsPaused())
            p_player->Play();
        break;
    case kZVPlayActionStepForward:
        p_player->StepForward();
        break;
    case kZVPlayActionStepBack:
        p_player->StepBackward();
        break;
    case kZVPlayActionPause:
        p_player->SetPaused(true);
        break;
    case kZVPlayActionStop:
        // Stopping a clip player closes its movie, while a player outside clip mode is paused
        // exactly as by the pause action.
        if (p_player->IsClipMode())
            p_player->CloseMovie();
        else
            p_player->SetPaused(true);
        break;
    default:
        break;
    }
}
} // namespace

void ZVMultimediaExecPlayAudioClip(ZVExecContext &x_context, ZVObject *p_stack, bool p_by_id, ZVStringRef p_name,
                                   bool p_looping)
{
    // This comes before the lookup, so a command that then finds no clip has still silenced the
    // previous sound.
    ZVAudioClipStopPlaying();
    ZVStack *t_stack = StackFor(p_stack);
    ZVAudioClip *t_clip = ZVAudioClipCast(FindClip(t_stack, kZVChunkTypeAudioClip, p_by_id, p_name));
    if (t_clip == nullptr)
    {
        ZVAutoRelease<ZVDataRef> t_bytes;
        bool t_empty_url = false;
        if (!ReadSource(x_context, p_name, t_bytes.Out(), t_empty_url))
        {
            x_context.SetResultNativeString(t_empty_url ? kNoAudioData : kAudioReadError);
            return;
        }
        t_clip = new (std::nothrow) ZVAudioClip();
        // A failed allocation and bytes that are no usable sound share one branch, since deleting
        // a null pointer does nothing.
        if (t_clip == nullptr || !t_clip->ImportBytes(p_name, ZVDataGetBytePtr(t_bytes.Get()),
                                                      ZVDataGetLength(t_bytes.Get())))
        {
            delete t_clip;
            x_context.SetResultNativeString(kAudioReadError);
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        t_clip->SetDisposable();
        // A disposable clip lives in the stack until it has played, so that it is deleted like any other.
        if (t_stack == nullptr)
        {
            // Without a stack to hold it the clip would have no owner, so it is freed here and
            // nothing plays.
            delete t_clip;
            return;
        }
        t_stack->AppendAudioClip(t_clip);
    }
    // Looping is set on the class, not on t_clip: it applies to whichever clip is playing.
    ZVAudioClip::SetLooping(p_looping);
    ZVAudioClipSetPlaying(t_clip);
    ZVAudioClipPollPlaying();
    // The poll may already have ended the clip, and a disposable clip deletes itself when it
    // stops. So t_clip is compared as a pointer first and handed to the screen only while it is
    // still the playing clip.
    if (ZVAudioClipGetPlaying() == t_clip && g_engine.screen != nullptr)
        g_engine.screen->DelayMessage(t_clip, ZVNAME("internal"), kZVAudioClipPollMilliseconds);
}

void ZVMultimediaExecPlayVideoClip(ZVExecContext &x_context, ZVObject *p_stack, bool p_by_id, ZVStringRef p_name,
                                   bool p_looping, bool p_prepare)
{
    ZVStack *t_stack = StackFor(p_stack);
    ZVCard *t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
    // The new player needs a card as its owner; with no current card the command ends here.
    if (t_card == nullptr)
        return;
    ZVVideoClip *t_clip = ZVVideoClipCast(FindClip(t_stack, kZVChunkTypeVideoClip, p_by_id, p_name));
    ZVAutoRelease<ZVStringRef> t_path;
    bool t_temporary = false;
    if (t_clip != nullptr)
    {
        // The player is given a path, not bytes, so a clip kept in the stack is first written to a
        // temporary file. t_temporary records that this copy has to be deleted later, unlike a
        // movie file the script named.
        if (!t_clip->WriteTempFile(t_path.Out()))
        {
            x_context.SetResultNativeString(kVideoWriteError);
            return;
        }
        t_temporary = true;
    }
    else if (ZVSystemExists(p_name, true))
        t_path.Reset(ZVValueRetain(p_name));
    else
    {
        x_context.SetResultNativeString(kVideoNotPlaying);
        return;
    }

    ZVPlayer *t_player = ZVPlayerCast(ZVPlayerCreate());
    if (t_player == nullptr)
    {
        // No player has taken over the temporary file yet, so it must be deleted here.
        if (t_temporary)
            ZVSystemDeleteFile(t_path.Get());
        return;
    }
    ZVAutoRelease<ZVNameRef> t_name;
    // The clip's own name is preferred, with the operand as the fallback. Naming the player lets
    // ZVPlayerFindByName find it for later transport actions.
    if (ZVNameCreate(t_clip != nullptr && t_clip->GetName() != nullptr ? ZVNameGetString(t_clip->GetName()) : p_name,
                     t_name.Out()))
        t_player->SetName(t_name.Get());
    t_player->SetClip(t_path.Get(), t_temporary);
    if (t_clip != nullptr)
    {
        t_player->SetScale(t_clip->GetScale());
        t_player->SetFlag(kZVPlayerFlagDontRefresh, t_clip->GetFlag(kZVVideoClipFlagDontRefresh));
    }
    t_player->SetFlag(kZVPlayerFlagLooping, p_looping);
    t_player->SetOwner(t_card);
    t_player->Attach(1, p_prepare);
    // Opening or starting the player can end in its deletion. The handle is taken first and tested
    // before t_player is used again.
    ZVObjectHandle t_handle(t_player);
    if (!t_player->IsOpen())
        t_player->Open();
    bool t_started = t_handle.IsValid() && (p_prepare ? t_player->Prepare() : t_player->Play());
    if (t_started || !t_handle.IsValid())
        return;
    // The player's reason ("could not create movie reference") becomes the command's result, after the
    // deletion's messages, which clear it.
    ZVAutoRelease<ZVValueRef> t_reason;
    // The value is retained because the deletion below clears the result variable, which may drop
    // its own reference.
    if (ZVVariable *t_result = ZVExecGetResultVariable())
        if (t_result->GetValueRef() != nullptr)
            t_reason.Reset(ZVValueRetain(t_result->GetValueRef()));
    // It cannot play here: the player goes, and the temporary copy with it.
    t_player->DeleteTemporaryFile();
    if (t_player->Delete())
    {
        t_player->RemoveReferences();
        t_player->ScheduleDelete(false);
    }
    if (t_reason.Get() != nullptr)
        x_context.SetResult(t_reason.Get());
}

// The stack argument is unused: the search by id or name covers the live players of the whole
// engine.
void ZVMultimediaExecPlayPlayerOperation(ZVExecContext &x_context, ZVObject *, bool p_by_id, ZVStringRef p_name,
                                         uint32_t p_action)
{
    ZVPlayer *t_player = nullptr;
    if (p_by_id)
    {
        int32_t t_id;
        if (!ZVU_string_to_int32(p_name, t_id))
        {
            x_context.Throw(kZVExecErrorPlayOperand);
            return;
        }
        t_player = ZVPlayerFindByAltId(uint16_t(t_id));
    }
    else
    {
        ZVAutoRelease<ZVNameRef> t_name;
        // If no name can be made, t_player stays null and the script gets the same result as for
        // an unknown player.
        if (ZVNameCreate(p_name, t_name.Out()))
            t_player = ZVPlayerFindByName(t_name.Get());
    }
    if (t_player == nullptr)
    {
        x_context.SetResultNativeString(kVideoNotPlaying);
        return;
    }
    ApplyAction(t_player, p_action);
}

void ZVMultimediaExecPlayCurrentVideoOperation(ZVExecContext &x_context, uint32_t p_action)
{
    // The null name selects the newest clip player, whichever stack it belongs to.
    ZVPlayer *t_player = FindClipPlayer(nullptr);
    if (t_player == nullptr)
    {
        x_context.SetResultNativeString(kVideoNotPlaying);
        return;
    }
    ApplyAction(t_player, p_action);
}
