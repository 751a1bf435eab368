/*
 * Runs the file, folder and stream calls of the system layer against real files and compares the
 * outcome with what the standard library and POSIX see on the disk. Each test builds its paths
 * from the fixture's folder, makes the starting state with plain library calls, then invokes the
 * layer. A failing call leaves one pending error, which Catch copies into plain strings and
 * clears. That step is part of the order of calls: the fixture's TearDown fails a test that ends
 * with an error still pending.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/memory_private.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/system.h"
#include "tests/foundation/utf8_text.h"

namespace
{
// The length is passed along with the bytes, so embedded NULs survive. The caller owns the result.
ZVDataRef MakeData(const std::string &p_bytes)
{
    ZVDataRef t_data;
    EXPECT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(p_bytes.data()), uint32_t(p_bytes.size()), t_data));
    return t_data;
}

// Copies by length, not up to a NUL, so the string stays valid after the data is released.
std::string BytesOf(ZVDataRef p_data)
{
    return std::string(reinterpret_cast<const char *>(ZVDataGetBytePtr(p_data)), ZVDataGetLength(p_data));
}

// What the pending error says; the slot is cleared.
struct CaughtError
{
    // Compared by address with the layer's error type constants; it stays null when nothing was
    // pending.
    ZVTypeInfoRef type = nullptr;
    std::string message, path, temp_path, description;
    // Stays -1 when the error carries no error_code, which keeps that case apart from a stored
    // code of 0.
    int32_t code = -1;
};

// Gives "(absent)" when the error has no info or lacks the key, so a missing key shows up in a
// failed comparison. The value is cast without a check, so the key must hold a string.
std::string TextOfKey(ZVErrorRef p_error, const char *p_key)
{
    ZVValueRef t_value;
    if (ZVErrorGetInfo(p_error) == nullptr ||
        !ZVArrayFetchValue(ZVErrorGetInfo(p_error), false, ZVNAME(p_key), t_value))
        return "(absent)";
    return Utf8Of(static_cast<ZVStringRef>(t_value));
}

// Takes the pending error out of its slot and flattens it. It can be called when there is none:
// the message then says so, and the comparison in the test fails with readable text.
CaughtError Catch()
{
    CaughtError t_caught;
    ZVErrorRef t_error = nullptr;
    if (!ZVErrorCatch(t_error) || t_error == nullptr)
    {
        t_caught.message = "(no error pending)";
        return t_caught;
    }
    t_caught.type = ZVErrorGetTypeInfo(t_error);
    t_caught.message = Utf8Of(ZVErrorGetMessage(t_error));
    t_caught.path = TextOfKey(t_error, "path");
    t_caught.temp_path = TextOfKey(t_error, "temp_path");
    t_caught.description = TextOfKey(t_error, "description");
    ZVValueRef t_code;
    if (ZVErrorGetInfo(t_error) != nullptr && ZVArrayFetchValue(ZVErrorGetInfo(t_error), false, ZVNAME("error_code"), t_code))
        t_caught.code = ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_code));
    // Catching handed over a reference, which is given back here. The texts above are already
    // copies, so they outlive the error.
    ZVValueRelease(t_error);
    return t_caught;
}

// Reads without the layer under test, so a fault there cannot hide itself. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const std::string &p_path)
{
    std::ifstream t_file(p_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(t_file), std::istreambuf_iterator<char>());
}

// Creates the file or empties an existing one. The stream closes on return, so the bytes are in
// place for the next call.
void WriteFile(const std::string &p_path, const std::string &p_bytes)
{
    std::ofstream t_file(p_path, std::ios::binary);
    t_file << p_bytes;
}

// The iterator gives no fixed order, hence the sort. It leaves out the dot entries and does not
// descend, so a comparison with a full list also proves that nothing extra lies in the folder.
std::vector<std::string> FolderNames(const std::string &p_folder)
{
    std::vector<std::string> t_names;
    for (const auto &t_entry : std::filesystem::directory_iterator(p_folder))
        t_names.push_back(t_entry.path().filename().string());
    std::sort(t_names.begin(), t_names.end());
    return t_names;
}

// Each test works in a folder of its own under /tmp, removed afterwards; the system layer is started for
// the suite, as the program starts it after the foundation.
class SystemFileTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ZVSInitialize()); }
    static void TearDownTestSuite() { ZVSFinalize(); }

    void SetUp() override
    {
        // mkdtemp writes the unique name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char t_template[] = "/tmp/qv-system-file-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(t_template));
        m_folder = t_template;
    }
    void TearDown() override
    {
        // A test that expects an error has to catch it. The reset that follows keeps a forgotten
        // one from reaching the next test.
        EXPECT_FALSE(ZVErrorIsPending());
        ZVErrorReset();
        std::filesystem::remove_all(m_folder);
    }

    // Native serves the plain library calls and Path the layer under test. Both name the same
    // file, and the reference from Path belongs to the caller.
    std::string Native(const std::string &p_name) const { return m_folder + "/" + p_name; }
    ZVStringRef Path(const std::string &p_name) const { return MakeUtf8String(Native(p_name)); }

    std::string m_folder;
};

TEST_F(SystemFileTest, ContentsWrittenAreReadBackAndReplacedWhole)
{
    ZVAutoRelease<ZVStringRef> t_path(Path("stack.txt"));
    // The explicit 14 counts the NUL inside: 5 + 1 + 8. Without it the string would stop after
    // "first".
    ZVAutoRelease<ZVDataRef> t_first(MakeData(std::string("first\0contents", 14))), t_second(MakeData("2nd"));
    ASSERT_TRUE(ZVSFileSetContents(t_path, t_first));
    ZVAutoRelease<ZVDataRef> t_read;
    ASSERT_TRUE(ZVSFileGetContents(t_path, t_read.Out()));
    EXPECT_EQ(std::string("first\0contents", 14), BytesOf(t_read));

    // The second contents are shorter, 3 bytes against 14, so a write over the old bytes without
    // truncation would leave a tail and fail the comparison.
    ASSERT_TRUE(ZVSFileSetContents(t_path, t_second));
    ASSERT_TRUE(ZVSFileGetContents(t_path, t_read.Out()));
    EXPECT_EQ("2nd", BytesOf(t_read));
    // No temporary file is left behind.
    EXPECT_EQ(std::vector<std::string>{"stack.txt"}, FolderNames(m_folder));
}

TEST_F(SystemFileTest, ReplacingAFileKeepsItsPermissions)
{
    WriteFile(Native("script"), "old");
    // Set by chmod, since the mode of a newly created file depends on the umask. A replacement is
    // a new file, so these bits survive only if they are carried over to it.
    ASSERT_EQ(0, chmod(Native("script").c_str(), 0750));
    ZVAutoRelease<ZVStringRef> t_path(Path("script"));
    ZVAutoRelease<ZVDataRef> t_data(MakeData("new"));
    ASSERT_TRUE(ZVSFileSetContents(t_path, t_data));
    struct stat t_info;
    ASSERT_EQ(0, stat(Native("script").c_str(), &t_info));
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(0750u, t_info.st_mode & 07777);
    EXPECT_EQ("new", ReadFile(Native("script")));
}

TEST_F(SystemFileTest, AWriteThatFailsLeavesTheOldContentsAndNoTemporaryFile)
{
    WriteFile(Native("cards"), "the old contents");
    ZVAutoRelease<ZVStringRef> t_path(Path("cards"));
    // 65536 bytes against a limit of 4096, so the write cannot complete.
    ZVAutoRelease<ZVDataRef> t_data(MakeData(std::string(64 * 1024, 'x')));

    // A file size limit makes the write of the temporary file fail half-way (EFBIG, once the signal that
    // would end the process is ignored).
    struct rlimit t_old;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &t_old));
    struct rlimit t_small = t_old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without privileges.
    t_small.rlim_cur = 4096;
    auto t_old_handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &t_small));
    // The result is kept and checked later: the limit and the signal handler apply to the whole
    // process and must be restored before anything else writes a file.
    bool t_success = ZVSFileSetContents(t_path, t_data);
    setrlimit(RLIMIT_FSIZE, &t_old);
    signal(SIGXFSZ, t_old_handler);

    EXPECT_FALSE(t_success);
    CaughtError t_error = Catch();
    EXPECT_EQ(kZVSFileIOErrorTypeInfo, t_error.type);
    EXPECT_EQ("Failed to write to file '" + Native("cards") + "': File too large", t_error.message);
    EXPECT_EQ(EFBIG, t_error.code);
    // The target is intact because the failed write went to the temporary file; the old contents
    // are replaced only by the rename.
    EXPECT_EQ("the old contents", ReadFile(Native("cards")));
    EXPECT_EQ(std::vector<std::string>{"cards"}, FolderNames(m_folder));
}

TEST_F(SystemFileTest, ARenameThatFailsReportsBothPathsAndRemovesTheTemporaryFile)
{
    // A folder in the way: the rename of a file over it fails.
    ASSERT_EQ(0, mkdir(Native("taken").c_str(), 0755));
    // Shows at the end that the folder in the way was neither removed nor emptied.
    WriteFile(Native("taken/inside"), "kept");
    ZVAutoRelease<ZVStringRef> t_path(Path("taken"));
    ZVAutoRelease<ZVDataRef> t_data(MakeData("replacement"));
    EXPECT_FALSE(ZVSFileSetContents(t_path, t_data));
    CaughtError t_error = Catch();
    EXPECT_EQ(kZVSFileIOErrorTypeInfo, t_error.type);
    EXPECT_EQ(Native("taken"), t_error.path);
    // POSIX rename gives EISDIR when the new name is a folder and the old one is not.
    EXPECT_EQ(EISDIR, t_error.code);
    // The temporary file lived beside the target, in the same folder.
    EXPECT_EQ(m_folder, std::filesystem::path(t_error.temp_path).parent_path().string());
    // The temporary name is not known beforehand, so the expected text is built from the path the
    // error reports.
    EXPECT_EQ("Failed to rename file '" + t_error.temp_path + "' to '" + Native("taken") + "': Is a directory",
              t_error.message);
    EXPECT_EQ(std::vector<std::string>{"taken"}, FolderNames(m_folder));
    EXPECT_EQ("kept", ReadFile(Native("taken/inside")));
}

TEST_F(SystemFileTest, ReadingGivesEmptyDataForAnEmptyFileAndAnErrorForAMissingOne)
{
    WriteFile(Native("empty"), "");
    ZVAutoRelease<ZVStringRef> t_empty(Path("empty")), t_missing(Path("missing"));
    ZVAutoRelease<ZVDataRef> t_data;
    // An empty file is a success with data of length 0, which callers can tell from a failure by
    // the result.
    ASSERT_TRUE(ZVSFileGetContents(t_empty, t_data.Out()));
    EXPECT_EQ(0u, ZVDataGetLength(t_data));

    EXPECT_FALSE(ZVSFileGetContents(t_missing, t_data.Out()));
    CaughtError t_error = Catch();
    EXPECT_EQ(kZVSFileIOErrorTypeInfo, t_error.type);
    // The system's reason is stored twice, inside the message and alone under "description", next
    // to the numeric code.
    EXPECT_EQ("Failed to open file '" + Native("missing") + "': No such file or directory", t_error.message);
    EXPECT_EQ(Native("missing"), t_error.path);
    EXPECT_EQ("No such file or directory", t_error.description);
    EXPECT_EQ(ENOENT, t_error.code);
}

// Shared between the hook and the test below, because the hook is a plain function and cannot
// capture a local. The test sets it to 0 before installing the hook.
size_t s_largest_request = 0;
bool RecordRequest(size_t p_size)
{
    s_largest_request = std::max(s_largest_request, p_size);
    return false;
}

TEST_F(SystemFileTest, AFileOfFourGigabytesOrMoreIsRefusedBeforeAnyAllocation)
{
    // Sparse: it takes no room on the disk.
    int t_fd = open(Native("huge").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(t_fd, 0);
    // 5 << 30 is 5368709120, above the 32-bit maximum of 4294967295. Cut to 32 bits it would look
    // like a valid size of 1 GiB, so this value also catches a truncated length. The cast comes
    // first because the shift would overflow an int.
    ASSERT_EQ(0, ftruncate(t_fd, off_t(5) << 30));
    close(t_fd);
    ZVAutoRelease<ZVStringRef> t_path(Path("huge"));
    ZVAutoRelease<ZVDataRef> t_data;
    s_largest_request = 0;
    ZVMemorySetFailureHook(RecordRequest);
    bool t_success = ZVSFileGetContents(t_path, t_data.Out());
    // The hook is global, so it is taken out before any check can leave the test.
    ZVMemorySetFailureHook(nullptr);
    EXPECT_FALSE(t_success);
    // Small requests, such as those for paths and error texts, may happen; one near the file's
    // size may not.
    EXPECT_LT(s_largest_request, size_t(1) << 20);
    CaughtError t_error = Catch();
    EXPECT_EQ("File '" + Native("huge") + "' is too large", t_error.message);
    // No system call failed here, so the code is present but 0, unlike the -1 of an error without
    // one.
    EXPECT_EQ(0, t_error.code);
}

TEST_F(SystemFileTest, PathsWithABackslashOrAControlCharacterAreRefusedByEveryOperation)
{
    // The NUL case needs its length given, or the text would end at "nul". The last case is the
    // empty path, which is refused in the same way.
    for (const std::string &t_bad : {Native("back\\slash"), Native("line\nfeed"), Native(std::string("nul\0x", 5)),
                                     std::string()})
    {
        ZVAutoRelease<ZVStringRef> t_path(MakeUtf8String(t_bad));
        ZVAutoRelease<ZVDataRef> t_data(MakeData("x")), t_read;
        ZVAutoRelease<ZVProperListRef> t_list;
        ZVAutoRelease<ZVStreamRef> t_stream;
        ZVSFileType t_type;
        // Catches after each call, so the next one starts with no error pending and cannot pass on
        // an older one. p_what names the operation in a failure.
        auto t_refused = [&](bool p_result, const char *p_what) {
            EXPECT_FALSE(p_result) << p_what;
            CaughtError t_error = Catch();
            EXPECT_EQ(kZVSFileInvalidPathErrorTypeInfo, t_error.type) << p_what << " of '" << t_bad << "'";
            // The error must carry the path exactly as given, control characters included.
            EXPECT_EQ(t_bad, t_error.path);
        };
        t_refused(ZVSFileGetContents(t_path, t_read.Out()), "read");
        t_refused(ZVSFileSetContents(t_path, t_data), "replace");
        t_refused(ZVSFileCreateStream(t_path, kZVSFileOpenModeRead, t_stream.Out()), "stream");
        t_refused(ZVSFileDelete(t_path), "delete");
        t_refused(ZVSFileCreateDirectory(t_path), "create folder");
        t_refused(ZVSFileDeleteDirectory(t_path), "delete folder");
        t_refused(ZVSFileGetDirectoryEntries(t_path, t_list.Out()), "list");
        t_refused(ZVSFileGetType(t_path, true, t_type), "type");
        // False is also a normal answer of this call, so here the pending error is what marks the
        // path as refused.
        t_refused(ZVSFilePathIsAbsolute(t_path), "is absolute");
    }
    // Nothing was made on the way.
    EXPECT_TRUE(FolderNames(m_folder).empty());
    // The message names the path as given.
    ZVAutoRelease<ZVStringRef> t_path(MakeUtf8String("a\\b"));
    ZVAutoRelease<ZVDataRef> t_read;
    EXPECT_FALSE(ZVSFileGetContents(t_path, t_read.Out()));
    EXPECT_EQ("No valid native path representation for path 'a\\b'", Catch().message);
}

TEST_F(SystemFileTest, AbsolutePathsBeginWithASlash)
{
    struct Case
    {
        const char *path;
        bool absolute;
    };
    // Only a leading slash counts: "C:/x" has a slash, but not at the start, so it is relative.
    for (const Case &t_case : {Case{"/", true}, Case{"/tmp/x", true}, Case{"x/y", false}, Case{"./x", false},
                               Case{"C:/x", false}})
    {
        ZVAutoRelease<ZVStringRef> t_path(MakeUtf8String(t_case.path));
        EXPECT_EQ(t_case.absolute, ZVSFilePathIsAbsolute(t_path)) << t_case.path;
        // A plain "no" must not raise an error, unlike the refused paths in the test above.
        EXPECT_FALSE(ZVErrorIsPending());
    }
}

TEST_F(SystemFileTest, TheCurrentFolderIsTheProcesssOwn)
{
    char t_before[4096];
    ASSERT_NE(nullptr, getcwd(t_before, sizeof t_before));
    // The current folder belongs to the whole process, so it is put back before the result is
    // asserted. An early exit would otherwise leave later tests in a folder that is about to be
    // removed.
    ASSERT_EQ(0, chdir(m_folder.c_str()));
    ZVAutoRelease<ZVStringRef> t_path;
    bool t_success = ZVSFileGetCurrentDirectory(t_path.Out());
    ASSERT_EQ(0, chdir(t_before));
    ASSERT_TRUE(t_success);
    // The system reports the folder with symbolic links resolved, so the texts match where /tmp is
    // not itself a link.
    EXPECT_EQ(m_folder, Utf8Of(t_path));
}

TEST_F(SystemFileTest, ListingGivesTheEntryNamesWithoutDotEntries)
{
    ZVAutoRelease<ZVStringRef> t_folder(MakeUtf8String(m_folder));
    ZVAutoRelease<ZVProperListRef> t_list;
    // An empty folder is a success with an empty list.
    ASSERT_TRUE(ZVSFileGetDirectoryEntries(t_folder, t_list.Out()));
    EXPECT_EQ(0u, ZVProperListGetLength(t_list));

    WriteFile(Native("one.txt"), "1");
    // The name is é in UTF-8, so this entry checks that names outside ASCII are decoded on the way
    // in.
    WriteFile(Native("caf\xC3\xA9"), "2");
    ASSERT_EQ(0, mkdir(Native("sub").c_str(), 0755));
    ASSERT_TRUE(ZVSFileGetDirectoryEntries(t_folder, t_list.Out()));
    std::vector<std::string> t_names;
    for (uint32_t i = 0; i < ZVProperListGetLength(t_list); i++)
        t_names.push_back(Utf8Of(static_cast<ZVStringRef>(ZVProperListFetchElementAtIndex(t_list, i))));
    // The order of the entries is not part of the contract, so the names are sorted before
    // comparing.
    std::sort(t_names.begin(), t_names.end());
    EXPECT_EQ((std::vector<std::string>{"caf\xC3\xA9", "one.txt", "sub"}), t_names);
    // A trailing slash names the same folder.
    ZVAutoRelease<ZVStringRef> t_slashed(MakeUtf8String(m_folder + "/"));
    ASSERT_TRUE(ZVSFileGetDirectoryEntries(t_slashed, t_list.Out()));
    EXPECT_EQ(3u, ZVProperListGetLength(t_list));
}

TEST_F(SystemFileTest, ListingAFileOrAMissingPathFails)
{
    WriteFile(Native("plain"), "x");
    ZVAutoRelease<ZVStringRef> t_file(Path("plain")), t_missing(Path("missing"));
    ZVAutoRelease<ZVProperListRef> t_list;
    // For a file the message gives its own reason and names the path twice; for the missing path
    // below it ends with the system's text.
    EXPECT_FALSE(ZVSFileGetDirectoryEntries(t_file, t_list.Out()));
    EXPECT_EQ("Failed to get entries of directory " + Native("plain") + ": " + Native("plain") + " is not a directory",
              Catch().message);
    EXPECT_FALSE(ZVSFileGetDirectoryEntries(t_missing, t_list.Out()));
    EXPECT_EQ("Failed to get entries of directory " + Native("missing") + ": No such file or directory",
              Catch().message);
}

TEST_F(SystemFileTest, TypesTellFilesFoldersAndUnfollowedLinks)
{
    WriteFile(Native("file"), "x");
    ASSERT_EQ(0, mkdir(Native("folder").c_str(), 0755));
    // A relative target is resolved from the link's own folder, so the link works whatever the
    // current folder is.
    ASSERT_EQ(0, symlink("folder", Native("link").c_str()));
    struct Case
    {
        const char *name;
        bool follow;
        ZVSFileType expected;
    };
    // The link appears twice: followed it is the folder it points to, not followed it is a link.
    for (const Case &t_case : {Case{"file", true, kZVSFileTypeRegular}, Case{"folder", false, kZVSFileTypeDirectory},
                               Case{"link", true, kZVSFileTypeDirectory}, Case{"link", false, kZVSFileTypeLink}})
    {
        ZVAutoRelease<ZVStringRef> t_path(Path(t_case.name));
        ZVSFileType t_type;
        ASSERT_TRUE(ZVSFileGetType(t_path, t_case.follow, t_type)) << t_case.name;
        EXPECT_EQ(t_case.expected, t_type) << t_case.name << (t_case.follow ? " followed" : "");
    }
    ZVAutoRelease<ZVStringRef> t_missing(Path("missing"));
    ZVSFileType t_type;
    // A missing path is a failure with an error, not a type of its own, so t_type holds nothing to
    // read afterwards.
    EXPECT_FALSE(ZVSFileGetType(t_missing, true, t_type));
    EXPECT_EQ("Failed to get attributes from file '" + Native("missing") + "': No such file or directory",
              Catch().message);
}

TEST_F(SystemFileTest, FoldersAndFilesAreMadeAndDeleted)
{
    ZVAutoRelease<ZVStringRef> t_folder(Path("made")), t_nested(Path("no/parent")), t_file(Path("made/file"));
    ASSERT_TRUE(ZVSFileCreateDirectory(t_folder));
    EXPECT_TRUE(std::filesystem::is_directory(Native("made")));
    // Making a folder that already exists is an error, not a silent success.
    EXPECT_FALSE(ZVSFileCreateDirectory(t_folder));
    EXPECT_EQ(EEXIST, Catch().code);
    // Missing parents are not created: "no" does not exist, so making "no/parent" gives ENOENT.
    EXPECT_FALSE(ZVSFileCreateDirectory(t_nested));
    EXPECT_EQ(ENOENT, Catch().code);

    WriteFile(Native("made/file"), "x");
    // Only an empty folder can be deleted, so the file inside has to go first. The same call
    // succeeds at the end of the test.
    EXPECT_FALSE(ZVSFileDeleteDirectory(t_folder));
    EXPECT_EQ(ENOTEMPTY, Catch().code);
    ASSERT_TRUE(ZVSFileDelete(t_file));
    EXPECT_FALSE(ZVSFileDelete(t_file));
    EXPECT_EQ(ENOENT, Catch().code);
    ASSERT_TRUE(ZVSFileDeleteDirectory(t_folder));
    EXPECT_TRUE(FolderNames(m_folder).empty());
}

// ---- File streams

std::string ReadAll(ZVStreamRef p_stream, size_t p_count)
{
    std::string t_bytes(p_count, '\0');
    EXPECT_TRUE(ZVStreamRead(p_stream, t_bytes.data(), p_count));
    return t_bytes;
}

TEST_F(SystemFileTest, AReadStreamReadsFromTheStartAndReportsTheEndOfTheFile)
{
    WriteFile(Native("data"), "0123456789");
    ZVAutoRelease<ZVStringRef> t_path(Path("data"));
    ZVAutoRelease<ZVStreamRef> t_stream;
    // The append bit does not move a reading stream: the first read below starts at byte 0.
    ASSERT_TRUE(ZVSFileCreateStream(t_path, kZVSFileOpenModeRead | kZVSFileOpenModeAppend, t_stream.Out()));
    EXPECT_EQ("0123", ReadAll(t_stream, 4));
    uint64_t t_position;
    ASSERT_TRUE(ZVStreamTell(t_stream, t_position));
    EXPECT_EQ(4u, t_position);
    ASSERT_TRUE(ZVStreamSeek(t_stream, 8));
    char t_buffer[4] = {'k', 'e', 'p', 't'};
    // From position 8 only 2 of the 10 bytes remain. A request for 4 fails as a whole and is not
    // answered with a short read.
    EXPECT_FALSE(ZVStreamRead(t_stream, t_buffer, 4));
    EXPECT_EQ("Reached end of file while reading from stream", Catch().message);
    // A read that fails leaves the caller's buffer alone.
    EXPECT_EQ(std::string("kept"), std::string(t_buffer, 4));
    bool t_finished = false;
    ASSERT_TRUE(ZVStreamIsFinished(t_stream, t_finished));
    EXPECT_TRUE(t_finished);
    // Writing is not what it was opened for.
    EXPECT_FALSE(ZVStreamWrite(t_stream, "x", 1));
    EXPECT_EQ("Failed to write to stream: Bad file descriptor", Catch().message);
}

TEST_F(SystemFileTest, AnAppendingStreamWritesAtTheEndEvenAfterASeek)
{
    WriteFile(Native("log"), "start;");
    ZVAutoRelease<ZVStringRef> t_path(Path("log"));
    {
        // The inner block releases the stream before the file is read back by other means.
        ZVAutoRelease<ZVStreamRef> t_stream;
        ASSERT_TRUE(ZVSFileCreateStream(t_path, kZVSFileOpenModeWrite | kZVSFileOpenModeAppend, t_stream.Out()));
        ASSERT_TRUE(ZVStreamWrite(t_stream, "one;", 4));
        // The seek succeeds but does not affect where the next write lands: "two;" still follows
        // "one;".
        ASSERT_TRUE(ZVStreamSeek(t_stream, 0));
        ASSERT_TRUE(ZVStreamWrite(t_stream, "two;", 4));
    }
    EXPECT_EQ("start;one;two;", ReadFile(Native("log")));
}

TEST_F(SystemFileTest, OpenModesDecideCreationAndTruncation)
{
    WriteFile(Native("existing"), "old contents");
    ZVAutoRelease<ZVStringRef> t_existing(Path("existing")), t_new(Path("new")), t_missing(Path("missing"));
    ZVAutoRelease<ZVStreamRef> t_stream;

    // Create: the file must not exist yet.
    EXPECT_FALSE(ZVSFileCreateStream(t_existing, kZVSFileOpenModeWrite | kZVSFileOpenModeCreate, t_stream.Out()));
    EXPECT_EQ("Failed to open file '" + Native("existing") + "': File exists", Catch().message);
    ASSERT_TRUE(ZVSFileCreateStream(t_new, kZVSFileOpenModeWrite | kZVSFileOpenModeCreate, t_stream.Out()));
    ASSERT_TRUE(ZVStreamWrite(t_stream, "fresh", 5));
    // Lets go of the stream so that what it wrote can be read back from the file.
    t_stream.Reset();
    EXPECT_EQ("fresh", ReadFile(Native("new")));

    // Read and write: opened as it is, made when missing.
    ASSERT_TRUE(ZVSFileCreateStream(t_existing, kZVSFileOpenModeRead | kZVSFileOpenModeWrite, t_stream.Out()));
    EXPECT_EQ("old", ReadAll(t_stream, 3));
    // Reading and writing share one position, which stands at 3 after the read. Without the seek
    // the file would become "oldOLDntents".
    ASSERT_TRUE(ZVStreamSeek(t_stream, 0));
    ASSERT_TRUE(ZVStreamWrite(t_stream, "OLD", 3));
    t_stream.Reset();
    // The three bytes are overwritten in place and the rest stays, so this mode does not truncate.
    EXPECT_EQ("OLD contents", ReadFile(Native("existing")));

    // Write only: the old contents go.
    ASSERT_TRUE(ZVSFileCreateStream(t_existing, kZVSFileOpenModeWrite, t_stream.Out()));
    ASSERT_TRUE(ZVStreamWrite(t_stream, "x", 1));
    t_stream.Reset();
    EXPECT_EQ("x", ReadFile(Native("existing")));

    // Read only: the file must exist; no mode bits at all is no request.
    EXPECT_FALSE(ZVSFileCreateStream(t_missing, kZVSFileOpenModeRead, t_stream.Out()));
    EXPECT_EQ(ENOENT, Catch().code);
    // Append alone names neither reading nor writing. The call returns false without an error, so
    // a caller cannot assume that one is pending after every failure.
    EXPECT_FALSE(ZVSFileCreateStream(t_existing, kZVSFileOpenModeAppend, t_stream.Out()));
    EXPECT_FALSE(ZVErrorIsPending());
}
} // namespace
