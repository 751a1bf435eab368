// The raw clipboard's names on this host: each type string of the store (the engine's own names: CF_TEXT,
// "HTML Format", ...) has the MIME type the desktop knows the form by, and the raw forms (rawClipboardData,
// rawDragData) take either. A MIME type reads and writes the form as the desktop carries it (HTML as a
// document, file lists as file URIs, bitmaps as BMP files, Unicode text as UTF-8); the store's own name
// reads and writes it as the store keeps it. Other names are kept as they are given.
#pragma once

#include <cstdint>

#include "engine/objects/interface_settings.h"
#include "foundation/value.h"

struct ZVRawClipboardName
{
    const char *store_type;
    const char *mime_type;
    // How the desktop's form is made from the store's (0 the same bytes; see the source for the others).
    uint32_t conversion;
    // A second MIME type of the same form: read and written, never listed.
    bool alias;
};

// The rows, in the order they are searched.
const ZVRawClipboardName *ZVRawClipboardNames(uint32_t &r_count);
// The name a stored representation is listed by (a new reference): its MIME type, or its own type string
// when the table has none.
bool ZVRawClipboardCopyListedName(ZVStringRef p_store_type, ZVStringRef &r_name);
// The representation a raw name reads, as a new reference; false when there is none, or when it does not
// convert to the desktop's form.
bool ZVRawClipboardRead(const ZVClipboardStore &p_store, ZVStringRef p_name, ZVDataRef &r_data);
// Adds (or replaces) the representation a raw name writes; false when the data does not convert to the
// store's form.
bool ZVRawClipboardWrite(ZVClipboardStore &x_store, ZVStringRef p_name, ZVDataRef p_data);
