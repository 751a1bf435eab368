// The program's entry: everything it does is the engine's (engine/program/program.h). This program is the
// installer build: the engine's seams, the installer's, the desktop's, the browser's, the externals', the
// media host's and the printing host's go in before anything reads them.
#include "browser/browser_seams.h"
#include "desktop/gtk_screen.h"
#include "engine/program/program.h"
#include "engine/program/seam_list.h"
#include "extensions/external_seams.h"
#include "installer/mode_hooks.h"
#include "media_host/media_host.h"
#include "printing/printing_seams.h"

int main(int argc, char **argv, char **envp)
{
    ZVEngineInstallSeams();
    ZVInstallerInstallSeams();
    ZVDesktopInstallSeams();
    ZVBrowserInstallSeams();
    ZVExternalsInstallSeams();
    ZVMediaHostInstallSeams();
    ZVPrintingInstallSeams();
    return ZVProgramMain(argc, argv, envp);
}
