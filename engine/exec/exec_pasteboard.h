// The clipboardData global property over the engine's own clipboard store (the system clipboard of this
// build): plain text, file lists, private data and the engine's objects. The typed forms that need the
// styled-text and image conversions fail with a line naming them, before anything is cleared.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;

// A clipboardData form the store cannot hold (the stored forms of other programs).
constexpr uint32_t kZVExecErrorClipboardFormat = 874;

// The script type names' numbers ("text" 1 ... "windows enhanced metafile" 18); with p_text_forms "rtf" and
// "html" are 5 and 6 instead of 11 and 12. 0 for a name not in the table.
uint32_t ZVPasteboardTypeFromName(ZVStringRef p_name, bool p_text_forms);

// The keyed rows (the target carries the key) and the whole rows ("text").
void ZVPasteboardGetClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value);
void ZVPasteboardSetClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value);
void ZVPasteboardGetClipboardDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value);
void ZVPasteboardSetClipboardDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef p_value);
