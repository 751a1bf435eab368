// Generated stacks of the classic Mac stack program opened by a script: `go stack` imports each container
// and the script sees the cards, backgrounds, buttons, fields, pictures, icons, cursors and sounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/exec/exec_import_stack.h"
#include "engine/stacks/card.h"
#include "tests/engine/commands/script_fixture.h"
#include "tests/engine/stacks/hypercard_fixture.h"

namespace
{

using namespace hypercard_fixture;

// Each test gets its own temporary folder, which is also made the current directory, so that the
// scripts and the direct import call can name the containers by bare file names. SetUp writes the
// containers that several tests share; a test that needs another one writes it itself before it
// calls Run.
class HyperCardImportStackTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // mkdtemp replaces the six X characters in place, so this must be a writable array and not
        // a pointer to a literal.
        char t_template[] = "/tmp/qv_hypercard_XXXXXX";
        ASSERT_NE(mkdtemp(t_template), nullptr);
        m_folder = t_template;
        // The old directory is read before the change below, because TearDown has to go back to
        // it.
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        Write("bare.stack", DataFork());
        Write("binary.bin", MacBinary(DataFork(), ResourceFork()));
        std::string t_hex = BinHex(DataFork(), ResourceFork());
        Write("text.hqx", Bytes(t_hex.begin(), t_hex.end()));
        Bytes t_damaged = DataFork();
        t_damaged.resize(t_damaged.size() - 12); // no TAIL block
        Write("damaged.stack", t_damaged);
        // A part of an unknown type: logged, skipped.
        Bytes t_odd = DataFork();
        // i stands on the block's type, which follows its four-byte size, so i - 4 is the start of
        // the block. The bound keeps the four-byte compare inside the buffer.
        for (size_t i = 0; i + 4 < t_odd.size(); i++)
            if (memcmp(&t_odd[i], "BKGD", 4) == 0)
            {
                // The first part record begins 50 bytes into the background block and its type
                // byte lies 4 bytes into the record. Only this byte changes, so all sizes and
                // counts still agree and the rest of the stack stays readable.
                t_odd[i - 4 + 50 + 4] = 9;
                break;
            }
        Write("odd.stack", t_odd);
    }
    void TearDown() override
    {
        // The process leaves the folder before it is deleted, or later tests would start in a
        // directory that is gone. The error_code form of remove_all reports a failed removal
        // without throwing out of TearDown.
        std::filesystem::current_path(m_previous);
        std::error_code t_error;
        std::filesystem::remove_all(m_folder, t_error);
        ScriptTest::TearDown();
    }
    void Write(const char *p_name, const Bytes &p_bytes)
    {
        // Binary mode keeps the bytes as they are, and opening truncates, so a second Run in one
        // test replaces driver.sov completely. The path is built from m_folder and does not depend
        // on the current directory.
        std::ofstream t_file(m_folder / p_name, std::ios::binary);
        t_file.write(reinterpret_cast<const char *>(p_bytes.data()), std::streamsize(p_bytes.size()));
    }
    // Runs the handler "test" of a script-only stack holding the script; answers what it put.
    std::string Run(const std::string &p_script)
    {
        // The header line must come first, as it marks the file as a script-only stack and names
        // it. The script follows on its own line.
        std::string t_text = "script \"Driver\"\n" + p_script;
        Write("driver.sov", Bytes(t_text.begin(), t_text.end()));
        ZVStack *t_stack = nullptr;
        // The capture covers just the run, since the script's put lines go to standard output. It
        // has to be ended by GetCapturedStdout before this method returns, or the next capture
        // could not begin.
        testing::internal::CaptureStdout();
        ZVExecStatus t_status = RunStackFile((m_folder / "driver.sov").string(), t_stack);
        std::string t_output = testing::internal::GetCapturedStdout();
        // A script that fails adds its error lines to the answer. The caller's comparison then
        // fails and prints the cause beside whatever was put before the error.
        if (t_status == kZVExecStatusError)
        {
            ZVAutoRelease<ZVStringRef> t_lines;
            if (g_exec_errors.CopyAsString(t_lines.Out()))
                t_output += std::string("error lines:\n") + ZVStringGetCString(t_lines.Get()) + "\n";
        }
        return t_output;
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
};

// The report handler prints one line for each checked property, in the order of kOneStack in the
// test below, so a line added here needs its partner there. The result is put straight after go
// stack, before another command can change it. Card field 1 and the picture are read after going
// to card "First", as both belong to that card.
const char kReport[] = R"(
on report pName
  go stack pName
  put "result: " & the result
  put "name: " & the short name of this stack
  put "rect: " & the rect of this stack
  put "cards: " & the number of cards & " marked: " & the number of marked cards
  put "first card: " & the short name of card 1 & ", second: " & the short name of card 2
  put "card script: " & the script of card "First"
  put "stack script: " & the script of this stack
  go card "First"
  put "background: " & the short name of this background & " dontSearch: " & the dontSearch of this background
  put "button: " & the short name of bg button 1 & " style: " & the style of bg button 1 & " text: " & the text of bg button 1
  put "button font: " & the textFont of bg button 1 & " " & the textSize of bg button 1 & " " & the textStyle of bg button 1
  put "button rect: " & the rect of bg button 1 & " align: " & the textAlign of bg button 1
  put "field: " & the short name of card field 1 & " lockText: " & the lockText of card field 1 & " showLines: " & the showLines of card field 1
  put "field text: " & card field 1
  put "style of cd: " & the textStyle of line 2 of card field 1 & " " & the textFont of line 2 of card field 1 & " " & the textSize of line 2 of card field 1
  put "style of ab: " & the textStyle of line 1 of card field 1
  put "picture: " & the number of images of this card & " " & the rect of image 1 of this card
  put "cantDelete: " & the cantDelete of this card
end report

on test
  report "bare.stack"
  report "binary.bin"
  put "icons: " & the short name of background "HC Icons" & " " & the number of images of background "HC Icons"
  put "icon: " & the childControlNames of background "HC Icons" & " " & the childControlIds of background "HC Icons"
  put "cursors: " & the number of images of background "HC cursors"
  put "sounds: " & the number of audioClips & " " & the short name of audioClip 1
  report "text.hqx"
  go stack "damaged.stack"
  put "damaged: " & the result
end test
)";

TEST_F(HyperCardImportStackTest, AScriptOpensEachContainerAsAStack)
{
    // Some values are derived from the file. The picture has top 5, width 32 and height 2, which
    // gives 0,5,32,7. The button's bottom is 40 in the file and 41 in the stack's rect. The cards
    // come in page order, so "Second" precedes "First".
    const std::string kOneStack =
        "result: \n"
        "name: %NAME%\n"
        "rect: 0,0,400,300\n"
        "cards: 2 marked: 1\n"
        "first card: Second, second: First\n"
        "card script: on openCard\nend openCard\n"
        "stack script: on mouseUp\n  if 1 <> 2 then \\\nend mouseUp\n"
        "background: Main dontSearch: true\n"
        "button: Go style: roundrect text: label\n"
        "button font: Charcoal 14 bold\n"
        "button rect: 20,10,121,41 align: center\n"
        "field: Notes lockText: true showLines: false\n"
        "field text: ab\ncd\n"
        "style of cd: italic Charcoal 24\n"
        "style of ab: \n"
        "picture: 1 0,5,32,7\n"
        "cantDelete: true\n";
    // Works on a copy, so the template can be filled again for the next container. The 6 is the
    // length of %NAME%.
    auto t_stack = [&](const char *p_name) {
        std::string t_text = kOneStack;
        t_text.replace(t_text.find("%NAME%"), 6, p_name);
        return t_text;
    };
    std::string t_output = Run(kReport);
    // The pieces follow the order of the test handler. The bare data fork carries no name of its
    // own and is called after its file, while the two other containers both give "Fixture". Icons,
    // cursors and sounds are asked for just after binary.bin, the container whose resource fork is
    // under test here.
    std::string t_expected = t_stack("bare.stack") + t_stack("Fixture") +
                             "icons: HC Icons 1\n"
                             "icon: star 2001\n"
                             "cursors: 1\n"
                             "sounds: 1 boing\n" +
                             t_stack("Fixture") + "damaged: file is not a stack\n";
    EXPECT_EQ(t_output, t_expected);
}

// An icon of the resource fork lives in the "HC Icons" group, on no card: a button showing it by id finds
// it there and draws it. The fixture's icon is clear (transparent, having no mask) but for its top-left
// pixel, black: the one black pixel inside the button's outline.
TEST_F(HyperCardImportStackTest, AButtonDrawsAnImportedIconFoundById)
{
    // The name is hidden so that its letters add no black pixels, and the button is widened to 120
    // by 60 so that a 32 by 32 icon fits inside the outline. Pixels have four bytes, with the
    // colour in the last three: at x 4, y 4 and width 120, i is 1936 and bytes 1938 to 1940 are
    // compared. The snapshot is deleted after counting, so the second call does not find the first
    // one's image.
    std::string t_output = Run(R"(
on test
  go stack "binary.bin"
  go card "First"
  set the showName of bg button 1 to false
  set the rect of bg button 1 to 20,10,140,70
  put "black pixels without the icon: " & blackPixels()
  set the icon of bg button 1 to 2001
  put "icon: " & the icon of bg button 1 && the showIcon of bg button 1
  put "black pixels with the icon: " & blackPixels()
end test

-- The black pixels of the button's picture inside its outline (4 pixels in from each side).
function blackPixels
  import snapshot from bg button 1
  put the imageData of it into tData
  put the width of it into tWidth
  put the height of it into tHeight
  put 0 into tCount
  repeat with y = 4 to tHeight - 5
    repeat with x = 4 to tWidth - 5
      put (y * tWidth + x) * 4 into i
      if byte i + 2 to i + 4 of tData is numToByte(0) & numToByte(0) & numToByte(0) then add 1 to tCount
    end repeat
  end repeat
  delete last image
  return tCount
end blackPixels
)");
    // The count of 0 before the icon is set shows that neither outline nor name leaks into the
    // counted area, so the 1 can come from the icon alone.
    EXPECT_EQ(t_output, "black pixels without the icon: 0\nicon: 2001 true\nblack pixels with the icon: 1\n");
}

TEST_F(HyperCardImportStackTest, WhatIsNotConvertedIsShownInTheStatusStack)
{
    // The status stack is created first, so its mode can be compared before and after the import:
    // it goes from 1 to 3 without the script opening it. The result stays empty because a skipped
    // part does not fail the import. The last two lines show that the log can also be written
    // through hcImportStat.
    std::string t_output = Run(R"(
on test
  create stack "HyperCard Import Status"
  put "before: " & the mode of stack "HyperCard Import Status"
  go stack "odd.stack"
  put "result: " & the result
  put "log: " & line 2 of the hcImportStat
  put "after: " & the mode of stack "HyperCard Import Status"
  set the hcImportStat to "cleared"
  put "set: " & the hcImportStat
end test
)");
    EXPECT_EQ(t_output, "before: 1\nresult: \nlog: Error: bad object type 9\nafter: 3\nset: cleared\n");
}

// A damaged card that gives its field two contents: the later one is the text, and the earlier one's
// paragraphs are freed (LeakSanitizer, in the sanitizer build, fails the test if they are not).
TEST_F(HyperCardImportStackTest, AFieldGivenTwoContentsOnOneCardKeepsTheLater)
{
    // Both contents name part -2, the card's field. The first also has style runs, the second of
    // them at offset 6, the "t" after the return; the second content has none, so nothing of the
    // earlier styling is needed for it.
    Write("twice.stack", DataFork({Content(-2, "first\rtwo lines", {{0, 0}, {6, 7}}), Content(-2, "second", {})}));
    std::string t_output = Run(R"(
on test
  go stack "twice.stack"
  put "result: " & the result
  put "text: " & card field 1 of card "First"
end test
)");
    EXPECT_EQ(t_output, "result: \ntext: second\n");
}

TEST_F(HyperCardImportStackTest, AnImportedPictureExportsAndImportsBack)
{
    // The picture is a black row over a white one, 32 pixels wide, so the first row fills 32 * 4 =
    // 128 bytes of imageData. The alpha has one byte per pixel: byte 5 lies in the black row and
    // byte 33 is the first pixel of the white row. Colours are compared for the opaque row only,
    // alpha for the whole picture.
    std::string t_output = Run(R"(
on test
  go stack "binary.bin"
  go card "First"
  put the imageData of image 1 of this card into tPicture
  put the alphaData of image 1 of this card into tAlpha
  export image 1 of this card to file "picture.png" as png
  put "exported: " & the result
  import paint from file "picture.png"
  put "imported: " & the width of last image & "x" & the height of last image
  put "same opaque row: " & (byte 1 to 128 of the imageData of last image is byte 1 to 128 of tPicture)
  put "same alpha: " & (the alphaData of last image is tAlpha)
  put "white is clear: " & (byteToNum(byte 33 of tAlpha) = 0) && (byteToNum(byte 5 of tAlpha) = 255)
  put "black row: " & (byte 1 to 4 of tPicture is numToByte(255) & numToByte(0) & numToByte(0) & numToByte(0))
end test
)");
    EXPECT_EQ(t_output, "exported: \nimported: 32x2\nsame opaque row: true\nsame alpha: true\nwhite is clear: true true\nblack row: true\n");
}

TEST_F(HyperCardImportStackTest, TheImportBodyOpensTheStackOrThrowsItsError)
{
    // The import function is called directly here, so its errors can be read from g_exec_errors
    // without a script around it.
    struct Case
    {
        const char *file;
        const char *errors; // the first error line's number, or empty
    };
    const Case kCases[] = {{"bare.stack", ""}, {"missing.stack", "262"}, {"damaged.stack", "263"}};
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.file);
        // The error list is global, so it is emptied for each case; otherwise the error of the
        // missing file would still be there when the damaged one is checked.
        g_exec_errors.Clear();
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVAutoRelease<ZVStringRef> t_path;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.file, t_path.Out()));
        ZVInterfaceExecImportHyperCardStack(t_context, t_path.Get());
        ZVAutoRelease<ZVStringRef> t_lines;
        std::string t_errors;
        if (g_exec_errors.CopyAsString(t_lines.Out()))
            t_errors = ZVStringGetCString(t_lines.Get());
        // The number is what stands before the first comma. With no errors the string is empty,
        // find answers npos and substr gives the empty string that the first case expects.
        EXPECT_EQ(t_errors.substr(0, t_errors.find(',')), t_case.errors);
    }
    // Looked up after the loop, so this also shows that the two failed imports left the stack of
    // the first case in place. Its first card is the one with id 200, as the page order asks.
    ZVStack *t_stack = g_dispatcher->FindStackByName(ZVNAME("bare.stack"));
    ASSERT_NE(t_stack, nullptr);
    EXPECT_EQ(t_stack->GetCards()->GetId(), 200u);
}

} // namespace
