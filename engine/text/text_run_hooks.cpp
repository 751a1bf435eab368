// Neutral stand-ins until the image control answers for inline images.

#include "engine/text/text_run_hooks.h"

__attribute__((weak)) ZVObject *ZVBlockResolveImageSource(ZVObject *, ZVStringRef)
{
    return nullptr;
}

__attribute__((weak)) void ZVBlockCloseImage(ZVObject *) {}
