// What a stack's window asks of the window manager on this host, worked out from the stack's mode and
// decorations the way the engine's own window styles are: which parts of the frame it has (the Motif hints
// of X11), what the user may do to it, whether it floats above others, whether it has a taskbar entry, the
// size limits the manager keeps it to and whether clicks pass through it. Private to desktop/.
#pragma once

#include <cstdint>

#include "engine/runtime/screen.h"

// Frame parts and user actions, with the values of GDK's GdkWMDecoration and GdkWMFunction (the bits of
// the Motif window-manager hints).
constexpr uint32_t kZVDFrameBorder = 1u << 1;
constexpr uint32_t kZVDFrameResize = 1u << 2;
constexpr uint32_t kZVDFrameTitle = 1u << 3;
constexpr uint32_t kZVDFrameMenu = 1u << 4;
constexpr uint32_t kZVDFrameMinimize = 1u << 5;
constexpr uint32_t kZVDFrameMaximize = 1u << 6;
constexpr uint32_t kZVDActionResize = 1u << 1;
constexpr uint32_t kZVDActionMove = 1u << 2;
constexpr uint32_t kZVDActionMinimize = 1u << 3;
constexpr uint32_t kZVDActionMaximize = 1u << 4;
constexpr uint32_t kZVDActionClose = 1u << 5;

struct ZVDWindowHints
{
    // Frame parts (0: no frame at all) and the actions the manager offers.
    uint32_t frame = 0;
    uint32_t actions = 0;
    bool keep_above = false;
    bool skip_taskbar = false;
    // The window is placed over its owner's (modes that float over a document).
    bool transient = false;
    // Clicks go through to the window below.
    bool pass_input = false;
    // The sides the user may size the content to (equal when it may not be sized).
    uint16_t min_width = 1;
    uint16_t min_height = 1;
    uint16_t max_width = 32767;
    uint16_t max_height = 32767;
};

// The hints for a window of the style whose content is p_width by p_height; a window shaped by an alpha
// mask has no frame whatever its decorations.
ZVDWindowHints ZVDesktopComputeWindowHints(const ZVScreenWindowStyle &p_style, bool p_mask_shape, uint16_t p_width,
                                          uint16_t p_height);

typedef struct _GtkWidget GtkWidget;

// Gives a top-level window the hints (its owner's window when it is placed over one, else null).
void ZVDesktopApplyWindowHints(GtkWidget *p_window, const ZVDWindowHints &p_hints, GtkWidget *p_owner);
