// The installer's answers to the engine's mode questions (engine/runtime/mode_services.h): the points where
// the engine's build modes differ (start-up, saving, windows, security, dialogs). This program is the
// installer build: its start installs them before anything reads the mode.
#pragma once

#include <cstdint>

#include "engine/runtime/mode_services.h"

// The installer build's mode code.
constexpr uint32_t kZVModeCodeInstaller = 4;

// Installs the installer's seams: its mode table.
void ZVInstallerInstallSeams();
