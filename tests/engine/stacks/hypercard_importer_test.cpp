/*
 * Feeds stack files built in memory to the parser and checks the plain records it fills in,
 * without making any engine objects. One fixture stack goes through as a bare data fork, as
 * MacBinary and as BinHex, and a single set of expectations is applied to all three. Other tests
 * cover the older format, the resource fork, damaged input, the bitmap decoder and the text and
 * style conversions. The import log and the bitmap patterns outlive a single call, so they are
 * reset before a test relies on them.
 */
#include "engine/stacks/hypercard_importer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/object_stream.h"
#include "tests/engine/stacks/hypercard_fixture.h"
#include "foundation/string.h"

namespace
{

using namespace hypercard_fixture;

// The helpers are static because they hold no state of their own; each test makes its own importer
// and passes it in.
struct HyperCardImporterTest : ::testing::Test
{
    // The log is global and would otherwise still hold the messages of an earlier test.
    void SetUp() override { ZVHyperCardSetImportLog(kZVEmptyString); }
    static std::string Log() { return ZVStringGetCString(ZVHyperCardGetImportLog()); }
    static bool Parse(const Bytes &p_bytes, ZVHyperCardImporter &r_importer)
    {
        // The bytes come from memory and the path serves as the name of a stack whose container
        // gives none, as the bare data fork shows below.
        return ZVHyperCardParse(p_bytes.data(), p_bytes.size(), "/tmp/dir/fixture.stack", r_importer);
    }
    static void ExpectTheFixture(const ZVHyperCardImporter &p_importer, const char *p_form)
    {
        // Adds the container's name to each failure message, since the same checks run for three
        // containers.
        SCOPED_TRACE(p_form);
        EXPECT_EQ(p_importer.card_width, 400);
        EXPECT_EQ(p_importer.card_height, 300);
        // The Mac characters of scripts: not-equal, the continuation character.
        EXPECT_EQ(p_importer.script, "on mouseUp\n  if 1 <> 2 then \\\nend mouseUp");
        // The sizes are asserted before an element is read, because indexing an empty vector would
        // crash the run instead of failing one test.
        ASSERT_EQ(p_importer.fonts.size(), 1u);
        EXPECT_EQ(p_importer.fonts[0].name, "Charcoal");
        ASSERT_EQ(p_importer.styles.size(), 1u);
        EXPECT_EQ(p_importer.styles[0].text_style, 0x155); // italic
        std::vector<const ZVHyperCardCard *> t_order = p_importer.CardOrder();
        ASSERT_EQ(t_order.size(), 2u);
        // The card with id 200 comes first, so the order is not the order of the ids.
        EXPECT_EQ(t_order[0]->id, 200u);
        EXPECT_EQ(t_order[1]->id, 100u);
        EXPECT_FALSE(t_order[0]->marked);
        EXPECT_TRUE(t_order[1]->marked);
        ASSERT_EQ(p_importer.backgrounds.size(), 1u);
        const ZVHyperCardCard &t_background = p_importer.backgrounds[0];
        EXPECT_EQ(t_background.name, "Main");
        EXPECT_EQ(t_background.flags, 0x08);
        ASSERT_EQ(t_background.parts.size(), 1u);
        EXPECT_EQ(t_background.parts[0].name, "Go");
        EXPECT_EQ(t_background.parts[0].script, "on mouseUp\ngo next\nend mouseUp");
        EXPECT_EQ(t_background.parts[0].style, 3);
        EXPECT_EQ(t_background.parts[0].left, 20);
        EXPECT_EQ(t_background.parts[0].bottom, 40);
        ASSERT_EQ(t_background.contents.size(), 1u);
        EXPECT_EQ(t_background.contents[0].text, "label");
        EXPECT_EQ(t_background.contents[0].card_id, 0u);
        const ZVHyperCardCard &t_card = *t_order[1];
        EXPECT_EQ(t_card.name, "First");
        EXPECT_EQ(t_card.background_id, 50u);
        EXPECT_EQ(t_card.bitmap_id, 300u);
        ASSERT_EQ(t_card.parts.size(), 1u);
        EXPECT_EQ(t_card.parts[0].type, 2);
        EXPECT_EQ(t_card.parts[0].flags, 0x0140);
        ASSERT_EQ(t_card.contents.size(), 1u);
        // The negative number refers to a part of the card itself: this is the content that
        // scripts read as card field 1.
        EXPECT_EQ(t_card.contents[0].part, -2);
        EXPECT_EQ(t_card.contents[0].text, "ab\ncd");
        ASSERT_EQ(t_card.contents[0].runs.size(), 2u);
        // Offsets count characters of the text: in "ab\ncd" offset 3 is the "c", so the run with
        // style 7 starts with the second line.
        EXPECT_EQ(t_card.contents[0].runs[1].offset, 3);
        EXPECT_EQ(t_card.contents[0].runs[1].style, 7);
        // The picture: a black row over a white one.
        ASSERT_EQ(p_importer.bitmaps.size(), 1u);
        const ZVHyperCardBitmap &t_bitmap = p_importer.bitmaps[0];
        EXPECT_EQ(t_bitmap.image_rect.top, 5);
        EXPECT_EQ(t_bitmap.image_rect.width, 32);
        EXPECT_EQ(t_bitmap.image_rect.height, 2);
        // One bit per pixel with 1 for black. A row of 32 pixels takes four bytes, so two rows
        // give eight.
        EXPECT_EQ(t_bitmap.image, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
        // Only a lower bound, because a resource fork can raise the counter further: it is exactly
        // 300, the bitmap's id, for the bare fork, but 9000 once the sound is read.
        EXPECT_GE(p_importer.id_counter, 300u);
    }
};

TEST_F(HyperCardImporterTest, TheThreeContainersOfOneStackReadAlike)
{
    ZVHyperCardImporter t_bare;
    ASSERT_TRUE(Parse(DataFork(), t_bare));
    ExpectTheFixture(t_bare, "data fork");
    // With no name in the container, the whole path is taken, folders included. The MacBinary and
    // BinHex headers carry the name "Fixture", which wins over the path.
    EXPECT_EQ(t_bare.name, "/tmp/dir/fixture.stack");
    EXPECT_EQ(t_bare.id_counter, 300u);

    ZVHyperCardImporter t_binary;
    ASSERT_TRUE(Parse(MacBinary(DataFork(), ResourceFork()), t_binary));
    ExpectTheFixture(t_binary, "MacBinary");
    EXPECT_EQ(t_binary.name, "Fixture");

    // BinHex is text, but the parser is given bytes and has to recognise the container from its
    // content.
    std::string t_text = BinHex(DataFork(), ResourceFork());
    ZVHyperCardImporter t_binhex;
    ASSERT_TRUE(Parse(Bytes(t_text.begin(), t_text.end()), t_binhex));
    ExpectTheFixture(t_binhex, "BinHex");
    EXPECT_EQ(t_binhex.name, "Fixture");
}

TEST_F(HyperCardImporterTest, AFormatOneStackKeepsItsOwnLayout)
{
    ZVHyperCardImporter t_importer;
    ASSERT_TRUE(Parse(FormatOneFork(), t_importer));
    EXPECT_EQ(t_importer.format, 1u);
    // These are the measures of the classic Mac screen, not the 400 by 300 of the other fixture.
    EXPECT_EQ(t_importer.card_width, 512);
    EXPECT_EQ(t_importer.card_height, 342);
    ASSERT_EQ(t_importer.cards.size(), 1u);
    const ZVHyperCardCard &t_card = t_importer.cards[0];
    EXPECT_EQ(t_card.flags, 0x48);
    EXPECT_EQ(t_card.background_id, 7u);
    EXPECT_EQ(t_card.name, "Card");
    ASSERT_EQ(t_card.parts.size(), 1u);
    EXPECT_EQ(t_card.parts[0].name, "Old field");
    ASSERT_EQ(t_card.contents.size(), 1u);
    EXPECT_EQ(t_card.contents[0].part, -3);
    // Text conversion applies to this format too: the line break arrives as a newline.
    EXPECT_EQ(t_card.contents[0].text, "one\ntwo");
    ASSERT_EQ(t_importer.backgrounds.size(), 1u);
    EXPECT_EQ(t_importer.backgrounds[0].name, "Old");
    // Without page blocks the cards keep their file order.
    EXPECT_EQ(t_importer.CardOrder().size(), 1u);
}

TEST_F(HyperCardImporterTest, TheResourceForkGivesIconsCursorsAndSounds)
{
    ZVHyperCardImporter t_importer;
    ASSERT_TRUE(Parse(MacBinary(DataFork(), ResourceFork()), t_importer));
    ASSERT_EQ(t_importer.icons.size(), 1u);
    EXPECT_EQ(t_importer.icons[0].id, 2001u);
    EXPECT_EQ(t_importer.icons[0].name, "star");
    EXPECT_EQ(t_importer.icons[0].image_rect.width, 32);
    // The highest bit is the leftmost pixel, so 0x80 is a single black pixel in the top left
    // corner.
    EXPECT_EQ(t_importer.icons[0].image[0], 0x80);
    ASSERT_EQ(t_importer.cursors.size(), 1u);
    EXPECT_EQ(t_importer.cursors[0].image[0], 0xC0);
    // The mask differs from the image, so a mix-up of the two planes would show here.
    EXPECT_EQ(t_importer.cursors[0].mask[0], 0xE0);
    EXPECT_EQ(t_importer.cursors[0].image[4], 0); // rows of four bytes
    // The hot spot is stored as vertical then horizontal; the two differ so that swapping them
    // fails the test.
    EXPECT_EQ(t_importer.cursors[0].hot_v, 3);
    EXPECT_EQ(t_importer.cursors[0].hot_h, 4);
    ASSERT_EQ(t_importer.sounds.size(), 1u);
    EXPECT_EQ(t_importer.sounds[0].name, "boing");
    EXPECT_EQ(t_importer.sounds[0].rate, 11025u);
    // Samples are signed and centred on 0. The values include both ends of the range, 127 and
    // -128, where a wrong conversion would wrap.
    EXPECT_EQ(t_importer.sounds[0].samples, (std::vector<int8_t>{0, 127, -128, 2}));
    // The sound's id raises the id counter; icons and cursors do not.
    EXPECT_EQ(t_importer.id_counter, 9000u);
    // The map gives the built-in and the imported icons.
    EXPECT_EQ(ZVHyperCardMapIcon(t_importer, 0), 0u);
    // An icon that the stack brings along keeps its id. The next two lines are ids it does not
    // bring: 1002 has an entry of its own in the map and gives 379, while 31337 has none and falls
    // back to 330. Id 0 stays 0.
    EXPECT_EQ(ZVHyperCardMapIcon(t_importer, 2001), 2001u);
    EXPECT_EQ(ZVHyperCardMapIcon(t_importer, 1002), 379u);
    EXPECT_EQ(ZVHyperCardMapIcon(t_importer, 31337), 330u);
}

// Each case starts from a good container and damages one thing, so a parser that accepts it points
// to one particular check. Parse has to answer false and also has to return at all, without
// endless loops or reads outside the buffer.
TEST_F(HyperCardImporterTest, DamagedFilesFailCleanly)
{
    Bytes t_fork = DataFork();
    // The offset where the first block after the stack block begins. Its size comes first, so
    // writing four bytes here changes that block's size.
    const size_t kStackEnd = 2048;
    struct Case
    {
        const char *what;
        Bytes bytes;
    };
    std::vector<Case> t_cases;
    t_cases.push_back({"empty", {}});
    t_cases.push_back({"no TAIL block", Bytes(t_fork.begin(), t_fork.end() - 12)});
    // The cuts fall at different depths: just after a block's size, within the block, in the
    // middle of the file and shortly before its end.
    for (size_t t_cut : {kStackEnd + 4, kStackEnd + 40, t_fork.size() / 2, t_fork.size() - 40})
        t_cases.push_back({"cut short", Bytes(t_fork.begin(), t_fork.begin() + ptrdiff_t(t_cut))});
    {
        Bytes t_bytes = t_fork;
        Put32(t_bytes, kStackEnd, 0); // a block of size 0 would never move the walk on
        t_cases.push_back({"block of size 0", t_bytes});
    }
    {
        Bytes t_bytes = t_fork;
        Put32(t_bytes, kStackEnd, 0x00FFFFF0); // past the end
        t_cases.push_back({"block past the end", t_bytes});
    }
    {
        Bytes t_bytes = t_fork;
        t_bytes[108] = 3;
        t_cases.push_back({"format above 2", t_bytes});
    }
    {
        // The background's part record claims size 0, then its content a length past the block.
        Bytes t_bytes = t_fork;
        // Finds the background block as i - 4, the place of its size. Counted from there, the part
        // count is at 36, the content count at 44 and the first part record at 50.
        for (size_t i = 0; i + 4 < t_bytes.size(); i++)
            if (memcmp(&t_bytes[i], "BKGD", 4) == 0)
            {
                // A fresh copy for each of the three cases keeps their damage apart.
                Bytes t_zero = t_bytes;
                Put16(t_zero, i - 4 + 50, 0);
                t_cases.push_back({"part of size 0", t_zero});
                Bytes t_count = t_bytes;
                // 60000 fits in 16 bits without a sign but would read as -5536 with one, so the
                // count has to be refused in either reading.
                Put16(t_count, i - 4 + 36, 60000);
                t_cases.push_back({"part count past the block", t_count});
                Bytes t_contents = t_bytes;
                Put16(t_contents, i - 4 + 44, 500);
                t_cases.push_back({"content count past the block", t_contents});
                break;
            }
    }
    {
        Bytes t_bytes = MacBinary(DataFork(), ResourceFork());
        // The file type sits at offset 65 of the MacBinary header. The fork lengths are at 83 for
        // the data and 87 for the resources.
        PutText(t_bytes, 65, "TEXT");
        t_cases.push_back({"MacBinary of another type", t_bytes});
        Bytes t_long = MacBinary(DataFork(), ResourceFork());
        // The largest positive 32-bit signed number: adding the 128 bytes of the header to it in
        // that type would overflow, so the bound has to be checked without such a sum.
        Put32(t_long, 83, 0x7FFFFFFF);
        t_cases.push_back({"MacBinary data fork past the end", t_long});
        Bytes t_resources = MacBinary(DataFork(), ResourceFork());
        Put32(t_resources, 87, 0x7FFFFFFF);
        t_cases.push_back({"MacBinary resource fork past the end", t_resources});
    }
    {
        std::string t_text = BinHex(DataFork(), {});
        std::string t_no_word = t_text;
        // The replacement has the same length, so nothing else in the text moves.
        t_no_word.replace(t_no_word.find("BinHex"), 6, "BinHax");
        t_cases.push_back({"BinHex without its word", Bytes(t_no_word.begin(), t_no_word.end())});
        std::string t_no_colon = t_text.substr(0, t_text.find(':'));
        t_cases.push_back({"BinHex without its start", Bytes(t_no_colon.begin(), t_no_colon.end())});
        // The closing colon is put back, so the text ends properly and the failure has to come
        // from the data that is lacking.
        std::string t_short = t_text.substr(0, t_text.size() / 2) + ":";
        t_cases.push_back({"BinHex cut short", Bytes(t_short.begin(), t_short.end())});
        std::string t_bad = t_text;
        // Five characters after the opening colon is well inside the encoded data.
        t_bad[t_bad.find(':') + 5] = 'o'; // outside the alphabet
        t_cases.push_back({"BinHex with a foreign character", Bytes(t_bad.begin(), t_bad.end())});
    }
    for (const Case &t_case : t_cases)
    {
        // A new importer for each case, so records left by a failed parse cannot reach the next
        // one. EXPECT lets the remaining cases run after a failure.
        ZVHyperCardImporter t_importer;
        EXPECT_FALSE(Parse(t_case.bytes, t_importer)) << t_case.what;
    }
}

TEST_F(HyperCardImporterTest, AnUnknownPartIsLoggedAndSkipped)
{
    Bytes t_fork = DataFork();
    for (size_t i = 0; i + 4 < t_fork.size(); i++)
        if (memcmp(&t_fork[i], "BKGD", 4) == 0)
        {
            t_fork[i - 4 + 50 + 4] = 9; // the button's type
            break;
        }
    ZVHyperCardImporter t_importer;
    ASSERT_TRUE(Parse(t_fork, t_importer));
    // The part is dropped but the content after it is still read, so the reader has moved past the
    // unknown record by its size.
    EXPECT_TRUE(t_importer.backgrounds[0].parts.empty());
    EXPECT_EQ(t_importer.backgrounds[0].contents.size(), 1u);
    EXPECT_NE(Log().find("Error: bad object type 9"), std::string::npos) << Log();
}

TEST_F(HyperCardImporterTest, BitmapOpcodesDecodeIntoRowsAndStayInsideThePlane)
{
    // The expected rows also give the height of the plane. A null logged means that the log must
    // stay empty, not that it is ignored.
    struct Case
    {
        const char *what;
        Bytes data;
        Bytes rows; // 32-pixel rows: four bytes each
        const char *logged;
    };
    // In an opcode below 0x80 the low half counts zero bytes and the high half the bytes that
    // follow: 0x21, 7, 8 gives 0, 7, 8. The bytes of 0x40 then run on from the first row into the
    // second, and the last byte stays 0. In the byte delta 1, 1, 1, 1 becomes 1, 0, 1, 0, as each
    // byte is combined with its decoded neighbour. An unknown opcode ends decoding, so the 0x82
    // after it draws nothing. Data that ends early keeps the bytes it had.
    const Case kCases[] = {
        // 0xA3 sets the repeat count for the next row opcode only.
        {"repeat count", {0xA3, 0x81, 0x82, 0x81}, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, nullptr},
        {"copied row and row above", {0x80, 1, 2, 3, 4, 0x85}, Bytes{1, 2, 3, 4, 1, 2, 3, 4}, nullptr},
        {"zeros then bytes", {0x21, 7, 8, 0x40, 1, 2, 3, 4}, Bytes{0, 7, 8, 1, 2, 3, 4, 0}, nullptr},
        // 0x8F XORs each byte with the byte to its left, from the second row on.
        {"byte delta", {0x8F, 0x40, 1, 1, 1, 1, 0x40, 1, 1, 1, 1}, Bytes{1, 1, 1, 1, 1, 0, 1, 0}, nullptr},
        // 0x8C: a running XOR of the bits across the row.
        {"bit delta", {0x8C, 0x40, 0x80, 0, 0, 0}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}, nullptr},
        {"unknown opcode", {0x82, 0x91, 0x82}, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, "Unknown BMAP opcode 91"},
        // More rows than the plane has: the spare rows take them, the overrun is logged.
        {"overrun", {0xBF, 0x82}, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "ran off end of image"},
        {"data ends early", {0x40, 1, 2}, Bytes{1, 2, 0, 0, 0, 0, 0, 0}, nullptr},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        // Log and patterns are both global, so each case starts them afresh.
        ZVHyperCardSetImportLog(kZVEmptyString);
        ZVHyperCardResetPatterns();
        std::vector<uint8_t> t_plane;
        int32_t t_height = int32_t(t_case.rows.size() / 4);
        ASSERT_TRUE(ZVHyperCardDecodeBitmap(t_case.data.data(), t_case.data.size(), 32, t_height, t_plane));
        // Compares the whole vector, so after the overrun the spare rows must be gone from the
        // result and only the two asked for remain.
        EXPECT_EQ(t_plane, t_case.rows);
        if (t_case.logged != nullptr)
            EXPECT_NE(Log().find(t_case.logged), std::string::npos) << Log();
        else
            EXPECT_EQ(Log(), "");
    }
    std::vector<uint8_t> t_plane;
    // A width of 0 and one of 40000 are both refused with false.
    EXPECT_FALSE(ZVHyperCardDecodeBitmap(nullptr, 0, 0, 10, t_plane));
    EXPECT_FALSE(ZVHyperCardDecodeBitmap(nullptr, 0, 40000, 10, t_plane));
}

TEST_F(HyperCardImporterTest, PatternBytesLastFromOneBitmapToTheNext)
{
    // Needed because an earlier test may have changed the patterns, and this one relies on the
    // initial value of pattern 1.
    ZVHyperCardResetPatterns();
    std::vector<uint8_t> t_plane;
    // 0x83 takes the next byte, fills the row with it and stores it as the pattern of that row,
    // here pattern 0.
    const Bytes kSet = {0x83, 0x3C};
    ASSERT_TRUE(ZVHyperCardDecodeBitmap(kSet.data(), kSet.size(), 32, 1, t_plane));
    EXPECT_EQ(t_plane, (Bytes{0x3C, 0x3C, 0x3C, 0x3C}));
    // The next bitmap starts at pattern 0 again, which still holds 0x3C; pattern 1 is the initial 0x55.
    const Bytes kUse = {0xA2, 0x84};
    ASSERT_TRUE(ZVHyperCardDecodeBitmap(kUse.data(), kUse.size(), 32, 2, t_plane));
    EXPECT_EQ(t_plane, (Bytes{0x3C, 0x3C, 0x3C, 0x3C, 0x55, 0x55, 0x55, 0x55}));
}

TEST_F(HyperCardImporterTest, TextAndStyleConversion)
{
    const uint8_t kContent[] = {'a', 13, 0x8E, 0xAD};
    // Outside scripts a Mac return becomes a newline and other characters go through the table one
    // for one, so 0xAD stays a single character. In a script the same byte becomes the two
    // characters "<>".
    EXPECT_EQ(ZVHyperCardConvertText(kContent, 4, false), std::string("a\n\xE9") + char(ZVMacCharTable[0xAD]));
    const uint8_t kScript[] = {'x', 0xB2, 'y', 0xB3, 'z', 0xC2};
    // Operators grow on conversion: six bytes become eight characters, so the result cannot be
    // assumed to be as long as the input.
    EXPECT_EQ(ZVHyperCardConvertText(kScript, 6, true), "x<=y>=z\\");
    // 0xFFFF is handled apart and gives the plain style 0x55, the same as 0. Taken as a set of
    // bits it would give 0x5157, every style at once.
    EXPECT_EQ(ZVHyperCardConvertStyle(0xFFFF), 0x55);
    EXPECT_EQ(ZVHyperCardConvertStyle(0x0000), 0x55);
    EXPECT_EQ(ZVHyperCardConvertStyle(0x0100), 0x57);
    // The three low style bits add 0x0002, 0x0100 and 0x1000 to the plain 0x55, which makes
    // 0x1157. The second of them alone gives the 0x155 of the fixture's italic style.
    EXPECT_EQ(ZVHyperCardConvertStyle(0x0700), 0x1157);
    EXPECT_EQ(ZVHyperCardConvertStyle(0x8000), 0x4055);
    EXPECT_EQ(ZVHyperCardConvertStyle(0x7800), 0x55); // outline, shadow, condense, extend dropped
}

} // namespace
