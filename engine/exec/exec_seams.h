// The services that the exec layer offers the layers below it, installed once at start-up.
#pragma once

void ZVExecInstallSeams();
