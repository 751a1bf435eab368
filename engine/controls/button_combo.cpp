// The entry field of a combo box: while an open menu button is in the combo-box mode it owns a field, a
// copy of the template field set up as its entry, placed in the button beside the arrow. Typing goes into
// it, and its text is the button's label: copied into the label whenever the label is read or the button
// saved, and when the entry goes.
#include <algorithm>

#include "engine/controls/button.h"
#include "engine/controls/control_kinds.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/undo_list.h"
#include "engine/stacks/object_templates.h"
#include "engine/text/field.h"
#include "foundation/string.h"

bool ZVButton::IsComboBox() const
{
    return GetStoredStyle() == kZVButtonStyleMenu && m_menu_mode == kZVButtonMenuModeComboBox;
}

void ZVButton::CreateComboEntry()
{
    if (m_entry != nullptr || !IsOpen() || !IsComboBox())
        return;
    ZVControl *t_copy = nullptr;
    if (ZVField *t_template = ZVFieldCast(ZVEngineGetTemplate(kZVTemplateKindField)))
        t_copy = t_template->Clone(false, 0, false);
    else
        t_copy = ZVFieldCreate();
    ZVField *t_entry = ZVFieldCast(t_copy);
    if (t_entry == nullptr)
    {
        delete t_copy;
        return;
    }
    t_entry->SetupAsComboEntry(this, m_label);
    m_entry = t_entry;
    m_entry->Open();
    PlaceComboEntry();
    Recompute();
}

void ZVButton::DeleteComboEntry()
{
    if (m_entry == nullptr)
        return;
    TakeComboEntryText();
    ZVField *t_entry = m_entry;
    m_entry = nullptr;
    if (t_entry->GetState(kZVControlStateFocused))
        t_entry->KeyUnfocus();
    // Its typing steps would replay into a field that is gone.
    ZVUndoListRemove(t_entry);
    while (t_entry->IsOpen())
        t_entry->Close();
    // A script of the entry's own events may be what took the entry away (a keyDown handler changing the
    // menu mode): the deletion pools destroy it once no frame uses it.
    t_entry->ScheduleDelete(false);
}

void ZVButton::PlaceComboEntry()
{
    if (m_entry == nullptr)
        return;
    // Inside the border, less the arrow at the right (a square of the button's height), and under the
    // Macintosh look 5 pixels more.
    int32_t t_border = GetBorderWidth();
    int32_t t_narrow = 2 * t_border + m_rect.height + (g_engine.look_and_feel == kZVLookAndFeelMacintosh ? 5 : 0);
    ZVRectangle t_rect = {int16_t(m_rect.x + t_border), int16_t(m_rect.y + t_border),
                          uint16_t(std::max(0, int32_t(m_rect.width) - t_narrow)),
                          uint16_t(std::max(0, int32_t(m_rect.height) - 2 * t_border))};
    m_entry->SetRect(t_rect);
}

void ZVButton::TakeComboEntryText()
{
    if (m_entry == nullptr)
        return;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!m_entry->ExportPlainText(0, 0, kZVFieldEndOfText, t_text.Out()))
        return;
    ZVStringRef t_old = m_label;
    m_label = ZVValueRetain(t_text.Get());
    ZVValueRelease(t_old);
    SetFlag(kZVButtonFlagHasLabel, true);
}

void ZVButton::SetComboEntryText(ZVStringRef p_text)
{
    if (m_entry != nullptr)
        m_entry->SetPlainText(0, p_text != nullptr ? p_text : kZVEmptyString, false);
}

void ZVButton::SetRect(const ZVRectangle &p_rect)
{
    ZVControl::SetRect(p_rect);
    PlaceComboEntry();
}

void ZVButton::Recompute()
{
    ZVControl::Recompute();
    if (m_entry == nullptr)
        return;
    ZVObjectRecomputeFonts(m_entry, GetFont(), false);
    m_entry->Recompute();
}

void ZVButton::SetMargins(ZVExecContext &x_context, const ZVControlMargins &p_margins)
{
    ZVControl::SetMargins(x_context, p_margins);
    if (m_entry != nullptr)
        m_entry->SetMargins(x_context, p_margins);
}
