// The engine's random numbers: the 48-bit linear congruential method of drand48, kept here rather than
// taken from the C library so that a given randomSeed yields the same sequence on every host.
#include <ctime>
#include <cstring>

#include <unistd.h>

#include "engine/objects/engine_utilities.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/system_random.h"

// Added to the time and process id when the secure source fails, so that the fallback seed is not small.
constexpr uint32_t kZVRandomFallbackConstant = 0x2545F491u;

static int32_t s_random_seed = 0;
// X as three 16-bit words, low word first; the multiplier and addend as drand48 keeps them.
static uint16_t s_state[3] = {0x330E, 0, 0};
static uint16_t s_multiplier[3] = {0xE66D, 0xDEEC, 0x0005};
static uint16_t s_addend = 0xB;

int32_t ZVU_random_get_seed_value()
{
    return s_random_seed;
}

void ZVU_random_set_seed_value(int32_t p_seed)
{
    s_random_seed = p_seed;
}

void ZVU_random_seed()
{
    uint32_t t_seed = uint32_t(s_random_seed);
    s_state[0] = 0x330E;
    s_state[1] = uint16_t(t_seed);
    s_state[2] = uint16_t(t_seed >> 16);
    s_multiplier[0] = 0xE66D;
    s_multiplier[1] = 0xDEEC;
    s_multiplier[2] = 0x0005;
    s_addend = 0xB;
}

void ZVU_random_init()
{
    uint32_t t_seed = 0;
    ZVDataRef t_data = nullptr;
    if (ZVSRandomData(4, t_data) && ZVDataGetLength(t_data) == 4)
        memcpy(&t_seed, ZVDataGetBytePtr(t_data), 4);
    else
    {
        ZVErrorReset();
        t_seed = uint32_t(time(nullptr)) + uint32_t(getpid()) + kZVRandomFallbackConstant;
    }
    ZVValueRelease(t_data);
    s_random_seed = int32_t(t_seed);
    ZVU_random_seed();
}

double ZVU_random_real()
{
    uint64_t t_x = uint64_t(s_state[0]) | (uint64_t(s_state[1]) << 16) | (uint64_t(s_state[2]) << 32);
    uint64_t t_a = uint64_t(s_multiplier[0]) | (uint64_t(s_multiplier[1]) << 16) |
                   (uint64_t(s_multiplier[2]) << 32);
    t_x = (t_a * t_x + s_addend) & 0xFFFFFFFFFFFFull;
    s_state[0] = uint16_t(t_x);
    s_state[1] = uint16_t(t_x >> 16);
    s_state[2] = uint16_t(t_x >> 32);
    // Summed from the low word up, as the method defines it, so that results match bit for bit.
    double t_value = s_state[0];
    t_value = t_value / 65536.0 + s_state[1];
    t_value = t_value / 65536.0 + s_state[2];
    return t_value / 65536.0;
}

int32_t ZVU_random_below(int32_t p_n)
{
    return int32_t(ZVU_random_real() * p_n);
}
