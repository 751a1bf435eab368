// Linked only into the programs that hold a static copy of ICU. ICU's own data (31 MB) stays in the system's
// shared data library: copied into each program it made every installer 38 MB larger, and linked to it the
// archive's direct references made the loader copy all of it at start. Opened here, it is only mapped, and
// only when ICU first asks for data: a script that never needs it (properties, case and NFC are built into
// the archive) pays neither the opening nor the pages.
#include <unicode/udata.h>

#include "foundation/icu_shared.h"

// The static archive refers to its data by this symbol; a header that no data check accepts sends ICU to
// the common data given below instead.
extern "C" const unsigned char U_ICUDATA_ENTRY_POINT[32] = {};

namespace
{

// When the data library cannot be opened nothing is set, and each load fails as ICU makes it fail.
bool ZVIcuOpenSharedData()
{
    void *t_library = dlopen(ZV_ICU_SHARED_LIBRARY("icudata"), RTLD_NOW | RTLD_LOCAL);
    if (t_library == nullptr)
        return false;
    const void *t_data = dlsym(t_library, "icudt" U_ICU_VERSION_SHORT "_dat");
    if (t_data == nullptr)
        return false;
    UErrorCode t_status = U_ZERO_ERROR;
    udata_setCommonData(t_data, &t_status);
    return U_SUCCESS(t_status);
}

void ZVIcuEnsureSharedData()
{
    // Once, and safely against a first use on two threads at a time.
    static const bool s_opened = ZVIcuOpenSharedData();
    (void)s_opened;
}

} // namespace

// Every load of ICU data by the rest of the archive goes through these two (qv_static_program has the linker
// send the archive's calls here), so the data is set before the first one.
#define ZV_ICU_PASTE_(a, b) a##b
#define ZV_ICU_PASTE(a, b) ZV_ICU_PASTE_(a, b)
#define ZV_ICU_WRAP(name) ZV_ICU_PASTE(__wrap_, name)
#define ZV_ICU_REAL(name) ZV_ICU_PASTE(__real_, name)

extern "C" UDataMemory *ZV_ICU_REAL(udata_open)(const char *p_path, const char *p_type, const char *p_name,
                                                UErrorCode *x_status);
extern "C" UDataMemory *ZV_ICU_REAL(udata_openChoice)(const char *p_path, const char *p_type, const char *p_name,
                                                      UDataMemoryIsAcceptable *p_acceptable, void *p_context,
                                                      UErrorCode *x_status);

extern "C" UDataMemory *ZV_ICU_WRAP(udata_open)(const char *p_path, const char *p_type, const char *p_name,
                                                UErrorCode *x_status)
{
    ZVIcuEnsureSharedData();
    return ZV_ICU_REAL(udata_open)(p_path, p_type, p_name, x_status);
}

extern "C" UDataMemory *ZV_ICU_WRAP(udata_openChoice)(const char *p_path, const char *p_type, const char *p_name,
                                                      UDataMemoryIsAcceptable *p_acceptable, void *p_context,
                                                      UErrorCode *x_status)
{
    ZVIcuEnsureSharedData();
    return ZV_ICU_REAL(udata_openChoice)(p_path, p_type, p_name, p_acceptable, p_context, x_status);
}
