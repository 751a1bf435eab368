// The button control: construction and copies, the per-card hilites, families, opening and closing,
// mouse tracking, keyboard focus and activation, finding and counting, and the hooks through which cards,
// stacks, groups and the layer code reach buttons.
#include "engine/controls/button.h"

#include <new>

#include "engine/controls/button_menu_text.h"
#include "engine/controls/control_kinds.h"
#include "engine/controls/group.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/input_services.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/stack_list.h"
#include "engine/objects/undo_list.h"
#include "engine/stacks/card.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "engine/text/field.h"
#include "foundation/string.h"

namespace
{
constexpr uint32_t kToolBrowse = 1;
constexpr uint32_t kToolButton = 4;
constexpr uint32_t kToolHelp = 10;
constexpr uint32_t kToolPointer = 16;

constexpr uint32_t kLookMacintosh = 4;

constexpr uint32_t kKeySpace = 32;
constexpr uint32_t kKeyReturn = 65293;
constexpr uint32_t kKeyEnter = 65421;
constexpr uint32_t kKeyRight = 65363;
constexpr uint32_t kKeyDown = 65364;

// The hilite a press of a checkbox, radio or autoHilite button is about to give.
uint8_t s_pressed_hilite = 0;
// The mouse button of the press being tracked: only the first button's press moves the hilite.
uint32_t s_pressed_button = 0;

bool IsMotif()
{
    return g_engine.look_and_feel == kZVLookAndFeelMotif;
}

bool IsMacLook()
{
    return g_engine.look_and_feel == kLookMacintosh;
}

bool IsCheckOrRadio(uint32_t p_style)
{
    return p_style == kZVButtonStyleCheckbox || p_style == kZVButtonStyleRadio;
}

// The status of the message is handed back, but the handlers below ignore it: a script error does
// not stop a click from being finished.
ZVExecStatus SendWithNumber(ZVObject *p_object, ZVNameRef p_name, uint32_t p_number)
{
    return p_object->MessageWithNumber(p_name, double(p_number));
}
} // namespace

// ---- Construction.

ZVButton::ZVButton()
{
    m_flags |= kZVButtonNewFlags | kZVButtonFlagDefaultMargins;
}

// Members missing from this list, such as the combo entry, the split tab lines, the hover state
// and the last pointer position, are not taken from the source. They belong to an open button, and
// the copy builds its own when it is opened.
ZVButton::ZVButton(const ZVButton &p_source)
    : ZVControl(p_source), m_card_hilites(p_source.m_card_hilites), m_menu_history(p_source.m_menu_history),
      m_menu_lines(p_source.m_menu_lines), m_accelerator_key(p_source.m_accelerator_key),
      m_label_width(p_source.m_label_width), m_family(p_source.m_family),
      m_menu_mouse_button(p_source.m_menu_mouse_button), m_menu_mode(p_source.m_menu_mode),
      m_accelerator_modifiers(p_source.m_accelerator_modifiers), m_mnemonic(p_source.m_mnemonic),
      m_menu_item_kind(p_source.m_menu_item_kind), m_icon_gravity(p_source.m_icon_gravity),
      m_tag_flag(p_source.m_tag_flag)
{
    // The icon table is allocated only where the source has one, and each button owns its table.
    // If the allocation fails, the copy simply has no icons.
    if (p_source.m_icons != nullptr)
    {
        m_icons = new (std::nothrow) uint32_t[kZVButtonIconSlotCount];
        if (m_icons != nullptr)
            for (uint32_t i = 0; i < kZVButtonIconSlotCount; i++)
                m_icons[i] = p_source.m_icons[i];
    }
    // The strings are shared by reference count. Each pointer takes its own retain here, which the
    // destructor gives back.
    m_label = p_source.m_label != nullptr ? ZVValueRetain(p_source.m_label) : nullptr;
    m_menu_name = p_source.m_menu_name != nullptr ? ZVValueRetain(p_source.m_menu_name) : nullptr;
    m_menu_text = p_source.m_menu_text != nullptr ? ZVValueRetain(p_source.m_menu_text) : nullptr;
    m_accelerator_text =
        p_source.m_accelerator_text != nullptr ? ZVValueRetain(p_source.m_accelerator_text) : nullptr;
    // The transient states of the original (its press, menu and default drawing) are not the copy's.
    m_state &= ~(kZVButtonStateArmed | kZVButtonStateMenuOpen | kZVButtonStateShowsDefault |
                 kZVControlStatePressed);
}

ZVButton::~ZVButton()
{
    // Each Close ends one opening and only the last takes down menu, entry and keys. A button
    // opened twice therefore needs two rounds before it can be destroyed.
    while (IsOpen())
        Close();
    // Needed even after the closing above, because Close leaves the menu of a button that is
    // itself a menu item alone.
    FreeMenu(true);
    // The engine's list holds the button by pointer.
    g_stack_list.RemoveAccelerators(this, nullptr);
    FreeIcons();
    ZVValueRelease(m_label);
    ZVValueRelease(m_menu_name);
    ZVValueRelease(m_menu_text);
    ZVValueRelease(m_accelerator_text);
}

void ZVButton::FreeIcons()
{
    delete[] m_icons;
    m_icons = nullptr;
}

// ---- Where the button is seen.

ZVObject *ZVButton::GetCurrentCardObject() const
{
    // A button placed directly on a card answers that card, even while the stack shows another. In
    // a group the owner is not a card, so the stack's current card is used. Null without either.
    if (ZVCard *t_card = ZVCardCast(GetOwner()))
        return t_card;
    ZVStack *t_stack = ZVStackFromObject(const_cast<ZVButton *>(this)->GetStack().Get());
    return t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
}

uint32_t ZVButton::GetCurrentCardId() const
{
    ZVObject *t_card = GetCurrentCardObject();
    // With no card the id is 0, which is also the key of the shared hilite record, so hilite calls
    // then work on that record.
    return t_card != nullptr ? t_card->GetId() : 0;
}

uint32_t ZVButton::Tool() const
{
    ZVObjectHandle t_stack = const_cast<ZVButton *>(this)->GetStack();
    return t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : kToolBrowse;
}

bool ZVButton::IsInside() const
{
    // This tests the stored pointer position, not a live one. The right and bottom edges are
    // outside: with x 10 and width 20, the columns 10 to 29 count as inside.
    return m_last_mouse.x >= m_rect.x && m_last_mouse.y >= m_rect.y && m_last_mouse.x < m_rect.x + m_rect.width &&
           m_last_mouse.y < m_rect.y + m_rect.height;
}

// The engine keeps no record of the buttons held down: a press of the first button counts as held until
// its release.
bool ZVButton::MouseButtonIsDown() const
{
    return GetState(kZVControlStatePressed) && s_pressed_button == 1;
}

// ---- Hilite.

ZVButton::CardHilite &ZVButton::CardRecord(uint32_t p_card_id)
{
    // A shared hilite uses record 0 whatever card is asked for; otherwise an id of 0 means the
    // current card. The record found moves to the front, so looking for 9 in 7, 3, 9 leaves 9, 7,
    // 3. A missing one is added unhilited. The reference returned points into the vector and holds
    // only until the list next changes.
    uint32_t t_id = GetFlag(kZVButtonFlagSharedHilite) ? 0 : (p_card_id != 0 ? p_card_id : GetCurrentCardId());
    for (size_t i = 0; i < m_card_hilites.size(); i++)
        if (m_card_hilites[i].card_id == t_id)
        {
            if (i != 0)
            {
                // Taken by value, because the erase shifts the elements and a reference would then
                // show another record.
                CardHilite t_record = m_card_hilites[i];
                m_card_hilites.erase(m_card_hilites.begin() + long(i));
                m_card_hilites.insert(m_card_hilites.begin(), t_record);
            }
            return m_card_hilites.front();
        }
    m_card_hilites.insert(m_card_hilites.begin(), CardHilite{t_id, false});
    return m_card_hilites.front();
}

// Reading finds the record without making or moving one, so that showing a loaded stack leaves the records
// it would write as they were read.
bool ZVButton::GetCardHilite(uint32_t p_card_id)
{
    // The id is chosen by the same rule as in CardRecord; keep the two in step, or reads and
    // writes will use different records. A card without a record reads as not hilited.
    uint32_t t_id = GetFlag(kZVButtonFlagSharedHilite) ? 0 : (p_card_id != 0 ? p_card_id : GetCurrentCardId());
    for (const CardHilite &t_record : m_card_hilites)
        if (t_record.card_id == t_id)
            return t_record.hilite;
    return false;
}

bool ZVButton::SetCardHilite(uint32_t p_card_id, uint8_t p_value)
{
    // The values are 0 for off, 1 for hilited and 2 for mixed. The record holds only a bool, so
    // mixed is stored as hilited and lives as mixed in the state bits alone. The next Open
    // rebuilds those bits from the record and shows it as plainly hilited.
    CardHilite &t_record = CardRecord(p_card_id);
    bool t_was = t_record.hilite;
    t_record.hilite = p_value != 0;
    // A record of another card may be changed without touching what is on screen. Record 0 is
    // shared by all cards and so is shown at once.
    bool t_shown = t_record.card_id == 0 || t_record.card_id == GetCurrentCardId();
    uint32_t t_old_state = m_state;
    if (IsOpen() && t_shown)
    {
        m_state &= ~(kZVButtonStateHilited | kZVButtonStateMixed);
        if (p_value == 1)
            m_state |= kZVButtonStateHilited;
        else if (p_value == 2)
            m_state |= kZVButtonStateMixed;
    }
    // The signal follows the stored record, not the drawing, so it is also sent for a closed
    // button or for a card that is not shown.
    if (t_was != t_record.hilite)
        SignalPropertyChanged(kZVPropertyIdHilite);
    // Tells whether the drawing has to change, which is not the same as whether the record
    // changed: setting the hilite for a card that is not shown gives false.
    return m_state != t_old_state;
}

void ZVButton::SetCardHiliteAndRedraw(uint32_t p_card_id, uint8_t p_value)
{
    if (SetCardHilite(p_card_id, p_value))
        RedrawForStateChange();
}

void ZVButton::UpdateFamily()
{
    // Turns off the hilite of the other buttons of this family, leaving this button as it is;
    // callers set its own hilite first. Family 0 means no family.
    if (m_family == 0)
        return;
    ZVCard *t_card = ZVCardCast(GetCurrentCardObject());
    if (t_card == nullptr)
        return;
    ZVObject *t_owner = GetOwner();
    // The card's buttons in numbering order, taken as handles: a redraw runs no script, but stay safe.
    std::vector<ZVObjectHandle> t_family;
    uint32_t t_count = 0;
    t_card->CountObjects(kZVChunkTypeButton, kZVCardLayerAny, nullptr, t_count, false);
    for (uint32_t i = 1; i <= t_count; i++)
    {
        ZVButton *t_other = ZVButtonCast(t_card->GetObjectByNumber(i, kZVChunkTypeButton, kZVCardLayerAny));
        // A family is confined to one owner. If two groups on a card both hold buttons of family
        // 2, a press in one group leaves the hilites in the other alone.
        if (t_other != nullptr && t_other != this && t_other->GetOwner() == t_owner && t_other->m_family == m_family)
            t_family.push_back(t_other->GetHandle());
    }
    for (ZVObjectHandle &t_handle : t_family)
        if (ZVButton *t_other = ZVButtonCast(t_handle.Get()))
            t_other->SetCardHiliteAndRedraw(0, 0);
}

ZVStringRef ZVButton::GetDisplayedLabel()
{
    // The label wins if it is not empty, then the name, then the empty string. A label is returned
    // without an added reference, so a caller who keeps it must retain it.
    TakeComboEntryText();
    if (m_label != nullptr && !ZVStringIsEmpty(m_label))
        return m_label;
    return GetName() != nullptr ? ZVNameGetString(GetName()) : kZVEmptyString;
}

void ZVButton::SetShowsDefault(bool p_on)
{
    if (ChangeState(kZVButtonStateShowsDefault, p_on))
        RedrawGrown(GetFocusBorderWidth());
}

// ---- Open and close.

void ZVButton::Open()
{
    // Has to be read before the base class counts this opening in. The hilite is fetched again at
    // every opening, while the setup further down runs for the first one only.
    bool t_first = !IsOpen();
    ZVControl::Open();
    SetState(kZVButtonStateHilited, GetCardHilite(0));
    SetState(kZVButtonStateMixed, false);
    if (!t_first)
        return;
    if (GetFlag(kZVButtonFlagDefault))
        if (ZVCard *t_card = ZVCardCast(GetCurrentCardObject()))
        {
            // The card is told and the state set together. Close undoes both, and uses the state
            // bit to know whether there is anything to undo.
            t_card->SetDefaultButton(this);
            SetState(kZVButtonStateShowsDefault, true);
        }
    if (IsTabbed())
        SplitTabLines();
    CreateComboEntry();
    // Pulldowns (and menus of no mode) prepare a named menu at once: its items' keys work from here on.
    if (m_menu_mode == kZVButtonMenuModePulldown || m_menu_mode == kZVButtonMenuModeNone)
        PrepareNamedMenu();
    if (m_accelerator_key != 0)
        InstallAccelerator(ZVStackFromObject(GetStack().Get()));
    InstallMnemonic();
}

void ZVButton::Close()
{
    if (!IsOpen())
        return;
    // The count still includes the opening that is being ended, so 1 means the last one. The
    // teardown runs while the button still counts as open; the base class closes it afterwards.
    if (GetOpenCount() == 1)
    {
        if (GetState(kZVButtonStateShowsDefault))
        {
            SetState(kZVButtonStateShowsDefault, false);
            if (ZVCard *t_card = ZVCardCast(GetCurrentCardObject()))
                t_card->ForgetDefaultButton(this);
        }
        DropTabLines();
        // An open menu must give up its mouse grab while its state bit is still set and its menu
        // still exists; both go in the steps that follow.
        if (GetState(kZVButtonStateMenuOpen))
            EndMouseGrab(true, true);
        SetState(kZVButtonStateMenuOpen | kZVButtonStateArmed, false);
        // An item's submenu was made with the menu it lies in and lives as long as that menu.
        if (m_menu_item_kind == 0)
            FreeMenu(true);
        if (m_entry != nullptr)
        {
            // The undo list is emptied before the entry field is deleted, so that no undo step
            // remains for text in a field that is gone.
            ZVUndoListClear();
            DeleteComboEntry();
        }
        RemoveAccelerator(ZVStackFromObject(GetStack().Get()));
        RemoveMnemonic();
        m_hover = 0;
    }
    ZVControl::Close();
}

// ---- Focus and keys.

// Whether the button takes the keyboard focus now.
static bool s_can_focus(ZVButton *p_button)
{
    // A button that already has the focus is refused. That is why KeyFocus has to lift the bit the
    // card set before it asks here.
    if (!p_button->GetFlag(kZVObjectFlagTraversalOn) || p_button->GetFlag(kZVObjectFlagDisabled) ||
        p_button->GetState(kZVControlStateFocused))
        return false;
    if (!p_button->GetFlag(kZVObjectFlagVisible) && !p_button->GetShowInvisibles())
        return false;
    // Under the Macintosh look only buttons that stand for the card's default or act as menu items do.
    if (IsMacLook())
        return p_button->GetState(kZVButtonStateShowsDefault) || p_button->GetFlag(kZVButtonFlagAutoArm) ||
               p_button->GetMenuMode() == kZVButtonMenuModeComboBox;
    return true;
}

void ZVButton::KeyFocus()
{
    // The card sets the focus bit before it tells the control (`focus on`): only a focus already taken,
    // which arms the button, is nothing new.
    bool t_set_by_card = GetState(kZVControlStateFocused) && !GetState(kZVButtonStateArmed);
    if (t_set_by_card)
        SetState(kZVControlStateFocused, false);
    if (!s_can_focus(this))
    {
        // The card's own bit is put back on a refusal, so the state is left as the card set it and
        // no focus message is sent.
        if (t_set_by_card)
            SetState(kZVControlStateFocused, true);
        return;
    }
    // Armed together with focused marks a focus this method has taken. A second call then finds
    // both, is refused above and sends no second message.
    SetState(kZVButtonStateArmed | kZVControlStateFocused, true);
    // While it has the focus, a bordered standard button is drawn as the default, but only on a
    // card that has a default button. KeyUnfocus takes this look away again.
    if (GetStoredStyle() == kZVButtonStyleStandard && GetFlag(kZVObjectFlagShowBorder))
        if (ZVCard *t_card = ZVCardCast(GetCurrentCardObject()))
            if (t_card->GetDefaultButton() != nullptr)
                SetState(kZVButtonStateShowsDefault, true);
    // Comes after the state changes because the border width is worked out from them; an earlier
    // redraw would miss the frame that has just appeared.
    RedrawGrown(GetFocusBorderWidth());
    // A combo box types into its entry, which then owns the text selection.
    if (m_entry != nullptr)
    {
        ZVFieldRolesSetSelectedField(m_entry);
        m_entry->KeyFocus();
    }
    // Sent last, since the script it runs may delete the button, and nothing after it touches the
    // object.
    Message(kZVNameFocusIn);
}

bool ZVButton::FocusNext()
{
    if (!s_can_focus(this))
        return false;
    KeyFocus();
    return true;
}

bool ZVButton::FocusPrevious()
{
    // A button is a single stop for the focus, so the direction of travel makes no difference.
    return FocusNext();
}

void ZVButton::KeyUnfocus()
{
    if (!GetState(kZVControlStateFocused))
        return;
    // An auto-arming button loses its pressed state with the focus, unless its menu is open: the
    // menu's tracking still relies on that state.
    if (GetFlag(kZVButtonFlagAutoArm) && GetState(kZVButtonStateArmed) && !GetState(kZVButtonStateMenuOpen))
        SetState(kZVControlStatePressed, false);
    SetState(kZVButtonStateArmed | kZVControlStateFocused, false);
    if (m_entry != nullptr && m_entry->GetState(kZVControlStateFocused))
    {
        m_entry->KeyUnfocus();
        // Left with nothing selected, it stops owning the selection, as a field of the card would.
        int32_t t_start = 0, t_end = 0;
        // No range at all, or one whose ends meet, counts as nothing selected. A caret at 5 to 5
        // gives up the role, while a selection of 2 to 6 keeps it after the focus has left.
        if (ZVFieldRolesGetSelectedField() == m_entry &&
            (!ZVFieldGetSelectionRange(m_entry, t_start, t_end) || t_start == t_end))
            ZVFieldRolesSetSelectedField(nullptr);
    }
    // Drops the default look borrowed in KeyFocus. A button that carries the default flag itself
    // keeps it, and so do tabbed buttons.
    if (!IsTabbed() && GetState(kZVButtonStateShowsDefault) && !GetFlag(kZVButtonFlagDefault))
        SetState(kZVButtonStateShowsDefault, false);
    RedrawGrown(GetFocusBorderWidth());
    Message(kZVNameFocusOut);
}

bool ZVButton::KeyDown(ZVStringRef p_text, uint32_t p_key)
{
    // Without its list open a combo box's keys are its entry's, which sends the key messages itself.
    if (m_entry != nullptr && !GetState(kZVButtonStateMenuOpen))
        return m_entry->KeyDown(p_text, p_key);
    if (GetState(kZVButtonStateMenuOpen))
    {
        ZVObjectHandle t_self = GetHandle();
        // The key message goes out first and its script may delete the button. In that case the
        // key counts as used, since there is no menu left to track.
        if (ZVObject::KeyDown(p_text, p_key) || !t_self.IsValid())
            return true;
        return TrackMenuKey(p_text, p_key);
    }
    if (ZVObject::KeyDown(p_text, p_key))
        return true;
    // Keys that open the menu of a focused menu button.
    if (GetState(kZVControlStateFocused) && HasMenu() && !IsTabbed() &&
        (((p_key == kKeyRight || p_key == kKeySpace || p_key == kKeyReturn || p_key == kKeyEnter) &&
          (m_menu_mode == kZVButtonMenuModeCascade || m_menu_mode == kZVButtonMenuModeOption)) ||
         (p_key == kKeyDown && m_menu_mode != kZVButtonMenuModeCascade)))
    {
        // If no menu can be found, the key is not used up here and may still activate the button
        // below.
        if (FindMenu(false))
        {
            OpenMenu(false);
            return true;
        }
    }
    // Space activates in any state, but Return and Enter only on a button that is armed or shown
    // as the default. Elsewhere they are reported as unused.
    if (p_key == kKeySpace ||
        ((p_key == kKeyReturn || p_key == kKeyEnter) &&
         GetState(kZVButtonStateArmed | kZVButtonStateShowsDefault)))
    {
        // With Alt held the key is swallowed without activating anything.
        if ((g_zv_input_services->get_modifier_state() & kZVMenuModifierAlt) == 0)
            Activate(p_key);
        return true;
    }
    return false;
}

uint16_t ZVButton::GetFocusBorderWidth() const
{
    // The two frames add up. A default button has 4, or 1 under the Windows 95 look; under Motif a
    // focused one that qualifies has the control's focus border on top of that 4. Callers pass the
    // sum to RedrawGrown so that the frame is repainted along with the button.
    uint16_t t_width = 0;
    if (GetState(kZVButtonStateShowsDefault))
        t_width = g_engine.look_and_feel == kZVLookAndFeelWindows95 ? 1 : 4;
    if (IsMotif() && GetState(kZVControlStateFocused) && !IsTabbed() &&
        (GetFlag(kZVObjectFlagShowBorder) || !GetFlag(kZVButtonFlagAutoArm)) &&
        !GetExtraFlag(kZVObjectExtraFlagNoFocusBorder))
        t_width += kZVControlFocusBorderWidth;
    return t_width;
}

void ZVButton::Activate(uint32_t p_key)
{
    if (GetFlag(kZVObjectFlagDisabled))
        return;
    ZVObjectHandle t_self = GetHandle();
    // Only a menu given as text is handled here. A button with just a named menu has no text to
    // search and goes on to the hilite and mouseUp steps below.
    if (HasMenu() && m_menu_text != nullptr)
    {
        // The item of the key in the menu text stands in for the menu stack, which is not built.
        ZVAutoRelease<ZVStringRef> t_text;
        bool t_disabled = false;
        uint8_t t_modifiers = uint8_t(g_zv_input_services->get_modifier_state() & 7);
        if (FindMenuItemByAccelerator(ZVU_fold_key_code(p_key), t_modifiers, t_text.Out(), t_disabled))
        {
            // A disabled item still uses up the key: nothing is reported, but the search does not
            // go on to the Alt case either.
            if (!t_disabled)
                ReportMenuPick(t_text.Get(), nullptr);
        }
        else if ((t_modifiers & kZVMenuModifierAlt) != 0)
        {
            SendWithNumber(this, kZVNameMouseDown, m_menu_mouse_button);
            // The message above may have deleted the button or changed its menu, so the handle is
            // checked first and the menu is looked up only now.
            if (t_self.IsValid() && FindMenu(false))
                OpenMenu(false);
        }
        return;
    }
    if (GetFlag(kZVButtonFlagAutoHilite))
    {
        if (GetStoredStyle() == kZVButtonStyleRadio)
        {
            // A radio button is only ever turned on by activation, and then clears its family. A
            // second activation leaves it on.
            SetCardHilite(0, 1);
            UpdateFamily();
        }
        else
        {
            // A check box keeps the flipped value. A push button that was off goes on, is redrawn,
            // and goes off again before the redraw below.
            bool t_new = !GetCardHilite(0);
            SetCardHilite(0, t_new ? 1 : 0);
            Redraw();
            // Any other style flashes: the hilite goes back once it was shown.
            if (GetStoredStyle() != kZVButtonStyleCheckbox)
                SetCardHilite(0, t_new ? 0 : 1);
        }
    }
    SetState(kZVButtonStateVisited, true);
    Redraw();
    // Activation by key reports itself as a click of mouse button 1, so a script needs only one
    // handler for both.
    if (t_self.IsValid())
        SendWithNumber(this, kZVNameMouseUp, 1);
}

// ---- Mouse.

// Whether the pointer's last position lies in the combo box's entry field.
static bool s_in_entry(ZVButton *p_button)
{
    // Press handlers receive no coordinates, so the place is the one the last pointer move stored.
    // False for a button without an entry field.
    ZVField *t_entry = p_button->GetComboEntry();
    ZVPoint t_point = p_button->GetLastMouse();
    return t_entry != nullptr && ZVU_point_in_rect(t_entry->GetRect(), t_point.x, t_point.y);
}

// A press in the entry field: the combo box takes the keyboard focus (which its entry takes on) and the
// entry the press.
bool ZVButton::PressEntry(uint32_t p_button, bool p_double)
{
    ZVObjectHandle t_self = GetHandle();
    // Marks the press as the entry's, so that the matching release goes to ReleaseEntry even if
    // the pointer has left the field by then.
    SetState(kZVButtonStateEntryPress, true);
    if (s_can_focus(this))
        if (ZVCard *t_card = ZVCardCast(GetCurrentCardObject()))
            t_card->SetKeyboardFocus(this);
    // Giving the focus sends messages, and their scripts may delete the button or its entry. The
    // press counts as taken either way.
    if (!t_self.IsValid() || m_entry == nullptr)
        return true;
    if (p_double)
        m_entry->DoubleDown(p_button);
    else
        m_entry->MouseDown(p_button);
    return true;
}

// The release of a press the entry field took goes to it.
bool ZVButton::ReleaseEntry(uint32_t p_button, bool p_double)
{
    // Cleared before the entry is checked: with the field gone, a bit left set would misdirect the
    // next release.
    SetState(kZVButtonStateEntryPress, false);
    if (m_entry == nullptr)
        return true;
    if (p_double)
        m_entry->DoubleUp(p_button);
    else
        m_entry->MouseUp(p_button);
    return true;
}

bool ZVButton::MouseDown(uint32_t p_button)
{
    if (GetState(kZVControlStateMenuTracking))
        return ZVObject::MouseDown(p_button);
    // A menu mouse button of 0 accepts any button. With it set to 3, for example, a press of
    // button 1 on an open menu does not take this way.
    if (GetState(kZVButtonStateMenuOpen) && (m_menu_mouse_button == 0 || p_button == m_menu_mouse_button))
    {
        SetState(kZVControlStatePressed, true);
        s_pressed_button = p_button;
        return TrackMenuPress(p_button);
    }
    // Mostly reached by auto-arming buttons: MouseMove already sets the pressed state as the
    // pointer enters, so the real press finds it set. They still get their message, and false says
    // that the press was not taken.
    if (GetState(kZVControlStatePressed))
    {
        RedrawForStateChange();
        if (GetFlag(kZVButtonFlagAutoArm))
            SendWithNumber(this, kZVNameMouseDown, p_button);
        return false;
    }
    SetState(kZVControlStatePressed, true);
    s_pressed_button = p_button;
    uint32_t t_tool = Tool();
    bool t_menu_button = m_menu_mouse_button == 0 || p_button == m_menu_mouse_button;
    bool t_in_entry = s_in_entry(this);
    if (HasMenu() && t_menu_button && !t_in_entry && (t_tool == kToolBrowse || t_tool == kToolHelp))
    {
        ZVObjectHandle t_self = GetHandle();
        // The script runs before the menu is looked up, so a handler can still fill in or change
        // the menu that then opens. It may also delete the button or end the press, which is why
        // both are checked before OpenMenu.
        SendWithNumber(this, kZVNameMouseDown, p_button);
        if (t_self.IsValid() && IsTabbed() && m_menu_text != nullptr && !ZVStringIsEmpty(m_menu_text))
        {
            uint32_t t_tab = FindTab(m_last_mouse.x, m_last_mouse.y);
            // Under the Macintosh look a tab is chosen on release, elsewhere on the press.
            if (!IsMacLook())
                ChooseTab(t_tab);
        }
        else if (t_self.IsValid() && !IsTabbed() && GetState(kZVControlStatePressed) && FindMenu(false))
            OpenMenu(true);
        return true;
    }
    // Presses of the other mouse buttons only send the message; they move neither the hilite nor
    // the focus.
    if (p_button != 1)
    {
        SendWithNumber(this, kZVNameMouseDown, p_button);
        return true;
    }
    switch (t_tool)
    {
    case kToolBrowse:
    {
        if (t_in_entry)
            return PressEntry(1, false);
        // Outside Motif a check box or radio button without an icon does not change yet;
        // SettleRelease does that on a release inside. A radio button already on stores 0 and
        // stays on. Anything else flips at once: off stores and shows 1, on stores and shows 0.
        // MouseMove and MouseUp work from the stored value.
        if (GetFlag(kZVButtonFlagAutoHilite) || m_family != 0)
        {
            uint32_t t_style = GetStoredStyle();
            if (!IsMotif() && IsCheckOrRadio(t_style) && !GetFlag(kZVButtonFlagShowIcon))
                s_pressed_hilite = 1;
            else if (t_style == kZVButtonStyleRadio && GetCardHilite(0))
                s_pressed_hilite = 0;
            else
            {
                s_pressed_hilite = GetCardHilite(0) ? 0 : 1;
                SetCardHilite(0, s_pressed_hilite);
            }
            RedrawForStateChange();
        }
        // A press gives the focus as tabbing would, so that keys then go to the button; under the
        // Macintosh look only a combo box takes it this way.
        ZVObjectHandle t_self = GetHandle();
        if ((!IsMacLook() || m_entry != nullptr) && GetFlag(kZVObjectFlagTraversalOn) &&
            !GetState(kZVControlStateFocused))
            if (ZVCard *t_card = ZVCardCast(GetCurrentCardObject()))
                t_card->SetKeyboardFocus(this);
        // Setting the focus may have run a script that deleted the button, so the handle taken
        // before it decides whether the message can still be sent.
        if (t_self.IsValid())
            SendWithNumber(this, kZVNameMouseDown, 1);
        return true;
    }
    case kToolButton:
    case kToolPointer:
        MouseDownWithTool(true);
        return true;
    // The press is accepted so that the release arrives here too, where MouseUp sends the help.
    case kToolHelp:
        return true;
    default:
        // Other tools do not work on buttons. The pressed state set above is taken back, so that
        // the button is not left waiting for a release.
        SetState(kZVControlStatePressed, false);
        return false;
    }
}

bool ZVButton::MouseMove(int32_t p_x, int32_t p_y)
{
    if (GetState(kZVControlStateMenuTracking))
        return ZVObject::MouseMove(p_x, p_y);
    // A menu item can keep the open state when its submenu is no longer open. Such an item is
    // handled as an ordinary button further down.
    if (GetState(kZVButtonStateMenuOpen) && !(m_menu_item_kind != 0 && !IsMenuOpen()))
    {
        // A submenu item whose pointer went back over its own menu's other items closes its submenu.
        if (m_menu_item_kind != 0 && GetFlag(kZVButtonFlagAutoArm))
        {
            bool t_inside = p_x >= m_rect.x && p_y >= m_rect.y && p_x < m_rect.x + m_rect.width &&
                            p_y < m_rect.y + m_rect.height;
            ZVStack *t_menu = GetMenuStack();
            ZVStack *t_own = ZVStackFromObject(GetStack().Get());
            bool t_in_sub = false;
            if (t_menu != nullptr && t_own != nullptr)
            {
                // Moves the pointer from the item's stack into the submenu's by way of the two
                // stack positions. At 30 in a menu that lies at 100, it is at 130 on the screen,
                // which is 10 in a submenu at 120.
                int32_t t_x = p_x + t_own->GetRect().x - t_menu->GetRect().x;
                int32_t t_y = p_y + t_own->GetRect().y - t_menu->GetRect().y;
                t_in_sub = t_x >= 0 && t_y >= 0 && t_x < t_menu->GetRect().width && t_y < t_menu->GetRect().height;
            }
            bool t_in_own_menu = t_own != nullptr && p_x >= 0 && p_y >= 0 && p_x < t_own->GetRect().width &&
                                 p_y < t_own->GetRect().height;
            // The submenu closes only when the pointer is over another place in the item's own
            // menu. Outside both menus it stays open, so the pointer may cut a corner on its way
            // there. False leaves the move to whatever is under the pointer.
            if (!t_inside && !t_in_sub && t_in_own_menu)
            {
                EndMouseGrab(true, true);
                SetState(kZVControlStatePressed | kZVControlStateFocused, false);
                RedrawGrown(GetFocusBorderWidth());
                return false;
            }
        }
        return TrackMenuMove(p_x, p_y);
    }
    uint32_t t_tool = Tool();
    if ((!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles()) ||
        (GetFlag(kZVObjectFlagDisabled) && t_tool == kToolBrowse))
        return false;
    if (t_tool == kToolBrowse || t_tool == kToolHelp)
    {
        // Stored before any test, because IsInside, FindTab and the entry check all read it, and
        // so do the press and release handlers later.
        m_last_mouse = ZVPoint{int16_t(p_x), int16_t(p_y)};
        // The entry field keeps the moves it takes (a selection being dragged out in it).
        if (m_entry != nullptr)
        {
            ZVObjectHandle t_self = GetHandle();
            if (m_entry->MouseMove(p_x, p_y) || !t_self.IsValid())
                return true;
        }
        bool t_inside = IsInside();
        if (GetFlag(kZVButtonFlagAutoArm))
        {
            if (t_inside)
            {
                // This runs once for each entry of the pointer: while the button stays armed,
                // further moves inside only update the icon and send the message. The armed state
                // is set before the focus is given, so KeyFocus sees the focus bit on an armed
                // button as one already taken.
                if (!GetState(kZVButtonStateArmed))
                {
                    SetState(kZVButtonStateArmed | kZVControlStatePressed, true);
                    if (ZVCard *t_card = ZVCardCast(GetCurrentCardObject()))
                        t_card->SetKeyboardFocus(this);
                    RedrawGrown(GetFocusBorderWidth());
                    // An item with a submenu opens it as the pointer comes over it.
                    if (m_menu_mode == kZVButtonMenuModeCascade && GetStoredStyle() == kZVButtonStyleMenu &&
                        !GetState(kZVButtonStateMenuOpen) && FindMenu(false))
                    {
                        ZVObjectHandle t_self = GetHandle();
                        OpenMenu(true);
                        if (!t_self.IsValid())
                            return true;
                    }
                }
                // Held or not, an armed button shows another icon.
                UpdateIcon();
                MessageWithTwoNumbers(kZVNameMouseMove, p_x, p_y);
                return true;
            }
            // A button that was not armed has nothing to undo, and the move is left to others.
            if (!GetState(kZVButtonStateArmed))
                return false;
            SetState(kZVButtonStateArmed | kZVControlStatePressed, false);
            m_hover = 0;
            // The card forgets the focus, so that a release over nothing picks nothing.
            if (GetState(kZVControlStateFocused))
            {
                ZVObjectHandle t_self = GetHandle();
                if (ZVCard *t_card = ZVCardCast(GetCurrentCardObject()))
                    t_card->UnfocusKeyboard();
                if (!t_self.IsValid())
                    return false;
                // Done here as well, for the case that there was no card to take the focus away.
                SetState(kZVControlStateFocused, false);
            }
            RedrawGrown(GetFocusBorderWidth());
            return false;
        }
        // While the first button is held, the hilite follows the pointer in and out. Pressed from
        // off, the stored value is 1: inside shows 1, outside 1 - 1 = 0. Pressed from on, it is 0:
        // inside shows 0, outside 1. Leaving the button thus shows the value it had before the
        // press.
        if (MouseButtonIsDown() && GetFlag(kZVButtonFlagAutoHilite) && !GetState(kZVControlStateSelected) &&
            !IsTabbed())
        {
            uint32_t t_style = GetStoredStyle();
            if (IsMotif() || GetFlag(kZVButtonFlagShowIcon) || !IsCheckOrRadio(t_style))
            {
                // A radio button pressed while hilited keeps its hilite.
                if (!(t_style == kZVButtonStyleRadio && s_pressed_hilite == 0))
                    SetCardHilite(0, t_inside ? s_pressed_hilite : uint8_t(1 - s_pressed_hilite));
            }
            RedrawForStateChange();
        }
        // A button with a hoverIcon shows it while the pointer is over it and no button is held.
        else if (!MouseButtonIsDown() && GetIcon(kZVButtonIconHover) != 0)
            SetHover(t_inside);
    }
    return ZVControl::MouseMove(p_x, p_y);
}

void ZVButton::MouseRelease(uint32_t p_button)
{
    // An item whose menu the pointer left for another item closes its submenu.
    if (m_menu_item_kind != 0 && GetState(kZVButtonStateMenuOpen))
    {
        ZVObjectHandle t_self = GetHandle();
        EndMouseGrab(true, true);
        if (!t_self.IsValid())
            return;
    }
    if (m_entry != nullptr)
    {
        ZVObjectHandle t_self = GetHandle();
        m_entry->MouseRelease(p_button);
        if (!t_self.IsValid())
            return;
    }
    if (GetFlag(kZVButtonFlagAutoArm) && GetState(kZVButtonStateArmed))
    {
        SetState(kZVButtonStateArmed, false);
        Redraw();
    }
    SetHover(false);
    if (GetState(kZVControlStatePressed))
    {
        // Lifted for the redraw, so that the button is drawn as released.
        SetState(kZVControlStatePressed, false);
        if (GetFlag(kZVButtonFlagAutoHilite))
        {
            SetCardHilite(0, 0);
            Redraw();
        }
        s_pressed_hilite = 0;
        // Pressed again so that the control's handling sends "mouseRelease".
        SetState(kZVControlStatePressed, true);
    }
    ZVControl::MouseRelease(p_button);
}

bool ZVButton::MouseUp(uint32_t p_button)
{
    if (GetState(kZVControlStateMenuTracking))
        return ZVObject::MouseUp(p_button);
    // The same test as in MouseDown, so that a press given to the menu has its release given to it
    // too.
    if (GetState(kZVButtonStateMenuOpen) && (m_menu_mouse_button == 0 || p_button == m_menu_mouse_button))
        return TrackMenuRelease(p_button);
    if (!GetState(kZVControlStatePressed | kZVButtonStateArmed))
    {
        // A stray release.
        if (GetFlag(kZVButtonFlagAutoHilite))
            SetCardHilite(0, 0);
        Redraw();
        return false;
    }
    ZVObjectHandle t_self = GetHandle();
    bool t_was_pressed = GetState(kZVControlStatePressed);
    // No button is held once this one is released.
    SetState(kZVControlStatePressed, false);
    RedrawForStateChange();
    // A grab replaces the normal end of a click. The hilite returns to what it was before the
    // press: a button pressed from off stored 1 and goes back to 0. The mouseUp message is sent
    // wherever the pointer is.
    if (GetState(kZVControlStateGrabbed))
    {
        SetState(kZVControlStateGrabbed, false);
        if (GetFlag(kZVButtonFlagAutoHilite))
            SetCardHilite(0, uint8_t(1 - s_pressed_hilite));
        SendWithNumber(this, kZVNameMouseUp, p_button);
        return true;
    }
    uint32_t t_tool = Tool();
    // Decided by the state bit and not by the position, so a selection dragged out of the entry
    // field still ends in it.
    if (p_button == 1 && GetState(kZVButtonStateEntryPress))
        ReleaseEntry(1, false);
    else if (p_button == 1)
    {
        if (t_tool == kToolBrowse)
            SettleRelease(p_button, !t_was_pressed && !GetState(kZVButtonStateArmed));
        else if (t_tool == kToolButton || t_tool == kToolPointer)
            EndMouseDrag(true, false);
        else if (t_tool == kToolHelp)
            SendHelp();
        else
            return false;
    }
    else
    {
        // Other mouse buttons change no hilite. The place of the release only chooses between
        // mouseUp inside, which also marks the button visited, and mouseRelease outside.
        bool t_inside = IsInside();
        if (t_inside)
            SetState(kZVButtonStateVisited, true);
        SendWithNumber(this, t_inside ? kZVNameMouseUp : kZVNameMouseRelease, p_button);
    }
    // Each of the ways above can run a script that deletes the button; its state may be touched
    // only if the handle still holds.
    if (!t_self.IsValid())
        return true;
    if (GetState(kZVButtonStateArmed))
    {
        SetState(kZVButtonStateArmed, false);
        Redraw();
    }
    return true;
}

bool ZVButton::DoubleDown(uint32_t p_button)
{
    if (GetState(kZVControlStateMenuTracking))
        return ZVObject::DoubleDown(p_button);
    // A quick second press on a menu button is a press of its menu.
    if (GetState(kZVButtonStateMenuOpen) || (HasMenu() && !IsTabbed() && !s_in_entry(this)))
        return MouseDown(p_button);
    if (Tool() == kToolBrowse && s_in_entry(this))
        return PressEntry(p_button, true);
    return ZVControl::DoubleDown(p_button);
}

bool ZVButton::DoubleUp(uint32_t p_button)
{
    if (GetState(kZVControlStateMenuTracking))
        return ZVObject::DoubleUp(p_button);
    if (GetState(kZVButtonStateMenuOpen))
        return MouseUp(p_button);
    if (GetState(kZVButtonStateEntryPress))
        return ReleaseEntry(p_button, true);
    return ZVControl::DoubleUp(p_button);
}

void ZVButton::SettleRelease(uint32_t p_button, bool p_cancelled)
{
    bool t_inside = IsInside();
    if (IsTabbed() && m_menu_text != nullptr && !ZVStringIsEmpty(m_menu_text))
    {
        // Only the Macintosh look chooses the tab here. Under the others MouseDown has already
        // done so on the press.
        if (IsMacLook())
            ChooseTab(FindTab(m_last_mouse.x, m_last_mouse.y));
    }
    else
    {
        uint32_t t_style = GetStoredStyle();
        bool t_auto_arm = GetFlag(kZVButtonFlagAutoArm);
        bool t_auto_hilite = GetFlag(kZVButtonFlagAutoHilite);
        bool t_armed = GetState(kZVButtonStateArmed);
        bool t_hilited = GetCardHilite(0);
        bool t_settles = true;
        // On this side the hilite has already moved during the press, or the button arms by
        // itself, so the release only decides what remains. The other side is for plain check
        // boxes and radio buttons, which have not changed so far.
        if (IsMotif() || t_auto_arm || GetFlag(kZVButtonFlagShowIcon) || !t_auto_hilite || !IsCheckOrRadio(t_style))
        {
            // Nothing is settled when the button is neither hilited nor armed by itself. A hilite
            // on a button with neither autoHilite nor a family was set by something else, such as
            // a script, and is left as it is.
            if (!t_hilited && !(t_armed && t_auto_arm))
                t_settles = false;
            else if (t_hilited && !t_auto_hilite && m_family == 0 && !(t_armed && t_auto_arm))
                t_settles = false;
            if (t_settles)
            {
                bool t_new;
                // The press has already flipped an ordinary check box, so its present value is
                // kept; one that auto-arms had no flip and gets it here. A radio button goes by
                // the same division. Other styles always end unhilited.
                if (t_style == kZVButtonStyleCheckbox)
                    t_new = t_armed && t_auto_arm && t_auto_hilite ? !t_hilited : t_hilited;
                else if (t_style == kZVButtonStyleRadio)
                    t_new = t_auto_arm && t_auto_hilite ? t_armed : t_hilited;
                else
                    t_new = false;
                SetCardHilite(0, t_new ? 1 : 0);
                SetState(kZVButtonStateArmed, false);
                RedrawForStateChange();
            }
        }
        else if (t_inside)
        {
            // Under the other looks a check box or radio button changes only on a release inside.
            SetCardHilite(0, t_style == kZVButtonStyleCheckbox ? !t_hilited : 1);
            Redraw();
        }
        // Runs after the hilite is settled, so a radio button that was just turned on clears the
        // others of its family.
        if (GetCardHilite(0))
            UpdateFamily();
    }
    ZVObjectHandle t_self = GetHandle();
    // A release outside sends mouseRelease and does not mark the button visited, so handlers of
    // mouseUp see completed clicks only.
    if (p_cancelled || !t_inside)
    {
        SendWithNumber(this, kZVNameMouseRelease, p_button);
        return;
    }
    SetState(kZVButtonStateVisited, true);
    SendWithNumber(this, kZVNameMouseUp, p_button);
}

void ZVButton::ChooseTab(uint32_t p_tab)
{
    // Tabs count from 1, and 0 means that none was hit. The tab already chosen is ignored, so
    // pressing it again reports no pick.
    if (p_tab == 0 || p_tab == m_menu_history || p_tab > m_tab_lines.Count())
        return;
    ZVStringRef t_line = m_tab_lines[p_tab - 1];
    // A line that starts with an opening parenthesis is a disabled tab and cannot be chosen.
    if (ZVStringGetLength(t_line) != 0 && ZVStringGetCharAtIndex(t_line, 0) == '(')
        return;
    // Both texts are retained because the steps that follow may replace the tab lines before the
    // pick is reported.
    ZVAutoRelease<ZVStringRef> t_new(ZVValueRetain(t_line));
    ZVAutoRelease<ZVStringRef> t_previous;
    // The old choice may lie outside the lines, for example 5 when only three tabs are left. The
    // previous text is then reported as empty.
    if (m_menu_history >= 1 && m_menu_history <= m_tab_lines.Count())
        t_previous.Reset(ZVValueRetain(m_tab_lines[m_menu_history - 1]));
    m_menu_history = uint16_t(p_tab);
    SignalPropertyChanged(kZVPropertyIdMenuHistory);
    Redraw();
    // Comes last, when the new choice is already stored: a handler that reads the menu history
    // sees the new tab.
    ReportMenuPick(t_new.Get(), t_previous.Get() != nullptr ? t_previous.Get() : kZVEmptyString);
}

// ---- Control operations.

ZVControl *ZVButton::Clone(bool p_attach, uint32_t p_placement, bool p_invisible)
{
    ZVButton *t_copy = new (std::nothrow) ZVButton(*this);
    if (t_copy == nullptr)
        return nullptr;
    // Without p_attach the copy is returned unattached and is the caller's to place or delete.
    // With it, the id is cleared and the owner set before Attach puts it in place.
    if (p_attach)
    {
        t_copy->SetId(0);
        t_copy->SetOwner(GetOwner());
        t_copy->Attach(p_placement, p_invisible);
    }
    return t_copy;
}

// A menu in the sense of type 51: a pulldown menu button.
static bool s_is_pulldown(const ZVButton *p_button)
{
    return p_button->GetStoredStyle() == kZVButtonStyleMenu &&
           p_button->GetMenuMode() == kZVButtonMenuModePulldown;
}

ZVControl *ZVButton::FindByNumber(uint32_t p_type, uint16_t &x_counter)
{
    bool t_counts = p_type == kZVChunkTypeButton || p_type == kZVControlAnyType ||
                    (p_type == kZVChunkTypeMenu && s_is_pulldown(this));
    if (!t_counts)
        return nullptr;
    // The counter holds how many matches are still to be passed. Starting at 2, the first two
    // buttons lower it to 1 and 0 and the third is returned. Null therefore means either no match
    // or one that was passed.
    if (x_counter == 0)
        return this;
    x_counter -= 1;
    return nullptr;
}

ZVControl *ZVButton::FindByName(uint32_t p_type, ZVNameRef p_name)
{
    bool t_matches = p_type == kZVChunkTypeButton || p_type == kZVControlAnyType ||
                     (p_type == kZVChunkTypeMenu && s_is_pulldown(this));
    if (!t_matches || p_name == nullptr || GetName() == nullptr)
        return nullptr;
    // The name is always matched as that of a button, even when a menu was asked for.
    return ZVU_match_object_name(ZVNameGetString(p_name), kZVChunkTypeButton, GetName()) ? this : nullptr;
}

bool ZVButton::Count(uint32_t p_type, ZVObject *p_stop, uint32_t &x_counter)
{
    // The count goes up before the stop test, so the total includes the object stopped at and is
    // its number among those of the type. The stop test itself does not depend on the type.
    if (p_type == kZVChunkTypeButton || p_type == kZVControlAnyType ||
        (p_type == kZVChunkTypeMenu && s_is_pulldown(this)))
        x_counter += 1;
    return p_stop == this;
}

bool ZVButton::IntersectsRect(const ZVRectangle &p_rect)
{
    if (!ZVControl::IntersectsRect(p_rect))
        return false;
    // Outside the pointer tool a tabbed button is hit only on its strip, so that controls lying on
    // the page below can be reached. The pointer tool takes the whole rectangle.
    if (!IsTabbed() || Tool() == kToolPointer)
        return true;
    // The tab strip: about a line of the default text size and the tab's frame.
    constexpr int32_t kTabStripHeight = 12 + 8;
    // The strip is 20 high. For a button at y 100, a rectangle starting at 119 still hits it and
    // one starting at 120 does not.
    return p_rect.y < m_rect.y + kTabStripHeight;
}

void ZVButton::InstallAccelerator(ZVStack *p_stack)
{
    if (m_accelerator_key == 0 || p_stack == nullptr)
        return;
    // One entry for each stack, however often the button is installed.
    g_stack_list.RemoveAccelerators(this, p_stack);
    // The key is folded wherever this file hands it out, so that all entries and comparisons use
    // the same form.
    g_stack_list.AddAccelerator(this, p_stack, ZVU_fold_key_code(m_accelerator_key), m_accelerator_modifiers);
}

void ZVButton::RemoveAccelerator(ZVStack *p_stack)
{
    // Does nothing once the key is 0. A key that has just been cleared must therefore go through
    // UpdateAccelerator, which removes the entries itself.
    if (m_accelerator_key == 0)
        return;
    g_stack_list.RemoveAccelerators(this, p_stack);
}

void ZVButton::UpdateAccelerator()
{
    if (m_accelerator_key == 0)
    {
        g_stack_list.RemoveAccelerators(this, nullptr);
        return;
    }
    g_stack_list.SetAccelerator(this, ZVU_fold_key_code(m_accelerator_key), m_accelerator_modifiers);
}

bool ZVButton::HasMenu() const
{
    // Says only that a menu is named or given as text, not that it can be opened; callers ask
    // FindMenu before OpenMenu.
    return GetStoredStyle() == kZVButtonStyleMenu &&
           ((m_menu_name != nullptr && !ZVNameIsEmpty(m_menu_name)) ||
            (m_menu_text != nullptr && !ZVStringIsEmpty(m_menu_text)));
}

// ---- Free forms.

ZVButton *ZVButtonCast(ZVObject *p_object)
{
    // The type alone does not prove the class. The cast is made only if the button's own property
    // table is found in the chain, at the object's class or at one of its parents. Null and any
    // other object give null.
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypeButton)
        return nullptr;
    ZVControl *t_control = ZVControlCast(p_object);
    if (t_control == nullptr)
        return nullptr;
    for (const ZVPropertyTable *t_table = t_control->GetPropertyTable(); t_table != nullptr; t_table = t_table->parent)
        if (t_table == &kZVButtonPropertyTable)
            return static_cast<ZVButton *>(t_control);
    return nullptr;
}

ZVControl *ZVButtonCreate()
{
    return new (std::nothrow) ZVButton();
}

// The hooks of the layer code, cards, groups and menu stacks.

uint32_t ZVButtonGetStyle(ZVObject *p_button)
{
    // The hooks accept any object: null or something that is not a button answers 0 or false.
    ZVButton *t_button = ZVButtonCast(p_button);
    return t_button != nullptr ? t_button->GetStoredStyle() : 0;
}

uint32_t ZVButtonGetFamily(ZVObject *p_button)
{
    ZVButton *t_button = ZVButtonCast(p_button);
    return t_button != nullptr ? t_button->GetFamily() : 0;
}

bool ZVButtonGetCardHilite(ZVObject *p_button, ZVObject *p_card)
{
    ZVButton *t_button = ZVButtonCast(p_button);
    // A null card passes id 0, which asks for the current card.
    return t_button != nullptr && t_button->GetCardHilite(p_card != nullptr ? p_card->GetId() : 0);
}

bool ZVButtonGetMenuNameFlag(ZVObject *p_button)
{
    ZVButton *t_button = ZVButtonCast(p_button);
    return t_button != nullptr && t_button->GetTagFlag();
}

bool ZVButtonIsCascade(ZVObject *p_button)
{
    ZVButton *t_button = ZVButtonCast(p_button);
    return t_button != nullptr && t_button->GetMenuMode() == kZVButtonMenuModeCascade;
}

bool ZVButtonGetAccelerator(ZVObject *p_button, uint32_t &r_key, uint8_t &r_modifiers)
{
    ZVButton *t_button = ZVButtonCast(p_button);
    // Both results are set on every path, to 0 if the object is not a button. False means that
    // there is no key, even if modifiers are set.
    r_key = t_button != nullptr ? ZVU_fold_key_code(t_button->GetAcceleratorKey()) : 0;
    r_modifiers = t_button != nullptr ? t_button->GetAcceleratorModifiers() : 0;
    return r_key != 0;
}
