// The stack's own handling of the keys its current card leaves: the editing keys act on the paint
// selection of an image being painted on, else on the selected objects (delete, cut, copy, paste, undo), Return and Enter press the card's default button, the arrow
// keys go from card to card, and what is left may be a button's accelerator.
#include "engine/controls/button.h"
#include "engine/media/image.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/input_services.h"
#include "engine/objects/key_codes.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/object_clipboard_services.h"
#include "engine/objects/recent_card_list.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/undo_list.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"

namespace
{

// Under the Motif look Control with a letter is no editing shortcut.
constexpr uint32_t kLookMotif = 2;

enum class Edit : uint8_t
{
    kNone,
    kDelete,
    kCut,
    kCopy,
    kPaste,
    kUndo,
};

// The editing action of a key under the modifiers; none for a key that edits nothing.
Edit EditOf(uint32_t p_key, uint32_t p_modifiers)
{
    bool t_shift = (p_modifiers & kZVModifierShift) != 0;
    bool t_control = (p_modifiers & kZVModifierControl) != 0;
    bool t_alt = (p_modifiers & kZVModifierOption) != 0;
    switch (p_key)
    {
    case kZVKeyBackSpace:
        return t_alt ? Edit::kUndo : Edit::kDelete;
    case kZVKeyDelete:
        return t_alt ? Edit::kUndo : t_shift ? Edit::kCut : Edit::kDelete;
    case kZVKeyInsert:
        return t_shift ? Edit::kPaste : Edit::kCopy;
    case kZVKeyCopy:
        return Edit::kCopy;
    case kZVKeyCut:
        return Edit::kCut;
    case kZVKeyPaste:
        return Edit::kPaste;
    case kZVKeyUndo:
        return Edit::kUndo;
    default:
        break;
    }
    if (!t_control || g_engine.look_and_feel == kLookMotif)
        return Edit::kNone;
    switch (p_key)
    {
    case 'c': case 'C': return Edit::kCopy;
    case 'v': case 'V': return Edit::kPaste;
    case 'x': case 'X': return Edit::kCut;
    case 'z': case 'Z': return Edit::kUndo;
    default: return Edit::kNone;
    }
}

// Whether the edit did something: a key that found nothing to act on is left to the accelerators.
bool RunEdit(Edit p_edit)
{
    switch (p_edit)
    {
    case Edit::kDelete:
        // While an image is painted on, its selected pixels go rather than the selected objects.
        if (ZVImage *t_image = ZVImageCast(ZVPaintGetSelectedImage()); t_image != nullptr && t_image->IsEditing())
            return t_image->DeleteSelection();
        return g_selected_list.Delete();
    case Edit::kCut:
        return g_zv_object_clipboard_services->copy_selected_objects(true);
    case Edit::kCopy:
        return g_zv_object_clipboard_services->copy_selected_objects(false);
    case Edit::kPaste:
        return g_zv_object_clipboard_services->paste();
    case Edit::kUndo:
        return g_undo_list.Undo();
    case Edit::kNone:
        break;
    }
    return false;
}

// While a button's menu is open it has the keyboard, whichever stack the keys come to: the card the
// button lies on takes them (it hands them to the button). Menu windows keep their own handling, which the
// button offers some keys to.
ZVCard *MenuOwnerCard(ZVStack *p_stack)
{
    ZVButton *t_owner = p_stack->IsMenu() ? nullptr : ZVButtonGetOpenMenuOwner();
    ZVStack *t_own = t_owner != nullptr ? ZVStackFromObject(t_owner->GetStack().Get()) : nullptr;
    return t_own != nullptr && t_own != p_stack ? t_own->CardTakingKeys() : nullptr;
}

} // namespace

bool ZVStack::PressDefaultButton(uint32_t p_key)
{
    ZVCard *t_card = GetCurrentCard();
    if (t_card == nullptr)
        return false;
    ZVObject *t_default = t_card->GetDefaultButton();
    if (t_default == nullptr)
        t_default = t_card->GetInitialDefaultButton();
    ZVButton *t_button = ZVButtonCast(t_default);
    if (t_button == nullptr)
        return false;
    t_button->Activate(p_key);
    return true;
}

bool ZVStack::NavigateByArrow(uint32_t p_key, bool p_control)
{
    // Pulldown, popup and the other menu windows keep their arrows for their items.
    if (!g_engine.navigation_arrows || GetMode() >= kZVWindowModePulldown)
        return false;
    if (p_key == kZVKeyUp || p_key == kZVKeyDown)
    {
        bool t_back = p_key == kZVKeyUp;
        if (p_control)
            g_recent_cards.GoEnd(t_back);
        else
            g_recent_cards.GoRelative(t_back ? -1 : 1);
        return true;
    }
    uint32_t t_term = p_key == kZVKeyLeft ? (p_control ? kZVChunkTypeFirst : kZVChunkTypePrevious)
                                          : (p_control ? kZVChunkTypeLast : kZVChunkTypeNext);
    ZVCard *t_card = GetCardByChunk(t_term, nullptr, kZVChunkTypeCard);
    if (t_card != nullptr && t_card != GetCurrentCard())
        SetCard(t_card, true, true);
    return true;
}

// A closed or closing stack takes no keys; an open one hands them to its current card first.
ZVCard *ZVStack::CardTakingKeys()
{
    if (!IsOpen() || GetState(kZVStackStateClosing))
        return nullptr;
    return GetCurrentCard();
}

bool ZVStack::KeyDown(ZVStringRef p_text, uint32_t p_key)
{
    if (ZVCard *t_owner_card = MenuOwnerCard(this))
        return t_owner_card->KeyDown(p_text, p_key);
    ZVCard *t_card = CardTakingKeys();
    if (t_card == nullptr)
        return false;
    ZVObjectHandle t_self = GetHandle();
    if (t_card->KeyDown(p_text, p_key))
        return true;
    // A handler that closed or deleted the stack has used the key.
    if (!t_self.IsValid() || !IsOpen())
        return true;

    uint32_t t_modifiers = g_zv_input_services->get_modifier_state();
    bool t_control = (t_modifiers & kZVModifierControl) != 0;
    bool t_alt = (t_modifiers & kZVModifierOption) != 0;
    switch (p_key)
    {
    case kZVKeyReturn:
    case kZVKeyEnter:
        if (!t_control && !t_alt && PressDefaultButton(p_key))
            return true;
        break;
    case kZVKeyLeft:
    case kZVKeyRight:
    case kZVKeyUp:
    case kZVKeyDown:
        return NavigateByArrow(p_key, t_control);
    default:
    {
        Edit t_edit = EditOf(p_key, t_modifiers);
        if (t_edit != Edit::kNone && RunEdit(t_edit))
            return true;
        break;
    }
    }
    return t_self.IsValid() && HandleAcceleratorKey(p_key);
}

bool ZVStack::KeyUp(ZVStringRef p_text, uint32_t p_key)
{
    if (ZVCard *t_owner_card = MenuOwnerCard(this))
        return t_owner_card->KeyUp(p_text, p_key);
    ZVCard *t_card = CardTakingKeys();
    if (t_card == nullptr)
        return false;
    ZVObjectHandle t_self = GetHandle();
    bool t_handled = t_card->KeyUp(p_text, p_key);
    if (t_self.IsValid())
        ScrollToFocusedObject();
    return t_handled;
}
