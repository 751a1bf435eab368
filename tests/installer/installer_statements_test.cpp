// The installer statements as scripts write them: "_internal payload ..." and the host verbs, over ZIP files
// built here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/objects/property_table.h"
#include "installer/payload_archive.h"
#include "tests/engine/commands/script_fixture.h"
#include "tests/installer/zip_fixture.h"

namespace
{

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error, so a comparison with non-empty contents fails for a missing file too.
std::string ReadFile(const fs::path &p_path)
{
    std::ifstream t_in(p_path, std::ios::binary);
    std::stringstream t_text;
    t_text << t_in.rdbuf();
    return t_text.str();
}

// The path becomes a script string literal. Nothing inside it is escaped, so the path must not
// hold a double quote itself.
std::string Quote(const fs::path &p_path)
{
    return "\"" + p_path.string() + "\"";
}

// Each word becomes four bytes, highest first: 24 gives 00 00 00 18. The shift is a signed int
// because the loop ends when it drops from 0 to -8.
std::string BigEndian(std::initializer_list<uint32_t> p_words)
{
    std::string t_bytes;
    for (uint32_t t_word : p_words)
        for (int t_shift = 24; t_shift >= 0; t_shift -= 8)
            t_bytes.push_back(char(t_word >> t_shift));
    return t_bytes;
}

// Each test gets an empty scratch folder and the stack as message target. The payload belongs to
// the process, not to the fixture, so an archive left open by one test would still be open in the
// next one unless TearDown closed it.
class InstallerStatementsTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // The process id keeps test programs that run side by side apart. Tests within one process
        // share the name, and so does a later process given the same id, which is why the folder
        // is removed before it is made.
        m_folder = fs::temp_directory_path() / ("installer_statements_" + std::to_string(getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // The stack is the object the message is for: the receiver of the progress messages.
        ZVEngineSetTarget(m_stack, nullptr);
    }

    // Undoes SetUp in reverse: the archive is closed before its file is deleted, and the target is
    // cleared before the base fixture takes down its own part, which SetUp had run first.
    void TearDown() override
    {
        ZVPayloadClose();
        ZVEngineSetTarget(nullptr, nullptr);
        fs::remove_all(m_folder);
        ScriptTest::TearDown();
    }

    // Returns the path of the finished file. The stream is a temporary, destroyed at the end of
    // its statement, so the bytes are flushed and the file closed before a script can open it.
    fs::path WriteZip(const char *p_name, const std::vector<ZipFixtureEntry> &p_entries)
    {
        ZipFixture t_zip(p_entries);
        fs::path t_path = m_folder / p_name;
        std::ofstream(t_path, std::ios::binary).write((const char *)t_zip.bytes.data(), std::streamsize(t_zip.bytes.size()));
        return t_path;
    }

    // Opens nothing itself: it gives one line of script, indented and ended with a newline, so
    // that tests can put it in front of further statements. The opening happens when Run executes
    // the text.
    std::string Open(const fs::path &p_zip) { return "  _internal payload open " + Quote(p_zip) + "\n"; }

    // The names in the folder, sorted, to see that nothing was left beside a target.
    std::vector<std::string> Listing()
    {
        std::vector<std::string> t_names;
        for (const auto &t_entry : fs::directory_iterator(m_folder))
            t_names.push_back(t_entry.path().filename().string());
        // A directory iterator gives names in no set order, so without the sort the comparisons
        // with a fixed list would depend on the file system.
        std::sort(t_names.begin(), t_names.end());
        return t_names;
    }

    fs::path m_folder;
};

// Adds one "name:done/total;" to gS for each message, so a single string shows how many messages
// came, in which order and with which figures. A first chunk of 200000 bytes reads
// "Big.txt:65536/200000;".
const char *kProgressHandler = "on payloadProgress pName, pDone, pTotal\n"
                               "  global gS\n"
                               "  put pName & \":\" & pDone & \"/\" & pTotal & \";\" after gS\n"
                               "end payloadProgress\n";

} // namespace

// Covers a statement that needs an open payload, a file that is absent, a file that is no archive
// and a program without a payload of its own. Each result is copied to a global at once, before
// the next statement can replace it.
TEST_F(InstallerStatementsTest, OpenReportsEachWayItFails)
{
    // The temporary stream closes at the end of this line, so the text is on disk when the script
    // opens the file.
    std::ofstream(m_folder / "not.zip") << "this is no archive at all, just some text";
    EXPECT_EQ(Run("  _internal payload list\n  put the result into gR\n"
                  "  _internal payload open " + Quote(m_folder / "missing.zip") + "\n  put the result into gS\n"
                  "  _internal payload open " + Quote(m_folder / "not.zip") + "\n  put the result into gT\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "payload not open");
    EXPECT_EQ(Global("gS"), "could not load paylod from file");
    EXPECT_EQ(Global("gT"), "could not open payload");
    // This program carries no payload section.
    EXPECT_EQ(Run("  _internal payload open\n  put the result into gR\n"), kZVExecStatusNormal);
    // Without a file operand the statement looks in the running program, and its failure has a
    // message of its own, different from the two for files above.
    EXPECT_EQ(Global("gR"), "could not find payload");
}

// The keep handler puts "kept" in the result just before the second open. An open that set the
// result at all, even to empty, would then show in gT.
TEST_F(InstallerStatementsTest, ListJoinsNamesWithCharacterFourAndSecondOpenChangesNothing)
{
    fs::path t_two = WriteZip("two.zip", {{"a", "alpha", 0}, {"b", "beta", 8}});
    fs::path t_empty = WriteZip("empty.zip", {});
    EXPECT_EQ(Run(Open(t_two) + "  put the result into gR\n"
                  "  _internal payload list\n  put it into gS\n"
                  "  keep\n"
                  "  _internal payload open " + Quote(t_empty) + "\n  put the result into gT\n"
                  "  _internal payload list\n  put it & \"|\" after gS\n",
                  "on keep\n  return \"kept\"\nend keep\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "");
    // The second open neither replaced the archive nor touched the result.
    EXPECT_EQ(Global("gT"), "kept");
    // The list is read twice, once before and once after the second open, giving the same two
    // names both times. The literal is split because a hex escape takes every hex digit that
    // follows: "\x04b" would be the one character 4B.
    EXPECT_EQ(Global("gS"), "a\x04" "ba\x04" "b|");

    // An open does nothing while another archive is open, so the first one has to be closed before
    // the empty one can be read.
    ZVPayloadClose();
    // The variable it starts as "x", so "[]" shows that listing an empty archive sets it to empty
    // and does not just leave it alone.
    EXPECT_EQ(Run(Open(t_empty) + "  put \"x\" into it\n  _internal payload list\n  put \"[\" & it & \"]\" into gS\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gS"), "[]");
}

TEST_F(InstallerStatementsTest, DescribeGivesCrcAndSizes)
{
    fs::path t_zip = WriteZip("d.zip", {{"ten", "0123456789", 0}});
    // The expected CRC is computed here with zlib over the same ten bytes, independently of the
    // value that the fixture wrote into the archive.
    uint32_t t_crc = uint32_t(crc32(0, (const Bytef *)"0123456789", 10));
    // The entry is called "ten" but asked for as "TEN", so the lookup has to ignore case. The
    // second describe names no entry and must report that through the result.
    EXPECT_EQ(Run(Open(t_zip) + "  _internal payload describe \"TEN\"\n  put it into gS\n  put the result into gR\n"
                  "  _internal payload describe \"eleven\"\n  put the result into gT\n"),
              kZVExecStatusNormal);
    // The entry is stored, so its compressed and uncompressed sizes are both 10. The empty items
    // count as well: scripts pick the values out by position between the commas.
    EXPECT_EQ(Global("gS"), "," + std::to_string(t_crc) + ",10,,10,");
    EXPECT_EQ(Global("gR"), "");
    EXPECT_EQ(Global("gT"), "describe failed");
}

// The script writes "Big.txt" for the entry "big.txt", and the messages carry the name as the
// script wrote it, not as the archive has it.
TEST_F(InstallerStatementsTest, ExtractIntoItSendsProgressPerChunk)
{
    std::string t_data = ZipFixtureText(200000);
    fs::path t_zip = WriteZip("p.zip", {{"big.txt", t_data, 8}});
    EXPECT_EQ(Run(Open(t_zip) + "  _internal payload extract \"Big.txt\"\n  put the result into gR\n"
                  "  put the number of chars of it into gT\n",
                  kProgressHandler),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "");
    EXPECT_EQ(Global("gT"), "200000");
    // Done counts the bytes up to and including the current chunk: 65536, 131072 and 196608 after
    // three full chunks, then 200000 after the remaining 3392. The last message therefore has done
    // equal to total.
    EXPECT_EQ(Global("gS"), "Big.txt:65536/200000;Big.txt:131072/200000;Big.txt:196608/200000;"
                            "Big.txt:200000/200000;");
}

// Covers both compression methods and both kinds of target: deflated.out does not exist yet, while
// stored.out does and has to be replaced.
TEST_F(InstallerStatementsTest, ExtractToFileWritesStoredAndDeflatedEntries)
{
    std::string t_deflated = ZipFixtureText(150000), t_stored = ZipFixtureText(1000);
    fs::path t_zip = WriteZip("p.zip", {{"d/deflated.txt", t_deflated, 8}, {"stored.bin", t_stored, 0}});
    std::ofstream(m_folder / "stored.out") << "an older file that is replaced";
    // Creating a plain text file does not normally give it execute permission, so finding 0750
    // after the extraction shows that the mode was carried over from the old file.
    fs::permissions(m_folder / "stored.out", fs::perms(0750));
    EXPECT_EQ(Run(Open(t_zip) + "  _internal payload extract \"d/deflated.txt\" to " + Quote(m_folder / "deflated.out") +
                      "\n  put the result into gR\n"
                      "  _internal payload extract \"stored.bin\" to " + Quote(m_folder / "stored.out") +
                      "\n  put the result after gR\n",
                  kProgressHandler),
              kZVExecStatusNormal);
    // The second result is appended to the first, so this one empty string stands for two
    // successful extractions.
    EXPECT_EQ(Global("gR"), "");
    // The contents are compared inside EXPECT_TRUE, so a failure does not print 150000 characters
    // twice.
    EXPECT_TRUE(ReadFile(m_folder / "deflated.out") == t_deflated);
    EXPECT_TRUE(ReadFile(m_folder / "stored.out") == t_stored);
    // The replaced file keeps its permissions, as a file rewritten in place would.
    EXPECT_EQ(fs::status(m_folder / "stored.out").permissions(), fs::perms(0750));
    // 150000 bytes make two full chunks and a rest of 18928, hence three messages. The stored
    // entry sends one message for all its bytes.
    EXPECT_EQ(Global("gS"), "d/deflated.txt:65536/150000;d/deflated.txt:131072/150000;d/deflated.txt:150000/150000;"
                            "stored.bin:1000/1000;");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"deflated.out", "p.zip", "stored.out"}));
}

// Five extractions fail, each for another reason or onto another target, and the folder must look
// afterwards as it did before. The results are joined with semicolons so that one string shows
// them in order.
TEST_F(InstallerStatementsTest, FailedExtractionLeavesTheTargetAsItWas)
{
    // A deflated entry's CRC can be checked only after all its bytes have been inflated. The
    // failure therefore comes when the data has already been produced, and the target must still
    // hold its old contents at that point.
    ZipFixtureEntry t_bad{"bad.txt", ZipFixtureText(100000), 8};
    t_bad.wrong_crc = true;
    fs::path t_zip = WriteZip("p.zip", {t_bad, {"../escape.txt", "out", 0}, {"ok", "fine", 0}});
    std::ofstream(m_folder / "kept.txt") << "old contents";
    EXPECT_EQ(Run(Open(t_zip) +
                  "  _internal payload extract \"bad.txt\" to " + Quote(m_folder / "kept.txt") + "\n"
                  "  put the result & \";\" into gR\n"
                  "  _internal payload extract \"bad.txt\" to " + Quote(m_folder / "new.txt") + "\n"
                  "  put the result & \";\" after gR\n"
                  // Joined to a folder, this name would write beside the folder instead of in it.
                  "  _internal payload extract \"../escape.txt\" to " + Quote(m_folder / "sub/../../escape.txt") + "\n"
                  "  put the result & \";\" after gR\n"
                  "  _internal payload extract \"ok\" to " + Quote(m_folder / "no such folder" / "ok") + "\n"
                  "  put the result & \";\" after gR\n"
                  "  _internal payload extract \"missing\" to " + Quote(m_folder / "missing.txt") + "\n"
                  "  put the result after gR\n"
                  // Into "it" the name writes nothing, so it is allowed.
                  "  _internal payload extract \"../escape.txt\"\n  put it into gT\n"),
              kZVExecStatusNormal);
    // In order: bad data over an existing file, bad data to a new file, a name that climbs out of
    // its folder, a target folder that does not exist, and an entry that does not exist. Only the
    // missing folder counts as a file that could not be opened.
    EXPECT_EQ(Global("gR"), "extract failed;extract failed;extract failed;could not open file;extract failed");
    EXPECT_EQ(Global("gT"), "out");
    EXPECT_EQ(ReadFile(m_folder / "kept.txt"), "old contents");
    // From "sub" the two steps up lead to the parent of the test folder, so that is where a
    // wrongly written file would be.
    EXPECT_FALSE(fs::exists(m_folder.parent_path() / "escape.txt"));
    // Neither new.txt nor missing.txt was made, and no partly written helper file stayed behind.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"kept.txt", "p.zip"}));
}

// The handler runs while the extraction is still reading the archive, so a close that went ahead
// there would take the data away from under it. The handler therefore gets a refusal, and the
// extraction has to carry on undisturbed.
TEST_F(InstallerStatementsTest, ProgressHandlerCannotCloseThePayloadMidExtraction)
{
    std::string t_data = ZipFixtureText(200000);
    fs::path t_zip = WriteZip("p.zip", {{"big", t_data, 8}});
    EXPECT_EQ(Run(Open(t_zip) + "  _internal payload extract \"big\" to " + Quote(m_folder / "big.out") + "\n"
                  "  put the result into gR\n"
                  "  _internal payload close\n  put the result into gT\n"
                  "  _internal payload list\n  put the result after gT\n",
                  "on payloadProgress\n  global gS\n  _internal payload close\n  put the result & \";\" after gS\nend payloadProgress\n"),
              kZVExecStatusNormal);
    // 200000 bytes arrive in four chunks, so the handler runs four times and is refused each time.
    EXPECT_EQ(Global("gS"), "payload in use;payload in use;payload in use;payload in use;");
    EXPECT_EQ(Global("gR"), "");
    EXPECT_TRUE(ReadFile(m_folder / "big.out") == t_data);
    // Once the extraction is over, the close goes ahead.
    EXPECT_EQ(Global("gT"), "payload not open");
}

// The eleven characters "hello " and "world" come from v1, while the patch supplies the eight new
// ones, "there, " and "!", which makes 19 in all. The target is written after "into" in one
// statement and after "onto" in the others.
TEST_F(InstallerStatementsTest, PatchRebuildsAFileFromTwoEntries)
{
    // "hello world" -> "hello there, world!"
    std::string t_patch = BigEndian({24, 11, 8, 19, 6, 7, 0, 5, 1, 0}) + std::string(11, '\0') + "there, !";
    fs::path t_zip = WriteZip("p.zip", {{"v1", "hello world", 8}, {"v1-v2.patch", t_patch, 8}, {"junk", "xx", 0}});
    std::ofstream(m_folder / "kept.txt") << "old contents";
    // The keep handler loads the result with "kept" first, so a successful patch can be told from
    // one that sets the result to empty. After it come an entry that is no patch and a base entry
    // that does not exist, both aimed at a file with contents to lose.
    EXPECT_EQ(Run(Open(t_zip) + "  keep\n"
                  "  _internal payload patch \"v1-v2.patch\" to \"v1\" into " + Quote(m_folder / "v2.txt") + "\n"
                  "  put the result & \";\" into gR\n"
                  "  _internal payload patch \"junk\" to \"v1\" onto " + Quote(m_folder / "kept.txt") + "\n"
                  "  put the result & \";\" after gR\n"
                  "  _internal payload patch \"v1-v2.patch\" to \"missing\" onto " + Quote(m_folder / "kept.txt") + "\n"
                  "  put the result after gR\n",
                  "on keep\n  return \"kept\"\nend keep\n"),
              kZVExecStatusNormal);
    // Success leaves the result as it was.
    EXPECT_EQ(Global("gR"), "kept;patch failed;patch failed");
    EXPECT_EQ(ReadFile(m_folder / "v2.txt"), "hello there, world!");
    // Both failed patches named this file as their target, and it still holds what it held before.
    EXPECT_EQ(ReadFile(m_folder / "kept.txt"), "old contents");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"kept.txt", "p.zip", "v2.txt"}));
}

// These lines must fail while the script is being compiled, so nothing is run. The check works in
// both directions: a case with 301 must report that number, and a case with 0 must not.
TEST_F(InstallerStatementsTest, PayloadOperandsAreRequired)
{
    const struct
    {
        const char *line;
        uint32_t error; // 0: fails to parse without a number of its own
    } t_cases[] = {
        {"_internal payload describe", 301},
        {"_internal payload extract", 301},
        {"_internal payload extract \"a\" to", 301},
        {"_internal payload patch \"a\" to \"b\"", 0},
        {"_internal payload patch \"a\" \"b\" into \"c\"", 0},
        {"_internal canDeleteFile", 0},
        {"_internal showBalloon \"title\"", 0},
    };
    for (const auto &t_case : t_cases)
    {
        // The error list is shared by the whole program. Without this a 301 from an earlier case
        // would be counted for a later one.
        g_parse_errors.Clear();
        std::string t_script = std::string("on test\n  ") + t_case.line + "\nend test\n";
        EXPECT_FALSE(m_stack->SetScript(t_script)) << t_case.line;
        ZVAutoRelease<ZVStringRef> t_errors;
        ASSERT_TRUE(g_parse_errors.CopyAsString(t_errors.Out()));
        // A newline is put in front of the text before the search, so a 301 in the first line is
        // found just like one further down, while a number that merely ends in 301 is not taken
        // for it.
        std::string t_text = ZVStringGetCString(t_errors.Get());
        // The expression parser adds its own lines; the statement's number is among them or absent.
        bool t_has_301 = ("\n" + t_text).find("\n301,") != std::string::npos;
        EXPECT_EQ(t_has_301, t_case.error == 301) << t_case.line << ": " << t_text;
    }
}

TEST_F(InstallerStatementsTest, HostVerbsAnswerFromThisHost)
{
    std::ofstream(m_folder / "file.txt") << "x";
    char t_exe[4096];
    // The link /proc/self/exe leads to the running program. readlink does not end the text with a
    // zero, so one byte of the buffer is kept free for the terminator set below.
    ssize_t t_length = readlink("/proc/self/exe", t_exe, sizeof(t_exe) - 1);
    ASSERT_GT(t_length, 0);
    t_exe[t_length] = '\0';
    EXPECT_EQ(Run("  _internal canDeleteFile " + Quote(m_folder / "file.txt") + "\n  put the result into gR\n"
                  "  _internal canDeleteFile " + Quote(m_folder / "missing.txt") + "\n  put \",\" & the result after gR\n"
                  "  _internal canDeleteFile " + Quote(m_folder) + "\n  put \",\" & the result after gR\n"
                  "  _internal canDeleteKey \"hkcu\\Software\\Nothing\"\n  put \",\" & the result after gR\n"
                  "  _internal listTasksWithModule \"" + std::string(t_exe) + "\"\n  put the result into gS\n"
                  "  _internal listTasksWithModule \"/no/such/module.so\"\n  put the result into gT\n"
                  "  _internal bounce\n  _internal bounceCancel\n"
                  "  _internal showBalloon \"Title\" \"Text\"\n"),
              kZVExecStatusNormal);
    // In order: an existing file, a missing file, a folder and a registry key. Only the existing
    // file can be deleted as a file.
    EXPECT_EQ(Global("gR"), "true,false,false,false");
    // This process maps its own program: its line is there, with the empty description.
    std::string t_lines = "\n" + Global("gS") + "\n";
    // The newlines on both sides make the match cover a whole line, so a longer path that merely
    // contains this one does not count.
    EXPECT_NE(t_lines.find("\n" + std::string(t_exe) + ",\n"), std::string::npos) << t_lines;
    EXPECT_EQ(Global("gT"), "");
}

// Links can stand in three places: in the folders that the entry's own name adds, in the script's
// folder before them, and at the file itself. The first is refused, the second is followed and the
// third is replaced.
TEST_F(InstallerStatementsTest, ExtractNeverWritesThroughALinkAmongTheEntrysFolders)
{
    fs::path t_zip = WriteZip("p.zip", {{"link/x.txt", "x", 0},
                                        {"sub/link/y.txt", "y", 0},
                                        {"sub/z.txt", "z", 0},
                                        {"./sub/w.txt", "w", 0},
                                        {"f.txt", "f", 0}});
    fs::path t_target = m_folder / "target", t_outside = m_folder / "outside";
    fs::create_directories(t_target / "sub");
    fs::create_directories(t_outside);
    // If this link or the nested one below were followed, x.txt or y.txt would turn up in the
    // outside folder, which is checked at the end.
    fs::create_directory_symlink(t_outside, t_target / "link");
    fs::create_directory_symlink(t_outside, t_target / "sub" / "link");
    std::ofstream(t_outside / "victim") << "untouched";
    fs::create_symlink(t_outside / "victim", t_target / "f.txt");
    // The script's own folder may be reached through a link.
    fs::create_directory_symlink(t_target, m_folder / "alias");

    const struct
    {
        const char *entry;
        fs::path to;
        const char *result;
    } kCases[] = {
        {"link/x.txt", t_target / "link/x.txt", "could not open file"},
        {"sub/link/y.txt", t_target / "sub/link/y.txt", "could not open file"},
        {"sub/z.txt", m_folder / "alias/sub/z.txt", ""},
        {"./sub/w.txt", t_target / "./sub/w.txt", ""},
        // A link in the file's own place is replaced, not followed.
        {"f.txt", t_target / "f.txt", ""},
    };
    for (const auto &t_case : kCases)
    {
        SCOPED_TRACE(t_case.entry);
        // Each round asks for the archive to be opened again. From the second round on it is open
        // already, so that line changes nothing and the extraction uses the same archive.
        ASSERT_EQ(Run(Open(t_zip) + "  _internal payload extract \"" + t_case.entry + "\" to " + Quote(t_case.to) +
                      "\n  put the result into gR\n"),
                  kZVExecStatusNormal);
        EXPECT_EQ(Global("gR"), t_case.result);
    }
    std::vector<std::string> t_outside_names;
    for (const auto &t_entry : fs::directory_iterator(t_outside))
        t_outside_names.push_back(t_entry.path().filename().string());
    // Only the file put there by the test may be in the outside folder.
    EXPECT_EQ(t_outside_names, (std::vector<std::string>{"victim"}));
    EXPECT_EQ(ReadFile(t_outside / "victim"), "untouched");
    // The file was written through the alias and is read here by its real path, which shows that
    // it landed in the folder behind the link.
    EXPECT_EQ(ReadFile(t_target / "sub/z.txt"), "z");
    EXPECT_EQ(ReadFile(t_target / "sub/w.txt"), "w");
    // The link was replaced by an ordinary file holding the entry's data, while the file it
    // pointed to kept its text.
    EXPECT_FALSE(fs::is_symlink(t_target / "f.txt"));
    EXPECT_EQ(ReadFile(t_target / "f.txt"), "f");
}
