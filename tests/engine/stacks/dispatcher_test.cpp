// The dispatcher: finding stack files on the search path, the order of the readers, a loaded stack whose
// name is taken, the binary save with its backup, secure mode around lookups that load files, and the
// family lookups of substacks.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/objects/property_id.h"
#include "engine/stacks/stack_lookup.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

void WriteBytes(const std::filesystem::path &p_path, const std::string &p_bytes)
{
    std::filesystem::create_directories(p_path.parent_path());
    std::ofstream t_out(p_path, std::ios::binary);
    t_out << p_bytes;
}

std::string ReadBytes(const std::filesystem::path &p_path)
{
    std::ifstream t_in(p_path, std::ios::binary);
    std::stringstream t_text;
    t_text << t_in.rdbuf();
    return t_text.str();
}

std::string Text(ZVStringRef p_string)
{
    return p_string != nullptr ? ZVStringGetCString(p_string) : "<null>";
}

std::string NameOf(ZVObject *p_object)
{
    return p_object != nullptr && p_object->GetName() != nullptr ? Text(ZVNameGetString(p_object->GetName()))
                                                                   : "<none>";
}

// Sets an environment variable for the test's life.
class EnvironmentScope
{
  public:
    EnvironmentScope(const char *p_name, const std::string &p_value) : m_name(p_name)
    {
        const char *t_old = getenv(p_name);
        m_had = t_old != nullptr;
        if (m_had)
            m_old = t_old;
        setenv(p_name, p_value.c_str(), 1);
    }
    ~EnvironmentScope()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

  private:
    const char *m_name;
    std::string m_old;
    bool m_had = false;
};

class DispatcherTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        char t_template[] = "/tmp/qv_dispatcher_XXXXXX";
        ASSERT_NE(mkdtemp(t_template), nullptr);
        m_folder = t_template;
        m_previous = std::filesystem::current_path();
        // The current folder holds nothing, so that only the search path can find a leaf name.
        std::filesystem::create_directory(m_folder / "cwd");
        std::filesystem::current_path(m_folder / "cwd");
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_previous);
        std::error_code t_error;
        std::filesystem::remove_all(m_folder, t_error);
        ScriptTest::TearDown();
    }

    ZVIOStatus LoadPath(const std::string &p_path, ZVStack *&r_stack)
    {
        ZVAutoRelease<ZVStringRef> t_path;
        EXPECT_TRUE(ZVStringCreateWithCString(p_path.c_str(), t_path.Out()));
        return g_dispatcher->LoadStackFile(t_path.Get(), r_stack);
    }

    ZVStack *Load(const std::string &p_path)
    {
        ZVStack *t_stack = nullptr;
        EXPECT_EQ(LoadPath(p_path, t_stack), kZVIOStatusNormal) << p_path;
        return t_stack;
    }

    void LoadBigBinaryStack(ZVStack *&r_stack);

    std::string Result()
    {
        ZVVariable *t_result = ZVExecGetResultVariable();
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVAutoRelease<ZVStringRef> t_text;
        if (t_result == nullptr || !t_context.ConvertToString(t_result->GetValueRef(), t_text.Out()))
            return "<none>";
        return Text(t_text.Get());
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
};

TEST_F(DispatcherTest, TheSearchPathIsTriedInOrderWithTheLastPartOfThePath)
{
    // Each folder of the path holds its own copy of f, named for where it is: the first in order wins.
    WriteBytes(m_folder / "zv1/f", "script \"From ZVPATH\"\n");
    WriteBytes(m_folder / "bin/f", "script \"From PATH\"\n");
    WriteBytes(m_folder / "home/stacks/f", "script \"From HOME stacks\"\n");
    EnvironmentScope t_home("HOME", (m_folder / "home").string() + "/");
    {
        EnvironmentScope t_zv("ZVPATH", (m_folder / "nowhere").string() + ";" + (m_folder / "zv1").string());
        EnvironmentScope t_path("PATH", (m_folder / "bin").string());
        ZVStack *t_stack = Load("stacks/f");
        EXPECT_EQ(NameOf(t_stack), "From ZVPATH");
        g_dispatcher->DestroyStack(t_stack, true);
    }
    {
        // PATH is split at the host's colons.
        EnvironmentScope t_zv("ZVPATH", "");
        EnvironmentScope t_path("PATH", "/nonexistent:" + (m_folder / "bin").string());
        ZVStack *t_stack = Load("x/f");
        EXPECT_EQ(NameOf(t_stack), "From PATH");
        g_dispatcher->DestroyStack(t_stack, true);
    }
    {
        // A HOME ending in "/" is used without it: found as HOME/stacks/f.
        EnvironmentScope t_zv("ZVPATH", "");
        EnvironmentScope t_path("PATH", "/nonexistent");
        EXPECT_EQ(NameOf(Load("stacks/f")), "From HOME stacks");
        ZVStack *t_stack = nullptr;
        EXPECT_EQ(LoadPath("nothing/g", t_stack), kZVIOStatusError);
        EXPECT_EQ(t_stack, nullptr);
    }
}

TEST_F(DispatcherTest, ANameTakenByAnOpenStackKeepsOneCopy)
{
    WriteBytes(m_folder / "a.sov", "script \"Twin\"\non reloadStack pName, pPath\n  global gR\n  put pName into gR\nend reloadStack\n");
    WriteBytes(m_folder / "b.sov", "script \"Twin\"\n");
    ZVStack *t_first = Load((m_folder / "a.sov").string());
    ASSERT_NE(t_first, nullptr);
    ZVEngineSetDefaultStack(t_first);
    t_first->EnsureCard();

    // The same file again: the open stack, nothing new in memory.
    EXPECT_EQ(Load((m_folder / "a.sov").string()), t_first);
    ZVAutoRelease<ZVStringRef> t_names;
    ASSERT_TRUE(g_dispatcher->GetMainStackNames(t_names.Out()));
    EXPECT_EQ(Text(t_names.Get()), "Twin");

    // Another file: "reloadStack" goes to the card of the top stack with the name, and the stack of that
    // name afterwards is the answer.
    EXPECT_EQ(Load((m_folder / "b.sov").string()), t_first);
    EXPECT_EQ(Global("gR"), "Twin");
}

TEST_F(DispatcherTest, APlainTextFileIsAScriptOnlyWhileNoStackIsOpen)
{
    WriteBytes(m_folder / "plain.txt", "on ping\n  put 1 into gR\nend ping\n");
    ZVStack *t_script = Load((m_folder / "plain.txt").string());
    ASSERT_NE(t_script, nullptr);
    EXPECT_EQ(NameOf(t_script), "sovScript");
    EXPECT_TRUE(ZVEngineHasNoUserInterface());
    EXPECT_EQ(ZVEngineGetDefaultStack(), t_script);
    EXPECT_NE(t_script->FindHandler(1, ZVNAME("ping")), nullptr);

    // With a stack open, the same text is no stack.
    ZVStack *t_other = nullptr;
    EXPECT_EQ(LoadPath((m_folder / "plain.txt").string(), t_other), kZVIOStatusError);
    EXPECT_EQ(Result(), "file is not a stack");
}

// A stack loaded from a script-only file and turned binary, with a 100 KiB script: more than a 4 KiB
// file-size limit lets a save write.
void DispatcherTest::LoadBigBinaryStack(ZVStack *&r_stack)
{
    WriteBytes(m_folder / "home.sov", "script \"Home\"\n");
    ASSERT_NE(Load((m_folder / "home.sov").string()), nullptr);
    WriteBytes(m_folder / "bin.sov", "script \"Binary\"\n");
    r_stack = Load((m_folder / "bin.sov").string());
    ASSERT_NE(r_stack, nullptr);
    r_stack->SetScriptOnly(false);
    ZVAutoRelease<ZVStringRef> t_script;
    ASSERT_TRUE(ZVStringCreateWithCString(("on big\n-- " + std::string(100 * 1024, 'x') + "\nend big\n").c_str(),
                                          t_script.Out()));
    r_stack->SetScriptText(t_script.Get());
}

// Every fsync in this program is seen here before it goes to the kernel: the test reads which file each
// descriptor names at that moment.
namespace
{
std::vector<std::string> s_synced_paths;
}

extern "C" int fsync(int p_fd)
{
    char t_link[64];
    char t_path[PATH_MAX];
    snprintf(t_link, sizeof(t_link), "/proc/self/fd/%d", p_fd);
    ssize_t t_length = readlink(t_link, t_path, sizeof(t_path) - 1);
    if (t_length > 0)
        s_synced_paths.emplace_back(t_path, size_t(t_length));
    return int(syscall(SYS_fsync, p_fd));
}

TEST_F(DispatcherTest, ABinarySaveReachesTheDiskBeforeItTakesTheFilesName)
{
    ZVStack *t_stack = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadBigBinaryStack(t_stack));
    s_synced_paths.clear();
    ASSERT_EQ(g_dispatcher->SaveStack(t_stack, kZVEmptyString, -1), kZVIOStatusNormal) << Result();
    // Synchronised while it still had its temporary name, so before the rename.
    std::string t_temporary = std::filesystem::canonical(m_folder).string() + "/bin.sov~tmp";
    EXPECT_NE(std::find(s_synced_paths.begin(), s_synced_paths.end(), t_temporary), s_synced_paths.end())
        << "synchronised: " << ::testing::PrintToString(s_synced_paths);
}

TEST_F(DispatcherTest, AFailedBinarySaveRestoresTheOldFileAndLeavesNoBackup)
{
    // Saved as a binary stack: no longer script-only. A 100 KiB script cannot be written under a 4 KiB
    // file-size limit, so the write fails part way.
    ZVStack *t_stack = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadBigBinaryStack(t_stack));
    std::string t_old = ReadBytes(m_folder / "bin.sov");

    struct rlimit t_old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &t_old_limit), 0);
    struct rlimit t_limit = t_old_limit;
    t_limit.rlim_cur = 4096;
    void (*t_old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &t_limit), 0);
    ZVIOStatus t_status = g_dispatcher->SaveStack(t_stack, kZVEmptyString, -1);
    setrlimit(RLIMIT_FSIZE, &t_old_limit);
    std::signal(SIGXFSZ, t_old_handler);

    EXPECT_EQ(t_status, kZVIOStatusError);
    EXPECT_FALSE(Result().empty());
    EXPECT_EQ(ReadBytes(m_folder / "bin.sov"), t_old);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "bin.sov~"));
    EXPECT_EQ(Text(t_stack->GetFileName()), (m_folder / "bin.sov").string());

    // Without the limit the same save succeeds, and the backup is gone again.
    EXPECT_EQ(g_dispatcher->SaveStack(t_stack, kZVEmptyString, -1), kZVIOStatusNormal) << Result();
    EXPECT_NE(ReadBytes(m_folder / "bin.sov"), t_old);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "bin.sov~"));
}

TEST_F(DispatcherTest, ABinarySaveKilledPartWayLeavesTheOldFileUnderItsName)
{
    ZVStack *t_stack = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadBigBinaryStack(t_stack));
    std::string t_old = ReadBytes(m_folder / "bin.sov");

    // A child process saves under a 4 KiB file-size limit with the signal's default action: the kernel
    // kills it in the middle of the write, and nothing of the save gets to clean up.
    fflush(nullptr);
    pid_t t_child = fork();
    ASSERT_GE(t_child, 0);
    if (t_child == 0)
    {
        struct rlimit t_no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &t_no_core);
        struct rlimit t_limit;
        getrlimit(RLIMIT_FSIZE, &t_limit);
        t_limit.rlim_cur = 4096;
        std::signal(SIGXFSZ, SIG_DFL);
        setrlimit(RLIMIT_FSIZE, &t_limit);
        g_dispatcher->SaveStack(t_stack, kZVEmptyString, -1);
        _exit(0);
    }
    int t_wait_status = 0;
    ASSERT_EQ(waitpid(t_child, &t_wait_status, 0), t_child);
    ASSERT_TRUE(WIFSIGNALED(t_wait_status)) << "the save was not stopped part way";
    EXPECT_EQ(WTERMSIG(t_wait_status), SIGXFSZ);

    EXPECT_EQ(ReadBytes(m_folder / "bin.sov"), t_old);
    // The next save replaces what the killed one left beside the file, and the backup is gone afterwards.
    EXPECT_EQ(g_dispatcher->SaveStack(t_stack, kZVEmptyString, -1), kZVIOStatusNormal) << Result();
    EXPECT_GT(ReadBytes(m_folder / "bin.sov").size(), 100u * 1024u);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "bin.sov~"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "bin.sov~tmp"));
}

TEST_F(DispatcherTest, NamingAStackLoadsItsFileOnlyWhenSecureModeAllowsTheDisk)
{
    WriteBytes(m_folder / "search/my_stack.sov", "script \"My Stack\"\n");
    EnvironmentScope t_zv("ZVPATH", (m_folder / "search").string());
    g_engine.security |= kZVSecurityCategoryDisk;
    EXPECT_EQ(g_dispatcher->FindStackByName(ZVNAME("My Stack")), nullptr);
    g_engine.security &= ~kZVSecurityCategoryDisk;
    // "My Stack" becomes the file name my_stack.sov.
    EXPECT_EQ(NameOf(g_dispatcher->FindStackByName(ZVNAME("My Stack"))), "My Stack");
}

TEST_F(DispatcherTest, SubstacksAreFoundByNumberNameAndIdWithinTheFamily)
{
    WriteBytes(m_folder / "main.sov", "script \"Main\"\n");
    WriteBytes(m_folder / "one.sov", "script \"One\"\n");
    WriteBytes(m_folder / "two.sov", "script \"Two\"\n");
    ZVStack *t_main = Load((m_folder / "main.sov").string());
    ZVStack *t_one = Load((m_folder / "one.sov").string());
    ZVStack *t_two = Load((m_folder / "two.sov").string());
    ASSERT_TRUE(t_main != nullptr && t_one != nullptr && t_two != nullptr);
    g_dispatcher->RemoveMainStack(t_one);
    g_dispatcher->RemoveMainStack(t_two);
    t_main->AppendSubstack(t_one);
    t_main->AppendSubstack(t_two);

    EXPECT_EQ(ZVStackFindSubstackByName(t_main, ZVNAME("2")), t_two);
    // A substack asked with a number counts its own substacks: it has none.
    EXPECT_EQ(ZVStackFindSubstackByName(t_one, ZVNAME("2")), nullptr);
    EXPECT_EQ(ZVStackFindSubstackByName(t_one, ZVNAME("two")), t_two);
    EXPECT_EQ(g_dispatcher->FindStackByName(ZVNAME("Two")), t_two);

    ASSERT_TRUE(t_two->SetStringPropQuiet(kZVPropertyIdAltId, ZVSTR("7")));
    EXPECT_EQ(ZVStackFindSubstackById(t_one, 7), t_two);
    EXPECT_EQ(ZVStackFindSubstackById(t_one, 0), nullptr);
    EXPECT_EQ(g_dispatcher->FindStackById(7), t_two);
}

} // namespace
