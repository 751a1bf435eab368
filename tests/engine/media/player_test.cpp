// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include "engine/media/player.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <unistd.h>

#include "engine/controls/control_kinds.h"
#include "engine/controls/group.h"
#include "engine/controls/widget.h"
#include "engine/media/audio_clip.h"
#include "engine/media/video_clip.h"
#include "engine/media/media_services.h"
#include "engine/media/platform_player.h"
#include "engine/media/player_rate_stack.h"
#include "engine/media/player_volume_stack.h"
#include "engine/stacks/card_drawing.h"
#include "engine/media/image_bitmap.h"
#include "engine/stacks/object_pickle.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_security.h"
#include "foundation/number.h"
#include "engine/runtime/screen.h"
#include "tests/engine/media/media_fixture.h"

namespace
{
// A stand-in for a media framework: every movie opens, 320 by 240, lasting 1000 units of 100 per second,
// with two tracks; it records the properties it is given.
class FakePlatformPlayer : public ZVPlatformPlayer
{
  public:
    // The fake made last. The player creates its platform player itself while it prepares a movie,
    // so this is how a test gets hold of the one it must inspect.
    static FakePlatformPlayer *s_last;
    FakePlatformPlayer() { s_last = this; }
    ~FakePlatformPlayer() override
    {
        // An older fake may be destroyed after a newer one has been made; the check keeps it from
        // wiping out the newer one's entry.
        if (s_last == this)
            s_last = nullptr;
    }

    bool GetNativeView(void *&) override { return false; }
    bool SetParentView(void *) override { return true; }
    bool IsPlaying() override { return m_playing; }
    void Start(double p_rate) override
    {
        m_playing = true;
        m_started_rate = p_rate;
    }
    void Stop() override { m_playing = false; }
    // The signed count is widened before it becomes unsigned, so a step back wraps round to the
    // right sum: -1 on 10 gives 9.
    void Step(int32_t p_count) override { m_current += uint64_t(int64_t(p_count)); }
    bool LockBitmap(uint32_t, uint32_t, ZVImageBitmap *&) override { return false; }
    void UnlockBitmap(ZVImageBitmap *) override {}
    // The property decides what p_value points to, and each case casts accordingly, so a case must
    // use the same type as the player's code. Properties without a case are noted in m_sets and
    // otherwise ignored.
    void SetProperty(uint32_t p_property, uint32_t, void *p_value) override
    {
        m_sets.push_back(p_property);
        switch (p_property)
        {
        case kZVPlatformPropertyCurrentTime:
            m_current = *static_cast<uint64_t *>(p_value);
            break;
        case kZVPlatformPropertyStartTime:
            m_start = *static_cast<uint64_t *>(p_value);
            break;
        case kZVPlatformPropertyFinishTime:
            m_finish = *static_cast<uint64_t *>(p_value);
            break;
        case kZVPlatformPropertyVolume:
            m_volume = *static_cast<uint16_t *>(p_value);
            break;
        case kZVPlatformPropertyMarkers:
        {
            // The times are copied out, so a test can compare them after the caller's list is
            // gone.
            auto *t_list = static_cast<ZVPlatformPlayerMarkerList *>(p_value);
            m_markers.assign(t_list->times, t_list->times + t_list->count);
            break;
        }
        default:
            break;
        }
    }
    // Answers with fixed facts about the movie, except for the three times, which come back as
    // they were last set. A property without a case leaves x_value as the caller had it.
    void GetProperty(uint32_t p_property, uint32_t, void *x_value) override
    {
        switch (p_property)
        {
        case kZVPlatformPropertyInvalid:
            *static_cast<bool *>(x_value) = false;
            break;
        case kZVPlatformPropertyOffscreen:
            *static_cast<bool *>(x_value) = false;
            break;
        case kZVPlatformPropertyMovieRect:
            *static_cast<ZVRectangle *>(x_value) = ZVRectangle{0, 0, 320, 240};
            break;
        case kZVPlatformPropertyDuration:
            *static_cast<uint64_t *>(x_value) = 1000;
            break;
        case kZVPlatformPropertyTimeScale:
            *static_cast<uint64_t *>(x_value) = 100;
            break;
        case kZVPlatformPropertyCurrentTime:
            *static_cast<uint64_t *>(x_value) = m_current;
            break;
        case kZVPlatformPropertyStartTime:
            *static_cast<uint64_t *>(x_value) = m_start;
            break;
        case kZVPlatformPropertyFinishTime:
            *static_cast<uint64_t *>(x_value) = m_finish;
            break;
        // Fixed at 1.0 whatever Start was given; the rate that playback was really started with is
        // kept in m_started_rate.
        case kZVPlatformPropertyPlayRate:
            *static_cast<double *>(x_value) = 1.0;
            break;
        case kZVPlatformPropertyLoadedTime:
            *static_cast<uint64_t *>(x_value) = 1000;
            break;
        // The two low bits are set, which scripts see as "video,audio".
        case kZVPlatformPropertyMediaTypes:
            *static_cast<uint32_t *>(x_value) = 3;
            break;
        default:
            break;
        }
    }
    void CountTracks(uint32_t &r_count) override { r_count = 2; }
    // The ids 7 and 9 stand for the indexes 0 and 1. As the two numberings share no value, code
    // that passes an id where an index belongs shows up in the results.
    bool FindTrackWithId(uint32_t p_id, uint32_t &r_index) override
    {
        if (p_id != 7 && p_id != 9)
            return false;
        r_index = p_id == 7 ? 0 : 1;
        return true;
    }
    void SetTrackProperty(uint32_t p_index, uint32_t p_property, uint32_t, void *p_value) override
    {
        if (p_property == kZVPlatformTrackPropertyEnabled)
            m_enabled[p_index] = *static_cast<bool *>(p_value);
    }
    void GetTrackProperty(uint32_t p_index, uint32_t p_property, uint32_t, void *x_value) override
    {
        switch (p_property)
        {
        case kZVPlatformTrackPropertyId:
            *static_cast<uint32_t *>(x_value) = p_index == 0 ? 7 : 9;
            break;
        case kZVPlatformTrackPropertyName:
            ZVStringCreateWithCString(p_index == 0 ? "Video" : "Sound", *static_cast<ZVStringRef *>(x_value));
            break;
        case kZVPlatformTrackPropertyOffset:
            *static_cast<uint32_t *>(x_value) = 0;
            break;
        case kZVPlatformTrackPropertyDuration:
            *static_cast<uint32_t *>(x_value) = 1000;
            break;
        case kZVPlatformTrackPropertyEnabled:
            *static_cast<bool *>(x_value) = m_enabled[p_index];
            break;
        default:
            break;
        }
    }

    bool m_playing = false;
    double m_started_rate = 0;
    uint64_t m_current = 0, m_start = 0, m_finish = 0;
    uint16_t m_volume = 0;
    std::vector<uint32_t> m_sets;
    std::vector<uint64_t> m_markers;
    // Both tracks start enabled, so a test that enables one track alone must see the other one
    // switched off.
    std::map<uint32_t, bool> m_enabled{{0, true}, {1, true}};
};

FakePlatformPlayer *FakePlatformPlayer::s_last = nullptr;

// The factory that tests install to have movies open without a media framework. It must be
// installed before a file name is set, since that is when the platform player is made.
ZVPlatformPlayer *MakeFake(bool)
{
    return new FakePlatformPlayer();
}

// The player's own fields after its object part: file name, start, end, rate, callbacks (new forms).
Bytes PlayerFields(const std::string &p_file, uint32_t p_start, uint32_t p_end, int32_t p_rate,
                   const std::string &p_callbacks)
{
    Bytes t_bytes;
    AppendString(t_bytes, p_file);
    AppendBig32(t_bytes, p_start);
    AppendBig32(t_bytes, p_end);
    // A negative rate goes out as its two's complement bits: -107374182 is written as 0xF999999A.
    AppendBig32(t_bytes, uint32_t(p_rate));
    AppendString(t_bytes, p_callbacks);
    return t_bytes;
}

// The record with its tag.
Bytes PlayerRecord(uint32_t p_flags, const Bytes &p_fields, bool p_set)
{
    // p_set does two things that must agree: it sets the announcing bit in the object part and
    // appends the property set after the player's fields. With one and not the other, a reader
    // would stop short or look for a record that is not there.
    Bytes t_bytes{kZVStackFileTagPlayer};
    Append(t_bytes, ObjectPart7000(1500, "Movie", p_flags, p_set));
    Append(t_bytes, p_fields);
    if (p_set)
        Append(t_bytes, PropertySetRecord());
    return t_bytes;
}

TEST(MediaPropertyTablesTest, TablesAreSortedWithTheirRowCountsAndParents)
{
    struct Case
    {
        const char *what;
        const ZVPropertyTable *table;
        uint32_t rows;
        const ZVPropertyTable *parent;
    };
    // The row counts are pinned, so adding or removing a property has to be matched here. The
    // parent is where the properties shared with other objects come from.
    const Case kCases[] = {
        {"player", &kZVPlayerPropertyTable, 38, &kZVControlPropertyTable},
        {"audio clip", &kZVAudioClipPropertyTable, 3, &kZVObjectPropertyTable},
        {"video clip", &kZVVideoClipPropertyTable, 5, &kZVObjectPropertyTable},
        {"widget", &kZVWidgetPropertyTable, 1, &kZVControlPropertyTable},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        EXPECT_EQ(t_case.table->count, t_case.rows);
        EXPECT_EQ(t_case.table->parent, t_case.parent);
        EXPECT_TRUE(ZVPropertyTableIsSorted(t_case.table));
        for (uint32_t i = 0; i < t_case.table->count; i++)
        {
            const ZVPropertyInfo &t_row = t_case.table->rows[i];
            EXPECT_FALSE(t_row.array || t_row.has_effective) << t_row.id;
            EXPECT_EQ(t_row.chunk_kind, uint32_t(kZVPropertyChunkKindObject)) << t_row.id;
            // Only a getter is demanded of each row, since some properties, such as a player's
            // duration, cannot be set by scripts.
            EXPECT_NE(t_row.getter, nullptr) << t_row.id;
        }
    }
}

// Gives each test a main stack named "Cinema" with a card and makes it the default stack, so that
// scripts can say "player 1". Its helpers turn records into players and back, run script text in
// the stack and put opened players on the card.
class PlayerTest : public StackTest
{
  protected:
    void SetUp() override
    {
        // The base class goes first, because the stack is made with what it sets up. The card has
        // to exist before AddPlayer asks for the current one.
        StackTest::SetUp();
        m_stack = MakeMainStack("Cinema");
        m_stack->EnsureCard();
        ZVEngineSetDefaultStack(m_stack);
    }
    void TearDown() override
    {
        // The factory is global; left in place, it would hand fakes to later tests that expect no
        // media framework.
        ZVPlatformPlayerSetFactory(nullptr);
        StackTest::TearDown();
    }

    // Loads a record (tag included) as the stack readers do.
    ZVPlayer *LoadRecord(const Bytes &p_record, ZVIOStatus *r_status = nullptr, size_t *r_unread = nullptr)
    {
        // The loader takes the tag as an argument of its own, so the stream starts after it; the
        // record needs at least that one byte. The body is declared before the stream that reads
        // from it and so is destroyed after it.
        Bytes t_body(p_record.begin() + 1, p_record.end());
        ZVAutoRelease<ZVStreamRef> t_stream(InputOver(t_body));
        ZVObject *t_control = nullptr;
        ZVIOStatus t_status = ZVControlLoadRecord(m_stack, t_stream.Get(), 7000, p_record[0], t_control);
        if (r_status != nullptr)
            *r_status = t_status;
        if (r_unread != nullptr)
            *r_unread = Unread(t_stream.Get());
        // After a failed load t_control is still null and the cast gives null as well, which the
        // test with the cut records relies on.
        return ZVPlayerCast(t_control);
    }

    Bytes SaveRecord(ZVObject *p_control, uint32_t p_version = 7000)
    {
        // The bytes start with the tag, so they can be compared with PlayerRecord or split again
        // for loading. Written also expects a normal status from the save.
        return Written([&](ZVStreamRef p_stream) { return ZVControlSaveRecord(p_control, p_stream, 0, p_version); });
    }

    ZVExecStatus RunScript(const std::string &p_body)
    {
        ZVExecStatus t_status = RunInStack(m_stack, p_body);
        // Reports the first script error, which a bare status would hide. Tests that expect a
        // script to fail call RunInStack directly instead.
        if (t_status != kZVExecStatusNormal)
            ADD_FAILURE() << "error " << FirstError();
        return t_status;
    }

    // A player on the stack's card, opened as its card would open it.
    ZVPlayer *AddPlayer(const char *p_name)
    {
        ZVPlayer *t_player = ZVPlayerCast(ZVPlayerCreate());
        t_player->SetNameFromCString(p_name);
        // The owner is set before the attach. The player is then opened only if attaching has not
        // already done so, so it is not opened twice.
        t_player->SetOwner(m_stack->GetCurrentCard());
        t_player->Attach(0, false);
        if (!t_player->IsOpen())
            t_player->Open();
        return t_player;
    }

    ZVStack *m_stack = nullptr;
};

TEST_F(PlayerTest, HandBuiltRecordsReadAndWriteByteForByte)
{
    struct Case
    {
        const char *what;
        uint32_t flags;
        Bytes fields;
        bool property_set;
    };
    // 0xFFFFFFFF marks a time that is unset, which differs from the real time 0 in the last case.
    // Rates are stored as rate x (2^31 - 1) / 10, so 214748364 is 1.0 and -107374182 is -0.5,
    // playing backwards.
    const Case kCases[] = {
        {"a new player: no file, unset times, rate 1", kZVObjectFlagTraversalOn,
         PlayerFields("", 0xFFFFFFFFu, 0xFFFFFFFFu, 214748364, ""), false},
        {"looping with a selection, callbacks and a property set",
         kZVPlayerFlagLooping | kZVPlayerFlagShowSelection | kZVObjectFlagVisible,
         PlayerFields("movies/a.mov", 100, 250, -107374182, "5,tick\n10, go now"), true},
        {"a stopped player (rate 0) that shows its controller", kZVPlayerFlagShowController,
         PlayerFields("/abs/b.mp4", 0, 0, 0, ""), false},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        Bytes t_record = PlayerRecord(t_case.flags, t_case.fields, t_case.property_set);
        // Both start at values that no good load gives, so a result that was never written cannot
        // pass.
        ZVIOStatus t_status = 99;
        size_t t_unread = 99;
        ZVPlayer *t_player = LoadRecord(t_record, &t_status, &t_unread);
        ASSERT_EQ(t_status, kZVIOStatusNormal);
        ASSERT_NE(t_player, nullptr);
        // The loader must use up the whole record, property set included; in a stack file,
        // anything left over would be taken for the start of the next record.
        EXPECT_EQ(t_unread, 0u);
        EXPECT_EQ(SaveRecord(t_player), t_record);
        delete t_player;
    }

    // A rate of 1.0 comes back from a file as 214748364 × 10 / 2147483647.
    ZVPlayer *t_player = LoadRecord(PlayerRecord(0, PlayerFields("x", 1, 2, 214748364, ""), false));
    ASSERT_NE(t_player, nullptr);
    EXPECT_DOUBLE_EQ(t_player->GetPlayRate(), 0.999999996740371);
    EXPECT_EQ(t_player->GetStartTime(), 1u);
    EXPECT_EQ(Text(t_player->GetFileName()), "x");
    delete t_player;
}

TEST_F(PlayerTest, OlderFormatsKeepTheLegacyStringsAndBadRecordsFail)
{
    // Written and read at 2400 (legacy strings), the record comes back the same.
    ZVPlayer *t_player = AddPlayer("Old");
    ZVAutoRelease<ZVStringRef> t_callbacks;
    ASSERT_TRUE(ZVStringCreateWithCString("3,beep", t_callbacks.Out()));
    t_player->SetCallbacks(t_callbacks.Get());
    t_player->SetSelectionTimes(5, 9);
    // Each version is loaded with the number it was saved under, since the layout depends on it
    // and the bytes themselves do not tell the loader.
    for (uint32_t t_version : {2400u, 5500u, 8100u})
    {
        SCOPED_TRACE(t_version);
        Bytes t_record = SaveRecord(t_player, t_version);
        Bytes t_body(t_record.begin() + 1, t_record.end());
        ZVAutoRelease<ZVStreamRef> t_stream(InputOver(t_body));
        ZVObject *t_loaded = nullptr;
        ASSERT_EQ(ZVControlLoadRecord(m_stack, t_stream.Get(), t_version, t_record[0], t_loaded), kZVIOStatusNormal);
        ASSERT_NE(ZVPlayerCast(t_loaded), nullptr);
        // The text is checked besides the bytes, because a field dropped by the writer both times
        // would still give two equal records.
        EXPECT_EQ(Text(ZVPlayerCast(t_loaded)->GetCallbacks()), "3,beep");
        EXPECT_EQ(SaveRecord(t_loaded, t_version), t_record);
        delete t_loaded;
    }

    Bytes t_record = PlayerRecord(0, PlayerFields("file", 1, 2, 3, "cb"), false);
    // Cuts the record at every length from the tag alone up to one byte short. Each cut must fail
    // and leave no half-read player; the loop starts at 1 because LoadRecord reads the tag byte.
    for (size_t t_length = 1; t_length < t_record.size(); t_length++)
    {
        ZVIOStatus t_status = kZVIOStatusNormal;
        ZVPlayer *t_cut = LoadRecord(Bytes(t_record.begin(), t_record.begin() + long(t_length)), &t_status);
        EXPECT_NE(t_status, kZVIOStatusNormal) << t_length;
        EXPECT_EQ(t_cut, nullptr);
    }
}

TEST_F(PlayerTest, AClipModePlayerWritesNothing)
{
    ZVPlayer *t_player = AddPlayer("Clip");
    t_player->SetClip(ZVSTR("/tmp/none.mov"), false);
    // Nothing at all is written, not even the tag, and Written still expects a normal status:
    // skipping such a player is not an error.
    EXPECT_TRUE(SaveRecord(t_player).empty());
}

TEST_F(PlayerTest, WithoutAMediaFrameworkAFileNameLoadsNothing)
{
    AddPlayer("Movie");
    ASSERT_EQ(RunScript("  set the fileName of player \"Movie\" to \"/no/such/movie.mov\"\n"
                        "  put the result into gR\n"
                        "  put the fileName of player 1 & comma & the duration of player 1 & comma & "
                        "the paused of player 1 & comma & the status of player 1 into gS\n"
                        "  set the fileName of player 1 to \"/no/such/movie.mov\"\n"
                        "  put the result into gT"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), kZVPlayerNoMovieReference);
    // The name is kept although nothing was loaded, and without a movie the duration is 0 and the
    // player counts as paused.
    EXPECT_EQ(Global("gS"), "/no/such/movie.mov,0,true,paused");
    EXPECT_EQ(Global("gT"), kZVPlayerNoMovieReference) << "the same name again changes nothing";
    ZVPlayer *t_player = ZVPlayerFindByName(ZVNAME("Movie"));
    ASSERT_NE(t_player, nullptr);
    EXPECT_FALSE(t_player->IsPrepared());
    EXPECT_FALSE(t_player->Play());
    // Naming a player that does not exist is a script error, unlike a movie that fails to load,
    // which only sets the result. Setting the duration, which is read-only, is an error too.
    EXPECT_EQ(RunInStack(m_stack, "  get the duration of player \"Nothing\""), kZVExecStatusError);
    EXPECT_EQ(RunInStack(m_stack, "  set the duration of player 1 to 5"), kZVExecStatusError);
}

// A host whose media framework is missing says what it lacks after the player's own error; a name that does
// not resolve is the file's fault, and says nothing more.
TEST_F(PlayerTest, AMissingMediaFrameworkIsNamedInTheResult)
{
    // The default services with only the failure text replaced. The copy is static, so it outlives
    // the scope below that puts it in force.
    static ZVMediaServices s_missing = g_zv_media_services.GetDefaults();
    s_missing.failure = []() -> const char * { return "could not load libmedia.so.0"; };
    ZVSeamScope<ZVMediaServices> t_media(g_zv_media_services, s_missing);
    char t_path[] = "/tmp/qv_movie_XXXXXX";
    // Creates a real but empty file, so the first name resolves and the load gets as far as the
    // missing framework. Only the path is needed, so the descriptor is closed.
    int t_file = mkstemp(t_path);
    ASSERT_GE(t_file, 0);
    close(t_file);
    AddPlayer("Movie");
    ASSERT_EQ(RunScript(std::string("  set the fileName of player \"Movie\" to \"") + t_path +
                        "\"\n  put the result into gR\n"
                        "  set the fileName of player \"Movie\" to \"no such movie.mov\"\n"
                        "  put the result into gS"),
              kZVExecStatusNormal);
    unlink(t_path);
    EXPECT_EQ(Global("gR"), std::string(kZVPlayerNoMovieReference) + ": could not load libmedia.so.0");
    EXPECT_EQ(Global("gS"), kZVPlayerNoMovieReference);
}

TEST_F(PlayerTest, PropertiesKeepTheirLimits)
{
    AddPlayer("Sound");
    // Loudness, right balance and pan are sent past 100 and must be held there, while the left
    // balance keeps -5. The pan also has a lower limit, -100.
    ASSERT_EQ(RunScript("  set the playLoudness of player 1 to 250\n"
                        "  set the leftBalance of player 1 to -5\n"
                        "  set the rightBalance of player 1 to 120\n"
                        "  set the audioPan of player 1 to 150\n"
                        "  put the playLoudness of player 1 & comma & the leftBalance of player 1 & comma & "
                        "the rightBalance of player 1 & comma & the audioPan of player 1 into gR\n"
                        "  set the audioPan of player 1 to -150\n"
                        "  set the looping of player 1 to true\n"
                        "  set the showSelection of player 1 to true\n"
                        "  set the dontUseQT of player 1 to true\n"
                        "  put the audioPan of player 1 & comma & the looping of player 1 & comma & "
                        "the showSelection of player 1 & comma & the dontUseQT of player 1 & comma & "
                        "the movieControllerId of player 1 & comma & the trackCount of player 1 & comma & "
                        "the tracks of player 1 & comma & the mediaTypes of player 1 & comma & "
                        "the currentNode of player 1 & comma & the pan of player 1 into gS\n"
                        "  put the startTime of player 1 & comma & the endTime of player 1 & comma & "
                        "the formattedWidth of player 1 & comma & the constraints of player 1 into gT"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "100,-5,100,100");
    // The empty items are the tracks and the media types: without a movie they read as empty,
    // while the counts and ids read as 0.
    EXPECT_EQ(Global("gS"), "-100,true,true,true,0,0,,,0,0");
    // Starts with two empty items, since both selection times are unset. The constraints are three
    // lines of two numbers each.
    EXPECT_EQ(Global("gT"), ",,0,0.000000,0.000000\n0.000000,0.000000\n0.000000,0.000000");
    // 250 was held at 100, but 70000 is refused outright with the bad integer error. The status
    // and the tracks below are refused because scripts can only read them.
    EXPECT_EQ(RunInStack(m_stack, "  set the playLoudness of player 1 to 70000"), kZVExecStatusError);
    EXPECT_EQ(FirstError(), kZVExecErrorPropertyBadInteger);
    EXPECT_EQ(RunInStack(m_stack, "  set the status of player 1 to \"playing\""), kZVExecStatusError);
    EXPECT_EQ(RunInStack(m_stack, "  set the tracks of player 1 to \"x\""), kZVExecStatusError);
}

TEST_F(PlayerTest, APreparedMovieFitsTheControlAndPlays)
{
    ZVPlatformPlayerSetFactory(MakeFake);
    char t_path[] = "/tmp/qv_player_XXXXXX";
    int t_fd = mkstemp(t_path);
    ASSERT_GE(t_fd, 0);
    close(t_fd);
    ZVPlayer *t_player = AddPlayer("Film");
    ZVAutoRelease<ZVStringRef> t_name;
    ASSERT_TRUE(ZVStringCreateWithCString(t_path, t_name.Out()));
    // The handlers below append to gLog, so it has to start empty for the exact comparison further
    // down.
    ZVVariableLookupGlobalAndSet(ZVSTR("gLog"), kZVEmptyString);
    ZVAutoRelease<ZVStringRef> t_script;
    ASSERT_TRUE(ZVStringCreateWithCString("on playStarted\n  global gLog\n  put \"started,\" after gLog\nend "
                                          "playStarted\non playPaused\n  global gLog\n  put \"paused,\" after gLog\n"
                                          "end playPaused\n",
                                          t_script.Out()));
    t_player->SetScriptText(t_script.Get());
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    // Setting the name on an open player prepares the movie at once: the factory is called here
    // and the new fake lands in s_last.
    t_player->SetFileName(t_context, t_name.Get());
    ASSERT_TRUE(t_player->IsPrepared());
    FakePlatformPlayer *t_fake = FakePlatformPlayer::s_last;
    ASSERT_NE(t_fake, nullptr);
    // The movie's size and the border on every side.
    EXPECT_EQ(t_player->GetRect().width, 324);
    // 240 and 2 pixels of border above and below make 244. The natural width leaves the border out
    // and stays 320.
    EXPECT_EQ(t_player->GetRect().height, 244);
    EXPECT_EQ(t_player->GetNaturalWidth(), 320);
    EXPECT_EQ(t_player->GetPlayRate(), 0.0) << "a prepared movie starts paused";
    // The fake starts with volume 0, so 100 shows that the player passed its own loudness on while
    // preparing.
    EXPECT_EQ(t_fake->m_volume, 100);

    ASSERT_EQ(RunScript("  put the duration of player 1 & comma & the timeScale of player 1 & comma & "
                        "the trackCount of player 1 & comma & the mediaTypes of player 1 into gR\n"
                        "  put the tracks of player 1 into gS\n"
                        "  set the enabledTracks of player 1 to 9\n"
                        "  put the enabledTracks of player 1 into gT"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "1000,100,2,video,audio");
    // One line for each track: id, name, offset, duration. Enabling 9 alone must switch off 7,
    // which reading the enabled tracks back confirms.
    EXPECT_EQ(Global("gS"), "7,Video,0,1000\n9,Sound,0,1000");
    EXPECT_EQ(Global("gT"), "9");

    // The selection: setting one end while the other is unset fills it in; empty unsets both.
    ASSERT_EQ(RunScript("  set the startTime of player 1 to 200\n"
                        "  put the startTime of player 1 & comma & the endTime of player 1 into gR\n"
                        "  set the endTime of player 1 to 5000\n"
                        "  put comma & the endTime of player 1 after gR\n"
                        "  set the startTime of player 1 to empty\n"
                        "  set the endTime of player 1 to 300\n"
                        "  put comma & the startTime of player 1 & comma & the endTime of player 1 after gR\n"
                        "  set the startTime of player 1 to 2000\n"
                        "  put comma & the startTime of player 1 & comma & the endTime of player 1 after gR"),
              kZVExecStatusNormal);
    // Start 200 with no end takes the duration as end: 200,1000. End 5000 is held at 1000. An
    // empty start unsets both, so end 300 brings start 0. Start 2000 is not held to the duration,
    // and it pulls the end up with it: 2000,2000.
    EXPECT_EQ(Global("gR"), "200,1000,1000,0,300,2000,2000");
    EXPECT_EQ(t_fake->m_start, 2000u);
    EXPECT_EQ(t_fake->m_finish, 2000u);

    ASSERT_EQ(RunScript("  set the paused of player 1 to false\n"
                        "  put the paused of player 1 & comma & the status of player 1 into gR\n"
                        "  set the currentTime of player 1 to 5000\n"
                        "  put comma & the currentTime of player 1 after gR\n"
                        "  set the paused of player 1 to true"),
              kZVExecStatusNormal);
    // The time 5000 lies past the end and is held at the duration, 1000.
    EXPECT_EQ(Global("gR"), "false,playing,1000");
    EXPECT_EQ(Global("gLog"), "started,paused,");
    // The rate read as 0 while the movie was paused, yet playback starts at 1.0: pausing does not
    // lose the rate to play at.
    EXPECT_DOUBLE_EQ(t_fake->m_started_rate, 1.0);

    // The platform's events find the player through the list.
    uint32_t t_before = g_engine.screen->CountPendingMessages();
    ZVPlayerNotifyTimeChanged(t_fake);
    ZVPlayerNotifyTimeChanged(t_fake);
    // The second notice adds nothing while the first message is still pending, so frequent time
    // events cannot fill the queue. The finished notice is a message of its own and makes it two.
    EXPECT_EQ(g_engine.screen->CountPendingMessages(), t_before + 1) << "one currentTimeChanged at a time";
    ZVPlayerNotifyFinished(t_fake);
    EXPECT_EQ(g_engine.screen->CountPendingMessages(), t_before + 2);

    // Closing gives up the platform player, so t_fake must not be used from here on.
    t_player->Close();
    EXPECT_FALSE(t_player->IsPrepared());
    EXPECT_EQ(t_player->GetPlatformPlayer(), nullptr);
    unlink(t_path);
}

TEST_F(PlayerTest, CallbacksParseIntoMarkerTimes)
{
    ZVPlatformPlayerSetFactory(MakeFake);
    char t_path[] = "/tmp/qv_player_XXXXXX";
    int t_fd = mkstemp(t_path);
    ASSERT_GE(t_fd, 0);
    close(t_fd);
    ZVPlayer *t_player = AddPlayer("Marks");
    ZVAutoRelease<ZVStringRef> t_name;
    ASSERT_TRUE(ZVStringCreateWithCString(t_path, t_name.Out()));
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    t_player->SetFileName(t_context, t_name.Get());
    ASSERT_TRUE(t_player->IsPrepared());
    FakePlatformPlayer *t_fake = FakePlatformPlayer::s_last;
    ASSERT_NE(t_fake, nullptr);
    EXPECT_TRUE(t_fake->m_markers.empty()) << "no callbacks clear the markers";

    struct Case
    {
        const char *text;
        std::vector<std::string> records; // message|parameter|time
        bool markers_set;
    };
    // The first item is the time, the rest is the message. The parameter is the time's text unless
    // the message has words after it, which keep their leading space: " now". A time that is no
    // number counts as 0, and 2.9 is cut to 2 while its parameter stays "2.9". A line without a
    // comma ends the parsing; records before it stay, but no markers are sent.
    const Case kCases[] = {
        {"5,tick", {"tick|5|5"}, true},
        {"10, go now", {"go| now|10"}, true},
        {"soon,later", {"later|soon|0"}, true},
        {"1,a\n2.9,b\n", {"a|1|1", "b|2.9|2"}, true},
        {"7,first\nno comma here", {"first|7|7"}, false},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.text);
        // A marker no case asks for, planted so that a list left alone can be told from one that
        // was set again.
        t_fake->m_markers = {999};
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.text, t_text.Out()));
        t_player->SetCallbacks(t_text.Get());
        // An ASSERT, because the loop below indexes the expected records by the player's own
        // count.
        ASSERT_EQ(t_player->GetCallbackCount(), t_case.records.size());
        std::vector<uint64_t> t_times;
        for (uint32_t i = 0; i < t_player->GetCallbackCount(); i++)
        {
            const ZVPlayerCallback &t_record = t_player->GetCallback(i);
            EXPECT_EQ(Text(ZVNameGetString(t_record.message)) + "|" + Text(ZVNameGetString(t_record.parameter)) +
                          "|" + std::to_string(t_record.time),
                      t_case.records[i]);
            t_times.push_back(t_record.time);
        }
        if (t_case.markers_set)
            EXPECT_EQ(t_fake->m_markers, t_times);
        else
            EXPECT_EQ(t_fake->m_markers, (std::vector<uint64_t>{999})) << "the platform keeps its markers";
    }

    // A marker posts every callback of its time.
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithCString("4,one\n4,two\n8,three", t_text.Out()));
    t_player->SetCallbacks(t_text.Get());
    uint32_t t_before = g_engine.screen->CountPendingMessages();
    ZVPlayerNotifyMarker(t_fake, 4);
    // Two of the three callbacks share time 4, so two messages are queued; the one at 8 is not.
    EXPECT_EQ(g_engine.screen->CountPendingMessages(), t_before + 2);
    t_player->Close();
    unlink(t_path);
}

TEST_F(PlayerTest, TheListFindsLivePlayersOnly)
{
    ZVPlayer *t_first = AddPlayer("First");
    ZVPlayer *t_second = AddPlayer("Second");
    EXPECT_EQ(ZVPlayerGetFirst(), t_second) << "new players go to the front";
    // Written in lower case here: the lookup by name ignores case.
    EXPECT_EQ(ZVPlayerFindByName(ZVNAME("first")), t_first);
    ASSERT_EQ(RunScript("  set the altId of player \"First\" to 77"), kZVExecStatusNormal);
    EXPECT_EQ(ZVPlayerFindByAltId(77), t_first);

    // A player deleted by a script is out of every walk at once, and the walk goes on past it.
    ASSERT_EQ(RunScript("  delete player \"Second\""), kZVExecStatusNormal);
    // t_second points to a deleted player from here on, so only its name is used to look for it.
    EXPECT_EQ(ZVPlayerFindByName(ZVNAME("Second")), nullptr);
    EXPECT_EQ(ZVPlayerFindByName(ZVNAME("First")), t_first);
    EXPECT_EQ(ZVPlayerGetFirst(), t_first);

    // A copy joins the list too.
    ZVControl *t_copy = t_first->Clone(false, 0, false);
    ASSERT_NE(t_copy, nullptr);
    EXPECT_EQ(ZVPlayerGetFirst(), t_copy);
    // Deleting a player directly also takes it out of the list, so the front goes back to the
    // first one.
    delete t_copy;
    EXPECT_EQ(ZVPlayerGetFirst(), t_first);
}

TEST_F(PlayerTest, CreateCloneAndPickleFromScripts)
{
    ASSERT_EQ(RunScript("  create player \"Made\"\n"
                        "  put the short name of it & comma & the width of it & comma & the height of it & comma & "
                        "the traversalOn of it into gR\n"
                        "  set the callbacks of player \"Made\" to \"1,ping\"\n"
                        "  set the looping of player \"Made\" to true\n"
                        "  clone player \"Made\"\n"
                        "  put the number of players & comma & the callbacks of player 2 & comma & "
                        "the looping of player 2 into gS"),
              kZVExecStatusNormal);
    // The size and the traversalOn are what a player made by a script starts with.
    EXPECT_EQ(Global("gR"), "Made,128,128,true");
    // The callbacks text "1,ping" has a comma of its own, so the four items hold three values: 2
    // players, "1,ping" and true. The clone comes after its source, as player 2.
    EXPECT_EQ(Global("gS"), "2,1,ping,true");
}
TEST_F(PlayerTest, APickledPlayerReadsBackWithItsSettings)
{
    ZVPlayer *t_player = AddPlayer("Pickled");
    ZVAutoRelease<ZVStringRef> t_callbacks;
    ASSERT_TRUE(ZVStringCreateWithCString("2,mark", t_callbacks.Out()));
    t_player->SetCallbacks(t_callbacks.Get());
    t_player->SetFlag(kZVPlayerFlagLooping, true);
    // 0.5 is stored as 107374182 and comes back as about 0.4999999984, which is why the check
    // below allows a small difference.
    t_player->SetPlayRate(0.5);
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVObjectPickleToData(t_player, m_stack->GetCurrentCard(), t_data.Out()));
    ZVObjectPickleResult t_result;
    ASSERT_TRUE(ZVObjectPickleRead(t_data.Get(), m_stack, t_result));
    ASSERT_EQ(t_result.count, 1u);
    ZVPlayer *t_copy = ZVPlayerCast(t_result.objects[0]);
    ASSERT_NE(t_copy, nullptr);
    EXPECT_EQ(Text(ZVNameGetString(t_copy->GetName())), "Pickled");
    EXPECT_EQ(Text(t_copy->GetCallbacks()), "2,mark");
    EXPECT_TRUE(t_copy->GetFlag(kZVPlayerFlagLooping));
    // The file form keeps the rate in steps of ten over 2^31 - 1.
    EXPECT_NEAR(t_copy->GetPlayRate(), 0.5, 1e-8);
    // The copy belongs to the test and is deleted by hand; freeing the result afterwards has to
    // leave the objects it listed alone.
    delete t_copy;
    ZVObjectPickleResultFree(t_result);
}
} // namespace

namespace
{
TEST_F(PlayerTest, StartStopAndTheMediaFunctions)
{
    ZVPlatformPlayerSetFactory(MakeFake);
    char t_path[] = "/tmp/qv_player_XXXXXX";
    int t_fd = mkstemp(t_path);
    ASSERT_GE(t_fd, 0);
    close(t_fd);
    ZVPlayer *t_player = AddPlayer("Reel");
    ZVAutoRelease<ZVStringRef> t_name;
    ASSERT_TRUE(ZVStringCreateWithCString(t_path, t_name.Out()));
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    t_player->SetFileName(t_context, t_name.Get());
    ASSERT_TRUE(t_player->IsPrepared());
    // The movies reads "done" while nothing plays and otherwise names the playing players, so it
    // must change to "Reel" after the start and back after the stop. A prepared movie that has not
    // been started is not listed.
    ASSERT_EQ(RunScript("  put the movies & comma & the sound & comma & the qtVersion into gR\n"
                        "  start player \"Reel\"\n"
                        "  put the movies & comma & the paused of player \"Reel\" into gS\n"
                        "  stop player \"Reel\"\n"
                        "  put the movies into gT"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "done,done,0.0");
    EXPECT_EQ(Global("gS"), "Reel,false");
    EXPECT_EQ(Global("gT"), "done");
    // The stack holds one player, so starting a second is an error.
    EXPECT_EQ(RunInStack(m_stack, "  start player 2"), kZVExecStatusError);
    t_player->Close();
    unlink(t_path);
}
} // namespace

namespace
{
TEST_F(PlayerTest, AStackWithAPlayerInAGroupLoadsItLiveAndSavesTheSameBytes)
{
    ZVStack *t_stack = nullptr;
    ASSERT_TRUE(ZVStackSecurityCreateStack(t_stack));
    t_stack->SetNameFromCString("Holder");
    t_stack->EnsureCard();
    ZVGroup *t_group = ZVGroupCreate();
    // The ids come from the stack so that they are unique in it; the card refers to the group, and
    // the file has to keep that link.
    t_group->SetId(t_stack->NewObjectId());
    t_group->SetOwner(t_stack);
    t_stack->AppendControl(t_group);
    // The group is owned by the stack and only referred to by the card, while the player is
    // reached through the group alone. Loading it therefore goes through the group's own reading
    // of its controls.
    t_stack->GetCurrentCard()->AddObjectRef(t_group);
    ZVPlayer *t_player = ZVPlayerCast(ZVPlayerCreate());
    t_player->SetId(t_stack->NewObjectId());
    t_player->SetNameFromCString("Inside");
    ZVAutoRelease<ZVStringRef> t_callbacks;
    ASSERT_TRUE(ZVStringCreateWithCString("1,a", t_callbacks.Out()));
    t_player->SetCallbacks(t_callbacks.Get());
    t_group->AppendControl(t_player);

    // Used for the built stack and for the loaded one, so both are written by the same path and
    // version and their bytes can be compared.
    auto t_save = [](ZVStack *p_stack) {
        return Written([&](ZVStreamRef p_stream) {
            ZVAutoRelease<ZVStringRef> t_message;
            return ZVStackFileWriteBinaryStack(p_stream, p_stack, 7000, t_message.Out());
        });
    };
    Bytes t_first = t_save(t_stack);
    // The stream reads straight from t_first, which stays unchanged and serves as the expected
    // bytes at the end.
    ZVAutoRelease<ZVStreamRef> t_stream(InputOver(t_first));
    ZVStack *t_loaded = nullptr;
    ZVAutoRelease<ZVStringRef> t_message;
    ASSERT_EQ(ZVStackFileLoadBinaryStack(ZVSTR("/tmp/h.sov"), ZVSTR("h.sov"), t_stream.Get(), nullptr, t_loaded,
                                         t_message.Out()),
              kZVIOStatusNormal);
    ASSERT_NE(t_loaded, nullptr);
    // No record may be held back as raw bytes: then the saved bytes could match without the player
    // ever having been read into an object.
    EXPECT_FALSE(t_loaded->HasKeptRecords());
    ZVGroup *t_loaded_group = ZVGroupCast(t_loaded->GetControls());
    ASSERT_NE(t_loaded_group, nullptr);
    ZVPlayer *t_inside = ZVPlayerCast(t_loaded_group->GetControlsHead());
    ASSERT_NE(t_inside, nullptr);
    EXPECT_EQ(Text(t_inside->GetCallbacks()), "1,a");
    EXPECT_EQ(t_save(t_loaded), t_first);
    delete t_loaded;
    delete t_stack;
}
} // namespace

namespace
{

// The volume popup as a window of its own: drawn from its own rectangle at the player's loudness (the
// controller grey, the level in the hilite colour below the knob), its track setting the loudness where it
// is pressed and a press outside it closing it.
TEST_F(PlayerTest, TheVolumePopupDrawsItsSliderAtTheLoudnessAndItsTrackSetsIt)
{
    ZVPlayer *t_player = AddPlayer("Loud");
    t_player->SetRect({20, 20, 320, 246});
    t_player->SetLoudnessValue(50);
    ZVPlayerVolumeStack *t_popup = ZVPlayerVolumeStack::Get();
    ASSERT_NE(t_popup, nullptr);
    // The test sets the shown bit itself before opening; the popup clears it again when it closes,
    // which is checked at the end.
    t_player->SetControllerBits(kZVPlayerControllerVolumeShown, true);
    t_popup->OpenFor(t_player);
    ASSERT_TRUE(t_popup->IsOpen());
    ZVImageBitmap *t_bitmap = ZVCardRenderSnapshot(t_popup->GetCurrentCard(), {0, 0, 26, 80}, 26, 80, true);
    ASSERT_NE(t_bitmap, nullptr);
    // The track runs from 10 to 70; at half loudness the knob's top is at 70 - 47 / 2 - 13 = 34.
    EXPECT_EQ(t_bitmap->Row(2)[2] & 0xFFFFFF, 0x222222u);
    const ZVColor &h = g_engine.hilite_color;
    // Colour channels have 16 bits; the shift keeps the upper 8 of each and packs them as
    // 0xRRGGBB, the form of a masked bitmap pixel.
    uint32_t t_hilite = uint32_t(h.red >> 8) << 16 | uint32_t(h.green >> 8) << 8 | (h.blue >> 8);
    // The knob is 13 high and covers 34 to 47, so row 60 lies below it, in the filled part, and
    // row 20 above it.
    EXPECT_EQ(t_bitmap->Row(60)[12] & 0xFFFFFF, t_hilite);
    EXPECT_NE(t_bitmap->Row(20)[12] & 0xFFFFFF, t_hilite);
    ZVImageBitmapDestroy(t_bitmap);
    // Buttons carry no position, so the pointer has to be moved before each press.
    t_popup->MouseMove(12, 12);
    t_popup->MouseDown(1);
    t_popup->MouseUp(1);
    // A press at 12 is 58 pixels above the bottom of the 60-pixel track: 58 x 100 / 60 = 96,
    // rounded down.
    EXPECT_EQ(t_player->GetLoudness(), 96u);
    // The popup is 26 wide, so 200 is well outside it. The press closes the popup and leaves the
    // loudness alone.
    t_popup->MouseMove(200, 5);
    t_popup->MouseDown(1);
    EXPECT_FALSE(t_popup->IsOpen());
    EXPECT_EQ(t_player->GetControllerState() & kZVPlayerControllerVolumeShown, 0);
    EXPECT_EQ(t_player->GetLoudness(), 96u);
}

// The rate popup as a window of its own, over the two step buttons with the player's stack as its parent:
// the thumb drawn at the rate, a press on the track setting the rate there, the thumb dragging it, and
// "playRateChanged" sent by a release only after a change of the rate. A press outside closes it, and so
// does the close of its player.
TEST_F(PlayerTest, TheRatePopupIsAWindowOverTheStepButtonsWhoseTrackAndThumbSetTheRate)
{
    ZVPlayer *t_player = AddPlayer("Fast");
    // The popup's place follows from this rectangle: the inner right edge is 20 + 320 - 2 = 338,
    // less 52 is 286; the inner bottom is 20 + 246 - 2 = 264, less 26 is 238.
    t_player->SetRect({20, 20, 320, 246});
    t_player->SetPlayRate(1.0);
    ZVVariableLookupGlobalAndSet(ZVSTR("gLog"), kZVEmptyString);
    ZVAutoRelease<ZVStringRef> t_script;
    // Logs the rate with every message, so the log shows how often the message was sent as well as
    // the rate it found.
    ASSERT_TRUE(ZVStringCreateWithCString("on playRateChanged\n  global gLog\n  put the playRate of me & \",\" after "
                                          "gLog\nend playRateChanged\n",
                                          t_script.Out()));
    t_player->SetScriptText(t_script.Get());
    ZVPlayerRateStack *t_popup = ZVPlayerRateStack::Get();
    ASSERT_NE(t_popup, nullptr);
    t_player->SetControllerBits(kZVPlayerControllerRateShown, true);
    t_popup->OpenFor(t_player);
    ASSERT_TRUE(t_popup->IsOpen());
    EXPECT_EQ(t_popup->GetParentStack(), m_stack);
    // The right 52 pixels of the bottom 26 of the rectangle inside the 2-pixel border: card 286,238.
    ZVRectangle t_rect = t_popup->GetRect();
    EXPECT_EQ(t_rect.x - m_stack->GetRect().x, 286);
    EXPECT_EQ(t_rect.y - m_stack->GetRect().y, 238);
    EXPECT_EQ(t_rect.width, 52);
    EXPECT_EQ(t_rect.height, 26);

    // The thumb (13 wide, 6 below the top) sits at 20 + 6 x the rate; its middle is the gradient's white.
    auto t_pixel = [&](int32_t p_x, int32_t p_y) {
        // Draws the card afresh on each call, so a later call sees the thumb where the rate has
        // moved it. If drawing fails, the value is 0x1000000, which no pixel masked to 24 bits can
        // equal.
        ZVImageBitmap *t_bitmap = ZVCardRenderSnapshot(t_popup->GetCurrentCard(), {0, 0, 52, 26}, 52, 26, true);
        uint32_t t_value = t_bitmap != nullptr ? t_bitmap->Row(p_y)[p_x] & 0xFFFFFF : 0x1000000;
        ZVImageBitmapDestroy(t_bitmap);
        return t_value;
    };
    const ZVColor &h = g_engine.hilite_color;
    uint32_t t_hilite = uint32_t(h.red >> 8) << 16 | uint32_t(h.green >> 8) << 8 | (h.blue >> 8);
    EXPECT_EQ(t_pixel(2, 3), t_hilite);
    // At rate 1 the thumb starts at 20 + 6 = 26, and 6 further is its middle. The next check looks
    // where the thumb would be at rate -2, 20 - 12 = 8, and must not find it there.
    EXPECT_EQ(t_pixel(26 + 6, 12), 0xFFFFFFu);
    EXPECT_NE(t_pixel(8 + 6, 12), 0xFFFFFFu);

    // On the track at 40 of the popup: (40 - 26) x 3 / 21 = 2.
    t_popup->MouseMove(40, 12);
    t_popup->MouseDown(1);
    // The rate changes with the press already; the message waits for the release.
    EXPECT_DOUBLE_EQ(t_player->GetPlayRate(), 2.0);
    t_popup->MouseUp(1);
    EXPECT_EQ(Global("gLog"), "2,");
    EXPECT_EQ(t_pixel(32 + 6, 12), 0xFFFFFFu) << "the thumb follows the rate";
    // The thumb pressed and let go where it is: no change, no message.
    t_popup->MouseMove(38, 12);
    // At rate 2 the thumb starts at 32, so 38 is its middle. Taken as a press on the track, 38
    // would give (38 - 26) x 3 / 21, about 1.71, so an unchanged log shows that the thumb is
    // tested before the track.
    t_popup->MouseDown(1);
    t_popup->MouseUp(1);
    EXPECT_EQ(Global("gLog"), "2,");
    // Dragged to 12: (12 - 26) x 3 / 21 = -2.
    t_popup->MouseDown(1);
    // The pointer was still at 38 for the press just before, so it took hold of the thumb; this
    // move drags it, and the rate follows before the button is let go.
    t_popup->MouseMove(12, 12);
    EXPECT_DOUBLE_EQ(t_player->GetPlayRate(), -2.0);
    t_popup->MouseUp(1);
    // The whole drag adds one entry, sent at the release with the final rate.
    EXPECT_EQ(Global("gLog"), "2,-2,");

    t_popup->MouseMove(200, 5);
    t_popup->MouseDown(1);
    EXPECT_FALSE(t_popup->IsOpen());
    EXPECT_EQ(t_player->GetControllerState() & kZVPlayerControllerRateShown, 0);
    // The press outside only closes the popup: the rate that the drag set is kept.
    EXPECT_DOUBLE_EQ(t_player->GetPlayRate(), -2.0);

    // Opened a second time to close it the other way, through its player; the popup must not stay
    // open over a closed player, and the shown bit has to be cleared here too.
    t_player->SetControllerBits(kZVPlayerControllerRateShown, true);
    t_popup->OpenFor(t_player);
    ASSERT_TRUE(t_popup->IsOpen());
    t_player->Close();
    EXPECT_FALSE(t_popup->IsOpen()) << "closed with its player";
    EXPECT_EQ(t_player->GetControllerState() & kZVPlayerControllerRateShown, 0);
}

} // namespace
