#include "engine/objects/engine_globals.h"
#include "engine/objects/external_services.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/objects/clipboard_services.h"
#include "engine/objects/drawing_services.h"
#include "engine/objects/extension_services.h"
#include "engine/objects/theme_services.h"
#include "engine/objects/windowed_screen_services.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/interface_settings.h"
#include "engine/objects/object.h"
#include "engine/objects/template_services.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/mode_services.h"
#include "engine/runtime/resolution.h"

ZVEngineGlobals g_engine;

static ZVObjectHandle s_default_stack;
static ZVVariable *s_each = nullptr;

// The texts that global properties keep (shellCommand, fileType, serialControlString, ...): owned by the
// globals from the moment a script sets them, so every reset and the shut-down give them back.
static void ReleaseSettingTexts(ZVEngineGlobals &g)
{
    ZVStringRef *t_texts[] = {
        &g.serial_control_string, &g.text_file_type, &g.stack_file_type, &g.first_string_setting,
        &g.http_headers,          &g.http_proxy,     &g.ftp_proxy,       &g.shell_command,
        &g.video_clip_player,     &g.stacks_in_use,
    };
    for (ZVStringRef *t_slot : t_texts)
    {
        ZVValueRelease(*t_slot);
        *t_slot = nullptr;
    }
}

void ZVEngineSetGlobalDefaults()
{
    // Wiping the record would drop what a script stored there, not free it.
    ReleaseSettingTexts(g_engine);
    ZVInterfaceSettingsReset();
    // The engine's variables outlive the wipe (shut-down deletes them), empty as in a fresh engine.
    ZVVariable *t_dialog_data = g_engine.dialog_data, *t_url_result = g_engine.url_result;
    g_engine = ZVEngineGlobals{};
    ZVEngineGlobals &g = g_engine;
    for (ZVVariable *t_variable : {t_dialog_data, t_url_result})
        if (t_variable != nullptr)
            t_variable->Clear();
    g.dialog_data = t_dialog_data;
    g.url_result = t_url_result;

    g.idle_rate = 200;
    g.qt_idle_rate = 50;
    g.repeat_delay = 250;
    g.repeat_rate = 50;
    g.typing_rate = 100;
    g.blink_rate = 600;
    g.sync_rate = 20;
    g.effect_rate = 2000;
    g.double_click_interval = 250;
    g.tooltip_delay = 500;
    g.tooltip_duration = 5000;
    g.socket_timeout = 10.0;
    g.max_wait = 60.0;

    g.move_speed = 200;
    g.drag_delta = 4;
    g.double_click_delta = 4;
    g.grid_size = 4;
    g.multi_space = 1;
    g.focus_border_width = 2;
    g.selection_handle_size = 8;
    g.duplicate_offset = 32;
    g.scrollbar_width = 20;

    g.stack_file_version = 8100;
    g.look_and_feel = 2;
    g.extend_key = 5;
    g.screen_gamma = 2.2;

    g.recursion_limit = 400000;
    g.check_recursion = true;

    // 128 in the 16-bit channel form.
    g.hilite_color = ZVColor{0, 0, 0x8080};
    g.link_color = ZVColor{0, 0, 0xefbe};
    g.link_hilite_color = ZVColor{0xffff, 0, 0};
    g.link_visited_color = ZVColor{0x5144, 0x1861, 0x8038};

    // The first built-in pattern image, and the built-in tool images.
    g.pen_pattern = 136;
    g.brush_pattern = 136;
    g.brush = 108;
    g.spray = 134;
    g.eraser = 102;
    g.round_radius = 15;
    g.arc_angle = 360;
    g.slices = 16;
    g.poly_sides = 4;
    g.jpeg_quality = 100;
    g.paint_compression = 6;
    g.user_level = 8;
    g.grid = true;

    g.record_channels = 1;
    g.record_sample_size = 8;
    g.record_rate = 22.05;
    g.record_compression = ZVFourCharCode("raw ");
    g.record_input = ZVFourCharCode("dflt");

    g.tool = kZVToolBrowse;
    g.old_tool = kZVToolBrowse;

    g.underline_links = true;
    g.pointer_focus = true;
    g.raise_menus = true;
    g.raise_palettes = true;
    g.activate_palettes = true;
    g.proportional_thumbs = true;
    g.selection_mode = true;
    g.allow_interrupts = true;
    g.system_file_selector = true;
    g.system_color_selector = true;
    g.system_print_selector = true;
    g.twelve_hour_time = true;
    g.blind_typing = true;
    g.power_keys = true;
    g.navigation_arrows = true;
    g.text_arrows = true;
    g.user_modify = true;
    g.allow_inline_input = true;
    g.dont_use_qt = true;
    g.dont_use_qt_effects = true;
    g.map_files = true;

    g.log_message = ZVNAME("log");
    g.tooltip_color = "255,255,207";
    g.tooltip_font = "Helvetica";
    g.tooltip_size = 12;
    g.legacy_true = "true";
    g.legacy_false = "false";
    g.legacy_empty = "";
}

// ---- Environment.

// A name that may follow "$": not starting with "#" or a digit, and one script token.
static bool NameCanBeGlobal(ZVStringRef p_name)
{
    if (ZVStringIsEmpty(p_name))
        return false;
    unichar_t t_first = ZVStringGetCharAtIndex(p_name, 0);
    if (t_first == '#' || (t_first >= '0' && t_first <= '9'))
        return false;
    return ZVU_is_single_token(p_name);
}

// "$" and the name. A native name of usual length is joined from its bytes, a tenth of the cost of
// formatting it, which every entry of the environment paid at start-up.
static bool MakeGlobalName(ZVStringRef p_name, ZVStringRef &r_global)
{
    constexpr uint32_t kJoinedLength = 256;
    uint32_t t_length = 0;
    const char_t *t_chars = ZVStringIsNative(p_name) ? ZVStringGetNativeCharPtrAndLength(p_name, t_length) : nullptr;
    if (t_chars == nullptr || t_length >= kJoinedLength)
        return ZVStringFormat(r_global, "$%@", p_name);
    char_t t_joined[kJoinedLength];
    t_joined[0] = '$';
    memcpy(t_joined + 1, t_chars, t_length);
    return ZVStringCreateWithNativeChars(t_joined, t_length + 1, r_global);
}

bool ZVEngineAddEnvironmentEntry(ZVArrayRef p_array, ZVStringRef p_name, ZVStringRef p_value,
                                 bool p_make_global)
{
    ZVAutoRelease<ZVNameRef> t_key;
    if (!ZVNameCreate(p_name, t_key.Out()))
        return false;
    if (!ZVArrayStoreValue(p_array, true, t_key, p_value))
        return false;
    if (!p_make_global || !NameCanBeGlobal(p_name))
        return true;
    ZVAutoRelease<ZVStringRef> t_global;
    if (!MakeGlobalName(p_name, t_global.Out()))
        return false;
    return ZVVariableLookupGlobalAndSet(t_global, p_value);
}

bool ZVEngineImportEnvironment(char **p_envp, ZVArrayRef &r_array)
{
    ZVAutoRelease<ZVArrayRef> t_array;
    if (!ZVArrayCreateMutable(t_array.Out()))
        return false;
    if (p_envp == nullptr)
    {
        r_array = t_array.Take();
        return true;
    }

    // Entries without "=" come after all the others, so that a real entry of the same name wins.
    for (uint32_t t_pass = 0; t_pass < 2; t_pass++)
        for (char **t_entry = p_envp; *t_entry != nullptr; t_entry++)
        {
            const char *t_equals = strchr(*t_entry, '=');
            if ((t_equals != nullptr) != (t_pass == 0))
                continue;
            uint32_t t_name_length = t_equals != nullptr ? uint32_t(t_equals - *t_entry) : uint32_t(strlen(*t_entry));
            ZVAutoRelease<ZVStringRef> t_name;
            if (!ZVStringCreateWithNativeChars(*t_entry, t_name_length, t_name.Out()))
                return false;
            ZVAutoRelease<ZVNameRef> t_key;
            if (!ZVNameCreate(t_name, t_key.Out()))
                return false;
            ZVValueRef t_existing;
            if (ZVArrayFetchValue(t_array, true, t_key, t_existing))
                continue;
            ZVAutoRelease<ZVStringRef> t_value;
            if (t_equals != nullptr)
            {
                if (!ZVStringCreateWithCString(t_equals + 1, t_value.Out()))
                    return false;
            }
            else
                t_value.Reset(ZVValueRetain(kZVEmptyString));
            if (!ZVEngineAddEnvironmentEntry(t_array, t_name, t_value, t_equals != nullptr))
                return false;
        }

    return ZVArrayCopy(t_array, r_array);
}

// The environment the engine started with, until a script first needs its globals: its entries' texts stay
// where they are (setting a variable later puts another entry in the list, it never rewrites one), so a copy
// of the list keeps it as it was. Most runs never read it, and importing it was a tenth of start-up.
static char **s_start_environment = nullptr;

static void DropStartEnvironment()
{
    free(s_start_environment);
    s_start_environment = nullptr;
}

static bool ImportStartEnvironment()
{
    bool t_ok = ZVEngineImportEnvironment(s_start_environment, g_engine.environment);
    DropStartEnvironment();
    return t_ok;
}

static bool DeferEnvironment(char **p_envp)
{
    DropStartEnvironment();
    size_t t_count = 0;
    if (p_envp != nullptr)
        while (p_envp[t_count] != nullptr)
            t_count++;
    s_start_environment = static_cast<char **>(malloc((t_count + 1) * sizeof(char *)));
    if (s_start_environment == nullptr)
        return ZVErrorThrowOutOfMemory();
    if (t_count != 0)
        memcpy(s_start_environment, p_envp, t_count * sizeof(char *));
    s_start_environment[t_count] = nullptr;
    ZVVariableDeferEnvironment(ImportStartEnvironment);
    return true;
}

ZVArrayRef ZVEngineGetEnvironment()
{
    if (!ZVVariableImportDeferredEnvironment())
        return nullptr;
    return g_engine.environment;
}

// "ZVNOFILES" set to anything but a text starting with "0" forbids every category.
static bool EnvironmentForbidsFiles(char **p_envp)
{
    static const char kName[] = "ZVNOFILES=";
    if (p_envp == nullptr)
        return false;
    for (char **t_entry = p_envp; *t_entry != nullptr; t_entry++)
        if (strncmp(*t_entry, kName, sizeof(kName) - 1) == 0)
            return (*t_entry)[sizeof(kName) - 1] != '0';
    return false;
}

static bool KeepCommandLine(int p_argc, char **p_argv)
{
    if (!ZVModeKeepsCommandLine() || p_argc < 1 || p_argv == nullptr)
    {
        g_engine.command_name = ZVValueRetain(kZVEmptyString);
        return ZVArrayCreateMutable(g_engine.command_arguments);
    }
    if (!ZVStringCreateWithCString(p_argv[0], g_engine.command_name))
        return false;
    if (!ZVArrayCreateMutable(g_engine.command_arguments))
        return false;
    for (int i = 1; i < p_argc; i++)
    {
        ZVAutoRelease<ZVStringRef> t_argument;
        if (!ZVStringCreateWithCString(p_argv[i], t_argument.Out()) ||
            !ZVArrayStoreValueAtIndex(g_engine.command_arguments, i, t_argument))
            return false;
    }
    return true;
}

// The stack file type starts empty whatever the engine is called: scripts that want one set it.
static bool MakeStringSettings()
{
    return ZVStringCreateWithCString("", g_engine.first_string_setting) &&
           ZVStringCreateWithCString("ttxtTEXT", g_engine.text_file_type) &&
           ZVStringCreateWithCString("", g_engine.stack_file_type) &&
           ZVStringCreateWithCString("baud=9600 parity=N data=8 stop=1", g_engine.serial_control_string);
}

// Without a description of the look and feel the table stays as it was.
static void LoadLookAndFeelTable()
{
    const uint16_t *t_description = g_engine.screen->DescribeLookAndFeel();
    if (t_description != nullptr)
        memcpy(g_engine.look_and_feel_table, t_description, sizeof(g_engine.look_and_feel_table));
}

// "the result" under its engine name, in plain mode; a result variable made on demand before now gives way.
static bool MakeResultVariable()
{
    ZVVariable *t_result;
    if (!ZVVariableCreate(ZVNAME("ZVresult"), t_result))
        return false;
    delete ZVExecSetResultVariable(t_result);
    ZVExecSetReturnMode(kZVExecReturnModePlain);
    return true;
}

bool ZVEngineInitializeGlobals(int p_argc, char **p_argv, char **p_envp)
{
    // The error lists are the engine's two static lists; they start empty.
    g_parse_errors.Clear();
    g_exec_errors.Clear();

    if (!MakeResultVariable() || ZVEngineGetUrlResultVariable() == nullptr ||
        ZVEngineGetDialogDataVariable() == nullptr)
        return false;

    ZVU_random_init();
    g_zv_drawing_services->initialize();

    if (ZVVariableGetMessage() == nullptr || ZVEngineGetEachVariable() == nullptr)
        return false;

    if (ZVModeImportsEnvironment() && !DeferEnvironment(p_envp))
        return false;
    if (EnvironmentForbidsFiles(p_envp))
    {
        g_engine.secure_mode = true;
        g_engine.security = kZVSecurityCategoriesAll;
    }

    if (!KeepCommandLine(p_argc, p_argv))
        return false;

    if (!ZVDeletedObjectsInitialize())
        return false;

    if (!MakeStringSettings())
        return false;

    // A template that cannot be made stays null; creating from it then falls back to the defaults.
    g_zv_template_services->create_all();
    g_engine.tooltip_stack = ZVObjectHandle(g_zv_windowed_screen_services->create_tooltip_stack());

    g_engine.clipboard = g_zv_clipboard_services->create_system();
    g_engine.drag_board = g_zv_clipboard_services->create_dragboard();
    g_engine.selection_clipboard = g_zv_clipboard_services->create_selection();

    if (ZVEngineHasNoUserInterface())
    {
        g_engine.screen = new (std::nothrow) ZVScreen();
        if (g_engine.screen == nullptr)
            return ZVErrorThrowOutOfMemory();
        g_engine.screen->Open();
    }
    else
    {
        g_engine.screen = g_zv_windowed_screen_services->create_platform_screen();
        if (g_engine.screen == nullptr || !g_engine.screen->Open())
            return false;
    }

    ZVResolutionInitialize();

    g_engine.capabilities = 0;
    for (uint32_t t_feature = 1; t_feature <= 3; t_feature++)
        if (g_engine.screen->HasFeature(t_feature))
            g_engine.capabilities |= 1u << t_feature;

    uint32_t t_look_and_feel = 0;
    if (g_zv_theme_services->load_native(t_look_and_feel) || t_look_and_feel == 5)
    {
        g_engine.look_and_feel = t_look_and_feel;
        LoadLookAndFeelTable();
    }

    g_engine.printer = g_engine.screen->CreatePrinter();

    bool t_extensions = g_zv_extension_services->initialize();
    // The mode's start-up reports through the result: whatever the steps before left there goes first.
    ZVExecGetResultVariable()->Clear();
    return t_extensions && g_zv_mode_services->startup() == 0;
}

void ZVEngineFinalizeGlobals()
{
    g_zv_extension_services->finalize();
    ZVEngineGlobals &g = g_engine;
    // Nothing may be delivered once the engine starts taking itself apart.
    g.lock_messages = true;
    ZVInterfaceSettingsReset();
    // The tooltip stack is the engine's own: it goes with the engine whether or not a dispatcher took it.
    if (ZVObject *t_tooltip = g.tooltip_stack.Get())
    {
        g.tooltip_stack.Release();
        if (t_tooltip->IsOpen())
            t_tooltip->Close();
        delete t_tooltip;
    }
    g.dynamic_card.Release();
    g.active_image.Release();
    s_default_stack.Release();
    // The templates go after the stacks and the dispatcher, while the screen and the pools still stand.
    g_zv_template_services->delete_all();
    // The stacks released their externals; the libraries go now, newest first.
    g_zv_external_services->finalize();
    if (g.screen != nullptr)
    {
        g.screen->Close();
        delete g.screen;
        g.screen = nullptr;
    }
    g.printer = nullptr;
    // The clipboards' owner has released the boards by now.
    g.clipboard = g.selection_clipboard = g.drag_board = nullptr;
    ZVDeletedObjectsFinalize();
    // The script rings name objects that are all gone now.
    ZVU_script_rings_clear();

    ReleaseSettingTexts(g);
    // An environment never imported is dropped with the globals it would have made.
    ZVVariableDeferEnvironment(nullptr);
    DropStartEnvironment();
    ZVValueRef *t_values[] = {
        (ZVValueRef *)&g.command_name,
        (ZVValueRef *)&g.command_arguments,
        (ZVValueRef *)&g.environment,
    };
    for (ZVValueRef *t_slot : t_values)
    {
        ZVValueRelease(*t_slot);
        *t_slot = nullptr;
    }
    ZVMemoryDeleteArray(g.dashes);
    g.dashes = nullptr;
    g.dash_count = 0;

    // The variables go last: the objects and pools released above may still have referred to them.
    delete g.dialog_data;
    g.dialog_data = nullptr;
    delete g.url_result;
    g.url_result = nullptr;
    delete s_each;
    s_each = nullptr;
    ZVExecFinalizeGlobals();
    g_parse_errors.Clear();
    g_exec_errors.Clear();
}

// ---- Engine variables.

static ZVVariable *EngineVariable(ZVVariable *&x_slot, const char *p_name)
{
    if (x_slot == nullptr)
        ZVVariableCreate(ZVNAME(p_name), x_slot);
    return x_slot;
}

ZVVariable *ZVEngineGetEachVariable()
{
    return EngineVariable(s_each, "each");
}

ZVVariable *ZVEngineGetUrlResultVariable()
{
    return EngineVariable(g_engine.url_result, "ZVurlresult");
}

ZVVariable *ZVEngineGetDialogDataVariable()
{
    return EngineVariable(g_engine.dialog_data, "ZVdialogdata");
}

// ---- Default stack.

ZVObject *ZVEngineGetDefaultStack()
{
    return s_default_stack.Get();
}

void ZVEngineSetDefaultStack(ZVObject *p_stack)
{
    s_default_stack.Set(p_stack);
}

// ---- Hooks.

struct HookRecord
{
    HookRecord *next;
    ZVEngineHookKind kind;
    const void *table;
};

static HookRecord *s_hooks = nullptr;

bool ZVEngineRegisterHook(ZVEngineHookKind p_kind, const void *p_table)
{
    HookRecord *t_record;
    if (!ZVMemoryNew(t_record))
        return false;
    t_record->kind = p_kind;
    t_record->table = p_table;
    t_record->next = s_hooks;
    s_hooks = t_record;
    return true;
}

void ZVEngineUnregisterHook(ZVEngineHookKind p_kind, const void *p_table)
{
    for (HookRecord **t_link = &s_hooks; *t_link != nullptr; t_link = &(*t_link)->next)
        if ((*t_link)->kind == p_kind && (*t_link)->table == p_table)
        {
            HookRecord *t_record = *t_link;
            *t_link = t_record->next;
            ZVMemoryDelete(t_record);
            return;
        }
}

bool ZVEngineHookHasHandler(ZVNameRef p_name)
{
    for (HookRecord *t_record = s_hooks; t_record != nullptr; t_record = t_record->next)
        if (t_record->kind == kZVEngineHookKindHandler &&
            static_cast<const ZVEngineHandlerHook *>(t_record->table)->has_handler(p_name))
            return true;
    return false;
}

bool ZVEngineHookCallHandler(ZVNameRef p_name, ZVParameter *p_parameters, ZVExecStatus &r_status)
{
    for (HookRecord *t_record = s_hooks; t_record != nullptr; t_record = t_record->next)
        if (t_record->kind == kZVEngineHookKindHandler &&
            static_cast<const ZVEngineHandlerHook *>(t_record->table)->call_handler(p_name, p_parameters, r_status))
            return true;
    r_status = kZVExecStatusNotHandled;
    return false;
}

bool ZVEngineHookCall(ZVEngineHookKind p_kind, uint32_t p_function, void *const *p_args)
{
    for (HookRecord *t_record = s_hooks; t_record != nullptr; t_record = t_record->next)
    {
        if (t_record->kind != p_kind)
            continue;
        if (p_kind == kZVEngineHookKindHandler)
        {
            // The handler hook's functions have their own forms; only the generic kind is called here.
            continue;
        }
        const ZVEngineGenericHook *t_table = static_cast<const ZVEngineGenericHook *>(t_record->table);
        bool t_done = false;
        if (p_function < 4 && t_table->functions[p_function] != nullptr)
            t_done = t_table->functions[p_function](p_args[0], p_args[1]);
        else if (p_function == 4 && t_table->extra != nullptr)
            t_done = t_table->extra(p_args[0], p_args[1], p_args[2], p_args[3]);
        if (t_done)
            return true;
    }
    return false;
}
