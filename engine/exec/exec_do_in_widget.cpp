// The do command's widget form: the text goes to the widget's module.
#include "engine/controls/widget.h"
#include "engine/exec/exec_messaging.h"
#include "engine/exec/extension_loader.h"
#include "engine/exec/widget_object.h"
#include "engine/script/exec_context.h"
#include "foundation/error.h"
#include "foundation/name.h"

void ZVEngineExecDoInWidget(ZVExecContext &x_context, ZVObject *p_widget, ZVStringRef p_script)
{
    // An object that is no widget, a widget without a value and a module without an OnDo handler
    // all end in the same error.
    ZVWidget *t_widget = ZVWidgetCast(p_widget);
    ZVValueRef t_root = t_widget != nullptr ? t_widget->GetWidgetValue() : nullptr;
    if (t_root == nullptr || !ZVWidgetHasHandler(t_root, ZVNAME("OnDo")))
    {
        x_context.Throw(kZVExecErrorDoWidget);
        return;
    }
    // Held across the call, so that the value lives on even if the widget lets go of it while OnDo
    // runs.
    ZVValueRetain(t_root);
    ZVValueRef t_arguments[1] = {p_script};
    ZVValueRef t_answer = nullptr;
    bool t_ok = ZVWidgetHostedCall(t_root, ZVNAME("OnDo"), t_arguments, 1, &t_answer);
    ZVValueRelease(t_root);
    if (!t_ok)
    {
        ZVValueRelease(t_answer);
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // No answer (or one scripts cannot hold) leaves the result empty.
    if (t_answer == nullptr || !ZVExtensionConvertToScriptValue(x_context, t_answer))
    {
        // A failed conversion may leave an error pending; it is cleared because the command itself
        // has succeeded.
        ZVErrorReset();
        ZVValueRelease(t_answer);
        x_context.ClearResult();
        return;
    }
    x_context.SetResult(t_answer);
    ZVValueRelease(t_answer);
}
