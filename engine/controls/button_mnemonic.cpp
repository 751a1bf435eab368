// A button's mnemonic: the n-th character of its shown text, registered in its stack so that the key
// activates the button, and underlined in its label where the look shows mnemonics.
#include "engine/controls/button.h"
#include "engine/controls/control_drawing.h"
#include "engine/drawing/context.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/stack_list.h"
#include "engine/stacks/stack.h"
#include "engine/text/font_cache.h"
#include "foundation/string.h"

// Interface.Theme "legacy": mnemonics are always underlined.
constexpr uint32_t kZVThemeLegacy = 2;

void ZVButton::InstallMnemonic()
{
    if (m_mnemonic == 0 || !IsOpen() || GetFlag(kZVObjectFlagDisabled))
        return;
    ZVStringRef t_text = GetDisplayedLabel();
    if (t_text == nullptr || ZVStringGetLength(t_text) < m_mnemonic)
        return;
    uint32_t t_key = ZVStringGetCharAtIndex(t_text, m_mnemonic - 1u);
    if (ZVStack *t_stack = ZVStackFromObject(GetStack().Get()))
    {
        // One entry per button, however often it is registered.
        t_stack->RemoveAccelerator(this);
        t_stack->AddAccelerator(this, t_key);
        // A menu's letter is found with Alt from any window: it goes in the engine's list as well.
        if (HasMenu())
        {
            uint32_t t_folded = ZVU_fold_key_code(t_key);
            g_stack_list.RemoveAccelerator(this, t_folded, kZVModifierOption);
            g_stack_list.AddAccelerator(this, t_stack, t_folded, kZVModifierOption);
            m_menu_mnemonic_key = t_folded;
        }
    }
}

void ZVButton::RemoveMnemonic()
{
    if (ZVStack *t_stack = ZVStackFromObject(GetStack().Get()))
        t_stack->RemoveAccelerator(this);
    if (m_menu_mnemonic_key != 0)
    {
        g_stack_list.RemoveAccelerator(this, m_menu_mnemonic_key, kZVModifierOption);
        m_menu_mnemonic_key = 0;
    }
}

void ZVButton::SetMnemonic(uint8_t p_mnemonic)
{
    RemoveMnemonic();
    m_mnemonic = p_mnemonic;
    InstallMnemonic();
    Redraw();
}

void ZVButton::SetNameProp(ZVExecContext &x_context, ZVStringRef p_name)
{
    ZVControl::SetNameProp(x_context, p_name);
    RemoveMnemonic();
    InstallMnemonic();
}

void ZVButton::DrawMnemonic(ZVContext *p_context, const ZVRectangle &p_rect, ZVStringRef p_text, uint32_t p_align)
{
    if (m_mnemonic == 0 || p_text == nullptr || ZVStringGetLength(p_text) < m_mnemonic ||
        g_engine.look_and_feel == kZVLookAndFeelMacintosh || ZVObjectGetEffectiveTheme(this) != kZVThemeLegacy)
        return;
    ZVFont *t_font = ZVObjectGetFont(this);
    if (t_font == nullptr)
        return;
    // The label's layout (as the label is drawn): lines centred as a block, each placed by the alignment.
    uint32_t t_length = ZVStringGetLength(p_text), t_index = m_mnemonic - 1u;
    uint32_t t_lines = 1, t_line = 0, t_line_start = 0;
    for (uint32_t i = 0; i < t_length; i++)
        if (ZVStringGetCharAtIndex(p_text, i) == '\n')
        {
            t_lines += 1;
            if (i < t_index)
            {
                t_line += 1;
                t_line_start = i + 1;
            }
        }
    uint32_t t_line_end = t_line_start;
    while (t_line_end < t_length && ZVStringGetCharAtIndex(p_text, t_line_end) != '\n')
        t_line_end += 1;
    ZVAutoRelease<ZVStringRef> t_whole, t_before, t_char;
    if (ZVStringGetCharAtIndex(p_text, t_index) != '\n' &&
        ZVStringCopySubstring(p_text, ZVRangeMake(t_line_start, t_line_end - t_line_start), t_whole.Out()) &&
        ZVStringCopySubstring(p_text, ZVRangeMake(t_line_start, t_index - t_line_start), t_before.Out()) &&
        ZVStringCopySubstring(p_text, ZVRangeMake(t_index, 1), t_char.Out()))
    {
        int32_t t_ascent = int32_t(ZVFontGetAscent(t_font)), t_descent = int32_t(ZVFontGetDescent(t_font));
        int32_t t_line_height = t_ascent + t_descent;
        int32_t t_top = p_rect.y + (int32_t(p_rect.height) - t_line_height * int32_t(t_lines)) / 2;
        int32_t t_width = ZVFontMeasureText(t_font, t_whole.Get());
        int32_t x = p_rect.x;
        if (p_align == 1)
            x = p_rect.x + (int32_t(p_rect.width) - t_width) / 2;
        else if (p_align == 2)
            x = p_rect.x + int32_t(p_rect.width) - t_width;
        x += ZVFontMeasureText(t_font, t_before.Get());
        int32_t t_char_width = ZVFontMeasureText(t_font, t_char.Get());
        int32_t y = t_top + int32_t(t_line) * t_line_height + t_ascent + 1;
        p_context->Save();
        p_context->ClipToRect(p_rect);
        ZVObjectSetForeground(this, p_context, GetFlag(kZVObjectFlagDisabled) ? kZVObjectColorBottom : 0, false);
        p_context->SetLineAttributes(0, kZVLineStyleSolid, 1, 2);
        p_context->DrawLine(int16_t(x), int16_t(y), int16_t(x + t_char_width - 1), int16_t(y));
        p_context->Restore();
    }
    ZVFontRelease(t_font);
}
