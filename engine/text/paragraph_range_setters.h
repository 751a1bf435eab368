// Styling character ranges of a paragraph that is being built (the stack importer and the text formats):
// runs are split at the range's ends, no layout happens.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVParagraph;
class ZVExecContext;
typedef uint16_t ZVTextStyle;

void ZVParagraphSetTextStyleOfRange(ZVParagraph *p_paragraph, ZVExecContext &x_context, int32_t p_start,
                                    int32_t p_end, ZVTextStyle p_style);
void ZVParagraphSetTextFontOfRange(ZVParagraph *p_paragraph, ZVExecContext &x_context, int32_t p_start,
                                   int32_t p_end, ZVStringRef p_font);
void ZVParagraphSetTextSizeOfRange(ZVParagraph *p_paragraph, ZVExecContext &x_context, int32_t p_start,
                                   int32_t p_end, uint16_t p_size);
