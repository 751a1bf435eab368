// The program's entry: everything it does is the engine's (platform/program.h).
#include "platform/program.h"

int main(int argc, char **argv, char **envp)
{
    return ZVProgramMain(argc, argv, envp);
}
