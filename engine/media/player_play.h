// The bodies of the play command: audio clips, video clips and players.
#pragma once

#include <cstdint>

#include "foundation/string.h"

class ZVExecContext;
class ZVObject;

// The player and video actions of the play command.
enum ZVPlayAction : uint32_t
{
    kZVPlayActionPlay = 0,
    kZVPlayActionStepForward = 2,
    kZVPlayActionStepBack = 3,
    kZVPlayActionPause = 6,
    kZVPlayActionResume = 8,
    kZVPlayActionStop = 10,
};

// Stops what plays, finds the clip in the stack (or the default stack) or reads the named file into a
// disposable clip, and plays it. The result says "error reading audioClip" when the file gives no sound.
void ZVMultimediaExecPlayAudioClip(ZVExecContext &x_context, ZVObject *p_stack, bool p_by_id, ZVStringRef p_name,
                                   bool p_looping);
// Plays a video clip of the stack (or a movie file) through a new player in clip mode, invisible when
// preparing; the player goes again when it cannot start.
void ZVMultimediaExecPlayVideoClip(ZVExecContext &x_context, ZVObject *p_stack, bool p_by_id, ZVStringRef p_name,
                                   bool p_looping, bool p_prepare);
// A transport action on the player of the name (or id), or on the clip player playing that clip; the
// result "videoClip is not playing" when there is none.
void ZVMultimediaExecPlayPlayerOperation(ZVExecContext &x_context, ZVObject *p_stack, bool p_by_id,
                                         ZVStringRef p_name, uint32_t p_action);
// The action on the newest clip player.
void ZVMultimediaExecPlayCurrentVideoOperation(ZVExecContext &x_context, uint32_t p_action);
