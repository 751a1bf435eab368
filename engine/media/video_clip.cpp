// The video clip: its movie bytes, its record and its temporary file.
#include "engine/media/video_clip.h"

#include <cstdint>
#include <new>

#include "engine/objects/custom_properties.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_record.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "engine/runtime/system_front_end.h"
#include "platform/system_interface.h"
#include "engine/objects/io_try.h"

namespace
{
// The file keeps the scale in units of 1/65535.
constexpr double kScaleUnit = 65535.0;
} // namespace

ZVVideoClip::ZVVideoClip() = default;

// The movie bytes are duplicated rather than shared, because each clip frees its own in the
// destructor. If the duplicate cannot be made, the new clip has no bytes and size 0.
ZVVideoClip::ZVVideoClip(const ZVVideoClip &p_source)
    : ZVObject(p_source), m_scale(p_source.m_scale), m_frame_rate(p_source.m_frame_rate)
{
    SetData(p_source.m_data, p_source.m_size);
}

ZVVideoClip::~ZVVideoClip()
{
    ZVMemoryDeallocate(m_data);
}

// A clip that may not be deleted stays in its stack's list. One whose owner is no stack goes
// straight to the base class.
bool ZVVideoClip::Delete()
{
    if (!IsDeletable())
        return false;
    if (ZVStack *t_stack = ZVStackFromObject(GetOwner()))
        t_stack->RemoveVideoClip(this);
    return ZVObject::Delete();
}

void ZVVideoClip::Paste()
{
    if (ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack()))
        t_stack->AppendVideoClip(this);
}

void ZVVideoClip::SetScale(double p_scale)
{
    m_scale = p_scale;
    // The flag is what makes Save write the scale, so a scale set back to 1.0 is still written.
    SetFlag(kZVVideoClipFlagScale, true);
}

// Copies first and frees the old bytes afterwards, so a failed allocation leaves the clip
// unchanged and p_bytes may even point into the clip's own data. A size of 0 leaves null data.
bool ZVVideoClip::SetData(const uint8_t *p_bytes, uint32_t p_size)
{
    byte_t *t_copy = nullptr;
    if (p_size != 0 && !ZVMemoryAllocateCopy(p_bytes, p_size, t_copy))
        return false;
    ZVMemoryDeallocate(m_data);
    m_data = t_copy;
    m_size = p_size;
    return true;
}

bool ZVVideoClip::Import(ZVStringRef p_path, ZVSystemFileHandle *p_file)
{
    if (p_path == nullptr || p_file == nullptr)
        return false;
    uint32_t t_length = ZVStringGetLength(p_path);
    uint32_t t_start = 0;
    // Searches backwards for the last slash; i is one past the character looked at, so it is also
    // where the name begins. For "a/b.mov" the loop stops at i = 2 and the name is "b.mov";
    // without a slash the whole path is the name.
    for (uint32_t i = t_length; i > 0; i--)
        if (ZVStringGetCharAtIndex(p_path, i - 1) == '/')
        {
            t_start = i;
            break;
        }
    ZVAutoRelease<ZVStringRef> t_last;
    ZVAutoRelease<ZVNameRef> t_name;
    if (!ZVStringCopySubstring(p_path, ZVRange{t_start, t_length - t_start}, t_last.Out()) ||
        !ZVNameCreate(t_last.Get(), t_name.Out()))
        return false;
    SetName(t_name.Get());

    uint64_t t_size = ZVSystemFileSize(p_file);
    // Sizes are 32 bits wide here and in the stack-file record. The name has been set by now and
    // stays, and so do the old bytes.
    if (t_size > UINT32_MAX)
        return false;
    byte_t *t_bytes = nullptr;
    if (t_size != 0 && !ZVMemoryAllocate(uint32_t(t_size), t_bytes))
        return false;
    // A short read keeps what arrived.
    size_t t_read = 0;
    ZVIOStatus t_status = t_size != 0 ? ZVSystemReadUpTo(t_bytes, size_t(t_size), p_file, t_read) : kZVIOStatusNormal;
    // The old bytes go only once the new buffer exists. From here on the clip owns t_bytes, also
    // when the read fell short, and m_size is the full file size.
    ZVMemoryDeallocate(m_data);
    m_data = t_bytes;
    m_size = uint32_t(t_size);
    // The part that never arrived is zeroed, since m_size covers it: 60 bytes read of 100 leave
    // bytes 60 to 99 at 0.
    if (t_read < t_size && t_bytes != nullptr)
        for (size_t i = t_read; i < t_size; i++)
            t_bytes[i] = 0;
    return t_read == t_size && t_status != kZVIOStatusError;
}

bool ZVVideoClip::WriteTempFile(ZVStringRef &r_path)
{
    if (m_data == nullptr || m_size == 0)
        return false;
    ZVStringRef t_path = nullptr;
    if (!ZVSystemGetTemporaryFileName(t_path) || t_path == nullptr)
        return false;
    ZVSystemFileHandle *t_file = ZVSystemOpenFile(t_path, kZVSystemOpenWrite, false, false, 0);
    // From here the path is owned, so the failing exits release it and only success hands it to
    // r_path.
    if (t_file == nullptr)
    {
        ZVValueRelease(t_path);
        return false;
    }
    bool t_written = ZVSystemWrite(m_data, 1, m_size, t_file) == kZVIOStatusNormal;
    // The sync call stands left of the && so that it runs even after a failed write.
    t_written = ZVSystemSync(t_file) == kZVIOStatusNormal && t_written;
    ZVSystemClose(t_file);
    if (!t_written)
    {
        // No partial movie is left behind.
        ZVSystemDeleteFile(t_path);
        ZVValueRelease(t_path);
        return false;
    }
    r_path = t_path;
    return true;
}

ZVIOStatus ZVVideoClip::Save(ZVStreamRef p_stream, uint32_t p_version)
{
    ZV_TRY(ZVObjectSave(this, p_stream, false, false, p_version));
    ZV_TRY(ZVIOWriteUInt32(p_stream, m_size));
    if (m_size != 0)
        ZV_TRY(ZVIOWriteBytes(p_stream, m_data, 1, m_size));
    // Load decides by the same flags which of these fields follow, so the tests and their order
    // must match there.
    if (GetFlag(kZVVideoClipFlagFrameRate))
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_frame_rate));
    if (GetFlag(kZVVideoClipFlagScale))
    {
        // Truncated; a scale beyond what 32 bits can hold is written at the limit.
        double t_units = m_scale * kScaleUnit;
        // 1.0 is stored as 65535 and 0.5 as 32767 (32767.5 truncated), which loads as about
        // 0.49999. The limits are tested before the cast, because converting a double outside the
        // int32_t range is undefined.
        int32_t t_stored = t_units >= 2147483647.0 ? INT32_MAX : t_units <= -2147483648.0 ? INT32_MIN
                                                                                         : int32_t(t_units);
        ZV_TRY(ZVIOWriteInt32(p_stream, t_stored));
    }
    return ZVObjectSavePropertySetRecords(this, p_stream, p_version);
}

ZVIOStatus ZVVideoClip::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    // The object part comes first because the flag tests below depend on it.
    ZV_TRY(ZVObjectLoad(this, p_stream, p_version));
    uint32_t t_size;
    byte_t *t_data;
    ZV_TRY(ZVIOReadCountedBytes(p_stream, t_data, t_size));
    ZVMemoryDeallocate(m_data);
    m_data = t_data;
    m_size = t_size;
    if (GetFlag(kZVVideoClipFlagFrameRate))
        ZV_TRY(ZVIOReadUInt16(p_stream, m_frame_rate));
    if (GetFlag(kZVVideoClipFlagScale))
    {
        int32_t t_scale;
        ZV_TRY(ZVIOReadInt32(p_stream, t_scale));
        m_scale = t_scale / kScaleUnit;
    }
    return ZVObjectLoadPropertySetRecords(this, p_stream, p_version);
}

ZVVideoClip *ZVVideoClipCast(ZVObject *p_object)
{
    // Type number and property table must both match before the static cast, which checks nothing
    // itself.
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypeVideoClip ||
        p_object->GetPropertyTable() != &kZVVideoClipPropertyTable)
        return nullptr;
    return static_cast<ZVVideoClip *>(p_object);
}

