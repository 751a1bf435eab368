// The system layer's start and end, and what the build itself reports.
#include "foundation/system.h"

#include "foundation/string.h"
#include "foundation/system_private.h"

// Whoever needs the layer first starts it: the program at start-up, or the engine on the first module it
// loads when a host did not. A later start finds it running and leaves it so (its error types, its
// streams and the command line the program recorded); binding the error types a second time would fail.
static bool s_started = false;

bool ZVSInitialize()
{
    if (s_started)
        return true;
    ZVSCommandLineClear();
    s_started = ZVSFileInitialize() && ZVSStreamInitialize() && ZVSLibraryInitialize();
    // A start cut short gives back what it made, so that the next one begins from nothing.
    if (!s_started)
    {
        ZVSLibraryFinalize();
        ZVSStreamFinalize();
        ZVSFileFinalize();
    }
    return s_started;
}

void ZVSFinalize()
{
    s_started = false;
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
