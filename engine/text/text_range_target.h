// What every text-range accessor starts from: the field, card and code-unit range of the chunk target.
// Private to the text-range properties.
#pragma once

#include <cstdint>

#include "engine/objects/object_properties.h"
#include "engine/script/chunk.h"
#include "engine/script/exec_context.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_owner.h"
#include "engine/text/range_walker.h"

struct ZVTextRange
{
    ZVObject *object;
    ZVField *field;
    uint32_t part;
    int32_t start;
    int32_t end;
    ZVNameRef key;
};

// False (error status) when the target is no field. A set of a chunk past the end of the text first adds
// the delimiters that made the chunk exist to the field's text.
bool ZVTextRangeFromTarget(ZVExecContext &x_context, void *p_target, ZVTextRange &r_range);

inline ZVParagraph *ZVTextRangeParagraphs(const ZVTextRange &p_range)
{
    return ZVFieldGetParagraphs(p_range.field, p_range.part);
}

// Hands a copy of a string to the fetch (which releases it); null stays null.
inline ZVStringRef ZVTextRangeRetain(ZVStringRef p_string)
{
    return p_string != nullptr ? static_cast<ZVStringRef>(ZVValueRetain(p_string)) : nullptr;
}
