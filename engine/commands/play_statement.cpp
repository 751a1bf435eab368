/*
 * Turns play and prepare statements into a kind, a transport action and unevaluated operand nodes,
 * then into at most one multimedia call per run. Parse consumes the words in a fixed order, and
 * that order decides which form a statement gets. Exec works only from the fields Parse filled:
 * the forms that need no clip name return first, then the stack and the clip are evaluated and the
 * kind picks the call. Exec needs a successful Parse before it, since it uses the image chunk or
 * file path without a null test.
 */
#include "engine/commands/play_statement.h"

#include "engine/commands/command_parsing.h"
#include "engine/exec/exec_images.h"
#include "engine/exec/exec_messaging.h"
#include "engine/objects/object.h"
#include "engine/media/player_play.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_point.h"
#include "foundation/string.h"

ZVPlay::~ZVPlay()
{
    // The statement owns its operand nodes. A form fills only the ones it uses, and deleting the
    // null rest does nothing.
    delete m_clip;
    delete m_stack;
    delete m_image;
    delete m_tempo;
    delete m_extra;
    delete m_location;
    delete m_options;
}

ZVParseStatus ZVPlay::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (m_prepare)
    {
        // "image" "file" path, or an image chunk (whose own first word is "image").
        ZVScriptPoint t_after(x_point);
        // The words are tried on a copy. "prepare image file x" assigns the copy back, past both
        // words; "prepare image 3" drops it, so the chunk parser still starts at "image".
        if (ZVCommandSkipWord(t_after, "image"))
        {
            if (ZVCommandSkipWord(t_after, "file"))
            {
                x_point.Assign(t_after);
                m_kind = kImageFile;
                return ZVCommandParseExpression(x_point, m_clip, kZVParseErrorPlayClip);
            }
            m_kind = kImage;
            if (!ZVCommandParseChunk(x_point, false, m_image))
                return ZVCommandFail(x_point, kZVParseErrorPlayStack);
            return kZVParseStatusNormal;
        }
    }
    if (ZVCommandSkipWord(x_point, "video"))
    {
        m_kind = kVideo;
        return ZVCommandParseExpression(x_point, m_clip, kZVParseErrorPlayClip);
    }
    // Looping may stand before or after the clip. The later test only ever sets the flag, so it
    // can't undo this one.
    m_looping = ZVCommandSkipWord(x_point, "looping");
    if (ZVCommandSkipWord(x_point, "step"))
    {
        // A step without a direction goes forward: "play step" and "play step forward" give the
        // same action.
        m_action = ZVCommandSkipWord(x_point, "back") ? kZVPlayActionStepBack : kZVPlayActionStepForward;
        if (m_action == kZVPlayActionStepForward)
            ZVCommandSkipWord(x_point, "forward");
        m_kind = kVideo;
    }
    if (ZVCommandSkipWord(x_point, "pause"))
        m_action = kZVPlayActionPause, m_kind = kVideo;
    if (ZVCommandSkipWord(x_point, "resume"))
        m_action = kZVPlayActionResume, m_kind = kVideo;
    // Unlike step, pause and resume, stop leaves m_kind alone. A bare "play stop" is therefore
    // still kAudio below and becomes the stop-audio form, while "play stop player x" goes on to
    // read its player.
    bool t_stop = ZVCommandSkipWord(x_point, "stop");
    if (t_stop)
        m_action = kZVPlayActionStop;
    bool t_named_kind = false;
    if (ZVCommandSkipWord(x_point, "audioclip") || ZVCommandSkipWord(x_point, "ac"))
        m_kind = kAudio, t_named_kind = true;
    if (ZVCommandSkipWord(x_point, "videoclip") || ZVCommandSkipWord(x_point, "vc"))
        m_kind = kVideo, t_named_kind = true;
    if (!ZVCommandSkipWord(x_point, "background"))
        ZVCommandSkipWord(x_point, "card");
    if (ZVCommandSkipWord(x_point, "player"))
        m_kind = kPlayer, t_named_kind = true;
    m_by_id = ZVCommandSkipWord(x_point, "id");
    if (t_stop && m_kind != kVideo && m_kind != kPlayer)
    {
        m_stop_audio = true;
        return kZVParseStatusNormal;
    }
    if (!t_named_kind && m_action == 0)
        m_kind = kAudio;
    ZVCommandSkipWord(x_point, "url");
    // A transport action may end here and then means the current video; a plain play must name a
    // clip.
    if (ZVCommandAtStatementEnd(x_point))
    {
        if (m_action != 0)
            return kZVParseStatusNormal;
        return ZVCommandFail(x_point, kZVParseErrorPlayClip);
    }
    if (ZVCommandParseExpression(x_point, m_clip, kZVParseErrorPlayClip) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (ZVCommandSkipWord(x_point, "of") && !ZVCommandParseChunk(x_point, false, m_stack))
        return ZVCommandFail(x_point, kZVParseErrorPlayStack);
    if (ZVCommandSkipWord(x_point, "looping"))
        m_looping = true;
    // Audio returns from this branch, so "at" and "options" are read for video clips and players
    // only.
    if (m_kind == kAudio)
    {
        if (ZVCommandSkipWord(x_point, "tempo") &&
            ZVCommandParseExpression(x_point, m_tempo, kZVParseErrorPlayTempo) != kZVParseStatusNormal)
            return kZVParseStatusError;
        if (!ZVCommandAtStatementEnd(x_point) &&
            ZVCommandParseExpression(x_point, m_extra, kZVParseErrorPlayTempo) != kZVParseStatusNormal)
            return kZVParseStatusError;
        return kZVParseStatusNormal;
    }
    if (ZVCommandSkipWord(x_point, "at") &&
        ZVCommandParseExpression(x_point, m_location, kZVParseErrorPlayLocation) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (ZVCommandSkipWord(x_point, "options") &&
        ZVCommandParseExpression(x_point, m_options, kZVParseErrorPlayOptions) != kZVParseStatusNormal)
        return kZVParseStatusError;
    return kZVParseStatusNormal;
}

void ZVPlay::Exec(ZVExecContext &x_context)
{
    x_context.ClearResult();
    if (m_kind == kImage)
    {
        ZVObject *t_image = nullptr;
        uint32_t t_part = 0;
        bool t_found;
        {
            // Lookup errors are silenced, and the scope closes before the throw below, so the play
            // error itself is not suppressed.
            ZVErrorSuppression t_quiet;
            t_found = m_image->GetObject(x_context, t_image, t_part, true) && t_image != nullptr &&
                      t_image->GetType() == kZVChunkTypeImage;
        }
        if (!t_found)
        {
            x_context.SetStatus(kZVExecStatusNormal);
            x_context.Throw(kZVExecErrorPlayOperand);
            return;
        }
        ZVMultimediaExecPrepareImage(x_context, t_image);
        return;
    }
    if (m_kind == kImageFile)
    {
        ZVAutoRelease<ZVStringRef> t_path;
        if (x_context.EvalExprAsString(m_clip, kZVExecErrorPlayOperand, t_path.Out()))
            ZVMultimediaExecPrepareImageFile(x_context, t_path.Get());
        return;
    }
    if (m_stop_audio)
    {
        ZVMultimediaExecStopPlaying(x_context);
        return;
    }
    // Parse accepts a missing clip only with a transport action, so m_action is nonzero here.
    if (m_clip == nullptr)
    {
        ZVMultimediaExecPlayCurrentVideoOperation(x_context, m_action);
        return;
    }
    ZVObject *t_stack = nullptr;
    if (m_stack != nullptr)
    {
        uint32_t t_part = 0;
        if (!m_stack->GetObject(x_context, t_stack, t_part, true) || t_stack == nullptr ||
            t_stack->GetType() != kZVChunkTypeStack)
        {
            // Puts back the status the failed lookup may have changed before raising play's own
            // error.
            x_context.SetStatus(kZVExecStatusNormal);
            x_context.Throw(kZVExecErrorPlayOperand);
            return;
        }
    }
    ZVAutoRelease<ZVStringRef> t_name;
    if (!x_context.EvalExprAsString(m_clip, kZVExecErrorPlayOperand, t_name.Out()))
        return;
    switch (m_kind)
    {
    case kPlayer:
        ZVMultimediaExecPlayPlayerOperation(x_context, t_stack, m_by_id, t_name.Get(), m_action);
        return;
    case kVideo:
        // "play pause videoclip x" goes to the player operation with the pause action; "prepare
        // videoclip x" has action 0 and goes to the clip call with m_prepare true.
        if (m_action != 0)
            ZVMultimediaExecPlayPlayerOperation(x_context, t_stack, m_by_id, t_name.Get(), m_action);
        else
            ZVMultimediaExecPlayVideoClip(x_context, t_stack, m_by_id, t_name.Get(), m_looping, m_prepare);
        return;
    default:
        ZVMultimediaExecPlayAudioClip(x_context, t_stack, m_by_id, t_name.Get(), m_looping);
        return;
    }
}
