/*
 * Reads and writes stacks kept as plain text: a header line such as script "Name" with behavior
 * "Other", then the script itself. Reading goes from bytes to an encoding, to text with LF line
 * ends, through the header parser and into a new stack. Saving formats the same two parts, brings
 * back the line-ending style remembered from reading, encodes as UTF-8 and swaps the file in
 * through a temporary one. Writer and parser depend on each other: a name the one emits has to be
 * read back unchanged by the other.
 */
#include "engine/stacks/script_only_stack.h"

#include <new>

#include "engine/objects/engine_globals.h"
#include "engine/objects/parent_script.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/script_point.h"
#include "engine/script/token.h"
#include "engine/script/variable.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_security.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "platform/system_file_handle.h"
#include "engine/runtime/system_front_end.h"
#include "engine/runtime/mode_services.h"
#include "platform/system_interface.h"

namespace
{

// Both ids are compared with rows of the factor token table in TokenIsProperty, so they must agree
// with that table.
constexpr uint32_t kZVPropertyIdScript = 319;
constexpr uint32_t kZVPropertyIdBehavior = 620;

// These texts are string literals, so WriteFileSafely can hand out a bare pointer to one and
// nobody has to free it.
const char *const kErrorBadPath = "can't open stack script file, bad path";
const char *const kErrorNoPermission = "can't open stack script file, no permission";
const char *const kErrorOpen = "can't open stack script file";
const char *const kErrorWrite = "error writing stack script file";
const char *const kErrorBehavior = "can't save script only stack: its behavior is not a stack";
const char *const kErrorName = "can't save script only stack: a name holds a carriage return";

// ---- The line-ending style each script-only stack was read with. The stack keeps no field for it, so
// the styles live here, keyed by the stack's handle: an entry whose stack is gone is reused.

struct LineEndingEntry
{
    ZVObjectHandle stack;
    ZVStringLineEndingStyle style;
};

// An array of s_style_count entries that grows by one and never shrinks. A stack without an entry
// counts as LF.
LineEndingEntry *s_styles = nullptr;
uint32_t s_style_count = 0;

// The stack must not be null: the handle of an entry whose stack is gone also gives null, so a
// null argument would match that entry.
LineEndingEntry *FindStyleEntry(ZVObject *p_stack)
{
    for (uint32_t i = 0; i < s_style_count; i++)
        if (s_styles[i].stack.Get() == p_stack)
            return &s_styles[i];
    return nullptr;
}

void SetLineEndingStyle(ZVObject *p_stack, ZVStringLineEndingStyle p_style)
{
    if (LineEndingEntry *t_entry = FindStyleEntry(p_stack))
    {
        // An entry that exists is updated even to LF, or the stack would keep its earlier style.
        t_entry->style = p_style;
        return;
    }
    // LF is what GetLineEndingStyle answers without an entry, so storing it would only take up
    // room.
    if (p_style == kZVStringLineEndingLF)
        return;
    for (uint32_t i = 0; i < s_style_count; i++)
        if (s_styles[i].stack.Get() == nullptr)
        {
            s_styles[i].stack.Set(p_stack);
            s_styles[i].style = p_style;
            return;
        }
    LineEndingEntry *t_grown = new (std::nothrow) LineEndingEntry[s_style_count + 1];
    // Without memory the style is simply not remembered, and the stack is later saved with LF line
    // ends.
    if (t_grown == nullptr)
        return;
    for (uint32_t i = 0; i < s_style_count; i++)
    {
        // Each handle is set anew on the same stack, and the old array is deleted only after all
        // of them have been carried over.
        t_grown[i].stack.Set(s_styles[i].stack.Get());
        t_grown[i].style = s_styles[i].style;
    }
    t_grown[s_style_count].stack.Set(p_stack);
    t_grown[s_style_count].style = p_style;
    delete[] s_styles;
    s_styles = t_grown;
    s_style_count += 1;
}

ZVStringLineEndingStyle GetLineEndingStyle(ZVObject *p_stack)
{
    LineEndingEntry *t_entry = FindStyleEntry(p_stack);
    return t_entry != nullptr ? t_entry->style : kZVStringLineEndingLF;
}

void SetResultText(const char *p_text)
{
    // Leaves a message for the running script in the result variable; does nothing when there is
    // no such variable or the text cannot be made.
    ZVVariable *t_result = ZVExecGetResultVariable();
    ZVAutoRelease<ZVStringRef> t_text;
    if (t_result != nullptr && ZVStringCreateWithCString(p_text, t_text.Out()))
        t_result->SetValue(t_text.Get());
}

// ---- Header parsing.

bool TokenIsProperty(ZVScriptPoint &x_point, uint32_t p_id)
{
    const ZVTokenEntry *t_row = nullptr;
    // Matches the current token by its class and id in the factor table rather than by its
    // spelling.
    return x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal && t_row != nullptr &&
           t_row->token_class == kZVTokenClassProperty && t_row->id == p_id;
}

// A name: a string literal, or (as the writer makes for names with quotes or line breaks) string
// literals and the string constants quote and lf joined by "&".
bool ParseName(ZVScriptPoint &x_point, ZVStringRef &r_name)
{
    // On success the point stands on the last token of the name, so the caller's next call to Next
    // gives what follows it. As an example, "a" & quote & "b" gives the three characters a"b. The
    // result is set only when the whole expression was read.
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeQuote)
        return false;
    ZVAutoRelease<ZVStringRef> t_name;
    if (!ZVStringCreateMutable(0, t_name.Out()) || !ZVStringAppend(t_name.Get(), x_point.GetTokenString()))
        return false;
    for (;;)
    {
        // Looks ahead on a copy: a token other than "&", such as "with" or the end of the line,
        // ends the name and must still be there for ParseHeader to read.
        ZVScriptPoint t_try(x_point);
        if (t_try.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeOperator || !t_try.TokenIs("&"))
            break;
        // Once an "&" was seen an operand has to follow; anything but a literal, quote or lf makes
        // the whole name invalid.
        if (t_try.Next(t_type) != kZVParseStatusNormal)
            return false;
        if (t_type == kZVTokenTypeQuote)
        {
            if (!ZVStringAppend(t_name.Get(), t_try.GetTokenString()))
                return false;
        }
        else if (t_type == kZVTokenTypeIdentifier && (t_try.TokenIs("quote") || t_try.TokenIs("lf")))
        {
            if (!ZVStringAppendNativeChar(t_name.Get(), t_try.TokenIs("quote") ? '"' : '\n'))
                return false;
        }
        else
            return false;
        // The real point moves on only after both the "&" and its operand were taken.
        x_point.Assign(t_try);
    }
    r_name = t_name.Take();
    return true;
}

// Accepts the header only when it fills the whole first line. The behavior comes back as null when
// there is no "with" part, which the caller tells apart from a behavior with an empty name.
// Neither result is set on failure.
bool ParseHeader(ZVStringRef p_text, ZVStringRef &r_name, ZVStringRef &r_behavior)
{
    ZVScriptPoint t_point(p_text);
    ZVTokenType t_type;
    if (t_point.Next(t_type) != kZVParseStatusNormal || !TokenIsProperty(t_point, kZVPropertyIdScript))
        return false;
    ZVAutoRelease<ZVStringRef> t_name;
    if (!ParseName(t_point, t_name.Out()))
        return false;
    ZVAutoRelease<ZVStringRef> t_behavior;
    ZVParseStatus t_status = t_point.Next(t_type);
    if (t_status == kZVParseStatusNormal && t_point.TokenIs("with"))
    {
        if (t_point.Next(t_type) != kZVParseStatusNormal || !TokenIsProperty(t_point, kZVPropertyIdBehavior) ||
            !ParseName(t_point, t_behavior.Out()))
            return false;
        t_status = t_point.Next(t_type);
    }
    // Anything left on the line after the names means that the text is no header.
    if (t_status != kZVParseStatusEndOfLine && t_status != kZVParseStatusEndOfScript)
        return false;
    r_name = t_name.Take();
    r_behavior = t_behavior.Take();
    return true;
}

// ---- Header writing.

// The name as a string expression that the header parser reads back to the same text.
bool AppendName(ZVStringRef x_text, ZVStringRef p_name)
{
    // Quotes and line feeds cannot stand inside a literal, so each one closes the literal, adds
    // the constant and opens a new literal. The name a"b becomes "a" & quote & "b", and a name
    // that is one quote becomes "" & quote & "".
    if (!ZVStringAppendNativeChar(x_text, '"'))
        return false;
    uint32_t t_length = ZVStringGetLength(p_name);
    for (uint32_t i = 0; i < t_length; i++)
    {
        unichar_t t_char = ZVStringGetCharAtIndex(p_name, i);
        bool t_ok;
        // The length is given by hand and must match the text: 13 characters for the quote piece,
        // 10 for the lf piece below.
        if (t_char == '"')
            t_ok = ZVStringAppendNativeChars(x_text, reinterpret_cast<const char_t *>("\" & quote & \""), 13);
        else if (t_char == '\n')
            t_ok = ZVStringAppendNativeChars(x_text, reinterpret_cast<const char_t *>("\" & lf & \""), 10);
        else
            t_ok = ZVStringAppendChar(x_text, t_char);
        if (!t_ok)
            return false;
    }
    return ZVStringAppendNativeChar(x_text, '"');
}

// Names with a carriage return are refused because reading turns line endings into LF before the
// header is parsed, so the character could not come back as it was. A null name has none.
bool HasCarriageReturn(ZVStringRef p_name)
{
    uint32_t t_length = p_name != nullptr ? ZVStringGetLength(p_name) : 0;
    for (uint32_t i = 0; i < t_length; i++)
        if (ZVStringGetCharAtIndex(p_name, i) == '\r')
            return true;
    return false;
}

// Writes the whole file beside the target ("<path>~tmp") and puts it in the target's place only after a
// complete write, so that a failure leaves the previous file as it was. The previous file gets a second
// name, the "~" backup, and the new one is moved over it in one step: at every moment the path holds a
// whole file.
bool WriteFileSafely(ZVStringRef p_path, ZVDataRef p_bytes, const char *&r_error)
{
    // For a target "x" the new bytes go to "x~tmp" and the old file is also kept as "x~" during
    // the swap. On failure r_error names the reason; on success it is left alone.
    ZVAutoRelease<ZVStringRef> t_temporary, t_backup;
    if (!ZVStringFormat(t_temporary.Out(), "%@~tmp", p_path) || !ZVStringFormat(t_backup.Out(), "%@~", p_path))
    {
        r_error = kErrorOpen;
        return false;
    }
    ZVSystemFileHandle *t_handle = nullptr;
    if (!ZVSystemExists(t_temporary.Get(), false))
    {
        // Clears away a temporary file that an earlier, interrupted save may have left.
        ZVSystemDeleteFile(t_temporary.Get());
        t_handle = ZVSystemOpenFile(t_temporary.Get(), kZVSystemOpenWrite, false, false, 0);
    }
    if (t_handle == nullptr)
    {
        r_error = kErrorOpen;
        return false;
    }
    // The UTF-8 byte order mark. ZVScriptOnlyStackDetectEncoding takes a file without a mark as
    // native text, so leaving it out would garble characters beyond ASCII at the next read.
    static const byte_t kMark[3] = {0xEF, 0xBB, 0xBF};
    bool t_written = ZVSystemWrite(kMark, 1, 3, t_handle) == kZVIOStatusNormal &&
                     (ZVDataGetLength(p_bytes) == 0 ||
                      ZVSystemWrite(ZVDataGetBytePtr(p_bytes), 1, ZVDataGetLength(p_bytes), t_handle) ==
                          kZVIOStatusNormal) &&
                     ZVSystemSync(t_handle) == kZVIOStatusNormal;
    // Closed whether or not the write worked, before the file is deleted or moved. The sync above
    // comes first, so the bytes are flushed before the new file takes the old one's place.
    ZVSystemClose(t_handle);
    if (!t_written)
    {
        ZVSystemDeleteFile(t_temporary.Get());
        r_error = kErrorWrite;
        return false;
    }

    bool t_had_file = ZVSystemExists(p_path, true);
    if (t_had_file)
    {
        // A stale backup is removed first to free the name for this one.
        ZVSystemDeleteFile(t_backup.Get());
        if (!ZVSystemBackupFile(p_path, t_backup.Get()))
        {
            ZVSystemDeleteFile(t_temporary.Get());
            r_error = kErrorWrite;
            return false;
        }
    }
    if (!ZVSystemReplaceFile(t_temporary.Get(), p_path))
    {
        // The path still holds the previous file here, so both extra names can go.
        ZVSystemDeleteFile(t_temporary.Get());
        if (t_had_file)
            ZVSystemDeleteFile(t_backup.Get());
        r_error = kErrorWrite;
        return false;
    }
    if (t_had_file)
        ZVSystemDeleteFile(t_backup.Get());
    return true;
}

} // namespace

ZVStringEncoding ZVScriptOnlyStackDetectEncoding(const byte_t *p_bytes, uint32_t p_length, uint32_t &r_mark_length)
{
    // Stays 0 when no mark is found; otherwise it is the number of bytes the caller must skip
    // before decoding.
    r_mark_length = 0;
    // The four-byte marks are tested before the two-byte ones: FF FE 00 00 also begins with FF FE
    // and would otherwise be taken for UTF-16LE.
    if (p_length >= 4 && p_bytes[0] == 0xFF && p_bytes[1] == 0xFE && p_bytes[2] == 0 && p_bytes[3] == 0)
    {
        r_mark_length = 4;
        return kZVStringEncodingUTF32LE;
    }
    if (p_length >= 4 && p_bytes[0] == 0 && p_bytes[1] == 0 && p_bytes[2] == 0xFE && p_bytes[3] == 0xFF)
    {
        r_mark_length = 4;
        return kZVStringEncodingUTF32BE;
    }
    if (p_length >= 2 && p_bytes[0] == 0xFE && p_bytes[1] == 0xFF)
    {
        r_mark_length = 2;
        return kZVStringEncodingUTF16BE;
    }
    if (p_length >= 2 && p_bytes[0] == 0xFF && p_bytes[1] == 0xFE)
    {
        r_mark_length = 2;
        return kZVStringEncodingUTF16LE;
    }
    if (p_length >= 3 && p_bytes[0] == 0xEF && p_bytes[1] == 0xBB && p_bytes[2] == 0xBF)
    {
        r_mark_length = 3;
        return kZVStringEncodingUTF8;
    }
    return kZVStringEncodingNative;
}

ZVStack *ZVScriptOnlyStackParse(const byte_t *p_bytes, uint32_t p_length, ZVStringEncoding p_encoding)
{
    // Gives a new stack that the caller owns, or null when the text has no valid header or a step
    // fails. The bytes must come without their mark.
    ZVAutoRelease<ZVStringRef> t_decoded;
    if (!ZVStringCreateWithBytes(p_bytes, p_length, p_encoding, false, t_decoded.Out()))
        return nullptr;
    ZVAutoRelease<ZVStringRef> t_text;
    ZVStringLineEndingStyle t_style = kZVStringLineEndingLF;
    // Finds the file's line-ending style and turns the text to LF in one go, so the search for the
    // header's end below needs to look for LF alone.
    if (!ZVStringNormalizeLineEndings(t_decoded.Get(), kZVStringLineEndingLF, 0, t_text.Out(), &t_style))
        return nullptr;

    // The header is only tried: scanner errors on a text that is no header are not the script's.
    bool t_errors_before = !g_parse_errors.IsEmpty();
    ZVAutoRelease<ZVStringRef> t_name, t_behavior;
    bool t_header = ParseHeader(t_text.Get(), t_name.Out(), t_behavior.Out());
    // Clears the list only if it was empty before, so that errors reported earlier are not lost.
    if (!t_errors_before)
        g_parse_errors.Clear();
    if (!t_header)
        return nullptr;

    ZVAutoRelease<ZVStringRef> t_script;
    uint32_t t_length = ZVStringGetLength(t_text.Get());
    // The script is all that follows the first LF. For script "a", LF and foo the length is 14 and
    // the break is at 10, so 3 characters from 11 are copied. Without a break the script is empty.
    uint32_t t_break = t_length;
    for (uint32_t i = 0; i < t_length; i++)
        if (ZVStringGetCharAtIndex(t_text.Get(), i) == '\n')
        {
            t_break = i;
            break;
        }
    if (t_break < t_length)
    {
        if (!ZVStringCopySubstring(t_text.Get(), ZVRangeMake(t_break + 1, t_length - t_break - 1), t_script.Out()))
            return nullptr;
    }
    else
        t_script.Reset((ZVStringRef)ZVValueRetain(kZVEmptyString));

    ZVStack *t_stack = nullptr;
    if (!ZVStackSecurityCreateStack(t_stack) || t_stack == nullptr)
        return nullptr;
    ZVAutoRelease<ZVNameRef> t_stack_name;
    if (!t_stack->SetScriptOnlyScript(t_script.Get()) || !ZVNameCreate(t_name.Get(), t_stack_name.Out()))
    {
        // Until it is returned the stack belongs to this function, so each failure from here on
        // has to delete it.
        delete t_stack;
        return nullptr;
    }
    t_stack->SetName(t_stack_name.Get());
    SetLineEndingStyle(t_stack, t_style);
    if (t_behavior.Get() != nullptr)
    {
        ZVAutoRelease<ZVNameRef> t_behavior_name;
        // The id 0 marks the behavior as a stack rather than a control; ZVScriptOnlyStackFormat
        // tests for the same 0 when it writes the header.
        if (!ZVNameCreate(t_behavior.Get(), t_behavior_name.Out()) ||
            !ZVObjectSetParentScriptReference(t_stack, 0, t_behavior_name.Get()))
        {
            delete t_stack;
            return nullptr;
        }
    }
    return t_stack;
}

ZVIOStatus ZVScriptOnlyStackRead(ZVStringRef p_path, ZVSystemFileHandle *p_handle, uint32_t p_byte_count,
                                 ZVStack *p_parent, ZVStack *&r_stack)
{
    r_stack = nullptr;
    byte_t *t_bytes = nullptr;
    // The extra byte keeps the request above zero for an empty file.
    if (!ZVMemoryAllocate(size_t(p_byte_count) + 1, t_bytes))
        return kZVIOStatusError;
    if (p_byte_count != 0 && ZVSystemRead(t_bytes, p_byte_count, p_handle) != kZVIOStatusNormal)
    {
        ZVMemoryDeallocate(t_bytes);
        return kZVIOStatusError;
    }
    uint32_t t_mark;
    ZVStringEncoding t_encoding = ZVScriptOnlyStackDetectEncoding(t_bytes, p_byte_count, t_mark);
    ZVStack *t_stack = ZVScriptOnlyStackParse(t_bytes + t_mark, p_byte_count - t_mark, t_encoding);
    ZVMemoryDeallocate(t_bytes);
    // A normal status with a null r_stack tells the caller that the file could be read but gave no
    // script-only stack, so both have to be checked.
    if (t_stack == nullptr)
        return kZVIOStatusNormal;

    // The owner is the given parent, else the home stack, else the dispatcher itself.
    ZVObject *t_owner = p_parent;
    if (t_owner == nullptr && g_dispatcher != nullptr)
        t_owner = g_dispatcher->GetHomeStack() != nullptr ? static_cast<ZVObject *>(g_dispatcher->GetHomeStack())
                                                          : static_cast<ZVObject *>(g_dispatcher);
    t_stack->SetOwner(t_owner);
    if (p_path != nullptr)
        t_stack->SetFileName(p_path);
    t_stack->SetFlag(kZVObjectFlagVisible, false);
    r_stack = t_stack;
    return kZVIOStatusNormal;
}

bool ZVScriptOnlyStackFormat(ZVStack *p_stack, ZVStringRef &r_text)
{
    // Reads the script as it is held in memory, so a caller must have made it plain before. r_text
    // is set only on success.
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return false;
    ZVStringRef t_name = p_stack->GetName() != nullptr ? ZVNameGetString(p_stack->GetName()) : kZVEmptyString;
    if (HasCarriageReturn(t_name))
    {
        SetResultText(kErrorName);
        return false;
    }
    if (!ZVStringAppendNativeChars(t_text.Get(), reinterpret_cast<const char_t *>("script "), 7) ||
        !AppendName(t_text.Get(), t_name))
        return false;

    if (ZVParentScript *t_behavior = ZVObjectGetParentScriptReference(p_stack))
    {
        // A behavior given by a control's id has no header form: refusing the save keeps it, where writing
        // the file without it would lose it silently.
        ZVStringRef t_behavior_name =
            t_behavior->GetStackName() != nullptr ? ZVNameGetString(t_behavior->GetStackName()) : kZVEmptyString;
        if (t_behavior->GetObjectId() != 0 || HasCarriageReturn(t_behavior_name))
        {
            SetResultText(t_behavior->GetObjectId() != 0 ? kErrorBehavior : kErrorName);
            return false;
        }
        if (!ZVStringAppendNativeChars(t_text.Get(), reinterpret_cast<const char_t *>(" with behavior "), 15) ||
            !AppendName(t_text.Get(), t_behavior_name))
            return false;
    }

    // The LF is written even for an empty script. The parser drops just this one, so blank lines
    // at the start of a script survive.
    if (!ZVStringAppendNativeChar(t_text.Get(), '\n') ||
        (p_stack->GetScript() != nullptr && !ZVStringAppend(t_text.Get(), p_stack->GetScript())))
        return false;
    r_text = t_text.Take();
    return true;
}

ZVIOStatus ZVDispatcher::SaveScriptOnlyStack(ZVStack *p_stack, ZVStringRef p_path)
{
    if (ZVModeCheckSaveTarget(p_stack, p_path) != kZVIOStatusNormal)
        return kZVIOStatusError;

    ZVStringRef t_path = SaveTargetPath(p_stack, p_path);
    if (t_path == nullptr)
        return kZVIOStatusError;
    // Holds a reference of its own, as the path is needed until the stack takes it as its file
    // name at the end.
    ZVAutoRelease<ZVStringRef> t_target(ZVValueRetain(t_path));
    if (ZVSystemExists(t_target.Get(), false) ||
        (ZVSystemExists(t_target.Get(), true) && ZVSystemIsUnwritable(t_target.Get())))
    {
        SetResultText(kErrorNoPermission);
        return kZVIOStatusError;
    }
    ZVAutoRelease<ZVStringRef> t_native;
    // The conversion only tests that the path can be expressed natively; the write below uses the
    // unconverted path.
    if (!ZVSystemPathToNative(t_target.Get(), t_native.Out()))
    {
        SetResultText(kErrorBadPath);
        return kZVIOStatusError;
    }

    // A password stack may hold its script scrambled, and the formatter would otherwise put the
    // scrambled text into the file.
    p_stack->UnsecureScript(p_stack);
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVScriptOnlyStackFormat(p_stack, t_text.Out()))
        return kZVIOStatusError;
    ZVAutoRelease<ZVStringRef> t_styled;
    ZVAutoRelease<ZVDataRef> t_bytes;
    // The formatted text has LF line ends; this puts back the style the stack was read with,
    // before the text becomes bytes.
    if (!ZVStringNormalizeLineEndings(t_text.Get(), GetLineEndingStyle(p_stack), 0, t_styled.Out(), nullptr) ||
        !ZVStringEncode(t_styled.Get(), kZVStringEncodingUTF8, false, t_bytes.Out()))
    {
        SetResultText(kErrorWrite);
        return kZVIOStatusError;
    }

    const char *t_error = nullptr;
    if (!WriteFileSafely(t_target.Get(), t_bytes.Get(), t_error))
    {
        SetResultText(t_error);
        return kZVIOStatusError;
    }
    // Set only after the file is in place, so a failed write leaves the stack with its former file
    // name.
    p_stack->SetFileName(t_target.Get());
    return kZVIOStatusNormal;
}
