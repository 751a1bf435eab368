/*
 * Exercises the system layer against the Linux process it runs in: command-line capture, dynamic
 * libraries, random data, error codes, the architecture and the standard streams. The suite starts
 * the layer once and its tests share that running instance, so a command line recorded by one test
 * is still there for the next. A test that ends the layer starts it again before it returns,
 * because the tests after it and the suite's tear-down expect it running. Results are compared
 * with sources outside the layer where there are any, such as /proc/self/exe, /proc/self/cmdline
 * and errno.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/proper_list.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/system.h"
#include "tests/foundation/utf8_text.h"

namespace
{
// The elements are cast without a check, so the list must hold strings only. Order, duplicates and
// empty texts are kept, which lets a result be compared directly with a vector of expected words.
std::vector<std::string> TextsOf(ZVProperListRef p_list)
{
    std::vector<std::string> t_texts;
    for (uint32_t i = 0; i < ZVProperListGetLength(p_list); i++)
        t_texts.push_back(Utf8Of(static_cast<ZVStringRef>(ZVProperListFetchElementAtIndex(p_list, i))));
    return t_texts;
}

// Takes the path from the kernel's link to the running executable, so it does not depend on the
// name the program was started by.
std::string ProgramPath()
{
    char t_path[4096];
    // readlink writes no terminating null, so the string is built from the returned length. On
    // failure the length is -1 and the result is empty.
    ssize_t t_length = readlink("/proc/self/exe", t_path, sizeof t_path);
    return t_length > 0 ? std::string(t_path, size_t(t_length)) : std::string();
}

// The system layer is started for the suite, as the program starts it after the foundation.
class SystemTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ZVSInitialize()); }
    static void TearDownTestSuite() { ZVSFinalize(); }
    // Runs after each test, also after one that a failed ASSERT cut short. A test that provokes an
    // error must catch or reset it itself; the reset here keeps a leftover from failing the next
    // test as well.
    void TearDown() override
    {
        EXPECT_FALSE(ZVErrorIsPending());
        ZVErrorReset();
    }
};

// ---- Command line

TEST_F(SystemTest, CaptureRecordsTheFirstWordAsNameAndTheRestAsArguments)
{
    struct Case
    {
        // The words as main would receive them, the program's name first.
        std::vector<const char *> words;
        std::string name;
        std::vector<std::string> arguments;
    };
    // No words give an empty name and no arguments, and a single word gives a name only. The last
    // case keeps the directory in the name, a space and an accented letter within one argument,
    // and an empty last word as an argument of its own.
    const Case t_cases[] = {
        {{}, "", {}},
        {{"quorvane"}, "quorvane", {}},
        {{"/opt/qv/quorvane", "-ui", "caf\xC3\xA9 stack.qv", ""}, "/opt/qv/quorvane", {"-ui", "caf\xC3\xA9 stack.qv", ""}},
    };
    for (const Case &t_case : t_cases)
    {
        // The data pointer of an empty vector may be null, so the count of 0 alone has to tell the
        // capture that there is nothing to read.
        ASSERT_TRUE(ZVSCommandLineCapture(uint32_t(t_case.words.size()), t_case.words.data()));
        ZVAutoRelease<ZVStringRef> t_name;
        ZVAutoRelease<ZVProperListRef> t_arguments;
        ASSERT_TRUE(ZVSCommandLineGetName(t_name.Out()));
        ASSERT_TRUE(ZVSCommandLineGetArguments(t_arguments.Out()));
        EXPECT_EQ(t_case.name, Utf8Of(t_name));
        EXPECT_EQ(t_case.arguments, TextsOf(t_arguments));
    }
}

TEST_F(SystemTest, CaptureFromTheProcessSeesThisProgramsOwnArguments)
{
    ASSERT_TRUE(ZVSCommandLineCaptureProcess());
    ZVAutoRelease<ZVStringRef> t_name;
    ZVAutoRelease<ZVProperListRef> t_arguments;
    ASSERT_TRUE(ZVSCommandLineGetName(t_name.Out()));
    ASSERT_TRUE(ZVSCommandLineGetArguments(t_arguments.Out()));
    // The test program was started by some name of its own file; gtest's own arguments follow, if any.
    std::string t_recorded = Utf8Of(t_name);
    std::string t_program = ProgramPath();
    // Only the last path components are compared, since the recorded name may be relative while
    // the kernel's path is absolute. For a name without a slash rfind gives npos, and npos + 1
    // wraps to 0, so the whole name is taken.
    EXPECT_EQ(t_program.substr(t_program.rfind('/') + 1), t_recorded.substr(t_recorded.rfind('/') + 1));
    std::ifstream t_file("/proc/self/cmdline", std::ios::binary);
    std::string t_cmdline((std::istreambuf_iterator<char>(t_file)), std::istreambuf_iterator<char>());
    // Each word in /proc/self/cmdline ends with a null byte, so counting the nulls counts the
    // words, empty ones included. A start with one option holds two nulls and must give a list of
    // one argument.
    size_t t_words = 0;
    for (char c : t_cmdline)
        t_words += c == '\0';
    EXPECT_EQ(t_words - 1, ZVProperListGetLength(t_arguments));
}

TEST_F(SystemTest, SettersReplaceTheRecordedValuesAndGettersDefaultToEmpty)
{
    // A restart drops what earlier tests recorded; without it the getters would not show their
    // defaults.
    ZVSFinalize();
    ASSERT_TRUE(ZVSInitialize());
    ZVAutoRelease<ZVStringRef> t_text;
    ZVAutoRelease<ZVProperListRef> t_list;
    ASSERT_TRUE(ZVSCommandLineGetName(t_text.Out()));
    EXPECT_EQ("", Utf8Of(t_text));
    ASSERT_TRUE(ZVSCommandLineGetFilename(t_text.Out()));
    EXPECT_EQ("", Utf8Of(t_text));
    ASSERT_TRUE(ZVSCommandLineGetArguments(t_list.Out()));
    EXPECT_EQ(0u, ZVProperListGetLength(t_list));

    // The filename and the name are different texts, so a getter that returned the other one's
    // value would be noticed.
    ZVAutoRelease<ZVStringRef> t_file(MakeUtf8String("/usr/bin/quorvane")), t_name(MakeUtf8String("qv"));
    ASSERT_TRUE(ZVSCommandLineSetFilename(t_file));
    ASSERT_TRUE(ZVSCommandLineSetName(t_name));
    ZVValueRef t_values[] = {MakeUtf8String("a"), MakeUtf8String("b")};
    ZVAutoRelease<ZVProperListRef> t_arguments;
    ASSERT_TRUE(ZVProperListCreate(t_values, 2, t_arguments.Out()));
    // The test gives up its own references once the list exists. Reading "a" and "b" back at the
    // end relies on the list holding references of its own.
    ZVValueRelease(t_values[0]);
    ZVValueRelease(t_values[1]);
    ASSERT_TRUE(ZVSCommandLineSetArguments(t_arguments));

    ASSERT_TRUE(ZVSCommandLineGetFilename(t_text.Out()));
    EXPECT_EQ("/usr/bin/quorvane", Utf8Of(t_text));
    ASSERT_TRUE(ZVSCommandLineGetName(t_text.Out()));
    EXPECT_EQ("qv", Utf8Of(t_text));
    ASSERT_TRUE(ZVSCommandLineGetArguments(t_list.Out()));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), TextsOf(t_list));
}

// ---- Libraries

TEST_F(SystemTest, ASystemLibraryLoadsAndItsSymbolsCanBeCalled)
{
    ZVAutoRelease<ZVStringRef> t_path(MakeUtf8String("libm.so.6")), t_cos(MakeUtf8String("cos")),
        t_absent(MakeUtf8String("no_such_symbol_here"));
    ZVAutoRelease<ZVCustomValueRef> t_library;
    ASSERT_TRUE(ZVSLibraryCreateWithPath(t_path, t_library.Out()));
    EXPECT_EQ(kZVSLibraryTypeInfo, ZVValueGetTypeInfo(t_library));
    // The symbol carries no signature, so the cast supplies it. It must match the C function,
    // double to double, or the call is undefined.
    auto t_function = reinterpret_cast<double (*)(double)>(ZVSLibraryLookupSymbol(t_library, t_cos));
    ASSERT_NE(nullptr, t_function);
    // The cosine of 0 is exactly 1, so no tolerance is needed.
    EXPECT_EQ(1.0, t_function(0.0));
    // An absent symbol is told by null alone: the check after the test would fail if an error were
    // left pending.
    EXPECT_EQ(nullptr, ZVSLibraryLookupSymbol(t_library, t_absent));

    ZVAutoRelease<ZVStringRef> t_native, t_engine;
    ASSERT_TRUE(ZVSLibraryCopyNativePath(t_library, t_native.Out()));
    ASSERT_TRUE(ZVSLibraryCopyPath(t_library, t_engine.Out()));
    std::string t_full = Utf8Of(t_native);
    // The library was asked for by a bare file name, yet the path must be the full one it was
    // found at.
    EXPECT_EQ('/', t_full[0]);
    EXPECT_EQ("/libm.so.6", t_full.substr(t_full.rfind('/')));
    EXPECT_EQ(0, access(t_full.c_str(), R_OK));
    EXPECT_EQ(t_full, Utf8Of(t_engine));
}

TEST_F(SystemTest, ValuesOfOneModuleAreEqualHowEverTheyWereMade)
{
    ZVAutoRelease<ZVStringRef> t_path(MakeUtf8String("libm.so.6")), t_cos(MakeUtf8String("cos")), t_z(MakeUtf8String("libz.so.1"));
    ZVAutoRelease<ZVCustomValueRef> t_by_path, t_again, t_by_address, t_other;
    ASSERT_TRUE(ZVSLibraryCreateWithPath(t_path, t_by_path.Out()));
    ASSERT_TRUE(ZVSLibraryCreateWithPath(t_path, t_again.Out()));
    // The address of cos lies inside the loaded library, which is enough to find the module it
    // belongs to.
    ASSERT_TRUE(ZVSLibraryCreateWithAddress(ZVSLibraryLookupSymbol(t_by_path, t_cos), t_by_address.Out()));
    ASSERT_TRUE(ZVSLibraryCreateWithPath(t_z, t_other.Out()));
    EXPECT_TRUE(ZVValueIsEqualTo(t_by_path, t_again));
    EXPECT_TRUE(ZVValueIsEqualTo(t_by_path, t_by_address));
    // Equal values must hash alike, or a hash table would hold one module under two keys.
    EXPECT_EQ(ZVValueHash(t_by_path), ZVValueHash(t_by_address));
    EXPECT_FALSE(ZVValueIsEqualTo(t_by_path, t_other));
    // A library has no description.
    ZVAutoRelease<ZVStringRef> t_description;
    EXPECT_FALSE(ZVValueCopyDescription(t_by_path, t_description.Out()));
    ZVErrorReset();
}

// Not called: only its address is used, as a place inside the test program's own module.
void FunctionOfThisProgram() {}

TEST_F(SystemTest, TheProgramItselfIsALibraryWithItsOwnFilePath)
{
    ZVAutoRelease<ZVCustomValueRef> t_self;
    ASSERT_TRUE(ZVSLibraryCreateWithAddress(reinterpret_cast<const void *>(&FunctionOfThisProgram), t_self.Out()));
    ZVAutoRelease<ZVStringRef> t_path, t_symbol(MakeUtf8String("strlen"));
    ASSERT_TRUE(ZVSLibraryCopyPath(t_self, t_path.Out()));
    EXPECT_EQ(ProgramPath(), Utf8Of(t_path));
    // The program's handle looks symbols up in the program and the libraries it was linked with (its own
    // functions only when it is linked to export them).
    EXPECT_NE(nullptr, ZVSLibraryLookupSymbol(t_self, t_symbol));
}

TEST_F(SystemTest, LoadingAMissingLibraryFailsWithNoErrorAndABadPathWithTheInvalidPathError)
{
    // The first path is well formed but names no file. The second is refused for its form, which
    // is a different kind of failure: it raises an error besides returning false.
    ZVAutoRelease<ZVStringRef> t_missing(MakeUtf8String("/no/such/library.so")), t_bad(MakeUtf8String("C:\\lib.dll"));
    ZVAutoRelease<ZVCustomValueRef> t_library;
    EXPECT_FALSE(ZVSLibraryCreateWithPath(t_missing, t_library.Out()));
    EXPECT_FALSE(ZVErrorIsPending());
    EXPECT_FALSE(ZVSLibraryCreateWithPath(t_bad, t_library.Out()));
    ZVErrorRef t_error = nullptr;
    // Catching ends the pending state and hands over a reference, which is released below.
    ASSERT_TRUE(ZVErrorCatch(t_error));
    EXPECT_EQ(kZVSFileInvalidPathErrorTypeInfo, ZVErrorGetTypeInfo(t_error));
    ZVValueRelease(t_error);
}

TEST_F(SystemTest, ANameWithoutASuffixIsAlsoTriedAsASharedObject)
{
    // libz.so is what the build links against, so it is on every machine that builds this.
    ZVAutoRelease<ZVStringRef> t_bare(MakeUtf8String("libz")), t_crc(MakeUtf8String("crc32"));
    ZVAutoRelease<ZVCustomValueRef> t_library;
    ASSERT_TRUE(ZVSLibraryCreateWithPath(t_bare, t_library.Out()));
    // crc32 is a zlib function, so finding it shows that the right library was loaded.
    EXPECT_NE(nullptr, ZVSLibraryLookupSymbol(t_library, t_crc));
}

// ---- Random

TEST_F(SystemTest, RandomDataHasTheLengthAskedForAndDiffersEachTime)
{
    ZVAutoRelease<ZVDataRef> t_none, t_first, t_second;
    // A length of zero is a valid request and gives an empty value.
    ASSERT_TRUE(ZVSRandomData(0, t_none.Out()));
    EXPECT_EQ(0u, ZVDataGetLength(t_none));
    // Large enough that the kernel may deliver it in pieces.
    ASSERT_TRUE(ZVSRandomData(100000, t_first.Out()));
    ASSERT_TRUE(ZVSRandomData(100000, t_second.Out()));
    EXPECT_EQ(100000u, ZVDataGetLength(t_first));
    EXPECT_FALSE(ZVDataIsMutable(t_first));
    // Two equal blocks of this size are practically impossible from a random source.
    EXPECT_FALSE(ZVDataIsEqualTo(t_first, t_second));
    // Every byte value turns up in 100000 random bytes; a block left partly unfilled would show as zeros.
    std::vector<int> t_counts(256);
    const byte_t *t_bytes = ZVDataGetBytePtr(t_first);
    for (uint32_t i = 0; i < 100000; i++)
        t_counts[t_bytes[i]]++;
    // Each value is expected about 391 times (100000 / 256) with a standard deviation near 20, so
    // 250 lies some seven deviations below and a chance failure is very unlikely.
    for (int t_count : t_counts)
        EXPECT_GT(t_count, 250);
    // A stretch of only 300 unfilled bytes would lift the count of zeros to about 690.
    EXPECT_LT(t_counts[0], 600);
}

TEST_F(SystemTest, RandomRealsLieInTheHalfOpenUnitInterval)
{
    // The least and the most start at opposite ends of the interval, so the first draw sets both.
    double t_sum = 0, t_least = 1, t_most = 0;
    const int kDraws = 100000;
    for (int i = 0; i < kDraws; i++)
    {
        double t_real = ZVSRandomReal();
        ASSERT_FALSE(std::isnan(t_real));
        ASSERT_GE(t_real, 0.0);
        ASSERT_LT(t_real, 1.0);
        t_sum += t_real;
        t_least = std::min(t_least, t_real);
        t_most = std::max(t_most, t_real);
    }
    // Uniform: the mean is within a few standard errors (0.29 / sqrt(n)) of one half, the ends are reached.
    EXPECT_NEAR(0.5, t_sum / kDraws, 0.005);
    // Of 100000 draws about 100 fall below 0.001 and as many above 0.999, so missing either end by
    // chance is out of the question.
    EXPECT_LT(t_least, 0.001);
    EXPECT_GT(t_most, 0.999);
}

// ---- Errors and build facts

TEST_F(SystemTest, TheLastErrorAndItsDescription)
{
    ZVSErrorReset();
    EXPECT_EQ(0u, ZVSErrorGetCode());
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVSErrorGetDescription(ZVSErrorGetCode(), t_text.Out()));
    // Code 0 means no error and has an empty description, not a text such as "Success".
    EXPECT_EQ("", Utf8Of(t_text));

    EXPECT_EQ(-1, access("/no/such/file", R_OK));
    // Copied at once, since a later library call may change errno.
    uint32_t t_code = ZVSErrorGetCode();
    EXPECT_EQ(uint32_t(ENOENT), t_code);
    ASSERT_TRUE(ZVSErrorGetDescription(t_code, t_text.Out()));
    EXPECT_EQ("No such file or directory", Utf8Of(t_text));
}

TEST_F(SystemTest, TheArchitectureIsThisMachines)
{
    ZVAutoRelease<ZVStringRef> t_architecture;
    ASSERT_TRUE(ZVSInfoGetArchitecture(t_architecture.Out()));
    // The expected name is fixed, so this holds for 64-bit x86 builds only.
    EXPECT_EQ("x86_64", Utf8Of(t_architecture));
}

TEST_F(SystemTest, TheLayerStartsAgainAfterItEnded)
{
    ZVSFinalize();
    ASSERT_TRUE(ZVSInitialize());
    EXPECT_NE(nullptr, kZVSFileIOErrorTypeInfo);
    ZVAutoRelease<ZVStringRef> t_path(MakeUtf8String("libm.so.6"));
    ZVAutoRelease<ZVCustomValueRef> t_library;
    EXPECT_TRUE(ZVSLibraryCreateWithPath(t_path, t_library.Out()));
}

// The engine starts the layer itself when a host has not; a host that starts it afterwards (to load a module
// of its own) must find it running, with the program's command line and the types it registered untouched.
TEST_F(SystemTest, AStartWhileStartedKeepsTheLayerAsItIs)
{
    const char *const t_words[] = {"quorvane", "-ui"};
    ASSERT_TRUE(ZVSCommandLineCapture(2, t_words));
    // Types are compared by pointer: the same pointer after the second start means the type was
    // not registered anew.
    ZVTypeInfoRef t_file_error = kZVSFileIOErrorTypeInfo;
    ASSERT_TRUE(ZVSInitialize());
    EXPECT_FALSE(ZVErrorIsPending());
    EXPECT_EQ(t_file_error, kZVSFileIOErrorTypeInfo);
    ZVAutoRelease<ZVStringRef> t_name;
    ZVAutoRelease<ZVProperListRef> t_arguments;
    ASSERT_TRUE(ZVSCommandLineGetName(t_name.Out()));
    ASSERT_TRUE(ZVSCommandLineGetArguments(t_arguments.Out()));
    EXPECT_EQ("quorvane", Utf8Of(t_name));
    EXPECT_EQ(std::vector<std::string>{"-ui"}, TextsOf(t_arguments));
    // One end still ends it, and the next start begins afresh.
    ZVSFinalize();
    // Ending clears the type pointer although the layer was started twice, so starts are not
    // counted.
    EXPECT_EQ(nullptr, kZVSFileIOErrorTypeInfo);
    ASSERT_TRUE(ZVSInitialize());
    EXPECT_NE(nullptr, kZVSFileIOErrorTypeInfo);
}

// ---- Standard streams

TEST_F(SystemTest, StandardStreamsAreCachedUntilTheRuntimesStreamChanges)
{
    ZVAutoRelease<ZVStreamRef> t_first, t_second, t_input, t_error;
    ASSERT_TRUE(ZVSStreamGetStandardOutput(t_first.Out()));
    ASSERT_TRUE(ZVSStreamGetStandardOutput(t_second.Out()));
    EXPECT_EQ(t_first.Get(), t_second.Get());
    ASSERT_TRUE(ZVSStreamGetStandardInput(t_input.Out()));
    ASSERT_TRUE(ZVSStreamGetStandardError(t_error.Out()));
    EXPECT_NE(t_first.Get(), t_input.Get());
    EXPECT_NE(t_first.Get(), t_error.Get());
    EXPECT_TRUE(ZVStreamIsReadable(t_input));
    EXPECT_TRUE(ZVStreamIsWritable(t_error));

    // With standard output replaced, the next request wraps the new stream, and writes land in it.
    FILE *t_saved = stdout;
    FILE *t_capture = tmpfile();
    ASSERT_NE(nullptr, t_capture);
    // Assigning to stdout works with glibc, where it is a variable; the C standard does not
    // promise it.
    stdout = t_capture;
    ZVAutoRelease<ZVStreamRef> t_replaced;
    // The results are kept and asserted later, because a failing ASSERT would leave the test with
    // stdout still replaced.
    bool t_got = ZVSStreamGetStandardOutput(t_replaced.Out());
    // Sixteen bytes: fourteen of text, a null and "!". The length is passed, so the null does not
    // end the write.
    bool t_wrote = t_got && ZVStreamWrite(t_replaced, "to the capture\0!", 16);
    stdout = t_saved;
    ASSERT_TRUE(t_got);
    ASSERT_TRUE(t_wrote);
    EXPECT_NE(t_first.Get(), t_replaced.Get());

    char t_back[16] = {};
    // rewind also writes out what is still buffered, so the bytes can be read back.
    rewind(t_capture);
    EXPECT_EQ(16u, fread(t_back, 1, 16, t_capture));
    EXPECT_EQ(std::string("to the capture\0!", 16), std::string(t_back, 16));
    // The stream value over the capture goes before the capture is closed.
    t_replaced.Reset();
    ZVAutoRelease<ZVStreamRef> t_restored;
    // The layer caches its stream, so asking again before the close moves the cache from the
    // capture back to the real standard output.
    ASSERT_TRUE(ZVSStreamGetStandardOutput(t_restored.Out()));
    fclose(t_capture);
}
} // namespace
