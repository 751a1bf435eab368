// The stack's property table: the rows a stack adds to or overrides from the object table, their value
// types and accessors, and the side effects of the setters.
#include <cstring>

#include "engine/objects/engine_globals.h"
#include "engine/objects/external_services.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_properties_private.h"
#include "engine/objects/parent_script.h"
#include "engine/objects/property_id.h"
#include "engine/objects/recent_card_list.h"
#include "engine/objects/redraw.h"
#include "engine/objects/stack_list.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_tile_cache.h"
#include "engine/stacks/stack_private.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "engine/runtime/system_front_end.h"

// ---- Accessor helpers.

static ZVStack *Stack(void *p_target)
{
    // The casts are unchecked: p_target has to be a ZVObjectPropertyTarget whose object is a
    // ZVStack. That holds as long as the rows of this table are used for stacks alone, so an
    // accessor here must not be borrowed for another kind of object.
    return static_cast<ZVStack *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
}

// Sets the error status without throwing an error code, unlike the setters below that refuse a bad
// value with Throw.
static void OutOfMemory(ZVExecContext &x_context)
{
    x_context.SetStatus(kZVExecStatusError);
}

// Finishes a getter whose text is made by a call that can fail. Callers write the making call as
// the second argument and the same r_text as the third; because x_text is a reference, it sees
// what that call stored. On failure the text is set to null, so no half-made reference goes back
// with the error status.
static void GiveString(ZVExecContext &x_context, bool p_made, ZVStringRef &x_text)
{
    if (!p_made)
    {
        x_text = nullptr;
        OutOfMemory(x_context);
    }
}

// Lets a setter that delegates to the object's own setter find out whether that one failed, since
// such setters return nothing and report through the context. Three statuses count as failure:
// error, not handled and not found.
static bool StatusFailed(ZVExecContext &x_context)
{
    ZVExecStatus t_status = x_context.GetStatus();
    return t_status == kZVExecStatusError || t_status == kZVExecStatusNotHandled ||
           t_status == kZVExecStatusNotFound;
}

// A getter for each flag is made from its mask, so a table row can name a plain function pointer.
// With a mask of several bits the answer would be whatever the stack's GetFlag makes of them; the
// rows below pass one named flag each.
template <uint32_t kMask> static void GetFlag(ZVExecContext &, void *p_target, bool &r_value)
{
    r_value = Stack(p_target)->GetFlag(kMask);
}

// Stores the flag and does nothing else: no redraw, no window change. A property whose window has
// to follow needs a setter of its own, as cantModify, resizable and startUpIconic have.
template <uint32_t kMask> static void SetFlag(ZVExecContext &, void *p_target, bool p_value)
{
    Stack(p_target)->SetFlag(kMask, p_value);
}

// The same for the stack's second flag word. There is no matching generic setter, because
// ignoreMouseEvents, fullscreen and modifiedMark each go through a setter of their own.
template <uint32_t kMask> static void GetFlag2(ZVExecContext &, void *p_target, bool &r_value)
{
    r_value = Stack(p_target)->GetFlag2(kMask);
}

// Paired with SetIgnoredBool for properties that are kept for scripts but store nothing: setting
// saveCompressed to false raises no error, and reading it afterwards still gives true.
template <bool kValue> static void GetConstantBool(ZVExecContext &, void *, bool &r_value)
{
    r_value = kValue;
}

static void SetIgnoredBool(ZVExecContext &, void *, bool) {}

// Answers a fixed number whatever the stack. The rows use it for pixmapId, windowId and freeSize,
// which read 0, and for size, which reads 10000.
template <uint32_t kValue> static void GetConstantUnsigned(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = kValue;
}

static void GetZeroInteger(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = 0;
}

// A shared constant is handed out with a reference added, since the receiver of a getter's text
// owns one reference and will release it.
static void GetEmptyString(ZVExecContext &x_context, void *, ZVStringRef &r_text)
{
    r_text = ZVValueRetain(kZVEmptyString);
    (void)x_context;
}

// ---- Enumerations and custom types.

static const ZVExecEnumTypeElement kZVStackStyleElements[] = {
    {"toplevel", 1, false}, {"modeless", 3, false}, {"palette", 4, false}, {"shadow", 4, false},
    {"roundrect", 4, false}, {"modal", 5, false},   {"dialog", 5, false},  {"movable", 5, false},
    {"sheet", 6, false},    {"drawer", 13, false},
};
// Several names may share a number: modal, dialog and movable are all 5, and palette, shadow and
// roundrect are all 4. A setter therefore sees the number and cannot tell which of the names was
// written.
const ZVExecEnumTypeInfo kZVInterfaceStackStyleTypeInfo = {
    "Interface.StackStyle", uint32_t(sizeof(kZVStackStyleElements) / sizeof(kZVStackStyleElements[0])),
    kZVStackStyleElements};

static const ZVExecEnumTypeElement kZVCharsetElements[] = {{"ISO", 0, false}, {"MacOS", 1, false}};
const ZVExecEnumTypeInfo kZVInterfaceCharsetTypeInfo = {"Interface.Charset", 2, kZVCharsetElements};

static const ZVExecEnumTypeElement kZVCompositorTypeElements[] = {
    {"", 0, false},         {"none", 0, false},          {"Software", 1, false},       {"CoreGraphics", 2, false},
    {"opengl", 3, false},   {"Static OpenGL", 4, false}, {"Dynamic OpenGL", 5, false},
};
// The element count is computed from the array, so a name can be added above without touching this
// record. SetCompositorType accepts fewer kinds than are listed here: a listed name passes the
// parser and may still be refused there.
const ZVExecEnumTypeInfo kZVInterfaceCompositorTypeTypeInfo = {
    "Interface.CompositorType", uint32_t(sizeof(kZVCompositorTypeElements) / sizeof(kZVCompositorTypeElements[0])),
    kZVCompositorTypeElements};

static const ZVExecEnumTypeElement kZVFullscreenModeElements[] = {
    {"", 1, false},        {"exactFit", 2, false}, {"letterbox", 3, false},
    {"noBorder", 4, false}, {"noScale", 5, false},  {"showAll", 6, false},
};
// The numbers are passed through unchanged as ZVStackFullscreenMode values by the accessor pair
// further down, so this list and that enumeration have to agree.
const ZVExecEnumTypeInfo kZVInterfaceStackFullscreenModeTypeInfo = {
    "Interface.StackFullscreenMode",
    uint32_t(sizeof(kZVFullscreenModeElements) / sizeof(kZVFullscreenModeElements[0])), kZVFullscreenModeElements};

// The words of the decoration list, in the order they are written back.
struct ZVDecorationWord
{
    // Compared without regard to case when parsed, and written back exactly as spelled here.
    const char *name;
    // What the word adds when parsed (menu, minimize, maximize and close imply a title).
    uint16_t parse_bits;
    // The bit that makes it appear when formatted.
    uint16_t format_bit;
};

// The order is part of the result: ZVStackFormatDecorations walks this array from the top, so
// moving a row changes the text a script reads. Parsing does not depend on the order, because the
// bits are joined with or.
static const ZVDecorationWord kZVDecorationWords[] = {
    {"title", 0x01, kZVDecorationTitle},           {"menu", 0x03, kZVDecorationMenu},
    {"minimize", 0x05, kZVDecorationMinimize},     {"maximize", 0x09, kZVDecorationMaximize},
    {"close", 0x11, kZVDecorationClose},           {"metal", 0x40, kZVDecorationMetal},
    {"system", 0x100, kZVDecorationSystem},        {"noshadow", 0x80, kZVDecorationNoShadow},
    {"forcetaskbar", 0x400, kZVDecorationForceTaskbar},
};

// Reads one of three forms, tried in this order: the word "default", a plain number, or a
// comma-separated list of words. r_value is written only on success. On a word that is not known,
// r_bad_item receives a copy of it, which the caller releases; on other failures it stays null.
bool ZVStackParseDecorations(ZVStringRef p_text, ZVStackDecorations &r_value, ZVStringRef &r_bad_item)
{
    r_bad_item = nullptr;
    if (ZVStringIsEqualToCString(p_text, "default", kZVStringOptionCaseless))
    {
        // The first member tells whether the decorations are explicit. "default" is the one form
        // that leaves it false, and ZVStackFormatDecorations then ignores the word.
        r_value = ZVStackDecorations{false, 0};
        return true;
    }
    uint16_t t_number;
    // The number has to be tried before the list, where its digits would be reported as an unknown
    // word. The raw-number bit is added to remember the form, so that formatting gives a number
    // back instead of words.
    if (ZVU_string_to_uint16(p_text, t_number))
    {
        r_value = ZVStackDecorations{true, uint16_t(t_number | kZVDecorationRawNumber)};
        return true;
    }
    ZVRange *t_items = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringBreakIntoChunks(p_text, ',', kZVStringOptionExact, t_items, t_count))
        return false;
    // Each word joins its bits in: "menu, close" gives 0x03 | 0x11 = 0x13. The title bit 0x01 is
    // in both, so naming a word twice, or "title" next to a word that implies it, changes nothing.
    uint16_t t_word = 0;
    bool t_ok = true;
    // The loop ends at the first unknown word through t_ok instead of returning, because t_items
    // still has to be freed below.
    for (uint32_t i = 0; t_ok && i < t_count; i++)
    {
        ZVRange t_range = t_items[i];
        // Blanks before an item are skipped.
        while (t_range.length > 0 && ZVStringGetCharAtIndex(p_text, t_range.offset) == ' ')
        {
            // Offset and length move together so that the end of the item stays where it is.
            // Blanks after a word are not removed: in "title ,menu" the first item is "title "
            // with its blank, which matches no entry and becomes the bad item.
            t_range.offset += 1;
            t_range.length -= 1;
        }
        bool t_known = false;
        for (const ZVDecorationWord &t_entry : kZVDecorationWords)
            if (ZVStringSubstringIsEqualToCString(p_text, t_range, t_entry.name, kZVStringOptionCaseless))
            {
                t_word |= t_entry.parse_bits;
                t_known = true;
                break;
            }
        if (!t_known)
        {
            ZVStringCopySubstring(p_text, t_range, r_bad_item);
            t_ok = false;
        }
    }
    // Both outcomes pass here, so the chunk array is released whether or not a bad word was found.
    ZVMemoryDeleteArray(t_items);
    if (!t_ok)
        return false;
    r_value = ZVStackDecorations{true, t_word};
    return true;
}

// The inverse of the parser for each of its three forms. Words implied by others are written out
// too: the text "close" also sets the title bit, so it does not come back as the single word it
// was.
bool ZVStackFormatDecorations(const ZVStackDecorations &p_value, ZVStringRef &r_text)
{
    if (!p_value.set)
        return ZVStringCreateWithCString("default", r_text);
    // The mask takes off the top bit of the 16-bit word before the number is printed. This test
    // has to come before the word list, or a decoration given as a number would be read back as
    // names.
    if ((p_value.word & kZVDecorationRawNumber) != 0)
        return ZVStringFormat(r_text, "%u", uint32_t(p_value.word & 0x7fff));
    // The text is built in a mutable string owned by t_text, so each early return on a failed
    // append releases it.
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return false;
    bool t_first = true;
    for (const ZVDecorationWord &t_entry : kZVDecorationWords)
        if ((p_value.word & t_entry.format_bit) != 0)
        {
            if (!ZVStringAppendFormat(t_text.Get(), t_first ? "%s" : ",%s", t_entry.name))
                return false;
            t_first = false;
        }
    // Hands out a copy of the buffer instead of the mutable buffer itself, which t_text releases
    // on return.
    return ZVStringCopy(t_text.Get(), r_text);
}

static void DecorationParse(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    // Owns the bad item that the parser may return. When parsing failed for want of memory in the
    // chunk step it is still null, and the error is thrown with no text attached.
    ZVAutoRelease<ZVStringRef> t_bad;
    if (!ZVStackParseDecorations(p_text, *static_cast<ZVStackDecorations *>(r_native), t_bad.Out()))
        x_context.Throw(kZVExecErrorStackBadDecoration, t_bad.Get());
}

static void DecorationFormat(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    if (!ZVStackFormatDecorations(*static_cast<ZVStackDecorations *>(p_native), r_text))
        OutOfMemory(x_context);
}

// Nothing to free: the native value is a flag and a 16-bit word and owns no memory.
static void DecorationFree(ZVExecContext &, void *) {}

// The size tells the property code how much room a native value takes. GetDecorations and
// SetDecorationsAccessor cast their void pointer to the same struct, so the three must change
// together.
const ZVExecCustomTypeInfo kZVInterfaceDecorationTypeInfo = {"Interface.Decoration", sizeof(ZVStackDecorations),
                                                             DecorationParse, DecorationFormat, DecorationFree};

// The plain stack keeps no password: its password type reads as the empty text and parses to nothing.
static void PasswordParse(ZVExecContext &, ZVStringRef, void *) {}

static void PasswordFormat(ZVExecContext &, void *, ZVStringRef &r_text)
{
    r_text = ZVValueRetain(kZVEmptyString);
}

static void PasswordFree(ZVExecContext &, void *) {}

// The native value is 8 bytes, and GetPasskey clears exactly 8. If one number changes the other
// has to follow, or the getter writes past the value or leaves part of it unset.
const ZVExecCustomTypeInfo kZVInterfaceStackPasswordTypeInfo = {"Interface.StackPassword", 8, PasswordParse,
                                                                PasswordFormat, PasswordFree};

// ---- Identity: id, name, number, layer.

void ZVStack::SetId(ZVExecContext &x_context, uint32_t p_id)
{
    // The id is the counter of the ids handed out: it may only grow, or ids in use could be given again.
    if (p_id == m_id)
        return;
    // Equal ids have already returned, so this refuses only a real step back: with the counter at
    // 1010, setting 1005 throws and leaves 1010 in place, while 1020 is taken.
    if (p_id < m_id)
    {
        x_context.ThrowWithNumber(kZVExecErrorStackIdTooLow, p_id);
        return;
    }
    // Kept before the field is overwritten, because the message carries both the old and the new
    // id.
    uint32_t t_old = m_id;
    m_id = p_id;
    ZVAutoRelease<ZVNumberRef> t_old_number, t_new_number;
    if (!ZVNumberCreateWithUnsignedInteger(t_old, t_old_number.Out()) ||
        !ZVNumberCreateWithUnsignedInteger(p_id, t_new_number.Out()))
    {
        OutOfMemory(x_context);
        return;
    }
    // Sent last, when m_id already holds the new value, so a handler that asks the stack for its
    // id gets the new one.
    MessageWithTwoValues(ZVNAME("idChanged"), t_old_number.Get(), t_new_number.Get());
}

void ZVStack::SetNameProp(ZVExecContext &x_context, ZVStringRef p_name)
{
    // A comma would break the stackFiles list and the names of the long forms.
    ZVAutoRelease<ZVStringRef> t_name;
    // An empty name is replaced by "Untitled". Any other name is copied into a mutable string
    // first, since the replacement edits in place and p_name belongs to the caller: "a,b" is
    // stored as "a_b" and the caller's text stays as it was.
    if (ZVStringIsEmpty(p_name))
        t_name.Reset(ZVValueRetain(ZVSTR("Untitled")));
    else if (!ZVStringMutableCopy(p_name, t_name.Out()) ||
             !ZVStringFindAndReplaceChar(t_name.Get(), ',', '_', kZVStringOptionExact))
    {
        OutOfMemory(x_context);
        return;
    }
    // The object's setter does the renaming and its own checks. It reports only through the
    // context, so the status has to be looked at before the stack's own follow-up runs.
    ZVObjectSetNameProp(this, x_context, t_name.Get());
    if (StatusFailed(x_context))
        return;
    MarkTitleStale();
    // The flush runs only when the name-changed flag is up, and the flag is lowered afterwards so
    // that the next name set does not flush again for the same change.
    if (GetFlag2(kZVStackFlag2NameChanged))
    {
        ZVParentScriptFlushStack(this);
        ChangeFlag2(kZVStackFlag2NameChanged, false);
    }
}

static void GetNumber(ZVExecContext &, void *p_target, uint32_t &r_number)
{
    ZVStack *t_stack = Stack(p_target);
    // A null t_main covers two cases, a main stack and a substack whose owner is not a stack; both
    // read as number 0. Otherwise the number is the stack's position as CountChildren finds it
    // among the main stack's substacks.
    ZVStack *t_main = t_stack->IsMainStack() ? nullptr : ZVStackFromObject(t_stack->GetOwner());
    r_number = t_main != nullptr ? t_main->CountChildren(kZVChunkTypeStack, t_stack) : 0;
    // The row is declared as a 16-bit type, so larger counts are held at its maximum instead of
    // wrapping round.
    if (r_number > 65535)
        r_number = 65535;
}

// ---- Visible and blend level.

void ZVStack::SetBlendLevel(ZVExecContext &, uint32_t p_level)
{
    // The limit keeps the subtraction below from going under zero, which would wrap in the 8-bit
    // opacity. A level of 30 gives an opacity of 70, and 250 is taken as 100 and gives 0.
    if (p_level > 100)
        p_level = 100;
    // The opacity last applied to the window is what the update step compares against.
    m_window_opacity = m_opacity;
    m_opacity = uint8_t(100 - p_level);
    ZVRedrawMarkScreenDirty();
}

// ---- File names and paths.

template <bool kEffective> static void GetFileName(ZVExecContext &, void *p_target, ZVStringRef &r_text)
{
    // The plain form reads the stack's own file name; the effective form asks the main stack, so a
    // substack answers with the file it is kept in.
    ZVStack *t_stack = Stack(p_target);
    if (kEffective)
        t_stack = t_stack->GetMainStack();
    r_text = ZVValueRetain(t_stack->GetFileName() != nullptr ? t_stack->GetFileName() : kZVEmptyString);
}

static void SetFileName(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVStack *t_stack = Stack(p_target);
    // A substack is stored in its main stack's file, so a file name of its own is refused with an
    // error instead of being stored.
    if (!t_stack->IsMainStack())
    {
        x_context.Throw(kZVExecErrorStackNotMainStack);
        return;
    }
    t_stack->SetFileName(p_text);
}

static void GetDocumentFilename(ZVExecContext &, void *p_target, ZVStringRef &r_text)
{
    ZVStringRef t_path = Stack(p_target)->GetDocumentFilename();
    r_text = ZVValueRetain(t_path != nullptr ? t_path : kZVEmptyString);
}

static void SetDocumentFilename(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    // The empty text clears the name and must not reach the path resolver, which turns a relative
    // path into one that names a place.
    if (ZVStringIsEmpty(p_text))
    {
        Stack(p_target)->SetDocumentFilename(kZVEmptyString);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_resolved;
    if (!ZVSystemResolvePath(p_text, t_resolved.Out()))
    {
        x_context.Throw(kZVExecErrorStackBadDocumentPath, p_text);
        return;
    }
    // The resolved path is stored, not the text as given, so the property can read back
    // differently from what was set.
    Stack(p_target)->SetDocumentFilename(t_resolved.Get());
}

static void GetStackFiles(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    GiveString(x_context, Stack(p_target)->GetStackFilesString(r_text), r_text);
}

static void SetStackFiles(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    if (!Stack(p_target)->SetStackFilesString(p_text))
        OutOfMemory(x_context);
}

// ---- Style and modes.

static void GetStyle(ZVExecContext &, void *p_target, int32_t &r_style)
{
    // The getter's numbers are the stored style plus 2: styles 1, 2, 3 and 4 give 3, 4, 5 and 6.
    // Whatever falls outside 3 to 6 reads as 1, toplevel.
    int32_t t_style = int32_t(Stack(p_target)->GetStyle()) + 2;
    r_style = t_style >= 3 && t_style <= 6 ? t_style : 1;
}

static void SetStyle(ZVExecContext &, void *p_target, int32_t p_style)
{
    ZVStack *t_stack = Stack(p_target);
    // Not the exact inverse of GetStyle: modal and sheet are both stored as 3, and a style without
    // a case here, such as drawer with 13, is stored as 0 and reads back as toplevel.
    uint32_t t_bits = p_style == 3 ? 1 : p_style == 4 ? 2 : (p_style == 5 || p_style == 6) ? 3 : 0;
    uint32_t t_flags = (t_stack->GetFlags() & ~kZVStackFlagStyleMask) | t_bits;
    // The style is a field of several bits, so it is cleared before the new bits are set. Going
    // from 3 to 1 by setting alone would leave 3. The new value was worked out beforehand because
    // the clearing changes the flags it is read from.
    t_stack->SetFlag(kZVStackFlagStyleMask, false);
    t_stack->SetFlag(t_flags & kZVStackFlagStyleMask, true);
    if (t_stack->IsOpen())
    {
        // The mode is put back to top level before the stack is opened again.
        t_stack->SetModeField(kZVWindowModeTopLevel);
        t_stack->Reopen();
    }
}

// Changes the flag first and checks afterwards whether that was allowed. On a closed stack, or
// when ChangeFlag answers false, nothing but the flag is involved and the rest is skipped.
static void SetCantModify(ZVExecContext &x_context, void *p_target, bool p_value)
{
    ZVStack *t_stack = Stack(p_target);
    if (!t_stack->ChangeFlag(kZVStackFlagCantModify, p_value) || !t_stack->IsOpen())
        return;
    if (!t_stack->IsUnlocked())
    {
        // Puts the flag back by inverting the new value, which is right because this point is
        // reached only after ChangeFlag reported a change.
        t_stack->SetFlag(kZVStackFlagCantModify, !p_value);
        x_context.Throw(kZVExecErrorStackLocked);
        return;
    }
    // Only the two top-level modes are exchanged for each other. A stack open in another mode,
    // such as a palette, keeps its mode and carries just the flag.
    uint32_t t_mode = t_stack->GetStoredMode();
    if (t_mode == kZVWindowModeTopLevel || t_mode == kZVWindowModeTopLevelLocked)
        t_stack->SetModeField(p_value ? kZVWindowModeTopLevelLocked : kZVWindowModeTopLevel);
    // Group editing ends on a change in either direction, not only when the stack becomes locked,
    // and it ends before the title and the cursor are brought up to date.
    ZVStackStopEditingGroup(t_stack);
    t_stack->MarkTitleStale();
    t_stack->UpdateWindowTitle();
    t_stack->ResetCursor(true);
    g_stack_list.BringToTop(t_stack);
}

static void GetMode(ZVExecContext &, void *p_target, int32_t &r_mode)
{
    r_mode = int32_t(Stack(p_target)->GetMode());
}

// ---- Label.

static void GetLabel(ZVExecContext &, void *p_target, ZVStringRef &r_text)
{
    ZVStringRef t_label = Stack(p_target)->GetLabel();
    r_text = ZVValueRetain(t_label != nullptr ? t_label : kZVEmptyString);
}

static void SetLabel(ZVExecContext &, void *p_target, ZVStringRef p_text)
{
    // The label and the name both mark the title stale, and neither updates the window here;
    // compare SetCantModify, which calls UpdateWindowTitle itself.
    Stack(p_target)->SetLabel(p_text);
    Stack(p_target)->MarkTitleStale();
}

static void GetUnicodeLabel(ZVExecContext &x_context, void *p_target, ZVDataRef &r_bytes)
{
    ZVStringRef t_label = Stack(p_target)->GetLabel();
    // A missing label is encoded as the empty text, so the caller gets a data value and not null.
    // Null goes back only together with the error status.
    if (!ZVStringEncode(t_label != nullptr ? t_label : kZVEmptyString, kZVStringEncodingUTF16, false, r_bytes))
    {
        r_bytes = nullptr;
        OutOfMemory(x_context);
    }
}

static void SetUnicodeLabel(ZVExecContext &, void *p_target, ZVDataRef p_bytes)
{
    // Text that does not decode leaves the label as it was.
    ZVAutoRelease<ZVStringRef> t_label;
    // UTF-16 units take two bytes, so an odd length cannot be valid and is turned away before
    // decoding. No error is raised in either case.
    if ((ZVDataGetLength(p_bytes) & 1) != 0 ||
        !ZVStringDecode(p_bytes, kZVStringEncodingUTF16, false, t_label.Out()))
        return;
    Stack(p_target)->SetLabel(t_label.Get());
    Stack(p_target)->MarkTitleStale();
}

// ---- Decorations.

static void GetDecorations(ZVExecContext &, void *p_target, void *r_native)
{
    ZVStack *t_stack = Stack(p_target);
    *static_cast<ZVStackDecorations *>(r_native) =
        ZVStackDecorations{t_stack->HasExplicitDecorations(), t_stack->GetDecorations()};
}

static void SetDecorationsAccessor(ZVExecContext &, void *p_target, void *p_native)
{
    ZVStack *t_stack = Stack(p_target);
    const ZVStackDecorations &t_value = *static_cast<ZVStackDecorations *>(p_native);
    // "default" brings back the default word, so the single-decoration properties read as a new stack's.
    uint16_t t_word = t_value.set ? t_value.word : kZVDecorationsDefault;
    // When SetDecorations answers false the window is left alone, which avoids tearing it down for
    // nothing.
    if (!t_stack->SetDecorations(t_value.set, t_word))
        return;
    // Decorations belong to the window itself, so an open stack makes its window again at once. A
    // closed stack may still hold a window with the old decorations; that one is destroyed and the
    // title marked stale, so it is set again on the next window.
    if (t_stack->IsOpen())
        t_stack->Reopen();
    else if (t_stack->HasWindow())
    {
        t_stack->DestroyWindow(false);
        t_stack->MarkTitleStale();
    }
}

// Tests the decoration word alone, without asking whether the decorations are explicit. A stack
// with default decorations therefore answers from the word stored for the default, which
// SetDecorationsAccessor puts back for that reason.
template <uint16_t kBit> static void GetDecorationBit(ZVExecContext &, void *p_target, bool &r_value)
{
    r_value = (Stack(p_target)->GetDecorations() & kBit) != 0;
}

static void GetCloseBox(ZVExecContext &, void *p_target, bool &r_value)
{
    ZVStack *t_stack = Stack(p_target);
    // Differs from the generic bit getter: without explicit decorations this reads false even when
    // the default word has the close bit.
    r_value = t_stack->HasExplicitDecorations() && (t_stack->GetDecorations() & kZVDecorationClose) != 0;
}

static void GetShadow(ZVExecContext &, void *p_target, bool &r_value)
{
    ZVStack *t_stack = Stack(p_target);
    // The stored bit has the opposite sense, no shadow, and it counts only with explicit
    // decorations. A stack left at the default therefore reads true.
    r_value = !(t_stack->HasExplicitDecorations() && (t_stack->GetDecorations() & kZVDecorationNoShadow) != 0);
}

// The property id, not a bit, is passed on, and the stack's SetDecoration works out what to
// change. This is how shadow, whose bit is inverted, can share the setter with metal and the
// boxes.
template <uint32_t kProperty> static void SetDecorationAccessor(ZVExecContext &, void *p_target, bool p_value)
{
    Stack(p_target)->SetDecoration(kProperty, p_value);
}

static void SetDraggable(ZVExecContext &, void *p_target, bool)
{
    // Nothing is stored for draggable: the decorations become explicit and the window is made again.
    ZVStack *t_stack = Stack(p_target);
    // The given value has no name because it is not used: setting false does the same as setting
    // true. A stack that already has explicit decorations keeps its word and is only opened again.
    if (!t_stack->HasExplicitDecorations())
        t_stack->SetDecorations(true, kZVDecorationsExplicitDefault);
    if (t_stack->IsOpen())
        t_stack->Reopen();
}

static void SetResizable(ZVExecContext &, void *p_target, bool p_value)
{
    ZVStack *t_stack = Stack(p_target);
    t_stack->SetFlag(kZVStackFlagResizable, p_value);
    if (t_stack->IsOpen())
        t_stack->Reopen();
}

// ---- Size limits.

template <uint32_t kWhich> static void GetLimit(ZVExecContext &, void *p_target, uint32_t &r_value)
{
    ZVStack *t_stack = Stack(p_target);
    // kWhich numbers the limits 0 for min width, 1 for max width, 2 for min height and 3 for max
    // height. SetLimit uses the same numbers, and the table rows must pair them.
    r_value = kWhich == 0   ? t_stack->GetMinWidth()
              : kWhich == 1 ? t_stack->GetMaxWidth()
              : kWhich == 2 ? t_stack->GetMinHeight()
                            : t_stack->GetMaxHeight();
}

template <uint32_t kWhich> static void SetLimit(ZVExecContext &, void *p_target, uint32_t p_value)
{
    ZVStack *t_stack = Stack(p_target);
    // Clamped before the narrowing cast, so 70000 becomes 65535 and not the 4464 that wrapping
    // would give.
    uint16_t t_value = uint16_t(p_value > 65535 ? 65535 : p_value);
    uint16_t t_min_width = t_stack->GetMinWidth(), t_max_width = t_stack->GetMaxWidth();
    uint16_t t_min_height = t_stack->GetMinHeight(), t_max_height = t_stack->GetMaxHeight();
    // A limit moves the opposite one with it when they would cross.
    switch (kWhich)
    {
    case 0:
        // With limits of 200 to 400, setting the minimum to 500 gives 500 to 500. The maximum case
        // works the other way: setting the maximum to 100 pulls the minimum down to 100. So
        // minimum never ends above maximum for the pair being set.
        t_min_width = t_value;
        if (t_max_width < t_value)
            t_max_width = t_value;
        break;
    case 1:
        t_max_width = t_value;
        if (t_min_width > t_value)
            t_min_width = t_value;
        break;
    case 2:
        t_min_height = t_value;
        if (t_max_height < t_value)
            t_max_height = t_value;
        break;
    default:
        t_max_height = t_value;
        if (t_min_height > t_value)
            t_min_height = t_value;
        break;
    }
    // The four values go in together, with both minimums before both maximums. That is not the
    // order of the kWhich numbers, and a swap would compile silently because all four have the
    // same type.
    t_stack->SetSizeLimits(t_min_width, t_min_height, t_max_width, t_max_height);
    if (t_stack->IsOpen())
    {
        t_stack->RecordOwnerWindow();
        t_stack->UpdateRectFromWindow();
    }
}

// ---- Recent cards, iconic, icon.

template <uint32_t kForm> static void GetRecent(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    // kForm is an object name form: the row for recentCards asks for long ids and the one for
    // recentNames for short names, both from the one engine-wide list filtered by this stack.
    GiveString(x_context, g_recent_cards.GetList(x_context, Stack(p_target), kForm, r_text), r_text);
}

static void GetIconic(ZVExecContext &, void *p_target, bool &r_value)
{
    r_value = Stack(p_target)->IsIconified();
}

static void SetIconic(ZVExecContext &, void *p_target, bool p_value)
{
    ZVStack *t_stack = Stack(p_target);
    // Setting the present value again must not disturb the window or its owner record.
    if (t_stack->IsIconified() == p_value)
        return;
    // An open stack goes through SetIconified, which works on the window. A closed one has no
    // window on show, so only the state bit is changed, and IsIconified reports it from then on.
    if (t_stack->IsOpen())
    {
        t_stack->RecordOwnerWindow();
        t_stack->SetIconified(p_value);
    }
    else
        t_stack->SetState(kZVStackStateIconified, p_value);
}

static void SetStartUpIconic(ZVExecContext &, void *p_target, bool p_value)
{
    ZVStack *t_stack = Stack(p_target);
    t_stack->SetFlag(kZVStackFlagStartUpIconic, p_value);
    if (t_stack->IsOpen())
        t_stack->RecordOwnerWindow();
}

static void GetIcon(ZVExecContext &, void *p_target, uint32_t &r_value)
{
    r_value = Stack(p_target)->GetIconId();
}

static void SetIcon(ZVExecContext &, void *p_target, uint32_t p_value)
{
    ZVStack *t_stack = Stack(p_target);
    // A closed stack keeps its icon.
    if (t_stack->IsOpen())
        t_stack->SetIconId(p_value);
}

// ---- Family: owner, main stack, substacks.

static void GetOwnerLongId(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    ZVStack *t_stack = Stack(p_target);
    // A main stack does have an owner object, the home stack or the dispatcher as SetMainStack
    // shows, but the property reads as empty for it. Only a substack names its owner.
    if (t_stack->IsMainStack())
    {
        r_text = ZVValueRetain(kZVEmptyString);
        return;
    }
    GiveString(x_context, t_stack->GetOwner()->GetNames(kZVObjectNameFormLongId, r_text), r_text);
}

static void GetMainStack(ZVExecContext &, void *p_target, ZVStringRef &r_text)
{
    ZVStack *t_main = Stack(p_target)->GetMainStack();
    // A stack without a name reads as the empty text, so the name is tested before it is turned
    // into a string.
    r_text = ZVValueRetain(t_main->GetName() != nullptr ? ZVNameGetString(t_main->GetName()) : kZVEmptyString);
}

// Moves a stack between families. All checks come before the first change, so a refused move
// leaves both families as they were. Naming the stack itself turns a substack into a main stack;
// naming another main stack makes it a substack of that one.
static void SetMainStack(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVStack *t_stack = Stack(p_target);
    ZVAutoRelease<ZVNameRef> t_name;
    if (!ZVNameCreate(p_text, t_name.Out()))
    {
        OutOfMemory(x_context);
        return;
    }
    // The search may load a stack file when no open stack has the name, so merely setting the
    // property can bring a stack into memory even if the move is refused afterwards.
    ZVStack *t_new = g_dispatcher != nullptr ? g_dispatcher->FindStackByName(t_name.Get()) : nullptr;
    if (t_new == nullptr)
    {
        x_context.Throw(kZVExecErrorStackNoMainStack, p_text);
        return;
    }
    // Families are two levels deep: the target has to be a main stack. The stack itself is let
    // through, since naming itself is how a substack asks to stand alone.
    if (t_new != t_stack && !t_new->IsMainStack())
    {
        x_context.Throw(kZVExecErrorStackNotMainStack, p_text);
        return;
    }
    // Three kinds of stack cannot move: one without a valid owner, the home stack, and one that
    // has substacks of its own, which would end up on a third level. The last does not apply when
    // the stack names itself.
    if (!t_stack->GetOwnerHandle().IsValid() || t_stack->IsHomeStack() ||
        (t_stack->GetSubstacks() != nullptr && t_new != t_stack))
    {
        x_context.Throw(kZVExecErrorStackMainStackChange, p_text);
        return;
    }
    ZVStack *t_old_main = t_stack->GetMainStack();
    // The name is retained now because the message at the end needs it after the stack has left
    // its old family.
    ZVAutoRelease<ZVStringRef> t_old_name(
        ZVValueRetain(t_old_main->GetName() != nullptr ? ZVNameGetString(t_old_main->GetName()) : kZVEmptyString));
    if (t_new == t_old_main)
        return;

    // The stack has to leave its old list before it joins a new one, since its list links can
    // belong to one ring at a time.
    ZVStackDetachFromOwner(t_stack);
    if (t_new == t_stack)
    {
        if (g_dispatcher != nullptr)
        {
            g_dispatcher->AppendMainStack(t_stack);
            ZVObject *t_home = g_dispatcher->GetHomeStack();
            // A main stack is owned by the home stack, or by the dispatcher when there is no home
            // stack or this stack is it, which keeps a stack from owning itself.
            t_stack->SetOwner(t_home != nullptr && t_home != t_stack ? t_home : static_cast<ZVObject *>(g_dispatcher));
        }
    }
    else
    {
        // Asked before the append, after which the list is no longer empty. The first substack
        // makes the main stack resolve its family; this mirrors ZVStackDetachFromOwner, which
        // undoes that when the last one leaves.
        bool t_first = t_new->GetSubstacks() == nullptr;
        t_new->AppendSubstack(t_stack);
        if (t_first)
            t_new->ResolveAfterLoad(false);
    }
    t_stack->DirtyAll();
    // Sent when the move is complete, with the names of the old and the new main stack. For a
    // stack that became its own main stack the second is its own name.
    t_stack->MessageWithTwoValues(ZVNAME("mainStackChanged"), t_old_name.Get(),
                                  t_new->GetName() != nullptr ? ZVNameGetString(t_new->GetName()) : kZVEmptyString);
}

static void GetSubstacks(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    ZVStack *t_stack = Stack(p_target);
    ZVAutoRelease<ZVStringRef> t_text;
    bool t_ok = ZVStringCreateMutable(0, t_text.Out());
    ZVStack *t_list = t_stack->GetSubstacks();
    if (t_ok && t_list != nullptr)
    {
        // The substacks form a ring, so the walk ends on coming back to the first and not on null.
        // The line feed goes before each name but the first: stacks A, B and C give three lines
        // with none left open at the end.
        ZVStack *t_each = t_list;
        do
        {
            t_ok = ZVStringAppendFormat(t_text.Get(), t_each == t_list ? "%@" : "\n%@",
                                        t_each->GetName() != nullptr ? ZVNameGetString(t_each->GetName())
                                                                     : kZVEmptyString);
            t_each = static_cast<ZVStack *>(t_each->Next());
        } while (t_ok && t_each != t_list);
    }
    // t_ok is tested first, so no copy is tried from a buffer that could not be made or filled.
    GiveString(x_context, t_ok && ZVStringCopy(t_text.Get(), r_text), r_text);
}

static void SetSubstacksAccessor(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVStack *t_stack = Stack(p_target);
    if (!t_stack->IsMainStack())
    {
        x_context.Throw(kZVExecErrorStackNotMainStack);
        return;
    }
    // Given the context because it reports its errors there itself and returns nothing to check.
    t_stack->SetSubstacks(x_context, p_text);
}

template <uint32_t kProperty> static void GetGroupList(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    // One method of the stack makes all four lists (334 and 335 for backgrounds, 407 and 408 for
    // shared groups); the property id in the template argument picks which.
    GiveString(x_context, Stack(p_target)->GetGroupList(x_context, kProperty, r_text), r_text);
}

template <bool kIds>
static void GetCardList(ZVExecContext &x_context, void *p_target, uint32_t &r_count, ZVStringRef *&r_elements)
{
    ZVStack *t_stack = Stack(p_target);
    // The results are set to empty first and filled only at the very end, so each early return
    // leaves a count of 0 and a null array.
    r_count = 0;
    r_elements = nullptr;
    ZVCard *t_list = t_stack->GetCardList();
    uint32_t t_count = 0;
    if (t_list != nullptr)
    {
        // A first pass round the ring counts the cards, because the array is made in one piece at
        // its final size. The second pass below relies on the list not changing in between.
        ZVListNode *t_node = t_list;
        do
        {
            t_count += 1;
            t_node = t_node->Next();
        } while (t_node != t_list);
    }
    if (t_count == 0)
        return;
    ZVStringRef *t_elements;
    if (!ZVMemoryNewArray(t_count, sizeof(ZVStringRef), (void *&)t_elements))
    {
        OutOfMemory(x_context);
        return;
    }
    ZVCard *t_card = t_list;
    for (uint32_t i = 0; i < t_count; i++)
    {
        // Both branches write straight into the array slot: the id as decimal digits for cardIds,
        // the short name for cardNames.
        bool t_made = kIds ? ZVStringFormat(t_elements[i], "%u", t_card->GetId())
                           : t_card->GetNames(kZVObjectNameFormShortName, t_elements[i]);
        if (!t_made)
        {
            // Only the slots before i hold strings; slot i is the one that failed. After these are
            // released the array goes too, and the outputs still say empty.
            for (uint32_t j = 0; j < i; j++)
                ZVValueRelease(t_elements[j]);
            ZVMemoryDeleteArray(t_elements);
            OutOfMemory(x_context);
            return;
        }
        t_card = static_cast<ZVCard *>(t_card->Next());
    }
    // From here the caller owns the array and one reference to each string in it.
    r_count = t_count;
    r_elements = t_elements;
}

// ---- Background editing, current card.

static void GetEditBackground(ZVExecContext &, void *p_target, bool &r_value)
{
    r_value = Stack(p_target)->IsEditingGroup();
}

static void SetEditBackground(ZVExecContext &x_context, void *p_target, bool p_value)
{
    ZVStack *t_stack = Stack(p_target);
    // Editing a group needs an open stack. The refusal sets the error status without a specific
    // error code.
    if (!t_stack->IsOpen())
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (p_value)
    {
        ZVObject *t_group = nullptr;
        // Picks the group to edit: the first one on the current card, on either layer, and failing
        // that the first group the stack itself has. With neither, nothing is started and no error
        // is raised, so the property goes on reading false.
        if (t_stack->GetCurrentCard() != nullptr)
            t_group = t_stack->GetCurrentCard()->GetObjectByChunk(kZVChunkTypeFirst, nullptr, kZVChunkTypeGroup,
                                                                  kZVCardLayerAny);
        if (t_group == nullptr)
            t_group = t_stack->GetGroupByChunk(kZVChunkTypeFirst, nullptr, kZVChunkTypeGroup);
        if (t_group != nullptr)
            ZVStackStartEditingGroup(t_stack, t_group);
    }
    else
        ZVStackStopEditingGroup(t_stack);
    t_stack->MarkTitleStale();
}

static void GetCurrentCard(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    ZVStack *t_stack = Stack(p_target);
    // Must come first: the next line uses the current card without testing it for null.
    t_stack->EnsureCard();
    GiveString(x_context, t_stack->GetCurrentCard()->GetNames(kZVObjectNameFormShortName, r_text), r_text);
}

static void SetCurrentCard(ZVExecContext &, void *p_target, ZVStringRef p_text)
{
    ZVStack *t_stack = Stack(p_target);
    // The text is looked up as an expression, so it may be whatever form a card reference in a
    // script can take. A card that is not found leaves the current one in place without an error.
    ZVCard *t_card = t_stack->GetCardByChunk(kZVChunkTermExpression, p_text, kZVChunkTypeCard);
    if (t_card != nullptr)
        t_stack->SetCard(t_card, false, false);
}

// ---- Externals, menubar, misc.

static void GetExternals(ZVExecContext &, void *p_target, ZVStringRef &r_text)
{
    ZVStringRef t_text = Stack(p_target)->GetExternals();
    r_text = ZVValueRetain(t_text != nullptr ? t_text : kZVEmptyString);
}

static void SetExternals(ZVExecContext &, void *p_target, ZVStringRef p_text)
{
    Stack(p_target)->SetExternals(p_text);
}

// The loaded externals' names, commands or functions; empty without a handler list.
template <ZVExternalListing kWhat> void GetExternalListing(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    void *t_list = Stack(p_target)->GetExternalsHandlers();
    if (t_list == nullptr)
    {
        r_text = ZVValueRetain(kZVEmptyString);
        return;
    }
    // The list is passed on as an untyped pointer: the stack only keeps it, and the external
    // services are the ones that know its layout. Their failure becomes the error status.
    if (!g_zv_external_services->describe(t_list, kWhat, r_text))
        x_context.SetStatus(kZVExecStatusError);
}

static void GetLockScreen(ZVExecContext &, void *, bool &r_value)
{
    // The lock belongs to the whole engine and the target is not even named here, so reading or
    // setting lockScreen on one stack speaks for all of them.
    r_value = ZVRedrawIsScreenLocked();
}

static void SetLockScreen(ZVExecContext &, void *, bool p_value)
{
    if (p_value)
        ZVRedrawLockScreen();
    else
        ZVRedrawUnlockScreenWithEffects();
}

static void GetMenubar(ZVExecContext &, void *p_target, ZVStringRef &r_text)
{
    ZVNameRef t_name = Stack(p_target)->GetMenubar();
    r_text = ZVValueRetain(t_name != nullptr ? ZVNameGetString(t_name) : kZVEmptyString);
}

static void SetMenubar(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVStack *t_stack = Stack(p_target);
    ZVNameRef t_old = t_stack->GetMenubar();
    // Names are compared without regard to case, so setting "main" over "Main" returns here and
    // keeps the old spelling. A missing name counts as the empty text, which makes clearing twice
    // harmless.
    if (ZVStringIsEqualTo(t_old != nullptr ? ZVNameGetString(t_old) : kZVEmptyString, p_text, kZVStringOptionCaseless))
        return;
    ZVAutoRelease<ZVNameRef> t_name;
    if (!ZVNameCreate(p_text, t_name.Out()))
    {
        OutOfMemory(x_context);
        return;
    }
    t_stack->SetMenubarName(t_name.Get());
    // The flag follows the name: it is up exactly when the text is not empty. Both have to be set
    // before the menu bar of an open stack is updated below.
    t_stack->SetFlag(kZVStackFlagHasMenubar, !ZVStringIsEmpty(p_text));
    if (t_stack->IsOpen())
    {
        t_stack->UpdateRectFromWindow();
        t_stack->UpdateMenuBar();
        t_stack->DirtyAll();
    }
}

static void GetEditMenus(ZVExecContext &, void *p_target, bool &r_value)
{
    r_value = Stack(p_target)->GetState(kZVStackStateEditMenus);
}

static void SetEditMenus(ZVExecContext &, void *p_target, bool p_value)
{
    ZVStack *t_stack = Stack(p_target);
    // editMenus is kept as state, not as a flag like the other switches; the window's rectangle
    // and menu bar follow only when the stack is open.
    t_stack->SetState(kZVStackStateEditMenus, p_value);
    if (t_stack->IsOpen())
    {
        t_stack->UpdateRectFromWindow();
        t_stack->UpdateMenuBar();
    }
}

static void GetScroll(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Stack(p_target)->GetVerticalScroll();
}

static void GetCharset(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Stack(p_target)->GetState(kZVStackStateMacCharset) ? 1 : 0;
}

static void SetFormatForPrinting(ZVExecContext &, void *p_target, bool p_value)
{
    ZVStack *t_stack = Stack(p_target);
    // Taken before the flag changes, because the flag can alter the answer. Fonts are computed
    // again only if scaling was really switched on or off for an open stack; otherwise the costly
    // redraw is skipped.
    bool t_scaled = t_stack->IsViewScaled();
    t_stack->SetFlag(kZVStackFlagFormatForPrinting, p_value);
    if (t_stack->IsOpen() && t_stack->IsViewScaled() != t_scaled)
        t_stack->RecomputeFontsAndRedraw();
}

// ---- Link colours.

template <uint32_t kProperty, bool kEffective> static void GetLinkColor(ZVExecContext &, void *p_target, void *r_native)
{
    ZVStack *t_stack = Stack(p_target);
    // The plain form looks at the stack's own record, which may be missing. The effective form
    // asks for the record that applies to the stack.
    const ZVStackLinkAttributes *t_record = kEffective ? t_stack->GetLinkColorRecord() : t_stack->GetLinkAttributes();
    ZVInterfaceNamedColor &t_out = *static_cast<ZVInterfaceNamedColor *>(r_native);
    if (t_record == nullptr)
    {
        // Without its own record the plain form reads as the empty colour.
        t_out.name = ZVValueRetain(kZVEmptyString);
        t_out.color = ZVColor{0, 0, 0};
        return;
    }
    // Colour and name are picked by the same pair of tests, with visited as the remaining case.
    // The rows pass the bare ids 174, 175 and 176, which match the constants in stack_private.h;
    // another id would silently read as visited.
    const ZVColor &t_color = kProperty == kZVStackPropLinkColor         ? t_record->color
                             : kProperty == kZVStackPropLinkHiliteColor ? t_record->hilite_color
                                                                        : t_record->visited_color;
    ZVStringRef t_name = kProperty == kZVStackPropLinkColor         ? t_record->color_name
                         : kProperty == kZVStackPropLinkHiliteColor ? t_record->hilite_color_name
                                                                    : t_record->visited_color_name;
    t_out.color = t_color;
    // A colour may have no name, and null is then passed on so that it differs from the empty
    // colour above, which has an empty name. A name that exists gets a reference for the receiver.
    t_out.name = t_name != nullptr ? ZVValueRetain(t_name) : nullptr;
}

template <uint32_t kProperty> static void SetLinkColorAccessor(ZVExecContext &, void *p_target, void *p_native)
{
    Stack(p_target)->SetLinkColor(kProperty, *static_cast<ZVInterfaceNamedColor *>(p_native));
}

// An optional value: x_value comes in pointing at room for a bool, and is either filled through
// the pointer or replaced by null to say that the stack has no setting of its own.
static void GetUnderlineLinks(ZVExecContext &, void *p_target, bool *&x_value)
{
    const ZVStackLinkAttributes *t_record = Stack(p_target)->GetLinkAttributes();
    if (t_record == nullptr)
        x_value = nullptr;
    else
        *x_value = t_record->underline;
}

static void GetEffectiveUnderlineLinks(ZVExecContext &, void *p_target, bool &r_value)
{
    // Unlike the plain form this has no way to say "none", so it relies on GetLinkColorRecord
    // answering a record for each stack.
    r_value = Stack(p_target)->GetLinkColorRecord()->underline;
}

static void SetUnderlineLinks(ZVExecContext &, void *p_target, bool *p_value)
{
    Stack(p_target)->SetUnderlineLinks(p_value);
}

// ---- Window shape, screen, modified mark, compositor, deferred updates, mouse events.

static void GetWindowShape(ZVExecContext &, void *p_target, uint32_t &r_value)
{
    r_value = Stack(p_target)->GetWindowShapeId();
}

static void SetWindowShape(ZVExecContext &, void *p_target, uint32_t p_value)
{
    ZVStack *t_stack = Stack(p_target);
    // Read before the new id is stored, because it decides between reshaping the present window
    // and making a new one.
    bool t_had_shape = t_stack->GetWindowShapeId() != 0;
    t_stack->SetWindowShapeId(p_value);
    if (p_value != 0)
    {
        // A shape replaces the whole decoration word: title and boxes are dropped, and only the
        // no-shadow bit is carried over, and that only if it was set explicitly.
        uint16_t t_noshadow = t_stack->HasExplicitDecorations() ? t_stack->GetDecorations() & kZVDecorationNoShadow : 0;
        t_stack->SetDecorations(true, uint16_t(kZVDecorationShape | t_noshadow));
        // Going from one shape to another only updates the shape of the window. A first shape
        // falls through and opens the window again, since its decorations have changed.
        if (t_had_shape)
        {
            t_stack->UpdateWindowShape();
            return;
        }
    }
    else
        t_stack->SetDecorations(false, uint16_t(t_stack->GetDecorations() & ~kZVDecorationShape));
    // Reached when a shape is added to an unshaped stack or when the id is 0. A closed stack keeps
    // the settings for its next window.
    if (t_stack->IsOpen())
    {
        t_stack->Reopen();
        if (t_stack->GetWindowShapeId() != 0)
            t_stack->DirtyAll();
    }
}

static void GetScreen(ZVExecContext &, void *, int32_t &r_value)
{
    // The plain screen has one display.
    r_value = g_engine.screen != nullptr ? 1 : 0;
}

static void SetModifiedMark(ZVExecContext &, void *p_target, bool p_value)
{
    Stack(p_target)->ChangeFlag2(kZVStackFlag2ModifiedMark, p_value);
}

static void GetAcceleratedRendering(ZVExecContext &, void *p_target, bool &r_value)
{
    r_value = ZVStackGetAcceleratedRendering(Stack(p_target));
}

static void SetAcceleratedRendering(ZVExecContext &, void *p_target, bool p_value)
{
    ZVStackSetAcceleratedRendering(Stack(p_target), p_value);
}

static void GetCompositorType(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = int32_t(ZVStackGetCompositorType(Stack(p_target)));
}

static void SetCompositorType(ZVExecContext &x_context, void *p_target, int32_t p_value)
{
    // Only the software compositor (and none) is available; "opengl" names one of the OpenGL kinds.
    if (p_value == 3)
        p_value = 4;
    // Since 3 has become 4 by now, "opengl" is refused here along with the other kinds above 1,
    // and the setter below is reached with 0 or 1 only.
    if (p_value != 0 && p_value != 1)
    {
        x_context.Throw(kZVExecErrorStackBadCompositor);
        return;
    }
    if (!ZVStackSetCompositorType(Stack(p_target), uint32_t(p_value)))
        x_context.Throw(kZVExecErrorStackBadCompositor);
}

// Empty without a tile cache.
static void GetCompositorCacheLimit(ZVExecContext &, void *p_target, uint32_t *&x_value)
{
    // x_value arrives pointing at room for the number, which is passed on as the output. When the
    // call answers false the pointer is set to null, and the property reads as having no value.
    if (!ZVStackGetTileCacheLimit(Stack(p_target), *x_value))
        x_value = nullptr;
}

static void GetCompositorTileSize(ZVExecContext &, void *p_target, uint32_t *&x_value)
{
    if (!ZVStackGetTileCacheTileSize(Stack(p_target), *x_value))
        x_value = nullptr;
}

static void SetCompositorCacheLimit(ZVExecContext &x_context, void *p_target, uint32_t *p_value)
{
    if (p_value == nullptr)
        x_context.Throw(kZVExecErrorStackMissingValue);
    else
        ZVStackSetTileCacheLimit(Stack(p_target), *p_value);
}

static void SetCompositorTileSize(ZVExecContext &x_context, void *p_target, uint32_t *p_value)
{
    // Null means that the script gave an empty value. The size has no "unset" state, so that is an
    // error and not a reset.
    if (p_value == nullptr)
    {
        x_context.Throw(kZVExecErrorStackMissingValue);
        return;
    }
    uint32_t t_size = *p_value;
    // Accepts powers of two from 16 to 256, that is 16, 32, 64, 128 and 256. A power of two has
    // one bit set, so taking 1 away clears it: 64 & 63 is 0, while 48 & 47 is 32 and is refused.
    if (t_size < 16 || t_size > 256 || (t_size & (t_size - 1)) != 0)
        x_context.Throw(kZVExecErrorStackBadTileSize);
    else
        ZVStackSetTileCacheTileSize(Stack(p_target), t_size);
}

template <bool kEffective> static void GetDeferScreenUpdates(ZVExecContext &, void *p_target, bool &r_value)
{
    ZVStack *t_stack = Stack(p_target);
    // The plain form tells what was asked for; the effective form is true only while the view also
    // has a tile cache, so the two differ on a stack drawn without one.
    r_value = t_stack->GetDeferScreenUpdates() && (!kEffective || t_stack->GetView().tile_cache != nullptr);
}

static void SetDeferScreenUpdates(ZVExecContext &, void *p_target, bool p_value)
{
    Stack(p_target)->SetDeferScreenUpdates(p_value);
}

static void SetIgnoreMouseEvents(ZVExecContext &, void *p_target, bool p_value)
{
    ZVStack *t_stack = Stack(p_target);
    // ChangeFlag2 comes first in the condition so that the flag is stored on a closed stack as
    // well; the window style is touched only when ChangeFlag2 answers true and the stack is open.
    if (t_stack->ChangeFlag2(kZVStackFlag2IgnoreMouseEvents, p_value) && t_stack->IsOpen())
        t_stack->UpdateWindowStyle();
}

static void SetFullscreen(ZVExecContext &, void *p_target, bool p_value)
{
    Stack(p_target)->SetFullscreen(p_value);
}

static void GetFullscreenMode(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = int32_t(Stack(p_target)->GetView().fullscreen_mode);
}

static void SetFullscreenModeAccessor(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVStack *t_stack = Stack(p_target);
    // The same before-and-after comparison as in SetFormatForPrinting: going between two modes
    // that both scale, or that both do not, leaves the fonts alone here.
    bool t_scaled = t_stack->IsViewScaled();
    t_stack->SetFullscreenMode(ZVStackFullscreenMode(p_value));
    if (t_stack->IsOpen() && t_stack->IsViewScaled() != t_scaled)
        t_stack->RecomputeFontsAndRedraw();
}

// ---- Passwords (the plain class has none), scale, scriptOnly, showInvisibles, file version.

static void GetPasskey(ZVExecContext &, void *, void *r_native)
{
    // An all-zero value stands in for the password, and PasswordFormat does not look at it. The
    // length has to match the size in kZVInterfaceStackPasswordTypeInfo.
    std::memset(r_native, 0, 8);
}

static void SetNoPassword(ZVExecContext &x_context, void *, void *)
{
    // Shared by password and passkey. PasswordParse accepts whatever text it is given, so the
    // refusal happens here, when the value is set.
    x_context.Throw(kZVExecErrorStackNoPassword);
}

static void GetScaleFactor(ZVExecContext &, void *p_target, double &r_value)
{
    r_value = Stack(p_target)->GetView().scale_factor;
}

static void SetScaleFactorAccessor(ZVExecContext &x_context, void *p_target, double p_value)
{
    // Zero and negative scales are refused before the value is narrowed. The scale goes on as a
    // float, so 1.1 is passed as about 1.10000002 and can read back with that difference.
    if (p_value <= 0)
    {
        x_context.Throw(kZVExecErrorStackBadScaleFactor);
        return;
    }
    Stack(p_target)->SetScaleFactor(float(p_value));
}

static void GetScriptOnly(ZVExecContext &, void *p_target, bool &r_value)
{
    r_value = Stack(p_target)->IsScriptOnly();
}

static void SetScriptOnlyAccessor(ZVExecContext &x_context, void *p_target, bool p_value)
{
    ZVStack *t_stack = Stack(p_target);
    // A password-protected stack is refused in both directions, even for a value of false that
    // would change nothing.
    if (t_stack->IsPasswordProtected())
    {
        x_context.Throw(kZVExecErrorStackScriptOnlyProtected);
        return;
    }
    t_stack->SetScriptOnly(p_value);
}

static void GetShowInvisibles(ZVExecContext &, void *p_target, bool *&x_value)
{
    // The setting has three states: 0 for none of its own, 1 for true and 2 for false.
    // SetShowInvisibles writes the same numbers, and 0 is what its null value means.
    uint8_t t_setting = Stack(p_target)->GetShowInvisiblesSetting();
    if (t_setting == 0)
        x_value = nullptr;
    else
        *x_value = t_setting == 1;
}

static void GetEffectiveShowInvisibles(ZVExecContext &, void *p_target, bool &r_value)
{
    r_value = Stack(p_target)->GetEffectiveShowInvisibles();
}

static void SetShowInvisibles(ZVExecContext &, void *p_target, bool *p_value)
{
    ZVStack *t_stack = Stack(p_target);
    // The effective value is compared, not the setting. Going from "unset" to a value equal to the
    // one that applied already changes the setting but nothing on screen, so no redraw is made.
    bool t_old = t_stack->GetEffectiveShowInvisibles();
    t_stack->SetShowInvisiblesSetting(p_value == nullptr ? 0 : *p_value ? 1 : 2);
    if (t_stack->GetEffectiveShowInvisibles() != t_old)
        t_stack->DirtyAll();
}

namespace
{
// The highest file version any object of the stack needs.
class ZVMinimumVersionVisitor : public ZVObjectVisitor
{
  public:
    // Keeps the largest version seen so far and answers true for each object, so no object cuts
    // the visit short.
    bool OnObject(ZVObject *p_object) override
    {
        uint32_t t_version = p_object->GetMinimumFileVersion();
        if (t_version > m_version)
            m_version = t_version;
        return true;
    }
    // Starts at the lowest version an object can need, so a visit that meets no object still
    // leaves a usable number.
    uint32_t m_version = kZVObjectMinimumFileVersion;
};
} // namespace

static void GetMinStackFileVersion(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    ZVMinimumVersionVisitor t_visitor;
    // The whole stack is walked on each read and nothing is cached, so the cost grows with the
    // number of objects.
    Stack(p_target)->Visit(kZVVisitStyleDepthFirst, 4, &t_visitor);
    // Versions are numbers with the major part in thousands; anything below 7000 is reported as
    // 7000.
    uint32_t v = t_visitor.m_version < 7000 ? 7000 : t_visitor.m_version;
    // The third part is written only when the last two digits are not both zero: 7000 gives "7.0",
    // 8100 gives "8.1" and 8150 gives "8.1.5". The units digit does not appear in the text, so
    // 8155 also gives "8.1.5".
    bool t_made = v % 100 == 0 ? ZVStringFormat(r_text, "%u.%u", v / 1000, (v % 1000) / 100)
                               : ZVStringFormat(r_text, "%u.%u.%u", v / 1000, (v % 1000) / 100, (v % 100) / 10);
    GiveString(x_context, t_made, r_text);
}

static void GetHCStackFlag(ZVExecContext &, void *p_target, bool &r_value)
{
    r_value = Stack(p_target)->GetHCStack();
}

// ---- Colours, patterns and text: the object's setters, then every open stack is redrawn.

void ZVStack::AppearanceSet(ZVExecContext &x_context, uint32_t p_property)
{
    // A font that failed to apply changes nothing on screen.
    if (p_property == kZVPropertyIdTextFont && StatusFailed(x_context))
        return;
    // Redraws all the open stacks and not just this one, as objects elsewhere can take their
    // colours and fonts from this stack.
    ZVRedrawDirtyAllStacks();
}

// ---- The table, sorted by id (rows of one id in the order plain, effective).

#define ZV_ROW(id, type, info, get, set)                                                                          \
    {id, false, type, info, ZVPropertyAccessorOf(get), ZVPropertyAccessorOf(set), false, false,                 \
     kZVPropertyChunkKindObject}
// A row without a setter: the null accessor is what makes the property read-only.
#define ZV_RO(id, type, info, get)                                                                                \
    {id, false, type, info, ZVPropertyAccessorOf(get), nullptr, false, false, kZVPropertyChunkKindObject}
// For a property that also has an effective row. It differs from ZV_ROW in the first flag after
// the accessors, which ZV_EFFECTIVE sets as well, so both rows of a pair have to use these two
// macros.
#define ZV_PLAIN(id, type, info, get, set)                                                                        \
    {id, false, type, info, ZVPropertyAccessorOf(get), ZVPropertyAccessorOf(set), true, false,                  \
     kZVPropertyChunkKindObject}
// The second member marks the effective form. It has no setter, because only the stack's own value
// can be set.
#define ZV_EFFECTIVE(id, type, info, get)                                                                         \
    {id, true, type, info, ZVPropertyAccessorOf(get), nullptr, true, false, kZVPropertyChunkKindObject}
// A row with neither getter nor setter. It claims the id for the stack, so that an object property
// which has no meaning for a stack is not answered from the object table.
#define ZV_NONE(id) {id, false, kZVPropertyTypeAny, nullptr, nullptr, nullptr, false, false, kZVPropertyChunkKindObject}

// A new row has to go in at the place of its id. Getters with two template arguments stand in
// parentheses because the preprocessor would otherwise split them at the comma into two macro
// arguments. The bare numbers used as template arguments, such as 174 or 334, are property ids and
// have to match the constants in stack_private.h.
static const ZVPropertyInfo kZVStackPropertyRows[] = {
    ZV_ROW(kZVPropertyIdEditBackground, kZVPropertyTypeBool, nullptr, GetEditBackground, SetEditBackground),
    ZV_ROW(kZVPropertyIdStackFiles, kZVPropertyTypeString, nullptr, GetStackFiles, SetStackFiles),
    ZV_ROW(kZVPropertyIdLockScreen, kZVPropertyTypeBool, nullptr, GetLockScreen, SetLockScreen),
    ZV_ROW(kZVPropertyIdIgnoreMouseEvents, kZVPropertyTypeBool, nullptr, GetFlag2<kZVStackFlag2IgnoreMouseEvents>,
           SetIgnoreMouseEvents),
    ZV_RO(kZVPropertyIdMinStackFileVersion, kZVPropertyTypeString, nullptr, GetMinStackFileVersion),
    ZV_ROW(kZVPropertyIdEditMenus, kZVPropertyTypeBool, nullptr, GetEditMenus, SetEditMenus),
    ZV_PLAIN(kZVPropertyIdShowInvisibles, kZVPropertyTypeOptionalBool, nullptr, GetShowInvisibles, SetShowInvisibles),
    ZV_EFFECTIVE(kZVPropertyIdShowInvisibles, kZVPropertyTypeBool, nullptr, GetEffectiveShowInvisibles),
    ZV_PLAIN(kZVPropertyIdLinkColor, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo, (GetLinkColor<174, false>),
             SetLinkColorAccessor<174>),
    ZV_EFFECTIVE(kZVPropertyIdLinkColor, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
                 (GetLinkColor<174, true>)),
    ZV_PLAIN(kZVPropertyIdLinkHiliteColor, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
             (GetLinkColor<175, false>), SetLinkColorAccessor<175>),
    ZV_EFFECTIVE(kZVPropertyIdLinkHiliteColor, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
                 (GetLinkColor<175, true>)),
    ZV_PLAIN(kZVPropertyIdLinkVisitedColor, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
             (GetLinkColor<176, false>), SetLinkColorAccessor<176>),
    ZV_EFFECTIVE(kZVPropertyIdLinkVisitedColor, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
                 (GetLinkColor<176, true>)),
    ZV_PLAIN(kZVPropertyIdUnderlineLinks, kZVPropertyTypeOptionalBool, nullptr, GetUnderlineLinks, SetUnderlineLinks),
    ZV_EFFECTIVE(kZVPropertyIdUnderlineLinks, kZVPropertyTypeBool, nullptr, GetEffectiveUnderlineLinks),
    ZV_RO(kZVPropertyIdNumber, kZVPropertyTypeUInt16, nullptr, GetNumber),
    ZV_NONE(kZVPropertyIdShowBorder),
    ZV_NONE(kZVPropertyIdLockLocation),
    ZV_NONE(kZVPropertyIdDisabled),
    ZV_NONE(kZVPropertyIdEnabled),
    ZV_ROW(kZVPropertyIdShadow, kZVPropertyTypeBool, nullptr, GetShadow, SetDecorationAccessor<kZVStackPropShadow>),
    ZV_NONE(kZVPropertyIdThreeD),
    ZV_NONE(kZVPropertyIdBorderWidth),
    ZV_ROW(kZVPropertyIdFullscreen, kZVPropertyTypeBool, nullptr, GetFlag2<kZVStackFlag2Fullscreen>, SetFullscreen),
    ZV_ROW(kZVPropertyIdFullscreenMode, kZVPropertyTypeEnum, &kZVInterfaceStackFullscreenModeTypeInfo,
           GetFullscreenMode, SetFullscreenModeAccessor),
    ZV_ROW(kZVPropertyIdScaleFactor, kZVPropertyTypeDouble, nullptr, GetScaleFactor, SetScaleFactorAccessor),
    ZV_ROW(kZVPropertyIdScriptOnly, kZVPropertyTypeBool, nullptr, GetScriptOnly, SetScriptOnlyAccessor),
    ZV_PLAIN(kZVPropertyIdFileName, kZVPropertyTypeString, nullptr, GetFileName<false>, SetFileName),
    ZV_EFFECTIVE(kZVPropertyIdFileName, kZVPropertyTypeString, nullptr, GetFileName<true>),
    ZV_ROW(kZVPropertyIdSaveCompressed, kZVPropertyTypeBool, nullptr, GetConstantBool<true>, SetIgnoredBool),
    ZV_ROW(kZVPropertyIdCantAbort, kZVPropertyTypeBool, nullptr, GetFlag<kZVStackFlagCantAbort>,
           SetFlag<kZVStackFlagCantAbort>),
    ZV_ROW(kZVPropertyIdStackUnnamedFlag, kZVPropertyTypeBool, nullptr, GetConstantBool<true>, SetIgnoredBool),
    ZV_ROW(kZVPropertyIdCantDelete, kZVPropertyTypeBool, nullptr, GetFlag<kZVStackFlagCantDelete>,
           SetFlag<kZVStackFlagCantDelete>),
    ZV_ROW(kZVPropertyIdCantModify, kZVPropertyTypeBool, nullptr, GetFlag<kZVStackFlagCantModify>, SetCantModify),
    ZV_ROW(kZVPropertyIdCloseBox, kZVPropertyTypeBool, nullptr, GetCloseBox,
           SetDecorationAccessor<kZVStackPropCloseBox>),
    ZV_ROW(kZVPropertyIdDraggable, kZVPropertyTypeBool, nullptr, GetDecorationBit<kZVDecorationTitle>, SetDraggable),
    ZV_ROW(kZVPropertyIdResizable, kZVPropertyTypeBool, nullptr, GetFlag<kZVStackFlagResizable>, SetResizable),
    ZV_ROW(kZVPropertyIdZoomBox, kZVPropertyTypeBool, nullptr, GetDecorationBit<kZVDecorationMaximize>,
           SetDecorationAccessor<kZVStackPropZoomBox>),
    ZV_ROW(kZVPropertyIdMinWidth, kZVPropertyTypeUInt16, nullptr, GetLimit<0>, SetLimit<0>),
    ZV_ROW(kZVPropertyIdMinHeight, kZVPropertyTypeUInt16, nullptr, GetLimit<2>, SetLimit<2>),
    ZV_ROW(kZVPropertyIdMaxWidth, kZVPropertyTypeUInt16, nullptr, GetLimit<1>, SetLimit<1>),
    ZV_ROW(kZVPropertyIdMaxHeight, kZVPropertyTypeUInt16, nullptr, GetLimit<3>, SetLimit<3>),
    ZV_ROW(kZVPropertyIdIconic, kZVPropertyTypeBool, nullptr, GetIconic, SetIconic),
    ZV_ROW(kZVPropertyIdStartUpIconic, kZVPropertyTypeBool, nullptr, GetFlag<kZVStackFlagStartUpIconic>,
           SetStartUpIconic),
    ZV_RO(kZVPropertyIdRecentCards, kZVPropertyTypeString, nullptr, GetRecent<kZVObjectNameFormLongId>),
    ZV_RO(kZVPropertyIdRecentNames, kZVPropertyTypeString, nullptr, GetRecent<kZVObjectNameFormShortName>),
    ZV_ROW(kZVPropertyIdMainStack, kZVPropertyTypeString, nullptr, GetMainStack, SetMainStack),
    ZV_ROW(kZVPropertyIdSubstacks, kZVPropertyTypeString, nullptr, GetSubstacks, SetSubstacksAccessor),
    ZV_RO(kZVPropertyIdBackgroundIds, kZVPropertyTypeString, nullptr, GetGroupList<334>),
    ZV_RO(kZVPropertyIdBackgroundNames, kZVPropertyTypeString, nullptr, GetGroupList<335>),
    ZV_RO(kZVPropertyIdCardIds, kZVPropertyTypeLinesOfString, nullptr, GetCardList<true>),
    ZV_RO(kZVPropertyIdCardNames, kZVPropertyTypeLinesOfString, nullptr, GetCardList<false>),
    ZV_ROW(kZVPropertyIdExternals, kZVPropertyTypeString, nullptr, GetExternals, SetExternals),
    ZV_RO(kZVPropertyIdExternalPackages, kZVPropertyTypeString, nullptr, GetExternalListing<kZVExternalListingPackages>),
    ZV_RO(kZVPropertyIdExternalCommands, kZVPropertyTypeString, nullptr, GetExternalListing<kZVExternalListingCommands>),
    ZV_RO(kZVPropertyIdExternalFunctions, kZVPropertyTypeString, nullptr, GetExternalListing<kZVExternalListingFunctions>),
    ZV_ROW(kZVPropertyIdDestroyStack, kZVPropertyTypeBool, nullptr, GetFlag<kZVStackFlagDestroyStack>,
           SetFlag<kZVStackFlagDestroyStack>),
    ZV_ROW(kZVPropertyIdDestroyWindow, kZVPropertyTypeBool, nullptr, GetFlag<kZVStackFlagDestroyWindow>,
           SetFlag<kZVStackFlagDestroyWindow>),
    ZV_ROW(kZVPropertyIdAlwaysBuffer, kZVPropertyTypeBool, nullptr, GetFlag<kZVStackFlagAlwaysBuffer>,
           SetFlag<kZVStackFlagAlwaysBuffer>),
    ZV_ROW(kZVPropertyIdPassword, kZVPropertyTypeCustom, &kZVInterfaceStackPasswordTypeInfo, GetPasskey, SetNoPassword),
    ZV_ROW(kZVPropertyIdPasskey, kZVPropertyTypeCustom, &kZVInterfaceStackPasswordTypeInfo, GetPasskey, SetNoPassword),
    ZV_RO(kZVPropertyIdMode, kZVPropertyTypeInt16, nullptr, GetMode),
    ZV_ROW(kZVPropertyIdWindowManagerPlace, kZVPropertyTypeBool, nullptr, GetFlag<kZVStackFlagWindowManagerPlace>,
           SetFlag<kZVStackFlagWindowManagerPlace>),
    ZV_RO(kZVPropertyIdPixmapId, kZVPropertyTypeUInt16, nullptr, GetConstantUnsigned<0>),
    ZV_RO(kZVPropertyIdWindowId, kZVPropertyTypeUInt16, nullptr, GetConstantUnsigned<0>),
    ZV_ROW(kZVPropertyIdHcAddressing, kZVPropertyTypeBool, nullptr, GetFlag<kZVStackFlagHCAddressing>,
           SetFlag<kZVStackFlagHCAddressing>),
    ZV_RO(kZVPropertyIdHcStack, kZVPropertyTypeBool, nullptr, GetHCStackFlag),
    ZV_ROW(kZVPropertyIdDynamicPaths, kZVPropertyTypeBool, nullptr, GetFlag<kZVStackFlagDynamicPaths>,
           SetFlag<kZVStackFlagDynamicPaths>),
    ZV_ROW(kZVPropertyIdDecorations, kZVPropertyTypeCustom, &kZVInterfaceDecorationTypeInfo, GetDecorations,
           SetDecorationsAccessor),
    ZV_RO(kZVPropertyIdSize, kZVPropertyTypeUInt16, nullptr, GetConstantUnsigned<10000>),
    ZV_RO(kZVPropertyIdFreeSize, kZVPropertyTypeUInt16, nullptr, GetConstantUnsigned<0>),
    ZV_RO(kZVPropertyIdOwner, kZVPropertyTypeString, nullptr, GetOwnerLongId),
    ZV_NONE(kZVPropertyIdToolTip),
    ZV_NONE(kZVPropertyIdUnicodeToolTip),
    ZV_ROW(kZVPropertyIdMenuBar, kZVPropertyTypeString, nullptr, GetMenubar, SetMenubar),
    ZV_RO(kZVPropertyIdCharset, kZVPropertyTypeEnum, &kZVInterfaceCharsetTypeInfo, GetCharset),
    ZV_ROW(kZVPropertyIdFormatForPrinting, kZVPropertyTypeBool, nullptr, GetFlag<kZVStackFlagFormatForPrinting>,
           SetFormatForPrinting),
    ZV_ROW(kZVPropertyIdWindowShape, kZVPropertyTypeUInt32, nullptr, GetWindowShape, SetWindowShape),
    ZV_ROW(kZVPropertyIdMetal, kZVPropertyTypeBool, nullptr, GetDecorationBit<kZVDecorationMetal>,
           SetDecorationAccessor<kZVStackPropMetal>),
    ZV_ROW(kZVPropertyIdSystemWindow, kZVPropertyTypeBool, nullptr, GetDecorationBit<kZVDecorationSystem>,
           SetDecorationAccessor<kZVStackPropSystemWindow>),
    ZV_ROW(kZVPropertyIdLiveResizing, kZVPropertyTypeBool, nullptr, GetDecorationBit<kZVDecorationLiveResizing>,
           SetDecorationAccessor<kZVStackPropLiveResizing>),
    ZV_ROW(kZVPropertyIdMinimizeBox, kZVPropertyTypeBool, nullptr, GetDecorationBit<kZVDecorationMinimize>,
           SetDecorationAccessor<kZVStackPropMinimizeBox>),
    ZV_ROW(kZVPropertyIdMaximizeBox, kZVPropertyTypeBool, nullptr, GetDecorationBit<kZVDecorationMaximize>,
           SetDecorationAccessor<kZVStackPropMaximizeBox>),
    ZV_ROW(kZVPropertyIdCollapseBox, kZVPropertyTypeBool, nullptr, GetDecorationBit<kZVDecorationMinimize>,
           SetDecorationAccessor<kZVStackPropCollapseBox>),
    ZV_RO(kZVPropertyIdScreen, kZVPropertyTypeInt16, nullptr, GetScreen),
    ZV_ROW(kZVPropertyIdCurrentCard, kZVPropertyTypeString, nullptr, GetCurrentCard, SetCurrentCard),
    ZV_ROW(kZVPropertyIdModifiedMark, kZVPropertyTypeBool, nullptr, GetFlag2<kZVStackFlag2ModifiedMark>,
           SetModifiedMark),
    ZV_ROW(kZVPropertyIdCompositorType, kZVPropertyTypeEnum, &kZVInterfaceCompositorTypeTypeInfo, GetCompositorType,
           SetCompositorType),
    ZV_ROW(kZVPropertyIdCompositorCacheLimit, kZVPropertyTypeOptionalUInt32, nullptr, GetCompositorCacheLimit,
           SetCompositorCacheLimit),
    ZV_ROW(kZVPropertyIdCompositorTileSize, kZVPropertyTypeOptionalUInt32, nullptr, GetCompositorTileSize,
           SetCompositorTileSize),
    ZV_ROW(kZVPropertyIdAcceleratedRendering, kZVPropertyTypeBool, nullptr, GetAcceleratedRendering,
           SetAcceleratedRendering),
    ZV_ROW(kZVPropertyIdUnicodeLabel, kZVPropertyTypeBinaryString, nullptr, GetUnicodeLabel, SetUnicodeLabel),
    ZV_RO(kZVPropertyIdSharedGroupIds, kZVPropertyTypeString, nullptr, GetGroupList<407>),
    ZV_RO(kZVPropertyIdSharedGroupNames, kZVPropertyTypeString, nullptr, GetGroupList<408>),
    ZV_RO(kZVPropertyIdLayer, kZVPropertyTypeInt16, nullptr, GetZeroInteger),
    // Listed again among the object properties that do not apply to stacks; lookups stop at the row above.
    ZV_NONE(kZVPropertyIdLayer),
    ZV_ROW(kZVPropertyIdStyle, kZVPropertyTypeEnum, &kZVInterfaceStackStyleTypeInfo, GetStyle, SetStyle),
    ZV_ROW(kZVPropertyIdIcon, kZVPropertyTypeUInt16, nullptr, GetIcon, SetIcon),
    ZV_ROW(kZVPropertyIdLabel, kZVPropertyTypeString, nullptr, GetLabel, SetLabel),
    ZV_RO(kZVPropertyIdVScroll, kZVPropertyTypeInt32, nullptr, GetScroll),
    ZV_PLAIN(kZVPropertyIdDeferScreenUpdates, kZVPropertyTypeBool, nullptr, GetDeferScreenUpdates<false>,
             SetDeferScreenUpdates),
    ZV_EFFECTIVE(kZVPropertyIdDeferScreenUpdates, kZVPropertyTypeBool, nullptr, GetDeferScreenUpdates<true>),
    ZV_ROW(kZVPropertyIdDocumentFileName, kZVPropertyTypeString, nullptr, GetDocumentFilename, SetDocumentFilename),
};

#undef ZV_ROW
#undef ZV_RO
#undef ZV_PLAIN
#undef ZV_EFFECTIVE
#undef ZV_NONE

// The first member links to the table of the plain object, which holds the properties that have no
// row here. The row count is computed from the array, so rows can be added without changing this
// record.
const ZVPropertyTable kZVStackPropertyTable = {
    &kZVObjectPropertyTable, uint32_t(sizeof(kZVStackPropertyRows) / sizeof(kZVStackPropertyRows[0])),
    kZVStackPropertyRows};
