// The mode's do ... in browser hook goes to the browser widget; the rest of the mode stays as installed.
#include "browser/browser_seams.h"

#include "engine/exec/browser_widget_host.h"
#include "engine/runtime/mode_services.h"

void ZVBrowserInstallSeams()
{
    static ZVModeServices s_services;
    s_services = g_zv_mode_services.Get();
    s_services.do_in_browser = ZVBrowserWidgetDoInBrowser;
    g_zv_mode_services.Install(s_services);
}
