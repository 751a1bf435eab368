// Secure random data from the kernel's random source.
#include "foundation/system_random.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <sys/random.h>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/system_private.h"

namespace
{
// Fills the whole block. The kernel may hand out fewer bytes than asked for large requests, or be
// interrupted; both are resumed.
bool FillRandom(byte_t *p_bytes, size_t p_count)
{
    while (p_count > 0)
    {
        ssize_t t_count = getrandom(p_bytes, p_count, 0);
        if (t_count < 0)
        {
            if (errno == EINTR)
                continue;
            return ZVErrorThrowGeneric(ZVSTR("Failed to generate random data"));
        }
        p_bytes += t_count;
        p_count -= size_t(t_count);
    }
    return true;
}
} // namespace

bool ZVSRandomData(uint32_t p_count, ZVDataRef &r_data)
{
    ZVDataRef t_data;
    if (!ZVDataCreateMutable(p_count, t_data))
        return false;
    if (p_count != 0 && !FillRandom(ZVDataGetBytePtr(t_data), p_count))
    {
        ZVValueRelease(t_data);
        return false;
    }
    return ZVDataCopyAndRelease(t_data, r_data);
}

double ZVSRandomReal()
{
    uint64_t t_bits;
    if (!FillRandom(reinterpret_cast<byte_t *>(&t_bits), sizeof t_bits))
        return NAN;
    // The top 53 bits as a fraction of 2^53: every double k / 2^53 for k below 2^53 equally likely, so the
    // result is never negative and never reaches 1.
    return double(t_bits >> 11) * 0x1.0p-53;
}
