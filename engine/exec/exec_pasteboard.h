// The clipboard and drag-board global properties over the engine's own stores: the plain forms
// (clipboardData, dragData: the main content and what converts from it), the full forms (every typed
// representation) and the raw forms (the representations by type string, inside a clipboard lock).
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVChunk;
class ZVExecContext;

// A form that is not there or cannot be stored, or the whole of a full or raw array read.
constexpr uint32_t kZVExecErrorClipboardFormat = 874;
// Raw access to the clipboard outside a clipboard lock.
constexpr uint32_t kZVExecErrorClipboardNotLocked = 876;

// The script type names' numbers ("text" 1 ... "windows enhanced metafile" 18); with p_text_forms "rtf" and
// "html" are 5 and 6 instead of 11 and 12. 0 for a name not in the table.
uint32_t ZVPasteboardTypeFromName(ZVStringRef p_name, bool p_text_forms);

// The keyed rows (the target carries the key) and the whole rows ("text").
void ZVPasteboardGetClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value);
void ZVPasteboardSetClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value);
void ZVPasteboardGetClipboardDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value);
void ZVPasteboardSetClipboardDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef p_value);
void ZVPasteboardGetDragDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value);
void ZVPasteboardSetDragDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value);
void ZVPasteboardGetDragDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value);
void ZVPasteboardSetDragDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef p_value);

// The whole and keyed accessors of the full and raw forms of the two boards.
void ZVPasteboardGetFullClipboardDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value);
void ZVPasteboardGetFullClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value);
void ZVPasteboardSetFullClipboardDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef p_value);
void ZVPasteboardSetFullClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value);
void ZVPasteboardGetFullDragDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value);
void ZVPasteboardGetFullDragDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value);
void ZVPasteboardSetFullDragDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef p_value);
void ZVPasteboardSetFullDragDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value);
void ZVPasteboardGetRawClipboardDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value);
void ZVPasteboardGetRawClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value);
void ZVPasteboardSetRawClipboardDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef p_value);
void ZVPasteboardSetRawClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value);
void ZVPasteboardGetRawDragDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value);
void ZVPasteboardGetRawDragDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value);
void ZVPasteboardSetRawDragDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef p_value);
void ZVPasteboardSetRawDragDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value);

// Copy or cut of a chunk of a field's text: the range is selected, then copied (or cut) with its styles.
// Only the text an open field shows takes part; a chunk of anything but a field throws the not-a-field
// error.
void ZVPasteboardExecCopyTextChunk(ZVExecContext &x_context, ZVChunk *p_chunk, bool p_cut);

// The drag board the classes below reach through their seam.
void ZVPasteboardInstallDragBoard();
// Lets the classes below put text on the system clipboard and read it back (the editing keys of fields).
void ZVPasteboardInstallTextClipboard();
