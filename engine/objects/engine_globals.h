// The engine's run-wide state: the global properties that scripts read and set, the engine's special
// variables and arrays, its flags, the list of registered hooks through which optional modules offer
// handlers, and the two stages that give all of it its start-up values.
//
// Everything here belongs to the main thread. The defaults are plain data set by ZVEngineSetGlobalDefaults
// once the foundation is up; ZVEngineInitializeGlobals then makes the engine's own values and objects, and
// ZVEngineFinalizeGlobals releases what it made.
#pragma once

#include <cstdint>

#include "engine/objects/exec_status.h"
#include "engine/objects/geometry.h"
#include "engine/objects/object_handle.h"
#include "foundation/value.h"

class ZVObject;
class ZVScreen;
class ZVPrinter;
class ZVClipboard;
class ZVParameter;
class ZVVariable;

// The engine's tool numbers (the order of the tool-name table).
enum ZVTool : uint32_t
{
    kZVToolUndefined = 0,
    kZVToolBrowse = 1,
    kZVToolHelp = 10,
    kZVToolPointer = 16,
    kZVToolBrowser = 23,
    kZVToolSelect = 24,
};

// The security word: one bit per category, a set bit forbids it; all eleven set is full secure mode.
constexpr uint32_t kZVSecurityCategoryDisk = 1u << 0;
constexpr uint32_t kZVSecurityCategoryNetwork = 1u << 1;
constexpr uint32_t kZVSecurityCategoryProcess = 1u << 2;
constexpr uint32_t kZVSecurityCategoryPrinting = 1u << 5;
constexpr uint32_t kZVSecurityCategoryPrivacy = 1u << 6;
constexpr uint32_t kZVSecurityCategoriesAll = 2047;

// Four-character codes as the recording settings keep them ("raw " reads r, a, w, space).
constexpr uint32_t ZVFourCharCode(const char (&p_code)[5])
{
    return (uint32_t(uint8_t(p_code[0])) << 24) | (uint32_t(uint8_t(p_code[1])) << 16) |
           (uint32_t(uint8_t(p_code[2])) << 8) | uint32_t(uint8_t(p_code[3]));
}

struct ZVEngineGlobals
{
    // ---- Timing (milliseconds unless said otherwise).
    uint32_t idle_rate;
    uint32_t qt_idle_rate;
    uint32_t repeat_delay;
    uint32_t repeat_rate;
    uint32_t typing_rate;
    uint32_t blink_rate;
    uint32_t sync_rate;
    uint32_t effect_rate;
    uint32_t double_click_interval;
    uint32_t tooltip_delay;
    uint32_t tooltip_duration;
    // Seconds; the property reads and writes milliseconds.
    double socket_timeout;
    // Seconds: the longest wait of one main-loop step, and the period of the socket timeout check.
    double max_wait;

    // ---- Distances (pixels).
    uint32_t move_speed;
    uint16_t drag_delta;
    uint16_t double_click_delta;
    uint16_t grid_size;
    uint16_t multi_space;
    uint16_t focus_border_width;
    uint16_t selection_handle_size;
    uint16_t duplicate_offset;
    uint16_t scrollbar_width;

    // ---- Stack files and look.
    uint32_t stack_file_version;
    uint32_t look_and_feel;
    uint32_t extend_key;
    double screen_gamma;
    // The ten values of the look-and-feel description that the scrollbar drawing reads.
    uint16_t look_and_feel_table[10];

    // ---- Recursion.
    uint32_t recursion_limit;
    bool check_recursion;

    // ---- Colours (16-bit channels).
    ZVColor hilite_color;
    ZVColor link_color;
    ZVColor link_hilite_color;
    ZVColor link_visited_color;
    ZVColor pen_color;
    ZVColor brush_color;
    ZVColor accent_color;
    ZVColor selection_handle_color;

    // ---- Paint tools.
    uint32_t pen_pattern;
    uint32_t brush_pattern;
    uint32_t brush;
    uint32_t spray;
    uint32_t eraser;
    uint32_t round_radius;
    uint32_t arc_angle;
    uint32_t start_angle;
    uint32_t slices;
    uint32_t poly_sides;
    uint32_t jpeg_quality;
    uint32_t paint_compression;
    uint32_t user_level;
    bool centered;
    bool filled;
    bool multiple;
    bool round_ends;
    bool grid;
    // The dash lengths of drawn lines; none by default.
    uint8_t *dashes;
    uint32_t dash_count;

    // ---- Recording.
    uint32_t record_channels;
    uint32_t record_sample_size;
    double record_rate;
    uint32_t record_compression;
    uint32_t record_input;
    uint32_t sound_channel;

    // ---- Tools.
    uint32_t tool;
    uint32_t old_tool;

    // ---- Flags that start on.
    bool underline_links;
    bool pointer_focus;
    bool raise_menus;
    bool raise_palettes;
    bool activate_palettes;
    bool proportional_thumbs;
    bool selection_mode;
    bool allow_interrupts;
    bool system_file_selector;
    bool system_color_selector;
    bool system_print_selector;
    bool twelve_hour_time;
    bool blind_typing;
    bool power_keys;
    bool navigation_arrows;
    bool text_arrows;
    bool user_modify;
    bool allow_inline_input;
    bool dont_use_qt;
    bool dont_use_qt_effects;
    // Files opened for reading are mapped into memory; a start-up option turns it off.
    bool map_files;

    // ---- Flags that start off.
    bool lock_messages;
    bool lock_error_dialogs;
    bool lock_menus;
    bool lock_recent;
    bool lock_cursor;
    bool explicit_variables;
    bool preserve_variables;
    bool emacs_key_bindings;
    bool show_invisibles;
    bool hide_palettes;
    bool hide_console_windows;
    bool buffer_hidden_images;
    bool long_window_titles;
    bool hide_backdrop;
    bool raise_windows;
    // The busy (watch) cursor is showing.
    bool watch_cursor;
    // Selection handles are not drawn (while a snapshot is taken).
    bool hide_selection_handles;
    // The message path follows the dynamic card (set around each front-script call).
    bool dynamic_path;
    bool secure_mode;
    uint32_t security;

    // ---- Texts, names and values. The texts that are constants of the program are not owned.
    ZVNameRef log_message;
    const char *tooltip_color;
    const char *tooltip_font;
    uint16_t tooltip_size;
    const char *legacy_true;
    const char *legacy_false;
    const char *legacy_empty;
    ZVStringRef serial_control_string;
    ZVStringRef text_file_type;
    ZVStringRef stack_file_type;
    ZVStringRef first_string_setting;
    // The variables behind the dialogData and urlResponse properties ("ZVdialogdata", "ZVurlresult"),
    // made by the second stage.
    ZVVariable *dialog_data;
    ZVVariable *url_result;
    ZVStringRef http_headers;
    ZVStringRef http_proxy;
    ZVStringRef ftp_proxy;
    ZVStringRef shell_command;
    ZVStringRef video_clip_player;
    ZVStringRef stacks_in_use;

    // ---- Command line and environment.
    ZVStringRef command_name;
    // The further arguments, indexed from 1; null until the second stage keeps them.
    ZVArrayRef command_arguments;
    // Name to value from the process environment; null when the environment is not imported.
    ZVArrayRef environment;

    // ---- Engine objects.
    ZVObjectHandle dynamic_card;
    ZVObjectHandle tooltip_stack;
    // The image whose paint tools are in use, while it is being edited.
    ZVObjectHandle active_image;
    ZVScreen *screen;
    ZVPrinter *printer;
    // The system clipboard, the second (selection) board and the drag board; null without clipboards.
    ZVClipboard *clipboard;
    ZVClipboard *selection_clipboard;
    ZVClipboard *drag_board;
    // The screen's answers to features 1, 2 and 3.
    uint32_t capabilities;
};

extern ZVEngineGlobals g_engine;

// ---- Start-up.

// Sets every global to its start-up value; the foundation must be up (the log message is a name). The
// setting texts (shellCommand, fileType, serialControlString and the rest) are released; the command line,
// the environment and the variables the second stage made are not: call ZVEngineFinalizeGlobals first.
void ZVEngineSetGlobalDefaults();
// The second stage: empties the two error lists, makes the result variable ("ZVresult", plain mode), the
// URL result and dialog data variables, seeds the random generator, makes msg and each, imports the
// environment, keeps the command line when the mode asks for it, and makes the pools, the object templates,
// screen and printer.
// False when a part that must work fails (memory for the variables, a platform screen that cannot open).
bool ZVEngineInitializeGlobals(int p_argc, char **p_argv, char **p_envp);
// Releases what the second stage made: the object templates, the screen and values, then the pools, then
// the variables (the result, msg, each and every global).
void ZVEngineFinalizeGlobals();

// ---- Environment.

// A new array of the environment's "name=value" entries (first occurrence wins), each with its "$name"
// global unless the name cannot be one; entries without "=" come afterwards with empty values.
bool ZVEngineImportEnvironment(char **p_envp, ZVArrayRef &r_array);
// The environment the engine started with, by name, imported now if no global has needed it yet; null when
// the import failed or the mode imports none.
ZVArrayRef ZVEngineGetEnvironment();
// Adds one entry; with p_make_global also the "$name" global, when the name can be one.
bool ZVEngineAddEnvironmentEntry(ZVArrayRef p_array, ZVStringRef p_name, ZVStringRef p_value,
                                 bool p_make_global);

// ---- Hooks: tables of functions offered by optional modules.

// Kind 0: the handler hook.
struct ZVEngineHandlerHook
{
    bool (*has_handler)(ZVNameRef p_name);
    // True when the hook took the call; the status is the handler's.
    bool (*call_handler)(ZVNameRef p_name, ZVParameter *p_parameters, ZVExecStatus &r_status);
};

// Kind 1: four functions of two arguments and an optional fifth of four.
struct ZVEngineGenericHook
{
    bool (*functions[4])(void *p_first, void *p_second);
    bool (*extra)(void *p_first, void *p_second, void *p_third, void *p_fourth);
};

enum ZVEngineHookKind : uint32_t
{
    kZVEngineHookKindHandler = 0,
    kZVEngineHookKindGeneric = 1,
};

// New hooks go to the front. False only when memory runs out.
bool ZVEngineRegisterHook(ZVEngineHookKind p_kind, const void *p_table);
// Removes the first record of that kind and table.
void ZVEngineUnregisterHook(ZVEngineHookKind p_kind, const void *p_table);
bool ZVEngineHookHasHandler(ZVNameRef p_name);
// False, with status 10, when no handler hook takes the name.
bool ZVEngineHookCallHandler(ZVNameRef p_name, ZVParameter *p_parameters, ZVExecStatus &r_status);
// Calls function p_function (0 to 3 of two arguments, 4 the extra one with p_args[0..3]) of each hook of the
// kind from the front until one answers true; false when none did.
bool ZVEngineHookCall(ZVEngineHookKind p_kind, uint32_t p_function, void *const *p_args);

// ---- Engine state asked for by other parts.

// The default stack, or null.
ZVObject *ZVEngineGetDefaultStack();
void ZVEngineSetDefaultStack(ZVObject *p_stack);

// The engine's variables: the engine-wide "each" of repeat for each, the URL result and the dialog data.
// Each is made on first use when the second stage has not made it; null only when memory runs out.
ZVVariable *ZVEngineGetEachVariable();
ZVVariable *ZVEngineGetUrlResultVariable();
ZVVariable *ZVEngineGetDialogDataVariable();

// Finds or makes the global variable of the name and gives it the value (engine/script/variable.cpp).
bool ZVVariableLookupGlobalAndSet(ZVStringRef p_name, ZVStringRef p_value);
// Whether the engine runs without a user interface (engine/program/program.cpp).
bool ZVEngineHasNoUserInterface();

// ---- What the second stage needs of parts not built yet. Each has a neutral default that gives way to
// the owner's definition.

