// The seams that the object classes (stacks, cards, controls, media) fill for the engine core below them.
#pragma once

// Installs the classes' tables in the core's seams; called once at start-up before anything runs a script.
void ZVObjectClassesInstallSeams();
