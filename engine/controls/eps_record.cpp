// The EPS control's stack-file record.
//
// After tag 19 (all integers big-endian):
//   object part
//   PostScript      size u32, then that many bytes
//   prolog          legacy counted text with a 2-byte prefix
//   scales          x scale * 65535 as i32, truncated; the y scale the same way when flag 0x10000 is set
//                   (else it is the x scale)
//   angle i16, box x i16, box y i16, box width u16, box height u16
//   [preview]       flag 0x4000: the preview's image record without its tag
//   [pages]         files after 1300: current page u16, page count u16, each page's offset u32
//   custom property sets
#include <cmath>
#include <new>

#include "engine/controls/control_kinds.h"
#include "engine/controls/eps.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/object_record.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "engine/objects/io_try.h"

namespace
{
// A scale as the record's fixed-point word. Reading divides by 65535, so a scale read back can come out a
// hair below its word: that is snapped before truncating, or each round trip would lose a unit.
int32_t ToFixed(double p_scale)
{
    double t_value = p_scale * 65535.0;
    double t_nearest = std::nearbyint(t_value);
    if (std::fabs(t_value - t_nearest) < 1e-6)
        t_value = t_nearest;
    if (!(t_value > -2147483648.0))
        return INT32_MIN;
    if (!(t_value < 2147483647.0))
        return INT32_MAX;
    return int32_t(t_value);
}

// Whether the stream still holds p_count bytes (a stream that cannot tell is trusted: its read fails).
bool CanRead(ZVStreamRef p_stream, uint64_t p_count)
{
    size_t t_available;
    return !ZVStreamGetAvailableForRead(p_stream, t_available) || p_count <= t_available;
}
} // namespace

ZVIOStatus ZVEPS::Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version)
{
    ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStackFileTagEPS));
    SetFlag(kZVEPSFlagPreview, m_preview != nullptr);
    ZV_TRY(ZVObjectSave(this, p_stream, false, p_force_extended, p_version));
    ZV_TRY(ZVIOWriteUInt32(p_stream, m_postscript_size));
    if (m_postscript_size != 0)
        ZV_TRY(ZVIOWriteBytes(p_stream, m_postscript, 1, m_postscript_size));
    ZV_TRY(ZVIOWriteCStringFromChars(p_stream, reinterpret_cast<const char_t *>(m_prolog), m_prolog_length, 2));
    ZV_TRY(ZVIOWriteInt32(p_stream, ToFixed(m_x_scale)));
    if (GetFlag(kZVEPSFlagSeparateScales))
        ZV_TRY(ZVIOWriteInt32(p_stream, ToFixed(m_y_scale)));
    ZV_TRY(ZVIOWriteInt16(p_stream, m_angle));
    ZV_TRY(ZVIOWriteInt16(p_stream, m_box_x));
    ZV_TRY(ZVIOWriteInt16(p_stream, m_box_y));
    ZV_TRY(ZVIOWriteUInt16(p_stream, m_box_width));
    ZV_TRY(ZVIOWriteUInt16(p_stream, m_box_height));
    if (m_preview != nullptr)
    {
        // The image writes its whole record, tag first; the preview goes out without the tag.
        ZVAutoRelease<ZVStreamRef> t_buffer;
        if (!ZVMemoryOutputStreamCreate(t_buffer.Out()))
            return kZVIOStatusError;
        ZV_TRY(m_preview->Save(t_buffer.Get(), p_part, false, p_version));
        void *t_bytes = nullptr;
        size_t t_length = 0;
        if (!ZVMemoryOutputStreamFinish(t_buffer.Get(), t_bytes, t_length))
            return kZVIOStatusError;
        ZVIOStatus t_status = kZVIOStatusError;
        if (t_length >= 1 && t_length - 1 <= UINT32_MAX)
            t_status = ZVIOWriteBytes(p_stream, static_cast<uint8_t *>(t_bytes) + 1, 1, uint32_t(t_length - 1));
        ZVMemoryDeallocate(t_bytes);
        ZV_TRY(t_status);
    }
    if (p_version > kZVStackFileVersion1300)
    {
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_current_page));
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_page_count));
        for (uint32_t i = 0; i < m_page_count; i++)
            ZV_TRY(ZVIOWriteUInt32(p_stream, m_page_offsets[i]));
    }
    return ZVObjectSavePropertySetRecords(this, p_stream, p_version);
}

ZVIOStatus ZVEPS::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    m_unreadable_preview = false;
    ZV_TRY(ZVObjectLoad(this, p_stream, p_version));
    FreeDocument();

    uint32_t t_size;
    ZV_TRY(ZVIOReadUInt32(p_stream, t_size));
    if (t_size == UINT32_MAX || !CanRead(p_stream, t_size))
        return kZVIOStatusError;
    uint8_t *t_text;
    if (!ZVMemoryAllocate(size_t(t_size) + 1, t_text))
        return kZVIOStatusError;
    t_text[t_size] = 0;
    m_postscript = t_text;
    m_postscript_size = t_size;
    if (t_size != 0)
        ZV_TRY(ZVIOReadBytes(p_stream, t_text, t_size));

    char *t_prolog = nullptr;
    uint32_t t_prolog_length = 0;
    ZV_TRY(ZVIOReadCStringRaw(p_stream, 2, t_prolog, t_prolog_length));
    m_prolog = t_prolog;
    m_prolog_length = t_prolog != nullptr ? t_prolog_length : 0;

    int32_t t_x_scale, t_y_scale;
    ZV_TRY(ZVIOReadInt32(p_stream, t_x_scale));
    t_y_scale = t_x_scale;
    if (GetFlag(kZVEPSFlagSeparateScales))
        ZV_TRY(ZVIOReadInt32(p_stream, t_y_scale));
    m_x_scale = t_x_scale / 65535.0;
    m_y_scale = t_y_scale / 65535.0;
    ZV_TRY(ZVIOReadInt16(p_stream, m_angle));
    ZV_TRY(ZVIOReadInt16(p_stream, m_box_x));
    ZV_TRY(ZVIOReadInt16(p_stream, m_box_y));
    ZV_TRY(ZVIOReadUInt16(p_stream, m_box_width));
    ZV_TRY(ZVIOReadUInt16(p_stream, m_box_height));

    if (GetFlag(kZVEPSFlagPreview))
    {
        ZVControl *t_image = ZVControlCreateOfKind(kZVChunkTypeImage);
        if (t_image == nullptr)
        {
            // Only the image class knows where its record ends.
            m_unreadable_preview = true;
            return kZVIOStatusNormal;
        }
        t_image->SetOwner(this);
        ZVIOStatus t_status = t_image->Load(p_stream, p_version);
        if (t_status != kZVIOStatusNormal)
        {
            delete t_image;
            return t_status;
        }
        delete m_preview;
        m_preview = t_image;
    }

    if (p_version > kZVStackFileVersion1300)
    {
        ZV_TRY(ZVIOReadUInt16(p_stream, m_current_page));
        uint16_t t_count;
        ZV_TRY(ZVIOReadUInt16(p_stream, t_count));
        if (!CanRead(p_stream, uint64_t(t_count) * 4))
            return kZVIOStatusError;
        if (t_count != 0)
        {
            if (!ZVMemoryAllocate(size_t(t_count) * sizeof(uint32_t), m_page_offsets))
                return kZVIOStatusError;
            m_page_count = t_count;
            for (uint32_t i = 0; i < t_count; i++)
                ZV_TRY(ZVIOReadUInt32(p_stream, m_page_offsets[i]));
        }
    }
    return ZVObjectLoadPropertySetRecords(this, p_stream, p_version);
}

