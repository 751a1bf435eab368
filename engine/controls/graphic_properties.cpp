// The graphic property table: style and line attributes, arrows and markers, angles, the label, the point
// lists and dashes, the edit mode and the fill and stroke gradients.
#include <cstring>
#include <new>

#include "engine/controls/graphic.h"
#include "engine/controls/graphic_edit_tool.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/property_id.h"
#include "engine/script/exec_context.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"

namespace
{
// Two of these names are not stored as styles of their own. SetStyle turns text into a rectangle
// with line size 0 and its name shown, and arc into an oval with an arc angle of 90. GetStyle
// recognises the text combination again, while an arc reads back as an oval.
const ZVExecEnumTypeElement kStyleRows[] = {
    {"rectangle", 0, false}, {"roundrect", 1, false}, {"polygon", 2, false}, {"curve", 3, false}, {"oval", 4, false},
    {"regular", 5, false},   {"line", 6, false},      {"text", 7, false},    {"arc", 8, false},
};
const ZVExecEnumTypeElement kFillRuleRows[] = {{"none", 0, false}, {"nonzero", 1, false}, {"evenodd", 2, false}};
// SetEditMode compares these numbers directly with the kZVGraphicEditMode constants in its switch,
// so the two must stay in step.
const ZVExecEnumTypeElement kEditModeRows[] = {
    {"none", 0, false}, {"fillgradient", 1, false}, {"strokegradient", 2, false}, {"polygon", 3, false}};
// The numbers do not follow the row order (round is 2, square 3, butt 1), and SetEnum passes them
// on unchanged, so a row may move but must keep its number.
const ZVExecEnumTypeElement kCapRows[] = {{"round", 2, false}, {"square", 3, false}, {"butt", 1, false}};
const ZVExecEnumTypeElement kJoinRows[] = {{"round", 0, false}, {"bevel", 2, false}, {"miter", 1, false}};

// Expands to two initialisers, the element count and the array, so ZV_ROWS(kCapRows) gives 3 and
// kCapRows. The argument must be a real array; a pointer would make the division yield a wrong
// count.
#define ZV_ROWS(rows) uint32_t(sizeof(rows) / sizeof(rows[0])), rows
} // namespace

// A const object at namespace scope has internal linkage in C++, so extern is what makes these
// type infos visible to other translation units.
extern const ZVExecEnumTypeInfo kZVInterfaceGraphicStyleTypeInfo = {"Interface.GraphicStyle", ZV_ROWS(kStyleRows)};
extern const ZVExecEnumTypeInfo kZVInterfaceGraphicFillRuleTypeInfo = {"Interface.GraphicFillRule",
                                                                        ZV_ROWS(kFillRuleRows)};
extern const ZVExecEnumTypeInfo kZVInterfaceGraphicEditModeTypeInfo = {"Interface.GraphicEditMode",
                                                                        ZV_ROWS(kEditModeRows)};
extern const ZVExecEnumTypeInfo kZVInterfaceGraphicCapStyleTypeInfo = {"Interface.GraphicCapStyle",
                                                                        ZV_ROWS(kCapRows)};
extern const ZVExecEnumTypeInfo kZVInterfaceGraphicJoinStyleTypeInfo = {"Interface.GraphicJoinStyle",
                                                                         ZV_ROWS(kJoinRows)};

namespace
{
// The casts are unchecked: the target has to be a ZVObjectPropertyTarget whose object is a
// ZVGraphic, which holds as long as the accessors are reached through the graphic's own table.
ZVGraphic *Self(void *p_target)
{
    return static_cast<ZVGraphic *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
}

// Null means the property was addressed as a whole, otherwise this is the element key. GetGradient
// and SetGradient branch on it.
ZVNameRef IndexOf(void *p_target)
{
    return static_cast<ZVObjectPropertyTarget *>(p_target)->index;
}

// The rectangle recomputed from the points (where the style has them) and the graphic redrawn.
void Changed(ZVGraphic *p_graphic, const ZVRectangle &p_old, bool p_recompute)
{
    if (p_recompute)
        p_graphic->ComputeRect();
    p_graphic->RedrawAfterChange(p_old);
}

// ---- Flags.

template <uint32_t kMask> void GetFlag(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->GetFlag(kMask);
}

// Changes the flag and redraws when it changed; kRecompute also recomputes the rectangle.
template <uint32_t kMask, bool kRecompute> void SetFlag(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVGraphic *t_graphic = Self(p_target);
    // Read before the change, because ComputeRect may overwrite it and the redraw needs the area
    // the graphic used to cover.
    ZVRectangle t_old = t_graphic->GetRect();
    bool t_changed = t_graphic->ChangeFlag(kMask, p_flag);
    if (kRecompute)
        t_graphic->ComputeRect();
    if (t_changed)
        t_graphic->RedrawAfterChange(t_old);
}

// filled and markerFilled: turning the fill on closes the polygons first.
void SetFilled(ZVExecContext &x_context, void *p_target, bool p_flag)
{
    ZVGraphic *t_graphic = Self(p_target);
    // Runs just on the step from unfilled to filled with points present. While the flag is on,
    // SetPoints closes new points itself.
    if (p_flag && !t_graphic->GetFlag(kZVGraphicFlagFilled) && t_graphic->GetPointCount() != 0)
    {
        // ClosePolygons works on a copy, so when the closed list grows too long the graphic keeps
        // its old points and stays unfilled.
        ZVPoint *t_points;
        uint16_t t_count = t_graphic->GetPointCount();
        if (!ZVMemoryNewArray(t_count, t_points))
            return x_context.SetStatus(kZVExecStatusError);
        memcpy(t_points, t_graphic->GetPoints(), t_count * sizeof(ZVPoint));
        if (!t_graphic->ClosePolygons(t_points, t_count))
        {
            ZVMemoryDeleteArray(t_points);
            return x_context.Throw(kZVExecErrorGraphicTooManyPoints);
        }
        // An unchanged count is taken to mean that no closing point was added, so the copy is
        // dropped. If, say, 3 points come back as 4, the graphic takes the copy over and it must
        // not be freed here.
        if (t_count != t_graphic->GetPointCount())
            t_graphic->ReplacePoints(t_points, t_count);
        else
            ZVMemoryDeleteArray(t_points);
    }
    SetFlag<kZVGraphicFlagFilled, false>(x_context, p_target, p_flag);
}

// Follows SetFilled for the marker points and the marker fill flag, with one difference: the copy
// is installed even when its count did not change.
void SetMarkerFilled(ZVExecContext &x_context, void *p_target, bool p_flag)
{
    ZVGraphic *t_graphic = Self(p_target);
    if (p_flag && !t_graphic->GetFlag(kZVGraphicFlagMarkerFilled) && t_graphic->GetMarkerCount() != 0)
    {
        ZVPoint *t_points;
        uint16_t t_count = t_graphic->GetMarkerCount();
        if (!ZVMemoryNewArray(t_count, t_points))
            return x_context.SetStatus(kZVExecStatusError);
        memcpy(t_points, t_graphic->GetMarkerPoints(), t_count * sizeof(ZVPoint));
        if (!t_graphic->ClosePolygons(t_points, t_count))
        {
            ZVMemoryDeleteArray(t_points);
            return x_context.Throw(kZVExecErrorGraphicTooManyPoints);
        }
        t_graphic->ReplaceMarkerPoints(t_points, t_count);
    }
    SetFlag<kZVGraphicFlagMarkerFilled, false>(x_context, p_target, p_flag);
}

// ---- Numbers.

template <uint16_t (ZVGraphic::*kGet)() const> void GetNumber(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = (Self(p_target)->*kGet)();
}

// Limits to 0..65535 instead of letting the cast wrap: 70000 becomes 65535 where a bare cast would
// give 4464, and -5 becomes 0.
uint16_t Clamp16(int32_t p_value)
{
    return uint16_t(p_value < 0 ? 0 : (p_value > 65535 ? 65535 : p_value));
}

// In C++ the remainder takes the sign of the dividend, hence the correction: -90 % 360 is -90 and
// becomes 270, while 725 becomes 5. The result lies in 0..359.
uint16_t Modulo360(int32_t p_value)
{
    int32_t t_value = p_value % 360;
    return uint16_t(t_value < 0 ? t_value + 360 : t_value);
}

// Serves the pen width, pen height and line size rows alike: there is one stored size, so setting
// one of the three changes what the others report.
void GetLineSize(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetLineSize();
}

void SetLineSize(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    ZVRectangle t_old = t_graphic->GetRect();
    t_graphic->SetLineSize(uint16_t(p_value));
    t_graphic->DropVertexCache();
    Changed(t_graphic, t_old, true);
}

void SetPolySides(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    ZVRectangle t_old = t_graphic->GetRect();
    // Fewer than three sides make no polygon, so 2 or -1 becomes 3; Clamp16 then holds the upper
    // end at 65535.
    t_graphic->SetPolySides(Clamp16(p_value < 3 ? 3 : p_value));
    t_graphic->DropVertexCache();
    Changed(t_graphic, t_old, false);
}

// For an oval the angle is its start angle, so the angle and start angle properties share one
// value there; other styles have a separate angle.
void GetAngle(ZVExecContext &, void *p_target, int32_t &r_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    r_value = t_graphic->GetStyle() == kZVGraphicStyleOval ? t_graphic->GetStartAngle() : t_graphic->GetAngle();
}

void SetAngle(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    ZVRectangle t_old = t_graphic->GetRect();
    // Has to choose the same field as GetAngle, otherwise an oval would not read back what was
    // set.
    if (t_graphic->GetStyle() == kZVGraphicStyleOval)
        t_graphic->SetStartAngle(Modulo360(p_value));
    else
        t_graphic->SetAngle(int16_t(Modulo360(p_value)));
    t_graphic->DropVertexCache();
    Changed(t_graphic, t_old, false);
}

void SetStartAngle(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    ZVRectangle t_old = t_graphic->GetRect();
    t_graphic->SetStartAngle(Modulo360(p_value));
    Changed(t_graphic, t_old, false);
}

void SetArcAngle(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    ZVRectangle t_old = t_graphic->GetRect();
    // Limited rather than wrapped, because 360 is a full turn and Modulo360 would reduce it to 0.
    // So 400 becomes 360 and -10 becomes 0.
    t_graphic->SetArcAngle(uint16_t(p_value < 0 ? 0 : (p_value > 360 ? 360 : p_value)));
    Changed(t_graphic, t_old, false);
}

void SetRoundRadius(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    ZVRectangle t_old = t_graphic->GetRect();
    t_graphic->SetRoundRadius(Clamp16(p_value));
    t_graphic->DropVertexCache();
    Changed(t_graphic, t_old, false);
}

void SetArrowSize(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    ZVRectangle t_old = t_graphic->GetRect();
    t_graphic->SetArrowSize(Clamp16(p_value));
    Changed(t_graphic, t_old, true);
}

void SetMarkerLineSize(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    ZVRectangle t_old = t_graphic->GetRect();
    t_graphic->SetMarkerLineSize(Clamp16(p_value));
    Changed(t_graphic, t_old, true);
}

void GetMiterLimit(ZVExecContext &, void *p_target, double &r_value)
{
    r_value = Self(p_target)->GetMiterLimit();
}

void SetMiterLimit(ZVExecContext &, void *p_target, double p_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    // The limit is at least 1, so 0.5 becomes 1. Rounding to float before the comparison means
    // that a double which rounds to the stored float counts as no change.
    float t_limit = p_value < 1.0 ? 1.0f : float(p_value);
    if (t_limit == t_graphic->GetMiterLimit())
        return;
    ZVRectangle t_old = t_graphic->GetRect();
    t_graphic->SetMiterLimit(t_limit);
    Changed(t_graphic, t_old, true);
}

// ---- Enumerations.

template <uint32_t (ZVGraphic::*kGet)() const> void GetEnum(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = int32_t((Self(p_target)->*kGet)());
}

// The member functions are template arguments, so one template serves fill rule, cap style and
// join style and still gives the table a plain function for each. Setting the current value
// returns early, without a redraw.
template <uint32_t (ZVGraphic::*kGet)() const, void (ZVGraphic::*kSet)(uint32_t), bool kRecompute>
void SetEnum(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    if ((t_graphic->*kGet)() == uint32_t(p_value))
        return;
    ZVRectangle t_old = t_graphic->GetRect();
    (t_graphic->*kSet)(uint32_t(p_value));
    Changed(t_graphic, t_old, kRecompute);
}

// Reports the text style, which SetStyle does not store, from the state SetStyle leaves behind.
// Give such a graphic a line size of 1 and it reads back as a rectangle.
void GetStyle(ZVExecContext &, void *p_target, int32_t &r_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    uint32_t t_style = t_graphic->GetStyle();
    if (t_style == kZVGraphicStyleRectangle && t_graphic->GetLineSize() == 0 &&
        t_graphic->GetFlag(kZVGraphicFlagShowName))
        t_style = kZVGraphicStyleText;
    r_value = int32_t(t_style);
}

void SetStyle(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    ZVRectangle t_old = t_graphic->GetRect();
    // Text relies on this value; the other two branches write their own style over it.
    t_graphic->SetStyleBits(kZVGraphicStyleRectangle);
    bool t_recompute = false;
    if (p_value == int32_t(kZVGraphicStyleText))
    {
        t_graphic->SetFlag(kZVGraphicFlagShowName, true);
        t_graphic->SetLineSize(0);
    }
    else if (p_value == int32_t(kZVGraphicStyleArc))
    {
        t_graphic->SetStyleBits(kZVGraphicStyleOval);
        t_graphic->SetArcAngle(90);
    }
    else
    {
        t_graphic->SetStyleBits(uint32_t(p_value));
        // These styles take their rectangle from their points, which may not match the current
        // one. The others keep the rectangle they already have.
        t_recompute = p_value == int32_t(kZVGraphicStylePolygon) || p_value == int32_t(kZVGraphicStyleCurve) ||
                      p_value == int32_t(kZVGraphicStyleLine);
    }
    t_graphic->DropVertexCache();
    Changed(t_graphic, t_old, t_recompute);
}

void GetEditMode(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = int32_t(Self(p_target)->GetEditMode());
}

// Builds the tool for the wanted mode and hands it to the graphic in one place at the end. A null
// tool there leaves no tool in place, which is also the result of a gradient mode when the graphic
// has no such gradient.
void SetEditMode(ZVExecContext &x_context, void *p_target, int32_t p_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    if (t_graphic->GetEditMode() == uint32_t(p_value))
        return;
    ZVGraphicEditTool *t_tool = nullptr;
    switch (p_value)
    {
    case kZVGraphicEditModeFillGradient:
    case kZVGraphicEditModeStrokeGradient:
    {
        ZVGradientFill *t_gradient = p_value == int32_t(kZVGraphicEditModeFillGradient)
                                         ? t_graphic->GetFillGradient()
                                         : t_graphic->GetStrokeGradient();
        if (t_gradient != nullptr)
            t_tool = new (std::nothrow) ZVGradientEditTool(t_graphic, t_gradient, uint32_t(p_value));
        break;
    }
    case kZVGraphicEditModePolygon:
        t_tool = new (std::nothrow) ZVPointEditTool(t_graphic);
        if (t_tool == nullptr)
            x_context.SetStatus(kZVExecStatusError);
        break;
    default:
        break;
    }
    // Reached for the none mode too. The graphic takes the new tool over here; nothing in this
    // function frees it afterwards.
    t_graphic->ReplaceEditTool(t_tool);
}

// ---- Label.

template <bool kEffective> void GetLabel(ZVExecContext &, void *p_target, ZVStringRef &r_label)
{
    ZVGraphic *t_graphic = Self(p_target);
    // The effective form asks GetLabel, the plain form reads what is stored. Either may be null,
    // which is reported as the empty string.
    ZVStringRef t_label = kEffective ? t_graphic->GetLabel() : t_graphic->GetStoredLabel();
    r_label = ZVValueRetain(t_label != nullptr ? t_label : kZVEmptyString);
}

void StoreLabel(ZVGraphic *p_graphic, ZVStringRef p_label)
{
    ZVStringRef t_old = p_graphic->GetStoredLabel();
    // A graphic without a label compares as empty, so setting empty on it neither stores nor
    // redraws.
    if (ZVStringIsEqualTo(t_old != nullptr ? t_old : kZVEmptyString, p_label, kZVStringOptionExact))
        return;
    ZVRectangle t_rect = p_graphic->GetRect();
    p_graphic->SetLabel(p_label);
    p_graphic->RedrawAfterChange(t_rect);
}

void SetLabel(ZVExecContext &, void *p_target, ZVStringRef p_label)
{
    StoreLabel(Self(p_target), p_label);
}

template <bool kEffective> void GetUnicodeLabel(ZVExecContext &x_context, void *p_target, ZVDataRef &r_data)
{
    ZVGraphic *t_graphic = Self(p_target);
    ZVStringRef t_label = kEffective ? t_graphic->GetLabel() : t_graphic->GetStoredLabel();
    if (!ZVStringEncode(t_label != nullptr ? t_label : kZVEmptyString, kZVStringEncodingUTF16, false, r_data))
        x_context.SetStatus(kZVExecStatusError);
}

// Decodes before anything is changed, so data that cannot be decoded leaves the old label in
// place. The decoded string is released whether or not StoreLabel found a difference.
void SetUnicodeLabel(ZVExecContext &x_context, void *p_target, ZVDataRef p_data)
{
    ZVStringRef t_label;
    if (!ZVStringDecode(p_data, kZVStringEncodingUTF16, false, t_label))
        return x_context.SetStatus(kZVExecStatusError);
    StoreLabel(Self(p_target), t_label);
    ZVValueRelease(t_label);
}

// ---- Point lists.

bool HasPointList(uint32_t p_style)
{
    return p_style == kZVGraphicStylePolygon || p_style == kZVGraphicStyleCurve || p_style == kZVGraphicStyleLine;
}

// Gives the caller an array it owns. The limit is tested before allocating, an empty list succeeds
// with a null array, and a false result means the error has already been reported in the context.
bool CopyPoints(ZVExecContext &x_context, const ZVPoint *p_points, uint32_t p_count, ZVPoint *&r_points)
{
    r_points = nullptr;
    if (p_count > kZVGraphicMaxPoints)
    {
        x_context.Throw(kZVExecErrorGraphicTooManyPoints);
        return false;
    }
    if (p_count == 0)
        return true;
    if (!ZVMemoryNewArray(p_count, r_points))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    memcpy(r_points, p_points, p_count * sizeof(ZVPoint));
    return true;
}

// The points relative to the origin of the inner rectangle (breaks kept).
void MakeRelative(ZVGraphic *p_graphic, ZVPoint *x_points, uint32_t p_count, int32_t p_sign)
{
    // Taken from the graphic's present rectangle. With the inner origin at (100, 50), sign -1
    // turns (110, 70) into (10, 20) for reading, and sign 1 turns it back for setting.
    ZVRectangle t_inner = p_graphic->GetInnerRect(p_graphic->GetRect());
    ZVU_offset_points(x_points, p_count, p_sign * t_inner.x, p_sign * t_inner.y);
}

// One body for four readings: stored or effective points, in absolute or relative coordinates. The
// count is set after a copy succeeded, so a failed one reports no points.
template <bool kEffective, bool kRelative>
void GetPoints(ZVExecContext &x_context, void *p_target, uint32_t &r_count, ZVPoint *&r_points)
{
    ZVGraphic *t_graphic = Self(p_target);
    r_count = 0;
    r_points = nullptr;
    if (kEffective)
    {
        if (!t_graphic->GetEffectivePoints(r_points, r_count))
            return x_context.SetStatus(kZVExecStatusError);
    }
    else if (HasPointList(t_graphic->GetStyle()))
    {
        if (!CopyPoints(x_context, t_graphic->GetPoints(), t_graphic->GetPointCount(), r_points))
            return;
        r_count = t_graphic->GetPointCount();
    }
    if (kRelative)
        MakeRelative(t_graphic, r_points, r_count, -1);
}

// Works on a copy of the caller's list: offset, closed if the graphic is filled, then handed over.
// The style is not tested, so points set on an oval are stored, but the plain getter reports them
// just for a style with a point list.
template <bool kRelative> void SetPoints(ZVExecContext &x_context, void *p_target, uint32_t p_count, ZVPoint *p_points)
{
    ZVGraphic *t_graphic = Self(p_target);
    ZVPoint *t_points;
    if (!CopyPoints(x_context, p_points, p_count, t_points))
        return;
    // CopyPoints has refused counts above kZVGraphicMaxPoints, and the narrowing relies on that
    // limit.
    uint16_t t_count = uint16_t(p_count);
    // Must come before the points are replaced and the rectangle recomputed, since the offset is
    // measured from the old inner rectangle.
    if (kRelative)
        MakeRelative(t_graphic, t_points, t_count, 1);
    t_graphic->DropScalingReference();
    // Closing may add points and raise the count. If it fails, the copy is freed and the stored
    // points remain.
    if (t_graphic->GetFlag(kZVGraphicFlagFilled) && !t_graphic->ClosePolygons(t_points, t_count))
    {
        ZVMemoryDeleteArray(t_points);
        return x_context.Throw(kZVExecErrorGraphicTooManyPoints);
    }
    bool t_point_tool = !kRelative && t_graphic->GetEditMode() == kZVGraphicEditModePolygon;
    // Marked before and after the replacement, since the handles belong to the points and both
    // their old and new places need repainting.
    if (t_point_tool)
        t_graphic->DirtyEditToolHandles();
    ZVRectangle t_old = t_graphic->GetRect();
    t_graphic->ReplacePoints(t_points, t_count);
    if (t_point_tool)
        t_graphic->DirtyEditToolHandles();
    Changed(t_graphic, t_old, true);
}

void GetMarkerPoints(ZVExecContext &x_context, void *p_target, uint32_t &r_count, ZVPoint *&r_points)
{
    ZVGraphic *t_graphic = Self(p_target);
    r_count = 0;
    if (CopyPoints(x_context, t_graphic->GetMarkerPoints(), t_graphic->GetMarkerCount(), r_points))
        r_count = t_graphic->GetMarkerCount();
}

void SetMarkerPoints(ZVExecContext &x_context, void *p_target, uint32_t p_count, ZVPoint *p_points)
{
    ZVGraphic *t_graphic = Self(p_target);
    ZVPoint *t_points;
    if (!CopyPoints(x_context, p_points, p_count, t_points))
        return;
    uint16_t t_count = uint16_t(p_count);
    if (t_count != 0 && t_graphic->GetFlag(kZVGraphicFlagMarkerFilled) &&
        !t_graphic->ClosePolygons(t_points, t_count))
    {
        ZVMemoryDeleteArray(t_points);
        return x_context.Throw(kZVExecErrorGraphicTooManyPoints);
    }
    ZVRectangle t_old = t_graphic->GetRect();
    t_graphic->ReplaceMarkerPoints(t_points, t_count);
    // Setting markers also switches their drawing on, and an empty list switches it off.
    t_graphic->SetFlag(kZVGraphicFlagMarkerDrawn, t_count != 0);
    Changed(t_graphic, t_old, true);
}

void GetDashes(ZVExecContext &x_context, void *p_target, uint32_t &r_count, int32_t *&r_values)
{
    ZVGraphic *t_graphic = Self(p_target);
    r_count = 0;
    r_values = nullptr;
    uint32_t t_count = t_graphic->GetDashCount();
    if (t_count == 0)
        return;
    if (!ZVMemoryNewArray(t_count, r_values))
        return x_context.SetStatus(kZVExecStatusError);
    for (uint32_t i = 0; i < t_count; i++)
        r_values[i] = t_graphic->GetDashes()[i];
    r_count = t_count;
}

void SetDashes(ZVExecContext &x_context, void *p_target, uint32_t p_count, int32_t *p_values)
{
    ZVGraphic *t_graphic = Self(p_target);
    if (p_count > kZVGraphicMaxPoints)
        return x_context.Throw(kZVExecErrorGraphicBadDash);
    bool t_all_zero = true;
    for (uint32_t i = 0; i < p_count; i++)
    {
        // Values are stored as single bytes, hence 0..255. The whole list is checked before
        // anything is changed, so a bad entry at the end leaves the old dashes in force.
        if (p_values[i] < 0 || p_values[i] > 255)
            return x_context.Throw(kZVExecErrorGraphicBadDash);
        t_all_zero = t_all_zero && p_values[i] == 0;
    }
    uint8_t *t_dashes = nullptr;
    // A list of zeros is treated like an empty one, so {0, 0} stores nothing while {4, 0} is kept
    // with 2 entries. For an empty list t_all_zero is still true, which gives 0 too.
    uint16_t t_count = t_all_zero ? 0 : uint16_t(p_count);
    if (t_count != 0)
    {
        if (!ZVMemoryNewArray(t_count, t_dashes))
            return x_context.SetStatus(kZVExecStatusError);
        for (uint32_t i = 0; i < t_count; i++)
            t_dashes[i] = uint8_t(p_values[i]);
    }
    ZVRectangle t_old = t_graphic->GetRect();
    t_graphic->ReplaceDashes(t_dashes, t_count);
    // The flag has to agree with the count, because ZVGraphic::Save uses it to decide whether a
    // dash block follows.
    t_graphic->SetFlag(kZVGraphicFlagDashes, t_count != 0);
    t_graphic->RedrawAfterChange(t_old);
}

// ---- Gradients.

template <bool kStroke> ZVGradientFill *GradientOf(ZVGraphic *p_graphic)
{
    return kStroke ? p_graphic->GetStrokeGradient() : p_graphic->GetFillGradient();
}

// With a key this returns one entry of the gradient, without one the whole gradient as an array. A
// missing gradient is no error: it reads as empty for a key and as an empty array for the whole.
template <bool kStroke> void GetGradient(ZVExecContext &x_context, void *p_target, ZVExecValue &r_value)
{
    ZVGradientFill *t_gradient = GradientOf<kStroke>(Self(p_target));
    ZVNameRef t_key = IndexOf(p_target);
    if (t_key != nullptr)
    {
        if (t_gradient == nullptr)
        {
            r_value = ZVExecValueMakeValueRef(kZVEmptyString);
            return;
        }
        ZVGradientFillGetKey(x_context, t_gradient, t_key, r_value);
        return;
    }
    ZVArrayRef t_array = nullptr;
    if (t_gradient == nullptr)
    {
        if (!ZVArrayCreateMutable(t_array))
            return x_context.SetStatus(kZVExecStatusError);
    }
    else if (!ZVGradientFillGetArray(x_context, t_gradient, t_array))
        return x_context.SetStatus(kZVExecStatusError);
    r_value = ZVExecValueMakeValueRef(t_array);
    ZVValueRelease(t_array);
}

// Changes one key or the whole gradient, then clears the colour and pattern it takes the place of.
// If the edit tool works on this gradient, its handles are marked before the change and again
// after it.
template <bool kStroke> void SetGradient(ZVExecContext &x_context, void *p_target, ZVExecValue p_value)
{
    ZVGraphic *t_graphic = Self(p_target);
    ZVGradientFill *t_gradient = GradientOf<kStroke>(t_graphic);
    uint32_t t_mode = kStroke ? kZVGraphicEditModeStrokeGradient : kZVGraphicEditModeFillGradient;
    bool t_tool = t_graphic->GetEditMode() == t_mode;
    if (t_tool)
        t_graphic->DirtyEditToolHandles();
    ZVNameRef t_key = IndexOf(p_target);
    bool t_changed = false;
    if (t_key != nullptr)
    {
        // A graphic without the gradient is given the default one; it stays only when the set changes it.
        bool t_made = t_gradient == nullptr;
        if (t_made && (t_gradient = ZVGradientFillCreateDefault(t_graphic->GetRect())) == nullptr)
            return x_context.SetStatus(kZVExecStatusError);
        bool t_ok = ZVGradientFillSetKey(x_context, t_gradient, t_key, p_value, t_changed);
        if (t_made)
        {
            // Handing over transfers ownership; otherwise the new gradient is deleted here, and
            // the graphic stays without one. An existing gradient was edited in place and needs
            // neither.
            if (t_ok && t_changed)
                t_graphic->ReplaceGradient(kStroke, t_gradient);
            else
                ZVGradientFillDelete(t_gradient);
        }
        // Leaves before the colour and pattern are removed, so a rejected key does not cost the
        // graphic its own colour.
        if (!t_ok)
        {
            if (t_tool)
                t_graphic->DirtyEditToolHandles();
            return;
        }
    }
    else
    {
        ZVValueRef t_value = nullptr;
        if (!ZVExecValueConvertCopy(x_context, p_value, kZVExecValueTypeValueRef, &t_value))
            return;
        ZVAutoRelease<ZVValueRef> t_hold(t_value);
        ZVArrayRef t_array = nullptr;
        // A value that is not an array leaves t_array null and is handled like an empty array,
        // which removes the gradient.
        if (ZVValueGetTypeCode(t_value) == kZVValueTypeCodeArray)
            t_array = static_cast<ZVArrayRef>(t_value);
        if (t_array == nullptr || ZVArrayIsEmpty(t_array))
        {
            t_changed = t_gradient != nullptr;
            t_graphic->ReplaceGradient(kStroke, nullptr);
        }
        else
        {
            bool t_made = t_gradient == nullptr;
            if (t_made && (t_gradient = ZVGradientFillCreateDefault(t_graphic->GetRect())) == nullptr)
                return x_context.SetStatus(kZVExecStatusError);
            ZVGradientFillSetArray(x_context, t_gradient, t_array, t_changed);
            if (t_made)
            {
                t_graphic->ReplaceGradient(kStroke, t_gradient);
                t_changed = true;
            }
        }
    }
    // Asks the graphic again, as t_gradient may by now point to a gradient that was deleted or
    // replaced.
    if (GradientOf<kStroke>(t_graphic) != nullptr)
    {
        // A gradient replaces the object's own colour and pattern of its role.
        uint32_t t_index = kStroke ? kZVObjectColorFore : kZVObjectColorBack;
        ZVObjectRemoveOwnColor(t_graphic, t_index);
        ZVObjectSetOwnPattern(t_graphic, t_index, 0);
    }
    if (t_changed && t_graphic->IsOpen())
        t_graphic->Redraw();
    // The mode is read again in case replacing or removing the gradient ended it.
    if (t_tool && t_graphic->GetEditMode() == t_mode)
        t_graphic->DirtyEditToolHandles();
}

constexpr ZVPropertyChunkKind kObject = kZVPropertyChunkKindObject;

// The second field marks an effective row. After the two accessors come a flag for ids that also
// have an effective form, a flag for element rows, and the chunk kind. This macro is for ids
// without an effective form.
#define ZV_ROW(id, type, info, getter, setter) \
    {id, false, type, info, ZVPropertyAccessorOf(getter), ZVPropertyAccessorOf(setter), false, false, kObject}
#define ZV_ROW_PLAIN(id, type, info, getter, setter) \
    {id, false, type, info, ZVPropertyAccessorOf(getter), ZVPropertyAccessorOf(setter), true, false, kObject}
#define ZV_ROW_EFFECTIVE(id, type, info, getter) \
    {id, true, type, info, ZVPropertyAccessorOf(getter), nullptr, true, false, kObject}
// Takes the same getter and setter as the whole-property row; inside them IndexOf tells the two
// apart.
#define ZV_ROW_ELEMENT(id, getter, setter)                                                                    \
    {id,    false, kZVPropertyTypeExecValue, nullptr, ZVPropertyAccessorOf(getter), ZVPropertyAccessorOf(setter), \
     false, true,  kObject}
// The parentheses round SetFlag and its two template arguments are needed because the preprocessor
// would otherwise split them at the comma.
#define ZV_FLAG(id, mask, recompute) \
    ZV_ROW(id, kZVPropertyTypeBool, nullptr, GetFlag<mask>, (SetFlag<mask, recompute>))
#define ZV_NUMBER(id, get, set) ZV_ROW(id, kZVPropertyTypeInt16, nullptr, GetNumber<&ZVGraphic::get>, set)
#define ZV_ENUM(id, info, get, set, recompute)                                            \
    ZV_ROW(id, kZVPropertyTypeEnum, &info, GetEnum<&ZVGraphic::get>,                      \
           (SetEnum<&ZVGraphic::get, &ZVGraphic::set, recompute>))

// Sorted by id; rows of one id: the plain form before the effective or element one.
const ZVPropertyInfo kZVGraphicPropertyRows[] = {
    ZV_ROW(kZVPropertyIdPenWidth, kZVPropertyTypeInt16, nullptr, GetLineSize, SetLineSize),
    ZV_ROW(kZVPropertyIdPenHeight, kZVPropertyTypeInt16, nullptr, GetLineSize, SetLineSize),
    ZV_ROW(kZVPropertyIdOpaque, kZVPropertyTypeBool, nullptr, GetFlag<kZVGraphicFlagFilled>, SetFilled),
    ZV_ROW(kZVPropertyIdFilled, kZVPropertyTypeBool, nullptr, GetFlag<kZVGraphicFlagFilled>, SetFilled),
    ZV_ROW(kZVPropertyIdLineSize, kZVPropertyTypeInt16, nullptr, GetLineSize, SetLineSize),
    ZV_NUMBER(kZVPropertyIdPolySides, GetPolySides, SetPolySides),
    ZV_FLAG(kZVPropertyIdRoundEnds, kZVGraphicFlagRoundCap, false),
    ZV_ROW_PLAIN(kZVPropertyIdUnicodeLabel, kZVPropertyTypeBinaryString, nullptr, GetUnicodeLabel<false>,
                 SetUnicodeLabel),
    ZV_ROW_EFFECTIVE(kZVPropertyIdUnicodeLabel, kZVPropertyTypeBinaryString, nullptr, GetUnicodeLabel<true>),
    ZV_ROW(kZVPropertyIdAngle, kZVPropertyTypeInt16, nullptr, GetAngle, SetAngle),
    ZV_ROW(kZVPropertyIdStyle, kZVPropertyTypeEnum, &kZVInterfaceGraphicStyleTypeInfo, GetStyle, SetStyle),
    ZV_FLAG(kZVPropertyIdShowName, kZVGraphicFlagShowName, false),
    ZV_ROW_PLAIN(kZVPropertyIdLabel, kZVPropertyTypeString, nullptr, GetLabel<false>, SetLabel),
    ZV_ROW_EFFECTIVE(kZVPropertyIdLabel, kZVPropertyTypeString, nullptr, GetLabel<true>),
    ZV_FLAG(kZVPropertyIdDontResize, kZVGraphicFlagDontResize, false),
    ZV_ROW_PLAIN(kZVPropertyIdPoints, kZVPropertyTypeLinesOfPoint, nullptr, (GetPoints<false, false>),
                 SetPoints<false>),
    ZV_ROW_EFFECTIVE(kZVPropertyIdPoints, kZVPropertyTypeLinesOfPoint, nullptr, (GetPoints<true, false>)),
    ZV_ROW_PLAIN(kZVPropertyIdRelativePoints, kZVPropertyTypeLinesOfPoint, nullptr, (GetPoints<false, true>),
                 SetPoints<true>),
    ZV_ROW_EFFECTIVE(kZVPropertyIdRelativePoints, kZVPropertyTypeLinesOfPoint, nullptr, (GetPoints<true, true>)),
    ZV_NUMBER(kZVPropertyIdStartAngle, GetStartAngle, SetStartAngle),
    ZV_NUMBER(kZVPropertyIdArcAngle, GetArcAngle, SetArcAngle),
    ZV_NUMBER(kZVPropertyIdRoundRadius, GetRoundRadius, SetRoundRadius),
    ZV_NUMBER(kZVPropertyIdArrowSize, GetArrowSize, SetArrowSize),
    ZV_FLAG(kZVPropertyIdMarkerDrawn, kZVGraphicFlagMarkerDrawn, true),
    ZV_ROW(kZVPropertyIdMarkerFilled, kZVPropertyTypeBool, nullptr, GetFlag<kZVGraphicFlagMarkerFilled>,
           SetMarkerFilled),
    ZV_NUMBER(kZVPropertyIdMarkerLineSize, GetMarkerLineSize, SetMarkerLineSize),
    ZV_ROW(kZVPropertyIdMarkerPoints, kZVPropertyTypeLinesOfPoint, nullptr, GetMarkerPoints, SetMarkerPoints),
    ZV_ROW(kZVPropertyIdDashes, kZVPropertyTypeItemsOfInteger, nullptr, GetDashes, SetDashes),
    ZV_FLAG(kZVPropertyIdStartArrow, kZVGraphicFlagStartArrow, true),
    ZV_FLAG(kZVPropertyIdEndArrow, kZVGraphicFlagEndArrow, true),
    ZV_FLAG(kZVPropertyIdAntialiased, kZVGraphicFlagAntialiased, false),
    ZV_ENUM(kZVPropertyIdFillRule, kZVInterfaceGraphicFillRuleTypeInfo, GetFillRule, SetFillRule, false),
    ZV_ROW(kZVPropertyIdEditMode, kZVPropertyTypeEnum, &kZVInterfaceGraphicEditModeTypeInfo, GetEditMode, SetEditMode),
    ZV_ENUM(kZVPropertyIdCapStyle, kZVInterfaceGraphicCapStyleTypeInfo, GetCapStyle, SetCapStyle, true),
    ZV_ENUM(kZVPropertyIdJoinStyle, kZVInterfaceGraphicJoinStyleTypeInfo, GetJoinStyle, SetJoinStyle, true),
    ZV_ROW(kZVPropertyIdMiterLimit, kZVPropertyTypeDouble, nullptr, GetMiterLimit, SetMiterLimit),
    ZV_ROW_PLAIN(kZVPropertyIdText, kZVPropertyTypeString, nullptr, GetLabel<false>, SetLabel),
    ZV_ROW_EFFECTIVE(kZVPropertyIdText, kZVPropertyTypeString, nullptr, GetLabel<true>),
    ZV_ROW_PLAIN(kZVPropertyIdUnicodeText, kZVPropertyTypeBinaryString, nullptr, GetUnicodeLabel<false>,
                 SetUnicodeLabel),
    ZV_ROW_EFFECTIVE(kZVPropertyIdUnicodeText, kZVPropertyTypeBinaryString, nullptr, GetUnicodeLabel<true>),
    ZV_ROW(kZVPropertyIdFillGradient, kZVPropertyTypeExecValue, nullptr, GetGradient<false>, SetGradient<false>),
    ZV_ROW_ELEMENT(kZVPropertyIdFillGradient, GetGradient<false>, SetGradient<false>),
    ZV_ROW(kZVPropertyIdStrokeGradient, kZVPropertyTypeExecValue, nullptr, GetGradient<true>, SetGradient<true>),
    ZV_ROW_ELEMENT(kZVPropertyIdStrokeGradient, GetGradient<true>, SetGradient<true>),
};
} // namespace

// The first field links to the control's table. The row count comes from the array size, so a new
// row needs no change here, but it has to be put in id order.
extern const ZVPropertyTable kZVGraphicPropertyTable = {
    &kZVControlPropertyTable, uint32_t(sizeof(kZVGraphicPropertyRows) / sizeof(kZVGraphicPropertyRows[0])),
    kZVGraphicPropertyRows};

