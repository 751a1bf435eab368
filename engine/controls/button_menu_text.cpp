// The menu text parser of buttons, the path finder and the key-name table of accelerators.
#include "engine/controls/button_menu_text.h"

#include <cstring>
#include <string>

#include "engine/controls/button.h"
#include "foundation/memory.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"
#include "foundation/unicode.h"

namespace
{
// The names are held in the rows, not pointed to: the tables are read-only data that the loader does not
// relocate at each start.
struct KeyName
{
    char name[16];
    uint32_t code;
};

// In table order: a name and its synonyms share a code, and the first of a code is its name when read
// back. From "f11" on each "f" name is followed by its "l" or "r" synonym, except that "r13" precedes "f33".
const KeyName kKeyNames[] = {
    {"f1", 65470}, {"f2", 65471}, {"f3", 65472}, {"f4", 65473}, {"f5", 65474}, {"f6", 65475}, {"f7", 65476},
    {"f8", 65477}, {"f9", 65478}, {"f10", 65479}, {"f11", 65480}, {"l1", 65480}, {"f12", 65481}, {"l2", 65481},
    {"f13", 65482}, {"l3", 65482}, {"f14", 65483}, {"l4", 65483}, {"f15", 65484}, {"l5", 65484}, {"f16", 65485},
    {"l6", 65485}, {"f17", 65486}, {"l7", 65486}, {"f18", 65487}, {"l8", 65487}, {"f19", 65488}, {"l9", 65488},
    {"f20", 65489}, {"l10", 65489}, {"f21", 65490}, {"r1", 65490}, {"f22", 65491}, {"r2", 65491}, {"f23", 65492},
    {"r3", 65492}, {"f24", 65493}, {"r4", 65493}, {"f25", 65494}, {"r5", 65494}, {"f26", 65495}, {"r6", 65495},
    {"f27", 65496}, {"r7", 65496}, {"f28", 65497}, {"r8", 65497}, {"f29", 65498}, {"r9", 65498}, {"f30", 65499},
    {"r10", 65499}, {"f31", 65500}, {"r11", 65500}, {"f32", 65501}, {"r12", 65501}, {"r13", 65502}, {"f33", 65502},
    {"f34", 65503}, {"r14", 65503}, {"f35", 65504}, {"r15", 65504}, {"backspace", 65288}, {"tab", 65289},
    {"linefeed", 65290}, {"clear", 65291}, {"return", 65293}, {"pause", 65299}, {"scroll_lock", 65300},
    {"sys_req", 65301}, {"escape", 65307}, {"delete", 65535}, {"home", 65360}, {"left", 65361}, {"up", 65362},
    {"right", 65363}, {"down", 65364}, {"end", 65367}, {"page_up", 65365}, {"pgup", 65365}, {"page_down", 65366},
    {"pgdown", 65366}, {"begin", 65368}, {"select", 65376}, {"print", 65377}, {"execute", 65378}, {"insert", 65379},
    {"undo", 65381}, {"redo", 65382}, {"menu", 65383}, {"find", 65384}, {"cancel", 65385}, {"break", 65387},
    {"mode_switch", 65406}, {"script_switch", 65406}, {"num_lock", 65407}, {"help", 268762986}, {"kp_space", 65408},
    {"kp_tab", 65417}, {"kp_enter", 65421}, {"enter", 65421}, {"kp_f1", 65425}, {"kp_f2", 65426}, {"kp_f3", 65427},
    {"kp_f4", 65428}, {"kp_begin", 65429}, {"kp_home", 65430}, {"kp_left", 65431}, {"kp_up", 65432},
    {"kp_right", 65433}, {"kp_down", 65434}, {"kp_end", 65437}, {"kp_insert", 65438}, {"kp_delete", 65439},
    {"kp_page_up", 65435}, {"kp_page_down", 65436}, {"kp_equal", 65469}, {"kp_multiply", 65450}, {"kp_add", 65451},
    {"kp_separator", 65452}, {"kp_subtract", 65453}, {"kp_decimal", 65454}, {"kp_divide", 65455}, {"kp_0", 65456},
    {"kp_1", 65457}, {"kp_2", 65458}, {"kp_3", 65459}, {"kp_4", 65460}, {"kp_5", 65461}, {"kp_6", 65462},
    {"kp_7", 65463}, {"kp_8", 65464}, {"kp_9", 65465}, {"space", 32},
};

typedef std::u16string Chars;

bool ToChars(ZVStringRef p_text, Chars &r_chars)
{
    uint32_t t_length = ZVStringGetLength(p_text);
    r_chars.resize(t_length);
    if (t_length != 0)
        ZVStringGetChars(p_text, ZVRange{0, t_length}, reinterpret_cast<unichar_t *>(r_chars.data()));
    return true;
}

bool MakeString(const Chars &p_chars, ZVStringRef &r_string)
{
    return ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(p_chars.data()), uint32_t(p_chars.size()),
                                   r_string);
}

char16_t Lower(char16_t p_char)
{
    return p_char >= 'A' && p_char <= 'Z' ? char16_t(p_char + 32) : p_char;
}

// Whether the characters at p_at start with the ASCII word, ignoring case.
bool StartsWith(const Chars &p_chars, size_t p_at, const char *p_word)
{
    size_t t_length = strlen(p_word);
    if (p_at + t_length > p_chars.size())
        return false;
    for (size_t i = 0; i < t_length; i++)
        if (Lower(p_chars[p_at + i]) != char16_t(p_word[i]))
            return false;
    return true;
}

struct ModifierName
{
    char name[8];
    uint8_t bit;
};

// Compared in this order; the first match wins.
const ModifierName kModifierNames[] = {
    {"shift", kZVMenuModifierShift}, {"@", kZVMenuModifierShift},       {"option", kZVMenuModifierAlt},
    {"opt", kZVMenuModifierAlt},     {"alt", kZVMenuModifierAlt},       {"#", kZVMenuModifierAlt},
    {"control", kZVMenuModifierControl}, {"ctrl", kZVMenuModifierControl}, {"%", kZVMenuModifierControl},
    {"command", kZVMenuModifierControl}, {"cmd", kZVMenuModifierControl}, {"^", kZVMenuModifierControl},
};

bool LookUpKeyName(const Chars &p_name, uint32_t &r_code)
{
    for (const KeyName &t_row : kKeyNames)
        if (strlen(t_row.name) == p_name.size() && StartsWith(p_name, 0, t_row.name))
        {
            r_code = t_row.code;
            return true;
        }
    return false;
}

// The accelerator part of a line: the key, its name when it is named, the modifiers.
void ParseAccelerator(const Chars &p_part, uint32_t &r_key, Chars &r_name, uint8_t &r_modifiers)
{
    r_key = 0;
    r_modifiers = 0;
    r_name.clear();
    if (p_part.size() == 1)
    {
        r_key = p_part[0];
        r_modifiers = kZVMenuModifierControl;
    }
    else
    {
        size_t t_at = 0;
        while (p_part.size() - t_at > 1)
        {
            if (p_part[t_at] == ' ')
            {
                t_at += 1;
                continue;
            }
            const ModifierName *t_found = nullptr;
            for (const ModifierName &t_row : kModifierNames)
                if (StartsWith(p_part, t_at, t_row.name))
                {
                    t_found = &t_row;
                    break;
                }
            if (t_found == nullptr)
                break;
            r_modifiers |= t_found->bit;
            t_at += strlen(t_found->name);
        }
        // A modifier followed only by blanks names no key.
        while (t_at < p_part.size() && p_part[t_at] == ' ')
            t_at += 1;
        Chars t_rest = p_part.substr(t_at);
        if (t_rest.size() == 1)
            r_key = t_rest[0];
        else if (t_rest.size() > 1)
        {
            if (LookUpKeyName(t_rest, r_key))
                r_name = t_rest;
            else
                r_modifiers = 0;
        }
    }
    // Shift is what makes most characters: it counts only for letters. Named keys (from 0xFF00) are no
    // characters at all.
    if (r_key == 0 || r_key >= 0xFF00 || !ZVUnicodeIsAlphabetic(codepoint_t(r_key)))
        r_modifiers &= uint8_t(~kZVMenuModifierShift);
}

// One line as an item. The strings of the item are new references the caller releases.
bool ParseLine(const Chars &p_line, uint8_t p_mode, ZVMenuItem &r_item)
{
    const size_t n = p_line.size();
    const bool t_option = p_mode == kZVButtonMenuModeOption;
    const bool t_list = t_option || p_mode == kZVButtonMenuModeComboBox;
    Chars t_label;
    uint32_t t_depth = 0;
    uint8_t t_flags = 0;
    bool t_depth_counted = false;
    size_t i = 0;

    // 1. The prefix of marks.
    while (i < n)
    {
        char16_t t_char = p_line[i];
        if (t_char == '\t')
        {
            if (!t_depth_counted && !t_list)
            {
                while (i < n && p_line[i] == '\t')
                {
                    t_depth += 1;
                    i += 1;
                }
                t_depth_counted = true;
                continue;
            }
            t_label.push_back('\t');
            i += 1;
            continue;
        }
        if (t_char == '!')
        {
            if ((t_flags & (kZVMenuItemFlagRadio | kZVMenuItemFlagOn)) != 0 || t_option || n - i <= 2)
                break;
            switch (p_line[i + 1])
            {
            case '!':
                t_label.push_back('!');
                break;
            case 'c':
                t_flags |= kZVMenuItemFlagOn;
                break;
            case 'n':
                break;
            case 'r':
                t_flags |= kZVMenuItemFlagRadio | kZVMenuItemFlagOn;
                break;
            default:
                t_flags |= kZVMenuItemFlagRadio;
                break;
            }
            i += 2;
            continue;
        }
        if (t_char == '(')
        {
            if (i + 1 < n && p_line[i + 1] == '(')
            {
                t_label.push_back('(');
                i += 2;
                continue;
            }
            bool t_was_disabled = (t_flags & kZVMenuItemFlagDisabled) != 0;
            t_flags |= kZVMenuItemFlagDisabled;
            i += 1;
            if (t_was_disabled)
                break;
            continue;
        }
        break;
    }

    // 2. The label, up to a "/".
    const bool t_escapes = n >= 2;
    uint32_t t_mnemonic = 0;
    bool t_have_accelerator = false;
    size_t t_accelerator_start = n;
    while (i < n)
    {
        char16_t t_char = p_line[i];
        if (t_escapes && i + 1 < n)
        {
            char16_t t_next = p_line[i + 1];
            bool t_escape = t_char == '\\' || (t_char == '(' && t_next == '(') ||
                            (!t_option && t_char == t_next && (t_char == '!' || t_char == '&' || t_char == '/'));
            if (t_escape)
            {
                t_label.push_back(t_next);
                i += 2;
                continue;
            }
        }
        if (!t_option)
        {
            if (t_char == '&' && t_mnemonic == 0 && i != n - 1)
            {
                t_mnemonic = uint32_t(t_label.size() + 1);
                i += 1;
                continue;
            }
            if (t_char == '/')
            {
                t_have_accelerator = true;
                t_accelerator_start = i + 1;
                break;
            }
        }
        t_label.push_back(t_char);
        i += 1;
    }

    // 3. The accelerator part and the tag.
    Chars t_tag, t_name;
    uint32_t t_key = 0;
    uint8_t t_modifiers = 0;
    if (t_have_accelerator)
    {
        size_t t_end = n;
        size_t t_bar = p_line.rfind(u'|');
        if (t_bar != Chars::npos && t_bar >= t_accelerator_start && t_bar != n - 1)
        {
            t_tag = p_line.substr(t_bar + 1);
            t_end = t_bar;
        }
        if (p_mode == kZVButtonMenuModePulldown || p_mode == kZVButtonMenuModeTabbed)
            ParseAccelerator(p_line.substr(t_accelerator_start, t_end - t_accelerator_start), t_key, t_name,
                             t_modifiers);
    }
    // 4. A missing tag is the label.
    if (t_tag.empty())
        t_tag = t_label;

    r_item = ZVMenuItem{t_depth, nullptr, t_flags, t_key, nullptr, t_modifiers, t_mnemonic, nullptr, p_mode};
    return MakeString(t_label, r_item.label) && MakeString(t_name, r_item.accelerator_name) &&
           MakeString(t_tag, r_item.tag);
}

void ReleaseItem(ZVMenuItem &x_item)
{
    ZVValueRelease(x_item.label);
    ZVValueRelease(x_item.accelerator_name);
    ZVValueRelease(x_item.tag);
    x_item.label = x_item.accelerator_name = x_item.tag = nullptr;
}
} // namespace

bool ZVButtonParseMenuString(ZVStringRef p_text, ZVButtonMenuCallback *p_client, uint8_t p_menu_mode)
{
    Chars t_text;
    if (p_text != nullptr)
        ToChars(p_text, t_text);
    p_client->Begin();
    bool t_any_tag = false;
    size_t t_start = 0;
    if (!t_text.empty())
        for (;;)
        {
            size_t t_end = t_text.find(u'\n', t_start);
            Chars t_line = t_text.substr(t_start, t_end == Chars::npos ? Chars::npos : t_end - t_start);
            ZVMenuItem t_item{};
            bool t_ok = ParseLine(t_line, p_menu_mode, t_item);
            if (t_ok)
            {
                t_any_tag = t_any_tag || !ZVStringIsEmpty(t_item.tag);
                p_client->Item(t_item);
            }
            ReleaseItem(t_item);
            if (!t_ok)
                return false;
            if (t_end == Chars::npos)
                break;
            t_start = t_end + 1;
        }
    p_client->End(t_any_tag);
    return true;
}

// ---- The path finder.

ZVButtonMenuPathFinder::~ZVButtonMenuPathFinder()
{
    for (ZVStringRef t_component : m_components)
        ZVValueRelease(t_component);
}

bool ZVButtonMenuPathFinder::Item(const ZVMenuItem &p_item)
{
    if (m_done)
        return false;
    ZVStringRef t_component = !ZVStringIsEmpty(p_item.tag) ? p_item.tag : p_item.label;
    // The components from the item's depth on belong to the items before it.
    while (m_components.size() > p_item.depth)
    {
        ZVValueRelease(m_components.back());
        m_components.pop_back();
    }
    // A line deeper than the lines before it has empty components for the levels it skips.
    while (m_components.size() < p_item.depth)
        m_components.push_back(ZVValueRetain(kZVEmptyString));
    m_components.push_back(ZVValueRetain(t_component));
    m_items_seen += 1;
    if (m_items_seen == m_target)
        m_done = true;
    return false;
}

bool ZVButtonMenuPathFinder::GetPath(ZVStringRef &r_path) const
{
    if (m_components.empty())
        return ZVStringCopy(kZVEmptyString, r_path);
    ZVAutoRelease<ZVStringRef> t_path;
    if (!ZVStringMutableCopy(m_components[0], t_path.Out()))
        return false;
    for (size_t i = 1; i < m_components.size(); i++)
        if (!ZVStringAppendFormat(t_path.Get(), "|%@", m_components[i]))
            return false;
    return ZVStringCopy(t_path.Get(), r_path);
}

// ---- Key names.

bool ZVButtonKeyCodeFromName(ZVStringRef p_name, uint32_t &r_code)
{
    Chars t_name;
    ToChars(p_name, t_name);
    return LookUpKeyName(t_name, r_code);
}

const char *ZVButtonKeyNameOfCode(uint32_t p_code)
{
    for (const KeyName &t_row : kKeyNames)
        if (t_row.code == p_code)
            return t_row.name;
    return nullptr;
}

bool ZVButtonFormatAcceleratorText(uint32_t p_key, ZVStringRef p_key_name, uint8_t p_modifiers,
                                   ZVStringRef &r_text)
{
    std::u16string t_text;
    auto t_append = [&](const char *p_ascii) {
        while (*p_ascii != 0)
            t_text.push_back(char16_t(*p_ascii++));
    };
    if ((p_modifiers & kZVMenuModifierControl) != 0)
        t_append("Ctrl+");
    if ((p_modifiers & kZVMenuModifierAlt) != 0)
        t_append("Alt+");
    if ((p_modifiers & kZVMenuModifierShift) != 0)
        t_append("Shift+");
    if (p_key_name != nullptr && !ZVStringIsEmpty(p_key_name))
    {
        Chars t_name;
        ToChars(p_key_name, t_name);
        t_text += t_name;
    }
    else if (p_key < 127)
        t_text.push_back(char16_t(p_key));
    else if ((p_key & 0xFF000000) == 0x01000000 && (p_key & 0x1FFFFF) < 0x10000)
        t_text.push_back(char16_t(p_key & 0x1FFFFF));
    return MakeString(t_text, r_text);
}
