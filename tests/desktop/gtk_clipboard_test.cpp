// The engine's clipboard and the desktop's: what a script puts on its clipboard another program pastes,
// and what another program copies a script reads, in every form the two exchange. The other program is
// xclip, run in the foreground by the test and stopped by its process id.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/desktop/desktop_program_fixture.h"

namespace
{

// The engine runs the commands the test leaves in commands.txt, one file at a time, and says when.
const char kClipboardScript[] = R"(on startUp
   set the rect of this stack to "100,100,300,200"
   show this stack
   create stack "Scratch"
   set the rect of stack "Scratch" to "400,100,500,200"
   show stack "Scratch"
   put "ready"
   send "poll" to me in 50 milliseconds
end startUp
on poll
   if there is a file "commands.txt" then
      put url "file:commands.txt" into tCommands
      delete file "commands.txt"
      do tCommands
      put "done"
   end if
   send "poll" to me in 50 milliseconds
end poll
)";

class GtkClipboardTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite()
    {
        StartSuite(std::string("script \"Clipboard Test\"\n") + kClipboardScript, "put \"loaded\"\n", "");
    }
    static void TearDownTestSuite() { EndSuite(); }

    // Runs the script lines in the engine and waits for them to finish; the output they added.
    std::string Do(const std::string &p_lines)
    {
        size_t t_before = Output().size();
        size_t t_done = CountDone();
        std::ofstream(m_folder + "/commands.tmp") << p_lines << "\n";
        std::rename((m_folder + "/commands.tmp").c_str(), (m_folder + "/commands.txt").c_str());
        auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (CountDone() == t_done && std::chrono::steady_clock::now() < t_end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string t_output = Output().substr(t_before);
        size_t t_mark = t_output.rfind("done\n");
        return t_mark == std::string::npos ? "(no answer) " + t_output : t_output.substr(0, t_mark);
    }

    size_t CountDone()
    {
        std::string t_output = "\n" + Output();
        size_t t_count = 0;
        for (size_t t_at = t_output.find("\ndone\n"); t_at != std::string::npos; t_at = t_output.find("\ndone\n", t_at + 1))
            t_count++;
        return t_count;
    }

    std::string OtherPastes(const std::string &p_type)
    {
        return s_session->Run("xclip -selection clipboard -t '" + p_type + "' -o").output;
    }
};

std::string FileBytes(const std::string &p_path)
{
    std::ifstream t_in(p_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(t_in), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(GtkClipboardTest, WhatTheEngineCopiesOtherProgramsPasteInEachForm)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("ready")) << Output();

    Do("set the clipboardData[\"text\"] to \"from the engine \" & numToCodepoint(233)");
    EXPECT_EQ(OtherPastes("UTF8_STRING"), "from the engine \xc3\xa9");
    std::string t_targets = OtherPastes("TARGETS");
    EXPECT_NE(t_targets.find("text/plain;charset=utf-8"), std::string::npos) << t_targets;
    EXPECT_EQ(t_targets.find("image/png"), std::string::npos) << t_targets;

    // The engine's window closing leaves what it copied on the desktop's clipboard.
    Do("close stack \"Scratch\"");
    EXPECT_EQ(OtherPastes("UTF8_STRING"), "from the engine \xc3\xa9");

    Do("set the htmlText of the templateField to \"<p><b>bold</b> words</p>\"\n"
       "set the clipboardData[\"html\"] to \"<b>bold</b> words\"");
    EXPECT_NE(OtherPastes("text/html").find("<b>bold</b>"), std::string::npos) << OtherPastes("text/html");
    EXPECT_EQ(OtherPastes("UTF8_STRING"), "bold words");

    Do("set the clipboardData[\"files\"] to \"/tmp/one file\" & return & \"/tmp/two\"");
    EXPECT_EQ(OtherPastes("text/uri-list"), "file:///tmp/one%20file\r\nfile:///tmp/two\r\n");

    Do("create button \"Shot\"\nset the rect of button \"Shot\" to \"0,0,8,8\"\nexport snapshot from button \"Shot\" to tPicture as PNG\n"
       "put tPicture into url (\"binfile:\" & the defaultFolder & \"/engine.png\")\n"
       "set the clipboardData[\"image\"] to tPicture");
    std::string t_png = FileBytes(m_folder + "/engine.png");
    ASSERT_GT(t_png.size(), 8u);
    EXPECT_EQ(OtherPastes("image/png"), t_png);
}

TEST_F(GtkClipboardTest, WhatOtherProgramsCopyTheEngineReads)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("ready")) << Output();

    OtherCopies("UTF8_STRING", "copied elsewhere \xc3\xa9");
    EXPECT_EQ(Do("put the clipboardData[\"text\"] into tText\nput tText && the number of chars of tText"),
              "copied elsewhere \xc3\xa9 18\n");

    OtherCopies("text/html", "<p>an <i>html</i> fragment</p>");
    EXPECT_EQ(Do("put the clipboardData[\"text\"]\nput (\"<i>\" is in the clipboardData[\"html\"])"),
              "an html fragment\ntrue\n");

    // Only file URIs become paths: other schemes, comments and broken escapes are left out.
    OtherCopies("text/uri-list", "# a comment\r\nfile:///tmp/a%20b\r\nhttp://example.com/x\r\nfile:///tmp/bad%zz\r\n"
                                 "file:///tmp/c\r\n");
    EXPECT_EQ(Do("put replaceText(the clipboardData[\"files\"], return, \"|\")"), "/tmp/a b|/tmp/c\n");

    Do("create button \"Shot\"\nset the rect of button \"Shot\" to \"0,0,8,8\"\nexport snapshot from button \"Shot\" to tPicture as PNG\n"
       "put tPicture into url (\"binfile:\" & the defaultFolder & \"/other.png\")");
    std::string t_png = FileBytes(m_folder + "/other.png");
    ASSERT_GT(t_png.size(), 8u);
    OtherCopies("image/png", t_png);
    EXPECT_EQ(Do("put (the clipboardData[\"image\"] is url (\"binfile:\" & the defaultFolder & \"/other.png\"))"),
              "true\n");

    // Something that claims to be a picture is kept as data only: nothing decodes or runs it.
    OtherCopies("image/png", "not a picture at all");
    EXPECT_EQ(Do("put \"image: \" & (the clipboardData[\"image\"] is empty)"), "image: true\n");
}

TEST_F(GtkClipboardTest, TheSelectionIsTheDesktopsAndAMiddleClickPastesAnotherProgramsSelection)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("ready")) << Output();
    Do("create field \"Notes\"\nset the rect of field \"Notes\" to \"10,10,190,40\"\n"
       "put \"Hello primary world\" into field \"Notes\"\nselect char 7 to 13 of field \"Notes\"");
    EXPECT_EQ(s_session->Run("xclip -selection primary -o").output, "primary");

    OtherCopies("UTF8_STRING", "pasted ", "primary");
    Do("select empty");
    // The click is given once: the window must be on the screen to hear it.
    ASSERT_FALSE(WaitForWindow("^Clipboard Test").empty());
    // The field's top left is at (110, 110) on the screen: the click goes in before "Hello".
    s_session->Run("xdotool mousemove 112 125 click 2");
    std::string t_text;
    auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (t_text.find("pasted") == std::string::npos && std::chrono::steady_clock::now() < t_end)
    {
        t_text = Do("put field \"Notes\"");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(t_text, "pasted Hello primary world\n");
}

TEST_F(GtkClipboardTest, RawFormsGoBothWaysByTheirMIMETypes)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("ready")) << Output();

    // A form the typed ones do not have goes by the name the script gave it; HTML by its MIME type, as the
    // document other programs read.
    Do("set the fullClipboardData to empty\nlock clipboard\n"
       "set the rawClipboardData[\"application/x-test-kind\"] to \"raw bytes\"\n"
       "set the rawClipboardData[\"text/html\"] to \"<p>raw <b>html</b></p>\"\nunlock clipboard");
    EXPECT_EQ(OtherPastes("application/x-test-kind"), "raw bytes");
    EXPECT_NE(OtherPastes("text/html").find("<p>raw <b>html</b></p>"), std::string::npos) << OtherPastes("text/html");

    OtherCopies("application/x-other-kind", "other bytes");
    EXPECT_EQ(Do("lock clipboard\nput replaceText(the keys of the rawClipboardData, return, \",\")\n"
                 "put the rawClipboardData[\"application/x-other-kind\"]\nunlock clipboard"),
              "application/x-other-kind\nother bytes\n");
}

// The board is read as it is when the script reads it, even before the engine has heard that another
// program took it: the script holds the engine busy (no event is handled) while the other program copies.
TEST_F(GtkClipboardTest, WhatAnotherProgramCopiedIsReadEvenBeforeTheEngineHearsOfIt)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("ready")) << Output();
    Do("set the clipboardData[\"text\"] to \"the engine's own\"");
    ASSERT_EQ(OtherPastes("UTF8_STRING"), "the engine's own");
    std::ofstream(m_folder + "/commands.txt") << "put \"waiting\"\nrepeat until there is a file \"taken\"\nend repeat\n"
                                                 "put \"read: \" & the clipboardData[\"text\"]\n";
    ASSERT_TRUE(WaitForOutput("waiting")) << Output();
    ASSERT_TRUE(OtherCopies("UTF8_STRING", "copied elsewhere"));
    std::ofstream(m_folder + "/taken") << "";
    EXPECT_TRUE(WaitForOutput("read: copied elsewhere")) << Output();
}

namespace
{

uint32_t Crc32(const std::string &p_bytes)
{
    uint32_t t_crc = 0xFFFFFFFF;
    for (unsigned char t_byte : p_bytes)
    {
        t_crc ^= t_byte;
        for (int i = 0; i < 8; i++)
            t_crc = (t_crc >> 1) ^ (0xEDB88320 & (0 - (t_crc & 1)));
    }
    return ~t_crc;
}

std::string BigEndian(uint32_t p_value)
{
    return std::string{char(p_value >> 24), char(p_value >> 16), char(p_value >> 8), char(p_value)};
}

// A PNG whose header, checksums right, claims the sides given; its pixel data is a few stray bytes.
std::string PNGClaiming(uint32_t p_width, uint32_t p_height)
{
    auto t_chunk = [](const std::string &p_type, const std::string &p_data) {
        return BigEndian(uint32_t(p_data.size())) + p_type + p_data + BigEndian(Crc32(p_type + p_data));
    };
    std::string t_header = BigEndian(p_width) + BigEndian(p_height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + t_chunk("IHDR", t_header) + t_chunk("IDAT", "\x78\x9c\x01\x02") +
           t_chunk("IEND", "");
}

} // namespace

TEST_F(GtkClipboardTest, BrokenFormsFromOtherProgramsAreReadForgivinglyOrRefused)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("ready")) << Output();
    Do("create field \"Notes\"\nput \"kept text\" into field \"Notes\"\ncreate button \"Own\"\n"
       "create image \"Pic\"\nset the rect of image \"Pic\" to \"0,0,8,8\"\n"
       "export snapshot from button \"Own\" to tPicture as PNG\nset the text of image \"Pic\" to tPicture");

    // HTML whose tags never close and RTF cut off inside its groups give the text they hold.
    OtherCopies("text/html", "<p>an <b>unclosed <i>tag <table><tr><td>cell &bogus; <a href=\"file:///tmp/x\">link");
    EXPECT_EQ(Do("put the clipboardData[\"text\"]"), "an unclosed tag cell &bogus; link\n");
    OtherCopies("text/rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Sans;}}\\f0 plain {\\b bold \\u2710?{\\i and cut");
    EXPECT_EQ(Do("put the clipboardData[\"text\"]"), "plain bold \xe0\xaa\x96" "and cut\n");

    // A picture whose header claims 30000 by 30000 is kept as data only; set into an image, it is
    // refused and the image keeps its own picture.
    OtherCopies("image/png", PNGClaiming(30000, 30000));
    EXPECT_EQ(Do("put the clipboardData[\"image\"] into tClaim\nput \"claim: \" & (byteToNum(byte 1 of tClaim) = 137)\n"
                 "put the formattedWidth of image \"Pic\" into tBefore\n"
                 "try\nset the text of image \"Pic\" to tClaim\ncatch tError\nend try\n"
                 "put \"picture: \" & (the formattedWidth of image \"Pic\" = tBefore) && (tBefore > 0)"),
              "claim: true\npicture: true true\n");

    // The engine's own private forms cut short: pasting them fails with nothing made, the card as it was.
    Do("copy button \"Own\"");
    std::string t_objects = OtherPastes("application/x-quorvane-objects");
    ASSERT_GT(t_objects.size(), 16u);
    Do("set the clipboardData[\"styledText\"] to the styledText of field \"Notes\"");
    std::string t_styled = OtherPastes("application/x-quorvane-styled-text");
    ASSERT_GT(t_styled.size(), 16u);
    OtherCopies("application/x-quorvane-objects", t_objects.substr(0, t_objects.size() / 2));
    EXPECT_EQ(Do("put the number of controls into tBefore\ntry\npaste\ncatch tError\nend try\n"
                 "put \"controls: \" & (the number of controls - tBefore)"),
              "controls: 0\n");
    OtherCopies("application/x-quorvane-styled-text", t_styled.substr(0, t_styled.size() / 2));
    EXPECT_EQ(Do("select after text of field \"Notes\"\ntry\npaste\ncatch tError\nend try\n"
                 "put \"notes: \" & field \"Notes\""),
              "notes: kept text\n");
}
