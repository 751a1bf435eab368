// Script-only stack files: the reader's header and encodings, and the writer's bytes on disk.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/objects/parent_script.h"
#include "engine/stacks/script_only_stack.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

// Binary mode keeps CR LF and a leading mark as they are on disk. A file that cannot be opened
// reads as an empty string, which then fails the comparison with the expected bytes.
std::string ReadBytes(const std::filesystem::path &p_path)
{
    std::ifstream t_in(p_path, std::ios::binary);
    std::stringstream t_text;
    t_text << t_in.rdbuf();
    return t_text.str();
}

// Replaces the content of a file that is already there. The stream closes on return, so the bytes
// have left its buffer before a test loads the file.
void WriteBytes(const std::filesystem::path &p_path, const std::string &p_bytes)
{
    std::ofstream t_out(p_path, std::ios::binary);
    t_out << p_bytes;
}

// A null string becomes "<null>", so it differs from an empty one: a script expected to be "" must
// be a real, empty string.
std::string Text(ZVStringRef p_string)
{
    return p_string != nullptr ? ZVStringGetCString(p_string) : "<null>";
}

class ScriptOnlyStackTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // mkdtemp writes the folder's name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char t_template[] = "/tmp/qv_script_only_XXXXXX";
        ASSERT_NE(mkdtemp(t_template), nullptr);
        m_folder = t_template;
        // The first stack loaded is the home stack, which the installer mode never saves.
        WriteBytes(m_folder / "home.sov", "script \"Home\"\n");
        ASSERT_NE(Load("home.sov"), nullptr);
    }
    void TearDown() override
    {
        // With an error code given, a failed removal does not throw, and the base's TearDown still
        // runs.
        std::error_code t_error;
        std::filesystem::remove_all(m_folder, t_error);
        ScriptTest::TearDown();
    }

    // Parses the bytes as a whole file would be (the mark detected first); the caller owns the stack.
    ZVStack *Parse(const std::string &p_bytes)
    {
        uint32_t t_mark;
        const byte_t *t_bytes = reinterpret_cast<const byte_t *>(p_bytes.data());
        ZVStringEncoding t_encoding = ZVScriptOnlyStackDetectEncoding(t_bytes, uint32_t(p_bytes.size()), t_mark);
        // t_mark is how many bytes the encoding mark takes. Both the start and the length move by
        // it, so the header begins at its first letter: the UTF-8 mark EF BB BF, for one, takes
        // three bytes.
        return ZVScriptOnlyStackParse(t_bytes + t_mark, uint32_t(p_bytes.size() - t_mark), t_encoding);
    }

    ZVStack *Load(const std::string &p_name)
    {
        ZVAutoRelease<ZVStringRef> t_path;
        EXPECT_TRUE(ZVStringCreateWithCString((m_folder / p_name).c_str(), t_path.Out()));
        ZVStack *t_stack = nullptr;
        // A failed load is reported here but still returns, so callers check for null with
        // ASSERT_NE before they use the stack.
        EXPECT_EQ(g_dispatcher->LoadStackFile(t_path.Get(), t_stack), kZVIOStatusNormal) << p_name;
        return t_stack;
    }

    // The status is handed back unchecked because some tests expect a refusal; the reason is then
    // read with Result().
    ZVIOStatus Save(ZVStack *p_stack, const std::string &p_name)
    {
        ZVAutoRelease<ZVStringRef> t_path;
        EXPECT_TRUE(ZVStringCreateWithCString((m_folder / p_name).c_str(), t_path.Out()));
        return g_dispatcher->SaveStack(p_stack, t_path.Get(), -1);
    }

    // Reads the engine's shared result variable, where a refused save puts its reason. The next
    // save can replace that text, so ask for it right after the save it belongs to.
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
};

TEST_F(ScriptOnlyStackTest, HeaderFormsAndTheirStacks)
{
    struct Case
    {
        const char *why;
        // A std::string with a given length can hold zero bytes. The UTF-32 case needs that: 4
        // bytes of mark and 10 characters of 4 bytes make 44, where a plain literal would end at
        // its first zero.
        std::string bytes;
        const char *name;   // null: no stack
        const char *script;
    } const kCases[] = {
        {"plain header", "script \"Alpha\"\non a\nend a\n", "Alpha", "on a\nend a\n"},
        {"a comment after the name", "script \"Beta\" -- notes\n", "Beta", ""},
        {"the header alone, no line feed", "script \"Gamma\"", "Gamma", ""},
        {"CR LF read as line feeds", "\xEF\xBB\xBFscript \"Delta\"\r\non b\r\nend b\r\n", "Delta", "on b\nend b\n"},
        {"UTF-32 little-endian with its mark",
         std::string("\xFF\xFE\0\0s\0\0\0c\0\0\0r\0\0\0i\0\0\0p\0\0\0t\0\0\0 \0\0\0\"\0\0\0E\0\0\0\"\0\0\0", 44), "E",
         ""},
        {"a name built with quote", "script \"say \" & quote & \"hi\" & quote\n", "say \"hi\"", ""},
        {"a handler first is no header", "on test\nend test\n", nullptr, nullptr},
        {"more words after the name", "script \"Zeta\" please\n", nullptr, nullptr},
        {"with but no behavior word", "script \"Eta\" with \"x\"\n", nullptr, nullptr},
        {"no quoted name", "script Theta\n", nullptr, nullptr},
    };
    for (const Case &t_case : kCases)
    {
        ZVStack *t_stack = Parse(t_case.bytes);
        if (t_case.name == nullptr)
        {
            EXPECT_EQ(t_stack, nullptr) << t_case.why;
            // Does nothing for the expected null, and frees a stack that was made against
            // expectation.
            delete t_stack;
            continue;
        }
        ASSERT_NE(t_stack, nullptr) << t_case.why;
        EXPECT_EQ(Text(ZVNameGetString(t_stack->GetName())), t_case.name) << t_case.why;
        // The script starts after the header's line end, so neither the header nor its line feed
        // is part of it; a header alone gives an empty script.
        EXPECT_EQ(Text(t_stack->GetScript()), t_case.script) << t_case.why;
        EXPECT_TRUE(t_stack->IsScriptOnly()) << t_case.why;
        delete t_stack;
    }
    // Tried headers leave no parse errors behind.
    EXPECT_TRUE(g_parse_errors.IsEmpty());
}

TEST_F(ScriptOnlyStackTest, ABehaviorHeaderNamesTheBehaviorStackAndIsWrittenBack)
{
    WriteBytes(m_folder / "user.sov", "script \"User\" with behavior \"Base\"\non mine\nend mine\n");
    ZVStack *t_stack = Load("user.sov");
    ASSERT_NE(t_stack, nullptr);
    ZVParentScript *t_behavior = ZVObjectGetParentScriptReference(t_stack);
    ASSERT_NE(t_behavior, nullptr);
    // Id 0 goes with a behavior that is a stack, named by its stack name alone. No stack "Base" is
    // loaded here, so the reference has to hold without it.
    EXPECT_EQ(t_behavior->GetObjectId(), 0u);
    EXPECT_EQ(Text(ZVNameGetString(t_behavior->GetStackName())), "Base");

    ASSERT_EQ(Save(t_stack, "user.sov"), kZVIOStatusNormal) << Result();
    EXPECT_EQ(ReadBytes(m_folder / "user.sov"), "\xEF\xBB\xBFscript \"User\" with behavior \"Base\"\non mine\nend mine\n");
}

TEST_F(ScriptOnlyStackTest, SavingKeepsTheLineEndingsAndWritesTheMark)
{
    WriteBytes(m_folder / "crlf.sov", "script \"Lines\"\r\non a\r\nend a\r\n");
    ZVStack *t_stack = Load("crlf.sov");
    ASSERT_NE(t_stack, nullptr);
    // In memory the lines end in line feeds alone, so the CR LF expected in the saved file cannot
    // come from the script text.
    EXPECT_EQ(Text(t_stack->GetScript()), "on a\nend a\n");
    ASSERT_EQ(Save(t_stack, "crlf.sov"), kZVIOStatusNormal) << Result();
    EXPECT_EQ(ReadBytes(m_folder / "crlf.sov"), "\xEF\xBB\xBFscript \"Lines\"\r\non a\r\nend a\r\n");
    // Nothing is left beside the file.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "crlf.sov~tmp"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "crlf.sov~"));
}

TEST_F(ScriptOnlyStackTest, ANameWithQuotesAndLineBreaksReadsBackAfterASave)
{
    WriteBytes(m_folder / "named.sov", "script \"Plain\"\n");
    ZVStack *t_stack = Load("named.sov");
    ASSERT_NE(t_stack, nullptr);
    ZVAutoRelease<ZVNameRef> t_name;
    // The 8 bytes are quote, A, quote, space, b, line feed, c, quote. A quote or a line feed put
    // as it is between the header's quotes would end the name or the line early, so the writer has
    // to spell the name another way.
    ASSERT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("\"A\" b\nc\""), 8, t_name.Out()));
    t_stack->SetName(t_name.Get());
    ASSERT_EQ(Save(t_stack, "named.sov"), kZVIOStatusNormal) << Result();

    // Parsing the bytes directly makes a second stack from what was written; it belongs to the
    // test, which deletes it.
    ZVStack *t_read = Parse(ReadBytes(m_folder / "named.sov"));
    ASSERT_NE(t_read, nullptr) << ReadBytes(m_folder / "named.sov");
    EXPECT_EQ(Text(ZVNameGetString(t_read->GetName())), "\"A\" b\nc\"");
    delete t_read;
}

TEST_F(ScriptOnlyStackTest, ABehaviorGivenByControlIdRefusesTheSaveAndKeepsTheFile)
{
    WriteBytes(m_folder / "button.sov", "script \"Buttoned\"\n-- old\n");
    ZVStack *t_stack = Load("button.sov");
    ASSERT_NE(t_stack, nullptr);
    // A nonzero id names a control on the stack "Library". The header has room for a stack's name
    // only, so the save must refuse instead of dropping the id.
    ASSERT_TRUE(ZVObjectSetParentScriptReference(t_stack, 1004, ZVNAME("Library")));
    EXPECT_EQ(Save(t_stack, "button.sov"), kZVIOStatusError);
    EXPECT_EQ(Result(), "can't save script only stack: its behavior is not a stack");
    // The old bytes have no mark, while a finished save starts with one, so even a rewrite of the
    // same text would show here.
    EXPECT_EQ(ReadBytes(m_folder / "button.sov"), "script \"Buttoned\"\n-- old\n");
}

TEST_F(ScriptOnlyStackTest, AWriteCutShortLeavesThePreviousFileWhole)
{
    std::string t_old = "script \"Big\"\n-- the previous version\n";
    WriteBytes(m_folder / "big.sov", t_old);
    ZVStack *t_stack = Load("big.sov");
    ASSERT_NE(t_stack, nullptr);
    // More than 64 KiB of script, far past the 4096 bytes allowed below, so the write cannot fit.
    std::string t_script = "on big\n" + std::string(64 * 1024, '-') + "\nend big\n";
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithCString(t_script.c_str(), t_text.Out()));
    t_stack->SetScriptText(t_text.Get());

    // Files may grow to 4 KiB only: the write fails part way, as on a full disk.
    struct rlimit t_old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &t_old_limit), 0);
    struct rlimit t_limit = t_old_limit;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    t_limit.rlim_cur = 4096;
    // Going past the limit raises SIGXFSZ, which ends the process by default. It is ignored before
    // the limit is set, so that the write fails with an error instead.
    void (*t_old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &t_limit), 0);
    ZVIOStatus t_status = Save(t_stack, "big.sov");
    // Limit and handler are put back before the checks, because both hold for the whole process
    // and a failing check may write output of its own.
    setrlimit(RLIMIT_FSIZE, &t_old_limit);
    std::signal(SIGXFSZ, t_old_handler);

    EXPECT_EQ(t_status, kZVIOStatusError);
    EXPECT_EQ(Result(), "error writing stack script file");
    EXPECT_EQ(ReadBytes(m_folder / "big.sov"), t_old);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "big.sov~tmp"));
}

TEST_F(ScriptOnlyStackTest, SaveFailuresReportTheirReason)
{
    WriteBytes(m_folder / "s.sov", "script \"S\"\n");
    ZVStack *t_stack = Load("s.sov");
    ASSERT_NE(t_stack, nullptr);
    // A folder at the target path exists but cannot be opened as a file to write, while
    // "missing/s.sov" has no parent folder; the two give different reasons.
    std::filesystem::create_directory(m_folder / "folder.sov");
    EXPECT_EQ(Save(t_stack, "folder.sov"), kZVIOStatusError);
    EXPECT_EQ(Result(), "can't open stack script file, no permission");
    EXPECT_EQ(Save(t_stack, "missing/s.sov"), kZVIOStatusError);
    EXPECT_EQ(Result(), "can't open stack script file");

    // Both names are emptied, the stack's own and the path given to the save, so there is none
    // left to use.
    t_stack->SetFileName(kZVEmptyString);
    EXPECT_EQ(g_dispatcher->SaveStack(t_stack, kZVEmptyString, -1), kZVIOStatusError);
    EXPECT_EQ(Result(), "stack does not have a filename");
}

} // namespace
