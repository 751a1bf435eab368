// Engine services that act on engine state: script paths, URL kinds, native libraries, the object-name
// matcher, the rings of front scripts and back scripts, the choice of the current tool and the busy cursor.
#pragma once

#include <cstdint>

#include "engine/objects/exec_status.h"
#include "engine/objects/geometry.h"
#include "engine/objects/list_node.h"
#include "foundation/value.h"

class ZVObject;
class ZVExecContext;
class ZVParameter;

// ---- Script paths: "/" separates; a path is absolute when it begins with "/" or has a drive letter.

bool ZVU_path_begins_with_slash(ZVStringRef p_path);
// ":" as the second character.
bool ZVU_path_has_drive(ZVStringRef p_path);
bool ZVU_path_is_absolute(ZVStringRef p_path);
// A non-empty path whose last character is "/", or a bare drive ("C:").
bool ZVU_path_ends_with_separator(ZVStringRef p_path);
// One "/" between them unless the base ends with a separator; leading "/" of the relative part dropped.
bool ZVU_path_join(ZVStringRef p_base, ZVStringRef p_relative, ZVStringRef &r_path);
// The file name against the resource folder of the extension whose handler is running; false when no
// extension handler runs.
bool ZVU_resolve_resource_path(ZVStringRef p_file, ZVStringRef &r_path);
// Resolves "." and ".." segments and doubled separators; a leading "//" (a network share) stays.
bool ZVU_fix_path(ZVStringRef p_path, ZVStringRef &r_path);
// Folder and leaf; either output may be null. The native form keeps a drive's "C:/" and a share's
// "//server/share" whole as the folder.
bool ZVU_split_path(ZVStringRef p_path, ZVStringRef *r_folder, ZVStringRef *r_leaf);
bool ZVU_split_path_native(ZVStringRef p_path, ZVStringRef *r_folder, ZVStringRef *r_leaf);
// "/" and "\" swap.
bool ZVU_swap_path_separators(ZVStringRef p_path, ZVStringRef &r_path);
void ZVU_swap_path_separators_cstring(char *x_path);

// ---- URLs.

enum ZVUrlKind : uint32_t
{
    kZVUrlKindInvalid = 0,
    // The local kinds, read and written by the engine itself; the rest of the text is a path.
    kZVUrlKindFile = 1,
    kZVUrlKindBinaryFile = 2,
    kZVUrlKindResourceFile = 3,
    // Any other URL is handed to scripts ("getURL", "putURL").
    kZVUrlKindScripted = 4,
};

// "http://", "https://" or "ftp://", caselessly.
bool ZVU_is_internet_url(ZVStringRef p_string);
// A scheme of two or more letters, digits, "+", "-" or "." beginning with a letter, a ":" and something
// after it; a plain word counts too.
bool ZVU_is_url(ZVStringRef p_string);
// The kind of a URL and where its path begins. Reading needs something after a local prefix (p_reading);
// writing does not.
ZVUrlKind ZVU_url_kind(ZVStringRef p_url, bool p_reading, uint32_t &r_path_offset);
// The whole contents of a URL: a local file as text or binary data, any other URL through "getURL" to the
// context's object (with messages unlocked while it runs) and then the URL response. Failures go to the
// result ("invalid URL: %@" for text that is no URL) and give the empty string; a failing handler leaves
// the context's status error. False only when memory runs out.
bool ZVU_get_url(ZVExecContext *p_context, ZVStringRef p_url, ZVValueRef &r_value);
// Writes the whole contents: a local file as text or data, any other URL through "putURL" (value, URL).
// Failures go to the result as for reading; false when the value does not convert or memory runs out.
bool ZVU_put_url(ZVExecContext *p_context, ZVValueRef p_value, ZVStringRef p_url);

// ---- Libraries.

// "./name" is looked up in the library mapping and placed in the engine's folder; a leaf without "." gets
// ".so". Null on failure, with no error left pending.
ZVCustomValueRef ZVU_library_load(ZVStringRef p_path);
ZVCustomValueRef ZVU_library_load_cstring(const char *p_name);
void ZVU_library_unload(ZVCustomValueRef p_library);
void *ZVU_library_lookup_symbol(ZVCustomValueRef p_library, ZVStringRef p_name);
void *ZVU_library_lookup(ZVCustomValueRef p_library, const char *p_name);
// A newly allocated UTF-8 text of the library's native path (free with ZVMemoryDeallocate), or null.
char *ZVU_library_copy_path_utf8(ZVCustomValueRef p_library);

// ---- Object names.

// The type word of an object type for written names ("button"); empty for the types that have none.
const char *ZVU_object_type_name(uint32_t p_type);
// Whether the written name designates an object of that type and name: the name itself, or the type word
// followed by the name in double quotes ('button "OK"').
bool ZVU_match_object_name(ZVStringRef p_written, uint32_t p_type, ZVNameRef p_name);

// ---- Front-script and back-script rings.

// Newest first. Removal only flags a node: a send in progress may be standing on it. Flagged nodes are
// unlinked by the purge, which the main loop runs when no send is in progress.
class ZVScriptRingNode : public ZVListNode
{
  public:
    explicit ZVScriptRingNode(ZVObject *p_object) : m_object(p_object) {}

    ZVScriptRingNode *NextNode() const { return static_cast<ZVScriptRingNode *>(Next()); }
    ZVObject *GetObject() const { return m_object; }
    bool IsRemoved() const { return m_removed; }
    void MarkRemoved() { m_removed = true; }

  private:
    // Not owned: deleting the object flags the node first.
    ZVObject *m_object;
    bool m_removed = false;
};

enum ZVScriptRing : uint32_t
{
    kZVScriptRingFront = 0,
    kZVScriptRingBack = 1,
};

ZVScriptRingNode *&ZVU_script_ring_head(ZVScriptRing p_ring);
// Flags the object's node in the ring, then links a new one at the head. False when memory runs out.
bool ZVU_script_ring_insert(ZVScriptRing p_ring, ZVObject *p_object);
// Flags the object's node; false when the ring holds none that is not flagged.
bool ZVU_script_ring_remove(ZVScriptRing p_ring, ZVObject *p_object);
// Flags the object's nodes in both rings (the object is going away).
void ZVU_script_rings_remove_object(ZVObject *p_object);
// Whether the object's script is in the ring (a flagged node does not count).
bool ZVU_script_ring_contains(ZVScriptRing p_ring, ZVObject *p_object);
// Unlinks and deletes the first flagged node; false when there is none.
bool ZVU_script_ring_remove_first_flagged(ZVScriptRingNode *&x_ring);
// Unlinks and deletes every flagged node, back ring first. Nothing while a front-script send is running.
void ZVU_script_rings_purge();
// Deletes every node of both rings (shutdown).
void ZVU_script_rings_clear();
// Each front script from the newest handles the message; any status but pass and not handled ends the
// walk and is returned. Otherwise 8 when a front script passed, else 10.
ZVExecStatus ZVU_send_to_front_scripts(ZVNameRef p_message, ZVParameter *p_parameters, uint32_t p_flags);

// ---- Tools.

// The tool name of a tool number ("browse"), null beyond the table.
const char *ZVU_tool_name(uint32_t p_tool);
// The tool of a name: a whole tool name first, then the first tool whose name begins with the same three
// characters (exact case); false when none.
bool ZVU_tool_from_name(ZVStringRef p_name, uint32_t &r_tool);
// Makes a tool current: p_tool when not 0, else the tool of p_name. An unknown name records execution
// error 61 in the context and answers false. Choosing the current tool changes nothing.
bool ZVU_choose_tool(ZVExecContext *p_context, ZVStringRef p_name, uint32_t p_tool);

// ---- The busy cursor, for the given stack (null: the mouse stack while it exists, else the default
// stack). Nothing while the cursor is locked.
void ZVU_watch_cursor_on(ZVObject *p_stack, bool p_flag);
void ZVU_watch_cursor_off(ZVObject *p_stack, bool p_flag);

// ---- Stacks.

// A rectangle in the stack's coordinates through the stack's window transform.
ZVRectangle ZVU_stack_rect_to_window(ZVObject *p_stack, const ZVRectangle &p_rect);

// ---- Forwarders kept for older callers: base64 (lines of 72 characters) and URL encoding.

bool ZVU_base64_encode(ZVDataRef p_data, ZVStringRef &r_string);
bool ZVU_base64_decode(ZVStringRef p_string, ZVDataRef &r_data);
bool ZVU_url_encode(ZVStringRef p_string, ZVStringRef &r_string);
bool ZVU_url_decode(ZVStringRef p_string, ZVStringRef &r_string);

// ---- Parameters.

// Makes the parameter empty, ready to carry a value: no expression (an old one is deleted), no next
// parameter (the chain it was in is not its to delete), no container and no value.
void ZVU_parameter_init(ZVParameter &x_parameter);

// ---- Execution error numbers of these services.
constexpr uint32_t kZVExecErrorBadTool = 61;

// ---- What these services need of other parts. The execution context (engine/script/exec_context.cpp)
// records errors and names the running object; the undo and selection lists (undo_list.cpp,
// selection_list.cpp) are emptied when the tool changes.

void ZVExecContextThrowError(ZVExecContext *p_context, uint32_t p_error);
ZVObject *ZVExecContextGetObject(ZVExecContext *p_context);
void ZVUndoListClear();
void ZVSelectedListClear(bool p_notify);

// The input, menu, stack, paint, listener, extension and library-mapping services are reached through
// their seams (*_services.h).
