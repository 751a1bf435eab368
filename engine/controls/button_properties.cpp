// The button property table: style and the hilite and arm flags, label, family, menus and their text,
// accelerators, icons, the formatted size and the hilite per card.
#include <new>

#include "engine/controls/button.h"
#include "engine/controls/group_hilited_button.h"
#include "engine/controls/button_menu_text.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/property_id.h"
#include "engine/script/chunk.h"
#include "engine/script/exec_context.h"
#include "engine/script/property_type.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "foundation/data.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"

namespace
{
// The mark a check box or radio button draws beside its label.
constexpr int32_t kMarkSize = 13;
// The line height of the default text size, until the engine measures fonts.
constexpr int32_t kDefaultLineHeight = 16;
constexpr int32_t kDefaultCharWidth = 7;

ZVButton *Self(void *p_target)
{
    return static_cast<ZVButton *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
}

uint32_t CardIdOf(void *p_target)
{
    return static_cast<ZVObjectPropertyTarget *>(p_target)->part;
}

// ---- Flags and state bits.

template <uint32_t kMask> void GetFlag(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->GetFlag(kMask);
}

template <uint32_t kMask> void SetFlagRedraw(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVButton *t_button = Self(p_target);
    if (t_button->ChangeFlag(kMask, p_flag))
        t_button->Redraw();
}

// The flags that change the button's compositing layer.
template <uint32_t kMask> void SetFlagLayer(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVButton *t_button = Self(p_target);
    if (!t_button->ChangeFlag(kMask, p_flag))
        return;
    t_button->MarkLayerChanged();
    t_button->Redraw();
}

template <uint32_t kMask> void GetState(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->GetState(kMask);
}

template <uint32_t kMask> void SetStateRedraw(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVButton *t_button = Self(p_target);
    if (t_button->ChangeState(kMask, p_flag))
        t_button->Redraw();
}

void SetFamilyFlagPlain(ZVExecContext &, void *p_target, bool p_flag)
{
    Self(p_target)->SetFlag(kZVButtonFlagSharedHilite, p_flag);
    Self(p_target)->Redraw();
}

// ---- Style and menu mode.

void GetStyle(ZVExecContext &, void *p_target, int32_t &r_style)
{
    r_style = int32_t(Self(p_target)->GetDerivedStyle());
}

void SetStyle(ZVExecContext &, void *p_target, int32_t p_style)
{
    Self(p_target)->SetStyle(uint32_t(p_style));
}

void GetMenuMode(ZVExecContext &, void *p_target, int32_t &r_mode)
{
    r_mode = Self(p_target)->GetMenuMode();
}

void SetMenuMode(ZVExecContext &, void *p_target, int32_t p_mode)
{
    Self(p_target)->SetMenuMode(uint8_t(p_mode));
}

// ---- Label.

bool StringOrEmpty(ZVStringRef p_string, ZVStringRef &r_copy)
{
    r_copy = ZVValueRetain(p_string != nullptr ? p_string : kZVEmptyString);
    return true;
}

void GetLabel(ZVExecContext &, void *p_target, ZVStringRef &r_label)
{
    Self(p_target)->TakeComboEntryText();
    StringOrEmpty(Self(p_target)->GetLabel(), r_label);
}

void GetEffectiveLabel(ZVExecContext &, void *p_target, ZVStringRef &r_label)
{
    StringOrEmpty(Self(p_target)->GetDisplayedLabel(), r_label);
}

void SetLabel(ZVExecContext &, void *p_target, ZVStringRef p_label)
{
    Self(p_target)->SetLabel(p_label);
}

void EncodeUTF16(ZVExecContext &x_context, ZVStringRef p_text, ZVDataRef &r_data)
{
    if (!ZVStringEncode(p_text != nullptr ? p_text : kZVEmptyString, kZVStringEncodingUTF16, false, r_data))
        x_context.SetStatus(kZVExecStatusError);
}

bool DecodeUTF16(ZVExecContext &x_context, ZVDataRef p_data, ZVStringRef &r_text)
{
    if (ZVStringDecode(p_data, kZVStringEncodingUTF16, false, r_text))
        return true;
    x_context.SetStatus(kZVExecStatusError);
    return false;
}

void GetUnicodeLabel(ZVExecContext &x_context, void *p_target, ZVDataRef &r_data)
{
    Self(p_target)->TakeComboEntryText();
    EncodeUTF16(x_context, Self(p_target)->GetLabel(), r_data);
}

void GetEffectiveUnicodeLabel(ZVExecContext &x_context, void *p_target, ZVDataRef &r_data)
{
    EncodeUTF16(x_context, Self(p_target)->GetDisplayedLabel(), r_data);
}

void SetUnicodeLabel(ZVExecContext &x_context, void *p_target, ZVDataRef p_data)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (DecodeUTF16(x_context, p_data, t_text.Out()))
        Self(p_target)->SetLabel(t_text.Get());
}

void GetLabelWidth(ZVExecContext &, void *p_target, uint32_t &r_width)
{
    r_width = Self(p_target)->GetLabelWidth();
}

void SetLabelWidth(ZVExecContext &, void *p_target, uint32_t p_width)
{
    ZVButton *t_button = Self(p_target);
    t_button->StoreLabelWidth(uint16_t(p_width));
    t_button->SetFlag(kZVButtonFlagHasLabelWidth, p_width != 0);
    t_button->Redraw();
}

// ---- Family, visited, hilite.

void GetFamily(ZVExecContext &, void *p_target, uint32_t &r_family)
{
    r_family = Self(p_target)->GetFamily();
}

void SetFamily(ZVExecContext &x_context, void *p_target, uint32_t p_family)
{
    if (p_family > kZVButtonFamilyMax)
        return x_context.Throw(kZVExecErrorPropertyBadInteger);
    Self(p_target)->StoreFamily(uint16_t(p_family));
}

void SetVisited(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVButton *t_button = Self(p_target);
    if (t_button->ChangeState(kZVButtonStateVisited, p_flag))
        t_button->Redraw();
}

void GetHilite(ZVExecContext &, void *p_target, void *r_native)
{
    *static_cast<uint32_t *>(r_native) = Self(p_target)->GetCardHilite(CardIdOf(p_target)) ? 1 : 0;
}

void SetHilite(ZVExecContext &, void *p_target, void *p_native)
{
    ZVButton *t_button = Self(p_target);
    uint8_t t_value = uint8_t(*static_cast<uint32_t *>(p_native));
    bool t_was = t_button->GetCardHilite(CardIdOf(p_target));
    // A stored change counts as well as a shown one: the buttons of a closed card keep their family too.
    if (!t_button->SetCardHilite(CardIdOf(p_target), t_value) && t_was == (t_value != 0))
        return;
    if (t_value == 1)
    {
        t_button->UpdateFamily();
        ZVGroupApplyRadioBehavior(t_button->GetOwner(), CardIdOf(p_target), t_button);
    }
    t_button->Redraw();
}

// ---- Menus.

void GetMenuHistory(ZVExecContext &, void *p_target, uint32_t &r_value)
{
    r_value = Self(p_target)->GetMenuHistory();
}

void SetMenuHistory(ZVExecContext &, void *p_target, uint32_t p_value)
{
    Self(p_target)->SetMenuHistory(p_value);
}

void GetMenuLines(ZVExecContext &, void *p_target, uint32_t *&x_value)
{
    *x_value = Self(p_target)->GetMenuLines();
}

void SetMenuLines(ZVExecContext &, void *p_target, uint32_t *p_value)
{
    ZVButton *t_button = Self(p_target);
    t_button->SetFlag(kZVButtonFlagHasMenuLines, p_value != nullptr);
    t_button->StoreMenuLines(p_value != nullptr ? uint16_t(*p_value) : 5);
}

void GetMenuMouseButton(ZVExecContext &, void *p_target, uint32_t &r_value)
{
    r_value = Self(p_target)->GetMenuMouseButton();
}

void SetMenuMouseButton(ZVExecContext &x_context, void *p_target, uint32_t p_value)
{
    if (p_value > kZVButtonMenuMouseButtonMax)
        return x_context.Throw(kZVExecErrorPropertyBadInteger);
    Self(p_target)->StoreMenuMouseButton(uint8_t(p_value));
}

void GetMenuName(ZVExecContext &, void *p_target, ZVNameRef &r_name)
{
    ZVNameRef t_name = Self(p_target)->GetMenuName();
    r_name = ZVValueRetain(t_name != nullptr ? t_name : kZVEmptyName);
}

void SetMenuName(ZVExecContext &, void *p_target, ZVNameRef p_name)
{
    ZVButton *t_button = Self(p_target);
    // The old menu goes first (with the accelerators it installed); an open button prepares the new one.
    t_button->FreeMenu(true);
    t_button->SetMenuName(p_name);
    if (t_button->IsOpen())
        t_button->PrepareNamedMenu();
    t_button->Redraw();
}

void GetText(ZVExecContext &, void *p_target, ZVStringRef &r_text)
{
    StringOrEmpty(Self(p_target)->GetMenuText(), r_text);
}

void SetText(ZVExecContext &, void *p_target, ZVStringRef p_text)
{
    Self(p_target)->SetMenuText(p_text);
}

void GetUnicodeText(ZVExecContext &x_context, void *p_target, ZVDataRef &r_data)
{
    EncodeUTF16(x_context, Self(p_target)->GetMenuText(), r_data);
}

void SetUnicodeText(ZVExecContext &x_context, void *p_target, ZVDataRef p_data)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (DecodeUTF16(x_context, p_data, t_text.Out()))
        Self(p_target)->SetMenuText(t_text.Get());
}

// ---- Accelerators and mnemonic.

void GetAcceleratorText(ZVExecContext &, void *p_target, ZVStringRef &r_text)
{
    StringOrEmpty(Self(p_target)->GetAcceleratorText(), r_text);
}

void SetAcceleratorText(ZVExecContext &, void *p_target, ZVStringRef p_text)
{
    ZVButton *t_button = Self(p_target);
    ZVStringRef t_current = t_button->GetAcceleratorText();
    if (ZVStringIsEqualTo(t_current != nullptr ? t_current : kZVEmptyString, p_text, kZVStringOptionExact))
        return;
    t_button->SetAcceleratorText(p_text);
    t_button->Redraw();
}

void GetUnicodeAcceleratorText(ZVExecContext &x_context, void *p_target, ZVDataRef &r_data)
{
    EncodeUTF16(x_context, Self(p_target)->GetAcceleratorText(), r_data);
}

void GetAcceleratorKey(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    uint32_t t_key = Self(p_target)->GetAcceleratorKey();
    bool t_ok;
    if (t_key == 0)
        t_ok = StringOrEmpty(nullptr, r_text);
    else if (t_key < 256)
        t_ok = ZVStringFormat(r_text, "%c", int(t_key));
    else
    {
        const char *t_name = ZVButtonKeyNameOfCode(t_key);
        t_ok = ZVStringCreateWithCString(t_name != nullptr ? t_name : "", r_text);
    }
    if (!t_ok)
        x_context.SetStatus(kZVExecStatusError);
}

void SetAcceleratorKey(ZVExecContext &, void *p_target, ZVStringRef p_text)
{
    ZVButton *t_button = Self(p_target);
    uint32_t t_key = 0;
    if (p_text != nullptr && !ZVStringIsEmpty(p_text))
    {
        t_key = ZVStringGetCharAtIndex(p_text, 0);
        uint32_t t_code;
        if (ZVStringGetLength(p_text) > 1 && ZVButtonKeyCodeFromName(p_text, t_code))
            t_key = t_code;
    }
    t_button->StoreAcceleratorKey(uint16_t(t_key));
    t_button->UpdateAccelerator();
}

// Stored as bit 0 shift, 1 control, 2 alt; command and option are their synonyms at bits 4 and 5.
void GetAcceleratorModifiers(ZVExecContext &, void *p_target, uint32_t &r_set)
{
    r_set = Self(p_target)->GetAcceleratorModifiers();
}

void SetAcceleratorModifiers(ZVExecContext &, void *p_target, uint32_t p_set)
{
    uint32_t t_set = p_set & 7;
    if ((p_set & 0x10) != 0)
        t_set |= 2;
    if ((p_set & 0x20) != 0)
        t_set |= 4;
    ZVButton *t_button = Self(p_target);
    t_button->StoreAcceleratorModifiers(uint8_t(t_set));
    t_button->UpdateAccelerator();
}

void GetMnemonic(ZVExecContext &, void *p_target, uint32_t &r_value)
{
    r_value = Self(p_target)->GetMnemonic();
}

void SetMnemonic(ZVExecContext &, void *p_target, uint32_t p_value)
{
    Self(p_target)->SetMnemonic(uint8_t(p_value));
}

// ---- Formatted size.

uint32_t LineCount(ZVStringRef p_text, uint32_t &r_widest)
{
    uint32_t t_lines = 1, t_width = 0;
    r_widest = 0;
    uint32_t t_length = ZVStringGetLength(p_text);
    for (uint32_t i = 0; i < t_length; i++)
    {
        if (ZVStringGetCharAtIndex(p_text, i) == '\n')
        {
            t_lines += 1;
            t_width = 0;
            continue;
        }
        t_width += 1;
        if (t_width > r_widest)
            r_widest = t_width;
    }
    return t_lines;
}

void GetFormattedWidth(ZVExecContext &, void *p_target, int32_t *&x_value)
{
    ZVButton *t_button = Self(p_target);
    if (!t_button->IsOpen())
    {
        x_value = nullptr;
        return;
    }
    if (t_button->IsTabbed())
    {
        *x_value = t_button->GetTabsWidth();
        return;
    }
    ZVStringRef t_text = t_button->GetDisplayedLabel();
    uint32_t t_widest;
    LineCount(t_text, t_widest);
    int32_t t_width = 0;
    if (t_widest != 0)
        t_width = int32_t(t_widest) * kDefaultCharWidth + t_button->GetLeftMargin() + t_button->GetRightMargin();
    uint32_t t_style = t_button->GetStoredStyle();
    if (!(t_button->GetFlag(kZVButtonFlagShowIcon) && t_button->HasIcons()) &&
        (t_style == kZVButtonStyleCheckbox || t_style == kZVButtonStyleRadio))
        t_width += kMarkSize + t_button->GetLeftMargin();
    if (t_style == kZVButtonStyleMenu && t_button->GetMenuMode() == kZVButtonMenuModeOption)
        t_width += 18;
    else if (t_style == kZVButtonStyleMenu && t_button->GetMenuMode() == kZVButtonMenuModeCascade)
        t_width += t_button->GetRect().height;
    *x_value = t_width;
}

void GetFormattedHeight(ZVExecContext &, void *p_target, int32_t *&x_value)
{
    ZVButton *t_button = Self(p_target);
    if (!t_button->IsOpen())
    {
        x_value = nullptr;
        return;
    }
    int32_t t_height = kDefaultLineHeight + t_button->GetTopMargin() + t_button->GetBottomMargin();
    uint32_t t_style = t_button->GetStoredStyle();
    if (!(t_button->GetFlag(kZVButtonFlagShowIcon) && t_button->HasIcons()) &&
        (t_style == kZVButtonStyleCheckbox || t_style == kZVButtonStyleRadio) && t_height < kMarkSize)
        t_height = kMarkSize;
    if (t_button->IsTabbed())
        t_height += 8;
    *x_value = t_height;
}

// ---- Default.

void SetDefault(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVButton *t_button = Self(p_target);
    uint16_t t_old_width = t_button->GetFocusBorderWidth();
    if (!t_button->ChangeFlag(kZVButtonFlagDefault, p_flag) || !t_button->IsOpen())
        return;
    ZVCard *t_card = ZVCardCast(t_button->GetCurrentCardObject());
    if (p_flag)
    {
        if (t_card != nullptr)
            t_card->SetDefaultButton(t_button);
        t_button->SetState(kZVButtonStateShowsDefault, true);
    }
    else
    {
        if (t_card != nullptr)
            t_card->ForgetDefaultButton(t_button);
        t_button->SetState(kZVButtonStateShowsDefault, false);
    }
    t_button->RedrawGrown(t_old_width > t_button->GetFocusBorderWidth() ? t_old_width
                                                                         : t_button->GetFocusBorderWidth());
}

// ---- Icons.

struct IconValue
{
    uint32_t kind;
    uint32_t id;
    ZVStringRef name;
};

void ParseIcon(ZVExecContext &, ZVStringRef p_text, void *r_native)
{
    IconValue &r_value = *static_cast<IconValue *>(r_native);
    int32_t t_id;
    if (ZVU_string_to_int32(p_text, t_id))
        r_value = IconValue{0, uint32_t(t_id), nullptr};
    else
        r_value = IconValue{1, 0, ZVValueRetain(p_text)};
}

void FormatIcon(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    if (!ZVStringFormat(r_text, "%d", int32_t(static_cast<IconValue *>(p_native)->id)))
        x_context.SetStatus(kZVExecStatusError);
}

void FreeIcon(ZVExecContext &, void *p_native)
{
    IconValue &x_value = *static_cast<IconValue *>(p_native);
    if (x_value.kind == 1)
        ZVValueRelease(x_value.name);
    x_value.name = nullptr;
}

// The id of the image of the name on the button's card, 0 when there is none.
uint32_t ResolveImageName(ZVButton *p_button, ZVStringRef p_name)
{
    ZVCard *t_card = ZVCardCast(p_button->GetCurrentCardObject());
    if (t_card == nullptr)
        return 0;
    ZVObject *t_image = t_card->GetObjectByName(p_name, kZVChunkTypeImage, kZVCardLayerAny);
    return t_image != nullptr ? t_image->GetId() : 0;
}

template <uint32_t kSlot> void GetIconSlot(ZVExecContext &, void *p_target, void *r_native)
{
    *static_cast<IconValue *>(r_native) = IconValue{0, Self(p_target)->GetIcon(kSlot), nullptr};
}

template <uint32_t kSlot> void SetIconSlot(ZVExecContext &, void *p_target, void *p_native)
{
    ZVButton *t_button = Self(p_target);
    const IconValue &t_value = *static_cast<IconValue *>(p_native);
    uint32_t t_id = t_value.kind == 0 ? t_value.id : ResolveImageName(t_button, t_value.name);
    t_button->SetIcon(kSlot, t_id);
}

void GetIconGravity(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetIconGravity();
}

void SetIconGravity(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVButton *t_button = Self(p_target);
    t_button->StoreIconGravity(uint8_t(p_value));
    t_button->Redraw();
}

// ---- Menu items: the lines of a text range of the button.

// The line of the menu text that the range starts in (1-based).
uint32_t LineOfRange(ZVButton *p_button, uint32_t p_start)
{
    ZVStringRef t_text = p_button->GetMenuText();
    uint32_t t_line = 1;
    uint32_t t_length = t_text != nullptr ? ZVStringGetLength(t_text) : 0;
    for (uint32_t i = 0; i < p_start && i < t_length; i++)
        if (ZVStringGetCharAtIndex(t_text, i) == '\n')
            t_line += 1;
    return t_line;
}

template <ZVButton::MenuItemEdit kOn, ZVButton::MenuItemEdit kOff>
void SetMenuItem(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVChunkTextRangeTarget *t_range = static_cast<ZVChunkTextRangeTarget *>(p_target);
    ZVButton *t_button = ZVButtonCast(t_range->object);
    if (t_button != nullptr)
        t_button->EditMenuItem(LineOfRange(t_button, t_range->start), p_flag ? kOn : kOff);
}

// ---- Types.

const ZVExecEnumTypeElement kStyleElements[] = {
    {"standard", 0, false}, {"", 0, false},       {"menu", 5, false},      {"popup", 8, false},
    {"checkbox", 3, false}, {"radiobutton", 4, false}, {"roundrect", 1, false}, {"rectangle", 7, false},
    {"oval", 6, false},     {"transparent", 9, false}, {"shadow", 10, false},  {"opaque", 11, false},
};

const ZVExecEnumTypeElement kMenuModeElements[] = {
    {"tabbed", 1, false}, {"pulldown", 7, false}, {"popup", 8, false},
    {"option", 9, false}, {"cascade", 10, false}, {"combobox", 11, false},
};

const ZVExecEnumTypeElement kGravityElements[] = {
    {"", 0, false},          {"left", 1, false},         {"right", 3, false},        {"bottom", 4, false},
    {"top", 2, false},       {"topLeft", 5, false},      {"topRight", 6, false},     {"bottomLeft", 7, false},
    {"bottomRight", 8, false}, {"center", 9, false},     {"resize", 10, false},      {"resizeAspect", 11, false},
    {"resizeAspectFill", 12, false},
};

const ZVExecSetTypeElement kModifierElements[] = {
    {"shift", 0}, {"control", 1}, {"command", 4}, {"alt", 2}, {"option", 5},
};
} // namespace

extern const ZVExecEnumTypeInfo kZVInterfaceButtonStyleTypeInfo = {"Interface.ButtonStyle", 12, kStyleElements};
extern const ZVExecEnumTypeInfo kZVInterfaceButtonMenuModeTypeInfo = {"Interface.ButtonMenuMode", 6,
                                                                      kMenuModeElements};
extern const ZVExecEnumTypeInfo kZVInterfaceButtonGravityTypeInfo = {"Interface.ButtonGravity", 13,
                                                                     kGravityElements};
extern const ZVExecSetTypeInfo kZVInterfaceAcceleratorModifiersTypeInfo = {"Interface.AcceleratorModifiers", 5,
                                                                           kModifierElements};
extern const ZVExecCustomTypeInfo kZVInterfaceButtonIconTypeInfo = {"Interface.ButtonIcon", sizeof(IconValue),
                                                                    ParseIcon, FormatIcon, FreeIcon};

namespace
{
constexpr ZVPropertyChunkKind kObject = kZVPropertyChunkKindObject;

#define ZV_BUTTON_ROW(id, type, info, getter, setter) \
    {id, false, type, info, ZVPropertyAccessorOf(getter), setter, false, false, kObject}
#define ZV_BUTTON_FLAG(id, mask) \
    ZV_BUTTON_ROW(id, kZVPropertyTypeBool, nullptr, GetFlag<mask>, ZVPropertyAccessorOf(SetFlagRedraw<mask>))
#define ZV_BUTTON_LAYER_FLAG(id, mask) \
    ZV_BUTTON_ROW(id, kZVPropertyTypeBool, nullptr, GetFlag<mask>, ZVPropertyAccessorOf(SetFlagLayer<mask>))
#define ZV_BUTTON_ICON(id, slot)                                                                                  \
    ZV_BUTTON_ROW(id, kZVPropertyTypeCustom, &kZVInterfaceButtonIconTypeInfo, GetIconSlot<slot>,                  \
                  ZVPropertyAccessorOf(SetIconSlot<slot>))

constexpr ZVPropertyChunkKind kTextRange = kZVPropertyChunkKindTextRange;

// Sorted by id; a property with an effective form has its plain row first.
const ZVPropertyInfo kZVButtonPropertyRows[] = {
    {kZVPropertyIdDisabled, false, kZVPropertyTypeBool, nullptr, nullptr,
     ZVPropertyAccessorOf(SetMenuItem<ZVButton::kMenuItemDisable, ZVButton::kMenuItemEnable>), false, false,
     kTextRange},
    {kZVPropertyIdEnabled, false, kZVPropertyTypeBool, nullptr, nullptr,
     ZVPropertyAccessorOf(SetMenuItem<ZVButton::kMenuItemEnable, ZVButton::kMenuItemDisable>), false, false,
     kTextRange},
    {kZVPropertyIdUnicodeLabel, false, kZVPropertyTypeBinaryString, nullptr, ZVPropertyAccessorOf(GetUnicodeLabel),
     ZVPropertyAccessorOf(SetUnicodeLabel), true, false, kObject},
    {kZVPropertyIdUnicodeLabel, true, kZVPropertyTypeBinaryString, nullptr,
     ZVPropertyAccessorOf(GetEffectiveUnicodeLabel), nullptr, true, false, kObject},
    ZV_BUTTON_ROW(kZVPropertyIdStyle, kZVPropertyTypeEnum, &kZVInterfaceButtonStyleTypeInfo, GetStyle,
                  ZVPropertyAccessorOf(SetStyle)),
    ZV_BUTTON_FLAG(kZVPropertyIdAutoArm, kZVButtonFlagAutoArm),
    ZV_BUTTON_FLAG(kZVPropertyIdAutoHilite, kZVButtonFlagAutoHilite),
    ZV_BUTTON_LAYER_FLAG(kZVPropertyIdArmBorder, kZVButtonFlagArmBorder),
    ZV_BUTTON_FLAG(kZVPropertyIdArmFill, kZVButtonFlagArmFill),
    ZV_BUTTON_LAYER_FLAG(kZVPropertyIdHiliteBorder, kZVButtonFlagHiliteBorder),
    ZV_BUTTON_FLAG(kZVPropertyIdHiliteFill, kZVButtonFlagHiliteFill),
    ZV_BUTTON_ROW(kZVPropertyIdArmed, kZVPropertyTypeBool, nullptr, GetState<kZVButtonStateArmed>,
                  ZVPropertyAccessorOf(SetStateRedraw<kZVButtonStateArmed>)),
    ZV_BUTTON_ROW(kZVPropertyIdHilite, kZVPropertyTypeCustom, &kZVInterfaceTriStateTypeInfo, GetHilite,
                  ZVPropertyAccessorOf(SetHilite)),
    {kZVPropertyIdHilite, false, kZVPropertyTypeBool, nullptr, nullptr,
     ZVPropertyAccessorOf(SetMenuItem<ZVButton::kMenuItemHilite, ZVButton::kMenuItemUnhilite>), false, false,
     kTextRange},
    ZV_BUTTON_ICON(kZVPropertyIdArmedIcon, kZVButtonIconArmed),
    ZV_BUTTON_ICON(kZVPropertyIdDisabledIcon, kZVButtonIconDisabled),
    ZV_BUTTON_ICON(kZVPropertyIdHilitedIcon, kZVButtonIconHilite),
    ZV_BUTTON_ICON(kZVPropertyIdIcon, kZVButtonIconIcon),
    ZV_BUTTON_ICON(kZVPropertyIdVisitedIcon, kZVButtonIconVisited),
    ZV_BUTTON_ICON(kZVPropertyIdHoverIcon, kZVButtonIconHover),
    ZV_BUTTON_ROW(kZVPropertyIdSharedHilite, kZVPropertyTypeBool, nullptr, GetFlag<kZVButtonFlagSharedHilite>,
                  ZVPropertyAccessorOf(SetFamilyFlagPlain)),
    ZV_BUTTON_FLAG(kZVPropertyIdShowHilite, kZVButtonFlagShowHilite),
    ZV_BUTTON_LAYER_FLAG(kZVPropertyIdShowIcon, kZVButtonFlagShowIcon),
    ZV_BUTTON_LAYER_FLAG(kZVPropertyIdShowName, kZVButtonFlagShowName),
    ZV_BUTTON_ROW(kZVPropertyIdMenuMouseButton, kZVPropertyTypeUInt16, nullptr, GetMenuMouseButton,
                  ZVPropertyAccessorOf(SetMenuMouseButton)),
    ZV_BUTTON_ROW(kZVPropertyIdMenuHistory, kZVPropertyTypeUInt16, nullptr, GetMenuHistory,
                  ZVPropertyAccessorOf(SetMenuHistory)),
    ZV_BUTTON_ROW(kZVPropertyIdMenuLines, kZVPropertyTypeOptionalUInt16, nullptr, GetMenuLines,
                  ZVPropertyAccessorOf(SetMenuLines)),
    ZV_BUTTON_ROW(kZVPropertyIdMenuMode, kZVPropertyTypeEnum, &kZVInterfaceButtonMenuModeTypeInfo, GetMenuMode,
                  ZVPropertyAccessorOf(SetMenuMode)),
    ZV_BUTTON_ROW(kZVPropertyIdMenuName, kZVPropertyTypeName, nullptr, GetMenuName, ZVPropertyAccessorOf(SetMenuName)),
    ZV_BUTTON_ROW(kZVPropertyIdAcceleratorText, kZVPropertyTypeString, nullptr, GetAcceleratorText,
                  ZVPropertyAccessorOf(SetAcceleratorText)),
    ZV_BUTTON_ROW(kZVPropertyIdUnicodeAcceleratorText, kZVPropertyTypeBinaryString, nullptr, GetUnicodeAcceleratorText,
                  nullptr),
    ZV_BUTTON_ROW(kZVPropertyIdAcceleratorKey, kZVPropertyTypeOptionalString, nullptr, GetAcceleratorKey,
                  ZVPropertyAccessorOf(SetAcceleratorKey)),
    ZV_BUTTON_ROW(kZVPropertyIdAcceleratorModifiers, kZVPropertyTypeSet, &kZVInterfaceAcceleratorModifiersTypeInfo,
                  GetAcceleratorModifiers, ZVPropertyAccessorOf(SetAcceleratorModifiers)),
    ZV_BUTTON_ROW(kZVPropertyIdMnemonic, kZVPropertyTypeUInt16, nullptr, GetMnemonic,
                  ZVPropertyAccessorOf(SetMnemonic)),
    ZV_BUTTON_ROW(kZVPropertyIdDefault, kZVPropertyTypeBool, nullptr, GetFlag<kZVButtonFlagDefault>,
                  ZVPropertyAccessorOf(SetDefault)),
    {kZVPropertyIdLabel, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(GetLabel),
     ZVPropertyAccessorOf(SetLabel), true, false, kObject},
    {kZVPropertyIdLabel, true, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(GetEffectiveLabel), nullptr, true,
     false, kObject},
    ZV_BUTTON_ROW(kZVPropertyIdLabelWidth, kZVPropertyTypeUInt16, nullptr, GetLabelWidth,
                  ZVPropertyAccessorOf(SetLabelWidth)),
    ZV_BUTTON_ROW(kZVPropertyIdFamily, kZVPropertyTypeUInt16, nullptr, GetFamily, ZVPropertyAccessorOf(SetFamily)),
    ZV_BUTTON_ROW(kZVPropertyIdVisited, kZVPropertyTypeBool, nullptr, GetState<kZVButtonStateVisited>,
                  ZVPropertyAccessorOf(SetVisited)),
    ZV_BUTTON_ROW(kZVPropertyIdFormattedWidth, kZVPropertyTypeOptionalInt16, nullptr, GetFormattedWidth, nullptr),
    ZV_BUTTON_ROW(kZVPropertyIdFormattedHeight, kZVPropertyTypeOptionalInt16, nullptr, GetFormattedHeight, nullptr),
    ZV_BUTTON_ROW(kZVPropertyIdText, kZVPropertyTypeString, nullptr, GetText, ZVPropertyAccessorOf(SetText)),
    ZV_BUTTON_ROW(kZVPropertyIdUnicodeText, kZVPropertyTypeBinaryString, nullptr, GetUnicodeText,
                  ZVPropertyAccessorOf(SetUnicodeText)),
    ZV_BUTTON_ROW(kZVPropertyIdIconGravity, kZVPropertyTypeEnum, &kZVInterfaceButtonGravityTypeInfo, GetIconGravity,
                  ZVPropertyAccessorOf(SetIconGravity)),
};
} // namespace

extern const ZVPropertyTable kZVButtonPropertyTable = {
    &kZVControlPropertyTable, uint32_t(sizeof(kZVButtonPropertyRows) / sizeof(kZVButtonPropertyRows[0])),
    kZVButtonPropertyRows};

// ---- Property bodies.

uint32_t ZVButton::GetDerivedStyle() const
{
    uint32_t t_style = GetStoredStyle();
    if (t_style == kZVButtonStyleMenu)
    {
        ZVStack *t_stack = ZVStackFromObject(const_cast<ZVButton *>(this)->GetStack().Get());
        return t_stack != nullptr && t_stack->GetHCAddressing() ? kZVButtonStylePopup : kZVButtonStyleMenu;
    }
    if (t_style != kZVButtonStyleStandard)
        return t_style;
    if (!GetFlag(kZVObjectFlagOpaque))
        return kZVButtonStyleTransparent;
    if (GetFlag(kZVObjectFlagShadow))
        return kZVButtonStyleShadow;
    if (GetFlag(kZVObjectFlagShowBorder))
        return kZVButtonStyleStandard;
    return kZVButtonStyleOpaque;
}

void ZVButton::SetStyle(uint32_t p_style)
{
    // The style bits, showBorder, opaque, shadow and the alignment; what a preset added before stays. A
    // combo box's entry goes (its text staying as the label) and comes back when the style is menu again.
    DeleteComboEntry();
    m_flags &= ~uint32_t(0x6E7);
    switch (p_style)
    {
    case kZVButtonStyleStandard:
        m_flags |= 0xE0000260;
        break;
    case kZVButtonStyleRoundRect:
        m_flags |= 0x40000261;
        break;
    case kZVButtonStyleCheckbox:
        m_flags |= 0x3;
        break;
    case kZVButtonStyleRadio:
        m_flags |= 0x4;
        m_flags &= ~kZVButtonFlagSharedHilite;
        break;
    case kZVButtonStyleMenu:
    case kZVButtonStylePopup:
        m_flags |= 0x20000265;
        if (m_menu_mode == kZVButtonMenuModeTabbed)
            SplitTabLines();
        break;
    case kZVButtonStyleOval:
        m_flags |= 0x40000006;
        break;
    case kZVButtonStyleRectangle:
        m_flags |= 0xE0000267;
        break;
    case kZVButtonStyleTransparent:
        m_flags |= 0x200;
        break;
    case kZVButtonStyleShadow:
        m_flags |= 0xE00002E0;
        break;
    case kZVButtonStyleOpaque:
        m_flags |= 0x60000240;
        break;
    default:
        break;
    }
    CreateComboEntry();
    MarkLayerChanged();
    Redraw();
}

void ZVButton::SetMenuMode(uint8_t p_mode)
{
    DropTabLines();
    DeleteComboEntry();
    m_menu_mode = p_mode;
    if (IsTabbed())
        SplitTabLines();
    CreateComboEntry();
    Redraw();
}

void ZVButton::SetIcon(uint32_t p_slot, uint32_t p_id)
{
    if (p_slot >= kZVButtonIconSlotCount)
        return;
    if (m_icons == nullptr)
    {
        if (p_id == 0)
            return;
        m_icons = new (std::nothrow) uint32_t[kZVButtonIconSlotCount]{};
        if (m_icons == nullptr)
            return;
    }
    if (m_icons[p_slot] != p_id)
    {
        m_icons[p_slot] = p_id;
        bool t_any = false;
        for (uint32_t i = 0; i < kZVButtonIconSlotCount; i++)
            t_any = t_any || m_icons[i] != 0;
        SetFlag(kZVButtonFlagHasIcons | kZVButtonFlagShowIcon, t_any);
        if (!t_any)
        {
            delete[] m_icons;
            m_icons = nullptr;
        }
    }
    Redraw();
}
