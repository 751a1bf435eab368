// The program's entry: everything it does is the engine's (engine/program/program.h). This program is the
// installer build: the installer's seams and the program's own go in before anything reads them.
#include "engine/program/program.h"
#include "engine/program/program_seams.h"
#include "installer/mode_hooks.h"

int main(int argc, char **argv, char **envp)
{
    ZVProgramInstallSeams();
    ZVInstallerInstallSeams();
    return ZVProgramMain(argc, argv, envp);
}
