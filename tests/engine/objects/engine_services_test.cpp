// Paths, URL kinds, the object-name matcher, the script rings and the tool choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/script/container.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/literal.h"
#include "engine/script/parameter.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/system.h"
#include "tests/engine/objects/test_object.h"

// Unlike a plain conversion of a value, this accepts strings only and has no answer of its own for
// null, so tests pass it results they have already checked.
static std::string Text(ZVStringRef p_string)
{
    return ZVStringGetCString(p_string);
}

// Shortens the many literals in the tables. The tests pass the result straight on and do not
// release it.
static ZVStringRef S(const char *p_text)
{
    return ZVSTR(p_text);
}

// ---- Paths.

TEST(PathTest, FixingResolvesDotSegmentsAndDoubledSeparators)
{
    // A ".." takes away the segment before it, so "a/../../c" loses "a" and keeps the second "..".
    // At the root there is nothing to take away and the ".." is dropped, as in "/../x". A double
    // separator is kept at the very start, where it names a server, and shortened elsewhere. A
    // ".." with no separator after it is left alone, and a separator at the end stays.
    const struct
    {
        const char *in;
        const char *out;
    } kCases[] = {
        {"/a/./b", "/a/b"},           {"a/b/../c", "a/c"},         {"a/../c", "c"},
        {"/../x", "/x"},              {"../../x", "../../x"},      {"//server//share", "//server/share"},
        {"/a/b/..", "/a/b/.."},       {"a//b///c", "a/b/c"},       {"/a/b/../../c", "/c"},
        {"a/../../c", "../c"},        {"", ""},                    {"/a/./././b/", "/a/b/"},
    };
    for (const auto &t_case : kCases)
    {
        ZVAutoRelease<ZVStringRef> t_fixed;
        ASSERT_TRUE(ZVU_fix_path(S(t_case.in), t_fixed.Out()));
        EXPECT_EQ(Text(t_fixed), t_case.out) << "fixing " << t_case.in;
    }
}

TEST(PathTest, JoiningPutsOneSeparatorBetweenTheParts)
{
    // Extra separators at the joint are dropped, so "C:/dir/" and "//file" meet with a single "/".
    // A drive such as "C:" already counts as ended and gets none. When either part is empty, no
    // separator is added, so "/dir" does not turn into "/dir/".
    const struct
    {
        const char *base;
        const char *relative;
        const char *out;
    } kCases[] = {
        {"C:/dir", "file", "C:/dir/file"}, {"C:/dir/", "//file", "C:/dir/file"}, {"C:", "file", "C:file"},
        {"", "file", "file"},              {"/dir", "", "/dir"},                 {"/", "/x", "/x"},
    };
    for (const auto &t_case : kCases)
    {
        ZVAutoRelease<ZVStringRef> t_joined;
        ASSERT_TRUE(ZVU_path_join(S(t_case.base), S(t_case.relative), t_joined.Out()));
        EXPECT_EQ(Text(t_joined), t_case.out) << t_case.base << " + " << t_case.relative;
    }
}

TEST(PathTest, PathPredicatesReadTheLeadingAndTrailingCharacters)
{
    // A drive prefix is enough to make a path absolute, even with no separator after it. The colon
    // counts as a closing separator only when it is the last character, so "C:" passes and "C:a"
    // does not. Empty text is neither absolute nor closed.
    EXPECT_TRUE(ZVU_path_is_absolute(S("/usr")));
    EXPECT_TRUE(ZVU_path_is_absolute(S("C:x")));
    EXPECT_FALSE(ZVU_path_is_absolute(S("usr/lib")));
    EXPECT_FALSE(ZVU_path_is_absolute(S("")));
    EXPECT_TRUE(ZVU_path_ends_with_separator(S("a/")));
    EXPECT_TRUE(ZVU_path_ends_with_separator(S("C:")));
    EXPECT_FALSE(ZVU_path_ends_with_separator(S("C:a")));
    EXPECT_FALSE(ZVU_path_ends_with_separator(S("")));
}

TEST(PathTest, SplittingGivesTheFolderAndTheLeaf)
{
    // The cut falls at the last separator, and a doubled one goes as a whole: "a//b" gives "a" and
    // "b". The folder keeps its separator where it would otherwise lose its meaning, as in "/" and
    // "C:/". In the native form a server and its share belong together, so "//srv/shr" is all
    // folder with an empty leaf.
    const struct
    {
        bool native;
        const char *in;
        const char *folder;
        const char *leaf;
    } kCases[] = {
        {false, "/a/b/c", "/a/b", "c"},       {false, "/c", "/", "c"},
        {false, "c", "", "c"},                {false, "a//b", "a", "b"},
        {false, "a/", "a", ""},               {true, "C:/file", "C:/", "file"},
        {true, "C:file", "C:", "file"},       {true, "C://file", "C:/", "file"},
        {true, "C:/dir/file", "C:/dir", "file"}, {true, "//srv/shr/file", "//srv/shr", "file"},
        {true, "//srv/shr", "//srv/shr", ""}, {true, "//srv/shr//file", "//srv/shr", "file"},
        {true, "//srv", "//srv", ""},         {true, "/a/b", "/a", "b"},
    };
    for (const auto &t_case : kCases)
    {
        // Both results are new references that belong to the caller, which is why each round
        // releases them once they have been compared.
        ZVStringRef t_folder = nullptr;
        ZVStringRef t_leaf = nullptr;
        ASSERT_TRUE(t_case.native ? ZVU_split_path_native(S(t_case.in), &t_folder, &t_leaf)
                                  : ZVU_split_path(S(t_case.in), &t_folder, &t_leaf));
        EXPECT_EQ(Text(t_folder), t_case.folder) << t_case.in;
        EXPECT_EQ(Text(t_leaf), t_case.leaf) << t_case.in;
        ZVValueRelease(t_folder);
        ZVValueRelease(t_leaf);
    }
    // A caller that wants only the leaf may pass null for the folder, and then has just one string
    // to release.
    ZVStringRef t_leaf = nullptr;
    ASSERT_TRUE(ZVU_split_path(S("x/y"), nullptr, &t_leaf));
    EXPECT_EQ(Text(t_leaf), "y");
    ZVValueRelease(t_leaf);
}

TEST(PathTest, SwappingExchangesBothSeparators)
{
    // Both kinds are exchanged in one go. Replacing one kind and then the other would turn every
    // separator into the same character.
    ZVAutoRelease<ZVStringRef> t_swapped;
    ASSERT_TRUE(ZVU_swap_path_separators(S("a/b\\c"), t_swapped.Out()));
    EXPECT_EQ(Text(t_swapped), "a\\b/c");
    // An array and not a pointer to a literal, because this form rewrites the text in place. The
    // length does not change: one character replaces one.
    char t_text[] = "\\\\srv/x";
    ZVU_swap_path_separators_cstring(t_text);
    EXPECT_STREQ(t_text, "//srv\\x");
}

// ---- URLs.

TEST(UrlTest, UrlKindsFollowThePrefixAndTheSchemeRules)
{
    // A scripted URL begins with a letter and may go on with letters, digits, "-", "." and "+". If
    // it has a colon, at least two characters stand before it and something follows it. So "ab:c"
    // passes, while "a:b", "1abc", "mailto:" and "ab c" do not. The offset is where the path
    // starts: 5 is the length of "file:" and 8 that of "binfile:".
    const struct
    {
        const char *url;
        ZVUrlKind reading;
        ZVUrlKind writing;
        uint32_t path_offset;
    } kCases[] = {
        {"file:/tmp/a", kZVUrlKindFile, kZVUrlKindFile, 5},
        {"FILE:/tmp/a", kZVUrlKindFile, kZVUrlKindFile, 5},
        {"binfile:x", kZVUrlKindBinaryFile, kZVUrlKindBinaryFile, 8},
        {"resfile:x", kZVUrlKindResourceFile, kZVUrlKindResourceFile, 8},
        // Reading needs a path; writing goes to the empty one.
        {"file:", kZVUrlKindInvalid, kZVUrlKindFile, 5},
        {"binfile:", kZVUrlKindInvalid, kZVUrlKindBinaryFile, 8},
        {"http://example.com/", kZVUrlKindScripted, kZVUrlKindScripted, 0},
        {"mailto:a", kZVUrlKindScripted, kZVUrlKindScripted, 0},
        {"ab:c", kZVUrlKindScripted, kZVUrlKindScripted, 0},
        {"abc", kZVUrlKindScripted, kZVUrlKindScripted, 0},
        {"x-y.z+w:1", kZVUrlKindScripted, kZVUrlKindScripted, 0},
        {"a:b", kZVUrlKindInvalid, kZVUrlKindInvalid, 0},
        {"1abc", kZVUrlKindInvalid, kZVUrlKindInvalid, 0},
        {"mailto:", kZVUrlKindInvalid, kZVUrlKindInvalid, 0},
        {"ab c", kZVUrlKindInvalid, kZVUrlKindInvalid, 0},
        {"", kZVUrlKindInvalid, kZVUrlKindInvalid, 0},
    };
    for (const auto &t_case : kCases)
    {
        uint32_t t_offset;
        EXPECT_EQ(ZVU_url_kind(S(t_case.url), true, t_offset), t_case.reading) << "reading " << t_case.url;
        EXPECT_EQ(ZVU_url_kind(S(t_case.url), false, t_offset), t_case.writing) << "writing " << t_case.url;
        // The offset is compared only for the file kinds; the zeros in the other rows are never
        // looked at. It is the one from the writing call, which ran last, so "file:" can be
        // checked although reading refuses it.
        if (t_case.writing != kZVUrlKindScripted && t_case.writing != kZVUrlKindInvalid)
        {
            EXPECT_EQ(t_offset, t_case.path_offset) << t_case.url;
        }
    }
}

TEST(UrlTest, InternetUrlsAreHttpHttpsAndFtpInAnyCase)
{
    // The two slashes are part of the prefix, so "http:/a" is refused although its scheme is
    // right.
    EXPECT_TRUE(ZVU_is_internet_url(S("HTTP://a")));
    EXPECT_TRUE(ZVU_is_internet_url(S("https://a")));
    EXPECT_TRUE(ZVU_is_internet_url(S("ftp://a")));
    EXPECT_FALSE(ZVU_is_internet_url(S("file://a")));
    EXPECT_FALSE(ZVU_is_internet_url(S("http:/a")));
}

// ---- Object names.

TEST(ObjectNameTest, AWrittenNameIsTheNameOrTheTypeWordAndTheQuotedName)
{
    // Case is ignored both in the type word and in the name. The quoted part has to be the whole
    // name, with its closing quote, so "OK" does not match "OKAY". The type word has to be the
    // object's own, and it cannot be left out before a quoted name. Empty text matches nothing,
    // not even an empty name.
    const struct
    {
        const char *written;
        uint32_t type;
        const char *name;
        bool matches;
    } kCases[] = {
        {"player \"Movie\"", kZVChunkTypePlayer, "Movie", true},
        {"scrollbar \"S\"", kZVChunkTypeScrollbar, "S", true},
        {"button \"OK\"", kZVChunkTypeButton, "OKAY", false},
        {"ok", kZVChunkTypeButton, "OK", true},
        {"BUTTON \"ok\"", kZVChunkTypeButton, "OK", true},
        {"field \"OK\"", kZVChunkTypeButton, "OK", false},
        {"button \"OK", kZVChunkTypeButton, "OK", false},
        {"button OK", kZVChunkTypeButton, "OK", false},
        // A type without a word takes any text before the quote.
        {"whatever \"M\"", kZVChunkTypeMenu, "M", true},
        {"\"OK\"", kZVChunkTypeButton, "OK", false},
        {"", kZVChunkTypeButton, "OK", false},
        {"", kZVChunkTypeButton, "", false},
    };
    for (const auto &t_case : kCases)
        EXPECT_EQ(ZVU_match_object_name(S(t_case.written), t_case.type, ZVNAME(t_case.name)), t_case.matches)
            << t_case.written << " / " << t_case.name;
    // An object without a name matches nothing, even when the type word and the quotes are right.
    EXPECT_FALSE(ZVU_match_object_name(S("button \"OK\""), kZVChunkTypeButton, nullptr));
}

TEST(ObjectNameTest, TheTypeWordTableCoversTheObjectTypes)
{
    EXPECT_STREQ(ZVU_object_type_name(kZVChunkTypeStack), "stack");
    EXPECT_STREQ(ZVU_object_type_name(kZVChunkTypeEPS), "EPS");
    EXPECT_STREQ(ZVU_object_type_name(kZVChunkTypeColorPalette), "colorPalette");
    EXPECT_STREQ(ZVU_object_type_name(kZVChunkTypeField), "field");
    // A number without a word gives empty text and not null, so the answer can be used as a string
    // without a test.
    for (uint32_t t_none : {42u, 47u, 49u, 51u, 40u, 61u})
        EXPECT_STREQ(ZVU_object_type_name(t_none), "") << t_none;
}

// ---- Script rings.

class ScriptRingTest : public PoolFixture
{
  protected:
    // The rings hold pointers to the test objects, so they are emptied before the base fixture is
    // taken down and before the members are destroyed.
    void TearDown() override
    {
        ZVU_script_rings_clear();
        PoolFixture::TearDown();
    }

    // The ring has no end mark: the last node leads back to the head. The loop therefore visits
    // the head first and stops on meeting it again, and an empty ring, whose head is null, has to
    // be caught before it. Flagged nodes are still linked, and the second argument says whether to
    // list them.
    static std::vector<ZVObject *> Walk(ZVScriptRing p_ring, bool p_with_flagged)
    {
        std::vector<ZVObject *> t_objects;
        ZVScriptRingNode *t_head = ZVU_script_ring_head(p_ring);
        if (t_head == nullptr)
            return t_objects;
        ZVScriptRingNode *t_node = t_head;
        do
        {
            if (p_with_flagged || !t_node->IsRemoved())
                t_objects.push_back(t_node->GetObject());
            t_node = t_node->NextNode();
        } while (t_node != t_head);
        return t_objects;
    }

    TestObject m_a, m_b, m_c;
};

TEST_F(ScriptRingTest, InsertingPutsTheNewestFirstAndReinsertingMovesIt)
{
    ASSERT_TRUE(ZVU_script_ring_insert(kZVScriptRingFront, &m_a));
    ASSERT_TRUE(ZVU_script_ring_insert(kZVScriptRingFront, &m_b));
    ASSERT_TRUE(ZVU_script_ring_insert(kZVScriptRingFront, &m_a));
    // After the third call the ring reads m_a, m_b, m_a, with the last node flagged. Skipping
    // flagged nodes gives the order that scripts would see.
    EXPECT_EQ(Walk(kZVScriptRingFront, false), (std::vector<ZVObject *>{&m_a, &m_b}));
    // The old node stays, flagged, until the purge.
    EXPECT_EQ(Walk(kZVScriptRingFront, true).size(), 3u);
    ZVU_script_rings_purge();
    EXPECT_EQ(Walk(kZVScriptRingFront, true), (std::vector<ZVObject *>{&m_a, &m_b}));
    EXPECT_TRUE(Walk(kZVScriptRingBack, true).empty());
}

TEST_F(ScriptRingTest, RemovingOnlyFlagsAndThePurgeUnlinksBackRingFirst)
{
    ZVU_script_ring_insert(kZVScriptRingFront, &m_a);
    ZVU_script_ring_insert(kZVScriptRingBack, &m_a);
    ZVU_script_ring_insert(kZVScriptRingBack, &m_b);
    // One call flags the object in both rings, while ZVU_script_ring_remove works on the one it is
    // given.
    ZVU_script_rings_remove_object(&m_a);
    EXPECT_FALSE(ZVU_script_ring_contains(kZVScriptRingFront, &m_a));
    EXPECT_FALSE(ZVU_script_ring_contains(kZVScriptRingBack, &m_a));
    EXPECT_TRUE(ZVU_script_ring_contains(kZVScriptRingBack, &m_b));
    // The back ring still has both nodes, m_b at the head and m_a flagged behind it, although the
    // lookup no longer finds m_a.
    EXPECT_EQ(Walk(kZVScriptRingBack, true).size(), 2u);
    // A node that is already flagged does not count, so removing the object again answers false.
    EXPECT_FALSE(ZVU_script_ring_remove(kZVScriptRingFront, &m_a));

    // Unlinks at most one flagged node for each call, and the answer says whether it found one.
    // Calling it until it answers false empties a ring of flagged nodes. The head is fetched anew
    // each time because unlinking may change it.
    EXPECT_TRUE(ZVU_script_ring_remove_first_flagged(ZVU_script_ring_head(kZVScriptRingBack)));
    EXPECT_FALSE(ZVU_script_ring_remove_first_flagged(ZVU_script_ring_head(kZVScriptRingBack)));
    EXPECT_EQ(Walk(kZVScriptRingBack, true), (std::vector<ZVObject *>{&m_b}));
    ZVU_script_rings_purge();
    EXPECT_EQ(ZVU_script_ring_head(kZVScriptRingFront), nullptr);
}

TEST_F(ScriptRingTest, ASendKeepsItsPlaceWhenScriptsAreRemovedOrInsertedDuringIt)
{
    // The newest comes first, so inserting in this order makes the walk go m_a, m_b, m_c.
    ZVU_script_ring_insert(kZVScriptRingFront, &m_c);
    ZVU_script_ring_insert(kZVScriptRingFront, &m_b);
    ZVU_script_ring_insert(kZVScriptRingFront, &m_a);
    TestObject t_late;
    // The first front script takes itself and the next one out, puts a new one in and tries a purge.
    m_a.handler = [&](TestObject *, const std::string &) {
        ZVU_script_ring_remove(kZVScriptRingFront, &m_a);
        ZVU_script_ring_remove(kZVScriptRingFront, &m_b);
        ZVU_script_ring_insert(kZVScriptRingFront, &t_late);
        // The walk is standing on the node of m_a at this moment. If the purge freed that node or
        // the next, the walk would lose its way, yet m_c must still be reached.
        ZVU_script_rings_purge();
        return kZVExecStatusPass;
    };
    // m_c has no handler set and does not handle the message, so the pass from m_a is what the
    // whole send answers.
    EXPECT_EQ(ZVU_send_to_front_scripts(ZVNAME("mouseUp"), nullptr, 1), kZVExecStatusPass);
    EXPECT_EQ(m_a.received.size(), 1u);
    // m_b was linked when the send began but was flagged before its turn, so the walk skips it.
    EXPECT_TRUE(m_b.received.empty());
    EXPECT_EQ(m_c.received.size(), 1u);
    // The script inserted during the send waits for the next message.
    EXPECT_TRUE(t_late.received.empty());

    ZVU_script_rings_purge();
    EXPECT_EQ(Walk(kZVScriptRingFront, true), (std::vector<ZVObject *>{&t_late, &m_c}));
    // t_late is a local and is destroyed before TearDown runs, so the rings have to let go of it
    // here.
    ZVU_script_rings_clear();
}

TEST_F(ScriptRingTest, AFrontScriptThatHandlesTheMessageEndsTheWalk)
{
    // An empty ring gives the same answer as a ring in which nobody handles the message.
    EXPECT_EQ(ZVU_send_to_front_scripts(ZVNAME("idle"), nullptr, 1), kZVExecStatusNotHandled);
    ZVU_script_ring_insert(kZVScriptRingFront, &m_b);
    ZVU_script_ring_insert(kZVScriptRingFront, &m_a);
    EXPECT_EQ(ZVU_send_to_front_scripts(ZVNAME("idle"), nullptr, 1), kZVExecStatusNotHandled);
    m_a.handler = [](TestObject *, const std::string &) { return kZVExecStatusError; };
    EXPECT_EQ(ZVU_send_to_front_scripts(ZVNAME("idle"), nullptr, 1), kZVExecStatusError);
    // The one message came from the send before. The error from m_a ended the second walk, so m_b
    // did not see it.
    EXPECT_EQ(m_b.received.size(), 1u);
}

TEST_F(ScriptRingTest, TheDynamicPathFlagFollowsTheDynamicCardDuringEachCall)
{
    ZVU_script_ring_insert(kZVScriptRingFront, &m_a);
    // The flag is recorded from inside the handler because it matters only while a script runs;
    // after the send it has its old value again.
    std::vector<bool> t_seen;
    m_a.handler = [&t_seen](TestObject *, const std::string &) {
        t_seen.push_back(g_engine.dynamic_path);
        return kZVExecStatusNotHandled;
    };
    g_engine.dynamic_path = false;
    ZVU_send_to_front_scripts(ZVNAME("m"), nullptr, 1);
    // Only this assignment differs between the two sends, so the change from false to true comes
    // from the dynamic card.
    g_engine.dynamic_card = &m_b;
    ZVU_send_to_front_scripts(ZVNAME("m"), nullptr, 1);
    // The handle is in the shared globals, and later tests must not find a dynamic card there.
    g_engine.dynamic_card.Release();
    EXPECT_EQ(t_seen, (std::vector<bool>{false, true}));
    EXPECT_FALSE(g_engine.dynamic_path);
}

// ---- Tools.

// The error numbers the execution error list holds, first line first.
static std::vector<uint32_t> ExecErrorNumbers()
{
    std::vector<uint32_t> t_numbers;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!g_exec_errors.CopyAsString(t_text.Out()))
        return t_numbers;
    std::string t_lines = ZVStringGetCString(t_text);
    size_t t_start = 0;
    while (t_start < t_lines.size())
    {
        // The last line may have no line break after it, in which case it runs to the end of the
        // text.
        size_t t_end = t_lines.find('\n', t_start);
        if (t_end == std::string::npos)
            t_end = t_lines.size();
        // Empty lines are skipped because std::stoul throws on text without a number. For other
        // lines it reads the leading digits and ignores what follows them.
        if (t_end > t_start)
            t_numbers.push_back(uint32_t(std::stoul(t_lines.substr(t_start, t_end - t_start))));
        t_start = t_end + 1;
    }
    return t_numbers;
}

TEST(ToolNameTest, AWholeToolNameWinsOverTheThreeLetterRule)
{
    // -1 marks a name that gives no tool. "browser" must give 23, although its first three letters
    // alone would give 1 like "bro". Case counts here, so "Browse" is refused, and two letters are
    // too few.
    const struct
    {
        const char *name;
        int32_t tool;
    } kCases[] = {
        {"browser", 23}, {"browser tool", 23}, {"browse", 1},   {"browse tool", 1},  {"bro", 1},
        {"brush", 2},    {"bru", 2},           {"button", 4},   {"but", 4},          {"regular polygon", 19},
        {"reg", 19},     {"rounded rectangle", 20}, {"rectangle", 18}, {"rec", 18},  {"poly", 17},
        {"polygon", 17}, {"pointer", 16},      {"text", 26},    {"Browse", -1},      {"br", -1},
        {"zzz", -1},     {"", -1},
    };
    for (const auto &t_case : kCases)
    {
        uint32_t t_tool = 999;
        bool t_found = ZVU_tool_from_name(S(t_case.name), t_tool);
        EXPECT_EQ(t_found, t_case.tool >= 0) << t_case.name;
        if (t_found)
        {
            EXPECT_EQ(t_tool, uint32_t(t_case.tool)) << t_case.name;
        }
    }
    // Each name is fed back in and must give its own number. This would fail for any tool whose
    // name was taken over by another one's first three letters.
    for (uint32_t t_tool = 1; t_tool <= 26; t_tool++)
    {
        uint32_t t_found = 0;
        ASSERT_TRUE(ZVU_tool_from_name(S(ZVU_tool_name(t_tool)), t_found));
        EXPECT_EQ(t_found, t_tool) << "every tool can be chosen by its name: " << ZVU_tool_name(t_tool);
    }
    EXPECT_EQ(ZVU_tool_name(27), nullptr);
}

class ChooseToolTest : public PoolFixture
{
  protected:
    // The defaults make browse the current tool, from which the tests count their changes. The
    // error list is cleared because it is shared and the tests compare its whole content.
    void SetUp() override
    {
        PoolFixture::SetUp();
        ZVEngineSetGlobalDefaults();
        g_exec_errors.Clear();
        // Messages reach only objects with a live owner.
        m_object.SetOwner(&m_card);
    }
    void TearDown() override
    {
        g_exec_errors.Clear();
        ZVExecFinalizeGlobals();
        PoolFixture::TearDown();
    }
    // Members are destroyed in reverse order, so the context goes before the object it points to,
    // and the object before the card that owns it.
    TestObject m_card{kZVChunkTypeCard, "card"};
    TestObject m_object;
    ZVExecContext m_context{&m_object, nullptr, nullptr};
};

TEST_F(ChooseToolTest, ChoosingANewToolMakesItCurrentAndSendsNewTool)
{
    // The tool can be given by name, or by number with a null name, as in the second call below.
    // The tool that was current before becomes the old one.
    EXPECT_TRUE(ZVU_choose_tool(&m_context, S("browser"), 0));
    EXPECT_EQ(g_engine.tool, uint32_t(kZVToolBrowser));
    EXPECT_EQ(g_engine.old_tool, uint32_t(kZVToolBrowse));
    EXPECT_EQ(m_object.received, (std::vector<std::string>{"newTool"}));

    EXPECT_TRUE(ZVU_choose_tool(&m_context, nullptr, kZVToolPointer));
    EXPECT_EQ(g_engine.tool, uint32_t(kZVToolPointer));
    EXPECT_EQ(m_object.received.size(), 2u);
    EXPECT_TRUE(ExecErrorNumbers().empty());
}

TEST_F(ChooseToolTest, ChoosingTheCurrentToolSendsNothing)
{
    // Asking for the tool that is already current counts as success, but no message goes out.
    EXPECT_TRUE(ZVU_choose_tool(&m_context, S("browse"), 0));
    EXPECT_EQ(g_engine.tool, uint32_t(kZVToolBrowse));
    EXPECT_TRUE(m_object.received.empty());
}

TEST_F(ChooseToolTest, AnUnknownToolRecordsError61AndChangesNothing)
{
    for (const char *t_name : {"Browse", "xy", "qqq"})
    {
        EXPECT_FALSE(ZVU_choose_tool(&m_context, S(t_name), 0)) << t_name;
    }
    EXPECT_FALSE(ZVU_choose_tool(&m_context, nullptr, 99));
    // Three bad names and one bad number leave four entries: each failure adds its own and does
    // not replace the one before.
    EXPECT_EQ(ExecErrorNumbers(), (std::vector<uint32_t>(4, kZVExecErrorBadTool)));
    EXPECT_EQ(g_engine.tool, uint32_t(kZVToolBrowse));
    EXPECT_TRUE(m_object.received.empty());
}

// ---- Libraries.

// Library values belong to the system layer, which the engine starts after the foundation.
class LibraryTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(ZVSInitialize()); }
    void TearDown() override { ZVSFinalize(); }
};

TEST_F(LibraryTest, AMissingLibraryAnswersNullWithNoErrorPending)
{
    // A missing library is an ordinary outcome for the caller to test. An error left pending would
    // be taken for the failure of some later call, so both ways of loading are checked for it.
    EXPECT_EQ(ZVU_library_load(S("/nonexistent/libnothing")), nullptr);
    EXPECT_FALSE(ZVErrorIsPending());
    EXPECT_EQ(ZVU_library_load_cstring("libnothing-at-all"), nullptr);
    EXPECT_FALSE(ZVErrorIsPending());
}

TEST_F(LibraryTest, ALibraryNamedWithItsExtensionLoadsAndAnswersItsSymbols)
{
    // This is the file name of the C library on Linux systems with glibc. It already ends in its
    // version, so it has to be used as written.
    ZVCustomValueRef t_library = ZVU_library_load(S("libc.so.6"));
    ASSERT_NE(t_library, nullptr);
    EXPECT_NE(ZVU_library_lookup(t_library, "strlen"), nullptr);
    // The copy belongs to the caller, who gives it back with ZVMemoryDeallocate.
    char *t_path = ZVU_library_copy_path_utf8(t_library);
    EXPECT_NE(t_path, nullptr);
    ZVMemoryDeallocate(t_path);
    ZVU_library_unload(t_library);
    // Null is accepted, so the answer of a failed load can be passed here without a test.
    ZVU_library_unload(nullptr);
}

// ---- Forwarders and parameters.

TEST(ForwarderTest, Base64AndUrlFormsRoundTrip)
{
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("hello"), 5, t_data.Out()));
    ZVAutoRelease<ZVStringRef> t_base64;
    ASSERT_TRUE(ZVU_base64_encode(t_data, t_base64.Out()));
    // Five bytes make one full group of three and a rest of two. That gives eight characters, of
    // which the last is the padding.
    EXPECT_EQ(Text(t_base64), "aGVsbG8=");
    ZVAutoRelease<ZVDataRef> t_decoded;
    ASSERT_TRUE(ZVU_base64_decode(t_base64, t_decoded.Out()));
    EXPECT_TRUE(ZVDataIsEqualTo(t_decoded, t_data));

    ZVAutoRelease<ZVStringRef> t_encoded;
    ASSERT_TRUE(ZVU_url_encode(S("a b&c/d"), t_encoded.Out()));
    // This is the form encoding: a space becomes "+", while "&" and "/" become "%" and two
    // hexadecimal digits.
    EXPECT_EQ(Text(t_encoded), "a+b%26c%2Fd");
    ZVAutoRelease<ZVStringRef> t_plain;
    ASSERT_TRUE(ZVU_url_decode(t_encoded, t_plain.Out()));
    EXPECT_EQ(Text(t_plain), "a b&c/d");
}

TEST(ParameterInitTest, AnInitialisedParameterHoldsNothingAndLeavesItsOldChainAlone)
{
    // Declared before the parameter that will point to it, so it is still alive when that one is
    // destroyed.
    ZVParameter t_next;
    t_next.SetValueRef(S("kept"));
    ZVContainer t_container;
    ZVParameter t_parameter;
    t_parameter.SetExpression(new ZVLiteral(S("x")));
    t_parameter.SetValueRef(S("v"));
    t_parameter.SetNext(&t_next);
    t_parameter.SetContainer(&t_container);

    // Expression, value, next link and container have all been set by now, so each null below is
    // the work of this call.
    ZVU_parameter_init(t_parameter);
    EXPECT_EQ(t_parameter.GetExpression(), nullptr);
    EXPECT_EQ(t_parameter.GetNext(), nullptr);
    EXPECT_EQ(t_parameter.GetContainer(), nullptr);
    EXPECT_EQ(t_parameter.GetValueRef(), nullptr);
    // Only the link was dropped. The parameter it led to still exists and keeps its value.
    EXPECT_EQ(Text(static_cast<ZVStringRef>(t_next.GetValueRef())), "kept");

    // Ready to carry a value again.
    t_parameter.SetReal(2.5);
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVValueRef> t_value;
    // The number was set after the initialisation, so getting 2.5 back shows that none of the old
    // contents stands in its way.
    ASSERT_TRUE(t_parameter.CopyValue(t_context, t_value.Out()));
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(t_context.ConvertToString(t_value, t_text.Out()));
    EXPECT_EQ(Text(t_text), "2.5");
}
