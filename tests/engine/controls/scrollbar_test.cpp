// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include "engine/controls/scrollbar.h"
#include "engine/controls/control_kinds.h"
#include "engine/controls/group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/objects/custom_properties.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_record.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/object_pickle.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "tests/engine/controls/control_record_fixture.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{
constexpr uint32_t kKeyHome = 65360;
constexpr uint32_t kKeyRight = 65363;
constexpr uint32_t kKeyPageDown = 65366;
constexpr uint32_t kKeyEnd = 65367;

// Gives the tests two kinds of scrollbar. Loose makes one that is owned by the stack but never
// attached or opened, enough for geometry, properties and records. Placed makes one on an open
// card with a logging script, which the key and mouse tests need because a closed scrollbar sends
// no messages.
class ScrollbarTest : public ControlRecordTest
{
  protected:
    // Each bar goes into m_loose as well, so a test can ask for several, as the record cases do on
    // every pass of their loop.
    ZVScrollbar *Loose()
    {
        ZVScrollbar *t_scrollbar = static_cast<ZVScrollbar *>(ZVScrollbarCreate());
        t_scrollbar->SetOwner(m_main);
        m_loose.push_back(t_scrollbar);
        return t_scrollbar;
    }

    // A scrollbar on the open first card of the main stack, whose script logs "message param," to gLog.
    ZVScrollbar *Placed(const ZVRectangle &p_rect, const std::vector<std::string> &p_logged)
    {
        // The order matters: the card must exist before the bar can be owned by it, and the script
        // is stored, flagged and parsed before the stack opens, so the handlers are in place for
        // the first message.
        AddCards(m_main, 1);
        ZVScrollbar *t_scrollbar = static_cast<ZVScrollbar *>(ZVScrollbarCreate());
        t_scrollbar->SetOwner(CardAt(m_main, 0));
        t_scrollbar->SetRect(p_rect);
        t_scrollbar->Attach(0, false);
        std::string t_script;
        // Each name becomes one handler that appends its name, its parameter and a comma. For
        // mouseUp with parameter 1 the log gains "mouseUp 1,". Messages left out of p_logged leave
        // no trace in the log.
        for (const std::string &t_message : p_logged)
            t_script += "on " + t_message + " pValue\n  global gLog\n  put \"" + t_message +
                        " \" & pValue & \",\" after gLog\nend " + t_message + "\n";
        ZVAutoRelease<ZVStringRef> t_text;
        // EXPECT rather than ASSERT, because a fatal googletest assertion can only be used in a
        // function that returns void.
        EXPECT_TRUE(ZVStringCreateWithCString(t_script.c_str(), t_text.Out()));
        t_scrollbar->SetScriptText(t_text.Get());
        t_scrollbar->SetFlag(kZVObjectFlagScript, true);
        t_scrollbar->ParseScript(false, true);
        m_main->Open();
        EXPECT_TRUE(t_scrollbar->IsOpen());
        // Drops whatever was logged while opening, so the test starts from an empty log.
        Log();
        return t_scrollbar;
    }

    // Reads the log and empties it in one step. Each check therefore sees only the messages since
    // the previous call, and a call whose result is ignored serves as a reset.
    std::string Log()
    {
        std::string t_log = Global("gLog");
        ZVVariableLookupGlobalAndSet(ZVSTR("gLog"), kZVEmptyString);
        return t_log;
    }

};

// scrollbarDrag is left out on purpose of these handlers: tests using this list see the specific
// message of each move, and a move sent as a drag stays out of their log.
const std::vector<std::string> kMoves = {"scrollbarBeginning", "scrollbarEnd", "scrollbarLineDec", "scrollbarLineInc",
                                         "scrollbarPageDec",   "scrollbarPageInc", "mouseDown", "mouseUp",
                                         "mouseRelease"};
} // namespace

// ---- Keys.

TEST_F(ScrollbarTest, KeysMoveTheThumbAndReportEachMoveThenAMouseUp)
{
    // The bar keeps its default values: range 0 to 65535, thumb 8192, line step 512 and page step
    // 8192. Right gives 0 + 512 = 512, and Page Down then gives 512 + 8192 = 8704.
    ZVScrollbar *t_bar = Placed(ZVRectangle{0, 0, 20, 200}, kMoves);
    EXPECT_TRUE(t_bar->KeyDown(kZVEmptyString, kKeyRight));
    EXPECT_EQ(t_bar->GetPosition(), 512.0);
    EXPECT_EQ(Log(), "scrollbarLineInc 512,mouseUp 1,");
    EXPECT_TRUE(t_bar->KeyDown(kZVEmptyString, kKeyPageDown));
    EXPECT_EQ(Log(), "scrollbarPageInc 8704,mouseUp 1,");
    // The end less the thumb is as far as the thumb goes; a move that changes nothing reports nothing.
    EXPECT_TRUE(t_bar->KeyDown(kZVEmptyString, kKeyEnd));
    // 65535 - 8192 = 57343.
    EXPECT_EQ(t_bar->GetPosition(), 57343.0);
    EXPECT_EQ(Log(), "scrollbarEnd 57343,mouseUp 1,");
    // 57343 + 512 is held at 57343, so no scrollbarLineInc is sent, yet the key still counts as
    // handled and the mouseUp still follows.
    EXPECT_TRUE(t_bar->KeyDown(kZVEmptyString, kKeyRight));
    EXPECT_EQ(Log(), "mouseUp 1,");
    EXPECT_TRUE(t_bar->KeyDown(kZVEmptyString, kKeyHome));
    EXPECT_EQ(Log(), "scrollbarBeginning 0,mouseUp 1,");
    // A key that moves nothing is refused, which the false result tells the caller.
    EXPECT_FALSE(t_bar->KeyDown(kZVEmptyString, 'a'));
}

TEST_F(ScrollbarTest, HomeGoesToTheStartOfTheRangeEitherWayRound)
{
    struct Case
    {
        double start, end;
        const char *reported;
    };
    // The second range runs down, so its start is the larger number. Home must go to 60000 there,
    // not to the lowest value, -3000.
    const Case kCases[] = {{1000, 65000, "scrollbarBeginning 1000,mouseUp 1,"},
                           {60000, -3000, "scrollbarBeginning 60000,mouseUp 1,"}};
    ZVScrollbar *t_bar = Placed(ZVRectangle{0, 0, 20, 200}, kMoves);
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.start);
        // The first argument picks the end: false stores the start, true the end.
        t_bar->StoreRangeEnd(false, t_case.start, nullptr);
        t_bar->StoreRangeEnd(true, t_case.end, nullptr);
        t_bar->SetFlag(kZVScrollbarFlagCustomRange, true);
        // Starts from the middle, 33000 in the first case and 28500 in the second, so that Home
        // has a real change to report. The Log call after it discards anything this move caused.
        ZVScrollbarSetPosition(t_bar, (t_case.start + t_case.end) / 2, kZVNameScrollbarDrag);
        Log();
        EXPECT_TRUE(t_bar->KeyDown(kZVEmptyString, kKeyHome));
        EXPECT_EQ(t_bar->GetPosition(), t_case.start);
        EXPECT_EQ(Log(), t_case.reported);
    }
}

TEST_F(ScrollbarTest, AMoveNobodyHandlesIsReportedAgainAsADrag)
{
    ZVScrollbar *t_bar = Placed(ZVRectangle{0, 0, 20, 200}, {"scrollbarDrag"});
    // The script has no scrollbarLineInc handler, so the same move arrives as scrollbarDrag with
    // the same position. The mouseUp after the key has no handler either and so is missing from
    // the log.
    t_bar->KeyDown(kZVEmptyString, kKeyRight);
    EXPECT_EQ(Log(), "scrollbarDrag 512,");
}

TEST_F(ScrollbarTest, AClosedScrollbarMovesWithoutMessages)
{
    ZVScrollbar *t_bar = Placed(ZVRectangle{0, 0, 20, 200}, {"scrollbarDrag", "scrollbarEnd"});
    // Opened first and then closed, so the script is parsed and ready: an empty log shows that
    // closing silenced the bar, not that handlers were lacking.
    m_main->Close();
    ASSERT_FALSE(t_bar->IsOpen());
    // 100000 lies beyond the range; clamping to 65535 - 8192 = 57343 still applies to a closed
    // bar.
    ZVScrollbarSetPosition(t_bar, 100000, kZVNameScrollbarEnd);
    EXPECT_EQ(t_bar->GetPosition(), 57343.0);
    EXPECT_EQ(Log(), "");
}

// ---- The mouse.

TEST_F(ScrollbarTest, ArrowPressesRepeatUntilTheRelease)
{
    // 200 wide, 20 high: arrows of 19 pixels at both ends.
    ZVScrollbar *t_bar = Placed(ZVRectangle{0, 0, 200, 20}, kMoves);
    ASSERT_TRUE(t_bar->IsHorizontal());
    // MouseDown takes only a button, so the position comes from the MouseMove before it. At x =
    // 195 the pointer is over the arrow at the far end.
    t_bar->MouseMove(195, 10);
    EXPECT_TRUE(t_bar->MouseDown(1));
    EXPECT_EQ(ZVScrollbarGetTrackedPart(), kZVScrollbarPartLineIncrease);
    EXPECT_EQ(Log(), "mouseDown 1,scrollbarLineInc 512,");
    // Calling Timer by hand stands in for one tick of the repeat, so the test need not wait. The
    // press itself already made the first step to 512, and this tick makes the second, to 1024.
    t_bar->Timer(kZVNameInternal2, nullptr);
    EXPECT_EQ(Log(), "scrollbarLineInc 1024,");
    EXPECT_TRUE(t_bar->MouseUp(1));
    EXPECT_EQ(ZVScrollbarGetTrackedPart(), kZVScrollbarPartNone);
    EXPECT_EQ(Log(), "mouseUp 1,");
    // After the release the repeat has nothing to step.
    t_bar->Timer(kZVNameInternal2, nullptr);
    EXPECT_EQ(t_bar->GetPosition(), 1024.0);
    // A held arrow at the start keeps reporting although the thumb stays.
    t_bar->MouseMove(5, 10);
    t_bar->MouseDown(1);
    t_bar->Timer(kZVNameInternal2, nullptr);
    t_bar->Timer(kZVNameInternal2, nullptr);
    EXPECT_EQ(Log(), "mouseDown 1,scrollbarLineDec 512,scrollbarLineDec 0,scrollbarLineDec 0,");
    // y = 300 is far below the 20 pixel high bar. A release outside it sends mouseRelease in place
    // of mouseUp.
    t_bar->MouseMove(5, 300);
    t_bar->MouseUp(1);
    EXPECT_EQ(Log(), "mouseRelease 1,");
}

// With the mouse a page step is the page less one line, 8192 - 512 = 7680, so two steps reach
// 15360. The Page Down key moves by the full 8192 instead.
TEST_F(ScrollbarTest, PagePressesStepByThePageLessALineUntilTheThumbHasPassedTheMouse)
{
    ZVScrollbar *t_bar = Placed(ZVRectangle{0, 0, 200, 20}, kMoves);
    ZVRectangle t_thumb = t_bar->GetThumbRect(0);
    // Without a thumb the rectangle is empty and the press point computed from it below would mean
    // nothing, so the test stops here.
    ASSERT_GT(t_thumb.width, 0);
    // Just after the thumb: the first step brings the thumb under the mouse, the second past it.
    t_bar->MouseMove(t_thumb.x + t_thumb.width + 2, 10);
    t_bar->MouseDown(1);
    EXPECT_EQ(Log(), "mouseDown 1,scrollbarPageInc 7680,");
    EXPECT_EQ(ZVScrollbarGetTrackedPart(), kZVScrollbarPartPageIncrease);
    t_bar->Timer(kZVNameInternal2, nullptr);
    EXPECT_EQ(Log(), "scrollbarPageInc 15360,");
    // Tracking ends by itself once the thumb is past the pointer, before the button is released.
    // That is why the third tick leaves the position at 15360.
    EXPECT_EQ(ZVScrollbarGetTrackedPart(), kZVScrollbarPartNone);
    t_bar->Timer(kZVNameInternal2, nullptr);
    EXPECT_EQ(t_bar->GetPosition(), 15360.0);
    t_bar->MouseUp(1);
    EXPECT_EQ(Log(), "mouseUp 1,");
}

TEST_F(ScrollbarTest, DraggingTheThumbFollowsTheMouseWithinTheRange)
{
    ZVScrollbar *t_bar = Placed(ZVRectangle{0, 0, 200, 20}, {"scrollbarDrag"});
    ZVRectangle t_thumb = t_bar->GetThumbRect(0);
    // Grips the thumb in the middle, so small differences in its edges cannot put the press on the
    // track.
    int32_t t_grip = t_thumb.x + t_thumb.width / 2;
    t_bar->MouseMove(t_grip, 10);
    EXPECT_TRUE(t_bar->MouseDown(1));
    EXPECT_TRUE(t_bar->GetState(kZVScrollbarStateDragging));
    // Dragging by the thumb's far end's distance to the last place reaches the end less the thumb.
    ZVRectangle t_last = t_bar->GetThumbRect(65535 - 8192);
    t_bar->MouseMove(t_grip + (t_last.x - t_thumb.x), 10);
    // The position is worked back from pixels, so it is compared with a small tolerance.
    EXPECT_NEAR(t_bar->GetPosition(), 57343.0, 1e-6);
    t_bar->MouseMove(1000, 10);
    EXPECT_NEAR(t_bar->GetPosition(), 57343.0, 1e-6);
    t_bar->MouseMove(-1000, 10);
    EXPECT_EQ(t_bar->GetPosition(), 0.0);
    // Three moves give two messages: the one to x = 1000 finds the thumb already at its limit and
    // reports nothing.
    EXPECT_EQ(Log(), "scrollbarDrag 57343,scrollbarDrag 0,");
    t_bar->MouseUp(1);
    EXPECT_FALSE(t_bar->GetState(kZVScrollbarStateDragging));
}

TEST_F(ScrollbarTest, ThumbGeometryFollowsTheStyleAndShape)
{
    ZVScrollbar *t_bar = Loose();
    // Too stubby for a thumb: the height three times is not below the width.
    t_bar->SetRect(ZVRectangle{0, 0, 100, 34});
    EXPECT_EQ(t_bar->GetThumbRect(0).width, 0);
    t_bar->SetRect(ZVRectangle{0, 0, 100, 33});
    EXPECT_GT(t_bar->GetThumbRect(0).width, 0);
    // A scale has a thumb whatever its shape, and no arrows: the thumb starts at the track.
    t_bar->SetRect(ZVRectangle{0, 0, 100, 34});
    t_bar->SetFlag(kZVScrollbarFlagScale, true);
    // With the border off the track begins at the rectangle's own left edge, so the thumb at the
    // start is expected at exactly 0.
    t_bar->SetFlag(kZVObjectFlagShowBorder, false);
    EXPECT_GT(t_bar->GetThumbRect(0).width, 0);
    EXPECT_EQ(t_bar->GetThumbRect(0).x, 0);
}

// ---- Embedding.

TEST_F(ScrollbarTest, OwnersSetValuesWithoutClampingOrMessages)
{
    ZVScrollbar *t_bar = Placed(ZVRectangle{0, 0, 20, 200}, kMoves);
    // Of these four values the second is read back as the page increment, while the start of the
    // range stays at 0.
    t_bar->SetValues(10, 50, 5, 400);
    EXPECT_EQ(t_bar->GetPageIncrement(), 50.0);
    EXPECT_EQ(t_bar->GetStartValue(), 0.0);
    t_bar->SetThumbPos(1000);
    EXPECT_EQ(t_bar->GetThumbPos(), 1000.0);
    EXPECT_EQ(Log(), "");
    // A thicker border keeps the track in place: the bar grows across by twice the difference.
    t_bar->SetBorderWidth(4);
    EXPECT_EQ(t_bar->GetRect().x, -2);
    EXPECT_EQ(t_bar->GetRect().width, 24);
    EXPECT_EQ(t_bar->GetRect().height, 200);
}

// ---- Records.

TEST_F(ScrollbarTest, RecordsBuiltFromTheLayoutRoundTripByteForByte)
{
    // One record to build by hand and the values expected once it is read. When the values flag is
    // missing no words are written, so the numbers in that case are the defaults the loader must
    // supply.
    struct Case
    {
        const char *what;
        uint32_t version;
        uint32_t flags;
        bool custom;
        double position, thumb, line, page, start, end;
    };
    const Case kCases[] = {
        {"no values", 7000, 0, false, 0, 8192, 512, 8192, 0, 65535},
        {"values over the default range", 8100, kZVScrollbarFlagValues, false, 1000, 8000, 500, 8000, 0, 65535},
        // Steps of 20 in a range of 100 are whole words (13107 each).
        {"a range of its own", 7000, kZVScrollbarFlagValues | kZVScrollbarFlagCustomRange, true, 70, 20, 20, 40, 10,
         110},
        {"a range running down", 7000, kZVScrollbarFlagValues | kZVScrollbarFlagCustomRange, true, 80, 20, -20, -40,
         100, 0},
        {"legacy labels", 2700, kZVScrollbarFlagValues | kZVScrollbarFlagCustomRange, true, 70, 20, 20, 40, 10, 110},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        ZVScrollbar *t_prototype = Loose();
        t_prototype->SetNameFromCString("bar");
        t_prototype->SetRect(ZVRectangle{5, 6, 16, 100});
        // Must come before ObjectPart: apart from the flags, nothing written ahead of the words
        // and labels says whether they follow.
        t_prototype->SetFlag(t_case.flags, true);
        // Values are stored as 16-bit words scaled so that the whole range spans 65535. For 10 to
        // 110, k is 655.35 and position 70 becomes 60 x 655.35 = 39321.
        double k = 65535.0 / (t_case.end - t_case.start);
        RecordBuilder t_record;
        t_record.U8(kZVStackFileTagScrollbar).ObjectPart(t_prototype, t_case.version);
        // In the range running down k is negative, -655.35. Position 80 gives -20 x -655.35 =
        // 13107, and the negative steps come out positive too. The thumb is positive, so it alone
        // needs fabs to fit an unsigned word.
        if (t_case.flags & kZVScrollbarFlagValues)
            t_record.U16(uint16_t(std::lround((t_case.position - t_case.start) * k)))
                .U16(uint16_t(std::lround(std::fabs(t_case.thumb * k))))
                .U16(uint16_t(std::lround(t_case.line * k)))
                .U16(uint16_t(std::lround(t_case.page * k)));
        if (t_case.custom)
        {
            // Sixteen characters hold whatever %g prints for a double at its default six digits,
            // sign and exponent included.
            char t_start[16], t_end[16];
            snprintf(t_start, sizeof(t_start), "%g", t_case.start);
            snprintf(t_end, sizeof(t_end), "%g", t_case.end);
            // The labels changed form at version 7000: text from then on, C strings before. The
            // 2700 case covers the older branch.
            if (t_case.version >= kZVStackFileVersion7000)
                t_record.Text(t_start).Text(t_end);
            else
            {
                EXPECT_EQ(ZVIOWriteCString(t_record.Stream(), t_start, 2), kZVIOStatusNormal);
                EXPECT_EQ(ZVIOWriteCString(t_record.Stream(), t_end, 2), kZVIOStatusNormal);
            }
            // The first word is the number format's width, read back as 3 below.
            t_record.U16(3).U16(1).U16(0);
        }
        t_record.PropertySets(t_prototype, t_case.version);
        Bytes t_bytes = t_record.Finish();

        ZVScrollbar *t_read = ZVScrollbarCast(LoadRecord(t_bytes, t_case.version));
        ASSERT_NE(t_read, nullptr);
        EXPECT_EQ(t_read->GetRect().height, 100);
        EXPECT_NEAR(t_read->GetPosition(), t_case.position, 1e-9);
        EXPECT_NEAR(t_read->GetThumbSize(), t_case.thumb, 1e-9);
        EXPECT_NEAR(t_read->GetLineIncrement(), t_case.line, 1e-9);
        EXPECT_NEAR(t_read->GetPageIncrement(), t_case.page, 1e-9);
        EXPECT_EQ(t_read->GetStartValue(), t_case.start);
        EXPECT_EQ(t_read->GetEndValue(), t_case.end);
        if (t_case.custom)
        {
            EXPECT_EQ(t_read->GetNumberFormatWidth(), 3);
        }
        // Saving must scale the values back to the very same words, so the cases use numbers that
        // scale to whole ones. A rounding slip in either direction shows up here.
        EXPECT_EQ(SaveRecord(t_read, t_case.version), t_bytes);
    }
}

TEST_F(ScrollbarTest, ACustomRangeWithoutItsOtherLabelKeepsThatEndThroughAFile)
{
    // Only the start was set (or only the number format): an empty end label would read back as 0.
    ZVScrollbar *t_bar = Loose();
    // Property 547 is the start of the range and 548 the end. Setting only the start leaves the
    // end label empty, although the end value in force is still 65535.
    ASSERT_EQ(Set(t_bar, 547, "10"), 0u);
    EXPECT_EQ(Get(t_bar, 548), "");
    ZVScrollbar *t_read = ZVScrollbarCast(LoadRecord(SaveRecord(t_bar, 8100), 8100));
    ASSERT_NE(t_read, nullptr);
    EXPECT_EQ(t_read->GetStartValue(), 10.0);
    EXPECT_EQ(t_read->GetEndValue(), 65535.0);

    ZVScrollbar *t_formatted = Loose();
    // Here neither end was set, only the number format, and the end must survive in the same way.
    ASSERT_EQ(Set(t_formatted, 17, "0.0"), 0u);
    t_read = ZVScrollbarCast(LoadRecord(SaveRecord(t_formatted, 8100), 8100));
    ASSERT_NE(t_read, nullptr);
    EXPECT_EQ(t_read->GetEndValue(), 65535.0);
    EXPECT_EQ(Get(t_read, 17), "0.0");
}

TEST_F(ScrollbarTest, OldFilesStoredTheFocusBorderInsideTheRectangle)
{
    ZVScrollbar *t_prototype = Loose();
    // Expected after loading: 2 pixels off every side, so x is 10 + 2 = 12, the width 24 - 4 = 20
    // and the height 104 - 4 = 100. Records of version 2700 and later in the round trip test keep
    // their height of 100.
    t_prototype->SetRect(ZVRectangle{10, 10, 24, 104});
    Bytes t_bytes = RecordBuilder()
                        .U8(kZVStackFileTagScrollbar)
                        .ObjectPart(t_prototype, 2000)
                        .PropertySets(t_prototype, 2000)
                        .Finish();
    ZVObject *t_read = LoadRecord(t_bytes, 2000);
    ASSERT_NE(t_read, nullptr);
    EXPECT_EQ(t_read->GetRect().x, 12);
    EXPECT_EQ(t_read->GetRect().width, 20);
    EXPECT_EQ(t_read->GetRect().height, 100);
}

TEST_F(ScrollbarTest, TruncatedRecordsFailCleanly)
{
    ZVScrollbar *t_prototype = Loose();
    t_prototype->SetFlag(kZVScrollbarFlagValues | kZVScrollbarFlagCustomRange, true);
    Bytes t_full = SaveRecord(t_prototype, 7000);
    // Every cut inside the values, labels and number format is an error, not a short scrollbar.
    Bytes t_object = RecordBuilder().U8(kZVStackFileTagScrollbar).ObjectPart(t_prototype, 7000).Finish();
    Bytes t_sets = RecordBuilder().PropertySets(t_prototype, 7000).Finish();
    // The first cut leaves no value byte at all, and the four words take the next 8 bytes. The
    // upper bound is left out because a cut there would keep the scrollbar's part whole.
    for (size_t t_cut = t_object.size(); t_cut < t_full.size() - t_sets.size(); t_cut++)
    {
        SCOPED_TRACE(t_cut);
        Bytes t_short(t_full.begin(), t_full.begin() + t_cut);
        EXPECT_EQ(LoadRecord(t_short, 7000, kZVIOStatusError), nullptr);
    }
}

TEST_F(ScrollbarTest, APickledScrollbarComesBackWithItsValues)
{
    ZVScrollbar *t_bar = Loose();
    ASSERT_EQ(Set(t_bar, 548, "200"), 0u);
    ASSERT_EQ(Set(t_bar, 542, "20"), 0u);
    ASSERT_EQ(Set(t_bar, 543, "150"), 0u);
    ASSERT_EQ(Set(t_bar, 460, "scale"), 0u);
    ZVAutoRelease<ZVDataRef> t_pickle;
    ASSERT_TRUE(ZVObjectPickleToData(t_bar, nullptr, t_pickle.Out()));
    ZVObjectPickleResult t_result;
    ASSERT_TRUE(ZVObjectPickleRead(t_pickle.Get(), m_main, t_result));
    ASSERT_EQ(t_result.count, 1u);
    ZVScrollbar *t_copy = ZVScrollbarCast(t_result.objects[0]);
    // The object goes into m_loose, and t_copy is taken, before the result is freed, since
    // t_result.objects must not be read after that. Doing it ahead of the null check also keeps
    // the object listed when the check ends the test.
    m_loose.push_back(t_result.objects[0]);
    ZVObjectPickleResultFree(t_result);
    ASSERT_NE(t_copy, nullptr);
    t_copy->SetOwner(m_main);
    EXPECT_EQ(Get(t_copy, 548), "200");
    EXPECT_EQ(Get(t_copy, 543), "150");
    EXPECT_EQ(Get(t_copy, 460), "scale");
}

TEST_F(ScrollbarTest, ThePropertyTableIsSortedAndEveryRowIsReachable)
{
    EXPECT_TRUE(ZVPropertyTableIsSorted(&kZVScrollbarPropertyTable));
    ZVScrollbar *t_bar = Loose();
    // Reads every row of the table through the property getter. A failed read comes back as text
    // starting with "<error", and rfind with position 0 looks for it at the start only.
    for (uint32_t i = 0; i < kZVScrollbarPropertyTable.count; i++)
        EXPECT_EQ(Get(t_bar, kZVScrollbarPropertyTable.rows[i].id).rfind("<error", 0), std::string::npos)
            << kZVScrollbarPropertyTable.rows[i].id;
    // The orientation is the rectangle's, never the script's.
    EXPECT_NE(Set(t_bar, 546, "horizontal"), 0u);
}

TEST_F(ScrollbarTest, AStackWithScrollbarsOnItsCardAndInAGroupSavesAgainToTheByte)
{
    AddCards(m_main, 1);
    ZVCard *t_card = CardAt(m_main, 0);
    ZVScrollbar *t_loose = static_cast<ZVScrollbar *>(ZVScrollbarCreate());
    t_loose->SetOwner(t_card);
    t_loose->SetRect(ZVRectangle{10, 10, 200, 20});
    t_loose->Attach(0, false);
    ASSERT_EQ(Set(t_loose, 548, "1000"), 0u);
    ASSERT_EQ(Set(t_loose, 542, "100"), 0u);
    ASSERT_EQ(Set(t_loose, 543, "250"), 0u);
    ZVGroup *t_group = ZVGroupCreate();
    t_group->SetOwner(t_card);
    t_group->Attach(0, false);
    // This bar enters through AppendControl with an id taken from the stack by hand, unlike the
    // loose bar and the group, which are attached to the card.
    ZVScrollbar *t_inner = static_cast<ZVScrollbar *>(ZVScrollbarCreate());
    t_inner->SetId(m_main->NewObjectId());
    t_inner->SetNameFromCString("inner");
    t_group->AppendControl(t_inner);
    ASSERT_EQ(Set(t_inner, 460, "progress"), 0u);

    // Used for both saves, so the two byte strings differ only if the stacks do. It returns a
    // value, so it can hold EXPECT checks but no ASSERT ones.
    auto t_save = [](ZVStack *p_stack) {
        RecordBuilder t_out;
        ZVAutoRelease<ZVStringRef> t_message;
        EXPECT_EQ(ZVStackFileWriteBinaryStack(t_out.Stream(), p_stack, 8100, t_message.Out()), kZVIOStatusNormal);
        return t_out.Finish();
    };
    Bytes t_first = t_save(m_main);
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(t_first.data(), t_first.size(), t_stream.Out()));
    ZVStack *t_loaded = nullptr;
    ZVAutoRelease<ZVStringRef> t_message;
    // The path and name are only labels here: the test creates no such file, and the bytes come
    // from the memory stream.
    ASSERT_EQ(ZVStackFileLoadBinaryStack(ZVSTR("/tmp/bars.sov"), ZVSTR("bars.sov"), t_stream.Get(), nullptr,
                                         t_loaded, t_message.Out()),
              kZVIOStatusNormal);
    ASSERT_NE(t_loaded, nullptr);
    Keep(t_loaded);
    EXPECT_FALSE(t_loaded->HasKeptRecords());
    // The controls come back in the order they were attached: first the loose scrollbar, then the
    // group, whose own list holds the inner one.
    ZVScrollbar *t_read = ZVScrollbarCast(t_loaded->GetControls());
    ASSERT_NE(t_read, nullptr);
    EXPECT_EQ(Get(t_read, 543), "250");
    ZVGroup *t_read_group = ZVGroupCast(static_cast<ZVObject *>(t_read->Next()));
    ASSERT_NE(t_read_group, nullptr);
    ZVScrollbar *t_read_inner = ZVScrollbarCast(t_read_group->GetControlsHead());
    ASSERT_NE(t_read_inner, nullptr);
    EXPECT_EQ(t_read_inner->GetStyle(), kZVScrollbarStyleProgress);
    EXPECT_EQ(t_save(t_loaded), t_first);
}
