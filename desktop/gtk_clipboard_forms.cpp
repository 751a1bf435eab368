/*
 * Turns the engine's clipboard into the list of targets other programs see, and later makes the
 * bytes of whichever one is asked for. The two halves are joined by the info number in each target
 * entry: ZVDesktopListOfferedForms writes it, GTK hands it back, and ZVDesktopProvideForm reads
 * from it what to make. Numbers below kRawForm name a fixed form, and those from it upwards a
 * position in the store. Nothing is converted at listing time, so the store may have changed
 * before a request comes, and a form that can't be made then leaves the selection data unset.
 */
#include "desktop/gtk_clipboard_forms.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "engine/exec/uri_list.h"
#include "engine/exec/clipboard.h"
#include "engine/exec/raw_clipboard_names.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string.h"

// BringIn in gtk_clipboard.cpp looks for these same two names, so they are a contract between
// running copies of the program: changing one cuts it off from copies that still use the old name.
const char kZVDesktopObjectsType[] = "application/x-quorvane-objects";
const char kZVDesktopStyledType[] = "application/x-quorvane-styled-text";

namespace
{

// One list makes both the slots in Functions and the lookups in ZVDesktopClipboardFormsReady, so a
// GTK function added here gets both.
#define ZVD_FORMS_FUNCTIONS(X) X(gtk_selection_data_get_target) X(gtk_selection_data_set) X(gtk_selection_data_set_text)

struct Functions
{
    ZVD_FORMS_FUNCTIONS(ZVD_FUNCTION_SLOT)
};

Functions f;
ZVDesktopTableState s_table;

// The forms offered to other programs, by target: what each is made from.
enum Form : unsigned
{
    // The values go out as entry infos, from 0 for text to 9 for styled text, and have to stay
    // below kRawForm.
    kFormText,
    kFormHTML,
    kFormRTF,
    kFormPNG,
    kFormGIF,
    kFormJPEG,
    kFormBMP,
    kFormFiles,
    kFormObjects,
    kFormStyled,
};

struct Target
{
    // Target entries point at these characters without copying them, so a name must last as long
    // as the program, as a literal does.
    const char *name;
    Form form;
};

// In the order a program reading them should prefer them (the engine's own forms first).
const Target kTargets[] = {
    {kZVDesktopObjectsType, kFormObjects},
    {kZVDesktopStyledType, kFormStyled},
    {"text/uri-list", kFormFiles},
    {"image/png", kFormPNG},
    {"image/gif", kFormGIF},
    {"image/jpeg", kFormJPEG},
    {"image/bmp", kFormBMP},
    {"text/html", kFormHTML},
    {"text/rtf", kFormRTF},
    {"application/rtf", kFormRTF},
    {"UTF8_STRING", kFormText},
    {"text/plain;charset=utf-8", kFormText},
    {"STRING", kFormText},
    {"TEXT", kFormText},
    {"text/plain", kFormText},
};

// The representations offered by name: the info of the i-th is kRawForm + i.
constexpr guint kRawForm = 0x100;
// Limits positions in the store, not names accepted: infos run from 0x100 to 0x13F, and a skipped
// representation uses up its place too.
constexpr uint32_t kRawFormCount = 64;

// Gives an empty string when the conversion fails, which the listing below takes as a name not to
// offer.
std::string UTF8(ZVStringRef p_text)
{
    char *t_utf8 = nullptr;
    if (!ZVStringConvertToUTF8String(p_text, t_utf8) || t_utf8 == nullptr)
        return std::string();
    std::string t_result = t_utf8;
    ZVMemoryDeallocate(t_utf8);
    return t_result;
}

// Each test has to agree with the copy made for the same form in ZVDesktopProvideForm, or a target
// would be advertised that yields nothing. Plain text is enough to offer HTML, while RTF is
// offered only when the store holds RTF itself.
bool Offers(const ZVClipboard &p_board, Form p_form)
{
    switch (p_form)
    {
    case kFormText:
        return p_board.HasTextOrConvertible();
    case kFormHTML:
        return p_board.HasStyledTextOrConvertible() || p_board.HasText();
    case kFormRTF:
        return p_board.Has(kZVRawClipboardKindRTF);
    case kFormPNG:
        return p_board.Has(kZVRawClipboardKindPNG);
    case kFormGIF:
        return p_board.Has(kZVRawClipboardKindGIF);
    case kFormJPEG:
        return p_board.Has(kZVRawClipboardKindJPEG);
    case kFormBMP:
        return p_board.HasBitmap();
    case kFormFiles:
        return p_board.HasFileList();
    case kFormObjects:
        return p_board.Has(kZVRawClipboardKindObjects);
    case kFormStyled:
        return p_board.Has(kZVRawClipboardKindStyledText);
    }
    return false;
}

std::string FileURIs(ZVStringRef p_paths)
{
    char *t_text = nullptr;
    if (!ZVStringConvertToUTF8String(p_paths, t_text) || t_text == nullptr)
        return std::string();
    std::string t_uris = ZVURIListOfPaths(t_text);
    ZVMemoryDeallocate(t_text);
    return t_uris;
}

void SetBytes(GtkSelectionData *p_data, const void *p_bytes, size_t p_length)
{
    // The data's type is the target that was asked for, so the same RTF bytes answer both text/rtf
    // and application/rtf. The 8 is the unit's size in bits, which makes the length a count of
    // bytes.
    f.gtk_selection_data_set(p_data, f.gtk_selection_data_get_target(p_data), 8, static_cast<const guchar *>(p_bytes),
                             gint(p_length));
}

// As text, GTK encodes the string to suit the requested target, such as STRING or UTF8_STRING.
// Otherwise the UTF-8 bytes go out unchanged, as HTML needs under its own type. Either way the
// text ends at its first NUL.
void SetString(GtkSelectionData *p_data, ZVStringRef p_text, bool p_as_text)
{
    char *t_utf8 = nullptr;
    if (!ZVStringConvertToUTF8String(p_text, t_utf8) || t_utf8 == nullptr)
        return;
    if (p_as_text)
        f.gtk_selection_data_set_text(p_data, t_utf8, gint(strlen(t_utf8)));
    else
        SetBytes(p_data, t_utf8, strlen(t_utf8));
    ZVMemoryDeallocate(t_utf8);
}

void SetData(GtkSelectionData *p_data, ZVDataRef p_bytes)
{
    SetBytes(p_data, ZVDataGetBytePtr(p_bytes), ZVDataGetLength(p_bytes));
}

} // namespace

// Must have returned true before anything is called through f. ZVGtkClipboardFlush asks before it
// offers, and ZVDesktopProvideForm asks again for itself.
bool ZVDesktopClipboardFormsReady()
{
    return ZVDesktopFindTableOnce(s_table, [] {
        bool t_found = true;
        ZVD_FORMS_FUNCTIONS(ZVD_FIND_INTO_F)
        return t_found;
    });
}

// Fills r_forms afresh, fixed forms first. The entries borrow the characters in names, so names
// must keep its strings in place as it grows and last as long as the entries are used.
void ZVDesktopListOfferedForms(const ZVClipboard &p_board, ZVDesktopOfferedForms &r_forms)
{
    r_forms.entries.clear();
    r_forms.names.clear();
    // One form can give several entries with the same info: stored RTF is listed as text/rtf and
    // application/rtf, both with info 2.
    for (const Target &t_target : kTargets)
        if (Offers(p_board, t_target.form))
            r_forms.entries.push_back(GtkTargetEntry{const_cast<gchar *>(t_target.name), 0, guint(t_target.form)});
    const ZVClipboardStore &t_store = p_board.Store();
    for (uint32_t i = 0; t_store.has_item && i < t_store.count && i < kRawFormCount; i++)
    {
        ZVAutoRelease<ZVStringRef> t_listed;
        if (!ZVRawClipboardCopyListedName(t_store.representations[i].type, t_listed.Out()))
            continue;
        std::string t_name = UTF8(t_listed.Get());
        // An empty name counts as offered already, and so is skipped. The entries searched include
        // names added earlier in this loop, and case is ignored, so a representation listed as
        // "image/PNG" does not repeat "image/png".
        bool t_offered = t_name.empty();
        for (const GtkTargetEntry &t_entry : r_forms.entries)
            t_offered = t_offered || strcasecmp(t_entry.target, t_name.c_str()) == 0;
        if (t_offered)
            continue;
        r_forms.names.push_back(t_name);
        // The info carries the position in the store, not in names, since the two drift apart once
        // a representation is skipped: the one at position 3 gets 0x103 whatever came before.
        r_forms.entries.push_back(
            GtkTargetEntry{const_cast<gchar *>(r_forms.names.back().c_str()), 0, guint(kRawForm + i)});
    }
}

void ZVDesktopProvideForm(const ZVClipboard &p_board, GtkSelectionData *p_data, guint p_form)
{
    if (!ZVDesktopClipboardFormsReady())
        return;
    if (p_form >= kRawForm)
    {
        // A representation by its listed name, in the desktop's form.
        const ZVClipboardStore &t_store = p_board.Store();
        // Undoes the listing's sum, 0x103 giving 3. The position is checked against the store
        // again because it may hold fewer representations now than when it was offered.
        uint32_t t_index = p_form - kRawForm;
        ZVAutoRelease<ZVStringRef> t_listed;
        ZVAutoRelease<ZVDataRef> t_data;
        if (t_store.has_item && t_index < t_store.count &&
            ZVRawClipboardCopyListedName(t_store.representations[t_index].type, t_listed.Out()) &&
            ZVRawClipboardRead(t_store, t_listed.Get(), t_data.Out()))
            SetData(p_data, t_data.Get());
        return;
    }
    ZVAutoRelease<ZVStringRef> t_text;
    ZVAutoRelease<ZVDataRef> t_bytes;
    switch (Form(p_form))
    {
    case kFormText:
        if (p_board.CopyAsText(t_text.Out()))
            SetString(p_data, t_text.Get(), true);
        break;
    case kFormHTML:
        if (p_board.CopyAsHTML(t_text.Out()))
            SetString(p_data, t_text.Get(), false);
        break;
    case kFormRTF:
        if (p_board.CopyKind(kZVRawClipboardKindRTF, t_bytes.Out()))
            SetData(p_data, t_bytes.Get());
        break;
    case kFormPNG:
    case kFormGIF:
    case kFormJPEG:
    {
        // Three image kinds share one path because their stored bytes are handed over as they are;
        // BMP has its own case, going through CopyAsBMP.
        uint32_t t_kind = p_form == kFormPNG   ? kZVRawClipboardKindPNG
                          : p_form == kFormGIF ? kZVRawClipboardKindGIF
                                               : kZVRawClipboardKindJPEG;
        if (p_board.CopyKind(t_kind, t_bytes.Out()))
            SetData(p_data, t_bytes.Get());
        break;
    }
    case kFormBMP:
        if (p_board.CopyAsBMP(t_bytes.Out()))
            SetData(p_data, t_bytes.Get());
        break;
    case kFormFiles:
        if (p_board.CopyAsFileList(t_text.Out()))
        {
            // The board gives paths as text, while text/uri-list needs URIs; BringIn does the
            // reverse when reading.
            std::string t_uris = FileURIs(t_text.Get());
            SetBytes(p_data, t_uris.data(), t_uris.size());
        }
        break;
    case kFormObjects:
        if (p_board.CopyKind(kZVRawClipboardKindObjects, t_bytes.Out()))
            SetData(p_data, t_bytes.Get());
        break;
    case kFormStyled:
        if (p_board.CopyKind(kZVRawClipboardKindStyledText, t_bytes.Out()))
            SetData(p_data, t_bytes.Get());
        break;
    }
}
