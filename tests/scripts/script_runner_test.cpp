// Runs every script test: tests/scripts/<area>/<name>.sov is the script of a stack, its handler "test" is
// sent once, and what the script writes through the message box (standard output without a user
// interface) must equal <name>.out beside it. A script whose message ends in an error adds the execution
// error lines after its output, so that expected failures are written down too.
//
// A .sov that is a script-only stack file (its first line is the script "name" header), or whose first
// line is the marker "-- test: loaded as a stack file", is loaded through the dispatcher as the engine
// loads a stack file: the stack it gives gets "test" (a plain script becomes the script of the stack
// "sovScript"). Those tests run
// in a scratch folder that holds a copy of the area's fixtures/ folder, with ZVPATH naming its search/
// folder. Files under a fixtures/ folder are never tests themselves. A script holding the line "-- test:
// GStreamer media" plays its sound and movies through the media host, silently in real time (QV_AUDIO_SINK
// is "fakesink sync=true" unless the script names its own sink). A <name>.in beside the script is
// what standard input reads while it runs (the console's dialogs read their replies there).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/exec/extension_loader.h"
#include "engine/media/media_services.h"
#include "engine/script/exec_context.h"
#include "foundation/string.h"
#include "tests/engine/commands/script_fixture.h"
#include "media_host/media_host.h"
#include "tests/support/fixed_font_provider.h"

#if defined(__SANITIZE_ADDRESS__)
// What GStreamer and GLib keep until the process ends (their type tables, thread pools, plugin registry) is
// theirs, not a leak of the engine's.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgstreamer-1.0.so\nleak:libgstbase-1.0.so\n"
           "leak:libgstapp-1.0.so\nleak:libgstaudio-1.0.so\nleak:libgstvideo-1.0.so\nleak:libgstplayback.so\n";
}
#endif

namespace
{
std::string ReadFile(const std::filesystem::path &p_path)
{
    std::ifstream t_in(p_path, std::ios::binary);
    std::stringstream t_text;
    t_text << t_in.rdbuf();
    return t_text.str();
}

std::vector<std::string> ScriptTests()
{
    std::vector<std::string> t_names;
    for (const auto &t_entry : std::filesystem::recursive_directory_iterator(QV_SCRIPT_TESTS_DIR))
    {
        std::filesystem::path t_relative = std::filesystem::relative(t_entry.path(), QV_SCRIPT_TESTS_DIR);
        bool t_fixture = false;
        for (const auto &t_part : t_relative)
            t_fixture = t_fixture || t_part == "fixtures";
        if (t_entry.path().extension() == ".sov" && !t_fixture)
            t_names.push_back(t_relative.replace_extension().string());
    }
    std::sort(t_names.begin(), t_names.end());
    return t_names;
}

// After an optional UTF-8 mark, the word script and a quoted name.
bool IsLoadedAsStackFile(const std::string &p_text)
{
    size_t t_start = p_text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    return p_text.compare(t_start, 8, "script \"") == 0 ||
           p_text.compare(t_start, 32, "-- test: loaded as a stack file\n") == 0;
}

// A fresh folder holding a copy of the area's fixtures, made the current folder for the test's life.
class ScratchFolder
{
  public:
    explicit ScratchFolder(const std::filesystem::path &p_fixtures)
    {
        char t_template[] = "/tmp/qv_stacks_XXXXXX";
        if (mkdtemp(t_template) == nullptr)
            return;
        m_path = t_template;
        if (std::filesystem::exists(p_fixtures))
            std::filesystem::copy(p_fixtures, m_path, std::filesystem::copy_options::recursive);
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_path);
        const char *t_old = getenv("ZVPATH");
        m_had_search_path = t_old != nullptr;
        if (m_had_search_path)
            m_old_search_path = t_old;
        setenv("ZVPATH", (m_path / "search").c_str(), 1);
    }
    ~ScratchFolder()
    {
        if (m_path.empty())
            return;
        std::filesystem::current_path(m_previous);
        if (m_had_search_path)
            setenv("ZVPATH", m_old_search_path.c_str(), 1);
        else
            unsetenv("ZVPATH");
        std::error_code t_error;
        std::filesystem::remove_all(m_path, t_error);
    }
    bool IsReady() const { return !m_path.empty(); }

  private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
    std::string m_old_search_path;
    bool m_had_search_path = false;
};

// Standard input reads the file for the object's life; the one before comes back after.
class InputFromFile
{
  public:
    explicit InputFromFile(const std::filesystem::path &p_path)
    {
        if (!std::filesystem::exists(p_path))
            return;
        int t_file = open(p_path.c_str(), O_RDONLY);
        if (t_file < 0)
            return;
        // Whatever stdio has buffered from the previous input must not be read as this file's.
        std::fflush(stdin);
        m_saved = dup(0);
        dup2(t_file, 0);
        close(t_file);
        clearerr(stdin);
    }
    ~InputFromFile()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdin);
        dup2(m_saved, 0);
        close(m_saved);
        clearerr(stdin);
    }

  private:
    int m_saved = -1;
};

// The names of the loaded extensions, newest first.
std::vector<std::string> LoadedExtensions()
{
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVStringRef> t_text;
    ZVExtensionGetLoadedExtensions(t_context, nullptr, t_text.Out());
    std::vector<std::string> t_names;
    if (t_text.Get() == nullptr)
        return t_names;
    std::stringstream t_lines(ZVStringGetCString(t_text.Get()));
    for (std::string t_name; std::getline(t_lines, t_name);)
        t_names.push_back(t_name);
    return t_names;
}

// Extensions stay loaded in the engine after the script that loaded them: each test unloads those it left
// (newest first, so a module goes before those it uses), so that no test sees what an earlier one loaded.
class ExtensionsOfOneTest
{
  public:
    ExtensionsOfOneTest() : m_before(LoadedExtensions()) {}
    ~ExtensionsOfOneTest()
    {
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        for (const std::string &t_name : LoadedExtensions())
        {
            if (std::find(m_before.begin(), m_before.end(), t_name) != m_before.end())
                continue;
            ZVAutoRelease<ZVStringRef> t_text;
            if (ZVStringCreateWithCString(t_name.c_str(), t_text.Out()))
                ZVExtensionUnload(t_context, t_text.Get());
        }
    }

  private:
    std::vector<std::string> m_before;
};

class ScriptFileTest : public ScriptTest, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(ScriptFileTest, WritesItsExpectedOutput)
{
#ifdef QV_WIDGET_MODULES_DIR
    // The test widgets assembled by the build, for the scripts that load them.
    setenv("QV_WIDGET_MODULES", QV_WIDGET_MODULES_DIR, 1);
#endif
    const std::filesystem::path t_base = std::filesystem::path(QV_SCRIPT_TESTS_DIR) / GetParam();
    std::filesystem::path t_script = t_base, t_expected = t_base;
    t_script += ".sov";
    t_expected += ".out";
    ASSERT_TRUE(std::filesystem::exists(t_expected)) << t_expected << " is missing";
    std::filesystem::path t_input = t_base;
    t_input += ".in";
    InputFromFile t_feed(t_input);
    ExtensionsOfOneTest t_extensions;

    g_exec_errors.Clear();
    std::string t_text = ReadFile(t_script);
    // A script that says so measures with fixed font metrics: its expectations are exact pixels.
    std::optional<ZVSeamScope<ZVFontProvider>> t_fonts;
    if (t_text.find("-- test: fixed font metrics") != std::string::npos)
        t_fonts.emplace(g_zv_font_provider, fixed_fonts::kProvider);
    // A script that says so plays through GStreamer, silently and in real time unless it names its sink.
    std::optional<ZVSeamScope<ZVMediaServices>> t_media;
    if (t_text.find("-- test: GStreamer media") != std::string::npos)
    {
        t_media.emplace(g_zv_media_services, ZVMediaHostGetServices());
        setenv("QV_AUDIO_SINK", "fakesink sync=true", 1);
    }
    ZVExecStatus t_status;
    std::string t_output;
    if (IsLoadedAsStackFile(t_text))
    {
        ScratchFolder t_folder(t_script.parent_path() / "fixtures");
        ASSERT_TRUE(t_folder.IsReady());
        ZVStack *t_loaded = nullptr;
        testing::internal::CaptureStdout();
        t_status = RunStackFile(std::filesystem::absolute(t_script).string(), t_loaded);
        t_output = testing::internal::GetCapturedStdout();
        ASSERT_NE(t_loaded, nullptr) << "the file gives no stack";
        g_parse_errors.Clear();
        if (!t_loaded->ParseScript(false, true))
        {
            ZVAutoRelease<ZVStringRef> t_lines;
            g_parse_errors.CopyAsString(t_lines.Out());
            FAIL() << "the stack's script does not parse: " << ZVStringGetCString(t_lines.Get());
        }
    }
    else
    {
        ASSERT_TRUE(m_stack->SetScript(t_text)) << "the script does not parse";
        FILE *t_errors = std::tmpfile();
        ZVMessagePathSetErrorStream(t_errors);
        testing::internal::CaptureStdout();
        t_status = ZVObjectMessage(m_stack, ZVNAME("test"), nullptr, true, true, false);
        t_output = testing::internal::GetCapturedStdout();
        ZVMessagePathSetErrorStream(nullptr);
        if (t_errors != nullptr)
            std::fclose(t_errors);
    }
    if (t_status == kZVExecStatusError)
    {
        ZVAutoRelease<ZVStringRef> t_lines;
        if (g_exec_errors.CopyAsString(t_lines.Out()))
            t_output += std::string("error lines:\n") + ZVStringGetCString(t_lines.Get()) + "\n";
    }
    EXPECT_EQ(t_output, ReadFile(t_expected));
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptFileTest, ::testing::ValuesIn(ScriptTests()),
                         [](const ::testing::TestParamInfo<std::string> &p_info) {
                             std::string t_name = p_info.param;
                             for (char &c : t_name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return t_name;
                         });
} // namespace
