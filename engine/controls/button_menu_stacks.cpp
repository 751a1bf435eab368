// The menu a menu button shows in a window of its own, and its life while open. The menu is a stack: one
// named by menuName, a list (combo boxes, and option menus under the Windows 95 look) whose one field holds
// the text's lines, or a stack of item buttons generated from the text, one level per submenu depth.
// Opening shows it in the window mode of the menu mode; from then on the button keeps the mouse (the
// screen grabs the pointer for its window) and hands every move, press and release over the menu to the
// menu stack, mapped into the menu's coordinates, so the item under the pointer arms itself; the release
// or a key (Return, Escape, arrows, mnemonics) ends the tracking with a choice or without one.
#include <algorithm>
#include <new>
#include <vector>

#include "engine/controls/button.h"
#include "engine/controls/button_menu_text.h"
#include "engine/controls/control_kinds.h"
#include "engine/controls/group.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/input_services.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/stack_list.h"
#include "engine/objects/stack_services.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/text/field.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

namespace
{

// The flag word of generated items: style rectangle, opaque, threeD, visible, traversalOn, autoArm,
// sharedHilite, showName, showHilite, armBorder. Without bit 2 an item is a check box.
constexpr uint32_t kItemFlags = 0x20156947;
// Separators: style rectangle, showBorder, threeD, visible, disabled.
constexpr uint32_t kSeparatorFlags = 0x1927;
// Both kinds are nonzero because 0 marks a button that no menu builder made; FindMenu,
// TakeMenuChoice and TrackMenuKey test for that.
constexpr uint32_t kItemKindItem = 1;
constexpr uint32_t kItemKindSeparator = 2;
// Levels run from 0 to this number, so the builder holds one more slot than it. Deeper items are
// clamped to the last level.
constexpr uint32_t kMaxLevel = 30;
// A list menu ignores the release that comes this soon after the click that opened it.
constexpr uint32_t kListReleaseIgnoreMs = 250;

// These are X11 keysyms. TrackMenuKey relies on their being 0xFF00 or more to tell them from
// letters, which it matches against mnemonics.
constexpr uint32_t kKeyTab = 0xFF09;
constexpr uint32_t kKeyReturn = 0xFF0D;
constexpr uint32_t kKeyEscape = 0xFF1B;
constexpr uint32_t kKeyLeft = 0xFF51;
constexpr uint32_t kKeyUp = 0xFF52;
constexpr uint32_t kKeyRight = 0xFF53;
constexpr uint32_t kKeyDown = 0xFF54;
constexpr uint32_t kKeyEnter = 0xFF8D;

// The process-wide menu state: how many menus are open (each open menu stores the count it raised), the
// button that opened the outermost one, when and where the last menu opened.
uint8_t s_open_menus = 0;
// A handle, not a pointer, so that a button deleted while its menu is open reads as no owner
// instead of leaving a dangling address.
ZVObjectHandle s_menu_owner;
uint32_t s_open_time = 0;
ZVPoint s_open_point = {0, 0};
// `popup button` opens the menu at the pointer even without a press.
bool s_open_at_pointer = false;

uint32_t NowMs()
{
    // The step through 64 bits lets the count wrap at 2^32 milliseconds, where a direct conversion
    // of too large a double would be undefined. Differences survive the wrap: opened at 4294967290
    // and released at 4, unsigned subtraction still gives 10.
    return uint32_t(uint64_t(ZVSystemGetTime() * 1000.0));
}

ZVStack *StackOf(const ZVObject *p_object)
{
    return ZVStackFromObject(const_cast<ZVObject *>(p_object)->GetStack().Get());
}

// A rectangle of a stack's content on the screen: the window shows the content at the stack's rectangle.
ZVRectangle ToScreen(ZVStack *p_stack, const ZVRectangle &p_rect)
{
    // Two shifts are added: from the stack's content to its window, then from the window to the
    // stack's place on the screen. MapPoint takes both off again for its target stack.
    ZVRectangle t_rect = g_zv_stack_services->stack_to_window_rect(p_stack, p_rect);
    t_rect.x = int16_t(t_rect.x + p_stack->GetRect().x);
    t_rect.y = int16_t(t_rect.y + p_stack->GetRect().y);
    return t_rect;
}

// A point of one stack's content in another's.
ZVPoint MapPoint(ZVStack *p_from, ZVStack *p_to, int32_t p_x, int32_t p_y)
{
    // The point travels through screen coordinates. With no window offsets, (10, 20) in a stack at
    // (100, 100) is (110, 120) on the screen, and in a menu at (90, 130) it is (20, -10), above
    // the menu. Undoing the target's side by subtracting its origin holds for a shift, not for a
    // scaling.
    ZVRectangle t_from = ToScreen(p_from, ZVRectangle{int16_t(p_x), int16_t(p_y), 1, 1});
    int32_t t_x = int32_t(t_from.x) - p_to->GetRect().x;
    int32_t t_y = int32_t(t_from.y) - p_to->GetRect().y;
    ZVRectangle t_origin = g_zv_stack_services->stack_to_window_rect(p_to, ZVRectangle{0, 0, 1, 1});
    t_x -= t_origin.x;
    t_y -= t_origin.y;
    // A point holds 16-bit coordinates. Without the clamp a far-off value could wrap round and
    // seem to lie inside the menu.
    return ZVPoint{int16_t(std::clamp(t_x, -32768, 32767)), int16_t(std::clamp(t_y, -32768, 32767))};
}

bool PointInStack(ZVStack *p_stack, ZVPoint p_point)
{
    // The far edges are outside: a menu 80 wide holds x from 0 to 79.
    return p_point.x >= 0 && p_point.y >= 0 && p_point.x < p_stack->GetRect().width &&
           p_point.y < p_stack->GetRect().height;
}

bool IsListMenu(const ZVButton *p_button)
{
    // This looks at the mode and the look alone. A button with a menuName can pass it too, so
    // callers that go on to use the list field also test HasMenuName.
    uint8_t t_mode = p_button->GetMenuMode();
    return t_mode == kZVButtonMenuModeComboBox ||
           (t_mode == kZVButtonMenuModeOption && g_engine.look_and_feel == kZVLookAndFeelWindows95);
}

bool HasMenuName(const ZVButton *p_button)
{
    return p_button->GetMenuName() != nullptr && !ZVNameIsEmpty(p_button->GetMenuName());
}

// The menu stack's first field (a list menu's list), or null.
ZVField *ListOf(ZVStack *p_menu)
{
    ZVCard *t_card = p_menu != nullptr ? p_menu->GetCurrentCard() : nullptr;
    return t_card != nullptr ? ZVFieldCast(t_card->GetObjectByNumber(1, kZVChunkTypeField, kZVCardLayerAny))
                             : nullptr;
}

// The pointer over a menu goes to its card: the engine's own pointer stays where the window that has it
// reported it, in the coordinates of the button's stack.
bool MenuMove(ZVStack *p_menu, int32_t p_x, int32_t p_y)
{
    // A closed menu or one without a card reports the move as not taken, which lets TrackMenuMove
    // go on to its own handling.
    ZVCard *t_card = p_menu->IsOpen() ? p_menu->GetCurrentCard() : nullptr;
    if (t_card == nullptr)
        return false;
    // A long menu scrolls by itself while the pointer rests on its strips or past its edge: the menu
    // takes the move, and its items see the pointer nowhere.
    if (p_menu->AutoScrollMenu(p_x, p_y))
    {
        t_card->MouseMove(-32767, -32767);
        return true;
    }
    return t_card->MouseMove(p_x, p_y);
}

bool MenuPress(ZVStack *p_menu, uint32_t p_button)
{
    ZVCard *t_card = p_menu->IsOpen() ? p_menu->GetCurrentCard() : nullptr;
    return t_card != nullptr && t_card->MouseDown(p_button);
}

bool MenuRelease(ZVStack *p_menu, uint32_t p_button)
{
    ZVCard *t_card = p_menu->IsOpen() ? p_menu->GetCurrentCard() : nullptr;
    return t_card != nullptr && t_card->MouseUp(p_button);
}

int32_t TextWidth(ZVObject *p_object, ZVStringRef p_text)
{
    if (p_text == nullptr || ZVStringIsEmpty(p_text))
        return 0;
    ZVRectangle t_measure = ZVObjectMeasureText(p_object, p_text);
    // Without a font (nothing to measure with) each character counts as this wide.
    if (t_measure.width == 0 && t_measure.height == 0)
        return int32_t(ZVStringGetLength(p_text)) * 7;
    return t_measure.width;
}

} // namespace

// ---- Generating the menu stacks.

class ZVButtonMenuBuilder : public ZVButtonMenuCallback
{
  public:
    ZVButtonMenuBuilder(ZVButton *p_button, uint32_t p_item_flags) : m_button(p_button), m_item_flags(p_item_flags)
    {
        // Level 0 exists from the start and belongs to the menu button itself, so End makes a menu
        // stack even when no item was added. Deeper levels belong to the item they open from.
        m_levels[0].owner = p_button;
        m_text_height = int32_t(ZVObjectGetEffectiveTextHeight(p_button));
    }
    ~ZVButtonMenuBuilder() override
    {
        // Items of levels never closed (memory ran out) belong to no stack.
        for (Level &t_level : m_levels)
            for (ZVButton *t_item : t_level.items)
                delete t_item;
    }

    bool Item(const ZVMenuItem &p_item) override
    {
        // For the depths 0, 1, 1, 0 the second item opens level 1 under the first, the third joins
        // it, and the fourth lays level 1 out as a submenu before it joins level 0. A jump from 0
        // to 3 opens level 1 only, and a first item of depth 1 stays in level 0, having nothing to
        // open from.
        uint32_t t_depth = std::min(p_item.depth, kMaxLevel);
        // One level at a time, and only under an item to open it from.
        if (t_depth > 0 && int32_t(t_depth) > m_depth && m_depth < int32_t(kMaxLevel) &&
            !m_levels[m_depth].items.empty())
        {
            // The slot may have served an earlier submenu of the same depth, so its family number
            // and widths are reset, or the new submenu would inherit the old one's width.
            Level &t_next = m_levels[m_depth + 1];
            t_next.owner = m_levels[m_depth].items.back();
            t_next.items.clear();
            t_next.family = 1;
            t_next.widest_label = 0;
            t_next.widest_accelerator = 0;
            m_depth += 1;
        }
        // Deeper levels are laid out now, before the new item joins, because closing one also
        // widens the level above it to fit the item that owns the submenu.
        while (int32_t(t_depth) < m_depth)
            CloseLevel();
        Level &t_level = m_levels[m_depth];
        // Until CloseLevel puts the item into a stack, the level's list is what owns it, and the
        // destructor deletes what is still listed there.
        ZVButton *t_item = new (std::nothrow) ZVButton();
        if (t_item == nullptr)
            return false;
        // Items hear no scripts: the choice is the menu button's to report.
        t_item->SetState(kZVObjectStateNoMessages, true);
        // The tag becomes the item's name. When the menu carries tags, the name is what a choice
        // reports in place of the label.
        ZVAutoRelease<ZVNameRef> t_name;
        if (ZVNameCreate(p_item.tag, t_name.Out()))
            t_item->SetName(t_name.Get());
        ZVAutoRelease<ZVStringRef> t_label;
        if (ZVStringMutableCopy(p_item.label, t_label.Out()))
        {
            for (uint32_t i = 0; i < ZVStringGetLength(t_label.Get()); i++)
                if (ZVStringGetCharAtIndex(t_label.Get(), i) == '\t')
                {
                    // One character goes out and one comes in at the same index, so the length and
                    // the mnemonic's position in the label stay as they were.
                    ZVStringRemove(t_label.Get(), ZVRange{i, 1});
                    ZVStringInsertChar(t_label.Get(), i, u' ');
                }
            t_item->m_label = ZVValueRetain(t_label.Get());
        }
        t_item->m_menu_mouse_button = m_button->m_menu_mouse_button;
        t_item->m_menu_item_kind = kItemKindItem;
        // A placeholder: CloseLevel gives all items of a level the same width once the widest one
        // is known.
        t_item->m_rect.width = 1;
        // The first character alone decides, so both "-" and "-more" become separators.
        bool t_separator = ZVStringGetLength(p_item.label) != 0 && ZVStringGetCharAtIndex(p_item.label, 0) == '-';
        if (t_separator)
        {
            t_item->m_flags = kSeparatorFlags;
            // CloseLevel recognises a separator by this height, so the number here and
            // kSeparatorHeight there have to change together.
            t_item->m_rect.height = 2;
            t_item->m_menu_item_kind = kItemKindSeparator;
            // A separator also ends a radio group: radio items above the first separator get
            // family 1, those between it and the next get family 2, so each group keeps its own
            // choice.
            t_level.family += 1;
            t_level.items.push_back(t_item);
            return false;
        }
        // This assigns the whole flag word, so it has to come before the disabled, hilite and
        // radio steps, each of which changes the state it sets up.
        t_item->m_flags = m_item_flags | (t_item->m_label != nullptr ? kZVButtonFlagHasLabel : 0);
        t_item->m_rect.height = uint16_t(std::max(1, m_text_height + 4));
        if ((p_item.flags & kZVMenuItemFlagDisabled) != 0)
            t_item->m_flags |= kZVObjectFlagDisabled;
        if ((p_item.flags & kZVMenuItemFlagOn) != 0)
            t_item->SetCardHilite(0, 1);
        if ((p_item.flags & kZVMenuItemFlagRadio) != 0)
        {
            t_item->m_family = uint16_t(std::min<uint32_t>(t_level.family, kZVButtonFamilyMax));
            t_item->m_flags = (t_item->m_flags & ~kZVButtonFlagStyleMask) | kZVButtonStyleRadio;
        }
        // Option menus get no mnemonics. Elsewhere the position, counted from 1, is capped at 255
        // to fit its byte.
        if (m_button->m_menu_mode != kZVButtonMenuModeOption)
            t_item->m_mnemonic = uint8_t(std::min<uint32_t>(p_item.mnemonic, 255));
        if (m_button->m_menu_mode == kZVButtonMenuModePulldown && p_item.accelerator_key != 0)
        {
            // The accelerator is registered for the menu button, not for the item, so FreeMenu can
            // take all of a menu's accelerators back with one call on the button. The item keeps a
            // copy of the key, and its text is formatted from the key as written, before folding.
            uint32_t t_key = ZVU_fold_key_code(p_item.accelerator_key);
            g_stack_list.AddAccelerator(m_button, m_button->GetStack().Get(), t_key, p_item.accelerator_modifiers);
            t_item->m_accelerator_key = uint16_t(t_key);
            t_item->m_accelerator_modifiers = p_item.accelerator_modifiers;
            ZVAutoRelease<ZVStringRef> t_text;
            if (ZVButtonFormatAcceleratorText(p_item.accelerator_key, p_item.accelerator_name,
                                              p_item.accelerator_modifiers, t_text.Out()))
                t_item->SetAcceleratorText(t_text.Get());
        }
        // Widths are measured with the menu button's font, since the item is in no stack yet from
        // which it could take one.
        t_level.widest_label = std::max(t_level.widest_label, TextWidth(m_button, t_item->m_label));
        if (t_item->m_accelerator_text != nullptr)
            t_level.widest_accelerator =
                std::max(t_level.widest_accelerator, TextWidth(m_button, t_item->m_accelerator_text));
        t_level.items.push_back(t_item);
        return false;
    }

    void End(bool p_any_tag) override
    {
        // The innermost open level closes first and the menu button's own level last, which leaves
        // m_depth at -1. A builder therefore serves a single parse.
        while (m_depth >= 0)
            CloseLevel();
        // The tag flag is handed on only now, because CopyTagFlag walks the finished stacks, which
        // do not exist before the levels are closed.
        m_button->m_tag_flag = p_any_tag;
        CopyTagFlag(m_button->GetMenuStack(), p_any_tag);
    }

  private:
    struct Level
    {
        ZVButton *owner = nullptr;
        std::vector<ZVButton *> items;
        uint32_t family = 1;
        int32_t widest_label = 0;
        int32_t widest_accelerator = 0;
    };

    static void CopyTagFlag(ZVStack *p_menu, bool p_flag)
    {
        ZVCard *t_card = p_menu != nullptr ? p_menu->GetCurrentCard() : nullptr;
        if (t_card == nullptr)
            return;
        uint32_t t_count = 0;
        t_card->CountObjects(kZVChunkTypeButton, kZVCardLayerAny, nullptr, t_count, false);
        // Object numbers start at 1. Only items that open a submenu receive the flag, and the walk
        // goes down through their menus, so every button that may add its name or label to a pick
        // path knows which of the two to use.
        for (uint32_t i = 1; i <= t_count; i++)
            if (ZVButton *t_item = ZVButtonCast(t_card->GetObjectByNumber(i, kZVChunkTypeButton, kZVCardLayerAny)))
                if (t_item->GetMenuMode() == kZVButtonMenuModeCascade)
                {
                    t_item->m_tag_flag = p_flag;
                    CopyTagFlag(t_item->GetMenuStack(), p_flag);
                }
    }

    // Lays the level's items out in a new menu stack owned by the level's owner.
    void CloseLevel()
    {
        // The level's items pass from the list into a ring, and the ring into a new stack. The
        // steps depend on their order: the width needs all items, the positions need the width,
        // and the stack's size needs the last position.
        Level &t_level = m_levels[m_depth];
        ZVButton *t_owner = t_level.owner;
        int32_t t_owner_width = 0;
        if (m_depth > 0 && t_owner->GetName() != nullptr)
            t_owner_width = TextWidth(m_button, ZVNameGetString(t_owner->GetName()));
        bool t_checks = (m_item_flags & kZVButtonFlagStyleMask) != kZVButtonStyleRectangle;
        // With a label of 60 and an accelerator of 30 the width starts at 102. Margins of 4 on
        // each side make it 110, and in a menu with marks another 4 + 13 for the check box make it
        // 127.
        int32_t t_width = t_level.widest_label + t_level.widest_accelerator + 12;
        // This is the inset on all four sides: the first item starts at it in x and y, and the
        // stack's size below adds it twice in each direction.
        int32_t t_x0 = g_engine.look_and_feel == kZVLookAndFeelMacintosh ? 1 : 2;
        constexpr int32_t kSeparatorHeight = 2;
        constexpr int32_t kSeparatorSpace = 2;
        t_width += (m_button->m_left_margin & 0xFF) + (m_button->m_right_margin & 0xFF);
        if (t_checks)
            t_width += m_button->m_left_margin + 13;
        // The menu is made no narrower than this part of its button: a button 150 wide and 20 high
        // asks for at least 118.
        if (g_engine.look_and_feel == kZVLookAndFeelMacintosh && m_button->m_menu_mode == kZVButtonMenuModeOption)
            t_width = std::max(t_width, int32_t(m_button->m_rect.width) - m_button->m_rect.height - 12);
        // With an inset of 2 and items 18 high, the first item lies at 2, a separator after it at
        // 22 and the next item at 26. If that is the last one, t_y ends at 44 and the stack is 46
        // high.
        int32_t t_y = t_x0;
        ZVObject *t_ring = nullptr;
        for (ZVButton *t_item : t_level.items)
        {
            bool t_separator = t_item->m_rect.height == kSeparatorHeight;
            if (t_separator)
                t_y += kSeparatorSpace;
            t_item->m_rect = ZVRectangle{int16_t(t_x0), int16_t(t_y), uint16_t(std::max(1, t_width)),
                                         t_item->m_rect.height};
            t_y += t_item->m_rect.height + (t_separator ? kSeparatorSpace : 0);
            // AppendTo may change the head it is given, as it must for the first item, so the ring
            // is read back from it after each call.
            ZVListNode *t_head = t_ring;
            t_item->AppendTo(t_head);
            t_ring = static_cast<ZVObject *>(t_head);
        }
        // The ring owns the items from here on. Items left in the list would be deleted a second
        // time by the destructor.
        t_level.items.clear();
        ZVStack *t_stack = ZVStackCreate();
        if (t_stack != nullptr)
        {
            // The owner is how a submenu leads back to the item it opened from: TakeMenuChoice
            // climbs through it, and FreeMenu destroys only a menu whose owner is the button
            // itself.
            t_stack->SetOwner(t_owner);
            // Nothing a generated menu does reaches a script but the owner's own messages.
            t_stack->SetState(kZVObjectStateNoMessages, true);
            t_stack->InitMenuStack(t_ring, uint16_t(std::clamp(2 * t_x0 + t_width, 1, 32767)),
                                   uint16_t(std::clamp(t_y + t_x0, 1, 32767)));
            if (ZVCard *t_card = t_stack->GetCurrentCard())
                t_card->SetState(kZVObjectStateNoMessages, true);
            if (g_dispatcher != nullptr)
                g_dispatcher->AppendMenuStack(t_stack);
            t_owner->m_menu_stack.Set(t_stack);
            // The owner of a deeper level was made as a plain item and becomes a cascade here. At
            // level 0 the owner is the menu button, whose mode and style must stay as they are.
            if (m_depth > 0)
            {
                t_owner->m_menu_mode = kZVButtonMenuModeCascade;
                t_owner->m_flags = (t_owner->m_flags & ~kZVButtonFlagStyleMask) | kZVButtonStyleMenu;
                // With the menu style the item loses its check box style, so its left margin grows
                // by the same 13 plus margin that the level's width reserved for the box.
                if (t_checks)
                    t_owner->m_left_margin = int16_t(t_owner->m_left_margin + m_button->m_left_margin + 13);
            }
            t_stack->AddMenuButton(t_owner);
        }
        else
        {
            // No stack to hold them: the items go.
            while (t_ring != nullptr)
            {
                // Each item is unlinked before it is deleted, so the ring never points at freed
                // memory. The head comes back null after the last one, which ends the loop.
                ZVListNode *t_head = t_ring;
                ZVObject *t_item = static_cast<ZVObject *>(t_ring->RemoveFrom(t_head));
                t_ring = static_cast<ZVObject *>(t_head);
                delete t_item;
            }
        }
        m_depth -= 1;
        // The parent level has to fit its submenu's owner plus 16. It can still grow here because
        // it is laid out after all the levels below it.
        if (m_depth >= 0)
            m_levels[m_depth].widest_label = std::max(m_levels[m_depth].widest_label, t_owner_width + 16);
    }

    ZVButton *m_button;
    uint32_t m_item_flags;
    Level m_levels[kMaxLevel + 1];
    int32_t m_depth = 0;
    int32_t m_text_height = 0;
};

// ---- Preparing and freeing.

ZVStack *ZVButton::GetMenuStack() const
{
    // The result is null both when no menu was made and when the stack has been destroyed since,
    // so callers test it at each use.
    return ZVStackFromObject(m_menu_stack.Get());
}

bool ZVButton::IsMenuOpen() const
{
    ZVStack *t_menu = GetMenuStack();
    return t_menu != nullptr && t_menu->IsOpen();
}

// Makes the menu on first need and keeps it for later calls. The result tells whether there is a
// menu stack to open. With p_force a menu made from text is built again, unless it is open.
bool ZVButton::FindMenu(bool p_force)
{
    // An item of a generated menu has no text of its own: its submenu was made with its menu.
    if (m_menu_item_kind != 0)
        return GetMenuStack() != nullptr;
    if (HasMenuName(this))
    {
        if (GetMenuStack() == nullptr)
        {
            ZVStack *t_own = StackOf(this);
            // Messages are locked while the stack is searched for, since finding it by name may
            // bring it in. The earlier value is put back rather than false, because the caller may
            // have locked them already.
            bool t_locked = g_engine.lock_messages;
            g_engine.lock_messages = true;
            ZVStack *t_found = t_own != nullptr ? ZVStackFindStackByNameFrom(t_own, m_menu_name) : nullptr;
            g_engine.lock_messages = t_locked;
            // A button's own stack is refused as its menu.
            if (t_found != nullptr && t_found != t_own)
            {
                m_menu_stack.Set(t_found);
                t_found->AddMenuButton(this);
            }
        }
        return GetMenuStack() != nullptr;
    }
    if (m_menu_text == nullptr || ZVStringIsEmpty(m_menu_text) || GetStoredStyle() != kZVButtonStyleMenu)
        return false;
    if (IsTabbed())
    {
        // The text of a tabbed button holds its tabs: it is split into them and no menu stack is
        // made.
        SplitTabLines();
        return false;
    }
    // Freeing first makes the code below build from the current text. An open menu is left alone
    // and simply found again.
    if (p_force && !IsMenuOpen())
        FreeMenu(true);
    if (GetMenuStack() != nullptr)
        return true;
    if (IsListMenu(this))
    {
        // An empty list still counts as one line, so neither the field nor its stack ends up
        // without height.
        ZVButtonLines t_lines = SplitMenuLines();
        uint32_t t_count = std::max<uint32_t>(t_lines.Count(), 1);
        int32_t t_text_height = std::max<int32_t>(ZVObjectGetEffectiveTextHeight(this), 1);
        uint32_t t_shown = t_count;
        // With 20 lines, menuLines of 8 and a text height of 15, the list scrolls and shows 8
        // lines: 120 high, in a stack of 124. A menuLines of 0 still shows one line.
        SetState(kZVButtonStateListScrolls, m_menu_lines < t_count);
        if (m_menu_lines < t_count)
            t_shown = std::max<uint32_t>(m_menu_lines, 1);
        int32_t t_height = int32_t(t_shown) * t_text_height;
        ZVField *t_list = ZVFieldCast(ZVFieldCreate());
        // The stack is tried only once the list exists, so the one test below covers both
        // failures. Deleting a null list has no effect.
        ZVStack *t_stack = t_list != nullptr ? ZVStackCreate() : nullptr;
        if (t_stack == nullptr)
        {
            delete t_list;
            return false;
        }
        t_list->SetupAsMenuList(this, m_menu_text, uint16_t(t_text_height), GetState(kZVButtonStateListScrolls));
        t_list->SetState(kZVObjectStateNoMessages, true);
        // The inset leaves a rim of the stack visible round the list: with an inset of 1, a stack
        // 124 high holds a field 122 high.
        int32_t t_inset = g_engine.look_and_feel == kZVLookAndFeelMotif ? 2 : 1;
        t_list->SetRect(ZVRectangle{int16_t(t_inset), int16_t(t_inset),
                                    uint16_t(std::max(1, int32_t(m_rect.width) - 2 * t_inset)),
                                    uint16_t(std::max(1, t_height + 4 - 2 * t_inset))});
        t_stack->SetOwner(this);
        t_stack->SetState(kZVObjectStateNoMessages, true);
        t_stack->InitMenuStack(t_list, std::max<uint16_t>(m_rect.width, 1), uint16_t(std::clamp(t_height + 4, 1, 32767)));
        if (ZVCard *t_card = t_stack->GetCurrentCard())
            t_card->SetState(kZVObjectStateNoMessages, true);
        if (g_dispatcher != nullptr)
            g_dispatcher->AppendMenuStack(t_stack);
        m_menu_stack.Set(t_stack);
        t_stack->AddMenuButton(this);
    }
    else
    {
        // A disabled button passes its flag on to all its items, on top of those disabled in the
        // text.
        uint32_t t_flags = (m_flags & kZVObjectFlagDisabled) | kItemFlags;
        ZVButtonLines t_lines = SplitMenuLines();
        for (uint32_t i = 0; i < t_lines.Count(); i++)
        {
            ZVStringRef t_line = t_lines[i];
            uint32_t t_length = ZVStringGetLength(t_line);
            // A line marks its item when it starts with "!" or with "(!". One such line is enough,
            // so that all items of the menu leave the same room for a check box.
            if ((t_length > 0 && ZVStringGetCharAtIndex(t_line, 0) == '!') ||
                (t_length > 1 && ZVStringGetCharAtIndex(t_line, 0) == '(' && ZVStringGetCharAtIndex(t_line, 1) == '!'))
            {
                // Marks make every item a check box.
                t_flags &= ~uint32_t(0x4);
                break;
            }
        }
        // The builder sets m_menu_stack from its End callback, so the result is read from there
        // afterwards. If parsing fails, items not yet in a stack go with the builder.
        ZVButtonMenuBuilder t_builder(this, t_flags);
        if (!ZVButtonParseMenuString(m_menu_text, &t_builder, m_menu_mode))
            return false;
    }
    DropTabLines();
    return GetMenuStack() != nullptr;
}

void ZVButton::FreeMenu(bool p_always)
{
    ZVStack *t_menu = GetMenuStack();
    // An open menu is not freed; the caller has to close it first. When the stack is already gone,
    // only the handle is cleared.
    if (t_menu == nullptr || t_menu->IsOpen())
    {
        if (t_menu == nullptr)
            m_menu_stack.Release();
        return;
    }
    if (!HasMenuName(this))
    {
        // Without p_always, a button whose text has become empty keeps the menu it has.
        if (!p_always && (m_menu_text == nullptr || ZVStringIsEmpty(m_menu_text)))
            return;
        // Every accelerator the items registered for this button goes with them.
        g_stack_list.RemoveAccelerators(this, nullptr);
        // The removal above works by button and so takes the button's own accelerator as well,
        // which is put back here.
        if (m_accelerator_key != 0)
            InstallAccelerator(StackOf(this));
        t_menu->RemoveMenuButton(this);
        // From here on GetMenuStack gives null and the next FindMenu builds a new menu, even while
        // the old stack still waits to be destroyed.
        m_menu_stack.Release();
        // The stack goes from the main loop: a script of this very menu may be running.
        if (g_dispatcher != nullptr && t_menu->GetOwner() == this)
        {
            // The owner is cleared first so that the waiting stack no longer leads back to this
            // button, which may be gone before the stack is. If the stack cannot be queued, it is
            // destroyed at once.
            t_menu->SetOwner(nullptr);
            if (!g_dispatcher->QueueStackToDestroy(t_menu))
                g_dispatcher->DestroyStack(t_menu, true);
        }
        return;
    }
    // A named menu stack stays; only what this button installed of it goes.
    t_menu->RemoveCardAccelerators(StackOf(this));
    t_menu->RemoveMenuButton(this);
    m_menu_stack.Release();
}

void ZVButton::PrepareNamedMenu()
{
    // The accelerators on a named menu's cards are installed into the button's own stack ahead of
    // any opening, so that the keys are known there while the menu is still closed. FreeMenu
    // removes them again.
    if (!HasMenuName(this) || !FindMenu(false))
        return;
    if (ZVStack *t_own = StackOf(this))
        GetMenuStack()->InstallCardAccelerators(t_own);
}

// ---- Opening.

void ZVButton::OpenMenu(bool p_from_click)
{
    ZVStack *t_default = ZVStackFromObject(ZVEngineGetDefaultStack());
    ZVStack *t_own = StackOf(this);
    if (!IsOpen() || t_default == nullptr || t_own == nullptr)
        return;
    // Setting the focus and opening the menu can run scripts, and a script may delete this button.
    // The handle is tested after each such step before any member is touched.
    ZVObjectHandle t_self = GetHandle();
    bool t_cascade = m_menu_mode == kZVButtonMenuModeCascade;
    ZVStack *t_window_stack = t_cascade ? t_own : t_default;
    // Window modes are compared by their order: a button in a window whose mode is pulldown or
    // beyond does not take the keyboard focus here.
    if (GetFlag(kZVObjectFlagTraversalOn) && !GetState(kZVControlStateFocused) &&
        t_window_stack->GetMode() < kZVWindowModePulldown)
        if (ZVCard *t_card = ZVCardCast(GetCurrentCardObject()))
            t_card->SetKeyboardFocus(this);
    if (!t_self.IsValid() || !FindMenu(false))
        return;
    ZVStack *t_menu = GetMenuStack();
    if (t_menu == nullptr || t_menu->IsOpen())
        return;

    // The open state is set before the window is shown. EndMouseGrab depends on it: without the
    // state it would return early and leave the count of open menus too high.
    SetState(kZVButtonStateArmed | kZVButtonStateMenuOpen, true);
    // The first menu to open owns the tracking; an owner whose menu closed without saying so gives way.
    if (ZVButtonGetOpenMenuOwner() == nullptr)
        s_menu_owner.Set(this);
    // The count is a byte and stops at 255 instead of wrapping to 0.
    if (s_open_menus < UINT8_MAX)
        s_open_menus += 1;
    // A pulldown opened first has depth 1 and its submenu depth 2. While the count exceeds a
    // button's own depth, a submenu of it is open, and TrackMenuRelease hands the release down.
    m_menu_depth = s_open_menus;

    // A generated submenu item, a cascade with autoArm, does not grab the pointer, because the
    // outermost button holds the grab already. EndMouseGrab repeats this test so that such an item
    // does not release a grab it never took.
    if (p_from_click && !(t_cascade && GetFlag(kZVButtonFlagAutoArm)) && g_engine.screen != nullptr)
        g_engine.screen->GrabPointer((m_menu_mode == kZVButtonMenuModePopup ? t_default : t_own)->GetWindow());

    // The rectangle on the screen from which the menu opens. An option menu narrows it to the part
    // beside the label, and a popup replaces it altogether.
    ZVRectangle t_rect = ToScreen(t_own, m_rect);
    if (m_menu_mode == kZVButtonMenuModeOption && g_engine.look_and_feel != kZVLookAndFeelWindows95)
    {
        if (g_engine.look_and_feel == kZVLookAndFeelMotif)
        {
            if (t_rect.width > 24)
                t_rect.width = uint16_t(t_rect.width - 24);
        }
        else if (t_rect.height < t_rect.width)
        {
            t_rect.width = uint16_t(t_rect.width - t_rect.height);
            t_rect.x = int16_t(t_rect.x + 2);
        }
        // Outside Motif, an option button 150 wide and 20 high at x 100 becomes 130 wide at 102. A
        // label 30 wide then leaves 100 at 132. The label is capped at the width, so the
        // subtraction cannot go below 0.
        int32_t t_label_width = std::min<int32_t>(m_label_width, t_rect.width);
        t_rect.x = int16_t(t_rect.x + t_label_width);
        t_rect.width = uint16_t(t_rect.width - t_label_width);
    }
    t_menu->SetMenuItemPosition(m_menu_history, uint16_t(m_rect.height / 2));
    uint32_t t_position = 0;
    if (m_menu_mode == kZVButtonMenuModePopup)
    {
        // A popup opens with its top-left corner at the pointer.
        ZVPoint t_at = m_last_mouse;
        // Without a press or a popup command, as when a key opens it, the pointer says nothing
        // about the button, so the menu opens at the button's lower left corner.
        if (!GetState(kZVControlStatePressed) && !s_open_at_pointer)
            t_at = ZVPoint{int16_t(m_rect.x), int16_t(m_rect.y + m_rect.height)};
        ZVRectangle t_point = ToScreen(t_own, ZVRectangle{t_at.x, t_at.y, 1, 1});
        t_rect = ZVRectangle{t_point.x, t_point.y, t_menu->GetRect().width, t_menu->GetRect().height};
        t_position = kZVWindowPositionExactRect;
    }
    t_menu->OpenInMode(t_rect, m_menu_mode, nullptr, t_position, 0);
    if (!t_self.IsValid())
        return;
    if (IsListMenu(this) && !HasMenuName(this))
        if (ZVField *t_list = ListOf(t_menu))
        {
            int32_t t_line = m_menu_history;
            t_list->SetHilitedLines(&t_line, 1);
            t_list->Redraw();
        }
    // The pointer is mapped after the menu opens, since the result depends on where the menu's
    // window was placed.
    ZVPoint t_mapped = MapPoint(t_own, t_menu, m_last_mouse.x, m_last_mouse.y);
    if (t_menu->IsOpen())
    {
        // This first move arms the item already under the pointer, without waiting for the mouse
        // to move.
        MenuMove(t_menu, t_mapped.x, t_mapped.y);
        // Opened from the keyboard: the first item has the focus.
        if (!GetState(kZVControlStatePressed))
            if (ZVCard *t_card = t_menu->GetCurrentCard())
                t_card->MoveKeyboardFocus(false, true);
    }
    if (!t_self.IsValid())
        return;
    Redraw();
    // Both are noted at the end, so that time spent opening does not use up the interval in which
    // a list ignores the release. The point is in the coordinates of the button's own stack, like
    // m_last_mouse, with which TrackMenuRelease compares it.
    s_open_point = m_last_mouse;
    s_open_time = NowMs();
}

// ---- Closing.

void ZVButton::EndMouseGrab(bool p_cancelled, bool p_notify)
{
    // A grab of another sort, not the menu's, is the base class's to end, and the menu is left as
    // it is.
    if (GetState(kZVObjectStateGrab))
    {
        ZVObject::EndMouseGrab(p_cancelled, p_notify);
        return;
    }
    // This makes a second call do nothing, so each opening lowers the count of open menus once.
    if (!GetState(kZVButtonStateMenuOpen))
        return;
    ZVObjectHandle t_self = GetHandle();
    if (!(m_menu_mode == kZVButtonMenuModeCascade && GetFlag(kZVButtonFlagAutoArm)) && g_engine.screen != nullptr)
        g_engine.screen->UngrabPointer();
    // Without p_notify the button stays armed. The Left key uses this: the submenu closes, but the
    // item that opened it remains the current one.
    if (p_notify)
    {
        SetState(kZVButtonStateArmed, false);
        m_hover = 0;
    }
    // The state goes before the menu is closed, so a call that comes back here during the closing
    // stops at the test above.
    SetState(kZVButtonStateMenuOpen | kZVButtonStateReleasedOnce, false);
    if (s_open_menus > 0)
        s_open_menus -= 1;
    Redraw();
    ZVStack *t_menu = GetMenuStack();
    if (t_menu != nullptr)
    {
        ZVCard *t_card = t_menu->GetCurrentCard();
        // A submenu opened from this menu closes first.
        if (t_card != nullptr)
        {
            // Each item with an open submenu ends its own tracking the same way, which closes
            // menus from the innermost outwards and lowers the count once for each.
            uint32_t t_count = 0;
            t_card->CountObjects(kZVChunkTypeButton, kZVCardLayerAny, nullptr, t_count, false);
            for (uint32_t i = 1; i <= t_count; i++)
            {
                ZVButton *t_item = ZVButtonCast(t_card->GetObjectByNumber(i, kZVChunkTypeButton, kZVCardLayerAny));
                if (t_item != nullptr && t_item->GetState(kZVButtonStateMenuOpen))
                    t_item->EndMouseGrab(p_cancelled, p_notify);
            }
            // The current card is read again, since closing the submenus may have changed it.
            if (p_notify && !GetState(kZVControlStatePressed) && t_menu->GetCurrentCard() != nullptr)
                t_menu->GetCurrentCard()->UnfocusKeyboard();
        }
        if (t_menu->IsOpen())
            t_menu->Close();
    }
    (void)t_self;
}

void ZVButton::CloseMenu(bool p_disarm)
{
    ZVObjectHandle t_self = GetHandle();
    EndMouseGrab(true, p_disarm);
    // Only the button that owns the tracking gives it up. Closing a submenu leaves the outermost
    // button in charge.
    if (t_self.IsValid() && s_menu_owner.Get() == this)
        s_menu_owner.Release();
}

bool ZVButton::PointInOpenMenus(int32_t p_x, int32_t p_y) const
{
    ZVStack *t_own = StackOf(this);
    ZVStack *t_menu = GetMenuStack();
    if (t_own == nullptr || t_menu == nullptr || !t_menu->IsOpen())
        return false;
    // The point arrives in the coordinates of this button's stack, so it is mapped into the menu
    // before the test.
    if (PointInStack(t_menu, MapPoint(t_own, t_menu, p_x, p_y)))
        return true;
    ZVCard *t_card = t_menu->GetCurrentCard();
    if (t_card == nullptr)
        return false;
    uint32_t t_count = 0;
    t_card->CountObjects(kZVChunkTypeButton, kZVCardLayerAny, nullptr, t_count, false);
    for (uint32_t i = 1; i <= t_count; i++)
    {
        ZVButton *t_item = ZVButtonCast(t_card->GetObjectByNumber(i, kZVChunkTypeButton, kZVCardLayerAny));
        if (t_item != nullptr && t_item->IsMenuOpen())
        {
            // A submenu's item lies in this menu, so the recursive call expects the point in this
            // menu's coordinates. Each level down maps it one step further.
            ZVPoint t_in = MapPoint(t_own, t_menu, p_x, p_y);
            if (t_item->PointInOpenMenus(t_in.x, t_in.y))
                return true;
        }
    }
    return false;
}

void ZVButton::TakeMenuChoice(ZVStringRef p_text, uint32_t p_item)
{
    // Takes the choice in one of three ways: option menus and combo boxes also take over the
    // label, a generated submenu item passes a path to the outermost button, and other buttons
    // report the text as it is.
    ZVObjectHandle t_self = GetHandle();
    if (m_menu_mode == kZVButtonMenuModeOption || m_menu_mode == kZVButtonMenuModeComboBox)
    {
        ZVAutoRelease<ZVStringRef> t_previous;
        // The old line is copied before menuHistory changes, because the report carries the
        // previous choice along with the new one.
        CopySelectedLine(t_previous.Out());
        // The property change is signalled only for a different item, while the report below is
        // sent even when the same item is picked again.
        if (p_item != 0 && p_item != m_menu_history)
        {
            m_menu_history = uint16_t(std::min<uint32_t>(p_item, UINT16_MAX));
            SignalPropertyChanged(kZVPropertyIdMenuHistory);
        }
        ZVStringRef t_old_label = m_label;
        // The new text is retained before the old label is released, which keeps it alive if both
        // are the same string.
        m_label = ZVValueRetain(p_text);
        ZVValueRelease(t_old_label);
        SetFlag(kZVButtonFlagHasLabel, !ZVStringIsEmpty(p_text));
        SetComboEntryText(p_text);
        Redraw();
        ReportMenuPick(p_text, t_previous.Get() != nullptr ? t_previous.Get() : kZVEmptyString);
        return;
    }
    if (p_item != 0 && m_menu_item_kind == 0 && (m_menu_text != nullptr || HasMenuName(this)))
        m_menu_history = uint16_t(std::min<uint32_t>(p_item, UINT16_MAX));
    // An item of a generated menu that opened a submenu: the path goes to the outermost button, from the
    // main loop, once this menu's tracking is over.
    if (m_menu_mode == kZVButtonMenuModeCascade && m_menu_text == nullptr && !HasMenuName(this))
    {
        // The path grows at the front. If "Notes" is picked in the submenu of "Recent", which lies
        // in the menu of a button "File", the result is "Recent|Notes": the climb stops at the
        // first button that is not a cascade, and that one adds no part.
        ZVAutoRelease<ZVStringRef> t_path(ZVValueRetain(p_text));
        ZVButton *t_item = this;
        ZVButton *t_outer = this;
        while (t_item != nullptr && t_item->GetMenuMode() == kZVButtonMenuModeCascade)
        {
            ZVStack *t_lies_in = StackOf(t_item);
            ZVButton *t_owner = t_lies_in != nullptr ? ZVButtonCast(t_lies_in->GetOwner()) : nullptr;
            if (t_owner == nullptr)
                break;
            ZVStringRef t_component = t_item->m_label != nullptr ? t_item->m_label : kZVEmptyString;
            if (t_item->m_tag_flag && t_item->GetName() != nullptr && !ZVNameIsEmpty(t_item->GetName()))
                t_component = ZVNameGetString(t_item->GetName());
            ZVAutoRelease<ZVStringRef> t_joined;
            if (!ZVStringFormat(t_joined.Out(), "%@|%@", t_component, t_path.Get()))
                return;
            t_path.Reset(t_joined.Take());
            // Each owner on the way is marked, so that its release or key handler, which regains
            // control after this, closes its menu without taking a choice of its own.
            t_owner->SetState(kZVButtonStateCascadePicked, true);
            t_outer = t_owner;
            t_item = t_owner;
        }
        if (t_outer == this)
        {
            ReportMenuPick(t_path.Get(), nullptr);
            return;
        }
        // A pick handler that accepts the path ends the matter. Otherwise the message is queued
        // rather than sent, since the outer menus are still in the middle of tracking.
        if (t_outer->m_pick_handler != nullptr && t_outer->m_pick_handler->OnMenuPick(t_outer, t_path.Get(), nullptr))
            return;
        if (g_engine.screen != nullptr)
            g_engine.screen->AddPendingMessageWithArgs(t_outer, kZVNameMenuPick, t_path.Get(), nullptr);
        return;
    }
    ReportMenuPick(p_text, nullptr);
}

// ---- Tracking.

bool ZVButton::TrackMenuMove(int32_t p_x, int32_t p_y)
{
    // The position is kept before anything can return, because the press and release handlers get
    // no coordinates and use the last move. Every path returns true: while tracking, the button
    // takes all moves.
    m_last_mouse = ZVPoint{int16_t(p_x), int16_t(p_y)};
    ZVStack *t_own = StackOf(this);
    ZVStack *t_menu = GetMenuStack();
    if (t_own == nullptr || t_menu == nullptr || !t_menu->IsOpen())
        return true;
    ZVPoint t_in = MapPoint(t_own, t_menu, p_x, p_y);
    ZVObjectHandle t_self = GetHandle();
    // The button's own handling starts only when no item took the move. The move may also have run
    // something that deleted the button.
    if (MenuMove(t_menu, t_in.x, t_in.y) || !t_self.IsValid())
        return true;
    bool t_inside = IsInside();
    switch (m_menu_mode)
    {
    case kZVButtonMenuModePulldown:
    {
        if (PointInStack(t_menu, t_in) || t_inside)
            return true;
        // Over another pulldown of the card, the menu moves to it.
        ZVCard *t_card = ZVCardCast(GetCurrentCardObject());
        if (t_card == nullptr)
            return true;
        uint32_t t_count = 0;
        t_card->CountObjects(kZVChunkTypeButton, kZVCardLayerAny, nullptr, t_count, false);
        for (uint32_t i = 1; i <= t_count; i++)
        {
            ZVButton *t_other = ZVButtonCast(t_card->GetObjectByNumber(i, kZVChunkTypeButton, kZVCardLayerAny));
            // A neighbour qualifies when it has the same owner, is a visible and enabled pulldown,
            // and answers the same mouse button. The keys that step between pulldowns in
            // TrackMenuKey use the same conditions.
            if (t_other == nullptr || t_other == this || t_other->GetOwner() != GetOwner() ||
                t_other->GetMenuMode() != kZVButtonMenuModePulldown || t_other->GetStoredStyle() != kZVButtonStyleMenu ||
                !t_other->GetFlag(kZVObjectFlagVisible) || t_other->GetFlag(kZVObjectFlagDisabled) ||
                t_other->m_menu_mouse_button != m_menu_mouse_button)
                continue;
            const ZVRectangle &t_rect = t_other->GetRect();
            // The neighbour has to have a menu to show. Otherwise the present menu would close
            // with nothing to take its place.
            if (ZVU_point_in_rect(t_rect, p_x, p_y) && t_other->FindMenu(false))
            {
                t_other->m_last_mouse = m_last_mouse;
                SwitchMenuTo(t_other);
                return true;
            }
        }
        break;
    }
    case kZVButtonMenuModeComboBox:
        break;
    case kZVButtonMenuModeCascade:
        if (t_inside)
            return true;
        break;
    default:
        break;
    }
    MessageWithTwoNumbers(kZVNameMouseMove, p_x, p_y);
    return true;
}

void ZVButton::SwitchMenuTo(ZVButton *p_other)
{
    ZVObjectHandle t_other = p_other->GetHandle();
    // The mouse button and the pressed state are read before the old menu closes, because this
    // button may no longer exist afterwards.
    uint32_t t_mouse_button = m_menu_mouse_button;
    bool t_was_pressed = GetState(kZVControlStatePressed);
    ZVObjectHandle t_self = GetHandle();
    EndMouseGrab(true, true);
    if (!t_self.IsValid())
        return;
    SetState(kZVControlStatePressed, false);
    if (s_menu_owner.Get() == this)
        s_menu_owner.Release();
    ZVButton *t_button = ZVButtonCast(t_other.Get());
    if (t_button == nullptr)
        return;
    // The other button takes over the press, so the mouse button still held down picks from its
    // menu when it is released.
    t_button->SetState(kZVControlStatePressed, t_was_pressed);
    if (ZVCard *t_card = ZVCardCast(GetCurrentCardObject()))
        t_card->HandPressTo(t_button);
    // The other button gets the mouseDown it would have had from a real press, so its script can
    // fill in the menu first. That is why the button and its menu are checked again before
    // opening.
    t_button->MessageWithNumber(kZVNameMouseDown, t_mouse_button);
    if (t_other.IsValid() && t_button->FindMenu(false))
        t_button->OpenMenu(true);
}

bool ZVButton::TrackMenuPress(uint32_t p_button)
{
    ZVStack *t_own = StackOf(this);
    ZVStack *t_menu = GetMenuStack();
    if (t_own == nullptr || t_menu == nullptr || !t_menu->IsOpen())
        return true;
    if (IsInside())
    {
        // A press on the button of an open menu closes it; an item's submenu stays.
        if (m_menu_mode != kZVButtonMenuModeCascade)
            CloseMenu(true);
        return true;
    }
    // All open submenus count here, not just this button's menu, so a press on a submenu that
    // reaches past its parent does not end the tracking.
    if (!PointInOpenMenus(m_last_mouse.x, m_last_mouse.y))
    {
        // Outside every open menu the press only ends the menu.
        SetState(kZVControlStatePressed, false);
        CloseMenu(true);
        return true;
    }
    ZVPoint t_in = MapPoint(t_own, t_menu, m_last_mouse.x, m_last_mouse.y);
    // Marks that the press landed in the list. The next release then picks from it at once instead
    // of being taken for the end of the opening click.
    if (IsListMenu(this) && PointInStack(t_menu, t_in))
        SetState(kZVButtonStateEntryPress, true);
    MenuMove(t_menu, t_in.x, t_in.y);
    if (t_menu->IsOpen())
        MenuPress(t_menu, p_button);
    return true;
}

bool ZVButton::TrackMenuRelease(uint32_t p_button)
{
    ZVObjectHandle t_self = GetHandle();
    SetState(kZVControlStatePressed, false);
    ZVStack *t_menu = GetMenuStack();
    if (t_menu == nullptr || !t_menu->IsOpen())
    {
        CloseMenu(true);
        return true;
    }
    // The steps below can run scripts that destroy the menu stack. The handle is tested before the
    // pointer is used for the final release.
    ZVObjectHandle t_menu_handle = t_menu->GetHandle();
    bool t_list_press = GetState(kZVButtonStateEntryPress);
    // The mark is read and cleared together, so it counts for a single release.
    SetState(kZVButtonStateEntryPress, false);
    uint32_t t_now = NowMs();
    if (s_open_menus > m_menu_depth)
    {
        // A submenu is open: the release is its.
        MenuRelease(t_menu, p_button);
        if (!t_self.IsValid())
            return true;
        // A choice made in the submenu has already been reported by TakeMenuChoice, so this menu
        // only closes.
        if (GetState(kZVButtonStateCascadePicked))
        {
            SetState(kZVButtonStateCascadePicked, false);
            CloseMenu(true);
            return true;
        }
        // The submenu is still open after its release, so the whole chain stays open and tracking
        // goes on.
        if (s_open_menus > m_menu_depth)
            return true;
        t_menu = GetMenuStack();
        if (t_menu == nullptr || !t_menu->IsOpen())
            return true;
    }
    // For a list opened at 1000, a release at 1200 is ignored and the list stays up, so a quick
    // click opens it for browsing. A release at 1300 is handled.
    if (IsListMenu(this) && !t_list_press && t_now - s_open_time < kListReleaseIgnoreMs)
        return true;
    bool t_inside = IsInside();
    if (m_menu_mode == kZVButtonMenuModePulldown && t_inside && !t_list_press)
    {
        // The first release on a pulldown's own button leaves the menu open with its first item
        // focused, as after a plain click. The second closes it, and the button gets its mouseUp.
        if (!GetState(kZVButtonStateReleasedOnce))
        {
            SetState(kZVButtonStateReleasedOnce, true);
            if (ZVCard *t_card = t_menu->GetCurrentCard())
                t_card->MoveKeyboardFocus(false, true);
            return true;
        }
        CloseMenu(true);
        if (!t_self.IsValid())
            return true;
        SetState(kZVButtonStateVisited, true);
        MessageWithNumber(kZVNameMouseUp, p_button);
        return true;
    }
    if (!t_list_press && (t_inside || m_menu_mode == kZVButtonMenuModePopup))
    {
        // A release near the point of opening belongs to the opening click and leaves the menu up.
        // With a drag distance of 4, going from (50, 50) to (53, 48) keeps it open, while (56, 50)
        // goes on to the pick.
        int32_t t_dx = int32_t(m_last_mouse.x) - s_open_point.x;
        int32_t t_dy = int32_t(m_last_mouse.y) - s_open_point.y;
        int32_t t_delta = g_engine.drag_delta;
        if (t_dx >= -t_delta && t_dx <= t_delta && t_dy >= -t_delta && t_dy <= t_delta)
            return true;
    }
    ZVAutoRelease<ZVStringRef> t_text;
    uint32_t t_item = 0;
    ZVStack *t_own = StackOf(this);
    if (t_own != nullptr)
    {
        ZVPoint t_in = MapPoint(t_own, t_menu, m_last_mouse.x, m_last_mouse.y);
        // The menu is told that the pointer lies outside it before the release is handled, so that
        // an item armed earlier is not picked.
        if (!PointInStack(t_menu, t_in) && !t_list_press)
            MenuMove(t_menu, t_in.x, t_in.y);
    }
    if (t_menu_handle.IsValid())
        t_menu->MenuMouseRelease(p_button, t_text.Out(), t_item);
    if (!t_self.IsValid())
        return true;
    if (GetState(kZVButtonStateCascadePicked))
    {
        SetState(kZVButtonStateCascadePicked, false);
        CloseMenu(true);
        return true;
    }
    if (t_text.Get() != nullptr && t_item != 0)
    {
        // The menu closes before the choice is taken, so whatever answers the pick finds the
        // tracking over. The button is tested again in between.
        CloseMenu(true);
        if (t_self.IsValid())
            TakeMenuChoice(t_text.Get(), t_item);
    }
    else
    {
        // This is worked out before the message, whose script may move or close menus. A release
        // outside closes the menu in any case; one inside that hits no item, such as on a
        // separator, closes it only if a script handled mouseRelease without passing it on.
        bool t_outside = !PointInOpenMenus(m_last_mouse.x, m_last_mouse.y);
        ZVExecStatus t_status = MessageWithNumber(kZVNameMouseRelease, p_button);
        if (t_self.IsValid() &&
            (t_outside || (t_status != kZVExecStatusNotHandled && t_status != kZVExecStatusPass)))
            CloseMenu(true);
    }
    if (!t_self.IsValid())
        return true;
    SetState(kZVButtonStateCascadePicked, false);
    if (!GetState(kZVButtonStateMenuOpen) && s_menu_owner.Get() == this)
        s_menu_owner.Release();
    Redraw();
    return true;
}

// ---- Keys of the open menu.

bool ZVButton::TrackMenuKey(ZVStringRef p_text, uint32_t p_key)
{
    // The result tells whether the key was used. It is false only for Right, Left and Tab in a
    // menu that is neither a pulldown nor a submenu.
    ZVObjectHandle t_self = GetHandle();
    ZVStack *t_menu = GetMenuStack();
    if (t_menu == nullptr || !t_menu->IsOpen())
    {
        CloseMenu(true);
        return true;
    }
    ZVCard *t_card = t_menu->GetCurrentCard();
    // A submenu open from this menu takes the keys first.
    if (t_card != nullptr)
    {
        // Keys find the open submenu through the focused item, so whatever opens a submenu for the
        // keyboard has to leave the focus on its item.
        ZVObject *t_focused = t_card->GetKeyboardFocusedObject();
        ZVButton *t_item = ZVButtonCast(t_focused);
        if (t_item != nullptr && t_item->GetState(kZVButtonStateMenuOpen))
        {
            // Both keys close just the submenu and leave this menu open. Left keeps the item
            // armed, while Escape disarms it.
            if (p_key == kKeyLeft || p_key == kKeyEscape)
            {
                t_item->CloseMenu(p_key == kKeyEscape);
                return true;
            }
            return t_item->TrackMenuKey(p_text, p_key);
        }
    }
    switch (p_key)
    {
    case 0x20:
    case kKeyReturn:
    case kKeyEnter:
    {
        ZVAutoRelease<ZVStringRef> t_label;
        uint32_t t_item = 0;
        // In a list the hilited line is the choice and its number the item. In a menu of buttons
        // the focused item answers through MenuKeyDown. An item number of 0 means nothing was
        // chosen.
        ZVField *t_list = IsListMenu(this) && !HasMenuName(this) ? ListOf(t_menu) : nullptr;
        if (t_list != nullptr)
        {
            t_item = t_list->GetFirstHilitedLine();
            if (t_item != 0)
                t_list->CopySelectedText(t_label.Out());
        }
        else if (t_card != nullptr)
        {
            ZVObject *t_focused = t_card->GetKeyboardFocusedObject();
            ZVButton *t_focused_item = ZVButtonCast(t_focused);
            if (t_focused_item != nullptr && t_focused_item->GetMenuMode() == kZVButtonMenuModeCascade &&
                t_focused_item->GetMenuItemKind() != 0)
            {
                // Return on an item with a submenu opens it.
                t_focused_item->OpenMenu(false);
                return true;
            }
            t_menu->MenuKeyDown(p_text, p_key, t_label.Out(), t_item);
        }
        if (!t_self.IsValid())
            return true;
        // The label has been copied out by now, so the menu can close before the choice is
        // reported.
        CloseMenu(true);
        if (!t_self.IsValid())
            return true;
        if (t_label.Get() != nullptr && t_item != 0)
        {
            // If a submenu's choice has already marked this button, taking the choice here would
            // report a second pick.
            if (!GetState(kZVButtonStateCascadePicked))
                TakeMenuChoice(t_label.Get(), t_item);
        }
        else
            MessageWithNumber(kZVNameMouseRelease, m_menu_mouse_button);
        if (t_self.IsValid())
            SetState(kZVButtonStateCascadePicked, false);
        return true;
    }
    case kKeyEscape:
        CloseMenu(true);
        return true;
    case kKeyUp:
    case kKeyDown:
    {
        ZVField *t_list = IsListMenu(this) && !HasMenuName(this) ? ListOf(t_menu) : nullptr;
        if (t_list != nullptr)
        {
            ZVButtonLines t_lines = SplitMenuLines();
            int32_t t_line = int32_t(t_list->GetFirstHilitedLine());
            t_line += p_key == kKeyUp ? -1 : 1;
            t_line = std::clamp<int32_t>(t_line, 1, std::max<int32_t>(int32_t(t_lines.Count()), 1));
            t_list->SetHilitedLines(&t_line, 1);
            t_list->Redraw();
            return true;
        }
        if (t_card != nullptr)
            t_card->MoveKeyboardFocus(p_key == kKeyUp, t_card->GetKeyboardFocusedObject() == nullptr);
        return true;
    }
    case kKeyRight:
    case kKeyLeft:
    case kKeyTab:
    {
        // Tab moves on like Right, but only Right opens the submenu of a focused item.
        bool t_right = p_key != kKeyLeft;
        if (t_card != nullptr && p_key == kKeyRight)
            if (ZVButton *t_item = ZVButtonCast(t_card->GetKeyboardFocusedObject()))
                if (t_item->GetMenuMode() == kZVButtonMenuModeCascade && t_item->FindMenu(false))
                {
                    t_item->OpenMenu(false);
                    return true;
                }
        // In a submenu the key ends here and counts as used. In the other modes that are not
        // pulldowns it is reported as unused.
        if (m_menu_mode != kZVButtonMenuModePulldown)
            return m_menu_mode == kZVButtonMenuModeCascade;
        // The next or previous pulldown of the card, around the ends.
        ZVCard *t_own_card = ZVCardCast(GetCurrentCardObject());
        if (t_own_card == nullptr)
            return true;
        std::vector<ZVObjectHandle> t_pulldowns;
        uint32_t t_count = 0, t_at = 0;
        t_own_card->CountObjects(kZVChunkTypeButton, kZVCardLayerAny, nullptr, t_count, false);
        for (uint32_t i = 1; i <= t_count; i++)
        {
            ZVButton *t_other = ZVButtonCast(t_own_card->GetObjectByNumber(i, kZVChunkTypeButton, kZVCardLayerAny));
            // The size of the list before this button is added is the index it will get. This
            // button joins without being tested against the conditions for the others.
            if (t_other == this)
                t_at = uint32_t(t_pulldowns.size());
            if (t_other != nullptr &&
                (t_other == this ||
                 (t_other->GetMenuMode() == kZVButtonMenuModePulldown &&
                  t_other->GetStoredStyle() == kZVButtonStyleMenu && t_other->GetOwner() == GetOwner() &&
                  t_other->GetFlag(kZVObjectFlagVisible) && !t_other->GetFlag(kZVObjectFlagDisabled) &&
                  t_other->m_menu_mouse_button == m_menu_mouse_button)))
                t_pulldowns.push_back(t_other->GetHandle());
        }
        if (t_pulldowns.size() < 2)
            return true;
        // Adding the size before taking off 1 keeps the unsigned index from passing below 0: of
        // three pulldowns, Left at index 0 gives (0 + 3 - 1) % 3 = 2, and Right at index 2 gives
        // 0.
        size_t t_next = t_right ? (t_at + 1) % t_pulldowns.size() : (t_at + t_pulldowns.size() - 1) % t_pulldowns.size();
        ZVButton *t_other = ZVButtonCast(t_pulldowns[t_next].Get());
        if (t_other != nullptr && t_other->FindMenu(false))
            SwitchMenuTo(t_other);
        return true;
    }
    default:
        break;
    }
    if (p_key >= 0xFF1C && p_key <= 0xFF1F)
        return true;
    // A letter: the item whose mnemonic it is.
    if (t_card != nullptr && p_key < 0xFF00)
    {
        uint32_t t_key = ZVU_fold_key_code(p_key);
        uint32_t t_count = 0;
        t_card->CountObjects(kZVChunkTypeButton, kZVCardLayerAny, nullptr, t_count, false);
        for (uint32_t i = 1; i <= t_count; i++)
        {
            ZVButton *t_item = ZVButtonCast(t_card->GetObjectByNumber(i, kZVChunkTypeButton, kZVCardLayerAny));
            // The mnemonic counts from 1 and 0 means none. In "Save As" a mnemonic of 6 is the
            // character at index 5, the second "A". A position past the label's end is skipped, as
            // are disabled items.
            if (t_item == nullptr || t_item->m_mnemonic == 0 || t_item->m_label == nullptr ||
                t_item->m_mnemonic > ZVStringGetLength(t_item->m_label) || t_item->GetFlag(kZVObjectFlagDisabled))
                continue;
            // The key and the character are folded the same way before they are compared.
            uint32_t t_char = ZVU_fold_key_code(ZVStringGetCharAtIndex(t_item->m_label, t_item->m_mnemonic - 1));
            if (t_char != t_key)
                continue;
            if (t_item->GetMenuMode() == kZVButtonMenuModeCascade && t_item->FindMenu(false))
            {
                // The focus moves to the item first, because later keys reach the open submenu
                // through the focused item.
                t_card->SetKeyboardFocus(t_item);
                t_item->OpenMenu(false);
                return true;
            }
            // The text and the number are taken while the menu is open. Closing it may destroy the
            // item, so the label is held by a reference of its own.
            ZVAutoRelease<ZVStringRef> t_label(ZVValueRetain(t_item->m_label));
            uint32_t t_number = 0;
            // The number counts all controls of the card and not just its buttons.
            t_card->CountObjects(kZVChunkTypeControl, kZVCardLayerAny, t_item, t_number, false);
            ZVAutoRelease<ZVStringRef> t_text;
            if (m_tag_flag && t_item->GetName() != nullptr && !ZVNameIsEmpty(t_item->GetName()))
                t_text.Reset(ZVValueRetain(ZVNameGetString(t_item->GetName())));
            else
                t_text.Reset(t_label.Take());
            CloseMenu(true);
            if (t_self.IsValid())
                TakeMenuChoice(t_text.Get(), t_number);
            return true;
        }
    }
    return true;
}

// ---- For the other classes and the commands.

ZVButton *ZVButtonGetOpenMenuOwner()
{
    ZVButton *t_owner = ZVButtonCast(s_menu_owner.Get());
    // A remembered button whose menu is no longer open does not count as the owner, which lets
    // OpenMenu put a new one in its place.
    return t_owner != nullptr && t_owner->GetState(kZVButtonStateMenuOpen) ? t_owner : nullptr;
}

ZVObject *ZVButtonGetMenuStack(ZVObject *p_button)
{
    ZVButton *t_button = ZVButtonCast(p_button);
    return t_button != nullptr ? t_button->GetMenuStack() : nullptr;
}

bool ZVButton::PopupMenu(const ZVPoint *p_at)
{
    ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    ZVStack *t_mouse_stack = ZVStackFromObject(t_mouse.mouse_stack.Get());
    if (p_at != nullptr)
    {
        // A given point replaces the engine's own pointer position and is read as lying in the
        // stack now under the mouse. Without one the menu uses the pointer as it stands.
        t_mouse.mouse_x = p_at->x;
        t_mouse.mouse_y = p_at->y;
    }
    // The change of mode is not undone: the button stays a popup after the menu closes.
    if (m_menu_mode != kZVButtonMenuModePopup)
        SetMenuMode(kZVButtonMenuModePopup);
    // Forcing builds the menu again from its text each time, so every popup shows the current
    // items.
    if (!FindMenu(true))
        return false;
    // The menu opens where the pointer is in the stack under it, as if the press had been on the button.
    ZVStack *t_own = StackOf(this);
    ZVPoint t_point = {t_mouse.mouse_x, t_mouse.mouse_y};
    if (t_own != nullptr && t_mouse_stack != nullptr && t_mouse_stack != t_own)
        t_point = MapPoint(t_mouse_stack, t_own, t_point.x, t_point.y);
    m_last_mouse = t_point;
    // A button held down is the press of the menu: its release picks.
    SetState(kZVControlStatePressed, (t_mouse.buttons_down & 1) != 0);
    // The flag holds for this one call. It makes OpenMenu use the pointer even with no mouse
    // button down, where it would otherwise open below the button.
    s_open_at_pointer = true;
    OpenMenu(true);
    s_open_at_pointer = false;
    // OpenMenu can give up without a word, for instance when the button itself is not open, so the
    // result comes from the menu's actual state.
    return IsMenuOpen();
}
