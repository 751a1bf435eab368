/*
 * Translates between the type strings of the clipboard store and the MIME types of the desktop,
 * and converts the data along with the name. One table pairs the names and gives each pair a
 * conversion, which ToDesktop applies on reading and ToStore on writing. The kind of name given
 * decides what happens: a MIME type uses its row's conversion, while a store type or an unlisted
 * name passes the bytes through unchanged. Listed names are compared without regard to case. The
 * table is constant, so the only state that changes is the store passed in.
 */
#include "engine/exec/raw_clipboard_names.h"

#include <string>

#include "engine/exec/raw_clipboard.h"
#include "engine/exec/uri_list.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{

enum Conversion : uint32_t
{
    kSame = 0,
    // Unicode text: UTF-16 in the store, UTF-8 on the desktop.
    kUTF16 = 1,
    // HTML: the store's block with its offsets header, the desktop's document between StartHTML and EndHTML.
    kHTML = 2,
    // Bitmaps: a device-independent bitmap in the store, a BMP file on the desktop.
    kBitmap = 3,
    // File lists: the store's header and NUL-separated paths, the desktop's file URIs a line each.
    kFileList = 4,
};

// Searches return the first row that matches. A second MIME type for a store type needs the alias
// mark, which ByStoreType skips: Rich Text Format is listed as text/rtf, though application/rtf
// reads and writes it too.
const ZVRawClipboardName kNames[] = {
    {"CF_UNICODETEXT", "text/plain;charset=utf-8", kUTF16, false},
    {"CF_TEXT", "text/plain", kSame, false},
    {"Rich Text Format", "text/rtf", kSame, false},
    {"Rich Text Format", "application/rtf", kSame, true},
    {"HTML Format", "text/html", kHTML, false},
    {"PNG", "image/png", kSame, false},
    {"GIF", "image/gif", kSame, false},
    {"JFIF", "image/jpeg", kSame, false},
    {"CF_TIFF", "image/tiff", kSame, false},
    {"CF_METAFILEPICT", "image/x-wmf", kSame, false},
    {"CF_ENHMETAFILE", "image/x-emf", kSame, false},
    {"CF_DIBV5", "image/bmp", kBitmap, false},
    {"com.kelmot.sovrathine.objects/1", "application/x-quorvane-objects", kSame, false},
    {"com.kelmot.sovrathine.text/styled/1", "application/x-quorvane-styled-text", kSame, false},
    {"CF_HDROP", "text/uri-list", kFileList, false},
};

bool Is(ZVStringRef p_name, const char *p_table)
{
    return ZVStringIsEqualToCString(p_name, p_table, kZVStringOptionCaseless);
}

const ZVRawClipboardName *ByStoreType(ZVStringRef p_name)
{
    for (const ZVRawClipboardName &t_row : kNames)
        if (!t_row.alias && Is(p_name, t_row.store_type))
            return &t_row;
    return nullptr;
}

const ZVRawClipboardName *ByMIMEType(ZVStringRef p_name)
{
    for (const ZVRawClipboardName &t_row : kNames)
        if (Is(p_name, t_row.mime_type))
            return &t_row;
    return nullptr;
}

// The stored representation of a table's type, whatever the case it was stored in.
ZVDataRef FetchStoreType(const ZVClipboardStore &p_store, const char *p_type)
{
    if (!p_store.has_item)
        return nullptr;
    for (uint32_t i = 0; i < p_store.count; i++)
        if (Is(p_store.representations[i].type, p_type))
            return p_store.representations[i].data;
    return nullptr;
}

bool Text(ZVDataRef p_data, ZVStringEncoding p_encoding, ZVStringRef &r_text)
{
    return ZVStringCreateWithBytes(ZVDataGetBytePtr(p_data), ZVDataGetLength(p_data), p_encoding, false, r_text);
}

std::string UTF8(ZVStringRef p_text)
{
    // The converted text is a separate buffer that has to be freed once copied. A failed
    // conversion and an empty text both come back as an empty string.
    char *t_utf8 = nullptr;
    if (!ZVStringConvertToUTF8String(p_text, t_utf8) || t_utf8 == nullptr)
        return std::string();
    std::string t_result = t_utf8;
    ZVMemoryDeleteArray(t_utf8);
    return t_result;
}

bool ToDesktop(uint32_t p_conversion, ZVDataRef p_stored, ZVDataRef &r_data)
{
    ZVAutoRelease<ZVStringRef> t_text;
    switch (p_conversion)
    {
    case kUTF16:
        return Text(p_stored, kZVStringEncodingUTF16, t_text.Out()) &&
               ZVStringEncode(t_text.Get(), kZVStringEncodingUTF8, false, r_data);
    case kHTML:
        return ZVRawClipboardDecodeHTML(p_stored, r_data);
    case kBitmap:
        return ZVRawClipboardDecodeBMP(p_stored, r_data);
    case kFileList:
    {
        if (!ZVRawClipboardDecodeFileList(p_stored, t_text.Out()))
            return false;
        std::string t_uris = ZVURIListOfPaths(UTF8(t_text.Get()));
        return ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(t_uris.data()), uint32_t(t_uris.size()), r_data);
    }
    default:
        // The same object is handed out with one more reference, so that callers release the
        // result in the same way after every conversion.
        r_data = static_cast<ZVDataRef>(ZVValueRetain(p_stored));
        return true;
    }
}

bool ToStore(uint32_t p_conversion, ZVDataRef p_given, ZVDataRef &r_data)
{
    ZVAutoRelease<ZVStringRef> t_text;
    switch (p_conversion)
    {
    case kUTF16:
        return Text(p_given, kZVStringEncodingUTF8, t_text.Out()) &&
               ZVStringEncode(t_text.Get(), kZVStringEncodingUTF16, false, r_data);
    // Reading this back as text/html gives the whole document, not the bare fragment: 5 bytes
    // written return as 71, with 33 bytes of markup on each side.
    case kHTML:
        return ZVRawClipboardEncodeHTMLFragment(p_given, r_data);
    case kBitmap:
    {
        // Only a BMP file has the file header the store's form leaves off.
        const byte_t *t_bytes = ZVDataGetBytePtr(p_given);
        return ZVDataGetLength(p_given) > 14 && t_bytes[0] == 'B' && t_bytes[1] == 'M' &&
               ZVRawClipboardEncodeBMP(p_given, r_data);
    }
    case kFileList:
    {
        // The bytes need not end in a NUL, so the length is passed.
        std::string t_list(reinterpret_cast<const char *>(ZVDataGetBytePtr(p_given)), ZVDataGetLength(p_given));
        std::string t_paths = ZVPathsOfURIList(t_list);
        return ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_paths.data()), uint32_t(t_paths.size()),
                                       kZVStringEncodingUTF8, false, t_text.Out()) &&
               ZVRawClipboardEncodeFileList(t_text.Get(), r_data);
    }
    default:
        r_data = static_cast<ZVDataRef>(ZVValueRetain(p_given));
        return true;
    }
}

} // namespace

const ZVRawClipboardName *ZVRawClipboardNames(uint32_t &r_count)
{
    // Counted from the table itself, so a new row needs no change here.
    r_count = uint32_t(sizeof(kNames) / sizeof(kNames[0]));
    return kNames;
}

bool ZVRawClipboardCopyListedName(ZVStringRef p_store_type, ZVStringRef &r_name)
{
    if (const ZVRawClipboardName *t_row = ByStoreType(p_store_type))
        return ZVStringCreateWithCString(t_row->mime_type, r_name);
    r_name = static_cast<ZVStringRef>(ZVValueRetain(p_store_type));
    return true;
}

bool ZVRawClipboardRead(const ZVClipboardStore &p_store, ZVStringRef p_name, ZVDataRef &r_data)
{
    // Cleared first, so that the returns for a missing name or representation leave null.
    r_data = nullptr;
    if (p_name == nullptr)
        return false;
    // The store's own names bypass the row's conversion: "HTML Format" gives the block with its
    // offsets header, while "text/html" gives only the document inside it.
    if (const ZVRawClipboardName *t_row = ByStoreType(p_name))
    {
        ZVDataRef t_stored = FetchStoreType(p_store, t_row->store_type);
        return t_stored != nullptr && ToDesktop(kSame, t_stored, r_data);
    }
    if (const ZVRawClipboardName *t_row = ByMIMEType(p_name))
    {
        ZVDataRef t_stored = FetchStoreType(p_store, t_row->store_type);
        return t_stored != nullptr && ToDesktop(t_row->conversion, t_stored, r_data);
    }
    // A name outside the table has to match the stored type exactly, case included.
    ZVDataRef t_stored = ZVRawClipboardFetchString(p_store, p_name);
    return t_stored != nullptr && ToDesktop(kSame, t_stored, r_data);
}

bool ZVRawClipboardWrite(ZVClipboardStore &x_store, ZVStringRef p_name, ZVDataRef p_data)
{
    if (p_name == nullptr || p_data == nullptr)
        return false;
    // The conversion is settled before the store types are searched, so a row found only by its
    // store type leaves it at kSame and the data is stored as given.
    const ZVRawClipboardName *t_row = ByMIMEType(p_name);
    uint32_t t_conversion = t_row != nullptr ? t_row->conversion : kSame;
    if (t_row == nullptr)
        t_row = ByStoreType(p_name);
    // A listed name is stored under the table's spelling whichever name was given: image/bmp goes
    // in as CF_DIBV5.
    ZVAutoRelease<ZVStringRef> t_type;
    ZVAutoRelease<ZVDataRef> t_data;
    if (t_row == nullptr)
        t_type.Out() = static_cast<ZVStringRef>(ZVValueRetain(p_name));
    else if (!ZVStringCreateWithCString(t_row->store_type, t_type.Out()))
        return false;
    // Conversion comes first, so data that does not convert leaves the store untouched. The store
    // retains both values for itself, and the references held here are dropped on return.
    return ToStore(t_conversion, p_data, t_data.Out()) &&
           ZVRawClipboardAddRepresentation(x_store, t_type.Get(), t_data.Get());
}
