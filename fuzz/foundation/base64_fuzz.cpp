// The base64 reader on arbitrary text: whatever it decodes must encode to text that decodes to the same
// bytes, and the bytes themselves must survive encoding and decoding.
#include <cstdint>
#include <cstdlib>

#include "foundation/data.h"
#include "foundation/filter.h"
#include "foundation/foundation.h"
#include "foundation/string.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!ZVFoundationInitialize())
        abort();
    return 0;
}

namespace
{
void RoundTrip(ZVDataRef p_data)
{
    ZVAutoRelease<ZVStringRef> t_text;
    ZVAutoRelease<ZVDataRef> t_back;
    if (!ZVFiltersBase64Encode(p_data, t_text.Out()) || !ZVFiltersBase64Decode(t_text, t_back.Out()) ||
        !ZVDataIsEqualTo(p_data, t_back))
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_bytes, size_t p_size)
{
    if (p_size > UINT32_MAX)
        return 0;
    ZVAutoRelease<ZVStringRef> t_text;
    ZVAutoRelease<ZVDataRef> t_decoded, t_raw;
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(p_bytes), uint32_t(p_size), t_text.Out()) ||
        !ZVFiltersBase64Decode(t_text, t_decoded.Out()))
        abort();
    RoundTrip(t_decoded);
    if (!ZVDataCreateWithBytes(p_bytes, uint32_t(p_size), t_raw.Out()))
        abort();
    RoundTrip(t_raw);
    return 0;
}
