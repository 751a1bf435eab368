// The exec layer's side of the seams through which the script core reaches it: the script tables
// (engine/script/script_tables.h), the message path of handler calls (engine/script/handler_dispatch.h) and the URL
// layer of URL chunks (engine/script/chunk.h).
#pragma once

// Installs the statement factory, the built-in function table, the global property table, the handler dispatch and the
// URL layer. Called once at start-up, before any script is parsed.
void ZVScriptTablesInstallSeams();
