// The typed clipboard over its store.
#include "engine/exec/clipboard.h"

#include <climits>
#include <cstring>

#include "engine/objects/clipboard_services.h"
#include "engine/objects/interface_settings.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/object_pickle.h"
#include "engine/stacks/object_templates.h"
#include "engine/text/field.h"
#include "engine/text/field_export.h"
#include "engine/text/field_html.h"
#include "engine/text/field_rtf.h"
#include "engine/text/field_styled_array.h"
#include "engine/text/paragraph.h"
#include "engine/text/styled_text.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"

namespace
{

// Adds and reads typed clipboard contents for two stores, the system clipboard and the drag board.
// Plain adds convert their input and file it through AddTyped and AddNamed under the type string
// of its kind. Styled input first becomes a paragraph list tied to the template field, which
// AddParagraphs then exports as pickle, RTF, HTML and text. Copies go the other way: they fetch
// data the store still owns, then decode or retain it, and styled copies that need converting meet
// in CopyAsParagraphs. System clipboard users must come through ZVClipboardGetSystem, as that is
// where the store is refreshed.
ZVClipboardStore &SystemStore()
{
    return g_interface_settings.system_clipboard;
}

ZVClipboardStore &DragStore()
{
    return g_interface_settings.drag_board;
}

// The constructor only keeps the function pointer, so building these statics reads nothing of
// g_interface_settings, whatever order static objects are initialised in. The store is looked up
// again on each use.
ZVClipboard s_system(SystemStore, false);
ZVClipboard s_drag_board(DragStore, true);

// The cast is unchecked, so the template kept for the field kind must really be a ZVField. A null
// template stays null, and the methods that start a conversion test for it.
ZVField *TemplateField()
{
    return static_cast<ZVField *>(ZVEngineGetTemplate(kZVTemplateKindField));
}

// A kind with no known type string, or null data, answers false before the store is touched.
// Callers can therefore pass on the result of a failed conversion without a test of their own.
bool AddNamed(ZVClipboardStore &x_store, uint32_t p_kind, ZVDataRef p_data)
{
    const char *t_type = ZVRawClipboardGetKnownTypeString(p_kind);
    ZVAutoRelease<ZVStringRef> t_name;
    return t_type != nullptr && p_data != nullptr && ZVStringCreateWithCString(t_type, t_name.Out()) &&
           ZVRawClipboardAddRepresentation(x_store, t_name.Get(), p_data);
}

// Text of another program or line ends of another kind read with line feeds only.
bool NormalizeText(ZVStringRef p_text, ZVStringRef &r_text)
{
    // Paragraph separators become line feeds but line separators become vertical tabs, so a break
    // inside a paragraph stays distinct from the end of one.
    return ZVStringNormalizeLineEndings(p_text, kZVStringLineEndingLF,
                                        kZVStringLineEndingParagraphSeparatorToLF | kZVStringLineEndingLineSeparatorToVT,
                                        r_text, nullptr);
}

bool StartsWith(ZVDataRef p_data, const char *p_bytes, uint32_t p_length)
{
    // The length is compared first, so memcmp does not read past the end of data shorter than the
    // signature.
    return ZVDataGetLength(p_data) >= p_length && memcmp(ZVDataGetBytePtr(p_data), p_bytes, p_length) == 0;
}

// The paragraphs of a styled-text pickle, now the template field's; null when the data holds no styled
// text (any other object read is deleted).
ZVParagraph *ParagraphsOfPickle(ZVDataRef p_pickle)
{
    ZVField *t_field = TemplateField();
    ZVObjectPickleResult t_result;
    if (t_field == nullptr || p_pickle == nullptr || !ZVObjectPickleRead(p_pickle, nullptr, t_result))
        return nullptr;
    ZVParagraph *t_paragraphs = nullptr;
    bool t_found = false;
    // The loop runs to the end even after the styled text is found, because it also deletes the
    // objects; leaving early would leak the rest.
    for (uint32_t i = 0; i < t_result.count; i++)
    {
        ZVStyledText *t_holder = dynamic_cast<ZVStyledText *>(t_result.objects[i]);
        if (t_holder != nullptr && !t_found)
        {
            t_found = true;
            // The list must leave the holder before the holder is deleted below, as it is returned
            // to the caller.
            t_paragraphs = t_holder->TakeParagraphs(t_field);
            // A holder with no paragraph stands for empty text: one empty paragraph.
            if (t_paragraphs == nullptr)
                ZVParagraphListCreateWithText(kZVEmptyString, t_field, t_paragraphs);
        }
        delete t_result.objects[i];
    }
    ZVObjectPickleResultFree(t_result);
    return t_paragraphs;
}

// A pickled holder of the paragraphs; they stay the caller's.
bool PickleParagraphs(ZVParagraph *&x_paragraphs, ZVDataRef &r_pickle)
{
    // The holder only borrows the list for the length of the call, to give the pickler an object
    // to write.
    ZVStyledText t_holder;
    t_holder.SetParagraphs(x_paragraphs);
    bool t_ok = ZVObjectPickleToData(&t_holder, nullptr, r_pickle);
    // Taken back whether or not pickling worked, and before the holder goes out of scope. The
    // caller's pointer is set anew from what the holder returns.
    x_paragraphs = t_holder.TakeParagraphs(TemplateField());
    return t_ok;
}

} // namespace

ZVClipboard &ZVClipboardGetSystem()
{
    // The refresh happens here and not in the methods, so a reference kept for long does not pick
    // up later changes until this is called again.
    g_zv_clipboard_services->refresh_system();
    return s_system;
}

ZVClipboard &ZVClipboardGetDragBoard()
{
    return s_drag_board;
}

bool ZVClipboard::IsEmpty() const
{
    return !Store().has_item && Store().private_data == nullptr;
}

void ZVClipboard::Clear()
{
    Store().Release();
}

bool ZVClipboard::AddTyped(uint32_t p_kind, ZVDataRef p_data)
{
    return AddNamed(Store(), p_kind, p_data);
}

// The UTF-16 form holds any text; the native form holds what has a native character and "?" for the rest,
// so that a text beyond the native set still leaves both forms (a strict native encoding would fail after
// the UTF-16 form was stored and report the whole add as failed).
bool ZVClipboard::AddTextToItem(ZVStringRef p_text)
{
    ZVAutoRelease<ZVDataRef> t_utf16;
    // UTF-16 is stored first. If the native form then fails, the answer is false but the UTF-16
    // text stays in the store.
    if (!ZVStringEncode(p_text, kZVStringEncodingUTF16, false, t_utf16.Out()) ||
        !AddTyped(kZVRawClipboardKindUTF16Text, t_utf16.Get()))
        return false;
    char_t *t_chars = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringConvertToNative(p_text, t_chars, t_count))
        return false;
    ZVAutoRelease<ZVDataRef> t_native;
    bool t_ok = ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(t_chars), t_count, t_native.Out());
    // The data made above does not take over the buffer, so it is freed here on success and
    // failure alike. The RTF code uses the releasing variant instead and frees nothing itself.
    ZVMemoryDeallocate(t_chars);
    return t_ok && AddTyped(kZVRawClipboardKindNativeText, t_native.Get());
}

// Only styled kinds trigger the clearing; an image already there stays beside the new text.
// AddParagraphs must use AddTextToItem and not this method for its own text, or the pickle, RTF
// and HTML it had just stored would be cleared again.
bool ZVClipboard::AddText(ZVStringRef p_text)
{
    // New plain text replaces earlier styled content.
    if (HasStyledTextOrConvertible())
        Store().ClearItem();
    // Set after the possible clearing, so that the mark stands for the item that receives the new
    // text.
    Store().has_item = true;
    return AddTextToItem(p_text);
}

bool ZVClipboard::AddParagraphs(ZVParagraph *p_paragraphs, ZVDataRef p_pickle)
{
    ZVField *t_field = TemplateField();
    if (p_paragraphs == nullptr || t_field == nullptr)
    {
        // The list was handed over with the call, so it is deleted on refusal too; the caller must
        // not touch it afterwards in either case.
        ZVParagraphListDelete(p_paragraphs);
        return false;
    }
    Store().has_item = true;
    // Declared at method level because p_pickle may point to this data until it has been stored; a
    // narrower scope would release it too early.
    ZVAutoRelease<ZVDataRef> t_made;
    if (p_pickle == nullptr && PickleParagraphs(p_paragraphs, t_made.Out()))
        p_pickle = t_made.Get();
    ZVAutoRelease<ZVStringRef> t_rtf, t_html, t_text;
    // From here each form is tried only if the one before was stored. A failure leaves the earlier
    // forms in place: if the HTML export fails, the pickle and RTF remain, no text is added and
    // the answer is false.
    bool t_ok = p_pickle != nullptr && AddTyped(kZVRawClipboardKindStyledText, p_pickle);
    // The range from 0 to INT32_MAX covers the whole list, here and in the exports below.
    t_ok = t_ok && ZVFieldExportRTF(t_field, p_paragraphs, 0, INT32_MAX, t_rtf.Out());
    if (t_ok)
    {
        char_t *t_chars = nullptr;
        uint32_t t_count = 0;
        ZVAutoRelease<ZVDataRef> t_data;
        t_ok = ZVStringConvertToNative(t_rtf.Get(), t_chars, t_count) &&
               ZVDataCreateWithBytesAndRelease(reinterpret_cast<byte_t *>(t_chars), t_count, t_data.Out()) &&
               AddRTF(t_data.Get());
    }
    t_ok = t_ok && ZVFieldExportHTML(t_field, p_paragraphs, 0, INT32_MAX, false, t_html.Out()) && AddHTML(t_html.Get());
    t_ok = t_ok && ZVFieldExportPlainTextFrom(p_paragraphs, 0, INT32_MAX, t_text.Out()) && AddTextToItem(t_text.Get());
    // No path returns between the first export and this line, so the list is deleted exactly once.
    ZVParagraphListDelete(p_paragraphs);
    return t_ok;
}

// This is a full read of the pickle, not a look at its header, so testing before AddStyledText
// reads the data twice. A holder without paragraphs still counts as styled text, since it yields
// one empty paragraph.
bool ZVClipboard::IsStyledTextPickle(ZVDataRef p_data)
{
    ZVParagraph *t_paragraphs = ParagraphsOfPickle(p_data);
    bool t_is = t_paragraphs != nullptr;
    ZVParagraphListDelete(t_paragraphs);
    return t_is;
}

bool ZVClipboard::AddStyledText(ZVDataRef p_pickle)
{
    ZVParagraph *t_paragraphs = ParagraphsOfPickle(p_pickle);
    // The pickle is checked by reading it before anything is stored, and is then filed as given;
    // the paragraphs serve only to make the other forms.
    return t_paragraphs != nullptr && AddParagraphs(t_paragraphs, p_pickle);
}

// The RTF is imported and every form is made afresh, so the RTF stored is the engine's export and
// not the caller's bytes. AddRTF is the one that stores them unchanged, without the other forms. A
// failed import gives a null list, which AddParagraphs turns into false.
bool ZVClipboard::AddRTFText(ZVDataRef p_rtf)
{
    ZVAutoRelease<ZVStringRef> t_text;
    ZVField *t_field = TemplateField();
    if (t_field == nullptr || !ZVStringDecode(p_rtf, kZVStringEncodingNative, false, t_text.Out()))
        return false;
    return AddParagraphs(ZVFieldImportRTF(t_field, t_text.Get()));
}

bool ZVClipboard::AddHTMLText(ZVStringRef p_html)
{
    ZVField *t_field = TemplateField();
    return t_field != nullptr && AddParagraphs(ZVFieldImportHTML(t_field, p_html));
}

bool ZVClipboard::AddStyledTextArray(ZVExecContext &x_context, ZVArrayRef p_array)
{
    ZVField *t_field = TemplateField();
    return t_field != nullptr && AddParagraphs(ZVFieldImportStyledArray(x_context, t_field, p_array));
}

bool ZVClipboard::AddRTF(ZVDataRef p_rtf)
{
    return AddTyped(kZVRawClipboardKindRTF, p_rtf);
}

// The fragment is encoded as UTF-8 and then wrapped for the clipboard; CopyAsHTML undoes both
// steps in reverse order, so the two must change together.
bool ZVClipboard::AddHTML(ZVStringRef p_html)
{
    ZVAutoRelease<ZVDataRef> t_utf8, t_wrapped;
    return ZVStringEncode(p_html, kZVStringEncodingUTF8, false, t_utf8.Out()) &&
           ZVRawClipboardEncodeHTMLFragment(t_utf8.Get(), t_wrapped.Out()) &&
           AddTyped(kZVRawClipboardKindHTML, t_wrapped.Get());
}

bool ZVClipboard::AddKind(uint32_t p_kind, ZVDataRef p_data)
{
    return AddTyped(p_kind, p_data);
}

bool ZVClipboard::AddBMP(ZVDataRef p_bmp)
{
    ZVAutoRelease<ZVDataRef> t_dib;
    return ZVRawClipboardEncodeBMP(p_bmp, t_dib.Out()) && AddTyped(kZVRawClipboardKindBitmapV5, t_dib.Get());
}

// PNG, GIF and JPEG data is stored byte for byte, while BMP data is converted by AddBMP. Empty
// data fails each length test and ends in false.
bool ZVClipboard::AddImage(ZVDataRef p_data)
{
    if (StartsWith(p_data, "\x89PNG\r\n\x1a\n", 8))
        return AddTyped(kZVRawClipboardKindPNG, p_data);
    if (StartsWith(p_data, "GIF87a", 6) || StartsWith(p_data, "GIF89a", 6))
        return AddTyped(kZVRawClipboardKindGIF, p_data);
    if (StartsWith(p_data, "\xff\xd8", 2))
        return AddTyped(kZVRawClipboardKindJPEG, p_data);
    if (StartsWith(p_data, "BM", 2))
        return AddBMP(p_data);
    return false;
}

bool ZVClipboard::AddFileList(ZVStringRef p_paths)
{
    ZVAutoRelease<ZVDataRef> t_list;
    if (!ZVRawClipboardEncodeFileList(p_paths, t_list.Out()) || !AddTyped(kZVRawClipboardKindFileList, t_list.Get()))
        return false;
    // The paths serve as text only when no text is there, so text added before the file list is
    // kept.
    return HasText() || AddTextToItem(p_paths);
}

// Passing null drops the old value but still marks an item, so IsEmpty answers false afterwards;
// Clear is the way to an empty clipboard.
void ZVClipboard::SetPrivateData(ZVValueRef p_value)
{
    ZVValueRef t_old = Store().private_data;
    // The new value is retained before the old one is released, so setting the same value again
    // cannot free it in between.
    Store().private_data = p_value != nullptr ? ZVValueRetain(p_value) : nullptr;
    ZVValueRelease(t_old);
    // The clipboard is taken over: an empty item stands for the engine's contents.
    Store().has_item = true;
}

bool ZVClipboard::Has(uint32_t p_kind) const
{
    return ZVRawClipboardFetch(Store(), ZVRawClipboardGetKnownTypeString(p_kind)) != nullptr;
}

bool ZVClipboard::HasText() const
{
    return Has(kZVRawClipboardKindUTF8Text) || Has(kZVRawClipboardKindUTF16Text) || Has(kZVRawClipboardKindNativeText);
}

bool ZVClipboard::HasStyledTextOrConvertible() const
{
    return Has(kZVRawClipboardKindStyledText) || Has(kZVRawClipboardKindRTF) || Has(kZVRawClipboardKindHTML);
}

bool ZVClipboard::HasTextOrConvertible() const
{
    return HasText() || HasStyledTextOrConvertible() || HasFileList();
}

bool ZVClipboard::HasBitmap() const
{
    return Has(kZVRawClipboardKindBitmap) || Has(kZVRawClipboardKindBitmapV5);
}

bool ZVClipboard::HasImage() const
{
    return Has(kZVRawClipboardKindPNG) || Has(kZVRawClipboardKindGIF) || Has(kZVRawClipboardKindJPEG) || HasBitmap();
}

bool ZVClipboard::HasFileList() const
{
    return Has(kZVRawClipboardKindFileURL) || Has(kZVRawClipboardKindFileList);
}

bool ZVClipboard::CopyKind(uint32_t p_kind, ZVDataRef &r_data) const
{
    ZVDataRef t_data = ZVRawClipboardFetch(Store(), ZVRawClipboardGetKnownTypeString(p_kind));
    if (t_data == nullptr)
        return false;
    // The fetched data belongs to the store, so the caller gets a reference of its own. On failure
    // r_data is left alone, which lets CopyAsImage try one kind after another.
    r_data = static_cast<ZVDataRef>(ZVValueRetain(t_data));
    return true;
}

bool ZVClipboard::CopyAsText(ZVStringRef &r_text) const
{
    // The order is the preference. Text added by this class has UTF-16 and native forms, so it is
    // read back from UTF-16 and characters the native form holds as "?" survive.
    static const struct
    {
        uint32_t kind;
        ZVStringEncoding encoding;
    } kTextKinds[] = {{kZVRawClipboardKindUTF8Text, kZVStringEncodingUTF8},
                      {kZVRawClipboardKindUTF16Text, kZVStringEncodingUTF16},
                      {kZVRawClipboardKindNativeText, kZVStringEncodingNative}};
    for (const auto &t_kind : kTextKinds)
    {
        ZVDataRef t_data = ZVRawClipboardFetch(Store(), ZVRawClipboardGetKnownTypeString(t_kind.kind));
        if (t_data == nullptr)
            continue;
        ZVAutoRelease<ZVStringRef> t_text;
        // The first form present decides: if it cannot be decoded the answer is false, and the
        // later kinds and the file list are not tried.
        return ZVStringDecode(t_data, t_kind.encoding, false, t_text.Out()) && NormalizeText(t_text.Get(), r_text);
    }
    return CopyAsFileList(r_text);
}

bool ZVClipboard::CopyAsFileList(ZVStringRef &r_paths) const
{
    ZVDataRef t_data = ZVRawClipboardFetch(Store(), ZVRawClipboardGetKnownTypeString(kZVRawClipboardKindFileList));
    return t_data != nullptr && ZVRawClipboardDecodeFileList(t_data, r_paths);
}

bool ZVClipboard::CopyAsHTML(ZVStringRef &r_html) const
{
    ZVDataRef t_data = ZVRawClipboardFetch(Store(), ZVRawClipboardGetKnownTypeString(kZVRawClipboardKindHTML));
    ZVAutoRelease<ZVDataRef> t_html;
    return t_data != nullptr && ZVRawClipboardDecodeHTML(t_data, t_html.Out()) &&
           ZVStringDecode(t_html.Get(), kZVStringEncodingUTF8, false, r_html);
}

bool ZVClipboard::CopyAsBMP(ZVDataRef &r_bmp) const
{
    ZVDataRef t_dib = ZVRawClipboardFetch(Store(), ZVRawClipboardGetKnownTypeString(kZVRawClipboardKindBitmapV5));
    // The older bitmap kind is only a fallback; AddBMP writes the V5 kind alone.
    if (t_dib == nullptr)
        t_dib = ZVRawClipboardFetch(Store(), ZVRawClipboardGetKnownTypeString(kZVRawClipboardKindBitmap));
    return t_dib != nullptr && ZVRawClipboardDecodeBMP(t_dib, r_bmp);
}

bool ZVClipboard::CopyAsImage(ZVDataRef &r_data) const
{
    return CopyKind(kZVRawClipboardKindPNG, r_data) || CopyKind(kZVRawClipboardKindJPEG, r_data) ||
           CopyKind(kZVRawClipboardKindGIF, r_data) || CopyAsBMP(r_data);
}

ZVParagraph *ZVClipboard::CopyAsParagraphs() const
{
    ZVField *t_field = TemplateField();
    if (t_field == nullptr)
        return nullptr;
    // A stored pickle that does not read as styled text is passed over, and the RTF is tried next.
    if (ZVDataRef t_pickle = ZVRawClipboardFetch(Store(), ZVRawClipboardGetKnownTypeString(kZVRawClipboardKindStyledText)))
        if (ZVParagraph *t_paragraphs = ParagraphsOfPickle(t_pickle))
            return t_paragraphs;
    ZVDataRef t_rtf = ZVRawClipboardFetch(Store(), ZVRawClipboardGetKnownTypeString(kZVRawClipboardKindRTF));
    if (t_rtf != nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        // RTF that is present settles the result: a failed decode or import gives null rather than
        // a turn to the HTML or text.
        return ZVStringDecode(t_rtf, kZVStringEncodingNative, false, t_text.Out())
                   ? ZVFieldImportRTF(t_field, t_text.Get())
                   : nullptr;
    }
    ZVAutoRelease<ZVStringRef> t_html;
    // Has is asked separately so that HTML which is there but cannot be decoded gives null,
    // instead of being taken for missing and replaced by the plain text.
    if (Has(kZVRawClipboardKindHTML))
        return CopyAsHTML(t_html.Out()) ? ZVFieldImportHTML(t_field, t_html.Get()) : nullptr;
    ZVAutoRelease<ZVStringRef> t_text;
    ZVParagraph *t_paragraphs = nullptr;
    // CopyAsText falls back to the file list, so copied files arrive here as paragraphs of their
    // paths.
    if (!CopyAsText(t_text.Out()) || !ZVParagraphListCreateWithText(t_text.Get(), t_field, t_paragraphs))
        return nullptr;
    return t_paragraphs;
}

// The RTF is always exported anew from the paragraphs, even when the store holds RTF; CopyKind
// returns the stored bytes.
bool ZVClipboard::CopyAsRTFText(ZVDataRef &r_rtf) const
{
    ZVParagraph *t_paragraphs = CopyAsParagraphs();
    ZVAutoRelease<ZVStringRef> t_rtf;
    bool t_ok = t_paragraphs != nullptr && ZVFieldExportRTF(TemplateField(), t_paragraphs, 0, INT32_MAX, t_rtf.Out());
    ZVParagraphListDelete(t_paragraphs);
    char_t *t_chars = nullptr;
    uint32_t t_count = 0;
    return t_ok && ZVStringConvertToNative(t_rtf.Get(), t_chars, t_count) &&
           ZVDataCreateWithBytesAndRelease(reinterpret_cast<byte_t *>(t_chars), t_count, r_rtf);
}

bool ZVClipboard::CopyAsHTMLText(ZVStringRef &r_html) const
{
    ZVParagraph *t_paragraphs = CopyAsParagraphs();
    bool t_ok = t_paragraphs != nullptr && ZVFieldExportHTML(TemplateField(), t_paragraphs, 0, INT32_MAX, false, r_html);
    ZVParagraphListDelete(t_paragraphs);
    return t_ok;
}

bool ZVClipboard::CopyAsStyledTextArray(ZVExecContext &, ZVArrayRef &r_array) const
{
    ZVParagraph *t_paragraphs = CopyAsParagraphs();
    bool t_ok = t_paragraphs != nullptr &&
                ZVFieldExportStyledArray(TemplateField(), t_paragraphs, 0, INT32_MAX, false, false, r_array);
    ZVParagraphListDelete(t_paragraphs);
    return t_ok;
}

bool ZVClipboard::CopyAsStyledText(ZVDataRef &r_pickle) const
{
    // A stored pickle is returned without being read, so this answer alone does not prove that the
    // data is styled text.
    if (CopyKind(kZVRawClipboardKindStyledText, r_pickle))
        return true;
    ZVParagraph *t_paragraphs = CopyAsParagraphs();
    // PickleParagraphs hands the list back even when it fails, so the delete below is right for
    // both outcomes.
    bool t_ok = t_paragraphs != nullptr && PickleParagraphs(t_paragraphs, r_pickle);
    ZVParagraphListDelete(t_paragraphs);
    return t_ok;
}

bool ZVClipboard::CopyPrivateData(ZVValueRef &r_value) const
{
    if (Store().private_data == nullptr)
        return false;
    r_value = ZVValueRetain(Store().private_data);
    return true;
}
