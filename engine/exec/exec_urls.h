// The URL bodies of the script language: the url container (read, written whole or by chunk) and delete
// url. The engine serves the local schemes itself ("file:" text, "binfile:" binary data, "resfile:" resource
// forks, which this host does not have); every other URL is handed to scripts through the messages
// "getURL", "putURL" and "deleteURL", so that a script library can implement the network protocols.
#pragma once

#include <cstdint>

#include "engine/objects/chunk_type.h"
#include "foundation/value.h"

class ZVExecContext;
struct ZVMarkedText;

// The whole contents of a URL; false (status error) when a getURL handler failed or memory ran out.
bool ZVNetworkGetUrl(ZVExecContext &x_context, ZVStringRef p_url, ZVValueRef &r_value);
// Puts the value after (1), before (4) or into (7) the URL's contents, or the marked chunk of them when a
// text chunk was named (p_chunk_type not none; p_mark holds the current contents), and writes the whole
// new contents back.
bool ZVNetworkPutIntoUrl(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_preposition, ZVStringRef p_url,
                         ZVChunkType p_chunk_type, const ZVMarkedText &p_mark);
// delete url: a local file is deleted (disk access checked), a resource fork cannot be, any other URL goes
// to "deleteURL".
void ZVNetworkExecDeleteUrl(ZVExecContext &x_context, ZVStringRef p_url);
// post data to url: a script library's "postURL" handler does the work; "it" gets the URL response.
void ZVNetworkExecPostUrl(ZVExecContext &x_context, ZVValueRef p_data, ZVStringRef p_url);
// load url u [with message m] and unload url u: the library's "loadURL" (url, message) and "unloadURL" (url).
void ZVNetworkExecLoadUrl(ZVExecContext &x_context, ZVStringRef p_url, ZVStringRef p_message);
void ZVNetworkExecUnloadUrl(ZVExecContext &x_context, ZVStringRef p_url);
