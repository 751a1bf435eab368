// The image's stack-file record and its share of the extended block (layout in image.h).
//
// While an image is written or read, its own colours, colour names and patterns are moved into the aside
// record and travel in the extended data, and the common record's colour table carries the palette of the
// stored data instead. One aside record serves the process; a save or load leaves it empty.
#include <new>

#include "engine/media/image.h"
#include "engine/media/image_compression.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/object_record.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "engine/objects/io_try.h"

namespace
{
// Bits of the tagged block of the extended data.
constexpr uint32_t kExtendedOwnColors = 4;
// The tag bits tell the loader which parts follow, and the order is fixed: the colours with their
// names and patterns first, then the centre rectangle. An image with both writes 4 | 8 = 12.
constexpr uint32_t kExtendedCenterRect = 8;

// The inks of files before 2700: 29 blendSrcOver was written as 18 blend (at 50%) or 0x80 + 100 - opacity.
constexpr uint8_t kInkBlendSrcOver = 29;
constexpr uint8_t kInkBlend = 18;

// No block of stored data is larger than this, whatever a file claims.
constexpr uint32_t kMaxBlockSize = uint32_t(1) << 30;

// Holds moved pointers, not copies, so the arrays must have one owner at a time: this record or
// the image. The present flag is needed beside the counts, because an image with no colours and no
// patterns still steps aside when it has a resident record.
struct AsideRecord
{
    bool present = false;
    uint16_t color_count = 0;
    ZVColor *colors = nullptr;
    ZVStringRef *color_names = nullptr;
    uint16_t color_mask = 0;
    uint16_t pattern_count = 0;
    ZVObjectPattern *patterns = nullptr;
};

// Being shared by the process, it can serve one image at a time: a second save or load begun
// before the first has ended would empty it under the first.
AsideRecord s_aside;

// Accepts a null table and null entries, since a colour without a name is kept as null. The count
// must be the one the table was made with.
void FreeNames(ZVStringRef *p_names, uint32_t p_count)
{
    if (p_names == nullptr)
        return;
    for (uint32_t i = 0; i < p_count; i++)
        if (p_names[i] != nullptr)
            ZVValueRelease(p_names[i]);
    ZVMemoryDeleteArray(p_names);
}

void EmptyAside()
{
    // The reset comes last: FreeNames still needs the count, and cleared pointers keep a second
    // call from freeing the same arrays again.
    ZVMemoryDeleteArray(s_aside.colors);
    FreeNames(s_aside.color_names, s_aside.color_count);
    ZVMemoryDeleteArray(s_aside.patterns);
    s_aside = AsideRecord();
}

// Reads p_size bytes into a new[] block that the caller owns. Size 0 succeeds with a null block.
// The size comes from the file, so it is checked against the limit and, where the stream can tell,
// against the bytes left before any memory is asked for.
ZVIOStatus ReadBlock(ZVStreamRef p_stream, uint32_t p_size, uint8_t *&r_block)
{
    r_block = nullptr;
    if (p_size == 0)
        return kZVIOStatusNormal;
    size_t t_available;
    if (p_size > kMaxBlockSize ||
        (ZVStreamGetAvailableForRead(p_stream, t_available) && t_available < p_size))
        return kZVIOStatusError;
    r_block = new (std::nothrow) uint8_t[p_size];
    if (r_block == nullptr)
        return kZVIOStatusError;
    ZVIOStatus t_status = ZVIOReadBytes(p_stream, r_block, p_size);
    if (t_status != kZVIOStatusNormal)
    {
        // After a failed read the caller gets null, so a record that is freed later holds no
        // pointer to this block.
        delete[] r_block;
        r_block = nullptr;
    }
    return t_status;
}

// The counterpart of ReadBlock: a 32-bit length, then the bytes. An empty block is the length 0
// alone, and then p_bytes is not used.
ZVIOStatus WriteBlock(ZVStreamRef p_stream, const uint8_t *p_bytes, uint32_t p_size)
{
    ZV_TRY(ZVIOWriteUInt32(p_stream, p_size));
    if (p_size == 0)
        return kZVIOStatusNormal;
    return ZVIOWriteBytes(p_stream, p_bytes, 1, p_size);
}

bool HasCenterRect(const ZVImage *p_image)
{
    // The x field alone marks whether a rectangle is set; the other fields say nothing about it.
    return p_image->GetCenterRect().x != kZVImageNoCenterRect;
}
} // namespace

// ---- Save.

ZVIOStatus ZVImage::Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version)
{
    (void)p_part;
    // The flag word written below names the stored data's compression: the edited pixels are stored first.
    CommitEditing();
    ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStackFileTagImage));

    const ZVImageCompressedData *t_record = nullptr;
    // Only the resident kind has a record with planes, palette, mask and size. For other kinds
    // t_record stays null, and the branches below write the stored bytes with an empty mask.
    if (m_rep != nullptr && m_rep->GetKind() == kZVImageRepKindResident)
        t_record = static_cast<ZVResidentImageRep *>(m_rep)->GetRecord();

    // The own colours step aside; a resident record's palette takes the common record's colour table.
    EmptyAside();
    ZVStringRef *t_palette_names = nullptr;
    // A failure here is only noted, not returned: the image's colours have already been moved out
    // and must first be put back below.
    bool t_palette_failed = false;
    if (m_color_count != 0 || m_pattern_count != 0 || t_record != nullptr)
    {
        s_aside.present = true;
        s_aside.color_count = m_color_count;
        s_aside.colors = m_colors;
        s_aside.color_names = m_color_names;
        s_aside.color_mask = m_color_mask;
        s_aside.pattern_count = m_pattern_count;
        s_aside.patterns = m_patterns;
        m_colors = nullptr;
        m_color_names = nullptr;
        m_color_count = 0;
        m_color_mask = 0;
        // A palette that cannot be written would leave planes the reader does not expect: fail instead.
        if (t_record != nullptr && t_record->color_count != 0 &&
            (t_record->palette == nullptr || !ZVMemoryNewArray(t_record->color_count, t_palette_names)))
            t_palette_failed = true;
        else if (t_record != nullptr && t_record->color_count != 0)
        {
            // The palette is lent, not copied: it still belongs to the resident record and must
            // not be freed through m_colors.
            m_color_count = uint16_t(t_record->color_count);
            m_colors = t_record->palette;
            m_color_names = t_palette_names;
            // One bit for each colour, at most seven: 3 colours give the mask 7, and 7 or more
            // give 127.
            uint32_t t_bits = t_record->color_count < 7 ? t_record->color_count : 7;
            m_color_mask = uint16_t((1u << t_bits) - 1);
        }
        // The common record is written without patterns; SaveExtended writes them from the aside
        // record.
        m_pattern_count = 0;
        m_patterns = nullptr;
    }

    uint32_t t_width = 0, t_height = 0;
    // When the record's size differs from the image's rectangle, the flag makes the data carry its
    // own size. It must be set before the common record is written, as the loader decides from the
    // stored flags whether to read the two extra fields.
    if (t_record != nullptr && m_rep->GetGeometry(t_width, t_height) &&
        (t_width != m_rect.width || t_height != m_rect.height))
        SetFlag(kZVImageFlagDataSize, true);

    uint8_t t_ink = m_ink;
    // Opacity 50 becomes plain blend; opacity 30 becomes 128 + 70 = 198, which Load turns back
    // into 30. The change lasts only while the common record is written.
    if (p_version < kZVStackFileVersion2700 && m_ink == kInkBlendSrcOver)
        m_ink = m_opacity == 50 ? kInkBlend : uint8_t(0x80 + 100 - m_opacity);
    uint32_t t_flags = m_flags;
    // A file reference has no stored data in this record, so the bits that describe such data are
    // masked out for the write and restored right after it.
    if (GetFlag(kZVImageFlagFileReference))
        m_flags &= ~(kZVImageFlagCompressionMask | kZVImageFlagOldPalette | kZVImageFlagNoPalette);
    // Anything that lives only in the extended data forces it to be written, whatever the caller
    // asked for; otherwise colours moved aside would be missing from the file.
    bool t_extended = p_force_extended || HasCenterRect(this) || s_aside.present || m_resize_quality != 0;
    ZVIOStatus t_status =
        t_palette_failed ? kZVIOStatusError : ZVObjectSave(this, p_stream, false, t_extended, p_version);
    m_flags = t_flags;
    m_ink = t_ink;

    // The own colours come back, also when writing failed.
    if (s_aside.present)
    {
        // Only the table of names made for this save is deleted. The palette beside it stays with
        // the resident record.
        if (t_palette_names != nullptr)
            ZVMemoryDeleteArray(t_palette_names);
        m_color_count = s_aside.color_count;
        m_colors = s_aside.colors;
        m_color_names = s_aside.color_names;
        m_color_mask = s_aside.color_mask;
        m_pattern_count = s_aside.pattern_count;
        m_patterns = s_aside.patterns;
        // Cleared without freeing, because the arrays are the image's again. EmptyAside here would
        // destroy them.
        s_aside = AsideRecord();
    }
    // The status is looked at only now, so that a failed write too leaves the image with its own
    // flags, ink and colours.
    ZV_TRY(t_status);

    if (GetFlag(kZVImageFlagFileReference))
    {
        if (p_version >= kZVStackFileVersion7000)
            ZV_TRY(ZVIOWriteString(p_stream, m_file_name != nullptr ? m_file_name : kZVEmptyString));
        else
            ZV_TRY(ZVIOWriteStringLegacy(p_stream, m_file_name, 2));
    }
    else if (m_rep != nullptr)
    {
        // Planes are used only when the record has no single data block. The file holds no marker
        // for the choice: LoadData infers it from the colour count and the flags, so both sides
        // must agree.
        bool t_planes = t_record != nullptr && t_record->data == nullptr && t_record->planes != nullptr;
        // Planes carry no repeat count, and LoadData likewise reads one only ahead of a single
        // block.
        if (GetFlag(kZVImageFlagRepeatCount) && !t_planes)
            ZV_TRY(ZVIOWriteInt16(p_stream, m_repeat_count));
        if (t_planes)
            for (uint32_t i = 0; i < t_record->color_count; i++)
                ZV_TRY(WriteBlock(p_stream, t_record->planes[i], t_record->plane_sizes[i]));
        else if (t_record != nullptr)
            ZV_TRY(WriteBlock(p_stream, t_record->data, t_record->size));
        else
        {
            // Written from where the image keeps them, with no copy made only to be written.
            const uint8_t *t_bytes;
            uint32_t t_length;
            GetStoredBytes(t_bytes, t_length);
            ZV_TRY(WriteBlock(p_stream, t_bytes, t_length));
        }
        // The mask block follows the data in either case. A bare length of 0 is what ReadBlock
        // takes as no mask.
        if (t_record != nullptr)
            ZV_TRY(WriteBlock(p_stream, t_record->mask, t_record->mask_size));
        else
            ZV_TRY(ZVIOWriteUInt32(p_stream, 0));
        if (GetFlag(kZVImageFlagDataSize))
        {
            // Without a resident record both fields are written as 0, so the record keeps its
            // shape whenever the flag is set.
            ZV_TRY(ZVIOWriteUInt16(p_stream, uint16_t(t_record != nullptr ? t_record->width : 0)));
            ZV_TRY(ZVIOWriteUInt16(p_stream, uint16_t(t_record != nullptr ? t_record->height : 0)));
        }
    }
    ZV_TRY(ZVIOWriteInt16(p_stream, m_xhot));
    ZV_TRY(ZVIOWriteInt16(p_stream, m_yhot));
    if (GetFlag(kZVImageFlagAngle))
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_angle));
    return ZVObjectSavePropertySetRecords(this, p_stream, p_version);
}

// Writes the image's part first and then the object's. The tag states a length in advance, so the
// sums below must match the bytes written afterwards, field by field.
ZVIOStatus ZVImage::SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version)
{
    bool t_unicode = p_version >= kZVStackFileVersion7000;
    ZV_TRY(x_stream.WriteUInt8(m_resize_quality));
    uint32_t t_tag = 0, t_length = 0;
    if (s_aside.present)
    {
        t_tag |= kExtendedOwnColors;
        // Six bytes a colour, four for the colour count and mask, four a pattern and two for the
        // pattern count: 2 colours and 1 pattern make 12 + 4 + 4 + 2 = 22, before the names.
        t_length += 6 * uint32_t(s_aside.color_count) + 4 + 4 * uint32_t(s_aside.pattern_count) + 2;
        for (uint32_t i = 0; i < s_aside.color_count; i++)
        {
            // A missing name is measured as the empty string, just as it is written below, so that
            // the length stays right. The loader turns it back into null.
            ZVStringRef t_name = s_aside.color_names != nullptr ? s_aside.color_names[i] : nullptr;
            t_length += ZVObjectOutputStreamMeasureString(t_name != nullptr ? t_name : kZVEmptyString, t_unicode);
        }
    }
    if (HasCenterRect(this))
    {
        t_tag |= kExtendedCenterRect;
        t_length += 8;
    }
    ZV_TRY(x_stream.WriteTag(t_tag, t_length));
    if (s_aside.present)
    {
        ZV_TRY(x_stream.WriteUInt16(s_aside.color_count));
        ZV_TRY(x_stream.WriteUInt16(s_aside.color_mask));
        for (uint32_t i = 0; i < s_aside.color_count; i++)
            ZV_TRY(x_stream.WriteColor(s_aside.colors[i]));
        for (uint32_t i = 0; i < s_aside.color_count; i++)
        {
            ZVStringRef t_name = s_aside.color_names != nullptr ? s_aside.color_names[i] : nullptr;
            ZV_TRY(x_stream.WriteStringLegacy(t_name != nullptr ? t_name : kZVEmptyString, t_unicode));
        }
        ZV_TRY(x_stream.WriteUInt16(s_aside.pattern_count));
        for (uint32_t i = 0; i < s_aside.pattern_count; i++)
            ZV_TRY(x_stream.WriteUInt32(s_aside.patterns[i].image_id));
    }
    if (HasCenterRect(this))
    {
        // A negative coordinate goes out as its 16-bit pattern, -1 as 65535, and the loader's cast
        // to int16_t restores it.
        ZV_TRY(x_stream.WriteUInt16(uint16_t(m_center_rect.x)));
        ZV_TRY(x_stream.WriteUInt16(uint16_t(m_center_rect.y)));
        ZV_TRY(x_stream.WriteUInt16(m_center_rect.width));
        ZV_TRY(x_stream.WriteUInt16(m_center_rect.height));
    }
    return ZVObjectSaveExtended(this, x_stream, p_parts, p_version);
}

// ---- Load.

ZVIOStatus ZVImage::LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length)
{
    // p_length counts the bytes still left. Data may end before the quality byte or right after
    // it; in both cases the object's own loader is called with 0.
    if (p_length == 0)
        return ZVObjectLoadExtended(this, x_stream, p_version, 0);
    ZV_TRY(x_stream.ReadUInt8(m_resize_quality));
    p_length -= 1;
    if (p_length == 0)
        return ZVObjectLoadExtended(this, x_stream, p_version, 0);
    uint32_t t_tag, t_length, t_header_length;
    ZV_TRY(x_stream.ReadBlockTag(p_length, t_tag, t_length, t_header_length));
    ZVIOStatus t_status = kZVIOStatusNormal;
    if ((t_tag & kExtendedOwnColors) != 0)
    {
        EmptyAside();
        s_aside.present = true;
        uint16_t t_count = 0, t_mask = 0;
        t_status = x_stream.ReadUInt16(t_count);
        if (t_status == kZVIOStatusNormal)
            t_status = x_stream.ReadUInt16(t_mask);
        // Six bytes a colour at least: a count the block cannot hold is bad data, not an allocation.
        if (t_status == kZVIOStatusNormal && uint32_t(t_count) * 6 > t_length)
            t_status = kZVIOStatusError;
        if (t_status == kZVIOStatusNormal && t_count != 0 &&
            (!ZVMemoryNewArray(t_count, s_aside.colors) || !ZVMemoryNewArray(t_count, s_aside.color_names)))
            t_status = kZVIOStatusError;
        if (t_status == kZVIOStatusNormal)
        {
            // The count is recorded only once both arrays exist, because EmptyAside passes it to
            // FreeNames, which walks the names by it.
            s_aside.color_count = t_count;
            s_aside.color_mask = t_mask;
        }
        for (uint32_t i = 0; t_status == kZVIOStatusNormal && i < t_count; i++)
            t_status = x_stream.ReadColor(s_aside.colors[i]);
        for (uint32_t i = 0; t_status == kZVIOStatusNormal && i < t_count; i++)
        {
            ZVStringRef t_name = nullptr;
            t_status = x_stream.ReadStringLegacy(t_name, p_version >= kZVStackFileVersion7000);
            // Saving wrote missing names as empty strings, so an empty one is released and becomes
            // null again.
            if (t_status == kZVIOStatusNormal && t_name != nullptr && ZVStringIsEmpty(t_name))
            {
                ZVValueRelease(t_name);
                t_name = nullptr;
            }
            if (t_status == kZVIOStatusNormal)
                s_aside.color_names[i] = t_name;
        }
        uint16_t t_patterns = 0;
        if (t_status == kZVIOStatusNormal)
            t_status = x_stream.ReadUInt16(t_patterns);
        // More than 8 patterns is taken as bad data, before the array is allocated.
        if (t_status == kZVIOStatusNormal && t_patterns > 8)
            t_status = kZVIOStatusError;
        if (t_status == kZVIOStatusNormal && t_patterns != 0 && !ZVMemoryNewArray(t_patterns, s_aside.patterns))
            t_status = kZVIOStatusError;
        if (t_status == kZVIOStatusNormal)
            s_aside.pattern_count = t_patterns;
        for (uint32_t i = 0; t_status == kZVIOStatusNormal && i < t_patterns; i++)
        {
            // Only the image id is in the file, so the pointer beside it starts as null.
            s_aside.patterns[i] = ZVObjectPattern{0, nullptr};
            t_status = x_stream.ReadUInt32(s_aside.patterns[i].image_id);
        }
    }
    if (t_status == kZVIOStatusNormal && (t_tag & kExtendedCenterRect) != 0)
    {
        uint16_t t_x = 0, t_y = 0;
        t_status = x_stream.ReadUInt16(t_x);
        if (t_status == kZVIOStatusNormal)
            t_status = x_stream.ReadUInt16(t_y);
        if (t_status == kZVIOStatusNormal)
            t_status = x_stream.ReadUInt16(m_center_rect.width);
        if (t_status == kZVIOStatusNormal)
            t_status = x_stream.ReadUInt16(m_center_rect.height);
        m_center_rect.x = int16_t(t_x);
        m_center_rect.y = int16_t(t_y);
    }
    if (t_status == kZVIOStatusNormal)
        t_status = x_stream.Skip(t_length);
    // Whatever was read so far is dropped, since Load would otherwise move a half-filled record
    // into the image.
    if (t_status != kZVIOStatusNormal)
    {
        EmptyAside();
        return t_status;
    }
    // The object's part gets what remains after the block and its header. The quality byte has
    // already been taken off p_length.
    return ZVObjectLoadExtended(this, x_stream, p_version, p_length - t_length - t_header_length);
}

namespace
{
// The stored data of the record as the flags and the common record's colour table describe it.
ZVIOStatus LoadData(ZVImage *p_image, ZVStreamRef p_stream, uint16_t p_color_count,
                    const ZVColor *p_colors, int16_t &x_repeat_count, ZVImageCompressedData *p_record)
{
    uint32_t t_flags = p_image->GetFlags();
    // Up to 8 colours with none of these flag bits set means one plane for each colour; anything
    // else is a single block. Nine colours, for example, are always a single block.
    bool t_single = p_color_count > 8 || (t_flags & 0x468000) != 0;
    if (t_single)
    {
        if ((t_flags & kZVImageFlagRepeatCount) != 0)
            ZV_TRY(ZVIOReadInt16(p_stream, x_repeat_count));
        ZV_TRY(ZVIOReadUInt32(p_stream, p_record->size));
        ZV_TRY(ReadBlock(p_stream, p_record->size, p_record->data));
    }
    else
    {
        p_record->color_count = p_color_count;
        // The size and plane arrays must exist before the loop fills them. If a later read fails,
        // Load frees the record with the planes read so far.
        if (!ZVImageCompressedDataAllocatePlanes(p_record, p_color_count))
            return kZVIOStatusError;
        for (uint32_t i = 0; i < p_color_count; i++)
        {
            ZV_TRY(ZVIOReadUInt32(p_stream, p_record->plane_sizes[i]));
            ZV_TRY(ReadBlock(p_stream, p_record->plane_sizes[i], p_record->planes[i]));
        }
    }
    if (p_record->compression == 0 && p_color_count != 0 && (t_flags & kZVImageFlagNoPalette) == 0)
    {
        p_record->color_count = p_color_count;
        // The colours are copied because Load deletes the image's colour table as soon as the data
        // has been read.
        p_record->palette = new (std::nothrow) ZVColor[p_color_count];
        if (p_record->palette == nullptr)
            return kZVIOStatusError;
        for (uint32_t i = 0; i < p_color_count; i++)
            p_record->palette[i] = p_colors[i];
    }
    ZV_TRY(ZVIOReadUInt32(p_stream, p_record->mask_size));
    ZV_TRY(ReadBlock(p_stream, p_record->mask_size, p_record->mask));
    const ZVRectangle &t_rect = p_image->GetRect();
    // The image's rectangle is the default size. It holds unless the file gives a size of its own
    // below.
    p_record->width = t_rect.width;
    p_record->height = t_rect.height;
    if ((t_flags & kZVImageFlagDataSize) != 0)
    {
        uint16_t t_width, t_height;
        // Both fields are read even when they go unused, or the hot spot after them would be read
        // from the wrong place.
        ZV_TRY(ZVIOReadUInt16(p_stream, t_width));
        ZV_TRY(ZVIOReadUInt16(p_stream, t_height));
        // The encoded kinds carry their own size (and store 0 and 0 here).
        if (p_record->compression == 0)
        {
            p_record->width = t_width;
            p_record->height = t_height;
        }
    }
    return kZVIOStatusNormal;
}
} // namespace

// Reads the parts in the order Save wrote them: common record with extended data, file name or
// stored data, hot spot, angle, property sets. Errors after the common record are held in
// t_status, so that the colour exchange near the end runs in each case.
ZVIOStatus ZVImage::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    m_resize_quality = 0;
    EmptyAside();
    ZVIOStatus t_status = ZVObjectLoad(this, p_stream, p_version);
    if (t_status != kZVIOStatusNormal)
    {
        EmptyAside();
        return t_status;
    }
    if (p_version < kZVStackFileVersion2700 && (m_ink & 0x80) != 0)
    {
        // A percentage past 100 in the byte reads as fully transparent, not as a wrapped opacity.
        uint32_t t_percent = m_ink & 0x7f;
        m_opacity = uint8_t(t_percent > 100 ? 0 : 100 - t_percent);
        m_ink = kInkBlendSrcOver;
    }
    // Stays -1 unless the flag makes LoadData read a count.
    m_repeat_count = -1;
    if (GetFlag(kZVImageFlagFileReference))
    {
        ZVStringRef t_name = nullptr;
        if (p_version >= kZVStackFileVersion7000)
            t_status = ZVIOReadString(p_stream, t_name);
        else
            t_status = ZVIOReadStringLegacy(p_stream, 2, t_name);
        if (t_status == kZVIOStatusNormal)
            SetFileNameInternal(t_name);
        // Released here in either case, as the reader handed over a reference of its own.
        if (t_name != nullptr)
            ZVValueRelease(t_name);
    }
    else if (m_color_count != 0 || (m_flags & 0x468000) != 0)
    {
        ZVImageCompressedData *t_record = nullptr;
        if (!ZVImageCompressedDataCreate(m_flags & kZVImageFlagCompressionMask, t_record))
            t_status = kZVIOStatusError;
        if (t_status == kZVIOStatusNormal)
            t_status = LoadData(this, p_stream, m_color_count, m_colors, m_repeat_count, t_record);
        // For this version, a table of 16 or 256 colours with no pure black entry marks the image
        // as having an old palette.
        if (t_status == kZVIOStatusNormal && p_version == 1400 && (m_color_count == 16 || m_color_count == 256))
        {
            bool t_black = false;
            for (uint32_t i = 0; i < m_color_count; i++)
                t_black = t_black || (m_colors[i].red == 0 && m_colors[i].green == 0 && m_colors[i].blue == 0);
            if (!t_black)
                SetFlag(kZVImageFlagOldPalette, true);
        }
        if (t_status == kZVIOStatusNormal)
        {
            // Setting the record clears the old-palette flag with the others: it is kept across.
            bool t_old_palette = GetFlag(kZVImageFlagOldPalette);
            if (!SetRepFromCompressedTaking(t_record))
                t_status = kZVIOStatusError;
            SetFlag(kZVImageFlagOldPalette, t_old_palette);
        }
        // Freed on success too: whatever was not taken over is still the record's.
        ZVImageCompressedDataFree(t_record);
    }
    if (t_status == kZVIOStatusNormal)
        t_status = ZVIOReadInt16(p_stream, m_xhot);
    if (t_status == kZVIOStatusNormal)
        t_status = ZVIOReadInt16(p_stream, m_yhot);
    if (t_status == kZVIOStatusNormal && GetFlag(kZVImageFlagAngle))
        t_status = ZVIOReadUInt16(p_stream, m_angle);

    // The palette goes; the own colours come back from the aside record.
    ZVMemoryDeleteArray(m_colors);
    // The names need the old count, so the counts are reset only after this call.
    FreeNames(m_color_names, m_color_count);
    ZVMemoryDeleteArray(m_patterns);
    m_colors = nullptr;
    m_color_names = nullptr;
    m_patterns = nullptr;
    m_color_count = m_pattern_count = m_color_mask = 0;
    // Without an aside record the image ends with no colours of its own, since the table just
    // freed was only the palette of the stored data.
    if (s_aside.present)
    {
        m_colors = s_aside.colors;
        m_color_names = s_aside.color_names;
        m_color_count = s_aside.color_count;
        m_patterns = s_aside.patterns;
        m_pattern_count = s_aside.pattern_count;
        m_color_mask = s_aside.color_mask;
        s_aside = AsideRecord();
    }
    // Checked only after the exchange, so a failed load leaves neither the palette in the image
    // nor pointers in the aside record.
    ZV_TRY(t_status);
    return ZVObjectLoadPropertySetRecords(this, p_stream, p_version);
}

