// The text-range properties stored on style runs: colours, font, size, style and its kinds, shift, link
// text, image source, metadata, visited and flagged. Getters answer the runs' common value or "mixed";
// setters split runs at the range's ends.

#include "engine/objects/object_appearance.h"
#include "engine/objects/object_properties_private.h"
#include "engine/text/text_range_accessors.h"
#include "engine/text/text_range_target.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{
template <typename T> bool Same(const T &a, const T &b)
{
    return a == b;
}

// Compares channel values rather than addresses, so two runs that each hold their own copy of the
// same colour count as equal.
bool SameColor(const ZVColor &a, const ZVColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The one read path for every getter here. p_get returns false when a run has no value of its own,
// and p_equal decides whether two values agree. p_default is a pointer so that null can say there
// is no default to hand to the walk; callers pass the address of a local, which needs to live only
// for this call.
template <typename T, typename Get, typename Equal>
ZVTextRangeResult<T> Runs(ZVExecContext &x_context, const ZVTextRange &p_range, Get p_get, Equal p_equal,
                          const T *p_default, bool p_skip_empty = true)
{
    ZVTextRangeResult<T> t_result;
    ZVParagraphsGetRunValueOfRange(x_context, ZVTextRangeParagraphs(p_range), p_range.start, p_range.end, p_get,
                                   p_equal, p_skip_empty, p_default, t_result);
    return t_result;
}

// The one write path for the setters: p_apply receives a run it may change, and the walk gets both
// the field and the part from p_range. Font, size, shift and image source pass true for p_relayout
// because they can change the space the text takes. Colours pass false and ask for a redraw
// themselves.
template <typename Apply> void SetRuns(ZVExecContext &x_context, const ZVTextRange &p_range, bool p_relayout, Apply p_apply)
{
    ZVFieldSetRunValueOfRange(x_context, p_range.field, p_relayout, p_range.part, p_range.start, p_range.end, p_apply);
}

// ---- Colours.

bool GetRunColor(const ZVBlock *p_run, bool p_back, ZVColor &r_color)
{
    const ZVColor *t_color;
    if (!(p_back ? p_run->GetBackColor(t_color) : p_run->GetTextColor(t_color)))
        return false;
    // Copies the colour out of the run, so the result no longer depends on the run's storage.
    r_color = *t_color;
    return true;
}

// Answers through the name as well as the colour: a null name means the colour field counts, and
// an empty name means no value was found. r_native must point to a ZVInterfaceNamedColor. Check
// r_mixed first, since a mixed result without a value also gets the empty name.
template <bool kBack, bool kEffective> void GetColor(ZVExecContext &x_context, void *p_target, bool &r_mixed, void *r_native)
{
    ZVInterfaceNamedColor &r_color = *static_cast<ZVInterfaceNamedColor *>(r_native);
    // All outputs are set before the target is resolved, so a failed lookup still leaves defined
    // results: null name, black, not mixed.
    r_color.name = nullptr;
    r_color.color = ZVColor{0, 0, 0};
    r_mixed = false;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    ZVColor t_default;
    // The object's colour is looked up only for the effective form. In the plain form t_default is
    // not passed on, because the walk gets null instead.
    if (kEffective)
        ZVObjectGetEffectiveColor(t_range.object, kBack ? 1 : 0, t_default);
    auto t_result = Runs<ZVColor>(
        x_context, t_range,
        [](ZVExecContext &, const ZVBlock *p_run, ZVColor &r_value) { return GetRunColor(p_run, kBack, r_value); },
        SameColor, kEffective ? &t_default : nullptr);
    r_mixed = t_result.mixed;
    if (t_result.has_value)
        r_color.color = t_result.value;
    else
        r_color.name = ZVTextRangeRetain(kZVEmptyString);
}

// Mirrors GetColor: a non-null, empty name removes the colour, so writing back what the getter
// gave for an uncoloured range clears it again. With a null or non-empty name the colour field is
// used as it stands; the name is not looked up here.
template <bool kBack> void SetColor(ZVExecContext &x_context, void *p_target, void *p_native)
{
    const ZVInterfaceNamedColor &t_color = *static_cast<const ZVInterfaceNamedColor *>(p_native);
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    bool t_remove = t_color.name != nullptr && ZVStringIsEmpty(t_color.name);
    ZVColor t_value = t_color.color;
    // The lambda captures locals by reference, so it may run only while this call is active.
    SetRuns(x_context, t_range, false, [&](ZVExecContext &x, ZVBlock *p_run) {
        const ZVColor *t_set = t_remove ? nullptr : &t_value;
        // A failing run sets the error status; runs already changed are not put back here.
        if (!(kBack ? p_run->SetBackColor(t_set) : p_run->SetTextColor(t_set)))
            x.SetStatus(kZVExecStatusError);
    });
    // Needed because SetRuns was told not to lay out again. It also runs after a failed run, so
    // the runs that did change are shown.
    ZVFieldRedrawAll(t_range.field);
}

// ---- Font, size, shift, style.

bool GetRunFont(ZVExecContext &, const ZVBlock *p_run, ZVNameRef &r_name)
{
    return p_run->GetTextFont(r_name);
}

// A null r_font means no single font: the target failed, the runs are mixed, or, in the plain
// form, none is set. The effective form passes no default to the walk; it asks the object for its
// font only when the walk found neither a value nor a mix.
template <bool kEffective> void GetTextFont(ZVExecContext &x_context, void *p_target, bool &r_mixed, ZVStringRef &r_font)
{
    r_mixed = false;
    r_font = nullptr;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = Runs<ZVNameRef>(x_context, t_range, GetRunFont, Same<ZVNameRef>, nullptr);
    r_mixed = t_result.mixed;
    if (t_result.mixed)
        return;
    if (t_result.has_value)
        r_font = ZVTextRangeRetain(ZVNameGetString(t_result.value));
    else if (kEffective)
        r_font = ZVTextRangeRetain(ZVNameGetString(ZVObjectGetEffectiveTextFont(t_range.object)));
}

void SetTextFont(ZVExecContext &x_context, void *p_target, ZVStringRef p_font)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    // The string is captured as a bare reference, which is enough because it is used only during
    // this call. A null p_font is handed to SetTextFont as is.
    SetRuns(x_context, t_range, true, [p_font](ZVExecContext &x, ZVBlock *p_run) {
        if (!p_run->SetTextFont(p_font))
            x.SetStatus(kZVExecStatusError);
    });
}

// Widens the run's 16-bit size to the 32-bit type of the property.
bool GetRunSize(ZVExecContext &, const ZVBlock *p_run, uint32_t &r_size)
{
    uint16_t t_size;
    if (!p_run->GetTextSize(t_size))
        return false;
    r_size = t_size;
    return true;
}

// x_size must arrive pointing at storage of the caller. A common size is written through it, for
// example 12 into *x_size. With no size set, the pointer itself becomes null to say "empty". When
// the runs are mixed or the target fails, neither pointer nor storage is touched, so r_mixed has
// to be read first.
void GetTextSize(ZVExecContext &x_context, void *p_target, bool &r_mixed, uint32_t *&x_size)
{
    r_mixed = false;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = Runs<uint32_t>(x_context, t_range, GetRunSize, Same<uint32_t>, nullptr);
    r_mixed = t_result.mixed;
    if (t_result.has_value)
        *x_size = t_result.value;
    else if (!t_result.mixed)
        x_size = nullptr;
}

void GetEffectiveTextSize(ZVExecContext &x_context, void *p_target, bool &r_mixed, uint32_t &r_size)
{
    r_mixed = false;
    r_size = 0;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = Runs<uint32_t>(x_context, t_range, GetRunSize, Same<uint32_t>, nullptr);
    r_mixed = t_result.mixed;
    // The object's size fills in whenever the walk gives no value, which can include a mixed
    // result; r_size is meaningful only when r_mixed is false.
    r_size = t_result.has_value ? t_result.value : ZVObjectGetEffectiveTextSize(t_range.object);
}

void SetTextSize(ZVExecContext &x_context, void *p_target, uint32_t *p_size)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    bool t_has = p_size != nullptr;
    // Clamps to what a run can hold: 70000 becomes 65535, where a bare cast would wrap it to 4464.
    // A null p_size means "remove", and the 0 is then never used.
    uint16_t t_size = t_has ? uint16_t(*p_size > 65535 ? 65535 : *p_size) : 0;
    SetRuns(x_context, t_range, true, [=](ZVExecContext &x, ZVBlock *p_run) {
        // The capture is by value, so the address taken here is that of the lambda's own copy of
        // the size.
        if (!p_run->SetTextSize(t_has ? &t_size : nullptr))
            x.SetStatus(kZVExecStatusError);
    });
}

// Widens with the sign kept, so a stored -3 is read as -3.
bool GetRunShift(ZVExecContext &, const ZVBlock *p_run, int32_t &r_shift)
{
    int16_t t_shift;
    if (!p_run->GetTextShift(t_shift))
        return false;
    r_shift = t_shift;
    return true;
}

// Follows the pointer convention of GetTextSize: write through x_shift for a common value, null it
// when none is set, leave it alone when mixed.
void GetTextShift(ZVExecContext &x_context, void *p_target, bool &r_mixed, int32_t *&x_shift)
{
    r_mixed = false;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = Runs<int32_t>(x_context, t_range, GetRunShift, Same<int32_t>, nullptr);
    r_mixed = t_result.mixed;
    if (t_result.has_value)
        *x_shift = t_result.value;
    else if (!t_result.mixed)
        x_shift = nullptr;
}

void GetEffectiveTextShift(ZVExecContext &x_context, void *p_target, bool &r_mixed, int32_t &r_shift)
{
    r_mixed = false;
    r_shift = 0;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    // Unlike font, size and style, the effective shift does not consult the object: its default is
    // the constant 0.
    const int32_t t_zero = 0;
    auto t_result = Runs<int32_t>(x_context, t_range, GetRunShift, Same<int32_t>, &t_zero);
    r_mixed = t_result.mixed;
    r_shift = t_result.has_value ? t_result.value : 0;
}

void SetTextShift(ZVExecContext &x_context, void *p_target, int32_t *p_shift)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    bool t_has = p_shift != nullptr;
    // Clamps at both ends of the signed 16-bit range: 40000 becomes 32767 and -40000 becomes
    // -32768. A bare cast would turn 40000 into -25536, reversing the direction of the shift.
    int16_t t_shift = t_has ? int16_t(*p_shift < -32768 ? -32768 : *p_shift > 32767 ? 32767 : *p_shift) : 0;
    SetRuns(x_context, t_range, true, [=](ZVExecContext &x, ZVBlock *p_run) {
        if (!p_run->SetTextShiftValue(t_has ? &t_shift : nullptr))
            x.SetStatus(kZVExecStatusError);
    });
}

bool GetRunStyle(ZVExecContext &, const ZVBlock *p_run, ZVTextStyle &r_style)
{
    return p_run->GetTextStyle(r_style);
}

// A result of 0 can mean a stored style of 0, no style set, a mix without a value or a failed
// target; only the mix is told apart, through r_mixed. r_native must point to a ZVTextStyle.
template <bool kEffective> void GetTextStyle(ZVExecContext &x_context, void *p_target, bool &r_mixed, void *r_native)
{
    ZVTextStyle &r_style = *static_cast<ZVTextStyle *>(r_native);
    r_style = 0;
    r_mixed = false;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    ZVTextStyle t_default = kEffective ? ZVObjectGetEffectiveTextStyle(t_range.object) : 0;
    auto t_result = Runs<ZVTextStyle>(x_context, t_range, GetRunStyle, Same<ZVTextStyle>, kEffective ? &t_default : nullptr);
    r_mixed = t_result.mixed;
    if (t_result.has_value)
        r_style = t_result.value;
}

// p_native is read without a null test and must point to a ZVTextStyle. There is no "remove" form
// as there is for size and shift: the value is stored on the runs even when it is 0.
void SetTextStyle(ZVExecContext &x_context, void *p_target, void *p_native)
{
    ZVTextStyle t_style = *static_cast<const ZVTextStyle *>(p_native);
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    SetRuns(x_context, t_range, false, [t_style](ZVExecContext &x, ZVBlock *p_run) {
        if (!p_run->SetTextStyle(t_style))
            x.SetStatus(kZVExecStatusError);
    });
}

// The key of textStyle[key] as a style kind; error 346 (the key as hint) when it names none.
bool StyleKind(ZVExecContext &x_context, ZVNameRef p_key, uint32_t &r_kind)
{
    // The null test comes first, so the name lookup is never given a null key. r_kind may be used
    // only after a true result.
    if (p_key != nullptr && ZVObjectTextStyleKindFromName(p_key, r_kind))
        return true;
    x_context.Throw(kZVExecErrorBadTextStyle, p_key != nullptr ? ZVNameGetString(p_key) : nullptr);
    return false;
}

// Reads one kind out of the whole style. The target must be resolved before the key is checked,
// because the key comes from t_range. If either step fails, all three outputs are already false.
template <bool kEffective> void GetStyleKindValue(ZVExecContext &x_context, void *p_target, bool &r_mixed, bool &r_on, bool &r_has)
{
    r_mixed = false;
    r_on = false;
    r_has = false;
    ZVTextRange t_range;
    uint32_t t_kind;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range) || !StyleKind(x_context, t_range.key, t_kind))
        return;
    uint8_t t_default = ZVObjectTextStyleHasKind(ZVObjectGetEffectiveTextStyle(t_range.object), t_kind) ? 1 : 0;
    // A run gives one of three answers: 1 when its style includes the kind, 0 when it has a style
    // without it, and no value when it has no style. The plain getter needs the last two kept
    // apart, since "off" and "not set" are different results. This is the only read that passes
    // false for p_skip_empty.
    auto t_result = Runs<uint8_t>(
        x_context, t_range,
        [t_kind](ZVExecContext &, const ZVBlock *p_run, uint8_t &r_value) {
            ZVTextStyle t_style;
            if (!p_run->GetTextStyle(t_style))
                return false;
            r_value = ZVObjectTextStyleHasKind(t_style, t_kind) ? 1 : 0;
            return true;
        },
        Same<uint8_t>, kEffective ? &t_default : nullptr, false);
    r_mixed = t_result.mixed;
    r_has = t_result.has_value;
    r_on = t_result.has_value && t_result.value != 0;
}

void GetStyleKind(ZVExecContext &x_context, void *p_target, bool &r_mixed, bool *&x_on)
{
    // Left uninitialised on purpose of use below: GetStyleKindValue assigns both before any
    // return.
    bool t_on, t_has;
    GetStyleKindValue<false>(x_context, p_target, r_mixed, t_on, t_has);
    // After a bad key or a failed target there is no value and no mix, so x_on becomes null. That
    // differs from GetTextSize, which leaves its pointer alone when the target fails.
    if (t_has)
        *x_on = t_on;
    else if (!r_mixed)
        x_on = nullptr;
}

void GetEffectiveStyleKind(ZVExecContext &x_context, void *p_target, bool &r_mixed, bool &r_on)
{
    bool t_has;
    // Whether a value was found is dropped here; without one, r_on is already false.
    GetStyleKindValue<true>(x_context, p_target, r_mixed, r_on, t_has);
}

void SetStyleKind(ZVExecContext &x_context, void *p_target, bool *p_on)
{
    ZVTextRange t_range;
    uint32_t t_kind;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range) || !StyleKind(x_context, t_range.key, t_kind))
        return;
    // A null p_on counts as false, so emptying the property and switching the kind off do the same
    // thing.
    bool t_on = p_on != nullptr && *p_on;
    SetRuns(x_context, t_range, false, [=](ZVExecContext &x, ZVBlock *p_run) {
        if (!p_run->SetStyleKind(t_kind, t_on))
            x.SetStatus(kZVExecStatusError);
    });
}

// ---- Strings of the run holding the range's start.

enum StringKind
{
    kLinkText,
    kImageSource,
    kMetadata,
};

// Null stands for "this run has no such string"; GetRunString relies on that to tell a missing
// string from a present one.
ZVStringRef RunString(const ZVBlock *p_run, StringKind p_kind)
{
    switch (p_kind)
    {
    case kLinkText:
        return p_run->GetLinkText();
    case kImageSource:
        return p_run->GetImageSource();
    default:
        // Metadata is read only when the run's metadata flag is set.
        return p_run->GetFlag(kZVBlockFlagMetadata) ? p_run->GetMetadata() : nullptr;
    }
}

// Gives the empty string when the run has none, but null when the target cannot be resolved. There
// is no mixed output, because only one position is asked.
template <StringKind kKind> void GetRunString(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    // Shrinks the local range to a point, so 5 to 9 becomes 5 to 5 and later runs cannot influence
    // the answer.
    t_range.end = t_range.start;
    auto t_result = Runs<ZVStringRef>(
        x_context, t_range,
        [](ZVExecContext &, const ZVBlock *p_run, ZVStringRef &r_value) {
            r_value = RunString(p_run, kKind);
            return r_value != nullptr;
        },
        Same<ZVStringRef>, nullptr);
    r_text = ZVTextRangeRetain(t_result.has_value ? t_result.value : kZVEmptyString);
}

template <StringKind kKind> void SetRunString(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    // An image needs characters to stand in for: an empty range shows none.
    if (kKind == kImageSource && t_range.start == t_range.end)
        return;
    // Only the image source asks for a new layout; link text and metadata do not.
    SetRuns(x_context, t_range, kKind == kImageSource, [p_text](ZVExecContext &x, ZVBlock *p_run) {
        // kKind is fixed at compile time, so each instantiation calls just one of the three
        // setters.
        bool t_ok = kKind == kLinkText      ? p_run->SetLinkText(p_text)
                    : kKind == kImageSource ? p_run->SetImageSource(p_text)
                                            : p_run->SetMetadata(p_text);
        if (!t_ok)
            x.SetStatus(kZVExecStatusError);
    });
}

// ---- Flags.

template <uint32_t kFlag> ZVTextRangeResult<uint8_t> RunFlag(ZVExecContext &x_context, const ZVTextRange &p_range)
{
    // The reader returns true even when the flag is clear, so a clear flag is the value 0 and not
    // a missing value. A flagged run next to an unflagged one therefore compares as 1 against 0.
    return Runs<uint8_t>(
        x_context, p_range,
        [](ZVExecContext &, const ZVBlock *p_run, uint8_t &r_value) {
            r_value = p_run->GetFlag(kFlag) ? 1 : 0;
            return true;
        },
        Same<uint8_t>, nullptr);
}

// Example: in a range from 0 to 10 whose first run is visited and whose second is not, the first
// read is mixed, and the second read, at 0 alone, answers true.
void GetVisited(ZVExecContext &x_context, void *p_target, bool &r_visited)
{
    r_visited = false;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = RunFlag<kZVBlockFlagVisited>(x_context, t_range);
    if (t_result.mixed)
    {
        // A boolean cannot say "mixed": the run holding the start answers.
        t_range.end = t_range.start;
        // Replaces the whole result, so the value of the mixed read is not used. Only the local
        // t_range was changed.
        t_result = RunFlag<kZVBlockFlagVisited>(x_context, t_range);
    }
    r_visited = t_result.has_value && t_result.value != 0;
}

// Can report a mix, unlike GetVisited, so it needs no second read at the start.
void GetFlagged(ZVExecContext &x_context, void *p_target, bool &r_mixed, bool &r_flagged)
{
    r_mixed = false;
    r_flagged = false;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = RunFlag<kZVBlockFlagFlagged>(x_context, t_range);
    r_mixed = t_result.mixed;
    r_flagged = t_result.has_value && t_result.value != 0;
}

// Any flag other than visited ends up in SetFlagged, so a third flag would need its own branch.
// The results of the calls on the run are not looked at, and no error status is set here.
template <uint32_t kFlag> void SetFlag(ZVExecContext &x_context, void *p_target, bool p_on)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    SetRuns(x_context, t_range, false, [p_on](ZVExecContext &, ZVBlock *p_run) {
        if (kFlag == kZVBlockFlagVisited)
            p_run->SetVisited(p_on);
        else
            p_run->SetFlagged(p_on);
    });
    // Only a change of the flagged state redraws the field from here; a visited change does not.
    if (kFlag == kZVBlockFlagFlagged)
        ZVFieldRedrawAll(t_range.field);
}
} // namespace

// ---- The accessors of the rows.

typedef ZVExecContext Ctx;
// From here on, each accessor forwards to a helper above and, where that is a template, picks the
// variant. For GetColor the first argument chooses the background colour and the second the
// effective value. The untyped last parameter must point to a ZVInterfaceNamedColor.
void ZVTextRangeGetTextColor(Ctx &c, void *t, bool &m, void *v) { GetColor<false, false>(c, t, m, v); }
void ZVTextRangeGetEffectiveTextColor(Ctx &c, void *t, bool &m, void *v) { GetColor<false, true>(c, t, m, v); }
void ZVTextRangeSetTextColor(Ctx &c, void *t, void *v) { SetColor<false>(c, t, v); }
void ZVTextRangeGetBackColor(Ctx &c, void *t, bool &m, void *v) { GetColor<true, false>(c, t, m, v); }
void ZVTextRangeGetEffectiveBackColor(Ctx &c, void *t, bool &m, void *v) { GetColor<true, true>(c, t, m, v); }
void ZVTextRangeSetBackColor(Ctx &c, void *t, void *v) { SetColor<true>(c, t, v); }
void ZVTextRangeGetTextFont(Ctx &c, void *t, bool &m, ZVStringRef &v) { GetTextFont<false>(c, t, m, v); }
void ZVTextRangeGetEffectiveTextFont(Ctx &c, void *t, bool &m, ZVStringRef &v) { GetTextFont<true>(c, t, m, v); }
void ZVTextRangeSetTextFont(Ctx &c, void *t, ZVStringRef v) { SetTextFont(c, t, v); }
// The value is a reference to a pointer, so that the getter can set the pointer to null for "no
// size"; the effective form below has a plain value, as it has no empty state.
void ZVTextRangeGetTextSize(Ctx &c, void *t, bool &m, uint32_t *&v) { GetTextSize(c, t, m, v); }
void ZVTextRangeGetEffectiveTextSize(Ctx &c, void *t, bool &m, uint32_t &v) { GetEffectiveTextSize(c, t, m, v); }
void ZVTextRangeSetTextSize(Ctx &c, void *t, uint32_t *v) { SetTextSize(c, t, v); }
// For the style accessors the untyped last parameter must point to a ZVTextStyle.
void ZVTextRangeGetTextStyle(Ctx &c, void *t, bool &m, void *v) { GetTextStyle<false>(c, t, m, v); }
void ZVTextRangeGetEffectiveTextStyle(Ctx &c, void *t, bool &m, void *v) { GetTextStyle<true>(c, t, m, v); }
void ZVTextRangeSetTextStyle(Ctx &c, void *t, void *v) { SetTextStyle(c, t, v); }
void ZVTextRangeGetTextShift(Ctx &c, void *t, bool &m, int32_t *&v) { GetTextShift(c, t, m, v); }
void ZVTextRangeGetEffectiveTextShift(Ctx &c, void *t, bool &m, int32_t &v) { GetEffectiveTextShift(c, t, m, v); }
void ZVTextRangeSetTextShift(Ctx &c, void *t, int32_t *v) { SetTextShift(c, t, v); }
// The style kind accessors need a target that carries a key; without a valid one they throw and
// change no run.
void ZVTextRangeGetStyleKind(Ctx &c, void *t, bool &m, bool *&v) { GetStyleKind(c, t, m, v); }
void ZVTextRangeGetEffectiveStyleKind(Ctx &c, void *t, bool &m, bool &v) { GetEffectiveStyleKind(c, t, m, v); }
void ZVTextRangeSetStyleKind(Ctx &c, void *t, bool *v) { SetStyleKind(c, t, v); }
void ZVTextRangeGetLinkText(Ctx &c, void *t, ZVStringRef &v) { GetRunString<kLinkText>(c, t, v); }
void ZVTextRangeSetLinkText(Ctx &c, void *t, ZVStringRef v) { SetRunString<kLinkText>(c, t, v); }
void ZVTextRangeGetImageSource(Ctx &c, void *t, ZVStringRef &v) { GetRunString<kImageSource>(c, t, v); }
void ZVTextRangeSetImageSource(Ctx &c, void *t, ZVStringRef v) { SetRunString<kImageSource>(c, t, v); }
void ZVTextRangeGetRunMetadata(Ctx &c, void *t, ZVStringRef &v) { GetRunString<kMetadata>(c, t, v); }
void ZVTextRangeSetRunMetadata(Ctx &c, void *t, ZVStringRef v) { SetRunString<kMetadata>(c, t, v); }
// Has no mixed parameter, which is why GetVisited falls back to the start of the range.
void ZVTextRangeGetVisited(Ctx &c, void *t, bool &v) { GetVisited(c, t, v); }
void ZVTextRangeSetVisited(Ctx &c, void *t, bool v) { SetFlag<kZVBlockFlagVisited>(c, t, v); }
void ZVTextRangeGetFlagged(Ctx &c, void *t, bool &m, bool &v) { GetFlagged(c, t, m, v); }
void ZVTextRangeSetFlagged(Ctx &c, void *t, bool v) { SetFlag<kZVBlockFlagFlagged>(c, t, v); }
