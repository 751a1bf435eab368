// The clipboard store and its transfer forms.
#include "engine/exec/raw_clipboard.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/data.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{

// By kind: the names the platform gives each representation.
const char *const kTypeStrings[kZVRawClipboardKindCount] = {
    nullptr,
    "CF_UNICODETEXT",
    nullptr,
    nullptr,
    "CF_TEXT",
    "Rich Text Format",
    "HTML Format",
    "PNG",
    "GIF",
    "JFIF",
    "CF_TIFF",
    "CF_METAFILEPICT",
    "CF_ENHMETAFILE",
    "CF_DIB",
    "CF_DIBV5",
    "com.kelmot.sovrathine.objects/1",
    "com.kelmot.sovrathine.text/styled/1",
    nullptr,
    "CF_HDROP",
    nullptr,
    nullptr,
};

// Writes the low byte first whatever the host's byte order. The four bytes must already exist in
// the vector, since nothing here grows it.
void PutUInt32(std::vector<uint8_t> &x_bytes, size_t p_at, uint32_t p_value)
{
    for (int i = 0; i < 4; i++)
        x_bytes[p_at + i] = uint8_t(p_value >> (8 * i));
}

// Built from single bytes, so the address needs no alignment and the host's byte order does not
// matter. The caller has to check that four bytes are there.
uint32_t GetUInt32(const uint8_t *p_bytes)
{
    return uint32_t(p_bytes[0]) | uint32_t(p_bytes[1]) << 8 | uint32_t(p_bytes[2]) << 16 | uint32_t(p_bytes[3]) << 24;
}

uint16_t GetUInt16(const uint8_t *p_bytes)
{
    return uint16_t(p_bytes[0] | p_bytes[1] << 8);
}

bool MakeData(const std::vector<uint8_t> &p_bytes, ZVDataRef &r_data)
{
    return ZVDataCreateWithBytes(p_bytes.data(), uint32_t(p_bytes.size()), r_data);
}

// A header line of an HTML block: a key up to the first colon (no CR, LF or '<' in it), a value up to the
// line's end (CR LF, CR or LF). False when the line has no end or does not parse.
bool ParseHeaderLine(const uint8_t *p_bytes, uint32_t p_length, uint32_t &x_at, std::string &r_key, std::string &r_value)
{
    // Works on a copy of the position, so that a failed parse leaves x_at where it was; r_key may
    // have changed by then.
    uint32_t t_at = x_at;
    while (t_at < p_length && p_bytes[t_at] != ':')
    {
        if (p_bytes[t_at] == '\r' || p_bytes[t_at] == '\n' || p_bytes[t_at] == '<')
            return false;
        t_at++;
    }
    if (t_at >= p_length)
        return false;
    r_key.assign(reinterpret_cast<const char *>(p_bytes + x_at), t_at - x_at);
    uint32_t t_value = ++t_at;
    while (t_at < p_length && p_bytes[t_at] != '\r' && p_bytes[t_at] != '\n')
        t_at++;
    if (t_at >= p_length)
        return false;
    r_value.assign(reinterpret_cast<const char *>(p_bytes + t_value), t_at - t_value);
    if (p_bytes[t_at] == '\r' && t_at + 1 < p_length && p_bytes[t_at + 1] == '\n')
        t_at++;
    x_at = t_at + 1;
    return true;
}

} // namespace

const char *ZVRawClipboardGetKnownTypeString(uint32_t p_kind)
{
    // The range check comes first, so that a number past the table gives null, as an entry without
    // a string does. ZVRawClipboardFetch accepts that null, so the result can go straight to it.
    return p_kind < kZVRawClipboardKindCount ? kTypeStrings[p_kind] : nullptr;
}

// The store keeps its own reference to the data returned. Adding the same type later releases it,
// so a caller that holds on to the data must retain it.
ZVDataRef ZVRawClipboardFetch(const ZVClipboardStore &p_store, const char *p_type)
{
    if (p_type == nullptr || !p_store.has_item)
        return nullptr;
    for (uint32_t i = 0; i < p_store.count; i++)
        if (ZVStringIsEqualToCString(p_store.representations[i].type, p_type, kZVStringOptionExact))
            return p_store.representations[i].data;
    return nullptr;
}

ZVDataRef ZVRawClipboardFetchString(const ZVClipboardStore &p_store, ZVStringRef p_type)
{
    if (p_type == nullptr || !p_store.has_item)
        return nullptr;
    for (uint32_t i = 0; i < p_store.count; i++)
        if (ZVStringIsEqualTo(p_store.representations[i].type, p_type, kZVStringOptionExact))
            return p_store.representations[i].data;
    return nullptr;
}

bool ZVRawClipboardAddRepresentation(ZVClipboardStore &x_store, ZVStringRef p_type, ZVDataRef p_data)
{
    if (p_type == nullptr || p_data == nullptr)
        return false;
    // Both fetches ignore a store without an item, so the flag has to be set for the new
    // representation to be found.
    x_store.has_item = true;
    for (uint32_t i = 0; i < x_store.count; i++)
    {
        ZVClipboardStore::Representation &t_rep = x_store.representations[i];
        if (ZVStringIsEqualTo(t_rep.type, p_type, kZVStringOptionCaseless))
        {
            // The new data is retained before the old is released, because both may be the same
            // object. The type string keeps the spelling it was first stored with.
            ZVDataRef t_old = t_rep.data;
            t_rep.data = static_cast<ZVDataRef>(ZVValueRetain(p_data));
            ZVValueRelease(t_old);
            return true;
        }
    }
    ZVStringRef t_type = static_cast<ZVStringRef>(ZVValueRetain(p_type));
    ZVDataRef t_data = static_cast<ZVDataRef>(ZVValueRetain(p_data));
    // A successful append leaves both references with the store; after a failed one they are still
    // ours to release.
    if (x_store.Append(t_type, t_data))
        return true;
    ZVValueRelease(t_type);
    ZVValueRelease(t_data);
    return false;
}

// ---- File lists.

bool ZVRawClipboardEncodeFileList(ZVStringRef p_paths, ZVDataRef &r_data)
{
    uint32_t t_length = ZVStringGetLength(p_paths);
    std::vector<uint8_t> t_bytes(20, 0);
    PutUInt32(t_bytes, 0, 20);
    PutUInt32(t_bytes, 16, 1);
    // Each line feed becomes the NUL that ends a path. Two paths of one letter each give three
    // units here, and with the two NULs added below the block is 20 + 10 = 30 bytes long. The
    // paths must have no blank line between them, as two NULs in a row end the list for a reader.
    for (uint32_t i = 0; i < t_length; i++)
    {
        unichar_t t_unit = ZVStringGetCharAtIndex(p_paths, i);
        if (t_unit == '\n')
            t_unit = 0;
        t_bytes.push_back(uint8_t(t_unit));
        t_bytes.push_back(uint8_t(t_unit >> 8));
    }
    for (int i = 0; i < 4; i++)
        t_bytes.push_back(0);
    return MakeData(t_bytes, r_data);
}

bool ZVRawClipboardDecodeFileList(ZVDataRef p_data, ZVStringRef &r_paths)
{
    const uint8_t *t_bytes = ZVDataGetBytePtr(p_data);
    uint32_t t_length = ZVDataGetLength(p_data);
    if (t_length < 20)
        return false;
    uint32_t t_offset = GetUInt32(t_bytes);
    bool t_wide = GetUInt32(t_bytes + 16) != 0;
    uint32_t t_unit_size = t_wide ? 2 : 1;
    if (t_offset > t_length)
        return false;
    // The characters up to the NUL that follows a NUL (one at the start counts as following one).
    std::vector<unichar_t> t_units;
    bool t_after_nul = true;
    // The bound covers the whole unit, so an odd last byte of wide text is not read, and a list
    // without its final NUL simply ends with the data.
    for (uint32_t t_at = t_offset; t_at + t_unit_size <= t_length; t_at += t_unit_size)
    {
        unichar_t t_unit = t_wide ? GetUInt16(t_bytes + t_at) : unichar_t(t_bytes[t_at]);
        if (t_unit == 0 && t_after_nul)
            break;
        t_after_nul = t_unit == 0;
        t_units.push_back(t_unit == 0 ? unichar_t('\n') : t_unit);
    }
    // Empty pieces are skipped: no blank lines, none at the end.
    std::vector<unichar_t> t_lines;
    for (unichar_t t_unit : t_units)
    {
        if (t_unit == '\n' && (t_lines.empty() || t_lines.back() == '\n'))
            continue;
        t_lines.push_back(t_unit);
    }
    if (!t_lines.empty() && t_lines.back() == '\n')
        t_lines.pop_back();
    // Narrow units are native bytes that were widened only for the loops above, so they go back to
    // bytes without loss.
    if (t_wide)
        return ZVStringCreateWithChars(t_lines.data(), uint32_t(t_lines.size()), r_paths);
    std::vector<char_t> t_native(t_lines.begin(), t_lines.end());
    return ZVStringCreateWithNativeChars(t_native.data(), uint32_t(t_native.size()), r_paths);
}

// ---- HTML fragments.

bool ZVRawClipboardEncodeHTMLFragment(ZVDataRef p_fragment, ZVDataRef &r_data)
{
    static const char kStart[] = "<html><body><!--StartFragment -->";
    static const char kEnd[] = "<!--EndFragment --></body></html>";
    uint32_t t_length = ZVDataGetLength(p_fragment);
    char t_header[128];
    // The offsets can be constants because each is printed with ten digits: the header takes 105
    // bytes, and the opening and closing markup 33 each. A 5-byte fragment thus runs from 138 to
    // 143, and the HTML ends at 176. A change to the header's text or to either markup string must
    // change these numbers too.
    int t_header_length =
        snprintf(t_header, sizeof(t_header),
                 "Version:0.9\r\nStartHTML:%010u\r\nEndHTML:%010u\r\nStartFragment:%010u\r\nEndFragment:%010u\r\n", 105u,
                 t_length + 171u, 138u, t_length + 138u);
    std::vector<uint8_t> t_bytes(t_header, t_header + t_header_length);
    t_bytes.insert(t_bytes.end(), kStart, kStart + 33);
    const uint8_t *t_fragment = ZVDataGetBytePtr(p_fragment);
    t_bytes.insert(t_bytes.end(), t_fragment, t_fragment + t_length);
    t_bytes.insert(t_bytes.end(), kEnd, kEnd + 33);
    return MakeData(t_bytes, r_data);
}

bool ZVRawClipboardDecodeHTML(ZVDataRef p_data, ZVDataRef &r_html)
{
    const uint8_t *t_bytes = ZVDataGetBytePtr(p_data);
    uint32_t t_length = ZVDataGetLength(p_data);
    bool t_has_start = false, t_has_end = false;
    uint64_t t_start = 0, t_end = 0;
    std::string t_key, t_value;
    // The header has no explicit end: the loop stops at the first line that does not parse,
    // normally the markup, whose '<' comes before any colon.
    for (uint32_t t_at = 0; ParseHeaderLine(t_bytes, t_length, t_at, t_key, t_value);)
    {
        if (strcasecmp(t_key.c_str(), "starthtml") == 0)
            t_has_start = true, t_start = strtoull(t_value.c_str(), nullptr, 10);
        else if (strcasecmp(t_key.c_str(), "endhtml") == 0)
            t_has_end = true, t_end = strtoull(t_value.c_str(), nullptr, 10);
    }
    if (!t_has_start || !t_has_end)
        return ZVDataCreateWithBytes(nullptr, 0, r_html);
    // The offsets are only text in the block, so both are cut to the data: with 100 bytes, a start
    // of 120 and an end of 150 both become 100 and the result is empty. Cutting the end first,
    // then the start to it, keeps the subtraction below from wrapping.
    if (t_end > t_length)
        t_end = t_length;
    if (t_start > t_end)
        t_start = t_end;
    return ZVDataCreateWithBytes(t_bytes + t_start, uint32_t(t_end - t_start), r_html);
}

// ---- Bitmaps.

bool ZVRawClipboardEncodeBMP(ZVDataRef p_bmp, ZVDataRef &r_dib)
{
    uint32_t t_length = ZVDataGetLength(p_bmp);
    // A file with nothing after its header gives empty data rather than a failure.
    if (t_length <= 14)
        return ZVDataCreateWithBytes(nullptr, 0, r_dib);
    return ZVDataCreateWithBytes(ZVDataGetBytePtr(p_bmp) + 14, t_length - 14, r_dib);
}

// The pixels follow the bitmap's header, then its colour masks (three, or four with alpha, after a 40-byte
// header that says bit fields; the larger headers hold them inside), then its colour table (one entry per
// colour used, or 2^bits for 8 bits or fewer when it says 0; entries of 3 bytes after the 12-byte core
// header, else 4).
bool ZVRawClipboardDecodeBMP(ZVDataRef p_dib, ZVDataRef &r_bmp)
{
    const uint8_t *t_bytes = ZVDataGetBytePtr(p_dib);
    uint32_t t_length = ZVDataGetLength(p_dib);
    if (t_length < 4)
        return false;
    uint32_t t_header = GetUInt32(t_bytes);
    // Sizes 13 to 15 are refused because every header but the 12-byte one has its bit count read
    // from bytes 14 and 15.
    if (t_header < 12 || t_header > t_length || (t_header != 12 && t_header < 16))
        return false;
    uint64_t t_offset = 14 + uint64_t(t_header);
    uint32_t t_bits = GetUInt16(t_bytes + (t_header == 12 ? 10 : 14));
    uint64_t t_colors = 0;
    uint32_t t_entry_size = 4;
    if (t_header == 12)
    {
        t_entry_size = 3;
        if (t_bits <= 8)
            t_colors = 1u << t_bits;
    }
    else
    {
        // The fields read next reach up to byte 35 of the header, so shorter ones have to be
        // turned away first.
        if (t_header < 40)
            return false;
        uint32_t t_compression = GetUInt32(t_bytes + 16);
        uint32_t t_used = GetUInt32(t_bytes + 32);
        if (t_header == 40 && t_compression == 3)
            t_offset += 12;
        else if (t_header == 40 && t_compression == 6)
            t_offset += 16;
        // With 8 bits and no count given, the table has 256 entries of 4 bytes, so the pixels
        // after a plain 40-byte header start at 14 + 40 + 1024 = 1078; with 24 bits and no count
        // they start at 54.
        t_colors = t_used != 0 ? t_used : (t_bits <= 8 ? (1u << t_bits) : 0);
    }
    t_offset += t_colors * t_entry_size;
    // The sum is kept in 64 bits so that a huge colour count cannot wrap around and pass this
    // check.
    if (t_offset > 14 + uint64_t(t_length))
        return false;
    std::vector<uint8_t> t_file(14, 0);
    t_file[0] = 'B';
    t_file[1] = 'M';
    PutUInt32(t_file, 2, t_length + 14);
    PutUInt32(t_file, 10, uint32_t(t_offset));
    t_file.insert(t_file.end(), t_bytes, t_bytes + t_length);
    return MakeData(t_file, r_bmp);
}
