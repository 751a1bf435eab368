// The font bodies: the font functions, measureText, and start and stop using font. This build has no fonts
// or text layout, so each function fails with a line naming the form.
#include "engine/exec/exec_messaging.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "engine/script/functions/function_bodies.h"
#include "engine/text/text_layout_services.h"
#include "foundation/value.h"

void ZVTextEvalFontLanguage(ZVExecContext &x_context, ZVStringRef, ZVNameRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "fontLanguage()", "the fonts and text layout");
}

void ZVTextEvalFontSizes(ZVExecContext &x_context, ZVStringRef, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "fontSizes()", "the fonts and text layout");
}

void ZVTextEvalFontNames(ZVExecContext &x_context, ZVStringRef, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "fontNames()", "the fonts and text layout");
}

void ZVTextEvalFontStyles(ZVExecContext &x_context, ZVStringRef, uint32_t, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "fontStyles()", "the fonts and text layout");
}

void ZVTextEvalMeasureText(ZVExecContext &x_context, ZVObject *, uint32_t, ZVStringRef, ZVStringRef, bool,
                           ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "measureText()", "the fonts and text layout");
}

// ---- start and stop using font: the font files go to the layout seam, which without fonts loads none.

void ZVTextExecStartUsingFont(ZVExecContext &x_context, ZVStringRef p_path, bool p_globally)
{
    if (!g_zv_text_layout_services->load_font_file(p_path, p_globally))
        x_context.SetResultNativeString("can't load font file");
}

void ZVTextExecStopUsingFont(ZVExecContext &x_context, ZVStringRef p_path)
{
    if (!g_zv_text_layout_services->unload_font_file(p_path))
        x_context.SetResultNativeString("can't unload font file");
}
