// The installer builder as a process: what it refuses to build, and why.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/installer/zip_fixture.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace
{

// Runs the builder executable on inputs written to a scratch folder and judges it by exit code,
// printed text and whether an installer file appears. A test passes bytes to Write, puts the
// returned path into the option string for Build, then looks at the fixed output path under
// m_folder. Both helpers need the folder that SetUp makes, and TearDown deletes it with everything
// in it.
class BuildInstallerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id keeps simultaneous runs apart, and the test name keeps the tests of one
        // process apart, so no test finds another's output.
        m_folder = fs::path(testing::TempDir()) / ("build_installer_" + std::to_string(getpid()) + "_" +
                                                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Write(const std::string &p_name, const std::string &p_bytes)
    {
        fs::path t_path = m_folder / p_name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the builder process opens it. Binary mode keeps the bytes exactly as
        // given.
        std::ofstream(t_path, std::ios::binary) << p_bytes;
        return t_path.string();
    }

    // The builder with the program as engine and the given options; both output streams.
    ProcessResult Build(const std::string &p_options)
    {
        // The single quotes keep paths with spaces whole, but a path containing a single quote
        // would break the command. p_options is pasted in as it stands, so callers must quote
        // their own paths.
        return RunCommand(std::string("'") + QV_BUILDER_PATH + "' --engine '" + QV_PROGRAM_PATH + "' --output '" +
                          (m_folder / "installer").string() + "' " + p_options + " 2>&1");
    }

    fs::path m_folder;
};

} // namespace

TEST_F(BuildInstallerTest, AProjectThatIsNoStackIsRefusedWithTheReason)
{
    const struct
    {
        const char *what;
        const char *bytes;
        const char *reason;
    } kCases[] = {
        {"plain text", "on startUp\n  quit 0\nend startUp\n", "neither begins with a line script \"name\""},
        {"a script line without a name", "script\non startUp\nend startUp\n", "without the stack's name"},
        {"nothing", "", "it is empty"},
    };
    for (const auto &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        std::string t_project = Write("project.txt", t_case.bytes);
        ProcessResult t_result = Build("--project '" + t_project + "'");
        EXPECT_EQ(t_result.exit_code, 1) << t_result.output;
        EXPECT_NE(t_result.output.find(t_project + " is not a stack: "), std::string::npos) << t_result.output;
        EXPECT_NE(t_result.output.find(t_case.reason), std::string::npos) << t_result.output;
        // A refusal must leave no output behind. The final build in this test relies on that too:
        // it uses the same output path, so the file found there can only be its own.
        EXPECT_FALSE(fs::exists(m_folder / "installer"));
    }

    // A real one builds.
    std::string t_project = Write("project.sov", "script \"Project\"\non startUp\n  quit 0\nend startUp\n");
    ProcessResult t_result = Build("--project '" + t_project + "'");
    EXPECT_EQ(t_result.exit_code, 0) << t_result.output;
    EXPECT_TRUE(fs::exists(m_folder / "installer"));
}

TEST_F(BuildInstallerTest, AZip64PayloadIsRefused)
{
    std::string t_project = Write("project.sov", "script \"Project\"\non startUp\n  quit 0\nend startUp\n");
    ZipFixture t_zip({{"a.txt", "alpha", 0}, {"b.txt", "beta", 8}});
    std::vector<uint8_t> t_zip64 = ZipFixtureAsZip64(t_zip, 2);
    std::string t_payload = Write("payload.zip", std::string(t_zip64.begin(), t_zip64.end()));
    ProcessResult t_result = Build("--project '" + t_project + "' --payload '" + t_payload + "'");
    EXPECT_EQ(t_result.exit_code, 1) << t_result.output;
    EXPECT_NE(t_result.output.find("is a ZIP64 archive"), std::string::npos) << t_result.output;
    EXPECT_FALSE(fs::exists(m_folder / "installer"));

    // The same entries as a classic archive are taken.
    std::string t_classic = Write("classic.zip", std::string(t_zip.bytes.begin(), t_zip.bytes.end()));
    // The project is the same as in the refused build, so the form of the archive alone decides
    // the outcome.
    t_result = Build("--project '" + t_project + "' --payload '" + t_classic + "'");
    EXPECT_EQ(t_result.exit_code, 0) << t_result.output;
}
