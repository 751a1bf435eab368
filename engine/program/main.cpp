// The program's entry: everything it does is the engine's (engine/program/program.h). This program is the
// installer build: the engine's seams and the installer's go in before anything reads them.
#include "engine/program/program.h"
#include "engine/program/seam_list.h"
#include "installer/mode_hooks.h"

int main(int argc, char **argv, char **envp)
{
    ZVEngineInstallSeams();
    ZVInstallerInstallSeams();
    return ZVProgramMain(argc, argv, envp);
}
