// Externals in a running program: a stack whose externals string names libraries of both interfaces gets
// their commands and functions, the libraries reach back into the script through the engine's callbacks,
// they are finalised when the stack goes, and libraries that are not usable externals are refused with
// their reason while the program goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/x_session.h"

namespace
{

// Returns the file's bytes as text. A file that can't be opened gives an empty string and no
// failure, so a marker file that was not created reads the same as an empty one.
std::string ReadFile(const std::string &p_path)
{
    std::ifstream t_in(p_path);
    std::stringstream t_text;
    t_text << t_in.rdbuf();
    return t_text.str();
}

// The stack that uses the externals: a script-only stack file whose handlers call them.
const char *kExternalsStack = R"(script "externalsUser"
global gFromExternal, gGreeting
on runTests
  put "packages: " & replaceText(the externalPackages of me, return, ", ")
  put "commands: " & replaceText(the externalCommands of me, return, ", ")
  put "functions: " & replaceText(the externalFunctions of me, return, ", ")
  put "reverse: " & xReverse("stressed")
  put "sum: " & xSum(1, 2, 39)
  put "twin: " & xTwin()
  put "display: " & xDisplay()
  put "b" into tArray["b"]
  put "a" into tArray["a"]
  create field "Notes"
  xCallbacks
  put the result into tReport
  repeat for each line tLine in tReport
    put "classic " & tLine
  end repeat
  put "variable after: " & tVar
  put "global after: " & gFromExternal
  put "list after: " & tList[1] & "," & tList[2]
  put "greeting after: " & gGreeting
  try
    xFail
    put "xFail: no error"
  catch tError
    put "xFail: " & item 1 of line 1 of tError & " " & (tError contains "the external failed on purpose")
  end try
  put "fetch: " & dFetchCases()
  put "add: " & dAdd(1.5, 2)
  try
    get dAdd("x")
  catch tError
    put "add error: " & item 1 of line 1 of tError
  end try
  put "kept" into tKept
  dChange tKept, "an expression"
  put "by reference: " & tKept
  put "one" into tKeys["first"]
  put "keys: " & dKeys(tKeys)
  put "keys after: " & the number of elements of tKeys & " " & ("added" is among the keys of tKeys)
  put "objects: " & dObjects()
  put "custom property: " & the cColour of this card
  put "greeting after dispatch: " & gGreeting
  put "evaluate: " & dEvaluate()
  put "it after: " & it
end runTests

on runSome
  put "packages: " & replaceText(the externalPackages of me, return, ", ")
  put "reverse: " & xReverse("stressed")
  put "sum: " & xSum(1, 2, 39)
end runSome

on cardGreeting pText
  put pText into gGreeting
end cardGreeting
)";

// With a user interface: the display the external gets is the one the program shows its windows on.
// Without externals of its own, the stack reaches the engine-wide ones at the end of the message path.
const char *kDisplayStack = R"(script "displayUser"
on runDisplay
  put "display: " & xDisplay()
end runDisplay
on runEngineWide
  put "stack's own: [" & the externalFunctions of me & "]"
  set the externals to $QV_ENGINE_EXTERNALS
  put "engine-wide: " & replaceText(the externalFunctions, return, ", ") & "; " & the externalPackages
  put "reverse: " & xReverse("loops")
  set the externals to empty
  put "cleared: [" & the externals & "][" & the externalFunctions & "]"
  try
    get xReverse("x")
    put "after clearing: " & it
  catch tError
    put "after clearing: not handled"
  end try
end runEngineWide
)";

// The stack the installer is built from; it steers a run through environment variables, so one
// build serves different externals and messages. The externals are set before the message is sent,
// because its handler calls them. The marker file is read on both sides of the delete to tie
// finalising to the stack's going. Returns become "; " so that a marker of two lines prints as one
// line that can be matched whole.
const char *kProject = R"(script "externalsProject"
on startUp
  put $QV_EXTERNALS_STACK into tStack
  set the externals of stack tStack to $QV_EXTERNALS
  send $QV_EXTERNALS_MESSAGE to stack tStack
  put "marker before delete: " & replaceText(url ("file:" & $QV_EXTERNAL_MARKER), return, "; ")
  delete stack tStack
  put "marker after delete: " & replaceText(url ("file:" & $QV_EXTERNAL_MARKER), return, "; ")
  quit
end startUp
)";

// Gives each test a folder of its own holding the scripts, a false library and a freshly built
// installer. Tests that need neither a display nor engine-wide externals start it through Run; the
// other two write their own command with the same variables.
class ExternalsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char t_template[] = "/tmp/quorvane_externals_XXXXXX";
        ASSERT_NE(mkdtemp(t_template), nullptr);
        m_folder = t_template;
        // Each stream is a temporary that closes at the end of its statement, so the scripts are
        // fully on disk before the builder is started.
        std::ofstream(m_folder + "/project.sov") << kProject;
        std::ofstream(m_folder + "/externalsUser.sov") << kExternalsStack;
        std::ofstream(m_folder + "/displayUser.sov") << kDisplayStack;
        // A file that only claims to be a library.
        std::ofstream(m_folder + "/garbage.so") << "not a library at all";
        // Only project.sov goes into the installer. The two user stacks stay beside it as files
        // and are opened at run time by the path in QV_EXTERNALS_STACK.
        ProcessResult t_built = RunProgram(QV_BUILDER_PATH, "--engine '" + std::string(QV_PROGRAM_PATH) + "' --project '" +
                                                                m_folder + "/project.sov' --output '" + m_folder +
                                                                "/installer'");
        // A failed build ends SetUp here and the test body is skipped, with the builder's output
        // as the message.
        ASSERT_EQ(t_built.exit_code, 0) << t_built.output;
    }
    // Runs after a failed assertion too, so the folder goes with the marker and installer in it.
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Runs the installer with -ui, where the display callback has no display to give. p_externals
    // holds one library path per line; the single quotes carry its newlines through the shell, so
    // no path may contain a single quote. p_message is unquoted and must be one plain word.
    ProcessResult Run(const std::string &p_externals, const std::string &p_message)
    {
        // The cd makes ./installer resolve. Leak detection is off because, in a build with the
        // address sanitizer, a leak report would change the exit code that the tests compare with
        // 0. Standard error is merged so that messages on either stream can be found.
        std::string t_command = "cd '" + m_folder + "' && QV_EXTERNALS_MESSAGE=" + p_message + " QV_EXTERNALS_STACK='" + m_folder +
                                "/externalsUser.sov' QV_EXTERNAL_MARKER='" + m_folder + "/marker.txt' QV_EXTERNALS='" +
                                p_externals + "' ASAN_OPTIONS=detect_leaks=0 ./installer -ui 2>&1";
        return RunCommand(t_command);
    }

    // Absolute path without a final slash; the paths built from it add their own.
    std::string m_folder;
};

// Each expected line of the run, in order.
void ExpectLinesInOrder(const std::string &p_output, std::initializer_list<std::string> p_lines)
{
    // Where the next search starts. It moves past each line found, so other output may lie between
    // expected lines, but an expected line that comes too early counts as missing.
    size_t t_at = 0;
    for (const std::string &t_line : p_lines)
    {
        // The added newline fixes the end of the line: "sum: 42" does not match "sum: 420". The
        // start is not fixed, so text before the match on the same line is accepted.
        size_t t_found = p_output.find(t_line + "\n", t_at);
        EXPECT_NE(t_found, std::string::npos) << "missing or out of order: " << t_line << "\n--- output:\n" << p_output;
        // After a miss the position stays where it was, so the remaining lines are still checked
        // and one missing line doesn't make all later ones fail.
        if (t_found != std::string::npos)
            t_at = t_found + t_line.size();
    }
}

} // namespace

TEST_F(ExternalsTest, BothInterfacesServeTheStackAndReachBackIntoTheScript)
{
    // The classic library comes first, and the packages line expects that order. The command and
    // function lists are expected sorted by name across both libraries instead.
    ProcessResult t_run = Run(std::string(QV_CLASSIC_EXTERNAL) + "\n" + QV_DESCRIBED_EXTERNAL, "runTests");
    EXPECT_EQ(t_run.exit_code, 0) << t_run.output;
    // Several values show changes made by the externals: tKeys starts with one key and ends with
    // 2, and tKept no longer reads "kept". "marker before delete: " ends right after its space, so
    // the marker must still be empty then; both finalising lines may appear only after the delete.
    ExpectLinesInOrder(
        t_run.output,
        {"packages: classic demo, described demo", "commands: dChange, xCallbacks, xFail",
         "functions: dAdd, dEvaluate, dFetchCases, dKeys, dObjects, xDisplay, xReverse, xSum, xTwin",
         "reverse: desserts", "sum: 42", "twin: utf8", "display: none 1", "classic evaluate: 42 0", "classic evaluate broken: null 1", "classic global: hello 0",
         "classic missing global: 1", "classic set variable: 0", "classic element b: b 0", "classic array size: 2 0",
         "classic set array: 0", "classic field: written by the external 0", "classic message: 0",
         "classic converted: \xc3\xa9t\xc3\xa9 0", "variable after: set by the external", "global after: hello",
         "list after: one,two", "greeting after: from the external", "xFail: 634 true",
         "fetch: 2.5=0/11 2.000=2/0 0x1F=31/0 017 octal=15/0 017 decimal=17/0 -1 cardinal=0/16 abc=0/11 12abc=0/10",
         "add: 3.5", "add error: 634", "by reference: changed by the external",
         "keys: lookup 0 element, count 2 0, iterated 2", "keys after: 2 true",
         "objects: resolve 0, unhandled 1, handled 0, two-word property 32, name 0 card id 1002, set 0",
         "custom property: red \"and\" blue", "greeting after dispatch: dispatched", "evaluate: 12!",
         "it after: ran by the external", "marker before delete: ",
         "marker after delete: classic shut down; described finalised; "});
}

TEST_F(ExternalsTest, LibrariesThatAreNoUsableExternalsAreRefusedAndTheStackGoesOn)
{
    // This file exists but is no library, while missing.so is not created at all; the two must be
    // refused with different reasons.
    std::string t_garbage = m_folder + "/garbage.so";
    // Four unusable libraries stand before the two good ones, so loading has to carry on after
    // each refusal. The classic library must precede the overlapping one, since the earlier owner
    // of xReverse is the one expected to keep it.
    ProcessResult t_run = Run(std::string(QV_NO_ENTRY_EXTERNAL) + "\n" + QV_CRASHING_EXTERNAL + "\n" + t_garbage + "\n" +
                              m_folder + "/missing.so\n" + QV_CLASSIC_EXTERNAL + "\n" + QV_OVERLAPPING_EXTERNAL, "runSome");
    // Exit code 0 shows that the library which crashes while loading did not take the program down
    // with it.
    EXPECT_EQ(t_run.exit_code, 0) << t_run.output;
    EXPECT_NE(t_run.output.find("not loaded: the library exports neither ZVExternalDescribe nor getXtable"),
              std::string::npos)
        << t_run.output;
    EXPECT_NE(t_run.output.find("not loaded: the library crashed while loading"), std::string::npos) << t_run.output;
    EXPECT_NE(t_run.output.find("not loaded: the file is not a shared library"), std::string::npos) << t_run.output;
    EXPECT_NE(t_run.output.find("not loaded: no such library"), std::string::npos) << t_run.output;
    EXPECT_NE(t_run.output.find("handler \"xReverse\" is already offered by \"classic demo\", which keeps it"),
              std::string::npos)
        << t_run.output;
    // The library that is no external was never loaded: its constructor left no mark.
    EXPECT_EQ(ReadFile(m_folder + "/marker.txt").find("constructor"), std::string::npos);
    // The overlapping library is still listed as a package: it loses the handler already taken,
    // not its place.
    ExpectLinesInOrder(t_run.output, {"packages: classic demo, overlapping demo", "reverse: desserts", "sum: 42"});
}

TEST_F(ExternalsTest, TheDisplayCallbackGivesTheXDisplayOfTheWindowsAndFailsWithoutOne)
{
    XSession t_session;
    std::string t_failure;
    // The session has to be running before the command is put together, because the command takes
    // the display's name from it.
    ASSERT_TRUE(t_session.Start(640, 480, t_failure)) << t_failure;
    // Here -ui is left out so that the program opens its windows on the session's display.
    // NO_AT_BRIDGE and the memory backend keep GTK off the accessibility bus and the user's stored
    // settings, and timeout ends a program that hangs after 60 seconds.
    std::string t_command = "cd '" + m_folder + "' && DISPLAY=" + t_session.GetDisplay() +
                            " NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory QV_EXTERNALS_MESSAGE=runDisplay QV_EXTERNALS_STACK='" +
                            m_folder + "/displayUser.sov' QV_EXTERNAL_MARKER='" + m_folder + "/marker.txt' QV_EXTERNALS='" +
                            QV_CLASSIC_EXTERNAL + "' ASAN_OPTIONS=detect_leaks=0 timeout 60 ./installer 2>&1";
    ProcessResult t_run = RunCommand(t_command);
    t_session.Stop();
    // The external must report the very name passed in DISPLAY, followed by 0; the run without a
    // user interface expects "none 1" instead.
    EXPECT_NE(t_run.output.find("display: " + t_session.GetDisplay() + " 0\n"), std::string::npos) << t_run.output;
}

TEST_F(ExternalsTest, TheEngineWideExternalsAnswerWhatNoStackDidUntilTheyAreCleared)
{
    // QV_EXTERNALS is set to nothing, so the stack has no externals and xReverse can only come
    // from the engine-wide ones. The space after the equals sign ends that empty value; without it
    // the next assignment would become its text.
    std::string t_command = "cd '" + m_folder + "' && QV_EXTERNALS_MESSAGE=runEngineWide QV_EXTERNALS_STACK='" + m_folder +
                            "/displayUser.sov' QV_EXTERNAL_MARKER='" + m_folder + "/marker.txt' QV_EXTERNALS= " +
                            "QV_ENGINE_EXTERNALS='" + QV_CLASSIC_EXTERNAL + "' ASAN_OPTIONS=detect_leaks=0 ./installer -ui 2>&1";
    ProcessResult t_run = RunCommand(t_command);
    EXPECT_EQ(t_run.exit_code, 0) << t_run.output;
    // The same xReverse call works while the engine-wide externals are set and raises an error
    // once they are cleared, which the script catches and prints as "not handled".
    ExpectLinesInOrder(t_run.output, {"stack's own: []", "engine-wide: xDisplay, xReverse, xSum, xTwin; classic demo",
                                      "reverse: spool", "cleared: [][]", "after clearing: not handled"});
}
