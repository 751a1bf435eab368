// Stand-ins until the text formats and line layout answer for ranges.

#include "engine/text/text_range_format_hooks.h"

__attribute__((weak)) bool ZVFieldExportRTFOfRange(ZVField *, uint32_t, int32_t, int32_t, ZVStringRef &)
{
    return false;
}
__attribute__((weak)) bool ZVFieldExportHTMLOfRange(ZVField *, uint32_t, int32_t, int32_t, bool, ZVValueRef &)
{
    return false;
}
__attribute__((weak)) bool ZVFieldExportStyledArrayOfRange(ZVField *, uint32_t, int32_t, int32_t, bool, bool,
                                                           ZVArrayRef &)
{
    return false;
}
__attribute__((weak)) bool ZVFieldImportRTFIntoRange(ZVExecContext &, ZVField *, uint32_t, int32_t, int32_t,
                                                     ZVStringRef)
{
    return false;
}
__attribute__((weak)) bool ZVFieldImportHTMLIntoRange(ZVExecContext &, ZVField *, uint32_t, int32_t, int32_t,
                                                      ZVValueRef)
{
    return false;
}
__attribute__((weak)) bool ZVFieldImportStyledArrayIntoRange(ZVExecContext &, ZVField *, uint32_t, int32_t, int32_t,
                                                             ZVArrayRef)
{
    return false;
}
__attribute__((weak)) bool ZVFieldGetFormattedRectOfRange(ZVField *, uint32_t, int32_t, int32_t, ZVRectangle32 &)
{
    return false;
}
