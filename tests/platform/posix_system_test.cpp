// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/objects/engine_globals.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "foundation/data.h"
#include "foundation/list.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/stacks/stack.h"
#include "platform/elevated_worker.h"
#include "tests/engine/objects/test_object.h"
#include "platform/open_processes.h"
#include "engine/runtime/system_front_end.h"

namespace
{

// The text is copied out, so it outlives p_string, which stays the caller's to release. Characters
// come back in the native one-byte form: é is the single byte E9, not its two UTF-8 bytes.
std::string Text(ZVStringRef p_string)
{
    return ZVStringGetCString(p_string);
}

// The caller owns the string returned and releases it. A failed creation is recorded with EXPECT
// because ASSERT can only be used in a function returning void.
ZVStringRef Str(const char *p_text)
{
    ZVStringRef t_string;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
    return t_string;
}

// Reads the engine's result variable through a copy that is released here. "?" means there was no
// result or it could not be copied; a value that is not a string reads as "", just like an empty
// string.
std::string ResultText()
{
    ZVValueRef t_value = nullptr;
    ZVVariable *t_result = ZVExecGetResultVariable();
    if (t_result == nullptr || !t_result->CopyValueRef(t_value))
        return "?";
    std::string t_text = ZVValueGetTypeCode(t_value) == kZVValueTypeCodeString ? Text(ZVStringRef(t_value)) : "";
    ZVValueRelease(t_value);
    return t_text;
}

// Gives each test an initialised system, an empty error list and a folder of its own under /tmp.
class PosixSystemTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVSystemInitialize());
        g_exec_errors.Clear();
        // mkdtemp replaces the six X's in place, so the template has to sit in a writable array:
        // 16 characters and the terminator, well within 32.
        strcpy(m_folder, "/tmp/zvsysXXXXXX");
        ASSERT_NE(mkdtemp(m_folder), nullptr);
    }
    void TearDown() override
    {
        // Tests may leave records in the process table; it is emptied while the system is still
        // initialised.
        ZVOpenProcessesClear();
        g_exec_errors.Clear();
        ZVSystemFinalize();
        // The folder name holds only letters, digits and slashes, so it can go into the command
        // unquoted.
        std::string t_command = std::string("rm -rf ") + m_folder;
        ASSERT_EQ(system(t_command.c_str()), 0);
    }
    std::string PathIn(const char *p_leaf) { return std::string(m_folder) + "/" + p_leaf; }
    // The length is passed apart from the bytes, so the content may hold zeros or be empty. A
    // failed ASSERT here ends only this helper, not the test that called it.
    void WriteFile(const char *p_leaf, const char *p_bytes, size_t p_length)
    {
        FILE *t_file = fopen(PathIn(p_leaf).c_str(), "wb");
        ASSERT_NE(t_file, nullptr);
        ASSERT_EQ(fwrite(p_bytes, 1, p_length, t_file), p_length);
        fclose(t_file);
    }
    char m_folder[32];
};

TEST_F(PosixSystemTest, ShellCapturesEverythingAProcessWritesBeforeItExits)
{
    // More than one reader chunk, written as fast as possible by a command that ends at once.
    ZVStringRef t_command = Str("head -c 100000 /dev/zero | tr '\\0' x; printf END; exit 3");
    ZVDataRef t_output;
    int32_t t_exit_code = -1;
    ASSERT_TRUE(ZVSystemGetInterface()->Shell(t_command, t_output, t_exit_code));
    EXPECT_EQ(t_exit_code, 3);
    // 100000 x's and the three bytes of END. A reader that stopped when the process exited, rather
    // than at the end of the pipe, could lose the tail.
    ASSERT_EQ(ZVDataGetLength(t_output), 100003u);
    EXPECT_EQ(memcmp(ZVDataGetBytePtr(t_output) + 100000, "END", 3), 0);
    // Shell runs the command to its end and leaves no record behind, unlike ZVSystemStartProcess.
    EXPECT_EQ(ZVOpenProcessesGetCount(), 0u);
    ZVValueRelease(t_output);
    ZVValueRelease(t_command);
}

TEST_F(PosixSystemTest, ShellOutputIsTextWithLineFeedsAndTheExitCodeGoesToTheResult)
{
    // The doubled backslashes leave the escapes to the shell's printf. The CR LF pair must become
    // one line feed and the lone CR another, so three lines come back with no blank one between
    // them.
    ZVStringRef t_command = Str("printf 'one\\r\\ntwo\\rthree'; exit 2");
    ZVStringRef t_output;
    ASSERT_EQ(ZVSystemShell(t_command, t_output), kZVIOStatusNormal);
    EXPECT_EQ(Text(t_output), "one\ntwo\nthree");
    EXPECT_EQ(ResultText(), "2");
    ZVValueRelease(t_output);
    ZVValueRelease(t_command);

    t_command = Str("true");
    ASSERT_EQ(ZVSystemShell(t_command, t_output), kZVIOStatusNormal);
    EXPECT_EQ(Text(t_output), "");
    // An exit code of zero leaves the result empty; it is not written as "0".
    EXPECT_EQ(ResultText(), "");
    ZVValueRelease(t_output);
    ZVValueRelease(t_command);
}

TEST_F(PosixSystemTest, ShellThatCannotStartRaisesItsError)
{
    // The engine's reference is set aside without being released, so it can be put back as it was;
    // only the replacement made here is released.
    ZVStringRef t_saved = g_engine.shell_command;
    g_engine.shell_command = Str("/nonexistent/shell");
    ZVStringRef t_command = Str("true");
    ZVStringRef t_output = nullptr;
    EXPECT_EQ(ZVSystemShell(t_command, t_output), kZVIOStatusError);
    ZVStringRef t_errors;
    ASSERT_TRUE(g_exec_errors.CopyAsString(t_errors));
    // Only the error number and the comma after it are compared, so the rest of the entry may
    // vary.
    EXPECT_EQ(Text(t_errors).substr(0, 4), "539,");
    ZVValueRelease(t_errors);
    ZVValueRelease(g_engine.shell_command);
    g_engine.shell_command = t_saved;
    ZVValueRelease(t_command);
}

// Reads a started process's output until it is exhausted (at most a few seconds).
std::string ReadAll(ZVSystemFileHandle *p_output)
{
    std::string t_text;
    for (int i = 0; i < 500; i++)
    {
        char t_buffer[256];
        size_t t_count = 0;
        bool t_ok = p_output->Read(t_buffer, sizeof(t_buffer), t_count);
        // Appended before the status is looked at, so a read that fails at the end still adds the
        // bytes it counted.
        t_text.append(t_buffer, t_count);
        // A failed read does not end the loop by itself; the handle must be exhausted too, since
        // the process may simply not have written yet.
        if (!t_ok && p_output->IsExhausted())
            break;
        // Sleeps only when nothing came: 500 rounds of 10 ms make about five seconds at most for a
        // silent process.
        if (t_count == 0)
            usleep(10000);
    }
    return t_text;
}

TEST_F(PosixSystemTest, StartedProcessGetsAnArgumentWithQuotesAndSpacesIntact)
{
    ZVNameRef t_name;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("printf", 6, t_name));
    // Must reach the program as one argument. Were it split at the spaces, printf would take "say"
    // as its whole format and print nothing else.
    ZVStringRef t_argument = Str("say \"hi there\" 'x' \\%s");
    ASSERT_TRUE(ZVSystemStartProcess(t_name, t_argument, kZVOpenProcessModeRead, false));
    EXPECT_EQ(ResultText(), "");
    ASSERT_EQ(ZVOpenProcessesGetCount(), 1u);
    ZVOpenProcess &t_record = ZVOpenProcessesGet(0);
    // Read mode opens only the output handle; write mode, in the kill test below, opens only the
    // input.
    EXPECT_EQ(t_record.input, nullptr);
    ASSERT_NE(t_record.output, nullptr);
    // printf prints its single format argument as it is (the backslash escape of % aside).
    EXPECT_EQ(ReadAll(t_record.output), "say \"hi there\" 'x' \\%s");
    ZVValueRelease(t_argument);
    ZVValueRelease(t_name);
}

TEST_F(PosixSystemTest, ProcessThatCannotStartIsNotOpened)
{
    ZVNameRef t_name;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("/nonexistent/program", 20, t_name));
    EXPECT_FALSE(ZVSystemStartProcess(t_name, nullptr, kZVOpenProcessModeRead, false));
    EXPECT_EQ(ResultText(), "not opened");
    EXPECT_EQ(ZVOpenProcessesGetCount(), 0u);
    // A launcher that cannot be started starts nothing either.
    ZVElevatedSetLauncher("/nonexistent/launcher");
    EXPECT_FALSE(ZVSystemStartProcess(t_name, nullptr, kZVOpenProcessModeRead, true));
    EXPECT_EQ(ResultText(), "not opened");
    EXPECT_EQ(ZVOpenProcessesGetCount(), 0u);
    // The launcher setting outlives the test, so it is cleared for those that follow.
    ZVElevatedSetLauncher(nullptr);
    ZVValueRelease(t_name);
}

TEST_F(PosixSystemTest, CheckingProcessesGoesOnPastAnEndedProcessWithUnreadOutput)
{
    ZVNameRef t_echo, t_true;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("echo", 4, t_echo));
    ASSERT_TRUE(ZVNameCreateWithNativeChars("true", 4, t_true));
    ZVStringRef t_words = Str("unread");
    ASSERT_TRUE(ZVSystemStartProcess(t_echo, t_words, kZVOpenProcessModeRead, false));
    ASSERT_TRUE(ZVSystemStartProcess(t_true, nullptr, kZVOpenProcessModeRead, false));
    // Record 0 is the one with unread output. It must keep this id after its process has been
    // reaped, until the output is drained and a further check is made.
    int32_t t_first_pid = ZVOpenProcessesGet(0).pid;

    // Both end at once; give them time to (on a loaded machine echo may end a check after true).
    for (int i = 0; i < 300 && (ZVOpenProcessesGet(1).pid != 0 || !ZVOpenProcessesGet(0).reaped); i++)
    {
        usleep(10000);
        ZVSystemCheckProcesses();
    }
    // true wrote nothing, so a check can clear its id at once, even though the record before it is
    // still waiting to be read.
    EXPECT_EQ(ZVOpenProcessesGet(1).pid, 0);
    EXPECT_EQ(ZVOpenProcessesGet(0).pid, t_first_pid);
    EXPECT_TRUE(ZVOpenProcessesGet(0).reaped);

    EXPECT_EQ(ReadAll(ZVOpenProcessesGet(0).output), "unread\n");
    // Reading the output does not clear the id by itself; the next check does, once it finds the
    // process reaped and its output used up.
    ZVSystemCheckProcesses();
    EXPECT_EQ(ZVOpenProcessesGet(0).pid, 0);
    ZVValueRelease(t_words);
    ZVValueRelease(t_echo);
    ZVValueRelease(t_true);
}

TEST_F(PosixSystemTest, KillingAProcessEndsItAndClearsItsId)
{
    ZVNameRef t_sleep;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("sleep", 5, t_sleep));
    ZVStringRef t_seconds = Str("30");
    ASSERT_TRUE(ZVSystemStartProcess(t_sleep, t_seconds, kZVOpenProcessModeWrite, false));
    ZVOpenProcess &t_record = ZVOpenProcessesGet(0);
    EXPECT_NE(t_record.input, nullptr);
    EXPECT_EQ(t_record.output, nullptr);
    // The record is up to date when the call returns: reaped and with its id cleared, without a
    // ZVSystemCheckProcesses in between. The 30 seconds of sleep keep the process from ending by
    // itself first.
    ZVSystemKillProcess(t_record.pid, 0);
    EXPECT_EQ(t_record.pid, 0);
    EXPECT_TRUE(t_record.reaped);
    ZVValueRelease(t_seconds);
    ZVValueRelease(t_sleep);
}

TEST_F(PosixSystemTest, TemporaryFilesAreCreatedWithTheirNames)
{
    ZVStringRef t_first, t_second;
    // The call creates an empty file as well as naming it, so the test has to remove both;
    // TearDown deletes only m_folder.
    ASSERT_TRUE(ZVSystemGetTemporaryFileName(t_first));
    ASSERT_TRUE(ZVSystemGetTemporaryFileName(t_second));
    EXPECT_NE(Text(t_first), Text(t_second));
    struct stat t_stat;
    ASSERT_EQ(stat(Text(t_first).c_str(), &t_stat), 0);
    EXPECT_EQ(t_stat.st_size, 0);
    unlink(Text(t_first).c_str());
    unlink(Text(t_second).c_str());
    ZVValueRelease(t_first);
    ZVValueRelease(t_second);
}

TEST_F(PosixSystemTest, DetailedListingKeepsTimesAfter2038)
{
    WriteFile("late file.txt", "12345", 5);
    mkdir(PathIn("sub").c_str(), 0755);
    // 2100-01-01, beyond what 32-bit seconds can hold.
    timespec t_times[2] = {{4102444800, 0}, {4102444800, 0}};
    // Sets access and modification time alike. The value is above 2147483647, so a signed 32-bit
    // field anywhere on the way would turn it negative.
    ASSERT_EQ(utimensat(AT_FDCWD, PathIn("late file.txt").c_str(), t_times, 0), 0);

    ZVStringRef t_folder = Str(m_folder);
    ZVListRef t_list;
    ASSERT_TRUE(ZVSystemListFolderEntries(t_folder, true, true, true, t_list));
    ZVStringRef t_text;
    ASSERT_TRUE(ZVListCopyAsString(t_list, t_text));
    std::string t_line = Text(t_text);
    // In the detailed form the name is encoded, its space becoming a plus, and the size follows:
    // 13 characters of name and 4 of ",5,," make the 17 compared.
    EXPECT_EQ(t_line.substr(0, 17), "late+file.txt,5,,");
    EXPECT_NE(t_line.find(",4102444800,4102444800,,,,"), std::string::npos);
    EXPECT_EQ(t_line.find("sub"), std::string::npos);
    ZVValueRelease(t_text);
    ZVValueRelease(t_list);

    ASSERT_TRUE(ZVSystemListFolderEntries(t_folder, false, false, false, t_list));
    ASSERT_TRUE(ZVListCopyAsString(t_list, t_text));
    // The folder listing starts with the parent entry and leaves out the file, as the file listing
    // above left out "sub".
    EXPECT_EQ(Text(t_text), "..\nsub");
    ZVValueRelease(t_text);
    ZVValueRelease(t_list);
    ZVValueRelease(t_folder);
}

TEST_F(PosixSystemTest, CodePageConversions)
{
    unichar_t t_output[8];
    uint32_t t_size = 99;
    // A legacy number below 1024 has no code page: nothing converted is a failure, not an empty text.
    EXPECT_FALSE(ZVSystemConvertCodePageToUnicode(1000, "abc", 3, t_output, sizeof(t_output), t_size));
    // With no input there is nothing to fail on, so even a number without a code page succeeds and
    // sets the size to 0.
    EXPECT_TRUE(ZVSystemConvertCodePageToUnicode(1000, "", 0, t_output, sizeof(t_output), t_size));
    EXPECT_EQ(t_size, 0u);

    // Adding 65536 selects a Windows code page by its own number, here 1252, where E9 is é and 80
    // is the euro sign. The size is in bytes: three 2-byte units make 6.
    ASSERT_TRUE(ZVSystemConvertCodePageToUnicode(65536 + 1252, "a\xE9\x80", 3, t_output, sizeof(t_output), t_size));
    ASSERT_EQ(t_size, 6u);
    EXPECT_EQ(t_output[0], u'a');
    EXPECT_EQ(t_output[1], u'\u00E9');
    EXPECT_EQ(t_output[2], u'\u20AC');

    // Too small: the size needed comes back.
    EXPECT_FALSE(ZVSystemConvertCodePageToUnicode(65536 + 1252, "abcdef", 6, t_output, 4, t_size));
    // Six characters need 12 bytes and only 4 were offered. The caller can allocate by this size
    // and call again.
    EXPECT_EQ(t_size, 12u);
}

TEST_F(PosixSystemTest, WholeTextFileLoadDropsTheMarkAndNormalisesLines)
{
    // Nine bytes: the 3-byte mark, h, the two bytes of é, CR LF and x. The mark makes the text
    // UTF-8, so é is decoded to one character.
    WriteFile("marked.txt", "\xEF\xBB\xBFh\xC3\xA9\r\nx", 9);
    WriteFile("short.txt", "\xEF\xBB", 2);
    ZVStringRef t_path = Str(PathIn("marked.txt").c_str());
    ZVStringRef t_text;
    ASSERT_TRUE(ZVSystemLoadTextFile(t_path, t_text));
    EXPECT_EQ(Text(t_text), "h\xE9\nx");
    ZVValueRelease(t_text);
    ZVValueRelease(t_path);

    t_path = Str(PathIn("short.txt").c_str());
    ZVDataRef t_data;
    // Two bytes are fewer than the full mark, so a check for it must not read past them; they are
    // kept as data.
    ASSERT_TRUE(ZVSystemLoadBinaryFile(t_path, t_data));
    EXPECT_EQ(ZVDataGetLength(t_data), 2u);
    ZVValueRelease(t_data);
    ZVValueRelease(t_path);

    t_path = Str(PathIn("missing.txt").c_str());
    EXPECT_FALSE(ZVSystemLoadTextFile(t_path, t_text));
    EXPECT_EQ(ResultText(), "can't open file");
    ZVValueRelease(t_path);
}

TEST_F(PosixSystemTest, SecureModeWithoutDiskNeverTouchesTheDisk)
{
    uint32_t t_saved = g_engine.security;
    g_engine.security = kZVSecurityCategoryDisk;
    ZVStringRef t_path = Str(PathIn("never.txt").c_str());
    ZVStringRef t_text = Str("x");
    EXPECT_FALSE(ZVSystemSaveTextFile(t_path, t_text));
    EXPECT_EQ(ResultText(), "can't open file");
    // Asks the system directly, past the engine's own security check, to show that no file was
    // made.
    EXPECT_NE(access(PathIn("never.txt").c_str(), F_OK), 0);
    g_engine.security = t_saved;

    // The same save now succeeds, which shows that the setting caused the refusal and not the
    // path.
    EXPECT_TRUE(ZVSystemSaveTextFile(t_path, t_text));
    EXPECT_EQ(ResultText(), "");
    // The second argument chooses what to look for: true a file, false a folder.
    EXPECT_TRUE(ZVSystemExists(t_path, true));
    EXPECT_FALSE(ZVSystemExists(t_path, false));
    ZVValueRelease(t_text);
    ZVValueRelease(t_path);
}

TEST_F(PosixSystemTest, AppendOpensAtTheEndWhateverTheOffset)
{
    WriteFile("log.txt", "abc", 3);
    ZVStringRef t_path = Str(PathIn("log.txt").c_str());
    // The last argument is the offset. Append ignores the 1 and stands at 3, the file's length;
    // the read below honours it.
    ZVSystemFileHandle *t_handle = ZVSystemOpenFile(t_path, kZVSystemOpenAppend, false, false, 1);
    ASSERT_NE(t_handle, nullptr);
    EXPECT_EQ(ZVSystemTell(t_handle), 3u);
    ZVSystemClose(t_handle);
    t_handle = ZVSystemOpenFile(t_path, kZVSystemOpenRead, false, false, 1);
    ASSERT_NE(t_handle, nullptr);
    EXPECT_EQ(ZVSystemTell(t_handle), 1u);
    ZVSystemClose(t_handle);
    ZVValueRelease(t_path);
}

TEST_F(PosixSystemTest, ByteOrderMarksTable)
{
    // The lengths are given because some marks contain zeros. FF FE begins two of the cases, and
    // only the zeros after it tell the 4-byte mark from the 2-byte one, so the longer has to be
    // tried first. An incomplete mark counts as none, with length 0.
    struct
    {
        const char *bytes;
        size_t length;
        uint32_t encoding;
        uint32_t mark;
    } const kCases[] = {
        {"\xFF\xFE\x00\x00", 4, 7, 4}, {"\x00\x00\xFE\xFF", 4, 8, 4}, {"\xFE\xFF", 2, 5, 2},
        {"\xFF\xFE" "a", 3, 4, 2},     {"\xEF\xBB\xBF", 3, 2, 3},     {"\xEF\xBB", 2, 1, 0},
    };
    for (const auto &t_case : kCases)
    {
        uint32_t t_mark = 99;
        EXPECT_EQ(ZVSystemDetectByteOrderMark(reinterpret_cast<const byte_t *>(t_case.bytes), t_case.length, t_mark),
                  t_case.encoding);
        EXPECT_EQ(t_mark, t_case.mark);
    }
}

TEST_F(PosixSystemTest, RenameNeverReplacesAnExistingTarget)
{
    WriteFile("a", "1", 1);
    WriteFile("b", "2", 1);
    ZVStringRef t_a = Str(PathIn("a").c_str()), t_b = Str(PathIn("b").c_str()), t_c = Str(PathIn("c").c_str());
    // POSIX rename would silently replace b. The refusal must also leave a in place, since the
    // next rename starts from it.
    EXPECT_FALSE(ZVSystemRenameFile(t_a, t_b));
    EXPECT_TRUE(ZVSystemRenameFile(t_a, t_c));
    EXPECT_TRUE(ZVSystemExists(t_c, true));
    ZVValueRelease(t_a);
    ZVValueRelease(t_b);
    ZVValueRelease(t_c);
}

// Whether a descriptor of this process names the file (the kernel adds " (deleted)" once it has no name).
bool HeldByThisProcess(const std::string &p_path)
{
    DIR *t_folder = opendir("/proc/self/fd");
    if (t_folder == nullptr)
        return false;
    bool t_held = false;
    while (dirent *t_entry = readdir(t_folder))
    {
        char t_target[PATH_MAX];
        std::string t_link = std::string("/proc/self/fd/") + t_entry->d_name;
        // readlink adds no terminator, so the name is built from the length returned. The entries
        // "." and ".." are not links; they fail here and are skipped.
        ssize_t t_length = readlink(t_link.c_str(), t_target, sizeof(t_target) - 1);
        if (t_length <= 0)
            continue;
        std::string t_name(t_target, size_t(t_length));
        t_held = t_held || t_name == p_path || t_name == p_path + " (deleted)";
    }
    closedir(t_folder);
    return t_held;
}

// The name goes before the call returns, whatever else names the file; the file is held past it only when
// that was its last name and it had blocks to free, and then not for long.
TEST_F(PosixSystemTest, DeletingAFileFreeingLaterTakesItsNameAtOnceAndLetsGoOfTheFileSoonAfter)
{
    std::string t_bytes(3 << 20, 'x');
    WriteFile("other", "1", 1);
    // Only "large" has both blocks to free and no other name, so it alone may be held after the
    // call. The exists field is also the result expected from the deletion.
    const struct
    {
        const char *leaf;
        size_t size;
        const char *second_name;
        bool exists;
    } kCases[] = {{"large", t_bytes.size(), nullptr, true},
                  {"linked", t_bytes.size(), "other name", true},
                  {"empty", 0, nullptr, true},
                  {"missing", 0, nullptr, false}};
    for (const auto &t_case : kCases)
    {
        SCOPED_TRACE(t_case.leaf);
        std::string t_path = PathIn(t_case.leaf);
        if (t_case.exists)
            WriteFile(t_case.leaf, t_bytes.data(), t_case.size);
        if (t_case.second_name != nullptr)
        {
            ASSERT_EQ(link(t_path.c_str(), PathIn(t_case.second_name).c_str()), 0);
        }
        ZVStringRef t_file = Str(t_path.c_str());
        EXPECT_EQ(ZVSystemDeleteFileFreeingLater(t_file), t_case.exists);
        ZVValueRelease(t_file);
        EXPECT_NE(access(t_path.c_str(), F_OK), 0);
        if (t_case.second_name != nullptr)
        {
            struct stat t_info;
            ASSERT_EQ(stat(PathIn(t_case.second_name).c_str(), &t_info), 0);
            // The other name must still reach the whole content: the deletion may take away a name
            // but not shorten the file.
            EXPECT_EQ(size_t(t_info.st_size), t_case.size);
        }
        if (t_case.size == 0 || t_case.second_name != nullptr)
        {
            // Checked with no waiting: nothing was to be freed in these cases, so the file must
            // never have been kept open.
            EXPECT_FALSE(HeldByThisProcess(t_path));
        }
        // Waited for, not timed: the last close may have to wait for the disk.
        for (int i = 0; i < 500 && HeldByThisProcess(t_path); i++)
            usleep(10000);
        EXPECT_FALSE(HeldByThisProcess(t_path));
    }
    // A neighbouring file, whose name is also the start of "other name", is left alone.
    EXPECT_TRUE(access(PathIn("other").c_str(), F_OK) == 0);
}

} // namespace

TEST_F(PosixSystemTest, TheDefaultFolderIsTheFolderOfTheDefaultStacksFile)
{
    // The pool is set up before the stack is made and finalised only after the stack is deleted.
    ASSERT_TRUE(ZVDeletedObjectsInitialize());
    ZVStack *t_stack = MakeRealStack("folders");
    ASSERT_NE(t_stack, nullptr);
    ZVEngineSetDefaultStack(t_stack);
    // The folder is what stands before the last slash. A name without a slash comes back whole,
    // and an empty one stays empty.
    const struct
    {
        const char *file;
        const char *folder;
    } kCases[] = {{"/opt/app/stacks/main.sov", "/opt/app/stacks"}, {"alone.sov", "alone.sov"}, {"", ""}};
    for (const auto &t_case : kCases)
    {
        ZVStringRef t_file = Str(t_case.file);
        t_stack->SetFileName(t_file);
        ZVValueRelease(t_file);
        ZVStringRef t_folder = nullptr;
        ASSERT_TRUE(ZVSystemGetDefaultFolder(false, t_folder));
        EXPECT_EQ(Text(t_folder), t_case.folder) << t_case.file;
        ZVValueRelease(t_folder);
    }
    // Unset before the stack is deleted, so the engine is not left pointing at it. Having no
    // default stack is not a failure: the call succeeds with an empty folder.
    ZVEngineSetDefaultStack(nullptr);
    ZVStringRef t_folder = nullptr;
    ASSERT_TRUE(ZVSystemGetDefaultFolder(false, t_folder));
    EXPECT_EQ(Text(t_folder), "");
    ZVValueRelease(t_folder);
    delete t_stack;
    ZVDeletedObjectsFinalize();
}
