// The makers of the control kinds other than groups, one per class, each defined in its class's own
// source. A kind whose class is not in this build answers null (control_kind_hooks.cpp), and its records
// are then kept as bytes by the stack-file readers.
#pragma once

class ZVControl;

// A new control of the kind with the class's defaults, not linked anywhere and without an id.
ZVControl *ZVButtonCreate();
ZVControl *ZVFieldCreate();
ZVControl *ZVImageCreate();
ZVControl *ZVScrollbarCreate();
ZVControl *ZVGraphicCreate();
ZVControl *ZVPlayerCreate();
ZVControl *ZVEPSCreate();
ZVControl *ZVMagnifierCreate();
ZVControl *ZVColorPaletteCreate();
ZVControl *ZVWidgetCreate();
