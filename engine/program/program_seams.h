// The program's own seams: the tables through which the engine's run-time reaches the stacks and the secure
// mode above it (the event targets, the security check). The program installs them at its start; tests
// install them in their main.
#pragma once

void ZVProgramInstallSeams();
