// The plain screen: colour parsing, the pending-message queue and waiting.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>

#include "engine/objects/deferred_actions.h"
#include "engine/objects/engine_globals.h"
#include "foundation/memory.h"
#include "foundation/memory_private.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "engine/runtime/pending_message_list.h"
#include "engine/runtime/screen.h"
#include "tests/engine/objects/test_object.h"

// Each row gives a text, whether it must parse, and the 16-bit channels expected. An 8-bit value v
// widens to v * 257, so 10 becomes 2570; out-of-range numbers clamp first, so 111111111 gives
// 65535 and -5 gives 0. Hexadecimal digits split evenly over three channels and repeat to fill 16
// bits: A becomes 0xAAAA (43690) and 123 becomes 0x1231, while five digits cannot be split and
// fail. Names ignore case and spaces but must match whole, so "lightgoldenrodyellowish" fails.
TEST(ScreenColorTest, ColoursParseFromNumbersPaletteEntriesAndHexadecimal)
{
    // A lone number is looked up with a different numbering from GetPaletteColor: "0" parses to
    // white here, while palette index 0 is black in the palette test below.
    const struct
    {
        const char *text;
        bool ok;
        ZVColor color;
    } kCases[] = {
        {"10,20,30", true, {2570, 5140, 7710}},
        {" 10, 20 ,30", true, {2570, 5140, 7710}},
        {"111111111,-5,256", true, {65535, 0, 65535}},
        {"10,20", false, {}},
        {"10,20,30,40", false, {}},
        {"0", true, {65535, 65535, 65535}},
        {"1", true, {65535, 65535, 65535}},
        {"2", true, {65535, 65535, 52428}},
        {"216", true, {61166, 0, 0}},
        {"255", true, {4369, 4369, 4369}},
        {"300", true, {0, 0, 0}},
        {"#F0A", true, {65535, 0, 43690}},
        {"#ff00ff", true, {65535, 0, 65535}},
        {"#123456789", true, {0x1231, 0x4564, 0x7897}},
        {"#12345", false, {}},
        {"#ggg", false, {}},
        {"5 apples", false, {}},
        {"red", true, {65535, 0, 0}},
        {"Alice Blue", true, {239 * 257, 247 * 257, 65535}},
        {"aliceblue", true, {239 * 257, 247 * 257, 65535}},
        {"  YELLOW green ", true, {154 * 257, 205 * 257, 50 * 257}},
        {"gray50", true, {128 * 257, 128 * 257, 128 * 257}},
        {"notacolour", false, {}},
        {"grey", false, {}},
        {"lightgoldenrodyellowish", false, {}},
    };
    for (const auto &t_case : kCases)
    {
        // Starts from values no row expects, so a parse that reports success without writing the
        // colour is caught.
        ZVColor t_color{1, 2, 3};
        ASSERT_EQ(ZVScreen::ParseColor(ZVSTR(t_case.text), t_color), t_case.ok) << t_case.text;
        // Rows that must fail leave their colour empty as a filler; what a failed parse does to
        // the output is tested with the named form below.
        if (!t_case.ok)
            continue;
        EXPECT_EQ(t_color.red, t_case.color.red) << t_case.text;
        EXPECT_EQ(t_color.green, t_case.color.green) << t_case.text;
        EXPECT_EQ(t_color.blue, t_case.color.blue) << t_case.text;
    }
}

// A name or "#" form comes back as the text it was written as; numbers give no name.
TEST(ScreenColorTest, ANameComesBackAsWrittenAndNumbersGiveNone)
{
    const struct
    {
        const char *text;
        const char *name;
    } kCases[] = {{"Alice Blue", "Alice Blue"}, {"#F80", "#F80"}, {"10,20,30", nullptr}, {"12", nullptr}};
    for (const auto &t_case : kCases)
    {
        ZVColor t_color;
        // Null beforehand, so the number rows hold whether the parser writes null or leaves the
        // name alone.
        ZVStringRef t_name = nullptr;
        ASSERT_TRUE(ZVScreen::ParseColorWithName(ZVSTR(t_case.text), t_color, t_name)) << t_case.text;
        if (t_case.name == nullptr)
            EXPECT_EQ(t_name, nullptr) << t_case.text;
        else
        {
            // Asserted rather than expected, because the next line reads the string's characters.
            ASSERT_NE(t_name, nullptr) << t_case.text;
            EXPECT_STREQ(ZVStringGetCString(t_name), t_case.name);
            // The name handed back belongs to the caller, which has to release it.
            ZVValueRelease(t_name);
        }
    }
    // A failed parse must give no name and leave the caller's colour as it was; the 1 put in red
    // here is what is looked for afterwards.
    ZVColor t_color{1, 2, 3};
    ZVStringRef t_name = nullptr;
    EXPECT_FALSE(ZVScreen::ParseColorWithName(ZVSTR("notacolour"), t_color, t_name));
    EXPECT_EQ(t_name, nullptr);
    EXPECT_EQ(t_color.red, 1);
}

// The fixed palette: the system colours at both ends, the cube between them in red-major order, the grey
// ramp; every channel widened by 257, and black past the end.
TEST(ScreenColorTest, TheFixedPaletteHoldsItsSystemColoursCubeAndGreys)
{
    struct Case
    {
        // Counted from 0, with no upper limit: indexes past 255 are valid input and give black.
        uint32_t index;
        // Packed as 0xRRGGBB, 8 bits a channel, and unpacked by the shifts in the loop.
        uint32_t rgb;
    };
    // The rows sit on the borders of the sections. The cube starts at 10, with blue stepping every
    // entry, green every 6 and red every 36: 11 is 0x000033, 16 is 0x003300, 46 is 0x330000 and
    // 225 (10 + 215) is white. The greys run from 226 in steps of 12: 0x10 + 19 * 12 = 0xF4 at
    // 245.
    const Case kCases[] = {{0, 0x000000},   {1, 0x800000},   {9, 0xA6CAF0},   {10, 0x000000}, {11, 0x000033},
                           {16, 0x003300},  {46, 0x330000},  {225, 0xFFFFFF}, {226, 0x101010}, {227, 0x1C1C1C},
                           {245, 0xF4F4F4}, {246, 0xFFF6F0}, {249, 0xFF0000}, {255, 0xFFFFFF}, {256, 0x000000},
                           {100000, 0x000000}};
    for (const Case &t_case : kCases)
    {
        // Not black, so the rows past the end show that black is really written and not just left
        // over.
        ZVColor t_color{1, 1, 1};
        ZVScreen::GetPaletteColor(t_case.index, t_color);
        // Red needs no mask because nothing lies above it in the packed value: 0xA6CAF0 >> 16 is
        // 0xA6, which widens to 0xA6A6.
        EXPECT_EQ(t_color.red, (t_case.rgb >> 16) * 257) << t_case.index;
        EXPECT_EQ(t_color.green, (t_case.rgb >> 8 & 0xFF) * 257) << t_case.index;
        EXPECT_EQ(t_color.blue, (t_case.rgb & 0xFF) * 257) << t_case.index;
    }
}

// Works on its own copy. The cast to unsigned char matters because std::tolower is undefined for
// negative values other than EOF, which a plain char may hold.
static std::string Lower(std::string p_text)
{
    for (char &c : p_text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return p_text;
}

// The colour-name list walks the whole table: 552 names, strictly in caseless order, each found again with
// the value the table holds; the rows whose values the engine fixes hold exactly those.
TEST(ScreenTest, TheColorNameTableIsSortedCompleteAndHoldsItsFixedValues)
{
    ZVAutoRelease<ZVStringRef> t_names;
    ASSERT_TRUE(ZVScreen::GetColorNames(t_names.Out()));
    // The stream copies the text, one name to a line, so reading it does not depend on the
    // string's buffer.
    std::stringstream t_lines(ZVStringGetCString(t_names.Get()));
    std::map<std::string, ZVColor> t_table;
    std::string t_previous;
    for (std::string t_name; std::getline(t_lines, t_name);)
    {
        // Strictly less, so two names that differ only in case fail as well as names out of order.
        // The first name is compared with the empty string, which sorts before it.
        ASSERT_LT(Lower(t_previous), Lower(t_name)) << "table out of order at " << t_name;
        ZVColor t_color;
        ASSERT_TRUE(ZVScreen::LookupColorName(ZVSTR(t_name.c_str()), t_color)) << t_name;
        // A multiple of 257 is an 8-bit value widened, which lets the rows below be written as
        // 8-bit numbers.
        ASSERT_TRUE(t_color.red % 257 == 0 && t_color.green % 257 == 0 && t_color.blue % 257 == 0) << t_name;
        t_table[t_name] = t_color;
        t_previous = t_name;
    }
    EXPECT_EQ(t_table.size(), 552u);
    // These values are not the ones other colour lists give the same names: Gray is 190 but Gray50
    // is 128, and LightGray (160, 159, 157) is darker than DarkGray (169). They must not be
    // "corrected" to a standard list.
    const struct
    {
        const char *name;
        uint8_t red, green, blue;
    } kFixed[] = {
        {"AliceBlue", 239, 247, 255}, {"AntiqueWhite", 249, 232, 210}, {"Black", 0, 0, 0},
        {"White", 255, 255, 255},     {"Red", 255, 0, 0},              {"Green", 0, 255, 0},
        {"Blue", 0, 0, 255},          {"Navy", 0, 0, 128},             {"Gray", 190, 190, 190},
        {"Gray0", 0, 0, 0},           {"Gray50", 128, 128, 128},       {"Gray100", 255, 255, 255},
        {"DarkGray", 169, 169, 169},  {"LightGray", 160, 159, 157},    {"Gold", 212, 160, 23},
        {"Orange", 248, 122, 23},     {"Purple", 142, 53, 239},        {"Maroon", 129, 5, 65},
        {"Transparent", 21, 5, 23},   {"Brown", 152, 5, 23},           {"Chocolate", 200, 90, 23},
        {"Coral", 247, 101, 65},      {"Aquamarine", 67, 183, 186},    {"Magenta", 244, 62, 255},
        {"Violet", 141, 56, 201},     {"Blue1", 21, 53, 255},          {"Red1", 246, 34, 23},
        {"Green1", 95, 251, 23},      {"Gray1", 3, 3, 3},              {"Gray99", 252, 252, 252},
        {"Cyan", 0, 255, 255},        {"Yellow", 255, 255, 0},         {"YellowGreen", 154, 205, 50},
    };
    for (const auto &t_row : kFixed)
    {
        // The map compares case exactly, unlike the name lookup, so this also checks that the list
        // spells each name as the row does.
        auto t_found = t_table.find(t_row.name);
        ASSERT_NE(t_found, t_table.end()) << t_row.name;
        EXPECT_EQ(t_found->second.red, t_row.red * 257) << t_row.name;
        EXPECT_EQ(t_found->second.green, t_row.green * 257) << t_row.name;
        EXPECT_EQ(t_found->second.blue, t_row.blue * 257) << t_row.name;
    }
    // Every step of the grey ramp is there, and so are the four shades of a name that has them.
    for (int i = 0; i <= 100; i++)
        EXPECT_EQ(t_table.count("Gray" + std::to_string(i)), 1u) << i;
    for (const char *t_name : {"Aquamarine4", "LightGoldenrod1", "VioletRed3", "Yellow2"})
        EXPECT_EQ(t_table.count(t_name), 1u) << t_name;
}

// The defaults are set first because the brush colour checked near the end lives in the global
// engine state, which other tests change. The beep sound is matched without regard to case and
// read back in lower case: "Internal" is accepted and returned as "internal", while an unknown
// word is refused.
TEST(ScreenTest, ThePlainScreenHasNoFeaturesPrinterOrLook)
{
    ZVEngineSetGlobalDefaults();
    ZVScreen t_screen;
    EXPECT_TRUE(t_screen.Open());
    EXPECT_FALSE(t_screen.HasFeature(1));
    EXPECT_EQ(t_screen.CreatePrinter(), nullptr);
    EXPECT_EQ(t_screen.DescribeLookAndFeel(), nullptr);
    EXPECT_FALSE(t_screen.CheckAbortKey());
    EXPECT_STREQ(t_screen.GetBeepSound(), "system");
    EXPECT_TRUE(t_screen.SetBeepSound(ZVSTR("Internal")));
    EXPECT_STREQ(t_screen.GetBeepSound(), "internal");
    EXPECT_FALSE(t_screen.SetBeepSound(ZVSTR("loud")));
    EXPECT_EQ(g_engine.brush_color.red, 65535);
    EXPECT_TRUE(t_screen.Close());
}

// A screen with displays laid out as a test needs, counting how often it is asked for them, and one red
// pixel at 5,5.
class DisplaysScreen : public ZVScreen
{
  public:
    // What ListDisplays answers with; left empty, the listing reports failure.
    std::vector<ZVDisplayInfo> displays;
    bool caches = false;
    // Goes up on each real listing, so a request answered from the kept list shows as no change.
    int lists = 0;

    bool CachesDisplayInfo() override { return caches; }
    // The form asked for is ignored: both forms get the same displays, and only the count tells
    // whether the screen was asked again.
    bool ListDisplays(bool, std::vector<ZVDisplayInfo> &r_displays) override
    {
        lists++;
        r_displays = displays;
        return !displays.empty();
    }
    bool SnapshotPixel(ZVObject *, int32_t p_x, int32_t p_y, ZVColor &r_color) override
    {
        if (p_x != 5 || p_y != 5)
            return false;
        r_color = ZVColor{65535, 0, 0};
        return true;
    }
};

// Uses one rectangle for both areas of the display, so tests built on it cannot tell which of the
// two a result came from.
ZVDisplayInfo Display(uint32_t p_index, int16_t p_x, int16_t p_y, uint16_t p_width, uint16_t p_height,
                      float p_scale = 1.0f)
{
    ZVRectangle t_rect{p_x, p_y, p_width, p_height};
    return ZVDisplayInfo{p_index, t_rect, t_rect, p_scale};
}

TEST(ScreenDisplaysTest, ThePlainScreenHasOneDisplayOfItsSize)
{
    ZVEngineSetGlobalDefaults();
    ZVScreen t_screen;
    const std::vector<ZVDisplayInfo> &t_displays = t_screen.GetDisplays(false);
    ASSERT_EQ(t_displays.size(), 1u);
    EXPECT_EQ(t_displays[0].viewport.width, 1u);
    EXPECT_EQ(t_displays[0].viewport.height, 1u);
    EXPECT_EQ(t_screen.GetMaxDisplayScale(), 1.0);
    // The rectangle lies far outside the 1 by 1 display and still gets it. The addresses are
    // compared, so the answer must point into the list returned above, not at a copy.
    EXPECT_EQ(t_screen.GetNearestDisplay(ZVRectangle{500, 500, 10, 10}), &t_displays[0]);
}

// The displays cover x 0-100 and 100-200 side by side at the top, and x 0-100 again at y 200-300,
// leaving a gap between y 100 and 200 for the cases that touch none.
TEST(ScreenDisplaysTest, TheNearestDisplayOverlapsMostElseHasTheNearestCentre)
{
    ZVEngineSetGlobalDefaults();
    DisplaysScreen t_screen;
    t_screen.displays = {Display(0, 0, 0, 100, 100), Display(1, 100, 0, 100, 100, 2.0f),
                         Display(2, 0, 200, 100, 100)};
    struct Case
    {
        const char *what;
        ZVRectangle rect;
        uint32_t nearest;
    };
    // {80, 10, 50, 20} has 20 columns on the first display and 30 on the second, so the second
    // wins; {90, 10, 20, 20} has 10 on each, and the tie goes to the earlier one. {20, 150, 10,
    // 40} touches none: its centre (25, 170) is 80 below-to-centre from the third's (50, 250) but
    // 120 from the first's (50, 50).
    const Case t_cases[] = {
        {"inside the first", {10, 10, 20, 20}, 0},
        {"mostly on the second", {80, 10, 50, 20}, 1},
        {"an equal share keeps the first", {90, 10, 20, 20}, 0},
        {"in the gap, nearer the third's centre", {20, 150, 10, 40}, 2},
        {"far to the right, nearest the second", {400, 0, 10, 10}, 1},
    };
    for (const Case &t_case : t_cases)
    {
        const ZVDisplayInfo *t_display = t_screen.GetNearestDisplay(t_case.rect);
        ASSERT_NE(t_display, nullptr) << t_case.what;
        EXPECT_EQ(t_display->index, t_case.nearest) << t_case.what;
    }
    EXPECT_EQ(t_screen.GetMaxDisplayScale(), 2.0);
}

TEST(ScreenDisplaysTest, TheListIsKeptOnlyWhileTheScreenCachesItForTheSameForm)
{
    ZVEngineSetGlobalDefaults();
    DisplaysScreen t_screen;
    t_screen.displays = {Display(0, 0, 0, 640, 480)};
    // With caching off, each request lists the displays again, even for the same form.
    t_screen.GetDisplays(false);
    t_screen.GetDisplays(false);
    EXPECT_EQ(t_screen.lists, 2);
    // Caching, the list read last with the same form is answered; another form reads it again.
    t_screen.caches = true;
    // The list kept is the one read while caching was still off, so the count stays at 2.
    t_screen.GetDisplays(false);
    EXPECT_EQ(t_screen.lists, 2);
    t_screen.GetDisplays(true);
    t_screen.GetDisplays(true);
    EXPECT_EQ(t_screen.lists, 3);
}

TEST(ScreenColorTest, APickedColourIsThePixelElseBlackAndCanBecomeThePenOrBrush)
{
    ZVEngineSetGlobalDefaults();
    DisplaysScreen t_screen;
    ZVColor t_color{1, 1, 1};
    t_screen.PickColorAtPoint(nullptr, 5, 5, 0, &t_color);
    EXPECT_EQ(t_color.red, 65535);
    // The colour still holds red from the pick before, so the 0 shows that a pixel that cannot be
    // read is written as black.
    t_screen.PickColorAtPoint(nullptr, 6, 5, 0, &t_color);
    EXPECT_EQ(t_color.red, 0);
    // Without a place to put it: the pen colour, or with Control the brush colour.
    t_screen.PickColorAtPoint(nullptr, 5, 5, 0, nullptr);
    EXPECT_EQ(g_engine.pen_color.red, 65535);
    EXPECT_EQ(g_engine.brush_color.green, 65535);
    // No pixel can be read at 6,6, so black goes to the brush; the pen has to keep the red picked
    // before.
    t_screen.PickColorAtPoint(nullptr, 6, 6, 2, nullptr);
    EXPECT_EQ(g_engine.brush_color.green, 0);
    EXPECT_EQ(g_engine.pen_color.red, 65535);
}

// Gives each test its own queue and receiving object on top of the pool set-up. The object is
// declared after the screen and so destroyed before it, which is why its messages are cancelled in
// TearDown.
class PendingMessageTest : public PoolFixture
{
  protected:
    void SetUp() override
    {
        PoolFixture::SetUp();
        ZVEngineSetGlobalDefaults();
    }
    void TearDown() override
    {
        // Runs while the object and the pool both still exist, so no message naming the object is
        // left in the queue.
        m_screen.CancelMessages(&m_object, nullptr);
        PoolFixture::TearDown();
    }

    // Queues a message without parameters and returns its id. The due value is a point in time, on
    // the same scale as the time given to HandlePendingMessages, whereas DelayMessage takes a
    // delay.
    uint32_t Add(ZVObject *p_object, const char *p_name, double p_due)
    {
        uint32_t t_id = 0;
        EXPECT_TRUE(m_screen.AddPendingMessage(p_object, ZVNAME(p_name), p_due, nullptr, t_id));
        return t_id;
    }

    ZVScreen m_screen;
    TestObject m_object;
};

// The latest message is added first, so plain order of sending would fail; the two due at 10 must
// keep the order they were added in.
TEST_F(PendingMessageTest, MessagesDueAtTheSameTimeRunInTheOrderSent)
{
    Add(&m_object, "third", 30);
    Add(&m_object, "first", 10);
    Add(&m_object, "second", 10);
    double t_next = 1e9;
    // At time 100 all three are due. A true result means something was delivered, so the loop ends
    // when nothing is left to run.
    while (m_screen.HandlePendingMessages(100, t_next, true))
        ;
    EXPECT_EQ(m_object.received, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(m_screen.CountPendingMessages(), 0u);
}

TEST_F(PendingMessageTest, AWaitThatDoesNotDispatchKeepsScriptedMessagesAndMovesIdleOn)
{
    uint32_t t_scripted = Add(&m_object, "later", 1);
    ASSERT_TRUE(m_screen.DelayMessage(&m_object, ZVNAME("idle"), 0));
    ASSERT_TRUE(m_screen.DelayMessage(&m_object, ZVNAME("internal"), 0));
    // One second ahead, so the messages delayed by 0 are certainly due.
    double t_now = ZVSystemGetTime() + 1;
    double t_next = 1e12;
    // The engine-internal message is delivered; the scripted one and idle wait.
    EXPECT_TRUE(m_screen.HandlePendingMessages(t_now, t_next, false));
    EXPECT_EQ(m_object.received, (std::vector<std::string>{"internal"}));
    // Nothing more may be delivered at the same time: the scripted message is held back and idle
    // is now due later.
    EXPECT_FALSE(m_screen.HandlePendingMessages(t_now, t_next, false));
    EXPECT_EQ(m_screen.CountPendingMessages(), 2u);
    // Idle was put off by the idle rate.
    for (uint32_t i = 0; i < m_screen.CountPendingMessages(); i++)
        if (m_screen.GetPendingMessage(i).id == 0)
        {
            EXPECT_DOUBLE_EQ(m_screen.GetPendingMessage(i).due, t_now + 0.2);
        }
    EXPECT_TRUE(m_screen.CancelMessageById(t_scripted));
    // The first cancel removed the message, so its id finds nothing the second time.
    EXPECT_FALSE(m_screen.CancelMessageById(t_scripted));
}

// Names match without regard to case, so "IDLE" takes the place of "idle" and one message remains.
TEST_F(PendingMessageTest, DelayingAMessageReplacesThePendingOneOfItsName)
{
    ASSERT_TRUE(m_screen.DelayMessage(&m_object, ZVNAME("idle"), 100));
    ASSERT_TRUE(m_screen.DelayMessage(&m_object, ZVNAME("IDLE"), 200));
    ASSERT_EQ(m_screen.CountPendingMessages(), 1u);
    EXPECT_EQ(m_screen.GetPendingMessage(0).id, 0u);
}

TEST_F(PendingMessageTest, CancellingAlsoDropsMessagesOfDeletedObjects)
{
    TestObject *t_doomed = new TestObject();
    TestObject t_other;
    Add(t_doomed, "gone", 1);
    Add(&t_other, "stays", 1);
    Add(&m_object, "mine", 1);
    Add(&m_object, "also mine", 2);
    // The object is only marked as deleted here; its memory has to stay valid until the pending
    // deletions run at the end of the test.
    t_doomed->DeleteByScript();
    // Drops "mine" by name, and "gone" although it belongs to another object, because that object
    // is deleted. "also mine" stays, as the whole name has to match.
    m_screen.CancelMessages(&m_object, ZVNAME("MINE"));
    ASSERT_EQ(m_screen.CountPendingMessages(), 2u);
    EXPECT_TRUE(m_screen.GetPendingMessage(0).object == &t_other);
    EXPECT_TRUE(m_screen.GetPendingMessage(1).object == &m_object);
    // t_other is a local that dies before TearDown, which cancels only the fixture object's
    // messages, so its message is removed here.
    m_screen.CancelMessages(&t_other, nullptr);
    ZVEngineRunPendingActions(kZVPendingActionDeletions);
}

TEST_F(PendingMessageTest, AWaitDeliversDueMessagesInsideAPoolOfItsOwn)
{
    ZVDeletedObjectPool *t_pool = ZVDeletedObjectsGetCurrentPool();
    ZVDeletedObjectPool *t_pool_during = nullptr;
    // The handler runs during delivery and notes which pool is current at that moment.
    m_object.handler = [&t_pool_during](TestObject *, const std::string &) {
        t_pool_during = ZVDeletedObjectsGetCurrentPool();
        return kZVExecStatusNormal;
    };
    Add(&m_object, "due", ZVSystemGetTime());
    EXPECT_FALSE(m_screen.Wait(0.05, true, true));
    // Needed for the next check too: had the handler not run, the noted pool would still be null
    // and would differ from t_pool anyway.
    EXPECT_EQ(m_object.received, (std::vector<std::string>{"due"}));
    EXPECT_NE(t_pool_during, t_pool);
    // The wait must put the caller's pool back once it is done.
    EXPECT_EQ(ZVDeletedObjectsGetCurrentPool(), t_pool);
}

// A program that sleeps has no use for the freed large blocks the allocator keeps for the next large one.
TEST_F(PendingMessageTest, AWaitThatSleepsGivesBackTheFreedLargeBlocksKept)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a build that checks memory keeps no freed block";
#else
    void *t_block;
    // 40 MiB, large enough for the allocator to keep the block when it is freed.
    ASSERT_TRUE(ZVMemoryAllocate(size_t(40) << 20, t_block));
    ZVMemoryDeallocate(t_block);
    // Without this the final check would pass even if nothing had ever been kept.
    ASSERT_GT(ZVMemoryGetRetainedBytes(), 0u);
    // Nothing is queued, so the wait has no message to deliver and sleeps.
    EXPECT_FALSE(m_screen.Wait(0.01, false, false));
    EXPECT_EQ(ZVMemoryGetRetainedBytes(), 0u);
#endif
}
