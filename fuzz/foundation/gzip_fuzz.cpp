// The gzip reader on arbitrary bytes: it must either fail with an error pending or give data that
// compresses and decompresses back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/filter.h"
#include "foundation/foundation.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!ZVFoundationInitialize())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_bytes, size_t p_size)
{
    if (p_size > UINT32_MAX)
        return 0;
    ZVAutoRelease<ZVDataRef> t_input;
    if (!ZVDataCreateWithBytes(p_bytes, uint32_t(p_size), t_input.Out()))
        abort();
    ZVFiltersIsCompressed(t_input);

    ZVAutoRelease<ZVDataRef> t_output;
    if (!ZVFiltersDecompress(t_input, t_output.Out()))
    {
        // A refusal always says why.
        if (!ZVErrorIsPending())
            abort();
        ZVErrorReset();
        return 0;
    }
    if (ZVErrorIsPending())
        abort();

    ZVAutoRelease<ZVDataRef> t_again, t_back;
    if (!ZVFiltersCompress(t_output, t_again.Out()) || !ZVFiltersIsCompressed(t_again) ||
        !ZVFiltersDecompress(t_again, t_back.Out()) || !ZVDataIsEqualTo(t_output, t_back))
        abort();
    return 0;
}
