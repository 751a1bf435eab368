// The file bodies below the script language: the encoding names of open, the URL form of launch, and reads
// from a device that waits for data, which a script cannot set up on its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/exec/exec_files.h"
#include "engine/exec/exec_processes.h"
#include "foundation/string.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

TEST(FileEncodingNameTest, NamesReduceToLettersAndDigitsBeforeTheLookup)
{
    // The last column holds the encoding number when known is true and the error code otherwise.
    // "UTF-32 BE" loses its hyphen and space and matches as encoding 8. Recognised names without
    // support here, such as "MacRoman", give 843, while unknown ones, the empty name included,
    // give 842.
    const struct
    {
        const char *name;
        bool known;
        uint32_t encoding_or_error;
    } kCases[] = {
        {"UTF-8", true, 2},       {"utf8", true, 2},       {"utf-08", true, 2},      {"UTF-16", true, 3},
        {"utf_16LE", true, 4},    {"UTF-16BE", true, 5},   {"UTF32", true, 6},       {"utf-32le", true, 7},
        {"UTF-32 BE", true, 8},   {"native", true, 1},     {"CP-1252", true, 1},     {"Binary", true, 9},
        {"MacRoman", false, 843}, {"ASCII", false, 843},   {"ISO-8859-1", false, 843}, {"utf7", false, 842},
        {"", false, 842},         {"utf-16-le-x", false, 842},
    };
    for (const auto &t_case : kCases)
    {
        ZVAutoRelease<ZVStringRef> t_name;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.name, t_name.Out()));
        uint32_t t_encoding = 0, t_error = 0;
        bool t_known = ZVFileTextEncodingFromName(t_name.Get(), t_encoding, t_error);
        EXPECT_EQ(t_known, t_case.known) << t_case.name;
        // Just one of the two out-parameters carries meaning, so the outcome of the lookup picks
        // which one is compared.
        EXPECT_EQ(t_known ? t_encoding : t_error, t_case.encoding_or_error) << t_case.name;
    }
}

TEST(FileEncodingNameTest, FileEncodingsMapToTheFoundationsStringEncodings)
{
    // The position in this array is the file encoding number, so the order matters: entry 2 is
    // UTF-8, the number that "UTF-8" gives in the test above. Entries 0, 1 and 9 all map to
    // native, 9 being what "Binary" gives.
    const uint32_t kExpected[] = {kZVStringEncodingNative,  kZVStringEncodingNative,  kZVStringEncodingUTF8,
                                  kZVStringEncodingUTF16,   kZVStringEncodingUTF16LE, kZVStringEncodingUTF16BE,
                                  kZVStringEncodingUTF32,   kZVStringEncodingUTF32LE, kZVStringEncodingUTF32BE,
                                  kZVStringEncodingNative};
    for (uint32_t i = 0; i < sizeof(kExpected) / sizeof(kExpected[0]); i++)
        EXPECT_EQ(ZVFileTextEncodingToStringEncoding(i), kExpected[i]) << i;
}

TEST(LaunchUrlTest, BytesOutsideTheUrlSetArePercentEncodedExceptInFileUrls)
{
    // The percent sign passes through, so the %41 already in the second URL is not escaped twice.
    // The byte \xe9 becomes the single escape %E9, which shows that native bytes are encoded and
    // not their UTF-8 form. The file: URL keeps its space.
    const struct
    {
        const char *url;
        const char *encoded;
    } kCases[] = {
        {"http://example.com/a b", "http://example.com/a%20b"},
        {"http://x/?q=1&r=$-_.+!*'(),;:@#%41", "http://x/?q=1&r=$-_.+!*'(),;:@#%41"},
        {"http://x/\xe9<>\"", "http://x/%E9%3C%3E%22"},
        {"file:/tmp/a b", "file:/tmp/a b"},
    };
    for (const auto &t_case : kCases)
    {
        ZVAutoRelease<ZVStringRef> t_url, t_encoded;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.url, t_url.Out()));
        ASSERT_TRUE(ZVFilesEncodeLaunchUrl(t_url.Get(), t_encoded.Out()));
        EXPECT_STREQ(ZVStringGetCString(t_encoded.Get()), t_case.encoded) << t_case.url;
    }
}

// A FIFO stands for a device: its writer end is held open by the test, so a read finds nothing and waits.
class DriverReadTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // mkdtemp writes the chosen name over the X characters, so the template has to be a
        // writable array.
        char t_template[] = "/tmp/qv_driver_XXXXXX";
        ASSERT_NE(mkdtemp(t_template), nullptr);
        m_folder = t_template;
        m_fifo = m_folder + "/device";
        ASSERT_EQ(mkfifo(m_fifo.c_str(), 0600), 0);
        // Opening for both reading and writing lets the open succeed on Linux while no reader
        // exists; write-only with O_NONBLOCK would fail there. Because this descriptor keeps a
        // writer alive, a read on the empty FIFO finds no end of file and has to wait.
        m_writer = open(m_fifo.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(m_writer, 0);
    }
    void TearDown() override
    {
        // The script leaves its driver open, so the engine's files are closed before the FIFO and
        // its folder are removed.
        ZVOpenFilesCloseAll();
        // TearDown runs even when an assertion in SetUp failed, and then m_writer may still be -1.
        if (m_writer >= 0)
            close(m_writer);
        // rmdir takes an empty folder only, so the FIFO goes first.
        unlink(m_fifo.c_str());
        rmdir(m_folder.c_str());
        ScriptTest::TearDown();
    }
    std::string m_folder, m_fifo;
    int m_writer = -1;
};

TEST_F(DriverReadTest, ADeviceThatSendsNothingTimesOutInQuarterSecondSlices)
{
    auto t_start = std::chrono::steady_clock::now();
    // The result of open is kept in gR before the read sets the result anew. With 500 milliseconds
    // allowed, two slices of 250 fit.
    ASSERT_EQ(Run("  open driver \"" + m_fifo + "\" for read\n"
                  "  put the result into gR\n"
                  "  read from driver \"" + m_fifo + "\" for 1 char in 500 milliseconds\n"
                  "  put it & \"|\" & the result into gS\n"),
              kZVExecStatusNormal);
    // The measured time also covers opening the driver and running the script, so only a lower
    // bound is checked; 0.45 leaves a little room below the nominal half second.
    double t_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t_start).count();
    EXPECT_EQ(Global("gR"), "");
    EXPECT_EQ(Global("gS"), "|timed out");
    // Two slices pass before the third would overrun the time-out.
    EXPECT_GE(t_seconds, 0.45);
}

TEST_F(DriverReadTest, ADeviceReadGetsWhatArrivesAndStopsAtTheTerminator)
{
    // All five bytes wait in the FIFO before the script starts. The first read takes "ab" and the
    // line feed, terminator included, and must leave "cd" for the second, which then has its two
    // characters without waiting for the time-out.
    ASSERT_EQ(write(m_writer, "ab\ncd", 5), 5);
    ASSERT_EQ(Run("  open driver \"" + m_fifo + "\" for read\n"
                  "  read from driver \"" + m_fifo + "\" until return in 1 second\n"
                  "  put it & \"|\" & the result into gR\n"
                  "  read from driver \"" + m_fifo + "\" for 2 chars in 1 second\n"
                  "  put it & \"|\" & the result into gS\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "ab\n|");
    EXPECT_EQ(Global("gS"), "cd|");
}

// The counted reads of native text: lines stop after the n-th line feed, words after the n-th word end, and
// the binary number units read host-order values.
class CountedReadTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        char t_template[] = "/tmp/qv_counted_XXXXXX";
        int t_fd = mkstemp(t_template);
        ASSERT_GE(t_fd, 0);
        // Only the unique name is needed; Write opens the file again by its path.
        close(t_fd);
        m_path = t_template;
    }
    void TearDown() override
    {
        ZVOpenFilesCloseAll();
        unlink(m_path.c_str());
        ScriptTest::TearDown();
    }
    void Write(const std::string &p_bytes)
    {
        // Mode "wb" truncates, so a second Write in one test replaces the earlier content. Closing
        // the file flushes it before a script opens it.
        FILE *t_file = fopen(m_path.c_str(), "wb");
        ASSERT_NE(t_file, nullptr);
        fwrite(p_bytes.data(), 1, p_bytes.size(), t_file);
        fclose(t_file);
    }
    std::string m_path;
};

TEST_F(CountedReadTest, LinesAndWordsCountTheirEnds)
{
    // The CR LF pair arrives as one line feed and counts as one line end, so three lines stop
    // before "l4".
    Write("l1\r\nl2\nl3\nl4");
    ASSERT_EQ(Run("  open file \"" + m_path + "\" for read\n"
                  "  read from file \"" + m_path + "\" for 3 lines\n"
                  "  put it into gR\n"
                  "  close file \"" + m_path + "\"\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "l1\nl2\nl3\n");

    // Two spaces after "one" end a single word, and the read stops after the one space that
    // follows "two". The rest has no comma, so asking for one item runs to the end of the file and
    // reports eof.
    Write("one  two three four");
    ASSERT_EQ(Run("  open file \"" + m_path + "\" for read\n"
                  "  read from file \"" + m_path + "\" for 2 words\n"
                  "  put it into gR\n"
                  "  read from file \"" + m_path + "\" for 1 items\n"
                  "  put it & \"|\" & the result into gS\n"
                  "  close file \"" + m_path + "\"\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "one  two ");
    EXPECT_EQ(Global("gS"), "three four|eof");
}

TEST_F(CountedReadTest, BinaryNumbersAreReadInHostOrderAndJoinedByCommas)
{
    // The length is given because the second byte is zero and would end a C string. On a
    // little-endian host 01 00 is 1, ff ff is -1 as int2, and fe ff ff ff is -2 in four bytes.
    Write(std::string("\x01\x00\xff\xff\xfe\xff\xff\xff", 8));
    ASSERT_EQ(Run("  open file \"" + m_path + "\" for binary read\n"
                  "  read from file \"" + m_path + "\" for 2 int2\n"
                  "  put it into gR\n"
                  "  read from file \"" + m_path + "\" for 1 int8\n"
                  "  put it & \"|\" & the result into gS\n"
                  "  read from file \"" + m_path + "\" at 1 for 4 uint1\n"
                  "  put it into gT\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "1,-1");
    // int8 takes four bytes, as files of earlier engines hold it.
    EXPECT_EQ(Global("gS"), "-2|");
    // Reading at 1 goes back to the first byte, so positions count from 1. The same bytes that
    // gave 1,-1 now read unsigned, one at a time.
    EXPECT_EQ(Global("gT"), "1,0,255,255");
}

TEST_F(CountedReadTest, ABinaryWriteOfSomethingNotANumberIsAnError)
{
    // The bad item stands in the middle so that the size check below also proves that the valid 1
    // before it was not written.
    EXPECT_EQ(Run("  open file \"" + m_path + "\" for binary write\n"
                  "  write \"1,x,3\" to file \"" + m_path + "\" as int4\n"),
              kZVExecStatusError);
    // The script stopped at the error with the file still open. Closing it first lets any buffered
    // bytes reach the file, where stat would count them.
    ZVOpenFilesCloseAll();
    struct stat t_stat;
    ASSERT_EQ(stat(m_path.c_str(), &t_stat), 0);
    EXPECT_EQ(t_stat.st_size, 0);
}

} // namespace
