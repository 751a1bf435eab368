#include "engine/program/program_seams.h"

#include "engine/script/secure_mode.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/system_front_end.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack_security.h"
#include "engine/stacks/stack.h"
#include "engine/text/field_composition.h"

namespace
{

constexpr ZVSecurityServices kSecurity = {ZVSecureModeCanAccessDisk, ZVStackSecurityInitialize};

} // namespace

void ZVProgramInstallSeams()
{
    // The stacks and the fields' input-method composition are built; the control under the mouse and the
    // scaled view are not yet, so those keep the run-time's defaults.
    const ZVEventTargetServices &t_defaults = g_zv_event_target_services.GetDefaults();
    static const ZVEventTargetServices s_event_targets = {
        ZVDispatcherGetPopup,
        ZVStackSetScaleFactor,
        ZVStackConfigureView,
        ZVStackEnterCard,
        t_defaults.view_to_stack_point,
        t_defaults.get_mouse_control,
        ZVFieldGetActiveField,
        ZVFieldImeCompose,
        ZVFieldGetCompositionRectOf,
    };
    g_zv_event_target_services.Install(s_event_targets);
    g_zv_security_services.Install(kSecurity);
}
