// The store under a clipboard: one item whose representations are named by the platform's type strings,
// the table of those strings by kind, and the conversions between the engine's data and the transfer forms
// other programs read (file lists, HTML fragments, device-independent bitmaps).
#pragma once

#include <cstdint>

#include "engine/objects/interface_settings.h"
#include "foundation/value.h"

// The kinds of representation, by number (those without a type string do not exist on this platform).
enum ZVRawClipboardKind : uint32_t
{
    kZVRawClipboardKindUTF8Text = 0,
    kZVRawClipboardKindUTF16Text = 1,
    kZVRawClipboardKindNativeText = 4,
    kZVRawClipboardKindRTF = 5,
    kZVRawClipboardKindHTML = 6,
    kZVRawClipboardKindPNG = 7,
    kZVRawClipboardKindGIF = 8,
    kZVRawClipboardKindJPEG = 9,
    kZVRawClipboardKindTIFF = 10,
    kZVRawClipboardKindWinMetafile = 11,
    kZVRawClipboardKindWinEnhancedMetafile = 12,
    kZVRawClipboardKindBitmap = 13,
    kZVRawClipboardKindBitmapV5 = 14,
    kZVRawClipboardKindObjects = 15,
    kZVRawClipboardKindStyledText = 16,
    kZVRawClipboardKindFileURL = 17,
    kZVRawClipboardKindFileList = 18,
    kZVRawClipboardKindCount = 21,
};

// The type string of the kind (a C string of the table), or null for a kind without one.
const char *ZVRawClipboardGetKnownTypeString(uint32_t p_kind);

// ---- The store.

// The representation whose type string equals the given one exactly; borrowed, null when none.
ZVDataRef ZVRawClipboardFetch(const ZVClipboardStore &p_store, const char *p_type);
ZVDataRef ZVRawClipboardFetchString(const ZVClipboardStore &p_store, ZVStringRef p_type);
// Replaces the representation of that type (compared caselessly) or appends one; creates the item.
bool ZVRawClipboardAddRepresentation(ZVClipboardStore &x_store, ZVStringRef p_type, ZVDataRef p_data);

// ---- Transfer forms.

// Paths separated by line feeds to a 20-byte DROPFILES header and the paths as UTF-16, each ending in a
// NUL, then a final NUL; and back (the header's offset and wide flag say where and how the paths are).
bool ZVRawClipboardEncodeFileList(ZVStringRef p_paths, ZVDataRef &r_data);
bool ZVRawClipboardDecodeFileList(ZVDataRef p_data, ZVStringRef &r_paths);
// A UTF-8 HTML fragment wrapped with the offsets header other programs read; and the HTML between
// StartHTML and EndHTML of such a block (empty when either is missing).
bool ZVRawClipboardEncodeHTMLFragment(ZVDataRef p_fragment, ZVDataRef &r_data);
bool ZVRawClipboardDecodeHTML(ZVDataRef p_data, ZVDataRef &r_html);
// A BMP file to a device-independent bitmap (its 14-byte file header removed); and back, the pixel offset
// of the new file header computed from the bitmap's own header, its masks and its colour table. False for
// a bitmap whose header does not fit in it.
bool ZVRawClipboardEncodeBMP(ZVDataRef p_bmp, ZVDataRef &r_dib);
bool ZVRawClipboardDecodeBMP(ZVDataRef p_dib, ZVDataRef &r_bmp);
