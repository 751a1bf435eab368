// Stand-ins for the control classes this build does not hold: no control is made, so the stack-file
// readers keep such records as bytes and the creation commands refuse the kind.
#include "engine/controls/control_kinds.h"

__attribute__((weak)) ZVControl *ZVButtonCreate() { return nullptr; }
__attribute__((weak)) ZVControl *ZVFieldCreate() { return nullptr; }
__attribute__((weak)) ZVControl *ZVImageCreate() { return nullptr; }
__attribute__((weak)) ZVControl *ZVScrollbarCreate() { return nullptr; }
__attribute__((weak)) ZVControl *ZVGraphicCreate() { return nullptr; }
__attribute__((weak)) ZVControl *ZVPlayerCreate() { return nullptr; }
__attribute__((weak)) ZVControl *ZVEPSCreate() { return nullptr; }
__attribute__((weak)) ZVControl *ZVMagnifierCreate() { return nullptr; }
__attribute__((weak)) ZVControl *ZVColorPaletteCreate() { return nullptr; }
__attribute__((weak)) ZVControl *ZVWidgetCreate() { return nullptr; }
