// The button control (type 50): push buttons, check boxes, radio buttons, tabs and menu buttons. A click
// ending in "mouseUp" is how a user drives a stack; the button also keeps a hilite per card (or one shared
// by every card), radio families, icons, keyboard activation and accelerators, and the menu text that its
// menu modes read.
//
// Its stack-file record is tag 8, the object part and the button's fields (button_record.cpp); its per-card
// hilites follow it as tag-9 records. The menu text's format and the menu choices are in
// button_menu_text.cpp and button_menus.cpp, the property table in button_properties.cpp.
//
// Drawing is in button_drawing.cpp. The menu stack a menu button shows in a window of its own (a named
// stack, a list, or a stack of item buttons made from the text), its opening, tracking and closing are in
// button_menu_stacks.cpp.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/controls/control.h"
#include "engine/objects/object_handle.h"
#include "engine/objects/object_kind.h"
#include "engine/objects/stack_list.h"
#include "foundation/name.h"
#include "foundation/string.h"

class ZVStack;
class ZVImage;

// Stored styles (the low three flag bits).
enum ZVButtonStyle : uint32_t
{
    kZVButtonStyleStandard = 0,
    kZVButtonStyleRoundRect = 1,
    kZVButtonStyleCheckbox = 3,
    kZVButtonStyleRadio = 4,
    kZVButtonStyleMenu = 5,
    kZVButtonStyleOval = 6,
    kZVButtonStyleRectangle = 7,
    // Values of the style property that are stored as others.
    kZVButtonStylePopup = 8,
    kZVButtonStyleTransparent = 9,
    kZVButtonStyleShadow = 10,
    kZVButtonStyleOpaque = 11,
};

// `Interface.ButtonMenuMode`.
enum ZVButtonMenuMode : uint8_t
{
    kZVButtonMenuModeNone = 0,
    kZVButtonMenuModeTabbed = 1,
    kZVButtonMenuModePulldown = 7,
    kZVButtonMenuModePopup = 8,
    kZVButtonMenuModeOption = 9,
    kZVButtonMenuModeCascade = 10,
    kZVButtonMenuModeComboBox = 11,
};

// Flag word bits of buttons.
constexpr uint32_t kZVButtonFlagStyleMask = 0x7;
constexpr uint32_t kZVButtonFlagAlignMask = 0x600;
constexpr uint32_t kZVButtonFlagAlignCentre = 0x200;
constexpr uint32_t kZVButtonFlagAutoArm = 0x4000;
constexpr uint32_t kZVButtonFlagAutoHilite = 0x8000;
constexpr uint32_t kZVButtonFlagSharedHilite = 0x10000;
constexpr uint32_t kZVButtonFlagShowIcon = 0x20000;
constexpr uint32_t kZVButtonFlagShowName = 0x40000;
constexpr uint32_t kZVButtonFlagDefault = 0x80000;
constexpr uint32_t kZVButtonFlagShowHilite = 0x100000;
constexpr uint32_t kZVButtonFlagHasLabel = 0x200000;
constexpr uint32_t kZVButtonFlagDefaultMargins = 0x400000;
constexpr uint32_t kZVButtonFlagHasMenuText = 0x800000;
constexpr uint32_t kZVButtonFlagHasLabelWidth = 0x1000000;
constexpr uint32_t kZVButtonFlagHasIcons = 0x2000000;
constexpr uint32_t kZVButtonFlagHasMenuLines = 0x4000000;
constexpr uint32_t kZVButtonFlagArmFill = 0x10000000;
constexpr uint32_t kZVButtonFlagArmBorder = 0x20000000;
constexpr uint32_t kZVButtonFlagHiliteFill = 0x40000000;
constexpr uint32_t kZVButtonFlagHiliteBorder = 0x80000000;
// Added to the control's default flags in a new button: centred label, traversalOn, autoHilite,
// sharedHilite, showName, armBorder, hiliteFill, hiliteBorder.
constexpr uint32_t kZVButtonNewFlags = 0xE005A200;
// The look of the buttons the create command makes as menus.
constexpr uint32_t kZVButtonMenuItemFlags = 0x20142947;

// State word bits of buttons.
constexpr uint32_t kZVButtonStateHilited = 0x40;
constexpr uint32_t kZVButtonStateArmed = 0x2000;
constexpr uint32_t kZVButtonStateMenuOpen = 0x4000;
constexpr uint32_t kZVButtonStateShowsDefault = 0x10000;
// The press under way was made in the combo box's entry field, which gets its release.
constexpr uint32_t kZVButtonStateEntryPress = 0x20000;
// The list of a list menu has a scrollbar.
constexpr uint32_t kZVButtonStateListScrolls = 0x40000;
// A pick in a cascaded submenu was reported upwards already: this menu only closes.
constexpr uint32_t kZVButtonStateCascadePicked = 0x80000;
// A pulldown released over its own button once: open, waiting for a second release.
constexpr uint32_t kZVButtonStateReleasedOnce = 0x200000;
constexpr uint32_t kZVButtonStateMixed = 0x100000;
constexpr uint32_t kZVButtonStateVisited = 0x400000;

// Icon slots, in the order of the record.
enum ZVButtonIconSlot : uint32_t
{
    kZVButtonIconArmed = 0,
    kZVButtonIconDisabled = 1,
    kZVButtonIconHilite = 2,
    kZVButtonIconIcon = 3,
    kZVButtonIconVisited = 4,
    kZVButtonIconHover = 5,
    kZVButtonIconSlotCount = 6,
};

// The property id of hilite and of menuHistory, for property listeners.
constexpr uint32_t kZVPropertyIdHilite = 470;
constexpr uint32_t kZVPropertyIdMenuHistory = 482;

// The tag of a per-card hilite record.
constexpr uint8_t kZVButtonCardContentTag = 9;

// The file keeps the family and the menu mouse button in four bits each, so neither may go past 15.
constexpr uint32_t kZVButtonFamilyMax = 15;
constexpr uint32_t kZVButtonMenuMouseButtonMax = 15;

// The button property table (parent: the control table) and its types.
extern const ZVPropertyTable kZVButtonPropertyTable;
extern const ZVExecEnumTypeInfo kZVInterfaceButtonStyleTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceButtonMenuModeTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceButtonGravityTypeInfo;
extern const ZVExecSetTypeInfo kZVInterfaceAcceleratorModifiersTypeInfo;
extern const ZVExecCustomTypeInfo kZVInterfaceButtonIconTypeInfo;

// Lines of a menu text, each a retained string; movable, not copyable.
class ZVButtonLines
{
  public:
    ZVButtonLines() = default;
    ~ZVButtonLines() { Clear(); }
    ZVButtonLines(ZVButtonLines &&x_other) noexcept : m_lines(std::move(x_other.m_lines)) { x_other.m_lines.clear(); }
    ZVButtonLines &operator=(ZVButtonLines &&x_other) noexcept
    {
        if (this != &x_other)
        {
            Clear();
            m_lines = std::move(x_other.m_lines);
            x_other.m_lines.clear();
        }
        return *this;
    }
    ZVButtonLines(const ZVButtonLines &) = delete;
    ZVButtonLines &operator=(const ZVButtonLines &) = delete;

    // Takes the caller's reference.
    void Adopt(ZVStringRef p_line) { m_lines.push_back(p_line); }
    void Clear()
    {
        for (ZVStringRef t_line : m_lines)
            ZVValueRelease(t_line);
        m_lines.clear();
    }
    uint32_t Count() const { return uint32_t(m_lines.size()); }
    ZVStringRef operator[](uint32_t p_index) const { return m_lines[p_index]; }

  private:
    std::vector<ZVStringRef> m_lines;
};

// The first receiver of a button's menu choices (the popup widget of the module language installs one):
// true when it took the pick, in which case no "menuPick" is sent.
class ZVButtonMenuPickHandler
{
  public:
    virtual ~ZVButtonMenuPickHandler() = default;
    virtual bool OnMenuPick(ZVObject *p_button, ZVStringRef p_picked, ZVStringRef p_previous) = 0;
};

class ZVButton;
class ZVField;
class ZVButtonMenuBuilder;
// The space a tab of a tabbed button takes: its text's width in the button's font (without a leading
// "(") plus the look's padding. Drawing and hit testing both lay tabs out by it.
int32_t ZVButtonTabAdvance(ZVButton *p_button, ZVStringRef p_line);

class ZVButton : public ZVControl
{
    ZV_OBJECT_KIND(kZVChunkTypeButton, "button", &kZVButtonPropertyTable, &ZVObjectVisitor::OnButton)

  public:
    ZVButton();
    // Every field but the shown icon, the menu and the transient menu state; each per-card record.
    ZVButton(const ZVButton &p_source);
    ~ZVButton() override;

    // ---- Life.

    // The first open takes the hilite of the current card (or the shared one), makes a default button the
    // card's, splits the tab lines of a tabbed menu and installs the accelerator.
    void Open() override;
    // The last close drops the default drawing, the tab lines and the accelerator.
    void Close() override;

    // ---- Focus and keys.

    void KeyFocus() override;
    bool FocusNext() override;
    bool FocusPrevious() override;
    void KeyUnfocus() override;
    bool KeyDown(ZVStringRef p_text, uint32_t p_key) override;
    uint16_t GetFocusBorderWidth() const override;

    // ---- Mouse.

    bool MouseMove(int32_t p_x, int32_t p_y) override;
    void MouseRelease(uint32_t p_button) override;
    bool MouseDown(uint32_t p_button) override;
    bool MouseUp(uint32_t p_button) override;
    // A combo box passes double clicks in its entry field there; any other is the control's.
    bool DoubleDown(uint32_t p_button) override;
    bool DoubleUp(uint32_t p_button) override;

    // ---- Control operations.

    ZVControl *Clone(bool p_attach, uint32_t p_placement, bool p_invisible) override;
    // The button in its style (button_drawing.cpp).
    void Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite) override;
    // Types 49 and 50 count every button; 51 (menu) only pulldown menu buttons.
    ZVControl *FindByNumber(uint32_t p_type, uint16_t &x_counter) override;
    ZVControl *FindByName(uint32_t p_type, ZVNameRef p_name) override;
    bool Count(uint32_t p_type, ZVObject *p_stop, uint32_t &x_counter) override;
    // A tabbed button is hit only in its tab strip, unless the pointer tool is in use.
    bool IntersectsRect(const ZVRectangle &p_rect) override;
    void InstallAccelerator(ZVStack *p_stack) override;
    void RemoveAccelerator(ZVStack *p_stack) override;

    // ---- Records (button_record.cpp).

    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version) override;
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version) override;
    ZVIOStatus SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version) override;
    ZVIOStatus LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length) override;

    // ---- Hilite.

    // The hilite kept for the card (0: the current card; with sharedHilite always the shared record); a card
    // without a record reads unhilited. Reading changes no record.
    bool GetCardHilite(uint32_t p_card_id);
    // Stores on (value not 0) or off; an open button showing that record takes state 0x40 (1) or 0x100000
    // (2, mixed). Answers whether the state word changed. A change of the stored value is signalled as
    // property 470.
    bool SetCardHilite(uint32_t p_card_id, uint8_t p_value);
    void SetCardHiliteAndRedraw(uint32_t p_card_id, uint8_t p_value);
    // Unhilites, on the current card, the other buttons of the family with the same owner and layer.
    void UpdateFamily();
    // The press of the button from the keyboard or an accelerator: a menu button reports its item of the
    // key, another one hilites as a click would, then "mouseUp" 1.
    void Activate(uint32_t p_key);
    // The label when one is set, else the name (a combo box takes its entry's text as label first).
    ZVStringRef GetDisplayedLabel();
    void SetShowsDefault(bool p_on);
    // The flag word of a button the create command makes as a menu.
    void SetMenuItemLook() { m_flags = kZVButtonMenuItemFlags; }
    // The card the button is seen on: its owner when that is a card, else its stack's current card.
    ZVObject *GetCurrentCardObject() const;
    uint32_t GetCurrentCardId() const;

    // ---- Property bodies (button_properties.cpp).

    uint32_t GetDerivedStyle() const;
    void SetStyle(uint32_t p_style);
    void SetMenuMode(uint8_t p_mode);
    // Kind 0: the id itself; a name resolves to the id of the image of that name (0 when none).
    void SetIcon(uint32_t p_slot, uint32_t p_id);
    uint32_t GetIcon(uint32_t p_slot) const { return m_icons != nullptr ? m_icons[p_slot] : 0; }
    bool HasIcons() const { return m_icons != nullptr; }
    // Stores the label (an equal one does nothing); the label flag follows whether it is empty.
    void SetLabel(ZVStringRef p_label);
    ZVStringRef GetLabel() const { return m_label; }
    // The accelerator's entry in the engine's list takes the key and modifiers.
    void UpdateAccelerator();

    // ---- Menus (button_menus.cpp).

    // Replaces the menu text; an equal text only re-applies it. menuHistory becomes 1 for a new text.
    void SetMenuText(ZVStringRef p_text);
    // Chooses item n: path modes (pulldown, popup, cascade) always report the path of the item; the others
    // report a changed line. See the source for the clipping.
    void SetMenuHistory(uint32_t p_item);
    // The label of an option or combo box from the chosen line, or the tab lines; whether the label changed.
    bool ApplyMenuText();
    // A choice goes to the pick handler first, else "menuPick" with the text (and the previous text); an
    // unhandled pick sends "mouseUp" with the menu mouse button.
    void ReportMenuPick(ZVStringRef p_picked, ZVStringRef p_previous);
    void SetMenuPickHandler(ZVButtonMenuPickHandler *p_handler) { m_pick_handler = p_handler; }
    // The menu text split at line feeds (empty text: no lines).
    ZVButtonLines SplitMenuLines() const;
    // The tab under the point (1-based), 0 for none.
    uint32_t FindTab(int32_t p_x, int32_t p_y) const;
    // The sum of the tab advances (ZVButtonTabAdvance).
    int32_t GetTabsWidth() const;
    // A combo box's entry text; else line menuHistory of the text, or the empty string.
    bool CopySelectedLine(ZVStringRef &r_line) const;
    // Whether the button has a menu: the stored style is menu and it has a menu name or text.
    bool HasMenu() const;
    // The item of the menu text whose accelerator is the key and modifiers: its label (or, with the tag
    // flag, its tag) and whether it is disabled. False when none.
    bool FindMenuItemByAccelerator(uint32_t p_key, uint8_t p_modifiers, ZVStringRef &r_text, bool &r_disabled) const;

    // Edits line n (1-based) of the menu text as an item: disabling puts "(" before it unless one is there,
    // enabling takes a leading "(" away; hiliting turns the mark after it ("!n", "!u") on ("!c", "!r") and
    // unhiliting off. The chosen item stays the same. False when the text has no such line.
    enum MenuItemEdit
    {
        kMenuItemDisable,
        kMenuItemEnable,
        kMenuItemHilite,
        kMenuItemUnhilite,
    };
    bool EditMenuItem(uint32_t p_line, MenuItemEdit p_edit);

    // ---- Menu stacks (button_menu_stacks.cpp).

    // Makes the menu ready: the named stack found, or the list or item stack built from the text (force:
    // built anew). Whether the button now has a menu stack.
    bool FindMenu(bool p_force);
    // Opens the prepared menu in the window mode of the menu mode and starts tracking it.
    void OpenMenu(bool p_from_click);
    // Drops the menu stack unless it is open (a generated one is deleted; always: even for an empty text).
    void FreeMenu(bool p_always);
    // A menu named by a stack: found, its current card's controls install their accelerators for this
    // button's stack, so that their keys work while the menu is closed.
    void PrepareNamedMenu();
    // The menu stack, or null; whether it exists and is open.
    ZVStack *GetMenuStack() const;
    bool IsMenuOpen() const;
    // Closes an open menu (disarming when asked); a grab of the object's kind ends as the object's does.
    void EndMouseGrab(bool p_cancelled, bool p_notify) override;
    // `popup button`: the menu opens as a popup menu at the point (the mouse position when none), as if the
    // button had been pressed there. Whether it is open.
    bool PopupMenu(const ZVPoint *p_at);
    // The open menu's number among the nested open menus (1 for the outermost).
    uint8_t GetMenuDepth() const { return m_menu_depth; }
    uint8_t GetMenuItemKind() const { return m_menu_item_kind; }

    // ---- Fields.

    uint32_t GetStoredStyle() const { return m_flags & kZVButtonFlagStyleMask; }
    ZVStringRef GetMenuText() const { return m_menu_text; }
    ZVNameRef GetMenuName() const { return m_menu_name; }
    void SetMenuName(ZVNameRef p_name);
    ZVStringRef GetAcceleratorText() const { return m_accelerator_text; }
    void SetAcceleratorText(ZVStringRef p_text);
    uint16_t GetMenuHistory() const { return m_menu_history; }
    void StoreMenuHistory(uint16_t p_value) { m_menu_history = p_value; }
    uint16_t GetMenuLines() const { return m_menu_lines; }
    void StoreMenuLines(uint16_t p_value) { m_menu_lines = p_value; }
    uint16_t GetAcceleratorKey() const { return m_accelerator_key; }
    void StoreAcceleratorKey(uint16_t p_key) { m_accelerator_key = p_key; }
    uint8_t GetAcceleratorModifiers() const { return m_accelerator_modifiers; }
    void StoreAcceleratorModifiers(uint8_t p_modifiers) { m_accelerator_modifiers = p_modifiers; }
    uint16_t GetLabelWidth() const { return m_label_width; }
    void StoreLabelWidth(uint16_t p_width) { m_label_width = p_width; }
    uint16_t GetFamily() const { return m_family; }
    void StoreFamily(uint16_t p_family) { m_family = p_family; }
    uint8_t GetMenuMouseButton() const { return m_menu_mouse_button; }
    void StoreMenuMouseButton(uint8_t p_button) { m_menu_mouse_button = p_button; }
    uint8_t GetMenuMode() const { return m_menu_mode; }
    uint8_t GetMnemonic() const { return m_mnemonic; }
    void StoreMnemonic(uint8_t p_mnemonic) { m_mnemonic = p_mnemonic; }
    // ---- Mnemonics (button_mnemonic.cpp): the character registered in the stack while the button is open
    // and enabled, taken again when the shown text or the mnemonic changes; its underline in the label.
    void InstallMnemonic();
    void RemoveMnemonic();
    void SetMnemonic(uint8_t p_mnemonic);
    void SetNameProp(ZVExecContext &x_context, ZVStringRef p_name) override;
    void DrawMnemonic(ZVContext *p_context, const ZVRectangle &p_rect, ZVStringRef p_text, uint32_t p_align);
    // ---- Icons (button_icons.cpp): the id of the icon the button's state shows (0 for none), the hover
    // state a hoverIcon needs, and an icon drawn by iconGravity (false when the button has no gravity).
    uint32_t GetShownIcon();
    // Redraws the button when the icon its state shows is another than the one it showed.
    void UpdateIcon();
    // A change of the image the button shows redraws the button.
    void ReleaseImageReference(ZVObject *p_image, bool p_destroying) override;
    void SetHover(bool p_hover);
    bool DrawIconWithGravity(ZVContext *p_context, uint32_t p_id);
    uint8_t GetIconGravity() const { return m_icon_gravity; }
    void StoreIconGravity(uint8_t p_gravity) { m_icon_gravity = uint8_t(p_gravity & 0x1f); }
    bool GetTagFlag() const { return m_tag_flag; }
    void SetTagFlag(bool p_flag) { m_tag_flag = p_flag; }
    const ZVButtonLines &GetTabLines() const { return m_tab_lines; }
    void SplitTabLines() { m_tab_lines = SplitMenuLines(); }
    void DropTabLines() { m_tab_lines.Clear(); }
    bool IsTabbed() const
    {
        return GetStoredStyle() == kZVButtonStyleMenu && m_menu_mode == kZVButtonMenuModeTabbed;
    }

    // ---- Combo box (button_combo.cpp).

    // Whether the button is a menu in the combo-box mode.
    bool IsComboBox() const;
    // The entry field of an open combo box, or null.
    ZVField *GetComboEntry() const { return m_entry; }
    // The entry's text becomes the label (the label flag set); nothing without an entry.
    void TakeComboEntryText();
    // The entry (if any) shows the text.
    void SetComboEntryText(ZVStringRef p_text);
    // Stores the rectangle and places the entry in it.
    void SetRect(const ZVRectangle &p_rect) override;
    // A font or text height change reaches the entry, which takes the button's font.
    void Recompute() override;
    // The margins set on the button are its entry's too.
    void SetMargins(ZVExecContext &x_context, const ZVControlMargins &p_margins) override;

  private:
    friend class ZVButtonMenuBuilder;

    // Tracking of the open menu: the moves, presses, releases and keys that belong to it.
    bool TrackMenuMove(int32_t p_x, int32_t p_y);
    bool TrackMenuPress(uint32_t p_button);
    bool TrackMenuRelease(uint32_t p_button);
    bool TrackMenuKey(ZVStringRef p_text, uint32_t p_key);
    // Closes the menu and ends the tracking, as a choice or a key that ends it does.
    void CloseMenu(bool p_disarm);
    // A chosen item of the open menu (its text and number) taken and reported as the mode says.
    void TakeMenuChoice(ZVStringRef p_text, uint32_t p_item);
    // Whether the point (this button's stack) lies in the open menu or a menu opened from it.
    bool PointInOpenMenus(int32_t p_x, int32_t p_y) const;
    // Hands the open menu to another pulldown of the card (a move over it, Left or Right).
    void SwitchMenuTo(ZVButton *p_other);

    // The entry of an open combo box: made from the template field with the label as its text, opened and
    // placed; deleting it keeps its text as the label.
    void CreateComboEntry();
    void DeleteComboEntry();
    void PlaceComboEntry();

    struct CardHilite
    {
        uint32_t card_id;
        bool hilite;
    };

    // The record of the card (0: current), made when missing and moved to the front.
    CardHilite &CardRecord(uint32_t p_card_id);
    bool IsInside() const;
    uint32_t Tool() const;
    bool MouseButtonIsDown() const;
    void RedrawForStateChange() { Redraw(); }
    // The release of b on a pressed or armed button with the browse tool: the hilite settles, then
    // "mouseUp" (inside) or "mouseRelease".
    void SettleRelease(uint32_t p_button, bool p_cancelled);
    // A press (or double press) in the combo box's entry field and its release, passed to the entry.
    bool PressEntry(uint32_t p_button, bool p_double);
    bool ReleaseEntry(uint32_t p_button, bool p_double);
    void ChooseTab(uint32_t p_tab);
    void FreeIcons();

    std::vector<CardHilite> m_card_hilites;
    ZVField *m_entry = nullptr;
    uint32_t *m_icons = nullptr;
    ZVStringRef m_label = nullptr;
    ZVNameRef m_menu_name = nullptr;
    ZVStringRef m_menu_text = nullptr;
    ZVStringRef m_accelerator_text = nullptr;
    ZVButtonLines m_tab_lines;
    ZVButtonMenuPickHandler *m_pick_handler = nullptr;
    ZVObjectHandle m_menu_stack;
    uint16_t m_menu_history = 1;
    uint16_t m_menu_lines = 5;
    uint16_t m_accelerator_key = 0;
    uint16_t m_label_width = 0;
    uint16_t m_family = 0;
    uint8_t m_menu_mouse_button = 1;
    uint8_t m_menu_mode = kZVButtonMenuModeNone;
    uint8_t m_accelerator_modifiers = 0;
    uint8_t m_mnemonic = 0;
    // The folded key a menu button's mnemonic holds in the engine's list, 0 when none.
    uint32_t m_menu_mnemonic_key = 0;
    uint8_t m_menu_item_kind = 0;
    uint8_t m_icon_gravity = 0;
    uint8_t m_menu_depth = 0;
    bool m_tag_flag = false;
    uint8_t m_hover = 0;
    uint32_t m_shown_icon = 0;
};

// ---- Free forms.

// The button behind an object pointer; null for anything else.
ZVButton *ZVButtonCast(ZVObject *p_object);
// The text that chunk expressions read from a button: its menu text (empty for none). False for an object
// that is no button.
bool ZVButtonCopyText(ZVObject *p_button, ZVStringRef &r_text);

// ---- For the other classes and the commands.

// The button that opened the outermost open menu, while that menu is open; else null.
ZVButton *ZVButtonGetOpenMenuOwner();
// The button drew the image as its icon: the image counts it among the objects showing it.
void ZVButtonNoteIconDrawn(ZVButton *p_button, ZVImage *p_image);

// A menu button chosen as if by its menu item for the key ("menuPick").
void ZVButtonActivate(ZVObject *p_button, const ZVAccelerator &p_record, bool p_from_keyboard, uint32_t p_key);
