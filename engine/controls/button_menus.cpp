// What buttons do with their menu text: the chosen item (menuHistory), the label of option menus and
// combo boxes, the tab lines of tabbed buttons, the menu choices ("menuPick"), and the item of an
// accelerator key. The menu stacks a menu button shows in a window of its own are not built: a choice is
// made here through menuHistory, a tab or an accelerator.
#include "engine/controls/button.h"
#include "engine/controls/button_menu_text.h"
#include "engine/controls/group.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/stack_list.h"
#include "engine/stacks/name_constants.h"
#include "engine/text/field.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

namespace
{
bool IsPathMode(uint8_t p_mode)
{
    return p_mode == kZVButtonMenuModePulldown || p_mode == kZVButtonMenuModePopup ||
           p_mode == kZVButtonMenuModeCascade;
}

// Finds the first item whose accelerator matches.
class AcceleratorFinder : public ZVButtonMenuCallback
{
  public:
    AcceleratorFinder(uint32_t p_key, uint8_t p_modifiers) : m_key(p_key), m_modifiers(p_modifiers) {}
    ~AcceleratorFinder() override
    {
        ZVValueRelease(m_text);
        ZVValueRelease(m_tag);
    }
    bool Item(const ZVMenuItem &p_item) override
    {
        if (m_text != nullptr || p_item.accelerator_key == 0)
            return false;
        if (ZVU_fold_key_code(p_item.accelerator_key) != m_key || p_item.accelerator_modifiers != m_modifiers)
            return false;
        m_text = ZVValueRetain(p_item.label);
        m_tag = ZVValueRetain(p_item.tag);
        m_disabled = (p_item.flags & kZVMenuItemFlagDisabled) != 0;
        return true;
    }
    ZVStringRef m_text = nullptr;
    ZVStringRef m_tag = nullptr;
    bool m_disabled = false;

  private:
    uint32_t m_key;
    uint8_t m_modifiers;
};

// Without a font (nothing to measure with) each character counts as this wide.
constexpr int32_t kCharWidth = 7;
constexpr int32_t kTabPadding = 12;
} // namespace

int32_t ZVButtonTabAdvance(ZVButton *p_button, ZVStringRef p_line)
{
    ZVAutoRelease<ZVStringRef> t_text;
    uint32_t t_length = ZVStringGetLength(p_line);
    if (t_length != 0 && ZVStringGetCharAtIndex(p_line, 0) == '(')
    {
        if (!ZVStringCopySubstring(p_line, ZVRangeMake(1, t_length - 1), t_text.Out()))
            return kTabPadding;
        p_line = t_text.Get();
        t_length -= 1;
    }
    ZVRectangle t_measure = ZVObjectMeasureText(p_button, p_line);
    int32_t t_width = t_measure.width;
    if (t_width == 0 && t_measure.height == 0)
        t_width = int32_t(t_length) * kCharWidth;
    // The Macintosh tabs are wider, by two thirds of the ascent.
    if (g_engine.look_and_feel == kZVLookAndFeelMacintosh)
        return t_width + 7 + (2 * -int32_t(t_measure.y)) / 3 + 10;
    return t_width + kTabPadding;
}

ZVButtonLines ZVButton::SplitMenuLines() const
{
    ZVButtonLines t_lines;
    if (m_menu_text == nullptr || ZVStringIsEmpty(m_menu_text))
        return t_lines;
    uint32_t t_length = ZVStringGetLength(m_menu_text);
    uint32_t t_start = 0;
    for (uint32_t i = 0; i <= t_length; i++)
        if (i == t_length || ZVStringGetCharAtIndex(m_menu_text, i) == '\n')
        {
            ZVStringRef t_line;
            if (!ZVStringCopySubstring(m_menu_text, ZVRange{t_start, i - t_start}, t_line))
                break;
            t_lines.Adopt(t_line);
            t_start = i + 1;
        }
    return t_lines;
}

bool ZVButton::CopySelectedLine(ZVStringRef &r_line) const
{
    if (m_entry != nullptr)
        return m_entry->ExportPlainText(0, 0, kZVFieldEndOfText, r_line);
    ZVButtonLines t_lines = SplitMenuLines();
    if (m_menu_history >= 1 && m_menu_history <= t_lines.Count())
        return ZVStringCopy(t_lines[m_menu_history - 1], r_line);
    return ZVStringCopy(kZVEmptyString, r_line);
}

void ZVButton::SetMenuName(ZVNameRef p_name)
{
    ZVNameRef t_old = m_menu_name;
    m_menu_name = p_name != nullptr ? ZVValueRetain(p_name) : nullptr;
    ZVValueRelease(t_old);
}

void ZVButton::SetAcceleratorText(ZVStringRef p_text)
{
    ZVStringRef t_old = m_accelerator_text;
    m_accelerator_text = p_text != nullptr && !ZVStringIsEmpty(p_text) ? ZVValueRetain(p_text) : nullptr;
    ZVValueRelease(t_old);
}

void ZVButton::SetLabel(ZVStringRef p_label)
{
    TakeComboEntryText();
    ZVStringRef t_current = m_label != nullptr ? m_label : kZVEmptyString;
    ZVStringRef t_new = p_label != nullptr ? p_label : kZVEmptyString;
    if (ZVStringIsEqualTo(t_current, t_new, kZVStringOptionExact))
        return;
    ZVStringRef t_old = m_label;
    m_label = ZVStringIsEmpty(t_new) ? nullptr : ZVValueRetain(t_new);
    ZVValueRelease(t_old);
    SetFlag(kZVButtonFlagHasLabel, m_label != nullptr);
    SetComboEntryText(m_label);
    RemoveMnemonic();
    InstallMnemonic();
    Redraw();
}

void ZVButton::SetMenuText(ZVStringRef p_text)
{
    ZVStringRef t_current = m_menu_text != nullptr ? m_menu_text : kZVEmptyString;
    ZVStringRef t_new = p_text != nullptr ? p_text : kZVEmptyString;
    if (ZVStringIsEqualTo(t_current, t_new, kZVStringOptionExact))
    {
        if (ApplyMenuText() || IsTabbed())
            Redraw();
        return;
    }
    ZVStringRef t_old = m_menu_text;
    m_menu_text = ZVStringIsEmpty(t_new) ? nullptr : ZVValueRetain(t_new);
    ZVValueRelease(t_old);
    SetFlag(kZVButtonFlagHasMenuText, m_menu_text != nullptr);
    m_menu_history = 1;
    ApplyMenuText();
    // A menu bar whose items change must be rebuilt by the screen.
    if (ZVGroup *t_group = ZVGroupCast(GetOwner()))
        t_group->SetState(0x2000, true);
    Redraw();
}

bool ZVButton::ApplyMenuText()
{
    if (IsTabbed())
    {
        if (IsOpen())
            SplitTabLines();
        return false;
    }
    if (m_menu_mode != kZVButtonMenuModeOption && m_menu_mode != kZVButtonMenuModeComboBox)
        return false;
    TakeComboEntryText();
    if (m_menu_text == nullptr || ZVStringIsEmpty(m_menu_text))
    {
        bool t_had = m_label != nullptr && !ZVStringIsEmpty(m_label);
        ZVValueRelease(m_label);
        m_label = nullptr;
        SetFlag(kZVButtonFlagHasLabel, false);
        SetComboEntryText(nullptr);
        return t_had;
    }
    ZVButtonLines t_lines = SplitMenuLines();
    ZVStringRef t_line = kZVEmptyString;
    if (m_menu_history >= 1 && m_menu_history <= t_lines.Count())
        t_line = t_lines[m_menu_history - 1];
    else
    {
        m_menu_history = 1;
        SignalPropertyChanged(kZVPropertyIdMenuHistory);
    }
    ZVStringRef t_current = m_label != nullptr ? m_label : kZVEmptyString;
    if (ZVStringIsEqualTo(t_current, t_line, kZVStringOptionExact))
        return false;
    ZVValueRelease(m_label);
    m_label = ZVStringIsEmpty(t_line) ? nullptr : ZVValueRetain(t_line);
    SetFlag(kZVButtonFlagHasLabel, m_label != nullptr);
    SetComboEntryText(m_label);
    return true;
}

void ZVButton::SetMenuHistory(uint32_t p_item)
{
    if (m_menu_text == nullptr || ZVStringIsEmpty(m_menu_text))
        return;
    ZVObjectHandle t_self = GetHandle();
    if (IsPathMode(m_menu_mode))
    {
        ZVButtonMenuPathFinder t_finder(p_item);
        if (!ZVButtonParseMenuString(m_menu_text, &t_finder, m_menu_mode))
            return;
        uint16_t t_old = m_menu_history;
        m_menu_history = uint16_t(t_finder.GetItemsSeen());
        if (m_menu_history != t_old)
            SignalPropertyChanged(kZVPropertyIdMenuHistory);
        // The path goes out even when the item was already the chosen one.
        ZVAutoRelease<ZVStringRef> t_path;
        if (t_finder.GetPath(t_path.Out()))
            ReportMenuPick(t_path.Get(), nullptr);
        if (t_self.IsValid())
            ApplyMenuText();
        return;
    }
    ZVButtonLines t_lines = SplitMenuLines();
    uint32_t t_count = t_lines.Count();
    uint32_t t_item = p_item > t_count ? t_count : p_item;
    if (t_item < 2)
        t_item = 1;
    uint16_t t_old = m_menu_history;
    m_menu_history = uint16_t(t_item);
    bool t_changed = m_menu_history != t_old;
    if (t_changed)
        SignalPropertyChanged(kZVPropertyIdMenuHistory);
    if ((m_menu_name == nullptr || ZVNameIsEmpty(m_menu_name)) && t_changed && !GetState(kZVControlStatePressed) &&
        t_count != 0)
    {
        ZVStringRef t_previous = t_old >= 1 && t_old <= t_count ? t_lines[t_old - 1] : kZVEmptyString;
        ReportMenuPick(t_lines[t_item - 1], t_previous);
        if (!t_self.IsValid())
            return;
    }
    ApplyMenuText();
    if (IsTabbed() && IsOpen())
        SplitTabLines();
    if (t_changed)
        Redraw();
}

void ZVButton::ReportMenuPick(ZVStringRef p_picked, ZVStringRef p_previous)
{
    if (m_pick_handler != nullptr && m_pick_handler->OnMenuPick(this, p_picked, p_previous))
        return;
    ZVObjectHandle t_self = GetHandle();
    ZVAutoRelease<ZVStringRef> t_picked(ZVValueRetain(p_picked != nullptr ? p_picked : kZVEmptyString));
    ZVExecStatus t_status = p_previous != nullptr
                                ? MessageWithTwoValues(kZVNameMenuPick, t_picked.Get(), p_previous)
                                : MessageWithValue(kZVNameMenuPick, t_picked.Get());
    if (!t_self.IsValid())
        return;
    if (t_status == kZVExecStatusNotHandled || t_status == kZVExecStatusPass)
        MessageWithNumber(kZVNameMouseUp, m_menu_mouse_button);
}

bool ZVButton::FindMenuItemByAccelerator(uint32_t p_key, uint8_t p_modifiers, ZVStringRef &r_text,
                                         bool &r_disabled) const
{
    r_text = nullptr;
    r_disabled = false;
    if (m_menu_text == nullptr)
        return false;
    AcceleratorFinder t_finder(p_key, p_modifiers);
    // Only pulldown and tabbed menus read accelerators from their text.
    uint8_t t_mode = m_menu_mode == kZVButtonMenuModeTabbed ? m_menu_mode : uint8_t(kZVButtonMenuModePulldown);
    if (!ZVButtonParseMenuString(m_menu_text, &t_finder, t_mode) || t_finder.m_text == nullptr)
        return false;
    r_text = ZVValueRetain(m_tag_flag ? t_finder.m_tag : t_finder.m_text);
    r_disabled = t_finder.m_disabled;
    return true;
}

uint32_t ZVButton::FindTab(int32_t p_x, int32_t p_y) const
{
    if (p_x < m_rect.x || p_y < m_rect.y || p_x >= m_rect.x + m_rect.width || p_y >= m_rect.y + m_rect.height)
        return 0;
    int32_t t_right = m_rect.x + 2;
    for (uint32_t i = 0; i < m_tab_lines.Count(); i++)
    {
        t_right += ZVButtonTabAdvance(const_cast<ZVButton *>(this), m_tab_lines[i]);
        if (t_right > p_x)
            return i + 1;
    }
    return 0;
}

int32_t ZVButton::GetTabsWidth() const
{
    int32_t t_width = 0;
    for (uint32_t i = 0; i < m_tab_lines.Count(); i++)
        t_width += ZVButtonTabAdvance(const_cast<ZVButton *>(this), m_tab_lines[i]);
    return t_width;
}

bool ZVButton::EditMenuItem(uint32_t p_line, MenuItemEdit p_edit)
{
    ZVButtonLines t_lines = SplitMenuLines();
    if (p_line == 0 || p_line > t_lines.Count())
        return false;
    ZVStringRef t_line = t_lines[p_line - 1];
    uint32_t t_length = ZVStringGetLength(t_line);
    bool t_disabled = t_length != 0 && ZVStringGetCharAtIndex(t_line, 0) == '(';
    ZVAutoRelease<ZVStringRef> t_new;
    if (!ZVStringMutableCopy(t_line, t_new.Out()))
        return false;
    switch (p_edit)
    {
    case kMenuItemDisable:
        if (!t_disabled && !ZVStringPrependChar(t_new.Get(), u'('))
            return false;
        break;
    case kMenuItemEnable:
        if (t_disabled && !ZVStringRemove(t_new.Get(), ZVRange{0, 1}))
            return false;
        break;
    case kMenuItemHilite:
    case kMenuItemUnhilite:
    {
        // The mark character follows an optional "(" and the "!".
        uint32_t t_at = t_disabled ? 1 : 0;
        if (t_at + 1 >= t_length || ZVStringGetCharAtIndex(t_line, t_at) != '!')
            return true;
        unichar_t t_mark = ZVStringGetCharAtIndex(t_line, t_at + 1);
        unichar_t t_to = t_mark;
        if (p_edit == kMenuItemHilite)
            t_to = t_mark == 'n' ? u'c' : t_mark == 'u' ? u'r' : t_mark;
        else
            t_to = t_mark == 'c' ? u'n' : t_mark == 'r' ? u'u' : t_mark;
        if (t_to == t_mark)
            return true;
        if (!ZVStringRemove(t_new.Get(), ZVRange{t_at + 1, 1}) || !ZVStringInsertChar(t_new.Get(), t_at + 1, t_to))
            return false;
        break;
    }
    }
    // The text again, with the one line replaced.
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return false;
    for (uint32_t i = 0; i < t_lines.Count(); i++)
        if ((i != 0 && !ZVStringAppendFormat(t_text.Get(), "\n")) ||
            !ZVStringAppendFormat(t_text.Get(), "%@", i == p_line - 1 ? t_new.Get() : t_lines[i]))
            return false;
    uint16_t t_history = m_menu_history;
    ZVStringRef t_old = m_menu_text;
    ZVStringCopy(t_text.Get(), m_menu_text);
    ZVValueRelease(t_old);
    m_menu_history = t_history;
    ApplyMenuText();
    Redraw();
    return true;
}

bool ZVButtonCopyText(ZVObject *p_button, ZVStringRef &r_text)
{
    ZVButton *t_button = ZVButtonCast(p_button);
    if (t_button == nullptr)
        return false;
    ZVStringRef t_text = t_button->GetMenuText();
    r_text = ZVValueRetain(t_text != nullptr ? t_text : kZVEmptyString);
    return true;
}
