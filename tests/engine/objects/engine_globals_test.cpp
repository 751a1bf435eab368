// Start-up values, the second stage of initialisation, the environment import and the hook list.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/exec/exec_folders.h"
#include "engine/exec/exec_processes.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/object.h"
#include "engine/stacks/object_templates.h"
#include "engine/stacks/card.h"
#include "engine/controls/group.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "engine/program/program.h"
#include "engine/runtime/screen.h"

// The "$" globals that exist, with their texts, as the variables hold them.
static std::map<std::string, std::string> DollarGlobals()
{
    std::map<std::string, std::string> t_globals;
    for (ZVVariable *t_variable = ZVVariableGetFirstGlobal(); t_variable != nullptr; t_variable = t_variable->GetNext())
    {
        std::string t_name = ZVStringGetCString(ZVNameGetString(t_variable->GetName()));
        ZVValueRef t_value = t_variable->GetValueRef();
        // The map takes only names that begin with "$" and values that are strings. The emptiness
        // test comes before the read of the first character, and the type test guards the
        // unchecked cast in the next statement. A "$" global with no value, or with a value of
        // another type, is left out of the map.
        if (!t_name.empty() && t_name[0] == '$' && t_value != nullptr && ZVValueGetTypeCode(t_value) == kZVValueTypeCodeString)
            t_globals[t_name] = ZVStringGetCString(static_cast<ZVStringRef>(t_value));
    }
    return t_globals;
}

// Null comes back as "<null>", so a missing value fails a comparison with readable text. The cast
// is unchecked, so a caller passes a string or tests the type first, as StartWithEnvironment does.
static std::string Text(ZVValueRef p_value)
{
    return p_value == nullptr ? "<null>" : ZVStringGetCString(static_cast<ZVStringRef>(p_value));
}

// A key that is not there gives "<absent>", while a key that holds empty text gives "". The test
// of an environment entry without "=" depends on telling the two apart.
static std::string Lookup(ZVArrayRef p_array, const char *p_key)
{
    // Left unset until the fetch succeeds, so it is read only after the early return.
    ZVValueRef t_value;
    if (!ZVArrayFetchValue(p_array, true, ZVNAME(p_key), t_value))
        return "<absent>";
    return Text(t_value);
}

TEST(EngineDefaultsTest, EveryGlobalWithAStartUpValueHasIt)
{
    // g_engine is one object shared by the whole test program, so the values are reset before they
    // are read.
    ZVEngineSetGlobalDefaults();
    const ZVEngineGlobals &g = g_engine;
    // Settings of different integer widths, flags and reals share one table by being widened to
    // double, which holds every 32-bit integer exactly.
    struct Row
    {
        const char *what;
        double actual;
        double expected;
    };
    // The rows copy the settings at the moment the table is built. It therefore has to follow the
    // reset, and a setting changed later would not show in it.
    const Row kRows[] = {
        {"idlerate", double(g.idle_rate), 200},
        {"stackfileversion", double(g.stack_file_version), 8100},
        {"lookandfeel", double(g.look_and_feel), 2},
        {"recursionlimit", double(g.recursion_limit), 400000},
        {"recursion checking", double(g.check_recursion), 1},
        {"extendkey", double(g.extend_key), 5},
        {"hilitecolor red", double(g.hilite_color.red), 0},
        {"hilitecolor blue", double(g.hilite_color.blue), 0x8080},
        {"linkcolor blue", double(g.link_color.blue), 0xefbe},
        {"linkhilitecolor red", double(g.link_hilite_color.red), 0xffff},
        {"linkvisitedcolor red", double(g.link_visited_color.red), 0x5144},
        {"linkvisitedcolor green", double(g.link_visited_color.green), 0x1861},
        {"linkvisitedcolor blue", double(g.link_visited_color.blue), 0x8038},
        {"screengamma", g.screen_gamma, 2.2},
        {"penpattern", double(g.pen_pattern), 136},
        {"brushpattern", double(g.brush_pattern), 136},
        {"brush", double(g.brush), 108},
        {"spray", double(g.spray), 134},
        {"eraser", double(g.eraser), 102},
        {"jpegquality", double(g.jpeg_quality), 100},
        {"paintcompression", double(g.paint_compression), 6},
        {"recordchannels", double(g.record_channels), 1},
        {"recordsamplesize", double(g.record_sample_size), 8},
        {"recordrate", g.record_rate, 22.05},
        {"recordcompression", double(g.record_compression), double(0x72617720)},
        {"recordinput", double(g.record_input), double(0x64666c74)},
        {"sockettimeoutinterval (seconds)", g.socket_timeout, 10},
        {"dragdelta", double(g.drag_delta), 4},
        {"doubleclickdelta", double(g.double_click_delta), 4},
        {"doubleclickinterval", double(g.double_click_interval), 250},
        {"repeatdelay", double(g.repeat_delay), 250},
        {"repeatrate", double(g.repeat_rate), 50},
        {"typingrate", double(g.typing_rate), 100},
        {"blinkrate", double(g.blink_rate), 600},
        {"syncrate", double(g.sync_rate), 20},
        {"effectrate", double(g.effect_rate), 2000},
        {"movespeed", double(g.move_speed), 200},
        {"tooltipdelay", double(g.tooltip_delay), 500},
        {"tooltip duration", double(g.tooltip_duration), 5000},
        {"roundradius", double(g.round_radius), 15},
        {"arcangle", double(g.arc_angle), 360},
        {"slices", double(g.slices), 16},
        {"polysides", double(g.poly_sides), 4},
        {"gridsize", double(g.grid_size), 4},
        {"multispace", double(g.multi_space), 1},
        {"userlevel", double(g.user_level), 8},
        {"qtidlerate", double(g.qt_idle_rate), 50},
        {"tool", double(g.tool), kZVToolBrowse},
        {"tool before help", double(g.old_tool), kZVToolBrowse},
        {"file mapping", double(g.map_files), 1},
        {"focus border width", double(g.focus_border_width), 2},
        {"selection handle size", double(g.selection_handle_size), 8},
        {"duplicate offset", double(g.duplicate_offset), 32},
        {"scrollbar width", double(g.scrollbar_width), 20},
        {"longest wait", g.max_wait, 60},
        {"tooltip size", double(g.tooltip_size), 12},
        {"lockmessages", double(g.lock_messages), 0},
        {"lockerrordialogs", double(g.lock_error_dialogs), 0},
        {"explicitvariables", double(g.explicit_variables), 0},
        {"secure categories", double(g.security), 0},
        {"showinvisibles", double(g.show_invisibles), 0},
        {"startangle", double(g.start_angle), 0},
    };
    // A failed EXPECT does not stop the loop, so one run reports every wrong row, each by its
    // label.
    for (const Row &t_row : kRows)
        EXPECT_DOUBLE_EQ(t_row.actual, t_row.expected) << t_row.what;

    // These are copies too, and a failure gives only an index. The list is laid out three to a
    // line, so flag 7 is the second one on the third line, allow_interrupts.
    const bool kOn[] = {g.underline_links,       g.pointer_focus,         g.raise_menus,
                        g.raise_palettes,        g.activate_palettes,     g.proportional_thumbs,
                        g.selection_mode,        g.allow_interrupts,      g.system_file_selector,
                        g.system_color_selector, g.system_print_selector, g.twelve_hour_time,
                        g.grid,                  g.blind_typing,          g.power_keys,
                        g.navigation_arrows,     g.text_arrows,           g.user_modify,
                        g.allow_inline_input,    g.dont_use_qt,           g.dont_use_qt_effects};
    for (size_t i = 0; i < sizeof(kOn) / sizeof(kOn[0]); i++)
        EXPECT_TRUE(kOn[i]) << "flag " << i << " starts on";

    // The message name is compared without case, but the C strings below must match letter for
    // letter.
    EXPECT_TRUE(ZVNameIsEqualToCaseless(g.log_message, ZVNAME("log")));
    EXPECT_STREQ(g.tooltip_color, "255,255,207");
    EXPECT_STREQ(g.tooltip_font, "Helvetica");
    EXPECT_STREQ(g.legacy_true, "true");
    EXPECT_STREQ(g.legacy_false, "false");
    EXPECT_STREQ(g.legacy_empty, "");
}

// Snapping reads the engine's own grid state, which the defaults and the global properties set.
TEST(EngineDefaultsTest, SnappingFollowsTheEnginesGridSetting)
{
    ZVEngineSetGlobalDefaults();
    // With the default grid of 4, the value 5 lies one above a multiple and moves to 4. The
    // function changes its argument in place, so the value is set again before each call.
    int16_t t_value = 5;
    ZVU_snap_to_grid(t_value);
    EXPECT_EQ(t_value, 4);

    // Turning the grid off leaves 5 as it is, although the grid size is still 4.
    g_engine.grid = false;
    t_value = 5;
    ZVU_snap_to_grid(t_value);
    EXPECT_EQ(t_value, 5);

    g_engine.grid = true;
    // The new size counts from the next call on: 14 goes to 10, where a grid of 4 could only have
    // given 12 or 16.
    g_engine.grid_size = 10;
    t_value = 14;
    ZVU_snap_to_grid(t_value);
    EXPECT_EQ(t_value, 10);

    // This undoes the grid of 10, which would otherwise stay in the shared globals. The size
    // variable below starts at 0, so the 4 expected in it can only come from ZVU_get_grid, whose
    // own answer is whether the grid is on.
    ZVEngineSetGlobalDefaults();
    uint16_t t_size = 0;
    EXPECT_TRUE(ZVU_get_grid(t_size));
    EXPECT_EQ(t_size, 4);
}

// What a script sets shellCommand, fileType or serialControlString to is the engine's to give back: both a
// reset of the defaults and the shut-down release it.
TEST(EngineDefaultsTest, ResetAndShutDownReleaseTheTextsThatScriptsSet)
{
    using Setter = void (*)(ZVExecContext &, void *, ZVStringRef);
    // Each row pairs a setter with a pointer to the member of g_engine that it fills, so one loop
    // can set all three texts and later look into the same three slots.
    const struct
    {
        const char *what;
        Setter set;
        ZVStringRef ZVEngineGlobals::*slot;
    } kSettings[] = {
        {"shellCommand", ZVFilesSetShellCommand, &ZVEngineGlobals::shell_command},
        {"fileType", ZVFilesSetFileType, &ZVEngineGlobals::text_file_type},
        {"serialControlString", ZVFilesSetSerialControlString, &ZVEngineGlobals::serial_control_string},
    };
    // The first pass ends with a reset and the second with the shut-down. Each pass begins by
    // setting the defaults, so neither depends on what the other left behind.
    for (bool t_shut_down : {false, true})
    {
        ZVEngineSetGlobalDefaults();
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        // The test keeps its own reference to each text. Without it the engine's release could
        // free the text, and reading its retain count afterwards would touch freed memory.
        std::vector<ZVStringRef> t_texts;
        for (const auto &t_setting : kSettings)
        {
            ZVStringRef t_text = nullptr;
            ASSERT_TRUE(ZVStringCreateWithCString("set by a script", t_text));
            t_texts.push_back(t_text);
            t_setting.set(t_context, nullptr, t_text);
            // One reference is the test's, from creating the text, and the second is the one the
            // setter took for the engine.
            EXPECT_EQ(ZVValueGetRetainCount(t_text), 2u) << t_setting.what;
        }
        if (t_shut_down)
            ZVEngineFinalizeGlobals();
        else
            ZVEngineSetGlobalDefaults();
        // A count back at 1 means the engine gave up exactly its own reference. The slot must also
        // be null, or the next reset would release the same text a second time.
        for (size_t t_index = 0; t_index < t_texts.size(); t_index++)
        {
            EXPECT_EQ(ZVValueGetRetainCount(t_texts[t_index]), 1u) << kSettings[t_index].what << t_shut_down;
            EXPECT_EQ(g_engine.*kSettings[t_index].slot, nullptr) << kSettings[t_index].what;
            // Gives up the test's reference, the last one, only after the count has been read.
            ZVValueRelease(t_texts[t_index]);
        }
    }
}

// A reset keeps the engine's dialogData and URL-result variables (shut-down deletes them) and empties
// them: wiping them lost the variables and whatever a dialog or a URL left in them.
TEST(EngineDefaultsTest, ResetEmptiesTheEngineVariablesAndKeepsThem)
{
    ZVEngineSetGlobalDefaults();
    // The pointers are taken before the second reset, so that the checks below can compare
    // identity and not just content.
    ZVVariable *t_variables[] = {ZVEngineGetDialogDataVariable(), ZVEngineGetUrlResultVariable()};
    for (ZVVariable *t_variable : t_variables)
    {
        ASSERT_NE(t_variable, nullptr);
        // The variables need some content first; otherwise finding them empty after the reset
        // would prove nothing.
        ASSERT_TRUE(t_variable->SetNativeCharsFromString("left by a dialog"));
    }
    ZVEngineSetGlobalDefaults();
    // The same pointers show that the reset did not replace the variables with new ones.
    EXPECT_EQ(g_engine.dialog_data, t_variables[0]);
    EXPECT_EQ(g_engine.url_result, t_variables[1]);
    for (ZVVariable *t_variable : t_variables)
    {
        // CopyValueRef hands over a reference of the caller's own, which the holder releases at
        // the end of each round.
        ZVAutoRelease<ZVValueRef> t_value;
        ASSERT_TRUE(t_variable->CopyValueRef(t_value.Out()));
        ZVAutoRelease<ZVStringRef> t_text;
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        // An emptied variable need not hold a string, so its value is converted before its length
        // is read, not cast as Text would do.
        ASSERT_TRUE(t_context.ConvertToString(t_value.Get(), t_text.Out()));
        EXPECT_EQ(ZVStringGetLength(t_text.Get()), 0u);
    }
}

// Each test starts with no script globals, default engine settings and no user interface, then
// runs the second stage through Start or StartWithEnvironment. Both take the command line as
// optional arguments. The tear-down takes down what the start built and puts the saved environment
// back.
class SecondStageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // "$" globals write through to the process environment: keep the real values to put back.
        for (const char *t_name : {"HOME", "PATH"})
        {
            // The text is copied into a std::string because the pointer from getenv may stop being
            // valid once the variable is set again. A name that is not set is saved as empty text.
            const char *t_value = getenv(t_name);
            m_saved.emplace_back(t_name, t_value == nullptr ? std::string() : std::string(t_value));
        }
        // Script globals outlive a single test, and leftovers would show up in DollarGlobals and
        // in GlobalNamesInOrder, which walk the whole list.
        ZVVariableFinalizeGlobals();
        ZVEngineSetGlobalDefaults();
        // A session without a user interface: the plain screen.
        ZVEngineSetNoUserInterface(true);
    }
    void TearDown() override
    {
        // The saved values go back last, after both finalisers have run, so nothing done through a
        // "$" global can overwrite them afterwards. The 1 passed to setenv makes it replace the
        // value a test left there.
        ZVEngineFinalizeGlobals();
        ZVVariableFinalizeGlobals();
        for (const auto &[t_name, t_value] : m_saved)
            setenv(t_name.c_str(), t_value.c_str(), 1);
    }

    // Pairs of name and original value, filled by SetUp and read once by TearDown.
    std::vector<std::pair<std::string, std::string>> m_saved;

    // Builds the kind of list that main receives: pointers to "NAME=value" texts with a null
    // pointer at the end. With no command line given, the engine gets a count of 0 and a null
    // argument list.
    bool Start(std::initializer_list<const char *> p_environment, int p_argc = 0, const char **p_argv = nullptr)
    {
        // assign drops the entries of an earlier call, so one test can start the engine several
        // times with different environments.
        m_env.assign(p_environment.begin(), p_environment.end());
        // The list carries no count, so its reader finds the end only by this null pointer.
        m_env.push_back(nullptr);
        return StartWithEnvironment(const_cast<char **>(m_env.data()), p_argc, p_argv);
    }

    // Takes an environment list as it stands, which lets a test pass the live list of the process.
    // True means that the second stage ran: either the call succeeded, or it left the one refusal
    // that is expected here.
    bool StartWithEnvironment(char **p_envp, int p_argc = 0, const char **p_argv = nullptr)
    {
        if (ZVEngineInitializeGlobals(p_argc, const_cast<char **>(p_argv), p_envp))
            return true;
        // The test program carries no project capsule: the installer start-up, the last step, refuses it
        // after every step of the second stage before it has run.
        ZVValueRef t_result = ZVExecGetResultVariable()->GetValueRef();
        // Null and type are tested before Text casts the value. Any text other than this one
        // counts as a failed start, so a fault in an earlier step is not mistaken for the expected
        // refusal.
        return t_result != nullptr && ZVValueGetTypeCode(t_result) == kZVValueTypeCodeString &&
               Text(t_result) == "installer corrupted";
    }

    // A member, not a local of Start, because the environment is brought in on first use, which
    // may come after Start has returned. The entries themselves are not copied: the tests pass
    // string literals, which stay alive.
    std::vector<const char *> m_env;
};

TEST_F(SecondStageTest, TheEnvironmentKeepsTheFirstValueOfANameAndMakesItsDollarGlobal)
{
    // HOME comes twice with different values, PATH once with a value and once bare, and the others
    // are names that a "$" global cannot have or an entry with no value at all.
    ASSERT_TRUE(Start({"HOME=/home/first", "PATH=/bin", "HOME=/home/second", "9LIVES=cat", "#TAG=x", "BARE",
                       "PATH"}));
    ZVArrayRef t_env = ZVEngineGetEnvironment();
    ASSERT_NE(t_env, nullptr);
    EXPECT_EQ(Lookup(t_env, "HOME"), "/home/first");
    EXPECT_EQ(Lookup(t_env, "PATH"), "/bin");
    EXPECT_EQ(Lookup(t_env, "9LIVES"), "cat");
    EXPECT_EQ(Lookup(t_env, "#TAG"), "x");
    // An entry without "=" comes in empty, after the real entries of its name.
    EXPECT_EQ(Lookup(t_env, "BARE"), "");
    // Seven entries make five keys: the second HOME and the bare PATH add nothing to HOME, PATH,
    // 9LIVES, #TAG and BARE.
    EXPECT_EQ(ZVArrayGetCount(t_env), 5u);

    // Whole maps are compared, so an extra global fails as surely as a missing one. 9LIVES, #TAG
    // and BARE are in the array but have no global.
    EXPECT_EQ(DollarGlobals(), (std::map<std::string, std::string>{{"$HOME", "/home/first"}, {"$PATH", "/bin"}}));
}

// The globals' names, newest first, as "the globals" reads them.
static std::vector<std::string> GlobalNamesInOrder()
{
    std::vector<std::string> t_names;
    for (ZVVariable *t_variable = ZVVariableGetFirstGlobal(); t_variable != nullptr; t_variable = t_variable->GetNext())
        t_names.push_back(ZVStringGetCString(ZVNameGetString(t_variable->GetName())));
    return t_names;
}

// The environment comes in when a global first needs it, and what scripts see is what an import at start-up
// gave: the start-up values, names matched without case, the "$" globals behind every global made later.
TEST_F(SecondStageTest, TheEnvironmentComesInOnFirstUseAsIfAtStartUp)
{
    // "Path" and "PATH" differ only in case: they are separate names in the environment but one
    // name among the globals.
    ASSERT_TRUE(Start({"HOME=/home/first", "Path=/a", "PATH=/b", "ZVT_X=1"}));
    ZVVariable *t_plain;
    ZVVariable *t_argument;
    // Neither this name nor "$1" exists yet, so both lookups make new globals. "$1" also shows
    // that a "$" name which is not in the environment is made like a plain one.
    ASSERT_TRUE(ZVVariableLookupGlobal(ZVNAME("gPlain"), t_plain));
    ASSERT_TRUE(ZVVariableLookupGlobal(ZVNAME("$1"), t_argument));
    // "$path" is no name of the environment as it stands, but "Path" and "PATH" made one global, the last
    // value winning.
    ZVVariable *t_path;
    ASSERT_TRUE(ZVVariableLookupGlobal(ZVNAME("$path"), t_path));
    EXPECT_EQ(Text(t_path->GetValueRef()), "/b");
    std::vector<std::string> t_names = GlobalNamesInOrder();
    // Without this check, begin() + 5 below could run past the end of the vector.
    ASSERT_GE(t_names.size(), 5u);
    // Newest first, the two globals made by the test come before the imported ones, which stand in
    // reverse order of their entries. "$Path" keeps the spelling of the first entry although its
    // value came from the second. Only the first five names are compared, so older globals may
    // follow.
    EXPECT_EQ(std::vector<std::string>(t_names.begin(), t_names.begin() + 5),
              (std::vector<std::string>{"$1", "gPlain", "$ZVT_X", "$Path", "$HOME"}));
}

TEST_F(SecondStageTest, TheEnvironmentIsTheOneTheEngineStartedWith)
{
    // The process's own list, which setting a variable rewrites in place.
    setenv("ZVT_Y", "2", 1);
    // Two variables are needed because one is changed after the start and the other removed.
    setenv("ZVT_Z", "3", 1);
    ASSERT_TRUE(StartWithEnvironment(environ));
    // Both changes come after the start but before anything has read a global, which is the moment
    // when a late import could pick up the wrong values.
    setenv("ZVT_Y", "changed", 1);
    unsetenv("ZVT_Z");
    // A global set before any is read keeps its new value; the entry keeps the first.
    ZVAutoRelease<ZVStringRef> t_name, t_value;
    ASSERT_TRUE(ZVStringCreateWithCString("$HOME", t_name.Out()) &&
                ZVStringCreateWithCString("/elsewhere", t_value.Out()));
    // Read before the global is set, because setting "$HOME" also changes the process environment.
    // The fallback text is the one Lookup gives for a missing key, so the later comparison works
    // even where HOME is not set.
    std::string t_home = getenv("HOME") != nullptr ? getenv("HOME") : "<absent>";
    ASSERT_TRUE(ZVVariableLookupGlobalAndSet(t_name, t_value));
    // This removes the variable before the globals are listed, and also cleans up after the test.
    // "$ZVT_Y" must still read "2", the value at the start, not "changed".
    unsetenv("ZVT_Y");
    // The subscripts below add an empty text for a missing name, so a lost global shows as a
    // failed comparison.
    std::map<std::string, std::string> t_globals = DollarGlobals();
    EXPECT_EQ(t_globals["$HOME"], "/elsewhere");
    EXPECT_EQ(t_globals["$ZVT_Y"], "2");
    EXPECT_EQ(t_globals["$ZVT_Z"], "3");
    // The global and the array part ways here: "$HOME" now reads "/elsewhere", while the array
    // still has the value from the start.
    EXPECT_EQ(Lookup(ZVEngineGetEnvironment(), "HOME"), t_home);
    EXPECT_EQ(Lookup(ZVEngineGetEnvironment(), "ZVT_Y"), "2");
}

TEST_F(SecondStageTest, NoFilesSwitchesSecureModeOnUnlessItStartsWithZero)
{
    struct Case
    {
        const char *entry;
        bool secure;
    };
    // Only the first character after "=" decides: "0yes" stays off like "0", while "no" and even
    // an empty value switch secure mode on. With no such entry it stays off.
    const Case kCases[] = {
        {"ZVNOFILES=0", false}, {"ZVNOFILES=0yes", false}, {"ZVNOFILES=1", true},
        {"ZVNOFILES=no", true}, {"ZVNOFILES=", true},      {"OTHER=1", false},
    };
    // Every round resets the settings, starts and shuts down again. The last case follows one that
    // switched secure mode on, so it would fail if the mode carried over.
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.entry);
        ZVEngineSetGlobalDefaults();
        ASSERT_TRUE(Start({t_case.entry}));
        EXPECT_EQ(g_engine.secure_mode, t_case.secure);
        // Secure mode closes every category at once; without it none is closed.
        EXPECT_EQ(g_engine.security, t_case.secure ? kZVSecurityCategoriesAll : 0u);
        ZVEngineFinalizeGlobals();
    }
}

TEST_F(SecondStageTest, TheCommandLineAndTheEngineSettingsAreKept)
{
    // The first argument becomes the command name and is not counted among the arguments. The
    // other two are kept under the keys 1 and 2, which gives a count of 2 for an argument count of
    // 3.
    const char *t_argv[] = {"/opt/bin/sovengine", "-ui", "stack.sov"};
    ASSERT_TRUE(Start({}, 3, t_argv));
    EXPECT_EQ(Text(g_engine.command_name), "/opt/bin/sovengine");
    ZVValueRef t_value;
    ASSERT_TRUE(ZVArrayFetchValueAtIndex(g_engine.command_arguments, 1, t_value));
    EXPECT_EQ(Text(t_value), "-ui");
    ASSERT_TRUE(ZVArrayFetchValueAtIndex(g_engine.command_arguments, 2, t_value));
    EXPECT_EQ(Text(t_value), "stack.sov");
    EXPECT_EQ(ZVArrayGetCount(g_engine.command_arguments), 2u);

    // These three settings are null after a plain reset or not yet filled in; the second stage
    // gives them real strings, so Text must not answer "<null>" here.
    EXPECT_EQ(Text(g_engine.stack_file_type), "");
    EXPECT_EQ(Text(g_engine.text_file_type), "ttxtTEXT");
    EXPECT_EQ(Text(g_engine.serial_control_string), "baud=9600 parity=N data=8 stop=1");

    // Without a user interface: the plain screen, no printer, no theme, so the default look and feel.
    ASSERT_NE(g_engine.screen, nullptr);
    EXPECT_EQ(g_engine.printer, nullptr);
    EXPECT_EQ(g_engine.capabilities, 0u);
    EXPECT_EQ(g_engine.look_and_feel, 2u);
}

TEST_F(SecondStageTest, TheStackFileTypeStartsEmptyWhateverTheEngineIsCalled)
{
    // Neither an engine whose name holds "sov" (the command-line test) nor another one gets a type of its own.
    const char *t_argv[] = {"/usr/bin/engine"};
    ASSERT_TRUE(Start({}, 1, t_argv));
    EXPECT_EQ(Text(g_engine.stack_file_type), "");
}

TEST_F(SecondStageTest, EnvironmentNamesThatAreNotOneScriptTokenMakeNoDollarGlobal)
{
    // A plain word of letters, digits and "_" is settled without the scanner, the others by it ("." and
    // "?" continue a name).
    ASSERT_TRUE(Start({"_OK=1", "A-B=2", "TWO WORDS=3", "QUOTE\"=4", "X;Y=5", "Z9_x=6", "V1.2=7", "ASK?=8",
                       "C+D=9"}));
    // Being refused as a global does not take a name out of the array: "A-B", "TWO WORDS" and
    // "C+D" can still be looked up there.
    EXPECT_EQ(Lookup(ZVEngineGetEnvironment(), "A-B"), "2");
    EXPECT_EQ(Lookup(ZVEngineGetEnvironment(), "TWO WORDS"), "3");
    EXPECT_EQ(Lookup(ZVEngineGetEnvironment(), "C+D"), "9");
    // Four of the nine entries pass. A "-", a space, a quote, a ";" or a "+" ends a script token
    // early, so those five names make no global.
    EXPECT_EQ(DollarGlobals(), (std::map<std::string, std::string>{
                                   {"$_OK", "1"}, {"$Z9_x", "6"}, {"$V1.2", "7"}, {"$ASK?", "8"}}));
}

static std::string VariableName(ZVVariable *p_variable)
{
    return p_variable == nullptr ? "<null>" : ZVStringGetCString(ZVNameGetString(p_variable->GetName()));
}

TEST_F(SecondStageTest, TheErrorListsStartEmptyAndTheEngineVariablesExist)
{
    // Both lists get an entry first, so that finding them empty after the start shows that the
    // start cleared them.
    g_parse_errors.Add(163, 1, 1);
    g_exec_errors.Add(241, 1, 1);
    // A result variable made on demand before the start gives way to the engine's.
    ASSERT_NE(ZVExecGetResultVariable(), nullptr);
    // A mode other than the plain one, so the check after the start can see it being put back.
    ZVExecSetReturnMode(kZVExecReturnModeError);

    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(g_parse_errors.IsEmpty());
    EXPECT_TRUE(g_exec_errors.IsEmpty());
    EXPECT_EQ(VariableName(ZVExecGetResultVariable()), "ZVresult");
    // Emptied for the installer start-up, which then leaves its report of the missing capsule there.
    EXPECT_EQ(Text(ZVExecGetResultVariable()->GetValueRef()), "installer corrupted");
    EXPECT_EQ(ZVExecGetReturnMode(), kZVExecReturnModePlain);
    EXPECT_EQ(VariableName(ZVEngineGetUrlResultVariable()), "ZVurlresult");
    EXPECT_EQ(VariableName(ZVEngineGetDialogDataVariable()), "ZVdialogdata");
    ZVVariable *t_message = ZVVariableGetMessage();
    ASSERT_NE(t_message, nullptr);
    EXPECT_TRUE(t_message->IsMessage());
    EXPECT_EQ(VariableName(ZVEngineGetEachVariable()), "each");
    // None of them is a global of scripts.
    EXPECT_EQ(ZVVariableFindGlobalByCString("each"), nullptr);
    EXPECT_EQ(ZVVariableFindGlobalByCString("msg"), nullptr);
    // The same variables for the rest of the run.
    EXPECT_EQ(ZVEngineGetEachVariable(), ZVEngineGetEachVariable());
    EXPECT_EQ(ZVEngineGetUrlResultVariable(), g_engine.url_result);
}

// ---- Hooks.

static std::string s_calls;

static bool HasA(ZVNameRef p_name)
{
    return ZVNameIsEqualToCaseless(p_name, ZVNAME("alpha"));
}
// Writes the log and the status only for the name it takes. For another name it answers false and
// leaves both alone.
static bool CallA(ZVNameRef p_name, ZVParameter *, ZVExecStatus &r_status)
{
    if (!HasA(p_name))
        return false;
    s_calls += "A";
    r_status = kZVExecStatusNormal;
    return true;
}
static bool HasAll(ZVNameRef)
{
    return true;
}
// Takes any name, yet reports the pass status. This separates the two answers: the returned true
// means that a hook took the call, whatever the status says.
static bool CallB(ZVNameRef, ZVParameter *, ZVExecStatus &r_status)
{
    s_calls += "B";
    r_status = kZVExecStatusPass;
    return true;
}

TEST(EngineHookTest, TheNewestHookThatTakesANameHandlesIt)
{
    s_calls.clear();
    // Hooks are registered and unregistered by address, and these two live on the stack, so both
    // have to be off the list before the test returns.
    const ZVEngineHandlerHook t_a{HasA, CallA};
    const ZVEngineHandlerHook t_b{HasAll, CallB};
    ZVExecStatus t_status;
    EXPECT_FALSE(ZVEngineHookHasHandler(ZVNAME("alpha")));
    EXPECT_FALSE(ZVEngineHookCallHandler(ZVNAME("alpha"), nullptr, t_status));
    // The status was never set by the test, so a call that no hook takes must still write it.
    EXPECT_EQ(t_status, kZVExecStatusNotHandled);

    ASSERT_TRUE(ZVEngineRegisterHook(kZVEngineHookKindHandler, &t_a));
    // The match ignores case because HasA compares that way.
    EXPECT_TRUE(ZVEngineHookHasHandler(ZVNAME("ALPHA")));
    EXPECT_FALSE(ZVEngineHookHasHandler(ZVNAME("beta")));

    ASSERT_TRUE(ZVEngineRegisterHook(kZVEngineHookKindHandler, &t_b));
    // The newer hook takes "alpha" first. Its pass status is handed back as it is and does not
    // send the call on to the older one.
    EXPECT_TRUE(ZVEngineHookCallHandler(ZVNAME("alpha"), nullptr, t_status));
    EXPECT_EQ(t_status, kZVExecStatusPass);

    ZVEngineUnregisterHook(kZVEngineHookKindHandler, &t_b);
    EXPECT_TRUE(ZVEngineHookCallHandler(ZVNAME("alpha"), nullptr, t_status));
    EXPECT_EQ(t_status, kZVExecStatusNormal);
    // One letter for each call: "B" while both hooks were registered, then "A" once the newer was
    // gone. Had the pass gone on to the older hook, the log would read "BAA".
    EXPECT_EQ(s_calls, "BA");

    // The list belongs to the whole program, so it is left as empty as the test found it.
    ZVEngineUnregisterHook(kZVEngineHookKindHandler, &t_a);
    EXPECT_FALSE(ZVEngineHookHasHandler(ZVNAME("alpha")));
}

// The first argument is the test's log, passed through the generic call. Answering false lets the
// next older hook have its turn.
static bool Refuse(void *p_log, void *)
{
    *static_cast<std::string *>(p_log) += "r";
    return false;
}
static bool Accept(void *p_log, void *)
{
    *static_cast<std::string *>(p_log) += "a";
    return true;
}

TEST(EngineHookTest, AGenericCallStopsAtTheFirstHookThatAnswersTrue)
{
    // The table of functions is indexed by the number given to ZVEngineHookCall. Only entry 1 is
    // filled in both hooks, so calling function 0 finds nothing to run.
    const ZVEngineGenericHook t_older{{nullptr, Accept, nullptr, nullptr}, nullptr};
    const ZVEngineGenericHook t_newer{{nullptr, Refuse, nullptr, nullptr}, nullptr};
    ASSERT_TRUE(ZVEngineRegisterHook(kZVEngineHookKindGeneric, &t_older));
    ASSERT_TRUE(ZVEngineRegisterHook(kZVEngineHookKindGeneric, &t_newer));
    std::string t_log;
    void *t_args[2] = {&t_log, nullptr};
    EXPECT_TRUE(ZVEngineHookCall(kZVEngineHookKindGeneric, 1, t_args));
    // The newer hook came first and refused, then the older one accepted. In the opposite order
    // the log would be just "a", since the walk would have ended at once.
    EXPECT_EQ(t_log, "ra");
    // A function that no hook has answers false.
    EXPECT_FALSE(ZVEngineHookCall(kZVEngineHookKindGeneric, 0, t_args));
    // The older hook goes first, so unregistering does not have to run in reverse order of
    // registering.
    ZVEngineUnregisterHook(kZVEngineHookKindGeneric, &t_older);
    ZVEngineUnregisterHook(kZVEngineHookKindGeneric, &t_newer);
}

TEST_F(SecondStageTest, EveryTemplateIsMadeWithoutOwnerOrIdAndTheFinalStageDeletesThem)
{
    ASSERT_TRUE(Start({}));
    static const struct
    {
        uint32_t kind;
        uint32_t type;
    } kKinds[] = {
        {kZVTemplateKindButton, kZVChunkTypeButton},       {kZVTemplateKindCard, kZVChunkTypeCard},
        {kZVTemplateKindField, kZVChunkTypeField},         {kZVTemplateKindGroup, kZVChunkTypeGroup},
        {kZVTemplateKindImage, kZVChunkTypeImage},         {kZVTemplateKindGraphic, kZVChunkTypeGraphic},
        {kZVTemplateKindEPS, kZVChunkTypeEPS},             {kZVTemplateKindScrollbar, kZVChunkTypeScrollbar},
        {kZVTemplateKindAudioClip, kZVChunkTypeAudioClip}, {kZVTemplateKindVideoClip, kZVChunkTypeVideoClip},
        {kZVTemplateKindPlayer, kZVChunkTypePlayer},       {kZVTemplateKindStack, kZVChunkTypeStack},
    };
    // A handle can tell whether its object still exists without touching it. Plain pointers to the
    // templates would be of no use after the deletion below.
    std::vector<ZVObjectHandle> t_handles;
    for (const auto &t_case : kKinds)
    {
        ZVObject *t_template = ZVEngineGetTemplate(t_case.kind);
        ASSERT_NE(t_template, nullptr) << ZVTemplateKindName(t_case.kind);
        EXPECT_EQ(t_template->GetType(), t_case.type) << ZVTemplateKindName(t_case.kind);
        EXPECT_TRUE(ZVObjectIsEngineTemplate(t_template)) << ZVTemplateKindName(t_case.kind);
        // Templates have no owner, so that their names read as templates and no script deletes them; the
        // others' ids come from the stack they join (a stack starts with its own).
        EXPECT_EQ(t_template->GetOwner(), nullptr) << ZVTemplateKindName(t_case.kind);
        if (t_case.kind != kZVTemplateKindStack)
        {
            EXPECT_EQ(t_template->GetId(), 0u) << ZVTemplateKindName(t_case.kind);
        }
        t_handles.emplace_back(t_template);
    }

    // The fixture's tear-down calls this again, so it has to cope with having nothing left to
    // delete.
    ZVEngineFinalizeGlobals();
    for (size_t i = 0; i < t_handles.size(); i++)
        EXPECT_FALSE(t_handles[i].IsValid()) << ZVTemplateKindName(kKinds[i].kind);
    // Asking for a template after the final stage gives null and does not make a new one. The loop
    // covers the whole range of kinds, not just the rows of the table.
    for (uint32_t t_kind = kZVTemplateKindFirst; t_kind <= kZVTemplateKindLast; t_kind++)
        EXPECT_EQ(ZVEngineGetTemplate(t_kind), nullptr) << t_kind;
}
