#include "installer/payload_archive.h"

#include <cstring>

#include <zlib.h>

#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{

constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
// The ZIP64 end record locator stands right before the classic end record of every ZIP64 archive.
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64LocatorSize = 20;
// A 32-bit field holding this value means "the value is in the ZIP64 extra field".
constexpr uint32_t kZip64Marker = 0xFFFFFFFFu;
constexpr uint32_t kEndRecordSize = 22;
constexpr uint32_t kCentralHeaderSize = 46;
constexpr uint32_t kLocalHeaderSize = 30;
// The directory size an end record must at least announce per entry. One more than the fixed header: a
// real entry always has a name.
constexpr uint64_t kMinimumDirectoryBytesPerEntry = 48;

// The records as ZVPayloadZipUnpack lays them out: each field at its natural alignment.
struct EndRecord
{
    uint32_t signature;
    uint16_t disk;
    uint16_t directory_disk;
    uint16_t disk_entries;
    uint16_t total_entries;
    uint32_t directory_size;
    uint32_t directory_offset;
    uint16_t comment_length;
};
constexpr const char *kEndRecordPattern = "ISSSSIIS";

struct CentralHeader
{
    uint32_t signature;
    uint16_t version_made_by;
    uint16_t version_needed;
    uint16_t flags;
    uint16_t method;
    uint16_t time;
    uint16_t date;
    uint32_t crc;
    uint32_t compressed_size;
    uint32_t uncompressed_size;
    uint16_t name_length;
    uint16_t extra_length;
    uint16_t comment_length;
    uint16_t disk_start;
    uint16_t internal_attributes;
    uint32_t external_attributes;
    uint32_t local_header_offset;
};
constexpr const char *kCentralHeaderPattern = "ISSSSSSIIISSSSSII";

struct LocalHeader
{
    uint32_t signature;
    uint16_t version;
    uint16_t flags;
    uint16_t method;
    uint16_t time;
    uint16_t date;
    uint32_t crc;
    uint32_t compressed_size;
    uint32_t uncompressed_size;
    uint16_t name_length;
    uint16_t extra_length;
};
constexpr const char *kLocalHeaderPattern = "ISSSSSIIISS";

uint32_t s_last_error = kZVPayloadZipErrorNone;

bool Fail(uint32_t p_code)
{
    s_last_error = p_code;
    return false;
}

uint32_t ReadUInt32(const uint8_t *p_bytes)
{
    return uint32_t(p_bytes[0]) | uint32_t(p_bytes[1]) << 8 | uint32_t(p_bytes[2]) << 16 | uint32_t(p_bytes[3]) << 24;
}

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or code points past U+10FFFF.
bool IsUTF8(const uint8_t *p_bytes, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count;)
    {
        uint8_t t_lead = p_bytes[i];
        uint32_t t_extra;
        uint32_t t_code;
        if (t_lead < 0x80)
        {
            i++;
            continue;
        }
        if (t_lead >= 0xC2 && t_lead <= 0xDF)
            t_extra = 1, t_code = t_lead & 0x1F;
        else if (t_lead >= 0xE0 && t_lead <= 0xEF)
            t_extra = 2, t_code = t_lead & 0x0F;
        else if (t_lead >= 0xF0 && t_lead <= 0xF4)
            t_extra = 3, t_code = t_lead & 0x07;
        else
            return false;
        if (p_count - i <= t_extra)
            return false;
        for (uint32_t j = 1; j <= t_extra; j++)
        {
            if ((p_bytes[i + j] & 0xC0) != 0x80)
                return false;
            t_code = t_code << 6 | (p_bytes[i + j] & 0x3F);
        }
        if ((t_extra == 2 && (t_code < 0x800 || (t_code >= 0xD800 && t_code <= 0xDFFF))) ||
            (t_extra == 3 && (t_code < 0x10000 || t_code > 0x10FFFF)))
            return false;
        i += t_extra + 1;
    }
    return true;
}

// The Unicode path extra field (id 0x7075) of a name written in some local character set: a version byte
// (1), the CRC-32 of the header's name bytes, then the name in UTF-8. It stands for the name only while the
// CRC matches, so a name changed since by a tool that knew nothing of the field keeps its own bytes. A field
// that is truncated, of another version or not UTF-8 is passed over.
bool FindUnicodePath(const uint8_t *p_name, uint32_t p_name_length, const uint8_t *p_extra, uint32_t p_extra_length,
                     const uint8_t *&r_path, uint32_t &r_length)
{
    constexpr uint16_t kUnicodePathId = 0x7075;
    uint32_t t_offset = 0;
    while (p_extra_length - t_offset >= 4)
    {
        uint16_t t_id = uint16_t(p_extra[t_offset] | p_extra[t_offset + 1] << 8);
        uint32_t t_size = uint32_t(p_extra[t_offset + 2] | p_extra[t_offset + 3] << 8);
        t_offset += 4;
        if (t_size > p_extra_length - t_offset)
            return false;
        const uint8_t *t_field = p_extra + t_offset;
        t_offset += t_size;
        if (t_id != kUnicodePathId)
            continue;
        if (t_size <= 5 || t_field[0] != 1 ||
            ReadUInt32(t_field + 1) != uint32_t(crc32(crc32(0, Z_NULL, 0), p_name, p_name_length)) ||
            !IsUTF8(t_field + 5, t_size - 5))
            return false;
        r_path = t_field + 5;
        r_length = t_size - 5;
        return true;
    }
    return false;
}

bool BuildIndex(ZVPayloadArchive &x_archive)
{
    uint32_t t_capacity = 16;
    while (t_capacity < 2 * x_archive.entry_count)
        t_capacity *= 2;
    if (!ZVMemoryNewArray(size_t(t_capacity), x_archive.index))
        return Fail(kZVPayloadZipErrorOutOfMemory);
    x_archive.index_mask = t_capacity - 1;
    for (uint32_t t_index = 0; t_index < x_archive.entry_count; t_index++)
    {
        uint32_t t_slot = x_archive.entries[t_index].name_hash & x_archive.index_mask;
        while (x_archive.index[t_slot] != 0)
            t_slot = (t_slot + 1) & x_archive.index_mask;
        x_archive.index[t_slot] = t_index + 1;
    }
    return true;
}

// Every offset sum below is taken in 64 bits: 32-bit sizes and offsets from the archive must never wrap
// round to pass a bound.
bool ReadDirectory(ZVPayloadArchive &x_archive)
{
    const uint8_t *t_data = x_archive.data;
    uint64_t t_size = x_archive.size;
    if (t_size == 0)
        return Fail(kZVPayloadZipErrorNoData);
    if (t_size < kEndRecordSize)
        return Fail(kZVPayloadZipErrorNoEndRecord);

    // The end record is found from the back: a comment may follow it, and the first position that holds
    // a consistent record wins.
    EndRecord t_end;
    uint64_t t_end_position = 0;
    bool t_found = false;
    for (uint64_t t_position = t_size - kEndRecordSize + 1; t_position-- > 0;)
    {
        if (ReadUInt32(t_data + t_position) != kEndRecordSignature)
            continue;
        ZVPayloadZipUnpack(t_data + t_position, kEndRecordPattern, &t_end);
        if (t_position + kEndRecordSize + t_end.comment_length <= t_size && t_position >= kZip64LocatorSize &&
            ReadUInt32(t_data + t_position - kZip64LocatorSize) == kZip64LocatorSignature)
            return Fail(kZVPayloadZipErrorZip64);
        // An archive of no entries may be its end record alone, its empty directory at the record's own
        // offset.
        bool t_directory_before = t_end.directory_offset < t_position ||
                                  (t_end.directory_offset == t_position && t_end.disk_entries == 0);
        if (t_position + kEndRecordSize + t_end.comment_length <= t_size && t_directory_before &&
            t_end.directory_size < t_size && t_end.disk_entries <= t_end.total_entries &&
            uint64_t(t_end.directory_size) >= kMinimumDirectoryBytesPerEntry * t_end.disk_entries)
        {
            t_end_position = t_position;
            t_found = true;
            break;
        }
    }
    if (!t_found)
        return Fail(kZVPayloadZipErrorNoEndRecord);

    if (!ZVMemoryNewArray(size_t(t_end.total_entries), x_archive.entries))
        return Fail(kZVPayloadZipErrorOutOfMemory);

    uint64_t t_position = t_end.directory_offset;
    for (uint32_t t_index = 0; t_index < t_end.disk_entries; t_index++)
    {
        if (t_position + kCentralHeaderSize > t_end_position)
            return Fail(kZVPayloadZipErrorDirectoryTruncated);
        CentralHeader t_header;
        ZVPayloadZipUnpack(t_data + t_position, kCentralHeaderPattern, &t_header);
        if (t_header.signature != kCentralHeaderSignature)
            return Fail(kZVPayloadZipErrorBadEntrySignature);
        uint64_t t_record_size = uint64_t(kCentralHeaderSize) + t_header.name_length + t_header.extra_length +
                                 t_header.comment_length;
        if (t_position + t_record_size > t_end_position)
            return Fail(kZVPayloadZipErrorEntryTruncated);
        if (t_header.local_header_offset == kZip64Marker || t_header.compressed_size == kZip64Marker ||
            t_header.uncompressed_size == kZip64Marker)
            return Fail(kZVPayloadZipErrorZip64);
        if (t_header.local_header_offset > t_end.directory_offset ||
            t_header.compressed_size > t_end.directory_offset)
            return Fail(kZVPayloadZipErrorBadOffsets);

        ZVPayloadEntry &t_entry = x_archive.entries[t_index];
        t_entry.method = t_header.method;
        t_entry.crc = t_header.crc;
        t_entry.compressed_size = t_header.compressed_size;
        t_entry.uncompressed_size = t_header.uncompressed_size;
        t_entry.local_header_offset = t_header.local_header_offset;
        t_entry.name_position = uint32_t(t_position + kCentralHeaderSize);
        t_entry.name_length = t_header.name_length;
        const uint8_t *t_name = t_data + t_entry.name_position;
        const uint8_t *t_unicode = nullptr;
        uint32_t t_unicode_length = 0;
        if ((t_header.flags & kZVPayloadFlagUTF8) != 0)
        {
            if (!IsUTF8(t_name, t_header.name_length))
                return Fail(kZVPayloadZipErrorBadName);
            if (!ZVStringCreateWithBytes(t_name, t_header.name_length, kZVStringEncodingUTF8, false, t_entry.name))
                return Fail(kZVPayloadZipErrorOutOfMemory);
        }
        else if (FindUnicodePath(t_name, t_header.name_length, t_name + t_header.name_length, t_header.extra_length,
                                 t_unicode, t_unicode_length))
        {
            if (!ZVStringCreateWithBytes(t_unicode, t_unicode_length, kZVStringEncodingUTF8, false, t_entry.name))
                return Fail(kZVPayloadZipErrorOutOfMemory);
        }
        else if (!ZVStringCreateWithNativeChars((const char_t *)t_name, t_header.name_length, t_entry.name))
            return Fail(kZVPayloadZipErrorOutOfMemory);
        t_entry.name_hash = ZVStringHash(t_entry.name, kZVStringOptionCaselessNormalised);
        x_archive.entry_count = t_index + 1;
        t_position += t_record_size;
    }
    return BuildIndex(x_archive);
}

const ZVPayloadEntry *FindEntry(ZVPayloadArchive *p_archive, ZVStringRef p_name)
{
    const ZVPayloadEntry *t_caseless = nullptr;
    if (p_archive != nullptr && p_name != nullptr && p_archive->index != nullptr)
    {
        // Entries of one hash lie along one probe run in directory order, so the first caseless match met
        // is the directory's first; the run is walked on to its end for an exact match, which wins.
        uint32_t t_hash = ZVStringHash(p_name, kZVStringOptionCaselessNormalised);
        for (uint32_t t_slot = t_hash & p_archive->index_mask; p_archive->index[t_slot] != 0;
             t_slot = (t_slot + 1) & p_archive->index_mask)
        {
            const ZVPayloadEntry &t_entry = p_archive->entries[p_archive->index[t_slot] - 1];
            if (t_entry.name_hash != t_hash)
                continue;
            if (ZVStringIsEqualTo(t_entry.name, p_name, kZVStringOptionExact))
                return &t_entry;
            if (t_caseless == nullptr && ZVStringIsEqualTo(t_entry.name, p_name, kZVStringOptionCaselessNormalised))
                t_caseless = &t_entry;
        }
    }
    if (t_caseless == nullptr)
        s_last_error = kZVPayloadZipErrorNotFound;
    return t_caseless;
}

// Inflates the entry's raw deflate data in output chunks of kZVPayloadChunkSize. Each chunk but the last
// fills the buffer. The inflated bytes must come to exactly the directory's uncompressed size: the
// callbacks are promised offset + count <= total.
bool ExtractDeflated(const ZVPayloadEntry &p_entry, const uint8_t *p_input, ZVPayloadChunkCallback p_callback,
                     void *p_context)
{
    uint8_t *t_buffer;
    if (!ZVMemoryAllocate(kZVPayloadChunkSize, t_buffer))
        return Fail(kZVPayloadZipErrorOutOfMemory);
    z_stream t_stream;
    std::memset(&t_stream, 0, sizeof(t_stream));
    t_stream.next_in = const_cast<Bytef *>(p_input);
    t_stream.avail_in = p_entry.compressed_size;
    if (inflateInit2(&t_stream, -MAX_WBITS) != Z_OK)
    {
        ZVMemoryDeallocate(t_buffer);
        return Fail(kZVPayloadZipErrorInflate);
    }

    bool t_success = true;
    uLong t_crc = crc32(0, Z_NULL, 0);
    uint32_t t_offset = 0;
    for (;;)
    {
        t_stream.next_out = t_buffer;
        t_stream.avail_out = kZVPayloadChunkSize;
        int t_result = inflate(&t_stream, Z_SYNC_FLUSH);
        if (t_result != Z_OK && t_result != Z_STREAM_END)
        {
            t_success = Fail(kZVPayloadZipErrorInflate);
            break;
        }
        uint32_t t_produced = kZVPayloadChunkSize - t_stream.avail_out;
        if (uint64_t(t_offset) + t_produced > p_entry.uncompressed_size)
        {
            t_success = Fail(kZVPayloadZipErrorInflate);
            break;
        }
        if (t_produced != 0)
        {
            if (!p_callback(p_context, t_buffer, t_produced, t_offset, p_entry.uncompressed_size))
            {
                t_success = false;
                break;
            }
            t_crc = crc32(t_crc, t_buffer, t_produced);
            t_offset += t_produced;
        }
        if (t_result == Z_STREAM_END)
            break;
    }
    if (t_success && t_offset != p_entry.uncompressed_size)
        t_success = Fail(kZVPayloadZipErrorInflate);
    if (t_success && t_crc != p_entry.crc)
        t_success = Fail(kZVPayloadZipErrorCrcMismatch);
    inflateEnd(&t_stream);
    ZVMemoryDeallocate(t_buffer);
    return t_success;
}

struct CopyContext
{
    uint8_t *buffer;
    uint32_t size;
};

bool CopyChunk(void *p_context, const uint8_t *p_bytes, uint32_t p_count, uint32_t p_offset, uint32_t)
{
    CopyContext &t_copy = *static_cast<CopyContext *>(p_context);
    if (uint64_t(p_offset) + p_count > t_copy.size)
        return false;
    if (p_count != 0)
        std::memcpy(t_copy.buffer + p_offset, p_bytes, p_count);
    return true;
}

} // namespace

void ZVPayloadZipUnpack(const uint8_t *p_bytes, const char *p_pattern, void *r_record)
{
    uint8_t *t_record = static_cast<uint8_t *>(r_record);
    size_t t_out = 0;
    for (const char *t_char = p_pattern; *t_char != '\0'; t_char++)
    {
        if (*t_char == 'I' || *t_char == 'i')
        {
            t_out = (t_out + 3) & ~size_t(3);
            uint32_t t_word = ReadUInt32(p_bytes);
            std::memcpy(t_record + t_out, &t_word, 4);
            p_bytes += 4;
            t_out += 4;
        }
        else if (*t_char == 'S' || *t_char == 's')
        {
            t_out = (t_out + 1) & ~size_t(1);
            uint16_t t_half = uint16_t(p_bytes[0] | p_bytes[1] << 8);
            std::memcpy(t_record + t_out, &t_half, 2);
            p_bytes += 2;
            t_out += 2;
        }
    }
}

uint32_t ZVPayloadZipGetLastError()
{
    return s_last_error;
}

void ZVPayloadZipSetLastError(uint32_t p_code)
{
    s_last_error = p_code;
}

bool ZVPayloadZipOpen(const uint8_t *p_bytes, uint32_t p_size, ZVPayloadArchive *&r_archive)
{
    ZVPayloadArchive *t_archive;
    if (!ZVMemoryNew(t_archive))
        return Fail(kZVPayloadZipErrorOutOfMemory);
    t_archive->data = p_bytes;
    t_archive->size = p_bytes == nullptr ? 0 : p_size;
    if (!ReadDirectory(*t_archive))
    {
        ZVPayloadZipClose(t_archive);
        return false;
    }
    r_archive = t_archive;
    return true;
}

void ZVPayloadZipClose(ZVPayloadArchive *p_archive)
{
    if (p_archive == nullptr)
        return;
    if (p_archive->entries != nullptr)
        for (uint32_t t_index = 0; t_index < p_archive->entry_count; t_index++)
            ZVValueRelease(p_archive->entries[t_index].name);
    ZVMemoryDeleteArray(p_archive->entries);
    ZVMemoryDeleteArray(p_archive->index);
    ZVMemoryDelete(p_archive);
}

bool ZVPayloadZipForEachName(ZVPayloadArchive *p_archive, ZVPayloadNameCallback p_callback, void *p_context)
{
    for (uint32_t t_index = 0; t_index < p_archive->entry_count; t_index++)
        if (!p_callback(p_context, p_archive->entries[t_index].name))
            return false;
    return true;
}

bool ZVPayloadZipFindEntry(ZVPayloadArchive *p_archive, ZVStringRef p_name, ZVPayloadEntryInfo &r_info)
{
    const ZVPayloadEntry *t_entry = FindEntry(p_archive, p_name);
    if (t_entry == nullptr)
        return false;
    r_info.crc = t_entry->crc;
    r_info.compressed_size = t_entry->compressed_size;
    r_info.uncompressed_size = t_entry->uncompressed_size;
    r_info.reserved = 0;
    return true;
}

bool ZVPayloadZipExtract(ZVPayloadArchive *p_archive, ZVStringRef p_name, ZVPayloadChunkCallback p_callback,
                         void *p_context)
{
    const ZVPayloadEntry *t_entry = FindEntry(p_archive, p_name);
    if (t_entry == nullptr)
        return false;

    // The directory only promises the offset lies before the directory; the fixed header must fit too.
    uint64_t t_header_position = t_entry->local_header_offset;
    if (t_header_position + kLocalHeaderSize > p_archive->size ||
        ReadUInt32(p_archive->data + t_header_position) != kLocalHeaderSignature)
        return Fail(kZVPayloadZipErrorBadLocalHeader);
    LocalHeader t_local;
    ZVPayloadZipUnpack(p_archive->data + t_header_position, kLocalHeaderPattern, &t_local);

    // The local lengths, not the directory's: the two extra fields often differ.
    uint64_t t_data_position = t_header_position + kLocalHeaderSize + t_local.name_length + t_local.extra_length;
    if (t_data_position + t_entry->compressed_size > p_archive->size ||
        (t_entry->method == kZVPayloadMethodStored && t_data_position + t_entry->uncompressed_size > p_archive->size))
        return Fail(kZVPayloadZipErrorDataOutOfRange);
    // The name the file would be written under comes from the directory; a local header that names
    // another file means the two records do not describe one entry. (Its bytes lie before the data, which
    // was just found within the archive.)
    if (t_local.name_length != t_entry->name_length ||
        std::memcmp(p_archive->data + t_header_position + kLocalHeaderSize, p_archive->data + t_entry->name_position,
                    t_entry->name_length) != 0)
        return Fail(kZVPayloadZipErrorNameMismatch);
    const uint8_t *t_input = p_archive->data + t_data_position;

    switch (t_entry->method)
    {
        case kZVPayloadMethodStored:
            // Checked before delivery: a stored entry reaches its target whole or not at all.
            if (crc32(crc32(0, Z_NULL, 0), t_input, t_entry->uncompressed_size) != t_entry->crc)
                return Fail(kZVPayloadZipErrorCrcMismatch);
            return p_callback(p_context, t_input, t_entry->uncompressed_size, 0, t_entry->uncompressed_size);
        case kZVPayloadMethodDeflated:
            return ExtractDeflated(*t_entry, t_input, p_callback, p_context);
        default:
            return Fail(kZVPayloadZipErrorUnsupportedMethod);
    }
}

bool ZVPayloadZipExtractToMemory(ZVPayloadArchive *p_archive, ZVStringRef p_name, void *&r_bytes, uint32_t &r_size)
{
    ZVPayloadEntryInfo t_info;
    if (!ZVPayloadZipFindEntry(p_archive, p_name, t_info))
        return false;
    CopyContext t_copy;
    if (!ZVMemoryAllocate(t_info.uncompressed_size, t_copy.buffer))
        return Fail(kZVPayloadZipErrorOutOfMemory);
    t_copy.size = t_info.uncompressed_size;
    if (!ZVPayloadZipExtract(p_archive, p_name, CopyChunk, &t_copy))
    {
        ZVMemoryDeallocate(t_copy.buffer);
        return false;
    }
    r_bytes = t_copy.buffer;
    r_size = t_copy.size;
    return true;
}

bool ZVPayloadZipIsSafeEntryName(ZVStringRef p_name)
{
    uint32_t t_length = p_name == nullptr ? 0 : ZVStringGetLength(p_name);
    if (t_length == 0)
        return false;
    unichar_t t_first = ZVStringGetCharAtIndex(p_name, 0);
    if (t_first == '/' || t_first == '\\')
        return false;
    // A drive letter makes the name absolute (or drive-relative) on the host that may later read it.
    if (t_length >= 2 && ZVStringGetCharAtIndex(p_name, 1) == ':')
        return false;
    uint32_t t_segment_length = 0;
    bool t_segment_is_dots = true;
    for (uint32_t t_index = 0; t_index <= t_length; t_index++)
    {
        unichar_t t_char = t_index < t_length ? ZVStringGetCharAtIndex(p_name, t_index) : '/';
        if (t_char == 0)
            return false;
        if (t_char == '/' || t_char == '\\')
        {
            if (t_segment_is_dots && t_segment_length == 2)
                return false;
            t_segment_length = 0;
            t_segment_is_dots = true;
            continue;
        }
        t_segment_length++;
        t_segment_is_dots = t_segment_is_dots && t_char == '.';
    }
    return true;
}
