// The engine's seams (engine/objects/seam.h), all of them, and the installation of every table this build
// has an owner for. A program calls ZVEngineInstallSeams first thing, before its mode's own (the
// installer's ZVInstallerInstallSeams), and before anything runs.
#pragma once

#include <cstdint>

class ZVSeamBase;

void ZVEngineInstallSeams();

// The seams, in the order of their globals' names.
const ZVSeamBase *const *ZVSeamListGet(uint32_t &r_count);
