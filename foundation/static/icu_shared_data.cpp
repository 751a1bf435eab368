// Linked only into the programs that hold a static copy of ICU. ICU's own data (31 MB) stays in the system's
// shared data library: copied into each program it made every installer 38 MB larger, and linked to it the
// archive's direct references made the loader copy all of it at start. Opened here, it is only mapped.
#include <dlfcn.h>

#include <unicode/udata.h>
#include <unicode/uvernum.h>

// The static archive refers to its data by this symbol; a header that no data check accepts sends ICU to
// the common data given below instead.
extern "C" const unsigned char U_ICUDATA_ENTRY_POINT[32] = {};

namespace
{

#define ZV_ICU_STRINGIFY_(x) #x
#define ZV_ICU_STRINGIFY(x) ZV_ICU_STRINGIFY_(x)

// Runs before any constructor of the engine's and before main, so before ICU is first used. When the data
// library cannot be opened nothing is set, ICU's start fails and the program reports the foundation's
// failure to start.
__attribute__((constructor(101))) void ZVIcuOpenSharedData()
{
    void *t_library = dlopen("libicudata.so." ZV_ICU_STRINGIFY(U_ICU_VERSION_MAJOR_NUM), RTLD_NOW | RTLD_LOCAL);
    if (t_library == nullptr)
        return;
    const void *t_data = dlsym(t_library, "icudt" U_ICU_VERSION_SHORT "_dat");
    if (t_data == nullptr)
        return;
    UErrorCode t_status = U_ZERO_ERROR;
    udata_setCommonData(t_data, &t_status);
}

} // namespace
