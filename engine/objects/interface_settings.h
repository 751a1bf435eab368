// The interface settings that only the global properties read and write: the values of the plain rows
// that the engine record has no field for, and the texts and colour names those rows keep. They start at
// their defaults with the engine's other globals (ZVEngineSetGlobalDefaults) and give their texts back
// there and at shut-down.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/objects/geometry.h"
#include "engine/objects/object_handle.h"
#include "foundation/value.h"

// The colours a global property keeps with the name it was set by.
enum ZVInterfaceSettingColor : uint32_t
{
    kZVInterfaceColorAccent = 0,
    kZVInterfaceColorHilite,
    kZVInterfaceColorLink,
    kZVInterfaceColorLinkHilite,
    kZVInterfaceColorLinkVisited,
    kZVInterfaceColorSelectionHandle,
    kZVInterfaceColorBrush,
    kZVInterfaceColorPen,
    kZVInterfaceColorCount,
};

// The beep's pitch and duration until a script sets them (and after it sets -1).
constexpr int32_t kZVInterfaceBeepPitchDefault = 1440;
constexpr int32_t kZVInterfaceBeepDurationDefault = 1000;

// One clipboard's store: at most one item, its representations by type string in the order they were
// added, and the private data that lives only inside the engine. Owned references.
struct ZVClipboardStore
{
    struct Representation
    {
        ZVStringRef type;
        ZVDataRef data;
    };
    bool has_item;
    // Held in a plain block, not a container: the block stays until the values in it are released, also
    // when the program ends with something on the clipboard.
    Representation *representations;
    uint32_t count;
    uint32_t capacity;
    ZVValueRef private_data;

    // Appends a representation, taking the two references; false when memory runs out (nothing taken).
    bool Append(ZVStringRef p_type, ZVDataRef p_data);

    // Drops the item and its representations (not the private data).
    void ClearItem();
    // Drops everything.
    void Release();
};

// The print settings of the engine's system printer (engine/exec/printer.h runs the jobs on them): what
// scripts set and read, with the printer's defaults.
struct ZVPrinterSettings
{
    // 0 preview, 1 device, 2 file (at the location), 4 system.
    uint32_t output_kind;
    ZVStringRef output_location;
    ZVStringRef command;
    ZVStringRef font_table;
    ZVStringRef title;
    ZVRectangle print_rect;
    // Bit 0 collate, 1 copies, 2 colour, 3 duplex.
    uint32_t features;
    int32_t paper_width;
    int32_t paper_height;
    // 0 portrait, 1 reverse portrait, 2 landscape, 3 reverse landscape.
    int32_t orientation;
    int32_t margins[4];
    double paper_scale;
    uint32_t copies;
    bool collate;
    // 0 none, 1 short edge, 2 long edge.
    int32_t duplex;
    bool colors;
    // 0 all pages, -1 the current page, -2 the selection, n > 0 the ranges below (sorted, apart).
    int32_t range_count;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    bool card_borders;
    int32_t row_gutter;
    int32_t column_gutter;
    double scale;
    bool rows_first;
};

struct ZVInterfaceSettings
{
    bool select_grouped_controls;
    bool relayer_grouped_controls;
    bool dont_use_ns;
    bool screen_shared_memory;
    bool screen_vc_shared_memory;
    bool screen_no_pixmaps;
    bool low_resolution_timers;
    uint16_t drag_speed;
    uint16_t line_size;
    uint16_t script_text_size;
    int32_t sov_runtime_behaviour;
    uint32_t image_cache_limit;
    ZVRectangle window_bounding_rect;

    // The cursor: none set (empty) or the id; the default cursor's id; the busy frame shown last (0-7).
    bool has_cursor;
    uint32_t cursor;
    uint32_t default_cursor;
    uint32_t busy_frame;

    // The pattern ids as a script gave them (0 none); the engine record holds the stored forms.
    uint32_t brush_pattern_id;
    uint32_t pen_pattern_id;
    // The backdrop: 0 none, 1 colour, 2 pattern (the script's id).
    uint32_t backdrop_kind;
    uint32_t backdrop_pattern;
    ZVColor backdrop_color;
    ZVStringRef backdrop_color_name;

    uint32_t icon;
    uint32_t status_icon;

    // The drag session a script sees: the action (0 none, 1 move, 2 copy, 4 link), the allowed actions (a
    // set: move bit 0, copy bit 1, link bit 2), the drag image's id (0 none) and its offset.
    uint32_t drag_action;
    uint32_t allowable_drag_actions;
    uint32_t drag_image;
    bool has_drag_image_offset;
    ZVPoint drag_image_offset;

    // The colour dialog's 16 custom colours (16-bit channels); black is an unset entry.
    ZVColor custom_colors[16];

    // Flags that older scripts set and read: the colour-map lock (the lock colormap command's too) and the
    // rest of the compatibility settings, each only kept.
    bool lock_colormap;
    bool private_colors;
    bool edit_scripts;
    bool color_world;
    bool allow_key_in_field;
    bool remap_color;
    bool allow_field_redraw;

    // The beep's pitch (Hz) and duration (milliseconds).
    int32_t beep_pitch;
    int32_t beep_duration;

    // The group the menu bar falls back to while no stack names one.
    ZVObjectHandle default_menubar;

    ZVPrinterSettings printer;

    // The system clipboard's and the drag board's stores.
    ZVClipboardStore system_clipboard;
    ZVClipboardStore drag_board;

    // Owned texts; null reads as empty.
    ZVStringRef lzw_key;
    ZVStringRef hc_import_stat;
    ZVStringRef script_text_font;
    ZVStringRef icon_menu;
    ZVStringRef status_icon_menu;
    ZVStringRef status_icon_tooltip;

    // The names the colours were set by (owned; null when set as numbers).
    ZVStringRef color_names[kZVInterfaceColorCount];
};

extern ZVInterfaceSettings g_interface_settings;

// Releases what the settings own and puts every value back to its default.
void ZVInterfaceSettingsReset();
// A new drag session: copy allowed, no action, no image, no offset and an empty drag board.
void ZVInterfaceSettingsResetDragSession();
