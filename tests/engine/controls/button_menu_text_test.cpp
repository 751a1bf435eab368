/*
 * Checks how the text of a button's menu becomes items, and how key names, key codes and
 * accelerator texts are turned into each other. Parse feeds a text to the parser, whose callback
 * copies each item into a Parsed record, so the tests can compare plain values after the parser
 * has finished. The path finder is a second callback for the same parser, which follows the
 * nesting down to one item. The tables of cases give a line or a key together with the exact
 * result, and the menu mode decides which marks of a line have a meaning.
 */
#include "engine/controls/button_menu_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/button.h"
#include "foundation/memory.h"

namespace
{
// A null string gives "", so an item without a key name or tag can be compared like the others.
// The converted buffer belongs to the caller and is freed only after its text has been copied.
std::string Text(ZVStringRef p_string)
{
    if (p_string == nullptr)
        return "";
    char *t_utf8 = nullptr;
    EXPECT_TRUE(ZVStringConvertToUTF8String(p_string, t_utf8));
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

// The tables fill this by position, so the order of the fields must stay: depth, label, flags,
// key, key name, modifiers, mnemonic, tag.
struct Parsed
{
    uint32_t depth;
    std::string label;
    uint8_t flags;
    uint32_t key;
    std::string key_name;
    uint8_t modifiers;
    uint32_t mnemonic;
    std::string tag;
};

class Collector : public ZVButtonMenuCallback
{
  public:
    // The strings are copied because the item is only lent for the call. Returning false lets the
    // parser go on to the next line; a text of four lines gives four items.
    bool Item(const ZVMenuItem &p_item) override
    {
        items.push_back(Parsed{p_item.depth, Text(p_item.label), p_item.flags, p_item.accelerator_key,
                               Text(p_item.accelerator_name), p_item.accelerator_modifiers, p_item.mnemonic,
                               Text(p_item.tag)});
        return false;
    }
    void End(bool p_any_tag) override { any_tag = p_any_tag; }
    std::vector<Parsed> items;
    bool any_tag = false;
};

// The text goes in as UTF-8 with its length in bytes. r_any_tag may be null when the caller has no
// use for the flag.
std::vector<Parsed> Parse(const std::string &p_text, uint8_t p_mode, bool *r_any_tag = nullptr)
{
    ZVAutoRelease<ZVStringRef> t_text;
    EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_text.data()), uint32_t(p_text.size()),
                                        kZVStringEncodingUTF8, false, t_text.Out()));
    Collector t_collector;
    EXPECT_TRUE(ZVButtonParseMenuString(t_text.Get(), &t_collector, p_mode));
    if (r_any_tag != nullptr)
        *r_any_tag = t_collector.any_tag;
    return t_collector.items;
}

class ButtonMenuTextTest : public ::testing::Test
{
};
} // namespace

TEST_F(ButtonMenuTextTest, LinesGiveLabelsMarksAcceleratorsAndTags)
{
    const uint8_t P = kZVButtonMenuModePulldown, U = kZVButtonMenuModePopup, O = kZVButtonMenuModeOption;
    struct Case
    {
        const char *line;
        uint8_t mode;
        Parsed expected;
    };
    // In "Save/shift^S" the label ends at the slash, "shift" and "^" give the two modifiers, and S
    // is the key. A popup menu cuts the accelerator off the label too but drops its key, while the
    // tag behind it stays. "a|b" has no accelerator part, so its bar is plain text. The mnemonic
    // is the place of the marked character in the finished label, counted from 1: "Sa&ve" gives 3
    // for the v, and 0 means none. Without a tag of its own an item's tag is its label.
    const Case kCases[] = {
        // Doubled marks are plain text.
        {"!!Bang", P, {0, "!Bang", 0, 0, "", 0, 0, "!Bang"}},
        {"((Paren", P, {0, "(Paren", 0, 0, "", 0, 0, "(Paren"}},
        {"(Gone", P, {0, "Gone", kZVMenuItemFlagDisabled, 0, "", 0, 0, "Gone"}},
        {"!c(Both", P, {0, "Both", kZVMenuItemFlagOn | kZVMenuItemFlagDisabled, 0, "", 0, 0, "Both"}},
        {"!c", P, {0, "!c", 0, 0, "", 0, 0, "!c"}},
        {"!cWord", P, {0, "Word", kZVMenuItemFlagOn, 0, "", 0, 0, "Word"}},
        {"Word!c", P, {0, "Word!c", 0, 0, "", 0, 0, "Word!c"}},
        {"!rOne", P, {0, "One", kZVMenuItemFlagRadio | kZVMenuItemFlagOn, 0, "", 0, 0, "One"}},
        {"!uTwo", P, {0, "Two", kZVMenuItemFlagRadio, 0, "", 0, 0, "Two"}},
        {"!nPlain", P, {0, "Plain", 0, 0, "", 0, 0, "Plain"}},
        // Accelerators: one character is control+it; names of modifiers and keys.
        {"Copy/C", P, {0, "Copy", 0, 'C', "", kZVMenuModifierControl, 0, "Copy"}},
        {"Copy/C", U, {0, "Copy", 0, 0, "", 0, 0, "Copy"}},
        {"Save/shift^S", P, {0, "Save", 0, 'S', "", kZVMenuModifierShift | kZVMenuModifierControl, 0, "Save"}},
        {"Help/f1", P, {0, "Help", 0, 65470, "f1", 0, 0, "Help"}},
        {"Zoom/f12", P, {0, "Zoom", 0, 65481, "f12", 0, 0, "Zoom"}},
        {"Go/shift f1", P, {0, "Go", 0, 65470, "f1", 0, 0, "Go"}},
        {"Odd/alt nokey", P, {0, "Odd", 0, 0, "", 0, 0, "Odd"}},
        {"Blank/shift  ", P, {0, "Blank", 0, 0, "", 0, 0, "Blank"}},
        // Tags: after the last "|" that is not the line's last character.
        {"Open/O|opener", P, {0, "Open", 0, 'O', "", kZVMenuModifierControl, 0, "opener"}},
        {"Open/O|opener", U, {0, "Open", 0, 0, "", 0, 0, "opener"}},
        {"a|b", P, {0, "a|b", 0, 0, "", 0, 0, "a|b"}},
        {"Pipe/|", P, {0, "Pipe", 0, '|', "", kZVMenuModifierControl, 0, "Pipe"}},
        // Mnemonics and escapes; option menus take "&" and "/" as they stand.
        {"&File", P, {0, "File", 0, 0, "", 0, 1, "File"}},
        {"Sa&ve && Quit", P, {0, "Save & Quit", 0, 0, "", 0, 3, "Save & Quit"}},
        {"A//B", P, {0, "A/B", 0, 0, "", 0, 0, "A/B"}},
        {"Back\\/slash", P, {0, "Back/slash", 0, 0, "", 0, 0, "Back/slash"}},
        {"R&D/Dept", O, {0, "R&D/Dept", 0, 0, "", 0, 0, "R&D/Dept"}},
        // Depth: the leading tabs.
        {"\t\tDeep", P, {2, "Deep", 0, 0, "", 0, 0, "Deep"}},
        {"\tIn list", O, {0, "\tIn list", 0, 0, "", 0, 0, "\tIn list"}},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.line);
        std::vector<Parsed> t_items = Parse(t_case.line, t_case.mode);
        // The first item is read below, so a wrong count has to end the test here.
        ASSERT_EQ(t_items.size(), 1u);
        const Parsed &t_got = t_items[0], &t_want = t_case.expected;
        EXPECT_EQ(t_got.depth, t_want.depth);
        EXPECT_EQ(t_got.label, t_want.label);
        EXPECT_EQ(t_got.flags, t_want.flags);
        EXPECT_EQ(t_got.key, t_want.key);
        EXPECT_EQ(t_got.key_name, t_want.key_name);
        EXPECT_EQ(t_got.modifiers, t_want.modifiers);
        EXPECT_EQ(t_got.mnemonic, t_want.mnemonic);
        EXPECT_EQ(t_got.tag, t_want.tag);
    }
}

TEST_F(ButtonMenuTextTest, EveryLineIsAnItemInOrderAndAnEmptyTextHasNone)
{
    // It starts as true, so the false expected for the empty text must have come from Parse.
    bool t_any = true;
    EXPECT_TRUE(Parse("", kZVButtonMenuModePulldown, &t_any).empty());
    EXPECT_FALSE(t_any);
    std::vector<Parsed> t_items = Parse("One\n-\n\nTwo", kZVButtonMenuModePulldown, &t_any);
    // The separator and the empty line count as items, so positions in the list match the lines of
    // the text.
    ASSERT_EQ(t_items.size(), 4u);
    EXPECT_EQ(t_items[1].label, "-");
    EXPECT_EQ(t_items[2].label, "");
    EXPECT_EQ(t_items[3].label, "Two");
    EXPECT_TRUE(t_any);
}

TEST_F(ButtonMenuTextTest, ThePathOfAnItemIsTheTagsOfItsAncestorsAndItself)
{
    // Items are numbered from 1 in the order of the lines: File, New, Recent, One, Edit.
    const char *kText = "File\n\tNew|n\n\tRecent\n\t\tOne/1|first\nEdit";
    struct Case
    {
        uint32_t target;
        const char *path;
        uint32_t seen;
    };
    // For item 4 the path is File, Recent, first: New stood at the same depth as Recent and was
    // replaced by it. Finding item 2 ends the parse after two items. A target behind the end, such
    // as 9, sees all five and leaves the path of the last one.
    const Case kCases[] = {
        {1, "File", 1}, {2, "File|New|n", 2}, {4, "File|Recent|first", 4}, {5, "Edit", 5}, {9, "Edit", 5},
    };
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithCString(kText, t_text.Out()));
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.target);
        // The finder counts the items it has seen and keeps the path, so each target needs a new
        // one.
        ZVButtonMenuPathFinder t_finder(t_case.target);
        ASSERT_TRUE(ZVButtonParseMenuString(t_text.Get(), &t_finder, kZVButtonMenuModePopup));
        ZVAutoRelease<ZVStringRef> t_path;
        ASSERT_TRUE(t_finder.GetPath(t_path.Out()));
        EXPECT_EQ(Text(t_path.Get()), t_case.path);
        EXPECT_EQ(t_finder.GetItemsSeen(), t_case.seen);
    }
}

TEST_F(ButtonMenuTextTest, KeyNamesReadBackAsTheFirstNameOfTheirCode)
{
    struct Case
    {
        const char *name;
        uint32_t code;
        const char *first;
    };
    // Several names can share one code, and the way back knows only the first. "l1" and "f11" both
    // give 65480, which reads back as "f11". Capitals make no difference on the way in: "F5" is
    // found as "f5".
    const Case kCases[] = {
        {"F5", 65474, "f5"},       {"l1", 65480, "f11"},   {"f11", 65480, "f11"}, {"r13", 65502, "r13"},
        {"f33", 65502, "r13"},     {"r12", 65501, "f32"},  {"pgup", 65365, "page_up"},
        {"enter", 65421, "kp_enter"}, {"kp_9", 65465, "kp_9"}, {"space", 32, "space"},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.name);
        uint32_t t_code = 0;
        ASSERT_TRUE(ZVButtonKeyCodeFromName(ZVSTR(t_case.name), t_code));
        EXPECT_EQ(t_code, t_case.code);
        ASSERT_NE(ZVButtonKeyNameOfCode(t_code), nullptr);
        EXPECT_STREQ(ZVButtonKeyNameOfCode(t_code), t_case.first);
    }
    uint32_t t_code = 0;
    // An unknown name is reported as a failure.
    EXPECT_FALSE(ZVButtonKeyCodeFromName(ZVSTR("f36"), t_code));
}

TEST_F(ButtonMenuTextTest, AcceleratorTextNamesTheModifiersAndTheKey)
{
    struct Case
    {
        uint32_t key;
        const char *name;
        uint8_t modifiers;
        const char *text;
    };
    // The modifiers come out as Ctrl, Alt, Shift, and a given key name is used instead of the
    // code. 0x1000000 marks a Unicode character in the lower bits: 0xe9 is U+00E9, in UTF-8 the
    // bytes c3 a9. A code with neither a name nor a character, such as 65300, gives an empty text
    // and still succeeds.
    const Case kCases[] = {
        {'c', "", kZVMenuModifierControl, "Ctrl+c"},
        {'s', "", kZVMenuModifierControl | kZVMenuModifierAlt | kZVMenuModifierShift, "Ctrl+Alt+Shift+s"},
        {65481, "f12", 0, "f12"},
        {0x1000000 | 0xe9, "", kZVMenuModifierAlt, "Alt+\xc3\xa9"},
        {65300, "", 0, ""},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.text);
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVButtonFormatAcceleratorText(t_case.key, ZVSTR(t_case.name), t_case.modifiers, t_text.Out()));
        EXPECT_EQ(Text(t_text.Get()), t_case.text);
    }
}
