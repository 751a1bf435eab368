// Styled-text arrays: the script-visible form of styled text, nested arrays of paragraphs and runs whose
// attributes are named keys (styledText, formattedStyledText), written by the field text walker and read
// back into paragraphs.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;
class ZVField;
class ZVParagraph;

// The array of [start, end) of a ring; p_field gives the effective values and may be null. False only when
// an array cannot be made.
bool ZVFieldExportStyledArray(ZVField *p_field, ZVParagraph *p_first, int32_t p_start, int32_t p_end,
                              bool p_formatted, bool p_effective, ZVArrayRef &r_array);

// A new ring owned by p_field, or null when the array is not a sequence (keys exactly 1..N). Values that do
// not convert are skipped; the import itself does not fail.
ZVParagraph *ZVFieldImportStyledArray(ZVExecContext &x_context, ZVField *p_field, ZVArrayRef p_array);
