// Neutral stand-ins for what paragraphs ask of measured layout, until line layout answers: no font
// metrics (a space is 0 wide, so the default tab stop is 64 and the default list indent 0), no text width,
// and no lines to free.

#include "engine/text/paragraph_owner.h"

__attribute__((weak)) int32_t ZVFieldGetSpaceWidth(const ZVField *)
{
    return 0;
}
__attribute__((weak)) int32_t ZVFieldGetTextWidth(const ZVField *)
{
    return 0;
}
__attribute__((weak)) void ZVParagraphDeleteLayout(ZVLine *, ZVLineSegment *) {}
