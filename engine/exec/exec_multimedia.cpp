// The multimedia bodies this build answers without a media layer: the media command interpreter of the
// platform (mciSendString) and the legacy QuickTime and recording queries, which this platform does not
// support. The sound, the movies and the player's version are the media objects' (engine/media/).
#include "engine/script/exec_context.h"
#include "engine/script/functions/function_bodies.h"
#include "foundation/error.h"
#include "foundation/string.h"
#include "engine/runtime/system_front_end.h"

namespace
{
constexpr char kNotSupported[] = "not supported";
} // namespace

void ZVMultimediaEvalMciSendString(ZVExecContext &x_context, ZVStringRef p_command, ZVStringRef &r_reply)
{
    r_reply = nullptr;
    ZVAutoRelease<ZVStringRef> t_answer, t_error;
    if (!ZVSystemSendMediaCommand(p_command, t_answer.Out(), t_error.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (t_error.Get() != nullptr && !ZVStringIsEmpty(t_error.Get()))
    {
        x_context.SetResult(t_error.Get());
        r_reply = ZVValueRetain(kZVEmptyString);
        return;
    }
    x_context.ClearResult();
    r_reply = t_answer.Get() != nullptr ? t_answer.Take() : ZVValueRetain(kZVEmptyString);
}

void ZVMultimediaEvalQtEffects(ZVExecContext &, ZVStringRef &r_effects)
{
    r_effects = ZVValueRetain(kZVEmptyString);
}

void ZVMultimediaEvalRecordCompressionTypes(ZVExecContext &x_context, ZVStringRef &r_types)
{
    x_context.SetResultNativeString(kNotSupported);
    r_types = ZVValueRetain(kZVEmptyString);
}

void ZVMultimediaEvalRecordFormats(ZVExecContext &x_context, ZVStringRef &r_formats)
{
    x_context.SetResultNativeString(kNotSupported);
    r_formats = ZVValueRetain(kZVEmptyString);
}

void ZVMultimediaEvalRecordLoudness(ZVExecContext &x_context, int32_t &r_loudness)
{
    x_context.SetResultNativeString(kNotSupported);
    r_loudness = 0;
}
