// The control property table: margins, tool tips, the layer clip and the layer mode.
#include "engine/controls/control.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/property_id.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/tooltip_stack.h"
#include "foundation/data.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"

namespace
{
// The casts are unchecked: the target must be a ZVObjectPropertyTarget whose object is a control.
// That holds as long as these accessors are reached through a control's own property table.
ZVControl *Self(void *p_target)
{
    return static_cast<ZVControl *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
}

// ---- Margins.

void GetLeftMargin(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetLeftMargin();
}

void GetRightMargin(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetRightMargin();
}

void GetTopMargin(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetTopMargin();
}

void GetBottomMargin(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetBottomMargin();
}

void SetLeftMargin(ZVExecContext &x_context, void *p_target, int32_t p_value)
{
    Self(p_target)->SetLeftMargin(x_context, p_value);
}

void SetRightMargin(ZVExecContext &x_context, void *p_target, int32_t p_value)
{
    Self(p_target)->SetRightMargin(x_context, p_value);
}

void SetTopMargin(ZVExecContext &x_context, void *p_target, int32_t p_value)
{
    Self(p_target)->SetTopMargin(x_context, p_value);
}

void SetBottomMargin(ZVExecContext &x_context, void *p_target, int32_t p_value)
{
    Self(p_target)->SetBottomMargin(x_context, p_value);
}

// Gives the shortest form that says the same: 8 on all sides becomes kind 0 with 8 in the first
// slot, while 8,4,8,4 becomes kind 1 with all four. In kind 0 the other slots are filler zeros,
// not margins. The order is left, top, right, bottom, as in ParseMargins and FormatMargins.
void GetMargins(ZVExecContext &, void *p_target, void *r_native)
{
    ZVControl *t_control = Self(p_target);
    ZVControlMargins &r_margins = *static_cast<ZVControlMargins *>(r_native);
    int32_t t_left = t_control->GetLeftMargin(), t_top = t_control->GetTopMargin();
    int32_t t_right = t_control->GetRightMargin(), t_bottom = t_control->GetBottomMargin();
    if (t_left == t_top && t_left == t_right && t_left == t_bottom)
        r_margins = ZVControlMargins{0, {t_left, 0, 0, 0}};
    else
        r_margins = ZVControlMargins{1, {t_left, t_top, t_right, t_bottom}};
}

// Both kinds are handed on as they are, so the control's SetMargins has to look at the kind before
// it reads slots 1 to 3.
void SetMargins(ZVExecContext &x_context, void *p_target, void *p_native)
{
    Self(p_target)->SetMargins(x_context, *static_cast<ZVControlMargins *>(p_native));
}

// "n" for all four sides, or "left,top,right,bottom".
void ParseMargins(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    ZVControlMargins &r_margins = *static_cast<ZVControlMargins *>(r_native);
    int32_t t_value;
    // The single number is tried first: "8" gives kind 0 with {8, 0, 0, 0}, and "8,4,8,4" goes on
    // to the four-number form.
    if (ZVU_string_to_int32(p_text, t_value))
    {
        r_margins = ZVControlMargins{0, {t_value, 0, 0, 0}};
        return;
    }
    // The rectangle parser fills 16-bit values; they widen without loss into the 32-bit slots.
    int16_t t_left, t_top, t_right, t_bottom;
    if (ZVU_string_to_rect_coords(p_text, t_left, t_top, t_right, t_bottom))
    {
        r_margins = ZVControlMargins{1, {t_left, t_top, t_right, t_bottom}};
        return;
    }
    // Text in neither form throws and leaves r_native unwritten.
    x_context.Throw(kZVExecErrorPropertyBadInteger);
}

// The reverse of ParseMargins: kind 0 holding 8 gives "8", and kind 1 gives four numbers that
// parse back to the same value.
void FormatMargins(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    const ZVControlMargins &t_margins = *static_cast<ZVControlMargins *>(p_native);
    bool t_ok = t_margins.kind == 0
                    ? ZVStringFormat(r_text, "%d", t_margins.margins[0])
                    : ZVStringFormat(r_text, "%d,%d,%d,%d", t_margins.margins[0], t_margins.margins[1],
                                     t_margins.margins[2], t_margins.margins[3]);
    // A failed format sets the error status only, without an error number, unlike the bad text in
    // ParseMargins.
    if (!t_ok)
        x_context.SetStatus(kZVExecStatusError);
}

// A margins value is a kind and four plain numbers, so there is nothing to release; the type info
// below still names a function for it.
void FreeMargins(ZVExecContext &, void *) {}

// ---- Tool tips.

void GetToolTip(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    ZVStringRef t_tip = Self(p_target)->GetToolTip();
    // A control without a tip holds null, which scripts see as the empty string. The retain gives
    // the caller a reference of its own.
    r_text = ZVValueRetain(t_tip != nullptr ? t_tip : kZVEmptyString);
    (void)x_context;
}

// A tip changed under the pointer shows at once (or closes when emptied).
void PassTipIfUnderMouse(ZVControl *p_control)
{
    // There may be no tooltip stack, and a control that is not under the mouse must not replace
    // the tip of the one that is.
    ZVTooltipStack *t_tip = ZVTooltipStackGet();
    if (t_tip != nullptr && ZVControlGetMouseControl() == p_control)
        t_tip->SetTip(p_control->GetToolTip() != nullptr ? p_control->GetToolTip() : kZVEmptyString);
}

void SetToolTip(ZVExecContext &, void *p_target, ZVStringRef p_text)
{
    ZVControl *t_control = Self(p_target);
    ZVStringRef t_old = t_control->GetToolTip();
    // No tip and an empty text count as the same, so emptying a control that has no tip does
    // nothing. The comparison is exact, so that any difference in the text counts as a change.
    if (t_old != nullptr ? ZVStringIsEqualTo(t_old, p_text, kZVStringOptionExact) : ZVStringIsEmpty(p_text))
        return;
    t_control->SetToolTipText(p_text);
    // Must follow the store above, because the tip passed on is read back from the control.
    PassTipIfUnderMouse(t_control);
}

void GetUnicodeToolTip(ZVExecContext &x_context, void *p_target, ZVDataRef &r_data)
{
    ZVStringRef t_tip = Self(p_target)->GetToolTip();
    // Without a tip the empty string is encoded, so the encoder never gets null.
    if (!ZVStringEncode(t_tip != nullptr ? t_tip : kZVEmptyString, kZVStringEncodingUTF16, false, r_data))
        x_context.SetStatus(kZVExecStatusError);
}

void SetUnicodeToolTip(ZVExecContext &x_context, void *p_target, ZVDataRef p_data)
{
    ZVStringRef t_text;
    // Data that does not decode sets the error status and leaves the old tip in place.
    if (!ZVStringDecode(p_data, kZVStringEncodingUTF16, false, t_text))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    Self(p_target)->SetToolTipText(t_text);
    // Gives up the reference that the decoding made. It has to come after the text is handed to
    // the control; the next call reads the tip from the control and not from this variable.
    ZVValueRelease(t_text);
    PassTipIfUnderMouse(Self(p_target));
}

// ---- Layers.

void GetLayerClipRect(ZVExecContext &, void *p_target, ZVRectangle *&x_value)
{
    // On entry x_value points at the caller's rectangle. With a clip the rectangle is filled
    // through it; without one the pointer itself is set to null, which is how an optional value
    // says it is empty.
    ZVControl *t_control = Self(p_target);
    if (!t_control->HasLayerClip())
    {
        x_value = nullptr;
        return;
    }
    *x_value = t_control->GetLayerClip();
}

// A null value removes the clip. Both branches return early when nothing would change, so the
// redraw at the end runs only for a real change.
void SetLayerClipRect(ZVExecContext &, void *p_target, ZVRectangle *p_value)
{
    ZVControl *t_control = Self(p_target);
    bool t_had = t_control->HasLayerClip();
    if (p_value == nullptr)
    {
        if (!t_had)
            return;
        t_control->SetLayerClip(nullptr);
    }
    else
    {
        // The old clip counts only when t_had is true: a first clip is stored even if its numbers
        // equal what GetLayerClip returns without one. The comparison comes before SetLayerClip,
        // since t_old may refer to the control's own rectangle.
        const ZVRectangle &t_old = t_control->GetLayerClip();
        if (t_had && t_old.x == p_value->x && t_old.y == p_value->y && t_old.width == p_value->width &&
            t_old.height == p_value->height)
            return;
        t_control->SetLayerClip(p_value);
    }
    t_control->Redraw();
}

// The mode that was asked for, which can differ from the one that GetEffectiveLayerMode works out.
void GetLayerMode(ZVExecContext &, void *p_target, int32_t &r_mode)
{
    r_mode = Self(p_target)->GetRequestedLayerMode();
}

void SetLayerMode(ZVExecContext &, void *p_target, int32_t p_mode)
{
    ZVControl *t_control = Self(p_target);
    if (t_control->GetRequestedLayerMode() == p_mode)
        return;
    // The modes in kLayerModeElements run from 0 to 3, so the narrowing to a byte loses nothing.
    t_control->SetRequestedLayerMode(uint8_t(p_mode));
    // Storing the request does not by itself refresh anything: the layer is marked as changed and
    // the control's area is then redrawn. Setting the same mode again returned above and costs
    // neither.
    t_control->MarkLayerChanged();
    t_control->Redraw();
}

// Works the mode out anew at each call from the control's present state, so it follows changes of
// ink or flags without being told of them.
void GetEffectiveLayerMode(ZVExecContext &, void *p_target, int32_t &r_mode)
{
    ZVControl *t_control = Self(p_target);
    ZVLayerFacts t_facts{};
    t_facts.type = t_control->GetType();
    t_facts.flags = t_control->GetFlags();
    t_facts.ink = t_control->GetInk();
    t_facts.focus_border_hidden = t_control->GetExtraFlag(kZVObjectExtraFlagNoFocusBorder);
    // The color mask has one bit for each color index; a set bit at the back color's index means
    // the control has a color of its own there.
    t_facts.has_back_color = (t_control->GetColorMask() & (1u << kZVObjectColorBack)) != 0;
    // The last argument is the store flag that ZVControl::ComputeLayerMode also passes; false
    // keeps a mere property read from storing the result.
    r_mode = ZVControlLayerComputeMode(t_facts, t_control->GetLayer(), false);
}

// ---- Layer effects (control_effects.cpp).

template <uint32_t kProperty> void GetEffect(ZVExecContext &x_context, void *p_target, ZVExecValue &r_value)
{
    // The property id is a template argument because a table row holds a plain function: each id
    // gets its own function, and all share this one body.
    ZVControlGetEffectProperty(x_context, kProperty, p_target, r_value);
}

template <uint32_t kProperty> void SetEffect(ZVExecContext &x_context, void *p_target, ZVExecValue p_value)
{
    ZVControlSetEffectProperty(x_context, kProperty, p_target, p_value);
}

// These numbers are what GetLayerMode and SetLayerMode exchange with the control, so an element's
// value must stay equal to the control's number for that mode.
const ZVExecEnumTypeElement kLayerModeElements[] = {
    {"static", 0, false},
    {"dynamic", 1, false},
    {"scrolling", 2, false},
    {"container", 3, false},
};

constexpr ZVPropertyChunkKind kObject = kZVPropertyChunkKindObject;

// The getter is given bare and wrapped here, but the setter must arrive already wrapped in
// ZVPropertyAccessorOf.
#define ZV_CONTROL_ROW(id, type, info, getter, setter) \
    {id, false, type, info, ZVPropertyAccessorOf(getter), setter, false, false, kObject}
// An effect has its element row (a key of the effect) first, then its whole row.
#define ZV_CONTROL_EFFECT_ROW(id, element) \
    {id, false, kZVPropertyTypeExecValue, nullptr, ZVPropertyAccessorOf(GetEffect<id>), \
     ZVPropertyAccessorOf(SetEffect<id>), false, element, kObject}
// One use makes two rows with the same id and the same accessors, differing only in the element
// flag; the five effects thus take ten rows.
#define ZV_CONTROL_EFFECT_ROWS(id) ZV_CONTROL_EFFECT_ROW(id, true), ZV_CONTROL_EFFECT_ROW(id, false)
} // namespace

// The 4 is the number of entries in kLayerModeElements and must change with it. A const at
// namespace scope is local to its source unless declared extern, which is why the word stands
// here.
extern const ZVExecEnumTypeInfo kZVInterfaceLayerModeTypeInfo = {"Interface.LayerMode", 4, kLayerModeElements};
// The size tells code that knows the value only as void * how much room GetMargins and
// ParseMargins write to.
extern const ZVExecCustomTypeInfo kZVInterfaceMarginsTypeInfo = {"Interface.Margins", sizeof(ZVControlMargins),
                                                                 ParseMargins, FormatMargins, FreeMargins};

namespace
{
// Sorted by id; the layer mode has its plain row first.
const ZVPropertyInfo kZVControlPropertyRows[] = {
    ZV_CONTROL_ROW(kZVPropertyIdToolTip, kZVPropertyTypeString, nullptr, GetToolTip, ZVPropertyAccessorOf(SetToolTip)),
    ZV_CONTROL_ROW(kZVPropertyIdUnicodeToolTip, kZVPropertyTypeBinaryString, nullptr, GetUnicodeToolTip,
                   ZVPropertyAccessorOf(SetUnicodeToolTip)),
    ZV_CONTROL_ROW(kZVPropertyIdMargins, kZVPropertyTypeCustom, &kZVInterfaceMarginsTypeInfo, GetMargins,
                   ZVPropertyAccessorOf(SetMargins)),
    ZV_CONTROL_ROW(kZVPropertyIdLeftMargin, kZVPropertyTypeInt16, nullptr, GetLeftMargin,
                   ZVPropertyAccessorOf(SetLeftMargin)),
    ZV_CONTROL_ROW(kZVPropertyIdRightMargin, kZVPropertyTypeInt16, nullptr, GetRightMargin,
                   ZVPropertyAccessorOf(SetRightMargin)),
    ZV_CONTROL_ROW(kZVPropertyIdTopMargin, kZVPropertyTypeInt16, nullptr, GetTopMargin,
                   ZVPropertyAccessorOf(SetTopMargin)),
    ZV_CONTROL_ROW(kZVPropertyIdBottomMargin, kZVPropertyTypeInt16, nullptr, GetBottomMargin,
                   ZVPropertyAccessorOf(SetBottomMargin)),
    {kZVPropertyIdLayerMode, false, kZVPropertyTypeEnum, &kZVInterfaceLayerModeTypeInfo,
     ZVPropertyAccessorOf(GetLayerMode), ZVPropertyAccessorOf(SetLayerMode), true, false, kObject},
    {kZVPropertyIdLayerMode, true, kZVPropertyTypeEnum, &kZVInterfaceLayerModeTypeInfo,
     ZVPropertyAccessorOf(GetEffectiveLayerMode), nullptr, true, false, kObject},
    ZV_CONTROL_EFFECT_ROWS(kZVPropertyIdDropShadow),
    ZV_CONTROL_EFFECT_ROWS(kZVPropertyIdInnerShadow),
    ZV_CONTROL_EFFECT_ROWS(kZVPropertyIdOuterGlow),
    ZV_CONTROL_EFFECT_ROWS(kZVPropertyIdInnerGlow),
    ZV_CONTROL_EFFECT_ROWS(kZVPropertyIdColorOverlay),
    ZV_CONTROL_ROW(kZVPropertyIdLayerClipRect, kZVPropertyTypeOptionalRectangle, nullptr, GetLayerClipRect,
                   ZVPropertyAccessorOf(SetLayerClipRect)),
};
} // namespace

// Links to the object table, so that the properties common to all objects need no rows here. The
// row count is computed from the array and follows when rows are added.
extern const ZVPropertyTable kZVControlPropertyTable = {
    &kZVObjectPropertyTable, uint32_t(sizeof(kZVControlPropertyRows) / sizeof(kZVControlPropertyRows[0])),
    kZVControlPropertyRows};

// One constant table serves all controls that use this method: the accessors find their control
// through the target, so the table holds nothing of any single control.
const ZVPropertyTable *ZVControl::GetPropertyTable() const
{
    return &kZVControlPropertyTable;
}
