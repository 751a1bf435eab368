// The exec layer's side of the script tables seam (engine/script/script_tables.h).
#pragma once

// Installs the statement factory, the built-in function table and the global property table in the core's
// script tables seam. Called once at start-up, before any script is parsed.
void ZVScriptTablesInstallSeams();
