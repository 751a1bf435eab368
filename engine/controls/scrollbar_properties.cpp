// The scrollbar property table: style, thumb, increments, orientation, number format, the range and the
// value label. Every setter marks the values as worth saving (flag 0x4000) and lays the bar out again.
#include <cmath>

#include "engine/controls/scrollbar.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/property_id.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/name_constants.h"
#include "foundation/string.h"

namespace
{
// The cast is unchecked, so the rows of this table must only run on a target whose object is a
// scrollbar.
ZVScrollbar *Self(void *p_target)
{
    return static_cast<ZVScrollbar *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
}

// After a change: the values are saved from now on, the layout follows, the bar is repainted.
void Changed(ZVScrollbar *p_scrollbar)
{
    // With this flag unset, Save leaves out the position, thumb size and increments, so a changed
    // value would be missing from the record.
    p_scrollbar->SetFlag(kZVScrollbarFlagValues, true);
    // Layout has to come before the repaint: the label extent it computes from the labels, format
    // width and flags is what the track and thumb rectangles are built on.
    p_scrollbar->Layout();
    p_scrollbar->Redraw();
}

// ---- Style and value label.

void GetStyle(ZVExecContext &, void *p_target, int32_t &r_style)
{
    r_style = int32_t(Self(p_target)->GetStyle());
}

void SetStyle(ZVExecContext &, void *p_target, int32_t p_style)
{
    ZVScrollbar *t_scrollbar = Self(p_target);
    // A plain scrollbar has no bit of its own: it is the state with both bits clear. Clearing them
    // first also keeps scale and progress from being set together.
    t_scrollbar->SetFlag(kZVScrollbarFlagScale | kZVScrollbarFlagProgress, false);
    if (p_style == kZVScrollbarStyleScale)
        t_scrollbar->SetFlag(kZVScrollbarFlagScale, true);
    else if (p_style == kZVScrollbarStyleProgress)
        t_scrollbar->SetFlag(kZVScrollbarFlagProgress, true);
    // Leaving the scale style drops the value label for good; going back to scale later does not
    // bring it back.
    if (p_style != kZVScrollbarStyleScale)
        t_scrollbar->SetFlag(kZVScrollbarFlagShowValue, false);
    Changed(t_scrollbar);
}

void GetShowValue(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->GetFlag(kZVScrollbarFlagShowValue);
}

void SetShowValue(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVScrollbar *t_scrollbar = Self(p_target);
    bool t_old = t_scrollbar->GetFlag(kZVScrollbarFlagShowValue);
    // Only a scale has a value label.
    t_scrollbar->SetFlag(kZVScrollbarFlagShowValue, p_flag && t_scrollbar->GetStyle() == kZVScrollbarStyleScale);
    // Set even when the label does not change, so merely assigning the property makes the values
    // part of the saved record.
    t_scrollbar->SetFlag(kZVScrollbarFlagValues, true);
    // The comparison uses the flag as stored, not the argument. Asking for a label on a plain bar
    // stores false, so a bar that had none is neither laid out nor repainted.
    if (t_scrollbar->GetFlag(kZVScrollbarFlagShowValue) != t_old)
    {
        t_scrollbar->Layout();
        t_scrollbar->Redraw();
    }
}

void GetOrientation(ZVExecContext &, void *p_target, int32_t &r_orientation)
{
    // The bits read here are those Layout derives from the rectangle: horizontal when the width
    // exceeds the height, vertical otherwise, a square included. That is why the property has no
    // setter.
    r_orientation = int32_t(Self(p_target)->GetFlags() & kZVScrollbarFlagOrientationMask);
}

// ---- Thumb and increments.

void GetThumbSize(ZVExecContext &, void *p_target, double &r_value)
{
    r_value = Self(p_target)->GetThumbSize();
}

void SetThumbSize(ZVExecContext &, void *p_target, double p_value)
{
    ZVScrollbar *t_scrollbar = Self(p_target);
    // An unchanged size skips the increments, so page and line increments a script has set
    // survive. Changed still runs below and marks the values for saving.
    if (p_value != t_scrollbar->GetThumbSize())
    {
        t_scrollbar->StoreThumbSize(p_value);
        // Taken before ApplyPosition, because the scrollbar may no longer exist when that call
        // returns. From there on the raw pointer may be used only if the handle is still valid.
        ZVObjectHandle t_self = t_scrollbar->GetHandle();
        // Re-applying the position lowers a thumb larger than the range.
        t_scrollbar->ApplyPosition(t_scrollbar->GetPosition(), kZVNameScrollbarDrag);
        if (!t_self.IsValid())
            return;
        // The size is read back instead of using p_value, since it may just have been lowered. A
        // page becomes one thumb and a line a sixteenth of it: a thumb of 8192 gives 8192 and 512.
        t_scrollbar->StorePageIncrement(t_scrollbar->GetThumbSize());
        t_scrollbar->StoreLineIncrement(t_scrollbar->GetThumbSize() / 16);
    }
    Changed(t_scrollbar);
}

// What the script sees is the position as its number format shows it.
void GetThumbPosition(ZVExecContext &, void *p_target, double &r_value)
{
    // The position is turned into text and parsed back, so digits the format does not show are
    // lost to the reader. If either step fails the result is 0.
    ZVScrollbar *t_scrollbar = Self(p_target);
    ZVAutoRelease<ZVStringRef> t_text;
    r_value = 0.0;
    if (!t_scrollbar->FormatPosition(t_scrollbar->GetPosition(), t_text.Out()) ||
        !ZVU_parse_real_string(t_text.Get(), false, r_value))
        r_value = 0.0;
}

void SetThumbPosition(ZVExecContext &, void *p_target, double p_value)
{
    ZVScrollbar *t_scrollbar = Self(p_target);
    // The same guard as in SetThumbSize: the handle tells whether the scrollbar outlived
    // ApplyPosition and may still be laid out and redrawn.
    ZVObjectHandle t_self = t_scrollbar->GetHandle();
    t_scrollbar->ApplyPosition(p_value, kZVNameScrollbarDrag);
    if (t_self.IsValid())
        Changed(t_scrollbar);
}

// An increment keeps the direction of the range: negative when the end lies below the start.
double Directed(ZVScrollbar *p_scrollbar, double p_value)
{
    // The sign passed in is ignored. With a range from 100 down to 0, both 5 and -5 become -5;
    // with 0 to 100 both become 5. A range whose ends are equal counts as downward. The direction
    // is that of the range at the time of the call.
    double t_magnitude = std::fabs(p_value);
    return p_scrollbar->GetEndValue() <= p_scrollbar->GetStartValue() ? -t_magnitude : t_magnitude;
}

void GetLineIncrement(ZVExecContext &, void *p_target, double &r_value)
{
    r_value = Self(p_target)->GetLineIncrement();
}

void SetLineIncrement(ZVExecContext &, void *p_target, double p_value)
{
    ZVScrollbar *t_scrollbar = Self(p_target);
    t_scrollbar->StoreLineIncrement(Directed(t_scrollbar, p_value));
    Changed(t_scrollbar);
}

void GetPageIncrement(ZVExecContext &, void *p_target, double &r_value)
{
    r_value = Self(p_target)->GetPageIncrement();
}

void SetPageIncrement(ZVExecContext &, void *p_target, double p_value)
{
    ZVScrollbar *t_scrollbar = Self(p_target);
    t_scrollbar->StorePageIncrement(Directed(t_scrollbar, p_value));
    Changed(t_scrollbar);
}

// ---- Number format.

void GetNumberFormat(ZVExecContext &x_context, void *p_target, ZVStringRef &r_pattern)
{
    ZVScrollbar *t_scrollbar = Self(p_target);
    // Cleared first so that a failure leaves the caller a null string along with the error status.
    r_pattern = nullptr;
    // The pattern is rebuilt from the three stored counts; the text given to the setter is not
    // kept, so patterns that parse to the same counts read back the same.
    if (!ZVU_format_number_format(t_scrollbar->GetNumberFormatWidth(), t_scrollbar->GetNumberFormatTrailing(),
                                  t_scrollbar->GetNumberFormatForced(), r_pattern))
        x_context.SetStatus(kZVExecStatusError);
}

void SetNumberFormat(ZVExecContext &, void *p_target, ZVStringRef p_pattern)
{
    ZVScrollbar *t_scrollbar = Self(p_target);
    uint16_t t_width, t_trailing, t_forced;
    ZVU_parse_number_format(p_pattern != nullptr ? p_pattern : kZVEmptyString, t_width, t_trailing, t_forced);
    t_scrollbar->SetFlag(kZVScrollbarFlagValues, true);
    // Setting the format already in force stops here, before the range is marked custom, so it
    // adds no labels or format to the saved record.
    if (t_width == t_scrollbar->GetNumberFormatWidth() && t_trailing == t_scrollbar->GetNumberFormatTrailing() &&
        t_forced == t_scrollbar->GetNumberFormatForced())
        return;
    // Save writes the format digits only together with the range labels under this flag, so a
    // changed format needs it even if the range is the default.
    t_scrollbar->SetFlag(kZVScrollbarFlagCustomRange, true);
    t_scrollbar->StoreNumberFormat(t_width, t_trailing, t_forced);
    // The format width is one of the lengths that decide how much of a vertical scale the value
    // label takes, so the layout must be redone.
    t_scrollbar->Layout();
    t_scrollbar->Redraw();
}

// ---- The range.

void GetStartValue(ZVExecContext &, void *p_target, ZVStringRef &r_label)
{
    // What is returned is the label text, not the number, and empty if there is no label. The
    // getter borrows the label, so it is retained for the caller.
    ZVStringRef t_label = Self(p_target)->GetStartLabel();
    r_label = ZVValueRetain(t_label != nullptr ? t_label : kZVEmptyString);
}

void GetEndValue(ZVExecContext &, void *p_target, ZVStringRef &r_label)
{
    ZVStringRef t_label = Self(p_target)->GetEndLabel();
    r_label = ZVValueRetain(t_label != nullptr ? t_label : kZVEmptyString);
}

// Empty restores the default range; a number becomes the start (end) and, unless the range is then the
// default again, its text is kept as the label.
void SetRangeEnd(ZVExecContext &x_context, ZVScrollbar *p_scrollbar, bool p_end, ZVStringRef p_text)
{
    if (p_text == nullptr || ZVStringIsEmpty(p_text))
    {
        // Emptying either end resets the range as a whole, not just the end being set.
        p_scrollbar->ResetRange();
        return;
    }
    double t_value;
    if (!ZVU_parse_real_string(p_text, false, t_value))
    {
        // Thrown before anything is stored, so text that is no number leaves the range and its
        // labels as they were.
        x_context.Throw(kZVExecErrorScrollbarBadRangeValue, p_text);
        return;
    }
    p_scrollbar->StoreRangeEnd(p_end, t_value, p_text);
    // Both ends are tested after the store, so it does not matter which one was set last: putting
    // the start back to 0 while the end is at its default also drops the custom range.
    if (p_scrollbar->GetStartValue() == 0.0 && p_scrollbar->GetEndValue() == kZVScrollbarDefaultEnd)
        p_scrollbar->ResetRange();
    else
        p_scrollbar->SetFlag(kZVScrollbarFlagCustomRange, true);
    // The position is applied again because the range under it has moved; the handle is needed
    // since that call can outlast the scrollbar.
    ZVObjectHandle t_self = p_scrollbar->GetHandle();
    p_scrollbar->ApplyPosition(p_scrollbar->GetPosition(), kZVNameScrollbarDrag);
    if (t_self.IsValid())
        Changed(p_scrollbar);
}

void SetStartValue(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    SetRangeEnd(x_context, Self(p_target), false, p_text);
}

void SetEndValue(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    SetRangeEnd(x_context, Self(p_target), true, p_text);
}

const ZVExecEnumTypeElement kStyleElements[] = {
    {"scrollbar", kZVScrollbarStyleScrollbar, false},
    {"scale", kZVScrollbarStyleScale, false},
    {"progress", kZVScrollbarStyleProgress, false},
};

const ZVExecEnumTypeElement kOrientationElements[] = {
    {"vertical", kZVScrollbarOrientationVertical, false},
    {"horizontal", kZVScrollbarOrientationHorizontal, false},
};
} // namespace

// A const at namespace scope is private to its file in C++ unless declared extern. The element
// counts here and below are written by hand and must follow the arrays above.
extern const ZVExecEnumTypeInfo kZVInterfaceScrollbarStyleTypeInfo = {"Interface.ScrollbarStyle", 3, kStyleElements};
extern const ZVExecEnumTypeInfo kZVInterfaceScrollbarOrientationTypeInfo = {"Interface.ScrollbarOrientation", 2,
                                                                           kOrientationElements};

namespace
{
constexpr ZVPropertyChunkKind kObject = kZVPropertyChunkKindObject;

// The getter is wrapped here but the setter must arrive already wrapped, which lets a read-only
// row such as the orientation pass nullptr.
#define ZV_SCROLLBAR_ROW(id, type, info, getter, setter) \
    {id, false, type, info, ZVPropertyAccessorOf(getter), setter, false, false, kObject}

// Sorted by id.
const ZVPropertyInfo kZVScrollbarPropertyRows[] = {
    ZV_SCROLLBAR_ROW(kZVPropertyIdNumberFormat, kZVPropertyTypeString, nullptr, GetNumberFormat,
                     ZVPropertyAccessorOf(SetNumberFormat)),
    ZV_SCROLLBAR_ROW(kZVPropertyIdStyle, kZVPropertyTypeEnum, &kZVInterfaceScrollbarStyleTypeInfo, GetStyle,
                     ZVPropertyAccessorOf(SetStyle)),
    ZV_SCROLLBAR_ROW(kZVPropertyIdThumbSize, kZVPropertyTypeDouble, nullptr, GetThumbSize,
                     ZVPropertyAccessorOf(SetThumbSize)),
    ZV_SCROLLBAR_ROW(kZVPropertyIdThumbPosition, kZVPropertyTypeDouble, nullptr, GetThumbPosition,
                     ZVPropertyAccessorOf(SetThumbPosition)),
    ZV_SCROLLBAR_ROW(kZVPropertyIdLineIncrement, kZVPropertyTypeDouble, nullptr, GetLineIncrement,
                     ZVPropertyAccessorOf(SetLineIncrement)),
    ZV_SCROLLBAR_ROW(kZVPropertyIdPageIncrement, kZVPropertyTypeDouble, nullptr, GetPageIncrement,
                     ZVPropertyAccessorOf(SetPageIncrement)),
    ZV_SCROLLBAR_ROW(kZVPropertyIdOrientation, kZVPropertyTypeEnum, &kZVInterfaceScrollbarOrientationTypeInfo,
                     GetOrientation, nullptr),
    ZV_SCROLLBAR_ROW(kZVPropertyIdStartValue, kZVPropertyTypeString, nullptr, GetStartValue,
                     ZVPropertyAccessorOf(SetStartValue)),
    ZV_SCROLLBAR_ROW(kZVPropertyIdEndValue, kZVPropertyTypeString, nullptr, GetEndValue,
                     ZVPropertyAccessorOf(SetEndValue)),
    ZV_SCROLLBAR_ROW(kZVPropertyIdShowValue, kZVPropertyTypeBool, nullptr, GetShowValue,
                     ZVPropertyAccessorOf(SetShowValue)),
};

#undef ZV_SCROLLBAR_ROW
} // namespace

extern const ZVPropertyTable kZVScrollbarPropertyTable = {
    &kZVControlPropertyTable, uint32_t(sizeof(kZVScrollbarPropertyRows) / sizeof(kZVScrollbarPropertyRows[0])),
    kZVScrollbarPropertyRows};

