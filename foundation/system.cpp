// The system layer's start and end, and what the build itself reports.
#include "foundation/system.h"

#include "foundation/string.h"
#include "foundation/system_private.h"

bool ZVSInitialize()
{
    ZVSCommandLineClear();
    return ZVSFileInitialize() && ZVSStreamInitialize() && ZVSLibraryInitialize();
}

void ZVSFinalize()
{
    ZVSLibraryFinalize();
    ZVSStreamFinalize();
    ZVSFileFinalize();
    ZVSCommandLineClear();
}

bool ZVSInfoGetArchitecture(ZVStringRef &r_architecture)
{
#if defined(__x86_64__)
    return ZVStringCreateWithCString("x86_64", r_architecture);
#elif defined(__aarch64__)
    return ZVStringCreateWithCString("arm64", r_architecture);
#elif defined(__i386__)
    return ZVStringCreateWithCString("x86", r_architecture);
#else
#error "unknown processor architecture"
#endif
}
