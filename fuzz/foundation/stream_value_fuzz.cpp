// The readers of the stream value encoding on arbitrary bytes. The first byte picks the reader; it then
// reads values until the stream fails. A failure must leave no error pending unless memory ran out, and
// the values read must be well-formed enough to describe. Leaks are the sanitizer's to find.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/stream.h"
#include "foundation/string.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!ZVFoundationInitialize())
        abort();
    return 0;
}

namespace
{
bool ReadOne(uint8_t p_which, ZVStreamRef p_stream, ZVValueRef &r_value)
{
    switch (p_which % 7)
    {
    case 0: {
        ZVBooleanRef t_value;
        return ZVStreamReadBoolean(p_stream, t_value) && ((r_value = t_value), true);
    }
    case 1: {
        ZVNumberRef t_value;
        return ZVStreamReadNumber(p_stream, t_value) && ((r_value = t_value), true);
    }
    case 2: {
        ZVStringRef t_value;
        return ZVStreamReadString(p_stream, t_value) && ((r_value = t_value), true);
    }
    case 3: {
        ZVNameRef t_value;
        return ZVStreamReadName(p_stream, t_value) && ((r_value = t_value), true);
    }
    case 4: {
        ZVSetRef t_value;
        return ZVStreamReadSet(p_stream, t_value) && ((r_value = t_value), true);
    }
    case 5: {
        ZVArrayRef t_value;
        return ZVStreamReadArray(p_stream, t_value) && ((r_value = t_value), true);
    }
    default:
        return ZVStreamReadValue(p_stream, r_value);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_bytes, size_t p_size)
{
    if (p_size == 0 || p_size > UINT32_MAX)
        return 0;
    ZVStreamRef t_stream;
    if (!ZVMemoryInputStreamCreate(p_bytes + 1, p_size - 1, t_stream))
        abort();
    for (;;)
    {
        ZVValueRef t_value = nullptr;
        if (!ReadOne(p_bytes[0], t_stream, t_value))
            break;
        // Every value the encoding yields has a description.
        ZVStringRef t_description;
        if (!ZVValueCopyDescription(t_value, t_description))
            abort();
        ZVValueRelease(t_description);
        ZVValueRelease(t_value);
    }
    // The encoding's readers fail silently on bad input; only a failed allocation says anything.
    if (ZVErrorIsPending())
    {
        ZVErrorRef t_error;
        ZVErrorCatch(t_error);
        bool t_out_of_memory = ZVErrorGetTypeInfo(t_error) == kZVOutOfMemoryErrorTypeInfo;
        ZVValueRelease(t_error);
        if (!t_out_of_memory)
            abort();
    }
    ZVValueRelease(t_stream);
    return 0;
}
