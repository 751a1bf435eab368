// The bodies of the interface's global properties: the engine-wide settings of input, timing, painting,
// look and the compatibility answers, kept in the engine record and the interface settings.
#include "engine/exec/interface_properties.h"

#include <cstdio>
#include <string>

#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/image_pattern.h"
#include "engine/media/image_rep.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/interface_settings.h"
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/paint_services.h"
#include "engine/objects/pattern_services.h"
#include "engine/objects/recent_card_list.h"
#include "engine/objects/redraw.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/theme_services.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/resolution.h"
#include "engine/runtime/screen.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

namespace
{

// Error numbers handed to Throw. The checks that raise them stand before the store, so a refused
// value leaves the old setting in force.
constexpr uint32_t kZVExecErrorBadDash = 233;
constexpr uint32_t kZVExecErrorBadTool = 61;
constexpr uint32_t kZVExecErrorNoPaintImage = 445;
constexpr uint32_t kZVExecErrorNoBrushPattern = 447;
constexpr uint32_t kZVExecErrorNoCursorImage = 451;
constexpr uint32_t kZVExecErrorNoDefaultStack = 454;
constexpr uint32_t kZVExecErrorBadStackFileVersion = 632;
constexpr uint32_t kZVExecErrorNoPenPattern = 459;
constexpr uint32_t kZVExecErrorBadPixelScale = 801;
constexpr uint32_t kZVExecErrorPixelScaleNotSupported = 803;
constexpr uint32_t kZVExecErrorPixelScalingNotSupported = 804;

// The built-in cursors end at 28; 29 is the arrow. The busy cursor steps through eight frames.
constexpr uint32_t kZVCursorLastBuiltIn = 28;
constexpr uint32_t kZVCursorArrow = 29;
// Setting this id again while it is already the cursor moves the animation on by one frame; see
// ZVInterfaceSetCursor.
constexpr uint32_t kZVCursorBusy = 6;
// With eight frames the busy cursor runs through the ids 16 to 23, which lie within the built-in
// range.
constexpr uint32_t kZVCursorBusyFirstFrame = 16;
constexpr uint32_t kZVCursorBusyFrameCount = 8;

// The brush, eraser and spray shapes are built-in images stored with this offset.
constexpr uint32_t kZVPaintToolOffset = 100;
// The highest script id that is shifted: 36 is stored as 136, while 37 is stored as 37 and names
// an ordinary image.
constexpr uint32_t kZVPaintToolLast = 36;

// A point list of a regular polygon holds no more than this.
constexpr uint32_t kZVPolySidesMaximum = 4096;

// The index is the tool number kept in g_engine.tool, so the order must stay in step with
// constants such as kZVToolPointer and kZVToolSelect. Every name needs at least three characters,
// because ZVInterfaceFindTool reads that many of each.
const char *const kZVToolNames[] = {
    "undefined", "browse",  "brush",   "bucket",  "button",    "curve",   "dropper",         "eraser",
    "field",     "graphic", "help",    "image",   "lasso",     "line",    "oval",            "pencil",
    "pointer",   "polygon", "rectangle", "regular polygon", "rounded rectangle", "scrollbar", "player",
    "browser",   "select",  "spray",   "text",
};

void RedrawAllStacks()
{
    // Settings can be changed before there is a dispatcher; then there are no stacks to mark and
    // the stored value is enough.
    if (g_dispatcher == nullptr)
        return;
    g_dispatcher->ForEachStack(
        [](ZVStack *p_stack, void *) {
            // The stacks are just marked dirty here, so a caller must store its new value first,
            // for the later painting to find it.
            p_stack->DirtyAll();
            return true;
        },
        nullptr);
}

// The slot owns one reference to its string. A null value empties the slot, and p_value stays the
// caller's.
void ReplaceText(ZVStringRef &x_slot, ZVStringRef p_value)
{
    // The new string is retained before the old one is released, so handing in the very string the
    // slot holds cannot destroy it in between.
    ZVStringRef t_old = x_slot;
    x_slot = p_value != nullptr ? ZVValueRetain(p_value) : nullptr;
    ZVValueRelease(t_old);
}

// A slot that was never set is null and reads as the empty string. The caller gets a reference of
// its own to release.
void GetText(ZVStringRef p_slot, ZVStringRef &r_value)
{
    r_value = ZVValueRetain(p_slot != nullptr ? p_slot : kZVEmptyString);
}

// Callers test the result for null, as there may be no default stack.
ZVStack *DefaultStack()
{
    return ZVStackFromObject(ZVEngineGetDefaultStack());
}

// The image of the id, looked for from the default stack.
ZVObject *FindImage(uint32_t p_id)
{
    ZVStack *t_stack = DefaultStack();
    // Without a default stack no image can be found, so every setter that demands an image for its
    // id refuses it.
    if (t_stack == nullptr)
        return nullptr;
    return ZVStackFindObjectById(t_stack, kZVChunkTypeImage, p_id);
}

// ---- Named colours.

ZVColor *EngineColor(uint32_t p_which)
{
    // Gives the address of the engine's own field, so the same switch serves reading and writing.
    // Any number not listed lands on the pen colour, so a new colour needs its case here as well
    // as a place in color_names, which is indexed by the same number.
    switch (p_which)
    {
    case kZVInterfaceColorAccent:
        return &g_engine.accent_color;
    case kZVInterfaceColorHilite:
        return &g_engine.hilite_color;
    case kZVInterfaceColorLink:
        return &g_engine.link_color;
    case kZVInterfaceColorLinkHilite:
        return &g_engine.link_hilite_color;
    case kZVInterfaceColorLinkVisited:
        return &g_engine.link_visited_color;
    case kZVInterfaceColorSelectionHandle:
        return &g_engine.selection_handle_color;
    case kZVInterfaceColorBrush:
        return &g_engine.brush_color;
    default:
        return &g_engine.pen_color;
    }
}

void CopyNamedColor(ZVExecContext &, const ZVInterfaceNamedColor &p_from, ZVInterfaceNamedColor &r_to)
{
    r_to.color = p_from.color;
    r_to.name = p_from.name != nullptr ? ZVValueRetain(p_from.name) : nullptr;
}

} // namespace

// ---- Plain settings.

void ZVInterfaceGetColor(uint32_t p_which, void *r_native)
{
    // The colour sits in the engine record and its name in the interface settings; both are put
    // together here. The name is written over without a release, so the caller's record must not
    // own one yet, and it receives a reference that it has to free.
    ZVInterfaceNamedColor &t_out = *static_cast<ZVInterfaceNamedColor *>(r_native);
    t_out.color = *EngineColor(p_which);
    // Null when the colour was given as numbers, which tells the reader of the property to write
    // out the components.
    ZVStringRef t_name = g_interface_settings.color_names[p_which];
    t_out.name = t_name != nullptr ? ZVValueRetain(t_name) : nullptr;
}

void ZVInterfaceSetColor(uint32_t p_which, const void *p_native)
{
    // The parsed record remains the caller's: the colour is copied and the name is retained by
    // ReplaceText.
    const ZVInterfaceNamedColor &t_in = *static_cast<const ZVInterfaceNamedColor *>(p_native);
    *EngineColor(p_which) = t_in.color;
    // An empty name is how a colour given as numbers comes back from the parser's empty text.
    ZVStringRef t_name = t_in.name != nullptr && !ZVStringIsEmpty(t_in.name) ? t_in.name : nullptr;
    // The old name has to go even when the new colour has none, or the property would read back
    // the name of the previous colour.
    ReplaceText(g_interface_settings.color_names[p_which], t_name);
    // Links and selection handles that are already on screen change with these four. The accent,
    // hilite, brush and pen colours are stored without a redraw.
    if (p_which == kZVInterfaceColorLink || p_which == kZVInterfaceColorLinkHilite ||
        p_which == kZVInterfaceColorLinkVisited || p_which == kZVInterfaceColorSelectionHandle)
        RedrawAllStacks();
}

// Serves any boolean setting that shows in painted content; the slot is passed by reference, so
// the caller chooses which one.
void ZVInterfaceSetBoolAndRedraw(bool &x_slot, bool p_value)
{
    // Stored before the stacks are marked, so that painting sees the new value.
    x_slot = p_value;
    RedrawAllStacks();
}

// Shared getter for rows that have nothing to report. The constant is retained because the caller
// releases what it receives.
void ZVInterfaceGetEmptyValue(ZVExecContext &, void *, ZVValueRef &r_value)
{
    r_value = ZVValueRetain(kZVEmptyString);
}
// Setters for rows that accept a value and drop it: no error is thrown and nothing is released, so
// the value stays with the caller.
void ZVInterfaceIgnoreValue(ZVExecContext &, void *, ZVValueRef) {}
void ZVInterfaceIgnoreString(ZVExecContext &, void *, ZVStringRef) {}
void ZVInterfaceIgnoreBool(ZVExecContext &, void *, bool) {}
void ZVInterfaceGetEmptyText(ZVExecContext &, void *, ZVStringRef &r_value)
{
    r_value = ZVValueRetain(kZVEmptyString);
}
void ZVInterfaceGetTrue(ZVExecContext &, void *, bool &r_value)
{
    r_value = true;
}
void ZVInterfaceGetFalse(ZVExecContext &, void *, bool &r_value)
{
    r_value = false;
}
void ZVInterfaceGetBufferMode(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    // A fixed answer. If the string cannot be made, the error status alone reports it.
    if (!ZVStringCreateWithCString("millions", r_value))
        x_context.SetStatus(kZVExecStatusError);
}
void ZVInterfaceGetColorMap(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    if (!ZVStringCreateWithCString("fixed", r_value))
        x_context.SetStatus(kZVExecStatusError);
}

void ZVInterfaceGetUserModify(ZVExecContext &, void *, bool &r_value)
{
    // Reads the stored flag, while the setter below writes true whatever it is given.
    r_value = g_engine.user_modify;
}
// Stacks are always modifiable here: whatever a script asks, the setting stays true.
void ZVInterfaceSetUserModify(ZVExecContext &, void *, bool)
{
    g_engine.user_modify = true;
}

void ZVInterfaceSetPolySides(ZVExecContext &, void *, uint32_t p_value)
{
    // Held between 3 and 4096: 2 becomes 3, as a polygon needs three corners, and 5000 becomes
    // 4096, the most a point list holds.
    uint32_t t_sides = p_value > kZVPolySidesMaximum ? kZVPolySidesMaximum : p_value;
    g_engine.poly_sides = t_sides < 3 ? 3 : t_sides;
}
void ZVInterfaceGetLineSize(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = g_interface_settings.line_size;
}
void ZVInterfaceSetLineSize(ZVExecContext &, void *, uint32_t p_value)
{
    g_interface_settings.line_size = uint16_t(p_value);
}
void ZVInterfaceSetStartAngle(ZVExecContext &, void *, uint32_t p_value)
{
    // A start angle is a direction, so a full turn wraps: 360 becomes 0 and 450 becomes 90.
    g_engine.start_angle = p_value % 360;
}
void ZVInterfaceSetArcAngle(ZVExecContext &, void *, uint32_t p_value)
{
    // The divisor is 361 and not 360, so that 360, the whole circle, survives as an arc length;
    // 361 wraps to 0.
    g_engine.arc_angle = p_value % 361;
}
void ZVInterfaceGetIdleTicks(ZVExecContext &, void *, uint32_t &r_value)
{
    // The engine keeps milliseconds and scripts use ticks of a sixtieth of a second: 100 ms reads
    // as 6 ticks. The product is taken in 64 bits because the rate times 60 can pass 32 bits.
    r_value = uint32_t(uint64_t(g_engine.idle_rate) * 60 / 1000);
}
void ZVInterfaceSetIdleTicks(ZVExecContext &, void *, uint32_t p_value)
{
    // 6 ticks give 100 ms. The division drops the fraction, so 1 tick is 16 ms.
    uint32_t t_rate = uint32_t(uint64_t(p_value) * 1000 / 60);
    // Zero ticks would give a rate of 0 ms; 1 ms is the least that is stored.
    g_engine.idle_rate = t_rate < 1 ? 1 : t_rate;
}
void ZVInterfaceSetGridSize(ZVExecContext &, void *, uint32_t p_value)
{
    // A size of 0 is raised to 1, so it cannot become a divisor of zero.
    g_engine.grid_size = p_value < 2 ? 1 : uint16_t(p_value);
}
void ZVInterfaceSetSlices(ZVExecContext &, void *, uint32_t p_value)
{
    // 0 and 1 are raised to 2, the fewest slices kept.
    g_engine.slices = p_value < 2 ? 2 : p_value;
}
void ZVInterfaceSetJpegQuality(ZVExecContext &, void *, uint32_t p_value)
{
    // A value above 100 is taken as 100 and raises no error.
    g_engine.jpeg_quality = p_value > 100 ? 100 : p_value;
}
void ZVInterfaceGetSelectionMode(ZVExecContext &, void *, int32_t &r_value)
{
    // The flag read as the numbers of kSelectionModes: false is 0, "surround", and true is 1,
    // "intersect".
    r_value = g_engine.selection_mode ? 1 : 0;
}
void ZVInterfaceSetSelectionMode(ZVExecContext &, void *, int32_t p_value)
{
    g_engine.selection_mode = p_value != 0;
}
void ZVInterfaceGetPaintCompression(ZVExecContext &, void *, int32_t &r_value)
{
    // The number is the one kPaintCompressions gives the word, such as 7 for "png", and is kept
    // unchanged in the engine record.
    r_value = int32_t(g_engine.paint_compression);
}
void ZVInterfaceSetPaintCompression(ZVExecContext &, void *, int32_t p_value)
{
    g_engine.paint_compression = uint32_t(p_value);
}
void ZVInterfaceGetStackFileType(ZVExecContext &, void *, ZVStringRef &r_value)
{
    GetText(g_engine.stack_file_type, r_value);
}
void ZVInterfaceSetStackFileType(ZVExecContext &, void *, ZVStringRef p_value)
{
    // An exactly equal text, case included, keeps the string already held. A null slot skips the
    // comparison, which needs two strings.
    if (g_engine.stack_file_type != nullptr &&
        ZVStringIsEqualTo(g_engine.stack_file_type, p_value, kZVStringOptionExact))
        return;
    ReplaceText(g_engine.stack_file_type, p_value);
}
void ZVInterfaceGetStackFileVersion(ZVExecContext &, void *, void *r_native)
{
    *static_cast<uint32_t *>(r_native) = g_engine.stack_file_version;
}
void ZVInterfaceSetStackFileVersion(ZVExecContext &, void *, void *p_native)
{
    // The number is stored as it comes. Its range is checked by StackFileVersionParse, so a caller
    // that bypasses the parser has to hand in a valid version itself.
    g_engine.stack_file_version = *static_cast<uint32_t *>(p_native);
}
void ZVInterfaceGetWindowBoundingRect(ZVExecContext &, void *, ZVRectangle &r_value)
{
    r_value = g_interface_settings.window_bounding_rect;
}
void ZVInterfaceSetWindowBoundingRect(ZVExecContext &, void *, ZVRectangle p_value)
{
    g_interface_settings.window_bounding_rect = p_value;
}

// This text setting and the ones after it follow one pattern: GetText turns an unset slot into the
// empty string, and ReplaceText keeps the slot's single reference right.
void ZVInterfaceGetHcImportStat(ZVExecContext &, void *, ZVStringRef &r_value)
{
    GetText(g_interface_settings.hc_import_stat, r_value);
}
void ZVInterfaceSetHcImportStat(ZVExecContext &, void *, ZVStringRef p_value)
{
    ReplaceText(g_interface_settings.hc_import_stat, p_value);
}
void ZVInterfaceGetScriptTextFont(ZVExecContext &, void *, ZVStringRef &r_value)
{
    GetText(g_interface_settings.script_text_font, r_value);
}
void ZVInterfaceSetScriptTextFont(ZVExecContext &, void *, ZVStringRef p_value)
{
    ReplaceText(g_interface_settings.script_text_font, p_value);
}
void ZVInterfaceGetIconMenu(ZVExecContext &, void *, ZVStringRef &r_value)
{
    GetText(g_interface_settings.icon_menu, r_value);
}
void ZVInterfaceSetIconMenu(ZVExecContext &, void *, ZVStringRef p_value)
{
    ReplaceText(g_interface_settings.icon_menu, p_value);
}
// The screen shows the status icon as the three settings give it: the image of the id drawn at the icon
// size the notification area takes (32 pixels square), or none.
static void ApplyStatusIcon()
{
    // Without a screen the three settings are merely kept; this function has to run again once
    // there is one for them to show.
    if (g_engine.screen == nullptr)
        return;
    const ZVInterfaceSettings &s = g_interface_settings;
    // Null stands for no icon. It stays null for id 0 and is put back to null when the copy fails;
    // the menu and tooltip are still sent in those cases.
    ZVImageBitmap *t_icon = nullptr;
    if (s.status_icon != 0)
        if (ZVImage *t_image = ZVImageCast(FindImage(s.status_icon)))
            if (!t_image->CopyBitmapAtSize(32, 32, t_icon))
                t_icon = nullptr;
    // All three settings go out together, so each of the three setters can store its own part and
    // call this function without knowing about the others.
    g_engine.screen->SetStatusIcon(t_icon, s.status_icon_menu, s.status_icon_tooltip);
    // The bitmap made for this call ends here, so the screen must take what it needs from it
    // during SetStatusIcon.
    ZVImageBitmapDestroy(t_icon);
}
void ZVInterfaceSetStatusIcon(ZVExecContext &, void *, uint32_t p_value)
{
    // The id is not checked against the images: one without an image is kept, raises no error and
    // reads back as given. It is stored first because ApplyStatusIcon reads the settings.
    g_interface_settings.status_icon = p_value;
    ApplyStatusIcon();
}
void ZVInterfaceGetStatusIconMenu(ZVExecContext &, void *, ZVStringRef &r_value)
{
    GetText(g_interface_settings.status_icon_menu, r_value);
}
void ZVInterfaceSetStatusIconMenu(ZVExecContext &, void *, ZVStringRef p_value)
{
    ReplaceText(g_interface_settings.status_icon_menu, p_value);
    ApplyStatusIcon();
}
void ZVInterfaceGetStatusIconToolTip(ZVExecContext &, void *, ZVStringRef &r_value)
{
    GetText(g_interface_settings.status_icon_tooltip, r_value);
}
void ZVInterfaceSetStatusIconToolTip(ZVExecContext &, void *, ZVStringRef p_value)
{
    ReplaceText(g_interface_settings.status_icon_tooltip, p_value);
    ApplyStatusIcon();
}
// The bytes of decoded frames the image cache holds, saturated at the property's 32 bits.
void ZVInterfaceGetImageCacheUsage(ZVExecContext &, void *, uint32_t &r_value)
{
    // The total is 64 bits wide. A plain cast would wrap, so that a cache just over 4 GB would
    // read as nearly empty.
    uint64_t t_total = ZVImageRepCache::GetTotal();
    r_value = t_total > UINT32_MAX ? UINT32_MAX : uint32_t(t_total);
}

// ---- Forwarding rows.

void ZVInterfaceGetDialogData(ZVExecContext &x_context, void *, ZVValueRef &r_value)
{
    // The value lives in an engine variable, not in the settings; a missing variable and a failed
    // copy are both reported through the status.
    ZVVariable *t_variable = ZVEngineGetDialogDataVariable();
    if (t_variable == nullptr || !t_variable->CopyValueRef(r_value))
    {
        // Set to null so that the caller does not release a reference it was never given.
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}
void ZVInterfaceSetDialogData(ZVExecContext &x_context, void *, ZVValueRef p_value)
{
    ZVVariable *t_variable = ZVEngineGetDialogDataVariable();
    // Both a missing variable and a refused value become the error status; no error number is
    // thrown.
    if (t_variable == nullptr || !t_variable->SetValue(p_value))
        x_context.SetStatus(kZVExecStatusError);
}

void ZVInterfaceGetLookAndFeel(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = int32_t(g_engine.look_and_feel);
}
// "Appearance Manager" draws through the host's native theme: without one (no display) the old look stays.
// Any other look is the engine's own and is stored.
void ZVInterfaceSetLookAndFeel(ZVExecContext &, void *, int32_t p_value)
{
    // Choosing the present look again costs no redraw.
    if (uint32_t(p_value) == g_engine.look_and_feel)
        return;
    // Look 1 is "Appearance Manager" in kLookAndFeels. The native theme has to open before the
    // look is stored; a refusal is silent, and a script can notice it by reading the property
    // back.
    if (p_value == 1 && !g_zv_theme_services->open_native())
        return;
    g_engine.look_and_feel = uint32_t(p_value);
    RedrawAllStacks();
}

void ZVInterfaceGetDefaultStack(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    ZVObject *t_stack = ZVEngineGetDefaultStack();
    if (t_stack == nullptr)
    {
        // Having no default stack is no error for the getter, while the setter below throws when
        // it finds no stack.
        r_value = ZVValueRetain(kZVEmptyString);
        return;
    }
    if (!t_stack->GetNames(kZVObjectNameFormShortName, r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}
void ZVInterfaceSetDefaultStack(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    // Stays null until one of the two searches finds a stack, so that a single test below covers
    // every way of failing.
    ZVStack *t_stack = nullptr;
    ZVStack *t_default = DefaultStack();
    // With a default stack the text is looked up from that stack; without one there is no starting
    // point, and the dispatcher is asked for a stack of that name.
    if (t_default != nullptr)
        t_stack = ZVStackFindStackByString(t_default, p_value);
    else if (g_dispatcher != nullptr)
    {
        ZVAutoRelease<ZVNameRef> t_name;
        // If the name cannot be created, t_stack stays null and the failure is reported as a stack
        // that was not found.
        if (ZVNameCreate(p_value, t_name.Out()))
            t_stack = g_dispatcher->FindStackByName(t_name.Get());
    }
    if (t_stack == nullptr)
    {
        // The text that was asked for goes along as the hint of the error, and the default stack
        // stays as it was.
        x_context.Throw(kZVExecErrorNoDefaultStack, p_value);
        return;
    }
    // The engine's record is set first and works without a dispatcher; the dispatcher is then told
    // of the same stack.
    ZVEngineSetDefaultStack(t_stack);
    if (g_dispatcher != nullptr)
        g_dispatcher->RequestDefaultStack(t_stack);
}

void ZVInterfaceGetTool(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    // A number beyond the table falls back to entry 0, so the array is not read past its end and
    // the property reads "undefined tool".
    uint32_t t_tool = g_engine.tool < sizeof(kZVToolNames) / sizeof(kZVToolNames[0]) ? g_engine.tool : 0;
    // The word " tool" follows the name, as in "brush tool". The setter takes that text back,
    // since it compares the first three characters alone.
    if (!ZVStringFormat(r_value, "%s tool", kZVToolNames[t_tool]))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

// On false r_tool is left untouched, so the caller must test the result before using the number.
bool ZVInterfaceFindTool(ZVStringRef p_name, uint32_t &r_tool)
{
    // Names of two characters or fewer are too short to tell the tools apart; the first three characters
    // are compared exactly, so "Brush" is no tool.
    uint32_t t_length = ZVStringGetLength(p_name);
    if (t_length <= 2)
        return false;
    // With at least three characters present, the range from 0 of length 3 lies inside the string.
    // For "brush tool" the prefix is "bru", which finds entry 2.
    ZVAutoRelease<ZVStringRef> t_prefix;
    if (!ZVStringCopySubstring(p_name, ZVRangeMake(0, 3), t_prefix.Out()))
        return false;
    // The entries are tried in order and the first match wins, so the position of a new name in
    // the table matters if it shares its first three characters with another.
    for (uint32_t i = 0; i < sizeof(kZVToolNames) / sizeof(kZVToolNames[0]); i++)
    {
        // The fourth byte ends the three characters, as the comparison expects a C string.
        char t_head[4] = {kZVToolNames[i][0], kZVToolNames[i][1], kZVToolNames[i][2], 0};
        if (ZVStringIsEqualToCString(t_prefix, t_head, kZVStringOptionExact))
        {
            r_tool = i;
            return true;
        }
    }
    return false;
}

// The order of the steps matters: editing is ended while g_engine.tool still names the old tool,
// then the tool changes, then the selections are dropped, and the open stacks are told last, when
// all of the state is new.
void ZVInterfaceChooseTool(ZVExecContext &x_context, uint32_t p_tool)
{
    // Choosing the tool in use does nothing, so an edit in progress and old_tool both survive.
    if (p_tool == g_engine.tool)
        return;
    // Must be noted before the tool is overwritten below.
    g_engine.old_tool = g_engine.tool;
    // The paint action in progress ends with its tool; the paint selection stays only for the select tool.
    ZVObject *t_image = g_engine.active_image.Get();
    if (t_image != nullptr)
        g_zv_paint_services->end_editing(t_image);
    g_engine.tool = p_tool;
    // Comes before the release of the handle below, because the image has to be known for its
    // selection to be dropped.
    if (p_tool != kZVToolSelect)
        g_zv_paint_services->drop_selection(g_engine.active_image.Get());
    // The image being painted belongs to the tool just left; the new tool starts without an active
    // one.
    g_engine.active_image.Release();
    // Only the pointer tool works on selected objects; any other tool leaves none selected.
    if (p_tool != kZVToolPointer)
        ZVSelectedListClear(true);
    // The controls of every open stack hear of it: a native layer shows its view only while browsing.
    for (uint32_t i = 0; i < ZVStackListCountOpen(); i++)
        ZVStackListGetOpen(i)->ToolChanged(p_tool);
    (void)x_context;
}

void ZVInterfaceSetTool(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    uint32_t t_tool = 0;
    // An unknown name throws with the text as its hint and returns before ZVInterfaceChooseTool,
    // so the present tool and its edit go on.
    if (!ZVInterfaceFindTool(p_value, t_tool))
    {
        x_context.Throw(kZVExecErrorBadTool, p_value);
        return;
    }
    ZVInterfaceChooseTool(x_context, t_tool);
}

// The cursor: ids up to 28 are built in (busy stepping through its frames), above them an image must give
// the shape, and without one only the arrow's id is accepted.
static bool ResolveCursor(ZVExecContext &x_context, uint32_t p_id)
{
    // 6 passes as built in; 30 needs an image of that id; 29 passes with or without one. The
    // built-in test comes first, so no image is looked for when the id is 28 or less.
    if (p_id <= kZVCursorLastBuiltIn || FindImage(p_id) != nullptr || p_id == kZVCursorArrow)
        return true;
    // The hint names the refused id. If even that text cannot be made, the error is thrown without
    // it.
    ZVAutoRelease<ZVStringRef> t_hint;
    if (ZVStringFormat(t_hint.Out(), "%u", p_id))
        x_context.Throw(kZVExecErrorNoCursorImage, t_hint);
    else
        x_context.Throw(kZVExecErrorNoCursorImage);
    return false;
}

// An optional value: on entry x_value points to storage of the caller. It is either filled or the
// pointer itself is set to null, which reads as empty.
void ZVInterfaceGetCursor(ZVExecContext &, void *, uint32_t *&x_value)
{
    if (!g_interface_settings.has_cursor)
    {
        x_value = nullptr;
        return;
    }
    *x_value = g_interface_settings.cursor;
}
void ZVInterfaceSetCursor(ZVExecContext &x_context, void *, uint32_t *p_value)
{
    // An empty value counts as id 0, which ResolveCursor accepts as built in; has_cursor is what
    // tells it from a script that really sets 0.
    uint32_t t_id = p_value != nullptr ? *p_value : 0;
    if (!ResolveCursor(x_context, t_id))
        return;
    ZVInterfaceSettings &s = g_interface_settings;
    if (t_id == kZVCursorBusy)
    {
        // Looks at the cursor set before, so it must run before the two stores below. The first
        // busy cursor shows frame 0, the next calls 1, 2 and so on to 7, and the ninth call in a
        // row starts at 0 again. Any other cursor in between restarts the count.
        s.busy_frame = s.has_cursor && s.cursor == kZVCursorBusy ? (s.busy_frame + 1) % kZVCursorBusyFrameCount : 0;
        g_engine.watch_cursor = true;
    }
    s.has_cursor = p_value != nullptr;
    s.cursor = t_id;
}
uint32_t ZVInterfaceGetBusyCursorFrame()
{
    // The frame runs from 0 to 7, so the answer is an id from 16 to 23; frame 3, for example, is
    // 19.
    return kZVCursorBusyFirstFrame + g_interface_settings.busy_frame;
}
void ZVInterfaceGetDefaultCursor(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = g_interface_settings.default_cursor;
}
void ZVInterfaceSetDefaultCursor(ZVExecContext &x_context, void *, uint32_t p_value)
{
    // Held to the same rule as the cursor itself, but with no empty value and no busy frames.
    if (!ResolveCursor(x_context, p_value))
        return;
    g_interface_settings.default_cursor = p_value;
}

void ZVInterfaceGetRecentCards(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    // The same list as the recent names, written with long names; the form is the one difference
    // between the two getters.
    if (!g_recent_cards.GetList(x_context, nullptr, kZVObjectNameFormLongName, r_value))
    {
        // Null together with the error status, so that nothing half made is released by the
        // caller.
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}
void ZVInterfaceGetRecentNames(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    if (!g_recent_cards.GetList(x_context, nullptr, kZVObjectNameFormShortName, r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVInterfaceGetEditBackground(ZVExecContext &x_context, void *, bool &r_value)
{
    // False is the answer without a default stack, so the read succeeds where the setter throws.
    r_value = false;
    ZVObject *t_stack = ZVEngineGetDefaultStack();
    // The property belongs to the stack; this global row merely forwards to the default one.
    if (t_stack != nullptr &&
        !ZVObjectGetBooleanProp(t_stack, x_context, 0, kZVInterfacePropertyEditBackground, false, r_value))
        x_context.SetStatus(kZVExecStatusError);
}
void ZVInterfaceSetEditBackground(ZVExecContext &x_context, void *, bool p_value)
{
    ZVObject *t_stack = ZVEngineGetDefaultStack();
    // A write has nowhere to go without a stack, so it is an error here and not ignored.
    if (t_stack == nullptr)
    {
        x_context.Throw(kZVExecErrorNoDefaultStack);
        return;
    }
    ZVObjectSetBooleanProp(t_stack, x_context, 0, kZVInterfacePropertyEditBackground, false, p_value);
}

void ZVInterfaceGetDashes(ZVExecContext &, void *, uint32_t &r_count, int32_t *&r_elements)
{
    // Both results are cleared first, so the early return, taken when there are no dashes or no
    // memory, hands back a proper empty list.
    r_count = 0;
    r_elements = nullptr;
    if (g_engine.dash_count == 0 || !ZVMemoryNewArray(g_engine.dash_count, r_elements))
        return;
    // Each byte is widened into the new array, which is the caller's to free; the engine's own
    // array is not handed out.
    for (uint32_t i = 0; i < g_engine.dash_count; i++)
        r_elements[i] = g_engine.dashes[i];
    // Set last, so that a count above zero comes with a filled array.
    r_count = g_engine.dash_count;
}
// Works in three steps: check every element, build the new array, then swap it in. A failure in
// the first two leaves the old dashes in place.
void ZVInterfaceSetDashes(ZVExecContext &x_context, void *, uint32_t p_count, int32_t *p_elements)
{
    // The sum tells whether the list draws anything. 4,2 gives 6 and is stored; 0,0 and the empty
    // list give 0, and both turn dashing off.
    uint32_t t_sum = 0;
    for (uint32_t i = 0; i < p_count; i++)
    {
        // Each length is kept in one byte, so 255 is the largest that can be held.
        if (p_elements[i] < 0 || p_elements[i] > 255)
        {
            x_context.Throw(kZVExecErrorBadDash);
            return;
        }
        t_sum += uint32_t(p_elements[i]);
    }
    // Stays null for a sum of 0, and that null is what clears the setting below.
    uint8_t *t_dashes = nullptr;
    if (t_sum != 0 && !ZVMemoryNewArray(p_count, t_dashes))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Narrowing to a byte loses nothing, as the loop above has refused all values outside 0 to
    // 255.
    for (uint32_t i = 0; t_dashes != nullptr && i < p_count; i++)
        t_dashes[i] = uint8_t(p_elements[i]);
    // The old array is freed when nothing can fail any more.
    ZVMemoryDeleteArray(g_engine.dashes);
    g_engine.dashes = t_dashes;
    // The count follows the pointer: a null array has count 0, even when the script gave a list of
    // zeros.
    g_engine.dash_count = t_dashes != nullptr ? p_count : 0;
}

// Brush and pen patterns: the script's id is kept beside the stored form, so that an id the store did not
// shift (above 164) reads back as given.
static void SetPattern(ZVExecContext &x_context, uint32_t *p_value, uint32_t &x_id, uint32_t &x_stored,
                       uint32_t p_error)
{
    // Empty and 0 both mean no pattern. The script's id becomes 0, which the getters report as
    // empty, while the stored form falls back to the base of the built-in patterns.
    uint32_t t_id = p_value != nullptr ? *p_value : 0;
    if (t_id == 0)
    {
        x_id = 0;
        x_stored = kZVBuiltInPatternOffset;
        return;
    }
    uint32_t t_stored = ZVPatternIdToStored(t_id);
    // Acquired just to prove that the pattern can be had, as seen from the running object. Nothing
    // has been written yet, so a failure keeps the old id and the old stored form.
    ZVImagePattern *t_pattern = g_zv_pattern_services->acquire(t_stored, x_context.GetObject());
    if (t_pattern == nullptr)
    {
        // The hint shows the id the script gave, not the shifted one it never saw.
        ZVAutoRelease<ZVStringRef> t_hint;
        if (ZVStringFormat(t_hint.Out(), "%u", t_id))
            x_context.Throw(p_error, t_hint);
        else
            x_context.Throw(p_error);
        return;
    }
    // The test's reference is given back at once: what is kept here is the number, not the
    // pattern.
    g_zv_pattern_services->release(t_pattern);
    // The two forms are written together, so that the id read back matches the pattern used for
    // painting.
    x_id = t_id;
    x_stored = t_stored;
}
void ZVInterfaceGetBrushPattern(ZVExecContext &, void *, uint32_t *&x_value)
{
    // 0 marks no pattern and is returned as a null pointer, the empty value; otherwise the
    // caller's storage is filled.
    if (g_interface_settings.brush_pattern_id == 0)
        x_value = nullptr;
    else
        *x_value = g_interface_settings.brush_pattern_id;
}
void ZVInterfaceSetBrushPattern(ZVExecContext &x_context, void *, uint32_t *p_value)
{
    SetPattern(x_context, p_value, g_interface_settings.brush_pattern_id, g_engine.brush_pattern,
               kZVExecErrorNoBrushPattern);
}
void ZVInterfaceGetPenPattern(ZVExecContext &, void *, uint32_t *&x_value)
{
    if (g_interface_settings.pen_pattern_id == 0)
        x_value = nullptr;
    else
        *x_value = g_interface_settings.pen_pattern_id;
}
void ZVInterfaceSetPenPattern(ZVExecContext &x_context, void *, uint32_t *p_value)
{
    SetPattern(x_context, p_value, g_interface_settings.pen_pattern_id, g_engine.pen_pattern,
               kZVExecErrorNoPenPattern);
}

// Brush, eraser and spray: built-in shapes below 37 are stored with an offset of 100.
static uint32_t PaintToolFromStored(uint32_t p_stored)
{
    // Undoes the shift of the setter: 108 reads as 8 and 136 as 36, while 137 and above are images
    // of their own and read unchanged.
    if (p_stored > kZVPaintToolOffset && p_stored <= kZVPaintToolOffset + kZVPaintToolLast)
        return p_stored - kZVPaintToolOffset;
    return p_stored;
}
static void SetPaintTool(ZVExecContext &x_context, uint32_t p_id, uint32_t &x_stored)
{
    // 8 is looked for and stored as 108, while 500 stays 500. Both 8 and 108 therefore end as the
    // same stored shape, which reads back as 8.
    uint32_t t_stored = p_id <= kZVPaintToolLast ? p_id + kZVPaintToolOffset : p_id;
    // The image is looked for under its stored id, but the error below names the id the script
    // gave. The slot is written after the check, so a refused id leaves the tool's shape alone.
    if (FindImage(t_stored) == nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_hint;
        if (ZVStringFormat(t_hint.Out(), "%u", p_id))
            x_context.Throw(kZVExecErrorNoPaintImage, t_hint);
        else
            x_context.Throw(kZVExecErrorNoPaintImage);
        return;
    }
    x_stored = t_stored;
}
void ZVInterfaceGetBrush(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = PaintToolFromStored(g_engine.brush);
}
void ZVInterfaceSetBrush(ZVExecContext &x_context, void *, uint32_t p_value)
{
    SetPaintTool(x_context, p_value, g_engine.brush);
}
void ZVInterfaceGetEraser(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = PaintToolFromStored(g_engine.eraser);
}
void ZVInterfaceSetEraser(ZVExecContext &x_context, void *, uint32_t p_value)
{
    SetPaintTool(x_context, p_value, g_engine.eraser);
}
void ZVInterfaceGetSpray(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = PaintToolFromStored(g_engine.spray);
}
void ZVInterfaceSetSpray(ZVExecContext &x_context, void *, uint32_t p_value)
{
    SetPaintTool(x_context, p_value, g_engine.spray);
}

// The backdrop: "none", a colour, or a pattern id (the script's, kept as given; see the brush patterns).
void ZVInterfaceGetBackdrop(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    // backdrop_kind decides which fields count: 0 is none, 1 a colour, 2 a pattern. A colour is
    // given by its name if it has one, else as three numbers from 0 to 255, the high bytes of the
    // 16-bit components: 65535 reads as 255.
    const ZVInterfaceSettings &s = g_interface_settings;
    bool t_ok;
    if (s.backdrop_kind == 0)
        t_ok = ZVStringCreateWithCString("none", r_value);
    else if (s.backdrop_kind == 2)
        t_ok = ZVStringFormat(r_value, "%u", s.backdrop_pattern);
    else if (s.backdrop_color_name != nullptr)
    {
        r_value = ZVValueRetain(s.backdrop_color_name);
        t_ok = true;
    }
    else
        t_ok = ZVStringFormat(r_value, "%d,%d,%d", s.backdrop_color.red >> 8, s.backdrop_color.green >> 8,
                              s.backdrop_color.blue >> 8);
    // One test for all the branches; the caller gets null and an error status, not a string that
    // was never made.
    if (!t_ok)
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}
// The pattern held for the backdrop, if any.
static ZVImagePattern *s_backdrop_pattern = nullptr;

// Setting the pointer to null makes a second call harmless, so each way of changing the backdrop
// can call this without asking what was there before.
static void ReleaseBackdropPattern()
{
    if (s_backdrop_pattern != nullptr)
        g_zv_pattern_services->release(s_backdrop_pattern);
    s_backdrop_pattern = nullptr;
}

void ZVInterfaceSetBackdrop(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    ZVInterfaceSettings &s = g_interface_settings;
    // The text is tried as none, then as a plain number, then as a colour; the order matters,
    // since a colour can also begin with digits.
    if (ZVStringIsEmpty(p_value) || ZVStringIsEqualToCString(p_value, "none", kZVStringOptionCaseless))
    {
        ReleaseBackdropPattern();
        s.backdrop_kind = 0;
        // A name left over from an earlier colour is dropped along with the kind, so the settings
        // do not hold on to a string that no longer applies.
        ReplaceText(s.backdrop_color_name, nullptr);
        if (g_engine.screen != nullptr)
            g_engine.screen->SetBackdrop(false, g_engine.screen->GetWhite(), nullptr);
        return;
    }
    uint32_t t_id = 0;
    const char *t_text = ZVStringGetCString(p_value);
    // Catches any character after the number. "12" fills one field and is a pattern id; "12,0,0"
    // fills two and goes on to the colour parser, as does "red", which fills none.
    char t_rest = 0;
    if (t_text != nullptr && std::sscanf(t_text, "%u%c", &t_id, &t_rest) == 1)
    {
        ReleaseBackdropPattern();
        // The number 0 means no backdrop, the same as "none".
        s.backdrop_kind = t_id == 0 ? 0 : 2;
        // Kept as the script gave it, and written before the pattern is looked for, so the
        // property reads back this id even if the pattern cannot be had.
        s.backdrop_pattern = t_id;
        ReplaceText(s.backdrop_color_name, nullptr);
        // Without a screen the settings alone are recorded, and no pattern is held.
        if (g_engine.screen == nullptr)
            return;
        if (t_id == 0)
        {
            g_engine.screen->SetBackdrop(false, g_engine.screen->GetWhite(), nullptr);
            return;
        }
        // The pattern is the image's as the running object sees it, held while it is the backdrop. One that
        // cannot be had leaves the backdrop its colour, and the result says so.
        s_backdrop_pattern = g_zv_pattern_services->acquire(ZVPatternIdToStored(t_id), x_context.GetObject());
        // Stays null when the pattern is missing or cannot be made into a tile; SetBackdrop then
        // gets the colour without a tile.
        ZVImageBitmap *t_tile = nullptr;
        if (s_backdrop_pattern == nullptr || !ZVImagePatternCreateTile(s_backdrop_pattern, t_tile))
            x_context.SetResultNativeString("no pattern image");
        g_engine.screen->SetBackdrop(true, s.backdrop_color, t_tile);
        // The tile was made for this one call. The pattern is different: it stays held in
        // s_backdrop_pattern until the backdrop changes.
        ZVImageBitmapDestroy(t_tile);
        return;
    }
    // Parsed into a local record, so that a text which is no colour leaves the present backdrop
    // and its pattern as they are.
    ZVInterfaceNamedColor t_color = {nullptr, ZVColor{0, 0, 0}};
    kZVInterfaceNamedColorTypeInfo.parse(x_context, p_value, &t_color);
    if (x_context.HasError())
    {
        // The record is freed on this path too, as the parser may have put a name into it before
        // failing.
        kZVInterfaceNamedColorTypeInfo.free(x_context, &t_color);
        return;
    }
    // Let go once the new colour is known to be good.
    ReleaseBackdropPattern();
    s.backdrop_kind = 1;
    s.backdrop_color = t_color.color;
    // Has to come before the free below: ReplaceText takes its own reference, and the record then
    // gives up the one it holds.
    ReplaceText(s.backdrop_color_name,
                t_color.name != nullptr && !ZVStringIsEmpty(t_color.name) ? t_color.name : nullptr);
    kZVInterfaceNamedColorTypeInfo.free(x_context, &t_color);
    if (g_engine.screen != nullptr)
        g_engine.screen->SetBackdrop(true, s.backdrop_color, nullptr);
}

void ZVInterfaceGetProcessType(ZVExecContext &x_context, void *, int32_t &r_value)
{
    // 1 is "foreground" in kProcessTypes. The read yields a value and also leaves a message in the
    // result; it throws nothing.
    r_value = 1;
    x_context.SetResultNativeString("not supported");
}
void ZVInterfaceSetProcessType(ZVExecContext &x_context, void *, int32_t)
{
    x_context.SetResultNativeString("not supported");
}
void ZVInterfaceGetSystemAppearance(ZVExecContext &, void *, int32_t &r_value)
{
    // The plain screen has no dark mode.
    r_value = 0;
}

void ZVInterfaceGetPixelScale(ZVExecContext &, void *, double &r_value)
{
    r_value = ZVResolutionGetPixelScale();
}
void ZVInterfaceSetPixelScale(ZVExecContext &x_context, void *, double p_value)
{
    // The scale can be read but not set: every value throws, and the test merely picks the error,
    // one for a scale that is not positive and another for a valid one.
    x_context.Throw(p_value <= 0.0 ? kZVExecErrorBadPixelScale : kZVExecErrorPixelScaleNotSupported);
}
// The scale that turning scaling on takes, also while it is off.
void ZVInterfaceGetSystemPixelScale(ZVExecContext &, void *, double &r_value)
{
    r_value = ZVPlatformGetSystemPixelScale();
}
void ZVInterfaceGetUsePixelScaling(ZVExecContext &, void *, bool &r_value)
{
    r_value = ZVResolutionGetUsePixelScaling();
}
void ZVInterfaceSetUsePixelScaling(ZVExecContext &x_context, void *, bool p_value)
{
    // The resolution code decides whether the change is possible; its refusal becomes a script
    // error.
    if (!ZVResolutionSetUsePixelScaling(p_value))
        x_context.Throw(kZVExecErrorPixelScalingNotSupported);
}
// The displays' pixel scales as the screen reports them (the plain screen's one display: 1).
void ZVInterfaceGetScreenPixelScale(ZVExecContext &, void *, double &r_value)
{
    // Takes the first display of the list, so a screen must report at least one; without a screen
    // the scale is 1.
    r_value = g_engine.screen != nullptr ? g_engine.screen->GetDisplays(false).front().pixel_scale : 1.0;
}
void ZVInterfaceGetScreenPixelScales(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    // The answer without a screen. With one it is cleared and built anew, one display to a line.
    std::string t_text = "1";
    if (g_engine.screen != nullptr)
    {
        t_text.clear();
        char t_number[32];
        for (const ZVDisplayInfo &t_display : g_engine.screen->GetDisplays(false))
        {
            // %g leaves out trailing zeros, so scales read as "1", "1.5" or "2".
            snprintf(t_number, sizeof t_number, "%g", double(t_display.pixel_scale));
            // The line break goes in front of each number but the first, so the text does not end
            // with an empty line.
            t_text += (t_text.empty() ? "" : "\n") + std::string(t_number);
        }
    }
    if (!ZVStringCreateWithCString(t_text.c_str(), r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}


// ---- Value types.

static void StackFileVersionParse(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    int t_major = 0, t_minor = 0, t_patch = 0;
    const char *t_text = ZVStringGetCString(p_text);
    // Counts the numbers read. Two are required and the third is optional, its 0 standing when it
    // is missing; a text that cannot be had as a C string counts as none.
    int t_count = t_text != nullptr ? std::sscanf(t_text, "%d.%d.%d", &t_major, &t_minor, &t_patch) : 0;
    // One decimal digit for each part: "5.5.1" becomes 5510 and "7.0" becomes 7000. The sum is
    // taken in 64 bits so that huge numbers are refused by the range test and do not overflow.
    int64_t t_version = int64_t(t_major) * 1000 + int64_t(t_minor) * 100 + int64_t(t_patch) * 10;
    // Accepted are 2400 to 8098 and, beyond that run, 8100 alone: "2.4" and "8.1" pass, "2.3" is
    // refused. On refusal r_native is not written.
    if (t_count < 2 || t_major < 0 || t_minor < 0 || t_patch < 0 ||
        !((t_version >= 2400 && t_version <= 8098) || t_version == 8100))
    {
        x_context.Throw(kZVExecErrorBadStackFileVersion, p_text);
        return;
    }
    *static_cast<uint32_t *>(r_native) = uint32_t(t_version);
}
static void StackFileVersionFormat(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    uint32_t t_version = *static_cast<uint32_t *>(p_native);
    // The patch digit is shown when it is not zero: 5510 gives "5.5.1" and 8100 gives "8.1".
    bool t_ok = t_version % 100 != 0
                    ? ZVStringFormat(r_text, "%u.%u.%u", t_version / 1000, (t_version % 1000) / 100,
                                     (t_version % 100) / 10)
                    : ZVStringFormat(r_text, "%u.%u", t_version / 1000, (t_version % 1000) / 100);
    if (!t_ok)
        x_context.SetStatus(kZVExecStatusError);
}
// The native form is a plain number that owns nothing, but the type record has a place for this
// function.
static void StackFileVersionFree(ZVExecContext &, void *) {}

// The size tells how much room the native value takes and must match the type that the three
// functions and the property's getter and setter cast to.
const ZVExecCustomTypeInfo kZVInterfaceStackFileVersionTypeInfo = {
    "Interface.StackFileVersion", sizeof(uint32_t), StackFileVersionParse, StackFileVersionFormat,
    StackFileVersionFree,
};

// The numbers are the ones kept in g_engine.look_and_feel, and ZVInterfaceSetLookAndFeel tests for
// 1, so they cannot be renumbered here alone. 3 has no word.
static const ZVExecEnumTypeElement kLookAndFeels[] = {
    {"Appearance Manager", 1, false}, {"Motif", 2, false}, {"Macintosh", 4, false}, {"Windows 95", 5, false}};
static const ZVExecEnumTypeElement kPaintCompressions[] = {
    {"png", 7, false}, {"jpeg", 5, false}, {"gif", 4, false}, {"rle", 6, false}};
static const ZVExecEnumTypeElement kProcessTypes[] = {{"background", 0, false}, {"foreground", 1, false}};
static const ZVExecEnumTypeElement kSelectionModes[] = {{"surround", 0, false}, {"intersect", 1, false}};
static const ZVExecEnumTypeElement kSystemAppearances[] = {{"light", 0, false}, {"dark", 1, false}};

// The count in each of these records is written by hand and must be changed along with its table.
const ZVExecEnumTypeInfo kZVInterfaceLookAndFeelTypeInfo = {"Interface.LookAndFeel", 4, kLookAndFeels};
const ZVExecEnumTypeInfo kZVInterfacePaintCompressionTypeInfo = {"Interface.PaintCompression", 4,
                                                                 kPaintCompressions};
const ZVExecEnumTypeInfo kZVInterfaceProcessTypeTypeInfo = {"Interface.ProcessType", 2, kProcessTypes};
const ZVExecEnumTypeInfo kZVInterfaceSelectionModeTypeInfo = {"Interface.SelectionMode", 2, kSelectionModes};
const ZVExecEnumTypeInfo kZVInterfaceSystemAppearanceTypeInfo = {"Interface.SystemAppearance", 2,
                                                                 kSystemAppearances};

// ---- The colour dialog's custom colours and the pointer on the screen.

void ZVInterfaceGetColorDialogColors(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    // Built in a mutable string that is released on every way out; the caller gets a copy.
    ZVAutoRelease<ZVStringRef> t_lines;
    if (!ZVStringCreateMutable(0, t_lines.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Writes all 16 places, so the text has 15 line breaks even when every colour is black.
    for (uint32_t i = 0; i < 16; i++)
    {
        const ZVColor &t_color = g_interface_settings.custom_colors[i];
        ZVAutoRelease<ZVStringRef> t_line;
        // Black is written as an empty line, which the setter reads back as black.
        bool t_black = t_color.red == 0 && t_color.green == 0 && t_color.blue == 0;
        // The break goes before every line but the first, then the colour if there is one. The
        // tests are chained so that the first failing step ends the whole list with an error.
        if ((i > 0 && !ZVStringAppendNativeChar(t_lines.Get(), '\n')) ||
            (!t_black && (!ZVStringFormat(t_line.Out(), "%d,%d,%d", t_color.red >> 8, t_color.green >> 8,
                                          t_color.blue >> 8) ||
                          !ZVStringAppend(t_lines.Get(), t_line.Get()))))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
    }
    if (!ZVStringCopy(t_lines.Get(), r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

// Up to 16 lines; a missing or empty line is the default (black); the first line that names no colour ends
// the list, and what follows it keeps the default.
void ZVInterfaceSetColorDialogColors(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    // Collected here first and copied to the settings at the end, so that running out of memory
    // halfway leaves the old colours whole. All places start as black.
    ZVColor t_colors[16] = {};
    uint32_t t_length = ZVStringGetLength(p_value);
    uint32_t t_start = 0;
    // "255,0,0", an empty line and "0,0,255" fill places 0 and 2 and leave place 1 black. Lines
    // after the sixteenth are not looked at.
    for (uint32_t i = 0; i < 16 && t_start <= t_length; i++)
    {
        uint32_t t_end;
        // The last line has no break after it and ends with the text.
        if (!ZVStringFirstIndexOfChar(p_value, '\n', t_start, kZVStringOptionExact, t_end))
            t_end = t_length;
        if (t_end > t_start)
        {
            ZVAutoRelease<ZVStringRef> t_line;
            if (!ZVStringCopySubstring(p_value, ZVRangeMake(t_start, t_end - t_start), t_line.Out()))
            {
                x_context.SetStatus(kZVExecStatusError);
                return;
            }
            ZVInterfaceNamedColor t_color = {nullptr, ZVColor{0, 0, 0}};
            bool t_parsed;
            {
                // Lives for this block alone: a line that is no colour is an expected end of the
                // list, so its error must not reach the script.
                ZVErrorSuppression t_quiet;
                kZVInterfaceNamedColorTypeInfo.parse(x_context, t_line.Get(), &t_color);
                t_parsed = !x_context.HasError();
                // The parser's failure has left an error status behind, which would make the whole
                // property setter fail.
                if (!t_parsed)
                    x_context.SetStatus(kZVExecStatusNormal);
            }
            kZVInterfaceNamedColorTypeInfo.free(x_context, &t_color);
            if (!t_parsed)
                break;
            t_colors[i] = t_color.color;
        }
        // Steps over the line break. After the last line this passes t_length and ends the loop.
        t_start = t_end + 1;
    }
    // All 16 places are replaced, so a shorter list sets the remaining ones to black.
    for (uint32_t i = 0; i < 16; i++)
        g_interface_settings.custom_colors[i] = t_colors[i];
}

// The pointer in screen coordinates: the last mouse position in its stack, moved by the stack's window
// origin (the plain screen puts a window's content at the stack's rectangle).
void ZVInterfaceGetScreenMouseLoc(ZVExecContext &, void *, ZVPoint &r_value)
{
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    ZVStack *t_stack = ZVStackFromObject(t_mouse.mouse_stack.Get());
    // Summed in 32 bits and narrowed at the end. Without a mouse stack the position is returned as
    // it is, with no origin added.
    int32_t t_x = t_mouse.mouse_x, t_y = t_mouse.mouse_y;
    if (t_stack != nullptr)
    {
        // The card lies scrolled by the rows of a menu bar above the stack's rectangle.
        t_x += t_stack->GetRect().x;
        // With the stack at 100,50, a scroll of 20 and the mouse at 10,30 in it, the answer is
        // 110,60.
        t_y += t_stack->GetRect().y - t_stack->GetVerticalScroll();
    }
    r_value = ZVPoint{int16_t(t_x), int16_t(t_y)};
}

// The exact inverse of the getter: with the stack at 100,50 and a scroll of 20, the screen point
// 110,60 is stored as 10,30. A change to one sum needs the same change in the other.
void ZVInterfaceSetScreenMouseLoc(ZVExecContext &, void *, ZVPoint p_value)
{
    ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    ZVStack *t_stack = ZVStackFromObject(t_mouse.mouse_stack.Get());
    int32_t t_x = p_value.x, t_y = p_value.y;
    if (t_stack != nullptr)
    {
        t_x -= t_stack->GetRect().x;
        t_y -= t_stack->GetRect().y - t_stack->GetVerticalScroll();
    }
    // Stored here directly, so that reading the property back gives the new place even without a
    // screen.
    t_mouse.mouse_x = int16_t(t_x);
    t_mouse.mouse_y = int16_t(t_y);
    // With a window system the pointer itself moves, and the move comes back as the user's would.
    if (g_engine.screen != nullptr)
        g_engine.screen->SetMouse(p_value);
}

// ---- The drag session's globals.

void ZVPasteboardGetAcceptDrop(ZVExecContext &, void *, bool &r_value)
{
    // There is no flag of its own for this: a drop is accepted when the drag action is anything
    // but 0, "none".
    r_value = g_interface_settings.drag_action != 0;
}
void ZVPasteboardSetAcceptDrop(ZVExecContext &, void *, bool p_value)
{
    // True selects 2, "copy", and false 0, "none". Both replace an action set earlier, so a script
    // that wants "move" has to set dragAction after acceptDrop.
    g_interface_settings.drag_action = p_value ? 2 : 0;
}
void ZVPasteboardGetDragAction(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = int32_t(g_interface_settings.drag_action);
}
void ZVPasteboardSetDragAction(ZVExecContext &, void *, int32_t p_value)
{
    // The same slot as acceptDrop: storing 0 here makes that property read false.
    g_interface_settings.drag_action = uint32_t(p_value);
}
void ZVPasteboardGetAllowableDragActions(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = g_interface_settings.allowable_drag_actions;
}
void ZVPasteboardSetAllowableDragActions(ZVExecContext &, void *, uint32_t p_value)
{
    // A set of actions packed into one number, in the form that
    // kZVPasteboardAllowableDragActionsTypeInfo describes.
    g_interface_settings.allowable_drag_actions = p_value;
}
void ZVPasteboardGetDragImage(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = g_interface_settings.drag_image;
}
void ZVPasteboardSetDragImage(ZVExecContext &, void *, uint32_t p_value)
{
    g_interface_settings.drag_image = p_value;
}
void ZVPasteboardGetDragImageOffset(ZVExecContext &, void *, ZVPoint *&x_value)
{
    const ZVInterfaceSettings &s = g_interface_settings;
    // Without a drag image the offset reads as empty even if one is stored. It is not lost: once
    // an image is set again, the same offset reads back.
    if (s.drag_image == 0 || !s.has_drag_image_offset)
        x_value = nullptr;
    else
        *x_value = s.drag_image_offset;
}
// An empty value leaves the offset as it was.
void ZVPasteboardSetDragImageOffset(ZVExecContext &, void *, ZVPoint *p_value)
{
    if (p_value == nullptr)
        return;
    g_interface_settings.drag_image_offset = *p_value;
    // Tells an offset of 0,0 from one that was never set.
    g_interface_settings.has_drag_image_offset = true;
}

// Each action is a power of two, and acceptDrop relies on 0 and 2 having the meanings given here.
static const ZVExecEnumTypeElement kDragActions[] = {
    {"none", 0, false}, {"move", 1, false}, {"copy", 2, false}, {"link", 4, false}};
// Numbered 0, 1 and 2 where the table above has 1, 2 and 4, the powers of two for those numbers.
// The two tables have to be changed together.
static const ZVExecSetTypeElement kAllowableDragActions[] = {{"move", 0}, {"copy", 1}, {"link", 2}};
const ZVExecEnumTypeInfo kZVPasteboardDragActionTypeInfo = {"Pasteboard.DragAction", 4, kDragActions};
const ZVExecSetTypeInfo kZVPasteboardAllowableDragActionsTypeInfo = {"Pasteboard.AllowableDragActions", 3,
                                                                     kAllowableDragActions};
