// htmlText: the writer of a range of paragraphs in the engine's own tag set, and the forgiving reader that
// builds paragraphs from it and from the common tags of real pages.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVField;
class ZVParagraph;

// The htmlText of [start, end) of a paragraph ring (field positions); p_field gives the effective values
// and may be null. The text is plain ASCII (every other character is a reference), as a native string.
bool ZVFieldExportHTML(ZVField *p_field, ZVParagraph *p_first, int32_t p_start, int32_t p_end, bool p_effective,
                       ZVStringRef &r_html);

// A new ring (never empty) owned by p_field (may be null) from a string, name or data value; anything
// else reads as empty. Null only when memory runs out.
ZVParagraph *ZVFieldImportHTML(ZVField *p_field, ZVValueRef p_html);
// The same over bytes, read as native text (or UTF-8 when p_utf8 or a meta tag says so).
ZVParagraph *ZVFieldImportHTMLBytes(ZVField *p_field, const char *p_bytes, uint32_t p_length, bool p_utf8);
