// The clipboards and the drag board: the clipboardData, dragData, fullClipboardData, fullDragData,
// rawClipboardData and rawDragData properties, their keys and membership tests, the clipboard function,
// and copy, cut and paste of objects. Both boards are the engine's own stores (ZVClipboard).
#include "engine/controls/control.h"
#include "engine/exec/exec_arrange.h"
#include "engine/exec/exec_containers.h"
#include "engine/exec/clipboard.h"
#include "engine/exec/exec_pasteboard.h"
#include "engine/exec/raw_clipboard_names.h"
#include "engine/exec/exec_show_hide.h"
#include "engine/media/image.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/script/global_properties.h"
#include "foundation/string_compare.h"
#include "engine/objects/control_services.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/interface_settings.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/drag_board_services.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/text/field.h"
#include "engine/text/field_html.h"
#include "engine/objects/text_clipboard_services.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/object_pickle.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/text/field_clipboard.h"
#include "engine/text/field_selection.h"
#include "engine/script/chunk.h"
#include "engine/commands/creation_statements.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/string_edit.h"
#include "foundation/name.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "engine/script/functions/function_bodies.h"
#include "foundation/value.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>


namespace
{

// The index of a name is its script type number, so the order must stay that of the enum below.
// Entry 0 is no type: lookups start at 1 and 0 means "unknown" or "nothing". The "rtf" and "html"
// here are the forms of other programs (11 and 12), unlike the engine's own "rtftext" and
// "htmltext" (5 and 6).
const char *const kZVClipboardTypeNames[] = {
    "",     "text", "unicode", "styles", "styledtext", "rtftext", "htmltext", "image", "files", "private",
    "objects", "rtf", "html", "png", "gif", "jpeg", "windows bitmap", "windows metafile",
    "windows enhanced metafile",
};

// The values index kZVClipboardTypeNames, and their order carries meaning too: PlainIsAmong takes
// 2 to 6 as the forms text converts to, and PlainSet takes everything from 11 on as a form it does
// not store. A new type has to fit both ranges.
enum : uint32_t
{
    kTypeText = 1,
    kTypeUnicode = 2,
    kTypeStyles = 3,
    kTypeStyledText = 4,
    kTypeRTFText = 5,
    kTypeHTMLText = 6,
    kTypeImage = 7,
    kTypeFiles = 8,
    kTypePrivate = 9,
    kTypeObjects = 10,
    kTypeRTF = 11,
    kTypeHTML = 12,
    kTypePNG = 13,
    kTypeGIF = 14,
    kTypeJPEG = 15,
    kTypeBitmap = 16,
    kTypeMetafile = 17,
    kTypeEnhancedMetafile = 18,
};

// The stored kinds of the script types that are one representation as it is.
uint32_t StoredKind(uint32_t p_type)
{
    // HTML and the bitmap are left out because the board has calls of its own for them (AddHTML,
    // AddBMP). What has no single stored kind gives kZVRawClipboardKindCount, which is no kind:
    // callers must compare with it before they pass the value to the board.
    switch (p_type)
    {
    case kTypeObjects:
        return kZVRawClipboardKindObjects;
    case kTypeRTF:
        return kZVRawClipboardKindRTF;
    case kTypePNG:
        return kZVRawClipboardKindPNG;
    case kTypeGIF:
        return kZVRawClipboardKindGIF;
    case kTypeJPEG:
        return kZVRawClipboardKindJPEG;
    case kTypeMetafile:
        return kZVRawClipboardKindWinMetafile;
    case kTypeEnhancedMetafile:
        return kZVRawClipboardKindWinEnhancedMetafile;
    default:
        return kZVRawClipboardKindCount;
    }
}

// What a board holds first of all: objects, files, text (or what converts to it), an image, private data.
uint32_t MainKind(const ZVClipboard &p_board)
{
    // The order of the tests is the rule. CopyToStore puts a single image object on the board both
    // as an object and as a picture, and such a board must count as objects, so objects come
    // before the image.
    if (p_board.Has(kZVRawClipboardKindObjects))
        return kTypeObjects;
    if (p_board.HasFileList())
        return kTypeFiles;
    if (p_board.HasTextOrConvertible())
        return kTypeText;
    if (p_board.HasImage())
        return kTypeImage;
    if (p_board.HasPrivateData())
        return kTypePrivate;
    // 0 means that none of the five tests held. PlainKeys then gives an empty list and the
    // clipboard function says "empty".
    return 0;
}

// Gives the key of a keyed property access, borrowed from the target, or null when there is no
// target. RawGet and RawSet refuse a null key, while TypeOfKey takes it as text.
ZVNameRef KeyOf(void *p_target)
{
    ZVGlobalPropertyTarget *t_target = static_cast<ZVGlobalPropertyTarget *>(p_target);
    return t_target != nullptr ? t_target->index : nullptr;
}

// The same key can mean two types: "rtf" is 5 (the engine's text as RTF) with p_text_forms, as the
// plain properties ask, and 11 (the stored RTF) without it, as the full ones do. An unknown name
// gives 0, a missing key gives text.
uint32_t TypeOfKey(void *p_target, bool p_text_forms)
{
    ZVNameRef t_key = KeyOf(p_target);
    return t_key != nullptr ? ZVPasteboardTypeFromName(ZVNameGetString(t_key), p_text_forms) : kTypeText;
}

// The system clipboard takes raw access only inside a script's clipboard lock; the drag board is always
// locked.
bool IsLocked(const ZVClipboard &p_board)
{
    return p_board.IsDragBoard() || ZVInterfaceIsClipboardLocked();
}

void Fail(ZVExecContext &x_context, ZVValueRef &r_value)
{
    ZVValueRelease(r_value);
    r_value = nullptr;
    x_context.SetStatus(kZVExecStatusError);
}

// ---- Plain: the main content and what converts from it.

void PlainGet(ZVExecContext &x_context, ZVClipboard &x_board, uint32_t p_type, ZVValueRef &r_value)
{
    // Reads by the main content alone. A board that holds objects and a picture of them gives
    // "objects" here but not "image"; FullGet is the way to the picture. The value handed out
    // belongs to the caller.
    r_value = nullptr;
    uint32_t t_main = MainKind(x_board);
    bool t_copied = false;
    ZVStringRef t_text = nullptr;
    ZVDataRef t_data = nullptr;
    // Text is the one main content that converts to several forms. The board makes the form asked
    // for on the spot, whichever of its text representations it holds.
    if (t_main == kTypeText)
    {
        switch (p_type)
        {
        case kTypeText:
            t_copied = x_board.CopyAsText(t_text);
            break;
        case kTypeUnicode:
        {
            // There is no stored "unicode" form: the plain text is fetched and encoded to UTF-16
            // bytes. AddTyped does the reverse, so a set and a get of this key both go through the
            // text.
            ZVAutoRelease<ZVStringRef> t_plain;
            t_copied = x_board.CopyAsText(t_plain.Out()) &&
                       ZVStringEncode(t_plain.Get(), kZVStringEncodingUTF16, false, t_data);
            break;
        }
        case kTypeStyles:
            t_copied = x_board.CopyAsStyledText(t_data);
            break;
        case kTypeStyledText:
        {
            // The array goes straight into r_value, as there is no text or data for it. The choice
            // below leaves it in place because t_text and t_data are still null.
            ZVArrayRef t_array = nullptr;
            t_copied = x_board.CopyAsStyledTextArray(x_context, t_array);
            r_value = t_array;
            break;
        }
        case kTypeRTFText:
            t_copied = x_board.CopyAsRTFText(t_data);
            break;
        case kTypeHTMLText:
            t_copied = x_board.CopyAsHTMLText(t_text);
            break;
        default:
            break;
        }
    }
    else if (t_main == kTypeImage && p_type == kTypeImage)
        t_copied = x_board.CopyAsImage(t_data);
    else if (t_main == kTypeFiles && (p_type == kTypeText || p_type == kTypeFiles))
        t_copied = x_board.CopyAsFileList(t_text);
    else if (t_main == kTypePrivate && p_type == kTypePrivate)
        t_copied = x_board.CopyPrivateData(r_value);
    else if (t_main == kTypeObjects && p_type == kTypeObjects)
        t_copied = x_board.CopyKind(kZVRawClipboardKindObjects, t_data);
    // At most one of the two was filled, by the one copy that ran. Its reference moves to r_value
    // without a retain, so neither may be released here as well.
    if (t_text != nullptr)
        r_value = t_text;
    else if (t_data != nullptr)
        r_value = t_data;
    // A form that cannot be had is no script error on the plain level: the value is the empty
    // string and the result tells why. FullGet throws in the same case.
    if (!t_copied)
    {
        ZVValueRelease(r_value);
        r_value = ZVValueRetain(kZVEmptyString);
        x_context.SetResultNativeString("format not available");
    }
}

// Only null and the empty string count as empty. An empty array or empty data does not, so a plain
// set of one goes on to AddTyped.
bool IsEmptyValue(ZVValueRef p_value)
{
    return p_value == nullptr || (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeString &&
                                  ZVStringIsEmpty(static_cast<ZVStringRef>(p_value)));
}

// The typed adds shared by the plain and the full sets; false when the value or the add failed.
bool AddTyped(ZVExecContext &x_context, ZVClipboard &x_board, uint32_t p_type, ZVValueRef p_value)
{
    // The types that do not start from bytes are handled and left in this first switch. The others
    // break out of it, share one conversion to data below and are told apart in the second switch.
    // Nothing is cleared here: that is up to the caller.
    switch (p_type)
    {
    case kTypeText:
    case kTypeFiles:
    case kTypeHTMLText:
    case kTypeHTML:
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!x_context.ConvertToString(p_value, t_text.Out()))
            return false;
        // The four types share the conversion to a string and differ in the add alone.
        // kTypeHTMLText is the engine's own text as HTML, kTypeHTML the HTML form of other
        // programs.
        return p_type == kTypeText       ? x_board.AddText(t_text.Get())
               : p_type == kTypeFiles    ? x_board.AddFileList(t_text.Get())
               : p_type == kTypeHTMLText ? x_board.AddHTMLText(t_text.Get())
                                         : x_board.AddHTML(t_text.Get());
    }
    // The bytes are decoded from UTF-16 and stored as ordinary text. Only the plain set gets here,
    // since FullSet refuses this type beforehand.
    case kTypeUnicode:
    {
        ZVAutoRelease<ZVDataRef> t_data;
        ZVAutoRelease<ZVStringRef> t_text;
        return x_context.ConvertToData(p_value, t_data.Out()) &&
               ZVStringDecode(t_data.Get(), kZVStringEncodingUTF16, false, t_text.Out()) && x_board.AddText(t_text.Get());
    }
    case kTypeStyledText:
    {
        // What is not an array gives the empty array.
        bool t_is_array = p_value != nullptr && ZVValueGetTypeCode(p_value) == kZVValueTypeCodeArray;
        // A null value counts as no array as well, so the type code is read only after the null
        // test.
        return x_board.AddStyledTextArray(x_context, t_is_array ? static_cast<ZVArrayRef>(p_value) : kZVEmptyArray);
    }
    case kTypePrivate:
        // Private data is the script's value as it is, with no conversion that could fail, so this
        // add reports success.
        x_board.SetPrivateData(p_value);
        return true;
    default:
        break;
    }
    // From here on the value is needed as bytes. A value that does not convert fails before the
    // board is asked to add anything.
    ZVAutoRelease<ZVDataRef> t_data;
    if (!x_context.ConvertToData(p_value, t_data.Out()))
        return false;
    switch (p_type)
    {
    case kTypeRTFText:
        return x_board.AddRTFText(t_data.Get());
    case kTypeStyles:
        return x_board.AddStyledText(t_data.Get());
    case kTypeImage:
        return x_board.AddImage(t_data.Get());
    case kTypeBitmap:
        return x_board.AddBMP(t_data.Get());
    default:
        // The test keeps kZVRawClipboardKindCount from reaching AddKind. Type 18, for example,
        // becomes the enhanced metafile kind, while a type with no stored kind gives false.
        return StoredKind(p_type) != kZVRawClipboardKindCount && x_board.AddKind(StoredKind(p_type), t_data.Get());
    }
}

void PlainSet(ZVExecContext &x_context, ZVClipboard &x_board, uint32_t p_type, ZVValueRef p_value)
{
    // Data that is no styled-text pickle as the styles form is refused before anything is cleared, so that
    // a failed set never loses what the clipboard held.
    bool t_refused = false;
    // An empty value skips the check, because setting "styles" to empty is a valid way to clear
    // the board and is no pickle either.
    if (p_type == kTypeStyles && !IsEmptyValue(p_value))
    {
        ZVAutoRelease<ZVDataRef> t_data;
        t_refused = !x_context.ConvertToData(p_value, t_data.Out()) || !ZVClipboard::IsStyledTextPickle(t_data.Get());
    }
    if (t_refused)
    {
        // The hint names the form that was refused, "styles" here. When even that string cannot be
        // made, the error is thrown without it.
        ZVAutoRelease<ZVStringRef> t_hint;
        if (ZVStringCreateWithCString(kZVClipboardTypeNames[p_type], t_hint.Out()))
            x_context.Throw(kZVExecErrorClipboardFormat, t_hint.Get());
        else
            x_context.Throw(kZVExecErrorClipboardFormat);
        return;
    }
    // Setting any key replaces the whole contents. The forms of other programs (11 to 18) have no store
    // on this level (the full level sets them), so they only empty the board.
    x_board.Clear();
    // An unknown key (0) and an empty value end here too, with the board emptied and no error. The
    // key "png" is 13 and stops here, but "rtf" and "html" do not: the plain properties read them
    // as 5 and 6.
    if (p_type == 0 || p_type >= kTypeRTF || IsEmptyValue(p_value))
        return;
    if (!AddTyped(x_context, x_board, p_type, p_value))
        x_context.SetStatus(kZVExecStatusError);
}

// ---- Full: every typed form.

void FullGet(ZVExecContext &x_context, ZVClipboard &x_board, uint32_t p_type, ZVValueRef &r_value)
{
    // Unlike PlainGet this does not look at the main content: the board is asked for the form
    // itself, so forms that lie side by side, such as objects and their picture, can be read one
    // by one.
    r_value = nullptr;
    ZVStringRef t_text = nullptr;
    ZVDataRef t_data = nullptr;
    bool t_copied = false;
    switch (p_type)
    {
    case kTypeText:
        t_copied = x_board.CopyAsText(t_text);
        break;
    case kTypeStyles:
        t_copied = x_board.CopyAsStyledText(t_data);
        break;
    case kTypeStyledText:
    {
        // As in PlainGet, the array goes straight to r_value and the choice after the switch
        // leaves it alone.
        ZVArrayRef t_array = nullptr;
        t_copied = x_board.CopyAsStyledTextArray(x_context, t_array);
        r_value = t_array;
        break;
    }
    case kTypeRTFText:
        t_copied = x_board.CopyAsRTFText(t_data);
        break;
    case kTypeHTMLText:
        t_copied = x_board.CopyAsHTMLText(t_text);
        break;
    case kTypeImage:
        t_copied = x_board.CopyAsImage(t_data);
        break;
    case kTypeFiles:
        t_copied = x_board.CopyAsFileList(t_text);
        break;
    case kTypePrivate:
        t_copied = x_board.CopyPrivateData(r_value);
        break;
    case kTypeHTML:
        t_copied = x_board.CopyAsHTML(t_text);
        break;
    case kTypeBitmap:
        t_copied = x_board.CopyAsBMP(t_data);
        break;
    default:
        // "unicode" (2) and an unknown key (0) have no case and no stored kind, so they end as a
        // failed copy and throw below.
        t_copied = StoredKind(p_type) != kZVRawClipboardKindCount && x_board.CopyKind(StoredKind(p_type), t_data);
        break;
    }
    if (t_text != nullptr)
        r_value = t_text;
    else if (t_data != nullptr)
        r_value = t_data;
    // A missing form is an error at this level, and r_value is null afterwards. Scripts can ask
    // the full keys first: FullHas tests the same types as are read here.
    if (!t_copied)
    {
        ZVValueRelease(r_value);
        r_value = nullptr;
        x_context.Throw(kZVExecErrorClipboardFormat);
    }
}

// The board is not cleared, which lets WholeSet build up several forms by calling this once for
// each key. A value that does not convert and a type that cannot be stored throw the same format
// error.
void FullSet(ZVExecContext &x_context, ZVClipboard &x_board, uint32_t p_type, ZVValueRef p_value)
{
    // The full set adds to what is there.
    if (p_type == 0 || p_type == kTypeUnicode || !AddTyped(x_context, x_board, p_type, p_value))
        x_context.Throw(kZVExecErrorClipboardFormat);
}

// ---- Raw: the representations by their type strings, inside a lock.

void RawGet(ZVExecContext &x_context, ZVClipboard &x_board, ZVNameRef p_key, ZVValueRef &r_value)
{
    r_value = nullptr;
    // The lock is tested before the key, so an access outside a lock reports the missing lock
    // whatever the key is.
    if (!IsLocked(x_board))
    {
        x_context.Throw(kZVExecErrorClipboardNotLocked);
        return;
    }
    ZVDataRef t_data = nullptr;
    // The key is looked up as a type string in the store itself, without the script type names. A
    // missing representation and a missing key give the same error, with r_value left null.
    if (p_key == nullptr || !ZVRawClipboardRead(x_board.Store(), ZVNameGetString(p_key), t_data))
    {
        x_context.Throw(kZVExecErrorClipboardFormat);
        return;
    }
    // The reference from the read passes to the caller, which is why t_data is a plain pointer and
    // not an ZVAutoRelease.
    r_value = t_data;
}

void RawSet(ZVExecContext &x_context, ZVClipboard &x_board, ZVNameRef p_key, ZVValueRef p_value)
{
    if (!IsLocked(x_board))
    {
        x_context.Throw(kZVExecErrorClipboardNotLocked);
        return;
    }
    // Raw values are bytes: what does not convert to data is refused before the store is touched.
    // The write is for this one representation, with no Clear before it.
    ZVAutoRelease<ZVDataRef> t_data;
    if (p_key == nullptr || !x_context.ConvertToData(p_value, t_data.Out()) ||
        !ZVRawClipboardWrite(x_board.Store(), ZVNameGetString(p_key), t_data.Get()))
        x_context.Throw(kZVExecErrorClipboardFormat);
}

// The whole-array sets: the board cleared, then each key set in the array's order; a key that fails
// leaves the board empty.
void WholeSet(ZVExecContext &x_context, ZVClipboard &x_board, ZVValueRef p_value, bool p_raw)
{
    // The lock is tested before the conversion and the Clear, so a raw set outside a lock leaves
    // the contents as they were.
    if (p_raw && !IsLocked(x_board))
    {
        x_context.Throw(kZVExecErrorClipboardNotLocked);
        return;
    }
    ZVAutoRelease<ZVArrayRef> t_array;
    // The conversion also comes before the Clear: a value that is no array throws and loses
    // nothing.
    if (!x_context.ConvertToArray(p_value, t_array.Out()))
    {
        x_context.Throw(kZVExecErrorClipboardFormat);
        return;
    }
    x_board.Clear();
    uint32_t t_iterator = 0;
    ZVNameRef t_key = nullptr;
    ZVValueRef t_element = nullptr;
    // The status is the only sign from RawSet and FullSet that a key failed, and testing it first
    // stops the loop at that key. With the keys "text" and then "abc" on the full level, the text
    // is added, "abc" gives type 0 and throws, and the Clear below takes the text away again.
    while (x_context.GetStatus() != kZVExecStatusError && ZVArrayIterate(t_array.Get(), t_iterator, t_key, t_element))
    {
        if (p_raw)
            RawSet(x_context, x_board, t_key, t_element);
        else
            FullSet(x_context, x_board, ZVPasteboardTypeFromName(ZVNameGetString(t_key), false), t_element);
    }
    if (x_context.GetStatus() == kZVExecStatusError)
        x_board.Clear();
}

// ---- Keys.

bool JoinLines(const char *const *p_names, uint32_t p_count, ZVStringRef &r_lines)
{
    // Joins with a newline between the names and none at the end: "files" and "text" give
    // "files\ntext". A count of 0 gives the empty string without touching p_names, so null may be
    // passed with it.
    std::string t_text;
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (i > 0)
            t_text += "\n";
        t_text += p_names[i];
    }
    return ZVStringCreateWithCString(t_text.c_str(), r_lines);
}

void PlainKeys(ZVExecContext &x_context, const ZVClipboard &p_board, ZVStringRef &r_keys)
{
    // These are names as the plain keys understand them, so "rtf" and "html" stand for types 5 and
    // 6. "styledtext", "rtftext" and "htmltext" can be read from a text board and count as among
    // the keys, but are not listed.
    static const char *const kText[] = {"text", "unicode", "styles", "rtf", "html"};
    static const char *const kImage[] = {"image"};
    static const char *const kFiles[] = {"files", "text"};
    static const char *const kPrivate[] = {"private"};
    static const char *const kObjects[] = {"objects"};
    bool t_ok;
    switch (MainKind(p_board))
    {
    case kTypeText:
        t_ok = JoinLines(kText, 5, r_keys);
        break;
    case kTypeImage:
        t_ok = JoinLines(kImage, 1, r_keys);
        break;
    case kTypeFiles:
        t_ok = JoinLines(kFiles, 2, r_keys);
        break;
    case kTypePrivate:
        t_ok = JoinLines(kPrivate, 1, r_keys);
        break;
    case kTypeObjects:
        t_ok = JoinLines(kObjects, 1, r_keys);
        break;
    default:
        // A board with no main content has an empty list of keys, which is not a failure.
        t_ok = JoinLines(nullptr, 0, r_keys);
        break;
    }
    // Only a string that could not be made gets here. It is told in the result and not thrown, so
    // callers must be ready for a null r_keys with a normal status.
    if (!t_ok)
    {
        r_keys = nullptr;
        x_context.SetResultNativeString("unable to query clipboard");
    }
}

bool FullHas(const ZVClipboard &p_board, uint32_t p_type)
{
    // Has to agree with the cases of FullGet, since FullKeys and FullIsAmong promise by it what
    // can be read. The four styled forms share one test because they are made from one another.
    // "unicode" falls to the default and is not there.
    switch (p_type)
    {
    case kTypeText:
        return p_board.HasTextOrConvertible();
    case kTypeStyles:
    case kTypeStyledText:
    case kTypeRTFText:
    case kTypeHTMLText:
        return p_board.HasStyledTextOrConvertible();
    case kTypeImage:
        return p_board.HasImage();
    case kTypeFiles:
        return p_board.HasFileList();
    case kTypePrivate:
        return p_board.HasPrivateData();
    case kTypeHTML:
        return p_board.Has(kZVRawClipboardKindHTML);
    case kTypeBitmap:
        return p_board.HasBitmap();
    default:
        return StoredKind(p_type) != kZVRawClipboardKindCount && p_board.Has(StoredKind(p_type));
    }
}

void FullKeys(ZVExecContext &x_context, const ZVClipboard &p_board, ZVStringRef &r_keys)
{
    // The list comes out in this fixed order, whatever order the forms were added in. It holds all
    // the types but "unicode", which the full level does not know.
    static const uint32_t kOrder[] = {kTypeText,   kTypeRTFText, kTypeHTMLText, kTypeStyles, kTypeStyledText,
                                      kTypeImage,  kTypePNG,     kTypeGIF,      kTypeJPEG,   kTypeBitmap,
                                      kTypeMetafile, kTypeEnhancedMetafile, kTypeRTF, kTypeHTML, kTypeObjects,
                                      kTypeFiles,  kTypePrivate};
    // Sized by kOrder, so there is room even when the board has every form. The names are borrowed
    // from the static table and need no release.
    const char *t_names[sizeof(kOrder) / sizeof(kOrder[0])];
    uint32_t t_count = 0;
    for (uint32_t t_type : kOrder)
        if (FullHas(p_board, t_type))
            t_names[t_count++] = kZVClipboardTypeNames[t_type];
    if (!JoinLines(t_names, t_count, r_keys))
    {
        r_keys = nullptr;
        x_context.SetResultNativeString("unable to query clipboard");
    }
}

void RawKeys(ZVExecContext &x_context, const ZVClipboard &p_board, ZVStringRef &r_keys)
{
    r_keys = nullptr;
    // Even the list of the raw types needs the lock, as reading the representations does.
    if (!IsLocked(p_board))
    {
        x_context.Throw(kZVExecErrorClipboardNotLocked);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_lines;
    bool t_ok = ZVStringCreateMutable(0, t_lines.Out());
    bool t_first = true;
    const ZVClipboardStore &t_store = p_board.Store();
    for (uint32_t i = 0; i < t_store.count; i++)
    {
        ZVAutoRelease<ZVStringRef> t_name;
        // Once a step fails t_ok stays false and the rest of the loop does nothing. The newline
        // goes before each name but the first, so two representations give two lines with no empty
        // one at the end.
        t_ok = t_ok && ZVRawClipboardCopyListedName(t_store.representations[i].type, t_name.Out()) &&
               (t_first || ZVStringAppendNativeChar(t_lines.Get(), '\n')) && ZVStringAppend(t_lines.Get(), t_name.Get());
        t_first = false;
    }
    // The lines were built in a mutable string that is released on return; the caller gets a copy
    // of its own.
    if (!t_ok || !ZVStringCopy(t_lines.Get(), r_keys))
    {
        r_keys = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

bool PlainIsAmong(const ZVClipboard &p_board, ZVNameRef p_key)
{
    uint32_t t_type = ZVPasteboardTypeFromName(ZVNameGetString(p_key), true);
    uint32_t t_main = MainKind(p_board);
    // Without this test an unknown key (0) would equal the main content of an empty board (0) and
    // count as among its keys.
    if (t_type == 0 || t_main == 0)
        return false;
    // Follows the reads of PlainGet: a file list can also be read as text, and text as types 2 to
    // 6. On a text board "html" is 6 and true, "image" is 7 and false; on a file board "text" is
    // true and "unicode" is false.
    return t_type == t_main || (t_main == kTypeFiles && t_type == kTypeText) ||
           (t_main == kTypeText && t_type >= kTypeUnicode && t_type <= kTypeHTMLText);
}

bool FullIsAmong(const ZVClipboard &p_board, ZVNameRef p_key)
{
    // Without the text forms, "rtf" asks for the stored RTF (11) and "rtftext" for what converts
    // to it (5). "unicode" is a known name but is refused here, as FullGet and FullSet refuse it.
    uint32_t t_type = ZVPasteboardTypeFromName(ZVNameGetString(p_key), false);
    return t_type != 0 && t_type != kTypeUnicode && FullHas(p_board, t_type);
}

bool RawIsAmong(ZVExecContext &x_context, const ZVClipboard &p_board, ZVNameRef p_key)
{
    // The false returned with the error is no answer about the key: the status tells the two
    // apart.
    if (!IsLocked(p_board))
    {
        x_context.Throw(kZVExecErrorClipboardNotLocked);
        return false;
    }
    // There is no separate test for presence: the representation is read and the data released
    // again on return.
    ZVAutoRelease<ZVDataRef> t_data;
    return ZVRawClipboardRead(p_board.Store(), ZVNameGetString(p_key), t_data.Out());
}

// Every object into one pickle, which then replaces the clipboard's contents; false (the clipboard
// unchanged) when one cannot be written.
bool CopyToStore(ZVObject *const *p_objects, uint32_t p_count)
{
    ZVObjectPickle *t_pickle = nullptr;
    if (!ZVObjectPickleCreate(t_pickle) || t_pickle == nullptr)
        return false;
    bool t_ok = true;
    for (uint32_t i = 0; i < p_count && t_ok; i++)
    {
        // A card is passed along only when it owns the object directly. For an object inside a
        // group, or one without an owner, null goes instead.
        ZVObject *t_owner = p_objects[i]->GetOwner();
        t_ok = ZVObjectPickleWrite(t_pickle, p_objects[i], t_owner != nullptr && t_owner->GetType() == kZVChunkTypeCard
                                                               ? t_owner
                                                               : nullptr);
    }
    ZVAutoRelease<ZVDataRef> t_data;
    // ZVObjectPickleFinish stands first so that it runs even after a failed write and the pickle
    // is ended on both paths. Testing t_ok first would skip it.
    if (!ZVObjectPickleFinish(t_pickle, t_data.Out()) || !t_ok)
        return false;
    // The clipboard is touched only from here on, with the whole pickle at hand.
    ZVClipboard &t_board = ZVClipboardGetSystem();
    t_board.Clear();
    if (!t_board.AddKind(kZVRawClipboardKindObjects, t_data.Get()))
        return false;
    // One image goes as its picture too, so that what reads pictures can paste it.
    if (p_count == 1 && p_objects[0]->GetType() == kZVChunkTypeImage)
    {
        ZVAutoRelease<ZVDataRef> t_image;
        // The picture is an extra: when the image has no encoded data the copy still succeeds with
        // the object alone. If it has and adding it fails, the copy counts as failed, and a cut
        // then keeps its objects.
        if (g_zv_control_services->image_get_encoded_data(p_objects[0], t_image.Out()))
            return t_board.AddImage(t_image.Get());
    }
    return true;
}

} // namespace

// Gives the type number of a script's key, with case ignored: "PNG" is 13. 0 means that the name
// is unknown.
uint32_t ZVPasteboardTypeFromName(ZVStringRef p_name, bool p_text_forms)
{
    // Has to come before the table, which would find "rtf" at 11. The 5 is kTypeRTFText, and the 6
    // below is kTypeHTMLText.
    if (p_text_forms && ZVStringIsEqualToCString(p_name, "rtf", kZVStringOptionCaseless))
        return 5;
    if (p_text_forms && ZVStringIsEqualToCString(p_name, "html", kZVStringOptionCaseless))
        return 6;
    // Starts at 1 because entry 0 is the empty name: an empty key must come out as unknown, not as
    // a match.
    for (uint32_t i = 1; i < sizeof(kZVClipboardTypeNames) / sizeof(kZVClipboardTypeNames[0]); i++)
        if (ZVStringIsEqualToCString(p_name, kZVClipboardTypeNames[i], kZVStringOptionCaseless))
            return i;
    return 0;
}

// ---- The properties.

void ZVPasteboardGetClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    // The keyed plain properties ask for the text forms, so "rtf" and "html" read here are made
    // from the text on the board.
    PlainGet(x_context, ZVClipboardGetSystem(), TypeOfKey(p_target, true), r_value);
}
void ZVPasteboardSetClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    PlainSet(x_context, ZVClipboardGetSystem(), TypeOfKey(p_target, true), p_value);
}
void ZVPasteboardGetClipboardDataWhole(ZVExecContext &x_context, void *, ZVValueRef &r_value)
{
    // Without a key the property stands for its "text" key, so a file list is given as text here
    // too.
    PlainGet(x_context, ZVClipboardGetSystem(), kTypeText, r_value);
}
void ZVPasteboardSetClipboardDataWhole(ZVExecContext &x_context, void *, ZVValueRef p_value)
{
    // This goes the way of the keyed set with "text": the other contents are dropped, and setting
    // it to empty just clears the clipboard.
    PlainSet(x_context, ZVClipboardGetSystem(), kTypeText, p_value);
}
void ZVPasteboardGetDragDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    PlainGet(x_context, ZVClipboardGetDragBoard(), TypeOfKey(p_target, true), r_value);
}
void ZVPasteboardSetDragDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    PlainSet(x_context, ZVClipboardGetDragBoard(), TypeOfKey(p_target, true), p_value);
}
void ZVPasteboardGetDragDataWhole(ZVExecContext &x_context, void *, ZVValueRef &r_value)
{
    PlainGet(x_context, ZVClipboardGetDragBoard(), kTypeText, r_value);
}
void ZVPasteboardSetDragDataWhole(ZVExecContext &x_context, void *, ZVValueRef p_value)
{
    PlainSet(x_context, ZVClipboardGetDragBoard(), kTypeText, p_value);
}

// The board is a template argument, so that the system clipboard and the drag board share one
// body. Board() is called on each access and gives a reference: the board itself is changed, not a
// copy.
template <ZVClipboard &(*Board)()> void FullGetKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    FullGet(x_context, Board(), TypeOfKey(p_target, false), r_value);
}
template <ZVClipboard &(*Board)()> void FullSetKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    FullSet(x_context, Board(), TypeOfKey(p_target, false), p_value);
}
// The full set of forms has no value as a whole, so reading it without a key is an error whatever
// the board holds. Setting it whole does work, with an array.
template <ZVClipboard &(*Board)()> void FullGetWhole(ZVExecContext &x_context, void *, ZVValueRef &r_value)
{
    r_value = nullptr;
    x_context.Throw(kZVExecErrorClipboardFormat);
}
template <ZVClipboard &(*Board)()> void FullSetWhole(ZVExecContext &x_context, void *, ZVValueRef p_value)
{
    WholeSet(x_context, Board(), p_value, false);
}
template <ZVClipboard &(*Board)()> void RawGetKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    RawGet(x_context, Board(), KeyOf(p_target), r_value);
}
template <ZVClipboard &(*Board)()> void RawSetKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    RawSet(x_context, Board(), KeyOf(p_target), p_value);
}
template <ZVClipboard &(*Board)()> void RawGetWhole(ZVExecContext &x_context, void *, ZVValueRef &r_value)
{
    r_value = nullptr;
    // The missing lock is reported first, as in RawGet. Inside a lock the error is the format one,
    // since the raw property has no value as a whole either.
    x_context.Throw(IsLocked(Board()) ? kZVExecErrorClipboardFormat : kZVExecErrorClipboardNotLocked);
}
template <ZVClipboard &(*Board)()> void RawSetWhole(ZVExecContext &x_context, void *, ZVValueRef p_value)
{
    WholeSet(x_context, Board(), p_value, true);
}

// From here on the full and raw properties are bound to their boards. The functions differ in the
// template and the board alone, so a rule for both boards belongs in the templates or in what they
// call.
void ZVPasteboardGetFullClipboardDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    FullGetWhole<ZVClipboardGetSystem>(x_context, p_target, r_value);
}
void ZVPasteboardGetFullClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    FullGetKeyed<ZVClipboardGetSystem>(x_context, p_target, r_value);
}
void ZVPasteboardSetFullClipboardDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    FullSetWhole<ZVClipboardGetSystem>(x_context, p_target, p_value);
}
void ZVPasteboardSetFullClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    FullSetKeyed<ZVClipboardGetSystem>(x_context, p_target, p_value);
}
void ZVPasteboardGetFullDragDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    FullGetWhole<ZVClipboardGetDragBoard>(x_context, p_target, r_value);
}
void ZVPasteboardGetFullDragDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    FullGetKeyed<ZVClipboardGetDragBoard>(x_context, p_target, r_value);
}
void ZVPasteboardSetFullDragDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    FullSetWhole<ZVClipboardGetDragBoard>(x_context, p_target, p_value);
}
void ZVPasteboardSetFullDragDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    FullSetKeyed<ZVClipboardGetDragBoard>(x_context, p_target, p_value);
}
void ZVPasteboardGetRawClipboardDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    RawGetWhole<ZVClipboardGetSystem>(x_context, p_target, r_value);
}
void ZVPasteboardGetRawClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    RawGetKeyed<ZVClipboardGetSystem>(x_context, p_target, r_value);
}
void ZVPasteboardSetRawClipboardDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    RawSetWhole<ZVClipboardGetSystem>(x_context, p_target, p_value);
}
void ZVPasteboardSetRawClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    RawSetKeyed<ZVClipboardGetSystem>(x_context, p_target, p_value);
}
void ZVPasteboardGetRawDragDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    RawGetWhole<ZVClipboardGetDragBoard>(x_context, p_target, r_value);
}
void ZVPasteboardGetRawDragDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    RawGetKeyed<ZVClipboardGetDragBoard>(x_context, p_target, r_value);
}
void ZVPasteboardSetRawDragDataWhole(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    RawSetWhole<ZVClipboardGetDragBoard>(x_context, p_target, p_value);
}
void ZVPasteboardSetRawDragDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    RawSetKeyed<ZVClipboardGetDragBoard>(x_context, p_target, p_value);
}

// ---- The clipboard function, keys and membership.

void ZVPasteboardEvalClipboard(ZVExecContext &, ZVNameRef &r_kind)
{
    uint32_t t_main = MainKind(ZVClipboardGetSystem());
    // Entry 0 of the table is the empty string, so the word for a board without main content is
    // given here. The other answers are "text", "image", "files", "private" and "objects", the
    // types MainKind can give.
    const char *t_kind = t_main == 0 ? "empty" : kZVClipboardTypeNames[t_main];
    // When the name cannot be made the caller still gets a name it owns, the empty one.
    if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(t_kind), uint32_t(strlen(t_kind)), r_kind))
        r_kind = ZVValueRetain(kZVEmptyName);
}

namespace
{

// The long id of a drag object, or empty when there is none.
void DragObjectId(ZVExecContext &x_context, ZVObject *p_object, ZVStringRef &r_id)
{
    r_id = nullptr;
    if (p_object == nullptr)
    {
        // Retained, although it is a constant, so that the caller can release the id in the same
        // way in both cases.
        r_id = ZVValueRetain(kZVEmptyString);
        return;
    }
    if (!p_object->GetNames(kZVObjectNameFormLongId, r_id))
        x_context.SetStatus(kZVExecStatusError);
}

bool DragBoardIsEmpty()
{
    return ZVClipboardGetDragBoard().IsEmpty();
}

bool DragBoardHasText()
{
    // A file list counts as text because DragBoardCopyText can give it as such. The two must
    // change together, or a drop would be accepted that has nothing to insert.
    const ZVClipboard &t_board = ZVClipboardGetDragBoard();
    return t_board.HasTextOrConvertible() || t_board.HasFileList();
}

bool DragBoardCopyText(ZVStringRef &r_text)
{
    r_text = nullptr;
    const ZVClipboard &t_board = ZVClipboardGetDragBoard();
    // When the board has both, the text wins. MainKind decides the other way round, with files
    // before text.
    if (t_board.HasTextOrConvertible())
        return t_board.CopyAsText(r_text);
    return t_board.HasFileList() && t_board.CopyAsFileList(r_text);
}

bool DragBoardCopyStyled(ZVDataRef &r_pickle)
{
    r_pickle = nullptr;
    const ZVClipboard &t_board = ZVClipboardGetDragBoard();
    // File lists are not taken here: they have no styled form, and DragBoardCopyText serves them.
    return t_board.HasStyledTextOrConvertible() && t_board.CopyAsStyledText(r_pickle);
}

// The range goes on as the engine's styled text, which the board turns into its RTF, HTML and plain forms.
bool DragBoardPutFieldRange(ZVObject *p_object, int32_t p_start, int32_t p_end)
{
    // The Clear comes before the checks, so when p_object is no field or the range cannot be
    // pickled the board is left empty, not with the contents of an earlier drag.
    ZVField *t_field = ZVFieldCast(p_object);
    ZVClipboard &t_board = ZVClipboardGetDragBoard();
    t_board.Clear();
    ZVAutoRelease<ZVDataRef> t_pickle;
    return t_field != nullptr && ZVFieldPickleRange(t_field, p_start, p_end, t_pickle.Out()) &&
           t_board.AddStyledText(t_pickle.Get());
}

void DragBoardClear()
{
    ZVClipboardGetDragBoard().Clear();
}

// The functions are matched to the members of ZVDragBoardServices by position, so the order here
// must stay that of the struct.
constexpr ZVDragBoardServices kDragBoardServices = {
    DragBoardIsEmpty, DragBoardHasText, DragBoardCopyText, DragBoardCopyStyled, DragBoardPutFieldRange, DragBoardClear,
};

} // namespace

void ZVPasteboardInstallDragBoard()
{
    // Code that works with drags calls the board through this table and needs no knowledge of
    // ZVClipboard. The functions can be reached through it once this has run.
    g_zv_drag_board_services.Install(kDragBoardServices);
}

void ZVPasteboardEvalDragDestination(ZVExecContext &x_context, ZVStringRef &r_id)
{
    // No dispatcher is treated like no drag: the id is empty and the status stays normal.
    DragObjectId(x_context, g_dispatcher != nullptr ? g_dispatcher->GetDragDestination() : nullptr, r_id);
}

void ZVPasteboardEvalDragSource(ZVExecContext &x_context, ZVStringRef &r_id)
{
    DragObjectId(x_context, g_dispatcher != nullptr ? g_dispatcher->GetDragSource() : nullptr, r_id);
}

// The drop position in the drop field, as an empty range there ("char 5 to 4 of field 2").
void ZVPasteboardEvalDropChunk(ZVExecContext &x_context, ZVStringRef &r_chunk)
{
    r_chunk = nullptr;
    ZVField *t_field = g_dispatcher != nullptr ? ZVFieldCast(g_dispatcher->GetDropField()) : nullptr;
    if (t_field == nullptr)
    {
        r_chunk = ZVValueRetain(kZVEmptyString);
        return;
    }
    // The dispatcher is known to be there: without one t_field would be null and the function left
    // above.
    int32_t t_index = g_dispatcher->GetDropIndex();
    // The one index is given as both start and end, which makes the range empty: a place between
    // two characters, with no character in it.
    if (!t_field->FormatCharChunk(t_index, t_index, false, r_chunk))
        x_context.SetStatus(kZVExecStatusError);
}

void ZVPasteboardEvalClipboardKeys(ZVExecContext &x_context, ZVStringRef &r_keys)
{
    // The keys, like the membership tests after them, come in three levels with different rules:
    // plain by the main content, full by each form the board can give, raw by the stored
    // representations and under the lock.
    PlainKeys(x_context, ZVClipboardGetSystem(), r_keys);
}
void ZVPasteboardEvalDragboardKeys(ZVExecContext &x_context, ZVStringRef &r_keys)
{
    PlainKeys(x_context, ZVClipboardGetDragBoard(), r_keys);
}
void ZVPasteboardEvalFullClipboardKeys(ZVExecContext &x_context, ZVStringRef &r_keys)
{
    FullKeys(x_context, ZVClipboardGetSystem(), r_keys);
}
void ZVPasteboardEvalFullDragboardKeys(ZVExecContext &x_context, ZVStringRef &r_keys)
{
    FullKeys(x_context, ZVClipboardGetDragBoard(), r_keys);
}
void ZVPasteboardEvalRawClipboardKeys(ZVExecContext &x_context, ZVStringRef &r_keys)
{
    RawKeys(x_context, ZVClipboardGetSystem(), r_keys);
}
void ZVPasteboardEvalRawDragboardKeys(ZVExecContext &x_context, ZVStringRef &r_keys)
{
    RawKeys(x_context, ZVClipboardGetDragBoard(), r_keys);
}

void ZVPasteboardEvalIsAmongClipboardKeys(ZVExecContext &, ZVNameRef p_key, bool &r_result)
{
    r_result = PlainIsAmong(ZVClipboardGetSystem(), p_key);
}
void ZVPasteboardEvalIsNotAmongClipboardKeys(ZVExecContext &, ZVNameRef p_key, bool &r_result)
{
    // An unknown key is among no keys, so the negated test is true for it, without an error.
    r_result = !PlainIsAmong(ZVClipboardGetSystem(), p_key);
}
void ZVPasteboardEvalIsAmongDragboardKeys(ZVExecContext &, ZVNameRef p_key, bool &r_result)
{
    r_result = PlainIsAmong(ZVClipboardGetDragBoard(), p_key);
}
void ZVPasteboardEvalIsNotAmongDragboardKeys(ZVExecContext &, ZVNameRef p_key, bool &r_result)
{
    r_result = !PlainIsAmong(ZVClipboardGetDragBoard(), p_key);
}
void ZVPasteboardEvalIsAmongFullClipboardKeys(ZVExecContext &, ZVNameRef p_key, bool &r_result)
{
    r_result = FullIsAmong(ZVClipboardGetSystem(), p_key);
}
void ZVPasteboardEvalIsNotAmongFullClipboardKeys(ZVExecContext &, ZVNameRef p_key, bool &r_result)
{
    // "unicode" comes out as not among the full keys even when the clipboard holds text.
    r_result = !FullIsAmong(ZVClipboardGetSystem(), p_key);
}
void ZVPasteboardEvalIsAmongFullDragboardKeys(ZVExecContext &, ZVNameRef p_key, bool &r_result)
{
    r_result = FullIsAmong(ZVClipboardGetDragBoard(), p_key);
}
void ZVPasteboardEvalIsNotAmongFullDragboardKeys(ZVExecContext &, ZVNameRef p_key, bool &r_result)
{
    r_result = !FullIsAmong(ZVClipboardGetDragBoard(), p_key);
}
void ZVPasteboardEvalIsAmongRawClipboardKeys(ZVExecContext &x_context, ZVNameRef p_key, bool &r_result)
{
    r_result = RawIsAmong(x_context, ZVClipboardGetSystem(), p_key);
}
void ZVPasteboardEvalIsNotAmongRawClipboardKeys(ZVExecContext &x_context, ZVNameRef p_key, bool &r_result)
{
    // Outside a lock RawIsAmong throws and gives false, which becomes true here. The result has
    // meaning only while the status is normal.
    r_result = !RawIsAmong(x_context, ZVClipboardGetSystem(), p_key);
}
void ZVPasteboardEvalIsAmongRawDragboardKeys(ZVExecContext &x_context, ZVNameRef p_key, bool &r_result)
{
    r_result = RawIsAmong(x_context, ZVClipboardGetDragBoard(), p_key);
}
void ZVPasteboardEvalIsNotAmongRawDragboardKeys(ZVExecContext &x_context, ZVNameRef p_key, bool &r_result)
{
    r_result = !RawIsAmong(x_context, ZVClipboardGetDragBoard(), p_key);
}

// ---- copy, cut and paste.

namespace
{
bool PutText(ZVStringRef p_text)
{
    // A copy replaces the whole clipboard. Without the Clear, objects left from an earlier copy
    // would stay the main content and a paste would take them before this text.
    ZVClipboard &t_clipboard = ZVClipboardGetSystem();
    t_clipboard.Clear();
    return t_clipboard.AddText(p_text);
}

bool CopyText(ZVStringRef &r_text)
{
    return ZVClipboardGetSystem().CopyAsText(r_text);
}

bool PutStyled(ZVDataRef p_pickle)
{
    ZVClipboard &t_clipboard = ZVClipboardGetSystem();
    // Cleared for the same reason as in PutText: what an earlier copy left must not outrank the
    // new text.
    t_clipboard.Clear();
    return t_clipboard.AddStyledText(p_pickle);
}

bool CopyStyled(ZVDataRef &r_pickle)
{
    const ZVClipboard &t_clipboard = ZVClipboardGetSystem();
    // The test comes first, so that a clipboard without text gives false and no styled copy is
    // tried.
    return t_clipboard.HasStyledTextOrConvertible() && t_clipboard.CopyAsStyledText(r_pickle);
}

// Matched to the members of ZVTextClipboardServices by position, as with the drag board's table.
constexpr ZVTextClipboardServices kTextClipboard = {PutText, CopyText, PutStyled, CopyStyled};

// The open field that owns the text selection, when it holds one (a list field's selection is its
// hilited lines).
ZVField *SelectedTextField()
{
    ZVField *t_field = ZVFieldCast(ZVFieldRolesGetSelectedField());
    // The range is not used: ZVFieldGetSelectionRange is asked only whether there is one, and for
    // a list field it is not asked at all.
    int32_t t_start = 0, t_end = 0;
    if (t_field == nullptr || !t_field->IsOpen() ||
        (!t_field->IsListField() && !ZVFieldGetSelectionRange(t_field, t_start, t_end)))
        return nullptr;
    return t_field;
}
} // namespace

void ZVPasteboardInstallTextClipboard()
{
    g_zv_text_clipboard_services.Install(kTextClipboard);
}

// Without targets copy and cut take the selected objects, else the selected text of a field.
static bool SelectedObjects(std::vector<ZVObject *> &r_objects)
{
    // The walk can come round to its first object again, so it ends there as well as at an invalid
    // handle: A, B, A gives A and B. The position is kept in g_selected_list itself, so nothing in
    // the loop may start another walk of it. The pointers collected are plain ones and hold only
    // while the objects live.
    for (ZVObjectHandle t_handle = g_selected_list.First(); t_handle.IsValid(); t_handle = g_selected_list.Next())
    {
        if (!r_objects.empty() && r_objects.front() == t_handle.Get())
            break;
        r_objects.push_back(t_handle.Get());
    }
    return !r_objects.empty();
}

// The image whose paint selection (or paint tools) is in use, while it is being edited.
static ZVImage *EditedImage()
{
    ZVImage *t_image = ZVImageCast(ZVPaintGetSelectedImage());
    // An image that is selected but no longer being edited does not count, so copy, cut and paste
    // then go on to the objects or the text.
    return t_image != nullptr && t_image->IsEditing() ? t_image : nullptr;
}

// The edited image's selection goes to the system clipboard as a picture.
static bool CopyImageSelection(ZVImage *p_image)
{
    ZVAutoRelease<ZVDataRef> t_data;
    // The picture is fetched before the Clear: when there is nothing to copy the clipboard keeps
    // its contents.
    if (!p_image->CopySelectionData(t_data.Out()))
        return false;
    ZVClipboard &t_board = ZVClipboardGetSystem();
    t_board.Clear();
    return t_board.AddImage(t_data.Get());
}

void ZVPasteboardExecCopy(ZVExecContext &x_context)
{
    std::vector<ZVObject *> t_objects;
    // A text selection in a field rules out the edited image. After that the selected objects come
    // before the text, so the order is image, objects, text.
    ZVImage *t_image = SelectedTextField() == nullptr ? EditedImage() : nullptr;
    if (t_image != nullptr)
    {
        if (!CopyImageSelection(t_image))
            x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (!SelectedObjects(t_objects))
    {
        // Reached only with no object selected. The field is asked for again here, as the first
        // call served just to rule out the image.
        if (ZVField *t_field = SelectedTextField())
        {
            if (!ZVFieldCopySelection(t_field))
                x_context.SetStatus(kZVExecStatusError);
            return;
        }
        // Nothing to copy is no script error: the result tells it and the status stays normal.
        x_context.SetResultNativeString("not supported");
        return;
    }
    // The array belongs to t_objects and is borrowed for the length of this call.
    ZVPasteboardExecCopyObjects(x_context, t_objects.data(), uint32_t(t_objects.size()));
}

void ZVPasteboardExecCut(ZVExecContext &x_context)
{
    std::vector<ZVObject *> t_objects;
    // The target is chosen in the same order as in ZVPasteboardExecCopy, so that copy and cut act
    // on the same thing. A change to one needs the other.
    ZVImage *t_image = SelectedTextField() == nullptr ? EditedImage() : nullptr;
    if (t_image != nullptr)
    {
        // The pixels are cleared only once their copy is on the clipboard.
        if (!CopyImageSelection(t_image) || !t_image->DeleteSelection())
            x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (!SelectedObjects(t_objects))
    {
        if (ZVField *t_field = SelectedTextField())
        {
            // A list field's lines are only copied, as a locked field's text is.
            if (!(t_field->IsListField() ? ZVFieldCopySelection(t_field) : ZVFieldCutSelection(t_field)))
                x_context.SetStatus(kZVExecStatusError);
            return;
        }
        // As with copy, a cut with nothing selected just sets the result.
        x_context.SetResultNativeString("not supported");
        return;
    }
    ZVPasteboardExecCutObjects(x_context, t_objects.data(), uint32_t(t_objects.size()));
}

void ZVPasteboardExecCopyTextChunk(ZVExecContext &x_context, ZVChunk *p_chunk, bool p_cut)
{
    // The copy works through the field's selection: the chunk is resolved to a field and a range,
    // the range is selected, and the selection is copied or cut. The selection that was there
    // before is not put back.
    ZVChunkObjectText t_text;
    if (!p_chunk->MarkObjectText(x_context, false, false, t_text))
        return;
    ZVField *t_field = ZVFieldCast(t_text.object);
    // Text of other objects has no selection to go through, so a chunk of it is refused with an
    // error.
    if (t_field == nullptr)
    {
        x_context.Throw(kZVExecErrorCopyNotField);
        return;
    }
    // The selection lies in the text the field shows now. A closed field, or a chunk that names
    // the field's text on another card, is passed over without an error.
    if (!t_field->IsOpen() || t_field->ResolveCardId(t_text.part) != t_field->ResolveCardId(0))
        return;
    // These bounds stay when the chunk marks no part of the text: the whole field is meant.
    int32_t t_start = 0, t_end = INT32_MAX;
    if (t_text.mark.text != nullptr)
    {
        // Keeps the start from passing the end: a mark from 7 to 5 becomes 5 to 5, an empty range.
        t_start = int32_t(std::min(t_text.mark.start, t_text.mark.finish));
        t_end = int32_t(t_text.mark.finish);
    }
    ZVFieldSetSelection(t_field, t_start, t_end);
    if (!(p_cut ? ZVFieldCutSelection(t_field) : ZVFieldCopySelection(t_field)))
        x_context.SetStatus(kZVExecStatusError);
}

void ZVPasteboardExecCopyObjects(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count)
{
    if (!CopyToStore(p_objects, p_count))
        x_context.SetStatus(kZVExecStatusError);
}

void ZVPasteboardExecCutObjects(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count)
{
    // The objects go only once their copy is safe in the store.
    if (!CopyToStore(p_objects, p_count))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // The objects were written to the pickle by value, so deleting them does not touch what a
    // later paste reads.
    ZVInterfaceExecDeleteObjects(x_context, p_objects, p_count);
}

void ZVPasteboardExecPaste(ZVExecContext &x_context)
{
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    ZVCard *t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
    ZVAutoRelease<ZVDataRef> t_objects;
    // Fetched before the target is chosen, because objects on the clipboard outrank its text: the
    // text branch below is taken only without them.
    bool t_has_objects = ZVClipboardGetSystem().CopyKind(kZVRawClipboardKindObjects, t_objects.Out());
    // Text goes into the field that owns the text selection.
    ZVField *t_field = SelectedTextField();
    // A picture floats over the image being painted on.
    ZVImage *t_image = t_field == nullptr ? EditedImage() : nullptr;
    // This test does not look at t_has_objects. A single image object copied with its picture is
    // therefore pasted into the image being edited, not placed on the card. Without a picture on
    // the clipboard the paste goes on below.
    if (t_image != nullptr && ZVClipboardGetSystem().HasImage())
    {
        ZVAutoRelease<ZVDataRef> t_data;
        if (!ZVClipboardGetSystem().CopyAsImage(t_data.Out()) ||
            !t_image->PasteImageData(ZVDataGetBytePtr(t_data.Get()), ZVDataGetLength(t_data.Get())))
            x_context.SetResultNativeString("can't paste (empty clipboard or locked destination)");
        return;
    }
    // Text is pasted only into a field with a selection. With none, it falls through to the "can't
    // paste" result.
    if (!t_has_objects && t_field != nullptr && ZVClipboardGetSystem().HasTextOrConvertible())
    {
        // Styled text keeps its styles; plain text takes the field's.
        if (!ZVFieldTakesPaste(t_field))
            x_context.SetResultNativeString("can't paste (empty clipboard or locked destination)");
        else if (!ZVFieldPaste(t_field))
            x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (!t_has_objects || t_card == nullptr)
    {
        // "it" is emptied along with the result, so that a script does not take the id from an
        // earlier paste for a new object.
        x_context.SetItToEmpty();
        x_context.SetResultNativeString("can't paste (empty clipboard or locked destination)");
        return;
    }
    ZVObjectPickleResult t_result;
    if (!ZVObjectPickleRead(t_objects.Get(), t_card, t_result))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Controls are placed on the current card, with new ids where theirs are taken.
    ZVObject *t_last = nullptr;
    for (uint32_t i = 0; i < t_result.count; i++)
    {
        ZVObject *t_object = t_result.objects[i];
        ZVControl *t_control =
            ZVChunkTypeIsControl(t_object->GetType()) ? static_cast<ZVControl *>(t_object) : nullptr;
        // A control needs an owner, a free id and an attach, done below. Other objects know their
        // place themselves.
        if (t_control == nullptr)
        {
            // Cards (and the other kinds) place themselves; what finds no owner is deleted.
            t_object->Paste();
            // After Paste the owner is the sign of success. An object without one belongs to
            // nobody and would leak if it were not deleted here.
            if (t_object->GetOwner() == nullptr)
                delete t_object;
            else
                t_last = t_object;
            continue;
        }
        // The owner is set before Attach, and the id is settled between the two, while the new
        // control is not yet on the card.
        t_control->SetOwner(t_card);
        // A copy whose id the stack already uses takes a new one on attaching: two objects must never share
        // an id.
        if (ZVStackFindObjectById(t_stack, t_control->GetType(), t_control->GetId()) != nullptr)
            t_control->SetId(0);
        t_control->Attach(1, false);
        t_last = t_control;
    }
    // This ends the result and not the objects in it: they have their owners now, and t_last is
    // still used below.
    ZVObjectPickleResultFree(t_result);
    // Nothing found a place. "it" is emptied, but the result is not set here.
    if (t_last == nullptr)
    {
        x_context.SetItToEmpty();
        return;
    }
    ZVAutoRelease<ZVStringRef> t_id;
    // When several objects were pasted, "it" names the last one placed.
    if (t_last->GetNames(kZVObjectNameFormLongId, t_id.Out()))
        x_context.SetIt(t_id.Get());
}
